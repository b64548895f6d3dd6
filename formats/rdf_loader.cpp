// RdfLoader: RD records split at their "$MFMT" / "$RFMT" header lines, with
// registry numbers and "$DTYPE" / "$DATUM" data items.
#include "formats/rdf_loader.h"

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

bool hasText(const Array<char>& value)
{
    return value.size() > 1;
}

} // namespace

LOCAL_POOL_DEFINE(RdfLoader)

RdfLoader::RdfLoader(Scanner& scanner)
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(data), LOCAL_POOL_BIND(properties), _scanner(&scanner), _own_scanner(false),
      LOCAL_POOL_BIND(_offsets), LOCAL_POOL_BIND(_line), _line_offset(0), _current_number(0), _max_offset(0)
{
    // The scratch members come back with what an earlier loader left.
    data.clear();
    properties.clear();
    _offsets.clear();
    _line.clear();

    // Last, so that nothing can fail once the gzip scanner is owned.
    if (GZipScanner::startsWithMagic(scanner))
    {
        _scanner = new GZipScanner(scanner);
        _own_scanner = true;
    }
}

RdfLoader::~RdfLoader()
{
    if (_own_scanner)
        delete _scanner;
}

Scanner* RdfLoader::_getScanner()
{
    return _scanner;
}

bool RdfLoader::isEOF()
{
    return _line.size() == 0 && _scanner->isEOF();
}

void RdfLoader::readNext()
{
    data.clear();
    properties.clear();
    if (isEOF())
        throw Error("end of stream");

    if (_offsets.size() <= _current_number)
        _offsets.expand(_current_number + 1);
    _offsets[_current_number] = _position();
    _current_number++;

    if (_readRecordText())
        _readDataSection();

    if (_position() > _max_offset)
        _max_offset = _position();
}

// Handles _line and reads the next one until the text ends: at the header of
// the next record, which stays in _line, at "$DTYPE" or at the end of the
// input.
bool RdfLoader::_readRecordText()
{
    while (true)
    {
        if (_line.size() > 0)
        {
            if (_startsWith("$RDFILE") || _startsWith("$DATM"))
            {
            }
            else if (_startsWith("$MFMT") || _startsWith("$RFMT"))
            {
                if (data.size() > 0)
                    return false;
                _readIdentifiers(false);
            }
            else if (_startsWith("$DTYPE"))
                return true;
            else if (!_readIdentifiers(true))
            {
                data.concat(_line.ptr(), _line.size() - 1);
                data.push('\n');
            }
            _checkSize(0);
        }
        if (!_nextLine())
            return false;
    }
}

// "$DTYPE name" opens an item, "$DATUM text" sets its value, and the lines
// after a value that has text continue it; other lines are dropped. Ends at
// the header of the next record, which stays in _line, or at the end of the
// input.
void RdfLoader::_readDataSection()
{
    // Names and values are held besides data and count towards the limit.
    long long values_size = 0;
    // No other item is inserted while one is current, so its buffer stays
    // in place.
    Array<char>* value = nullptr;
    while (!_startsWith("$MFMT") && !_startsWith("$RFMT"))
    {
        if (_startsWith("$DTYPE"))
        {
            const char* name = _rest(6);
            value = nullptr;
            if (*name != 0)
            {
                values_size += (long long)strlen(name);
                value = &properties.insert(name);
                value->clear();
            }
        }
        else if (_startsWith("$DATUM"))
        {
            if (value != nullptr)
            {
                const char* text = _rest(6);
                values_size += (long long)strlen(text);
                value->readString(text, true);
            }
        }
        else if (value != nullptr && hasText(*value))
        {
            values_size += 1 + (long long)strlen(_line.ptr());
            value->appendString("\n", false);
            value->appendString(_line.ptr(), true);
        }
        _checkSize(values_size);
        if (!_nextLine())
            return;
    }
}

void RdfLoader::_checkSize(long long values_size)
{
    if (data.size() + values_size > MAX_DATA_SIZE)
        throw Error("data size exceeded the acceptable size %d bytes, Please check for correct file format",
                    MAX_DATA_SIZE);
}

bool RdfLoader::_startsWith(const char* prefix)
{
    int length = (int)strlen(prefix);
    return _line.size() > length && memcmp(_line.ptr(), prefix, length) == 0;
}

bool RdfLoader::_readLine(Scanner& scanner, Array<char>& line)
{
    line.clear();
    if (scanner.isEOF())
        return false;
    scanner.readLine(line, true);
    return true;
}

bool RdfLoader::_nextLine()
{
    _line_offset = _scanner->tell();
    return _readLine(*_getScanner(), _line);
}

const char* RdfLoader::_rest(int keyword_length)
{
    const char* rest = _line.ptr() + keyword_length;
    while (isAsciiSpace((unsigned char)*rest))
        rest++;
    return rest;
}

bool RdfLoader::_readIdentifiers(bool first_word_only)
{
    // Most lines of a record body do not begin with a keyword: they are
    // answered without splitting them into words.
    if (first_word_only && *_rest(0) != '$')
        return false;

    BufferScanner words(_line.ptr(), _line.size() - 1);
    POOLED_LOCAL(Array<char>, word);
    bool found = false;
    bool first = true;
    while (true)
    {
        words.skipSpace();
        if (words.isEOF())
            return found;
        words.readWord(word, nullptr);

        const char* name = nullptr;
        if (strcmp(word.ptr(), "$MIREG") == 0 || strcmp(word.ptr(), "$RIREG") == 0)
            name = "internal-regno";
        else if (strcmp(word.ptr(), "$MEREG") == 0 || strcmp(word.ptr(), "$REREG") == 0)
            name = "external-regno";

        if (name != nullptr)
        {
            // A keyword at the end of the line fails with the scanner's
            // end-of-stream error.
            words.skipSpace();
            words.readWord(word, nullptr);
            properties.insert(name, word.ptr());
            found = true;
        }
        else if (first && first_word_only)
            return false;
        first = false;
    }
}

long long RdfLoader::_position()
{
    return _line.size() > 0 ? _line_offset : _scanner->tell();
}

// Forgets the held line: the next record is read from the position on, its
// own header line included.
void RdfLoader::_seekTo(long long position)
{
    _scanner->seek(position, SEEK_SET);
    _line.clear();
}

int RdfLoader::count()
{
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

void RdfLoader::readAt(int index)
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
    _seekTo(_max_offset);
    if (isEOF())
        throw Error("No such record index: %d", index);
    _current_number = _offsets.size();
    while (_current_number <= index)
        readNext();
}

long long RdfLoader::tell()
{
    return _scanner->tell();
}

int RdfLoader::currentNumber()
{
    return _current_number;
}

} // namespace tarvic
