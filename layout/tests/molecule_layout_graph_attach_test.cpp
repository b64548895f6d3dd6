// Attaching rings to a drawn part: outside with its refusals and length
// rule, inside, with crossings, and the splits of a ring into chains.
#include <gtest/gtest.h>

#include <vector>

#include "layout/molecule_layout_graph.h"
#include "layout/tests/layout_fixtures.h"

namespace tarvic
{
namespace
{

using namespace layout_test;
using Cycle = MoleculeLayoutGraph::Cycle;

// Copies the elements out through the pointer range, so that gtest can compare the result with ==
// and print both sides when an expectation fails.
std::vector<int> toVector(const Array<int>& array)
{
    return std::vector<int>(array.ptr(), array.ptr() + array.size());
}

// A drawn unit hexagon 0..5 (all border) to which rings are attached.
struct HexagonFixture
{
    // Vertices 0..5 and edges 0..5 are the drawn hexagon, edge i joining i and i + 1. Whatever a
    // test adds is therefore numbered from 6 on, which the literal indices in the tests rely on.
    MoleculeLayoutGraphSimple graph;

    HexagonFixture()
    {
        drawGraph(graph, regularPolygon(6), ringEdges(6));
    }

    // Adds undrawn vertices and edges; returns the index of the first vertex.
    int addUndrawn(int count)
    {
        // Read before the loop, because each added vertex moves vertexEnd(). Nothing is ever
        // removed here, so the new indices are consecutive and callers may write x + 1, x + 2 for
        // the next ones.
        int first = graph.vertexEnd();
        for (int i = 0; i < count; i++)
            graph.addLayoutVertex(graph.vertexEnd(), LAYOUT_NOT_DRAWN);
        return first;
    }

    // The edge starts undrawn even when both of its ends are drawn. Edges must be added before a
    // Ring over them is built, since Ring looks them up by their ends.
    void addEdge(int a, int b)
    {
        graph.addLayoutEdge(a, b, graph.edgeEnd(), LAYOUT_NOT_DRAWN);
    }
};

// The ring through the listed vertices, its edges taken from the graph.
struct Ring
{
    // Parallel arrays: edges[i] joins vertices[i] and vertices[i + 1], the last edge leading back
    // to the first vertex.
    Array<int> vertices, edges;

