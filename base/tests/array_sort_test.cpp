// The exact order, tie order and comparison count of the array sort.
#include "base/array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

using namespace tarvic;

namespace
{

// A key with a tag that the comparison ignores, so ties show their order.
struct Tagged
{
    int key;
    char tag;
};

struct Counter
{
    int calls = 0;
};

int byKey(const Tagged& a, const Tagged& b, void* context)
{
    static_cast<Counter*>(context)->calls++;
    return a.key - b.key;
}

// The class comparison of the depth-first walk: 'M' is the chosen class, and
// two members of it compare 1 in either order.
int byClass(const Tagged& a, const Tagged& b, void* context)
{
    static_cast<Counter*>(context)->calls++;
    if (a.key == 'M')
        return 1;
    if (b.key == 'M')
        return -1;
    return 0;
}

int intDifference(int a, int b, void* context)
{
    static_cast<Counter*>(context)->calls++;
    return a - b;
}

int byFirstElement(const Array<int>& x, const Array<int>& y, void*)
{
    return x[0] - y[0];
}

int greaterIsOne(int a, int b, void*)
{
    return a > b ? 1 : 0;
}

// "2a 1b" -> {2,'a'}, {1,'b'}; a non-digit key stands for itself.
std::vector<Tagged> parse(const std::string& text)
{
    std::vector<Tagged> out;
    for (size_t i = 0; i + 1 < text.size() + 1; i += 3)
    {
        char k = text[i];
        out.push_back({k >= '0' && k <= '9' ? k - '0' : k, text[i + 1]});
    }
    return out;
}

std::string show(const Array<Tagged>& a)
{
    std::string out;
    for (int i = 0; i < a.size(); i++)
    {
        if (i > 0)
            out += ' ';
        int k = a.ptr()[i].key;
        out += static_cast<char>(k < 10 ? '0' + k : k);
        out += a.ptr()[i].tag;
    }
    return out;
}

template <typename T> void load(Array<T>& a, const std::vector<T>& values)
{
    a.clear();
    for (const T& v : values)
        a.push(v);
}

template <typename T> std::vector<T> contents(const Array<T>& a)
{
    return std::vector<T>(a.ptr(), a.ptr() + a.size());
}

} // namespace

