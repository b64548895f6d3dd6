// The 3D condition check on a target's coordinates: derived geometry,
// angles with and without direction, distances, best fits, exclusion
// spheres, the marking of used atoms and the errors of degenerate input.
#include "matching/molecule_3d_constraints_checker.h"

#include <gtest/gtest.h>

#include <math.h>

#include "matching_fixture.h"
#include "molecule/molecule_3d_constraints.h"

using namespace tarvic;
using namespace tarvic::matching_test;

using M3C = Molecule3dConstraints;

namespace
{

const float DEG = 3.14159265f / 180.f;

// A query of n carbons, each atom i a point feature i, and a target whose
// atom i lies where the test puts it; the mapping is the identity.
class Checker3dTest : public ::testing::Test
{
protected:
    void init(int n)
    {
        query.clear();
        target.clear();
        mapping.clear();
        for (int i = 0; i < n; i++)
        {
            query.addAtom(new QueryMolecule::Atom(QueryMolecule::ATOM_NUMBER, 6));
            target.addAtom(6);
            mapping.push(i);
        }
        query.constraints_3d.init();
    }

    void place(int atom, float x, float y, float z)
    {
        target.setAtomXyz(atom, x, y, z);
    }

    int add(M3C::Base* feature)
    {
        query.constraints_3d.add(feature);
        return query.constraints_3d.end() - 1;
    }

    int line(int p1, int p2)
    {
        M3C::BestFitLine* f = new M3C::BestFitLine();
        f->max_deviation = 100;
        f->point_ids.push(p1);
        f->point_ids.push(p2);
        return add(f);
    }

    bool check()
    {
        Molecule3dConstraintsChecker checker(query.constraints_3d);
        return checker.check(target, mapping.ptr());
    }

    QueryMolecule query;
    Molecule target;
    Array<int> mapping;
};

} // namespace

TEST_F(Checker3dTest, DerivedGeometryAloneTestsNothing)
{
    init(3);
    place(0, 0, 0, 0);
    place(1, 1, 0, 0);
    place(2, 0, 1, 0);
    M3C::Centroid* centroid = new M3C::Centroid();
    centroid->point_ids.push(0);
    centroid->point_ids.push(1);
    add(centroid);
    line(0, 1);
    EXPECT_TRUE(check());
}

TEST_F(Checker3dTest, AnglesOfLinesAndPlanesHaveNoDirection)
{
    // Two lines at 170 degrees: 0-20 holds through the supplement, an
    // angle by three points of 170 degrees does not.
    init(4);
    place(0, 1, 0, 0);
    place(1, 0, 0, 0);
    place(2, cosf(170 * DEG), sinf(170 * DEG), 0);
    place(3, 0, 0, 0);
    int l1 = line(1, 0);
    int l2 = line(3, 2);
    target.setAtomXyz(3, 0, 0, 0.0f);

    M3C::AngleByLines* by_lines = new M3C::AngleByLines();
    by_lines->line1_id = l1;
    by_lines->line2_id = l2;
    by_lines->min_value = 0;
    by_lines->max_value = 20 * DEG;
    add(by_lines);
    EXPECT_TRUE(check());

    M3C::AngleByPoints* by_points = new M3C::AngleByPoints();
    by_points->point1_id = 0;
    by_points->point2_id = 1;
    by_points->point3_id = 2;
    by_points->min_value = 0;
    by_points->max_value = 20 * DEG;
    add(by_points);
    EXPECT_FALSE(check());
}

TEST_F(Checker3dTest, DihedralAndDistances)
{
    // A dihedral of 90 degrees about the x axis, and the distances of its
    // end points.
    init(4);
    place(0, 0, 1, 0);
    place(1, 0, 0, 0);
    place(2, 1, 0, 0);
    place(3, 1, 0, 1);

    M3C::AngleDihedral* dihedral = new M3C::AngleDihedral();
    dihedral->point1_id = 0;
    dihedral->point2_id = 1;
    dihedral->point3_id = 2;
    dihedral->point4_id = 3;
    dihedral->min_value = 89 * DEG;
    dihedral->max_value = 91 * DEG;
    add(dihedral);

    M3C::DistanceByPoints* distance = new M3C::DistanceByPoints();
    distance->point1_id = 0;
    distance->point2_id = 3;
    distance->min_value = 1.7f;
    distance->max_value = 1.8f; // sqrt(3)
    add(distance);

    // Point 3 lies 1 from the x axis (the line through 1 and 2).
    int axis = line(1, 2);
    M3C::DistanceByLine* from_line = new M3C::DistanceByLine();
    from_line->point_id = 3;
    from_line->line_id = axis;
    from_line->min_value = 0.99f;
    from_line->max_value = 1.01f;
    add(from_line);
    EXPECT_TRUE(check());

    place(3, 1, 1, 0);
    EXPECT_FALSE(check());
}

