// The toolkit's thread pool: commands are produced and their results consumed
// on the thread that calls run, while worker threads execute the commands.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/cyclic_array.h"
#include "base/exception.h"
#include "base/os_layer.h"
#include "base/os_sync.h"
#include "base/ptr_array.h"

namespace tarvic
{

class OsCommandResult
{
public:
    OsCommandResult();
    virtual ~OsCommandResult();

    // Resets the result for reuse.
    virtual void clear();
};

class OsCommand
{
public:
    OsCommand();
    virtual ~OsCommand();

    // Resets the command for reuse.
    virtual void clear();
    // Does the work and writes into result; runs on a worker thread.
    virtual void execute(OsCommandResult& result) = 0;

    // Given by the dispatcher when it creates the command, kept for life.
    int id;
};

// A subclass fills commands in _setupCommand and consumes results in
// _handleResult, both on the thread that calls run; only execute,
// _prepareThread and _cleanupThread run on workers, and none of them may call
// the database server. result_order 0 hands results over as they arrive, 1
// in the order the commands were produced. With same_session the workers run
// under the session id of the thread that calls run.
//
// Every worker a run starts is joined before run returns or throws, so the
// dispatcher may be deleted right after run. The first error of a run, from a
// command, a hook or a worker's own set-up, stops the handing out of commands
// and is rethrown by run, of its own class.
class OsCommandDispatcher
{
public:
    OsCommandDispatcher(int result_order, bool same_session);
    virtual ~OsCommandDispatcher();

    OsCommandDispatcher(const OsCommandDispatcher&) = delete;
    OsCommandDispatcher& operator=(const OsCommandDispatcher&) = delete;

    // nthreads < 0 runs with one and a half workers per processor plus one;
    // 0 runs every command on the calling thread.
    void run(int nthreads);
    void run();

    // Called on the thread that runs the dispatcher (from _setupCommand, for
    // example): no further commands are handed out and no further results
    // handled.
    void markToTerminate();
    // markToTerminate, then waits until every worker has ended.
    void terminate();

protected:
    virtual OsCommand* _allocateCommand() = 0;
    virtual OsCommandResult* _allocateResult();
    // Fills a cleared command with the next unit of work; false when there is
    // none, and false again on every later call of the run.
    virtual bool _setupCommand(OsCommand& command) = 0;
    virtual void _handleResult(OsCommandResult& result);
    // Run on each worker after its session id is set, as it starts and as it
    // ends.
    virtual void _prepareThread();
    virtual void _cleanupThread();

private:
    // One started worker: its handle and an error it met after it was told
    // to end, which the calling thread collects after the join.
    struct _Worker
    {
        OsCommandDispatcher* dispatcher;
        os_thread handle;
        Exception* late_error;
    };

    void _run(int nthreads);
    void _startStandalone();
    void _startWorkers(int nthreads);
    void _mainLoop();
    void _serveRequests();
    void _joinWorkers();
    void _onMsgNeedTask();
    void _onMsgHandleResult();
    void _onMsgHandleException(Exception* error);
    void _recvCommandAndResult(OsCommandResult*& result, OsCommand*& command);
    OsCommand* _getVacantCommand();
    OsCommandResult* _getVacantResult();
    void _returnCommand(OsCommand* command);
    void _returnResult(OsCommandResult* result);
    void _emptyWindow();
    void _handleResultWithCheck(OsCommandResult* result);
    void _handleException(Exception* error);
    void _keepError(Exception* error);
    void _wakeSuspended();

    static void _threadFuncStatic(void* worker);
    void _threadFunc(_Worker& worker);
    void _serveTasks(OsSemaphore* wake, Exception* error);
    void _deliverResult(int task_index, OsSemaphore* wake, OsCommand*& command, OsCommandResult*& result);

    PtrArray<OsCommand> _commandPool;
    PtrArray<OsCommandResult> _resultPool;
    CyclicArray<OsCommandResult*> _resultWindow;
    Array<OsSemaphore*> _suspendedWorkers;
    Exception* _firstError;
    OsMessageSystem _requestChannel;
    OsMessageSystem _exchangeChannel;
    int _nextTaskIndex;
    int _nextResultIndex;
    int _resultOrder;
    int _runningWorkers;
    bool _terminating;
    int _nextCommandId;
    bool _sameSession;
    unsigned long long _parentSessionId;

    // The workers of the current run; sized before any starts, so the
    // records they point at never move.
    Array<_Worker> _workers;
    // Holds the first error only when the session-local holder could not
    // take it.
    AutoPtr<Exception> _unheldError;
};

} // namespace tarvic
