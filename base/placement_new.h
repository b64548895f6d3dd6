// Typed in-place construction operators: containers build an element in
// storage they already hold with `::new (place) T(...)`, where `place` is a
// typed pointer to that storage. Nothing is allocated; the matching delete
// runs only when the constructor throws and leaves the storage to its owner.
//
// An untyped place (`void*`) is left to the language's own placement pair:
// were these templates to take it too, a new-expression would find two
// matching deletes, and with two the language calls neither when the
// constructor throws. Both are always inlined: gcc checks that a delete
// matches its new by the functions called, does not know this pair, and in
// an unoptimised build would otherwise find the calls and report them.
#pragma once

#include <cstddef>
#include <type_traits>

template <typename T, typename = std::enable_if_t<!std::is_void<T>::value>>
__attribute__((always_inline)) inline void* operator new(std::size_t, T* place)
{
    return place;
}

template <typename T, typename = std::enable_if_t<!std::is_void<T>::value>>
__attribute__((always_inline)) inline void operator delete(void*, T*)
{
}
