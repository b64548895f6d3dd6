// VorzoPgBuild: opening for a build or an update, rows at once or in
// batches, and the close.
#include "pg_core/vorzo_pg_build.h"

#include <cstring>

#include "base/profiling.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text.h"
#include "pg_common/vorzo_pg_text_reader.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_kolvo_build_engine.h"
#include "pg_core/vorzo_pg_progress.h"
#include "pg_core/vorzo_pg_sulvo_build_engine.h"

extern "C" {
#include "access/genam.h"
}

using namespace tarvic;
using vorzo_pg::guarded;

namespace
{
void debug(const char* format, const char* text)
{
    guarded<VorzoPgBuild::Error>([&] { elog(DEBUG1, format, text); }, "internal error: can not report: %s");
}

void debugTid(const char* format, const VorzoPgBuildEngine::StructCache& row)
{
    int block = row.blockNumber(), offset = row.offsetNumber();
    guarded<VorzoPgBuild::Error>([&] { elog(DEBUG1, format, block, offset); }, "internal error: can not report: %s");
}

// Which build engine makes an index of this type; null for none.
VorzoPgBuildEngine* engineOfType(int type, VorzoPgConfig& config, const char* name)
{
    if (type == 1)
        return new SulvoPgBuildEngine(config, name);
    if (type == 2)
        return new KolvoPgBuildEngine(config, name);
    return nullptr;
}
} // namespace

// What an inserting backend keeps for an index between inserts: the
// engine, whose core session holds the stored configuration, the
// dictionary and the prepared shadow-table statements, and the stored
// dictionary as the engine last saw it.
class VorzoPgBuild::InsertEntry : public VorzoPgSessionCache::Entry
{
public:
    AutoPtr<VorzoPgBuildEngine> engine;
    VorzoPgIndex::DictionaryState dictionary;
};

VorzoPgBuild::VorzoPgBuild(void* indexRelation, const char* extensionSchema, const char* indexSchema, bool build)
    : _indexRelation(indexRelation), _index(indexRelation),
      _cached(indexRelation, VorzoPgSessionCache::INSERT_ENGINE), _entry(nullptr), _build(build), _cacheBytes(0),
      _nextToStore(0), _closed(false), _rowsDone(0)
{
    Relation index = (Relation)indexRelation;
    char* name = nullptr;
    guarded<Error>([&] { name = RelationGetRelationName(index); }, "internal error: can not get the index name: %s");
    _relName.readString(name, true);
    // The search path stays as the caller has it: every statement of the
    // engines names its table by schema.
    if (build)
        _openBuild(extensionSchema, indexSchema);
    else
        _openUpdate();
}

VorzoPgBuild::~VorzoPgBuild()
{
}

void VorzoPgBuild::_openBuild(const char* extensionSchema, const char* indexSchema)
{
    Relation index = (Relation)_indexRelation;
    _index.setStrategy(VorzoPgIndex::BUILDING_STRATEGY);
    char* function = nullptr;
    guarded<Error>(
        [&] {
            RegProcedure proc = index_getprocid(index, 1, 1);
            function = RegProcedureIsValid(proc) ? get_func_name(proc) : NULL;
        },
        "internal error: can not get the support function of the index: %s");
    Array<char> function_name;
    function_name.readString(function != nullptr ? function : "", true);
    debug("vorzo: index build: start create index '%s'", _relName.ptr());

    BlockNumber blocks = 0;
    guarded<Error>([&] { blocks = RelationGetNumberOfBlocksInFork(index, MAIN_FORKNUM); },
                   "internal error: can not get number of blocks: %s");
    if (blocks > 0)
        throw Error("cannot initialize non-empty vorzo index \"%s\"", _relName.ptr());

    VorzoPgConfig config;
    config.readDefaultConfig(extensionSchema);
    config.updateByIndexConfig(_indexRelation);

    int type = 0;
    if (VorzoPgTextReader::equalsIgnoreCase(function_name.ptr(), "matchsub"))
        type = 1;
    else if (VorzoPgTextReader::equalsIgnoreCase(function_name.ptr(), "matchrsub"))
        type = 2;
    _engine.reset(engineOfType(type, config, _relName.ptr()));
    if (_engine.get() == nullptr)
        throw Error("internal error: unknown index build function %s", function_name.ptr());
    _engine->setRelation(_indexRelation);

    // The shadow tables come first, so that block 1 keeps their oids.
    _engine->prepareShadowInfo(extensionSchema, indexSchema, config);
    _engine->beginBulkShadow();
    _index.writeBegin(_engine.ref(), config);
    vorzo_pg::reportBuildPhase(vorzo_pg::PHASE_BUILDING_RECORDS);
}

