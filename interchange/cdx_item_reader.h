// CdxItemReader: the little-endian integers and byte runs of a CDX stream,
// read through a buffer of the scanner's bytes so that the many two- and
// four-byte items of a document do not each cost a call into the scanner.
// Wherever the buffer cannot serve a read (at the end of the input, or on
// a scanner without a known length) the scanner itself does it, so its
// errors and its end of input are the reader's.
#pragma once

#include "base/array.h"

namespace tarvic
{

class Scanner;

class CdxItemReader
{
public:
    // Reads from the scanner's position; the scanner must outlive the reader.
    explicit CdxItemReader(Scanner& scanner);

    CdxItemReader(const CdxItemReader&) = delete;
    CdxItemReader& operator=(const CdxItemReader&) = delete;

    bool isEOF();
    // Bytes left, or -1 when the scanner has no known end.
    long long remaining();
    long long tell() const
    {
        return _pos;
    }
    void seek(long long pos);

    int readByte()
    {
        if (_pos + 1 > _buffer_end && !_fill(1))
            return _slowByte();
        return (unsigned char)_buffer[(int)(_pos++ - _buffer_start)];
    }
    int readWord()
    {
        if (_pos + 2 > _buffer_end && !_fill(2))
            return _slowWord();
        const unsigned char* b = _at();
        _pos += 2;
        return b[0] | (b[1] << 8);
    }
    int readInt()
    {
        if (_pos + 4 > _buffer_end && !_fill(4))
            return _slowInt();
        const unsigned char* b = _at();
        _pos += 4;
        return (int)((unsigned int)b[0] | ((unsigned int)b[1] << 8) | ((unsigned int)b[2] << 16) | ((unsigned int)b[3] << 24));
    }
    void skip(int n);
    void read(int n, Array<char>& out);
    void readChars(int n, char* out);

    // Skips the document header, "VjCD0100" and 20 further bytes, when the
    // input holds one here; looked for only when at least 8 bytes remain.
    void skipHeader();

    // Puts the scanner at the reader's position; the reader's reads leave
    // the scanner elsewhere until then.
    void sync();

private:
    static const int CHUNK = 4096;

    const unsigned char* _at() const
    {
        return (const unsigned char*)_buffer + (_pos - _buffer_start);
    }
    // Makes n bytes from _pos available in the buffer; false when the input
    // does not hold them (or has no known end).
    bool _fill(int n);
    int _slowByte();
    int _slowWord();
    int _slowInt();
    // After a read done by the scanner: its position is the reader's, and
    // the buffer is empty.
    void _afterScannerRead();

    Scanner& _scanner;
    long long _length;
    long long _pos;
    long long _buffer_start;
    long long _buffer_end;
    char _buffer[CHUNK];
};

} // namespace tarvic
