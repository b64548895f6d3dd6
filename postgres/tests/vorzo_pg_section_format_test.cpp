// The meta record and section info checks, and the prepared record's bit
// list.
#include <gtest/gtest.h>

#include <vector>

#include "pg_common/vorzo_pg_fp_data.h"
#include "pg_common/vorzo_pg_section_format.h"

using namespace vorzo_pg;

namespace
{
// The values are in the order of the record's fields, and the field numbers of the next test count
// from 0 along this list: field 2 is 146, field 3 is 8, field 7 is 112.
MetaInfo goodMeta()
{
    return MetaInfo{0, 10, 146, 8, 0, 12, 1, 112, 1};
}

// A section that agrees with goodMeta, with 18 + 146 + 8 + 1 = 173 pages. Nothing is pending:
// pending_from equals the number of structures and pending_bin is -1, as xyz_bin is for an absent
// part.
SectionInfo goodInfo()
{
    SectionInfo info{};
    info.structures = 10;
    info.map_pages = 146;
    info.fp_pages = 8;
    info.bin_pages = 1;
    info.pages = 18 + 146 + 8 + 1;
    info.cmf_bin = 0;
    info.xyz_bin = -1;
    info.pending_from = 10;
    info.pending_bin = -1;
    return info;
}
} // namespace

TEST(IndexFormat, MetaRecordFields)
{
    EXPECT_NO_THROW(checkMetaInfo(goodMeta(), 300));
    struct Case
    {
        int field;
        int value;
    };
    // Several values sit just past a bound, such as 145 beside the good 146. For field 7, 300
    // equals the page count passed to the check, so it points past the last page.
    const Case bad[] = {{0, 1}, {1, -1}, {2, 145}, {3, 0}, {3, 131073}, {4, 101}, {5, 13},
                        {6, 0}, {6, 30000}, {7, 111}, {7, 300}, {8, 3}};
    for (const Case& c : bad)
    {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " = " << c.value);
        MetaInfo meta = goodMeta();
        // Addresses a field by number, which relies on the record being int32_t fields without
        // padding.
        reinterpret_cast<int32_t*>(&meta)[c.field] = c.value;
        try
        {
            checkMetaInfo(meta, 300);
            ADD_FAILURE();
        }
        catch (tarvic::Exception& e)
        {
            EXPECT_STREQ("vorzo index: internal error: corrupted meta page", e.message());
        }
    }
}

TEST(IndexFormat, SectionInfoFields)
{
    MetaInfo meta = goodMeta();
    // The section starts at block 112 and its 173 pages end exactly where the relation does. The
    // last check of this test takes one page away.
    EXPECT_NO_THROW(checkSectionInfo(goodInfo(), meta, 112, 112 + 173));
    std::vector<SectionInfo> bad;
    for (int i = 0; i < 8; i++)
        bad.push_back(goodInfo());
    // Each entry breaks one field of a good record: 145 and 9 disagree with the meta record, 100
    // is not the sum of the parts, and bin 1 does not exist when there is one bin page.
    bad[0].structures = 70000;
    bad[1].map_pages = 145;
    bad[2].fp_pages = 9;
    bad[3].bin_pages = -1;
    bad[4].pages = 100;
    bad[5].cmf_bin = 1;
    bad[6].xyz_bin = -2;
    bad[7].structures = -1;
    for (size_t i = 0; i < bad.size(); i++)
    {
        SCOPED_TRACE(i);
        EXPECT_THROW(checkSectionInfo(bad[i], meta, 112, 112 + 173), SectionFormatError);
    }
    // The section must lie inside the relation.
    EXPECT_THROW(checkSectionInfo(goodInfo(), meta, 112, 112 + 172), SectionFormatError);
}

