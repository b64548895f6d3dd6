// Profiling statistics per session: additions, resets, label getters, the
// scope timer and the call-site forms.
#include "base/profiling.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/tlscont.h"

using namespace tarvic;

namespace
{
    // Every test runs in a session of its own, whose statistics start empty.
    class ProfilingSession : public ::testing::Test
    {
    protected:
        // The id is also kept in the member, because a thread started by a test has to set it
        // again to join this session.
        void SetUp() override
        {
            _SIDManager& sid = _SIDManager::getInst();
            id = sid.allocSessionId();
            sid.setSessionId(id);
        }

        // The instance is looked up on each call instead of being cached, so the result follows
        // the session set in the calling thread.
        ProfilingSystem& prof()
        {
            return ProfilingSystem::getInstance();
        }

        unsigned long long id = 0;
    };

    // Each thread takes one off the counter and spins until it reaches 0, so that the threads go
    // on at nearly the same moment. The counter must start at the exact number of threads: a
    // higher value never reaches 0, and a lower one lets early threads through before the rest
    // arrive.
    void startTogether(std::atomic<int>& waiting)
    {
        waiting--;
        while (waiting.load() > 0)
            std::this_thread::yield();
    }
} // namespace

TEST_F(ProfilingSession, AdditionsAndResets)
{
    int timer = ProfilingSystem::getNameIndex("profiling_test.timer", true);
    int counter = ProfilingSystem::getNameIndex("profiling_test.counter", true);
    // Times go in as microseconds and are read as seconds: 1500000 + 500000 = 2000000, read as
    // 2.0.
    prof().addTimer(timer, 1500000);
    prof().addTimer(timer, 500000);
    prof().addCounter(counter, 4);

    EXPECT_FLOAT_EQ(2.0f, prof().getLabelExecTime("profiling_test.timer"));
    EXPECT_EQ(2u, prof().getLabelCallCount("profiling_test.timer"));
    EXPECT_EQ(4u, prof().getLabelValue("profiling_test.counter"));
    EXPECT_TRUE(prof().hasLabel("profiling_test.counter"));

    // A plain reset keeps the session statistics.
    prof().reset(false);
    // By default the getters read the part that a plain reset empties; with true they read the
    // session totals, here still two additions.
    EXPECT_EQ(0u, prof().getLabelCallCount("profiling_test.timer"));
    EXPECT_EQ(2u, prof().getLabelCallCount("profiling_test.timer", true));
    EXPECT_FLOAT_EQ(2.0f, prof().getLabelExecTime("profiling_test.timer", true));
    EXPECT_TRUE(prof().hasLabel("profiling_test.timer"));

    prof().reset(true);
    EXPECT_EQ(0u, prof().getLabelValue("profiling_test.counter", true));
    // The name is still registered, so hasLabel depends on the recorded statistics and not on the
    // name table.
    EXPECT_FALSE(prof().hasLabel("profiling_test.counter"));
}

TEST_F(ProfilingSession, SessionsKeepTheirOwnStatistics)
{
    int label = ProfilingSystem::getNameIndex("profiling_test.own", true);
    prof().addCounter(label, 3);
    // It starts at 1 so that the check for 0 passes only if the thread has written its result.
    unsigned long long other_count = 1;
    std::thread([&] {
        _SIDManager::getInst().setSessionId(_SIDManager::getInst().allocSessionId());
        other_count = ProfilingSystem::getInstance().getLabelCallCount("profiling_test.own");
    }).join();
    EXPECT_EQ(0u, other_count);
    // The call count is the number of additions, not their sum: adding 3 once gives 1.
    EXPECT_EQ(1u, prof().getLabelCallCount("profiling_test.own"));
}

TEST_F(ProfilingSession, GettersRegisterAnUnknownLabel)
{
    // This holds only until the name is first registered, so no other test in the process may use
    // this label.
    EXPECT_EQ(-1, ProfilingSystem::getNameIndex("profiling_test.never"));
    EXPECT_FALSE(prof().hasLabel("profiling_test.never"));
    EXPECT_EQ(0u, prof().getLabelCallCount("profiling_test.never"));
    int index = ProfilingSystem::getNameIndex("profiling_test.never", false);
    // The hasLabel call did not need the name to exist; after the getter the name has an index,
    // yet still no statistics.
    EXPECT_NE(-1, index);
    EXPECT_EQ(index, ProfilingSystem::getNameIndex("profiling_test.never", true));
    EXPECT_FALSE(prof().hasLabel("profiling_test.never"));
}

