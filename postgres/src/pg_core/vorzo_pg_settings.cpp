// The table of settings and the check of a configuration row. Nothing here
// calls the server.
#include "pg_core/vorzo_pg_settings.h"

#include <climits>
#include <cstddef>
#include <cstring>

#include "pg_core/vorzo_pg_config.h"

namespace vorzo_pg
{

namespace
{
// The cast makes the offset fit the int field option_offset, where -1 marks a row with no place in
// the option record, as timeout has.
#define VORZO_INDEX_OPTION(field) ((int)offsetof(VorzoPgIndexOptions, field))

// Fingerprint parts above 1024 words do not fit the core's sizes, and
// thread counts are bounded so that no setting can ask for a thread bomb;
// -1 asks for threads by the processor count.
const Setting settings[] = {
    {"treat_x_as_pseudoatom", 0, 0, 1, VORZO_INDEX_OPTION(treat_x_as_pseudoatom), "read X atoms as pseudoatoms"},
    {"ignore_closing_bond_direction_mismatch", 0, 0, 1, VORZO_INDEX_OPTION(ignore_closing_bond_direction_mismatch),
     "ignore direction marks that disagree on ring closures"},
    {"ignore_stereocenter_errors", 0, 0, 1, VORZO_INDEX_OPTION(ignore_stereocenter_errors),
     "keep structures with invalid stereocentres"},
    {"stereochemistry_bidirectional_mode", 0, 0, 1, VORZO_INDEX_OPTION(stereochemistry_bidirectional_mode),
     "read wedges from both of their ends"},
    {"stereochemistry_detect_haworth_projection", 0, 0, 1,
     VORZO_INDEX_OPTION(stereochemistry_detect_haworth_projection), "read Haworth projections"},
    {"ignore_cistrans_errors", 0, 0, 1, VORZO_INDEX_OPTION(ignore_cistrans_errors),
     "keep structures with invalid cis-trans bonds"},
    {"allow_non_unique_dearomatization", 0, 0, 1, VORZO_INDEX_OPTION(allow_non_unique_dearomatization),
     "accept aromatic systems with several Kekule forms"},
    {"zero_unknown_aromatic_hydrogens", 0, 0, 1, VORZO_INDEX_OPTION(zero_unknown_aromatic_hydrogens),
     "give aromatic atoms of unknown hydrogen count none"},
    {"reject_invalid_structures", 0, 0, 1, VORZO_INDEX_OPTION(reject_invalid_structures),
     "fail on a structure that cannot be indexed instead of skipping it"},
    {"ignore_bad_valence", 0, 0, 1, VORZO_INDEX_OPTION(ignore_bad_valence), "keep structures with bad valences"},
    {"fp_ord_size", 25, 0, 1024, VORZO_INDEX_OPTION(fp_ord_size), "ordinary fingerprint part in 8-byte words"},
    {"fp_any_size", 15, 0, 1024, VORZO_INDEX_OPTION(fp_any_size), "any-bond fingerprint part in 8-byte words"},
    {"fp_tau_size", 10, 0, 1024, VORZO_INDEX_OPTION(fp_tau_size), "tautomer fingerprint part in 8-byte words"},
    {"fp_sim_size", 8, 0, 1024, VORZO_INDEX_OPTION(fp_sim_size), "similarity fingerprint part in 8-byte words"},
    {"sub_screening_max_bits", 8, 0, 2000000000, VORZO_INDEX_OPTION(sub_screening_max_bits),
     "query bits used in substructure screening"},
    {"sim_screening_pass_mark", 128, 0, 2000000000, VORZO_INDEX_OPTION(sim_screening_pass_mark),
     "pass mark of similarity screening"},
    {"use_chem_similarity", 0, 0, 1, VORZO_INDEX_OPTION(use_chem_similarity),
     "use the chemical similarity fingerprint"},
    {"timeout", 60000, INT_MIN, INT_MAX, -1, "time limit of one structure's work in milliseconds"},
    {"nthreads", -1, -1, 256, VORZO_INDEX_OPTION(nthreads), "threads of index builds and scans (0: the backend only)"},
};

#undef VORZO_INDEX_OPTION

// Taken from the array itself, so a row added to or removed from the table changes the count with
// it.
const int count = (int)(sizeof(settings) / sizeof(settings[0]));

// The integer form of the table's constraint: an optional sign, then 1 to
// 10 digits and nothing else. Sets value when the text has it.
bool readInteger(const char* text, long long& value)
{
    const char* p = text;
    // The sign is noted before p moves past it. Only one is skipped: in "--5" the second one is no
    // digit, so the text is refused with no digits read.
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    int digits = 0;
    // Ten digits reach 9999999999, more than an int holds, so the number is built in a long long
    // and a large value arrives unwrapped at the range check.
    long long number = 0;
    for (; *p >= '0' && *p <= '9'; p++, digits++)
    {
        // Refuses at the eleventh digit, before it is added. Leading zeros count as digits too, so
        // "00000000001" is refused although its value is 1.
        if (digits == 10)
            return false;
        number = number * 10 + (*p - '0');
    }
    // The loop stops at the first character that is no digit: "12a" and "12 " fail because text is
    // left, "" and "-" because no digit was read. value stays untouched then.
    if (*p != 0 || digits == 0)
        return false;
    value = negative ? -number : number;
    return true;
}
} // namespace

int settingCount()
{
    return count;
}

const Setting& settingAt(int i)
{
    // i is not checked: it must run from 0 to settingCount() - 1.
    return settings[i];
}

const Setting* findSetting(const char* name)
{
    // The result points into the constant table, so it stays valid for the life of the library and
    // is not to be freed.
    for (const Setting& setting : settings)
        if (strcmp(setting.name, name) == 0)
            return &setting;
    return nullptr;
}

SettingVerdict checkSetting(const char* name, const char* value, const Setting*& setting)
{
    // Set before the first return, so a caller can also name the allowed range when the verdict is
    // out_of_range.
    setting = findSetting(name);
    if (setting == nullptr)
        return SettingVerdict::unknown_name;
    long long number = 0;
    if (!readInteger(value, number))
        return SettingVerdict::accepted;
    // Both bounds are allowed values, and the comparison is made in long long: for nthreads "256"
    // passes, while "4294967296" is out of range instead of wrapping to 0. The range of timeout is
    // that of int, so "2147483648" is the first positive value it refuses.
    if (number < setting->minimum || number > setting->maximum)
        return SettingVerdict::out_of_range;
    return SettingVerdict::accepted;
}

} // namespace vorzo_pg
