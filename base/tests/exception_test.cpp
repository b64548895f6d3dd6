// Message forming, copying and re-raising of the error classes.
#include "base/exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <memory>
#include <string>

using namespace tarvic;

namespace
{

// Error classes declared the way later subsystems declare theirs: nested,
// named, and derived from another error class.
class Holder
{
public:
    // The third macro argument is the message prefix: Holder::Error("%s", "50%") reads "holder:
    // 50%".
    TARVIC_DECLARE_ERROR(Error, Exception, "holder");
};

TARVIC_DECLARE_ERROR(BaseFailure, Exception, "base failure");
// Deriving from BaseFailure decides which handlers catch the error. The prefix is not inherited or
// stacked, so a message starts with "derived failure: " alone.
TARVIC_DECLARE_ERROR(DerivedFailure, BaseFailure, "derived failure");

// A class of the reduced pattern: it keeps Exception's clone and throwSelf.
class PlainFailure : public Exception
{
public:
    // The numbers 2 and 3 count the implicit this as argument 1, the way GCC's format attribute
    // does for member functions, so the format is argument 2 and its values start at 3.
    explicit PlainFailure(const char* format, ...) TARVIC_PRINTF_FORMAT(2, 3)
    {
        va_list args;
        va_start(args, format);
        // The va_list has to be handed on between va_start and va_end. From prefix "plain", format
        // "lost %d" and the value 4, the message becomes "plain: lost 4".
        _init("plain", format, args);
        va_end(args);
    }
};

// An empty format is what the test is about, not a slip.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
ArrayError emptyFormatError()
{
    return ArrayError("");
}
#pragma GCC diagnostic pop

} // namespace

