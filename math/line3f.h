// Line3f: a line in space, by an origin and a direction, fitted through
// atoms for the 3-D query constraints.
#pragma once

#include "math/vec3f.h"

namespace tarvic
{

struct Line3f
{
    // Origin (0, 0, 0), direction (0, 0, 1).
    Line3f();

    Vec3f orig;
    Vec3f dir;

    void copy(const Line3f& other);
    // The distance to the line, for a unit direction.
    float distFromPoint(const Vec3f& point) const;
    // Least-squares line through the points: origin at their centroid;
    // error (when given) receives the summed squared distances.
    bool bestFit(int npoints, const Vec3f points[], float* sqsum_out);
};

} // namespace tarvic
