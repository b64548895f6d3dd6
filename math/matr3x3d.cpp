// Matr3x3d: products and the implicit symmetric QR eigen-solver.
#include "math/matr3x3d.h"

#include <cmath>
#include <cstring>

namespace tarvic
{

namespace
{

// Below these an element counts as zero (absolutely / relatively).
const double TINY = 3e-16;
const double CONVERGED = 3e-15;
const int MAX_STEPS = 100;

// The rotation (c, s) whose transpose zeroes z against x.
void givens(double x, double z, double& c, double& s)
{
    if (fabs(z) < TINY)
    {
        c = 1;
        s = 0;
    }
    else if (fabs(z) <= fabs(x))
    {
        double t = -z / x;
        c = 1 / sqrt(1 + t * t);
        s = c * t;
    }
    else
    {
        double t = -x / z;
        s = 1 / sqrt(1 + t * t);
        c = s * t;
    }
}

} // namespace

Matr3x3d::Matr3x3d()
{
    memset(elements, 0, sizeof(elements));
}

void Matr3x3d::copy(const Matr3x3d& matr)
{
    memcpy(elements, matr.elements, sizeof(elements));
}

void Matr3x3d::identity()
{
    memset(elements, 0, sizeof(elements));
    elements[0] = elements[4] = elements[8] = 1;
}

void Matr3x3d::transpose()
{
    for (int i = 0; i < 3; i++)
        for (int j = i + 1; j < 3; j++)
        {
            double tmp = at(i, j);
            at(i, j) = at(j, i);
            at(j, i) = tmp;
        }
}

void Matr3x3d::getTransposed(Matr3x3d& matr_out) const
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            matr_out.at(i, j) = at(j, i);
}

void Matr3x3d::matrixMatrixMultiply(const Matr3x3d& matr, Matr3x3d& matr_out) const
{
    Matr3x3d product;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            product.at(i, j) = at(i, 0) * matr.at(0, j) + at(i, 1) * matr.at(1, j) + at(i, 2) * matr.at(2, j);
    matr_out.copy(product);
}

void Matr3x3d::matrixVectorMultiply(const Vec3f& v, Vec3f& v_out) const
{
    double x = v.x, y = v.y, z = v.z;
    v_out.x = (float)(at(0, 0) * x + at(0, 1) * y + at(0, 2) * z);
    v_out.y = (float)(at(1, 0) * x + at(1, 1) * y + at(1, 2) * z);
    v_out.z = (float)(at(2, 0) * x + at(2, 1) * y + at(2, 2) * z);
}

void Matr3x3d::eigenSystem(Matr3x3d& evec)
{
    _householder(evec);

    int m = 2;
    int steps = 0;
    while (m > 0)
    {
        if (fabs(at(m, m - 1)) < CONVERGED * (fabs(at(m - 1, m - 1)) + fabs(at(m, m))))
        {
            m--;
            steps = 0;
            continue;
        }
        // Out of steps: keep the values reached so far.
        if (steps == MAX_STEPS)
            break;
        steps++;
        _qrStep(m, evec);
    }

    _sortEigenvalues(evec);
}

// One reflection to tridiagonal form: evec = I - tau u u^T with u = (0, 1, w),
// this = evec this evec.
void Matr3x3d::_householder(Matr3x3d& evec)
{
    evec.identity();
    double a = at(1, 0);
    double b = at(2, 0);
    if (fabs(b) < TINY)
        return;

    double sigma = -(a >= 0 ? 1 : -1) * sqrt(a * a + b * b);
    double tau = (sigma - a) / sigma;
    double w = b / (a - sigma);
    double u[3] = {0, 1, w};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            evec.at(i, j) -= tau * u[i] * u[j];

    Matr3x3d tmp;
    evec.matrixMatrixMultiply(*this, tmp);
    tmp.matrixMatrixMultiply(evec, *this);
}

// this = G(k)^T this G(k), evec = evec G(k), G(k) being the identity with
// c at (k, k) and (k+1, k+1), s at (k, k+1) and -s at (k+1, k).
void Matr3x3d::_applyRotation(int k, double c, double s, Matr3x3d& evec)
{
    for (int i = 0; i < 3; i++)
    {
        double a = at(i, k), b = at(i, k + 1);
        at(i, k) = c * a - s * b;
        at(i, k + 1) = s * a + c * b;
    }
    for (int j = 0; j < 3; j++)
    {
        double a = at(k, j), b = at(k + 1, j);
        at(k, j) = c * a - s * b;
        at(k + 1, j) = s * a + c * b;
    }
    for (int i = 0; i < 3; i++)
    {
        double a = evec.at(i, k), b = evec.at(i, k + 1);
        evec.at(i, k) = c * a - s * b;
        evec.at(i, k + 1) = s * a + c * b;
    }
}

// An implicit QR step with the Wilkinson shift on rows 0..m.
void Matr3x3d::_qrStep(int m, Matr3x3d& evec)
{
    double d = at(m, m);
    double e = at(m, m - 1);
    double delta = (at(m - 1, m - 1) - d) / 2;
    double mu;
    if (delta > 0)
        mu = d - e * e / (delta + sqrt(delta * delta + e * e));
    else if (fabs(delta) >= CONVERGED)
        mu = d + e * e / (sqrt(delta * delta + e * e) - delta);
    else
        mu = d - fabs(e);

    double c, s;
    if (m == 1)
    {
        // The leading 2x2 block only; of its off-diagonal pair the lower
        // element is the one kept.
        givens(at(0, 0) - mu, at(1, 0), c, s);
        double p = at(0, 0), q = at(1, 0), r = at(1, 1);
        at(0, 0) = p * c * c - 2 * q * c * s + r * s * s;
        at(1, 0) = (p - r) * c * s + q * (c * c - s * s);
        at(1, 1) = p * s * s + 2 * q * c * s + r * c * c;
        for (int i = 0; i < 3; i++)
        {
            double a = evec.at(i, 0), b = evec.at(i, 1);
            evec.at(i, 0) = c * a - s * b;
            evec.at(i, 1) = s * a + c * b;
        }
        return;
    }

    if (fabs(at(1, 0)) < CONVERGED * (fabs(at(0, 0)) + fabs(at(1, 1))))
    {
        givens(at(1, 1) - mu, at(2, 1), c, s);
        _applyRotation(1, c, s, evec);
        return;
    }

    givens(at(0, 0) - mu, at(1, 0), c, s);
    _applyRotation(0, c, s, evec);
    // Chase the bulge the first rotation left at (2, 0).
    givens(at(1, 0), at(2, 0), c, s);
    _applyRotation(1, c, s, evec);
}

// Two bubble passes, swapping only on a strictly smaller upper value so
// that equal eigenvalues keep their order.
void Matr3x3d::_sortEigenvalues(Matr3x3d& evec)
{
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < 2; i++)
        {
            if (!(at(i, i) < at(i + 1, i + 1)))
                continue;
            double tmp = at(i, i);
            at(i, i) = at(i + 1, i + 1);
            at(i + 1, i + 1) = tmp;
            for (int r = 0; r < 3; r++)
            {
                tmp = evec.at(r, i);
                evec.at(r, i) = evec.at(r, i + 1);
                evec.at(r, i + 1) = tmp;
            }
        }
}

} // namespace tarvic
