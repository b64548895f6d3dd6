#include "matching/molecule_tautomer_matcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <pthread.h>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/tests/cancel_at_poll.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "matching/molecule_exact_matcher.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

// As the search core prepares a target: hydrogens of aromatic atoms, then
// aromatization.
void loadTarget(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
    mol.restoreAromaticHydrogens();
    mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

void loadQuery(const char* text, QueryMolecule& query, bool smarts = false)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    if (smarts)
        loader.loadSMARTS(query);
    else
        loader.loadQueryMolecule(query);
    query.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

std::string errorOf(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "";
}

bool substructure(const char* query_text, const char* target_text, bool smarts = false, bool force_hydrogens = false)
{
    Molecule target;
    loadTarget(target_text, target);
    QueryMolecule query;
    loadQuery(query_text, query, smarts);
    MoleculeTautomerMatcher matcher(target, true);
    matcher.setRules(0, force_hydrogens, false, BASIC);
    matcher.setQuery(query);
    return matcher.find();
}

bool exact(const char* query_text, const char* target_text)
{
    Molecule target, query;
    loadTarget(target_text, target);
    loadTarget(query_text, query);
    MoleculeTautomerMatcher matcher(target, false);
    matcher.setRules(0, false, false, BASIC);
    matcher.setQuery(query);
    return matcher.find();
}

// A table row of substructure searches: the query in the target, with or
// without HYD, and whether it is found.
struct SubstructureCase
{
    const char* query;
    const char* target;
    bool force_hydrogens;
    bool match;
};

template <size_t N>
void expectSubstructures(const SubstructureCase (&cases)[N])
{
    for (const SubstructureCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " in " + c.target + (c.force_hydrogens ? " HYD" : ""));
        EXPECT_EQ(c.match, substructure(c.query, c.target, false, c.force_hydrogens));
    }
}

} // namespace

