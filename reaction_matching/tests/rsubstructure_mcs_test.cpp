// The automapper's search object: atom conditions under the ignore flags,
// bond conditions on reacting-centre marks, roles and map orientation, the
// substructure step with its four searches, and errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "reaction_matching/reaction_automapper.h"
#include "reaction_matching/rsubstructure_mcs.h"
#include "reaction_matching/tests/reaction_matching_fixture.h"

using namespace tarvic;
using namespace tarvic::reaction_matching_test;

namespace
{

std::vector<int> values(const Array<int>& a)
{
    return std::vector<int>(a.ptr(), a.ptr() + a.size());
}

void loadMolecule(const char* text, Molecule& mol)
{
    Reaction rxn;
    loadReaction(std::string(text) + ">>", rxn, false);
    mol.clone(rxn.getBaseMolecule(rxn.reactantBegin()), nullptr, nullptr, 0);
}

void loadQueryMolecule(const char* text, QueryMolecule& mol)
{
    QueryReaction rxn;
    loadQuery(std::string(text) + ">>", rxn, true);
    mol.clone(rxn.getBaseMolecule(rxn.reactantBegin()), nullptr, nullptr, 0);
}

// A one-embedding search between reactant 0 and product 1 of a reaction.
bool search(Reaction& rxn, bool strict, Array<int>* map = nullptr)
{
    ReactionAutomapper mapper(rxn);
    RSubstructureMcs mcs(rxn, rxn.reactantBegin(), rxn.productBegin(), mapper);
    mcs.cb_vertex_condition = RSubstructureMcs::atomConditionReact;
    mcs.cb_edge_condition = strict ? RSubstructureMcs::bondConditionReactStrict : RSubstructureMcs::bondConditionReact;
    mcs.userdata = &mcs;
    return mcs.searchSubstructure(map);
}

} // namespace

TEST(RSubstructureMcsTest, AtomConditions)
{
    const int all = 15;
    struct Case
    {
        const char* first;
        bool first_query;
        const char* second;
        int flags;
        bool expected;
    };
    const Case cases[] = {
        {"C", false, "C", all, true},
        {"C", false, "N", all, false},
        {"[CH3-]", false, "C", all, false},
        {"[CH3-]", false, "C", 0, true},
        {"[13CH4]", false, "C", all, false},
        {"[13CH4]", false, "C", 7, true},
        {"[CH3]", false, "C", all, false},
        {"[CH3]", false, "C", 3, true},
        // Valences compare only between plain molecules.
        {"N", false, "[NH4+]", RSubstructureMcs::CONDITION_VALENCE, false},
        {"N", true, "[NH4+]", RSubstructureMcs::CONDITION_VALENCE, true},
        // A query atom with no charge (-100) or radical (-1) fixed counts as 0.
        {"[#6]", true, "C", RSubstructureMcs::CONDITION_CHARGE | RSubstructureMcs::CONDITION_RADICAL, true},
        {"[#6]", true, "[CH3-]", RSubstructureMcs::CONDITION_CHARGE, false},
        // R-sites pair by their R-group bits only.
        {"[*:1]", false, "C", all, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.first) + " against " + c.second + " flags " + std::to_string(c.flags));
        Molecule plain, second;
        QueryMolecule query;
        loadMolecule(c.second, second);
        BaseMolecule* first = &plain;
        if (c.first_query)
        {
            loadQueryMolecule(c.first, query);
            first = &query;
        }
        else
            loadMolecule(c.first, plain);
        EXPECT_EQ(c.expected, RSubstructureMcs::_matchAtoms(*first, second, 0, 0, c.flags));
    }

    // Pseudo atoms compare their labels.
    Molecule a, b, c;
    for (Molecule* m : {&a, &b, &c})
        m->addAtom(6);
    a.setPseudoAtom(0, "Ph");
    b.setPseudoAtom(0, "Ph");
    EXPECT_TRUE(RSubstructureMcs::_matchAtoms(a, b, 0, 0, all));
    b.setPseudoAtom(0, "Bn");
    EXPECT_FALSE(RSubstructureMcs::_matchAtoms(a, b, 0, 0, all));
    EXPECT_FALSE(RSubstructureMcs::_matchAtoms(a, c, 0, 0, all));
}

