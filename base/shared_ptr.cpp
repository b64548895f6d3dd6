// Static members of the shared-pointer registry, built at load in this order.
#include "base/shared_ptr.h"

namespace tarvic
{
    RedBlackMap<void*, int> SharedPtrStaticData::_counters;
    OsLock SharedPtrStaticData::_lock;
} // namespace tarvic
