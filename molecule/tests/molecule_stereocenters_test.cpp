// Tests of MoleculeStereocenters: pyramids and their normalisation, the
// candidate test, the chiral flag, the embedding check and the updates.
#include "molecule/molecule_stereocenters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/red_black_tree.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
#include "formats/tests/v2000_fixture.h"
#include "io/output.h"
#include "io/scanner.h"
#include "graph/filter.h"
#include "molecule/molecule.h"
#include "molecule/tests/molecule_builder.h"
#include "molecule/tests/stereo_test_molecule.h"

namespace tarvic
{
namespace
{

using test::atom;
using test::buildMolecule;

using test::errorOf;

// True when b is an even permutation of a (the same configuration).
bool sameConfiguration(const int a[4], const int b[4])
{
    // Entry i is the place in a of the value b[i]. For a = (1, 2, 3, 4) and b = (2, 3, 1, 4) this
    // is (1, 2, 0, 3), two exchanges and so the same configuration. Both arrays must hold the same
    // four distinct values, a -1 included, because otherwise an entry is not written.
    int positions[4];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            if (b[i] == a[j])
                positions[i] = j;
    return MoleculeStereocenters::isPyramidMappingRigid(positions);
}

// Returns a copy, so the values stay usable after the holder is cleared or the molecule is built
// anew. The atom must be a centre.
std::vector<int> pyramidOf(const MoleculeStereocenters& holder, int atom_idx)
{
    const int* p = holder.getPyramid(atom_idx);
    return {p[0], p[1], p[2], p[3]};
}

// Two carbon centres, 0 with neighbours 1-4 and 5 with neighbours 6-9.
void buildTwoCentres(StereoTestMolecule& mol)
{
    // The two stars share no bond. Bonds 0 to 3 belong to centre 0 and bonds 4 to 7 to centre 5.
    buildMolecule(mol, {atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C")},
                  {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {5, 6, 1}, {5, 7, 1}, {5, 8, 1}, {5, 9, 1}});
}

TEST(MoleculeStereocentersTest, PyramidFromNeighboursIsSortedAndInverted)
{
    StereoTestMolecule mol;
    buildMolecule(mol, {atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C")},
                  {{0, 7, 1}, {0, 2, 1}, {0, 5, 1}, {0, 1, 1}});

    // The bonds were listed as 7, 2, 5, 1, but the pyramid comes out in rising order of the atom
    // index.
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, false);
    EXPECT_EQ(pyramidOf(mol.stereocenters, 0), (std::vector<int>{1, 2, 5, 7}));

    // The record has to go first, as a second add for the same atom raises.
    mol.stereocenters.clear();
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, true);
    // Inversion exchanges slots 1 and 2 of the sorted pyramid. One exchange is an odd permutation,
    // which is the mirror image.
    EXPECT_EQ(pyramidOf(mol.stereocenters, 0), (std::vector<int>{1, 5, 2, 7}));
}

TEST(MoleculeStereocentersTest, PlainHydrogenOfFourNeighbourCentreGoesToSlotThreeBeforeSorting)
{
    StereoTestMolecule mol;
    buildMolecule(mol, {atom("C"), atom("H"), atom("C"), atom("C"), atom("C"), atom("H")},
                  {{0, 1, 1}, {0, 4, 1}, {0, 3, 1}, {0, 2, 1}});
    // The neighbours are met as 1, 4, 3, 2. Sorting then puts hydrogen 1 first, so the stored
    // pyramid does not show which substituent is the hydrogen. Atom 5 is not bonded to the centre
    // and plays no part.
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, false);
    EXPECT_EQ(pyramidOf(mol.stereocenters, 0), (std::vector<int>{1, 2, 3, 4}));

    // A second plain hydrogen has no slot.
    buildMolecule(mol, {atom("C"), atom("H"), atom("H"), atom("C"), atom("C")}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}});
    EXPECT_EQ(errorOf([&] { mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, false); }),
              "stereocenters: restorePyramid(): extra hydrogen");
}

TEST(MoleculeStereocentersTest, MoveMinimalToEndKeepsConfiguration)
{
    // The smallest value starts in each of the four slots in some row or is already last; -1
    // counts as smaller than any atom index.
    const int cases[][4] = {{5, -1, 3, 8}, {-1, 5, 3, 8}, {5, 3, 8, -1}, {9, 4, 7, 2}, {2, 9, 4, 7}};
    for (const auto& input : cases)
    {
        SCOPED_TRACE(testing::Message() << input[0] << "," << input[1] << "," << input[2] << "," << input[3]);
        int pyramid[4] = {input[0], input[1], input[2], input[3]};
        MoleculeStereocenters::moveMinimalToEnd(pyramid);
        int minimal = std::min(std::min(input[0], input[1]), std::min(input[2], input[3]));
        EXPECT_EQ(pyramid[3], minimal);
        // A plain shift would not do: (2, 9, 4, 7) to (9, 4, 7, 2) takes three exchanges and
        // mirrors the centre. An allowed result is (4, 9, 7, 2), which takes two.
        EXPECT_TRUE(sameConfiguration(input, pyramid));
    }
}

TEST(MoleculeStereocentersTest, PyramidErrors)
{
    StereoTestMolecule mol;
    buildTwoCentres(mol);
    // An empty slot may be given only as the fourth; here it is the second.
    const int missing[4] = {1, -1, 3, 4};
    EXPECT_EQ(errorOf([&] { mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, missing); }),
              "stereocenters: stereocenter (0) pyramid must have at least 3 atoms");

    // All four slots hold atoms, so there is no -1 to move, and the method raises instead of
    // leaving the pyramid as it is.
    int no_h[4] = {1, 2, 3, 4};
    EXPECT_EQ(errorOf([&] { MoleculeStereocenters::moveImplicitHydrogenToEnd(no_h); }),
              "stereocenters: moveImplicitHydrogenToEnd(): no implicit hydrogen");
    int pyramid[4] = {1, 2, 3, -1};
    EXPECT_EQ(errorOf([&] { MoleculeStereocenters::moveElementToEnd(pyramid, 2); }),
              "stereocenters: moveElementToEnd(): internal error");
    // With ranks, only three or four substituents have a handedness to compare.
    const int ranks[2] = {0, 1};
    EXPECT_EQ(errorOf([&] { MoleculeStereocenters::isPyramidMappingRigid(pyramid, 2, ranks); }),
              "stereocenters: IsPyramidMappingRigid: size = 2");

    const int full[4] = {1, 2, 3, 4};
    // Atom 0 can still be added, so the refused call above left no record behind.
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, full);
    EXPECT_EQ(errorOf([&] { mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, full); }),
              "red-black tree: insert(): key already present");
    // Records are kept by atom index in a red-black tree. A repeated or missing key is reported by
    // the tree itself, with its own prefix in place of "stereocenters: ".
    EXPECT_EQ(errorOf([&] { mol.stereocenters.remove(5); }), "red-black tree: remove(): key not found");
    EXPECT_EQ(errorOf([&] { mol.stereocenters.getGroup(5); }), "red-black tree: at(): key not found");
}

TEST(MoleculeStereocentersTest, RankedRigidityOfThreeAndFour)
{
    // The pyramid holds indices into the ranks. Rising ranks need no exchange and count as rigid;
    // 20, 10, 30, 40 needs one and does not.
    const int pyramid[4] = {0, 1, 2, 3};
    const int even[4] = {10, 20, 30, 40};
    const int odd[4] = {20, 10, 30, 40};
    EXPECT_TRUE(MoleculeStereocenters::isPyramidMappingRigid(pyramid, 4, even));
    EXPECT_FALSE(MoleculeStereocenters::isPyramidMappingRigid(pyramid, 4, odd));
    // Three ranks: rotations keep, one exchange inverts.
    const int rotated[3] = {30, 10, 20};
    // 30, 10, 20 is sorted by two exchanges and 10, 30, 20 by one. With size 3 the last pyramid
    // slot is not compared, so the same pyramid array serves both sizes.
    const int exchanged[3] = {10, 30, 20};
    EXPECT_TRUE(MoleculeStereocenters::isPyramidMappingRigid(pyramid, 3, rotated));
    EXPECT_FALSE(MoleculeStereocenters::isPyramidMappingRigid(pyramid, 3, exchanged));
}

