// The server's interrupt flags behind the library's polls and the core's
// cancellation handler.
#include "pg_core/vorzo_pg_interrupts.h"

#include "base/cancellation_handler.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"

using namespace tarvic;

namespace
{
// The flags are sig_atomic_t, set by the server's signal handlers on the
// backend thread; worker threads only read them.
bool flagSet(volatile sig_atomic_t& flag)
{
    return __atomic_load_n(&flag, __ATOMIC_RELAXED) != 0;
}

const char* const CANCEL_MESSAGE = "the statement was cancelled by the server";

class ServerCancelHandler : public CancellationHandler
{
public:
    bool isCancelled() override
    {
        return flagSet(QueryCancelPending) || flagSet(ProcDiePending);
    }
    const char* cancelledRequestMessage() override
    {
        return CANCEL_MESSAGE;
    }
};
} // namespace

namespace vorzo_pg
{

bool cancelPending()
{
    return flagSet(InterruptPending) && (flagSet(QueryCancelPending) || flagSet(ProcDiePending)) &&
           INTERRUPTS_CAN_BE_PROCESSED();
}

void checkForInterrupts()
{
    if (cancelPending())
        throw VorzoPgError("%s", CANCEL_MESSAGE);
}

void installServerCancelHandler()
{
    resetCancellationHandler(new ServerCancelHandler());
}

void removeServerCancelHandler() noexcept
{
    try
    {
        resetCancellationHandler(nullptr);
    }
    catch (...)
    {
    }
}

} // namespace vorzo_pg
