// GZipOutput: an Output that deflates everything written to it into a gzip
// stream on another Output.
#pragma once

#include <zlib.h>

#include "base/array.h"
#include "base/local_variables_pool.h"
#include "io/output.h"

namespace tarvic
{

class GZipOutput : public Output
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "GZip output");

    // level: zlib's compression level (0..9, or -1 for its default). The
    // target must outlive the output.
    GZipOutput(Output& target, int level);
    // Completes the gzip stream; an error on the way is dropped, since
    // nothing may escape a destructor.
    ~GZipOutput() override;

    void write(const void* data, int n) override;
    // Everything written so far reaches the target on a byte boundary.
    void flush() override;
    // Compressed bytes written to the target so far.
    long long tell() override;
    void seek(long long offset, int from) override;

private:
    GZipOutput(const GZipOutput&) = delete;
    GZipOutput& operator=(const GZipOutput&) = delete;

    enum
    {
        BUFFER_SIZE = 32768
    };

    // One deflate call into the whole output buffer; writes what it produced.
    int _deflate(int flush);

    Output& _target;
    z_stream _zstream;
    LOCAL_POOL_DECLARE();
    Array<unsigned char>& _outbuf;
    long long _total;
    // Nothing was written since the last sync flush.
    bool _flushed;
};

} // namespace tarvic
