// VorzoPgSection: opening, storing, removing and closing a section.
#include "pg_common/vorzo_pg_section.h"

#include <cstring>
#include <exception>

#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"

using namespace tarvic;
using namespace vorzo_pg;

namespace
{
// Keeps a run of index blocks as one section: the info page, the present bitset, the bit count
// pages and, from the eighteenth block after the first, the map, slice and bin pages. A new
// structure takes the position in _info.structures, and its present bit is set after its other
// data is stored. A build gathers fingerprint bits in memory and forms the info in close(). An
// existing section is changed page by page, with fingerprints going straight to the slices or
// first into a ring of pending slots that mergePending() later moves there. _written holds the
// info as last read or written, so that unchanged info need not be written again.
const uint16_t EMPTY_POINTER[3] = {0xFFFF, 0xFFFF, 0};

void debug(const char* format, int a, int b = 0)
{
    guarded<VorzoPgSection::Error>([&] { elog(DEBUG1, format, a, b); }, "internal error: can not report: %s");
}

unsigned int relationBlocks(void* index)
{
    BlockNumber n = 0;
    guarded<VorzoPgSection::Error>([&] { n = RelationGetNumberOfBlocks((Relation)index); },
                                   "internal error: can not get number of blocks: %s");
    return n;
}
} // namespace

VorzoPgSection::InsertHook::~InsertHook()
{
}

// A build creates its pages here in block order. The other strategies read the info first, because
// the number of map, slice and bin pages comes from it.
VorzoPgSection::VorzoPgSection(void* index, const MetaInfo& meta, int strategy, int first_block)
    : _index(index), _firstBlock(first_block), _strategy(strategy), _removed(false), _closed(false),
      _infoSize((int)sizeof(SectionInfo)), _pendingLayout(pendingLayout(meta.fp_bits)), _pendingLoaded(false),
      _pendingFrom(0), _pendingCount(0), _rowBase(0), _rowCount(0)
{
    clear();
    if (_strategy == BUILD)
    {
        // This only claims the first block. The info tuple is formed in close(), when the final
        // counts are known.
        _infoPage.writeNewBuffer(index, (unsigned int)first_block);
        _infoPage.changeAccess(0);
        _info.map_pages = meta.map_pages;
        _info.fp_pages = meta.fp_bits;
        _present.reset(new VorzoPgBufferCacheFp(first_block + 1, index, true));
        for (int k = 0; k < BITS_COUNT_PAGES; k++)
        {
            VorzoPgBuffer* page = _bitsCountPages.add(new VorzoPgBuffer(index, (unsigned int)(first_block + 2 + k)));
            page->formEmptyIndexTuple(BITS_COUNT_SLOTS * 2);
            page->changeAccess(0);
        }
    }
    else
    {
        _readInfo();
        // The counts in the info come from disk and size the arrays below, so they are checked
        // against the meta info and the real length of the relation first.
        checkSectionInfo(_info, meta, first_block, relationBlocks(index));
        _present.reset(new VorzoPgBufferCacheFp(first_block + 1, index, false));
    }

    // These are empty places. A page's cache is opened when its getter is first called, which
    // tests for a null entry.
    _mapCaches.expand(_info.map_pages);
    _sliceCaches.expand(_info.fp_pages);
    _binCaches.expand(_info.bin_pages);
    // With first_block 100, 2 map pages and 3 slices, the maps are blocks 118 and 119, the slices
    // 120 to 122 and the first bin 123.
    for (int m = 0; m < _info.map_pages; m++)
        _mapBlocks.push(first_block + 18 + m);
    for (int j = 0; j < _info.fp_pages; j++)
        _sliceBlocks.push(first_block + 18 + _info.map_pages + j);
    for (int k = 0; k < _info.bin_pages; k++)
        _binBlocks.push(first_block + 18 + _info.map_pages + _info.fp_pages + k);

    // A build creates the map and slice pages here, one after the other in
    // block order, which page creation requires; an update opens the pages
    // it changes as it comes to them.
    if (_strategy == BUILD)
    {
        for (int m = 0; m < _info.map_pages; m++)
            getMapBufferCache(m);
        for (int j = 0; j < _info.fp_pages; j++)
            getFpBufferCache(j);
        for (int k = 0; k < _info.bin_pages; k++)
            getBinBufferCache(k);
    }
}

VorzoPgSection::~VorzoPgSection()
{
    try
    {
        // close() writes pages and can throw, so it is left out while another exception is
        // unwinding or the server call was abandoned. What it throws is caught here, since an
        // exception leaving a destructor ends the process.
        if (!_closed && std::uncaught_exceptions() == 0 && !vorzo_pg::serverAbandoned())
            close();
    }
    catch (Exception& e)
    {
        reportWarning("%s", e.message());
    }
    catch (...)
    {
    }
    // Whatever is left is dropped: the caches and handles release their
    // pins, aborting changes under way.
}

void VorzoPgSection::clear()
{
    memset(&_info, 0, sizeof(_info));
    // Zero is a valid bin number, so "no page yet" has to be -1 after the memset.
    _info.cmf_bin = -1;
    _info.xyz_bin = -1;
    _info.pending_bin = -1;
    _written = _info;
    _infoPage.clear();
    _present.free();
    _sliceCaches.clear();
    _rowMasks.clear();
    _rowCount = 0;
    _mapCaches.clear();
    _binCaches.clear();
    _sliceBlocks.clear();
    _mapBlocks.clear();
    _binBlocks.clear();
    _bitsCountPages.clear();
}

