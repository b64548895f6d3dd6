// Maximum common subgraph: trivial cases, the clique search with its limits,
// seeds and cancellation, the solution order, and the approximate search
// with its reproducible generators.
#include "graph/max_common_subgraph.h"

#include <stdlib.h>

#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/cancellation_handler.h"
#include "base/tests/expect_error.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace testing_graphs;

typedef std::vector<int> Ints;
// Edges as vertex pairs; an edge's position in the list becomes its index in a newly built graph.
typedef std::vector<std::pair<int, int>> EdgeList;

// Entry i of both lists describes the same solution. The maps are indexed by graph1's vertices and
// edges, and a negative cell means unmatched.
struct Records
{
    std::vector<Ints> vertex_maps;
    std::vector<Ints> edge_maps;
};

// Copies the solutions into plain vectors so that the matchers can compare and print them. The
// loop runs over the vertex maps and relies on there being an edge map for each.
Records recordsOf(const MaxCommonSubgraph& mcs)
{
    ObjArray<Array<int>> vertex_maps, edge_maps;
    mcs.getSolutionMaps(&vertex_maps, &edge_maps);
    Records records;
    for (int i = 0; i < vertex_maps.size(); i++)
    {
        records.vertex_maps.push_back(toVector(vertex_maps[i]));
        records.edge_maps.push_back(toVector(edge_maps[i]));
    }
    return records;
}

// Counts matched cells, which is the size of a solution: {0, -1, 2} gives 2. The length of the map
// would not do, as it includes unmatched cells.
int mappedCount(const Ints& map)
{
    int count = 0;
    for (int cell : map)
        if (cell >= 0)
            count++;
    return count;
}

// Builds from a list held in a variable, as the case tables need. The vertices must exist before
// addEdge() can refer to them.
void buildFrom(Graph& graph, int n, const EdgeList& edges)
{
    for (int i = 0; i < n; i++)
        graph.addVertex();
    for (const auto& e : edges)
        graph.addEdge(e.first, e.second);
}

// Every mapped edge joins the images of its ends, and the vertex map is
// one-to-one.
void expectConsistent(Graph& g1, Graph& g2, const Ints& vertex_map, const Ints& edge_map)
{
    // Sized by slots rather than by live vertices, because images are vertex indices.
    std::vector<int> seen(g2.vertexEnd(), 0);
    for (int image : vertex_map)
    {
        if (image >= 0)
        {
            // The increment comes first, so the first use compares 1 with 1 and a second use of
            // the same image fails with 2.
            EXPECT_EQ(1, ++seen[image]) << "vertex image " << image << " used twice";
        }
    }
    for (int e = 0; e < (int)edge_map.size(); e++)
    {
        if (edge_map[e] < 0)
            continue;
        const Edge& edge = g1.getEdge(e);
        // The lookup works from either end, so an edge mapped in reverse passes too. What counts
        // is that graph2's edge between the two images is the very one recorded.
        EXPECT_EQ(edge_map[e], g2.findEdgeIndex(vertex_map[edge.beg], vertex_map[edge.end])) << "edge " << e;
    }
}

void expectAllConsistent(Graph& g1, Graph& g2, const Records& records)
{
    for (size_t i = 0; i < records.vertex_maps.size(); i++)
    {
        SCOPED_TRACE(i);
        expectConsistent(g1, g2, records.vertex_maps[i], records.edge_maps[i]);
    }
}

// Vertex labels for conditions, found by graph, since the approximate
// search may pass the graphs in either order.
struct Labels
{
    // Compared by address, so it must point at the same Graph object that is given to the search,
    // not at an equal one.
    Graph* graph1;
    std::vector<int> first;
    std::vector<int> second;

    int of(Graph& graph, int v) const
    {
        return &graph == graph1 ? first[v] : second[v];
    }
};

