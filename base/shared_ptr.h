// Process-wide registry reserved for reference-counted shared pointers, and
// their error class. Nothing in the toolkit creates a shared pointer yet.
#ifndef TARVIC_BASE_SHARED_PTR_H
#define TARVIC_BASE_SHARED_PTR_H

#include "base/exception.h"
#include "base/os_sync.h"
#include "base/red_black_tree.h"

namespace tarvic
{
    // Reference count per shared object, keyed by its address; any access to
    // _counters holds _lock.
    class SharedPtrStaticData
    {
    public:
        static RedBlackMap<void*, int> _counters;
        static OsLock _lock;
    };

    TARVIC_DECLARE_ERROR(SharedPtrError, Exception, "SharedPtr error");
} // namespace tarvic

#endif