void VorzoPgSection::_readInfo()
{
    _infoPage.readBuffer(_index, (unsigned int)_firstBlock, 1);
    int length = 0;
    char* data = _infoPage.getIndexData(length);
    if (length < SECTION_INFO_BASE_SIZE)
        throw Error("internal error: corrupted section info in block %d", _firstBlock);
    // Two lengths of info are accepted, the full one and the base one without the pending fields.
    // The accepted length is kept, because writeInfo() must not write more bytes than the tuple on
    // the page has room for.
    _infoSize = length >= (int)sizeof(SectionInfo) ? (int)sizeof(SectionInfo) : SECTION_INFO_BASE_SIZE;
    memset(&_info, 0, sizeof(_info));
    memcpy(&_info, data, _infoSize);
    if (_infoSize < (int)sizeof(SectionInfo))
    {
        // Short info has no pending fields. Starting the pending range at the structure count
        // makes it empty, so the fingerprints are looked for in the slices alone.
        _info.pending_from = _info.structures;
        _info.pending_bin = -1;
    }
    _written = _info;
    _infoPage.changeAccess(0);
}

void VorzoPgSection::rereadInfo()
{
    // The number of bins known so far is taken before the info is replaced. If 3 were known and
    // the page now says 5, places for bins 3 and 4 are added, and the caches already open stay as
    // they are.
    int bins = _binCaches.size();
    _readInfo();
    if (_info.bin_pages != bins && _info.bin_pages > bins)
    {
        for (int k = bins; k < _info.bin_pages; k++)
        {
            _binCaches.expand(k + 1);
            _binBlocks.push(_firstBlock + 18 + _info.map_pages + _info.fp_pages + k);
        }
    }
}

void VorzoPgSection::writeInfo()
{
    // The page counts are derived from the bin list here, so a bin appended since the last write
    // gets into the info without the caller's help.
    _info.bin_pages = _binCaches.size();
    _info.pages = getPagesCount();
    _infoPage.readBuffer(_index, (unsigned int)_firstBlock, 2);
    int length = 0;
    char* data = _infoPage.getIndexData(length);
    if (length < _infoSize)
        throw Error("internal error: corrupted section info in block %d", _firstBlock);
    memcpy(data, &_info, _infoSize);
    _infoPage.changeAccess(0);
    // From here the info counts as unchanged, and close() leaves it alone until a field differs
    // again.
    _written = _info;
}

VorzoPgBufferCacheMap& VorzoPgSection::getMapBufferCache(int m)
{
    if (m < 0 || m >= _mapCaches.size())
        throw Error("internal error: map page %d is out of range %d", m, _mapCaches.size());
    if (_mapCaches[m] == nullptr)
        _mapCaches.set(m, new VorzoPgBufferCacheMap(_mapBlocks[m], _index, _writeMode()));
    return *_mapCaches[m];
}

VorzoPgBufferCacheFp& VorzoPgSection::getFpBufferCache(int j)
{
    // Bits of the latest built structures may still wait in the row masks. They go to the slices
    // first, so that the caller gets a slice with nothing missing.
    _flushRows();
    return _slice(j);
}

// Moves the gathered rows of a build into the slices. Each slice has one 64 bit mask, in which bit
// r stands for position _rowBase + r, so a slice is visited once for up to 64 structures instead
// of once per structure.
void VorzoPgSection::_flushRows()
{
    if (_rowCount == 0)
        return;
    _rowCount = 0;
    for (int j = 0; j < _rowMasks.size(); j++)
    {
        unsigned long long mask = _rowMasks[j];
        if (mask == 0)
            continue;
        _rowMasks[j] = 0;
        VorzoPgBufferCacheFp& slice = _slice(j);
        // Clearing the lowest set bit each round visits just the set ones. A mask of 5 with
        // _rowBase 128 sets positions 128 and 130.
        for (; mask != 0; mask &= mask - 1)
            slice.setBit(_rowBase + __builtin_ctzll(mask), true);
    }
}

// Opens the slice without flushing the row masks, which is what _flushRows() needs while it is
// emptying them.
VorzoPgBufferCacheFp& VorzoPgSection::_slice(int j)
{
    if (j < 0 || j >= _sliceCaches.size())
        throw Error("internal error: fingerprint page %d is out of range %d", j, _sliceCaches.size());
    if (_sliceCaches[j] == nullptr)
        _sliceCaches.set(j, new VorzoPgBufferCacheFp(_sliceBlocks[j], _index, _writeMode()));
    return *_sliceCaches[j];
}

VorzoPgBufferCacheBin& VorzoPgSection::getBinBufferCache(int k)
{
    if (k < 0 || k >= _binCaches.size())
        throw Error("internal error: bin page %d is out of range %d", k, _binCaches.size());
    if (_binCaches[k] == nullptr)
        _binCaches.set(k, new VorzoPgBufferCacheBin(_binBlocks[k], _index, _writeMode()));
    return *_binCaches[k];
}

// A new bin page goes right after the section's last page. On an existing
// section it is written at once (empty) and then used in read mode, so that
// every record added to it reaches the page with its own log record.
int VorzoPgSection::_appendBinPage()
{
    // The page count includes the bins added so far, so this is the block right behind the
    // section. Page creation depends on that order.
    int block = _firstBlock + getPagesCount();
    AutoPtr<VorzoPgBufferCacheBin> cache(new VorzoPgBufferCacheBin(block, _index, true));
    if (!_writeMode())
    {
        // This is the cache's own release(), which lets go of the new page before the same block
        // is opened again. The release() with a dot below is the pointer's and hands the cache
        // over to the list.
        cache->release();
        cache.reset(new VorzoPgBufferCacheBin(block, _index, false));
    }
    _binCaches.add(cache.release());
    _binBlocks.push(block);
    // The info is changed in memory only. The caller has to get it written, or the new page stays
    // unknown to later readers.
    _info.bin_pages = _binCaches.size();
    _info.pages = getPagesCount();
    return _binCaches.size() - 1;
}

