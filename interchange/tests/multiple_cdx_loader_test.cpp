// MultipleCdxLoader: records of reaction schemes and fragments in turn, by
// number and counted; the named values of object tags and texts; CDX
// strings and typed values; the errors and the nesting limit.
#include "interchange/multiple_cdx_loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "interchange/molecule_cdx_loader.h"
#include "interchange/tests/cdx_stream.h"
#include "io/scanner.h"
#include "molecule/molecule.h"

using namespace tarvic;
using cdx_test::CdxStream;

namespace
{

// CDX stores numbers low byte first, and a set top bit in a tag marks an object rather than a
// property.
const int FRAGMENT = 0x8003;
const int TEXT = 0x8006;
const int SCHEME = 0x800D;
const int OBJECT_TAG = 0x8011;

// Turns a thrown Exception into its message. A call that unexpectedly succeeds gives the marker
// text, so it shows up as a mismatch instead of passing unnoticed.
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

std::string bytesOf(MultipleCdxLoader& loader)
{
    // The size is passed because records contain zero bytes, at which a plain C string would stop.
    return std::string(loader.data.ptr(), loader.data.size());
}

std::string fragmentWith(int id, int element)
{
    return CdxStream().object(FRAGMENT, id).atom(id + 1, element).end().bytes;
}

// Header, document and page; a reaction scheme holding a fragment, then a
// fragment of its own, then a third fragment in a group.
const std::string SCHEME_RECORD = CdxStream().object(SCHEME, 10).raw(fragmentWith(20, 6)).end().bytes;
const std::string SECOND_RECORD = fragmentWith(30, 7);
const std::string THIRD_RECORD = fragmentWith(40, 8);
// Uses the three records above, which must be defined first: constants of one source file that are
// built at run time are initialised in order of definition. The three ends close the group, the
// page and the document; the raw records bring their own.
const std::string DOCUMENT = CdxStream()
                                 .header()
                                 .object(0x8000, 1)
                                 .prop(0x0100, "document property")
                                 .object(0x8001, 2)
                                 .raw(SCHEME_RECORD)
                                 .raw(SECOND_RECORD)
                                 .object(0x8002, 3)
                                 .raw(THIRD_RECORD)
                                 .end()
                                 .end()
                                 .end()
                                 .bytes;

// A fragment record whose object tag carries the given items.
std::string taggedFragment(const CdxStream& tag_items)
{
    // The first end closes the tag, the second the fragment.
    return CdxStream().object(FRAGMENT, 1).object(OBJECT_TAG, 2).raw(tag_items.bytes).end().end().bytes;
}

// The properties of the first record of the bytes, as "name=value" lines.
std::string propertiesOf(const std::string& bytes)
{
    BufferScanner scanner(bytes.data(), (int)bytes.size());
    MultipleCdxLoader loader(scanner);
    loader.readNext();
    std::string out;
    for (int i : loader.properties.elements())
        out += std::string(loader.properties.key(i)) + "=" + loader.properties.value(i) + "\n";
    return out;
}

} // namespace

TEST(MultipleCdxLoaderTest, ReadsRecordsInTurn)
{
    BufferScanner scanner(DOCUMENT.data(), (int)DOCUMENT.size());
    MultipleCdxLoader loader(scanner);
    const std::string records[] = {SCHEME_RECORD, SECOND_RECORD, THIRD_RECORD};
    const bool reactions[] = {true, false, false};
    for (int i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        ASSERT_FALSE(loader.isEOF());
        loader.readNext();
        EXPECT_EQ(records[i], bytesOf(loader));
        // The record starts with its own object tag, low byte first: 0x800D is stored as 0D 80.
        // The explicit lengths of 2 matter most for the closing zeros below, since a literal of
        // zero bytes would otherwise become an empty string and match anything.
        EXPECT_EQ(reactions[i] ? std::string("\x0D\x80", 2) : std::string("\x03\x80", 2), bytesOf(loader).substr(0, 2));
        EXPECT_EQ(std::string("\0\0", 2), bytesOf(loader).substr(bytesOf(loader).size() - 2));
        EXPECT_EQ(reactions[i], loader.isReaction());
        EXPECT_EQ(i + 1, loader.currentNumber());
    }
    // The zeros that close the group, the page and the document still follow here, but they hold
    // no record, so this already counts as the end.
    EXPECT_TRUE(loader.isEOF());
    EXPECT_EQ("multiple CDX loader: end of stream", errorOf([&] { loader.readNext(); }));

    // A fragment record is what the CDX reader reads.
    Molecule mol;
    // The failed readNext left the data alone: it is still the third record, the one with element
    // 8.
    BufferScanner record(loader.data);
    MoleculeCdxLoader(record).loadMolecule(mol);
    ASSERT_EQ(1, mol.vertexCount());
    EXPECT_EQ(8, mol.getAtomNumber(0));
}

