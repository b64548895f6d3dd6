// Block parameters of screened scans and the option-text reader under them.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "base/tests/expect_error.h"
#include "pg_common/vorzo_pg_text_reader.h"
#include "pg_core/vorzo_pg_block_parameters.h"

using namespace tarvic;

namespace
{
struct Outcome
{
    std::string options;
    int begin;
    int end;
    std::string error;
};

Outcome parse(const char* text, int sections)
{
    Array<char> options;
    options.readString(text, true);
    Outcome out{"", 0, sections, ""};
    try
    {
        vorzo_pg::parseBlockParameters(options, sections, out.begin, out.end);
        out.options = options.ptr();
    }
    catch (Exception& e)
    {
        out.error = e.message();
    }
    return out;
}
} // namespace

TEST(BlockParameters, RangesAndOptionTexts)
{
    struct Case
    {
        const char* text;
        int sections;
        Outcome expected;
    } cases[] = {
        // Block parameters alone: the text handed on is empty.
        {"B_ID 2", 5, {"", 1, 2, ""}},
        {"  b_id 1  ", 1, {"", 0, 1, ""}},
        // Before a ';' everything after it goes on unchanged, blank included.
        {"B_ID 1; TAU R1", 3, {" TAU R1", 0, 1, ""}},
        {"b_id 3 b_count 4;", 10, {"", 5, 7, ""}},
        {"B_ID 1 B_COUNT 4;x", 10, {"x", 0, 2, ""}},
        {"B_ID 2 B_COUNT 4;", 10, {"", 2, 5, ""}},
        {"B_ID 4 B_COUNT 4;", 10, {"", 7, 10, ""}},
        // A key given twice keeps its last value.
        {"B_ID 1 B_ID 2;", 3, {"", 1, 2, ""}},
        // A count without a number keeps the full range.
        {"B_COUNT 2;", 7, {"", 0, 7, ""}},
        {";AFF", 2, {"AFF", 0, 2, ""}},
        {"", 4, {"", 0, 4, ""}},
        // Without a ';' any other word makes the whole text an option text,
        // also after a key that was read.
        {"TAU R1", 4, {"TAU R1", 0, 4, ""}},
        {"B_ID 2 TAU", 4, {"B_ID 2 TAU", 0, 4, ""}},
        // Errors.
        {"B_ID 0;", 1, {"", 0, 0, "vorzo: B_ID should be a positive value: 0"}},
        {"B_ID 0", 1, {"", 0, 0, "vorzo: B_ID should be a positive value: 0"}},
        {"B_COUNT -1;", 1, {"", 0, 0, "vorzo: B_COUNT should be a positive value: -1"}},
        {"foo;", 1, {"", 0, 0, "vorzo: unknown block type: foo"}},
        {"B_ID 2", 1, {"", 0, 0, "vorzo: B_ID 2 can not be greater then maximum block count 1"}},
        {"B_ID 6", 5, {"", 0, 0, "vorzo: B_ID 6 can not be greater then maximum block count 5"}},
        {"B_ID 1 B_COUNT 3;", 2, {"", 0, 0, "vorzo: B_COUNT 3 can not be greater then maximum block count 2"}},
        {"B_ID 3 B_COUNT 2;", 2, {"", 0, 0, "vorzo: B_ID 3 can not be greater then B_COUNT 2"}},
        // A number that does not parse is quoted up to the next blank or ';'.
        {"B_ID;", 2, {"", 0, 0, "scanner: readInt(): error parsing \"\""}},
        {"B_ID abc;", 2, {"", 0, 0, "scanner: readInt(): error parsing \"abc\""}},
        {"B_ID + B_COUNT 2;", 2, {"", 0, 0, "scanner: readInt(): error parsing \"+\""}},
        {"B_ID 99999999999;", 2, {"", 0, 0, "scanner: readInt(): error parsing \"99999999999\""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("text '") + c.text + "' over " + std::to_string(c.sections) + " sections");
        Outcome got = parse(c.text, c.sections);
        EXPECT_EQ(c.expected.error, got.error);
        if (c.expected.error.empty())
        {
            EXPECT_EQ(c.expected.options, got.options);
            EXPECT_EQ(c.expected.begin, got.begin);
            EXPECT_EQ(c.expected.end, got.end);
        }
    }
}

// The shares of one block count tile the sections without gap or overlap.
TEST(BlockParameters, SharesTileTheSections)
{
    for (int sections : {1, 2, 3, 10, 17, 20000})
        for (int count = 1; count <= sections && count <= 40; count++)
        {
            int expected_begin = 0;
            for (int id = 1; id <= count; id++)
            {
                std::string text = "B_ID " + std::to_string(id) + " B_COUNT " + std::to_string(count) + ";";
                Outcome got = parse(text.c_str(), sections);
                ASSERT_EQ("", got.error) << text << " over " << sections;
                EXPECT_EQ(expected_begin, got.begin) << text << " over " << sections;
                EXPECT_LE(got.begin, got.end);
                expected_begin = got.end;
            }
            EXPECT_EQ(sections, expected_begin) << "count " << count << " over " << sections;
        }
}

TEST(TextReader, Numbers)
{
    struct Case
    {
        const char* text;
        float value;
        const char* error;
        int next; // the byte left after the number, -1 at the end
    } cases[] = {
        {"50", 50, nullptr, -1},
        {"  46.5 g/mol", 46.5f, nullptr, ' '},
        {"-1.25", -1.25f, nullptr, -1},
        {"1e2", 100, nullptr, -1},
        {".5", 0.5f, nullptr, -1},
        // What did not parse is quoted from the number to the next blank,
        // cut after 40 bytes.
        {"abc", 0, "scanner: readFloat(): error parsing \"abc\"", 'a'},
        {"", 0, "scanner: readFloat(): error parsing \"\"", -1},
        {"   ", 0, "scanner: readFloat(): error parsing \"\"", -1},
        {" x1 g", 0, "scanner: readFloat(): error parsing \"x1\"", 'x'},
        {"1.2.3", 0, "scanner: readFloat(): error parsing \"1.2.3\"", '.'},
        {"+-1", 0, "scanner: readFloat(): error parsing \"+-1\"", '-'},
        {"5e", 0, "scanner: readFloat(): error parsing \"5e\"", -1},
        {"5ex", 0, "scanner: readFloat(): error parsing \"5ex\"", -1},
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", 0,
         "scanner: readFloat(): error parsing \"abcdefghijklmnopqrstuvwxyzabcdefghijklmn...\"", 'a'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        VorzoPgTextReader reader(c.text, (int)strlen(c.text));
        try
        {
            float value = reader.readFloat();
            EXPECT_EQ(nullptr, c.error);
            EXPECT_FLOAT_EQ(c.value, value);
            EXPECT_EQ(c.next, reader.lookNext());
        }
        catch (Exception& e)
        {
            ASSERT_NE(nullptr, c.error);
            EXPECT_STREQ(c.error, e.message());
        }
    }
}

// A mass bound is its whole text: one decimal number, blanks around it;
// a number followed by anything else is refused, not read by its start.
TEST(TextReader, MassBoundIsOneWholeNumber)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* text;
        float value;
    } accepted[] = {
        {"94.5", 94.5f}, {" \t94.5\n ", 94.5f}, {"+94", 94}, {"-1.25", -1.25f}, {".5", 0.5f}, {"5.", 5},
        {"1e2", 100}, {"1E+2", 100}, {"25e-1", 2.5f}, {"1e999", inf}, {"-1e999", -inf}, {"0", 0},
    };
    for (const auto& c : accepted)
    {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(c.value, VorzoPgTextReader::readMassBound(c.text));
    }
    const char* const refused[] = {
        // Nothing, or no number.
        "", " ", ".", "+", "e2", "nan", "inf", "-infinity", "0x10",
        // A number followed by more.
        "94,5", "94abc", "94.5 g/mol", "5 5", "1.2.3", "1-2", "9\xff",
        // Signs and exponents out of place.
        "+-1", "- 5", "1e", "1e+", "1e 2", "1ex2", "1e99999999999",
    };
    for (const char* text : refused)
    {
        SCOPED_TRACE(text);
        std::string message = std::string("vorzo: mass bound must be a decimal number: '") + text + "'";
        EXPECT_TARVIC_ERROR(VorzoPgTextReader::readMassBound(text), Exception, message.c_str());
    }
    // A long text is shown by its start.
    std::string digits(100, '7');
    digits += "x";
    std::string cut = "vorzo: mass bound must be a decimal number: '" + digits.substr(0, 64) + "...'";
    EXPECT_TARVIC_ERROR(VorzoPgTextReader::readMassBound(digits.c_str()), Exception, cut.c_str());
}

// As the toolkit's scanner: the first byte is taken whatever it is.
TEST(TextReader, IntegerTakesItsFirstByte)
{
    VorzoPgTextReader reader("x5 7", 4);
    EXPECT_EQ(5, reader.readInt());
    reader.skipSpace();
    EXPECT_EQ(7, reader.readInt());
    EXPECT_TRUE(reader.isEOF());
}