// Stores the bytes and fills pointer with the place: the high and low half of the bin number, then
// the offset in the page. current is a reference into _info, so moving on to a new page is
// remembered for the next record.
void VorzoPgSection::_storeRecord(Array<char>& bytes, int& current, uint16_t pointer[3])
{
    if (bytes.size() == 0)
    {
        // An absent record gets a fixed pointer instead of a place, and no bin page is touched.
        memcpy(pointer, EMPTY_POINTER, 6);
        return;
    }
    int bin = 0;
    unsigned short offset = 0;
    if (bytes.size() >= VorzoPgBufferCacheBin::LIMIT)
        // The page that takes the short records stays current.
        bin = _storeLongRecord(bytes);
    else
    {
        if (current == -1)
            current = _appendBinPage();
        // A short record is not split. If it does not fit, the rest of the current page stays
        // unused and a new page becomes current.
        if (!getBinBufferCache(current).isEnoughSpace(bytes.size()))
            current = _appendBinPage();
        bin = current;
        offset = getBinBufferCache(current).addBin(bytes);
    }
    // Bin 70000 is stored as 1 and 4464, since 65536 + 4464 = 70000.
    pointer[0] = (uint16_t)((unsigned int)bin >> 16);
    pointer[1] = (uint16_t)((unsigned int)bin & 0xFFFF);
    pointer[2] = offset;
}

// Spreads a record over new pages of its own and returns the first. The first page begins with a
// marker and the total length, the others hold bytes alone. The record must have at least
// first_part bytes, as that many are taken without asking.
int VorzoPgSection::_storeLongRecord(Array<char>& bytes)
{
    const int first_part = VorzoPgBufferCacheBin::RECORD_SPACE - VorzoPgBufferCacheBin::BIG_HEADER;
    int total = bytes.size();
    Array<char> page;
    int32_t header[2] = {VorzoPgBufferCacheBin::BIG_RECORD, total};
    page.copy((const char*)header, (int)sizeof(header));
    page.concat(bytes.ptr(), first_part);
    int first = _appendBinPage();
    getBinBufferCache(first).writeUsed(page.ptr(), page.size());
    // The pages get consecutive bin numbers because nothing else is appended in between, and
    // readRecord() finds the parts by counting up. A total of first_part + RECORD_SPACE + 10 takes
    // two more pages, the last with 10 bytes.
    for (int done = first_part; done < total; done += VorzoPgBufferCacheBin::RECORD_SPACE)
    {
        int n = total - done < VorzoPgBufferCacheBin::RECORD_SPACE ? total - done : VorzoPgBufferCacheBin::RECORD_SPACE;
        int k = _appendBinPage();
        getBinBufferCache(k).writeUsed(bytes.ptr() + done, n);
    }
    return first;
}

void VorzoPgSection::readRecord(int bin, unsigned short offset, Array<char>& out)
{
    VorzoPgBufferCacheBin& page = getBinBufferCache(bin);
    // The word at the offset is either the length of a short record or the marker of a long one,
    // and decides how the rest is read.
    if (page.lengthWord(offset) != VorzoPgBufferCacheBin::BIG_RECORD)
    {
        page.readBin(offset, out);
        return;
    }
    // A long record: every page must hold exactly its share, so that a
    // damaged page is reported, never read past.
    out.clear();
    page.appendUsed(out);
    int total = VorzoPgBufferCacheBin::checkLongRecordHead(out.ptr(), out.size(), offset, page.getBlock());
    // The head is checked while still in front of the bytes, then cut off, so that out.size() can
    // be compared with total in the loop.
    out.remove(0, VorzoPgBufferCacheBin::BIG_HEADER);
    for (int k = bin + 1; out.size() < total; k++)
    {
        if (k >= _binCaches.size())
            throw Error("internal error: corrupted long record in bin page %d of section at block %d", bin,
                        _firstBlock);
        VorzoPgBufferCacheBin& part = getBinBufferCache(k);
        int before = out.size();
        part.appendUsed(out);
        VorzoPgBufferCacheBin::checkLongRecordPart(out.size() - before, total - before, part.getBlock());
    }
}

void VorzoPgSection::_ensureBitsCountHandles()
{
    // A build made its handles in the constructor, so this adds nothing there. Otherwise the
    // handles start without a page and are pointed at one by readBuffer().
    while (_bitsCountPages.size() < BITS_COUNT_PAGES)
        _bitsCountPages.add(new VorzoPgBuffer());
}

void VorzoPgSection::_writeBitsCount(int position, unsigned short count)
{
    _ensureBitsCountHandles();
    int p = position / BITS_COUNT_SLOTS;
    int s = position % BITS_COUNT_SLOTS;
    VorzoPgBuffer& page = *_bitsCountPages[p];
    page.readBuffer(_index, (unsigned int)(_firstBlock + 2 + p), 2);
    int length = 0;
    char* data = page.getIndexData(length);
    if (length < BITS_COUNT_SLOTS * 2)
        throw Error("internal error: corrupted section info in block %d", _firstBlock);
    memcpy(data + 2 * s, &count, 2);
    page.changeAccess(0);
}

