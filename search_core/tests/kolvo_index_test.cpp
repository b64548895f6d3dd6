// Reaction index records through the C interface: preparation of one row,
// rejected rows, the read-back of the record and its hash.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "base/tests/poll_clock.h"
#include "io/output.h"
#include "io/scanner.h"
#include "reaction/crf_loader.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/rxnfile_saver.h"
#include "search_core/kolvo_core_c.h"
#include "search_core/tests/core_session.h"
#include "search_core/tests/kolvo_fixture.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;
using vorzo_core::KolvoIndex;
using vorzo_core::VorzoContext;
using vorzo_core::VorzoCore;

namespace
{
// Sends rows through the C interface and checks the stored reaction records that come out. The
// usual path sets a row, prepares it, reads the record and its screening fingerprint back, and
// decodes the record on the dictionary of the session's context. The order matters: configuration
// first, then vorzoIndexBegin, then the rows. Preparation returns 1 for a record, 0 for a skipped
// row with a warning, and -1 for a failed call with an error text. One test drives KolvoIndex
// directly, because it needs the same object for two rows.
struct Prepared
{
    // No row here uses this id, so a read-back that never wrote the id would show.
    int id = -5;
    std::string crf;
    std::string fp;
};

class KolvoIndexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        configureReactionDefaults();
        ASSERT_EQ(1, vorzoIndexBegin());
    }

    // Returns the raw result, so that each test can state whether it expects 1, 0 or -1. The row
    // goes in by pointer and length because gzip and Zcr rows may hold zero bytes.
    int process(const std::string& row, int id = 7)
    {
        EXPECT_EQ(0, vorzoSetIndexRecordData(id, row.data(), (int)row.size()));
        return kolvoIndexProcessSingleRecord();
    }

    // Copies both buffers by their lengths. An all-zero fingerprint assigned as a C string would
    // come out empty.
    Prepared readBack()
    {
        Prepared prepared;
        const char* crf = nullptr;
        const char* fp = nullptr;
        int crf_length = 0;
        int fp_length = 0;
        EXPECT_EQ(1, kolvoIndexReadPreparedReaction(&prepared.id, &crf, &crf_length, &fp, &fp_length));
        prepared.crf.assign(crf, crf_length);
        prepared.fp.assign(fp, fp_length);
        return prepared;
    }

    // Must run in the session that prepared the record, as the codes are read on that context's
    // dictionary. A temporary such as readBack().crf is fine as the argument: it lives until this
    // call has finished loading.
    void decode(const std::string& crf, Reaction& reaction)
    {
        BufferScanner scanner(crf.data(), (int)crf.size());
        CrfLoader(VorzoCore::getInstance().context().cmf_dict, scanner).loadReaction(reaction);
    }

    // As a member it is constructed before SetUp runs, so the configuration calls there already
    // have a session.
    ScopedCoreSession session;
};

struct HandlerCalls
{
    int count = 0;
};

void countCall(const char*, void* context)
{
    static_cast<HandlerCalls*>(context)->count++;
}
} // namespace

TEST_F(KolvoIndexTest, PreparedRecordReadsBack)
{
    ASSERT_EQ(1, process("CCO>>CC=O", 12)) << vorzoGetError();
    Prepared prepared = readBack();
    EXPECT_EQ(12, prepared.id);
    // Only the screening part is read back, 2 * 203 = 406 bytes; the prepared record itself holds
    // 2 * (203 + 64) = 534.
    EXPECT_EQ(kolvo_screening_bytes, (int)prepared.fp.size());
    EXPECT_EQ(kolvo_fingerprint_bytes, VorzoCore::getInstance().prepared_kolvo_index->getFingerprintLength());
    EXPECT_NE(std::string(kolvo_screening_bytes, '\0'), prepared.fp);

    Reaction decoded;
    decode(prepared.crf, decoded);
    EXPECT_EQ(1, decoded.reactantsCount());
    EXPECT_EQ(1, decoded.productsCount());
    // Two carbons and one oxygen: the hydrogens of CCO are not stored as atoms.
    EXPECT_EQ(3, decoded.getMolecule(decoded.reactantBegin()).vertexCount());

    unsigned int hash = 0;
    EXPECT_EQ(1, kolvoGetHash(true, &hash));
    // The exact hash follows only the heavy-atom skeletons, so CCC>>CCC must hash like the stored
    // CCO>>CC=O. The two variables start at 0 and 1, so calls that wrote nothing could not pass as
    // equal.
    ASSERT_EQ(1, kolvoSetupMatch("REXACT", "CCC>>CCC", ""));
    unsigned int query_hash = 1;
    EXPECT_EQ(1, kolvoGetHash(false, &query_hash));
    EXPECT_EQ(hash, query_hash);
}

