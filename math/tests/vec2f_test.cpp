// Plane vectors: normalisation, rotation senses, angles, segment tests.
#include "math/vec2f.h"

#include <gtest/gtest.h>

#include "base/tests/expect_error.h"

namespace tarvic
{
namespace
{

// Checks plane vectors against values worked out by hand, mostly in tables of cases run through
// one loop, with the inputs traced so that a failure names its case. Where a call may refuse its
// input, the vector or output holds a known value beforehand and must still hold it afterwards.
// Positive angles run counter-clockwise, except in rotateL, which turns the other way. The segment
// tests separate a true crossing from a mere touch, which some methods count and others do not.
const float TOL = 1e-5f;

void expectNear(const Vec2f& expected, const Vec2f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, TOL);
    EXPECT_NEAR(expected.y, actual.y, TOL);
}

TEST(Vec2fTest, NormalizeRefusesTinyVectorsAndKeepsThem)
{
    Vec2f tiny(1e-7f, 0);
    EXPECT_FALSE(tiny.normalize());
    // Compared exactly, since a refused call must not alter the vector at all.
    EXPECT_EQ(1e-7f, tiny.x);

    Vec2f v(3, 4);
    EXPECT_TRUE(v.normalize());
    expectNear(Vec2f(0.6f, 0.8f), v);

    Vec2f out(7, 7);
    EXPECT_FALSE(out.normalization(Vec2f(0, 0)));
    expectNear(Vec2f(7, 7), out);
}

TEST(Vec2fTest, RotationSenses)
{
    Vec2f v(1, 0);
    v.rotate(MATH_PI_2);
    expectNear(Vec2f(0, 1), v);

    Vec2f w(1, 0);
    w.rotateL(MATH_PI_2);
    expectNear(Vec2f(0, -1), w);

    Vec2f p;
    // The first point turns about the second: the arm (1, 0) becomes (0, 1), which added to (1, 1)
    // gives (1, 2).
    p.rotateAroundSegmentEnd(Vec2f(2, 1), Vec2f(1, 1), MATH_PI_2);
    expectNear(Vec2f(1, 2), p);
}

TEST(Vec2fTest, TiltAngles)
{
    Vec2f down(0, -1);
    // Both results name the downward direction, one full turn apart.
    EXPECT_NEAR(-MATH_PI_2, down.tiltAngle(), TOL);
    EXPECT_NEAR(3 * MATH_PI_2, down.tiltAngle2(), TOL);

    Vec2f zero;
    EXPECT_TARVIC_ERROR(zero.tiltAngle(), Vec2f::Error, "Vec2f: zero length");
    EXPECT_TARVIC_ERROR(zero.tiltAngle2(), Vec2f::Error, "Vec2f: zero length");
}

TEST(Vec2fTest, AngleAtVertex)
{
    // The angle runs from the arm towards a to the arm towards b. Where it is negative, angle_pos
    // is one full turn more: -3 pi/4 becomes 5 pi/4. A straight angle is expected as +pi in both.
    struct Case
    {
        Vec2f vertex, a, b;
        float angle, angle_pos;
    } cases[] = {
        {Vec2f(0, 0), Vec2f(1, 0), Vec2f(0, 1), MATH_PI_2, MATH_PI_2},
        {Vec2f(0, 0), Vec2f(1, 0), Vec2f(0, -1), -MATH_PI_2, 3 * MATH_PI_2},
        {Vec2f(0, 0), Vec2f(1, 0), Vec2f(-1, 0), MATH_PI, MATH_PI},
        {Vec2f(1, 1), Vec2f(2, 1), Vec2f(2, 2), MATH_PI / 4, MATH_PI / 4},
        {Vec2f(0, 0), Vec2f(1, 0), Vec2f(-1, -1), -3 * MATH_PI / 4, 5 * MATH_PI / 4},
        {Vec2f(0, 0), Vec2f(1, 0), Vec2f(-2, 1), MATH_PI - atanf(0.5f), MATH_PI - atanf(0.5f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.b.x << "," << c.b.y);
        EXPECT_NEAR(c.angle, c.vertex.calc_angle(c.a, c.b), TOL);
        EXPECT_NEAR(c.angle_pos, c.vertex.calc_angle_pos(c.a, c.b), TOL);
    }
}

TEST(Vec2fTest, SeriesArcSineOnItsRange)
{
    // The range ends just past sqrt(1/2) = 0.7071, the sine of 45 degrees. The tolerance is wider
    // than TOL to leave room for the error of the series.
    for (float x = -0.71f; x <= 0.71f; x += 0.01f)
    {
        EXPECT_NEAR(asinf(x), Vec2f::asin_stable(x), 2e-4f) << x;
        EXPECT_NEAR(acosf(x), Vec2f::acos_stable(x), 2e-4f) << x;
    }
}

TEST(Vec2fTest, SegmentIntersection)
{
    // In the last case the lines y = x and y = 3 - x meet at (1.5, 1.5), beyond the ends of both
    // segments.
    struct Case
    {
        Vec2f p1, p2, q1, q2;
        bool crosses;
    } cases[] = {
        {Vec2f(0, 0), Vec2f(2, 2), Vec2f(0, 2), Vec2f(2, 0), true},
        {Vec2f(0, 0), Vec2f(2, 2), Vec2f(2, 2), Vec2f(3, 0), false},       // meet at an end
        {Vec2f(0, 0), Vec2f(2, 0), Vec2f(1, 0), Vec2f(1, 1), false},       // touches inside
        {Vec2f(0, 0), Vec2f(2, 0), Vec2f(0, 1), Vec2f(2, 1), false},       // parallel
        {Vec2f(0, 0), Vec2f(1, 1), Vec2f(3, 0), Vec2f(2, 1), false},       // lines cross outside
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.q1.x << "," << c.q1.y << " " << c.q2.x << "," << c.q2.y);
        // No case crosses at (-5, -5), so this value shows whether out was written.
        Vec2f out(-5, -5);
        EXPECT_EQ(c.crosses, Vec2f::intersection(c.p1, c.p2, c.q1, c.q2, out));
        if (c.crosses)
            expectNear(Vec2f(1, 1), out);
        else
            expectNear(Vec2f(-5, -5), out);
    }
}

TEST(Vec2fTest, TouchingCountsOnlyForSegmentsIntersect)
{
    // The first case is two segments on one line that share the end (1, 0): this counts as
    // touching but not as crossing.
    struct Case
    {
        Vec2f a, b, c, d;
        bool touches, crosses;
    } cases[] = {
        {Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, 0), Vec2f(2, 0), true, false},
        {Vec2f(0, 0), Vec2f(2, 2), Vec2f(0, 2), Vec2f(2, 0), true, true},
        {Vec2f(0, 0), Vec2f(1, 0), Vec2f(0, 1), Vec2f(1, 1), false, false},
        {Vec2f(0, 0), Vec2f(1, 1), Vec2f(3, 0), Vec2f(2, 1), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.c.x << "," << c.c.y << " " << c.d.x << "," << c.d.y);
        EXPECT_EQ(c.touches, Vec2f::segmentsIntersect(c.a, c.b, c.c, c.d));
        EXPECT_EQ(c.crosses, Vec2f::segmentsIntersectInternal(c.a, c.b, c.c, c.d));
    }
}

