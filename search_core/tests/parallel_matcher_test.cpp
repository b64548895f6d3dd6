// Stored records matched in batches on the thread pool: the outcomes agree
// with the single-record calls in record order for every searcher and any
// number of threads, the next batch is filled while one is matched, a stop
// ends a batch at once, and a record that runs out of time ends the
// outcomes of its batch there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/poll_clock.h"
#include "search_core/kolvo_core_c.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/tests/core_session.h"
#include "search_core/tests/kolvo_fixture.h"
#include "search_core/tests/sulvo_fixture.h"
#include "search_core/vorzo_core_c.h"

namespace
{
struct Record
{
    std::string cmf;
    std::string xyz;
};

Record moleculeRecordOf(const std::string& row)
{
    EXPECT_EQ(1, vorzoIndexBegin()) << vorzoGetError();
    vorzoSetIndexRecordData(1, row.data(), (int)row.size());
    EXPECT_EQ(1, sulvoIndexProcessSingleRecord()) << row << ": " << vorzoGetWarning() << vorzoGetError();
    PreparedMolecule prepared = readPrepared();
    vorzoIndexEnd();
    return Record{prepared.cmf, prepared.xyz};
}

Record reactionRecordOf(const std::string& row)
{
    EXPECT_EQ(1, vorzoIndexBegin()) << vorzoGetError();
    vorzoSetIndexRecordData(1, row.data(), (int)row.size());
    EXPECT_EQ(1, kolvoIndexProcessSingleRecord()) << row << ": " << vorzoGetWarning() << vorzoGetError();
    const char* crf = nullptr;
    const char* fp = nullptr;
    int crf_length = 0;
    int fp_length = 0;
    EXPECT_EQ(1, kolvoIndexReadPreparedReaction(nullptr, &crf, &crf_length, &fp, &fp_length));
    std::string record(crf, crf_length);
    vorzoIndexEnd();
    return Record{record, ""};
}

// A record's outcome with its score and the text a rejection or failure
// left.
struct Outcome
{
    int result;
    float score;
    std::string message;

    bool operator==(const Outcome& other) const
    {
        return result == other.result && score == other.score && message == other.message;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
    return out << outcome.result << " " << outcome.score << " '" << outcome.message << "'";
}

std::string messageOf(int result)
{
    if (result == -1)
        return vorzoGetWarning();
    if (result == -2)
        return vorzoGetError();
    return "";
}

std::vector<Outcome> oneByOne(const std::vector<Record>& records, bool reaction)
{
    std::vector<Outcome> outcomes;
    for (const Record& record : records)
    {
        int result = reaction ? kolvoMatchTargetBinary(record.cmf.data(), (int)record.cmf.size())
                              : sulvoMatchTargetBinary(record.cmf.data(), (int)record.cmf.size(), record.xyz.data(),
                                                       (int)record.xyz.size());
        float score = 0;
        if (!reaction && result >= 0)
            sulvoSimilarityGetScore(&score);
        outcomes.push_back(Outcome{result, score, messageOf(result)});
    }
    return outcomes;
}

void addAll(const std::vector<Record>& records)
{
    for (size_t i = 0; i < records.size(); i++)
        ASSERT_EQ((int)i, vorzoMatchBatchAdd(records[i].cmf.data(), (int)records[i].cmf.size(),
                                             records[i].xyz.data(), (int)records[i].xyz.size()))
            << vorzoGetError();
}

std::vector<Outcome> outcomesOf(int count)
{
    std::vector<Outcome> outcomes;
    for (int i = 0; i < count; i++)
    {
        float score = 0;
        int result = vorzoMatchBatchResult(i, &score);
        outcomes.push_back(Outcome{result, result >= 0 ? score : 0, messageOf(result)});
    }
    return outcomes;
}

int waitFor()
{
    int state = 0;
    while ((state = vorzoMatchBatchWait(50)) == 0)
    {
    }
    return state;
}

std::vector<Outcome> batched(const std::vector<Record>& records, bool reaction, bool at_once = false)
{
    addAll(records);
    EXPECT_EQ(1, vorzoMatchBatchSubmit(reaction, at_once)) << vorzoGetError();
    EXPECT_EQ(1, waitFor()) << vorzoGetError();
    return outcomesOf((int)records.size());
}

const char* const MOLECULES[] = {
    "c1ccccc1",          "Cc1ccccc1",        "CC(=O)O",         "c1ccncc1",       "Oc1ccc2ccccc2c1",
    "CC(=O)Oc1ccccc1C(=O)O", "CN1C=NC2=C1C(=O)N(C(=O)N2C)C", "NC(=O)c1ccccc1", "C1CCCCC1", "OC=CC",
    "CC(O)=CC",          "O=C1NC=CC=C1",     "Oc1ncccc1",       "C[C@H](N)C(=O)O", "C/C=C/C",
    "CCCCCCCCCCCCCCCCCC", "S(=O)(=O)(N)c1ccccc1", "FC(F)(F)c1ccccc1", "c1ccc2[nH]ccc2c1", "ClC(Cl)Cl",
};

std::vector<Record> moleculeRecords()
{
    std::vector<Record> records;
    // The list three times over, so that a batch has more ranges than
    // workers.
    for (int round = 0; round < 3; round++)
        for (const char* smiles : MOLECULES)
            records.push_back(moleculeRecordOf(smiles));
    // A damaged record is rejected with its message.
    records.insert(records.begin() + 7, Record{"\x01\x02", ""});
    return records;
}

struct MatchCase
{
    const char* type;
    const char* query;
    const char* options;
};
} // namespace

TEST(ParallelMatcher, MoleculeOutcomesAgreeWithSingleMatches)
{
    ScopedCoreSession session;
    configureMoleculeDefaults();
    ASSERT_EQ(1, vorzoAddTautomerRule(1, "N,O,P,S,As,Se,Sb,Te", "N,O,P,S,As,Se,Sb,Te"));
    ASSERT_EQ(1, vorzoAddTautomerRule(2, "0C", "N,O,P,S"));
    ASSERT_EQ(1, vorzoAddTautomerRule(3, "1C", "N,O"));
    ASSERT_EQ(1, vorzoTautomerRulesReady(0, nullptr, nullptr));
    std::vector<Record> records = moleculeRecords();

    const MatchCase cases[] = {
        {"SUB", "c1ccccc1", ""},       {"SUB", "C=O", ""},          {"SMARTS", "[#7;R]", ""},
        {"SUB", "CC=O", "TAU"},        {"EXACT", "CC(=O)O", ""},    {"EXACT", "O=C1NC=CC=C1", "TAU"},
        {"EXACT", "C[C@H](N)C(=O)O", "ALL"}, {"SIM", "Cc1ccccc1", ""},
    };
    for (const MatchCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + c.query + " " + c.options);
        ASSERT_EQ(1, sulvoSetupMatch(c.type, c.query, c.options)) << vorzoGetError();
        if (std::string(c.type) == "SIM")
        {
            ASSERT_EQ(1, sulvoSimilaritySetMinMaxBounds(0.3f, 0.9f));
        }
        std::vector<Outcome> expected = oneByOne(records, false);
        ASSERT_EQ(-1, expected[7].result);
        ASSERT_NE("", expected[7].message);
        for (int nthreads : {0, 1, 4, -1})
        {
            SCOPED_TRACE(nthreads);
            ASSERT_EQ(1, vorzoSetConfigInt("nthreads", nthreads));
            EXPECT_EQ(expected, batched(records, false));
            // Matched on this thread while the workers wait.
            EXPECT_EQ(expected, batched(records, false, true));
        }
    }
    EXPECT_EQ(1, vorzoMatchBatchStop());
}

