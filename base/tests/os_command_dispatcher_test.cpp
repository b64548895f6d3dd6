// The command dispatcher on real threads: thread counts, result order, errors
// from every hook, worker lifetime, failed starts and signals.
#include "base/os_command_dispatcher.h"

#include <errno.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "base/profiling.h"
#include "base/tlscont.h"

using namespace tarvic;

namespace
{

long currentTid()
{
    return static_cast<long>(syscall(SYS_gettid));
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Threads of this process, from the proc file system.
int processThreadCount()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 8, "Threads:") == 0)
            return std::atoi(line.c_str() + 8);
    return -1;
}

// Ends the test program when a test hangs, instead of letting it wait for
// ever. Runs on a thread of its own with every signal blocked.
class Watchdog
{
public:
    explicit Watchdog(int seconds) : _seconds(seconds), _done(false)
    {
        if (!osThreadCreate(watch, this, &_thread))
            std::abort();
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> guard(_mutex);
            _done = true;
        }
        _wake.notify_all();
        osThreadJoin(_thread);
    }

private:
    static void watch(void* arg)
    {
        Watchdog* self = static_cast<Watchdog*>(arg);
        std::unique_lock<std::mutex> guard(self->_mutex);
        if (!self->_wake.wait_for(guard, std::chrono::seconds(self->_seconds), [self] { return self->_done; }))
        {
            fprintf(stderr, "watchdog: the test hangs\n");
            std::abort();
        }
    }

    int _seconds;
    bool _done;
    std::mutex _mutex;
    std::condition_variable _wake;
    os_thread _thread;
};

struct TestResult : OsCommandResult
{
    int index = -1;
    int run = -1;
    int command_id = -1;
    void clear() override
    {
        index = -1;
        run = -1;
        command_id = -1;
    }
};

typedef std::function<void(int index)> Body;

struct TestCommand : OsCommand
{
    int index = -1;
    int run = -1;
    const Body* body = nullptr;
    void clear() override
    {
        index = -1;
        run = -1;
    }
    void execute(OsCommandResult& result) override
    {
        if (*body)
            (*body)(index);
        TestResult& mine = static_cast<TestResult&>(result);
        mine.index = index;
        mine.run = run;
        mine.command_id = id;
    }
};

// Produces `total` numbered commands per run; each hook can be given a
// behaviour. The hooks of the calling thread record without locks, as a
// subclass may.
class TestDispatcher : public OsCommandDispatcher
{
public:
    TestDispatcher(int result_order, bool same_session = true) : OsCommandDispatcher(result_order, same_session)
    {
    }

    void start(int commands)
    {
        total = commands;
        produced = 0;
        run_number++;
        handled.clear();
        handled_runs.clear();
        handled_ids.clear();
    }

    int total = 0;
    int produced = 0;
    int run_number = 0;
    Body body;                                // in execute, on workers
    std::function<bool(int index)> on_setup;  // before command index is produced; false ends the input
    std::function<void(int index)> on_handle; // after a result is recorded
    std::function<void()> on_prepare;
    std::function<void()> on_cleanup;

    std::vector<int> handled;
    std::vector<int> handled_runs;
    std::vector<int> handled_ids;
    std::atomic<int> prepared{0};
    std::atomic<int> cleaned{0};

protected:
    OsCommand* _allocateCommand() override
    {
        TestCommand* command = new TestCommand();
        command->body = &body;
        return command;
    }

    OsCommandResult* _allocateResult() override
    {
        return new TestResult();
    }

    bool _setupCommand(OsCommand& command) override
    {
        if (produced >= total)
            return false;
        if (on_setup && !on_setup(produced))
            return false;
        TestCommand& mine = static_cast<TestCommand&>(command);
        mine.index = produced++;
        mine.run = run_number;
        return true;
    }

    void _handleResult(OsCommandResult& result) override
    {
        TestResult& mine = static_cast<TestResult&>(result);
        handled.push_back(mine.index);
        handled_runs.push_back(mine.run);
        handled_ids.push_back(mine.command_id);
        if (on_handle)
            on_handle(mine.index);
    }

    void _prepareThread() override
    {
        prepared++;
        if (on_prepare)
            on_prepare();
    }

    void _cleanupThread() override
    {
        if (on_cleanup)
            on_cleanup();
        cleaned++;
    }
};

