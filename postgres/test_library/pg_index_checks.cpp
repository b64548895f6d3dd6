// In-backend checks of the sections and the paged index with a fake build
// engine, on relations of the test access method.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_buffer.h"
#include "pg_common/vorzo_pg_fp_data.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_index.h"
#include "test_library/pg_test.h"

extern "C" {
#include "catalog/namespace.h"
#include "utils/array.h"
}

using namespace tarvic;
using namespace vorzo_pg;

// Drives the paged index on real relations through a fake engine that holds nothing but a
// fingerprint size, a type and a dictionary string. The check functions build or update an index
// with one VorzoPgIndex object, then open another on the same relation, so that what they compare
// has passed through the pages and not through the writer's memory. Records derive from a row or
// position number, so a reader can rebuild what it should find. The load steps at the SQL level
// share that scheme: build first, then insert and remove, then check against rows computed anew.
// Index objects live in a scope that ends before their relation is closed.
Datum pgTestStep(Datum (*step)(FunctionCallInfo), FunctionCallInfo fcinfo);

namespace
{
// Stands in for the real build engine. Its fingerprint size decides how many slice pages a section
// gets, one per bit, so the tests choose 8 bits for a small section and 3736 for a large one.
class FakeEngine : public VorzoPgBuildEngine
{
public:
    FakeEngine(int bits, int type) : _bits(bits), _type(type)
    {
    }
    int getFpSize() override
    {
        return _bits;
    }
    int getType() override
    {
        return _type;
    }
    // Hands out the string's own buffer, so the pointer holds until dictionary is next assigned.
    // An engine with no dictionary set gives size 0, which is how the tests that don't deal with
    // dictionaries write theirs.
    const char* getDictionary(int& size) override
    {
        size = (int)dictionary.size();
        return dictionary.data();
    }
    // The dictionary string in the stored form: its header holds the count.
    using VorzoPgBuildEngine::loadDictionary;
    // This override would hide the base class's other loadDictionary overloads; the using
    // declaration above keeps them callable on a FakeEngine.
    void loadDictionary(const char* bytes, int size) override
    {
        dictionary.assign(bytes, (size_t)size);
    }
    int getDictionaryEntries() override
    {
        // The count is the third int of the header. A string shorter than 20 bytes, the 16-byte
        // header plus the 4-byte count at the end, can't be a stored form, and the preset -1 is
        // returned for it.
        int header[4] = {0, 0, -1, 0};
        if (dictionary.size() >= 20)
            memcpy(header, dictionary.data(), 16);
        return header[2];
    }
    // Copies the entries from first to the end, without header or closing count, and returns the
    // total and not the number copied. With 103 entries and first 100 it copies 15 bytes from
    // offset 516. first must not exceed the count.
    int getDictionaryEntries(int first, Array<char>& out) override
    {
        int n = getDictionaryEntries();
        out.copy(dictionary.data() + 16 + 5 * (size_t)first, 5 * (n - first));
        return n;
    }
    // Public so that a test can set the next dictionary to write by plain assignment.
    std::string dictionary;

private:
    int _bits;
    int _type;
};

// Holds a test index open for the length of a test. Declared first in each test, it is destroyed
// last, after the VorzoPgIndex objects that use its relation.
struct TestIndex
{
    explicit TestIndex(const char* name)
    {
        // A missing schema raises a server ERROR here because of the false argument, while a
        // missing index comes back as an invalid Oid and becomes a PgTestFailure.
        Oid relid = get_relname_relid(name, get_namespace_oid("layer_index", false));
        if (!OidIsValid(relid))
            throw PgTestFailure{std::string("no test index ") + name};
        rel = index_open(relid, RowExclusiveLock);
    }
    ~TestIndex()
    {
        // NoLock closes the relation but keeps the RowExclusiveLock until the transaction ends.
        index_close(rel, NoLock);
    }
    Relation rel;
};

void defaultConfig(VorzoPgConfig& config)
{
    // One setting is given on purpose: the layout test counts the stored settings and expects this
    // one plus the record form.
    config.setParameter("nthreads", "1", 1);
}

// A record with the given set bits, row id and compact/coordinates records.
void makeRecord(VorzoPgFpData& data, std::vector<int> bits, int row, int cmf_bytes, int xyz_bytes, int fp_bits)
{
    // Rounds up to whole bytes, so 100 bits take 13. Bit b goes to byte b / 8, lowest bit first:
    // bit 10 is bit 2 of byte 1. Every value in bits must be below fp_bits, since it indexes the
    // buffer directly.
    std::vector<char> fp((size_t)(fp_bits + 7) / 8, 0);
    for (int b : bits)
        fp[(size_t)b / 8] |= (char)(1 << (b % 8));
    data.setFingerPrints(fp.data(), fp_bits);
    ItemPointerData tid;
    // Row ids pack 100 rows to a block with offsets from 1, as offset 0 is invalid in PostgreSQL.
    // Row 439 becomes 4/40 and row 64000 becomes 640/1; the load steps invert this with block *
    // 100 + offset - 1.
    ItemPointerSet(&tid, (BlockNumber)(row / 100), (OffsetNumber)(row % 100 + 1));
    data.setTidItem(&tid);
    // The fill letter follows the row, so row 0 gives 'a' and row 3 gives 'd', which lets a test
    // tell whose record it has read back.
    std::string cmf((size_t)cmf_bytes, (char)('a' + row % 26));
    std::string xyz((size_t)xyz_bytes, 'x');
    data.setCmf(cmf.data(), cmf_bytes);
    data.setXyz(xyz.data(), xyz_bytes);
    // The stored count is derived from the row and is not the number of bits set. It makes the
    // count pages checkable by position: row 4001 stores 1 and row 63999 stores 999.
    data.setBitsCount((unsigned short)(row % 1000));
}

// Leaves an index with one section and no structures. The dictionary must be written between
// writeBegin and close, even when empty, as writeDictionary is refused outside a writing stage.
void buildEmpty(Relation rel, int bits)
{
    FakeEngine engine(bits, 1);
    VorzoPgConfig config;
    defaultConfig(config);
    VorzoPgIndex index(rel);
    index.writeBegin(engine, config);
    index.writeDictionary(engine);
    index.close();
}

// Reads the meta record straight from block 0, past the 24-byte page header, without going through
// VorzoPgIndex. A fault shared by the index's own writing and reading would otherwise cancel out.
MetaInfo metaOnPage(Relation rel, int& pd_lower)
{
    VorzoPgBuffer page(rel, 0, 1, VorzoPgBuffer::MAIN_FORK);
    MetaInfo meta;
    memcpy(&meta, page.getPage() + 24, sizeof(meta));
    pd_lower = ((PageHeader)page.getPage())->pd_lower;
    return meta;
}

// Gives the stored row id as "block/offset". The NoCheck macros are used because the values are
// plain numbers made by makeRecord and not pointers to real heap rows.
std::string rowOf(VorzoPgIndex& index, int section, int position)
{
    ItemPointerData tid;
    index.readTidItem(section, position, &tid);
    return std::to_string(ItemPointerGetBlockNumberNoCheck(&tid)) + "/" +
           std::to_string(ItemPointerGetOffsetNumberNoCheck(&tid));
}
} // namespace

