// The shared-pointer registry and its error class.
#include "base/shared_ptr.h"

#include <gtest/gtest.h>

using namespace tarvic;

TEST(SharedPtr, RegistryIsEmptyAndErrorHasItsPrefix)
{
    {
        OsLocker locker(SharedPtrStaticData::_lock);
        EXPECT_EQ(0, SharedPtrStaticData::_counters.size());
    }
    SharedPtrError e("count %d", 3);
    EXPECT_STREQ("SharedPtr error: count 3", e.message());
    // The copy is held through its base class, yet throwSelf() must raise the derived type. The
    // test owns the copy and deletes it.
    Exception* copy = e.clone();
    EXPECT_THROW(copy->throwSelf(), SharedPtrError);
    delete copy;
}
