// The correspondence tables of a mapped reaction: atom partners in pool and
// atom order, bond partners, the walks over the other side and the global
// ids of molecules with removed atoms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "molecule/base_molecule.h"
#include "reaction_matching/reaction_map_matching_data.h"
#include "reaction_matching/tests/reaction_matching_fixture.h"

using namespace tarvic;
using namespace tarvic::reaction_matching_test;

namespace
{

std::vector<int> atomMap(const ReactionMapMatchingData& data, int mol, int opposite, int atom)
{
    Array<int> out;
    data.getAtomMap(mol, opposite, atom, &out);
    return std::vector<int>(out.ptr(), out.ptr() + out.size());
}

std::vector<int> bondMap(const ReactionMapMatchingData& data, int mol, int opposite, int bond)
{
    Array<int> out;
    data.getBondMap(mol, opposite, bond, &out);
    return std::vector<int>(out.ptr(), out.ptr() + out.size());
}

} // namespace

TEST(ReactionMapMatchingDataTest, AtomPartners)
{
    // Molecules 0 and 1 are reactants, 2 and 3 products.
    Reaction rxn;
    loadReaction("[CH4:1].[OH2:2]>>[CH3:1][CH3:1].[CH4:1][OH:2]", rxn, false);
    ReactionMapMatchingData data(rxn);
    data.createAtomMatchingData();

    EXPECT_EQ(std::vector<int>({0, 1}), atomMap(data, 0, 2, 0));
    EXPECT_EQ(std::vector<int>({0}), atomMap(data, 0, 3, 0));
    EXPECT_EQ(std::vector<int>({1}), atomMap(data, 1, 3, 0));
    // Lists are symmetric; product atoms of one number are not linked.
    EXPECT_EQ(std::vector<int>({0}), atomMap(data, 2, 0, 1));
    EXPECT_EQ(std::vector<int>(), atomMap(data, 2, 3, 0));
    EXPECT_TRUE(data.getAtomMap(3, 1, 1, nullptr));
    EXPECT_FALSE(data.getAtomMap(3, 0, 1, nullptr));
    EXPECT_TRUE(data.hasAtomPartner(1, 0));

    // The walks over the other side, and those holding a partner.
    std::vector<int> walked;
    for (int m = data.beginMap(0); m != data.endMap(); m = data.nextMap(0, m))
        walked.push_back(m);
    EXPECT_EQ(std::vector<int>({2, 3}), walked);
    walked.clear();
    for (int m = data.beginAtomMap(1, 0); m != data.endAtomMap(); m = data.nextAtomMap(1, m, 0))
        walked.push_back(m);
    EXPECT_EQ(std::vector<int>({3}), walked);
}

TEST(ReactionMapMatchingDataTest, BondPartners)
{
    Reaction rxn;
    loadReaction("[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", rxn, false);
    ReactionMapMatchingData data(rxn);
    data.createBondMatchingData();
    EXPECT_EQ(std::vector<int>({0}), bondMap(data, 0, 1, 0));
    EXPECT_EQ(std::vector<int>({1}), bondMap(data, 0, 1, 1));
    EXPECT_EQ(std::vector<int>({1}), bondMap(data, 1, 0, 1));

    // A bond whose ends went to two products has no partner.
    Reaction split;
    loadReaction("[CH3:1][Cl:2]>>[CH4:1].[ClH:2]", split, false);
    ReactionMapMatchingData split_data(split);
    split_data.createBondMatchingData();
    EXPECT_EQ(std::vector<int>(), bondMap(split_data, 0, 1, 0));
    EXPECT_EQ(std::vector<int>(), bondMap(split_data, 0, 2, 0));
    EXPECT_EQ(split_data.endBondMap(), split_data.beginBondMap(0, 0));
}

TEST(ReactionMapMatchingDataTest, CatalystsLookAtTheReactants)
{
    Reaction rxn;
    loadReaction("[CH4:1]>[NH3:1]>[CH4:1]", rxn, false);
    int catalyst = rxn.catalystBegin();
    ReactionMapMatchingData data(rxn);
    data.createAtomMatchingData();
    EXPECT_EQ(rxn.reactantBegin(), data.beginMap(catalyst));
    EXPECT_FALSE(data.hasAtomPartner(catalyst, 0));
}

TEST(ReactionMapMatchingDataTest, RemovedAtomsKeepTheirIds)
{
    Reaction rxn;
    loadReaction("[CH3:1]CCC[OH:2]>>[CH3:1]C.[OH2:2]", rxn, false);
    rxn.getBaseMolecule(0).removeAtom(2);
    ReactionMapMatchingData data(rxn);
    data.createBondMatchingData();
    EXPECT_EQ(5, data._getVertexId(1, 0));
    EXPECT_EQ(4, data._getEdgeId(1, 0));
    EXPECT_EQ(std::vector<int>({4}), atomMap(data, 2, 0, 0));
    EXPECT_EQ(std::vector<int>({0}), atomMap(data, 1, 0, 0));
}
