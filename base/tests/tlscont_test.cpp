// Session ids and session-local containers.
#include "base/tlscont.h"

#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace tarvic;

namespace
{
    // Tests the session id manager and the containers that keep one instance per session id. Most
    // manager tests build a manager of their own, so exact ids can be expected, counting from 0.
    // The container tests go through getInst(), because getLocalCopy() without an argument asks
    // that manager for the thread's id. Ids taken by earlier tests stay used there, so these tests
    // compare ids and instances with each other, not with fixed numbers.
    enum StepKind
    {
        ALLOC,
        BIND,
        RELEASE
    };

    struct Step
    {
        StepKind kind;
        // Read for BIND and RELEASE only; the 0 in an ALLOC step is a filler.
        unsigned long long id;
    };

    struct IdOrderCase
    {
        const char* name;
        std::vector<Step> steps;
        // Its length also sets how many ids are drawn after the steps.
        std::vector<unsigned long long> next_ids;
    };
} // namespace

// Each case runs on a manager of its own, which starts as a fresh process's.
TEST(SIDManager, HandsOutIdsInOrder)
{
    // Released ids wait on a stack that is emptied before the counter moves on. In the third case
    // ids 0 to 3 are taken, then 3 and 1 are released, so 1 is popped first, then 3, and the
    // counter goes on with 4. In the last case binding 9 leaves the counter at 0, which gives 9,
    // then 0.
    const IdOrderCase cases[] = {
        {"fresh ids count up from 0", {}, {0, 1, 2}},
        {"an id bound from outside is skipped", {{BIND, 5}}, {0, 1, 2, 3, 4, 6}},
        {"the id released last comes back first",
         {{ALLOC, 0}, {ALLOC, 0}, {ALLOC, 0}, {ALLOC, 0}, {RELEASE, 3}, {RELEASE, 1}},
         {1, 3, 4}},
        {"a second release is ignored", {{ALLOC, 0}, {ALLOC, 0}, {RELEASE, 1}, {RELEASE, 1}}, {1, 2, 3}},
        {"a release after reuse counts again",
         {{ALLOC, 0}, {ALLOC, 0}, {RELEASE, 1}, {ALLOC, 0}, {RELEASE, 1}},
         {1, 2}},
        {"releasing an id never handed out is ignored", {{ALLOC, 0}, {RELEASE, 7}}, {1, 2}},
        {"a bound id can be released", {{BIND, 9}, {RELEASE, 9}}, {9, 0}},
    };
    for (const IdOrderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        _SIDManager manager;
        for (const Step& step : c.steps)
        {
            if (step.kind == ALLOC)
                manager.allocSessionId();
            else if (step.kind == BIND)
                manager.setSessionId(step.id);
            else
                manager.releaseSessionId(step.id);
        }
        std::vector<unsigned long long> got;
        for (size_t i = 0; i < c.next_ids.size(); i++)
            got.push_back(manager.allocSessionId());
        EXPECT_EQ(c.next_ids, got);
    }
}

TEST(SIDManager, ThreadWithoutIdGetsAFreshOneAndKeepsIt)
{
    _SIDManager manager;
    EXPECT_EQ(nullptr, manager._getID());
    unsigned long long first = manager.getSessionId();
    EXPECT_EQ(first, manager.getSessionId());
    ASSERT_NE(nullptr, manager._getID());
    EXPECT_EQ(first, *manager._getID());

    // Starts equal to first, so the check fails if the thread never stores an id.
    unsigned long long other = first;
    std::thread([&] { other = manager.getSessionId(); }).join();
    EXPECT_NE(first, other);

    manager.setSessionId(40);
    EXPECT_EQ(40u, manager.getSessionId());
}

// Threads that end free their cells through the key's destructor; the leak
// checker of the sanitizer build sees any cell left behind.
TEST(SIDManager, EndingThreadsLeaveNoCell)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; i++)
        threads.emplace_back([i] {
            _SIDManager::getInst().setSessionId(1000 + i);
            _SIDManager::getInst().getSessionId();
        });
    for (std::thread& t : threads)
        t.join();
}

