// Row-by-row molecule matching: substructure, SMARTS, exact and tautomer
// matching, similarity, gross formula and mass comparisons of one target
// against one query, the operator procedures over the query types, and the
// input and output of the mass type. The calls at one call site share its
// core session and prepare their query once.
#include <cstring>

#include "pg_am/pg_match_handler.h"
#include "pg_common/vorzo_pg_text_reader.h"
#include "pg_core/vorzo_pg_sulvo_search_engine.h"
#include "search_core/sulvo_convert_c.h"
#include "search_core/sulvo_core_c.h"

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
// type it prepares. The similarity and gross formula searches use it too.
class _SulvoContextHandler : public MatchContextHandler<_SulvoContextHandler>
{
public:
    using MatchContextHandler::MatchContextHandler;

    static constexpr bool MOLECULE = true;
    static constexpr const char* NOUN = "molecule";
    static constexpr const char* NAME_EQUALS = "name =";

    static int setupMatch(const char* type, const char* query, const char* options)
    {
        return sulvoSetupMatch(type, query, options);
    }
    static int matchTarget(const char* bytes, int length)
    {
        return sulvoMatchTarget(bytes, length);
    }

    // The core compares formulas in the gross search: the target becomes its
    // gross formula, copied out of the core's result buffer before the next
    // call. A target the index would leave out is rejected; any other
    // failure (a timeout) ends the statement, as in the other matches.
    bool matchedTarget(EntryReport& report, const char* bytes, int length, bool binary, Array<char>& buffer,
                       const char*& matched, int& matched_length)
    {
        if (_type != SEARCH_GROSS)
            return true;
        const char* formula = nullptr;
        int result = sulvoTargetGross(bytes, length, &formula);
        if (result < 0)
            failedTarget(report, bytes, length, binary);
        if (result == 0)
        {
            Array<char> message;
            formatText(message, "%s: %s", "vorzo.gross", vorzoGetWarning());
            warnAboutTarget(message.ptr(), bytes, length, binary);
            return false;
        }
        buffer.readString(formula, true);
        matched = buffer.ptr();
        matched_length = buffer.size() - 1;
        return true;
    }
};

namespace
{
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

// Whether the target's score lies within [minimum, maximum]. A crossed
// range (or a NaN bound) is refused as the index scan refuses it, so that
// both plans give the same answer.
Datum similarityRange(FunctionCallInfo fcinfo, EntryReport& report, float minimum, float maximum, Datum query,
                      Datum target, Datum options, bool target_binary)
{
    SulvoPgSearchEngine::checkSimBounds(minimum, maximum);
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
// strictly. A target that can not be loaded or fails the consistency
// check gives a WARNING and NULL, as in the other matches (an index scan
// leaves such a row out); any other failure is an ERROR.
Datum massMatch(FunctionCallInfo fcinfo, EntryReport& report, bool less)
{
    VorzoPgCommon::VorzoCallSite::enter(fcinfo);

    // The reader of the index's mass scans, so that both read a bound
    // alike and refuse the same texts.
    const char* bound_text = (const char*)PG_GETARG_POINTER(1);
    float bound = withSqlState(ERRCODE_INVALID_TEXT_REPRESENTATION,
                               [&] { return VorzoPgTextReader::readMassBound(bound_text); });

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
        throw coreFailure(VorzoPgError("%s: %s", "mass matcher: error while calculating mass", vorzoGetError()));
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

namespace
{
using Handler = _SulvoContextHandler;
} // namespace

// Each entry point gives SQL NULL for a NULL argument before anything else,
// also where a declaration without STRICT lets one through.

Datum _sub_internal(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_sub_internal",
                    [fcinfo](EntryReport& report) { return internalMatch<Handler>(fcinfo, report, SEARCH_SUB); });
}

Datum _smarts_internal(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_smarts_internal",
                    [fcinfo](EntryReport& report) { return internalMatch<Handler>(fcinfo, report, SEARCH_SMARTS); });
}

Datum _exact_internal(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("_exact_internal",
                    [fcinfo](EntryReport& report) { return internalMatch<Handler>(fcinfo, report, SEARCH_EXACT); });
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
    return runEntry("matchsub",
                    [fcinfo](EntryReport& report) { return operatorMatch<Handler>(fcinfo, report, SEARCH_SUB); });
}

Datum matchexact(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchexact",
                    [fcinfo](EntryReport& report) { return operatorMatch<Handler>(fcinfo, report, SEARCH_EXACT); });
}

Datum matchsmarts(PG_FUNCTION_ARGS)
{
    if (anyArgumentNull(fcinfo))
        PG_RETURN_NULL();
    return runEntry("matchsmarts",
                    [fcinfo](EntryReport& report) { return operatorMatch<Handler>(fcinfo, report, SEARCH_SMARTS); });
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
