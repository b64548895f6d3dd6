// The substructure matcher: hydrogen folding and target hydrogen unfolding,
// enumeration of embeddings, the atom callback's tests, 3D modes, errors and
// the query atom order.
#include "matching/molecule_substructure_matcher.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "base/cancellation_handler.h"
#include "graph/embedding_enumerator.h"
#include "matching/molecule_neighbourhood_counters.h"
#include "matching_fixture.h"
#include "molecule/molecule_3d_constraints.h"

using namespace tarvic;
using namespace tarvic::matching_test;

namespace
{

// Answers one row of the tables below with a fresh query, target and cache, so no row can
// influence another. The cache is there for the rows with recursive patterns, which find cannot
// handle without one. It is declared before the matcher that holds its address, and so is
// destroyed after it.
bool matches(const char* smarts, const char* smiles)
{
    QueryMolecule query;
    loadSmarts(smarts, query);
    Molecule target;
    loadMolecule(smiles, target);
    MoleculeSubstructureMatcher::FragmentMatchCache cache;
    MoleculeSubstructureMatcher matcher(target);
    matcher.fragmentCache = &cache;
    matcher.setQuery(query);
    return matcher.find();
}

// The number of embeddings find and findNext report one after another.
int countEmbeddings(MoleculeSubstructureMatcher& matcher)
{
    // The first embedding comes from find itself, so the loop counts before it asks for the next
    // one. The early return keeps findNext from being called after a find that failed.
    int count = 0;
    if (!matcher.find())
        return 0;
    do
        count++;
    while (matcher.findNext());
    return count;
}

} // namespace

TEST(SubstructureMatcherTest, SmartsTable)
{
    struct Case
    {
        const char* smarts;
        const char* smiles;
        bool expected;
    };
    // Several rows come in pairs that differ in one point. [$(C=O)O] asks one atom to be both the
    // carbon and the oxygen, which none can be, while [$(C=O)]O asks for two bonded atoms. In
    // [C;!D3] with three carbon neighbours the written branches need the very degree that the atom
    // test forbids. C.C needs two different target atoms, so a single carbon is not enough.
    const Case cases[] = {
        {"c1ccccc1", "Cc1ccccc1", true},
        {"c1ccncc1", "c1ccccc1", false},
        {"C(=O)[OH]", "CC(=O)O", true},
        {"C(=O)[OH]", "CC(=O)OC", false},
        {"[#7;R]", "C1CCNCC1", true},
        {"[#7;R]", "CCN", false},
        {"[Cl,Br,I]", "CCBr", true},
        {"[$(C=O)O]", "CC(=O)O", false},
        {"[$(C=O)]O", "CC(=O)O", true},
        {"[N+]", "C[N+](C)(C)C", true},
        {"[N+]", "CN", false},
        {"C1CC1", "CCC", false},
        {"[C;H3]", "CC", true},
        {"[C;H4]", "CC", false},
        {"C.C", "C", false},
        {"C.C", "C.C", true},
        {"[C;D3]", "CC(C)C", true},
        {"[C;!D3]([#6])([#6])[#6]", "CC(C)C", false},
        // A negated order matches an aromatic bond unless aromatic is all
        // the bond can be; the Kekule form a target was written in does not
        // matter once it is aromatized.
        {"c!-c", "c1ccccc1", true},
        {"c!=c", "C1=CC=CC=C1", true},
        {"c!#c", "c1ccccc1", true},
        {"[#6]!-[#6]", "C1=CC=CC=C1", true},
        {"c!-;!=c", "c1ccccc1", true},
        {"c!:c", "c1ccccc1", false},
        {"c-c", "c1ccccc1", false},
        {"C!-C", "CC", false},
        {"C!-C", "C=C", true},
        // Para-dioxygenated rings: the bonds between the two pairs are not
        // single.
        {"[c,C]1(~[O;D1])~*!-*~[c,C](~[O;D1])~*!-*~1", "OC1=CC(=C(O)C=C1)O", true},
        {"[c,C]1(~[O;D1])~*!-*~[c,C](~[O;D1])~*!-*~1", "O=C1C=CC(=O)C=C1", true},
        {"[c,C]1(~[O;D1])~*!-*~[c,C](~[O;D1])~*!-*~1", "Oc1cccc(O)c1", false},
        // An unwritten bond is single or aromatic when both atoms may be
        // aromatic; a negated recursive atom may be aromatic whatever its
        // fragment's first atom is.
        {"c[!$(a=*)]", "c1ccccc1", true},
        {"n[!$(a=*)]", "c1ccncc1", true},
        {"c[!$(c)]", "c1ccccc1", false},
        {"c[!$(C=O)]", "c1ccccc1", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.smarts) + " in " + c.smiles);
        EXPECT_EQ(c.expected, matches(c.smarts, c.smiles));
    }
}

