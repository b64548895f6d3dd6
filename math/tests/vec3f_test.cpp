// Space vectors, lines, planes and segments.
#include "math/vec3f.h"

#include <cmath>

#include <gtest/gtest.h>

#include "math/line3f.h"
#include "math/lseg3f.h"
#include "math/plane3f.h"
#include "math/transform3f.h"
#include "math/tests/math_test_util.h"

namespace tarvic
{
namespace
{

// Checks space vectors together with the lines, planes and segments built on them, on inputs
// simple enough to verify by hand. Rotations are quarter turns that carry one axis onto another,
// which exposes a wrong sense at once. Refused input must leave the earlier value in place, so
// outputs are filled beforehand. One test instead runs many generated vectors, to reach roundings
// that chosen examples might miss.
TEST(Vec3fTest, NormalizeRefusesTinyVectorsAndKeepsThem)
{
    Vec3f tiny(0, 0, 1e-7f);
    EXPECT_FALSE(tiny.normalize());
    EXPECT_EQ(1e-7f, tiny.z);

    Vec3f out(1, 2, 3);
    EXPECT_FALSE(out.normalization(VZero3f));
    expectNear(Vec3f(1, 2, 3), out);
    EXPECT_TRUE(out.normalization(Vec3f(0, 3, 4)));
    expectNear(Vec3f(0, 0.6f, 0.8f), out);
}

TEST(Vec3fTest, RotationSenses)
{
    Vec3f v(1, 0, 0);
    v.rotateZ(MATH_PI_2);
    expectNear(Vec3f(0, 1, 0), v);

    Vec3f w(0, 1, 0);
    w.rotateX(MATH_PI_2);
    expectNear(Vec3f(0, 0, 1), w);

    Vec3f u(0, 0, 1);
    u.rotateY(MATH_PI_2);
    expectNear(Vec3f(1, 0, 0), u);

    // rotate() turns clockwise about its axis.
    Vec3f r(1, 0, 0);
    r.rotate(Vec3f(0, 0, 1), MATH_PI_2);
    expectNear(Vec3f(0, -1, 0), r);
}

TEST(Vec3fTest, PointsMoveAndVectorsDoNot)
{
    Transform3f shift;
    shift.identity();
    shift.setOrigin(1, 2, 3);

    Vec3f point, vector;
    // The zero vector makes the difference plain: as a point it takes on the whole shift, as a
    // vector none of it.
    point.pointTransformation(VZero3f, shift);
    vector.vectorTransformation(VZero3f, shift);
    expectNear(Vec3f(1, 2, 3), point);
    expectNear(Vec3f(0, 0, 0), vector);

    // In place, the inverse rotation undoes the rotation.
    Transform3f rot;
    rot.rotation(1, 2, 3, 0.7f);
    Vec3f v(0.3f, -1, 2);
    // Input and output are the same object, so no component may be overwritten while it is still
    // needed.
    v.vectorTransformation(v, rot);
    v.invVectorTransformation(v, rot);
    expectNear(Vec3f(0.3f, -1, 2), v);
}

TEST(Vec3fTest, Angle)
{
    float out = -1;
    EXPECT_TRUE(Vec3f::angle(Vec3f(1, 0, 0), Vec3f(0, 1, 0), out));
    EXPECT_NEAR(MATH_PI_2, out, 1e-6f);

    out = -1;
    EXPECT_FALSE(Vec3f::angle(VZero3f, Vec3f(0, 1, 0), out));
    // The -1 set beforehand must survive a refused call.
    EXPECT_EQ(-1, out);
}

// The quotient of (anti)parallel vectors can round past +-1; the angle must
// still be 0 or pi, not NaN.
TEST(Vec3fTest, AngleOfParallelVectorsIsNeverNan)
{
    // A local generator with a fixed start keeps the cases repeatable. Its draws lie between -10
    // and 10 in steps of 0.001, and the unsigned state wraps on overflow.
    unsigned state = 12345;
    auto draw = [&state]() {
        state = state * 1103515245u + 12345u;
        return ((state >> 8) % 20001) / 1000.f - 10;
    };
    for (int i = 0; i < 20000; i++)
    {
        Vec3f v(draw(), draw(), draw());
        float k = draw();
        // Very short vectors and factors near 0 are skipped, as their product has hardly any
        // direction to measure.
        if (v.length() < 0.01f || fabsf(k) < 0.01f)
            continue;
        Vec3f w;
        w.scaled(v, k);
        float out = 0;
        ASSERT_TRUE(Vec3f::angle(v, w, out));
        ASSERT_FALSE(std::isnan(out)) << v.x << " " << v.y << " " << v.z << " k=" << k;
        // Near a cosine of 1, an error e becomes an angle of about sqrt(2e): 6e-8 gives 3.5e-4,
        // hence the wide tolerance. A negative k reverses the vector, so pi is expected.
        ASSERT_NEAR(k > 0 ? 0 : MATH_PI, out, 1e-3f) << v.x << " " << v.y << " " << v.z << " k=" << k;
    }
}

TEST(Line3fTest, DistanceFromPoint)
{
    Line3f line;
    line.orig.set(1, 1, 0);
    line.dir.set(0, 0, 1);
    // The offset across the line is (3, 4), so the distance is 5; the 7 along its direction does
    // not count.
    EXPECT_NEAR(5, line.distFromPoint(Vec3f(4, 5, 7)), 1e-5f);
}

TEST(Plane3fTest, DistanceAndProjection)
{
    Line3f line;
    line.orig.set(0, 0, 2);
    line.dir.set(1, 0, 0);
    Plane3f plane;
    // The plane through the line and (0, 1, 2) is z = 2, its normal (0, 0, -1).
    ASSERT_TRUE(plane.byPointAndLine(Vec3f(0, 1, 2), line));
    // The offset (0, 1, 0) crossed with the direction (1, 0, 0) gives (0, 0, -1), and d = -(-1 *
    // 2) = 2.
    expectNear(Vec3f(0, 0, -1), plane.getNorm());
    EXPECT_NEAR(2, plane.getD(), 1e-6f);

    EXPECT_NEAR(3, plane.distFromPoint(Vec3f(5, 5, 5)), 1e-5f);
    Vec3f foot;
    plane.projection(Vec3f(5, 5, 5), foot);
    expectNear(Vec3f(5, 5, 2), foot);
}

TEST(Plane3fTest, PointOnTheLineGivesNoPlane)
{
    Line3f line;
    line.dir.set(1, 0, 0);
    Plane3f plane;
    // The offset is parallel to the direction, so the cross product is zero and the plane keeps
    // its initial normal and d.
    EXPECT_FALSE(plane.byPointAndLine(Vec3f(3, 0, 0), line));
    expectNear(Vec3f(0, 0, 1), plane.getNorm());
    EXPECT_EQ(0, plane.getD());
}

TEST(LSeg3fTest, DistanceToNearestPoint)
{
    // The nearest point lies inside the segment, then at its end, then at its start: (-1, 0, 1) is
    // sqrt(1 + 1) from (0, 0, 0). The last segment is just 0.0005 long and must still give a
    // usable distance.
    struct Case
    {
        Vec3f beg, end, point;
        float dist;
        Vec3f closest;
    } cases[] = {
        {Vec3f(0, 0, 0), Vec3f(2, 0, 0), Vec3f(1, 1, 0), 1, Vec3f(1, 0, 0)},
        {Vec3f(0, 0, 0), Vec3f(2, 0, 0), Vec3f(3, 0, 0), 1, Vec3f(2, 0, 0)},
        {Vec3f(0, 0, 0), Vec3f(2, 0, 0), Vec3f(-1, 0, 1), sqrtf(2), Vec3f(0, 0, 0)},
        {Vec3f(0, 0, 0), Vec3f(0.0005f, 0, 0), Vec3f(0, 3, 0), 3, Vec3f(0, 0, 0)}, // degenerate
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        LSeg3f seg(c.beg, c.end);
        Vec3f closest;
        EXPECT_NEAR(c.dist, seg.distToPoint(c.point, &closest), 1e-5f);
        expectNear(c.closest, closest);
        // The closest point is optional; passing null must not change the distance.
        EXPECT_NEAR(c.dist, seg.distToPoint(c.point, nullptr), 1e-5f);
    }
}

} // namespace
} // namespace tarvic
