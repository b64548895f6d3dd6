/*
 * Checks three containers that hand out integer slots and reuse freed ones: Pool for plain values,
 * ObjPool for objects built in place and PtrPool for owned pointers. Most cases fill a pool, free
 * some slots and then compare the slot numbers, sizes and walks that follow. Lifetimes are checked
 * through a shared log, to which Tracked objects write when built and destroyed; the fixture
 * empties it before each test that uses it. Tests also clear the log midway, so that the expected
 * list holds just the step under test.
 */
#include "base/pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/expect_error.h"

using namespace tarvic;

namespace
{

// Returns the occupied slots in rising order. end() is one past the highest slot handed out, not
// the number of elements, so free slots in between must be skipped by next().
std::vector<int> walk(const Pool<int>& pool)
{
    std::vector<int> slots;
    for (int i = pool.begin(); i != pool.end(); i = pool.next(i))
        slots.push_back(i);
    return slots;
}

// Records constructions and destructions by id, in order.
struct Tracked
{
    static std::vector<std::string> log;
    // Ids in these tests start at 0, so -1 means that no constructor fails.
    static int throw_on_id;
    int id;

    // Takes the counter by reference and moves it on even when the constructor then throws, so a
    // failed id is not used again.
    explicit Tracked(int& next_id) : id(next_id++)
    {
        // Thrown before the log entry, so an object that was never built leaves no trace in the
        // log.
        if (id == throw_on_id)
            throw Exception("constructor of %d fails", id);
        log.push_back("new " + std::to_string(id));
    }
    ~Tracked()
    {
        log.push_back("delete " + std::to_string(id));
    }
};
std::vector<std::string> Tracked::log;
int Tracked::throw_on_id = -1;

struct TrackedFixture : ::testing::Test
{
    // The log and the failing id are static and would otherwise carry over from one test to the
    // next.
    void SetUp() override
    {
        Tracked::log.clear();
        Tracked::throw_on_id = -1;
    }
};

} // namespace

TEST(PoolTest, FreedSlotsComeBackLastInFirstOut)
{
    Pool<int> pool;
    EXPECT_EQ(0, pool.begin());
    EXPECT_EQ(0, pool.end());

    EXPECT_EQ(0, pool.add());
    EXPECT_EQ(1, pool.add());
    EXPECT_EQ(2, pool.add());
    // Slot 1 is freed first and slot 0 last, so the adds below get 0, then 1, and only then the
    // new slot 3. Freeing lowers size() but leaves end() at 3.
    pool.remove(1);
    pool.remove(0);
    EXPECT_EQ(1, pool.size());
    EXPECT_EQ(3, pool.end());

    EXPECT_EQ(0, pool.add());
    EXPECT_EQ(1, pool.add());
    EXPECT_EQ(3, pool.add());
    EXPECT_EQ(4, pool.size());

    // Clearing also forgets the freed slots and the old end, so numbering starts again at 0.
    pool.clear();
    EXPECT_EQ(0, pool.size());
    EXPECT_EQ(0, pool.add());
    EXPECT_EQ(1, pool.end());
}

TEST(PoolTest, ReusedSlotKeepsTheOldBytes)
{
    Pool<int> pool;
    int slot = pool.add(42);
    pool.remove(slot);
    // An add without a value writes nothing to the slot, so callers must not expect zeros in a
    // reused one.
    EXPECT_EQ(slot, pool.add());
    EXPECT_EQ(42, pool[slot]);
}

TEST(PoolTest, MisuseRaisesAndChangesNothing)
{
    Pool<int> pool;
    pool.add(10);
    pool.add(11);
    pool.add(12);
    pool.remove(1);

    EXPECT_TARVIC_ERROR(pool.remove(1), PoolError, "pool: trying to remove unused element #1");
    EXPECT_TARVIC_ERROR(pool.at(1), PoolError, "pool: access to unused element 1");
    // An index outside the array raises an error even in this yes-or-no query; false is the answer
    // for a free slot within it.
    EXPECT_TARVIC_ERROR(pool.hasElement(3), ArrayError, "array: invalid index 3 (size=3)");
    EXPECT_TARVIC_ERROR(pool.remove(-1), ArrayError, "array: invalid index -1 (size=3)");
    EXPECT_TARVIC_ERROR(pool.at(3), ArrayError, "array: invalid index 3 (size=3)");
    const Pool<int>& view = pool;
    EXPECT_TARVIC_ERROR(view[1], PoolError, "pool: access to unused element 1");

    EXPECT_FALSE(pool.hasElement(1));
    EXPECT_EQ(2, pool.size());
    EXPECT_EQ((std::vector<int>{0, 2}), walk(pool));
    // The refused second removal of slot 1 must leave the free slots as they were, so the next add
    // still gets slot 1.
    EXPECT_EQ(1, pool.add());
}

