// Tests of Obj: building in the holder's own space, refusing a second
// object, passing constructor arguments on unchanged, and failed builds.
#include <cstdint>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/array.h"
#include "base/obj.h"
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

using ObjTest = test::ProbeTest;

TEST_F(ObjTest, EmptyHolderRefusesRead)
{
    Obj<Probe> holder;
    EXPECT_EQ(holder.get(), nullptr);
    EXPECT_EQ(messageOf<ObjError>([&] { holder.ref(); }), "obj: no object");
    EXPECT_EQ(messageOf<ObjError>([&] { (void)holder->id; }), "obj: no object");
    // On an empty holder both calls do nothing and raise no error.
    holder.free();
    holder.clear();
    EXPECT_THAT(Probe::destroyed, IsEmpty());
}

TEST_F(ObjTest, SecondCreateIsRefusedAndKeepsTheObject)
{
    Obj<Probe> holder;
    Probe& obj = holder.create();
    EXPECT_EQ(holder.get(), &obj);

    // The refusal comes before anything is built, so the count of constructions stays at 1.
    EXPECT_EQ(messageOf<ObjError>([&] { holder.create(); }), "obj: create(): already have object");
    EXPECT_EQ(holder->id, 0);
    EXPECT_EQ(Probe::constructions, 1);

    holder.free();
    EXPECT_THAT(Probe::destroyed, ElementsAre(0));
    holder.create();
    holder.clear();
    holder.create();
    // free() destroyed id 0 and clear() id 1; the third object is still alive here.
    EXPECT_THAT(Probe::destroyed, ElementsAre(0, 1));
}

TEST_F(ObjTest, RecreateDestroysTheOldObjectBeforeBuildingTheNew)
{
    struct Logged
    {
        explicit Logged(std::vector<std::string>& log) : log(log)
        {
            log.push_back("build");
        }
        ~Logged()
        {
            log.push_back("destroy");
        }
        std::vector<std::string>& log;
    };
    // Declared before the holder so that it outlives it: the last object writes "destroy" to the
    // log when the holder goes out of scope.
    std::vector<std::string> log;
    Obj<Logged> holder;

    // The holder is empty here, so recreate() just builds; the second call has an object to
    // destroy first.
    holder.recreate(log);
    holder.recreate(log);
    EXPECT_THAT(log, ElementsAre("build", "destroy", "build"));
}

TEST_F(ObjTest, CreatePassesItsArgumentsOnUnchanged)
{
    Probe probe;
    int number = 5;
    std::string text = "abc";
    const int* pointer = &number;
    Obj<Binding> holder;

    Binding& bound = holder.create(probe, pointer, text);

    EXPECT_EQ(&bound.probe, &probe);
    EXPECT_EQ(bound.number, &number);
    EXPECT_EQ(&bound.text, &text);
    // Counts the local probe alone, which shows that create() bound to it without making a copy.
    EXPECT_EQ(Probe::constructions, 1);
}

TEST_F(ObjTest, ThrowingConstructorLeavesTheHolderEmpty)
{
    Obj<Probe> created;
    Obj<Probe> recreated;
    recreated.create();
    // Constructions count from 1 and recreated has used the first, so created's attempt is the
    // second and fails.
    Probe::fail_at = 2;
    EXPECT_THROW(created.create(), ProbeError);
    EXPECT_EQ(created.get(), nullptr);

    created.create();
    // Ids 0 and 1 went to the first object and the failed build. The holder can be used again
    // after a failure.
    EXPECT_EQ(created->id, 2);

    Probe::fail_at = 4;
    // recreate() destroys id 0 before the fourth construction throws, so the old object is gone
    // and the holder ends up empty.
    EXPECT_THROW(recreated.recreate(), ProbeError);
    EXPECT_EQ(recreated.get(), nullptr);
    EXPECT_THAT(Probe::destroyed, ElementsAre(0));
    // The survivor is id 2, held by created.
    EXPECT_EQ(Probe::live(), 1);
    created.free();
}

TEST_F(ObjTest, CreateValueInitializesAndAlignsTheObject)
{
    struct alignas(32) Wide
    {
        PlainRecord record;
    };
    struct Owner
    {
        // Moves the holder off the start of Owner, so Wide is aligned to 32 bytes only if the
        // holder itself carries that alignment.
        char before;
        Obj<Wide> wide;
    };
    Owner owner;
    Wide& wide = owner.wide.create();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&wide) % 32, 0u);
    // PlainRecord reads as zeros because create() value-initializes the object.
    EXPECT_TRUE(wide.record.isZero());

    Obj<Array<char>> text;
    EXPECT_EQ(text.create().size(), 0);
}

} // namespace
} // namespace tarvic
