// Atom-to-atom mapping: the three modes, properties every mapping keeps, the
// reactant orders, the working numbers of KEEP, the dissociation pass,
// cancellation, and the MCS step with its ranking and symmetric variants.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/profiling.h"
#include "graph/automorphism_search.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule.h"
#include "reaction_matching/reaction_automapper.h"
#include "reaction_matching/rsubstructure_mcs.h"
#include "reaction_matching/tests/reaction_automapper_test_peer.h"
#include "reaction_matching/tests/reaction_matching_fixture.h"

using namespace tarvic;
using namespace tarvic::reaction_matching_test;

namespace
{

void automap(Reaction& rxn, int mode)
{
    ReactionAutomapper mapper(rxn);
    mapper.automap(mode);
}

// Every nonzero product number sits on a reactant atom, atoms sharing a
// number have one element, no hydrogen or catalyst atom is numbered.
void expectSoundNumbers(Reaction& rxn)
{
    std::map<int, int> elements;
    std::set<int> reactant_numbers;
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(i);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            int n = rxn.getAAM(i, v);
            if (n == 0)
                continue;
            EXPECT_NE(CATALYST, rxn.getSideType(i));
            EXPECT_NE(1, mol.getAtomNumber(v));
            if (elements.count(n))
            {
                EXPECT_EQ(elements[n], mol.getAtomNumber(v)) << "number " << n;
            }
            elements[n] = mol.getAtomNumber(v);
            if (rxn.getSideType(i) == REACTANT)
                reactant_numbers.insert(n);
        }
    }
    for (int p = rxn.productBegin(); p != rxn.productEnd(); p = rxn.productNext(p))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(p);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            if (rxn.getAAM(p, v) != 0)
            {
                EXPECT_TRUE(reactant_numbers.count(rxn.getAAM(p, v))) << "product number " << rxn.getAAM(p, v);
            }
    }
}

std::vector<std::vector<int>> orders(const ObjArray<Array<int>>& list)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < list.size(); i++)
        out.push_back(std::vector<int>(list[i].ptr(), list[i].ptr() + list[i].size()));
    return out;
}

// Exposes the automorphism selection and its records.
class ExposedMcs : public RSubstructureMcs
{
public:
    using RSubstructureMcs::RSubstructureMcs;
    using RSubstructureMcs::_collected_automorphisms;

    // The automorphism selection on a map from the first molecule's atoms to
    // the second's, as the MCS step runs it between the searched graphs.
    std::vector<int> select(const std::vector<int>& map)
    {
        Array<int> in, searched;
        in.copy(map.data(), (int)map.size());
        _transposeInputMap(&in, searched);
        _selectBestAutomorphism(&searched);
        _detransposeOutputMap(&searched);
        return std::vector<int>(searched.ptr(), searched.ptr() + searched.size());
    }
};

// Answers "go on" to its first n questions, "cancelled" afterwards.
class CancelAfter : public CancellationHandler
{
public:
    explicit CancelAfter(int n) : _left(n)
    {
    }
    bool isCancelled() override
    {
        return _left-- <= 0;
    }
    const char* cancelledRequestMessage() override
    {
        return "enough";
    }

private:
    int _left;
};

std::string chain(int atoms)
{
    return std::string(atoms, 'C');
}

} // namespace

TEST(ReactionAutomapperTest, DiscardMapsAChain)
{
    Reaction rxn;
    loadReaction("CCCC>>CCCC", rxn);
    automap(rxn, ReactionAutomapper::MODE_DISCARD);
    EXPECT_EQ("1 2 3 4", numbers(rxn).substr(0, 7));

    // Product numbers are distinct, from 1 to 4, and every product bond
    // joins the partners of a reactant bond.
    BaseMolecule& reactant = rxn.getBaseMolecule(0);
    BaseMolecule& product = rxn.getBaseMolecule(1);
    std::set<int> seen;
    for (int v = product.vertexBegin(); v != product.vertexEnd(); v = product.vertexNext(v))
        seen.insert(rxn.getAAM(1, v));
    EXPECT_EQ(std::set<int>({1, 2, 3, 4}), seen);
    for (int e = product.edgeBegin(); e != product.edgeEnd(); e = product.edgeNext(e))
    {
        const Edge& edge = product.getEdge(e);
        int a = rxn.findAtomByAAM(0, rxn.getAAM(1, edge.beg));
        int b = rxn.findAtomByAAM(0, rxn.getAAM(1, edge.end));
        EXPECT_GE(reactant.findEdgeIndex(a, b), 0);
    }
}

