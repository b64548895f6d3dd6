// Administration functions: version.
#include "pg_am/pg_vorzo_server.h"

#include "search_core/vorzo_core_c.h"

extern "C" {
PG_FUNCTION_INFO_V1(getversion);
PGDLLEXPORT Datum getversion(PG_FUNCTION_ARGS);
}

// The release string of the library. The core's call cannot fail, so this
// entry point needs no exception frame.
Datum getversion(PG_FUNCTION_ARGS)
{
    (void)fcinfo;
    PG_RETURN_TEXT_P(cstring_to_text(vorzoGetVersion()));
}
