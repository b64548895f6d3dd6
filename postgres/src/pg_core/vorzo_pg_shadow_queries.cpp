// The exact, tautomer, gross formula and mass statements over the shadow
// tables.
#include "pg_core/vorzo_pg_shadow_queries.h"

#include <cstring>

using namespace tarvic;

namespace
{
// The counted elements of the shadow table, as the core names them after
// "cnt_", and the columns that hold them.
const char* const COUNTED[][2] = {{"C", "cnt_c"}, {"N", "cnt_n"}, {"O", "cnt_o"},
                                  {"P", "cnt_p"}, {"S", "cnt_s"}, {"H", "cnt_h"}};

// Builds SELECT statements over the shadow tables by appending SQL text to the caller's statement
// and binding the query's values where they occur, so text and parameters must be added in step.
// Table names go in as given and must arrive quoted. The exact, tautomer and mass builders work
// straight from their arguments, while the formula builder parses a condition string, with
// readCountTerm moving one shared pointer along it.
bool startsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads one "cnt_<element> <op> <count>" term at p, appending it with its
// count as a parameter; advances p past it.
bool readCountTerm(const char*& p, VorzoPgBoundStatement& out)
{
    if (!startsWith(p, "cnt_"))
        return false;
    p += 4;
    const char* column = nullptr;
    for (const auto& counted : COUNTED)
    {
        // The space after the symbol must match too, so "cnt_Cl >= 1" is not taken for carbon but
        // refused.
        size_t n = strlen(counted[0]);
        if (strncmp(p, counted[0], n) == 0 && p[n] == ' ')
        {
            column = counted[1];
            p += n + 1;
            break;
        }
    }
    if (column == nullptr)
        return false;
    const char* op = nullptr;
    for (const char* candidate : {">=", "<=", "="})
        if (startsWith(p, candidate) && p[strlen(candidate)] == ' ')
        {
            op = candidate;
            p += strlen(candidate) + 1;
            break;
        }
    if (op == nullptr || !isDigit(*p))
        return false;
    long long count = 0;
    for (; isDigit(*p); p++)
    {
        // The limit is tested after every digit, so the long long can not overflow: 2147483647
        // passes, 2147483648 is refused.
        count = count * 10 + (*p - '0');
        if (count > 0x7FFFFFFF)
            return false;
    }
    out.append("%s %s ", column, op);
    out.bindInt4((int)count);
    return true;
}
} // namespace

namespace vorzo_pg
{

void exactStatement(const char* shadow, const char* hash_table, const QueryComponent* components, int n,
                    bool component_matching, VorzoPgBoundStatement& out)
{
    // Only the first five components are joined, but total below counts all n. With seven
    // components the last two are tested only through the fragment sum, so the rows found are
    // candidates.
    int k = n < 5 ? n : 5;
    out.clear();
    out.append("SELECT sh.b_id FROM %s sh", shadow);
    for (int i = 0; i < k; i++)
        out.append(", %s t%d", hash_table, i);
    int total = 0;
    for (int i = 0; i < n; i++)
        total += components[i].count;
    if (k == 0 && component_matching)
        return;
    out.append(" WHERE ");
    if (k > 0)
    {
        out.append("sh.b_id = t0.b_id");
        for (int i = 1; i < k; i++)
            out.append(" AND t%d.b_id = t%d.b_id", i - 1, i);
        for (int i = 0; i < k; i++)
        {
            out.append(" AND t%d.ex_hash = ", i);
            out.bindInt4(signedHash(components[i].hash));
        }
        for (int i = 0; i < k; i++)
        {
            out.append(" AND t%d.f_count %s ", i, component_matching ? ">=" : "=");
            out.bindInt4(components[i].count);
        }
    }
    if (!component_matching)
    {
        // For two components with counts 2 and 1 the sum is 3. Without components this is the sole
        // condition, fragments = 0, and so needs no AND before it.
        out.append("%ssh.fragments = ", k > 0 ? " AND " : "");
        out.bindInt4(total);
    }
}

void tautomerStatement(const char* shadow, const char* gross, VorzoPgBoundStatement& out)
{
    // The formula's own characters are escaped for LIKE.
    Array<char> pattern;
    for (const char* p = gross; *p != 0; p++)
    {
        if (*p == '%' || *p == '_' || *p == '\\')
            pattern.push('\\');
        pattern.push(*p);
    }
    // The space before H keeps longer numbers out: "C6" gives the pattern "C6 H%", which matches
    // "C6 H6" but not "C60 H6". The % is added after the escaping loop and so stays a wildcard.
    pattern.concat(" H%", 3);
    pattern.push(0);
    out.clear();
    out.append("SELECT b_id FROM %s WHERE gross = ", shadow);
    out.bindText(gross);
    out.append(" OR gross LIKE ");
    out.bindText(pattern.ptr());
}

bool grossStatement(const char* shadow, const char* conditions, VorzoPgBoundStatement& out)
{
    out.clear();
    out.append("SELECT b_id, gross FROM %s", shadow);
    const char* p = conditions;
    if (*p == 0)
        return true;
    out.append(" WHERE ");
    if (startsWith(p, "gross = '"))
    {
        const char* formula = p + strlen("gross = '");
        const char* end = strchr(formula, '\'');
        // The closing quote must be the last character; a quote inside the formula or text after
        // it is refused.
        if (end == nullptr || end[1] != 0)
            return false;
        Array<char> value;
        value.copy(formula, (int)(end - formula));
        value.push(0);
        out.append("gross = ");
        out.bindText(value.ptr());
        return true;
    }
    for (;;)
    {
        // "cnt_C >= 6 AND cnt_N = 0" takes two rounds and binds 6, then 0. On false, out holds an
        // unfinished statement that must not be run.
        if (!readCountTerm(p, out))
            return false;
        if (*p == 0)
            return true;
        if (!startsWith(p, " AND "))
            return false;
        p += 5;
        out.append(" AND ");
    }
}

void massStatement(const char* shadow, bool have_min, float min_bound, bool have_max, float max_bound,
                   VorzoPgBoundStatement& out)
{
    // Without bounds every row is selected; with one, rows whose mass is null drop out, since a
    // comparison with null is not true.
    out.clear();
    out.append("SELECT b_id FROM %s", shadow);
    if (have_min)
    {
        out.append(" WHERE mass > ");
        out.bindFloat4(min_bound);
    }
    if (have_max)
    {
        out.append("%smass < ", have_min ? " AND " : " WHERE ");
        out.bindFloat4(max_bound);
    }
}

} // namespace vorzo_pg