std::vector<int> firstIndices(int n)
{
    std::vector<int> indices(n);
    for (int i = 0; i < n; i++)
        indices[i] = i;
    return indices;
}

// Every test runs under a watchdog and must leave no thread behind.
class DispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Far past what any test takes on a loaded or sanitized machine:
        // only a hang meets it.
        _watchdog.reset(new Watchdog(600));
        _threads_before = processThreadCount();
    }

    void TearDown() override
    {
        // A joined thread leaves the kernel's count a moment after the join
        // returns, so the count is given time to settle (a minute at most).
        int now = processThreadCount();
        for (int i = 0; i < 12000 && now != _threads_before; i++)
        {
            sleepMs(5);
            now = processThreadCount();
        }
        EXPECT_EQ(_threads_before, now);
        _watchdog.reset();
    }

    int _threads_before = 0;
    std::unique_ptr<Watchdog> _watchdog;
};

} // namespace

TEST_F(DispatcherTest, StandaloneRunsEachCommandOnTheCallingThreadInOrder)
{
    TestDispatcher dispatcher(0);
    std::vector<std::string> events;
    long caller = currentTid();
    bool all_on_caller = true;
    dispatcher.on_setup = [&](int index) {
        events.push_back("setup " + std::to_string(index));
        return true;
    };
    dispatcher.body = [&](int index) {
        all_on_caller = all_on_caller && currentTid() == caller;
        events.push_back("execute " + std::to_string(index));
    };
    dispatcher.on_handle = [&](int index) { events.push_back("handle " + std::to_string(index)); };
    dispatcher.start(3);

    dispatcher.run(0);

    std::vector<std::string> expected = {"setup 0", "execute 0", "handle 0", "setup 1", "execute 1",
                                         "handle 1", "setup 2",   "execute 2", "handle 2"};
    EXPECT_EQ(expected, events);
    EXPECT_TRUE(all_on_caller);
    EXPECT_EQ(0, dispatcher.prepared.load());
    EXPECT_EQ(0, dispatcher.cleaned.load());
}

// A standalone error passes as it was thrown, and the command and result go
// back to their pools all the same: the next run creates no new command.
TEST_F(DispatcherTest, StandaloneErrorPassesUnchangedAndObjectsGoBack)
{
    TestDispatcher dispatcher(0);
    dispatcher.body = [](int index) {
        if (index == 1)
            throw ArrayError("invalid index %d (size=%d)", 1, 0);
    };
    dispatcher.start(5);
    try
    {
        dispatcher.run(0);
        ADD_FAILURE() << "no error";
    }
    catch (ArrayError& error)
    {
        EXPECT_STREQ("array: invalid index 1 (size=0)", error.message());
    }
    EXPECT_EQ(std::vector<int>({0}), dispatcher.handled);

    dispatcher.body = nullptr;
    dispatcher.start(3);
    dispatcher.run(0);
    EXPECT_EQ(std::vector<int>({0, 0, 0}), dispatcher.handled_ids);
}

TEST_F(DispatcherTest, NegativeCountStartsOneAndAHalfWorkersPerProcessorPlusOne)
{
    TestDispatcher dispatcher(0);
    dispatcher.start(100);
    dispatcher.run(-1);
    int expected = osGetProcessorsCount() * 3 / 2 + 1;
    EXPECT_EQ(expected, dispatcher.prepared.load());
    EXPECT_EQ(expected, dispatcher.cleaned.load());
    EXPECT_EQ(100u, dispatcher.handled.size());
}

TEST_F(DispatcherTest, NoInputEndsEveryWorkerWithoutHandling)
{
    TestDispatcher dispatcher(1);
    dispatcher.start(0);
    dispatcher.run(8);
    EXPECT_TRUE(dispatcher.handled.empty());
    EXPECT_EQ(8, dispatcher.prepared.load());
    EXPECT_EQ(8, dispatcher.cleaned.load());
}

TEST_F(DispatcherTest, CommandOrderHandsResultsInProductionOrder)
{
    TestDispatcher dispatcher(1);
    dispatcher.body = [](int index) {
        // A fixed pseudo-random pause per command, so commands finish out of
        // order.
        std::minstd_rand random(static_cast<unsigned>(index) + 1);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2001));
    };
    dispatcher.start(5000);
    dispatcher.run(8);
    EXPECT_EQ(firstIndices(5000), dispatcher.handled);
}

