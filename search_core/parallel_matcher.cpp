// ParallelMatcher: the batches, the coordinator thread, the workers' slots
// with their own searchers and time limits, and the match of one record.
#include "search_core/parallel_matcher.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "base/cancellation_handler.h"
#include "base/os_command_dispatcher.h"
#include "base/tlscont.h"
#include "search_core/indexing_dispatcher.h"
#include "search_core/kolvo_context.h"
#include "search_core/kolvo_core.h"
#include "search_core/kolvo_structure_errors.h"
#include "search_core/sulvo_context.h"
#include "search_core/sulvo_core.h"
#include "search_core/sulvo_structure_errors.h"
#include "search_core/vorzo_context.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
std::atomic<unsigned long long> last_setup_revision(0);
} // namespace

// The stop of one record's match: its own time limit (the limit a single
// match call has), the stop of the whole batch, or what the caller's handler
// reports; the matcher's settings of the running batch are read at each
// poll, since a worker serves batch after batch. Only the worker it is
// installed for polls it.
class RecordLimit : public CancellationHandler
{
public:
    explicit RecordLimit(ParallelMatcher& owner) : _owner(owner), _start(0), _reason(NONE), _mseconds(0)
    {
        restart();
    }

    void restart()
    {
        _start = nanoClock();
        _reason = NONE;
    }

    bool isCancelled() override
    {
        if (_owner._stop.load(std::memory_order_relaxed))
        {
            _reason = STOPPED;
            return true;
        }
        CancellationHandler* outer = _owner._outer;
        if (outer != nullptr && outer->isCancelled())
        {
            _reason = OUTER;
            return true;
        }
        int limit = _owner._timeout;
        if (limit <= 0)
            return false;
        // Compared in single precision, as the time limit of a call is.
        float elapsed_ms = nanoHowManySeconds(nanoClock() - _start) * 1000.0f;
        if (!(elapsed_ms > (float)limit))
            return false;
        if (_mseconds != limit)
        {
            const char* format = "The operation timed out: %d ms";
            int length = snprintf(nullptr, 0, format, limit);
            _message.clear_resize(length + 1);
            snprintf(_message.ptr(), length + 1, format, limit);
            _mseconds = limit;
        }
        _reason = TIMEOUT;
        return true;
    }

    const char* cancelledRequestMessage() override
    {
        switch (_reason)
        {
        case STOPPED:
            return "the match was stopped";
        case OUTER:
            return _owner._outer != nullptr ? _owner._outer->cancelledRequestMessage() : nullptr;
        case TIMEOUT:
            return _message.ptr();
        default:
            return nullptr;
        }
    }

private:
    enum
    {
        NONE,
        STOPPED,
        OUTER,
        TIMEOUT
    };

    ParallelMatcher& _owner;
    unsigned long long _start;
    int _reason;
    // The limit the message was written for.
    int _mseconds;
    Array<char> _message;
};

namespace
{
int actualWorkers(int workers)
{
    // The dispatcher's own rule for a negative count.
    return workers < 0 ? osGetProcessorsCount() * 3 / 2 + 1 : workers;
}
} // namespace

// One worker's searchers, kept from batch to batch, and while a thread is
// bound to it that thread's time limit.
class MatchSlot
{
public:
    MatchSlot(ParallelMatcher& owner, int index)
        : owner(&owner), index(index), context(nullptr), revision(0), reaction(false), search_type(0), limit(nullptr)
    {
    }

    ParallelMatcher* owner;
    int index;
    VorzoContext* context;
    unsigned long long revision;
    bool reaction;
    int search_type;
    AutoPtr<SulvoContext> molecules;
    AutoPtr<KolvoContext> reactions;
    RecordLimit* limit;
    // The handler the bound thread's session had before.
    std::unique_ptr<CancellationHandler> previous;
};

namespace
{
// The slot bound to the calling thread, of whichever matcher.
thread_local MatchSlot* bound_slot = nullptr;
} // namespace

// One worker's share of the running batch: it takes ranges of records from
// the batch's shared cursor until none is left, so that the pool's own
// hand-over (a few thread switches) is paid once per worker and batch, and
// a slow record holds back only its own range. The last command of a batch
// to end tells the caller that the batch is done.
class MatchCommand : public OsCommand
{
public:
    MatchCommand() : owner(nullptr)
    {
    }