TEST_F(Checker3dTest, BestFitSums)
{
    init(3);
    place(0, 0, 0, 0);
    place(1, 1, 1, 1);
    place(2, 2, 2, 2);

    // Two points: the sum is 0, any limit holds.
    M3C::BestFitLine* two = new M3C::BestFitLine();
    two->max_deviation = 0;
    two->point_ids.push(0);
    two->point_ids.push(1);
    add(two);
    // Three collinear points pass with limit 0.
    M3C::BestFitLine* three = new M3C::BestFitLine();
    three->max_deviation = 0;
    three->point_ids.push(0);
    three->point_ids.push(1);
    three->point_ids.push(2);
    add(three);
    EXPECT_TRUE(check());

    place(2, 2, 0, 2);
    EXPECT_FALSE(check());
}

TEST_F(Checker3dTest, ExclusionSphere)
{
    // Centre at atom 0; atom 1 lies at distance 1.
    init(3);
    place(0, 0, 0, 0);
    place(1, 1, 0, 0);
    place(2, 5, 0, 0);
    target.addBond(0, 2, 1);
    target.addBond(1, 2, 1);

    M3C::ExclusionSphere* sphere = new M3C::ExclusionSphere();
    sphere->center_id = 0;
    sphere->radius = 1.0f + 1e-6f;
    sphere->allowed_atoms.push(0);
    add(sphere);
    EXPECT_TRUE(check()); // exactly at radius - 1e-6

    sphere->radius = 1.5f;
    EXPECT_FALSE(check());

    sphere->allowed_atoms.push(1);
    EXPECT_TRUE(check());

    // An isolated atom may lie inside when the sphere lets it.
    sphere->allowed_atoms.pop();
    target.removeBond(target.findEdgeIndex(1, 2));
    EXPECT_FALSE(check());
    sphere->allow_unconnected = true;
    EXPECT_TRUE(check());
}

TEST_F(Checker3dTest, ExclusionSphereAllowsAnUnmappedAtom)
{
    // A folded query hydrogen is ignored in the search (mapping -3): as an
    // allowed atom it exempts nothing and is no error.
    init(2);
    place(0, 0, 0, 0);
    place(1, 3, 0, 0);
    M3C::ExclusionSphere* sphere = new M3C::ExclusionSphere();
    sphere->center_id = 0;
    sphere->radius = 2;
    sphere->allowed_atoms.push(0);
    sphere->allowed_atoms.push(1);
    add(sphere);
    mapping[1] = -3;
    EXPECT_TRUE(check());
}

TEST_F(Checker3dTest, MarkUsedAtoms)
{
    // A distance between two centroids marks all their atoms; the atoms of
    // a best-fit line that no angle, distance or sphere uses stay unmarked.
    init(6);
    M3C::Centroid* a = new M3C::Centroid();
    a->point_ids.push(0);
    a->point_ids.push(1);
    int ca = add(a);
    M3C::Centroid* b = new M3C::Centroid();
    b->point_ids.push(2);
    b->point_ids.push(3);
    int cb = add(b);
    M3C::DistanceByPoints* d = new M3C::DistanceByPoints();
    d->point1_id = ca;
    d->point2_id = cb;
    add(d);
    line(4, 5);

    Array<int> marks;
    marks.clear_resize(6);
    marks.zerofill();
    Molecule3dConstraintsChecker checker(query.constraints_3d);
    checker.markUsedAtoms(marks.ptr(), 1);
    const int expected[] = {1, 1, 1, 1, 0, 0};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(expected[i], marks[i]) << "atom " << i;
}