// Here v1 belongs to a and v2 to b, whichever graph those are. Looking the labels up through the
// graph keeps the answer right when the roles are swapped.
bool sameLabel(Graph& a, Graph& b, const int*, int v1, int v2, void* userdata)
{
    Labels& labels = *(Labels*)userdata;
    return labels.of(a, v1) == labels.of(b, v2);
}

// With no edge pair allowed, the exact search has nothing to build a solution from.
bool refuseEveryEdge(Graph&, Graph&, int, int, void*)
{
    return false;
}

// A triangle maps onto itself in six ways, three rotations each with its mirror image. They are
// equally large, yet one record is kept, and it is the identity.
TEST(MaxCommonSubgraphTest, IdenticalTrianglesGiveOneIdentityRecord)
{
    Graph g1, g2;
    build(g1, 3, {{0, 1}, {1, 2}, {2, 0}});
    build(g2, 3, {{0, 1}, {1, 2}, {2, 0}});
    MaxCommonSubgraph mcs(g1, g2);
    mcs.findExactMCS();

    Records records = recordsOf(mcs);
    EXPECT_EQ(1, mcs.solution_count);
    ASSERT_EQ(1u, records.vertex_maps.size());
    EXPECT_THAT(records.vertex_maps[0], ElementsAre(0, 1, 2));
    EXPECT_THAT(records.edge_maps[0], ElementsAre(0, 1, 2));
    EXPECT_FALSE(mcs.stopped);
}

// Accepts graph2 vertex 2 only; the trivial case asks (graph1, graph2).
bool onlyThird(Graph&, Graph&, const int*, int, int v2, void*)
{
    return v2 == 2;
}

bool refuseAll(Graph&, Graph&, const int*, int, int, void*)
{
    return false;
}

