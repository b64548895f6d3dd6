// Tests of BaseMolecule: lifecycle and edit revision, coordinates, wedges,
// highlighting, atom codes and labels, vacant pi orbitals and the hydrogen
// and error-tolerant getters, over the test subclass and builder.
#include "molecule/base_molecule.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/crc32.h"
#include "graph/filter.h"
#include "molecule/tests/molecule_builder.h"
#include "molecule/tests/test_base_molecule.h"

namespace tarvic
{
namespace
{

using test::atom;
using test::atomNumber;
using test::buildMolecule;
using test::errorOf;
using test::pseudoAtom;
using test::rsite;
using test::templateAtom;
using test::text;

// C-C-O with coordinates, a wedge at the first carbon.
class ChainFixture : public ::testing::Test
{
protected:
    // gtest runs this before each test. The revision table also calls it by hand between cases, so
    // building has to replace whatever the molecule held before, highlighting included.
    void SetUp() override
    {
        // Tests count on these indices: bond 0 is C0-C1 with the wedge starting at atom 0, and
        // bond 1 is C1-O2. Atoms 0 and 2 are left unbonded so that missing-bond paths can be
        // tried.
        buildMolecule(mol, {atom("C").at(0, 0), atom("C").at(1, 0), atom("O").at(2, 0.5f)}, {{0, 1, 1, BOND_UP}, {1, 2, 1}});
    }

