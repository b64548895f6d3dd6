// Tests of the byte input streams: primitives, binary and packed readers,
// FileScanner and BufferScanner.
#include "io/scanner.h"

#include <gtest/gtest.h>

#include "io/tests/io_test_util.h"

#include <climits>
#include <functional>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace tarvic;

TEST(ScannerCodes, PackedAndBinaryValuesReadBack)
{
    struct Case
    {
        // These are the codes that the output tests expect, so writer and reader are held to one
        // byte format. 80 01 is 0 + (1 << 7) = 128; in the largest value the fifth byte carries
        // the top 4 bits.
        std::string bytes;
        unsigned int packed_uint;
    } cases[] = {
        {std::string("\x00", 1), 0},           {"\x7f", 127}, {"\x80\x01", 128}, {"\xac\x02", 300},
        {"\xff\xff\xff\xff\x0f", 4294967295u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.packed_uint);
        // Passing the size keeps the zero byte of the first case, which would be an empty text as
        // a plain C string.
        BufferScanner s(c.bytes.data(), (int)c.bytes.size());
        EXPECT_EQ(s.readPackedUInt(), c.packed_uint);
        EXPECT_TRUE(s.isEOF());
    }

    struct ShortCase
    {
        std::string bytes;
        // When the top bit of the first byte is set, two bytes form the value, high byte first:
        // 0x812c & 0x7fff = 0x012c = 300.
        short value;
    } shorts[] = {{"\x7f", 127}, {"\x80\x80", 128}, {"\x81\x2c", 300}, {"\xff\xff", 32767}};
    for (const ShortCase& c : shorts)
    {
        SCOPED_TRACE(c.value);
        BufferScanner s(c.bytes.data(), (int)c.bytes.size());
        EXPECT_EQ(s.readPackedShort(), c.value);
        EXPECT_TRUE(s.isEOF());
    }

    // 2 + 4 + 4 + 4 = 14 bytes, lowest byte first; the length is needed because of the zeros
    // inside. The last four bytes are 0x3fc00000, the float 1.5.
    BufferScanner s("\x34\x12\x01\x00\x00\x00\xfe\xff\xff\xff\x00\x00\xc0\x3f", 14);
    EXPECT_EQ(s.readBinaryWord(), 0x1234);
    EXPECT_EQ(s.readBinaryInt(), 1);
    EXPECT_EQ(s.readBinaryDword(), 0xfffffffeu);
    EXPECT_EQ(s.readBinaryFloat(), 1.5f);
}

TEST(ScannerCodes, PackedUIntOfMoreThanFiveBytesIsRefused)
{
    // Five bytes carry 35 bits, enough for a 32-bit value. Here the fifth still has its top bit
    // set, so the reader must refuse instead of shifting further.
    BufferScanner s("\x80\x80\x80\x80\x80\x01", 6);
    EXPECT_EQ(errorOf<Scanner::Error>([&] { s.readPackedUInt(); }), "scanner: readPackedUInt(): more than 5 bytes");
}

TEST(BufferScannerTest, BoundsAndPositions)
{
    BufferScanner s("abc");
    EXPECT_EQ(s.length(), 3);
    s.readChar();
    s.readChar();
    EXPECT_FALSE(s.isEOF());
    s.readChar();
    EXPECT_TRUE(s.isEOF());
    // At the end lookNext() returns -1, while the read functions throw.
    EXPECT_EQ(s.lookNext(), -1);
    EXPECT_EQ(errorOf<Scanner::Error>([&] { s.readByte(); }), "scanner: readByte(): end of buffer");

    // From the end, BufferScanner subtracts the offset: seek(3, 2) gives 3 - 3 = 0, and seek(-1,
    // 2) gives 3 + 1 = 4, which is refused. FileScanner, tested further down, adds it as fseek()
    // does.
    s.seek(0, 2);
    EXPECT_EQ(s.tell(), 3);
    s.seek(3, 2);
    EXPECT_EQ(s.tell(), 0);
    EXPECT_EQ(errorOf<Scanner::Error>([&] { s.seek(-1, 2); }), "scanner: size = 3, offset = 4 after seek()");
    EXPECT_EQ(errorOf<Scanner::Error>([&] { s.seek(-1, 0); }), "scanner: size = 3, offset = -1 after seek()");
    // Both refused seeks must have left the position as it was.
    EXPECT_EQ(s.tell(), 0);
    s.seek(1, 1);
    EXPECT_EQ(s.curptr()[0], 'b');
}

