// SulvoPgSearchEngine: exact, tautomer exact, gross formula and mass scans,
// each one statement over the index's shadow tables read through a cursor.
#include <cfloat>
#include <cstring>

#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_data_processing.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text_reader.h"
#include "pg_core/vorzo_pg_core_calls.h"
#include "pg_core/vorzo_pg_shadow_queries.h"
#include "pg_core/vorzo_pg_sulvo_search_engine.h"

using namespace tarvic;
using VorzoPgCommon::formatText;
using vorzo_pg::guarded;

namespace
{
// Plain substring search that folds only the ASCII letters a to z, so the result does not depend
// on the locale. The word is found inside longer words too: "tau" and "xTauy" both contain "TAU".
// An empty text gives false.
bool containsIgnoreCase(const char* text, const char* word)
{
    size_t n = strlen(word);
    for (const char* p = text; *p != 0; p++)
    {
        size_t i = 0;
        // The test for the zero byte keeps the comparison inside the text: for "TA" against "TAU"
        // it stops at i = 2, which is less than n = 3, so there is no match.
        for (; i < n && p[i] != 0; i++)
        {
            char a = p[i], b = word[i];
            if (a >= 'a' && a <= 'z')
                a = (char)(a - 'a' + 'A');
            if (b >= 'a' && b <= 'z')
                b = (char)(b - 'a' + 'A');
            if (a != b)
                break;
        }
        if (i == n)
            return true;
    }
    return false;
}

// Turns the core's three-way answer into a flag: negative throws, zero is false, positive is true.
// The type is signed char because plain char is unsigned on some platforms, where the test for a
// negative answer would never hold.
void needComponentMatching(bool& need)
{
    signed char answer = sulvoExactNeedComponentMatching();
    if (answer < 0)
        throw VorzoPgError("%s: %s", "molecule search engine: error while getting need matching", vorzoGetError());
    need = answer > 0;
}
} // namespace

void SulvoPgSearchEngine::_prepareExactSearch(void* scan)
{
    int keys = _keyCount(scan);
    if (keys != 1)
        throw VorzoPgError("molecule search engine: unsupported condition number '%d': if you want to search several "
                           "queries please use 'matchExact'  for a secondary condition",
                           keys);
    profilingTimerStart(timer, "sulvo_pg.prepare_exact_search");
    POOLED_LOCAL(Array<char>, search_type);
    POOLED_LOCAL(Array<char>, query);
    POOLED_LOCAL(Array<char>, options);
    VorzoPgCommon::getSearchTypeString(EXACT, search_type, true);
    // With no queries to run, the scan is marked as having no rows and ends here, before the core
    // is set up or a cursor opened.
    if (!_getScanQueries(_keyArgument(scan, 0), query, options))
    {
        _noRows = true;
        return;
    }
    // Must come before the statement is built: the hash, component matching and gross calls take
    // no query argument and work on the query set here.
    if (sulvoSetupMatch(search_type.ptr(), query.ptr(), options.ptr()) < 1)
        throw vorzo_pg::coreFailure(
            VorzoPgError("%s: %s", "molecule search engine: can not set exact search context", vorzoGetError()));

    VorzoPgBoundStatement statement;
    // The options choose the statement: with "TAU" in any letter case it is built from the query's
    // gross formula, otherwise from the component hashes.
    if (containsIgnoreCase(options.ptr(), "TAU"))
        _prepareExactTauStrings(statement);
    else
        _prepareExactQueryStrings(statement);
    _searchCursor.free();
    profilingTimerStart(cursor_timer, "sulvo_pg.exact_search_cursor");
    _openCursor(statement);
    _readNeedCoords();
    _startParallel(true, false, "molecule search engine: error while matching binary target");
}

void SulvoPgSearchEngine::_prepareExactQueryStrings(VorzoPgBoundStatement& statement)
{
    int n = 0;
    unsigned int hash = 0;
    // Index -1 is used to learn the number of components, n. Indexes 0 to n - 1 then fill one
    // entry each, so a query of two components takes three calls: -1, 0 and 1.
    if (sulvoGetHash(false, -1, &n, &hash) < 1)
        throw VorzoPgError("%s: %s", "molecule search engine: error while getting hash", vorzoGetError());
    Array<vorzo_pg::QueryComponent> components;
    for (int i = 0; i < n; i++)
    {
        vorzo_pg::QueryComponent& component = components.push();
        if (sulvoGetHash(false, i, &component.count, &component.hash) < 1)
            throw VorzoPgError("%s: %s", "molecule search engine: error while getting hash", vorzoGetError());
    }
    bool need = false;
    needComponentMatching(need);
    vorzo_pg::exactStatement(_shadowTable(), _shadowHashTable(), components.ptr(), n, need, statement);
}

