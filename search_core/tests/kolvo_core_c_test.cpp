// The reaction search calls of the C interface: setup by type word, texts
// and stored records as targets, failure values and texts, the query
// fingerprint, highlighting and the time limit of a match.
#include <gtest/gtest.h>

#include <string>

#include "formats/smiles_saver.h"
#include "io/output.h"
#include "molecule/molecule.h"
#include "search_core/kolvo_core_c.h"
#include "search_core/tests/core_session.h"
#include "search_core/tests/kolvo_fixture.h"

using namespace tarvic;

namespace
{
class KolvoCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        configureReactionDefaults();
    }

    int matchText(const char* target)
    {
        return kolvoMatchTarget(target, (int)std::string(target).size());
    }

    ScopedCoreSession session;
};

struct HandlerCalls
{
    int count = 0;
    std::string last;
};

void countCall(const char* message, void* context)
{
    HandlerCalls* calls = static_cast<HandlerCalls*>(context);
    calls->count++;
    calls->last = message;
}

// The prepared record of a reaction, as the index stores it.
std::string recordOf(const char* rsmiles)
{
    EXPECT_EQ(1, vorzoIndexBegin());
    EXPECT_EQ(0, vorzoSetIndexRecordData(1, rsmiles, (int)std::string(rsmiles).size()));
    EXPECT_EQ(1, kolvoIndexProcessSingleRecord()) << vorzoGetError() << vorzoGetWarning();
    const char* crf = nullptr;
    const char* fp = nullptr;
    int crf_length = 0;
    int fp_length = 0;
    EXPECT_EQ(1, kolvoIndexReadPreparedReaction(nullptr, &crf, &crf_length, &fp, &fp_length));
    return std::string(crf, crf_length);
}

// A saturated square grid of carbons: every cycle in it has an even length,
// so an odd ring query makes the embedding search walk every path.
std::string squareGrid(int n)
{
    Molecule mol;
    for (int i = 0; i < n * n; i++)
        mol.addAtom(6);
    for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++)
        {
            int atom = r * n + c;
            if (c + 1 < n)
                mol.addBond(atom, atom + 1, 1);
            if (r + 1 < n)
                mol.addBond(atom, atom + n, 1);
        }
    Array<char> text;
    ArrayOutput output(text);
    SmilesSaver(output).saveMolecule(mol);
    return std::string(text.ptr(), text.size());
}
} // namespace

TEST_F(KolvoCallsTest, TypeWords)
{
    EXPECT_EQ(-2, kolvoSetupMatch("SUB", "CC>>CC", ""));
    EXPECT_STREQ("core: Unknown search type 'SUB' or options string ''", vorzoGetError());
    EXPECT_EQ(-2, matchText("CC>>CC"));
    EXPECT_STREQ("core: Undefined search type", vorzoGetError());

    EXPECT_EQ(1, kolvoSetupMatch("rSuB", "CC>>CC", "whatever")) << vorzoGetError();
    EXPECT_EQ(1, matchText("CCC>>CCC"));
    EXPECT_EQ(1, kolvoSetupMatch("rsmarts", "[#6]-[#6]>>[#6]", nullptr)) << vorzoGetError();
    EXPECT_EQ(0, matchText("C>>CC"));
    EXPECT_EQ(1, kolvoSetupMatch("REXACT", "CC>>CC", "")) << vorzoGetError();
    EXPECT_EQ(0, matchText("CCC>>CCC"));
    EXPECT_EQ(1, matchText("CC>>CC"));

    EXPECT_EQ(-2, kolvoSetupMatch("RSUBX", "CC>>CC", "ele"));
    EXPECT_STREQ("core: Unknown search type 'RSUBX' or options string 'ele'", vorzoGetError());
    EXPECT_EQ(-2, matchText("CC>>CC"));
    EXPECT_STREQ("core: Undefined search type", vorzoGetError());
}

TEST_F(KolvoCallsTest, RefusedSetupKeepsThePreviousType)
{
    ASSERT_EQ(1, kolvoSetupMatch("RSUB", "C>>", ""));
    EXPECT_EQ(-2, kolvoSetupMatch("REXACT", "CC>>CC", "ALL NONE"));
    EXPECT_STREQ("Kolvo exact: NONE conflicts with ALL", vorzoGetError());
    // Still the substructure search.
    EXPECT_EQ(1, matchText("CCO>>CC"));

    HandlerCalls calls;
    vorzoSetErrorHandler(countCall, &calls);
    // An unreadable query: -1, the reader's message, no handler call.
    EXPECT_EQ(-1, kolvoSetupMatch("REXACT", "C1CC>>C", ""));
    EXPECT_NE(std::string::npos, std::string(vorzoGetError()).find("SMILES"));
    EXPECT_EQ(0, calls.count);
    EXPECT_EQ(1, matchText("CCO>>CC"));
    // The format reader refuses a reaction CML query: the query is bad too.
    EXPECT_EQ(-1, kolvoSetupMatch("RSUB", "<reaction></reaction>", ""));
    EXPECT_STREQ("reaction auto loader: CML queries not supported", vorzoGetError());
    EXPECT_EQ(0, calls.count);
    EXPECT_EQ(-2, kolvoSetupMatch("REXACT", "CC>>CC", "FRA"));
    EXPECT_EQ(1, calls.count);
    EXPECT_EQ("Kolvo exact: unknown token FRA", calls.last);
    vorzoSetErrorHandler(nullptr, nullptr);
}

