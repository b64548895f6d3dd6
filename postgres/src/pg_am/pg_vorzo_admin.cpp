// Administration functions: whole server files as text or bytea, the name
// line carried by a structure, and the profiling statistics of the
// backend's current core session.
#include "base/array.h"
#include "pg_am/pg_vorzo_entry.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_am/pg_vorzo_server_files.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text.h"
#include "pg_core/vorzo_pg_session_handler.h"
#include "search_core/vorzo_core_c.h"

using namespace tarvic;
using namespace vorzo_pg;

extern "C" {
PG_FUNCTION_INFO_V1(filetotext);
PGDLLEXPORT Datum filetotext(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(filetoblob);
PGDLLEXPORT Datum filetoblob(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(getname);
PGDLLEXPORT Datum getname(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_reset_profiling_info);
PGDLLEXPORT Datum _reset_profiling_info(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_get_profiling_info);
PGDLLEXPORT Datum _get_profiling_info(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_print_profiling_info);
PGDLLEXPORT Datum _print_profiling_info(PG_FUNCTION_ARGS);
}

namespace
{
// Text and bytea share their form, so one value serves both results. Any
// file the server can open is read, so only roles that may read server
// files get this far. The file is read straight into the result, which
// the server frees with the statement's memory.
Datum fileContent(FunctionCallInfo fcinfo, const char* name)
{
    requireServerFileRead(name);
    Datum path_datum = PG_ARGISNULL(0) ? (Datum)0 : PG_GETARG_DATUM(0);
    return runEntry(name, [path_datum](EntryReport&) -> Datum {
        VorzoPgText path(path_datum);
        return readServerFile(path.getString());
    });
}
} // namespace

Datum filetotext(PG_FUNCTION_ARGS)
{
    return fileContent(fcinfo, "filetotext");
}

Datum filetoblob(PG_FUNCTION_ARGS)
{
    return fileContent(fcinfo, "filetoblob");
}

// The name line of a molfile or rxnfile, or the text after a SMILES; a
// structure text the core cannot read gives a WARNING and NULL.
Datum getname(PG_FUNCTION_ARGS)
{
    if (PG_ARGISNULL(0))
        PG_RETURN_NULL();
    return runEntry("getname", [fcinfo](EntryReport&) -> Datum {
        VorzoPgCommon::VorzoSessionHandler session(fcinfo->flinfo->fn_oid);
        session.setFunctionName("getname");
        VorzoPgText structure(PG_GETARG_DATUM(0));
        int length = 0;
        const char* bytes = structure.getText(length);
        const char* name = vorzoGetNameCore(bytes, length);
        if (name == nullptr)
        {
            Array<char> message;
            VorzoPgCommon::formatText(message, "%s: %s", "vorzo.getname", vorzoGetError());
            warnWithDetail(message.ptr(), nullptr);
            fcinfo->isnull = true;
            return (Datum)0;
        }
        VorzoPgText value;
        value.initFromString(name);
        return value.release();
    });
}

// The profiling functions open no session: they act on the statistics of
// the core session the backend thread was last bound to, which the next
// session takes over, so the figures of one backend gather until a reset.
Datum _reset_profiling_info(PG_FUNCTION_ARGS)
{
    (void)fcinfo;
    vorzoProfilingReset(1);
    PG_RETURN_VOID();
}

Datum _get_profiling_info(PG_FUNCTION_ARGS)
{
    (void)fcinfo;
    return runEntry("_get_profiling_info", [](EntryReport&) -> Datum {
        return PointerGetDatum(VorzoPgCommon::releaseString(vorzoProfilingGetStatistics(1)));
    });
}

Datum _print_profiling_info(PG_FUNCTION_ARGS)
{
    (void)fcinfo;
    return runEntry("_print_profiling_info", [](EntryReport&) -> Datum {
        const char* table = vorzoProfilingGetStatistics(1);
        guarded<VorzoPgError>([&] { elog(NOTICE, "\n%s", table); }, "internal error: can not report: %s");
        return (Datum)0;
    });
}