TEST(ReactionAutomapperTest, MappingsAreSoundAndRepeat)
{
    const char* reactions[] = {
        "CCO>>CC=O",
        "CC(=O)O.OCC>>CC(=O)OCC.O",
        "Brc1ccccc1.OB(O)C>>Cc1ccccc1",
        "[Na+].[O-]C(=O)C>>OC(=O)C",
        // A two-fragment reactant.
        "[Na+].[O-]C(=O)C>>OC(=O)C |f:0.1|",
        "[H]OC([H])([H])C>>CC=O",
        "CCO>[Pt]>CC=O",
        "C1CCCCC1.ClCl>>ClC1CCCCC1.Cl",
    };
    const int modes[] = {ReactionAutomapper::MODE_DISCARD, ReactionAutomapper::MODE_ALTER};
    for (const char* text : reactions)
        for (int mode : modes)
        {
            SCOPED_TRACE(std::string(text) + " mode " + std::to_string(mode));
            Reaction first, second;
            loadReaction(text, first);
            loadReaction(text, second);
            automap(first, mode);
            automap(second, mode);
            expectSoundNumbers(first);
            EXPECT_EQ(numbers(first), numbers(second));
            // Something is mapped whenever reactants and products share a
            // heavy atom.
            EXPECT_NE(std::string::npos, numbers(first).find_first_of("123456789"));
        }
}

TEST(ReactionAutomapperTest, KeepKeepsNumbersAndCorrectsMarks)
{
    Reaction rxn;
    loadReaction("[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", rxn);
    automap(rxn, ReactionAutomapper::MODE_KEEP);
    EXPECT_EQ("1 2 3 | 1 2 3", numbers(rxn));
    EXPECT_EQ("R: 2 8 | P: 2 8", marks(rxn));

    // Numbers huge in value cost nothing: the unnumbered oxygen gets the
    // smallest free number.
    Reaction huge;
    loadReaction("[CH3:2000000000]O>>[CH3:2000000000]O", huge);
    automap(huge, ReactionAutomapper::MODE_KEEP);
    EXPECT_EQ("2000000000 1 | 2000000000 1", numbers(huge));
}

TEST(ReactionAutomapperTest, NothingToMapAndBadModes)
{
    const int modes[] = {0, 1, 2};
    for (int mode : modes)
    {
        SCOPED_TRACE(mode);
        Reaction rxn;
        loadReaction("[CH3:1][OH:2]>>", rxn);
        automap(rxn, mode);
        EXPECT_EQ("0 0", numbers(rxn));
        Reaction no_reactants;
        loadReaction(">>[CH3:1][OH:2]", no_reactants);
        automap(no_reactants, mode);
        EXPECT_EQ("0 0", numbers(no_reactants));
    }

    Reaction rxn;
    loadReaction("[CH3:1][OH:2]>>[CH3:1][OH:2]", rxn);
    EXPECT_EQ("Reaction automapper: unknown mapping mode: 3", errorOf([&] { automap(rxn, 3); }));
    EXPECT_EQ("1 2 | 1 2", numbers(rxn));
    EXPECT_EQ("R: 0 | P: 0", marks(rxn));
}

