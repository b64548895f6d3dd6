// The segment passes of the smart layout graph on hand-drawn cycles: cutting
// a cycle into segments, target angles at junctions, pulling overlapping
// atoms apart, the smoothing after a lattice drawing, and the second driver.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/tests/expect_error.h"
#include "layout/molecule_layout_graph_smart.h"
#include "layout/molecule_layout_macrocycles_lattice.h"
#include "layout/molecule_layout_smoothing_segment.h"
#include "layout/smoothing_cycle.h"
#include "layout/tests/layout_fixtures.h"

namespace tarvic
{
namespace
{

using namespace layout_test;
using Cycle = MoleculeLayoutGraph::Cycle;

const float PI = 3.14159265f;

// A hand-drawn smart graph with the cycle being placed (by its vertices in
// order, cycle edge i joining the i-th and the next), every edge without a
// layout component until the fixture gives it one.
struct RingFixture
{
    MoleculeLayoutGraphSmart graph;
    Array<int> vertices, edges;
    Cycle cycle;
    Array<int> rotation_vertex;
    Array<Vec2f> rotation_point;
    MoleculeLayoutSmoothingSegments segment;

    // The cycle is the first `ring` vertices; extra edges besides.
    RingFixture(const std::vector<Point>& points, int ring, const std::vector<std::pair<int, int>>& extra = {})
    {
        std::vector<std::pair<int, int>> all = ringEdges(ring);
        all.insert(all.end(), extra.begin(), extra.end());
        std::vector<int> order;
        for (int i = 0; i < ring; i++)
            order.push_back(i);
        build(points, all, order);
    }

    RingFixture(const std::vector<Point>& points, const std::vector<std::pair<int, int>>& all, const std::vector<int>& order)
    {
        build(points, all, order);
    }

    void build(const std::vector<Point>& points, const std::vector<std::pair<int, int>>& all, const std::vector<int>& order)
    {
        drawGraph(graph, points, all);
        int ring = (int)order.size();
        for (int i = 0; i < ring; i++)
        {
            vertices.push(order[i]);
            edges.push(graph.findEdgeIndex(order[i], order[(i + 1) % ring]));
        }
        cycle.copy(vertices, edges);
        graph._edge_layout_component.clear_resize(graph.edgeEnd());
        graph._edge_layout_component.fffill();
    }

    // Edges (by their end vertices) of one layout component.
    void component(const std::vector<std::pair<int, int>>& members)
    {
        int c = graph._layout_component_count++;
        for (const auto& m : members)
            graph._edge_layout_component[graph.findEdgeIndex(m.first, m.second)] = c;
    }

