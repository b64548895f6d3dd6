// Cooperative cancellation: the handler installed per session, which long
// algorithms poll, and its time-limit variant.
#pragma once

#include <atomic>
#include <memory>

#include "base/array.h"
#include "base/exception.h"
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
// construction or the last reset; a limit of 0 or less never cancels. With
// an outer handler (borrowed, it must outlive this one) it also cancels
// whenever the outer one does, with the outer one's message. The threads of
// one session may poll one handler at the same time; reset is for the
// owner, while no other thread polls.
class TimeoutCancellationHandler : public CancellationHandler
{
public:
    explicit TimeoutCancellationHandler(int mseconds, CancellationHandler* outer = nullptr);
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
    CancellationHandler* _outer;
    std::atomic<bool> _outerCancelled;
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

// Installs a time limit for a scope that also reports every cancellation of
// the handler installed before it (the server's cancel requests, or the
// limit of an enclosing scope), and puts that handler back when the scope
// ends. Nested limits therefore share the outermost budget and can only
// shorten it: one call has one budget, whatever searches it runs. A limit
// of 0 or less adds no clock and leaves the installed handler in place.
class ScopedTimeLimit
{
public:
    explicit ScopedTimeLimit(int mseconds);
    ~ScopedTimeLimit();
    ScopedTimeLimit(const ScopedTimeLimit&) = delete;
    ScopedTimeLimit& operator=(const ScopedTimeLimit&) = delete;

private:
    std::unique_ptr<CancellationHandler> _previous;
    bool _installed;
};

// The error of a poll that found its operation cancelled: the time limit
// ran out or the server asked to stop. The timeout errors of the searches
// derive from it, so that callers tell a cancellation from a fault of the
// input by this one class.
TARVIC_DECLARE_ERROR(CancellationError, Exception, "cancelled");

// Polls the calling session's handler on the step() that completes stride
// units of work, and at once by check(); a cancellation raises
// CancellationError "<what>: <the handler's message>". The handler is looked
// up at the first poll, so a short loop that never reaches the stride costs
// nothing. A loop over outside input calls step() once per unit of work,
// with a stride that keeps the clock reads rare next to that work and the
// polls a few milliseconds apart at most.
class CancellationPoller
{
public:
    CancellationPoller(const char* what, int stride);

    void step(int units = 1)
    {
        _count += units;
        if (_count >= _stride)
        {
            _count = 0;
            check();
        }
    }
    void check();

private:
    CancellationHandler* _handler;
    bool _resolved;
    const char* _what;
    int _stride;
    int _count;
};

// For a short function called very often (an energy sum inside a layout
// search): counter, kept by the call site for its thread ("static
// thread_local int"), sums the units of work of the calls, and each time it
// reaches stride the session's handler is looked up and polled; a
// cancellation raises CancellationError "<what>: <the handler's message>".
void pollCancellation(int& counter, int units, int stride, const char* what);

} // namespace tarvic