// Without edges there are no edge pairs to compare, so at best one vertex is matched. The map
// still has a cell for each vertex of graph1: three against one gives {0, -1, -1}.
TEST(MaxCommonSubgraphTest, TrivialCases)
{
    typedef bool (*VertexCondition)(Graph&, Graph&, const int*, int, int, void*);
    struct Case
    {
        const char* name;
        int n1, n2;
        VertexCondition condition;
        Ints expected; // empty: no record
    } cases[] = {
        {"both empty", 0, 0, nullptr, {}},
        {"one vertex against three", 1, 3, nullptr, {0}},
        {"condition picks the third", 1, 3, onlyThird, {2}},
        {"condition refuses all", 1, 3, refuseAll, {}},
        {"one vertex against none", 1, 0, nullptr, {}},
        {"none against one vertex", 0, 1, nullptr, {}},
        {"none against three", 0, 3, nullptr, {}},
        {"three against one vertex", 3, 1, nullptr, {0, -1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph g1, g2;
        build(g1, c.n1, {});
        build(g2, c.n2, {});
        MaxCommonSubgraph mcs(g1, g2);
        // A null condition accepts any vertex pair.
        mcs.cb_vertex_condition = c.condition;
        mcs.findExactMCS();

        Records records = recordsOf(mcs);
        if (c.expected.empty())
        {
            EXPECT_EQ(0, mcs.solution_count);
            EXPECT_TRUE(records.vertex_maps.empty());
            // No record was expected, so the checks below, which read record 0, must be skipped.
            continue;
        }
        EXPECT_EQ(1, mcs.solution_count);
        ASSERT_EQ(1u, records.vertex_maps.size());
        EXPECT_EQ(c.expected, records.vertex_maps[0]);
        // The edge map has one cell per edge of graph1, and graph1 has none.
        EXPECT_TRUE(records.edge_maps[0].empty());
    }
}

TEST(MaxCommonSubgraphTest, NoCompatibleEdgePairGivesNoRecord)
{
    Graph g1, g2;
    buildChain(g1, 3);
    buildChain(g2, 2);
    MaxCommonSubgraph mcs(g1, g2);
    mcs.cb_edge_condition = refuseEveryEdge;
    mcs.findExactMCS();
    EXPECT_EQ(0, mcs.solution_count);
    EXPECT_TRUE(recordsOf(mcs).vertex_maps.empty());

    Array<int> vertex_map, edge_map;
    // A leftover value shows that getMaxSolutionMap() empties the array even when it has no
    // solution to copy.
    vertex_map.push(5);
    mcs.getMaxSolutionMap(&vertex_map, &edge_map);
    EXPECT_EQ(0, vertex_map.size());
}

// Sizes of the largest common connected edge-subgraph.
TEST(MaxCommonSubgraphTest, ExactSearchFindsTheLargestCommonPart)
{
    const EdgeList hexagon = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}};
    EdgeList hexagon_tail = hexagon;
    hexagon_tail.push_back({5, 6});
    EdgeList naphthalene = hexagon;
    // Closes a second six-ring 4-6-7-8-9-5 on the hexagon's edge 4-5, which makes 11 edges.
    for (auto e : EdgeList{{4, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 5}})
        naphthalene.push_back(e);

    struct Case
    {
        const char* name;
        int n1;
        EdgeList e1;
        int n2;
        EdgeList e2;
        int edges;
    } cases[] = {
        {"triangle in hexagon", 3, {{0, 1}, {1, 2}, {2, 0}}, 6, hexagon, 2},
        {"hexagon in hexagon with tail", 6, hexagon, 7, hexagon_tail, 6},
        {"hexagon with tail in hexagon", 7, hexagon_tail, 6, hexagon, 6},
        {"star against path", 4, {{0, 1}, {0, 2}, {0, 3}}, 4, {{0, 1}, {1, 2}, {2, 3}}, 2},
        {"hexagon with tail in naphthalene", 7, hexagon_tail, 10, naphthalene, 7},
        {"path of five in triangle", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 3, {{0, 1}, {1, 2}, {2, 0}}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph g1, g2;
        buildFrom(g1, c.n1, c.e1);
        buildFrom(g2, c.n2, c.e2);
        MaxCommonSubgraph mcs(g1, g2);
        mcs.findExactMCS();
        Records records = recordsOf(mcs);
        ASSERT_FALSE(records.edge_maps.empty());
        // Only the first record must have the full size; the others are checked for consistency
        // alone.
        EXPECT_EQ(c.edges, mappedCount(records.edge_maps[0]));
        expectAllConsistent(g1, g2, records);
    }
}

TEST(MaxCommonSubgraphTest, VertexConditionShapesTheCommonPart)
{
    // Labels 1-2-1-2 on a path against 2-1-1-2: no path of two edges has
    // the same labels on both sides, so one edge is the best.
    Graph g1, g2;
    buildChain(g1, 4);
    buildChain(g2, 4);
    Labels labels{&g1, {1, 2, 1, 2}, {2, 1, 1, 2}};
    MaxCommonSubgraph mcs(g1, g2);
    mcs.cb_vertex_condition = sameLabel;
    mcs.userdata = &labels;
    mcs.findExactMCS();

    Records records = recordsOf(mcs);
    ASSERT_FALSE(records.vertex_maps.empty());
    for (size_t i = 0; i < records.vertex_maps.size(); i++)
    {
        expectConsistent(g1, g2, records.vertex_maps[i], records.edge_maps[i]);
        for (int v = 0; v < 4; v++)
        {
            if (records.vertex_maps[i][v] >= 0)
            {
                // A matched vertex must carry the same label as its image, in every record and not
                // just in the first.
                EXPECT_EQ(labels.first[v], labels.second[records.vertex_maps[i][v]]);
            }
        }
    }
    EXPECT_EQ(1, mappedCount(records.edge_maps[0]));
}

// Returning 0 asks the search to stop. The counter shows whether it was called again afterwards.
int stopAtOnce(const int*, const int*, const void*, void* userdata)
{
    ++*(int*)userdata;
    return 0;
}

TEST(MaxCommonSubgraphTest, IterationLimitAndCallbackStopTheSearch)
{
    Graph g1, g2;
    build(g1, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    build(g2, 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}});

    MaxCommonSubgraph unlimited(g1, g2);
    unlimited.findExactMCS();
    EXPECT_FALSE(unlimited.stopped);

    MaxCommonSubgraph limited(g1, g2);
    // A limit of 0 ends the search at once, whereas the untouched default above lets the same
    // graphs run to the end.
    limited.max_iteration = 0;
    limited.findExactMCS();
    EXPECT_TRUE(limited.stopped);

    int calls = 0;
    MaxCommonSubgraph stopping(g1, g2);
    stopping.cb_solution_found = stopAtOnce;
    stopping.solution_found_userdata = &calls;
    stopping.findExactMCS();
    EXPECT_TRUE(stopping.stopped);
    EXPECT_EQ(1, calls);
    // The solution the callback was shown is kept although the callback stopped the search.
    EXPECT_EQ(1, stopping.solution_count);
}

