// Configuration keys: spellings, flags, computed sizes, the layout check and
// the compression dictionary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/expect_error.h"
#include "formats/cmf_loader.h"
#include "formats/cmf_saver.h"
#include "formats/smiles_loader.h"
#include "io/lzw_dict.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "search_core/tests/core_session.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;

namespace
{
// For keys that must be readable. A failed call is recorded with the core's error text, but the
// function still returns, because EXPECT_EQ does not leave it.
int readKey(const char* name)
{
    // A value no test expects, so a call that reports success without writing the result shows up
    // in the caller's comparison.
    int value = -12345;
    EXPECT_EQ(1, vorzoGetConfigInt(name, &value)) << name << ": " << coreError();
    return value;
}

// Sizes are in words of 8 bytes. A failed ASSERT_EQ leaves only this function, not the test that
// called it.
void setFingerprintSizes(int ord, int any, int tau, int sim)
{
    ASSERT_EQ(1, vorzoSetConfigInt("FP_ORD_SIZE", ord));
    ASSERT_EQ(1, vorzoSetConfigInt("FP_ANY_SIZE", any));
    ASSERT_EQ(1, vorzoSetConfigInt("FP_TAU_SIZE", tau));
    ASSERT_EQ(1, vorzoSetConfigInt("FP_SIM_SIZE", sim));
}

// The order matters: a later test takes records[1] as the coded form of CCO, and each molecule is
// coded against what the ones before it left in the dictionary.
const char* const fixture_smiles[] = {
    "c1ccccc1", "CCO", "CC(=O)Oc1ccccc1C(=O)O", "C1CCCCC1N", "OC(=O)CCCCC(=O)O", "c1ccc2ccccc2c1", "CC(C)(C)c1ccc(O)cc1",
};

// Coding adds entries to dict, so the bytes of a record depend on the state the dictionary had
// when its turn came. Two dictionaries that give equal records here therefore behaved alike over
// the whole run, not just for one molecule.
std::vector<std::string> codeFixtures(LzwDict& dict)
{
    std::vector<std::string> records;
    for (const char* smiles : fixture_smiles)
    {
        Molecule mol;
        BufferScanner scanner(smiles);
        SmilesLoader(scanner).loadMolecule(mol);
        Array<char> bytes;
        ArrayOutput out(bytes);
        CmfSaver(dict, out).saveMolecule(mol);
        // The length is passed because coded bytes may include zeros, and the string's copy
        // outlives the local array.
        records.emplace_back(bytes.ptr(), bytes.size());
    }
    return records;
}
} // namespace

// Letter case does not matter in a key, and hyphens and underscores are interchangeable.
TEST(CoreConfigKeys, SpellingsComputedSizesAndDefaults)
{
    ScopedCoreSession session;
    setFingerprintSizes(25, 15, 10, 8);
    // The four parts add up to 58 words, and 3 bytes come on top: 3 + 8 * (25 + 15 + 10 + 8) =
    // 467.
    EXPECT_EQ(467, readKey("fp_SIZE_bytes"));
    EXPECT_EQ(467, readKey("fp-size-bytes"));
    // Only the ord part enters the reaction size, and it is counted twice: 2 * (3 + 8 * 25) = 406.
    EXPECT_EQ(406, readKey("reaction-fp-size-bytes"));
    EXPECT_EQ(406, readKey("REACTION_FP_SIZE_BYTES"));
    EXPECT_EQ(0, readKey("NTHREADS"));
    EXPECT_EQ(60000, readKey("Timeout"));

    ASSERT_EQ(1, vorzoSetConfigInt("sub_screening_max_bits", 8));
    ASSERT_EQ(1, vorzoSetConfigInt("SIM_SCREENING_PASS_MARK", 128));
    EXPECT_EQ(8, readKey("SUB_SCREENING_MAX_BITS"));
    EXPECT_EQ(128, readKey("sim_screening_pass_mark"));
    // A negative thread count is stored as given, neither refused nor clamped.
    ASSERT_EQ(1, vorzoSetConfigInt("nthreads", -1));
    EXPECT_EQ(-1, readKey("nthreads"));
}

