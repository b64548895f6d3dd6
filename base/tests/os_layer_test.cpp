// Threads, semaphores, thread-local keys, the clock and directory listing.
#include "base/os_layer.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace
{
    // The new thread writes mask before it sets done. The atomic store orders the two, so a test
    // that has seen done as true can read the plain mask field.
    struct MaskProbe
    {
        sigset_t mask;
        std::atomic<bool> done{false};
    };

    void readMask(void* p)
    {
        MaskProbe* probe = static_cast<MaskProbe*>(p);
        // With a null new set, pthread_sigmask ignores its first argument and just reports the
        // calling thread's mask.
        pthread_sigmask(SIG_SETMASK, nullptr, &probe->mask);
        probe->done = true;
    }

    // Matches the signature of pthread_create, so it can take its place through the function
    // pointer. The error comes back as the return value, as pthread functions do it, not through
    // errno.
    int failingCreate(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
    {
        return EAGAIN;
    }

    void throwingBody(void* p)
    {
        // Stored before the throw, so that a 1 proves the body ran and was left by the exception.
        static_cast<std::atomic<int>*>(p)->store(1);
        throw 42;
    }
} // namespace

TEST(OsThread, StartsWithEverySignalBlockedAndKeepsCallerMask)
{
    sigset_t before, after;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);

    MaskProbe probe;
    os_thread handle;
    ASSERT_EQ(1, osThreadCreate(readMask, &probe, &handle));
    // The join must come before the reads below: the probe lives on this stack and the other
    // thread writes to it.
    osThreadJoin(handle);
    ASSERT_TRUE(probe.done);

    // The C library keeps a few real-time signals for itself; every signal a
    // program can handle must be blocked.
    for (int sig = 1; sig < SIGRTMIN; sig++)
    {
        // SIGKILL and SIGSTOP cannot be blocked, so no mask shows them. With glibc SIGRTMIN is 34,
        // and this loop passes over 32 and 33, which the library leaves out of masks.
        if (sig == SIGKILL || sig == SIGSTOP || sig == 32 || sig == 33)
            continue;
        EXPECT_TRUE(sigismember(&probe.mask, sig)) << "signal " << sig;
    }
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        EXPECT_TRUE(sigismember(&probe.mask, sig)) << "signal " << sig;

    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    // The raw results are compared, not tested for truth: a signal that was open before must be
    // open again, and one that was blocked must still be blocked.
    for (int sig = 1; sig <= SIGRTMAX; sig++)
        EXPECT_EQ(sigismember(&before, sig), sigismember(&after, sig)) << "signal " << sig;
}

TEST(OsThread, ReportsAFailedStartAndRestoresTheMask)
{
    sigset_t before, after;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);

    // The pointer is global and outlives the test. The checks up to its restoration are EXPECTs,
    // which carry on after a failure, so later tests get the real function back.
    OsPthreadCreateFunc saved = _os_pthread_create;
    _os_pthread_create = failingCreate;
    MaskProbe probe;
    os_thread handle;
    EXPECT_EQ(0, osThreadCreate(readMask, &probe, &handle));
    // A null handle asks for a thread nobody joins; its failed start must be reported in the same
    // way.
    EXPECT_EQ(0, osThreadCreate(readMask, &probe, nullptr));
    _os_pthread_create = saved;

    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    for (int sig = 1; sig <= SIGRTMAX; sig++)
        EXPECT_EQ(sigismember(&before, sig), sigismember(&after, sig)) << "signal " << sig;
    EXPECT_FALSE(probe.done);
}

TEST(OsThread, ExceptionDoesNotLeaveTheThread)
{
    std::atomic<int> ran{0};
    os_thread handle;
    // An exception that escaped a thread's start function would end the whole process through
    // std::terminate, so reaching the checks below is itself part of the result.
    ASSERT_EQ(1, osThreadCreate(throwingBody, &ran, &handle));
    osThreadJoin(handle);
    EXPECT_EQ(1, ran.load());
}

TEST(OsThread, DetachedThreadRuns)
{
    MaskProbe probe;
    // Without a handle there is nothing to join, and done is the one sign that the thread has
    // finished with the probe.
    ASSERT_EQ(1, osThreadCreate(readMask, &probe, nullptr));
    // Waited for a minute at most: long enough for a thread to start on a
    // loaded machine, short of a hang.
    for (int i = 0; i < 60000 && !probe.done; i++)
        usleep(1000);
    EXPECT_TRUE(probe.done);
}

namespace
{
    // Atomic because the handler raises it on the waiting thread while the test polls it from
    // another.
    std::atomic<int> usr1_count{0};
    void onUsr1(int)
    {
        usr1_count++;
    }
} // namespace

