// Caller texts of the export field list and the cache report's unit: the
// first byte chooses the reader, the rest is the text. A text either fails
// with a toolkit error or gives a map whose names are unique (letter case
// ignored) and numbered 2, 3, ... in list order, or a known unit whose
// sizes never exceed the byte count.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/array.h"
#include "base/exception.h"
#include "pg_am/pg_vorzo_text_lists.h"

namespace
{
bool asciiCaseEqual(const char* a, const char* b)
{
    for (;; a++, b++)
    {
        int x = (unsigned char)*a, y = (unsigned char)*b;
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

void fieldList(const char* text)
{
    vorzo_pg::ExportColumnMap map;
    map.insert("m", 1);
    tarvic::Array<int> order;
    tarvic::StringPool names;
    try
    {
        vorzo_pg::parseExportFieldList(text, map, order, names);
    }
    catch (tarvic::Exception&)
    {
        return;
    }
    if (map.size() != order.size() + 1)
        abort();
    for (int i = 0; i < order.size(); i++)
    {
        const char* name = names.at(order[i]);
        int* number = map.at2(name);
        if (number == nullptr || *number != i + 2 || strchr(name, ',') != nullptr)
            abort();
        for (int j = 0; j < i; j++)
            if (asciiCaseEqual(name, names.at(order[j])))
                abort();
    }
}

void unit(const char* text)
{
    vorzo_pg::CacheParams params;
    try
    {
        params.parseParameters(text);
    }
    catch (tarvic::Exception&)
    {
        return;
    }
    const char* word = params.getSizeIn();
    if (strcmp(word, "B") != 0 && strcmp(word, "KB") != 0 && strcmp(word, "MB") != 0 && strcmp(word, "GB") != 0)
        abort();
    for (unsigned long long bytes : {0ULL, 1ULL, 1023ULL, 1ULL << 20, ~0ULL})
    {
        unsigned long long size = params.getSize(bytes);
        if (size > bytes || (bytes != 0 && size == 0))
            abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    tarvic::Array<char> text;
    text.copy((const char*)data + 1, (int)size - 1);
    text.push(0);
    if (data[0] & 1)
        unit(text.ptr());
    else
        fieldList(text.ptr());
    return 0;
}
