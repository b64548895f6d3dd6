// Evaluation of query atom and bond constraint trees: switched-off
// constraints under NOT, the atom tests that refuse special atoms, the
// aromatic state of query bonds, the recursive-SMARTS cache and the errors.
#include <gtest/gtest.h>

#include "matching/molecule_substructure_matcher.h"
#include "matching_fixture.h"
#include "molecule/aromaticity_matcher.h"

using namespace tarvic;
using namespace tarvic::matching_test;

namespace
{

using QM = QueryMolecule;
using QAtom = QueryMolecule::Atom;
using QBond = QueryMolecule::Bond;
using MSM = MoleculeSubstructureMatcher;

const unsigned int ALL = 0xFFFFFFFFu;

bool atomMatches(QAtom* tree, BaseMolecule& target, int atom, unsigned int flags = ALL,
                 MSM::FragmentMatchCache* cache = nullptr)
{
    AutoPtr<QAtom> owner(tree);
    return MSM::matchQueryAtom(tree, target, atom, cache, flags);
}

} // namespace

TEST(QueryConstraintsTest, SwitchedOffConstraintsUnderNot)
{
    Molecule target;
    loadMolecule("C", target);
    unsigned int no_charge = ALL & ~(unsigned int)MSM::MATCH_ATOM_CHARGE;
    unsigned int no_valence = ALL & ~(unsigned int)MSM::MATCH_ATOM_VALENCE;

    struct Case
    {
        const char* name;
        QAtom* (*make)();
        unsigned int flags;
        bool expected;
    };
    const Case cases[] = {
        {"charge +1", []() { return new QAtom(QM::ATOM_CHARGE, 1); }, ALL, false},
        {"charge +1 switched off", []() { return new QAtom(QM::ATOM_CHARGE, 1); }, no_charge, true},
        {"not charge +1 switched off", []() { return QAtom::nicht(new QAtom(QM::ATOM_CHARGE, 1)); }, no_charge, true},
        {"not not charge +1 switched off",
         []() { return QAtom::nicht(QAtom::nicht(new QAtom(QM::ATOM_CHARGE, 1))); }, no_charge, true},
        {"or with a switched-off charge",
         []() { return QAtom::oder(new QAtom(QM::ATOM_NUMBER, 7), new QAtom(QM::ATOM_CHARGE, 1)); }, no_charge, true},
        {"and with a switched-off charge",
         []() { return QAtom::und(new QAtom(QM::ATOM_NUMBER, 7), new QAtom(QM::ATOM_CHARGE, 1)); }, no_charge, false},
        {"valence 5 switched off", []() { return new QAtom(QM::ATOM_VALENCE, 5); }, no_valence, true},
        {"valence 4", []() { return new QAtom(QM::ATOM_VALENCE, 4); }, ALL, true},
        {"unsaturation ignores its range", []() { return new QAtom(QM::ATOM_UNSATURATION, 7); }, ALL, false},
        {"empty and", []() { return new QAtom(); }, ALL, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, atomMatches(c.make(), target, 0, c.flags));
    }

    // With the satisfied bit clear a switched-off constraint fails, and so
    // does a NOT over it.
    unsigned int strict = no_charge & ~(unsigned int)MSM::MATCH_DISABLED_AS_TRUE;
    EXPECT_FALSE(atomMatches(new QAtom(QM::ATOM_CHARGE, 1), target, 0, strict));
    EXPECT_FALSE(atomMatches(QAtom::nicht(new QAtom(QM::ATOM_CHARGE, 1)), target, 0, strict));
}

