// The test library's entry points: the module magic of the test library
// comes from the server-layer objects; here are the group runner and the
// frame that turns an escaped failure into a server ERROR once every test
// object is gone.
#include <cstring>
#include <exception>

#include "pg_am/pg_vorzo_server.h"
#include "test_library/pg_test.h"

std::string pgTestWhere(const char* file, int line)
{
    const char* base = strrchr(file, '/');
    return std::string(base != nullptr ? base + 1 : file) + ":" + std::to_string(line) + ": ";
}

namespace
{
// Runs body; its failure text lands in message. No object of the body is
// alive when this returns.
template <typename Body>
bool runTestBody(Body&& body, char* message, size_t size)
{
    try
    {
        body();
        return true;
    }
    catch (PgTestFailure& failure)
    {
        snprintf(message, size, "%s", failure.text.c_str());
    }
    catch (tarvic::Exception& e)
    {
        snprintf(message, size, "escaped toolkit error: %s", e.message());
    }
    catch (std::exception& e)
    {
        snprintf(message, size, "escaped exception: %s", e.what());
    }
    catch (...)
    {
        snprintf(message, size, "escaped unknown exception");
    }
    return false;
}
// Runs body in a subtransaction that is rolled back afterwards: checks that
// catch server errors on purpose leave pins, cache references and SPI
// connections behind, which the rollback releases as the abort of a failed
// statement would.
template <typename Body>
bool pgTestIsolated(Body&& body, char* message, size_t size)
{
    MemoryContext context = CurrentMemoryContext;
    ResourceOwner owner = CurrentResourceOwner;
    BeginInternalSubTransaction(NULL);
    MemoryContextSwitchTo(context);
    bool ok = runTestBody(body, message, size);
    RollbackAndReleaseCurrentSubTransaction();
    MemoryContextSwitchTo(context);
    CurrentResourceOwner = owner;
    return ok;
}
} // namespace

// Isolated as the groups are, for the steps that keep no state.
Datum pgTestIsolatedStep(Datum (*step)(FunctionCallInfo), FunctionCallInfo fcinfo)
{
    char message[2048];
    Datum result = 0;
    if (!pgTestIsolated([&] { result = step(fcinfo); }, message, sizeof(message)))
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("%s", message)));
    return result;
}

extern "C" {
PG_FUNCTION_INFO_V1(vorzo_test_run);
PGDLLEXPORT Datum vorzo_test_run(PG_FUNCTION_ARGS);
}

// Runs one named group; ERROR naming the failed check, else 'ok'.
Datum vorzo_test_run(PG_FUNCTION_ARGS)
{
    char* name = text_to_cstring(PG_GETARG_TEXT_PP(0));
    const PgTestGroup* group = pgTestFindGroup(name);
    if (group == nullptr)
        ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE), errmsg("no test group \"%s\"", name)));
    char message[2048];
    if (!pgTestIsolated([group] { group->run(); }, message, sizeof(message)))
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("test group %s: %s", name, message)));
    PG_RETURN_TEXT_P(cstring_to_text("ok"));
}

// Shared by the test functions that run one step: the body's result, or an
// ERROR carrying the escaped message.
Datum pgTestStep(Datum (*step)(FunctionCallInfo), FunctionCallInfo fcinfo)
{
    char message[2048];
    Datum result = 0;
    if (!runTestBody([&] { result = step(fcinfo); }, message, sizeof(message)))
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("%s", message)));
    return result;
}
