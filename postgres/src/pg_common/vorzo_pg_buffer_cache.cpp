// The page caches: write-mode content written once, read-mode operations on
// the locked page's data in place.
#include "pg_common/vorzo_pg_buffer_cache.h"

#include <cstring>
#include <exception>

#include "pg_common/vorzo_pg_error.h"

using namespace tarvic;

VorzoPgBufferCache::VorzoPgBufferCache(int block, void* index, bool write)
    : _block(block), _index(index), _write(write), _written(false)
{
    if (_write)
    {
        // The page exists, empty and initialised, from now on; pages are
        // made strictly in block order.
        _buffer.writeNewBuffer(index, (unsigned int)block);
        // Finishes the page's record and gives up the pin; the content stays in memory until
        // writeBack takes the page up again.
        _buffer.clear();
    }
}

// The derived part is already gone here, so _writeContent could no longer be reached; the derived
// destructors call _finish instead.
VorzoPgBufferCache::~VorzoPgBufferCache()
{
}

void VorzoPgBufferCache::writeBack()
{
    if (!_write || _written)
        return;
    // Set before the writing, so a failure is not tried again from the destructor. What is added
    // in write mode after this stays in memory alone.
    _written = true;
    if (!_buffer.isReady())
        _buffer.readBuffer(_index, (unsigned int)_block, 0);
    _buffer.changeAccess(2);
    _writeContent();
    _buffer.changeAccess(0);
}

// In read mode nothing is written back, but giving up the pin matters to the bin cache: its next
// call reads the page afresh.
void VorzoPgBufferCache::release()
{
    writeBack();
    _buffer.clear();
}

void VorzoPgBufferCache::_finish() noexcept
{
    try
    {
        // While an exception unwinds nothing more is written: the failed
        // statement's content is not to be kept.
        if (std::uncaught_exceptions() == 0 && !vorzo_pg::serverAbandoned())
            release();
        else
            _buffer.clear();
    }
    catch (Exception& e)
    {
        vorzo_pg::reportWarning("%s", e.message());
    }
    catch (...)
    {
    }
}

VorzoPgBufferCacheMap::VorzoPgBufferCacheMap(int block, void* index, bool write) : VorzoPgBufferCache(block, index, write)
{
    if (_write)
    {
        _entries.clear_resize(ENTRIES);
        _entries.zerofill();
    }
}

VorzoPgBufferCacheMap::~VorzoPgBufferCacheMap()
{
    _finish();
}

void VorzoPgBufferCacheMap::_checkMapIdx(int i) const
{
    if (i < 0 || i >= ENTRIES)
        throw Error("internal error: map index %d is out of range %d", i, (int)ENTRIES);
}

// field numbers the three item pointers of an entry, six bytes each: 0 tid, 1 cmf, 2 xyz, so xyz
// starts at byte 12 of the entry. In read mode each call is a change of its own, finished when the
// access drops to 0; the pin stays, so the next call just locks the page again.
void VorzoPgBufferCacheMap::_set(int i, int field, const void* tid)
{
    _checkMapIdx(i);
    if (_write)
    {
        memcpy((char*)&_entries[i] + 6 * field, tid, 6);
        return;
    }
    _buffer.readBuffer(_index, (unsigned int)_block, 2);
    int length = 0;
    char* data = _buffer.getIndexData(length);
    checkData(length, _block);
    memcpy(data + sizeof(VorzoMapData) * i + 6 * field, tid, 6);
    _buffer.changeAccess(0);
}

void VorzoPgBufferCacheMap::_get(int i, int field, void* tid)
{
    _checkMapIdx(i);
    if (_write)
    {
        memcpy(tid, (char*)&_entries[i] + 6 * field, 6);
        return;
    }
    _buffer.readBuffer(_index, (unsigned int)_block, 1);
    int length = 0;
    char* data = _buffer.getIndexData(length);
    checkData(length, _block);
    memcpy(tid, data + sizeof(VorzoMapData) * i + 6 * field, 6);
    _buffer.changeAccess(0);
}

