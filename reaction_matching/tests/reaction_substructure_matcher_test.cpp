// Reaction substructure matching: molecule pairing steered by mapping
// numbers, catalysts, highlighting, reacting-centre marks of bonds and the
// balance of exact-change atoms, map classes, the recursive-SMARTS cache
// across target molecules, the atom pre-filter and errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cancellation_handler.h"
#include "graph/embedding_enumerator.h"
#include "molecule/molecule.h"
#include "reaction_matching/reaction_neighborhood_counters.h"
#include "reaction_matching/reaction_substructure_matcher.h"
#include "reaction_matching/tests/reaction_matching_fixture.h"

using namespace tarvic;
using namespace tarvic::reaction_matching_test;

namespace
{

struct MatchOptions
{
    bool smarts = false;
    bool map_classes = false;
    bool counters = false;
};

bool matches(QueryReaction& query, Reaction& target, const MatchOptions& options)
{
    ReactionAtomNeighbourhoodCounters query_counters, target_counters;
    ReactionSubstructureMatcher matcher(target);
    matcher.setQuery(query);
    matcher.use_map_classes = options.map_classes;
    if (options.counters)
    {
        query_counters.calculate(query);
        target_counters.calculate(target);
        matcher.setNeiCounters(&query_counters, &target_counters);
    }
    return matcher.find();
}

// The answer, checked to be the same with and without the atom pre-filter.
bool matches(const std::string& query_text, const std::string& target_text, MatchOptions options = MatchOptions())
{
    QueryReaction query;
    loadQuery(query_text, query, options.smarts);
    Reaction target;
    loadReaction(target_text, target);

    options.counters = false;
    bool plain = matches(query, target, options);
    options.counters = true;
    bool pruned = matches(query, target, options);
    EXPECT_EQ(plain, pruned) << query_text << " in " << target_text;
    return plain;
}

struct Case
{
    const char* query;
    const char* target;
    bool expected;
};

void runCases(const std::vector<Case>& cases, const MatchOptions& options)
{
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " in " + c.target);
        EXPECT_EQ(c.expected, matches(c.query, c.target, options));
    }
}

// The atoms of the molecule at pool index idx that are highlighted.
std::vector<int> highlightedAtoms(Reaction& rxn, int idx)
{
    std::vector<int> out;
    Molecule& mol = rxn.getMolecule(idx);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.isAtomHighlighted(v))
            out.push_back(v);
    return out;
}

// Counts the atom comparisons the matcher makes, passing them on.
int g_atom_tests = 0;
bool countingMatchAtoms(BaseReaction& query, Reaction& target, int qm, int qa, int tm, int ta, void* context)
{
    g_atom_tests++;
    return ReactionSubstructureMatcher::_match_atoms(query, target, qm, qa, tm, ta, context);
}

} // namespace

TEST(ReactionSubstructureMatcherTest, MappingNumbersPairTheSecondSide)
{
    runCases(
        {
            // The reactant is reached through the product's numbers; the
            // numbers must link the corresponding atoms.
            {"[C:1][OH:2]>>[C:1]=[O:2]", "[CH3:5][CH2:6][OH:7]>>[CH3:5][CH:6]=[O:7]", true},
            {"[C:1][OH:2]>>[C:1]=[O:2]", "[CH3:5][CH2:6][OH:7]>>[CH3:6][CH:5]=[O:7]", false},
            // Without numbers on either side the sides are searched freely.
            {"CO>>C=O", "[CH3:5][CH2:6][OH:7]>>[CH3:6][CH:5]=[O:7]", true},
            // A numbered query atom on an unnumbered target atom links
            // nothing.
            {"[C:1]O>>[C:1]=O", "CCO>>CC=O", true},
            // A number repeated in the target's second side fixes nothing;
            // the free search finds the partner.
            {"[C:1][OH:2]>>[C:1]=[O:2]", "[CH3:5][CH2:6][OH:7].[CH4:6]>>[CH3:5][CH:6]=[O:7]", true},
            // The query repeats a number on its second side more often than
            // the target: that first-side embedding is rejected.
            {"[C:1]O.[C:1]>>[C:1]=O", "[CH3:1][OH:2].[CH4:3]>>[CH2:1]=[O:2]", false},
            // Two reactants, the second reached by its own number.
            {"[C:1]O.[N:2]>>[C:1][N:2]", "[CH3:3][OH:4].[NH3:5]>>[CH3:3][NH2:5]", true},
            {"[C:1]O.[N:2]>>[C:1][N:2]", "[CH3:3][OH:4].[NH3:5]>>[CH3:5][NH2:3]", false},
            // A number repeated as often on both second sides links
            // nothing either.
            {"[C:1].[C:1]>>[C:1]", "[CH4:1].[CH4:1]>>[CH4:1]", true},
            // Two first-side pairs linking one query number to two target
            // numbers cannot both stand (the reactants go first here).
            {"[C:1].[C:1]>>C.C.C", "[CH4:1].[CH4:2]>>C.C.C", false},
            {"[C:1].[C:1]>>C.C.C", "[CH4:1].[CH4:1]>>C.C.C", true},
            {"[C:1].[C:2]>>C.C.C", "[CH4:1].[CH4:2]>>C.C.C", true},
        },
        MatchOptions());
}