// Records the edge map the first callback receives.
int keepEdgeMap(const int*, const int* edge_map, const void*, void* userdata)
{
    Ints& out = *(Ints*)userdata;
    // The bare pointer carries no length; 2 is the number of edges in the three-vertex chain used
    // as graph1. Later calls leave the first map in place.
    if (out.empty())
        out.assign(edge_map, edge_map + 2);
    // A nonzero answer lets the search go on.
    return 1;
}

// One edge of graph2 can match just one of graph1's two: edge 0 goes onto edge 0, and edge 1 must
// read -1 rather than some internal marker.
TEST(MaxCommonSubgraphTest, CallbackEdgeMapMarksUnmatchedEdgesWithMinusOne)
{
    Graph g1, g2;
    buildChain(g1, 3);
    buildChain(g2, 2);
    Ints seen;
    MaxCommonSubgraph mcs(g1, g2);
    mcs.cb_solution_found = keepEdgeMap;
    mcs.solution_found_userdata = &seen;
    mcs.findExactMCS();
    EXPECT_THAT(seen, ElementsAre(0, -1));
}

// Refuses graph1 vertex 1 against graph2 vertex 1, the pair (d, f).
bool refuseEndPair(Graph&, Graph&, const int*, int v1, int v2, void*)
{
    return !(v1 == 1 && v2 == 1);
}

// A single edge fits on another in two ways. The straight one needs vertex 1 on vertex 1, which is
// refused, so 0 goes to 1 and 1 to 0.
TEST(MaxCommonSubgraphTest, OnePointCliqueTakesTheCrossedMapWhenTheEndsRefuse)
{
    Graph g1, g2;
    build(g1, 2, {{0, 1}});
    build(g2, 2, {{0, 1}});
    MaxCommonSubgraph mcs(g1, g2);
    mcs.cb_vertex_condition = refuseEndPair;
    mcs.findExactMCS();
    Records records = recordsOf(mcs);
    ASSERT_EQ(1u, records.vertex_maps.size());
    EXPECT_THAT(records.vertex_maps[0], ElementsAre(1, 0));
}

// Writes a flat solution record: vertex count, edge count, then the vertex cells and the edge
// cells. The vertex map {0, 1, 2, -1} with the edge map {0, 1, -1} becomes 4, 3, 0, 1, 2, -1, 0,
// 1, -1.
void record(Array<int>& result, std::initializer_list<int> vertex_map, std::initializer_list<int> edge_map)
{
    result.clear();
    result.push((int)vertex_map.size());
    result.push((int)edge_map.size());
    for (int v : vertex_map)
        result.push(v);
    for (int e : edge_map)
        result.push(e);
}

