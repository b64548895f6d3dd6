// Reaction conversion and check calls of the core.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/cancellation_handler.h"
#include "formats/canonical_smiles_saver.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/rxnfile_loader.h"
#include "reaction/zcr_loader.h"
#include "search_core/kolvo_convert_c.h"
#include "search_core/tests/convert_fixture.h"

using namespace tarvic;

namespace
{

std::string rsmiles(const std::string& input)
{
    return text(kolvoRSMILES(input.data(), (int)input.size()));
}

void loadRxnfile(const std::string& rxnfile, Reaction& rxn)
{
    BufferScanner scanner(rxnfile.c_str());
    RxnfileLoader(scanner).loadReaction(rxn);
}

// The canonical SMILES of the reaction's molecules in order, stereo and
// all (reaction SMILES leave a ring's cis-trans bonds out).
std::vector<std::string> molecules(Reaction& rxn)
{
    std::vector<std::string> texts;
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        Array<char> out;
        ArrayOutput output(out);
        CanonicalSmilesSaver(output).saveMolecule(rxn.getMolecule(i));
        texts.push_back(std::string(out.ptr(), out.size()));
    }
    return texts;
}

std::vector<std::string> moleculesOfSmiles(const std::string& smiles)
{
    Reaction rxn;
    BufferScanner scanner(smiles.c_str());
    RSmilesLoader(scanner).loadReaction(rxn);
    return molecules(rxn);
}

std::vector<std::string> moleculesOfRxnfile(const std::string& rxnfile)
{
    Reaction rxn;
    loadRxnfile(rxnfile, rxn);
    return molecules(rxn);
}

} // namespace

TEST(KolvoConvert, ReactionSmilesAsLoaded)
{
    ConfiguredSession session;
    unsigned long long timed = vorzoProfilingGetCount("rsmiles", 1);
    EXPECT_EQ("CCO>>CC=O", rsmiles("CCO>>CC=O"));
    EXPECT_EQ(timed + 1, vorzoProfilingGetCount("rsmiles", 1));
    // Kekule input stays Kekule.
    EXPECT_EQ("C1C=CC=CC=1>>C1C(C)=CC=CC=1", rsmiles("C1=CC=CC=C1>>C1=CC=CC=C1C"));
}

TEST(KolvoConvert, RxnfileWithoutLayout)
{
    ConfiguredSession session;
    std::string rxnfile = text(kolvoRxnfile("CCO>>CC=O", 9));
    ASSERT_EQ(0u, rxnfile.find("$RXN")) << rxnfile << coreError();
    Reaction rxn;
    loadRxnfile(rxnfile, rxn);
    EXPECT_EQ(1, rxn.reactantsCount());
    EXPECT_EQ(1, rxn.productsCount());
    // No coordinates were computed.
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        Molecule& mol = rxn.getMolecule(i);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            EXPECT_EQ(0.0f, mol.getAtomXyz(v).x);
    }
    // And the rxnfile is read back by the format-detecting loader.
    EXPECT_EQ("CCO>>CC=O", rsmiles(rxnfile));
}

// A reaction with stereo and no coordinates is drawn before its rxnfile is
// written, so that the stereo comes back; one without stereo is not drawn.
TEST(KolvoConvert, RxnfileKeepsStereo)
{
    ConfiguredSession session;
    for (const std::string input : {"C[C@@H](O)CC>>CC(=O)CC", "C/C=C/C>>CC(Br)C(Br)C", "CC=NO.C[C@@H](N)O>>CC=O",
                                    // Drawn again by the smart layout.
                                    "CO.C1CCC/C=C/CC1>>C1CCCCCCC1", "S1(=O)(=O)[C@H]2[C@H](O)CC[C@@H]1C=CC2>>O"})
    {
        SCOPED_TRACE(input);
        std::string rxnfile = text(kolvoRxnfile(input.data(), (int)input.size()));
        ASSERT_EQ(0u, rxnfile.find("$RXN")) << rxnfile << coreError();
        EXPECT_EQ(rsmiles(input), rsmiles(rxnfile)) << rxnfile;
        EXPECT_EQ(moleculesOfSmiles(input), moleculesOfRxnfile(rxnfile)) << rxnfile;
    }
}