TEST(ReactionSubstructureMatcherTest, SidesAndCounts)
{
    runCases(
        {
            // Catalysts take no part, on either side.
            {"C>>C", "CC>N>CC", true},
            {"C>N>C", "CC>>CC", true},
            // More query molecules on a side than the target has.
            {"C.C>>CC", "CC>>CC", false},
            {"C>>C.C", "CC>>CC", false},
            // Each query molecule needs a target molecule of its own.
            {"C.C>>CC", "CC.C>>CC", true},
            {"CO.CO>>C", "OCCO.C>>C", false},
            // A query side without molecules.
            {">>C=O", "CCO>>CC=O", true},
            {"CCO>>", "CCO>>CC=O", true},
            {"CCO>>", "CC>>CC=O", false},
        },
        MatchOptions());
}

TEST(ReactionSubstructureMatcherTest, TooManyQueryMoleculesFailBeforeAnySearch)
{
    QueryReaction query;
    loadQuery("C.C>>CC", query);
    Reaction target;
    loadReaction("CC>>CC", target);

    ReactionSubstructureMatcher matcher(target);
    matcher.setQuery(query);
    matcher.match_atoms = countingMatchAtoms;
    g_atom_tests = 0;
    EXPECT_FALSE(matcher.find());
    EXPECT_EQ(0, g_atom_tests);
}

TEST(ReactionSubstructureMatcherTest, EmptyQueryMatchesAndHighlightsNothing)
{
    QueryReaction query;
    Reaction target;
    loadReaction("CCO>>CC=O", target);

    ReactionSubstructureMatcher matcher(target);
    matcher.setQuery(query);
    matcher.highlight_target = true;
    EXPECT_TRUE(matcher.find());
    for (int i = target.begin(); i != target.end(); i = target.next(i))
        EXPECT_TRUE(highlightedAtoms(target, i).empty());
}

TEST(ReactionSubstructureMatcherTest, HighlightsTheMatchOutsideCatalysts)
{
    QueryReaction query;
    loadQuery("C>>C", query);
    Reaction target;
    loadReaction("CC>N>CC", target);

    ReactionSubstructureMatcher matcher(target);
    matcher.setQuery(query);
    matcher.highlight_target = true;
    ASSERT_TRUE(matcher.find());
    for (int i = target.begin(); i != target.end(); i = target.next(i))
    {
        SCOPED_TRACE(i);
        std::vector<int> lit = highlightedAtoms(target, i);
        if (target.getSideType(i) == CATALYST)
            EXPECT_TRUE(lit.empty());
        else
            EXPECT_EQ(1u, lit.size());
    }

    // Without the switch nothing is highlighted.
    Reaction plain;
    loadReaction("CC>N>CC", plain);
    ReactionSubstructureMatcher quiet(plain);
    quiet.setQuery(query);
    ASSERT_TRUE(quiet.find());
    for (int i = plain.begin(); i != plain.end(); i = plain.next(i))
        EXPECT_TRUE(highlightedAtoms(plain, i).empty());
}

