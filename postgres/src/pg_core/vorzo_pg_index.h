// VorzoPgIndex: the accessor of one paged index: meta page (block 0),
// configuration (block 1), section offsets (blocks 2-11), dictionary pages
// (blocks 12-111) and the sections from block 112. It keeps one section
// open at a time.
//
// Writers of one index are kept apart by a lock on its block 0 (a
// heavyweight page lock): an update holds it exclusively from before its
// first read of the meta record until close, removals take it per section
// and for their meta write, and readers take it shared while they read the
// meta record, the last section's position count and the dictionary.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/ptr_array.h"
#include "pg_common/vorzo_pg_buffer.h"
#include "pg_common/vorzo_pg_external_bitset.h"
#include "pg_common/vorzo_pg_fp_data.h"
#include "pg_common/vorzo_pg_section.h"
#include "pg_common/vorzo_pg_section_format.h"
#include "pg_core/vorzo_pg_build_engine.h"
#include "pg_core/vorzo_pg_config.h"

class VorzoPgIndex
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "vorzo index");

    enum INDEX_STRATEGY
    {
        BUILDING_STRATEGY = 0,
        UPDATING_STRATEGY = 1,
        READING_STRATEGY = 2
    };

    explicit VorzoPgIndex(void* indexRelation);
    // Finishes what close() did not; drops changes when an exception is
    // unwinding, and always releases the writer lock.
    ~VorzoPgIndex();

    VorzoPgIndex(const VorzoPgIndex&) = delete;
    VorzoPgIndex& operator=(const VorzoPgIndex&) = delete;

    void setStrategy(INDEX_STRATEGY strategy)
    {
        _strategy = strategy;
    }
    int getStrategy() const
    {
        return _strategy;
    }

    void writeBegin(VorzoPgBuildEngine& engine, VorzoPgConfig& config);
    // Lays out the init fork of an unlogged index as an empty index with
    // the main fork's fingerprint size, type and block 1, and logs it.
    void writeInitFork();
    void updateBegin();
    int readBegin();
    int readNext(int section)
    {
        return section + 1;
    }
    int readEnd()
    {
        return getSectionNumber();
    }

    void readMetaInfo();
    void writeMetaInfo();
    void readConfigParameters(VorzoPgConfig& config);
    // Refuses, before any record is read or written, an index whose stored
    // record form (config, as read from block 1) is not the one this
    // version prepares: its records were prepared differently and the
    // index must be rebuilt.
    void checkRecordForm(VorzoPgConfig& config);
    void writeDictionary(VorzoPgBuildEngine& engine);
    void readDictionary(tarvic::Array<char>& out);

    // The stored dictionary as an inserting backend last saw it, kept from
    // one insert to the next with the engine whose session holds it.
    struct DictionaryState
    {
        tarvic::Array<char> stored;
        // Its entries; -1 for a dictionary of no known form, -2 when not
        // read yet.
        int entries = -2;
    };
    // Under the writer lock, before a record is coded: when the index's
    // dictionary grew since state was taken (another backend inserted), the
    // stored one is read again and loaded into the engine's session, which
    // takes the new entries only.
    void syncDictionary(VorzoPgBuildEngine& engine, DictionaryState& state);
    // After the record is coded, before it is stored: the entries the
    // coding added are written, in the steps of writeDictionary.
    void storeDictionary(VorzoPgBuildEngine& engine, DictionaryState& state);

    void insertStructure(VorzoPgFpData& data);
    // Stores records in their order; in an update, those that go to a
    // section already on disk have their slice bits written together.
    void insertStructures(VorzoPgFpData** records, int count);
    void readTidItem(int section, int position, void* out);
    void readTidItem(const void* structure_id, void* out);
    void andWithBitset(int section, int bit, VorzoPgExternalBitset& bitset);
    void readCmfItem(int section, int position, tarvic::Array<char>& out);
    void readXyzItem(int section, int position, tarvic::Array<char>& out);

    int getSectionStructuresNumber(int section);
    const vorzo_pg::SectionInfo& getSectionInfo(int section);
    void getSectionBitset(int section, VorzoPgExternalBitset& out);
    void getSectionBitsCount(int section, tarvic::Array<int>& out);

    // Removes one structure: the section's info is re-read and written
    // under the writer lock; meta field 1 goes down at the next meta write.
    void removeStructure(int section, int position);
    bool isStructureRemoved(int section, int position);
    bool isStructureRemoved(const void* structure_id);

    // The normal end: the open section is closed (its pages written), then
    // the meta record; after a build the whole relation is logged. Failures
    // propagate.
    void close();

    // Merges of pending fingerprints are kept apart by a second lock, on
    // block 1, always taken before the writer lock: an update that writes
    // many records at once holds it (from before updateBegin to close), an
    // insert that finds the pending slots full waits for it.
    void holdMerges();
    // An insert of this accessor left the pending slots half full.
    bool mergeWanted() const
    {
        return _mergeWanted;
    }
    // On an accessor of its own, after an insert: when no other backend
    // merges, puts the last section's pending fingerprints into the slices
    // while inserts go on (they take the other slots), then marks them
    // merged under the writer lock.
    void mergePendingInBackground();

    int getStructuresNumber() const
    {
        return _meta.structures;
    }
    int getMapSize() const
    {
        return _meta.map_pages;
    }
    int getFpSize() const
    {
        return _meta.fp_bits;
    }
    int getDictCount() const
    {
        return _meta.dict_pages;
    }
    int getSectionNumber() const
    {
        return _meta.sections;
    }
    int getIndexType() const
    {
        return _meta.type;
    }
    // For tests of a cut dictionary write: when 0 or more, the growth stops
    // with an error after that many more records; -1 in normal use.
    static int dictionary_step_limit;

    void* getIndexPtr() const
    {
        return _index;
    }
    const vorzo_pg::MetaInfo& getMetaInfo() const
    {
        return _meta;
    }