TEST(MoleculeTautomerMatcherTest, Conditions)
{
    struct Case
    {
        const char* text;
        int mask;
        bool force_hydrogens;
        bool ring_chain;
        TautomerMethod method;
        const char* error;
    };
    const Case cases[] = {
        {"", 0, false, false, BASIC, ""},
        {"TAU", 0, false, false, BASIC, ""},
        {"tau r1  R3", 5, false, false, BASIC, ""},
        {"TAU R*", 16777215, false, false, BASIC, ""},
        {"R30 R*", 16777215, false, false, BASIC, ""},
        {"R* R30", 16777215 | (1 << 29), false, false, BASIC, ""},
        {"R32", (int)(1u << 31), false, false, BASIC, ""},
        {"r12abc", 2048, false, false, BASIC, ""},
        {"TAU INCHIKEY", 0, false, false, INCHI, ""},
        {"rsmarts", 0, false, false, RSMARTS, ""},
        {"TAU HYD R-C", 0, true, true, BASIC, ""},
        {"TAU R0", 0, false, false, BASIC, "molecule tautomer matcher: parseConditions(): unknown token R0"},
        {"R33", 0, false, false, BASIC, "molecule tautomer matcher: parseConditions(): unknown token R33"},
        {"R99999999999", 0, false, false, BASIC, "molecule tautomer matcher: parseConditions(): unknown token R99999999999"},
        {"TAU ELE", 0, false, false, BASIC, "molecule tautomer matcher: parseConditions(): unknown token ELE"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int mask = -7;
        bool force_hydrogens = true, ring_chain = true;
        TautomerMethod method = INCHI;
        EXPECT_EQ(c.error, errorOf([&] { MoleculeTautomerMatcher::parseConditions(c.text, mask, force_hydrogens, ring_chain, method); }));
        if (c.error[0] != 0)
            continue;
        EXPECT_EQ(c.mask, mask);
        EXPECT_EQ(c.force_hydrogens, force_hydrogens);
        EXPECT_EQ(c.ring_chain, ring_chain);
        EXPECT_EQ(c.method, method);
    }

    int mask;
    bool force_hydrogens, ring_chain;
    TautomerMethod method;
    EXPECT_EQ("molecule tautomer matcher: zero pointer passed to parseConditions()",
              errorOf([&] { MoleculeTautomerMatcher::parseConditions(nullptr, mask, force_hydrogens, ring_chain, method); }));
}

TEST(MoleculeTautomerMatcherTest, ExactModeFollowsChains)
{
    // Acetamide and its imidic acid: one chain N-C-O.
    EXPECT_TRUE(exact("NC(C)=O", "N=C(O)C"));
    EXPECT_TRUE(exact("N=C(O)C", "NC(C)=O"));
    // Keto and enol; 2-pyridone and 2-hydroxypyridine.
    EXPECT_TRUE(exact("CC(C)=O", "CC(O)=C"));
    EXPECT_TRUE(exact("O=C1C=CC=CN1", "Oc1ccccn1"));
    // No mobile hydrogen explains these.
    EXPECT_FALSE(exact("CC(C)=O", "CC(C)O"));
    EXPECT_FALSE(exact("NC(C)=O", "NC(C)=S"));
    // One more heavy atom.
    EXPECT_FALSE(exact("NC(C)=O", "N=C(O)"));
    EXPECT_FALSE(exact("NC(CC)=O", "N=C(O)C"));

    // The plain exact matcher does not match the tautomers.
    Molecule query, target;
    loadTarget("NC(C)=O", query);
    loadTarget("N=C(O)C", target);
    MoleculeExactMatcher plain(query, target);
    plain.flags = MoleculeExactMatcher::CONDITION_ALL;
    EXPECT_FALSE(plain.find());
}

// Exact mode without ring-chain steps maps skeleton onto skeleton: the same
// atoms bonded otherwise are no tautomers, with as many bonds or not. With
// ring-chain steps a ring may open.
TEST(MoleculeTautomerMatcherTest, ExactModeKeepsTheSkeleton)
{
    EXPECT_FALSE(exact("O=C1C=CC=CN1", "Oc1cccnc1"));
    EXPECT_FALSE(exact("CC(O)=CC", "CCCC=O"));
    EXPECT_TRUE(exact("CC(O)=CC", "CC(=O)CC"));
    EXPECT_FALSE(exact("O=CCCCCO", "OC1CCCCO1"));

    Molecule query, target;
    loadTarget("O=CCCCCO", query);
    loadTarget("OC1CCCCO1", target);
    MoleculeTautomerMatcher matcher(target, false);
    matcher.setRules(0, false, true, BASIC);
    matcher.setQuery(query);
    EXPECT_TRUE(matcher.find());
}

// One matcher asks one target several queries in turn (the search core's
// Kekule forms of one query, taken as written): each query set replaces
// the one before.
TEST(MoleculeTautomerMatcherTest, SetQueryReplacesTheQuery)
{
    Molecule target;
    loadTarget("O=C1C=CC=CN1", target);
    const struct
    {
        const char* query;
        bool found;
    } cases[] = {{"OC1=CC=CN=C1", false}, {"OC1=CC=CC=N1", true}, {"CCO", false}, {"OC1=NC=CC=C1", true}};
    MoleculeTautomerMatcher matcher(target, false);
    matcher.setRules(0, false, false, BASIC);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.query);
        Molecule query;
        BufferScanner scanner(c.query);
        SmilesLoader(scanner).loadMolecule(query);
        matcher.setQuery(query);
        EXPECT_EQ(c.found, matcher.find());
    }
}