TEST(KolvoConvert, ReactionCmlReadsBack)
{
    ConfiguredSession session;
    std::string cml = text(kolvoRCML("CCO>>CC=O", 9));
    EXPECT_NE(std::string::npos, cml.find("<reaction")) << cml << coreError();
    EXPECT_EQ("CCO>>CC=O", rsmiles(cml));
}

TEST(KolvoConvert, ZcrWithAndWithoutCoordinates)
{
    ConfiguredSession session;
    int length = -1;
    EXPECT_EQ(nullptr, kolvoZCR("CCO>>CC=O", 9, 1, &length));
    EXPECT_EQ("core: reaction has no XYZ", coreError());

    const char* zcr = kolvoZCR("CCO>>CC=O", 9, 0, &length);
    ASSERT_NE(nullptr, zcr) << coreError();
    ASSERT_GT(length, 0);
    BufferScanner scanner(zcr, length);
    Reaction rxn;
    ZcrLoader(scanner).loadReaction(rxn);
    EXPECT_EQ(2, rxn.count());

    // A reaction drawn with coordinates keeps them.
    std::string rxnfile = text(kolvoRxnfile("CCO>>CC=O", 9));
    const std::string zero = "    0.0000    0.0000    0.0000";
    for (size_t at = rxnfile.find(zero), n = 0; at != std::string::npos; at = rxnfile.find(zero), n++)
        rxnfile.replace(at, zero.size(), "    " + std::to_string(n % 10) + ".0000    1.0000    0.0000");
    zcr = kolvoZCR(rxnfile.data(), (int)rxnfile.size(), 1, &length);
    ASSERT_NE(nullptr, zcr) << coreError();
    BufferScanner with_xyz(zcr, length);
    Reaction drawn;
    ZcrLoader(with_xyz).loadReaction(drawn);
    for (int i = drawn.begin(); i != drawn.end(); i = drawn.next(i))
        EXPECT_TRUE(drawn.getMolecule(i).has_xyz);
}

TEST(KolvoConvert, FingerprintHalves)
{
    {
        ScopedCoreSession unconfigured;
        vorzoSetConfigInt("treat-x-as-pseudoatom", 0);
        vorzoSetConfigInt("ignore-closing-bond-direction-mismatch", 0);
        int length = 0;
        EXPECT_EQ(nullptr, kolvoFingerprint("CCO>>CC=O", 9, "sim", &length));
        EXPECT_EQ("core: Fingerprint settings not ready", coreError());
    }

    ConfiguredSession session;
    // Extra and ordinary parts 203 bytes and similarity 64 per half.
    const int ext_ord = 2 * 203;
    const int total = 534;
    struct Case
    {
        const char* type;
        bool ext_ord_zero;
        bool sim_zero;
    };
    const Case cases[] = {
        {"sim", true, false}, {nullptr, true, false}, {"", true, false},
        {"SUB", false, true}, {"full", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type == nullptr ? "null" : c.type);
        int length = 0;
        const char* fp = kolvoFingerprint("c1ccccc1O>>c1ccccc1OC", 21, c.type, &length);
        ASSERT_NE(nullptr, fp) << coreError();
        ASSERT_EQ(total, length);
        std::string bytes(fp, length);
        EXPECT_EQ(c.ext_ord_zero, bytes.substr(0, ext_ord) == std::string(ext_ord, '\0'));
        EXPECT_EQ(c.sim_zero, bytes.substr(ext_ord) == std::string(total - ext_ord, '\0'));
    }

    int length = 0;
    EXPECT_EQ(nullptr, kolvoFingerprint("CCO>>CC=O", 9, "foo", &length));
    EXPECT_EQ("fingerprint builder: unknown molecule fingerprint type: foo", coreError());
}