void VorzoPgBufferCacheMap::setTidItem(int i, const void* tid)
{
    _set(i, 0, tid);
}
void VorzoPgBufferCacheMap::setCmfItem(int i, const void* tid)
{
    _set(i, 1, tid);
}
void VorzoPgBufferCacheMap::setXyzItem(int i, const void* tid)
{
    _set(i, 2, tid);
}
void VorzoPgBufferCacheMap::getTidItem(int i, void* tid)
{
    _get(i, 0, tid);
}
void VorzoPgBufferCacheMap::getCmfItem(int i, void* tid)
{
    _get(i, 1, tid);
}
void VorzoPgBufferCacheMap::getXyzItem(int i, void* tid)
{
    _get(i, 2, tid);
}

void VorzoPgBufferCacheMap::_writeContent()
{
    _buffer.formIndexTuple(_entries.ptr(), DATA_SIZE);
}

// In read mode the methods use a view of the page and leave _bitset alone, so 64 bits will do.
VorzoPgBufferCacheFp::VorzoPgBufferCacheFp(int block, void* index, bool write)
    : VorzoPgBufferCache(block, index, write), _bitset(write ? (int)BITS : 64)
{
}

VorzoPgBufferCacheFp::~VorzoPgBufferCacheFp()
{
    _finish();
}

// The view lies on the page's own bytes, which is what lets setBit change the page through it. Use
// it before the next changeAccess: the lock ends there, and under access 2 so does the copy it
// points into.
VorzoPgExternalBitset& VorzoPgBufferCacheFp::_lockPage(int access)
{
    _buffer.readBuffer(_index, (unsigned int)_block, access);
    int length = 0;
    char* data = _buffer.getIndexData(length);
    checkData(data, length, _block);
    _pageView.deserialize(data, length, true);
    return _pageView;
}

void VorzoPgBufferCacheFp::setBit(int bit, bool value)
{
    if (_write)
    {
        _bitset.set(bit, value);
        return;
    }
    _lockPage(2).set(bit, value);
    _buffer.changeAccess(0);
}

// Reading changes nothing, so a shared lock does: an exclusive one would
// log a record, which a standby cannot.
bool VorzoPgBufferCacheFp::getBit(int bit)
{
    if (_write)
        return _bitset.get(bit);
    bool value = _lockPage(1).get(bit);
    _buffer.changeAccess(0);
    return value;
}

void VorzoPgBufferCacheFp::andWithBitset(VorzoPgExternalBitset& bitset)
{
    if (_write)
    {
        bitset.andWith(_bitset);
        return;
    }
    bitset.andWith(_lockPage(1));
    _buffer.changeAccess(0);
}

void VorzoPgBufferCacheFp::getCopy(VorzoPgExternalBitset& bitset)
{
    if (_write)
    {
        bitset.copy(_bitset);
        return;
    }
    bitset.copy(_lockPage(1));
    _buffer.changeAccess(0);
}

void VorzoPgBufferCacheFp::_writeContent()
{
    int size = 0;
    const unsigned long long* words = _bitset.serialize(size);
    _buffer.formIndexTuple(words, size);
}

VorzoPgBufferCacheBin::VorzoPgBufferCacheBin(int block, void* index, bool write) : VorzoPgBufferCache(block, index, write)
{
}

VorzoPgBufferCacheBin::~VorzoPgBufferCacheBin()
{
    _finish();
}

// n is the record without its 4-byte length word, while the used size includes the words of the
// records already stored. Reaching LIMIT exactly is refused.
bool VorzoPgBufferCacheBin::isEnoughSpace(int n)
{
    if (!_write)
        _readCache();
    return n >= 0 && n + _cache.size() < LIMIT;
}

int VorzoPgBufferCacheBin::usedSize()
{
    if (!_write)
        _readCache();
    return _cache.size();
}

// A record is a 4-byte length followed by its bytes, and its offset is that of the length. In an
// empty cache, records of 10 and 5 bytes get offsets 0 and 14, and the used size becomes 23.
int VorzoPgBufferCacheBin::_appendRecord(const Array<char>& record)
{
    int offset = _cache.size();
    int n = record.size();
    _cache.resize(offset + 4 + n);
    memcpy(_cache.ptr() + offset, &n, 4);
    if (n > 0)
        memcpy(_cache.ptr() + offset + 4, record.ptr(), n);
    return offset;
}

