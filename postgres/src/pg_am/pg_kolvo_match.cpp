// Row-by-row reaction matching: reaction substructure, SMARTS and exact
// matching of one target against one query, and the operator procedures
// over the reaction query types. The calls at one call site share its core
// session and prepare their query once.
#include "base/array.h"
#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_entry.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_data_processing.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text.h"
#include "pg_core/vorzo_pg_call_site.h"
#include "search_core/kolvo_core_c.h"
#include "search_core/vorzo_core_c.h"

using namespace tarvic;
using namespace vorzo_pg;
using VorzoPgCommon::formatText;

extern "C" {
PG_FUNCTION_INFO_V1(_rsub_internal);
PGDLLEXPORT Datum _rsub_internal(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_rsmarts_internal);
PGDLLEXPORT Datum _rsmarts_internal(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_rexact_internal);
PGDLLEXPORT Datum _rexact_internal(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(matchrsub);
PGDLLEXPORT Datum matchrsub(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(matchrsmarts);
PGDLLEXPORT Datum matchrsmarts(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(matchrexact);
PGDLLEXPORT Datum matchrexact(PG_FUNCTION_ARGS);
}

namespace
{
// Reaction strategy numbers of the index, which name the core's search
// types.
const int SEARCH_RSUB = 1;
const int SEARCH_REXACT = 2;
const int SEARCH_RSMARTS = 3;
} // namespace

// One reaction match call in the session of its call site, with the search
// type it prepares.
class _KolvoContextHandler
{
public:
    _KolvoContextHandler(int type, FunctionCallInfo fcinfo)
        : _site(VorzoPgCommon::VorzoCallSite::enter(fcinfo)), _type(type)
    {
        VorzoPgCommon::getSearchTypeString(type, _typeName, false);
    }

    // As the molecule handler's: 1 match, 0 none, negative when the target
    // could not be matched (WARNING reported); a query that cannot be
    // prepared throws VorzoPgError with the query as the ERROR's detail.
    int matchInternal(Datum query_datum, Datum target_datum, Datum options_datum, EntryReport& report,
                      bool target_binary);

private:
    VorzoPgCommon::VorzoCallSite& _site;
    int _type;
    Array<char> _typeName;
};

int _KolvoContextHandler::matchInternal(Datum query_datum, Datum target_datum, Datum options_datum, EntryReport& report,
                                        bool target_binary)
{
    VorzoPgText query(query_datum);
    VorzoPgText target(target_datum);
    VorzoPgText options(options_datum);
    const char* type = _typeName.ptr();

    if (_site.prepare(kolvoSetupMatch, type, query, options) < 0)
    {
        int query_length = 0;
        const char* query_bytes = query.getText(query_length);
        setErrorDetail(report, "query: ", query_bytes, query_length, false);
        throw VorzoPgError("Error while vorzo%s loading a reaction: %s", type, vorzoGetError());
    }

    int length = 0;
    const char* bytes = target.getText(length);
    int result = kolvoMatchTarget(bytes, length);
    // Only a rejected target is a row to skip; any other failure (a timeout
    // among them) ends the statement.
    if (result < -1)
    {
        setErrorDetail(report, "target: ", bytes, length, target_binary);
        throw VorzoPgError("Error while vorzo%s matching a reaction: %s", type, vorzoGetError());
    }
    if (result < 0)
    {
        POOLED_LOCAL(Array<char>, warning);
        warning.readString(vorzoGetWarning(), true);
        Array<char> name;
        const char* found = vorzoGetNameCore(bytes, length);
        if (found != nullptr && found[0] != 0)
            shownName(name, found);
        Array<char> message;
        if (name.size() > 0)
            formatText(message, "warning while vorzo%s loading a reaction with name='%s': %s", type, name.ptr(),
                       warning.ptr());
        else
            formatText(message, "warning while vorzo%s loading a reaction: %s", type, warning.ptr());
        warnAboutTarget(message.ptr(), bytes, length, target_binary);
    }
    return result;
}

namespace
{
Datum matchResult(FunctionCallInfo fcinfo, int result)
{
    if (result < 0)
    {
        fcinfo->isnull = true;
        return (Datum)0;
    }
    return BoolGetDatum(result > 0);
}

// _rsub_internal, _rsmarts_internal, _rexact_internal: (query, target,
// options).
Datum internalMatch(FunctionCallInfo fcinfo, EntryReport& report, int type)
{
    _KolvoContextHandler handler(type, fcinfo);
    int result = handler.matchInternal(PG_GETARG_DATUM(0), PG_GETARG_DATUM(1), PG_GETARG_DATUM(2), report,
                                       argumentIsBytea(fcinfo, 1));
    return matchResult(fcinfo, result);
}

// The operator procedures: (target, (query, options)).
Datum operatorMatch(FunctionCallInfo fcinfo, EntryReport& report, int type)
{
    Datum fields[2];
    if (!readQueryFields(fcinfo, 1, fields, 2))
    {
        fcinfo->isnull = true;
        return (Datum)0;
    }
    _KolvoContextHandler handler(type, fcinfo);
    int result = handler.matchInternal(fields[0], PG_GETARG_DATUM(0), fields[1], report, argumentIsBytea(fcinfo, 0));
    return matchResult(fcinfo, result);
}
} // namespace

// Each entry point gives SQL NULL for a NULL argument before anything else,
// also where a declaration without STRICT lets one through.

Datum _rsub_internal(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_rsub_internal",
                    [fcinfo](EntryReport& report) { return internalMatch(fcinfo, report, SEARCH_RSUB); });
}

Datum _rsmarts_internal(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_rsmarts_internal",
                    [fcinfo](EntryReport& report) { return internalMatch(fcinfo, report, SEARCH_RSMARTS); });
}

Datum _rexact_internal(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_rexact_internal",
                    [fcinfo](EntryReport& report) { return internalMatch(fcinfo, report, SEARCH_REXACT); });
}

Datum matchrsub(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchrsub", [fcinfo](EntryReport& report) { return operatorMatch(fcinfo, report, SEARCH_RSUB); });
}

Datum matchrsmarts(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchrsmarts",
                    [fcinfo](EntryReport& report) { return operatorMatch(fcinfo, report, SEARCH_RSMARTS); });
}

Datum matchrexact(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchrexact",
                    [fcinfo](EntryReport& report) { return operatorMatch(fcinfo, report, SEARCH_REXACT); });
}
