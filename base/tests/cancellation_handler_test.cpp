// Cancellation handlers: the time limit and the per-session slot.
#include "base/cancellation_handler.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/tests/poll_clock.h"
#include "base/tlscont.h"

using namespace tarvic;

namespace
{
    // Blocks for at least ms milliseconds of real time and perhaps much longer, so callers may
    // rely only on that minimum, such as a 5 ms sleep going past a limit of 1 ms.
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
            // The id is set for the calling thread. A thread that a test starts itself has to set
            // the same id to reach this session's handler.
            sid.setSessionId(sid.allocSessionId());
        }
    };

    // Records its own deletion.
    class ProbeHandler : public CancellationHandler
    {
    public:
        // The flag must outlive the handler, because the destructor writes through the pointer.
        // The tests declare their flags before whatever owns the handler.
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
    // Time moves only when the test moves it.
    test::PollClock clock(0);
    // The clock is created before the handler, so that the limit is measured on test time from 0.
    TimeoutCancellationHandler handler(200);
    // Exactly 200 ms of a 200 ms limit is not yet a timeout: the limit has to be exceeded.
    test::PollClock::advance(200);
    EXPECT_FALSE(handler.isCancelled());
    EXPECT_EQ(nullptr, handler.cancelledRequestMessage());

    // reset() restarts the measurement as well as changing the limit. The clock stands at 200 here
    // and goes to 221, so 21 ms count against the new limit of 20.
    handler.reset(20);
    test::PollClock::advance(21);
    ASSERT_TRUE(handler.isCancelled());
    EXPECT_STREQ("The operation timed out: 20 ms", handler.cancelledRequestMessage());
    // It never resets itself.
    EXPECT_TRUE(handler.isCancelled());
    EXPECT_STREQ("The operation timed out: 20 ms", handler.cancelledRequestMessage());

    // A new limit also withdraws the cancellation already reported, together with its message.
    handler.reset(200);
    EXPECT_FALSE(handler.isCancelled());
    EXPECT_EQ(nullptr, handler.cancelledRequestMessage());
}

TEST(TimeoutCancellationHandler, LimitWithoutValueNeverCancels)
{
    // Zero and negative limits both mean that there is no limit.
    const int limits[] = {0, -5};
    for (int limit : limits)
    {
        SCOPED_TRACE(limit);
        TimeoutCancellationHandler handler(limit);
        // Taken literally, a limit of 0 ms would be exceeded after this sleep.
        sleepMs(3);
        EXPECT_FALSE(handler.isCancelled());
        EXPECT_EQ(nullptr, handler.cancelledRequestMessage());
    }
}

