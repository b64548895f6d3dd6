// Matr3x3d: a double-precision 3x3 matrix with the symmetric eigen-solver
// under the least-squares fits.
#pragma once

#include "base/exception.h"
#include "math/vec3f.h"

namespace tarvic
{

// Stored row by row: element (i, j) at elements[3i + j].
struct Matr3x3d
{
    TARVIC_DECLARE_ERROR(Error, Exception, "Matr3x3d");

    // All zero.
    Matr3x3d();

    double elements[9];

    double& at(int i, int j)
    {
        return elements[3 * i + j];
    }
    double at(int i, int j) const
    {
        return elements[3 * i + j];
    }

    void copy(const Matr3x3d& matr);
    void identity();
    void transpose();
    void getTransposed(Matr3x3d& matr_out) const;
    // matr_out = this x matr.
    void matrixMatrixMultiply(const Matr3x3d& matr, Matr3x3d& matr_out) const;
    // v_out = this x v, in double precision, each component rounded.
    void matrixVectorMultiply(const Vec3f& v, Vec3f& v_out) const;

    // Diagonalises this symmetric matrix: its diagonal ends with the
    // eigenvalues in descending order, the columns of evec with the matching
    // unit eigenvectors; the off-diagonal values left are not meaningful.
    void eigenSystem(Matr3x3d& evec);

private:
    void _householder(Matr3x3d& evec);
    void _qrStep(int m, Matr3x3d& evec);
    void _applyRotation(int k, double c, double s, Matr3x3d& evec);
    void _sortEigenvalues(Matr3x3d& evec);
};

} // namespace tarvic