TEST(QueryConstraintsTest, SpecialTargetAtoms)
{
    // Atom 0 pseudo, 1 R-site, 2 template atom, 3 carbon.
    Molecule target;
    target.setPseudoAtom(target.addAtom(Molecule::ELEM_PSEUDO), "Ph");
    target.setRSiteBits(target.addAtom(Molecule::ELEM_RSITE), 1);
    target.setTemplateAtom(target.addAtom(Molecule::ELEM_TEMPLATE), "Ala");
    target.addAtom(6);

    struct Case
    {
        const char* name;
        QAtom* (*make)();
        bool expected[4];
    };
    const Case cases[] = {
        // A template atom has neither radical nor valence to compare.
        {"radical 0", []() { return new QAtom(QM::ATOM_RADICAL, 0); }, {false, false, false, true}},
        {"valence 0..8", []() { return new QAtom(QM::ATOM_VALENCE, 0, 8); }, {false, false, false, true}},
        {"total H 0..8", []() { return new QAtom(QM::ATOM_TOTAL_H, 0, 8); }, {false, false, false, true}},
        {"pseudo Ph", []() { return new QAtom(QM::ATOM_PSEUDO, "Ph"); }, {true, false, false, false}},
        {"pseudo P", []() { return new QAtom(QM::ATOM_PSEUDO, "P"); }, {false, false, false, false}},
        {"template Ala", []() { return new QAtom(QM::ATOM_TEMPLATE, "Ala"); }, {false, false, true, false}},
        {"R-site", []() { return new QAtom(QM::ATOM_RSITE, 1); }, {true, true, true, true}},
    };
    for (const Case& c : cases)
        for (int atom = 0; atom < 4; atom++)
        {
            SCOPED_TRACE(std::string(c.name) + " on atom " + std::to_string(atom));
            EXPECT_EQ(c.expected[atom], atomMatches(c.make(), target, atom));
        }
}

TEST(QueryConstraintsTest, HighlightingAndTopology)
{
    Molecule target;
    loadMolecule("C1CC1C", target);
    int ring_bond = target.findEdgeIndex(0, 1);
    int chain_bond = target.findEdgeIndex(2, 3);
    target.highlightBond(ring_bond);
    target.highlightAtom(0);

    struct Case
    {
        int code;
        int value;
        bool on_ring_bond;
        bool on_chain_bond;
    };
    const Case cases[] = {
        {QM::HIGHLIGHTING, 1, true, false},
        {QM::HIGHLIGHTING, 0, false, true},
        {QM::BOND_TOPOLOGY, 1, true, false},
        {QM::BOND_TOPOLOGY, 2, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.code) + "=" + std::to_string(c.value));
        QBond bond(c.code, c.value);
        EXPECT_EQ(c.on_ring_bond, MSM::matchQueryBond(&bond, target, 0, ring_bond, nullptr, ALL));
        EXPECT_EQ(c.on_chain_bond, MSM::matchQueryBond(&bond, target, 0, chain_bond, nullptr, ALL));
    }
    EXPECT_TRUE(atomMatches(new QAtom(QM::HIGHLIGHTING, 1), target, 0));
    EXPECT_FALSE(atomMatches(new QAtom(QM::HIGHLIGHTING, 1), target, 3));
}

TEST(QueryConstraintsTest, AromaticTargetBonds)
{
    Molecule benzene;
    loadMolecule("c1ccccc1", benzene);
    QueryMolecule query;
    query.addAtom(new QAtom(QM::ATOM_NUMBER, 6));
    query.addAtom(new QAtom(QM::ATOM_NUMBER, 6));
    query.addBond(0, 1, new QBond(QM::BOND_ORDER, 2));
    AutoPtr<QBond> aromatic(new QBond(QM::BOND_ORDER, 4));

    // Without an aromaticity matcher only a constraint that admits order 4
    // matches an aromatic bond.
    EXPECT_FALSE(MSM::matchQueryBond(&query.getBond(0), benzene, 0, 0, nullptr, ALL));
    EXPECT_TRUE(MSM::matchQueryBond(aromatic.get(), benzene, 0, 0, nullptr, ALL));

    // With one, a double bond matches when the query bond may be aromatic.
    AromaticityOptions options(AromaticityOptions::PLAIN);
    {
        AromaticityMatcher am(query, benzene, options);
        EXPECT_FALSE(MSM::matchQueryBond(&query.getBond(0), benzene, 0, 0, &am, ALL));
    }
    query.aromaticity.setCanBeAromatic(0, true);
    AromaticityMatcher am(query, benzene, options);
    EXPECT_TRUE(MSM::matchQueryBond(&query.getBond(0), benzene, 0, 0, &am, ALL));

    // Once fixed as not aromatic, it no longer matches an aromatic bond.
    Molecule ethene;
    loadMolecule("C=C", ethene);
    MSM::addBond(query, ethene, 0, 0, &am);
    EXPECT_FALSE(MSM::matchQueryBond(&query.getBond(0), benzene, 0, 0, &am, ALL));
    EXPECT_EQ("AromaticityMatcher: bond has already been fixed with another state",
              errorOf([&]() { MSM::addBond(query, benzene, 0, 0, &am); }));
    MSM::removeAtom(query, 0, &am);
    EXPECT_TRUE(MSM::matchQueryBond(&query.getBond(0), benzene, 0, 0, &am, ALL));

    // Bond orders switched off.
    unsigned int no_order = ALL & ~(unsigned int)MSM::MATCH_BOND_ORDER;
    EXPECT_TRUE(MSM::matchQueryBond(&query.getBond(0), ethene, 0, 0, nullptr, no_order));
}

