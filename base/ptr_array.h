// PtrArray: an array of slots that owns the heap objects its non-null slots
// point to, and deletes them when cleared, shrunk, reset or destroyed.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{

template <typename T>
class PtrArray
{
public:
    PtrArray()
    {
    }

    // Virtual, so that an array owned through a pointer is destroyed whole.
    virtual ~PtrArray()
    {
        clear();
    }

    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;

    int size() const
    {
        return _pointers.size();
    }

    // Appends a slot holding obj (null allowed) and takes ownership. When the
    // slot array cannot grow, obj stays the caller's.
    T* add(T* obj)
    {
        _pointers.push(obj);
        return obj;
    }

    // The slot itself: a pointer stored through it becomes owned, so callers
    // store only into null slots.
    T*& operator[](int index)
    {
        return _pointers[index];
    }

    const T* operator[](int index) const
    {
        return _pointers[index];
    }

    T*& at(int index)
    {
        return _pointers[index];
    }

    const T* at(int index) const
    {
        return _pointers[index];
    }

    // The last slot's pointer; on an empty array the access at -1 fails.
    T* top()
    {
        return _pointers[_pointers.size() - 1];
    }

    const T* top() const
    {
        return _pointers[_pointers.size() - 1];
    }

    // Puts obj into an empty slot. An occupied slot keeps its object, and obj
    // stays the caller's.
    void set(int index, T* obj)
    {
        T*& slot = _pointers[index];

        if (slot != nullptr)
            throw PtrArrayError("object #%d already set", index);
        slot = obj;
    }

    void reset(int index)
    {
        T*& slot = _pointers[index];

        delete slot;
        slot = nullptr;
    }

    // Hands the slot's object back to the caller; the slot stays, holding null.
    T* release(int index)
    {
        T*& slot = _pointers[index];
        T* obj = slot;

        slot = nullptr;
        return obj;
    }

    void remove(int index)
    {
        delete _pointers[index];
        _pointers.remove(index, 1);
    }

    // Takes off the last slot and hands its object back to the caller.
    T* pop()
    {
        return _pointers.pop();
    }

    void removeLast()
    {
        delete _pointers.pop();
    }

    // Deletes first to last; while an object is being deleted, the slots
    // before it already hold null. The slot buffer is kept for reuse.
    void clear()
    {
        for (int i = 0; i < _pointers.size(); i++)
            _deleteSlot(i);
        _pointers.clear();
    }

    void expand(int n)
    {
        while (_pointers.size() < n)
            _pointers.push(nullptr);
    }

    // Deletes the objects of the cut-off slots in ascending order and fills
    // new slots with null. A negative n fails at its first slot access, before
    // anything is deleted.
    void resize(int n)
    {
        int old_size = _pointers.size();

        for (int i = n; i < old_size; i++)
            _deleteSlot(i);
        _pointers.resize(n);
        for (int i = old_size; i < n; i++)
            _pointers[i] = nullptr;
    }

    // Sorts the slots by their objects with the array's own quicksort, so
    // that the objects keep their places in memory and ties end as they do
    // in Array::qsort. cmp takes two object references and the context;
    // every slot must hold an object.
    template <typename T1, typename T2> void qsort(int (*cmp)(T1, T2, void*), void* context)
    {
        for (int i = 0; i < _pointers.size(); i++)
            if (_pointers[i] == nullptr)
                throw PtrArrayError("qsort(): slot #%d holds no object", i);
        _pointers.qsort(0, _pointers.size() - 1, [cmp, context](T* a, T* b) { return cmp(*a, *b, context); });
    }

private:
    void _deleteSlot(int index)
    {
        T*& slot = _pointers[index];

        if (slot != nullptr)
        {
            delete slot;
            slot = nullptr;
        }
    }

    Array<T *> _pointers;
};

} // namespace tarvic
