// Reaction records prepared by the parallel indexer: the records handed back
// agree with the single-record path, rejected rows reach the failed
// callback, and the reject flag stops the run.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "io/output.h"
#include "io/scanner.h"
#include "reaction/canonical_rsmiles_saver.h"
#include "reaction/crf_loader.h"
#include "reaction/reaction.h"
#include "search_core/kolvo_core_c.h"
#include "search_core/tests/core_session.h"
#include "search_core/tests/kolvo_fixture.h"
#include "search_core/vorzo_core.h"

namespace
{
// Indexes reactions through the C interface in two ways, record by record and through
// vorzoIndexProcess with callbacks, and compares what comes out. A ReactionRun is the context the
// callbacks share: nextRow feeds its rows, done copies each prepared record into a map by id, and
// failed collects ids with their warnings. Ids are one-based row positions, which ties a result to
// its input text. Settings go in first, then vorzoIndexBegin, then the records. A record is
// decoded while the session that encoded it is current, since its dictionary is needed.
struct PreparedReaction
{
    std::string crf;
    std::string fp;
    unsigned int hash = 0;
};

struct ReactionRun
{
    std::vector<std::string> rows;
    size_t next_row = 0;
    std::map<int, PreparedReaction> prepared;
    std::vector<int> failed_ids;
    std::vector<std::string> failed_warnings;
    // Taken when the struct is constructed, so a ReactionRun has to be created on the thread that
    // later calls run.
    std::thread::id caller = std::this_thread::get_id();
    bool off_thread = false;
};

// Copies the record out by pointer and length, so zero bytes in the binary data survive. The id
// may be null when the caller already knows it, as in the single-record loop.
PreparedReaction readPrepared(int* id)
{
    PreparedReaction record;
    const char* crf = nullptr;
    const char* fp = nullptr;
    int crf_length = 0;
    int fp_length = 0;
    EXPECT_EQ(1, kolvoIndexReadPreparedReaction(id, &crf, &crf_length, &fp, &fp_length));
    EXPECT_EQ(1, kolvoGetHash(true, &record.hash));
    record.crf.assign(crf, crf_length);
    record.fp.assign(fp, fp_length);
    return record;
}

int nextRow(void* ctx)
{
    ReactionRun& run = *static_cast<ReactionRun*>(ctx);
    if (run.next_row == run.rows.size())
        return 0;
    const std::string& row = run.rows[run.next_row];
    run.next_row++;
    // The index was advanced just above, so rows[0] goes out as id 1.
    vorzoSetIndexRecordData((int)run.next_row, row.data(), (int)row.size());
    return 1;
}

void done(void* ctx)
{
    ReactionRun& run = *static_cast<ReactionRun*>(ctx);
    if (std::this_thread::get_id() != run.caller)
        run.off_thread = true;
    int id = -1;
    PreparedReaction record = readPrepared(&id);
    // A second record with the same id would overwrite the first, and the count of prepared plus
    // failed rows would then fall short of the input.
    run.prepared[id] = record;
}

void failed(int id, void* ctx)
{
    ReactionRun& run = *static_cast<ReactionRun*>(ctx);
    if (std::this_thread::get_id() != run.caller)
        run.off_thread = true;
    run.failed_ids.push_back(id);
    // The warning is copied into a string inside the callback, while it still belongs to this row.
    run.failed_warnings.push_back(vorzoGetWarning());
}

// Canonical reaction SMILES of a record decoded with the session's
// dictionary as it is now.
std::string decoded(const std::string& crf)
{
    tarvic::Reaction reaction;
    tarvic::BufferScanner scanner(crf.data(), (int)crf.size());
    tarvic::CrfLoader(vorzo_core::VorzoCore::getInstance().context().cmf_dict, scanner).loadReaction(reaction);
    tarvic::Array<char> text;
    tarvic::ArrayOutput output(text);
    tarvic::CanonicalRSmilesSaver(output).saveReaction(reaction);
    return std::string(text.ptr(), text.size());
}

const char* const reaction_rows[] = {
    "CCO>>CC=O",
    "[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]",
    "[CH3:1][Cl:2].[OH2:3]>>[CH3:1][OH:3].[ClH:2]",
    "c1ccccc1Br.OB(O)c1ccccc1>>c1ccc(cc1)-c1ccccc1",
    "CC(=O)O.OCC>[H+]>CC(=O)OCC.O",
    "C(C)(C)(C)(C)C>>C",
    "c1ncnc1>>C",
    "C1CC>>C",
    "N[C@@H](C)C(=O)O>>N[C@H](C)C(=O)O",
    "C/C=C/C>>C/C=C\\C",
    "not a reaction",
    "OC1=CC=CC=C1>>O=C1CC=CC=C1",
};

// Cycles through the twelve reactions and puts an extra alkane in front of every fifth row that
// has an arrow. Row 0 becomes "C.CCO>>CC=O"; row 20 is reaction 8 with a chain of 20 % 17 + 1 = 4
// carbons; row 10, "not a reaction", stays as it is.
std::vector<std::string> mixedRows(int count)
{
    const int n = (int)(sizeof(reaction_rows) / sizeof(reaction_rows[0]));
    std::vector<std::string> rows;
    for (int i = 0; i < count; i++)
    {
        std::string row = reaction_rows[i % n];
        // Longer chains on some rows, so that the dictionary keeps growing.
        if (i % 5 == 0 && row.find(">>") != std::string::npos)
            row = std::string(i % 17 + 1, 'C') + "." + row;
        rows.push_back(row);
    }
    return rows;
}

class KolvoParallelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        configureReactionDefaults();
    }

    // Expects 0 from a run that reaches the end, even with rejected rows, and -1 from one that is
    // stopped. It returns void because the ASSERT macros need that.
    void run(ReactionRun& reactions, int nthreads, int expected = 0)
    {
        ASSERT_EQ(1, vorzoSetConfigInt("nthreads", nthreads));
        ASSERT_EQ(1, vorzoIndexBegin());
        EXPECT_EQ(expected, vorzoIndexProcess(true, nextRow, done, failed, &reactions)) << vorzoGetError();
    }

    // As a member it exists before SetUp runs, so the defaults are set on this session.
    ScopedCoreSession session;
};
} // namespace