    TestMolecule mol;
};

TEST(BaseMoleculeLifecycle, NewMoleculeIsEmptyAtRevisionZero)
{
    TestMolecule mol;
    EXPECT_EQ(0, mol.getEditRevision());
    EXPECT_FALSE(mol.has_xyz);
    EXPECT_EQ(0, mol.vertexCount());

    // Clearing counts as an edit even when there is nothing to clear, so the revision goes from 0
    // to 1 and does not restart.
    mol.clear();
    EXPECT_EQ(1, mol.getEditRevision());
}

TEST(BaseMoleculeLifecycle, HoldersReachTheirOwnMolecule)
{
    TestMolecule first;
    TestMolecule second;
    EXPECT_EQ(&first, &first.stereocenters._getMolecule());
    EXPECT_EQ(&first, &first.cis_trans._getMolecule());
    EXPECT_EQ(&first, &first.allene_stereo._getMolecule());
    // A second molecule shows that the holders point at their owner and not at some shared
    // instance.
    EXPECT_EQ(&second, &second.stereocenters._getMolecule());
}

TEST_F(ChainFixture, ClearEmptiesEverythingAndKeepsCounting)
{
    // Each kind of state checked after clear() is filled first; otherwise the later zero and -1
    // checks would pass on a molecule that had never held anything.
    mol.name.readString("chain", true);
    mol.highlightAtom(1);
    mol.highlightBond(0);
    mol.addAttachmentPoint(1, 2);
    mol.setRSiteAttachmentOrder(0, 1, 0);
    mol.setTemplateAtomAttachmentOrder(0, 1, "Al");
    mol.collection_lines.add("line");
    mol.scsr_option3 = true;
    // Read after the edits above, several of which move the revision themselves, so the difference
    // measures clear() alone.
    int before = mol.getEditRevision();

    mol.clear();

    EXPECT_EQ(before + 1, mol.getEditRevision());
    EXPECT_FALSE(mol.has_xyz);
    EXPECT_EQ(0, mol.vertexCount());
    EXPECT_EQ(0, mol.edgeCount());
    EXPECT_EQ(0, mol.name.size());
    EXPECT_FALSE(mol.hasHighlighting());
    // Bond 0 carried BOND_UP before. With no bonds left, the read still answers 0 and raises no
    // error.
    EXPECT_EQ(0, mol.getBondDirection(0));
    EXPECT_EQ(0, mol.attachmentPointCount());
    // This lookup would have given atom 1 before the clear; -1 means that no neighbour is
    // recorded.
    EXPECT_EQ(-1, mol.getRSiteAttachmentPointByOrder(0, 0));
    EXPECT_EQ(0, mol.template_att_points.size());
    EXPECT_EQ(0, mol.collection_lines.size());
    EXPECT_FALSE(mol.scsr_option3);
    EXPECT_EQ(0, mol.aam_numbers.size());
    EXPECT_EQ(0, mol.reacting_center.size());

    // Indices start from 0 again, with fresh per-atom entries.
    EXPECT_EQ(0, mol.addAtom(6));
    EXPECT_EQ(1, mol.aam_numbers.size());
}

TEST_F(ChainFixture, EditRevisionMovesOnlyWithTheListedOperations)
{
    struct Case
    {
        // The name of the operation, shown by SCOPED_TRACE when a case fails.
        const char* what;
        std::function<void(TestMolecule&)> edit;
        // The exact change expected in the revision, not merely whether it moved.
        int bumps;
    };
    // Zero rows are edits that leave the revision alone, such as wedge changes. clearXyz counts
    // once per atom, giving 3 here. unhighlightAll and removeAttachmentPointsFromAtom count once
    // even though this chain has nothing for them to remove.
    const Case cases[] = {
        {"setBondDirection", [](TestMolecule& m) { m.setBondDirection(1, BOND_DOWN); }, 0},
        {"clearBondDirections", [](TestMolecule& m) { m.clearBondDirections(); }, 0},
        {"clearSGroups", [](TestMolecule& m) { m.clearSGroups(); }, 0},
        {"setAtomXyz", [](TestMolecule& m) { m.setAtomXyz(0, 1, 2, 3); }, 1},
        {"setAtomXyz(Vec3f)", [](TestMolecule& m) { m.setAtomXyz(1, Vec3f(1, 2, 3)); }, 1},
        {"clearXyz over three atoms", [](TestMolecule& m) { m.clearXyz(); }, 3},
        {"addAtom", [](TestMolecule& m) { m.addAtom(6); }, 1},
        {"addBond", [](TestMolecule& m) { m.addBond(0, 2, 1); }, 1},
        {"highlightAtom", [](TestMolecule& m) { m.highlightAtom(2); }, 1},
        {"unhighlightAtom past the array", [](TestMolecule& m) { m.unhighlightAtom(2); }, 0},
        {"unhighlightBond past the array", [](TestMolecule& m) { m.unhighlightBond(1); }, 0},
        {"unhighlightAll", [](TestMolecule& m) { m.unhighlightAll(); }, 1},
        {"addAttachmentPoint", [](TestMolecule& m) { m.addAttachmentPoint(2, 1); }, 1},
        {"removeAttachmentPointsFromAtom with nothing to remove", [](TestMolecule& m) { m.removeAttachmentPointsFromAtom(1); }, 1},
        {"setRSiteAttachmentOrder", [](TestMolecule& m) { m.setRSiteAttachmentOrder(0, 1, 0); }, 1},
        {"setTemplateAtomAttachmentOrder", [](TestMolecule& m) { m.setTemplateAtomAttachmentOrder(0, 1, "Al"); }, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh chain. Without the rebuild, the mark left by the
        // highlightAtom(2) row would make the later unhighlightAtom(2) a real change, and its
        // expected 0 would fail.
        SetUp();
        // Taken after SetUp, because building the molecule moves the revision too.
        int before = mol.getEditRevision();
        c.edit(mol);
        EXPECT_EQ(before + c.bumps, mol.getEditRevision());
    }
}

TEST(BaseMoleculeLifecycle, ClearXyzOfAnEmptyMoleculeKeepsTheRevision)
{
    TestMolecule mol;
    // The flag is set directly because there is no atom to give coordinates to, and setAtomXyz
    // would also count as an edit. clearXyz counts per atom, so zero atoms give zero bumps while
    // the flag is still dropped.
    mol.has_xyz = true;
    mol.clearXyz();
    EXPECT_EQ(0, mol.getEditRevision());
    EXPECT_FALSE(mol.has_xyz);
}

TEST(BaseMoleculeAdders, ReusedIndicesStartWithFreshEntries)
{
    TestMolecule mol;
    buildMolecule(mol, {atom("C").at(1, 1), atom("N").at(2, 2), atom("O")}, {{0, 1, 1}, {1, 2, 1}});
    // Values other than zero, so that anything left in the slot would show up after reuse. Index 1
    // is both the atom and the bond that will be removed and added again.
    mol.aam_numbers[1] = 5;
    mol.inversion[1] = 1;
    mol.exact_change[1] = 1;
    mol.reacting_center[1] = 4;

    // Removing the middle atom takes both of its bonds with it, which frees atom slot 1 as well as
    // bond slot 1 for the two calls below.
    mol.removeVertex(1);
    EXPECT_EQ(1, mol.addAtom(7));
    EXPECT_EQ(1, mol.addBond(1, 2, 1));

    EXPECT_EQ(0, mol.aam_numbers[1]);
    EXPECT_EQ(0, mol.inversion[1]);
    EXPECT_EQ(0, mol.exact_change[1]);
    EXPECT_EQ(0, mol.reacting_center[1]);
    // The removed nitrogen had x = 2, so 0 shows that the coordinates are reset along with the
    // other entries.
    EXPECT_EQ(0.0f, mol.getAtomXyz(1).x);
    // Still three entries: the new atom took over the old slot and did not lengthen the array.
    EXPECT_EQ(3, mol.aam_numbers.size());
}

// ---- coordinates ----

TEST(BaseMoleculeCoordinates, ThresholdIsAThousandth)
{
    struct Case
    {
        float x, y, z;
        bool coord;
        bool zcoord;
    };
    // The first row stays under the limit on all axes, with both signs. The negative rows past it
    // show that the size of a coordinate is compared, not its signed value. hasZCoord looks at z
    // alone, so a large enough x or y leaves it false.
    const Case cases[] = {
        {0.0009f, -0.0009f, 0.0009f, false, false},
        // The float 0.001 lies just above the double 0.001.
        {0.001f, 0, 0, true, false},
        {0.0011f, 0, 0, true, false},
        {0, -0.0011f, 0, true, false},
        {0, 0, 0.0011f, true, true},
        {0, 0, -0.0011f, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
        TestMolecule mol;
        // The first atom has no coordinates, so the checks must go on to the second one to find
        // any.
        buildMolecule(mol, {atom("C"), atom("C").at(c.x, c.y, c.z)}, {});
        EXPECT_EQ(c.coord, BaseMolecule::hasCoord(mol));
        EXPECT_EQ(c.zcoord, BaseMolecule::hasZCoord(mol));
    }
}

TEST_F(ChainFixture, CoordinatesOutsideTheArrayRaiseTheArrayError)
{
    // Index 3 is the first one past the three atoms. The text begins with "array:", as the range
    // check belongs to the coordinate array and not to the molecule.
    EXPECT_EQ("array: invalid index 3 (size=3)", errorOf([&] { mol.getAtomXyz(3); }));
    EXPECT_EQ("array: invalid index 5 (size=3)", errorOf([&] { mol.setAtomXyz(5, 0, 0, 0); }));
}

TEST_F(ChainFixture, CenterPointAveragesTheListedAtoms)
{
    Array<int> atoms;
    // Starts away from zero to show that an empty list makes the call write (0, 0), and does not
    // leave the point as it was or divide by zero.
    Vec2f center(7, 7);
    mol.getAtomsCenterPoint(atoms, center);
    EXPECT_EQ(0.0f, center.x);
    EXPECT_EQ(0.0f, center.y);

    SGroup group;
    group.atoms.push(1);
    group.atoms.push(2);
    // Atoms 1 and 2 lie at (1, 0) and (2, 0.5), so the mean is (3 / 2, 0.5 / 2) = (1.5, 0.25).
    mol.getSGroupAtomsCenterPoint(group, center);
    EXPECT_FLOAT_EQ(1.5f, center.x);
    EXPECT_FLOAT_EQ(0.25f, center.y);
}

// ---- bond directions ----

TEST(BaseMoleculeDirections, GrowOnDemandAndReadZeroPastTheEnd)
{
    TestMolecule mol;
    EXPECT_EQ(0, mol.getBondDirection(3));

    // The molecule has no bonds at all: directions are kept by index and not checked against the
    // graph. Growing to index 7 must fill 0 to 6 with zero, which the loop below reads back.
    mol.setBondDirection(7, BOND_UP);
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(0, mol.getBondDirection(i)) << i;
    EXPECT_EQ(BOND_UP, mol.getBondDirection(7));
    EXPECT_EQ(0, mol.getBondDirection(8));
    EXPECT_EQ(0, mol.getEditRevision());

    mol.clearBondDirections();
    EXPECT_EQ(0, mol.getBondDirection(7));
}

TEST_F(ChainFixture, WedgeIsReportedFromItsBeginAtomOnly)
{
    // Bond 0 was built from atom 0 to atom 1. Asked from atom 1 it gives 0, not a mirrored
    // direction. An unmarked bond also gives 0, while a pair without a bond is an error.
    EXPECT_EQ(BOND_UP, mol.getBondDirection2(0, 1));
    EXPECT_EQ(0, mol.getBondDirection2(1, 0));
    EXPECT_EQ(0, mol.getBondDirection2(1, 2));
    EXPECT_EQ("molecule: getBondDirection2(): can not find bond", errorOf([&] { mol.getBondDirection2(0, 2); }));
}

// ---- highlighting ----

TEST_F(ChainFixture, HighlightArraysGrowOnDemand)
{
    mol.highlightAtom(1);
    EXPECT_FALSE(mol.isAtomHighlighted(0));
    EXPECT_TRUE(mol.isAtomHighlighted(1));
    EXPECT_FALSE(mol.isAtomHighlighted(2));
    EXPECT_EQ(1, mol.countHighlightedAtoms());
    EXPECT_EQ(0, mol.countHighlightedBonds());
    EXPECT_TRUE(mol.hasHighlighting());

    int before = mol.getEditRevision();
    // Atom 2 lies beyond the entries grown so far, so there is nothing to change and the revision
    // stays.
    mol.unhighlightAtom(2);
    EXPECT_EQ(before, mol.getEditRevision());

    mol.unhighlightAtom(1);
    EXPECT_EQ(before + 1, mol.getEditRevision());
    // The answer follows the marks themselves, not the fact that the array was once grown.
    EXPECT_FALSE(mol.hasHighlighting());
}

TEST_F(ChainFixture, FilteredHighlightingBumpsOnceMore)
{
    const int atom_marks[] = {1, 0, 1};
    int before = mol.getEditRevision();
    // Atoms 0 and 2 pass the filter and count once each, and the call adds one more for itself: 2
    // + 1 = 3.
    mol.highlightAtoms(Filter(atom_marks, Filter::EQ, 1));
    EXPECT_EQ(before + 3, mol.getEditRevision());
    EXPECT_EQ(2, mol.countHighlightedAtoms());
    EXPECT_FALSE(mol.isAtomHighlighted(1));

    const int bond_marks[] = {0, 1};
    mol.highlightBonds(Filter(bond_marks, Filter::EQ, 1));
    EXPECT_FALSE(mol.isBondHighlighted(0));
    EXPECT_TRUE(mol.isBondHighlighted(1));
}

TEST_F(ChainFixture, HighlightSubmoleculeMarksImagesOfMarkedOrAllParts)
{
    // sub: N-C with its bond; N maps to atom 2, C to atom 1.
    TestMolecule sub;
    buildMolecule(sub, {atom("N"), atom("C"), atom("S")}, {{0, 1, 1}, {1, 2, 1}});
    // Indexed by atom of sub, giving the atom of mol; -1 means no image. N is sent to the oxygen,
    // so the mapping alone decides and elements are not compared.
    const int mapping[] = {2, 1, -1};

    // With false, only parts highlighted in sub are carried over. Nothing is marked in it yet, so
    // mol stays plain.
    mol.highlightSubmolecule(sub, mapping, false);
    EXPECT_FALSE(mol.hasHighlighting());

    sub.highlightAtom(0);
    sub.highlightBond(1); // its end S has no image
    mol.highlightSubmolecule(sub, mapping, false);
    EXPECT_TRUE(mol.isAtomHighlighted(2));
    EXPECT_FALSE(mol.isAtomHighlighted(1));
    EXPECT_EQ(0, mol.countHighlightedBonds());

    // Drops the marks from the previous call so that the counts below belong to the next one only.
    mol.unhighlightAll();
    // With true, the marks in sub are ignored. Atoms 0 and 1 go to 2 and 1, and bond 0 of sub
    // lands on the bond between them, which is bond 1 of mol.
    mol.highlightSubmolecule(sub, mapping, true);
    EXPECT_EQ(2, mol.countHighlightedAtoms());
    EXPECT_TRUE(mol.isBondHighlighted(1));
    EXPECT_FALSE(mol.isBondHighlighted(0));
}

TEST_F(ChainFixture, HighlightSubmoleculeSkipsImagesWithoutABond)
{
    TestMolecule sub;
    buildMolecule(sub, {atom("C"), atom("O")}, {{0, 1, 1}});
    const int mapping[] = {0, 2}; // atoms 0 and 2 are not bonded here
    // Both atoms are still marked. The bond is skipped quietly because its images are not joined,
    // unlike getBondDirection2, which raises an error for such a pair.
    mol.highlightSubmolecule(sub, mapping, true);
    EXPECT_EQ(2, mol.countHighlightedAtoms());
    EXPECT_EQ(0, mol.countHighlightedBonds());
}

// ---- codes and labels ----

TEST(BaseMoleculeLabels, AtomCodeAndSymbol)
{
    struct Case
    {
        test::AtomRow desc;
        int code;
        const char* symbol;
    };
    // Named atoms get a code above the signed range that wraps to a negative int. R-sites have
    // code 0 whatever their bits, and the symbol lists one name per set bit: 0x5 has bits 0 and 2,
    // hence R1,R3, while bit 31 gives R32 and no bits give a bare R.
    const Case cases[] = {
        {pseudoAtom("Ph"), static_cast<int>(0xB80BA6C1u), "Ph"},
        {templateAtom("Ala"), static_cast<int>(CRC32::get("Ala")), "Ala"},
        {rsite(0x5), 0, "R1,R3"},
        {rsite(0), 0, "R"},
        {rsite(static_cast<int>(0x80000000u)), 0, "R32"},
        {atom("N"), 7, "N"},
        {atom("Cl"), 17, "Cl"},
        {atomNumber(-1), -1, "*"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.symbol);
        TestMolecule mol;
        buildMolecule(mol, {c.desc}, {});
        EXPECT_EQ(c.code, mol.atomCode(0));

        Array<char> out;
        // Old content shows that getAtomSymbol replaces the output and does not append to it.
        out.readString("left over", true);
        mol.getAtomSymbol(0, out);
        // The array keeps the terminating zero as an element, so the expected string needs one as
        // well.
        EXPECT_EQ(std::string(c.symbol) + '\0', text(out));
    }
    EXPECT_EQ(-1207195967, static_cast<int>(0xB80BA6C1u));
}

TEST_F(ChainFixture, BondCodeIsTheOrder)
{
    // Takes the next free bond index, 2, which is read back below.
    mol.addBond(0, 2, 2);
    EXPECT_EQ(1, mol.bondCode(0));
    EXPECT_EQ(2, mol.bondCode(2));
}

// ---- chemistry ----

TEST(BaseMoleculeChemistry, VacantPiOrbitals)
{
    struct Case
    {
        const char* what;
        int group, charge, radical, conn;
        int vacant;
        int lonepairs; // -2: left unwritten
    };
    // The ordinary rows from group 3 up fit four orbitals. Nitrogen has 5 - 3 = 2 free electrons,
    // one pair, and 4 - 3 - 1 = 0 vacant; boron has 3 - 3 = 0 and 4 - 3 = 1 vacant. Magnesium
    // gives 0 although that count would leave two. In the last two rows, 3 - 4 is below zero and
    // five bonds exceed four orbitals, so the result is -1.
    const Case cases[] = {
        {"neutral nitrogen, three bonds", 5, 0, 0, 3, 0, 1},
        {"boron, three bonds", 3, 0, 0, 3, 1, 0},
        {"neutral oxygen, two bonds", 6, 0, 0, 2, 0, 2},
        {"carbocation, three bonds", 4, 1, 0, 3, 1, 0},
        {"carbanion, three bonds", 4, -1, 0, 3, 0, 1},
        {"hydrogen, one bond", 1, 0, 0, 1, 0, 0},
        {"magnesium, two bonds", 2, 0, 0, 2, 0, 0},
        {"free electrons below zero", 3, 0, 0, 4, -1, -2},
        {"more bonds than orbitals", 6, 0, 0, 5, -1, -2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // No real count is negative, so a remaining -2 proves that the -1 results leave the output
        // untouched.
        int lonepairs = -2;
        EXPECT_EQ(c.vacant, BaseMolecule::getVacantPiOrbitals(c.group, c.charge, c.radical, c.conn, &lonepairs));
        EXPECT_EQ(c.lonepairs, lonepairs);
        // The lone pair output is optional, and the result must not depend on it.
        EXPECT_EQ(c.vacant, BaseMolecule::getVacantPiOrbitals(c.group, c.charge, c.radical, c.conn, nullptr));
    }
    // A negative connectivity raises an error, unlike impossible electron counts, which return -1.
    EXPECT_EQ("molecule: invalid connectivity given: -1", errorOf([] { BaseMolecule::getVacantPiOrbitals(4, 0, 0, -1, nullptr); }));
}

TEST(BaseMoleculeChemistry, PossibleTotalHydrogens)
{
    struct Case
    {
        int min_h, max_h, count;
        bool possible;
    };
    // Both bounds are inclusive, and a max_h of -1 means no upper limit, so 100 passes with a
    // minimum of 1.
    const Case cases[] = {
        {1, -1, 0, false}, {1, -1, 1, true}, {1, -1, 100, true}, {1, 3, 3, true}, {1, 3, 4, false}, {2, 2, 2, true},
    };
    TestMolecule mol;
    buildMolecule(mol, {atom("C")}, {});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.min_h) + ".." + std::to_string(c.max_h) + " with " + std::to_string(c.count));
        mol.record(0).min_h = c.min_h;
        mol.record(0).max_h = c.max_h;
        EXPECT_EQ(c.possible, mol.possibleAtomTotalH(0, c.count));
    }
}

TEST(BaseMoleculeChemistry, NoThrowGettersFallBackOnAnyToolkitError)
{
    TestMolecule mol;
    buildMolecule(mol, {atom("C"), atom("N")}, {});
    mol.record(0).valence = 4;
    mol.record(0).radical = 2;
    // This one flag makes both the valence and the radical getter fail for atom 1, as the last two
    // checks show.
    mol.record(1).valence_throws = true;

    // The fallback -7 matches no stored value, so it cannot be mistaken for a real answer.
    EXPECT_EQ(4, mol.getAtomValence_NoThrow(0, -7));
    EXPECT_EQ(2, mol.getAtomRadical_NoThrow(0, -7));
    EXPECT_EQ(-7, mol.getAtomValence_NoThrow(1, -7));
    EXPECT_EQ(-7, mol.getAtomRadical_NoThrow(1, -7));
}

TEST(BaseMoleculeChemistry, CastsOfTheBaseAreRefused)
{
    TestMolecule mol;
    EXPECT_FALSE(mol.isQueryMolecule());
    // The cast is refused although isQueryMolecule() is false, so that answer alone does not mean
    // asMolecule() will work.
    EXPECT_EQ("molecule: casting to molecule is invalid", errorOf([&] { mol.asMolecule(); }));
    EXPECT_EQ("molecule: casting to query molecule is invalid", errorOf([&] { mol.asQueryMolecule(); }));
}

TEST(AromaticityOptionsTest, ConstructorSetsTheDefaults)
{
    // Only the method comes from the argument; the two flags have their own defaults, and these
    // differ.
    AromaticityOptions options(AromaticityOptions::EXTENDED);
    EXPECT_EQ(AromaticityOptions::EXTENDED, options.method);
    EXPECT_TRUE(options.rearomatize_check);
    EXPECT_FALSE(options.require_unique);
}

// ---- fragment attachment points ----

TEST(BaseMoleculeAttachmentPoints, OrdersStartFromOne)
{
    TestMolecule mol;
    buildMolecule(mol, {atom("C"), atom("C"), atom("C"), atom("C")}, {});

    // Adding at order 3 first creates empty lists for orders 1 and 2. The count is therefore the
    // highest order in use, 3, though only one atom is attached.
    mol.addAttachmentPoint(3, 2);
    EXPECT_EQ(3, mol.attachmentPointCount());
    EXPECT_EQ(-1, mol.getAttachmentPoint(1, 0));
    EXPECT_EQ(-1, mol.getAttachmentPoint(2, 0));
    EXPECT_EQ(2, mol.getAttachmentPoint(3, 0));
    EXPECT_EQ(-1, mol.getAttachmentPoint(3, 1));

    EXPECT_EQ("molecule: attachment point order 0 no allowed (should start from 1)", errorOf([&] { mol.addAttachmentPoint(0, 1); }));
    EXPECT_EQ("molecule: attachment point order 0 no allowed (should start from 1)", errorOf([&] { mol.getAttachmentPoint(0, 0); }));
    // Order 4 is stored at index 3, hence the number in the text. An order past the end is an
    // error from the array, while an index past the end of an existing order just gives -1.
    EXPECT_EQ("array: invalid index 3 (size=3)", errorOf([&] { mol.getAttachmentPoint(4, 0); }));

    int before = mol.getEditRevision();
    mol.removeAttachmentPoints();
    EXPECT_EQ(0, mol.attachmentPointCount());
    EXPECT_EQ(before + 1, mol.getEditRevision());
}

TEST(BaseMoleculeAttachmentPoints, IndicesForAnAtomListEveryOccurrence)
{
    TestMolecule mol;
    buildMolecule(mol, {atom("C"), atom("C")}, {});
    mol.addAttachmentPoint(1, 1);
    // The same atom may be added twice to one order. Both entries are kept, so order 1 appears
    // twice in the result.
    mol.addAttachmentPoint(1, 1);
    mol.addAttachmentPoint(2, 0);
    mol.addAttachmentPoint(3, 1);

    Array<int> orders;
    orders.push(99);
    mol.getAttachmentIndicesForAtom(1, orders);
    EXPECT_EQ((std::vector<int>{1, 1, 3}), std::vector<int>(orders.ptr(), orders.ptr() + orders.size()));

    // One call takes a single entry from each order: order 1 drops one of its two and order 3 its
    // only one, which turns {1, 1, 3} into {1}.
    mol.removeAttachmentPointsFromAtom(1);
    mol.getAttachmentIndicesForAtom(1, orders);
    EXPECT_EQ((std::vector<int>{1}), std::vector<int>(orders.ptr(), orders.ptr() + orders.size()));
    mol.getAttachmentIndicesForAtom(0, orders);
    EXPECT_EQ((std::vector<int>{2}), std::vector<int>(orders.ptr(), orders.ptr() + orders.size()));
}

TEST(BaseMoleculeAttachmentPoints, RemovalMovesTheLastAtomIntoTheGap)
{
    struct Case
    {
        int removed;
        std::vector<int> left;
    };
    const Case cases[] = {
        {0, {2, 1}}, // the first of three: (third, second)
        {1, {0, 2}},
        {2, {0, 1}}, // the last one is just dropped
        {3, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.removed);
        TestMolecule mol;
        buildMolecule(mol, {atom("C"), atom("C"), atom("C"), atom("C")}, {});
        for (int a = 0; a < 3; a++)
            mol.addAttachmentPoint(1, a);

        mol.removeAttachmentPointsFromAtom(c.removed);

        std::vector<int> left;
        // An index past the end reads -1, which ends the loop without needing the length of the
        // list.
        for (int i = 0; mol.getAttachmentPoint(1, i) != -1; i++)
            left.push_back(mol.getAttachmentPoint(1, i));
        EXPECT_EQ(c.left, left);
    }
}

// ---- R-sites ----

TEST(BaseMoleculeRSites, AttachmentOrdersCountFromZero)
{
    TestMolecule mol;
    buildMolecule(mol, {rsite(1), atom("C"), atom("N")}, {{0, 1, 1}, {0, 2, 1}});

    EXPECT_EQ(-1, mol.getRSiteAttachmentPointByOrder(0, 0));
    // The arguments are the site, its neighbour and the order. Starting at order 2 leaves orders 0
    // and 1 as gaps that read -1.
    mol.setRSiteAttachmentOrder(0, 2, 2);
    EXPECT_EQ(-1, mol.getRSiteAttachmentPointByOrder(0, 0));
    EXPECT_EQ(-1, mol.getRSiteAttachmentPointByOrder(0, 1));
    EXPECT_EQ(2, mol.getRSiteAttachmentPointByOrder(0, 2));
    EXPECT_EQ(-1, mol.getRSiteAttachmentPointByOrder(0, 5));
    // An atom index that is not in the molecule gives -1 as well, not an error.
    EXPECT_EQ(-1, mol.getRSiteAttachmentPointByOrder(7, 0));

    // Filling the gap at order 0 must leave the neighbour at order 2 in place.
    mol.setRSiteAttachmentOrder(0, 1, 0);
    EXPECT_EQ(1, mol.getRSiteAttachmentPointByOrder(0, 0));
    EXPECT_EQ(2, mol.getRSiteAttachmentPointByOrder(0, 2));
}

TEST(BaseMoleculeRSites, AllowedRGroupsFromTheBits)
{
    struct Case
    {
        unsigned int bits;
        std::vector<int> allowed;
        const char* single; // the answer or the error
    };
    // Bit n stands for R-group n + 1, so 0x4 is group 3 and the top bit is group 32. Rows with the
    // top bit guard against losing it when the bits are held as a signed int.
    const Case cases[] = {
        {0x1u, {1}, "1"},
        {0x4u, {3}, "3"},
        {0x80000000u, {32}, "32"},
        {0x5u, {1, 3}, "molecule: getSingleAllowedRGroup(): multiple r-groups defined on atom #1"},
        {0x80000001u, {1, 32}, "molecule: getSingleAllowedRGroup(): multiple r-groups defined on atom #1"},
        {0u, {}, "molecule: getSingleAllowedRGroup(): no r-groups defined on atom #1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        TestMolecule mol;
        buildMolecule(mol, {atom("C"), rsite(static_cast<int>(c.bits))}, {{0, 1, 1}});

        Array<int> allowed;
        // A leftover entry that getAllowedRGroups has to clear, most visibly when no bit is set
        // and the list must end up empty.
        allowed.push(99);
        mol.getAllowedRGroups(1, allowed);
        EXPECT_EQ(c.allowed, std::vector<int>(allowed.ptr(), allowed.ptr() + allowed.size()));

        std::string single;
        // The number or the error text ends up in one string, so a single column of the table
        // covers both outcomes.
        try
        {
            single = std::to_string(mol.getSingleAllowedRGroup(1));
        }
        catch (BaseMolecule::Error& e)
        {
            single = e.message();
        }
        EXPECT_EQ(c.single, single);
    }
}

TEST(BaseMoleculeRSites, CountRSitesOverUsedAtoms)
{
    TestMolecule mol;
    buildMolecule(mol, {rsite(1), atom("C"), rsite(2), rsite(4)}, {});
    // Leaves R-sites at 0 and 3 with a hole at 2. Counting indices up to vertexCount(), now 3,
    // would miss atom 3 and give 1.
    mol.removeVertex(2);
    EXPECT_EQ(2, mol.countRSites());
}

// ---- template-atom attachment points ----

class TemplateFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildMolecule(mol, {templateAtom("Ala"), atom("C"), atom("N"), templateAtom("Gly"), atom("O")}, {{0, 1, 1}, {0, 2, 1}, {3, 4, 1}});
        // The record of atom 3 goes between the two of atom 0, so lookups have to skip records of
        // other atoms. Both atoms use the name "Al", so the name alone does not identify a record.
        mol.setTemplateAtomAttachmentOrder(0, 1, "Al");
        mol.setTemplateAtomAttachmentOrder(3, 4, "Al");
        mol.setTemplateAtomAttachmentOrder(0, 2, "Br");
    }

