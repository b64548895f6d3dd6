// Steps shared by the molecule and reaction conversion and check calls: the
// context's time limit for one call, the settings check and the handling of
// a check's problem text.
#pragma once

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "search_core/vorzo_core.h"

namespace vorzo_core
{

// Installs the selected context's time limit as the session's cancellation
// handler for one call (none when the limit is 0 or no context is
// selected), discarding the handler installed before; the session is left
// without one when the call ends. The toolkit's long searches poll it, so a
// call cannot hold a backend that cannot be cancelled meanwhile.
class CallTimeLimit
{
public:
    explicit CallTimeLimit(VorzoCore& self);

    CallTimeLimit(const CallTimeLimit&) = delete;
    CallTimeLimit& operator=(const CallTimeLimit&) = delete;

private:
    tarvic::AutoCancellationHandler _installed;
};

// The two loader flags that every loading call reads must have values:
// raises "context not set", "treat_x_as_pseudoatom option not set" or
// "ignore_closing_bond_direction_mismatch option not set".
void checkPseudoAndCBDM(VorzoCore& self);

// The text a check call returns for an error that is not one of the
// structure's own: its message followed by " INTERNAL ERROR", in the
// session's result buffer.
const char* internalErrorText(VorzoCore& self, const tarvic::Exception& e);

// A structure error's message as the check's result.
const char* problemText(VorzoCore& self, const char* message);

// Timeouts of the searches that the call's time limit stops; a check
// reports them as internal errors, never as faults of the structure.
bool isTimeout(const tarvic::Exception& e);

} // namespace vorzo_core