// Adds one structure in one of three ways: through the pending ring, straight into the slices of
// an existing section, or into the row masks of a build. The last two share the code for the map
// entry, the records and the bit count.
void VorzoPgSection::addStructure(VorzoPgFpData& data, InsertHook* hook)
{
    if (!_writeMode() && hasPendingPages())
    {
        _addPending(data, hook);
        return;
    }
    int n = _info.structures;
    debug("vorzo: section: insert a structure %d", n);
    // On an existing section the position is taken on disk first.
    if (!_writeMode())
    {
        // If a later step fails, the number is used up and its present bit stays unset. Were it
        // taken last, the next insert would get the same number and inherit the slice bits already
        // set for it.
        _info.structures = n + 1;
        writeInfo();
    }

    if (_writeMode())
    {
        // The whole fingerprint is checked before a mask is touched, because the masks are written
        // by index below and a refused structure must leave no bits behind.
        for (int i = data.bitBegin(); i != data.bitEnd(); i = data.bitNext(i))
            if (data.getBit(i) < 0 || data.getBit(i) >= _sliceCaches.size())
                throw Error("internal error: fingerprint page %d is out of range %d", data.getBit(i),
                            _sliceCaches.size());
        if (_rowMasks.size() != _sliceCaches.size())
        {
            _flushRows();
            _rowMasks.clear_resize(_sliceCaches.size());
            _rowMasks.zerofill();
        }
        // Positions follow one another, so the first row of a batch fixes the base. With base 64,
        // structure 70 goes to bit 6. The batch is emptied at 64 rows, as a larger shift would not
        // fit the mask.
        if (_rowCount == 0)
            _rowBase = n;
        for (int i = data.bitBegin(); i != data.bitEnd(); i = data.bitNext(i))
            _rowMasks[data.getBit(i)] |= 1ull << (n - _rowBase);
        if (++_rowCount == 64)
            _flushRows();
    }
    else
        for (int i = data.bitBegin(); i != data.bitEnd(); i = data.bitNext(i))
            getFpBufferCache(data.getBit(i)).setBit(n, true);

    // The map entry ties the position to its row id and to the places of its two records. It is
    // filled piece by piece as those places become known.
    int m = n / MAP_ENTRIES;
    int e = n % MAP_ENTRIES;
    debug("vorzo: section: set tid map: map buffer idx = %d offset = %d", m, e);
    VorzoPgBufferCacheMap& map = getMapBufferCache(m);
    map.setTidItem(e, data.getTidItem());

    uint16_t pointer[3];
    _storeRecord(data.getCmfBuf(), _info.cmf_bin, pointer);
    map.setCmfItem(e, pointer);
    debug("vorzo: section: set cmf map: buffer = %d, offset = %d", (int)(((uint32_t)pointer[0] << 16) | pointer[1]), pointer[2]);
    _storeRecord(data.getXyzBuf(), _info.xyz_bin, pointer);
    map.setXyzItem(e, pointer);
    debug("vorzo: section: set xyz map: buffer = %d, offset = %d", (int)(((uint32_t)pointer[0] << 16) | pointer[1]), pointer[2]);

    _writeBitsCount(n, data.getBitsCount());
    data.setStructureIdx(n);
    // The info is written a second time because storing the records may have moved the current
    // bins or appended pages. That happens before the present bit makes the structure visible.
    if (!_writeMode())
        writeInfo();
    _present->setBit(n, true);
    if (_writeMode())
        _info.structures = n + 1;
    // The hook's page gets a log record of its own here, and the hook leaves once that record is
    // finished.
    if (hook != nullptr)
    {
        VorzoPgWalRecord record(_index);
        hook->join(record);
        record.finish();
        hook->leave();
    }
}

// Only the present bit is cleared. The slices, the map entry and the records keep the structure's
// data, so whoever reads those has to check presence too. The info is marked in memory and not
// written here.
void VorzoPgSection::removeStructure(int position)
{
    _present->setBit(position, false);
    _info.removed = 1;
    _removed = true;
}

bool VorzoPgSection::isStructureRemoved(int position)
{
    // While nothing was removed from the section, the present bitset need not be looked at.
    if (_info.removed == 0)
        return false;
    return !_present->getBit(position);
}

void VorzoPgSection::getSectionStructures(VorzoPgExternalBitset& out)
{
    _present->getCopy(out);
}

// Gives the bit counts indexed by position, reading just the pages that hold the first n
// positions. Positions without a stored structure have an entry as well, so the result lines up
// with the present bitset.
void VorzoPgSection::readSectionBitsCount(Array<int>& out)
{
    int n = _info.structures;
    out.clear_resize(n);
    out.zerofill();
    _ensureBitsCountHandles();
    for (int p = 0; p < BITS_COUNT_PAGES && p * BITS_COUNT_SLOTS < n; p++)
    {
        VorzoPgBuffer& page = *_bitsCountPages[p];
        page.readBuffer(_index, (unsigned int)(_firstBlock + 2 + p), 1);
        int length = 0;
        const char* data = page.getIndexData(length);
        if (length < BITS_COUNT_SLOTS * 2)
            throw Error("internal error: corrupted section info in block %d", _firstBlock);
        for (int s = 0; s < BITS_COUNT_SLOTS && p * BITS_COUNT_SLOTS + s < n; s++)
        {
            unsigned short count;
            memcpy(&count, data + 2 * s, 2);
            out[p * BITS_COUNT_SLOTS + s] = count;
        }
        page.changeAccess(0);
    }
}

void VorzoPgSection::close()
{
    if (_closed)
        return;
    // Set before the work starts, so that an error halfway does not make the destructor try the
    // whole close again.
    _closed = true;
    // Taken now because the bin list tells how many pages there are, and the info formed below
    // depends on it.
    _info.bin_pages = _binCaches.size();
    _info.pages = getPagesCount();
    // A new section's pages are written before its info, so the info never
    // names a page that is not there.
    _flushRows();
    for (int j = 0; j < _sliceCaches.size(); j++)
        if (_sliceCaches[j] != nullptr)
            _sliceCaches[j]->release();
    for (int m = 0; m < _mapCaches.size(); m++)
        if (_mapCaches[m] != nullptr)
            _mapCaches[m]->release();
    for (int k = 0; k < _binCaches.size(); k++)
        if (_binCaches[k] != nullptr)
            _binCaches[k]->release();
    if (_present.get() != nullptr)
        _present->release();
    if (_strategy == BUILD)
    {
        // Every fingerprint of a built section is in its slices.
        _info.pending_from = _info.structures;
        _info.pending_bin = -1;
        _infoPage.readBuffer(_index, (unsigned int)_firstBlock, 2);
        // A build has no info tuple yet, so it is formed in full size here, whereas writeInfo()
        // overwrites one that exists.
        _infoPage.formIndexTuple(&_info, sizeof(_info));
        _infoPage.changeAccess(0);
    }
    // A reader's removals were written by the index accessor under its
    // writer lock; writing its older copy again here could undo an insert.
    else if (_strategy == UPDATE && memcmp(&_info, &_written, sizeof(_info)) != 0)
        writeInfo();
    for (int k = 0; k < _bitsCountPages.size(); k++)
        _bitsCountPages[k]->clear();
    _infoPage.clear();
}

