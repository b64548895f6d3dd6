// The built-in XML texts of the name parser's token dictionary.
#pragma once

namespace tarvic
{
namespace name_tables
{

extern const char* const token_types_table;
extern const char* const alkanes_table;
extern const char* const multipliers_table;
extern const char* const separators_table;
extern const char* const flags_table;
extern const char* const trivial_table;
extern const char* const skeletal_table;
extern const char* const basic_elements_table;

} // namespace name_tables
} // namespace tarvic
