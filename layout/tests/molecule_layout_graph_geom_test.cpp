// Layout geometry: intersection codes of two edges, vertices on edges, edge
// shifts, unit steps in a turned direction, the angle a component occupies
// at a vertex, and regular arcs with their angle solver.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/tests/expect_error.h"
#include "layout/molecule_layout_graph.h"
#include "layout/tests/layout_fixtures.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

// Two codes are kept because the answer can depend on which edge comes first: when an end touches
// the middle of the other edge, the code tells which edge is touched.
struct IntersectionCase
{
    const char* name;
    Point p1, p2, p3, p4;
    int code_12; // _calcIntersection(first, second)
    int code_21; // _calcIntersection(second, first)
};

TEST(LayoutIntersection, CodesOfTwoEdges)
{
    const IntersectionCase cases[] = {
        {"shared end at an angle", {0, 0}, {1, 0}, {1, 0}, {1, 1}, 21, 21},
        {"collinear, touching at 180 degrees", {0, 0}, {1, 0}, {1, 0}, {2, 0}, 21, 21},
        {"crossing in the middle", {0, 0}, {2, 0}, {1, -1}, {1, 1}, 23, 23},
        {"begin of the second beside the middle of the first", {0, 0}, {2, 0}, {1, 0.005f}, {1, 1}, 224, 222},
        {"end of the second beside the middle of the first", {0, 0}, {2, 0}, {1, 1}, {1, 0.005f}, 225, 223},
        {"identical", {0, 0}, {1, 0}, {0, 0}, {1, 0}, 4, 4},
        {"identical, reversed", {0, 0}, {1, 0}, {1, 0}, {0, 0}, 4, 4},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 3, 3},
        {"collinear, one inside the other", {0, 0}, {3, 0}, {1, 0}, {2, 0}, 3, 3},
        {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, 1, 1},
        {"parallel 0.5 apart", {0, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}, 1, 1},
        {"apart, not parallel", {0, 0}, {1, 0}, {3, -1}, {3, 1}, 1, 1},
        {"first edge of zero length", {1, 1}, {1, 1}, {0, 0}, {2, 2}, 5, 3},
    };
    for (const IntersectionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        MoleculeLayoutGraphSimple graph;
        // The four ends are separate vertices even where two positions coincide. Shared ends and
        // identical edges are thus recognized by position and not by vertex number.
        drawGraph(graph, {c.p1, c.p2, c.p3, c.p4}, {{0, 1}, {2, 3}});
        // In the near-touching cases the end lies 0.005 off the other edge and counts as touching,
        // not as crossing or apart. Exchanging the edges turns 224 into 222 and 225 into 223.
        EXPECT_EQ(c.code_12, graph._calcIntersection(0, 1));
        EXPECT_EQ(c.code_21, graph._calcIntersection(1, 0));
    }
}

TEST(LayoutIntersection, AnUndrawnEndGivesZero)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0}, {2, 0}, {1, -1}, {1, 1}}, {{0, 1}, {2, 3}});
    // Without this the edges would cross in the middle and give 23. One undrawn vertex is enough,
    // in either order of the edges, because its position means nothing yet.
    graph.setVertexType(3, LAYOUT_NOT_DRAWN);
    EXPECT_EQ(0, graph._calcIntersection(0, 1));
    EXPECT_EQ(0, graph._calcIntersection(1, 0));
}