    void prepare(MoleculeLayoutMacrocyclesLattice& lattice)
    {
        graph._segment_smoothing_prepearing(cycle, rotation_vertex, rotation_point, segment, lattice);
    }
};

// A lattice for the cycle with the given atoms straight (edge-parallel),
// laid out.
void layOut(MoleculeLayoutMacrocyclesLattice& lattice, int n, const std::vector<int>& straight = {})
{
    for (int p = 0; p < n; p++)
    {
        bool parallel = false;
        for (int s : straight)
            parallel = parallel || s == p;
        lattice.setVertexEdgeParallel(p, parallel);
        lattice.setTargetAngle(p, 2 * PI / 3);
    }
    lattice.doLayout();
}

std::vector<Point> unitPolygon(int n)
{
    std::vector<Point> points;
    float radius = 1 / (2 * sinf(PI / n));
    for (int i = 0; i < n; i++)
        points.push_back({radius * cosf(2 * PI * i / n), radius * sinf(2 * PI * i / n)});
    return points;
}

TEST(SmartSegmentSmoothing, LayoutComponentEnteringTwice)
{
    RingFixture ring(unitPolygon(8), 8);
    ring.component({{0, 1}, {4, 5}});
    MoleculeLayoutMacrocyclesLattice lattice(8);
    layOut(lattice, 8);
    EXPECT_TARVIC_ERROR(ring.prepare(lattice), Exception, "Separating layout component in cycle\n");
}

TEST(SmartSegmentSmoothing, CuttingIntoSegments)
{
    struct Case
    {
        const char* title;
        int ring;
        std::vector<Point> points;
        std::vector<std::pair<int, int>> extra;
        std::vector<std::vector<std::pair<int, int>>> components;
        std::vector<int> straight;
        std::vector<int> starts;   // rotation_vertex
        std::vector<int> sizes;    // vertices of each segment
        std::vector<int> pieces;   // layout component of each segment
    };
    // Vertices beyond the ring: a drawn square 0-1-6-7 sharing the ring's
    // edge 0-1; a drawn triangle at vertex 0 only.
    std::vector<Point> hexagon = unitPolygon(6);
    std::vector<Point> with_square = hexagon;
    with_square.push_back({2, -1});
    with_square.push_back({1, -1});
    const Case cases[] = {
        {"all free, all turning", 6, hexagon, {}, {}, {}, {0, 1, 2, 3, 4, 5}, {2, 2, 2, 2, 2, 2}, {-1, -1, -1, -1, -1, -1}},
        {"a straight run stays whole", 8, unitPolygon(8), {}, {}, {2, 3}, {0, 1, 4, 5, 6, 7}, {2, 4, 2, 2, 2, 2},
         {-1, -1, -1, -1, -1, -1}},
        {"a drawn square on edge 0-1", 6, with_square, {{1, 6}, {6, 7}, {7, 0}}, {{{0, 1}, {1, 6}, {6, 7}, {7, 0}}}, {},
         {0, 1, 2, 3, 4, 5}, {4, 2, 2, 2, 2, 2}, {0, -1, -1, -1, -1, -1}},
        {"a drawn triangle touching in one atom", 6, with_square, {{0, 6}, {6, 7}, {7, 0}}, {{{0, 6}, {6, 7}, {7, 0}}}, {},
         {0, 1, 2, 3, 4, 5}, {2, 2, 2, 2, 2, 2}, {-1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        RingFixture ring(c.points, c.ring, c.extra);
        for (const auto& members : c.components)
            ring.component(members);
        MoleculeLayoutMacrocyclesLattice lattice(c.ring);
        layOut(lattice, c.ring, c.straight);
        ring.prepare(lattice);

        ASSERT_EQ((int)c.starts.size(), ring.segment.size());
        EXPECT_EQ(ring.segment.size(), ring.rotation_point.size());
        for (int k = 0; k < ring.segment.size(); k++)
        {
            SCOPED_TRACE(k);
            const MoleculeLayoutSmoothingSegment& s = ring.segment[k];
            EXPECT_EQ(c.starts[k], ring.rotation_vertex[k]);
            EXPECT_EQ(c.sizes[k], s.getGraph().vertexCount());
            EXPECT_EQ(c.pieces[k], s.get_layout_component_number());
            EXPECT_EQ(c.starts[k], s.getGraph().getVertexExtIdx(s.get_start()));
            int next = c.starts[(k + 1) % c.starts.size()];
            EXPECT_EQ(next, s.getGraph().getVertexExtIdx(s.get_finish()));
            // The rotation points are the drawing's.
            EXPECT_EQ(ring.graph.getPos(c.starts[k]).x, ring.rotation_point[k].x);
        }
    }
}

TEST(SmartSegmentSmoothing, JunctionInsideAPieceIsStraight)
{
    // A drawn square 0-1-2-3 with the diagonal 0-2 shares the ring's edge
    // 0-1; the ring's start atom 0 has three neighbours in that piece.
    std::vector<Point> points = {{0, 0}, {1, 0}, {1, -1}, {0, -1}, {1.5f, 0.8f}, {0.5f, 1.4f}};
    RingFixture ring(points, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 4}, {4, 5}, {5, 0}}, {0, 1, 4, 5});
    MoleculeLayoutGraphSmart& g = ring.graph;
    ring.component({{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}});

    MoleculeLayoutMacrocyclesLattice lattice(4);
    layOut(lattice, 4);
    ring.prepare(lattice);
    ASSERT_EQ(4, ring.segment.size());
    EXPECT_EQ(0, ring.segment[0].get_layout_component_number());

    Array<float> target;
    g._segment_calculate_target_angle(lattice, ring.rotation_vertex, target, ring.segment);
    ASSERT_EQ(4, target.size());
    // Start atom 0 of the piece: straight; the others the square lattice's.
    EXPECT_NEAR(PI, target[0], 1e-6);
    for (int k = 1; k < 4; k++)
        EXPECT_NEAR(PI / 2, target[k], 1e-5) << k;
}

TEST(SmartSegmentSmoothing, OverlappingAtomsArePulledApart)
{
    // A figure eight: the cycle passes twice through the origin, atoms 1
    // and 4 on top of each other.
    std::vector<Point> eight = {{-1, 1}, {0, 0}, {1, -1}, {1, 1}, {0, 0}, {-1, -1}};
    RingFixture ring(eight, 6);
    MoleculeLayoutMacrocyclesLattice lattice(6);
    layOut(lattice, 6);
    ring.prepare(lattice);
    ring.graph._segment_smoothing_unstick(ring.segment);
    EXPECT_GT(Vec2f::dist(ring.graph.getPos(1), ring.graph.getPos(4)), 0.3f);
    for (int p = 0; p < 6; p++)
        EXPECT_TRUE(std::isfinite(ring.graph.getPos(p).x)) << p;

    // Segments 0 and 2 of four over the bonds 0-1 and 4-5, with 4 on top of
    // 1: pulled apart, a third of a bond; with 5 on top of 0 as well they
    // are the same atoms drawn twice and stay.
    for (bool same : {false, true})
    {
        SCOPED_TRACE(same);
        MoleculeLayoutGraphSmart whole;
        Point far_end = same ? Point{0, 0} : Point{1, 1};
        drawGraph(whole, {{0, 0}, {1, 0}, {5, 5}, {6, 5}, {1, 0}, far_end, {5, -5}, {6, -5}}, {{0, 1}, {2, 3}, {4, 5}, {6, 7}});
        Array<Vec2f> ends;
        for (int v = 0; v < 8; v++)
            ends.push(whole.getPos(v));
        MoleculeLayoutSmoothingSegments segments;
        for (int k = 0; k < 4; k++)
        {
            int keep[8] = {0, 0, 0, 0, 0, 0, 0, 0};
            keep[2 * k] = keep[2 * k + 1] = 1;
            Filter filter(keep, Filter::EQ, 1);
            MoleculeLayoutGraphSmart* piece = new MoleculeLayoutGraphSmart();
            segments.graphs.add(piece);
            piece->makeLayoutSubgraph(whole, filter);
            MoleculeLayoutSmoothingSegment& s = segments.push(*piece, ends[2 * k], ends[2 * k + 1]);
            s.set_layout_component_number(-1);
            s.set_start_finish_number(2 * k, 2 * k + 1);
        }
        whole._segment_smoothing_unstick(segments);
        float apart = Vec2f::dist(whole.getPos(1), whole.getPos(4));
        if (same)
            EXPECT_EQ(0.f, apart);
        else
        {
            EXPECT_NEAR(1 / 3.f, apart, 1e-5);
            EXPECT_NEAR(1.f, Vec2f::dist(whole.getPos(0), whole.getPos(1)), 1e-5);
        }
    }
}

TEST(SmartSegmentSmoothing, HexagonAtItsTargetsStays)
{
    // The lattice's own regular hexagon, drawn as it lays it out.
    MoleculeLayoutMacrocyclesLattice lattice(6);
    layOut(lattice, 6);
    std::vector<Point> points;
    for (int p = 0; p < 6; p++)
        points.push_back({lattice.getPos(p).x, lattice.getPos(p).y});
    RingFixture ring(points, 6);
    ring.prepare(lattice);
    ring.graph._segment_smoothing(ring.cycle, lattice, ring.rotation_vertex, ring.rotation_point, ring.segment);
    // The first steps of the optimizer overshoot on rounding in the last
    // place; what stays of it is far below a bond length.
    for (int p = 0; p < 6; p++)
        EXPECT_NEAR(0.f, Vec2f::dist(lattice.getPos(p), ring.graph.getPos(p)), 5e-3) << p;

    // The second driver on a ring at its targets stops at once.
    Array<float> target;
    ring.graph._segment_calculate_target_angle(lattice, ring.rotation_vertex, target, ring.segment);
    RingFixture again(points, 6);
    again.prepare(lattice);
    again.graph._do_segment_smoothing(again.rotation_point, target, again.segment);
    for (int p = 0; p < 6; p++)
        EXPECT_NEAR(0.f, Vec2f::dist(lattice.getPos(p), again.graph.getPos(p)), 1e-6) << p;
}

TEST(SmartSegmentSmoothing, IrregularRingEvensOut)
{
    // A 12-ring with every other atom straight: the lattice draws six sides
    // of two bonds. The drawing puts each straight atom 0.3 of the way
    // along its side (bonds 0.6 and 1.4) and pushes two corners inwards.
    const int n = 12;
    std::vector<int> straight = {1, 3, 5, 7, 9, 11};
    MoleculeLayoutMacrocyclesLattice lattice(n);
    layOut(lattice, n, straight);
    std::vector<Point> points(n);
    for (int p = 0; p < n; p += 2)
    {
        Vec2f corner = lattice.getPos(p) * (p == 4 || p == 8 ? 0.9f : 1.f);
        points[p] = {corner.x, corner.y};
    }
    for (int p = 1; p < n; p += 2)
    {
        const Point& a = points[p - 1];
        const Point& b = points[(p + 1) % n];
        points[p] = {a.x + 0.3f * (b.x - a.x), a.y + 0.3f * (b.y - a.y)};
    }
    RingFixture ring(points, n);
    float shortest = 10, longest = 0;
    for (int p = 0; p < n; p++)
    {
        float bond = Vec2f::dist(ring.graph.getPos(p), ring.graph.getPos((p + 1) % n));
        shortest = std::min(shortest, bond);
        longest = std::max(longest, bond);
    }
    EXPECT_LT(shortest, 0.65f);
    EXPECT_GT(longest, 1.3f);

    ring.prepare(lattice);
    ASSERT_EQ(6, ring.segment.size());
    ring.graph._segment_smoothing(ring.cycle, lattice, ring.rotation_vertex, ring.rotation_point, ring.segment);
    for (int p = 0; p < n; p++)
    {
        float bond = Vec2f::dist(ring.graph.getPos(p), ring.graph.getPos((p + 1) % n));
        EXPECT_GE(bond, 0.8f) << p;
        EXPECT_LE(bond, 1.2f) << p;
        for (int q = p + 1; q < n; q++)
            EXPECT_GE(Vec2f::dist(ring.graph.getPos(p), ring.graph.getPos(q)), 0.5f) << p << " " << q;
    }
}

TEST(SmartSegmentSmoothing, CollapsedDrawingStaysFinite)
{
    // Every atom on one point: no length, no direction, nothing to divide by.
    const int n = 7;
    std::vector<Point> points(n, Point{0.5f, 0.5f});
    RingFixture ring(points, n);
    MoleculeLayoutMacrocyclesLattice lattice(n);
    layOut(lattice, n);
    ring.prepare(lattice);
    ring.graph._segment_smoothing(ring.cycle, lattice, ring.rotation_vertex, ring.rotation_point, ring.segment);
    Array<float> target;
    ring.graph._segment_calculate_target_angle(lattice, ring.rotation_vertex, target, ring.segment);
    ring.graph._do_segment_smoothing(ring.rotation_point, target, ring.segment);
    for (int p = 0; p < n; p++)
        EXPECT_TRUE(std::isfinite(ring.graph.getPos(p).x) && std::isfinite(ring.graph.getPos(p).y)) << p;
}

} // namespace
} // namespace tarvic
