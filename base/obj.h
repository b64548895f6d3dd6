// Obj: holds at most one object of type T inside its own storage, built on
// demand with the constructor arguments of that moment and destroyed by
// free(). Building and freeing allocate nothing.
#pragma once

#include <new>
#include <utility>

#include "base/exception.h"
#include "base/placement_new.h"

namespace tarvic
{

template <typename T>
class Obj
{
public:
    Obj() : _built(false)
    {
    }

    ~Obj()
    {
        free();
    }

    Obj(const Obj&) = delete;
    Obj& operator=(const Obj&) = delete;

    // Passes the arguments on unchanged, so the object may keep references to
    // the caller's objects; with none it is value-initialized. A throwing
    // constructor leaves the holder empty.
    template <typename... Args>
    T& create(Args&&... args)
    {
        if (_built)
            throw ObjError("create(): already have object");

        T* obj = ::new (_space) T(std::forward<Args>(args)...);

        _built = true;
        return *obj;
    }

    // Destroys the old object before the new one is built; a failed build
    // leaves the holder empty.
    template <typename... Args>
    T& recreate(Args&&... args)
    {
        free();
        return create(std::forward<Args>(args)...);
    }

    void free()
    {
        if (_built)
        {
            _ptr()->~T();
            _built = false;
        }
    }

    void clear()
    {
        free();
    }

    T* get() const
    {
        return _built ? _ptr() : nullptr;
    }

    T& ref() const
    {
        if (!_built)
            throw ObjError("no object");
        return *_ptr();
    }

    T* operator->() const
    {
        return &ref();
    }

private:
    // Valid only while an object is built; the holder's constness does not
    // reach the object.
    T* _ptr() const
    {
        return std::launder(reinterpret_cast<T*>(const_cast<char*>(_space)));
    }

    alignas(T) char _space[sizeof(T)];
    bool _built;
};

} // namespace tarvic
