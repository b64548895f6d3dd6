// Smoothing segments: chains laid evenly on their axis, ring pieces carried
// rigidly by their end points, the enclosing circle, the stretch measure,
// the area, and end points on top of each other.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layout/molecule_layout_smoothing_segment.h"
#include "layout/tests/layout_fixtures.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

// A segment over a hand-drawn graph whose vertices 0 and last are the ends.
struct SegmentFixture
{
    MoleculeLayoutGraphSmart graph;
    Vec2f start, finish;

    SegmentFixture(const std::vector<Point>& points, const std::vector<std::pair<int, int>>& edges)
    {
        drawGraph(graph, points, edges);
        start = graph.getPos(0);
        finish = graph.getPos((int)points.size() - 1);
    }

    ObjArray<MoleculeLayoutSmoothingSegment> made;

    MoleculeLayoutSmoothingSegment& make(int piece)
    {
        MoleculeLayoutSmoothingSegment& segment = made.push(graph, start, finish);
        segment.set_layout_component_number(piece);
        segment.set_start_finish_number(0, graph.vertexCount() - 1);
        return segment;
    }
};

void expectNear(const Vec2f& expected, const Vec2f& actual, float eps = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
}

TEST(MoleculeLayoutSmoothingSegment, ChainsLieEvenlyOnTheirAxis)
{
    struct Case
    {
        std::vector<Point> points;
        std::vector<float> frame_x;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 0}}, {0, 1}},
        // Drawn bent, and with uneven bonds: the frame ignores both.
        {{{0, 0}, {0.3f, 0.9f}, {2, 0}}, {0, 0.5f, 1}},
        {{{0, 0}, {0.2f, 0.1f}, {0.5f, -0.4f}, {3, 1}}, {0, 1 / 3.f, 2 / 3.f, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.points.size());
        std::vector<std::pair<int, int>> path;
        for (int i = 0; i + 1 < (int)c.points.size(); i++)
            path.push_back({i, i + 1});
        SegmentFixture fixture(c.points, path);
        MoleculeLayoutSmoothingSegment& segment = fixture.make(-1);
        for (int v = 0; v < (int)c.frame_x.size(); v++)
            expectNear(Vec2f(c.frame_x[v], 0), segment.getIntPosition(v));
        // The plane positions are on the line between the end points.
        Vec2f middle = segment.getPosition(1);
        EXPECT_NEAR(0.f, Vec2f::cross(fixture.finish - fixture.start, middle - fixture.start), 1e-4);
    }
}

TEST(MoleculeLayoutSmoothingSegment, RingPieceFollowsItsEnds)
{
    // A square piece with the ends at its bottom corners.
    SegmentFixture fixture({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    MoleculeLayoutSmoothingSegment& segment = fixture.make(0);
    for (int v = 0; v < 4; v++)
        expectNear(fixture.graph.getPos(v), segment.getPosition(v));
    EXPECT_TRUE(segment.isVertexUp(1));
    EXPECT_FALSE(segment.isVertexUp(0));

    // Twice the distance between the ends: twice every distance from the
    // start; the ends turned: the piece turned with them.
    segment.shiftFinishBy(Vec2f(1, 0));
    for (int v = 0; v < 4; v++)
        EXPECT_NEAR(2 * fixture.graph.getPos(v).length(), segment.getPosition(v).length(), 1e-5) << v;
    fixture.finish.set(0, 1);
    expectNear(Vec2f(-1, 0), segment.getPosition(1));
    expectNear(Vec2f(-1, 1), segment.getPosition(2));

    segment.inverse();
    EXPECT_FALSE(segment.isVertexUp(1));
}

TEST(MoleculeLayoutSmoothingSegment, StretchMeasure)
{
    struct Case
    {
        std::vector<Point> points;
        std::vector<std::pair<int, int>> edges;
        float coef; // after the ends move from 1 to 2 apart
    };
    const Case cases[] = {
        {{{0, 0}, {1, 0}}, {{0, 1}}, -0.5f},
        {{{0, 0}, {0.5f, 0.8f}, {1, 0}}, {{0, 1}, {1, 2}, {2, 0}}, -2.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.coef);
        SegmentFixture fixture(c.points, c.edges);
        MoleculeLayoutSmoothingSegment& segment = fixture.make(0);
        segment.updateStartFinish();
        EXPECT_EQ(0.f, segment.getLengthCoef());
        EXPECT_FLOAT_EQ(1.f, segment.getLength());
        segment.shiftFinishBy(Vec2f(1, 0));
        EXPECT_FLOAT_EQ(c.coef, segment.getLengthCoef());
        // The length to keep is measured only on request.
        EXPECT_FLOAT_EQ(1.f, segment.getLength());
    }
}

TEST(MoleculeLayoutSmoothingSegment, EnclosingCircleAndArea)
{
    SegmentFixture chain({{0, 0}, {0.4f, 0.3f}, {1, 0}}, {{0, 1}, {1, 2}});
    MoleculeLayoutSmoothingSegment free_chain(chain.graph, chain.start, chain.finish);
    EXPECT_NEAR(0.5f, free_chain.get_radius(), 1e-4);
    expectNear(Vec2f(0.5f, 0), free_chain.getIntCenter(), 1e-4f);
    free_chain.set_layout_component_number(-1);
    free_chain.calculate_square();
    EXPECT_EQ(0.f, free_chain.get_square());

    SegmentFixture square({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    MoleculeLayoutSmoothingSegment& piece = square.make(0);
    EXPECT_NEAR(1.f, fabsf(piece.get_square()), 1e-5);
    expectNear(Vec2f(0.5f, 0.5f), piece.getCenter());
    EXPECT_NEAR(sqrtf(0.5f), piece.get_radius(), 1e-5);
    EXPECT_EQ(0.f, piece.get_min_x());
    EXPECT_EQ(1.f, piece.get_max_y());

    // Circles of radius 0.5 and 0.71 around midpoints 1.2 apart meet; 1.3
    // apart they do not.
    for (float gap : {1.2f, 1.3f})
    {
        Vec2f a = chain.start + Vec2f(gap, 0), b = chain.finish + Vec2f(gap, 0);
        MoleculeLayoutSmoothingSegment moved(chain.graph, a, b);
        EXPECT_EQ(gap < 1.25f, moved.can_touch_to(piece)) << gap;
    }

    MoleculeLayoutGraphSmart nothing;
    Vec2f p(0, 0), q(1, 0);
    MoleculeLayoutSmoothingSegment empty(nothing, p, q);
    EXPECT_EQ(1e6f, empty.get_min_x());
    EXPECT_EQ(0.f, empty.calc_radius(Vec2f(3, 4)));
}

TEST(MoleculeLayoutSmoothingSegment, EndsOnTopOfEachOther)
{
    // A ring piece whose ends coincide follows its start point.
    SegmentFixture fixture({{0, 0}, {0.5f, 0.8f}, {1, 0}}, {{0, 1}, {1, 2}, {2, 0}});
    fixture.finish = fixture.start;
    MoleculeLayoutSmoothingSegment segment(fixture.graph, fixture.start, fixture.finish);
    for (int v = 0; v < 3; v++)
    {
        Vec2f p = segment.getPosition(v);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << v;
    }
    EXPECT_TRUE(std::isfinite(segment.get_radius()));
    EXPECT_EQ(0.f, segment.getLengthCoef());
}

} // namespace
} // namespace tarvic