// Reading and writing accept different names. The sizes of the single parts can only be set, and
// the byte sizes computed from them can only be read.
TEST(CoreConfigKeys, UnknownAndOneWayKeysFail)
{
    ScopedCoreSession session;
    int value = 0;
    EXPECT_EQ(0, vorzoGetConfigInt("FP_ORD_SIZE", &value));
    EXPECT_EQ("core: unknown parameter name: FP_ORD_SIZE", coreError());
    EXPECT_EQ(0, vorzoGetConfigInt("USE_CHEM_SIMILARITY", &value));
    EXPECT_EQ("core: unknown parameter name: USE_CHEM_SIMILARITY", coreError());
    EXPECT_EQ(0, vorzoSetConfigInt("fp-size-bytes", 10));
    // The integer setter words its message differently from the getter, with a capital letter and
    // quotes, so the two texts are not interchangeable.
    EXPECT_EQ("core: Unknown parameter name: 'fp-size-bytes'", coreError());
    // Names are not trimmed: one trailing space makes the key unknown.
    EXPECT_EQ(0, vorzoSetConfigInt("nthreads ", 1));
    EXPECT_EQ("core: Unknown parameter name: 'nthreads '", coreError());
    EXPECT_EQ(0, vorzoSetConfigInt(nullptr, 1));
    // The binary key is cmf-dict; neither half of it is accepted as a short form.
    EXPECT_EQ(0, vorzoSetConfigBin("dict", "", 0));
    EXPECT_EQ("core: unknown parameter name: dict", coreError());
    const char* data = nullptr;
    int len = 0;
    EXPECT_EQ(0, vorzoGetConfigBin("cmf", &data, &len));
    EXPECT_EQ("core: unknown parameter name: cmf", coreError());
}

// A flag has three states: unset, 0 and 1. Reading an unset one is an error rather than 0, so a
// caller can tell "off" from "never set". Each value is set under one spelling and read under the
// other, which shows that both reach the same flag.
TEST(CoreConfigKeys, EveryFlagStartsUnsetAndReadsBackAsZeroOrOne)
{
    ScopedCoreSession session;
    const char* const flags[][2] = {
        {"treat-x-as-pseudoatom", "treat_x_as_pseudoatom"},
        {"ignore-closing-bond-direction-mismatch", "ignore_closing_bond_direction_mismatch"},
        {"ignore-stereocenter-errors", "ignore_stereocenter_errors"},
        {"stereochemistry-bidirectional-mode", "stereochemistry_bidirectional_mode"},
        {"stereochemistry-detect-haworth-projection", "stereochemistry_detect_haworth_projection"},
        {"ignore-cistrans-errors", "ignore_cistrans_errors"},
        {"allow-non-unique-dearomatization", "allow_non_unique_dearomatization"},
        {"zero-unknown-aromatic-hydrogens", "zero_unknown_aromatic_hydrogens"},
        {"reject-invalid-structures", "reject_invalid_structures"},
        {"ignore-bad-valence", "ignore_bad_valence"},
    };
    for (const auto& flag : flags)
    {
        SCOPED_TRACE(flag[0]);
        int value = 0;
        EXPECT_EQ(0, vorzoGetConfigInt(flag[1], &value));
        // The message names the flag with hyphens even though it was asked for with underscores.
        EXPECT_EQ(std::string("Nullable: \"") + flag[0] + "\" variable was not set", coreError());
        // The value is reduced to true or false, so 5 reads back as 1.
        ASSERT_EQ(1, vorzoSetConfigInt(flag[1], 5));
        EXPECT_EQ(1, readKey(flag[0]));
        ASSERT_EQ(1, vorzoSetConfigInt(flag[0], 0));
        EXPECT_EQ(0, readKey(flag[1]));
    }
}

// Setting any one of these seven keys is enough to mark the parameters ready, including the
// screening limits, which are not sizes.
TEST(CoreConfigKeys, FingerprintGroupMarksParametersReady)
{
    const char* const keys[] = {"FP_ORD_SIZE", "FP_ANY_SIZE", "FP_TAU_SIZE", "FP_SIM_SIZE",
                                "SUB_SCREENING_MAX_BITS", "SIM_SCREENING_PASS_MARK", "USE_CHEM_SIMILARITY"};
    for (const char* key : keys)
    {
        SCOPED_TRACE(key);
        // Each key needs a fresh session: the mark left by the key before it would make the first
        // check fail.
        ScopedCoreSession session;
        vorzo_core::VorzoContext& context = vorzo_core::VorzoCore::getInstance().context();
        EXPECT_FALSE(context.fp_parameters_ready);
        ASSERT_EQ(1, vorzoSetConfigInt(key, 1));
        EXPECT_TRUE(context.fp_parameters_ready);
        EXPECT_TRUE(context.fp_parameters.extraPart);
    }
}

