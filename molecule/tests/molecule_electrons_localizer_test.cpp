#include "molecule/molecule_electrons_localizer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "base/tests/expect_error.h"
#include "molecule/element.h"
#include "molecule/molecule.h"

using namespace tarvic;

namespace
{

struct SkeletonAtom
{
    const char* symbol;
    int hydrogens;
    int radical;
};

// A skeleton: atoms with stated hydrogens and radicals, single bonds.
void buildSkeleton(Molecule& mol, std::initializer_list<SkeletonAtom> atoms, std::initializer_list<std::pair<int, int>> bonds)
{
    mol.clear();
    for (const SkeletonAtom& atom : atoms)
        mol.addAtom(Element::fromString(atom.symbol));
    for (const auto& bond : bonds)
        mol.addBond(bond.first, bond.second, 1);
    int i = 0;
    for (const SkeletonAtom& atom : atoms)
    {
        mol.setImplicitH(i, atom.hydrogens);
        mol.setAtomRadical(i, atom.radical);
        i++;
    }
}

// CH2-CH-CH2.
void buildAllyl(Molecule& mol)
{
    buildSkeleton(mol, {{"C", 2, 0}, {"C", 1, 0}, {"C", 2, 0}}, {{0, 1}, {1, 2}});
}

// O-CH-CH2: enolate and carbanion forms of one pi-system.
void buildEnolate(Molecule& mol)
{
    buildSkeleton(mol, {{"O", 0, 0}, {"C", 1, 0}, {"C", 2, 0}}, {{0, 1}, {1, 2}});
}

struct Solution
{
    std::vector<int> orders;
    std::vector<int> charges;
};

// The current solution as bond orders and charges of a copy of the skeleton.
Solution solutionOf(const MoleculeElectronsLocalizer& localizer, Molecule& skeleton)
{
    Molecule copy;
    copy.clone(skeleton, nullptr, nullptr, 0);
    Array<int> mapping;
    for (int i = 0; i < skeleton.vertexEnd(); i++)
        mapping.push(i);
    localizer.copyBondsAndCharges(copy, mapping);

    Solution solution;
    for (int e = copy.edgeBegin(); e != copy.edgeEnd(); e = copy.edgeNext(e))
        solution.orders.push_back(copy.getBondOrder(e));
    for (int i = copy.vertexBegin(); i != copy.vertexEnd(); i = copy.vertexNext(i))
        solution.charges.push_back(copy.getAtomCharge(i));
    return solution;
}

} // namespace

