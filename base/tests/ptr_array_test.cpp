// Tests of PtrArray: when it deletes the objects it owns, when it hands them
// back, and how it refuses misuse.
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/ptr_array.h"
#include "base/tests/lifetime_probe.h"

namespace tarvic
{
namespace
{

using test::DerivedProbe;
using test::messageOf;
using test::Probe;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tests rely on probes numbering themselves from 0 in order of construction and logging their
// ids when destroyed.
class PtrArrayTest : public test::ProbeTest
{
protected:
    // Slots holding probes 0, 1, 2, ... with nulls where the mask says.
    void fill(PtrArray<Probe>& array, std::vector<bool> occupied)
    {
        // Only real probes use up an id: {true, false, true} puts probe 0 in slot 0 and probe 1 in
        // slot 2.
        for (bool has : occupied)
            array.add(has ? new Probe() : nullptr);
    }
};

TEST_F(PtrArrayTest, ClearDeletesEachObjectOnceInIndexOrderAndKeepsTheBuffer)
{
    PtrArray<Probe> array;

    fill(array, {true, false, true, true, false});
    // The address of slot 0 is kept to show later that five new slots fit into the same
    // allocation.
    Probe** buffer = &array[0];
    array.clear();
    EXPECT_EQ(array.size(), 0);
    EXPECT_THAT(Probe::destroyed, ElementsAre(0, 1, 2));

    fill(array, {true, true, true, true, true});
    EXPECT_EQ(&array[0], buffer);
}

TEST_F(PtrArrayTest, ClearHasDeletedTheEarlierSlotsWhileAnObjectIsDeleted)
{
    // Its destructor looks back into the array that is deleting it: the lower slots must already
    // be null while its own slot still points to it. An array that deleted all objects first and
    // nulled the slots afterwards would fail here.
    struct Watcher
    {
        PtrArray<Watcher>* owner;
        int index;
        std::vector<bool>* earlier_null;

        ~Watcher()
        {
            bool all_null = true;
            for (int i = 0; i < index; i++)
                all_null = all_null && owner->at(i) == nullptr;
            earlier_null->push_back(all_null && owner->at(index) == this);
        }
    };
    // Declared outside the inner scope, because the watchers write to it while the array is being
    // destroyed at the end of that scope.
    std::vector<bool> earlier_null;
    {
        PtrArray<Watcher> array;
        for (int i = 0; i < 3; i++)
            array.add(new Watcher{&array, i, &earlier_null});
    }
    EXPECT_THAT(earlier_null, ElementsAre(true, true, true));
}

TEST_F(PtrArrayTest, DerivedObjectHeldThroughItsBaseRunsTheDerivedDestructor)
{
    // The counter is static and keeps its value between tests, so it is set to 0 first.
    DerivedProbe::derived_destroyed = 0;
    {
        PtrArray<Probe> array;
        array.add(new DerivedProbe());
        array.add(new DerivedProbe());
        // One object goes through reset, the other through the array's destructor, so both ways of
        // deletion are covered.
        array.reset(0);
        EXPECT_EQ(DerivedProbe::derived_destroyed, 1);
    }
    EXPECT_EQ(DerivedProbe::derived_destroyed, 2);
}

TEST_F(PtrArrayTest, ReleasedAndPoppedObjectsAreTheCallers)
{
    Probe* released;
    Probe* popped;
    {
        PtrArray<Probe> array;
        fill(array, {true, true, true});
        // release leaves a null slot and keeps the size, while pop shortens the array, so three
        // slots become two.
        released = array.release(0);
        popped = array.pop();
        EXPECT_EQ(array.size(), 2);
        EXPECT_EQ(array[0], nullptr);
        array.clear();
        // Only probe 1 was still owned; probes 0 and 2 now belong to the test, which deletes them
        // itself below.
        EXPECT_THAT(Probe::destroyed, ElementsAre(1));
    }
    EXPECT_THAT(Probe::destroyed, ElementsAre(1));
    EXPECT_EQ(released->id, 0);
    EXPECT_EQ(popped->id, 2);
    delete released;
    delete popped;
}

TEST_F(PtrArrayTest, SetFillsOnlyEmptySlots)
{
    PtrArray<Probe> array;
    fill(array, {true, false, true});
    Probe* held = array[2];
    // The id is saved now because reset(2) deletes the object and it can't be read afterwards.
    int held_id = held->id;

    Probe* mine = new Probe();
    // A refused set does not take ownership, so the same object can go into the empty slot 1
    // afterwards.
    EXPECT_EQ(messageOf<PtrArrayError>([&] { array.set(2, mine); }), "ptr array: object #2 already set");
    EXPECT_EQ(array[2], held);

    array.set(1, mine);
    EXPECT_EQ(array[1], mine);

    // After reset the slot is null, and only then does set accept a new object for it.
    array.reset(2);
    Probe* another = new Probe();
    array.set(2, another);
    EXPECT_EQ(array[2], another);
    EXPECT_THAT(Probe::destroyed, ElementsAre(held_id));
}

TEST_F(PtrArrayTest, ResizeDeletesTheCutOffObjectsInAscendingOrder)
{
    PtrArray<Probe> array;
    fill(array, {true, true, false, true, true});

    array.resize(5);
    EXPECT_THAT(Probe::destroyed, IsEmpty());

    array.resize(2);
    EXPECT_EQ(array.size(), 2);
    // The cut covers slots 2 to 4, which hold null, probe 2 and probe 3.
    EXPECT_THAT(Probe::destroyed, ElementsAre(2, 3));

    array.resize(4);
    // Growing again must give null slots, not the stale pointers of the deleted objects.
    EXPECT_EQ(array[2], nullptr);
    EXPECT_EQ(array[3], nullptr);
    EXPECT_EQ(array[1]->id, 1);
}

TEST_F(PtrArrayTest, ExpandAppendsNullSlotsAndNeverShrinks)
{
    PtrArray<Probe> array;
    fill(array, {true, true});

    // A size below the current one is ignored, where resize would delete probe 1.
    array.expand(1);
    EXPECT_EQ(array.size(), 2);
    array.expand(4);
    EXPECT_EQ(array.size(), 4);
    EXPECT_EQ(array[0]->id, 0);
    EXPECT_EQ(array[3], nullptr);
    EXPECT_THAT(Probe::destroyed, IsEmpty());
}

TEST_F(PtrArrayTest, RemoveDeletesAndMovesTheLaterSlotsDown)
{
    PtrArray<Probe> array;
    fill(array, {true, true, true});

    array.remove(1);
    EXPECT_EQ(array.size(), 2);
    // Probe 2 moves from slot 2 to slot 1 and is not deleted by the move.
    EXPECT_EQ(array[1]->id, 2);
    EXPECT_THAT(Probe::destroyed, ElementsAre(1));

    // Unlike pop, this deletes the object instead of handing it back.
    array.removeLast();
    EXPECT_EQ(array.size(), 1);
    EXPECT_THAT(Probe::destroyed, ElementsAre(1, 2));
}

TEST_F(PtrArrayTest, MisuseRaisesAndChangesNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(PtrArray<Probe>&)> misuse;
        std::vector<bool> slots;
        const char* message;
    };
    const Case cases[] = {
        {"top on empty", [](PtrArray<Probe>& a) { a.top(); }, {}, "array: invalid index -1 (size=0)"},
        {"pop on empty", [](PtrArray<Probe>& a) { a.pop(); }, {}, "array: stack underflow"},
        {"removeLast on empty", [](PtrArray<Probe>& a) { a.removeLast(); }, {}, "array: stack underflow"},
        {"resize to -1", [](PtrArray<Probe>& a) { a.resize(-1); }, {true, true, true}, "array: invalid index -1 (size=3)"},
        {"set at size", [](PtrArray<Probe>& a) { a.set(3, nullptr); }, {true, true, true}, "array: invalid index 3 (size=3)"},
        {"reset at -1", [](PtrArray<Probe>& a) { a.reset(-1); }, {true}, "array: invalid index -1 (size=1)"},
        {"release at size", [](PtrArray<Probe>& a) { a.release(1); }, {true}, "array: invalid index 1 (size=1)"},
        {"remove at size", [](PtrArray<Probe>& a) { a.remove(2); }, {true, false}, "array: invalid index 2 (size=2)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases run inside one test, so the log of the previous case must be emptied before
        // this one.
        Probe::resetLog();
        PtrArray<Probe> array;
        fill(array, c.slots);

        EXPECT_EQ(messageOf<ArrayError>([&] { c.misuse(array); }), c.message);
        EXPECT_EQ(array.size(), (int)c.slots.size());
        // The check runs while the array is still alive, so its own destructor has not yet logged
        // anything.
        EXPECT_THAT(Probe::destroyed, IsEmpty());
    }
}

TEST_F(PtrArrayTest, ArrayOwnedThroughAPointerIsDestroyedWhole)
{
    PtrArray<PtrArray<Probe>> outer;
    // add returns the pointer it stored, so the inner array can be filled after the outer one has
    // taken ownership.
    PtrArray<Probe>* inner = outer.add(new PtrArray<Probe>());
    inner->add(new Probe());
    inner->add(new Probe());
    outer.clear();
    EXPECT_THAT(Probe::destroyed, ElementsAre(0, 1));
}

// Objects that compare by a key with many ties; the id tells them apart.
struct Keyed
{
    int key;
    int id;
};

// Counts its calls through the context pointer, so that a test can compare how much work two sorts
// do. The subtraction can't overflow, as the keys used here are small.
int compareKeys(const Keyed& a, const Keyed& b, void* context)
{
    ++*static_cast<int*>(context);
    return a.key - b.key;
}

TEST_F(PtrArrayTest, QsortOrdersTheSlotsAsArrayQsortOrdersTheObjectsAndMovesNoObject)
{
    // More than ten elements, so that the quicksort partitions as well as
    // running its insertion pass; ties show that the order is the same one.
    for (int n : {0, 1, 7, 40})
    {
        SCOPED_TRACE(n);
        Array<Keyed> values;
        PtrArray<Keyed> slots;
        for (int i = 0; i < n; i++)
        {
            // Keys repeat as 0, 4, 3, 2, 1, so with 40 elements each key occurs eight times and
            // ties are frequent.
            Keyed k = {(i * 7919) % 5, i};
            values.push(k);
            slots.add(new Keyed(k));
        }
        // Object i has id i, so this list maps an id to the address the object had before sorting.
        std::vector<const Keyed*> addresses;
        for (int i = 0; i < n; i++)
            addresses.push_back(slots[i]);

        int calls = 0;
        values.qsort(compareKeys, &calls);
        int ptr_calls = 0;
        slots.qsort(compareKeys, &ptr_calls);

        // Equal call counts together with equal ids at each position show that both sorts take the
        // same steps, even among ties.
        EXPECT_EQ(calls, ptr_calls);
        for (int i = 0; i < n; i++)
        {
            EXPECT_EQ(values[i].id, slots[i]->id) << "position " << i;
            EXPECT_EQ(addresses[slots[i]->id], slots[i]);
        }
    }
}

TEST_F(PtrArrayTest, QsortRefusesAnEmptySlotBeforeMovingAny)
{
    PtrArray<Keyed> slots;
    slots.add(new Keyed{2, 0});
    slots.add(new Keyed{1, 1});
    slots.add(nullptr);
    int calls = 0;
    EXPECT_EQ(messageOf<PtrArrayError>([&] { slots.qsort(compareKeys, &calls); }),
              "ptr array: qsort(): slot #2 holds no object");
    // The first two slots are out of order, so sorting would swap them; no comparison at all shows
    // that the null slot is found first.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(slots[0]->id, 0);
}

} // namespace
} // namespace tarvic
