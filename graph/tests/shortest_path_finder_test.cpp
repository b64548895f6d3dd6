// Breadth-first shortest paths with checks.
#include "graph/shortest_path_finder.h"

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

// One search and its expected result. When found is false both lists are empty, so such a row also
// checks that a failed search clears its outputs.
struct PathCase
{
    const char* name;
    int from, to;
    bool found;
    std::vector<int> vertices;
    std::vector<int> edges;
};

TEST(ShortestPathFinderTest, FirstShortestPathFromTheTarget)
{
    // Ring 0-1-2-3 (edges 0..3) with the tail 3-4 (edge 4).
    Graph graph;
    build(graph, 5, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 4}});
    const PathCase cases[] = {
        // Searched from 2: 1 comes before 3 in 2's list, so 0 is reached via 1.
        {"across the ring", 0, 2, true, {0, 1, 2}, {0, 1}},
        {"adjacent", 0, 1, true, {0, 1}, {0}},
        {"through the tail", 4, 1, true, {4, 3, 0, 1}, {4, 3, 0}},
        {"same vertex", 2, 2, false, {}, {}},
    };
    // One finder serves all the rows, so a result must not depend on what an earlier search left
    // in it.
    ShortestPathFinder finder(graph);
    for (const PathCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Array<int> vertices, edges;
        // The 9 is stale content: find has to replace the lists, not append to them, even when it
        // returns false.
        vertices.push(9);
        edges.push(9);
        EXPECT_EQ(finder.find(vertices, edges, c.from, c.to), c.found);
        EXPECT_THAT(toVector(vertices), ElementsAreArray(c.vertices));
        EXPECT_THAT(toVector(edges), ElementsAreArray(c.edges));
    }
}

// Accepts every vertex except the one whose index context points to. The index is read at each
// call, so the int must outlive the search.
bool rejectVertex(const Graph&, int v, void* context)
{
    return v != *static_cast<int*>(context);
}

bool rejectEdge(const Graph&, int e, void* context)
{
    return e != *static_cast<int*>(context);
}

TEST(ShortestPathFinderTest, Checks)
{
    // Triangle 0-1-2 and the bridge 2-3 (edge 3).
    Graph graph;
    build(graph, 4, {{0, 1}, {1, 2}, {2, 0}, {2, 3}});
    Array<int> vertices, edges;

    ShortestPathFinder no_from(graph);
    int from = 0;
    no_from.cb_check_vertex = rejectVertex;
    no_from.check_vertex_context = &from;
    EXPECT_FALSE(no_from.find(vertices, edges, 0, 1));

    // With edge 0 hidden, 0 reaches 1 by edge 2 to vertex 2 and then by edge 1.
    ShortestPathFinder detour(graph);
    int direct = 0;
    detour.cb_check_edge = rejectEdge;
    detour.check_edge_context = &direct;
    EXPECT_TRUE(detour.find(vertices, edges, 0, 1));
    EXPECT_THAT(toVector(vertices), ElementsAre(0, 2, 1));
    EXPECT_THAT(toVector(edges), ElementsAre(2, 1));

    // Only the context changes. Edge 3 is vertex 3's sole link, so the search fails and must empty
    // the lists filled by the detour.
    int bridge = 3;
    detour.check_edge_context = &bridge;
    EXPECT_FALSE(detour.find(vertices, edges, 3, 0));
    EXPECT_EQ(vertices.size(), 0);
    EXPECT_EQ(edges.size(), 0);
}

TEST(ShortestPathFinderTest, OneSlotGraphCannotSearch)
{
    Graph graph;
    graph.addVertex();
    ShortestPathFinder finder(graph);
    Array<int> vertices, edges;
    EXPECT_TARVIC_ERROR(finder.find(vertices, edges, 0, 0), QueueError, "queue: queue is full");
}

} // namespace
} // namespace tarvic
