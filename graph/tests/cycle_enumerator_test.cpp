// Cycle enumeration: every simple cycle once, length bounds, the vertex
// callback and stopping from the cycle callback.
#include "graph/cycle_enumerator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "graph/filter.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using namespace testing_graphs;

// Runs a cycle search over graphs whose rings are known and checks what comes back by count,
// length and vertex order. enumerate() hangs collect() and a new Found on the enumerator,
// process() then calls collect() for each cycle, and collect() checks the cycle and files it in
// the Found behind the untyped context pointer. The tests compare by_length, vertex_lists or calls
// with the expected values. As calls is at least 1 when it is compared, a stop_after of -1 lets
// the search run to its end.
struct Found
{
    std::vector<std::vector<int>> vertex_lists;
    // Keyed by edges, not vertices, because different cycles can pass through the same vertices:
    // the cube's six 8-cycles all visit its eight vertices.
    std::set<std::vector<int>> edge_sets;
    std::map<int, int> by_length;
    int calls = 0;
    int stop_after = -1;
};

// Returning false stops the search, which happens on the call whose number is stop_after. The
// checks are EXPECT, since ASSERT works only in functions returning void, so a bad cycle is
// reported and still recorded.
bool collect(Graph& graph, const Array<int>& vertices, const Array<int>& edges, void* context)
{
    Found& found = *static_cast<Found*>(context);
    found.calls++;
    EXPECT_EQ(vertices.size(), edges.size());
    // edges[k] joins vertices[k] and vertices[k + 1], the last one closes.
    for (int k = 0; k < edges.size(); k++)
    {
        const Edge& edge = graph.getEdge(edges[k]);
        int next = vertices[(k + 1) % vertices.size()];
        EXPECT_EQ(next, edge.findOtherEnd(vertices[k]));
    }
    // Once sorted, the edge list no longer depends on the start vertex or the direction of the
    // walk, so the same ring met in another form still collides in the set.
    std::vector<int> sorted = toVector(edges);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(found.edge_sets.insert(sorted).second) << "cycle reported twice";
    found.vertex_lists.push_back(toVector(vertices));
    found.by_length[vertices.size()]++;
    return found.calls != found.stop_after;
}

// The context points at a local of this call, so the enumerator needs a new context before
// process() runs again.
Found enumerate(CycleEnumerator& enumerator, bool* stopped = nullptr)
{
    Found found;
    enumerator.cb_handle_cycle = collect;
    enumerator.context = &found;
    bool result = enumerator.process();
    if (stopped != nullptr)
        *stopped = result;
    return found;
}

void buildCube(Graph& graph)
{
    build(graph, 8,
          {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}});
}

// Two six-rings sharing the edge 0-5.
void buildFusedRings(Graph& graph)
{
    // The shared edge makes a third cycle, the outer ring of 6 + 6 - 2 = 10 edges.
    build(graph, 10, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 0}});
}

TEST(CycleEnumeratorTest, CubeHasTwentyEightCycles)
{
    Graph graph;
    buildCube(graph);
    CycleEnumerator enumerator(graph);
    // Starts as true so that the check below passes only if process() really returned false.
    bool stopped = true;
    Found found = enumerate(enumerator, &stopped);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(28, found.calls);
    // The 6-cycles are 12 pairs of adjacent faces (4 + 4 - 2 edges) and 4 cycles around opposite
    // corners.
    EXPECT_EQ((std::map<int, int>{{4, 6}, {6, 16}, {8, 6}}), found.by_length);
}

struct BoundsCase
{
    const char* name;
    int min_length;
    int max_length; // -1: default
    std::map<int, int> by_length;
};

