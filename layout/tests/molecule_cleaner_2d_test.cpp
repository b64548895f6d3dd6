// The 2D clean-up: the model (pieces, straight runs, base points and their
// coefficients, the target length), the energy and its gradients, and whole
// clean-ups of regular, disturbed and partly selected drawings.
#include "layout/molecule_cleaner_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/tests/poll_clock.h"
#include "layout/molecule_layout.h"
#include "layout/tests/layout_fixtures.h"
#include "math/random.h"
#include "molecule/molecule.h"

namespace tarvic
{
namespace
{

using layout_test::loadSmiles;

// SMILES carries no coordinates, so a layout is made to obtain a regular drawing. Its bonds are
// about 1 long, the length that the clean-up tests measure against.
void layOut(Molecule& mol, const char* smiles)
{
    loadSmiles(mol, smiles);
    MoleculeLayout layout(mol, false);
    layout.make();
}

// A carbon chain along x with the given bond lengths.
void drawChain(Molecule& mol, const std::vector<float>& lengths)
{
    float x = 0;
    int previous = mol.addAtom(6);
    mol.setAtomXyz(previous, x, 0, 0);
    for (float length : lengths)
    {
        x += length;
        int atom = mol.addAtom(6);
        // From the third atom on, y alternates between 0.01 and 0, so the chain is not exactly
        // straight. This lengthens a bond of 1 to about 1.00005 and one of 0.5 to about 0.5001,
        // which the median test's tolerance of 1e-4 absorbs.
        mol.setAtomXyz(atom, x, (float)(mol.vertexCount() % 2) * 0.01f, 0);
        mol.addBond(previous, atom, 1);
        previous = atom;
    }
}

// Moves each atom by less than amount in a random direction and leaves z alone. The same seed on
// the same molecule repeats the same drawing, which the bitwise comparison of two clean-ups relies
// on.
void disturb(Molecule& mol, int seed, float amount = 0.3f)
{
    Random random(seed);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        Vec3f p = mol.getAtomXyz(v);
        // Radius and angle are drawn in separate statements, which fixes the order of the two
        // draws.
        float radius = amount * (float)random.nextDouble();
        float angle = MATH_2PI * (float)random.nextDouble();
        mol.setAtomXyz(v, p.x + radius * cosf(angle), p.y + radius * sinf(angle), p.z);
    }
}

// A snapshot in vertex order. Tests index it by vertex number, which works while the molecule's
// vertices run from 0 without gaps.
std::vector<Vec3f> coordinates(Molecule& mol)
{
    std::vector<Vec3f> xyz;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        xyz.push_back(mol.getAtomXyz(v));
    return xyz;
}

// Deviations are taken as absolute values so that long and short bonds do not cancel out. The
// molecule needs at least one bond, as the sum is divided by their number.
float meanBondDeviation(Molecule& mol, float length)
{
    float sum = 0;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        Vec2f a = MoleculeCleaner2d::plane(mol.getAtomXyz(mol.getEdge(e).beg));
        Vec2f b = MoleculeCleaner2d::plane(mol.getAtomXyz(mol.getEdge(e).end));
        sum += fabsf(Vec2f::dist(a, b) - length);
    }
    return sum / mol.edgeCount();
}

// Coefficients are indexed by a base point's position in basePoints, not by its atom, so tests
// translate the atom first. An atom that is no base point gives -1.
int basePointIndex(const MoleculeCleaner2d& cleaner, int v)
{
    for (int k = 0; k < cleaner.basePoints().size(); k++)
        if (cleaner.basePoints()[k] == v)
            return k;
    return -1;
}

TEST(MoleculeCleaner2d, TargetLengthIsTheMedianBond)
{
    struct Case
    {
        std::vector<float> lengths;
        // An even count takes the mean of the middle two: 1, 1, 2, 3 gives 1.5, where the plain
        // mean would be 1.75. The case 3, 1, 2 shows that the order of the bonds does not matter.
        float expected;
    } cases[] = {{{1, 1, 2, 3}, 1.5f}, {{1, 2, 3}, 2}, {{3, 1, 2}, 2}, {{2, 0.5f}, 1.25f}};
    for (const Case& c : cases)
    {
        Molecule mol;
        drawChain(mol, c.lengths);
        MoleculeCleaner2d cleaner(mol, false);
        EXPECT_NEAR(c.expected, cleaner.targetLength(), 1e-4);
    }
}