    void execute(OsCommandResult&) override
    {
        struct Ended
        {
            ParallelMatcher* owner;
            ~Ended()
            {
                owner->_commandEnded();
            }
        } ended{owner};
        MatchSlot& slot = owner->_bindSlot();
        owner->_prepareSlot(slot);
        MatchBatch& batch = owner->_running.ref();
        int n = batch.size();
        for (;;)
        {
            int begin = owner->_next.fetch_add(owner->_chunk);
            if (begin >= n)
                return;
            int end = begin + owner->_chunk < n ? begin + owner->_chunk : n;
            for (int i = begin; i < end; i++)
            {
                if (owner->_stop.load(std::memory_order_relaxed))
                    throw ParallelMatcher::Error("the batch was stopped");
                // The records after a failed one are never read.
                int failed = batch.first_failed.load(std::memory_order_relaxed);
                if (failed >= 0 && failed < i)
                    return;
                owner->_matchRecord(slot, i);
            }
        }
    }

    ParallelMatcher* owner;
};

// Hands out the commands of the running batch: as many as it was told, for
// a batch matched at once; or, for the workers kept from batch to batch, the
// commands of each batch as it comes, until the stop.
class MatchDispatcher : public OsCommandDispatcher
{
public:
    MatchDispatcher(ParallelMatcher& owner, bool pool)
        : OsCommandDispatcher(0, false), _owner(owner), _pool(pool), _handedOut(0)
    {
    }

    void startOnce()
    {
        _handedOut = 0;
    }

protected:
    OsCommand* _allocateCommand() override
    {
        MatchCommand* command = new MatchCommand();
        command->owner = &_owner;
        return command;
    }

    bool _setupCommand(OsCommand& command_base) override
    {
        static_cast<MatchCommand&>(command_base).owner = &_owner;
        if (_pool)
            return _owner._nextPoolCommand();
        if (_owner._stop.load() || _handedOut >= _owner._onceCommands)
            return false;
        _handedOut++;
        return true;
    }

    void _prepareThread() override
    {
        _owner._bindSlot();
    }

    void _cleanupThread() override
    {
        _owner._unbindSlot();
    }

private:
    ParallelMatcher& _owner;
    bool _pool;
    int _handedOut;
};

SearchSetup::SearchSetup() : has_options(false), has_bounds(false), bottom(0), top(0), revision(0)
{
}

void SearchSetup::set(const char* type_word, const char* query_text, const char* options_text)
{
    type.readString(type_word != nullptr ? type_word : "", true);
    query.readString(query_text != nullptr ? query_text : "", true);
    has_options = options_text != nullptr;
    options.readString(has_options ? options_text : "", true);
    has_bounds = false;
    revision = ++last_setup_revision;
}

void SearchSetup::setBounds(float lower, float upper)
{
    has_bounds = true;
    bottom = lower;
    top = upper;
    revision = ++last_setup_revision;
}

void SearchSetup::clear()
{
    type.clear();
    query.clear();
    options.clear();
    has_options = false;
    has_bounds = false;
    revision = 0;
}

MatchBatch::MatchBatch() : first_failed(-1)
{
}

void MatchBatch::clear()
{
    records.clear();
    results.clear();
    scores.clear();
    message_of.clear();
    messages.clear();
    first_failed.store(-1);
}

int MatchBatch::size() const
{
    return records.count() / 2;
}

ParallelMatcher::ParallelMatcher()
    : _context(nullptr), _reaction(false), _timeout(0), _outer(nullptr), _stop(false), _next(0), _chunk(8),
      _pending(0), _onceCommands(1), _poolWorkers(0), _poolRunning(false), _coordinatorStarted(false),
      _coordinator(), _poolCommands(0), _poolHandedOut(0), _submitted(false), _finished(false)
{
    _open.reset(new MatchBatch());
    _onceDispatcher.reset(new MatchDispatcher(*this, false));
    _poolDispatcher.reset(new MatchDispatcher(*this, true));
}

ParallelMatcher::~ParallelMatcher()
{
    stop();
}