TEST(RSubstructureMcsTest, IgnoreFlagsReachTheConditions)
{
    Reaction rxn;
    loadReaction("C[CH2-]>>CC", rxn);
    EXPECT_FALSE(search(rxn, false));

    ReactionAutomapper mapper(rxn);
    mapper.ignore_charges = true;
    mapper.ignore_valence = true;
    RSubstructureMcs mcs(rxn, 0, 1, mapper);
    mcs.cb_vertex_condition = RSubstructureMcs::atomConditionReact;
    mcs.cb_edge_condition = RSubstructureMcs::bondConditionReact;
    mcs.userdata = &mcs;
    EXPECT_TRUE(mcs.searchSubstructure(nullptr));
}

TEST(RSubstructureMcsTest, BondConditions)
{
    struct Case
    {
        const char* reaction;
        int reactant_mark;
        int product_mark;
        bool regular;
        bool strict;
    };
    const Case cases[] = {
        {"CC>>CC", 0, 0, true, true},
        {"CC>>C=C", 0, 0, false, false},
        {"CC>>CC", 4, 0, false, false},
        {"CC>>CC", 0, 4, false, false},
        {"CC>>C=C", 12, 0, true, false},
        {"CC>>CC", 12, 0, false, false},
        {"CC>>CC", 6, 0, true, false},
        {"CC>>C=C", 6, 0, false, false},
        {"CC>>C=C", 8, 0, true, true},
        {"CC>>CC", 8, 0, false, false},
        {"CC>>CC", 2, 0, true, true},
        {"CC>>C=C", 2, 0, false, false},
        {"CC>>CC", -1, 0, true, true},
        {"CC>>C=C", 0, 8, true, true},
        {"CC>>C=C", 0, 12, true, false},
        // Marks with no rule of their own leave the bond free.
        {"CC>>C=C", 5, 0, true, false},
        {"CC>>C=C", 1, 0, true, true},
        // Aromatic bonds match whatever the orders, unless a mark forbids.
        {"c1ccccc1>>C1CCCCC1", 0, 0, true, true},
        {"c1ccccc1>>C1CCCCC1", 4, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.reaction) + " marks " + std::to_string(c.reactant_mark) + "/" +
                     std::to_string(c.product_mark));
        Reaction rxn;
        loadReaction(c.reaction, rxn);
        Array<int>& r = rxn.getReactingCenterArray(0);
        Array<int>& p = rxn.getReactingCenterArray(1);
        for (int e = 0; e < r.size(); e++)
            r[e] = c.reactant_mark;
        for (int e = 0; e < p.size(); e++)
            p[e] = c.product_mark;
        EXPECT_EQ(c.regular, search(rxn, false));
        EXPECT_EQ(c.strict, search(rxn, true));
    }

    // The simple condition compares orders only.
    Reaction rxn;
    loadReaction("CC>>C=C", rxn);
    ReactionAutomapper mapper(rxn);
    Molecule a, b;
    loadMolecule("CC", a);
    loadMolecule("CC", b);
    RSubstructureMcs simple(rxn, a, b, mapper);
    EXPECT_TRUE(simple.searchSubstructure(nullptr));
    loadMolecule("C=C", b);
    RSubstructureMcs other(rxn, a, b, mapper);
    EXPECT_FALSE(other.searchSubstructure(nullptr));
}