TEST(CoreConfigKeys, UnsetFingerprintSizesReadAsZero)
{
    ScopedCoreSession session;
    // A new context of context id 9 has never been given sizes.
    ASSERT_EQ(1, vorzoSetContext(9));
    // The result is 0 and not 3: the fixed 3 bytes count only once parameters have been given.
    // Four sizes explicitly set to 0 read as 3 in the layout test below.
    EXPECT_EQ(0, readKey("fp-size-bytes"));
    EXPECT_EQ(0, readKey("reaction-fp-size-bytes"));
}

// Sizes outside what an index page can hold are refused wherever the layout
// is used, rather than overflowing into wrong buffer sizes.
TEST(CoreConfigKeys, FingerprintLayoutCheck)
{
    struct Case
    {
        int ord, any, tau, sim;
        const char* error; // null: accepted
    };
    // Each part is checked before the total, so 1025 is reported as a part size and not as 8203
    // bytes. The part check also catches 1 and -1, whose sum of 0 words would pass as a total. At
    // the upper edge, 1023 + 1 words give 3 + 8 * 1024 = 8195 bytes, over the limit, while 1022 +
    // 1 give 8187 and fit.
    const Case cases[] = {
        {2000000000, 0, 0, 0, "core: fingerprint part size 2000000000 is not supported (0 to 1024 words)"},
        {1, -1, 0, 0, "core: fingerprint part size -1 is not supported (0 to 1024 words)"},
        {1025, 0, 0, 0, "core: fingerprint part size 1025 is not supported (0 to 1024 words)"},
        {1023, 0, 0, 1, "core: fingerprints of 8195 bytes are not supported (8192 is the limit)"},
        {1024, 1024, 1024, 1024, "core: fingerprints of 32771 bytes are not supported (8192 is the limit)"},
        {1022, 0, 0, 1, nullptr},
        {512, 256, 128, 127, nullptr},
        {0, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ord << "/" << c.any << "/" << c.tau << "/" << c.sim);
        ScopedCoreSession session;
        // The set calls take any number. The layout is judged only when it is used, since the
        // total depends on all four sizes.
        setFingerprintSizes(c.ord, c.any, c.tau, c.sim);
        int value = 0;
        if (c.error != nullptr)
        {
            EXPECT_EQ(-2, vorzoIndexBegin());
            EXPECT_EQ(c.error, coreError());
            // The sizes are the caller's settings.
            EXPECT_EQ(VORZO_ERROR_OPTION, vorzoGetErrorKind());
            EXPECT_EQ(0, vorzoGetConfigInt("fp-size-bytes", &value));
            EXPECT_EQ(c.error, coreError());
            // The reaction size is refused too, even where its own part is in range, as with ord 1
            // and any -1.
            EXPECT_EQ(0, vorzoGetConfigInt("reaction-fp-size-bytes", &value));
        }
        else
        {
            EXPECT_EQ(1, vorzoIndexBegin()) << coreError();
            EXPECT_EQ(3 + 8 * (c.ord + c.any + c.tau + c.sim), readKey("fp-size-bytes"));
            // The limit does not apply to the reaction size: ord 1022 gives 2 * (3 + 8 * 1022) =
            // 16358 bytes and is accepted.
            EXPECT_EQ(2 * (3 + 8 * c.ord), readKey("reaction-fp-size-bytes"));
            EXPECT_EQ(1, vorzoIndexEnd());
        }
    }
}

TEST(CoreConfigDictionary, FreshFormRoundTripsAndGarbageLeavesNoDictionary)
{
    ScopedCoreSession session;
    const char* data = nullptr;
    int len = 0;
    ASSERT_EQ(1, vorzoGetConfigBin("cmf-dict", &data, &len));
    // Copied first, so that the set call does not read from a buffer the core itself handed out.
    std::string fresh(data, len);
    EXPECT_EQ(1, vorzoSetConfigBin("CMF_DICT", fresh.data(), (int)fresh.size())) << coreError();

    // Seven bytes end inside the 16-byte head of the stored form, so the reader runs out of input.
    EXPECT_EQ(0, vorzoSetConfigBin("cmf-dict", "garbage", 7));
    EXPECT_EQ("scanner: BufferScanner::read() error", coreError());
    // A negative length and null data with a positive length are refused as well.
    EXPECT_EQ(0, vorzoSetConfigBin("cmf-dict", "garbage", -1));
    EXPECT_EQ(0, vorzoSetConfigBin("cmf-dict", nullptr, 5));

    // Nothing is decoded against a partly loaded dictionary.
    LzwDict trained;
    // The records come from a separate dictionary, so the context's own stays as the failed loads
    // left it.
    std::vector<std::string> records = codeFixtures(trained);
    vorzo_core::VorzoContext& context = vorzo_core::VorzoCore::getInstance().context();
    BufferScanner scanner(records[1].data(), (int)records[1].size());
    Molecule mol;
    // Decoding has to stop with an error here, because a wrong dictionary could otherwise yield a
    // wrong molecule.
    EXPECT_TARVIC_ERROR(CmfLoader(context.cmf_dict, scanner).loadMolecule(mol), Exception,
                        "LZW dictionary: getChar(): not initialized");
}

