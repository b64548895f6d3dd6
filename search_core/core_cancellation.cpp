// The session's stop seen by the core's error handlers and record loops.
#include "search_core/core_cancellation.h"

#include "base/cancellation_handler.h"
#include "search_core/convert_common.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
// Gives the handler only while it reports a stop, so null covers both no handler and one still
// running.
CancellationHandler* stoppedHandler()
{
    CancellationHandler* handler = getCancellationHandler();
    return handler != nullptr && handler->isCancelled() ? handler : nullptr;
}
} // namespace

bool isCancellation(const Exception& e)
{
    // The last test ignores e itself: once the handler reports a stop, even a parse error counts
    // as a cancellation.
    return isTimeout(e) || e.code() == VORZO_ERROR_STOPPED || stoppedHandler() != nullptr;
}

void throwIfCancelled()
{
    CancellationHandler* handler = stoppedHandler();
    if (handler == nullptr)
        return;
    const char* message = handler->cancelledRequestMessage();
    // Passing the message through "%s" keeps percent signs in it from being read as format
    // directives.
    throw VorzoError("%s", message != nullptr ? message : "the call was cancelled");
}

} // namespace vorzo_core
