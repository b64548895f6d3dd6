// Function-static scratch pools and POOLED_LOCAL.
#include "base/reusable_variables_pool.h"

#include <atomic>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace tarvic;

namespace
{
    typedef Array<int> IntArray;

    std::vector<int> recursion_indices;
    std::vector<IntArray*> recursion_objects;

    void recurse(int depth)
    {
        POOLED_LOCAL(IntArray, buf);
        recursion_indices.push_back(_POOL_buf_index);
        recursion_objects.push_back(&buf);
        if (depth > 1)
            recurse(depth - 1);
    }

    int passIndex()
    {
        POOLED_LOCAL(IntArray, buf);
        return _POOL_buf_index;
    }

    // Fills its array and reports the block it had on entry.
    const int* fillMillion(int& size_on_entry)
    {
        POOLED_LOCAL(IntArray, buf);
        size_on_entry = buf.size();
        const int* block = buf.ptr();
        for (int i = 0; i < 1000000; i++)
            buf.push(i);
        return block;
    }

    int throwingIndex = -1;
    void throwingBody()
    {
        POOLED_LOCAL(IntArray, buf);
        throwingIndex = _POOL_buf_index;
        buf.push(1);
        throw Exception("body failed");
    }

    int afterThrowIndex()
    {
        POOLED_LOCAL(IntArray, buf);
        return _POOL_buf_index;
    }

    void sameNameTwoBlocks(IntArray*& first, IntArray*& second)
    {
        {
            POOLED_LOCAL(IntArray, buf);
            first = &buf;
        }
        {
            POOLED_LOCAL(IntArray, buf);
            second = &buf;
        }
    }

    void rawKeepsContents(int& size_seen)
    {
        POOLED_LOCAL_RAW(IntArray, buf);
        size_seen = buf.size();
        buf.push(7);
    }
} // namespace

TEST(PooledLocal, RepeatedPassesOnOneThreadGetObjectZero)
{
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(0, passIndex());
}

TEST(PooledLocal, RecursionGetsNewObjectsAndLeavesZeroOnTop)
{
    recursion_indices.clear();
    recursion_objects.clear();
    recurse(3);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), recursion_indices);
    EXPECT_NE(recursion_objects[0], recursion_objects[1]);
    EXPECT_NE(recursion_objects[1], recursion_objects[2]);

    // Vacant stack [2, 1, 0] with 0 on top: the same nesting again pops 0,
    // then 1, then 2, and the same objects come back.
    std::vector<IntArray*> first = recursion_objects;
    recursion_indices.clear();
    recursion_objects.clear();
    recurse(3);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), recursion_indices);
    EXPECT_EQ(first, recursion_objects);
}

TEST(PooledLocal, TwoThreadsAtOnceGetDifferentObjects)
{
    std::atomic<int> holding{0};
    IntArray* seen[2] = {nullptr, nullptr};
    auto body = [&](int t) {
        POOLED_LOCAL(IntArray, buf);
        seen[t] = &buf;
        holding++;
        while (holding < 2)
            std::this_thread::yield();
    };
    // A lambda has one declaration for both threads.
    std::thread a(body, 0), b(body, 1);
    a.join();
    b.join();
    EXPECT_NE(seen[0], seen[1]);
}

TEST(PooledLocal, ThrowingBodyStillReturnsItsObject)
{
    EXPECT_THROW(throwingBody(), Exception);
    EXPECT_EQ(0, throwingIndex);
    EXPECT_THROW(throwingBody(), Exception);
    EXPECT_EQ(0, throwingIndex);
    // Another declaration's pool is untouched by this.
    EXPECT_EQ(0, afterThrowIndex());
}

TEST(PooledLocal, MillionEntriesComeBackEmptyWithTheirMemory)
{
    int size_on_entry = -1;
    fillMillion(size_on_entry);
    EXPECT_EQ(0, size_on_entry);
    const int* grown = fillMillion(size_on_entry);
    EXPECT_EQ(0, size_on_entry);
    ASSERT_NE(nullptr, grown);
    // Refilling to the same size needed no new block.
    EXPECT_EQ(grown, fillMillion(size_on_entry));
}

