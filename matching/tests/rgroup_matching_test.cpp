// R-group (Markush) queries: sites filled by each fragment or left empty,
// occurrence, rest-H and if-then conditions, two-point sites, the errors of
// malformed R-groups, the bound on nested expansion and the query copy that
// matchers borrow from a preparation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/graph_embeddings_storage.h"
#include "matching/molecule_substructure_matcher.h"
#include "matching_fixture.h"
#include "molecule/molecule_rgroups.h"

using namespace tarvic;
using namespace tarvic::matching_test;

namespace
{

struct FragmentCase
{
    const char* smiles;
    std::vector<int> point1; // atoms of attachment point 1
    std::vector<int> point2;
};

// Adds R-group n to the query with its fragments and one occurrence range.
RGroup& addRGroup(QueryMolecule& query, int n, std::initializer_list<FragmentCase> fragments, int low = 1,
                  int high = 65535)
{
    RGroup& rgroup = query.rgroups.getRGroup(n);
    for (const FragmentCase& piece : fragments)
    {
        QueryMolecule* fragment = new QueryMolecule();
        loadQuery(piece.smiles, *fragment);
        for (int atom : piece.point1)
            fragment->addAttachmentPoint(1, atom);
        for (int atom : piece.point2)
            fragment->addAttachmentPoint(2, atom);
        rgroup.fragments.add(fragment);
    }
    rgroup.occurrence_ranges.push(RGroup::packOccurrenceRange(low, high));
    return rgroup;
}

bool found(QueryMolecule& query, const char* smiles)
{
    Molecule target;
    loadMolecule(smiles, target);
    MoleculeSubstructureMatcher matcher(target);
    matcher.setQuery(query);
    return matcher.find();
}

} // namespace

TEST(RGroupMatchingTest, SiteFilledOrEmpty)
{
    struct Case
    {
        int low, high;
        const char* target;
        bool expected;
    };
    const Case cases[] = {
        {1, 65535, "Oc1ccccc1", true},
        {1, 65535, "Nc1ccccc1", true},
        {1, 65535, "Cc1ccccc1", false},
        {1, 65535, "c1ccccc1", false},
        // With an occurrence of 0 allowed the site may stay empty.
        {0, 1, "c1ccccc1", true},
        {0, 1, "Cc1ccccc1", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.low) + ".." + std::to_string(c.high));
        QueryMolecule query;
        loadQuery("c1ccccc1[*:1]", query);
        addRGroup(query, 1, {{"O", {0}, {}}, {"N", {0}, {}}}, c.low, c.high);
        EXPECT_EQ(c.expected, found(query, c.target));
    }
}

TEST(RGroupMatchingTest, MappingCoversTheCallersAtoms)
{
    QueryMolecule query;
    loadQuery("C(=O)[*:1]", query);
    addRGroup(query, 1, {{"OC", {0}, {}}});
    Molecule target;
    loadMolecule("CCC(=O)OC", target);
    MoleculeSubstructureMatcher matcher(target);
    matcher.setQuery(query);
    ASSERT_TRUE(matcher.find());
    const int* mapping = matcher.getQueryMapping();
    EXPECT_EQ(2, mapping[0]);
    EXPECT_EQ(3, mapping[1]);
    EXPECT_EQ(-3, mapping[2]);
    // The caller's query is never edited.
    EXPECT_EQ(3, query.vertexCount());
    EXPECT_EQ(2, query.edgeCount());
}

TEST(RGroupMatchingTest, OccurrenceCountsEverySite)
{
    // R1 = O at both sites of hydroquinone: with at most one occurrence no
    // accepted embedding covers both oxygens.
    for (int high : {1, 2})
    {
        SCOPED_TRACE(high);
        QueryMolecule query;
        loadQuery("[*:1]c1ccc([*:1])cc1", query);
        addRGroup(query, 1, {{"O", {0}, {}}}, 1, high);
        Molecule target;
        loadMolecule("Oc1ccc(O)cc1", target);

        bool both_oxygens = false;
        auto callback = [](Graph& q, Graph&, int* mapping, int*, void* context) {
            int oxygens = 0;
            BaseMolecule& copy = static_cast<BaseMolecule&>(q);
            for (int v = copy.vertexBegin(); v != copy.vertexEnd(); v = copy.vertexNext(v))
                if (mapping[v] == 0 || mapping[v] == 5)
                    oxygens++;
            if (oxygens == 2)
                *static_cast<bool*>(context) = true;
            return true;
        };
        MoleculeSubstructureMatcher matcher(target);
        matcher.collectAllEmbeddings = true;
        matcher.embeddingCallback = callback;
        matcher.embeddingCallbackContext = &both_oxygens;
        matcher.setQuery(query);
        matcher.find();
        EXPECT_EQ(high == 2, both_oxygens);
    }
}