private:
    void _layout(int fp_bits, int type, const tarvic::Array<char>& stored);
    void _jumpToSection(int section);
    void _openNewSection();
    void _replaceSection(VorzoPgSection* section, int number);
    int _getSectionOffset(int section);
    void _setSectionOffset(int section, int block);
    VorzoPgBuffer& _offsetPage(int page);
    void _readMetaRecord(vorzo_pg::MetaInfo& meta);
    void _lock(bool exclusive);
    void _unlock();
    void _releaseMerges();
    // The update's state read again after its writer lock was let go.
    void _retakeUpdate();
    void _writeDictionaryChunks(const char* bytes, int size);
    // Writes target over the stored form (an update of an existing index).
    void _writeDictionaryUpdate(tarvic::Array<char>& stored, const char* bytes, int size);
    // The entry count in the stored dictionary's first page, or -1.
    int _storedDictionaryEntries();
    void _writeDictionaryStep(const tarvic::Array<char>& target, const tarvic::Array<int>& chunks);
    bool _appendDictionary(DictionaryState& state, int alphabet, int width, int old, int now,
                           const tarvic::Array<char>& tail);
    void _readRecord(int section, int position, int field, tarvic::Array<char>& out);
    unsigned int _relationBlocks();

    void* _index;
    INDEX_STRATEGY _strategy;
    vorzo_pg::MetaInfo _meta;
    VorzoPgBuffer _metaPage;
    tarvic::PtrArray<VorzoPgBuffer> _offsetPages;
    tarvic::AutoPtr<VorzoPgSection> _section;
    int _sectionNumber;
    // Taken at the meta read of a reader: the last section's position count
    // and the dictionary loaded under the same lock.
    int _lastSectionStructures;
    // The last section's pending fingerprints, taken under the same lock:
    // from position _lastPendingFrom on, _lastPendingCount slots.
    int _lastPendingFrom;
    int _lastPendingCount;
    tarvic::Array<char> _lastPending;
    tarvic::Array<char> _dictionary;
    bool _dictionaryRead;
    int _lockMode; // 0 none, 1 shared, 2 exclusive
    int _removed;
    bool _built;
    bool _closed;
    // Set once a build or update began: only then does close write.
    bool _writing;
    // An update changed the meta record beyond what it wrote at once (it
    // made a section).
    bool _metaDirty;
    bool _mergeLock;
    bool _mergeWanted;
    class MetaCountHook;
    // Sections on disk when the update began; a section made after them is
    // written whole at close.
    int _sectionsOnDisk;
};