TEST(SubstructureMatcherTest, FoldedQueryHydrogenLeavesTheTarget)
{
    QueryMolecule query;
    loadQuery("[H]C", query);
    Molecule methane;
    loadMolecule("C", methane);
    MoleculeSubstructureMatcher matcher(methane);
    matcher.setQuery(query);
    EXPECT_TRUE(matcher.find());
    // The hydrogen is checked as a property of the carbon, so no hydrogen atoms are added to the
    // target.
    EXPECT_EQ(1, methane.vertexCount());
    // A folded query atom has no partner in the target. Its entry is -3, which is no atom index,
    // so code that reads a mapping must test for it before using it as one.
    EXPECT_EQ(-3, matcher.getQueryMapping()[0]);
}

TEST(SubstructureMatcherTest, LoneHydrogenUnfoldsTheTarget)
{
    for (bool restore : {true, false})
    {
        SCOPED_TRACE(restore ? "restoring" : "keeping");
        QueryMolecule query;
        loadSmarts("[#1]", query);
        Molecule methane;
        loadMolecule("C", methane);
        MoleculeSubstructureMatcher matcher(methane);
        matcher.restoreUnfoldedHydrogens = restore;
        matcher.setQuery(query);
        EXPECT_TRUE(matcher.find());
        // Unfolding gives the carbon four hydrogen atoms, 1 + 4 = 5. The count is taken while the
        // matcher is still alive, so with restoring on they have to be gone when find returns, not
        // when the matcher is destroyed.
        EXPECT_EQ(restore ? 1 : 5, methane.vertexCount());
    }
}

TEST(SubstructureMatcherTest, HydrogenNextToStereoStaysInTheSearch)
{
    // The query hydrogen beside a stereocentre is matched against a real
    // hydrogen of the target, unfolded for the search.
    QueryMolecule query;
    loadQuery("[H][C@](F)(Cl)Br", query);
    Array<int> ignored;
    // The marks are indexed by query atom and written through a bare pointer, so the array must
    // reach up to vertexEnd before the call. It is sized anew for each query below.
    ignored.clear_resize(query.vertexEnd());
    // The last two arguments are the values written for an atom that stays in the search and for
    // one that is left out, here 0 and 1.
    MoleculeSubstructureMatcher::markIgnoredQueryHydrogens(query, ignored.ptr(), 0, 1);
    EXPECT_EQ(0, ignored[0]);
    EXPECT_TRUE(MoleculeSubstructureMatcher::shouldUnfoldTargetHydrogens(query, false));

    QueryMolecule plain;
    loadQuery("[H]C(F)(Cl)Br", plain);
    ignored.clear_resize(plain.vertexEnd());
    MoleculeSubstructureMatcher::markIgnoredQueryHydrogens(plain, ignored.ptr(), 0, 1);
    EXPECT_EQ(1, ignored[0]);
    // The only hydrogen of this query is folded away, so the search has nothing that would need a
    // real hydrogen in the target.
    EXPECT_FALSE(MoleculeSubstructureMatcher::shouldUnfoldTargetHydrogens(plain, false));
    // Without folding every possible hydrogen with a chain single bond counts.
    EXPECT_TRUE(MoleculeSubstructureMatcher::shouldUnfoldTargetHydrogens(plain, true));
    // A hydrogen molecule keeps both its atoms.
    QueryMolecule h2;
    loadQuery("[H][H]", h2);
    ignored.clear_resize(h2.vertexEnd());
    MoleculeSubstructureMatcher::markIgnoredQueryHydrogens(h2, ignored.ptr(), 0, 1);
    // If both were folded, no atom would be left to search for.
    EXPECT_EQ(0, ignored[0]);
    EXPECT_EQ(0, ignored[1]);
}

