// Vec2f: the single-precision plane point and vector, with the plane
// geometry of layouts and drawings (angles, rotations, segment tests).
#pragma once

#include <algorithm>
#include <cmath>

#include "base/exception.h"

namespace tarvic
{

struct Vec3f;

// Single-precision constants of the geometry code.
constexpr float MATH_PI = 3.1415927f;
constexpr float MATH_2PI = 6.2831855f;
constexpr float MATH_PI_2 = 1.5707964f;

// Squared length below which a vector does not normalise.
constexpr float MATH_EPS_NORM = 1e-12f;
// Zero length, parallel lines, end-point proximity, sign tests.
constexpr float MATH_EPS = 1e-6f;
// Slack of the segments' bounding boxes.
constexpr float MATH_EPS_BOX = 0.001f;

struct Vec2f
{
    TARVIC_DECLARE_ERROR(Error, Exception, "Vec2f");

    Vec2f() : x(0), y(0)
    {
    }
    Vec2f(float x_, float y_) : x(x_), y(y_)
    {
    }
    Vec2f(const Vec2f& a) = default;
    Vec2f& operator=(const Vec2f& a) = default;

    float x, y;

    void set(float xx, float yy)
    {
        x = xx;
        y = yy;
    }
    void copy(const Vec2f& a)
    {
        x = a.x;
        y = a.y;
    }
    void zero()
    {
        x = 0;
        y = 0;
    }
    void clear()
    {
        zero();
    }
    void negate()
    {
        x = -x;
        y = -y;
    }
    void add(const Vec2f& v)
    {
        x += v.x;
        y += v.y;
    }
    void sub(const Vec2f& v)
    {
        x -= v.x;
        y -= v.y;
    }
    void scale(float s)
    {
        x *= s;
        y *= s;
    }
    void addScaled(const Vec2f& v, float k)
    {
        x += v.x * k;
        y += v.y * k;
    }
    void diff(const Vec2f& a, const Vec2f& b)
    {
        x = a.x - b.x;
        y = a.y - b.y;
    }
    void sum(const Vec2f& a, const Vec2f& b)
    {
        x = a.x + b.x;
        y = a.y + b.y;
    }
    void lineCombin(const Vec2f& a, const Vec2f& b, float t)
    {
        x = a.x + b.x * t;
        y = a.y + b.y * t;
    }
    void lineCombin2(const Vec2f& a, float ta, const Vec2f& b, float tb)
    {
        x = a.x * ta + b.x * tb;
        y = a.y * ta + b.y * tb;
    }
    void min(const Vec2f& a)
    {
        x = std::min(x, a.x);
        y = std::min(y, a.y);
    }
    void max(const Vec2f& a)
    {
        x = std::max(x, a.x);
        y = std::max(y, a.y);
    }
    float lengthSqr() const
    {
        return x * x + y * y;
    }
    float length() const
    {
        return sqrtf(lengthSqr());
    }

    Vec2f operator+=(const Vec2f& v)
    {
        add(v);
        return *this;
    }
    Vec2f operator-=(const Vec2f& v)
    {
        sub(v);
        return *this;
    }
    Vec2f operator*=(float k)
    {
        scale(k);
        return *this;
    }
    Vec2f operator/=(float k)
    {
        x /= k;
        y /= k;
        return *this;
    }
    Vec2f operator+(const Vec2f& v) const
    {
        return Vec2f(x + v.x, y + v.y);
    }
    Vec2f operator-(const Vec2f& v) const
    {
        return Vec2f(x - v.x, y - v.y);
    }
    Vec2f operator*(float k) const
    {
        return Vec2f(x * k, y * k);
    }
    Vec2f operator/(float k) const
    {
        return Vec2f(x / k, y / k);
    }

    // False (and unchanged) when the squared length is below 1e-12.
    bool normalize();
    bool normalization(const Vec2f& v);

    // Counter-clockwise for positive angles.
    void rotate(float angle);
    void rotate(float si, float co);
    void rotate(Vec2f dir);
    // Clockwise for positive angles.
    void rotateL(float angle);
    void rotateL(float si, float co);
    void rotateL(Vec2f dir);
    // This point = a turned counter-clockwise by angle about b.
    void rotateAroundSegmentEnd(const Vec2f& a, const Vec2f& b, float angle);

    // Angle to the positive x axis in [-pi, pi]; raises "zero length".
    float tiltAngle() const;
    // The same in [0, 2*pi).
    float tiltAngle2() const;

    // Signed angle from a to b about this vertex, in (-pi, pi].
    float calc_angle(Vec2f a, Vec2f b) const;
    // The same turned into [0, 2*pi).
    float calc_angle_pos(Vec2f a, Vec2f b) const;

    static float cross(const Vec2f& a, const Vec2f& b)
    {
        return a.x * b.y - a.y * b.x;
    }
    static float dot(const Vec2f& a, const Vec2f& b)
    {
        return a.x * b.x + a.y * b.y;
    }
    static float distSqr(const Vec2f& a, const Vec2f& b)
    {
        float dx = b.x - a.x;
        float dy = b.y - a.y;
        return dx * dx + dy * dy;
    }
    static float dist(const Vec2f& a, const Vec2f& b)
    {
        return sqrtf(distSqr(a, b));
    }
    // Twice the signed area, positive when a, b, c turn counter-clockwise.
    static float triangleArea(const Vec2f& a, const Vec2f& b, const Vec2f& c)
    {
        return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    }

    static void projectZ(Vec2f& v2, const Vec3f& v3);

    // Series arc sine and cosine; accurate only for |x| well below 1.
    static float asin_stable(float x);
    static float acos_stable(float x);

    static bool intersection(const Vec2f& v1_1, const Vec2f& v1_2, const Vec2f& v2_1, const Vec2f& v2_2, Vec2f& p);
    static bool segmentsIntersect(const Vec2f& a, const Vec2f& b, const Vec2f& c, const Vec2f& d);
    static bool segmentsIntersectInternal(const Vec2f& a, const Vec2f& b, const Vec2f& c, const Vec2f& d);
    static float distPointSegment(Vec2f p, Vec2f q, Vec2f r);
    static float distSegmentSegment(Vec2f p, Vec2f q, Vec2f r, Vec2f s);
    // Not a centre: the midpoint of pq moved along pq by |pq| / tan((pi -
    // angle) / 2), so the result lies on the line through p and q. Callers
    // that need the centre of an arc over pq turn the offset by a quarter
    // turn themselves.
    static Vec2f get_circle_center(Vec2f p, Vec2f q, float angle);
    // The centre of the circle through a, b and c.
    static Vec2f get_circle_center(Vec2f a, Vec2f b, Vec2f c);
};

} // namespace tarvic
