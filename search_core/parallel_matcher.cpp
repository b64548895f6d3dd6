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

// The stop of one record's match: its own time limit (the limit a single
// match call has), the stop of the whole batch, or what the caller's
// handler reports. Only the worker it is installed for polls it.
class RecordLimit : public CancellationHandler
{
public:
    RecordLimit(std::atomic<bool>& stop, CancellationHandler* outer, int mseconds)
        : _stop(stop), _outer(outer), _mseconds(mseconds), _start(0), _reason(NONE)
    {
        const char* format = "The operation timed out: %d ms";
        int length = snprintf(nullptr, 0, format, mseconds);
        _message.clear_resize(length + 1);
        snprintf(_message.ptr(), length + 1, format, mseconds);
        restart();
    }

    void restart()
    {
        _start = nanoClock();
        _reason = NONE;
    }

    bool isCancelled() override
    {
        if (_stop.load(std::memory_order_relaxed))
        {
            _reason = STOPPED;
            return true;
        }
        if (_outer != nullptr && _outer->isCancelled())
        {
            _reason = OUTER;
            return true;
        }
        if (_mseconds <= 0)
            return false;
        // Compared in single precision, as the time limit of a call is.
        float elapsed_ms = nanoHowManySeconds(nanoClock() - _start) * 1000.0f;
        if (!(elapsed_ms > (float)_mseconds))
            return false;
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
            return _outer->cancelledRequestMessage();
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

    std::atomic<bool>& _stop;
    CancellationHandler* _outer;
    int _mseconds;
    unsigned long long _start;
    int _reason;
    Array<char> _message;
};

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
// a slow record holds back only its own range.
class MatchCommand : public OsCommand
{
public:
    MatchCommand() : owner(nullptr)
    {
    }

    void execute(OsCommandResult&) override
    {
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

// Gives every worker of a run one command over the running batch.
class MatchDispatcher : public OsCommandDispatcher
{
public:
    explicit MatchDispatcher(ParallelMatcher& owner) : OsCommandDispatcher(0, false), _owner(owner), _handedOut(0)
    {
    }

    void startRun()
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
        if (_owner._stop.load() || _handedOut >= _owner._commands)
            return false;
        static_cast<MatchCommand&>(command_base).owner = &_owner;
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
    : _context(nullptr), _reaction(false), _timeout(0), _outer(nullptr), _stop(false), _next(0), _chunk(1), _commands(1), _workersOfRun(0),
      _submitted(false), _coordinatorStarted(false), _coordinator(), _finished(false)
{
    _open.reset(new MatchBatch());
    _dispatcher.reset(new MatchDispatcher(*this));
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
                             CancellationHandler* outer)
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

    // Ranges of a few records: the workers end a batch together, and take
    // the shared cursor rarely beside their matches.
    _chunk = 8;
    int ranges = (n + _chunk - 1) / _chunk;
    int workers = workerCount(context.nthreads);
    if (actualWorkers(workers) > ranges)
        workers = ranges;
    _commands = workers > 0 ? workers : 1;
    _dispatcher->startRun();

    // The open batch becomes the running one; the next one is a fresh or
    // recycled batch.
    AutoPtr<MatchBatch> next(new MatchBatch());
    _running.reset(_open.release());
    _open.reset(next.release());
    _submitted = true;

    if (workers == 0)
    {
        _run(0);
        _finish();
        return;
    }
    _workersOfRun = workers;
    if (osThreadCreate(_coordinatorMain, this, &_coordinator))
    {
        _coordinatorStarted = true;
        return;
    }
    // Without a coordinator the pool runs from here.
    _run(workers);
    _finish();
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
    self->_run(self->_workersOfRun);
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
    self->_finish();
}

void ParallelMatcher::_run(int workers) noexcept
{
    try
    {
        try
        {
            _dispatcher->run(workers);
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
    // A run without workers matched on this thread.
    _unbindSlot();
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
    _joinCoordinator();
    _submitted = false;
    _done.reset(_running.release());
    if (_failure.get() != nullptr)
    {
        AutoPtr<Exception> failure(_failure.release());
        failure->throwSelf();
    }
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
    _joinCoordinator();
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
        RecordLimit* limit = new RecordLimit(_stop, _outer, _timeout);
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
            slot.molecules.reset(new SulvoContext(*_context));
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