TEST(LayoutVertexOnEdge, Tolerances)
{
    struct Case
    {
        // The slack is 0.05, both sideways and beyond an end: 0.04 is on the edge and 0.06 is off.
        // For the diagonal the perpendicular distance counts: (0.5, 0.52) is about 0.014 away and
        // (0.5, 0.6) about 0.07.
        Point beg, end, vertex;
        bool on;
    } cases[] = {
        {{0, 0}, {1, 0}, {0.5f, 0.04f}, true},
        {{0, 0}, {1, 0}, {0.5f, 0.06f}, false},
        {{0, 0}, {1, 0}, {1.04f, 0}, true},
        {{0, 0}, {1, 0}, {1.06f, 0}, false},
        {{0, 0}, {0, 1}, {0.04f, 0.5f}, true},
        {{0, 0}, {0, 1}, {0.06f, 0.5f}, false},
        {{0, 0}, {1, 1}, {0.5f, 0.52f}, true},
        {{0, 0}, {1, 1}, {0.5f, 0.6f}, false},
        // A degenerate edge: squared distances against 0.05 itself.
        {{0, 0}, {0.1f, 0}, {0.2f, 0}, true},
        {{0, 0}, {0.1f, 0}, {0.3f, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vertex.x << "," << c.vertex.y);
        MoleculeLayoutGraphSimple graph;
        drawGraph(graph, {c.beg, c.end, c.vertex}, {{0, 1}});
        // For the edge of length 0.1 the point at 0.2 has the squared distance 0.04 from the
        // begin, under 0.05, and is on. The point at 0.3 has 0.09 and is off.
        EXPECT_EQ(c.on, graph._isVertexOnEdge(2, 0, 1));
        // Vertex 2 has no edge of its own and there is one edge in the graph, so both functions
        // must agree.
        EXPECT_EQ(c.on, graph._isVertexOnSomeEdge(2));
    }
}

TEST(LayoutVertexOnEdge, SomeEdgeSkipsOwnAndUndrawnEdges)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0}, {2, 0}, {1, 0}, {1, 1}}, {{0, 1}, {2, 3}});
    // Vertex 2 stands in the middle of edge 0. Its own edge 2-3 ends there as well, but edge 0 is
    // the one that counts.
    EXPECT_TRUE(graph._isVertexOnSomeEdge(2));
    // The vertex still lies on the edge; only the type has changed, and a crossing edge is passed
    // over.
    graph.setEdgeType(0, LAYOUT_CROSSING);
    EXPECT_FALSE(graph._isVertexOnSomeEdge(2));
    EXPECT_FALSE(graph._isVertexOnSomeEdge(0)); // its own edge does not count
}

TEST(LayoutEdgeShift, MovesToTheRightOfTheDirection)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0}, {1, 0}}, {{0, 1}});
    // The edge points along +x, so its right side is -y. Both ends move by the same 0.2 and the
    // edge keeps its length and direction.
    graph._shiftEdge(0, 0.2f);
    EXPECT_FLOAT_EQ(0.f, graph.getPos(0).x);
    EXPECT_FLOAT_EQ(-0.2f, graph.getPos(0).y);
    EXPECT_FLOAT_EQ(1.f, graph.getPos(1).x);
    EXPECT_FLOAT_EQ(-0.2f, graph.getPos(1).y);
}

TEST(LayoutCalculatePos, UnitStepTurnedCounterClockwise)
{
    Vec2f result;
    // Takes the direction from the first point to the second, turns it by the angle and goes one
    // unit from the first point. The distance between the points does not matter: 2 here and 4 in
    // the next call, with a step of 1 both times.
    MoleculeLayoutGraph::_calculatePos(MATH_PI / 2, Vec2f(0, 0), Vec2f(2, 0), result);
    EXPECT_NEAR(0.f, result.x, 1e-6);
    EXPECT_NEAR(1.f, result.y, 1e-6);

    MoleculeLayoutGraph::_calculatePos(0, Vec2f(1, 1), Vec2f(1, 5), result);
    EXPECT_NEAR(1.f, result.x, 1e-6);
    EXPECT_NEAR(2.f, result.y, 1e-6);

    // Coinciding points give no direction, and the error of the vector class comes through
    // unchanged.
    EXPECT_TARVIC_ERROR(MoleculeLayoutGraph::_calculatePos(0, Vec2f(1, 1), Vec2f(1, 1), result), Vec2f::Error,
                        "Vec2f: zero length");
}

// Makes the expected angles readable. The tolerance of 1e-3 below is therefore in degrees.
float degrees(float radians)
{
    return radians / MATH_PI * 180.f;
}

