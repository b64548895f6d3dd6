// Constrained b-matching: edge multiplicities under vertex, set and nested
// set capacities.
#include "graph/graph_constrained_b_matching_finder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "graph/graph.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using namespace testing_graphs;

// Appends one set per inner list, so a set's index is its position in the lists when the array
// starts empty. The finder's calls name sets by this index.
void addSets(ObjArray<Array<int>>& sets, std::initializer_list<std::initializer_list<int>> lists)
{
    for (const auto& list : lists)
        fill(sets.push(), list);
}

// Lists how often the last run took each edge, in the order graph.edges() gives them.
std::vector<int> multiplicities(const Graph& graph, const GraphConstrainedBMatchingFinder& finder)
{
    std::vector<int> result;
    for (int e : graph.edges())
        result.push_back(finder.getEdgeMultiplicity(e));
    return result;
}

// Lists the units meeting at each vertex. An edge of multiplicity 2 adds 2 at both of its ends, so
// the sum over the graph is twice the number of units.
std::vector<int> incidentCounts(const Graph& graph, const GraphConstrainedBMatchingFinder& finder)
{
    std::vector<int> result;
    for (int v : graph.vertices())
        result.push_back(finder.getNodeIncidentEdgesCount(v));
    return result;
}

// One edge a-b, each end in its own set.
class SingleEdgeTest : public ::testing::Test
{
protected:
    SingleEdgeTest()
    {
        build(graph, 2, {{0, 1}});
        addSets(sets, {{0}, {1}});
    }

    // Set v holds just vertex v, so v serves both as the vertex and as the set index. Both
    // capacities must be raised, since a unit has to fit under the vertex and under its set.
    void setCapacities(GraphConstrainedBMatchingFinder& finder, int capacity)
    {
        for (int v = 0; v < 2; v++)
        {
            finder.setNodeCapacity(v, capacity, v);
            finder.setNodeSetCapacity(v, capacity);
        }
    }

    Graph graph;
    ObjArray<Array<int>> sets;
};

TEST_F(SingleEdgeTest, UnitCapacities)
{
    GraphConstrainedBMatchingFinder finder(graph, sets, nullptr);
    setCapacities(finder, 1);
    EXPECT_EQ(finder.getNodeCapacity(0, 0), 1);
    EXPECT_EQ(finder.getNodeSetCapacity(1), 1);
    // The edge limit was not set by the test: it is 1 by default.
    EXPECT_EQ(finder.getMaxEdgeMultiplicity(0), 1);

    EXPECT_TRUE(finder.findMatching(1));
    EXPECT_THAT(multiplicities(graph, finder), ElementsAre(1));
    EXPECT_THAT(incidentCounts(graph, finder), ElementsAre(1, 1));

    // A request that can't be met returns false but leaves the largest matching found readable,
    // here the single unit.
    EXPECT_FALSE(finder.findMatching(2));
    EXPECT_THAT(multiplicities(graph, finder), ElementsAre(1));
    EXPECT_THAT(incidentCounts(graph, finder), ElementsAre(1, 1));
}

TEST_F(SingleEdgeTest, DefaultCapacitiesTakeNothing)
{
    // Vertex and set capacities are zero until set, so one unit is refused, while a request for
    // zero units is met trivially.
    GraphConstrainedBMatchingFinder finder(graph, sets, nullptr);
    EXPECT_FALSE(finder.findMatching(1));
    EXPECT_THAT(multiplicities(graph, finder), ElementsAre(0));
    EXPECT_TRUE(finder.findMatching(0));
}

TEST_F(SingleEdgeTest, DoubleEdgeAndFreshRuns)
{
    GraphConstrainedBMatchingFinder finder(graph, sets, nullptr);
    setCapacities(finder, 2);
    // Capacities of 2 alone would not be enough, since the default limit of 1 on the edge would
    // still stop the second unit.
    finder.setMaxEdgeMultiplicity(0, 2);

    EXPECT_TRUE(finder.findMatching(2));
    EXPECT_THAT(multiplicities(graph, finder), ElementsAre(2));
    EXPECT_THAT(incidentCounts(graph, finder), ElementsAre(2, 2));

    // Each run starts from the zero flow.
    EXPECT_TRUE(finder.findMatching(1));
    EXPECT_THAT(multiplicities(graph, finder), ElementsAre(1));

    // Limits may be changed between runs of one finder; the next run obeys the new value.
    finder.setMaxEdgeMultiplicity(0, 1);
    EXPECT_FALSE(finder.findMatching(2));
    EXPECT_THAT(multiplicities(graph, finder), ElementsAre(1));
}

