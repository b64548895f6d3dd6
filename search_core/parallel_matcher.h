// ParallelMatcher: stored records matched in batches on the thread pool.
// The calling thread fills a batch and submits it; the pool's workers match
// it while the caller fills the next one, and wait for that one once done.
// Every worker matches under searchers of its own, prepared again from the
// arguments of the session's last set-up, and writes each record's outcome
// into the batch, which the caller reads in record order once the batch is
// done.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/chunk_storage.h"
#include "base/exception.h"
#include "base/os_layer.h"
#include "base/os_sync.h"
#include "base/ptr_array.h"

namespace tarvic
{
class CancellationHandler;
}

namespace vorzo_core
{

class VorzoContext;
class MatchDispatcher;
class MatchSlot;

// The arguments of a session's last prepared search (molecule or reaction),
// from which the workers of parallel matching prepare theirs. Every set-up
// takes a new revision, unique in the process; 0 means none.
class SearchSetup
{
public:
    SearchSetup();

    void set(const char* type, const char* query, const char* options);
    // The similarity bounds given after the set-up, both inclusive.
    void setBounds(float bottom, float top);
    void clear();

    tarvic::Array<char> type;
    tarvic::Array<char> query;
    // Zero-terminated; has_options tells an empty text from none.
    tarvic::Array<char> options;
    bool has_options;
    bool has_bounds;
    float bottom;
    float top;
    unsigned long long revision;
};

// The records of one batch and, once it is matched, their outcomes.
class MatchBatch
{
public:
    MatchBatch();

    void clear();
    int size() const;

    // Record i's compact record is chunk 2i, its coordinates chunk 2i + 1.
    tarvic::ChunkStorage records;
    // 1 match, 0 none, -1 rejected, -2 failed; NOT_MATCHED for a record no
    // worker reached (the run stopped before it).
    tarvic::Array<signed char> results;
    tarvic::Array<float> scores;
    // Index of the record's message in messages, or -1.
    tarvic::Array<int> message_of;
    tarvic::ChunkStorage messages;
    // Workers add messages one at a time.
    tarvic::OsLock message_lock;
    // The lowest record whose match failed, or -1.
    std::atomic<int> first_failed;

    static constexpr signed char NOT_MATCHED = 2;
};

class ParallelMatcher
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "parallel matcher");

    ParallelMatcher();
    // Stops the batch being matched and the workers first.
    ~ParallelMatcher();

    ParallelMatcher(const ParallelMatcher&) = delete;
    ParallelMatcher& operator=(const ParallelMatcher&) = delete;

    // Adds a record (and its coordinates, xyz_length 0 for none) to the open
    // batch; its index in the batch.
    int add(const char* record, int length, const char* xyz, int xyz_length);
    int openSize() const;

    // Hands the open batch to the workers under the search of setup, each
    // record under the context's time limit, and opens the next batch. The
    // workers ("nthreads" of the context) start with the first batch that
    // needs them and wait for the next one until stop; with at_once, or
    // when the setting is 0, the batch is matched here and now. outer (may
    // be null, borrowed until the batch is waited for) is polled by the
    // workers too. One batch at a time: a batch submitted and not yet
    // waited for is an error.
    void submit(VorzoContext& context, const SearchSetup& setup, bool reaction, tarvic::CancellationHandler* outer,
                bool at_once);

    // 1 once the submitted batch is done (its outcomes are then readable
    // until the next wait), 0 when it is not within milliseconds, -1 when
    // none is submitted. A run that failed as a whole (a worker could not
    // prepare its search, or the batch was stopped) raises its error.
    int wait(int milliseconds);

    // Outcome of record i of the batch waited for last, with the score of a
    // similarity match and the message of a rejected or failed record (null
    // for none, valid until the next wait).
    int result(int i, float& score, const char*& message);
    int resultCount() const;

    // Ends the batch being matched as soon as its workers see the stop,
    // ends the workers and forgets every batch; the prepared searchers stay.
    void stop() noexcept;

    // Workers of a run for the "nthreads" setting (IndexingDispatcher's
    // rule).
    static int workerCount(int nthreads);

private:
    friend class MatchDispatcher;
    friend class MatchCommand;
    friend class RecordLimit;

    static void _coordinatorMain(void* self);
    void _runOnce() noexcept;
    bool _startPool(int workers);
    // The coordinator's wait for the next command of a batch; false at the
    // stop.
    bool _nextPoolCommand();
    void _commandEnded() noexcept;
    void _finish() noexcept;
    void _joinCoordinator() noexcept;

    // The slot of the calling worker thread, bound on its first use.
    MatchSlot& _bindSlot();
    void _unbindSlot() noexcept;
    void _prepareSlot(MatchSlot& slot);
    void _matchRecord(MatchSlot& slot, int i);
    void _keepMessage(int i, const char* message);

    tarvic::AutoPtr<MatchBatch> _open;
    tarvic::AutoPtr<MatchBatch> _running;
    tarvic::AutoPtr<MatchBatch> _done;

    // What the running batch is matched under; changed only while no batch
    // runs.
    VorzoContext* _context;
    SearchSetup _setup;
    bool _reaction;
    int _timeout;
    tarvic::CancellationHandler* _outer;
    std::atomic<bool> _stop;
    // The next record a worker takes and the records it takes at a time;
    // the commands of the running batch not yet ended.
    std::atomic<int> _next;
    int _chunk;
    std::atomic<int> _pending;

    // Matches a batch on the calling thread.
    tarvic::AutoPtr<MatchDispatcher> _onceDispatcher;
    int _onceCommands;
    // The workers kept from batch to batch: their dispatcher, run by the
    // coordinator thread, which hands out the commands of each batch.
    tarvic::AutoPtr<MatchDispatcher> _poolDispatcher;
    int _poolWorkers;
    std::atomic<bool> _poolRunning;
    bool _coordinatorStarted;
    os_thread _coordinator;
    std::mutex _poolLock;
    std::condition_variable _poolSignal;
    int _poolCommands;
    int _poolHandedOut;

    tarvic::PtrArray<MatchSlot> _slots;
    tarvic::Array<int> _freeSlots;
    tarvic::OsLock _slotLock;

    bool _submitted;
    std::mutex _finishedLock;
    std::condition_variable _finishedSignal;
    bool _finished;
    // The failure of a run as a whole.
    tarvic::AutoPtr<tarvic::Exception> _failure;
};

} // namespace vorzo_core
