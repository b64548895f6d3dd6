// LzwDecoder expands the codes of an LZW stream with a shared LzwDict, never
// adding to it; LzwScanner is a Scanner over a decoder.
#pragma once

#include "base/array.h"
#include "base/local_variables_pool.h"
#include "io/bit_worker.h"
#include "io/lzw_dict.h"
#include "io/scanner.h"

namespace tarvic
{

class LzwDecoder
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "LZW decoder");

    // The code width is the dictionary's at this moment.
    LzwDecoder(LzwDict& dict, Scanner& in);
    ~LzwDecoder();

    // The next decoded byte.
    int get();
    bool isEOF();

private:
    LzwDecoder(const LzwDecoder&) = delete;
    LzwDecoder& operator=(const LzwDecoder&) = delete;

    void _expand(int code);

    LzwDict& _dict;
    BitInWorker _bitin;
    // The rest of the last code's string from the dictionary's table.
    const unsigned char* _pending;
    int _pendingLength;
    // Bytes of the last code's expansion not yet returned when the table
    // could not serve it; the last byte of the string at the bottom.
    LOCAL_POOL_DECLARE();
    Array<unsigned char>& _symbols;
};

class LzwScanner : public Scanner
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "LZW scanner");

    explicit LzwScanner(LzwDecoder& decoder);
    ~LzwScanner() override;

    using Scanner::read;
    void read(int n, void* buf) override;
    unsigned char readByte() override;
    bool isEOF() override;

    // A decoded stream has no positions and no look-ahead.
    void skip(int n) override;
    int lookNext() override;
    void seek(long long offset, int from) override;
    long long length() override;
    long long tell() override;

private:
    LzwDecoder& _decoder;
};

} // namespace tarvic
