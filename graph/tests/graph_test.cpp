// Graph editing, index reuse, neighbour order, lookups and paths.
#include "graph/graph.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace testing_graphs;

// Collects the live indices the range loop visits. Freed slots are skipped, so the result can be
// shorter than vertexEnd().
std::vector<int> vertexLoop(const Graph& graph)
{
    std::vector<int> result;
    for (int v : graph.vertices())
        result.push_back(v);
    return result;
}

// The same for edges, to compare the loop with edgeBegin(), edgeEnd() and edgeCount().
std::vector<int> edgeLoop(const Graph& graph)
{
    std::vector<int> result;
    for (int e : graph.edges())
        result.push_back(e);
    return result;
}

// With no slots, begin equals end and the range loops must not run at all.
TEST(GraphTest, EmptyGraphHasNoSlots)
{
    Graph graph;
    EXPECT_EQ(0, graph.vertexBegin());
    EXPECT_EQ(0, graph.vertexEnd());
    EXPECT_EQ(0, graph.edgeBegin());
    EXPECT_EQ(0, graph.edgeEnd());
    EXPECT_EQ(0, graph.vertexCount());
    EXPECT_EQ(0, graph.edgeCount());
    EXPECT_THAT(vertexLoop(graph), IsEmpty());
    EXPECT_THAT(edgeLoop(graph), IsEmpty());
}

// Every failing edit raises and leaves the graph as it was.
TEST(GraphTest, FailedEditsChangeNothing)
{
    // One failing edit with the exact text it must raise.
    struct Case
    {
        const char* name;
        std::function<void(Graph&)> edit;
        const char* message;
    };
    // The setup below leaves six vertex slots with slot 4 free, and edge slot 1 free. Index 4 is
    // thus inside the array but unused and raises the pool error, while index 9 lies outside and
    // raises the array error. Both ends of a new edge are tried, since either may be the bad one.
    const Case cases[] = {
        {"loop edge", [](Graph& g) { g.addEdge(3, 3); }, "graph: can't have loop-edge on vertex 3"},
        {"reversed duplicate", [](Graph& g) { g.addEdge(2, 1); }, "graph: already have edge between vertices 2 and 1"},
        {"same duplicate", [](Graph& g) { g.addEdge(1, 2); }, "graph: already have edge between vertices 1 and 2"},
        {"free end", [](Graph& g) { g.addEdge(0, 4); }, "pool: access to unused element 4"},
        {"free beg", [](Graph& g) { g.addEdge(4, 0); }, "pool: access to unused element 4"},
        {"end out of range", [](Graph& g) { g.addEdge(0, 9); }, "array: invalid index 9 (size=6)"},
        {"remove free edge", [](Graph& g) { g.removeEdge(1); }, "pool: access to unused element 1"},
        {"remove free vertex", [](Graph& g) { g.removeVertex(4); }, "pool: access to unused element 4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph graph;
        build(graph, 6, {{1, 2}, {0, 3}, {0, 5}});
        // Opens a hole in the edge slots: two edges remain, yet edgeEnd() stays 3. Vertex 0 keeps
        // 5 as its one neighbour.
        graph.removeEdge(1);
        graph.removeVertex(4);
        EXPECT_EQ(c.message, errorOf([&] { c.edit(graph); }));
        // Vertices 0, 1, 2, 3 and 5 are live. The neighbour lists are checked as well as the
        // counts, because an edit that failed halfway could have linked one end already.
        EXPECT_EQ(5, graph.vertexCount());
        EXPECT_EQ(2, graph.edgeCount());
        EXPECT_EQ(3, graph.edgeEnd());
        EXPECT_THAT(neighbours(graph, 0), ElementsAre(5));
        EXPECT_THAT(neighbours(graph, 1), ElementsAre(2));
        EXPECT_THAT(neighbours(graph, 2), ElementsAre(1));
        // The free edge slot is still the one the next add takes.
        EXPECT_EQ(1, graph.addEdge(0, 1));
    }
}

TEST(GraphTest, NewEdgeComesLastEvenWithSmallerIndex)
{
    Graph graph;
    build(graph, 5, {{0, 1}, {0, 2}, {0, 3}});
    EXPECT_THAT(neighbours(graph, 0), ElementsAre(1, 2, 3));

    // This is edge 1, the middle entry in the list of vertex 0.
    int removed = graph.findEdgeIndex(0, 2);
    graph.removeEdge(removed);
    int added = graph.addEdge(0, 4);
    EXPECT_EQ(removed, added);
    // The new edge took index 1 again, but its neighbour is listed last. Order by edge index would
    // give 1, 4, 3.
    EXPECT_THAT(neighbours(graph, 0), ElementsAre(1, 3, 4));
    EXPECT_THAT(neighbours(graph, 4), ElementsAre(0));
}

// Removing a vertex lowers the count but not vertexEnd(), so the other indices stay as they are.
// The next addVertex() fills the hole instead of growing the array.
TEST(GraphTest, FreedVertexSlotIsReused)
{
    Graph graph;
    build(graph, 3, {});
    graph.removeVertex(1);
    EXPECT_EQ(3, graph.vertexEnd());
    EXPECT_EQ(2, graph.vertexCount());
    EXPECT_THAT(vertexLoop(graph), ElementsAre(0, 2));
    EXPECT_FALSE(graph.hasVertex(1));
    EXPECT_EQ(1, graph.addVertex());
    EXPECT_EQ(3, graph.vertexEnd());
}

TEST(GraphTest, RemovedVertexFreesEdgesInAdjacencyOrder)
{
    Graph graph;
    // Vertex 0 starts without edges; the chain over vertices 1 to 9 only fills the edge slots 0 to
    // 7.
    build(graph, 10, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}});
    // Free 7, 2, 5 so that vertex 0 gets e5, e2, e7 in this order.
    graph.removeEdge(7);
    graph.removeEdge(2);
    graph.removeEdge(5);
    // The slot freed last is taken first: freed as 7, 2, 5, they come back as 5, 2, 7.
    EXPECT_EQ(5, graph.addEdge(0, 1));
    EXPECT_EQ(2, graph.addEdge(0, 5));
    EXPECT_EQ(7, graph.addEdge(0, 9));

    // Frees e5, e2 and e7 in the order of the neighbour list, so the adds below must get 7, 2, 5.
    // Freeing by rising index would hand back 7, 5, 2 instead.
    graph.removeVertex(0);
    EXPECT_EQ(5, graph.edgeCount());
    EXPECT_THAT(neighbours(graph, 1), ElementsAre(2));
    EXPECT_EQ(7, graph.addEdge(1, 3));
    EXPECT_EQ(2, graph.addEdge(1, 4));
    EXPECT_EQ(5, graph.addEdge(1, 5));
}