namespace
{
void setBit(char* bytes, int bit)
{
    // Bit 10 is the value 4 in byte 1. The cast keeps a byte with its top bit set from being
    // widened as a negative number.
    bytes[bit / 8] = (char)((unsigned char)bytes[bit / 8] | (1u << (bit % 8)));
}

// The slot bytes of a prepared record: bit i is bit i mod 8 of byte i / 8.
// A bit past the slices is refused as the slice of it would be.
void slotOf(const VorzoPgFpData& data, int slices, int slot_bytes, Array<char>& out)
{
    out.clear_resize(slot_bytes);
    out.zerofill();
    for (int i = data.bitBegin(); i != data.bitEnd(); i = data.bitNext(i))
    {
        int bit = data.getBit(i);
        // The slot's own size is tested as well as the number of slices, since setBit() writes
        // without a check.
        if (bit < 0 || bit >= slices || bit >= slot_bytes * 8)
            throw VorzoPgSection::Error("internal error: fingerprint page %d is out of range %d", bit, slices);
        setBit(out.ptr(), bit);
    }
}

// A page of a log record of several: joined, locked for the change, and
// its tuple data with the length checked by the caller.
char* joinedData(VorzoPgBuffer& page, VorzoPgWalRecord& record, void* index, int block, int& length)
{
    // The pointer returned leads into the page itself. Callers change the bytes before they finish
    // the record and give up access with changeAccess(0) after it.
    page.joinRecord(record);
    page.readBuffer(index, (unsigned int)block, 2);
    return page.getIndexData(length);
}
} // namespace

// Copies the fingerprints of count positions from info.pending_from on into out, in order of
// position and not of slot. It works from its arguments alone, so the info passed must belong to
// first_block.
void VorzoPgSection::readPendingSlots(void* index, int first_block, const SectionInfo& info,
                                      const PendingLayout& layout, int count, Array<char>& out)
{
    // More positions than slots would mean that the ring had overwritten some, and the pending
    // pages must all lie within the section's bins before a block number is made from them.
    if (count < 0 || layout.pages < 1 || count > layout.slots() || info.pending_bin < 0 ||
        info.pending_bin + layout.pages > info.bin_pages)
        throw Error("internal error: corrupted section info in block %d", first_block);
    out.clear_resize(count * layout.slot_bytes);
    // Position p lies in slot p mod the slots: the pages are a ring.
    Array<char> page;
    int loaded = -1;
    for (int i = 0; i < count; i++)
    {
        // In a ring of 128 slots with pending_from 120, entry 10 is position 130 and lies in slot
        // 2.
        int slot = (info.pending_from + i) % layout.slots();
        int number = slot / layout.slots_per_page;
        // Neighbouring slots share a page, so a page is read again only if the walk comes back to
        // it after wrapping round.
        if (number != loaded)
        {
            int block = first_block + 18 + info.map_pages + info.fp_pages + info.pending_bin + number;
            VorzoPgBuffer handle(index, (unsigned int)block, 1, VorzoPgBuffer::MAIN_FORK);
            int length = 0;
            char* data = handle.getIndexData(length);
            int used = VorzoPgBufferCacheBin::checkData(data, length, block);
            if (used < layout.slots_per_page * layout.slot_bytes)
                throw Error("internal error: corrupted pending page in block %d", block);
            // The slots start behind the 4 bytes that lead a bin page's data. They are copied
            // because the handle lasts only for this block.
            page.copy(data + 4, layout.slots_per_page * layout.slot_bytes);
            loaded = number;
        }
        memcpy(out.ptr() + (size_t)i * layout.slot_bytes,
               page.ptr() + (size_t)(slot % layout.slots_per_page) * layout.slot_bytes, layout.slot_bytes);
    }
}

// Takes pending fingerprints the caller already has, so _loadPending() does not read them. slots
// must hold count slots, the first for position from.
void VorzoPgSection::setPendingSnapshot(int from, int count, const Array<char>& slots)
{
    _pendingFrom = from;
    _pendingCount = count;
    _pendingSlots.copy(slots);
    _pendingLoaded = true;
}

void VorzoPgSection::_loadPending()
{
    if (_pendingLoaded)
        return;
    // The range is remembered together with the slots, so that both keep describing the same
    // moment when _info changes later.
    _pendingFrom = _info.pending_from;
    _pendingCount = 0;
    _pendingSlots.clear();
    if (_info.pending_bin >= 0 && _info.pending_from < _info.structures)
    {
        _pendingCount = _info.structures - _info.pending_from;
        readPendingSlots(_index, _firstBlock, _info, _pendingLayout, _pendingCount, _pendingSlots);
    }
    _pendingLoaded = true;
}

// slot counts from _pendingFrom, not from the start of the ring. A bit past the slot reads as
// unset.
bool VorzoPgSection::_pendingBit(int slot, int bit) const
{
    if (bit < 0 || bit >= _pendingLayout.slot_bytes * 8)
        return false;
    unsigned char byte = (unsigned char)_pendingSlots[slot * _pendingLayout.slot_bytes + bit / 8];
    return ((byte >> (bit % 8)) & 1) != 0;
}

