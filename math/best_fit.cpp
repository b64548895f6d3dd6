// Least-squares fits: the similarity superposition of Transform3f, and the
// line and plane through points. Centred coordinates are kept in double
// precision in function-static scratch arrays, three values per point.
#include "base/reusable_variables_pool.h"
#include "math/line3f.h"
#include "math/matr3x3d.h"
#include "math/plane3f.h"
#include "math/transform3f.h"

namespace tarvic
{

namespace
{

// Below this a fit's largest eigenvalue or a line fit's error counts as 0.
const double FIT_EPS = 2e-6;

// Below this ratio of the two largest eigenvalues of R^T R, R has rank one.
const double RANK_ONE = 1e-10;

// The 3x3 part of a transform as a matrix acting on column vectors.
void copyRotation(const Transform3f& t, Matr3x3d& rot)
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            rot.at(i, j) = t.elements[4 * j + i];
}

Vec3f column(const Matr3x3d& matr, int j)
{
    return Vec3f((float)matr.at(0, j), (float)matr.at(1, j), (float)matr.at(2, j));
}

Vec3f rowVector(const Array<double>& coords, int k)
{
    return Vec3f((float)coords[3 * k], (float)coords[3 * k + 1], (float)coords[3 * k + 2]);
}

// The centroid of the points, summed and divided in double precision, and
// the points' coordinates relative to it.
void centreDouble(int npoints, const Vec3f points[], double centroid[3], Array<double>& coords)
{
    centroid[0] = centroid[1] = centroid[2] = 0;
    for (int k = 0; k < npoints; k++)
    {
        centroid[0] += points[k].x;
        centroid[1] += points[k].y;
        centroid[2] += points[k].z;
    }
    for (int i = 0; i < 3; i++)
        centroid[i] /= npoints;

    coords.clear();
    for (int k = 0; k < npoints; k++)
    {
        coords.push(points[k].x - centroid[0]);
        coords.push(points[k].y - centroid[1]);
        coords.push(points[k].z - centroid[2]);
    }
}

// The centroid summed in single precision and scaled by 1/n, and the
// scatter matrix of the points about it.
Vec3f scatter(int npoints, const Vec3f points[], Array<double>& coords, Matr3x3d& matr)
{
    Vec3f centroid;
    for (int k = 0; k < npoints; k++)
        centroid.add(points[k]);
    centroid.scale(1.0f / npoints);

    coords.clear();
    for (int k = 0; k < npoints; k++)
    {
        coords.push((double)points[k].x - centroid.x);
        coords.push((double)points[k].y - centroid.y);
        coords.push((double)points[k].z - centroid.z);
    }

    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
        {
            double sum = 0;
            for (int k = 0; k < npoints; k++)
                sum += coords[3 * k + i] * coords[3 * k + j];
            matr.at(i, j) = sum;
        }
    return centroid;
}

// The rotation part of the superposition; false when it is the identity by
// the n < 2 or zero-eigenvalue rule (the scale is then 1).
bool fitRotation(int npoints, const Vec3f points[], const Vec3f goals[], const Array<double>& x, const Array<double>& y,
                 Matr3x3d& rot)
{
    rot.identity();
    if (npoints < 2)
        return false;

    // R = Y^T X
    Matr3x3d r;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
        {
            double sum = 0;
            for (int k = 0; k < npoints; k++)
                sum += y[3 * k + i] * x[3 * k + j];
            r.at(i, j) = sum;
        }

    Matr3x3d rt, rtr, evec;
    r.getTransposed(rt);
    rt.matrixMatrixMultiply(r, rtr);
    rtr.eigenSystem(evec);
    if (rtr.at(0, 0) <= FIT_EPS)
        return false;

    Vec3f e1 = column(evec, 0);
    Vec3f e2 = column(evec, 1);
    Vec3f e3;
    e3.cross(e1, e2);
    Vec3f r1, r2;
    r.matrixVectorMultiply(e1, r1);
    r.matrixVectorMultiply(e2, r2);

    Line3f points_line, goals_line;
    float points_err = 0, goals_err = 0;
    points_line.bestFit(npoints, points, &points_err);
    goals_line.bestFit(npoints, goals, &goals_err);
    if (points_err < FIT_EPS && goals_err < FIT_EPS)
    {
        // Both sets collinear: R has rank one and says nothing about the
        // turn about the line.
        Transform3f turn;
        turn.rotationVecVec(points_line.dir, goals_line.dir);
        copyRotation(turn, rot);
        return true;
    }

    if (rtr.at(1, 1) <= RANK_ONE * rtr.at(0, 0))
    {
        // Exactly one set collinear: R has rank one and r2 is rounding
        // noise. The best rotation turns the main axis e1 onto its image r1;
        // any turn about that line fits as well.
        Transform3f turn;
        if (!turn.rotationVecVec(e1, r1))
            turn.identity();
        copyRotation(turn, rot);
        return true;
    }

    r1.normalize();
    r2.normalize();
    Vec3f r3;
    r3.cross(r1, r2);

    // Rot = [r1 r2 r3] [e1 e2 e3]^T carries each axis e onto its image r.
    Matr3x3d images, axes_t;
    const Vec3f* rs[3] = {&r1, &r2, &r3};
    const Vec3f* es[3] = {&e1, &e2, &e3};
    for (int c = 0; c < 3; c++)
    {
        images.at(0, c) = rs[c]->x;
        images.at(1, c) = rs[c]->y;
        images.at(2, c) = rs[c]->z;
        axes_t.at(c, 0) = es[c]->x;
        axes_t.at(c, 1) = es[c]->y;
        axes_t.at(c, 2) = es[c]->z;
    }
    images.matrixMatrixMultiply(axes_t, rot);
    return true;
}

// The squared distances of the points from a fitted line or plane, summed.
template <typename Figure> float sumOfSquaredDistances(const Figure& figure, int npoints, const Vec3f points[])
{
    float sum = 0;
    for (int k = 0; k < npoints; k++)
    {
        float d = figure.distFromPoint(points[k]);
        sum += d * d;
    }
    return sum;
}

} // namespace