TEST(MoleculeStereocentersTest, SortByMappingPutsUnmappedLastAndCountsExchanges)
{
    struct Case
    {
        // Indexed by atom; -1 marks an atom without an image.
        int mapping[4];
        // Holds the atoms themselves, ordered by their images, not the images.
        std::vector<int> sorted;
        // True when the sort took an even number of exchanges, counted from the pyramid in which
        // the unmapped atom has already become -1.
        bool rigid;
    };
    // Atom 1 is unmapped in every case, so the pyramid starts as (0, -1, 2, 3).
    const Case cases[] = {
        {{3, -1, 0, 1}, {2, 3, 0, -1}, true},
        {{1, -1, 0, 2}, {2, 0, 3, -1}, false},
        {{0, -1, 1, 2}, {0, 2, 3, -1}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mapping[0] << "," << c.mapping[2] << "," << c.mapping[3]);
        int pyramid[4] = {0, 1, 2, 3};
        // The pyramid is rewritten in place. For the first row, atoms 2, 3 and 0 have the images
        // 0, 1 and 3, so (0, -1, 2, 3) becomes (2, 3, 0, -1): two exchanges, rigid. The second row
        // gives (2, 0, 3, -1) after three exchanges, so it is not rigid.
        bool rigid = MoleculeStereocenters::isPyramidMappingRigid_Sort(pyramid, c.mapping);
        EXPECT_EQ((std::vector<int>{pyramid[0], pyramid[1], pyramid[2], pyramid[3]}), c.sorted);
        EXPECT_EQ(rigid, c.rigid);
    }
}

TEST(MoleculeStereocentersTest, CandidateTable)
{
    struct Case
    {
        const char* name;
        std::vector<test::AtomRow> atoms;
        std::vector<test::BondRow> bonds;
        bool expected;
        // These two expectations count only in rows with expected true; for the others the test
        // does not look at the flags.
        bool implicit_h;
        bool lone_pair;
    };
    // A fourth substituent that is not drawn is a hydrogen at carbon and a lone pair at the
    // neutral nitrogen and the sulfoxide's sulfur. A double bond rules out carbon but not that
    // sulfur. Order 4 is the aromatic bond and rules the centre out, as does a triple bond.
    const std::vector<Case> cases = {
        {"carbon with three neighbours", {atom("C"), atom("C"), atom("O"), atom("N")}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}, true, true, false},
        {"carbon with four", {atom("C"), atom("C"), atom("O"), atom("N"), atom("F")}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}}, true, false, false},
        {"neutral nitrogen, three single bonds", {atom("N"), atom("C"), atom("O"), atom("C")}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}, true, false, true},
        {"aromatic bond", {atom("C"), atom("C"), atom("O"), atom("N")}, {{0, 1, 4}, {0, 2, 1}, {0, 3, 1}}, false, false, false},
        {"triple bond", {atom("C"), atom("C"), atom("O"), atom("N")}, {{0, 1, 3}, {0, 2, 1}, {0, 3, 1}}, false, false, false},
        {"carbon with a double bond", {atom("C"), atom("C"), atom("O"), atom("N")}, {{0, 1, 2}, {0, 2, 1}, {0, 3, 1}}, false, false, false},
        {"sulfoxide", {atom("S"), atom("O"), atom("C"), atom("C")}, {{0, 1, 2}, {0, 2, 1}, {0, 3, 1}}, true, false, true},
        {"two neighbours", {atom("C"), atom("C"), atom("O")}, {{0, 1, 1}, {0, 2, 1}}, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StereoTestMolecule mol;
        mol.clear();
        for (const auto& a : c.atoms)
            mol.addAtom(a.number);
        for (const auto& b : c.bonds)
            mol.addBond(b.beg, b.end, b.order);
        // Both flags start as true, so a row that expects false proves that the method writes
        // them.
        bool implicit_h = true, lone_pair = true;
        EXPECT_EQ(mol.stereocenters.isPossibleStereocenter(0, &implicit_h, &lone_pair), c.expected);
        if (c.expected)
        {
            EXPECT_EQ(implicit_h, c.implicit_h);
            EXPECT_EQ(lone_pair, c.lone_pair);
        }
    }
}

TEST(MoleculeStereocentersTest, ChiralFlag)
{
    using S = MoleculeStereocenters;
    struct Case
    {
        // A type of 0 means that the atom gets no centre at all.
        int type0, type1;
        bool expected;
    };
    // The flag needs an ABS centre. An ANY centre beside it does no harm, but an AND centre takes
    // the flag away, and AND, OR or ANY centres without an ABS one do not set it.
    const Case cases[] = {
        {0, 0, false}, {S::STEREO_AND, 0, false}, {S::STEREO_OR, 0, false}, {S::STEREO_ANY, S::STEREO_ANY, false},
        {S::STEREO_ABS, S::STEREO_ANY, true}, {S::STEREO_ABS, S::STEREO_AND, false}, {S::STEREO_ABS, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type0 << " " << c.type1);
        StereoTestMolecule mol;
        buildTwoCentres(mol);
        if (c.type0 != 0)
            mol.stereocenters.add(0, c.type0, 1, false);
        if (c.type1 != 0)
            mol.stereocenters.add(5, c.type1, 1, false);
        EXPECT_EQ(mol.isChrial(), c.expected);
    }
}

TEST(MoleculeStereocentersTest, SameGroupAndGroupLists)
{
    using S = MoleculeStereocenters;
    StereoTestMolecule mol;
    buildTwoCentres(mol);
    mol.stereocenters.add(0, S::STEREO_AND, 2, false);
    mol.stereocenters.add(5, S::STEREO_AND, 2, false);
    EXPECT_TRUE(mol.stereocenters.sameGroup(0, 5));
    // Two atoms that are both no centres count as the same group, whereas a centre and a plain
    // atom do not.
    EXPECT_TRUE(mol.stereocenters.sameGroup(1, 2));
    EXPECT_FALSE(mol.stereocenters.sameGroup(0, 1));
    EXPECT_TRUE(mol.stereocenters.haveAllAndAny());
    // Only the number changes and both centres stay AND, yet haveAllAndAny turns false: two AND
    // groups are not one.
    mol.stereocenters.setGroup(5, 3);
    EXPECT_FALSE(mol.stereocenters.sameGroup(0, 5));
    EXPECT_FALSE(mol.stereocenters.haveAllAndAny());
    Array<int> groups;
    mol.stereocenters.getAndGroups(groups);
    // Stops here on a wrong size, before the entries are read. Each group number is listed once,
    // the lower one first.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0], 2);
    EXPECT_EQ(groups[1], 3);
}

// The check of a query with centres at atoms 0 and 5 against the same
// structure as target, identity mapping.
struct CheckCase
{
    const char* name;
    int q0, q5;      // query types, 0 = no centre
    int g0, g5;      // query groups
    int t0, t5;      // target types
    int tg0, tg5;    // target groups
    // An inverted pyramid is the straight one with its first two atoms exchanged.
    bool inv0, inv5; // target pyramid inverted
    bool expected;
};