TEST(MaxCommonSubgraphTest, RingsSolutionTermPutsRingsFirst)
{
    Array<int> ring, chain, shorter, longer;
    record(ring, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5});
    record(chain, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6});
    // A negative result puts the first argument earlier. The ring has six edges and the chain
    // seven, so size alone would order them the other way.
    EXPECT_LT(MaxCommonSubgraph::ringsSolutionTerm(ring, chain, nullptr), 0);
    EXPECT_GT(MaxCommonSubgraph::ringsSolutionTerm(chain, ring, nullptr), 0);

    // Neither of these is a ring, so the larger goes first. The counts at the front are equal, 4
    // and 3; only the -1 cells tell the two apart.
    record(shorter, {0, 1, 2, -1}, {0, 1, -1});
    record(longer, {0, 1, 2, 3}, {0, 1, 2});
    EXPECT_GT(MaxCommonSubgraph::ringsSolutionTerm(shorter, longer, nullptr), 0);
    EXPECT_EQ(0, MaxCommonSubgraph::ringsSolutionTerm(longer, longer, nullptr));
}

TEST(MaxCommonSubgraphTest, IncomingMapKeepsOnlyCliquesWithASeed)
{
    // graph2 holds two copies of graph1's path: the free search keeps the
    // first copy, the seed on the centre of the second keeps only cliques
    // (and seeds left over) that hold it.
    Graph g1, g2;
    buildChain(g1, 3);
    build(g2, 6, {{0, 1}, {1, 2}, {3, 4}, {4, 5}});

    MaxCommonSubgraph free_search(g1, g2);
    free_search.findExactMCS();
    Records free_records = recordsOf(free_search);
    ASSERT_EQ(1u, free_records.vertex_maps.size());
    EXPECT_THAT(free_records.vertex_maps[0], ElementsAre(0, 1, 2));

    MaxCommonSubgraph seeded(g1, g2);
    // Indexed by graph1's vertices, with -1 for no seed: this fixes vertex 1 on vertex 4 and
    // leaves the ends open.
    fill(seeded.incoming_map, {-1, 4, -1});
    seeded.findExactMCS();
    Records records = recordsOf(seeded);
    ASSERT_FALSE(records.vertex_maps.empty());
    EXPECT_THAT(records.vertex_maps[0], ElementsAre(3, 4, 5));
    EXPECT_THAT(records.edge_maps[0], ElementsAre(2, 3));
    // Further records may be smaller than the first, but they too must stay within the second
    // copy, vertices 3 to 5.
    for (size_t i = 0; i < records.vertex_maps.size(); i++)
    {
        SCOPED_TRACE(i);
        for (int image : records.vertex_maps[i])
        {
            if (image >= 0)
            {
                EXPECT_GE(image, 3);
            }
        }
        expectConsistent(g1, g2, records.vertex_maps[i], records.edge_maps[i]);
    }
}

// The given map needs edge pairs that the condition refuses. By default this just yields no
// solution; with strict_incoming_map set, the same object and the same map raise an error.
TEST(MaxCommonSubgraphTest, IncorrectIncomingMapRaisesOnlyWhenStrict)
{
    Graph g1, g2;
    buildChain(g1, 3);
    buildChain(g2, 3);
    MaxCommonSubgraph mcs(g1, g2);
    mcs.cb_edge_condition = refuseEveryEdge;
    fill(mcs.incoming_map, {0, 1, 2});
    mcs.findExactMCS();
    EXPECT_EQ(0, mcs.solution_count);

    mcs.strict_incoming_map = true;
    EXPECT_TARVIC_ERROR(mcs.findExactMCS(), MaxCommonSubgraph::Error, "MCS: input mapping incorrect");
}

// Says "cancelled" from the first question on. Its message ends up after the fixed part of the
// error text.
class CancelledHandler : public CancellationHandler
{
public:
    bool isCancelled() override
    {
        return true;
    }
    const char* cancelledRequestMessage() override
    {
        return "stop now";
    }
};