// A reaction built first and coded later (an inserting backend codes under
// the index's writer lock) is the record a direct preparation writes, and
// it decodes.
TEST(KolvoIndexDeferred, DeferredCodingWritesTheRecordOfDirectCoding)
{
    // The last row repeats the first, so the same reaction is also coded after the rows between
    // have gone through the dictionary.
    const char* const rows[] = {"CCO>>CC=O", "[CH3:1][OH:2].[Na+]>>[CH3:1][O-:2].[Na+]", "c1ccccc1Br.OB(O)c1ccccc1>>c1ccc(cc1)-c1ccccc1",
                                "C=CC=C.C=C>>C1CCC=CC1", "CCO>>CC=O"};
    // Runs all rows in one session and returns their records, followed by the dictionary size as
    // text. Comparing two such lists therefore checks the record bytes and the final size of the
    // dictionary together.
    auto coded = [&](bool defer) {
        ScopedCoreSession session;
        configureReactionDefaults();
        EXPECT_EQ(1, vorzoIndexBegin());
        EXPECT_EQ(1, vorzoIndexSetDeferCoding(defer ? 1 : 0));
        std::vector<std::string> records;
        for (const char* row : rows)
        {
            EXPECT_EQ(0, vorzoSetIndexRecordData(1, row, (int)strlen(row)));
            EXPECT_EQ(1, kolvoIndexProcessSingleRecord()) << vorzoGetError();
            if (defer)
            {
                // With deferred coding this step has to come between the preparation and the
                // read-back, which fetches the coded record.
                EXPECT_EQ(1, vorzoIndexCodePrepared()) << vorzoGetError();
            }
            const char *crf = nullptr, *fp = nullptr;
            int crf_length = 0, fp_length = 0, id = 0;
            EXPECT_EQ(1, kolvoIndexReadPreparedReaction(&id, &crf, &crf_length, &fp, &fp_length));
            records.emplace_back(crf, crf_length);
            Reaction decoded;
            BufferScanner scanner(crf, crf_length);
            // A record that does not decode is reported with its mode and row, and the loop goes
            // on to the remaining rows.
            try
            {
                CrfLoader(VorzoCore::getInstance().context().cmf_dict, scanner).loadReaction(decoded);
            }
            catch (Exception& e)
            {
                ADD_FAILURE() << defer << " " << row << ": " << e.message();
            }
            EXPECT_GT(decoded.count(), 0) << row;
        }
        records.push_back(std::to_string(VorzoCore::getInstance().context().cmf_dict.getSize()));
        vorzoIndexEnd();
        return records;
    };
    // C++ leaves open which argument is evaluated first. Either order works, since each run opens
    // and closes its own session before the other starts.
    EXPECT_EQ(coded(false), coded(true));
}

TEST_F(KolvoIndexTest, ReactingCentresAreCorrectedBeforeStoring)
{
    ASSERT_EQ(1, process("[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]")) << vorzoGetError();
    Reaction decoded;
    decode(readBack().crf, decoded);
    for (int i = decoded.begin(); i != decoded.end(); i = decoded.next(i))
    {
        Molecule& mol = decoded.getMolecule(i);
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        {
            const Edge& edge = mol.getEdge(e);
            // Both ends are tested, so the check does not depend on the direction in which the
            // decoded bond is stored.
            bool to_oxygen = mol.getAtomNumber(edge.beg) == 8 || mol.getAtomNumber(edge.end) == 8;
            // C-C unchanged (2), C-O changes order (8).
            EXPECT_EQ(to_oxygen ? 8 : 2, decoded.getReactingCenter(i, e)) << "molecule " << i << " bond " << e;
        }
    }
}

TEST_F(KolvoIndexTest, UnmappedReactionKeepsItsOwnReactingCentres)
{
    // Nothing to correct them from: the marks drawn are stored as drawn
    // (every mark the compact record holds).
    Reaction reaction;
    BufferScanner text("CCO>>CC=O");
    RSmilesLoader(text).loadReaction(reaction);
    const int marks[] = {4, 8, 2, 12, 0};
    // Runs on across the molecules instead of restarting: the two bonds of CCO get 4 and 8, those
    // of CC=O get 2 and 12. With four different marks, a swapped pair would fail.
    int k = 0;
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
    {
        BaseMolecule& mol = reaction.getBaseMolecule(i);
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            reaction.getReactingCenterArray(i)[e] = marks[k++ % 5];
    }
    // The marks travel in an rxnfile because reaction SMILES has no place for them.
    Array<char> rxnfile;
    ArrayOutput output(rxnfile);
    RxnfileSaver(output).saveReaction(reaction);

    ASSERT_EQ(1, process(std::string(rxnfile.ptr(), rxnfile.size()))) << vorzoGetError();
    Reaction decoded;
    decode(readBack().crf, decoded);
    // Molecules are paired by position, each side with its own index, but bond number e is used on
    // both sides. The comparison thus relies on the bonds keeping their order through the rxnfile
    // and the record.
    for (int i = reaction.begin(), j = decoded.begin(); i != reaction.end(); i = reaction.next(i), j = decoded.next(j))
    {
        BaseMolecule& mol = reaction.getBaseMolecule(i);
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            EXPECT_EQ(reaction.getReactingCenter(i, e), decoded.getReactingCenter(j, e)) << "molecule " << i << " bond " << e;
    }
}

