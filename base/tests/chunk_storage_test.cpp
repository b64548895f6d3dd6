/*
 * Checks a store that keeps byte chunks of differing sizes back to back and finds them by their
 * boundaries. With n chunks there are n + 1 boundaries, which explains both the address just past
 * the last chunk and the sizes in the index errors. The tests add chunks in each form, read them
 * back by index and size, and remove them by pop and clear. Pointers into the store are fetched
 * anew after adding, since growth may move the bytes.
 */
#include "base/chunk_storage.h"

#include <gtest/gtest.h>

#include "base/tests/expect_error.h"

#include <cstring>
#include <string>

using namespace tarvic;

namespace
{
    std::string chunkText(ChunkStorage& storage, int i)
    {
        // The size is passed explicitly so that zero bytes inside or at the end of a chunk are
        // kept.
        return std::string((const char*)storage.get(i), storage.getSize(i));
    }
}

TEST(ChunkStorageTest, AddForms)
{
    ChunkStorage storage;
    Array<char> text;
    text.readString("abc", false);

    // A C string is stored with its terminating zero, giving 4 bytes, while the array below was
    // read without one and gives 3.
    storage.add("abc");
    storage.add(text);
    storage.add(0);
    storage.add((const unsigned char*)"xy\0z", 4);
    // Adding by size alone returns the new chunk's space for the caller to fill, which is done
    // before any further add.
    unsigned char* space = storage.add(2);
    space[0] = 'p';
    space[1] = 'q';

    ASSERT_EQ(5, storage.count());
    struct Case
    {
        int size;
        std::string bytes;
    } cases[] = {{4, std::string("abc", 4)}, {3, "abc"}, {0, ""}, {4, std::string("xy\0z", 4)}, {2, "pq"}};
    for (int i = 0; i < 5; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].size, storage.getSize(i));
        EXPECT_EQ(cases[i].bytes, chunkText(storage, i));
    }
    EXPECT_STREQ("abc", (const char*)storage.get(0));
    // get(count()) is the address just past the last chunk.
    EXPECT_EQ(storage.get(4) + 2, storage.get(5));
}

TEST(ChunkStorageTest, PopKeepsEarlierChunks)
{
    ChunkStorage storage;
    storage.add("ab");
    storage.add("cde");
    storage.pop();
    EXPECT_EQ(1, storage.count());
    EXPECT_STREQ("ab", (const char*)storage.get(0));
    // The data ends at the last boundary: a new chunk starts right after "ab\0".
    EXPECT_EQ(storage.get(0) + 3, storage.get(1));
    storage.add("f");
    EXPECT_EQ("f", std::string((const char*)storage.get(1)));
    EXPECT_EQ(std::string("ab", 3), chunkText(storage, 0));
}

TEST(ChunkStorageTest, Errors)
{
    ChunkStorage storage;
    EXPECT_EQ(0, storage.count());
    // An empty store has the single boundary 0. The size of chunk 0 needs boundary 1 as well,
    // hence index 1 in an array of size 1.
    EXPECT_TARVIC_ERROR(storage.getSize(0), ArrayError, "array: invalid index 1 (size=1)");
    EXPECT_TARVIC_ERROR(storage.pop(), ChunkStorage::Error, "chunk storage: Cannot pop element from empty chunk storage");
    EXPECT_EQ(0, storage.count());

    storage.add("a");
    EXPECT_TARVIC_ERROR(storage.get(2), ArrayError, "array: invalid index 2 (size=2)");
    EXPECT_TARVIC_ERROR(storage.get(-1), ArrayError, "array: invalid index -1 (size=2)");

    storage.clear();
    EXPECT_EQ(0, storage.count());
    EXPECT_TARVIC_ERROR(storage.pop(), ChunkStorage::Error, "chunk storage: Cannot pop element from empty chunk storage");
}

TEST(ChunkStorageTest, ManyChunksSurviveGrowthAndClear)
{
    ChunkStorage storage;
    for (int round = 0; round < 2; round++)
    {
        // The second round refills a store that has already grown and been cleared.
        storage.clear();
        for (int i = 0; i < 500; i++)
            storage.add(std::to_string(i).c_str());
        ASSERT_EQ(500, storage.count());
        for (int i = 0; i < 500; i++)
            ASSERT_STREQ(std::to_string(i).c_str(), (const char*)storage.get(i));
    }
}

TEST(ChunkStorageTest, AddCopyOfOwnChunk)
{
    // The source lies in the storage's own bytes, which growing moves.
    ChunkStorage storage;
    storage.add("hello");
    // Each step copies the newest chunk, 6 bytes with its zero, to the end of the store.
    for (int i = 0; i < 10; i++)
        storage.add(storage.get(i), storage.getSize(i));
    ASSERT_EQ(11, storage.count());
    for (int i = 0; i < 11; i++)
        EXPECT_STREQ("hello", (const char*)storage.get(i));
}
