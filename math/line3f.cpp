// Line3f: copy and point distance; the fit lives in best_fit.cpp.
#include "math/line3f.h"

namespace tarvic
{

Line3f::Line3f() : orig(0, 0, 0), dir(0, 0, 1)
{
}

void Line3f::copy(const Line3f& other)
{
    orig.copy(other.orig);
    dir.copy(other.dir);
}

float Line3f::distFromPoint(const Vec3f& point) const
{
    Vec3f diff;
    diff.diff(point, orig);
    float prod = Vec3f::dot(dir, diff);
    diff.addScaled(dir, -prod);
    return diff.length();
}

} // namespace tarvic
