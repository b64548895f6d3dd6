// Tests of ScaffoldDetection and its basket: simple scaffolds, errors, the
// basket's growth and order, progress stops, and both searches on ring
// systems with side chains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/scaffold_detection.h"
#include "graph/substructure_mcs.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using testing_graphs::build;
using testing_graphs::buildChain;
using testing_graphs::errorOf;

// Two fused six-rings: vertices 0-9, the shared edge 0-5.
void addFusedRings(Graph& graph)
{
    build(graph, 10, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 0}});
}

// Appends a chain of `length` new vertices hanging from vertex `at`.
void addSideChain(Graph& graph, int at, int length)
{
    int prev = at;
    for (int i = 0; i < length; i++)
    {
        int v = graph.addVertex();
        graph.addEdge(prev, v);
        prev = v;
    }
}

// Whether sub embeds in super; of two graphs of equal size the second one
// given is tried as the subgraph, which is then super itself.
bool contains(Graph& super, Graph& sub)
{
    SubstructureMcs sub_mcs;
    sub_mcs.setGraphs(sub, super);
    bool same_size = sub.vertexCount() == super.vertexCount() && sub.edgeCount() == super.edgeCount();
    return (!sub_mcs.isInverted() || same_size) && sub_mcs.searchSubstructure(nullptr);
}

// Same vertex count, edge count and edge list.
void expectSameGraph(Graph& expected, Graph& actual)
{
    ASSERT_EQ(expected.vertexCount(), actual.vertexCount());
    ASSERT_EQ(expected.edgeCount(), actual.edgeCount());
    for (int e = expected.edgeBegin(); e != expected.edgeEnd(); e = expected.edgeNext(e))
        EXPECT_TRUE(actual.haveEdge(expected.getEdge(e).beg, expected.getEdge(e).end)) << "edge " << e;
}

// A basket that counts the candidates offered to it, to show that the
// searches go through the virtual operations.
class CountingBasket : public ScaffoldDetection::GraphBasket
{
public:
    void addToNextEmptySpot(Graph& graph, Array<int>& vertices, Array<int>& edges) override
    {
        added++;
        GraphBasket::addToNextEmptySpot(graph, vertices, edges);
    }

    using GraphBasket::_copmpareRingsCount;

    int added = 0;
};

TEST(ScaffoldDetectionTest, SimpleScaffoldsAreCopies)
{
    for (bool approximate : {false, true})
    {
        SCOPED_TRACE(approximate ? "approximate" : "exact");

        ObjArray<Graph> single;
        addFusedRings(single.push());
        Graph scaffold;
        ScaffoldDetection(&single)._searchScaffold(scaffold, approximate);
        expectSameGraph(single[0], scaffold);

        // The smallest graph lies in each of the others, and the empty
        // graph is ignored.
        ObjArray<Graph> graphs;
        addFusedRings(graphs.push());
        addSideChain(graphs[0], 3, 2);
        graphs.push();
        addFusedRings(graphs.push());
        addFusedRings(graphs.push());
        addSideChain(graphs[3], 7, 1);

        ScaffoldDetection detection(&graphs);
        CountingBasket basket;
        ObjArray<Graph> result;
        basket.initBasket(&graphs, &result, 100);
        EXPECT_EQ(3, basket.getGraphSetSize());
        if (approximate)
            detection._searchApproximateScaffold(basket);
        else
            detection._searchExactScaffold(basket);
        EXPECT_EQ(0, basket.added);
        int best = basket.getMaxGraphIndex();
        ASSERT_EQ(1, result.size());
        expectSameGraph(graphs[2], result[best]);
    }
}