TEST_F(KolvoCallsTest, RejectedTargetsGiveTheWarning)
{
    HandlerCalls calls;
    vorzoSetErrorHandler(countCall, &calls);
    for (const char* type : {"RSUB", "RSMARTS", "REXACT"})
    {
        SCOPED_TRACE(type);
        ASSERT_EQ(1, kolvoSetupMatch(type, "CC>>CC", ""));
        EXPECT_EQ(-1, matchText("C1CC>>C"));
        EXPECT_STREQ("", vorzoGetError());
        EXPECT_NE(std::string::npos, std::string(vorzoGetWarning()).find("SMILES"));
        // Every search checks the valences of a text target as the index
        // checks the reactions it stores, on either side of the arrow.
        for (const char* bad : {"C(C)(C)(C)(C)C>>CC", "CC>>C(C)(C)(C)(C)C"})
        {
            SCOPED_TRACE(bad);
            EXPECT_EQ(-1, matchText(bad));
            EXPECT_NE(std::string::npos, std::string(vorzoGetWarning()).find("bad valence on C")) << vorzoGetWarning();
        }
        // Read by length: what follows is not part of the target.
        EXPECT_EQ(1, kolvoMatchTarget("CC>>CCxyz", 6));
        for (const RefusedNotation& c : refusedNotations())
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(-1, kolvoMatchTarget(c.row.data(), (int)c.row.size())) << vorzoGetError();
            EXPECT_NE(std::string::npos, std::string(vorzoGetWarning()).find(c.message_part)) << vorzoGetWarning();
        }
    }
    EXPECT_EQ(0, calls.count);
    vorzoSetErrorHandler(nullptr, nullptr);
}

TEST_F(KolvoCallsTest, StoredRecords)
{
    const std::string record = recordOf("Oc1ccccc1>>O=C1CC=CC=C1");
    ASSERT_EQ(1, kolvoSetupMatch("RSUB", "C1=CC=CC=C1O>>", ""));
    EXPECT_EQ(1, kolvoMatchTargetBinary(record.data(), (int)record.size()));
    ASSERT_EQ(1, kolvoSetupMatch("RSUB", "C1=CC=CC=C1N>>", ""));
    EXPECT_EQ(0, kolvoMatchTargetBinary(record.data(), (int)record.size()));
    ASSERT_EQ(1, kolvoSetupMatch("REXACT", "OC1=CC=CC=C1>>O=C1CC=CC=C1", ""));
    EXPECT_EQ(1, kolvoMatchTargetBinary(record.data(), (int)record.size()));
    ASSERT_EQ(1, kolvoSetupMatch("REXACT", "OC1=CC=CC=C1>>O=C1CCC=CC1", ""));
    EXPECT_EQ(0, kolvoMatchTargetBinary(record.data(), (int)record.size()));
}

// A stored record carries the reacting-centre marks its mapping implies; the
// exact query and a text target must be compared on the same marks, or the
// index misses reactions that the row-by-row search finds.
TEST_F(KolvoCallsTest, ExactSearchFindsMappedReactionsInTheirRecordsAsInTheirTexts)
{
    const char* const reactions[] = {
        "[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]",
        "[CH3:1][Cl:2].[OH2:3]>>[CH3:1][OH:3].[ClH:2]",
    };
    for (const char* reaction : reactions)
    {
        SCOPED_TRACE(reaction);
        const std::string record = recordOf(reaction);
        for (const char* options : {"", "RCT", "ALL -RCT"})
        {
            SCOPED_TRACE(options);
            ASSERT_EQ(1, kolvoSetupMatch("REXACT", reaction, options)) << vorzoGetError();
            EXPECT_EQ(1, matchText(reaction));
            EXPECT_EQ(1, kolvoMatchTargetBinary(record.data(), (int)record.size()));
        }
    }
}

