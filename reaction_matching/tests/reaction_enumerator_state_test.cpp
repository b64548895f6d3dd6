// The enumeration engine: the monomer store, the hydrogen fold, template
// checks, the placement callbacks, monomer fragments and tubes.
#include "reaction_matching/reaction_enumerator_state.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "reaction_matching/tests/reaction_enumeration_fixture.h"
#include "reaction_matching/tests/reaction_matching_fixture.h"

using namespace tarvic;
using namespace tarvic::reaction_enumeration_test;
using tarvic::reaction_matching_test::errorOf;

TEST(ReactionMonomersTest, LookupErrorsAndRemoval)
{
    ReactionEnumeratorState::ReactionMonomers store;
    const char* smiles[] = {"C", "CC", "CCC"};
    for (int i = 0; i < 3; i++)
    {
        Molecule mol;
        load(smiles[i], mol);
        store.addMonomer(1, mol, i, 10 + i);
    }
    EXPECT_EQ("Reaction product enumerator: can't find monomer #5", errorOf([&] { store.getMonomer(5); }));
    EXPECT_EQ(2, store.getMonomer(1, 1).vertexCount());

    store.removeMonomer(0);
    EXPECT_EQ("Reaction product enumerator: can't find reactant's #1 monomer #2",
              errorOf([&] { store.getMonomer(1, 2); }));
    ASSERT_EQ(2, store.size());
    EXPECT_EQ(2, store.getMonomer(0).vertexCount());
    EXPECT_EQ(3, store.getMonomer(1).vertexCount());
    EXPECT_EQ(1, store._depths[0]);
    EXPECT_EQ(12, store._tube_indices[1]);
}

// A stereocentre's copy in the store keeps pointing at its own molecule.
TEST(ReactionMonomersTest, StoredMonomersKeepTheirStereoWhileTheStoreGrows)
{
    ReactionEnumeratorState::ReactionMonomers store;
    Molecule chiral;
    load("F[C@H](Cl)Br", chiral);
    for (int i = 0; i < 50; i++)
        store.addMonomer(0, chiral, 0, -1);
    for (int i = 0; i < 50; i++)
        ASSERT_TRUE(store.getMonomer(i).stereocenters.exists(1));
    Molecule copy;
    copy.clone(store.getMonomer(0), nullptr, nullptr, 0);
    EXPECT_TRUE(copy.stereocenters.exists(1));
}

