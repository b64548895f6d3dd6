// Skew-symmetric networks and their maximum flows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "graph/graph.h"
#include "graph/skew_symmetric_flow_finder.h"
#include "graph/skew_symmetric_network.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using namespace testing_graphs;

// Vertices s, a, b with their mirrors; s is the source.
class SkewSymmetricFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s = network.addVertex(&s_mirror);
        a = network.addVertex(&a_mirror);
        b = network.addVertex(&b_mirror);
        network.setSource(s);
    }

    // Flow leaving the source.
    int outflow(const SkewSymmetricFlowFinder& flow) const
    {
        int total = 0;
        const Vertex& vertex = network.g().getVertex(s);
        for (int i : vertex.neighbors())
        {
            int arc = vertex.neiEdge(i);
            total += network.getArcType(arc, s) == 1 ? flow.getArcValue(arc) : -flow.getArcValue(arc);
        }
        return total;
    }

    SkewSymmetricNetwork network;
    int s, s_mirror, a, a_mirror, b, b_mirror;
};

TEST_F(SkewSymmetricFlowTest, MirrorsOfVerticesAndArcs)
{
    EXPECT_EQ(network.getSymmetricVertex(a), a_mirror);
    EXPECT_EQ(network.getSymmetricVertex(a_mirror), a);

    int arc = network.addArc(a, b, 2);
    int mirror = network.getSymmetricArc(arc);
    EXPECT_EQ(network.g().findEdgeIndex(b_mirror, a_mirror), mirror);
    EXPECT_EQ(network.getSymmetricArc(mirror), arc);
    EXPECT_EQ(network.getArcType(mirror, b_mirror), 1);
    EXPECT_EQ(network.getArcType(mirror, a_mirror), 0);
    EXPECT_EQ(network.getArcCapacity(mirror), 2);

    network.setArcCapacity(arc, 3);
    EXPECT_EQ(network.getArcCapacity(arc), 3);
    EXPECT_EQ(network.getArcCapacity(mirror), 3);

    network.removeArc(a, b);
    EXPECT_EQ(network.g().edgeCount(), 0);
    network.removeVertex(a);
    EXPECT_FALSE(network.g().hasVertex(a));
    EXPECT_FALSE(network.g().hasVertex(a_mirror));
}

TEST_F(SkewSymmetricFlowTest, NetworkErrors)
{
    int arc = network.addArc(a, b, 1);
    struct Case
    {
        const char* name;
        std::function<void()> body;
        const char* message;
    };
    const Case cases[] = {
        {"reverse arc", [&] { network.addArc(b, a, 1); }, "skew symmetric network: both directions arcs are not supported"},
        {"mirror of an arc", [&] { network.addArc(b_mirror, a_mirror, 1); },
         "skew symmetric network: both directions arcs are not supported"},
        {"negative capacity", [&] { network.setArcCapacity(arc, -1); }, "skew symmetric network: capacity can't be negative"},
        {"vertex off the arc", [&] { network.getArcType(arc, s); },
         "skew symmetric network: invalid edge passed in getArcType method"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.body), c.message);
    }
    EXPECT_EQ(network.g().edgeCount(), 2);
    EXPECT_EQ(network.getArcCapacity(arc), 1);
}

// An arc from a vertex to its own mirror would be its own mirror arc.
TEST_F(SkewSymmetricFlowTest, ArcToOwnMirrorLeavesNetworkUnchanged)
{
    EXPECT_NE(errorOf([&] { network.addArc(a, a_mirror, 1); }), "");
    EXPECT_EQ(network.g().edgeCount(), 0);
}

TEST_F(SkewSymmetricFlowTest, OneAugmentationFillsMirroredPath)
{
    std::vector<int> arcs = {network.addArc(s, a, 1), network.addArc(a, b_mirror, 1), network.addArc(s, b, 1)};
    for (int i = 0; i < 3; i++)
        arcs.push_back(network.getSymmetricArc(arcs[i]));

    SkewSymmetricFlowFinder flow(network);
    flow.process();
    for (int arc : arcs)
        EXPECT_EQ(flow.getArcValue(arc), 1) << "arc " << arc;
    EXPECT_EQ(outflow(flow), 2);
}

TEST_F(SkewSymmetricFlowTest, NoPathToSink)
{
    network.addArc(s, a, 1);
    network.addArc(a, b, 1);
    SkewSymmetricFlowFinder flow(network);
    flow.process();
    for (int arc : network.g().edges())
        EXPECT_EQ(flow.getArcValue(arc), 0) << "arc " << arc;
}

// An augmenting path may run through an arc and its mirror in the same
// direction: s -> a -> b -> c' -> b' -> a' -> s' uses a -> b with b' -> a'
// and s -> a with a' -> s', which then carry twice the increase.
TEST_F(SkewSymmetricFlowTest, PathThroughArcAndItsMirror)
{
    struct Case
    {
        int capacity;
        int expected;
    };
    const Case cases[] = {{1, 0}, {2, 2}, {5, 4}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.capacity);
        network.clear();
        s = network.addVertex(&s_mirror);
        a = network.addVertex(&a_mirror);
        b = network.addVertex(&b_mirror);
        int c_mirror;
        network.addVertex(&c_mirror);
        network.setSource(s);
        int source_arc = network.addArc(s, a, k.capacity);
        int middle = network.addArc(a, b, k.capacity);
        network.addArc(b, c_mirror, k.capacity);
        network.addArc(c_mirror, b_mirror, k.capacity);

        SkewSymmetricFlowFinder flow(network);
        flow.process();
        EXPECT_EQ(flow.getArcValue(source_arc), k.expected);
        EXPECT_EQ(flow.getArcValue(middle), k.expected);
        EXPECT_EQ(flow.getArcValue(network.getSymmetricArc(middle)), k.expected);
    }
}

// Regression: the path search used to recurse once per path vertex, so a long
// augmenting path overflowed the thread's stack.
TEST(SkewSymmetricFlowLongTest, LongAugmentingPathNeedsNoDeepStack)
{
    const int n = 200000;
    SkewSymmetricNetwork network;
    int s_mirror;
    int s = network.addVertex(&s_mirror);
    network.setSource(s);
    int previous = s;
    for (int i = 0; i < n; i++)
    {
        int v = network.addVertex(nullptr);
        network.addArc(previous, v, 1);
        previous = v;
    }
    network.addArc(previous, s_mirror, 1);

    SkewSymmetricFlowFinder flow(network);
    flow.process();
    for (int arc : network.g().edges())
        ASSERT_EQ(flow.getArcValue(arc), 1) << "arc " << arc;
}

} // namespace
} // namespace tarvic
