// Tests of AutoPtr: when it deletes, when it keeps, and how it refuses
// reading or releasing nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/auto_ptr.h"
#include "base/tests/lifetime_probe.h"

namespace tarvic
{
namespace
{

using test::DerivedProbe;
using test::messageOf;
using test::Probe;
using test::ProbeError;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using AutoPtrTest = test::ProbeTest;

TEST_F(AutoPtrTest, EmptyHolderRefusesReadAndRelease)
{
    AutoPtr<Probe> holder;
    EXPECT_EQ(holder.get(), nullptr);
    EXPECT_EQ(messageOf<AutoPtrError>([&] { holder.ref(); }), "autoptr: no reference");
    EXPECT_EQ(messageOf<AutoPtrError>([&] { (void)holder->id; }), "autoptr: no reference");
    EXPECT_EQ(messageOf<AutoPtrError>([&] { holder.release(); }), "autoptr: nothing to release");
}

TEST_F(AutoPtrTest, ResetWithTheHeldPointerKeepsTheObject)
{
    Probe* obj = new Probe();
    AutoPtr<Probe> holder(obj);
    holder.reset(obj);
    holder = obj;
    EXPECT_THAT(Probe::destroyed, IsEmpty());
    EXPECT_EQ(holder->id, 0);

    AutoPtr<Probe> empty;
    empty.reset(nullptr);
    EXPECT_EQ(empty.get(), nullptr);
}

TEST_F(AutoPtrTest, ResetWithANewPointerDeletesTheOldOnce)
{
    AutoPtr<Probe> holder(new Probe());
    Probe* second = new Probe();
    AutoPtr<Probe>& same = (holder = second);
    EXPECT_EQ(&same, &holder);
    EXPECT_THAT(Probe::destroyed, ElementsAre(0));
    EXPECT_EQ(holder.get(), second);

    holder.free();
    EXPECT_EQ(holder.get(), nullptr);
    holder.free();
    EXPECT_THAT(Probe::destroyed, ElementsAre(0, 1));
}

TEST_F(AutoPtrTest, ReleaseHandsTheObjectToTheCaller)
{
    Probe* obj;
    {
        AutoPtr<Probe> holder(new Probe());
        obj = holder.release();
        EXPECT_EQ(holder.get(), nullptr);
        EXPECT_EQ(messageOf<AutoPtrError>([&] { holder.release(); }), "autoptr: nothing to release");
    }
    EXPECT_THAT(Probe::destroyed, IsEmpty());
    delete obj;
}

TEST_F(AutoPtrTest, DerivedObjectHeldThroughItsBaseRunsTheDerivedDestructor)
{
    DerivedProbe::derived_destroyed = 0;
    {
        AutoPtr<Probe> holder(new DerivedProbe());
        holder.reset(new DerivedProbe());
        EXPECT_EQ(DerivedProbe::derived_destroyed, 1);
    }
    EXPECT_EQ(DerivedProbe::derived_destroyed, 2);
}

TEST_F(AutoPtrTest, CreateBuildsTheNewObjectBeforeDeletingTheOld)
{
    AutoPtr<Probe> holder;
    holder.create();
    holder.create();
    EXPECT_EQ(holder->id, 1);
    EXPECT_THAT(Probe::built, ElementsAre(0, 1));
    EXPECT_THAT(Probe::destroyed, ElementsAre(0));
}

TEST_F(AutoPtrTest, ThrowingConstructorInCreateKeepsTheHeldObject)
{
    AutoPtr<Probe> holder;
    holder.create();
    Probe::fail_at = 2;
    EXPECT_THROW(holder.create(), ProbeError);
    EXPECT_EQ(holder->id, 0);
    EXPECT_THAT(Probe::destroyed, IsEmpty());
}

TEST_F(AutoPtrTest, CreateValueInitializes)
{
    AutoPtr<int> number;
    number.create();
    EXPECT_EQ(number.ref(), 0);
}

} // namespace
} // namespace tarvic
