/*
 * Checks linked lists whose nodes live in a shared Pool and are named by slot number rather than
 * by pointer. The int tests compare the values or slots met on a walk with the expected order, and
 * the pool's size with the number of nodes still in use. The ObjList tests use an element type
 * that logs its destruction and can throw while being built, which shows the order of cleanup and
 * what a failed insertion leaves behind. Each pool is declared before its lists and therefore
 * outlives them.
 */
#include "base/list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/expect_error.h"

using namespace tarvic;

namespace
{

typedef Pool<List<int>::Elem> IntNodes;

// Reads end() afresh on each round, because its value depends on the pool and not on the list
// alone.
std::vector<int> items(const List<int>& list)
{
    std::vector<int> result;
    for (int i = list.begin(); i != list.end(); i = list.next(i))
        result.push_back(list[i]);
    return result;
}

// Returns slot numbers instead of values, to tell whether a refilled list occupies the same
// places.
std::vector<int> slots(const List<int>& list)
{
    std::vector<int> result;
    for (int i = list.begin(); i != list.end(); i = list.next(i))
        result.push_back(i);
    return result;
}

struct Tracked
{
    static std::vector<int> destroyed;
    static int constructed;
    static int throw_at;
    int id;

    // The id is the number of objects completed so far. A throw comes before the count goes up,
    // and the destructor of an object whose constructor threw does not run, so a failed object
    // appears in neither record.
    Tracked() : id(constructed)
    {
        if (constructed == throw_at)
            throw Exception("constructor fails");
        constructed++;
    }
    ~Tracked()
    {
        destroyed.push_back(id);
    }
};
std::vector<int> Tracked::destroyed;
int Tracked::constructed = 0;
// Ids start at 0, so -1 means that no constructor throws.
int Tracked::throw_at = -1;

struct ObjListTest : ::testing::Test
{
    void SetUp() override
    {
        Tracked::destroyed.clear();
        Tracked::constructed = 0;
        Tracked::throw_at = -1;
    }
    // As a fixture member it outlives the lists in the test bodies, which still give back their
    // nodes when they go out of scope.
    Pool<List<Tracked>::Elem> pool;
};

} // namespace

TEST(ListTest, EmptyList)
{
    IntNodes pool;
    List<int> list(pool);
    EXPECT_EQ(list.end(), list.begin());
    EXPECT_EQ(-1, list.tail());
    EXPECT_EQ(0, list.size());
    // Clearing an empty list is allowed.
    list.clear();
    EXPECT_EQ(0, pool.size());
}

TEST(ListTest, AddInsertAndRemoveKeepTheLinks)
{
    IntNodes pool;
    List<int> list(pool);

    int first = list.add(1);
    EXPECT_EQ(first, list.begin());
    EXPECT_EQ(first, list.tail());
    EXPECT_EQ(list.end(), list.next(first));

    int last = list.add(3);
    // An insertion returns the slot of the new node, and the value is stored through it
    // afterwards.
    list[list.insertAfter(first)] = 2;
    int new_tail = list.insertAfter(last);
    list[new_tail] = 4;
    int new_head = list.insertBefore(first);
    list[new_head] = 0;
    EXPECT_EQ(new_tail, list.tail());
    EXPECT_EQ(new_head, list.begin());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), items(list));
    EXPECT_EQ(5, list.size());

    list.remove(new_head);
    list.remove(new_tail);
    // With new_head gone, first is the head again, so this removes a head for the second time; 2
    // and 3 remain.
    list.remove(first);
    EXPECT_EQ((std::vector<int>{2, 3}), items(list));
    EXPECT_EQ(last, list.tail());

    list.remove(list.begin());
    // Removes the only node left, which has to reset both ends of the list.
    list.remove(last);
    EXPECT_EQ(0, list.size());
    EXPECT_EQ(-1, list.tail());
    EXPECT_EQ(list.end(), list.begin());
    EXPECT_EQ(0, pool.size());
}

TEST(ListTest, ListsOnOnePoolShareEndAndFreedSlots)
{
    IntNodes pool;
    List<int> a(pool);
    List<int> b(pool);

    a.add(1);
    int freed = a.add(2);
    b.add(10);
    EXPECT_EQ(a.end(), b.end());
    // end() is one past the highest slot ever taken in the pool: two for a and one for b make 3.
    // It is no list's own value.
    EXPECT_EQ(3, b.end());

    a.remove(freed);
    // A slot freed by one list is handed to the other before the pool grows.
    EXPECT_EQ(freed, b.add(20));
    b.remove(freed);
    EXPECT_EQ(freed, a.insertBefore(a.begin()));
    b.add(30);
    // No free slot was left, so adding to b moved a's end as well; an end() saved earlier would
    // now name a real node.
    EXPECT_EQ(4, a.end());
    EXPECT_EQ(a.end(), b.end());
}

