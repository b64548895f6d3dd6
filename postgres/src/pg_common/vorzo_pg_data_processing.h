// VorzoPgCommon::DataProcessing: the coders of the layer's binary records
// (32-bit integers in the host's byte order, single characters, and arrays
// as a 32-bit length followed by their elements), over a bounded byte
// reader and an appending byte writer. Each coder reads a value when given
// a reader, writes it when given a writer, and with both reads and then
// writes it. Also the printf-style formatting into character arrays that
// the layer's statements use. Calls no server function.
#pragma once

#include <cstdarg>

#include "base/array.h"
#include "base/exception.h"

namespace VorzoPgCommon
{

// Reads stored bytes; reading past their end raises `Corrupted`.
class ByteReader
{
public:
    ByteReader(const void* data, int size);

    int readInt();
    char readChar();
    // Bytes not read yet.
    int left() const
    {
        return _size - _pos;
    }

private:
    void _need(int n);

    const char* _data;
    int _size;
    int _pos;
};

// Appends to a character array.
class ByteWriter
{
public:
    explicit ByteWriter(tarvic::Array<char>& out) : _out(out)
    {
    }
    void writeInt(int value);
    void writeChar(char value);

private:
    tarvic::Array<char>& _out;
};

class DataProcessing
{
public:
    // Stored records are read only as configuration data (block 1).
    TARVIC_DECLARE_ERROR(Corrupted, tarvic::Exception, "vorzo postgres config");

    template <typename T>
    static void handleNumber(T& value, ByteReader* reader, ByteWriter* writer)
    {
        _handleNumber(value, reader, writer);
    }

    // When reading, a length that is negative or longer than what the
    // reader has left raises `Corrupted` before the array is sized.
    template <typename T>
    static void handleArray(tarvic::Array<T>& array, ByteReader* reader, ByteWriter* writer)
    {
        int size = array.size();
        if (reader != nullptr)
        {
            handleNumber(size, reader, nullptr);
            if (!fits(size, (int)sizeof(T), *reader))
                throw Corrupted("internal error: corrupted configuration data");
            array.clear_resize(size);
        }
        if (writer != nullptr)
            handleNumber(size, nullptr, writer);
        for (int i = 0; i < size; i++)
            handleNumber(array[i], reader, writer);
    }

    static void _handleNumber(int& value, ByteReader* reader, ByteWriter* writer);
    static void _handleNumber(char& value, ByteReader* reader, ByteWriter* writer);

    // Whether count (0 or more) items of item_size bytes each can still be
    // read.
    static bool fits(int count, int item_size, const ByteReader& reader);
};

// Formats printf-style into out as its whole contents, with a terminating
// zero that the length counts.
void formatText(tarvic::Array<char>& out, const char* format, va_list args) TARVIC_PRINTF_FORMAT(2, 0);
void formatText(tarvic::Array<char>& out, const char* format, ...) TARVIC_PRINTF_FORMAT(2, 3);

} // namespace VorzoPgCommon
