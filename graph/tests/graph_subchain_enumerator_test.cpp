// Chain enumeration: report order and the three modes.
#include "graph/graph_subchain_enumerator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAreArray;
using namespace testing_graphs;

// The size counts edges, so a chain has size + 1 vertices. The cast is unchecked: context must
// point to a vector of int vectors, which receives a copy of each chain.
void collect(Graph& /*graph*/, int size, const int* vertices, const int* /*edges*/, void* context)
{
    static_cast<std::vector<std::vector<int>>*>(context)->emplace_back(vertices, vertices + size + 1);
}

struct ChainCase
{
    const char* name;
    // Both limits count edges and are inclusive.
    int min_edges;
    int max_edges;
    int mode;
    std::vector<std::vector<int>> expected;
};

TEST(SubchainEnumeratorTest, PathChainsInPreOrder)
{
    // On the path 0-1-2 a chain is reported before its extensions, and once from each end. In mode
    // 1 no two-edge chain starts at vertex 1, since it would have to turn back at 0 or 2. A
    // maximum of 0 reports nothing, not even single vertices.
    const ChainCase cases[] = {
        {"mode 0", 1, 2, 0, {{0, 1}, {0, 1, 2}, {1, 0}, {1, 2}, {2, 1}, {2, 1, 0}}},
        {"mode 0, two edges only", 2, 2, 0, {{0, 1, 2}, {2, 1, 0}}},
        {"maximum 0", 0, 0, 0, {}},
        {"mode 1 never steps straight back", 2, 2, 1, {{0, 1, 2}, {2, 1, 0}}},
        {"any other mode steps back",
         2,
         2,
         2,
         {{0, 1, 0}, {0, 1, 2}, {1, 0, 1}, {1, 2, 1}, {2, 1, 0}, {2, 1, 2}}},
    };
    for (const ChainCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph graph;
        buildChain(graph, 3);
        GraphSubchainEnumerator enumerator(graph, c.min_edges, c.max_edges, c.mode);
        std::vector<std::vector<int>> found;
        // The callback and its context must be set before processChains, which reports through
        // them.
        enumerator.callback = collect;
        enumerator.context = &found;
        enumerator.processChains();
        EXPECT_THAT(found, ElementsAreArray(c.expected));
    }
}

TEST(SubchainEnumeratorTest, RingWalksInModeOneOnly)
{
    Graph graph;
    build(graph, 3, {{0, 1}, {1, 2}, {2, 0}});
    // Three edges in a triangle must come back to a vertex already visited, so mode 0 finds
    // nothing. Mode 1 may close the ring, as in 0-1-2-0 and 0-2-1-0, giving 3 starts times 2
    // directions = 6.
    for (int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        GraphSubchainEnumerator enumerator(graph, 3, 3, mode);
        std::vector<std::vector<int>> found;
        enumerator.callback = collect;
        enumerator.context = &found;
        enumerator.processChains();
        int closed = 0;
        for (const std::vector<int>& chain : found)
            closed += chain.front() == chain.back() ? 1 : 0;
        // Mode 1: from each vertex once around the ring in each direction.
        EXPECT_EQ(mode == 1 ? 6 : 0, closed);
        // The total equals the closed count, so no open chain was reported.
        EXPECT_EQ(mode == 1 ? 6u : 0u, found.size());
    }
}

} // namespace
} // namespace tarvic