TEST(MoleculeStereocentersTest, CheckSubTable)
{
    using S = MoleculeStereocenters;
    const int A = S::STEREO_ABS, N = S::STEREO_AND, O = S::STEREO_OR, Y = S::STEREO_ANY;
    // ABS must find a target centre of the same hand. ANY asks for nothing, not even a centre. An
    // AND query accepts OR and ABS targets in either hand, while an OR query refuses an AND
    // target. The centres of one AND group must all be kept or all be inverted, and must meet
    // targets of one type and one group. Centres in separate AND groups are judged apart, so one
    // may be inverted alone.
    const CheckCase cases[] = {
        {"empty holders", 0, 0, 0, 0, 0, 0, 0, 0, false, false, true},
        {"abs kept", A, 0, 0, 0, A, 0, 0, 0, false, false, true},
        {"abs inverted", A, 0, 0, 0, A, 0, 0, 0, true, false, false},
        {"abs onto no centre", A, 0, 0, 0, 0, 0, 0, 0, false, false, false},
        {"any never constrains", Y, 0, 0, 0, A, 0, 0, 0, true, false, true},
        {"any onto no centre", Y, 0, 0, 0, 0, 0, 0, 0, false, false, true},
        {"or onto and", O, 0, 1, 0, N, 0, 1, 0, false, false, false},
        {"and onto or", N, 0, 1, 0, O, 0, 1, 0, false, false, true},
        {"and onto abs", N, 0, 1, 0, A, 0, 0, 0, false, false, true},
        {"and onto abs inverted", N, 0, 1, 0, A, 0, 0, 0, true, false, true},
        {"and group one kept one inverted", N, N, 1, 1, A, A, 0, 0, false, true, false},
        {"and group both inverted", N, N, 1, 1, A, A, 0, 0, true, true, true},
        {"and group onto mixed target types", N, N, 1, 1, A, N, 0, 1, false, false, false},
        {"and group onto two target groups", N, N, 1, 1, N, N, 1, 2, false, false, false},
        {"two and groups apart", N, N, 1, 2, A, A, 0, 0, false, true, true},
    };
    for (const CheckCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        StereoTestMolecule query, target;
        buildTwoCentres(query);
        buildTwoCentres(target);
        const int p0[4] = {1, 2, 3, 4}, p0i[4] = {2, 1, 3, 4};
        const int p5[4] = {6, 7, 8, 9}, p5i[4] = {7, 6, 8, 9};
        // The pyramids are given outright, so the hand does not depend on the order of the bonds.
        if (c.q0 != 0)
            query.stereocenters.add(0, c.q0, c.g0, p0);
        if (c.q5 != 0)
            query.stereocenters.add(5, c.q5, c.g5, p5);
        if (c.t0 != 0)
            target.stereocenters.add(0, c.t0, c.tg0, c.inv0 ? p0i : p0);
        if (c.t5 != 0)
            target.stereocenters.add(5, c.t5, c.tg5, c.inv5 ? p5i : p5);
        // Every atom maps to itself, so only types, groups and hands decide the result.
        const int mapping[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        EXPECT_EQ(MoleculeStereocenters::checkSub(query.stereocenters, target.stereocenters, mapping, false), c.expected);
    }
}

TEST(MoleculeStereocentersTest, CheckSubSkipsUnmappedAndFilteredCentres)
{
    StereoTestMolecule query, target;
    buildTwoCentres(query);
    buildTwoCentres(target);
    const int p0[4] = {1, 2, 3, 4}, p0i[4] = {2, 1, 3, 4};
    // The two centres are mirror images, so the check fails as soon as this centre is looked at.
    // The two true results below can only come from skipping it.
    query.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, p0);
    target.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, p0i);
    // Atom 0 itself has no image, so its centre is left out of the comparison.
    const int unmapped[10] = {-1, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_TRUE(MoleculeStereocenters::checkSub(query.stereocenters, target.stereocenters, unmapped, false));

    const int mapping[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(MoleculeStereocenters::checkSub(query.stereocenters, target.stereocenters, mapping, false));
    // Only atom 0 has the value 1, so the filter "not equal to 1" leaves out just the centre.
    const int hidden[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Filter filter(hidden, Filter::NEQ, 1);
    EXPECT_TRUE(MoleculeStereocenters::checkSub(query.stereocenters, target.stereocenters, mapping, false, &filter));
}

TEST(MoleculeStereocentersTest, QueryImplicitHydrogenTakesTargetHydrogenSlot)
{
    StereoTestMolecule query, target;
    buildMolecule(query, {atom("C"), atom("C"), atom("O"), atom("N")}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}});
    buildMolecule(target, {atom("C"), atom("C"), atom("O"), atom("N"), atom("H")}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}});
    // The query centre has three drawn neighbours and an empty fourth slot for its implicit
    // hydrogen.
    const int q[4] = {1, 2, 3, -1};
    query.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, q);
    // One entry for each query atom. Target atom 4, the explicit hydrogen, is nobody's image, so
    // the check has to find it through the target's pyramid.
    const int mapping[4] = {0, 1, 2, 3};

    // Hydrogen 4 stands where the query has -1, and the other three agree, so the hands are equal.
    const int same[4] = {1, 2, 3, 4};
    target.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, same);
    EXPECT_TRUE(MoleculeStereocenters::checkSub(query.stereocenters, target.stereocenters, mapping, false));

    target.stereocenters.clear();
    // With 4 again matched to -1, atoms 1 and 2 are exchanged, which is the mirror image.
    const int inverted[4] = {2, 1, 3, 4};
    target.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, inverted);
    EXPECT_FALSE(MoleculeStereocenters::checkSub(query.stereocenters, target.stereocenters, mapping, false));
}

TEST(MoleculeStereocentersTest, UnmappedNonHydrogenSubstituentFailsAbsButRaisesInGroup)
{
    StereoTestMolecule query, target;
    buildTwoCentres(query);
    buildTwoCentres(target);
    const int p0[4] = {1, 2, 3, 4};
    target.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, p0);
    // Query atom 4, a carbon bonded to the centre, has no image. Unlike a hydrogen, it cannot be
    // taken as the target's remaining substituent.
    const int mapping[10] = {0, 1, 2, 3, -1, 5, 6, 7, 8, 9};

    query.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, p0);
    // For an ABS centre this is an ordinary mismatch and gives false.
    EXPECT_FALSE(MoleculeStereocenters::checkSub(query.stereocenters, target.stereocenters, mapping, false));

    // With the same mapping and pyramids, the change to an AND group alone turns the answer false
    // into an exception, so callers that check groups have to be ready for both.
    query.stereocenters.setType(0, MoleculeStereocenters::STEREO_AND, 1);
    // The 6 in the message is the atomic number of carbon, not an atom index.
    EXPECT_EQ(errorOf([&] { MoleculeStereocenters::checkSub(query.stereocenters, target.stereocenters, mapping, false); }),
              "stereocenters: unmapped non-hydrogen atom (atom number 6)");
}

TEST(MoleculeStereocentersTest, AutomorphismKeepsOrInvertsCentre)
{
    StereoTestMolecule mol;
    buildTwoCentres(mol);
    const int p0[4] = {1, 2, 3, 4};
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, p0);
    // Atoms 1, 2 and 3 go round in a ring, which is two exchanges and keeps the hand. The map
    // below exchanges only 1 and 2 and inverts it.
    const int rotation[10] = {0, 2, 3, 1, 4, 5, 6, 7, 8, 9};
    const int exchange[10] = {0, 2, 1, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_TRUE(MoleculeStereocenters::isAutomorphism(mol, rotation));
    EXPECT_FALSE(MoleculeStereocenters::isAutomorphism(mol, exchange));
}

TEST(MoleculeStereocentersTest, RemovingNeighboursOfPlainCentre)
{
    StereoTestMolecule mol;
    buildTwoCentres(mol);
    const int p0[4] = {1, 2, 3, 4};
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, p0);

    Array<int> removed;
    removed.push(1);
    // The records are updated first and the vertex is removed afterwards, so the atom and its
    // bonds are still in the graph during the update.
    mol.stereocenters.removeAtoms(removed);
    mol.removeVertex(1);
    ASSERT_TRUE(mol.stereocenters.exists(0));
    const int* pyramid = mol.stereocenters.getPyramid(0);
    // The lost atom leaves a -1, which is moved to the last slot without changing the hand.
    EXPECT_EQ(pyramid[3], -1);
    // (-1, 2, 3, 4) may become (3, 2, 4, -1), two exchanges, but not (2, 3, 4, -1), which takes
    // three and would be the mirror image.
    const int expected_before[4] = {-1, 2, 3, 4};
    EXPECT_TRUE(sameConfiguration(expected_before, pyramid));

    removed.clear();
    // The pyramid has room for a single empty slot. A second lost neighbour leaves two known
    // substituents, and the record is dropped.
    removed.push(3);
    mol.stereocenters.removeAtoms(removed);
    EXPECT_FALSE(mol.stereocenters.exists(0));
}