TEST(MoleculeCleaner2d, Pieces)
{
    struct Case
    {
        const char* name;
        const char* smiles;
        bool block_mode;
        bool nothing_to_clean;
        int pieces;
        // Read only for cases with something to clean, so the 0 in the other rows is not checked.
        // In 2-pentyne the run from the first to the fourth atom is one piece and the last bond
        // the other. They share the fourth atom, which leaves three base points.
        int base_points;
    } cases[] = {
        {"ethane", "CC", false, true, 1, 0},
        {"propane", "CCC", false, false, 2, 3},
        {"2-butyne is one straight run", "CC#CC", false, true, 1, 0},
        {"2-pentyne", "CC#CCC", false, false, 2, 3},
        {"biphenyl", "c1ccccc1-c1ccccc1", true, false, 3, 4},
        {"one ring system", "c1ccc2ccccc2c1", true, true, 1, 0},
        {"benzene in chain mode", "c1ccccc1", false, false, 6, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        layOut(mol, c.smiles);
        MoleculeCleaner2d cleaner(mol, c.block_mode);
        EXPECT_EQ(c.nothing_to_clean, cleaner.nothingToClean());
        EXPECT_EQ(c.pieces, cleaner.componentCount());
        if (!c.nothing_to_clean)
        {
            EXPECT_EQ(c.base_points, cleaner.basePoints().size());
        }
    }

    // A drawing with every atom at the origin builds an empty cleaner.
    Molecule undrawn;
    // Loaded without layOut, so the atoms have no drawing to measure a bond length from.
    loadSmiles(undrawn, "CCCC(=O)O");
    MoleculeCleaner2d empty(undrawn, false);
    EXPECT_TRUE(empty.nothingToClean());
    EXPECT_EQ(0, empty.basePoints().size());
}

TEST(MoleculeCleaner2d, StraightRunFollowsItsEnds)
{
    // C1-C2#C3-C4-C5: C2 and C3 sit at 1/3 and 2/3 of the way from C1 to C4.
    Molecule mol;
    layOut(mol, "CC#CCC");
    MoleculeCleaner2d cleaner(mol, false);
    EXPECT_TRUE(cleaner.isLinearAtom(1));
    EXPECT_TRUE(cleaner.isLinearAtom(2));
    EXPECT_FALSE(cleaner.isLinearAtom(3));
    // Atoms count from 0 here, so C1 and C4 of the note above are atoms 0 and 3.
    int k1 = basePointIndex(cleaner, 0);
    int k4 = basePointIndex(cleaner, 3);
    ASSERT_GE(k1, 0);
    ASSERT_GE(k4, 0);
    EXPECT_EQ(-1, basePointIndex(cleaner, 1));
    struct Case
    {
        int atom;
        float from_c1;
    } cases[] = {{1, 2.f / 3}, {2, 1.f / 3}};
    for (const Case& c : cases)
    {
        const Array<Vec2f>& coefficients = cleaner.coefficients(c.atom);
        // Guards the indexing below, which would otherwise read past the end if the array stopped
        // before one of the two base points.
        ASSERT_GT(coefficients.size(), std::max(k1, k4));
        // The weights of the two ends add up to 1, so shifting both ends shifts the atom equally.
        // With C1 at 0 and C4 at 3, atom 1 lies at 2/3 * 0 + 1/3 * 3 = 1. The y part is 0 because
        // the atom stays on the line between them.
        EXPECT_NEAR(c.from_c1, coefficients[k1].x, 1e-6);
        EXPECT_NEAR(1 - c.from_c1, coefficients[k4].x, 1e-6);
        EXPECT_EQ(0, coefficients[k1].y);
    }
}

TEST(MoleculeCleaner2d, BlocksFollowTheirHandlesRigidly)
{
    // In block mode the coefficients reproduce the drawing they were made
    // from: each block is a similarity of its handles.
    const char* smiles[] = {"c1ccccc1-c1ccccc1", "CC(C)c1ccc2ccccc2c1OCC1CCNCC1", "C1CC1C(=O)NCc1ccncc1"};
    for (const char* s : smiles)
    {
        SCOPED_TRACE(s);
        Molecule mol;
        layOut(mol, s);
        // Disturbed before the cleaner is built, so the coefficients come from irregular rings. A
        // block rebuilt as an ideal shape would miss the drawn atoms.
        disturb(mol, 3);
        MoleculeCleaner2d cleaner(mol, true);
        ASSERT_FALSE(cleaner.nothingToClean());
        // Recomputes the positions from base points and coefficients without any minimizing. The
        // molecule itself keeps its coordinates, so it can serve as the reference below.
        cleaner._updatePositions();
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            Vec2f drawn = MoleculeCleaner2d::plane(mol.getAtomXyz(v));
            EXPECT_NEAR(0, Vec2f::dist(drawn, cleaner.positions()[v]), 1e-4) << v;
        }
    }
}

