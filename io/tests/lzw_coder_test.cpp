// Tests of the LZW coder streams: LzwEncoder, LzwOutput, LzwDecoder and
// LzwScanner over a shared dictionary.
#include "io/lzw_decoder.h"
#include "io/lzw_encoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "io/tests/io_test_util.h"

using namespace tarvic;

namespace
{

// Coding adds entries to dict, so the result depends on what went through it before. The inner
// block ends the encoder, which writes its last pending code, before buf is read.
std::string encode(LzwDict& dict, const std::string& data)
{
    Array<char> buf;
    ArrayOutput out(buf);
    {
        LzwEncoder encoder(dict, out);
        LzwOutput lzw(encoder);
        lzw.write(data.data(), (int)data.size());
    }
    return bytesOf(buf);
}

// The dictionary must already hold the entries the codes refer to, because the decoder only looks
// them up. The loop relies on isEOF staying false while bytes of an expanded code are still to be
// handed out.
std::string decode(LzwDict& dict, const std::string& codes)
{
    BufferScanner in(codes.data(), (int)codes.size());
    LzwDecoder decoder(dict, in);
    std::string out;
    while (!decoder.isEOF())
        out += (char)decoder.get();
    return out;
}

// Uses the short form, which holds the entries but not the hash chains that an encoder searches.
std::string savedDict(LzwDict& dict)
{
    Array<char> buf;
    ArrayOutput out(buf);
    dict.save(out);
    return bytesOf(buf);
}

void loadDict(LzwDict& dict, const std::string& bytes)
{
    BufferScanner in(bytes.data(), (int)bytes.size());
    dict.load(in);
}

// Text-like records with repeats, from a fixed seed.
std::vector<std::string> records(int count, unsigned int seed)
{
    const char* words[] = {"C", "N", "O", "c1ccccc1", "(=O)", "Cl", "[nH]", "CC", "1", "2", "Br", "S(=O)(=O)"};
    std::vector<std::string> out;
    for (int i = 0; i < count; i++)
    {
        std::string r;
        seed = seed * 1103515245u + 12345u;
        // The wanted length is 20 to 219. The last word may overshoot it by up to eight
        // characters, as the longest word has nine.
        int len = 20 + (seed >> 16) % 200;
        while ((int)r.size() < len)
        {
            seed = seed * 1103515245u + 12345u;
            // The divisor has to match the number of words. The shift takes the higher bits, which
            // vary better than the low ones in this generator.
            r += words[(seed >> 16) % 12];
        }
        out.push_back(r);
    }
    return out;
}

} // namespace

TEST(LzwCoder, WorkedExample)
{
    // A and B go out as literals while AB becomes 257 and BA 258. The second AB is found and sent
    // as 257, with ABA added as 259, and the last A is written when the encoder ends.
    LzwDict dict(256, 16);
    EXPECT_EQ(hexOf(encode(dict, "ABABA")), "00 41 00 42 01 01 00 41");
    EXPECT_EQ(hexOf(savedDict(dict)), "00 01 00 00 04 01 00 00 03 00 00 00 10 00 00 00 "
                                      "41 00 00 00 42 42 00 00 00 41 01 01 00 00 41 03 00 00 00");

    LzwDict loaded;
    loadDict(loaded, savedDict(dict));
    std::string codes = hexBytes("00 41 00 42 01 01 00 41");
    BufferScanner in(codes.data(), (int)codes.size());
    LzwDecoder decoder(loaded, in);
    std::string got;
    // The end is checked before each byte, so it must not show up early between the two bytes that
    // code 257 expands to.
    for (int i = 0; i < 5; i++)
    {
        EXPECT_FALSE(decoder.isEOF());
        got += (char)decoder.get();
    }
    EXPECT_EQ(got, "ABABA");
    EXPECT_TRUE(decoder.isEOF());
    // There is no end marker among the returned values: reading on raises an error.
    EXPECT_EQ(errorOf<LzwDecoder::Error>([&] { decoder.get(); }), "LZW decoder: end of stream");
    // Decoding added nothing.
    EXPECT_EQ(loaded.getSize(), 3);
    EXPECT_FALSE(loaded.isModified());
}

