// SmoothingCycle: gradient descent on a closed polygon of rotation points,
// pulling each side towards its length and each corner towards its angle and
// pushing apart the drawn pieces whose circles come too close.
#pragma once

#include "base/array.h"
#include "base/local_variables_pool.h"
#include "base/obj_array.h"
#include "math/vec2f.h"

namespace tarvic
{

class MoleculeLayoutSmoothingSegment;

// An ordered pair of segment indices.
struct local_pair_ii
{
    int first;
    int second;

    local_pair_ii() : first(0), second(0)
    {
    }
    local_pair_ii(int f, int s) : first(f), second(s)
    {
    }
};

class SmoothingCycle
{
public:
    // Side i runs from point i to point i + 1; target angle i is the wanted
    // angle at point i from point i + 1 to point i - 1, in [0, 2 pi). The
    // points are moved in place; neither array is owned.
    SmoothingCycle(Array<Vec2f>& points, Array<float>& target_angle);
    // Side i stands for segment i, whose prepared length it keeps.
    SmoothingCycle(Array<Vec2f>& points, Array<float>& target_angle, ObjArray<MoleculeLayoutSmoothingSegment>& segments);
    SmoothingCycle(Array<Vec2f>& points, Array<float>& target_angle, Array<int>& lengths, int count);
    ~SmoothingCycle();
    SmoothingCycle(const SmoothingCycle&) = delete;
    SmoothingCycle& operator=(const SmoothingCycle&) = delete;

    // Exactly 100 steps, the step factor starting at 1 and falling by 0.9
    // each step, whatever the argument.
    void _do_smoothing(int iterations);
    void _gradient_step(float coef, Array<local_pair_ii>& touching_segments, bool flag);

    // Gradient, with respect to the start of v, of the length energy.
    static Vec2f _get_len_derivative(Vec2f v, float length, bool flag);
    static Vec2f _get_len_derivative_simple(Vec2f v, float length);
    // Gradient, with respect to the point shared by a and b, of (theta -
    // target)^2, theta the signed angle from a to b.
    static Vec2f _get_angle_derivative(Vec2f a, Vec2f b, float target_angle, bool flag);

    float get_length(int i) const;
    bool is_simple_component(int i) const;
    Vec2f get_center(int i) const;
    float get_radius(int i) const;

    int pointCount() const
    {
        return _n;
    }

private:
    LOCAL_POOL_DECLARE();
    int _n;
    Array<Vec2f>& _point;
    Array<float>& _target_angle;
    MoleculeLayoutSmoothingSegment* _segment;
    Array<float>& _length;
};

} // namespace tarvic