TEST(ParallelMatcher, ReactionOutcomesAgreeWithSingleMatches)
{
    ScopedCoreSession session;
    configureReactionDefaults();
    std::vector<Record> records;
    for (const char* reaction : {"CCO>>CC=O", "CC(=O)O.OCC>>CC(=O)OCC", "c1ccccc1>>c1ccccc1[N+](=O)[O-]",
                                 "C=CC=C.C=C>>C1CCC=CC1", "CC(=O)Cl.NC>>CC(=O)NC", "OC1CCCCC1>>O=C1CCCCC1"})
        for (int round = 0; round < 4; round++)
            records.push_back(reactionRecordOf(reaction));
    records.push_back(Record{"\x05", ""});

    const MatchCase cases[] = {
        {"RSUB", "C>>C=O", ""}, {"RSMARTS", "[#6][OH]>>[#6]=O", ""}, {"REXACT", "CCO>>CC=O", ""}};
    for (const MatchCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + c.query);
        ASSERT_EQ(1, kolvoSetupMatch(c.type, c.query, c.options)) << vorzoGetError();
        std::vector<Outcome> expected = oneByOne(records, true);
        ASSERT_EQ(-1, expected.back().result);
        for (int nthreads : {0, 3})
        {
            SCOPED_TRACE(nthreads);
            ASSERT_EQ(1, vorzoSetConfigInt("nthreads", nthreads));
            EXPECT_EQ(expected, batched(records, true));
        }
    }
}