// As for a molecule: every molecule of the reaction is prepared as the
// searches prepare it, so both spellings get one fingerprint.
TEST(KolvoConvert, OneFingerprintWhateverTheSpelling)
{
    ConfiguredSession session;
    const char* const pairs[][2] = {
        {"c1ccccc1O>>c1ccccc1OC", "C1=CC=CC=C1O>>C1=CC=CC=C1OC"},
        {"O=c1nc2ccccc2c[nH]1>>O=c1ccc2ccccc2o1", "O=C1NC=C2C=CC=CC2=N1>>O=C1C=CC2=CC=CC=C2O1"},
    };
    for (const auto& pair : pairs)
        for (const char* type : {"sim", "sub", "full"})
        {
            SCOPED_TRACE(std::string(pair[0]) + " " + type);
            int length = 0;
            const char* fp = kolvoFingerprint(pair[0], (int)strlen(pair[0]), type, &length);
            ASSERT_NE(nullptr, fp) << coreError();
            std::string aromatic(fp, length);
            fp = kolvoFingerprint(pair[1], (int)strlen(pair[1]), type, &length);
            ASSERT_NE(nullptr, fp) << coreError();
            EXPECT_EQ(aromatic, std::string(fp, length));
        }

    int length = 0;
    EXPECT_EQ(nullptr, kolvoFingerprint("c1cc[o](C)cc1>>C", 16, "full", &length));
    EXPECT_EQ("Dearomatization groups: atom_aromatic_connectivity < 0 on O having 3 drawn bonds, charge 0, and 0 radical "
              "electrons",
              coreError());
}

TEST(KolvoConvert, SettingsCheckAndUnreadableReactions)
{
    struct Case
    {
        bool context;
        bool treat_x;
        const char* message;
    };
    const Case cases[] = {
        {false, false, "core: context not set"},
        {true, false, "core: treat_x_as_pseudoatom option not set"},
        {true, true, "core: ignore_closing_bond_direction_mismatch option not set"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        ScopedCoreSession session(c.context);
        if (c.treat_x)
            vorzoSetConfigInt("treat-x-as-pseudoatom", 1);
        int length = 0;
        EXPECT_EQ(nullptr, kolvoRSMILES("CC>>CC", 6));
        EXPECT_EQ(c.message, coreError());
        EXPECT_EQ(nullptr, kolvoRxnfile("CC>>CC", 6));
        EXPECT_EQ(c.message, coreError());
        EXPECT_EQ(nullptr, kolvoRCML("CC>>CC", 6));
        EXPECT_EQ(c.message, coreError());
        EXPECT_EQ(nullptr, kolvoZCR("CC>>CC", 6, 0, &length));
        EXPECT_EQ(c.message, coreError());
        EXPECT_EQ(nullptr, kolvoFingerprint("CC>>CC", 6, "sim", &length));
        EXPECT_EQ(c.message, coreError());
    }

    ConfiguredSession session;
    EXPECT_EQ(nullptr, kolvoRSMILES("C1CC>>CC", 8));
    EXPECT_EQ("SMILES loader: cycle 1 not closed", coreError());
    EXPECT_EQ(nullptr, kolvoRxnfile(nullptr, 3));
    EXPECT_EQ("core: structure data is null", coreError());
}

TEST(KolvoCheck, ProblemTexts)
{
    ConfiguredSession session;
    struct Case
    {
        const char* input;
        const char* result;
    };
    const Case cases[] = {
        {"CCO>>CC=O", "<null>"},
        {"CC>>C(C)(C)(C)(C)C", "element: bad valence on C having 5 drawn bonds, charge 0, and 0 radical electrons"},
        {"C1CC>>CC", "SMILES loader: cycle 1 not closed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(c.result, text(kolvoCheckReaction(c.input, (int)strlen(c.input))));
        EXPECT_EQ("", coreError());
    }
}

// A check that cannot run (a loader setting or the context missing) is no
// verdict on the reaction: the call fails with the settings error.
TEST(KolvoCheck, SettingsCheckFailsTheCall)
{
    ScopedCoreSession session;
    vorzoSetConfigInt("ignore-closing-bond-direction-mismatch", 0);
    EXPECT_EQ(nullptr, kolvoCheckReaction("CC>>CC", 6));
    EXPECT_EQ("core: treat_x_as_pseudoatom option not set", coreError());

    ScopedCoreSession without_context(false);
    EXPECT_EQ(nullptr, kolvoCheckReaction("CC>>CC", 6));
    EXPECT_EQ("core: context not set", coreError());
}

TEST(KolvoTimeLimit, CheckStopsAtTheLimit)
{
    ConfiguredSession session;
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 1));
    // No verdict on the reaction: the call fails.
    std::string reaction = fiveRingStrip(24) + ">>C";
    EXPECT_EQ(nullptr, kolvoCheckReaction(reaction.data(), (int)reaction.size()));
    EXPECT_NE(std::string::npos, coreError().find("The operation timed out: 1 ms")) << coreError();
    EXPECT_EQ(VORZO_ERROR_STOPPED, vorzoGetErrorKind());
}