TEST(LayoutCalculateAngle, ThreeNeighboursWithTheOutsideInTheClosingGap)
{
    // The vertex c at the origin has neighbours a (0 degrees), b (120) and d
    // (240); the drawing fills the angle from a to d counter-clockwise.
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0}, {1, 0}, {0.5f, 1.5f}, {-0.5f, 0.8660254f}, {-1.5f, 0}, {-0.5f, -0.8660254f}},
              {{0, 1}, {0, 3}, {0, 5}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
    // Edge 1 joins c and b and has a ring on each side, c-a-2-b and c-b-4-d. Edges 0 and 2 stay
    // border and mark where the outside begins.
    graph.setEdgeType(1, LAYOUT_INSIDE);

    int first = -1, last = -1;
    float angle = graph.calculateAngle(0, first, last);
    // The outside takes the 120 degrees from d on to a, so the drawing has 360 - 120 = 240.
    EXPECT_NEAR(240.f, degrees(angle), 1e-3);
    // first and last are the neighbours at which the occupied angle starts and ends,
    // counter-clockwise: a is vertex 1 and d is vertex 5.
    EXPECT_EQ(1, first);
    EXPECT_EQ(5, last);
}

TEST(LayoutCalculateAngle, TwoNeighboursAndSmallGraphs)
{
    // Corner 0 of a square: the drawing fills the 90 degrees between its
    // neighbours.
    MoleculeLayoutGraphSimple square;
    drawGraph(square, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, ringEdges(4));
    int first = -1, last = -1;
    // Two neighbours leave a choice between 90 and 270 degrees; the side holding the drawing is
    // wanted. It starts at vertex 1 and ends at vertex 3.
    EXPECT_NEAR(90.f, degrees(square.calculateAngle(0, first, last)), 1e-3);
    EXPECT_EQ(1, first);
    EXPECT_EQ(3, last);

    MoleculeLayoutGraphSimple edge;
    drawGraph(edge, {{0, 0}, {1, 0}}, {{0, 1}});
    // The only neighbour is both first and last, and the angle is exactly zero, which is why no
    // tolerance is used.
    EXPECT_EQ(0.f, edge.calculateAngle(0, first, last));
    EXPECT_EQ(1, first);
    EXPECT_EQ(1, last);
    EXPECT_EQ(0.f, edge.calculateAngle(1, first, last));
    EXPECT_EQ(0, first);
    EXPECT_EQ(0, last);

    // One neighbour in a larger graph occupies no angle.
    MoleculeLayoutGraphSimple chain;
    drawGraph(chain, {{0, 0}, {1, 0}, {2, 0}}, {{0, 1}, {1, 2}});
    EXPECT_EQ(0.f, chain.calculateAngle(0, first, last));
    EXPECT_EQ(1, first);
    EXPECT_EQ(1, last);
}

// A chain of n interior vertices between two drawn ends at (0, 0) and
// (d, 0); the interior starts undrawn.
void drawChain(MoleculeLayoutGraph& graph, int n, float d, Array<int>& chain)
{
    // Interior vertices are parked at the origin. The test of refused chains depends on this when
    // it checks that x is still 0.
    std::vector<Point> points = {{0, 0}};
    for (int i = 0; i < n; i++)
        points.push_back({0, 0});
    points.push_back({d, 0});
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i <= n; i++)
        edges.push_back({i, i + 1});
    // Everything starts undrawn, edges too, and then the two ends alone are made border. The curve
    // has to set all the other types itself.
    drawGraph(graph, points, edges, LAYOUT_NOT_DRAWN);
    graph.setVertexType(0, LAYOUT_BORDER);
    graph.setVertexType(n + 1, LAYOUT_BORDER);
    // Callers pass the same array again for the next chain, so the old indices have to go.
    chain.clear();
    for (int i = 0; i <= n + 1; i++)
        chain.push(i);
}

