// Tests of CyclicArray: the mapping of any index to a slot and the window
// test, near the ends of the integer range too.
#include <climits>

#include <gtest/gtest.h>

#include "base/cyclic_array.h"
#include "base/tests/lifetime_probe.h"

namespace tarvic
{
namespace
{

using test::messageOf;

// Each slot holds its own number, so reading an index shows its slot.
void numberSlots(CyclicArray<int>& array, int n)
{
    // The size must be set first, since an array without slots refuses access.
    array.setSize(n);
    for (int i = 0; i < n; i++)
        array[i] = i;
}

TEST(CyclicArrayTest, AnyIndexMapsToItsNonNegativeResidue)
{
    struct Case
    {
        int slots;
        int index;
        int slot;
    };
    // A negative remainder is raised by the slot count: -11 on 10 slots leaves -1, which becomes
    // 9, and INT_MIN leaves -8, which becomes 2.
    const Case cases[] = {
        {1000, 0, 0}, {1000, 1000, 0}, {1000, -1000, 0}, {1000, 999, 999}, {1000, -1, 999},
        {10, -10, 0}, {10, -11, 9},    {10, 24, 4},      {10, 15, 5},     {10, INT_MIN, 2},
        {10, INT_MAX, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << " on " << c.slots << " slots");
        CyclicArray<int> array;
        numberSlots(array, c.slots);
        EXPECT_EQ(array[c.index], c.slot);
    }
}

TEST(CyclicArrayTest, WindowStartsAtTheOffset)
{
    struct Case
    {
        int slots;
        int offset;
        int index;
        bool inside;
    };
    // The window holds as many indexes as there are slots: 10 slots from 15 cover 15 to 24. From
    // INT_MAX - 5 the window's end no longer fits an int, yet INT_MAX must still count as inside.
    // Without slots the window is empty.
    const Case cases[] = {
        {1000, 0, 0, true},  {1000, 0, 999, true},     {1000, 0, -1, false},     {1000, 0, 1000, false},
        {10, 15, 15, true},  {10, 15, 24, true},       {10, 15, 14, false},      {10, 15, 25, false},
        {0, 0, 0, false},    {10, INT_MAX - 5, INT_MAX, true}, {10, INT_MAX, INT_MAX - 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << " on " << c.slots << " slots from " << c.offset);
        CyclicArray<int> array;
        array.setSize(c.slots);
        array.setOffset(c.offset);
        EXPECT_EQ(array.isInBound(c.index), c.inside);
    }
}

TEST(CyclicArrayTest, OffsetLeavesContentsAndMappingAlone)
{
    CyclicArray<int> array;
    numberSlots(array, 10);
    array.setOffset(15);
    // The slot is still 24 modulo 10, not the distance 9 from the offset.
    EXPECT_EQ(array[24], 4);
    EXPECT_EQ(array[3], 3);
}

TEST(CyclicArrayTest, ZeroFillNullsEverySlot)
{
    CyclicArray<int*> array;
    int x = 0;
    array.setSize(4);
    // Every slot gets a non-null pointer first, so that a slot missed by zeroFill would show.
    for (int i = 0; i < 4; i++)
        array[i] = &x;
    array.zeroFill();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(array[i], nullptr);
}

TEST(CyclicArrayTest, NoSlotsRefusesAccess)
{
    CyclicArray<int> array;
    // Filling an array without slots must do nothing, whereas any index into it raises an error,
    // as there is no remainder by zero.
    array.zeroFill();
    for (int index : {0, 5, -1})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(messageOf<CyclicArrayError>([&] { array[index]; }), "cyclic array: Zero length");
    }
}

} // namespace
} // namespace tarvic
