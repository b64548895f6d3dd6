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
using vorzo_pg::guarded;

namespace
{
const VorzoPgShadow::Column shadow_columns[] = {
    {"b_id", TIDOID, "tid"},
    {"tid_map", TIDOID, "tid"},
    {"ex_hash", INT4OID, "integer"},
};

void debug(const char* format, const char* text)
{
    guarded<VorzoPgError>([&] { elog(DEBUG1, format, text); }, "internal error: can not report: %s");
}

void warning(const char* format, ...) TARVIC_PRINTF_FORMAT(1, 2);
void warning(const char* format, ...)
{
    POOLED_LOCAL(Array<char>, message);
    va_list args;
    va_start(args, format);
    try
    {
        VorzoPgCommon::formatText(message, format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    vorzo_pg::reportWarning("%s", message.ptr());
}
} // namespace

const VorzoPgShadow::Layout KolvoPgBuildEngine::shadowLayout = {shadow_columns,
                                                                (int)(sizeof(shadow_columns) / sizeof(shadow_columns[0]))};

KolvoPgBuildEngine::KolvoPgBuildEngine(VorzoPgConfig& config, const char* relationName) : _shadowOid(0)
{
    _beginIndexing(config, "reaction build engine: can not start indexing");
    _installCancelHandler();
    _relName.readString(relationName, true);
    _shadowOid = _configOid(config, VorzoPgConfig::SHADOW_TABLE_OID);
    debug("vorzo: kolvo build: start building '%s'", _relName.ptr());
}

KolvoPgBuildEngine::~KolvoPgBuildEngine()
{
    try
    {
        debug("vorzo: kolvo build: finish building '%s'", _relName.ptr());
    }
    catch (...)
    {
    }
}

int KolvoPgBuildEngine::getFpSize()
{
    _setVorzoContext();
    int bytes = 0;
    if (vorzoGetConfigInt("reaction-fp-size-bytes", &bytes) < 1)
        throw VorzoPgError("reaction build engine: can not get the fingerprint size: %s", vorzoGetError());
    return bytes * 8;
}

bool KolvoPgBuildEngine::processStructure(StructCache& row)
{
    _setVorzoContext();
    int length = 0;
    const char* bytes = row.text->getText(length);
    vorzoSetIndexRecordData(0, bytes != nullptr ? bytes : "", length);
    int result = kolvoIndexProcessSingleRecord();
    if (result < 0)
        throw VorzoPgError("%s with ctid='(%d,%d)'::tid: %s", "reaction build engine: error while processing records",
                           row.blockNumber(), row.offsetNumber(), vorzoGetError());
    if (result == 0)
    {
        warning("%s with ctid='(%d,%d)'::tid: %s", "reaction build engine: error while processing record",
                row.blockNumber(), row.offsetNumber(), vorzoGetWarning());
        return false;
    }
    AutoPtr<KolvoPgFpData> data(new KolvoPgFpData());
    if (!_readPreparedInfo(nullptr, data.ref(), getFpSize()))
    {
        warning("reaction build engine: internal error while processing record with ctid='(%d,%d)'::tid: see at the "
                "previous warning",
                row.blockNumber(), row.offsetNumber());
        return false;
    }
    data->setTidItem(row.tid);
    row.data.reset(data.release());
    return true;
}

void KolvoPgBuildEngine::codePrepared(VorzoPgFpData& data)
{
    _setVorzoContext();
    const char *crf = nullptr, *fp = nullptr;
    int crf_length = 0, fp_length = 0;
    if (vorzoIndexCodePrepared() < 1 ||
        kolvoIndexReadPreparedReaction(nullptr, &crf, &crf_length, &fp, &fp_length) < 1)
        throw VorzoPgError("%s with ctid='(%d,%d)'::tid: %s", "reaction build engine: error while coding the record",
                           (int)(((uint32_t)data.getTidItem()[0] << 16) | data.getTidItem()[1]),
                           (int)data.getTidItem()[2], vorzoGetError());
    data.setCmf(crf, crf_length);
}

void KolvoPgBuildEngine::processStructures(ObjArray<StructCache>& rows, RowSink* sink)
{
    _setVorzoContext();
    _rowCache = &rows;
    _sink = sink;
    _nextRow = 0;
    _fpBits = getFpSize();
    _callbackFailure.free();
    int result = vorzoIndexProcess(true, _getNextRecordCb, _processResultCb, _processErrorCb, this);
    _rowCache = nullptr;
    _raiseCallbackFailure();
    // A core that prepares no reaction batches refuses before it asks for
    // the first row: the rows are then prepared one at a time.
    if (result < 0 && _nextRow == 0)
    {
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
    // A reaction batch names no row, even when the core's text names a
    // record.
    if (result < 0)
        throw VorzoPgError("%s: %s", "reaction build engine: error while processing records", vorzoGetError());
    _setVorzoContext();
}

void KolvoPgBuildEngine::_processResultCb(void* context)
{
    KolvoPgBuildEngine* engine = (KolvoPgBuildEngine*)context;
    try
    {
        ObjArray<StructCache>& rows = *engine->_rowCache;
        AutoPtr<KolvoPgFpData> data(new KolvoPgFpData());
        int id = -1;
        bool read = engine->_readPreparedInfo(&id, data.ref(), engine->_fpBits);
        if (read && id >= 0 && id < rows.size())
        {
            data->setTidItem(rows[id].tid);
            rows[id].data.reset(data.release());
            engine->_rowDone(id);
            return;
        }
        if (id >= 0 && id < rows.size())
            warning("reaction build engine: internal error while processing record with ctid='(%d,%d)'::tid: see at "
                    "the previous warning",
                    rows[id].blockNumber(), rows[id].offsetNumber());
        else
            warning("reaction build engine: internal error while processing record: see at the previous warning");
        engine->_rowDone(id);
    }
    catch (Exception& e)
    {
        engine->_keepCallbackFailure(e);
        throw;
    }
}

bool KolvoPgBuildEngine::_readPreparedInfo(int* id, KolvoPgFpData& data, int fpBits)
{
    const char *crf = nullptr, *fp = nullptr;
    int crf_length = 0, fp_length = 0;
    if (kolvoIndexReadPreparedReaction(id, &crf, &crf_length, &fp, &fp_length) < 1)
    {
        warning("%s: %s", "reaction build engine: error while prepare record", vorzoGetError());
        return false;
    }
    unsigned int hash = 0;
    if (kolvoGetHash(true, &hash) < 1)
    {
        warning("%s: %s", "reaction build engine: error while get hash", vorzoGetError());
        return false;
    }
    data.setHash(hash);
    data.setCmf(crf, crf_length);
    int bits = fpBits;
    if (fp_length >= 0 && bits > fp_length * 8)
        bits = fp_length * 8;
    data.setFingerPrints(fp, fp != nullptr ? bits : 0);
    return true;
}

void KolvoPgBuildEngine::prepareShadowInfo(const char*, const char*, VorzoPgConfig& config)
{
    _shadowOid = VorzoPgShadow::create(_indexRelation, "_shadow", shadowLayout);
    _setConfigOid(config, VorzoPgConfig::SHADOW_TABLE_OID, _shadowOid);
}

void KolvoPgBuildEngine::beginBulkShadow()
{
    _shadowRows.open(_shadowOid);
}

void KolvoPgBuildEngine::insertShadowInfo(VorzoPgFpData& record)
{
    KolvoPgFpData& data = (KolvoPgFpData&)record;
    if (_shadowRows.isOpen())
    {
        unsigned int section = (unsigned int)data.getSectionIdx();
        uint16_t id[3] = {(uint16_t)(section >> 16), (uint16_t)(section & 0xFFFF), (uint16_t)data.getStructureIdx()};
        _shadowRows.tid(id);
        _shadowRows.tid(data.getTidItem());
        _shadowRows.int4((int)data.getHash());
        _shadowRows.endRow();
        return;
    }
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
    unsigned int section = (unsigned int)data.getSectionIdx();
    uint16_t id[3] = {(uint16_t)(section >> 16), (uint16_t)(section & 0xFFFF), (uint16_t)data.getStructureIdx()};
    VorzoPgOwnerScope owner(_indexRelation);
    // The hash's bits taken as a signed integer.
    const VorzoPgStatement::Value row[] = {VorzoPgStatement::tid(id), VorzoPgStatement::tid(data.getTidItem()),
                                           VorzoPgStatement::int4((int)data.getHash())};
    _shadowInsert.execute(row, 3);
}

void KolvoPgBuildEngine::finishShadowProcessing()
{
    _shadowRows.close();
    Array<char> shadow, hash_index;
    VorzoPgShadow::qualifiedName(_shadowOid, _indexRelation, shadow);
    VorzoPgShadow::indexName(_indexRelation, "_shadow_hash_idx", hash_index);
    VorzoPgOwnerScope owner(_indexRelation);
    VorzoPgCommon::executeQuery("CREATE INDEX %s ON %s USING hash (ex_hash)", hash_index.ptr(), shadow.ptr());
}