bool Transform3f::bestFit(int npoints, const Vec3f points[], const Vec3f goals[], float* sqsum_out)
{
    POOLED_LOCAL(Array<double>, x);
    POOLED_LOCAL(Array<double>, y);

    double cp[3], cq[3];
    centreDouble(npoints, points, cp, x);
    centreDouble(npoints, goals, cq, y);

    Matr3x3d rot;
    float scale = 1;
    if (fitRotation(npoints, points, goals, x, y, rot))
    {
        float dot_yx = 0, dot_xx = 0;
        for (int k = 0; k < npoints; k++)
        {
            Vec3f turned;
            rot.matrixVectorMultiply(rowVector(x, k), turned);
            dot_yx += Vec3f::dot(rowVector(y, k), turned);
            dot_xx += Vec3f::dot(turned, turned);
        }
        scale = dot_yx / dot_xx;
    }

    Vec3f cp_turned;
    rot.matrixVectorMultiply(Vec3f((float)cp[0], (float)cp[1], (float)cp[2]), cp_turned);
    Vec3f translation((float)cq[0], (float)cq[1], (float)cq[2]);
    translation.addScaled(cp_turned, -scale);

    identity();
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            elements[4 * i + j] = (float)rot.at(j, i);
    elements[15] = 1;
    translate(translation);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            elements[4 * i + j] *= scale;

    if (sqsum_out != nullptr)
    {
        float sum = 0;
        for (int k = 0; k < npoints; k++)
        {
            Vec3f moved;
            moved.pointTransformation(points[k], *this);
            sum += Vec3f::distSqr(moved, goals[k]);
        }
        *sqsum_out = sum;
    }
    return true;
}

bool Line3f::bestFit(int npoints, const Vec3f points[], float* sqsum_out)
{
    POOLED_LOCAL(Array<double>, coords);

    Matr3x3d matr, evec;
    orig = scatter(npoints, points, coords, matr);
    matr.eigenSystem(evec);
    dir = column(evec, 0);
    dir.normalize();

    if (sqsum_out != nullptr)
        *sqsum_out = sumOfSquaredDistances(*this, npoints, points);
    return true;
}

bool Plane3f::bestFit(int npoints, const Vec3f points[], float* sqsum_out)
{
    POOLED_LOCAL(Array<double>, coords);

    Matr3x3d matr, evec;
    Vec3f centroid = scatter(npoints, points, coords, matr);
    matr.eigenSystem(evec);
    _norm = column(evec, 2);
    _d = -Vec3f::dot(_norm, centroid);

    if (sqsum_out != nullptr)
        *sqsum_out = sumOfSquaredDistances(*this, npoints, points);
    return true;
}

} // namespace tarvic
