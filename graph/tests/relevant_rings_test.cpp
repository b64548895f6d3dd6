// Relevant ring counts per vertex: the rings of every smallest set of
// smallest rings, the same whatever the vertex numbering, and the bound on
// ring systems with too many of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/tests/cancel_at_poll.h"
#include "graph/graph.h"
#include "graph/relevant_rings.h"

namespace tarvic
{
namespace
{

using Edges = std::vector<std::pair<int, int>>;

struct RingCase
{
    const char* name;
    int vertices;
    Edges edges;
    std::vector<int> expected;
};

// A ring of n units, each a four-ring a-x-b-y whose b is bonded to the next
// unit's a: every way round the large ring takes one of two equal sides per
// unit, 2^n relevant rings of size 3n. Vertices 4i .. 4i + 3 are a, x, b, y.
Edges necklace(int units)
{
    Edges edges;
    for (int i = 0; i < units; i++)
    {
        int a = 4 * i;
        edges.push_back({a, a + 1});
        edges.push_back({a + 1, a + 2});
        edges.push_back({a, a + 3});
        edges.push_back({a + 3, a + 2});
        edges.push_back({a + 2, (4 * (i + 1)) % (4 * units)});
    }
    return edges;
}

// The necklace with a methyl on every unit's x (vertex 4 * units + i on
// unit i), as in a ring of 1,3-joined methylcyclobutanes.
Edges methylNecklace(int units)
{
    Edges edges = necklace(units);
    for (int i = 0; i < units; i++)
        edges.push_back({4 * i + 1, 4 * units + i});
    return edges;
}

// Its counts: exact, 2^n + 1 through a and b and 2^(n-1) + 1 through x and
// y; past the step bound, the most that any equivalent atom of the ring
// system lies on in the canonical order, 2 for every ring atom.
std::vector<int> methylNecklaceCounts(int units, bool exact)
{
    std::vector<int> counts;
    for (int i = 0; i < units; i++)
        for (int k = 0; k < 4; k++)
            counts.push_back(!exact ? 2 : (k % 2 == 0 ? (1 << units) + 1 : (1 << (units - 1)) + 1));
    for (int i = 0; i < units; i++)
        counts.push_back(0);
    return counts;
}

// The counts of the graph built with vertex v numbered order[v]; the result
// is given in the case's own numbering.
std::vector<int> countsUnder(const RingCase& c, const std::vector<int>& order)
{
    Graph graph;
    for (int i = 0; i < c.vertices; i++)
        graph.addVertex();
    for (const auto& e : c.edges)
        graph.addEdge(order[e.first], order[e.second]);
    std::vector<int> counts;
    for (int v = 0; v < c.vertices; v++)
        counts.push_back(graph.vertexCountRelevantRings(order[v]));
    return counts;
}

// Numberings to try: as given, reversed, and a fixed shuffle.
std::vector<std::vector<int>> numberings(int n)
{
    std::vector<int> identity(n);
    for (int i = 0; i < n; i++)
        identity[i] = i;
    std::vector<int> reversed(identity.rbegin(), identity.rend());
    std::vector<int> shuffled = identity;
    for (int i = 0; i < n; i++)
        std::swap(shuffled[i], shuffled[(i * 7 + 3) % n]);
    return {identity, reversed, shuffled};
}

TEST(RelevantRings, CountsDoNotHangOnTheNumbering)
{
    const std::vector<RingCase> cases = {
        {"six-ring with a pendant", 7, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 6}}, {1, 1, 1, 1, 1, 1, 0}},
        {"two fused six-rings (the ten-ring is their sum)",
         10,
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {4, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 5}},
         {1, 1, 1, 1, 2, 2, 1, 1, 1, 1}},
        {"spiro four- and five-ring", 8, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 0}}, {2, 1, 1, 1, 1, 1, 1, 1}},
        // Bridgeheads 0 and 1, bridges 2-3, 4-5, 6-7: three six-rings.
        {"bicyclo[2.2.2]octane",
         8,
         {{0, 2}, {2, 3}, {3, 1}, {0, 4}, {4, 5}, {5, 1}, {0, 6}, {6, 7}, {7, 1}},
         {3, 3, 2, 2, 2, 2, 2, 2}},
        // Bicyclo[2.2.1]heptane: the five-rings are the set, the six-ring is
        // no relevant ring but their sum.
        {"norbornane", 7, {{0, 2}, {2, 3}, {3, 1}, {0, 4}, {4, 5}, {5, 1}, {0, 6}, {6, 1}}, {2, 2, 1, 1, 1, 1, 2}},
        {"cubane",
         8,
         {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}},
         {3, 3, 3, 3, 3, 3, 3, 3}},
        // Methines 0-3, methylenes 4-9: four six-rings.
        {"adamantane",
         10,
         {{0, 4}, {4, 1}, {0, 5}, {5, 2}, {0, 6}, {6, 3}, {1, 7}, {7, 2}, {1, 8}, {8, 3}, {2, 9}, {9, 3}},
         {3, 3, 3, 3, 2, 2, 2, 2, 2, 2}},
        // Phenalene's rings meet at the central vertex 12, each pair sharing
        // a bond: searched, and still only the three rings.
        {"peri-fused six-rings",
         13,
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 0},
          {12, 1}, {12, 5}, {12, 9}},
         {1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 3}},
        // Two fused six-rings (0-9) bonded by 4-10 to a bicyclo[2.2.2] cage
        // (10 and 11 bridgeheads, bridges 12-13, 14-15, 16-17).
        {"fused rings beside a cage",
         18,
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {3, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 2}, {4, 10},
          {10, 12}, {12, 13}, {13, 11}, {10, 14}, {14, 15}, {15, 11}, {10, 16}, {16, 17}, {17, 11}},
         {1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 3, 3, 2, 2, 2, 2, 2, 2}},
        // Three units: the eight nine-rings through a and b, four through
        // each side, besides the unit's own four-ring.
        {"three-unit necklace", 12, necklace(3), {9, 5, 9, 5, 9, 5, 9, 5, 9, 5, 9, 5}},
        // Within the step bound and past it: a canonical order of its own
        // walks the large ring system, so the bound is hit or not in every
        // order alike, and the counts past it are the same in every order.
        {"fifteen methylcyclobutanes", 75, methylNecklace(15), methylNecklaceCounts(15, true)},
        {"seventeen methylcyclobutanes", 85, methylNecklace(17), methylNecklaceCounts(17, false)},
    };
    for (const RingCase& c : cases)
        for (const std::vector<int>& order : numberings(c.vertices))
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.expected, countsUnder(c, order));
        }
}

