// Tests of the byte output streams.
#include "io/output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "io/scanner.h"
#include "io/tests/io_test_util.h"

using namespace tarvic;

namespace
{

// FileScanner does the reading, so a change to it or to readAll() can break the file tests here
// too. The writer should be destroyed or flushed first, or bytes it still buffers may be absent.
std::string fileContents(const std::string& path)
{
    Array<char> data;
    FileScanner s(ENCODING_ASCII, path.c_str());
    s.readAll(data);
    return bytesOf(data);
}

} // namespace

TEST(OutputCodes, PackedAndBinaryBytes)
{
    struct UIntCase
    {
        unsigned int value;
        // A zero byte needs the constructor with a length, as a plain literal would end at the
        // zero. Each byte holds seven bits, lowest first, and its top bit says that more follow:
        // 300 gives 0x2c | 0x80 = 0xac, then 300 >> 7 = 2.
        std::string bytes;
    } uints[] = {{0, std::string("\x00", 1)},
                 {127, "\x7f"},
                 {128, "\x80\x01"},
                 {300, "\xac\x02"},
                 {4294967295u, "\xff\xff\xff\xff\x0f"}};
    Array<char> buf;
    for (const UIntCase& c : uints)
    {
        SCOPED_TRACE(c.value);
        // Constructing ArrayOutput empties the array, so one buffer serves the cases in turn.
        ArrayOutput out(buf);
        out.writePackedUInt(c.value);
        EXPECT_EQ(bytesOf(buf), c.bytes);
        BufferScanner s(buf);
        EXPECT_EQ(s.readPackedUInt(), c.value);
    }

    struct ShortCase
    {
        short value;
        // Up to 127 one byte is enough. Above that the code is 0x8000 | value, high byte first, so
        // 300 = 0x012c becomes 81 2c; 32767 is the largest value that fits.
        std::string bytes;
    } shorts[] = {{127, "\x7f"}, {128, "\x80\x80"}, {300, "\x81\x2c"}, {32767, "\xff\xff"}};
    for (const ShortCase& c : shorts)
    {
        SCOPED_TRACE(c.value);
        ArrayOutput out(buf);
        out.writePackedShort(c.value);
        EXPECT_EQ(bytesOf(buf), c.bytes);
        BufferScanner s(buf);
        EXPECT_EQ(s.readPackedShort(), c.value);
    }

    ArrayOutput out(buf);
    out.writeBinaryInt(1);
    out.writeBinaryWord(0x1234);
    out.writeBinaryDword(0xfffffffe);
    out.writeBinaryFloat(-2.5f);
    // The int takes four bytes and the word two, lowest byte first. The dword and the float are
    // checked only by reading them back; -2.5 is exact in binary, so plain equality holds.
    EXPECT_EQ(bytesOf(buf).substr(0, 6), std::string("\x01\x00\x00\x00\x34\x12", 6));
    BufferScanner s(buf);
    EXPECT_EQ(s.readBinaryInt(), 1);
    EXPECT_EQ(s.readBinaryWord(), 0x1234);
    EXPECT_EQ(s.readBinaryDword(), 0xfffffffeu);
    EXPECT_EQ(s.readBinaryFloat(), -2.5f);
    EXPECT_TRUE(s.isEOF());
}

// Counts the write() calls and their bytes.
class CountingOutput : public Output
{
public:
    void write(const void* data, int n) override
    {
        writes++;
        text.append((const char*)data, n);
    }
    void seek(long long, int) override
    {
    }
    long long tell() override
    {
        return (long long)text.size();
    }
    void flush() override
    {
    }
    int writes = 0;
    std::string text;
};