TEST_F(SingleEdgeTest, Errors)
{
    GraphConstrainedBMatchingFinder finder(graph, sets, nullptr);
    // Vertex 1 is not a member of set 0, nor vertex 0 of set 1. Capacities exist just for the
    // membership pairs given at construction.
    EXPECT_EQ(errorOf([&] { finder.setNodeCapacity(1, 1, 0); }), "b-matching finder: node has no arc to the specified set");
    EXPECT_EQ(errorOf([&] { finder.getNodeCapacity(0, 1); }), "b-matching finder: node has no arc to the specified set");
    EXPECT_EQ(errorOf([&] { finder.setNodeSetCapacity(0, -1); }), "skew symmetric network: capacity can't be negative");

    // The repeated member is rejected while the finder is being built, hence the constructor call
    // inside the lambda.
    ObjArray<Array<int>> twice;
    addSets(twice, {{0, 0}, {1}});
    EXPECT_EQ(errorOf([&] { GraphConstrainedBMatchingFinder bad(graph, twice, nullptr); }),
              "skew symmetric network: both directions arcs are not supported");
}

// Two edges a-c and b-d; a and b form a child set of capacity 5 under a
// parent of capacity 1 (a set without members of its own), c and d a set of
// capacity 5. Every vertex may take one unit.
TEST(GraphConstrainedBMatchingFinderTest, ParentSetCapsItsChildren)
{
    Graph graph;
    build(graph, 4, {{0, 2}, {1, 3}});
    struct Case
    {
        const char* name;
        // Entry i is the index of the set that contains set i, or -1 for a set at the top.
        std::vector<int> parents; // empty: no parents at all
        int child, parent, other;
        int max_units;
    };
    // The last two cases describe the same nesting with the indexes of child and parent swapped,
    // so the result must not depend on which comes first. Without parents, the set of capacity 1
    // is empty and unrelated, and both edges fit.
    const Case cases[] = {
        {"no parents", {}, 0, 1, 2, 2},
        {"parent after child", {1, -1, -1}, 0, 1, 2, 1},
        {"parent before child", {-1, 0, -1}, 1, 0, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjArray<Array<int>> sets;
        // The three sets are created empty first because the index of each role changes from case
        // to case. The parent stays without members.
        for (int i = 0; i < 3; i++)
            sets.push();
        fill(sets[c.child], {0, 1});
        fill(sets[c.other], {2, 3});
        Array<int> parents;
        for (int p : c.parents)
            parents.push(p);

        GraphConstrainedBMatchingFinder finder(graph, sets, c.parents.empty() ? nullptr : &parents);
        finder.setNodeSetCapacity(c.child, 5);
        finder.setNodeSetCapacity(c.parent, 1);
        finder.setNodeSetCapacity(c.other, 5);
        for (int v = 0; v < 4; v++)
            finder.setNodeCapacity(v, 1, v < 2 ? c.child : c.other);

        // Two units need both a and b, which the child's capacity of 5 allows but the parent's
        // capacity of 1 does not.
        EXPECT_EQ(finder.findMatching(2), c.max_units == 2);
        std::vector<int> counts = incidentCounts(graph, finder);
        // Each edge has exactly one end among a and b, so these two counts add up to the number of
        // units, also after a failed request.
        EXPECT_EQ(counts[0] + counts[1], c.max_units);
        EXPECT_TRUE(finder.findMatching(1));
    }
}

// Six vertices in a ring, each in its own set and taking one unit: three
// units make a perfect matching.
TEST(GraphConstrainedBMatchingFinderTest, RingPerfectMatching)
{
    Graph graph;
    // Taking 1-2 and 4-5 first would leave 0 and 3, which share no edge. Reaching three units from
    // there means undoing earlier choices, so simply adding free edges is not enough.
    build(graph, 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}});
    ObjArray<Array<int>> sets;
    addSets(sets, {{0}, {1}, {2}, {3}, {4}, {5}});
    GraphConstrainedBMatchingFinder finder(graph, sets, nullptr);
    for (int v = 0; v < 6; v++)
    {
        finder.setNodeCapacity(v, 1, v);
        finder.setNodeSetCapacity(v, 1);
    }
    EXPECT_TRUE(finder.findMatching(3));
    EXPECT_THAT(incidentCounts(graph, finder), ElementsAre(1, 1, 1, 1, 1, 1));
    // Four units would need eight places at the vertices, but six vertices of capacity 1 offer
    // six.
    EXPECT_FALSE(finder.findMatching(4));
}

} // namespace
} // namespace tarvic
