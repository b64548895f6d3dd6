// Tests of MoleculeCisTrans: eligibility and the hydrogen rules, parities from
// SMILES directions and from coordinates, the embedding check and the updates.
#include "molecule/molecule_cis_trans.h"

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
using test::AtomRow;
using test::BondRow;

using test::errorOf;

// Atoms and bonds are added in list order, so a row's position is the index that the tests later
// use, such as bond 1 for the second row. Coordinates are set just for rows that carry them. The
// direction field of a bond row is not applied here; parityFromSmiles passes it on separately.
void build(StereoTestMolecule& mol, const std::vector<AtomRow>& atoms, const std::vector<BondRow>& bonds)
{
    mol.clear();
    for (const AtomRow& a : atoms)
    {
        int idx = mol.addAtom(a.number);
        mol.setAtomCharge(idx, a.charge);
        if (a.has_xyz)
            mol.setAtomXyz(idx, a.x, a.y, a.z);
    }
    for (const BondRow& b : bonds)
        mol.addBond(b.beg, b.end, b.order);
}

// Bonds carry the SMILES direction in their direction field: 1 slash, 2
// backslash, written after the bond's begin atom.
int parityFromSmiles(const std::vector<AtomRow>& atoms, const std::vector<BondRow>& bonds, int double_bond)
{
    StereoTestMolecule mol;
    build(mol, atoms, bonds);
    // One entry per bond row, zeros included, because buildFromSmiles gets a bare pointer and
    // looks directions up by bond index. Skipping undirected bonds would shift the later entries
    // onto the wrong bonds.
    std::vector<int> dirs;
    for (const BondRow& b : bonds)
        dirs.push_back(b.direction);
    mol.cis_trans.buildFromSmiles(dirs.data());
    return mol.cis_trans.getParity(double_bond);
}

