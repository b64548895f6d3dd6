// Tests of RdfLoader: record splitting, registry numbers, data items, random
// access, gzip input and the size limit.
#include "formats/rdf_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/expect_error.h"
#include "io/gzip_output.h"
#include "io/output.h"

using namespace tarvic;

namespace
{

// Feeds short RDF texts to RdfLoader and compares the text and data items it exposes after a read
// with expected records. The helpers copy the loader's public data and properties into plain
// values, and readAll runs the isEOF and readNext loop over a whole input. RDFILE and
// RDFILE_RECORDS describe the same three records and serve both the sequential and the random
// access tests, so they must change together. Their order matters too, since both are built from
// MOL during start-up.
const char* const SIZE_MESSAGE =
    "RDF loader: data size exceeded the acceptable size 104857600 bytes, Please check for correct file format";

typedef std::vector<std::pair<std::string, std::string>> Items;

std::string gzip(const std::string& text)
{
    Array<char> packed;
    {
        // The inner block destroys out and then target before packed is read, so whatever the
        // compressor writes on destruction is in the returned string.
        ArrayOutput target(packed);
        GZipOutput out(target, 6);
        out.write(text.data(), (int)text.size());
    }
    return std::string(packed.ptr(), packed.size());
}

std::string dataOf(const RdfLoader& loader)
{
    return std::string(loader.data.ptr(), loader.data.size());
}

Items itemsOf(const RdfLoader& loader)
{
    Items items;
    // Items are taken in the order of elements(), so comparing two lists checks the order of the
    // names as well as their values.
    for (int i : loader.properties.elements())
        items.emplace_back(loader.properties.key(i), loader.properties.value(i));
    return items;
}

// Holds copies of the loader's fields, because the next readNext refills them.
struct Record
{
    std::string data;
    Items items;

