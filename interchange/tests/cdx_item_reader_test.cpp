// CdxItemReader: values that straddle the buffer's chunks, skips and seeks
// inside and outside the buffer, the scanner's position after sync, and the
// scanner's own errors at the end of the input.
#include "interchange/cdx_item_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "io/scanner.h"

using namespace tarvic;

namespace
{

// Byte i holds i mod 251, so every read tells where it was taken from.
std::string pattern(int size)
{
    std::string bytes(size, '\0');
    for (int i = 0; i < size; i++)
        bytes[i] = (char)(i % 251);
    return bytes;
}

int wordAt(int pos)
{
    return (pos % 251) | (((pos + 1) % 251) << 8);
}

std::string errorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "(no error)";
}

} // namespace

TEST(CdxItemReaderTest, ReadsAcrossChunks)
{
    const std::string bytes = pattern(10000);
    BufferScanner scanner(bytes.data(), (int)bytes.size());
    scanner.seek(1, SEEK_SET);
    CdxItemReader in(scanner);
    EXPECT_EQ(1, in.tell());
    EXPECT_EQ(1, in.readByte());
    // Up to a word that straddles the first chunk's end (4096 bytes from 1).
    in.skip(4092);
    EXPECT_EQ(4094, in.tell());
    EXPECT_EQ(wordAt(4094), in.readWord());
    EXPECT_EQ(wordAt(4096), in.readWord());
    int value = in.readInt();
    EXPECT_EQ(wordAt(4098) | (wordAt(4100) << 16), value);
    // A skip past the buffer, then a read there.
    in.skip(5000);
    EXPECT_EQ(9102, in.tell());
    EXPECT_EQ(wordAt(9102), in.readWord());
    Array<char> run;
    in.read(3, run);
    EXPECT_EQ(std::string(bytes, 9104, 3), std::string(run.ptr(), 3));
    // Back into the buffer and back before it.
    in.seek(9000);
    EXPECT_EQ(wordAt(9000), in.readWord());
    in.seek(10);
    EXPECT_EQ(wordAt(10), in.readWord());
    EXPECT_EQ(9988, in.remaining());
    in.sync();
    EXPECT_EQ(12, scanner.tell());
}

TEST(CdxItemReaderTest, EndOfInputIsTheScanners)
{
    const std::string bytes = pattern(5);
    struct Case
    {
        const char* name;
        std::function<void(CdxItemReader&)> call;
        const char* message;
    };
    const Case cases[] = {
        {"int", [](CdxItemReader& in) { in.readInt(); }, "scanner: BufferScanner::read() error"},
        {"word", [](CdxItemReader& in) { in.readWord(), in.readWord(), in.readWord(); }, "scanner: BufferScanner::read() error"},
        {"skip", [](CdxItemReader& in) { in.skip(6); }, "scanner: skip() passes after end of buffer"},
        {"run", [](CdxItemReader& in) {
             Array<char> run;
             in.read(6, run);
         },
         "scanner: BufferScanner::read() error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BufferScanner scanner(bytes.data(), (int)bytes.size());
        scanner.seek(2, SEEK_SET);
        CdxItemReader in(scanner);
        EXPECT_EQ(c.message, errorOf([&] { c.call(in); }));
    }

    // Reads that fit end exactly at the end.
    BufferScanner scanner(bytes.data(), (int)bytes.size());
    CdxItemReader in(scanner);
    in.readInt();
    EXPECT_FALSE(in.isEOF());
    EXPECT_EQ(4, in.readByte());
    EXPECT_TRUE(in.isEOF());
    EXPECT_EQ(0, in.remaining());
}

TEST(CdxItemReaderTest, HeaderIsSkippedOnlyWhenPresent)
{
    const std::string header = std::string("VjCD0100") + std::string(20, 'h');
    const std::string cases[] = {header + "ab", "VjCD0101" + std::string(20, 'h') + "ab", "abcdefg"};
    const long long after[] = {28, 0, 0};
    for (int i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        BufferScanner scanner(cases[i].data(), (int)cases[i].size());
        CdxItemReader in(scanner);
        in.skipHeader();
        EXPECT_EQ(after[i], in.tell());
    }
}