TEST(ListTest, RefilledListGetsTheSameSlotsInTheSameOrder)
{
    IntNodes pool;
    List<int> other(pool);
    List<int> list(pool);
    for (int i = 0; i < 3; i++)
    {
        list.add(i);
        other.add(i);
    }
    // The lists take slots in turn, 0, 2, 4 and 1, 3, 5, and this insertion takes 6. The walk
    // reads 0, 6, 2, 4, an order that handing out slots by rising number would not reproduce.
    list.insertAfter(list.begin());
    std::vector<int> before = slots(list);

    list.clear();
    EXPECT_EQ(0, list.size());
    // Only the three nodes of other remain.
    EXPECT_EQ(3, pool.size());
    for (int i = 0; i < 4; i++)
        list.add(i);
    EXPECT_EQ(before, slots(list));
}

TEST(ListTest, BadNodesRaise)
{
    IntNodes pool;
    List<int> list(pool);
    list.add(1);
    int removed = list.add(2);
    list.remove(removed);

    // The size in this message counts slots, the freed one included: 2, although the pool holds
    // one element.
    EXPECT_TARVIC_ERROR(list.at(list.end()), ArrayError, "array: invalid index 2 (size=2)");
    EXPECT_TARVIC_ERROR(list.at(removed), PoolError, "pool: access to unused element 1");
    EXPECT_TARVIC_ERROR(list.insertAfter(removed), PoolError, "pool: access to unused element 1");
    EXPECT_TARVIC_ERROR(list.remove(removed), PoolError, "pool: access to unused element 1");
    // The refused calls must not have changed the links or the pool.
    EXPECT_EQ((std::vector<int>{1}), items(list));
    EXPECT_EQ(1, pool.size());
}

// Interleaved lists on one pool make it grow many times; each step must
// re-fetch its nodes after taking a slot (ASan catches stale references).
TEST(ListTest, LinksSurvivePoolGrowth)
{
    IntNodes pool;
    List<int> a(pool);
    List<int> b(pool);
    std::vector<int> expect_a, expect_b;

    for (int i = 0; i < 200; i++)
    {
        a.add(i);
        expect_a.push_back(i);
        // An empty list has no node to insert before, so the first round uses add().
        b[b.size() == 0 ? b.add() : b.insertBefore(b.begin())] = i;
        expect_b.insert(expect_b.begin(), i);
        a[a.insertAfter(a.begin())] = -i;
        expect_a.insert(expect_a.begin() + 1, -i);
    }
    EXPECT_EQ(expect_a, items(a));
    EXPECT_EQ(expect_b, items(b));
}

TEST_F(ObjListTest, ClearDestroysFromTailToHead)
{
    {
        ObjList<Tracked> list(pool);
        int first = list.add();
        list.add();
        list.insertAfter(first);
        // Ids follow construction: add gives 0 and 1, insertAfter(first) gives 2 and
        // insertBefore(first) gives 3, so the walk reads 3, 0, 2, 1.
        list.insertBefore(first);
        EXPECT_EQ(4, list.size());

        std::vector<int> order;
        for (int i = list.begin(); i != list.end(); i = list.next(i))
            order.push_back(list[i].id);
        EXPECT_EQ((std::vector<int>{3, 0, 2, 1}), order);

        list.clear();
        EXPECT_EQ((std::vector<int>{1, 2, 0, 3}), Tracked::destroyed);
        EXPECT_EQ(0, pool.size());

        list.add();
        list.add();
        // Drops the records of the first four objects, so that what follows shows only the list's
        // destructor at work on ids 4 and 5.
        Tracked::destroyed.clear();
    }
    EXPECT_EQ((std::vector<int>{5, 4}), Tracked::destroyed);
}

TEST_F(ObjListTest, ThrowingConstructorLeavesTheListAsBefore)
{
    struct Case
    {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing; add ignores the
        // node so that all three share one signature.
        int (*call)(ObjList<Tracked>&, int);
    };
    const Case cases[] = {
        {"add", [](ObjList<Tracked>& list, int) { return list.add(); }},
        {"insertAfter", [](ObjList<Tracked>& list, int node) { return list.insertAfter(node); }},
        {"insertBefore", [](ObjList<Tracked>& list, int node) { return list.insertBefore(node); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // GoogleTest runs SetUp once per test, so each case resets the counters itself; otherwise
        // first would not get id 0.
        SetUp();
        {
            ObjList<Tracked> list(pool);
            int first = list.add();
            // Lets the first element (id 0) be built and makes the next one fail.
            Tracked::throw_at = 1;
            EXPECT_TARVIC_ERROR(c.call(list, first), Exception, "constructor fails");
            EXPECT_EQ(1, list.size());
            EXPECT_EQ(list.end(), list.next(first));
            EXPECT_EQ(first, list.begin());
            // The slot taken for the failed element must be back in the pool.
            EXPECT_EQ(1, pool.size());
        }
        EXPECT_EQ((std::vector<int>{0}), Tracked::destroyed);
    }
}
