/*
 * Checks a pool that hands out integer ids for its own zero-terminated copies of strings. Ids
 * freed by remove() or clear() are given out again by later adds, along with their buffers. The
 * tests walk the live ids from begin() through next() to end(), which shows that removed ids are
 * skipped and that a rejected add leaves none behind.
 */
#include "base/string_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/tests/expect_error.h"

using namespace tarvic;

namespace
{

std::vector<int> liveIds(const StringPool& pool)
{
    std::vector<int> ids;
    for (int i = pool.begin(); i != pool.end(); i = pool.next(i))
        ids.push_back(i);
    return ids;
}

} // namespace

TEST(StringPoolTest, AddFormsStoreTerminatedCopies)
{
    StringPool pool;
    char text[] = "chloro";
    int from_text = pool.add(text);
    text[0] = 'X';
    EXPECT_STREQ("chloro", pool.at(from_text));

    EXPECT_STREQ("", pool.at(pool.add("")));

    Array<char> empty;
    EXPECT_STREQ("", pool.at(pool.add(empty)));

    Array<char> with_zero;
    // The length 3 includes the terminator of "ab"; the pool still adds a zero of its own at index
    // 3.
    with_zero.copy("ab", 3);
    int id = pool.add(with_zero);
    EXPECT_STREQ("ab", pool.at(id));
    EXPECT_EQ(0, pool.at(id)[3]);

    // Reserves four characters plus a terminator, so the memcpy below may fill all four without
    // writing a zero.
    int reserved = pool.add(4);
    EXPECT_EQ(0, pool.at(reserved)[4]);
    memcpy(pool.at(reserved), "abcd", 4);
    const StringPool& view = pool;
    EXPECT_STREQ("abcd", view.at(reserved));
    EXPECT_EQ(5, pool.size());
}

TEST(StringPoolTest, IdsAreReusedAndBuffersSurvive)
{
    StringPool pool;
    EXPECT_EQ(0, pool.add("a"));
    EXPECT_EQ(1, pool.add("b"));
    EXPECT_EQ(2, pool.add("c"));

    const char* buffer = pool.at(1);
    pool.remove(1);
    EXPECT_TARVIC_ERROR(pool.at(1), PoolError, "pool: access to unused element 1");
    EXPECT_EQ(1, pool.add("d"));
    EXPECT_EQ(buffer, pool.at(1));
    EXPECT_EQ(3, pool.size());

    pool.remove(0);
    EXPECT_EQ((std::vector<int>{1, 2}), liveIds(pool));
    EXPECT_TARVIC_ERROR(pool.remove(0), PoolError, "pool: trying to remove unused element #0");
    // Id 7 lies beyond the three slots, so the array's range check raises, not the pool's check
    // for unused ids.
    EXPECT_TARVIC_ERROR(pool.at(7), ArrayError, "array: invalid index 7 (size=3)");

    const char* first = pool.at(2);
    pool.clear();
    EXPECT_EQ(0, pool.size());
    EXPECT_EQ(pool.end(), pool.begin());
    EXPECT_EQ(0, pool.add("x"));
    EXPECT_EQ(1, pool.add("y"));
    EXPECT_EQ(2, pool.add("z"));
    EXPECT_EQ(first, pool.at(2));
}

// A rejected add takes no id: a walk over the live ids must never meet one
// without a string.
TEST(StringPoolTest, RejectedAddLeavesNoId)
{
    StringPool pool;
    pool.add("a");
    pool.add("b");
    // Frees id 0 so that a failing add has an id to take. The last add still getting 0 shows that
    // it was not lost.
    pool.remove(0);

    EXPECT_TARVIC_ERROR(pool.add((const char*)nullptr), StringPool::Error, "string pool: Internal error: size == -1 && str == 0");
    EXPECT_TARVIC_ERROR(pool.add(-1), StringPool::Error, "string pool: Internal error: size == -1 && str == 0");
    EXPECT_EQ(1, pool.size());
    EXPECT_EQ((std::vector<int>{1}), liveIds(pool));
    EXPECT_EQ(2, pool.end());
    EXPECT_EQ(0, pool.add("c"));
}
