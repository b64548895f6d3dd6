// Perfect matching: whole searches, single steps, caller-supplied data and
// long alternating paths.
#include "graph/graph_perfect_matching.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/tests/cancel_at_poll.h"
#include "graph/graph.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using namespace testing_graphs;

// Exposes the counters and lets a test reject vertices and edges.
class TestMatching : public GraphPerfectMatching
{
public:
    TestMatching(const Graph& graph, int flags = 0) : GraphPerfectMatching(graph, flags)
    {
    }

    bool checkVertex(int vertex) override
    {
        return rejected_vertices.count(vertex) == 0;
    }
    bool checkEdge(int edge) override
    {
        return rejected_edges.count(edge) == 0;
    }

    int unmatchedCount() const
    {
        return _unmatched_count;
    }
    int stamp() const
    {
        return _current_stamp;
    }

    // The vertices the current path runs through, read from its slots.
    std::vector<int> pathVertices() const
    {
        std::vector<int> vertices;
        if (getPathSize() == 0)
            return vertices;
        vertices.push_back(getPath()[0]);
        for (int i = 1; i < getPathSize(); i++)
            vertices.push_back(_graph.getVertex(vertices.back()).neiVertex(getPath()[i]));
        return vertices;
    }

    std::set<int> rejected_vertices;
    std::set<int> rejected_edges;
};

std::vector<int> matchedEdges(const Graph& graph, const GraphPerfectMatching& matching)
{
    std::vector<int> edges;
    for (int e : graph.edges())
        if (matching.isEdgeMatching(e))
            edges.push_back(e);
    return edges;
}

// Every vertex is the end of exactly one matched edge.
void expectPerfect(const Graph& graph, const GraphPerfectMatching& matching)
{
    std::vector<int> cover(graph.vertexEnd(), 0);
    for (int e : matchedEdges(graph, matching))
    {
        cover[graph.getEdge(e).beg]++;
        cover[graph.getEdge(e).end]++;
    }
    for (int v : graph.vertices())
    {
        EXPECT_EQ(cover[v], 1) << "vertex " << v;
        EXPECT_TRUE(matching.isVertexInMatching(v)) << "vertex " << v;
    }
}

TEST(GraphPerfectMatchingTest, WholeSearch)
{
    struct Case
    {
        const char* name;
        int vertices;
        std::vector<std::pair<int, int>> edges;
        bool expected;
    };
    const Case cases[] = {
        {"empty", 0, {}, true},
        {"ring of six", 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}, true},
        {"two components", 4, {{0, 1}, {2, 3}}, true},
        // Even count, no perfect matching: the exhaustive search fails.
        {"star", 4, {{0, 1}, {0, 2}, {0, 3}}, false},
        // Fused rings whose matching needs a path through a matched edge.
        {"naphthalene-like", 10, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 9}, {9, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph graph;
        for (int i = 0; i < c.vertices; i++)
            graph.addVertex();
        for (const auto& e : c.edges)
            graph.addEdge(e.first, e.second);
        TestMatching matching(graph);
        EXPECT_EQ(matching.findMatching(), c.expected);
        if (c.expected)
            expectPerfect(graph, matching);
    }
}

TEST(GraphPerfectMatchingTest, OddCountFailsWithoutSearching)
{
    Graph graph;
    build(graph, 3, {{0, 1}, {1, 2}});
    TestMatching matching(graph);
    EXPECT_FALSE(matching.findMatching());
    EXPECT_EQ(matching.unmatchedCount(), 3);
    EXPECT_EQ(matching.stamp(), 1);
    EXPECT_TRUE(matchedEdges(graph, matching).empty());
}