TEST(RGroupMatchingTest, RestHydrogenIsUsedOnce)
{
    // Both sites sit on one carbon, which the targets give one hydrogen or
    // two: each site left empty takes one of them.
    struct Case
    {
        const char* target;
        bool expected;
    };
    const Case cases[] = {
        {"CC(C)Cl", true},  // one site Cl, one empty on the hydrogen
        {"CC(C)(Cl)Cl", true},
        {"CCC", true},      // two hydrogens for two empty sites
        {"CC(C)C", false},  // one hydrogen cannot serve two empty sites
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        QueryMolecule query;
        loadQuery("CC([*:1])([*:1])C", query);
        RGroup& rgroup = addRGroup(query, 1, {{"Cl", {0}, {}}}, 0, 65535);
        rgroup.rest_h = 1;
        EXPECT_EQ(c.expected, found(query, c.target));
    }

    // Without rest-H an empty site asks for nothing.
    QueryMolecule query;
    loadQuery("CC([*:1])([*:1])C", query);
    addRGroup(query, 1, {{"Cl", {0}, {}}}, 0, 65535);
    EXPECT_TRUE(found(query, "CC(C)(C)C"));
}

TEST(RGroupMatchingTest, IfThenPartner)
{
    // R1 (which may be absent) leads to R2, which must be there.
    struct Case
    {
        const char* target;
        bool expected;
    };
    const Case cases[] = {
        {"Oc1ccc(N)cc1", true},
        {"Nc1ccccc1", true},
        {"Oc1ccccc1", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        QueryMolecule query;
        loadQuery("[*:1]c1ccc([*:2])cc1", query);
        addRGroup(query, 1, {{"O", {0}, {}}}, 0, 65535).then_r = 2;
        addRGroup(query, 2, {{"N", {0}, {}}}, 1, 65535);
        EXPECT_EQ(c.expected, found(query, c.target));
    }
}

TEST(RGroupMatchingTest, TwoPointSitesAreNeverEmpty)
{
    struct Case
    {
        const char* target;
        bool expected;
    };
    const Case cases[] = {
        {"COC", true},
        {"CCOCC", true},
        {"CCC", false},
        {"CC", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        QueryMolecule query;
        loadQuery("C[*:1]C", query);
        addRGroup(query, 1, {{"O", {0}, {0}}}, 0, 65535);
        EXPECT_EQ(c.expected, found(query, c.target));
    }
}

TEST(RGroupMatchingTest, KeepEmbeddingsStopsAtTheFirstStored)
{
    QueryMolecule query;
    loadQuery("c1ccccc1[*:1]", query);
    addRGroup(query, 1, {{"O", {0}, {}}});
    Molecule target;
    loadMolecule("Oc1ccc(O)cc1", target);
    MoleculeSubstructureMatcher matcher(target);
    matcher.keepEmbeddings = true;
    matcher.setQuery(query);
    EXPECT_TRUE(matcher.find());
    EXPECT_EQ(1, matcher.getEmbeddingsStorage().count());
    EXPECT_FALSE(matcher.collectAllEmbeddings);
}

TEST(RGroupMatchingTest, FindNextAfterAMatchInsideAnExpansion)
{
    QueryMolecule query;
    loadQuery("c1ccccc1[*:1]", query);
    addRGroup(query, 1, {{"O", {0}, {}}});
    Molecule target;
    loadMolecule("Oc1ccc(O)cc1", target);
    MoleculeSubstructureMatcher matcher(target);
    matcher.setQuery(query);
    EXPECT_TRUE(matcher.find());
    EXPECT_EQ("molecule substructure matcher: findNext() is not supported after a match inside an R-group expansion",
              errorOf([&]() { matcher.findNext(); }));
    // A new search starts over.
    EXPECT_TRUE(matcher.find());
}

TEST(RGroupMatchingTest, MalformedRGroups)
{
    struct Case
    {
        const char* core;
        FragmentCase fragment;
        const char* error;
    };
    const Case cases[] = {
        {"C[*:1]", {"OC", {0}, {1}},
         "molecule substructure matcher: number of attachment points must be equal to R-group site degree"},
        {"C[*:1](C)C", {"O", {0}, {}}, "molecule substructure matcher: unsupported number of attachment points (3)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.core);
        QueryMolecule query;
        loadQuery(c.core, query);
        addRGroup(query, 1, {c.fragment});
        Molecule target;
        loadMolecule("CCOCC", target);
        MoleculeSubstructureMatcher matcher(target);
        matcher.setQuery(query);
        EXPECT_EQ(c.error, errorOf([&]() { matcher.find(); }));
    }

    QueryMolecule query;
    loadQuery("C[*:1]", query);
    QueryMolecule* fragment = new QueryMolecule();
    loadQuery("OCN", *fragment);
    for (int point = 1; point <= 3; point++)
        fragment->addAttachmentPoint(point, point - 1);
    query.rgroups.getRGroup(1).fragments.add(fragment);
    Molecule target;
    loadMolecule("CO", target);
    MoleculeSubstructureMatcher matcher(target);
    matcher.setQuery(query);
    EXPECT_EQ("molecule substructure matcher: more than two attachment points", errorOf([&]() { matcher.find(); }));
}

TEST(RGroupMatchingTest, SelfReachingRGroupIsBounded)
{
    // R1 is a carbon bearing R1 again: each expansion searches one level
    // deeper along the chain, until the bound stops it. The query copy is
    // restored on the way out.
    QueryMolecule query;
    loadQuery("C[*:1]", query);
    addRGroup(query, 1, {{"C[*:1]", {0}, {}}}, 0, 65535);
    Molecule target;
    loadMolecule(std::string(1000, 'C'), target);
    MoleculeSubstructureMatcher matcher(target);
    matcher.setQuery(query);
    EXPECT_EQ("molecule substructure matcher: R-group expansion is nested too deeply",
              errorOf([&]() { matcher.find(); }));
    EXPECT_EQ(2, matcher.getQuery().vertexCount());
    EXPECT_EQ(1000, target.vertexCount());

    // A chain shorter than the bound ends with the empty site.
    Molecule short_chain;
    loadMolecule(std::string(100, 'C'), short_chain);
    MoleculeSubstructureMatcher short_matcher(short_chain);
    short_matcher.setQuery(query);
    EXPECT_TRUE(short_matcher.find());
}

TEST(RGroupMatchingTest, PreparedCopyServesTargetAfterTarget)
{
    // Matchers handed one preparation in turn borrow its query copy: each
    // answers as a matcher that copies the query itself, also after a
    // search that broke off inside an expansion.
    struct Case
    {
        const char* core;
        FragmentCase fragment;
        int low;
        std::vector<std::string> targets;
    };
    const std::string long_chain(1000, 'C');
    const Case cases[] = {
        {"c1ccccc1[*:1]", {"O", {0}, {}}, 1, {"Oc1ccccc1", "Cc1ccccc1", "Oc1ccc(O)cc1", "c1ccccc1", "Oc1ccccc1"}},
        {"C(=O)[*:1]", {"OC", {0}, {}}, 1, {"CCC(=O)OC", "CCC(=O)O", "COC(=O)C(=O)OC"}},
        {"C1CC[*:1]CC1", {"OC", {0}, {1}}, 1, {"C1CCOCC1", "C1CCCCC1", "C1COCC1"}},
        {"C[*:1]", {"C[*:1]", {0}, {}}, 0, {"CO", long_chain, "CO", "O"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.core);
        QueryMolecule query;
        loadQuery(c.core, query);
        addRGroup(query, 1, {c.fragment}, c.low);
        MoleculeSubstructureMatcher::QueryPreparation preparation;
        preparation.prepare(query, false);
        for (int round = 0; round < 2; round++)
            for (const std::string& smiles : c.targets)
            {
                SCOPED_TRACE(smiles.substr(0, 20));
                Molecule target;
                loadMolecule(smiles, target);
                MoleculeSubstructureMatcher own(target);
                own.setQuery(query);
                std::string expected = errorOf([&]() { own.find(); });
                bool expected_hit = expected.empty() && own.find();

                MoleculeSubstructureMatcher borrowing(target);
                borrowing.setQuery(query, preparation);
                std::string error = errorOf([&]() { borrowing.find(); });
                EXPECT_EQ(expected, error);
                if (!expected.empty() || !error.empty())
                    continue;
                ASSERT_EQ(expected_hit, borrowing.find());
                if (!expected_hit)
                    continue;
                const int* a = own.getQueryMapping();
                const int* b = borrowing.getQueryMapping();
                for (int i = query.vertexBegin(); i != query.vertexEnd(); i = query.vertexNext(i))
                    EXPECT_EQ(a[i], b[i]);
            }
    }
}
