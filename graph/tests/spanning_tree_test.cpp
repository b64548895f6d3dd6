// Spanning forest: non-tree edges, filters and ring-edge marks.
#include "graph/spanning_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph/filter.h"
#include "graph/graph.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace testing_graphs;

// A graph, at most one hidden vertex and one hidden edge, and the expected marks. An edge's place
// in edges is its index, and marks has one entry for each of them, hidden ones included.
struct MarkCase
{
    const char* name;
    int vertices;
    std::initializer_list<std::pair<int, int>> edges;
    int hidden_vertex; // -1: no vertex filter
    int hidden_edge;   // -1: no edge filter
    std::vector<int> marks;
};

TEST(SpanningTreeTest, MarksExactlyTheEdgesOnCycles)
{
    // In the vertex filter row, hiding 3 takes edges 2 and 3 away and leaves the triangle 0-1-2 on
    // edges 0, 1 and 4. In the edge filter row, hiding edge 2 opens the only ring, so nothing is
    // marked.
    const MarkCase cases[] = {
        {"no edges", 3, {}, -1, -1, {}},
        {"ring of five", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}, -1, -1, {1, 1, 1, 1, 1}},
        // Triangles 0-1-2 and 5-6-7 joined by the chain 2-3-4-5.
        {"rings joined by a chain",
         8,
         {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 5}},
         -1,
         -1,
         {1, 1, 1, 0, 0, 0, 1, 1, 1}},
        // Two squares sharing the edge 1-2 with a pendant 5-6, and apart
        // from them a triangle 7-8-9 with the tail 9-10: the counts of
        // one tree must not leak into the next.
        {"fused rings and a second tree",
         11,
         {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 4}, {4, 5}, {5, 2}, {5, 6}, {7, 8}, {8, 9}, {9, 7}, {9, 10}},
         -1,
         -1,
         {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0}},
        {"vertex filter breaks a ring", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}}, 3, -1, {1, 1, 0, 0, 1}},
        {"edge filter breaks a ring", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, -1, 2, {0, 0, 0, 0}},
    };
    for (const MarkCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph graph;
        build(graph, c.vertices, c.edges);
        Filter vertex_filter, edge_filter;
        vertex_filter.initAll(graph.vertexEnd());
        edge_filter.initAll(graph.edgeEnd());
        if (c.hidden_vertex >= 0)
            vertex_filter.hide(c.hidden_vertex);
        if (c.hidden_edge >= 0)
            edge_filter.hide(c.hidden_edge);

        // A filter is passed just where the row hides something; the other rows run with null,
        // which means no filtering.
        SpanningTree tree(graph, c.hidden_vertex >= 0 ? &vertex_filter : nullptr, c.hidden_edge >= 0 ? &edge_filter : nullptr);
        // markAllEdgesInCycles gets a bare pointer and indexes it by graph edge, so the array
        // needs edgeEnd() entries. It writes the given value for cycle edges, and the zeros set
        // here remain for the rest.
        std::vector<int> marks(graph.edgeEnd(), 0);
        tree.markAllEdgesInCycles(marks.data(), 1);
        EXPECT_THAT(marks, ElementsAreArray(c.marks));
    }
}