bool countVertexCalls(Graph&, Graph&, const int*, int, int, void* userdata)
{
    ++*(int*)userdata;
    return true;
}

TEST(MaxCommonSubgraphTest, CancelledSessionStopsBeforeTheCompatibilityGraph)
{
    Graph g1, g2;
    build(g1, 3, {{0, 1}, {1, 2}, {2, 0}});
    build(g2, 3, {{0, 1}, {1, 2}, {2, 0}});
    MaxCommonSubgraph mcs(g1, g2);
    // Runs before the handler is installed, so that there is a record to lose.
    mcs.findExactMCS();
    ASSERT_EQ(1, mcs.solution_count);

    int calls = 0;
    mcs.cb_vertex_condition = countVertexCalls;
    mcs.userdata = &calls;
    // Installed after the first search, which has to finish, and after the counter is set, so that
    // calls covers the cancelled run alone.
    AutoCancellationHandler guard(new CancelledHandler());
    EXPECT_TARVIC_ERROR(mcs.findExactMCS(), MaxCommonSubgraph::Error, "MCS: mcs search was cancelled: stop now");
    EXPECT_EQ(0, calls);
    // The record of the first search is gone, so a cancelled exact search does not leave old
    // results that look like its own.
    EXPECT_TRUE(recordsOf(mcs).vertex_maps.empty());
}

TEST(MaxCommonSubgraphTest, CancelledSessionStopsTheDescentAndKeepsTheRecords)
{
    // A triangle never fits a path, so the descent runs past 100 steps.
    Graph g1, g2;
    build(g1, 3, {{0, 1}, {1, 2}, {2, 0}});
    buildChain(g2, 3);
    MaxCommonSubgraph mcs(g1, g2);
    mcs.findExactMCS();
    int before = (int)recordsOf(mcs).vertex_maps.size();
    // With no records beforehand, the comparison at the end would prove nothing.
    ASSERT_GT(before, 0);

    AutoCancellationHandler guard(new CancelledHandler());
    EXPECT_TARVIC_ERROR(mcs.findApproximateMCS(), MaxCommonSubgraph::Error, "MCS: mcs search was cancelled: stop now");
    // Unlike the cancelled exact search above, the approximate one leaves the earlier exact
    // records in place.
    EXPECT_EQ(before, (int)recordsOf(mcs).vertex_maps.size());
}

// Answers "go on" once, "cancelled" from its second question on.
class CancelOnSecondQuestion : public CancellationHandler
{
public:
    bool isCancelled() override
    {
        // Counts before comparing: the first call gives 1 and goes on, the second gives 2 and
        // cancels.
        return ++_questions >= 2;
    }
    const char* cancelledRequestMessage() override
    {
        return "second question";
    }
    int _questions = 0;
};

TEST(MaxCommonSubgraphTest, CancelledSessionStopsTheCompatibilityGraphWithinARow)
{
    // Two 100-bond chains: 10,000 points, whose pair loop asks the session
    // once per row; the first question comes before the points are made,
    // the second stops the first row before it compares a pair: only the
    // ends of each point's own bonds were compared.
    Graph g1, g2;
    buildChain(g1, 101);
    buildChain(g2, 101);
    MaxCommonSubgraph mcs(g1, g2);
    int vertex_calls = 0;
    mcs.cb_vertex_condition = countVertexCalls;
    mcs.userdata = &vertex_calls;
    AutoCancellationHandler guard(new CancelOnSecondQuestion());
    EXPECT_TARVIC_ERROR(mcs.findExactMCS(), MaxCommonSubgraph::Error,
                        "MCS: mcs search was cancelled: second question");
    // Each of the 100 * 100 edge pairs needs at most four vertex comparisons, two for the straight
    // and two for the crossed orientation, which makes 40,000. Comparing points with each other
    // would push the count past this.
    EXPECT_LE(vertex_calls, 4 * 100 * 100);
}

