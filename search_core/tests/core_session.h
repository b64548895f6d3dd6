// Test helper: a fresh core session made current for one test, released at
// its end, optionally with context 0 selected.
#pragma once

#include <string>

#include "search_core/vorzo_core_c.h"

struct ScopedCoreSession
{
    explicit ScopedCoreSession(bool with_context = true) : id(vorzoAllocateSessionID())
    {
        vorzoSetSessionID(id);
        if (with_context)
            vorzoSetContext(0);
    }
    ~ScopedCoreSession()
    {
        vorzoReleaseSessionID(id);
    }
    ScopedCoreSession(const ScopedCoreSession&) = delete;
    ScopedCoreSession& operator=(const ScopedCoreSession&) = delete;

    vorzo_session_id id;
};

inline std::string coreError()
{
    return vorzoGetError();
}