TEST(SpanningTreeTest, NonTreeEdgesAreMetFromTheDeeperEnd)
{
    // Square 0-1-2-3 with the chord 1-3 and a separate triangle 4-5-6 behind
    // a hole at vertex slot 7 being free.
    Graph graph;
    build(graph, 8, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 3}, {4, 5}, {5, 6}, {6, 4}});
    graph.removeVertex(7);

    SpanningTree tree(graph, nullptr, nullptr);
    // Depth first from 0: 0-1-2-3, then 3 sees 0 (edge 3) and 1 (edge 4);
    // the second tree starts at 4: 4-5-6, and 6 sees 4 (edge 7).
    ASSERT_EQ(tree.getEdgesNum(), 3);
    struct Expected
    {
        int beg, end, ext_edge;
    } expected[] = {{3, 0, 3}, {3, 1, 4}, {6, 4, 7}};
    for (int i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        // ext_beg, ext_end and ext_edge are indices in the graph, while beg and end are the tree's
        // own vertex numbers. getExtVertexIndex turns the latter into the former.
        const SpanningTree::ExtEdge& ext = tree.getExtEdge(i);
        EXPECT_EQ(ext.ext_beg, expected[i].beg);
        EXPECT_EQ(ext.ext_end, expected[i].end);
        EXPECT_EQ(ext.ext_edge, expected[i].ext_edge);
        EXPECT_EQ(tree.getExtVertexIndex(ext.beg), ext.ext_beg);
        EXPECT_EQ(tree.getExtVertexIndex(ext.end), ext.ext_end);
    }
    // The argument is a graph index, but the degree counts tree edges. Vertex 0 has two edges in
    // the graph and one in the tree, as edge 3 was left out.
    EXPECT_EQ(tree.getVertexFromExtIdx(0).degree(), 1);
    EXPECT_EQ(tree.getVertexFromExtIdx(4).degree(), 1);
}

TEST(SpanningTreeTest, FilteredTreeNumbersAcceptedVerticesInOrder)
{
    Graph graph;
    build(graph, 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 2}});
    Filter vertex_filter;
    vertex_filter.initAll(5);
    // Hiding 1 cuts 0 off from the rest. The accepted vertices 0, 2, 3, 4 become 0, 1, 2, 3 in the
    // tree, so the closing edge 4-2 is expected below as 3 to 1.
    vertex_filter.hide(1);

    SpanningTree tree(graph, &vertex_filter, nullptr);
    EXPECT_EQ(tree.getExtVertexIndex(0), 0);
    EXPECT_EQ(tree.getExtVertexIndex(1), 2);
    EXPECT_EQ(tree.getExtVertexIndex(3), 4);
    ASSERT_EQ(tree.getEdgesNum(), 1);
    EXPECT_EQ(tree.getExtEdge(0).ext_edge, 4);
    EXPECT_EQ(tree.getExtEdge(0).beg, 3);
    EXPECT_EQ(tree.getExtEdge(0).end, 1);
}

TEST(SpanningTreeTest, AddEdgeRecordsTheGraphEdge)
{
    Graph graph;
    build(graph, 3, {{0, 1}, {1, 2}, {2, 0}});
    SpanningTree tree(graph, nullptr, nullptr);
    ASSERT_EQ(tree.getEdgesNum(), 1);
    // Taken by value, not by reference, so that ext does not depend on the tree's storage while
    // addEdge changes the tree.
    const SpanningTree::ExtEdge ext = tree.getExtEdge(0);
    tree.addEdge(ext.beg, ext.end, ext.ext_edge);
    // Tree edges 0 and 1 came from the search, 2 from addEdge.
    EXPECT_EQ(tree.getExtEdgeIndex(2), 2);
    // Vertex 2 had the tree edge to 1 from the search; the added edge to 0 makes it two.
    EXPECT_EQ(tree.getVertexFromExtIdx(2).degree(), 2);
}

TEST(SpanningTreeTest, LongChainEndingInARingNeedsNoDeepCallStack)
{
    const int n = 200000;
    Graph graph;
    buildChain(graph, n);
    // This closes a ring of the last four vertices: chain edges n - 4, n - 3 and n - 2 plus the
    // new edge. Edge n - 5 leads into the ring without being part of it.
    int closing = graph.addEdge(n - 1, n - 4);

    SpanningTree tree(graph, nullptr, nullptr);
    std::vector<int> marks(graph.edgeEnd(), 0);
    tree.markAllEdgesInCycles(marks.data(), 1);
    int marked = 0;
    for (int m : marks)
        marked += m;
    EXPECT_EQ(marked, 4);
    EXPECT_EQ(marks[closing], 1);
    EXPECT_EQ(marks[n - 2], 1);
    EXPECT_EQ(marks[n - 5], 0);
}

} // namespace
} // namespace tarvic
