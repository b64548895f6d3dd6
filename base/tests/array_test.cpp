// Storage, growth, limits and element operations of Array.
#include "base/array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace tarvic;

namespace
{

template <typename T> std::vector<T> contents(const Array<T>& a)
{
    return std::vector<T>(a.ptr(), a.ptr() + a.size());
}

template <typename T> void fillWith(Array<T>& a, std::initializer_list<T> values)
{
    a.clear();
    for (const T& v : values)
        a.push(v);
}

// The message of the ArrayError that call raises, or "" when it raises none.
std::string arrayErrorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (ArrayError& e)
    {
        return e.message();
    }
    return "";
}

// Capacity is not public; growth shows in how often the buffer is replaced, so
// it is read from a subclass.
template <typename T> class ProbedArray : public Array<T>
{
public:
    int capacity() const
    {
        return this->_reserved;
    }
};

} // namespace

// ---- storage and growth ----

TEST(ArrayStorageTest, NewArrayHasNoBuffer)
{
    Array<int> a;
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.sizeInBytes(), 0);
    EXPECT_EQ(a.ptr(), nullptr);
}

TEST(ArrayStorageTest, PushGrowsCapacityToTwiceAndFour)
{
    ProbedArray<int> a;
    struct Step
    {
        int pushes;
        int capacity;
    } steps[] = {{1, 4}, {4, 4}, {5, 12}, {12, 12}, {13, 28}, {29, 60}, {61, 124}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.pushes);
        while (a.size() < step.pushes)
            a.push(a.size());
        EXPECT_EQ(a.capacity(), step.capacity);
    }
    for (int i = 0; i < a.size(); i++)
        ASSERT_EQ(a[i], i);
}

TEST(ArrayStorageTest, ResizeKeepsBufferWhenShrinkingOrWithinCapacity)
{
    ProbedArray<int> a;
    a.resize(5);
    EXPECT_EQ(a.capacity(), 12);
    EXPECT_EQ(a.size(), 5);
    int* buffer = a.ptr();
    a.resize(2);
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(a.capacity(), 12);
    EXPECT_EQ(a.ptr(), buffer);
    a.resize(5);
    EXPECT_EQ(a.ptr(), buffer);
    a.clear();
    EXPECT_EQ(a.size(), 0);
    a.resize(12);
    EXPECT_EQ(a.ptr(), buffer);
    EXPECT_EQ(a.sizeInBytes(), 48);
}

TEST(ArrayStorageTest, ReserveWithinCapacityChangesNothing)
{
    ProbedArray<int> a;
    fillWith(a, {1, 2, 3});
    int* buffer = a.ptr();
    a.reserve(4);
    a.reserve(1);
    EXPECT_EQ(a.ptr(), buffer);
    EXPECT_EQ(a.capacity(), 4);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
    a.reserve(100);
    EXPECT_EQ(a.capacity(), 100);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
}

TEST(ArrayStorageTest, ClearResizeDropsContentOnlyWhenGrowing)
{
    ProbedArray<int> a;
    fillWith(a, {1, 2, 3, 4});
    int* buffer = a.ptr();
    a.clear_resize(2);
    EXPECT_EQ(a.ptr(), buffer);
    EXPECT_EQ(a.size(), 2);
    a.clear_resize(4);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4}));
    a.clear_resize(10);
    EXPECT_EQ(a.size(), 10);
    EXPECT_EQ(a.capacity(), 22);
}

TEST(ArrayStorageTest, ExpandNeverShrinks)
{
    Array<int> a;
    a.expandFill(3, 7);
    EXPECT_EQ(contents(a), (std::vector<int>{7, 7, 7}));
    a.expandFill(2, 9);
    a.expand(1);
    EXPECT_EQ(contents(a), (std::vector<int>{7, 7, 7}));
    a.expand(5);
    EXPECT_EQ(a.size(), 5);
    EXPECT_EQ(a[2], 7);
}

