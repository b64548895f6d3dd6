// The parallel indexer through vorzoIndexProcess: batches of 30, callbacks
// on the calling thread, rejected records, the reject flag, agreement with
// the single-record path on many threads, and the worker cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/os_layer.h"
#include "base/tests/poll_clock.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/cmf_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "search_core/tests/core_session.h"
#include "search_core/tests/sulvo_fixture.h"
#include "search_core/vorzo_core.h"

namespace
{
// The rows a run supplies and what its callbacks saw, in call order: 'N'
// for a record supplied, 'D' for done, 'F' for failed.
struct IndexingRun
{
    std::vector<std::string> rows;
    size_t next_row = 0;
    std::string events;
    std::vector<int> done_ids;
    std::vector<int> failed_ids;
    std::vector<std::string> failed_warnings;
    std::vector<const void*> done_records;
    std::map<int, PreparedMolecule> prepared;
    std::thread::id caller = std::this_thread::get_id();
    bool off_thread = false;
    bool read_back = false;
};

int nextRow(void* ctx)
{
    IndexingRun& run = *static_cast<IndexingRun*>(ctx);
    if (std::this_thread::get_id() != run.caller)
        run.off_thread = true;
    if (run.next_row == run.rows.size())
        return 0;
    const std::string& row = run.rows[run.next_row];
    int id = (int)run.next_row + 1;
    run.next_row++;
    vorzoSetIndexRecordData(id, row.data(), (int)row.size());
    run.events += 'N';
    return 1;
}

void done(void* ctx)
{
    IndexingRun& run = *static_cast<IndexingRun*>(ctx);
    if (std::this_thread::get_id() != run.caller)
        run.off_thread = true;
    run.events += 'D';
    run.done_records.push_back(vorzo_core::VorzoCore::getInstance().prepared_sulvo_index);
    if (run.read_back)
    {
        PreparedMolecule record = readPrepared();
        run.done_ids.push_back(record.id);
        run.prepared[record.id] = record;
    }
    else
        run.done_ids.push_back(vorzo_core::VorzoCore::getInstance().index_record_data_id);
}

void failed(int id, void* ctx)
{
    IndexingRun& run = *static_cast<IndexingRun*>(ctx);
    if (std::this_thread::get_id() != run.caller)
        run.off_thread = true;
    run.events += 'F';
    run.failed_ids.push_back(id);
    run.failed_warnings.push_back(vorzoGetWarning());
}

struct IndexSession
{
    explicit IndexSession(int nthreads)
    {
        configureMoleculeDefaults();
        EXPECT_EQ(1, vorzoSetConfigInt("nthreads", nthreads)) << vorzoGetError();
        EXPECT_EQ(1, vorzoIndexBegin()) << vorzoGetError();
    }
    ~IndexSession()
    {
        vorzoIndexEnd();
    }
    ScopedCoreSession session;
};

std::string repeat(char c, int n)
{
    return std::string(n, c);
}

// Canonical SMILES of a compact record decoded with the session's
// dictionary.
std::string decoded(const std::string& cmf)
{
    tarvic::Molecule mol;
    tarvic::BufferScanner scanner(cmf.data(), (int)cmf.size());
    tarvic::CmfLoader loader(vorzo_core::VorzoCore::getInstance().context().cmf_dict, scanner);
    loader.loadMolecule(mol);
    tarvic::Array<char> text;
    tarvic::ArrayOutput output(text);
    tarvic::CanonicalSmilesSaver saver(output);
    saver.saveMolecule(mol);
    return std::string(text.ptr(), text.size());
}

const char* const mixed_rows[] = {
    "CCO", "c1ccccc1", "C1CC", "CC(=O)Oc1ccccc1C(=O)O", "[Na+].[Cl-]", "c1ncnc1", "N[C@@H](C)C(=O)O",
    "C/C=C/C", "not a molecule", "OC1=CC=CC=C1", "C1CCCCC1N", "[13CH4]", "CC.CC", "InChI=1S/CH4/h1H4",
};
} // namespace

