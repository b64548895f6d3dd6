// LzwEncoder codes bytes against a shared LzwDict, growing it; LzwOutput is an
// Output whose bytes go to an encoder.
#pragma once

#include "io/bit_worker.h"
#include "io/lzw_dict.h"
#include "io/output.h"

namespace tarvic
{

// Codes are written only when a match ends, and the entry for the match plus
// the next byte is added first, so a decoder on the same dictionary finds
// every code it reads. Callers serialise the encoders of one dictionary.
class LzwEncoder
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "LZW encoder");

    // The code width is the dictionary's at this moment.
    LzwEncoder(LzwDict& dict, Output& out);
    // Finishes an unfinished segment; an output error is dropped here.
    ~LzwEncoder();

    // Allows a further segment after finish().
    void start();
    // symbol: one byte, 0..255.
    void send(int symbol);
    // Writes the pending match and pads to a byte; once per segment.
    void finish();

private:
    LzwEncoder(const LzwEncoder&) = delete;
    LzwEncoder& operator=(const LzwEncoder&) = delete;

    LzwDict& _dict;
    BitOutWorker _bitout;
    // Code of the longest string matched so far; -1 when none.
    int _string;
    unsigned char _char;
    bool _finished;
};

class LzwOutput : public Output
{
public:
    explicit LzwOutput(LzwEncoder& encoder);
    ~LzwOutput() override;

    void writeByte(unsigned char byte) override;
    void write(const void* data, int n) override;
    // Does not finish the encoder.
    void flush() override;
    void seek(long long offset, int from) override;
    long long tell() override;

private:
    LzwEncoder& _encoder;
};

} // namespace tarvic