TEST(KolvoAAM, ClearGivesALaidOutRxnfileWithoutNumbers)
{
    ConfiguredSession session;
    const char* mapped = "[CH3:1][OH:2]>>[CH2:1]=[O:2]";
    for (const char* mode : {"CLEAR", "clear"})
    {
        SCOPED_TRACE(mode);
        std::string rxnfile = text(kolvoAAM(mapped, (int)strlen(mapped), mode));
        ASSERT_EQ(0u, rxnfile.find("$RXN")) << rxnfile << coreError();
        Reaction rxn;
        loadRxnfile(rxnfile, rxn);
        bool laid_out = false;
        for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
        {
            Molecule& mol = rxn.getMolecule(i);
            for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            {
                EXPECT_EQ(0, rxn.getAAM(i, v));
                laid_out = laid_out || mol.getAtomXyz(v).x != 0.0f || mol.getAtomXyz(v).y != 0.0f;
            }
        }
        EXPECT_TRUE(laid_out);
    }
}

// The mapped rxnfile of a reaction without coordinates is drawn as the
// rxnfile conversion draws it.
TEST(KolvoAAM, LaidOutResultKeepsTheStereo)
{
    ConfiguredSession session;
    for (const std::string input : {"C1CCC/C=C/CC1>>C1CCCCCCC1", "S1(=O)(=O)[C@H]2[C@H](O)CC[C@@H]1C=CC2>>O"})
    {
        SCOPED_TRACE(input);
        std::string rxnfile = text(kolvoAAM(input.data(), (int)input.size(), "CLEAR"));
        ASSERT_EQ(0u, rxnfile.find("$RXN")) << rxnfile << coreError();
        EXPECT_EQ(moleculesOfSmiles(input), moleculesOfRxnfile(rxnfile)) << rxnfile;
    }
}

TEST(KolvoAAM, Errors)
{
    ConfiguredSession session;
    EXPECT_EQ(nullptr, kolvoAAM("CC>>CC", 6, "foo"));
    EXPECT_EQ("kolvo AAM: unknown mode: foo", coreError());
    EXPECT_EQ(nullptr, kolvoAAM("CC>>CC", 6, nullptr));
    EXPECT_EQ("kolvo AAM: unknown mode: ", coreError());
    EXPECT_EQ(nullptr, kolvoAAM("C1C>>CC", 7, "CLEAR"));
    EXPECT_EQ("SMILES loader: cycle 1 not closed", coreError());

    ScopedCoreSession unset;
    EXPECT_EQ(nullptr, kolvoAAM("CC>>CC", 6, "CLEAR"));
    EXPECT_EQ("core: treat_x_as_pseudoatom option not set", coreError());
}