TEST_F(KolvoCallsTest, QueryFingerprintAndHash)
{
    const char* fp = nullptr;
    int length = 0;
    // A refused type word leaves no search type (a reused session keeps
    // the type of its last setup).
    ASSERT_EQ(-2, kolvoSetupMatch("none", "C>>C", ""));
    EXPECT_EQ(-2, kolvoGetQueryFingerprint(&fp, &length));
    EXPECT_STREQ("core: Undefined search type", vorzoGetError());

    ASSERT_EQ(1, kolvoSetupMatch("REXACT", "CCO>>CC=O", ""));
    EXPECT_EQ(-2, kolvoGetQueryFingerprint(&fp, &length));
    EXPECT_STREQ("core: Invalid search type", vorzoGetError());
    unsigned int query_hash = 0;
    EXPECT_EQ(1, kolvoGetHash(false, &query_hash));
    const std::string record = recordOf("CCC>>CCC");
    unsigned int record_hash = 1;
    EXPECT_EQ(1, kolvoGetHash(true, &record_hash));
    EXPECT_EQ(query_hash, record_hash);

    ASSERT_EQ(1, kolvoSetupMatch("RSUB", "CCO>>CC=O", ""));
    EXPECT_EQ(1, kolvoGetQueryFingerprint(&fp, &length));
    EXPECT_EQ(kolvo_screening_bytes, length);
    EXPECT_EQ(-2, kolvoGetHash(false, &query_hash));
    EXPECT_STREQ("core: Hash is valid only for exact search type", vorzoGetError());
}

TEST_F(KolvoCallsTest, HighlightingMode)
{
    ASSERT_EQ(-2, kolvoSetupMatch("none", "C>>C", ""));
    EXPECT_EQ(-2, kolvoSetHightlightingMode(1));
    EXPECT_EQ(nullptr, kolvoGetHightlightedReaction());
    ASSERT_EQ(1, kolvoSetupMatch("RSUB", "C=O>>", ""));
    EXPECT_EQ(1, kolvoSetHightlightingMode(5));
    EXPECT_EQ(0, kolvoSetHightlightingMode(0));
    EXPECT_EQ(1, kolvoSetHightlightingMode(-1));
    ASSERT_EQ(1, matchText("O=CC1=CC=CC=C1>>C"));
    const char* shown = kolvoGetHightlightedReaction();
    ASSERT_NE(nullptr, shown) << vorzoGetError();
    EXPECT_EQ(0, std::string(shown).rfind("$RXN", 0));

    ASSERT_EQ(1, kolvoSetupMatch("REXACT", "C=O>>C", ""));
    EXPECT_EQ(-2, kolvoSetHightlightingMode(5));
    EXPECT_STREQ("core: Invalid search type", vorzoGetError());
    EXPECT_EQ(nullptr, kolvoGetHightlightedReaction());
}

TEST_F(KolvoCallsTest, TimeLimitEndsAnExplodingMatch)
{
    std::string odd_ring = "C1" + std::string(19, 'C') + "C1>>C";
    std::string target = squareGrid(8) + ">>C";
    ASSERT_EQ(1, kolvoSetupMatch("RSUB", odd_ring.c_str(), ""));
    // The limit is set once the query is prepared, so that only the match
    // meets it: an odd ring looked for in a grid of even rings tries every
    // path, far more than a millisecond of work on any machine.
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 1));
    // A timeout is no fault of the target: the call fails.
    EXPECT_EQ(-2, matchText(target.c_str()));
    EXPECT_NE(std::string::npos, std::string(vorzoGetError()).find("The operation timed out: 1 ms"))
        << vorzoGetError();
}

TEST(KolvoCallsSettingsCheck, SetupNeedsContextAndTheTwoLoaderFlags)
{
    {
        ScopedCoreSession session(false);
        EXPECT_EQ(-2, kolvoSetupMatch("RSUB", "C>>C", ""));
        EXPECT_STREQ("core: context not set", vorzoGetError());
    }
    {
        ScopedCoreSession session;
        EXPECT_EQ(-2, kolvoSetupMatch("RSUB", "C>>C", ""));
        EXPECT_STREQ("core: treat_x_as_pseudoatom option not set", vorzoGetError());
        ASSERT_EQ(1, vorzoSetConfigInt("treat-x-as-pseudoatom", 1));
        EXPECT_EQ(-2, kolvoSetupMatch("RSUB", "C>>C", ""));
        EXPECT_STREQ("core: ignore_closing_bond_direction_mismatch option not set", vorzoGetError());
        // The two flags are enough for the check; the loader then reads the
        // others and fails on the first unset one.
        ASSERT_EQ(1, vorzoSetConfigInt("ignore-closing-bond-direction-mismatch", 0));
        EXPECT_EQ(-2, kolvoSetupMatch("RSUB", "C>>C", ""));
        EXPECT_NE(std::string::npos, std::string(vorzoGetError()).find("Nullable"));
    }
}
