// Row-by-row molecule matching: the input and output of the mass type.
#include <cstring>

#include "pg_am/pg_vorzo_server.h"

extern "C" {
PG_FUNCTION_INFO_V1(_mass_in);
PGDLLEXPORT Datum _mass_in(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_mass_out);
PGDLLEXPORT Datum _mass_out(PG_FUNCTION_ARGS);
}

namespace
{
// A copy of the zero-terminated text in the current memory context. Plain C
// on purpose: only the server's allocation can fail, and it reports itself.
char* copyCString(const char* text)
{
    size_t length = strlen(text);
    char* copy = (char*)palloc(length + 1);
    memcpy(copy, text, length + 1);
    return copy;
}
} // namespace

// A mass value is stored as its text; the number in it is read only when a
// comparison uses it.
Datum _mass_in(PG_FUNCTION_ARGS)
{
    PG_RETURN_POINTER(copyCString(PG_GETARG_CSTRING(0)));
}

Datum _mass_out(PG_FUNCTION_ARGS)
{
    PG_RETURN_CSTRING(copyCString((const char*)PG_GETARG_POINTER(0)));
}
