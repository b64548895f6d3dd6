// The process-wide static-construction lock.
#include "base/thread_safe_static_obj.h"

namespace tarvic
{
    OsLock& osStaticObjConstructionLock()
    {
        // The language's thread-safe initialisation of local statics builds
        // it once, whoever calls first.
        static OsLock _static_obj_construction_lock;
        return _static_obj_construction_lock;
    }
} // namespace tarvic
