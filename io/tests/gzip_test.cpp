// Tests of the gzip streams: GZipScanner and GZipOutput.
#include "io/gzip_output.h"
#include "io/gzip_scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "io/tests/io_test_util.h"

using namespace tarvic;

namespace
{

// "CCO\nc1ccccc1 benzene\n" compressed by a standard gzip tool (gzip -9 -n).
const unsigned char TOOL_GZIP[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x73, 0x76, 0xf6, 0xe7,
                                   0x4a, 0x36, 0x4c, 0x06, 0x01, 0x43, 0x85, 0xa4, 0xd4, 0xbc, 0xaa, 0xd4, 0xbc, 0x54,
                                   0x2e, 0x00, 0x6f, 0x53, 0x79, 0xc8, 0x15, 0x00, 0x00, 0x00};
const char TOOL_TEXT[] = "CCO\nc1ccccc1 benzene\n";

// The length is passed explicitly because the array contains zero bytes; built from the pointer
// alone, the string would end at the first of them.
std::string toolGzip()
{
    return std::string((const char*)TOOL_GZIP, sizeof(TOOL_GZIP));
}

// The inner block matters: the destructor of GZipOutput completes the stream, so packed may be
// read only after out is gone. out is declared after target and is therefore destroyed first.
std::string gzip(const std::string& data, int level = 6)
{
    Array<char> packed;
    {
        ArrayOutput target(packed);
        GZipOutput out(target, level);
        out.write(data.data(), (int)data.size());
    }
    return bytesOf(packed);
}

// Errors of the scanner pass through to the caller, so a damaged stream fails the test that called
// this.
std::string gunzip(const std::string& packed)
{
    BufferScanner source(packed.data(), (int)packed.size());
    GZipScanner in(source);
    Array<char> data;
    in.readAll(data);
    return bytesOf(data);
}

// Bytes that do not compress: a fixed linear congruential sequence.
std::string noise(int n)
{
    std::string s(n, '\0');
    unsigned int x = 12345;
    for (int i = 0; i < n; i++)
    {
        // Unsigned arithmetic wraps around on overflow, so the sequence is the same in each run.
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        x = x * 1103515245u + 12345u;
        s[i] = (char)(x >> 24);
    }
    return s;
}

// An output whose writes fail once told to.
class FailingOutput : public NullOutput
{
public:
    // The flag is looked at on each write, so a stream can be built over a working target that
    // starts to fail later.
    void write(const void*, int) override
    {
        if (fail)
            throw Output::Error("disk full");
    }
    bool fail = false;
};

} // namespace

TEST(GZipScanner, InflatesToolMadeStreamWithLookAhead)
{
    std::string packed = toolGzip();
    BufferScanner source(packed.data(), (int)packed.size());
    GZipScanner in(source);

    EXPECT_EQ(in.lookNext(), 'C');
    // Looking ahead inflates data but does not move the position.
    EXPECT_EQ(in.tell(), 0);
    std::string got;
    while (!in.isEOF())
        got += in.readChar();
    EXPECT_EQ(got, TOOL_TEXT);
    EXPECT_EQ(in.tell(), (long long)strlen(TOOL_TEXT));
    // At the end lookNext answers -1, whereas readChar raises an error there.
    EXPECT_EQ(in.lookNext(), -1);
}

// Adds nothing to TempDirTest. TEST_F takes the suite name from the class, so the file test gets a
// suite of its own.
class GZipFileTest : public TempDirTest
{
};

TEST_F(GZipFileTest, InflatesFromAFileScanner)
{
    std::string path = writeFile("t.gz", toolGzip());
    FileScanner source(ENCODING_ASCII, path.c_str());
    GZipScanner in(source);
    Array<char> data;
    in.readAll(data);
    EXPECT_EQ(bytesOf(data), TOOL_TEXT);
}

TEST(GZipScanner, ReadsStreamsAroundTheBufferSize)
{
    // The sizes lie one below, at and one above 32768, then at twice that, with the empty stream
    // and a size that is no multiple as further cases.
    const int sizes[] = {0, 1, 32767, 32768, 32769, 65536, 100000};
    for (int size : sizes)
    {
        SCOPED_TRACE(size);
        // Zeros shrink to a short input that inflates to many bytes. Noise hardly shrinks, so with
        // it the compressed side is long as well.
        std::string zeros(size, '\0');
        EXPECT_EQ(gunzip(gzip(zeros)), zeros);
        std::string bytes = noise(size);
        EXPECT_EQ(gunzip(gzip(bytes)), bytes);
    }
}

