// VorzoPgCommon::DataProcessing, its byte reader and writer, and the
// formatting of statement texts.
#include "pg_common/vorzo_pg_data_processing.h"

#include <cstdio>
#include <cstring>

using namespace tarvic;

namespace VorzoPgCommon
{

// A negative size counts as 0, so the first read raises Corrupted instead of touching the data.
ByteReader::ByteReader(const void* data, int size) : _data((const char*)data), _size(size < 0 ? 0 : size), _pos(0)
{
}

void ByteReader::_need(int n)
{
    // Comparing with the bytes left, not _pos + n with _size, keeps the sum from overflowing; _pos
    // never passes _size.
    if (n > _size - _pos)
        throw DataProcessing::Corrupted("internal error: corrupted configuration data");
}

int ByteReader::readInt()
{
    _need(4);
    int value;
    // Copied bytewise because _data + _pos need not be aligned for an int.
    memcpy(&value, _data + _pos, 4);
    _pos += 4;
    return value;
}

char ByteReader::readChar()
{
    _need(1);
    return _data[_pos++];
}

void ByteWriter::writeInt(int value)
{
    int at = _out.size();
    _out.resize(at + 4);
    memcpy(_out.ptr() + at, &value, 4);
}

void ByteWriter::writeChar(char value)
{
    _out.push(value);
}

void DataProcessing::_handleNumber(int& value, ByteReader* reader, ByteWriter* writer)
{
    // Reading comes first, so with both given the writer gets the value just read.
    if (reader != nullptr)
        value = reader->readInt();
    if (writer != nullptr)
        writer->writeInt(value);
}

void DataProcessing::_handleNumber(char& value, ByteReader* reader, ByteWriter* writer)
{
    if (reader != nullptr)
        value = reader->readChar();
    if (writer != nullptr)
        writer->writeChar(value);
}

bool DataProcessing::fits(int count, int item_size, const ByteReader& reader)
{
    // The product is widened first: 1073741825 items of 4 bytes make 4294967300, which 32 bits
    // would cut to 4.
    return count >= 0 && (long long)count * item_size <= reader.left();
}

void formatText(Array<char>& out, const char* format, va_list args)
{
    va_list again;
    // The measuring call uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    int length = vsnprintf(nullptr, 0, format, args);
    if (length < 0)
    {
        va_end(again);
        throw Exception("formatText(): bad format %s", format);
    }
    out.clear_resize(length + 1);
    vsnprintf(out.ptr(), length + 1, format, again);
    va_end(again);
}

void formatText(Array<char>& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    try
    {
        // A va_list argument picks the other overload, so this does not recurse.
        formatText(out, format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
}

} // namespace VorzoPgCommon
