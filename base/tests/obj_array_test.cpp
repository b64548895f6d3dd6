// Tests of ObjArray: the order in which objects are built and destroyed, what
// survives the raw-byte moves, and the slot given back by a failed build.
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/obj_array.h"
#include "base/tests/lifetime_probe.h"

namespace tarvic
{
namespace
{

using test::Binding;
using test::messageOf;
using test::PlainRecord;
using test::Probe;
using test::ProbeError;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ObjArrayTest = test::ProbeTest;

TEST_F(ObjArrayTest, BuildsUpwardAndDestroysFromTheHighestIndexDown)
{
    // One way to shrink an array of four probes with ids 0 to 3, and the ids it must destroy, in
    // order.
    struct Case
    {
        const char* name;
        std::function<void(ObjArray<Probe>&)> shrink;
        std::vector<int> destroyed;
    };
    // resize(1) keeps id 0 and destroys 3, 2, 1. remove(1) destroys id 1 alone, because the
    // objects above it are moved down as raw bytes, without destructor calls.
    const Case cases[] = {
        {"clear", [](ObjArray<Probe>& a) { a.clear(); }, {3, 2, 1, 0}},
        {"pop", [](ObjArray<Probe>& a) { a.pop(); }, {3}},
        {"shrinking resize", [](ObjArray<Probe>& a) { a.resize(1); }, {3, 2, 1}},
        {"clear_resize to the same size", [](ObjArray<Probe>& a) { a.clear_resize(4); }, {3, 2, 1, 0}},
        {"remove", [](ObjArray<Probe>& a) { a.remove(1); }, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The previous case's array logged its remaining objects when it died, and ids must start
        // at 0 again.
        Probe::resetLog();
        ObjArray<Probe> array;

        array.resize(4);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(array[i].id, i);
        c.shrink(array);
        // Compared while the array is alive, since its destructor would add the survivors to the
        // log.
        EXPECT_EQ(Probe::destroyed, c.destroyed);
    }
}

TEST_F(ObjArrayTest, DestructorDestroysFromTheHighestIndexDown)
{
    {
        ObjArray<Probe> array;
        array.push();
        array.expand(3);
        // Asks for less than the current size of 3, so nothing is destroyed.
        array.expand(2);
        EXPECT_EQ(array.size(), 3);
    }
    EXPECT_THAT(Probe::built, ElementsAre(0, 1, 2));
    EXPECT_THAT(Probe::destroyed, ElementsAre(2, 1, 0));
}

TEST_F(ObjArrayTest, ClearResizeRebuildsEveryObject)
{
    ObjArray<Probe> array;
    array.resize(2);
    // The old ids 1 and 0 are destroyed before three new objects are built with ids 2, 3 and 4, so
    // index 0 now holds id 2.
    array.clear_resize(3);
    EXPECT_THAT(Probe::destroyed, ElementsAre(1, 0));
    EXPECT_EQ(array[0].id, 2);
    EXPECT_EQ(array[2].id, 4);
}

TEST_F(ObjArrayTest, PushOfAPlainRecordGivesZerosAlsoInAReusedSlot)
{
    ObjArray<PlainRecord> array;

    EXPECT_TRUE(array.push().isZero());
    // Leaves nonzero bytes in the slot, so that the pushes after clear() must zero the memory
    // again to pass.
    array[0].scribble();
    array.push().scribble();
    array.clear();

    EXPECT_TRUE(array.push().isZero());
    EXPECT_TRUE(array.push().isZero());
}

TEST_F(ObjArrayTest, InnerArraysKeepTheirContentsAcrossGrowth)
{
    ObjArray<Array<int>> arrays;

    for (int i = 0; i < 100; i++)
    {
        // Used only until the next push, which may move the outer storage and leave this reference
        // dangling.
        Array<int>& inner = arrays.push();
        // Array i gets i + 1 values that name their place: array 4 holds 4000 to 4004. A lost or
        // mixed-up buffer shows at once.
        for (int k = 0; k <= i; k++)
            inner.push(i * 1000 + k);
    }
    ASSERT_EQ(arrays.size(), 100);
    for (int i = 0; i < 100; i++)
    {
        ASSERT_EQ(arrays[i].size(), i + 1);
        for (int k = 0; k <= i; k++)
            ASSERT_EQ(arrays[i][k], i * 1000 + k);
    }
}

TEST_F(ObjArrayTest, PushOfTheTopAfterReserveCopiesItWithoutGrowth)
{
    ObjArray<Probe> array;
    array.push();
    array.push();
    // top() refers into the array's own storage, so a push that had to grow could move the object
    // while it is being copied. Reserving the slot first rules that out, and the unchanged address
    // of element 0 confirms it.
    array.reserve(array.size() + 1);
    const Probe* first = &array[0];

    Probe& copy = array.push(array.top());

    EXPECT_EQ(&array[0], first);
    // The copy records the id of its source, which is the former top at index 1.
    EXPECT_EQ(copy.copied_from, 1);
    EXPECT_EQ(array.size(), 3);
}

TEST_F(ObjArrayTest, PushPassesItsArgumentsOnUnchanged)
{
    Probe probe;
    int number = 5;
    std::string text = "abc";
    ObjArray<Binding> array;

    Binding& bound = array.push(probe, &number, text);

    EXPECT_EQ(&bound.probe, &probe);
    EXPECT_EQ(bound.number, &number);
    EXPECT_EQ(&bound.text, &text);
    // The one construction is the local probe above; a copy made on the way would raise the count.
    EXPECT_EQ(Probe::constructions, 1);
}

TEST_F(ObjArrayTest, EmptyArrayRefusesPopAndTop)
{
    ObjArray<Probe> array;
    EXPECT_EQ(messageOf<ArrayError>([&] { array.pop(); }), "array: stack underflow");
    EXPECT_EQ(messageOf<ArrayError>([&] { array.top(); }), "array: stack underflow");
    EXPECT_THAT(Probe::destroyed, IsEmpty());
}

TEST_F(ObjArrayTest, RemoveClosesTheGapAndRefusesABadIndex)
{
    ObjArray<Array<int>> arrays;
    for (int i = 0; i < 3; i++)
        arrays.push().push(i);

    // Index 3 is one past the last of three elements, and the refusal leaves the size as it was.
    EXPECT_EQ(messageOf<ArrayError>([&] { arrays.remove(3); }), "array: invalid index 3 (size=3)");
    EXPECT_EQ(arrays.size(), 3);

    arrays.remove(0);
    ASSERT_EQ(arrays.size(), 2);
    EXPECT_EQ(arrays[0][0], 1);
    EXPECT_EQ(arrays[1][0], 2);
}

TEST_F(ObjArrayTest, NegativeResizeDestroysEverythingThenUnderflows)
{
    ObjArray<Probe> array;
    array.resize(2);
    // Objects are popped from the top while the size exceeds the target. Since -1 is never
    // reached, ids 1 and 0 go and the next pop raises on the empty array.
    EXPECT_EQ(messageOf<ArrayError>([&] { array.resize(-1); }), "array: stack underflow");
    EXPECT_EQ(array.size(), 0);
    EXPECT_THAT(Probe::destroyed, ElementsAre(1, 0));
}

// Orders by first element and counts its calls through the context pointer. The subtraction suits
// small keys such as 1 to 3; distant ones could overflow int.
static int compareFirst(const Array<int>& a, const Array<int>& b, void* context)
{
    (*static_cast<int*>(context))++;
    return a[0] - b[0];
}

TEST_F(ObjArrayTest, QsortMovesObjectsWithTheirContents)
{
    ObjArray<Array<int>> arrays;
    // The second value is ten times the key, so a sort that parted an array from its contents
    // would be noticed.
    for (int key : {3, 1, 2})
    {
        Array<int>& inner = arrays.push();
        inner.push(key);
        inner.push(key * 10);
    }
    int calls = 0;

    arrays.qsort(compareFirst, &calls);

    EXPECT_GT(calls, 0);
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(arrays[i][0], i + 1);
        EXPECT_EQ(arrays[i][1], (i + 1) * 10);
    }
}

TEST_F(ObjArrayTest, ThrowingConstructorGivesTheSlotBack)
{
    {
        ObjArray<Probe> array;
        array.resize(2);
        // Counts constructions from 1: the resize made two, so the next push fails.
        Probe::fail_at = 3;

        EXPECT_THROW(array.push(), ProbeError);
        EXPECT_EQ(array.size(), 2);
        EXPECT_EQ(array.top().id, 1);

        array.push();
        // The failed build used up id 2, so the next object gets 3.
        EXPECT_EQ(array.top().id, 3);
    }
    // Id 2 is missing because an object whose constructor threw is never destroyed.
    EXPECT_THAT(Probe::destroyed, ElementsAre(3, 1, 0));
}

} // namespace
} // namespace tarvic