// Server signals reach a backend that waits in the dispatcher; the wait must
// survive them.
TEST(OsSemaphore, SignalDoesNotEndTheWait)
{
    struct sigaction sa, old_sa;
    memset(&sa, 0, sizeof(sa));
    sa.sa_handler = onUsr1;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: the wait sees EINTR
    ASSERT_EQ(0, sigaction(SIGUSR1, &sa, &old_sa));

    os_semaphore sem;
    // Starts at 0, so the first wait blocks until something is posted.
    osSemaphoreCreate(&sem, 0, 1);
    std::atomic<bool> started{false}, woke{false};
    std::thread waiter([&] {
        started = true;
        osSemaphoreWait(&sem);
        woke = true;
    });
    while (!started)
        std::this_thread::yield();
    // started is set just before the wait, not inside it. The pause gives the waiter time to
    // block, so that the signal interrupts the wait itself.
    usleep(50000);

    usr1_count = 0;
    // Sent to the one thread. A signal sent to the process could be handled by the main thread and
    // leave the wait undisturbed.
    pthread_kill(waiter.native_handle(), SIGUSR1);
    for (int i = 0; i < 60000 && usr1_count == 0; i++)
        usleep(1000);
    // The handler has run by now. The second pause gives a wait that wrongly returned on EINTR
    // time to set woke before it is checked.
    usleep(50000);
    EXPECT_EQ(1, usr1_count.load());
    EXPECT_FALSE(woke);

    osSemaphorePost(&sem);
    // The waiter has to be out of the semaphore before it is deleted, hence the join first.
    waiter.join();
    EXPECT_TRUE(woke);
    osSemaphoreDelete(&sem);
    sigaction(SIGUSR1, &old_sa, nullptr);
}

TEST(OsSemaphore, CountsPostsAndWaits)
{
    os_semaphore sem;
    osSemaphoreCreate(&sem, 2, 1); // the maximum is not a bound
    // The starting count of 2 plus this post lets three waits through. The fourth has to block
    // until the second post below.
    osSemaphorePost(&sem);
    std::atomic<int> passed{0};
    std::thread t([&] {
        for (int i = 0; i < 4; i++)
        {
            osSemaphoreWait(&sem);
            passed++;
        }
    });
    while (passed < 3)
        std::this_thread::yield();
    // Gives a fourth wait that fails to block the time to show up in passed.
    usleep(20000);
    EXPECT_EQ(3, passed.load());
    osSemaphorePost(&sem);
    t.join();
    EXPECT_EQ(4, passed.load());
    osSemaphoreDelete(&sem);
}

namespace
{
    std::atomic<int> tls_destroyed{0};
    // Adds the number behind the pointer, so the total tells whose value was destroyed: 5 for the
    // other thread's, 1 for this thread's.
    void tlsDestructor(void* value)
    {
        tls_destroyed += *static_cast<int*>(value);
    }
} // namespace

TEST(OsTls, ValuesArePerThreadAndDestructorRuns)
{
    os_tls_key key;
    ASSERT_EQ(1, osTlsAlloc(&key, tlsDestructor));

    // Starts as its own address, which is not null, so the null seen below must have been written
    // by the call. The return value 0 reports that nothing is stored.
    void* value = &value;
    EXPECT_EQ(0, osTlsGetValue(&value, key));
    EXPECT_EQ(nullptr, value);

    int mine = 1;
    EXPECT_EQ(1, osTlsSetValue(key, &mine));
    EXPECT_EQ(1, osTlsGetValue(&value, key));
    EXPECT_EQ(&mine, value);

    int theirs = 5;
    std::thread t([&] {
        void* v = &v;
        EXPECT_EQ(0, osTlsGetValue(&v, key));
        EXPECT_EQ(nullptr, v);
        // Left in place on purpose: the destructor runs for a non-null value as the thread exits,
        // which brings the total to 5 by the time join returns.
        osTlsSetValue(key, &theirs);
    });
    t.join();
    EXPECT_EQ(5, tls_destroyed.load());
    EXPECT_EQ(1, osTlsGetValue(&value, key));
    EXPECT_EQ(&mine, value);

    // mine is a local variable, so the key lets go of its address before it is freed.
    osTlsSetValue(key, nullptr);
    osTlsFree(key);

    os_tls_key plain;
    ASSERT_EQ(1, osTlsAlloc(&plain));
    osTlsFree(plain);
}

TEST(OsProcessors, OnlineCountAtLeastOne)
{
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    int count = osGetProcessorsCount();
    EXPECT_GE(count, 1);
    // sysconf gives -1 when it cannot tell the number; then just the lower bound of 1 is checked.
    if (online >= 1)
    {
        EXPECT_EQ(online, count);
    }
    EXPECT_EQ(count, osGetProcessorsCount());
}

