// VorzoPgBuild: the driver that writes one index, either a whole build
// (CREATE INDEX, REINDEX: the index is laid out and every row is added) or
// an update (INSERT: one row is added). It owns the index accessor and the
// build engine, which it chooses by the index's first support function or
// stored type, and hands each row to the engine and then to the accessor.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/obj_array.h"
#include "pg_core/vorzo_pg_build_engine.h"
#include "pg_core/vorzo_pg_index.h"
#include "pg_core/vorzo_pg_session_cache.h"

class VorzoPgBuild : private VorzoPgBuildEngine::RowSink
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "build engine");

    typedef uintptr_t Datum;

    // Opens the index for a build (the configuration tables of
    // extensionSchema and the index options decide the configuration) or
    // for an update (the configuration stored in the index). An update uses
    // the engine this backend keeps for the index from one insert to the
    // next: its core session holds the stored configuration and
    // dictionary, and its shadow-table statements are prepared.
    VorzoPgBuild(void* indexRelation, const char* extensionSchema, const char* indexSchema, bool build);
    // Releases what is held; the index is finished only by close().
    ~VorzoPgBuild();

    VorzoPgBuild(const VorzoPgBuild&) = delete;
    VorzoPgBuild& operator=(const VorzoPgBuild&) = delete;

    // Adds one row of a build: at once when "nthreads" is 1, else through
    // the row cache. tid points to the row's heap tuple id.
    void insertStructure(void* tid, Datum value);
    // Adds one row at once; true when it was stored. An update builds the
    // record first and takes the index's writer lock only to code it on
    // the stored dictionary and write the pages, so that inserting sessions
    // build their records in parallel.
    bool insertStructureSingle(void* tid, Datum value);
    // Caches one row and flushes the cache once it holds FLUSH_ROWS rows or
    // FLUSH_BYTES bytes of them.
    void insertStructureParallel(void* tid, Datum value);
    // Whether the inserts of this index (an update) may be held back and
    // made together: a molecule index whose configuration lets the core
    // prepare records on worker threads.
    bool holdsRows();
    // Adds rows held back by a statement (an update): they are prepared on
    // the core's worker threads and stored in their order under one
    // writer lock, their slice bits together; rejected rows are reported
    // as a single insert reports them.
    void insertStructures(tarvic::ObjArray<VorzoPgBuildEngine::StructCache>& rows);

    // Prepares the cached rows on the core's worker threads and stores
    // them, in the order they came, while the workers go on with the
    // next ones.
    void flush();

    static const int FLUSH_ROWS = 20000;
    // Held rows fewer than this go in one at a time.
    static const int PARALLEL_ROWS = 16;
    static const int FLUSH_BYTES = 32 << 20;
    // The normal end: after a build the shadow tables are indexed; the
    // dictionary is stored, then the accessor closes the open section and
    // writes the meta record. Failures propagate.
    void close();

    // Structures stored in the index.
    int getStructuresNumber() const
    {
        return _index.getStructuresNumber();
    }

private:
    void _openBuild(const char* extensionSchema, const char* indexSchema);
    void _openUpdate();
    void _store(VorzoPgFpData& record);
    // The record of an update: coded and stored under the writer lock.
    void _storeUpdate(VorzoPgFpData& record);
    VorzoPgBuildEngine& _engineRef();
    // Counts a row of a build as done in the progress report.
    void _rowDone();
    // A row of the parallel run is done: the rows done up to the first one
    // that is not are stored.
    void rowDone(tarvic::ObjArray<VorzoPgBuildEngine::StructCache>& rows, int k) override;
    void _storeDoneRows(bool all);

    void* _indexRelation;
    VorzoPgIndex _index;
    // A build's own engine; an update's lives in the session cache entry.
    tarvic::AutoPtr<VorzoPgBuildEngine> _engine;
    VorzoPgSessionCache::Use _cached;
    class InsertEntry;
    InsertEntry* _entry;
    bool _build;
    tarvic::ObjArray<VorzoPgBuildEngine::StructCache> _cache;
    long long _cacheBytes;
    // The first cached row not stored yet.
    int _nextToStore;
    tarvic::Array<char> _relName;
    bool _closed;
    int64_t _rowsDone;
};
