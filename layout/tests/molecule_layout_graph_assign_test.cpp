// Drawing one biconnected component: single edges, the first ring, rings
// attached one by one, fixed components, crossing edges and the outline, and
// the golden drawings of ring systems.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/pool.h"
#include "base/tests/expect_error.h"
#include "layout/molecule_layout_graph.h"
#include "layout/tests/layout_fixtures.h"
#include "layout/tests/relative_layout_golden.h"

namespace tarvic
{
namespace
{

using namespace layout_test;
using Cycle = MoleculeLayoutGraph::Cycle;

void expectUnitEdges(const MoleculeLayoutGraph& graph)
{
    for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
    {
        const Edge& edge = graph.getEdge(e);
        EXPECT_NEAR(1.f, distance(graph.getPos(edge.beg), graph.getPos(edge.end)), 1e-5) << "edge " << e;
    }
}

TEST(RelativeCoordinates, SingleEdge)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{5, 5}, {7, 7}}, {{0, 1}}, LAYOUT_NOT_DRAWN);
    int fixed = 0;
    graph._assignRelativeCoordinates(fixed, graph);
    EXPECT_EQ(0.f, graph.getPos(0).x);
    EXPECT_EQ(0.f, graph.getPos(0).y);
    EXPECT_EQ(0.f, graph.getPos(1).x);
    EXPECT_EQ(1.f, graph.getPos(1).y);
    EXPECT_EQ(LAYOUT_BORDER, graph.getVertexType(0));
    EXPECT_EQ(LAYOUT_BORDER, graph.getVertexType(1));
    EXPECT_EQ(LAYOUT_BORDER, graph.getEdgeType(0));

    // Fixed: the supergraph's positions.
    MoleculeLayoutGraphSimple super;
    drawGraph(super, {{5, 5}, {7, 7}}, {{0, 1}});
    fixed = 1;
    graph._assignRelativeCoordinates(fixed, super);
    EXPECT_EQ(1, fixed);
    EXPECT_EQ(7.f, graph.getPos(1).x);
}

TEST(RelativeCoordinates, FivePatternlessRingIsARegularPentagonBelowTheAxis)
{
    ComponentDrawing drawing("C1CCCC1");
    ASSERT_EQ(1, drawing.components.size());
    drawing.drawAll();
    MoleculeLayoutGraphSimple& ring = drawing.component(0);

    Cycle canonized(ring.sssrEdges(0), ring);
    canonized.canonize();
    int next = canonized.getVertex(1);

    EXPECT_EQ(0, ring.getFirstVertexIdx());
    EXPECT_EQ(0.f, ring.getPos(0).x);
    EXPECT_EQ(0.f, ring.getPos(0).y);
    EXPECT_EQ(1.f, ring.getPos(next).x);
    EXPECT_EQ(0.f, ring.getPos(next).y);
    for (int v = 0; v < 5; v++)
    {
        EXPECT_LE(ring.getPos(v).y, 0.f);
        EXPECT_EQ(LAYOUT_BORDER, ring.getVertexType(v));
    }
    expectUnitEdges(ring);
}

TEST(RelativeCoordinates, NaphthaleneAttachesItsSecondRingOutsideOverOneEdge)
{
    ComponentDrawing drawing("C1CCC2CCCCC2C1");
    ASSERT_EQ(1, drawing.components.size());
    MoleculeLayoutGraphSimple& graph = drawing.component(0);

    // The steps by hand: the first ranked ring, then the other attached
    // outside over exactly one drawn edge.
    ObjPool<Cycle> cycles;
    Array<int> sorted;
    for (int i = 0; i < graph.sssrCount(); i++)
    {
        int idx = cycles.add(graph.sssrEdges(i), graph);
        cycles[idx].canonize();
        cycles[idx].calcMorganCode(graph);
        sorted.push(idx);
    }
    ASSERT_EQ(2, sorted.size());
    sorted.qsort(Cycle::compare_cb, &cycles);
    graph._assignFirstCycle(cycles[sorted[0]]);
    EXPECT_TRUE(graph._attachCycleOutside(cycles[sorted[1]], 1.f, 1));
    std::string by_hand = dumpDrawing(graph);

    ComponentDrawing again("C1CCC2CCCCC2C1");
    again.drawAll();
    MoleculeLayoutGraphSimple& drawn = again.component(0);
    EXPECT_EQ(by_hand, dumpDrawing(drawn));

    expectUnitEdges(drawn);
    int shared = drawn.findEdgeIndex(drawn.findVertexByExtIdx(3), drawn.findVertexByExtIdx(8));
    for (int e = drawn.edgeBegin(); e != drawn.edgeEnd(); e = drawn.edgeNext(e))
        EXPECT_EQ(e == shared ? LAYOUT_INSIDE : LAYOUT_BORDER, drawn.getEdgeType(e)) << "edge " << e;
    for (int v = drawn.vertexBegin(); v != drawn.vertexEnd(); v = drawn.vertexNext(v))
        EXPECT_EQ(LAYOUT_BORDER, drawn.getVertexType(v)) << "vertex " << v;
    EXPECT_EQ(nullptr, drawn.getOutline());
}

