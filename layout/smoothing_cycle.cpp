// The smoothing of a closed polygon of rotation points: length and angle
// pulls, repulsion of drawn pieces, steps of falling size.
#include "layout/smoothing_cycle.h"

#include <cmath>

#include "base/reusable_variables_pool.h"
#include "layout/molecule_layout_smoothing_segment.h"

namespace tarvic
{

namespace
{

// Runs a gradient descent of fixed length on the caller's points. _do_smoothing calls
// _gradient_step with a shrinking factor; a step sums the pulls of sides, corners and drawn pieces
// in a scratch array, limits their joint size and then moves the points. Side lengths are copied
// at construction, while points, angles and segments stay the caller's and must outlive the
// object. The two-argument constructor leaves the count at -1, with which a step does nothing.
const float PI_F = 3.1415927f;

float signOf(float x)
{
    return (float)((x > 0) - (x < 0));
}

} // namespace

LOCAL_POOL_DEFINE(SmoothingCycle)

SmoothingCycle::SmoothingCycle(Array<Vec2f>& points, Array<float>& target_angle)
    : LOCAL_POOL_INIT(), _n(-1), _point(points), _target_angle(target_angle), _segment(nullptr), LOCAL_POOL_BIND(_length)
{
    _length.clear();
}

SmoothingCycle::SmoothingCycle(Array<Vec2f>& points, Array<float>& target_angle, ObjArray<MoleculeLayoutSmoothingSegment>& segments)
    : SmoothingCycle(points, target_angle)
{
    _n = segments.size();
    // An empty array has no element 0 to point at; _segment then stays null.
    if (_n > 0)
        _segment = &segments[0];
    _length.clear_resize(_n);
    for (int i = 0; i < _n; i++)
        _length[i] = segments[i].getLength();
}

SmoothingCycle::SmoothingCycle(Array<Vec2f>& points, Array<float>& target_angle, Array<int>& lengths, int count)
    : SmoothingCycle(points, target_angle)
{
    _n = count;
    _length.clear_resize(_n);
    for (int i = 0; i < _n; i++)
        _length[i] = (float)lengths[i];
}

SmoothingCycle::~SmoothingCycle()
{
}

float SmoothingCycle::get_length(int i) const
{
    return _length.ptr()[i];
}

bool SmoothingCycle::is_simple_component(int i) const
{
    // Without segments all sides count as plain: weight 1 and no repulsion.
    return _segment == nullptr || _segment[i].get_layout_component_number() < 0;
}

Vec2f SmoothingCycle::get_center(int i) const
{
    if (_segment != nullptr)
        return _segment[i].getCenter();
    return (_point[i] + _point[(i + 1) % _n]) / 2;
}

float SmoothingCycle::get_radius(int i) const
{
    if (_segment != nullptr)
        return _segment[i].get_radius();
    return Vec2f::dist(_point[i], _point[(i + 1) % _n]) / 2;
}

Vec2f SmoothingCycle::_get_len_derivative(Vec2f v, float length, bool /*flag*/)
{
    float l = v.length();
    // A side of no length has no direction; a side without a wanted length
    // has no energy.
    if (l < 1e-6f || length < 1e-6f)
        return Vec2f(0, 0);
    float f;
    // The energy is (l / length - 1)^2 for a long side and (length / l - 1)^2 for a short one, so
    // squeezing costs more: with length 1, l = 2 gives a gradient of size 2, l = 0.5 one of size
    // 8.
    if (l >= length)
        f = 2 * (l / length - 1) / (length * l);
    else
        f = -2 * (length / l - 1) * length / (l * l * l);
    return v * -f;
}

Vec2f SmoothingCycle::_get_len_derivative_simple(Vec2f v, float /*length*/)
{
    return v;
}

Vec2f SmoothingCycle::_get_angle_derivative(Vec2f a, Vec2f b, float target_angle, bool /*flag*/)
{
    float la = a.lengthSqr(), lb = b.lengthSqr();
    float l = sqrtf(la * lb);
    if (l < 1e-12f)
        return Vec2f(0, 0);
    float c = Vec2f::dot(a, b), x = Vec2f::cross(a, b);
    // Moving the shared point adds to a what it takes from b, so d / l is the gradient of l; both
    // branches need it for the quotient rule.
    Vec2f d = a * lb - b * la;

    float theta;
    Vec2f d_theta;
    // Choosing acos for |cos| < 0.5 and asin otherwise keeps the square root divided by at about
    // 0.5 or more; near 0 and pi the acos form would divide by almost zero.
    if (fabsf(c / l) < 0.5f)
    {
        theta = acosf(c / l) * signOf(x);
        d_theta = ((b - a) * l - d * (c / l)) * (-signOf(x) / sqrtf(1 - (c / l) * (c / l)) / (la * lb));
    }
    else
    {
        float s = x / l;
        theta = asinf(s);
        // asin covers just -pi/2 to pi/2, so an obtuse turn is mirrored: sine 0.5 with c < 0
        // becomes pi - pi/6 = 5 pi/6.
        if (c < 0)
            theta = theta > 0 ? PI_F - theta : -PI_F - theta;
        Vec2f sum = a + b;
        Vec2f turned(sum.y, -sum.x);
        d_theta = (turned * l - d * (x / l)) * (signOf(c) / sqrtf(1 - s * s) / (la * lb));
    }
    return d_theta * (2 * (theta - target_angle));
}

void SmoothingCycle::_gradient_step(float coef, Array<local_pair_ii>& /*touching_segments*/, bool flag)
{
    if (_n <= 0)
        return;
    POOLED_LOCAL(Array<Vec2f>, change);
    change.clear_resize(_n);
    // Checked once (an array error when the caller's arrays are short), then
    // plain pointers in the loops that run some hundred times per ring.
    (void)_point[_n - 1];
    (void)_target_angle[_n - 1];
    Vec2f* delta = change.ptr();
    Vec2f* point = _point.ptr();
    const float* target = _target_angle.ptr();
    for (int i = 0; i < _n; i++)
        delta[i].zero();

    for (int i = 0; i < _n; i++)
    {
        int before = (i + _n - 1) % _n, after = (i + 1) % _n;
        const Vec2f& p = point[i];
        const Vec2f& prev = point[before];
        const Vec2f& next = point[after];
        delta[i] += _get_len_derivative(next - p, get_length(i), flag) * (is_simple_component(i) ? 1.f : 5.f);
        delta[i] += _get_len_derivative(prev - p, get_length(before), flag) * (is_simple_component(before) ? 1.f : 5.f);
        // The target is the angle inside the corner, but the derivative works on the turn between
        // the sides: a hexagon's 2 pi/3 becomes a turn of pi/3. Near pi this pull is left out.
        if (fabsf(target[i] - PI_F) > 0.01f)
            delta[i] += _get_angle_derivative(p - prev, next - p, PI_F - target[i], flag);
    }

    // Sides that share no point and both stand for drawn pieces.
    if (_segment != nullptr)
        for (int i = 0; i < _n; i++)
        {
            if (is_simple_component(i))
                continue;
            for (int j = i + 2; j < _n; j++)
            {
                // Sides 0 and _n - 1 share point 0, so they are neighbours like i and i + 1.
                if (j - i == _n - 1 || is_simple_component(j))
                    continue;
                Vec2f ci = get_center(i), cj = get_center(j);
                if (Vec2f::dist(ci, cj) >= get_radius(i) + get_radius(j) + 1.f)
                    continue;
                // The step subtracts delta, so adding half to the ends of side j moves them away
                // from piece i.
                Vec2f half = _get_len_derivative_simple(ci - cj, 0) / 2;
                delta[j] += half;
                delta[(j + 1) % _n] += half;
                delta[i] -= half;
                delta[(i + 1) % _n] -= half;
            }
        }

    float total = 0;
    for (int i = 0; i < _n; i++)
        total += delta[i].lengthSqr();
    total = sqrtf(total);
    // Short gradients stay short, so the polygon can settle. As the factors 1, 0.9, 0.81 and so on
    // sum to less than 10, the joint movement of a whole run stays below 10.
    if (total > 1.f)
        for (int i = 0; i < _n; i++)
            delta[i] /= total;

    // Moved once all pulls are summed, so that no pull sees a point already shifted in this step.
    for (int i = 0; i < _n; i++)
        point[i] -= delta[i] * coef;
}

void SmoothingCycle::_do_smoothing(int /*iterations*/)
{
    POOLED_LOCAL(Array<local_pair_ii>, touching_segments);
    float coef = 1.f;
    for (int step = 0; step < 100; step++)
    {
        _gradient_step(coef, touching_segments, false);
        coef *= 0.9f;
    }
}

} // namespace tarvic
