// Subgraphs, clones, merges and edge translation between graphs.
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
using namespace testing_graphs;

// Vertex slots 0, 2, 5 used, 1, 3, 4 free; edges e0 = (5, 0), e1 = (2, 5).
class SparseSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        build(source, 6, {{5, 0}, {2, 5}});
        source.removeVertex(1);
        source.removeVertex(3);
        source.removeVertex(4);
    }
    Graph source;
};

TEST_F(SparseSource, CloneRenumbersWithoutHoles)
{
    Graph target;
    Array<int> mapping;
    target.cloneGraph(source, &mapping);
    // The mapping has an entry for each source slot, free ones included. The used slots 0, 2 and 5
    // become 0, 1 and 2 in ascending order, and the free ones get -1.
    EXPECT_THAT(toVector(mapping), ElementsAre(0, -1, 1, -1, -1, 2));
    EXPECT_EQ(3, target.vertexEnd());
    EXPECT_EQ(2, target.edgeCount());
    // Orientation kept: (5, 0) becomes (2, 0).
    EXPECT_EQ(2, target.getEdge(0).beg);
    EXPECT_EQ(0, target.getEdge(0).end);
    EXPECT_EQ(1, target.getEdge(1).beg);
    EXPECT_EQ(2, target.getEdge(1).end);
}

TEST_F(SparseSource, KeepIndicesCopiesSlotsAndHoles)
{
    // With edge 0 gone the edge slots have a hole as well, so the copy must reproduce free slots
    // of both kinds.
    source.removeEdge(0);
    Graph target;
    target._cloneGraph_KeepIndices(source);
    // vertexEnd() and edgeEnd() count slots including the free ones, unlike vertexCount() and
    // edgeCount(). Equal ends mean that old indexes remain usable in the copy.
    EXPECT_EQ(source.vertexEnd(), target.vertexEnd());
    EXPECT_EQ(source.edgeEnd(), target.edgeEnd());
    for (int v = 0; v < source.vertexEnd(); v++)
        EXPECT_EQ(source.hasVertex(v), target.hasVertex(v)) << "vertex " << v;
    EXPECT_FALSE(target.hasEdge(0));
    EXPECT_EQ(2, target.getEdge(1).beg);
    EXPECT_EQ(5, target.getEdge(1).end);
    EXPECT_THAT(neighbours(target, 5), ElementsAre(2));
}

TEST(GraphCopyTest, KeepIndicesOfVerticesZeroAndThreeWithEdgeTwo)
{
    Graph source;
    build(source, 4, {{1, 2}, {2, 3}, {0, 3}});
    // Removing vertices 1 and 2 also removes edges 0 and 1. Edge 2 is left behind two free edge
    // slots, and its ends 0 and 3 have two free vertex slots between them.
    source.removeVertex(1);
    source.removeVertex(2);
    ASSERT_TRUE(source.hasEdge(2));

    Graph target;
    target._cloneGraph_KeepIndices(source);
    EXPECT_EQ(4, target.vertexEnd());
    EXPECT_EQ(3, target.edgeEnd());
    EXPECT_EQ(2, target.vertexCount());
    EXPECT_TRUE(target.hasVertex(0));
    EXPECT_TRUE(target.hasVertex(3));
    EXPECT_EQ(1, target.edgeCount());
    EXPECT_TRUE(target.hasEdge(2));
    // The edge was built as (0, 3) but is found from (3, 0): the lookup ignores direction.
    EXPECT_EQ(2, target.findEdgeIndex(3, 0));
}

TEST(GraphCopyTest, KeepIndicesRefusesNonEmptyTarget)
{
    Graph source;
    build(source, 2, {{0, 1}});
    Graph target;
    target.addVertex();
    EXPECT_EQ("graph: can not _clone_KeepIndices into a non-empty graph", errorOf([&] { target._cloneGraph_KeepIndices(source); }));
    // The refusal comes before the target is changed, so its one vertex is still there.
    EXPECT_EQ(1, target.vertexCount());
}

