// Biconnected components: closing order, incoming lists, filters and deep
// chains.
#include "graph/biconnected_decomposer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/tests/expect_error.h"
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

struct DecomposeCase
{
    // One graph with its expected decomposition. The position of an entry in components is the
    // component index, and the numbers in incoming refer to those indices. The edge list does not
    // own its pairs, so a copied case would share them with the original.
    const char* name;
    int vertices;
    std::initializer_list<std::pair<int, int>> edges;
    std::vector<std::vector<int>> components;
    // Per vertex: its incoming list, or {-1} for none.
    std::vector<std::vector<int>> incoming;
};

// Reads one component in two ways, through the filter and through the vertex list, and requires
// the same vertices in the same order as well as a matching count. Each caller thus tests all
// three getters.
std::vector<int> componentVertices(const Graph& graph, const BiconnectedDecomposer& decomposer, int c)
{
    Filter filter;
    decomposer.getComponent(c, filter);
    Array<int> vertices;
    filter.collectGraphVertices(graph, vertices);
    Array<int> listed;
    decomposer.getComponentVertices(c, listed);
    EXPECT_EQ(toVector(vertices), toVector(listed));
    EXPECT_EQ(filter.count(graph), decomposer.getComponentVertexCount(c));
    return toVector(vertices);
}

TEST(BiconnectedDecomposerTest, ComponentsInClosingOrder)
{
    // On the path the walk goes 0, 1, 2. Edge 1-2 closes first, at vertex 1, as component 0, and
    // edge 0-1 closes at vertex 0 as component 1. A component is listed at the vertex where it
    // closes, so the start vertex gets an incoming list even when removing it would not disconnect
    // the graph, as in the triangle.
    const DecomposeCase cases[] = {
        {"single edge", 2, {{0, 1}}, {{0, 1}}, {{0}, {-1}}},
        {"path", 3, {{0, 1}, {1, 2}}, {{1, 2}, {0, 1}}, {{1}, {0}, {-1}}},
        {"triangle", 3, {{0, 1}, {1, 2}, {2, 0}}, {{0, 1, 2}}, {{0}, {-1}, {-1}}},
        {"triangles sharing vertex 2",
         5,
         {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 2}},
         {{2, 3, 4}, {0, 1, 2}},
         {{1}, {-1}, {0}, {-1}, {-1}}},
        // Ring 0-1-2-3 with a pendant 4 on 2 and an isolated vertex 5.
        {"ring with pendant",
         6,
         {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {2, 4}},
         {{2, 4}, {0, 1, 2, 3}},
         {{1}, {-1}, {0}, {-1}, {-1}, {-1}}},
        {"no edges", 3, {}, {}, {{-1}, {-1}, {-1}}},
    };
    for (const DecomposeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph graph;
        build(graph, c.vertices, c.edges);
        BiconnectedDecomposer decomposer(graph);
        int count = decomposer.decompose();
        // Has to stop the test on a mismatch, since the loop below uses the component number to
        // index the expected lists.
        ASSERT_EQ(count, (int)c.components.size());
        EXPECT_EQ(decomposer.componentsCount(), count);
        for (int i = 0; i < count; i++)
            EXPECT_THAT(componentVertices(graph, decomposer, i), ElementsAreArray(c.components[i])) << "component " << i;
        for (int v = 0; v < c.vertices; v++)
        {
            SCOPED_TRACE(v);
            const std::vector<int>& expected = c.incoming[v];
            // The value -1 cannot be a component index, so the list {-1} marks a vertex at which
            // nothing closes. For such a vertex the count is 0, whereas asking for the list itself
            // raises an error, so the list is not requested here.
            if (expected == std::vector<int>{-1})
            {
                EXPECT_FALSE(decomposer.isArticulationPoint(v));
                EXPECT_EQ(decomposer.getIncomingCount(v), 0);
            }
            else
            {
                EXPECT_TRUE(decomposer.isArticulationPoint(v));
                EXPECT_THAT(toVector(decomposer.getIncomingComponents(v)), ElementsAreArray(expected));
                EXPECT_EQ(decomposer.getIncomingCount(v), (int)expected.size());
            }
        }
        // Decomposing again must not append to the earlier result, or the count would grow.
        EXPECT_EQ(decomposer.decompose(), count) << "a second call";
    }
}

