// LzwEncoder and LzwOutput.
#include "io/lzw_encoder.h"

namespace tarvic
{

LzwEncoder::LzwEncoder(LzwDict& dict, Output& out)
    : _dict(dict), _bitout(dict.getBitCodeSize(), out), _string(-1), _char(0), _finished(false)
{
}

LzwEncoder::~LzwEncoder()
{
    try
    {
        finish();
    }
    catch (...)
    {
    }
}

void LzwEncoder::start()
{
    _finished = false;
}

void LzwEncoder::send(int symbol)
{
    // Only the byte counts: a sign-extended char must not read as "no
    // prefix pending" or as an entry code.
    unsigned char byte = (unsigned char)symbol;
    if (_string < 0)
    {
        _string = byte;
        return;
    }
    _char = byte;
    int hash = _dict.hashFunction(_string, _char);
    int code = _dict.dictSearch(_string, _char, hash);
    if (code != -1)
    {
        _string = code;
        return;
    }
    // A full dictionary adds nothing; coding goes on with what is there.
    _dict.addElem(_string, _char, hash);
    _bitout.writeBits(_string);
    _string = _char;
}

void LzwEncoder::finish()
{
    if (_finished)
        return;
    if (_string >= 0)
        _bitout.writeBits(_string);
    _bitout.close();
    _string = -1;
    _finished = true;
}

LzwOutput::LzwOutput(LzwEncoder& encoder) : _encoder(encoder)
{
}

LzwOutput::~LzwOutput()
{
}

void LzwOutput::writeByte(unsigned char byte)
{
    _encoder.send(byte);
}

void LzwOutput::write(const void* data, int n)
{
    const unsigned char* bytes = (const unsigned char*)data;
    for (int i = 0; i < n; i++)
        _encoder.send(bytes[i]);
}

void LzwOutput::flush()
{
}

void LzwOutput::seek(long long /*offset*/, int /*from*/)
{
    throw Error("can not 'seek' in LZW-output");
}

long long LzwOutput::tell()
{
    throw Error("can not 'tell' in LZW-output");
}

} // namespace tarvic