TEST(GraphCopyTest, SubgraphFollowsListOrderAndOrientation)
{
    Graph source;
    build(source, 5, {{0, 1}, {4, 1}, {2, 3}});
    Graph target;
    Array<int> vertices, mapping;
    // The position in the list gives the new index: 4 becomes 0 and 1 becomes 1. Source edge (4,
    // 1) turns into (0, 1), and the other two edges are left out because an end is not listed.
    fill(vertices, {4, 1});
    target.makeSubgraph(source, vertices, &mapping);
    EXPECT_THAT(toVector(mapping), ElementsAre(-1, 1, -1, -1, 0));
    ASSERT_EQ(1, target.edgeCount());
    EXPECT_EQ(0, target.getEdge(0).beg);
    EXPECT_EQ(1, target.getEdge(0).end);
}

TEST(GraphCopyTest, SubgraphRefusesRepeatedVertex)
{
    Graph source;
    build(source, 6, {});
    Graph target;
    Array<int> vertices;
    fill(vertices, {2, 5, 2});
    EXPECT_EQ("graph: makeSubgraph(): repeated vertex #2", errorOf([&] { target.makeSubgraph(source, vertices, nullptr); }));
    // Vertices 2 and 5 were added before the repeat was met, and the failed call leaves them in
    // the target.
    EXPECT_EQ(2, target.vertexCount());
}

TEST(GraphCopyTest, SubgraphWithEdgeListCopiesListedEdgesOnly)
{
    Graph source;
    build(source, 4, {{0, 1}, {1, 2}, {2, 0}, {2, 3}});
    Graph target;
    Array<int> vertices, edges, mapping, edge_mapping;
    fill(vertices, {2, 0, 1});
    // The order of this list sets the new edge indexes: source edge 2 becomes 0 and source edge 0
    // becomes 1. Edge 1 joins two listed vertices but is not listed itself, so it is not copied
    // and maps to -1.
    fill(edges, {2, 0});
    target.makeSubgraph(source, vertices, &mapping, &edges, &edge_mapping);
    EXPECT_THAT(toVector(edge_mapping), ElementsAre(1, -1, 0, -1));
    EXPECT_EQ(2, target.edgeCount());
    EXPECT_EQ(0, target.getEdge(0).beg); // source (2, 0)
    EXPECT_EQ(1, target.getEdge(0).end);

    // Edge 3 is (2, 3). Vertex 2 maps to 0 and vertex 3 is not listed, which gives the pair (0,
    // -1) in the message.
    fill(edges, {0, 3});
    EXPECT_EQ("graph: _mergeWithSubgraph: edge 3 maps to (0, -1)",
              errorOf([&] { target.makeSubgraph(source, vertices, &mapping, &edges, &edge_mapping); }));
}

// The edges between mapped vertices come in ascending index whether the
// listed vertices' edges are walked (a part of a large graph) or every edge
// is (a large share of it): edges added out of order, vertices listed out
// of order and one twice.
TEST(GraphCopyTest, EdgesAmongMappedVerticesAscendWhateverTheWalk)
{
    for (int padding : {0, 100})
    {
        SCOPED_TRACE(padding);
        Graph source;
        // The padding adds vertices without edges. It changes how large a share of the graph the
        // listed vertices are, and with it the walk taken, but must not change the result.
        build(source, 6 + padding, {{4, 5}, {1, 2}, {5, 1}, {0, 1}, {2, 4}, {3, 0}, {2, 5}});
        Array<int> vertices, mapping, edges;
        fill(vertices, {5, 2, 1, 2});
        mapping.clear_resize(source.vertexEnd());
        // Resizing alone would leave the entries undefined, and collectEdgesAmong() reads them to
        // tell mapped vertices from the rest. The three mapped vertices share the value 0, since
        // being mapped is what counts here.
        mapping.fffill();
        for (int v : {1, 2, 5})
            mapping[v] = 0;
        Graph::collectEdgesAmong(source, vertices, mapping, edges);
        // Edges 1 (1, 2), 2 (5, 1) and 6 (2, 5) have both ends among 1, 2 and 5. Listing vertex 2
        // twice must not report an edge twice.
        EXPECT_THAT(toVector(edges), ElementsAre(1, 2, 6));

        // The copy adds them in that order.
        Graph target;
        Array<int> unique_vertices, vertex_mapping;
        // The repeat has to go, since makeSubgraph() refuses repeated vertices. The new indexes
        // are 5 to 0, 2 to 1 and 1 to 2.
        fill(unique_vertices, {5, 2, 1});
        target.makeSubgraph(source, unique_vertices, &vertex_mapping);
        ASSERT_EQ(3, target.edgeCount());
        EXPECT_EQ(2, target.getEdge(0).beg); // source (1, 2)
        EXPECT_EQ(1, target.getEdge(0).end);
        EXPECT_EQ(0, target.getEdge(1).beg); // source (5, 1)
        EXPECT_EQ(1, target.getEdge(2).beg); // source (2, 5)
    }
}

