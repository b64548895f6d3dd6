// SQL functions of the test library that each run one step of a check that
// spans several statements or calls: a statement through executeQuery, a
// cursor kept across calls, the session handler of the calling function,
// the internal-call token and the dependency ties.
#include <string>

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_cursor.h"
#include "pg_core/vorzo_pg_session_handler.h"
#include "search_core/vorzo_core_c.h"
#include "test_library/pg_test.h"

// Each exported function is a thin shell that passes a step and its own fcinfo to a runner:
// pgTestIsolatedStep for the session handler, pgTestStep for the rest. The step decodes the SQL
// arguments, calls the library and packs the result into a Datum. The cursor steps share one
// pointer between calls, so open, next and close belong in that order within one transaction, and
// only one cursor is kept at a time.
Datum pgTestStep(Datum (*step)(FunctionCallInfo), FunctionCallInfo fcinfo);
Datum pgTestIsolatedStep(Datum (*step)(FunctionCallInfo), FunctionCallInfo fcinfo);

namespace
{
// The cursor of vorzo_test_cursor_*; its memory lives in the transaction.
VorzoPgCursor* kept_cursor = nullptr;

// The query is passed as an argument to "%s", so percent signs in it are not taken as format
// directives.
Datum executeStep(FunctionCallInfo fcinfo)
{
    char* query = text_to_cstring(PG_GETARG_TEXT_PP(0));
    return Int32GetDatum(VorzoPgCommon::executeQuery("%s", query));
}

Datum cursorOpenStep(FunctionCallInfo fcinfo)
{
    char* query = text_to_cstring(PG_GETARG_TEXT_PP(0));
    // The old cursor goes first and the pointer is cleared at once. If the constructor below
    // throws, later calls then find null instead of a deleted object.
    delete kept_cursor;
    kept_cursor = nullptr;
    // What the cursor allocates from the current memory context must outlast this call. In the
    // function's own context it would be gone before the next statement.
    MemoryContext old = MemoryContextSwitchTo(TopTransactionContext);
    try
    {
        kept_cursor = new VorzoPgCursor("%s", query);
    }
    catch (...)
    {
        // The caller's context has to be restored on the error path too, or later allocations
        // would land in the transaction's context.
        MemoryContextSwitchTo(old);
        throw;
    }
    MemoryContextSwitchTo(old);
    return PointerGetDatum(cstring_to_text(kept_cursor->getName()));
}

Datum cursorNextStep(FunctionCallInfo fcinfo)
{
    // SQL null stands both for no open cursor and for no more rows. The pointer is tested first,
    // so next() is never called on null.
    if (kept_cursor == nullptr || !kept_cursor->next())
    {
        fcinfo->isnull = true;
        return 0;
    }
    VorzoPgText text;
    kept_cursor->getText(1, text);
    // The string is copied into a fresh text value before the local holder is destroyed. A null
    // column becomes an empty string, so it is not mistaken for the end of the rows.
    return PointerGetDatum(cstring_to_text(text.getString()));
}

// Closing twice is harmless: deleting null does nothing, and the answer is true either way.
Datum cursorCloseStep(FunctionCallInfo)
{
    delete kept_cursor;
    kept_cursor = nullptr;
    return BoolGetDatum(true);
}

// Opens the handler of the calling function and reports what it saw.
Datum sessionHandlerStep(FunctionCallInfo fcinfo)
{
    std::string report;
    // Taking an id and giving it straight back shows which id comes next. The catch block uses
    // this to tell whether a failed handler kept one.
    vorzo_session_id probe = vorzoAllocateSessionID();
    vorzoReleaseSessionID(probe);
    try
    {
        VorzoPgCommon::VorzoSessionHandler first(fcinfo->flinfo->fn_oid);
        PG_CHECK(first.getFunctionName() == nullptr);
        // An empty name still counts as set, so it must differ from the initial null.
        first.setFunctionName("");
        PG_CHECK(first.getFunctionName() != nullptr && first.getFunctionName()[0] == 0);
        int value = 0;
        if (vorzoGetConfigInt("nthreads", &value) != 1)
            throw PgTestFailure{std::string("nthreads: ") + vorzoGetError()};
        report = "nthreads " + std::to_string(value);
        {
            // A second handler takes its own session and makes it current. The outer handler has
            // to call refresh() to make its session current again, which the nested scope checks
            // while both are alive.
            VorzoPgCommon::VorzoSessionHandler second(fcinfo->flinfo->fn_oid);
            PG_CHECK(first.getSessionId() != second.getSessionId());
            PG_CHECK(vorzoGetSessionID() == second.getSessionId());
            first.refresh();
            PG_CHECK(vorzoGetSessionID() == first.getSessionId());
        }
    }
    catch (tarvic::Exception& e)
    {
        // Failed before a session id was taken: the probe id is still the
        // one handed out next.
        vorzo_session_id next = vorzoAllocateSessionID();
        // The id is returned so that this test does not use one up itself.
        vorzoReleaseSessionID(next);
        report = std::string(e.message()) + (next == probe ? " (no session allocated)" : " (session leaked)");
    }
    return PointerGetDatum(cstring_to_text(report.c_str()));
}

Datum tokenStep(FunctionCallInfo)
{
    return Int32GetDatum(VorzoPgCommon::internalCallToken());
}

Datum dependencyStep(FunctionCallInfo fcinfo)
{
    char* schema = text_to_cstring(PG_GETARG_TEXT_PP(0));
    char* dependent = text_to_cstring(PG_GETARG_TEXT_PP(1));
    // The owner is decoded before the drop flag is looked at, so the caller supplies it in both
    // modes although dropping ignores it.
    char* owner = text_to_cstring(PG_GETARG_TEXT_PP(2));
    bool drop = PG_GETARG_BOOL(3);
    if (drop)
        VorzoPgCommon::dropDependency("vorzo", schema, dependent);
    else
        VorzoPgCommon::createDependency("vorzo", schema, dependent, owner);
    return BoolGetDatum(true);
}
} // namespace