TEST(ScaffoldDetectionTest, Errors)
{
    ObjArray<Graph> empty;
    ObjArray<Graph> pair;
    build(pair.push(), 3, {{0, 1}, {1, 2}, {2, 0}});
    buildChain(pair.push(), 5);

    Graph scaffold;
    struct Case
    {
        const char* name;
        std::function<void()> body;
        std::string expected;
    };
    const Case cases[] = {
        {"empty set", [&] { ScaffoldDetection(&empty)._searchScaffold(scaffold, false); },
         "Graph basket: graph set size == 0"},
        {"null set", [&] { ScaffoldDetection(nullptr)._searchScaffold(scaffold, false); }, "Graph basket: graph set is null"},
        {"null basket set",
         [&] {
             ScaffoldDetection::GraphBasket basket;
             basket.initBasket(&pair, nullptr, 100);
         },
         "Graph basket: basket set is null"},
        {"spot beyond the basket",
         [&] {
             ObjArray<Graph> result;
             ScaffoldDetection::GraphBasket basket;
             basket.initBasket(&pair, &result, 100);
             basket.getGraph(100);
         },
         "Graph basket: basket size < index"},
        // The triangle is not in the chain, so a clique search runs and
        // its first descent reaches the limit.
        {"iteration limit",
         [&] {
             ScaffoldDetection detection(&pair);
             detection.max_iteration = 1;
             detection._searchScaffold(scaffold, false);
         },
         "Scaffold detection: scaffold detection exact searching max iteration limit reached"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, errorOf(c.body));
    }

    // Two graphs whose vertices never match leave nothing.
    ObjArray<Graph> apart;
    build(apart.push(), 2, {{0, 1}});
    build(apart.push(), 3, {{0, 1}, {1, 2}});
    ScaffoldDetection detection(&apart);
    detection.cb_vertex_condition = [](Graph& g1, Graph& g2, const int*, int, int, void*) {
        return g1.vertexCount() == g2.vertexCount();
    };
    EXPECT_EQ("Scaffold detection: no scaffolds found", errorOf([&] { detection._searchScaffold(scaffold, false); }));
}

TEST(ScaffoldDetectionTest, BasketOrder)
{
    Graph ring, chain, short_chain, long_chain, vertex, two_edges;
    build(ring, 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}});
    buildChain(chain, 8);
    buildChain(short_chain, 4);
    buildChain(long_chain, 6);
    build(vertex, 1, {});
    build(two_edges, 4, {{0, 1}, {2, 3}});

    struct Case
    {
        const char* name;
        Graph& a;
        Graph& b;
        int expected_sign; // positive: b first
    };
    const Case cases[] = {
        {"ring before longer chain", ring, chain, -1},
        {"equal margins: more edges first", short_chain, long_chain, 1},
        {"no edges: more edges first", vertex, two_edges, 1},
        {"same graph", ring, ring, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int result = CountingBasket::_copmpareRingsCount(c.a, c.b, nullptr);
        EXPECT_EQ(c.expected_sign, (result > 0) - (result < 0));
    }
}

