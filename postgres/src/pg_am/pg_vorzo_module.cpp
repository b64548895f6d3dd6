// The module magic block that the server checks when it loads the library,
// and the load hook, which registers the index options.
#include "pg_am/pg_vorzo_am.h"

extern "C" {
PG_MODULE_MAGIC;

PGDLLEXPORT void _PG_init(void);
}

void _PG_init(void)
{
    vorzo_pg::registerIndexOptions();
}