TEST(PooledLocal, SameNameInTwoBlocksGivesTwoPools)
{
    IntArray *first = nullptr, *second = nullptr;
    sameNameTwoBlocks(first, second);
    EXPECT_NE(first, second);
}

TEST(PooledLocal, RawFormDoesNotClear)
{
    int size_seen = -1;
    rawKeepsContents(size_seen);
    EXPECT_EQ(0, size_seen);
    rawKeepsContents(size_seen);
    EXPECT_EQ(1, size_seen);
}

namespace
{
    int fail_next_construction = 0;
    int constructed = 0;
    struct MayThrow
    {
        MayThrow()
        {
            if (fail_next_construction > 0)
            {
                fail_next_construction--;
                throw std::runtime_error("no");
            }
            constructed++;
        }
        int value;
    };
} // namespace

TEST(ReusableVariablesPool, LendsLastReturnedFirst)
{
    _ReusableVariablesPool<IntArray> pool;
    EXPECT_TRUE(pool.isValid());
    int a, b, c;
    IntArray& oa = pool.getVacant(a);
    IntArray& ob = pool.getVacant(b);
    EXPECT_EQ(0, a);
    EXPECT_EQ(1, b);
    oa.push(5);
    pool.release(a);
    pool.release(b);
    EXPECT_EQ(&ob, &pool.getVacant(c));
    EXPECT_EQ(1, c);
    IntArray& again = pool.getVacant(c);
    EXPECT_EQ(0, c);
    EXPECT_EQ(&oa, &again);
    // Handed out as left; the pool never clears.
    EXPECT_EQ(1, again.size());
    EXPECT_EQ(&oa, &pool.getByIndex(0));
}

TEST(ScratchCacheScope, ThreadKeepsItsObjectsUntilTheScopeEnds)
{
    _ReusableVariablesPool<IntArray> pool;
    IntArray* kept = nullptr;
    std::thread worker([&] {
        ScratchCacheScope scope;
        int i;
        kept = &pool.getVacant(i);
        pool.release(i, kept);
        // Kept by the worker: another thread's borrow meanwhile gets a new
        // object, the worker's own next borrow the kept one.
        std::thread other([&] {
            int j;
            EXPECT_NE(kept, &pool.getVacant(j));
        });
        other.join();
        int k;
        EXPECT_EQ(kept, &pool.getVacant(k));
        EXPECT_EQ(i, k);
        pool.release(k, kept);
    });
    worker.join();
    // Back on the shared stack once the scope has ended.
    int index;
    EXPECT_EQ(kept, &pool.getVacant(index));
    EXPECT_EQ(0, index);
}

TEST(ReusableVariablesPool, GetByIndexOutsideRaises)
{
    _ReusableVariablesPool<IntArray> pool;
    int i;
    pool.getVacant(i);
    try
    {
        pool.getByIndex(5);
        FAIL() << "no error";
    }
    catch (ArrayError& e)
    {
        EXPECT_STREQ("array: invalid index 5 (size=1)", e.message());
    }
}

TEST(ReusableVariablesPool, ThrowingConstructorLeavesThePoolUnchanged)
{
    _ReusableVariablesPool<MayThrow> pool;
    int index = -7;
    fail_next_construction = 1;
    EXPECT_THROW(pool.getVacant(index), std::runtime_error);
    EXPECT_EQ(-7, index);
    // The lock was released and nothing was recorded.
    EXPECT_THROW(pool.getByIndex(0), ArrayError);
    pool.getVacant(index);
    EXPECT_EQ(0, index);
}

TEST(ReusableVariablesAutoRelease, UnarmedGuardDoesNothing)
{
    _ReusableVariablesAutoRelease<IntArray> guard;
}

