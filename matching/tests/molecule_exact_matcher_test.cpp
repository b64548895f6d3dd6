// Exact matching: the condition words, the atom and bond equality under
// each flag, hydrogens left out, fragments and component sizes, stereo in
// both directions and the 3D fit.
#include "matching/molecule_exact_matcher.h"

#include <gtest/gtest.h>

#include "matching_fixture.h"
#include "molecule/molecule_arom.h"

using namespace tarvic;
using namespace tarvic::matching_test;

namespace
{

bool exactMatch(const char* query_smiles, const char* target_smiles, int flags)
{
    Molecule query, target;
    loadMolecule(query_smiles, query);
    loadMolecule(target_smiles, target);
    MoleculeExactMatcher matcher(query, target);
    matcher.flags = flags;
    return matcher.find();
}

// As the exact search prepares both sides: aromatic hydrogens restored
// from a Kekule form where the text does not give them.
bool checkedExactMatch(const char* query_smiles, const char* target_smiles, int flags)
{
    Molecule query, target;
    loadMolecule(query_smiles, query);
    loadMolecule(target_smiles, target);
    Molecule::checkForConsistency(query);
    Molecule::checkForConsistency(target);
    MoleculeExactMatcher matcher(query, target);
    matcher.flags = flags;
    return matcher.find();
}

} // namespace

