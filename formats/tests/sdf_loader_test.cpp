// Tests of SdfLoader: record splitting, data items, random access, gzip input
// and the size limit.
#include "formats/sdf_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/expect_error.h"
#include "io/gzip_output.h"
#include "io/output.h"

using namespace tarvic;

namespace
{

const char* const SIZE_MESSAGE =
    "SDF loader: data size exceeded the acceptable size 10485760 bytes, Please check for correct file format";

// A molfile of one atom whose header name line is empty, as many tools write
// it: the record starts with white space.
std::string molfile(const std::string& program)
{
    return "\n" + program + "\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
                            "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                            "M  END\n";
}

std::string gzip(const std::string& text)
{
    Array<char> packed;
    {
        ArrayOutput target(packed);
        GZipOutput out(target, 6);
        out.write(text.data(), (int)text.size());
    }
    return std::string(packed.ptr(), packed.size());
}

std::string dataOf(const SdfLoader& loader)
{
    return std::string(loader.data.ptr(), loader.data.size());
}

// Every record of the input, read with isEOF / readNext.
std::vector<std::string> readAll(const std::string& input)
{
    BufferScanner scanner(input.data(), (int)input.size());
    SdfLoader loader(scanner);
    std::vector<std::string> records;
    while (!loader.isEOF())
    {
        loader.readNext();
        records.push_back(dataOf(loader));
    }
    return records;
}

// Three records; the last has no closing "$$$$".
const std::string THREE = molfile("  first") + "> <NAME>\nalpha\n\n$$$$\n" + molfile("  second") +
                          "> <NAME>\nbeta\n\n$$$$\n" + molfile("  third") + "> <NAME>\ngamma\n";

} // namespace

TEST(SdfLoader, ReadsRecordsPlainAndGzip)
{
    const std::string inputs[] = {THREE, gzip(THREE)};
    for (const std::string& input : inputs)
    {
        SCOPED_TRACE(input == THREE ? "plain" : "gzip");
        BufferScanner scanner(input.data(), (int)input.size());
        SdfLoader loader(scanner);
        const char* names[] = {"alpha", "beta", "gamma"};
        const char* programs[] = {"  first", "  second", "  third"};
        EXPECT_EQ(0, loader.currentNumber());
        for (int i = 0; i < 3; i++)
        {
            ASSERT_FALSE(loader.isEOF());
            loader.readNext();
            EXPECT_EQ(i + 1, loader.currentNumber());
            EXPECT_STREQ(names[i], loader.properties.at("NAME"));
            std::string item = std::string("> <NAME>\n") + names[i] + "\n";
            // The empty line after a value is in the text too, except where
            // the input ends with the value.
            if (i < 2)
                item += "\n";
            EXPECT_EQ(molfile(programs[i]) + item, dataOf(loader));
        }
        EXPECT_TRUE(loader.isEOF());
        EXPECT_TARVIC_ERROR(loader.readNext(), Exception, "SDF loader: end of stream");
    }
}

TEST(SdfLoader, CountThenReadNextContinues)
{
    BufferScanner scanner(THREE.data(), (int)THREE.size());
    SdfLoader loader(scanner);
    loader.readNext();
    EXPECT_EQ(3, loader.count());
    EXPECT_EQ(1, loader.currentNumber());
    loader.readNext();
    EXPECT_STREQ("beta", loader.properties.at("NAME"));
    EXPECT_EQ(3, loader.count());
    loader.readNext();
    EXPECT_STREQ("gamma", loader.properties.at("NAME"));
}

// isEOF moves the white space before a record into the loader; count must
// come back in front of it, or the next record loses its empty name line.
TEST(SdfLoader, CountAfterIsEofKeepsTheNextRecordWhole)
{
    std::vector<std::string> expected = readAll(THREE);
    ASSERT_EQ(3u, expected.size());

    BufferScanner scanner(THREE.data(), (int)THREE.size());
    SdfLoader loader(scanner);
    loader.readNext();
    ASSERT_FALSE(loader.isEOF());
    EXPECT_EQ(3, loader.count());
    loader.readNext();
    EXPECT_EQ(expected[1], dataOf(loader));
}

TEST(SdfLoader, ReadAt)
{
    std::vector<std::string> expected = readAll(THREE);
    BufferScanner scanner(THREE.data(), (int)THREE.size());
    SdfLoader loader(scanner);

    loader.readAt(2); // beyond the records seen so far
    EXPECT_EQ(3, loader.currentNumber());
    EXPECT_STREQ("gamma", loader.properties.at("NAME"));
    loader.readAt(1);
    EXPECT_EQ(2, loader.currentNumber());
    EXPECT_STREQ("beta", loader.properties.at("NAME"));
    loader.readAt(0);
    EXPECT_EQ(expected[0], dataOf(loader));
    EXPECT_EQ(3, loader.count());

    EXPECT_TARVIC_ERROR(loader.readAt(3), Exception, "SDF loader: No such record index: 3");
    EXPECT_TARVIC_ERROR(loader.readAt(-1), Exception, "SDF loader: No such record index: -1");
    loader.readAt(1);
    EXPECT_STREQ("beta", loader.properties.at("NAME"));

    // Blank lines after the last "$$$$" are no further record.
    BufferScanner blank_tail("a\n$$$$\nb\n$$$$\n\n\n");
    SdfLoader tail_loader(blank_tail);
    tail_loader.readNext();
    tail_loader.readNext();
    EXPECT_TARVIC_ERROR(tail_loader.readAt(2), Exception, "SDF loader: No such record index: 2");
    EXPECT_EQ(2, tail_loader.count());
}

