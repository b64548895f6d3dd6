// Molecule index records through the C calls: what a prepared record holds,
// rejected rows and the reject flag, the hydrogen flags, the hashes, the
// counting calls and the settings check of the molecule calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/expect_error.h"
#include "base/tests/poll_clock.h"
#include "formats/cmf_saver.h"
#include "formats/molfile_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "io/lzw_dict.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "search_core/sulvo_core.h"
#include "search_core/tests/core_session.h"
#include "search_core/tests/sulvo_fixture.h"
#include "search_core/vorzo_core.h"

namespace
{
struct HandlerLog
{
    int calls = 0;
    std::string last;
};

void logHandler(const char* message, void* context)
{
    HandlerLog& log = *static_cast<HandlerLog*>(context);
    log.calls++;
    log.last = message;
}

int processRecord(const std::string& text, int id = 1)
{
    EXPECT_EQ(0, vorzoSetIndexRecordData(id, text.data(), (int)text.size())) << vorzoGetError();
    return sulvoIndexProcessSingleRecord();
}

// An index session with the default configuration.
struct IndexSession
{
    explicit IndexSession(bool set_reject_flag = true)
    {
        configureMoleculeDefaults(set_reject_flag);
        EXPECT_EQ(1, vorzoIndexBegin()) << vorzoGetError();
    }
    ~IndexSession()
    {
        vorzoIndexEnd();
    }
    ScopedCoreSession session;
};

std::string molfileWithCoordinates(const char* smiles)
{
    tarvic::Molecule mol;
    tarvic::BufferScanner scanner(smiles);
    tarvic::SmilesLoader(scanner).loadMolecule(mol);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        mol.setAtomXyz(v, 1.5f * v, 0.5f * (v % 2), 0);
    mol.has_xyz = true;
    tarvic::Array<char> text;
    tarvic::ArrayOutput output(text);
    tarvic::MolfileSaver saver(output);
    saver.saveMolecule(mol);
    return std::string(text.ptr(), text.size());
}
} // namespace

TEST(SulvoIndexRecord, EthanolRecord)
{
    IndexSession index;
    ASSERT_EQ(1, processRecord("CCO", 17)) << vorzoGetError() << vorzoGetWarning();
    PreparedMolecule record = readPrepared();
    EXPECT_EQ(17, record.id);
    EXPECT_EQ("C2 O H6", record.gross);
    EXPECT_EQ(", 2, 0, 1, 0, 0, 6", record.counted);
    EXPECT_EQ(sulvo_fingerprint_bytes, record.fp_length);
    ASSERT_EQ(128u, record.fp_sim.size());
    for (char c : record.fp_sim)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << record.fp_sim;
    EXPECT_EQ(0u, record.xyz.size());
    EXPECT_FALSE(record.cmf.empty());
    EXPECT_NEAR(46.07, record.mass, 0.01);
    EXPECT_GT(record.sim_bits, 0);
    ASSERT_EQ(1u, record.hashes.size());
    EXPECT_EQ(1, record.hashes[0].first);

    // The similarity text is the fingerprint's similarity part, and its bit
    // count the bits set there.
    int bits = 0;
    const int sim_offset = 3 + 25 * 8;
    for (int i = 0; i < 64; i++)
    {
        char hex[3];
        snprintf(hex, sizeof(hex), "%02X", (unsigned char)record.fp[sim_offset + i]);
        EXPECT_EQ(std::string(hex), record.fp_sim.substr(2 * i, 2)) << i;
        bits += __builtin_popcount((unsigned char)record.fp[sim_offset + i]);
    }
    EXPECT_EQ(bits, record.sim_bits);

    std::string ethanol = "CCO";
    EXPECT_EQ(3, sulvoGetAtomCount(ethanol.data(), (int)ethanol.size()));
    EXPECT_EQ(2, sulvoGetBondCount(ethanol.data(), (int)ethanol.size()));
}

