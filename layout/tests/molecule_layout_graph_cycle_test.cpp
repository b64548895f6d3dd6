// Layout rings: vertex order from an edge path, canonical rotation, cyclic
// access, containment, Morgan codes and the ranking of rings.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/pool.h"
#include "base/tests/expect_error.h"
#include "layout/molecule_layout_graph.h"
#include "layout/tests/layout_fixtures.h"

namespace tarvic
{
namespace
{

using namespace layout_test;
using Cycle = MoleculeLayoutGraph::Cycle;

// Reads the ring through its public accessors, so that a whole order can be compared at once.
std::vector<int> vertices(const Cycle& cycle)
{
    std::vector<int> result;
    for (int i = 0; i < cycle.vertexCount(); i++)
        result.push_back(cycle.getVertex(i));
    return result;
}

// Loops over vertexCount(), since a ring has as many edges as vertices.
std::vector<int> edges(const Cycle& cycle)
{
    std::vector<int> result;
    for (int i = 0; i < cycle.vertexCount(); i++)
        result.push_back(cycle.getEdge(i));
    return result;
}

// Arrays built in place: Array has no copy.
struct IntArray
{
    // Filled in the constructor, so an IntArray can be made on the heap in one expression and
    // never has to be copied.
    explicit IntArray(const std::vector<int>& values)
    {
        for (int v : values)
            array.push(v);
    }
    Array<int> array;
};

// Returns a reference that stays valid, so one expression may call it several times, as the Cycle
// constructions below do.
const Array<int>& array(const std::vector<int>& values)
{
    // Each call keeps its array alive to the end of the test program.
    static std::vector<std::unique_ptr<IntArray>> kept;
    // The vector may move its pointers when it grows, but the arrays they own stay where they are.
    // Holding IntArray by value would break references already handed out.
    kept.push_back(std::make_unique<IntArray>(values));
    return kept.back()->array;
}

TEST(LayoutCycle, VertexOrderFollowsTheEdgeList)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, regularPolygon(3), ringEdges(3)); // edges 0: 0-1, 1: 1-2, 2: 2-0

    struct Case
    {
        // The first vertex is the one shared by the first and the last edge of the list. For {2,
        // 1, 0} these are 2-0 and 0-1, so the ring starts at 0, goes over edge 2 to 2 and over
        // edge 1 to 1.
        std::vector<int> edge_list;
        std::vector<int> expected_vertices;
    } cases[] = {
        {{0, 1, 2}, {0, 1, 2}},
        {{1, 2, 0}, {1, 2, 0}},
        {{2, 1, 0}, {0, 2, 1}},
    };
    for (const Case& c : cases)
    {
        // Declared before the list, which takes its elements from this pool, so it is destroyed
        // after the list.
        Pool<List<int>::Elem> pool;
        List<int> list(pool);
        for (int e : c.edge_list)
            list.add(e);
        Cycle cycle(list, graph);
        SCOPED_TRACE(testing::PrintToString(c.edge_list));
        EXPECT_EQ(c.expected_vertices, vertices(cycle));
        EXPECT_EQ(c.edge_list, edges(cycle));
        // Edge i joins vertex i and vertex i + 1.
        for (int i = 0; i < 3; i++)
        {
            const Edge& edge = graph.getEdge(cycle.getEdge(i));
            // getVertexC wraps, so for the last edge vertex 3 means vertex 0 again.
            EXPECT_EQ(cycle.getVertexC(i + 1), edge.findOtherEnd(cycle.getVertex(i)));
        }
    }
}

