// Caller texts of the export and index-statistics functions, read without
// the server: the field list of an export (column names, commas between)
// and the size unit of the cache report.
#pragma once

#include "base/array.h"
#include "base/red_black_string_map.h"
#include "base/string_pool.h"

namespace vorzo_pg
{

// Column names (ASCII letter case ignored) to their numbers in the export
// query; records list their fields in this map's order.
typedef tarvic::RedBlackStringMap<int, false> ExportColumnMap;

// Names separated by commas, white space allowed around each; a name runs
// to the next blank or comma, and a comma may end the list. Each name goes
// into map with the next number after the map's size, and its id in names
// into order (list order). A name already in the map, letter case ignored,
// or two names without a comma between them raise VorzoPgError.
void parseExportFieldList(const char* fields, ExportColumnMap& map, tarvic::Array<int>& order,
                          tarvic::StringPool& names);

// The unit the cache report gives its sizes in: B, KB, MB (the default)
// or GB.
class CacheParams
{
public:
    // Words separated by white space, each a unit (ASCII letter case
    // ignored); the last one wins, none leaves the unit as it was. Another
    // word raises VorzoPgError "unknown parameter: %s".
    void parseParameters(const char* text);
    const char* getSizeIn() const;
    // The byte count in the unit; a part that is not empty never shows 0.
    unsigned long long getSize(unsigned long long bytes) const;

private:
    int _unit = 2;
};

} // namespace vorzo_pg