TEST(GraphTest, RemoveAllEdgesKeepsVertices)
{
    Graph graph;
    build(graph, 4, {{0, 1}, {1, 2}, {2, 3}});
    // Makes a hole at vertex 0 first, to show that removeAllEdges() neither fills it nor renumbers
    // the vertices.
    graph.removeVertex(0);
    graph.removeAllEdges();
    EXPECT_THAT(vertexLoop(graph), ElementsAre(1, 2, 3));
    // Unlike removing edges one at a time, this drops the slots too, so edge numbering restarts at
    // 0. The degree check shows that the neighbour lists were emptied with them.
    EXPECT_EQ(0, graph.edgeEnd());
    EXPECT_EQ(0, graph.getVertex(2).degree());
    EXPECT_EQ(0, graph.addEdge(3, 1));
}

TEST(GraphTest, ClearRestartsNumbering)
{
    Graph graph;
    build(graph, 3, {{0, 1}, {1, 2}});
    // Both kinds of slots go, not just their contents, so new vertices and edges are numbered as
    // in a new graph.
    graph.clear();
    EXPECT_EQ(0, graph.vertexEnd());
    EXPECT_EQ(0, graph.edgeEnd());
    EXPECT_EQ(0, graph.addVertex());
    EXPECT_EQ(1, graph.addVertex());
    EXPECT_EQ(0, graph.addEdge(0, 1));
}

