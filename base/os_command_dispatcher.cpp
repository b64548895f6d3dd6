// The command dispatcher: the calling thread's main loop, the workers' loop
// and the message conversations between them.
#include "base/os_command_dispatcher.h"

#include <new>

#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "base/tlscont.h"

namespace tarvic
{

namespace
{

// Message codes. Request channel, worker to dispatcher:
const int MSG_NEED_TASK = 0;      // the worker wants a task
const int MSG_HAVE_RESULT = 5;    // the worker has a result to deliver
const int MSG_ERROR = 10;         // the worker failed; Exception*, ownership passes
// Exchange channel, one conversation at a time:
const int MSG_COMMAND = 1;        // OsCommand*
const int MSG_RESULT = 2;         // OsCommandResult*
const int MSG_TASK_INDEX = 3;     // int* of the task index
const int MSG_END = 4;            // the worker stops
const int MSG_WAIT = 6;           // the result does not fit the window yet
const int MSG_WAKE_SEMAPHORE = 7; // OsSemaphore* of the waiting worker
const int MSG_ACCEPTED = 8;       // send the command and the result back

const int RESULT_WINDOW_SIZE = 1000;

// Stands for an error that could not even be copied for lack of memory; it
// is thrown by copy and never deleted.
Exception unknown_error_fallback("Unknown exception");

// A heap copy of the error being handled, of its own class; anything that is
// not a toolkit error becomes "Unknown exception". Called only inside a catch
// block; null only when no memory is left for any copy.
Exception* cloneCurrentError() noexcept
{
    try
    {
        try
        {
            throw;
        }
        catch (Exception& error)
        {
            return error.clone();
        }
    }
    catch (...)
    {
    }
    return new (std::nothrow) Exception("Unknown exception");
}

} // namespace

OsCommandResult::OsCommandResult()
{
}

OsCommandResult::~OsCommandResult()
{
}

void OsCommandResult::clear()
{
}

OsCommand::OsCommand() : id(0)
{
}

OsCommand::~OsCommand()
{
}

void OsCommand::clear()
{
}

OsCommandDispatcher::OsCommandDispatcher(int result_order, bool same_session)
    : _firstError(nullptr), _nextTaskIndex(0), _nextResultIndex(0), _resultOrder(result_order), _runningWorkers(0),
      _terminating(false), _nextCommandId(0), _sameSession(same_session), _parentSessionId(0)
{
    _resultWindow.setSize(RESULT_WINDOW_SIZE);
    _resultWindow.zeroFill();
}

OsCommandDispatcher::~OsCommandDispatcher()
{
    // Results a failed command-order run left in the window are the
    // dispatcher's until the next run takes them back.
    for (int i = 0; i < RESULT_WINDOW_SIZE; i++)
    {
        delete _resultWindow[i];
        _resultWindow[i] = nullptr;
    }
}

OsCommandResult* OsCommandDispatcher::_allocateResult()
{
    return new OsCommandResult();
}

void OsCommandDispatcher::_handleResult(OsCommandResult&)
{
}

void OsCommandDispatcher::_prepareThread()
{
}

void OsCommandDispatcher::_cleanupThread()
{
}

void OsCommandDispatcher::run(int nthreads)
{
    if (nthreads < 0)
        run();
    else
        _run(nthreads);
}

void OsCommandDispatcher::run()
{
    _run(osGetProcessorsCount() * 3 / 2 + 1);
}

void OsCommandDispatcher::markToTerminate()
{
    _terminating = true;
}

void OsCommandDispatcher::terminate()
{
    markToTerminate();
    _mainLoop();
}

void OsCommandDispatcher::_run(int nthreads)
{
    _nextTaskIndex = 0;
    _nextResultIndex = 0;
    _emptyWindow();
    _resultWindow.setOffset(0);
    _terminating = false;
    _firstError = nullptr;
    _unheldError.free();
    _runningWorkers = 0;

    if (nthreads == 0)
    {
        _startStandalone();
        return;
    }
    _parentSessionId = _SIDManager::getInst().getSessionId();
    _startWorkers(nthreads);
    // A worker that did not start is never counted: the loop would wait for
    // it forever. Without any, the run goes on on this thread.
    if (_runningWorkers == 0)
    {
        _startStandalone();
        return;
    }
    _mainLoop();
}

namespace
{

// Gives the standalone run's command and result back to their pools on every
// way out of the run.
class StandaloneObjects
{
public:
    StandaloneObjects() : command(nullptr), result(nullptr)
    {
    }
    ~StandaloneObjects()
    {
        if (result != nullptr && !returnTo(*results, result))
            delete result;
        if (command != nullptr && !returnTo(*commands, command))
            delete command;
    }

