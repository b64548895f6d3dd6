// Tests of the fixed-width bit codes.
#include "io/bit_worker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/tests/io_test_util.h"

using namespace tarvic;

namespace
{

std::string writeCodes(int width, const std::vector<int>& codes)
{
    // The explicit close pads and hands over the last partial byte, so buf is complete when it is
    // dumped; bits itself is destroyed only after that.
    Array<char> buf;
    ArrayOutput out(buf);
    BitOutWorker bits(width, out);
    for (int code : codes)
        EXPECT_TRUE(bits.writeBits(code));
    bits.close();
    // A second close writes nothing.
    bits.close();
    return hexOf(bytesOf(buf));
}

// Every code the reader yields before it reports the end.
std::vector<int> readCodes(int width, const std::string& hex)
{
    std::string bytes = hexBytes(hex.c_str());
    BufferScanner in(bytes.data(), (int)bytes.size());
    BitInWorker bits(width, in);
    std::vector<int> codes;
    int code;
    while (bits.readBits(code))
        codes.push_back(code);
    // The end is sticky: a further call after the failed one fails too, also when a few bits are
    // left over.
    EXPECT_TRUE(bits.isEOF());
    EXPECT_FALSE(bits.readBits(code));
    return codes;
}

} // namespace

TEST(BitWorker, CodesMostSignificantBitFirst)
{
    // A 9-bit 0x1FF fills FF and leaves one bit, padded with seven zeros to 80. Eight 9-bit codes
    // make 72 bits, exactly nine bytes, so they need no padding.
    struct Case
    {
        int width;
        std::vector<int> codes;
        const char* hex;
    } cases[] = {
        {16, {65, 66, 257, 65}, "00 41 00 42 01 01 00 41"},
        {12, {0xABC, 0x123}, "AB C1 23"},
        {12, {0xABC}, "AB C0"},
        {12, {65, 66, 257, 65}, "04 10 42 10 10 41"},
        {9, {0x1FF}, "FF 80"},
        {9, {1, 2, 3, 4, 5, 6, 7, 8}, "00 80 80 60 40 28 18 0E 08"},
        {8, {0, 255, 7}, "00 FF 07"},
        {16, {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(writeCodes(c.width, c.codes), c.hex);
        // Padding is at most seven bits and the narrowest width here is eight, so it can't come
        // back as an extra code.
        EXPECT_EQ(readCodes(c.width, c.hex), c.codes);
    }
}

TEST(BitWorker, DestructorCompletesTheLastByte)
{
    Array<char> buf;
    ArrayOutput out(buf);
    {
        BitOutWorker bits(12, out);
        bits.writeBits(0xABC);
        // Only the full byte has gone out; the worker still holds the low four bits, C.
        EXPECT_EQ(hexOf(bytesOf(buf)), "AB");
    }
    EXPECT_EQ(hexOf(bytesOf(buf)), "AB C0");
}

TEST(BitWorker, StreamEndingInsideACodeYieldsNoCode)
{
    // Bits too few for a code are dropped: 12 34 56 leaves eight of sixteen, and FF is one short
    // of nine.
    struct Case
    {
        int width;
        const char* hex;
        std::vector<int> codes;
    } cases[] = {
        {16, "12 34 56", {0x1234}},
        {16, "12", {}},
        {12, "AB C1", {0xABC}},
        {9, "FF", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(readCodes(c.width, c.hex), c.codes);
    }
}
