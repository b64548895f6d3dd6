// Per-object scratch members borrowed as blocks from a class's shared pool.
#include "base/local_variables_pool.h"

#include <stdio.h>
#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

using namespace tarvic;

namespace
{
    // A worker with two scratch arrays of one type and one of another.
    class Worker
    {
    public:
        // The bindings take successive positions of the borrowed block: first gets 0, second gets
        // 1 and text gets 2, which leaves the position at 3. The same order must be used by each
        // instance, because a position keeps the type it was first bound with.
        Worker() : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(first), LOCAL_POOL_BIND(second), LOCAL_POOL_BIND(text)
        {
        }
        _LocalVariablesPool& block()
        {
            return _local_pool;
        }

    private:
        // Stands ahead of the references because C++ initializes members in the order of their
        // declaration, and the bindings need the block to be there already.
        LOCAL_POOL_DECLARE();

    public:
        Array<int>& first;
        Array<int>& second;
        Array<char>& text;
    };
    LOCAL_POOL_DEFINE(Worker)

    // Binds position 1 as Array<int>, or as Array<char> when asked to fail.
    class Switcher
    {
    public:
        // Position 0 is taken by the member and position 1 by the body. A throw in the body comes
        // after the pool member is complete, so that member's destructor still runs although
        // Switcher's own does not.
        explicit Switcher(bool wrong) : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(numbers)
        {
            if (wrong)
                _local_pool.getVacant<Array<char>>();
            else
                _local_pool.getVacant<Array<int>>().push(1);
        }
        _LocalVariablesPool& block()
        {
            return _local_pool;
        }

    private:
        LOCAL_POOL_DECLARE();

    public:
        Array<int>& numbers;
    };
    LOCAL_POOL_DEFINE(Switcher)

    class Empty
    {
    public:
        Empty() : LOCAL_POOL_INIT()
        {
        }
        _LocalVariablesPool& block()
        {
            return _local_pool;
        }

    private:
        LOCAL_POOL_DECLARE();
    };
    LOCAL_POOL_DEFINE(Empty)

    struct Plain
    {
        int a;
        double b;
        char c[16];
    };

    // Number of coming Fragile constructions that throw. A throw uses up one, so a value of 1
    // fails one build and lets the next succeed.
    int fail_next = 0;
    struct Fragile
    {
        Fragile()
        {
            if (fail_next > 0)
            {
                fail_next--;
                throw std::runtime_error("fragile");
            }
        }
        // Nonzero, so that reading 3 shows the constructor ran and the memory was not merely
        // zero-filled.
        int value = 3;
    };
} // namespace

TEST(LocalVariablesPool, NextInstanceOnAnotherThreadGetsTheSameObjects)
{
    // These pointers outlive w, but the objects behind them belong to the shared pool, and the
    // addresses are merely compared.
    Array<int>* first;
    Array<char>* text;
    {
        Worker w;
        // A block keeps the contents its last user left, so a borrower that needs an empty array
        // has to clear it itself.
        w.first.clear();
        w.first.push(11);
        w.text.readString("kept", true);
        first = &w.first;
        text = &w.text;
        EXPECT_NE(&w.first, &w.second);
    }
    // Starts after w is gone and its block is vacant again. With w still alive, this Worker would
    // receive a different block.
    std::thread t([&] {
        Worker w;
        EXPECT_EQ(first, &w.first);
        EXPECT_EQ(text, &w.text);
        ASSERT_EQ(1, w.first.size());
        EXPECT_EQ(11, w.first[0]);
        EXPECT_STREQ("kept", w.text.ptr());
        // The position was rewound when the first instance ended; without that, three more
        // bindings would not end at 3.
        EXPECT_EQ(3, w.block()._getPosition());
    });
    t.join();
}

TEST(LocalVariablesPool, LiveInstancesHoldDifferentBlocks)
{
    // Both are alive at once, so the second cannot be given the block the first one holds.
    Worker a, b;
    EXPECT_NE(&a.block(), &b.block());
    EXPECT_NE(&a.first, &b.first);
    EXPECT_NE(&a.text, &b.text);
}

TEST(LocalVariablesPool, ClassWithoutMembersStillBorrows)
{
    _LocalVariablesPool* block;
    {
        Empty e;
        block = &e.block();
        // Nothing is bound, so the position stays at its start even though a block has been
        // borrowed.
        EXPECT_EQ(0, e.block()._getPosition());
    }
    Empty again;
    EXPECT_EQ(block, &again.block());
}