// Every refused count leaves the position, and nothing is read outside the buffer.
TEST(BufferScannerTest, RefusedCountsMoveNothing)
{
    // No zero follows the data, so even one byte read too far lies outside the array.
    const char data[] = {'a', 'b', 'c'};
    BufferScanner s(data, 3);
    char buf[4];
    Array<char> arr;

    // From position 1 two bytes are left, so 3 is one too many. INT_MAX is included because
    // position + count would overflow an int, so the bounds check must not rest on that sum.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"read(-1)", [&] { s.read(-1, buf); }, "scanner: BufferScanner::read() error"},
        {"read(-1, array)", [&] { s.read(-1, arr); }, "scanner: BufferScanner::read() error"},
        {"readCharsFix(-1)", [&] { s.readCharsFix(-1, buf); }, "scanner: BufferScanner::read() error"},
        {"read(3)", [&] { s.read(3, buf); }, "scanner: BufferScanner::read() error"},
        {"read(INT_MAX)", [&] { s.read(INT_MAX, buf); }, "scanner: BufferScanner::read() error"},
        {"skip(-1)", [&] { s.skip(-1); }, "scanner: skip() passes after end of buffer"},
        {"skip(3)", [&] { s.skip(3); }, "scanner: skip() passes after end of buffer"},
        {"skip(INT_MAX)", [&] { s.skip(INT_MAX); }, "scanner: skip() passes after end of buffer"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        s.seek(1, 0);
        EXPECT_EQ(errorOf<Scanner::Error>(c.call), c.message);
        EXPECT_EQ(s.tell(), 1);
    }
    s.read(2, buf);
    EXPECT_EQ(std::string(buf, 2), "bc");
}

TEST(BufferScannerTest, ByteFFIsNotTheEnd)
{
    BufferScanner s("\x41\xff\x42", 3);
    s.skip(1);
    // As a signed char 0xff equals -1, the mark for the end. lookNext() and readByte() therefore
    // have to return real bytes as 0 to 255.
    EXPECT_EQ(s.lookNext(), 255);
    EXPECT_EQ(s.readChar(), (char)-1);
    s.seek(1, 0);
    EXPECT_EQ(s.readByte(), 255);
    EXPECT_EQ(s.lookNext(), 0x42);
}

TEST(BufferScannerTest, ConstructionAndUnlimitedBuffers)
{
    EXPECT_EQ(errorOf<Scanner::Error>([] { BufferScanner s((const char*)nullptr, 2); }),
              "scanner: incorrect parameters in BufferScanner constructor");
    EXPECT_EQ(errorOf<Scanner::Error>([] { BufferScanner s("ab", -2); }),
              "scanner: incorrect parameters in BufferScanner constructor");
    EXPECT_EQ(errorOf<Scanner::Error>([] { BufferScanner s((const char*)nullptr); }), "scanner: null input");
    // A null pointer is accepted with length 0, as an empty buffer; with length 2, or with no
    // length given, it is refused above.
    BufferScanner empty((const char*)nullptr, 0);
    EXPECT_TRUE(empty.isEOF());

    const char data[] = "xyz";
    // Length -1 means that the end is unknown, while -2 is an error. Reading works, but isEOF(),
    // seek() from the end and readAll() need the end and throw, so the caller has to know where
    // the data stop.
    BufferScanner s(data, -1);
    EXPECT_EQ(s.length(), -1);
    EXPECT_EQ(s.readChar(), 'x');
    EXPECT_EQ(errorOf<Scanner::Error>([&] { s.isEOF(); }), "scanner: isEOF() called to unlimited buffer");
    EXPECT_EQ(errorOf<Scanner::Error>([&] { s.seek(0, 2); }), "scanner: can not seek from end: buffer is unlimited");
    Array<char> all;
    EXPECT_EQ(errorOf<Scanner::Error>([&] { s.readAll(all); }), "scanner: readAll(): length is unknown");
}

TEST(BufferScannerTest, ReadAllTakesTheRest)
{
    BufferScanner s("abc");
    s.skip(1);
    Array<char> out;
    // The old contents show that readAll() replaces the array and does not append to it.
    out.copy("zzzzz", 5);
    s.readAll(out);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(std::string(out.ptr(), 2), "bc");
    EXPECT_TRUE(s.isEOF());
}