TEST(SubstructureMatcherTest, FindNextWalksEveryEmbedding)
{
    QueryMolecule query;
    loadSmarts("CC", query);
    Molecule propane;
    loadMolecule("CCC", propane);
    MoleculeSubstructureMatcher matcher(propane);
    matcher.setQuery(query);
    ASSERT_TRUE(matcher.find());
    // Propane has two bonds and each can be taken in two directions, so there are four embeddings:
    // one from find and three from here. The fifth request must fail.
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(matcher.findNext()) << i;
    EXPECT_FALSE(matcher.findNext());
}

TEST(SubstructureMatcherTest, UniqueEmbeddings)
{
    struct Case
    {
        bool by_bonds;
        int count;
    };
    // The chain lies on the three-membered ring in 3 * 2 = 6 ways. All of them cover the same
    // three atoms, so one is left when atoms decide. Each leaves out one of the three ring bonds,
    // so three are left when bonds decide.
    for (const Case& c : {Case{false, 1}, Case{true, 3}})
    {
        SCOPED_TRACE(c.by_bonds ? "by bonds" : "by atoms");
        QueryMolecule query;
        loadSmarts("CCC", query);
        Molecule ring;
        loadMolecule("C1CC1", ring);
        MoleculeSubstructureMatcher matcher(ring);
        matcher.collectAllEmbeddings = true;
        matcher.uniqueEmbeddings = true;
        matcher.uniqueByBonds = c.by_bonds;
        matcher.setQuery(query);
        EXPECT_TRUE(matcher.find());
        // One call of find is enough here: with collectAllEmbeddings it gathers the embeddings in
        // the storage instead of stopping at the first.
        EXPECT_EQ(c.count, matcher.getEmbeddingsStorage().count());
    }
}

TEST(SubstructureMatcherTest, EmbeddingCallbackStopsTheSearch)
{
    struct Seen
    {
        int calls = 0;
        int stop_at = 0;
    };
    // Returning false ends the search. The counter is raised before it is compared, so stop_at = 2
    // stops at the second call, while the default of 0 is never met and lets the search run
    // through.
    auto callback = [](Graph&, Graph&, int*, int*, void* context) {
        Seen& seen = *static_cast<Seen*>(context);
        return ++seen.calls != seen.stop_at;
    };

    QueryMolecule query;
    loadSmarts("CC", query);
    Molecule propane;
    loadMolecule("CCC", propane);

    Seen seen;
    seen.stop_at = 2;
    MoleculeSubstructureMatcher matcher(propane);
    matcher.collectAllEmbeddings = true;
    matcher.keepEmbeddings = true;
    matcher.embeddingCallback = callback;
    matcher.embeddingCallbackContext = &seen;
    matcher.setQuery(query);
    // A search stopped by the callback still reports success, because embeddings were found before
    // it ended.
    EXPECT_TRUE(matcher.find());
    EXPECT_EQ(2, seen.calls);

    Seen all;
    // The same matcher is used again with a new context; setting the query once more starts a
    // fresh search.
    matcher.embeddingCallbackContext = &all;
    matcher.setQuery(query);
    EXPECT_TRUE(matcher.find());
    EXPECT_EQ(4, all.calls);
    // Four, as in the walk with findNext above: nothing from the stopped search is added to the
    // total.
    EXPECT_EQ(4, matcher.getEmbeddingsStorage().count());
}

TEST(SubstructureMatcherTest, HighlightMatches)
{
    QueryMolecule query;
    loadSmarts("O=C", query);
    Molecule target;
    loadMolecule("CC(=O)CC", target);
    MoleculeSubstructureMatcher matcher(target);
    matcher.highlightMatches = true;
    matcher.setQuery(query);
    // The match is O on atom 2 and C on atom 1. Highlighting is written into the target itself, so
    // it can be read there after find.
    ASSERT_TRUE(matcher.find());
    EXPECT_TRUE(target.isAtomHighlighted(1));
    EXPECT_TRUE(target.isAtomHighlighted(2));
    EXPECT_FALSE(target.isAtomHighlighted(0));
    EXPECT_TRUE(target.isBondHighlighted(target.findEdgeIndex(1, 2)));
    // Bond 0-1 touches the highlighted atom 1 but corresponds to no query bond, so it must stay
    // plain.
    EXPECT_FALSE(target.isBondHighlighted(target.findEdgeIndex(0, 1)));
}