TEST(ExceptionTest, MessagesCarryTheirPrefix)
{
    // Covers three outcomes: with a format, prefix, colon and text; with an empty format, still
    // the prefix ("array: "); with no arguments, "unknown error" without prefix, even for a
    // derived class. The "50%" case shows that an argument's percent sign is not read as a format
    // again.
    struct Case
    {
        // Owns a copy of the text, because the errors in the table are temporaries that are gone
        // before the loop reads their messages.
        std::string actual;
        const char* expected;
    } cases[] = {
        {ArrayError("invalid index %d (size=%d)", 7, 5).message(), "array: invalid index 7 (size=5)"},
        {emptyFormatError().message(), "array: "},
        {ArrayError().message(), "unknown error"},
        {Exception().message(), "unknown error"},
        {Exception("plain %s %d", "text", 3).message(), "plain text 3"},
        {PtrArrayError("object #%d already set", 2).message(), "ptr array: object #2 already set"},
        {QueueError("queue is full").message(), "queue: queue is full"},
        {CyclicArrayError("Zero length").message(), "cyclic array: Zero length"},
        {PoolError("x").message(), "pool: x"},
        {PtrPoolError("x").message(), "ptr pool: x"},
        {RedBlackTreeError("x").message(), "red-black tree: x"},
        {DbitsetError("x").message(), "Dynamic bitset: x"},
        {AutoPtrError("x").message(), "autoptr: x"},
        {ObjError("x").message(), "obj: x"},
        {NullableError("x").message(), "Nullable: x"},
        {Holder::Error("%s", "50%").message(), "holder: 50%"},
        {DerivedFailure("x").message(), "derived failure: x"},
        {DerivedFailure().message(), "unknown error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(ExceptionTest, LongMessagesAreCutAt1023Characters)
{
    std::string long_text(2000, 'x');
    ArrayError error("%s", long_text.c_str());
    ASSERT_EQ(std::strlen(error.message()), 1023u);
    // The limit covers the prefix too: "array: " takes 7 characters, which leaves 1016 of the 2000
    // x's.
    EXPECT_EQ(std::string(error.message()), "array: " + long_text.substr(0, 1023 - 7));

    // Appending to a full message is allowed and changes nothing; the tail is neither overwritten
    // nor made longer.
    error.appendMessage(" more %d", 1);
    EXPECT_EQ(std::strlen(error.message()), 1023u);
    EXPECT_EQ(std::string(error.message()), "array: " + long_text.substr(0, 1023 - 7));

    // Without a prefix all 1023 characters belong to the text.
    Exception plain("%s", long_text.c_str());
    EXPECT_EQ(std::string(plain.message()), long_text.substr(0, 1023));
}

TEST(ExceptionTest, AppendMessageAddsWhatFits)
{
    ArrayError error("stack underflow");
    error.appendMessage(" (in %s)", "walk");
    EXPECT_STREQ(error.message(), "array: stack underflow (in walk)");

    std::string almost_full(1020, 'y');
    // 1020 characters leave room for three more, so "abcdef" is cut to "abc" rather than refused
    // as a whole.
    Exception near_limit("%s", almost_full.c_str());
    near_limit.appendMessage("%s", "abcdef");
    EXPECT_EQ(std::string(near_limit.message()), almost_full + "abc");
}

TEST(ExceptionTest, CodeIsMinusOneForOriginalsCopiesAndClones)
{
    ArrayError original("x");
    ArrayError copy(original);
    // The caller owns what clone() returns; the unique_ptr deletes it through the base class.
    std::unique_ptr<Exception> clone(original.clone());
    Exception plain;
    std::unique_ptr<Exception> plain_clone(plain.clone());
    const Exception* errors[] = {&original, &copy, clone.get(), &plain, plain_clone.get()};
    for (const Exception* e : errors)
        EXPECT_EQ(e->code(), -1);
    EXPECT_STREQ(copy.message(), "array: x");
    EXPECT_STREQ(clone->message(), "array: x");
}

// A code set by the raiser (the database layer's server error codes) must
// survive every way an error is kept and raised again.
TEST(ExceptionTest, SetCodeTravelsWithCopiesClonesAndThrowSelf)
{
    ArrayError original("x");
    // Any value other than the default -1 would do; with -1 a lost code could not be told from a
    // kept one.
    original.setCode(0x1234);
    ArrayError copy(original);
    std::unique_ptr<Exception> clone(original.clone());
    EXPECT_EQ(copy.code(), 0x1234);
    EXPECT_EQ(clone->code(), 0x1234);
    try
    {
        clone->throwSelf();
    }
    catch (Exception& raised)
    {
        // Catching the base class is enough here, since only the code matters; the class is
        // checked in the next test.
        EXPECT_EQ(raised.code(), 0x1234);
    }
}

TEST(ExceptionTest, CloneAndThrowSelfKeepTheClass)
{
    ArrayError original("invalid index %d (size=%d)", 1, 0);
    Exception& held = original;
    // Cloning through an Exception reference shows that the object's own class picks the copy, not
    // the type of the reference.
    std::unique_ptr<Exception> clone(held.clone());
    EXPECT_NE(dynamic_cast<ArrayError*>(clone.get()), nullptr);
    try
    {
        clone->throwSelf();
        // Reached only if throwSelf comes back, which would otherwise end the try block unnoticed.
        FAIL() << "throwSelf returned";
    }
    catch (ArrayError& caught)
    {
        EXPECT_STREQ(caught.message(), "array: invalid index 1 (size=0)");
    }

    Holder::Error nested("n");
    // The cast makes the call go through the base class, so the nested class has to supply its own
    // clone as well.
    std::unique_ptr<Exception> nested_clone(static_cast<Exception&>(nested).clone());
    EXPECT_THROW(nested_clone->throwSelf(), Holder::Error);
}

TEST(ExceptionTest, ReducedPatternCopiesArePlainExceptions)
{
    PlainFailure failure("lost %d", 4);
    std::unique_ptr<Exception> clone(failure.clone());
    // PlainFailure has no clone of its own, so the inherited one builds an Exception and the cast
    // gives null. The finished text is carried over, so the prefix is neither lost nor added
    // twice.
    EXPECT_EQ(dynamic_cast<PlainFailure*>(clone.get()), nullptr);
    EXPECT_STREQ(clone->message(), "plain: lost 4");
    EXPECT_EQ(clone->code(), -1);
    try
    {
        failure.throwSelf();
    }
    catch (PlainFailure&)
    {
        // This handler must stand before the one for Exception, which would also accept a
        // PlainFailure and hide the difference.
        FAIL() << "a class that keeps Exception's throwSelf raises a plain Exception";
    }
    catch (Exception& caught)
    {
        EXPECT_STREQ(caught.message(), "plain: lost 4");
    }
}

TEST(ExceptionTest, DerivedClassCarriesOnlyItsOwnPrefixAndIsCaughtByItsBase)
{
    try
    {
        throw DerivedFailure("code %d", 9);
    }
    catch (BaseFailure& caught)
    {
        EXPECT_STREQ(caught.message(), "derived failure: code 9");
        // The clone is taken through a BaseFailure reference and must still raise DerivedFailure.
        std::unique_ptr<Exception> clone(caught.clone());
        EXPECT_THROW(clone->throwSelf(), DerivedFailure);
    }
}

TEST(ExceptionTest, RethrowWithContextKeepsTheClass)
{
    try
    {
        try
        {
            throw ArrayError("stack underflow");
        }
        catch (Exception& e)
        {
            // The handler holds a reference, so the text is added to the very object in flight.
            // throwSelf then raises it as ArrayError, where "throw e" would copy only the
            // Exception part and miss the outer handler.
            e.appendMessage(" while %s", "loading");
            e.throwSelf();
        }
    }
    catch (ArrayError& caught)
    {
        EXPECT_STREQ(caught.message(), "array: stack underflow while loading");
    }
}

TEST(ExceptionTest, StandardHandlersSeeNoToolkitError)
{
    // Generic, because each lambda passed in has a type of its own. True means that the
    // std::exception handler, tried first, took the error.
    auto caught_as_std = [](auto raise) {
        try
        {
            raise();
        }
        catch (std::exception&)
        {
            return true;
        }
        catch (Exception&)
        {
            return false;
        }
        return false;
    };
    // Code that catches only std::exception lets these errors pass, so a boundary that must stop
    // them needs a handler for Exception too.
    EXPECT_FALSE(caught_as_std([] { throw Exception("x"); }));
    EXPECT_FALSE(caught_as_std([] { throw ArrayError("x"); }));
    EXPECT_FALSE(caught_as_std([] { throw NullableError("x"); }));
}
