// Named text properties in insertion order.
#include "base/properties_map.h"

#include <cstring>

namespace tarvic
{

PropertiesMap::PropertiesMap()
{
}

PropertiesMap::~PropertiesMap()
{
}

void PropertiesMap::insert(const char* name, const char* value)
{
    if (_values.find(name))
    {
        if (value != nullptr)
            _values.at(name).readString(value, true);
        return;
    }

    // The name list and the map change together or not at all.
    Array<char>& entry = _names.push();
    int node;
    try
    {
        entry.readString(name, true);
        node = _values.insert(name);
    }
    catch (...)
    {
        _names.pop();
        throw;
    }
    if (value != nullptr)
        _values.value(node).readString(value, true);
}

Array<char>& PropertiesMap::insert(const char* name)
{
    insert(name, nullptr);
    return valueBuf(name);
}

Array<char>& PropertiesMap::valueBuf(const char* name)
{
    return _values.at(name);
}

const char* PropertiesMap::at(const char* name) const
{
    return _text(_values.at(name));
}

bool PropertiesMap::contains(const char* name) const
{
    return _values.find(name);
}

void PropertiesMap::remove(const char* name)
{
    if (!_values.find(name))
        return;
    _values.remove(name);

    // name may be one of the entries of _names; it is read before removal.
    for (int i = 0; i < _names.size(); i++)
    {
        if (strcmp(_names[i].ptr(), name) == 0)
        {
            _names.remove(i);
            return;
        }
    }
    throw Error("internal error with properties");
}

const char* PropertiesMap::key(int i) const
{
    return _names[i].ptr();
}

const char* PropertiesMap::value(int i) const
{
    return _text(_values.at(_names[i].ptr()));
}

void PropertiesMap::clear()
{
    _values.clear();
    _names.clear();
}

void PropertiesMap::copy(const PropertiesMap& other)
{
    if (&other == this)
        return;
    clear();
    for (int i = 0; i < other._names.size(); i++)
        insert(other.key(i), other.value(i));
}

void PropertiesMap::copy(RedBlackStringObjMap<Array<char>>& other)
{
    clear();
    for (int i = other.begin(); i != other.end(); i = other.next(i))
    {
        Array<char>& buffer = other.value(i);
        insert(other.key(i), buffer.size() > 0 ? buffer.ptr() : nullptr);
    }
}

PropertiesMap::PrAuto PropertiesMap::elements() const
{
    return PrAuto(*this);
}

// A buffer that was never filled may have no storage: it reads as "".
const char* PropertiesMap::_text(const Array<char>& buffer)
{
    if (buffer.size() <= 0)
        return "";
    return buffer.ptr();
}

} // namespace tarvic
