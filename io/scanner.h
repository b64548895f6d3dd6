// Byte input streams: the abstract Scanner with its binary, packed and text
// readers, a cached file scanner and a scanner over memory.
#pragma once

#include <cstdio>

#include "base/array.h"
#include "base/exception.h"
#include "base/reusable_obj_array.h"
#include "io/open_file.h"

namespace tarvic
{

class Scanner
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "scanner");

    virtual ~Scanner();

    // Stores exactly n bytes into buf or raises an error.
    virtual void read(int n, void* buf) = 0;
    virtual void skip(int n) = 0;
    virtual bool isEOF() = 0;
    // The next byte as 0..255 without consuming it, or -1 at the end.
    virtual int lookNext() = 0;
    // from: 0 the start, 1 the current position, 2 the end.
    virtual void seek(long long offset, int from) = 0;
    virtual long long length() = 0;
    virtual long long tell() = 0;

    virtual unsigned char readByte();
    // Everything from the current position to the end.
    virtual void readAll(Array<char>& out);
    virtual char readChar();

    void read(int n, Array<char>& out);
    void readCharsFix(int n, char* buf);

    // Little-endian binary values and the packed codes of stored records.
    unsigned short readBinaryWord();
    unsigned int readBinaryDword();
    int readBinaryInt();
    float readBinaryFloat();
    short readPackedShort();
    unsigned int readPackedUInt();

    // Text readers.
    int readIntFix(int n);
    int readInt();
    int readInt1();
    unsigned int readUnsigned();
    float readFloat();
    bool tryReadFloat(float& value);
    float readFloatFix(int n);
    bool _readDouble(double& value, int max);

    void skipSpace();
    void skipUntil(const char* set);
    bool skipLine();
    // Virtual so that a scanner over memory can take a line in one step.
    virtual void appendLine(Array<char>& out, bool zero);
    void readLine(Array<char>& out, bool zero);
    void readWord(Array<char>& out, const char* delimiters);
    static bool isSingleLine(Scanner& s);

    // Forward searches; on success the position is at the first character of
    // the match, otherwise where the search started.
    bool findWord(const char* word);
    int findWord(ReusableObjArray<Array<char>>& words);
    bool findWordIgnoreCase(const char* word);
    int findWordIgnoreCase(ReusableObjArray<Array<char>>& words);

    static void _prefixFunction(Array<char>& word, Array<int>& pi);

    // No text reader accepts a line, word or number longer than this.
    static constexpr int MAX_TEXT_LENGTH = 1048576;

private:
    // Ignoring case, the failure function folds case too, or a fallback could
    // skip a match ("aAb" in "aaAb").
    static void _prefixFunction(Array<char>& word, Array<int>& pi, bool ignore_case);
    static bool _sameChar(char a, char b, bool ignore_case);
    int _findWord(ReusableObjArray<Array<char>>& words, bool ignore_case);
    bool _findWord(const char* word, bool ignore_case);
};

// A file read through a 1024-byte cache; large reads bypass it.
class FileScanner : public Scanner
{
public:
    FileScanner(Encoding encoding, const char* name);
    // The name is formatted from the arguments: a name from elsewhere goes in
    // as the argument of "%s", never as the format.
    explicit FileScanner(const char* format, ...) TARVIC_PRINTF_FORMAT(2, 3);
    ~FileScanner() override;

    using Scanner::read;
    void read(int n, void* buf) override;
    void skip(int n) override;
    bool isEOF() override;
    int lookNext() override;
    void seek(long long offset, int from) override;
    long long length() override;
    long long tell() override;
    char readChar() override;

private:
    FileScanner(const FileScanner&) = delete;
    FileScanner& operator=(const FileScanner&) = delete;

    void _open(Encoding encoding, const char* name);
    void _refill();

    enum
    {
        CACHE_SIZE = 1024
    };

    FILE* _file;
    long long _file_len;
    unsigned char _cache[CACHE_SIZE];
    int _cache_pos;
    int _max_cache;
};

// A scanner over the caller's bytes, which must outlive it. A size of -1
// means no known end: for internal data of known shape only.
class BufferScanner : public Scanner
{
public:
    BufferScanner(const char* buf, int size);
    BufferScanner(const unsigned char* buf, int size);
    explicit BufferScanner(const char* str);
    explicit BufferScanner(const Array<char>& arr);
    ~BufferScanner() override;

    const char* curptr();

    using Scanner::read;
    void read(int n, void* buf) override;
    void skip(int n) override;
    bool isEOF() override;
    int lookNext() override;
    void seek(long long offset, int from) override;
    long long length() override;
    long long tell() override;
    unsigned char readByte() override;
    char readChar() override;
    void appendLine(Array<char>& out, bool zero) override;

private:
    void _init(const char* buf, int size);

    const char* _buffer;
    int _size;
    int _offset;
};

} // namespace tarvic
