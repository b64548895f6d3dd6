// The export field list and the cache report's unit.
#include "pg_am/pg_vorzo_text_lists.h"

#include "base/reusable_variables_pool.h"
#include "pg_common/vorzo_pg_error.h"

using namespace tarvic;

namespace
{
// The position is the power of 1024: getSize() shifts by ten bits per step, so the order matters,
// and parseParameters() searches exactly these four.
const char* const UNITS[] = {"B", "KB", "MB", "GB"};

// Space, HT, LF, VT, FF, CR, in ASCII whatever the locale.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Only a is folded, so upper must already be in capitals.
bool sameIgnoringCase(const char* a, const char* upper)
{
    for (; *a != 0 && *upper != 0; a++, upper++)
    {
        char c = (*a >= 'a' && *a <= 'z') ? (char)(*a - 'a' + 'A') : *a;
        if (c != *upper)
            return false;
    }
    // Equal only if both ended together: "k" against "KB" stops at the B and fails.
    return *a == *upper;
}
} // namespace

namespace vorzo_pg
{

void parseExportFieldList(const char* fields, ExportColumnMap& map, Array<int>& order, StringPool& names)
{
    const char* p = fields != nullptr ? fields : "";
    // Numbering continues from the names already there: with two in the map, the first new one
    // gets 3.
    int number = map.size();
    POOLED_LOCAL(Array<char>, word);
    while (isBlank(*p))
        p++;
    while (*p != 0)
    {
        word.clear();
        while (*p != 0 && *p != ',' && !isBlank(*p))
            word.push(*p++);
        word.push(0);
        while (isBlank(*p))
            p++;
        if (map.find(word.ptr()))
            throw VorzoPgError("parseQueryFieldList(): key %s is already presented in the query list", word.ptr());
        number++;
        map.insert(word.ptr(), number);
        order.push(names.add(word.ptr()));
        if (*p == 0)
            break;
        // For "a b" this raises after a has been stored; map, order and names keep what was added
        // before a failure.
        if (*p != ',')
            throw VorzoPgError("parseQueryFieldList(): comma expected");
        p++;
        while (isBlank(*p))
            p++;
    }
}

void CacheParams::parseParameters(const char* text)
{
    const char* p = text != nullptr ? text : "";
    POOLED_LOCAL(Array<char>, word);
    while (true)
    {
        while (isBlank(*p))
            p++;
        if (*p == 0)
            break;
        word.clear();
        while (*p != 0 && !isBlank(*p))
            word.push(*p++);
        word.push(0);
        int found = -1;
        for (int i = 0; i < 4; i++)
            if (sameIgnoringCase(word.ptr(), UNITS[i]))
                found = i;
        if (found < 0)
            throw VorzoPgError("unknown parameter: %s", word.ptr());
        // Takes effect word by word: "kb gb" ends at 3, and "kb x" raises with KB already set.
        _unit = found;
    }
}

const char* CacheParams::getSizeIn() const
{
    return UNITS[_unit];
}

unsigned long long CacheParams::getSize(unsigned long long bytes) const
{
    // Rounds down: 16300 bytes give 15 in KB, while in MB they shift to 0 and are reported as 1.
    unsigned long long size = bytes >> (10 * _unit);
    if (size == 0 && bytes != 0)
        return 1;
    return size;
}

} // namespace vorzo_pg