namespace
{
// Atoms with a mapping number, and whether any atom has coordinates.
struct RxnfileSummary
{
    int mapped = 0;
    bool laid_out = false;
};

RxnfileSummary summarize(const std::string& rxnfile)
{
    Reaction rxn;
    loadRxnfile(rxnfile, rxn);
    RxnfileSummary summary;
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        Molecule& mol = rxn.getMolecule(i);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            summary.mapped += rxn.getAAM(i, v) != 0 ? 1 : 0;
            summary.laid_out = summary.laid_out || mol.getAtomXyz(v).x != 0.0f || mol.getAtomXyz(v).y != 0.0f;
        }
    }
    return summary;
}
} // namespace

TEST(KolvoAAM, MappingModes)
{
    ConfiguredSession session;
    struct Case
    {
        const char* reaction;
        const char* mode;
        int mapped;
    };
    const Case cases[] = {
        {"CCO>>CC=O", "DISCARD", 6},
        {"CCO>>CC=O", "discard", 6},
        {"CCO>>CC=O", "KEEP", 6},
        {"CCO>>CC=O", "ALTER", 6},
        // Numbers present stay with KEEP; only the others are added.
        {"[CH3:7]CO>>[CH3:7]C=O", "KEEP", 6},
        {"[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", "CLEAR", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.reaction) + " " + c.mode);
        std::string rxnfile = text(kolvoAAM(c.reaction, (int)strlen(c.reaction), c.mode));
        ASSERT_EQ(0u, rxnfile.find("$RXN")) << coreError();
        RxnfileSummary summary = summarize(rxnfile);
        EXPECT_EQ(c.mapped, summary.mapped);
        // Drawn without coordinates, the result is laid out.
        EXPECT_TRUE(summary.laid_out);
    }
    std::string kept = text(kolvoAAM("[CH3:7]CO>>[CH3:7]C=O", 21, "KEEP"));
    EXPECT_NE(std::string::npos, kept.find(" C   0  0  0  0  0  0  0  0  0  7  0  0")) << kept;
}

namespace
{
// Stands for the call's time limit running out at a given poll, counted
// from 1, whatever the machine's speed: installed as the session's handler,
// under the call's limit, it reports a stop from that poll on to the polls
// that reach it through that limit, and none to those made after the limit's
// scope (which ask it directly), as an expired limit of the call would.
class LimitRunsOutAtPoll : public CancellationHandler
{
public:
    explicit LimitRunsOutAtPoll(int at) : at(at)
    {
    }
    bool isCancelled() override
    {
        if (getCancellationHandler() == this)
            return false;
        return ++polls >= at;
    }
    const char* cancelledRequestMessage() override
    {
        return "the limit ran out";
    }

    int at;
    int polls = 0;
};
} // namespace

TEST(KolvoTimeLimit, MappingReturnsWhatItFoundAtTheLimit)
{
    ConfiguredSession session;
    // Two long chains joined: the full mapping search takes about a second.
    std::string chain(120, 'C');
    std::string reaction = chain + "O." + chain + "N>>" + chain + "OC(=O)" + chain;
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 60000));
    // CLEAR reads the reaction and maps nothing: its polls are the reader's.
    LimitRunsOutAtPoll* counting = new LimitRunsOutAtPoll(INT_MAX);
    AutoCancellationHandler installed(counting);
    ASSERT_EQ(0u, text(kolvoAAM(reaction.data(), (int)reaction.size(), "CLEAR")).find("$RXN")) << coreError();
    int reading_polls = counting->polls;

    // The limit runs out at the first poll after the reading, the mapper's.
    LimitRunsOutAtPoll* limit = new LimitRunsOutAtPoll(reading_polls + 1);
    resetCancellationHandler(limit);
    std::string rxnfile = text(kolvoAAM(reaction.data(), (int)reaction.size(), "DISCARD"));
    EXPECT_GE(limit->polls, limit->at);
    // The mapper stopped at the limit, and the result is still laid out and
    // written instead of failing in the layout after it.
    ASSERT_EQ(0u, rxnfile.find("$RXN")) << coreError();
    EXPECT_TRUE(summarize(rxnfile).laid_out);
}