    template <typename T> static bool returnTo(PtrArray<T>& pool, T* obj)
    {
        try
        {
            pool.add(obj);
            return true;
        }
        catch (...)
        {
            return false;
        }
    }

    PtrArray<OsCommand>* commands;
    PtrArray<OsCommandResult>* results;
    OsCommand* command;
    OsCommandResult* result;
};

} // namespace

void OsCommandDispatcher::_startStandalone()
{
    StandaloneObjects held;
    held.commands = &_commandPool;
    held.results = &_resultPool;
    held.result = _getVacantResult();
    held.command = _getVacantCommand();

    while (_setupCommand(*held.command))
    {
        held.command->execute(*held.result);
        _handleResult(*held.result);
        held.command->clear();
        held.result->clear();
    }
}

void OsCommandDispatcher::_startWorkers(int nthreads)
{
    _workers.clear_resize(nthreads);
    int started = 0;
    for (int i = 0; i < nthreads; i++)
    {
        _Worker& worker = _workers[started];
        worker.dispatcher = this;
        worker.late_error = nullptr;
        if (osThreadCreate(_threadFuncStatic, &worker, &worker.handle))
            started++;
    }
    _workers.resize(started);
    _runningWorkers = started;
}

void OsCommandDispatcher::_mainLoop()
{
    // The workers wait for the loop: a timer that cannot start (no memory for
    // the label) must not keep it from running.
    bool served = false;
    try
    {
        profilingTimerStart(main_loop_timer, "dispatcher.main_loop");
        served = true;
        _serveRequests();
    }
    catch (...)
    {
    }
    if (!served)
        _serveRequests();
    _joinWorkers();
    if (_firstError != nullptr)
    {
        Exception* error = _firstError;
        _firstError = nullptr;
        error->throwSelf();
    }
}

// Every failure met while one request is served becomes the run's error, so
// the loop never leaves, nor throws, while a worker still waits for an
// answer.
void OsCommandDispatcher::_serveRequests()
{
    while (_runningWorkers > 0)
    {
        int code = -1;
        void* param = nullptr;
        _requestChannel.RecvMsg(&code, &param);
        try
        {
            if (code == MSG_NEED_TASK)
                _onMsgNeedTask();
            else if (code == MSG_HAVE_RESULT)
                _onMsgHandleResult();
            else if (code == MSG_ERROR)
                _onMsgHandleException(static_cast<Exception*>(param));
        }
        catch (...)
        {
            _handleException(cloneCurrentError());
        }
    }
}

// Waits for every worker of the run to end. An error a worker met after it
// was told to end counts when the run has no earlier one.
void OsCommandDispatcher::_joinWorkers()
{
    for (int i = 0; i < _workers.size(); i++)
    {
        osThreadJoin(_workers[i].handle);
        Exception* late_error = _workers[i].late_error;
        _workers[i].late_error = nullptr;
        if (late_error == nullptr)
            continue;
        if (_firstError == nullptr)
        {
            _terminating = true;
            _keepError(late_error);
        }
        else
            delete late_error;
    }
    _workers.clear();
}

void OsCommandDispatcher::_onMsgNeedTask()
{
    if (!_terminating)
    {
        OsCommandResult* result = nullptr;
        OsCommand* command = nullptr;
        bool has_task = false;
        // The asking worker waits for an answer: a failure here is the run's
        // error and the worker is told to end.
        try
        {
            result = _getVacantResult();
            command = _getVacantCommand();
            has_task = _setupCommand(*command);
        }
        catch (...)
        {
            _handleException(cloneCurrentError());
        }
        if (has_task)
        {
            // The worker copies the index before it takes the command.
            _exchangeChannel.SendMsg(MSG_TASK_INDEX, &_nextTaskIndex);
            _exchangeChannel.SendMsg(MSG_COMMAND, command);
            _exchangeChannel.SendMsg(MSG_RESULT, result);
            _nextTaskIndex++;
            return;
        }
        _returnResult(result);
        _returnCommand(command);
    }
    _exchangeChannel.SendMsg(MSG_END, nullptr);
    _runningWorkers--;
}

void OsCommandDispatcher::_onMsgHandleResult()
{
    int code = -1;
    void* param = nullptr;
    _exchangeChannel.RecvMsg(&code, &param);
    if (code != MSG_TASK_INDEX)
        throw Exception("cmdDispatcher::_OnMsgHandleResult: internal error");
    int task_index = *static_cast<int*>(param);

    if (_resultOrder == 1 && !_terminating && !_resultWindow.isInBound(task_index))
    {
        _exchangeChannel.SendMsg(MSG_WAIT, nullptr);
        _exchangeChannel.RecvMsg(&code, &param);
        if (code != MSG_WAKE_SEMAPHORE)
            throw Exception("cmdDispatcher::_OnMsgHandleResult: internal error #2");
        OsSemaphore* wake = static_cast<OsSemaphore*>(param);
        try
        {
            _suspendedWorkers.push(wake);
        }
        catch (...)
        {
            // A worker nobody would wake must not wait: it asks again.
            wake->Post();
            throw;
        }
        // Only counted: a failure to count changes nothing in the run.
        try
        {
            profilingAddCount("dispatcher.syspend_count", 1);
        }
        catch (...)
        {
        }
        return;
    }

    _exchangeChannel.SendMsg(MSG_ACCEPTED, nullptr);
    OsCommandResult* result = nullptr;
    OsCommand* command = nullptr;
    _recvCommandAndResult(result, command);
    _returnCommand(command);

    // Once terminating, results are taken back unhandled: in command order
    // the window is frozen and a later result could never get its turn.
    if (_terminating || _resultOrder != 1)
    {
        _handleResultWithCheck(result);
        _returnResult(result);
        return;
    }

    _resultWindow[task_index] = result;
    while (_resultWindow[_nextResultIndex] != nullptr)
    {
        OsCommandResult* next = _resultWindow[_nextResultIndex];
        _resultWindow[_nextResultIndex] = nullptr;
        _handleResultWithCheck(next);
        _returnResult(next);
        _nextResultIndex++;
    }
    _resultWindow.setOffset(_nextResultIndex);
    _wakeSuspended();
}

void OsCommandDispatcher::_onMsgHandleException(Exception* error)
{
    OsCommandResult* result = nullptr;
    OsCommand* command = nullptr;
    try
    {
        _recvCommandAndResult(result, command);
    }
    catch (...)
    {
        delete error;
        throw;
    }
    _returnResult(result);
    _returnCommand(command);
    _handleException(error);
}

void OsCommandDispatcher::_recvCommandAndResult(OsCommandResult*& result, OsCommand*& command)
{
    for (int i = 0; i < 2; i++)
    {
        int code = -1;
        void* param = nullptr;
        _exchangeChannel.RecvMsg(&code, &param);
        if (code == MSG_RESULT)
            result = static_cast<OsCommandResult*>(param);
        else if (code == MSG_COMMAND)
            command = static_cast<OsCommand*>(param);
        else
            throw Exception("cmdDispatcher::_RecvCommandAndResult");
    }
}

OsCommand* OsCommandDispatcher::_getVacantCommand()
{
    OsCommand* command;
    if (_commandPool.size() > 0)
        command = _commandPool.pop();
    else
    {
        command = _allocateCommand();
        command->id = _nextCommandId++;
    }
    try
    {
        command->clear();
    }
    catch (...)
    {
        _returnCommand(command);
        throw;
    }
    return command;
}

OsCommandResult* OsCommandDispatcher::_getVacantResult()
{
    OsCommandResult* result = _resultPool.size() > 0 ? _resultPool.pop() : _allocateResult();
    try
    {
        result->clear();
    }
    catch (...)
    {
        _returnResult(result);
        throw;
    }
    return result;
}

// A command or result the pool cannot take is deleted; the pool makes a new
// one when it runs short. Null (a worker that held none) goes nowhere.
void OsCommandDispatcher::_returnCommand(OsCommand* command)
{
    if (command != nullptr && !StandaloneObjects::returnTo(_commandPool, command))
        delete command;
}

void OsCommandDispatcher::_returnResult(OsCommandResult* result)
{
    if (result != nullptr && !StandaloneObjects::returnTo(_resultPool, result))
        delete result;
}

// Results that a failed command-order run left in the window were never
// handed over; they go back to the pool instead of into the new run.
void OsCommandDispatcher::_emptyWindow()
{
    for (int i = 0; i < RESULT_WINDOW_SIZE; i++)
    {
        OsCommandResult* result = _resultWindow[i];
        _resultWindow[i] = nullptr;
        _returnResult(result);
    }
}

void OsCommandDispatcher::_handleResultWithCheck(OsCommandResult* result)
{
    if (_terminating)
        return;
    try
    {
        _handleResult(*result);
    }
    catch (...)
    {
        _handleException(cloneCurrentError());
    }
}

void OsCommandDispatcher::_handleException(Exception* error)
{
    if (_terminating)
    {
        delete error;
        return;
    }
    _terminating = true;
    _keepError(error);
    _wakeSuspended();
}

// The calling thread's session keeps the error; it replaces the one a
// previous failed run of the session left.
void OsCommandDispatcher::_keepError(Exception* error)
{
    static _SessionLocalContainer<AutoPtr<Exception>> TLSCONT_exception_ptr;

    if (error == nullptr)
    {
        _firstError = &unknown_error_fallback;
        return;
    }
    try
    {
        TLSCONT_exception_ptr.getLocalCopy().reset(error);
    }
    catch (...)
    {
        _unheldError.reset(error);
    }
    _firstError = error;
}

void OsCommandDispatcher::_wakeSuspended()
{
    for (int i = 0; i < _suspendedWorkers.size(); i++)
        _suspendedWorkers[i]->Post();
    _suspendedWorkers.clear();
}

void OsCommandDispatcher::_threadFuncStatic(void* worker)
{
    _Worker* record = static_cast<_Worker*>(worker);
    record->dispatcher->_threadFunc(*record);
}

// Nothing leaves a worker: an error is reported like a failed command, and
// one met after the worker was told to end is left in its record.
void OsCommandDispatcher::_threadFunc(_Worker& worker)
{
    // The worker's scratch objects stay its own until it ends: the workers
    // of a run borrow them too often to take the pools' locks each time.
    ScratchCacheScope scratch;
    _SIDManager& sids = _SIDManager::getInst();
    unsigned long long own_id = 0;
    bool has_own_id = false;
    bool prepared = false;
    AutoPtr<OsSemaphore> wake;
    Exception* error = nullptr;
    try
    {
        // A new thread has no id: this allocates and binds one.
        own_id = sids.getSessionId();
        has_own_id = true;
        if (_sameSession)
            sids.setSessionId(_parentSessionId);
        _prepareThread();
        prepared = true;
        wake.reset(new OsSemaphore(0, 1));
    }
    catch (...)
    {
        error = cloneCurrentError();
    }

    _serveTasks(wake.get(), error);

    Exception* late_error = nullptr;
    if (prepared)
    {
        try
        {
            _cleanupThread();
        }
        catch (...)
        {
            late_error = cloneCurrentError();
        }
    }
    if (has_own_id)
    {
        try
        {
            sids.releaseSessionId(own_id);
        }
        catch (...)
        {
            if (late_error == nullptr)
                late_error = cloneCurrentError();
        }
    }
    worker.late_error = late_error;
}

// Asks for tasks until told to end. A pending error is reported first,
// together with whatever command and result the worker holds.
void OsCommandDispatcher::_serveTasks(OsSemaphore* wake, Exception* error)
{
    OsCommand* command = nullptr;
    OsCommandResult* result = nullptr;
    bool failed = error != nullptr;
    for (;;)
    {
        if (failed)
        {
            _requestChannel.SendMsg(MSG_ERROR, error);
            _exchangeChannel.SendMsg(MSG_COMMAND, command);
            _exchangeChannel.SendMsg(MSG_RESULT, result);
            error = nullptr;
            command = nullptr;
            result = nullptr;
            failed = false;
        }
        try
        {
            int code = -1;
            void* param = nullptr;
            _requestChannel.SendMsg(MSG_NEED_TASK, nullptr);
            _exchangeChannel.RecvMsg(&code, &param);
            if (code == MSG_END)
                return;
            if (code != MSG_TASK_INDEX)
                throw Exception("cmdDispatcher::_ThreadFunc: internal error");
            int task_index = *static_cast<int*>(param);
            _recvCommandAndResult(result, command);

            result->clear();
            command->execute(*result);
            _deliverResult(task_index, wake, command, result);
        }
        catch (...)
        {
            error = cloneCurrentError();
            failed = true;
        }
    }
}

// Hands the result over once the dispatcher accepts it; told to wait, the
// worker sleeps on its own semaphore and offers it again when woken.
void OsCommandDispatcher::_deliverResult(int task_index, OsSemaphore* wake, OsCommand*& command,
                                         OsCommandResult*& result)
{
    for (;;)
    {
        int code = -1;
        _requestChannel.SendMsg(MSG_HAVE_RESULT, nullptr);
        _exchangeChannel.SendMsg(MSG_TASK_INDEX, &task_index);
        _exchangeChannel.RecvMsg(&code, nullptr);
        if (code == MSG_WAIT)
        {
            _exchangeChannel.SendMsg(MSG_WAKE_SEMAPHORE, wake);
            wake->Wait();
            continue;
        }
        if (code != MSG_ACCEPTED)
            throw Exception("cmdDispatcher::_ThreadFunc: internal error #2");
        _exchangeChannel.SendMsg(MSG_COMMAND, command);
        command = nullptr;
        _exchangeChannel.SendMsg(MSG_RESULT, result);
        result = nullptr;
        return;
    }
}

} // namespace tarvic
