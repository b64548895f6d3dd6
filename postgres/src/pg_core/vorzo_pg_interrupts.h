// The server's cancel and termination requests seen from the library: the
// scan loops poll them between candidates, and builds and inserts install
// a cancellation handler that lets the core's polls (also on worker
// threads) see them. Either way the work stops with a toolkit error, and
// the entry point, once every object is gone, lets the server raise its
// own error (CHECK_FOR_INTERRUPTS).
#pragma once

namespace vorzo_pg
{

// Whether the server has a query cancel or a termination request pending
// that it would act on now. Reads only flags, from any thread.
bool cancelPending();

// Raises VorzoPgError when cancelPending() is true.
void checkForInterrupts();

// Installs for the calling thread's core session the handler that reports
// cancelPending(), and removes it again (the session is left with none).
void installServerCancelHandler();
void removeServerCancelHandler() noexcept;

} // namespace vorzo_pg