int ParallelMatcher::workerCount(int nthreads)
{
    return IndexingDispatcher::workerCount(nthreads);
}

int ParallelMatcher::add(const char* record, int length, const char* xyz, int xyz_length)
{
    if (length < 0 || (length > 0 && record == nullptr))
        throw Error("bad record of %d bytes", length);
    if (xyz_length < 0 || (xyz_length > 0 && xyz == nullptr))
        throw Error("bad coordinates of %d bytes", xyz_length);
    MatchBatch& batch = _open.ref();
    int index = batch.size();
    batch.records.add((const unsigned char*)(record != nullptr ? record : ""), length);
    try
    {
        batch.records.add((const unsigned char*)(xyz != nullptr ? xyz : ""), xyz_length);
    }
    catch (...)
    {
        batch.records.pop();
        throw;
    }
    return index;
}

int ParallelMatcher::openSize() const
{
    return _open->size();
}

void ParallelMatcher::submit(VorzoContext& context, const SearchSetup& setup, bool reaction,
                             CancellationHandler* outer, bool at_once)
{
    if (_submitted)
        throw Error("a batch is still being matched");
    if (setup.revision == 0)
        throw Error("no search is prepared");
    MatchBatch& batch = _open.ref();
    int n = batch.size();
    batch.results.clear_resize(n);
    batch.results.fill(MatchBatch::NOT_MATCHED);
    batch.scores.clear_resize(n);
    batch.scores.fill(0);
    batch.message_of.clear_resize(n);
    batch.message_of.fill(-1);
    batch.messages.clear();
    batch.first_failed.store(-1);

    // No worker reads these until the batch is published below.
    _setup.type.copy(setup.type);
    _setup.query.copy(setup.query);
    _setup.options.copy(setup.options);
    _setup.has_options = setup.has_options;
    _setup.has_bounds = setup.has_bounds;
    _setup.bottom = setup.bottom;
    _setup.top = setup.top;
    _setup.revision = setup.revision;
    _context = &context;
    _reaction = reaction;
    _timeout = context.timeout > 0 ? context.timeout : 0;
    _outer = outer;
    _next = 0;
    _stop.store(false);
    _finished = false;
    _failure.free();

    // The open batch becomes the running one; the next one is a fresh
    // batch.
    AutoPtr<MatchBatch> next(new MatchBatch());
    _running.reset(_open.release());
    _open.reset(next.release());
    _submitted = true;

    int workers = workerCount(context.nthreads);
    int ranges = (n + _chunk - 1) / _chunk;
    if (at_once || workers == 0 || ranges == 0 || !_startPool(workers))
    {
        _runOnce();
        return;
    }
    // A command per worker, fewer for a short batch; the commands share
    // the batch's cursor.
    int commands = actualWorkers(_poolWorkers) < ranges ? actualWorkers(_poolWorkers) : ranges;
    _pending.store(commands);
    std::lock_guard<std::mutex> lock(_poolLock);
    _poolCommands = commands;
    _poolHandedOut = 0;
    _poolSignal.notify_all();
}

void ParallelMatcher::_runOnce() noexcept
{
    _onceCommands = 1;
    _pending.store(1);
    _onceDispatcher->startOnce();
    try
    {
        try
        {
            _onceDispatcher->run(0);
        }
        catch (Exception& e)
        {
            _failure.reset(e.clone());
        }
    }
    catch (...)
    {
        try
        {
            _failure.reset(new Error("unknown error"));
        }
        catch (...)
        {
        }
    }
    // The calling thread matched the batch under a slot of its own.
    _unbindSlot();
    _finish();
}

bool ParallelMatcher::_startPool(int workers)
{
    if (_poolRunning.load())
        return true;
    // A pool that ended (after a failure) is gone before a new one starts.
    _joinCoordinator();
    {
        std::lock_guard<std::mutex> lock(_poolLock);
        _poolCommands = 0;
        _poolHandedOut = 0;
    }
    _poolWorkers = workers;
    _poolRunning.store(true);
    if (osThreadCreate(_coordinatorMain, this, &_coordinator))
    {
        _coordinatorStarted = true;
        return true;
    }
    _poolRunning.store(false);
    return false;
}

