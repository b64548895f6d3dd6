// Typed in-place construction operators: containers build an element in
// storage they already hold with `::new (place) T(...)`, where `place` is a
// typed pointer to that storage. Nothing is allocated; the matching delete
// runs only when the constructor throws and leaves the storage to its owner.
#pragma once

#include <cstddef>

template <typename T>
inline void* operator new(std::size_t, T* place)
{
    return place;
}

template <typename T>
inline void operator delete(void*, T*)
{
}
