// Strings stored under small integer ids, each in a buffer of its own that
// survives remove() and clear() and is reused by the same id.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/pool.h"
#include "base/ptr_array.h"

namespace tarvic
{

class StringPool
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "string pool");

    StringPool();
    ~StringPool();

    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    // A copy of the NUL-terminated string.
    int add(const char* str);
    // size characters, not set, then a NUL; the caller fills them through at().
    int add(int size);
    // All size() characters of the array (NULs included), then a NUL.
    int add(Array<char>& str);

    char* at(int id);
    const char* at(int id) const;

    // Frees the id; its buffer stays for the next string that takes it.
    void remove(int id);
    int size() const;
    int begin() const;
    int next(int id) const;
    int end() const;
    void clear();

protected:
    // size -1 takes the length of str.
    int _add(const char* str, int size);

    Pool<int> _ids;
    PtrArray<Array<char>> _buffers;
};

} // namespace tarvic