TEST(GZipScanner, ReadsInPiecesAcrossSteps)
{
    std::string data = noise(70000);
    std::string packed = gzip(data, 1);
    BufferScanner source(packed.data(), (int)packed.size());
    GZipScanner in(source);

    std::string got;
    // 7777 does not divide 70000: nine full reads give 69993 bytes and a tenth takes the last 7,
    // so the pieces end at shifting places in the inflated data.
    char buf[7777];
    while (!in.isEOF())
    {
        // The request is cut to what is left, because reading past the end raises an error.
        int n = (int)std::min<size_t>(sizeof(buf), data.size() - got.size());
        in.read(n, buf);
        got.append(buf, n);
        // The position counts inflated bytes, not those taken from the source.
        EXPECT_EQ(in.tell(), (long long)got.size());
    }
    EXPECT_EQ(got, data);
}

// A bounded read takes data of exactly the bound and stops past it, at
// once and not after inflating everything.
TEST(GZipScanner, BoundedReadStopsPastTheLimit)
{
    // A bound equal to the size still counts as whole, since 100 bytes fit into 100; one less
    // makes the call return false.
    const struct
    {
        int size;
        int bound;
        bool whole;
    } cases[] = {{0, 0, true}, {100, 100, true}, {100, 99, false}, {200000, 200000, true}, {200000, 70000, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        std::string data(c.size, 'x');
        std::string packed = gzip(data);
        BufferScanner source(packed.data(), (int)packed.size());
        GZipScanner in(source);
        Array<char> out;
        EXPECT_EQ(c.whole, in.readAllBounded(out, c.bound));
        // A refused read may leave a part of the data in out, but not more than the bound.
        EXPECT_LE(out.size(), c.bound);
        if (c.whole)
        {
            EXPECT_EQ(data, bytesOf(out));
        }
    }
}

TEST(GZipScanner, SkipAndReadPastTheEnd)
{
    std::string packed = gzip("abcdefghij");
    BufferScanner source(packed.data(), (int)packed.size());
    GZipScanner in(source);
    // Skipping nothing is allowed as the very first call. The next skip passes a, b and c, which
    // leaves d to be read.
    in.skip(0);
    in.skip(3);
    EXPECT_EQ(in.readChar(), 'd');

    char buf[16] = {};
    EXPECT_EQ(errorOf<GZipScanner::Error>([&] { in.read(10, buf); }), "GZip scanner: end of compressed data");
    // What there was is handed out first.
    EXPECT_EQ(std::string(buf, 6), "efghij");
    // The failed read still moves the position: four bytes were passed before it, and it handed
    // out the remaining six.
    EXPECT_EQ(in.tell(), 10);
    EXPECT_TRUE(in.isEOF());
}

TEST(GZipScanner, OnlyTheFirstMemberIsRead)
{
    // The gzip format allows members to follow one another. The scanner reports its end after the
    // first trailer, although the source still has bytes.
    std::string packed = gzip("first") + gzip("second");
    BufferScanner source(packed.data(), (int)packed.size());
    GZipScanner in(source);
    Array<char> data;
    in.readAll(data);
    EXPECT_EQ(bytesOf(data), "first");
    EXPECT_TRUE(in.isEOF());
    EXPECT_EQ(errorOf<GZipScanner::Error>([&] { in.readChar(); }), "GZip scanner: end of compressed data");
}

TEST(GZipScanner, RefusesDamagedInput)
{
    std::string tool = toolGzip();
    std::string bad_crc = tool;
    // The last eight bytes of a gzip stream are the check value and the length, four each, so the
    // sixth from the end lies in the check value. XOR with a nonzero number is certain to change
    // it.
    bad_crc[bad_crc.size() - 6] ^= 0x55;
    std::string bad_method = tool;
    // Byte 2 of the header names the compression method. Deflate is 8, so 7 is unknown.
    bad_method[2] = 0x07;
    std::string big = gzip(noise(50000));

    // Two kinds of refusal are told apart: a source that runs out, and bytes that are wrong.
    // Cutting three bytes off the trailer loses no text, yet the stream is refused because its
    // length field is incomplete.
    struct Case
    {
        const char* name;
        std::string input;
        const char* message;
    } cases[] = {
        {"empty", "", "GZip scanner: end of file in source stream"},
        {"header only", tool.substr(0, 10), "GZip scanner: end of file in source stream"},
        {"trailer cut", tool.substr(0, tool.size() - 3), "GZip scanner: end of file in source stream"},
        {"long stream cut", big.substr(0, big.size() / 2), "GZip scanner: end of file in source stream"},
        {"wrong check value", bad_crc, "GZip scanner: corrupted input data"},
        {"unknown method", bad_method, "GZip scanner: corrupted input data"},
        // A zlib-wrapped stream is not gzip.
        {"zlib wrapper", std::string("\x78\x9c\x4b\x04\x00\x00\x62\x00\x62", 9), "GZip scanner: corrupted input data"},
        {"text", "CCO\n", "GZip scanner: corrupted input data"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BufferScanner source(c.input.data(), (int)c.input.size());
        // The scanner is built outside errorOf, so construction must not raise an error even for
        // empty input; the refusal comes with the first read.
        GZipScanner in(source);
        Array<char> data;
        EXPECT_EQ(errorOf<GZipScanner::Error>([&] { in.readAll(data); }), c.message);
        // A refused stream stays refused instead of reading on.
        EXPECT_NE(errorOf<GZipScanner::Error>([&] { in.readChar(); }), "(no error)");
    }
}

TEST(GZipScanner, RefusedCalls)
{
    std::string packed = gzip("abc");
    BufferScanner source(packed.data(), (int)packed.size());
    GZipScanner in(source);
    char buf[4];
    // Each refused call has to fail before it touches the stream, which the position and the full
    // read at the end confirm.
    EXPECT_EQ(errorOf<GZipScanner::Error>([&] { in.seek(0, 0); }), "GZip scanner: not implemented");
    EXPECT_EQ(errorOf<GZipScanner::Error>([&] { in.length(); }), "GZip scanner: not implemented");
    EXPECT_EQ(errorOf<GZipScanner::Error>([&] { in.read(1, nullptr); }), "GZip scanner: zero pointer given");
    EXPECT_EQ(errorOf<GZipScanner::Error>([&] { in.read(-1, buf); }), "GZip scanner: read(): negative byte count -1");
    // Nothing moved.
    EXPECT_EQ(in.tell(), 0);
    in.read(3, buf);
    EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST(GZipOutput, FlushesOnByteBoundariesAndCountsCompressedBytes)
{
    Array<char> packed;
    {
        ArrayOutput target(packed);
        GZipOutput out(target, 9);
        EXPECT_EQ(out.tell(), 0);
        out.writeString("CCO\n");
        out.flush();
        EXPECT_GT(out.tell(), 0);
        // After a flush the count agrees with the bytes that have reached the target, so none of
        // the counted output is still held back.
        EXPECT_EQ(out.tell(), packed.size());
        // A second flush with nothing new in between is no error.
        out.flush();
        out.write("", 0);
        out.printf("%s\n", "c1ccccc1");
        out.flush();
        EXPECT_EQ(out.tell(), packed.size());

        // What was flushed inflates already, before the stream is complete.
        BufferScanner source(packed);
        GZipScanner in(source);
        char buf[13];
        // Exactly 4 + 9 = 13 bytes are requested. One more would run into the end of a source
        // whose trailer is not yet written.
        in.read(13, buf);
        EXPECT_EQ(std::string(buf, 13), "CCO\nc1ccccc1\n");
    }
    // By now out is destroyed and the trailer written, so readAll can reach a regular end.
    EXPECT_EQ(gunzip(bytesOf(packed)), "CCO\nc1ccccc1\n");
}

TEST(GZipOutput, LevelsRoundTrip)
{
    // One half hardly compresses and the other is a single long run, so each level meets both
    // kinds of data.
    std::string data = noise(40000) + std::string(40000, 'x');
    // For zlib -1 selects the default level, 0 stores without compressing, 1 is fastest and 9
    // packs tightest.
    const int levels[] = {-1, 0, 1, 9};
    for (int level : levels)
    {
        SCOPED_TRACE(level);
        EXPECT_EQ(gunzip(gzip(data, level)), data);
    }
}

TEST(GZipOutput, Errors)
{
    NullOutput target;
    // The level is checked on construction, before any data is written.
    EXPECT_EQ(errorOf<GZipOutput::Error>([&] { GZipOutput out(target, 42); }),
              "GZip output: invalid parameter given to zlib");
    GZipOutput out(target, 6);
    EXPECT_EQ(errorOf<GZipOutput::Error>([&] { out.seek(0, 0); }), "GZip output: not imlemented");
}

TEST(GZipOutput, TargetErrorsPassAndNeverLeaveTheDestructor)
{
    FailingOutput target;
    {
        // An exception that escaped the destructor would end the whole program, so getting past
        // this block is itself the check.
        GZipOutput out(target, 6);
        out.writeString("abc");
        // Finishing the stream in the destructor fails.
        target.fail = true;
    }
    GZipOutput out(target, 6);
    // The data must be too much for the internal buffers, so that write itself has to pass
    // compressed bytes on and meets the error. It arrives as the target's own error, and the
    // destructor of out then runs over a target that still fails.
    std::string data = noise(100000);
    EXPECT_EQ(errorOf<Output::Error>([&] { out.write(data.data(), (int)data.size()); }), "output: disk full");
}
