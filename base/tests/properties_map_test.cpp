/*
 * Checks that a string property list keeps insertion order, replaces values in place and reports
 * bad keys and positions with exact error text. Each test fills a map of its own, and a helper
 * turns the map into key and value pairs so that order and contents are compared at once.
 */
#include "base/properties_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/expect_error.h"

using namespace tarvic;

namespace
{

typedef std::vector<std::pair<std::string, std::string>> Entries;

// Reads by position, so the pairs come in the map's own order. They are copies and stay valid when
// the map changes later.
Entries entries(const PropertiesMap& map)
{
    Entries result;
    for (int i : map.elements())
        result.emplace_back(map.key(i), map.value(i));
    return result;
}

} // namespace

TEST(PropertiesMapTest, InsertionOrderAndReplacedValues)
{
    PropertiesMap map;
    map.insert("b", "1");
    map.insert("a", "2");
    map.insert("b", "3");
    // The second insert of "b" changes the value at position 0 and does not move the key to the
    // end.
    EXPECT_EQ((Entries{{"b", "3"}, {"a", "2"}}), entries(map));
    EXPECT_EQ(2, *map.elements().end());
    EXPECT_STREQ("3", map.at("b"));

    // A null value for a key that exists leaves the old value in place.
    map.insert("a", nullptr);
    EXPECT_STREQ("2", map.at("a"));
    map.insert("Name", "x");
    map.insert("NAME", "y");
    // Keys that differ only in case are separate entries, so the count goes from 2 to 4.
    EXPECT_EQ(4, *map.elements().end());
}

TEST(PropertiesMapTest, EmptyValuesReadAsEmptyStrings)
{
    PropertiesMap map;
    map.insert("nothing", nullptr);
    map.insert("filled");
    EXPECT_TRUE(map.contains("nothing"));
    EXPECT_STREQ("", map.value(0));
    EXPECT_STREQ("", map.at("nothing"));
    EXPECT_STREQ("", map.at("filled"));

    map.insert("filled").readString("text", true);
    // Inserting an existing key without a value returns its buffer with the text intact.
    Array<char>& buffer = map.insert("filled");
    EXPECT_STREQ("text", buffer.ptr());
    EXPECT_EQ(&buffer, &map.valueBuf("filled"));
}

TEST(PropertiesMapTest, Errors)
{
    PropertiesMap map;
    map.insert("a", "1");
    EXPECT_TARVIC_ERROR(map.valueBuf("nosuch"), RedBlackTreeError, "red-black tree: at(): key nosuch not found");
    EXPECT_TARVIC_ERROR(map.at("nosuch"), RedBlackTreeError, "red-black tree: at(): key nosuch not found");
    EXPECT_TARVIC_ERROR(map.key(1), ArrayError, "array: invalid index 1 (size=1)");
    EXPECT_TARVIC_ERROR(map.value(-1), ArrayError, "array: invalid index -1 (size=1)");
    EXPECT_FALSE(map.contains("nosuch"));
}

TEST(PropertiesMapTest, RemoveShiftsLaterPositions)
{
    PropertiesMap map;
    map.insert("a", "1");
    map.insert("b", "2");
    map.insert("c", "3");
    map.remove("zzz");
    // The argument is the map's own key, so the removal must work with a key that belongs to the
    // entry being deleted.
    map.remove(map.key(0));
    EXPECT_EQ((Entries{{"b", "2"}, {"c", "3"}}), entries(map));
    EXPECT_FALSE(map.contains("a"));
    map.insert("a", "4");
    EXPECT_EQ((Entries{{"b", "2"}, {"c", "3"}, {"a", "4"}}), entries(map));
}

TEST(PropertiesMapTest, CopyAndClear)
{
    PropertiesMap source;
    source.insert("z", "1");
    source.insert("empty", nullptr);
    source.insert("m", "2");

    PropertiesMap copy;
    copy.insert("old", "x");
    copy.copy(source);
    EXPECT_EQ((Entries{{"z", "1"}, {"empty", ""}, {"m", "2"}}), entries(copy));
    // Copying a map onto itself must keep all three entries; clearing the target first would empty
    // the source too.
    copy.copy(copy);
    EXPECT_EQ(3, *copy.elements().end());

    RedBlackStringObjMap<Array<char>> map;
    map.value(map.insert("k2")).readString("v2", true);
    map.insert("k1");
    copy.copy(map);
    // The source tree is walked in key order, so "k1" comes first although it was inserted last.
    EXPECT_EQ((Entries{{"k1", ""}, {"k2", "v2"}}), entries(copy));

    copy.clear();
    EXPECT_TRUE(entries(copy).empty());
    EXPECT_FALSE(copy.contains("k1"));
}