// Keeps in bitset the structures that have the fingerprint bit, whether the slice or a pending
// slot says so. A build has no pending slots and uses the slice alone.
void VorzoPgSection::andWithSlice(int bit, VorzoPgExternalBitset& bitset)
{
    VorzoPgBufferCacheFp& slice = getFpBufferCache(bit);
    if (_writeMode())
    {
        slice.andWithBitset(bitset);
        return;
    }
    _loadPending();
    if (_pendingCount == 0)
    {
        slice.andWithBitset(bitset);
        return;
    }
    // A pending structure keeps its place when its own fingerprint has the
    // bit: the slice may not have it yet.
    POOLED_LOCAL(Array<int>, kept);
    // The candidates are noted before the AND, which may clear them. If 100 and 102 are pending
    // and set in bitset and just 102 has the bit, 102 alone is put back afterwards.
    kept.clear();
    int end = _pendingFrom + _pendingCount;
    // The bitset may be shorter than the pending range, and positions past its end must not be
    // asked for or set.
    if (end > bitset.bitsCount())
        end = bitset.bitsCount();
    for (int p = _pendingFrom < end ? bitset.nextSetBit(_pendingFrom) : -1; p != -1 && p < end; p = bitset.next(p))
        if (_pendingBit(p - _pendingFrom, bit))
            kept.push(p);
    slice.andWithBitset(bitset);
    for (int i = 0; i < kept.size(); i++)
        bitset.set(kept[i]);
}

void VorzoPgSection::_appendPendingPages()
{
    // Pages of zero slots, after the section's last page; the info naming
    // them is written with the next position.
    Array<char> zeros;
    zeros.clear_resize(_pendingLayout.slots_per_page * _pendingLayout.slot_bytes);
    zeros.zerofill();
    int first = -1;
    for (int k = 0; k < _pendingLayout.pages; k++)
    {
        int bin = _appendBinPage();
        if (first < 0)
            first = bin;
        getBinBufferCache(bin).writeUsed(zeros.ptr(), zeros.size());
    }
    // The first bin number is enough to find the others, because the pages were appended one after
    // another. The pending range starts empty at the next position.
    _info.pending_bin = first;
    _info.pending_from = _info.structures;
}

// Like _storeRecord(), but a short record only gets its place here. The bin returned is the page
// the caller must still write it to, within its own log record. -1 means nothing is left to write,
// as for an empty or a long record.
int VorzoPgSection::_placeRecord(Array<char>& bytes, int& current, uint16_t pointer[3])
{
    if (bytes.size() == 0)
    {
        memcpy(pointer, EMPTY_POINTER, 6);
        return -1;
    }
    int bin = 0;
    unsigned short offset = 0;
    int target = -1;
    if (bytes.size() >= VorzoPgBufferCacheBin::LIMIT)
        bin = _storeLongRecord(bytes);
    else
    {
        if (current == -1 || !getBinBufferCache(current).isEnoughSpace(bytes.size()))
            current = _appendBinPage();
        // isEnoughSpace of a new page loads its cache too.
        if (!getBinBufferCache(current).isEnoughSpace(bytes.size()))
            throw Error("internal error: can not add cmf to the cache because is not enough space");
        bin = target = current;
        // The place is the end of the used part, so no other record may go to this page before
        // this one is written. Callers compare the offset addBinTo() returns with it. Compact and
        // coordinates records have separate current pages and do not disturb each other.
        offset = (unsigned short)getBinBufferCache(current).usedSize();
    }
    pointer[0] = (uint16_t)((unsigned int)bin >> 16);
    pointer[1] = (uint16_t)((unsigned int)bin & 0xFFFF);
    pointer[2] = offset;
    return target;
}

// Changes the map entry, the bit count and, where needed, the info and the compact record's page
// in one log record, so they take effect together. That makes at most four pages. The lengths of
// the info, map and count pages are checked before any bytes change.
void VorzoPgSection::_logEntry(VorzoPgFpData& data, int n, int cmf_bin, const uint16_t cmf_pointer[3],
                               const uint16_t xyz_pointer[3], bool write_info, int structures)
{
    VorzoPgWalRecord record(_index);
    VorzoPgBuffer info, map, bin, count;
    int length = 0;
    char* info_data = nullptr;
    if (write_info)
    {
        info_data = joinedData(info, record, _index, _firstBlock, length);
        if (length < _infoSize)
            throw Error("internal error: corrupted section info in block %d", _firstBlock);
    }
    char* map_data = joinedData(map, record, _index, _mapBlocks[n / MAP_ENTRIES], length);
    VorzoPgBufferCacheMap::checkData(length, _mapBlocks[n / MAP_ENTRIES]);
    char* count_data = joinedData(count, record, _index, _firstBlock + 2 + n / BITS_COUNT_SLOTS, length);
    if (length < BITS_COUNT_SLOTS * 2)
        throw Error("internal error: corrupted section info in block %d", _firstBlock);
    if (cmf_bin >= 0)
    {
        char* bin_data = joinedData(bin, record, _index, _binBlocks[cmf_bin], length);
        if (getBinBufferCache(cmf_bin).addBinTo(data.getCmfBuf(), bin_data, length) != cmf_pointer[2])
            throw Error("internal error: the record's place in bin page %d moved", cmf_bin);
    }
    // An entry holds three groups of 6 bytes: the row id, the compact record's pointer at 6 and
    // the coordinates record's pointer at 12.
    char* entry = map_data + sizeof(VorzoPgBufferCacheMap::VorzoMapData) * (n % MAP_ENTRIES);
    memcpy(entry, data.getTidItem(), 6);
    memcpy(entry + 6, cmf_pointer, 6);
    memcpy(entry + 12, xyz_pointer, 6);
    unsigned short bits = data.getBitsCount();
    memcpy(count_data + 2 * (n % BITS_COUNT_SLOTS), &bits, 2);
    if (write_info)
    {
        // The count in memory moves on only now, after the checks, so an error before this point
        // leaves the position free.
        _info.structures = structures;
        memcpy(info_data, &_info, _infoSize);
    }
    record.finish();
    if (write_info)
        info.changeAccess(0);
    map.changeAccess(0);
    count.changeAccess(0);
    if (cmf_bin >= 0)
        bin.changeAccess(0);
    // This holds without write_info as well: the caller then passes false just because _info
    // equals _written.
    _written = _info;
}

