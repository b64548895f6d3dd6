// The PostgreSQL server headers, included once for the whole server layer.
// They are C headers: they compile inside extern "C" and only files of the
// server layer include them.
#ifndef PG_VORZO_SERVER_H
#define PG_VORZO_SERVER_H

// The layer builds with hidden symbols, so that two server modules built
// from it (the library and its test library) never bind to each other's
// functions; the server's entry points are exported by this mark, which the
// function-info and magic-block macros carry.
#define PGDLLEXPORT __attribute__((visibility("default")))

extern "C" {
#include "postgres.h"
#include "fmgr.h"

#include "access/generic_xlog.h"
#include "access/itup.h"
#include "access/relation.h"
#include "access/reloptions.h"
#include "access/tupdesc.h"
#include "access/xact.h"
#include "access/xloginsert.h"
#include "catalog/dependency.h"
#include "catalog/namespace.h"
#include "catalog/pg_class.h"
#include "catalog/pg_type.h"
#include "executor/spi.h"
#include "miscadmin.h"
#include "port.h"
#include "storage/bufmgr.h"
#include "storage/bufpage.h"
#include "storage/lmgr.h"
#include "utils/builtins.h"
#include "utils/lsyscache.h"
#include "utils/memutils.h"
#include "utils/rel.h"
#include "utils/resowner.h"
}

// The server's port layer renames the C library's formatting functions and
// qsort by macros, which would rename the toolkit's members of the same
// names; the layer uses the C library's own.
#undef printf
#undef fprintf
#undef sprintf
#undef snprintf
#undef vprintf
#undef vfprintf
#undef vsprintf
#undef vsnprintf
#undef qsort

#endif