TEST(LayoutRegularCurve, EveryEdgeHasTheLengthAndTheArcItsSide)
{
    struct Case
    {
        // A chain with n interior vertices has n + 1 edges, so d must stay below (n + 1) * length.
        // For n = 1 and d = 1.9 that is just under 2.
        int n;
        float d, length;
    } cases[] = {
        {1, 1.0f, 1}, {1, 1.9f, 1}, {2, 1.0f, 1}, {2, 2.5f, 1}, {3, 0.0f, 1}, {3, 1.5f, 1},   {3, 3.5f, 1},
        {4, 1.0f, 1}, {4, 4.2f, 1}, {5, 2.0f, 1}, {6, 1.0f, 1}, {6, 6.0f, 1}, {2, 1.5f, 1.5f}, {7, 3.0f, 0.75f},
    };
    for (const Case& c : cases)
    {
        for (bool ccw : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "n=" << c.n << " d=" << c.d << " ccw=" << ccw);
            MoleculeLayoutGraphSimple graph;
            Array<int> chain;
            drawChain(graph, c.n, c.d, chain);
            // The second and third arguments are positions in the chain, not vertex numbers,
            // though here the two are equal.
            ASSERT_TRUE(graph._drawRegularCurve(chain, 0, c.n + 1, c.length, ccw, LAYOUT_INSIDE));

            for (int i = 0; i <= c.n; i++)
                EXPECT_NEAR(c.length, distance(graph.getPos(i), graph.getPos(i + 1)), 1e-4) << "edge " << i;
            for (int i = 1; i <= c.n; i++)
            {
                // Coinciding ends have no left or right side, so the side is checked only for a
                // positive distance.
                if (c.d > 0)
                {
                    EXPECT_GT(ccw ? graph.getPos(i).y : -graph.getPos(i).y, 0.f) << "vertex " << i;
                }
                EXPECT_EQ(LAYOUT_INSIDE, graph.getVertexType(i));
            }
            for (int e = 0; e <= c.n; e++)
                EXPECT_EQ(LAYOUT_INSIDE, graph.getEdgeType(e));
            // The ends keep their positions and types.
            EXPECT_EQ(0.f, graph.getPos(0).x);
            // Compared exactly: the curve may not write the ends at all, not even with a rounded
            // value.
            EXPECT_EQ(c.d, graph.getPos(c.n + 1).x);
            EXPECT_EQ(LAYOUT_BORDER, graph.getVertexType(0));
            EXPECT_EQ(LAYOUT_BORDER, graph.getVertexType(c.n + 1));
        }
    }
}

TEST(LayoutRegularCurve, SpecialShapes)
{
    // One interior vertex: at distance L from both ends, left for ccw.
    MoleculeLayoutGraphSimple one;
    Array<int> chain;
    drawChain(one, 1, 1.2f, chain);
    // Turning the chord upwards shows that the side is taken from the direction of the chain and
    // not from the sign of y. The vertex lands at (-0.8, 0.6), or at (0.8, 0.6) for the other
    // side.
    one.getPos(2).set(0, 1.2f); // the ends run upwards: left is -x
    ASSERT_TRUE(one._drawRegularCurve(chain, 0, 2, 1, true, LAYOUT_BORDER));
    EXPECT_NEAR(1.f, distance(one.getPos(1), one.getPos(0)), 1e-5);
    EXPECT_NEAR(1.f, distance(one.getPos(1), one.getPos(2)), 1e-5);
    EXPECT_LT(one.getPos(1).x, 0.f);
    // Drawn over the first result, which shows that a vertex that already has a place is simply
    // placed again.
    ASSERT_TRUE(one._drawRegularCurve(chain, 0, 2, 1, false, LAYOUT_BORDER));
    EXPECT_GT(one.getPos(1).x, 0.f);

    // Two interior vertices over ends L apart close a square.
    float angle, start;
    // The solver takes no edge length, so its distance is in units of one edge.
    MoleculeLayoutGraph::_findAngles(2, 1, angle, start);
    EXPECT_NEAR(MATH_PI / 2, angle, 1e-6);
    MoleculeLayoutGraphSimple square;
    drawChain(square, 2, 1, chain);
    ASSERT_TRUE(square._drawRegularCurve(chain, 0, 3, 1, true, LAYOUT_BORDER));
    EXPECT_NEAR(0.f, square.getPos(1).x, 1e-5);
    EXPECT_NEAR(1.f, square.getPos(1).y, 1e-5);
    // The chain goes from (0, 0) up and over to (1, 0), so vertex 2 stands above the far end.
    EXPECT_NEAR(1.f, square.getPos(2).x, 1e-5);
    EXPECT_NEAR(1.f, square.getPos(2).y, 1e-5);

    // Three interior vertices over coinciding ends: a square again.
    MoleculeLayoutGraph::_findAngles(3, 0, angle, start);
    EXPECT_NEAR(MATH_PI / 2, angle, 1e-5);
}

