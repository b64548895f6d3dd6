// Lazily built static holders.
#include "base/thread_safe_static_obj.h"

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

using namespace tarvic;

// Holders rely on zeroed static storage and no constructor; their flag must
// need no construction either.
static_assert(std::is_trivially_default_constructible<std::atomic<bool>>::value, "the built flag needs construction");

namespace
{
    std::atomic<int> slow_built{0};
    struct Slow
    {
        Slow()
        {
            slow_built++;
            // The sleep holds construction open while other threads arrive. As value is set
            // afterwards, a thread given the object too early would not read 42.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            value = 42;
        }
        int value;
    };

    // The first construction sees 1 and throws; the second sees 0 and succeeds.
    int throw_next = 1;
    int thrower_built = 0;
    struct ThrowsOnce
    {
        ThrowsOnce()
        {
            if (throw_next-- > 0)
                throw 5;
            thrower_built++;
        }
        int value = 9;
    };

    std::atomic<int> counted_alive{0};
    struct Counted
    {
        Counted()
        {
            counted_alive++;
        }
        ~Counted()
        {
            counted_alive--;
        }
    };
} // namespace

TEST(ThreadSafeStaticObj, RacingFirstAccessBuildsOnce)
{
    static ThreadSafeStaticObj<Slow> holder;
    const int n = 32;
    std::vector<Slow*> seen(n, nullptr);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < n; i++)
        threads.emplace_back([&, i] {
            // Threads wait here until all have been started, so that their first accesses fall
            // close together.
            while (!go)
                std::this_thread::yield();
            seen[i] = holder.ptr();
            EXPECT_EQ(42, holder->value);
        });
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(1, slow_built.load());
    // Each thread wrote its own element and has been joined, so seen can be read without a lock.
    for (int i = 0; i < n; i++)
        EXPECT_EQ(seen[0], seen[i]);
}

TEST(ThreadSafeStaticObj, ThrowingConstructorLeavesItUnbuilt)
{
    static ThreadSafeStaticObj<ThrowsOnce> holder;
    EXPECT_THROW(holder.ptr(), int);
    EXPECT_FALSE(holder._built.load());
    // A failed build must leave both the flag and the pointer unset, or a later access could
    // return an object that was never completed.
    EXPECT_EQ(nullptr, holder._obj);
    // The construction lock was released: the next access builds anew.
    EXPECT_EQ(9, holder->value);
    EXPECT_EQ(1, thrower_built);
    EXPECT_EQ(&holder.ref(), holder.ptr());
}

TEST(ThreadSafeStaticObj, DestructionLeavesItUnbuiltForANewObject)
{
    // The zeroed, aligned bytes stand in for static storage. No constructor or destructor of the
    // holder runs by itself here, so the test can end it by hand and use it again.
    alignas(ThreadSafeStaticObj<Counted>) unsigned char storage[sizeof(ThreadSafeStaticObj<Counted>)] = {};
    auto* holder = reinterpret_cast<ThreadSafeStaticObj<Counted>*>(storage);
    holder->ptr();
    EXPECT_EQ(1, counted_alive.load());
    holder->~ThreadSafeStaticObj<Counted>();
    EXPECT_EQ(0, counted_alive.load());
    EXPECT_FALSE(holder->_built.load());
    // With the flag cleared, this access builds a second object in the same holder, and the count
    // goes from 0 to 1 again.
    holder->ptr();
    EXPECT_EQ(1, counted_alive.load());
    holder->~ThreadSafeStaticObj<Counted>();
    EXPECT_EQ(0, counted_alive.load());
}
