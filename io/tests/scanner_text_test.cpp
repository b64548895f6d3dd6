// Tests of Scanner's text readers.
#include "io/scanner.h"

#include <gtest/gtest.h>

#include "io/tests/io_test_util.h"

#include <climits>
#include <cmath>
#include <vector>
#include <functional>
#include <string>

using namespace tarvic;

TEST(ScannerNumbers, ReadFloat)
{
    // Blanks before the number are skipped, and reading stops on the first character that merely
    // follows it: "+2.25;" ends at 5, on the ';', and "1E-2x" at 4. Digits on one side of the
    // point are enough.
    struct Case
    {
        const char* text;
        float value;
        int end; // position after the read
    } cases[] = {
        {"1.5e3", 1500, 5},   {"-.5", -0.5f, 3}, {"5.", 5, 2},        {"  7", 7, 3},
        {"+2.25;", 2.25f, 5}, {"12 3", 12, 2},   {"1E-2x", 0.01f, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        BufferScanner s(c.text);
        // EXPECT_FLOAT_EQ allows 4 units in the last place; values such as 0.01 have no exact
        // float.
        EXPECT_FLOAT_EQ(s.readFloat(), c.value);
        EXPECT_EQ(s.tell(), c.end);
    }
    // The mantissa needs a digit. A second point or a sign right after the digits is an error,
    // whereas the ';' and the 'x' above just end the number.
    for (const char* bad : {".", "e5", "12+3", "1..2", "-", "abc"})
    {
        SCOPED_TRACE(bad);
        BufferScanner s(bad);
        EXPECT_EQ(errorOf<Scanner::Error>([&] { s.readFloat(); }), "scanner: readFloat(): error parsing");
    }
}

TEST(ScannerNumbers, HugeExponentsEndEarly)
{
    // These exponents lie at the limits of int, where scaling by one power of ten at a time would
    // take some two billion steps. A result too large is infinity and one too small is 0, without
    // an error.
    BufferScanner big("1e2147483647");
    EXPECT_TRUE(std::isinf(big.readFloat()));
    BufferScanner small("1e-2147483648");
    EXPECT_EQ(small.readFloat(), 0.0f);
    // Zero times infinity would be NaN, so a zero mantissa has to give 0 even with a huge
    // exponent.
    BufferScanner zero("0e2147483647");
    EXPECT_EQ(zero.readFloat(), 0.0f);
}

TEST(ScannerNumbers, TryReadFloatRestoresThePosition)
{
    BufferScanner s("abc");
    float v = -1;
    // readFloat() throws on this text; tryReadFloat() returns false and goes back to where it
    // began.
    EXPECT_FALSE(s.tryReadFloat(v));
    EXPECT_EQ(s.tell(), 0);
    BufferScanner ok("3.5x");
    EXPECT_TRUE(ok.tryReadFloat(v));
    EXPECT_EQ(v, 3.5f);
    EXPECT_EQ(ok.tell(), 3);
    // An exponent mark without a readable exponent is no number either.
    for (const char* text : {"1e", "1ex", "2.5e+"})
    {
        SCOPED_TRACE(text);
        BufferScanner bad(text);
        // The digits before the mark would be a number by themselves, but the reader must not
        // settle for them: it fails and gives back the digits as well.
        EXPECT_FALSE(bad.tryReadFloat(v));
        EXPECT_EQ(bad.tell(), 0);
    }
}

TEST(ScannerNumbers, ReadFloatFixLinesUpFields)
{
    // The field is 10 wide, but after a shorter number the position stays right behind it:
    // "1.2345" followed by blanks ends at 6, not at 10. A line end may also cut the field short,
    // as in "1.5\n".
    struct Case
    {
        const char* text;
        float value;
        int end;
    } cases[] = {
        {"    1.2345", 1.2345f, 10},
        {"1.2345    ", 1.2345f, 6},
        {"1.2345abcd", 1.2345f, 6},
        {"1.5\n", 1.5f, 3},
        {"  1.5e+001  ", 15, 10},
        // The exponent ends 3 characters past the field: 3 more blanks are taken.
        {"    1.5e+0012   x", 1.5e12f, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        BufferScanner s(c.text);
        EXPECT_FLOAT_EQ(s.readFloatFix(10), c.value);
        EXPECT_EQ(s.tell(), c.end);
    }
    BufferScanner blank("          ");
    EXPECT_EQ(errorOf<Scanner::Error>([&] { blank.readFloatFix(10); }), "scanner: readFloatFix(): error parsing");
    // The number ends at 13, which is 3 past the field, so three blanks are due, but the second
    // character is an 'x'.
    BufferScanner garbage("    1.5e+0012 x ");
    EXPECT_EQ(errorOf<Scanner::Error>([&] { garbage.readFloatFix(10); }),
              "scanner: readFloatFix(): garbage after the number");
}

TEST(ScannerNumbers, ReadIntFix)
{
    // readIntFix() takes exactly n characters and allows blanks on both sides of the number, so
    // the position moves by n even for "-7 ".
    struct Case
    {
        const char* text;
        int n;
        int value;
    } cases[] = {{" 12", 3, 12}, {"-7 ", 3, -7}, {"  +5", 4, 5}, {"-2147483648", 11, INT_MIN}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        BufferScanner s(c.text);
        EXPECT_EQ(s.readIntFix(c.n), c.value);
        EXPECT_EQ(s.tell(), c.n);
    }

    // Refused are a field without digits, a blank between sign and digits, and 2147483648, one
    // more than an int holds. "\2405" is the byte 0xA0 and then '5', as an octal escape has at
    // most three digits. The counts 19 and -1 get a message of their own, which does not quote the
    // field.
    struct BadCase
    {
        const char* text;
        int n;
        const char* message;
    } bad[] = {
        {"12x", 3, "scanner: readIntFix(3): invalid number representation: \"12x\""},
        {"   ", 3, "scanner: readIntFix(3): invalid number representation: \"   \""},
        {"+ 5", 3, "scanner: readIntFix(3): invalid number representation: \"+ 5\""},
        // 0xA0 is a blank in some locales, never here.
        {"\2405", 2, "scanner: readIntFix(2): invalid number representation: \"\2405\""},
        {"2147483648", 10, "scanner: readIntFix(10): invalid number representation: \"2147483648\""},
        {"123456789012345678901234", 19, "scanner: readIntFix(): digits = 19"},
        {"123", -1, "scanner: readIntFix(): digits = -1"},
    };
    for (const BadCase& c : bad)
    {
        SCOPED_TRACE(c.text);
        BufferScanner s(c.text);
        EXPECT_EQ(errorOf<Scanner::Error>([&] { s.readIntFix(c.n); }), c.message);
    }
    // The text does have 19 characters, so it is the count that is refused, and nothing may be
    // consumed before that.
    BufferScanner s("1234567890123456789");
    EXPECT_THROW(s.readIntFix(19), Scanner::Error);
    EXPECT_EQ(s.tell(), 0);
}

TEST(ScannerNumbers, ReadIntAndReadInt1)
{
    // readInt() passes over one leading character that starts no number: "x5" gives 5, but two
    // blanks are too many, as the bad cases show. readInt1() skips leading blanks and also takes
    // the character after the number: "  42;" ends at 5, and "1-2 " gives 1 with all four
    // characters taken.
    struct Case
    {
        const char* text;
        bool one; // readInt1 rather than readInt
        int value;
        int end;
    } cases[] = {
        {" 5", false, 5, 2},    {"x5", false, 5, 2},  {"-17;", false, -17, 3}, {"-2147483648", false, INT_MIN, 11},
        {"  42;", true, 42, 5}, {"1-2 ", true, 1, 4}, {"\t+8", true, 8, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        BufferScanner s(c.text);
        EXPECT_EQ(c.one ? s.readInt1() : s.readInt(), c.value);
        EXPECT_EQ(s.tell(), c.end);
    }

    // The message ends with the text collected for the number. It is empty for "  5", where the
    // second blank comes before any digit. "+-1" is collected whole and then fails to convert.
    struct BadCase
    {
        const char* text;
        bool one;
        const char* message;
    } bad[] = {
        {"  5", false, "scanner: readInt(): error parsing "},
        {"2147483648", false, "scanner: readInt(): error parsing 2147483648"},
        {"-2147483649", true, "scanner: readInt(): error parsing -2147483649"},
        {"99999999999999999999", true, "scanner: readInt(): error parsing 99999999999999999999"},
        {"+-1", true, "scanner: readInt(): error parsing +-1"},
    };
    for (const BadCase& c : bad)
    {
        SCOPED_TRACE(c.text);
        BufferScanner s(c.text);
        EXPECT_EQ(errorOf<Scanner::Error>([&] { c.one ? s.readInt1() : s.readInt(); }), c.message);
    }
}

TEST(ScannerNumbers, ReadUnsigned)
{
    BufferScanner s("123abc");
    EXPECT_EQ(s.readUnsigned(), 123u);
    EXPECT_EQ(s.tell(), 3);
    BufferScanner max("4294967295");
    EXPECT_EQ(max.readUnsigned(), 4294967295u);
    // 4294967302 wraps to 6, but 10000000000 wraps to 1410065408, which is more than the
    // 1000000000 reached one digit earlier. Checking only whether the value got smaller would miss
    // the last case.
    for (const char* over : {"4294967296", "4294967302", "10000000000"})
    {
        SCOPED_TRACE(over);
        BufferScanner o(over);
        EXPECT_EQ(errorOf<Scanner::Error>([&] { o.readUnsigned(); }), "scanner: readUnsigned(): number out of range");
    }
    BufferScanner none("x1");
    EXPECT_EQ(errorOf<Scanner::Error>([&] { none.readUnsigned(); }), "scanner: readUnsigned(): no digits");
}

TEST(ScannerNumbers, NumberTextLengthLimit)
{
    // With one digit more than allowed, the length error has to come instead of the "error
    // parsing" of a number out of range.
    std::string digits(Scanner::MAX_TEXT_LENGTH + 1, '1');
    BufferScanner s(digits.c_str());
    EXPECT_EQ(errorOf<Scanner::Error>([&] { s.readInt(); }),
              "scanner: Line length is too long. Probably the file format is not correct.");
}

TEST(ScannerLines, AppendLineAndSkipLine)
{
    // "\r\n" is one line end, and so is a lone '\r' or '\n'. In "ab\n\rcd" readLine() finds two,
    // hence the empty line, while skipLine() takes "\n\r" together and ends at 4.
    struct Case
    {
        std::string text;
        std::vector<std::string> lines; // successive readLine results
        int skip_end;                   // position after one skipLine
    } cases[] = {
        {"ab\r\ncd", {"ab", "cd"}, 4},
        {"ab\rcd", {"ab", "cd"}, 3},
        {"ab\n\rcd", {"ab", "", "cd"}, 4},
        {"ab\n", {"ab"}, 3},
        {"\n", {""}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        BufferScanner s(c.text.c_str());
        Array<char> line;
        for (const std::string& expected : c.lines)
        {
            s.readLine(line, false);
            EXPECT_EQ(bytesOf(line), expected);
        }
        // A line end that closes the text starts no further empty line, so "ab\n" gives one line.
        EXPECT_TRUE(s.isEOF());
        EXPECT_EQ(errorOf<Scanner::Error>([&] { s.readLine(line, true); }), "scanner: appendLine(): end of stream");

        BufferScanner k(c.text.c_str());
        EXPECT_TRUE(k.skipLine());
        EXPECT_EQ(k.tell(), c.skip_end);
    }

    // Without a line end skipLine() returns false, yet it still moves to the end.
    BufferScanner no_end("abc");
    EXPECT_FALSE(no_end.skipLine());
    EXPECT_TRUE(no_end.isEOF());
    EXPECT_FALSE(no_end.skipLine());

    // appendLine drops the zeros it finds at the end, then adds one.
    BufferScanner s("cd\nef");
    Array<char> out;
    out.copy("ab\0\0", 4);
    s.appendLine(out, true);
    EXPECT_EQ(bytesOf(out), std::string("abcd\0", 5));
}

TEST(ScannerLines, LineLengthLimit)
{
    // The limit is inclusive: MAX_TEXT_LENGTH characters fit, and the line end does not count. One
    // character more, below, is refused.
    std::string line(Scanner::MAX_TEXT_LENGTH, 'a');
    std::string fits_text = line + "\n";
    BufferScanner fits(fits_text.c_str());
    Array<char> out;
    fits.readLine(out, false);
    EXPECT_EQ(out.size(), Scanner::MAX_TEXT_LENGTH);

    std::string over_text = line + "a";
    BufferScanner over(over_text.c_str());
    EXPECT_EQ(errorOf<Scanner::Error>([&] { over.readLine(out, true); }),
              "scanner: Line length is too long. Probably the file format is not correct.");

    // What the array held before counts.
    BufferScanner ab("ab");
    // MAX_TEXT_LENGTH - 1 characters and the two of "ab" make one too many. The fill matters,
    // because appendLine() drops zeros at the end and they would not count.
    out.clear_resize(Scanner::MAX_TEXT_LENGTH - 1);
    out.fill('z');
    EXPECT_THROW(ab.appendLine(out, false), Scanner::Error);
}

TEST(ScannerWords, ReadWordAndSkipping)
{
    BufferScanner s("abc,def ghi");
    Array<char> word;
    // The word ends at a blank or at a character of the given set, which stays unread, and a zero
    // is added to the array. With a null set, as below, blanks alone end it.
    s.readWord(word, ",;");
    EXPECT_EQ(bytesOf(word), std::string("abc\0", 4));
    EXPECT_EQ(s.lookNext(), ',');
    s.skip(1);
    s.readWord(word, nullptr);
    EXPECT_EQ(bytesOf(word), std::string("def\0", 4));
    s.skipSpace();
    s.readWord(word, nullptr);
    EXPECT_EQ(bytesOf(word), std::string("ghi\0", 4));
    EXPECT_EQ(errorOf<Scanner::Error>([&] { s.readWord(word, nullptr); }), "scanner: readWord(): end of stream");

    // 0xff belongs to the word and is not taken for the end. Size 4 is three bytes and the added
    // zero; the blank at 3 stays unread.
    BufferScanner ff("\x61\xff\x62\x20", 4);
    ff.readWord(word, nullptr);
    EXPECT_EQ(word.size(), 4);
    EXPECT_EQ(ff.tell(), 3);

    // 0xA0 is no blank, whatever the locale.
    BufferScanner nbsp(" \t\r\n\v\f\xa0x");
    nbsp.skipSpace();
    EXPECT_EQ(nbsp.tell(), 6);

    BufferScanner until("abc;d");
    // The search stops on the character it finds without taking it, and at the end of the data if
    // there is none.
    until.skipUntil(";,");
    EXPECT_EQ(until.tell(), 3);
    until.skipUntil("q");
    EXPECT_TRUE(until.isEOF());
    BufferScanner zero("ab\0c", 4);
    // A zero byte stops the search as well, although the set does not name it.
    zero.skipUntil("q");
    EXPECT_EQ(zero.tell(), 2);
}

TEST(ScannerWords, IsSingleLine)
{
    struct Case
    {
        const char* text;
        bool single;
    } cases[] = {{"abc", true}, {"abc\n", true}, {"abc\r\n", true}, {"abc\nd", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        BufferScanner s(c.text);
        // Starting at 1 shows that the check puts the old position back rather than going to 0. A
        // line end makes a second line only when something follows it.
        s.skip(1);
        EXPECT_EQ(Scanner::isSingleLine(s), c.single);
        EXPECT_EQ(s.tell(), 1);
    }
}

TEST(ScannerWords, FindWord)
{
    // In "xxabababc" four characters of "ababc" match from 2, then 'a' comes instead of 'c'. The
    // search has to keep the last two as a new start to find the match at 4. Octal escapes are
    // used because a hex one would take the 'b' as a digit.
    struct Case
    {
        const char* text;
        const char* word;
        bool ignore_case;
        int found_at; // -1: not found, position unchanged
    } cases[] = {
        {"aab", "ab", false, 1},
        {"aab", "AB", true, 1},
        {"aab", "AB", false, -1},
        {"xxabababc", "ababc", false, 4},
        {"aaAb", "aAb", true, 1},
        {"ab", "abc", false, -1},
        // Only ASCII letters fold: 0xC0 and 0xE0 stay different.
        {"\300b", "\340b", true, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.word);
        BufferScanner s(c.text);
        bool found = c.ignore_case ? s.findWordIgnoreCase(c.word) : s.findWord(c.word);
        EXPECT_EQ(found, c.found_at >= 0);
        // After a match the position is on its first character, not behind it.
        EXPECT_EQ(s.tell(), c.found_at >= 0 ? c.found_at : 0);
    }

    ReusableObjArray<Array<char>> words;
    // In "xabcd" both "bc" and "abc" end on the 'c' at 3, before "cd" ends at 4. Index 1 wins over
    // 2, so the position is 2, where "bc" begins, although "abc" begins earlier.
    words.push().copy("cd", 2);
    words.push().copy("bc", 2);
    words.push().copy("abc", 3);
    BufferScanner s("xabcd");
    // Matches ending first win; on the same character the lowest index.
    EXPECT_EQ(s.findWord(words), 1);
    EXPECT_EQ(s.tell(), 2);
    BufferScanner none("xyz");
    // Moving off 0 shows that a failed search keeps the position.
    none.skip(1);
    EXPECT_EQ(none.findWordIgnoreCase(words), -1);
    EXPECT_EQ(none.tell(), 1);
    EXPECT_EQ(none.findWord(words), -1);

    Array<char> w;
    Array<int> pi;
    w.copy("abab", 4);
    Scanner::_prefixFunction(w, pi);
    // Entry i is the length of the longest proper prefix that also ends at i: at 3, "abab" ends in
    // its own prefix "ab", hence 2.
    EXPECT_EQ(std::vector<int>(pi.ptr(), pi.ptr() + pi.size()), (std::vector<int>{0, 0, 1, 2}));
}