// Each row spells out by hand the atoms, bonds and directions that its SMILES would give, so no
// SMILES parser takes part. The double bond's index is stated because it moves with the bond list:
// it is 1 in the plain chains and 2 once a chlorine bond comes before it.
TEST(MoleculeCisTransTest, ParityFromSmilesDirections)
{
    struct Case
    {
        const char* smiles;
        std::vector<AtomRow> atoms;
        std::vector<BondRow> bonds;
        int double_bond;
        int expected;
    };
    const AtomRow F = atom("F"), C = atom("C"), Cl = atom("Cl");
    // A direction counts relative to the atom written first. In F/C=C/F the first fluorine lies
    // below its carbon and the second above, hence TRANS. In F/C(/Cl)=C/F the chlorine goes above
    // while the fluorine is below, which agrees; with \Cl both would lie below, a contradiction
    // that yields 0. A direction at one end alone also yields 0. In the reversed row the bond runs
    // 3 to 2, so the slash has to be stored as 2 to mean the same geometry.
    const std::vector<Case> cases = {
        {"F/C=C/F", {F, C, C, F}, {{0, 1, 1, 1}, {1, 2, 2}, {2, 3, 1, 1}}, 1, MoleculeCisTrans::TRANS},
        {"F/C=C\\F", {F, C, C, F}, {{0, 1, 1, 1}, {1, 2, 2}, {2, 3, 1, 2}}, 1, MoleculeCisTrans::CIS},
        {"F\\C=C\\F", {F, C, C, F}, {{0, 1, 1, 2}, {1, 2, 2}, {2, 3, 1, 2}}, 1, MoleculeCisTrans::TRANS},
        {"F/C(/Cl)=C/F", {F, C, Cl, C, F}, {{0, 1, 1, 1}, {1, 2, 1, 1}, {1, 3, 2}, {3, 4, 1, 1}}, 2, MoleculeCisTrans::TRANS},
        {"F/C(\\Cl)=C/F", {F, C, Cl, C, F}, {{0, 1, 1, 1}, {1, 2, 1, 2}, {1, 3, 2}, {3, 4, 1, 1}}, 2, 0},
        {"FC=C/F", {F, C, C, F}, {{0, 1, 1}, {1, 2, 2}, {2, 3, 1, 1}}, 1, 0},
        // The bond to the second fluorine stored from its far end.
        {"F/C=C/F reversed", {F, C, C, F}, {{0, 1, 1, 1}, {1, 2, 2}, {3, 2, 1, 2}}, 1, MoleculeCisTrans::TRANS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        EXPECT_EQ(parityFromSmiles(c.atoms, c.bonds, c.double_bond), c.expected);
    }
}

// Runs each structure as a molecule and as a query, since the two may answer differently. Two
// hydrogens at one end rule out stereo in a molecule, but a query accepts the end if just one of
// them is explicit.
TEST(MoleculeCisTransTest, HydrogenAndRingRules)
{
    struct Case
    {
        const char* name;
        std::vector<AtomRow> atoms;
        std::vector<BondRow> bonds;
        int double_bond;
        bool in_molecule;
        bool in_query;
    };
    const AtomRow F = atom("F"), C = atom("C"), Cl = atom("Cl"), H = atom("H"), N = atom("N");
    // The imine nitrogen has one hydrogen and a lone pair, so its two sides differ and it passes.
    // With charge +1 the lone pair is gone and a second, implicit hydrogen takes its place, which
    // makes it equal to the carbon case above: refused in a molecule, accepted in a query. The
    // last four rows are refused in both modes because of the ring size or the kind of end atom,
    // whatever the hydrogens.
    const std::vector<Case> cases = {
        {"end with two explicit hydrogens", {C, H, H, C, F, Cl}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {3, 4, 1}, {3, 5, 1}}, 2, false, false},
        {"end with one explicit and one implicit hydrogen", {C, H, C, F, Cl}, {{0, 1, 1}, {0, 2, 2}, {2, 3, 1}, {2, 4, 1}}, 1, false, true},
        {"imine HN=C<", {N, H, C, F, Cl}, {{0, 1, 1}, {0, 2, 2}, {2, 3, 1}, {2, 4, 1}}, 1, true, true},
        {"charged imine keeps no lone pair", {N.charged(1), H, C, F, Cl}, {{0, 1, 1}, {0, 2, 2}, {2, 3, 1}, {2, 4, 1}}, 1, false, true},
        {"plain substituted", {F, C, C, F}, {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}}, 1, true, true},
        {"three-membered ring", {C, C, C, F, F}, {{0, 1, 2}, {0, 2, 1}, {1, 2, 1}, {0, 3, 1}, {1, 4, 1}}, 0, false, false},
        {"oxygen end", {atom("O"), C, F, Cl}, {{0, 1, 2}, {1, 2, 1}, {1, 3, 1}}, 0, false, false},
        {"terminal end", {C, C, F}, {{0, 1, 2}, {1, 2, 1}}, 0, false, false},
        {"triple bond at an end", {N, C, C, F, Cl}, {{0, 1, 3}, {1, 2, 2}, {2, 3, 1}, {2, 4, 1}}, 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (bool query : {false, true})
        {
            SCOPED_TRACE(query ? "query" : "molecule");
            StereoTestMolecule mol;
            // Set before build, which clears the molecule first. The rows whose two answers differ
            // therefore also rely on the flag surviving that clear.
            mol.query = query;
            build(mol, c.atoms, c.bonds);
            EXPECT_EQ(mol.cis_trans.registerBondAndSubstituents(c.double_bond), query ? c.in_query : c.in_molecule);
        }
    }
}

TEST(MoleculeCisTransTest, SortedSubstituentsAndSwapFlag)
{
    StereoTestMolecule mol;
    build(mol, {atom("C"), atom("F"), atom("C"), atom("Cl"), atom("Br"), atom("I")},
          {{0, 2, 2}, {0, 5, 1}, {0, 1, 1}, {2, 3, 1}, {2, 4, 1}});
    // Slots 0 and 1 belong to the begin atom of the double bond, slots 2 and 3 to its end atom.
    // They are first filled in the order of the bonds: 0-5 comes before 0-1 in the list, so the
    // begin side reads 5, 1.
    int subst[4];
    ASSERT_TRUE(MoleculeCisTrans::isGeomStereoBond(mol, 0, subst, false));
    EXPECT_EQ((std::vector<int>{subst[0], subst[1], subst[2], subst[3]}), (std::vector<int>{5, 1, 3, 4}));
    bool swapped = false;
    // Sorting works within each end and does not mix the two. Here 5, 1 becomes 1, 5 while 3, 4 is
    // already ascending. That is one exchange in total, so the flag is set, which tells the caller
    // that a parity for the old order has to be inverted.
    ASSERT_TRUE(MoleculeCisTrans::sortSubstituents(mol, subst, &swapped));
    EXPECT_EQ((std::vector<int>{subst[0], subst[1], subst[2], subst[3]}), (std::vector<int>{1, 5, 3, 4}));
    EXPECT_TRUE(swapped);
}