// The pool lives in static storage that outlives it; a guard destroyed after
// the pool must leave it alone.
TEST(ReusableVariablesAutoRelease, GuardOutlivingItsPoolDoesNothing)
{
    typedef _ReusableVariablesPool<IntArray> Pool;
    alignas(Pool) static unsigned char storage[sizeof(Pool)];
    Pool* pool = ::new (static_cast<void*>(storage)) Pool();
    auto* guard = new _ReusableVariablesAutoRelease<IntArray>();
    int index;
    pool->getVacant(index).push(1);
    guard->init(index, pool);
    pool->~Pool();
    EXPECT_FALSE(pool->isValid());
    delete guard; // would push into the freed vacant stack (ASan)
}

TEST(ThreadSafeStaticPool, BuiltOnFirstBorrowAndDestroyedWithTheHolder)
{
    typedef ThreadSafeStaticObj<_ReusableVariablesPool<IntArray>> Holder;
    alignas(Holder) static unsigned char storage[sizeof(Holder)];
    Holder* holder = reinterpret_cast<Holder*>(storage);
    EXPECT_FALSE(holder->_built.load());
    int index;
    (*holder)->getVacant(index);
    _ReusableVariablesPool<IntArray>* pool = holder->ptr();
    EXPECT_TRUE(pool->isValid());
    holder->~Holder();
    EXPECT_FALSE(pool->isValid());
}

namespace
{
    // Every instance is a POOLED_LOCAL site of its own, so each pool is built
    // on its first borrow. It reports whether the object came with storage
    // kept from an earlier borrower, and leaves some behind.
    template <int Site> bool borrowAtSite()
    {
        POOLED_LOCAL(IntArray, buf);
        bool kept = buf.ptr() != nullptr;
        EXPECT_EQ(0, buf.size());
        buf.push(Site);
        return kept;
    }

    const int RELEASE_SITES = 500;

    template <int... Sites> std::vector<bool (*)()> siteTable(std::integer_sequence<int, Sites...>)
    {
        return {&borrowAtSite<Sites>...};
    }
} // namespace

// The walk of releaseVacantScratch meets pools that other threads are still
// building on their first borrow: it must see a pool only once it is whole
// (under ThreadSanitizer, a pool listed too early is a race on its lock and
// its vacant stack), and it still reaches every pool.
TEST(ReleaseVacantScratch, WalksBesideThreadsBuildingNewPools)
{
    const std::vector<bool (*)()> sites = siteTable(std::make_integer_sequence<int, RELEASE_SITES>());
    std::atomic<int> borrowing{2};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; t++)
        threads.emplace_back([&] {
            while (borrowing.load() > 0)
                releaseVacantScratch();
        });
    // One borrower goes up the sites, the other down, so that each builds
    // half of the pools and finds the other half built.
    for (int t = 0; t < 2; t++)
        threads.emplace_back([&, t] {
            for (int i = 0; i < RELEASE_SITES; i++)
                sites[t == 0 ? i : RELEASE_SITES - 1 - i]();
            borrowing--;
        });
    for (std::thread& thread : threads)
        thread.join();

    // Once more with nothing lent: every site's object comes back new.
    releaseVacantScratch();
    for (int i = 0; i < RELEASE_SITES; i++)
        EXPECT_FALSE(sites[i]()) << "site " << i;
}

// A pool that ends while walks run leaves the list before any member goes:
// no walk locks or reads a pool whose lock or stacks are gone (under
// ThreadSanitizer or AddressSanitizer, a use after free).
TEST(ReleaseVacantScratch, WalksBesideThreadsEndingPools)
{
    std::atomic<int> ending{2};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; t++)
        threads.emplace_back([&] {
            while (ending.load() > 0)
                releaseVacantScratch();
        });
    for (int t = 0; t < 2; t++)
        threads.emplace_back([&] {
            for (int round = 0; round < 1000; round++)
            {
                _ReusableVariablesPool<IntArray>* pool = new _ReusableVariablesPool<IntArray>();
                int index;
                pool->getVacant(index).push(round);
                pool->release(index);
                delete pool;
            }
            ending--;
        });
    for (std::thread& thread : threads)
        thread.join();
}
