// The border of a drawing and the inside/outside ray tests: reproducible ray
// directions, grazing, outlines, border walks and splits, and the choice of
// the enclosing ring of a fixed component.
#include <gtest/gtest.h>

#include <vector>

#include "base/tests/expect_error.h"
#include "graph/cycle_enumerator.h"
#include "layout/molecule_layout_graph.h"
#include "layout/tests/layout_fixtures.h"
#include "math/random.h"

namespace tarvic
{
namespace
{

using namespace layout_test;
using Cycle = MoleculeLayoutGraph::Cycle;

// A vector can be compared and printed by gtest, which the border parts below are checked with.
std::vector<int> toVector(const Array<int>& array)
{
    return std::vector<int>(array.ptr(), array.ptr() + array.size());
}

// Projects p on the line through a and b and goes the same distance beyond the foot. The points a
// and b must differ, or the division is by zero. Vertex 0 at (0, 0) across the edge from (1, 0) to
// (1.5, 0.866) gives t = -0.5, the foot (0.75, -0.433) and the result (1.5, -0.866).
Point reflect(Point p, Point a, Point b)
{
    float dx = b.x - a.x, dy = b.y - a.y;
    float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    return {2 * (a.x + t * dx) - p.x, 2 * (a.y + t * dy) - p.y};
}

// Two hexagons sharing the edge 1-2 (edge 1); the second one's vertices are
// 6..9, reflected from 0, 5, 4, 3 across that edge.
void drawFusedHexagons(MoleculeLayoutGraph& graph, int type)
{
    std::vector<Point> points = regularPolygon(6);
    Point a = points[1], b = points[2];
    // The order matters: the images are pushed along the ring from vertex 1, so 0, 5, 4, 3 become
    // 6, 7, 8, 9 and the edges added below join neighbours.
    points.push_back(reflect(points[0], a, b));
    points.push_back(reflect(points[5], a, b));
    points.push_back(reflect(points[4], a, b));
    points.push_back(reflect(points[3], a, b));
    std::vector<std::pair<int, int>> edges = ringEdges(6);
    // These become edges 6..10. The shared edge 1-2 is not repeated and stays edge 1, which the
    // callback test singles out.
    edges.insert(edges.end(), {{1, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 2}});
    drawGraph(graph, points, edges, type);
}

TEST(LayoutRayDirections, FirstDirectionsOfTheSeed)
{
    // The seed is pinned, so that a change in the generator or in the mapping shows here and not
    // as a rare wrong answer of a ray test.
    Random random(931170242);
    const float expected[][2] = {{-0.3219870f, 0.4060445f}, {-0.4920191f, -0.0533928f}};
    for (const auto& direction : expected)
    {
        // x is drawn before y, in statements of their own; swapping them would give other
        // directions.
        float u1 = (float)random.nextDouble();
        float u2 = (float)random.nextDouble();
        // Maps a number from 0..1 to -1..1: 0.3390065 becomes -0.3219870. The direction is not
        // normalized.
        EXPECT_NEAR(direction[0], 2.f * (u1 - 0.5f), 1e-7);
        EXPECT_NEAR(direction[1], 2.f * (u2 - 0.5f), 1e-7);
    }
}

TEST(LayoutPointOutside, HexagonCentreIsInsideAndFarPointsOutsideOnEveryCall)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, regularPolygon(6), ringEdges(6));
    const Vec2f centre(0.5f, 0.8660254f);

    // Repeated calls must agree, so an answer may not depend on what earlier calls left behind.
    for (int call = 0; call < 3; call++)
    {
        EXPECT_FALSE(graph._isPointOutside(centre));
        EXPECT_TRUE(graph._isPointOutside(Vec2f(0.5f, 3.0f)));
        // This point is level with vertices 5 and 2, so a horizontal ray from it would run through
        // both.
        EXPECT_TRUE(graph._isPointOutside(Vec2f(-2.0f, 0.8660254f)));
    }
    // Near a border vertex every direction grazes it: not outside.
    EXPECT_FALSE(graph._isPointOutside(Vec2f(1.0003f, -0.0003f)));
    EXPECT_FALSE(graph._isPointOutside(Vec2f(-0.0003f, -0.0003f)));
    // Inside elements are no border.
    MoleculeLayoutGraphSimple inside;
    drawGraph(inside, regularPolygon(6), ringEdges(6), LAYOUT_INSIDE);
    // The same ring has no border edges now. A ray crosses nothing, and even the centre counts as
    // outside.
    EXPECT_TRUE(inside._isPointOutside(centre));
}