TEST(MoleculeStereocentersTest, RemovedCentreLeavesNeighbourPyramids)
{
    // Centres 0 (neighbours 1, 2, 3, 5) and 5 (neighbours 0, 6, 7, 8).
    StereoTestMolecule mol;
    buildMolecule(mol, {atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C")},
                  {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 5, 1}, {5, 6, 1}, {5, 7, 1}, {5, 8, 1}});
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, false);
    mol.stereocenters.add(5, MoleculeStereocenters::STEREO_ABS, 0, false);

    Array<int> removed;
    // Atom 0 is both a centre and a neighbour of centre 5. Its own record goes, and in the other
    // pyramid its index must be replaced.
    removed.push(0);
    mol.stereocenters.removeAtoms(removed);
    EXPECT_FALSE(mol.stereocenters.exists(0));
    ASSERT_TRUE(mol.stereocenters.exists(5));
    std::vector<int> pyramid = pyramidOf(mol.stereocenters, 5);
    EXPECT_EQ(pyramid[3], -1);
    // A leftover 0 would point to an atom that is being removed.
    for (int p : pyramid)
        EXPECT_NE(p, 0);
}

TEST(MoleculeStereocentersTest, QueryCentreLosingDefiniteCarbonIsDropped)
{
    struct Case
    {
        const char* lost;
        bool kept;
    };
    // In a query, a lost carbon would leave a substituent that is no longer stated, so the centre
    // is given up. A lost hydrogen can be carried on as an implicit one. In the plain molecule of
    // the test above, a lost carbon keeps the centre.
    const Case cases[] = {{"C", false}, {"H", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lost);
        StereoTestMolecule mol;
        // Set before the atoms are built, because it decides how the lost atom is treated.
        mol.query = true;
        buildMolecule(mol, {atom("C"), atom("C"), atom("O"), atom("N"), atom(c.lost)}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}});
        const int p0[4] = {1, 2, 3, 4};
        mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, p0);
        Array<int> removed;
        removed.push(4);
        mol.stereocenters.removeAtoms(removed);
        EXPECT_EQ(mol.stereocenters.exists(0), c.kept);
        if (c.kept)
        {
            // The hydrogen was already in the last slot, so the other three keep their places.
            EXPECT_EQ(pyramidOf(mol.stereocenters, 0), (std::vector<int>{1, 2, 3, -1}));
        }
    }
}

TEST(MoleculeStereocentersTest, RemovingBondUpdatesBothEnds)
{
    StereoTestMolecule mol;
    buildTwoCentres(mol);
    const int p0[4] = {1, 2, 3, 4};
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, p0);
    Array<int> bonds;
    // Only atom 0 has a record. The other end, atom 2, is no centre and is passed over without an
    // error.
    bonds.push(mol.findEdgeIndex(0, 2));
    mol.stereocenters.removeBonds(bonds);
    // The slot of atom 2 becomes empty; the comparison allows any even rearrangement of the rest.
    const int expected[4] = {1, -1, 3, 4};
    EXPECT_TRUE(sameConfiguration(expected, mol.stereocenters.getPyramid(0)));
}

TEST(MoleculeStereocentersTest, FlipBondAndUnfoldedHydrogen)
{
    StereoTestMolecule mol;
    buildTwoCentres(mol);
    const int full[4] = {1, 2, 3, 4};
    // Atom 5 has four bonds in the graph, but its record names three of them, which leaves the
    // free slot for the flip below.
    const int partial[4] = {6, 7, 8, -1};
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, full);
    mol.stereocenters.add(5, MoleculeStereocenters::STEREO_ABS, 0, partial);

    // A bond of 4 would move onto 0, whose pyramid is full.
    EXPECT_EQ(errorOf([&] { mol.stereocenters.flipBond(4, 9, 0); }),
              "stereocenters: Bad bond flipping. Stereocenter pyramid is already full");

    // The bond 1-0 moves to 5: 0 loses 1, 5 gains it in its free slot.
    mol.stereocenters.flipBond(1, 0, 5);
    // Giving up neighbour 1 leaves an empty slot, moved to the end. The registration of atom 9
    // below relies on it.
    EXPECT_EQ(mol.stereocenters.getPyramid(0)[3], -1);
    EXPECT_EQ(pyramidOf(mol.stereocenters, 5), (std::vector<int>{6, 7, 8, 1}));

    // The flip has just filled the last slot of centre 5, so there is no implicit hydrogen left to
    // unfold.
    EXPECT_EQ(errorOf([&] { mol.stereocenters.registerUnfoldedHydrogen(5, 9); }),
              "stereocenters: cannot unfold hydrogens for stereocenter without implicit hydrogens");
    // Atom 3 is no centre, and the call passes without an error.
    mol.stereocenters.registerUnfoldedHydrogen(3, 9);
    mol.stereocenters.registerUnfoldedHydrogen(0, 9);
    EXPECT_EQ(mol.stereocenters.getPyramid(0)[3], 9);
}

TEST(MoleculeStereocentersTest, BuildOnSubmoleculeThroughMapping)
{
    StereoTestMolecule super;
    // The two wedges point up to atom 1 and down to atom 4, so the test can tell which of them
    // reached the copy.
    buildMolecule(super, {atom("C"), atom("C"), atom("O"), atom("N"), atom("F")},
                  {{0, 1, 1, BOND_UP}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1, BOND_DOWN}});
    super.stereocenters.add(0, MoleculeStereocenters::STEREO_AND, 3, false);

    struct Case
    {
        const char* name;
        bool bond_to_1; // the copy has the bond 0-1
        // Gives the atom of the copy for each atom of the source, or -1 where it was left out.
        int mapping[5];
        bool kept;
    };
    const Case cases[] = {
        {"all kept", true, {0, 1, 2, 3, 4}, true},
        {"one substituent lost", true, {0, -1, 2, 3, 4}, true},
        {"two lost", true, {0, -1, -1, 3, 4}, false},
        {"wedged pair not bonded", false, {0, 1, 2, 3, 4}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StereoTestMolecule sub;
        // The bond 0-1 comes last here but first in the source: bond 0 there is bond 3 or absent
        // here. Directions therefore have to be carried over by atom pairs, not by bond index.
        buildMolecule(sub, {atom("C"), atom("C"), atom("O"), atom("N"), atom("F")}, {{0, 2, 1}, {0, 3, 1}, {0, 4, 1}});
        if (c.bond_to_1)
            sub.addBond(0, 1, 1);
        // In the last row the source has a wedge on 0-1 and both atoms are mapped, but the copy
        // has no such bond. This must be passed over, not raise.
        EXPECT_EQ(errorOf([&] { sub.stereocenters.buildOnSubmolecule(super.stereocenters, c.mapping); }), "no error");
        ASSERT_EQ(sub.stereocenters.exists(0), c.kept);
        if (!c.kept)
        {
            // With two substituents unmapped the centre is not copied, and its wedges must not be
            // copied either, although the bond 0-4 exists.
            EXPECT_EQ(sub.getBondDirection(sub.findEdgeIndex(0, 4)), 0);
            continue;
        }
        EXPECT_EQ(sub.stereocenters.getType(0), MoleculeStereocenters::STEREO_AND);
        EXPECT_EQ(sub.stereocenters.getGroup(0), 3);
        EXPECT_EQ(sub.getBondDirection(sub.findEdgeIndex(0, 4)), BOND_DOWN);
        int edge1 = sub.findEdgeIndex(0, 1);
        // The wedge to atom 1 can be expected only when the bond exists and the atom is mapped.
        if (edge1 != -1 && c.mapping[1] != -1)
        {
            EXPECT_EQ(sub.getBondDirection(edge1), BOND_UP);
        }
        const int* pyramid = sub.stereocenters.getPyramid(0);
        const int* original = super.stereocenters.getPyramid(0);
        int expected[4];
        // The source pyramid is (1, 2, 3, 4). Where atom 1 is unmapped or not bonded in the copy,
        // (-1, 2, 3, 4) is expected.
        for (int k = 0; k < 4; k++)
            expected[k] = (original[k] == 1 && (!c.bond_to_1 || c.mapping[1] == -1)) ? -1 : original[k];
        EXPECT_TRUE(sameConfiguration(expected, pyramid));
    }
}

TEST(StereocentersOptionsTest, ResetClearsAllSwitches)
{
    // A fresh object has all three switches off, and reset must bring back the same state.
    StereocentersOptions options;
    EXPECT_FALSE(options.ignore_errors || options.bidirectional_mode || options.detect_haworth_projection);
    options.ignore_errors = options.bidirectional_mode = options.detect_haworth_projection = true;
    options.reset();
    EXPECT_FALSE(options.ignore_errors || options.bidirectional_mode || options.detect_haworth_projection);
}

// ---- perception from wedges and wedge marking ----

