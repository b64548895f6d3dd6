// KolvoPgSearchEngine: the search engine of reaction index scans. Reaction
// substructure and SMARTS scans take the screening loop; exact scans the
// cursor road over the hash shadow table. Every candidate is matched by the
// core on its stored compact reaction record.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "pg_core/vorzo_pg_search_engine.h"

class VorzoPgConfig;

class KolvoPgSearchEngine : public VorzoPgSearchEngine
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "reaction search engine");

    KolvoPgSearchEngine(VorzoPgConfig& config, const char* rel_name);
    ~KolvoPgSearchEngine() override;

    using VorzoPgSearchEngine::matchTarget;
    bool matchTarget(int section, int position) override;
    int getType() override
    {
        return 2;
    }
    void prepareQuerySearch(VorzoPgIndex& index, void* scan) override;
    bool searchNext(void* result) override;

    int addCandidateRecord(int section, int position) override;
    bool takeOutcome(int section, int position, int outcome, float score) override;

    enum
    {
        RSUB = 1,
        REXACT = 2,
        RSMARTS = 3
    };

private:
    // The names and core calls of the substructure and SMARTS searches.
    static const ScreenedSearch _screened;

    void _prepareSubSearch(void* scan);
    void _prepareSmartsSearch(void* scan);
    void _prepareExactSearch(void* scan);
    void _prepareExactStatement(VorzoPgBoundStatement& statement);
    bool _getScanQueries(Datum value, tarvic::Array<char>& query, tarvic::Array<char>& options);

    tarvic::Array<char> _relName;
    int _searchType;
    unsigned int _shadowOid;
    tarvic::Array<char> _shadowQualified;
};