// The stored form holds no hash chains; a dictionary set through the key
// must still find its entries, so that coding against it gives the bytes
// and the growth of the dictionary it was saved from.
TEST(CoreConfigDictionary, ReloadedDictionaryCodesLikeTheOriginal)
{
    ScopedCoreSession session;
    vorzo_core::VorzoContext& trained = vorzo_core::VorzoCore::getInstance().context();
    codeFixtures(trained.cmf_dict);
    int trained_entries = trained.cmf_dict.getSize();
    ASSERT_GT(trained_entries, 0);

    const char* data = nullptr;
    int len = 0;
    ASSERT_EQ(1, vorzoGetConfigBin("cmf-dict", &data, &len));
    std::string saved(data, len);

    // Context 1 of the same session has its own dictionary, and the reference to the first context
    // stays usable after the switch.
    ASSERT_EQ(1, vorzoSetContext(1));
    ASSERT_EQ(1, vorzoSetConfigBin("cmf_dict", saved.data(), (int)saved.size())) << coreError();
    vorzo_core::VorzoContext& reloaded = vorzo_core::VorzoCore::getInstance().context();
    ASSERT_NE(&trained, &reloaded);
    EXPECT_EQ(trained_entries, reloaded.cmf_dict.getSize());
    // Filling a dictionary from its stored form does not count as modifying it.
    EXPECT_FALSE(reloaded.cmf_dict.isModified());

    // Both dictionaries start from the saved state, and each call changes only its own, so the
    // bytes must match record by record. The sizes are compared afterwards to show that both also
    // grew by the same number of entries.
    std::vector<std::string> from_trained = codeFixtures(trained.cmf_dict);
    std::vector<std::string> from_reloaded = codeFixtures(reloaded.cmf_dict);
    EXPECT_EQ(from_trained, from_reloaded);
    EXPECT_EQ(trained.cmf_dict.getSize(), reloaded.cmf_dict.getSize());

    // By now the dictionary holds entries added after the earlier records were coded. They still
    // decode, because new entries are appended and existing ones keep their place.
    for (const std::string& record : from_reloaded)
    {
        BufferScanner scanner(record.data(), (int)record.size());
        Molecule mol;
        CmfLoader(reloaded.cmf_dict, scanner).loadMolecule(mol);
        EXPECT_GT(mol.vertexCount(), 0);
    }
}

TEST(CoreConfigDictionary, ContextResetEmptiesTheDictionary)
{
    vorzo_session_id id;
    {
        ScopedCoreSession session;
        // Kept outside the block, because the session object is gone when its id is asked for
        // again.
        id = session.id;
        codeFixtures(vorzo_core::VorzoCore::getInstance().context().cmf_dict);
    }
    // The test means something only if the released id is handed out again; with a different id
    // the dictionary would be empty anyway.
    ASSERT_EQ(id, vorzoAllocateSessionID());
    vorzoSetSessionID(id);
    ASSERT_EQ(1, vorzoSetContext(0));
    vorzo_core::VorzoContext& context = vorzo_core::VorzoCore::getInstance().context();
    EXPECT_FALSE(context.cmf_dict.isInitialized());
    EXPECT_EQ(0, context.cmf_dict.getSize());
    // This id was allocated by hand, so no session object releases it.
    vorzoReleaseSessionID(id);
}

namespace
{
// Reads the dictionary of the context that is current at the call, so tests must select the
// context first. The result is a copy that stays valid when the dictionary grows.
std::string savedDictionary()
{
    const char* data = nullptr;
    int len = 0;
    EXPECT_EQ(1, vorzoGetConfigBin("cmf-dict", &data, &len)) << coreError();
    return std::string(data, len);
}

// The stored form with entries past the first `from` of the session's
// dictionary, as the entries call hands them out.
std::string entriesFrom(int from, int& total)
{
    const char* data = nullptr;
    int len = 0;
    total = vorzoIndexDictionaryEntries(from, &data, &len);
    // A negative total is an error code, and the outputs are then left unread. Otherwise total is
    // the size of the whole dictionary, not the number of entries returned.
    return total >= 0 ? std::string(data, len) : std::string();
}
} // namespace

