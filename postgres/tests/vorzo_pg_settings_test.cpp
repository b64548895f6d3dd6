// The table of settings: the check of a configuration row, the defaults a
// configuration without a row takes, and the index options it places.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_settings.h"
#include "search_core/vorzo_core_c.h"

using namespace tarvic;
using vorzo_pg::SettingVerdict;

namespace
{
std::string valueOf(VorzoPgConfig& config, const char* name)
{
    Array<char>& value = config.settings.at(name);
    return std::string(value.ptr(), value.size());
}

SettingVerdict verdict(const char* name, const char* value)
{
    const vorzo_pg::Setting* setting = nullptr;
    return vorzo_pg::checkSetting(name, value, setting);
}
} // namespace

TEST(PgSettingsCheck, NamesAndRanges)
{
    const SettingVerdict ok = SettingVerdict::accepted;
    const SettingVerdict unknown = SettingVerdict::unknown_name;
    const SettingVerdict outside = SettingVerdict::out_of_range;
    const struct
    {
        const char* name;
        const char* value;
        SettingVerdict expected;
    } cases[] = {
        // Names are compared as stored.
        {"no_such_setting", "1", unknown},
        {"Timeout", "100", unknown},
        {"timeout ", "100", unknown},
        {"ignore-bad-valence", "1", unknown},
        {"", "1", unknown},
        // The bounds of each kind of range, and one past them.
        {"ignore_bad_valence", "0", ok},
        {"ignore_bad_valence", "1", ok},
        {"ignore_bad_valence", "2", outside},
        {"ignore_bad_valence", "-1", outside},
        {"use_chem_similarity", "+1", ok},
        {"fp_ord_size", "0", ok},
        {"fp_ord_size", "1024", ok},
        {"fp_ord_size", "-5", outside},
        {"fp_sim_size", "2000", outside},
        {"fp_tau_size", "1025", outside},
        {"sim_screening_pass_mark", "2000000000", ok},
        {"sub_screening_max_bits", "2000000001", outside},
        {"nthreads", "-1", ok},
        {"nthreads", "256", ok},
        {"nthreads", "-2", outside},
        {"nthreads", "257", outside},
        {"nthreads", "100000", outside},
        {"timeout", "-2147483648", ok},
        {"timeout", "2147483647", ok},
        {"timeout", "-0", ok},
        // Values of another form get no verdict: the integer constraint
        // refuses them.
        {"nthreads", "abc", ok},
        {"nthreads", " 5", ok},
        {"nthreads", "", ok},
        {"nthreads", "99999999999", ok},
        {"nthreads", "1.5", ok},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " = '" + c.value + "'");
        EXPECT_EQ(c.expected, verdict(c.name, c.value));
    }
    const vorzo_pg::Setting* setting = nullptr;
    EXPECT_EQ(SettingVerdict::out_of_range, vorzo_pg::checkSetting("nthreads", "300", setting));
    ASSERT_NE(nullptr, setting);
    EXPECT_STREQ("nthreads", setting->name);
    EXPECT_EQ(-1, setting->minimum);
    EXPECT_EQ(256, setting->maximum);
}

// Every default is a value its row may hold, and the index options are the
// 18 fields of the option record, each once.
TEST(PgSettingsTable, DefaultsInRangeAndEveryOptionOnce)
{
    std::set<int> offsets;
    std::set<std::string> names;
    for (int i = 0; i < vorzo_pg::settingCount(); i++)
    {
        const vorzo_pg::Setting& setting = vorzo_pg::settingAt(i);
        SCOPED_TRACE(setting.name);
        EXPECT_TRUE(names.insert(setting.name).second);
        EXPECT_EQ(SettingVerdict::accepted, verdict(setting.name, std::to_string(setting.default_value).c_str()));
        if (setting.option_offset >= 0)
        {
            EXPECT_TRUE(offsets.insert(setting.option_offset).second);
        }
    }
    EXPECT_EQ(19u, names.size());
    ASSERT_EQ(18u, offsets.size());
    EXPECT_EQ((int)offsetof(VorzoPgIndexOptions, treat_x_as_pseudoatom), *offsets.begin());
    EXPECT_EQ((int)offsetof(VorzoPgIndexOptions, nthreads), *offsets.rbegin());
}