TEST(ParallelIndexing, BatchesOfThirtyInSupplyOrder)
{
    IndexSession index(0);
    IndexingRun run;
    for (int i = 0; i < 61; i++)
        run.rows.push_back(i % 2 == 0 ? "CCO" : "c1ccccc1");
    ASSERT_EQ(0, vorzoIndexProcess(false, nextRow, done, failed, &run)) << vorzoGetError();
    // Each command pulls its 30 records before any is handed back; the last
    // pull finds no more.
    EXPECT_EQ(repeat('N', 30) + repeat('D', 30) + repeat('N', 30) + repeat('D', 30) + "N" + "D", run.events);
    std::vector<int> ids;
    for (int i = 1; i <= 61; i++)
        ids.push_back(i);
    EXPECT_EQ(ids, run.done_ids);

    // Nothing to supply: no command and no callback.
    IndexingRun empty;
    ASSERT_EQ(0, vorzoIndexProcess(false, nextRow, done, failed, &empty)) << vorzoGetError();
    EXPECT_EQ("", empty.events);
}

TEST(ParallelIndexing, RejectedRecordsComeAfterThePreparedOnes)
{
    IndexSession index(0);
    IndexingRun run;
    run.rows = {"CCO", "C1CC", "c1ccccc1"};
    ASSERT_EQ(0, vorzoIndexProcess(false, nextRow, done, failed, &run)) << vorzoGetError();
    EXPECT_EQ("NNNDDF", run.events);
    EXPECT_EQ((std::vector<int>{1, 3}), run.done_ids);
    EXPECT_EQ((std::vector<int>{2}), run.failed_ids);
    EXPECT_EQ(0u, run.failed_warnings[0].find("molecule auto loader: SMILES loader: ")) << run.failed_warnings[0];
    // The third record took the rejected record's slot, the second one.
    ASSERT_EQ(2u, run.done_records.size());
    const vorzo_core::SulvoIndex* first = static_cast<const vorzo_core::SulvoIndex*>(run.done_records[0]);
    EXPECT_EQ(first + 1, run.done_records[1]);

    // Without a failed callback rejected records are dropped.
    IndexingRun quiet;
    quiet.rows = {"C1CC", "CCO"};
    ASSERT_EQ(0, vorzoIndexProcess(false, nextRow, done, nullptr, &quiet)) << vorzoGetError();
    EXPECT_EQ("NND", quiet.events);
}

TEST(ParallelIndexing, RejectFlagEndsTheRunNamingTheRecord)
{
    for (int nthreads : {0, 2})
    {
        SCOPED_TRACE(nthreads);
        IndexSession index(nthreads);
        ASSERT_EQ(1, vorzoSetConfigInt("reject-invalid-structures", 1));
        IndexingRun run;
        for (int i = 0; i < 40; i++)
            run.rows.push_back(i == 33 ? "C1CC" : "CCO");
        EXPECT_EQ(-1, vorzoIndexProcess(false, nextRow, done, failed, &run));
        std::string error = vorzoGetError();
        EXPECT_EQ(0u, error.find("molecule auto loader: SMILES loader: ")) << error;
        const std::string tail = " ERROR ON id=34";
        ASSERT_GE(error.size(), tail.size());
        EXPECT_EQ(tail, error.substr(error.size() - tail.size()));
        EXPECT_TRUE(run.failed_ids.empty());
        // No record of the failed command is handed back.
        for (int id : run.done_ids)
            EXPECT_LE(id, 30);
    }
}

// A handler that reports a stop from the first poll on, as the database
// layer's does once the statement is cancelled.
class StoppedHandler : public tarvic::CancellationHandler
{
public:
    bool isCancelled() override
    {
        return true;
    }
    const char* cancelledRequestMessage() override
    {
        return "the statement was cancelled";
    }
};

// Regression: a cancel that reached a worker inside a long step was taken
// for a fault of the record, which was skipped; the run went on and the
// statement committed an index without it. A stopped session fails the run,
// and the single-record path, instead of rejecting anything.
TEST(ParallelIndexing, AStoppedSessionFailsInsteadOfRejectingRecords)
{
    for (int nthreads : {0, 2})
    {
        SCOPED_TRACE(nthreads);
        IndexSession index(nthreads);
        tarvic::AutoCancellationHandler stopped(new StoppedHandler());
        IndexingRun run;
        for (int i = 0; i < 40; i++)
            run.rows.push_back(i % 3 == 0 ? "C1CC" : "c1ccncc1");
        EXPECT_EQ(-1, vorzoIndexProcess(false, nextRow, done, failed, &run));
        EXPECT_NE(std::string::npos, std::string(vorzoGetError()).find("the statement was cancelled")) << vorzoGetError();
        EXPECT_TRUE(run.failed_ids.empty());
        EXPECT_TRUE(run.done_ids.empty());
    }
    // The unreadable row fails the single-record call too.
    IndexSession index(0);
    tarvic::AutoCancellationHandler stopped(new StoppedHandler());
    vorzoSetIndexRecordData(1, "C1CC", 4);
    EXPECT_EQ(-1, sulvoIndexProcessSingleRecord());
}

