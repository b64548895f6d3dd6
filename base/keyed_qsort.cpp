// KeyedQsort: Array::qsort's partition loop over a tree of key bounds.
#include "base/keyed_qsort.h"

#include <algorithm>
#include <climits>

namespace tarvic
{

void KeyedQsort::_build(const Array<int>& keys)
{
    int n = keys.size();
    _leaves = 1;
    while (_leaves < n)
        _leaves *= 2;
    _min.clear_resize(2 * _leaves);
    _max.clear_resize(2 * _leaves);
    // Unused leaves never answer a search.
    for (int p = 0; p < _leaves; p++)
    {
        _min[_leaves + p] = p < n ? keys[p] : INT_MAX;
        _max[_leaves + p] = p < n ? keys[p] : INT_MIN;
    }
    for (int p = _leaves - 1; p >= 1; p--)
    {
        _min[p] = std::min(_min[2 * p], _min[2 * p + 1]);
        _max[p] = std::max(_max[2 * p], _max[2 * p + 1]);
    }
}

void KeyedQsort::_set(int position, int key)
{
    int p = position + _leaves;
    _min[p] = key;
    _max[p] = key;
    for (p /= 2; p >= 1; p /= 2)
    {
        _min[p] = std::min(_min[2 * p], _min[2 * p + 1]);
        _max[p] = std::max(_max[2 * p], _max[2 * p + 1]);
    }
}

void KeyedQsort::_exchange(Array<int>& items, Array<int>& keys, int a, int b)
{
    items.swap(a, b);
    keys.swap(a, b);
    _set(a, keys[a]);
    _set(b, keys[b]);
}

int KeyedQsort::_firstAtLeast(int from, int to, int key) const
{
    if (from >= to)
        return to;
    int p = from + _leaves;
    while (_max[p] < key)
    {
        // On to the subtree right after p's: up while p is a right child.
        while (p & 1)
            p >>= 1;
        if (p == 0)
            return to;
        p++;
    }
    while (p < _leaves)
    {
        p *= 2;
        if (_max[p] < key)
            p++;
    }
    return p - _leaves < to ? p - _leaves : to;
}

int KeyedQsort::_lastBelow(int lo, int to, int key) const
{
    if (to <= lo)
        return lo;
    int p = to + _leaves;
    while (_min[p] >= key)
    {
        // On to the subtree right before p's: up while p is a left child.
        while ((p & 1) == 0)
            p >>= 1;
        if (p == 1)
            return lo;
        p--;
    }
    while (p < _leaves)
    {
        p = 2 * p + 1;
        if (_min[p] >= key)
            p--;
    }
    return p - _leaves > lo ? p - _leaves : lo;
}

// The steps of Array::qsort, with each run of comparisons against the pivot
// taken as one search: the pivot's own key never stops the leftward scan and
// always stops the rightward one, as the sort's pivot tests do.
void KeyedQsort::sort(Array<int>& items, Array<int>& keys)
{
    int n = items.size();
    if (keys.size() != n)
        throw ArrayError("keyed sort: %d items and %d keys", n, keys.size());
    if (n < 2)
        return;
    if (n - 1 < 10)
    {
        for (int i = 1; i < n; i++)
            for (int k = i; k > 0 && keys[k - 1] > keys[k]; k--)
            {
                items.swap(k - 1, k);
                keys.swap(k - 1, k);
            }
    }
    _build(keys);

    struct Range
    {
        int lo;
        int hi;
    } stack[32];
    int depth = 0;
    stack[depth++] = Range{0, n};
    while (depth > 0)
    {
        depth--;
        int lo = stack[depth].lo;
        int hi = stack[depth].hi;
        int i = lo;
        int j = hi - 1;
        int pivot = lo;
        while (true)
        {
            int pivot_key = keys[pivot];
            if (i != pivot)
                i = _firstAtLeast(i, hi, pivot_key);
            j = _lastBelow(lo, j, pivot_key);
            if (i < j)
            {
                _exchange(items, keys, i, j);
                if (pivot == i)
                    pivot = j;
                j--;
                continue;
            }
            int split = j + 1;
            if (split == hi)
                break;
            if (split - lo > hi - split)
            {
                stack[depth++] = Range{lo, split};
                lo = i;
            }
            else
            {
                stack[depth++] = Range{split, hi};
                hi = split;
            }
            i = lo;
            pivot = lo;
            j = hi - 1;
        }
    }
}

} // namespace tarvic
