// Strings stored under small integer ids.
#include "base/string_pool.h"

#include <cstring>

namespace tarvic
{

StringPool::StringPool()
{
}

StringPool::~StringPool()
{
}

int StringPool::add(const char* str)
{
    return _add(str, -1);
}

int StringPool::add(int size)
{
    return _add(nullptr, size);
}

int StringPool::add(Array<char>& str)
{
    return _add(str.ptr(), str.size());
}

int StringPool::_add(const char* str, int size)
{
    // Refused before an id is taken, so no live id is left without a string.
    if (size == -1 && str == nullptr)
        throw Error("Internal error: size == -1 && str == 0");
    if (size == -1)
        size = (int)strlen(str);

    int id = _ids.add();
    try
    {
        _ids[id] = id;
        if (_buffers.size() <= id)
            _buffers.resize(id + 1);
        if (_buffers[id] == nullptr)
            _buffers.set(id, new Array<char>());

        // Each id has its own buffer, so a source string held by another id
        // of this pool does not move while this one grows.
        Array<char>& buffer = *_buffers[id];
        buffer.resize(size + 1);
        if (str != nullptr && size != 0)
            memcpy(buffer.ptr(), str, size);
        buffer[size] = 0;
    }
    catch (...)
    {
        _ids.remove(id);
        throw;
    }
    return id;
}

char* StringPool::at(int id)
{
    _ids[id];
    return _buffers[id]->ptr();
}

const char* StringPool::at(int id) const
{
    _ids[id];
    return _buffers[id]->ptr();
}

void StringPool::remove(int id)
{
    _ids.remove(id);
}

int StringPool::size() const
{
    return _ids.size();
}

int StringPool::begin() const
{
    return _ids.begin();
}

int StringPool::next(int id) const
{
    return _ids.next(id);
}

int StringPool::end() const
{
    return _ids.end();
}

void StringPool::clear()
{
    _ids.clear();
}

} // namespace tarvic
