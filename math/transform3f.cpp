// Transform3f: setters, compositions, inversion and rotationVecVec.
#include "math/transform3f.h"

#include <cstring>

namespace tarvic
{

// Builds and combines 4x4 transforms, with all state held in elements. The rotation setters and
// identity overwrite the whole matrix, whereas the translate and rotate families modify one that
// must already be set. Each rotate method builds a pure rotation in a local matrix and passes it
// to transform or transformLocal, which run composition into a temporary and copy the result back.
// The operand order in those two decides whether the new step acts after or before the existing
// transform. rotationVecVec reduces its task to an axis and an angle for rotation.
void Transform3f::copy(const Transform3f& other)
{
    memcpy(elements, other.elements, sizeof(elements));
}

void Transform3f::identity()
{
    memset(elements, 0, sizeof(elements));
    elements[0] = elements[5] = elements[10] = elements[15] = 1;
}

void Transform3f::getOrigin(Vec3f& origin) const
{
    origin.set(elements[12], elements[13], elements[14]);
}

void Transform3f::setOrigin(float x, float y, float z)
{
    elements[12] = x;
    elements[13] = y;
    elements[14] = z;
}

void Transform3f::setOrigin(const Vec3f& origin)
{
    setOrigin(origin.x, origin.y, origin.z);
}

void Transform3f::translate(const Vec3f& translation)
{
    elements[12] += translation.x;
    elements[13] += translation.y;
    elements[14] += translation.z;
}

void Transform3f::translateInv(const Vec3f& translation)
{
    elements[12] -= translation.x;
    elements[13] -= translation.y;
    elements[14] -= translation.z;
}

void Transform3f::translateLocal(float x, float y, float z)
{
    // The offset passes through the 3x3 part first, so it is measured along the transform's own
    // axes. After rotationZ by a quarter turn, the offset (1, 0, 0) adds row 0, about (0, 1, 0),
    // to the origin.
    elements[12] += elements[0] * x + elements[4] * y + elements[8] * z;
    elements[13] += elements[1] * x + elements[5] * y + elements[9] * z;
    elements[14] += elements[2] * x + elements[6] * y + elements[10] * z;
}

void Transform3f::translateLocal(const Vec3f& translation)
{
    translateLocal(translation.x, translation.y, translation.z);
}

void Transform3f::translateLocalInv(const Vec3f& translation)
{
    translateLocal(-translation.x, -translation.y, -translation.z);
}

void Transform3f::rotationX(float angle)
{
    float s = sinf(angle);
    float c = cosf(angle);
    memset(elements, 0, sizeof(elements));
    elements[0] = 1;
    elements[5] = c;
    // Row 1 is the image of the y axis, (0, c, s), so a quarter turn sends y to +z.
    elements[6] = s;
    elements[9] = -s;
    elements[10] = c;
    elements[15] = 1;
}

void Transform3f::rotationY(float angle)
{
    float s = sinf(angle);
    float c = cosf(angle);
    memset(elements, 0, sizeof(elements));
    elements[0] = c;
    // The minus sits in row 0 because a positive turn about y carries z towards x, and x towards
    // -z.
    elements[2] = -s;
    elements[5] = 1;
    elements[8] = s;
    elements[10] = c;
    elements[15] = 1;
}

void Transform3f::rotationZ(float angle)
{
    float s = sinf(angle);
    float c = cosf(angle);
    memset(elements, 0, sizeof(elements));
    elements[0] = c;
    elements[1] = s;
    elements[4] = -s;
    elements[5] = c;
    elements[10] = 1;
    elements[15] = 1;
}

void Transform3f::rotation(float x, float y, float z, float angle)
{
    float len = sqrtf(x * x + y * y + z * z);
    // The formulas below assume a unit axis: (0, 0, 2) becomes (0, 0, 1) here.
    if (len > MATH_EPS)
    {
        x /= len;
        y /= len;
        z /= len;
    }

    float s = sinf(angle);
    float c = cosf(angle);
    float t = 1 - c;

    // Axis-angle formula with the sine terms signed for a clockwise turn. For the axis (0, 0, 1)
    // and a quarter turn, elements[1] is 0 - 1 = -1, so x goes to -y, where rotationZ would send
    // it to +y.
    elements[0] = x * x + c * (1 - x * x);
    elements[1] = x * t * y - z * s;
    elements[2] = x * t * z + y * s;
    elements[3] = 0;

    elements[4] = x * t * y + z * s;
    elements[5] = y * y + c * (1 - y * y);
    elements[6] = y * t * z - x * s;
    elements[7] = 0;

    elements[8] = x * t * z - y * s;
    elements[9] = y * t * z + x * s;
    elements[10] = z * z + c * (1 - z * z);
    elements[11] = 0;

    elements[12] = elements[13] = elements[14] = 0;
    elements[15] = 1;
}

void Transform3f::composition(const Transform3f& transform, const Transform3f& matr)
{
    const float* a = transform.elements;
    const float* b = matr.elements;

    // Row i of the first transform times the 3x3 part of the second. Results are written while a
    // and b are still being read, so an operand sharing this storage would be corrupted midway.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            elements[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j];

    elements[3] = elements[7] = elements[11] = 0;

    // The first translation is carried through the second 3x3 part before the second translation
    // is added.
    for (int j = 0; j < 3; j++)
        elements[12 + j] = a[12] * b[j] + a[13] * b[4 + j] + a[14] * b[8 + j] + b[12 + j];

    elements[15] = 1;
}

void Transform3f::transform(const Transform3f& transform)
{
    Transform3f tmp;
    tmp.composition(*this, transform);
    copy(tmp);
}

void Transform3f::transformLocal(const Transform3f& transform)
{
    Transform3f tmp;
    tmp.composition(transform, *this);
    copy(tmp);
}

void Transform3f::rotateX(float angle)
{
    // The turn is about the fixed x axis through the coordinate origin, so the translation turns
    // too: an origin of (0, 1, 0) moves to about (0, 0, 1) after a quarter turn.
    Transform3f rot;
    rot.rotationX(angle);
    transform(rot);
}

void Transform3f::rotateY(float angle)
{
    Transform3f rot;
    rot.rotationY(angle);
    transform(rot);
}

void Transform3f::rotateZ(float angle)
{
    Transform3f rot;
    rot.rotationZ(angle);
    transform(rot);
}

void Transform3f::rotateXLocal(float angle)
{
    // Applied first, the turn leaves elements[12..14] as they were, because rot has no translation
    // to carry through.
    Transform3f rot;
    rot.rotationX(angle);
    transformLocal(rot);
}

void Transform3f::rotateYLocal(float angle)
{
    Transform3f rot;
    rot.rotationY(angle);
    transformLocal(rot);
}

void Transform3f::rotateZLocal(float angle)
{
    Transform3f rot;
    rot.rotationZ(angle);
    transformLocal(rot);
}

bool Transform3f::inversion(const Transform3f& other)
{
    if (&other == this)
        throw Error("can not do inversion() of self");

    const float* t = other.elements;
    // A nonzero fourth column cannot be undone by a transpose; this transform is still untouched
    // when false is returned.
    if (fabsf(t[3]) > MATH_EPS || fabsf(t[7]) > MATH_EPS || fabsf(t[11]) > MATH_EPS)
        return false;

    elements[0] = t[0];
    elements[1] = t[4];
    elements[2] = t[8];
    elements[3] = 0;
    elements[4] = t[1];
    elements[5] = t[5];
    elements[6] = t[9];
    elements[7] = 0;
    elements[8] = t[2];
    elements[9] = t[6];
    elements[10] = t[10];
    elements[11] = 0;

    // The translation of the inverse is the old one projected on each row and negated. With an
    // identity 3x3 part, (1, 2, 3) becomes (-1, -2, -3).
    elements[12] = -(t[0] * t[12] + t[1] * t[13] + t[2] * t[14]);
    elements[13] = -(t[4] * t[12] + t[5] * t[13] + t[6] * t[14]);
    elements[14] = -(t[8] * t[12] + t[9] * t[13] + t[10] * t[14]);
    elements[15] = 1;
    return true;
}

namespace
{

// A unit vector perpendicular to the unit vector a: a crossed with the
// coordinate axis it leans on least.
Vec3f perpendicularTo(const Vec3f& a)
{
    Vec3f unit;
    float ax = fabsf(a.x), ay = fabsf(a.y), az = fabsf(a.z);
    // The smallest component of a unit vector is at most 1/sqrt(3), so the cross product is at
    // least about 0.8 long and normalises. For a = (1, 0, 0) the y axis is picked, giving (0, 0,
    // 1).
    if (ax <= ay && ax <= az)
        unit.set(1, 0, 0);
    else if (ay <= az)
        unit.set(0, 1, 0);
    else
        unit.set(0, 0, 1);
    Vec3f axis;
    axis.cross(a, unit);
    axis.normalize();
    return axis;
}

} // namespace

bool Transform3f::rotationVecVec(const Vec3f& v1, const Vec3f& v2)
{
    Vec3f a, b;
    if (!a.normalization(v1) || !b.normalization(v2))
        return false;

    Vec3f axis;
    axis.cross(a, b);
    float dot = Vec3f::dot(a, b);

    // Fails when the sine of the angle between the directions is below about 1e-6, too small to
    // yield an axis.
    if (!axis.normalize())
    {
        // Parallel directions need no turn; opposite ones a half turn about
        // any axis perpendicular to them, which the cross product cannot
        // give.
        if (dot < 0)
        {
            Vec3f perp = perpendicularTo(a);
            rotation(perp.x, perp.y, perp.z, MATH_PI);
        }
        else
            identity();
        return true;
    }

    float angle;
    // Rounding may push dot past 1 or -1, where acosf returns NaN. The cut-offs also snap
    // directions within about 0.0014 radians of parallel or opposite to no turn or a half turn.
    if (dot > 0.999999f)
        angle = 0;
    else if (dot < -0.999999f)
        angle = -MATH_PI;
    else
        angle = -acosf(dot);

    // rotation turns clockwise about its axis, hence the negative angle.
    rotation(axis.x, axis.y, axis.z, angle);
    return true;
}

} // namespace tarvic
