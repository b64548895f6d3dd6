// VorzoPgSection: one open section of the paged index: up to 64000
// structures as bit-sliced fingerprints, a present-structures bitset, bit
// counts, tuple-id maps and compressed records in bin pages. Blocks from
// the first: info page, present bitset, 16 bit-count pages, the map pages,
// the fingerprint slices, then bin pages appended one at a time.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/obj_array.h"
#include "base/ptr_array.h"
#include "pg_common/vorzo_pg_buffer.h"
#include "pg_common/vorzo_pg_buffer_cache.h"
#include "pg_common/vorzo_pg_external_bitset.h"
#include "pg_common/vorzo_pg_fp_data.h"
#include "pg_common/vorzo_pg_section_format.h"

class VorzoPgSection
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "vorzo postgres section");

    enum
    {
        BUILD = 0,
        UPDATE = 1,
        READ = 2
    };

    // Opens the section at first_block: a build creates its pages; the
    // other strategies read and check its info.
    VorzoPgSection(void* index, const vorzo_pg::MetaInfo& meta, int strategy, int first_block);
    // Finishes what close() did not, dropping the changes when an exception
    // is unwinding.
    ~VorzoPgSection();

    VorzoPgSection(const VorzoPgSection&) = delete;
    VorzoPgSection& operator=(const VorzoPgSection&) = delete;

    // Writes the info and every write-mode page, then releases the pages.
    // Failures propagate.
    void close();
    void clear();

    bool isExtended() const
    {
        return _info.structures < vorzo_pg::SECTION_STRUCTURES;
    }

    // Stores the record at the next position. On an existing section the
    // new position count is written first and the present bit last, so a
    // store cut short leaves an absent position and nothing under a
    // position in use.
    void addStructure(VorzoPgFpData& data);
    // Clears the present bit and sets the removed flag; the caller writes
    // the info (writeInfo) under the index's writer lock.
    void removeStructure(int position);
    bool isStructureRemoved(int position);

    void getSectionStructures(VorzoPgExternalBitset& out);
    void readSectionBitsCount(tarvic::Array<int>& out);

    // The record at bin page bin, offset: one stored within a page, or a
    // long record over the bin pages from bin on.
    void readRecord(int bin, unsigned short offset, tarvic::Array<char>& out);

    VorzoPgBufferCacheMap& getMapBufferCache(int m);
    VorzoPgBufferCacheFp& getFpBufferCache(int j);
    VorzoPgBufferCacheBin& getBinBufferCache(int k);

    int getPagesCount() const
    {
        return 18 + _mapCaches.size() + _sliceCaches.size() + _binCaches.size();
    }
    int getStructuresNumber() const
    {
        return _info.structures;
    }
    const vorzo_pg::SectionInfo& getSectionInfo() const
    {
        return _info;
    }
    int getFirstBlock() const
    {
        return _firstBlock;
    }
    // Re-reads the info page (under the caller's writer lock).
    void rereadInfo();
    // Writes the info record into the info page.
    void writeInfo();

private:
    void _readInfo();
    void _storeRecord(tarvic::Array<char>& bytes, int& current, uint16_t pointer[3]);
    // Stores a record too long for one page on new bin pages of its own;
    // returns the first.
    int _storeLongRecord(tarvic::Array<char>& bytes);
    int _appendBinPage();
    void _writeBitsCount(int position, unsigned short count);
    void _ensureBitsCountHandles();
    bool _writeMode() const
    {
        return _strategy == BUILD;
    }

    void* _index;
    int _firstBlock;
    int _strategy;
    vorzo_pg::SectionInfo _info;
    VorzoPgBuffer _infoPage;
    tarvic::AutoPtr<VorzoPgBufferCacheFp> _present;
    tarvic::PtrArray<VorzoPgBufferCacheFp> _sliceCaches;
    tarvic::PtrArray<VorzoPgBufferCacheMap> _mapCaches;
    tarvic::PtrArray<VorzoPgBufferCacheBin> _binCaches;
    tarvic::Array<int> _sliceBlocks;
    tarvic::Array<int> _mapBlocks;
    tarvic::Array<int> _binBlocks;
    tarvic::PtrArray<VorzoPgBuffer> _bitsCountPages;
    bool _removed;
    bool _closed;
};