void ParallelMatcher::_coordinatorMain(void* arg)
{
    ParallelMatcher* self = static_cast<ParallelMatcher*>(arg);
    // The thread's own session, given back at its end.
    _SIDManager& sids = _SIDManager::getInst();
    unsigned long long id = 0;
    bool own_id = false;
    try
    {
        id = sids.allocSessionId();
        sids.setSessionId(id);
        own_id = true;
    }
    catch (...)
    {
    }
    try
    {
        try
        {
            self->_poolDispatcher->run(self->_poolWorkers);
        }
        catch (Exception& e)
        {
            self->_failure.reset(e.clone());
        }
    }
    catch (...)
    {
        try
        {
            self->_failure.reset(new Error("unknown error"));
        }
        catch (...)
        {
        }
    }
    if (own_id)
    {
        try
        {
            sids.releaseSessionId(id);
        }
        catch (...)
        {
        }
    }
    // The workers are joined: a batch whose commands were never handed out
    // is ended by the run's end.
    self->_poolRunning.store(false);
    self->_finish();
}

bool ParallelMatcher::_nextPoolCommand()
{
    std::unique_lock<std::mutex> lock(_poolLock);
    _poolSignal.wait(lock, [this] { return _stop.load() || _poolHandedOut < _poolCommands; });
    if (_stop.load())
        return false;
    _poolHandedOut++;
    return true;
}

void ParallelMatcher::_commandEnded() noexcept
{
    if (_pending.fetch_sub(1) == 1)
        _finish();
}

void ParallelMatcher::_finish() noexcept
{
    std::lock_guard<std::mutex> lock(_finishedLock);
    _finished = true;
    _finishedSignal.notify_all();
}

void ParallelMatcher::_joinCoordinator() noexcept
{
    if (!_coordinatorStarted)
        return;
    osThreadJoin(_coordinator);
    _coordinatorStarted = false;
}

int ParallelMatcher::wait(int milliseconds)
{
    if (!_submitted)
        return -1;
    {
        std::unique_lock<std::mutex> lock(_finishedLock);
        if (!_finishedSignal.wait_for(lock, std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0),
                                      [this] { return _finished; }))
            return 0;
    }
    _submitted = false;
    _done.reset(_running.release());
    if (!_poolRunning.load())
        _joinCoordinator();
    if (_failure.get() != nullptr)
    {
        AutoPtr<Exception> failure(_failure.release());
        failure->throwSelf();
    }
    if (_pending.load() > 0)
        throw Error("the workers ended before the batch was matched");
    return 1;
}

int ParallelMatcher::resultCount() const
{
    return _done.get() != nullptr ? _done->size() : 0;
}

int ParallelMatcher::result(int i, float& score, const char*& message)
{
    if (_done.get() == nullptr || i < 0 || i >= _done->size())
        throw Error("no outcome of record %d", i);
    MatchBatch& batch = _done.ref();
    int failed = batch.first_failed.load();
    if (failed >= 0 && i > failed)
        throw Error("record %d comes after a failed one", i);
    int outcome = batch.results[i];
    if (outcome == MatchBatch::NOT_MATCHED)
        throw Error("record %d was not matched", i);
    score = batch.scores[i];
    int at = batch.message_of[i];
    message = at >= 0 ? (const char*)batch.messages.get(at) : nullptr;
    return outcome;
}

void ParallelMatcher::stop() noexcept
{
    _stop.store(true);
    {
        std::lock_guard<std::mutex> lock(_poolLock);
        _poolSignal.notify_all();
    }
    _joinCoordinator();
    _poolRunning.store(false);
    _submitted = false;
    _failure.free();
    _running.free();
    _done.free();
    try
    {
        _open->clear();
    }
    catch (...)
    {
    }
    _stop.store(false);
}

MatchSlot& ParallelMatcher::_bindSlot()
{
    if (bound_slot != nullptr && bound_slot->owner == this)
        return *bound_slot;
    MatchSlot* slot = nullptr;
    {
        OsLocker locker(_slotLock);
        if (_freeSlots.size() > 0)
            slot = _slots[_freeSlots.pop()];
        else
            slot = _slots.add(new MatchSlot(*this, _slots.size()));
    }
    try
    {
        // The session takes the limit over; the slot keeps the handler it
        // replaces, to put it back.
        RecordLimit* limit = new RecordLimit(*this);
        slot->previous = resetCancellationHandler(limit);
        slot->limit = limit;
    }
    catch (...)
    {
        OsLocker locker(_slotLock);
        _freeSlots.push(slot->index);
        throw;
    }
    bound_slot = slot;
    return *slot;
}