TEST(PoolTest, WalkBounds)
{
    Pool<int> pool;
    for (int i = 0; i < 4; i++)
        pool.add(i);
    pool.remove(0);

    // Slot 0 is free and slots 1 to 3 are taken, so a walk from -1 begins at 1, and next(3) gives
    // the end, 4.
    EXPECT_EQ(pool.begin(), pool.next(-1));
    EXPECT_EQ(1, pool.begin());
    EXPECT_EQ(pool.end(), pool.next(pool.end() - 1));
    // From beyond the end, next() just adds one, here 6 to 7, without an error. Below -1 it
    // raises, as the following check shows.
    EXPECT_EQ(pool.end() + 3, pool.next(pool.end() + 2));
    EXPECT_TARVIC_ERROR(pool.next(-2), ArrayError, "array: invalid index -1 (size=4)");

    for (int i = 1; i < 4; i++)
        pool.remove(i);
    // An emptied pool keeps its end at 4. begin() must then return 4 as well, or a walk would
    // enter free slots.
    EXPECT_EQ(pool.end(), pool.begin());
    EXPECT_EQ(4, pool.end());
}

TEST(PoolTest, WalkContinuesAfterRemovingTheCurrentSlot)
{
    Pool<int> pool;
    for (int i = 0; i < 6; i++)
        pool.add(i);

    std::vector<int> visited;
    for (int i = pool.begin(); i != pool.end(); i = pool.next(i))
    {
        visited.push_back(i);
        // Freeing the current slot must not lose the way to the next one, so a loop may remove
        // elements as it goes.
        if (i % 2 == 0)
            pool.remove(i);
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), visited);
    EXPECT_EQ((std::vector<int>{1, 3, 5}), walk(pool));
}

TEST(PoolTest, WalkReadsEndAfresh)
{
    Pool<int> pool;
    pool.add(0);
    pool.add(1);
    pool.remove(0);

    // The slot appended during the walk is visited; slot 0, taken again
    // below the current position, is not.
    std::vector<int> visited;
    for (int i = pool.begin(); i != pool.end(); i = pool.next(i))
    {
        visited.push_back(i);
        if (i == 1)
        {
            EXPECT_EQ(0, pool.add());
            EXPECT_EQ(2, pool.add());
        }
    }
    EXPECT_EQ((std::vector<int>{1, 2}), visited);
}

// Regression: a value read from the pool itself must survive the growth
// that the add causes.
TEST(PoolTest, AddOfOwnElementSurvivesGrowth)
{
    Pool<std::pair<int, int>> pool;
    pool.add(std::make_pair(7, 8));
    for (int i = 0; i < 100; i++)
    {
        // Each pass copies the element that the previous pass added, so whichever add makes the
        // array grow, its source lies in the array being moved.
        int slot = pool.add(pool[pool.end() - 1]);
        ASSERT_EQ(7, pool[slot].first);
        ASSERT_EQ(8, pool[slot].second);
    }
}

TEST_F(TrackedFixture, ObjPoolPassesArgumentsByReferenceAndClearsInSlotOrder)
{
    int next_id = 0;
    {
        ObjPool<Tracked> pool;
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(i, pool.add(next_id));
        // The constructors raised the caller's own variable; had the pool passed a copy, it would
        // still be 0.
        EXPECT_EQ(4, next_id);

        pool.remove(1);
        // Slot 1 now holds id 4, so slot order (0, 4, 2, 3) differs from the order of construction
        // and the log can tell them apart.
        EXPECT_EQ(1, pool.add(next_id));
        EXPECT_EQ(4, pool[1].id);
        Tracked::log.clear();
        pool.clear();
        EXPECT_EQ((std::vector<std::string>{"delete 0", "delete 4", "delete 2", "delete 3"}), Tracked::log);
        EXPECT_EQ(0, pool.end());

        pool.add(next_id);
        pool.add(next_id);
        Tracked::log.clear();
    }
    // Leaving the scope destroys the remaining objects in slot order too.
    EXPECT_EQ((std::vector<std::string>{"delete 5", "delete 6"}), Tracked::log);
}