TEST_F(DispatcherTest, ArrivalOrderHandlesEveryResultOnce)
{
    TestDispatcher dispatcher(0);
    dispatcher.body = [](int index) {
        if (index % 7 == 0)
            sleepMs(1);
    };
    dispatcher.start(2000);
    dispatcher.run(8);
    std::vector<int> handled = dispatcher.handled;
    std::sort(handled.begin(), handled.end());
    EXPECT_EQ(firstIndices(2000), handled);
}

TEST_F(DispatcherTest, WorkersShareTheCallersSessionOnlyWhenAsked)
{
    for (bool same_session : {true, false})
    {
        SCOPED_TRACE(same_session ? "same session" : "own sessions");
        TestDispatcher dispatcher(0, same_session);
        unsigned long long caller = _SIDManager::getInst().getSessionId();
        std::atomic<int> in_caller_session{0};
        dispatcher.on_prepare = [&] {
            if (_SIDManager::getInst().getSessionId() == caller)
                in_caller_session++;
        };
        dispatcher.start(10);
        dispatcher.run(4);
        EXPECT_EQ(same_session ? 4 : 0, in_caller_session.load());
    }
}

namespace
{

struct FailureCase
{
    const char* name;
    int workers;
    int result_order;
    std::function<void(TestDispatcher&)> arrange;
    bool array_error; // an ArrayError rather than a plain Exception
    const char* message;
    int not_cleaned = 0; // workers whose preparation or clean-up failed
    bool after_work = false; // the failure comes once every command is done
};

} // namespace

// Whichever hook fails, run ends with that error, of its own class, once
// every worker has ended; later errors are dropped.
TEST_F(DispatcherTest, FirstErrorOfAnyHookIsRethrownAfterEveryWorkerEnded)
{
    auto once = std::make_shared<std::atomic<int>>(0);
    const FailureCase cases[] = {
        {"command throws a toolkit error", 8, 0,
         [](TestDispatcher& d) {
             d.body = [](int index) {
                 if (index == 20)
                     throw ArrayError("invalid index %d (size=%d)", 1, 0);
             };
         },
         true, "array: invalid index 1 (size=0)"},
        {"command throws an int", 8, 1,
         [](TestDispatcher& d) {
             d.body = [](int index) {
                 if (index == 20)
                     throw 7;
             };
         },
         false, "Unknown exception"},
        {"two commands fail", 8, 0,
         [](TestDispatcher& d) {
             // The other commands wait until a worker has ended, which only
             // the error of command 0 brings about (no command after them
             // is handed out while they wait): command 5 fails second,
             // however the threads are scheduled.
             d.body = [&d](int index) {
                 if (index == 0)
                     throw Exception("command 0 failed");
                 while (d.cleaned.load() == 0)
                     sleepMs(1);
                 if (index == 5)
                     throw Exception("command 5 failed");
             };
         },
         false, "command 0 failed"},
        {"setup fails at its 10th call", 4, 0,
         [](TestDispatcher& d) {
             d.on_setup = [](int index) {
                 if (index == 9)
                     throw ArrayError("setup %d", index);
                 return true;
             };
         },
         true, "array: setup 9"},
        {"result handling fails", 8, 1,
         [](TestDispatcher& d) {
             d.on_handle = [](int index) {
                 if (index == 30)
                     throw Exception("handle %d", index);
             };
         },
         false, "handle 30"},
        {"one worker fails to prepare", 8, 0,
         [once](TestDispatcher& d) {
             once->store(0);
             d.on_prepare = [once] {
                 if (once->fetch_add(1) == 3)
                     throw ArrayError("prepare failed");
             };
         },
         true, "array: prepare failed", 1},
        {"one worker fails to clean up", 8, 0,
         [once](TestDispatcher& d) {
             once->store(0);
             d.on_cleanup = [once] {
                 if (once->fetch_add(1) == 2)
                     throw Exception("cleanup failed");
             };
         },
         false, "cleanup failed", 1, true},
    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestDispatcher dispatcher(c.result_order);
        c.arrange(dispatcher);
        dispatcher.start(1000);
        try
        {
            dispatcher.run(c.workers);
            ADD_FAILURE() << "no error";
        }
        catch (Exception& error)
        {
            EXPECT_EQ(c.array_error, typeid(error) == typeid(ArrayError));
            EXPECT_TRUE(c.array_error || typeid(error) == typeid(Exception)) << typeid(error).name();
            EXPECT_STREQ(c.message, error.message());
        }
        // Every worker has run its clean-up before run returned; a worker
        // whose preparation failed has nothing to clean up.
        EXPECT_EQ(dispatcher.prepared.load(), dispatcher.cleaned.load() + c.not_cleaned);
        if (c.after_work)
            EXPECT_EQ(1000u, dispatcher.handled.size());
        else
            EXPECT_LT(dispatcher.handled.size(), 1000u);
    }
}

