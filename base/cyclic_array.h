// CyclicArray: a fixed number of slots addressed by any integer index taken
// modulo the slot count, with an offset marking the current window of
// consecutive indices.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{

template <typename T>
class CyclicArray
{
public:
    CyclicArray() : _offset(0)
    {
    }

    CyclicArray(const CyclicArray&) = delete;
    CyclicArray& operator=(const CyclicArray&) = delete;

    void setSize(int n)
    {
        _slots.resize(n);
    }

    void zeroFill()
    {
        _slots.zerofill();
    }

    void setOffset(int offset)
    {
        _offset = offset;
    }

    // The window end is formed in 64 bits, so it never overflows.
    bool isInBound(int index) const
    {
        return _offset <= index && (long long)index < (long long)_offset + _slots.size();
    }

    // A negative index maps to its non-negative residue (-1 to the last slot).
    T& operator[](int index)
    {
        int n = _slots.size();

        if (n == 0)
            throw CyclicArrayError("Zero length");

        int slot = index % n;

        if (slot < 0)
            slot += n;
        return _slots[slot];
    }

private:
    Array<T> _slots;
    int _offset;
};

} // namespace tarvic