TEST(GraphTest, SwapEdgeEndsKeepsAdjacency)
{
    Graph graph;
    build(graph, 3, {{0, 1}, {1, 2}});
    // Edge 1 turns from 1-2 into 2-1. Its index and its place in the neighbour lists must not
    // move.
    graph.swapEdgeEnds(1);
    EXPECT_EQ(2, graph.getEdge(1).beg);
    EXPECT_EQ(1, graph.getEdge(1).end);
    // The vertex is the first argument and the edge the second. Vertex 1 lies on edge 1 and gets
    // the other end, 2; vertex 0 does not lie on it and gets -1.
    EXPECT_EQ(2, graph.getEdgeEnd(1, 1));
    EXPECT_EQ(-1, graph.getEdgeEnd(0, 1));
    EXPECT_THAT(neighbours(graph, 1), ElementsAre(0, 2));
}

TEST(GraphTest, Lookups)
{
    Graph graph;
    build(graph, 4, {{0, 1}, {2, 0}});
    graph.removeVertex(3);
    // Edge 1 was added as 2-0 and is found from either end.
    EXPECT_EQ(1, graph.findEdgeIndex(0, 2));
    EXPECT_EQ(1, graph.findEdgeIndex(2, 0));
    EXPECT_EQ(-1, graph.findEdgeIndex(1, 2));
    EXPECT_TRUE(graph.haveEdge(1, 0));
    EXPECT_FALSE(graph.haveEdge(1, 2));
    // A missing edge between live vertices is an answer, -1, but asking about a freed vertex is an
    // error. hasVertex() accepts a freed slot and raises only for an index past the array.
    EXPECT_EQ("pool: access to unused element 3", errorOf([&] { graph.findEdgeIndex(3, 0); }));
    EXPECT_EQ("array: invalid index 4 (size=4)", errorOf([&] { graph.hasVertex(4); }));

    const Vertex& v0 = graph.getVertex(0);
    EXPECT_EQ(2, v0.degree());
    // A slot is a position in this vertex's neighbour list, not a vertex or edge index. It must be
    // checked for -1 before neiEdge() takes it.
    int slot = v0.findNeiVertex(2);
    ASSERT_NE(-1, slot);
    EXPECT_EQ(1, v0.neiEdge(slot));
    EXPECT_EQ(slot, v0.findNeiEdge(1));
    // These searches compare numbers within the list, so an index that names no live vertex or
    // edge gives -1 rather than an error.
    EXPECT_EQ(-1, v0.findNeiVertex(3));
    EXPECT_EQ(-1, v0.findNeiEdge(5));
    // The end value is shared by every vertex.
    EXPECT_EQ(v0.neiEnd(), graph.getVertex(1).neiEnd());
}

TEST(GraphTest, EdgeFindOtherEnd)
{
    // An Edge works without a graph; a vertex that is neither end gives -1.
    Edge edge = {4, 7};
    EXPECT_EQ(7, edge.findOtherEnd(4));
    EXPECT_EQ(4, edge.findOtherEnd(7));
    EXPECT_EQ(-1, edge.findOtherEnd(5));
}

TEST(GraphTest, FindPathListsEdgesFromTheFromEnd)
{
    // The path holds edge indices, with the edge at `from` first, so swapping the two ends
    // reverses the list.
    struct Case
    {
        int from, where;
        bool found;
        std::vector<int> path;
    };
    // Chain 0-1-2 (e0, e1), square 3-4-5-6 (e2..e5), vertex 7 alone.
    const Case cases[] = {
        {0, 2, true, {0, 1}},
        {2, 0, true, {1, 0}},
        {1, 1, true, {}},
        {0, 7, false, {}},
        // The search runs from `where`; the first discoverer of a vertex is
        // its parent, so both directions go through 4.
        {5, 3, true, {3, 2}},
        {3, 5, true, {2, 3}},
    };
    Graph graph;
    build(graph, 8, {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {5, 6}, {6, 3}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.where);
        Array<int> path;
        // A leftover entry shows that findPath() empties the array, also when there is no path or
        // when both ends are the same vertex.
        path.push(99);
        EXPECT_EQ(c.found, graph.findPath(c.from, c.where, path));
        EXPECT_EQ(c.path, toVector(path));
    }
}