TEST(ArrayStorageTest, LimitsRaiseTheirMessagesAndKeepTheArray)
{
    struct Case
    {
        const char* name;
        std::function<void(ProbedArray<int>&, ProbedArray<char>&)> call;
        const char* message;
    } cases[] = {
        {"reserve(0)", [](ProbedArray<int>& a, ProbedArray<char>&) { a.reserve(0); }, "array: to_reserve = 0"},
        {"reserve(-1)", [](ProbedArray<int>& a, ProbedArray<char>&) { a.reserve(-1); },
         "array: memory to reserve (-1 x 4) is large than allowed threshold"},
        {"resize(-1)", [](ProbedArray<int>& a, ProbedArray<char>&) { a.resize(-1); },
         "array: memory to reserve (-1 x 4) is large than allowed threshold"},
        {"clear_resize(-5)", [](ProbedArray<int>& a, ProbedArray<char>&) { a.clear_resize(-5); },
         "array: memory to reserve (-5 x 4) is large than allowed threshold"},
        {"reserve(2^28)", [](ProbedArray<int>& a, ProbedArray<char>&) { a.reserve(268435456); },
         "array: memory to reserve (268435456 x 4) is large than allowed threshold"},
        {"resize(2^28 - 1)", [](ProbedArray<int>& a, ProbedArray<char>&) { a.resize(268435455); },
         "array: memory to reserve (536870912 x 4) is large than allowed threshold"},
        {"char resize(2^30 - 1)", [](ProbedArray<int>&, ProbedArray<char>& c) { c.resize(1073741823); },
         "array: memory to reserve (-2147483648 x 1) is large than allowed threshold"},
        {"char resize(2^31 - 1)", [](ProbedArray<int>&, ProbedArray<char>& c) { c.resize(2147483647); },
         "array: to_reserve = 0"},
        {"char expand(2^30)", [](ProbedArray<int>&, ProbedArray<char>& c) { c.expand(1073741824); },
         "array: memory to reserve (-2147483646 x 1) is large than allowed threshold"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProbedArray<int> ints;
        ProbedArray<char> chars;
        fillWith(ints, {1, 2, 3});
        ints.reserve(1000);
        fillWith(chars, {'a', 'b'});
        int* int_buffer = ints.ptr();
        char* char_buffer = chars.ptr();
        EXPECT_EQ(arrayErrorOf([&] { c.call(ints, chars); }), c.message);
        EXPECT_EQ(contents(ints), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(ints.capacity(), 1000);
        EXPECT_EQ(ints.ptr(), int_buffer);
        EXPECT_EQ(contents(chars), (std::vector<char>{'a', 'b'}));
        EXPECT_EQ(chars.ptr(), char_buffer);
    }
}

TEST(ArrayStorageTest, FailedClearResizeLeavesTheArrayEmpty)
{
    ProbedArray<char> c;
    c.readString("ab", true);
    char* buffer = c.ptr();
    EXPECT_EQ(arrayErrorOf([&] { c.clear_resize(2147483647); }), "array: to_reserve = 0");
    EXPECT_EQ(c.size(), 0);
    EXPECT_EQ(c.ptr(), buffer);
    EXPECT_EQ(c.capacity(), 6);
}

TEST(ArrayStorageTest, LargestReservationBelowOneGibibytePasses)
{
    ProbedArray<int> a;
    a.reserve(268435455);
    EXPECT_EQ(a.capacity(), 268435455);
    EXPECT_EQ(a.size(), 0);
}

// ---- element access and stack use ----

class ThreeInts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillWith(a, {10, 20, 30});
    }

    void expectUnchanged()
    {
        EXPECT_EQ(contents(a), (std::vector<int>{10, 20, 30}));
    }

    Array<int> a;
};