TEST_F(ProfilingSession, NegativeIndexIsAnArrayError)
{
    EXPECT_THROW(prof().addTimer(-1, 5), ArrayError);
    EXPECT_THROW(prof().addCounter(-3, 5), ArrayError);
}

TEST_F(ProfilingSession, TimerStoppedTwiceAddsOnce)
{
    int label = ProfilingSystem::getNameIndex("profiling_test.stop_twice", true);
    {
        _ProfilingTimer timer(label);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        unsigned long long first = timer.stop();
        // The sleep lasts at least 2 ms, or 2000 microseconds. There is no upper bound to test, as
        // the scheduler may wake the thread later.
        EXPECT_GE(first, 2000u);
        EXPECT_EQ(first, timer.getTime());
        // A stopped timer returns 0 and adds nothing, so the label value still equals the first
        // reading.
        EXPECT_EQ(0u, timer.stop());
        EXPECT_EQ(first, prof().getLabelValue("profiling_test.stop_twice"));
    }
    // Nor does leaving the scope add it again.
    EXPECT_EQ(1u, prof().getLabelCallCount("profiling_test.stop_twice"));
}

TEST_F(ProfilingSession, CallSiteForms)
{
    for (int i = 0; i < 3; i++)
    {
        // The timer ends with each pass of the loop, so three passes record three calls.
        profilingTimerStart(t0, "profiling_test.scope");
        profilingAddTime("profiling_test.added_time", 250);
        // The three passes add 0 + 1 + 2 = 3, while the line above adds 3 * 250 = 750.
        profilingAddCount("profiling_test.count", i);
    }
    {
        profilingTimerStart(t1, "profiling_test.stopped");
        profilingTimerStop(t1);
        EXPECT_EQ(0u, profilingTimerStop(t1));
    }
    EXPECT_EQ(3u, prof().getLabelCallCount("profiling_test.scope"));
    EXPECT_EQ(750u, prof().getLabelValue("profiling_test.added_time"));
    EXPECT_EQ(3u, prof().getLabelValue("profiling_test.count"));
    EXPECT_EQ(1u, prof().getLabelCallCount("profiling_test.stopped"));
}

TEST_F(ProfilingSession, ThreadsOfOneSessionAddToOneInstance)
{
    int label = ProfilingSystem::getNameIndex("profiling_test.shared", true);
    std::atomic<int> waiting{2};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; t++)
        threads.emplace_back([&] {
            // The session is chosen per thread, so each worker must set the fixture's id to reach
            // the instance that is checked after the join.
            _SIDManager::getInst().setSessionId(id);
            startTogether(waiting);
            for (int i = 0; i < 1000; i++)
                ProfilingSystem::getInstance().addTimer(label, 1);
        });
    for (std::thread& t : threads)
        t.join();
    // Two threads add 1 a thousand times each, so both count and sum must be 2000; a lost update
    // would leave either one lower.
    EXPECT_EQ(2000u, prof().getLabelCallCount("profiling_test.shared"));
    EXPECT_EQ(2000u, prof().getLabelValue("profiling_test.shared", true));
}

namespace
{
    // All eight threads pass through this single call site, so their first uses of it compete.
    void countRace()
    {
        profilingAddCount("profiling_test.race", 1);
    }
} // namespace

TEST_F(ProfilingSession, RacingCallSiteResolvesOneIndex)
{
    std::atomic<int> waiting{8};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&] {
            _SIDManager::getInst().setSessionId(id);
            startTogether(waiting);
            countRace();
        });
    for (std::thread& t : threads)
        t.join();
    // If threads had resolved different indexes, the additions would be split and this label would
    // show fewer than 8.
    EXPECT_EQ(8u, prof().getLabelCallCount("profiling_test.race"));
}