TEST(MaxCommonSubgraphTest, ApproximateOneEdgeOntoOneEdge)
{
    Graph g1, g2;
    build(g1, 2, {{0, 1}});
    build(g2, 2, {{0, 1}});
    MaxCommonSubgraph mcs(g1, g2);
    mcs.findApproximateMCS();
    EXPECT_EQ(0, mcs.approximate_error);
    Records records = recordsOf(mcs);
    EXPECT_EQ(1, mcs.approximate_solution_count);
    ASSERT_EQ(1u, records.vertex_maps.size());
    // Either orientation is a correct answer, so the number of matched vertices is checked and not
    // the map itself.
    EXPECT_EQ(2, mappedCount(records.vertex_maps[0]));
    EXPECT_THAT(records.edge_maps[0], ElementsAre(0));
}

TEST(MaxCommonSubgraphTest, ApproximateMapsIdenticalRingsWhole)
{
    Graph g1, g2;
    build(g1, 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}});
    build(g2, 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}});
    MaxCommonSubgraph mcs(g1, g2);
    mcs.findApproximateMCS();
    EXPECT_EQ(0, mcs.approximate_error);
    Records records = recordsOf(mcs);
    ASSERT_EQ(1u, records.vertex_maps.size());
    // A hexagon fits on itself in 12 ways, and the search may end in any of them. The size and the
    // consistency check accept each one.
    EXPECT_EQ(6, mappedCount(records.edge_maps[0]));
    expectConsistent(g1, g2, records.vertex_maps[0], records.edge_maps[0]);
}

TEST(MaxCommonSubgraphTest, ApproximateRecordsAreReproduciblePerObject)
{
    Graph g1, g2;
    build(g1, 8, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {5, 6}, {6, 7}});
    build(g2, 10, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {4, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 5}});
    for (bool standard : {false, true})
    {
        SCOPED_TRACE(standard ? "standard random" : "RANMAR");
        // Two separate objects run one after the other. If they shared a generator, b would start
        // where a had stopped and could end with other records.
        MaxCommonSubgraph a(g1, g2), b(g1, g2);
        a.use_standard_random = b.use_standard_random = standard;
        a.findApproximateMCS();
        b.findApproximateMCS();
        Records ra = recordsOf(a), rb = recordsOf(b);
        ASSERT_FALSE(ra.vertex_maps.empty());
        EXPECT_EQ(ra.vertex_maps, rb.vertex_maps);
        EXPECT_EQ(ra.edge_maps, rb.edge_maps);
        EXPECT_EQ(a.approximate_error, b.approximate_error);
        expectAllConsistent(g1, g2, ra);
    }
}

TEST(MaxCommonSubgraphTest, ApproximateRolesSwapAndRecordsStayIndexedByGraph1)
{
    // Every vertex of both graphs has a partner, so graph2, the smaller,
    // takes the first role.
    Graph g1, g2;
    buildChain(g1, 5);
    buildChain(g2, 3);
    // The label 2 sits at the far end of both chains, so the full match has to take graph1's last
    // three vertices.
    Labels labels{&g1, {1, 1, 1, 1, 2}, {1, 1, 2}};
    MaxCommonSubgraph mcs(g1, g2);
    mcs.cb_vertex_condition = sameLabel;
    mcs.userdata = &labels;
    mcs.findApproximateMCS();

    Records records = recordsOf(mcs);
    ASSERT_EQ(1u, records.vertex_maps.size());
    ASSERT_EQ(5u, records.vertex_maps[0].size());
    ASSERT_EQ(4u, records.edge_maps[0].size());
    // Vertices 2, 3 and 4 go onto 0, 1 and 2. The lengths 5 and 4 are those of graph1, although
    // the search ran with graph2 in the first role.
    EXPECT_THAT(records.vertex_maps[0], ElementsAre(-1, -1, 0, 1, 2));
    EXPECT_THAT(records.edge_maps[0], ElementsAre(-1, -1, 0, 1));
}

