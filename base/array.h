// The growable array of plain elements on which the toolkit keeps its data:
// storage and growth, checked element operations and the in-house sort.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "base/exception.h"
#include "base/large_blocks.h"

namespace tarvic
{

// Elements are raw memory: the buffer is obtained, grown and released as bytes
// and no constructor or destructor of T runs on an element. T must stay valid
// when its bytes move to another address.
template <typename T> class Array
{
public:
    Array() : _array(nullptr), _reserved(0), _length(0)
    {
    }

    ~Array()
    {
        if (_array != nullptr)
        {
            std::free(static_cast<void*>(_array));
            _array = nullptr;
        }
    }

    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    // ---- storage and growth ----

    // Makes room for at least to_reserve elements; never shrinks. A large
    // block is counted (reallocBlock).
    void reserve(int to_reserve)
    {
        // The count is widened with its sign, so a negative one lands far
        // beyond the limit.
        uint64_t bytes = static_cast<uint64_t>(static_cast<int64_t>(to_reserve) * static_cast<int64_t>(sizeof(T)));
        if (bytes >= (uint64_t(1) << 30))
            throw ArrayError("memory to reserve (%d x %d) is large than allowed threshold", to_reserve, static_cast<int>(sizeof(T)));
        if (to_reserve <= 0)
            throw ArrayError("to_reserve = %d", to_reserve);
        if (to_reserve <= _reserved)
            return;

        // An empty array keeps nothing worth copying: give the old block back
        // and take a fresh one.
        if (_length < 1)
        {
            std::free(static_cast<void*>(_array));
            _array = nullptr;
            _reserved = 0;
        }

        void* block = reallocBlock(static_cast<void*>(_array), static_cast<size_t>(to_reserve) * sizeof(T));
        if (block == nullptr)
            throw ArrayError("reserve(): no memory");
        _array = static_cast<T*>(block);
        _reserved = to_reserve;
    }

    // Sets the length to n, growing the capacity to (n + 1) * 2 when needed.
    void resize(int n)
    {
        if (n < 0)
            _refuseNegative(n);
        if (n > _reserved)
            reserve(_growthRequest(n));
        _length = n;
    }

    void clear()
    {
        _length = 0;
    }

    // Like resize, but a growth drops the old contents instead of copying them.
    void clear_resize(int n)
    {
        if (n < 0)
            _refuseNegative(n);
        if (n > _reserved)
        {
            _length = 0;
            reserve(_growthRequest(n));
        }
        _length = n;
    }

    void expand(int n)
    {
        if (_length < n)
            resize(n);
    }

    void expandFill(int n, const T& value)
    {
        while (_length < n)
            push(value);
    }

    int size() const
    {
        return _length;
    }

    int sizeInBytes() const
    {
        return static_cast<int>(static_cast<int64_t>(_length) * static_cast<int64_t>(sizeof(T)));
    }

    T* ptr()
    {
        return _array;
    }

    const T* ptr() const
    {
        return _array;
    }

    // ---- element access ----

    T& operator[](int index)
    {
        _checkIndex(index);
        return _array[index];
    }

    const T& operator[](int index) const
    {
        _checkIndex(index);
        return _array[index];
    }

    T& at(int index)
    {
        return (*this)[index];
    }

    const T& at(int index) const
    {
        return (*this)[index];
    }

    // ---- stack use ----

    // The argument is a copy made before the array grows, so pushing one of
    // the array's own elements is safe.
    void push(T elem)
    {
        resize(_length + 1);
        _array[_length - 1] = elem;
    }

    // Appends an uninitialised slot and returns it.
    T& push()
    {
        resize(_length + 1);
        return _array[_length - 1];
    }

    // The returned slot keeps the removed value until the next push.
    T& pop()
    {
        if (_length <= 0)
            throw ArrayError("stack underflow");
        return _array[--_length];
    }

    T& top()
    {
        if (_length <= 0)
            throw ArrayError("stack underflow");
        return _array[_length - 1];
    }

    // The element offset places before the last one. A negative offset names
    // a position past the end and fails in the checked access.
    T& top(int offset)
    {
        if (static_cast<int64_t>(_length) - offset <= 0)
            throw ArrayError("stack underflow");
        return at(static_cast<int>(static_cast<uint32_t>(_length) - 1u - static_cast<uint32_t>(offset)));
    }

    // ---- editing ----

    void remove(int index, int span)
    {
        if (index < 0 || span < 0 || span > _length - index)
            throw ArrayError("remove(): invalid index %d with span %d (size=%d)", index, span, _length);
        int tail = _length - index - span;
        if (tail > 0)
            std::memmove(static_cast<void*>(_array + index), static_cast<const void*>(_array + index + span),
                         static_cast<size_t>(tail) * sizeof(T));
        _length -= span;
    }

    void swap(int i, int j)
    {
        if (i < 0 || i >= _length)
            throw ArrayError("swap(): invalid index %d (size=%d)", i, _length);
        if (j < 0 || j >= _length)
            throw ArrayError("swap(): invalid index %d (size=%d)", j, _length);
        if (i == j)
            return;
        T tmp;
        tmp = _array[i];
        _array[i] = _array[j];
        _array[j] = tmp;
    }

    // Exchanges buffers, capacities and lengths; nothing is copied.
    void swap(Array<T>& other)
    {
        T* array = _array;
        int reserved = _reserved;
        int length = _length;
        _array = other._array;
        _reserved = other._reserved;
        _length = other._length;
        other._array = array;
        other._reserved = reserved;
        other._length = length;
    }

    // ---- search ----

    int find(const T& value) const
    {
        return find(0, _length, value);
    }

    // The first index in from .. to - 1 holding value, or -1. The range is
    // clamped to the elements.
    int find(int from, int to, const T& value) const
    {
        _clampRange(from, to);
        for (int i = from; i < to; i++)
            if (_array[i] == value)
                return i;
        return -1;
    }

    int count(const T& value) const
    {
        return count(0, _length, value);
    }

    int count(int from, int to, const T& value) const
    {
        _clampRange(from, to);
        int found = 0;
        for (int i = from; i < to; i++)
            if (_array[i] == value)
                found++;
        return found;
    }

    // ---- bulk writes ----

    void fill(const T& value)
    {
        for (int i = 0; i < _length; i++)
            _array[i] = value;
    }

    void zerofill()
    {
        if (_length > 0)
            std::memset(static_cast<void*>(_array), 0, static_cast<size_t>(_length) * sizeof(T));
    }

    void fffill()
    {
        if (_length > 0)
            std::memset(static_cast<void*>(_array), 0xFF, static_cast<size_t>(_length) * sizeof(T));
    }

    // ---- whole-array transfer ----

    void copy(const Array<T>& other)
    {
        copy(other._array, other._length);
    }

    // A source inside this array's own block is allowed: copying an array
    // onto itself changes nothing.
    void copy(const T* source, int count)
    {
        if (count <= 0 || source == nullptr)
        {
            _length = 0;
            return;
        }
        _place(0, source, count, true);
    }

    void concat(const Array<T>& other)
    {
        concat(other._array, other._length);
    }

    // A source inside this array's own block is allowed: concatenating an
    // array to itself doubles its contents.
    void concat(const T* source, int count)
    {
        if (count <= 0 || source == nullptr)
            return;
        _place(_length, source, count, false);
    }

    // -1 for any difference of length, in both directions; else the byte
    // comparison of the elements.
    int memcmp(const Array<T>& other) const
    {
        if (_length != other._length)
            return -1;
        if (_length == 0)
            return 0;
        return std::memcmp(static_cast<const void*>(_array), static_cast<const void*>(other._array),
                           static_cast<size_t>(_length) * sizeof(T));
    }

    // ---- text in Array<char> (a terminating zero counts in the length) ----

    void readString(const char* text, bool zero)
    {
        clear();
        appendString(text, zero);
    }

    // Appends text in place of one trailing zero element, then a zero element
    // when zero is true. Text inside this array's own block is allowed.
    void appendString(const char* text, bool zero)
    {
        static_assert(std::is_same<T, char>::value, "text operations are for Array<char>");
        int n = text == nullptr ? 0 : static_cast<int>(std::strlen(text));
        int pos = _length;
        if (pos > 0 && _array[pos - 1] == 0)
            pos--;
        if (n > 0)
            _place(pos, text, n, false);
        else
            resize(pos);
        if (zero)
            push(0);
    }

    // Replaces the contents with text in upper case and a zero element. Only
    // ASCII letters change: the result must not depend on the locale.
    void upper(const char* text)
    {
        static_assert(std::is_same<T, char>::value, "text operations are for Array<char>");
        clear();
        if (text != nullptr)
            for (const char* c = text; *c != 0; c++)
                push(*c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c);
        push(0);
    }

    // ---- sorting ----

    // Turns a comparison function and its context into a comparison object.
    template <typename T1, typename T2> class _CmpFunctorCaller
    {
    public:
        _CmpFunctorCaller(int (*cmp)(T1, T2, void*), void* context) : _context(context), _cmp(cmp)
        {
        }

        int operator()(T1 a, T2 b) const
        {
            return _cmp(a, b, _context);
        }

    protected:
        void* _context;
        int (*_cmp)(T1, T2, void*);
    };

    template <typename T1, typename T2> void qsort(int (*cmp)(T1, T2, void*), void* context)
    {
        qsort(0, _length - 1, cmp, context);
    }

    template <typename T1, typename T2> void qsort(int start, int end, int (*cmp)(T1, T2, void*), void* context)
    {
        _CmpFunctorCaller<T1, T2> caller(cmp, context);
        qsort(start, end, caller);
    }

    // Sorts positions start .. end (both included). The exact order it leaves,
    // ties included, is relied upon by canonical outputs, so the steps must
    // not change: the pivot is the first element of the range, only a call
    // over at most 10 elements gets an insertion pass first, the larger part
    // waits on a stack of 32 ranges and the smaller one is continued. It ends
    // and stays inside the range for any comparison results, consistent or not.
    template <typename F> void qsort(int start, int end, F cmp)
    {
        if (start >= end)
            return;
        if (end - start < 10)
            insertionSort(start, end, cmp);

        struct Range
        {
            T* lo;
            T* hi; // one past the last element
        } stack[32];
        int depth = 0;
        stack[depth++] = Range{_array + start, _array + end + 1};

        while (depth > 0)
        {
            depth--;
            T* lo = stack[depth].lo;
            T* hi = stack[depth].hi;
            T* i = lo;
            T* j = hi - 1;
            T* pivot = lo;

            while (true)
            {
                while (i < hi && i != pivot && cmp(*i, *pivot) < 0)
                    i++;
                while (j > lo && (j == pivot || cmp(*j, *pivot) >= 0))
                    j--;
                if (i < j)
                {
                    _exchange(i, j);
                    if (pivot == i)
                        pivot = j;
                    j--;
                    continue;
                }

                T* split = j + 1;
                if (split == hi)
                    break;
                if (split - lo > hi - split)
                {
                    stack[depth++] = Range{lo, split};
                    lo = i;
                }
                else
                {
                    stack[depth++] = Range{split, hi};
                    hi = split;
                }
                i = lo;
                pivot = lo;
                j = hi - 1;
            }
        }
    }

    // Stable insertion pass over positions start .. end.
    template <typename F> void insertionSort(int start, int end, F cmp)
    {
        if (start >= end)
            return;
        T* first = _array + start;
        T* last = _array + end;
        for (T* i = first + 1; i <= last; i++)
            for (T* k = i; k > first && cmp(k[-1], *k) > 0; k--)
                _exchange(k - 1, k);
    }

protected:
    T* _array;
    int _reserved;
    int _length;

private:
    void _checkIndex(int index) const
    {
        if (index < 0 || _length - index <= 0)
            throw ArrayError("invalid index %d (size=%d)", index, _length);
    }

    [[noreturn]] static void _refuseNegative(int n)
    {
        throw ArrayError("memory to reserve (%d x %d) is large than allowed threshold", n, static_cast<int>(sizeof(T)));
    }

    // (n + 1) * 2 in unsigned 32-bit arithmetic, read as signed: near the top
    // of the int range the request wraps to a negative count or 0, which
    // reserve refuses with its own messages.
    static int _growthRequest(int n)
    {
        return static_cast<int>((static_cast<uint32_t>(n) + 1u) * 2u);
    }

    void _clampRange(int& from, int& to) const
    {
        if (from < 0)
            from = 0;
        if (to > _length)
            to = _length;
    }

    bool _holds(const T* p) const
    {
        uintptr_t address = reinterpret_cast<uintptr_t>(p);
        uintptr_t begin = reinterpret_cast<uintptr_t>(_array);
        return _array != nullptr && address >= begin && address < begin + static_cast<uintptr_t>(_reserved) * sizeof(T);
    }

    // Sets the length to pos + count (through clear_resize when fresh, else
    // resize) and stores count elements from source at pos. When the source
    // lies inside this array's block and the block would be freed or moved
    // by the growth, the elements are first copied aside.
    void _place(int pos, const T* source, int count, bool fresh)
    {
        int length = static_cast<int>(static_cast<uint32_t>(pos) + static_cast<uint32_t>(count));
        if (_holds(source) && static_cast<int64_t>(pos) + count > _reserved)
        {
            Array<T> aside;
            aside.copy(source, count);
            _place(pos, aside._array, count, fresh);
            return;
        }
        if (fresh)
            clear_resize(length);
        else
            resize(length);
        std::memmove(static_cast<void*>(_array + pos), static_cast<const void*>(source), static_cast<size_t>(count) * sizeof(T));
    }

    static void _exchange(T* a, T* b)
    {
        alignas(T) unsigned char buffer[sizeof(T)];
        std::memcpy(static_cast<void*>(buffer), static_cast<const void*>(a), sizeof(T));
        std::memcpy(static_cast<void*>(a), static_cast<const void*>(b), sizeof(T));
        std::memcpy(static_cast<void*>(b), static_cast<const void*>(buffer), sizeof(T));
    }
};

} // namespace tarvic
