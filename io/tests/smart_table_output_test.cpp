// Tests of the aligned table output.
#include "io/smart_table_output.h"

#include <gtest/gtest.h>

#include <string>

#include "io/tests/io_test_util.h"

using namespace tarvic;

namespace
{

// A table over an array, printed by flush().
struct Table
{
    explicit Table(bool aligned = true) : out(text), table(out, aligned)
    {
    }
    std::string printed()
    {
        // Rows are held back until the flush, since a column's width depends on the cells below as
        // well as above.
        table.flush();
        return bytesOf(text);
    }
    // The order of these members matters: each is built on the one before it. Destruction runs in
    // reverse, so the table, whose destructor flushes, goes while out and text still exist.
    Array<char> text;
    ArrayOutput out;
    SmartTableOutput table;
};

} // namespace

TEST(SmartTableOutputTest, PrintsAlignedColumnsAndRules)
{
    struct Case
    {
        const char* what;
        const char* format;
        const char* rows;
        bool rule; // a rule after the rows
        // In the first case the widest cells are ab and yyyy. With a space on either side the
        // columns take 2 + 2 = 4 and 4 + 2 = 6 characters, which is also the number of dashes in
        // the rule.
        const char* printed;
    } cases[] = {
        {"worked example", "|l|r|", "ab\tc\nx\tyyyy\n", true, "| ab |    c |\n| x  | yyyy |\n|----|------|\n"},
        {"centring", "c", "abcd\nx", false, " abcd \n  x   \n"},
        {"text after the last line feed", "l l", "a\tb\nlast\tz", false, " a      b \n last   z \n"},
        // "statistics" makes each spanned column 10 / 2 + 1 + 2 = 8 wide.
        {"span", "|l|2c|", "name\tstatistics\t\nx\ty\t\n", true,
         "| name |   statistics   |\n| x    |       y        |\n|------|----------------|\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Table t;
        t.table.setLineFormat(c.format);
        t.table.writeString(c.rows);
        if (c.rule)
            t.table.printHLine();
        EXPECT_EQ(t.printed(), c.printed);
    }
}

TEST(SmartTableOutputTest, SpansShareTheirLengthAmongColumns)
{
    // "Statistics" (10) makes each of columns 1..5 10 / 5 + 1 + 2 = 5 wide,
    // "Session statistics" (18) each of columns 6..10 18 / 5 + 1 + 2 = 6.
    Table t;
    t.table.setLineFormat("|c|5c|5c|");
    t.table.printf("Name\tStatistics\t\t\t\t\tSession statistics\t\t\t\t\n");
    t.table.printHLine();
    // The new format governs the rows written from here on, while the header keeps its own. The
    // expected text shows both sharing one set of column widths.
    t.table.setLineFormat("|l|rrrrr|rrrrr|");
    t.table.printf("a\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\n");
    EXPECT_EQ(t.printed(), "| Name |       Statistics        |      Session statistics      |\n"
                           "|------|-------------------------|------------------------------|\n"
                           "| a    |   1    2    3    4    5 |    6     7     8     9    10 |\n");
}

TEST(SmartTableOutputTest, PassThroughWhenNotAligned)
{
    Table t(false);
    t.table.setLineFormat("|l|");
    t.table.writeString("a\tb\n");
    // The text has arrived before any flush, tabs included; the rule and the flush below then add
    // nothing.
    EXPECT_EQ(bytesOf(t.text), "a\tb\n");
    t.table.printHLine();
    t.table.flush();
    EXPECT_EQ(bytesOf(t.text), "a\tb\n");
}

TEST(SmartTableOutputTest, Errors)
{
    for (bool aligned : {true, false})
    {
        SCOPED_TRACE(aligned);
        Table t(aligned);
        EXPECT_EQ(errorOf<SmartTableOutput::Error>([&] { t.table.tell(); }),
                  "smart table output: tell is not supported");
        EXPECT_EQ(errorOf<SmartTableOutput::Error>([&] { t.table.seek(0, 0); }),
                  "smart table output: seek is not supported");
    }

    // A line written before any format has none.
    Table unformatted;
    unformatted.table.writeString("a\n");
    // (The size is that of the reused scratch list of formats.)
    std::string message = errorOf<ArrayError>([&] { unformatted.table.flush(); });
    // rfind with start 0 can match only at the beginning, so this tests the prefix and leaves the
    // size open.
    EXPECT_EQ(message.rfind("array: invalid index -1 (size=", 0), 0u) << message;
}

TEST(SmartTableOutputTest, DestructorFlushesOnce)
{
    Array<char> text;
    {
        ArrayOutput out(text);
        SmartTableOutput table(out, true);
        table.setLineFormat("l");
        table.writeString("one\n");
        table.flush();
        EXPECT_EQ(bytesOf(text), " one \n");
        // This line has no line feed and no flush after it. The destructor must finish and print
        // it, without printing the first line again.
        table.writeString("two");
    }
    EXPECT_EQ(bytesOf(text), " one \n two \n");
}
