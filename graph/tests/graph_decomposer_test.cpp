// Connected components with vertex and edge filters.
#include "graph/graph_decomposer.h"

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

// Holds copies of one run's results: the component of each vertex slot, with -1 for slots outside
// the decomposition, and the sizes of the components by their index.
struct Decomposition
{
    std::vector<int> components;
    std::vector<int> vertex_counts;
    std::vector<int> edge_counts;
};

// Runs a decomposer of its own and copies the results out before it is destroyed, so the returned
// value stays valid. A null filter lets everything through.
Decomposition decompose(const Graph& graph, const Filter* filter, const Filter* edge_filter)
{
    GraphDecomposer decomposer(graph);
    int count = decomposer.decompose(filter, edge_filter);
    EXPECT_EQ(count, decomposer.getComponentsCount());
    Decomposition result;
    result.components = toVector(decomposer.getDecomposition());
    for (int c = 0; c < count; c++)
    {
        result.vertex_counts.push_back(decomposer.getComponentVerticesCount(c));
        result.edge_counts.push_back(decomposer.getComponentEdgesCount(c));
    }
    return result;
}

TEST(GraphDecomposerTest, ComponentsByLowestVertex)
{
    // Vertices 0..3, edges (0, 2), (1, 3).
    Graph graph;
    build(graph, 4, {{0, 2}, {1, 3}});

    // Components are numbered by their lowest vertex: 0 and 2 form component 0, 1 and 3 form
    // component 1.
    Decomposition all = decompose(graph, nullptr, nullptr);
    EXPECT_THAT(all.components, ElementsAre(0, 1, 0, 1));
    EXPECT_THAT(all.vertex_counts, ElementsAre(2, 2));
    EXPECT_THAT(all.edge_counts, ElementsAre(1, 1));

    Filter no_zero;
    no_zero.initAll(4);
    // Without vertex 0, the lowest vertex left is 1, so 1 and 3 now become component 0. Vertex 2
    // remains as a component of its own, and the edge (0, 2) is not counted because an end is
    // hidden.
    no_zero.hide(0);
    Decomposition filtered = decompose(graph, &no_zero, nullptr);
    EXPECT_THAT(filtered.components, ElementsAre(-1, 0, 1, 0));
    EXPECT_THAT(filtered.vertex_counts, ElementsAre(2, 1));
    EXPECT_THAT(filtered.edge_counts, ElementsAre(1, 0));
}

TEST(GraphDecomposerTest, EveryEdgeCountedOnce)
{
    // A 4-ring with a chord and a pendant, plus a free slot.
    Graph graph;
    // The ring and the chord close cycles, so a walk meets edges that lead to vertices already
    // reached. Those still count, once and not from both ends: five vertices, six edges.
    build(graph, 6, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {2, 5}});
    graph.removeVertex(4);
    Decomposition d = decompose(graph, nullptr, nullptr);
    EXPECT_THAT(d.components, ElementsAre(0, 0, 0, 0, -1, 0));
    EXPECT_THAT(d.vertex_counts, ElementsAre(5));
    EXPECT_THAT(d.edge_counts, ElementsAre(6));
}

TEST(GraphDecomposerTest, EdgeFilterSplitsComponents)
{
    Graph graph;
    build(graph, 2, {{0, 1}});
    Filter no_edges;
    // The edge filter is indexed by edge, so its length is 1 for the one edge. The hidden edge
    // neither joins its ends nor appears in the counts.
    no_edges.initNone(1);
    Decomposition d = decompose(graph, nullptr, &no_edges);
    EXPECT_THAT(d.components, ElementsAre(0, 1));
    EXPECT_THAT(d.vertex_counts, ElementsAre(1, 1));
    EXPECT_THAT(d.edge_counts, ElementsAre(0, 0));
}

// The result arrays are pooled: an empty graph must not show the table of
// an earlier decomposer.
TEST(GraphDecomposerTest, EmptyGraphAfterPooledResult)
{
    Graph four;
    build(four, 4, {{0, 1}, {2, 3}});
    {
        // The decomposer inside this call is gone when it returns, so its arrays are free for
        // reuse by the next one.
        decompose(four, nullptr, nullptr);
    }

    Graph empty;
    GraphDecomposer decomposer(empty);
    EXPECT_EQ(0, decomposer.decompose());
    EXPECT_EQ(0, decomposer.getComponentsCount());
    EXPECT_EQ(0, decomposer.getDecomposition().size());
}

TEST(GraphDecomposerTest, OutOfRangeGetters)
{
    Graph graph;
    build(graph, 2, {});
    GraphDecomposer decomposer(graph);
    decomposer.decompose();
    EXPECT_EQ(1, decomposer.getComponent(1));
    EXPECT_EQ("array: invalid index 2 (size=2)", errorOf([&] { decomposer.getComponent(2); }));
    // Both limits happen to be 2 but differ in kind: getComponent() takes a vertex, of which there
    // are two, and getComponentEdgesCount() takes a component, of which two isolated vertices make
    // two.
    EXPECT_EQ("array: invalid index 2 (size=2)", errorOf([&] { decomposer.getComponentEdgesCount(2); }));
}

} // namespace
} // namespace tarvic