// An index's stored dictionary only grows: a session that loaded an earlier
// form takes the later one by its new entries, and ends up coding exactly
// as a session that loaded the later form whole. A form whose first
// entries differ from the session's is loaded whole instead.
TEST(CoreConfigDictionary, GrownDictionaryLoadsOverAnEarlierOne)
{
    ScopedCoreSession session;
    vorzo_core::VorzoContext& trained = vorzo_core::VorzoCore::getInstance().context();
    codeFixtures(trained.cmf_dict);
    std::string earlier = savedDictionary();
    int earlier_entries = trained.cmf_dict.getSize();
    {
        Molecule mol;
        // Its long chain and bromine do not occur in the fixtures, so coding it has to add
        // entries; the size check below makes sure it did.
        BufferScanner scanner("CCCCCCCCCCCCNC(=O)c1ccc(Br)cc1");
        SmilesLoader(scanner).loadMolecule(mol);
        Array<char> bytes;
        ArrayOutput out(bytes);
        CmfSaver(trained.cmf_dict, out).saveMolecule(mol);
    }
    std::string later = savedDictionary();
    int later_entries = trained.cmf_dict.getSize();
    ASSERT_GT(later_entries, earlier_entries);

    // The entries call gives the stored bytes of the entries asked for.
    int total = 0;
    std::string tail = entriesFrom(earlier_entries, total);
    EXPECT_EQ(later_entries, total);
    // The stored form is a 16-byte head followed by 5 bytes per entry. With 100 earlier and 120
    // later entries, the new ones would start at byte 16 + 5 * 100 = 516 and take 5 * 20 = 100
    // bytes.
    EXPECT_EQ(later.substr(16 + 5 * earlier_entries, 5 * (later_entries - earlier_entries)), tail);
    // A start of -1 asks for the count alone, so no outputs are needed.
    EXPECT_EQ(later_entries, vorzoIndexDictionaryEntries(-1, nullptr, nullptr));
    EXPECT_EQ(-2, vorzoIndexDictionaryEntries(later_entries + 1, nullptr, nullptr));

    ASSERT_EQ(1, vorzoSetContext(1));
    vorzo_core::VorzoContext& grown = vorzo_core::VorzoCore::getInstance().context();
    // A context without a dictionary answers -1, distinct from the -2 for a start past the end.
    EXPECT_EQ(-1, vorzoIndexDictionaryEntries(0, nullptr, nullptr));
    ASSERT_EQ(1, vorzoSetConfigBin("cmf-dict", earlier.data(), (int)earlier.size())) << coreError();
    ASSERT_EQ(1, vorzoSetConfigBin("cmf-dict", later.data(), (int)later.size())) << coreError();
    EXPECT_EQ(later_entries, grown.cmf_dict.getSize());
    EXPECT_FALSE(grown.cmf_dict.isModified());
    EXPECT_EQ(later, savedDictionary());

    // The earlier form again: not an extension of what the session holds.
    ASSERT_EQ(1, vorzoSetConfigBin("cmf-dict", earlier.data(), (int)earlier.size())) << coreError();
    // The dictionary shrinks back to the shorter form instead of keeping its extra entries.
    EXPECT_EQ(earlier_entries, grown.cmf_dict.getSize());
    // Grown once more, so that the comparison below starts from the later form in both contexts.
    ASSERT_EQ(1, vorzoSetConfigBin("cmf-dict", later.data(), (int)later.size())) << coreError();

    // A third context loads the later form in one step and serves as the reference.
    ASSERT_EQ(1, vorzoSetContext(2));
    vorzo_core::VorzoContext& whole = vorzo_core::VorzoCore::getInstance().context();
    ASSERT_EQ(1, vorzoSetConfigBin("cmf-dict", later.data(), (int)later.size())) << coreError();
    EXPECT_EQ(codeFixtures(whole.cmf_dict), codeFixtures(grown.cmf_dict));
    // Compared after coding, so entries added by the run itself are covered too.
    EXPECT_EQ(whole.cmf_dict.getSize(), grown.cmf_dict.getSize());
}
