// Map from each key to an ordered set of distinct values. Absent keys read
// as one shared empty set, so readers need no presence test.
#pragma once

#include "base/array.h"
#include "base/ptr_array.h"
#include "base/red_black_tree.h"

namespace tarvic
{

template <typename K, typename V>
class MultiMap
{
public:
    MultiMap()
    {
    }

    MultiMap(const MultiMap&) = delete;
    MultiMap& operator=(const MultiMap&) = delete;

    // A value already in the key's set raises RedBlackTreeError.
    void insert(const K& key, const V& value)
    {
        _provide_set(key).insert(value);
    }

    // Adds the values in array order; at a value already present the call
    // fails, keeping the values before it and the key's set.
    void insert(const K& key, const Array<V>& values)
    {
        RedBlackSet<V>& set = _provide_set(key);
        for (int i = 0; i < values.size(); i++)
            set.insert(values[i]);
    }

    bool find(const K& key, const V& value) const
    {
        return get(key).find(value);
    }

    const RedBlackSet<V>& get(const K& key) const
    {
        const int* position = _index.at2(key);
        if (position == nullptr)
            return _empty;
        return *_sets[*position];
    }

    const RedBlackSet<V>& operator[](const K& key) const
    {
        return get(key);
    }

    const RedBlackSet<K>& keys() const
    {
        return _keySet;
    }

protected:
    RedBlackSet<V>& _provide_set(const K& key)
    {
        int* position = _index.at2(key);
        if (position != nullptr)
            return *_sets[*position];

        // The three containers change together or not at all.
        int new_position = _sets.size();
        RedBlackSet<V>* set = new RedBlackSet<V>();
        try
        {
            _sets.add(set);
        }
        catch (...)
        {
            delete set;
            throw;
        }
        try
        {
            _keySet.insert(key);
            _index.insert(key, new_position);
        }
        catch (...)
        {
            _keySet.remove_if_exists(key);
            delete _sets.pop();
            throw;
        }
        return *set;
    }

    RedBlackMap<K, int> _index;
    RedBlackSet<K> _keySet;
    PtrArray<RedBlackSet<V>> _sets;
    RedBlackSet<V> _empty;
};

} // namespace tarvic
