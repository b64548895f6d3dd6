// Transform3f: the 3-D affine transform of sixteen floats: rotations,
// translations, their compositions and the best-fit superposition.
#pragma once

#include "base/exception.h"
#include "math/vec3f.h"

namespace tarvic
{

// elements[4i..4i+2] are the image of input axis i, elements[4i+3] is 0,
// elements[12..14] the translation and elements[15] is 1: a row vector times
// the matrix stored row by row. There is deliberately no constructor: a
// transform holds no value until one of the setters below has set it.
struct Transform3f
{
    TARVIC_DECLARE_ERROR(Error, Exception, "transform3f");

    float elements[16];

    void copy(const Transform3f& other);
    void identity();

    void getOrigin(Vec3f& origin) const;
    void setOrigin(float x, float y, float z);
    void setOrigin(const Vec3f& origin);

    // A translation applied after the transform.
    void translate(const Vec3f& translation);
    void translateInv(const Vec3f& translation);
    // A translation applied before the transform.
    void translateLocal(float x, float y, float z);
    void translateLocal(const Vec3f& translation);
    void translateLocalInv(const Vec3f& translation);

    // Counter-clockwise when looking from the positive axis to the origin.
    void rotationX(float angle);
    void rotationY(float angle);
    void rotationZ(float angle);
    // Clockwise when looking from the axis tip to the origin, the opposite
    // sense to rotationX/Y/Z; an axis longer than 1e-6 is normalised.
    void rotation(float x, float y, float z, float angle);

    // this = first a, then b; this must be neither a nor b.
    void composition(const Transform3f& transform, const Transform3f& matr);
    // this = first this, then transform.
    void transform(const Transform3f& transform);
    // this = first transform, then this.
    void transformLocal(const Transform3f& transform);

    void rotateX(float angle);
    void rotateY(float angle);
    void rotateZ(float angle);
    void rotateXLocal(float angle);
    void rotateYLocal(float angle);
    void rotateZLocal(float angle);

    // The inverse of a rigid transform (the 3x3 part transposed); false for
    // a projective one. Raises when other is this transform.
    bool inversion(const Transform3f& other);

    // The rotation turning direction a onto direction b; false when either
    // has no length.
    bool rotationVecVec(const Vec3f& a, const Vec3f& b);

    // The rotation, uniform scale and translation mapping points onto goals
    // with least squares; error (when given) receives the summed squared
    // distances left. n must be at least 1.
    bool bestFit(int npoints, const Vec3f points[], const Vec3f goals[], float* sqsum_out);
};

} // namespace tarvic