TEST(MoleculeCleaner2d, SelectionSetsTheMovableAtoms)
{
    Molecule mol;
    layOut(mol, "CCCCO");
    Array<int> selected;
    selected.push(1);
    selected.push(4);
    MoleculeCleaner2d cleaner(mol, false, selected);
    // With a selection the flags are 1 and 0. Without one, each atom holds -1, so "nothing was
    // selected" can be told from "this atom was not selected".
    for (int v = 0; v < 5; v++)
        EXPECT_EQ(v == 1 || v == 4 ? 1 : 0, cleaner.movable()[v]);
    MoleculeCleaner2d all(mol, false);
    for (int v = 0; v < 5; v++)
        EXPECT_EQ(-1, all.movable()[v]);
}

TEST(MoleculeCleaner2d, BlockAnglesAtEvenlySpreadNeighbours)
{
    struct Case
    {
        std::vector<float> degrees;
        // True when the neighbours divide the circle equally: gaps of 90 or 120 degrees. The
        // uneven rows have gaps of 100, 150, 110 and of 80, 100, 90, 90. Each bond is 1 long in
        // all rows, so the directions make the difference, not the lengths.
        bool even;
    } cases[] = {{{0, 90, 180, 270}, true}, {{0, 120, 240}, true}, {{0, 100, 250}, false}, {{0, 80, 180, 270}, false}};
    for (const Case& c : cases)
    {
        Molecule mol;
        int centre = mol.addAtom(6);
        mol.setAtomXyz(centre, 0, 0, 0);
        for (float degrees : c.degrees)
        {
            int atom = mol.addAtom(6);
            float angle = degrees * MATH_PI / 180;
            mol.setAtomXyz(atom, cosf(angle), sinf(angle), 0);
            mol.addBond(centre, atom, 1);
        }
        MoleculeCleaner2d cleaner(mol, true);
        // The energy is called directly here, not through do_clean, which takes the mode as its
        // argument, so the mode is set by hand first.
        cleaner.setBlockMode(true);
        cleaner._updatePositions();
        if (c.even)
        {
            EXPECT_NEAR(0, cleaner._energy(), 1e-10) << c.degrees.size();
        }
        else
        {
            EXPECT_GT(cleaner._energy(), 0.01f) << c.degrees.size();
        }
    }
}

