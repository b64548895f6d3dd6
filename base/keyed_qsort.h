// KeyedQsort: the order that Array::qsort leaves, ties included, for items
// whose comparison is a comparison of integer keys, found without the
// quadratic number of comparisons that sort takes on long runs of equal keys.
#pragma once

#include "base/array.h"

namespace tarvic
{

// Canonical outputs rely on Array::qsort's exact order of equal items. A
// caller that can give each item a key (equal keys for items the comparator
// ties, ascending keys for ascending items) gets that order here in
// O((n + exchanges) log n): each scan of the sort's partition loop becomes
// one search in a tree of key minima and maxima.
class KeyedQsort
{
public:
    // Reorders items[0 .. n-1] and keys[0 .. n-1] together, as
    // items.qsort(cmp) reorders items when cmp(a, b) compares their keys.
    void sort(Array<int>& items, Array<int>& keys);

private:
    void _build(const Array<int>& keys);
    void _set(int position, int key);
    void _exchange(Array<int>& items, Array<int>& keys, int a, int b);
    // The first position in [from, to) whose key is at least `key`, or to.
    int _firstAtLeast(int from, int to, int key) const;
    // The last position in (lo, to] whose key is below `key`, or lo.
    int _lastBelow(int lo, int to, int key) const;

    int _leaves = 0;
    Array<int> _min;
    Array<int> _max;
};

} // namespace tarvic