TEST(SdfLoader, RandomAccessOverGzipFailsOnSeek)
{
    const std::string input = gzip(THREE);
    BufferScanner scanner(input.data(), (int)input.size());
    SdfLoader loader(scanner);
    loader.readNext();
    EXPECT_TARVIC_ERROR(loader.readAt(0), Exception, "GZip scanner: not implemented");
}

TEST(SdfLoader, RecordText)
{
    struct Case
    {
        const char* input;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        // "$$$$" right after "M  END": the text ends with that line.
        {"a\nM  END\n$$$$\n", {"a\nM  END\n"}},
        // An empty last line is dropped, inner empty lines stay.
        {"a\n\n\nb\n\n$$$$\n", {"a\n\n\nb\n"}},
        // Blank lines between records are the front of the next one.
        {"a\n$$$$\n\n  \nb\n$$$$\n\n", {"a\n", "\n  \nb\n"}},
        // No "$$$$" at the end: the last line is in the text once.
        {"a\nb", {"a\nb\n"}},
        // Line ends CR LF and lone CR.
        {"a\r\nb\rc\r\n$$$$\r\nd\r\n", {"a\nb\nc\n", "d\n"}},
        // Only white space: no record.
        {" \n\t\n", {}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(c.records, readAll(c.input));
    }
}

TEST(SdfLoader, DataItems)
{
    struct Case
    {
        const char* input;
        std::vector<std::pair<std::string, std::string>> items;
    };
    const Case cases[] = {
        {"M  END\n> <NAME>\na\nb\n\n$$$$\n", {{"NAME", "a\nb"}}},
        // Text after the brackets, such as a registry number.
        {"M  END\n>  <MW> (MFCD0001)\n46.07\n\n$$$$\n", {{"MW", "46.07"}}},
        // An empty name or no bracket pair gives no item.
        {"M  END\n> <>\nx\n\n> no name\ny\n\n> <open\nz\n\n$$$$\n", {}},
        // An empty first value line is an empty value.
        {"M  END\n> <E>\n\n> <F>\nf\n\n$$$$\n", {{"E", ""}, {"F", "f"}}},
        // A repeated name keeps its place and takes the last value.
        {"M  END\n> <A>\n1\n\n> <B>\n2\n\n> <A>\n3\n\n$$$$\n", {{"A", "3"}, {"B", "2"}}},
        // The input may end inside a value.
        {"M  END\n> <A>\nlast\nline", {{"A", "last\nline"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        BufferScanner scanner(c.input);
        SdfLoader loader(scanner);
        loader.readNext();
        std::vector<std::pair<std::string, std::string>> items;
        for (int i : loader.properties.elements())
            items.emplace_back(loader.properties.key(i), loader.properties.value(i));
        EXPECT_EQ(c.items, items);
        EXPECT_TRUE(loader.isEOF());
    }

    // The text keeps the items as they stand.
    BufferScanner scanner("M  END\n> <NAME>\na\nb\n\n> <>\nx\n$$$$\n");
    SdfLoader loader(scanner);
    loader.readNext();
    EXPECT_EQ("M  END\n> <NAME>\na\nb\n\n> <>\nx\n", dataOf(loader));

    // A header on the last line has no value line.
    BufferScanner truncated("M  END\n> <A>");
    SdfLoader failing(truncated);
    EXPECT_TARVIC_ERROR(failing.readNext(), Exception, "scanner: appendLine(): end of stream");
}

TEST(SdfLoader, SizeLimit)
{
    // 10240 lines of 1024 bytes with their "\n": exactly the limit.
    const std::string line = std::string(1023, 'x') + "\n";
    std::string exact;
    for (int i = 0; i < 10240; i++)
        exact += line;

    std::string item;
    for (int i = 0; i < 11 * 1024; i++)
        item += line;

    struct Case
    {
        const char* what;
        std::string input;
        bool fails;
    };
    const Case cases[] = {
        {"text of exactly the limit", exact + "$$$$\n", false},
        {"one byte more", "y" + exact + "$$$$\n", true},
        {"11 MiB of record text", item + "$$$$\n", true},
        {"11 MiB value", "M  END\n> <BIG>\n" + item + "\n$$$$\n", true},
        {"11 MiB of lines without an item name", "M  END\n> none\n" + item + "$$$$\n", true},
        {"11 MiB of empty lines in the text", "a\n" + std::string(11 << 20, '\n') + "b\n$$$$\n", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BufferScanner scanner(c.input.data(), (int)c.input.size());
        SdfLoader loader(scanner);
        if (c.fails)
            EXPECT_TARVIC_ERROR(loader.readNext(), Exception, SIZE_MESSAGE);
        else
        {
            loader.readNext();
            EXPECT_EQ(exact, dataOf(loader));
        }
    }
}

// isEOF holds the white space it skips for the next record; past the limit it
// keeps no more, and the record after it fails on its size.
TEST(SdfLoader, BlankLinesBeforeARecordAreBounded)
{
    const std::string input = "a\n$$$$\n" + std::string(11 << 20, '\n') + std::string(1000, ' ') + "b\n$$$$\n";
    BufferScanner scanner(input.data(), (int)input.size());
    SdfLoader loader(scanner);
    loader.readNext();
    ASSERT_FALSE(loader.isEOF());
    EXPECT_TARVIC_ERROR(loader.readNext(), Exception, SIZE_MESSAGE);
    EXPECT_LE(loader.data.size(), SdfLoader::MAX_DATA_SIZE + 1);

    // At the end of the input the same white space is no record.
    const std::string tail = "a\n$$$$\n" + std::string(11 << 20, '\n');
    EXPECT_EQ(std::vector<std::string>{"a\n"}, readAll(tail));
}
