// The count of large blocks and the scopes that leave a thread's blocks
// uncounted.
#include "base/large_blocks.h"

#include <thread>

#include <gtest/gtest.h>

#include "base/array.h"

using namespace tarvic;

namespace
{
const int LARGE = (int)LARGE_BLOCK_BYTES;

// How far the count moves while an array takes a block of that many bytes.
uint64_t countedBy(int bytes)
{
    uint64_t before = largeBlockCount();
    Array<char> block;
    block.reserve(bytes);
    return largeBlockCount() - before;
}
} // namespace

TEST(LargeBlocks, CountsBlocksFromTheThreshold)
{
    EXPECT_EQ(0u, countedBy(LARGE - 1));
    EXPECT_EQ(1u, countedBy(LARGE));
}

TEST(LargeBlocks, ScopesLeaveOnlyTheirThreadsBlocksUncounted)
{
    {
        UncountedLargeBlocks outer;
        EXPECT_EQ(0u, countedBy(LARGE));
        {
            UncountedLargeBlocks inner;
            EXPECT_EQ(0u, countedBy(LARGE));
        }
        EXPECT_EQ(0u, countedBy(LARGE)) << "the end of the inner scope ended the outer one";
        uint64_t other = 0;
        std::thread worker([&other] { other = countedBy(LARGE); });
        worker.join();
        EXPECT_EQ(1u, other) << "another thread's block was not counted";
    }
    EXPECT_EQ(1u, countedBy(LARGE));
}