    // A name with its terminating zero, as the records keep it.
    const Array<char>& name(const char* text)
    {
        // One buffer is shared by all calls, so the returned reference holds a given name only
        // until the next call.
        _name.readString(text, true);
        return _name;
    }

    TestMolecule mol;

private:
    Array<char> _name;
};

TEST_F(TemplateFixture, RecordsOfOneAtomInSlotOrder)
{
    EXPECT_EQ(2, mol.getTemplateAtomAttachmentPointsCount(0));
    EXPECT_EQ(1, mol.getTemplateAtomAttachmentPointsCount(3));
    EXPECT_EQ(0, mol.getTemplateAtomAttachmentPointsCount(1));

    // The second argument is the position among the records of that atom: position 1 of atom 0 is
    // slot 2, as slot 1 belongs to atom 3. Past the end this lookup gives -1, while the one for
    // the id raises an error.
    EXPECT_EQ(1, mol.getTemplateAtomAttachmentPoint(0, 0));
    EXPECT_EQ(2, mol.getTemplateAtomAttachmentPoint(0, 1));
    EXPECT_EQ(-1, mol.getTemplateAtomAttachmentPoint(0, 2));
    EXPECT_EQ(4, mol.getTemplateAtomAttachmentPoint(3, 0));

    Array<char> id;
    mol.getTemplateAtomAttachmentPointId(0, 1, id);
    EXPECT_EQ(std::string("Br") + '\0', text(id));
    EXPECT_EQ("molecule: attachment point order 2 is out of range (2)", errorOf([&] { mol.getTemplateAtomAttachmentPointId(0, 2, id); }));

    // A freed slot is taken first, so the new record of atom 0 comes first.
    mol.template_att_points.remove(0);
    // Atom 4 is bonded to atom 3 and not to atom 0, so the record is taken without a bond between
    // the pair.
    mol.setTemplateAtomAttachmentOrder(0, 4, "Cx");
    EXPECT_EQ(4, mol.getTemplateAtomAttachmentPoint(0, 0));
    EXPECT_EQ(2, mol.getTemplateAtomAttachmentPoint(0, 1));
}

TEST_F(TemplateFixture, LookupByNameComparesTheTerminatingZero)
{
    EXPECT_EQ(2, mol.getTemplateAtomAttachmentPointById(0, name("Br")));
    EXPECT_EQ(1, mol.getTemplateAtomAttachmentPointById(0, name("Al")));
    EXPECT_EQ(4, mol.getTemplateAtomAttachmentPointById(3, name("Al")));
    EXPECT_EQ(-1, mol.getTemplateAtomAttachmentPointById(3, name("Br")));

    Array<char> without_zero;
    // Two characters against the stored three, so the lookup finds nothing even though the letters
    // agree.
    without_zero.readString("Br", false);
    EXPECT_EQ(-1, mol.getTemplateAtomAttachmentPointById(0, without_zero));
}

TEST_F(TemplateFixture, FlipRepointsMatchingRecordsWithoutARevision)
{
    int before = mol.getEditRevision();
    // A record is repointed when atom, old neighbour and name all match; here "Br" moves from atom
    // 2 to atom 4. Code that watches the revision will not notice the change.
    mol._flipTemplateAtomAttachmentPoint(0, 2, name("Br"), 4);
    mol._flipTemplateAtomAttachmentPoint(0, 1, name("Br"), 3); // no record has both
    EXPECT_EQ(before, mol.getEditRevision());

    // The other record of atom 0 and the record of atom 3 must keep their neighbours.
    EXPECT_EQ(4, mol.getTemplateAtomAttachmentPointById(0, name("Br")));
    EXPECT_EQ(1, mol.getTemplateAtomAttachmentPointById(0, name("Al")));
    EXPECT_EQ(4, mol.getTemplateAtomAttachmentPointById(3, name("Al")));
}

} // namespace
} // namespace tarvic
