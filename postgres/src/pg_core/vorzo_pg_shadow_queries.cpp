// The exact and mass statements over the shadow tables.
#include "pg_core/vorzo_pg_shadow_queries.h"

#include <cstdarg>

#include "pg_common/vorzo_pg_data_processing.h"

using namespace tarvic;

namespace
{
// Appends the formatted text to a zero-terminated array.
void append(Array<char>& out, const char* format, ...) TARVIC_PRINTF_FORMAT(2, 3);
void append(Array<char>& out, const char* format, ...)
{
    Array<char> piece;
    va_list args;
    va_start(args, format);
    try
    {
        VorzoPgCommon::formatText(piece, format, args);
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
} // namespace

namespace vorzo_pg
{

void exactStatement(const char* shadow, const char* hash_table, const QueryComponent* components, int n,
                    bool component_matching, Array<char>& out)
{
    int k = n < 5 ? n : 5;
    VorzoPgCommon::formatText(out, "SELECT sh.b_id FROM %s sh", shadow);
    for (int i = 0; i < k; i++)
        append(out, ", %s t%d", hash_table, i);
    int total = 0;
    for (int i = 0; i < n; i++)
        total += components[i].count;
    if (k == 0 && component_matching)
        return;
    append(out, " WHERE ");
    if (k > 0)
    {
        append(out, "sh.b_id = t0.b_id");
        for (int i = 1; i < k; i++)
            append(out, " AND t%d.b_id = t%d.b_id", i - 1, i);
        for (int i = 0; i < k; i++)
            append(out, " AND t%d.ex_hash = %d", i, signedHash(components[i].hash));
        for (int i = 0; i < k; i++)
            append(out, " AND t%d.f_count %s %d", i, component_matching ? ">=" : "=", components[i].count);
    }
    if (!component_matching)
        append(out, "%ssh.fragments = %d", k > 0 ? " AND " : "", total);
}

void massStatement(const char* shadow, bool have_min, float min_bound, bool have_max, float max_bound,
                   Array<char>& out)
{
    VorzoPgCommon::formatText(out, "SELECT b_id FROM %s", shadow);
    if (have_min)
        append(out, " WHERE mass > %f::real", min_bound);
    if (have_max)
        append(out, "%smass < %f::real", have_min ? " AND " : " WHERE ", max_bound);
}

} // namespace vorzo_pg