TEST(LayoutPointOutside, AnOutlineReplacesTheBorderAndIsClosed)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, regularPolygon(6), ringEdges(6));
    // A reference, so the points go straight into the graph. The triangle is given without
    // repeating its first point.
    Array<Vec2f>& outline = graph.outline();
    outline.push(Vec2f(10, 10));
    outline.push(Vec2f(14, 10));
    outline.push(Vec2f(12, 14));

    // The centre of the hexagon counts as outside, although the border around it is still there:
    // with an outline set, only the outline is tested.
    EXPECT_TRUE(graph._isPointOutside(Vec2f(0.5f, 0.8660254f)));
    // The triangle's bottom side lies at y = 10, with this point just above it and the next one
    // just below.
    EXPECT_FALSE(graph._isPointOutside(Vec2f(12, 11)));
    EXPECT_TRUE(graph._isPointOutside(Vec2f(12, 9)));
}

TEST(LayoutPointOutside, CycleTestsOnTheGraphAndThroughAMapping)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, regularPolygon(6), ringEdges(6), LAYOUT_INSIDE);
    Cycle ring;
    graph._getBorder(ring); // no border edges: unchanged
    EXPECT_EQ(0, ring.vertexCount());

    Array<int> vs, es;
    for (int i = 0; i < 6; i++)
    {
        vs.push(i);
        es.push(i);
    }
    Cycle cycle(vs, es);
    // The ring is given explicitly, so its edges count although their type is inside, unlike in
    // the border test.
    EXPECT_FALSE(graph._isPointOutsideCycle(cycle, Vec2f(0.5f, 0.8660254f)));
    EXPECT_TRUE(graph._isPointOutsideCycle(cycle, Vec2f(0.5f, 2.5f)));

    // The same ring where its vertex i stands at vertex i + 2 of another graph.
    MoleculeLayoutGraphSimple other;
    // Two far points come first, so that vertex i of the ring is not vertex i of this graph.
    // Without the mapping the ring would take in (50, 50) and (60, 60) and the answers would be
    // wrong.
    std::vector<Point> points = {{50, 50}, {60, 60}};
    for (Point p : regularPolygon(6))
        points.push_back(p);
    // No edges are needed: the test uses the positions of the mapped vertices.
    drawGraph(other, points, {});
    Array<int> mapping;
    for (int i = 0; i < 6; i++)
        mapping.push(i + 2);
    EXPECT_FALSE(other._isPointOutsideCycleEx(cycle, Vec2f(0.5f, 0.8660254f), mapping));
    EXPECT_TRUE(other._isPointOutsideCycleEx(cycle, Vec2f(3.f, 0.5f), mapping));
}

TEST(LayoutBorder, WalkIsCanonizedAndSplitsShareOnlyTheirEnds)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, regularPolygon(6), ringEdges(6));

    Cycle border;
    graph._getBorder(border);
    std::vector<int> border_vertices;
    for (int i = 0; i < border.vertexCount(); i++)
        border_vertices.push_back(border.getVertex(i));
    // The walk starts at the smallest vertex. Its direction matters too, because the parts made by
    // _splitBorder follow it.
    EXPECT_EQ((std::vector<int>{0, 5, 4, 3, 2, 1}), border_vertices);

    Array<int> b1v, b1e, b2v, b2e;
    // The parts follow the walk 0, 5, 4, 3, 2, 1 and not the order of the arguments. The first
    // runs from 4 to 3 over edge 3, the second goes on from 3 round to 4. Together they hold each
    // of the six edges once and share just the vertices 3 and 4.
    graph._splitBorder(3, 4, b1v, b1e, b2v, b2e);
    EXPECT_EQ((std::vector<int>{4, 3}), toVector(b1v));
    EXPECT_EQ((std::vector<int>{3}), toVector(b1e));
    EXPECT_EQ((std::vector<int>{3, 2, 1, 0, 5, 4}), toVector(b2v));
    EXPECT_EQ((std::vector<int>{2, 1, 0, 5, 4}), toVector(b2e));

    // With equal ends the first part shrinks to one vertex without edges, and the second is the
    // whole ring with vertex 2 at both ends. The arrays are reused, so this also shows that old
    // content is replaced.
    graph._splitBorder(2, 2, b1v, b1e, b2v, b2e);
    EXPECT_EQ((std::vector<int>{2}), toVector(b1v));
    EXPECT_TRUE(toVector(b1e).empty());
    EXPECT_EQ((std::vector<int>{2, 1, 0, 5, 4, 3, 2}), toVector(b2v));
    EXPECT_EQ(6, b2e.size());
}

