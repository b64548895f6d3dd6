// The eigen-solver and the three least-squares fits.
#include <cmath>

#include <gtest/gtest.h>

#include "math/line3f.h"
#include "math/matr3x3d.h"
#include "math/plane3f.h"
#include "math/tests/math_test_util.h"
#include "math/transform3f.h"

namespace tarvic
{
namespace
{

// Checks the eigen-solver and the transform, line and plane fits on small inputs whose answers can
// be worked out by hand. The solver overwrites its matrix, so eigenvalues are read from that
// diagonal and eigenvectors from the columns of the second matrix. Transform fits are judged
// mostly by where they send the points, since several transforms can fit a degenerate set equally
// well. Line directions and plane normals are compared up to sign, because a vector and its
// opposite describe the same fit.
TEST(Matr3x3dTest, EigenSystemOfDiagonalSortsDescending)
{
    Matr3x3d m;
    m.at(0, 0) = 1;
    m.at(1, 1) = 3;
    m.at(2, 2) = 2;
    Matr3x3d v;
    m.eigenSystem(v);

    const double values[3] = {3, 2, 1};
    // Row of the single 1 in each column: the value 3 stood at index 1, so the first eigenvector
    // is the y axis.
    const int axes[3] = {1, 2, 0};
    for (int c = 0; c < 3; c++)
    {
        EXPECT_EQ(values[c], m.at(c, c));
        for (int r = 0; r < 3; r++)
            EXPECT_EQ(r == axes[c] ? 1 : 0, v.at(r, c)) << r << "," << c;
    }
}

TEST(Matr3x3dTest, EigenSystemOfFullSymmetricMatrix)
{
    // Kept apart from m, which eigenSystem overwrites, because the products below need the
    // original values.
    const double a[9] = {4, 1, -2, 1, 2, 0, -2, 0, 3};
    Matr3x3d m;
    for (int i = 0; i < 9; i++)
        m.elements[i] = a[i];
    Matr3x3d v;
    m.eigenSystem(v);

    EXPECT_GE(m.at(0, 0), m.at(1, 1));
    EXPECT_GE(m.at(1, 1), m.at(2, 2));
    // Diagonalising keeps the trace: 4 + 2 + 3 = 9.
    EXPECT_NEAR(9, m.at(0, 0) + m.at(1, 1) + m.at(2, 2), 1e-9);
    for (int c = 0; c < 3; c++)
    {
        // A v = lambda v, and the columns are orthonormal.
        for (int r = 0; r < 3; r++)
        {
            double av = a[3 * r] * v.at(0, c) + a[3 * r + 1] * v.at(1, c) + a[3 * r + 2] * v.at(2, c);
            EXPECT_NEAR(m.at(c, c) * v.at(r, c), av, 1e-9) << r << "," << c;
        }
        for (int d = 0; d < 3; d++)
        {
            double dot = v.at(0, c) * v.at(0, d) + v.at(1, c) * v.at(1, d) + v.at(2, c) * v.at(2, d);
            EXPECT_NEAR(c == d ? 1 : 0, dot, 1e-9);
        }
    }
}

class BestFitTest : public testing::Test
{
protected:
    // Four non-coplanar points.
    const Vec3f _points[4] = {Vec3f(0, 0, 0), Vec3f(1, 0, 0), Vec3f(0, 2, 0), Vec3f(0, 0, 3)};

    void moveAll(const Transform3f& t, int n, const Vec3f* in, Vec3f* out)
    {
        for (int k = 0; k < n; k++)
            out[k] = applied(t, in[k]);
    }