    Ring(const MoleculeLayoutGraph& graph, const std::vector<int>& path)
    {
        for (size_t i = 0; i < path.size(); i++)
        {
            vertices.push(path[i]);
            // The modulo closes the ring. For the path 0, 1, 2, 6, 7, 8 of the first test the last
            // pair is 8 and 0, which gives edges 0, 1, 6, 7, 8, 9.
            edges.push(graph.findEdgeIndex(path[i], path[(i + 1) % path.size()]));
        }
    }
};

// Tests against a fresh hexagon and not the graph under test: once a ring is attached, its new
// vertices belong to that graph's own border, and the question would no longer be about the old
// outline.
bool outsideHexagon(const Vec2f& p)
{
    MoleculeLayoutGraphSimple hexagon;
    drawGraph(hexagon, regularPolygon(6), ringEdges(6));
    return hexagon._isPointOutside(p);
}

TEST(AttachCycleOutside, RequiredEdgesDecideAtOnce)
{
    // The new ring shares the path 0-1-2 (two edges) with the hexagon.
    HexagonFixture fixture;
    // x is 6, so the new ring is 0, 1, 2, 6, 7, 8: two drawn edges and an undrawn run of four
    // edges between vertices 2 and 0.
    int x = fixture.addUndrawn(3);
    fixture.addEdge(2, x);
    fixture.addEdge(x, x + 1);
    fixture.addEdge(x + 1, x + 2);
    fixture.addEdge(x + 2, 0);
    Ring ring(fixture.graph, {0, 1, 2, x, x + 1, x + 2});
    Cycle cycle(ring.vertices, ring.edges);

    // The two calls differ just in the last argument. The ring shares two edges with the drawing,
    // so 1 is refused although more than one is shared, and 2 is accepted. The tests below pass 0
    // and attach rings with one and with four shared edges.
    EXPECT_FALSE(fixture.graph._attachCycleOutside(cycle, 1.f, 1));
    // The refused call must leave the vertex undrawn, otherwise the second call would start from a
    // half-attached ring.
    EXPECT_EQ(LAYOUT_NOT_DRAWN, fixture.graph.getVertexType(x));
    ASSERT_TRUE(fixture.graph._attachCycleOutside(cycle, 1.f, 2));

    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(LAYOUT_BORDER, fixture.graph.getVertexType(x + i));
        EXPECT_TRUE(outsideHexagon(fixture.graph.getPos(x + i))) << i;
    }
    // Covers all six edges of the new ring, the two shared ones included. The ends 0 and 2 are
    // sqrt(3) apart, and a regular arc of four unit edges over that chord lies on the unit circle
    // around vertex 1, so vertex 1 ends up enclosed.
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(1.f, distance(fixture.graph.getPos(ring.vertices[i]), fixture.graph.getPos(ring.vertices[(i + 1) % 6])), 1e-5);
    // The shared path went inside; its ends stay border.
    EXPECT_EQ(LAYOUT_INSIDE, fixture.graph.getVertexType(1));
    // Edges 0 and 1 are 0-1 and 1-2, the shared path. With a ring on both sides they no longer
    // separate the drawing from the outside.
    EXPECT_EQ(LAYOUT_INSIDE, fixture.graph.getEdgeType(0));
    EXPECT_EQ(LAYOUT_INSIDE, fixture.graph.getEdgeType(1));
    EXPECT_EQ(LAYOUT_BORDER, fixture.graph.getVertexType(0));
    EXPECT_EQ(LAYOUT_BORDER, fixture.graph.getVertexType(2));
    // Edge 3 (3-4) lies away from the new ring and keeps its type.
    EXPECT_EQ(LAYOUT_BORDER, fixture.graph.getEdgeType(3));
}

TEST(AttachCycleOutside, RefusalsThatChangeNothing)
{
    HexagonFixture fixture;
    // The hexagon itself: every edge drawn.
    Ring hexagon(fixture.graph, {0, 1, 2, 3, 4, 5});
    Cycle drawn(hexagon.vertices, hexagon.edges);
    // With no edge left to draw the call reports success: true means that the ring is drawn, not
    // that something was added.
    EXPECT_TRUE(fixture.graph._attachCycleOutside(drawn, 1.f, 0));

    // A triangle on vertex 0 alone.
    int x = fixture.addUndrawn(4);
    fixture.addEdge(0, x);
    fixture.addEdge(x, x + 1);
    fixture.addEdge(x + 1, 0);
    Ring one_vertex(fixture.graph, {0, x, x + 1});
    Cycle single(one_vertex.vertices, one_vertex.edges);
    // The triangle 0, 6, 7 has a single drawn vertex. An arc needs two different drawn ends to
    // span, so there is nothing to fit it between.
    EXPECT_FALSE(fixture.graph._attachCycleOutside(single, 1.f, 0));

    // Two separate undrawn runs: 0, x+2, 2, x+3 around.
    fixture.addEdge(x + 2, 2);
    fixture.addEdge(2, x + 3);
    fixture.addEdge(x + 3, 4);
    fixture.addEdge(0, x + 2);
    // The hexagon has no edge 0-4, and the ring 0, 8, 2, 9, 4 needs one to close.
    fixture.graph.addLayoutEdge(0, 4, fixture.graph.edgeEnd(), LAYOUT_NOT_DRAWN);
    Ring two_runs(fixture.graph, {0, x + 2, 2, x + 3, 4});
    Cycle runs(two_runs.vertices, two_runs.edges);
    // The undrawn vertices 8 and 9 are separated by the drawn vertices 2, 4 and 0, so one arc
    // cannot cover them both.
    EXPECT_FALSE(fixture.graph._attachCycleOutside(runs, 1.f, 0));

    // Checked after both refusals together: neither may have drawn one of the four new vertices or
    // moved a hexagon vertex off the border.
    for (int v = x; v < x + 4; v++)
        EXPECT_EQ(LAYOUT_NOT_DRAWN, fixture.graph.getVertexType(v));
    for (int v = 0; v < 6; v++)
        EXPECT_EQ(LAYOUT_BORDER, fixture.graph.getVertexType(v));
}

TEST(AttachCycleOutside, AnArcAroundTheDrawingIsRefusedForTheOtherSide)
{
    // A twelve-ring on one hexagon edge: the arc on the hexagon's side would
    // enclose it. Both orientations of the drawing end with the arc away
    // from the hexagon.
    for (bool mirrored : {false, true})
    {
        SCOPED_TRACE(mirrored ? "mirrored" : "plain");
        std::vector<Point> points = regularPolygon(6);
        // Negating y keeps edge 0-1 on the x axis but puts the hexagon below it and turns its
        // vertex order from counter-clockwise to clockwise. A side chosen from vertex order alone
        // would fail one of the two passes.
        if (mirrored)
            for (Point& p : points)
                p.y = -p.y;
        MoleculeLayoutGraphSimple graph;
        drawGraph(graph, points, ringEdges(6));
        // The ring starts with the shared edge 0-1; ten new vertices, 6..15, make it twelve long.
        std::vector<int> path = {0, 1};
        for (int i = 0; i < 10; i++)
        {
            int v = graph.addLayoutVertex(graph.vertexEnd(), LAYOUT_NOT_DRAWN);
            graph.addLayoutEdge(path.back(), v, graph.edgeEnd(), LAYOUT_NOT_DRAWN);
            path.push_back(v);
        }
        graph.addLayoutEdge(path.back(), 0, graph.edgeEnd(), LAYOUT_NOT_DRAWN);
        Ring ring(graph, path);
        Cycle cycle(ring.vertices, ring.edges);

        ASSERT_TRUE(graph._attachCycleOutside(cycle, 1.f, 0));
        for (size_t i = 2; i < path.size(); i++)
        {
            // The plain hexagon lies at y >= 0, so the arc has to lie below the axis; for the
            // mirrored one it is the reverse.
            float y = graph.getPos(path[i]).y;
            EXPECT_TRUE(mirrored ? y > 0 : y < 0) << "vertex " << path[i];
        }
        // The same demand from the other side: the four hexagon vertices off the shared edge must
        // not be enclosed by the new ring.
        for (int v = 2; v < 6; v++)
            EXPECT_TRUE(graph._isPointOutsideCycle(cycle, graph.getPos(v))) << "hexagon vertex " << v;
    }
}

TEST(AttachCycleOutside, LongerArcsReachFartherEnds)
{
    // A drawn 4 x 1 rectangle; the new ring closes its bottom side 0..4
    // through one new vertex, 4 apart from both ends.
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 1}}, ringEdges(10));
    // The ten vertices and ten edges of the rectangle use 0..9, so x is 10 and the new edges are
    // 10 and 11.
    int x = graph.addLayoutVertex(10, LAYOUT_NOT_DRAWN);
    graph.addLayoutEdge(4, x, 10, LAYOUT_NOT_DRAWN);
    graph.addLayoutEdge(x, 0, 11, LAYOUT_NOT_DRAWN);
    Ring ring(graph, {0, 1, 2, 3, 4, x});
    Cycle cycle(ring.vertices, ring.edges);

    // Two unit edges reach 2 at most, while the ends 0 and 4 are 4 apart.
    EXPECT_FALSE(graph._attachCycleOutside(cycle, 1.f, 0));
    EXPECT_EQ(LAYOUT_NOT_DRAWN, graph.getVertexType(x));

    // Two edges of 1.5 reach only 3, still short of 4, yet the ring is accepted. The edges come
    // out longer than the argument: 2.2 each, a tenth more than half the chord, which puts x at
    // about (2, -0.92).
    ASSERT_TRUE(graph._attachCycleOutside(cycle, 1.5f, 0));
    EXPECT_NEAR(2.2f, distance(graph.getPos(x), graph.getPos(0)), 1e-5);
    EXPECT_NEAR(2.2f, distance(graph.getPos(x), graph.getPos(4)), 1e-5);
    // The rectangle fills y from 0 to 1, so outside its bottom side means below 0.
    EXPECT_LT(graph.getPos(x).y, 0.f);
    EXPECT_EQ(LAYOUT_BORDER, graph.getVertexType(x));
    // Vertex 2 is in the middle of the shared side and is now enclosed; x has taken its place on
    // the border.
    EXPECT_EQ(LAYOUT_INSIDE, graph.getVertexType(2));
}

