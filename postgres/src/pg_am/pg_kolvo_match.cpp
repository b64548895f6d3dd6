// Row-by-row reaction matching: reaction substructure, SMARTS and exact
// matching of one target against one query, and the operator procedures
// over the reaction query types. The calls at one call site share its core
// session and prepare their query once.
#include "pg_am/pg_match_handler.h"
#include "search_core/kolvo_core_c.h"

using namespace tarvic;
using namespace vorzo_pg;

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
// type it prepares; the target is matched as it stands.
class _KolvoContextHandler : public MatchContextHandler<_KolvoContextHandler>
{
public:
    using MatchContextHandler::MatchContextHandler;

    static constexpr bool MOLECULE = false;
    static constexpr const char* NOUN = "a reaction";
    static constexpr const char* NAME_EQUALS = "name=";

    static int setupMatch(const char* type, const char* query, const char* options)
    {
        return kolvoSetupMatch(type, query, options);
    }
    static int matchTarget(const char* bytes, int length)
    {
        return kolvoMatchTarget(bytes, length);
    }
    bool matchedTarget(EntryReport&, const char*, int, bool, Array<char>&, const char*&, int&)
    {
        return true;
    }
};

namespace
{
using Handler = _KolvoContextHandler;
} // namespace

// Each entry point gives SQL NULL for a NULL argument before anything else,
// also where a declaration without STRICT lets one through.

Datum _rsub_internal(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_rsub_internal",
                    [fcinfo](EntryReport& report) { return internalMatch<Handler>(fcinfo, report, SEARCH_RSUB); });
}

Datum _rsmarts_internal(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_rsmarts_internal",
                    [fcinfo](EntryReport& report) { return internalMatch<Handler>(fcinfo, report, SEARCH_RSMARTS); });
}

Datum _rexact_internal(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_rexact_internal",
                    [fcinfo](EntryReport& report) { return internalMatch<Handler>(fcinfo, report, SEARCH_REXACT); });
}

Datum matchrsub(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchrsub",
                    [fcinfo](EntryReport& report) { return operatorMatch<Handler>(fcinfo, report, SEARCH_RSUB); });
}

Datum matchrsmarts(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchrsmarts",
                    [fcinfo](EntryReport& report) { return operatorMatch<Handler>(fcinfo, report, SEARCH_RSMARTS); });
}

Datum matchrexact(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchrexact",
                    [fcinfo](EntryReport& report) { return operatorMatch<Handler>(fcinfo, report, SEARCH_REXACT); });
}