TEST(SubstructureMatcherTest, AtomCallbackTests)
{
    // A query atom needing two hydrogens fails on an atom that can have at
    // most one; the component groups of the query place atoms in one or in
    // different target fragments.
    struct Case
    {
        const char* smarts;
        const char* smiles;
        bool expected;
    };
    // Isobutane has carbons with three hydrogens and with one, but none with two. In the third row
    // the methyl groups fail on !H3 and the central carbon on !H0. A group such as (C.C) needs
    // both atoms in one fragment, whereas (C).(C) needs two fragments, which CC.C offers and CC
    // does not.
    const Case cases[] = {
        {"[CH2]", "CCC", true},
        {"[CH2]", "CC(C)C", false},
        {"[C;!H0;!H1;!H3]", "CC(C)(C)C", false},
        {"(C.C)", "CC", true},
        {"(C.C)", "C.C", false},
        {"(C).(C)", "C.C", true},
        {"(C).(C)", "CC", false},
        {"(C).(C)", "CC.C", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.smarts) + " in " + c.smiles);
        EXPECT_EQ(c.expected, matches(c.smarts, c.smiles));
    }
}

TEST(SubstructureMatcherTest, StereocentreTypeAndConfiguration)
{
    struct Case
    {
        const char* query;
        const char* target;
        bool expected;
    };
    // A stereocentre in the query asks for a centre of the same configuration in the target, and a
    // target without one fails. A query without a centre makes no demand, so the last row matches.
    // The second row changes nothing but the configuration, so only that can make it fail.
    const Case cases[] = {
        {"C[C@H](N)O", "C[C@H](N)O", true},
        {"C[C@H](N)O", "C[C@@H](N)O", false},
        {"C[C@H](N)O", "CC(N)O", false},
        {"CC(N)O", "C[C@@H](N)O", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " in " + c.target);
        QueryMolecule query;
        loadQuery(c.query, query);
        Molecule target;
        loadMolecule(c.target, target);
        MoleculeSubstructureMatcher matcher(target);
        matcher.setQuery(query);
        EXPECT_EQ(c.expected, matcher.find());
    }
}

TEST(SubstructureMatcherTest, CountersPruneWithoutChangingTheAnswer)
{
    // A target's R-site takes the query's any-atom in both searches.
    const char* queries[] = {"c1ccccc1", "C(=O)O", "[#7;R]", "C=C", "CCN", "*N", "*C(=O)*"};
    const char* targets[] = {"c1ccccc1CCN", "CC(=O)OC", "C1CCNCC1", "CC=CC", "CCC", "[*]N", "[*]C(=O)[*:2]"};
    for (const char* q : queries)
        for (const char* t : targets)
        {
            SCOPED_TRACE(std::string(q) + " in " + t);
            QueryMolecule query;
            loadSmarts(q, query);
            Molecule target;
            loadMolecule(t, target);
            // Both sets of counters are calculated before the matcher gets their addresses, and
            // they are declared ahead of it so that they outlive it.
            MoleculeAtomNeighbourhoodCounters qc, tc;
            qc.calculate(query);
            tc.calculate(target);

            MoleculeSubstructureMatcher plain(target);
            plain.setQuery(query);
            MoleculeSubstructureMatcher pruned(target);
            pruned.setNeiCounters(&qc, &tc);
            pruned.setQuery(query);
            // Comparing the counts is stricter than comparing two results of find: a pruning test
            // that wrongly drops one embedding shows up even when others are left. Each count runs
            // its search to the end, so the two matchers can share one target.
            EXPECT_EQ(countEmbeddings(plain), countEmbeddings(pruned));
        }
}