// Three log records: the position with its map entry, compact record and
// bit count; the pending fingerprint with a coordinates record; the
// present bit with the hook's page. A crash between them leaves a position
// taken and absent.
void VorzoPgSection::_addPending(VorzoPgFpData& data, InsertHook* hook)
{
    // The ring must have room before a position is taken, since position n reuses the slot of
    // position n minus the number of slots.
    if (pendingFull())
        mergePending();
    if (_info.pending_bin == -1)
        _appendPendingPages();
    int n = _info.structures;
    debug("vorzo: section: insert a structure %d", n);
    uint16_t cmf_pointer[3], xyz_pointer[3];
    // Placing may append pages and change the current bins. Both records are therefore placed
    // before the info is logged, so that the info on disk knows the pages the map entry points to.
    int cmf_bin = _placeRecord(data.getCmfBuf(), _info.cmf_bin, cmf_pointer);
    int xyz_bin = _placeRecord(data.getXyzBuf(), _info.xyz_bin, xyz_pointer);
    _info.bin_pages = _binCaches.size();
    _info.pages = getPagesCount();
    _logEntry(data, n, cmf_bin, cmf_pointer, xyz_pointer, true, n + 1);
    {
        VorzoPgWalRecord record(_index);
        VorzoPgBuffer slot, xyz;
        // The slot follows from the position alone, as readPendingSlots() computes it, so it is
        // not stored anywhere.
        int k = n % _pendingLayout.slots();
        int block = _binBlocks[_info.pending_bin + k / _pendingLayout.slots_per_page];
        int length = 0;
        char* slot_data = joinedData(slot, record, _index, block, length);
        int used = VorzoPgBufferCacheBin::checkData(slot_data, length, block);
        int at = (k % _pendingLayout.slots_per_page) * _pendingLayout.slot_bytes;
        if (used < at + _pendingLayout.slot_bytes)
            throw Error("internal error: corrupted pending page in block %d", block);
        POOLED_LOCAL(Array<char>, fingerprint);
        slotOf(data, _info.fp_pages, _pendingLayout.slot_bytes, fingerprint);
        memcpy(slot_data + 4 + at, fingerprint.ptr(), fingerprint.size());
        if (xyz_bin >= 0)
        {
            char* bin_data = joinedData(xyz, record, _index, _binBlocks[xyz_bin], length);
            if (getBinBufferCache(xyz_bin).addBinTo(data.getXyzBuf(), bin_data, length) != xyz_pointer[2])
                throw Error("internal error: the record's place in bin page %d moved", xyz_bin);
        }
        record.finish();
        slot.changeAccess(0);
        if (xyz_bin >= 0)
            xyz.changeAccess(0);
    }
    data.setStructureIdx(n);
    _setPresent(n, hook);
    // A full section is complete: every later insert goes to a new one.
    if (n + 1 == SECTION_STRUCTURES)
        mergePending();
}

// Moves the pending fingerprints to the slices, then advances pending_from. In that order an
// interruption leaves them pending, and a second merge sets the same bits again with no other
// effect. The reverse order would lose them.
void VorzoPgSection::mergePending()
{
    int from = _info.pending_from, to = _info.structures;
    if (_writeMode() || _info.pending_bin < 0 || from >= to)
        return;
    Array<char> slots;
    readPendingSlots(_index, _firstBlock, _info, _pendingLayout, to - from, slots);
    writeSlots(from, to, slots);
    _info.pending_from = to;
    writeInfo();
}

void VorzoPgSection::writeSlots(int from, int to, const Array<char>& slots)
{
    SliceBits bits(_info.fp_pages);
    // A slot may have spare bits in its last byte, or fewer bits than there are slices. The
    // smaller number keeps both the slot and the slice index in range.
    int usable = _pendingLayout.slot_bytes * 8 < _info.fp_pages ? _pendingLayout.slot_bytes * 8 : _info.fp_pages;
    auto each = [&](auto add) {
        for (int k = 0; k < to - from; k++)
            for (int bit = 0; bit < usable; bit++)
                if (((unsigned char)slots[k * _pendingLayout.slot_bytes + bit / 8] >> (bit % 8)) & 1)
                    add(bit, from + k);
    };
    bits.collect(each);
    _writeSliceBits(bits);
}

// Marks positions before to as merged, for a caller that has already put their bits in the slices.
// The info is read afresh first, because inserts may have moved it since. The mark does not go
// back or past the last position.
void VorzoPgSection::advancePending(int to)
{
    rereadInfo();
    if (_info.pending_from >= to || to > _info.structures)
        return;
    _info.pending_from = to;
    writeInfo();
}

void VorzoPgSection::SliceBits::_start(int slices)
{
    // One entry more than there are slices, so that the positions of slice j run from starts[j] up
    // to starts[j + 1], the last slice included.
    starts.clear_resize(slices + 1);
    starts.zerofill();
}