// The workers of a session share its handler and poll it at once.
TEST(TimeoutCancellationHandler, ConcurrentPollsReadOneMessage)
{
    // The limit has run out before the threads start, so each of their polls should find the
    // handler cancelled.
    TimeoutCancellationHandler handler(1);
    sleepMs(5);

    std::atomic<int> waiting{8};
    std::vector<std::string> messages(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; i++)
        threads.emplace_back([&, i] {
            // The counter works as a starting gate: each thread takes one off and spins until all
            // eight have arrived, so that their first polls overlap as much as possible.
            waiting--;
            while (waiting.load() > 0)
                std::this_thread::yield();
            // Each thread writes only to its own string in a vector sized beforehand, so the
            // results need no lock. A thread that never saw the cancellation would leave its
            // string empty and fail the comparison below.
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

    // The session takes ownership of the handler passed in, and the one it held comes back in a
    // unique_ptr, which is empty for the first call.
    EXPECT_EQ(nullptr, resetCancellationHandler(h1).get());
    EXPECT_EQ(h1, getCancellationHandler());

    std::unique_ptr<CancellationHandler> previous = resetCancellationHandler(h2);
    EXPECT_EQ(h1, previous.get());
    // Replacing h1 does not delete it. It lives until the caller lets go of the returned pointer.
    EXPECT_FALSE(deleted1);
    EXPECT_EQ(h2, getCancellationHandler());
    previous.reset();
    EXPECT_TRUE(deleted1);

    // Passing null leaves the session without a handler. h2 is now owned by previous, which is
    // destroyed before the flag that h2 writes to.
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
        // The guard deletes the handler it replaces instead of keeping it, so there is nothing to
        // restore at scope end.
        EXPECT_TRUE(deleted_earlier);
        EXPECT_EQ(guarded, getCancellationHandler());
    }
    EXPECT_TRUE(deleted_guarded);
    EXPECT_EQ(nullptr, getCancellationHandler());
}

TEST_F(CancellationSession, ThreadsOfOneSessionShareItsHandler)
{
    unsigned long long id = *_SIDManager::getInst()._getID();
    // A limit of 0 never cancels; only the identity of the handler matters here.
    AutoCancellationHandler guard(new TimeoutCancellationHandler(0));

    CancellationHandler* seen = nullptr;
    std::thread([&] {
        _SIDManager::getInst().setSessionId(id);
        // The join below orders this write before the reads of seen.
        seen = getCancellationHandler();
    }).join();
    EXPECT_EQ(getCancellationHandler(), seen);
    // Without this check the test would also pass if both threads found no handler.
    EXPECT_NE(nullptr, seen);
}

namespace
{
    // Reports a cancellation once told to, as the server's handler does
    // when a cancel request is pending.
    class SwitchHandler : public CancellationHandler
    {
    public:
        bool isCancelled() override
        {
            return cancelled;
        }
        const char* cancelledRequestMessage() override
        {
            return "stop requested";
        }
        // A plain bool is enough because the tests set it on the thread that polls.
        bool cancelled = false;
    };
} // namespace

TEST(TimeoutCancellationHandler, ReportsTheOuterHandlersCancellation)
{
    SwitchHandler outer;
    // With no limit of its own, the handler can be cancelled only through outer. It doesn't own
    // outer, which lives on the stack and has to outlive it.
    TimeoutCancellationHandler handler(0, &outer);
    EXPECT_FALSE(handler.isCancelled());
    outer.cancelled = true;
    ASSERT_TRUE(handler.isCancelled());
    EXPECT_STREQ("stop requested", handler.cancelledRequestMessage());

    // Its own limit still counts while the outer one is quiet.
    outer.cancelled = false;
    handler.reset(1);
    sleepMs(5);
    ASSERT_TRUE(handler.isCancelled());
    EXPECT_STREQ("The operation timed out: 1 ms", handler.cancelledRequestMessage());
}

// A time limit in the scope of another one, or of the server's handler,
// keeps reporting what the enclosing handler reports, so an inner search
// can never give a call a second budget; at scope end the enclosing handler
// is back.
TEST_F(CancellationSession, ScopedLimitsChainToTheEnclosingHandler)
{
    test::PollClock clock(0);
    SwitchHandler* server = new SwitchHandler();
    // The session owns the handler from here on; the raw pointer stays usable until the final
    // reset deletes it.
    resetCancellationHandler(server);
    {
        ScopedTimeLimit outer(20);
        CancellationHandler* outer_limit = getCancellationHandler();
        ASSERT_NE(server, outer_limit);
        {
            ScopedTimeLimit inner(60000);
            EXPECT_FALSE(getCancellationHandler()->isCancelled());
            // Both limits have now run for 30 ms, which is over 20 but far below 60000, so the
            // message can only come from the outer limit.
            test::PollClock::advance(30);
            ASSERT_TRUE(getCancellationHandler()->isCancelled());
            EXPECT_STREQ("The operation timed out: 20 ms", getCancellationHandler()->cancelledRequestMessage());
        }
        EXPECT_EQ(outer_limit, getCancellationHandler());
        {
            // No limit: the enclosing handler stays installed.
            ScopedTimeLimit none(0);
            EXPECT_EQ(outer_limit, getCancellationHandler());
        }
    }
    EXPECT_EQ(server, getCancellationHandler());
    {
        // This limit starts at clock time 30 and nothing advances the clock further, so the
        // cancellation must come from the server's handler.
        ScopedTimeLimit limit(60000);
        server->cancelled = true;
        ASSERT_TRUE(getCancellationHandler()->isCancelled());
        EXPECT_STREQ("stop requested", getCancellationHandler()->cancelledRequestMessage());
    }
    EXPECT_EQ(server, getCancellationHandler());
    resetCancellationHandler(nullptr);
}

TEST_F(CancellationSession, PollerRaisesTheHandlersMessageEveryStrideSteps)
{
    {
        // No handler installed: polls never raise.
        CancellationPoller poller("reader", 1);
        poller.step();
        poller.check();
    }
    SwitchHandler* server = new SwitchHandler();
    AutoCancellationHandler guard(server);
    // With a stride of 3 the first two steps don't ask the handler, so the second passes although
    // the cancellation is already pending.
    CancellationPoller poller("SMILES loader", 3);
    poller.step();
    server->cancelled = true;
    poller.step();
    try
    {
        poller.step();
        FAIL() << "the third step polls";
    }
    catch (CancellationError& e)
    {
        // The error text joins the poller's name and the handler's own message.
        EXPECT_STREQ("cancelled: SMILES loader: stop requested", e.message());
    }
    // check() asks the handler directly, without three more steps being needed.
    EXPECT_THROW(poller.check(), CancellationError);
}
