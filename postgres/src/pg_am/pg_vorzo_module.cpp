// The module magic block that the server checks when it loads the library.
#include "pg_am/pg_vorzo_server.h"

extern "C" {
PG_MODULE_MAGIC;
}