TEST(MultipleCdxLoaderTest, CountAndRandomAccess)
{
    BufferScanner scanner(DOCUMENT.data(), (int)DOCUMENT.size());
    MultipleCdxLoader loader(scanner);
    loader.readNext();
    long long position = loader.tell();
    // Counting has to look through the rest of the input, then restore both the position and the
    // current number, so that the next readNext still gives the second record.
    EXPECT_EQ(3, loader.count());
    EXPECT_EQ(position, loader.tell());
    EXPECT_EQ(1, loader.currentNumber());
    loader.readNext();
    EXPECT_EQ(SECOND_RECORD, bytesOf(loader));

    // readAt counts from zero and currentNumber from one. Going back to a record already passed is
    // allowed.
    loader.readAt(0);
    EXPECT_EQ(SCHEME_RECORD, bytesOf(loader));
    EXPECT_TRUE(loader.isReaction());
    EXPECT_EQ(1, loader.currentNumber());
    loader.readAt(2);
    EXPECT_EQ(THIRD_RECORD, bytesOf(loader));
    EXPECT_EQ(3, loader.count());

    // The document's closing zeros follow the last record: looked at, they
    // hold none.
    EXPECT_EQ("multiple CDX loader: end of stream", errorOf([&] { loader.readAt(3); }));
    EXPECT_EQ("multiple CDX loader: No such record index: -1", errorOf([&] { loader.readAt(-1); }));

    // Read to the end of the input, a higher number has no record.
    std::string two = SECOND_RECORD + THIRD_RECORD;
    BufferScanner both(two.data(), (int)two.size());
    MultipleCdxLoader to_end(both);
    EXPECT_EQ(2, to_end.count());
    to_end.readAt(1);
    EXPECT_EQ("multiple CDX loader: No such record index: 2", errorOf([&] { to_end.readAt(2); }));

    // Straight to a record not read yet, on a fresh loader.
    BufferScanner again(DOCUMENT.data(), (int)DOCUMENT.size());
    MultipleCdxLoader jumper(again);
    jumper.readAt(1);
    EXPECT_EQ(SECOND_RECORD, bytesOf(jumper));
    EXPECT_EQ(2, jumper.currentNumber());
}

TEST(MultipleCdxLoaderTest, WhereNoRecordIsFound)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"header only", CdxStream().header().bytes},
        {"one byte", std::string("\x03", 1)},
        {"a fragment cut to its last byte", SECOND_RECORD.substr(0, 1)},
        {"objects and properties only", CdxStream().object(0x8001, 1).prop(0x0100, "x").end().bytes},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        BufferScanner scanner(c.second.data(), (int)c.second.size());
        MultipleCdxLoader loader(scanner);
        EXPECT_TRUE(loader.isEOF());
        EXPECT_EQ(0, loader.count());
        // The search for a record must put the position back even when it finds nothing.
        EXPECT_EQ(0, loader.tell());
    }
    // A record followed by one byte: that byte holds no record.
    std::string bytes = SECOND_RECORD + "\x01";
    BufferScanner scanner(bytes.data(), (int)bytes.size());
    MultipleCdxLoader loader(scanner);
    EXPECT_EQ(1, loader.count());
}

