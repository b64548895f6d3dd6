// Cooperative cancellation: the handler installed per session, which long
// algorithms poll, and its time-limit variant.
#pragma once

#include <atomic>
#include <memory>

#include "base/array.h"
#include "base/os_sync.h"

namespace tarvic
{

class CancellationHandler
{
public:
    // True when the operation should stop now.
    virtual bool isCancelled() = 0;
    // Why it should stop; meaningful once isCancelled has returned true.
    virtual const char* cancelledRequestMessage() = 0;
    virtual ~CancellationHandler();
};

// Cancels once more than the given number of milliseconds have passed since
// construction or the last reset; a limit of 0 or less never cancels. The
// threads of one session may poll one handler at the same time; reset is
// for the owner, while no other thread polls.
class TimeoutCancellationHandler : public CancellationHandler
{
public:
    explicit TimeoutCancellationHandler(int mseconds);
    bool isCancelled() override;
    // Null until a poll has reported the cancellation.
    const char* cancelledRequestMessage() override;
    ~TimeoutCancellationHandler() override;

    // Sets the limit and restarts the clock.
    void reset(int mseconds);

private:
    TimeoutCancellationHandler(const TimeoutCancellationHandler&) = delete;
    TimeoutCancellationHandler& operator=(const TimeoutCancellationHandler&) = delete;

    void _writeMessage();

    Array<char> _message;
    int _mseconds;
    unsigned long long _currentTime;
    // The message is written once, by the first poll past the limit, and
    // published through the flag; later polls and readers only read it.
    OsLock _messageLock;
    std::atomic<bool> _messageReady;
};

// The session's installed handler, owned.
class CancellationHandlerWrapper
{
public:
    CancellationHandlerWrapper();
    ~CancellationHandlerWrapper();
    CancellationHandlerWrapper(const CancellationHandlerWrapper&) = delete;
    CancellationHandlerWrapper& operator=(const CancellationHandlerWrapper&) = delete;

    CancellationHandler* handler;
};

// The calling session's handler, or null; the session keeps ownership.
CancellationHandler* getCancellationHandler();

// Installs handler (may be null) for the calling session, which takes it
// over, and hands the previously installed one to the caller.
std::unique_ptr<CancellationHandler> resetCancellationHandler(CancellationHandler* handler);

// Installs a handler for a scope and deletes the one installed before; at
// scope end the session is left with none. It does not restore the earlier
// handler, so guards do not nest: code that must restore one saves it with
// resetCancellationHandler.
class AutoCancellationHandler
{
public:
    explicit AutoCancellationHandler(CancellationHandler* handler);
    ~AutoCancellationHandler();
    AutoCancellationHandler(const AutoCancellationHandler&) = delete;
    AutoCancellationHandler& operator=(const AutoCancellationHandler&) = delete;
};

} // namespace tarvic