TEST(ExactMatcherTest, ParseConditions)
{
    struct Case
    {
        const char* text;
        int flags;
        float threshold;
    };
    const Case cases[] = {
        {"", 15, 0},
        {"  \t ", 15, 0},
        {"ELE MAS", 3, 0},
        {"ele -ele", 0, 0},
        {"-ELE", 0, 0},
        {"ALL -STE", 11, 0},
        {"ALL 0.5 STE", 31, 0.5f},
        {"NONE", 0, 0},
        {"-all", 0, 0},
        {"Fra\tSte", 12, 0},
        {"0.25", 16, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        int flags = -1;
        float threshold = -1;
        MoleculeExactMatcher::parseConditions(c.text, flags, threshold);
        EXPECT_EQ(c.flags, flags);
        EXPECT_FLOAT_EQ(c.threshold, threshold);
    }

    int flags;
    float threshold;
    EXPECT_EQ("molecule exact matcher: parseConditions(): unknown token XYZ",
              errorOf([&]() { MoleculeExactMatcher::parseConditions("ELE XYZ", flags, threshold); }));
    EXPECT_EQ("molecule exact matcher: zero pointer passed to parseConditions()",
              errorOf([&]() { MoleculeExactMatcher::parseConditions(nullptr, flags, threshold); }));
}

TEST(ExactMatcherTest, Conditions)
{
    struct Case
    {
        const char* query;
        const char* target;
        int flags;
        bool expected;
    };
    const Case cases[] = {
        // Flags 0: bond orders are not compared, the element skeleton is.
        {"CC", "C=C", 0, true},
        {"CCO", "COC", 0, false},
        {"CC", "C=C", 1, false},
        // Charges and valences with ELE.
        {"C[N+](C)(C)C", "CN(C)(C)C", 0, true},
        {"C[N+](C)(C)C", "CN(C)C", 1, false},
        {"C[CH]C", "CCC", 1, false},
        {"C[CH]C", "CCC", 0, true},
        // Salts: without FRA a query fragment is a whole target fragment.
        {"CCO", "CCO.[Na+].[Cl-]", 1, true},
        {"CCO", "CCO.[Na+].[Cl-]", 15, false},
        {"CC", "CCC", 1, false},
        {"CC.O", "O.CC", 15, true},
        // Hydrogens: plain ones are left out, isotopic ones stay with MAS.
        {"[H]OCC", "OCC", 15, true},
        {"[2H]OCC", "OCC", 1, true},
        {"[2H]OCC", "OCC", 15, false},
        {"[2H]OCC", "[2H]OCC", 15, true},
        {"[H][H]", "[H][H]", 15, true},
        {"[13CH4]", "C", 1, true},
        {"[13CH4]", "C", 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " / " + c.target + " flags " + std::to_string(c.flags));
        EXPECT_EQ(c.expected, exactMatch(c.query, c.target, c.flags));
    }
}

// With ELE every atom must carry as many hydrogens on both sides, so that a
// match keeps the gross formula: also an aromatic atom whose valence the
// element rules leave open (a ring radical, a nitrogen written without its
// hydrogen), and a hydrogen on another ring nitrogen.
TEST(ExactMatcherTest, HydrogensOfEachAtom)
{
    struct Case
    {
        const char* query;
        const char* target;
        int flags;
        bool expected;
    };
    const Case cases[] = {
        {"c1cc[nH]c1", "c1cc[n]c1", 15, false},
        {"c1cc[n]c1", "c1cc[nH]c1", 1, false},
        {"c1cc[nH]c1", "c1cc[n]c1", 0, true},
        {"c1cc[nH]c1", "c1cc[n]c1", 14, true},
        {"c1ccccc1", "c1cc[c]cc1", 15, false},
        {"c1cc[c]cc1", "c1cc[c]cc1", 15, true},
        {"c1cc[nH+]cc1", "c1cc[n+]cc1", 15, false},
        {"c1ccc2[nH]ccc2c1", "c1ccc2[n]ccc2c1", 15, false},
        {"c1cc[cH-]c1", "c1cc[c-]c1", 15, false},
        {"c1nc[nH]c1", "c1[n]c[n]c1", 15, false},
        {"Cc1c[nH]cn1", "Cc1cnc[nH]1", 15, false},
        // One structure, whatever its spelling or drawn hydrogens.
        {"c1cc[nH]c1", "C1=CNC=C1", 15, true},
        {"[H]n1cccc1", "c1cc[nH]c1", 15, true},
        {"[H]c1cc[nH]c1", "c1cc[nH]c1", 15, true},
        {"Cc1c[nH]cn1", "CC1=CNC=N1", 15, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " / " + c.target + " flags " + std::to_string(c.flags));
        EXPECT_EQ(c.expected, checkedExactMatch(c.query, c.target, c.flags));
    }
    // A ring nitrogen whose hydrogens are not restored yet has no count to
    // compare: it is left to the valences, as before any restoring.
    EXPECT_TRUE(exactMatch("Cc1c[nH]cn1", "CC1=CNC=N1", 15));
}

// Both spellings of one structure, prepared as the exact search prepares
// them (checked, then aromatized from a Kekule form), match both ways with
// every condition: a ring whose atom reads its valence from the rule for
// aromatic atoms in one spelling and from its Kekule form in the other
// (tellurophene, a selenium radical), and ring radicals short of a
// hydrogen. Structures that differ still differ.
TEST(ExactMatcherTest, OneStructureInBothSpellings)
{
    struct Case
    {
        const char* aromatic;
        const char* kekule;
        bool expected;
    };
    const Case cases[] = {
        {"c1cc[te]c1", "C1=CC=C[Te]1", true},
        {"Brc1c[n]cc[se]1 |^1:6|", "BrC1=CN=CC=[Se]1", true},
        {"c1cc[c]cc1", "C1=CC=[C]C=C1", true},
        {"c1cc[n+]cc1", "C1=CC=[N+]C=C1", true},
        {"c1cc[c]cc1", "C1=CC=CC=C1", false},
        {"c1cc[n+]cc1", "C1=CC=[NH+]C=C1", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.aromatic) + " / " + c.kekule);
        Molecule aromatic, kekule;
        loadMolecule(c.aromatic, aromatic, false);
        loadMolecule(c.kekule, kekule, false);
        for (Molecule* mol : {&aromatic, &kekule})
        {
            Molecule::checkForConsistency(*mol);
            MoleculeAromatizer::aromatizeBondsFromKekule(*mol, AromaticityOptions(AromaticityOptions::PLAIN));
        }
        MoleculeExactMatcher forward(aromatic, kekule), backward(kekule, aromatic);
        forward.flags = backward.flags = MoleculeExactMatcher::CONDITION_ALL;
        EXPECT_EQ(c.expected, forward.find());
        EXPECT_EQ(c.expected, backward.find());
    }
}

// The shared atom equality leaves hydrogens to the whole-molecule match: a
// fragment's atom has more of them than in the whole.
TEST(ExactMatcherTest, AtomEqualityLeavesHydrogensOut)
{
    Molecule ethane, propane;
    loadMolecule("CC", ethane);
    loadMolecule("CCC", propane);
    EXPECT_TRUE(MoleculeExactMatcher::matchAtoms(ethane, propane, 0, 1, 15));
    EXPECT_FALSE(MoleculeExactMatcher::matchHydrogens(ethane, propane, 0, 1, 15));
    EXPECT_TRUE(MoleculeExactMatcher::matchHydrogens(ethane, propane, 0, 1, 14));
    EXPECT_TRUE(MoleculeExactMatcher::matchHydrogens(ethane, propane, 0, 0, 15));
}

