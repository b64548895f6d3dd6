// Fixed-width bit codes, most significant bit first.
#include "io/bit_worker.h"

namespace tarvic
{

BitOutWorker::BitOutWorker(int width, Output& out) : _width(width), _pending(0), _bits(0), _out(out)
{
}

BitOutWorker::~BitOutWorker()
{
    try
    {
        close();
    }
    catch (...)
    {
    }
}

bool BitOutWorker::writeBits(int code)
{
    // At most 7 bits are pending between calls, so the shift is positive.
    _bits |= (uint32_t)code << (32 - _width - _pending);
    _pending += _width;
    while (_pending >= 8)
    {
        _out.writeByte((unsigned char)(_bits >> 24));
        _bits <<= 8;
        _pending -= 8;
    }
    return true;
}

void BitOutWorker::close()
{
    if (_pending == 0)
        return;
    // The bits below the pending ones are zero.
    unsigned char last = (unsigned char)(_bits >> 24);
    _pending = 0;
    _bits = 0;
    _out.writeByte(last);
}

BitInWorker::BitInWorker(int width, Scanner& in) : _width(width), _pending(0), _bits(0), _in(in)
{
}

BitInWorker::~BitInWorker()
{
}

bool BitInWorker::readBits(int& code)
{
    // A stream that ends inside a code yields nothing for it: valid streams
    // end with less than 8 bits of padding, and every width is at least 8.
    while (_pending < _width)
    {
        if (_in.isEOF())
            return false;
        _bits |= (uint32_t)_in.readByte() << (24 - _pending);
        _pending += 8;
    }
    code = (int)(_bits >> (32 - _width));
    _bits <<= _width;
    _pending -= _width;
    return true;
}

bool BitInWorker::isEOF()
{
    return _pending < _width && _in.isEOF();
}

} // namespace tarvic