void pgIndexLayout()
{
    TestIndex t("layout_idx");
    buildEmpty(t.rel, 3736);
    // The first section starts at block 112. Its 164 pages are 18 ahead of the map and 146 map
    // pages, followed by one page for each of the 3736 fingerprint bits. An empty index has no bin
    // pages yet.
    PG_CHECK_EQ(112u + 164u + 3736u, RelationGetNumberOfBlocks(t.rel));
    int pd_lower = 0;
    MetaInfo meta = metaOnPage(t.rel, pd_lower);
    // Compared as raw ints, so the order and width of the fields of MetaInfo are part of the
    // check: moving a field breaks indexes already on disk and fails here.
    const int expected[9] = {0, 0, 146, 3736, 0, 12, 1, 112, 1};
    PG_CHECK(memcmp(&meta, expected, sizeof(expected)) == 0);
    // The page's used part must end right after the record: 24 bytes of page header plus nine ints
    // of 4 bytes make 60.
    PG_CHECK_EQ(60, pd_lower);

    VorzoPgIndex reader(t.rel);
    // readBegin returns the first section and readEnd the number past the last, so one section
    // gives 0 and 1.
    PG_CHECK_EQ(0, reader.readBegin());
    PG_CHECK(memcmp(&reader.getMetaInfo(), expected, sizeof(expected)) == 0);
    PG_CHECK_EQ(1, reader.readEnd());
    PG_CHECK_EQ(0, reader.getSectionStructuresNumber(0));
    PG_CHECK_EQ(164 + 3736, reader.getSectionInfo(0).pages);
    VorzoPgConfig config;
    reader.readConfigParameters(config);
    // The setting given, and the record form every layout stores.
    PG_CHECK(config.settings.size() == 2);
    PG_CHECK_EQ(VorzoPgConfig::CURRENT_RECORD_FORM, config.getRecordForm());
    PG_CHECK_ERROR(reader.getSectionStructuresNumber(1), "vorzo index: could not get the buffer: section 1 is out of bounds 1");
    VorzoPgFpData data;
    // The record is empty, so the refusal must come from the reading mode and not from what the
    // record holds.
    PG_CHECK_ERROR(reader.insertStructure(data), "vorzo index: can not insert a structure while reading");
    FakeEngine engine(8, 1);
    PG_CHECK_ERROR(reader.writeDictionary(engine), "vorzo index: can not write dictionary while there is no building stage");
}

// Fills one section to its limit of 64000 positions and puts one structure in the next, then
// checks that positions lead to the right map, count and slice pages.
void pgIndexPositions()
{
    TestIndex t("positions_idx");
    const int bits = 8;
    FakeEngine engine(bits, 1);
    VorzoPgConfig config;
    defaultConfig(config);
    int bins0 = 0;
    {
        VorzoPgIndex index(t.rel);
        index.writeBegin(engine, config);
        for (int i = 0; i < 64000; i++)
        {
            VorzoPgFpData data;
            // Position i has the single bit i % 8, so every slice ends up with exactly 8000 of the
            // 64000 positions.
            makeRecord(data, {i % bits}, i, 20, 0, bits);
            index.insertStructure(data);
            PG_CHECK_EQ(i, data.getStructureIdx());
        }
        // A full section doesn't open the next one by itself; that happens when structure 64001
        // arrives.
        PG_CHECK_EQ(1, index.getSectionNumber());
        PG_CHECK_EQ(64000, index.getSectionInfo(0).structures);
        // Taken while section 0 is full. Its bin pages are its last pages, so their number decides
        // where section 1 begins.
        bins0 = index.getSectionInfo(0).bin_pages;
        VorzoPgFpData next;
        makeRecord(next, {1}, 64000, 20, 0, bits);
        index.insertStructure(next);
        PG_CHECK_EQ(1, next.getSectionIdx());
        PG_CHECK_EQ(0, next.getStructureIdx());
        PG_CHECK_EQ(2, index.getSectionNumber());
        // The second section starts right behind the first: 112, then 18 pages, 146 map pages, 8
        // slices and the bin pages.
        PG_CHECK_EQ(112 + 18 + 146 + bits + bins0, index.getMetaInfo().last_section_block);
        index.writeDictionary(engine);
        index.close();
    }
    VorzoPgIndex reader(t.rel);
    reader.readBegin();
    PG_CHECK_EQ(64001, reader.getStructuresNumber());
    PG_CHECK_EQ(64000, reader.getSectionStructuresNumber(0));
    PG_CHECK_EQ(112 + 18 + 146 + bits + bins0, reader.getMetaInfo().last_section_block);
    // A map page holds 440 entries of 18 bytes, so these two positions lie on either side of a
    // page end and catch an off-by-one in the page arithmetic.
    PG_CHECK_EQ(rowOf(reader, 0, 439), std::string("4/40"));
    PG_CHECK_EQ(rowOf(reader, 0, 440), std::string("4/41"));
    PG_CHECK_EQ(rowOf(reader, 1, 0), std::string("640/1"));
    // Position 439 is entry 439 of map page 0, 440 entry 0 of page 1.
    {
        VorzoPgBuffer map0(t.rel, 112 + 18, 1, VorzoPgBuffer::MAIN_FORK);
        VorzoPgBuffer map1(t.rel, 112 + 19, 1, VorzoPgBuffer::MAIN_FORK);
        int length = 0;
        ItemPointerData a, b;
        // The row id is the first 6 bytes of a map entry, so entry 439 starts at byte 7902 of the
        // page's data.
        memcpy(&a, map0.getIndexData(length) + 18 * 439, 6);
        memcpy(&b, map1.getIndexData(length), 6);
        PG_CHECK(ItemPointerGetBlockNumberNoCheck(&a) == 4 && ItemPointerGetOffsetNumberNoCheck(&a) == 40);
        // The count pages start at block 112 + 2 and hold 4000 two-byte counts each; 16 of them
        // cover a section and end just before the map at 112 + 18.
        PG_CHECK(ItemPointerGetBlockNumberNoCheck(&b) == 4 && ItemPointerGetOffsetNumberNoCheck(&b) == 41);
        // Position 4000 is slot 0 of bit-count page 1.
        VorzoPgBuffer counts1(t.rel, 112 + 3, 1, VorzoPgBuffer::MAIN_FORK);
        unsigned short count;
        memcpy(&count, counts1.getIndexData(length), 2);
        PG_CHECK_EQ(4000 % 1000, (int)count);
    }
    Array<int> counts;
    reader.getSectionBitsCount(0, counts);
    PG_CHECK(counts.size() == 64000 && counts[4001] == 1 && counts[63999] == 999);
    VorzoPgExternalBitset present(64000);
    reader.getSectionBitset(0, present);
    PG_CHECK_EQ(64000, present.bitsNumber());
    VorzoPgExternalBitset screen(64000);
    // andWithBitset narrows the bitset it is given, so the present positions are copied and the
    // original is kept whole.
    screen.copy(present);
    reader.andWithBitset(0, 3, screen);
    PG_CHECK_EQ(8000, screen.bitsNumber());
    PG_CHECK_EQ(3, screen.begin());
}