// The basket starts with a path of two edges; one candidate from a
// triangle with a tail is cleaned against it.
TEST(ScaffoldDetectionTest, CleaningDropsOrReplaces)
{
    struct Case
    {
        const char* name;
        std::vector<int> vertices;
        std::vector<int> edges;
        std::vector<int> occupied;
    };
    // Edges of the source: 0 = 0-1, 1 = 1-2, 2 = 2-0, 3 = 2-3.
    const Case cases[] = {
        {"inside a basket graph: dropped", {0, 1}, {0}, {0}},
        {"containing one: replaces it", {0, 1, 2}, {0, 1, 2}, {1}},
        {"isomorphic: the newer copy replaces", {1, 2, 3}, {1, 3}, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjArray<Graph> graphs;
        buildChain(graphs.push(), 3);
        Graph source;
        build(source, 4, {{0, 1}, {1, 2}, {2, 0}, {2, 3}});

        ScaffoldDetection::GraphBasket basket;
        ObjArray<Graph> result;
        basket.initBasket(&graphs, &result, 100);
        Array<int> vertices, edges;
        for (int v : c.vertices)
            vertices.push(v);
        for (int e : c.edges)
            edges.push(e);
        basket.addToNextEmptySpot(source, vertices, edges);
        basket.checkAddedGraphs();

        std::vector<int> occupied;
        for (int g = basket.graphBegin(); g >= 0; g = basket.graphNext(g))
            occupied.push_back(g);
        EXPECT_EQ(c.occupied, occupied);
    }
}

// A caller's comparator may sort the emptied spots anywhere; none of them
// may stay in the results, least of all as the best one at index 0.
TEST(ScaffoldDetectionTest, EmptySpotsLeaveTheResultsWhateverTheOrder)
{
    // Chains of 2, 3 and 4 vertices; the vertex condition pairs only graphs
    // of equal size, so none lies in another and all three stay.
    ObjArray<Graph> graphs;
    Graph& chains = graphs.push();
    std::vector<std::pair<int, int>> ranges;
    for (int length : {2, 3, 4})
    {
        int first = chains.vertexEnd();
        for (int i = 0; i < length; i++)
            chains.addVertex();
        for (int i = 0; i + 1 < length; i++)
            chains.addEdge(first + i, first + i + 1);
        ranges.push_back({first, length});
    }

    ScaffoldDetection::GraphBasket basket;
    basket.cb_vertex_condition = [](Graph& g1, Graph& g2, const int*, int, int, void*) {
        return g1.vertexCount() == g2.vertexCount();
    };
    ObjArray<Graph> result;
    basket.initBasket(&graphs, &result, 100);
    Array<int> vertices, edges;
    for (const auto& range : ranges)
    {
        vertices.clear();
        edges.clear();
        for (int v = range.first; v < range.first + range.second; v++)
            vertices.push(v);
        for (int v = range.first; v + 1 < range.first + range.second; v++)
            edges.push(chains.findEdgeIndex(v, v + 1));
        basket.addToNextEmptySpot(chains, vertices, edges);
    }
    basket.checkAddedGraphs();
    basket.removeGraph(1);

    // Smallest first: the emptied and the unused spots sort to the front.
    // What stays is the first input graph and the two chains left.
    basket.cb_compare_graphs = [](Graph& a, Graph& b, void*) { return a.vertexCount() - b.vertexCount(); };
    EXPECT_EQ(0, basket.getMaxGraphIndex());
    ASSERT_EQ(3, result.size());
    for (int i = 0; i < result.size(); i++)
        EXPECT_LT(0, result[i].vertexCount()) << "result " << i;
}

// Under a vertex condition that pairs only graphs of equal size, chains of
// different lengths never lie in one another, so every candidate stays;
// more than the first 100 spots make the basket grow.
TEST(ScaffoldDetectionTest, BasketGrowsAndKeepsAllCandidates)
{
    const int candidates = 105;
    ObjArray<Graph> graphs;
    Graph& chains = graphs.push();
    std::vector<std::pair<int, int>> ranges; // first vertex, vertex count
    for (int k = 0; k < candidates; k++)
    {
        int length = 2 + k;
        int first = chains.vertexEnd();
        for (int i = 0; i < length; i++)
            chains.addVertex();
        for (int i = 0; i + 1 < length; i++)
            chains.addEdge(first + i, first + i + 1);
        ranges.push_back({first, length});
    }

    CountingBasket basket;
    basket.cb_vertex_condition = [](Graph& g1, Graph& g2, const int*, int, int, void*) {
        return g1.vertexCount() == g2.vertexCount();
    };
    ObjArray<Graph> result;
    basket.initBasket(&graphs, &result, 100);
    Array<int> vertices, edges;
    for (const auto& range : ranges)
    {
        vertices.clear();
        edges.clear();
        for (int v = range.first; v < range.first + range.second; v++)
            vertices.push(v);
        for (int v = range.first; v + 1 < range.first + range.second; v++)
            edges.push(chains.findEdgeIndex(v, v + 1));
        basket.addToNextEmptySpot(chains, vertices, edges);
    }
    EXPECT_EQ(200, result.size());
    basket.removeGraph(0);
    basket.checkAddedGraphs();

    int kept = 0;
    for (int g = basket.graphBegin(); g >= 0; g = basket.graphNext(g))
        kept++;
    EXPECT_EQ(candidates, kept);

    EXPECT_EQ(0, basket.getMaxGraphIndex());
    ASSERT_EQ(candidates, result.size());
    // Equal margins: the longest chain first.
    EXPECT_EQ(candidates, result[0].edgeCount());
    EXPECT_EQ(1, result.top().edgeCount());
}

// A triangle, a triangle with a tail and a chain: all three share only a
// path of two edges; a stop after the second graph leaves the triangle.
TEST(ScaffoldDetectionTest, ProgressCallbackStopsOrNarrows)
{
    struct Progress
    {
        int calls = 0;
        int result = 1;
        bool cut_total = false;
    };
    struct Case
    {
        const char* name;
        int result;
        bool cut_total;
        int expected_edges;
        int expected_vertices;
        int expected_calls;
    };
    const Case cases[] = {
        {"runs to the end", 1, false, 2, 3, 2},
        {"returns 0 at once", 0, false, 3, 3, 1},
        {"lowers the total", 1, true, 3, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjArray<Graph> graphs;
        buildChain(graphs.push(), 6);
        build(graphs.push(), 3, {{0, 1}, {1, 2}, {2, 0}});
        build(graphs.push(), 4, {{0, 1}, {1, 2}, {2, 0}, {2, 3}});

        Progress progress;
        progress.result = c.result;
        progress.cut_total = c.cut_total;
        ScaffoldDetection detection(&graphs);
        detection.progress_userdata = &progress;
        detection.cb_progress = [](int* current, int* total, const void* reserved, void* userdata) {
            Progress& p = *static_cast<Progress*>(userdata);
            EXPECT_EQ(nullptr, reserved);
            EXPECT_EQ(3, *total);
            EXPECT_EQ(p.calls + 1, *current);
            p.calls++;
            if (p.cut_total)
                *total = *current + 1;
            return p.result;
        };
        Graph scaffold;
        detection._searchScaffold(scaffold, false);
        EXPECT_EQ(c.expected_edges, scaffold.edgeCount());
        EXPECT_EQ(c.expected_vertices, scaffold.vertexCount());
        EXPECT_EQ(c.expected_calls, progress.calls);
    }
}

// Three graphs sharing two fused six-rings, each with its own side chains.
TEST(ScaffoldDetectionTest, RingSystemsWithSideChains)
{
    ObjArray<Graph> graphs;
    Graph& a = graphs.push();
    addFusedRings(a);
    addSideChain(a, 1, 2);
    Graph& b = graphs.push();
    addFusedRings(b);
    addSideChain(b, 7, 1);
    addSideChain(b, 3, 3);
    Graph& c = graphs.push();
    addFusedRings(c);
    addSideChain(c, 8, 2);
    addSideChain(c, 1, 1);

    for (bool approximate : {false, true})
    {
        SCOPED_TRACE(approximate ? "approximate" : "exact");
        ObjArray<Graph> found;
        ScaffoldDetection detection(&graphs);
        detection.basket_set = &found;
        Graph scaffold;
        detection._searchScaffold(scaffold, approximate);

        ASSERT_GT(scaffold.edgeCount(), 0);
        for (int i = 0; i < graphs.size(); i++)
            EXPECT_TRUE(contains(graphs[i], scaffold)) << "input graph " << i;
        ASSERT_GT(found.size(), 0);
        expectSameGraph(found[0], scaffold);
        if (!approximate)
        {
            // The side chains sit at different places: both rings alone.
            EXPECT_EQ(10, scaffold.vertexCount());
            EXPECT_EQ(11, scaffold.edgeCount());
        }
    }
}

} // namespace
} // namespace tarvic
