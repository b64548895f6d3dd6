// CdxItemReader: buffered reads with the scanner as fallback.
#include "interchange/cdx_item_reader.h"

#include <cstdio>
#include <cstring>

#include "io/scanner.h"

namespace tarvic
{

// The buffer starts out empty at the scanner's position, so the first read fills it. From here on
// _pos is the true position, and the scanner may stand elsewhere until sync().
CdxItemReader::CdxItemReader(Scanner& scanner)
    : _scanner(scanner), _length(scanner.length()), _pos(scanner.tell()), _buffer_start(_pos), _buffer_end(_pos)
{
}

bool CdxItemReader::isEOF()
{
    if (_length < 0)
    {
        sync();
        return _scanner.isEOF();
    }
    return _pos >= _length;
}

long long CdxItemReader::remaining()
{
    return _length < 0 ? -1 : _length - _pos;
}

void CdxItemReader::seek(long long pos)
{
    // The scanner checks the position; the buffer stays when it covers it.
    _scanner.seek(pos, SEEK_SET);
    // Set after the scanner's seek, so a position it refuses by throwing leaves the reader where
    // it was.
    _pos = pos;
    if (pos < _buffer_start || pos > _buffer_end)
        _buffer_start = _buffer_end = pos;
}

void CdxItemReader::skipHeader()
{
    long long start = _pos;
    if (_length < 0 ? _scanner.length() - start < 8 : _length - start < 8)
        return;
    char magic[8];
    readChars(8, magic);
    // Without the magic the eight bytes belong to the first item, so the position goes back.
    if (memcmp(magic, "VjCD0100", 8) == 0)
        skip(20);
    else
        seek(start);
}

void CdxItemReader::sync()
{
    if (_scanner.tell() != _pos)
        _scanner.seek(_pos, SEEK_SET);
}

bool CdxItemReader::_fill(int n)
{
    if (_length < 0 || _length - _pos < n)
        return false;
    // The refill starts at _pos, not at the old buffer end: with one byte left and a word wanted,
    // that byte is read again so that both lie together.
    long long left = _length - _pos;
    int size = left < CHUNK ? (int)left : CHUNK;
    sync();
    _scanner.read(size, _buffer);
    _buffer_start = _pos;
    _buffer_end = _pos + size;
    return true;
}

void CdxItemReader::_afterScannerRead()
{
    _pos = _scanner.tell();
    _buffer_start = _buffer_end = _pos;
}

int CdxItemReader::_slowByte()
{
    sync();
    int value = _scanner.readByte();
    _afterScannerRead();
    return value;
}

int CdxItemReader::_slowWord()
{
    sync();
    int value = _scanner.readBinaryWord();
    _afterScannerRead();
    return value;
}

int CdxItemReader::_slowInt()
{
    sync();
    int value = _scanner.readBinaryInt();
    _afterScannerRead();
    return value;
}

void CdxItemReader::skip(int n)
{
    // Only _pos moves, perhaps beyond _buffer_end; the next read then sees that the buffer falls
    // short. A negative or too long skip is left to the scanner.
    if (n >= 0 && _length >= 0 && _length - _pos >= n)
    {
        _pos += n;
        return;
    }
    sync();
    _scanner.skip(n);
    _afterScannerRead();
}

void CdxItemReader::read(int n, Array<char>& out)
{
    // A run longer than what is buffered goes straight to the scanner without a refill, which
    // leaves the buffer empty.
    if (n >= 0 && _pos + n <= _buffer_end)
    {
        out.copy((const char*)_at(), n);
        _pos += n;
        return;
    }
    sync();
    _scanner.read(n, out);
    _afterScannerRead();
}

void CdxItemReader::readChars(int n, char* out)
{
    if (n >= 0 && _pos + n <= _buffer_end)
    {
        memcpy(out, _at(), n);
        _pos += n;
        return;
    }
    sync();
    _scanner.readCharsFix(n, out);
    _afterScannerRead();
}

} // namespace tarvic