// Follows the bin pages as records of various sizes arrive. Compact and coordinates records go to
// separate current pages, cmf_bin and xyz_bin, and bin_pages counts both kinds together.
void pgIndexRecords()
{
    TestIndex t("records_idx");
    const int bits = 8;
    FakeEngine engine(bits, 1);
    VorzoPgConfig config;
    defaultConfig(config);
    VorzoPgIndex index(t.rel);
    index.writeBegin(engine, config);
    VorzoPgFpData plain;
    makeRecord(plain, {1}, 0, 100, 0, bits);
    index.insertStructure(plain);
    PG_CHECK_EQ(1, index.getSectionInfo(0).bin_pages);
    VorzoPgFpData with_xyz;
    makeRecord(with_xyz, {2}, 1, 100, 50, bits);
    index.insertStructure(with_xyz);
    // The second compact record fits beside the first on bin page 0; the added page is bin page 1,
    // opened for the first coordinates record.
    PG_CHECK_EQ(2, index.getSectionInfo(0).bin_pages);
    // A record that does not fit the rest of its page starts a new one;
    // smaller ones then follow it there.
    VorzoPgFpData big;
    makeRecord(big, {3}, 2, 8000, 0, bits);
    index.insertStructure(big);
    PG_CHECK_EQ(3, index.getSectionInfo(0).bin_pages);
    VorzoPgFpData small;
    makeRecord(small, {3}, 3, 10, 0, bits);
    index.insertStructure(small);
    PG_CHECK_EQ(3, index.getSectionInfo(0).bin_pages);
    // The 10-byte record went behind the 8000-byte one on bin page 2. The room left on page 0 is
    // not returned to.
    PG_CHECK_EQ(2, index.getSectionInfo(0).cmf_bin);
    // A record of a page or more (one large structure) lies on bin pages of
    // its own, the first with the record's length: 8140 bytes take two,
    // 20000 three. The pages of the short records stay current.
    auto pattern = [](int n, int seed) {
        std::string bytes((size_t)n, 0);
        for (int i = 0; i < n; i++)
            bytes[(size_t)i] = (char)((i * 7 + seed) % 251);
        return bytes;
    };
    const std::string long_cmf = pattern(8140, 1), long_xyz = pattern(20000, 2);
    VorzoPgFpData huge;
    makeRecord(huge, {3}, 4, 0, 0, bits);
    huge.setCmf(long_cmf.data(), (int)long_cmf.size());
    huge.setXyz(long_xyz.data(), (int)long_xyz.size());
    index.insertStructure(huge);
    // Three pages before, plus two for the 8140 bytes and three for the 20000: bin pages 3 and 4
    // hold the compact record, 5 to 7 the coordinates.
    PG_CHECK_EQ(8, index.getSectionInfo(0).bin_pages);
    PG_CHECK_EQ(2, index.getSectionInfo(0).cmf_bin);
    PG_CHECK_EQ(1, index.getSectionInfo(0).xyz_bin);
    VorzoPgFpData after;
    makeRecord(after, {3}, 5, 20, 20, bits);
    index.insertStructure(after);
    // Both 20-byte records must go to the old current pages 2 and 1. If a long record's page had
    // become current, this would need new pages.
    PG_CHECK_EQ(8, index.getSectionInfo(0).bin_pages);
    index.writeDictionary(engine);
    index.close();

    VorzoPgIndex reader(t.rel);
    reader.readBegin();
    Array<char> out;
    reader.readXyzItem(0, 0, out);
    // A structure stored without coordinates reads back as an empty array, not as an error.
    PG_CHECK_EQ(0, out.size());
    reader.readCmfItem(0, 0, out);
    PG_CHECK(out.size() == 100 && out[0] == 'a');
    reader.readXyzItem(0, 1, out);
    PG_CHECK_EQ(50, out.size());
    reader.readCmfItem(0, 2, out);
    PG_CHECK_EQ(8000, out.size());
    reader.readCmfItem(0, 3, out);
    PG_CHECK(out.size() == 10 && out[0] == 'd');
    reader.readCmfItem(0, 4, out);
    PG_CHECK(std::string(out.ptr(), out.size()) == long_cmf);
    reader.readXyzItem(0, 4, out);
    PG_CHECK(std::string(out.ptr(), out.size()) == long_xyz);
    reader.readCmfItem(0, 5, out);
    PG_CHECK(out.size() == 20 && out[0] == 'f');
    reader.readXyzItem(0, 5, out);
    PG_CHECK_EQ(20, out.size());
    const SectionInfo info = reader.getSectionInfo(0);

    // A continuation page that holds less than its share of the record is
    // reported as damage, never read past.
    const int first_block = 112;
    // Bin pages follow the slices, and the long compact record began on bin page 3, so its
    // continuation is bin page 4.
    unsigned int second_cmf_page = (unsigned int)(first_block + 18 + info.map_pages + info.fp_pages + 4);
    {
        VorzoPgBuffer page(t.rel, second_cmf_page, 2, VorzoPgBuffer::MAIN_FORK);
        int length = 0;
        char* data = page.getIndexData(length);
        // The first int of a continuation page's data is the number of record bytes on it. The
        // first page took 8138 of the 8140 bytes, so 2 belong here and 1 is too few.
        int used = 1;
        memcpy(data, &used, 4);
    }
    VorzoPgIndex damaged(t.rel);
    damaged.readBegin();
    PG_CHECK_ERROR(damaged.readCmfItem(0, 4, out),
                   "vorzo buffer cache binary data: internal error: corrupted block " +
                       std::to_string(second_cmf_page) + ": 1 bytes of a long record, expected 2");
    // The coordinates of the same structure lie on other pages, so they must still read whole, and
    // by the same reader that has just raised the error.
    damaged.readXyzItem(0, 4, out);
    PG_CHECK(std::string(out.ptr(), out.size()) == long_xyz);
}

