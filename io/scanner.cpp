// Byte input streams: Scanner's primitives and binary readers, FileScanner and
// BufferScanner. The text readers are in scanner_text.cpp.
#include "io/scanner.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace tarvic
{

Scanner::~Scanner()
{
}

unsigned char Scanner::readByte()
{
    unsigned char c;
    read(1, &c);
    return c;
}

char Scanner::readChar()
{
    char c;
    read(1, &c);
    return c;
}

void Scanner::readAll(Array<char>& out)
{
    long long len = length();
    // An unlimited buffer has no end to read up to.
    if (len < 0)
        throw Error("readAll(): length is unknown");
    long long size = len - tell();
    if (size > INT_MAX)
        throw Error("Cannot read more than %d into memory", INT_MAX);
    // A position past the end gives a negative count, which read() refuses.
    out.resize(size < 0 ? 0 : (int)size);
    read((int)size, out.ptr());
}

void Scanner::read(int n, Array<char>& out)
{
    // A negative count is refused by read() with the scanner's own text.
    out.resize(n < 0 ? 0 : n);
    read(n, out.ptr());
}

void Scanner::readCharsFix(int n, char* buf)
{
    read(n, buf);
}

unsigned short Scanner::readBinaryWord()
{
    unsigned char b[2];
    read(2, b);
    return (unsigned short)(b[0] | (b[1] << 8));
}

unsigned int Scanner::readBinaryDword()
{
    unsigned char b[4];
    read(4, b);
    return (unsigned int)b[0] | ((unsigned int)b[1] << 8) | ((unsigned int)b[2] << 16) | ((unsigned int)b[3] << 24);
}

int Scanner::readBinaryInt()
{
    return (int)readBinaryDword();
}

float Scanner::readBinaryFloat()
{
    unsigned int bits = readBinaryDword();
    float v;
    memcpy(&v, &bits, sizeof(v));
    return v;
}

short Scanner::readPackedShort()
{
    unsigned char first = readByte();
    if ((first & 0x80) == 0)
        return first;
    unsigned char second = readByte();
    return (short)(((first & 0x7F) << 8) | second);
}

unsigned int Scanner::readPackedUInt()
{
    unsigned int value = 0;
    for (int i = 0; i < 5; i++)
    {
        unsigned char b = readByte();
        value |= (unsigned int)(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0)
            return value;
    }
    // Five groups of 7 bits hold every 32-bit value; a sixth byte is malformed data.
    throw Error("readPackedUInt(): more than 5 bytes");
}

// FileScanner

FileScanner::FileScanner(Encoding encoding, const char* name)
    : _file(nullptr), _file_len(0), _cache_pos(0), _max_cache(0)
{
    _open(encoding, name);
}

FileScanner::FileScanner(const char* format, ...) : _file(nullptr), _file_len(0), _cache_pos(0), _max_cache(0)
{
    // The whole name is formatted and opened: a cut name could open another file.
    Array<char> name;
    name.resize(1024);
    va_list args;
    va_start(args, format);
    formatText(name, format, args);
    va_end(args);
    _open(ENCODING_ASCII, name.ptr());
}

void FileScanner::_open(Encoding encoding, const char* name)
{
    if (name == nullptr)
        throw Error("null filename");
    _file = openFile(encoding, name, "rb");
    if (_file == nullptr)
        throw Error("can't open file %s. Error: %s", name, strerror(errno));
    fseeko(_file, 0, SEEK_END);
    _file_len = ftello(_file);
    fseeko(_file, 0, SEEK_SET);
    _cache_pos = 0;
    _max_cache = 0;
}

FileScanner::~FileScanner()
{
    if (_file != nullptr)
        fclose(_file);
}

void FileScanner::_refill()
{
    if (_cache_pos < _max_cache)
        return;
    _max_cache = (int)fread(_cache, 1, CACHE_SIZE, _file);
    _cache_pos = 0;
}

int FileScanner::lookNext()
{
    _refill();
    if (_max_cache == 0)
        return -1;
    return _cache[_cache_pos];
}

char FileScanner::readChar()
{
    _refill();
    if (_max_cache == 0)
        throw Error("readChar() passes after end of file");
    return (char)_cache[_cache_pos++];
}

void FileScanner::read(int n, void* buf)
{
    // Checked before anything is taken from the cache, so a refused read
    // leaves the position where it was.
    if (n < 0 || n > _file_len - tell())
        throw Error("FileScanner::read() error");
    int from_cache = _max_cache - _cache_pos;
    if (from_cache > n)
        from_cache = n;
    if (from_cache > 0)
    {
        memcpy(buf, _cache + _cache_pos, from_cache);
        _cache_pos += from_cache;
    }
    int rest = n - from_cache;
    if (rest > 0 && fread((char*)buf + from_cache, rest, 1, _file) != 1)
        throw Error("FileScanner::read() error");
}

void FileScanner::skip(int n)
{
    _refill();
    if (n < 0 || n > _file_len - tell())
        throw Error("skip() passes after end of file");
    long long pos = (long long)_cache_pos + n;
    if (pos <= _max_cache)
    {
        _cache_pos = (int)pos;
        return;
    }
    if (fseeko(_file, (off_t)(pos - _max_cache), SEEK_CUR) != 0)
        throw Error("skip() passes after end of file");
    _cache_pos = 0;
    _max_cache = 0;
}

void FileScanner::seek(long long offset, int from)
{
    if (from == SEEK_CUR)
        fseeko(_file, (off_t)(offset - (_max_cache - _cache_pos)), SEEK_CUR);
    else
        fseeko(_file, (off_t)offset, from);
    _cache_pos = 0;
    _max_cache = 0;
}

long long FileScanner::tell()
{
    _refill();
    return (long long)ftello(_file) - _max_cache + _cache_pos;
}

bool FileScanner::isEOF()
{
    if (_file == nullptr)
        return true;
    if (_cache_pos < _max_cache)
        return false;
    // Also true after a seek past the end, where no byte can be read.
    return tell() >= _file_len;
}

long long FileScanner::length()
{
    return _file_len;
}

// BufferScanner

BufferScanner::BufferScanner(const char* buf, int size)
{
    _init(buf, size);
}

BufferScanner::BufferScanner(const unsigned char* buf, int size)
{
    _init((const char*)buf, size);
}

BufferScanner::BufferScanner(const char* str)
{
    if (str == nullptr)
        throw Error("null input");
    size_t len = strlen(str);
    if (len > INT_MAX)
        throw Error("incorrect parameters in BufferScanner constructor");
    _init(str, (int)len);
}

BufferScanner::BufferScanner(const Array<char>& arr)
{
    _init(arr.ptr(), arr.size());
}

BufferScanner::~BufferScanner()
{
}

void BufferScanner::_init(const char* buf, int size)
{
    if (size < -1 || (size > 0 && buf == nullptr))
        throw Error("incorrect parameters in BufferScanner constructor");
    _buffer = buf;
    _size = size;
    _offset = 0;
}

const char* BufferScanner::curptr()
{
    return _buffer + _offset;
}

void BufferScanner::read(int n, void* buf)
{
    // n is compared with what is left, so no sum can overflow.
    long long left = _size >= 0 ? (long long)_size - _offset : (long long)INT_MAX - _offset;
    if (n < 0 || n > left)
        throw Error("BufferScanner::read() error");
    if (n > 0)
        memcpy(buf, _buffer + _offset, n);
    _offset += n;
}

unsigned char BufferScanner::readByte()
{
    if (_size >= 0 && _offset >= _size)
        throw Error("readByte(): end of buffer");
    return (unsigned char)_buffer[_offset++];
}

// read(1) without the copy; the same error at the end.
char BufferScanner::readChar()
{
    if (_offset >= (_size >= 0 ? _size : INT_MAX))
        throw Error("BufferScanner::read() error");
    return _buffer[_offset++];
}

int BufferScanner::lookNext()
{
    if (_size >= 0 && _offset >= _size)
        return -1;
    // 0..255 like FileScanner, so a byte 0xFF is not taken for the end.
    return (unsigned char)_buffer[_offset];
}

void BufferScanner::skip(int n)
{
    long long left = _size >= 0 ? (long long)_size - _offset : (long long)INT_MAX - _offset;
    if (n < 0 || n > left)
        throw Error("skip() passes after end of buffer");
    _offset += n;
}

void BufferScanner::seek(long long offset, int from)
{
    long long pos;
    if (from == SEEK_SET)
        pos = offset;
    else if (from == SEEK_CUR)
        pos = _offset + offset;
    else
    {
        if (_size < 0)
            throw Error("can not seek from end: buffer is unlimited");
        pos = _size - offset;
    }
    // A refused seek keeps the position, so nothing can read outside the buffer.
    if (pos < 0 || pos > (_size >= 0 ? _size : INT_MAX))
        throw Error("size = %d, offset = %lld after seek()", _size, pos);
    _offset = (int)pos;
}

bool BufferScanner::isEOF()
{
    if (_size < 0)
        throw Error("isEOF() called to unlimited buffer");
    return _offset >= _size;
}

long long BufferScanner::length()
{
    return _size;
}

long long BufferScanner::tell()
{
    return _offset;
}

} // namespace tarvic
