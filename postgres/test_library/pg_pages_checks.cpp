// In-backend checks of the external bitset, the page handles with their
// generic records, and the page caches, on relations of the test access
// method (whose builds leave them empty).
#include <cstring>
#include <string>
#include <vector>

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_buffer.h"
#include "pg_common/vorzo_pg_buffer_cache.h"
#include "pg_common/vorzo_pg_external_bitset.h"
#include "test_library/pg_test.h"

extern "C" {
#include "access/xlog.h"
#include "catalog/namespace.h"
#include "common/md5.h"
}

using namespace tarvic;

// Drives page handles and page caches against real index relations, usually writing in one scope
// and reading back through new handles in the next. Blocks can only be appended one after another,
// so the block numbers depend on the order of the scopes. pgPagesReadOnly reads blocks 3 to 5 of
// caches_idx as pgPagesCaches leaves them, so it must run after it. The two SQL steps at the end
// fill a relation in repeatable rounds and print a digest per block, which allows page contents to
// be compared.
Datum pgTestStep(Datum (*step)(FunctionCallInfo), FunctionCallInfo fcinfo);

namespace
{
// The relation layer_pages.<name>, locked for the rest of the transaction.
Relation openIndex(const char* name)
{
    // With false, a missing schema raises a server error here. A missing relation only yields an
    // invalid OID, hence the separate test.
    Oid space = get_namespace_oid("layer_pages", false);
    Oid relid = get_relname_relid(name, space);
    if (!OidIsValid(relid))
        throw PgTestFailure{std::string("no test index ") + name};
    return index_open(relid, RowExclusiveLock);
}

// Declare it before the handles and caches that use the relation: locals are destroyed in reverse
// order, so the relation is closed last, also when a check throws.
struct OpenIndex
{
    explicit OpenIndex(const char* name) : rel(openIndex(name))
    {
    }
    ~OpenIndex()
    {
        // NoLock closes the reference but leaves the lock taken at opening in place until the
        // transaction ends.
        index_close(rel, NoLock);
    }
    Relation rel;
};

unsigned int blocks(Relation rel)
{
    return RelationGetNumberOfBlocks(rel);
}

// Copies the whole block, header included. The handle is gone on return, so the caller holds only
// the copy and can open the page again for changes.
std::string pageBytes(Relation rel, unsigned int block)
{
    VorzoPgBuffer buffer(rel, block, 1, VorzoPgBuffer::MAIN_FORK);
    return std::string(buffer.getPage(), BLCKSZ);
}

std::string dataOf(VorzoPgBuffer& buffer)
{
    int length = 0;
    char* data = buffer.getIndexData(length);
    return std::string(data, length);
}

// The array gets exactly the given bytes, without a terminator, so record lengths in the checks
// equal the string sizes.
void recordOf(Array<char>& out, const std::string& bytes)
{
    out.copy(bytes.data(), (int)bytes.size());
}
} // namespace

void pgPagesBitset()
{
    VorzoPgExternalBitset bits(64000);
    PG_CHECK_EQ(-1, bits.begin());
    PG_CHECK_EQ(0, bits.bitsNumber());
    // Bits 63 and 64 lie on either side of a 64-bit word boundary, so two words are in use. next()
    // looks strictly after its argument: 63 leads to 64, and 64 to -1.
    bits.set(63);
    bits.set(64);
    PG_CHECK_EQ(2, bits.wordsInUse());
    PG_CHECK_EQ(63, bits.begin());
    PG_CHECK_EQ(64, bits.next(63));
    PG_CHECK_EQ(-1, bits.next(64));
    bits.set(0);
    bits.set(9);
    VorzoPgExternalBitset::Iterator it(bits);
    std::vector<int> walked;
    for (int i = it.begin(); i != -1; i = it.next())
        walked.push_back(i);
    PG_CHECK(walked == std::vector<int>({0, 9, 63, 64}));
    VorzoPgExternalBitset all(64000);
    all.flip();
    PG_CHECK_EQ(64000, all.bitsNumber());
    int size = 0;
    const unsigned long long* stored = bits.serialize(size);
    // 8016 bytes are two 8-byte counters, for bits and for words in use, plus 64000 / 8 = 8000
    // bytes of bits.
    PG_CHECK_EQ(8016, size);
    VorzoPgExternalBitset back;
    back.deserialize((void*)stored, size, false);
    PG_CHECK(back.equals(bits));
}

