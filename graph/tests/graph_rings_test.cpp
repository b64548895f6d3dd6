// The graph's cached topology, smallest rings and components, and when the
// caches are dropped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/tests/expect_error.h"
#include "graph/graph.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace testing_graphs;

// Follows the list's own links, so the result shows the stored order and not a sorted one.
std::vector<int> listOf(const List<int>& list)
{
    std::vector<int> result;
    for (int i = list.begin(); i != list.end(); i = list.next(i))
        result.push_back(list[i]);
    return result;
}

// Six-ring 0..5 (edges 0..5) with the pendant vertex 6 on vertex 0 (edge 6).
class SixRingWithPendant : public ::testing::Test
{
protected:
    void SetUp() override
    {
        build(graph, 7, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 6}});
    }

    Graph graph;
};

TEST_F(SixRingWithPendant, TopologyAndRings)
{
    // Topology 1 stands for an edge in a ring and 2 for an edge outside any ring; only the pendant
    // edge 6 gets 2.
    for (int e = 0; e < 7; e++)
        EXPECT_EQ(graph.getEdgeTopology(e), e < 6 ? 1 : 2) << e;
    for (int v = 0; v < 7; v++)
    {
        SCOPED_TRACE(v);
        EXPECT_EQ(graph.vertexInRing(v), v < 6);
        // A size of 0 means that the vertex or edge lies in no ring.
        EXPECT_EQ(graph.vertexSmallestRingSize(v), v < 6 ? 6 : 0);
        EXPECT_EQ(graph.vertexCountSSSR(v), v < 6 ? 1 : 0);
    }
    EXPECT_EQ(graph.edgeSmallestRingSize(6), 0);
    EXPECT_EQ(graph.edgeSmallestRingSize(3), 6);
    ASSERT_EQ(graph.sssrCount(), 1);
    // The cycle [5, 4, 3, 2, 1, 0] starts with edge 5 = {5, 0}.
    EXPECT_THAT(listOf(graph.sssrEdges(0)), ElementsAre(5, 4, 3, 2, 1, 0));
    // Vertices appear as the edge list first meets them: edge 5 gives 5 and 0, edge 4 = {4, 5}
    // adds 4, then edges 3, 2 and 1 add 3, 2 and 1. Edge 0 adds nothing new.
    EXPECT_THAT(listOf(graph.sssrVertices(0)), ElementsAre(5, 0, 4, 3, 2, 1));
    EXPECT_TARVIC_ERROR(graph.sssrEdges(1), ArrayError, "array: invalid index 1 (size=1)");
}

TEST_F(SixRingWithPendant, InstalledTopologiesStandUntilTheNextEdit)
{
    // This read computes the table and makes it valid. Without it, the value set next would be
    // overwritten by the computation at the first read.
    graph.getEdgeTopology(0);
    graph.setEdgeTopology(2, 7);
    EXPECT_EQ(graph.getEdgeTopology(2), 7) << "valid table, value replaced in place";

    // Every edge the other way round: what a reader of stored flags does.
    for (int e = 0; e < 7; e++)
        graph.setEdgeTopology(e, e < 6 ? 2 : 1);
    graph.validateEdgeTopologies();
    for (int e = 0; e < 7; e++)
        EXPECT_EQ(graph.getEdgeTopology(e), e < 6 ? 2 : 1) << e;
    // Ring membership follows the installed flags: both edges of vertex 3 now carry 2, so it
    // counts as outside a ring although the cycle is still there.
    EXPECT_FALSE(graph.vertexInRing(3));

    // A new vertex has no edge: the installed flags survive it.
    graph.addVertex();
    EXPECT_EQ(graph.getEdgeTopology(0), 2);

    // A new edge can change which edges lie in rings, so the installed flags are dropped and
    // computed again: 1 for the six ring edges, 2 for edge 6 and the new edge 7.
    graph.addEdge(6, 7);
    for (int e = 0; e < 8; e++)
        EXPECT_EQ(graph.getEdgeTopology(e), e < 6 ? 1 : 2) << e;
}