TEST(SubstructureMatcherTest, PreparedQueryFactsFindWhatTheQueryFinds)
{
    // Folded hydrogens, a lone hydrogen that unfolds the target, an R-site,
    // a recursive pattern and stereo; every query against every target.
    struct Query
    {
        const char* text;
        bool smarts;
    };
    const Query queries[] = {{"[H]C", false},       {"[H][H]", false},   {"[#1]", true},
                             {"[H]N([H])C", false}, {"*C(=O)O", false},  {"[$(C=O)]O", true},
                             {"C[C@H](N)O", false}, {"[C;H3]", true}};
    const char* targets[] = {"C", "[H][H]", "CN", "CC(=O)O", "C[C@H](N)O", "C[C@@H](N)O", "[*]C(=O)O"};
    for (const Query& query_case : queries)
    {
        const char* q = query_case.text;
        QueryMolecule query;
        if (query_case.smarts)
            loadSmarts(q, query);
        else
            loadQuery(q, query);
        // Folding decides whether a query hydrogen is an atom of the search or a condition on its
        // neighbour, so both settings are tried for each query and target.
        for (bool no_folding : {false, true})
            for (const char* t : targets)
            {
                SCOPED_TRACE(std::string(q) + " in " + t + (no_folding ? " without folding" : ""));
                // Each matcher gets its own target and its own cache. A search may unfold
                // hydrogens into its target, and a shared cache could let one search profit from
                // the results of the other.
                Molecule plain_target, prepared_target;
                loadMolecule(t, plain_target);
                loadMolecule(t, prepared_target);
                MoleculeSubstructureMatcher::FragmentMatchCache plain_cache, prepared_cache;
                MoleculeSubstructureMatcher plain(plain_target);
                plain.fragmentCache = &plain_cache;
                plain.noQueryHydrogenFolding = no_folding;
                plain.setQuery(query);
                MoleculeSubstructureMatcher prepared(prepared_target);
                prepared.fragmentCache = &prepared_cache;
                prepared.noQueryHydrogenFolding = no_folding;
                MoleculeSubstructureMatcher::QueryPreparation preparation;
                // The facts depend on the folding setting, so they are prepared with the same
                // value that the matcher is given, and before setQuery receives them.
                preparation.prepare(query, no_folding);
                prepared.setQuery(query, preparation);
                EXPECT_EQ(countEmbeddings(plain), countEmbeddings(prepared));
            }
    }

    // A preparation of another query is not taken.
    QueryMolecule folded, other;
    loadQuery("[H]C", folded);
    loadQuery("CC", other);
    // Methane tells the two queries apart: CC needs two carbons and must fail, while [H]C needs
    // one carbon with a hydrogen and must match.
    Molecule methane;
    loadMolecule("C", methane);
    MoleculeSubstructureMatcher::QueryPreparation preparation;
    preparation.prepare(folded, false);
    MoleculeSubstructureMatcher matcher(methane);
    matcher.setQuery(other, preparation);
    EXPECT_FALSE(matcher.find());
    // The same preparation is taken up again once the query it was made from is set, even after it
    // was passed over for another.
    matcher.setQuery(folded, preparation);
    EXPECT_TRUE(matcher.find());
}

TEST(SubstructureMatcherTest, IgnoredAndFixedAtoms)
{
    QueryMolecule query;
    loadSmarts("CO", query);
    Molecule target;
    loadMolecule("OCCO", target);
    {
        MoleculeSubstructureMatcher matcher(target);
        matcher.setQuery(query);
        // With the oxygen at 0 left out, the only C-O pair is atoms 2 and 3, so the query oxygen
        // lands on 3 and there is no second embedding.
        matcher.ignoreTargetAtom(0);
        ASSERT_TRUE(matcher.find());
        EXPECT_EQ(3, matcher.getQueryMapping()[1]);
        EXPECT_FALSE(matcher.findNext());
    }
    {
        MoleculeSubstructureMatcher matcher(target);
        matcher.setQuery(query);
        // Fixing checks the pair at once: query atom 0 is a carbon and target atom 0 an oxygen, so
        // it is refused. The refusal leaves the matcher usable, and the next call places the
        // carbon on atom 1, whose only oxygen neighbour is atom 0.
        EXPECT_FALSE(matcher.fix(0, 0));
        EXPECT_TRUE(matcher.fix(0, 1));
        ASSERT_TRUE(matcher.find());
        EXPECT_EQ(0, matcher.getQueryMapping()[1]);
        EXPECT_FALSE(matcher.findNext());
    }
}

