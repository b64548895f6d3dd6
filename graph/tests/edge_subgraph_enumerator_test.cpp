// Tests of EdgeSubgraphEnumerator: report order, bounds, mappings, and a
// comparison with all connected edge sets found by brute force.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "graph/edge_subgraph_enumerator.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using testing_graphs::build;

// One report: the graph edges of the subgraph, in index order, and the
// vertex and edge mappings as the callback saw them.
struct Report
{
    std::vector<int> edges;
    std::vector<int> vertex_mapping;
    std::vector<int> edge_mapping;
};

void collect(Graph& graph, const int* vertex_mapping, const int* edge_mapping, void* context)
{
    Report report;
    for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
        if (edge_mapping[e] >= 0)
            report.edges.push_back(e);
    report.vertex_mapping.assign(vertex_mapping, vertex_mapping + graph.vertexEnd());
    report.edge_mapping.assign(edge_mapping, edge_mapping + graph.edgeEnd());
    static_cast<std::vector<Report>*>(context)->push_back(report);
}

std::vector<Report> enumerate(Graph& graph, int min_edges = -1, int max_edges = -1)
{
    std::vector<Report> reports;
    EdgeSubgraphEnumerator enumerator(graph);
    if (min_edges >= 0)
        enumerator.min_edges = min_edges;
    if (max_edges >= 0)
        enumerator.max_edges = max_edges;
    enumerator.callback = collect;
    enumerator.context = &reports;
    enumerator.process();
    return reports;
}

std::vector<std::vector<int>> edgeSets(const std::vector<Report>& reports)
{
    std::vector<std::vector<int>> sets;
    for (const Report& r : reports)
        sets.push_back(r.edges);
    return sets;
}

// Every connected edge set of the graph with a size in [min, max], by
// trying every subset of the edges.
std::set<std::vector<int>> bruteForce(const Graph& graph, int min_edges, int max_edges)
{
    std::vector<int> edges;
    for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
        edges.push_back(e);

    std::set<std::vector<int>> result;
    int n = (int)edges.size();
    for (int mask = 1; mask < (1 << n); mask++)
    {
        std::vector<int> chosen;
        for (int i = 0; i < n; i++)
            if (mask & (1 << i))
                chosen.push_back(edges[i]);
        int k = (int)chosen.size();
        if (k < min_edges || k > max_edges)
            continue;

        // Grow from the first edge through shared vertices.
        std::vector<bool> reached(k, false);
        reached[0] = true;
        for (bool grew = true; grew;)
        {
            grew = false;
            for (int i = 0; i < k; i++)
                for (int j = 0; j < k; j++)
                {
                    if (!reached[i] || reached[j])
                        continue;
                    const Edge& a = graph.getEdge(chosen[i]);
                    const Edge& b = graph.getEdge(chosen[j]);
                    if (a.beg == b.beg || a.beg == b.end || a.end == b.beg || a.end == b.end)
                        reached[j] = grew = true;
                }
        }
        bool connected = true;
        for (bool r : reached)
            connected = connected && r;
        if (connected)
            result.insert(chosen);
    }
    return result;
}

TEST(EdgeSubgraphEnumeratorTest, TriangleReportsInPreOrder)
{
    Graph triangle;
    build(triangle, 3, {{0, 1}, {1, 2}, {2, 0}});

    std::vector<std::vector<int>> expected = {{0}, {1}, {0, 1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}};
    EXPECT_EQ(expected, edgeSets(enumerate(triangle)));
}

TEST(EdgeSubgraphEnumeratorTest, BoundsLimitReportsNotGrowth)
{
    Graph triangle;
    build(triangle, 3, {{0, 1}, {1, 2}, {2, 0}});

    struct Case
    {
        int min_edges;
        int max_edges;
        std::vector<std::vector<int>> expected;
    };
    const Case cases[] = {
        {1, 1, {{0}, {1}, {2}}},
        {2, 3, {{0, 1}, {0, 2}, {1, 2}, {0, 1, 2}}},
        {3, 3, {{0, 1, 2}}},
        {1, 2, {{0}, {1}, {0, 1}, {2}, {0, 2}, {1, 2}}},
        {4, 9, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "min " << c.min_edges << " max " << c.max_edges);
        EXPECT_EQ(c.expected, edgeSets(enumerate(triangle, c.min_edges, c.max_edges)));
    }
}

