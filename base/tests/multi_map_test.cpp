/*
 * Checks that a MultiMap keeps a sorted set of distinct values under a key, and that reading an
 * absent key adds nothing. The tests insert single pairs or whole arrays, then walk the key set or
 * a value set through values() to compare contents and order. A duplicate pair raises
 * RedBlackTreeError and leaves the earlier inserts in place.
 */
#include "base/multi_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/tests/expect_error.h"

using namespace tarvic;

namespace
{

std::vector<int> values(const RedBlackSet<int>& set)
{
    std::vector<int> result;
    for (int i = set.begin(); i != set.end(); i = set.next(i))
        result.push_back(set.key(i));
    return result;
}

} // namespace

TEST(MultiMapTest, ValuesOfAKeyAreDistinctAndAscending)
{
    MultiMap<int, int> map;
    map.insert(3, 9);
    map.insert(3, 1);
    EXPECT_TARVIC_ERROR(map.insert(3, 9), RedBlackTreeError, "red-black tree: insert(): key already present");
    EXPECT_EQ((std::vector<int>{1, 9}), values(map[3]));
    EXPECT_TRUE(map.find(3, 9));
    EXPECT_FALSE(map.find(3, 2));
}

TEST(MultiMapTest, ArrayInsertStopsAtADuplicate)
{
    MultiMap<int, int> map;
    Array<int> input;
    input.push(7);
    input.push(5);
    input.push(7);
    EXPECT_TARVIC_ERROR(map.insert(3, input), RedBlackTreeError, "red-black tree: insert(): key already present");
    // The insert is not rolled back: 7 and 5 went in before the second 7 raised.
    EXPECT_EQ((std::vector<int>{5, 7}), values(map.get(3)));

    Array<int> none;
    map.insert(4, none);
    EXPECT_TRUE(map.keys().find(4));
    EXPECT_EQ(0, map.get(4).size());
    EXPECT_EQ((std::vector<int>{3, 4}), values(map.keys()));
}

TEST(MultiMapTest, AbsentKeyReadsAsTheEmptySet)
{
    MultiMap<int, int> map;
    map.insert(1, 1);
    EXPECT_EQ(0, map.get(2).size());
    // Both absent keys yield one shared empty set, and operator[] does not create key 5.
    EXPECT_EQ(&map.get(2), &map[5]);
    EXPECT_FALSE(map.find(2, 1));
    EXPECT_FALSE(map.keys().find(2));
    EXPECT_EQ(1, map.keys().size());
}
