// Tests of the aromaticity matcher over hand-made embeddings: the query bond
// states, isNecessary, and match on aromatic target rings and chains.
#include "molecule/aromaticity_matcher.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "formats/smiles_loader.h"
#include "molecule/tests/molecule_builder.h"

namespace tarvic
{
namespace
{

using test::errorOf;
using QBond = QueryMolecule::Bond;
using QAtom = QueryMolecule::Atom;

void loadSmiles(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

QBond* order(int o)
{
    return new QBond(QueryMolecule::BOND_ORDER, o);
}

QBond* singleOrDouble()
{
    return QBond::oder(order(1), order(2));
}

QBond* singleOrAromatic()
{
    return QBond::oder(order(1), order(4));
}

// A chain (or, with ring set, a ring) of carbons; bond i joins atom i and
// atom i + 1 and gets the tree of bonds[i]. Every bond may be aromatic.
void buildQuery(QueryMolecule& query, std::vector<QBond*> bonds, bool ring)
{
    int n = static_cast<int>(bonds.size()) + (ring ? 0 : 1);
    for (int i = 0; i < n; i++)
        query.addAtom(new QAtom(QueryMolecule::ATOM_NUMBER, 6));
    for (int i = 0; i < static_cast<int>(bonds.size()); i++)
    {
        int e = query.addBond(i, (i + 1) % n, bonds[i]);
        query.aromaticity.setCanBeAromatic(e, true);
    }
}

// Query atom i on target atom i; target atoms past the query stay unmapped.
struct Embedding
{
    Embedding(int query_atoms, int target_atoms) : query_to_target(query_atoms), target_to_query(target_atoms, -1)
    {
        for (int i = 0; i < query_atoms; i++)
        {
            query_to_target[i] = i;
            target_to_query[i] = i;
        }
    }

    std::vector<int> query_to_target;
    std::vector<int> target_to_query;
};

// Fixes every query bond as the enumerator would after matching it to the
// target bond between the images of its atoms.
void fixAll(AromaticityMatcher& matcher, QueryMolecule& query, BaseMolecule& target, const Embedding& embedding)
{
    for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
    {
        const Edge& edge = query.getEdge(e);
        int target_edge = target.findEdgeIndex(embedding.query_to_target[edge.beg], embedding.query_to_target[edge.end]);
        matcher.fixQueryBond(e, target.getBondOrder(target_edge) == 4);
    }
}

bool matchOn(const char* target_smiles, std::vector<QBond*> bonds, bool ring, const AromaticityOptions& options)
{
    Molecule target;
    loadSmiles(target_smiles, target);
    QueryMolecule query;
    buildQuery(query, bonds, ring);
    AromaticityMatcher matcher(query, target, options);
    Embedding embedding(query.vertexCount(), target.vertexEnd());
    fixAll(matcher, query, target, embedding);
    return matcher.match(embedding.query_to_target.data(), embedding.target_to_query.data());
}

AromaticityOptions withCheck(bool rearomatize_check)
{
    AromaticityOptions options(AromaticityOptions::PLAIN);
    options.rearomatize_check = rearomatize_check;
    return options;
}

TEST(AromaticityMatcherTest, KekuleChecksOnACoveredBenzeneRing)
{
    // Query bond orders around the ring, as digits; 'x' is single or double,
    // 'a' single or aromatic.
    struct Case
    {
        const char* orders;
        bool expected;
    } cases[] = {
        {"121212", true},  {"212121", true},  {"221212", false}, {"122121", false},
        {"111111", false}, {"1x1212", true},  {"2x2121", true},  {"1a1a1a", true},
        {"1aaaaa", true},  {"2a2a2a", true},  {"222222", false}, {"12121x", true},
    };
    for (bool check : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.orders) + (check ? " with check" : " without check"));
            std::vector<QBond*> bonds;
            for (const char* p = c.orders; *p != 0; p++)
                bonds.push_back(*p == 'x' ? singleOrDouble() : *p == 'a' ? singleOrAromatic() : order(*p - '0'));
            EXPECT_EQ(matchOn("c1ccccc1", bonds, true, withCheck(check)), c.expected);
        }
}

TEST(AromaticityMatcherTest, AromaticOrdersAnswerAtOnce)
{
    Molecule target;
    loadSmiles("c1ccccc1", target);
    QueryMolecule query;
    buildQuery(query, {order(4), order(4), order(4), order(4), order(4), order(4)}, true);
    AromaticityMatcher matcher(query, target, withCheck(true));
    for (int e = 0; e < 6; e++)
        matcher.fixQueryBond(e, true);
    // The mappings are not even read.
    EXPECT_TRUE(matcher.match(nullptr, nullptr));

    // A bond matched as aromatic that asks for single needs the embedding:
    // one that disagrees with the target is reported.
    query.resetBond(0, order(1));
    std::vector<int> query_to_target = {0, 2, 1, 3, 4, 5};
    std::vector<int> target_to_query = {0, 2, 1, 3, 4, 5};
    EXPECT_EQ(errorOf([&] { matcher.match(query_to_target.data(), target_to_query.data()); }),
              "AromaticityMatcher: (AromaticityMatcher::match) target edge wasn't found");
}

TEST(AromaticityMatcherTest, BondsMatchedAsNotAromaticNeedNoCheck)
{
    Molecule target;
    loadSmiles("c1ccccc1", target);
    QueryMolecule query;
    buildQuery(query, {order(2), order(2), order(2), order(2), order(2), order(2)}, true);
    AromaticityMatcher matcher(query, target, withCheck(true));
    for (int e = 0; e < 6; e++)
        matcher.fixQueryBond(e, false);
    Embedding embedding(6, 6);
    EXPECT_TRUE(matcher.match(embedding.query_to_target.data(), embedding.target_to_query.data()));
}

TEST(AromaticityMatcherTest, AromaticBondOffEveryAromaticCycleOfThePart)
{
    // A three-atom chain of a benzene ring: its aromatic bonds lie on no
    // aromatic cycle of the matched part.
    struct Case
    {
        const char* name;
        std::vector<QBond*> bonds;
        bool expected;
    };
    std::vector<Case> cases;
    cases.push_back({"single", {order(1), order(2)}, false});
    cases.push_back({"double", {order(2), order(1)}, false});
    cases.push_back({"single or aromatic", {singleOrAromatic(), singleOrAromatic()}, true});
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matchOn("c1ccccc1", c.bonds, false, withCheck(false)), c.expected);
    }
}

