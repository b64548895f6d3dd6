// Tests of MoleculeAlleneStereo: perception of penta-2,3-diene drawings, the
// embedding check, wedge marking and the updates.
#include "molecule/molecule_allene_stereo.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "molecule/tests/molecule_builder.h"
#include "molecule/tests/stereo_test_molecule.h"

namespace tarvic
{
namespace
{

using test::atom;

using test::errorOf;

// Penta-2,3-diene C0-C1=C2=C3-C4 with C2 the centre; the wedge (0 none) is
// on the bond from C1 to the methyl C0. right_y bends the drawing at C3.
void buildPentadiene(StereoTestMolecule& mol, int wedge, float right_y = 0)
{
    mol.clear();
    // C4 is placed relative to C3, so right_y tilts only the bond C2=C3 and the bond C3-C4 keeps
    // its direction. The two methyls lie on opposite sides of the axis.
    const float xyz[5][2] = {{-1.5f, 0.866f}, {-1, 0}, {0, 0}, {1, right_y}, {1.5f, right_y - 0.866f}};
    for (int i = 0; i < 5; i++)
    {
        mol.addAtom(6);
        mol.setAtomXyz(i, xyz[i][0], xyz[i][1], 0);
    }
    // Added from C1 to C0 because a wedge starts at the first atom of its bond, here the end of
    // the allene. Being added first, it is bond 0, which the perception test relies on when it
    // reads sensible[0].
    int b = mol.addBond(1, 0, 1);
    mol.addBond(1, 2, 2);
    mol.addBond(2, 3, 2);
    mol.addBond(3, 4, 1);
    if (wedge != 0)
        mol.setBondDirection(b, wedge);
    mol.has_xyz = true;
}

TEST(MoleculeAlleneStereoTest, PerceptionOfPentadieneDrawings)
{
    struct Case
    {
        const char* name;
        int wedge;
        float right_y;
        int records;
    };
    // A right_y of 0.45 turns the bond C2=C3 by about 24 degrees from the axis and 0.2 by about 11
    // degrees, so the accepted deviation from a straight line lies between the two.
    const Case cases[] = {
        {"straight, wedge up", BOND_UP, 0, 1},
        {"straight, wedge down", BOND_DOWN, 0, 1},
        {"straight, no wedge", 0, 0, 0},
        {"wavy bond", BOND_EITHER, 0, 0},
        {"bent", BOND_UP, 0.45f, 0},
        {"slightly bent, within the limit", BOND_UP, 0.2f, 1},
    };
    // Indexed by wedge - 1, which needs BOND_UP and BOND_DOWN to be 1 and 2.
    int parities[2] = {0, 0};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StereoTestMolecule mol;
        buildPentadiene(mol, c.wedge, c.right_y);
        // One flag for each of the four bonds; buildFromBonds sets those whose direction it could
        // make sense of.
        std::vector<int> sensible(4, 0);
        mol.allene_stereo.buildFromBonds(false, sensible.data());
        ASSERT_EQ(mol.allene_stereo.size(), c.records);
        if (c.records == 1)
        {
            int left, right, subst[4], parity;
            mol.allene_stereo.getByAtomIdx(2, left, right, subst, parity);
            EXPECT_EQ(left, 1);
            EXPECT_EQ(right, 3);
            // Slots 0 and 1 belong to the left end, slots 2 and 3 to the right end. A -1 in the
            // second slot of a pair stands for the implicit hydrogen.
            EXPECT_EQ((std::vector<int>{subst[0], subst[1], subst[2], subst[3]}), (std::vector<int>{0, -1, 4, -1}));
            EXPECT_TRUE(parity == 1 || parity == 2);
            // Only the straight drawings are stored, or the slightly bent case, also a BOND_UP,
            // would overwrite the first result.
            if (c.right_y == 0)
                parities[c.wedge - 1] = parity;
        }
        if (c.wedge == BOND_EITHER)
        {
            // A wavy bond gives no record but is still flagged, so it does not count as a stray
            // mark.
            EXPECT_EQ(sensible[0], 1);
        }
    }
    // The two wedges give opposite configurations.
    EXPECT_EQ(parities[0] + parities[1], 3);
}

TEST(MoleculeAlleneStereoTest, CandidateNeedsSubstitutedEnds)
{
    // H2C=C=CH-CH3: an end with only hydrogens.
    StereoTestMolecule mol;
    // The hydrogens are explicit atoms here, so the end C0 has two neighbours besides the centre
    // and must be refused for what they are, not for lacking substituents.
    test::buildMolecule(mol, {atom("C"), atom("C"), atom("C"), atom("C"), atom("H"), atom("H")},
                        {{0, 1, 2}, {1, 2, 2}, {2, 3, 1}, {0, 4, 1}, {0, 5, 1}});
    int left, right, subst[4];
    bool pure_h[4];
    EXPECT_FALSE(MoleculeAlleneStereo::possibleCenter(mol, 1, left, right, subst, pure_h));

    // Drawn without a wedge: possibleCenter judges the bonding alone. Atom 1 fails because it has
    // only one double bond.
    StereoTestMolecule pentadiene;
    buildPentadiene(pentadiene, 0);
    EXPECT_TRUE(MoleculeAlleneStereo::possibleCenter(pentadiene, 2, left, right, subst, pure_h));
    EXPECT_FALSE(MoleculeAlleneStereo::possibleCenter(pentadiene, 1, left, right, subst, pure_h));
}

TEST(MoleculeAlleneStereoTest, ZeroLengthBondRaisesUnlessIgnored)
{
    StereoTestMolecule mol;
    buildPentadiene(mol, BOND_UP);
    // Puts C0 exactly on C1, so the wedged bond has no direction to read.
    mol.setAtomXyz(0, -1, 0, 0);
    EXPECT_EQ(errorOf([&] { mol.allene_stereo.buildFromBonds(false, nullptr); }), "allene stereo: zero bond length");
    // With the flag set the bad geometry is skipped quietly, and the allene gets no record.
    EXPECT_EQ(errorOf([&] { mol.allene_stereo.buildFromBonds(true, nullptr); }), "no error");
    EXPECT_EQ(mol.allene_stereo.size(), 0);
}

// The target is the query renumbered backwards (atom i is target atom 4 - i),
// its bonds added so that the centre's first neighbour is the query's right
// end.
void buildReversedPentadiene(StereoTestMolecule& mol, int wedge)
{
    mol.clear();
    // Atom i stands where atom 4 - i of buildPentadiene stands, so both are the same drawing with
    // different numbers. The wedge below again runs from the left end to its methyl, now atoms 3
    // and 4.
    const float xyz[5][2] = {{1.5f, -0.866f}, {1, 0}, {0, 0}, {-1, 0}, {-1.5f, 0.866f}};
    for (int i = 0; i < 5; i++)
    {
        mol.addAtom(6);
        mol.setAtomXyz(i, xyz[i][0], xyz[i][1], 0);
    }
    mol.addBond(1, 0, 1);
    mol.addBond(2, 1, 2);
    mol.addBond(3, 2, 2);
    int b = mol.addBond(3, 4, 1);
    if (wedge != 0)
        mol.setBondDirection(b, wedge);
    mol.has_xyz = true;
}

TEST(MoleculeAlleneStereoTest, CheckSubWithEndsReversed)
{
    StereoTestMolecule query;
    buildPentadiene(query, BOND_UP);
    query.allene_stereo.buildFromBonds(false, nullptr);
    // Maps query atom i to target atom 4 - i. The query's left end 1 lands on target atom 3, which
    // is the right end of the target's record, so checkSub has to match the substituent pairs
    // crosswise before it compares parities.
    const int reversed[5] = {4, 3, 2, 1, 0};

    struct Case
    {
        const char* name;
        int target_wedge;
        bool expected;
    };
    const Case cases[] = {
        {"same configuration", BOND_UP, true},
        {"mirror image", BOND_DOWN, false},
        {"target without record", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StereoTestMolecule target;
        buildReversedPentadiene(target, c.target_wedge);
        target.allene_stereo.buildFromBonds(false, nullptr);
        if (c.target_wedge != 0)
        {
            int left, right, subst[4], parity;
            target.allene_stereo.getByAtomIdx(2, left, right, subst, parity);
            // Guards the premise of the test: if perception picked the other end as left, the
            // swapped case would not be exercised.
            ASSERT_EQ(left, 1); // the query's right end
        }
        EXPECT_EQ(MoleculeAlleneStereo::checkSub(query, target, reversed), c.expected);
    }
}

TEST(MoleculeAlleneStereoTest, MarkedWedgesGiveTheSameParity)
{
    for (int wedge : {BOND_UP, BOND_DOWN})
    {
        SCOPED_TRACE(wedge);
        StereoTestMolecule mol;
        buildPentadiene(mol, wedge);
        mol.allene_stereo.buildFromBonds(false, nullptr);
        int left, right, subst[4], parity;
        mol.allene_stereo.getByAtomIdx(2, left, right, subst, parity);

        // The drawn wedge is erased, so markBonds can work only from the stored record and the
        // coordinates.
        mol.clearBondDirections();
        mol.allene_stereo.markBonds();
        int marked = 0;
        for (int b = mol.edgeBegin(); b != mol.edgeEnd(); b = mol.edgeNext(b))
            if (mol.getBondDirection(b) != 0)
                marked++;
        // Both terminal methyls are candidates, one on each end.
        EXPECT_EQ(marked, 2);

        // The record is dropped as well, so the second parity can come only from the marked bonds.
        mol.allene_stereo.clear();
        mol.allene_stereo.buildFromBonds(false, nullptr);
        int parity_again;
        mol.allene_stereo.getByAtomIdx(2, left, right, subst, parity_again);
        EXPECT_EQ(parity_again, parity);
    }
}

// Centre 0 with ends 1 and 2; substituents 3, 4 on 1 and 5, 6 on 2.
void buildFullAllene(StereoTestMolecule& mol, const char* second_left)
{
    // The record is added directly with parity 1, without coordinates or wedges, so the update
    // tests do not depend on perception. second_left sets the element of atom 4, the second
    // substituent of end 1.
    test::buildMolecule(mol, {atom("C"), atom("C"), atom("C"), atom("C"), atom(second_left), atom("C"), atom("C")},
                        {{0, 1, 2}, {0, 2, 2}, {1, 3, 1}, {1, 4, 1}, {2, 5, 1}, {2, 6, 1}});
    const int subst[4] = {3, 4, 5, 6};
    mol.allene_stereo.add(0, 1, 2, subst, 1);
}

TEST(MoleculeAlleneStereoTest, RemovalUpdates)
{
    struct Case
    {
        const char* name;
        const char* second_left;
        bool by_bond;
        int a, b; // an atom (b = -1) or the bond a-b
        bool kept;
        std::vector<int> subst;
        int parity;
    };
    // The first slot of an end must hold a real substituent. When it goes, the second moves in and
    // the hydrogen takes the empty place, which swaps the two sides and flips the parity: {3, 4,
    // 5, 6} with 1 becomes {4, -1, 5, 6} with 2. Losing the second leaves a hydrogen where it was,
    // so the parity stays. If only hydrogens remain on an end, the record goes.
    const Case cases[] = {
        {"first substituent, second moves in", "C", false, 3, -1, true, {4, -1, 5, 6}, 2},
        {"first substituent, second is hydrogen", "H", false, 3, -1, false, {}, 0},
        {"second substituent", "C", false, 4, -1, true, {3, -1, 5, 6}, 1},
        {"end atom", "C", false, 2, -1, false, {}, 0},
        {"centre atom", "C", false, 0, -1, false, {}, 0},
        {"bond to first right substituent", "C", true, 2, 5, true, {3, 4, 6, -1}, 2},
        {"double bond", "C", true, 0, 1, false, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StereoTestMolecule mol;
        buildFullAllene(mol, c.second_left);
        Array<int> list;
        if (c.by_bond)
        {
            // Only the stereo record is updated; the molecule keeps its atoms and bonds, so the
            // bond can still be looked up by its ends.
            list.push(mol.findEdgeIndex(c.a, c.b));
            mol.allene_stereo.removeBonds(list);
        }
        else
        {
            list.push(c.a);
            mol.allene_stereo.removeAtoms(list);
        }
        ASSERT_EQ(mol.allene_stereo.isCenter(0), c.kept);
        if (!c.kept)
            continue;
        int left, right, subst[4], parity;
        mol.allene_stereo.getByAtomIdx(0, left, right, subst, parity);
        EXPECT_EQ((std::vector<int>{subst[0], subst[1], subst[2], subst[3]}), c.subst);
        EXPECT_EQ(parity, c.parity);
    }
}

TEST(MoleculeAlleneStereoTest, UnfoldedHydrogenFillsOnlyEmptySecondSlot)
{
    StereoTestMolecule mol;
    buildPentadiene(mol, BOND_UP);
    mol.allene_stereo.buildFromBonds(false, nullptr);
    // Atom 1 is the left end, whose second slot is -1. The number 7 is only stored, as the
    // molecule has just atoms 0 to 4.
    mol.allene_stereo.registerUnfoldedHydrogen(1, 7);
    int left, right, subst[4], parity;
    mol.allene_stereo.getByAtomIdx(2, left, right, subst, parity);
    EXPECT_EQ(subst[1], 7);
    // The slot is taken now, so a second hydrogen must not replace the first.
    mol.allene_stereo.registerUnfoldedHydrogen(1, 8);
    mol.allene_stereo.getByAtomIdx(2, left, right, subst, parity);
    EXPECT_EQ(subst[1], 7);
}

TEST(MoleculeAlleneStereoTest, BuildOnSubmoleculeThroughMapping)
{
    StereoTestMolecule super;
    buildFullAllene(super, "C");
    super.setBondDirection(super.findEdgeIndex(1, 3), BOND_UP);

    struct Case
    {
        const char* name;
        bool bond_1_3; // the copy has the bond 1-3
        // Indexed by atom of the source, giving the atom in the copy or -1 if it is dropped.
        int mapping[7];
        bool kept;
        std::vector<int> subst;
        int parity;
    };
    // Dropping a substituent through the mapping follows the same rule as removing it: the second
    // moves into the first slot and the parity flips.
    const Case cases[] = {
        {"all kept", true, {0, 1, 2, 3, 4, 5, 6}, true, {3, 4, 5, 6}, 1},
        {"first substituent dropped", true, {0, 1, 2, -1, 4, 5, 6}, true, {4, -1, 5, 6}, 2},
        {"end dropped", true, {0, 1, -1, 3, 4, 5, 6}, false, {}, 0},
        {"wedged pair not bonded", false, {0, 1, 2, 3, 4, 5, 6}, true, {3, 4, 5, 6}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StereoTestMolecule sub;
        // The bond 1-3 is left out here and added last if wanted. Its index then differs from the
        // one in the source, so the wedge has to be carried over by its atoms, not by bond number.
        test::buildMolecule(sub, {atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C")},
                            {{0, 1, 2}, {0, 2, 2}, {1, 4, 1}, {2, 5, 1}, {2, 6, 1}});
        if (c.bond_1_3)
            sub.addBond(1, 3, 1);
        // In the last case both ends of the wedged bond are mapped but not joined in the copy,
        // which must neither raise an error nor cost the record.
        EXPECT_EQ(errorOf([&] { sub.allene_stereo.buildOnSubmolecule(super.allene_stereo, c.mapping); }), "no error");
        ASSERT_EQ(sub.allene_stereo.isCenter(0), c.kept);
        if (!c.kept)
            continue;
        int left, right, subst[4], parity;
        sub.allene_stereo.getByAtomIdx(0, left, right, subst, parity);
        EXPECT_EQ((std::vector<int>{subst[0], subst[1], subst[2], subst[3]}), c.subst);
        EXPECT_EQ(parity, c.parity);
        int edge = sub.findEdgeIndex(1, 3);
        // Where atom 3 is dropped, the copy's bond 1-3 is not the image of the wedged one, so its
        // direction is not checked.
        if (edge != -1 && c.mapping[3] != -1)
        {
            EXPECT_EQ(sub.getBondDirection(edge), BOND_UP);
        }
    }
}

} // namespace
} // namespace tarvic
