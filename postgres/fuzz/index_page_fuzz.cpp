// Fuzz target of the index page formats, which come from disk: each input
// is padded or cut to an 8192-byte page and goes through the tuple check,
// then its tuple data through the map, bitset and bin page checks; what
// passes is read as the caches read it (records at offsets, the bitset in
// place).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pg_common/vorzo_pg_buffer_cache.h"
#include "pg_common/vorzo_pg_external_bitset.h"
#include "pg_common/vorzo_pg_page_format.h"
#include "pg_common/vorzo_pg_section_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // 8-byte aligned, as pages in shared buffers are.
    std::vector<unsigned long long> storage(8192 / 8, 0);
    char* page = reinterpret_cast<char*>(storage.data());
    memcpy(page, data, size < 8192 ? size : 8192);

    // The meta record lies at byte 24 of block 0; a section info is the
    // tuple data of a section's first page; offset entries pick blocks.
    vorzo_pg::MetaInfo meta;
    vorzo_pg::SectionInfo info;
    memcpy(&meta, page + 24, sizeof(meta));
    memcpy(&info, page + 24 + sizeof(meta), sizeof(info));
    unsigned int relation_blocks = (unsigned int)(uint8_t)page[100] << 8 | (uint8_t)page[101];
    try
    {
        vorzo_pg::checkMetaInfo(meta, relation_blocks);
        int first_block;
        memcpy(&first_block, page + 102, 4);
        vorzo_pg::checkSectionInfo(info, meta, first_block, relation_blocks);
        // What passes stays inside the relation.
        if ((long long)first_block + info.pages > relation_blocks || meta.last_section_block >= (int)relation_blocks)
            __builtin_trap();
        // Pending fingerprints lie on pages among the section's bins.
        vorzo_pg::PendingLayout pending = vorzo_pg::pendingLayout(meta.fp_bits);
        if (info.pending_bin >= 0 &&
            ((long long)info.pending_bin + pending.pages > info.bin_pages || info.structures - info.pending_from > pending.slots()))
            __builtin_trap();
    }
    catch (tarvic::Exception&)
    {
    }

    int length = 0;
    int offset = 0;
    try
    {
        offset = vorzo_pg::tupleDataOffset(page, 0, length);
    }
    catch (tarvic::Exception&)
    {
        return 0;
    }
    char* tuple_data = page + offset;
    try
    {
        VorzoPgBufferCacheMap::checkData(length, 0);
        volatile char sink = tuple_data[length - 1];
        (void)sink;
    }
    catch (tarvic::Exception&)
    {
    }
    try
    {
        VorzoPgBufferCacheFp::checkData(tuple_data, length, 0);
        // The in-place view needs 8-byte words; copy when the data is not
        // aligned as a real tuple's is.
        std::vector<unsigned long long> words((size_t)length / 8 + 1);
        memcpy(words.data(), tuple_data, length);
        VorzoPgExternalBitset view;
        view.deserialize(words.data(), length, true);
        int count = view.bitsNumber();
        int walked = 0;
        VorzoPgExternalBitset::Iterator it(view);
        for (int i = it.begin(); i != -1; i = it.next())
            walked++;
        if (walked != count)
            __builtin_trap();
        view.set(63999);
        view.flip(0, 64000);
    }
    catch (tarvic::Exception&)
    {
    }
    try
    {
        int used = VorzoPgBufferCacheBin::checkData(tuple_data, length, 0);
        const char* records = tuple_data + 4;
        int at = 0;
        while (at < used)
        {
            int n = VorzoPgBufferCacheBin::checkRecord(records, used, at, 0);
            std::vector<char> copy(records + at + 4, records + at + 4 + n);
            at += 4 + n;
        }
        VorzoPgBufferCacheBin::checkRecord(records, used, (int)(size % 9000), 0);
    }
    catch (tarvic::Exception&)
    {
    }
    try
    {
        // The page as the first of a long record, then as a later one.
        int used = VorzoPgBufferCacheBin::checkData(tuple_data, length, 0);
        int total = VorzoPgBufferCacheBin::checkLongRecordHead(tuple_data + 4, used, 0, 0);
        if (total < VorzoPgBufferCacheBin::LIMIT)
            __builtin_trap();
        VorzoPgBufferCacheBin::checkLongRecordPart(used, total - (used - VorzoPgBufferCacheBin::BIG_HEADER), 0);
    }
    catch (tarvic::Exception&)
    {
    }
    return 0;
}
