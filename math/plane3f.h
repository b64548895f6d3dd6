// Plane3f: the plane dot(normal, x) + d = 0, fitted through atoms for the
// 3-D query constraints.
#pragma once

#include "math/vec3f.h"

namespace tarvic
{

struct Line3f;

struct Plane3f
{
    // Normal (0, 0, 1), d = 0.
    Plane3f();

    void copy(const Plane3f& other);

    const Vec3f& getNorm() const
    {
        return _norm;
    }
    float getD() const
    {
        return _d;
    }

    float distFromPoint(const Vec3f& point) const;
    // The foot of the perpendicular from point on the plane.
    void projection(const Vec3f& point, Vec3f& proj_out) const;
    // The plane through the line and the point; false (plane unchanged) when
    // the point lies on the line or the direction is zero.
    bool byPointAndLine(const Vec3f& point, const Line3f& line);
    // Least-squares plane through the points; error (when given) receives
    // the summed squared distances.
    bool bestFit(int npoints, const Vec3f points[], float* sqsum_out);

protected:
    Vec3f _norm;
    float _d;
};

} // namespace tarvic
