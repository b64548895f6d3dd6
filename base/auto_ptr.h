// AutoPtr: the single owner of at most one heap object made by the
// single-object new; it deletes the object through T when reset or
// destroyed, and hands it on only through release().
#pragma once

#include "base/exception.h"

namespace tarvic
{

template <typename T>
class AutoPtr
{
public:
    explicit AutoPtr(T* ptr = nullptr) : _object(ptr)
    {
    }

    ~AutoPtr()
    {
        delete _object;
    }

    AutoPtr(const AutoPtr&) = delete;
    AutoPtr& operator=(const AutoPtr&) = delete;

    T* get() const
    {
        return _object;
    }

    T& ref() const
    {
        if (_object == nullptr)
            throw AutoPtrError("no reference");
        return *_object;
    }

    T* operator->() const
    {
        return &ref();
    }

    // The pointer already held keeps its object; any other replaces it.
    void reset(T* ptr)
    {
        if (ptr == _object)
            return;
        delete _object;
        _object = ptr;
    }

    void free()
    {
        reset(nullptr);
    }

    AutoPtr& operator=(T* ptr)
    {
        reset(ptr);
        return *this;
    }

    // The new object is built before the old one is deleted, so a throwing
    // constructor leaves the holder as it was.
    void create()
    {
        reset(new T());
    }

    T* release()
    {
        if (_object == nullptr)
            throw AutoPtrError("nothing to release");

        T* obj = _object;

        _object = nullptr;
        return obj;
    }

private:
    T* _object;
};

} // namespace tarvic
