// Cancellation handlers: the time limit and the per-session slot.
#include "base/cancellation_handler.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/tlscont.h"

using namespace tarvic;

namespace
{
    void sleepMs(int ms)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    // Every test runs in a session of its own, which starts without handler.
    class CancellationSession : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            _SIDManager& sid = _SIDManager::getInst();
            sid.setSessionId(sid.allocSessionId());
        }
    };

    // Records its own deletion.
    class ProbeHandler : public CancellationHandler
    {
    public:
        explicit ProbeHandler(bool* deleted) : _deleted(deleted)
        {
        }
        ~ProbeHandler() override
        {
            *_deleted = true;
        }
        bool isCancelled() override
        {
            return false;
        }
        const char* cancelledRequestMessage() override
        {
            return "";
        }

    private:
        bool* _deleted;
    };
} // namespace

TEST(TimeoutCancellationHandler, CancelsOnlyAfterTheLimit)
{
    TimeoutCancellationHandler handler(200);
    EXPECT_FALSE(handler.isCancelled());
    EXPECT_EQ(nullptr, handler.cancelledRequestMessage());

    handler.reset(20);
    sleepMs(30);
    ASSERT_TRUE(handler.isCancelled());
    EXPECT_STREQ("The operation timed out: 20 ms", handler.cancelledRequestMessage());
    // It never resets itself.
    EXPECT_TRUE(handler.isCancelled());
    EXPECT_STREQ("The operation timed out: 20 ms", handler.cancelledRequestMessage());

    handler.reset(200);
    EXPECT_FALSE(handler.isCancelled());
    EXPECT_EQ(nullptr, handler.cancelledRequestMessage());
}

TEST(TimeoutCancellationHandler, LimitWithoutValueNeverCancels)
{
    const int limits[] = {0, -5};
    for (int limit : limits)
    {
        SCOPED_TRACE(limit);
        TimeoutCancellationHandler handler(limit);
        sleepMs(3);
        EXPECT_FALSE(handler.isCancelled());
        EXPECT_EQ(nullptr, handler.cancelledRequestMessage());
    }
}

// The workers of a session share its handler and poll it at once.
TEST(TimeoutCancellationHandler, ConcurrentPollsReadOneMessage)
{
    TimeoutCancellationHandler handler(1);
    sleepMs(5);

    std::atomic<int> waiting{8};
    std::vector<std::string> messages(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; i++)
        threads.emplace_back([&, i] {
            waiting--;
            while (waiting.load() > 0)
                std::this_thread::yield();
            for (int poll = 0; poll < 100; poll++)
                if (handler.isCancelled())
                    messages[i] = handler.cancelledRequestMessage();
        });
    for (std::thread& t : threads)
        t.join();
    for (const std::string& m : messages)
        EXPECT_EQ("The operation timed out: 1 ms", m);
}

TEST_F(CancellationSession, FreshSessionHasNoHandler)
{
    EXPECT_EQ(nullptr, getCancellationHandler());
}

TEST_F(CancellationSession, ResetHandsBackThePreviousHandler)
{
    bool deleted1 = false, deleted2 = false;
    ProbeHandler* h1 = new ProbeHandler(&deleted1);
    ProbeHandler* h2 = new ProbeHandler(&deleted2);

    EXPECT_EQ(nullptr, resetCancellationHandler(h1).get());
    EXPECT_EQ(h1, getCancellationHandler());

    std::unique_ptr<CancellationHandler> previous = resetCancellationHandler(h2);
    EXPECT_EQ(h1, previous.get());
    EXPECT_FALSE(deleted1);
    EXPECT_EQ(h2, getCancellationHandler());
    previous.reset();
    EXPECT_TRUE(deleted1);

    previous = resetCancellationHandler(nullptr);
    EXPECT_EQ(h2, previous.get());
    EXPECT_FALSE(deleted2);
    EXPECT_EQ(nullptr, getCancellationHandler());
}

TEST_F(CancellationSession, GuardDeletesTheEarlierHandlerAndLeavesNone)
{
    bool deleted_earlier = false, deleted_guarded = false;
    resetCancellationHandler(new ProbeHandler(&deleted_earlier));
    {
        ProbeHandler* guarded = new ProbeHandler(&deleted_guarded);
        AutoCancellationHandler guard(guarded);
        EXPECT_TRUE(deleted_earlier);
        EXPECT_EQ(guarded, getCancellationHandler());
    }
    EXPECT_TRUE(deleted_guarded);
    EXPECT_EQ(nullptr, getCancellationHandler());
}

TEST_F(CancellationSession, ThreadsOfOneSessionShareItsHandler)
{
    unsigned long long id = *_SIDManager::getInst()._getID();
    AutoCancellationHandler guard(new TimeoutCancellationHandler(0));

    CancellationHandler* seen = nullptr;
    std::thread([&] {
        _SIDManager::getInst().setSessionId(id);
        seen = getCancellationHandler();
    }).join();
    EXPECT_EQ(getCancellationHandler(), seen);
    EXPECT_NE(nullptr, seen);
}