struct DrawnNeighbour
{
    const char* symbol;
    float angle_deg; // direction from the centre; length 1
    int direction;   // wedge at the centre's end, negative: at the neighbour's
};

// Centre 0 (element centre_symbol at the origin) with the listed neighbours
// 1, 2, ...; bond i-1 joins 0 and i.
void buildDrawnCentre(StereoTestMolecule& mol, const char* centre_symbol, std::initializer_list<DrawnNeighbour> neighbours)
{
    // Emptying first lets a test draw several centres with one molecule, without the records of
    // the last one.
    mol.clear();
    mol.addAtom(Element::fromString(centre_symbol));
    mol.setAtomXyz(0, 0, 0, 0);
    for (const DrawnNeighbour& n : neighbours)
    {
        int idx = mol.addAtom(Element::fromString(n.symbol));
        float rad = n.angle_deg * 3.14159265f / 180.0f;
        mol.setAtomXyz(idx, cosf(rad), sinf(rad), 0);
        // A wedge belongs to the first end of its bond, so a negative direction creates the bond
        // from the neighbour to the centre.
        int edge = n.direction < 0 ? mol.addBond(idx, 0, 1) : mol.addBond(0, idx, 1);
        // The sign has only chosen the end; the bond stores the positive value.
        if (n.direction != 0)
            mol.setBondDirection(edge, n.direction < 0 ? -n.direction : n.direction);
    }
    mol.has_xyz = true;
}

std::vector<int> perceive(StereoTestMolecule& mol, const StereocentersOptions& options)
{
    // One entry for each bond index, all zero. buildFromBonds sets 1 for the bonds whose direction
    // it used.
    std::vector<int> sensible(mol.edgeEnd(), 0);
    mol.stereocenters.buildFromBonds(options, sensible.data());
    return sensible;
}

