// ObjArray: a growable array of class objects built and destroyed in place in
// the buffer of an Array. Growth, removal and sorting move the objects as raw
// bytes, so element types must stay valid when their bytes move.
#pragma once

#include <memory>
#include <new>
#include <utility>

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{

template <typename T>
class ObjArray
{
public:
    ObjArray()
    {
    }

    ~ObjArray()
    {
        clear();
    }

    ObjArray(const ObjArray&) = delete;
    ObjArray& operator=(const ObjArray&) = delete;

    int size() const
    {
        return _objects.size();
    }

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
        return _objects.top();
    }

    const T& top() const
    {
        return _objects.top();
    }

    // Appends an object built from the arguments, passed on unchanged; with
    // none it is value-initialized, as by T(). The arguments are read after
    // the slot is added, so one referring into this array is valid only when
    // the buffer did not grow: copy the top with reserve(size() + 1) first.
    // A throwing constructor gives the slot back before the error goes on.
    template <typename... Args>
    T& push(Args&&... args)
    {
        T* place = std::addressof(_objects.push());

        try
        {
            ::new (static_cast<void*>(place)) T(std::forward<Args>(args)...);
        }
        catch (...)
        {
            _objects.pop();
            throw;
        }
        return *place;
    }

    void pop()
    {
        _objects.top().~T();
        _objects.pop();
    }

    // Destroys from the highest index down; the buffer is kept.
    void clear()
    {
        while (size() > 0)
            pop();
    }

    void resize(int count)
    {
        while (count < size())
            pop();
        while (size() < count)
            push();
    }

    void clear_resize(int count)
    {
        clear();
        resize(count);
    }

    void expand(int count)
    {
        while (size() < count)
            push();
    }

    void reserve(int count)
    {
        _objects.reserve(count);
    }

    void remove(int index)
    {
        _objects[index].~T();
        _objects.remove(index, 1);
    }

    template <typename T1, typename T2>
    void qsort(int (*cmp)(T1, T2, void*), void* context)
    {
        _objects.qsort(cmp, context);
    }

private:
    Array<T> _objects;
};

} // namespace tarvic
