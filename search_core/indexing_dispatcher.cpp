// The parallel indexer: batching on the calling thread, preparation on the
// workers, and the hand-back of each record on the calling thread.
#include "search_core/indexing_dispatcher.h"

#include "base/os_layer.h"
#include "base/profiling.h"
#include "io/output.h"
#include "io/scanner.h"
#include "search_core/core_cancellation.h"
#include "search_core/record_time_limit.h"
#include "search_core/sulvo_structure_errors.h"
#include "search_core/vorzo_context.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;

namespace vorzo_core
{

// Entry j of _error_messages belongs to entry j of _error_ids, so the three lists are emptied
// together.
void IndexingCommandResult::clear()
{
    _valid_ids.clear();
    _error_messages.clear();
    _error_ids.clear();
}

void SulvoIndexingCommandResult::clear()
{
    IndexingCommandResult::clear();
    _indices.clear();
}

// Grows one slot at a time until slot i exists, so i = 0 on an empty array adds one. An existing
// slot is returned as it stands, which is why execute runs init on it before each prepare.
VorzoIndex& SulvoIndexingCommandResult::getIndex(int i)
{
    while (_indices.size() <= i)
        _indices.push();
    return _indices[i];
}

// The pointers stay null until _setupCommand fills them. execute uses them unchecked, so a command
// must pass through _setupCommand first.
IndexingCommand::IndexingCommand() : _core(nullptr), _lock(nullptr), _is_record_error(nullptr)
{
}

void IndexingCommand::clear()
{
    _records.clear();
    _ids.clear();
}

// Runs on a worker. With ids 7, 8, 9 and 8 rejected, 7 takes slot 0, 8 is tried in slot 1, and 9
// then reuses slot 1: _valid_ids ends as {7, 9} and _error_ids as {8}.
void IndexingCommand::execute(OsCommandResult& result_base)
{
    IndexingCommandResult& result = static_cast<IndexingCommandResult&>(result_base);
    VorzoContext& context = _core->context();
    NullOutput output;

    for (int i = 0; i < _ids.size(); i++)
    {
        // A cancelled run stops between records too, not only inside the
        // steps that poll.
        throwIfCancelled();
        int id = _ids[i];
        BufferScanner scanner(_records.get(i), _records.getSize(i));
        // A rejected record leaves its slot to the next one.
        VorzoIndex& record = result.getIndex(result._valid_ids.size());
        record.skip_calculate_fp = _core->skip_calculate_fp;
        record.init(context);
        try
        {
            RecordTimeLimit::Record clock;
            record.prepare(scanner, output, _lock);
        }
        catch (Exception& e)
        {
            // An error fails the run unless the test counts it as a record error and
            // reject_invalid_structures is off. The option is read only for record errors, and if
            // reading it throws, that error replaces the record's own.
            bool pass_on = true;
            if (_is_record_error(e))
            {
                try
                {
                    pass_on = context.reject_invalid_structures.get();
                }
                catch (Exception& flag_error)
                {
                    flag_error.appendMessage(" ERROR ON id=%d", id);
                    throw;
                }
            }
            if (pass_on)
            {
                // The same object goes on, so it keeps its own class.
                e.appendMessage(" ERROR ON id=%d", id);
                throw;
            }
            // Nothing is added to _valid_ids on this path, so its size, which picks the slot,
            // stays the same for the next record.
            result._error_messages.add(e.message());
            result._error_ids.push(id);
            continue;
        }
        result._valid_ids.push(id);
    }
}

IndexingDispatcher::IndexingDispatcher(VorzoCore& core, int handling_type, bool same_ids, int batch_size)
    : OsCommandDispatcher(handling_type, same_ids), _ctx(nullptr), _next(nullptr), _done(nullptr), _failed(nullptr),
      _finished(false), _core(&core), _batch_size(batch_size), _started_workers(0)
{
}

IndexingDispatcher::~IndexingDispatcher()
{
}

// Needed before each run: _finished stays true after the source ran dry, and a further run would
// otherwise get no batch. _next and _done are called without a null test.
void IndexingDispatcher::setCallbacks(IndexingNext next, IndexingDone done, IndexingFailed failed, void* ctx)
{
    _next = next;
    _done = done;
    _failed = failed;
    _ctx = ctx;
    _finished = false;
}

// With 8 processors the cap is 32, so 100 gives 32 and 16 stays 16. Zero and negative settings go
// to run unchanged.
int IndexingDispatcher::workerCount(int nthreads)
{
    if (nthreads <= 0)
        return nthreads;
    int cap = 4 * osGetProcessorsCount();
    return nthreads < cap ? nthreads : cap;
}

void IndexingDispatcher::runWorkers(int nthreads)
{
    _started_workers.store(0);
    // Each record is one structure's work, under the context's time limit
    // as a call on one structure is.
    RecordTimeLimit::Scope limits(_core->getTimeout());
    run(workerCount(nthreads));
}

OsCommand* IndexingDispatcher::_allocateCommand()
{
    return new IndexingCommand();
}

// Fills one batch from the caller's source. With a batch size of 30, 65 records give batches of
// 30, 30 and 5; with 60, the third call gets no record and returns false.
bool IndexingDispatcher::_setupCommand(OsCommand& command_base)
{
    profilingTimerStart(setup_timer, "parallel.setupCommand");
    if (_finished)
        return false;
    IndexingCommand& command = static_cast<IndexingCommand&>(command_base);
    command._core = _core;
    command._lock = &_lock;
    command._is_record_error = _recordErrorTest();

    while (command._ids.size() < _batch_size)
    {
        // A nonzero return means that the callback has left the record's bytes and id in the core.
        // After a zero it is not called again in this run.
        if (_next(_ctx) == 0)
        {
            _finished = true;
            break;
        }
        // Copied at once: the caller may overwrite the buffer with the next
        // row.
        command._records.add(_core->index_record_data.ref());
        command._ids.push(_core->index_record_data_id);
    }
    return command._ids.size() > 0;
}

// Prepared records go out before rejected ones, so callbacks need not follow input order: for 7,
// 8, 9 with 8 rejected they come as 7, 9, 8.
void IndexingDispatcher::_handleResult(OsCommandResult& result_base)
{
    profilingTimerStart(handle_timer, "parallel.handleResult");
    IndexingCommandResult& result = static_cast<IndexingCommandResult&>(result_base);

    for (int k = 0; k < result._valid_ids.size(); k++)
    {
        _exposeCurrentResult(k, result);
        _done(_ctx);
    }
    if (_failed == nullptr)
        return;
    for (int j = 0; j < result._error_ids.size(); j++)
    {
        // Set before the callback, so that the callback can read the message of its own record.
        _core->setWarning((const char*)result._error_messages.get(j));
        _failed(result._error_ids[j], _ctx);
    }
}

void IndexingDispatcher::_prepareThread()
{
    _started_workers.fetch_add(1);
}

SulvoIndexingDispatcher::SulvoIndexingDispatcher(VorzoCore& core) : IndexingDispatcher(core, 0, true, BATCH_SIZE)
{
}

OsCommandResult* SulvoIndexingDispatcher::_allocateResult()
{
    return new SulvoIndexingCommandResult();
}

// Hands out a pointer into the result, not a copy, so _done must finish with the record before it
// returns. The id goes into the same field that _next fills for _setupCommand.
void SulvoIndexingDispatcher::_exposeCurrentResult(int index, IndexingCommandResult& result)
{
    SulvoIndexingCommandResult& molecules = static_cast<SulvoIndexingCommandResult&>(result);
    _core->prepared_sulvo_index = &molecules._indices[index];
    _core->index_record_data_id = molecules._valid_ids[index];
}

RecordErrorTest SulvoIndexingDispatcher::_recordErrorTest() const
{
    return isMoleculeRecordError;
}

} // namespace vorzo_core