TEST(RelativeCoordinates, FixedComponentKeepsItsDrawingWhenARingEnclosesIt)
{
    // Two fused squares with given positions: the six-ring perimeter
    // encloses everything.
    MoleculeLayoutGraphSimple super;
    drawGraph(super, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {1, 4}});
    MoleculeLayoutGraphSimple component;
    component.cloneLayoutGraph(super, nullptr);
    for (int v = 0; v < 6; v++)
        component.setVertexType(v, LAYOUT_NOT_DRAWN);
    int fixed = 1;
    component._assignRelativeCoordinates(fixed, super);
    EXPECT_EQ(1, fixed);
    EXPECT_EQ(LAYOUT_BORDER, component.getVertexType(4));
    EXPECT_EQ(2.f, component.getPos(3).x);
    EXPECT_EQ(1.f, component.getPos(3).y);
    EXPECT_EQ(LAYOUT_INSIDE, component.getEdgeType(6));
    EXPECT_EQ(LAYOUT_BORDER, component.getEdgeType(0));
}

TEST(RelativeCoordinates, FixedComponentWithoutEnclosingRingIsDrawnAfresh)
{
    // A square with a vertex far to the right joined to two opposite
    // corners: no ring holds everything else inside.
    MoleculeLayoutGraphSimple super;
    drawGraph(super, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {3, 0.5f}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {4, 2}});
    MoleculeLayoutGraphSimple component;
    component.cloneLayoutGraph(super, nullptr);
    component.setPatternLookup(false);
    for (int v = 0; v < 5; v++)
        component.setVertexType(v, LAYOUT_NOT_DRAWN);
    for (int e = 0; e < 6; e++)
        component.setEdgeType(e, LAYOUT_NOT_DRAWN);
    int fixed = 1;
    component._assignRelativeCoordinates(fixed, super);
    EXPECT_EQ(0, fixed);
    for (int v = 0; v < 5; v++)
        EXPECT_NE(LAYOUT_NOT_DRAWN, component.getVertexType(v)) << v;
    EXPECT_LT(component.getPos(4).x, 2.f);
}

TEST(CrossingEdges, AnEdgeThroughADrawnEndIsShiftedFirst)
{
    // The undrawn edge 2-3 starts on the drawn edge 0-1: 0-1 moves aside.
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0}, {2, 0}, {1, 0}, {1, 1}}, {{0, 1}, {2, 3}});
    graph.setEdgeType(1, LAYOUT_NOT_DRAWN);
    graph._attachCrossingEdges();
    EXPECT_FLOAT_EQ(-0.2f, graph.getPos(0).y);
    EXPECT_FLOAT_EQ(-0.2f, graph.getPos(1).y);
    EXPECT_EQ(0.f, graph.getPos(2).y);
    EXPECT_EQ(LAYOUT_CROSSING, graph.getEdgeType(1));

    // A drawn edge ending inside the undrawn one: the undrawn edge moves.
    MoleculeLayoutGraphSimple other;
    drawGraph(other, {{0, 0}, {2, 0}, {1, 0}, {1, 1}}, {{0, 1}, {2, 3}});
    other.setEdgeType(0, LAYOUT_NOT_DRAWN);
    other._attachCrossingEdges();
    EXPECT_FLOAT_EQ(-0.2f, other.getPos(0).y);
    EXPECT_EQ(0.f, other.getPos(2).y);
    EXPECT_EQ(LAYOUT_CROSSING, other.getEdgeType(0));
}

TEST(CrossingEdges, EdgesThatPushEachOtherStopAfterAHundredShifts)
{
    // Vertices 3 and 5 coincide, so the edges 3-6 and 6-5 cover one
    // segment; drawing them and then 2-6 makes every shift recreate a
    // conflict, so 2-6 alone would shift without end.
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0.2f}, {0.4f, 0.6f}, {0, 0.4f}, {0.6f, 0.8f}, {0.4f, 0.6f}, {0.6f, 0.8f}, {0, 0.8f}},
              {{4, 0}, {3, 6}, {6, 5}, {2, 6}});
    for (int e = 0; e < 4; e++)
        graph.setEdgeType(e, LAYOUT_NOT_DRAWN);

    graph._attachCrossingEdges();

    for (int e = 0; e < 4; e++)
        EXPECT_EQ(LAYOUT_CROSSING, graph.getEdgeType(e)) << "edge " << e;
    // Vertex 2 moves only with its own edge: at most a hundred steps of 0.2.
    EXPECT_LE(distance(graph.getPos(2), Vec2f(0, 0.4f)), 100 * 0.2f + 1e-3f);
}

