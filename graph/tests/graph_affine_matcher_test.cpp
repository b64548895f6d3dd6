// The rigid 3D check: mapped pairs, the fixed list and the limit.
#include "graph/graph_affine_matcher.h"

#include <gtest/gtest.h>

#include "base/tests/expect_error.h"
#include "graph/tests/placed_graph.h"

namespace tarvic
{
namespace
{

using namespace testing_graphs;

class GraphAffineMatcherTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fourth point lies off the plane of the first three, so the shape is truly
        // three-dimensional. _super starts as the same points under one rigid motion, which a fit
        // can undo up to rounding.
        _sub.chain({Vec3f(0, 0, 0), Vec3f(1.5f, 0, 0), Vec3f(2, 1.4f, 0), Vec3f(3.5f, 1.5f, 0.7f)});
        _super.chain(_sub.xyz);
        _super.transformAll(someRigidMotion());
    }

    // Entry i of the mapping is the _super vertex for _sub vertex i, negative when unmapped. A new
    // matcher is set up for each call, so no state passes between checks.
    bool match(const std::vector<int>& mapping, float limit, const Array<int>* fixed = nullptr)
    {
        GraphAffineMatcher matcher(_sub, _super, mapping.data());
        matcher.cb_get_xyz = placedXyz;
        matcher.fixed_vertices = fixed;
        return matcher.match(limit);
    }

    PlacedGraph _sub, _super;
};

TEST_F(GraphAffineMatcherTest, RigidCopyPasses)
{
    EXPECT_TRUE(match({0, 1, 2, 3}, 0.001f));
}

TEST_F(GraphAffineMatcherTest, NothingMappedPasses)
{
    // Moving a vertex far away makes no difference while it is in no pair; -1 and -2 both mean
    // unmapped.
    _super.xyz[0].set(100, 0, 0);
    EXPECT_TRUE(match({-1, -1, -2, -1}, 0));

    Array<int> fixed;
    fixed.push(0);
    fixed.push(2);
    // The list names 0 and 2, which are unmapped, while the mapped 1 and 3 are not listed. No pair
    // is left, so even the limit 0 holds.
    EXPECT_TRUE(match({-1, 1, -1, 3}, 0, &fixed));
}

// The limit bounds the root of the summed squared distances.
TEST_F(GraphAffineMatcherTest, DistortedCopyFailsBelowItsDeviation)
{
    // Undoing the known motion leaves one pair 0.4 apart and the others together, a root of 0.4.
    // The best fit can't be worse, so 0.4 passes, while 0.1 is still too tight.
    Vec3f shift(0, 0, 0.4f);
    _super.xyz[3].add(shift);
    EXPECT_FALSE(match({0, 1, 2, 3}, 0.1f));
    EXPECT_TRUE(match({0, 1, 2, 3}, 0.4f));
}

TEST_F(GraphAffineMatcherTest, FixedListSkipsUnmappedAndLimitsThePairs)
{
    // Vertex 3 is now far out of place: harmless while unmapped, fatal once it is both mapped and
    // listed.
    _super.xyz[3].set(50, 50, 50);
    Array<int> fixed;
    for (int v : {2, 3, 0, 1})
        fixed.push(v);
    EXPECT_TRUE(match({0, 1, 2, -1}, 0.001f, &fixed));
    EXPECT_FALSE(match({0, 1, 2, 3}, 0.001f, &fixed));

    // The pops drop 1, 0 and 3 from the end of the list, so the misplaced vertex 3 no longer takes
    // part although it is mapped.
    fixed.pop();
    fixed.pop();
    fixed.pop();
    EXPECT_TRUE(match({0, 1, 2, 3}, 0.001f, &fixed)); // only vertex 2: a pure move
}

TEST_F(GraphAffineMatcherTest, UnsetCallbackRaises)
{
    std::vector<int> mapping = {0, 1, 2, 3};
    // Construction succeeds without the callback; the error is raised by match().
    GraphAffineMatcher matcher(_sub, _super, mapping.data());
    EXPECT_TARVIC_ERROR(matcher.match(1), GraphAffineMatcher::Error, "graph affine matcher: cb_get_xyz not set");
}

} // namespace
} // namespace tarvic
