// Exact substructure search and the exact conditions of the common-subgraph
// search.
#include "matching/molecule_exact_substructure_matcher.h"

#include <vector>

#include <gtest/gtest.h>

#include "matching/max_common_submolecule.h"
#include "matching_fixture.h"

using namespace tarvic;
using namespace tarvic::matching_test;

namespace
{

// Walks a matcher from find through findNext until it fails, so flags and left-out atoms must be
// set before the call. It reads three mapping entries, hence the query needs at least three atoms.
// With the default of -1 the check shows that none of the entries is -1.
int countEmbeddings(MoleculeExactSubstructureMatcher& matcher, int avoided = -1)
{
    int count = 0;
    bool found = matcher.find();
    while (found)
    {
        count++;
        const int* mapping = matcher.getQueryMapping();
        for (int i = 0; i < 3; i++)
            EXPECT_NE(avoided, mapping[i]);
        found = matcher.findNext();
    }
    return count;
}

} // namespace

TEST(ExactSubstructureMatcherTest, EveryEmbeddingInTurn)
{
    Molecule chain, ring;
    loadMolecule("CCC", chain);
    loadMolecule("C1CCCCC1", ring);
    {
        MoleculeExactSubstructureMatcher matcher(chain, ring);
        matcher.flags = 7;
        // Each of the six ring atoms can be the middle of the chain, which can run either way
        // through it: 6 * 2 = 12.
        EXPECT_EQ(12, countEmbeddings(matcher));
    }
    {
        MoleculeExactSubstructureMatcher matcher(chain, ring);
        matcher.flags = 7;
        matcher.ignoreTargetAtom(0);
        // Without atom 0 the ring is a path of atoms 1 to 5. Only 2, 3 and 4 still have two
        // neighbours, which gives 3 * 2 = 6.
        EXPECT_EQ(6, countEmbeddings(matcher, 0));
    }
    // The exact comparisons: a double bond finds no single one.
    Molecule ethene;
    loadMolecule("C=C", ethene);
    MoleculeExactSubstructureMatcher matcher(ethene, ring);
    matcher.flags = 7;
    // The query has two atoms, so find is asked directly; countEmbeddings would read a third
    // mapping entry.
    EXPECT_FALSE(matcher.find());
}

TEST(ExactSubstructureMatcherTest, StereoAndCounts)
{
    struct Case
    {
        const char* query;
        const char* target;
        int flags;
        bool expected;
    };
    // The two rows for CC(F)Cl differ only in the bit of value 4, which brings stereocentres into
    // the comparison; a centre on one side alone then fails. The bit of value 8 is FRA: two atoms
    // and no bond fit into CC, three atoms do not.
    const Case cases[] = {
        {"C[C@H](F)Cl", "C[C@H](F)Cl", 7, true},
        {"C[C@H](F)Cl", "C[C@@H](F)Cl", 7, false},
        {"C[C@H](F)Cl", "CC(F)Cl", 7, false},
        {"CC(F)Cl", "C[C@H](F)Cl", 7, false},
        {"CC(F)Cl", "C[C@H](F)Cl", 3, true},
        // Without FRA the target needs as many fragments as the query.
        {"C.C", "CC", 7, false},
        {"C.C", "CC.C", 7, true},
        // With FRA only the counts of atoms and bonds are compared.
        {"C.C", "CC", 15, true},
        {"CCC", "CC", 15, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " in " + c.target + " flags " + std::to_string(c.flags));
        Molecule query, target;
        loadMolecule(c.query, query);
        loadMolecule(c.target, target);
        MoleculeExactSubstructureMatcher matcher(query, target);
        matcher.flags = c.flags;
        EXPECT_EQ(c.expected, matcher.find());
    }
}

