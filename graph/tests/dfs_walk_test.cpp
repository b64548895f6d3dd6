// Depth-first walk: step order, re-parenting, closures, ranks, classes,
// root-only vertices and the error that leaves the last walk readable.
#include "graph/dfs_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace testing_graphs;

// Checks depth-first walks step by step against written-out sequences, and the closure, branch,
// opening and mapping queries against those steps. A Step is (vertex, parent vertex, parent edge),
// with -1 for both parents at a root. Options such as ranks, classes, ignored vertices and
// root-only marks have to be set before walk(), and the queries then describe the last walk that
// succeeded. An edge that leads back to a vertex already walked adds a closure step, so a vertex
// can occur more than once in a sequence.
typedef std::tuple<int, int, int> Step;

std::vector<Step> steps(const DfsWalk& walk)
{
    std::vector<Step> result;
    const Array<DfsWalk::SeqElem>& seq = walk.getSequence();
    for (int i = 0; i < seq.size(); i++)
        result.emplace_back(seq[i].vertex, seq[i].parent_vertex, seq[i].parent_edge);
    return result;
}

// Indexed by vertex, the result holds the vertex's place in the order of first visits, not its
// position in the sequence, which also counts closure steps.
std::vector<int> mappingOf(const DfsWalk& walk)
{
    Array<int> mapping;
    walk.calcMapping(mapping);
    return toVector(mapping);
}

// Edges are numbered in the order given: 0 = {0, 1}, 1 = {1, 2}, 2 = {2, 0}. The expected steps
// rely on these numbers.
class DfsWalkTriangleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        build(graph, 3, {{0, 1}, {1, 2}, {2, 0}});
    }
    Graph graph;
};

TEST_F(DfsWalkTriangleTest, LastNeighbourFirstWithReparenting)
{
    DfsWalk walk(graph);
    walk.walk();
    // Vertex 0 has neighbours 1 and 2 and takes 2, the last, first. Vertex 1 is then reached from
    // 2, so its parent is 2 and not 0, and edge 0 is left over as the closure from 1 back to 0.
    EXPECT_THAT(steps(walk), ElementsAre(Step(0, -1, -1), Step(2, 0, 2), Step(1, 2, 1), Step(0, 1, 0)));
    EXPECT_TRUE(walk.isClosure(0));
    EXPECT_FALSE(walk.isClosure(1));
    EXPECT_FALSE(walk.isClosure(2));
    // A closure step counts as a branch of the vertex it leaves, which is why vertex 1 has one
    // although no tree edge goes down from it.
    for (int v = 0; v < 3; v++)
        EXPECT_EQ(1, walk.numBranches(v)) << v;
    // An opening is counted at the vertex the closure returns to, here 0, and not at vertex 1
    // where it starts.
    EXPECT_EQ(1, walk.numOpenings(0));
    EXPECT_EQ(0, walk.numOpenings(1));
    Array<int> closing;
    walk.getNeighborsClosing(0, closing);
    EXPECT_THAT(toVector(closing), ElementsAre(1));
    walk.getNeighborsClosing(2, closing);
    EXPECT_THAT(toVector(closing), ElementsAre());
    // The first visits run 0, 2, 1, so vertex 1 maps to 2 and vertex 2 to 1. The final return to 0
    // changes nothing.
    EXPECT_THAT(mappingOf(walk), ElementsAre(0, 2, 1));
}

TEST_F(DfsWalkTriangleTest, RanksAndClassesTogetherKeepThePreviousWalk)
{
    DfsWalk walk(graph);
    walk.walk();
    // Equal ranks and classes of -1 would not restrict the walk; setting both pointers is enough
    // to raise the error.
    int ranks[] = {0, 0, 0};
    int classes[] = {-1, -1, -1};
    walk.vertex_ranks = ranks;
    walk.vertex_classes = classes;
    EXPECT_EQ("DFS walk: you can not specify both vertex_ranks and vertex_classes", errorOf([&] { walk.walk(); }));
    // The failed call must leave the earlier sequence and closure marks in place.
    EXPECT_THAT(steps(walk), ElementsAre(Step(0, -1, -1), Step(2, 0, 2), Step(1, 2, 1), Step(0, 1, 0)));
    EXPECT_TRUE(walk.isClosure(0));
}