TEST(LocalVariablesPool, WrongTypeAtAPositionRaisesAndTheBlockServesOn)
{
    _LocalVariablesPool* block;
    {
        // Fixes position 1 of the block as Array<int>, which makes the later request for
        // Array<char> there a mismatch.
        Switcher right(false);
        block = &right.block();
    }
    try
    {
        Switcher wrong(true);
        FAIL() << "no error";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ("VariablesPool: invalid initialization order", e.message());
    }
    // The failed instance's guard gave the block back rewound.
    Switcher later(false);
    EXPECT_EQ(block, &later.block());
    // Two bindings counted from 0. Had the failed instance left its position behind, the count
    // would not be 2.
    EXPECT_EQ(2, later.block()._getPosition());
}

TEST(LocalVariablesPool, FailedBindingKeepsThePosition)
{
    _LocalVariablesPool block;
    block.getVacant<Array<int>>();
    // Rewinds to position 0 but keeps the Array<int> there, so the next request meets a position
    // that already has a type.
    block.reset();
    EXPECT_THROW(block.getVacant<Array<char>>(), Exception);
    EXPECT_EQ(0, block._getPosition());
    // The refused request did not move the position, so this one reaches the same slot with the
    // matching type.
    Array<int>& again = block.getVacant<Array<int>>();
    EXPECT_EQ(1, block._getPosition());
    EXPECT_EQ(0, again.size());
}

TEST(LocalVariablesPool, FailedCreationLeavesThePositionEmpty)
{
    _LocalVariablesPool block;
    fail_next = 1;
    // The constructor throws while position 0 is being filled, so the position must not advance
    // and no object may be recorded there.
    EXPECT_THROW(block.getVacant<Fragile>(), std::runtime_error);
    EXPECT_EQ(0, block._getPosition());
    // A later binding creates the object; the block is destroyed cleanly.
    EXPECT_EQ(3, block.getVacant<Fragile>().value);

    // Its sole binding fails and is not repeated, so the destructor at the end of the test meets a
    // slot without an object.
    _LocalVariablesPool untouched;
    fail_next = 1;
    EXPECT_THROW(untouched.getVacant<Fragile>(), std::runtime_error);
}

TEST(LocalVariablesPool, PlainTypesAreZeroFilled)
{
    _LocalVariablesPool block;
    // Plain has no constructor of its own, so its members would be indeterminate if the pool did
    // not zero them.
    Plain& p = block.getVacant<Plain>();
    EXPECT_EQ(0, p.a);
    EXPECT_EQ(0.0, p.b);
    EXPECT_EQ(std::string(), std::string(p.c));
}

TEST(LocalVariablesPool, TypeIdsAreStableAndDistinct)
{
    EXPECT_EQ(_LocalVariablesPool::hash<Array<int>>(), _LocalVariablesPool::hash<Array<int>>());
    EXPECT_NE(_LocalVariablesPool::hash<Array<int>>(), _LocalVariablesPool::hash<Array<char>>());
    EXPECT_NE(0u, _LocalVariablesPool::hash<int>());
}

namespace
{
    struct Logged
    {
        // Numbers the objects in order of construction, so the printed ids tell which one died and
        // when.
        Logged() : id(next_id++)
        {
        }
        virtual ~Logged()
        {
            fprintf(stderr, "destroyed %d;", id);
        }
        int id;
        static int next_id;
    };
    int Logged::next_id = 0;

    struct LoggedDerived : Logged
    {
        // Runs before the base destructor, so one LoggedDerived with id 1 prints "derived
        // 1;destroyed 1;".
        ~LoggedDerived() override
        {
            fprintf(stderr, "derived %d;", id);
        }
    };

    class ExitWorker
    {
    public:
        ExitWorker() : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(a), LOCAL_POOL_BIND(b), LOCAL_POOL_BIND(c)
        {
        }

    private:
        LOCAL_POOL_DECLARE();

    public:
        Logged& a;
        LoggedDerived& b;
        Logged& c;
    };
    LOCAL_POOL_DEFINE(ExitWorker)
} // namespace

// At process exit the shared pool destroys every block, and each block its
// objects once, in the order they were bound.
TEST(LocalVariablesPoolDeathTest, ObjectsDieOnceAtExitInAscendingOrder)
{
    // The statement runs in a child process. The second ExitWorker reuses the first one's block,
    // so ids stop at 2, and exit() is needed because it runs the static destructors. The anchored
    // pattern rejects extra output, such as an object destroyed twice.
    EXPECT_EXIT(
        {
            {
                ExitWorker w;
            }
            {
                ExitWorker again;
            }
            fflush(stderr);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "^destroyed 0;derived 1;destroyed 1;destroyed 2;$");
}