TEST(MultipleCdxLoaderTest, NamedValues)
{
    // As the cases show, 0x1500 or 0x0008 gives the name, while the value comes from 0x1501, from
    // 0x0700 or, typed by 0x0D00, from 0x0D05. Type 2 is read as a 32-bit integer, type 1 as a
    // double and type 3 as plain bytes. The double 0x3FF8000000000000 has exponent 0x3FF, which
    // scales by 1, and a fraction of one half, hence 1.5, written with six decimals.
    const std::vector<std::pair<const char*, std::pair<CdxStream, std::string>>> cases = {
        {"name with a nested text",
         {CdxStream().text(0x0008, "Name").object(TEXT, 3).text(0x0700, "aspirin", 1).end(), "Name=aspirin\n"}},
        {"typed integer", {CdxStream().text(0x1500, "count").prop16(0x0D00, 2).prop32(0x0D05, 42), "count=42\n"}},
        {"typed double",
         {CdxStream().text(0x1500, "mass").prop16(0x0D00, 1).prop(0x0D05, CdxStream::le(0x3FF8000000000000LL, 8)),
          "mass=1.500000\n"}},
        {"typed bytes", {CdxStream().text(0x1500, "raw").prop16(0x0D00, 3).prop(0x0D05, "a b"), "raw=a b\n"}},
        {"unknown value type", {CdxStream().text(0x1500, "odd").prop16(0x0D00, 9).prop(0x0D05, "zz"), "odd=\n"}},
        {"text value", {CdxStream().text(0x1500, "cas").text(0x1501, "50-78-2"), "cas=50-78-2\n"}},
        {"value before a text", {CdxStream().text(0x1500, "k").text(0x1501, "v").text(0x0700, "t"), "k=v\n"}},
        {"no name", {CdxStream().text(0x1501, "v"), ""}},
        {"short strings are empty", {CdxStream().prop(0x1500, "ab").text(0x1501, "v"), ""}},
        {"other objects skipped", {CdxStream().text(0x1500, "k").object(0x8004, 9).text(0x1501, "no").end(), "k=\n"}},
    };
    // A name without a usable value is still stored, with an empty value, but a value without a
    // name is dropped. A two-byte string property counts as empty and raises no error, although
    // its bytes "ab", taken as a count of style runs, would ask for 25185 of them. A 0x1501 value
    // is kept when a 0x0700 text comes after it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(c.second.second, propertiesOf(taggedFragment(c.second.first)));
    }

    // Properties keep their first order; a later value replaces an earlier.
    std::string two = CdxStream()
                          .object(FRAGMENT, 1)
                          .object(OBJECT_TAG, 2)
                          .text(0x1500, "b")
                          .text(0x1501, "1")
                          .end()
                          .object(OBJECT_TAG, 3)
                          .text(0x1500, "a")
                          .text(0x1501, "2")
                          .end()
                          .object(OBJECT_TAG, 4)
                          .text(0x1500, "b")
                          .text(0x1501, "3")
                          .end()
                          .end()
                          .bytes;
    EXPECT_EQ("b=3\na=2\n", propertiesOf(two));
}

TEST(MultipleCdxLoaderTest, LookAheadAddsTheNextRecordsValues)
{
    std::string bytes = taggedFragment(CdxStream().text(0x1500, "k").text(0x1501, "first")) +
                        CdxStream().object(SCHEME, 5).object(OBJECT_TAG, 6).text(0x1500, "j").text(0x1501, "next").end().end().bytes;
    BufferScanner scanner(bytes.data(), (int)bytes.size());
    MultipleCdxLoader loader(scanner);
    loader.readNext();
    // isEOF looks ahead to the next record, and this changes what the loader reports: isReaction
    // switches from the fragment just read to the scheme to come, and the scheme's values join
    // those already held. A caller that needs either for the current record must take them before
    // asking isEOF.
    EXPECT_FALSE(loader.isReaction());
    EXPECT_FALSE(loader.isEOF());
    EXPECT_TRUE(loader.isReaction());
    EXPECT_STREQ("first", loader.properties.at("k"));
    EXPECT_STREQ("next", loader.properties.at("j"));
    // Reading the record proper drops the values of the one before it.
    loader.readNext();
    EXPECT_FALSE(loader.properties.contains("k"));
}

