// LSeg3f: a segment in space, for distances from points.
#pragma once

#include "math/vec3f.h"

namespace tarvic
{

struct LSeg3f
{
    // Computes the difference, its squared length and whether the segment
    // is degenerate (squared length below 1e-6).
    LSeg3f(const Vec3f& beg, const Vec3f& end);

    // The distance from point to the segment's nearest point, which is
    // copied to closest when it is not null; a degenerate segment measures
    // from its begin point.
    float distToPoint(const Vec3f& point, Vec3f* closest) const;

protected:
    Vec3f _beg;
    Vec3f _end;
    Vec3f _diff;
    float _length_sqr;
    bool _is_degenerate;
};

} // namespace tarvic