TEST(AttachCycleOutside, MissingEdgesOfADrawnRing)
{
    // A hexagon whose edge 0-3 is missing: the diagonal crosses nothing and
    // runs inside.
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, regularPolygon(6), ringEdges(6));
    // All four vertices of the ring are drawn and just this edge is missing, so nothing is placed
    // and only the edge type can change. The edge is 2 long, so the length argument of 1 does not
    // hold it back.
    int diagonal = graph.addLayoutEdge(0, 3, 6, LAYOUT_NOT_DRAWN);
    Ring ring(graph, {0, 1, 2, 3});
    Cycle cycle(ring.vertices, ring.edges);
    EXPECT_TRUE(graph._attachCycleOutside(cycle, 1.f, 0));
    EXPECT_EQ(LAYOUT_INSIDE, graph.getEdgeType(diagonal));

    // A second diagonal 1-4 would cross it: refused and left undrawn.
    int crossing = graph.addLayoutEdge(1, 4, 7, LAYOUT_NOT_DRAWN);
    Ring other(graph, {1, 2, 3, 4});
    Cycle second(other.vertices, other.edges);
    EXPECT_FALSE(graph._attachCycleOutside(second, 1.f, 0));
    // Edges 0-3 and 1-4 would meet in the centre of the hexagon. The refusal leaves the edge as it
    // was.
    EXPECT_EQ(LAYOUT_NOT_DRAWN, graph.getEdgeType(crossing));
}

