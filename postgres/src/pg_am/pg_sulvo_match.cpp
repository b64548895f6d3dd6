// Row-by-row molecule matching: substructure, SMARTS, exact and tautomer
// matching, similarity, gross formula and mass comparisons of one target
// against one query, the operator procedures over the query types, and the
// input and output of the mass type. The calls at one call site share its
// core session and prepare their query once.
#include <cstring>

#include "base/array.h"
#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_entry.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_data_processing.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text.h"
#include "pg_common/vorzo_pg_text_reader.h"
#include "pg_core/vorzo_pg_call_site.h"
#include "search_core/sulvo_convert_c.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/vorzo_core_c.h"

using namespace tarvic;
using namespace vorzo_pg;
using VorzoPgCommon::formatText;

extern "C" {
PG_FUNCTION_INFO_V1(_sub_internal);
PGDLLEXPORT Datum _sub_internal(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_smarts_internal);
PGDLLEXPORT Datum _smarts_internal(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_exact_internal);
PGDLLEXPORT Datum _exact_internal(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(getsimilarity);
PGDLLEXPORT Datum getsimilarity(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_sim_internal);
PGDLLEXPORT Datum _sim_internal(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_gross_internal);
PGDLLEXPORT Datum _gross_internal(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_match_mass_less);
PGDLLEXPORT Datum _match_mass_less(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_match_mass_great);
PGDLLEXPORT Datum _match_mass_great(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_mass_in);
PGDLLEXPORT Datum _mass_in(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_mass_out);
PGDLLEXPORT Datum _mass_out(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(matchsub);
PGDLLEXPORT Datum matchsub(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(matchexact);
PGDLLEXPORT Datum matchexact(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(matchsmarts);
PGDLLEXPORT Datum matchsmarts(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(matchgross);
PGDLLEXPORT Datum matchgross(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(matchsim);
PGDLLEXPORT Datum matchsim(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(matchmassless);
PGDLLEXPORT Datum matchmassless(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(matchmassgreat);
PGDLLEXPORT Datum matchmassgreat(PG_FUNCTION_ARGS);
}

namespace
{
// Molecule strategy numbers of the index, which name the core's search
// types.
const int SEARCH_SUB = 1;
const int SEARCH_EXACT = 2;
const int SEARCH_SMARTS = 3;
const int SEARCH_GROSS = 4;
const int SEARCH_SIM = 7;
} // namespace

// One molecule match call in the session of its call site, with the search
// type it prepares.
class _SulvoContextHandler
{
public:
    _SulvoContextHandler(int type, FunctionCallInfo fcinfo)
        : _site(VorzoPgCommon::VorzoCallSite::enter(fcinfo)), _type(type)
    {
        VorzoPgCommon::getSearchTypeString(type, _typeName, true);
    }

    // Prepares the query and matches the target (text or bytea): 1 match,
    // 0 none, negative when the target could not be matched (a WARNING has
    // been reported). A query that cannot be prepared throws VorzoPgError,
    // with the query as the detail of the call's ERROR. options may be the
    // null datum (the gross formula search reads none).
    int matchInternal(Datum query_datum, Datum target_datum, Datum options_datum, EntryReport& report,
                      bool target_binary);

    // The WARNING about a target the core rejected, naming the search type
    // and the target's name when it carries one.
    static void warnTarget(const char* bytes, int length, bool binary, const char* type, const char* warning);

private:
    VorzoPgCommon::VorzoCallSite& _site;
    int _type;
    Array<char> _typeName;
};

int _SulvoContextHandler::matchInternal(Datum query_datum, Datum target_datum, Datum options_datum, EntryReport& report,
                                        bool target_binary)
{
    VorzoPgText query(query_datum);
    VorzoPgText target(target_datum);
    VorzoPgText options(options_datum);
    const char* type = _typeName.ptr();

    if (_site.prepare(sulvoSetupMatch, type, query, options) < 0)
    {
        int query_length = 0;
        const char* query_bytes = query.getText(query_length);
        setErrorDetail(report, "query: ", query_bytes, query_length, false);
        throw VorzoPgError("Error while vorzo%s loading molecule: %s", type, vorzoGetError());
    }

    int length = 0;
    const char* bytes = target.getText(length);
    POOLED_LOCAL(Array<char>, buffer);
    const char* matched = bytes;
    int matched_length = length;
    if (_type == SEARCH_GROSS)
    {
        // The core compares formulas: the target becomes its gross formula,
        // copied out of the core's result buffer before the next call.
        const char* formula = sulvoGross(bytes, length);
        if (formula == nullptr)
        {
            Array<char> message;
            formatText(message, "%s: %s", "vorzo.gross", vorzoGetError());
            warnAboutTarget(message.ptr(), bytes, length, target_binary);
            return -1;
        }
        buffer.readString(formula, true);
        matched = buffer.ptr();
        matched_length = buffer.size() - 1;
    }

    int result = sulvoMatchTarget(matched, matched_length);
    // Only a target the core rejected is a row to skip; any other failure
    // (a timeout among them) says nothing about the target and ends the
    // statement, so that no row is left out silently.
    if (result < -1)
    {
        setErrorDetail(report, "target: ", bytes, length, target_binary);
        throw VorzoPgError("Error while vorzo%s matching molecule: %s", type, vorzoGetError());
    }
    if (result < 0)
    {
        buffer.readString(vorzoGetWarning(), true);
        warnTarget(bytes, length, target_binary, _typeName.ptr(), buffer.ptr());
    }
    return result;
}

void _SulvoContextHandler::warnTarget(const char* bytes, int length, bool binary, const char* type,
                                      const char* warning)
{
    Array<char> name;
    const char* found = vorzoGetNameCore(bytes, length);
    if (found != nullptr && found[0] != 0)
        shownName(name, found);
    Array<char> message;
    if (name.size() > 0)
        formatText(message, "warning while vorzo%s loading molecule with name ='%s': %s", type, name.ptr(), warning);
    else
        formatText(message, "warning while vorzo%s loading molecule: %s", type, warning);
    warnAboutTarget(message.ptr(), bytes, length, binary);
}

namespace
{
// The boolean result of a match: SQL NULL for a target that could not be
// matched.
Datum matchResult(FunctionCallInfo fcinfo, int result)
{
    if (result < 0)
    {
        fcinfo->isnull = true;
        return (Datum)0;
    }
    return BoolGetDatum(result > 0);
}

Datum structureMatch(FunctionCallInfo fcinfo, EntryReport& report, int type, Datum query, Datum target, Datum options)
{
    _SulvoContextHandler handler(type, fcinfo);
    int result = handler.matchInternal(query, target, options, report, argumentIsBytea(fcinfo, 0));
    return matchResult(fcinfo, result);
}

// _sub_internal, _smarts_internal, _exact_internal: (query, target, options).
Datum internalMatch(FunctionCallInfo fcinfo, EntryReport& report, int type)
{
    _SulvoContextHandler handler(type, fcinfo);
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
    return structureMatch(fcinfo, report, type, fields[0], PG_GETARG_DATUM(0), fields[1]);
}

// The similarity score of the target, or SQL NULL.
Datum similarityScore(FunctionCallInfo fcinfo, EntryReport& report)
{
    _SulvoContextHandler handler(SEARCH_SIM, fcinfo);
    int result = handler.matchInternal(PG_GETARG_DATUM(1), PG_GETARG_DATUM(0), PG_GETARG_DATUM(2), report,
                                       argumentIsBytea(fcinfo, 0));
    if (result < 0)
    {
        fcinfo->isnull = true;
        return (Datum)0;
    }
    float score = 0;
    sulvoSimilarityGetScore(&score);
    return Float4GetDatum(score);
}

// Whether the target's score lies within [minimum, maximum].
Datum similarityRange(FunctionCallInfo fcinfo, EntryReport& report, float minimum, float maximum, Datum query,
                      Datum target, Datum options, bool target_binary)
{
    _SulvoContextHandler handler(SEARCH_SIM, fcinfo);
    float score = 0;
    int result = handler.matchInternal(query, target, options, report, target_binary);
    if (result < 0)
    {
        fcinfo->isnull = true;
        return (Datum)0;
    }
    if (result > 0)
        sulvoSimilarityGetScore(&score);
    return BoolGetDatum(score <= maximum && score >= minimum);
}

// The gross formula query is the sign, one blank and the formula.
Datum grossMatch(FunctionCallInfo fcinfo, EntryReport& report, Datum sign, Datum formula, Datum target,
                 bool target_binary)
{
    VorzoPgText sign_text(sign);
    VorzoPgText formula_text(formula);
    int sign_length = 0;
    int formula_length = 0;
    const char* sign_bytes = sign_text.getText(sign_length);
    const char* formula_bytes = formula_text.getText(formula_length);
    POOLED_LOCAL(Array<char>, query);
    query.copy(sign_bytes, sign_length);
    query.push(' ');
    query.concat(formula_bytes, formula_length);
    VorzoPgText query_text;
    query_text.initFromArray(query);

    _SulvoContextHandler handler(SEARCH_GROSS, fcinfo);
    int result = handler.matchInternal(query_text.getDatum(), target, (Datum)0, report, target_binary);
    return matchResult(fcinfo, result);
}

// The mass comparisons: the target's molecular weight against the bound,
// strictly. A target that can not be loaded gives a WARNING and NULL, as
// in the other matches (an index scan leaves such a row out); any other
// failure is an ERROR.
Datum massMatch(FunctionCallInfo fcinfo, EntryReport& report, bool less)
{
    VorzoPgCommon::VorzoCallSite::enter(fcinfo);

    const char* bound_text = (const char*)PG_GETARG_POINTER(1);
    float bound = 0;
    {
        // The reader of the index's mass scans, so that both read a bound
        // alike, with the scanner's rules and messages.
        VorzoPgTextReader reader(bound_text, (int)strlen(bound_text));
        setErrorDetail(report, "mass: ", bound_text, (int)strlen(bound_text), false);
        bound = reader.readFloat();
        report.detail[0] = 0;
    }

    VorzoPgText target(PG_GETARG_DATUM(0));
    int length = 0;
    const char* bytes = target.getText(length);
    float mass = 0;
    int result = sulvoMass(bytes, length, nullptr, &mass);
    if (result == 0)
    {
        POOLED_LOCAL(Array<char>, warning);
        warning.readString(vorzoGetWarning(), true);
        _SulvoContextHandler::warnTarget(bytes, length, argumentIsBytea(fcinfo, 0), "MASS", warning.ptr());
        fcinfo->isnull = true;
        return (Datum)0;
    }
    if (result < 0)
    {
        setErrorDetail(report, "target: ", bytes, length, argumentIsBytea(fcinfo, 0));
        throw VorzoPgError("%s: %s", "mass matcher: error while calculating mass", vorzoGetError());
    }
    return BoolGetDatum(less ? mass < bound : mass > bound);
}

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

// Each entry point gives SQL NULL for a NULL argument before anything else,
// also where a declaration without STRICT lets one through.

Datum _sub_internal(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_sub_internal",
                    [fcinfo](EntryReport& report) { return internalMatch(fcinfo, report, SEARCH_SUB); });
}

Datum _smarts_internal(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_smarts_internal",
                    [fcinfo](EntryReport& report) { return internalMatch(fcinfo, report, SEARCH_SMARTS); });
}

Datum _exact_internal(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_exact_internal",
                    [fcinfo](EntryReport& report) { return internalMatch(fcinfo, report, SEARCH_EXACT); });
}

// getsimilarity(target, query, options): the target comes first.
Datum getsimilarity(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("getsimilarity", [fcinfo](EntryReport& report) { return similarityScore(fcinfo, report); });
}

// _sim_internal(minimum, maximum, query, target, options).
Datum _sim_internal(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    float minimum = PG_GETARG_FLOAT4(0);
    float maximum = PG_GETARG_FLOAT4(1);
    return runEntry("_sim_internal", [fcinfo, minimum, maximum](EntryReport& report) {
        return similarityRange(fcinfo, report, minimum, maximum, PG_GETARG_DATUM(2), PG_GETARG_DATUM(3),
                               PG_GETARG_DATUM(4), argumentIsBytea(fcinfo, 3));
    });
}

// _gross_internal(sign, formula, target).
Datum _gross_internal(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_gross_internal", [fcinfo](EntryReport& report) {
        return grossMatch(fcinfo, report, PG_GETARG_DATUM(0), PG_GETARG_DATUM(1), PG_GETARG_DATUM(2),
                          argumentIsBytea(fcinfo, 2));
    });
}

Datum _match_mass_less(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_match_mass_less",
                    [fcinfo](EntryReport& report) { return massMatch(fcinfo, report, true); });
}

Datum _match_mass_great(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_match_mass_great",
                    [fcinfo](EntryReport& report) { return massMatch(fcinfo, report, false); });
}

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

// The operator procedures: (target text, query value). A query value with
// a NULL field gives SQL NULL like a NULL argument.

Datum matchsub(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchsub", [fcinfo](EntryReport& report) { return operatorMatch(fcinfo, report, SEARCH_SUB); });
}

Datum matchexact(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchexact",
                    [fcinfo](EntryReport& report) { return operatorMatch(fcinfo, report, SEARCH_EXACT); });
}

Datum matchsmarts(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchsmarts",
                    [fcinfo](EntryReport& report) { return operatorMatch(fcinfo, report, SEARCH_SMARTS); });
}

Datum matchgross(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchgross", [fcinfo](EntryReport& report) {
        Datum fields[2];
        if (!readQueryFields(fcinfo, 1, fields, 2))
        {
            fcinfo->isnull = true;
            return (Datum)0;
        }
        return grossMatch(fcinfo, report, fields[0], fields[1], PG_GETARG_DATUM(0), argumentIsBytea(fcinfo, 0));
    });
}

Datum matchsim(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchsim", [fcinfo](EntryReport& report) {
        Datum fields[4];
        if (!readQueryFields(fcinfo, 1, fields, 4))
        {
            fcinfo->isnull = true;
            return (Datum)0;
        }
        return similarityRange(fcinfo, report, DatumGetFloat4(fields[0]), DatumGetFloat4(fields[1]), fields[2],
                               PG_GETARG_DATUM(0), fields[3], argumentIsBytea(fcinfo, 0));
    });
}

Datum matchmassless(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchmassless",
                    [fcinfo](EntryReport& report) { return massMatch(fcinfo, report, true); });
}

Datum matchmassgreat(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchmassgreat",
                    [fcinfo](EntryReport& report) { return massMatch(fcinfo, report, false); });
}
