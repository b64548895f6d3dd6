// MatchContextHandler: the steps the molecule and reaction row-by-row
// matches share (prepare the query once per call site, match the target,
// report a rejected target), and the entry-point steps around it. Each side
// derives its named handler from it and supplies its core calls, the noun
// its messages use and the step that turns a target into what is matched.
#pragma once

#include "base/array.h"
#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_entry.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_data_processing.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text.h"
#include "pg_core/vorzo_pg_call_site.h"
#include "pg_core/vorzo_pg_core_failure.h"
#include "search_core/vorzo_core_c.h"

namespace vorzo_pg
{

// Side supplies:
//   static const bool MOLECULE;                 which search type names
//   static const char* const NOUN;              "molecule" / "a reaction"
//   static const char* const NAME_EQUALS;       how a warning shows the name
//   static int setupMatch(type, query, options) and
//   static int matchTarget(bytes, length)      the core's calls
//   bool matchedTarget(report, bytes, length, binary, buffer, matched,
//                      matched_length)
//       the target as the core compares it; false (WARNING reported) when
//       the core rejects the target, failedTarget when it fails otherwise.
template <typename Side> class MatchContextHandler
{
public:
    MatchContextHandler(int type, FunctionCallInfo fcinfo)
        : _type(type), _site(VorzoPgCommon::VorzoCallSite::enter(fcinfo))
    {
        VorzoPgCommon::getSearchTypeString(type, _typeName, Side::MOLECULE);
    }

    // Prepares the query and matches the target (text or bytea): 1 match,
    // 0 none, negative when the target could not be matched (a WARNING has
    // been reported). A query that cannot be prepared throws VorzoPgError,
    // with the query as the detail of the call's ERROR and the SQLSTATE of
    // what the core failed on. options may be the null datum (the gross
    // formula search reads none).
    int matchInternal(Datum query_datum, Datum target_datum, Datum options_datum, EntryReport& report,
                      bool target_binary)
    {
        VorzoPgText query(query_datum);
        VorzoPgText target(target_datum);
        VorzoPgText options(options_datum);
        const char* type = _typeName.ptr();

        if (_site.prepare(Side::setupMatch, type, query, options) < 0)
        {
            int query_length = 0;
            const char* query_bytes = query.getText(query_length);
            setErrorDetail(report, "query: ", query_bytes, query_length, false);
            throw coreFailure(VorzoPgError("Error while vorzo%s loading %s: %s", type, Side::NOUN, vorzoGetError()));
        }

        int length = 0;
        const char* bytes = target.getText(length);
        POOLED_LOCAL(tarvic::Array<char>, buffer);
        const char* matched = bytes;
        int matched_length = length;
        if (!static_cast<Side*>(this)->matchedTarget(report, bytes, length, target_binary, buffer, matched,
                                                     matched_length))
            return -1;

        int result = Side::matchTarget(matched, matched_length);
        // Only a target the core rejected is a row to skip; any other failure
        // (a timeout among them) says nothing about the target and ends the
        // statement, so that no row is left out silently.
        if (result < -1)
            failedTarget(report, bytes, length, target_binary);
        if (result < 0)
        {
            buffer.readString(vorzoGetWarning(), true);
            warnTarget(bytes, length, target_binary, type, buffer.ptr());
        }
        return result;
    }

    // The WARNING about a target the core rejected, naming the search type
    // and the target's name when it carries one.
    static void warnTarget(const char* bytes, int length, bool binary, const char* type, const char* warning)
    {
        tarvic::Array<char> name;
        const char* found = vorzoGetNameCore(bytes, length);
        if (found != nullptr && found[0] != 0)
            shownName(name, found);
        tarvic::Array<char> message;
        if (name.size() > 0)
            VorzoPgCommon::formatText(message, "warning while vorzo%s loading %s with %s'%s': %s", type, Side::NOUN,
                                      Side::NAME_EQUALS, name.ptr(), warning);
        else
            VorzoPgCommon::formatText(message, "warning while vorzo%s loading %s: %s", type, Side::NOUN, warning);
        warnAboutTarget(message.ptr(), bytes, length, binary);
    }

protected:
    // The ERROR of a target whose match failed for another reason than the
    // target itself, with the target as the detail of the call's ERROR.
    [[noreturn]] void failedTarget(EntryReport& report, const char* bytes, int length, bool binary)
    {
        setErrorDetail(report, "target: ", bytes, length, binary);
        throw coreFailure(
            VorzoPgError("Error while vorzo%s matching %s: %s", _typeName.ptr(), Side::NOUN, vorzoGetError()));
    }

    int _type;

private:
    VorzoPgCommon::VorzoCallSite& _site;
    tarvic::Array<char> _typeName;
};

// The boolean result of a match: SQL NULL for a target that could not be
// matched.
inline Datum matchResult(FunctionCallInfo fcinfo, int result)
{
    if (result < 0)
    {
        fcinfo->isnull = true;
        return (Datum)0;
    }
    return BoolGetDatum(result > 0);
}

// One match by the handler H of the given search type.
template <typename H>
Datum structureMatch(FunctionCallInfo fcinfo, EntryReport& report, int type, Datum query, Datum target, Datum options,
                     bool target_binary)
{
    H handler(type, fcinfo);
    int result = handler.matchInternal(query, target, options, report, target_binary);
    return matchResult(fcinfo, result);
}

// The internal match functions: (query, target, options).
template <typename H> Datum internalMatch(FunctionCallInfo fcinfo, EntryReport& report, int type)
{
    return structureMatch<H>(fcinfo, report, type, PG_GETARG_DATUM(0), PG_GETARG_DATUM(1), PG_GETARG_DATUM(2),
                             argumentIsBytea(fcinfo, 1));
}

// The operator procedures: (target, (query, options)). A query value with a
// NULL field gives SQL NULL.
template <typename H> Datum operatorMatch(FunctionCallInfo fcinfo, EntryReport& report, int type)
{
    Datum fields[2];
    if (!readQueryFields(fcinfo, 1, fields, 2))
    {
        fcinfo->isnull = true;
        return (Datum)0;
    }
    return structureMatch<H>(fcinfo, report, type, fields[0], PG_GETARG_DATUM(0), fields[1],
                             argumentIsBytea(fcinfo, 0));
}

} // namespace vorzo_pg