TEST(LayoutBorder, Errors)
{
    // The first border edge in edge order hangs off the ring.
    MoleculeLayoutGraphSimple dead_end;
    std::vector<Point> points = regularPolygon(6);
    points.push_back({-1, -1});
    // Edge 0-6 has to come first, as it is where the walk starts. Vertex 6 has no second border
    // edge, so the walk cannot close.
    std::vector<std::pair<int, int>> edges = {{0, 6}};
    for (auto e : ringEdges(6))
        edges.push_back(e);
    drawGraph(dead_end, points, edges);
    Cycle border;
    EXPECT_TARVIC_ERROR(dead_end._getBorder(border), MoleculeLayoutGraphSimple::Error, "layout_graph: corrupted border");

    // A vertex inside the ring is not on the border.
    MoleculeLayoutGraphSimple with_centre;
    points = regularPolygon(6);
    points.push_back({0.5f, 0.8660254f});
    drawGraph(with_centre, points, ringEdges(6));
    // drawGraph made the centre a border vertex like the others. It has no edges, so it is not on
    // the walk in any case.
    with_centre.setVertexType(6, LAYOUT_INSIDE);
    Array<int> b1v, b1e, b2v, b2e;
    EXPECT_TARVIC_ERROR(with_centre._splitBorder(6, 0, b1v, b1e, b2v, b2e), MoleculeLayoutGraphSimple::Error,
                        "layout_graph: border division by non-boundary vertex");

    MoleculeLayoutGraphSimple no_border;
    drawGraph(no_border, regularPolygon(6), ringEdges(6), LAYOUT_INSIDE);
    // Without border edges the walk is empty, so no vertex can be found on it, and the failure is
    // the same as for an inner vertex.
    EXPECT_TARVIC_ERROR(no_border._splitBorder(0, 1, b1v, b1e, b2v, b2e), MoleculeLayoutGraph::Error,
                        "layout_graph: border division by non-boundary vertex");
}

TEST(LayoutBorder, BorderCallbackTakesTheEnclosingRing)
{
    MoleculeLayoutGraphSimple graph;
    // The vertices have positions but no types yet. Deciding between border and inside is the
    // callback's work.
    drawFusedHexagons(graph, LAYOUT_NOT_DRAWN);

    CycleEnumerator enumerator(graph);
    // The callback gets the graph through the context pointer and writes the types there.
    enumerator.context = &graph;
    enumerator.cb_handle_cycle = MoleculeLayoutGraph::_border_cb;
    EXPECT_TRUE(enumerator.process());

    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        EXPECT_EQ(LAYOUT_BORDER, graph.getVertexType(v)) << "vertex " << v;
    // The fused hexagons contain three rings: the two hexagons and the outer ring of ten. Only the
    // last leaves no vertex outside. It passes through all ten vertices, so edge 1 alone is left
    // over as inside.
    for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
        EXPECT_EQ(e == 1 ? LAYOUT_INSIDE : LAYOUT_BORDER, graph.getEdgeType(e)) << "edge " << e;
}

TEST(LayoutBorder, BorderCallbackRejectsARingWithSomethingOutside)
{
    MoleculeLayoutGraphSimple graph;
    drawFusedHexagons(graph, LAYOUT_NOT_DRAWN);
    Array<int> vs, es;
    // The first hexagon on its own, with vertices 6..9 lying outside it.
    for (int i = 0; i < 6; i++)
    {
        vs.push(i);
        es.push(i);
    }
    // True is also the answer for a rejected ring, so acceptance has to be read from the types,
    // which are unchanged here.
    EXPECT_TRUE(MoleculeLayoutGraph::_border_cb(graph, vs, es, &graph));
    EXPECT_EQ(LAYOUT_NOT_DRAWN, graph.getVertexType(0));
}

} // namespace
} // namespace tarvic
