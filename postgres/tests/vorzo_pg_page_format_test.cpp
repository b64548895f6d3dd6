// Checks of the index page formats on hand-made pages: where the tuple lies
// and what each page kind's data must hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pg_common/vorzo_pg_buffer.h"
#include "pg_common/vorzo_pg_buffer_cache.h"
#include "pg_common/vorzo_pg_page_format.h"

namespace
{
// A page with one tuple of data_size bytes at the end, as the server lays
// it out (tuple size rounded up to 8).
std::vector<char> pageWithTuple(int data_size)
{
    std::vector<char> page(8192, 0);
    // The tuple has an 8-byte header before its data. For 7920 bytes the size is 7928, already a
    // multiple of 8, and the tuple starts at 8192 - 7928 = 264.
    int size = (data_size + 8 + 7) & ~7;
    int offset = 8192 - size;
    // A line pointer packs the offset into its low 15 bits, the state from bit 15 and the length
    // from bit 17. The first one follows the 24-byte page header.
    uint32_t lp = (uint32_t)offset | (1u << 15) | ((uint32_t)size << 17);
    memcpy(page.data() + 24, &lp, 4);
    // The tuple's own size is in the 16-bit field at byte 6 of its header, separate from the
    // length in the line pointer.
    uint16_t info = (uint16_t)size;
    memcpy(page.data() + offset + 6, &info, 2);
    return page;
}

// An empty result means that the page was accepted. Block number 5 is there to be found again in
// the messages.
std::string errorOf(const std::vector<char>& page)
{
    int length = 0;
    try
    {
        vorzo_pg::tupleDataOffset(page.data(), 5, length);
    }
    catch (tarvic::Exception& e)
    {
        return e.message();
    }
    return "";
}
} // namespace