TEST(GraphRingsTest, SetEdgeTopologyGrowsTheTableWithUnknowns)
{
    Graph graph;
    build(graph, 3, {{0, 1}, {1, 2}, {2, 0}});
    EXPECT_EQ(graph.getEdgeTopology(2), 1);
    // The graph has only edges 0 to 2, yet index 7 is accepted and the table grows to eight
    // entries. The gap 3 to 6 reads as -1, and index 8 is still out of range.
    graph.setEdgeTopology(7, 1);
    for (int e = 3; e < 7; e++)
        EXPECT_EQ(graph.getEdgeTopology(e), -1) << e;
    EXPECT_EQ(graph.getEdgeTopology(7), 1);
    EXPECT_TARVIC_ERROR(graph.getEdgeTopology(8), ArrayError, "array: invalid index 8 (size=8)");
}

TEST(GraphRingsTest, UnvalidatedTopologyIsReplacedByTheComputation)
{
    Graph graph;
    build(graph, 2, {{0, 1}});
    // No table has been computed or validated yet, so this value does not count. The first read
    // runs the computation, which finds the lone edge outside any ring and gives 2.
    graph.setEdgeTopology(0, 1);
    EXPECT_EQ(graph.getEdgeTopology(0), 2);
}

TEST(GraphRingsTest, FusedSixRings)
{
    Graph graph;
    build(graph, 10, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {4, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 5}});
    // Eleven edges on ten connected vertices leave 11 - 10 + 1 = 2 independent rings. They share
    // edge 4 = {4, 5}, so only vertices 4 and 5 are counted twice.
    ASSERT_EQ(graph.sssrCount(), 2);
    EXPECT_THAT(listOf(graph.sssrEdges(1)), ElementsAre(4, 10, 9, 8, 7, 6));
    EXPECT_THAT(listOf(graph.sssrVertices(1)), ElementsAre(4, 5, 9, 8, 7, 6));
    for (int v = 0; v < 10; v++)
        EXPECT_EQ(graph.vertexCountSSSR(v), (v == 4 || v == 5) ? 2 : 1) << v;
    EXPECT_EQ(graph.edgeSmallestRingSize(4), 6);
}

TEST(GraphRingsTest, RingSizesTakeTheSmallestRing)
{
    // Triangle 0-1-2 fused with the square 1-2-3-4 on edge 1-2.
    Graph graph;
    build(graph, 5, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 1}});
    ASSERT_EQ(graph.sssrCount(), 2);
    // Vertices 1 and 2 lie in both rings and take the smaller size, 3. The outer cycle of five
    // edges is not one of the two smallest rings, so no size is 5.
    const int vertex_sizes[] = {3, 3, 3, 4, 4};
    for (int v = 0; v < 5; v++)
        EXPECT_EQ(graph.vertexSmallestRingSize(v), vertex_sizes[v]) << v;
    const int edge_sizes[] = {3, 3, 3, 4, 4, 4};
    for (int e = 0; e < 6; e++)
        EXPECT_EQ(graph.edgeSmallestRingSize(e), edge_sizes[e]) << e;
}

