// Tests of ReusableObjArray: objects built once, reset by their clear() when
// handed out again, and destroyed only with the array.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/reusable_obj_array.h"
#include "base/tests/lifetime_probe.h"

namespace tarvic
{
namespace
{

using test::messageOf;
using test::PlainRecord;
using test::Probe;
using test::ProbeError;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ReusableObjArrayTest = test::ProbeTest;

TEST_F(ReusableObjArrayTest, PushBuildsAndClearsAFreshObject)
{
    // Probe ids follow the order of construction from zero, so id 0 is the first object built; the
    // single entry in the log shows that a fresh object gets its clear() too.
    ReusableObjArray<Probe> array;
    Probe& obj = array.push();
    EXPECT_EQ(array.size(), 1);
    EXPECT_EQ(obj.id, 0);
    EXPECT_THAT(Probe::cleared, ElementsAre(0));
}

TEST_F(ReusableObjArrayTest, PushAfterClearReusesObjectZeroWithoutConstructing)
{
    ReusableObjArray<Probe> array;
    for (int i = 0; i < 3; i++)
        array.push();
    Probe* first = &array[0];
    array.clear();

    // Only the size went back to zero. This push takes slot 0 again, so the log gains a fourth
    // entry, 0, while the count of constructions stays at 3.
    Probe& obj = array.push();

    EXPECT_EQ(&obj, first);
    EXPECT_EQ(Probe::constructions, 3);
    EXPECT_THAT(Probe::cleared, ElementsAre(0, 1, 2, 0));
    EXPECT_EQ(array.size(), 1);
    EXPECT_EQ(array[2].id, 2);
}

TEST_F(ReusableObjArrayTest, PoppedObjectStaysBuiltUntilPushHandsItOutAgain)
{
    ReusableObjArray<PlainRecord> array;
    array.push();
    // The 42 is written after push() has run clear(), so it still being there after pop() shows
    // that popping resets nothing.
    array.push().a = 42;
    array.pop();

    EXPECT_EQ(array.size(), 1);
    EXPECT_EQ(array[1].a, 42);
    // The two arguments may be evaluated in either order: object 1 is already built, so array[1]
    // is valid before the push as well as after it.
    EXPECT_EQ(&array.push(), &array[1]);
}

TEST_F(ReusableObjArrayTest, ShrinkingResizeResetsNothing)
{
    ReusableObjArray<Probe> array;
    array.resize(5);
    EXPECT_THAT(Probe::cleared, ElementsAre(0, 1, 2, 3, 4));

    array.resize(2);
    EXPECT_EQ(array.size(), 2);
    EXPECT_THAT(Probe::cleared, ElementsAre(0, 1, 2, 3, 4));

    // Growing from 2 to 4 hands out objects 2 and 3 again, so just these two are cleared and none
    // is constructed.
    array.resize(4);
    EXPECT_THAT(Probe::cleared, ElementsAre(0, 1, 2, 3, 4, 2, 3));
    EXPECT_EQ(Probe::constructions, 5);
}

TEST_F(ReusableObjArrayTest, IndexIsBoundedByTheBuiltObjects)
{
    ReusableObjArray<Probe> array;
    EXPECT_EQ(messageOf<ArrayError>([&] { array.top(); }), "array: invalid index -1 (size=0)");

    array.resize(3);
    // Three objects are built and one is in use. Index 2 therefore passes, and the size=3 in the
    // message below counts built objects, not size().
    array.resize(1);
    EXPECT_EQ(array[2].id, 2);
    EXPECT_EQ(messageOf<ArrayError>([&] { array[3]; }), "array: invalid index 3 (size=3)");
}

TEST_F(ReusableObjArrayTest, DestructionRunsForEveryBuiltObjectFromIndexZeroUp)
{
    {
        ReusableObjArray<Probe> array;
        array.resize(5);
        array.resize(2);
    }
    EXPECT_THAT(Probe::destroyed, ElementsAre(0, 1, 2, 3, 4));
}

TEST_F(ReusableObjArrayTest, PlainRecordIsAllZerosBeforeItsClear)
{
    // This list is static, so entries from earlier records would spoil the exact match.
    PlainRecord::zero_at_clear.clear();
    ReusableObjArray<PlainRecord> array;
    array.push().scribble();
    array.push();
    EXPECT_THAT(PlainRecord::zero_at_clear, ElementsAre(true, true));
}

TEST_F(ReusableObjArrayTest, UnderflowRaisesAndChangesNothing)
{
    ReusableObjArray<Probe> array;
    EXPECT_EQ(messageOf<ArrayError>([&] { array.pop(); }), "array: stack underflow");
    EXPECT_EQ(messageOf<ArrayError>([&] { array.resize(-1); }), "array: stack underflow");
    EXPECT_EQ(array.size(), 0);

    array.push();
    EXPECT_EQ(array.size(), 1);
    EXPECT_EQ(array.top().id, 0);
}

TEST_F(ReusableObjArrayTest, ThrowingConstructorGivesTheSlotBack)
{
    {
        ReusableObjArray<Probe> array;
        array.push();
        // The second construction throws and uses up id 1, which is why the retry below yields id
        // 2 in slot 1.
        Probe::fail_at = 2;

        EXPECT_THROW(array.push(), ProbeError);
        EXPECT_EQ(array.size(), 1);
        EXPECT_EQ(messageOf<ArrayError>([&] { array[1]; }), "array: invalid index 1 (size=1)");
        EXPECT_THAT(Probe::cleared, ElementsAre(0));

        EXPECT_EQ(array.push().id, 2);
        EXPECT_EQ(array.size(), 2);
    }
    // Id 1 is absent because an object whose constructor threw is never destroyed.
    EXPECT_THAT(Probe::destroyed, ElementsAre(0, 2));
}

} // namespace
} // namespace tarvic