TEST_F(ThreeInts, BadAccessRaisesAndLeavesTheArray)
{
    const Array<int>& ca = a;
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"[3]", [&] { a[3]; }, "array: invalid index 3 (size=3)"},
        {"[-1]", [&] { a[-1]; }, "array: invalid index -1 (size=3)"},
        {"const [3]", [&] { ca[3]; }, "array: invalid index 3 (size=3)"},
        {"at(3)", [&] { a.at(3); }, "array: invalid index 3 (size=3)"},
        {"const at(-1)", [&] { ca.at(-1); }, "array: invalid index -1 (size=3)"},
        {"remove(2, 2)", [&] { a.remove(2, 2); }, "array: remove(): invalid index 2 with span 2 (size=3)"},
        {"remove(-1, 1)", [&] { a.remove(-1, 1); }, "array: remove(): invalid index -1 with span 1 (size=3)"},
        {"remove(0, -1)", [&] { a.remove(0, -1); }, "array: remove(): invalid index 0 with span -1 (size=3)"},
        {"remove(4, 0)", [&] { a.remove(4, 0); }, "array: remove(): invalid index 4 with span 0 (size=3)"},
        {"remove(1, INT_MAX)", [&] { a.remove(1, 2147483647); },
         "array: remove(): invalid index 1 with span 2147483647 (size=3)"},
        {"swap(5, 9)", [&] { a.swap(5, 9); }, "array: swap(): invalid index 5 (size=3)"},
        {"swap(0, 9)", [&] { a.swap(0, 9); }, "array: swap(): invalid index 9 (size=3)"},
        {"swap(-1, 0)", [&] { a.swap(-1, 0); }, "array: swap(): invalid index -1 (size=3)"},
        {"top(3)", [&] { a.top(3); }, "array: stack underflow"},
        {"top(-1)", [&] { a.top(-1); }, "array: invalid index 3 (size=3)"},
        {"top(INT_MIN)", [&] { a.top(-2147483647 - 1); }, "array: invalid index -2147483646 (size=3)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(arrayErrorOf(c.call), c.message);
        expectUnchanged();
    }
}

TEST(ArrayElementTest, EmptyArrayUnderflowsAndTouchesNoBuffer)
{
    Array<int> a;
    EXPECT_EQ(arrayErrorOf([&] { a.pop(); }), "array: stack underflow");
    EXPECT_EQ(arrayErrorOf([&] { a.top(); }), "array: stack underflow");
    EXPECT_EQ(arrayErrorOf([&] { a.top(0); }), "array: stack underflow");
    EXPECT_EQ(arrayErrorOf([&] { a[0]; }), "array: invalid index 0 (size=0)");
    EXPECT_EQ(a.find(1), -1);
    EXPECT_EQ(a.count(1), 0);
    a.fill(3);
    a.zerofill();
    a.fffill();
    a.remove(0, 0);
    EXPECT_EQ(a.ptr(), nullptr);
    EXPECT_EQ(a.size(), 0);
    Array<int> b;
    EXPECT_EQ(a.memcmp(b), 0);
}

TEST_F(ThreeInts, StackOperations)
{
    EXPECT_EQ(a.top(), 30);
    EXPECT_EQ(a.top(0), 30);
    EXPECT_EQ(a.top(1), 20);
    EXPECT_EQ(a.top(2), 10);
    EXPECT_EQ(a[2], 30);
    int& popped = a.pop();
    EXPECT_EQ(popped, 30);
    EXPECT_EQ(a.size(), 2);
    a.push() = 40;
    EXPECT_EQ(contents(a), (std::vector<int>{10, 20, 40}));
}

TEST(ArrayElementTest, PushOfOwnElementAcrossGrowth)
{
    Array<int> a;
    for (int i = 0; i < 4; i++)
        a.push(i + 1);
    // Capacity is 4, so this push moves the buffer while its argument refers
    // into the old one.
    a.push(a[0]);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4, 1}));
}

TEST_F(ThreeInts, RemoveClosesTheGap)
{
    struct Case
    {
        int index;
        int span;
        std::vector<int> expected;
    } cases[] = {
        {0, 3, {}}, {2, 1, {10, 20}}, {1, 2, {10}}, {0, 1, {20, 30}}, {1, 0, {10, 20, 30}}, {3, 0, {10, 20, 30}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << ", " << c.span);
        fillWith(a, {10, 20, 30});
        int* buffer = a.ptr();
        a.remove(c.index, c.span);
        EXPECT_EQ(contents(a), c.expected);
        EXPECT_EQ(a.ptr(), buffer);
    }
}

