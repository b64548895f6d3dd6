// SulvoPgSearchEngine: the search engine of molecule index scans.
// Substructure and SMARTS scans take the screening loop, similarity scans
// a screening of their own on the stored bit counts, and exact, formula
// and mass scans the cursor road over the index's shadow tables.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "pg_core/vorzo_pg_search_engine.h"

class VorzoPgConfig;

class SulvoPgSearchEngine : public VorzoPgSearchEngine
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "molecule search engine");

    // Opens the engine's session with the index's stored configuration and
    // begins the core's index state in it.
    SulvoPgSearchEngine(VorzoPgConfig& config, const char* rel_name);
    ~SulvoPgSearchEngine() override;

    using VorzoPgSearchEngine::matchTarget;
    bool matchTarget(int section, int position) override;
    int getType() override
    {
        return 1;
    }
    void prepareQuerySearch(VorzoPgIndex& index, void* scan) override;
    bool searchNext(void* result) override;

    int addCandidateRecord(int section, int position) override;
    bool takeOutcome(int section, int position, int outcome, float score) override;

    // The bounds of a similarity search, by index or row by row: a minimum
    // above the maximum, or a NaN bound, fails with 22023.
    static void checkSimBounds(float min_bound, float max_bound);

    // Search types: the strategy numbers, with both mass strategies 100.
    enum
    {
        SUB = 1,
        EXACT = 2,
        SMARTS = 3,
        GROSS = 4,
        SIM = 7,
        MASS = 100
    };

private:
    // The names and core calls of the substructure and SMARTS searches.
    static const ScreenedSearch _screened;

    void _prepareSubSearch(void* scan);
    void _prepareSmartsSearch(void* scan);
    void _prepareExactSearch(void* scan);
    // The statements of plain and tautomer exact scans.
    void _prepareExactQueryStrings(VorzoPgBoundStatement& statement);
    void _prepareExactTauStrings(VorzoPgBoundStatement& statement);
    void _prepareGrossSearch(void* scan);
    void _prepareMassSearch(void* scan);
    void _prepareSimSearch(void* scan);
    bool _searchNextSim(void* result);
    // Similarity scans screen by the stored bit counts; the others as the
    // base does.
    void _screenSection() override;
    // Whether targets need their coordinates, asked once per prepared query.
    void _readNeedCoords();
    // The record and, when the query needs them, coordinates of a stored
    // structure.
    void _readStoredRecord(int section, int position, tarvic::Array<char>& cmf, tarvic::Array<char>& xyz);
    // Matches the stored record of a structure against the prepared search:
    // 1 or 0, or false returned after one WARNING naming its row when the
    // core rejects the record.
    bool _matchStoredRecord(int section, int position, const char* label, int& result);
    // Whether a structure whose common bit count lies just outside the
    // core's integer bounds has a score within the scan's bounds, the score
    // computed and compared as the row-by-row function does.
    bool _matchSimBorder(int section, int position);

    // The two-column key; false when the scan has no rows (a NULL query).
    bool _getScanQueries(Datum value, tarvic::Array<char>& query, tarvic::Array<char>& options);
    // The four-column key of similarity scans.
    bool _getScanQueries(Datum value, float& min_bound, float& max_bound, tarvic::Array<char>& query,
                         tarvic::Array<char>& options);
    // The schema-qualified shadow tables, resolved from their oids.
    const char* _shadowTable();
    const char* _shadowHashTable();

    tarvic::Array<char> _relName;
    int _searchType;
    unsigned int _shadowOid;
    unsigned int _shadowHashOid;
    tarvic::Array<char> _shadowQualified;
    tarvic::Array<char> _shadowHashQualified;
    // Similarity scans: the scan's bounds, and per structure of the current
    // section whether its count lies one bit outside the core's bounds.
    float _simMin;
    float _simMax;
    tarvic::Array<char> _simBorder;
    bool _needCoords;
};