TEST(RSubstructureMcsTest, MapsAreIndexedByTheFirstMolecule)
{
    // Equal sizes: the product becomes the subgraph, the map still runs
    // from reactant atoms to product atoms.
    Reaction rxn;
    loadReaction("OCC>>CCO", rxn);
    Array<int> map;
    ASSERT_TRUE(search(rxn, false, &map));
    EXPECT_EQ(std::vector<int>({2, 1, 0}), values(map));

    // A smaller reactant is the subgraph.
    Reaction grows;
    loadReaction("OC>>NCCO", grows);
    ASSERT_TRUE(search(grows, false, &map));
    EXPECT_EQ(std::vector<int>({3, 2}), values(map));

    // The marks of the searched bonds are read from the molecules they
    // belong to, whichever the roles.
    ReactionAutomapper mapper(grows);
    RSubstructureMcs mcs(grows, 0, 1, mapper);
    setMark(grows, 0, 0, 8);
    setMark(grows, 1, 2, 12);
    EXPECT_EQ(-2, mcs.findReactionCenter(grows.getBaseMolecule(0), 0));
    Molecule outside;
    EXPECT_EQ(-2, mcs.findReactionCenter(outside, 0));
    EXPECT_EQ(12, mcs.findReactionCenter(grows.getBaseMolecule(1), 2));
}

