// Checks of the map, bitset and bin page formats, which come from disk.
#include <cstdint>
#include <cstring>

#include "pg_common/vorzo_pg_buffer_cache.h"

// Rejects index pages whose content does not fit their format before other code follows the
// lengths found in them. Each check first compares the tuple's data length with storedLength of
// the page kind, then tests the header words; a mismatch throws the Error of that class with the
// block number. For bin pages, checkData yields the used length that the record checks take as
// their bound.
void VorzoPgBufferCacheMap::checkData(int length, int block)
{
    if (length != storedLength(DATA_SIZE))
        throw Error("internal error: corrupted block %d: data length %d, expected %d", block, length,
                    storedLength(DATA_SIZE));
}

void VorzoPgBufferCacheFp::checkData(const char* data, int length, int block)
{
    if (length != storedLength(DATA_SIZE))
        throw Error("internal error: corrupted block %d: data length %d, expected %d", block, length,
                    storedLength(DATA_SIZE));
    // The words are copied out with memcpy, so data needs no 8-byte alignment.
    uint64_t bits;
    uint64_t in_use;
    memcpy(&bits, data, 8);
    memcpy(&in_use, data + 8, 8);
    // The limit is (64000 + 63) / 64 = 1000 words; with the 16 header bytes they fill 16 + 8000 =
    // 8016 bytes.
    if (bits != BITS || in_use > (BITS + 63) / 64)
        throw Error("internal error: corrupted bitset in block %d", block);
}

int VorzoPgBufferCacheBin::checkData(const char* data, int length, int block)
{
    // 8150 is no multiple of 8, so the length expected here is 8152.
    if (length != storedLength(DATA_SIZE))
        throw Error("internal error: corrupted block %d: data length %d, expected %d", block, length,
                    storedLength(DATA_SIZE));
    int32_t used;
    memcpy(&used, data, 4);
    if (used < 0 || used > RECORD_SPACE)
        throw Error("internal error: corrupted block %d: record at offset %d runs past the used length %d", block, 0,
                    (int)used);
    return used;
}

int VorzoPgBufferCacheBin::checkRecord(const char* records, int used, int offset, int block)
{
    // Starting at -1 sends a bad offset to the same error as a negative length. BIG_RECORD is
    // negative too, so the head of a long record fails here.
    int32_t n = -1;
    if (offset >= 0 && (long long)offset + 4 <= used)
        memcpy(&n, records + offset, 4);
    // The sum is made in long long, as a damaged length near the int limit would overflow. With
    // used 100 and offset 90, a length of 6 passes and 7 fails.
    if (n < 0 || (long long)offset + 4 + n > used)
        throw Error("internal error: corrupted block %d: record at offset %d runs past the used length %d", block, offset,
                    used);
    return n;
}

int VorzoPgBufferCacheBin::checkLongRecordHead(const char* records, int used, int offset, int block)
{
    int32_t marker = 0;
    int32_t total = -1;
    if (offset == 0 && used == RECORD_SPACE)
    {
        memcpy(&marker, records, 4);
        memcpy(&total, records + 4, 4);
    }
    if (marker != BIG_RECORD || total < LIMIT)
        throw Error("internal error: corrupted block %d: long record at offset %d", block, offset);
    return total;
}

void VorzoPgBufferCacheBin::checkLongRecordPart(int used, int left, int block)
{
    // With 10000 bytes left the page must hold 8146, and the next one 1854.
    int share = left < RECORD_SPACE ? left : RECORD_SPACE;
    if (used != share)
        throw Error("internal error: corrupted block %d: %d bytes of a long record, expected %d", block, used, share);
}
