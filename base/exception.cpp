// Message forming, copying and re-raising of the error base.
#include "base/exception.h"

#include <cstdio>
#include <cstring>

namespace tarvic
{

namespace
{
// Equals the size of _message, so the local buffers hold as much text as a message can.
const int kMessageSize = 1024;
}

Exception::Exception() : _code(-1)
{
    std::strcpy(_message, "unknown error");
}

Exception::Exception(const char* format, ...) : _code(-1)
{
    va_list args;
    va_start(args, format);
    _init(format, args);
    va_end(args);
}

Exception::Exception(const Exception& other) : _code(-1)
{
    _message[0] = 0;
    other._cloneTo(this);
}

Exception::~Exception()
{
}

Exception* Exception::clone()
{
    Exception* copy = new Exception();
    _cloneTo(copy);
    return copy;
}

void Exception::throwSelf()
{
    // A subclass has to override this and clone, as TARVIC_DECLARE_ERROR does, or the copy is cut
    // down to Exception.
    throw Exception(*this);
}

void Exception::appendMessage(const char* format, ...)
{
    char text[kMessageSize];
    va_list args;
    va_start(args, format);
    // Formatting into a separate buffer lets an argument point at this object's own message.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);

    size_t used = std::strlen(_message);
    // One byte is kept for the terminating NUL: with 1020 characters used the room is 3, so
    // "abcdef" adds only "abc".
    size_t room = sizeof(_message) - 1 - used;
    size_t length = std::strlen(text);
    if (length > room)
        length = room;
    std::memcpy(_message + used, text, length);
    _message[used + length] = 0;
}

void Exception::_init(const char* format, va_list args)
{
    std::vsnprintf(_message, sizeof(_message), format, args);
}

void Exception::_init(const char* prefix, const char* format, va_list args)
{
    // The prefix becomes part of the format, so the caller's conversions
    // still take the caller's arguments in order.
    char joined[kMessageSize];
    // Prefix "array" and format "index %d" join to "array: index %d"; a percent sign in the prefix
    // would be read as a conversion.
    std::snprintf(joined, sizeof(joined), "%s: %s", prefix, format);
    std::vsnprintf(_message, sizeof(_message), joined, args);
}

void Exception::_cloneTo(Exception* dest) const
{
    dest->_code = _code;
    std::memcpy(dest->_message, _message, std::strlen(_message) + 1);
}

} // namespace tarvic
