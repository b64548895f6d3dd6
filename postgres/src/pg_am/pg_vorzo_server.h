// The PostgreSQL server headers, included once for the whole server layer.
// They are C headers: they compile inside extern "C" and only files of the
// server layer include them.
#ifndef PG_VORZO_SERVER_H
#define PG_VORZO_SERVER_H

extern "C" {
#include "postgres.h"
#include "fmgr.h"
#include "utils/builtins.h"
}

#endif