TEST(PageFormat, TupleData)
{
    std::vector<char> page = pageWithTuple(7920);
    int length = 0;
    // The data starts just past the tuple header, at 264 + 8 = 272.
    EXPECT_EQ(8192 - 7928 + 8, vorzo_pg::tupleDataOffset(page.data(), 5, length));
    EXPECT_EQ(7920, length);

    // On a zeroed page the tuple size is 0, and taking off the 8-byte header gives -8.
    EXPECT_EQ("vorzo buffer: internal error: corrupted block 5 data len is -8", errorOf(std::vector<char>(8192, 0)));

    struct Case
    {
        uint32_t line_pointer;
        uint16_t info;
        const char* error;
    };
    // The line pointers hold a bare offset, with state and length left at zero. 8190 leaves no
    // room for a header, 20 falls inside the page header, and 8000 + 300 runs past 8192. Size 4
    // less 8 gives -4; the flag 0x8000 marks a null bitmap that widens the header to 16, so 12
    // gives -4 too.
    const Case cases[] = {
        {8190, 0, "vorzo buffer: internal error: corrupted block 5: tuple of 0 bytes at offset 8190 lies outside the page"},
        {20, 0, "vorzo buffer: internal error: corrupted block 5: tuple of 0 bytes at offset 20 lies outside the page"},
        {8000, 300, "vorzo buffer: internal error: corrupted block 5: tuple of 300 bytes at offset 8000 lies outside the page"},
        {8000, 4, "vorzo buffer: internal error: corrupted block 5 data len is -4"},
        {8000, 0x8000 | 12, "vorzo buffer: internal error: corrupted block 5 data len is -4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        std::vector<char> bad(8192, 0);
        memcpy(bad.data() + 24, &c.line_pointer, 4);
        // At 8190 the header would not fit, and writing the size field would run past the vector.
        if (c.line_pointer + 8 <= 8192)
            memcpy(bad.data() + c.line_pointer + 6, &c.info, 2);
        EXPECT_EQ(c.error, errorOf(bad));
    }
}

TEST(PageFormat, CacheData)
{
    EXPECT_NO_THROW(VorzoPgBufferCacheMap::checkData(7920, 1));
    EXPECT_THROW(VorzoPgBufferCacheMap::checkData(8152, 1), VorzoPgBufferCacheMap::Error);

    // Two 8-byte counters and 1000 words make 16 + 8000 = 8016 bytes, so 1001 words in use is one
    // too many.
    std::vector<char> bits(8016, 0);
    uint64_t count = 64000, in_use = 1000;
    memcpy(bits.data(), &count, 8);
    memcpy(bits.data() + 8, &in_use, 8);
    EXPECT_NO_THROW(VorzoPgBufferCacheFp::checkData(bits.data(), 8016, 2));
    in_use = 1001;
    memcpy(bits.data() + 8, &in_use, 8);
    EXPECT_THROW(VorzoPgBufferCacheFp::checkData(bits.data(), 8016, 2), VorzoPgBufferCacheFp::Error);
    // 70000 bits do not fit the 64000 the data has room for. The words in use are set to 0 so that
    // the bit count alone is at fault.
    count = 70000;
    in_use = 0;
    memcpy(bits.data(), &count, 8);
    memcpy(bits.data() + 8, &in_use, 8);
    try
    {
        VorzoPgBufferCacheFp::checkData(bits.data(), 8016, 2);
        ADD_FAILURE();
    }
    catch (tarvic::Exception& e)
    {
        EXPECT_STREQ("vorzo buffer cache fingerprints: internal error: corrupted bitset in block 2", e.message());
    }

    std::vector<char> bin(8152, 0);
    // The used length takes 4 bytes and 8146 may follow, 8150 in all, which the tuple's rounding
    // to 8 turns into 8152 bytes of data.
    int32_t used = 8146;
    memcpy(bin.data(), &used, 4);
    EXPECT_EQ(8146, VorzoPgBufferCacheBin::checkData(bin.data(), 8152, 3));
    used = 8147;
    memcpy(bin.data(), &used, 4);
    EXPECT_THROW(VorzoPgBufferCacheBin::checkData(bin.data(), 8152, 3), VorzoPgBufferCacheBin::Error);
    EXPECT_THROW(VorzoPgBufferCacheBin::checkData(bin.data(), 8150, 3), VorzoPgBufferCacheBin::Error);

    // Records: a length field and its bytes within the used length.
    char records[16] = {};
    // The record takes 4 + 4 = 8 bytes. With 7 used its last byte is missing, and at offset 6 even
    // the length field would end at 10, past the 8 used.
    int32_t n = 4;
    memcpy(records, &n, 4);
    EXPECT_EQ(4, VorzoPgBufferCacheBin::checkRecord(records, 8, 0, 3));
    EXPECT_THROW(VorzoPgBufferCacheBin::checkRecord(records, 7, 0, 3), VorzoPgBufferCacheBin::Error);
    EXPECT_THROW(VorzoPgBufferCacheBin::checkRecord(records, 8, 6, 3), VorzoPgBufferCacheBin::Error);
    n = -1;
    memcpy(records, &n, 4);
    EXPECT_THROW(VorzoPgBufferCacheBin::checkRecord(records, 16, 0, 3), VorzoPgBufferCacheBin::Error);

    // A long record's first page: the marker at offset 0, a length of at
    // least 8140, the page full; its later pages hold exactly their share.
    struct Head
    {
        int32_t marker;
        int32_t total;
        int offset;
        int used;
        int expected; // -1: refused
    } heads[] = {
        {-1, 8140, 0, 8146, 8140}, {-1, 300000, 0, 8146, 300000}, {-1, 8139, 0, 8146, -1},
        {-1, 8140, 4, 8146, -1},   {-1, 8140, 0, 8145, -1},      {5, 8140, 0, 8146, -1},
        {-1, -7, 0, 8146, -1},
    };
    std::vector<char> page(8146, 0);
    for (const Head& h : heads)
    {
        SCOPED_TRACE(std::to_string(h.marker) + " " + std::to_string(h.total) + " at " + std::to_string(h.offset));
        // The buffer is shared by the cases, so both fields are written anew for each.
        memcpy(page.data(), &h.marker, 4);
        memcpy(page.data() + 4, &h.total, 4);
        if (h.expected >= 0)
            EXPECT_EQ(h.expected, VorzoPgBufferCacheBin::checkLongRecordHead(page.data(), h.used, h.offset, 3));
        else
            EXPECT_THROW(VorzoPgBufferCacheBin::checkLongRecordHead(page.data(), h.used, h.offset, 3),
                         VorzoPgBufferCacheBin::Error);
    }
    // The arguments are the bytes used on the page and the bytes still to come. The first must
    // equal the second, capped at a full page of 8146: 20000 left needs 8146, and 2 left needs
    // exactly 2.
    EXPECT_NO_THROW(VorzoPgBufferCacheBin::checkLongRecordPart(8146, 20000, 3));
    EXPECT_NO_THROW(VorzoPgBufferCacheBin::checkLongRecordPart(2, 2, 3));
    EXPECT_THROW(VorzoPgBufferCacheBin::checkLongRecordPart(8146, 2, 3), VorzoPgBufferCacheBin::Error);
    EXPECT_THROW(VorzoPgBufferCacheBin::checkLongRecordPart(100, 20000, 3), VorzoPgBufferCacheBin::Error);
    EXPECT_THROW(VorzoPgBufferCacheBin::checkLongRecordPart(0, 5, 3), VorzoPgBufferCacheBin::Error);
}
