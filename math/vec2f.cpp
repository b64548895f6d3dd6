// Plane geometry of Vec2f: normalisation, rotations, angles, segment tests.
#include "math/vec2f.h"

#include "math/vec3f.h"

namespace tarvic
{

namespace
{

// 1/k for k = 1..24 in single precision, index k - 1; the series arc sine
// takes its coefficients from here.
const float INV_K[24] = {1.f / 1,  1.f / 2,  1.f / 3,  1.f / 4,  1.f / 5,  1.f / 6,  1.f / 7,  1.f / 8,
                         1.f / 9,  1.f / 10, 1.f / 11, 1.f / 12, 1.f / 13, 1.f / 14, 1.f / 15, 1.f / 16,
                         1.f / 17, 1.f / 18, 1.f / 19, 1.f / 20, 1.f / 21, 1.f / 22, 1.f / 23, 1.f / 24};

float inverse(int k)
{
    // The valid range of k is 1 to 24; asin_stable reaches exactly 24 in its last round.
    return INV_K[k - 1];
}

} // namespace

bool Vec2f::normalize()
{
    float l = lengthSqr();
    // The threshold applies to the squared length, so it corresponds to a length of 1e-6.
    if (l < MATH_EPS_NORM)
        return false;
    l = sqrtf(l);
    x /= l;
    y /= l;
    return true;
}

bool Vec2f::normalization(const Vec2f& v)
{
    float l = v.lengthSqr();
    if (l < MATH_EPS_NORM)
        return false;
    l = sqrtf(l);
    x = v.x / l;
    y = v.y / l;
    return true;
}

void Vec2f::rotate(float angle)
{
    rotate(sinf(angle), cosf(angle));
}

void Vec2f::rotate(float si, float co)
{
    // The copy keeps the old x, which the second line still needs after x is overwritten.
    Vec2f a(*this);
    x = co * a.x - si * a.y;
    y = si * a.x + co * a.y;
}

void Vec2f::rotate(Vec2f dir)
{
    // A unit dir holds the cosine in x and the sine in y, so this turns the positive x axis onto
    // dir. A dir of another length also scales the vector by that length.
    rotate(dir.y, dir.x);
}

void Vec2f::rotateL(float angle)
{
    rotateL(sinf(angle), cosf(angle));
}

void Vec2f::rotateL(float si, float co)
{
    // Reversing the angle flips only the sine. With a unit dir, the overload below therefore turns
    // dir onto the positive x axis.
    rotate(-si, co);
}

void Vec2f::rotateL(Vec2f dir)
{
    rotateL(dir.y, dir.x);
}

void Vec2f::rotateAroundSegmentEnd(const Vec2f& a, const Vec2f& b, float angle)
{
    Vec2f c;
    // The arm from b to a is turned and then put back on b: a = (2, 0), b = (1, 0) and a quarter
    // turn give (1, 1).
    c.diff(a, b);
    c.rotate(angle);
    sum(b, c);
}

float Vec2f::tiltAngle() const
{
    float l = length();
    if (l < MATH_EPS)
        throw Error("zero length");
    // acosf covers only [0, pi], so the sign of y selects the half plane: (0, -1) gives pi/2 and
    // returns -pi/2.
    float angle = acosf(x / l);
    if (y < 0)
        return -angle;
    return angle;
}

float Vec2f::tiltAngle2() const
{
    float l = length();
    if (l < MATH_EPS)
        throw Error("zero length");
    float angle = acosf(x / l);
    if (y >= 0)
        return angle;
    // For (0, -1) this is 2*pi - pi/2 = 3*pi/2.
    return MATH_2PI - angle;
}

float Vec2f::calc_angle(Vec2f a, Vec2f b) const
{
    // The arguments are by-value copies, so making them relative to this vertex leaves the
    // caller's points alone.
    a -= *this;
    b -= *this;

    double len = sqrt((double)a.lengthSqr() * b.lengthSqr());
    float co = (float)(dot(a, b) / len);
    float si = (float)(cross(a, b) / len);

    // Near a right angle the cosine is the well-conditioned argument, near 0
    // or pi the sine is.
    if (2 * co * co < 1)
    {
        // Here |co| is below about 0.707, which keeps the series in its accurate range. The arc
        // cosine has no sign, so the cross product supplies it.
        float angle = acos_stable(co);
        return cross(a, b) < 0 ? -angle : angle;
    }

    float angle = asin_stable(si);
    if (dot(a, b) < 0)
    {
        // The arc sine reaches only [-pi/2, pi/2], so obtuse angles are mirrored. At 150 degrees
        // si is 0.5 and pi - pi/6 = 5*pi/6; at -150 degrees it is -pi + pi/6.
        if (cross(a, b) >= 0)
            angle = MATH_PI - angle;
        else
            angle = -MATH_PI - angle;
    }
    return angle;
}

float Vec2f::calc_angle_pos(Vec2f a, Vec2f b) const
{
    float angle = calc_angle(a, b);
    if (angle < 0)
        angle += MATH_2PI;
    return angle;
}

void Vec2f::projectZ(Vec2f& v2, const Vec3f& v3)
{
    v2.x = v3.x;
    v2.y = v3.y;
}

float Vec2f::asin_stable(float x)
{
    float q = x * x;
    float term = x;
    float result = 0;
    // Twelve terms, up to the power x^23, are as many as the table of reciprocals supports.
    for (int i = 0; i < 12; i++)
    {
        result += term * inverse(2 * i + 1);
        // Multiplies by x^2 * (2i + 1) / (2i + 2). After the first round term is x^3 / 2, which
        // the next round divides by 3 to add x^3 / 6.
        term = (float)(term * ((1 - (double)inverse(2 * i + 2)) * q));
    }
    return result;
}

float Vec2f::acos_stable(float x)
{
    return MATH_PI_2 - asin_stable(x);
}

bool Vec2f::intersection(const Vec2f& v1_1, const Vec2f& v1_2, const Vec2f& v2_1, const Vec2f& v2_2, Vec2f& p)
{
    Vec2f a, b, w;
    a.diff(v1_2, v1_1);
    b.diff(v2_2, v2_1);
    w.diff(v2_1, v1_1);

    // Solves v1_1 + t*a = v2_1 + u*b by cross products. For (0,0)-(2,2) and (0,2)-(2,0), det is 8,
    // t and u are both 4 / 8 = 0.5, and p becomes (1, 1).
    float det = b.x * a.y - a.x * b.y;
    if (fabsf(det) < MATH_EPS)
        return false;

    float t = (b.x * w.y - w.x * b.y) / det;
    float u = (a.x * w.y - w.x * a.y) / det;

    // A crossing at an end of either segment does not count.
    if (fabsf(t) < MATH_EPS || fabsf(t - 1) < MATH_EPS || fabsf(u) < MATH_EPS || fabsf(u - 1) < MATH_EPS)
        return false;
    if (t < 0 || t > 1 || u < 0 || u > 1)
        return false;

    p.lineCombin(v1_1, a, t);
    return true;
}

bool Vec2f::segmentsIntersect(const Vec2f& a, const Vec2f& b, const Vec2f& c, const Vec2f& d)
{
    // The box test also settles collinear segments: (0,0)-(1,0) and (2,0)-(3,0) have zero areas
    // below and are told apart only here.
    if (std::min(a.x, b.x) > std::max(c.x, d.x) + MATH_EPS_BOX || std::min(c.x, d.x) > std::max(a.x, b.x) + MATH_EPS_BOX)
        return false;
    if (std::min(a.y, b.y) > std::max(c.y, d.y) + MATH_EPS_BOX || std::min(c.y, d.y) > std::max(a.y, b.y) + MATH_EPS_BOX)
        return false;

    // Each segment's ends must lie on opposite sides of the other's line. A product of 0, an end
    // on the line, passes, so touching counts.
    return triangleArea(a, b, c) * triangleArea(a, b, d) < MATH_EPS && triangleArea(c, d, a) * triangleArea(c, d, b) < MATH_EPS;
}

bool Vec2f::segmentsIntersectInternal(const Vec2f& a, const Vec2f& b, const Vec2f& c, const Vec2f& d)
{
    // The slack works the other way round here: boxes that merely touch are rejected.
    if (std::min(a.x, b.x) + MATH_EPS_BOX > std::max(c.x, d.x) || std::min(c.x, d.x) + MATH_EPS_BOX > std::max(a.x, b.x))
        return false;
    if (std::min(a.y, b.y) + MATH_EPS_BOX > std::max(c.y, d.y) || std::min(c.y, d.y) + MATH_EPS_BOX > std::max(a.y, b.y))
        return false;

    // The products must be clearly negative, so an end lying on the other segment's line does not
    // count.
    return triangleArea(a, b, c) * triangleArea(a, b, d) < -MATH_EPS && triangleArea(c, d, a) * triangleArea(c, d, b) < -MATH_EPS;
}

float Vec2f::distPointSegment(Vec2f p, Vec2f q, Vec2f r)
{
    // The projection of p falls at or before q, making q the nearest point. Equal q and r also
    // return here, so the division below never sees a zero normal for them.
    if (dot(p - q, r - q) <= 0)
        return dist(p, q);
    if (dot(p - r, q - r) <= 0)
        return dist(p, r);

    Vec2f normal = r - q;
    normal.rotate(MATH_PI_2);
    // The line through q and r is dot(normal, x) = -cross(q, r).
    float c = cross(q, r);
    // For p = (1, 2), q = (0, 0), r = (4, 0) the normal is about (0, 4) and the result 8 / 4 = 2.
    return fabsf((-c - dot(normal, p)) / normal.length());
}

float Vec2f::distSegmentSegment(Vec2f p, Vec2f q, Vec2f r, Vec2f s)
{
    if (segmentsIntersect(p, q, r, s))
        return 0;

    // Segments that do not cross are closest at an end of one of them, so four point distances
    // suffice.
    float dist1 = std::min(distPointSegment(p, r, s), distPointSegment(q, r, s));
    float dist2 = std::min(distPointSegment(r, p, q), distPointSegment(s, p, q));
    return std::min(dist1, dist2);
}

Vec2f Vec2f::get_circle_center(Vec2f p, Vec2f q, float angle)
{
    Vec2f middle = (p + q) / 2;
    Vec2f offset = (q - p) / tanf((MATH_PI - angle) / 2);
    return middle + offset;
}

// The centre of the circle through a, b and c; when the three are (nearly)
// collinear, the midpoint of the two arms from a.
Vec2f Vec2f::get_circle_center(Vec2f a, Vec2f b, Vec2f c)
{
    b -= a;
    c -= a;
    float k = cross(b, c);
    if (fabsf(k) < MATH_EPS)
        return a + (b + c) / 2;

    // The centre o, relative to a, solves dot(o, b) = |b|^2 / 2 and
    // dot(o, c) = |c|^2 / 2.
    float half_b = -b.lengthSqr() / 2;
    float half_c = -c.lengthSqr() / 2;
    // Cramer's rule; the negated halves are offset by the order of the terms. For a = (0, 0), b =
    // (2, 0), c = (0, 2), k is 4, both halves are -2 and the centre is (1, 1).
    Vec2f center((half_c * b.y - half_b * c.y) / k, (half_b * c.x - half_c * b.x) / k);
    return a + center;
}

} // namespace tarvic