TEST(ReactionSubstructureMatcherTest, MoleculeMappingAfterFind)
{
    QueryReaction query;
    loadQuery("[N:2].[C:1]O>>[C:1][N:2]", query);
    Reaction target;
    loadReaction("[CH3:3][OH:4].[NH3:5]>>[CH3:3][NH2:5]", target);

    ReactionSubstructureMatcher matcher(target);
    matcher.setQuery(query);
    ASSERT_TRUE(matcher.find());
    EXPECT_EQ(1, matcher.getTargetMoleculeIndex(0));
    EXPECT_EQ(0, matcher.getTargetMoleculeIndex(1));
    EXPECT_EQ(2, matcher.getTargetMoleculeIndex(2));
    // Query carbon (atom 0 of molecule 1) on the target's carbon.
    EXPECT_EQ(0, matcher.getQueryMoleculeMapping(1)[0]);
    EXPECT_EQ(1, matcher.getQueryMoleculeMapping(1)[1]);

    // A second search starts afresh and finds the same.
    ASSERT_TRUE(matcher.find());
    EXPECT_EQ(1, matcher.getTargetMoleculeIndex(0));

    EXPECT_EQ("reaction substructure matcher: getTargetMoleculeIndex(): can not find mapping for query molecule 7",
              errorOf([&] { matcher.getTargetMoleculeIndex(7); }));
    EXPECT_EQ("reaction substructure matcher: getQueryMoleculeMapping(): can not find mapping for query molecule 7",
              errorOf([&] { matcher.getQueryMoleculeMapping(7); }));
}

TEST(ReactionSubstructureMatcherTest, BondMarks)
{
    struct MarkCase
    {
        int query_mark;
        int target_mark;
        bool expected;
    };
    const MarkCase cases[] = {
        {-1, 0, true}, {1, 0, true},   {2, 0, true},   {4, 0, true},  {12, 0, true}, {2, 2, true},
        {2, 10, true}, {-1, 2, true},  {-1, 10, true}, {1, 4, true},  {1, 8, true},  {4, 4, true},
        {4, 5, true},  {4, 12, true},  {4, -1, true},  {0, 8, true},  {0, -1, true}, {2, 8, false},
        {2, 4, false}, {-1, -1, false}, {1, 2, false}, {1, -1, false}, {4, 8, false}, {12, 4, false},
    };
    for (const MarkCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.query_mark) + " against " + std::to_string(c.target_mark));
        QueryReaction query;
        loadQuery("CC>>", query);
        Reaction target;
        loadReaction("CC>>", target);
        setMark(query, query.reactantBegin(), 0, c.query_mark);
        setMark(target, target.reactantBegin(), 0, c.target_mark);
        EXPECT_EQ(c.expected, matches(query, target, MatchOptions()));
    }
}

TEST(ReactionSubstructureMatcherTest, ExactChangeBalance)
{
    // The exact-change atom is the middle carbon (atom 0) of C(C)C; marks
    // are those of its two bonds.
    struct BalanceCase
    {
        int query_marks[2];
        int target_marks[2];
        bool expected;
    };
    const BalanceCase cases[] = {
        // A query mark 1 stands for any specific mark.
        {{1, 1}, {4, 8}, true},
        {{1, 1}, {4, 0}, false},
        {{1, 0}, {4, 0}, true},
        {{1, 0}, {0, 0}, false},
        // A query -1 counts as 2 and needs a target 2.
        {{-1, 0}, {2, 0}, true},
        {{-1, 0}, {0, 0}, false},
        // Specific marks need as many target bonds with them.
        {{4, 0}, {4, 0}, true},
        {{4, 0}, {8, 0}, false},
        {{4, 0}, {0, 0}, false},
        {{0, 0}, {4, 0}, false},
        {{0, 0}, {-1, -1}, true},
        // Marks above 15 count by their low four bits.
        {{17, 0}, {17, 0}, true},
        {{16, 0}, {16, 0}, true},
        {{16, 0}, {0, 0}, true},
        {{17, 0}, {0, 0}, false},
    };
    for (const BalanceCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.query_marks[0]) + "," + std::to_string(c.query_marks[1]) + " against " +
                     std::to_string(c.target_marks[0]) + "," + std::to_string(c.target_marks[1]));
        QueryReaction query;
        loadQuery("C(C)C>>", query);
        Reaction target;
        loadReaction("C(C)C>>", target);
        int qm = query.reactantBegin();
        int tm = target.reactantBegin();
        query.getExactChangeArray(qm)[0] = 1;
        for (int b = 0; b < 2; b++)
        {
            setMark(query, qm, b, c.query_marks[b]);
            setMark(target, tm, b, c.target_marks[b]);
        }
        EXPECT_EQ(c.expected, matches(query, target, MatchOptions()));
    }
}

