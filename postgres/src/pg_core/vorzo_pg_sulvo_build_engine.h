// SulvoPgBuildEngine: the build engine of molecule indexes. It prepares
// molecule records through the core and keeps the two shadow tables that
// exact, formula and mass searches query: per molecule its mass, fragment
// count, gross formula and element counts, and per component hash the
// number of components with it.
#pragma once

#include "base/red_black_tree.h"
#include "pg_core/vorzo_pg_build_engine.h"
#include "pg_core/vorzo_pg_shadow.h"
#include "pg_core/vorzo_pg_shadow_writer.h"
#include "pg_core/vorzo_pg_side_build_engine.h"
#include "pg_core/vorzo_pg_statement.h"

// The prepared record of one molecule with its shadow-table values.
class SulvoPgFpData : public VorzoPgFpData
{
public:
    SulvoPgFpData();
    ~SulvoPgFpData() override;

    void setMass(float mass)
    {
        _mass = mass;
    }
    float getMass() const
    {
        return _mass;
    }
    void setFragmentsCount(int count)
    {
        _fragments = count;
    }
    int getFragmentsCount() const
    {
        return _fragments;
    }
    // Adds count to the entry of hash.
    void insertHash(unsigned int hash, int count);
    const tarvic::RedBlackMap<unsigned int, int>& getHashes() const
    {
        return _hashes;
    }
    // The gross text: the formula in apostrophes, then the core's element
    // counts (each preceded by a comma and a blank). False when the counts
    // cannot be read as six integers.
    bool setGrossStr(const char* gross, const char* counts);
    const char* getGrossStr() const
    {
        return _grossStr.size() > 0 ? _grossStr.ptr() : "";
    }
    const char* getGross() const
    {
        return _gross.size() > 0 ? _gross.ptr() : "";
    }
    // Carbon, nitrogen, oxygen, phosphorus, sulphur, hydrogen.
    int getCount(int element) const
    {
        return _counts[element];
    }

private:
    float _mass;
    int _fragments;
    tarvic::RedBlackMap<unsigned int, int> _hashes;
    tarvic::Array<char> _grossStr;
    tarvic::Array<char> _gross;
    int _counts[6];
};

class SulvoPgBuildEngine : public VorzoPgSideBuildEngine<SulvoPgBuildEngine, SulvoPgFpData>
{
public:
    static constexpr const char* LABEL = "molecule build engine";
    static constexpr const char* CORE_NAME = "sulvo";
    static constexpr const char* FP_SIZE_KEY = "fp-size-bytes";
    static constexpr bool REACTION = false;
    static int processSingleRecord();
    static int readCodedRecord(const char** bytes, int* length);

    // Opens the engine's session with the configuration and begins
    // indexing in it.
    SulvoPgBuildEngine(VorzoPgConfig& config, const char* relationName);

    void processStructures(tarvic::ObjArray<StructCache>& rows, RowSink* sink = nullptr) override;
    int getType() override
    {
        return 1;
    }
    void prepareShadowInfo(const char* extensionSchema, const char* indexSchema, VorzoPgConfig& config) override;
    void beginBulkShadow() override;
    void insertShadowInfo(VorzoPgFpData& record) override;
    void finishShadowProcessing() override;

    bool _readPreparedInfo(int* id, SulvoPgFpData& data, int fpBits);

    // The columns of the two tables.
    static const VorzoPgShadow::Layout shadowLayout;
    static const VorzoPgShadow::Layout hashLayout;

private:
    void _prepareInserts();
    const char* _singleRowPrefix() override
    {
        return "molecule build engine: error while processing record";
    }

    unsigned int _shadowOid;
    unsigned int _hashOid;
    tarvic::Array<char> _shadowTable;
    tarvic::Array<char> _hashTable;
    VorzoPgStatement _shadowInsert;
    VorzoPgStatement _hashInsert;
    // The rows of a build.
    VorzoPgShadowWriter _shadowRows;
    VorzoPgShadowWriter _hashRows;
};