TEST(MoleculeTautomerMatcherTest, ChainLimitGrowsWithTheTargetSize)
{
    struct Case
    {
        const char* target;
        int limit;
    };
    std::string chain23(23, 'C'), chain41(41, 'C');
    std::string ring20 = "C1" + std::string(19, 'C') + "1";
    const Case cases[] = {{chain23.c_str(), 2}, {chain41.c_str(), 1}, {ring20.c_str(), 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        Molecule target, query;
        loadTarget(c.target, target);
        loadTarget("C", query);
        GraphDecomposer query_components(query), target_components(target);
        query_components.decompose();
        target_components.decompose();
        PtrArray<TautomerRule> rules;
        TautomerSearchContext context(query, target, query_components, target_components, rules,
                                      AromaticityOptions(AromaticityOptions::PLAIN));
        EXPECT_EQ(c.limit, context.chainLimit);
    }
}

TEST(MoleculeTautomerMatcherTest, StartingPairsNeedAHydrogenDifferenceOfOne)
{
    struct Case
    {
        const char* query;
        const char* target;
        bool force_hydrogens;
        bool feasible;
    };
    const Case cases[] = {
        {"C=N", "CN", false, true},
        {"C=N", "CN", true, true},
        {"CN", "C=N", false, true},
        {"C[NH-]", "CN", true, false}, // charges differ
        {"C[NH-]", "CN", false, false}, // the charge replaces the hydrogen
        {"CN", "CN", false, false},
        {"C#N", "CN", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " " + c.target + (c.force_hydrogens ? " HYD" : ""));
        Molecule query, target;
        loadTarget(c.query, query);
        loadTarget(c.target, target);
        GraphDecomposer query_components(query), target_components(target);
        query_components.decompose();
        target_components.decompose();
        PtrArray<TautomerRule> rules;
        TautomerSearchContext context(query, target, query_components, target_components, rules,
                                      AromaticityOptions(AromaticityOptions::PLAIN));
        context.forceHydrogens = c.force_hydrogens;
        TautomerMatcher matcher(context);
        int h;
        EXPECT_EQ(c.feasible, matcher.isFeasiblePair(1, 1, h));
        if (c.feasible)
        {
            EXPECT_EQ(query.getAtomTotalH(1) - target.getAtomTotalH(1), h);
        }
    }
}

TEST(MoleculeTautomerMatcherTest, RulesRestrictTheChainEnds)
{
    // Rule: N or O at one end, an aromatic C at the other.
    TautomerRule rule;
    rule.firstEndElements.push(7);
    rule.firstEndElements.push(8);
    rule.firstEndAromaticity = -1;
    rule.secondEndElements.push(6);
    rule.secondEndAromaticity = 1;

    Molecule mol;
    loadTarget("Oc1ccccc1CC", mol);
    int o = 0, aromatic_c = 1, aliphatic_c = 7;
    EXPECT_TRUE(rule.check(mol, o, aromatic_c, 0, 0));
    EXPECT_TRUE(rule.check(mol, aromatic_c, o, 0, 0));
    EXPECT_FALSE(rule.check(mol, o, aliphatic_c, 0, 0));
    // The other molecule's atom at the C end is aromatic.
    EXPECT_TRUE(rule.check(mol, o, aliphatic_c, 0, 1));
    EXPECT_FALSE(rule.check(mol, aliphatic_c, aliphatic_c, 1, 1));
    // One end outside the query: the other end alone, by either list.
    EXPECT_TRUE(rule.check(mol, -1, o, 0, 0));
    EXPECT_TRUE(rule.check(mol, aromatic_c, -1, 0, 0));
    EXPECT_FALSE(rule.check(mol, aliphatic_c, -1, 0, 0));
    EXPECT_TRUE(rule.check(mol, -1, -1, 0, 0));
    EXPECT_TRUE(TautomerRule::atomInAromaticRing(mol, -1));

    // Through the matcher: the acetamide chain runs N to O, which a rule
    // asking for carbon at one end refuses; rules past the list are not
    // read, and a mask without rules checks nothing.
    Molecule query, target;
    loadTarget("NC(C)=O", query);
    loadTarget("N=C(O)C", target);
    PtrArray<TautomerRule> rules;
    for (int i = 0; i < 3; i++)
    {
        TautomerRule& r = *rules.add(new TautomerRule());
        r.firstEndElements.push(7);
        r.secondEndElements.push(i == 2 ? 8 : 6);
    }
    struct Case
    {
        int mask;
        const PtrArray<TautomerRule>* rules;
        bool match;
    };
    PtrArray<TautomerRule> none;
    const Case cases[] = {
        {0, &rules, true}, {1, &rules, false}, {3, &rules, false}, {4, &rules, true},
        {16777215, &rules, true}, {1 << 5, &rules, false}, {1, &none, true}, {1, nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        MoleculeTautomerMatcher matcher(target, false);
        matcher.setRulesList(c.rules);
        matcher.setRules(c.mask, false, false, RSMARTS);
        matcher.setQuery(query);
        EXPECT_EQ(c.match, matcher.find());
    }
}

TEST(MoleculeTautomerMatcherTest, BondTests)
{
    // The superstructure of 5-aminopentan-2-one has one candidate bond,
    // number 6.
    Molecule mol;
    loadTarget("CC(=O)CCCN", mol);
    TautomerSuperStructure tss(mol);
    ASSERT_TRUE(tss.isZeroedBond(6));

    Molecule plain;
    loadTarget("CC", plain);
    QueryMolecule single, dbl;
    loadQuery("CC", single);
    loadQuery("C=C", dbl);
    // Exact mode never matches a candidate bond; substructure mode takes a
    // query single bond for it, and a double bond too (orders differ by 1
    // from 0 no more than ... 2 does not).
    EXPECT_FALSE(TautomerMatcher::matchBondsTau(plain, tss, 0, 6, nullptr));
    EXPECT_TRUE(TautomerMatcher::matchBondsTauSub(single, tss, 0, 6, nullptr));
    EXPECT_FALSE(TautomerMatcher::matchBondsTauSub(dbl, tss, 0, 6, nullptr));
}

TEST(MoleculeTautomerMatcherTest, SubstructureModeExplainsDifferingBondsByChains)
{
    struct Case
    {
        const char* query;
        const char* target;
        bool smarts;
        bool match;
    };
    const Case cases[] = {
        // The covered part as it stands: accepted by the final re-match.
        {"CC(C)=O", "CC(C)=O", false, true},
        {"CC(C)=O", "CCC(C)=O", false, true},
        // Keto query, enol target; not the alcohol.
        {"CC(C)=O", "CC(O)=C", false, true},
        {"CC(C)=O", "CC(C)O", false, false},
        {"NC(C)=O", "N=C(O)C", false, true},
        {"NC(C)=O", "CC(=N)OC", false, false},
        // Chains through aromatic target bonds that take the Kekule order
        // they need; an aromatic query bond never lies on a chain.
        {"O=C1C=CC=CN1", "Oc1ccccn1", false, true},
        {"O=c1cccc[nH]1", "Oc1ccccn1", false, false},
        // The chain leaves the query: the query is extended and restored.
        {"CC=O", "CC(O)=C", false, true},
        // A chain with both ends outside the query: the hydroxyl keeps its
        // hydrogen while one moves from the ring to the carbonyl oxygen.
        {"[OH]C=C", "OC(=O)c1ccccc1", false, true},
        {"[OH]C=C", "OCC", false, false},
        {"OC=C", "OCC1CCCCC1", false, false},
        {"OC=C", "Oc1ccccc1C=O", false, true},
        {"C=CC=O", "Oc1ccccc1C=O", false, true},
        // The amine's hydrogen goes into the ring: CC(=O)C1=CCC=CC1=N.
        {"C=CC=O", "CC(=O)c1ccccc1N", false, true},
        {"C=CC=O", "CC(=O)c1ccccc1N(C)C", false, false},
        {"[NH2]C=C", "NC(=O)c1ccccc1", false, true},
        {"CC=N", "NC(=O)c1ccccc1", false, true},
        {"CC=N", "CC(C)=O", false, false},
        // SMARTS on the superstructure of an amino ketone.
        {"[a,X3]CC=O", "CC(=O)CCCN", true, false},
        {"[#6]C(=O)C", "CC(=O)CCCN", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " in " + c.target);
        EXPECT_EQ(c.match, substructure(c.query, c.target, c.smarts));
    }
}

// A tautomer keeps the target's hydrogens: a ring the query has saturated
// needs more of them than a trisubstituted benzene holds, and a chain takes
// none from an atom outside the query that has none to give. Without HYD a
// charge counts as a replaced hydrogen, so the nitro groups' charges can
// saturate the ring; the aldehydes' hydrogens can too (a tri-ketene of the
// same formula). Several chains are needed where a ring saturates.
TEST(MoleculeTautomerMatcherTest, SubstructureTautomersKeepTheTargetsHydrogens)
{
    const char* trinitro = "O=[N+]([O-])c1cc(cc(c1)[N+](=O)[O-])[N+](=O)[O-]";
    const SubstructureCase cases[] = {
        {"C1CCCCC1", "Clc1cc(Cl)cc(Cl)c1", false, false},
        {"C1CCCCC1", "Clc1cc(Cl)cc(Cl)c1", true, false},
        {"C1CCCCC1", "Fc1cc(F)cc(F)c1", false, false},
        {"C1CCCCC1", "N#Cc1cc(C#N)cc(C#N)c1", false, false},
        {"C1CCCCC1", trinitro, true, false},
        {"C1CCCCC1", trinitro, false, true},
        {"C1CCCCC1", "O=Cc1cc(C=O)cc(C=O)c1", true, true},
        {"C1CCCCC1", "Clc1cccc(Cl)c1", false, false},
        {"C1CCCCC1", "c1ccccc1", false, false},
        {"C1CCCCC1", "CC1CCCCC1", false, true},
        {"C1CCCCC1", "CC1CCCCC1", true, true},
        {"C1CCCCC1", "CCOC1=CC(=O)CCC1", false, false},
        {"C1CCc2ccccc2C1", "O=[N+]([O-])c1cc([N+](=O)[O-])c2ccccc2c1", true, false},
        {"C1CCc2ccccc2C1", "C1CCc2ccccc2C1", true, true},
        {"OC=C", "OC(=O)C(Cl)=C(Cl)Cl", false, false},
        {"OC=C", "OC(=O)C(Cl)=C(Cl)Cl", true, false},
        {"OC=C", "OC(=O)CC", true, true},
        {"OC1=CC=CC=C1", "ClN=C1C=CC(=O)C=C1", false, false},
        {"C1CCCCC1", "CC1=CCCCC1", true, true},
        // A chain through the pyrrole ring, outside the query, moves its NH
        // hydrogen to the phenol ring, which takes the hydroxyl's too
        // (O=C1CC=CCC1=C1C=CC=N1 holds cyclohexene); without the hydroxyl
        // the ring cannot take the hydrogens the query needs.
        {"C1=CCCCC1", "Oc1ccccc1-c1ccc[nH]1", false, true},
        {"C1=CCCCC1", "Oc1ccccc1-c1ccc[nH]1", true, true},
        {"C1=CCCCC1", "COc1ccccc1-c1ccc[nH]1", false, false},
        {"C1=CCCCC1", "COc1ccccc1-c1ccc[nH]1", true, false},
    };
    expectSubstructures(cases);
}

// A hydrogen the query draws as an atom asks for a hydrogen on its
// neighbour, as in the plain search, whether or not a chain reaches it:
// acetamide's NH2 is in acetimidic acid (the hydroxyl's hydrogen goes to the
// nitrogen) and in no N-methyl amide, a formyl hydrogen in no acetamide,
// an enol's in acetone and in no enol ether. Without HYD a charge counts as
// a replaced hydrogen (phenolate holds a drawn phenol); with HYD it does not.
TEST(MoleculeTautomerMatcherTest, QueryHydrogensDrawnAsAtomsAreHydrogensOfTheMatch)
{
    const SubstructureCase cases[] = {
        {"[H]N([H])C(=O)C", "CC(N)=O", false, true},
        {"[H]N([H])C(=O)C", "CC(O)=N", false, true},
        {"[H]N([H])C(=O)C", "CNC(C)=O", false, false},
        {"[H]N([H])C(=O)C", "CN(C)C(C)=O", false, false},
        {"[H]N([H])C(=O)C", "CN(C)C(C)=O", true, false},
        {"[H]N([H])C(=O)C", "Oc1nnc(-c2ccccc2)c2ccccc12", false, false},
        {"[H]C(=O)N", "NC=O", false, true},
        {"[H]C(=O)N", "CC(N)=O", false, false},
        {"[H]OC=C", "CC(C)=O", false, true},
        {"[H]OC=C", "COC=C", false, false},
        {"[H]Oc1ccccc1", "[O-]c1ccccc1", false, true},
        {"[H]Oc1ccccc1", "[O-]c1ccccc1", true, false},
    };
    expectSubstructures(cases);
}

// Where the chains take a ring out of aromaticity, the query is sought in
// the tautomer they make: the thiophene of a tetrahydrobenzothiophene
// takes a hydrogen from the saturated ring (CC1C=C2C(=CCCC2)S1, with the
// amine N=C1SC2=C(CCCC2)C1), a naphthoquinone's methyls give theirs to
// its carbonyl and ring (C=C1CC(=O)C2=CC(=C)C=CC2=C1O), o-xylene's methyl
// one to its ring. A bond the tautomer keeps aromatic stays aromatic:
// 6-hydroxypurine and its keto form have no C=C beside the C=O that is not
// in the imidazole, and o-dichlorobenzene has no hydrogen to move.
TEST(MoleculeTautomerMatcherTest, SubstructureIsSoughtInTheTautomerTheChainsMake)
{
    const SubstructureCase cases[] = {
        {"C1=CCCCC1", "Nc1sc2CCCCc2c1", false, true},
        {"C1=CCCCC1", "Nc1sc2CCCCc2c1", true, true},
        {"C1=CCCCC1", "Cc1sc2CCCCc2c1", false, true},
        {"C1=CCCCC1", "CC1=CC2=C(C=C1)C(=O)C(=CC2=O)C", false, true},
        {"C1=CCCCC1", "CC1=CC2=C(C=C1)C(=O)C(=CC2=O)C", true, true},
        {"CC=CC", "Cc1ccccc1C", false, true},
        {"CC=CC", "Clc1ccccc1Cl", false, false},
        {"C=CC=O", "CN1C=NC2=C(O)N=CN=C12", false, false},
        {"C=CC=O", "Cn1cnc2c1nc[nH]c2=O", false, false},
    };
    expectSubstructures(cases);
}

// A Kekule form of pyridine needs three double bonds, which a chain of
// saturated rings cannot hold in any tautomer: the search refuses it before
// it tries a chain through the rings, however many they are.
TEST(MoleculeTautomerMatcherTest, QueryFormNeedingMoreDoubleBondsThanTheTargetHoldsTriesNoChain)
{
    std::string chain = "C";
    for (int i = 0; i < 20; i++)
        chain += "C1CCNCC1C";
    for (const char* query_text : {"C1=CC=NC=C1", "C1CCNCC1"})
    {
        SCOPED_TRACE(query_text);
        Molecule target;
        loadTarget(chain.c_str(), target);
        QueryMolecule query;
        BufferScanner scanner(query_text);
        SmilesLoader(scanner).loadQueryMolecule(query);
        MoleculeTautomerMatcher matcher(target, true);
        matcher.setRules(0, false, false, BASIC);
        matcher.setQuery(query);
        int polls = 0;
        bool found = false;
        std::string error = errorOf([&] {
            AutoCancellationHandler stopping(new test::CancelAtPoll(&polls, 1000, "the search went on"));
            found = matcher.find();
        });
        EXPECT_EQ("", error);
        EXPECT_EQ(std::string(query_text) == "C1CCNCC1", found);
    }
}

// The final re-match checks Kekule orders on a copy of the matched part of
// the superstructure; an aromatic nitrogen there lacks the bond added to it
// (or a bond outside the match) and has no count of its own, which the copy
// must not claim to hold. Each target is read both ways the search core
// reads one: aromatized then hydrogens restored (a text target), and
// hydrogens restored before aromatization (as stored records keep them).
TEST(MoleculeTautomerMatcherTest, AromaticNitrogensInTheMatchedPartDoNotRefuseTheTarget)
{
    struct Case
    {
        const char* query;
        const char* target;
    };
    const Case cases[] = {
        {"NC=O", "c1csc(CC(=O)Cc2nc(O)cc(C=O)n2)c1NNC=O"},
        {"CC(=O)C", "O=C(NN=C1CCCCC1)c1cc(O)c2cc(SC3=NCCCC3)ccc2n1"},
        {"NC=O", "CC(=O)CCc1cc(C)nc(O)n1"},
        {"NC=O", "CC(=O)CCc1nnc(O)nc1O"},
        {"NC=O", "Cc1cccc(O)[n+]1C"},
        {"CC(=O)C", "C[n+]1cccc2ccc(O)cc21"},
    };
    for (const Case& c : cases)
        for (bool text_target : {true, false})
        {
            SCOPED_TRACE(std::string(c.query) + " in " + c.target + (text_target ? " (text)" : " (record)"));
            Molecule target;
            if (text_target)
            {
                BufferScanner scanner(c.target);
                SmilesLoader loader(scanner);
                loader.loadMolecule(target);
                target.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
                Molecule::checkForConsistency(target);
            }
            else
                loadTarget(c.target, target);
            QueryMolecule query;
            loadQuery(c.query, query);
            MoleculeTautomerMatcher matcher(target, true);
            matcher.setRules(0, false, false, BASIC);
            matcher.setQuery(query);
            bool found = false;
            EXPECT_EQ("", errorOf([&] { found = matcher.find(); }));
            EXPECT_TRUE(found);
        }
}

TEST(MoleculeTautomerMatcherTest, HighlightingOnlyAfterAMatch)
{
    for (bool sub : {true, false})
    {
        SCOPED_TRACE(sub);
        Molecule target;
        loadTarget("CC(O)=C", target);
        target.highlightAtom(0);
        Molecule query_mol;
        loadTarget("CC(C)O", query_mol);
        QueryMolecule query;
        loadQuery("CC(C)O", query);

        MoleculeTautomerMatcher failing(target, sub);
        failing.highlight = true;
        failing.setQuery(sub ? (BaseMolecule&)query : (BaseMolecule&)query_mol);
        ASSERT_FALSE(failing.find());
        EXPECT_EQ(1, target.countHighlightedAtoms());
        EXPECT_TRUE(target.isAtomHighlighted(0));

        Molecule keto;
        loadTarget("CC(C)=O", keto);
        QueryMolecule keto_query;
        loadQuery("CC(C)=O", keto_query);
        MoleculeTautomerMatcher matching(target, sub);
        matching.highlight = true;
        matching.setQuery(sub ? (BaseMolecule&)keto_query : (BaseMolecule&)keto);
        ASSERT_TRUE(matching.find());
        // The chain O-C-C and, in substructure mode, every mapped atom.
        EXPECT_TRUE(target.isAtomHighlighted(2));
        EXPECT_TRUE(target.isAtomHighlighted(3));
        EXPECT_TRUE(target.isBondHighlighted(target.findEdgeIndex(1, 2)));
        EXPECT_EQ(sub ? 4 : 3, target.countHighlightedAtoms());
    }
}

TEST(MoleculeTautomerMatcherTest, QueryWithARemovedAtomMatchesAsWithoutTheGap)
{
    // Atom 0 removed: the query numbers its atoms from 1.
    QueryMolecule gapped;
    loadQuery("ClCC(C)=O", gapped);
    gapped.removeAtom(0);
    Molecule exact_gapped;
    loadTarget("ClCC(C)=O", exact_gapped);
    exact_gapped.removeAtom(0);
    for (const char* target_text : {"CC(O)=C", "CC(C)O", "CC(C)=O"})
    {
        SCOPED_TRACE(target_text);
        Molecule target;
        loadTarget(target_text, target);
        MoleculeTautomerMatcher sub(target, true);
        sub.setQuery(gapped);
        EXPECT_EQ(substructure("CC(C)=O", target_text), sub.find());
        MoleculeTautomerMatcher whole(target, false);
        whole.setQuery(exact_gapped);
        EXPECT_EQ(exact("CC(C)=O", target_text), whole.find());
    }
}

namespace
{

// An enol and its keto form whose hydrogen moved `pairs` * 2 atoms along a
// polyene: O-C=C-C=...=C against O=C-C=C-...-C.
void longEnolAndKeto(int pairs, std::string& enol, std::string& keto)
{
    enol = "O";
    keto = "O=C";
    for (int i = 0; i < pairs - 1; i++)
    {
        enol += "C=C";
        keto += "C=C";
    }
    enol += "C=C";
    keto += "C";
}

// Runs body on a thread with a small stack, far smaller than a search one
// level of calls per chain pair would need; what it throws is returned.
std::string onSmallStack(const std::function<void()>& body)
{
    struct Job
    {
        const std::function<void()>* body;
        std::string error;
    } job{&body, ""};
    auto run = [](void* arg) -> void* {
        Job& job = *static_cast<Job*>(arg);
        job.error = errorOf(*job.body);
        return nullptr;
    };
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    if (pthread_create(&thread, &attr, run, &job) != 0)
        job.error = "no thread";
    else
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return job.error;
}

// The enol as query against the keto target, in either mode.
bool findLongTautomer(const std::string& enol, const std::string& keto, bool sub)
{
    Molecule target;
    loadTarget(keto.c_str(), target);
    Molecule query_mol;
    QueryMolecule query;
    if (sub)
        loadQuery(enol.c_str(), query);
    else
        loadTarget(enol.c_str(), query_mol);
    MoleculeTautomerMatcher matcher(target, sub);
    matcher.setQuery(sub ? (BaseMolecule&)query : (BaseMolecule&)query_mol);
    return matcher.find();
}

} // namespace

TEST(MoleculeTautomerMatcherTest, LongChainsNeedNoDeepCallChain)
{
    // Chains of 10,001 and 3,001 atoms, on a stack a few hundred levels of
    // calls would fill. The far end of the second target is no tautomer
    // (N for C): every chain is tried to its end and given up, and what the
    // chains fixed is undone on the way back.
    struct Case
    {
        int pairs;
        bool tautomer;
    };
    for (const Case& c : {Case{5000, true}, Case{1500, false}})
        for (bool sub : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.pairs << (sub ? " substructure" : " exact"));
            std::string enol, keto;
            longEnolAndKeto(c.pairs, enol, keto);
            if (!c.tautomer)
                keto = keto.substr(0, keto.size() - 1) + "N";
            bool found = !c.tautomer;
            std::string error = onSmallStack([&] { found = findLongTautomer(enol, keto, sub); });
            EXPECT_EQ("", error);
            EXPECT_EQ(c.tautomer, found);
        }
}

TEST(MoleculeTautomerMatcherTest, LongChainSearchStopsAtTheCancellationHandler)
{
    std::string enol, keto;
    longEnolAndKeto(5000, enol, keto);
    for (bool sub : {false, true})
    {
        SCOPED_TRACE(sub);
        // How often a whole search polls, then a stop half-way.
        int polls = 0;
        std::string error = onSmallStack([&] {
            AutoCancellationHandler counting(new test::CancelAtPoll(&polls, 1 << 30));
            findLongTautomer(enol, keto, sub);
        });
        ASSERT_EQ("", error);
        ASSERT_GT(polls, 20);
        int total = polls;
        polls = 0;
        error = onSmallStack([&] {
            AutoCancellationHandler stopping(new test::CancelAtPoll(&polls, total / 2, "stopped by the test"));
            findLongTautomer(enol, keto, sub);
        });
        EXPECT_NE(std::string::npos, error.find("stopped by the test")) << error;
        EXPECT_EQ(total / 2, polls);
    }
}