void pgPagesHandles()
{
    OpenIndex index("pages_idx");
    PG_CHECK_EQ(0u, blocks(index.rel));
    {
        // Naming a relation and a block without an access mode makes a new page, and the handle
        // then holds it with access 2, the mode used for changes.
        VorzoPgBuffer first(index.rel, 0);
        PG_CHECK(first.getAccess() == 2);
    }
    PG_CHECK_EQ(1u, blocks(index.rel));
    VorzoPgBuffer far;
    // The relation has one block, so block 1 could be appended but block 2 would leave a gap. The
    // refusal must leave the handle unset and the relation at its old length.
    PG_CHECK_ERROR(far.writeNewBuffer(index.rel, 2), "vorzo buffer: internal error: access to noncontiguous page in vorzo index");
    PG_CHECK(!far.isReady());
    PG_CHECK_EQ(1u, blocks(index.rel));

    {
        VorzoPgBuffer page(index.rel, 0, 1, VorzoPgBuffer::MAIN_FORK);
        int length = 0;
        // A page without a tuple reports a data length of 0 minus the 8-byte tuple header, hence
        // -8.
        PG_CHECK_ERROR(page.getIndexData(length), "vorzo buffer: internal error: corrupted block 0 data len is -8");
    }
    {
        VorzoPgBuffer page(index.rel, 1);
        page.formEmptyIndexTuple(8150);
        // 8150 bytes plus the 8-byte header round up to 8160. An 8192-byte page less its 24-byte
        // header and a 4-byte line pointer has 8164 left, so 4 bytes remain.
        PG_CHECK_EQ((Size)4, PageGetExactFreeSpace((Page)page.getPage()));
        // The server stores the tuple's size rounded up to 8 bytes, so the
        // data reads back 2 bytes longer.
        PG_CHECK_EQ((size_t)8152, dataOf(page).size());
        // The same block again is the page already held.
        int buffer = page.getBuffer();
        // Asking for the block this handle already holds changes nothing: the buffer is the same
        // and the tuple stays. A different handle making an existing block new empties it, as
        // checked further down.
        PG_CHECK_EQ(buffer, page.writeNewBuffer(index.rel, 1));
        PG_CHECK_EQ((size_t)8152, dataOf(page).size());
    }
    {
        VorzoPgBuffer page(index.rel, 2);
        // 8153 plus 8 rounds up to 8168, above the 8164 available, so 8152 is the largest tuple
        // data. The failed attempt leaves the page usable for the smaller tuple.
        PG_CHECK_ERROR(page.formEmptyIndexTuple(8153), "vorzo buffer: internal error: failed to add index item");
        page.formEmptyIndexTuple(100);
    }
    // An existing block made new is emptied.
    {
        VorzoPgBuffer page(index.rel, 2);
        int length = 0;
        PG_CHECK_ERROR(page.getIndexData(length), "vorzo buffer: internal error: corrupted block 2 data len is -8");
        // Block 2 gets its tuple back because the shared record below writes into it.
        page.formEmptyIndexTuple(100);
    }

    // A change under way when an exception unwinds is dropped with its
    // record: the page stays byte for byte as it was.
    std::string before = pageBytes(index.rel, 1);
    try
    {
        VorzoPgBuffer page(index.rel, 1, 2, VorzoPgBuffer::MAIN_FORK);
        int length = 0;
        memset(page.getIndexData(length), 0x5A, 100);
        throw PgTestFailure{"planned"};
    }
    catch (PgTestFailure&)
    {
    }
    PG_CHECK(before == pageBytes(index.rel, 1));

    // Changes left normally reach the page.
    {
        VorzoPgBuffer page(index.rel, 1, 2, VorzoPgBuffer::MAIN_FORK);
        int length = 0;
        memset(page.getIndexData(length), 0x5A, 100);
        // Going from access 2 to 1 completes the change while the handle keeps the page, so the
        // new bytes can be read through it. Index 99 is the last byte written.
        page.changeAccess(1);
        PG_CHECK((unsigned char)page.getIndexData(length)[99] == 0x5A);
    }
    PG_CHECK(before != pageBytes(index.rel, 1));

    // Pages changed together go into one record.
    {
        // The record is declared before the handles, so it outlives them. Each handle joins before
        // it reads its page for change; the change then belongs to the shared record.
        VorzoPgWalRecord record(index.rel);
        VorzoPgBuffer a;
        VorzoPgBuffer b;
        a.joinRecord(record);
        b.joinRecord(record);
        a.readBuffer(index.rel, 1, 2);
        b.readBuffer(index.rel, 2, 2);
        int length = 0;
        a.getIndexData(length)[0] = 1;
        b.getIndexData(length)[0] = 2;
        // The log position is taken after the edits and just before finish(), so the edits alone
        // cannot account for the movement that is checked.
        XLogRecPtr start = GetXLogInsertRecPtr();
        record.finish();
        PG_CHECK(GetXLogInsertRecPtr() != start);
        // Pages are let go only after the record is finished, since the log record must be written
        // while its pages are still locked.
        a.changeAccess(0);
        b.changeAccess(0);
    }
    {
        VorzoPgBuffer a(index.rel, 1, 1, VorzoPgBuffer::MAIN_FORK);
        VorzoPgBuffer b(index.rel, 2, 1, VorzoPgBuffer::MAIN_FORK);
        int length = 0;
        PG_CHECK(a.getIndexData(length)[0] == 1 && b.getIndexData(length)[0] == 2);
    }
}