TEST(AromaticityMatcherTest, UncoveredBondsOfTheTargetCount)
{
    // 2-pyridone: the ring carbon with the exocyclic oxygen (atom 1) has its
    // connectivity used up outside the embedding, so it takes no ring double
    // bond; query bond 0 joins atoms 1 and 2, bond 1 atoms 2 and 3. Without
    // the oxygen the plain aromatizer cannot re-aromatize a form, so the
    // check stays off.
    struct Case
    {
        const char* orders;
        bool expected;
    } cases[] = {{"121211", true}, {"212121", false}, {"211111", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orders);
        Molecule target;
        loadSmiles("O=c1cccc[nH]1", target);
        QueryMolecule query;
        query.addAtom(new QAtom(QueryMolecule::ATOM_NUMBER, 8));
        for (int i = 1; i <= 6; i++)
            query.addAtom(new QAtom(QueryMolecule::ATOM_NUMBER, i == 6 ? 7 : 6));
        for (int i = 0; i < 6; i++)
            query.aromaticity.setCanBeAromatic(query.addBond(1 + i, 1 + (i + 1) % 6, order(c.orders[i] - '0')), true);
        AromaticityMatcher matcher(query, target, withCheck(false));
        // The oxygen stays unmapped.
        std::vector<int> query_to_target = {-1, 1, 2, 3, 4, 5, 6};
        std::vector<int> target_to_query = {-1, 1, 2, 3, 4, 5, 6};
        for (int e = 0; e < 6; e++)
            matcher.fixQueryBond(e, true);
        EXPECT_EQ(matcher.match(query_to_target.data(), target_to_query.data()), c.expected);
    }
}

