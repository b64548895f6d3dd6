// Exact reaction search: flag words, the reaction hash and the match under
// the flags, of texts and of stored records.
#include <gtest/gtest.h>

#include "base/tests/expect_error.h"
#include "io/output.h"
#include "io/scanner.h"
#include "reaction/crf_saver.h"
#include "molecule/molecule.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "search_core/kolvo_exact.h"
#include "search_core/tests/core_session.h"
#include "search_core/tests/kolvo_fixture.h"
#include "search_core/vorzo_context.h"

using namespace tarvic;
using vorzo_core::KolvoExact;
using vorzo_core::VorzoContext;

namespace
{
class KolvoExactTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        configureReactionDefaults();
    }

    VorzoContext& context()
    {
        return *VorzoContext::get(0);
    }

    uint32_t hashOf(const char* rsmiles)
    {
        KolvoExact exact(context());
        exact.loadQuery(rsmiles);
        return exact.getQueryHash();
    }

    ScopedCoreSession session;
};
} // namespace

TEST_F(KolvoExactTest, FlagWords)
{
    struct Case
    {
        const char* options;
        int flags;
    };
    const Case cases[] = {
        {"", 0x30F},          {"ALL", 0x30F},         {"ele mas", 0x003},  {"ALL -AAM -RCT", 0x00F},
        {"ALL -AAM", 0x20F},  {"NONE", 0},            {"-STE", 0},         {"\t Rct\nSte ", 0x204},
        {"aam -aam", 0},      {"none", 0},
    };
    KolvoExact exact(context());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        exact.setParameters(c.options);
        EXPECT_EQ(c.flags, exact.getFlags());
    }
    exact.setParameters(nullptr);
    EXPECT_EQ(0x30F, exact.getFlags());
}

TEST_F(KolvoExactTest, RefusedFlagWordsLeaveTheFlags)
{
    struct Case
    {
        const char* options;
        const char* message;
    };
    const Case cases[] = {
        {"NONE ELE", "Kolvo exact: no flags are allowed together with NONE"},
        {"ALL ELE", "Kolvo exact: only negative flags are allowed together with ALL"},
        {"ALL NONE", "Kolvo exact: NONE conflicts with ALL"},
        {"NONE ALL", "Kolvo exact: ALL conflicts with NONE"},
        {"FRA", "Kolvo exact: unknown token FRA"},
        {"ELE -", "Kolvo exact: unknown token -"},
        {"ELE,MAS", "Kolvo exact: unknown token ELE,MAS"},
    };
    KolvoExact exact(context());
    exact.setParameters("ele mas");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        EXPECT_TARVIC_ERROR(exact.setParameters(c.options), KolvoExact::Error, c.message);
        EXPECT_EQ(0x003, exact.getFlags());
    }
}

TEST_F(KolvoExactTest, HashFollowsOnlyTheHeavyAtomSkeletons)
{
    const uint32_t hash = hashOf("CCO>>CC=O");
    EXPECT_EQ(hash, hashOf("CCC>>CCC"));
    EXPECT_EQ(hash, hashOf("CC=O>>CCO"));
    EXPECT_EQ(hash, hashOf("[2H]OCC>>[H]C(C)=O"));
    EXPECT_EQ(hash, hashOf("[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]"));
    EXPECT_NE(hash, hashOf("CCO>>CCC=O"));
    EXPECT_NE(hash, hashOf("CC(C)O>>CC=O"));
    EXPECT_NE(hashOf("C1CC1>>C"), hashOf("CCC>>C"));
    EXPECT_NE(hashOf("C.C>>C"), hashOf("C>>C"));
}

TEST_F(KolvoExactTest, MatchUnderFlags)
{
    struct Case
    {
        const char* query;
        const char* options;
        const char* target;
        bool match;
    };
    const Case cases[] = {
        {"CCO>>CC=O", "", "OCC>>O=CC", true},
        {"CCO>>CC=O", "", "CCO>>CCO", false},
        // A charge only.
        {"CC[O-]>>CC=O", "ALL -ELE", "CCO>>CC=O", true},
        {"CC[O-]>>CC=O", "", "CCO>>CC=O", false},
        // Mapped or not, under AAM; the numbers themselves need not agree.
        {"CCO>>CC=O", "AAM", "[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", false},
        {"CCO>>CC=O", "ALL -AAM -RCT", "[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", true},
        // The target's mapping gives its bonds reacting-centre marks that
        // the unmapped query lacks.
        {"CCO>>CC=O", "ALL -AAM", "[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", false},
        {"[CH3:5][CH2:6][OH:7]>>[CH3:5][CH:6]=[O:7]", "AAM", "[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", true},
        // One more molecule than the target, even a catalyst.
        {"CCO.O>>CC=O", "", "CCO>>CC=O", false},
        {"CCO>O>CC=O", "", "CCO>>CC=O", false},
        // Isotopes count under MAS only.
        {"[13CH3]CO>>CC=O", "ALL -MAS", "CCO>>CC=O", true},
        {"[13CH3]CO>>CC=O", "", "CCO>>CC=O", false},
        // Kekule and aromatic forms are one reaction, also where the model
        // does not take the ring written aromatic as aromatic.
        {"C1=CC=CC=C1>>C1CCCCC1", "", "c1ccccc1>>C1CCCCC1", true},
        {"O=c1cccc[nH]1>>Oc1ccccn1", "", "O=C1C=CC=CN1>>OC1=NC=CC=C1", true},
        {"O=C1C=CC2=CC=CC=C2O1>>C", "", "O=c1ccc2ccccc2o1>>C", true},
        // Stereo under STE.
        {"C/C=C/C>>CCCC", "", "C/C=C\\C>>CCCC", false},
        {"C/C=C/C>>CCCC", "ALL -STE", "C/C=C\\C>>CCCC", true},
    };
    KolvoExact exact(context());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " | " + c.options + " | " + c.target);
        exact.setParameters(c.options);
        exact.loadQuery(c.query);
        exact.loadTarget(c.target);
        EXPECT_EQ(c.match, exact.matchLoadedTarget());
    }
}