TEST(GraphCopyTest, SubgraphByFilter)
{
    Graph source;
    build(source, 4, {{0, 1}, {1, 2}, {2, 3}});
    const int marks[] = {1, 0, 1, 1};
    Filter filter(marks, Filter::EQ, 1);
    Graph target;
    Array<int> vertices, mapping;
    target.makeSubgraph(source, filter, &vertices, &mapping);
    EXPECT_THAT(toVector(vertices), ElementsAre(0, 2, 3));
    EXPECT_THAT(toVector(mapping), ElementsAre(0, -1, 1, 2));
    // Vertices 0, 2 and 3 pass. Vertex 1 is out and takes edges 0 and 1 with it, so just (2, 3) is
    // copied.
    EXPECT_EQ(1, target.edgeCount());

    // Both output arrays are optional. The target still holds the previous copy, and three
    // vertices afterwards show that it was replaced, not extended.
    target.makeSubgraph(source, filter, nullptr, nullptr);
    EXPECT_EQ(3, target.vertexCount());
}

// A copy lists neighbours in source edge-index order.
TEST(GraphCopyTest, CloneListsNeighboursInEdgeIndexOrder)
{
    Graph source;
    build(source, 5, {{3, 4}, {2, 3}, {2, 4}, {0, 1}});
    // Removing edge 0 frees its slot and the next edge takes it. Vertex 0 then has edge 3 to
    // vertex 1 listed before the newer edge 0 to vertex 2, so its neighbour order differs from the
    // index order.
    source.removeEdge(0);
    ASSERT_EQ(0, source.addEdge(0, 2));
    ASSERT_THAT(neighbours(source, 0), ElementsAre(1, 2));

    Graph target;
    target.cloneGraph(source, nullptr);
    // The clone adds edge 0 before the edge to vertex 1, so neighbour 2 now comes first. Code that
    // compares a graph with its clone can't rely on equal neighbour order.
    EXPECT_THAT(neighbours(target, 0), ElementsAre(2, 1));
}

TEST(GraphCopyTest, MergeTakesTheTargetsFreeSlotsFirst)
{
    Graph target;
    build(target, 8, {});
    // One free slot for two incoming vertices: the first takes slot 7, the second is appended as
    // 8. Source edge (1, 0) therefore becomes (8, 7).
    target.removeVertex(7);
    Graph source;
    build(source, 2, {{1, 0}});
    Array<int> mapping;
    target.mergeWith(source, &mapping);
    EXPECT_THAT(toVector(mapping), ElementsAre(7, 8));
    EXPECT_EQ(9, target.vertexCount());
    EXPECT_EQ(0, target.findEdgeIndex(8, 7));
    EXPECT_EQ(8, target.getEdge(0).beg);
}

// Unwritten mapping entries would keep whatever the array held before.
TEST(GraphCopyTest, EdgeSubgraphFillsEveryMappingEntry)
{
    Graph source;
    build(source, 4, {{0, 1}, {1, 2}, {2, 0}});
    // The freed slot still needs an entry, so the vertex mapping has four entries although three
    // vertices remain.
    source.removeVertex(3);
    Graph target;
    Array<int> vertices, edges, mapping, edge_mapping;
    fill(vertices, {0, 1, 2});
    fill(edges, {0});
    // The 7s stand for old contents; one that survived the call would show up as an entry left
    // unwritten.
    fill(edge_mapping, {7, 7, 7});
    fill(mapping, {7, 7, 7, 7});
    target.makeEdgeSubgraph(source, vertices, edges, &mapping, &edge_mapping);
    // All three edges have both ends listed, but just the edge in the list is copied.
    EXPECT_THAT(toVector(edge_mapping), ElementsAre(0, -1, -1));
    EXPECT_THAT(toVector(mapping), ElementsAre(0, 1, 2, -1));
    EXPECT_EQ(3, target.vertexCount());
    EXPECT_EQ(1, target.edgeCount());
}