TEST(AromaticityMatcherTest, MismatchedMappingsAreErrors)
{
    Molecule target;
    loadSmiles("c1ccccc1", target);
    QueryMolecule query;
    buildQuery(query, {order(1), order(2), order(1), order(2), order(1), order(2)}, true);
    AromaticityMatcher matcher(query, target, withCheck(true));
    for (int e = 0; e < 6; e++)
        matcher.fixQueryBond(e, true);
    Embedding embedding(6, 6);
    embedding.target_to_query[0] = -1;
    EXPECT_EQ(errorOf([&] { matcher.match(embedding.query_to_target.data(), embedding.target_to_query.data()); }),
              "AromaticityMatcher: (AromaticityMatcher::match) query edge wasn't found");
    // The next call refills the copy.
    embedding.target_to_query[0] = 0;
    EXPECT_TRUE(matcher.match(embedding.query_to_target.data(), embedding.target_to_query.data()));
}

TEST(AromaticityMatcherTest, OnlyOrderAndTopologyConstraints)
{
    struct Case
    {
        const char* name;
        QBond* bond;
        std::string error;
    };
    Case cases[] = {
        {"order and highlighting", QBond::und(order(2), new QBond(QueryMolecule::HIGHLIGHTING, 1)),
         "AromaticityMatcher: Only bond with order and topology constraints are supported"},
        {"order and ring topology", QBond::und(order(2), new QBond(QueryMolecule::BOND_TOPOLOGY, 1)), ""},
        // Could be an aromatic ring bond: nothing to check.
        {"aromatic or highlighted double", QBond::oder(order(4), QBond::und(order(2), new QBond(QueryMolecule::HIGHLIGHTING, 1))),
         ""},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule target;
        loadSmiles("c1ccccc1", target);
        QueryMolecule query;
        buildQuery(query, {c.bond, order(1), order(2), order(1), order(2), order(1)}, true);
        AromaticityMatcher matcher(query, target, withCheck(true));
        for (int e = 0; e < 6; e++)
            matcher.fixQueryBond(e, true);
        Embedding embedding(6, 6);
        EXPECT_EQ(errorOf([&] { matcher.match(embedding.query_to_target.data(), embedding.target_to_query.data()); }),
                  c.error.empty() ? "no error" : c.error);
    }
}

TEST(AromaticityMatcherTest, QueryTargets)
{
    // A query target keeps an aromatic bond off every aromatic cycle of the
    // part aromatic in its copy; the bond still cannot take a Kekule order.
    struct Case
    {
        const char* name;
        bool ring;
        std::vector<QBond*> bonds;
        bool expected;
    };
    std::vector<Case> cases;
    cases.push_back({"chain", false, {order(1), order(2)}, false});
    cases.push_back({"chain, single or aromatic", false, {singleOrAromatic(), singleOrAromatic()}, true});
    cases.push_back({"ring, alternating", true, {order(1), order(2), order(1), order(2), order(1), order(2)}, true});
    cases.push_back({"ring, neighbouring doubles", true, {order(2), order(2), order(1), order(2), order(1), order(1)}, false});
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QueryMolecule target;
        buildQuery(target, {order(4), order(4), order(4), order(4), order(4), order(4)}, true);
        // Neutral carbons without radicals, so that the group detection
        // knows both.
        for (int v = 0; v < 6; v++)
            target.resetAtom(v, QAtom::und(QAtom::und(new QAtom(QueryMolecule::ATOM_NUMBER, 6),
                                                      new QAtom(QueryMolecule::ATOM_CHARGE, 0)),
                                           new QAtom(QueryMolecule::ATOM_RADICAL, 0)));
        QueryMolecule query;
        buildQuery(query, c.bonds, c.ring);
        AromaticityMatcher matcher(query, target, withCheck(false));
        Embedding embedding(query.vertexCount(), 6);
        fixAll(matcher, query, target, embedding);
        EXPECT_EQ(matcher.match(embedding.query_to_target.data(), embedding.target_to_query.data()), c.expected);
    }
}

