// The guarded block's frame: the server's own try/catch protocol, written
// out so that the error is copied and flushed before any C++ code runs.
#include "pg_common/vorzo_pg_error.h"

#include <cstring>

#include "pg_am/pg_vorzo_server.h"

namespace vorzo_pg
{

bool runGuarded(void (*fn)(void*), void* arg, tarvic::Array<char>& message, int& code)
{
    sigjmp_buf* volatile saved_stack = PG_exception_stack;
    ErrorContextCallback* volatile saved_context = error_context_stack;
    volatile MemoryContext saved_memory = CurrentMemoryContext;
    // The server's error path zeroes the interrupt holdoff counts before it
    // jumps: a block run with interrupts held gets them back held.
    volatile uint32 saved_holdoff = InterruptHoldoffCount;
    volatile uint32 saved_cancel_holdoff = QueryCancelHoldoffCount;
    volatile bool raised = false;
    sigjmp_buf local;

    // The buffer's room is reserved by the caller; only its bytes change
    // on the jump path.
    message.clear_resize(1);
    message[0] = 0;
    if (sigsetjmp(local, 0) == 0)
    {
        PG_exception_stack = &local;
        fn(arg);
    }
    else
    {
        PG_exception_stack = saved_stack;
        error_context_stack = saved_context;
        InterruptHoldoffCount = saved_holdoff;
        QueryCancelHoldoffCount = saved_cancel_holdoff;
        // The server leaves the error context current; the copy is made in
        // the block's own context.
        MemoryContextSwitchTo(saved_memory);
        ErrorData* data = CopyErrorData();
        code = data->sqlerrcode;
        const char* text = data->message != nullptr ? data->message : "";
        int room = GUARD_MESSAGE_SIZE - 1;
        int length = (int)strnlen(text, room);
        message.resize(length + 1);
        memcpy(message.ptr(), text, length);
        message[length] = 0;
        FreeErrorData(data);
        FlushErrorState();
        raised = true;
    }
    PG_exception_stack = saved_stack;
    error_context_stack = saved_context;
    return !raised;
}

namespace
{
int abandon_depth = 0;
} // namespace

bool serverAbandoned()
{
    return abandon_depth > 0;
}

AbandonScope::AbandonScope()
{
    abandon_depth++;
}

AbandonScope::~AbandonScope()
{
    abandon_depth--;
}

namespace
{
struct WarningArgs
{
    const char* format;
    const char* text;
};

void emitWarning(void* p)
{
    WarningArgs* args = static_cast<WarningArgs*>(p);
    ereport(WARNING, (errmsg_internal(args->format, args->text)));
}
} // namespace

InterruptsHeld::InterruptsHeld() : _saved(InterruptHoldoffCount)
{
    InterruptHoldoffCount = _saved + 1;
}

InterruptsHeld::~InterruptsHeld()
{
    InterruptHoldoffCount = _saved;
}

void reportWarning(const char* format, const char* text) noexcept
{
    try
    {
        POOLED_LOCAL(tarvic::Array<char>, message);
        message.reserve(GUARD_MESSAGE_SIZE);
        WarningArgs args{format, text != nullptr ? text : ""};
        InterruptsHeld held;
        int code = 0;
        runGuarded(emitWarning, &args, message, code);
    }
    catch (...)
    {
    }
}

} // namespace vorzo_pg