TEST_F(DispatcherTest, MarkToTerminateFromSetupRunsThatCommandWithoutHandlingIt)
{
    TestDispatcher dispatcher(0);
    std::atomic<bool> third_ran{false};
    dispatcher.on_setup = [&](int index) {
        if (index == 3)
            dispatcher.markToTerminate();
        return true;
    };
    dispatcher.body = [&](int index) {
        if (index == 3)
            third_ran = true;
    };
    dispatcher.start(1000);
    dispatcher.run(4);
    EXPECT_TRUE(third_ran.load());
    EXPECT_EQ(4, dispatcher.produced);
    EXPECT_EQ(dispatcher.handled.end(), std::find(dispatcher.handled.begin(), dispatcher.handled.end(), 3));
}

// The workers' clean-up may outlast their last message; run returns only
// after it, so the dispatcher can be deleted at once.
TEST_F(DispatcherTest, RunReturnsAfterEveryCleanupSoTheDispatcherCanBeDeleted)
{
    for (bool failing : {false, true})
    {
        SCOPED_TRACE(failing ? "failing run" : "normal run");
        std::atomic<int> cleaned{0};
        TestDispatcher* dispatcher = new TestDispatcher(0);
        dispatcher->on_cleanup = [&cleaned] {
            sleepMs(50);
            cleaned++;
        };
        if (failing)
            dispatcher->body = [](int index) {
                if (index == 2)
                    throw Exception("failed");
            };
        dispatcher->start(100);
        try
        {
            dispatcher->run(8);
            EXPECT_FALSE(failing);
        }
        catch (Exception& error)
        {
            EXPECT_TRUE(failing);
            EXPECT_STREQ("failed", error.message());
        }
        EXPECT_EQ(8, cleaned.load());
        delete dispatcher;
    }
}

// Command 0 fails late while the other workers' results lie beyond the
// window: the run must still end, and the results it left in the window must
// not reach the next run.
TEST_F(DispatcherTest, CommandOrderRunEndsWhenTheWindowIsFrozenByAnError)
{
    TestDispatcher dispatcher(1);
    dispatcher.body = [](int index) {
        if (index == 0)
        {
            sleepMs(200);
            throw Exception("command 0 failed");
        }
    };
    dispatcher.start(5000);
    try
    {
        dispatcher.run(8);
        ADD_FAILURE() << "no error";
    }
    catch (Exception& error)
    {
        EXPECT_STREQ("command 0 failed", error.message());
    }
    EXPECT_TRUE(dispatcher.handled.empty());

    dispatcher.body = nullptr;
    dispatcher.start(1500);
    dispatcher.run(8);
    EXPECT_EQ(firstIndices(1500), dispatcher.handled);
    std::set<int> runs(dispatcher.handled_runs.begin(), dispatcher.handled_runs.end());
    EXPECT_EQ(std::set<int>({dispatcher.run_number}), runs);
}

// The first `in_flight` commands of a run wait for each other, so that many
// commands exist at once.
TEST_F(DispatcherTest, LaterRunsReuseCommandsWithTheirOriginalIds)
{
    TestDispatcher dispatcher(0);
    std::atomic<int> started{0};
    int in_flight = 0;
    dispatcher.body = [&](int index) {
        if (index >= in_flight)
            return;
        started++;
        while (started.load() < in_flight)
            sleepMs(1);
    };
    struct RunCase
    {
        int workers;
        std::set<int> ids;
    };
    const RunCase runs[] = {{4, {0, 1, 2, 3}}, {4, {0, 1, 2, 3}}, {5, {0, 1, 2, 3, 4}}};
    for (const RunCase& r : runs)
    {
        SCOPED_TRACE(r.workers);
        started = 0;
        in_flight = r.workers;
        dispatcher.start(r.workers);
        dispatcher.run(r.workers);
        EXPECT_EQ(r.ids, std::set<int>(dispatcher.handled_ids.begin(), dispatcher.handled_ids.end()));
    }
}