// Pending structures: from a position of the section on, their fingerprints
// in pending pages that lie among the section's bins and hold them all.
TEST(IndexFormat, SectionInfoPendingFields)
{
    MetaInfo meta = goodMeta();
    SectionInfo pending = goodInfo();
    pending.bin_pages = 3;
    pending.pages = 18 + 146 + 8 + 3;
    // Structures 4 to 9 are pending, with their fingerprints starting in bin 1 of bins 0 to 2.
    pending.pending_bin = 1;
    pending.pending_from = 4;
    EXPECT_NO_THROW(checkSectionInfo(pending, meta, 112, 112 + 175));
    struct Case
    {
        const char* what;
        int from;
        int bin;
    };
    // Bin 3 is one past the last of three. In the last case pending_from is 10, so nothing is
    // pending, yet a bin below -1 is still refused.
    const Case bad[] = {
        {"pending without pages", 4, -1}, {"pending from past the structures", 11, 1}, {"negative start", -1, 1},
        {"pages past the bins", 4, 3},    {"bin below -1", 10, -2},
    };
    for (const Case& c : bad)
    {
        SCOPED_TRACE(c.what);
        SectionInfo info = pending;
        info.pending_from = c.from;
        info.pending_bin = c.bin;
        EXPECT_THROW(checkSectionInfo(info, meta, 112, 112 + 175), SectionFormatError);
    }
    // More pending structures than the pages hold.
    MetaInfo wide = meta;
    // The fingerprint bits and the section's fp_pages change together, 16000 each, as 8 and 8
    // agree in the good records; otherwise the check would fail for that reason.
    wide.fp_bits = 16000;
    SectionInfo many = pending;
    many.fp_pages = 16000;
    many.bin_pages = 40;
    many.pages = 18 + 146 + 16000 + 40;
    many.structures = 600;
    many.pending_from = 0;
    EXPECT_THROW(checkSectionInfo(many, wide, 112, 112 + 20000), SectionFormatError);
    // The layout has 4 * 32 = 128 slots, so starting at 600 - 128 = 472 fills them exactly.
    // Starting at 0 asked for 600.
    many.pending_from = 600 - pendingLayout(16000).slots();
    EXPECT_NO_THROW(checkSectionInfo(many, wide, 112, 112 + 20000));
}

// Several fingerprints to a pending page, about 512 pending structures; a
// fingerprint too large for four to a page has no pending pages.
TEST(IndexFormat, PendingLayoutBySize)
{
    struct Case
    {
        int fp_bits;
        int slot_bytes;
        int per_page;
        int pages;
    };
    // 3736 bits take 467 bytes; 8146 / 467 gives 17 to a page, and 512 / 17 rounds up to 31 pages.
    // At 2000 bytes four fit, but the pages stop at 32, giving 128 slots. Four of 2037 bytes need
    // 8148, over 8146, so there are none.
    const Case cases[] = {{3736, 467, 17, 31}, {8, 1, 8146, 1}, {16000, 2000, 4, 32}, {16296, 2037, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fp_bits);
        PendingLayout layout = pendingLayout(c.fp_bits);
        EXPECT_EQ(c.slot_bytes, layout.slot_bytes);
        EXPECT_EQ(c.per_page, layout.slots_per_page);
        EXPECT_EQ(c.pages, layout.pages);
    }
}

TEST(PreparedRecord, SetBitsAreListedAscending)
{
    VorzoPgFpData data;
    // Bits count from the lowest of each byte: 0x81 gives 0 and 7, and 0x02 in the third byte
    // gives 16 + 1 = 17.
    const char bytes[] = {(char)0x81, 0, (char)0x02};
    data.setFingerPrints(bytes, 24);
    std::vector<int> bits;
    for (int i = data.bitBegin(); i != data.bitEnd(); i = data.bitNext(i))
        bits.push_back(data.getBit(i));
    EXPECT_EQ(std::vector<int>({0, 7, 17}), bits);
    // With 7 bits, bit 7 of the same first byte falls outside and the earlier list is replaced,
    // leaving bit 0.
    data.setFingerPrints(bytes, 7);
    EXPECT_EQ(1, data.bitEnd());
    // The count is a value of its own and is not derived from the list, so it stays 0 while one
    // bit is listed.
    EXPECT_EQ(0, data.getBitsCount());
    EXPECT_EQ(0, data.getXyzBuf().size());
}