TEST(LzwCoder, WhatTheEncoderWrites)
{
    // The run of six splits into a, aa and aaa. Code 257 is added when the first a is sent, and
    // 258 when 257 is sent, so three codes cover 1 + 2 + 3 bytes.
    struct Case
    {
        const char* name;
        std::string data;
        const char* hex;
    } cases[] = {
        {"nothing", "", ""},
        {"one byte", "A", "00 41"},
        {"high bytes stay unsigned", "\xc8\x41", "00 C8 00 41"},
        {"byte 0", std::string("\0\0", 2), "00 00 00 00"},
        {"a run", "aaaaaa", "00 61 01 01 01 02"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh dictionary, or entries of earlier cases would change the
        // expected codes.
        LzwDict dict(256, 16);
        std::string codes = encode(dict, c.data);
        EXPECT_EQ(hexOf(codes), c.hex);
        EXPECT_EQ(decode(dict, codes), c.data);
    }
}

TEST(LzwCoder, SendCodesTheLowByte)
{
    LzwDict dict(256, 16);
    Array<char> buf;
    ArrayOutput out(buf);
    {
        LzwEncoder encoder(dict, out);
        // A signed char 0xC8 arrives as -56.
        encoder.send((char)0xC8);
        encoder.send((char)0xC8);
        // Just the low eight bits count, so 0x141 is coded as the byte 0x41 and not taken for an
        // entry code.
        encoder.send(0x141);
    }
    EXPECT_EQ(hexOf(bytesOf(buf)), "00 C8 00 C8 00 41");
    EXPECT_EQ(decode(dict, bytesOf(buf)), "\xc8\xc8\x41");
}

TEST(LzwCoder, SegmentsFinishOnceAndFollowEachOther)
{
    LzwDict dict(256, 16);
    Array<char> buf;
    ArrayOutput out(buf);
    LzwEncoder encoder(dict, out);
    encoder.send('A');
    encoder.send('B');
    encoder.finish();
    // With nothing pending, a second finish writes nothing.
    encoder.finish();
    EXPECT_EQ(hexOf(bytesOf(buf)), "00 41 00 42");
    // A new segment keeps the dictionary. The first one added AB as 257, so the same two bytes now
    // take a single code.
    encoder.start();
    encoder.send('A');
    encoder.send('B');
    encoder.finish();
    EXPECT_EQ(hexOf(bytesOf(buf)), "00 41 00 42 01 01");
    // At 16 bits the segments decode as one stream.
    EXPECT_EQ(decode(dict, bytesOf(buf)), "ABAB");
}

TEST(LzwCoder, NarrowCodesPadEachSegment)
{
    // The 12-bit code 041 fills one byte and a half, and finish pads it to 04 10 without waiting
    // for the destructor. A reader running on into a following segment would take the four padding
    // bits for the start of its next code, so narrow segments have to be decoded one by one.
    LzwDict dict(256, 12);
    Array<char> buf;
    ArrayOutput out(buf);
    {
        LzwEncoder encoder(dict, out);
        encoder.send('A');
        encoder.finish();
        EXPECT_EQ(hexOf(bytesOf(buf)), "04 10");
    }
    EXPECT_EQ(decode(dict, bytesOf(buf)), "A");
}

TEST(LzwCoder, FullDictionaryKeepsCoding)
{
    // 9-bit codes leave room for 255 entries only.
    LzwDict dict(256, 9);
    std::string data;
    // Forty records of at least 20 characters each give enough data to fill the table.
    for (const std::string& r : records(40, 7))
        data += r;
    std::string codes = encode(dict, data);
    // The largest 9-bit code is 511 and the first entry is 257, which leaves 511 - 257 + 1 = 255
    // entries.
    EXPECT_EQ(dict.getSize(), 255);
    // A full dictionary refuses new entries but keeps the old ones, so the codes written before
    // and after that point decode alike.
    EXPECT_EQ(decode(dict, codes), data);
}

TEST(LzwCoder, RecordsThroughOneDictionaryAndAReload)
{
    LzwDict dict(256, 16);
    std::vector<std::string> first = records(300, 1);
    std::vector<std::string> coded;
    for (const std::string& r : first)
        coded.push_back(encode(dict, r));
    // Decoding starts only when all records are coded. The first record is thus read with a much
    // larger dictionary than it was written with, which works because entries are added and not
    // changed.
    for (size_t i = 0; i < first.size(); i++)
        ASSERT_EQ(decode(dict, coded[i]), first[i]) << i;

    // A reloaded dictionary decodes the old records and codes new ones.
    LzwDict loaded;
    loadDict(loaded, savedDict(dict));
    // The reloaded dictionary has no chains, so pairs it already holds are added again under new
    // codes and it has to grow.
    int before = loaded.getSize();
    std::vector<std::string> second = records(100, 2);
    std::vector<std::string> coded2;
    for (const std::string& r : second)
        coded2.push_back(encode(loaded, r));
    EXPECT_GT(loaded.getSize(), before);
    // The old records are decoded once more after that growth, because new entries must leave the
    // loaded codes as they were.
    for (size_t i = 0; i < first.size(); i++)
        ASSERT_EQ(decode(loaded, coded[i]), first[i]) << i;
    for (size_t i = 0; i < second.size(); i++)
        ASSERT_EQ(decode(loaded, coded2[i]), second[i]) << i;
}

TEST(LzwCoder, DamagedStreamsRaiseErrors)
{
    LzwDict dict(256, 16);
    // Called for its effect on dict, which then holds entries 257 to 259; the codes themselves are
    // dropped.
    encode(dict, "ABABA");
    // Code 256 lies between the literals and the first entry and stands for no string. Hex 012C is
    // 300, which gives entry index 300 - 257 = 43 in a table of three.
    struct Case
    {
        const char* name;
        const char* hex;
        const char* decoded;
        const char* message;
    } cases[] = {
        {"cut after an odd byte", "00 41 00 42 01", "AB", "LZW decoder: end of stream"},
        {"code 256", "00 41 01 00", "A", "LZW decoder: invalid code 256"},
        {"code without an entry", "00 41 01 2C", "A", "array: invalid index 43 (size=3)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string codes = hexBytes(c.hex);
        BufferScanner in(codes.data(), (int)codes.size());
        LzwDecoder decoder(dict, in);
        std::string got;
        // The cases raise different error types, so their common base is caught. The loop ends
        // only by an exception, and got lives outside it to keep the bytes decoded before.
        std::string message = errorOf<Exception>([&] {
            for (;;)
                got += (char)decoder.get();
        });
        EXPECT_EQ(got, c.decoded);
        EXPECT_EQ(message, c.message);
    }

    // A dictionary that was never initialised is noticed at the first entry code, here 257, and
    // not when the decoder is built.
    LzwDict reset;
    std::string codes = hexBytes("01 01");
    BufferScanner in(codes.data(), (int)codes.size());
    LzwDecoder decoder(reset, in);
    EXPECT_EQ(errorOf<LzwDict::Error>([&] { decoder.get(); }), "LZW dictionary: getChar(): not initialized");
}

TEST(LzwCoder, NewDecoderStartsWithNothingPending)
{
    LzwDict dict(256, 16);
    std::string abab = encode(dict, "ABABABAB");
    // The abandoned decoder shares dict with the next one, so its leftover byte must not reach
    // that one through the dictionary.
    std::string xy = encode(dict, "XY");
    {
        BufferScanner in(abab.data(), (int)abab.size());
        LzwDecoder abandoned(dict, in);
        abandoned.get();
        abandoned.get();
        // The next code expands to two bytes; one of them stays pending.
        abandoned.get();
    }
    EXPECT_EQ(decode(dict, xy), "XY");
}

TEST(LzwCoder, ScannerAndOutputStreams)
{
    LzwDict dict(256, 16);
    std::string codes = encode(dict, "CCO\nc1ccccc1\n");
    BufferScanner in(codes.data(), (int)codes.size());
    LzwDecoder decoder(dict, in);
    LzwScanner scanner(decoder);
    Array<char> line;
    // The line end is consumed but not stored, so the next byte is already the c of the second
    // line.
    scanner.readLine(line, false);
    EXPECT_EQ(bytesOf(line), "CCO");
    EXPECT_EQ(scanner.readByte(), 'c');
    char buf[8];
    scanner.read(8, buf);
    EXPECT_EQ(std::string(buf, 8), "1ccccc1\n");
    EXPECT_TRUE(scanner.isEOF());
    // The decoder's error comes through the scanner unchanged, not as a scanner error.
    EXPECT_EQ(errorOf<LzwDecoder::Error>([&] { scanner.read(1, buf); }), "LZW decoder: end of stream");

    struct Refused
    {
        const char* message;
        std::function<void()> call;
    } refused[] = {
        {"LZW scanner: skip is not implemented", [&] { scanner.skip(1); }},
        {"LZW scanner: lookNext is not implemented", [&] { scanner.lookNext(); }},
        {"LZW scanner: seek is not implemented", [&] { scanner.seek(0, 0); }},
        {"LZW scanner: length is not implemented", [&] { scanner.length(); }},
        {"LZW scanner: tell is not implemented", [&] { scanner.tell(); }},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(errorOf<LzwScanner::Error>(r.call), r.message);

    Array<char> buf2;
    ArrayOutput target(buf2);
    LzwEncoder encoder(dict, target);
    LzwOutput out(encoder);
    EXPECT_EQ(errorOf<Output::Error>([&] { out.seek(0, 0); }), "output: can not 'seek' in LZW-output");
    EXPECT_EQ(errorOf<Output::Error>([&] { out.tell(); }), "output: can not 'tell' in LZW-output");
    // The byte stays in the encoder as the start of a possible longer match. It is written when
    // the encoder ends, and buf2, declared earlier, still exists then.
    out.writeByte('Z');
    out.flush();
    // flush does not finish the encoder.
    EXPECT_EQ(buf2.size(), 0);
}
