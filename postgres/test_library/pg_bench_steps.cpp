// Timing loops of the test library for bench/pg_layer_bench.sh: each runs
// one kind of operation n times in the calling backend and returns the
// seconds it took.
#include <chrono>

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_cursor.h"
#include "pg_core/vorzo_pg_session_handler.h"
#include "test_library/pg_test.h"

Datum pgTestStep(Datum (*step)(FunctionCallInfo), FunctionCallInfo fcinfo);

namespace
{
typedef std::chrono::steady_clock Clock;

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// n = argument 1; the operation is named by argument 0.
Datum benchStep(FunctionCallInfo fcinfo)
{
    char* kind = text_to_cstring(PG_GETARG_TEXT_PP(0));
    int n = PG_GETARG_INT32(1);
    std::string what(kind);
    auto start = Clock::now();
    if (what == "sessions")
    {
        for (int i = 0; i < n; i++)
        {
            VorzoPgCommon::VorzoSessionHandler handler(fcinfo->flinfo->fn_oid);
            CHECK_FOR_INTERRUPTS();
        }
    }
    else if (what == "execute")
    {
        for (int i = 0; i < n; i++)
            VorzoPgCommon::executeQuery("SELECT %d", i);
    }
    else if (what == "cursor")
    {
        VorzoPgCursor cursor("SELECT g FROM b.rows LIMIT %d", n);
        while (cursor.next())
            cursor.getDatum(1);
    }
    else
        throw PgTestFailure{"unknown benchmark " + what};
    return Float8GetDatum(since(start));
}
} // namespace

extern "C" {
PG_FUNCTION_INFO_V1(vorzo_test_bench);
PGDLLEXPORT Datum vorzo_test_bench(PG_FUNCTION_ARGS);
}

Datum vorzo_test_bench(PG_FUNCTION_ARGS)
{
    return pgTestStep(benchStep, fcinfo);
}