void VorzoPgBuild::_rowDone()
{
    // An insert runs inside another command's report (the validation of
    // a concurrent build counts rows of its own).
    if (_build)
        vorzo_pg::reportTuplesDone(++_rowsDone);
}

void VorzoPgBuild::_openUpdate()
{
    debug("vorzo: index build: start update index '%s'", _relName.ptr());
    _index.setStrategy(VorzoPgIndex::UPDATING_STRATEGY);
    _entry = static_cast<InsertEntry*>(_cached.find());
    if (_entry == nullptr)
    {
        AutoPtr<InsertEntry> made(new InsertEntry());
        // The index type and block 1 never change after the build: they
        // are read without the writer lock.
        _index.readMetaInfo();
        VorzoPgConfig config;
        _index.readConfigParameters(config);
        _index.checkRecordForm(config);
        config.fillStoredDefaults();
        made->engine.reset(engineOfType(_index.getIndexType(), config, _relName.ptr()));
        if (made->engine.get() == nullptr)
            throw Error("internal error: unknown index type %d", _index.getIndexType());
        made->engine->setRelation(_indexRelation);
        made->engine->setDeferCoding(true);
        // An insert never moves the ties of the shadow tables: the sessions
        // inserting beside REINDEX CONCURRENTLY would update the same
        // catalog rows as each other and as the rebuild, which moves them
        // itself when it drops the old index (VACUUM does it after a
        // rebuild that stopped before that).
        _entry = static_cast<InsertEntry*>(_cached.keep(made.release()));
    }
    _entry->engine->setRelation(_indexRelation);
}

VorzoPgBuildEngine& VorzoPgBuild::_engineRef()
{
    return _entry != nullptr ? _entry->engine.ref() : _engine.ref();
}

void VorzoPgBuild::_storeUpdate(VorzoPgFpData& record)
{
    VorzoPgBuildEngine& engine = _engineRef();
    // The writer lock is taken before the meta record is first read and
    // held until the index is closed: the dictionary the record is coded
    // on, its growth and the record's pages change together.
    _index.updateBegin();
    _index.syncDictionary(engine, _entry->dictionary);
    engine.codePrepared(record);
    // The dictionary goes before the record that may use its new words, so
    // a crash in between never leaves a record coded with words the stored
    // dictionary lacks.
    _index.storeDictionary(engine, _entry->dictionary);
    _index.insertStructure(record);
    _index.close();
    engine.insertShadowInfo(record);
    // The merge runs after the writer lock is let go: other inserts go on.
    if (_index.mergeWanted())
    {
        VorzoPgIndex merger(_indexRelation);
        merger.mergePendingInBackground();
    }
}

void VorzoPgBuild::_store(VorzoPgFpData& record)
{
    // A build is logged whole at close.
    _index.insertStructure(record);
    _engine->insertShadowInfo(record);
}

bool VorzoPgBuild::insertStructureSingle(void* tid, Datum value)
{
    profilingTimerStart(timer, "vorzo_pg.insert");
    VorzoPgBuildEngine::StructCache row;
    memcpy(row.tid, tid, sizeof(row.tid));
    row.text.reset(new VorzoPgText(value));
    debugTid("vorzo: insert structure: processing the table entry with ctid='(%d,%d)'::tid", row);
    bool prepared = _engineRef().processStructure(row) && row.data.get() != nullptr;
    _rowDone();
    if (!prepared)
        return false;
    if (_build)
        _store(row.data.ref());
    else
        _storeUpdate(row.data.ref());
    debugTid("vorzo: insert structure: finish processing the table entry with ctid='(%d,%d)'::tid", row);
    return true;
}

void VorzoPgBuild::insertStructure(void* tid, Datum value)
{
    if (_engine->getNthreads() == 1)
        insertStructureSingle(tid, value);
    else
        insertStructureParallel(tid, value);
}

