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
// Appends the formatted text to a zero-terminated array.
void append(Array<char>& out, const char* format, ...) TARVIC_PRINTF_FORMAT(2, 3);
void append(Array<char>& out, const char* format, ...)
{
    POOLED_LOCAL(Array<char>, piece);
    va_list args;
    va_start(args, format);
    try
    {
        formatText(piece, format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    if (out.size() > 0 && out.top() == 0)
        out.pop();
    out.concat(piece);
}

// The text as a string literal the server reads back unchanged.
void literal(const char* text, Array<char>& out)
{
    char* quoted = nullptr;
    guarded<VorzoPgError>([&] { quoted = quote_literal_cstr(text); }, "internal error: can not quote a text: %s");
    out.readString(quoted, true);
    guarded<VorzoPgError>([&] { pfree(quoted); }, "internal error: can not quote a text: %s");
}

bool containsIgnoreCase(const char* text, const char* word)
{
    size_t n = strlen(word);
    for (const char* p = text; *p != 0; p++)
    {
        size_t i = 0;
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
    if (!_getScanQueries(_keyArgument(scan, 0), query, options))
    {
        _noRows = true;
        return;
    }
    if (sulvoSetupMatch(search_type.ptr(), query.ptr(), options.ptr()) < 1)
        throw VorzoPgError("%s: %s", "molecule search engine: can not set exact search context", vorzoGetError());

    Array<char> statement;
    if (containsIgnoreCase(options.ptr(), "TAU"))
        _prepareExactTauStrings(statement);
    else
        _prepareExactQueryStrings(statement);
    _searchCursor.free();
    profilingTimerStart(cursor_timer, "sulvo_pg.exact_search_cursor");
    _openCursor(statement);
}

void SulvoPgSearchEngine::_prepareExactQueryStrings(Array<char>& statement)
{
    int n = 0;
    unsigned int hash = 0;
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

void SulvoPgSearchEngine::_prepareExactTauStrings(Array<char>& statement)
{
    const char* gross = sulvoTauGetQueryGross();
    if (gross == nullptr)
        throw VorzoPgError("%s: %s", "molecule search engine: error while constructing gross string", vorzoGetError());
    Array<char> equal, pattern_text, pattern;
    literal(gross, equal);
    // Hydrogen comes last in a stored formula: g itself, or g followed by
    // a hydrogen term. The formula's own characters are escaped for LIKE.
    for (const char* p = gross; *p != 0; p++)
    {
        if (*p == '%' || *p == '_' || *p == '\\')
            pattern_text.push('\\');
        pattern_text.push(*p);
    }
    pattern_text.concat(" H%", 3);
    pattern_text.push(0);
    literal(pattern_text.ptr(), pattern);
    formatText(statement, "SELECT b_id FROM %s WHERE gross = %s OR gross LIKE %s", _shadowTable(), equal.ptr(),
               pattern.ptr());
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
    formatText(gross_query, "%s %s", sign.ptr(), formula.ptr());
    if (sulvoSetupMatch(search_type.ptr(), gross_query.ptr(), nullptr) < 1)
        throw VorzoPgError("%s: %s", "molecule search engine: can not set gross search context", vorzoGetError());
    const char* conditions = sulvoGrossGetConditions();
    if (conditions == nullptr)
        throw VorzoPgError("%s: %s", "molecule search engine: can not get gross conditions", vorzoGetError());
    Array<char> statement;
    formatText(statement, "SELECT b_id, gross FROM %s", _shadowTable());
    if (conditions[0] != 0)
        append(statement, " WHERE %s", conditions);
    _searchCursor.free();
    _openCursor(statement);
}

void SulvoPgSearchEngine::_prepareMassSearch(void* scan)
{
    bool have_min = false, have_max = false;
    float min_bound = 0, max_bound = FLT_MAX;
    int keys = _keyCount(scan);
    for (int i = 0; i < keys; i++)
    {
        int strategy = _keyStrategy(scan, i);
        if (strategy != 5 && strategy != 6)
            throw Error("unsupported search mass and other types");
        const char* text = (const char*)_keyArgument(scan, i);
        VorzoPgTextReader reader(text, (int)strlen(text));
        float value = reader.readFloat();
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
    Array<char> statement;
    vorzo_pg::massStatement(_shadowTable(), have_min, min_bound, have_max, max_bound, statement);
    _searchCursor.free();
    _openCursor(statement);
}