    // Compares images rather than matrix elements, so it also serves sets that leave part of the
    // rotation free.
    void expectMaps(const Transform3f& fit, int n, const Vec3f* points, const Vec3f* goals)
    {
        for (int k = 0; k < n; k++)
            expectNear(goals[k], applied(fit, points[k]), 1e-4f);
    }
};

TEST_F(BestFitTest, RecoversRotationScaleAndMove)
{
    Transform3f t;
    t.rotation(1, 1, 0.3f, 0.9f);
    // Doubles only the 3x3 part, which puts a uniform scale of 2 on top of the rotation.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            t.elements[4 * i + j] *= 2;
    t.translate(Vec3f(5, -3, 1));
    Vec3f goals[4];
    moveAll(t, 4, _points, goals);

    Transform3f fit;
    // Starts at -1 so that a fit which never writes the error fails the check.
    float error = -1;
    ASSERT_TRUE(fit.bestFit(4, _points, goals, &error));
    EXPECT_NEAR(0, error, 1e-6f);
    // A vector is not moved by the translation, so the image of a unit vector has the scale as its
    // length.
    Vec3f image_x;
    image_x.vectorTransformation(Vec3f(1, 0, 0), fit);
    EXPECT_NEAR(2, image_x.length(), 1e-5f);
    expectMaps(fit, 4, _points, goals);
}

TEST_F(BestFitTest, SameSetGivesIdentity)
{
    Transform3f fit;
    float error = -1;
    fit.bestFit(4, _points, _points, &error);
    EXPECT_NEAR(0, error, 1e-6f);
    Transform3f id;
    id.identity();
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(id.elements[i], fit.elements[i], 1e-5f) << i;
}

TEST_F(BestFitTest, DegenerateSets)
{
    // Each goal set can be reached by a scaled rotation and a move, so the error must be near 0
    // although the rotation is not unique. The two points need scale 2. The collinear set needs
    // sqrt(2), its gaps of sqrt(2) and 2 sqrt(2) becoming 2 and 4. The last set needs a half turn.
    struct Case
    {
        const char* name;
        std::vector<Vec3f> points, goals;
    } cases[] = {
        {"one point", {Vec3f(1, 2, 3)}, {Vec3f(-1, 0, 4)}},
        {"two points", {Vec3f(0, 0, 0), Vec3f(1, 0, 0)}, {Vec3f(1, 1, 1), Vec3f(1, 3, 1)}},
        {"all equal", {Vec3f(1, 1, 1), Vec3f(1, 1, 1), Vec3f(1, 1, 1)}, {Vec3f(2, 0, 0), Vec3f(2, 0, 0), Vec3f(2, 0, 0)}},
        {"collinear", {Vec3f(0, 0, 0), Vec3f(1, 1, 0), Vec3f(3, 3, 0)}, {Vec3f(0, 0, 1), Vec3f(0, 0, 3), Vec3f(0, 0, 7)}},
        {"collinear, against the pairing", {Vec3f(0, 0, 0), Vec3f(1, 0, 0), Vec3f(2, 0, 0)}, {Vec3f(5, 0, 0), Vec3f(4, 0, 0), Vec3f(3, 0, 0)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int n = (int)c.points.size();
        Transform3f fit;
        float error = -1;
        ASSERT_TRUE(fit.bestFit(n, c.points.data(), c.goals.data(), &error));
        EXPECT_NEAR(0, error, 1e-5f);
        expectMaps(fit, n, c.points.data(), c.goals.data());
    }
}

// Exactly one set collinear: R has rank one, and the transform must still
// be a scaled rotation rather than a projection onto the line.
TEST_F(BestFitTest, OneCollinearSetGivesAScaledRotation)
{
    const Vec3f line[4] = {Vec3f(1, 1, 1), Vec3f(2, 2, 1), Vec3f(3, 3, 1), Vec3f(4, 4, 1)};
    for (bool collinear_goals : {true, false})
    {
        SCOPED_TRACE(collinear_goals ? "collinear goals" : "collinear points");
        Transform3f fit;
        float error = -1;
        ASSERT_TRUE(fit.bestFit(4, collinear_goals ? _points : line, collinear_goals ? line : _points, &error));

        // The rows of a scaled rotation are equally long and mutually perpendicular, which can be
        // checked without knowing the scale or the rotation.
        Vec3f axes[3];
        for (int i = 0; i < 3; i++)
            axes[i].set(fit.elements[4 * i], fit.elements[4 * i + 1], fit.elements[4 * i + 2]);
        // Rules out a scale near 0, with which the length and dot product checks below would pass
        // trivially.
        EXPECT_GT(axes[0].length(), 0.01f);
        for (int i = 0; i < 3; i++)
        {
            EXPECT_NEAR(axes[0].length(), axes[i].length(), 1e-4f) << i;
            for (int j = i + 1; j < 3; j++)
                EXPECT_NEAR(0, Vec3f::dot(axes[i], axes[j]), 1e-4f) << i << "," << j;
        }
        // A collinear set cannot match a non-coplanar one exactly, so the error has no simple
        // expected value.
        EXPECT_FALSE(std::isnan(error));
    }
}

TEST(LineFitTest, PointsOnAnAxis)
{
    const Vec3f points[3] = {Vec3f(0, 0, 0), Vec3f(1, 0, 0), Vec3f(2, 0, 0)};
    Line3f line;
    float error = -1;
    ASSERT_TRUE(line.bestFit(3, points, &error));
    // The fitted origin is the mean of the points.
    expectNear(Vec3f(1, 0, 0), line.orig);
    EXPECT_NEAR(1, fabsf(line.dir.x), 1e-6f);
    EXPECT_NEAR(0, error, 1e-10f);
}

TEST(PlaneFitTest, PointsOnAPlane)
{
    const Vec3f points[4] = {Vec3f(0, 0, 1), Vec3f(1, 0, 1), Vec3f(0, 1, 1), Vec3f(1, 1, 1)};
    Plane3f plane;
    float error = -1;
    ASSERT_TRUE(plane.bestFit(4, points, &error));
    EXPECT_NEAR(1, fabsf(plane.getNorm().z), 1e-6f);
    // Each point has z = 1, so normal.z + d = 0 whichever way the normal points.
    EXPECT_NEAR(-plane.getNorm().z, plane.getD(), 1e-6f);
    EXPECT_NEAR(0, error, 1e-10f);

    // A tilted plane: x + y + z = 3.
    const Vec3f tilted[4] = {Vec3f(3, 0, 0), Vec3f(0, 3, 0), Vec3f(0, 0, 3), Vec3f(1, 1, 1)};
    ASSERT_TRUE(plane.bestFit(4, tilted, &error));
    // The normal has three equal components of either sign; (3, 0, 0) lies on the plane, so 3k + d
    // = 0.
    float k = plane.getNorm().x;
    expectNear(Vec3f(k, k, k), plane.getNorm());
    EXPECT_NEAR(1 / sqrtf(3), fabsf(k), 1e-5f);
    EXPECT_NEAR(-3 * k, plane.getD(), 1e-5f);
    EXPECT_NEAR(0, error, 1e-8f);
}

} // namespace
} // namespace tarvic