TEST(SulvoIndexRecord, RecordsByStructure)
{
    IndexSession index;
    const struct
    {
        std::string text;
        const char* gross;
        const char* counted;
        std::vector<int> hash_counts;
        bool has_xyz;
    } cases[] = {
        {"CC.CC", "C4 H12", ", 4, 0, 0, 0, 0, 12", {2}, false},
        {"[Na+].[Cl-]", "Na Cl", ", 0, 0, 0, 0, 0, 0", {1, 1}, false},
        {"[H][H]", "H2", ", 0, 0, 0, 0, 0, 2", {}, false},
        // Implicit hydrogens are counted; S-groups are dropped first.
        {"OP(=O)(O)OCS", "C O4 P S H5", ", 1, 0, 4, 1, 1, 5", {1}, false},
        {molfileWithCoordinates("CCN"), "C2 N H7", ", 2, 1, 0, 0, 0, 7", {1}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(1, processRecord(c.text)) << vorzoGetWarning() << vorzoGetError();
        PreparedMolecule record = readPrepared();
        EXPECT_EQ(c.gross, record.gross);
        EXPECT_EQ(c.counted, record.counted);
        std::vector<int> counts;
        for (const auto& h : record.hashes)
            counts.push_back(h.first);
        EXPECT_EQ(c.hash_counts, counts);
        EXPECT_EQ(c.has_xyz, !record.xyz.empty());
    }

    // The index of a hash entry must lie in the array.
    int count = 0;
    unsigned int hash = 0;
    EXPECT_EQ(-2, sulvoGetHash(true, 1, &count, &hash));
    EXPECT_EQ(std::string("array: invalid index 1 (size=1)"), vorzoGetError());
}

// The stored record is exactly what a compact-record writer coding through
// the shared dictionary writes, record after record, so that every reader of
// the index decodes it with the same dictionary.
TEST(SulvoIndexRecord, CompactRecordsCodedOnTheSharedDictionary)
{
    IndexSession index;
    tarvic::LzwDict dict;
    for (const char* smiles : {"CCO", "c1ccccc1O", "CC(=O)Oc1ccccc1C(=O)O", "N[C@@H](C)C(=O)O", "CCO"})
    {
        SCOPED_TRACE(smiles);
        ASSERT_EQ(1, processRecord(smiles));
        PreparedMolecule record = readPrepared();

        tarvic::Molecule mol;
        tarvic::BufferScanner scanner(smiles);
        tarvic::SmilesLoader(scanner).loadMolecule(mol);
        tarvic::MoleculeAromatizer::aromatizeBonds(mol, tarvic::AromaticityOptions(tarvic::AromaticityOptions::PLAIN));
        tarvic::Array<char> expected;
        tarvic::ArrayOutput output(expected);
        tarvic::CmfSaver(dict, output).saveMolecule(mol);
        EXPECT_EQ(std::string(expected.ptr(), expected.size()), record.cmf);
    }
    EXPECT_EQ(dict.getSize(), vorzo_core::VorzoCore::getInstance().context().cmf_dict.getSize());
}

// A record built first and coded later, as an inserting backend does it
// (the coding under the index's writer lock), is the record a direct
// preparation writes, and the dictionary grows the same way.
TEST(SulvoIndexRecord, DeferredCodingWritesTheRecordOfDirectCoding)
{
    const std::vector<std::string> rows = {"CCO", "c1ccccc1O", molfileWithCoordinates("CC(=O)Oc1ccccc1C(=O)O"),
                                           "N[C@@H](C)C(=O)O", "CCO"};
    auto coded = [&](bool defer, int& entries) {
        IndexSession index;
        EXPECT_EQ(1, vorzoIndexSetDeferCoding(defer ? 1 : 0));
        std::vector<std::string> records;
        for (const std::string& row : rows)
        {
            EXPECT_EQ(1, processRecord(row)) << vorzoGetError();
            if (defer)
            {
                EXPECT_EQ(1, vorzoIndexCodePrepared()) << vorzoGetError();
            }
            PreparedMolecule record = readPrepared();
            records.push_back(record.cmf + "|" + record.xyz);
        }
        entries = vorzo_core::VorzoCore::getInstance().context().cmf_dict.getSize();
        return records;
    };
    int direct_entries = 0, deferred_entries = 0;
    EXPECT_EQ(coded(false, direct_entries), coded(true, deferred_entries));
    EXPECT_EQ(direct_entries, deferred_entries);

    // Only the record a deferred preparation left waits for its coding, and
    // only once; a rejected row leaves none.
    IndexSession index;
    EXPECT_EQ(-2, vorzoIndexCodePrepared());
    ASSERT_EQ(1, vorzoIndexSetDeferCoding(1));
    ASSERT_EQ(1, processRecord("CCO"));
    EXPECT_EQ(1, vorzoIndexCodePrepared());
    EXPECT_EQ(-2, vorzoIndexCodePrepared());
    ASSERT_EQ(1, vorzoSetConfigInt("reject_invalid_structures", 0));
    ASSERT_EQ(0, processRecord("C1CC"));
    EXPECT_EQ(-2, vorzoIndexCodePrepared());
}

TEST(SulvoIndexRecord, RejectedRows)
{
    // Rejected with the flag off: 0, the reader's message in the warning,
    // no error, no handler call.
    {
        IndexSession index;
        HandlerLog log;
        vorzoSetErrorHandler(logHandler, &log);
        EXPECT_EQ(0, processRecord("C1CC"));
        EXPECT_EQ(0u, std::string(vorzoGetWarning()).find("molecule auto loader: SMILES loader: ")) << vorzoGetWarning();
        EXPECT_EQ(std::string(""), vorzoGetError());
        // Mended: ambiguous aromatic hydrogens reject the row instead of
        // failing the build.
        EXPECT_EQ(0, processRecord("c1ncnc1"));
        EXPECT_EQ(std::string("non-unique dearomatization: Dearomatization is not unique. Cannot restore hydrogens."),
                  vorzoGetWarning());
        EXPECT_EQ(0, log.calls);
        EXPECT_EQ(1, processRecord("CCO"));
    }
    // With reject-invalid-structures set: -1, the error and one handler
    // call.
    {
        IndexSession index;
        ASSERT_EQ(1, vorzoSetConfigInt("reject-invalid-structures", 1));
        HandlerLog log;
        vorzoSetErrorHandler(logHandler, &log);
        EXPECT_EQ(-1, processRecord("C1CC"));
        EXPECT_EQ(1, log.calls);
        EXPECT_EQ(log.last, vorzoGetError());
        EXPECT_EQ(0u, log.last.find("molecule auto loader: SMILES loader: ")) << log.last;
    }
    // With the flag never set, a good row passes and a bad one fails on the
    // flag.
    {
        IndexSession index(false);
        EXPECT_EQ(1, processRecord("CCO"));
        EXPECT_EQ(-1, processRecord("C1CC"));
        EXPECT_EQ(std::string("Nullable: \"reject-invalid-structures\" variable was not set"), vorzoGetError());
    }
    // Outside an index session there is no record buffer.
    {
        ScopedCoreSession session;
        configureMoleculeDefaults();
        EXPECT_EQ(-1, sulvoIndexProcessSingleRecord());
        EXPECT_NE(std::string(""), vorzoGetError());
    }
}

// A structure whose aromatic hydrogens are restored in exponential time (a
// ring of 60 aromatic nitrogens): its preparation stops at the context's
// time limit and fails the call, which says nothing about the row. The next
// call has a budget of its own. The limit counts polls, not real time, so
// that a short preparation meets it on no machine.
TEST(SulvoIndexRecord, PreparationStopsAtTheTimeLimit)
{
    tarvic::test::PollClock clock(1);
    IndexSession index;
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 200));
    EXPECT_EQ(-1, processRecord("c1" + std::string(60, 'n') + "cnc1"));
    EXPECT_NE(std::string::npos, std::string(vorzoGetError()).find("The operation timed out: 200 ms"))
        << vorzoGetError();
    EXPECT_EQ(1, processRecord("CCO")) << vorzoGetError();
}

