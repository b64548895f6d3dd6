// The keyed sort leaves the order of Array::qsort, ties included.
#include "base/keyed_qsort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvic;

namespace
{

// Items are indices into the key vector that arrives as context. Comparing instead of subtracting
// avoids overflow, and 0 for equal keys leaves the order of ties to the sort.
int byKey(int a, int b, void* context)
{
    const std::vector<int>& keys = *static_cast<const std::vector<int>*>(context);
    return keys[a] < keys[b] ? -1 : (keys[a] > keys[b] ? 1 : 0);
}

// Keys of n items from a small generator: the shapes where a quicksort with
// the first item as pivot differs most in its steps.
std::vector<int> shape(const std::string& name, int n, unsigned seed)
{
    std::vector<int> keys(n);
    for (int i = 0; i < n; i++)
    {
        // Unsigned arithmetic wraps, so a seed gives the same keys on each run. The lowest bits of
        // such a generator repeat quickly, hence the shift by 8 below.
        seed = seed * 1103515245u + 12345u;
        int r = (int)((seed >> 8) & 0xFFFF);
        if (name == "equal")
            keys[i] = 7;
        else if (name == "ascending")
            keys[i] = i;
        else if (name == "descending")
            keys[i] = n - i;
        else if (name == "two values")
            keys[i] = r % 2;
        else if (name == "few values")
            keys[i] = r % 5;
        else if (name == "organ pipe")
            keys[i] = i < n / 2 ? i : n - i;
        else if (name == "equal runs")
            keys[i] = (i / 7) % 3;
        else
            keys[i] = r - 30000; // negative keys too
    }
    return keys;
}

} // namespace

TEST(KeyedQsortTest, SameOrderAsArraySort)
{
    // "random" matches no name in shape() and so takes its last branch, with keys from -30000 to
    // 35535.
    const char* shapes[] = {"equal", "ascending", "descending", "two values", "few values", "organ pipe", "equal runs", "random"};
    const int sizes[] = {0, 1, 2, 3, 9, 10, 11, 12, 31, 64, 100, 257, 1000};
    KeyedQsort sorter; // reused across sorts, as a search reuses it
    for (const char* name : shapes)
        for (int n : sizes)
            for (unsigned seed = 1; seed <= 3; seed++)
            {
                SCOPED_TRACE(std::string(name) + ", " + std::to_string(n) + " items, seed " + std::to_string(seed));
                std::vector<int> keys = shape(name, n, seed);
                Array<int> expected;
                for (int i = 0; i < n; i++)
                    expected.push(i);
                // Sorts the indices only; keys keeps its order and serves as the reference for the
                // checks below.
                expected.qsort(byKey, &keys);

                Array<int> items, item_keys;
                for (int i = 0; i < n; i++)
                {
                    items.push(i);
                    item_keys.push(keys[i]);
                }
                sorter.sort(items, item_keys);
                // Stops here on a different size, before the loop indexes both arrays.
                ASSERT_EQ(expected.size(), items.size());
                for (int i = 0; i < n; i++)
                {
                    // Comparing items, not just their keys, is what exposes a different order
                    // among ties: with "equal", any permutation would pass a check of keys alone.
                    ASSERT_EQ(expected[i], items[i]) << "position " << i;
                    // The key array must be rearranged together with the items, so each key still
                    // belongs to the item beside it.
                    ASSERT_EQ(keys[items[i]], item_keys[i]) << "position " << i;
                }
            }
}

TEST(KeyedQsortTest, RefusesMismatchedKeys)
{
    Array<int> items, keys;
    items.push(1);
    items.push(2);
    keys.push(0);
    KeyedQsort sorter;
    // Two items with one key must raise an error instead of being sorted.
    EXPECT_THROW(sorter.sort(items, keys), ArrayError);
}
