// GZipScanner: a Scanner that inflates the first gzip member read from
// another Scanner.
#pragma once

#include <zlib.h>

#include "base/array.h"
#include "base/local_variables_pool.h"
#include "io/scanner.h"

namespace tarvic
{

class GZipScanner : public Scanner
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "GZip scanner");

    // Whether two bytes are the gzip signature.
    static bool isMagic(const char* two);
    // Whether the scanner's next two bytes are the gzip signature; the
    // scanner is left where it stood, and input shorter than two bytes is
    // not gzip.
    static bool startsWithMagic(Scanner& scanner);

    // The source must stand at the gzip signature and outlive the scanner.
    explicit GZipScanner(Scanner& source);
    ~GZipScanner() override;

    using Scanner::read;
    void read(int n, void* buf) override;
    void skip(int n) override;
    // Both may inflate ahead; the bytes they produce wait for the next read.
    bool isEOF() override;
    int lookNext() override;
    // Inflated bytes handed out so far.
    long long tell() override;
    void readAll(Array<char>& out) override;
    // As readAll, but stops with false as soon as the data runs past
    // max_size bytes (out then holds a part of it), so that a small stream
    // that inflates without bound cannot exhaust the memory.
    bool readAllBounded(Array<char>& out, int max_size);

    // The stream runs forward only and its length is unknown.
    void seek(long long offset, int from) override;
    long long length() override;

private:
    GZipScanner(const GZipScanner&) = delete;
    GZipScanner& operator=(const GZipScanner&) = delete;

    enum
    {
        BUFFER_SIZE = 32768
    };

    // Produced bytes not yet handed out.
    int _waiting() const;
    void _refill();
    // Inflates until n bytes were produced; copies them to dst unless it is
    // null, in which case they stay waiting. False at the end of the stream.
    bool _read(int n, unsigned char* dst);
    void _checkInflateResult(int result);

    Scanner& _source;
    z_stream _zstream;
    bool _zstream_alive;
    // The buffers are scratch members, reused by later scanners.
    LOCAL_POOL_DECLARE();
    Array<unsigned char>& _inbuf;
    Array<unsigned char>& _outbuf;
    int _outbuf_start;
    int _inbuf_len;
    long long _total;
    bool _eof;
};

} // namespace tarvic
