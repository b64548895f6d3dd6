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

    // A page the caller changes in the same log record as the present bit
    // of a stored structure (the index's meta record with the new count).
    class InsertHook
    {
    public:
        virtual ~InsertHook();
        // The record is open: the hook joins its page and changes it.
        virtual void join(VorzoPgWalRecord& record) = 0;
        // The record is written: the hook lets its page go.
        virtual void leave() = 0;
    };

    // Stores the record at the next position. On an existing section the
    // new position count is written first (or in one log record with the
    // position's map entry, record and bit count) and the present bit last,
    // so a store cut short leaves an absent position and nothing under a
    // position in use. The hook, when given, changes its page with the
    // present bit; otherwise the caller writes it afterwards.
    void addStructure(VorzoPgFpData& data, InsertHook* hook = nullptr);

    // Stores count records at the next positions of an existing section
    // (the rows of one statement): their slice bits are written together,
    // each slice page once. They must fit the section.
    void addStructures(VorzoPgFpData** records, int count, InsertHook* hook);
    // Positions the section still has room for.
    int room() const
    {
        return vorzo_pg::SECTION_STRUCTURES - _info.structures;
    }

    // Puts the fingerprints of the pending structures into the slices (an
    // existing section, under the writer lock).
    void mergePending();
    // The slice bits of the pending slots read for positions from to to
    // (the slots of a merge that runs outside the writer lock).
    void writeSlots(int from, int to, const tarvic::Array<char>& slots);
    // Whether every pending slot is taken, and whether the pending
    // structures fill half the slots, when a merge should begin.
    bool pendingFull() const
    {
        return _info.structures - _info.pending_from >= _pendingLayout.slots();
    }
    // Under the writer lock: the info is read again and the pending
    // structures before to are marked merged, unless a later merge or a
    // batch went past them.
    void advancePending(int to);
    bool mergeWanted() const
    {
        return hasPendingPages() && _info.pending_bin >= 0 &&
               2 * (_info.structures - _info.pending_from) >= _pendingLayout.slots();
    }
    // Whether the section keeps fingerprints of inserts in pending pages.
    bool hasPendingPages() const
    {
        return _infoSize == (int)sizeof(vorzo_pg::SectionInfo) && _pendingLayout.pages > 0 && _strategy != BUILD;
    }

    // AND of bitset with fingerprint slice bit, the pending structures
    // taken with the bits of their pending fingerprints.
    void andWithSlice(int bit, VorzoPgExternalBitset& bitset);
    // The pending fingerprints a reader took under the index's lock
    // together with the section's position count: from position from on,
    // count slots. Later inserts may reuse the slots on disk once a merge
    // put their structures into the slices.
    void setPendingSnapshot(int from, int count, const tarvic::Array<char>& slots);
    // Reads count pending slots of the section at first_block with info.
    static void readPendingSlots(void* index, int first_block, const vorzo_pg::SectionInfo& info,
                                 const vorzo_pg::PendingLayout& layout, int count, tarvic::Array<char>& out);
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
    // The insert of a section with pending pages.
    void _addPending(VorzoPgFpData& data, InsertHook* hook);
    void _appendPendingPages();
    // Where a short record goes (a bin with room, appended when needed),
    // or a long record's own pages, written now; pointer gets its place.
    // Returns the bin a short record is to be added to, or -1.
    int _placeRecord(tarvic::Array<char>& bytes, int& current, uint16_t pointer[3]);
    // Logs the entry of position n in one record: its map entry, its
    // compact record on the bin page _placeRecord chose (cmf_bin; -1 when
    // the record needs none) and its bit count, and, when write_info, the
    // section info with structures as its count.
    void _logEntry(VorzoPgFpData& data, int n, int cmf_bin, const uint16_t cmf_pointer[3],
                   const uint16_t xyz_pointer[3], bool write_info, int structures);
    bool _pendingBit(int slot, int bit) const;
    void _loadPending();
    VorzoPgBufferCacheFp& _slice(int j);
    // The positions to set in each slice, in one array ordered by slice.
    struct SliceBits
    {
        explicit SliceBits(int slices)
        {
            _start(slices);
        }
        // each(add) calls add(slice, position) for every bit, twice over.
        template <typename Each> void collect(Each each)
        {
            each([&](int slice, int) { starts[slice + 1]++; });
            for (int j = 0; j + 1 < starts.size(); j++)
                starts[j + 1] += starts[j];
            positions.clear_resize(starts.top());
            tarvic::Array<int> fill;
            fill.copy(starts);
            each([&](int slice, int position) { positions[fill[slice]++] = position; });
        }
        tarvic::Array<int> starts;
        tarvic::Array<int> positions;

    private:
        void _start(int slices);
    };
    void _writeSliceBits(const SliceBits& bits);
    void _storeTaken(VorzoPgFpData& data, int position, InsertHook* hook);
    void _setPresent(int position, InsertHook* hook);
    // A build sets the slice bits of up to 64 positions at a time, slice by
    // slice: one pass over the slices instead of one for each record.
    void _flushRows();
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
    // The size of the info tuple on disk (SECTION_INFO_BASE_SIZE for a
    // section without pending pages), and the info as last written.
    int _infoSize;
    vorzo_pg::SectionInfo _written;
    vorzo_pg::PendingLayout _pendingLayout;
    // The pending fingerprints in use: positions from _pendingFrom on,
    // _pendingCount slots.
    bool _pendingLoaded;
    int _pendingFrom;
    int _pendingCount;
    tarvic::Array<char> _pendingSlots;
    // The bits of the positions from _rowBase on not yet in the slices of a
    // build, per slice.
    tarvic::Array<unsigned long long> _rowMasks;
    int _rowBase;
    int _rowCount;
};