void VorzoPgBuild::insertStructureParallel(void* tid, Datum value)
{
    VorzoPgBuildEngine::StructCache& row = _cache.push();
    memcpy(row.tid, tid, sizeof(row.tid));
    row.text.reset(new VorzoPgText(value));
    int length = 0;
    row.text->getText(length);
    _cacheBytes += length;
    if (_cache.size() >= FLUSH_ROWS || _cacheBytes >= FLUSH_BYTES)
        flush();
}

void VorzoPgBuild::rowDone(ObjArray<VorzoPgBuildEngine::StructCache>& rows, int k)
{
    rows[k].done = true;
    _storeDoneRows(false);
}

void VorzoPgBuild::_storeDoneRows(bool all)
{
    // In the order of the heap scan, whatever order the core prepared them
    // in; a stored row gives its memory back at once.
    for (; _nextToStore < _cache.size() && (all || _cache[_nextToStore].done); _nextToStore++)
    {
        profilingTimerStart(store_timer, "vorzo_pg.insert_idx");
        VorzoPgBuildEngine::StructCache& row = _cache[_nextToStore];
        if (row.data.get() != nullptr)
            _store(row.data.ref());
        row.data.free();
        row.text.free();
        _rowDone();
    }
}

bool VorzoPgBuild::holdsRows()
{
    if (_build)
        return false;
    int threads = _engineRef().getNthreads();
    return _engineRef().getType() == 1 && threads != 0 && threads != 1;
}

void VorzoPgBuild::insertStructures(ObjArray<VorzoPgBuildEngine::StructCache>& rows)
{
    if (_build)
        throw Error("internal error: held rows are inserted into an existing index only");
    if (rows.size() == 0)
        return;
    // A few rows are not worth the workers' start: each goes in alone.
    if (rows.size() < PARALLEL_ROWS)
    {
        for (int i = 0; i < rows.size(); i++)
        {
            VorzoPgBuildEngine::StructCache& row = rows[i];
            if (_engineRef().processStructure(row) && row.data.get() != nullptr)
                _storeUpdate(row.data.ref());
        }
        return;
    }
    VorzoPgBuildEngine& engine = _engineRef();
    // One writer lock for the run: the dictionary the workers code on is
    // the stored one. The records go in together, with no merge of another
    // backend under way.
    _index.holdMerges();
    _index.updateBegin();
    _index.syncDictionary(engine, _entry->dictionary);
    try
    {
        engine.setSingleRowTexts(true);
        engine.processStructures(rows);
        engine.setSingleRowTexts(false);
    }
    catch (...)
    {
        engine.setSingleRowTexts(false);
        throw;
    }
    // The dictionary goes before the records that use its new words; the
    // records go together, so that each slice page is written once.
    _index.storeDictionary(engine, _entry->dictionary);
    Array<VorzoPgFpData*> records;
    for (int i = 0; i < rows.size(); i++)
        if (rows[i].data.get() != nullptr)
            records.push(rows[i].data.get());
    _index.insertStructures(records.ptr(), records.size());
    _index.close();
    for (int i = 0; i < records.size(); i++)
        engine.insertShadowInfo(*records[i]);
}

void VorzoPgBuild::flush()
{
    profilingTimerStart(timer, "vorzo_pg.flush");
    if (_cache.size() == 0)
        return;
    _nextToStore = 0;
    _engine->processStructures(_cache, this);
    // Rows the run did not hand back (none, unless the core stopped early
    // without an error) are passed over as it leaves them.
    _storeDoneRows(true);
    _cache.clear();
    _cacheBytes = 0;
    _nextToStore = 0;
}

void VorzoPgBuild::close()
{
    if (_closed)
        return;
    _closed = true;
    // An update closed the index with its record.
    if (!_build)
        return;
    if (_build)
    {
        vorzo_pg::reportBuildPhase(vorzo_pg::PHASE_INDEXING_SHADOW_TABLES);
        // Each shadow index is a CREATE INDEX of its own, which ends this
        // backend's report when it is done.
        vorzo_pg::ProgressKeeper progress;
        _engine->finishShadowProcessing();
        progress.restore();
    }
    _index.writeDictionary(_engine.ref());
    _index.close();
}