// A reaction whose aromatic hydrogens are restored in exponential time (a
// ring of 60 aromatic nitrogens): its preparation stops at the context's
// time limit and fails the call, which says nothing about the row. The next
// call has a budget of its own. The limit counts polls, not real time, so
// that a short preparation meets it on no machine.
TEST_F(KolvoIndexTest, PreparationStopsAtTheTimeLimit)
{
    tarvic::test::PollClock clock(1);
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 200));
    // The result is -1 although the reject flag is 0, a setting under which a bad structure gives
    // 0.
    EXPECT_EQ(-1, process("c1" + std::string(60, 'n') + "cnc1>>C"));
    EXPECT_NE(std::string::npos, std::string(vorzoGetError()).find("The operation timed out: 200 ms"))
        << vorzoGetError();
    EXPECT_EQ(1, process("CCO>>CC=O")) << vorzoGetError();
}

TEST_F(KolvoIndexTest, RejectedRows)
{
    struct Case
    {
        const char* row;
        // Looked for in the warning while rows are skipped, and in the error text once they are
        // refused.
        const char* warning_part;
    };
    // The message names one more than the number written: 300 gives 301. For 2147483647 it gives
    // 2147483648, which no signed 32-bit integer holds, so a wrapped value would fail the last
    // case.
    const Case cases[] = {
        {"C(C)(C)(C)(C)C>>C", "valence"},
        {"C1CC>>C", "SMILES"},
        // Ambiguous aromatic hydrogens are the structure's fault too.
        {"c1ncnc1>>C", "non-unique dearomatization"},
        // The compact record holds mapping numbers up to 254 only.
        {"[CH4:300]>>[CH4:300]", "bad AAM value: 301"},
        {"[CH4:2147483647]>>[CH4:2147483647]", "bad AAM value: 2147483648"},
    };
    HandlerCalls calls;
    vorzoSetErrorHandler(countCall, &calls);
    // Skipped rows first: the error text keeps the bytes of the last failure.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(0, process(c.row));
        EXPECT_NE(std::string::npos, std::string(vorzoGetWarning()).find(c.warning_part)) << vorzoGetWarning();
        EXPECT_STREQ("", vorzoGetError());
    }
    EXPECT_EQ(0, calls.count);

    // From here the same rows fail the call: the text moves from the warning to the error, and the
    // handler is called.
    ASSERT_EQ(1, vorzoSetConfigInt("reject-invalid-structures", 1));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        // Reset for each row, so the count of 1 below means one handler call per failure.
        calls.count = 0;
        EXPECT_EQ(-1, process(c.row));
        EXPECT_NE(std::string::npos, std::string(vorzoGetError()).find(c.warning_part)) << vorzoGetError();
        EXPECT_EQ(1, calls.count);
    }
    // The handler holds a pointer to the local calls, so it is removed before that object goes out
    // of scope.
    vorzoSetErrorHandler(nullptr, nullptr);
}

// A reader's refusal counts as a bad structure: the result is 0, the reader's own message is the
// warning, and the error handler stays silent.
TEST_F(KolvoIndexTest, RowsTheirOwnReadersRefuseAreRejected)
{
    HandlerCalls calls;
    vorzoSetErrorHandler(countCall, &calls);
    for (const RefusedNotation& c : refusedNotations())
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, process(c.row)) << vorzoGetError();
        EXPECT_NE(std::string::npos, std::string(vorzoGetWarning()).find(c.message_part)) << vorzoGetWarning();
    }
    EXPECT_EQ(0, calls.count);
    vorzoSetErrorHandler(nullptr, nullptr);
}