// Each option field replaces the setting of its own name.
TEST(PgSettingsTable, OptionFieldsReplaceTheSettingOfTheirName)
{
    VorzoPgIndexOptions options;
    options.vl_len_ = sizeof(options);
    const struct
    {
        int32_t* field;
        const char* name;
    } fields[] = {
        {&options.treat_x_as_pseudoatom, "treat_x_as_pseudoatom"},
        {&options.ignore_closing_bond_direction_mismatch, "ignore_closing_bond_direction_mismatch"},
        {&options.ignore_stereocenter_errors, "ignore_stereocenter_errors"},
        {&options.stereochemistry_bidirectional_mode, "stereochemistry_bidirectional_mode"},
        {&options.stereochemistry_detect_haworth_projection, "stereochemistry_detect_haworth_projection"},
        {&options.ignore_cistrans_errors, "ignore_cistrans_errors"},
        {&options.allow_non_unique_dearomatization, "allow_non_unique_dearomatization"},
        {&options.zero_unknown_aromatic_hydrogens, "zero_unknown_aromatic_hydrogens"},
        {&options.reject_invalid_structures, "reject_invalid_structures"},
        {&options.ignore_bad_valence, "ignore_bad_valence"},
        {&options.use_chem_similarity, "use_chem_similarity"},
        {&options.fp_ord_size, "fp_ord_size"},
        {&options.fp_any_size, "fp_any_size"},
        {&options.fp_tau_size, "fp_tau_size"},
        {&options.fp_sim_size, "fp_sim_size"},
        {&options.sub_screening_max_bits, "sub_screening_max_bits"},
        {&options.sim_screening_pass_mark, "sim_screening_pass_mark"},
        {&options.nthreads, "nthreads"},
    };
    int n = 100;
    for (const auto& f : fields)
        *f.field = n++;
    VorzoPgConfig config;
    config.applyIndexOptions(options);
    EXPECT_EQ(18, config.settings.size());
    n = 100;
    for (const auto& f : fields)
    {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(std::to_string(n++), valueOf(config, f.name));
    }
}

// A configuration read without some rows takes their defaults and keeps
// its own values, also of names that differ only in letter case; the core
// session it configures then has every structure flag.
TEST(PgSettingsDefaults, MissingRowsTakeTheirDefaults)
{
    VorzoPgConfig config;
    config.setParameter("ignore_bad_valence", "1", 1);
    config.setParameter("Timeout", "100", 3);
    config.fillDefaults();
    EXPECT_EQ(20, config.settings.size());
    EXPECT_EQ("1", valueOf(config, "ignore_bad_valence"));
    EXPECT_EQ("100", valueOf(config, "Timeout"));
    EXPECT_EQ("60000", valueOf(config, "timeout"));
    EXPECT_EQ("-1", valueOf(config, "nthreads"));
    EXPECT_EQ("25", valueOf(config, "fp_ord_size"));
    EXPECT_EQ("0", valueOf(config, "ignore_cistrans_errors"));

    vorzo_session_id id = vorzoAllocateSessionID();
    vorzoSetSessionID(id);
    vorzoSetContext(0);
    config.setUpVorzoConfiguration();
    const struct
    {
        const char* key;
        int expected;
    } reads[] = {
        {"ignore-cistrans-errors", 0}, {"treat-x-as-pseudoatom", 0}, {"reject-invalid-structures", 0},
        {"ignore-bad-valence", 1},     {"nthreads", -1},             {"timeout", 60000},
        {"fp-size-bytes", 467},
    };
    for (const auto& r : reads)
    {
        SCOPED_TRACE(r.key);
        int value = -999;
        EXPECT_EQ(1, vorzoGetConfigInt(r.key, &value)) << vorzoGetError();
        EXPECT_EQ(r.expected, value);
    }
    vorzoReleaseSessionID(id);
}

// A configuration read from an index's block 1 takes the defaults of the
// settings it lacks, but not of the fingerprint's layout: the index's
// records were made with the layout the core had when it was built.
TEST(PgSettingsDefaults, StoredConfigurationKeepsItsFingerprintLayout)
{
    VorzoPgConfig config;
    config.setParameter("ignore_bad_valence", "1", 1);
    config.setParameter("fp_any_size", "7", 1);
    config.fillStoredDefaults();
    EXPECT_EQ("1", valueOf(config, "ignore_bad_valence"));
    EXPECT_EQ("0", valueOf(config, "ignore_cistrans_errors"));
    EXPECT_EQ("0", valueOf(config, "reject_invalid_structures"));
    EXPECT_EQ("60000", valueOf(config, "timeout"));
    EXPECT_EQ("-1", valueOf(config, "nthreads"));
    EXPECT_EQ("7", valueOf(config, "fp_any_size"));
    for (const char* layout : {"fp_ord_size", "fp_tau_size", "fp_sim_size", "use_chem_similarity"})
    {
        SCOPED_TRACE(layout);
        EXPECT_FALSE(config.settings.find(layout));
    }
    EXPECT_EQ(15, config.settings.size());
}