// Each connected edge set once, and the mappings mark exactly its edges and
// the vertices they touch, with indices that name a consistent subgraph.
TEST(EdgeSubgraphEnumeratorTest, MatchesBruteForceWithMappings)
{
    struct Case
    {
        const char* name;
        int vertices;
        std::vector<std::pair<int, int>> edges;
        int expected_count;
    };
    const Case cases[] = {
        {"star", 4, {{0, 1}, {0, 2}, {0, 3}}, 7},
        {"chain", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 10},
        {"square with tail", 6, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 4}, {4, 5}}, -1},
        {"two fused squares", 6, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 4}, {4, 5}, {5, 2}}, -1},
        {"complete on four", 4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}, -1},
        {"two components", 6, {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {5, 3}}, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph graph;
        for (int i = 0; i < c.vertices; i++)
            graph.addVertex();
        for (const auto& e : c.edges)
            graph.addEdge(e.first, e.second);

        std::vector<Report> reports = enumerate(graph);
        std::set<std::vector<int>> expected = bruteForce(graph, 1, graph.edgeCount());
        std::multiset<std::vector<int>> seen;
        for (const Report& r : reports)
            seen.insert(r.edges);
        EXPECT_EQ(std::multiset<std::vector<int>>(expected.begin(), expected.end()), seen);
        if (c.expected_count >= 0)
        {
            EXPECT_EQ(c.expected_count, (int)reports.size());
        }

        for (const Report& r : reports)
        {
            std::set<int> touched;
            for (int e : r.edges)
            {
                const Edge& edge = graph.getEdge(e);
                touched.insert(edge.beg);
                touched.insert(edge.end);
                EXPECT_GE(r.edge_mapping[e], 0);
            }
            std::set<int> sub_vertices;
            for (int v = 0; v < graph.vertexEnd(); v++)
            {
                EXPECT_EQ(touched.count(v) > 0, r.vertex_mapping[v] >= 0) << "vertex " << v;
                if (r.vertex_mapping[v] >= 0)
                    sub_vertices.insert(r.vertex_mapping[v]);
            }
            EXPECT_EQ(touched.size(), sub_vertices.size());
        }
    }
}

TEST(EdgeSubgraphEnumeratorTest, RandomGraphsWithHolesMatchBruteForce)
{
    std::mt19937 random(7);
    for (int round = 0; round < 30; round++)
    {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        Graph graph;
        int n = 3 + (int)(random() % 5);
        for (int i = 0; i < n; i++)
            graph.addVertex();
        for (int tries = 0; tries < 12 && graph.edgeCount() < 10; tries++)
        {
            int a = (int)(random() % n);
            int b = (int)(random() % n);
            if (a != b && !graph.haveEdge(a, b))
                graph.addEdge(a, b);
        }
        // Free slots in the middle of both pools.
        if (graph.edgeCount() > 2)
            graph.removeEdge(graph.edgeBegin());
        int extra = graph.addVertex();
        graph.addVertex();
        graph.removeVertex(extra);

        int min_edges = 1 + (int)(random() % 2);
        int max_edges = 1 + (int)(random() % 6);
        std::vector<Report> reports = enumerate(graph, min_edges, max_edges);
        std::multiset<std::vector<int>> seen;
        for (const Report& r : reports)
            seen.insert(r.edges);
        std::set<std::vector<int>> expected = bruteForce(graph, min_edges, max_edges);
        EXPECT_EQ(std::multiset<std::vector<int>>(expected.begin(), expected.end()), seen);
    }
}

TEST(EdgeSubgraphEnumeratorTest, NothingWithoutEdgesAndReusable)
{
    Graph isolated;
    build(isolated, 3, {});
    EXPECT_TRUE(enumerate(isolated).empty());

    Graph star;
    build(star, 4, {{0, 1}, {0, 2}, {0, 3}});
    std::vector<Report> reports;
    EdgeSubgraphEnumerator enumerator(star);
    enumerator.callback = collect;
    enumerator.context = &reports;
    enumerator.process();
    std::vector<std::vector<int>> first = edgeSets(reports);
    reports.clear();
    enumerator.process();
    EXPECT_EQ(first, edgeSets(reports));
    EXPECT_EQ(7u, first.size());
}

// A callback error leaves the enumerator usable for the next run.
TEST(EdgeSubgraphEnumeratorTest, ErrorInCallbackThenCleanRun)
{
    Graph triangle;
    build(triangle, 3, {{0, 1}, {1, 2}, {2, 0}});

    EdgeSubgraphEnumerator enumerator(triangle);
    int calls = 0;
    enumerator.context = &calls;
    enumerator.callback = [](Graph&, const int*, const int*, void* context) {
        if (++*static_cast<int*>(context) == 3)
            throw Exception("stop");
    };
    EXPECT_THROW(enumerator.process(), Exception);

    std::vector<Report> reports;
    enumerator.callback = collect;
    enumerator.context = &reports;
    enumerator.process();
    EXPECT_EQ(7u, reports.size());
}

} // namespace
} // namespace tarvic
