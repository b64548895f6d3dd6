// LSeg3f: nearest point and distance.
#include "math/lseg3f.h"

namespace tarvic
{

LSeg3f::LSeg3f(const Vec3f& beg, const Vec3f& end) : _beg(beg), _end(end)
{
    _diff.diff(_end, _beg);
    _length_sqr = _diff.lengthSqr();
    // distToPoint divides by this squared length, so a segment too short for that is measured as a
    // point.
    _is_degenerate = _length_sqr < MATH_EPS;
}

float LSeg3f::distToPoint(const Vec3f& point, Vec3f* closest) const
{
    Vec3f nearest;
    if (_is_degenerate)
        nearest.copy(_beg);
    else
    {
        Vec3f p;
        p.diff(point, _beg);
        // The perpendicular's foot as a fraction of the segment: from (0, 0, 0) to (2, 0, 0),
        // point (3, 1, 0) gives 6 / 4 = 1.5, beyond 1, so _end is nearest.
        float t = Vec3f::dot(p, _diff) / _length_sqr;
        if (t < 0)
            nearest.copy(_beg);
        else if (t > 1)
            nearest.copy(_end);
        else
            nearest.lineCombin(_beg, _diff, t);
    }
    if (closest != nullptr)
        closest->copy(nearest);
    return Vec3f::dist(point, nearest);
}

} // namespace tarvic