// Checks the size limit of the dictionary, which has 100 pages of 8140 bytes, 814000 in all.
void pgIndexDictionary()
{
    TestIndex t("dict_idx");
    FakeEngine engine(8, 1);
    VorzoPgConfig config;
    defaultConfig(config);
    VorzoPgIndex index(t.rel);
    index.writeBegin(engine, config);
    engine.dictionary = std::string(814001, 'd');
    // One byte over is refused, and the same build then goes on: the refusal must not leave the
    // index in a state that spoils the next write.
    PG_CHECK_ERROR(index.writeDictionary(engine), "vorzo index: can not insert a dictionary with size = 814001");
    engine.dictionary = std::string(814000, 'd');
    index.writeDictionary(engine);
    PG_CHECK_EQ(100, index.getDictCount());
    index.close();
    VorzoPgIndex reader(t.rel);
    reader.readBegin();
    Array<char> out;
    reader.readDictionary(out);
    PG_CHECK(out.size() == 814000 && out[813999] == 'd');
}

// Removals lower the count of the meta record, not the sections' position
// counts, and a later reader sees them.
void pgIndexRemoval()
{
    TestIndex t("removal_idx");
    const int bits = 8;
    FakeEngine engine(bits, 1);
    VorzoPgConfig config;
    defaultConfig(config);
    {
        VorzoPgIndex index(t.rel);
        index.writeBegin(engine, config);
        for (int i = 0; i < 10; i++)
        {
            VorzoPgFpData data;
            makeRecord(data, {i % bits}, i, 20, 0, bits);
            index.insertStructure(data);
        }
        index.writeDictionary(engine);
        index.close();
    }
    {
        // Removing works on an index opened with readBegin; it needs no update stage.
        VorzoPgIndex index(t.rel);
        index.readBegin();
        PG_CHECK(!index.isStructureRemoved(0, 3));
        index.removeStructure(0, 3);
        index.removeStructure(0, 7);
        index.close();
    }
    VorzoPgIndex reader(t.rel);
    reader.readBegin();
    PG_CHECK_EQ(8, reader.getStructuresNumber());
    // The section still counts 10, because a removed position keeps its place: positions address
    // the map and slices, so they can't be closed up.
    PG_CHECK_EQ(10, reader.getSectionStructuresNumber(0));
    PG_CHECK(reader.isStructureRemoved(0, 3) && reader.isStructureRemoved(0, 7) && !reader.isStructureRemoved(0, 4));
    VorzoPgExternalBitset present(64000);
    reader.getSectionBitset(0, present);
    PG_CHECK_EQ(8, present.bitsNumber());
}

// An insert cut short after its slices were written leaves its position
// absent; the next insert takes the following position, with no bits of
// the cut one.
void pgIndexCutInsert()
{
    TestIndex t("cut_idx");
    const int bits = 8;
    FakeEngine engine(bits, 1);
    VorzoPgConfig config;
    defaultConfig(config);
    {
        VorzoPgIndex index(t.rel);
        index.writeBegin(engine, config);
        VorzoPgFpData data;
        makeRecord(data, {0}, 0, 20, 0, bits);
        index.insertStructure(data);
        index.writeDictionary(engine);
        index.close();
    }
    // The error unwinds the index object with neither writeDictionary nor close called, as an
    // insert that fails halfway would.
    try
    {
        // Cut short by a fingerprint bit past the index's slices, after the
        // slices of bits 5 and 6 took the position.
        VorzoPgIndex index(t.rel);
        index.updateBegin();
        VorzoPgFpData cut;
        // The fingerprint is declared with 100 bits while the index has 8 slices. Bits 5 and 6 are
        // valid and get written before bit 99 is refused.
        makeRecord(cut, {5, 6, 99}, 1, 20, 0, 100);
        index.insertStructure(cut);
        throw PgTestFailure{"the record with a bit past the slices was stored"};
    }
    catch (VorzoPgSection::Error&)
    {
    }
    {
        VorzoPgIndex index(t.rel);
        index.updateBegin();
        VorzoPgFpData data;
        makeRecord(data, {7}, 2, 20, 0, bits);
        index.insertStructure(data);
        // Position 1 is spent by the cut insert. Reusing it would give the new structure the bits
        // 5 and 6 already set there.
        PG_CHECK_EQ(2, data.getStructureIdx());
        index.writeDictionary(engine);
        index.close();
    }
    VorzoPgIndex reader(t.rel);
    reader.readBegin();
    // Positions 0 and 2 count; the spent position 1 does not.
    PG_CHECK_EQ(2, reader.getStructuresNumber());
    VorzoPgExternalBitset present(64000);
    reader.getSectionBitset(0, present);
    PG_CHECK(present.get(0) && !present.get(1) && present.get(2));
    for (int bit = 0; bit < bits; bit++)
    {
        VorzoPgExternalBitset screen(64000);
        screen.copy(present);
        reader.andWithBitset(0, bit, screen);
        // Position 2 has only bit 7. Were it found under 5 or 6, bits of the cut insert would have
        // leaked into it.
        PG_CHECK(!screen.get(2) || bit == 7);
    }
}

// The stored form of a dictionary of the given number of entries, each a
// prefix code and a letter, as the core writes it.
static std::string dictionaryForm(int entries)
{
    // The form is a 16-byte header, 5 bytes per entry and the count again in the last 4 bytes: 100
    // entries make 520 bytes. An entry's bytes don't depend on the total, so a larger form extends
    // a smaller one and differs from it just in the header and behind the old entries.
    std::string bytes(20 + 5 * (size_t)entries, '\0');
    int header[4] = {256, 257 + entries, entries, 16};
    memcpy(&bytes[0], header, 16);
    for (int i = 0; i < entries; i++)
    {
        // Each entry after the first names the code of the one before it, where entry i has code
        // 257 + i. The entries form one chain, and a lost or repeated one shows in the comparison.
        int prefix = i == 0 ? 'a' : 257 + i - 1;
        memcpy(&bytes[16 + 5 * (size_t)i], &prefix, 4);
        bytes[16 + 5 * (size_t)i + 4] = (char)('a' + i % 26);
    }
    memcpy(&bytes[16 + 5 * (size_t)entries], &entries, 4);
    return bytes;
}