extern "C" {
PG_FUNCTION_INFO_V1(vorzo_test_execute);
PG_FUNCTION_INFO_V1(vorzo_test_cursor_open);
PG_FUNCTION_INFO_V1(vorzo_test_cursor_next);
PG_FUNCTION_INFO_V1(vorzo_test_cursor_close);
PG_FUNCTION_INFO_V1(vorzo_test_session_handler);
PG_FUNCTION_INFO_V1(vorzo_test_token);
PG_FUNCTION_INFO_V1(vorzo_test_dependency);
// These declarations give the definitions below C linkage, so that the server can look the
// functions up by their plain names.
PGDLLEXPORT Datum vorzo_test_execute(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_cursor_open(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_cursor_next(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_cursor_close(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_session_handler(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_token(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_dependency(PG_FUNCTION_ARGS);
}

Datum vorzo_test_execute(PG_FUNCTION_ARGS)
{
    return pgTestStep(executeStep, fcinfo);
}
Datum vorzo_test_cursor_open(PG_FUNCTION_ARGS)
{
    return pgTestStep(cursorOpenStep, fcinfo);
}
Datum vorzo_test_cursor_next(PG_FUNCTION_ARGS)
{
    return pgTestStep(cursorNextStep, fcinfo);
}
Datum vorzo_test_cursor_close(PG_FUNCTION_ARGS)
{
    return pgTestStep(cursorCloseStep, fcinfo);
}
Datum vorzo_test_session_handler(PG_FUNCTION_ARGS)
{
    return pgTestIsolatedStep(sessionHandlerStep, fcinfo);
}
Datum vorzo_test_token(PG_FUNCTION_ARGS)
{
    return pgTestStep(tokenStep, fcinfo);
}
Datum vorzo_test_dependency(PG_FUNCTION_ARGS)
{
    return pgTestStep(dependencyStep, fcinfo);
}