unsigned short VorzoPgBufferCacheBin::addBin(Array<char>& record)
{
    // This check also loads the cache in read mode, which has to happen before the append: the
    // whole cache is written back and would otherwise replace the stored records.
    if (!isEnoughSpace(record.size()))
        throw Error("internal error: can not add cmf to the cache because is not enough space");
    int offset = _appendRecord(record);
    if (!_write)
    {
        try
        {
            _writeCache();
        }
        catch (...)
        {
            // The cache stays as the page is.
            _cache.resize(offset);
            throw;
        }
    }
    return (unsigned short)offset;
}

// Takes no lock and opens no record: the caller passes this page's data from an access it holds
// for writing, such as a page in a group record. If that record is aborted, the cache is ahead of
// the page until release().
unsigned short VorzoPgBufferCacheBin::addBinTo(Array<char>& record, char* data, int length)
{
    if (_write || !_buffer.isReady() || !isEnoughSpace(record.size()))
        throw Error("internal error: can not add cmf to the cache because is not enough space");
    checkData(data, length, _block);
    int offset = _appendRecord(record);
    _store(data);
    return (unsigned short)offset;
}

// Replaces all records by this one, so the old content is not read first and the offset is 0.
unsigned short VorzoPgBufferCacheBin::writeBin(Array<char>& record)
{
    if (record.size() > LIMIT)
        throw Error("internal error: can not add bin to the cache because is not enough space");
    _cache.clear();
    _appendRecord(record);
    if (!_write)
        _writeCache();
    return 0;
}

void VorzoPgBufferCacheBin::readBin(unsigned short offset, Array<char>& record)
{
    if (!_write)
        _readCache();
    int n = checkRecord(_cache.ptr(), _cache.size(), offset, _block);
    record.copy(_cache.ptr() + offset + 4, n);
}

// Checks that the four bytes of the word lie in the used part, not that the value makes sense.
// With 23 bytes used, offset 19 passes and offset 20 is refused.
int VorzoPgBufferCacheBin::lengthWord(unsigned short offset)
{
    if (!_write)
        _readCache();
    if ((int)offset + 4 > _cache.size())
        throw Error("internal error: corrupted block %d: record at offset %d runs past the used length %d", _block,
                    (int)offset, _cache.size());
    int32_t n;
    memcpy(&n, _cache.ptr() + offset, 4);
    return n;
}

// Adds the records with their length words to what out already holds; writeUsed takes bytes in
// this form.
void VorzoPgBufferCacheBin::appendUsed(Array<char>& out)
{
    if (!_write)
        _readCache();
    out.concat(_cache);
}

void VorzoPgBufferCacheBin::writeUsed(const char* bytes, int n)
{
    if (n < 0 || n > RECORD_SPACE)
        throw Error("internal error: can not add bin to the cache because is not enough space");
    _cache.copy(bytes, n);
    if (!_write)
        _writeCache();
}

void VorzoPgBufferCacheBin::_readCache()
{
    // A held pin means that _cache is already loaded, so the page is copied once. Changes another
    // backend makes later are seen after release().
    if (_buffer.isReady())
        return;
    _buffer.readBuffer(_index, (unsigned int)_block, 1);
    int length = 0;
    char* data = _buffer.getIndexData(length);
    int used = checkData(data, length, _block);
    _cache.copy(data + 4, used);
    _buffer.changeAccess(0);
}

// Bytes past the used part keep their old values; readers stop at the used length stored in front.
void VorzoPgBufferCacheBin::_store(char* data)
{
    int used = _cache.size();
    memcpy(data, &used, 4);
    if (used > 0)
        memcpy(data + 4, _cache.ptr(), used);
}

void VorzoPgBufferCacheBin::_writeCache()
{
    if (!_buffer.isReady())
        _buffer.readBuffer(_index, (unsigned int)_block, 0);
    _buffer.changeAccess(2);
    int length = 0;
    char* data = _buffer.getIndexData(length);
    checkData(data, length, _block);
    _store(data);
    _buffer.changeAccess(0);
}

void VorzoPgBufferCacheBin::_writeContent()
{
    // The tuple gets its full size at once, so records can later be added in place without forming
    // it again.
    _buffer.formEmptyIndexTuple(DATA_SIZE);
    int length = 0;
    char* data = _buffer.getIndexData(length);
    _store(data);
}