TEST(CycleEnumeratorTest, FusedRingsWithinBounds)
{
    // Both bounds are inclusive: 6 to 6 still finds the two six-rings.
    const BoundsCase cases[] = {
        {"defaults", 0, -1, {{6, 2}, {10, 1}}},
        {"min 7", 7, -1, {{10, 1}}},
        {"max 9", 0, 9, {{6, 2}}},
        {"max 5", 0, 5, {}},
        {"min 6 max 6", 6, 6, {{6, 2}}},
    };
    for (const BoundsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph graph;
        buildFusedRings(graph);
        CycleEnumerator enumerator(graph);
        enumerator.min_length = c.min_length;
        if (c.max_length >= 0)
            enumerator.max_length = c.max_length;
        EXPECT_EQ(c.by_length, enumerate(enumerator).by_length);
    }
}

TEST(CycleEnumeratorTest, RingListsItsVerticesFromTheDeeperEnd)
{
    Graph graph;
    build(graph, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    CycleEnumerator enumerator(graph);
    Found found = enumerate(enumerator);
    // The tree is 0-1-2-3; the non-tree edge 3-0 is met from 3.
    EXPECT_THAT(found.vertex_lists, ElementsAre(std::vector<int>{3, 0, 1, 2}));
}

TEST(CycleEnumeratorTest, TreeReportsNothing)
{
    Graph graph;
    build(graph, 5, {{0, 1}, {1, 2}, {1, 3}, {3, 4}});
    CycleEnumerator enumerator(graph);
    bool stopped = true;
    Found found = enumerate(enumerator, &stopped);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(0, found.calls);
}

TEST(CycleEnumeratorTest, CallbackStopsAtOnce)
{
    Graph graph;
    buildCube(graph);
    CycleEnumerator enumerator(graph);
    // Set up by hand because enumerate() makes its own Found, which never asks to stop.
    Found found;
    found.stop_after = 1;
    enumerator.cb_handle_cycle = collect;
    enumerator.context = &found;
    EXPECT_TRUE(enumerator.process());
    EXPECT_EQ(1, found.calls);
}

bool rejectVertex7(Graph& /*graph*/, int vertex, void* /*context*/)
{
    return vertex != 7;
}

// Rejecting a vertex removes every cycle through it, whether it is an end of
// a non-tree edge or inside a path, without stopping the rest.
TEST(CycleEnumeratorTest, VertexCallbackAndFilterRemoveCycles)
{
    Graph graph;
    buildFusedRings(graph);
    CycleEnumerator by_callback(graph);
    by_callback.cb_check_vertex = rejectVertex7;
    // Vertex 7 lies on the second six-ring and on the outer ten-ring, so only 0-1-2-3-4-5 is left.
    EXPECT_EQ((std::map<int, int>{{6, 1}}), enumerate(by_callback).by_length);

    Filter filter;
    // The filter must span the vertex indices before a single one is hidden.
    filter.initAll(graph.vertexEnd());
    filter.hide(7);
    CycleEnumerator by_filter(graph);
    by_filter.vertex_filter = &filter;
    EXPECT_EQ((std::map<int, int>{{6, 1}}), enumerate(by_filter).by_length);

    Graph cube;
    buildCube(cube);
    CycleEnumerator cube_enumerator(cube);
    cube_enumerator.cb_check_vertex = rejectVertex7;
    Found found = enumerate(cube_enumerator);
    // Without vertex 7 the cube keeps the cycles of the 7-vertex graph left.
    for (const std::vector<int>& cycle : found.vertex_lists)
        EXPECT_EQ(cycle.end(), std::find(cycle.begin(), cycle.end(), 7));
    // Three faces remain, all meeting at vertex 1. Each two of them share an edge and give a
    // 6-cycle, and the three together give the fourth.
    EXPECT_EQ((std::map<int, int>{{4, 3}, {6, 4}}), found.by_length);
}

// The path search runs on flat arrays, so a long ring needs no deep calls.
TEST(CycleEnumeratorTest, LongRing)
{
    const int n = 50000;
    Graph graph;
    buildChain(graph, n);
    graph.addEdge(n - 1, 0);
    CycleEnumerator enumerator(graph);
    Found found = enumerate(enumerator);
    EXPECT_EQ((std::map<int, int>{{n, 1}}), found.by_length);
}

} // namespace
} // namespace tarvic
