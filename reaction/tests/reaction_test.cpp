// Whole-reaction operations of the plain reaction: aromatization and
// dearomatization over every molecule, bond orders saved and restored by pool
// index, the consistency check and hydrogen unfolding.
#include <gtest/gtest.h>

#include "molecule/molecule_arom.h"
#include "reaction/tests/reaction_test_util.h"

using namespace tarvic;
using namespace tarvic::reaction_test;

namespace
{

// Bond order 4 stands for an aromatic bond.
bool hasAromaticBond(Molecule& mol)
{
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.getBondOrder(e) == 4)
            return true;
    return false;
}

// The orders come in the order of the edge walk, so two results are comparable only if no bond was
// added or removed in between.
std::vector<int> bondOrders(Molecule& mol)
{
    std::vector<int> out;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        out.push_back(mol.getBondOrder(e));
    return out;
}

} // namespace

TEST(ReactionTest, EmptyReactionAromatizesNothingAndDearomatizes)
{
    // The two results mean different things: aromatize tells whether a bond changed, dearomatize
    // whether no molecule failed. With no molecules that gives false and true.
    Reaction rxn;
    AromaticityOptions options(AromaticityOptions::PLAIN);
    EXPECT_FALSE(rxn.aromatize(options));
    EXPECT_TRUE(rxn.dearomatize(options));
}

TEST(ReactionTest, AromatizeVisitsEveryMolecule)
{
    Reaction rxn;
    addMolecule(rxn, REACTANT, "C1=CC=CC=C1");
    addMolecule(rxn, CATALYST, "CC");
    addMolecule(rxn, PRODUCT, "C1=CC=NC=C1");
    EXPECT_TRUE(rxn.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));
    // Molecules are numbered from 0 as they are added, so 0 is benzene and 2 is pyridine. The
    // ethane between them does not change, and one changed molecule is enough for a true result.
    EXPECT_TRUE(hasAromaticBond(rxn.getMolecule(0)));
    EXPECT_TRUE(hasAromaticBond(rxn.getMolecule(2)));

    // Butadiene has alternating double bonds but no ring, so nothing becomes aromatic.
    Reaction chains;
    addMolecule(chains, REACTANT, "CC");
    addMolecule(chains, PRODUCT, "C=CC=C");
    EXPECT_FALSE(chains.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));
}

// One molecule without a Kekule form fails the whole call, and the others are
// still dearomatized, also the one after it.
TEST(ReactionTest, DearomatizeGoesOnAfterAFailure)
{
    Reaction rxn;
    addMolecule(rxn, REACTANT, "c1ccccc1");
    // Five ring carbons would each need one double bond, and an odd number can not be paired. This
    // molecule keeps its aromatic bonds.
    addMolecule(rxn, REACTANT, "c1cccc1");
    addMolecule(rxn, PRODUCT, "c1ccncc1");
    EXPECT_FALSE(rxn.dearomatize(AromaticityOptions(AromaticityOptions::PLAIN)));
    EXPECT_FALSE(hasAromaticBond(rxn.getMolecule(0)));
    EXPECT_TRUE(hasAromaticBond(rxn.getMolecule(1)));
    EXPECT_FALSE(hasAromaticBond(rxn.getMolecule(2)));
}

TEST(ReactionTest, CheckForConsistencyStopsAtTheFirstBadMolecule)
{
    Reaction rxn;
    addMolecule(rxn, REACTANT, "C");
    // The first carbon has five neighbours. Loading accepts it; only the consistency check raises
    // the error.
    addMolecule(rxn, REACTANT, "C(C)(C)(C)(C)C");
    addMolecule(rxn, PRODUCT, "CC");
    EXPECT_EQ("element: bad valence on C having 5 drawn bonds, charge 0, and 0 radical electrons",
              errorOf([&] { Reaction::checkForConsistency(rxn); }));

    Reaction good;
    addMolecule(good, REACTANT, "CCO");
    addMolecule(good, PRODUCT, "c1ccccc1");
    EXPECT_EQ("no error", errorOf([&] { Reaction::checkForConsistency(good); }));
}

TEST(ReactionTest, BondOrdersSurviveAromatization)
{
    Reaction rxn;
    addMolecule(rxn, REACTANT, "C1=CC=CC=C1");
    addMolecule(rxn, REACTANT, "O");
    addMolecule(rxn, PRODUCT, "C1=CC=CC=C1C=O");
    // Leaves a hole at index 1, while the product keeps index 2. Orders are stored by pool index,
    // so they must not move up into the hole.
    rxn.remove(1);

    ObjArray<Array<int>> orders;
    // Marks five entries with 100 to 104, more than the pool needs. Entries 1, 3 and 4 belong to
    // no molecule and must keep their marks, and the set must not shrink.
    for (int i = 0; i < 5; i++)
        orders.push().push(100 + i);
    Reaction::saveBondOrders(rxn, orders);
    ASSERT_EQ(5, orders.size());
    EXPECT_EQ(std::vector<int>({101}), values(orders[1]));
    EXPECT_EQ(std::vector<int>({103}), values(orders[3]));
    EXPECT_EQ(std::vector<int>({104}), values(orders[4]));

    std::vector<int> kekule0 = bondOrders(rxn.getMolecule(0));
    std::vector<int> kekule2 = bondOrders(rxn.getMolecule(2));
    EXPECT_EQ(kekule0, values(orders[0]));
    rxn.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    // Makes sure that aromatization changed the bonds; otherwise the comparison after loading
    // would prove nothing.
    ASSERT_NE(kekule0, bondOrders(rxn.getMolecule(0)));
    Reaction::loadBondOrders(rxn, orders);
    EXPECT_EQ(kekule0, bondOrders(rxn.getMolecule(0)));
    EXPECT_EQ(kekule2, bondOrders(rxn.getMolecule(2)));
}

TEST(ReactionTest, SaveBondOrdersGrowsTheArraySet)
{
    Reaction rxn;
    addMolecule(rxn, REACTANT, "CC");
    addMolecule(rxn, PRODUCT, "C=C");
    // Starts empty, so saving has to create the entries itself: two for pool indexes 0 and 1, the
    // second holding the order 2 of C=C.
    ObjArray<Array<int>> orders;
    Reaction::saveBondOrders(rxn, orders);
    ASSERT_EQ(2, orders.size());
    EXPECT_EQ(std::vector<int>({2}), values(orders[1]));
}

TEST(ReactionTest, UnfoldHydrogensOfEveryMolecule)
{
    Reaction rxn;
    addMolecule(rxn, REACTANT, "C");
    addMolecule(rxn, PRODUCT, "O");
    rxn.unfoldHydrogens();
    // Methane becomes one carbon and four hydrogens, water one oxygen and two hydrogens. The
    // implicit count must drop to zero, or the hydrogens would be counted twice.
    EXPECT_EQ(5, rxn.getMolecule(0).vertexCount());
    EXPECT_EQ(3, rxn.getMolecule(1).vertexCount());
    EXPECT_EQ(0, rxn.getMolecule(0).getImplicitH(0));
}