TEST_F(DfsWalkTriangleTest, QueriesCheckTheirIndex)
{
    DfsWalk walk(graph);
    walk.walk();
    // The triangle has three edges and three vertices, so 3 is the first index out of range for
    // both kinds of query.
    EXPECT_EQ("array: invalid index 3 (size=3)", errorOf([&] { walk.isClosure(3); }));
    EXPECT_EQ("array: invalid index 5 (size=3)", errorOf([&] { walk.numBranches(5); }));
    EXPECT_EQ("array: invalid index 3 (size=3)", errorOf([&] { walk.mustBeRootVertex(3); }));
}

// The edges member does not own its pairs: they live as long as the table the case is written in,
// so a copied case must not outlive that table.
struct WalkCase
{
    const char* name;
    int vertices;
    std::initializer_list<std::pair<int, int>> edges;
    std::vector<int> ranks;   // empty: none
    std::vector<int> classes; // empty: none
    std::vector<int> ignored; // empty: none
    std::vector<int> root_only;
    std::vector<Step> sequence;
};

TEST(DfsWalkTest, StepSequences)
{
    // Lower ranks go first, both for the root and among neighbours: ranks {2, 0, 1} on the path
    // 0-1-2 start at 1, then take 2 before 0. A root-only vertex is not entered from a neighbour
    // but starts its own tree, and its edge to an earlier vertex becomes a closure. A walk starts
    // only from vertices of class -1, so a component without one is left out.
    const WalkCase cases[] = {
        {"empty graph", 0, {}, {}, {}, {}, {}, {}},
        {"all ignored", 2, {{0, 1}}, {}, {}, {1, 1}, {}, {}},
        {"path with ranks", 3, {{0, 1}, {1, 2}}, {2, 0, 1}, {}, {}, {}, {Step(1, -1, -1), Step(2, 1, 1), Step(0, 1, 0)}},
        {"equal ranks: lowest index roots",
         3,
         {{0, 1}, {1, 2}},
         {1, 0, 0},
         {},
         {},
         {},
         {Step(1, -1, -1), Step(2, 1, 1), Step(0, 1, 0)}},
        {"root-only end", 3, {{0, 1}, {1, 2}}, {}, {}, {}, {2}, {Step(0, -1, -1), Step(1, 0, 0), Step(2, -1, -1), Step(1, 2, 1)}},
        {"two components",
         5,
         {{0, 1}, {2, 3}, {3, 4}},
         {},
         {},
         {},
         {},
         {Step(0, -1, -1), Step(1, 0, 0), Step(2, -1, -1), Step(3, 2, 1), Step(4, 3, 2)}},
        {"ignored middle splits the path",
         3,
         {{0, 1}, {1, 2}},
         {},
         {},
         {0, 1, 0},
         {},
         {Step(0, -1, -1), Step(2, -1, -1)}},
        // Vertex 1 of class 5 visits its class-5 neighbour 2 first although
        // 4 comes last in adjacency order.
        {"own class first",
         5,
         {{0, 1}, {1, 2}, {1, 3}, {1, 4}},
         {},
         {-1, 5, 5, 7, 7},
         {},
         {},
         {Step(0, -1, -1), Step(1, 0, 0), Step(2, 1, 1), Step(4, 1, 3), Step(3, 1, 2)}},
        {"classed component is skipped",
         4,
         {{0, 1}, {2, 3}},
         {},
         {-1, 2, 3, 3},
         {},
         {},
         {Step(0, -1, -1), Step(1, 0, 0)}},
    };
    for (const WalkCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph graph;
        build(graph, c.vertices, c.edges);
        DfsWalk walk(graph);
        // The walk is given bare pointers, so the vectors must stay alive until walk() is done.
        // Null, not an empty array, switches an option off.
        walk.vertex_ranks = c.ranks.empty() ? nullptr : c.ranks.data();
        walk.vertex_classes = c.classes.empty() ? nullptr : c.classes.data();
        walk.ignored_vertices = c.ignored.empty() ? nullptr : c.ignored.data();
        // The marks have to be made before walk(), which reads them when it chooses roots and
        // steps.
        for (int v : c.root_only)
            walk.mustBeRootVertex(v);
        walk.walk();
        EXPECT_THAT(steps(walk), ElementsAreArray(c.sequence));
    }
}

