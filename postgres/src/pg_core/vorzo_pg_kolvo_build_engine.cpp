// KolvoPgBuildEngine: reaction records from the core, single and batched,
// and the hash shadow table.
#include "pg_core/vorzo_pg_kolvo_build_engine.h"

#include <cstring>

#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_data_processing.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_core_calls.h"
#include "pg_core/vorzo_pg_owner_scope.h"

using namespace tarvic;

namespace
{
// The order is a contract: insertShadowInfo hands its three values to the bulk writer by position,
// b_id, tid_map, then ex_hash. A column added or moved here needs the same change there and in the
// INSERT text.
const VorzoPgShadow::Column shadow_columns[] = {
    {"b_id", TIDOID, "tid"},
    {"tid_map", TIDOID, "tid"},
    {"ex_hash", INT4OID, "integer"},
};
} // namespace

const VorzoPgShadow::Layout KolvoPgBuildEngine::shadowLayout = {shadow_columns,
                                                                (int)(sizeof(shadow_columns) / sizeof(shadow_columns[0]))};

int KolvoPgBuildEngine::processSingleRecord()
{
    return kolvoIndexProcessSingleRecord();
}

// Reads the same prepared reaction as _readPreparedInfo but keeps the record alone: no id is asked
// for, and the fingerprint goes into locals that are dropped.
int KolvoPgBuildEngine::readCodedRecord(const char** bytes, int* length)
{
    const char* fp = nullptr;
    int fp_length = 0;
    return kolvoIndexReadPreparedReaction(nullptr, bytes, length, &fp, &fp_length);
}

KolvoPgBuildEngine::KolvoPgBuildEngine(VorzoPgConfig& config, const char* relationName)
    : VorzoPgSideBuildEngine(config, relationName), _shadowOid(0)
{
    _shadowOid = _configOid(config, VorzoPgConfig::SHADOW_TABLE_OID);
}

// Tries the whole batch on the workers first. The one-by-one road is taken only if the run failed
// with _nextRow still 0; a failure after rows were taken goes to _raiseRunFailure, so no row is
// prepared a second time.
void KolvoPgBuildEngine::processStructures(ObjArray<StructCache>& rows, RowSink* sink)
{
    int result = _runParallel(rows, sink);
    // A core that prepares no reaction batches refuses before it asks for
    // the first row: the rows are then prepared one at a time.
    if (result < 0 && _nextRow == 0)
    {
        // _rowCache borrows the caller's array, so both ways out of this branch reset it together
        // with _sink; otherwise the engine would keep pointers to rows it does not own.
        _rowCache = &rows;
        try
        {
            for (int i = 0; i < rows.size(); i++)
            {
                processStructure(rows[i]);
                _rowDone(i);
            }
        }
        catch (...)
        {
            _rowCache = nullptr;
            _sink = nullptr;
            throw;
        }
        _rowCache = nullptr;
        _sink = nullptr;
        return;
    }
    _sink = nullptr;
    if (result < 0)
        _raiseRunFailure(rows, LABEL);
    _setVorzoContext();
}

// Fills data only after both core calls have succeeded; on a failure it warns, returns false and
// leaves data as it was. The crf and fp pointers are read after kolvoGetHash, so they have to stay
// valid across that call.
bool KolvoPgBuildEngine::_readPreparedInfo(int* id, KolvoPgFpData& data, int fpBits)
{
    const char *crf = nullptr, *fp = nullptr;
    int crf_length = 0, fp_length = 0;
    if (kolvoIndexReadPreparedReaction(id, &crf, &crf_length, &fp, &fp_length) < 1)
    {
        _warningFormat("%s: %s", "reaction build engine: error while prepare record", vorzoGetError());
        return false;
    }
    unsigned int hash = 0;
    if (kolvoGetHash(true, &hash) < 1)
    {
        _warningFormat("%s: %s", "reaction build engine: error while get hash", vorzoGetError());
        return false;
    }
    data.setHash(hash);
    data.setCmf(crf, crf_length);
    _setFingerprint(data, fp, fp_length, fpBits);
    return true;
}

void KolvoPgBuildEngine::prepareShadowInfo(const char*, const char*, VorzoPgConfig& config)
{
    // The new table's OID goes into the config as well as the member, because the constructors of
    // this engine and of the search engine read it from there.
    _shadowOid = VorzoPgShadow::create(_indexRelation, "_shadow", shadowLayout);
    _setConfigOid(config, VorzoPgConfig::SHADOW_TABLE_OID, _shadowOid);
}

void KolvoPgBuildEngine::beginBulkShadow()
{
    _shadowRows.open(_shadowOid);
}

// Has two roads: while the bulk writer is open, rows go straight to it; otherwise a prepared
// INSERT runs for each row. The cast is unchecked, so record must be a KolvoPgFpData.
void KolvoPgBuildEngine::insertShadowInfo(VorzoPgFpData& record)
{
    KolvoPgFpData& data = (KolvoPgFpData&)record;
    if (_shadowRows.isOpen())
    {
        uint16_t id[3];
        _structureId(data, id);
        _shadowRows.tid(id);
        _shadowRows.tid(data.getTidItem());
        // A hash of 4294967295 is stored as -1. The exact search casts its query hash in the same
        // way, so equal hashes stay equal despite the sign.
        _shadowRows.int4((int)data.getHash());
        _shadowRows.endRow();
        return;
    }
    // The first row prepares the statement and later rows reuse it. The owner scope in this block
    // ends with it, so the execution below opens its own.
    if (!_shadowInsert.isPrepared())
    {
        VorzoPgShadow::qualifiedName(_shadowOid, _indexRelation, _shadowTable);
        VorzoPgOwnerScope owner(_indexRelation);
        Array<char> text;
        VorzoPgCommon::formatText(text, "INSERT INTO %s (b_id, tid_map, ex_hash) VALUES ($1, $2, $3)",
                                  _shadowTable.ptr());
        const VorzoPgStatement::Kind kinds[] = {VorzoPgStatement::TID, VorzoPgStatement::TID, VorzoPgStatement::INT4};
        _shadowInsert.prepare(text.ptr(), kinds, 3);
    }
    uint16_t id[3];
    _structureId(data, id);
    VorzoPgOwnerScope owner(_indexRelation);
    // The hash's bits taken as a signed integer.
    const VorzoPgStatement::Value row[] = {VorzoPgStatement::tid(id), VorzoPgStatement::tid(data.getTidItem()),
                                           VorzoPgStatement::int4((int)data.getHash())};
    _shadowInsert.execute(row, 3);
}

void KolvoPgBuildEngine::finishShadowProcessing()
{
    // The writer is closed before the index is created, so CREATE INDEX comes after the last bulk
    // row. From here on insertShadowInfo takes the INSERT road.
    _shadowRows.close();
    Array<char> shadow, hash_index;
    VorzoPgShadow::qualifiedName(_shadowOid, _indexRelation, shadow);
    VorzoPgShadow::indexName(_indexRelation, "_shadow_hash_idx", hash_index);
    VorzoPgOwnerScope owner(_indexRelation);
    // A hash index answers equality only, which is the one condition the exact search puts on
    // ex_hash.
    VorzoPgCommon::executeQuery("CREATE INDEX %s ON %s USING hash (ex_hash)", hash_index.ptr(), shadow.ptr());
}
