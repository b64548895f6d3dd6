// Chunk storage over one byte buffer and one boundary list.
#include "base/chunk_storage.h"

#include <cstring>
#include <functional>

using namespace tarvic;

ChunkStorage::ChunkStorage()
{
    _offsets.push(0);
}

void ChunkStorage::clear()
{
    _data.clear();
    _offsets.clear();
    _offsets.push(0);
}

unsigned char* ChunkStorage::add(int size)
{
    int start = _offsets.top();

    _data.resize(start + size);
    try
    {
        _offsets.push(start + size);
    }
    catch (...)
    {
        // Keep the last boundary equal to the data length.
        _data.resize(start);
        throw;
    }
    return _data.ptr() + start;
}

void ChunkStorage::add(const unsigned char* bytes, int size)
{
    // A source inside this storage's own bytes would be moved away by the
    // growth, so it is remembered by offset and copied after growing.
    const unsigned char* begin = _data.ptr();
    std::less<const unsigned char*> less;
    bool inside = size > 0 && begin != nullptr && !less(bytes, begin) && less(bytes, begin + _data.size());
    int offset = inside ? (int)(bytes - begin) : 0;

    unsigned char* dest = add(size);
    if (size <= 0)
        return;
    if (inside)
        memmove(dest, _data.ptr() + offset, size);
    else
        memcpy(dest, bytes, size);
}

void ChunkStorage::add(const Array<char>& text)
{
    add((const unsigned char*)text.ptr(), text.size());
}

void ChunkStorage::add(const char* text)
{
    add((const unsigned char*)text, (int)strlen(text) + 1);
}

unsigned char* ChunkStorage::get(int i)
{
    return _data.ptr() + _offsets[i];
}

int ChunkStorage::getSize(int i) const
{
    int end = _offsets[i + 1];
    return end - _offsets[i];
}

int ChunkStorage::count() const
{
    return _offsets.size() - 1;
}

void ChunkStorage::pop()
{
    if (count() == 0)
        throw Error("Cannot pop element from empty chunk storage");
    _offsets.pop();
    _data.resize(_offsets.top());
}
