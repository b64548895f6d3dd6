// Slot pools: elements kept in numbered slots whose numbers stay valid while
// other slots are added and removed. Pool holds raw elements, ObjPool objects
// built in place, PtrPool owned pointers.
#pragma once

#include <new>

#include "base/array.h"
#include "base/exception.h"
#include "base/placement_new.h"

namespace tarvic
{

// Raw slot storage. The pool never constructs, assigns or destroys an element
// (apart from add(const T&)); slots move as raw bytes when the storage grows,
// so references to elements are valid only until the next appending add().
template <typename T>
class Pool
{
public:
    Pool() : _usedCount(0), _firstFree(-1)
    {
    }

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Takes the most recently freed slot, or appends one when none is free.
    int add()
    {
        if (_firstFree == -1)
            return _append();

        int i = _firstFree;
        if (_links[i] == -2)
            throw PoolError("internal error: index %d is used in add()", i);
        _firstFree = _links[i];
        _links[i] = -2;
        _usedCount++;
        return i;
    }

    int add(const T& value)
    {
        // The value may live in this pool, whose storage add() can move.
        T copy(value);
        int i = add();
        _elements[i] = copy;
        return i;
    }

    void remove(int i)
    {
        if (_links[i] != -2)
            throw PoolError("trying to remove unused element #%d", i);
        _links[i] = _firstFree;
        _firstFree = i;
        _usedCount--;
    }

    T& at(int i)
    {
        return (*this)[i];
    }

    const T& at(int i) const
    {
        return (*this)[i];
    }

    T& operator[](int i)
    {
        _checkUsed(i);
        return _elements[i];
    }

    const T& operator[](int i) const
    {
        _checkUsed(i);
        return _elements[i];
    }

    // i must lie in 0 .. end() - 1; outside it the link array raises.
    bool hasElement(int i) const
    {
        return _links[i] == -2;
    }

    int size() const
    {
        return _usedCount;
    }

    int begin() const
    {
        return next(-1);
    }

    // The lowest used slot above i, or end(); slot i itself is not read, so
    // the slot just visited may be removed before stepping on.
    int next(int i) const
    {
        int j = i + 1;
        for (; j < _links.size(); j++)
            if (_links[j] == -2)
                return j;
        return j;
    }

    int end() const
    {
        return _elements.size();
    }

    // Drops every slot; the storage stays allocated for reuse.
    void clear()
    {
        _elements.clear();
        _links.clear();
        _usedCount = 0;
        _firstFree = -1;
    }

private:
    int _append()
    {
        _elements.push();
        try
        {
            _links.push(-2);
        }
        catch (...)
        {
            // Keep both arrays of the same length.
            _elements.pop();
            throw;
        }
        _usedCount++;
        return _links.size() - 1;
    }

    void _checkUsed(int i) const
    {
        if (_links[i] != -2)
            throw PoolError("access to unused element %d", i);
    }

    Array<T> _elements;
    Array<int> _links;
    int _usedCount;
    int _firstFree;
};

// Slots holding objects: an object lives exactly while its slot is used.
template <typename T>
class ObjPool
{
public:
    ObjPool()
    {
    }

    ~ObjPool()
    {
        clear();
    }

    ObjPool(const ObjPool&) = delete;
    ObjPool& operator=(const ObjPool&) = delete;

    // Builds T(args...) in a new slot, the arguments passed by reference;
    // with none the object is value-initialized, as by T(). A throwing
    // constructor gives the slot back, so no destructor ever runs for an
    // object that was never built.
    template <typename... Args>
    int add(Args&... args)
    {
        int i = _pool.add();
        try
        {
            ::new (&_pool[i]) T(args...);
        }
        catch (...)
        {
            _pool.remove(i);
            throw;
        }
        return i;
    }

    void remove(int i)
    {
        // A free slot fails here, before any destructor runs.
        _pool[i].~T();
        _pool.remove(i);
    }

    T& at(int i)
    {
        return _pool[i];
    }

    const T& at(int i) const
    {
        return _pool[i];
    }

    T& operator[](int i)
    {
        return _pool[i];
    }

    const T& operator[](int i) const
    {
        return _pool[i];
    }

    bool hasElement(int i) const
    {
        return _pool.hasElement(i);
    }

    int size() const
    {
        return _pool.size();
    }

    int begin() const
    {
        return _pool.begin();
    }

    int next(int i) const
    {
        return _pool.next(i);
    }

    int end() const
    {
        return _pool.end();
    }

    // Destroys the objects in ascending slot order, then drops the slots.
    void clear()
    {
        for (int i = _pool.begin(); i != _pool.end(); i = _pool.next(i))
            _pool[i].~T();
        _pool.clear();
    }

private:
    Pool<T> _pool;
};

// Slots holding owned pointers (null allowed); the pool deletes each pointee
// when its slot is removed, cleared or destroyed.
template <typename T>
class PtrPool
{
public:
    PtrPool()
    {
    }

    virtual ~PtrPool()
    {
        clear();
    }

    PtrPool(const PtrPool&) = delete;
    PtrPool& operator=(const PtrPool&) = delete;

    // Takes ownership once the slot is taken; when no slot can be taken the
    // pointee stays with the caller.
    int add(T* obj)
    {
        int i = _pool.add();
        _pool[i] = obj;
        return i;
    }

    void remove(int i)
    {
        T* obj = _pool[i];
        delete obj;
        _pool.remove(i);
    }

    // A pointer overwritten through this reference is not deleted by the pool.
    T*& at(int i)
    {
        return _pool[i];
    }

    T* const& at(int i) const
    {
        return _pool[i];
    }

    T*& operator[](int i)
    {
        return _pool[i];
    }

    T* const& operator[](int i) const
    {
        return _pool[i];
    }

    bool hasElement(int i) const
    {
        return _pool.hasElement(i);
    }

    int size() const
    {
        return _pool.size();
    }

    int begin() const
    {
        return _pool.begin();
    }

    int next(int i) const
    {
        return _pool.next(i);
    }

    int end() const
    {
        return _pool.end();
    }

    // Deletes the pointees in ascending slot order, then drops the slots.
    void clear()
    {
        for (int i = _pool.begin(); i != _pool.end(); i = _pool.next(i))
            delete _pool[i];
        _pool.clear();
    }

private:
    Pool<T*> _pool;
};

} // namespace tarvic
