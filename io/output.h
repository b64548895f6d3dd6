// Byte output streams: the abstract Output with its typed, packed and
// formatted writers, and outputs to a file, a byte array, the standard output
// and nowhere.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "base/array.h"
#include "base/exception.h"
#include "io/open_file.h"

namespace tarvic
{

class Output
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "output");

    virtual ~Output();

    // Writes all n bytes or raises an error.
    virtual void write(const void* data, int n) = 0;
    // from: 0 the start, 1 the current position, 2 the end.
    virtual void seek(long long offset, int from) = 0;
    virtual long long tell() = 0;
    virtual void flush() = 0;
    virtual void writeByte(unsigned char b);

    // Little-endian binary values and the packed codes that Scanner reads back.
    void writeBinaryInt(int v);
    void writeBinaryDword(unsigned int v);
    void writeBinaryWord(unsigned short v);
    void writeBinaryFloat(float v);
    void writeChar(char c);
    void writePackedShort(short v);
    void writePackedUInt(unsigned int v);

    void writeString(const char* s);
    void writeStringCR(const char* s);
    void writeCR();
    void writeArray(const Array<char>& a);

    // Formatted text, written in one write() and without its terminating zero.
    void printf(const char* format, ...) TARVIC_PRINTF_FORMAT(2, 3);
    void vprintf(const char* format, va_list args) TARVIC_PRINTF_FORMAT(2, 0);
    void printfCR(const char* format, ...) TARVIC_PRINTF_FORMAT(2, 3);

    void skip(int n);
};

class FileOutput : public Output
{
public:
    FileOutput(Encoding encoding, const char* name);
    explicit FileOutput(const char* name);
    // The name is formatted from the arguments: a name from elsewhere goes in
    // as the argument of "%s", never as the format. append opens with "ab+"
    // (created or appended to), otherwise "wb" (created or truncated).
    FileOutput(bool append, const char* format, ...) TARVIC_PRINTF_FORMAT(3, 4);
    ~FileOutput() override;

    void write(const void* data, int n) override;
    void seek(long long offset, int from) override;
    long long tell() override;
    void flush() override;

private:
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    void _open(const char* name, FILE* file);

    FILE* _file;
};

// Appends to the caller's array, which keeps the bytes after the output is gone.
class ArrayOutput : public Output
{
public:
    // Empties the array.
    explicit ArrayOutput(Array<char>& arr);
    ~ArrayOutput() override;

    void write(const void* data, int n) override;
    void seek(long long offset, int from) override;
    long long tell() override;
    void flush() override;

    void clear();

private:
    Array<char>& _arr;
};

class StandardOutput : public Output
{
public:
    StandardOutput();
    ~StandardOutput() override;

    void write(const void* data, int n) override;
    void seek(long long offset, int from) override;
    long long tell() override;
    void flush() override;

private:
    long long _count;
};

// Discards everything.
class NullOutput : public Output
{
public:
    NullOutput();
    ~NullOutput() override;

    void write(const void* data, int n) override;
    void seek(long long offset, int from) override;
    long long tell() override;
    void flush() override;
};

// Formats into out (emptied first) and adds a terminating zero byte.
void bprintf(Array<char>& out, const char* format, ...) TARVIC_PRINTF_FORMAT(2, 3);

} // namespace tarvic