void pgPagesCaches()
{
    OpenIndex index("caches_idx");
    {
        // Empty caches of each kind, written back as they are.
        VorzoPgBufferCacheMap map(0, index.rel, true);
        VorzoPgBufferCacheFp fp(1, index.rel, true);
        VorzoPgBufferCacheBin bin(2, index.rel, true);
        map.release();
        fp.release();
        bin.release();
    }
    {
        VorzoPgBuffer map(index.rel, 0, 1, VorzoPgBuffer::MAIN_FORK);
        // 7920 is 440 entries of three 6-byte item pointers each: one cmf, one tid and one xyz.
        PG_CHECK(dataOf(map) == std::string(7920, '\0'));
        VorzoPgBuffer fp(index.rel, 1, 1, VorzoPgBuffer::MAIN_FORK);
        std::string bits = dataOf(fp);
        long long count = 0, in_use = -1;
        memcpy(&count, bits.data(), 8);
        memcpy(&in_use, bits.data() + 8, 8);
        PG_CHECK(bits.size() == 8016 && count == 64000 && in_use == 0 && bits.substr(16) == std::string(8000, '\0'));
        VorzoPgBuffer bin(index.rel, 2, 1, VorzoPgBuffer::MAIN_FORK);
        PG_CHECK(dataOf(bin) == std::string(8152, '\0'));
    }

    // Map entries in both modes.
    ItemPointerData tid;
    ItemPointerSet(&tid, 7, 3);
    {
        VorzoPgBufferCacheMap map(3, index.rel, true);
        // Indexes run from 0 to 439, so 439 is the last that fits, and both 440 and -1 are
        // refused.
        map.setTidItem(439, &tid);
        PG_CHECK_ERROR(map.setTidItem(440, &tid), "vorzo buffer cache: internal error: map index 440 is out of range 440");
        PG_CHECK_ERROR(map.getCmfItem(-1, &tid), "vorzo buffer cache: internal error: map index -1 is out of range 440");
        map.release();
    }
    {
        VorzoPgBufferCacheMap map(3, index.rel, false);
        ItemPointerData back;
        map.getTidItem(439, &back);
        PG_CHECK(ItemPointerEquals(&back, &tid));
        ItemPointerSet(&tid, 9, 1);
        // A cache opened on an existing page, with false, accepts changes too and shows them to
        // its own reads at once.
        map.setXyzItem(0, &tid);
        map.getXyzItem(0, &back);
        PG_CHECK(ItemPointerEquals(&back, &tid));
    }

    // Bin records: limits, offsets and reading back in both modes.
    {
        VorzoPgBufferCacheBin bin(4, index.rel, true);
        Array<char> big;
        recordOf(big, std::string(8140, 'b'));
        // addBin takes at most 8139 bytes and writeBin 8140, so 8140 is refused by the first and
        // accepted by the second.
        PG_CHECK(!bin.isEnoughSpace(8140));
        PG_CHECK_ERROR(bin.addBin(big), "vorzo buffer cache binary data: internal error: can not add cmf to the cache "
                                        "because is not enough space");
        Array<char> fits;
        recordOf(fits, std::string(8139, 'f'));
        PG_CHECK_EQ(0, (int)bin.addBin(fits));
        Array<char> record;
        recordOf(record, std::string(8141, 'w'));
        PG_CHECK_ERROR(bin.writeBin(record), "vorzo buffer cache binary data: internal error: can not add bin to the "
                                             "cache because is not enough space");
        // writeBin starts the page over: it returns offset 0 and succeeds although the page was
        // just filled. The next writeBin replaces this record in turn.
        PG_CHECK_EQ(0, (int)bin.writeBin(big));
        Array<char> first;
        recordOf(first, "first record");
        PG_CHECK_EQ(0, (int)bin.writeBin(first));
        Array<char> second;
        recordOf(second, "second");
        // Each record is preceded by a 4-byte length, so after the 12 bytes of "first record" the
        // next one starts at 16. That offset is what readBin expects.
        PG_CHECK_EQ(4 + 12, (int)bin.addBin(second));
        Array<char> back;
        bin.readBin(16, back);
        PG_CHECK(std::string(back.ptr(), back.size()) == "second");
        bin.release();
    }
    {
        VorzoPgBufferCacheBin bin(4, index.rel, false);
        Array<char> back;
        bin.readBin(0, back);
        PG_CHECK(std::string(back.ptr(), back.size()) == "first record");
        Array<char> third;
        recordOf(third, "third");
        // "second" at 16 takes 4 + 6 bytes, which puts the third record at 26.
        PG_CHECK_EQ(16 + 4 + 6, (int)bin.addBin(third));
        bin.readBin(26, back);
        PG_CHECK(std::string(back.ptr(), back.size()) == "third");
    }
    {
        // The third record was added without an explicit release(). Finding it through a new cache
        // shows that it reached the page when the earlier cache went out of scope.
        VorzoPgBufferCacheBin bin(4, index.rel, false);
        Array<char> back;
        bin.readBin(26, back);
        PG_CHECK(std::string(back.ptr(), back.size()) == "third");
    }

    // Bitset pages in both modes.
    {
        VorzoPgBufferCacheFp fp(5, index.rel, true);
        fp.setBit(5, true);
        // 63999 is the last valid bit of a 64000-bit page.
        fp.setBit(63999, true);
        PG_CHECK(fp.getBit(5) && !fp.getBit(6));
        fp.release();
    }
    {
        VorzoPgBufferCacheFp fp(5, index.rel, false);
        PG_CHECK(fp.getBit(63999));
        fp.setBit(100, true);
        fp.setBit(5, false);
        VorzoPgExternalBitset copy(64000);
        fp.getCopy(copy);
        // The page held bits 5 and 63999; setting 100 and clearing 5 leaves two, 100 and 63999.
        PG_CHECK_EQ(2, copy.bitsNumber());
        VorzoPgExternalBitset some(64000);
        some.set(100);
        some.set(101);
        // The result goes into the argument, not the page: {100, 101} shrinks to {100}, while the
        // page keeps bit 63999, which pgPagesReadOnly reads later.
        fp.andWithBitset(some);
        PG_CHECK(some.get(100) && !some.get(101));
    }
}