TEST(MoleculeStereocentersPerceptionTest, WedgeAtThreeNeighbourCarbon)
{
    StereoTestMolecule mol;
    StereocentersOptions options;
    buildDrawnCentre(mol, "C", {{"C", 0, BOND_UP}, {"C", 120, 0}, {"C", 240, 0}});
    // Only the wedged bond counts as used.
    EXPECT_EQ(perceive(mol, options), (std::vector<int>{1, 0, 0}));
    ASSERT_TRUE(mol.stereocenters.exists(0));
    EXPECT_EQ(mol.stereocenters.getType(0), MoleculeStereocenters::STEREO_ABS);
    EXPECT_EQ(mol.stereocenters.getGroup(0), 1);
    std::vector<int> up = pyramidOf(mol.stereocenters, 0);
    // With three neighbours the implicit hydrogen takes the last slot.
    EXPECT_EQ(up[3], -1);
    {
        // In space the wedged neighbour rises towards the viewer and the
        // hydrogen points away: the stored pyramid turns the negative way.
        Vec3f x[4];
        for (int i = 0; i < 3; i++)
        {
            x[i] = mol.getAtomXyz(up[i]);
            if (up[i] == 1)
                x[i].z = 1;
        }
        // With the wedged atom at height 1 and the hydrogen at -1, the order 1, 2, 3 would give a
        // product of about +3.5. The stored order therefore has to be an odd rearrangement of it,
        // such as 1, 3, 2.
        x[3].set(0, 0, -1);
        Vec3f a, b, c, cross;
        a.diff(x[0], x[3]);
        b.diff(x[1], x[3]);
        c.diff(x[2], x[3]);
        cross.cross(b, c);
        EXPECT_LT(Vec3f::dot(a, cross), 0);
    }

    // The hash gives the mirror image.
    buildDrawnCentre(mol, "C", {{"C", 0, BOND_DOWN}, {"C", 120, 0}, {"C", 240, 0}});
    perceive(mol, options);
    std::vector<int> down = pyramidOf(mol.stereocenters, 0);
    // The same three atoms with slots 1 and 2 exchanged, which is one exchange and so the other
    // hand.
    EXPECT_EQ(down, (std::vector<int>{up[0], up[2], up[1], -1}));

    // Begun at the neighbour the wedge says nothing about atom 0 ...
    buildDrawnCentre(mol, "C", {{"C", 0, -BOND_DOWN}, {"C", 120, 0}, {"C", 240, 0}});
    EXPECT_EQ(perceive(mol, options), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(mol.stereocenters.size(), 0);

    // ... unless read both ways, with up and down exchanged.
    options.bidirectional_mode = true;
    // The bond is drawn downwards from the neighbour, which read from the centre is a bond up. The
    // pyramid must thus equal the one of the first drawing.
    EXPECT_EQ(perceive(mol, options), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(pyramidOf(mol.stereocenters, 0), up);
}

TEST(MoleculeStereocentersPerceptionTest, WavyBondGivesAnyCentreInAdjacencyOrder)
{
    StereoTestMolecule mol;
    buildDrawnCentre(mol, "C", {{"O", 0, 0}, {"C", 90, BOND_EITHER}, {"N", 180, 0}, {"C", 270, BOND_UP}});
    std::vector<int> sensible = perceive(mol, StereocentersOptions());
    // The wedge at bond 3 is reported as used along with the wavy bond, although the wavy bond
    // alone decides the type.
    EXPECT_EQ(sensible, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(mol.stereocenters.getType(0), MoleculeStereocenters::STEREO_ANY);
    EXPECT_EQ(mol.stereocenters.getGroup(0), 1);
    // An ANY centre has no hand, so the neighbours are stored as they come, without regard to the
    // angles.
    EXPECT_EQ(pyramidOf(mol.stereocenters, 0), (std::vector<int>{1, 2, 3, 4}));
}

TEST(MoleculeStereocentersPerceptionTest, NonCandidatesGiveNothing)
{
    StereoTestMolecule mol;
    StereocentersOptions options;

    // Two neighbours are too few for a centre, even with a wedge.
    buildDrawnCentre(mol, "C", {{"C", 0, BOND_UP}, {"C", 180, 0}});
    perceive(mol, options);
    EXPECT_EQ(mol.stereocenters.size(), 0);

    // Five neighbours, 72 degrees apart, are more than the four slots can hold.
    buildDrawnCentre(mol, "C", {{"C", 0, BOND_UP}, {"C", 72, 0}, {"C", 144, 0}, {"C", 216, 0}, {"C", 288, 0}});
    perceive(mol, options);
    EXPECT_EQ(mol.stereocenters.size(), 0);

    // The geometry and the wedge are those of a good centre; the aromatic bond of order 4 rules it
    // out, and the wedge is not reported as used.
    buildMolecule(mol, {atom("C").at(0, 0), atom("C").at(1, 0), atom("C").at(-0.5f, 0.87f), atom("C").at(-0.5f, -0.87f)},
                  {{0, 1, 1, BOND_UP}, {0, 2, 4}, {0, 3, 1}});
    EXPECT_EQ(perceive(mol, options), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(mol.stereocenters.size(), 0);
}

TEST(MoleculeStereocentersPerceptionTest, DrawingErrors)
{
    struct Case
    {
        const char* name;
        const char* centre;
        std::vector<DrawnNeighbour> neighbours;
        // Moves neighbour 4 onto the centre, so such a row needs four neighbours.
        bool centre_on_neighbour;
        std::string error;
    };
    // Three bonds up are an error at carbon but a valid centre at nitrogen. The last row has a
    // bond of length zero, which has no direction to read.
    const Case cases[] = {
        {"up and down without pivot", "C", {{"C", 0, BOND_UP}, {"C", 120, BOND_DOWN}, {"C", 240, 0}}, false,
         "stereocenters: one bond up, one bond down -- indefinite case near atom 0"},
        {"three up at carbon", "C", {{"C", 0, BOND_UP}, {"C", 120, BOND_UP}, {"C", 240, BOND_UP}}, false,
         "stereocenters: all 3 bonds up near stereoatom 0"},
        {"three up at nitrogen", "N", {{"C", 0, BOND_UP}, {"C", 120, BOND_UP}, {"C", 240, BOND_UP}}, false, "no error"},
        {"two hydrogens", "C", {{"C", 0, BOND_UP}, {"H", 90, 0}, {"C", 180, 0}, {"H", 270, 0}}, false,
         "stereocenters: 2 hydrogens near stereocenter 0"},
        {"zero bond length", "C", {{"C", 0, BOND_UP}, {"C", 90, 0}, {"C", 180, 0}, {"C", 270, 0}}, true,
         "stereocenters: zero bond length near atom 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each drawing is read twice, first raising the error and then ignoring it. In both runs a
        // bad drawing must leave no centre.
        for (bool ignore : {false, true})
        {
            StereoTestMolecule mol;
            // The neighbours follow one by one, because an initializer_list cannot be made from
            // the vector in the row.
            buildDrawnCentre(mol, c.centre, {});
            for (const DrawnNeighbour& n : c.neighbours)
            {
                int idx = mol.addAtom(Element::fromString(n.symbol));
                float rad = n.angle_deg * 3.14159265f / 180.0f;
                mol.setAtomXyz(idx, cosf(rad), sinf(rad), 0);
                mol.setBondDirection(mol.addBond(0, idx, 1), n.direction);
            }
            if (c.centre_on_neighbour)
                mol.setAtomXyz(4, 0, 0, 0);

            StereocentersOptions options;
            options.ignore_errors = ignore;
            std::vector<int> sensible(mol.edgeEnd(), 0);
            // buildFromBonds is called directly so that the vector is still at hand after an
            // exception; perceive would lose it.
            std::string error = errorOf([&] { mol.stereocenters.buildFromBonds(options, sensible.data()); });
            if (c.error == "no error")
            {
                EXPECT_EQ(error, "no error");
                EXPECT_TRUE(mol.stereocenters.exists(0));
                continue;
            }
            EXPECT_EQ(error, ignore ? "no error" : c.error);
            EXPECT_FALSE(mol.stereocenters.exists(0));
            // No bond may be reported as used by a failed reading, whether the error was raised or
            // ignored.
            EXPECT_EQ(sensible, std::vector<int>(mol.edgeEnd(), 0));
        }
    }
}

TEST(MoleculeStereocentersPerceptionTest, ExistingRecordIsNoPerceptionError)
{
    StereoTestMolecule mol;
    buildDrawnCentre(mol, "C", {{"C", 0, BOND_UP}, {"C", 120, 0}, {"C", 240, 0}});
    int pyramid[4] = {1, 2, 3, -1};
    // Perception adds records and does not replace them, so an occupied atom collides.
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 1, pyramid);
    StereocentersOptions options;
    // The switch covers errors of the drawing only. A duplicate record comes from the tree with
    // its own error type and must get through.
    options.ignore_errors = true;
    EXPECT_THROW(perceive(mol, options), RedBlackTreeError);
}

TEST(MoleculeStereocentersPerceptionTest, MarkedWedgesReadBackToTheSameCentre)
{
    struct Case
    {
        const char* name;
        std::vector<DrawnNeighbour> neighbours;
    };
    // The directions are all 0, since markBonds is to choose the wedge. The angles cover spread
    // bonds, bonds crowded on one side and an explicit hydrogen.
    const Case cases[] = {
        {"three spread", {{"C", 10, 0}, {"O", 130, 0}, {"N", 250, 0}}},
        {"three in a half-plane", {{"C", 0, 0}, {"O", 60, 0}, {"N", 150, 0}}},
        {"four cross", {{"C", 0, 0}, {"O", 90, 0}, {"N", 180, 0}, {"S", 270, 0}}},
        {"four with hydrogen", {{"C", 30, 0}, {"H", 100, 0}, {"N", 160, 0}, {"O", 260, 0}}},
        {"four skewed", {{"C", 0, 0}, {"O", 45, 0}, {"N", 160, 0}, {"S", 250, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both hands are tried, so a marking that always gave the same wedge would fail one of
        // them.
        for (bool inverse : {false, true})
        {
            SCOPED_TRACE(inverse ? "inverted" : "straight");
            StereoTestMolecule mol;
            buildDrawnCentre(mol, "C", {});
            for (const DrawnNeighbour& n : c.neighbours)
            {
                int idx = mol.addAtom(Element::fromString(n.symbol));
                float rad = n.angle_deg * 3.14159265f / 180.0f;
                mol.setAtomXyz(idx, cosf(rad), sinf(rad), 0);
                mol.addBond(idx, 0, 1); // marking must turn the bond round
            }
            mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 1, inverse);
            // Taken before the record is cleared, as it is the only copy of the wanted
            // configuration.
            std::vector<int> expected = pyramidOf(mol.stereocenters, 0);

            mol.stereocenters.markBonds();
            // Marking reads the record, so it comes first. Perception then needs an empty holder,
            // and has only the bonds to go by.
            mol.stereocenters.clear();
            perceive(mol, StereocentersOptions());
            ASSERT_TRUE(mol.stereocenters.exists(0));
            std::vector<int> got = pyramidOf(mol.stereocenters, 0);
            if (expected[3] == -1)
            {
                // Three substituents: compare as rotations of a triangle.
                bool same = false;
                // With r = 1 the reading must be (expected[1], expected[2], expected[0]). The
                // three rotations are the even rearrangements of three atoms; the other three
                // orders are the mirror image.
                for (int r = 0; r < 3; r++)
                    same = same || (got[0] == expected[r] && got[1] == expected[(r + 1) % 3] && got[2] == expected[(r + 2) % 3]);
                EXPECT_TRUE(same);
            }
            else
                EXPECT_TRUE(sameConfiguration(expected.data(), got.data()));
        }
    }
}

// A centre of stored configuration drawn with its neighbours 1, 2, ... at
// the angles and wedged from the centre to the one named: whether every
// reading of the drawing gives the configuration, the mark set as markBond
// sets it for that bond.
TEST(MoleculeStereocentersPerceptionTest, DrawingReadableWhereEveryReadingAgrees)
{
    struct Case
    {
        const char* name;
        std::vector<float> angles;
        // Neighbour numbers start at 1, so neighbour n lies at angles[n - 1].
        int wedged; // the neighbour
        bool readable;
    };
    // In {150, 210, 330} neighbours 1 and 3 point in opposite directions, as 330 - 150 = 180. A
    // wedge on neighbour 2 is then ambiguous, while one on neighbour 1 is not.
    const Case cases[] = {
        {"three spread", {90, 210, 330}, 1, true},
        {"three in a half-plane, wedge outside", {0, 60, 150}, 1, true},
        {"three in a half-plane, wedge in the middle", {0, 60, 150}, 2, true},
        // A bridgehead the standard layout draws with two ring bonds in
        // one line: wedged on the third bond, readers part.
        {"two in one line, wedge on the third", {150, 210, 330}, 2, false},
        {"two in one line, wedge on one of them", {150, 210, 330}, 1, true},
        {"four in a cross", {0, 90, 180, 270}, 4, true},
        // The three others leave the centre outside them.
        {"four, three others in a narrow fan", {0, 30, 60, 200}, 4, false},
        {"four spread", {10, 100, 200, 290}, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Whether a drawing can be read depends on the angles and the wedged bond, not on the
        // hand, so both must agree.
        for (bool inverse : {false, true})
        {
            StereoTestMolecule mol;
            buildDrawnCentre(mol, "C", {});
            const char* symbols[] = {"C", "O", "N", "S"};
            for (size_t i = 0; i < c.angles.size(); i++)
            {
                int idx = mol.addAtom(Element::fromString(symbols[i]));
                float rad = c.angles[i] * 3.14159265f / 180.0f;
                mol.setAtomXyz(idx, cosf(rad), sinf(rad), 0);
                // The centre is the first end, so the test below can recognise a bond by its
                // neighbour at the other end.
                mol.addBond(0, idx, 1);
            }
            mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 1, inverse);
            // Every other bond taken, so that markBond has the one left.
            for (int edge = 0; edge < mol.edgeEnd(); edge++)
                if (mol.getEdge(edge).end != c.wedged)
                {
                    // The direction then belongs to the neighbour's end, which makes markBond
                    // treat the bond as taken.
                    mol.swapEdgeEnds(edge);
                    mol.setBondDirection(edge, BOND_EITHER);
                }
            mol.stereocenters.markBond(0);
            // The bonds that were turned now end at atom 0, which is no neighbour number, so the
            // same condition picks them again.
            for (int edge = 0; edge < mol.edgeEnd(); edge++)
                if (mol.getEdge(edge).end != c.wedged)
                {
                    // Clearing these helper marks and turning the bonds back leaves only the wedge
                    // under test in the drawing.
                    mol.setBondDirection(edge, 0);
                    mol.swapEdgeEnds(edge);
                }
            EXPECT_EQ(c.readable, mol.stereocenters.isDrawingReadable(0));
        }
    }
}

TEST(MoleculeStereocentersPerceptionTest, ReadableMarkingTakesAnotherBond)
{
    // The bridgehead of two bonds in one line: markBond takes the terminal
    // bond, which readers part on; one of the two in line is read alike.
    StereoTestMolecule mol;
    // Neighbours 1 and 3 lie opposite each other and each carry a further atom. Neighbour 2, the
    // oxygen on bond 1, is the terminal one.
    buildMolecule(mol,
                  {atom("C").at(0, 0), atom("C").at(-0.87f, 0.5f), atom("O").at(-0.87f, -0.5f),
                   atom("C").at(0.87f, -0.5f), atom("C").at(-1.7f, 1), atom("C").at(1.7f, -1)},
                  {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {1, 4, 1}, {3, 5, 1}});
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 1, false);
    std::vector<int> stored = pyramidOf(mol.stereocenters, 0);
    mol.stereocenters.markBond(0);
    // Bond 1, the terminal one, gets the wedge, and in this layout it cannot be read
    // unambiguously.
    EXPECT_NE(0, mol.getBondDirection(1));
    EXPECT_FALSE(mol.stereocenters.isDrawingReadable(0));

    EXPECT_TRUE(mol.stereocenters.markBondReadably(0));
    // The earlier mark must be taken away, not left beside the new one.
    EXPECT_EQ(0, mol.getBondDirection(1));
    EXPECT_TRUE(mol.stereocenters.isDrawingReadable(0));
    // Returns the number of centres that are still not readable: none here, one for the crowded
    // centre at the end.
    EXPECT_EQ(0, mol.stereocenters.markBondsReadably());
    mol.stereocenters.clear();
    perceive(mol, StereocentersOptions());
    std::vector<int> read = pyramidOf(mol.stereocenters, 0);
    bool same = false;
    // Compares the three substituents as a rotation, since the reading may start from another
    // atom.
    for (int r = 0; r < 3; r++)
        same = same || (read[0] == stored[r] && read[1] == stored[(r + 1) % 3] && read[2] == stored[(r + 2) % 3]);
    EXPECT_TRUE(same);

    // All three bonds nearly in one line: no bond reads alike, and
    // markBond's choice stays; closer still, its error is raised.
    buildDrawnCentre(mol, "C", {{"C", 0, 0}, {"O", 178, 0}, {"N", 182, 0}});
    // Atoms 2 and 3 are only 4 degrees apart here, which raises; at 176 and 184 degrees below, the
    // gap of 8 is accepted by markBond.
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 1, false);
    EXPECT_EQ("stereocenters: angle between bonds is too small",
              errorOf([&] { mol.stereocenters.markBondReadably(0); }));
    buildDrawnCentre(mol, "C", {{"C", 0, 0}, {"O", 176, 0}, {"N", 184, 0}});
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 1, false);
    mol.stereocenters.markBond(0);
    std::vector<int> first;
    // The directions that markBond chose are noted, to prove that the failed attempt puts them
    // back.
    for (int edge = 0; edge < mol.edgeEnd(); edge++)
        first.push_back(mol.getBondDirection(edge));
    // Every bond has been tried in vain; false reports this, and the first choice must be in place
    // again.
    EXPECT_FALSE(mol.stereocenters.markBondReadably(0));
    for (int edge = 0; edge < mol.edgeEnd(); edge++)
        EXPECT_EQ(first[edge], mol.getBondDirection(edge));
    EXPECT_EQ(1, mol.stereocenters.markBondsReadably());
}

TEST(MoleculeStereocentersPerceptionTest, MarkingPrefersTerminalBondAndFailsWhenAllAreTaken)
{
    // Centre 0 with neighbours 1 (chain towards 4), 2 (terminal), 3 (chain
    // towards 5).
    StereoTestMolecule mol;
    // Bonds 0, 1 and 2 join the centre to atoms 1, 2 and 3. Only atom 2 has no further bond.
    buildMolecule(mol, {atom("C").at(0, 0), atom("C").at(1, 0), atom("O").at(-0.5f, 0.87f), atom("N").at(-0.5f, -0.87f),
                        atom("C").at(2, 0), atom("C").at(-1, -1.7f)},
                  {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {1, 4, 1}, {3, 5, 1}});
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 1, false);
    mol.stereocenters.markBond(0);
    // A wedge on a terminal bond leaves the bonds between possible centres free, so only bond 1 is
    // marked.
    EXPECT_NE(mol.getBondDirection(1), 0);
    EXPECT_EQ(mol.getBondDirection(0), 0);
    EXPECT_EQ(mol.getBondDirection(2), 0);

    // The mark changes no record.
    EXPECT_EQ(pyramidOf(mol.stereocenters, 0), (std::vector<int>{1, 2, 3, -1}));

    // Every bond carries a wedge drawn at its other end.
    for (int edge = 0; edge < 3; edge++)
    {
        // Only a bond that still begins at the centre is turned, so that all three end up with
        // their wedge at the neighbour.
        if (mol.getEdge(edge).beg == 0)
            mol.swapEdgeEnds(edge);
        mol.setBondDirection(edge, BOND_UP);
    }
    // Every bond would have to lose a wedge that belongs to its other end, so markBond raises.
    EXPECT_EQ(errorOf([&] { mol.stereocenters.markBond(0); }), "stereocenters: no bond can be marked");
}

// ---- perception from 3D coordinates ----

// (x0 - x3) . ((x1 - x3) x (x2 - x3)), with the virtual fourth position
// opposite the three substituents when slot 3 is empty.
float pyramidVolume(BaseMolecule& mol, int centre, const int* pyramid)
{
    // The sign tells the hand: exchanging two substituents turns it round. The size depends on the
    // bond lengths and is of no interest.
    Vec3f x[4];
    const Vec3f& c = mol.getAtomXyz(centre);
    for (int i = 0; i < 3; i++)
        x[i] = mol.getAtomXyz(pyramid[i]);
    if (pyramid[3] != -1)
        x[3] = mol.getAtomXyz(pyramid[3]);
    else
    {
        Vec3f away;
        for (int i = 0; i < 3; i++)
        {
            Vec3f u;
            u.diff(x[i], c);
            // Unit vectors make each bond count by its direction alone, whatever its length.
            u.normalize();
            away.sub(u);
        }
        // The three directions must not cancel out, or there is nothing to normalise. A flat
        // centre would do just that, and its row ends before this function is called.
        away.normalize();
        x[3].sum(c, away);
    }
    Vec3f a, b, d, cross;
    a.diff(x[0], x[3]);
    b.diff(x[1], x[3]);
    d.diff(x[2], x[3]);
    cross.cross(b, d);
    return Vec3f::dot(a, cross);
}

TEST(MoleculeStereocentersPerceptionTest, CentresFrom3dCoordinates)
{
    using test::BondRow;
    struct Case
    {
        const char* name;
        std::vector<const char*> neighbours; // at the corners of a tetrahedron
        bool flat;                           // the first three in the centre's plane
        bool expect_centre;
    };
    // The mirrored order swaps the atoms over the same corners, which gives the other hand. Two
    // equal substituents make no centre although the geometry is the same, and neither does a
    // centre lying in the plane of three neighbours.
    const Case cases[] = {
        {"four different", {"F", "Cl", "Br", "I"}, false, true},
        {"four different, mirrored order", {"I", "Br", "Cl", "F"}, false, true},
        {"explicit hydrogen", {"F", "Cl", "Br", "H"}, false, true},
        {"implicit hydrogen", {"F", "Cl", "Br"}, false, true},
        {"two equivalent substituents", {"F", "F", "Cl", "Br"}, false, false},
        {"flat among three neighbours", {"F", "Cl", "Br"}, true, false},
    };
    // Four alternate corners of a cube form a regular tetrahedron around the origin.
    const float corners[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    const float flat[3][3] = {{1, 0, 0}, {-0.5f, 0.87f, 0}, {-0.5f, -0.87f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        mol.addAtom(6);
        // In the flat row all atoms lie at z = 1, so the molecule does not have zero z throughout
        // while the centre is still in the plane of its neighbours.
        mol.setAtomXyz(0, 0, 0, c.flat ? 1.0f : 0.0f);
        for (size_t i = 0; i < c.neighbours.size(); i++)
        {
            int idx = mol.addAtom(Element::fromString(c.neighbours[i]));
            const float* p = c.flat ? flat[i] : corners[i];
            mol.setAtomXyz(idx, p[0], p[1], p[2] + (c.flat ? 1.0f : 0.0f));
            mol.addBond(0, idx, 1);
        }
        mol.stereocenters.buildFrom3dCoordinates(StereocentersOptions());
        // Has to stop on a mismatch, because the lines below read the record.
        ASSERT_EQ(mol.stereocenters.exists(0), c.expect_centre);
        if (!c.expect_centre)
            continue;
        EXPECT_EQ(mol.stereocenters.getType(0), MoleculeStereocenters::STEREO_ABS);
        // Group 0 here, whereas an ABS centre read from wedges gets group 1.
        EXPECT_EQ(mol.stereocenters.getGroup(0), 0);
        // The order of the pyramid follows the hand, so the product is negative for every row,
        // with the same sign as in the wedge test.
        EXPECT_LT(pyramidVolume(mol, 0, mol.stereocenters.getPyramid(0)), 0);
    }
}

TEST(MoleculeStereocentersPerceptionTest, FlatOrQueryMoleculeKeepsItsRecords)
{
    StereoTestMolecule mol;
    buildMolecule(mol, {atom("C").at(0, 0), atom("F").at(1, 1, 1), atom("Cl").at(1, -1, -1), atom("Br").at(-1, 1, -1)},
                  {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}});
    // The order, the type AND and the group 2 all differ from what perception gives, so an
    // overwritten record would show.
    int pyramid[4] = {3, 2, 1, -1};
    mol.stereocenters.add(0, MoleculeStereocenters::STEREO_AND, 2, pyramid);

    // The coordinates are truly three-dimensional here, so it is the query switch alone that keeps
    // the record.
    mol.query = true;
    mol.stereocenters.buildFrom3dCoordinates(StereocentersOptions());
    EXPECT_EQ(pyramidOf(mol.stereocenters, 0), (std::vector<int>{3, 2, 1, -1}));
    EXPECT_EQ(mol.stereocenters.getType(0), MoleculeStereocenters::STEREO_AND);

    mol.query = false;
    // Now it is no query, but every z is 0. Such coordinates say nothing about the hand, and the
    // record must stay again.
    for (int i = 0; i < 4; i++)
        mol.getAtomXyz(i).z = 0;
    mol.stereocenters.buildFrom3dCoordinates(StereocentersOptions());
    EXPECT_EQ(pyramidOf(mol.stereocenters, 0), (std::vector<int>{3, 2, 1, -1}));
    EXPECT_EQ(mol.stereocenters.getType(0), MoleculeStereocenters::STEREO_AND);
}

} // namespace
} // namespace tarvic

namespace tarvic
{
namespace
{

void loadSmilesText(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

std::string canonicalOf(Molecule& mol)
{
    Array<char> buf;
    ArrayOutput out(buf);
    CanonicalSmilesSaver saver(out);
    saver.saveMolecule(mol);
    // The length is passed along, so the buffer needs no terminating zero.
    return std::string(buf.ptr(), buf.size());
}

} // namespace

// From 3D coordinates a neutral three-coordinate nitrogen becomes a centre
// only where rings keep it from inverting: in a three-membered ring or at a
// bridgehead. Elsewhere its pyramid is the conformer's, and the molecule's
// canonical SMILES does not depend on it. Each row: the atom order of the
// SMILES, coordinates in that order, the nitrogen, and whether it is a
// centre; the 3D molfile, and the 2D drawing with wedges made from it, give
// the canonical SMILES of the SMILES text.
TEST(MoleculeStereocentersPerceptionTest, NitrogensFrom3dCoordinatesOnlyWhereTheyCannotInvert)
{
    using test::Xyz;
    // N-ethyl-3-hydroxypiperidine in a chair; the ethyl group (atoms 0, 1)
    // equatorial or axial gives the nitrogen either pyramid.
    auto piperidine = [](bool axial_ethyl) {
        // Only the ethyl atoms move. The ring and the oxygen keep their places, so the two sets
        // are conformers of one molecule with opposite pyramids at nitrogen atom 2.
        std::vector<Xyz> xyz = {axial_ethyl ? Xyz{1.950f, 0.900f, 2.750f} : Xyz{4.309f, 0.900f, -0.578f},
                                axial_ethyl ? Xyz{1.450f, 0.000f, 1.750f} : Xyz{2.865f, 0.000f, -0.247f},
                                {1.450f, 0.000f, 0.250f},
                                {0.725f, 1.256f, -0.250f},
                                {-0.725f, 1.256f, 0.250f},
                                {-1.450f, 0.000f, -0.250f},
                                {-0.725f, -1.256f, 0.250f},
                                {-1.400f, -2.424f, -0.224f},
                                {0.725f, -1.256f, -0.250f}};
        return xyz;
    };
    // 1,2-dimethylaziridine: the N-methyl (atom 0) on either face.
    auto aziridine = [](bool up) {
        // The ring lies in the plane z = 0 and the carbon's methyl, the last atom, above it. A z
        // of 1.088 or -1.088 for the N-methyl puts the two methyls on one face or on opposite
        // faces.
        return std::vector<Xyz>{up ? Xyz{-0.857f, -0.494f, 1.088f} : Xyz{-0.857f, -0.494f, -1.088f},
                                {0.000f, 0.000f, 0.000f},
                                {1.480f, 0.000f, 0.000f},
                                {0.740f, 1.280f, 0.000f},
                                {0.740f, 2.289f, 1.110f}};
    };
    struct Case
    {
        const char* name;
        const char* smiles;
        std::vector<Xyz> xyz;
        // An atom index in the SMILES order, which must survive writing and reading the molfile.
        int nitrogen;
        bool centre;
    } cases[] = {
        {"piperidine, equatorial ethyl", "CCN1CCC[C@@H](O)C1", piperidine(false), 2, false},
        {"piperidine, axial ethyl", "CCN1CCC[C@@H](O)C1", piperidine(true), 2, false},
        {"aziridine, methyls on one face", "C[N@@]1C[C@@H]1C", aziridine(true), 1, true},
        {"aziridine, methyls on opposite faces", "C[N@]1C[C@@H]1C", aziridine(false), 1, true},
    };
    // Collects the distinct canonical strings from the 3D route.
    std::vector<std::string> seen;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        loadSmilesText(c.smiles, mol);
        // Taken before the coordinates are set, so it rests on the text alone.
        std::string expected = canonicalOf(mol);

        test::setCoordinates(mol, c.xyz);
        Molecule from_3d;
        test::loadV2000(test::writeV2000(mol), from_3d);
        // The piperidine nitrogen can invert and gets no centre; the one in the three-membered
        // ring does.
        EXPECT_EQ(c.centre, from_3d.stereocenters.exists(c.nitrogen));
        std::string text = canonicalOf(from_3d);
        EXPECT_EQ(expected, text);

        // Turns the molecule read from 3D into the drawing, so the 2D route can only carry what
        // the 3D reading found.
        test::flatten(from_3d);
        Molecule from_2d;
        test::loadV2000(test::writeV2000(from_3d), from_2d);
        EXPECT_EQ(expected, canonicalOf(from_2d)) << "2D";
        // Equal strings are kept once. Both piperidine conformers must give the same one, and each
        // aziridine its own.
        if (std::find(seen.begin(), seen.end(), text) == seen.end())
            seen.push_back(text);
    }
    // The two aziridines are two isomers, the piperidines one.
    EXPECT_EQ(3u, seen.size());

    // Marks the input writes are kept: a nitrogen drawn with a wedge.
    Molecule drawn;
    // The six-membered ring does not hold this nitrogen either, but the text states its
    // configuration. The ring rule applies to centres found from coordinates, not to those written
    // in the input.
    loadSmilesText("C[N@]1CCC[C@@H](O)C1", drawn);
    EXPECT_TRUE(drawn.stereocenters.exists(1));
}

} // namespace tarvic