// Builds the test index afresh with a dictionary of 100 entries.
void writeFirstDictionary(TestIndex& t, FakeEngine& engine)
{
    VorzoPgConfig config;
    defaultConfig(config);
    VorzoPgIndex index(t.rel);
    index.writeBegin(engine, config);
    // 520 bytes take a single page, the starting point from which the growth tests count.
    engine.dictionary = dictionaryForm(100);
    index.writeDictionary(engine);
    index.close();
}

// A dictionary that grows by six pages goes in records that each leave a
// complete smaller dictionary: cut after any of them, it still loads.
void pgIndexDictionaryGrowth()
{
    TestIndex t("growth_idx");
    FakeEngine engine(8, 1);
    writeFirstDictionary(t, engine);
    // 100 + 9768 = 9868 entries, or 49360 bytes, which take seven pages against the one at the
    // start.
    const int grown = 100 + 6 * 8140 / 5;
    // The index is not rebuilt between rounds, so each round grows from what the last cut left.
    // cut is the number of records the write may make before it is stopped with an error.
    for (int cut = 0; cut < 12; cut++)
    {
        engine.dictionary = dictionaryForm(grown);
        VorzoPgIndex::dictionary_step_limit = cut;
        try
        {
            VorzoPgIndex index(t.rel);
            index.updateBegin();
            index.writeDictionary(engine);
            index.close();
        }
        catch (VorzoPgIndex::Error&)
        {
        }
        // The limit is static and would also stop dictionary writes of other index objects and
        // later tests, so it goes back to -1, no limit, before anything else is done.
        VorzoPgIndex::dictionary_step_limit = -1;
        VorzoPgIndex reader(t.rel);
        reader.readBegin();
        Array<char> out;
        reader.readDictionary(out);
        int header[4];
        memcpy(header, out.ptr(), 16);
        // The size to expect comes from the stored header itself. Whatever count the cut left,
        // header, entries and closing count must agree with a complete form of that count.
        std::string whole = dictionaryForm(header[2]);
        PG_CHECK(header[2] >= 100 && header[2] <= grown);
        PG_CHECK(out.size() == (int)whole.size() && memcmp(out.ptr(), whole.data(), whole.size()) == 0);
        // The page count is the size divided by 8140, rounded up: 520 bytes give 1, 49360 give 7.
        PG_CHECK_EQ((out.size() + 8139) / 8140, reader.getDictCount());
        if (header[2] == grown)
        {
            // Six pages more do not fit one record of four pages.
            PG_CHECK(cut >= 3);
            return;
        }
    }
    // Reached if twelve rounds, each allowed one more record than the last, never stored all
    // entries.
    throw PgTestFailure{"the dictionary never reached its full size"};
}

// An insert's growth of a few entries (the held form grown in place, only the
// header chunk and the changed tail chunks written): in one chunk, across a
// chunk end, onto a new page; a write stopped before its record leaves the
// stored dictionary as it was, and the next insert reads that one again
// instead of the held form it had grown.
void pgIndexDictionaryAppend()
{
    TestIndex t("append_idx");
    FakeEngine engine(8, 1);
    writeFirstDictionary(t, engine);
    // Reads the dictionary with a new index object each time, so the result comes from the pages
    // and not from the form held in state.
    auto stored = [&]() {
        VorzoPgIndex reader(t.rel);
        reader.readBegin();
        Array<char> out;
        reader.readDictionary(out);
        PG_CHECK_EQ((out.size() + 8139) / 8140, reader.getDictCount());
        return std::string(out.ptr(), (size_t)out.size());
    };
    // Outlives the index objects of the loop, as state kept by a session from one insert to the
    // next. syncDictionary must notice when it no longer matches what is stored.
    VorzoPgIndex::DictionaryState state;
    struct Step
    {
        // The total number of entries after the step, not the number added.
        int entries;
        // Whether the write is stopped before its first record, which must leave the stored
        // dictionary unchanged.
        bool stopped;
    };
    // 8140-byte chunks of 5-byte entries after a 16-byte header: entry 1625
    // ends the first chunk, entry 3253 the second.
    const Step steps[] = {{103, false}, {110, true}, {110, false}, {1622, false}, {1630, false},
                          {3250, true}, {3260, false}, {3261, false}};
    int expected = 100;
    for (const Step& step : steps)
    {
        VorzoPgIndex index(t.rel);
        index.updateBegin();
        // The sync must come before the engine's dictionary grows: it brings engine and state to
        // the stored form, and storeDictionary then writes what was added since.
        index.syncDictionary(engine, state);
        engine.dictionary = dictionaryForm(step.entries);
        VorzoPgIndex::dictionary_step_limit = step.stopped ? 0 : -1;
        try
        {
            index.storeDictionary(engine, state);
            index.close();
            PG_CHECK(!step.stopped);
            // Moves on only after close; a stopped step leaves the earlier count as the one the
            // stored form must show.
            expected = step.entries;
        }
        catch (VorzoPgIndex::Error&)
        {
            PG_CHECK(step.stopped);
        }
        VorzoPgIndex::dictionary_step_limit = -1;
        PG_CHECK(stored() == dictionaryForm(expected));
        // The session follows the stored form when the next insert syncs.
        engine.dictionary = dictionaryForm(expected);
    }
}

// Values read from disk are checked before they size arrays or pick
// blocks.
void pgIndexDamaged()
{
    TestIndex t("damaged_index_idx");
    buildEmpty(t.rel, 8);
    // Overwrites one int on a page and returns the old one for putting back. offset counts from
    // the start of the page, or from the start of the index data if in_data is set.
    auto poke = [&](unsigned int block, int offset, int value, bool in_data) {
        VorzoPgBuffer page(t.rel, block, 2, VorzoPgBuffer::MAIN_FORK);
        int length = 0;
        char* at = in_data ? page.getIndexData(length) : page.getPage();
        int old;
        memcpy(&old, at + offset, 4);
        memcpy(at + offset, &value, 4);
        return old;
    };
    // Byte 48 of the page is the seventh int of the meta record, which is 1 in a new index.
    int old = poke(0, 24 + 4 * 6, 30000, false);
    {
        VorzoPgIndex reader(t.rel);
        PG_CHECK_ERROR(reader.readBegin(), "vorzo index: internal error: corrupted meta page");
    }
    // The meta record must be valid again, or the next readBegin would stop there and never come
    // to the section info.
    poke(0, 24 + 4 * 6, old, false);
    // Changes the first int of the section info at block 112. It is not put back, so this index
    // serves no other test.
    poke(112, 0, 70000, true);
    {
        VorzoPgIndex reader(t.rel);
        PG_CHECK_ERROR(reader.readBegin(), "vorzo postgres section: internal error: corrupted section info in block 112");
    }
}

