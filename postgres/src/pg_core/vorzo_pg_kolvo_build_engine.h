// KolvoPgBuildEngine: the build engine of reaction indexes. It prepares
// reaction records through the core (the compact reaction record, no
// coordinates, bit count 0) and keeps one shadow table with each stored
// reaction's exact-match hash.
#pragma once

#include "pg_core/vorzo_pg_build_engine.h"
#include "pg_core/vorzo_pg_shadow.h"
#include "pg_core/vorzo_pg_shadow_writer.h"
#include "pg_core/vorzo_pg_side_build_engine.h"
#include "pg_core/vorzo_pg_statement.h"

// The prepared record of one reaction with its hash.
class KolvoPgFpData : public VorzoPgFpData
{
public:
    KolvoPgFpData() : _hash(0)
    {
    }
    void setHash(unsigned int hash)
    {
        _hash = hash;
    }
    unsigned int getHash() const
    {
        return _hash;
    }

private:
    unsigned int _hash;
};

class KolvoPgBuildEngine : public VorzoPgSideBuildEngine<KolvoPgBuildEngine, KolvoPgFpData>
{
public:
    static constexpr const char* LABEL = "reaction build engine";
    static constexpr const char* CORE_NAME = "kolvo";
    static constexpr const char* FP_SIZE_KEY = "reaction-fp-size-bytes";
    static constexpr bool REACTION = true;
    static int processSingleRecord();
    static int readCodedRecord(const char** bytes, int* length);

    KolvoPgBuildEngine(VorzoPgConfig& config, const char* relationName);

    void processStructures(tarvic::ObjArray<StructCache>& rows, RowSink* sink = nullptr) override;
    int getType() override
    {
        return 2;
    }
    void prepareShadowInfo(const char* extensionSchema, const char* indexSchema, VorzoPgConfig& config) override;
    void beginBulkShadow() override;
    void insertShadowInfo(VorzoPgFpData& record) override;
    void finishShadowProcessing() override;

    bool _readPreparedInfo(int* id, KolvoPgFpData& data, int fpBits);

    static const VorzoPgShadow::Layout shadowLayout;

private:
    const char* _singleRowPrefix() override
    {
        return "reaction build engine: error while processing record";
    }

    unsigned int _shadowOid;
    tarvic::Array<char> _shadowTable;
    VorzoPgStatement _shadowInsert;
    // The rows of a build.
    VorzoPgShadowWriter _shadowRows;
};
