// Locks and the two-party message slot.
#include "base/os_sync.h"

#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace tarvic;

namespace
{
    // Counts Lock and Unlock calls instead of locking.
    struct CountingLock
    {
        int locks = 0;
        int unlocks = 0;
        void Lock()
        {
            locks++;
        }
        void Unlock()
        {
            unlocks++;
        }
    };
} // namespace

TEST(OsLocker, ScopesLockAndUnlock)
{
    CountingLock lock;
    {
        // With false the guard takes the lock by reference; with true it takes a pointer, which
        // may be null.
        OsLockerT<CountingLock, false> guard(lock);
        EXPECT_EQ(1, lock.locks);
        EXPECT_EQ(0, lock.unlocks);
    }
    EXPECT_EQ(1, lock.unlocks);
    {
        OsLockerT<CountingLock, true> guard(&lock);
        EXPECT_EQ(2, lock.locks);
    }
    EXPECT_EQ(2, lock.unlocks);
    {
        // A null pointer makes a guard that does nothing, so both counts stay at 2.
        OsLockerT<CountingLock, true> guard(nullptr);
    }
    EXPECT_EQ(2, lock.locks);
    EXPECT_EQ(2, lock.unlocks);
}

TEST(OsLocker, UnlocksWhenAnExceptionLeavesTheScope)
{
    OsLock lock;
    try
    {
        OsLocker guard(lock);
        throw 1;
    }
    catch (int)
    {
    }
    // Locking again on this thread would hang if the guard had not unlocked.
    OsLocker again(lock);
}

TEST(OsLock, ExcludesOtherThreads)
{
    OsLock lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; i++)
            {
                OsLocker guard(lock);
                // A plain long on purpose: if two threads got past the lock together, increments
                // could be lost and the total would fall short of 160000.
                counter++;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(8 * 20000, counter);
}

TEST(OsMessageSystem, SendBlocksUntilReceived)
{
    OsMessageSystem slot;
    std::atomic<bool> sent{false};
    int payload = 7;
    std::thread sender([&] {
        slot.SendMsg(3, &payload);
        sent = true;
    });
    // Gives a send that fails to block the time to return and set sent.
    usleep(50000);
    EXPECT_FALSE(sent);

    int message = 0;
    void* param = nullptr;
    slot.RecvMsg(&message, &param);
    sender.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(3, message);
    EXPECT_EQ(&payload, param);
}

TEST(OsMessageSystem, NullParameterStillConsumesTheMessage)
{
    OsMessageSystem slot;
    std::thread sender([&] {
        slot.SendMsg(1, nullptr);
        // This send can finish only after the first message is taken. If a receive with a null
        // parameter left that message in the slot, the second receive would see 1 again.
        slot.SendMsg(2, &slot);
    });
    int message = 0;
    slot.RecvMsg(&message, nullptr);
    EXPECT_EQ(1, message);
    void* param = nullptr;
    slot.RecvMsg(&message, &param);
    EXPECT_EQ(2, message);
    EXPECT_EQ(&slot, param);
    sender.join();
}

TEST(OsMessageSystem, RacingSendersAreServedOnceEach)
{
    OsMessageSystem slot;
    const int per_sender = 200;
    std::thread a([&] {
        for (int i = 0; i < per_sender; i++)
            slot.SendMsg(1, nullptr);
    });
    std::thread b([&] {
        for (int i = 0; i < per_sender; i++)
            slot.SendMsg(2, nullptr);
    });
    // Indexed by message number, so element 0 stays unused.
    int counts[3] = {0, 0, 0};
    // As many receives as sends, 400 in all. A lost message would leave this loop waiting, and one
    // delivered twice would upset the two counts.
    for (int i = 0; i < 2 * per_sender; i++)
    {
        int message = 0;
        slot.RecvMsg(&message, nullptr);
        ASSERT_TRUE(message == 1 || message == 2);
        counts[message]++;
    }
    a.join();
    b.join();
    EXPECT_EQ(per_sender, counts[1]);
    EXPECT_EQ(per_sender, counts[2]);
}