TEST(FoldHydrogensTest, KeepsSpecialHydrogensAndDropsPlainOnes)
{
    struct Case
    {
        const char* smiles;
        int atoms_left;
    } cases[] = {
        {"[H]", 1},          // isolated
        {"[H][H]", 2},       // a hydrogen molecule
        {"[2H]C", 2},        // isotopic
        {"[H]C", 1},         // plain
        {"[H]C([H])=O", 2},  // both plain
        {"[H]O[H]", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        load(c.smiles, mol);
        Peer::fold(mol, nullptr, nullptr, nullptr);
        EXPECT_EQ(c.atoms_left, mol.vertexCount());
    }
}

TEST(FoldHydrogensTest, ForbiddenKeptAndStereoHydrogensStayAndTheMappingForgetsRemovedOnes)
{
    Molecule mol;
    load("[H]C([H])([H])O", mol); // H0 C1 H2 H3 O4
    Array<int> forbidden, kept, mapping;
    forbidden.push(1);
    for (int i = 1; i < 5; i++)
        forbidden.push(0);
    kept.push(2);
    for (int i = 4; i >= 0; i--)
        mapping.push(i);
    Peer::fold(mol, &forbidden, &kept, &mapping);
    EXPECT_TRUE(mol.hasVertex(0));
    EXPECT_TRUE(mol.hasVertex(2));
    EXPECT_FALSE(mol.hasVertex(3));
    EXPECT_EQ(-1, mapping[1]);
    EXPECT_EQ(4, mapping[0]);

    // A hydrogen beside a stereocentre whose pyramid names only three atoms
    // stands for the missing fourth and stays.
    Molecule centre;
    load("FC(Cl)(Br)[H]", centre); // F0 C1 Cl2 Br3 H4
    int three[4] = {0, 2, 3, -1};
    centre.stereocenters.add(1, MoleculeStereocenters::STEREO_ABS, 0, three);
    Peer::fold(centre, nullptr, nullptr, nullptr);
    EXPECT_TRUE(centre.hasVertex(4));
    int four[4] = {0, 2, 3, 4};
    centre.stereocenters.remove(1);
    centre.stereocenters.add(1, MoleculeStereocenters::STEREO_ABS, 0, four);
    Peer::fold(centre, nullptr, nullptr, nullptr);
    EXPECT_FALSE(centre.hasVertex(4));
}

TEST(ReactionEnumeratorStateTest, RefusesBadTemplatesBeforeSearching)
{
    struct Case
    {
        const char* rule;
        const char* error;
    } cases[] = {
        {"[*][*]>>[*][*] |$_R1;_R2;_R1;_R2$|",
         "Reaction product enumerator state: one RGroup can't be a neighbor of another"},
        {"[C:1][*]([C:2])[C:3]>>[C:1][C:2][C:3] |$;_R1;;;;;$|",
         "Reaction product enumerator state: query atom can't have more than two neighbors"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        RuleRun run(c.rule);
        run.addMonomer(run.reaction.reactantBegin(), "CCCC");
        EXPECT_EQ(c.error, errorOf([&] { run.state->buildProduct(); }));
    }

    RuleRun run("[C:1]>>[C:1]");
    Molecule mol;
    load("CC", mol);
    Array<int> mapping, forbidden, kept;
    forbidden.push(0);
    bool need_layout = false;
    EXPECT_EQ("Reaction product enumerator state: forbidden atoms array size is incorrect",
              errorOf([&] { run.state->performSingleTransformation(mol, mapping, forbidden, kept, need_layout); }));
}

// An R-site with two neighbours is split into two R-sites of one neighbour,
// which may share the monomer atom between them.
TEST(ReactionEnumeratorStateTest, RSiteWithTwoNeighboursMatchesAsTwo)
{
    RuleRun run("[C:1][*][C:2]>>[C:1].[C:2] |$;_R1;;;$|");
    std::vector<Peer::Embedding> found = run.embeddings("CCC");
    ASSERT_FALSE(found.empty());
    for (const Peer::Embedding& e : found)
        EXPECT_EQ(1, e.core_sub[1]);
}

TEST(EnumeratorCallbacksTest, FreeHydrogensOfOneAtomGiveOnePlacement)
{
    RuleRun run("[C:1]([#1:2])([#1:3])[#1:4]>>[C:1]([#1:2])([#1:3])[#1:4]");
    EXPECT_EQ(1u, run.embeddings("CCl").size());
    // Three carbons with three free hydrogens each and one with two, as in
    // propane: one placement per carbon that can hold the template.
    EXPECT_EQ(2u, run.embeddings("CCC").size());
}

TEST(EnumeratorCallbacksTest, TwoTemplateBondsNeverShareAMonomerBond)
{
    RuleRun run("[C:1]([*])[*]>>[C:1]([*])[*] |$;_R1;_R2;;_R1;_R2$|");
    for (const char* monomer : {"CC", "CCC", "CC(C)C"})
    {
        SCOPED_TRACE(monomer);
        std::vector<Peer::Embedding> found = run.embeddings(monomer);
        for (const Peer::Embedding& e : found)
        {
            std::set<int> bonds;
            for (int b : e.bonds_sub)
            {
                ASSERT_GE(b, 0);
                EXPECT_TRUE(bonds.insert(b).second);
            }
        }
    }
    // Both R-sites on the other carbon of ethane would need its one bond
    // twice; with hydrogens under them placements exist.
    std::vector<Peer::Embedding> ethane = run.embeddings("CC");
    for (const Peer::Embedding& e : ethane)
        EXPECT_FALSE(e.core_sub[1] == e.core_sub[2]);
}

TEST(EnumeratorCallbacksTest, UseCountsStopMatchingAtTheReuseLimit)
{
    RuleRun run("[O:1]>>[O:1]");
    struct Case
    {
        std::vector<int> counts;
        size_t embeddings;
    } cases[] = {
        {{0, 0}, 1},
        {{0, 9}, 1},
        {{0, 10}, 0},
        {{3, 9}, 0}, // every atom used before: the monomer is never tried
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.counts[1]);
        Peer::useCounts(run.state.ref(), c.counts);
        EXPECT_EQ(c.embeddings, run.embeddings("CO").size());
    }
}

// With R-sites every heavy neighbour of an ordinary matched atom lies under
// the template; explicit hydrogens on it do not count.
TEST(EnumeratorCallbacksTest, RSiteTemplatesCoverEveryHeavyNeighbour)
{
    RuleRun run("[*][C:1][O:2]>>[*][C:1][O:2] |$_R1;;;_R1;;$|");
    EXPECT_EQ(0u, run.embeddings("CC(C)O").size());
    EXPECT_FALSE(run.embeddings("[H]C([H])(C)O").empty());
}

TEST(MonomerFragmentsTest, PartlyCoveredUnnumberedAtomWithoutProductAtom)
{
    RuleRun run("[C:1][C]>>[C:1]");
    run.addMonomer(run.reaction.reactantBegin(), "CCC");
    EXPECT_EQ("Reaction product enumerator state: Incorrect AAM", errorOf([&] { run.state->buildProduct(); }));
}

// R1 used twice marks one substituent with two attachment points: refused
// where the two positions belong to separate substituents, accepted on a ring
// joining them, with the attachment under the R-site on the lower number
// first (the template lists the other one first).
TEST(MonomerFragmentsTest, RGroupUsedTwiceNeedsOneSubstituent)
{
    RuleRun run("[*][C:3][C:2][*]>>[C:2]1[C:3][*]1 |$_R1;;;_R1;;;_R1$|");
    EXPECT_TRUE(run.embeddings("CCCC").empty());

    std::vector<Peer::Embedding> found = run.embeddings("C1CCCCC1");
    ASSERT_FALSE(found.empty());
    Molecule ring;
    load("C1CCCCC1", ring);
    for (const Peer::Embedding& e : found)
    {
        const std::vector<int>& points = e.att_points[2];
        ASSERT_EQ(2u, points.size());
        // The fragments are the monomer itself: its atoms keep their indices.
        int on_c2 = e.core_sub[2];
        EXPECT_NE(-1, ring.findEdgeIndex(points[0], on_c2));
        EXPECT_EQ(-1, ring.findEdgeIndex(points[1], on_c2));
    }
}

TEST(ReactionEnumeratorStateTest, SimpleTransformKeepsEveryAtomBondAndStereo)
{
    struct Case
    {
        const char* rule;
        bool simple;
    } cases[] = {
        {"[N+:1](=[O:2])[O-:3]>>[N:1](=[O:2])=[O:3]", true},
        {"[N+:1](=[O:2])[O-:3]>>[N:1]=[O:2]", false},
        {"[N+:1](=[O:2])[O-:3]>>[N:1](=[O:2]).[O:3]", false},
        {"[C:1][O:2]>>[C:1][O:3]", false},
        {"[C:1].[O:2]>>[C:1][O:2]", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        RuleRun run(c.rule);
        EXPECT_EQ(c.simple, Peer::simple(run.state.ref()));
    }
}

TEST(ReactionEnumeratorStateTest, CurrentTubeIsTheOnlyTubeHoldingThePlacedMonomers)
{
    RuleRun run("[C:1].[O:2]>>[C:1][O:2]");
    run.tubes.push().push(0);
    run.tubes.top().push(1);
    run.tubes.push().push(0);
    run.tubes.top().push(1);
    run.tubes.top().push(2);
    EXPECT_EQ(-1, Peer::currentTube(run.state.ref(), {}));
    EXPECT_EQ(-1, Peer::currentTube(run.state.ref(), {0, 1}));
    EXPECT_EQ(1, Peer::currentTube(run.state.ref(), {0, 2}));
    EXPECT_EQ(-1, Peer::currentTube(run.state.ref(), {3}));
}