TEST(ReactionSubstructureMatcherTest, QueryAtomConditions)
{
    runCases(
        {
            // Query hydrogens folded away are never mapped.
            {"[H]C([H])([H])O>>C=O", "CO>>C=O", true},
            // Inversion marks and stereocentre types come below; here the
            // constraint trees of SMILES queries.
            {"C[N+]>>C", "C[NH3+]>>C", true},
            {"C[N+]>>C", "CN>>C", false},
            {"c1ccccc1>>C", "c1ccccc1C>>C", true},
            {"C1CCCCC1>>C", "c1ccccc1C>>C", false},
        },
        MatchOptions());
}

TEST(ReactionSubstructureMatcherTest, StereocentreTypes)
{
    runCases(
        {
            {"C[C@H](N)O>>C", "C[C@H](N)O>>C", true},
            {"C[C@H](N)O>>C", "C[C@@H](N)O>>C", false},
            {"C[C@H](N)O>>C", "CC(N)O>>C", false},
            {"CC(N)O>>C", "C[C@@H](N)O>>C", true},
        },
        MatchOptions());
}

TEST(ReactionSubstructureMatcherTest, InversionMarks)
{
    struct InversionCase
    {
        int query_mark;
        int target_mark;
        bool expected;
    };
    const InversionCase cases[] = {{0, 1, true}, {1, 1, true}, {2, 2, true}, {1, 2, false}, {2, 0, false}};
    for (const InversionCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.query_mark) + " against " + std::to_string(c.target_mark));
        QueryReaction query;
        loadQuery("[N]>>", query);
        Reaction target;
        loadReaction("N>>", target);
        query.getInversionArray(query.reactantBegin())[0] = c.query_mark;
        target.getInversionArray(target.reactantBegin())[0] = c.target_mark;
        EXPECT_EQ(c.expected, matches(query, target, MatchOptions()));
    }
}

TEST(ReactionSubstructureMatcherTest, MapClasses)
{
    MatchOptions classes;
    classes.smarts = true;
    classes.map_classes = true;
    MatchOptions links;
    links.smarts = true;

    // Unnumbered target atoms fail a numbered class.
    EXPECT_TRUE(matches("[C:1]>>[C:1]", "C>>C", links));
    EXPECT_FALSE(matches("[C:1]>>[C:1]", "C>>C", classes));

    runCases(
        {
            {"[C:1]>>[C:1]", "[CH4:1]>>[CH4:1]", true},
            {"[C:1]>>[C:1]", "[CH4:1]>>[CH4:2]", false},
            // A class met on one side only is not compared, whatever number
            // it has next to the others.
            {"[C:1][O:5]>>[C:1].[O:3]", "[CH3:7][OH:8]>>[CH4:7].[OH2:8]", true},
            {"[C:1][O:2]>>[C:1].[O:3]", "[CH3:7][OH:8]>>[CH4:7].[OH2:8]", true},
            {"[C:3][O:2]>>[C:3].[O:1]", "[CH3:7][OH:8]>>[CH4:7].[OH2:8]", true},
            // Huge class numbers cost nothing.
            {"[C:2000000000]>>[C:2000000000]", "[CH4:1]>>[CH4:1]", true},
            {"[C:2000000000]>>[C:2000000000]", "[CH4:1]>>[CH4:2]", false},
        },
        classes);
}

