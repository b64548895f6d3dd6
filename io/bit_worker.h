// Fixed-width bit codes: BitOutWorker packs codes of one width into bytes,
// most significant bit first and back to back; BitInWorker reads them back.
#pragma once

#include <cstdint>

#include "io/output.h"
#include "io/scanner.h"

namespace tarvic
{

class BitOutWorker
{
public:
    // width: bits per code, at most 16.
    BitOutWorker(int width, Output& out);
    // Completes the last byte; an output error is dropped here.
    ~BitOutWorker();

    // Only the low `width` bits of code may be set. Always true.
    bool writeBits(int code);
    // Writes the pending bits as a last byte padded with zero bits.
    void close();

private:
    BitOutWorker(const BitOutWorker&) = delete;
    BitOutWorker& operator=(const BitOutWorker&) = delete;

    int _width;
    int _pending;
    // Pending bits, oldest at bit 31.
    uint32_t _bits;
    Output& _out;
};

class BitInWorker
{
public:
    // width: bits per code, 8 to 16.
    BitInWorker(int width, Scanner& in);
    ~BitInWorker();

    // False when the stream holds no whole code any more: at its end, and
    // also when it ends inside a code (damaged data).
    bool readBits(int& code);
    // The stream is at its end and less than one code is pending.
    bool isEOF();

private:
    BitInWorker(const BitInWorker&) = delete;
    BitInWorker& operator=(const BitInWorker&) = delete;

    int _width;
    int _pending;
    uint32_t _bits;
    Scanner& _in;
};

} // namespace tarvic
