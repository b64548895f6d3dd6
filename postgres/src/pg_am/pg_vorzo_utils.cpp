// Administration functions: version; and the access method's refusals of
// mark and restore and its write-ahead-log stubs.
#include "pg_am/pg_vorzo_server.h"

extern "C" {
#include "access/xlogreader.h"
#include "lib/stringinfo.h"
}

#include "search_core/vorzo_core_c.h"

extern "C" {
PG_FUNCTION_INFO_V1(getversion);
PGDLLEXPORT Datum getversion(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(vorzo_markpos);
PGDLLEXPORT Datum vorzo_markpos(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(vorzo_restrpos);
PGDLLEXPORT Datum vorzo_restrpos(PG_FUNCTION_ARGS);
PGDLLEXPORT void vorzo_redo(XLogReaderState* record);
PGDLLEXPORT void vorzo_desc(StringInfo buf, XLogReaderState* record);
}

// The release string of the library. The core's call cannot fail, so this
// entry point needs no exception frame.
Datum getversion(PG_FUNCTION_ARGS)
{
    (void)fcinfo;
    PG_RETURN_TEXT_P(cstring_to_text(vorzoGetVersion()));
}

// A scan of the index cannot be marked and restored; the routine table
// leaves both slots empty, so only a direct call reaches these.
Datum vorzo_markpos(PG_FUNCTION_ARGS)
{
    (void)fcinfo;
    elog(ERROR, "vorzo does not support mark/restore");
    PG_RETURN_VOID();
}

Datum vorzo_restrpos(PG_FUNCTION_ARGS)
{
    (void)fcinfo;
    elog(ERROR, "vorzo does not support mark/restore");
    PG_RETURN_VOID();
}

// The index writes generic log records only, which the server replays
// itself: these two are never registered as a resource manager.
void vorzo_redo(XLogReaderState* record)
{
    (void)record;
    elog(PANIC, "vorzo_redo: unimplemented");
}

void vorzo_desc(StringInfo buf, XLogReaderState* record)
{
    (void)buf;
    (void)record;
}
