// Subtree enumeration: the exact report order, bounds, the vertex filter and
// the maximality rule.
#include "graph/graph_subtree_enumerator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "graph/filter.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace testing_graphs;

// The vertices come first and the edges second, in the order they were handed over. That order is
// part of the value: {1, 2, 0} does not equal {0, 1, 2}.
typedef std::pair<std::vector<int>, std::vector<int>> Subtree;

// Copies both arrays into the vector behind context, which must therefore be a
// std::vector<Subtree>.
void collect(Graph& /*graph*/, const Array<int>& vertices, const Array<int>& edges, void* context)
{
    static_cast<std::vector<Subtree>*>(context)->emplace_back(toVector(vertices), toVector(edges));
}

// Gives every subtree the same value, so the maximality rule can't prefer one by its criterion.
int constantCriterion(Graph& /*graph*/, const Array<int>& /*vertices*/, const Array<int>& /*edges*/, void* /*context*/)
{
    return 7;
}

std::vector<Subtree> enumerate(GraphSubtreeEnumerator& enumerator)
{
    std::vector<Subtree> result;
    // Replaces any callback and context set earlier. The context points at a local, so it serves
    // this process() call alone, and the next enumerate() sets it anew.
    enumerator.callback = collect;
    enumerator.context = &result;
    enumerator.process();
    return result;
}

class SubtreeTriangleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        build(graph, 3, {{0, 1}, {1, 2}, {2, 0}});
    }
    Graph graph;
};

// Three single vertices, three edges and three two-edge paths make nine; taking all three edges
// would close the ring.
TEST_F(SubtreeTriangleTest, NineSubtreesInPostOrder)
{
    GraphSubtreeEnumerator enumerator(graph);
    // A subtree comes after those grown from it, so {0} closes the group that starts at vertex 0.
    // Vertices are listed as they join: {1, 2, 0} starts at 1, gains 2 by edge 1 and 0 by edge 2.
    std::vector<Subtree> expected = {
        {{0, 2}, {2}},    {{0, 1, 2}, {0, 2}}, {{0, 1, 2}, {0, 1}}, {{0, 1}, {0}}, {{0}, {}},
        {{1, 2, 0}, {1, 2}}, {{1, 2}, {1}},    {{1}, {}},           {{2}, {}},
    };
    EXPECT_THAT(enumerate(enumerator), ElementsAreArray(expected));
    // A second run starts from cleared state.
    EXPECT_THAT(enumerate(enumerator), ElementsAreArray(expected));
}

TEST_F(SubtreeTriangleTest, MaximalityWithConstantCriterion)
{
    GraphSubtreeEnumerator enumerator(graph);
    enumerator.handle_maximal = true;
    enumerator.criterion_callback = constantCriterion;
    // Four of the nine drop out: {0, 1}, {0}, {1, 2} and {1}, from which larger subtrees were
    // grown. {2} stays although others contain it, because nothing was grown from it.
    std::vector<Subtree> expected = {
        {{0, 2}, {2}}, {{0, 1, 2}, {0, 2}}, {{0, 1, 2}, {0, 1}}, {{1, 2, 0}, {1, 2}}, {{2}, {}},
    };
    EXPECT_THAT(enumerate(enumerator), ElementsAreArray(expected));
}

struct BoundsCase
{
    const char* name;
    int min_vertices;
    int max_vertices;
    std::vector<Subtree> expected;
};

// The bounds are inclusive, so 2 and 2 report just the pairs. A raised minimum hides small
// subtrees but leaves the order of the rest as in the first row.
TEST(SubtreeEnumeratorTest, PathWithinBounds)
{
    const BoundsCase cases[] = {
        {"defaults", 1, 3, {{{0, 1, 2}, {0, 1}}, {{0, 1}, {0}}, {{0}, {}}, {{1, 2}, {1}}, {{1}, {}}, {{2}, {}}}},
        {"no single vertices", 2, 3, {{{0, 1, 2}, {0, 1}}, {{0, 1}, {0}}, {{1, 2}, {1}}}},
        {"single vertices only", 1, 1, {{{0}, {}}, {{1}, {}}, {{2}, {}}}},
        {"pairs only", 2, 2, {{{0, 1}, {0}}, {{1, 2}, {1}}}},
    };
    for (const BoundsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph graph;
        buildChain(graph, 3);
        GraphSubtreeEnumerator enumerator(graph);
        enumerator.min_vertices = c.min_vertices;
        enumerator.max_vertices = c.max_vertices;
        EXPECT_THAT(enumerate(enumerator), ElementsAreArray(c.expected));
    }
}