TEST(Vec2fTest, Distances)
{
    EXPECT_NEAR(1, Vec2f::distPointSegment(Vec2f(0, 1), Vec2f(-1, 0), Vec2f(1, 0)), TOL);
    // Beyond an end, the nearest point is that end: from x = 3 to x = 1, and from x = -3 to x =
    // -1, both 2 away.
    EXPECT_NEAR(2, Vec2f::distPointSegment(Vec2f(3, 0), Vec2f(-1, 0), Vec2f(1, 0)), TOL);
    EXPECT_NEAR(2, Vec2f::distPointSegment(Vec2f(-3, 0), Vec2f(-1, 0), Vec2f(1, 0)), TOL);
    // A line off the origin: the distance to y = x + 1.
    EXPECT_NEAR(sqrtf(2), Vec2f::distPointSegment(Vec2f(1, 0), Vec2f(-1, 0), Vec2f(2, 3)), TOL);

    EXPECT_EQ(0, Vec2f::distSegmentSegment(Vec2f(0, 0), Vec2f(2, 2), Vec2f(0, 2), Vec2f(2, 0)));
    EXPECT_NEAR(1, Vec2f::distSegmentSegment(Vec2f(0, 0), Vec2f(1, 0), Vec2f(0, 1), Vec2f(1, 1)), TOL);
}

TEST(Vec2fTest, CircleThroughThreePoints)
{
    // The first two triangles have their right angle at a, so the centre is the middle of the side
    // from b to c: (2, 0) and (0, 4) give (1, 2). Collinear points have no circle, and the
    // midpoint of b and c is expected instead.
    struct Case
    {
        Vec2f a, b, c, center;
    } cases[] = {
        {Vec2f(0, 0), Vec2f(2, 0), Vec2f(0, 4), Vec2f(1, 2)},
        {Vec2f(1, 1), Vec2f(3, 1), Vec2f(1, 5), Vec2f(2, 3)},
        {Vec2f(0, 0), Vec2f(1, 0), Vec2f(2, 0), Vec2f(1.5f, 0)}, // collinear: midpoint of the arms
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.center.x << "," << c.center.y);
        expectNear(c.center, Vec2f::get_circle_center(c.a, c.b, c.c));
    }
}

} // namespace
} // namespace tarvic