TEST(OsClock, MicrosecondsAndSeconds)
{
    // The argument is in microseconds despite the function's name: 1500000 of them are 1.5
    // seconds.
    EXPECT_FLOAT_EQ(1.5f, nanoHowManySeconds(1500000));
    EXPECT_FLOAT_EQ(0.0f, nanoHowManySeconds(0));

    // Microseconds of the wall clock: each reading lies between the system
    // clock's readings around it, however long the machine takes between
    // them.
    auto wallMicroseconds = [] {
        return (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    uint64_t before = wallMicroseconds();
    uint64_t t0 = nanoClock();
    usleep(20000);
    uint64_t t1 = nanoClock();
    uint64_t after = wallMicroseconds();
    EXPECT_LE(before, t0);
    EXPECT_LE(t1, after);
    // usleep(20000) sleeps for at least 20 ms, which is 20000 in the clock's unit. There is no
    // upper bound, since a busy machine may sleep longer.
    EXPECT_GE(t1 - t0, 20000u);
}

// Gives each test an empty directory of its own and removes it afterwards with whatever the test
// left there.
class OsDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and _dir is set after the call.
        char tmpl[] = "/tmp/tarvic_dir_test_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        _dir = tmpl;
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + _dir + "'";
        ASSERT_EQ(0, system(cmd.c_str()));
    }
    void touch(const std::string& name)
    {
        int fd = open((_dir + "/" + name).c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    // Runs a search from start to end and returns the bare file names. A set is used because
    // directory order is not defined.
    std::set<std::string> list(const char* pattern)
    {
        std::set<std::string> found;
        OsDirSearchRecord rec;
        EXPECT_EQ(OS_DIR_OK, osDirSearch(_dir.c_str(), pattern, &rec));
        int rc;
        // rec.path starts with the directory, so its length plus one for the slash is skipped: for
        // "/tmp/x/a.sdf" in "/tmp/x" that is 7 characters, leaving "a.sdf".
        while ((rc = osDirNext(&rec)) == OS_DIR_OK)
            found.insert(rec.path + _dir.size() + 1);
        // The loop stops on any code but OS_DIR_OK; this tells a normal end from an error on the
        // way.
        EXPECT_EQ(OS_DIR_END, rc);
        // Reaching the end already leaves dirp null, and the close that follows must accept such a
        // record.
        EXPECT_EQ(nullptr, rec.dirp);
        osDirClose(&rec);
        return found;
    }
    std::string _dir;
};

TEST_F(OsDirTest, ExistsAndCreate)
{
    std::string file = _dir + "/f", sub = _dir + "/sub", deep = _dir + "/no/such";
    touch("f");
    EXPECT_EQ(OS_DIR_OK, osDirExists(_dir.c_str()));
    EXPECT_EQ(OS_DIR_NOTDIR, osDirExists(file.c_str()));
    // errno is part of the result here, so it is read before the next directory call can change
    // it.
    EXPECT_EQ(ENOTDIR, errno);
    EXPECT_EQ(OS_DIR_NOTFOUND, osDirExists(sub.c_str()));

    EXPECT_EQ(OS_DIR_OK, osDirCreate(sub.c_str()));
    EXPECT_EQ(OS_DIR_EXISTS, osDirCreate(sub.c_str()));
    EXPECT_EQ(EEXIST, errno);
    // mkdir fails with EEXIST for a plain file as well as for a directory, yet callers must get
    // different codes for the two.
    EXPECT_EQ(OS_DIR_NOTDIR, osDirCreate(file.c_str()));
    EXPECT_EQ(OS_DIR_NOTFOUND, osDirCreate(deep.c_str()));
}

TEST_F(OsDirTest, ListsRegularFilesMatchingThePattern)
{
    touch("a.sdf");
    touch("b.sdf");
    touch("c.mol");
    // Its name fits "*.sdf", but it is a directory, so neither the pattern nor the null pattern
    // may list it.
    ASSERT_EQ(0, mkdir((_dir + "/d.sdf").c_str(), 0700));

    EXPECT_EQ((std::set<std::string>{"a.sdf", "b.sdf"}), list("*.sdf"));
    EXPECT_EQ((std::set<std::string>{"a.sdf", "b.sdf", "c.mol"}), list(nullptr));
    // No match is not an error: the search opens normally and the first osDirNext reports the end.
    EXPECT_EQ((std::set<std::string>{}), list("*.rdf"));

    OsDirSearchRecord rec;
    std::string missing = _dir + "/missing", file = _dir + "/c.mol";
    EXPECT_EQ(OS_DIR_NOTFOUND, osDirSearch(missing.c_str(), nullptr, &rec));
    EXPECT_EQ(OS_DIR_NOTDIR, osDirSearch(file.c_str(), nullptr, &rec));
}

TEST(OsDirLastError, AlwaysTerminated)
{
    const char* text = strerror(ENOENT); // "No such file or directory"
    struct Case
    {
        // The buffer size, terminator included. The text has 25 characters, so 25 cuts off the
        // last one and 26 is the first size that holds it whole.
        int len;
        std::string expected;
    } cases[] = {
        {1, ""},
        {4, std::string(text, 3)},
        {(int)strlen(text), std::string(text, strlen(text) - 1)},
        {(int)strlen(text) + 1, text},
        {200, text},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.len);
        char buf[256];
        // The filler shows writes past the given size: buf[c.len] is the first byte beyond it and
        // must still be 'x'. The largest size, 200, stays inside the array.
        memset(buf, 'x', sizeof(buf));
        // Set anew on each pass, because the calls in between may change errno.
        errno = ENOENT;
        EXPECT_EQ(buf, osDirLastError(buf, c.len));
        EXPECT_EQ(c.expected, std::string(buf));
        EXPECT_EQ('x', buf[c.len]);
    }
}