TEST_F(KolvoExactTest, StoredRecordsMatchAsTheirTexts)
{
    // A record as the index stores it: aromatized, coded on the dictionary.
    Reaction target;
    BufferScanner text("OC1=CC=CC=C1>>O=C1CC=CC=C1");
    RSmilesLoader(text).loadReaction(target);
    target.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    Array<char> record;
    ArrayOutput output(record);
    CrfSaver(context().cmf_dict, output).saveReaction(target);

    KolvoExact exact(context());
    exact.setParameters("");
    exact.loadQuery("Oc1ccccc1>>O=C1CC=CC=C1");
    EXPECT_TRUE(exact.matchBinary(record));
    exact.loadQuery("Oc1ccccc1C>>O=C1CC=CC=C1");
    EXPECT_FALSE(exact.matchBinary(record));
}

// Under STE the query keeps the marks of chain bonds and of bonds in rings
// of eight or more atoms; a smaller ring fixes its double bond, whose mark
// (a drawing always gives one) is cleared.
TEST_F(KolvoExactTest, StereoClearsCisTransOfSmallRingBondsOnly)
{
    struct Case
    {
        const char* query;
        const char* options;
        int ring_marks;
    };
    const Case cases[] = {
        {"C/C=C/C1CCCC/C=C\\1>>C", "ALL", 0},
        {"C/C=C/C1CCCC/C=C\\1>>C", "ALL -STE", 1},
        {"C/C=C/C1CCCCC/C=C\\1>>C", "ALL", 1},
        {"C/C=C/C1CCCCC/C=C\\1>>C", "ALL -STE", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " " + c.options);
        KolvoExact exact(context());
        exact.setParameters(c.options);
        exact.loadQuery(c.query);
        BaseMolecule& mol = exact.getQuery().getBaseMolecule(exact.getQuery().begin());
        int ring_marks = 0;
        int chain_marks = 0;
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            if (mol.cis_trans.getParity(e) != 0)
                (mol.getEdgeTopology(e) == 1 ? ring_marks : chain_marks)++;
        EXPECT_EQ(1, chain_marks);
        EXPECT_EQ(c.ring_marks, ring_marks);
    }
}

// Reactions whose only difference is the configuration of a ring double
// bond: told apart under STE when the ring has eight or more atoms, as text
// targets and as stored records alike.
TEST_F(KolvoExactTest, RingCisTransUnderStereo)
{
    struct Case
    {
        const char* query;
        const char* target;
        const char* options;
        bool match;
    };
    const Case cases[] = {
        {"C1CCC/C=C/CCC1>>C1CCCCCCC1", "C1CCC/C=C\\CCC1>>C1CCCCCCC1", "ALL", false},
        {"C1CCC/C=C/CCC1>>C1CCCCCCC1", "C1CCC/C=C/CCC1>>C1CCCCCCC1", "ALL", true},
        {"C1CCC/C=C/CCC1>>C1CCCCCCC1", "C1CCCC=CCCC1 |c:4|>>C1CCCCCCC1", "", false},
        {"C1CCC/C=C/CCC1>>C1CCCCCCC1", "C1CCC/C=C\\CCC1>>C1CCCCCCC1", "ALL -STE", true},
        // A query without a configuration takes either.
        {"C1CCCC=CCCC1>>C1CCCCCCC1", "C1CCC/C=C\\CCC1>>C1CCCCCCC1", "ALL", true},
        {"CC>>C1CCCCC/C=C/CCCC1", "CC>>C1CCCCC/C=C\\CCCC1", "ALL", false},
        // Seven atoms: the ring fixes the bond.
        {"C1CC/C=C/CC1>>C1CCCCCC1", "C1CC/C=C\\CC1>>C1CCCCCC1", "ALL", true},
        {"C1CC/C=C/CC1>>C1CCCCCC1", "C1CCC=CCC1>>C1CCCCCC1", "ALL", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " / " + c.target + " / " + c.options);
        KolvoExact exact(context());
        exact.setParameters(c.options);
        exact.loadQuery(c.query);
        exact.loadTarget(c.target);
        EXPECT_EQ(c.match, exact.matchLoadedTarget());

        Reaction target;
        BufferScanner text(c.target);
        RSmilesLoader(text).loadReaction(target);
        target.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        Array<char> record;
        ArrayOutput output(record);
        CrfSaver(context().cmf_dict, output).saveReaction(target);
        EXPECT_EQ(c.match, exact.matchBinary(record));
    }
}

TEST_F(KolvoExactTest, BadStructuresFailWithTheirErrors)
{
    KolvoExact exact(context());
    exact.setParameters("");
    EXPECT_THROW(exact.loadQuery("C(C)(C)(C)(C)C>>C"), Exception);
    EXPECT_THROW(exact.loadTarget("C1CC>>C"), Exception);
}