TEST(BiconnectedDecomposerTest, VertexComponents)
{
    // Path 0-1-2 plus isolated 3: vertex 1 lists only the component closed at
    // it, vertex 2 the lowest component holding it.
    Graph graph;
    // Component 0 is {1, 2} and component 1 is {0, 1}. Vertex 1 lies in both and still reports 0
    // alone.
    build(graph, 4, {{0, 1}, {1, 2}});
    BiconnectedDecomposer decomposer(graph);
    decomposer.decompose();
    Array<int> components;
    // A leftover value in the output array: the getter has to replace the contents, not add to
    // them.
    components.push(7);
    decomposer.getVertexComponents(1, components);
    EXPECT_THAT(toVector(components), ElementsAre(0));
    decomposer.getVertexComponents(0, components);
    EXPECT_THAT(toVector(components), ElementsAre(1));
    decomposer.getVertexComponents(2, components);
    EXPECT_THAT(toVector(components), ElementsAre(0));
    // The isolated vertex belongs to no component and yields an empty list without an error.
    decomposer.getVertexComponents(3, components);
    EXPECT_THAT(toVector(components), ElementsAre());
}

TEST(BiconnectedDecomposerTest, Errors)
{
    Graph graph;
    // The triangle uses vertices 0 to 2, so 3, 4 and 5 are isolated and there is a single
    // component, number 0.
    build(graph, 6, {{0, 1}, {1, 2}, {2, 0}});
    BiconnectedDecomposer decomposer(graph);
    decomposer.decompose();
    EXPECT_TARVIC_ERROR(decomposer.getIncomingComponents(5), BiconnectedDecomposer::Error,
                        "biconnected_decomposer: vertex 5 is not articulation point");
    Filter filter;
    // Component 1 does not exist. The message names index 2, one more than the component asked
    // for, in an array of two entries.
    EXPECT_TARVIC_ERROR(decomposer.getComponent(1, filter), ArrayError, "array: invalid index 2 (size=2)");
    EXPECT_TARVIC_ERROR(decomposer.isArticulationPoint(6), ArrayError, "array: invalid index 6 (size=6)");
}

TEST(BiconnectedDecomposerTest, FreeSlotsAndMasksLiveWithTheDecomposer)
{
    Graph graph;
    build(graph, 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 2}});
    // Removing vertex 0 takes edge 0-1 with it and leaves slot 0 free. The walk then starts at
    // vertex 1, and the triangle 2, 3, 4 closes before the edge 1-2.
    graph.removeVertex(0);
    BiconnectedDecomposer decomposer(graph);
    ASSERT_EQ(decomposer.decompose(), 2);
    Filter first, again;
    decomposer.getComponent(0, first);
    decomposer.getComponent(0, again);
    EXPECT_THAT(componentVertices(graph, decomposer, 0), ElementsAre(2, 3, 4));
    EXPECT_THAT(componentVertices(graph, decomposer, 1), ElementsAre(1, 2));
    // The first filter is read after further getComponent calls for both components, so those
    // calls must leave it intact. Vertex 3 is in component 0 and vertex 1 is not.
    EXPECT_TRUE(first.valid(3));
    EXPECT_FALSE(first.valid(1));
}

TEST(BiconnectedDecomposerTest, LongChainNeedsNoDeepCallStack)
{
    // One call per vertex would mean a recursion 200,000 levels deep on this chain.
    const int n = 200000;
    Graph graph;
    buildChain(graph, n);
    BiconnectedDecomposer decomposer(graph);
    // Each of the n - 1 edges is a bridge and therefore a component of its own. Closing from the
    // far end gives index 0 to the last edge and index n - 2 to the edge 0-1.
    ASSERT_EQ(decomposer.decompose(), n - 1);
    // The deepest bridge closes first.
    Array<int> vertices;
    decomposer.getComponentVertices(0, vertices);
    EXPECT_THAT(toVector(vertices), ElementsAre(n - 2, n - 1));
    decomposer.getComponentVertices(n - 2, vertices);
    EXPECT_THAT(toVector(vertices), ElementsAre(0, 1));
}

} // namespace
} // namespace tarvic