TEST(SulvoIndexRecord, AromaticHydrogenFlags)
{
    const struct
    {
        const char* flag;
        int result;
        const char* gross;
    } cases[] = {
        {nullptr, 0, nullptr},
        // Any Kekule form gives the ring its hydrogen.
        {"allow-non-unique-dearomatization", 1, "C3 N2 H4"},
        // Mended: the hydrogens no unique form gives become 0, ambiguous
        // ones included.
        {"zero-unknown-aromatic-hydrogens", 1, "C3 N2 H3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flag == nullptr ? "(none)" : c.flag);
        IndexSession index;
        if (c.flag != nullptr)
        {
            ASSERT_EQ(1, vorzoSetConfigInt(c.flag, 1));
        }
        EXPECT_EQ(c.result, processRecord("c1ncnc1")) << vorzoGetWarning() << vorzoGetError();
        if (c.result == 1)
        {
            EXPECT_EQ(c.gross, readPrepared().gross);
        }
    }
}

TEST(SulvoIndexRecord, SkippedFingerprint)
{
    IndexSession index;
    ASSERT_EQ(1, vorzoIndexSetSkipFP(1));
    ASSERT_EQ(1, processRecord("CCO"));
    PreparedMolecule record = readPrepared();
    // Still the context's size, and readable.
    EXPECT_EQ(sulvo_fingerprint_bytes, record.fp_length);
    EXPECT_EQ(std::string(sulvo_fingerprint_bytes, '\0'), record.fp);
    EXPECT_EQ("", record.fp_sim);
    EXPECT_EQ("C2 O H6", record.gross);
}

TEST(SulvoIndexRecord, HashesOfTheQueryNeedAnExactSetup)
{
    ScopedCoreSession session;
    configureMoleculeDefaults();
    int count = 0;
    unsigned int hash = 0;
    EXPECT_EQ(-2, sulvoGetHash(false, -1, &count, &hash));
    EXPECT_EQ(std::string("core: Hash is valid only for exact search type"), vorzoGetError());
}

TEST(SulvoIndexRecord, CountingCalls)
{
    ScopedCoreSession session(false);
    HandlerLog log;
    vorzoSetErrorHandler(logHandler, &log);
    const struct
    {
        std::string text;
        int atoms;
        int bonds;
    } cases[] = {{"CCO", 3, 2}, {"[H]OC", 3, 2}, {"C.C", 2, 0}, {"InChI=1S/CH4/h1H4", 1, 0}, {"C1CC", -1, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.atoms, sulvoGetAtomCount(c.text.data(), (int)c.text.size()));
        EXPECT_EQ(c.bonds, sulvoGetBondCount(c.text.data(), (int)c.text.size()));
    }
    // The failed text called the handler once per call.
    EXPECT_EQ(2, log.calls);
}

TEST(SulvoIndexRecord, SettingsCheck)
{
    using vorzo_core::_sulvoCheckPseudoAndCBDM;
    using vorzo_core::VorzoCore;
    {
        ScopedCoreSession session(false);
        EXPECT_TARVIC_ERROR(_sulvoCheckPseudoAndCBDM(VorzoCore::getInstance()), vorzo_core::VorzoError,
                            "core: context not set");
    }
    {
        ScopedCoreSession session;
        ASSERT_EQ(1, vorzoSetConfigInt("ignore-closing-bond-direction-mismatch", 0));
        EXPECT_TARVIC_ERROR(_sulvoCheckPseudoAndCBDM(VorzoCore::getInstance()), vorzo_core::VorzoError,
                            "core: treat_x_as_pseudoatom option not set");
    }
    {
        ScopedCoreSession session;
        ASSERT_EQ(1, vorzoSetConfigInt("treat-x-as-pseudoatom", 1));
        EXPECT_TARVIC_ERROR(_sulvoCheckPseudoAndCBDM(VorzoCore::getInstance()), vorzo_core::VorzoError,
                            "core: ignore_closing_bond_direction_mismatch option not set");
        ASSERT_EQ(1, vorzoSetConfigInt("ignore-closing-bond-direction-mismatch", 1));
        EXPECT_NO_THROW(_sulvoCheckPseudoAndCBDM(VorzoCore::getInstance()));
    }
}