TEST(MultipleCdxLoaderTest, Errors)
{
    // A text starts with a two-byte count of style runs of ten bytes each, so two runs need 22
    // bytes where the first case has 12. The count 0xFFFF must be taken as 65535 and not as -1,
    // which would slip past the length check. In the later cases a property announces nine bytes
    // and two follow; the message depends on whether the loader reads that property or skips it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Two style runs (20 bytes) in a property of 12 bytes.
        {taggedFragment(CdxStream().prop(0x1500, CdxStream::le(2, 2) + std::string(10, 'x'))),
         "multiple CDX loader: text property shorter than its style runs"},
        {taggedFragment(CdxStream().prop(0x0700, CdxStream::le(0xFFFF, 2) + "x")),
         "multiple CDX loader: text property shorter than its style runs"},
        // The input ends inside an item.
        {CdxStream().object(FRAGMENT, 1).bytes + CdxStream::le(0x1500, 2) + CdxStream::le(9, 2) + CdxStream::le(0, 2),
         "scanner: BufferScanner::read() error"},
        {CdxStream().object(FRAGMENT, 1).bytes + CdxStream::le(0x0100, 2) + CdxStream::le(9, 2) + "ab",
         "scanner: skip() passes after end of buffer"},
        {CdxStream().object(FRAGMENT, 1).object(OBJECT_TAG, 2).prop16(0x0D00, 1).prop(0x0D05, "abc").bytes,
         "scanner: BufferScanner::read() error"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(c.second, errorOf([&] { propertiesOf(c.first); }));
    }
}

TEST(MultipleCdxLoaderTest, NestingIsLimited)
{
    // Text objects nested in the record's object, each level one deeper.
    auto nested = [](int levels) {
        CdxStream stream;
        stream.object(FRAGMENT, 1);
        // The record's own object is level one, so this adds one text object fewer than the levels
        // asked for, while the closing loop runs once for each level. With levels = 3 that is a
        // fragment, two texts and three ends.
        for (int i = 1; i < levels; i++)
            stream.object(TEXT, 1 + i);
        stream.text(0x1500, "deep").text(0x1501, "yes");
        for (int i = 0; i < levels; i++)
            stream.end();
        return stream.bytes;
    };
    EXPECT_EQ("deep=yes\n", propertiesOf(nested(MultipleCdxLoader::MAX_OBJECT_NESTING)));
    EXPECT_EQ("multiple CDX loader: objects nested too deeply",
              errorOf([&] { propertiesOf(nested(MultipleCdxLoader::MAX_OBJECT_NESTING + 1)); }));

    // No ends are written: the limit must stop the loader long before the input runs out,
    // otherwise the error would come from the scanner instead.
    CdxStream deep;
    deep.object(FRAGMENT, 1);
    for (int i = 0; i < 100000; i++)
        deep.object(TEXT, i);
    EXPECT_EQ("multiple CDX loader: objects nested too deeply", errorOf([&] { propertiesOf(deep.bytes); }));

    // Other objects are passed over by counting, however deep.
    CdxStream skipped;
    skipped.object(FRAGMENT, 1);
    for (int i = 0; i < 100000; i++)
        skipped.object(0x8004, i);
    // One end more than there are skipped objects, for the fragment around them.
    for (int i = 0; i <= 100000; i++)
        skipped.end();
    EXPECT_EQ("", propertiesOf(skipped.bytes));
}

// Records of a document of many kilobytes, found across the reader's chunks.
TEST(MultipleCdxLoaderTest, LargeDocument)
{
    std::vector<std::string> records;
    CdxStream document;
    document.header().object(0x8000, 1);
    for (int r = 0; r < 20; r++)
    {
        CdxStream record;
        // Ids are spaced by 1000 so that the 30 atoms of one record, from 1000 * r + 10 on, do not
        // collide with the next record. The end here closes the tag; the fragment stays open for
        // the atoms.
        record.object(FRAGMENT, 1000 * r).object(OBJECT_TAG, 1000 * r + 1).text(0x1500, "n").text(0x1501, std::to_string(r)).end();
        for (int i = 0; i < 30; i++)
            record.atom(1000 * r + 10 + i, 6, i, r);
        record.end();
        records.push_back(record.bytes);
        document.raw(record.bytes);
    }
    document.end();
    // Guards the test itself: with a document of 12288 bytes or less it could pass without
    // crossing enough chunks.
    ASSERT_GT(document.bytes.size(), 3 * 4096u);

    BufferScanner scanner(document.bytes.data(), (int)document.bytes.size());
    MultipleCdxLoader loader(scanner);
    EXPECT_EQ(20, loader.count());
    // Jumps forward and back, so a result must not depend on the record read before. As the
    // records share the property name "n", a value left over from another record would show.
    for (int r : {17, 3, 19, 0})
    {
        SCOPED_TRACE(r);
        loader.readAt(r);
        EXPECT_EQ(records[r], bytesOf(loader));
        EXPECT_EQ(std::to_string(r), loader.properties.at("n"));
    }
}
