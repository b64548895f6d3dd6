// Helpers shared by the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include "math/transform3f.h"
#include "math/vec3f.h"

namespace tarvic
{

// Compares vectors component by component within a tolerance and maps points through a transform,
// so tests can judge a transform by the images it gives.
inline void expectNear(const Vec3f& expected, const Vec3f& actual, float tol = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

inline Vec3f applied(const Transform3f& t, const Vec3f& v)
{
    Vec3f out;
    out.pointTransformation(v, t);
    return out;
}

} // namespace tarvic