// With every thread-local key taken, the error comes from the first request
// for an id, where a caller can catch it, and a later request succeeds.
TEST(SIDManager, KeyFailureIsRaisedOnFirstUse)
{
    _SIDManager manager;
    std::vector<pthread_key_t> taken;
    pthread_key_t key;
    // The number of keys per process is limited, so the loop ends when the system refuses one. The
    // manager above holds none yet, since its constructor creates no key.
    while (pthread_key_create(&key, nullptr) == 0)
        taken.push_back(key);

    std::string message;
    try
    {
        manager.getSessionId();
    }
    catch (_SIDManager::Error& e)
    {
        message = e.message();
    }
    // The retry below needs a free key to create its own.
    for (pthread_key_t k : taken)
        pthread_key_delete(k);

    EXPECT_EQ("TLS: can't allocate thread local storage cell", message);
    // The failed request threw before it reached allocSessionId(), so no id was used up and the
    // first one is still 0.
    EXPECT_EQ(0u, manager.getSessionId());
}

namespace
{
    struct Counter
    {
        int value;
    };

    _SessionLocalContainer<Counter> shared_counters;

    int failures_left = 0;
    int failing_built = 0;
    struct FailsFirst
    {
        FailsFirst() : value(7)
        {
            // Throws before failing_built is raised, so that counter shows finished constructions
            // only.
            if (failures_left > 0)
            {
                failures_left--;
                throw 1;
            }
            failing_built++;
        }
        int value;
    };

    _SessionLocalContainer<FailsFirst> failing;
} // namespace

TEST(SessionLocalContainer, InstancesFollowTheSessionId)
{
    _SIDManager& sid = _SIDManager::getInst();
    unsigned long long a = sid.allocSessionId();
    unsigned long long b = sid.allocSessionId();

    Counter* seen[3] = {nullptr, nullptr, nullptr};
    std::thread t1([&] {
        sid.setSessionId(a);
        seen[0] = &shared_counters.getLocalCopy();
    });
    std::thread t2([&] {
        sid.setSessionId(a);
        seen[1] = &shared_counters.getLocalCopy();
    });
    std::thread t3([&] {
        sid.setSessionId(b);
        seen[2] = &shared_counters.getLocalCopy();
    });
    t1.join();
    t2.join();
    t3.join();

    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_NE(seen[0], seen[2]);
    EXPECT_EQ(seen[0], &shared_counters.getLocalCopy(a));
    // Value-initialized: a member without a constructor starts at zero.
    EXPECT_EQ(0, seen[2]->value);

    // A released id handed out again finds its old instance, contents kept.
    seen[0]->value = 17;
    // The container is not told of the release, so the instance stays in its map under a.
    sid.releaseSessionId(a);
    ASSERT_EQ(a, sid.allocSessionId());
    // This thread's last request was for id a too, so the answer comes from its thread-local
    // record, without the lock or the map.
    EXPECT_EQ(seen[0], &shared_counters.getLocalCopy(a));
    EXPECT_EQ(17, shared_counters.getLocalCopy(a).value);
}

TEST(SessionLocalContainer, FailedConstructionIsRetried)
{
    unsigned long long id = _SIDManager::getInst().allocSessionId();
    failures_left = 1;
    EXPECT_THROW(failing.getLocalCopy(id), int);
    EXPECT_EQ(0, failing_built);

    // The lock was released on the way out and the next request builds.
    FailsFirst& instance = failing.getLocalCopy(id);
    EXPECT_EQ(7, instance.value);
    EXPECT_EQ(1, failing_built);
    EXPECT_EQ(&instance, &failing.getLocalCopy(id));
    EXPECT_EQ(1, failing_built);
}

TEST(SessionLocalContainer, ConcurrentFirstRequestsShareOneInstance)
{
    unsigned long long id = _SIDManager::getInst().allocSessionId();
    std::vector<Counter*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // Each new thread starts with an empty last-instance record, so all eight take the container's
    // lock; the first one in builds the instance and the others find it.
    for (int i = 0; i < 8; i++)
        threads.emplace_back([&, i] {
            _SIDManager::getInst().setSessionId(id);
            seen[i] = &shared_counters.getLocalCopy();
        });
    for (std::thread& t : threads)
        t.join();
    for (Counter* p : seen)
        EXPECT_EQ(seen[0], p);
}