// Read-mode reads log nothing.
void pgPagesReadOnly()
{
    OpenIndex index("caches_idx");
    // The log position is shared by the whole server, so this check needs a moment when no other
    // session writes. It is compared while the caches are still alive and so covers the reads, not
    // their destruction.
    XLogRecPtr start = GetXLogInsertRecPtr();
    VorzoPgBufferCacheFp fp(5, index.rel, false);
    PG_CHECK(fp.getBit(63999));
    VorzoPgExternalBitset some(64000);
    some.set(100);
    fp.andWithBitset(some);
    VorzoPgBufferCacheBin bin(4, index.rel, false);
    Array<char> back;
    bin.readBin(0, back);
    VorzoPgBufferCacheMap map(3, index.rel, false);
    ItemPointerData tid;
    map.getTidItem(439, &tid);
    PG_CHECK(GetXLogInsertRecPtr() == start);
}

// Pages damaged by hand are refused before anything outside them is read.
void pgPagesDamaged()
{
    OpenIndex index("damaged_idx");
    {
        VorzoPgBufferCacheMap map(0, index.rel, true);
        VorzoPgBufferCacheFp fp(1, index.rel, true);
        VorzoPgBufferCacheBin bin(2, index.rel, true);
        Array<char> record;
        recordOf(record, "abc");
        bin.addBin(record);
        map.release();
        fp.release();
        bin.release();
        // Block 3 gets a valid but short tuple, to be opened later as a bin page.
        VorzoPgBuffer small(index.rel, 3);
        small.formEmptyIndexTuple(100);
    }
    // Overwrites n bytes, counted either from the page start or from the start of the tuple's
    // data. A negative offset in the data reaches back into the tuple header. The change takes
    // effect when the handle goes out of scope.
    auto damage = [&](unsigned int block, int offset, const void* bytes, int n, bool in_data) {
        VorzoPgBuffer page(index.rel, block, 2, VorzoPgBuffer::MAIN_FORK);
        int length = 0;
        char* at = in_data ? page.getIndexData(length) : page.getPage();
        memcpy(at + offset, bytes, n);
    };
    // The first line pointer follows the 24-byte page header. It is saved because the next damage
    // finds the tuple through it.
    std::string saved_lp = pageBytes(index.rel, 0).substr(24, 4);
    // The low 15 bits of a line pointer are the offset and the high bits the length, so this means
    // 0 bytes at 8190, where not even an 8-byte tuple header fits before 8192.
    uint32_t lp = 8190;
    damage(0, 24, &lp, 4, false);
    {
        VorzoPgBufferCacheMap map(0, index.rel, false);
        ItemPointerData tid;
        PG_CHECK_ERROR(map.getTidItem(0, &tid), "vorzo buffer: internal error: corrupted block 0: tuple of 0 bytes at "
                                                "offset 8190 lies outside the page");
    }
    damage(0, 24, saved_lp.data(), 4, false);
    // The last two bytes of the tuple header hold its size in their low 13 bits, so 0x1FFF claims
    // 8191 bytes. The real tuple of 7928 bytes starts at 8192 - 7928 = 264, and 264 + 8191 runs
    // past the page end.
    uint16_t info = 0x1FFF;
    damage(0, -2, &info, 2, true);
    {
        VorzoPgBufferCacheMap map(0, index.rel, false);
        ItemPointerData tid;
        PG_CHECK_ERROR(map.getTidItem(0, &tid), "vorzo buffer: internal error: corrupted block 0: tuple of 8191 bytes at "
                                                "offset 264 lies outside the page");
    }
    // Only the bit count is changed. The tuple still fits its page, so the page handle accepts it
    // and the bitset cache must notice that 70000 is not 64000.
    long long bits = 70000;
    damage(1, 0, &bits, 8, true);
    {
        VorzoPgBufferCacheFp fp(1, index.rel, false);
        PG_CHECK_ERROR(fp.getBit(0), "vorzo buffer cache fingerprints: internal error: corrupted bitset in block 1");
    }
    // The first 4 data bytes of a bin page hold its used length. 9000 exceeds the 8152 bytes of
    // data a page can carry, so the length itself must not be believed.
    int length = 9000;
    damage(2, 0, &length, 4, true);
    {
        VorzoPgBufferCacheBin bin(2, index.rel, false);
        Array<char> back;
        PG_CHECK_ERROR(bin.readBin(0, back), "vorzo buffer cache binary data: internal error: corrupted block 2: record at "
                                             "offset 0 runs past the used length 9000");
    }
    // Here the used length is plausible but too short: the record "abc" at offset 0 needs 4 + 3 =
    // 7 bytes.
    length = 5;
    damage(2, 0, &length, 4, true);
    {
        VorzoPgBufferCacheBin bin(2, index.rel, false);
        Array<char> back;
        PG_CHECK_ERROR(bin.readBin(0, back), "vorzo buffer cache binary data: internal error: corrupted block 2: record at "
                                             "offset 0 runs past the used length 5");
    }
    {
        // 100 data bytes plus the 8-byte header round up to 112, so the page reports 104 and is
        // turned down before a record is looked for.
        VorzoPgBufferCacheBin bin(3, index.rel, false);
        Array<char> back;
        PG_CHECK_ERROR(bin.readBin(0, back), "vorzo buffer cache binary data: internal error: corrupted block 3: data "
                                             "length 104, expected 8152");
    }
}