void VorzoPgSection::_writeSliceBits(const SliceBits& bits)
{
    int slice_count = bits.starts.size() - 1;
    // Four slice pages to a log record, each page written once.
    int j = 0;
    while (j < slice_count)
    {
        VorzoPgWalRecord record(_index);
        VorzoPgBuffer pages[4];
        int in_record = 0;
        for (; j < slice_count && in_record < 4; j++)
        {
            // With starts 0, 2, 2, 3 the first slice gets two positions, the second is skipped
            // without opening its page and the third gets one.
            if (bits.starts[j + 1] == bits.starts[j])
                continue;
            int length = 0;
            char* slice_data = joinedData(pages[in_record], record, _index, _sliceBlocks[j], length);
            VorzoPgBufferCacheFp::checkData(slice_data, length, _sliceBlocks[j]);
            VorzoPgExternalBitset view;
            // The bitset works on the page's own bytes: no step writes them back, so set() must
            // reach the page directly.
            view.deserialize(slice_data, length, true);
            for (int i = bits.starts[j]; i < bits.starts[j + 1]; i++)
                view.set(bits.positions[i]);
            in_record++;
        }
        // Just empty slices were left, so there is no page to log.
        if (in_record == 0)
            break;
        record.finish();
        for (int i = 0; i < in_record; i++)
            pages[i].changeAccess(0);
    }
}

// Positions taken for all at once, their bits set slice by slice, then
// each record stored and made present: a crash in between leaves taken
// positions that are absent, whose slice bits no screen ever meets.
void VorzoPgSection::addStructures(VorzoPgFpData** records, int count, InsertHook* hook)
{
    if (count <= 0)
        return;
    // A build, or a section without pending pages, takes the structures one by one, and the hook
    // then runs for each of them.
    if (_writeMode() || !hasPendingPages())
    {
        for (int i = 0; i < count; i++)
            addStructure(*records[i], hook);
        return;
    }
    int n0 = _info.structures;
    if (count > SECTION_STRUCTURES - n0)
        throw Error("internal error: %d structures do not fit section at block %d", count, _firstBlock);
    // All fingerprints are checked before positions are taken, so one bad record refuses the whole
    // batch and leaves the section as it was.
    for (int i = 0; i < count; i++)
        for (int b = records[i]->bitBegin(); b != records[i]->bitEnd(); b = records[i]->bitNext(b))
            if (records[i]->getBit(b) < 0 || records[i]->getBit(b) >= _info.fp_pages)
                throw Error("internal error: fingerprint page %d is out of range %d", records[i]->getBit(b),
                            _info.fp_pages);
    // pending_from is about to jump past the new positions. Fingerprints still pending from before
    // would be skipped by that, so they are merged first.
    mergePending();
    // With 100 structures and 50 new ones, positions 100 to 149 are taken and both numbers become
    // 150: the new fingerprints go to the slices and do not count as pending.
    _info.structures = n0 + count;
    _info.pending_from = n0 + count;
    writeInfo();
    SliceBits bits(_info.fp_pages);
    auto each = [&](auto add) {
        for (int i = 0; i < count; i++)
            for (int b = records[i]->bitBegin(); b != records[i]->bitEnd(); b = records[i]->bitNext(b))
                add(records[i]->getBit(b), n0 + i);
    };
    bits.collect(each);
    _writeSliceBits(bits);
    for (int i = 0; i < count; i++)
        _storeTaken(*records[i], n0 + i, hook);
}

// The record of a position already taken: its map entry, compact record
// and bit count (with the info when the bins changed), a coordinates
// record, then the present bit with the hook's page.
void VorzoPgSection::_storeTaken(VorzoPgFpData& data, int n, InsertHook* hook)
{
    uint16_t cmf_pointer[3], xyz_pointer[3];
    int cmf_bin = _placeRecord(data.getCmfBuf(), _info.cmf_bin, cmf_pointer);
    int xyz_bin = _placeRecord(data.getXyzBuf(), _info.xyz_bin, xyz_pointer);
    _info.bin_pages = _binCaches.size();
    _info.pages = getPagesCount();
    // Records that fit the current bins leave the info as it was, which saves a page in the log
    // record. A new current bin or an appended page makes it differ.
    bool info_changed = memcmp(&_info, &_written, sizeof(_info)) != 0;
    _logEntry(data, n, cmf_bin, cmf_pointer, xyz_pointer, info_changed, _info.structures);
    // The coordinates page goes in a second log record, as the first may already hold four pages.
    // The structure is still absent, so no reader depends on it yet.
    if (xyz_bin >= 0)
    {
        VorzoPgWalRecord record(_index);
        VorzoPgBuffer xyz;
        int length = 0;
        char* bin_data = joinedData(xyz, record, _index, _binBlocks[xyz_bin], length);
        if (getBinBufferCache(xyz_bin).addBinTo(data.getXyzBuf(), bin_data, length) != xyz_pointer[2])
            throw Error("internal error: the record's place in bin page %d moved", xyz_bin);
        record.finish();
        xyz.changeAccess(0);
    }
    data.setStructureIdx(n);
    _setPresent(n, hook);
}

// Makes the structure visible by setting its bit in the present page. The hook's page joins the
// same log record, so the two changes reach the disk state together or not at all.
void VorzoPgSection::_setPresent(int n, InsertHook* hook)
{
    VorzoPgWalRecord record(_index);
    VorzoPgBuffer present;
    int length = 0;
    char* present_data = joinedData(present, record, _index, _firstBlock + 1, length);
    VorzoPgBufferCacheFp::checkData(present_data, length, _firstBlock + 1);
    VorzoPgExternalBitset view;
    view.deserialize(present_data, length, true);
    view.set(n);
    if (hook != nullptr)
        hook->join(record);
    record.finish();
    present.changeAccess(0);
    // The hook leaves after the record is finished, since its page belongs to that record until
    // then.
    if (hook != nullptr)
        hook->leave();
}
