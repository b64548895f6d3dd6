// Bracket placements of S-groups from the atoms' coordinates, and the
// brackets that a molecule layout redoes.
#include <gtest/gtest.h>

#include <cmath>

#include "layout/molecule_layout.h"
#include "layout/tests/layout_fixtures.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

// Atoms at the given points, bonded in a chain.
void buildChain(Molecule& mol, const std::vector<Point>& points)
{
    for (size_t i = 0; i < points.size(); i++)
    {
        mol.addAtom(6);
        mol.setAtomXyz((int)i, points[i].x, points[i].y, 0);
        if (i > 0)
            mol.addBond((int)i - 1, (int)i, 1);
    }
}

float length(const std::array<Vec2f, 2>& bracket)
{
    return Vec2f::dist(bracket[0], bracket[1]);
}

Array<int>& atomsOf(std::initializer_list<int> list)
{
    static Array<int> atoms;
    atoms.clear();
    for (int a : list)
        atoms.push(a);
    return atoms;
}

TEST(SGroupBrackets, TwoCrossBondsPointingApart)
{
    Molecule mol;
    buildChain(mol, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    Array<int>& atoms = atomsOf({1, 2});
    Array<int> cross;
    Array<bool> out;
    _collectCrossBonds(cross, out, mol, atoms);
    ASSERT_EQ(2, cross.size());
    EXPECT_FALSE(out[0]); // bond 0-1 enters the group at its end
    EXPECT_TRUE(out[1]);

    Array<std::array<Vec2f, 2>> brackets;
    _placeSGroupBracketsCrossBonds(brackets, mol, atoms, cross, out, 1.5f);
    ASSERT_EQ(2, brackets.size());
    for (int i = 0; i < 2; i++)
    {
        EXPECT_NEAR(1.5f, length(brackets[i]), 1e-5);
        EXPECT_NEAR(brackets[i][0].x, brackets[i][1].x, 1e-5); // across the chain
    }
    // 0.3 b beyond the outermost atoms 1 and 2.
    float xs[2] = {brackets[0][0].x, brackets[1][0].x};
    EXPECT_NEAR(1 - 0.45f, std::min(xs[0], xs[1]), 1e-5);
    EXPECT_NEAR(2 + 0.45f, std::max(xs[0], xs[1]), 1e-5);
}

TEST(SGroupBrackets, CrossBondsAtARightAngleGetOneBracketEach)
{
    // The group 1 with bonds to 0 (left) and 2 (up).
    Molecule mol;
    mol.addAtom(6);
    mol.addAtom(6);
    mol.addAtom(6);
    mol.setAtomXyz(0, 0, 0, 0);
    mol.setAtomXyz(1, 1, 0, 0);
    mol.setAtomXyz(2, 1, 1, 0);
    mol.addBond(0, 1, 1);
    mol.addBond(1, 2, 1);
    Array<int>& atoms = atomsOf({1});
    Array<int> cross;
    Array<bool> out;
    _collectCrossBonds(cross, out, mol, atoms);
    Array<std::array<Vec2f, 2>> brackets;
    _placeSGroupBracketsCrossBonds(brackets, mol, atoms, cross, out, 1.f);
    ASSERT_EQ(2, brackets.size());
    // A third of the way out towards 0 and towards 2, across each bond.
    Vec2f c0 = (brackets[0][0] + brackets[0][1]) * 0.5f;
    Vec2f c1 = (brackets[1][0] + brackets[1][1]) * 0.5f;
    EXPECT_NEAR(1 - 1.f / 3, c0.x, 1e-5);
    EXPECT_NEAR(0.f, c0.y, 1e-5);
    EXPECT_NEAR(1.f, c1.x, 1e-5);
    EXPECT_NEAR(1.f / 3, c1.y, 1e-5);
    EXPECT_NEAR(c0.x, brackets[0][0].x, 1e-5);
    EXPECT_NEAR(c1.y, brackets[1][0].y, 1e-5);
    EXPECT_NEAR(1.f, length(brackets[0]), 1e-5);
}

TEST(SGroupBrackets, OneCrossBondAndNone)
{
    Molecule mol;
    buildChain(mol, {{0, 0}, {1, 0}, {2, 1}});
    Array<std::array<Vec2f, 2>> brackets;
    // Group 1, 2 with its one cross bond 0-1 (entering at atom 1).
    _placeSGroupBracketsCrossBondSingle(brackets, mol, atomsOf({1, 2}), 0, false, 1.f);
    ASSERT_EQ(2, brackets.size());
    // Along the direction from 1 towards 0 (-x): one bracket 0.3 beyond
    // atom 1 towards 0, the other 0.3 beyond atom 2.
    EXPECT_NEAR(0.7f, brackets[0][0].x, 1e-5);
    EXPECT_NEAR(0.7f, brackets[0][1].x, 1e-5);
    EXPECT_NEAR(2.3f, brackets[1][0].x, 1e-5);
    EXPECT_NEAR(1.f, length(brackets[1]), 1e-5);

    _placeSGroupBracketsHorizontal(brackets, mol, atomsOf({0, 1, 2}), 2.f);
    ASSERT_EQ(2, brackets.size());
    EXPECT_FLOAT_EQ(-1.f, brackets[0][0].x);
    EXPECT_FLOAT_EQ(-1.f, brackets[0][0].y);
    EXPECT_FLOAT_EQ(2.f, brackets[0][1].y);
    EXPECT_FLOAT_EQ(3.f, brackets[1][0].x);
    EXPECT_FLOAT_EQ(2.f, brackets[1][0].y);
    EXPECT_FLOAT_EQ(-1.f, brackets[1][1].y);
}

TEST(SGroupBrackets, RedoneAfterALayout)
{
    // A repeating unit in the middle of a chain, and a multiple group: the
    // first gets brackets across its two bonds, the second the horizontal
    // placement whatever its bonds.
    Molecule mol;
    buildChain(mol, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    SGroup& unit = mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_SRU));
    unit.atoms.push(2);
    unit.atoms.push(3);
    MoleculeLayout layout(mol, false);
    layout.bond_length = 1.5f;
    layout.make();
    SGroup& placed = mol.sgroups.getSGroup(mol.sgroups.begin());
    ASSERT_EQ(2, placed.brackets.size());
    EXPECT_NEAR(1.5f, length(placed.brackets[0]), 1e-4);
    EXPECT_NEAR(1.5f, length(placed.brackets[1]), 1e-4);

    Molecule repeated;
    buildChain(repeated, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    SGroup& group = repeated.sgroups.getSGroup(repeated.sgroups.addSGroup(SGroup::SG_TYPE_MUL));
    MultipleGroup& mul = static_cast<MultipleGroup&>(group);
    mul.atoms.push(1);
    mul.atoms.push(2);
    mul.parent_atoms.push(1);
    mul.multiplier = 2;
    MoleculeLayout second(repeated, false);
    second.make();
    ASSERT_EQ(2, group.brackets.size());
    EXPECT_EQ(group.brackets[0][0].x, group.brackets[0][1].x);
    EXPECT_EQ(group.brackets[1][0].x, group.brackets[1][1].x);
}

} // namespace
} // namespace tarvic