TEST(SubstructureMatcherTest, Errors)
{
    Molecule target;
    loadMolecule("CC", target);
    {
        MoleculeSubstructureMatcher matcher(target);
        EXPECT_EQ("molecule substructure matcher: no query", errorOf([&]() { matcher.find(); }));
        EXPECT_EQ("molecule substructure matcher: query not set", errorOf([&]() { matcher.getQuery(); }));
        // The mapping can be read once a query is set, even before find, as the sphere test below
        // does; without a query there is none.
        EXPECT_EQ("obj: no object", errorOf([&]() { matcher.getQueryMapping(); }));
        EXPECT_EQ("obj: no object", errorOf([&]() { matcher.getEmbeddingsStorage(); }));
    }
    {
        // A template sequence constraint has no meaning for a target atom.
        QueryMolecule query;
        query.addAtom(new QueryMolecule::Atom(QueryMolecule::ATOM_TEMPLATE_SEQID, 1));
        MoleculeSubstructureMatcher matcher(target);
        matcher.setQuery(query);
        // Setting the query raises no error; it comes when find tests the atom. The text ends with
        // the type as a number, so this check is tied to the value of ATOM_TEMPLATE_SEQID.
        EXPECT_EQ("molecule substructure matcher: bad query atom type: 24", errorOf([&]() { matcher.find(); }));
    }
    {
        // A recursive SMARTS needs a cache.
        QueryMolecule query;
        loadSmarts("[$(CC)]", query);
        MoleculeSubstructureMatcher matcher(target);
        matcher.setQuery(query);
        EXPECT_EQ("molecule substructure matcher: unexpected 'fragment' constraint",
                  errorOf([&]() { matcher.find(); }));
    }
    {
        QueryMolecule query;
        loadSmarts("CC", query);
        MoleculeSubstructureMatcher matcher(target);
        matcher.setQuery(query);
        // A query alone is not enough, since findNext continues a search that only find can start.
        EXPECT_EQ("molecule substructure matcher: findNext() without a search started by find()",
                  errorOf([&]() { matcher.findNext(); }));
    }
}

TEST(SubstructureMatcherTest, ThreeDimensionalModes)
{
    Molecule target;
    loadMolecule("CO", target);
    target.setAtomXyz(0, 0, 0, 0);
    target.setAtomXyz(1, 1.4f, 0, 0);

    QueryMolecule flat;
    loadSmarts("CO", flat);
    QueryMolecule placed;
    loadSmarts("CO", placed);
    // The bond has the target's length, 1.4, but lies elsewhere and points along y instead of x.
    // It fits only after being moved and turned, so comparing raw coordinates would fail.
    placed.setAtomXyz(0, 1, 1, 1);
    placed.setAtomXyz(1, 1, 2.4f, 1);

    for (int mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        MoleculeSubstructureMatcher matcher(target);
        matcher.mode3d = mode;
        matcher.rmsThreshold = 0.1f;
        matcher.setQuery(flat);
        EXPECT_EQ("molecule substructure matcher: cannot do 3D match without XYZ in the query",
                  errorOf([&]() { matcher.find(); }));

        // The matcher that has just thrown is used again with a usable query, so the error must
        // leave nothing behind that spoils the next search.
        matcher.setQuery(placed);
        EXPECT_TRUE(matcher.find());

        Molecule bare;
        loadMolecule("CO", bare);
        MoleculeSubstructureMatcher no_coords(bare);
        no_coords.mode3d = mode;
        no_coords.setQuery(placed);
        // Missing coordinates are treated differently on the two sides: in the query they are an
        // error, in the target they just mean no match.
        EXPECT_FALSE(no_coords.find());
    }

    // A bent query on a straight target: no superposition, scaled or
    // turned about its bonds, fits.
    Molecule straight;
    loadMolecule("COC", straight);
    QueryMolecule bent;
    loadSmarts("COC", bent);
    for (int i = 0; i < 3; i++)
        straight.setAtomXyz(i, 1.4f * i, 0, 0);
    // Both molecules have bonds of 1.4, so only the angle differs. The ends are about 1.98 apart
    // in the query and 2.8 in the target. Scaling the query until its ends fit would stretch its
    // bonds to 1.98, so that does not help either.
    bent.setAtomXyz(0, 0, 0, 0);
    bent.setAtomXyz(1, 1.4f, 0, 0);
    bent.setAtomXyz(2, 1.4f, 1.4f, 0);
    for (int mode : {1, 2})
    {
        MoleculeSubstructureMatcher matcher(straight);
        matcher.mode3d = mode;
        matcher.rmsThreshold = 0.1f;
        matcher.setQuery(bent);
        EXPECT_FALSE(matcher.find()) << mode;
    }
    // The answer depends on the mode and not on whether the query has coordinates: flat has none,
    // and yet mode 1 needs them.
    EXPECT_TRUE(MoleculeSubstructureMatcher::needCoords(1, flat));
    EXPECT_FALSE(MoleculeSubstructureMatcher::needCoords(0, flat));
}

