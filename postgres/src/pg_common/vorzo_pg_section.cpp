// VorzoPgSection: opening, storing, removing and closing a section.
#include "pg_common/vorzo_pg_section.h"

#include <cstring>
#include <exception>

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"

using namespace tarvic;
using namespace vorzo_pg;

namespace
{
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

VorzoPgSection::VorzoPgSection(void* index, const MetaInfo& meta, int strategy, int first_block)
    : _index(index), _firstBlock(first_block), _strategy(strategy), _removed(false), _closed(false)
{
    clear();
    if (_strategy == BUILD)
    {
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
        checkSectionInfo(_info, meta, first_block, relationBlocks(index));
        _present.reset(new VorzoPgBufferCacheFp(first_block + 1, index, false));
    }

    _mapCaches.expand(_info.map_pages);
    _sliceCaches.expand(_info.fp_pages);
    _binCaches.expand(_info.bin_pages);
    for (int m = 0; m < _info.map_pages; m++)
        _mapBlocks.push(first_block + 18 + m);
    for (int j = 0; j < _info.fp_pages; j++)
        _sliceBlocks.push(first_block + 18 + _info.map_pages + j);
    for (int k = 0; k < _info.bin_pages; k++)
        _binBlocks.push(first_block + 18 + _info.map_pages + _info.fp_pages + k);

    // A build creates the map and slice pages here, one after the other in
    // block order, which page creation requires.
    if (_strategy != READ)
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
    _info.cmf_bin = -1;
    _info.xyz_bin = -1;
    _infoPage.clear();
    _present.free();
    _sliceCaches.clear();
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
    if (length < (int)sizeof(SectionInfo))
        throw Error("internal error: corrupted section info in block %d", _firstBlock);
    memcpy(&_info, data, sizeof(_info));
    _infoPage.changeAccess(0);
}

void VorzoPgSection::rereadInfo()
{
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
    _info.bin_pages = _binCaches.size();
    _info.pages = getPagesCount();
    _infoPage.readBuffer(_index, (unsigned int)_firstBlock, 2);
    int length = 0;
    char* data = _infoPage.getIndexData(length);
    if (length < (int)sizeof(SectionInfo))
        throw Error("internal error: corrupted section info in block %d", _firstBlock);
    memcpy(data, &_info, sizeof(_info));
    _infoPage.changeAccess(0);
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
    int block = _firstBlock + getPagesCount();
    AutoPtr<VorzoPgBufferCacheBin> cache(new VorzoPgBufferCacheBin(block, _index, true));
    if (!_writeMode())
    {
        cache->release();
        cache.reset(new VorzoPgBufferCacheBin(block, _index, false));
    }
    _binCaches.add(cache.release());
    _binBlocks.push(block);
    _info.bin_pages = _binCaches.size();
    _info.pages = getPagesCount();
    return _binCaches.size() - 1;
}

void VorzoPgSection::_storeRecord(Array<char>& bytes, int& current, uint16_t pointer[3])
{
    if (bytes.size() == 0)
    {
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
        if (!getBinBufferCache(current).isEnoughSpace(bytes.size()))
            current = _appendBinPage();
        bin = current;
        offset = getBinBufferCache(current).addBin(bytes);
    }
    pointer[0] = (uint16_t)((unsigned int)bin >> 16);
    pointer[1] = (uint16_t)((unsigned int)bin & 0xFFFF);
    pointer[2] = offset;
}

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

void VorzoPgSection::addStructure(VorzoPgFpData& data)
{
    int n = _info.structures;
    debug("vorzo: section: insert a structure %d", n);
    // On an existing section the position is taken on disk first.
    if (!_writeMode())
    {
        _info.structures = n + 1;
        writeInfo();
    }

    for (int i = data.bitBegin(); i != data.bitEnd(); i = data.bitNext(i))
        getFpBufferCache(data.getBit(i)).setBit(n, true);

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
    if (!_writeMode())
        writeInfo();
    _present->setBit(n, true);
    if (_writeMode())
        _info.structures = n + 1;
}

void VorzoPgSection::removeStructure(int position)
{
    _present->setBit(position, false);
    _info.removed = 1;
    _removed = true;
}

bool VorzoPgSection::isStructureRemoved(int position)
{
    if (_info.removed == 0)
        return false;
    return !_present->getBit(position);
}

void VorzoPgSection::getSectionStructures(VorzoPgExternalBitset& out)
{
    _present->getCopy(out);
}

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
    _closed = true;
    _info.bin_pages = _binCaches.size();
    _info.pages = getPagesCount();
    // A new section's pages are written before its info, so the info never
    // names a page that is not there.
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
        _infoPage.readBuffer(_index, (unsigned int)_firstBlock, 2);
        _infoPage.formIndexTuple(&_info, sizeof(_info));
        _infoPage.changeAccess(0);
    }
    // A reader's removals were written by the index accessor under its
    // writer lock; writing its older copy again here could undo an insert.
    else if (_strategy == UPDATE)
        writeInfo();
    for (int k = 0; k < _bitsCountPages.size(); k++)
        _bitsCountPages[k]->clear();
    _infoPage.clear();
}
