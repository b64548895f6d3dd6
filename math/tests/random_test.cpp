// Random's fixed sequences and MeanEstimator.
#include "math/random.h"

#include <gtest/gtest.h>

#include "math/mean_estimator.h"

namespace tarvic
{
namespace
{

// Pins the generator's exact output for known seeds, so a change to its constants, its shift or
// its order of draws fails here. Derived draws are checked against those same outputs, and ranges
// over many draws. The mean estimator is checked empty and with three samples.
TEST(RandomTest, FixedSequences)
{
    // Seed 0 returns 0 and leaves the state at 1, so its sequence is that of seed 1, one step
    // late.
    struct Case
    {
        int seed;
        unsigned int first[3];
    } cases[] = {
        {0, {0u, 4096609429u, 2362396197u}},
        {1, {4096609429u, 2362396197u, 4131799114u}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seed);
        Random random(c.seed);
        for (unsigned int expected : c.first)
            EXPECT_EQ(expected, random.next());
    }
    EXPECT_EQ(198357866u, Random(-1).next());
}

TEST(RandomTest, SeedIsSignExtended)
{
    Random a(-1), b(0);
    b.setSeed(UINT64_MAX);
    EXPECT_EQ(a.next(), b.next());
}

TEST(RandomTest, DerivedDraws)
{
    EXPECT_EQ(4096609429ULL * 4294967296ULL + 2362396197ULL, Random(1).nextLong());
    EXPECT_EQ(0.0, Random(0).nextDouble());
    EXPECT_EQ(0, Random(0).next(10));
    // The first draw of seed 1 is 4096609429; its remainder by 10 is 9, negated for the negative
    // bound.
    EXPECT_EQ(-9, Random(1).next(-10));
    EXPECT_EQ(9, Random(1).next(10));
}

TEST(RandomTest, ZeroBoundDoesNotAdvance)
{
    Random random(1);
    EXPECT_EQ(0, random.next(0));
    EXPECT_EQ(5, random.nextBounded(5, 5));
    // Still the first output of seed 1, so neither call above used a step.
    EXPECT_EQ(4096609429u, random.next());
}

TEST(RandomTest, BoundedRanges)
{
    Random random(7);
    for (int i = 0; i < 1000; i++)
    {
        // Bounds given in reverse: 3 stays the inclusive end and 7 the exclusive one.
        int v = random.nextBounded(7, 3);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        int large = random.nextLarge(1000000007);
        ASSERT_GE(large, 0);
        ASSERT_LT(large, 1000000007);
        double d = random.nextDoubleBounded(2.5, -1);
        ASSERT_GE(d, -1);
        ASSERT_LT(d, 2.5);
    }
}

TEST(MeanEstimatorTest, MeanAndError)
{
    MeanEstimator empty;
    EXPECT_EQ(0, empty.mean());
    EXPECT_EQ(0, empty.meanEsimationError());

    MeanEstimator estimator;
    estimator.addValue(1);
    estimator.addValue(2);
    estimator.addValue(3);
    EXPECT_EQ(3, estimator.getCount());
    EXPECT_FLOAT_EQ(2, estimator.mean());
    // The variance is 2/3, so the error is 2 * 0.8165 / sqrt(3) = 0.9428.
    EXPECT_NEAR(0.9428f, estimator.meanEsimationError(), 1e-4f);
}

} // namespace
} // namespace tarvic
