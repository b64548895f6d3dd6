// Tests of the 3D feature list of a query: init, the checks of add and the
// single-pass rebuild through atom mappings.
#include <gtest/gtest.h>

#include <string>

#include "molecule/molecule_3d_constraints.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

using M3C = Molecule3dConstraints;

namespace
{

// The query has carbons 0 to 4, and after init the features 0 to 4 are the points on those atoms,
// so the first feature a test adds gets index 5.
class Constraints3dTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 5; i++)
            query.addAtom(new QueryMolecule::Atom(QueryMolecule::ATOM_NUMBER, 6));
        // Runs after the atoms are added, since the tests count on one point for each of the five
        // atoms.
        query.constraints_3d.init();
    }

    // The bounds 1.5 and 2.5 are arbitrary but not defaults, so that a rebuild that fails to copy
    // them shows up.
    M3C::DistanceByPoints* distance(int p1, int p2)
    {
        M3C::DistanceByPoints* d = new M3C::DistanceByPoints();
        d->point1_id = p1;
        d->point2_id = p2;
        d->min_value = 1.5f;
        d->max_value = 2.5f;
        return d;
    }

    // Returns an empty string when add accepts the feature, so a test that expects a message also
    // fails if nothing is thrown.
    std::string addError(M3C::Base* feature)
    {
        try
        {
            query.constraints_3d.add(feature);
        }
        catch (Exception& e)
        {
            return e.message();
        }
        return "";
    }

    QueryMolecule query;
};

// Removing atom 2 of 5, the indices of the rest moving down.
const int kRemoveAtom2[] = {0, 1, -1, 2, 3};

} // namespace

TEST_F(Constraints3dTest, InitAndHaveConstraints)
{
    M3C& c = query.constraints_3d;
    ASSERT_EQ(5, c.end());
    for (int i = c.begin(); i != c.end(); i = c.next(i))
    {
        ASSERT_EQ(M3C::POINT_ATOM, c.at(i).type);
        EXPECT_EQ(i, static_cast<const M3C::PointByAtom&>(c.at(i)).atom);
    }
    EXPECT_FALSE(c.haveConstraints());

    // A centroid only defines another point. It restricts nothing by itself, so haveConstraints
    // stays false until the sphere is added.
    M3C::Centroid* centroid = new M3C::Centroid();
    centroid->point_ids.push(0);
    centroid->point_ids.push(1);
    c.add(centroid);
    EXPECT_FALSE(c.haveConstraints());
    M3C::ExclusionSphere* sphere = new M3C::ExclusionSphere();
    // Feature 5 is the centroid just added, the first index after the five atom points.
    sphere->center_id = 5;
    c.add(sphere);
    EXPECT_TRUE(c.haveConstraints());
}

TEST_F(Constraints3dTest, AddRefusesDanglingReferences)
{
    M3C::PointByAtom* point = new M3C::PointByAtom();
    point->atom = 9;
    EXPECT_EQ("molecule 3d constraints: add: atom 9 is not an atom of the query", addError(point));

    M3C::ExclusionSphere* sphere = new M3C::ExclusionSphere();
    sphere->center_id = 0;
    // Atom 1 is valid and -3 is not, so the check has to go past the first entry of the list, and
    // the message names the entry that failed.
    sphere->allowed_atoms.push(1);
    sphere->allowed_atoms.push(-3);
    EXPECT_EQ("molecule 3d constraints: add: atom -3 is not an atom of the query", addError(sphere));

    // Point 1 exists, so the error must come from the second reference.
    EXPECT_EQ("molecule 3d constraints: add: feature 7 is not in the list", addError(distance(1, 7)));
    // A feature may name only features before it, not itself.
    EXPECT_EQ("molecule 3d constraints: add: feature 5 is not in the list", addError(distance(5, 1)));
    // Still only the five atom points: a refused feature leaves the list as it was.
    EXPECT_EQ(5, query.constraints_3d.end());
}

TEST_F(Constraints3dTest, RemoveAtomsRebuildsInOnePass)
{
    // The list starts with points 0 to 4, and the features added below get 5 to 9. Four points,
    // one distance and the sphere survive, which gives the new end of 6.
    M3C& c = query.constraints_3d;
    c.add(distance(2, 4)); // 5: dropped with atom 2
    c.add(distance(1, 4)); // 6: survives as (1, 3)
    M3C::Centroid* centroid = new M3C::Centroid();
    for (int p : {0, 2, 4})
        centroid->point_ids.push(p);
    c.add(centroid);       // 7: dropped
    // Names a feature instead of an atom point. As references only go backwards, the fate of
    // centroid 7 is already known when this one is reached, so one pass is enough.
    c.add(distance(7, 0)); // 8: dropped with the centroid
    M3C::ExclusionSphere* sphere = new M3C::ExclusionSphere();
    sphere->center_id = 0;
    sphere->radius = 3.0f;
    sphere->allow_unconnected = true;
    sphere->allowed_atoms.push(1);
    sphere->allowed_atoms.push(2);
    c.add(sphere);         // 9: keeps only atom 1

    c.removeAtoms(kRemoveAtom2, 5);
    ASSERT_EQ(6, c.end());
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(i, static_cast<const M3C::PointByAtom&>(c.at(i)).atom);

    ASSERT_EQ(M3C::DISTANCE_2POINTS, c.at(4).type);
    const M3C::DistanceByPoints& d = static_cast<const M3C::DistanceByPoints&>(c.at(4));
    // Feature references are renumbered too: the point of atom 4 was feature 4 and becomes feature
    // 3 once the point of atom 2 is gone.
    EXPECT_EQ(1, d.point1_id);
    EXPECT_EQ(3, d.point2_id);
    EXPECT_FLOAT_EQ(1.5f, d.min_value);
    EXPECT_FLOAT_EQ(2.5f, d.max_value);

    ASSERT_EQ(M3C::EXCLUSION_SPHERE, c.at(5).type);
    const M3C::ExclusionSphere& s = static_cast<const M3C::ExclusionSphere&>(c.at(5));
    EXPECT_EQ(0, s.center_id);
    EXPECT_FLOAT_EQ(3.0f, s.radius);
    EXPECT_TRUE(s.allow_unconnected);
    // Losing an allowed atom only shortens the list, whereas losing one of its points drops a
    // whole centroid.
    ASSERT_EQ(1, s.allowed_atoms.size());
    EXPECT_EQ(1, s.allowed_atoms[0]);
}

// A mapping shorter than the atom range the features name carries none of
// the atoms beyond it, rather than reading past its end.
TEST_F(Constraints3dTest, RebuildTreatsAtomsBeyondMappingAsDropped)
{
    QueryMolecule target;
    const int short_mapping[] = {0, 1, 2};
    target.constraints_3d.add(new M3C::Centroid()); // discarded by the rebuild
    target.constraints_3d.buildOnSubmolecule(query.constraints_3d, short_mapping, 3);
    // Source points 3 and 4 lie beyond the mapping and are dropped. The centroid added first would
    // have made a fourth feature.
    ASSERT_EQ(3, target.constraints_3d.end());
    EXPECT_EQ(2, static_cast<const M3C::PointByAtom&>(target.constraints_3d.at(2)).atom);
}