// A search resumed at a target atom lists the embeddings of the whole
// search whose first query atom lands there or later, in the same order.
TEST(ExactSubstructureMatcherTest, ResumedSearchKeepsTheOrder)
{
    Molecule chain, ring;
    loadMolecule("CCO", chain);
    loadMolecule("C1CCCCC1O", ring);
    auto embeddings = [&](int from) {
        std::vector<std::vector<int>> all;
        MoleculeExactSubstructureMatcher matcher(chain, ring);
        matcher.flags = 7;
        matcher.setFirstTargetAtom(from);
        for (bool found = matcher.find(); found; found = matcher.findNext())
        {
            const int* mapping = matcher.getQueryMapping();
            all.push_back(std::vector<int>(mapping, mapping + 3));
        }
        return all;
    };
    std::vector<std::vector<int>> whole = embeddings(0);
    // The oxygen, atom 6, hangs on atom 5, so the middle atom is 5 and the first one is 0 or 4.
    ASSERT_EQ(2u, whole.size());
    // From 0 both embeddings remain, from 1 to 4 only the one that starts at atom 4, from 5 on
    // none. The last value, 7, is one past the last atom and must give an empty list.
    for (int from = 0; from <= 7; from++)
    {
        SCOPED_TRACE(from);
        std::vector<std::vector<int>> expected;
        for (const std::vector<int>& m : whole)
            if (m[0] >= from)
                expected.push_back(m);
        EXPECT_EQ(expected, embeddings(from));
    }

    // A query of one part on a target whose atoms are all left out.
    Molecule carbon;
    loadMolecule("C", carbon);
    MoleculeExactSubstructureMatcher matcher(carbon, chain);
    matcher.flags = 7;
    for (int v = 0; v < 3; v++)
        matcher.ignoreTargetAtom(v);
    EXPECT_FALSE(matcher.find());
}

TEST(ExactSubstructureMatcherTest, IgnorableHydrogens)
{
    struct Case
    {
        const char* smiles;
        int flags;
        bool expected; // for atom 0
    };
    // The isotope counts only while the flags ask for it, hence the two answers for [2H]C. A
    // hydrogen with no neighbour, or with only another hydrogen, has to be kept.
    const Case cases[] = {
        {"[H]C", 7, true}, {"[2H]C", 7, false}, {"[2H]C", 0, true}, {"[H][H]", 7, false}, {"[H]", 7, false},
        {"CC", 7, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.smiles) + " flags " + std::to_string(c.flags));
        Molecule mol;
        loadMolecule(c.smiles, mol);
        EXPECT_EQ(c.expected, MoleculeExactSubstructureMatcher::isIgnorableHydrogen(mol, 0, c.flags));
    }
}

TEST(MaxCommonSubmoleculeTest, ConditionsFromUserData)
{
    Molecule a, b;
    loadMolecule("C=C[CH2-]", a);
    loadMolecule("CCC", b);
    // Atom 2 is charged in a and neutral in b, while atom 0 is a neutral carbon in both. Bond 0 is
    // double in a and single in b.
    MaxCommonSubmolecule mcs(a, b);
    // No user data: ELE, so charges and bond orders must agree.
    EXPECT_FALSE(mcs.cb_vertex_condition(a, b, nullptr, 2, 2, nullptr));
    EXPECT_TRUE(mcs.cb_vertex_condition(a, b, nullptr, 0, 0, nullptr));
    EXPECT_FALSE(mcs.cb_edge_condition(a, b, 0, 0, nullptr));
    int none = 0;
    EXPECT_TRUE(mcs.cb_vertex_condition(a, b, nullptr, 2, 2, &none));
    EXPECT_TRUE(mcs.cb_edge_condition(a, b, 0, 0, &none));
    // Flags are accepted from 0 to 15; these two values lie just outside, and each callback has to
    // reject them itself.
    for (int bad : {16, -1})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ("MCS: Wrong userdata...need correct flag",
                  errorOf([&]() { mcs.cb_vertex_condition(a, b, nullptr, 0, 0, &bad); }));
        EXPECT_EQ("MCS: Wrong userdata...need correct flag",
                  errorOf([&]() { mcs.cb_edge_condition(a, b, 0, 0, &bad); }));
    }
}