TEST(DfsWalkTest, RootOnlyVertexClosesTowardsEarlierVertices)
{
    Graph graph;
    buildChain(graph, 3);
    DfsWalk walk(graph);
    walk.mustBeRootVertex(2);
    walk.walk();
    // The walk goes 0, 1, then starts again at 2, whose edge 1 leads back to the visited vertex 1.
    // That makes edge 1 a closure with its opening at 1 and its branch at 2.
    EXPECT_TRUE(walk.isClosure(1));
    EXPECT_EQ(1, walk.numOpenings(1));
    EXPECT_EQ(1, walk.numBranches(2));
    EXPECT_THAT(mappingOf(walk), ElementsAre(0, 1, 2));

    // The mark stays for the next walk; the records start afresh.
    walk.walk();
    EXPECT_THAT(steps(walk), ElementsAre(Step(0, -1, -1), Step(1, 0, 0), Step(2, -1, -1), Step(1, 2, 1)));
    // A count carried over from the first walk would give 2 here.
    EXPECT_EQ(1, walk.numOpenings(1));
}

TEST(DfsWalkTest, SkippedComponentStaysUnmapped)
{
    Graph graph;
    build(graph, 4, {{0, 1}, {2, 3}});
    int classes[] = {-1, 2, 3, 3};
    DfsWalk walk(graph);
    walk.vertex_classes = classes;
    walk.walk();
    // Vertex 1 has a class but is reached from 0, which has none. Vertices 2 and 3 both have class
    // 3, so no root is found there and they keep -1.
    EXPECT_THAT(mappingOf(walk), ElementsAre(0, 1, -1, -1));
}

// Fused rings: every edge either carries a tree step or is a closure counted
// once, and branches and openings agree with the sequence.
TEST(DfsWalkTest, NaphthaleneLikeWalkIsConsistent)
{
    Graph graph;
    build(graph, 10, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {4, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 5}});
    DfsWalk walk(graph);
    walk.walk();
    const Array<DfsWalk::SeqElem>& seq = walk.getSequence();
    // Ten first visits and two closure steps, as 11 edges less the 9 of the spanning tree leave 2.
    EXPECT_EQ(12, seq.size());
    int closures = 0;
    for (int e = 0; e < graph.edgeEnd(); e++)
        closures += walk.isClosure(e) ? 1 : 0;
    EXPECT_EQ(2, closures);
    int branches = 0, openings = 0;
    for (int v = 0; v < 10; v++)
    {
        branches += walk.numBranches(v);
        openings += walk.numOpenings(v);
    }
    // Each of the 11 edges is a branch of exactly one vertex, 9 as tree steps and 2 as closures.
    EXPECT_EQ(9 + 2, branches);
    EXPECT_EQ(2, openings);
}

// A long chain walked on the explicit stack, deeper than a recursive walk
// could go safely.
TEST(DfsWalkTest, LongChainNeedsNoRecursion)
{
    Graph graph;
    buildChain(graph, 200000);
    DfsWalk walk(graph);
    walk.walk();
    const Array<DfsWalk::SeqElem>& seq = walk.getSequence();
    // A chain has no closures, so there is one step per vertex, and from root 0 step i holds
    // vertex i.
    ASSERT_EQ(200000, seq.size());
    EXPECT_EQ(199999, seq[199999].vertex);
    EXPECT_EQ(199998, seq[199999].parent_vertex);
}

} // namespace
} // namespace tarvic