TEST_F(TrackedFixture, ObjPoolRemoveOfFreeSlotRunsNoDestructor)
{
    int next_id = 0;
    ObjPool<Tracked> pool;
    pool.add(next_id);
    pool.remove(0);
    Tracked::log.clear();

    // The text differs from that of Pool: here the element is looked up before the slot is freed,
    // and that lookup raises before a destructor can run on a dead object.
    EXPECT_TARVIC_ERROR(pool.remove(0), PoolError, "pool: access to unused element 0");
    EXPECT_TRUE(Tracked::log.empty());
}

// A failing constructor gives its slot back: the pool is as before and no
// destructor ever runs for the object that was never built.
TEST_F(TrackedFixture, ObjPoolAddWithThrowingConstructorFreesTheSlot)
{
    int next_id = 0;
    {
        ObjPool<Tracked> pool;
        pool.add(next_id);
        // next_id is 1 at this point, so the next object is the one that fails. It uses up id 1,
        // and the retry puts id 2 into the same slot 1.
        Tracked::throw_on_id = 1;
        EXPECT_TARVIC_ERROR(pool.add(next_id), Exception, "constructor of 1 fails");
        EXPECT_EQ(1, pool.size());
        EXPECT_EQ(pool.end(), pool.next(0));
        EXPECT_EQ(1, pool.add(next_id));
        EXPECT_EQ(2, pool[1].id);
    }
    EXPECT_EQ((std::vector<std::string>{"new 0", "new 2", "delete 0", "delete 2"}), Tracked::log);
}

TEST(ObjPoolTest, AddValueInitializes)
{
    struct Plain
    {
        int a;
        double b;
    };
    ObjPool<Plain> pool;
    int slot = pool.add();
    pool[slot].a = 5;
    pool[slot].b = 2.5;
    pool.remove(slot);

    // The slot held 5 and 2.5. Unlike Pool, an add without arguments sets the members to zero even
    // in a reused slot.
    EXPECT_EQ(slot, pool.add());
    EXPECT_EQ(0, pool[slot].a);
    EXPECT_EQ(0.0, pool[slot].b);
}

TEST(ObjPoolTest, TwoArgumentConstruction)
{
    struct Pair
    {
        // Keeps the address of the first argument, so the test can tell the caller's variable from
        // a copy made on the way.
        Pair(int& a, const std::string& b) : first(&a), second(b)
        {
        }
        int* first;
        std::string second;
    };
    int value = 3;
    const std::string text = "x";
    ObjPool<Pair> pool;
    int slot = pool.add(value, text);
    EXPECT_EQ(&value, pool[slot].first);
    EXPECT_EQ("x", pool[slot].second);
}

TEST_F(TrackedFixture, PtrPoolDeletesInSlotOrderAndSkipsNull)
{
    int next_id = 0;
    {
        PtrPool<Tracked> pool;
        pool.add(new Tracked(next_id));
        // A null pointer takes up a slot like any other value; removing it later frees the slot
        // and deletes nothing.
        EXPECT_EQ(1, pool.add(nullptr));
        pool.add(new Tracked(next_id));
        pool.add(new Tracked(next_id));

        Tracked::log.clear();
        pool.remove(1);
        pool.remove(0);
        EXPECT_EQ((std::vector<std::string>{"delete 0"}), Tracked::log);

        EXPECT_EQ(0, pool.add(nullptr));
        // Slot 1 gets id 3, while slots 2 and 3 still hold ids 1 and 2. Clearing thus logs 3, 1, 2
        // and passes over the null in slot 0.
        EXPECT_EQ(1, pool.add(new Tracked(next_id)));
        Tracked::log.clear();
        pool.clear();
        EXPECT_EQ((std::vector<std::string>{"delete 3", "delete 1", "delete 2"}), Tracked::log);

        pool.add(new Tracked(next_id));
        Tracked::log.clear();
    }
    EXPECT_EQ((std::vector<std::string>{"delete 4"}), Tracked::log);
}

TEST_F(TrackedFixture, PtrPoolRemoveOfFreeSlotDeletesNothing)
{
    int next_id = 0;
    PtrPool<Tracked> pool;
    pool.add(new Tracked(next_id));
    pool.remove(0);
    // The check has to come before the delete: the slot may still hold the old pointer, and
    // deleting it again would destroy the object twice.
    EXPECT_TARVIC_ERROR(pool.remove(0), PoolError, "pool: access to unused element 0");
    EXPECT_EQ((std::vector<std::string>{"new 0", "delete 0"}), Tracked::log);
}