TEST(ExactMatcherTest, StereoBothWays)
{
    struct Case
    {
        const char* query;
        const char* target;
        bool expected;
    };
    const Case cases[] = {
        {"C[C@H](N)O", "C[C@H](N)O", true},
        {"C[C@H](N)O", "C[C@@H](N)O", false},
        // A stereocentre on one side only.
        {"C[C@H](N)O", "CC(N)O", false},
        {"CC(N)O", "C[C@H](N)O", false},
        {"F/C=C/F", "F/C=C/F", true},
        {"F/C=C/F", "F/C=C\\F", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " / " + c.target);
        EXPECT_EQ(c.expected, exactMatch(c.query, c.target, 15));
        EXPECT_TRUE(exactMatch(c.query, c.target, 11));
    }
}

TEST(ExactMatcherTest, SpecialAtoms)
{
    // R-sites compare by their R-group bits alone; pseudo and template
    // atoms by their text.
    Molecule a, b;
    a.setRSiteBits(a.addAtom(Molecule::ELEM_RSITE), 3);
    b.setRSiteBits(b.addAtom(Molecule::ELEM_RSITE), 3);
    EXPECT_TRUE(MoleculeExactMatcher::matchAtoms(a, b, 0, 0, 15));
    b.setRSiteBits(0, 1);
    EXPECT_FALSE(MoleculeExactMatcher::matchAtoms(a, b, 0, 0, 15));

    Molecule p, q, c;
    p.setPseudoAtom(p.addAtom(Molecule::ELEM_PSEUDO), "Ph");
    q.setPseudoAtom(q.addAtom(Molecule::ELEM_PSEUDO), "Ph");
    c.addAtom(6);
    EXPECT_TRUE(MoleculeExactMatcher::matchAtoms(p, q, 0, 0, 15));
    EXPECT_FALSE(MoleculeExactMatcher::matchAtoms(p, c, 0, 0, 0));
    EXPECT_FALSE(MoleculeExactMatcher::matchAtoms(c, p, 0, 0, 0));
    EXPECT_FALSE(MoleculeExactMatcher::matchAtoms(a, c, 0, 0, 0));
}

TEST(ExactMatcherTest, ThreeDimensionalFit)
{
    Molecule query, target;
    loadMolecule("COC", query);
    loadMolecule("COC", target);
    MoleculeExactMatcher bare(query, target);
    bare.flags = 15 | MoleculeExactMatcher::CONDITION_3D;
    EXPECT_EQ("molecule exact matcher: cannot do 3D match without XYZ in the query", errorOf([&]() { bare.find(); }));
    EXPECT_TRUE(bare.needCoords());

    for (int i = 0; i < 3; i++)
    {
        query.setAtomXyz(i, 1.4f * i, 0, 0);
        target.setAtomXyz(i, 1.4f * i + 5, 1, 0);
    }
    {
        MoleculeExactMatcher matcher(query, target);
        matcher.flags = 15 | MoleculeExactMatcher::CONDITION_3D;
        matcher.rmsThreshold = 0.1f;
        EXPECT_TRUE(matcher.find());
    }
    target.setAtomXyz(2, 1.4f + 5, 2.4f, 0);
    MoleculeExactMatcher bent(query, target);
    bent.flags = 15 | MoleculeExactMatcher::CONDITION_3D;
    bent.rmsThreshold = 0.1f;
    EXPECT_FALSE(bent.find());
}

TEST(ExactMatcherTest, LongChainAgainstItsReverse)
{
    // No symmetry search: a 1,000-atom chain matches its reversed copy at
    // once.
    Molecule chain;
    loadMolecule(std::string(1000, 'C') + "O", chain);
    Array<int> reversed;
    for (int i = chain.vertexEnd() - 1; i >= 0; i--)
        reversed.push(i);
    Molecule copy;
    copy.makeSubmolecule(chain, reversed, nullptr, 0);
    MoleculeExactMatcher matcher(chain, copy);
    matcher.flags = 15;
    EXPECT_TRUE(matcher.find());
    EXPECT_EQ(0, matcher.getQueryMapping()[chain.vertexEnd() - 1]);
}
