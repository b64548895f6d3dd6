// Steps shared by the molecule and reaction conversion and check calls: the
// context's time limit for one call and the handling of a check's problem
// text.
#pragma once

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "search_core/vorzo_core.h"

namespace vorzo_core
{

// Installs the selected context's time limit as the session's cancellation
// handler for one call (none when the limit is 0 or no context is
// selected). The limit also reports the cancellations of the handler
// installed before it (the server's cancel requests), which is back when
// the call ends; a limit inside another one keeps the enclosing budget. The
// toolkit's long loops poll it, so a call ends within its one budget and
// answers a cancel meanwhile.
class CallTimeLimit
{
public:
    explicit CallTimeLimit(VorzoCore& self);

    CallTimeLimit(const CallTimeLimit&) = delete;
    CallTimeLimit& operator=(const CallTimeLimit&) = delete;

private:
    tarvic::ScopedTimeLimit _installed;
};

// A search or reader stopped by the call's time limit or a cancel request;
// a check reports it as an internal error, never as a fault of the
// structure.
bool isTimeout(const tarvic::Exception& e);

// Runs a check call's loading and checking: null when nothing is raised,
// otherwise the problem's text in the session's result buffer: a structure
// error's message, another error's message followed by " INTERNAL ERROR",
// or "INTERNAL UNKNOWN ERROR". Nothing is raised.
template <typename Body>
const char* runCheck(VorzoCore& self, bool (*is_structure_error)(const tarvic::Exception&), Body&& body) noexcept
{
    try
    {
        try
        {
            body();
            return nullptr;
        }
        catch (tarvic::Exception& e)
        {
            self.buffer.readString(e.message(), false);
            if (isTimeout(e) || !is_structure_error(e))
                self.buffer.appendString(" INTERNAL ERROR", false);
            self.buffer.push(0);
            return self.buffer.ptr();
        }
    }
    catch (...)
    {
        return "INTERNAL UNKNOWN ERROR";
    }
}

} // namespace vorzo_core
