// Cancellation handlers and the session-local slot of the installed one.
#include "base/cancellation_handler.h"

#include <cstdio>

#include "base/os_layer.h"
#include "base/tlscont.h"

namespace tarvic
{

static _SessionLocalContainer<CancellationHandlerWrapper> cancellation_handler;

namespace
{
[[noreturn]] void _raise(CancellationHandler* handler, const char* what)
{
    const char* message = handler->cancelledRequestMessage();
    throw CancellationError("%s: %s", what, message != nullptr ? message : "the operation was cancelled");
}
} // namespace

CancellationHandler::~CancellationHandler()
{
}

TimeoutCancellationHandler::TimeoutCancellationHandler(int mseconds, CancellationHandler* outer)
    : _mseconds(0), _outer(outer), _outerCancelled(false), _currentTime(0), _messageReady(false)
{
    reset(mseconds);
}

TimeoutCancellationHandler::~TimeoutCancellationHandler()
{
}

void TimeoutCancellationHandler::reset(int mseconds)
{
    _mseconds = mseconds;
    _currentTime = nanoClock();
    _messageReady.store(false, std::memory_order_release);
    _outerCancelled.store(false, std::memory_order_release);
}

bool TimeoutCancellationHandler::isCancelled()
{
    if (_outer != nullptr && _outer->isCancelled())
    {
        _outerCancelled.store(true, std::memory_order_release);
        return true;
    }
    unsigned long long elapsed = nanoClock() - _currentTime;
    if (_mseconds <= 0)
        return false;
    // Compared in single precision, as the limit is given.
    float elapsed_ms = nanoHowManySeconds(elapsed) * 1000.0f;
    if (!(elapsed_ms > (float)_mseconds))
        return false;
    if (!_messageReady.load(std::memory_order_acquire))
        _writeMessage();
    return true;
}

void TimeoutCancellationHandler::_writeMessage()
{
    OsLocker locker(_messageLock);
    if (_messageReady.load(std::memory_order_relaxed))
        return;
    const char* format = "The operation timed out: %d ms";
    int length = snprintf(nullptr, 0, format, _mseconds);
    _message.clear_resize(length + 1);
    snprintf(_message.ptr(), length + 1, format, _mseconds);
    _messageReady.store(true, std::memory_order_release);
}

const char* TimeoutCancellationHandler::cancelledRequestMessage()
{
    if (_outerCancelled.load(std::memory_order_acquire))
        return _outer->cancelledRequestMessage();
    if (!_messageReady.load(std::memory_order_acquire))
        return nullptr;
    return _message.ptr();
}

CancellationHandlerWrapper::CancellationHandlerWrapper() : handler(nullptr)
{
}

CancellationHandlerWrapper::~CancellationHandlerWrapper()
{
    delete handler;
}

CancellationHandler* getCancellationHandler()
{
    return cancellation_handler.getLocalCopy().handler;
}

std::unique_ptr<CancellationHandler> resetCancellationHandler(CancellationHandler* handler)
{
    // Taken over at once, so that it is deleted if the session slot cannot
    // be reached.
    std::unique_ptr<CancellationHandler> incoming(handler);
    CancellationHandlerWrapper& wrapper = cancellation_handler.getLocalCopy();
    std::unique_ptr<CancellationHandler> previous(wrapper.handler);
    wrapper.handler = incoming.release();
    return previous;
}

AutoCancellationHandler::AutoCancellationHandler(CancellationHandler* handler)
{
    resetCancellationHandler(handler);
}

AutoCancellationHandler::~AutoCancellationHandler()
{
    // The slot was reached by the constructor, so this cannot fail in
    // practice; nothing may leave a destructor all the same.
    try
    {
        resetCancellationHandler(nullptr);
    }
    catch (...)
    {
    }
}

ScopedTimeLimit::ScopedTimeLimit(int mseconds) : _installed(false)
{
    if (mseconds <= 0)
        return;
    // The new limit is handed over before the previous handler leaves the
    // slot, so a failure leaves the session as it was.
    _previous = resetCancellationHandler(new TimeoutCancellationHandler(mseconds, getCancellationHandler()));
    _installed = true;
}

ScopedTimeLimit::~ScopedTimeLimit()
{
    if (!_installed)
        return;
    try
    {
        resetCancellationHandler(_previous.release());
    }
    catch (...)
    {
    }
}

CancellationPoller::CancellationPoller(const char* what, int stride)
    : _handler(nullptr), _resolved(false), _what(what), _stride(stride > 0 ? stride : 1), _count(0)
{
}

void CancellationPoller::check()
{
    if (!_resolved)
    {
        _handler = getCancellationHandler();
        _resolved = true;
    }
    if (_handler == nullptr || !_handler->isCancelled())
        return;
    _raise(_handler, _what);
}

void pollCancellation(int& counter, int units, int stride, const char* what)
{
    counter += units;
    if (counter < stride)
        return;
    counter = 0;
    CancellationHandler* handler = getCancellationHandler();
    if (handler == nullptr || !handler->isCancelled())
        return;
    _raise(handler, what);
}

} // namespace tarvic
