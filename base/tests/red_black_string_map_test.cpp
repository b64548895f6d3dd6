/*
 * Exercises red-black maps with string keys, both with plain values and with values built in
 * place: key order and case, copying of the key text, error messages and reuse of freed nodes. A
 * helper lists the keys by walking the tree, and a value type that can be told to throw shows what
 * a failed insertion leaves behind.
 */
#include "base/red_black_string_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/expect_error.h"

using namespace tarvic;

namespace
{

template <typename Map>
std::vector<std::string> keys(const Map& map)
{
    std::vector<std::string> result;
    for (int i = map.begin(); i != map.end(); i = map.next(i))
        result.push_back(map.key(i));
    return result;
}

// Throws from its constructor while the flag is set. C++ runs no destructor for an object whose
// constructor threw, so the count covers only values that were fully built.
struct Fragile
{
    static bool fail;
    static int destroyed;
    Fragile()
    {
        if (fail)
            throw Exception("value constructor fails");
    }
    ~Fragile()
    {
        destroyed++;
    }
};
bool Fragile::fail = false;
int Fragile::destroyed = 0;

} // namespace

TEST(RedBlackStringMapTest, CaseInsensitiveMapKeepsTheFirstCase)
{
    RedBlackStringMap<int, false> map;
    map.insert("cn", 1);
    EXPECT_TARVIC_ERROR(map.insert("CN", 2), RedBlackTreeError, "red-black tree: insert(): key CN already present");
    EXPECT_EQ(1, map.size());
    EXPECT_STREQ("cn", map.key(map.begin()));
    ASSERT_NE(nullptr, map.at2("Cn"));
    EXPECT_EQ(1, *map.at2("Cn"));
    // A key must match in full: "c" is only a prefix of "cn", and a miss gives null instead of an
    // error.
    EXPECT_EQ(nullptr, map.at2("c"));

    // Only ASCII letters fold; other bytes compare as unsigned characters.
    map.insert("\xC9", 3);
    // These two bytes are one letter in two cases in Latin-1; if they folded, this insert would
    // fail as a duplicate. As signed characters they would be negative and sort before "cn".
    map.insert("\xE9", 4);
    map.insert("Z", 5);
    EXPECT_EQ((std::vector<std::string>{"cn", "Z", "\xC9", "\xE9"}), keys(map));
}

TEST(RedBlackStringMapTest, CaseSensitiveOrderAndKeyCopies)
{
    RedBlackStringMap<int, true> map;
    // One buffer is overwritten for each key and once more at the end, so a map that kept the
    // pointer would list "zz" three times.
    char buffer[8] = "b";
    map.insert(buffer, 1);
    strcpy(buffer, "B");
    map.insert(buffer, 2);
    strcpy(buffer, "a");
    map.insert(buffer, 3);
    strcpy(buffer, "zz");
    // The order is by byte value: 'B' is 66, 'a' is 97 and 'b' is 98.
    EXPECT_EQ((std::vector<std::string>{"B", "a", "b"}), keys(map));

    map.insert("Cl", 4);
    map.insert("CL", 5);
    EXPECT_EQ(4, *map.at2("Cl"));
    EXPECT_EQ(5, *map.at2("CL"));

    // The caller's key is an argument of the message, never its format.
    map.insert("50%d%s", 6);
    EXPECT_TARVIC_ERROR(map.insert("50%d%s", 7), RedBlackTreeError, "red-black tree: insert(): key 50%d%s already present");

    map.clear();
    EXPECT_EQ(0, map.size());
    map.insert("x", 8);
    EXPECT_EQ((std::vector<std::string>{"x"}), keys(map));
}

TEST(RedBlackStringObjMapTest, InsertLookupAndRemove)
{
    RedBlackStringObjMap<Array<char>> map;
    int node = map.findOrInsert("name");
    EXPECT_EQ(0, map.value(node).size());
    map.value(node).readString("value", true);
    // A second call for the same key finds the node and leaves its value alone.
    EXPECT_EQ(node, map.findOrInsert("name"));
    EXPECT_STREQ("value", map.at("name").ptr());
    EXPECT_TARVIC_ERROR(map.insert("name"), RedBlackTreeError, "red-black tree: insert(): key name already present");

    EXPECT_TARVIC_ERROR(map.at("x"), RedBlackTreeError, "red-black tree: at(): key x not found");
    EXPECT_TARVIC_ERROR(map.remove("x"), RedBlackTreeError, "red-black tree: remove(): key x not found");

    int other = map.insert("other");
    map.value(other).readString("text", true);
    map.remove("name");
    EXPECT_FALSE(map.find("name"));
    // A node index is valid only while its entry exists; using it after the removal raises an
    // error.
    EXPECT_TARVIC_ERROR(map.key(node), PoolError, "pool: access to unused element 0");

    // The new entry takes the freed node and key copy.
    EXPECT_EQ(node, map.insert("third"));
    EXPECT_STREQ("third", map.key(node));
    EXPECT_EQ((std::vector<std::string>{"other", "third"}), keys(map));
    // Here the entry is removed by its node index, not by its key.
    map.remove(other);
    EXPECT_EQ((std::vector<std::string>{"third"}), keys(map));
}

TEST(RedBlackStringObjMapTest, ThrowingValueConstructorLeavesNoEntry)
{
    // The static members outlive a test, so both are set before use.
    Fragile::fail = false;
    Fragile::destroyed = 0;
    {
        RedBlackStringObjMap<Fragile> map;
        map.insert("a");
        map.insert("c");
        Fragile::fail = true;
        EXPECT_TARVIC_ERROR(map.findOrInsert("b"), Exception, "value constructor fails");
        Fragile::fail = false;
        EXPECT_EQ(2, map.size());
        EXPECT_EQ((std::vector<std::string>{"a", "c"}), keys(map));

        // The failed attempt left nothing behind, so the same key can be inserted now.
        int node = map.insert("b");
        EXPECT_STREQ("b", map.key(node));
        map.clear();
        EXPECT_EQ(3, Fragile::destroyed);
    }
    // The map was emptied by clear, so its destructor must not destroy a value a second time.
    EXPECT_EQ(3, Fragile::destroyed);
}