typedef TempDirTest FileScannerTest;

TEST_F(FileScannerTest, MissingAndEmptyFiles)
{
    std::string missing = _dir + "/missing";
    EXPECT_EQ(errorOf<Scanner::Error>([&] { FileScanner s("%s", missing.c_str()); }),
              "scanner: can't open file " + missing + ". Error: No such file or directory");
    EXPECT_EQ(errorOf<Scanner::Error>([] { FileScanner s(ENCODING_ASCII, nullptr); }), "scanner: null filename");

    // The path is a temporary that lives until the end of this statement, so its pointer is of use
    // only while the constructor runs.
    FileScanner s(ENCODING_ASCII, writeFile("empty", "").c_str());
    EXPECT_TRUE(s.isEOF());
    EXPECT_EQ(s.lookNext(), -1);
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(errorOf<Scanner::Error>([&] { s.readChar(); }), "scanner: readChar() passes after end of file");
}

TEST_F(FileScannerTest, CacheAndFilePositionsAgree)
{
    std::string data;
    // The letters repeat every 26 bytes, and 26 divides no power of two, so a shift by a cache
    // block of such a size shows up as a wrong letter.
    for (int i = 0; i < 3000; i++)
        data += (char)('a' + i % 26);
    writeFile("big", data);
    FileScanner f("%s/%s", _dir.c_str(), "big");
    EXPECT_EQ(f.length(), 3000);
    for (int i = 0; i < 1500; i++)
        ASSERT_EQ(f.readChar(), data[i]);
    // tell() must give the position of the caller; with a cache the file itself may already be
    // read further.
    EXPECT_EQ(f.tell(), 1500);
    f.seek(10, 1);
    EXPECT_EQ(f.tell(), 1510);
    EXPECT_EQ(f.lookNext(), data[1510]);

    Array<char> rest;
    // 1510 + 1490 = 3000, so this read takes exactly the rest, whatever part of it is already
    // cached.
    f.read(1490, rest);
    EXPECT_EQ(std::string(rest.ptr(), 1490), data.substr(1510));
    EXPECT_TRUE(f.isEOF());

    f.seek(100, 0);
    f.skip(2000);
    EXPECT_EQ(f.tell(), 2100);
    EXPECT_EQ(f.readChar(), data[2100]);
    // 3000 - 1 = 2999, the last byte.
    f.seek(-1, 2);
    EXPECT_EQ(f.readChar(), data[2999]);
    EXPECT_TRUE(f.isEOF());
}

TEST_F(FileScannerTest, RefusedCountsMoveNothing)
{
    FileScanner f(ENCODING_ASCII, writeFile("abc", "abc").c_str());
    char buf[4];
    // One of three bytes is used up. The cases do not seek back, so a refused call that moved the
    // position would also spoil those after it.
    f.readChar();
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"read(-1)", [&] { f.read(-1, buf); }, "scanner: FileScanner::read() error"},
        {"readCharsFix(-1)", [&] { f.readCharsFix(-1, buf); }, "scanner: FileScanner::read() error"},
        {"read(3)", [&] { f.read(3, buf); }, "scanner: FileScanner::read() error"},
        {"read(INT_MAX)", [&] { f.read(INT_MAX, buf); }, "scanner: FileScanner::read() error"},
        {"skip(-1)", [&] { f.skip(-1); }, "scanner: skip() passes after end of file"},
        {"skip(3)", [&] { f.skip(3); }, "scanner: skip() passes after end of file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf<Scanner::Error>(c.call), c.message);
        EXPECT_EQ(f.tell(), 1);
    }
    f.read(2, buf);
    EXPECT_EQ(std::string(buf, 2), "bc");
}

// A formatted name is opened whole: a cut name must not open another file.
TEST_F(FileScannerTest, LongFormattedNameIsNotCut)
{
    std::string name = existingPathOf1023();
    // Cut to 1023 characters, this would be the name of the existing file; the open would then
    // succeed and no error would come.
    std::string longer = name + std::string(5000 - name.size(), 'x');
    std::string message = errorOf<Scanner::Error>([&] { FileScanner s("%s", longer.c_str()); });
    // The message keeps its first 1023 characters only.
    EXPECT_EQ(message, ("scanner: can't open file " + longer).substr(0, 1023));
}