TEST_F(Checker3dTest, LongChainsOfFeatures)
{
    // Each point lies 1 beyond the one before along the axis: the chain of
    // references is resolved without recursion.
    init(2);
    place(0, 0, 0, 0);
    place(1, 1, 0, 0);
    int previous = 0, last = 1;
    for (int i = 0; i < 20000; i++)
    {
        M3C::PointByDistance* p = new M3C::PointByDistance();
        p->begin_id = previous;
        p->end_id = last;
        p->distance = 2;
        previous = last;
        last = add(p);
    }
    M3C::DistanceByPoints* d = new M3C::DistanceByPoints();
    d->point1_id = 0;
    d->point2_id = last;
    d->min_value = 20000.5f;
    d->max_value = 20001.5f;
    add(d);
    EXPECT_TRUE(check());

    Array<int> marks;
    marks.clear_resize(2);
    marks.zerofill();
    Molecule3dConstraintsChecker checker(query.constraints_3d);
    checker.markUsedAtoms(marks.ptr(), 1);
    EXPECT_EQ(1, marks[0]);
    EXPECT_EQ(1, marks[1]);
}

TEST_F(Checker3dTest, DegenerateGeometry)
{
    struct Case
    {
        const char* name;
        M3C::Base* (*make)();
        const char* error;
    };
    // Atoms 0 and 1 coincide; atom 2 lies apart.
    const Case cases[] = {
        {"centroid", []() -> M3C::Base* { return new M3C::Centroid(); },
         "molecule 3d constraints checker: centroid: have 0 points"},
        {"point by distance",
         []() -> M3C::Base* {
             M3C::PointByDistance* f = new M3C::PointByDistance();
             f->begin_id = 0;
             f->end_id = 1;
             return f;
         },
         "molecule 3d constraints checker: point-by-distance: degenerate case"},
        {"point by percentage",
         []() -> M3C::Base* {
             M3C::PointByPercentage* f = new M3C::PointByPercentage();
             f->begin_id = 0;
             f->end_id = 1;
             return f;
         },
         "molecule 3d constraints checker: point-by-percentage: degenerate case"},
        {"angle by points",
         []() -> M3C::Base* {
             M3C::AngleByPoints* f = new M3C::AngleByPoints();
             f->point1_id = 0;
             f->point2_id = 1;
             f->point3_id = 2;
             return f;
         },
         "molecule 3d constraints checker: angle by points: degerenate"},
        {"dihedral axis",
         []() -> M3C::Base* {
             M3C::AngleDihedral* f = new M3C::AngleDihedral();
             f->point1_id = 2;
             f->point2_id = 0;
             f->point3_id = 1;
             f->point4_id = 2;
             return f;
         },
         "molecule 3d constraints checker: dihedral angle: degenerate axis"},
        {"best fit line",
         []() -> M3C::Base* {
             M3C::BestFitLine* f = new M3C::BestFitLine();
             f->point_ids.push(0);
             return f;
         },
         "molecule 3d constraints checker: best fit line: only 1 points"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        init(3);
        place(0, 1, 1, 1);
        place(1, 1, 1, 1);
        place(2, 3, 1, 1);
        int id = add(c.make());
        if (query.constraints_3d.at(id).type <= M3C::PLANE_POINT_LINE)
        {
            // A derived feature is computed when a test refers to it.
            M3C::DistanceByPoints* d = new M3C::DistanceByPoints();
            d->point1_id = 0;
            d->point2_id = id;
            if (query.constraints_3d.at(id).type == M3C::LINE_BEST_FIT)
            {
                M3C::DistanceByLine* l = new M3C::DistanceByLine();
                l->point_id = 0;
                l->line_id = id;
                delete d;
                add(l);
            }
            else
                add(d);
        }
        EXPECT_EQ(c.error, errorOf([&]() { check(); }));
    }

    // A line where a point is expected was never computed as a point.
    init(2);
    int l = line(0, 1);
    place(1, 1, 0, 0);
    M3C::DistanceByPoints* d = new M3C::DistanceByPoints();
    d->point1_id = 0;
    d->point2_id = l;
    add(d);
    EXPECT_EQ("red-black tree: at(): key not found", errorOf([&]() { check(); }));
}