TEST(GraphPerfectMatchingTest, AugmentsThroughMatchedMiddleEdge)
{
    // a-b-c-d with b-c matched beforehand.
    Graph graph;
    build(graph, 4, {{0, 1}, {1, 2}, {2, 3}});
    TestMatching matching(graph);
    matching.setEdgeMatching(1, true);

    ASSERT_TRUE(matching.findAlternatingPath());
    EXPECT_THAT(matching.pathVertices(), ElementsAre(0, 1, 2, 3));

    TestMatching whole(graph);
    whole.setEdgeMatching(1, true);
    EXPECT_TRUE(whole.findMatching());
    EXPECT_EQ(whole.unmatchedCount(), 0);
    EXPECT_THAT(matchedEdges(graph, whole), ElementsAre(0, 2));
}

TEST(GraphPerfectMatchingTest, RejectedVerticesAndEdges)
{
    // Path 0-1-2-3 with a pendant 4 on vertex 1.
    Graph graph;
    build(graph, 5, {{0, 1}, {1, 2}, {2, 3}, {1, 4}});

    // The rejected vertex is not counted, so the other four can be covered.
    TestMatching without_pendant(graph);
    without_pendant.rejected_vertices = {4};
    EXPECT_TRUE(without_pendant.findMatching());
    EXPECT_THAT(matchedEdges(graph, without_pendant), ElementsAre(0, 2));
    EXPECT_FALSE(without_pendant.isVertexInMatching(4));

    // Covering only 0 and 3 needs a path through 1 and 2.
    const int ends[] = {0, 3};
    struct Case
    {
        const char* name;
        std::set<int> vertices;
        std::set<int> edges;
        bool expected;
    };
    const Case cases[] = {
        {"nothing rejected", {}, {}, true},
        {"path vertex rejected", {1}, {}, false},
        {"path edge rejected", {}, {1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestMatching matching(graph, GraphPerfectMatching::EXTERNAL_VERTEX_SET);
        matching.setVerticesSetPtr(ends, 2);
        matching.setEdgeMatching(1, true);
        matching.rejected_vertices = c.vertices;
        matching.rejected_edges = c.edges;
        EXPECT_EQ(matching.findMatching(), c.expected);
    }
}

TEST(GraphPerfectMatchingTest, SetEdgeMatchingChecksEnds)
{
    // Path 0-1-2 with 0-1 matched.
    Graph graph;
    build(graph, 3, {{0, 1}, {1, 2}});
    struct Case
    {
        const char* name;
        int edge;
        bool matching;
    };
    const Case cases[] = {
        {"add with a matched end", 1, true},
        {"add a matched edge again", 0, true},
        {"remove with an unmatched end", 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestMatching matching(graph);
        matching.setEdgeMatching(0, true);
        EXPECT_EQ(errorOf([&] { matching.setEdgeMatching(c.edge, c.matching); }),
                  "graph perfect matching: setEdgeMatching: internal error");
    }

    TestMatching matching(graph);
    matching.setEdgeMatching(0, true);
    matching.setEdgeMatching(0, false);
    EXPECT_EQ(matching.unmatchedCount(), 0);
    EXPECT_FALSE(matching.isEdgeMatching(0));
    EXPECT_FALSE(matching.isVertexInMatching(1));
}

TEST(GraphPerfectMatchingTest, TargetedPathKeepsUnmatchedCount)
{
    // a-b matched, c free: from a through the matched a-b, then the free b-c.
    Graph graph;
    build(graph, 3, {{0, 1}, {1, 2}});
    TestMatching matching(graph);
    matching.setEdgeMatching(0, true);
    int before = matching.unmatchedCount();

    // No such path ends in a matched edge.
    EXPECT_FALSE(matching.findAlternatingPath(0, 2, true, true));
    ASSERT_TRUE(matching.findAlternatingPath(0, 2, true, false));
    EXPECT_THAT(matching.pathVertices(), ElementsAre(0, 1, 2));
    matching.processPath();

    EXPECT_EQ(matching.unmatchedCount(), before);
    EXPECT_FALSE(matching.isVertexInMatching(0));
    EXPECT_TRUE(matching.isVertexInMatching(1));
    EXPECT_TRUE(matching.isVertexInMatching(2));
    EXPECT_THAT(matchedEdges(graph, matching), ElementsAre(1));
}

TEST(GraphPerfectMatchingTest, ProcessPathRejectsNonAlternatingPaths)
{
    Graph graph;
    build(graph, 3, {{0, 1}, {1, 2}});
    const Vertex& v0 = graph.getVertex(0);
    const Vertex& v1 = graph.getVertex(1);
    const int two_free_edges[] = {0, v0.findNeiVertex(1), v1.findNeiVertex(2)};
    const int start_only[] = {0};

    TestMatching matching(graph);
    matching.setPath(two_free_edges, 3);
    EXPECT_EQ(errorOf([&] { matching.processPath(); }), "graph perfect matching: processPath: invalid alternating path");

    // The start of a path over a free first edge must be unmatched.
    TestMatching matched_start(graph);
    matched_start.setAllVerticesInMatching();
    matched_start.setPath(two_free_edges, 2);
    EXPECT_EQ(errorOf([&] { matched_start.processPath(); }), "graph perfect matching: processPath: invalid alternating path");

    TestMatching no_edge(graph);
    no_edge.setPath(start_only, 1);
    EXPECT_EQ(errorOf([&] { no_edge.processPath(); }), "graph perfect matching: processPath: invalid alternating path");
}

TEST(GraphPerfectMatchingTest, RemoveVertexFromMatching)
{
    Graph graph;
    build(graph, 4, {{0, 1}, {1, 2}, {2, 3}});
    TestMatching matching(graph);
    ASSERT_TRUE(matching.findMatching());
    matching.rejected_edges = {0};
    // The only matched edge of 1 is rejected: nothing changes.
    matching.removeVertexFromMatching(1);
    EXPECT_THAT(matchedEdges(graph, matching), ElementsAre(0, 2));

    matching.rejected_edges.clear();
    matching.removeVertexFromMatching(1);
    EXPECT_THAT(matchedEdges(graph, matching), ElementsAre(2));
    EXPECT_FALSE(matching.isVertexInMatching(0));
    EXPECT_FALSE(matching.isVertexInMatching(1));
    EXPECT_EQ(matching.unmatchedCount(), 0);
}

TEST(GraphPerfectMatchingTest, Reset)
{
    Graph graph;
    build(graph, 2, {{0, 1}});
    TestMatching own(graph);
    ASSERT_TRUE(own.findMatching());
    own.reset();
    EXPECT_FALSE(own.isEdgeMatching(0));
    EXPECT_FALSE(own.isVertexInMatching(0));

    unsigned char bits[1] = {0};
    TestMatching external(graph, GraphPerfectMatching::EXTERNAL_EDGE_BITS);
    external.setMatchingEdgesPtr(bits);
    ASSERT_TRUE(external.findMatching());
    EXPECT_EQ(errorOf([&] { external.reset(); }), "graph perfect matching: reset: internal error");
    EXPECT_FALSE(external.isVertexInMatching(0));
    EXPECT_EQ(bits[0], 1);
}

TEST(GraphPerfectMatchingTest, CallerSuppliedBitsMappingAndSet)
{
    // Ring 0-1-2-3; only edges 0 (0-1) and 2 (2-3) take part, as bits 1 and 0.
    Graph graph;
    build(graph, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    unsigned char bits[1] = {0};
    const int mapping[] = {1, -1, 0, -1};
    const int vertex_set[] = {3, 2, 1, 0};
    TestMatching matching(graph, GraphPerfectMatching::EXTERNAL_EDGE_BITS | GraphPerfectMatching::EXTERNAL_EDGE_MAPPING |
                                     GraphPerfectMatching::EXTERNAL_VERTEX_SET);
    matching.setMatchingEdgesPtr(bits);
    matching.setEdgesMappingPtr(mapping);
    matching.setVerticesSetPtr(vertex_set, 4);
    EXPECT_TRUE(matching.findMatching());
    EXPECT_EQ(bits[0], 3);
    EXPECT_EQ(matching.getEdgesState(), bits);
    EXPECT_TRUE(matching.isEdgeMatching(0));
    EXPECT_TRUE(matching.isEdgeMatching(2));
    EXPECT_FALSE(matching.isEdgeMatching(1));

    // An edge outside the problem has no bit to set.
    TestMatching outside(graph, GraphPerfectMatching::EXTERNAL_EDGE_MAPPING);
    outside.setEdgesMappingPtr(mapping);
    EXPECT_EQ(errorOf([&] { outside.setEdgeMatching(1, true); }), "graph perfect matching: setEdgeMatching: internal error");
    EXPECT_FALSE(outside.isVertexInMatching(1));
}

// A plain recursive search from vertex to vertex, the order the stack-based
// search must keep: the same paths in the same order, so callers such as
// the Kekule-structure search get the same matchings.
class RecursiveReference
{
public:
    explicit RecursiveReference(const Graph& graph)
        : bits(graph.edgeEnd(), 0), matched(graph.vertexEnd(), 0), _graph(graph), _marks(graph.vertexEnd(), 0)
    {
    }

    bool findPath()
    {
        for (int v : _graph.vertices())
        {
            if (matched[v])
                continue;
            path = {v};
            _marks[v] = _stamp;
            if (_step(v, 0))
            {
                _stamp++;
                return true;
            }
            _marks[v] = -1;
        }
        _stamp++;
        return false;
    }

    void applyPath()
    {
        int v = path[0];
        matched[v] = 1;
        for (size_t i = 1; i < path.size(); i++)
        {
            const Vertex& vertex = _graph.getVertex(v);
            bits[vertex.neiEdge(path[i])] ^= 1;
            v = vertex.neiVertex(path[i]);
        }
        matched[v] = 1;
    }

    std::vector<int> bits;
    std::vector<int> matched;
    std::vector<int> path;

private:
    bool _step(int v, int state)
    {
        const Vertex& vertex = _graph.getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int w = vertex.neiVertex(i);
            if (_marks[w] == _stamp || bits[vertex.neiEdge(i)] != state)
                continue;
            path.push_back(i);
            _marks[w] = _stamp;
            if ((state == 0 && !matched[w]) || _step(w, 1 - state))
                return true;
            _marks[w] = -1;
            path.pop_back();
        }
        return false;
    }

    const Graph& _graph;
    std::vector<int> _marks;
    int _stamp = 1;
};

TEST(GraphPerfectMatchingTest, PathsInRecursiveSearchOrder)
{
    unsigned seed = 12345;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int round = 0; round < 200; round++)
    {
        SCOPED_TRACE(round);
        Graph graph;
        int n = 4 + next(9);
        for (int i = 0; i < n; i++)
            graph.addVertex();
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++)
                if (next(100) < 35)
                    graph.addEdge(i, j);

        TestMatching matching(graph);
        RecursiveReference reference(graph);
        // Some edges matched beforehand, so paths run through matched edges.
        for (int e : graph.edges())
        {
            const Edge& edge = graph.getEdge(e);
            if (next(2) == 0 && !reference.matched[edge.beg] && !reference.matched[edge.end])
            {
                matching.setEdgeMatching(e, true);
                reference.bits[e] = 1;
                reference.matched[edge.beg] = reference.matched[edge.end] = 1;
            }
        }

        bool found;
        do
        {
            found = reference.findPath();
            ASSERT_EQ(matching.findAlternatingPath(), found);
            if (!found)
                break;
            ASSERT_EQ(std::vector<int>(matching.getPath(), matching.getPath() + matching.getPathSize()), reference.path);
            matching.processPath();
            reference.applyPath();
        } while (true);

        for (int e : graph.edges())
            EXPECT_EQ(matching.isEdgeMatching(e), reference.bits[e] == 1) << "edge " << e;
    }
}

// Regression: the path search used to recurse once per path vertex, so a long
// alternating path overflowed the thread's stack.
TEST(GraphPerfectMatchingTest, LongAlternatingPathNeedsNoDeepStack)
{
    const int n = 200000;
    Graph graph;
    for (int i = 0; i < n; i++)
        graph.addVertex();
    for (int i = 0; i + 1 < n; i++)
        graph.addEdge(i, i + 1);
    TestMatching matching(graph);
    for (int i = 1; i + 2 < n; i += 2)
        matching.setEdgeMatching(i, true);

    EXPECT_TRUE(matching.findMatching());
    for (int i = 0; i + 1 < n; i++)
        ASSERT_EQ(matching.isEdgeMatching(i), i % 2 == 0) << "edge " << i;
}

// Stages that double the alternating paths: hub h, matched h-g, free edges
// from g to two matched pairs u-u' and v-v', free edges from u' and v' to the
// next hub. From the first hub through a matched edge there are 2^stages
// alternating paths, all of them dead ends; the last vertex is isolated.
int buildDoublingStages(Graph& graph, TestMatching*& matching, int stages)
{
    int hub = graph.addVertex();
    std::vector<int> matched;
    for (int i = 0; i < stages; i++)
    {
        int g = graph.addVertex(), u = graph.addVertex(), u2 = graph.addVertex();
        int v = graph.addVertex(), v2 = graph.addVertex(), next = graph.addVertex();
        matched.push_back(graph.addEdge(hub, g));
        graph.addEdge(g, u);
        graph.addEdge(g, v);
        matched.push_back(graph.addEdge(u, u2));
        matched.push_back(graph.addEdge(v, v2));
        graph.addEdge(u2, next);
        graph.addEdge(v2, next);
        hub = next;
    }
    int isolated = graph.addVertex();
    matching = new TestMatching(graph);
    for (int e : matched)
        matching->setEdgeMatching(e, true);
    return isolated;
}

TEST(GraphPerfectMatchingTest, ExhaustivePathSearchStopsAtTheCancellationHandler)
{
    // 2^22 dead-end paths: seconds of search without the polls.
    int polls = 0;
    AutoCancellationHandler stopping(new test::CancelAtPoll(&polls, 3));
    Graph graph;
    TestMatching* raw = nullptr;
    int isolated = buildDoublingStages(graph, raw, 22);
    std::unique_ptr<TestMatching> matching(raw);
    std::string error = errorOf([&] { matching->findAlternatingPath(0, isolated, true, false); });
    EXPECT_EQ("graph perfect matching timeout: stop now", error);
    EXPECT_EQ(3, polls);

    // The abandoned search leaves no marks behind: hub 0 to the next hub.
    EXPECT_TRUE(matching->findAlternatingPath(0, 6, true, false));
    EXPECT_THAT(matching->pathVertices(), ElementsAre(0, 1, 2, 3, 6));
}

TEST(GraphPerfectMatchingTest, PathSearchPollsRarely)
{
    // 2^10 paths to their dead ends, searched whole: the polls do not
    // change the answer, and come once per PATH_STEPS_PER_POLL steps back
    // (a path takes fewer than 40), not once per path or step.
    int polls = 0;
    AutoCancellationHandler counting(new test::CancelAtPoll(&polls, 1 << 30));
    Graph graph;
    TestMatching* raw = nullptr;
    int isolated = buildDoublingStages(graph, raw, 10);
    std::unique_ptr<TestMatching> matching(raw);
    EXPECT_FALSE(matching->findAlternatingPath(0, isolated, true, false));
    EXPECT_GT(polls, 0);
    EXPECT_LT(polls, 1024 * 40 / GraphPerfectMatching::PATH_STEPS_PER_POLL + 1);
}

} // namespace
} // namespace tarvic