TEST(RelevantRings, TooManyRingsFallBackAlikeInEveryOrder)
{
    const int units = 24;
    RingCase c{"24-unit necklace", 4 * units, necklace(units), {}};
    for (const std::vector<int>& order : numberings(c.vertices))
    {
        Graph graph;
        for (int i = 0; i < c.vertices; i++)
            graph.addVertex();
        for (const auto& e : c.edges)
            graph.addEdge(order[e.first], order[e.second]);
        Array<int> counts;
        EXPECT_FALSE(RelevantRings(graph).countRings(counts));
        // Every atom is equivalent to one on the large ring of the set.
        for (int v = 0; v < c.vertices; v++)
            EXPECT_EQ(2, counts[v]) << v;
    }
}

// A square grid with one bond split by a vertex: two five-rings besides the
// four-rings, whose walk is short, but every four-ring is a row of the
// basis the five-rings are tested against. That work counts against the
// step bound as the walk does: the counts fall back.
TEST(RelevantRings, BasisWorkCountsAgainstTheBound)
{
    for (int width : {12, 30})
    {
        SCOPED_TRACE(width);
        Graph graph;
        for (int i = 0; i < width * width + 1; i++)
            graph.addVertex();
        for (int y = 0; y < width; y++)
            for (int x = 0; x < width; x++)
            {
                int v = y * width + x;
                if (x + 1 < width && !(y == width / 2 && x == width / 2))
                {
                    graph.addEdge(v, v + 1);
                }
                if (y + 1 < width)
                {
                    graph.addEdge(v, v + width);
                }
            }
        int middle = (width / 2) * width + width / 2;
        graph.addEdge(middle, width * width);
        graph.addEdge(width * width, middle + 1);
        Array<int> counts;
        bool exact = RelevantRings(graph).countRings(counts);
        EXPECT_EQ(width == 12, exact);
        // Within the bound the new vertex lies on the two five-rings only.
        if (exact)
        {
            EXPECT_EQ(2, counts[width * width]);
        }
    }
}

