// RecordTimeLimit: the context's time limit for each record the workers of
// a parallel index build prepare. The workers share their session's
// cancellation handler, so one call's limit (a clock for the whole call)
// cannot serve them; this handler keeps the clock of each thread's current
// record instead, beside the handler it stands in front of (the server's
// stop).
#pragma once

#include <memory>

#include "base/cancellation_handler.h"

namespace vorzo_core
{

class RecordTimeLimit : public tarvic::CancellationHandler
{
public:
    // Installs the limit as the session's handler for the life of the
    // object, over the handler installed before (restored at the end); a
    // limit of 0 or less installs nothing. Made and ended by the thread that
    // runs the workers, while none of them runs.
    class Scope
    {
    public:
        explicit Scope(int mseconds);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::unique_ptr<tarvic::CancellationHandler> _previous;
        bool _installed;
    };

    // The clock of one record on the calling thread: from construction
    // until destruction that thread's polls fail past the limit.
    class Record
    {
    public:
        Record();
        ~Record();
        Record(const Record&) = delete;
        Record& operator=(const Record&) = delete;
    };

    RecordTimeLimit(int mseconds, tarvic::CancellationHandler* outer);
    bool isCancelled() override;
    const char* cancelledRequestMessage() override;

private:
    int _mseconds;
    tarvic::CancellationHandler* _outer;
    char _message[64];
};

} // namespace vorzo_core