namespace
{
// Writes one round of pages through handles and caches: a map page, a
// bitset page and a bin page per round, appended at the relation's end,
// and changes to the pages of the rounds before, in read mode.
Datum writePagesStep(FunctionCallInfo fcinfo)
{
    char* name = text_to_cstring(PG_GETARG_TEXT_PP(0));
    int round = PG_GETARG_INT32(1);
    OpenIndex index(name);
    // The old block count is both the place of the new pages and the end of the later loop. It
    // must be a multiple of three, or that loop would open pages as the wrong kind.
    unsigned int first = blocks(index.rel);
    {
        VorzoPgBufferCacheMap map((int)first, index.rel, true);
        VorzoPgBufferCacheFp fp((int)first + 1, index.rel, true);
        VorzoPgBufferCacheBin bin((int)first + 2, index.rel, true);
        ItemPointerData tid;
        for (int i = 0; i < 440; i += 7)
        {
            // The pointer encodes round and slot: round 2, slot 14 gives block 2014, offset 15.
            // Content depends only on the arguments, so equal calls write equal entries.
            ItemPointerSet(&tid, (BlockNumber)(round * 1000 + i), (OffsetNumber)(i % 100 + 1));
            map.setTidItem(i, &tid);
        }
        for (int i = round; i < 64000; i += 97)
            fp.setBit(i, true);
        for (int i = 0; i < 20; i++)
        {
            Array<char> record;
        recordOf(record, "round " + std::to_string(round) + " record " + std::to_string(i));
            bin.addBin(record);
        }
        map.release();
        fp.release();
        bin.release();
    }
    // Visits the map page of each earlier round, with its bitset and bin page right behind it. In
    // the first round there are none, and the new pages are left alone.
    for (unsigned int block = 0; block < first; block += 3)
    {
        VorzoPgBufferCacheMap map((int)block, index.rel, false);
        ItemPointerData tid;
        ItemPointerSet(&tid, (BlockNumber)round, 1);
        // The slot wraps at the map's 440 entries: round 441 writes slot 1.
        map.setCmfItem(round % 440, &tid);
        VorzoPgBufferCacheFp fp((int)block + 1, index.rel, false);
        // The bit must stay below 64000, which limits the round number to 999.
        fp.setBit(63000 + round, true);
        VorzoPgBufferCacheBin bin((int)block + 2, index.rel, false);
        Array<char> record;
        recordOf(record, "later " + std::to_string(round));
        // Every later round adds a record to the old bin pages, so they can fill up. A full page
        // is skipped, as addBin would throw.
        if (bin.isEnoughSpace(record.size()))
            bin.addBin(record);
    }
    return Int32GetDatum((int)blocks(index.rel));
}

// One line per block: its number and the md5 of its tuple's data.
Datum pageDigestStep(FunctionCallInfo fcinfo)
{
    char* name = text_to_cstring(PG_GETARG_TEXT_PP(0));
    OpenIndex index(name);
    std::string out;
    for (unsigned int block = 0; block < blocks(index.rel); block++)
    {
        // Only the tuple's data is hashed. The page header is left out, as it holds a log position
        // that can differ between pages with equal content.
        VorzoPgBuffer page(index.rel, block, 1, VorzoPgBuffer::MAIN_FORK);
        int length = 0;
        char* data = page.getIndexData(length);
        // An md5 in hex is 32 digits plus the terminator.
        char hex[33];
        const char* error = nullptr;
        if (!pg_md5_hash(data, length, hex, &error))
            throw PgTestFailure{"md5 failed"};
        out += std::to_string(block) + " " + std::to_string(length) + " " + hex + "\n";
    }
    return PointerGetDatum(cstring_to_text(out.c_str()));
}
} // namespace

extern "C" {
PG_FUNCTION_INFO_V1(vorzo_test_write_pages);
PG_FUNCTION_INFO_V1(vorzo_test_page_digest);
PGDLLEXPORT Datum vorzo_test_write_pages(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_page_digest(PG_FUNCTION_ARGS);
}

Datum vorzo_test_write_pages(PG_FUNCTION_ARGS)
{
    return pgTestStep(writePagesStep, fcinfo);
}

Datum vorzo_test_page_digest(PG_FUNCTION_ARGS)
{
    return pgTestStep(pageDigestStep, fcinfo);
}
