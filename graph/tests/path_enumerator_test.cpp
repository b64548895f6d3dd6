// Path walk: the edges of the first depth-first path, from the end backwards.
#include "graph/path_enumerator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAreArray;
using namespace testing_graphs;

// Casts context back to the vector the test stores in the enumerator, so the two types must match.
bool collect(Graph& /*graph*/, int edge, void* context)
{
    static_cast<std::vector<int>*>(context)->push_back(edge);
    // False lets the walk go on: the chain case gets all four edges although each call returns it.
    return false;
}

// True admits a vertex. Refusing 1 in the ring leaves only 0-3-2, hence edges 2 (2-3) and 3 (3-0),
// from the end backwards.
bool rejectVertex1(Graph& /*graph*/, int vertex, void* /*context*/)
{
    return vertex != 1;
}

struct PathCase
{
    const char* name;
    int vertices;
    std::initializer_list<std::pair<int, int>> edges;
    int begin;
    int end;
    bool reject_1;
    // Edge indices, numbered by position in the edges list. Empty means that no edge may be
    // reported, as for a direct edge.
    std::vector<int> reported;
};

TEST(PathEnumeratorTest, ReportsTheFirstPathBackwards)
{
    const PathCase cases[] = {
        // Ring 0-1-2-3: the walk goes 0-1-2, the edge into 2 comes first.
        {"ring of four", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 0, 2, false, {1, 0}},
        {"rejected vertex turns the walk", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 0, 2, true, {2, 3}},
        {"direct edge", 3, {{0, 1}, {1, 2}}, 0, 1, false, {}},
        {"begin is end", 3, {{0, 1}, {1, 2}}, 1, 1, false, {}},
        {"unreachable end", 4, {{0, 1}, {2, 3}}, 0, 3, false, {}},
        {"chain", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 0, 4, false, {3, 2, 1, 0}},
        // Dead end 0-4 is tried first and leaves no edge behind.
        {"dead end before the path", 5, {{0, 1}, {1, 2}, {0, 4}}, 0, 2, false, {1, 0}},
    };
    for (const PathCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph graph;
        build(graph, c.vertices, c.edges);
        PathEnumerator enumerator(graph, c.begin, c.end);
        std::vector<int> reported;
        enumerator.cb_check_edge = collect;
        // The enumerator gets only a pointer, so the vector must outlive process().
        enumerator.context = &reported;
        if (c.reject_1)
            enumerator.cb_check_vertex = rejectVertex1;
        enumerator.process();
        // Compares order as well as content, so a path reported forwards would fail.
        EXPECT_THAT(reported, ElementsAreArray(c.reported));
    }
}

TEST(PathEnumeratorTest, TimeoutErrorCarriesItsPrefix)
{
    PathEnumerator::TimeoutException error("%d ms", 5);
    EXPECT_STREQ("path enumerator timeout: 5 ms", error.message());
}

} // namespace
} // namespace tarvic