TEST(ReactionAutomapperTest, ReactantOrders)
{
    typedef std::vector<std::vector<int>> Orders;
    Reaction unused;
    ReactionAutomapper mapper(unused);
    ObjArray<Array<int>> list;

    // Large A (0), B (1) and small s (2).
    Reaction three;
    loadReaction("CCC.OCC.O>>C", three);
    ReactionAutomapperTestPeer::permutations(mapper, three, list);
    EXPECT_EQ(Orders({{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}}), orders(list));

    // No large reactant: one empty order, then the small ones.
    Reaction small;
    loadReaction("C.O>>C", small);
    ReactionAutomapperTestPeer::permutations(mapper, small, list);
    EXPECT_EQ(Orders({{0, 1}, {0, 1}}), orders(list));

    // Seven large reactants: the first 5001 orders of 5040.
    Reaction seven;
    loadReaction("CCC.CCC.CCC.CCC.CCC.CCC.CCC>>C", seven);
    ReactionAutomapperTestPeer::permutations(mapper, seven, list);
    ASSERT_EQ(5001, list.size());
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4, 5, 6}), orders(list)[0]);
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4, 6, 5}), orders(list)[1]);

    // With a small one too: not doubled; the first 2500 carry it at the
    // end, the other 2501 in front.
    Reaction eight;
    loadReaction("CCC.CCC.CCC.CCC.CCC.CCC.CCC.C>>C", eight);
    ReactionAutomapperTestPeer::permutations(mapper, eight, list);
    ASSERT_EQ(5001, list.size());
    for (int k = 0; k < list.size(); k++)
    {
        bool at_end = list[k][7] == 7;
        bool in_front = list[k][0] == 7;
        EXPECT_TRUE(k < 2500 ? at_end : in_front) << "order " << k;
    }
}

TEST(ReactionAutomapperTest, KeepNumbersTheUnnumberedAtomsWithFreeNumbers)
{
    Reaction rxn;
    loadReaction("C[CH3:3]C[CH3:1]>>C", rxn);
    ReactionAutomapper mapper(rxn);
    EXPECT_EQ(4, ReactionAutomapperTestPeer::initMappings(mapper, rxn, ReactionAutomapper::MODE_KEEP));
    EXPECT_EQ("2 3 4 1 | 0", numbers(rxn));

    Reaction discard;
    loadReaction("C[CH3:3]C[CH3:1]>>[CH4:3]", discard);
    EXPECT_EQ(4, ReactionAutomapperTestPeer::initMappings(mapper, discard, ReactionAutomapper::MODE_DISCARD));
    EXPECT_EQ("1 2 3 4 | 0", numbers(discard));
}

