// Nullable: a value with a flag telling whether it is set and a variable
// name; reading it unset raises an error that names the variable.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{

template <typename T>
class Nullable
{
public:
    // The value stays uninitialized until set.
    Nullable() : _is_set(false)
    {
        _name.readString("<Undefined>", true);
    }

    Nullable(const Nullable&) = delete;
    Nullable& operator=(const Nullable&) = delete;

    void set(const T& value)
    {
        _value = value;
        _is_set = true;
    }

    Nullable& operator=(const T& value)
    {
        set(value);
        return *this;
    }

    const T& get() const
    {
        if (!_is_set)
            throw NullableError("\"%s\" variable was not set", _name.ptr());
        return _value;
    }

    operator const T&() const
    {
        return get();
    }

    bool hasValue() const
    {
        return _is_set;
    }

    // The old value's bits stay but can no longer be read.
    void reset()
    {
        _is_set = false;
    }

    void setName(const char* name)
    {
        _name.readString(name, true);
    }

private:
    T _value;
    bool _is_set;
    Array<char> _name;
};

} // namespace tarvic