TEST(GraphCopyTest, EdgeSubgraphErrors)
{
    Graph source;
    build(source, 3, {{0, 1}, {1, 2}});
    Graph target;
    Array<int> vertices, edges;
    // The repeat stands at position 2 while the message says #0: the number is the vertex, not its
    // place in the list.
    fill(vertices, {0, 1, 0});
    EXPECT_EQ("graph: makeEdgeSubgraph(): repeated vertex #0",
              errorOf([&] { target.makeEdgeSubgraph(source, vertices, edges, nullptr, nullptr); }));
    fill(vertices, {0, 1});
    // Edge 1 is (1, 2) and vertex 2 is not listed. Its mapping of -1 reaches the array check, so
    // the error speaks of an index and not of the edge.
    fill(edges, {1});
    EXPECT_EQ("array: invalid index -1 (size=2)", errorOf([&] { target.makeEdgeSubgraph(source, vertices, edges, nullptr, nullptr); }));
}

TEST(GraphCopyTest, EdgeMappingThroughVertexMapping)
{
    Graph a, b;
    build(a, 3, {{0, 1}, {1, 2}, {2, 0}});
    build(b, 3, {{2, 1}, {0, 2}});
    Array<int> mapping, edge_mapping;
    // Two different reasons give -1: edge 0 maps to the pair (0, 1), which b does not join, and
    // edge 1 has the unmapped end 2.
    fill(mapping, {0, 1, -1});
    EXPECT_EQ(-1, Graph::findMappedEdge(a, b, 0, mapping.ptr()));
    EXPECT_EQ(-1, Graph::findMappedEdge(a, b, 1, mapping.ptr()));

    fill(mapping, {1, 2, 0});
    // Edge 0 of a maps to (1, 2) and matches b's edge (2, 1), so direction does not matter. Edge 2
    // maps to (0, 1), which b lacks.
    EXPECT_EQ(0, Graph::findMappedEdge(a, b, 0, mapping.ptr()));
    EXPECT_EQ(1, Graph::findMappedEdge(a, b, 1, mapping.ptr()));
    EXPECT_EQ(-1, Graph::findMappedEdge(a, b, 2, mapping.ptr()));

    // Edges with an unmapped end keep their entries.
    fill(mapping, {1, 2, -1});
    fill(edge_mapping, {9, 9, 9});
    // Called on the graph the mapping leads to, with the source graph as argument. A caller who
    // needs -1 for unmapped edges must fill the array first.
    b.buildEdgeMapping(a, mapping, &edge_mapping);
    EXPECT_THAT(toVector(edge_mapping), ElementsAre(0, 9, 9));
    b.buildEdgeMapping(a, mapping, nullptr);
}

// The copies empty the target through the virtual clear.
TEST(GraphCopyTest, CopiesCallTheSubclassClear)
{
    // Counts the clears and passes them on to Graph::clear(), without which old vertices would
    // stay in the target between copies.
    struct CountingGraph : Graph
    {
        void clear() override
        {
            clears++;
            Graph::clear();
        }
        int clears = 0;
    };
    Graph source;
    build(source, 2, {{0, 1}});
    CountingGraph target;
    Array<int> vertices, edges;
    fill(vertices, {0, 1});
    target.cloneGraph(source, nullptr);
    target.makeSubgraph(source, vertices, nullptr);
    target.makeEdgeSubgraph(source, vertices, edges, nullptr, nullptr);
    EXPECT_EQ(3, target.clears);
    // A merge adds to what is there: no further clear, and the two vertices of the last copy plus
    // two new ones make four.
    target.mergeWith(source, nullptr);
    EXPECT_EQ(3, target.clears);
    EXPECT_EQ(4, target.vertexCount());
}

} // namespace
} // namespace tarvic
