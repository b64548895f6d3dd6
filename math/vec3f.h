// Vec3f: the single-precision space point and vector, the type of atom
// coordinates, with rotations and the application of transforms.
#pragma once

#include <algorithm>
#include <cmath>

#include "math/vec2f.h"

namespace tarvic
{

struct Transform3f;

struct Vec3f
{
    Vec3f() : x(0), y(0), z(0)
    {
    }
    Vec3f(float xx, float yy, float zz) : x(xx), y(yy), z(zz)
    {
    }
    explicit Vec3f(const Vec2f& v) : x(v.x), y(v.y), z(0)
    {
    }
    Vec3f(const Vec3f& v) = default;
    Vec3f& operator=(const Vec3f& v) = default;

    float x, y, z;

    void set(float xx, float yy, float zz)
    {
        x = xx;
        y = yy;
        z = zz;
    }
    void copy(const Vec3f& a)
    {
        x = a.x;
        y = a.y;
        z = a.z;
    }
    void zero()
    {
        x = 0;
        y = 0;
        z = 0;
    }
    void clear()
    {
        zero();
    }
    void add(const Vec3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    void sub(const Vec3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
    }
    void scale(float s)
    {
        x *= s;
        y *= s;
        z *= s;
    }
    void scaled(const Vec3f& v, float s)
    {
        x = v.x * s;
        y = v.y * s;
        z = v.z * s;
    }
    void addScaled(const Vec3f& v, float s)
    {
        x += v.x * s;
        y += v.y * s;
        z += v.z * s;
    }
    void diff(const Vec3f& a, const Vec3f& b)
    {
        x = a.x - b.x;
        y = a.y - b.y;
        z = a.z - b.z;
    }
    void sum(const Vec3f& a, const Vec3f& b)
    {
        x = a.x + b.x;
        y = a.y + b.y;
        z = a.z + b.z;
    }
    void lineCombin(const Vec3f& a, const Vec3f& b, float t)
    {
        x = a.x + b.x * t;
        y = a.y + b.y * t;
        z = a.z + b.z * t;
    }
    void lineCombin2(const Vec3f& a, float ta, const Vec3f& b, float tb)
    {
        x = a.x * ta + b.x * tb;
        y = a.y * ta + b.y * tb;
        z = a.z * ta + b.z * tb;
    }
    // this = a x b, written component by component: this must be neither
    // a nor b.
    void cross(const Vec3f& a, const Vec3f& b)
    {
        x = a.y * b.z - a.z * b.y;
        y = a.z * b.x - a.x * b.z;
        z = a.x * b.y - a.y * b.x;
    }
    void min(const Vec3f& a)
    {
        x = std::min(x, a.x);
        y = std::min(y, a.y);
        z = std::min(z, a.z);
    }
    void max(const Vec3f& a)
    {
        x = std::max(x, a.x);
        y = std::max(y, a.y);
        z = std::max(z, a.z);
    }
    float lengthSqr() const
    {
        return x * x + y * y + z * z;
    }
    float length() const
    {
        return sqrtf(lengthSqr());
    }
    Vec2f projectZ() const
    {
        return Vec2f(x, y);
    }

    // False (and unchanged) when the squared length is below 1e-12.
    bool normalize();
    bool normalization(const Vec3f& v);

    // Counter-clockwise when looking from the positive axis to the origin.
    void rotateX(float angle);
    void rotateY(float angle);
    void rotateZ(float angle);
    // Clockwise when looking from the axis tip to the origin
    // (Transform3f::rotation).
    void rotate(const Vec3f& around, float angle);

    void transformPoint(const Transform3f& matr);
    void transformVector(const Transform3f& matr);
    void invTransformVector(const Transform3f& matr);

    void pointTransformation(const Vec3f& v, const Transform3f& matr);
    void vectorTransformation(const Vec3f& v, const Transform3f& matr);
    void invVectorTransformation(const Vec3f& v, const Transform3f& matr);

    static float dot(const Vec3f& a, const Vec3f& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    static float distSqr(const Vec3f& a, const Vec3f& b)
    {
        float dx = b.x - a.x;
        float dy = b.y - a.y;
        float dz = b.z - a.z;
        return dx * dx + dy * dy + dz * dz;
    }
    static float dist(const Vec3f& a, const Vec3f& b)
    {
        return sqrtf(distSqr(a, b));
    }
    // The angle between a and b in [0, pi]; false (out unchanged) when
    // either is shorter than 1e-6.
    static bool angle(const Vec3f& a, const Vec3f& b, float& res);
};

extern const Vec3f VZero3f;

} // namespace tarvic
