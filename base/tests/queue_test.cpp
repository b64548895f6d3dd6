// Tests of Queue: ring capacity and order, and the refusals of a ring
// without slots.
#include <gtest/gtest.h>

#include "base/queue.h"
#include "base/tests/lifetime_probe.h"

namespace tarvic
{
namespace
{

using test::messageOf;

// One slot of the ring stays free, so a length of n holds n - 1 items. Each pop makes room for
// exactly one push.
TEST(QueueTest, RingOfFourHoldsThreeItems)
{
    Queue<int> queue;
    queue.setLength(4);
    for (int i = 0; i < 3; i++)
        queue.push(i);
    EXPECT_EQ(messageOf<QueueError>([&] { queue.push(3); }), "queue: queue is full");

    EXPECT_EQ(queue.pop(), 0);
    queue.push(3);
    EXPECT_EQ(messageOf<QueueError>([&] { queue.push(4); }), "queue: queue is full");
    for (int i = 1; i <= 3; i++)
        EXPECT_EQ(queue.pop(), i);
    EXPECT_TRUE(queue.isEmpty());
}

TEST(QueueTest, ItemsComeOutInOrderAcrossTheWrap)
{
    Queue<char> queue;
    // Three slots hold two items. The pushes use slots 0, 1 and 2, after which the push position
    // returns to 0.
    queue.setLength(3);
    queue.push('a');
    queue.push('b');
    EXPECT_EQ(queue.pop(), 'a');
    queue.push('c');
    EXPECT_EQ(queue.pop(), 'b');
    EXPECT_EQ(queue.pop(), 'c');
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(messageOf<QueueError>([&] { queue.pop(); }), "queue: queue is empty");
}

TEST(QueueTest, PoppedSlotKeepsItsItemWhilePushing)
{
    Queue<int> queue;
    queue.setLength(3);
    queue.push(1);
    queue.push(2);
    // This is a reference to the slot, not a copy. The freed slot 0 becomes the spare one and the
    // 3 goes to slot 2, so the 1 stays readable until a further pop and push reach slot 0.
    int& popped = queue.pop();
    queue.push(3);
    EXPECT_EQ(popped, 1);
}

TEST(QueueTest, WritingThroughThePushedSlotChangesTheItem)
{
    Queue<int> queue;
    queue.setLength(2);
    queue.push(1) = 9;
    EXPECT_EQ(queue.pop(), 9);
}

TEST(QueueTest, ClearEmptiesAndRestartsAtSlotZero)
{
    Queue<int> queue;
    queue.setLength(3);
    queue.push(1);
    queue.push(2);
    queue.pop();
    // Two pushes must fit again after this, with neither the old items nor the old positions left
    // over.
    queue.clear();
    EXPECT_TRUE(queue.isEmpty());
    queue.push(5);
    queue.push(6);
    EXPECT_EQ(queue.pop(), 5);
}

// A ring without slots must refuse cleanly instead of taking a position
// modulo 0.
TEST(QueueTest, RingWithoutSlotsRefusesWithoutASignal)
{
    struct Case
    {
        const char* name;
        int length;
        bool push;
        const char* message;
    };
    // A length of -1 means that setLength is not called. With length 1 the only slot is the spare
    // one, so the ring can't take an item.
    const Case cases[] = {
        {"new queue pop", -1, false, "queue: queue is empty"},
        {"new queue push", -1, true, "queue: queue is full"},
        {"length 0 push", 0, true, "queue: queue is full"},
        {"length 0 pop", 0, false, "queue: queue is empty"},
        {"length 1 push", 1, true, "queue: queue is full"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Queue<int> queue;
        if (c.length >= 0)
            queue.setLength(c.length);
        if (c.push)
            EXPECT_EQ(messageOf<QueueError>([&] { queue.push(1); }), c.message);
        else
            EXPECT_EQ(messageOf<QueueError>([&] { queue.pop(); }), c.message);
        EXPECT_TRUE(queue.isEmpty());
    }
}

TEST(QueueTest, RingShrunkToNoSlotsUnderItemsRefusesPop)
{
    Queue<int> queue;
    queue.setLength(3);
    queue.push(1);
    queue.setLength(0);
    // The item pushed before the shrink can't be reached any more, and the ring counts as both
    // empty and full.
    EXPECT_EQ(messageOf<QueueError>([&] { queue.pop(); }), "queue: queue is empty");
    EXPECT_EQ(messageOf<QueueError>([&] { queue.push(2); }), "queue: queue is full");
}

TEST(QueueTest, PositionOutsideAShrunkRingFailsBeforeChanging)
{
    Queue<int> queue;
    queue.setLength(5);
    for (int i = 0; i < 4; i++)
        queue.push(i);
    for (int i = 0; i < 3; i++)
        queue.pop();
    // Four pushes and three pops leave the pop position at 3, which is outside a ring of two
    // slots.
    queue.setLength(2);
    EXPECT_EQ(messageOf<ArrayError>([&] { queue.pop(); }), "array: invalid index 3 (size=2)");
    // The same index in the second message shows that the failed pop did not move the position.
    EXPECT_EQ(messageOf<ArrayError>([&] { queue.pop(); }), "array: invalid index 3 (size=2)");
}

} // namespace
} // namespace tarvic
