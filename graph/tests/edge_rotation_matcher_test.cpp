// The flexible 3D check: torsions, scaling, the rigid fallback, placement
// of the start edge and its errors.
#include "graph/edge_rotation_matcher.h"

#include <gtest/gtest.h>

#include "base/tests/expect_error.h"
#include "graph/graph_affine_matcher.h"
#include "graph/tests/placed_graph.h"

namespace tarvic
{
namespace
{

using namespace testing_graphs;

bool neverRotate(Graph&, int)
{
    return false;
}

class EdgeRotationMatcherTest : public testing::Test
{
protected:
    void SetUp() override
    {
        _super.chain({Vec3f(0, 0, 0), Vec3f(1.5f, 0, 0), Vec3f(2, 1.4f, 0), Vec3f(3.5f, 1.5f, 0.3f), Vec3f(4, 2.5f, 1.5f),
                      Vec3f(5, 2, 2.5f)});
        // The same chain with other torsions about edges 1-2 and 3-4, moved
        // elsewhere.
        _sub.chain(_super.xyz);
        _sub.twist(1, 2, 3, 1.0f);
        _sub.twist(3, 4, 5, -2.0f);
        _sub.transformAll(someRigidMotion());
    }

    bool match(float rms, float eps, bool equalize = false, bool (*can_rotate)(Graph&, int) = nullptr)
    {
        EdgeRotationMatcher matcher(_sub, _super, _mapping.data());
        matcher.cb_get_xyz = placedXyz;
        matcher.cb_can_rotate = can_rotate;
        matcher.equalize_edges = equalize;
        return matcher.match(rms, eps);
    }

    bool rigidMatch(float limit)
    {
        GraphAffineMatcher matcher(_sub, _super, _mapping.data());
        matcher.cb_get_xyz = placedXyz;
        return matcher.match(limit);
    }

    PlacedGraph _sub, _super;
    std::vector<int> _mapping = {0, 1, 2, 3, 4, 5};
};

TEST_F(EdgeRotationMatcherTest, TorsionsAreUndone)
{
    EXPECT_FALSE(rigidMatch(0.5f));
    EXPECT_TRUE(match(0.001f, 0.001f));
}

TEST_F(EdgeRotationMatcherTest, RefusedRotationsLeaveTheRigidCheck)
{
    EXPECT_FALSE(match(0.5f, 0.001f, false, neverRotate));
    // The fallback takes rms alone as its limit, without eps.
    _sub.xyz = _super.xyz;
    _sub.xyz[5].add(Vec3f(0, 0, 0.3f));
    EXPECT_FALSE(match(0.01f, 10, false, neverRotate));
    EXPECT_TRUE(match(0.3f, 0, false, neverRotate));
}

TEST_F(EdgeRotationMatcherTest, EqualizedEdgesAbsorbAScale)
{
    Transform3f twice;
    twice.identity();
    for (int i : {0, 5, 10})
        twice.elements[i] = 2;
    _sub.transformAll(twice);
    EXPECT_FALSE(match(0.01f, 0.01f));
    EXPECT_TRUE(match(0.01f, 0.01f, true));
}

TEST_F(EdgeRotationMatcherTest, UnmappedVerticesDoNotCount)
{
    _sub.xyz[5].set(100, 100, 100);
    _mapping[5] = -1;
    EXPECT_TRUE(match(0.001f, 0.001f));
}

TEST_F(EdgeRotationMatcherTest, ChangedBondAngleFails)
{
    _super.xyz[5].set(6, 2.5f, 1.5f);
    EXPECT_FALSE(match(0.01f, 0.01f));
}

TEST_F(EdgeRotationMatcherTest, UnsetCallbackRaises)
{
    EdgeRotationMatcher matcher(_sub, _super, _mapping.data());
    EXPECT_TARVIC_ERROR(matcher.match(1, 1), EdgeRotationMatcher::Error, "edge rotation matcher: cb_get_xyz not specified");
}

TEST(EdgeRotationMatcherSmallTest, SingleVertexOrNoEdgePasses)
{
    PlacedGraph sub, super;
    sub.chain({Vec3f(0, 0, 0)});
    super.chain({Vec3f(5, 0, 0), Vec3f(6, 0, 0)});
    int mapping[2] = {1, -1};
    EdgeRotationMatcher matcher(sub, super, mapping);
    matcher.cb_get_xyz = placedXyz;
    EXPECT_TRUE(matcher.match(0, 0));

    sub.addVertex();
    sub.xyz.push_back(Vec3f(9, 9, 9));
    mapping[1] = 0;
    EXPECT_TRUE(matcher.match(0, 0));
}

TEST(EdgeRotationMatcherSmallTest, RingsFallBackToTheRigidCheck)
{
    PlacedGraph sub, super;
    sub.chain({Vec3f(0, 0, 0), Vec3f(1.5f, 0, 0), Vec3f(0.7f, 1.2f, 0)});
    sub.addEdge(2, 0);
    super.chain(sub.xyz);
    super.addEdge(2, 0);
    super.transformAll(someRigidMotion());
    int mapping[3] = {0, 1, 2};
    EdgeRotationMatcher matcher(sub, super, mapping);
    matcher.cb_get_xyz = placedXyz;
    EXPECT_TRUE(matcher.match(0.001f, 0));

    super.xyz[2].add(Vec3f(0, 0, 0.5f));
    EXPECT_FALSE(matcher.match(0.1f, 1));
}

// An edge whose image runs the other way must be laid onto it turned by a
// half turn, not left as it is.
TEST(EdgeRotationMatcherSmallTest, OppositeStartEdgeIsTurnedAround)
{
    PlacedGraph sub, super;
    sub.chain({Vec3f(0, 0, 0), Vec3f(1.5f, 0, 0)});
    super.chain({Vec3f(1.5f, 0, 0), Vec3f(0, 0, 0)});
    int mapping[2] = {0, 1};
    EdgeRotationMatcher matcher(sub, super, mapping);
    matcher.cb_get_xyz = placedXyz;
    EXPECT_TRUE(matcher.match(0.1f, 0.1f));
}

TEST(EdgeRotationMatcherSmallTest, CoincidingStartEdgeEndsRaise)
{
    struct Case
    {
        const char* name;
        std::vector<Vec3f> sub, super;
    } cases[] = {
        {"subgraph", {Vec3f(1, 1, 1), Vec3f(1, 1, 1)}, {Vec3f(0, 0, 0), Vec3f(1, 0, 0)}},
        {"supergraph", {Vec3f(0, 0, 0), Vec3f(1, 0, 0)}, {Vec3f(2, 2, 2), Vec3f(2, 2, 2)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlacedGraph sub, super;
        sub.chain(c.sub);
        super.chain(c.super);
        int mapping[2] = {0, 1};
        EdgeRotationMatcher matcher(sub, super, mapping);
        matcher.cb_get_xyz = placedXyz;
        EXPECT_TARVIC_ERROR(matcher.match(1, 1), EdgeRotationMatcher::Error, "edge rotation matcher: error calling RotationVecVec()");
    }
}

} // namespace
} // namespace tarvic
