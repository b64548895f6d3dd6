// Gray-code enumeration.
#include "base/gray_codes_enumerator.h"

#include <string.h>

#include <vector>

#include <gtest/gtest.h>

#include "base/bit_array.h"

using namespace tarvic;

namespace
{
    // Collects the index of each changed bit until the enumerator is done. The loop calls next()
    // before its first test, since a new enumerator stands on the all-zero code and has no change
    // to report yet. For n bits there are 2^n - 1 changes: three for n = 2.
    std::vector<int> changes(int n, bool needCode)
    {
        GrayCodesEnumerator e(n, needCode);
        std::vector<int> seen;
        for (e.next(); !e.isDone(); e.next())
            seen.push_back(e.getBitChangeIndex());
        return seen;
    }
} // namespace

TEST(GrayCodesEnumerator, ReportsTheChangedBits)
{
    struct Case
    {
        int n;
        std::vector<int> expected;
    } cases[] = {
        {0, {}},
        {1, {0}},
        {2, {0, 1, 0}},
        {3, {0, 1, 0, 2, 0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(c.expected, changes(c.n, true));
        // Without the code array the reported changes must be the same.
        EXPECT_EQ(c.expected, changes(c.n, false));
    }
}

TEST(GrayCodesEnumerator, CodesFollowKXorKShiftedAndEndDone)
{
    const int n = 10;
    GrayCodesEnumerator e(n, true);
    // Ten bits take two bytes.
    unsigned char zero[2] = {0, 0};
    EXPECT_EQ(0, memcmp(zero, e.getCode(), 2));
    for (unsigned k = 1; k < (1u << n); k++)
    {
        e.next();
        ASSERT_FALSE(e.isDone());
        // Step k flips the lowest set bit of k: from k = 3 (code 2) to k = 4 (code 6) bit 2
        // changes.
        EXPECT_EQ(__builtin_ctz(k), e.getBitChangeIndex());
        unsigned gray = k ^ (k >> 1);
        for (int i = 0; i < n; i++)
            ASSERT_EQ((int)((gray >> i) & 1), bitGetBit(e.getCode(), i)) << "k=" << k << " bit " << i;
    }
    e.next();
    EXPECT_TRUE(e.isDone());
    // Calling next() after the end is allowed and leaves the state as it is.
    e.next();
    EXPECT_TRUE(e.isDone());
    EXPECT_EQ(-2, e.getBitChangeIndex());
}

TEST(GrayCodesEnumerator, ThreeBitsEndOnCodeFour)
{
    GrayCodesEnumerator e(3, true);
    for (int i = 0; i < 7; i++)
        e.next();
    EXPECT_FALSE(e.isDone());
    // The seventh code is 7 ^ 3 = 4; the call that ends the enumeration leaves it in place.
    EXPECT_EQ(0x04, e.getCode()[0]);
    e.next();
    EXPECT_TRUE(e.isDone());
    EXPECT_EQ(0x04, e.getCode()[0]);
}

TEST(GrayCodesEnumerator, ZeroBits)
{
    GrayCodesEnumerator e(0, true);
    // -1 means no step taken yet, -2 means finished.
    EXPECT_EQ(-1, e.getBitChangeIndex());
    EXPECT_FALSE(e.isDone());
    e.next();
    EXPECT_EQ(-2, e.getBitChangeIndex());
    EXPECT_TRUE(e.isDone());
}

// A later enumerator reuses the scratch arrays its predecessor left dirty.
TEST(GrayCodesEnumerator, ReusedScratchStartsClean)
{
    {
        // Stopped after 1000 of 4095 steps, on the nonzero code 1000 ^ 500 = 540; the block ends
        // its life before the next enumerator starts.
        GrayCodesEnumerator big(12, true);
        for (int i = 0; i < 1000; i++)
            big.next();
    }
    EXPECT_EQ((std::vector<int>{0, 1, 0}), changes(2, true));
    GrayCodesEnumerator e(4, true);
    EXPECT_EQ(0, e.getCode()[0]);
}