TEST(AromaticityMatcherTest, BondStates)
{
    Molecule target;
    loadSmiles("c1ccccc1", target);
    QueryMolecule query;
    buildQuery(query, {order(1), order(2), order(1)}, false);
    query.aromaticity.setCanBeAromatic(2, false);
    AromaticityMatcher matcher(query, target, withCheck(true));

    // Free bonds: not aromatic always, aromatic when the bond can be.
    EXPECT_TRUE(matcher.canFixQueryBond(0, false));
    EXPECT_TRUE(matcher.canFixQueryBond(0, true));
    EXPECT_TRUE(matcher.canFixQueryBond(2, false));
    EXPECT_FALSE(matcher.canFixQueryBond(2, true));

    matcher.fixQueryBond(0, true);
    matcher.fixQueryBond(0, true);
    matcher.fixQueryBond(1, false);
    EXPECT_TRUE(matcher.canFixQueryBond(0, true));
    EXPECT_FALSE(matcher.canFixQueryBond(0, false));
    EXPECT_TRUE(matcher.canFixQueryBond(1, false));
    EXPECT_FALSE(matcher.canFixQueryBond(1, true));

    EXPECT_EQ(errorOf([&] { matcher.fixQueryBond(0, false); }),
              "AromaticityMatcher: bond has already been fixed with another state");
    EXPECT_TRUE(matcher.canFixQueryBond(0, true));

    // Atom 1 holds bonds 0 and 1; releasing it frees both.
    matcher.unfixNeighbourQueryBond(1);
    matcher.fixQueryBond(0, false);
    matcher.fixQueryBond(1, true);
    EXPECT_FALSE(matcher.canFixQueryBond(0, true));

    matcher.unfixQueryBond(1);
    EXPECT_TRUE(matcher.canFixQueryBond(1, false));
}

TEST(AromaticityMatcherTest, ValidateQueryKeepsStatesAndFreesNewBonds)
{
    Molecule target;
    loadSmiles("c1ccccc1", target);
    QueryMolecule query;
    buildQuery(query, {order(1), order(2)}, false);
    AromaticityMatcher matcher(query, target, withCheck(true));
    matcher.fixQueryBond(0, true);

    int atom = query.addAtom(new QAtom(QueryMolecule::ATOM_NUMBER, 6));
    int bond = query.addBond(2, atom, order(1));
    matcher.validateQuery();
    EXPECT_TRUE(matcher.canFixQueryBond(bond, false));
    EXPECT_FALSE(matcher.canFixQueryBond(0, false));
}

TEST(AromaticityMatcherTest, IsNecessary)
{
    struct Case
    {
        const char* name;
        QBond* bond;
        bool can_be_aromatic;
        bool in_fragment;
        bool expected;
    };
    Case cases[] = {
        {"single, can be aromatic", order(1), true, false, true},
        {"double, can be aromatic", order(2), true, false, true},
        {"single or double", singleOrDouble(), true, false, true},
        {"any order", new QBond(), true, false, true},
        {"single, cannot be aromatic", order(1), false, false, false},
        {"aromatic", order(4), true, false, false},
        {"triple", order(3), true, false, false},
        {"single in a fragment", order(1), true, true, true},
        {"aromatic in a fragment", order(4), true, true, false},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QueryMolecule query;
        buildQuery(query, {order(4)}, false);
        QueryMolecule* holder = &query;
        if (c.in_fragment)
        {
            holder = new QueryMolecule();
            query.rgroups.getRGroup(2).fragments.add(holder);
        }
        int a = holder->addAtom(new QAtom(QueryMolecule::ATOM_NUMBER, 6));
        int b = holder->addAtom(new QAtom(QueryMolecule::ATOM_NUMBER, 6));
        holder->aromaticity.setCanBeAromatic(holder->addBond(a, b, c.bond), c.can_be_aromatic);
        EXPECT_EQ(AromaticityMatcher::isNecessary(query), c.expected);
    }
}

} // namespace
} // namespace tarvic