TEST(QueryConstraintsTest, RecursiveSmartsCache)
{
    QueryMolecule query;
    loadSmarts("[$(CO)]", query);
    Molecule target;
    loadMolecule("CCO", target);
    QAtom& tree = query.getAtom(0);

    MSM::FragmentMatchCache cache;
    EXPECT_FALSE(MSM::matchQueryAtom(&tree, target, 0, &cache, ALL));
    EXPECT_TRUE(MSM::matchQueryAtom(&tree, target, 1, &cache, ALL));
    ASSERT_GE(cache.size(), 2);
    ASSERT_NE(nullptr, cache[1].at2("CO"));
    EXPECT_EQ(1, *cache[1].at2("CO"));
    EXPECT_EQ(0, *cache[0].at2("CO"));

    // The cached answer stands: a stored 0 fails the atom though the
    // fragment matches there.
    *cache[1].at2("CO") = 0;
    EXPECT_FALSE(MSM::matchQueryAtom(&tree, target, 1, &cache, ALL));

    // The whole search over a cache filled for another text.
    MSM::FragmentMatchCache fresh;
    MoleculeSubstructureMatcher matcher(target);
    matcher.fragmentCache = &fresh;
    matcher.setQuery(query);
    EXPECT_TRUE(matcher.find());
    EXPECT_EQ(1, matcher.getQueryMapping()[0]);

    // A fragment without text is searched every time and never stored.
    QueryMolecule untitled;
    loadSmarts("[$(CO)]", untitled);
    untitled.getAtom(0).sureConstraint(QM::ATOM_FRAGMENT)->fragment->fragment_smarts.clear();
    MSM::FragmentMatchCache unused;
    EXPECT_TRUE(MSM::matchQueryAtom(&untitled.getAtom(0), target, 1, &unused, ALL));
    for (int i = 0; i < unused.size(); i++)
        EXPECT_EQ(0, unused[i].size());
}

TEST(QueryConstraintsTest, Errors)
{
    Molecule target;
    loadMolecule("CC", target);
    MSM::FragmentMatchCache cache;

    for (int code : {24, 25, 26, 27})
    {
        SCOPED_TRACE(code);
        QAtom atom;
        atom.type = code;
        EXPECT_EQ("molecule substructure matcher: bad query atom type: " + std::to_string(code),
                  errorOf([&]() { MSM::matchQueryAtom(&atom, target, 0, &cache, ALL); }));
    }
    QBond bond(QM::ATOM_NUMBER, 6);
    EXPECT_EQ("molecule substructure matcher: bad query bond type: 4",
              errorOf([&]() { MSM::matchQueryBond(&bond, target, 0, 0, nullptr, ALL); }));

    QAtom empty(QM::ATOM_FRAGMENT, new QueryMolecule());
    EXPECT_EQ("molecule substructure matcher: empty fragment",
              errorOf([&]() { MSM::matchQueryAtom(&empty, target, 0, &cache, ALL); }));

    // A target that is no plain molecule cannot answer connectivity.
    QueryMolecule query_target;
    loadSmarts("CC", query_target);
    EXPECT_EQ("molecule: casting to molecule is invalid",
              errorOf([&]() { atomMatches(new QAtom(QM::ATOM_BOND_ORDER_SUM, 4), query_target, 0); }));
}

TEST(QueryConstraintsTest, DeepTreesRunWithoutRecursion)
{
    // 100000 nested NOTs over a carbon test, and an AND chain as deep.
    Molecule target;
    loadMolecule("C", target);
    QAtom* nots = new QAtom(QM::ATOM_NUMBER, 6);
    for (int i = 0; i < 100000; i++)
        nots = QAtom::nicht(nots);
    EXPECT_TRUE(atomMatches(nots, target, 0));

    QAtom* ands = new QAtom(QM::ATOM_NUMBER, 6);
    for (int i = 0; i < 100000; i++)
    {
        QAtom* node = new QAtom();
        node->type = QM::OP_AND;
        node->children.add(ands);
        node->children.add(new QAtom(QM::ATOM_CHARGE, 0));
        ands = node;
    }
    EXPECT_TRUE(atomMatches(ands, target, 0));
}