TEST(Outline, StartsAtTheLowestVertexAndHoldsTheCrossings)
{
    // A square 0..3 with a crossing edge from 4 (below the square) to 5
    // (above it), drawn straight through the square's bottom and top edges.
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, -1}, {1, 3}},
              {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 0}, {4, 1}, {5, 2}, {5, 3}, {4, 5}});
    graph.setEdgeType(8, LAYOUT_CROSSING);
    graph._buildOutline();

    ASSERT_NE(nullptr, graph.getOutline());
    const Array<Vec2f>& outline = *graph.getOutline();
    ASSERT_GT(outline.size(), 0);
    EXPECT_EQ(1.f, outline[0].x);
    EXPECT_EQ(-1.f, outline[0].y);
    // The walk goes around the outside: 4, 1, 2, 5, 3, 0 without crossings
    // on the outer edges.
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < outline.size(); i++)
        points.push_back({outline[i].x, outline[i].y});
    EXPECT_EQ(6u, points.size()) << testing::PrintToString(points);

    // A bow tie whose crossing lies on the boundary.
    MoleculeLayoutGraphSimple bow;
    drawGraph(bow, {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    bow._buildOutline();
    const Array<Vec2f>& tie = *bow.getOutline();
    bool has_crossing = false;
    for (int i = 0; i < tie.size(); i++)
        if (fabsf(tie[i].x - 1) < 1e-5f && fabsf(tie[i].y - 1) < 1e-5f)
            has_crossing = true;
    EXPECT_TRUE(has_crossing) << tie.size();
    EXPECT_EQ(0.f, tie[0].x);
    EXPECT_EQ(0.f, tie[0].y);
}

TEST(RelativeCoordinates, SolverErrorsPassThroughAndLeaveTheChain)
{
    // A chord that is no number: the solver's scan finds no sign change.
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0}, {0, 0}, {NAN, 0}}, {{0, 1}, {1, 2}}, LAYOUT_NOT_DRAWN);
    graph.setVertexType(0, LAYOUT_BORDER);
    graph.setVertexType(2, LAYOUT_BORDER);
    Array<int> chain;
    for (int i = 0; i < 3; i++)
        chain.push(i);
    EXPECT_TARVIC_ERROR(graph._drawRegularCurve(chain, 0, 2, 1, true, LAYOUT_INSIDE), MoleculeLayoutGraph::Error,
                        "layout_graph: there are no roots");
    EXPECT_EQ(LAYOUT_NOT_DRAWN, graph.getVertexType(1));

    // Through an attachment, unchanged, and nothing is copied back.
    graph.addLayoutEdge(0, 2, 2, LAYOUT_BORDER);
    Array<int> vs, es;
    for (int i = 0; i < 3; i++)
    {
        vs.push(i);
        es.push(graph.findEdgeIndex(i, (i + 1) % 3));
    }
    Cycle cycle(vs, es);
    EXPECT_TARVIC_ERROR(graph._attachCycleInside(cycle, 1), MoleculeLayoutGraph::Error, "layout_graph: there are no roots");
    EXPECT_EQ(LAYOUT_NOT_DRAWN, graph.getVertexType(1));
}

TEST(RelativeCoordinates, GoldenDrawingsOfRingSystems)
{
    for (const GoldenDrawing& golden : RELATIVE_LAYOUT_GOLDEN)
    {
        SCOPED_TRACE(golden.smiles);
        std::string runs[3];
        for (int run = 0; run < 3; run++)
        {
            auto draw = [&]() {
                ComponentDrawing drawing(golden.smiles);
                drawing.drawAll();
                for (int i = 0; i < drawing.components.size(); i++)
                {
                    MoleculeLayoutGraph& component = *drawing.components[i];
                    for (int v = component.vertexBegin(); v != component.vertexEnd(); v = component.vertexNext(v))
                        EXPECT_NE(LAYOUT_NOT_DRAWN, component.getVertexType(v));
                    runs[run] += "component\n" + dumpDrawing(component);
                }
            };
            if (run == 2)
                inFreshSession(draw);
            else
                draw();
        }
        printGolden(golden.smiles, runs[0]);
        EXPECT_EQ(runs[0], runs[1]);
        EXPECT_EQ(runs[0], runs[2]);
        EXPECT_EQ(std::string(golden.drawing), runs[0]);
    }
}

} // namespace
} // namespace tarvic