TEST_F(ThreeInts, SwapOfElements)
{
    a.swap(2, 2);
    expectUnchanged();
    a.swap(0, 2);
    EXPECT_EQ(contents(a), (std::vector<int>{30, 20, 10}));
}

TEST(ArrayElementTest, SwapOfArraysExchangesBuffers)
{
    ProbedArray<int> a, b;
    fillWith(a, {1, 2, 3, 4, 5});
    int* buffer = a.ptr();
    a.swap(b);
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.ptr(), nullptr);
    EXPECT_EQ(a.capacity(), 0);
    EXPECT_EQ(b.ptr(), buffer);
    EXPECT_EQ(b.capacity(), 12);
    EXPECT_EQ(contents(b), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(ArrayElementTest, FindAndCountStayInsideTheElements)
{
    Array<int> a;
    fillWith(a, {5, 7, 5, 9});
    struct Case
    {
        int from;
        int to;
        int value;
        int found;
        int counted;
    } cases[] = {
        {0, 4, 5, 0, 2}, {1, 4, 5, 2, 1}, {0, 4, 8, -1, 0}, {3, 1, 5, -1, 0}, {-5, 2, 5, 0, 1}, {2, 100, 5, 2, 1},
        {-3, -1, 5, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " " << c.value);
        EXPECT_EQ(a.find(c.from, c.to, c.value), c.found);
        EXPECT_EQ(a.count(c.from, c.to, c.value), c.counted);
    }
    EXPECT_EQ(a.find(9), 3);
    EXPECT_EQ(a.count(5), 2);
    // Past the length the buffer holds stale elements that must not be seen.
    a.resize(2);
    EXPECT_EQ(a.find(0, 4, 9), -1);
    EXPECT_EQ(a.count(0, 4, 5), 1);
}

TEST(ArrayElementTest, BulkWritesCoverOnlyTheElements)
{
    Array<int> a;
    fillWith(a, {1, 2, 3, 4});
    a.resize(2);
    a.fffill();
    a.resize(4);
    EXPECT_EQ(contents(a), (std::vector<int>{-1, -1, 3, 4}));
    a.fill(6);
    EXPECT_EQ(contents(a), (std::vector<int>{6, 6, 6, 6}));
    a.fill(a[1]);
    EXPECT_EQ(contents(a), (std::vector<int>{6, 6, 6, 6}));

    Array<double> d;
    fillWith(d, {-1.5, 2.0});
    d.zerofill();
    for (double x : contents(d))
    {
        EXPECT_EQ(x, 0.0);
        EXPECT_FALSE(std::signbit(x));
    }
}

// ---- whole-array transfer ----

TEST(ArrayTransferTest, CopyAndConcat)
{
    ProbedArray<int> a;
    Array<int> src;
    fillWith(src, {1, 2, 3});
    a.copy(src);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a.capacity(), 8);
    int* buffer = a.ptr();
    a.copy(src.ptr(), 2);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2}));
    EXPECT_EQ(a.ptr(), buffer);
    a.concat(src);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 1, 2, 3}));
    a.concat(src.ptr(), 0);
    a.concat(src.ptr(), -4);
    a.concat(nullptr, 3);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 1, 2, 3}));
    Array<int> empty;
    a.copy(empty);
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.ptr(), buffer);
    EXPECT_EQ(a.capacity(), 8);
}