// A reader keeps the last section as it was when it read the meta record:
// a position stored after that is not among its candidates.
void pgIndexReaderSnapshot()
{
    TestIndex t("snapshot_idx");
    const int bits = 8;
    FakeEngine engine(bits, 1);
    VorzoPgConfig config;
    defaultConfig(config);
    {
        VorzoPgIndex index(t.rel);
        index.writeBegin(engine, config);
        VorzoPgFpData data;
        makeRecord(data, {1}, 0, 20, 0, bits);
        index.insertStructure(data);
        index.writeDictionary(engine);
        index.close();
    }
    VorzoPgIndex reader(t.rel);
    // Fixes what this reader sees: one structure. The writer below must come after this call for
    // the test to mean anything.
    reader.readBegin();
    {
        VorzoPgIndex writer(t.rel);
        writer.updateBegin();
        VorzoPgFpData data;
        makeRecord(data, {1}, 1, 20, 0, bits);
        writer.insertStructure(data);
        writer.writeDictionary(engine);
        writer.close();
    }
    VorzoPgExternalBitset present(64000);
    reader.getSectionBitset(0, present);
    PG_CHECK_EQ(1, present.bitsNumber());
    // The count and the candidates must agree on the same moment, although the section on disk now
    // holds two positions.
    PG_CHECK_EQ(1, reader.getSectionStructuresNumber(0));
    // A reader opened afterwards sees both, which shows that the second insert was stored and the
    // first reader left it out.
    VorzoPgIndex later(t.rel);
    later.readBegin();
    later.getSectionBitset(0, present);
    PG_CHECK_EQ(2, present.bitsNumber());
    PG_CHECK_EQ(2, later.getStructuresNumber());
}

namespace
{
// The fake records of the server tests and the benchmark: 40 set bits of
// 128 and a 60-byte compact record, all derived from the row number.
const int LOAD_BITS = 128;

// The same row gives the same record in any session, so loadCheckStep can rebuild a record instead
// of keeping what was inserted.
void loadRecord(VorzoPgFpData& data, int row)
{
    std::vector<int> bits;
    unsigned int state = (unsigned int)row * 2654435761u + 1;
    std::vector<char> seen(LOAD_BITS, 0);
    while ((int)bits.size() < 40)
    {
        state = state * 1103515245u + 12345u;
        // Bits come from the upper half of the state, as the low bits of such a generator repeat
        // after few steps. Draws already seen are skipped, so the loop ends with exactly 40
        // distinct bits.
        int b = (int)((state >> 16) % LOAD_BITS);
        if (!seen[b])
        {
            seen[b] = 1;
            bits.push_back(b);
        }
    }
    makeRecord(data, bits, row, 60, 0, LOAD_BITS);
    // Replaces the one-letter record of makeRecord. With the row number in the text, records of
    // rows 26 apart, which share a fill letter, still differ.
    std::string cmf = "row " + std::to_string(row) + " ";
    cmf.resize(60, (char)('a' + row % 26));
    data.setCmf(cmf.data(), (int)cmf.size());
}

// RowExclusiveLock doesn't conflict with itself, so several sessions can run load steps on one
// index at once. The callers close with NoLock and so keep it to the end of the transaction.
Relation openLoadIndex(FunctionCallInfo fcinfo)
{
    Oid relid = PG_GETARG_OID(0);
    return index_open(relid, RowExclusiveLock);
}

// Writes an index without structures. The inner block destroys the index object before the
// relation it works on is closed; the other load steps do the same.
Datum loadBuildStep(FunctionCallInfo fcinfo)
{
    Relation rel = openLoadIndex(fcinfo);
    {
        FakeEngine engine(LOAD_BITS, 1);
        VorzoPgConfig config;
        defaultConfig(config);
        VorzoPgIndex index(rel);
        index.writeBegin(engine, config);
        index.writeDictionary(engine);
        index.close();
    }
    index_close(rel, NoLock);
    return BoolGetDatum(true);
}

Datum loadInsertStep(FunctionCallInfo fcinfo)
{
    Relation rel = openLoadIndex(fcinfo);
    int row = PG_GETARG_INT32(1);
    int position = -1;
    {
        FakeEngine engine(LOAD_BITS, 1);
        VorzoPgIndex index(rel);
        index.updateBegin();
        VorzoPgFpData data;
        loadRecord(data, row);
        index.insertStructure(data);
        // One number across sections, read after the insert has set both parts: section 1,
        // structure 5 gives 64005. It says where the record went, which need not follow the row
        // number.
        position = data.getSectionIdx() * 64000 + data.getStructureIdx();
        index.writeDictionary(engine);
        index.close();
    }
    index_close(rel, NoLock);
    return Int32GetDatum(position);
}

// Removes up to n present structures whose rows are multiples of 3.
Datum loadRemoveStep(FunctionCallInfo fcinfo)
{
    Relation rel = openLoadIndex(fcinfo);
    int n = PG_GETARG_INT32(1);
    int removed = 0;
    {
        VorzoPgIndex index(rel);
        // Both loops stop at n, so n = 0 removes nothing, and fewer than n are removed if the
        // multiples of 3 run out. The number really removed is returned.
        for (int s = index.readBegin(); s != index.readEnd() && removed < n; s = index.readNext(s))
        {
            VorzoPgExternalBitset present(64000);
            // The bitset is filled once per section before its removals, so the walk goes over a
            // fixed set of positions while the index changes.
            index.getSectionBitset(s, present);
            for (int p = present.begin(); p != present.end() && removed < n; p = present.next(p))
            {
                ItemPointerData tid;
                index.readTidItem(s, p, &tid);
                // Undoes the row id of makeRecord: 4/40 gives 4 * 100 + 40 - 1 = 439.
                int row = (int)ItemPointerGetBlockNumberNoCheck(&tid) * 100 + ItemPointerGetOffsetNumberNoCheck(&tid) - 1;
                if (row % 3 == 0)
                {
                    index.removeStructure(s, p);
                    removed++;
                }
            }
        }
        index.close();
    }
    index_close(rel, NoLock);
    return Int32GetDatum(removed);
}

// Walks every present position: its row, its record and its bits must be
// those the row makes. The rows of the given array must each be present
// exactly once. Reports the counts.
Datum loadCheckStep(FunctionCallInfo fcinfo)
{
    Relation rel = openLoadIndex(fcinfo);
    ArrayType* committed_array = PG_GETARG_ARRAYTYPE_P(1);
    int committed_n = ArrayGetNItems(ARR_NDIM(committed_array), ARR_DIMS(committed_array));
    // Reads the array's data as a plain run of int32, so the argument must be an integer array
    // without nulls. An empty array gives no items and nothing can be missing.
    int32* committed = (int32*)ARR_DATA_PTR(committed_array);
    std::string report;
    {
        VorzoPgIndex index(rel);
        std::vector<int> seen;
        int present_total = 0, used = 0, bad = 0, foreign = 0;
        for (int s = index.readBegin(); s != index.readEnd(); s = index.readNext(s))
        {
            VorzoPgExternalBitset present(64000);
            index.getSectionBitset(s, present);
            used += index.getSectionStructuresNumber(s);
            // has[b][p] tells whether slice b holds position p. Reading the 128 slices once per
            // section spares screening again for each position, at the cost of about 8 MB.
            std::vector<std::vector<char>> has(LOAD_BITS);
            for (int b = 0; b < LOAD_BITS; b++)
            {
                VorzoPgExternalBitset slice(64000);
                slice.copy(present);
                index.andWithBitset(s, b, slice);
                has[b].assign(64000, 0);
                for (int p = slice.begin(); p != slice.end(); p = slice.next(p))
                    has[b][p] = 1;
            }
            for (int p = present.begin(); p != present.end(); p = present.next(p))
            {
                present_total++;
                ItemPointerData tid;
                index.readTidItem(s, p, &tid);
                int row = (int)ItemPointerGetBlockNumberNoCheck(&tid) * 100 + ItemPointerGetOffsetNumberNoCheck(&tid) - 1;
                seen.push_back(row);
                VorzoPgFpData expected;
                loadRecord(expected, row);
                Array<char> cmf;
                index.readCmfItem(s, p, cmf);
                // Sizes are compared first, so memcmp stays within both buffers.
                if (cmf.size() != expected.getCmfBuf().size() ||
                    memcmp(cmf.ptr(), expected.getCmfBuf().ptr(), cmf.size()) != 0)
                    bad++;
                std::vector<char> want(LOAD_BITS, 0);
                for (int i = expected.bitBegin(); i != expected.bitEnd(); i = expected.bitNext(i))
                    want[expected.getBit(i)] = 1;
                for (int b = 0; b < LOAD_BITS; b++)
                    if (has[b][p] != want[b])
                    {
                        // Counts a position once, however many bits differ, and whether a bit is
                        // extra or lacking.
                        foreign++;
                        break;
                    }
            }
        }
        // Sorting serves both checks below: equal rows become neighbours, and binary_search needs
        // the order. A row present three times counts as two duplicates.
        std::sort(seen.begin(), seen.end());
        int duplicates = 0;
        for (size_t i = 1; i < seen.size(); i++)
            if (seen[i] == seen[i - 1])
                duplicates++;
        int missing = 0;
        for (int i = 0; i < committed_n; i++)
            if (!std::binary_search(seen.begin(), seen.end(), committed[i]))
                missing++;
        // The positions walked are compared with the structure count of the index, which inserts
        // and removals keep separately from the sections' bitsets.
        report = "present equals count: " + std::string(present_total == index.getStructuresNumber() ? "t" : "f") +
                 ", bad records: " + std::to_string(bad) + ", foreign bits: " + std::to_string(foreign) +
                 ", duplicate rows: " + std::to_string(duplicates) + ", committed rows missing: " +
                 std::to_string(missing);
        (void)used;
    }
    index_close(rel, NoLock);
    return PointerGetDatum(cstring_to_text(report.c_str()));
}

// The number of positions used in all sections (present or not).
Datum loadUsedStep(FunctionCallInfo fcinfo)
{
    Relation rel = openLoadIndex(fcinfo);
    int used = 0;
    {
        VorzoPgIndex index(rel);
        for (int s = index.readBegin(); s != index.readEnd(); s = index.readNext(s))
            used += index.getSectionStructuresNumber(s);
    }
    index_close(rel, NoLock);
    return Int32GetDatum(used);
}
} // namespace