TEST(AttachCycleInside, OneVertexBetweenMetaPositions)
{
    HexagonFixture fixture;
    // Vertices 0 and 2 are sqrt(3) apart, so exactly two points are at distance 1 from both: (1,
    // 0), where vertex 1 already stands, and the centre (0.5, 0.866).
    int x = fixture.addUndrawn(1);
    fixture.addEdge(2, x);
    fixture.addEdge(x, 0);
    Ring ring(fixture.graph, {0, 1, 2, x});
    Cycle cycle(ring.vertices, ring.edges);

    ASSERT_TRUE(fixture.graph._attachCycleInside(cycle, 1.f));
    EXPECT_NEAR(1.f, distance(fixture.graph.getPos(x), fixture.graph.getPos(0)), 1e-5);
    EXPECT_NEAR(1.f, distance(fixture.graph.getPos(x), fixture.graph.getPos(2)), 1e-5);
    // Vertex 1's own place conflicts; the other one is the centre.
    EXPECT_NEAR(0.5f, fixture.graph.getPos(x).x, 1e-5);
    EXPECT_NEAR(0.8660254f, fixture.graph.getPos(x).y, 1e-5);
    // The border runs as before, because the new path splits the inside of the hexagon. That is
    // why vertex 1 stays border here, while attaching outside turned it to inside.
    EXPECT_EQ(LAYOUT_INSIDE, fixture.graph.getVertexType(x));
    EXPECT_EQ(LAYOUT_BORDER, fixture.graph.getVertexType(1));
}

TEST(AttachCycleInside, ParaPositionsAreOutOfReach)
{
    HexagonFixture fixture;
    // Vertices 0 and 3 are 2 apart. Two unit edges would have to lie in one straight line, and a
    // chain stretched to its full length is refused.
    int x = fixture.addUndrawn(1);
    fixture.addEdge(3, x);
    fixture.addEdge(x, 0);
    Ring ring(fixture.graph, {0, 1, 2, 3, x});
    Cycle cycle(ring.vertices, ring.edges);
    EXPECT_FALSE(fixture.graph._attachCycleInside(cycle, 1.f));
    EXPECT_EQ(LAYOUT_NOT_DRAWN, fixture.graph.getVertexType(x));
}

TEST(AttachCycleWithIntersections, DrawsEveryRunWithCrossingsAllowed)
{
    // Two runs through the inside of a hexagon: 0-x-2 and 3-y-5.
    HexagonFixture fixture;
    // x is 6 and y is 7. The ring 0, x, 2, 3, y, 5 keeps the drawn edges 2-3 and 5-0 between its
    // two undrawn runs, a shape that _attachCycleOutside refuses.
    int x = fixture.addUndrawn(2);
    int y = x + 1;
    fixture.addEdge(0, x);
    fixture.addEdge(x, 2);
    fixture.addEdge(3, y);
    fixture.addEdge(y, 5);
    Ring ring(fixture.graph, {0, x, 2, 3, y, 5});
    Cycle cycle(ring.vertices, ring.edges);

    ASSERT_TRUE(fixture.graph._attachCycleWithIntersections(cycle, 1.f));
    // New vertices get a type of their own, neither border nor inside, even where the run happens
    // to cross nothing.
    EXPECT_EQ(LAYOUT_CROSSING, fixture.graph.getVertexType(x));
    EXPECT_EQ(LAYOUT_CROSSING, fixture.graph.getVertexType(y));
    // Equal distances to both ends are asked for, not a length of 1.
    EXPECT_NEAR(distance(fixture.graph.getPos(x), fixture.graph.getPos(0)),
                distance(fixture.graph.getPos(x), fixture.graph.getPos(2)), 1e-5);
    EXPECT_FALSE(fixture.graph._isVertexOnSomeEdge(x));
    EXPECT_FALSE(fixture.graph._isVertexOnSomeEdge(y));

    // Nothing to do when every vertex, or at most one, is drawn.
    Ring hexagon(fixture.graph, {0, 1, 2, 3, 4, 5});
    Cycle drawn(hexagon.vertices, hexagon.edges);
    // False stands for nothing drawn. The same fully drawn ring makes _attachCycleOutside return
    // true, so the two results cannot be read alike.
    EXPECT_FALSE(fixture.graph._attachCycleWithIntersections(drawn, 1.f));
}

