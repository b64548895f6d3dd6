// SQL functions of the test library built on the entry-point frame: each
// makes its body fail in one way, so that the SQL tests see the ERROR the
// frame raises and whether the body's objects and core session were gone
// by then; and the configuration keys of the installed tables as the core
// takes them.
#include <stdexcept>
#include <string>

#include "pg_am/pg_vorzo_entry.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text.h"
#include "pg_core/vorzo_pg_session_handler.h"
#include "search_core/vorzo_core_c.h"

using namespace vorzo_pg;

namespace
{
int live_trackers = 0;
vorzo_session_id probe_id = 0;

// Counts itself while alive: a frame that raised the server ERROR before
// unwinding the body would leave the count above 0.
struct Tracker
{
    Tracker()
    {
        live_trackers++;
    }
    ~Tracker()
    {
        live_trackers--;
    }
};

struct NotAnException
{
    int code;
};

void raiseServerError(const char* text)
{
    guarded<VorzoPgError>([&] { elog(ERROR, "%s", text); }, "server call failed: %s");
}

// kind says how the body ends; payload is a text or a bytea.
Datum frameBody(FunctionCallInfo fcinfo, EntryReport& report)
{
    VorzoPgText kind_text(PG_GETARG_DATUM(0));
    VorzoPgText payload(PG_GETARG_DATUM(1));
    std::string kind = kind_text.getString();
    Tracker tracker;
    int length = 0;
    const char* bytes = payload.getText(length);
    bool binary = argumentIsBytea(fcinfo, 1);

    if (kind == "ok")
    {
        payload.initFromString("ok");
        return payload.release();
    }
    if (kind == "toolkit")
        throw tarvic::Exception("%s", payload.getString());
    if (kind == "pg_error")
        throw VorzoPgError("%s", payload.getString());
    if (kind == "std")
        throw std::runtime_error("not shown");
    if (kind == "unknown")
        throw NotAnException{42};
    if (kind == "server")
        raiseServerError(payload.getString());
    if (kind == "detail")
    {
        setErrorDetail(report, "query: ", bytes, length, binary);
        throw VorzoPgError("query refused");
    }
    if (kind == "warning")
    {
        char detail[DETAIL_SIZE];
        describeInput(detail, sizeof(detail), "target: ", bytes, length, binary);
        warnWithDetail("target refused", detail);
        payload.initFromString("warned");
        return payload.release();
    }
    if (kind == "session")
    {
        probe_id = vorzoAllocateSessionID();
        vorzoReleaseSessionID(probe_id);
        VorzoPgCommon::VorzoSessionHandler session(fcinfo->flinfo->fn_oid);
        throw tarvic::Exception("failed with a session open");
    }
    throw tarvic::Exception("unknown kind %s", kind.c_str());
}

// Whether the core takes the setting name (set to value) in a session of
// the calling function's schema.
Datum configKeyBody(FunctionCallInfo fcinfo)
{
    VorzoPgText name(PG_GETARG_DATUM(0));
    int value = PG_GETARG_INT32(1);
    VorzoPgCommon::VorzoSessionHandler session(fcinfo->flinfo->fn_oid);
    return BoolGetDatum(vorzoSetConfigInt(name.getString(), value) == 1);
}

// The value of a readable setting as the session of the calling function's
// schema holds it after the configuration push.
Datum configValueBody(FunctionCallInfo fcinfo)
{
    VorzoPgText name(PG_GETARG_DATUM(0));
    VorzoPgCommon::VorzoSessionHandler session(fcinfo->flinfo->fn_oid);
    int value = 0;
    if (vorzoGetConfigInt(name.getString(), &value) != 1)
        throw tarvic::Exception("%s", vorzoGetError());
    return Int32GetDatum(value);
}
} // namespace

extern "C" {
PG_FUNCTION_INFO_V1(vorzo_test_frame);
PGDLLEXPORT Datum vorzo_test_frame(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(vorzo_test_frame_leaks);
PGDLLEXPORT Datum vorzo_test_frame_leaks(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(vorzo_test_config_key);
PGDLLEXPORT Datum vorzo_test_config_key(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(vorzo_test_config_value);
PGDLLEXPORT Datum vorzo_test_config_value(PG_FUNCTION_ARGS);
}

Datum vorzo_test_frame(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("vorzo_test_frame", [fcinfo](EntryReport& report) { return frameBody(fcinfo, report); });
}

// What the failed bodies left behind: live trackers and whether the core
// session of the last "session" body is still taken.
Datum vorzo_test_frame_leaks(PG_FUNCTION_ARGS)
{
    (void)fcinfo;
    vorzo_session_id next = vorzoAllocateSessionID();
    vorzoReleaseSessionID(next);
    bool session_leaked = probe_id != 0 && next != probe_id;
    char text[128];
    snprintf(text, sizeof(text), "live objects %d, session %s", live_trackers, session_leaked ? "leaked" : "released");
    PG_RETURN_TEXT_P(cstring_to_text(text));
}

Datum vorzo_test_config_key(PG_FUNCTION_ARGS)
{
    return runEntry("vorzo_test_config_key", [fcinfo](EntryReport&) { return configKeyBody(fcinfo); });
}

Datum vorzo_test_config_value(PG_FUNCTION_ARGS)
{
    return runEntry("vorzo_test_config_value", [fcinfo](EntryReport&) { return configValueBody(fcinfo); });
}
