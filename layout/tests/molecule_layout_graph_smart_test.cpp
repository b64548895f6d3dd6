// The smart layout graph: subgraphs and their records, the layout driver's
// errors and its grid of components, the components tree, and the geometry
// of a drawing (surround cycles, outside tests, border, free sectors,
// crowding, the cis test).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/tests/expect_error.h"
#include "graph/biconnected_decomposer.h"
#include "graph/filter.h"
#include "layout/molecule_layout_graph_smart.h"
#include "layout/tests/layout_fixtures.h"

namespace tarvic
{
namespace
{

using namespace layout_test;
using Cycle = MoleculeLayoutGraph::Cycle;

const float PI = 3.14159265f;

// A molecule laid out by a smart graph the way the molecule layout does it.
struct SmartDrawing
{
    Molecule mol;
    MoleculeLayoutGraphSmart graph;

    explicit SmartDrawing(const char* smiles)
    {
        loadSmiles(mol, smiles);
        graph.makeOnGraph(mol);
    }

    void draw(float bond_length, const Filter* filter = nullptr)
    {
        graph.layout(mol, bond_length, filter, false);
    }

    Vec2f at(int atom) const
    {
        return graph.getPos(atom);
    }
};

void expectAt(float x, float y, const Vec2f& p)
{
    EXPECT_NEAR(x, p.x, 1e-5);
    EXPECT_NEAR(y, p.y, 1e-5);
}

TEST(MoleculeLayoutGraphSmart, BondLengthErrors)
{
    for (float length : {1e-7f, -1e-7f, 0.f})
    {
        SCOPED_TRACE(length);
        SmartDrawing drawing("C");
        EXPECT_TARVIC_ERROR(drawing.draw(length), MoleculeLayoutGraphSmart::Error, "layout_graph_smart: zero bond length");
    }

    // Nothing to draw, nothing checked.
    Molecule empty;
    MoleculeLayoutGraphSmart graph;
    graph.makeOnGraph(empty);
    graph.layout(empty, 0.f, nullptr, false);
    EXPECT_EQ(0, graph.vertexCount());

}

TEST(MoleculeLayoutGraphSmart, FreeComponentsFillRows)
{
    struct Case
    {
        const char* smiles;
        std::vector<std::pair<float, float>> cells; // in bond lengths
    };
    const Case cases[] = {
        {"C", {{0, 0}}},
        {"C.N", {{0, 0}, {2, 0}}},
        {"C.N.O.S", {{0, 0}, {2, 0}, {0, 2}, {2, 2}}},
        {"C.N.O.S.P", {{0, 0}, {2, 0}, {4, 0}, {0, 2}, {2, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        SmartDrawing drawing(c.smiles);
        drawing.draw(1.5f);
        for (size_t a = 0; a < c.cells.size(); a++)
            expectAt(1.5f * c.cells[a].first, 1.5f * c.cells[a].second, drawing.at((int)a));
    }
}

TEST(MoleculeLayoutGraphSmart, FixedComponentsComeFirst)
{
    struct Case
    {
        float fixed_x, fixed_y;
        float free_y; // where the row of free components starts
    };
    // The fixed atom is scaled by the bond length, then moved to (0, 0);
    // with y below 0 the free row starts above where y = 0 lands.
    const Case cases[] = {{3, 4, 2 * 2.f}, {3, -4, 4 * 2.f + 2 * 2.f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixed_y);
        SmartDrawing drawing("C.N.O");
        drawing.mol.setAtomXyz(1, c.fixed_x, c.fixed_y, 0);
        drawing.graph.getPos(1).set(c.fixed_x, c.fixed_y);
        int fixed[] = {0, 1, 0};
        Filter free_atoms(fixed, Filter::NEQ, 1);
        drawing.draw(2.f, &free_atoms);
        expectAt(0, 0, drawing.at(1));
        expectAt(0, c.free_y, drawing.at(0));
        expectAt(4, c.free_y, drawing.at(2));
    }

    // A filter that fixes nothing leaves every component free.
    SmartDrawing drawing("C.N");
    int none[] = {0, 0};
    Filter all(none, Filter::NEQ, 1);
    drawing.draw(2.f, &all);
    expectAt(0, 0, drawing.at(0));
    expectAt(4, 0, drawing.at(1));
}

TEST(MoleculeLayoutGraphSmart, SubgraphCopiesRecords)
{
    Molecule mol;
    loadSmiles(mol, "CC1CCC1O");
    MoleculeLayoutGraphSmart whole;
    whole.makeOnGraph(mol);
    whole._calcMorganCodes();
    for (int v = whole.vertexBegin(); v != whole.vertexEnd(); v = whole.vertexNext(v))
    {
        whole.getPos(v).set((float)v, (float)(2 * v));
        whole.setVertexType(v, v % 2 == 0 ? LAYOUT_BORDER : LAYOUT_NOT_DRAWN);
    }
    for (int e = whole.edgeBegin(); e != whole.edgeEnd(); e = whole.edgeNext(e))
        whole.setEdgeType(e, LAYOUT_INSIDE);

    // The ring atoms 1-4, without the ring bond 1-4 in the second case.
    int keep_vertex[] = {0, 1, 1, 1, 1, 0};
    Filter ring(keep_vertex, Filter::EQ, 1);
    int ring_closure = whole.findEdgeIndex(1, 4);
    std::vector<int> keep_edge(whole.edgeEnd(), 1);
    keep_edge[ring_closure] = 0;
    Filter open_ring(keep_edge.data(), Filter::EQ, 1);

    for (Filter* edge_filter : {(Filter*)nullptr, &open_ring})
    {
        SCOPED_TRACE(edge_filter == nullptr ? "vertex filter" : "edge filter");
        MoleculeLayoutGraphSmart sub;
        sub.makeLayoutSubgraph(whole, ring, edge_filter);
        EXPECT_EQ(&whole, sub._parent_graph);
        EXPECT_EQ(4, sub.vertexCount());
        EXPECT_EQ(edge_filter == nullptr ? 4 : 3, sub.edgeCount());
        for (int v = sub.vertexBegin(); v != sub.vertexEnd(); v = sub.vertexNext(v))
        {
            int ext = sub.getVertexExtIdx(v);
            const LayoutVertex& record = sub.getLayoutVertex(v);
            EXPECT_EQ(ext, record.orig_idx);
            EXPECT_EQ(whole.getLayoutVertex(ext).morgan_code, record.morgan_code);
            EXPECT_EQ(whole.getVertexType(ext), record.type);
            EXPECT_EQ(whole.getPos(ext).x, record.pos.x);
            EXPECT_FALSE(record.is_cyclic);
        }
        for (int e = sub.edgeBegin(); e != sub.edgeEnd(); e = sub.edgeNext(e))
        {
            const Edge& edge = sub.getEdge(e);
            int ext = sub.getEdgeExtIdx(e);
            EXPECT_EQ(whole.findEdgeIndex(sub.getVertexExtIdx(edge.beg), sub.getVertexExtIdx(edge.end)), ext);
            EXPECT_EQ(ext, sub.edgeBond(e));
            EXPECT_EQ(LAYOUT_INSIDE, sub.getEdgeType(e));
            EXPECT_EQ(-1, sub._edge_layout_component[e]);
        }
        EXPECT_EQ(0, sub._layout_component_count);
    }

    whole.flipped();
    EXPECT_FALSE(whole.isFlipped());
}

TEST(MoleculeLayoutGraphSmart, ComponentsTreeMarksArticulationPoints)
{
    // Two rings joined by a chain, a branch on the chain.
    Molecule mol;
    loadSmiles(mol, "C1CC1CC(C)C1CCCC1");
    MoleculeLayoutGraphSmart whole;
    whole.makeOnGraph(mol);
    BiconnectedDecomposer decomposer(whole);
    int count = decomposer.decompose();
    PtrArray<MoleculeLayoutGraph> components;
    for (int i = 0; i < count; i++)
    {
        Filter filter;
        decomposer.getComponent(i, filter);
        components.add(whole.getInstance());
        components.top()->makeLayoutSubgraph(whole, filter);
    }

    Array<int> tree;
    tree.clear_resize(whole.vertexEnd());
    MoleculeLayoutGraphSmart::_makeComponentsTree(decomposer, components, tree);
    for (int v = whole.vertexBegin(); v != whole.vertexEnd(); v = whole.vertexNext(v))
    {
        SCOPED_TRACE(v);
        if (!decomposer.isArticulationPoint(v))
        {
            EXPECT_EQ(-1, tree[v]);
            continue;
        }
        // The last component holding v that does not end at v.
        int expected = -1;
        for (int i = 0; i < count; i++)
            if (components[i]->findVertexByExtIdx(v) >= 0 &&
                (decomposer.getIncomingCount(v) == 0 || decomposer.getIncomingComponents(v).find(i) < 0))
                expected = i;
        EXPECT_EQ(expected, tree[v]);
    }
}

// ---- geometry ----

// A smart graph drawn by hand, every vertex and edge drawn.
struct HandDrawing
{
    MoleculeLayoutGraphSmart graph;

    HandDrawing(const std::vector<Point>& points, const std::vector<std::pair<int, int>>& edges)
    {
        drawGraph(graph, points, edges);
    }
};

std::vector<Point> hexagonAround(float cx, float cy, float phase = 0)
{
    std::vector<Point> points;
    for (int i = 0; i < 6; i++)
        points.push_back({cx + cosf(phase + PI * i / 3), cy + sinf(phase + PI * i / 3)});
    return points;
}

TEST(SmartLayoutGeometry, CisTest)
{
    EXPECT_TRUE(MoleculeLayoutGraphSmart::_isCisConfiguratuin(Vec2f(0, 1), Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, 1)));
    EXPECT_FALSE(MoleculeLayoutGraphSmart::_isCisConfiguratuin(Vec2f(0, 1), Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, -1)));
}

TEST(SmartLayoutGeometry, CrowdingEnergy)
{
    struct Case
    {
        float distance;
        float energy;
    };
    for (Case c : {Case{0.3f, 2.f}, Case{1.f, 1.f}, Case{1.6f, 0.f}, Case{1.25f, 0.8f}})
    {
        SCOPED_TRACE(c.distance);
        HandDrawing drawing({{c.distance, 0}, {5, 5}}, {});
        // Undrawn vertices do not crowd.
        drawing.graph.setVertexType(1, LAYOUT_NOT_DRAWN);
        drawing.graph.getPos(1).set(0, 0);
        EXPECT_NEAR(c.energy, drawing.graph._energyOfPoint(Vec2f(0, 0)), 1e-5);
    }
}

TEST(SmartLayoutGeometry, OutsideOfAHexagon)
{
    HandDrawing hexagon(hexagonAround(0, 0), ringEdges(6));
    const MoleculeLayoutGraphSmart& graph = hexagon.graph;

    struct Case
    {
        Vec2f p;
        bool outside;
        int surround; // vertices of the surround cycle, -1 when untouched
    };
    const Case cases[] = {
        {Vec2f(0, 0), false, 6},
        {Vec2f(0.2f, -0.3f), false, 6},
        {Vec2f(20, 7), true, 6},
        {Vec2f(-1.3f, 0.1f), true, 6},
        // On the edge between vertices 0 and 1.
        {Vec2f(0.75f, 0.4330127f), false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(c.outside, graph._isPointOutside(c.p));
        Cycle cycle;
        Array<int> v, e;
        v.push(42);
        e.push(42);
        cycle.copy(v, e);
        graph._getSurroundCycle(cycle, c.p);
        EXPECT_EQ(c.surround < 0 ? 1 : c.surround, cycle.vertexCount());
        if (c.surround < 0)
        {
            EXPECT_EQ(42, cycle.getVertex(0));
        }
    }

    // A point on a vertex of a cycle has no winding angle.
    Cycle ring;
    graph._getBorder(ring);
    EXPECT_FALSE(graph._isPointOutsideCycle(ring, graph.getPos(3)));
}

TEST(SmartLayoutGeometry, BorderOfFusedHexagons)
{
    // Naphthalene: two unit hexagons sharing the edge 0-5 / 6-7.
    std::vector<Point> points = hexagonAround(0, 0, PI / 6);
    std::vector<Point> right = hexagonAround(sqrtf(3.f), 0, PI / 6);
    // right[2] and right[3] are points[0] and points[5]; the others become
    // vertices 6 to 9.
    points.push_back(right[0]);
    points.push_back(right[1]);
    points.push_back(right[4]);
    points.push_back(right[5]);
    std::vector<std::pair<int, int>> edges = ringEdges(6);
    edges.push_back({6, 7});
    edges.push_back({7, 0});
    edges.push_back({5, 8});
    edges.push_back({8, 9});
    edges.push_back({9, 6});
    HandDrawing naphthalene(points, edges);
    const MoleculeLayoutGraphSmart& graph = naphthalene.graph;

    Cycle border;
    graph._getBorder(border);
    EXPECT_EQ(10, border.vertexCount());
    EXPECT_NEAR(2 * 1.5f * sqrtf(3.f), fabsf(graph._get_square()), 0.01);

    // Each ring's centre is surrounded by that ring.
    for (float cx : {0.f, sqrtf(3.f)})
    {
        Cycle face;
        graph._getSurroundCycle(face, Vec2f(cx, 0.1f));
        EXPECT_EQ(6, face.vertexCount());
        EXPECT_FALSE(graph._isPointOutside(Vec2f(cx, 0.1f)));
    }
    EXPECT_TRUE(graph._isPointOutside(Vec2f(sqrtf(3.f) / 2, 3)));
}

TEST(SmartLayoutGeometry, FreeSectorOfTwoVertices)
{
    HandDrawing bond({{0, 0}, {1, 0}}, {{0, 1}});
    int ccw = -1, cw = -1;
    EXPECT_EQ(0.f, bond.graph.calculateAngle(0, ccw, cw));
    EXPECT_EQ(1, ccw);
    EXPECT_EQ(1, cw);
}

TEST(SmartLayoutGeometry, FreeSectorByCrowding)
{
    // A centre with neighbours at 0, 120 and 240 degrees; the whole drawing
    // also holds an atom in the first gap, so the second gap (from the
    // neighbour at 120 to the one at 240) is the first of the least crowded.
    std::vector<Point> points = {{0, 0}, {1, 0}, {cosf(2 * PI / 3), sinf(2 * PI / 3)}, {cosf(4 * PI / 3), sinf(4 * PI / 3)},
                                 {cosf(PI / 3), sinf(PI / 3)}};
    HandDrawing whole(points, {{0, 1}, {0, 2}, {0, 3}, {4, 1}});
    int keep[] = {1, 1, 1, 1, 0};
    Filter star(keep, Filter::EQ, 1);
    MoleculeLayoutGraphSmart sub;
    sub.makeLayoutSubgraph(whole.graph, star);

    int ccw = -1, cw = -1;
    float value = sub.calculateAngle(0, ccw, cw);
    EXPECT_NEAR(4 * PI / 3, value, 1e-5);
    EXPECT_EQ(2, sub.getVertexExtIdx(cw));
    EXPECT_EQ(3, sub.getVertexExtIdx(ccw));

    // With the crowding atom in the third gap the first gap is the first of
    // the least crowded.
    whole.graph.getPos(4).set(cosf(5 * PI / 3), sinf(5 * PI / 3));
    value = sub.calculateAngle(0, ccw, cw);
    EXPECT_NEAR(4 * PI / 3, value, 1e-5);
    EXPECT_EQ(1, sub.getVertexExtIdx(cw));
    EXPECT_EQ(2, sub.getVertexExtIdx(ccw));
}

} // namespace
} // namespace tarvic