TEST(SplitCycle, UndrawnRunsWithTheirDrawnEnds)
{
    struct Case
    {
        // One type per ring position: 0 is undrawn and 2 is drawn.
        std::vector<int> types;
        // Each chain is a drawn end, the undrawn run and the next drawn end, in ring order. In {0,
        // 2, 2, 0} the run 3, 0 passes the end of the array and gives 2, 3, 0, 1. Neighbouring
        // drawn vertices, such as 1, 2, 3 in {0, 2, 2, 2}, yield no chain between them.
        std::vector<std::vector<int>> chains;
    } cases[] = {
        {{2, 0, 2, 0, 0}, {{0, 1, 2}, {2, 3, 4, 0}}},
        {{0, 2, 2, 0}, {{2, 3, 0, 1}}},
        {{0, 2, 2, 2}, {{3, 0, 1}}},
        {{2, 0, 0, 2, 2, 0}, {{0, 1, 2, 3}, {4, 5, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.types));
        // The graph stays empty: the split works from the ring and the type array alone.
        MoleculeLayoutGraphSimple graph;
        Array<int> vs, es, types;
        for (size_t i = 0; i < c.types.size(); i++)
        {
            // Vertex numbers equal ring positions, so the expected chains can be read either way.
            vs.push((int)i);
            es.push((int)i);
            types.push(c.types[i]);
        }
        Cycle cycle(vs, es);
        ObjArray<Array<int>> chains;
        graph._splitCycle2(cycle, types, chains);
        std::vector<std::vector<int>> got;
        for (int i = 0; i < chains.size(); i++)
            got.push_back(toVector(chains[i]));
        // Also fixes the order of the chains, which follows their first drawn vertex around the
        // ring.
        EXPECT_EQ(c.chains, got);
    }
}

TEST(SplitCycle, OneRunAndTheBorderTest)
{
    struct Case
    {
        std::vector<int> types;
        bool ok;
        // chain_ext is the undrawn run with its ends, chain_int the drawn way between the same
        // ends. For {2, 2, 0, 0, 2, 2} the run 2, 3 has ends 1 and 4, which gives 1, 2, 3, 4 and
        // 1, 0, 5, 4. When the run contains both position 0 and the last one, as in {0, 2, 2, 0},
        // chain_ext runs backwards: 1, 0, 3, 2.
        std::vector<int> chain_ext, chain_int;
    } cases[] = {
        {{2, 2, 0, 0, 2, 2}, true, {1, 2, 3, 4}, {1, 0, 5, 4}},
        {{2, 0, 0, 2}, true, {0, 1, 2, 3}, {0, 3}},
        {{2, 2, 0, 0}, true, {1, 2, 3, 0}, {1, 0}},
        {{0, 2, 2, 0}, true, {1, 0, 3, 2}, {1, 2}},
        {{2, 0, 2, 0}, false, {}, {}},
        {{2, 1, 0, 2}, false, {}, {}}, // an end inside fails the border test
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.types));
        MoleculeLayoutGraphSimple graph;
        Array<int> vs, es, types;
        for (size_t i = 0; i < c.types.size(); i++)
        {
            // Here the vertices exist in the graph, with the same types as in the array, as the
            // border test is switched on below.
            int v = graph.addLayoutVertex((int)i, c.types[i]);
            vs.push(v);
            es.push((int)i);
            types.push(c.types[i]);
        }
        Cycle cycle(vs, es);
        Array<int> chain_ext, chain_int;
        int first = -1, second = -1;
        // The third argument turns on the border test for the two ends. The ends themselves are
        // returned in first and second.
        bool ok = graph._splitCycle(cycle, types, true, chain_ext, chain_int, first, second);
        EXPECT_EQ(c.ok, ok);
        // The chains are compared only after a split that was expected. For the refused cases the
        // expected chains are empty, and front() and back() on them would be undefined.
        if (ok && c.ok)
        {
            EXPECT_EQ(c.chain_ext, toVector(chain_ext));
            EXPECT_EQ(c.chain_int, toVector(chain_int));
            EXPECT_EQ(c.chain_ext.front(), first);
            EXPECT_EQ(c.chain_ext.back(), second);
        }
    }
}

} // namespace
} // namespace tarvic
