// Space geometry of Vec3f: normalisation, rotations, transforms, angles.
#include "math/vec3f.h"

#include "math/transform3f.h"

namespace tarvic
{

// Applies rotations and Transform3f matrices to single vectors and measures angles between them.
// The in-place transform methods compute into a local vector through their two-operand
// counterparts and copy it back. Those counterparts, when given this object as source, call the
// in-place form, so either entry works without reading overwritten components. Points receive the
// matrix translation, whereas vectors use only the 3x3 part.
const Vec3f VZero3f(0, 0, 0);

bool Vec3f::normalize()
{
    float l = lengthSqr();
    if (l < MATH_EPS_NORM)
        return false;
    l = sqrtf(l);
    x /= l;
    y /= l;
    z /= l;
    return true;
}

bool Vec3f::normalization(const Vec3f& v)
{
    float l = v.lengthSqr();
    if (l < MATH_EPS_NORM)
        return false;
    l = sqrtf(l);
    x = v.x / l;
    y = v.y / l;
    z = v.z / l;
    return true;
}

void Vec3f::rotateX(float angle)
{
    float s = sinf(angle);
    float c = cosf(angle);
    // Both results are computed before either is stored, since each needs the old y and z.
    float yy = y * c - z * s;
    float zz = y * s + z * c;
    y = yy;
    z = zz;
}

void Vec3f::rotateY(float angle)
{
    float s = sinf(angle);
    float c = cosf(angle);
    float xx = x * c + z * s;
    // A quarter turn takes (1, 0, 0) to about (0, 0, -1), matching Transform3f::rotationY.
    float zz = -x * s + z * c;
    x = xx;
    z = zz;
}

void Vec3f::rotateZ(float angle)
{
    float s = sinf(angle);
    float c = cosf(angle);
    float xx = x * c - y * s;
    float yy = x * s + y * c;
    x = xx;
    y = yy;
}

void Vec3f::rotate(const Vec3f& around, float angle)
{
    Transform3f matr;
    // rotation normalises the axis, so around need not have unit length.
    matr.rotation(around.x, around.y, around.z, angle);
    transformVector(matr);
}

void Vec3f::transformPoint(const Transform3f& matr)
{
    Vec3f v;
    // The local v never has the address of this object, so the aliasing branch in
    // pointTransformation is not taken again and the mutual calls end.
    v.pointTransformation(*this, matr);
    copy(v);
}

void Vec3f::transformVector(const Transform3f& matr)
{
    Vec3f v;
    v.vectorTransformation(*this, matr);
    copy(v);
}

void Vec3f::invTransformVector(const Transform3f& matr)
{
    Vec3f v;
    v.invVectorTransformation(*this, matr);
    copy(v);
}

void Vec3f::pointTransformation(const Vec3f& v, const Transform3f& matr)
{
    if (&v == this)
    {
        transformPoint(matr);
        return;
    }
    const float* m = matr.elements;
    x = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12];
    y = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13];
    z = m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14];
}

void Vec3f::vectorTransformation(const Vec3f& v, const Transform3f& matr)
{
    if (&v == this)
    {
        transformVector(matr);
        return;
    }
    const float* m = matr.elements;
    // elements[12..14] are left out: a direction does not change when the frame is shifted.
    x = m[0] * v.x + m[4] * v.y + m[8] * v.z;
    y = m[1] * v.x + m[5] * v.y + m[9] * v.z;
    z = m[2] * v.x + m[6] * v.y + m[10] * v.z;
}

void Vec3f::invVectorTransformation(const Vec3f& v, const Transform3f& matr)
{
    if (&v == this)
    {
        invTransformVector(matr);
        return;
    }
    const float* m = matr.elements;
    // Multiplies by the transposed 3x3 part, which undoes vectorTransformation as long as that
    // part is a pure rotation.
    x = m[0] * v.x + m[1] * v.y + m[2] * v.z;
    y = m[4] * v.x + m[5] * v.y + m[6] * v.z;
    z = m[8] * v.x + m[9] * v.y + m[10] * v.z;
}

bool Vec3f::angle(const Vec3f& a, const Vec3f& b, float& res)
{
    float a_len = a.length();
    float b_len = b.length();
    if (a_len < MATH_EPS || b_len < MATH_EPS)
        return false;

    // Rounding can carry the quotient of (anti)parallel vectors just past
    // +-1, where the arc cosine has no value.
    float co = dot(a, b) / (a_len * b_len);
    res = acosf(std::max(-1.f, std::min(1.f, co)));
    return true;
}

} // namespace tarvic