TEST(SubtreeEnumeratorTest, FilteredVertexSplitsTheGraph)
{
    Graph graph;
    buildChain(graph, 5);
    Filter filter;
    filter.initAll(graph.vertexEnd());
    // Hiding vertex 2 also takes edges 1 and 2 out of reach, leaving the pairs 0-1 and 3-4 with
    // three subtrees each.
    filter.hide(2);
    GraphSubtreeEnumerator enumerator(graph);
    enumerator.vertex_filter = &filter;
    EXPECT_THAT(enumerate(enumerator), ElementsAre(Subtree({0, 1}, {0}), Subtree({0}, {}), Subtree({1}, {}),
                                                   Subtree({3, 4}, {3}), Subtree({3}, {}), Subtree({4}, {})));
}

// Every subtree of a fused-ring graph is reported once: the edge sets are
// distinct, acyclic and connected, and their number is that of a brute-force
// count over all edge subsets.
TEST(SubtreeEnumeratorTest, EachSubtreeOnceOnFusedRings)
{
    Graph graph;
    // Two four-rings share edge 2 (2-3), and edge 7 hangs vertex 6 on vertex 5.
    build(graph, 7, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {2, 4}, {4, 5}, {5, 3}, {5, 6}});
    GraphSubtreeEnumerator enumerator(graph);
    std::vector<Subtree> found = enumerate(enumerator);

    std::set<std::vector<int>> edge_sets;
    int single = 0;
    for (const Subtree& s : found)
    {
        ASSERT_EQ(s.first.size(), s.second.size() + 1);
        if (s.second.empty())
        {
            // Single vertices all have an empty edge set and would collide in edge_sets, so they
            // are counted apart.
            single++;
            continue;
        }
        std::vector<int> edges = s.second;
        // Sorting makes the key independent of report order: {2, 0} and {0, 2} count as the same
        // subtree.
        std::sort(edges.begin(), edges.end());
        EXPECT_TRUE(edge_sets.insert(edges).second) << "reported twice";
    }
    EXPECT_EQ(7, single);

    // Brute force: subsets of the 8 edges that form a tree (connected, one
    // vertex more than edges).
    int trees = 0;
    // Starts at 1 to leave out the empty subset, which matches the single vertices kept out of
    // edge_sets.
    for (int mask = 1; mask < (1 << 8); mask++)
    {
        std::vector<int> parent(7);
        for (int v = 0; v < 7; v++)
            parent[v] = v;
        auto find = [&](int v) {
            while (parent[v] != v)
                v = parent[v];
            return v;
        };
        bool cycle = false;
        std::set<int> touched;
        int count = 0;
        for (int e = 0; e < 8; e++)
        {
            if (!(mask & (1 << e)))
                continue;
            count++;
            const Edge& edge = graph.getEdge(e);
            touched.insert(edge.beg);
            touched.insert(edge.end);
            // Equal roots mean that earlier edges already connect the two ends, so this edge
            // closes a cycle.
            int a = find(edge.beg), b = find(edge.end);
            if (a == b)
                cycle = true;
            parent[a] = b;
        }
        // Both tests are needed. Edges 0 to 3 and 7 touch six vertices with five edges, which
        // passes the size test, but they are a ring and a separate edge. Edges 0 and 7 have no
        // cycle, but touch four vertices with two edges.
        if (!cycle && (int)touched.size() == count + 1)
            trees++;
    }
    EXPECT_EQ(trees, (int)edge_sets.size());
}

// The search levels live in an array that moves as it grows: a long chain
// grows it many times while levels are open.
TEST(SubtreeEnumeratorTest, DeepSearchOnLongChain)
{
    Graph graph;
    buildChain(graph, 2000);
    GraphSubtreeEnumerator enumerator(graph);
    // One subtree holds all 2000 vertices, and reaching it takes the search down the whole chain.
    enumerator.min_vertices = 2000;
    int reports = 0;
    // The counter arrives through context, so the lambda captures nothing. The size test keeps a
    // shorter report from being counted.
    enumerator.callback = [](Graph&, const Array<int>& vertices, const Array<int>&, void* context) {
        if (vertices.size() == 2000)
            (*static_cast<int*>(context))++;
    };
    enumerator.context = &reports;
    enumerator.process();
    EXPECT_EQ(1, reports);
}

} // namespace
} // namespace tarvic