// Regression: a source inside the array's own block was read after growth had
// freed or moved it.
TEST(ArrayTransferTest, OwnStorageAsSource)
{
    Array<int> a;
    fillWith(a, {1, 2, 3, 4});
    a.concat(a); // capacity 4: the concatenation grows across the source
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
    a.concat(a.ptr() + 6, 2);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 3, 4}));
    a.copy(a);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 3, 4}));
    a.copy(a.ptr() + 1, 3); // overlapping source ahead of the target
    EXPECT_EQ(contents(a), (std::vector<int>{2, 3, 4}));

    // An emptied array whose stale slots are the source gives its buffer back
    // on growth.
    Array<int> b;
    fillWith(b, {7, 8, 9, 10});
    b.clear();
    b.concat(b.ptr(), 4);
    EXPECT_EQ(contents(b), (std::vector<int>{7, 8, 9, 10}));
    b.clear();
    b.copy(b.ptr() + 1, 3);
    EXPECT_EQ(contents(b), (std::vector<int>{8, 9, 10}));

    Array<char> text;
    text.readString("abcd", true);
    text.appendString(text.ptr(), true);
    EXPECT_STREQ(text.ptr(), "abcdabcd");
    text.readString(text.ptr() + 4, true);
    EXPECT_STREQ(text.ptr(), "abcd");
    EXPECT_EQ(text.size(), 5);
    text.upper(text.ptr() + 1);
    EXPECT_STREQ(text.ptr(), "BCD");
}

TEST(ArrayTransferTest, MemcmpGivesMinusOneForAnyLengthDifference)
{
    Array<int> a, b;
    fillWith(a, {1, 2});
    fillWith(b, {1, 2, 3});
    EXPECT_EQ(a.memcmp(b), -1);
    EXPECT_EQ(b.memcmp(a), -1);
    b.resize(2);
    EXPECT_EQ(a.memcmp(b), 0);

    Array<char> x, y;
    fillWith(x, {'a', static_cast<char>(0x80)});
    fillWith(y, {'a', '\x7f'});
    EXPECT_GT(x.memcmp(y), 0); // bytes compare as unsigned
    EXPECT_LT(y.memcmp(x), 0);
}

// ---- text ----

TEST(ArrayTextTest, ReadAndAppendString)
{
    struct Case
    {
        std::vector<char> start;
        const char* text;
        bool zero;
        std::vector<char> expected;
    } cases[] = {
        {{}, "abc", true, {'a', 'b', 'c', 0}},
        {{}, "abc", false, {'a', 'b', 'c'}},
        {{}, "", true, {0}},
        {{}, "", false, {}},
        {{'a', 'b', 'c', 0}, "def", true, {'a', 'b', 'c', 'd', 'e', 'f', 0}},
        {{'a', 'b', 'c', 0}, "def", false, {'a', 'b', 'c', 'd', 'e', 'f'}},
        {{'a', 'b'}, "x", true, {'a', 'b', 'x', 0}},
        {{'a', 'b', 'c', 0}, "", false, {'a', 'b', 'c'}},
        {{'a', 'b', 0, 0}, "x", true, {'a', 'b', 0, 'x', 0}},
        {{'a', 0}, nullptr, true, {'a', 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start.size() << " + " << (c.text ? c.text : "null") << " " << c.zero);
        Array<char> a;
        for (char ch : c.start)
            a.push(ch);
        a.appendString(c.text, c.zero);
        EXPECT_EQ(contents(a), c.expected);
    }

    Array<char> a;
    a.readString("abc", true);
    EXPECT_EQ(a.size(), 4);
    a.appendString("def", true);
    EXPECT_STREQ(a.ptr(), "abcdef");
    EXPECT_EQ(a.size(), 7);
    a.readString("z", false);
    EXPECT_EQ(contents(a), (std::vector<char>{'z'}));
}

TEST(ArrayTextTest, UpperChangesOnlyAsciiLetters)
{
    struct Case
    {
        const char* text;
        std::vector<char> expected;
    } cases[] = {
        {"aBc1", {'A', 'B', 'C', '1', 0}},
        {"", {0}},
        {"z{`@", {'Z', '{', '`', '@', 0}},
        {"\xe9\xff", {'\xe9', '\xff', 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Array<char> a;
        a.readString("old text", true);
        a.upper(c.text);
        EXPECT_EQ(contents(a), c.expected);
    }
}
