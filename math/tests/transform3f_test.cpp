// Transforms: rotation senses, composition order, inversion, rotationVecVec.
#include "math/transform3f.h"

#include <gtest/gtest.h>

#include "base/tests/expect_error.h"
#include "math/tests/math_test_util.h"

namespace tarvic
{
namespace
{

// Checks transforms mainly by the points they produce, using quarter turns because these carry one
// axis onto another. The order of calls matters: translate and rotateZ act after what the
// transform already holds, while the Local forms act before it. Tests of refused input plant a
// marker value in the output and then check that it survived. The vector-to-vector rotation is
// tried on ordinary, parallel and opposite pairs.
TEST(Transform3fTest, RotationSenses)
{
    Transform3f t;
    t.rotationZ(MATH_PI_2);
    expectNear(Vec3f(0, 1, 0), applied(t, Vec3f(1, 0, 0)));
    t.rotationX(MATH_PI_2);
    expectNear(Vec3f(0, 0, 1), applied(t, Vec3f(0, 1, 0)));
    t.rotationY(MATH_PI_2);
    expectNear(Vec3f(1, 0, 0), applied(t, Vec3f(0, 0, 1)));

    // rotation() turns the other way, and its axis need not be a unit vector.
    t.rotation(0, 0, 1, MATH_PI_2);
    expectNear(Vec3f(0, -1, 0), applied(t, Vec3f(1, 0, 0)));
    Transform3f longer;
    longer.rotation(0, 0, 5, MATH_PI_2);
    for (int i = 0; i < 16; i++)
        EXPECT_FLOAT_EQ(t.elements[i], longer.elements[i]) << i;
}

TEST(Transform3fTest, GlobalAndLocalSteps)
{
    Transform3f t;
    t.identity();
    t.translate(Vec3f(1, 2, 3));
    t.rotateZ(MATH_PI_2);
    // The turn follows the move: the origin goes to (1, 2, 3) and from there to (-2, 1, 3).
    expectNear(Vec3f(-2, 1, 3), applied(t, VZero3f));

    t.identity();
    t.translate(Vec3f(1, 2, 3));
    t.rotateZLocal(MATH_PI_2);
    // The local turn comes first and leaves the origin in place, so just the move shows.
    expectNear(Vec3f(1, 2, 3), applied(t, VZero3f));

    // translateLocal moves before the rotation.
    t.rotationZ(MATH_PI_2);
    t.translateLocal(Vec3f(1, 0, 0));
    // The point goes to (2, 0, 0) first and is then turned to (0, 2, 0).
    expectNear(Vec3f(0, 2, 0), applied(t, Vec3f(1, 0, 0)));
    t.translateLocalInv(Vec3f(1, 0, 0));
    expectNear(Vec3f(0, 1, 0), applied(t, Vec3f(1, 0, 0)));
}

TEST(Transform3fTest, InversionOfRigidTransform)
{
    Transform3f t;
    t.rotation(1, -2, 0.5f, 1.1f);
    t.translate(Vec3f(3, -1, 2));
    Transform3f inv;
    ASSERT_TRUE(inv.inversion(t));

    const Vec3f points[] = {Vec3f(0, 0, 0), Vec3f(1, 2, 3), Vec3f(-4, 0.5f, 2)};
    for (const Vec3f& p : points)
        expectNear(p, applied(inv, applied(t, p)));
}

TEST(Transform3fTest, InversionRefusesProjectiveAndSelf)
{
    Transform3f t;
    t.identity();
    // A nonzero element 3 makes the transform projective. The 7 put into inv below shows whether
    // the refused call wrote to its output.
    t.elements[3] = 1;
    Transform3f inv;
    inv.identity();
    inv.elements[12] = 7;
    EXPECT_FALSE(inv.inversion(t));
    EXPECT_EQ(7, inv.elements[12]);

    t.identity();
    EXPECT_TARVIC_ERROR(t.inversion(t), Transform3f::Error, "transform3f: can not do inversion() of self");
}

TEST(Transform3fTest, RotationVecVecTurnsAOntoB)
{
    // Opposite vectors have a zero cross product, which gives no rotation axis, so another
    // perpendicular must serve. Such pairs appear both along the coordinate axes and off them, as
    // with (1, 2, 3) and (-2, -4, -6).
    struct Case
    {
        Vec3f a, b;
    } cases[] = {
        {Vec3f(1, 0, 0), Vec3f(0, 1, 0)},   {Vec3f(1, 0, 0), Vec3f(2, 0, 0)},    {Vec3f(1, 0, 0), Vec3f(-1, 0, 0)},
        {Vec3f(0, 0, 3), Vec3f(0, 0, -1)},  {Vec3f(1, 2, 3), Vec3f(-2, -4, -6)}, {Vec3f(1, 2, 3), Vec3f(-3, 0.5f, 1)},
        {Vec3f(0, 1, 1), Vec3f(0, -1, -1)}, {Vec3f(1, 1, 0), Vec3f(0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << "," << c.a.z << " -> " << c.b.x << "," << c.b.y << "," << c.b.z);
        Transform3f t;
        ASSERT_TRUE(t.rotationVecVec(c.a, c.b));
        Vec3f unit_b;
        unit_b.normalization(c.b);
        Vec3f image;
        image.vectorTransformation(c.a, t);
        // The inputs may differ in length. A rotation keeps the length of a, so that is checked
        // first, and the image is normalised afterwards to compare its direction with b.
        EXPECT_NEAR(c.a.length(), image.length(), 1e-5f);
        image.normalize();
        expectNear(unit_b, image);
    }
}

TEST(Transform3fTest, RotationVecVecOfParallelIsIdentity)
{
    Transform3f t;
    ASSERT_TRUE(t.rotationVecVec(Vec3f(1, 0, 0), Vec3f(2, 0, 0)));
    Transform3f id;
    id.identity();
    // Compared exactly: parallel input must leave no rounding residue.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(id.elements[i], t.elements[i]) << i;
}

TEST(Transform3fTest, RotationVecVecRefusesZeroVectors)
{
    Transform3f t;
    t.identity();
    t.elements[12] = 5;
    // A zero vector has no direction, so it is refused in either position, and the marker 5 must
    // remain.
    EXPECT_FALSE(t.rotationVecVec(VZero3f, Vec3f(1, 0, 0)));
    EXPECT_FALSE(t.rotationVecVec(Vec3f(1, 0, 0), VZero3f));
    EXPECT_EQ(5, t.elements[12]);
}

} // namespace
} // namespace tarvic