TEST(ParallelMatcher, BatchesInTurn)
{
    ScopedCoreSession session;
    configureMoleculeDefaults();
    ASSERT_EQ(1, vorzoSetConfigInt("nthreads", 2));
    Record benzene = moleculeRecordOf("c1ccccc1");
    Record ethanol = moleculeRecordOf("CCO");

    // Nothing to match without a prepared search, nor for a formula search.
    EXPECT_EQ(-2, vorzoMatchBatchSubmit(false, false));
    EXPECT_EQ(std::string("core: Undefined search type"), coreError());
    ASSERT_EQ(1, sulvoSetupMatch("GROSS", ">= C", nullptr));
    EXPECT_EQ(-2, vorzoMatchBatchSubmit(false, false));
    EXPECT_EQ(-1, vorzoMatchBatchWait(0));

    // The next batch is filled while the first one is matched; each keeps
    // its own records and outcomes.
    ASSERT_EQ(1, sulvoSetupMatch("SUB", "c1ccccc1", ""));
    std::vector<Record> first(400, benzene);
    std::vector<Record> second(300, ethanol);
    addAll(first);
    ASSERT_EQ(1, vorzoMatchBatchSubmit(false, false)) << vorzoGetError();
    addAll(second);
    EXPECT_EQ(-2, vorzoMatchBatchSubmit(false, false));
    EXPECT_EQ(std::string("parallel matcher: a batch is still being matched"), coreError());
    ASSERT_EQ(1, waitFor());
    ASSERT_EQ(1, vorzoMatchBatchSubmit(false, false)) << vorzoGetError();
    EXPECT_EQ(std::vector<Outcome>(400, Outcome{1, 0, ""}), outcomesOf(400));
    EXPECT_EQ(-2, vorzoMatchBatchResult(400, nullptr));
    ASSERT_EQ(1, waitFor());
    EXPECT_EQ(std::vector<Outcome>(300, Outcome{0, 0, ""}), outcomesOf(300));

    // An empty batch is done at once; a new search prepares the workers
    // again.
    ASSERT_EQ(1, vorzoMatchBatchSubmit(false, false));
    ASSERT_EQ(1, waitFor());
    ASSERT_EQ(1, sulvoSetupMatch("SUB", "CCO", ""));
    addAll({benzene, ethanol});
    ASSERT_EQ(1, vorzoMatchBatchSubmit(false, false));
    ASSERT_EQ(1, waitFor());
    EXPECT_EQ((std::vector<Outcome>{{0, 0, ""}, {1, 0, ""}}), outcomesOf(2));
}

TEST(ParallelMatcher, StopEndsABatch)
{
    ScopedCoreSession session;
    configureMoleculeDefaults();
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 0));
    ASSERT_EQ(1, vorzoSetConfigInt("nthreads", 2));
    // Every record would take far longer than the test without a limit: an
    // odd ring looked for in a honeycomb, which has none.
    Record honeycomb = moleculeRecordOf(honeycombSmiles(16, 16));
    ASSERT_EQ(1, sulvoSetupMatch("SUB", ("C1" + std::string(20, 'C') + "1").c_str(), "")) << vorzoGetError();
    addAll(std::vector<Record>(8, honeycomb));
    ASSERT_EQ(1, vorzoMatchBatchSubmit(false, false)) << vorzoGetError();
    EXPECT_EQ(0, vorzoMatchBatchWait(20));
    // The stop returns only once the workers have left their matches, which
    // would otherwise run on far past the test: that it returns at all is
    // the check (how soon it does is a figure of the benchmarks).
    EXPECT_EQ(1, vorzoMatchBatchStop());
    EXPECT_EQ(-1, vorzoMatchBatchWait(0));

    // The session matches on afterwards, and stops its idle workers.
    Record benzene = moleculeRecordOf("c1ccccc1");
    ASSERT_EQ(1, sulvoSetupMatch("SUB", "C", ""));
    addAll(std::vector<Record>(40, benzene));
    ASSERT_EQ(1, vorzoMatchBatchSubmit(false, false));
    ASSERT_EQ(1, waitFor());
    EXPECT_EQ(std::vector<Outcome>(40, Outcome{1, 0, ""}), outcomesOf(40));
    EXPECT_EQ(1, vorzoMatchBatchStop());
    EXPECT_EQ(-1, vorzoMatchBatchWait(0));
}

TEST(ParallelMatcher, TimeoutEndsTheOutcomes)
{
    ScopedCoreSession session;
    configureMoleculeDefaults();
    Record honeycomb = moleculeRecordOf(honeycombSmiles(16, 16));
    Record cyclohexane = moleculeRecordOf("C1CCCCC1");
    ASSERT_EQ(1, sulvoSetupMatch("SUB", ("C1" + std::string(20, 'C') + "1").c_str(), "")) << vorzoGetError();
    // The limit of each record counts the polls of the thread that matches
    // it, not real time: far more than every small record makes, far fewer
    // than the honeycomb's, on a machine of any speed.
    tarvic::test::PollClock clock(1);
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 200));
    std::vector<Record> records(60, cyclohexane);
    records[41] = honeycomb;
    records[50] = honeycomb;
    for (int nthreads : {0, 4})
    {
        SCOPED_TRACE(nthreads);
        ASSERT_EQ(1, vorzoSetConfigInt("nthreads", nthreads));
        addAll(records);
        ASSERT_EQ(1, vorzoMatchBatchSubmit(false, false));
        ASSERT_EQ(1, waitFor()) << vorzoGetError();
        // Every record before the first failed one has its outcome, as a
        // single-threaded walk would have met them.
        EXPECT_EQ(std::vector<Outcome>(41, Outcome{0, 0, ""}), outcomesOf(41));
        EXPECT_EQ(-2, vorzoMatchBatchResult(41, nullptr));
        EXPECT_NE(std::string::npos, coreError().find("The operation timed out: 200 ms")) << coreError();
        EXPECT_EQ(-2, vorzoMatchBatchResult(42, nullptr));
        EXPECT_EQ(std::string("parallel matcher: record 42 comes after a failed one"), coreError());
    }
}
