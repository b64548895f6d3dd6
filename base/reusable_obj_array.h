// ReusableObjArray: an array of class objects that outlive clear(). An object
// is built the first time its slot is needed and destroyed only with the
// array; push hands out the next built object after calling its clear(), so
// the storage it retains serves again.
#pragma once

#include <memory>

#include "base/array.h"
#include "base/exception.h"
#include "base/placement_new.h"

namespace tarvic
{

template <typename T>
class ReusableObjArray
{
public:
    ReusableObjArray() : _count(0)
    {
    }

    // Every built object, in use or not, from index 0 up.
    ~ReusableObjArray()
    {
        for (int i = 0; i < _objects.size(); i++)
            _objects[i].~T();
    }

    ReusableObjArray(const ReusableObjArray&) = delete;
    ReusableObjArray& operator=(const ReusableObjArray&) = delete;

    int size() const
    {
        return _count;
    }

    // Indices are bounded by the built objects, not by size(): an object past
    // size() is valid and holds what its last use left in it.
    T& operator[](int index)
    {
        return _objects[index];
    }

    const T& operator[](int index) const
    {
        return _objects[index];
    }

    T& at(int index)
    {
        return _objects[index];
    }

    const T& at(int index) const
    {
        return _objects[index];
    }

    T& top()
    {
        return _objects[_count - 1];
    }

    const T& top() const
    {
        return _objects[_count - 1];
    }

    T& push()
    {
        T* obj;

        if (_count == _objects.size())
            obj = _build();
        else
            obj = &_objects[_count];
        _count++;
        obj->clear();
        return *obj;
    }

    void pop()
    {
        if (_count <= 0)
            throw ArrayError("stack underflow");
        _count--;
    }

    void clear()
    {
        _count = 0;
    }

    // Shrinking only lowers the count; growing reserves exactly count built
    // objects first, so the pushes that follow do not reallocate.
    void resize(int count)
    {
        if (count < 0)
            throw ArrayError("stack underflow");
        if (count <= _count)
        {
            _count = count;
            return;
        }
        _objects.reserve(count);
        while (_count < count)
            push();
    }

    void reserve(int count)
    {
        _objects.reserve(count);
    }

private:
    // Builds a value-initialized object in a new slot. A throwing constructor
    // gives the slot back, so it is never counted, handed out or destroyed.
    T* _build()
    {
        T* place = std::addressof(_objects.push());

        try
        {
            return ::new (place) T();
        }
        catch (...)
        {
            _objects.pop();
            throw;
        }
    }

    Array<T> _objects;
    int _count;
};

} // namespace tarvic
