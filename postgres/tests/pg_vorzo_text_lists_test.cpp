// The export field list and the cache report's unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exception.h"
#include "pg_am/pg_vorzo_text_lists.h"

using namespace tarvic;
using vorzo_pg::CacheParams;
using vorzo_pg::ExportColumnMap;

namespace
{
struct Parsed
{
    std::vector<std::string> map_order;  // names as the map lists them
    std::vector<int> numbers;            // their query column numbers
    std::vector<std::string> list_order; // names in list order
    std::string error;
};

// The structure column "m" is entered first, as the export does.
Parsed parse(const char* fields)
{
    ExportColumnMap map;
    map.insert("m", 1);
    Array<int> order;
    StringPool names;
    Parsed out;
    try
    {
        vorzo_pg::parseExportFieldList(fields, map, order, names);
    }
    catch (Exception& e)
    {
        out.error = e.message();
        return out;
    }
    for (int node = map.begin(); node != map.end(); node = map.next(node))
    {
        out.map_order.push_back(map.key(node));
        out.numbers.push_back(map.value(node));
    }
    for (int i = 0; i < order.size(); i++)
        out.list_order.push_back(names.at(order[i]));
    return out;
}
} // namespace

TEST(ExportFieldList, NamesSortedIgnoringCaseNumberedInListOrder)
{
    struct Case
    {
        const char* fields;
        std::vector<std::string> map_order;
        std::vector<int> numbers;
        std::vector<std::string> list_order;
    };
    const Case cases[] = {
        {"name, ID ,mw", {"ID", "m", "mw", "name"}, {3, 1, 4, 2}, {"name", "ID", "mw"}},
        {"  a\t,\nb  ", {"a", "b", "m"}, {2, 3, 1}, {"a", "b"}},
        // A comma at the very end ends the list.
        {"x,", {"m", "x"}, {1, 2}, {"x"}},
        {"", {"m"}, {1}, {}},
        {" \t ", {"m"}, {1}, {}},
        // Quotes are part of a name; the export reads it as an identifier.
        {"\"Mixed\"", {"\"Mixed\"", "m"}, {2, 1}, {"\"Mixed\""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fields);
        Parsed out = parse(c.fields);
        EXPECT_EQ("", out.error);
        EXPECT_EQ(c.map_order, out.map_order);
        EXPECT_EQ(c.numbers, out.numbers);
        EXPECT_EQ(c.list_order, out.list_order);
    }
}

TEST(ExportFieldList, Errors)
{
    const std::pair<const char*, const char*> cases[] = {
        {"id, ID", "vorzo: parseQueryFieldList(): key ID is already presented in the query list"},
        {"name, M", "vorzo: parseQueryFieldList(): key M is already presented in the query list"},
        {"id name", "vorzo: parseQueryFieldList(): comma expected"},
        // A blank ends a name, even inside double quotes.
        {"\"Mixed Case\"", "vorzo: parseQueryFieldList(): comma expected"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(c.second, parse(c.first).error);
    }
}

TEST(CacheParams, UnitWordsAndSizes)
{
    struct Case
    {
        const char* text;
        const char* unit;
        unsigned long long bytes;
        unsigned long long size;
    };
    const Case cases[] = {
        {"", "MB", 3 << 20, 3},
        {nullptr, "MB", 0, 0},
        {"B", "B", 24450, 24450},
        {"kb", "KB", 1, 1},
        {"KB", "KB", 1023, 1},
        {"KB", "KB", 0, 0},
        {"KB", "KB", 2048, 2},
        {"gb kb", "KB", 8150, 7},
        {" \tGb\n", "GB", 1, 1},
        {"GB", "GB", 5ULL << 30, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        CacheParams params;
        params.parseParameters(c.text);
        EXPECT_STREQ(c.unit, params.getSizeIn());
        EXPECT_EQ(c.size, params.getSize(c.bytes));
    }
}

TEST(CacheParams, WordsEndOnlyAtWhiteSpace)
{
    const std::pair<const char*, const char*> cases[] = {
        {"MB, KB", "vorzo: unknown parameter: MB,"},
        {"bytes", "vorzo: unknown parameter: bytes"},
        {"K B", "vorzo: unknown parameter: K"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        CacheParams params;
        try
        {
            params.parseParameters(c.first);
            ADD_FAILURE() << "no error";
        }
        catch (Exception& e)
        {
            EXPECT_STREQ(c.second, e.message());
        }
    }
}