    bool operator==(const Record& other) const
    {
        return data == other.data && items == other.items;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Record.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Record& r, std::ostream* os)
{
    *os << "data \"" << r.data << "\", " << r.items.size() << " items";
    for (const auto& item : r.items)
        *os << " [" << item.first << "=" << item.second << "]";
}

// Asks isEOF before each read, since readNext throws at the end of the input. An input without
// records gives an empty list.
std::vector<Record> readAll(const std::string& input)
{
    BufferScanner scanner(input.data(), (int)input.size());
    RdfLoader loader(scanner);
    std::vector<Record> records;
    while (!loader.isEOF())
    {
        loader.readNext();
        records.push_back({dataOf(loader), itemsOf(loader)});
    }
    return records;
}

// The text starts with an empty name line, so a loader that trimmed white space before a record
// would fail the comparison.
const std::string MOL = "\n  program\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n";

// The lines before the first "$MFMT" belong to no record. The value of NAME runs over two lines,
// while "$DATUM" with nothing after it gives an empty value and its next line is lost. In the last
// record "$MEREG 55" on its own line is taken as a registry number, not as text.
const std::string RDFILE = "$RDFILE 1\n"
                           "$DATM    12/21/26 17:00\n"
                           "$MFMT $MIREG 123\n" +
                           MOL +
                           "$DTYPE NAME\n"
                           "$DATUM first\n"
                           "second\n"
                           "$DTYPE EMPTY\n"
                           "$DATUM\n"
                           "dropped\n"
                           "$MFMT $MEREG ext-7\n" +
                           MOL +
                           "$DTYPE X\n"
                           "dropped before the value\n"
                           "$DATUM   y\n"
                           "$RFMT $RIREG 9 $REREG R9\n"
                           "$RXN\n"
                           "$MEREG 55\n";

// The last record expects 55 as its external number, so the R9 of its header must not survive.
const std::vector<Record> RDFILE_RECORDS = {
    {MOL, {{"internal-regno", "123"}, {"NAME", "first\nsecond"}, {"EMPTY", ""}}},
    {MOL, {{"external-regno", "ext-7"}, {"X", "y"}}},
    {"$RXN\n", {{"internal-regno", "9"}, {"external-regno", "55"}}},
};

} // namespace

TEST(RdfLoader, ReadsRecordsPlainAndGzip)
{
    EXPECT_EQ(RDFILE_RECORDS, readAll(RDFILE));
    EXPECT_EQ(RDFILE_RECORDS, readAll(gzip(RDFILE)));

    BufferScanner scanner(RDFILE.data(), (int)RDFILE.size());
    RdfLoader loader(scanner);
    // The number counts records read: 0 before the first read, then 1, 2 and 3.
    EXPECT_EQ(0, loader.currentNumber());
    for (int i = 0; i < 3; i++)
    {
        loader.readNext();
        EXPECT_EQ(i + 1, loader.currentNumber());
    }
    EXPECT_TRUE(loader.isEOF());
    EXPECT_TARVIC_ERROR(loader.readNext(), Exception, "RDF loader: end of stream");
}

TEST(RdfLoader, RecordShapes)
{
    struct Case
    {
        const char* input;
        // An empty list means that isEOF is true before anything is read.
        std::vector<Record> records;
    };
    const Case cases[] = {
        // A line of the body that begins with another word stays text.
        {"$MFMT\nname $MIREG 5\n", {{"name $MIREG 5\n", {}}}},
        // "$DATUM" before any "$DTYPE", and a "$DTYPE" without a name, set
        // nothing.
        {"$MFMT\nx\n$DTYPE\n$DATUM a\nb\n", {{"x\n", {}}}},
        // A repeated name keeps its place and takes the last value.
        {"$MFMT\nx\n$DTYPE A\n$DATUM 1\n$DTYPE B\n$DATUM 2\n$DTYPE A\n$DATUM 3\n",
         {{"x\n", {{"A", "3"}, {"B", "2"}}}}},
        // Empty lines of the body are text; the line ends may be CR LF.
        {"$MFMT\r\n\r\nx\r\n\r\n$MFMT\r\ny\r\n", {{"\nx\n\n", {}}, {"y\n", {}}}},
        // A header with nothing after it is a record of its own.
        {"$MFMT\nx\n$MFMT $MIREG 8\n", {{"x\n", {}}, {"", {{"internal-regno", "8"}}}}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(c.records, readAll(c.input));
    }

    // A registry keyword needs a word after it.
    BufferScanner scanner("$MFMT $MIREG  \nx\n");
    // Just spaces follow "$MIREG" on its line. The word is not sought on the next line, so "x"
    // does not stand in for it, and the scanner's own error comes through.
    RdfLoader loader(scanner);
    EXPECT_TARVIC_ERROR(loader.readNext(), Exception, "scanner: readWord(): end of stream");
}

TEST(RdfLoader, CountAndReadAtUseEachRecordsOwnHeader)
{
    BufferScanner scanner(RDFILE.data(), (int)RDFILE.size());
    RdfLoader loader(scanner);
    loader.readNext();
    // Counting runs ahead to the end of the input but must leave the current number and the
    // reading position alone, so the next readNext gives the second record.
    EXPECT_EQ(3, loader.count());
    EXPECT_EQ(1, loader.currentNumber());
    loader.readNext();
    EXPECT_EQ(RDFILE_RECORDS[1].items, itemsOf(loader));

    // The indexes go back, forward and back again. They start at 0 while currentNumber starts at
    // 1, so index 2 gives number 3.
    const int order[] = {0, 2, 1, 0};
    for (int index : order)
    {
        SCOPED_TRACE(index);
        loader.readAt(index);
        EXPECT_EQ(index + 1, loader.currentNumber());
        EXPECT_EQ(RDFILE_RECORDS[index], (Record{dataOf(loader), itemsOf(loader)}));
    }
    EXPECT_EQ(3, loader.count());
    EXPECT_TARVIC_ERROR(loader.readAt(3), Exception, "RDF loader: No such record index: 3");
    EXPECT_TARVIC_ERROR(loader.readAt(-1), Exception, "RDF loader: No such record index: -1");

    // From a fresh reader, beyond the records seen so far.
    BufferScanner again(RDFILE.data(), (int)RDFILE.size());
    RdfLoader fresh(again);
    // Nothing has been read or counted here, so the loader has to pass record 0 by itself. The
    // readNext after it continues with index 2.
    fresh.readAt(1);
    EXPECT_EQ(RDFILE_RECORDS[1], (Record{dataOf(fresh), itemsOf(fresh)}));
    fresh.readNext();
    EXPECT_EQ(RDFILE_RECORDS[2], (Record{dataOf(fresh), itemsOf(fresh)}));

    // A header-only last record counts as sequential reading finds it.
    BufferScanner short_file("$MFMT\nx\n$MFMT $MIREG 8\n");
    RdfLoader short_loader(short_file);
    short_loader.readNext();
    EXPECT_EQ(2, short_loader.count());
    short_loader.readAt(1);
    EXPECT_STREQ("8", short_loader.properties.at("internal-regno"));
}

TEST(RdfLoader, SizeLimit)
{
    // 102400 lines of 1024 bytes with their "\n" make exactly the limit.
    const std::string line = std::string(1023, 'x') + "\n";
    struct Case
    {
        const char* what;
        const char* head;
        int lines;
        const char* tail;
        bool fails;
    };
    // The "$MFMT" at the end of the first input starts another record and does not count towards
    // the size. In the second the text is just "x\n", so the limit is reached through the value:
    // 101 * 1024 lines of 1024 bytes are 105906176 bytes, above 104857600.
    const Case cases[] = {
        {"text of exactly the limit", "$MFMT\n", 102400, "$MFMT\n", false},
        {"101 MiB of continuation lines", "$MFMT\nx\n$DTYPE BIG\n$DATUM v\n", 101 * 1024, "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string input = c.head;
        input.reserve((size_t)c.lines * line.size() + 100);
        for (int i = 0; i < c.lines; i++)
            input += line;
        input += c.tail;

        BufferScanner scanner(input.data(), (int)input.size());
        RdfLoader loader(scanner);
        if (c.fails)
            EXPECT_TARVIC_ERROR(loader.readNext(), Exception, SIZE_MESSAGE);
        else
        {
            loader.readNext();
            EXPECT_EQ(RdfLoader::MAX_DATA_SIZE, loader.data.size());
        }
    }
}
