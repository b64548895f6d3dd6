// Reaction exact matching: molecule counts with catalysts, terminal
// hydrogens, the ELE, MAS, STE, AAM and RCT conditions, and the equal-size
// test that refuses a molecule pair before its search.
#include <gtest/gtest.h>

#include <string>

#include "reaction_matching/reaction_exact_matcher.h"
#include "reaction_matching/tests/reaction_matching_fixture.h"

using namespace tarvic;
using namespace tarvic::reaction_matching_test;

namespace
{

bool exact(const std::string& query_text, const std::string& target_text, int flags)
{
    Reaction query, target;
    loadReaction(query_text, query);
    loadReaction(target_text, target);
    ReactionExactMatcher matcher(query, target);
    matcher.flags = flags;
    return matcher.find();
}

const int ALL = -1;
const int ELE_MAS_STE = 7;

int g_atom_tests = 0;
bool countingMatchAtoms(BaseReaction& query, Reaction& target, int qm, int qa, int tm, int ta, void* context)
{
    g_atom_tests++;
    return ReactionExactMatcher::_match_atoms(query, target, qm, qa, tm, ta, context);
}

} // namespace

TEST(ReactionExactMatcherTest, Cases)
{
    struct Case
    {
        const char* query;
        const char* target;
        int flags;
        bool expected;
    };
    const Case cases[] = {
        {"CCO>>CC=O", "CCO>>CC=O", ALL, true},
        {"CCO>>CC=O", "OCC>>O=CC", ALL, true},
        // Molecule counts include catalysts, which are never paired.
        {"CCO>N>CC=O", "CCO.N>>CC=O", ALL, true},
        {"CCO>>CC=O", "CCO.N>>CC=O", ALL, false},
        {"CCO.N>>CC=O", "CCO>>CC=O", ALL, false},
        // Whole molecules, not substructures.
        {"CCO>>CC=O", "CCCO>>CCC=O", ALL, false},
        {"CCO>>CC=O", "CCO>>CC-O", ALL, false},
        {"CCO>>CC=O", "CCO>>CC-O", 0, true},
        // Charges and isotopes.
        {"CC[O-]>>CC=O", "CCO>>CC=O", ALL, false},
        {"CC[O-]>>CC=O", "CCO>>CC=O", 0, true},
        {"C[13CH2]O>>CC=O", "CCO>>CC=O", ALL, false},
        {"C[13CH2]O>>CC=O", "CCO>>CC=O", 1, true},
        // Mapping numbers: with AAM each atom is numbered exactly where the
        // other's is.
        {"[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", "[CH3:1][CH2:2]O>>[CH3:1][CH:2]=O", ALL, false},
        {"[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", "[CH3:1][CH2:2]O>>[CH3:1][CH:2]=O", ELE_MAS_STE, true},
        {"[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", "[CH3:4][CH2:5][OH:6]>>[CH3:4][CH:5]=[O:6]", ALL, true},
        // The numbers still pair the sides.
        {"[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", "[CH3:4][CH2:5][OH:6]>>[CH3:5][CH:4]=[O:6]", ALL, false},
        // Terminal hydrogens drawn on one side only are left out.
        {"[H]OCC>>CC=O", "OCC>>CC=O", ALL, true},
        {"OCC>>CC=O", "[H]OCC>>[H]C(C)=O", ALL, true},
        // A terminal deuterium counts when MAS is set.
        {"[2H]OCC>>CC=O", "OCC>>CC=O", ALL, false},
        {"[2H]OCC>>CC=O", "OCC>>CC=O", 1, true},
        {"[2H]OCC>>CC=O", "[2H]OCC>>CC=O", ALL, true},
        // Stereo only with STE.
        {"C[C@H](N)O>>C", "C[C@@H](N)O>>C", ALL, false},
        {"C[C@H](N)O>>C", "C[C@@H](N)O>>C", 3, true},
        {"C/C=C/C>>C", "C/C=C\\C>>C", ALL, false},
        {"C/C=C/C>>C", "C/C=C\\C>>C", 3, true},
        {"C[C@H](N)O>>C", "C[C@H](N)O>>C", ALL, true},
        // Hydrogens of aromatic atoms whose valence is open: with ELE a
        // ring radical or a nitrogen without its hydrogen is another
        // molecule.
        {"c1ccccc1>>C", "c1cc[c]cc1>>C", ALL, false},
        {"C>>c1cc[nH]c1", "C>>c1cc[n]c1", ALL, false},
        {"C>>c1cc[nH]c1", "C>>c1cc[n]c1", 0, true},
        {"C>>c1cc[nH]c1", "C>>C1=CNC=C1", ALL, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " against " + c.target + " flags " + std::to_string(c.flags));
        EXPECT_EQ(c.expected, exact(c.query, c.target, c.flags));
    }
}

TEST(ReactionExactMatcherTest, ReactingCentreMarks)
{
    struct MarkCase
    {
        int query_mark;
        int target_mark;
        int flags;
        bool expected;
    };
    const MarkCase cases[] = {
        {2, 2, ALL, true}, {2, 8, ALL, false}, {0, 4, ALL, false}, {2, 8, ELE_MAS_STE | 0x100, true},
    };
    for (const MarkCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.query_mark) + " against " + std::to_string(c.target_mark));
        Reaction query, target;
        loadReaction("CC>>CC", query);
        loadReaction("CC>>CC", target);
        setMark(query, query.productBegin(), 0, c.query_mark);
        setMark(target, target.productBegin(), 0, c.target_mark);
        ReactionExactMatcher matcher(query, target);
        matcher.flags = c.flags;
        EXPECT_EQ(c.expected, matcher.find());
    }
}

TEST(ReactionExactMatcherTest, UnequalSizesAreRefusedBeforeTheSearch)
{
    // The same heavy atoms, a ring closed in the target only.
    Reaction query, target;
    loadReaction("CCCCCC>>C", query);
    loadReaction("C1CCCCC1>>C", target);
    ReactionExactMatcher matcher(query, target);
    matcher.match_atoms = countingMatchAtoms;
    g_atom_tests = 0;
    EXPECT_FALSE(matcher.find());
    // Only the products, equal in size, were compared.
    EXPECT_EQ(1, g_atom_tests);

    // Unequal molecule counts: nothing at all.
    Reaction more;
    loadReaction("CCCCCC.C>>C", more);
    ReactionExactMatcher counted(query, more);
    counted.match_atoms = countingMatchAtoms;
    g_atom_tests = 0;
    EXPECT_FALSE(counted.find());
    EXPECT_EQ(0, g_atom_tests);
}

TEST(ReactionExactMatcherTest, CancelledSession)
{
    Reaction query, target;
    loadReaction("CCO>>CC=O", query);
    loadReaction("CCO>>CC=O", target);
    AutoCancellationHandler cancelled(new CancelledHandler());
    ReactionExactMatcher matcher(query, target);
    EXPECT_EQ("embedding enumerator timeout: stopped by test", errorOf([&] { matcher.find(); }));
}