TEST(ReactionSubstructureMatcherTest, MapClassesSkipIgnorableAndFoldedAtoms)
{
    // An ignorable query atom needs no number on its target atom.
    QueryReaction query;
    loadQuery("[C:1]>>[C:1]", query, true);
    Reaction target;
    loadReaction("C>>C", target);

    ReactionSubstructureMatcher matcher(target);
    matcher.setQuery(query);
    matcher.use_map_classes = true;
    EXPECT_FALSE(matcher.find());
    query.getIgnorableAAMArray(query.productBegin())[0] = 1;
    EXPECT_FALSE(matcher.find());
    query.getIgnorableAAMArray(query.reactantBegin())[0] = 1;
    EXPECT_TRUE(matcher.find());

    // A numbered query hydrogen that the search folds away has no image; it
    // takes part in no class instead of failing the search.
    EXPECT_TRUE(matches("[C:1][H:2]>>[C:1]", "[CH4:1]>>[CH4:1]", MatchOptions{true, true, false}));
}

TEST(ReactionSubstructureMatcherTest, RecursiveSmartsCacheKeepsTargetMoleculesApart)
{
    // The query reactant is tried against both target reactants: the first
    // one's answer at atom 0 must not be reused for the second.
    MatchOptions smarts;
    smarts.smarts = true;
    runCases(
        {
            {"[C;$(CN)]>>C", "CO.CN>>C", true},
            {"[C;$(CN)]>>C", "CN.CO>>C", true},
            {"[C;$(CN)]>>C", "CO.CO>>C", false},
            {"[C;$(CN)].[C;$(CO)]>>C", "CO.CN>>C", true},
        },
        smarts);
}

TEST(ReactionSubstructureMatcherTest, Errors)
{
    Reaction target;
    loadReaction("CC>>CC", target);
    ReactionSubstructureMatcher matcher(target);
    EXPECT_EQ("reaction substructure matcher: no query", errorOf([&] { matcher.find(); }));

    QueryReaction query;
    loadQuery("CC>>CC", query);
    matcher.setQuery(query);
    {
        AutoCancellationHandler cancelled(new CancelledHandler());
        ReactionSubstructureMatcher timed(target);
        timed.setQuery(query);
        EXPECT_EQ("embedding enumerator timeout: stopped by test", errorOf([&] { timed.find(); }));
        EXPECT_THROW(timed.find(), EmbeddingEnumerator::TimeoutException);
    }
    EXPECT_TRUE(matcher.find());
}

TEST(ReactionNeighbourhoodCountersTest, PerMoleculeByPoolIndex)
{
    Reaction rxn;
    loadReaction("CCO.N>C>CC=O", rxn);
    ReactionAtomNeighbourhoodCounters counters;
    counters.calculate(rxn);
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        MoleculeAtomNeighbourhoodCounters expected;
        expected.calculate(rxn.getMolecule(i));
        Molecule& mol = rxn.getMolecule(i);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            const MoleculeAtomNeighbourhoodCounters::Counters& a = counters.getCounters(i).getCounters(v);
            const MoleculeAtomNeighbourhoodCounters::Counters& b = expected.getCounters(v);
            EXPECT_EQ(b.byRadius[1].carbonCount, a.byRadius[1].carbonCount);
            EXPECT_EQ(b.byRadius[1].oxygenCount, a.byRadius[1].oxygenCount);
            EXPECT_EQ(b.byRadius[1].bondOrderSum, a.byRadius[1].bondOrderSum);
        }
    }
    EXPECT_EQ("array: invalid index 4 (size=4)", errorOf([&] { counters.getCounters(4); }));

    // A smaller reaction shrinks the set.
    Reaction small;
    loadReaction("C>>C", small);
    counters.calculate(small);
    EXPECT_EQ("array: invalid index 2 (size=2)", errorOf([&] { counters.getCounters(2); }));

    QueryReaction query;
    loadQuery("[C,N]O>>C", query, true);
    counters.calculate(query);
    EXPECT_TRUE(counters.getCounters(0).takesPart(0));
}