TEST(SubstructureMatcherTest, ConformationFitPerConnectedPart)
{
    // Two separate query fragments, each a rigid copy of a target fragment
    // but the two placed apart differently: each part fits on its own.
    Molecule target;
    loadMolecule("CO.CN", target);
    target.setAtomXyz(0, 0, 0, 0);
    target.setAtomXyz(1, 1.4f, 0, 0);
    target.setAtomXyz(2, 10, 0, 0);
    target.setAtomXyz(3, 10, 1.4f, 0);

    QueryMolecule query;
    loadSmarts("CO.CN", query);
    // The C-O bond is turned from x to z and the C-N bond is reversed along y, both keeping their
    // length of 1.4. The two carbons are 3 apart here but 10 in the target. Oxygen and nitrogen
    // allow only one assignment of atoms, so no other embedding can rescue the rigid comparison
    // below.
    query.setAtomXyz(0, 0, 0, 0);
    query.setAtomXyz(1, 0, 0, 1.4f);
    query.setAtomXyz(2, -3, 0, 0);
    query.setAtomXyz(3, -3, -1.4f, 0);

    MoleculeSubstructureMatcher matcher(target);
    matcher.mode3d = 2;
    matcher.rmsThreshold = 0.1f;
    matcher.setQuery(query);
    EXPECT_TRUE(matcher.find());

    MoleculeSubstructureMatcher rigid(target);
    rigid.mode3d = 1;
    rigid.rmsThreshold = 0.1f;
    rigid.setQuery(query);
    EXPECT_FALSE(rigid.find());
}

TEST(SubstructureMatcherTest, SphereAllowingAFoldedHydrogen)
{
    // The query hydrogen is folded away (mapping -3), yet listed among the
    // atoms the sphere allows: the check runs without error.
    QueryMolecule query;
    loadQuery("[H]CO", query);
    for (int i = 0; i < 3; i++)
        query.setAtomXyz(i, (float)i, 0, 0);
    query.constraints_3d.init();
    Molecule3dConstraints::ExclusionSphere* sphere = new Molecule3dConstraints::ExclusionSphere();
    // The sphere is centred on the query carbon, which lands on the target carbon. The oxygen, 1.4
    // away, is outside the radius of 0.5, so the carbon is the only target atom inside, and it is
    // allowed. Allowed atom 0 is the folded hydrogen, whose -3 must not be used as a target index.
    sphere->center_id = 1;
    sphere->radius = 0.5f;
    sphere->allowed_atoms.push(0);
    sphere->allowed_atoms.push(1);
    query.constraints_3d.add(sphere);

    Molecule target;
    loadMolecule("CO", target);
    target.setAtomXyz(0, 0, 0, 0);
    target.setAtomXyz(1, 1.4f, 0, 0);
    MoleculeSubstructureMatcher matcher(target);
    matcher.setQuery(query);
    // Folding is settled in setQuery, so the mark is already there before the search starts.
    EXPECT_EQ(-3, matcher.getQueryMapping()[0]);
    EXPECT_TRUE(matcher.find());
    EXPECT_EQ(2, target.vertexCount());
}