void SulvoPgSearchEngine::_prepareExactTauStrings(VorzoPgBoundStatement& statement)
{
    // Needs the match context set by _prepareExactSearch. A null gross string means the core
    // failed, and its error text is passed on.
    const char* gross = sulvoTauGetQueryGross();
    if (gross == nullptr)
        throw VorzoPgError("%s: %s", "molecule search engine: error while constructing gross string", vorzoGetError());
    vorzo_pg::tautomerStatement(_shadowTable(), gross, statement);
}

void SulvoPgSearchEngine::_prepareGrossSearch(void* scan)
{
    int keys = _keyCount(scan);
    if (keys != 1)
        throw VorzoPgError("molecule search engine: unsupported condition number '%d': if you want to search several "
                           "queries please use 'matchGross'  for a secondary condition",
                           keys);
    POOLED_LOCAL(Array<char>, search_type);
    POOLED_LOCAL(Array<char>, sign);
    POOLED_LOCAL(Array<char>, formula);
    POOLED_LOCAL(Array<char>, gross_query);
    VorzoPgCommon::getSearchTypeString(GROSS, search_type, true);
    if (!_getScanQueries(_keyArgument(scan, 0), sign, formula))
    {
        _noRows = true;
        return;
    }
    // The core takes the comparison and the formula as one string: sign ">=" and formula "C6H6"
    // become ">= C6H6".
    formatText(gross_query, "%s %s", sign.ptr(), formula.ptr());
    if (sulvoSetupMatch(search_type.ptr(), gross_query.ptr(), nullptr) < 1)
        throw vorzo_pg::coreFailure(
            VorzoPgError("%s: %s", "molecule search engine: can not set gross search context", vorzoGetError()));
    const char* conditions = sulvoGrossGetConditions();
    if (conditions == nullptr)
        throw VorzoPgError("%s: %s", "molecule search engine: can not get gross conditions", vorzoGetError());
    VorzoPgBoundStatement statement;
    // The conditions come from the core and not directly from the user, so text the statement
    // builder refuses is reported as an internal error.
    if (!vorzo_pg::grossStatement(_shadowTable(), conditions, statement))
        throw VorzoPgError("molecule search engine: internal error: unexpected gross conditions '%s'", conditions);
    _searchCursor.free();
    // Unlike the exact search, this one reads no coordinates setting and starts no parallel
    // matching after opening the cursor.
    _openCursor(statement);
}

void SulvoPgSearchEngine::_prepareMassSearch(void* scan)
{
    bool have_min = false, have_max = false;
    // The flags, not these starting values, tell massStatement which bounds the scan gave.
    float min_bound = 0, max_bound = FLT_MAX;
    int keys = _keyCount(scan);
    // Unlike the exact and gross searches, several keys are accepted, so a range can come as two
    // keys. Strategy 5 with "300" and strategy 6 with "100" give max_bound 300 and min_bound 100.
    for (int i = 0; i < keys; i++)
    {
        int strategy = _keyStrategy(scan, i);
        if (strategy != 5 && strategy != 6)
            throw Error("unsupported search mass and other types");
        const char* text = (const char*)_keyArgument(scan, i);
        // The text is parsed inside withSqlState so that a bound that can't be read is reported
        // under the SQL state for invalid text.
        float value = vorzo_pg::withSqlState(ERRCODE_INVALID_TEXT_REPRESENTATION,
                                             [&] { return VorzoPgTextReader::readMassBound(text); });
        if (strategy == 5)
        {
            max_bound = value;
            have_max = true;
        }
        else
        {
            min_bound = value;
            have_min = true;
        }
    }
    VorzoPgBoundStatement statement;
    vorzo_pg::massStatement(_shadowTable(), have_min, min_bound, have_max, max_bound, statement);
    // The earlier cursor is released only once the new statement is complete, so an error while
    // reading the keys leaves it in place.
    _searchCursor.free();
    _openCursor(statement);
}