TEST(MoleculeElectronsLocalizerTest, ConstructionRejectsAtomsBeyondFourOrbitals)
{
    Molecule mol;
    buildSkeleton(mol, {{"C", 1, 0}, {"C", 3, 0}, {"C", 3, 0}, {"C", 3, 0}, {"C", 3, 0}}, {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
    EXPECT_TARVIC_ERROR(MoleculeElectronsLocalizer localizer(mol), MoleculeElectronsLocalizer::Error,
                        "Electron localizer: Atoms with d-obitals used are not supported");

    // A radical takes an orbital of its own.
    buildSkeleton(mol, {{"C", 0, 2}, {"C", 3, 0}, {"C", 3, 0}, {"C", 3, 0}, {"C", 3, 0}}, {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
    EXPECT_TARVIC_ERROR(MoleculeElectronsLocalizer localizer(mol), MoleculeElectronsLocalizer::Error,
                        "Electron localizer: Atoms with d-obitals used are not supported");
}

TEST(MoleculeElectronsLocalizerTest, AllylCationLeavesOneEndWithoutOctet)
{
    Molecule mol;
    buildAllyl(mol);
    MoleculeElectronsLocalizer localizer(mol);

    localizer.setParameters(1, 0, 0);
    ASSERT_TRUE(localizer.localize(false));
    EXPECT_EQ(1, localizer.getLocalizationChargesCount());
    EXPECT_FALSE(localizer.isAllAtomsHaveOctet());

    Solution solution = solutionOf(localizer, mol);
    EXPECT_EQ(3, solution.orders[0] + solution.orders[1]);
    EXPECT_EQ(0, solution.charges[1]);
    EXPECT_EQ(1, solution.charges[0] + solution.charges[2]);

    // Two pi bonds do not fit three carbons with one free orbital each.
    localizer.setParameters(2, 0, 0);
    EXPECT_FALSE(localizer.localize(false));
    EXPECT_FALSE(localizer.localize(true));
}

TEST(MoleculeElectronsLocalizerTest, RelaxedQuestionSplitsLonePairsFreely)
{
    // The allyl anion: carbon has no lone pair when uncharged, so its lone
    // pair is of the second kind.
    Molecule mol;
    buildAllyl(mol);
    MoleculeElectronsLocalizer localizer(mol);
    EXPECT_EQ(0, localizer.getZeroChargeLonepairs());

    localizer.setParameters(1, 1, 0);
    EXPECT_TRUE(localizer.localize(true));
    EXPECT_FALSE(localizer.localize(false));

    localizer.setParameters(1, 0, 1);
    ASSERT_TRUE(localizer.localize(false));
    EXPECT_TRUE(localizer.isAllAtomsHaveOctet());
    EXPECT_EQ(1, localizer.getLocalizationChargesCount());
}

TEST(MoleculeElectronsLocalizerTest, FixedBondsSteerThePlacement)
{
    Molecule mol;
    buildAllyl(mol);
    MoleculeElectronsLocalizer localizer(mol);
    localizer.setParameters(1, 0, 0);

    struct Case
    {
        int bond;
        std::vector<int> orders;
        std::vector<int> charges;
    } cases[] = {
        {0, {2, 1}, {0, 0, 1}},
        {1, {1, 2}, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bond);
        ASSERT_TRUE(localizer.fixBond(c.bond, 2));
        ASSERT_TRUE(localizer.localize(false));
        Solution solution = solutionOf(localizer, mol);
        EXPECT_EQ(c.orders, solution.orders);
        EXPECT_EQ(c.charges, solution.charges);

        // The middle carbon has no orbital left for the other bond.
        EXPECT_FALSE(localizer.fixBond(1 - c.bond, 2));
        localizer.unfixBond(c.bond);
    }

    // Fixed single, the pi bond must take the other bond.
    ASSERT_TRUE(localizer.fixBond(0, 1));
    ASSERT_TRUE(localizer.localize(false));
    EXPECT_EQ((std::vector<int>{1, 2}), solutionOf(localizer, mol).orders);
    localizer.unfixAll();

    // Single or double on both bonds leaves the question open.
    ASSERT_TRUE(localizer.fixBondSingleDouble(0));
    ASSERT_TRUE(localizer.fixBondSingleDouble(1));
    EXPECT_TRUE(localizer.localize(false));
    localizer.unfixAll();

    // Unfixing restores what the bond may take.
    ASSERT_TRUE(localizer.fixBond(0, 2));
    localizer.unfixBond(0);
    ASSERT_TRUE(localizer.fixBond(1, 1));
    ASSERT_TRUE(localizer.localize(false));
    EXPECT_EQ((std::vector<int>{2, 1}), solutionOf(localizer, mol).orders);
}

TEST(MoleculeElectronsLocalizerTest, FixErrors)
{
    Molecule mol;
    buildAllyl(mol);
    MoleculeElectronsLocalizer localizer(mol);

    ASSERT_TRUE(localizer.fixBond(0, 2));
    EXPECT_TARVIC_ERROR(localizer.fixBond(0, 2), MoleculeElectronsLocalizer::Error,
                        "Electron localizer: Bond has already been fixed");
    EXPECT_TARVIC_ERROR(localizer.fixBondSingleDouble(0), MoleculeElectronsLocalizer::Error,
                        "Electron localizer: Bond has already been fixed");
    EXPECT_TARVIC_ERROR(localizer.unfixBond(1), MoleculeElectronsLocalizer::Error, "Electron localizer: Bond wasn't fixed");
    EXPECT_TARVIC_ERROR(localizer.fixBond(1, 4), MoleculeElectronsLocalizer::Error,
                        "Electron localizer: Only single, double and triple bonds are supported");
    EXPECT_TARVIC_ERROR(localizer.unfixAtom(2), MoleculeElectronsLocalizer::Error,
                        "Electron localizer: Can't unfix atom that wasn't fixed");
}

TEST(MoleculeElectronsLocalizerTest, FixedChargesOnSaturatedOxygen)
{
    Molecule mol;
    buildEnolate(mol);
    MoleculeElectronsLocalizer localizer(mol);
    EXPECT_EQ(2, localizer.getZeroChargeLonepairs());

    // Eight electrons: one pi bond, the two oxygen lone pairs and one more.
    localizer.setParameters(1, 2, 1);
    ASSERT_TRUE(localizer.localize(false));
    EXPECT_TRUE(localizer.isAllAtomsHaveOctet());

    struct Case
    {
        int oxygen_charge;
        std::vector<int> orders;
        std::vector<int> charges;
    } cases[] = {
        {-1, {1, 2}, {-1, 0, 0}},
        {0, {2, 1}, {0, 0, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.oxygen_charge);
        ASSERT_TRUE(localizer.fixAtomCharge(0, c.oxygen_charge));
        ASSERT_TRUE(localizer.localize(false));
        Solution solution = solutionOf(localizer, mol);
        EXPECT_EQ(c.orders, solution.orders);
        EXPECT_EQ(c.charges, solution.charges);
        localizer.unfixAll();
    }

    // Three electrons leave oxygen short of its octet.
    EXPECT_FALSE(localizer.fixAtomCharge(0, 3));
    ASSERT_TRUE(localizer.fixAtomCharge(1, 0));
    EXPECT_TRUE(localizer.localize(false));
}

TEST(MoleculeElectronsLocalizerTest, FixedConnectivityIsReachedByBranching)
{
    Molecule mol;
    buildAllyl(mol);
    MoleculeElectronsLocalizer localizer(mol);
    localizer.setParameters(1, 0, 0);

    struct Case
    {
        int atom;
        int connectivity;
        std::vector<int> orders;
    } cases[] = {
        {0, 4, {2, 1}},
        {0, 3, {1, 2}},
        {2, 4, {1, 2}},
        {2, 3, {2, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.atom << " " << c.connectivity);
        ASSERT_TRUE(localizer.fixAtomConnectivity(c.atom, c.connectivity));
        ASSERT_TRUE(localizer.localize(false));
        EXPECT_EQ(c.orders, solutionOf(localizer, mol).orders);
        localizer.unfixAll();
    }

    // The middle carbon always takes the pi bond.
    ASSERT_TRUE(localizer.fixAtomConnectivity(1, 3));
    EXPECT_FALSE(localizer.localize(false));
    localizer.unfixAll();

    // A connectivity can be fixed once, even to the same value.
    ASSERT_TRUE(localizer.fixAtomConnectivity(0, 4));
    EXPECT_FALSE(localizer.fixAtomConnectivity(0, 4));
    localizer.unfixAll();
    EXPECT_TRUE(localizer.fixAtomConnectivity(0, 4));
    localizer.unfixAll();

    // Below the atom's sigma connections no placement can reach it.
    EXPECT_FALSE(localizer.fixAtomConnectivity(0, 2));
}

TEST(MoleculeElectronsLocalizerTest, BondFixKeepsAFixedChargeAndConnectivity)
{
    // A fixed charge and the same fixed connectivity on one atom survive a
    // bond fix at that atom, which moves both by the bond's extra order.
    Molecule mol;
    buildAllyl(mol);
    MoleculeElectronsLocalizer localizer(mol);
    localizer.setParameters(1, 0, 0);

    ASSERT_TRUE(localizer.fixAtomCharge(0, 0));
    ASSERT_TRUE(localizer.fixAtomConnectivity(0, 4));
    ASSERT_TRUE(localizer.fixBond(0, 2));
    ASSERT_TRUE(localizer.localize(false));
    EXPECT_EQ((std::vector<int>{2, 1}), solutionOf(localizer, mol).orders);
    localizer.unfixBond(0);
    ASSERT_TRUE(localizer.localize(false));
    EXPECT_EQ((std::vector<int>{2, 1}), solutionOf(localizer, mol).orders);
}

TEST(MoleculeElectronsLocalizerTest, EveryAtomFixedBranchesOncePerAtom)
{
    // A polyene cation with every connectivity fixed: the search branches
    // at one atom after another, one pending branch per atom.
    const int length = 61;
    Molecule mol;
    for (int i = 0; i < length; i++)
    {
        mol.addAtom(6);
        if (i > 0)
            mol.addBond(i - 1, i, 1);
    }
    for (int i = 0; i < length; i++)
    {
        mol.setImplicitH(i, (i == 0 || i == length - 1) ? 2 : 1);
        mol.setAtomRadical(i, 0);
    }

    MoleculeElectronsLocalizer localizer(mol);
    localizer.setParameters(length / 2, 0, 0);
    for (int i = 0; i < length; i++)
        ASSERT_TRUE(localizer.fixAtomConnectivity(i, i == length - 1 ? 3 : 4));
    ASSERT_TRUE(localizer.localize(false));
    Solution solution = solutionOf(localizer, mol);
    EXPECT_EQ(1, solution.charges[length - 1]);
    for (int e = 0; e < length - 1; e++)
        EXPECT_EQ(e % 2 == 0 ? 2 : 1, solution.orders[e]) << e;

    // Nor at an odd position, which leaves an odd run on either side.
    localizer.unfixAll();
    for (int i = 0; i < length; i++)
        ASSERT_TRUE(localizer.fixAtomConnectivity(i, i == 29 ? 3 : 4));
    EXPECT_FALSE(localizer.localize(false));
}