TEST(GraphRingsTest, ComponentsFollowEdits)
{
    // 0-1-2 joined to 3-4 by the bridge 2-3 (edge 2).
    Graph graph;
    build(graph, 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
    // Counting before the edit fills the component cache; a count still held after the bridge is
    // removed would show up as 1 where 2 is expected.
    EXPECT_EQ(graph.countComponents(), 1);
    EXPECT_TRUE(Graph::isConnected(graph));
    EXPECT_TRUE(Graph::isTree(graph));

    graph.removeEdge(2);
    EXPECT_EQ(graph.countComponents(), 2);
    // Components are numbered in order of their lowest vertex here: 0 to 2 form component 0, and 3
    // and 4 form component 1.
    EXPECT_THAT(toVector(graph.getDecomposition()), ElementsAre(0, 0, 0, 1, 1));
    EXPECT_EQ(graph.vertexComponent(4), 1);
    EXPECT_EQ(graph.countComponentVertices(0), 3);
    EXPECT_EQ(graph.countComponentEdges(0), 2);
    EXPECT_EQ(graph.countComponentEdges(1), 1);
    EXPECT_FALSE(Graph::isConnected(graph));

    graph.removeVertex(0);
    // The freed slot keeps its place in the table with -1, and the remaining vertices stay in two
    // components, so component index 2 is out of range.
    EXPECT_THAT(toVector(graph.getDecomposition()), ElementsAre(-1, 0, 0, 1, 1));
    EXPECT_TARVIC_ERROR(graph.countComponentVertices(2), ArrayError, "array: invalid index 2 (size=2)");
}

TEST(GraphRingsTest, NewVertexDropsRingAndComponentCaches)
{
    Graph graph;
    build(graph, 3, {{0, 1}, {1, 2}, {2, 0}});
    // Rings and components are computed before the vertex is added, so the checks below would
    // catch tables too short for index 3 or a component count still at 1.
    EXPECT_EQ(graph.sssrCount(), 1);
    EXPECT_EQ(graph.countComponents(), 1);
    // The value 2 is deliberately not what the triangle's edges would compute to, which is 1, so
    // reading 2 at the end proves that the flags were kept.
    for (int e = 0; e < 3; e++)
        graph.setEdgeTopology(e, 2);
    graph.validateEdgeTopologies();

    int v = graph.addVertex();
    EXPECT_EQ(graph.countComponents(), 2);
    EXPECT_EQ(graph.vertexComponent(v), 1);
    EXPECT_EQ(graph.vertexSmallestRingSize(v), 0);
    EXPECT_EQ(graph.vertexCountSSSR(v), 0);
    EXPECT_EQ(graph.getEdgeTopology(0), 2) << "installed topology survives";
}

struct ShapeCase
{
    const char* name;
    int vertices;
    // An initializer_list does not own its elements. They live as long as the array of cases
    // initialised with them, so a ShapeCase must not be copied to outlast it.
    std::initializer_list<std::pair<int, int>> edges;
    int components;
    bool connected, tree, chain;
};

TEST(GraphRingsTest, ShapePredicates)
{
    // The empty graph has no component and so fails all three predicates, while a single vertex
    // passes them all. The star is a tree but no chain, because vertex 0 has three neighbours.
    const ShapeCase cases[] = {
        {"empty", 0, {}, 0, false, false, false},
        {"single vertex", 1, {}, 1, true, true, true},
        {"two vertices, no edge", 2, {}, 2, false, false, false},
        {"chain", 3, {{0, 1}, {1, 2}}, 1, true, true, true},
        {"star", 4, {{0, 1}, {0, 2}, {0, 3}}, 1, true, true, false},
        {"triangle", 3, {{0, 1}, {1, 2}, {2, 0}}, 1, true, false, false},
    };
    for (const ShapeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph graph;
        build(graph, c.vertices, c.edges);
        EXPECT_EQ(graph.countComponents(), c.components);
        EXPECT_EQ(Graph::isConnected(graph), c.connected);
        EXPECT_EQ(Graph::isTree(graph), c.tree);
        EXPECT_EQ(Graph::isChain_AssumingConnected(graph), c.chain);
        // The std::string makes this a comparison of text; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(graph.sssrCount(), c.name == std::string("triangle") ? 1 : 0);
    }
}

TEST(GraphRingsTest, LongChainEndingInASixRing)
{
    const int n = 100000;
    Graph graph;
    buildChain(graph, n);
    // The chain's edge i joins i and i + 1, so this closing edge makes a ring of the last six
    // vertices, n - 6 to n - 1. Edge n - 7 leads into the ring from outside and edge n - 6 is its
    // first edge. A search that called itself once per vertex would nest about 100000 calls deep
    // here.
    graph.addEdge(n - 1, n - 6);
    EXPECT_EQ(graph.sssrCount(), 1);
    EXPECT_EQ(graph.vertexSmallestRingSize(n - 1), 6);
    EXPECT_EQ(graph.vertexSmallestRingSize(n - 7), 0);
    EXPECT_EQ(graph.getEdgeTopology(n - 7), 2);
    EXPECT_EQ(graph.getEdgeTopology(n - 6), 1);
    EXPECT_EQ(graph.countComponents(), 1);
}

} // namespace
} // namespace tarvic
