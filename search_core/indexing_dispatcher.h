// The parallel indexer: records pulled on the calling thread in batches,
// prepared by workers of the thread pool, and every prepared or rejected
// record handed back on the calling thread, which alone runs the caller's
// callbacks (so they may talk to the database server).
#pragma once

#include <atomic>

#include "base/array.h"
#include "base/chunk_storage.h"
#include "base/os_command_dispatcher.h"
#include "base/os_sync.h"
#include "base/reusable_obj_array.h"
#include "search_core/sulvo_index.h"

namespace vorzo_core
{

class VorzoCore;
class VorzoIndex;

typedef int (*IndexingNext)(void* ctx);
typedef void (*IndexingDone)(void* ctx);
typedef void (*IndexingFailed)(int id, void* ctx);
// Which errors reject a record instead of failing the run.
typedef bool (*RecordErrorTest)(const tarvic::Exception& e);

// The records of a command that were prepared (their records in slot
// order) and those rejected, with their messages.
class IndexingCommandResult : public tarvic::OsCommandResult
{
public:
    void clear() override;
    // Record i of the result, built (and cleared) when the array grows.
    virtual VorzoIndex& getIndex(int i) = 0;

    tarvic::Array<int> _valid_ids;
    tarvic::ChunkStorage _error_messages;
    tarvic::Array<int> _error_ids;
};

class SulvoIndexingCommandResult : public IndexingCommandResult
{
public:
    void clear() override;
    VorzoIndex& getIndex(int i) override;

    // Record k belongs to entry k of _valid_ids.
    tarvic::ReusableObjArray<SulvoIndex> _indices;
};

// One batch of raw records with the caller's ids.
class IndexingCommand : public tarvic::OsCommand
{
public:
    IndexingCommand();

    void clear() override;
    void execute(tarvic::OsCommandResult& result) override;

    tarvic::ChunkStorage _records;
    tarvic::Array<int> _ids;
    VorzoCore* _core;
    tarvic::OsLock* _lock;
    RecordErrorTest _is_record_error;
};

class IndexingDispatcher : public tarvic::OsCommandDispatcher
{
public:
    IndexingDispatcher(VorzoCore& core, int handling_type, bool same_ids, int batch_size);
    ~IndexingDispatcher() override;

    // The callbacks of the next run; failed may be null.
    void setCallbacks(IndexingNext next, IndexingDone done, IndexingFailed failed, void* ctx);

    // The workers a run starts for the "nthreads" setting: none for 0, one
    // and a half per processor plus one when negative, the setting itself
    // when positive but at most four per processor, so that a large setting
    // cannot start threads until the backend dies.
    static int workerCount(int nthreads);

    // The lock of the shared dictionary, which workers hold while they
    // code a record: the calling thread takes it to read the dictionary
    // during a run.
    tarvic::OsLock& dictionaryLock()
    {
        return _lock;
    }

    // Workers that started in the last run.
    int startedWorkers() const
    {
        return _started_workers.load();
    }

    void runWorkers(int nthreads);

protected:
    tarvic::OsCommand* _allocateCommand() override;
    bool _setupCommand(tarvic::OsCommand& command) override;
    void _handleResult(tarvic::OsCommandResult& result) override;
    void _prepareThread() override;

    // Makes prepared record index of the result the session's current one.
    virtual void _exposeCurrentResult(int index, IndexingCommandResult& result) = 0;
    virtual RecordErrorTest _recordErrorTest() const = 0;

    void* _ctx;
    IndexingNext _next;
    IndexingDone _done;
    IndexingFailed _failed;
    bool _finished;
    VorzoCore* _core;
    int _batch_size;
    tarvic::OsLock _lock;

private:
    std::atomic<int> _started_workers;
};

class SulvoIndexingDispatcher : public IndexingDispatcher
{
public:
    static const int BATCH_SIZE = 30;

    explicit SulvoIndexingDispatcher(VorzoCore& core);

protected:
    tarvic::OsCommandResult* _allocateResult() override;
    void _exposeCurrentResult(int index, IndexingCommandResult& result) override;
    RecordErrorTest _recordErrorTest() const override;
};

} // namespace vorzo_core
