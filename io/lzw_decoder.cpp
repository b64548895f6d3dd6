// LzwDecoder and LzwScanner.
#include "io/lzw_decoder.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(LzwDecoder)

LzwDecoder::LzwDecoder(LzwDict& dict, Scanner& in)
    : _dict(dict), _bitin(dict.getBitCodeSize(), in), _pending(nullptr), _pendingLength(0), LOCAL_POOL_INIT(),
      LOCAL_POOL_BIND(_symbols)
{
    // The borrowed stack may hold bytes of a decoder abandoned mid-code.
    _symbols.clear();
}

LzwDecoder::~LzwDecoder()
{
}

int LzwDecoder::get()
{
    if (_pendingLength > 0)
    {
        _pendingLength--;
        return *_pending++;
    }
    if (_symbols.size() > 0)
        return _symbols.pop();
    int code;
    // A stream cut inside a code ends there: no byte is made up for it.
    if (_bitin.isEOF() || !_bitin.readBits(code))
        throw Error("end of stream");
    int alphabet = _dict.getAlphabetSize();
    if (code <= alphabet)
    {
        // Code A is never assigned.
        if (code == alphabet)
            throw Error("invalid code %d", code);
        return code;
    }
    const unsigned char* bytes = nullptr;
    int length = 0;
    if (_dict.getExpansion(code, bytes, length))
    {
        _pending = bytes + 1;
        _pendingLength = length - 1;
        return bytes[0];
    }
    try
    {
        // Prefixes point to earlier entries, so this ends at a literal.
        while (code > alphabet)
        {
            _symbols.push(_dict.getChar(code));
            code = _dict.getPrefix(code);
        }
        if (code == alphabet)
            throw Error("invalid code %d", code);
    }
    catch (...)
    {
        // No byte of a failed expansion is handed out later.
        _symbols.clear();
        throw;
    }
    return code;
}

bool LzwDecoder::isEOF()
{
    return _pendingLength == 0 && _symbols.size() == 0 && _bitin.isEOF();
}

LzwScanner::LzwScanner(LzwDecoder& decoder) : _decoder(decoder)
{
}

LzwScanner::~LzwScanner()
{
}

void LzwScanner::read(int n, void* buf)
{
    unsigned char* bytes = (unsigned char*)buf;
    for (int i = 0; i < n; i++)
        bytes[i] = (unsigned char)_decoder.get();
}

unsigned char LzwScanner::readByte()
{
    return (unsigned char)_decoder.get();
}

bool LzwScanner::isEOF()
{
    return _decoder.isEOF();
}

void LzwScanner::skip(int /*n*/)
{
    throw Error("skip is not implemented");
}

int LzwScanner::lookNext()
{
    throw Error("lookNext is not implemented");
}

void LzwScanner::seek(long long /*offset*/, int /*from*/)
{
    throw Error("seek is not implemented");
}

long long LzwScanner::length()
{
    throw Error("length is not implemented");
}

long long LzwScanner::tell()
{
    throw Error("tell is not implemented");
}

} // namespace tarvic
