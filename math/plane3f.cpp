// Plane3f: distances, projection and the plane through a point and a line;
// the fit lives in best_fit.cpp.
#include "math/plane3f.h"

#include "math/line3f.h"

namespace tarvic
{

Plane3f::Plane3f() : _norm(0, 0, 1), _d(0)
{
}

void Plane3f::copy(const Plane3f& other)
{
    _norm.copy(other._norm);
    _d = other._d;
}

float Plane3f::distFromPoint(const Vec3f& point) const
{
    return fabsf(Vec3f::dot(point, _norm) + _d);
}

void Plane3f::projection(const Vec3f& point, Vec3f& proj_out) const
{
    Vec3f reference;
    reference.scaled(_norm, -_d);
    Vec3f w;
    w.diff(point, reference);
    Vec3f along;
    along.scaled(_norm, Vec3f::dot(_norm, w));
    w.sub(along);
    proj_out.sum(reference, w);
}

bool Plane3f::byPointAndLine(const Vec3f& point, const Line3f& line)
{
    Vec3f diff, cross;
    diff.diff(point, line.orig);
    cross.cross(diff, line.dir);
    if (!cross.normalize())
        return false;
    _norm.copy(cross);
    _d = -Vec3f::dot(_norm, line.orig);
    return true;
}

} // namespace tarvic