TEST(ReactionAutomapperTest, DissociationNumbersASecondCopy)
{
    struct Case
    {
        const char* reaction;
        const char* expected;
    };
    const Case cases[] = {
        // Four numbered atoms and a second copy of them among five.
        {"[CH3:1][CH2:2][CH2:3][O:4]CCCCO>>C", "1 2 3 4 0 1 2 3 4 | 0"},
        // Three numbered atoms are too few.
        {"[CH3:1][CH2:2][O:3]CCCO>>C", "1 2 3 0 0 0 0 | 0"},
        // More numbered than unnumbered atoms: not examined.
        {"[CH3:1][CH2:2][CH2:3][CH2:4][O:5]CCO>>C", "1 2 3 4 5 0 0 0 | 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reaction);
        Reaction rxn;
        loadReaction(c.reaction, rxn);
        ReactionAutomapper mapper(rxn);
        ReactionAutomapperTestPeer::dissociation(mapper);
        EXPECT_EQ(c.expected, numbers(rxn));
    }
}

TEST(ReactionAutomapperTest, CancelledSessionMapsNothing)
{
    Reaction rxn;
    loadReaction("CC(=O)O.OCC>>CC(=O)OCC.O", rxn);
    AutoCancellationHandler cancelled(new CancelledHandler());
    automap(rxn, ReactionAutomapper::MODE_DISCARD);
    EXPECT_EQ("0 0 0 0 | 0 0 0 | 0 0 0 0 0 0 | 0", numbers(rxn));
}

TEST(ReactionAutomapperTest, SearchFailuresAreAbsorbedOnlyWhenCancelled)
{
    // A carbon of five bonds: its valence cannot be computed.
    Molecule five;
    five.addAtom(6);
    for (int i = 0; i < 5; i++)
        five.addBond(0, five.addAtom(6), 1);
    Reaction bad;
    bad.addReactantCopy(five, nullptr, nullptr);
    bad.addProductCopy(five, nullptr, nullptr);
    const std::string valence_error = "element: can not calculate valence on C, charge 0, connectivity 5";

    ReactionAutomapper mapper(bad);
    Molecule full;
    full.clone(bad.getBaseMolecule(0), nullptr, nullptr, 0);
    auto substructure = [&] {
        RSubstructureMcs mcs(bad, 0, 1, mapper);
        Array<int> map;
        return mcs.searchSubstructureReact(full, nullptr, &map);
    };
    auto common = [&] {
        RSubstructureMcs mcs(bad, 0, 1, mapper);
        Array<int> map;
        return mcs.searchMaxCommonSubReact(nullptr, &map);
    };

    // Without a handler and with one that does not cancel, the error
    // reaches the caller.
    EXPECT_EQ(valence_error, errorOf(substructure));
    EXPECT_EQ(valence_error, errorOf(common));
    CancelAfter never(1000000);
    ReactionAutomapperTestPeer::setCancellation(mapper, &never);
    EXPECT_EQ(valence_error, errorOf(substructure));
    EXPECT_EQ(valence_error, errorOf(common));

    // A cancelled session: nothing found, no error.
    CancelledHandler stop;
    ReactionAutomapperTestPeer::setCancellation(mapper, &stop);
    EXPECT_FALSE(substructure());
    EXPECT_FALSE(common());
    ReactionAutomapperTestPeer::setCancellation(mapper, nullptr);

    // Through automap too.
    EXPECT_EQ(valence_error, errorOf([&] { automap(bad, ReactionAutomapper::MODE_DISCARD); }));
}

TEST(ReactionAutomapperTest, McsRanksFewerBrokenBondsFirst)
{
    Reaction rxn;
    loadReaction("CCCC>>CCCC", rxn);
    ReactionAutomapper mapper(rxn);
    RSubstructureMcs mcs(rxn, 0, 1, mapper);
    // Reactant bond 0 made or broken, product bond 2 too.
    setMark(rxn, 0, 0, 4);
    setMark(rxn, 1, 2, 12);

    // Records [nv, ne, vertex map, edge map] with one ring term: two atoms
    // and one bond each, on other bonds. Equal sizes make the product the
    // subgraph, so the first side is the reactant itself.
    Array<int> a, b;
    const int record_a[] = {4, 3, 0, 1, -1, -1, 0, -1, -1};
    const int record_b[] = {4, 3, -1, 0, 1, -1, -1, 0, -1};
    a.copy(record_a, 9);
    b.copy(record_b, 9);
    // a maps reactant bond 0 (marked) onto product bond 0: one mark; b maps
    // reactant bond 1 onto product bond 0: none.
    EXPECT_GT(RSubstructureMcs::cbMcsSolutionTerm(a, b, &mcs), 0);
    EXPECT_LT(RSubstructureMcs::cbMcsSolutionTerm(b, a, &mcs), 0);
    EXPECT_EQ(0, RSubstructureMcs::cbMcsSolutionTerm(b, b, &mcs));
}

TEST(ReactionAutomapperTest, McsStep)
{
    // No common part.
    Reaction none;
    loadReaction("OO>>CC", none);
    ReactionAutomapper mapper(none);
    RSubstructureMcs mcs(none, 0, 1, mapper);
    Array<int> map;
    EXPECT_TRUE(mcs.searchMaxCommonSubReact(nullptr, &map));
    EXPECT_EQ(0, map.size());

    // A common part found by the MCS where no embedding exists.
    Reaction some;
    loadReaction("CCCN>>NCCO", some);
    ReactionAutomapper some_mapper(some);
    RSubstructureMcs some_mcs(some, 0, 1, some_mapper);
    ASSERT_TRUE(some_mcs.searchMaxCommonSubReact(nullptr, &map));
    ASSERT_EQ(4, map.size());
    EXPECT_EQ(std::vector<int>({-1, 2, 1, 0}), std::vector<int>(map.ptr(), map.ptr() + 4));

    // A cancelled session gives false.
    {
        AutoCancellationHandler cancelled(new CancelledHandler());
        RSubstructureMcs cancelled_mcs(some, 0, 1, some_mapper);
        EXPECT_FALSE(cancelled_mcs.searchMaxCommonSubReact(nullptr, &map));
    }

    // A pair whose exact search runs past 50,000 iterations is answered by
    // the approximate search.
    Reaction cages;
    loadReaction("C1CC2CC3CC4CC5CC6CC7CC1C2C3C4C5C6C7>>C12C3C4C5C1C6C7C3C8C4C9C5C%10C2C6C%11C7C8C9C%10%11", cages);
    ReactionAutomapper cage_mapper(cages);
    RSubstructureMcs cage_mcs(cages, 0, 1, cage_mapper);
    unsigned long long stopped =
        ProfilingSystem::getInstance().getLabelValue("automapper: exact mcs stopped at its limit");
    ASSERT_TRUE(cage_mcs.searchMaxCommonSubReact(nullptr, &map));
    EXPECT_EQ(stopped + 1,
              ProfilingSystem::getInstance().getLabelValue("automapper: exact mcs stopped at its limit"));
    EXPECT_GT(map.size(), 0);

    // Long chains skip the exact search.
    Reaction chains;
    loadReaction(chain(121) + ">>" + chain(121) + "O", chains);
    ReactionAutomapper chain_mapper(chains);
    RSubstructureMcs chain_mcs(chains, 0, 1, chain_mapper);
    unsigned long long skipped = ProfilingSystem::getInstance().getLabelValue("automapper: exact mcs skipped by size");
    ASSERT_TRUE(chain_mcs.searchMaxCommonSubReact(nullptr, &map));
    EXPECT_EQ(skipped + 1,
              ProfilingSystem::getInstance().getLabelValue("automapper: exact mcs skipped by size"));
}

TEST(ReactionAutomapperTest, SymmetricVariants)
{
    // A ring mapped onto its copy: every rotation and reflection scores as
    // the MCS's own map, which stays.
    Reaction ring;
    loadReaction("C1CCCCC1>>C1CCCCC1", ring);
    ReactionAutomapper mapper(ring);
    ExposedMcs mcs(ring, 0, 1, mapper);
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4, 5}), mcs.select({0, 1, 2, 3, 4, 5}));
    EXPECT_GT(mcs._collected_automorphisms.size(), 0);

    // A variant that pairs the atoms better replaces the map: the oxygen
    // put on a carbon moves to the oxygen.
    Reaction hetero;
    loadReaction("OC(C)C>>CC(C)O", hetero);
    ReactionAutomapper hetero_mapper(hetero);
    ExposedMcs hetero_mcs(hetero, 0, 1, hetero_mapper);
    std::vector<int> moved = hetero_mcs.select({0, 1, 2, 3});
    ASSERT_EQ(4u, moved.size());
    EXPECT_EQ(3, moved[0]);
    EXPECT_EQ(1, moved[1]);

    // Four tert-butyl groups on one carbon: far more than 1,000 variants,
    // of which exactly 1,000 are recorded.
    std::string tbu = "C(C)(C)C";
    std::string crowded = "C(" + tbu + ")(" + tbu + ")(" + tbu + ")" + tbu;
    Reaction many;
    loadReaction(crowded + ">>" + crowded, many);
    ReactionAutomapper many_mapper(many);
    ExposedMcs many_mcs(many, 0, 1, many_mapper);
    std::vector<int> identity;
    for (int v = 0; v < many.getBaseMolecule(0).vertexEnd(); v++)
        identity.push_back(v);
    many_mcs.select(identity);
    EXPECT_EQ(RSubstructureMcs::MAX_COLLECTED_AUTOMORPHISMS, many_mcs._collected_automorphisms.size());
}
