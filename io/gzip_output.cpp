// GZipOutput: deflating into a gzip stream through zlib with a 32 KiB buffer.
#include "io/gzip_output.h"

#include <cstring>

namespace tarvic
{

LOCAL_POOL_DEFINE(GZipOutput)

GZipOutput::GZipOutput(Output& target, int level) : _target(target), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_outbuf), _total(0), _flushed(false)
{
    _outbuf.resize(BUFFER_SIZE);

    memset(&_zstream, 0, sizeof(_zstream));
    _zstream.zalloc = Z_NULL;
    _zstream.zfree = Z_NULL;
    _zstream.opaque = Z_NULL;

    // 31: 15 bits of window with the gzip wrapper; memory level 8.
    int result = deflateInit2(&_zstream, level, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    if (result == Z_VERSION_ERROR)
        throw Error("zlib version incompatible");
    if (result == Z_MEM_ERROR)
        throw Error("not enough memory for zlib");
    if (result == Z_STREAM_ERROR)
        throw Error("invalid parameter given to zlib");
    if (result != Z_OK)
        throw Error("unknown zlib error code: %d", result);
}

GZipOutput::~GZipOutput()
{
    try
    {
        _zstream.next_in = Z_NULL;
        _zstream.avail_in = 0;
        while (_deflate(Z_FINISH) != Z_STREAM_END)
        {
        }
    }
    catch (...)
    {
        // The stream stays incomplete; the target's own state tells.
    }
    deflateEnd(&_zstream);
}

int GZipOutput::_deflate(int flush)
{
    _zstream.next_out = _outbuf.ptr();
    _zstream.avail_out = BUFFER_SIZE;

    int result = deflate(&_zstream, flush);
    if (result == Z_STREAM_ERROR)
        throw Error("inconsistent zlib stream state");
    if (result == Z_BUF_ERROR)
        throw Error("Z_BUF_ERROR (workaround not implemented)");
    if (result != Z_OK && result != Z_STREAM_END)
        throw Error("unexpected zlib error (%d)", result);

    int produced = BUFFER_SIZE - (int)_zstream.avail_out;
    if (produced > 0)
    {
        _target.write(_outbuf.ptr(), produced);
        _total += produced;
    }
    return result;
}

void GZipOutput::write(const void* data, int n)
{
    if (n <= 0)
        return;
    _flushed = false;
    _zstream.next_in = (Bytef*)data;
    _zstream.avail_in = (uInt)n;
    // A full buffer may leave more output inside zlib.
    do
        _deflate(Z_NO_FLUSH);
    while (_zstream.avail_out == 0);
    if (_zstream.avail_in != 0)
        throw Error("some data left uncompressed unexpectedly");
}

void GZipOutput::flush()
{
    _zstream.next_in = Z_NULL;
    _zstream.avail_in = 0;
    // zlib refuses a sync flush right after another with nothing written in
    // between (no progress possible); there is then nothing to flush.
    if (!_flushed)
    {
        do
            _deflate(Z_SYNC_FLUSH);
        while (_zstream.avail_out == 0);
        _flushed = true;
    }
    _target.flush();
}

long long GZipOutput::tell()
{
    return _total;
}

void GZipOutput::seek(long long /*offset*/, int /*from*/)
{
    throw Error("not imlemented");
}

} // namespace tarvic