TEST(MaxCommonSubgraphTest, ApproximateKeepsIncomingPairsOutOfPlay)
{
    // The centre is fixed; the two ends are the only vertices in play and
    // both land next to the fixed centre.
    Graph g1, g2;
    buildChain(g1, 3);
    buildChain(g2, 3);
    MaxCommonSubgraph mcs(g1, g2);
    fill(mcs.incoming_map, {-1, 1, -1});
    mcs.findApproximateMCS();
    Records records = recordsOf(mcs);
    ASSERT_EQ(1u, records.vertex_maps.size());
    // The fixed pair must be part of the record too, not merely left out of the search. The ends
    // may land either way round, so they are only counted.
    EXPECT_EQ(1, records.vertex_maps[0][1]);
    EXPECT_EQ(3, mappedCount(records.vertex_maps[0]));
    EXPECT_EQ(2, mappedCount(records.edge_maps[0]));
    expectAllConsistent(g1, g2, records);
}

// With no vertex pair allowed there is nothing to place: the error stays 0 and no solution is
// counted.
TEST(MaxCommonSubgraphTest, NoMatchingVertexGivesNoApproximateRecord)
{
    Graph g1, g2;
    buildChain(g1, 3);
    buildChain(g2, 3);
    MaxCommonSubgraph mcs(g1, g2);
    mcs.cb_vertex_condition = refuseAll;
    mcs.findApproximateMCS();
    EXPECT_EQ(0, mcs.approximate_error);
    EXPECT_EQ(0, mcs.approximate_solution_count);
}

TEST(MaxCommonSubgraphTest, ApproximateSearchLeavesTheLibraryGeneratorAlone)
{
    // Takes the second number after a fixed seed as the reference value.
    srand(12345);
    rand();
    int second = rand();

    Graph g1, g2;
    build(g1, 3, {{0, 1}, {1, 2}, {2, 0}});
    buildChain(g2, 4);
    for (bool standard : {false, true})
    {
        SCOPED_TRACE(standard ? "standard random" : "RANMAR");
        // Repeats the seed and the first draw, then puts a search between the two draws. Had the
        // search drawn from rand() or reseeded it, the next number would differ from the
        // reference.
        srand(12345);
        rand();
        MaxCommonSubgraph mcs(g1, g2);
        mcs.use_standard_random = standard;
        mcs.findApproximateMCS();
        EXPECT_EQ(second, rand());
    }
}

TEST(MaxCommonSubgraphTest, RanmarMatchesThePublishedCheckValues)
{
    // The generator's published check: from the seed pair 1802, 9373 (the
    // seed 54217137), the 20,001st to 20,006th numbers times 2^24.
    MaxCommonSubgraph::RandomHandler random;
    for (int i = 0; i < 20000; i++)
        random.next();
    const double expected[] = {6533892.0, 14220222.0, 7275067.0, 6172232.0, 8354498.0, 10633180.0};
    for (double value : expected)
        EXPECT_EQ(value, random.next() * 4096.0 * 4096.0);
}

TEST(MaxCommonSubgraphTest, RanmarSequenceContinuesPerObject)
{
    MaxCommonSubgraph::RandomHandler a, b;
    for (int i = 0; i < 1000; i++)
    {
        double x = a.next();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        // The draws alternate between the two handlers. They stay equal only because each keeps
        // its own state.
        ASSERT_EQ(x, b.next());
    }
    // Reseeding after 1000 draws must reset the whole state, so that b gives the first number of a
    // new handler again.
    b.ranmarin(54217137);
    MaxCommonSubgraph::RandomHandler fresh;
    EXPECT_EQ(fresh.next(), b.next());
    for (int i = 0; i < 100; i++)
    {
        // The integer form excludes its bound: next(7) gives 0 to 6.
        int r = a.next(7);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 7);
    }
}

} // namespace
} // namespace tarvic