// The flag is read only when a structure turns out bad. The good row passes without it; the bad
// one can be neither skipped nor rejected and fails with the message about the unset variable.
TEST(KolvoIndexFlags, UnsetRejectFlagFailsOnlyBadRows)
{
    ScopedCoreSession session;
    configureReactionDefaults(false);
    ASSERT_EQ(1, vorzoIndexBegin());
    const std::string good = "CCO>>CC=O";
    const std::string bad = "C(C)(C)(C)(C)C>>C";
    ASSERT_EQ(0, vorzoSetIndexRecordData(1, good.data(), (int)good.size()));
    EXPECT_EQ(1, kolvoIndexProcessSingleRecord()) << vorzoGetError();
    ASSERT_EQ(0, vorzoSetIndexRecordData(2, bad.data(), (int)bad.size()));
    EXPECT_EQ(-1, kolvoIndexProcessSingleRecord());
    EXPECT_STREQ("Nullable: \"reject-invalid-structures\" variable was not set", vorzoGetError());
}

// Does without the fixture, whose SetUp would open the index. Preparing without a record buffer
// gives -1, while reading the record or its hash gives -2.
TEST(KolvoIndexFlags, NoRecordBufferOrNoRecordFails)
{
    ScopedCoreSession session;
    configureReactionDefaults();
    ASSERT_EQ(1, vorzoIndexEnd());
    EXPECT_EQ(-1, kolvoIndexProcessSingleRecord());
    EXPECT_STREQ("obj: no object", vorzoGetError());
    const char* crf = nullptr;
    const char* fp = nullptr;
    int crf_length = 0;
    int fp_length = 0;
    EXPECT_EQ(-2, kolvoIndexReadPreparedReaction(nullptr, &crf, &crf_length, &fp, &fp_length));
    unsigned int hash = 0;
    EXPECT_EQ(-2, kolvoGetHash(true, &hash));
}

TEST_F(KolvoIndexTest, SGroupsAreNotStored)
{
    Reaction reaction;
    BufferScanner text("CCO>>CC=O");
    RSmilesLoader(text).loadReaction(reaction);
    BaseMolecule& reactant = reaction.getBaseMolecule(reaction.reactantBegin());
    int group = reactant.sgroups.addSGroup("DAT");
    // The group needs an atom to stand on; atom 0 is the first carbon of CCO.
    reactant.sgroups.getSGroup(group).atoms.push(0);
    Array<char> rxnfile;
    ArrayOutput output(rxnfile);
    RxnfileSaver(output).saveReaction(reaction);

    // The group is no reason to refuse the row: preparation succeeds and merely drops it.
    ASSERT_EQ(1, process(std::string(rxnfile.ptr(), rxnfile.size()))) << vorzoGetError();
    Reaction decoded;
    decode(readBack().crf, decoded);
    EXPECT_EQ(0, decoded.getBaseMolecule(decoded.reactantBegin()).sgroups.getSGroupCount());
}

TEST_F(KolvoIndexTest, SkippedFingerprintKeepsThePreviousOne)
{
    VorzoContext& context = VorzoCore::getInstance().context();
    KolvoIndex record;
    record.init(context);
    BufferScanner first_row("c1ccccc1O>>C1CCCCC1=O");
    NullOutput discard;
    record.prepare(first_row, discard, nullptr);
    // Copied before the second preparation; a kept pointer could show the later bytes on both
    // sides of the comparison.
    const std::string first(reinterpret_cast<const char*>(record.getFingerprint()), kolvo_fingerprint_bytes);

    record.skip_calculate_fp = true;
    BufferScanner second_row("CCN>>CC=N");
    Array<char> written;
    ArrayOutput output(written);
    record.prepare(second_row, output, nullptr);
    EXPECT_EQ(first, std::string(reinterpret_cast<const char*>(record.getFingerprint()), kolvo_fingerprint_bytes));
    // The record is held by the object and also written to the output, and the two must be the
    // same bytes.
    EXPECT_EQ(std::string(record.getCrf().ptr(), record.getCrf().size()), std::string(written.ptr(), written.size()));
    Reaction decoded;
    decode(std::string(written.ptr(), written.size()), decoded);
    // Three atoms are those of CCN; the first row's reactant has seven. So the structure is new
    // although the fingerprint is the old one.
    EXPECT_EQ(3, decoded.getMolecule(decoded.reactantBegin()).vertexCount());
}

TEST_F(KolvoIndexTest, RecordWithoutAnyFingerprintReadsBackZeros)
{
    // The single-record path copies the switch when it makes its record.
    ASSERT_EQ(1, vorzoIndexSetSkipFP(1));
    ASSERT_EQ(1, process("CCN>>CC=N")) << vorzoGetError();
    // The fingerprint keeps its full 406 bytes, all zero, because no earlier row has left one
    // behind.
    EXPECT_EQ(std::string(kolvo_screening_bytes, '\0'), readBack().fp);
}