TEST(SubstructureMatcherTest, UnfoldedHydrogensComeBackInPlace)
{
    // Without folding the query hydrogen meets each of the carbon's three
    // real hydrogens, unfolded anew for every findNext; each must come back
    // at its former index on the carbon.
    QueryMolecule query;
    loadQuery("[H]C", query);
    Molecule target;
    loadMolecule("CO", target);
    MoleculeSubstructureMatcher matcher(target);
    matcher.noQueryHydrogenFolding = true;
    matcher.setQuery(query);

    std::set<int> hydrogens;
    int count = 0;
    bool found = matcher.find();
    while (found)
    {
        count++;
        EXPECT_EQ(0, matcher.getQueryMapping()[1]);
        // The index is noted before findNext, because the hydrogen it names is taken out of the
        // target again.
        hydrogens.insert(matcher.getQueryMapping()[0]);
        found = matcher.findNext();
        // This holds after the last, failing call too, so the end of the enumeration also leaves
        // only carbon and oxygen.
        EXPECT_EQ(2, target.vertexCount());
    }
    EXPECT_EQ(3, count);
    // Three embeddings with three different indices: none was reported twice and none was skipped.
    EXPECT_EQ(3u, hydrogens.size());
    // The indices the carbon's hydrogens had: the oxygen's one is not among
    // them.
    Molecule unfolded;
    // The target no longer contains the noted hydrogens, so a second copy is unfolded to see which
    // atom each index belongs to. Each one must have atom 0, the carbon, as its neighbour.
    loadMolecule("CO", unfolded);
    unfolded.unfoldHydrogens(nullptr, -1);
    for (int h : hydrogens)
        EXPECT_EQ(0, unfolded.getVertex(h).neiVertex(unfolded.getVertex(h).neiBegin())) << h;
}

TEST(SubstructureMatcherTest, ErrorLeavesTheTargetAsItWas)
{
    // Lone hydrogens unfold the target; the search for the missing oxygen
    // then runs out of time, and the hydrogens go again.
    QueryMolecule query;
    // Twelve hydrogens can be spread over the 82 of the chain in an enormous number of ways, and
    // no choice can be completed without an oxygen. The search therefore cannot finish before the
    // time limit.
    loadSmarts("[#1].[#1].[#1].[#1].[#1].[#1].[#1].[#1].[#1].[#1].[#1].[#1].[#8]", query);
    Molecule target;
    std::string chain;
    for (int i = 0; i < 40; i++)
        chain += "C";
    loadMolecule(chain, target);
    int atoms = target.vertexCount();

    AutoCancellationHandler timeout(new TimeoutCancellationHandler(50));
    MoleculeSubstructureMatcher matcher(target);
    matcher.setQuery(query);
    EXPECT_THROW(matcher.find(), EmbeddingEnumerator::TimeoutException);
    // The matcher still exists here, so the hydrogens must have been removed while the exception
    // left find, without waiting for the destructor.
    EXPECT_EQ(atoms, target.vertexCount());
}

TEST(SubstructureMatcherTest, QueryAtomOrder)
{
    QueryMolecule query;
    // The atoms are numbered as written: silicon 0, chlorine 1, bromine 2, iodine 3, the ring 4 to
    // 6, the chain carbon 7, its nitrogen 8 and the atom of two possible elements 9. An entry of
    // the order is the query atom placed at that position.
    loadSmarts("[Si].[Cl].[Br].[I].C1CC1.CN.[#6,#7]", query);
    Array<int> order;
    MoleculeSubstructureMatcher::makeTransposition(query, order);
    std::vector<int> got(order.ptr(), order.ptr() + order.size());
    // Heteroatoms by rarity: the atom of no single element (rarest of all),
    // iodine, bromine, chlorine, silicon, nitrogen; then ring carbons
    // before the chain carbon.
    ASSERT_EQ(10u, got.size());
    const int hetero[] = {9, 3, 2, 1, 0, 8};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(hetero[i], got[i]) << "position " << i;
    // The three ring carbons are equivalent, so their order among themselves is left open and only
    // the set is compared.
    std::set<int> ring(got.begin() + 6, got.begin() + 9);
    EXPECT_EQ((std::set<int>{4, 5, 6}), ring);
    EXPECT_EQ(7, got[9]);

    // Pseudo atoms first, then template atoms.
    Molecule special;
    special.addAtom(6);
    int pseudo = special.addAtom(Molecule::ELEM_PSEUDO);
    special.setPseudoAtom(pseudo, "Ph");
    int templ = special.addAtom(Molecule::ELEM_TEMPLATE);
    special.setTemplateAtom(templ, "Ala");
    special.addAtom(53);
    // The array still holds the ten entries of the first query; the call has to replace them,
    // since reading starts at position 0. In this molecule atom 3 is the iodine and atom 0 the
    // carbon, which comes last.
    MoleculeSubstructureMatcher::makeTransposition(special, order);
    EXPECT_EQ(pseudo, order[0]);
    EXPECT_EQ(templ, order[1]);
    EXPECT_EQ(3, order[2]);
    EXPECT_EQ(0, order[3]);
}