TEST_F(KolvoParallelTest, RecordsAgreeWithTheSingleRecordPath)
{
    const std::vector<std::string> rows = mixedRows(500);

    // The single-record path, on a dictionary of its own.
    ASSERT_EQ(1, vorzoIndexBegin());
    std::map<int, PreparedReaction> single;
    std::map<int, std::string> single_reactions;
    for (size_t i = 0; i < rows.size(); i++)
    {
        int id = (int)i + 1;
        vorzoSetIndexRecordData(id, rows[i].data(), (int)rows[i].size());
        if (kolvoIndexProcessSingleRecord() == 1)
        {
            single[id] = readPrepared(nullptr);
            // Decoded here, while the dictionary that encoded the record is still current. Later
            // the texts are compared, not the crf bytes, because the parallel run builds its own
            // dictionary.
            single_reactions[id] = decoded(single[id].crf);
        }
    }
    ASSERT_EQ(1, vorzoIndexEnd());
    // Without this, a path that rejected every row would leave the comparison below with nothing
    // to check.
    ASSERT_FALSE(single.empty());

    ScopedCoreSession parallel_session;
    configureReactionDefaults();
    ReactionRun reactions;
    reactions.rows = rows;
    run(reactions, 4);
    EXPECT_FALSE(reactions.off_thread);
    EXPECT_EQ(rows.size(), reactions.prepared.size() + reactions.failed_ids.size());
    // Equal sizes, together with finding each single-path id below, mean that both paths accepted
    // exactly the same rows.
    ASSERT_EQ(single.size(), reactions.prepared.size());
    for (const auto& entry : single)
    {
        SCOPED_TRACE(rows[entry.first - 1]);
        auto found = reactions.prepared.find(entry.first);
        ASSERT_NE(found, reactions.prepared.end());
        EXPECT_EQ(entry.second.hash, found->second.hash);
        EXPECT_EQ(entry.second.fp, found->second.fp);
        // Every record decodes with the dictionary the run ended with.
        EXPECT_EQ(single_reactions[entry.first], decoded(found->second.crf));
    }
    for (size_t i = 0; i < reactions.failed_ids.size(); i++)
    {
        EXPECT_EQ(0u, single.count(reactions.failed_ids[i]));
        EXPECT_FALSE(reactions.failed_warnings[i].empty());
    }
}

TEST_F(KolvoParallelTest, RejectedRowsReachTheFailedCallback)
{
    ReactionRun reactions;
    // Row 2 has a carbon with five carbon neighbours; row 3 has an aromatic ring whose double
    // bonds cannot be placed in one way only.
    reactions.rows = {"CCO>>CC=O", "C(C)(C)(C)(C)C>>C", "c1ncnc1>>C", "CC>>CC"};
    run(reactions, 0);
    EXPECT_EQ(2u, reactions.prepared.size());
    ASSERT_EQ((std::vector<int>{2, 3}), reactions.failed_ids);
    EXPECT_NE(std::string::npos, reactions.failed_warnings[0].find("valence"));
    EXPECT_NE(std::string::npos, reactions.failed_warnings[1].find("non-unique dearomatization"));
}

TEST_F(KolvoParallelTest, RejectFlagStopsTheRunNamingTheRow)
{
    ASSERT_EQ(1, vorzoSetConfigInt("reject-invalid-structures", 1));
    ReactionRun reactions;
    reactions.rows = {"CCO>>CC=O", "CC>>CC", "C(C)(C)(C)(C)C>>C", "CC>>CC"};
    run(reactions, 2, -1);
    std::string error = vorzoGetError();
    EXPECT_NE(std::string::npos, error.find("valence")) << error;
    EXPECT_NE(std::string::npos, error.find(" ERROR ON id=3")) << error;
    // With the flag on, the bad row ends the run through the error text and is not also reported
    // to the callback.
    EXPECT_TRUE(reactions.failed_ids.empty());
}