namespace
{

std::atomic<int> failing_starts{0};

int sometimesFailingCreate(pthread_t* thread, const pthread_attr_t* attr, void* (*func)(void*), void* arg)
{
    if (failing_starts.fetch_sub(1) > 0)
        return EAGAIN;
    return pthread_create(thread, attr, func, arg);
}

} // namespace

TEST_F(DispatcherTest, WorkersThatCannotStartAreNotAwaited)
{
    struct StartCase
    {
        int failing;
        int expected_workers;
    };
    const StartCase cases[] = {{3, 5}, {8, 0}};
    for (const StartCase& c : cases)
    {
        SCOPED_TRACE(c.failing);
        TestDispatcher dispatcher(1);
        long caller = currentTid();
        std::atomic<int> on_caller{0};
        dispatcher.body = [&](int) {
            if (currentTid() == caller)
                on_caller++;
        };
        dispatcher.start(50);
        failing_starts = c.failing;
        OsPthreadCreateFunc saved = _os_pthread_create;
        _os_pthread_create = sometimesFailingCreate;
        dispatcher.run(8);
        _os_pthread_create = saved;

        EXPECT_EQ(c.expected_workers, dispatcher.prepared.load());
        EXPECT_EQ(firstIndices(50), dispatcher.handled);
        EXPECT_EQ(c.expected_workers == 0 ? 50 : 0, on_caller.load());
    }
}

TEST_F(DispatcherTest, WorkersPrepareWithEverySignalBlocked)
{
    TestDispatcher dispatcher(0);
    std::atomic<int> unblocked{0};
    dispatcher.on_prepare = [&] {
        sigset_t mask;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGCHLD, SIGURG})
            if (!sigismember(&mask, sig))
                unblocked++;
    };
    dispatcher.start(10);
    dispatcher.run(8);
    EXPECT_EQ(8, dispatcher.prepared.load());
    EXPECT_EQ(0, unblocked.load());
}

namespace
{

std::atomic<long> signal_tid{0};

void recordSignal(int)
{
    signal_tid = currentTid();
}

} // namespace

// A signal sent to the process while the calling thread waits for workers
// reaches the calling thread, whose wait goes on afterwards.
TEST_F(DispatcherTest, ProcessSignalDuringARunIsHandledOnTheCallingThread)
{
    struct sigaction action = {}, saved = {};
    action.sa_handler = recordSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(0, sigaction(SIGUSR1, &action, &saved));
    signal_tid = 0;

    TestDispatcher dispatcher(1);
    dispatcher.body = [](int index) {
        if (index != 0)
            return;
        kill(getpid(), SIGUSR1);
        for (int i = 0; i < 60000 && signal_tid.load() == 0; i++)
            sleepMs(1);
    };
    dispatcher.start(200);
    dispatcher.run(8);
    sigaction(SIGUSR1, &saved, nullptr);

    EXPECT_EQ(currentTid(), signal_tid.load());
    EXPECT_EQ(firstIndices(200), dispatcher.handled);
}

// A slow first command in command order makes the others wait beyond the
// window: the waits are counted, and the run's main loop is timed once.
TEST_F(DispatcherTest, ProfilesTheMainLoopAndCountsSuspensions)
{
    ProfilingSystem& profiling = ProfilingSystem::getInstance();
    unsigned long long loops = profiling.getLabelCallCount("dispatcher.main_loop");
    unsigned long long suspensions = profiling.getLabelValue("dispatcher.syspend_count");

    TestDispatcher dispatcher(1);
    // Command 0 holds back the window until a wait is counted; the workers
    // share the calling thread's session and so its statistics.
    dispatcher.body = [&](int index) {
        if (index != 0)
            return;
        for (int i = 0; i < 60000 && profiling.getLabelValue("dispatcher.syspend_count") == suspensions; i++)
            sleepMs(1);
    };
    dispatcher.start(3000);
    dispatcher.run(8);

    EXPECT_EQ(firstIndices(3000), dispatcher.handled);
    EXPECT_EQ(loops + 1, profiling.getLabelCallCount("dispatcher.main_loop"));
    EXPECT_LT(suspensions, profiling.getLabelValue("dispatcher.syspend_count"));
}