TEST(OutputText, PrintfWritesTheWholeTextOnceWithoutZero)
{
    // With the terminating zero, 2047 and 2048 characters need 2048 and 2049 bytes, so they fall
    // on both sides of a 2048-byte buffer. Length 0 still has to make one write() call.
    for (int length : {0, 1, 2047, 2048, 5000})
    {
        SCOPED_TRACE(length);
        std::string text(length, 'q');
        CountingOutput out;
        out.printf("%s", text.c_str());
        EXPECT_EQ(out.writes, 1);
        EXPECT_EQ(out.text, text);
    }

    Array<char> buf;
    bprintf(buf, "%d", 42);
    EXPECT_EQ(bytesOf(buf), std::string("42\0", 3));

    // buf still holds the three bytes from bprintf(), whose final zero counts in the size.
    // ArrayOutput drops them and adds no zero of its own.
    ArrayOutput out(buf);
    EXPECT_EQ(buf.size(), 0);
    out.writeStringCR("");
    out.printfCR("%s-%d", "x", 7);
    out.writeString("ab");
    out.writeChar('c');
    EXPECT_EQ(bytesOf(buf), "\nx-7\nabc");
    EXPECT_EQ(out.tell(), 8);
    Array<char> more;
    more.copy("de", 2);
    out.writeArray(more);
    EXPECT_EQ(bytesOf(buf), "\nx-7\nabcde");
    out.clear();
    out.writeByte('z');
    EXPECT_EQ(bytesOf(buf), "z");
}

TEST(OutputText, UnsupportedOperations)
{
    Array<char> buf;
    ArrayOutput array_out(buf);
    NullOutput null_out;
    StandardOutput std_out;
    null_out.write("abc", 3);
    null_out.printf("%d", 5);
    EXPECT_EQ(std_out.tell(), 0);

    EXPECT_EQ(errorOf<Output::Error>([&] { array_out.seek(0, 0); }), "output: not implemented");
    EXPECT_EQ(errorOf<Output::Error>([&] { null_out.seek(0, 0); }), "output: not implemented");
    EXPECT_EQ(errorOf<Output::Error>([&] { null_out.tell(); }), "output: not implemented");
    EXPECT_EQ(errorOf<Output::Error>([&] { std_out.seek(0, 0); }), "output: can not seek in standard output");
}

typedef TempDirTest FileOutputTest;

TEST_F(FileOutputTest, AppendKeepsTruncateEmpties)
{
    // The inner blocks destroy each FileOutput before fileContents() opens the same file.
    std::string path = _dir + "/out.txt";
    {
        FileOutput out(path.c_str());
        out.writeString("one");
        EXPECT_EQ(out.tell(), 3);
    }
    {
        // The flag true appends to "one"; false, further down, truncates, so that only "3" is
        // left.
        FileOutput out(true, "%s/%s", _dir.c_str(), "out.txt");
        out.writeString("two");
    }
    EXPECT_EQ(fileContents(path), "onetwo");
    {
        FileOutput out(false, "%s", path.c_str());
        out.writeString("3");
    }
    EXPECT_EQ(fileContents(path), "3");
    {
        FileOutput out(ENCODING_ASCII, path.c_str());
        out.writeString("four");
        // Offset 1 from the start: "X" replaces the 'o' and the rest of "four" stays.
        out.seek(1, 0);
        out.writeString("X");
        out.flush();
    }
    EXPECT_EQ(fileContents(path), "fXur");

    std::string missing = _dir + "/no/such";
    EXPECT_EQ(errorOf<Output::Error>([&] { FileOutput out(missing.c_str()); }),
              "output: can't open file " + missing + ". Error: No such file or directory");
}

// A formatted name is opened whole: a cut name would truncate another file.
TEST_F(FileOutputTest, LongFormattedNameIsNotCut)
{
    std::string name = existingPathOf1023();
    // Cut to 1023 characters, this would be the name of the existing file, and opening it with
    // append false would empty it; the "keep" check catches that.
    std::string longer = name + std::string(5000 - name.size(), 'x');
    for (bool append : {false, true})
    {
        SCOPED_TRACE(append);
        std::string message = errorOf<Output::Error>([&] { FileOutput out(append, "%s", longer.c_str()); });
        // The prefix uses up part of the 1023 characters, so the cut falls inside the name and no
        // system error text follows.
        EXPECT_EQ(message, ("output: can't open file " + longer).substr(0, 1023));
        EXPECT_EQ(fileContents(name), "keep");
    }
}