TEST(MoleculeCleaner2d, AnalyticGradientAgreesWithTheNumericOne)
{
    // Every atom is a base point here, so the numeric gradient of a base
    // point is the energy's derivative at its atom.
    struct Case
    {
        const char* smiles;
        bool block_mode;
    } cases[] = {{"CCC", false}, {"C1CCCCC1", false}, {"CC(C)(C)C", true}, {"CC(C)C", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        layOut(mol, c.smiles);
        // Near a regular drawing both gradients could be close to zero and agree without showing
        // anything. The disturbance gives them something to differ in.
        disturb(mol, 11, 0.2f);
        MoleculeCleaner2d cleaner(mol, c.block_mode);
        // If another atom followed a base point, moving that point would change the energy through
        // the follower too, and the gradient at its own atom would no longer be the whole
        // derivative.
        ASSERT_EQ(mol.vertexCount(), cleaner.basePoints().size());
        cleaner.setBlockMode(c.block_mode);
        // The gradient is worked out from the positions, so these have to be computed first.
        cleaner._updatePositions();
        cleaner._updateGradient();
        for (int k = 0; k < cleaner.basePoints().size(); k++)
        {
            int v = cleaner.basePoints()[k];
            Vec2f numeric = cleaner._energyDiff(v);
            Vec2f analytic = cleaner.vertexGradient()[v];
            // The forward difference of step 0.01 is off by about half the
            // curvature times the step.
            EXPECT_NEAR(numeric.x, analytic.x, 0.08f + 0.05f * fabsf(analytic.x)) << v;
            EXPECT_NEAR(numeric.y, analytic.y, 0.08f + 0.05f * fabsf(analytic.y)) << v;
        }
    }

    // The pair and angle terms alone.
    Molecule mol;
    // The ends 0 and 3 are about 3 apart, while bond 0-1 has exactly the median length. In chain
    // mode each bond is its own piece, so the angle at atom 1 costs nothing.
    drawChain(mol, {1, 1, 1});
    MoleculeCleaner2d cleaner(mol, false);
    cleaner._updatePositions();
    EXPECT_EQ(0, cleaner._edgeEnergy(0, 3)) << "far apart and not bonded";
    EXPECT_NEAR(0, cleaner._edgeEnergy(0, 1), 1e-6);
    EXPECT_EQ(0, cleaner._angleEnergy(1, 0, 2)) << "the two bonds share no block";
}

// A whole clean-up stops at its own budget of two seconds, which a slow,
// loaded or sanitized machine can meet before the iterations end, and then
// gives another drawing: the tests that clean let time stand still.
TEST(MoleculeCleaner2d, CleanKeepsARegularDrawing)
{
    test::PollClock still(0);
    const char* smiles[] = {"CCCCCC", "CC(C)Cc1ccccc1", "c1ccccc1-c1ccccc1"};
    for (const char* s : smiles)
    {
        SCOPED_TRACE(s);
        Molecule mol;
        layOut(mol, s);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            Vec3f p = mol.getAtomXyz(v);
            // A height other than 0 shows that the clean-up flattens the drawing: z must come back
            // as exactly 0 while x and y stay.
            mol.setAtomXyz(v, p.x, p.y, 0.5f);
        }
        std::vector<Vec3f> before = coordinates(mol);
        MoleculeCleaner2d::clean(mol);
        std::vector<Vec3f> after = coordinates(mol);
        for (size_t i = 0; i < before.size(); i++)
        {
            EXPECT_NEAR(before[i].x, after[i].x, 1e-4) << i;
            EXPECT_NEAR(before[i].y, after[i].y, 1e-4) << i;
            EXPECT_EQ(0, after[i].z) << i;
        }
    }
}

