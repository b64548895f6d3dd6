// GZipScanner: inflating a gzip stream through zlib with 32 KiB buffers.
#include "io/gzip_scanner.h"

#include <cstring>

namespace tarvic
{

// Inflates one gzip member on demand: _refill takes compressed bytes from the source, _read
// inflates them into _outbuf, and the public calls hand them out from there. The bytes between
// _outbuf_start and zlib's write position are the waiting ones, and they must be drained before
// _read inflates again, since it restarts the buffer. isEOF and lookNext inflate ahead without
// consuming, which readAll and readAllBounded use to take a buffer at a time. _eof means that zlib
// has reached the end of the member, though bytes may still wait.
LOCAL_POOL_DEFINE(GZipScanner)

GZipScanner::GZipScanner(Scanner& source)
    : _source(source), _zstream_alive(false), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_inbuf), LOCAL_POOL_BIND(_outbuf),
      _outbuf_start(0), _inbuf_len(0), _total(0), _eof(false)
{
    _inbuf.resize(BUFFER_SIZE);
    _outbuf.resize(BUFFER_SIZE);

    memset(&_zstream, 0, sizeof(_zstream));
    _zstream.zalloc = Z_NULL;
    _zstream.zfree = Z_NULL;
    _zstream.opaque = Z_NULL;
    _zstream.next_in = Z_NULL;
    _zstream.avail_in = 0;
    // Nothing produced yet: the waiting bytes run from 0 to 0.
    _zstream.next_out = _outbuf.ptr();
    _zstream.avail_out = BUFFER_SIZE;

    // 31: 15 bits of window with the gzip wrapper only.
    int result = inflateInit2(&_zstream, 31);
    if (result == Z_VERSION_ERROR)
        throw Error("zlib version incompatible");
    if (result == Z_MEM_ERROR)
        throw Error("not enough memory for zlib");
    if (result != Z_OK)
        throw Error("unknown zlib error code: %d", result);
    // From here on inflateEnd is owed exactly once; whoever calls it early clears this flag so
    // that the destructor does not repeat it.
    _zstream_alive = true;
}

GZipScanner::~GZipScanner()
{
    if (_zstream_alive)
        inflateEnd(&_zstream);
}

int GZipScanner::_waiting() const
{
    return (BUFFER_SIZE - (int)_zstream.avail_out) - _outbuf_start;
}

// Fills up to a whole buffer wherever the gzip member ends, so the source may be left standing
// past that end. A source that runs out before zlib reports the stream end is an error, not an
// EOF.
void GZipScanner::_refill()
{
    if (_source.isEOF())
        throw Error("end of file in source stream");
    int len = 0;
    unsigned char* buf = _inbuf.ptr();
    while (len < BUFFER_SIZE && !_source.isEOF())
        buf[len++] = (unsigned char)_source.readChar();
    _inbuf_len = len;
    _zstream.next_in = buf;
    _zstream.avail_in = (uInt)len;
}

void GZipScanner::_checkInflateResult(int result)
{
    switch (result)
    {
    case Z_OK:
    case Z_STREAM_END:
        return;
    case Z_STREAM_ERROR:
        throw Error("inconsistent stream structure");
    case Z_NEED_DICT:
        inflateEnd(&_zstream);
        _zstream_alive = false;
        throw Error("need a dictionary");
    case Z_MEM_ERROR:
        inflateEnd(&_zstream);
        _zstream_alive = false;
        throw Error("not enough memory");
    case Z_DATA_ERROR:
        inflateEnd(&_zstream);
        _zstream_alive = false;
        throw Error("corrupted input data");
    case Z_BUF_ERROR:
        throw Error("Z_BUF_ERROR (workaround not implemented)");
    default:
        throw Error("unknown zlib error code: %d", result);
    }
}

