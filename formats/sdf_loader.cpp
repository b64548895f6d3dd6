// SdfLoader: SD records split at "$$$$" lines, data items taken from the
// "> <NAME>" headers and the value lines under them.
#include "formats/sdf_loader.h"

#include <cstdio>
#include <cstring>

#include "base/reusable_variables_pool.h"
#include "io/gzip_scanner.h"

namespace tarvic
{

namespace
{

// The C locale's white space, whatever locale the process runs in.
bool isAsciiSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// line is zero-terminated.
bool startsWith(const Array<char>& line, const char* prefix)
{
    return strncmp(line.ptr(), prefix, strlen(prefix)) == 0;
}

bool isEmptyLine(const Array<char>& line)
{
    return line.size() <= 1;
}

// The name of a data item header: what stands between the first '<' and the
// next '>'. False when there is no such pair or the name is empty.
bool readItemName(const Array<char>& line, Array<char>& name)
{
    const char* open = strchr(line.ptr(), '<');
    if (open == nullptr)
        return false;
    const char* close = strchr(open + 1, '>');
    if (close == nullptr || close == open + 1)
        return false;
    name.copy(open + 1, (int)(close - open - 1));
    name.push(0);
    return true;
}

} // namespace

LOCAL_POOL_DEFINE(SdfLoader)

SdfLoader::SdfLoader(Scanner& scanner)
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(data), LOCAL_POOL_BIND(properties), _scanner(&scanner), _own_scanner(false),
      LOCAL_POOL_BIND(_offsets), LOCAL_POOL_BIND(_preread), _current_number(0), _max_offset(0)
{
    // The scratch members come back with what an earlier loader left.
    data.clear();
    properties.clear();
    _offsets.clear();
    _preread.clear();

    // Last, so that nothing can fail once the gzip scanner is owned.
    if (GZipScanner::startsWithMagic(scanner))
    {
        _scanner = new GZipScanner(scanner);
        _own_scanner = true;
    }
}

SdfLoader::~SdfLoader()
{
    if (_own_scanner)
        delete _scanner;
}

bool SdfLoader::isEOF()
{
    while (!_scanner->isEOF())
    {
        int c = _scanner->lookNext();
        if (!isAsciiSpace(c))
            return false;
        _scanner->skip(1);
        // One byte over the limit is enough for the next record to fail on
        // its size; the rest is skipped, so blank input costs no memory.
        if (_preread.size() <= MAX_DATA_SIZE)
            _preread.push((char)c);
    }
    return true;
}

void SdfLoader::readNext()
{
    data.clear();
    data.concat(_preread);
    int preread = _preread.size();
    _preread.clear();

    if (_scanner->isEOF())
        throw Error("end of stream");

    if (_offsets.size() <= _current_number)
        _offsets.expand(_current_number + 1);
    _offsets[_current_number] = _scanner->tell() - preread;
    _current_number++;
    properties.clear();
    _checkSize();

    POOLED_LOCAL(Array<char>, line);
    _readRecordText(line);
    if (!isEmptyLine(line) && line[0] == '>')
        _readDataSection(line);

    if (_scanner->tell() > _max_offset)
        _max_offset = _scanner->tell();
}

// Lines up to the first data item header, the "$$$$" line or the end of the
// input. An empty line is written only once a line follows it, so the last
// line of the text is dropped when it is empty. On return line holds the
// header that opens the data section, or is empty.
void SdfLoader::_readRecordText(Array<char>& line)
{
    bool held_empty = false;
    while (!_scanner->isEOF())
    {
        _scanner->readLine(line, true);
        if (line[0] == '>')
            return;
        if (startsWith(line, "$$$$"))
            break;
        if (held_empty)
            data.push('\n');
        held_empty = isEmptyLine(line);
        if (!held_empty)
            _writeLine(line);
        _checkSize();
    }
    line.clear();
}

// From the header in line to the "$$$$" line or the end of the input. Every
// line but "$$$$" goes into data; a value runs to the first empty line.
void SdfLoader::_readDataSection(Array<char>& line)
{
    POOLED_LOCAL(Array<char>, name);
    while (!startsWith(line, "$$$$"))
    {
        _writeLine(line);
        if (readItemName(line, name))
        {
            // A header on the last line has no value line: the scanner's
            // end-of-stream error stands.
            _scanner->readLine(line, true);
            _writeLine(line);
            // No other item is inserted while the value is read, so the
            // buffer stays in place.
            Array<char>& value = properties.insert(name.ptr());
            value.readString(line.ptr(), true);
            while (!isEmptyLine(line) && !_scanner->isEOF())
            {
                _scanner->readLine(line, true);
                _writeLine(line);
                if (!isEmptyLine(line))
                {
                    value.appendString("\n", false);
                    value.appendString(line.ptr(), true);
                }
            }
        }
        if (_scanner->isEOF())
            return;
        _scanner->readLine(line, true);
    }
}

// Appends a zero-terminated line and "\n", then checks the size: in the data
// section as well, so that no part of a record grows without bound.
void SdfLoader::_writeLine(const Array<char>& line)
{
    data.concat(line.ptr(), line.size() - 1);
    data.push('\n');
    _checkSize();
}

void SdfLoader::_checkSize()
{
    if (data.size() > MAX_DATA_SIZE)
        throw Error("data size exceeded the acceptable size %d bytes, Please check for correct file format",
                    MAX_DATA_SIZE);
}

long long SdfLoader::_position()
{
    return _scanner->tell() - _preread.size();
}

void SdfLoader::_seekTo(long long position)
{
    _scanner->seek(position, SEEK_SET);
    _preread.clear();
}

int SdfLoader::count()
{
    // Measured before the pre-read white space, so that returning here and
    // dropping it loses nothing of the next record.
    long long start = _position();
    int number = _current_number;

    if (start != _max_offset)
    {
        _seekTo(_max_offset);
        _current_number = _offsets.size();
    }
    while (!isEOF())
        readNext();

    int result = _current_number;
    if (result != number)
    {
        _seekTo(start);
        _current_number = number;
    }
    return result;
}

void SdfLoader::readAt(int index)
{
    if (index >= 0 && index < _offsets.size())
    {
        _seekTo(_offsets[index]);
        _current_number = index;
        readNext();
        return;
    }

    if (index < 0)
        throw Error("No such record index: %d", index);
    // Only white space after the last record read is no further record.
    _seekTo(_max_offset);
    if (isEOF())
        throw Error("No such record index: %d", index);
    _current_number = _offsets.size();
    while (_current_number <= index)
    {
        isEOF();
        readNext();
    }
}

long long SdfLoader::tell()
{
    return _scanner->tell();
}

int SdfLoader::currentNumber()
{
    return _current_number;
}

} // namespace tarvic
