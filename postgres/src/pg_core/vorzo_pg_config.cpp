// VorzoPgConfig: the maps, their stored form and the push into a core
// session. Nothing here calls the server, so block-1 data can be checked
// outside it.
#include "pg_core/vorzo_pg_config.h"

#include <cstring>

#include "base/reusable_variables_pool.h"
#include "pg_common/vorzo_pg_data_processing.h"
#include "pg_common/vorzo_pg_text_reader.h"
#include "pg_core/vorzo_pg_settings.h"

#include "search_core/vorzo_core_c.h"

using namespace tarvic;
using VorzoPgCommon::ByteReader;
using VorzoPgCommon::ByteWriter;
using VorzoPgCommon::DataProcessing;

namespace
{
// Smallest stored forms: a setting is two array lengths, a rule its number
// and two lengths.
const int min_setting_bytes = 8;
const int min_rule_bytes = 12;

// Reads a count and refuses it unless that many items of the smallest size could still follow, so
// a damaged count can not drive the loops of deserialize. With 20 bytes left, a count of 3
// settings needs at least 24 and fails, while 2 passes. Passing is only a lower bound: longer
// items are checked again as they are read.
void readCount(int& count, int item_bytes, ByteReader& scanner)
{
    if (!DataProcessing::fits(1, 4, scanner))
        throw VorzoPgConfig::Error("internal error: corrupted configuration data");
    DataProcessing::handleNumber(count, &scanner, nullptr);
    if (!DataProcessing::fits(count, item_bytes, scanner))
        throw VorzoPgConfig::Error("internal error: corrupted configuration data");
}

// A stored text must end with its zero byte, so that it reads as a C string
// without running past its array.
void readText(Array<char>& text, ByteReader& scanner)
{
    if (!DataProcessing::fits(1, 4, scanner))
        throw VorzoPgConfig::Error("internal error: corrupted configuration data");
    DataProcessing::handleArray(text, &scanner, nullptr);
    // The size test has to come first, since an empty array has no last element to look at.
    if (text.size() == 0 || text.top() != 0)
        throw VorzoPgConfig::Error("internal error: corrupted configuration data");
}

// A null text becomes an empty one, stored as a single zero byte, which readText accepts; an array
// of no bytes would be refused when read back.
void copyWithZero(Array<char>& out, const char* text)
{
    out.readString(text != nullptr ? text : "", true);
}
} // namespace

VorzoPgConfig::TauParameter::TauParameter()
{
}

VorzoPgConfig::TauParameter::~TauParameter()
{
}

// One method serves both directions, so the order of the two texts must stay the same in both
// branches.
void VorzoPgConfig::TauParameter::serialize(ByteReader* scanner, ByteWriter* output)
{
    if (scanner != nullptr)
    {
        readText(beg, *scanner);
        readText(end, *scanner);
    }
    if (output != nullptr)
    {
        DataProcessing::handleArray(beg, nullptr, output);
        DataProcessing::handleArray(end, nullptr, output);
    }
}

VorzoPgConfig::VorzoPgConfig() : check_rules(true)
{
}

VorzoPgConfig::~VorzoPgConfig()
{
}

// Overwrites entries already there, whereas fillDefaults only adds missing ones, so the two give
// the same result in either order.
void VorzoPgConfig::applyIndexOptions(const VorzoPgIndexOptions& options)
{
    for (int i = 0; i < vorzo_pg::settingCount(); i++)
    {
        const vorzo_pg::Setting& setting = vorzo_pg::settingAt(i);
        // A negative offset marks a setting that has no index option.
        if (setting.option_offset < 0)
            continue;
        int32_t value = 0;
        // The offset counts bytes from the start of the option record, header included, hence the
        // char pointer.
        memcpy(&value, (const char*)&options + setting.option_offset, sizeof(value));
        // Zero is a real value and replaces the setting; only a negative field means the option
        // was not given.
        if (value < 0)
            continue;
        _toString(value, settings.value(settings.findOrInsert(setting.name)));
    }
}

void VorzoPgConfig::fillDefaults()
{
    for (int i = 0; i < vorzo_pg::settingCount(); i++)
    {
        const vorzo_pg::Setting& setting = vorzo_pg::settingAt(i);
        if (!settings.find(setting.name))
            _toString(setting.default_value, settings.value(settings.insert(setting.name)));
    }
}

void VorzoPgConfig::fillStoredDefaults()
{
    for (int i = 0; i < vorzo_pg::settingCount(); i++)
    {
        const vorzo_pg::Setting& setting = vorzo_pg::settingAt(i);
        // A layout setting that is missing stays missing, so setUpVorzoConfiguration pushes
        // nothing for it and the session keeps its own value.
        bool layout = strncmp(setting.name, "fp_", 3) == 0 || strcmp(setting.name, "use_chem_similarity") == 0;
        if (!layout && !settings.find(setting.name))
            _toString(setting.default_value, settings.value(settings.insert(setting.name)));
    }
}

