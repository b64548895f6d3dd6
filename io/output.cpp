// Byte output streams: Output's writers and the file, array, standard and
// null outputs.
#include "io/output.h"

#include <cerrno>
#include <cstring>

#include "base/reusable_variables_pool.h"

namespace tarvic
{

// Turns typed values, packed numbers and formatted text into bytes and hands them to the virtual
// write(), which each concrete output implements for its destination. The base writers keep no
// state between calls, and the base writeByte() is itself a one-byte write(). Formatted text is
// first built whole in a buffer by vprintf() through formatText(), then written once. Files and
// the standard output go through C streams, while ArrayOutput fills an array its caller owns. Of
// the outputs here only FileOutput accepts seek(), and so skip(); the others throw.
Output::~Output()
{
}

void Output::writeByte(unsigned char b)
{
    write(&b, 1);
}

void Output::writeBinaryDword(unsigned int v)
{
    // Shifting fixes the order, lowest byte first, whatever the machine's own: 0x01020304 goes out
    // as 04 03 02 01.
    unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                          (unsigned char)(v >> 24)};
    write(b, 4);
}

void Output::writeBinaryInt(int v)
{
    writeBinaryDword((unsigned int)v);
}

void Output::writeBinaryWord(unsigned short v)
{
    unsigned char b[2] = {(unsigned char)v, (unsigned char)(v >> 8)};
    write(b, 2);
}

void Output::writeBinaryFloat(float v)
{
    unsigned int bits;
    // Copies the bit pattern; a cast would convert the number and lose its fraction.
    memcpy(&bits, &v, sizeof(bits));
    writeBinaryDword(bits);
}

void Output::writeChar(char c)
{
    write(&c, 1);
}

void Output::writePackedShort(short v)
{
    // Only 0..32767 is in the format; callers write nothing else.
    int low = v & 0xFF;
    int high = (v - low) >> 8;
    // The first byte tells the two forms apart: below 0x80 it is the value itself. 300 has low
    // 0x2C and high 1, and goes out as 81 2C.
    if (v < 128)
        writeByte((unsigned char)low);
    else
    {
        writeByte((unsigned char)(high + 0x80));
        writeByte((unsigned char)low);
    }
}

void Output::writePackedUInt(unsigned int v)
{
    // The loop below writes nothing for 0, so zero gets its byte here.
    if (v == 0)
    {
        writeByte(0);
        return;
    }
    // Seven bits a byte, lowest first, with 0x80 set while more follow: 300 goes out as AC 02.
    for (; v > 0; v >>= 7)
        writeByte((unsigned char)(v >= 128 ? (v & 0x7F) | 0x80 : v));
}

void Output::writeString(const char* s)
{
    write(s, (int)strlen(s));
}

void Output::writeStringCR(const char* s)
{
    writeString(s);
    writeCR();
}

void Output::writeCR()
{
    writeChar('\n');
}

void Output::writeArray(const Array<char>& a)
{
    write(a.ptr(), a.size());
}

void Output::printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

void Output::printfCR(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    writeCR();
}

void Output::vprintf(const char* format, va_list args)
{
    POOLED_LOCAL(Array<char>, buf);
    // Ordinary texts fit at once; only longer ones are formatted again.
    buf.clear_resize(2048);
    // A text of 5000 characters fails the first try, grows buf to 5001 bytes and fits on the
    // second.
    int length = formatText(buf, format, args);
    write(buf.ptr(), length);
}

void Output::skip(int n)
{
    seek(n, SEEK_CUR);
}

// FileOutput

FileOutput::FileOutput(Encoding encoding, const char* name) : _file(nullptr)
{
    _open(name, openFile(encoding, name, "wb"));
}

FileOutput::FileOutput(const char* name) : _file(nullptr)
{
    _open(name, fopen(name, "wb"));
}

FileOutput::FileOutput(bool append, const char* format, ...) : _file(nullptr)
{
    // The whole name is formatted and opened: a cut name could create or
    // truncate another file.
    Array<char> name;
    name.resize(1024);
    va_list args;
    va_start(args, format);
    formatText(name, format, args);
    va_end(args);
    // In "ab+" mode the C library puts every write at the end of the file, even after a seek().
    _open(name.ptr(), fopen(name.ptr(), append ? "ab+" : "wb"));
}

void FileOutput::_open(const char* name, FILE* file)
{
    // Throwing here leaves the constructor, so the destructor never runs and fclose() never gets a
    // null file.
    if (file == nullptr)
        throw Error("can't open file %s. Error: %s", name, strerror(errno));
    _file = file;
}

FileOutput::~FileOutput()
{
    fclose(_file);
}

void FileOutput::write(const void* data, int n)
{
    // One item of n bytes makes the result 1 only when all were written. For n = 0 fwrite()
    // returns 0, which would pass for an error.
    if (n > 0 && fwrite(data, n, 1, _file) != 1)
        throw Error("file write error in write()");
}

void FileOutput::seek(long long offset, int from)
{
    fseeko(_file, (off_t)offset, from);
}

long long FileOutput::tell()
{
    return ftello(_file);
}

void FileOutput::flush()
{
    fflush(_file);
}

// ArrayOutput

ArrayOutput::ArrayOutput(Array<char>& arr) : _arr(arr)
{
    _arr.clear();
}

ArrayOutput::~ArrayOutput()
{
}

void ArrayOutput::write(const void* data, int n)
{
    if (n > 0)
        _arr.concat((const char*)data, n);
}

void ArrayOutput::seek(long long /*offset*/, int /*from*/)
{
    throw Error("not implemented");
}

long long ArrayOutput::tell()
{
    // Writes only append, so the array's size is the position; clear() takes it back to 0.
    return _arr.size();
}

void ArrayOutput::flush()
{
}

void ArrayOutput::clear()
{
    _arr.clear();
}

// StandardOutput

StandardOutput::StandardOutput() : _count(0)
{
}

StandardOutput::~StandardOutput()
{
}

void StandardOutput::write(const void* data, int n)
{
    if (n <= 0)
        return;
    if (fwrite(data, n, 1, stdout) != 1)
        throw Error("error writing to standard output");
    // Counted after success, and only for this object: other writes to stdout do not show in
    // tell().
    _count += n;
}

void StandardOutput::seek(long long /*offset*/, int /*from*/)
{
    throw Error("can not seek in standard output");
}

long long StandardOutput::tell()
{
    return _count;
}

void StandardOutput::flush()
{
    fflush(stdout);
}

// NullOutput

NullOutput::NullOutput()
{
}

NullOutput::~NullOutput()
{
}

void NullOutput::write(const void* /*data*/, int /*n*/)
{
}

void NullOutput::seek(long long /*offset*/, int /*from*/)
{
    throw Error("not implemented");
}

long long NullOutput::tell()
{
    throw Error("not implemented");
}

void NullOutput::flush()
{
}

void bprintf(Array<char>& out, const char* format, ...)
{
    ArrayOutput output(out);
    va_list args;
    va_start(args, format);
    output.vprintf(format, args);
    va_end(args);
    // vprintf() leaves the zero out, so it is added here and counts in the size: "ab" gives 3
    // bytes.
    output.writeByte(0);
}

} // namespace tarvic