void ParallelMatcher::_unbindSlot() noexcept
{
    MatchSlot* slot = bound_slot;
    if (slot == nullptr || slot->owner != this)
        return;
    bound_slot = nullptr;
    slot->limit = nullptr;
    try
    {
        resetCancellationHandler(slot->previous.release());
    }
    catch (...)
    {
    }
    try
    {
        OsLocker locker(_slotLock);
        _freeSlots.push(slot->index);
    }
    catch (...)
    {
    }
}

void ParallelMatcher::_prepareSlot(MatchSlot& slot)
{
    if (slot.revision == _setup.revision && slot.reaction == _reaction && slot.context == _context)
        return;
    slot.revision = 0;
    if (slot.context != _context)
    {
        slot.molecules.free();
        slot.reactions.free();
        slot.context = _context;
    }
    // Preparing a large query takes time too.
    slot.limit->restart();
    const char* type = _setup.type.ptr();
    const char* query = _setup.query.ptr();
    const char* options = _setup.has_options ? _setup.options.ptr() : nullptr;
    if (_reaction)
    {
        if (slot.reactions.get() == nullptr)
            slot.reactions.reset(new KolvoContext(*_context));
        slot.search_type = prepareReactionSearch(slot.reactions.ref(), type, query, options);
    }
    else
    {
        if (slot.molecules.get() == nullptr)
        {
            slot.molecules.reset(new SulvoContext(*_context));
            // Nobody asks a worker for the highlighted target.
            slot.molecules->substructure.highlight_matches = false;
        }
        slot.search_type = prepareMoleculeSearch(*_context, slot.molecules.ref(), type, query, options);
        if (_setup.has_bounds)
        {
            SulvoSimilarity& similarity = slot.molecules->similarity;
            similarity.bottom = _setup.bottom;
            similarity.top = _setup.top;
            similarity.include_bottom = true;
            similarity.include_top = true;
        }
    }
    if (slot.search_type == 0)
        throw Error("the search '%s' cannot be prepared again", type);
    slot.reaction = _reaction;
    slot.revision = _setup.revision;
}

void ParallelMatcher::_keepMessage(int i, const char* message)
{
    MatchBatch& batch = _running.ref();
    OsLocker locker(batch.message_lock);
    batch.message_of[i] = batch.messages.count();
    batch.messages.add(message != nullptr ? message : "");
}

void ParallelMatcher::_matchRecord(MatchSlot& slot, int i)
{
    MatchBatch& batch = _running.ref();
    const char* record = (const char*)batch.records.get(2 * i);
    int length = batch.records.getSize(2 * i);
    const char* xyz = (const char*)batch.records.get(2 * i + 1);
    int xyz_length = batch.records.getSize(2 * i + 1);
    slot.limit->restart();
    try
    {
        bool found;
        if (slot.reaction)
            found = matchReactionRecord(slot.reactions.ref(), slot.search_type, record, length);
        else
        {
            found = matchMoleculeRecord(slot.molecules.ref(), slot.search_type, record, length, xyz, xyz_length);
            if (slot.search_type == SULVO_SEARCH_SIMILARITY)
                batch.scores[i] = slot.molecules->similarity.getSimilarityScore();
        }
        batch.results[i] = found ? 1 : 0;
    }
    catch (Exception& e)
    {
        bool rejected = slot.reaction ? isReactionStructureError(e) : isMoleculeStructureError(e);
        _keepMessage(i, e.message());
        batch.results[i] = rejected ? -1 : -2;
        if (rejected)
            return;
        // The lowest failed record ends what the batch hands back.
        int failed = batch.first_failed.load();
        while ((failed < 0 || failed > i) && !batch.first_failed.compare_exchange_weak(failed, i))
        {
        }
    }
}

} // namespace vorzo_core