TEST(LayoutCycle, CanonizeRotatesToTheSmallestVertexAndCarriesTheEdges)
{
    struct Case
    {
        std::vector<int> before;
        // The smallest vertex comes first, and the ring may be turned round: {1, 3, 5} and {5, 3,
        // 1} both become {1, 5, 3}. Turning must re-pair the edges as well. In {3, 1, 4} edge 10
        // is 3-1, 11 is 1-4 and 12 is 4-3, so {1, 3, 4} carries 10, 12, 11.
        std::vector<int> after;
        std::vector<int> edges_after; // the edges are named 10 + their start position
    } cases[] = {
        {{3, 1, 4}, {1, 3, 4}, {10, 12, 11}},
        {{1, 3, 5}, {1, 5, 3}, {12, 11, 10}},
        {{5, 3, 1}, {1, 5, 3}, {12, 10, 11}},
        {{4, 2, 7, 9}, {2, 4, 9, 7}, {10, 13, 12, 11}},
        {{4, 2, 1, 9}, {1, 2, 4, 9}, {11, 10, 13, 12}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> edge_names;
        // The names start at 10 so that an edge cannot be mistaken for a position or a vertex.
        for (size_t i = 0; i < c.before.size(); i++)
            edge_names.push_back(10 + (int)i);
        Cycle cycle(array(c.before), array(edge_names));
        cycle.canonize();
        SCOPED_TRACE(testing::PrintToString(c.before));
        EXPECT_EQ(c.after, vertices(cycle));
        EXPECT_EQ(c.edges_after, edges(cycle));
    }

    // A ring without vertices has no smallest one to start from; canonize() must leave it empty.
    Cycle empty;
    empty.canonize();
    EXPECT_EQ(0, empty.vertexCount());
}

TEST(LayoutCycle, CyclicAccessorsWrapBothWays)
{
    Cycle cycle(array({4, 5, 6}), array({7, 8, 9}));
    // Negative positions count back from the end: -1 is the last of three vertices and -3 the
    // first again.
    EXPECT_EQ(6, cycle.getVertexC(-1));
    EXPECT_EQ(4, cycle.getVertexC(-3));
    EXPECT_EQ(4, cycle.getVertexC(3));
    EXPECT_EQ(9, cycle.getEdgeC(-1));
    // Edge 2 is the closing edge: it starts at the last vertex, 6, and finishes at the first, 4.
    EXPECT_EQ(4, cycle.getEdgeFinish(2));
    EXPECT_EQ(6, cycle.getEdgeStart(2));
    EXPECT_EQ(1, cycle.findVertex(5));
    // An absent vertex gives -1, while a present one gives its position and not its number.
    EXPECT_EQ(-1, cycle.findVertex(8));
    // The largest vertex number in the ring, not a position.
    EXPECT_EQ(6, cycle.maxVertexIndex());
}

TEST(LayoutCycle, Contains)
{
    Cycle big(array({0, 1, 2, 3}), array({0, 1, 2, 3}));
    // Containment goes by the vertices alone: their order differs from the big ring and the edges
    // are mere fillers.
    Cycle inside(array({1, 3, 2}), array({0, 0, 0}));
    Cycle beyond(array({1, 2, 8}), array({0, 0, 0}));
    // Holds all vertices of the big ring and one more. Containment is not symmetric, so this must
    // be false.
    Cycle longer(array({0, 1, 2, 3, 4}), array({0, 0, 0, 0, 0}));

    EXPECT_TRUE(big.contains(inside));
    EXPECT_TRUE(big.contains(big));
    EXPECT_FALSE(big.contains(beyond));
    EXPECT_FALSE(big.contains(longer));
}

TEST(LayoutCycle, MorganCodeMustBeComputedFirst)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, regularPolygon(3), ringEdges(3));
    // The codes are 10, 20 and 30; the code of the ring is their sum, 60.
    for (int v = 0; v < 3; v++)
        graph.setVertexMorganCode(v, 10 * (v + 1));

    Cycle cycle(array({0, 1, 2}), array({0, 1, 2}));
    // Asking too early is an error and not a silent zero, which would spoil a ranking unnoticed.
    EXPECT_TARVIC_ERROR(cycle.morganCode(), MoleculeLayoutGraph::Error, "layout_graph: Morgan code does not calculated yet.");
    cycle.calcMorganCode(graph);
    EXPECT_EQ(60, cycle.morganCode());
}

TEST(LayoutCycle, RankingPrefersSixThenFiveSevenEightFourThree)
{
    ObjPool<Cycle> cycles;
    Array<int> order;
    // Shuffled on purpose, so that neither the input order nor plain sorting by size gives the
    // expected result.
    const int sizes[] = {3, 10, 4, 9, 5, 8, 6, 7};
    for (int size : sizes)
    {
        Array<int> vs, es;
        for (int i = 0; i < size; i++)
        {
            vs.push(i);
            es.push(i);
        }
        // The ring is built inside the pool and known by its index from then on. The sort moves
        // these indices, not the rings.
        int idx = cycles.add(vs, es);
        MoleculeLayoutGraphSimple graph;
        drawGraph(graph, regularPolygon(size), ringEdges(size));
        // Done before sorting, since a comparison that reads a missing Morgan code would throw.
        cycles[idx].calcMorganCode(graph);
        order.push(idx);
    }
    // The pool is passed as context, because the comparison receives two indices and has to look
    // up the rings.
    order.qsort(Cycle::compare_cb, &cycles);

    std::vector<int> ranked;
    for (int i = 0; i < order.size(); i++)
        ranked.push_back(cycles[order[i]].vertexCount());
    // Six comes first, then 5, 7, 8, 4 and 3; larger rings follow by growing size.
    EXPECT_EQ((std::vector<int>{6, 5, 7, 8, 4, 3, 9, 10}), ranked);
}

TEST(LayoutCycle, EqualSizesRankByDescendingMorganCode)
{
    MoleculeLayoutGraphSimple graph;
    // No edges are drawn: the Morgan code of a ring is taken from its vertices.
    drawGraph(graph, regularPolygon(12), {});
    // Each code equals the vertex number, so the rings sum up to 15 for 0..5 and 51 for 6..11.
    for (int v = 0; v < 12; v++)
        graph.setVertexMorganCode(v, v);

    ObjPool<Cycle> cycles;
    Array<int> low, high, es;
    low.copy(array({0, 1, 2, 3, 4, 5}));
    high.copy(array({6, 7, 8, 9, 10, 11}));
    es.copy(array({0, 0, 0, 0, 0, 0}));
    int a = cycles.add(low, es);
    int b = cycles.add(high, es);
    cycles[a].calcMorganCode(graph);
    cycles[b].calcMorganCode(graph);

    // Positive means that the first ring ranks later. The ring with 15 comes after the one with
    // 51, swapping the arguments flips the sign, and a ring compared with itself gives 0.
    EXPECT_GT(Cycle::compare_cb(a, b, &cycles), 0);
    EXPECT_LT(Cycle::compare_cb(b, a, &cycles), 0);
    EXPECT_EQ(0, Cycle::compare_cb(a, a, &cycles));
}

} // namespace
} // namespace tarvic
