// The server-error bridge of the database layer: VorzoPgError and the
// guarded block, through which every server call that can raise a server
// error is made. A server error inside a block becomes a toolkit exception
// of the block's class; no server jump ever crosses a frame of this layer.
#pragma once

#include <exception>

#include "base/array.h"
#include "base/exception.h"
#include "base/reusable_variables_pool.h"

TARVIC_DECLARE_ERROR(VorzoPgError, tarvic::Exception, "vorzo");

namespace vorzo_pg
{

// Runs fn(arg) with the server's exception stack pointed at a local jump
// buffer. Returns false when the server raised an error: the exception and
// error-context stacks and the memory context are back as they were, the
// error's message is in message (cut to its reserved length), its SQLSTATE
// in code and the server's error state is flushed. message must have room
// reserved.
bool runGuarded(void (*fn)(void*), void* arg, tarvic::Array<char>& message, int& code);

// The SQLSTATE of the server error that an exception carries (set by a
// guarded block), or 0 for an error of the library's own.
inline int serverErrorCode(const tarvic::Exception& e)
{
    return e.code() > 0 ? e.code() : 0;
}

// Runs body and returns its result; a toolkit error it raises that carries
// no server SQLSTATE passes on carrying code, the SQLSTATE that the entry
// point then reports. For the layer's own readers of a caller's query and
// option texts.
template <typename Body> auto withSqlState(int code, Body&& body) -> decltype(body())
{
    try
    {
        return body();
    }
    catch (tarvic::Exception& e)
    {
        if (serverErrorCode(e) == 0)
            e.setCode(code);
        throw;
    }
}

// Reports a server WARNING formatted from format with one text argument;
// for destructors and other places from which nothing may escape, so any
// failure of the report itself is swallowed. A pending cancel is left for
// the server to act on later: the report never takes it up.
void reportWarning(const char* format, const char* text) noexcept;

// While an InterruptsHeld is alive the server does not act on cancel and
// termination requests: they stay pending. A report below ERROR ends by
// acting on them, and a cancel raised inside a report whose failure is
// dropped would be lost; reports are made with interrupts held.
class InterruptsHeld
{
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    unsigned int _saved;
};

// While an AbandonScope is alive, the layer's objects are being dropped
// after the server aborted the transaction: the server has already released
// every pin, lock, cursor and SPI connection and frees its memory itself, so
// destructors forget what they hold instead of releasing it again.
bool serverAbandoned();

class AbandonScope
{
public:
    AbandonScope();
    ~AbandonScope();
    AbandonScope(const AbandonScope&) = delete;
    AbandonScope& operator=(const AbandonScope&) = delete;
};

// The size of the message buffer of a guarded block.
const int GUARD_MESSAGE_SIZE = 1024;

// Runs calls(), which must hold only plain server calls and arithmetic on
// plain values, inside a guarded block; a server error raised there is
// thrown as ErrorClass, formatted from format and args with the server's
// message as the last argument and carrying the server's SQLSTATE as its
// code. The message buffer is borrowed before the block, so the jump path
// allocates nothing.
template <typename ErrorClass, typename Calls, typename... Args>
void guarded(Calls&& calls, const char* format, Args... args)
{
    POOLED_LOCAL(tarvic::Array<char>, message);
    message.reserve(GUARD_MESSAGE_SIZE);
    struct Frame
    {
        Calls* calls;
        std::exception_ptr escaped;
    } frame{&calls, nullptr};
    // A C++ exception must not pass the block's jump buffer either: it is
    // kept and raised again once the server's stacks are restored.
    auto thunk = [](void* p) {
        Frame* f = static_cast<Frame*>(p);
        try
        {
            (*f->calls)();
        }
        catch (...)
        {
            f->escaped = std::current_exception();
        }
    };
    int code = 0;
    bool ok = runGuarded(thunk, &frame, message, code);
    if (frame.escaped)
        std::rethrow_exception(frame.escaped);
    if (!ok)
    {
        ErrorClass error(format, args..., message.ptr());
        error.setCode(code);
        throw error;
    }
}

} // namespace vorzo_pg
