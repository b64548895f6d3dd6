// The settings of the configuration table vorzo_config: every name the
// library reads there, its default (what the setting is when its row is
// missing) and the values a row may hold, and for the index options their
// place in the option record. The install script's rows, the reading of
// the tables, the check of a written row and the index options all take
// them from this one table.
#pragma once

namespace vorzo_pg
{

struct Setting
{
    // As stored in vorzo_config (and as the index option is named).
    const char* name;
    int default_value;
    // The values a row may hold; an index option takes 0 to maximum, since
    // its own -1 means "not set".
    int minimum;
    int maximum;
    // Byte offset of the index option in VorzoPgIndexOptions, or -1 for a
    // setting that is no index option.
    int option_offset;
    // The index option's description.
    const char* description;
};

// The settings, in the order of the rows CREATE EXTENSION inserts.
int settingCount();
const Setting& settingAt(int i);

// The setting of that name, compared byte by byte as stored ("Timeout" is
// not "timeout"), or null.
const Setting* findSetting(const char* name);

enum class SettingVerdict
{
    accepted,
    unknown_name,
    out_of_range,
};

// The check of a row: its name must be a setting and its value, when it is
// an integer in the form the table's integer constraint takes (an optional
// sign and 1 to 10 digits), within the setting's range. A value of any
// other form gets no verdict here (accepted): the integer constraint
// refuses it. setting is set to the row's setting, or null.
SettingVerdict checkSetting(const char* name, const char* value, const Setting*& setting);

} // namespace vorzo_pg