TEST(MoleculeCleaner2d, CleanRegularizesADisturbedDrawing)
{
    test::PollClock still(0);
    const char* smiles[] = {"c1ccccc1", "CC(=O)Oc1ccccc1C(=O)O", "CCN(CC)CCOC(=O)c1ccc(N)cc1"};
    for (const char* s : smiles)
    {
        SCOPED_TRACE(s);
        Molecule mol;
        layOut(mol, s);
        disturb(mol, 5);
        float disturbed = meanBondDeviation(mol, 1);
        MoleculeCleaner2d::clean(mol);
        float cleaned = meanBondDeviation(mol, 1);
        // The layout's bonds are about 1 long, so the deviation from 1 measures the disturbance.
        // Cleaning has to remove more than half of it.
        EXPECT_LT(cleaned, disturbed / 2);
        for (const Vec3f& p : coordinates(mol))
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));

        // The same disturbed drawing cleans to the same bits.
        Molecule again;
        layOut(again, s);
        disturb(again, 5);
        MoleculeCleaner2d::clean(again);
        std::vector<Vec3f> a = coordinates(mol), b = coordinates(again);
        // Compares raw bits, with no tolerance, so even 0 and -0 would count as different. It
        // holds only if every step of the clean-up is repeatable.
        EXPECT_EQ(0, memcmp(a.data(), b.data(), a.size() * sizeof(Vec3f)));
    }

    // Benzene: the chain pass evens the ring out, the block pass finds one
    // piece and leaves the result alone.
    Molecule benzene;
    layOut(benzene, "c1ccccc1");
    disturb(benzene, 9);
    {
        MoleculeCleaner2d chain(benzene, false);
        // Writes the result into benzene. The block cleaner further down is built after this,
        // because a cleaner takes its model from the coordinates present at construction.
        chain.do_clean(false);
    }
    for (int v = 0; v < 6; v++)
    {
        Vec2f p = MoleculeCleaner2d::plane(benzene.getAtomXyz(v));
        // Atoms are numbered around the ring, so the neighbours are v - 1 and v + 1 modulo 6.
        // Adding 5 instead of subtracting 1 keeps the index from going negative: atom 0 gets atom
        // 5.
        Vec2f prev = MoleculeCleaner2d::plane(benzene.getAtomXyz((v + 5) % 6));
        Vec2f next = MoleculeCleaner2d::plane(benzene.getAtomXyz((v + 1) % 6));
        // 2.0943952 is 120 degrees in radians, and 0.05 allows about 3 degrees. The absolute value
        // is taken because the sign depends on which way round the ring is drawn.
        EXPECT_NEAR(2.0943952f, fabsf(p.calc_angle(prev, next)), 0.05f) << v;
    }
    std::vector<Vec3f> after_chain = coordinates(benzene);
    MoleculeCleaner2d block(benzene, true);
    EXPECT_TRUE(block.nothingToClean());
    block.do_clean(true);
    std::vector<Vec3f> after_block = coordinates(benzene);
    EXPECT_EQ(0, memcmp(after_chain.data(), after_block.data(), after_chain.size() * sizeof(Vec3f)));
}

TEST(MoleculeCleaner2d, UnselectedBasePointsStay)
{
    test::PollClock still(0);
    Molecule mol;
    layOut(mol, "CCCCCCO");
    disturb(mol, 21);
    std::vector<Vec3f> before = coordinates(mol);
    Array<int> selected;
    selected.push(2);
    selected.push(3);
    MoleculeCleaner2d cleaner(mol, false, selected);
    cleaner.do_clean(false);
    std::vector<Vec3f> after = coordinates(mol);
    // Counts selected base points that changed place. Without it, a clean-up that did nothing at
    // all would pass the equality checks below.
    int moved = 0;
    for (int k = 0; k < cleaner.basePoints().size(); k++)
    {
        int v = cleaner.basePoints()[k];
        if (v == 2 || v == 3)
        {
            moved += before[v].x != after[v].x || before[v].y != after[v].y;
            continue;
        }
        // Compared exactly, not within a tolerance: an unselected base point may not drift even by
        // rounding.
        EXPECT_EQ(before[v].x, after[v].x) << v;
        EXPECT_EQ(before[v].y, after[v].y) << v;
    }
    EXPECT_GT(moved, 0);
}

TEST(MoleculeCleaner2d, LoneAtomsAndCoincidentAtoms)
{
    test::PollClock still(0);
    // A lone ion belongs to no piece: it keeps its place.
    Molecule salt;
    layOut(salt, "CCCC(=O)[O-].[Na+]");
    disturb(salt, 4);
    // Sodium is written last in the SMILES and so has the highest vertex index.
    int sodium = salt.vertexEnd() - 1;
    Vec3f ion = salt.getAtomXyz(sodium);
    MoleculeCleaner2d::clean(salt);
    EXPECT_EQ(ion.x, salt.getAtomXyz(sodium).x);
    EXPECT_EQ(ion.y, salt.getAtomXyz(sodium).y);

    // Atoms drawn on one spot give finite coordinates.
    Molecule stacked;
    layOut(stacked, "c1ccccc1-c1ccccc1CC");
    // Atoms 6 to 11 are the whole second ring, so its six bonds have length 0. A similarity taken
    // from two of these atoms would divide by their distance. The test asks only for finite
    // coordinates, not for a good drawing.
    for (int v = 6; v < 12; v++)
        stacked.setAtomXyz(v, 1, 1, 0);
    MoleculeCleaner2d::clean(stacked);
    for (const Vec3f& p : coordinates(stacked))
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

} // namespace
} // namespace tarvic
