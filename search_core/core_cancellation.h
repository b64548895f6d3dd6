// A stop the session was asked for (a cancel of the caller's statement or a
// call's time limit) told apart from a fault of the structure being worked
// on: a stopped step may raise any error, a reader's or a matcher's among
// them, and none of those may reject a record or a target.
#pragma once

#include "base/exception.h"

namespace vorzo_core
{

// Whether e ends the call because the session was stopped: a timeout of one
// of the long searches, any error raised while the session's cancellation
// handler reports a stop, or an error marked as raised so (markStop).
bool isCancellation(const tarvic::Exception& e);

// Raises VorzoError with the handler's message when the session's
// cancellation handler reports a stop; for loops of the core that run over
// many records.
void throwIfCancelled();

} // namespace vorzo_core
