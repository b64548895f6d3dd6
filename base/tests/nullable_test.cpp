// Tests of Nullable: setting, unsetting and the error that names the
// variable read while unset.
#include <gtest/gtest.h>

#include "base/nullable.h"
#include "base/tests/lifetime_probe.h"

namespace tarvic
{
namespace
{

using test::messageOf;

TEST(NullableTest, UnsetReadNamesTheVariable)
{
    Nullable<int> unnamed;
    EXPECT_FALSE(unnamed.hasValue());
    // Without setName, the message carries the placeholder name.
    EXPECT_EQ(messageOf<NullableError>([&] { unnamed.get(); }), "Nullable: \"<Undefined>\" variable was not set");

    Nullable<int> named;
    named.setName("nthreads");
    // The conversion operator makes the same check as get(); the cast to void merely drops the
    // result.
    EXPECT_EQ(messageOf<NullableError>([&] { (void)(int)named; }), "Nullable: \"nthreads\" variable was not set");
}

TEST(NullableTest, SetThenResetThenSetAgain)
{
    Nullable<bool> flag;
    flag.setName("ignore-bad-valence");
    // Assigning a value returns the Nullable itself, not the value.
    Nullable<bool>& same = (flag = true);
    EXPECT_EQ(&same, &flag);
    EXPECT_TRUE(flag.hasValue());
    EXPECT_TRUE(flag.get());

    flag.reset();
    EXPECT_FALSE(flag.hasValue());
    // reset() drops the value but keeps the name for the message.
    EXPECT_EQ(messageOf<NullableError>([&] { flag.get(); }),
              "Nullable: \"ignore-bad-valence\" variable was not set");

    flag.set(false);
    // A stored false still counts as set, so this conversion yields the value and does not raise.
    EXPECT_FALSE(static_cast<const bool&>(flag));
}

TEST(NullableTest, RenamingKeepsTheValue)
{
    Nullable<int> count;
    count = 4;
    // Renaming replaces the name alone; the value 4 stays, and the longer name shows up in the
    // error after the reset.
    count.setName("a much longer name than the default one");
    EXPECT_EQ(count.get(), 4);
    count.reset();
    EXPECT_EQ(messageOf<NullableError>([&] { count.get(); }),
              "Nullable: \"a much longer name than the default one\" variable was not set");
}

} // namespace
} // namespace tarvic