TEST(GraphTest, FilterVerticesAndEdges)
{
    struct Case
    {
        const char* name;
        bool null_filter;
        int type;
        std::vector<int> vertices;
        std::vector<int> edges;
    };
    const Case cases[] = {
        {"no filter", true, 0, {0, 1, 3, 4}, {0, 2}},
        {"equal", false, 0, {1, 4}, {2}},
        {"not equal", false, 1, {0, 3}, {0}},
        {"other type keeps all", false, 2, {0, 1, 3, 4}, {0, 2}},
    };
    Graph graph;
    // Edges 0 (0-1) and 2 (3-4) survive the removal of vertex 2; edge 1 goes with it.
    build(graph, 5, {{0, 1}, {1, 2}, {3, 4}});
    graph.removeVertex(2);
    // The same array is read by vertex index and then by edge index. Slot 2 holds 5, but vertex 2
    // is gone and must not appear under "equal", while edge 2 is live and must.
    const int values[] = {0, 5, 5, 0, 5};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int* filter = c.null_filter ? nullptr : values;
        Array<int> result;
        // The stale 42 must vanish, and filterEdges() in turn must clear the vertices left by the
        // first call.
        result.push(42);
        Graph::filterVertices(graph, filter, c.type, 5, result);
        EXPECT_EQ(c.vertices, toVector(result));
        Graph::filterEdges(graph, filter, c.type, 5, result);
        EXPECT_EQ(c.edges, toVector(result));
    }
}

// Exposes the cache flags, which the cache queries read.
class CacheFlagsGraph : public Graph
{
public:
    // Sets the flags without filling any cache, so no cached query may run on such a graph.
    void validateAll()
    {
        _topology_valid = _rings_valid = _components_valid = true;
    }
    // The order is topology, rings, components, which the flags in the case table follow.
    std::vector<bool> flags() const
    {
        return {_topology_valid, _rings_valid, _components_valid};
    }
};

TEST(GraphTest, EditsMarkCachesStale)
{
    struct Case
    {
        const char* name;
        std::function<void(CacheFlagsGraph&)> edit;
        std::vector<bool> flags;
    };
    // The graph is the chain 0-1-2, so adding 0-2 succeeds and adding 0-1 fails as a duplicate. A
    // failed edit must leave the caches valid, and so does swapping ends, which changes no
    // connection.
    const Case cases[] = {
        {"addEdge", [](CacheFlagsGraph& g) { g.addEdge(0, 2); }, {false, false, false}},
        {"removeEdge", [](CacheFlagsGraph& g) { g.removeEdge(0); }, {false, false, false}},
        {"removeVertex", [](CacheFlagsGraph& g) { g.removeVertex(2); }, {false, false, false}},
        {"removeAllEdges", [](CacheFlagsGraph& g) { g.removeAllEdges(); }, {false, false, false}},
        {"clear", [](CacheFlagsGraph& g) { g.clear(); }, {false, false, false}},
        {"swapEdgeEnds", [](CacheFlagsGraph& g) { g.swapEdgeEnds(0); }, {true, true, true}},
        // A new vertex has no entry in the vertex-indexed ring and component
        // tables; edge topologies stay right.
        {"addVertex", [](CacheFlagsGraph& g) { g.addVertex(); }, {true, false, false}},
        {"failed addEdge", [](CacheFlagsGraph& g) { errorOf([&] { g.addEdge(0, 1); }); }, {true, true, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CacheFlagsGraph graph;
        build(graph, 3, {{0, 1}, {1, 2}});
        // Must follow build(), whose own edits mark the caches stale.
        graph.validateAll();
        c.edit(graph);
        EXPECT_EQ(c.flags, graph.flags());
    }

    CacheFlagsGraph source, target;
    build(source, 2, {{0, 1}});
    // The target is valid while still empty. Cloning replaces its contents, so flags left true
    // would vouch for the old graph.
    target.validateAll();
    target._cloneGraph_KeepIndices(source);
    EXPECT_EQ(std::vector<bool>({false, false, false}), target.flags());
}

} // namespace
} // namespace tarvic