TEST(LayoutRegularCurve, ChainsThatCannotReachChangeNothing)
{
    struct Case
    {
        int n;
        // The distances 2 and 3 equal the stretched length for one and two interior vertices, and
        // 6 is beyond the 5 possible for four. The value 3.9999995 is slightly below 4 and still
        // refused, so an almost straight chain counts as unreachable.
        float d;
    } cases[] = {{1, 2.0f}, {2, 3.0f}, {3, 3.9999995f}, {4, 6.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " d=" << c.d);
        MoleculeLayoutGraphSimple graph;
        Array<int> chain;
        drawChain(graph, c.n, c.d, chain);
        // The curve answers false for an unreachable distance, whereas the solver in the next test
        // throws.
        EXPECT_FALSE(graph._drawRegularCurve(chain, 0, c.n + 1, 1, true, LAYOUT_INSIDE));
        for (int i = 1; i <= c.n; i++)
        {
            // Types and positions are checked, since a partly drawn chain would be taken for drawn
            // by later steps.
            EXPECT_EQ(LAYOUT_NOT_DRAWN, graph.getVertexType(i));
            EXPECT_EQ(0.f, graph.getPos(i).x);
        }
    }
}

TEST(LayoutRegularCurve, SolverRefusesChordsWithoutRoot)
{
    float angle, start;
    // More than three interior vertices: no sign change down to pi/2.
    EXPECT_TARVIC_ERROR(MoleculeLayoutGraph::_findAngles(4, 5.5f, angle, start), MoleculeLayoutGraph::Error,
                        "layout_graph: there are no roots");
    // Up to three: the scan stops at -2*pi instead of running on.
    EXPECT_TARVIC_ERROR(MoleculeLayoutGraph::_findAngles(3, 4.5f, angle, start), MoleculeLayoutGraph::Error,
                        "layout_graph: there are no roots");
    // One interior vertex gives two edges, which reach 2 and not 2.5. In the calls above the
    // limits are 5 against 5.5 and 4 against 4.5.
    EXPECT_TARVIC_ERROR(MoleculeLayoutGraph::_findAngles(1, 2.5f, angle, start), MoleculeLayoutGraph::Error,
                        "layout_graph: there are no roots");
    // Bisection bounds without a sign change.
    EXPECT_TARVIC_ERROR(MoleculeLayoutGraph::_dichotomy1(3.0f, 3.1f, 1, 1.0f), MoleculeLayoutGraph::Error,
                        "layout_graph: there are no roots");
    // The root of sin(a / 2) = 1/2 is at about 1.047, outside the bounds 0.1 and 0.2, so the sign
    // is the same at both. The last call uses the same equation with bounds that enclose the root.
    EXPECT_TARVIC_ERROR(MoleculeLayoutGraph::_dichotomy2(0.1f, 0.2f, 0, 1.0f), MoleculeLayoutGraph::Error,
                        "layout_graph: there are no roots");

    // Root tolerance.
    float root = MoleculeLayoutGraph::_dichotomy2(0.5f, 3.0f, 0, 1.0f); // sin(a / 2) = 1/2
    // Bisection stops at a small interval and not at the exact value, so the tolerance is a little
    // wider than 1e-6.
    EXPECT_NEAR(MATH_PI / 3, root, 2e-6);
}

} // namespace
} // namespace tarvic