extern "C" {
// PostgreSQL looks these functions up by their plain symbol names, so the info records and the
// prototypes need C linkage.
PG_FUNCTION_INFO_V1(vorzo_test_load_build);
PG_FUNCTION_INFO_V1(vorzo_test_load_insert);
PG_FUNCTION_INFO_V1(vorzo_test_load_remove);
PG_FUNCTION_INFO_V1(vorzo_test_load_check);
PG_FUNCTION_INFO_V1(vorzo_test_load_used);
PGDLLEXPORT Datum vorzo_test_load_build(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_load_insert(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_load_remove(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_load_check(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_load_used(PG_FUNCTION_ARGS);
}

// The SQL entries hold no logic of their own; each passes its step and the call info to
// pgTestStep.
Datum vorzo_test_load_build(PG_FUNCTION_ARGS)
{
    return pgTestStep(loadBuildStep, fcinfo);
}
Datum vorzo_test_load_insert(PG_FUNCTION_ARGS)
{
    return pgTestStep(loadInsertStep, fcinfo);
}
Datum vorzo_test_load_remove(PG_FUNCTION_ARGS)
{
    return pgTestStep(loadRemoveStep, fcinfo);
}
Datum vorzo_test_load_check(PG_FUNCTION_ARGS)
{
    return pgTestStep(loadCheckStep, fcinfo);
}
Datum vorzo_test_load_used(PG_FUNCTION_ARGS)
{
    return pgTestStep(loadUsedStep, fcinfo);
}

namespace
{
// The positions a screen by one bit leaves of the present structures.
std::vector<int> screened(VorzoPgIndex& reader, int bit)
{
    // Looks at section 0 alone, so it suits tests that stay below 64000 structures. Positions come
    // out in ascending order.
    VorzoPgExternalBitset screen(64000);
    reader.getSectionBitset(0, screen);
    reader.andWithBitset(0, bit, screen);
    std::vector<int> out;
    for (int i = screen.begin(); i != screen.end(); i = screen.next(i))
        out.push_back(i);
    return out;
}

// Bits of the record at position p: one of 40, one of 7 above them.
std::vector<int> bitsOf(int p)
{
    // The two values can't be equal, and a pair repeats only after 280 positions, as 40 and 7 have
    // no common factor. Fingerprints need at least 107 bits for this.
    return {p % 40, 100 + p % 7};
}

// Computes by plain counting what screened should return, in the same ascending order, so the two
// vectors can be compared directly.
std::vector<int> expectedWith(int bit, int positions)
{
    std::vector<int> out;
    for (int p = 0; p < positions; p++)
        for (int b : bitsOf(p))
            if (b == bit)
                out.push_back(p);
    return out;
}

// Makes one insert with an index object of its own, as separate statements would, so nothing held
// in memory carries over to the next.
void insertOne(Relation rel, int p, int fp_bits)
{
    VorzoPgIndex index(rel);
    index.updateBegin();
    VorzoPgFpData data;
    // Every third position gets 12 bytes of coordinates, so structures with and without them are
    // mixed.
    makeRecord(data, bitsOf(p), p, 20, p % 3 == 0 ? 12 : 0, fp_bits);
    index.insertStructure(data);
    // Callers must insert without gaps, p being the number of positions already used in section 0.
    PG_CHECK_EQ(p, data.getStructureIdx());
    index.close();
}
} // namespace

// Inserts keep their fingerprints in the section's pending pages until the
// pages are full, then all go into the slices at once; screening finds
// every structure all along. A reader that took the pending fingerprints
// with its position count screens right after the merge and the reuse of
// the slots by later inserts.
void pgIndexPending()
{
    TestIndex t("pending_idx");
    const int bits = 3736;
    PendingLayout layout = pendingLayout(bits);
    FakeEngine engine(bits, 1);
    VorzoPgConfig config;
    defaultConfig(config);
    const int built = 3;
    {
        VorzoPgIndex index(t.rel);
        index.writeBegin(engine, config);
        for (int p = 0; p < built; p++)
        {
            VorzoPgFpData data;
            makeRecord(data, bitsOf(p), p, 20, 0, bits);
            index.insertStructure(data);
        }
        index.writeDictionary(engine);
        index.close();
    }
    // Enough inserts to fill every pending slot, set off the merge and then reuse 20 slots.
    int total = built + layout.slots() + 20;
    // Five slots are still free when the early reader opens, so the merge and the reuse both
    // happen after it has taken its copy.
    int early = built + layout.slots() - 5;
    AutoPtr<VorzoPgIndex> early_reader;
    for (int p = built; p < total; p++)
    {
        // Opened before position early is inserted, so the reader counts exactly the positions 0
        // to early - 1.
        if (p == early)
        {
            early_reader.reset(new VorzoPgIndex(t.rel));
            early_reader->readBegin();
            PG_CHECK_EQ(early - built, early_reader->getSectionInfo(0).structures - built);
        }
        insertOne(t.rel, p, bits);
    }
    // The bits are the ends and a middle value of the low group and both ends of the high one.
    for (int bit : {0, 7, 39, 100, 106})
    {
        // The early reader must find its own positions, neither losing those merged since nor
        // gaining those now in the reused slots.
        PG_CHECK(screened(early_reader.ref(), bit) == expectedWith(bit, early));
        VorzoPgIndex reader(t.rel);
        reader.readBegin();
        PG_CHECK(screened(reader, bit) == expectedWith(bit, total));
    }
    {
        VorzoPgIndex reader(t.rel);
        reader.readBegin();
        const SectionInfo& info = reader.getSectionInfo(0);
        PG_CHECK_EQ(total, info.structures);
        // pending_from is the first position whose fingerprint is not yet in the slices. The merge
        // took the full set of slots, and the 20 inserted later are still pending.
        PG_CHECK_EQ(built + layout.slots(), info.pending_from);
        Array<char> xyz;
        reader.readXyzItem(0, early, xyz);
        PG_CHECK_EQ(early % 3 == 0 ? 12 : 0, xyz.size());
    }
    // A merge beside the inserts marks what it merged; the inserts after it
    // go round the ring of slots.
    {
        VorzoPgIndex merger(t.rel);
        merger.mergePendingInBackground();
    }
    // With the 20 pending before, these inserts come to slots + 13, more than the pages hold. They
    // fit only because the merge freed the 20 slots.
    int more = total + layout.slots() - 7;
    for (int p = total; p < more; p++)
        insertOne(t.rel, p, bits);
    VorzoPgIndex reader(t.rel);
    reader.readBegin();
    // Still where the background merge left it: slots - 7 inserts don't fill the pages, so no
    // further merge was set off.
    PG_CHECK_EQ(total, reader.getSectionInfo(0).pending_from);
    for (int bit : {0, 7, 39, 100, 106})
        PG_CHECK(screened(reader, bit) == expectedWith(bit, more));
}

// A section written before the pending pages (a 32-byte info) takes its
// inserts straight into the slices and keeps its info as it is.
void pgIndexOldSection()
{
    TestIndex t("old_section_idx");
    const int bits = 3736;
    buildEmpty(t.rel, bits);
    // Keeps just the leading part of the section info, which is all that the older form stores.
    char old[SECTION_INFO_BASE_SIZE];
    {
        // This buffer's scope ends before the same block is opened again for rewriting below.
        VorzoPgBuffer page(t.rel, FIRST_SECTION_BLOCK, 1, VorzoPgBuffer::MAIN_FORK);
        int length = 0;
        const char* data = page.getIndexData(length);
        PG_CHECK_EQ((int)sizeof(SectionInfo), length);
        memcpy(old, data, sizeof(old));
    }
    {
        VorzoPgBuffer page(t.rel, FIRST_SECTION_BLOCK);
        // Puts the shorter info in place of the full one. The length of the stored tuple is what
        // tells the two forms apart.
        page.formIndexTuple(old, sizeof(old));
    }
    for (int p = 0; p < 5; p++)
        insertOne(t.rel, p, bits);
    VorzoPgIndex reader(t.rel);
    reader.readBegin();
    // Positions 0 to 4 have the bits 0 to 4 and 100 to 104, so each of these bits must find
    // exactly one position.
    for (int bit : {0, 3, 100, 104})
        PG_CHECK(screened(reader, bit) == expectedWith(bit, 5));
    // Equal to the number of structures, meaning that nothing is pending.
    PG_CHECK_EQ(5, reader.getSectionInfo(0).pending_from);
    VorzoPgBuffer page(t.rel, FIRST_SECTION_BLOCK, 1, VorzoPgBuffer::MAIN_FORK);
    int length = 0;
    page.getIndexData(length);
    // The inserts updated the info without widening it to the newer form.
    PG_CHECK_EQ(SECTION_INFO_BASE_SIZE, length);
}