// The relevant rings of a large ring system answer a cancel as they go: the
// canonical numbering, the walk and the basis work all poll, and the count
// stops at the poll that reports the cancel.
TEST(RelevantRings, CancelIsSeenAtThePollThatReportsIt)
{
    auto necklaceGraph = [](Graph& graph) {
        const int units = 20;
        for (int i = 0; i < 4 * units; i++)
            graph.addVertex();
        for (const auto& e : necklace(units))
            graph.addEdge(e.first, e.second);
        graph.sssrCount();
    };
    int total = 0;
    {
        Graph graph;
        necklaceGraph(graph);
        AutoCancellationHandler never(new test::CancelAtPoll(&total, 1 << 30));
        graph.vertexCountRelevantRings(0);
    }
    ASSERT_GT(total, 10);
    for (int cancel_at : {1, total / 2, total})
    {
        SCOPED_TRACE(cancel_at);
        Graph graph;
        necklaceGraph(graph);
        int polls = 0;
        AutoCancellationHandler cancel(new test::CancelAtPoll(&polls, cancel_at));
        EXPECT_THROW(graph.vertexCountRelevantRings(0), CancellationError);
        EXPECT_EQ(cancel_at, polls);
    }
}

// A search stopped by a cancel keeps no counts: the graph's next question
// counts again and gets what a graph never cancelled gets.
TEST(RelevantRings, CancelledSearchKeepsNoCounts)
{
    class Cancelled : public CancellationHandler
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
    const int units = 12;
    Graph graph, fresh;
    for (Graph* g : {&graph, &fresh})
    {
        for (int i = 0; i < 4 * units; i++)
            g->addVertex();
        for (const auto& e : necklace(units))
            g->addEdge(e.first, e.second);
    }
    {
        AutoCancellationHandler cancel(new Cancelled());
        EXPECT_THROW(graph.vertexCountRelevantRings(0), CancellationError);
    }
    for (int v = 0; v < 4 * units; v++)
        EXPECT_EQ(fresh.vertexCountRelevantRings(v), graph.vertexCountRelevantRings(v)) << v;
}

TEST(RelevantRings, CountsFollowEdits)
{
    Graph graph;
    for (int i = 0; i < 8; i++)
        graph.addVertex();
    for (const auto& e : Edges{{0, 2}, {2, 3}, {3, 1}, {0, 4}, {4, 5}, {5, 1}})
        graph.addEdge(e.first, e.second);
    EXPECT_EQ(1, graph.vertexCountRelevantRings(0));
    EXPECT_EQ(0, graph.vertexCountRelevantRings(6));
    // The third bridge makes the cage.
    graph.addEdge(0, 6);
    graph.addEdge(6, 7);
    graph.addEdge(7, 1);
    EXPECT_EQ(3, graph.vertexCountRelevantRings(0));
    EXPECT_EQ(2, graph.vertexCountRelevantRings(6));
}

} // namespace
} // namespace tarvic
