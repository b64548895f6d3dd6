// The 18 integer index options: registered under the library's own option
// kind when the library is loaded, parsed by the server into the option
// record that a build applies over the configuration tables.
#include "pg_am/pg_vorzo_am.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_settings.h"

namespace
{
relopt_kind vorzo_relopt_kind;
bool registered = false;

// One entry per setting that is an index option; the names, ranges and
// places come from the table of settings.
const int max_options = 32;
relopt_parse_elt parse_table[max_options];
int option_count = 0;
} // namespace

namespace vorzo_pg
{

void registerIndexOptions()
{
    if (registered)
        return;
    vorzo_relopt_kind = add_reloption_kind();
    option_count = 0;
    for (int i = 0; i < settingCount() && option_count < max_options; i++)
    {
        const Setting& setting = settingAt(i);
        if (setting.option_offset < 0)
            continue;
        // The default -1 lies outside every range: only an option left out
        // has it, and it leaves the configuration's value in force.
        add_int_reloption(vorzo_relopt_kind, setting.name, setting.description, -1, 0, setting.maximum,
                          AccessExclusiveLock);
        parse_table[option_count].optname = setting.name;
        parse_table[option_count].opttype = RELOPT_TYPE_INT;
        parse_table[option_count].offset = setting.option_offset;
        option_count++;
    }
    registered = true;
}

} // namespace vorzo_pg

bytea* vorzo_options(Datum reloptions, bool validate)
{
    return (bytea*)build_reloptions(reloptions, validate, vorzo_relopt_kind, sizeof(VorzoPgIndexOptions), parse_table,
                                    option_count);
}