// F-C=C-F in the plane; the second fluorine above or below the axis.
void buildDifluoroethene(StereoTestMolecule& mol, float second_fluorine_y)
{
    // The double bond is bond 1 and lies on the x axis from -0.7 to 0.7. The first fluorine is
    // fixed above it at y 0.9, so a positive y for the second gives cis and a negative one gives
    // trans. The hydrogens are left implicit.
    build(mol, {atom("F").at(-1.5f, 0.9f), atom("C").at(-0.7f, 0), atom("C").at(0.7f, 0), atom("F").at(1.5f, second_fluorine_y)},
          {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}});
}

TEST(MoleculeCisTransTest, ParityFromCoordinates)
{
    struct Case
    {
        const char* name;
        float y;
        int expected;
    };
    // The second fluorine sits 0.8 to the right of its carbon. At y 0.05 the bond leaves the axis
    // by atan(0.05 / 0.8), about 3.6 degrees, which is too flat to count as a side. At 0.9 the
    // angle is about 48 degrees.
    const Case cases[] = {
        {"cis", 0.9f, MoleculeCisTrans::CIS},
        {"trans", -0.9f, MoleculeCisTrans::TRANS},
        {"fluorine on the axis", 0.0f, 0},
        {"fluorine within about 5 degrees of the axis", 0.05f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StereoTestMolecule mol;
        buildDifluoroethene(mol, c.y);
        mol.cis_trans.build(nullptr);
        EXPECT_EQ(mol.cis_trans.getParity(1), c.expected);
        // A bond without a readable side must not be recorded at all, so the count has to be 0 and
        // not 1 with an empty parity.
        EXPECT_EQ(mol.cis_trans.count(), c.expected == 0 ? 0 : 1);
    }

    StereoTestMolecule mol;
    buildDifluoroethene(mol, 0.9f);
    // One flag per bond, indexed like the bonds. Bond 1 would be cis from this drawing; the flag
    // suppresses the parity and marks the bond as ignored, which tells it apart from a bond that
    // merely has no stereo.
    const int exclude[3] = {0, 1, 0};
    mol.cis_trans.build(exclude);
    EXPECT_EQ(mol.cis_trans.getParity(1), 0);
    EXPECT_TRUE(mol.cis_trans.isIgnored(1));
    // The molecule has three bonds, so 17 is past the end. Both queries answer with their neutral
    // value here instead of raising an error.
    EXPECT_EQ(mol.cis_trans.getParity(17), 0);
    EXPECT_FALSE(mol.cis_trans.isIgnored(17));
}

// A parity against the drawing made for it: the sides of the substituents
// must give it, and a substituent in line with the bond gives none.
TEST(MoleculeCisTransTest, DrawingReadableOnlyWhereItGivesTheParity)
{
    struct Case
    {
        const char* name;
        float y;    // of the second fluorine
        int parity; // stored for substituents 0 and 3
        bool readable;
    };
    // The stored parity and the drawing are set independently, so they can disagree. Having no
    // parity counts as readable, since there is nothing for the drawing to contradict, whereas a
    // stored parity with a fluorine on the axis is unreadable.
    const Case cases[] = {
        {"cis drawn cis", 0.9f, MoleculeCisTrans::CIS, true},
        {"trans drawn trans", -0.9f, MoleculeCisTrans::TRANS, true},
        {"trans drawn cis", 0.9f, MoleculeCisTrans::TRANS, false},
        {"cis drawn trans", -0.9f, MoleculeCisTrans::CIS, false},
        {"fluorine on the axis", 0.0f, MoleculeCisTrans::TRANS, false},
        {"no parity", 0.9f, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StereoTestMolecule mol;
        buildDifluoroethene(mol, c.y);
        // Slots 0 and 2 hold the fluorines. The -1 entries stand for the implicit hydrogens, which
        // have no atom index.
        const int substituents[4] = {0, -1, 3, -1};
        if (c.parity != 0)
            mol.cis_trans.add(1, substituents, c.parity);
        EXPECT_EQ(c.readable, mol.cis_trans.isDrawingReadable(1));
    }
}

TEST(MoleculeCisTransTest, SubstituentsOfOneEndOnOneSideAreNoStereoBond)
{
    StereoTestMolecule mol;
    // Fluorine at y 0.9 and chlorine at y 0.5 are both above the axis through the left carbon. Two
    // substituents of one end must lie on opposite sides, so bond 2 gets no parity although the
    // right end is drawn clearly.
    build(mol, {atom("F").at(-1.5f, 0.9f), atom("C").at(-0.7f, 0), atom("Cl").at(-1.6f, 0.5f), atom("C").at(0.7f, 0), atom("F").at(1.5f, 0.9f)},
          {{0, 1, 1}, {1, 2, 1}, {1, 3, 2}, {3, 4, 1}});
    mol.cis_trans.build(nullptr);
    EXPECT_EQ(mol.cis_trans.getParity(2), 0);
}

TEST(MoleculeCisTransTest, ApplyMapping)
{
    const int subst[4] = {0, 1, 2, 3};
    struct Case
    {
        const char* name;
        int mapping[4];
        int parity;
        int expected;
    };
    // The mapping gives the new index for each old atom. Parity refers to the lower-numbered
    // substituent of each end, so an end whose order reverses flips it: 0, 1 mapped to 1, 0 turns
    // CIS into TRANS. Two reversed ends cancel out. An end that loses both substituents leaves
    // nothing to refer to, hence 0.
    const Case cases[] = {
        {"identity", {0, 1, 2, 3}, MoleculeCisTrans::CIS, MoleculeCisTrans::CIS},
        {"one pair swapped", {1, 0, 2, 3}, MoleculeCisTrans::CIS, MoleculeCisTrans::TRANS},
        {"both pairs swapped", {1, 0, 3, 2}, MoleculeCisTrans::TRANS, MoleculeCisTrans::TRANS},
        {"zero parity", {1, 0, 2, 3}, 0, 0},
        {"side unmapped", {-1, -1, 2, 3}, MoleculeCisTrans::CIS, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MoleculeCisTrans::applyMapping(c.parity, subst, c.mapping, false), c.expected);
    }
}

TEST(MoleculeCisTransTest, MappingParitySignAndCheckSub)
{
    StereoTestMolecule query, cis, trans, plain;
    buildDifluoroethene(query, -0.9f);
    buildDifluoroethene(cis, 0.9f);
    buildDifluoroethene(trans, -0.9f);
    // Drawn exactly like trans, but build is not called on it, so it holds no parity. It plays the
    // molecule with unspecified stereo.
    buildDifluoroethene(plain, -0.9f);
    query.cis_trans.build(nullptr);
    cis.cis_trans.build(nullptr);
    trans.cis_trans.build(nullptr);
    const int mapping[4] = {0, 1, 2, 3};
    const int reversed[4] = {3, 2, 1, 0};

    // The four answers seen here are 1 for equal parities, -1 for opposite ones, -2 when the query
    // has a parity and the target has none, and 0 when the query itself has none. The reversed
    // mapping turns the molecule end for end; both ends change places, so trans stays trans.
    EXPECT_EQ(MoleculeCisTrans::getMappingParitySign(query, trans, 1, mapping), 1);
    EXPECT_EQ(MoleculeCisTrans::getMappingParitySign(query, trans, 1, reversed), 1);
    EXPECT_EQ(MoleculeCisTrans::getMappingParitySign(query, cis, 1, mapping), -1);
    EXPECT_EQ(MoleculeCisTrans::getMappingParitySign(query, plain, 1, mapping), -2);
    EXPECT_EQ(MoleculeCisTrans::getMappingParitySign(plain, plain, 1, mapping), 0);

    // Only stereo-care bonds constrain.
    EXPECT_TRUE(MoleculeCisTrans::checkSub(query, cis, mapping));
    // The same query, target and mapping passed just above; the flag on bond 1 alone turns the
    // result. It also makes a target without parity fail, not just one with the opposite parity.
    query.stereo_care.insert(1);
    EXPECT_FALSE(MoleculeCisTrans::checkSub(query, cis, mapping));
    EXPECT_TRUE(MoleculeCisTrans::checkSub(query, trans, reversed));
    EXPECT_FALSE(MoleculeCisTrans::checkSub(query, plain, mapping));

    // As a query, plain now demands stereo on a bond for which it has no parity. That is reported
    // as an error, not as a mismatch, even though the target does have one.
    plain.stereo_care.insert(1);
    EXPECT_EQ(errorOf([&] { MoleculeCisTrans::checkSub(plain, trans, mapping); }),
              "cis-trans: bond #1 has stereo-care flag, but is not cis-trans bond");
}

TEST(MoleculeCisTransTest, AutomorphismAndSameside)
{
    StereoTestMolecule mol;
    buildDifluoroethene(mol, -0.9f);
    mol.cis_trans.build(nullptr);
    // Swaps 0 with 3 and 1 with 2, so the double bond maps onto itself with its ends exchanged and
    // the parity has to survive.
    Array<int> reversed;
    for (int v : {3, 2, 1, 0})
        reversed.push(v);
    EXPECT_TRUE(MoleculeCisTrans::isAutomorphism(mol, reversed));

    EXPECT_FALSE(mol.cis_trans.sameside(1, 0, 3));
    // Vertex 2 is an end atom of the double bond and not a substituent, so it has no side. The
    // next check asks about the fluorine-carbon bond, which has no parity.
    EXPECT_EQ(errorOf([&] { mol.cis_trans.sameside(1, 0, 2); }), "cis-trans: Vertex 2 has not been found near bond 1");
    EXPECT_EQ(errorOf([&] { mol.cis_trans.sameside(0, 0, 3); }), "cis-trans: Bond 0 is not a cis-trans bond");
}

// F(0)-C(1)(-Cl(2))=C(3)-F(4) with a parity; removal rebuilds through a
// mapping of the molecule onto itself.
TEST(MoleculeCisTransTest, RemovingSubstituentThroughSelfMapping)
{
    struct Case
    {
        const char* name;
        int removed;
        std::vector<int> subst;
        int parity;
    };
    // TRANS holds for fluorine 0 and fluorine 4, so chlorine 2 is on the same side as fluorine 4.
    // When atom 0 goes, chlorine takes slot 0 and the same geometry reads CIS. Losing atom 2 just
    // empties slot 1. Losing atom 4 leaves its end without a substituent, so the parity is
    // dropped.
    const Case cases[] = {
        {"slot 0 lost, other moves in and parity flips", 0, {2, -1, 4, -1}, MoleculeCisTrans::CIS},
        {"slot 1 lost", 2, {0, -1, 4, -1}, MoleculeCisTrans::TRANS},
        {"only substituent of the end lost", 4, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StereoTestMolecule mol;
        build(mol, {atom("F"), atom("C"), atom("Cl"), atom("C"), atom("F")}, {{0, 1, 1}, {1, 2, 1}, {1, 3, 2}, {3, 4, 1}});
        // Registering fills the substituent slots from the bonds. There are no coordinates to take
        // a parity from, so the next line sets it by hand.
        ASSERT_TRUE(mol.cis_trans.registerBondAndSubstituents(2));
        mol.cis_trans.setParity(2, MoleculeCisTrans::TRANS);

        int mapping[5] = {0, 1, 2, 3, 4};
        mapping[c.removed] = -1;
        // The molecule is source and destination at once, so the old records have to be read
        // before they are replaced. The atom stays in the graph; just the -1 in the mapping makes
        // it count as removed.
        mol.cis_trans.buildOnSubmolecule(mol, mapping);
        EXPECT_EQ(mol.cis_trans.getParity(2), c.parity);
        if (c.parity != 0)
        {
            const int* s = mol.cis_trans.getSubstituents(2);
            EXPECT_EQ((std::vector<int>{s[0], s[1], s[2], s[3]}), c.subst);
        }
    }
}

TEST(MoleculeCisTransTest, HydrogensUnfoldedFoldedAndFlipped)
{
    StereoTestMolecule mol;
    build(mol, {atom("F"), atom("C"), atom("C"), atom("F"), atom("H")}, {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}});
    // Atom 4 exists but has no bond yet, so the carbon registers with slots 0 and -1. The bond is
    // added afterwards to imitate an implicit hydrogen being made explicit.
    ASSERT_TRUE(mol.cis_trans.registerBondAndSubstituents(1));
    mol.cis_trans.setParity(1, MoleculeCisTrans::CIS);
    mol.addBond(1, 4, 1);
    // The hydrogen goes into the free slot 1. Slot 0 still holds the fluorine that the parity
    // refers to, so the parity does not change.
    mol.cis_trans.registerUnfoldedHydrogen(1, 4);
    const int* s = mol.cis_trans.getSubstituents(1);
    EXPECT_EQ((std::vector<int>{s[0], s[1], s[2], s[3]}), (std::vector<int>{0, 4, 3, -1}));
    EXPECT_EQ(mol.cis_trans.getParity(1), MoleculeCisTrans::CIS);
    // Folding hydrogen 4 back leaves fluorine 0 to carry the parity. The imine below has no such
    // second substituent at its nitrogen.
    EXPECT_TRUE(mol.cis_trans.convertableToImplicitHydrogen(4));

    // An imine hydrogen that is the nitrogen's only substituent stays.
    StereoTestMolecule imine;
    build(imine, {atom("N"), atom("H"), atom("C"), atom("F"), atom("Cl")}, {{0, 1, 1}, {0, 2, 2}, {2, 3, 1}, {2, 4, 1}});
    ASSERT_TRUE(imine.cis_trans.registerBondAndSubstituents(1));
    imine.cis_trans.setParity(1, MoleculeCisTrans::TRANS);
    EXPECT_FALSE(imine.cis_trans.convertableToImplicitHydrogen(1));

    // Atom 0 is bonded to atom 1 alone, so there is no bond to flip. In the next call atom 1
    // already has both slots taken, by 0 and 4, and cannot receive another substituent.
    EXPECT_EQ(errorOf([&] { mol.cis_trans.flipBond(0, 3, 2); }), "cis-trans: bond flipping attempt for nonexisting bond. ");
    EXPECT_EQ(errorOf([&] { mol.cis_trans.flipBond(3, 2, 1); }), "cis-trans: Cannot flip bond if all substituents are present");
}

TEST(MoleculeCisTransTest, RingTransBondNeedsRingBond)
{
    StereoTestMolecule mol;
    buildDifluoroethene(mol, -0.9f);
    mol.cis_trans.build(nullptr);
    // The bond has a valid trans parity, but the chain has no ring. The question is refused with
    // an error instead of being answered with false.
    EXPECT_EQ(errorOf([&] { mol.cis_trans.isRingTransBond(1); }), "cis-trans: is RingTransBond(): not a ring bond given");
}

TEST(MoleculeCisTransTest, InvalidatedAtomDropsParity)
{
    StereoTestMolecule mol;
    buildDifluoroethene(mol, -0.9f);
    mol.cis_trans.build(nullptr);
    ASSERT_EQ(mol.cis_trans.getParity(1), MoleculeCisTrans::TRANS);
    // Atom 1 is still a carbon, so the recheck finds the bond eligible and keeps the parity.
    mol.invalidateAtom(1, 1);
    EXPECT_EQ(mol.cis_trans.getParity(1), MoleculeCisTrans::TRANS);
    // The end becomes an oxygen, which carries no cis-trans stereo.
    mol.record(1).number = 8;
    // The element was changed directly in the record, so the parity is stale until a notification
    // triggers the recheck. Value 2 does not trigger it, and the old parity stays; value 1 in the
    // next call does, and the parity goes.
    mol.invalidateAtom(1, 2);
    EXPECT_EQ(mol.cis_trans.getParity(1), MoleculeCisTrans::TRANS);
    mol.invalidateAtom(1, 1);
    EXPECT_EQ(mol.cis_trans.getParity(1), 0);
}

} // namespace
} // namespace tarvic
