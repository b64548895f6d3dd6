// VorzoPgConfig without the server: the stored form of block 1, its checks,
// the index options and the push into a core session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/expect_error.h"
#include "pg_common/vorzo_pg_data_processing.h"
#include "pg_core/vorzo_pg_config.h"
#include "search_core/vorzo_core.h"
#include "search_core/vorzo_core_c.h"

using namespace tarvic;

namespace
{
// The string is built with an explicit size, so zero bytes inside a stored form survive and
// comparisons cover the whole of it.
std::string bytesOf(Array<char>& a)
{
    return std::string(a.ptr(), a.size());
}

// Copies the integer as it lies in memory, so expected strings follow the machine's own byte
// order: on a little-endian machine 1 gives the bytes 1, 0, 0, 0.
std::string int32(int v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// Gives the message of the refusal, or an empty string when the data is accepted. Comparing the
// result with a message therefore also fails when damaged data passes without an exception.
std::string deserializeError(const std::string& data)
{
    VorzoPgConfig config;
    try
    {
        config.deserialize(data.data(), (int)data.size());
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "";
}

// An option record in which no field counts as given: -1 is the mark that applyIndexOptions skips.
// A test then assigns just the fields it wants to place.
VorzoPgIndexOptions unsetOptions()
{
    VorzoPgIndexOptions options;
    // The fields are filled through a pointer to the first of them, which relies on 18 int32_t
    // fields lying next to each other from here. A field added to the record needs a new count, or
    // it stays uninitialised.
    int32_t* fields = &options.treat_x_as_pseudoatom;
    for (int i = 0; i < 18; i++)
        fields[i] = -1;
    options.vl_len_ = sizeof(options);
    return options;
}

// Owns one core session for the length of a test. The destructor releases it even when an ASSERT
// leaves the test early.
struct CoreSession
{
    // The new id has to be made current before the context is chosen, since vorzoSetContext takes
    // no session and works on the current one.
    CoreSession() : id(vorzoAllocateSessionID())
    {
        vorzoSetSessionID(id);
        vorzoSetContext(0);
    }
    ~CoreSession()
    {
        vorzoReleaseSessionID(id);
    }
    vorzo_session_id id;
};

// A failed read reports the core's error and returns -999, so the caller's own comparison normally
// fails as well instead of seeing a stale value.
int coreInt(const char* key)
{
    int value = -999;
    EXPECT_EQ(1, vorzoGetConfigInt(key, &value)) << vorzoGetError();
    return value;
}
} // namespace

TEST(PgDataProcessing, EmptyCharArrayIsFourZeroBytes)
{
    Array<char> empty;
    Array<char> out;
    VorzoPgCommon::ByteWriter writer(out);
    // The direction follows from which pointer is given: a writer with a null reader stores the
    // array, a reader with a null writer loads it.
    VorzoPgCommon::DataProcessing::handleArray(empty, nullptr, &writer);
    EXPECT_EQ(std::string(4, '\0'), bytesOf(out));
    Array<char> back;
    // The target starts with four characters so that size 0 afterwards proves that reading an
    // empty array clears old content.
    back.readString("junk", false);
    VorzoPgCommon::ByteReader reader(out.ptr(), out.size());
    VorzoPgCommon::DataProcessing::handleArray(back, &reader, nullptr);
    EXPECT_EQ(0, back.size());
}

TEST(PgConfigStoredForm, OneSettingLayout)
{
    VorzoPgConfig config;
    config.setParameter("nthreads", "1", 1);
    Array<char> out;
    config.serialize(out);
    // In order: one setting, a name length of 9 that counts the zero byte, the name, a value
    // length of 1, the value without a zero byte, and no rules. That makes 4 + 4 + 9 + 4 + 1 + 4 =
    // 26 bytes.
    EXPECT_EQ(int32(1) + int32(9) + std::string("nthreads\0", 9) + int32(1) + "1" + int32(0), bytesOf(out));
}

TEST(PgConfigStoredForm, RoundTripKeepsSettingsAndRulesInOrder)
{
    VorzoPgConfig config;
    config.setParameter("nthreads", "3", 1);
    // Names are case sensitive keys, so this is a second setting beside nthreads. Upper case sorts
    // first in byte order, which is why begin() finds NTHREADS below.
    config.setParameter("NTHREADS", "2", 1);
    config.setParameter("timeout", "4x", 2);
    config.setTauParameter(3, "N,O", "C");
    config.setTauParameter(1, "C", "N");
    // Number 3 is given again and replaces the earlier rule, leaving two. They are walked by
    // number, 1 then 3, so the one after begin() must hold "1C".
    config.setTauParameter(3, "1C", "N,O");
    Array<char> stored;
    config.serialize(stored);

    VorzoPgConfig back;
    back.deserialize(stored.ptr(), stored.size());
    Array<char> again;
    back.serialize(again);
    EXPECT_EQ(bytesOf(stored), bytesOf(again));
    ASSERT_EQ(3, back.settings.size());
    EXPECT_STREQ("NTHREADS", back.settings.key(back.settings.begin()));
    ASSERT_EQ(2, back.tautomer_rules.size());
    EXPECT_STREQ("1C", back.tautomer_rules.value(back.tautomer_rules.next(back.tautomer_rules.begin())).beg.ptr());
}

// A build stores the record form it writes; an index stored without the
// key was built before the forms were numbered.
TEST(PgConfigStoredForm, RecordForm)
{
    VorzoPgConfig earlier;
    earlier.setParameter("nthreads", "1", 1);
    EXPECT_EQ(1, earlier.getRecordForm());

    VorzoPgConfig config;
    config.setParameter("nthreads", "1", 1);
    config.setCurrentRecordForm();
    Array<char> stored;
    config.serialize(stored);
    VorzoPgConfig back;
    back.deserialize(stored.ptr(), stored.size());
    EXPECT_EQ(VorzoPgConfig::CURRENT_RECORD_FORM, back.getRecordForm());
    // The literal pins the number itself: raising the constant leaves the line above passing but
    // fails this one.
    EXPECT_EQ(5, back.getRecordForm());
    EXPECT_TRUE(VorzoPgConfig::isIndexKey(VorzoPgConfig::RECORD_FORM));
}

TEST(PgConfigStoredForm, DuplicateNameIsRefused)
{
    std::string setting = int32(9) + std::string("nthreads\0", 9) + int32(1) + "1";
    EXPECT_EQ("red-black tree: insert(): key nthreads already present",
              deserializeError(int32(2) + setting + setting + int32(0)));
    // A stored rule is its number followed by two strings, each with a length that counts its zero
    // byte: rule 2, "C" with length 2, "N" with length 2.
    std::string rule = int32(2) + int32(2) + std::string("C\0", 2) + int32(2) + std::string("N\0", 2);
    EXPECT_EQ("red-black tree: insert(): key already present", deserializeError(int32(0) + int32(2) + rule + rule));
}

// Block 1 comes from disk: every cut and every count or length that
// announces more than the data holds is refused before anything is sized.
TEST(PgConfigStoredForm, DamagedDataIsRefused)
{
    VorzoPgConfig config;
    config.setParameter("nthreads", "1", 1);
    config.setParameter("timeout", "500", 3);
    config.setTauParameter(2, "0C", "N,O,P,S");
    Array<char> stored;
    config.serialize(stored);
    std::string whole = bytesOf(stored);
    const std::string corrupted = "vorzo postgres config: internal error: corrupted configuration data";
    // The cuts fall inside counts, lengths, names and values as well as between entries. The uncut
    // form is left out because it is valid.
    for (size_t cut = 0; cut < whole.size(); cut++)
    {
        SCOPED_TRACE(cut);
        EXPECT_EQ(corrupted, deserializeError(whole.substr(0, cut)));
    }
    // The bad numbers stand in turn for the count of settings, a name length, a value length and
    // the count of rules. The last entry is one rule whose two strings have length 0, too short
    // even for their zero bytes.
    const std::vector<std::string> damaged = {
        int32(-1) + int32(0),
        int32(0x7fffffff) + int32(0),
        int32(1) + int32(0x7fffffff) + "nthreads",
        int32(1) + int32(-5) + "nthreads",
        // A name without its zero byte.
        int32(1) + int32(8) + "nthreads" + int32(1) + "1" + int32(0),
        int32(1) + int32(9) + std::string("nthreads\0", 9) + int32(0x7fffffff) + "1" + int32(0),
        int32(0) + int32(0x7fffffff),
        int32(0) + int32(1) + int32(1) + int32(0) + int32(0),
    };
    for (const std::string& data : damaged)
        EXPECT_EQ(corrupted, deserializeError(data));
    EXPECT_EQ(corrupted, deserializeError(""));
}

TEST(PgConfigIndexOptions, SetFieldsReplaceTheirSettings)
{
    VorzoPgConfig config;
    config.setParameter("nthreads", "8", 1);
    config.setParameter("fp_ord_size", "25", 2);
    VorzoPgIndexOptions options = unsetOptions();
    options.nthreads = 1;
    config.applyIndexOptions(options);
    // The count stays at 2 because "1" took the place of "8". The field for fp_ord_size is -1, so
    // its two characters "25" stay.
    EXPECT_EQ(2, config.settings.size());
    EXPECT_EQ("1", std::string(config.settings.at("nthreads").ptr(), config.settings.at("nthreads").size()));
    EXPECT_EQ(2, config.settings.at("fp_ord_size").size());

    // Zero is a given value, unlike -1, and has to be stored as "0". With the pass mark this adds
    // two settings, 2 + 2 = 4.
    options.ignore_bad_valence = 0;
    options.sim_screening_pass_mark = 128;
    config.applyIndexOptions(options);
    EXPECT_EQ(4, config.settings.size());
    EXPECT_EQ("0", std::string(config.settings.at("ignore_bad_valence").ptr(), 1));
    EXPECT_EQ("128", std::string(config.settings.at("sim_screening_pass_mark").ptr(), 3));
}

TEST(PgConfigPush, SettingsInByteOrderThenRules)
{
    // The session must exist before the first push, because setUpVorzoConfiguration writes into
    // whichever session is current.
    CoreSession session;
    VorzoPgConfig empty;
    EXPECT_TARVIC_ERROR(empty.setUpVorzoConfiguration(), Exception, "vorzo postgres config: configuration not set yet");

    VorzoPgConfig config;
    config.setParameter("nthreads", "3", 1);
    // In byte order NTHREADS is pushed before nthreads, so the 7 must not be what remains: the
    // core is expected to hold 3.
    config.setParameter("NTHREADS", "7", 1);
    config.setParameter("timeout", "4x", 2);
    // A name the core does not know must not stop the push; the settings and rules around it are
    // still expected to arrive.
    config.setParameter("no_such_key", "1", 1);
    config.setTauParameter(2, "1N,O", "C");
    // Starts from an empty rule list, so the size checked below comes from this push.
    vorzoClearTautomerRules();
    config.setUpVorzoConfiguration();
    EXPECT_EQ(3, coreInt("nthreads"));
    EXPECT_EQ(4, coreInt("timeout"));
    vorzo_core::VorzoContext& context = vorzo_core::VorzoCore::getInstance().context();
    // Rule n sits at index n - 1. Rule 2 alone therefore gives a list of two, with the rule at
    // index 1, and the leading 1 of "1N,O" becomes its first end's aromaticity.
    ASSERT_EQ(2, context.tautomer_rules.size());
    EXPECT_EQ(1, context.tautomer_rules[1]->firstEndAromaticity);

    // Rules the tables no longer hold do not stay in the session; a rule
    // the core cannot read is refused, except from an index's block 1,
    // where it was stored as no rule and stays one.
    VorzoPgConfig fewer;
    fewer.setParameter("nthreads", "3", 1);
    fewer.setTauParameter(1, "C", "N");
    fewer.setUpVorzoConfiguration();
    ASSERT_EQ(1, context.tautomer_rules.size());
    VorzoPgConfig unreadable;
    unreadable.setParameter("nthreads", "3", 1);
    // The text is taken here without being parsed, and serialize below writes it too. It is the
    // push that tries to read it and refuses.
    unreadable.setTauParameter(1, "2C", "N");
    EXPECT_TARVIC_ERROR(unreadable.setUpVorzoConfiguration(), VorzoPgConfig::SettingError,
                        "vorzo postgres config: tautomer rule 1 of vorzo_tau_config can not be read: core: Bad "
                        "tautomer configuration string format");
    // Either an empty list or a null first entry means that no rule is in place, so both outcomes
    // are accepted.
    EXPECT_EQ(nullptr, context.tautomer_rules.size() > 0 ? context.tautomer_rules[0] : nullptr);
    Array<char> stored;
    unreadable.serialize(stored);
    VorzoPgConfig from_index;
    from_index.deserialize(stored.ptr(), stored.size());
    from_index.setUpVorzoConfiguration();
    EXPECT_EQ(nullptr, context.tautomer_rules.size() > 0 ? context.tautomer_rules[0] : nullptr);

    VorzoPgConfig bad;
    bad.setParameter("nthreads", "xy", 2);
    EXPECT_TARVIC_ERROR(bad.setUpVorzoConfiguration(), VorzoPgConfig::SettingError,
                        "vorzo postgres config: setting nthreads: the value 'xy' can not be read as an integer");
    // A long value is shown by its start.
    VorzoPgConfig long_value;
    // Of the 100 letters the message shows the first 64 and then three dots, which keeps a huge
    // value out of the error text.
    std::string letters(100, 'x');
    long_value.setParameter("timeout", letters.data(), (int)letters.size());
    std::string cut = "vorzo postgres config: setting timeout: the value '" + letters.substr(0, 64) +
                      "...' can not be read as an integer";
    EXPECT_TARVIC_ERROR(long_value.setUpVorzoConfiguration(), VorzoPgConfig::SettingError, cut.c_str());
    VorzoPgConfig odd;
    // The first integer in the text counts, whatever surrounds it: "x4" gives 4 and "-12 ms" gives
    // -12. A value is refused when it holds no digits, as "xy" above.
    odd.setParameter("nthreads", "x4", 2);
    odd.setParameter("timeout", "-12 ms", 6);
    odd.setUpVorzoConfiguration();
    EXPECT_EQ(4, coreInt("nthreads"));
    EXPECT_EQ(-12, coreInt("timeout"));
    VorzoPgConfig huge;
    // Eleven nines exceed the int maximum of 2147483647. The value must be refused, not wrapped or
    // clamped.
    huge.setParameter("nthreads", "99999999999", 11);
    EXPECT_TARVIC_ERROR(huge.setUpVorzoConfiguration(), VorzoPgConfig::SettingError,
                        "vorzo postgres config: setting nthreads: the value '99999999999' can not be read as an integer");
}