// A record whose aromatic hydrogens are restored in exponential time (a
// ring of 60 aromatic nitrogens) stops at the context's time limit and fails
// the run naming it, as one structure's work does on the single-record
// path. The limit holds for each record, not for the whole run, and the
// session's own handler (none here) is back once the run ends. The limit
// counts each thread's polls, not real time, so that no short record meets
// it on a slow or loaded machine.
TEST(ParallelIndexing, EachRecordRunsUnderTheTimeLimit)
{
    tarvic::test::PollClock clock(1);
    for (int nthreads : {0, 2})
    {
        SCOPED_TRACE(nthreads);
        IndexSession index(nthreads);
        ASSERT_EQ(1, vorzoSetConfigInt("timeout", 200));
        IndexingRun run;
        for (int i = 0; i < 40; i++)
            run.rows.push_back(i == 33 ? "c1" + repeat('n', 60) + "cnc1" : "CCO");
        EXPECT_EQ(-1, vorzoIndexProcess(false, nextRow, done, failed, &run));
        std::string error = vorzoGetError();
        EXPECT_NE(std::string::npos, error.find("The operation timed out: 200 ms")) << error;
        EXPECT_NE(std::string::npos, error.find(" ERROR ON id=34")) << error;
        EXPECT_TRUE(run.failed_ids.empty());
        EXPECT_EQ(nullptr, tarvic::getCancellationHandler());
    }
}

TEST(ParallelIndexing, WorkersAgreeWithTheSingleRecordPath)
{
    std::vector<std::string> rows;
    for (int i = 0; i < 1000; i++)
        rows.push_back(mixed_rows[i % (sizeof(mixed_rows) / sizeof(mixed_rows[0]))]);

    // The single-record path in a session of its own.
    std::map<int, PreparedMolecule> single;
    std::map<int, std::string> single_molecules;
    std::vector<int> single_rejected;
    {
        IndexSession index(0);
        for (size_t i = 0; i < rows.size(); i++)
        {
            int id = (int)i + 1;
            vorzoSetIndexRecordData(id, rows[i].data(), (int)rows[i].size());
            int result = sulvoIndexProcessSingleRecord();
            ASSERT_NE(-1, result) << vorzoGetError();
            if (result == 0)
            {
                single_rejected.push_back(id);
                continue;
            }
            single[id] = readPrepared();
            single_molecules[id] = decoded(single[id].cmf);
        }
    }

    IndexSession index(4);
    IndexingRun run;
    run.rows = rows;
    run.read_back = true;
    ASSERT_EQ(0, vorzoIndexProcess(false, nextRow, done, failed, &run)) << vorzoGetError();
    EXPECT_FALSE(run.off_thread);
    EXPECT_EQ(single.size(), run.prepared.size());
    std::vector<int> rejected = run.failed_ids;
    std::sort(rejected.begin(), rejected.end());
    EXPECT_EQ(single_rejected, rejected);
    for (const auto& entry : run.prepared)
    {
        SCOPED_TRACE(entry.first);
        ASSERT_TRUE(single.count(entry.first));
        EXPECT_TRUE(single[entry.first] == entry.second);
        // Every record decodes, with the dictionary as the run left it, to
        // the molecule the single path stored.
        EXPECT_EQ(single_molecules[entry.first], decoded(entry.second.cmf));
    }
}

TEST(ParallelIndexing, WorkerCountIsCapped)
{
    int processors = osGetProcessorsCount();
    EXPECT_EQ(0, vorzo_core::IndexingDispatcher::workerCount(0));
    EXPECT_EQ(3, vorzo_core::IndexingDispatcher::workerCount(3));
    EXPECT_EQ(-1, vorzo_core::IndexingDispatcher::workerCount(-1));
    EXPECT_EQ(4 * processors, vorzo_core::IndexingDispatcher::workerCount(2000000000));

    IndexSession index(100000);
    IndexingRun run;
    run.rows = {"CCO", "CC"};
    ASSERT_EQ(0, vorzoIndexProcess(false, nextRow, done, failed, &run)) << vorzoGetError();
    EXPECT_EQ(2u, run.done_ids.size());
    EXPECT_EQ(4 * processors, vorzo_core::VorzoCore::getInstance().parallel_indexing_dispatcher->startedWorkers());
}