TEST(ArraySortTest, ExactOrderAndComparisonCount)
{
    struct Case
    {
        const char* input;
        int (*cmp)(const Tagged&, const Tagged&, void*);
        const char* output;
        int comparisons;
    } cases[] = {
        {"2a 1b 2c 1d 0e", byKey, "0e 1b 1d 2a 2c", 19},
        {"1a 0b 1c 0d 1e 0f 1g 0h 1i 0j 1k", byKey, "0j 0b 0h 0d 0f 1e 1g 1c 1i 1a 1k", 40},
        {"3a 1b 2c 1d 3e 2f 1g 2h 3i 1j 2k 3l", byKey, "1g 1b 1j 1d 2c 2f 2k 2h 3i 3e 3a 3l", 44},
        {"Ma Ub Mc Ud Me", byClass, "Ub Ud Me Mc Ma", 19},
        {"Ua Mb Uc Md Ue Mf Ug Mh Ui Mj Uk", byClass, "Ua Uk Uc Ui Ue Ug Mf Mh Md Mj Mb", 44},
        {"", byKey, "", 0},
        {"5a", byKey, "5a", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        Array<Tagged> a;
        load(a, parse(c.input));
        Counter counter;
        a.qsort(c.cmp, &counter);
        EXPECT_EQ(show(a), c.output);
        EXPECT_EQ(counter.calls, c.comparisons);
    }
}

TEST(ArraySortTest, RangeFormsSortOnlyTheirRange)
{
    Array<int> a;
    load(a, {5, 4, 3, 2, 1, 0});
    Counter counter;
    a.qsort(1, 4, intDifference, &counter);
    EXPECT_EQ(contents(a), (std::vector<int>{5, 1, 2, 3, 4, 0}));

    struct Difference
    {
        int operator()(int x, int y) const
        {
            return x - y;
        }
    };
    load(a, {9, 3, 8, 1, 7, 0});
    a.qsort(2, 5, Difference());
    EXPECT_EQ(contents(a), (std::vector<int>{9, 3, 0, 1, 7, 8}));
    a.qsort(4, 1, Difference());
    a.qsort(3, 3, Difference());
    EXPECT_EQ(contents(a), (std::vector<int>{9, 3, 0, 1, 7, 8}));
}

TEST(ArraySortTest, ShortCallsGetTheInsertionPassOnly)
{
    // Only positive results move elements in the insertion pass, only
    // negative ones during partitioning.
    Array<int> ten, eleven;
    for (int v = 10; v >= 1; v--)
        ten.push(v);
    for (int v = 11; v >= 1; v--)
        eleven.push(v);
    std::vector<int> eleven_before = contents(eleven);
    ten.qsort(greaterIsOne, nullptr);
    eleven.qsort(greaterIsOne, nullptr);
    EXPECT_EQ(contents(ten), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(contents(eleven), eleven_before);
}

TEST(ArraySortTest, AscendingInputCostsQuadraticComparisons)
{
    Array<int> a;
    for (int i = 0; i < 2000; i++)
        a.push(i);
    Counter counter;
    a.qsort(intDifference, &counter);
    EXPECT_EQ(counter.calls, 1999000);
    for (int i = 0; i < 2000; i++)
        ASSERT_EQ(a[i], i);
}

TEST(ArraySortTest, AllEqualElementsStayInPlace)
{
    for (int n : {2, 10, 11, 50})
    {
        SCOPED_TRACE(n);
        Array<Tagged> a;
        std::vector<Tagged> input;
        for (int i = 0; i < n; i++)
            input.push_back({1, static_cast<char>('A' + i)});
        load(a, input);
        Counter counter;
        a.qsort(byKey, &counter);
        for (int i = 0; i < n; i++)
            ASSERT_EQ(a[i].tag, 'A' + i);
    }
}

TEST(ArraySortTest, ArraysOfArraysMoveOnlyTheirHeaders)
{
    Array<Array<int>> outer;
    std::vector<const int*> buffers;
    for (int v : {3, 1, 2})
    {
        Array<int>& inner = outer.push();
        new (&inner) Array<int>();
        inner.push(v);
        inner.push(v * 10);
        buffers.push_back(inner.ptr());
    }
    outer.qsort(byFirstElement, nullptr);
    EXPECT_EQ(outer[0][0], 1);
    EXPECT_EQ(outer[1][0], 2);
    EXPECT_EQ(outer[2][0], 3);
    EXPECT_EQ(outer[0].ptr(), buffers[1]);
    EXPECT_EQ(outer[1].ptr(), buffers[2]);
    EXPECT_EQ(outer[2].ptr(), buffers[0]);
    for (int i = 0; i < outer.size(); i++)
        outer[i].~Array<int>();
}

namespace
{

// An inconsistent comparison that also checks it is only handed elements of
// the range being sorted.
struct Chaos
{
    uint64_t state;
    const int* lo;
    const int* hi;
    bool strayed = false;
};

int chaotic(const int& a, const int& b, void* context)
{
    Chaos* chaos = static_cast<Chaos*>(context);
    for (const int* p : {&a, &b})
        if (p < chaos->lo || p >= chaos->hi)
            chaos->strayed = true;
    chaos->state = chaos->state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((chaos->state >> 33) % 3) - 1;
}

} // namespace

TEST(ArraySortTest, InconsistentComparisonEndsInsideTheRangeWithAPermutation)
{
    std::vector<int> lengths;
    for (int n = 0; n <= 300; n++)
        lengths.push_back(n);
    lengths.push_back(1 << 16);
    for (int n : lengths)
    {
        SCOPED_TRACE(n);
        Array<int> a;
        a.push(-1); // guard elements outside the sorted range
        for (int i = 0; i < n; i++)
            a.push(i);
        a.push(-2);
        Chaos chaos{static_cast<uint64_t>(n) * 7919 + 1, a.ptr() + 1, a.ptr() + 1 + n};
        a.qsort(1, n, chaotic, &chaos);
        EXPECT_FALSE(chaos.strayed);
        ASSERT_EQ(a[0], -1);
        ASSERT_EQ(a[n + 1], -2);
        std::vector<bool> seen(n, false);
        for (int i = 1; i <= n; i++)
        {
            ASSERT_TRUE(a[i] >= 0 && a[i] < n && !seen[a[i]]) << "not a permutation at " << i;
            seen[a[i]] = true;
        }
    }
}

TEST(ArraySortTest, ConsistentComparisonSortsRandomInput)
{
    uint64_t state = 12345;
    for (int n : {11, 12, 100, 1000, 5000})
    {
        SCOPED_TRACE(n);
        Array<int> a;
        std::vector<int> histogram(97, 0);
        for (int i = 0; i < n; i++)
        {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            int v = static_cast<int>((state >> 33) % 97);
            a.push(v);
            histogram[v]++;
        }
        Counter counter;
        a.qsort(intDifference, &counter);
        for (int i = 0; i < n; i++)
        {
            if (i > 0)
            {
                ASSERT_LE(a[i - 1], a[i]) << "at " << i;
            }
            histogram[a[i]]--;
        }
        for (int count : histogram)
            ASSERT_EQ(count, 0);
    }
}