TEST(RSubstructureMcsTest, SubstructureStep)
{
    struct Case
    {
        const char* reaction;
        bool found;
        std::vector<int> map;
    };
    const Case cases[] = {
        // Two one-atom components: a best count of 1 is not enough.
        {"CO>>C.O", false, {}},
        // Only the larger component of the subgraph is reported.
        {"CCO>>CC.O", true, {0, 1, -1}},
        // A product of one heavy atom gives nothing.
        {"CCO>>C", false, {}},
        {"CCO>>CO", true, {-1, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reaction);
        Reaction rxn;
        loadReaction(c.reaction, rxn);
        Molecule full;
        full.clone(rxn.getBaseMolecule(0), nullptr, nullptr, 0);
        ReactionAutomapper mapper(rxn);
        RSubstructureMcs mcs(rxn, 0, 1, mapper);
        Array<int> map;
        EXPECT_EQ(c.found, mcs.searchSubstructureReact(full, nullptr, &map));
        if (c.found)
        {
            EXPECT_EQ(c.map, values(map));
        }
    }
}

TEST(RSubstructureMcsTest, SubstructureStepRestoresTheReactant)
{
    // The trial's reactant kept one atom: it is rebuilt from the full one
    // and aromatized, while the search runs on the copy made at
    // construction, which is too small.
    Reaction rxn;
    loadReaction("OC1=CC=CC=C1>>Oc1ccccc1", rxn, false);
    Molecule full;
    full.clone(rxn.getBaseMolecule(0), nullptr, nullptr, 0);
    BaseMolecule& reactant = rxn.getBaseMolecule(0);
    for (int v = 1; v < 7; v++)
        reactant.removeAtom(v);
    rxn.getBaseMolecule(1).aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    {
        ReactionAutomapper mapper(rxn);
        RSubstructureMcs mcs(rxn, 0, 1, mapper);
        Array<int> map;
        EXPECT_FALSE(mcs.searchSubstructureReact(full, nullptr, &map));
    }
    EXPECT_EQ(7, reactant.vertexCount());
    EXPECT_EQ(4, reactant.getBondOrder(1));

    // A cut reactant searched as the smaller molecule: the copy of the cut
    // molecule answers all four searches, the seed is honoured, and on
    // equal counts the first search supplies the map.
    Reaction cut;
    loadReaction("CCCO>>CCCO", cut);
    Molecule whole;
    whole.clone(cut.getBaseMolecule(0), nullptr, nullptr, 0);
    cut.getBaseMolecule(0).removeAtom(3);
    Array<int> seed, map;
    seed.clear_resize(4);
    seed.fffill();
    seed[0] = 0;
    {
        ReactionAutomapper mapper(cut);
        RSubstructureMcs mcs(cut, 0, 1, mapper);
        EXPECT_TRUE(mcs.searchSubstructureReact(whole, &seed, &map));
    }
    EXPECT_EQ(std::vector<int>({0, 1, 2, -1}), values(map));
    EXPECT_EQ(4, cut.getBaseMolecule(0).vertexCount());

    // A cut reactant searched as the larger molecule is the reaction's own:
    // the searches after its restoration see it whole and win.
    Reaction larger;
    loadReaction("CCCCCO>>CCCO", larger);
    Molecule larger_full;
    larger_full.clone(larger.getBaseMolecule(0), nullptr, nullptr, 0);
    larger.getBaseMolecule(0).removeAtom(2);
    {
        ReactionAutomapper mapper(larger);
        RSubstructureMcs mcs(larger, 0, 1, mapper);
        EXPECT_TRUE(mcs.searchSubstructureReact(larger_full, nullptr, &map));
    }
    EXPECT_EQ(std::vector<int>({-1, -1, 0, 1, 2, 3}), values(map));

    // A seed the enumerator refuses makes those searches find nothing.
    Reaction refused;
    loadReaction("CCC>>CCO", refused);
    Molecule refused_full;
    refused_full.clone(refused.getBaseMolecule(0), nullptr, nullptr, 0);
    ReactionAutomapper refused_mapper(refused);
    RSubstructureMcs refused_mcs(refused, 0, 1, refused_mapper);
    seed.clear_resize(3);
    seed.fffill();
    seed[0] = 2;
    EXPECT_FALSE(refused_mcs.searchSubstructureReact(refused_full, &seed, &map));
}

TEST(RSubstructureMcsTest, StrictSearchWinsTies)
{
    // The regular search may use the bond marked 6 (no change kept as a
    // made-or-broken mark); the strict one may not. Both map two atoms, and
    // the strict search, earlier in the order, supplies the map.
    Reaction rxn;
    loadReaction("CCC>>CC", rxn);
    setMark(rxn, 0, 0, 6);
    Array<int> regular;
    ASSERT_TRUE(search(rxn, false, &regular));
    Array<int> strict;
    ASSERT_TRUE(search(rxn, true, &strict));
    ASSERT_NE(values(regular), values(strict));

    Molecule full;
    full.clone(rxn.getBaseMolecule(0), nullptr, nullptr, 0);
    ReactionAutomapper mapper(rxn);
    RSubstructureMcs mcs(rxn, 0, 1, mapper);
    Array<int> map;
    ASSERT_TRUE(mcs.searchSubstructureReact(full, nullptr, &map));
    EXPECT_EQ(values(strict), values(map));
}

TEST(RSubstructureMcsTest, Errors)
{
    Reaction rxn;
    loadReaction("CC>>CC", rxn);
    ReactionAutomapper mapper(rxn);
    RSubstructureMcs bare(rxn, mapper);
    Molecule mol;
    EXPECT_EQ("Reaction automapper: internal AAM error: not initialized sub-mcs molecules",
              errorOf([&] { bare.searchSubstructureReact(mol, nullptr, nullptr); }));
    EXPECT_EQ("Reaction automapper: internal AAM error: not initialized sub-mcs molecules",
              errorOf([&] { bare.findReactionCenter(mol, 0); }));

    BaseMolecule& a = rxn.getBaseMolecule(0);
    EXPECT_EQ("Reaction automapper: internal AAM error: userdata should be not null for atom match",
              errorOf([&] { RSubstructureMcs::atomConditionReact(a, a, nullptr, 0, 0, nullptr); }));
    EXPECT_EQ("Reaction automapper: internal AAM error: userdata should be not null for bond match",
              errorOf([&] { RSubstructureMcs::bondConditionReact(a, a, 0, 0, nullptr); }));
    EXPECT_EQ("Reaction automapper: internal AAM error: userdata should be not null for bond strict match",
              errorOf([&] { RSubstructureMcs::bondConditionReactStrict(a, a, 0, 0, nullptr); }));

    // Without a cancellation handler an error of the search reaches the
    // caller: here the valence of an over-bonded carbon.
    Molecule five;
    five.addAtom(6);
    for (int i = 0; i < 5; i++)
        five.addBond(0, five.addAtom(6), 1);
    Reaction bad;
    bad.addReactantCopy(five, nullptr, nullptr);
    bad.addProductCopy(five, nullptr, nullptr);
    EXPECT_EQ("element: can not calculate valence on C, charge 0, connectivity 5",
              errorOf([&] { search(bad, false); }));
}