// A null dst goes with n = 1: the loop then stops at the first pass that produces anything, while
// a further pass would overwrite the bytes left waiting.
bool GZipScanner::_read(int n, unsigned char* dst)
{
    while (n > 0)
    {
        if (_eof)
            return false;
        // A stream whose zlib state was ended by an error stays refused.
        if (!_zstream_alive)
            throw Error("inconsistent stream structure");
        if (_zstream.avail_in == 0)
            _refill();

        // Every waiting byte was handed out before this point, so the whole
        // buffer is free. Each call consumes input or produces output, so
        // the loop ends with the source at the latest.
        _zstream.next_out = _outbuf.ptr();
        _zstream.avail_out = BUFFER_SIZE;
        _outbuf_start = 0;

        int result = inflate(&_zstream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
        {
            // Bytes made before zlib found the fault are not handed out.
            _outbuf_start = BUFFER_SIZE - (int)_zstream.avail_out;
            // Always throws here, as the two results it accepts were ruled out above.
            _checkInflateResult(result);
        }

        int produced = BUFFER_SIZE - (int)_zstream.avail_out;
        // With n = 100 and 32768 bytes produced, 100 are copied, _outbuf_start becomes 100 and
        // 32668 stay waiting.
        int len = n < produced ? n : produced;
        if (len > 0 && dst != nullptr)
        {
            memcpy(dst, _outbuf.ptr(), len);
            dst += len;
            _outbuf_start += len;
            _total += len;
        }
        n -= len;
        if (result == Z_STREAM_END)
            _eof = true;
    }
    return true;
}

// Waiting bytes go first: with 10 waiting and n = 25, 10 are copied and _read supplies 15. When
// the data ends too early it throws, but the bytes copied until then stay in buf and count in
// tell().
void GZipScanner::read(int n, void* buf)
{
    if (buf == nullptr)
        throw Error("zero pointer given");
    if (n < 0)
        throw Error("read(): negative byte count %d", n);

    unsigned char* dst = (unsigned char*)buf;
    int waiting = _waiting();
    if (waiting > 0)
    {
        int len = n < waiting ? n : waiting;
        memcpy(dst, _outbuf.ptr() + _outbuf_start, len);
        dst += len;
        _outbuf_start += len;
        _total += len;
        n -= len;
    }
    if (!_read(n, dst))
        throw Error("end of compressed data");
}

void GZipScanner::skip(int n)
{
    if (n < 0)
        throw Error("skip(): negative byte count %d", n);
    // Discarded in steps, so a large count needs no large buffer.
    unsigned char chunk[4096];
    while (n > 0)
    {
        int len = n < (int)sizeof(chunk) ? n : (int)sizeof(chunk);
        // Going through read keeps tell() counting the skipped bytes and makes a skip past the end
        // throw. A skip of 10000 takes steps of 4096, 4096 and 1808.
        read(len, chunk);
        n -= len;
    }
}

bool GZipScanner::isEOF()
{
    if (_waiting() == 0)
    {
        if (_eof)
            return true;
        _read(1, nullptr);
    }
    // Before the stream end, _read(1, nullptr) returns only with a byte waiting, so false from
    // isEOF guarantees that _waiting() is positive. The read loops below rely on this to advance.
    if (!_eof)
        return false;
    return _waiting() == 0;
}

// Returns 0 to 255, or -1 at the end; the buffer is unsigned, so a 0xFF byte is not mistaken for
// the end. tell() does not move.
int GZipScanner::lookNext()
{
    if (_waiting() > 0)
        return _outbuf[_outbuf_start];
    if (_eof)
        return -1;
    _read(1, nullptr);
    if (_waiting() > 0)
        return _outbuf[_outbuf_start];
    return -1;
}

long long GZipScanner::tell()
{
    return _total;
}

void GZipScanner::readAll(Array<char>& out)
{
    out.clear();
    // The waiting bytes are taken a buffer at a time instead of byte by byte.
    while (!isEOF())
    {
        int waiting = _waiting();
        int start = out.size();
        out.resize(start + waiting);
        read(waiting, out.ptr() + start);
    }
}

bool GZipScanner::isMagic(const char* two)
{
    // Where char is signed, 0x8B would compare as -117 without the casts and never match.
    return (unsigned char)two[0] == 0x1F && (unsigned char)two[1] == 0x8B;
}

bool GZipScanner::startsWithMagic(Scanner& scanner)
{
    long long start = scanner.tell();
    char two[2] = {0, 0};
    bool both = false;
    if (!scanner.isEOF())
    {
        two[0] = (char)scanner.readByte();
        if (!scanner.isEOF())
        {
            two[1] = (char)scanner.readByte();
            both = true;
        }
    }
    // The scanner must support tell and seek, since the bytes read are given back by seeking to
    // the start.
    scanner.seek(start, SEEK_SET);
    return both && isMagic(two);
}

bool GZipScanner::readAllBounded(Array<char>& out, int max_size)
{
    out.clear();
    while (!isEOF())
    {
        int waiting = _waiting();
        int start = out.size();
        // Tested before the resize, and as a subtraction so that the sum cannot overflow. With
        // max_size 40000, 32768 bytes taken and 10000 waiting, 10000 > 7232 stops it; data of
        // exactly max_size bytes passes.
        if (waiting > max_size - start)
            return false;
        out.resize(start + waiting);
        read(waiting, out.ptr() + start);
    }
    return true;
}

void GZipScanner::seek(long long /*offset*/, int /*from*/)
{
    throw Error("not implemented");
}

long long GZipScanner::length()
{
    throw Error("not implemented");
}

} // namespace tarvic