// Writes the setting count, the name and value of each setting, the rule count, then each rule's
// number and two texts; deserialize depends on exactly this order.
void VorzoPgConfig::serialize(Array<char>& out)
{
    out.clear();
    ByteWriter output(out);
    int count = settings.size();
    DataProcessing::handleNumber(count, nullptr, &output);
    for (int node = settings.begin(); node != settings.end(); node = settings.next(node))
    {
        POOLED_LOCAL(Array<char>, name);
        copyWithZero(name, settings.key(node));
        DataProcessing::handleArray(name, nullptr, &output);
        // Names carry their terminating zero and values do not: "nthreads" with the value "4"
        // takes 4 + 9 bytes for the name and 4 + 1 for the value.
        DataProcessing::handleArray(settings.value(node), nullptr, &output);
    }
    count = tautomer_rules.size();
    DataProcessing::handleNumber(count, nullptr, &output);
    for (int node = tautomer_rules.begin(); node != tautomer_rules.end(); node = tautomer_rules.next(node))
    {
        int number = tautomer_rules.key(node);
        DataProcessing::handleNumber(number, nullptr, &output);
        tautomer_rules.value(node).serialize(nullptr, &output);
    }
}

// The old content is cleared before the new is fully read, so after an exception the object may be
// partly filled and must not be used as a configuration.
void VorzoPgConfig::deserialize(const void* data, int length)
{
    if (data == nullptr || length < 0)
        throw Error("internal error: corrupted configuration data");
    ByteReader scanner(data, length);
    check_rules = false;

    settings.clear();
    int count = 0;
    readCount(count, min_setting_bytes, scanner);
    for (int i = 0; i < count; i++)
    {
        POOLED_LOCAL(Array<char>, name);
        readText(name, scanner);
        int node = settings.insert(name.ptr());
        if (!DataProcessing::fits(1, 4, scanner))
            throw Error("internal error: corrupted configuration data");
        // Not readText, because a value has no terminating zero and may be empty at this point.
        DataProcessing::handleArray(settings.value(node), &scanner, nullptr);
    }

    tautomer_rules.clear();
    readCount(count, min_rule_bytes, scanner);
    for (int i = 0; i < count; i++)
    {
        int number = 0;
        DataProcessing::handleNumber(number, &scanner, nullptr);
        tautomer_rules.insert(number).serialize(&scanner, nullptr);
    }
}

// Works on whichever session is current, so the caller selects it first. An exception can leave
// that session partly configured; VorzoCallSite::_configure releases it in that case.
void VorzoPgConfig::setUpVorzoConfiguration()
{
    if (settings.size() == 0)
        throw Error("configuration not set yet");
    for (int node = settings.begin(); node != settings.end(); node = settings.next(node))
        if (!isIndexKey(settings.key(node)))
            vorzoSetConfigInt(settings.key(node), _getNumericValue(node));
    // A reused core session still holds the rules of its last user: only
    // the rules of this configuration may stay.
    vorzoClearTautomerRules();
    for (int node = tautomer_rules.begin(); node != tautomer_rules.end(); node = tautomer_rules.next(node))
    {
        TauParameter& rule = tautomer_rules.value(node);
        int number = tautomer_rules.key(node);
        // The rule texts are passed as C strings, which holds because setTauParameter and readText
        // both ensure the terminating zero.
        if (vorzoAddTautomerRule(number, rule.beg.ptr(), rule.end.ptr()) < 1 && check_rules)
            throw SettingError("tautomer rule %d of vorzo_tau_config can not be read: %s", number, vorzoGetError());
    }
}

// A further key meant only for the index must be added here, or setUpVorzoConfiguration would push
// it into the core.
bool VorzoPgConfig::isIndexKey(const char* name)
{
    return strcmp(name, SHADOW_TABLE_OID) == 0 || strcmp(name, SHADOW_HASH_TABLE_OID) == 0 ||
           strcmp(name, RECORD_FORM) == 0;
}

void VorzoPgConfig::setCurrentRecordForm()
{
    Array<char> text;
    _toString(CURRENT_RECORD_FORM, text);
    setParameter(RECORD_FORM, text.ptr(), text.size());
}

// The find comes first because findOrInsert alone would add an empty entry to a configuration
// without the key, and serialize would then store it.
int VorzoPgConfig::getRecordForm()
{
    if (!settings.find(RECORD_FORM))
        return 1;
    return _getNumericValue(settings.findOrInsert(RECORD_FORM));
}

// The length must not count a terminating zero, as values are kept without one.
void VorzoPgConfig::setParameter(const char* name, const char* value, int length)
{
    Array<char>& text = settings.value(settings.findOrInsert(name));
    text.copy(value, length);
}

void VorzoPgConfig::setTauParameter(int number, const char* begin, const char* end)
{
    TauParameter& rule = tautomer_rules.findOrInsert(number);
    copyWithZero(rule.beg, begin);
    copyWithZero(rule.end, end);
}

void VorzoPgConfig::_toString(int value, Array<char>& out)
{
    VorzoPgCommon::formatText(out, "%d", value);
    // The stored value text carries no terminating zero.
    out.pop();
}

// As the toolkit's text reader reads an integer: the first character is
// kept when it is a sign or a digit, then every following digit; what comes
// after the digits is ignored.
int VorzoPgConfig::_getNumericValue(int node)
{
    Array<char>& text = settings.value(node);
    VorzoPgTextReader reader(text.ptr(), text.size());
    try
    {
        return reader.readInt();
    }
    catch (VorzoPgTextReader::Error&)
    {
        // Enough of the value to recognise it.
        const int shown = 64;
        // The precision bounds the print because the text has no terminating zero. A value of 64
        // bytes is shown whole; one of 80 shows its first 64 and then "...".
        bool cut = text.size() > shown;
        throw SettingError("setting %s: the value '%.*s%s' can not be read as an integer", settings.key(node),
                           cut ? shown : text.size(), text.ptr(), cut ? "..." : "");
    }
}
