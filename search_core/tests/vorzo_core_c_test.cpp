/*
 * Checks that the version string is non-empty and keeps one address across calls.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "search_core/vorzo_core_c.h"

TEST(VorzoCoreC, VersionIsAStableNonEmptyConstant)
{
    const char* first = vorzoGetVersion();
    ASSERT_NE(first, nullptr);
    EXPECT_GT(std::strlen(first), 0u);
    EXPECT_EQ(first, vorzoGetVersion());
}
