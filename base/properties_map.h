// Named text properties kept in the order in which each name was first
// inserted; lookups by name go through a case-sensitive string map.
#pragma once

#include "base/array.h"
#include "base/auto_iterator.h"
#include "base/exception.h"
#include "base/obj_array.h"
#include "base/red_black_string_map.h"

namespace tarvic
{

class PropertiesMap
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "properties map");

    class PrIter : public AutoIterator
    {
    public:
        PrIter(const PropertiesMap& owner, int idx) : AutoIterator(idx), _owner(owner)
        {
        }

        PrIter& operator++()
        {
            _idx++;
            return *this;
        }

    private:
        // The map walked; the position alone is compared and returned.
        [[maybe_unused]] const PropertiesMap& _owner;
    };

    // The range of positions 0 .. count - 1, for range-style loops.
    class PrAuto
    {
    public:
        explicit PrAuto(const PropertiesMap& owner) : _owner(owner)
        {
        }

        PrIter begin() const
        {
            return PrIter(_owner, 0);
        }

        PrIter end() const
        {
            return PrIter(_owner, _owner._names.size());
        }

        int next(int i) const
        {
            return i + 1;
        }

    private:
        const PropertiesMap& _owner;
    };

    PropertiesMap();
    ~PropertiesMap();

    PropertiesMap(const PropertiesMap&) = delete;
    PropertiesMap& operator=(const PropertiesMap&) = delete;

    // Sets the property; a new name goes to the end of the order. A null
    // value leaves the value as it is (empty for a new name).
    void insert(const char* name, const char* value);
    // Adds the property when absent and returns its value buffer.
    Array<char>& insert(const char* name);

    Array<char>& valueBuf(const char* name);
    // The value of an existing property, "" when its buffer is empty.
    const char* at(const char* name) const;
    bool contains(const char* name) const;
    // Removes the property when it exists.
    void remove(const char* name);

    const char* key(int i) const;
    const char* value(int i) const;

    void clear();
    void copy(const PropertiesMap& other);
    void copy(RedBlackStringObjMap<Array<char>>& other);

    PrAuto elements() const;

private:
    static const char* _text(const Array<char>& buffer);

    RedBlackStringObjMap<Array<char>> _values;
    ObjArray<Array<char>> _names;
};

} // namespace tarvic
