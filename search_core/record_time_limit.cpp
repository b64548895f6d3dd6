// The per-record time limit of the parallel index build.
#include "search_core/record_time_limit.h"

#include <cstdint>
#include <cstdio>

#include "base/os_layer.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
// When the calling thread's current record began (0: it prepares none).
thread_local uint64_t record_start = 0;
// Whether the calling thread's last poll found the outer handler stopped.
thread_local bool outer_stopped = false;
} // namespace

RecordTimeLimit::Scope::Scope(int mseconds) : _installed(false)
{
    if (mseconds <= 0)
        return;
    // The new handler is handed over before the previous one leaves the
    // slot, so a failure leaves the session as it was.
    _previous = resetCancellationHandler(new RecordTimeLimit(mseconds, getCancellationHandler()));
    _installed = true;
}

RecordTimeLimit::Scope::~Scope()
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

RecordTimeLimit::Record::Record()
{
    uint64_t now = nanoClock();
    record_start = now != 0 ? now : 1;
}

RecordTimeLimit::Record::~Record()
{
    record_start = 0;
}

RecordTimeLimit::RecordTimeLimit(int mseconds, CancellationHandler* outer) : _mseconds(mseconds), _outer(outer)
{
    snprintf(_message, sizeof(_message), "The operation timed out: %d ms", mseconds);
}

bool RecordTimeLimit::isCancelled()
{
    outer_stopped = _outer != nullptr && _outer->isCancelled();
    if (outer_stopped)
        return true;
    if (record_start == 0)
        return false;
    // Compared in single precision, as a call's limit is.
    float elapsed_ms = nanoHowManySeconds(nanoClock() - record_start) * 1000.0f;
    return elapsed_ms > (float)_mseconds;
}

const char* RecordTimeLimit::cancelledRequestMessage()
{
    if (outer_stopped)
        return _outer->cancelledRequestMessage();
    return _message;
}

} // namespace vorzo_core
