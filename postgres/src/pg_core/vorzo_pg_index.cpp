// VorzoPgIndex: layout of a new index, the meta record, section offsets,
// sections, records and the writer lock.
#include "pg_core/vorzo_pg_index.h"

#include <cstring>
#include <exception>

#include "base/large_blocks.h"
#include "base/profiling.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_insert_queue.h"

using namespace tarvic;
using namespace vorzo_pg;

namespace
{
void debug(const char* format, int a = 0, int b = 0, int c = 0)
{
    guarded<VorzoPgIndex::Error>([&] { elog(DEBUG1, format, a, b, c); }, "internal error: can not report: %s");
}

int sectionStrategy(int strategy)
{
    return strategy == VorzoPgIndex::BUILDING_STRATEGY ? VorzoPgSection::BUILD
           : strategy == VorzoPgIndex::UPDATING_STRATEGY ? VorzoPgSection::UPDATE
                                                          : VorzoPgSection::READ;
}
} // namespace

VorzoPgIndex::VorzoPgIndex(void* indexRelation)
    : _index(indexRelation), _strategy(READING_STRATEGY), _sectionNumber(-1), _lastSectionStructures(-1),
      _lastPendingFrom(0), _lastPendingCount(0), _dictionaryRead(false), _lockMode(0), _removed(0), _built(false),
      _closed(false), _writing(false), _metaDirty(false), _mergeLock(false), _mergeWanted(false), _sectionsOnDisk(0)
{
    memset(&_meta, 0, sizeof(_meta));
}

VorzoPgIndex::~VorzoPgIndex()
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
    try
    {
        _section.free();
        _offsetPages.clear();
        _metaPage.clear();
        if (_built)
            VorzoPgBuffer::clearUnloggedBuild(_index);
        _unlock();
        _releaseMerges();
    }
    catch (Exception& e)
    {
        reportWarning("%s", e.message());
    }
    catch (...)
    {
    }
}

unsigned int VorzoPgIndex::_relationBlocks()
{
    BlockNumber n = 0;
    guarded<Error>([&] { n = RelationGetNumberOfBlocks((Relation)_index); },
                   "internal error: can not get number of blocks: %s");
    return n;
}

void VorzoPgIndex::_lock(bool exclusive)
{
    int mode = exclusive ? 2 : 1;
    if (_lockMode == mode)
        return;
    _unlock();
    Relation index = (Relation)_index;
    guarded<Error>([&] { LockPage(index, 0, exclusive ? ExclusiveLock : ShareLock); },
                   "internal error: can not lock the index: %s");
    _lockMode = mode;
}

void VorzoPgIndex::_unlock()
{
    if (_lockMode == 0)
        return;
    // The server releases the lock with the aborted transaction.
    if (vorzo_pg::serverAbandoned())
    {
        _lockMode = 0;
        return;
    }
    Relation index = (Relation)_index;
    LOCKMODE mode = _lockMode == 2 ? ExclusiveLock : ShareLock;
    _lockMode = 0;
    guarded<Error>([&] { UnlockPage(index, 0, mode); }, "internal error: can not unlock the index: %s");
}

void VorzoPgIndex::holdMerges()
{
    if (_mergeLock)
        return;
    if (_lockMode != 0)
        throw Error("internal error: the merge lock is taken before the writer lock");
    Relation index = (Relation)_index;
    guarded<Error>([&] { LockPage(index, 1, ExclusiveLock); }, "internal error: can not lock the index: %s");
    _mergeLock = true;
}

void VorzoPgIndex::_releaseMerges()
{
    if (!_mergeLock)
        return;
    _mergeLock = false;
    if (vorzo_pg::serverAbandoned())
        return;
    Relation index = (Relation)_index;
    guarded<Error>([&] { UnlockPage(index, 1, ExclusiveLock); }, "internal error: can not unlock the index: %s");
}

void VorzoPgIndex::_retakeUpdate()
{
    _section.free();
    _sectionNumber = -1;
    _lock(true);
    readMetaInfo();
    _sectionsOnDisk = _meta.sections;
    _jumpToSection(_meta.sections - 1);
}

void VorzoPgIndex::mergePendingInBackground()
{
    _strategy = UPDATING_STRATEGY;
    Relation index = (Relation)_index;
    bool taken = false;
    guarded<Error>([&] { taken = ConditionalLockPage(index, 1, ExclusiveLock); },
                   "internal error: can not lock the index: %s");
    if (!taken)
        return;
    _mergeLock = true;
    _retakeUpdate();
    SectionInfo info = _section->getSectionInfo();
    _unlock();
    int from = info.pending_from, to = info.structures;
    if (_section->hasPendingPages() && info.pending_bin >= 0 && from < to)
    {
        // The slots of the merged structures stay as they are until the
        // merge is marked: inserts meanwhile take the others.
        Array<char> slots;
        VorzoPgSection::readPendingSlots(_index, _section->getFirstBlock(), info, pendingLayout(_meta.fp_bits), to - from,
                                         slots);
        _section->writeSlots(from, to, slots);
        _lock(true);
        _section->advancePending(to);
        _unlock();
    }
    _releaseMerges();
}

void VorzoPgIndex::writeBegin(VorzoPgBuildEngine& engine, VorzoPgConfig& config)
{
    // No other backend writes the index before its CREATE INDEX commits;
    // its pages are logged once, when the build is closed.
    VorzoPgBuffer::setUnloggedBuild(_index);
    _built = true;
    _writing = true;
    config.setCurrentRecordForm();
    Array<char> stored;
    config.serialize(stored);
    _layout(engine.getFpSize(), engine.getType(), stored);
}

void VorzoPgIndex::_layout(int fp_bits, int type, const Array<char>& stored)
{
    memset(&_meta, 0, sizeof(_meta));
    _meta.map_pages = MAP_PAGES;
    _meta.fp_bits = fp_bits;
    _meta.type = type;
    if (_meta.fp_bits < 1 || _meta.fp_bits > MAX_FP_BITS)
        throw Error("internal error: fingerprint size %d is not supported", _meta.fp_bits);

    _metaPage.writeNewBuffer(_index, 0);
    _metaPage.formIndexTuple(&_meta, sizeof(_meta));
    _metaPage.changeAccess(0);

    {
        VorzoPgBuffer page(_index, 1);
        page.formIndexTuple(stored.ptr(), stored.size());
        page.clear();
    }
    for (int b = 2; b < 2 + OFFSET_PAGES; b++)
    {
        VorzoPgBuffer page(_index, (unsigned int)b);
        page.formEmptyIndexTuple(OFFSETS_PER_PAGE * 4);
        page.clear();
    }
    _offsetPages.clear();
    _offsetPages.expand(OFFSET_PAGES);
    _meta.dict_block = DICT_BLOCK;
    for (int b = DICT_BLOCK; b < FIRST_SECTION_BLOCK; b++)
    {
        VorzoPgBuffer page(_index, (unsigned int)b);
        page.formEmptyIndexTuple(VorzoPgBufferCacheBin::DATA_SIZE);
        page.clear();
    }
    _meta.last_section_block = FIRST_SECTION_BLOCK;
    _meta.sections = 0;
    _strategy = BUILDING_STRATEGY;
    _openNewSection();
}

namespace
{
// The handles of the index work on its init fork, without records of their
// own, for the life of the object.
struct InitForkScope
{
    explicit InitForkScope(void* index) : _index(index)
    {
        VorzoPgBuffer::setForkRedirect(index, VorzoPgBuffer::INIT_FORK);
        VorzoPgBuffer::setUnloggedBuild(index);
    }
    ~InitForkScope()
    {
        VorzoPgBuffer::clearForkRedirect();
        VorzoPgBuffer::clearUnloggedBuild(_index);
    }
    void* _index;
};
} // namespace

void VorzoPgIndex::writeInitFork()
{
    MetaInfo main;
    {
        VorzoPgBuffer meta(_index, 0, 1, VorzoPgBuffer::MAIN_FORK);
        memcpy(&main, meta.getPage() + META_OFFSET, sizeof(main));
    }
    checkMetaInfo(main, _relationBlocks());
    Array<char> stored;
    {
        VorzoPgBuffer page(_index, 1, 1, VorzoPgBuffer::MAIN_FORK);
        int length = 0;
        const char* data = page.getIndexData(length);
        stored.copy(data, length);
    }
    _strategy = BUILDING_STRATEGY;
    {
        InitForkScope init(_index);
        _layout(main.fp_bits, main.type, stored);
        _section->close();
        _section.free();
        writeMetaInfo();
        _offsetPages.clear();
        _metaPage.clear();
    }
    _closed = true;
    // The init fork must come back after a crash whatever the relation's
    // persistence: it is logged whole.
    Relation index = (Relation)_index;
    guarded<Error>(
        [&] {
            log_newpage_range(index, INIT_FORKNUM, 0, RelationGetNumberOfBlocksInFork(index, INIT_FORKNUM), true);
        },
        "internal error: can not log the index: %s");
}

void VorzoPgIndex::updateBegin()
{
    _strategy = UPDATING_STRATEGY;
    // Taken before the meta record is read and held until close: the page
    // updates of inserts into one index run one at a time. An accessor may
    // take one update after another.
    _lock(true);
    _writing = true;
    _closed = false;
    _metaDirty = false;
    readMetaInfo();
    _sectionsOnDisk = _meta.sections;
    _sectionNumber = -1;
    _jumpToSection(_meta.sections - 1);
}

int VorzoPgIndex::readBegin()
{
    _strategy = READING_STRATEGY;
    readMetaInfo();
    _jumpToSection(0);
    return 0;
}

void VorzoPgIndex::_readMetaRecord(MetaInfo& meta)
{
    _metaPage.readBuffer(_index, 0, 1);
    memcpy(&meta, _metaPage.getPage() + META_OFFSET, sizeof(meta));
    _metaPage.changeAccess(0);
}

void VorzoPgIndex::readMetaInfo()
{
    bool reader = _strategy == READING_STRATEGY && _lockMode == 0;
    // Rows the backend's statement holds back for the index are in it
    // before anyone of the backend reads it.
    if (reader)
        VorzoPgInsertQueue::flush(_index);
    // A reader keeps what it reads under one shared lock: the meta record,
    // the last section's position count and the dictionary, so it never
    // meets a record stored after them.
    if (reader)
        _lock(false);
    try
    {
        _readMetaRecord(_meta);
        if (_offsetPages.size() < OFFSET_PAGES)
            _offsetPages.expand(OFFSET_PAGES);
        checkMetaInfo(_meta, _relationBlocks());
        if (reader)
        {
            int block = _getSectionOffset(_meta.sections - 1);
            if (block < FIRST_SECTION_BLOCK || (unsigned int)block >= _relationBlocks())
                throw Error("internal error: corrupted meta page");
            VorzoPgBuffer info(_index, (unsigned int)block, 1, VorzoPgBuffer::MAIN_FORK);
            int length = 0;
            const char* data = info.getIndexData(length);
            if (length < SECTION_INFO_BASE_SIZE)
                throw VorzoPgSection::Error("internal error: corrupted section info in block %d", block);
            SectionInfo last;
            memset(&last, 0, sizeof(last));
            memcpy(&last, data, length >= (int)sizeof(last) ? sizeof(last) : SECTION_INFO_BASE_SIZE);
            bool pending = length >= (int)sizeof(last) && last.pending_bin >= 0;
            _lastSectionStructures = last.structures;
            info.clear();
            // The slots of the pending structures may be taken again by
            // later inserts once a merge put them into the slices: they are
            // read with the position count.
            _lastPendingCount = 0;
            _lastPending.clear();
            if (pending)
            {
                checkSectionInfo(last, _meta, block, _relationBlocks());
                _lastPendingFrom = last.pending_from;
                _lastPendingCount = last.structures - last.pending_from;
                if (_lastPendingCount > 0)
                    VorzoPgSection::readPendingSlots(_index, block, last, pendingLayout(_meta.fp_bits),
                                                     _lastPendingCount, _lastPending);
            }
            _dictionaryRead = false;
            readDictionary(_dictionary);
            _dictionaryRead = true;
        }
    }
    catch (...)
    {
        if (reader)
            _unlock();
        throw;
    }
    if (reader)
        _unlock();
}

void VorzoPgIndex::writeMetaInfo()
{
    _metaPage.readBuffer(_index, 0, 2);
    char* page = _metaPage.getPage();
    memcpy(page + META_OFFSET, &_meta, sizeof(_meta));
    // The record lies below pd_lower, outside the gap that page records
    // and page images leave out.
    ((PageHeader)page)->pd_lower = META_END;
    _metaPage.changeAccess(0);
}

void VorzoPgIndex::readConfigParameters(VorzoPgConfig& config)
{
    VorzoPgBuffer page(_index, 1, 1, VorzoPgBuffer::MAIN_FORK);
    int length = 0;
    const char* data = page.getIndexData(length);
    config.deserialize(data, length);
}

void VorzoPgIndex::checkRecordForm(VorzoPgConfig& config)
{
    int form = config.getRecordForm();
    if (form == VorzoPgConfig::CURRENT_RECORD_FORM)
        return;
    // An older library may meet an index that a newer one built.
    const char* age = form < VorzoPgConfig::CURRENT_RECORD_FORM ? "an earlier" : "a later";
    Error error("index \"%s\" was built by %s version of vorzo (record form %d, this version reads form %d): "
                "rebuild it with REINDEX",
                RelationGetRelationName((Relation)_index), age, form, VorzoPgConfig::CURRENT_RECORD_FORM);
    error.setCode(ERRCODE_OBJECT_NOT_IN_PREREQUISITE_STATE);
    throw error;
}

VorzoPgBuffer& VorzoPgIndex::_offsetPage(int page)
{
    if (_offsetPages.size() < OFFSET_PAGES)
        _offsetPages.expand(OFFSET_PAGES);
    if (_offsetPages[page] == nullptr)
    {
        _offsetPages.set(page, new VorzoPgBuffer());
        _offsetPages[page]->readBuffer(_index, (unsigned int)(2 + page), 0);
    }
    return *_offsetPages[page];
}

int VorzoPgIndex::_getSectionOffset(int section)
{
    profilingTimerStart(timer, "vorzo_pg.get_offset");
    if (section < 0 || section >= MAX_SECTIONS)
        throw Error("could not get the buffer: section %d is out of bounds %d", section, _meta.sections);
    VorzoPgBuffer& page = _offsetPage(section / OFFSETS_PER_PAGE);
    page.changeAccess(1);
    int length = 0;
    const char* data = page.getIndexData(length);
    if (length < OFFSETS_PER_PAGE * 4)
        throw Error("internal error: corrupted meta page");
    int block;
    memcpy(&block, data + 4 * (section % OFFSETS_PER_PAGE), 4);
    page.changeAccess(0);
    return block;
}

void VorzoPgIndex::_setSectionOffset(int section, int block)
{
    if (section >= MAX_SECTIONS)
        throw Error("internal error: can not add new section, max limit reached: %d", section * 64000);
    VorzoPgBuffer& page = _offsetPage(section / OFFSETS_PER_PAGE);
    page.changeAccess(2);
    int length = 0;
    char* data = page.getIndexData(length);
    if (length < OFFSETS_PER_PAGE * 4)
        throw Error("internal error: corrupted meta page");
    memcpy(data + 4 * (section % OFFSETS_PER_PAGE), &block, 4);
    page.changeAccess(0);
}

void VorzoPgIndex::_replaceSection(VorzoPgSection* section, int number)
{
    AutoPtr<VorzoPgSection> opened(section);
    if (_section.get() != nullptr)
        _section->close();
    _section.reset(opened.release());
    _sectionNumber = number;
}

void VorzoPgIndex::_openNewSection()
{
    int block = _meta.last_section_block;
    if (_section.get() != nullptr)
        block += _section->getPagesCount();
    int number = _meta.sections;
    _setSectionOffset(number, block);
    // The open section is closed (its pages written) after the new one is
    // made, so the new one's pages follow it in block order.
    VorzoPgSection* opened = new VorzoPgSection(_index, _meta, VorzoPgSection::BUILD, block);
    _replaceSection(opened, number);
    _meta.last_section_block = block;
    _meta.sections = number + 1;
    _metaDirty = true;
}

void VorzoPgIndex::_jumpToSection(int section)
{
    if (section == _sectionNumber && _section.get() != nullptr)
        return;
    if (section >= 0 && section < _meta.sections)
    {
        profilingTimerStart(timer, "vorzo_pg.read_section");
        int block = _getSectionOffset(section);
        if (block < FIRST_SECTION_BLOCK)
            throw Error("internal error: corrupted meta page");
        VorzoPgSection* opened = new VorzoPgSection(_index, _meta, sectionStrategy(_strategy), block);
        _replaceSection(opened, section);
        if (_strategy == READING_STRATEGY && section == _meta.sections - 1 && _lastSectionStructures >= 0)
            opened->setPendingSnapshot(_lastPendingFrom, _lastPendingCount, _lastPending);
        return;
    }
    if (_strategy == READING_STRATEGY || section < 0)
        throw Error("could not get the buffer: section %d is out of bounds %d", section, _meta.sections);
    while (section >= _meta.sections)
        _openNewSection();
}

// Field 1 of the meta record, the structure count, written with the
// present bit of an insert into a section already on disk.
class VorzoPgIndex::MetaCountHook : public VorzoPgSection::InsertHook
{
public:
    explicit MetaCountHook(VorzoPgIndex& index) : _owner(index)
    {
    }
    void join(VorzoPgWalRecord& record) override
    {
        _owner._metaPage.joinRecord(record);
        _owner._metaPage.readBuffer(_owner._index, 0, 2);
        char* page = _owner._metaPage.getPage();
        memcpy(page + META_OFFSET + 4, &_owner._meta.structures, 4);
        if (((PageHeader)page)->pd_lower < META_END)
            ((PageHeader)page)->pd_lower = META_END;
    }
    void leave() override
    {
        _owner._metaPage.changeAccess(0);
    }

private:
    VorzoPgIndex& _owner;
};

namespace
{
// Field 1 for each record of a batch: the count goes up by one with each
// present bit.
class CountingHook : public VorzoPgSection::InsertHook
{
public:
    CountingHook(VorzoPgSection::InsertHook& write, int& count) : _write(write), _count(count)
    {
    }
    void join(VorzoPgWalRecord& record) override
    {
        _count++;
        _write.join(record);
    }
    void leave() override
    {
        _write.leave();
    }

private:
    VorzoPgSection::InsertHook& _write;
    int& _count;
};
} // namespace

void VorzoPgIndex::insertStructures(VorzoPgFpData** records, int count)
{
    int done = 0;
    while (done < count)
    {
        if (_strategy != UPDATING_STRATEGY)
        {
            insertStructure(*records[done++]);
            continue;
        }
        _jumpToSection(_meta.sections - 1);
        if (!_section->isExtended() || _sectionNumber >= _sectionsOnDisk || !_section->hasPendingPages())
        {
            insertStructure(*records[done++]);
            continue;
        }
        int k = count - done < _section->room() ? count - done : _section->room();
        // Fewer than the pending pages hold go there: a merge of them
        // writes the slices once for all, as writing them now would.
        if (k < pendingLayout(_meta.fp_bits).slots())
        {
            insertStructure(*records[done++]);
            continue;
        }
        int before = _meta.structures;
        MetaCountHook write(*this);
        CountingHook hook(write, _meta.structures);
        _section->addStructures(records + done, k, &hook);
        for (int i = 0; i < k; i++)
            records[done + i]->setSectionIdx(_sectionNumber);
        done += k;
        for (int c = before / 1000 + 1; c * 1000 <= _meta.structures; c++)
        {
            int reached = c * 1000;
            guarded<Error>([&] { elog(NOTICE, "vorzo.index: %d structures processed", reached); },
                           "internal error: can not report: %s");
        }
    }
}

void VorzoPgIndex::insertStructure(VorzoPgFpData& data)
{
    if (_strategy == READING_STRATEGY)
        throw Error("can not insert a structure while reading");
    _jumpToSection(_meta.sections - 1);
    if (!_section->isExtended())
        _openNewSection();
    debug("vorzo: index: start adding a structure to the section %d", _sectionNumber);
    // Full pending slots: the merge under way ends first, in the order of
    // the locks (the merge lock before the writer lock).
    if (_strategy == UPDATING_STRATEGY && _sectionNumber < _sectionsOnDisk && _section->hasPendingPages() &&
        _section->pendingFull() && !_mergeLock)
    {
        _unlock();
        holdMerges();
        _retakeUpdate();
        if (!_section->isExtended())
            _openNewSection();
    }
    // An insert into a section already on disk counts at once, with its
    // present bit; a section this accessor made becomes visible with the
    // whole meta record at close, after its pages.
    bool counted = _strategy == UPDATING_STRATEGY && _sectionNumber < _sectionsOnDisk;
    MetaCountHook hook(*this);
    _meta.structures++;
    try
    {
        _section->addStructure(data, counted ? &hook : nullptr);
    }
    catch (...)
    {
        _meta.structures--;
        throw;
    }
    debug("vorzo: index: finish adding a structure to the section %d", _sectionNumber);
    data.setSectionIdx(_sectionNumber);
    if (counted && _section->mergeWanted())
        _mergeWanted = true;
    if (_meta.structures % 1000 == 0)
    {
        int count = _meta.structures;
        guarded<Error>([&] { elog(NOTICE, "vorzo.index: %d structures processed", count); },
                       "internal error: can not report: %s");
    }
}

void VorzoPgIndex::readTidItem(int section, int position, void* out)
{
    profilingTimerStart(timer, "vorzo_pg.read_tid");
    _jumpToSection(section);
    _section->getMapBufferCache(position / MAP_ENTRIES).getTidItem(position % MAP_ENTRIES, out);
}

void VorzoPgIndex::readTidItem(const void* structure_id, void* out)
{
    const ItemPointerData* id = (const ItemPointerData*)structure_id;
    readTidItem((int)ItemPointerGetBlockNumberNoCheck(id), (int)ItemPointerGetOffsetNumberNoCheck(id), out);
}

void VorzoPgIndex::andWithBitset(int section, int bit, VorzoPgExternalBitset& bitset)
{
    profilingTimerStart(timer, "vorzo_pg.read_fp_and_with");
    _jumpToSection(section);
    _section->andWithSlice(bit, bitset);
}

void VorzoPgIndex::_readRecord(int section, int position, int field, Array<char>& out)
{
    const char* kind = field == 1 ? "cmf" : "xyz";
    _jumpToSection(section);
    debug(field == 1 ? "vorzo: index: read cmf: start read structure %d for section = %d"
                     : "vorzo: index: read xyz: start read structure %d for section = %d",
          position, section);
    VorzoPgBufferCacheMap& map = _section->getMapBufferCache(position / MAP_ENTRIES);
    uint16_t pointer[3];
    if (field == 1)
        map.getCmfItem(position % MAP_ENTRIES, pointer);
    else
        map.getXyzItem(position % MAP_ENTRIES, pointer);
    int bin = (int)(((uint32_t)pointer[0] << 16) | pointer[1]);
    if (bin == -1)
    {
        out.clear();
        debug(field == 1 ? "vorzo: index: read cmf: cmf is empty for structure %d for section = %d"
                         : "vorzo: index: read xyz: xyz is empty for structure %d for section = %d",
              position, section);
        return;
    }
    if (bin < 0 || bin >= _section->getSectionInfo().bin_pages)
        throw VorzoPgSection::Error("internal error: corrupted section info in block %d", _section->getFirstBlock());
    _section->readRecord(bin, pointer[2], out);
    debug(field == 1 ? "vorzo: index: read cmf: successfully read cmf of size %d for block %d offset %d"
                     : "vorzo: index: read xyz: successfully read xyz of size %d for block %d offset %d",
          out.size(), bin, pointer[2]);
    (void)kind;
}

void VorzoPgIndex::readCmfItem(int section, int position, Array<char>& out)
{
    profilingTimerStart(timer, "vorzo_pg.read_cmf");
    _readRecord(section, position, 1, out);
}

void VorzoPgIndex::readXyzItem(int section, int position, Array<char>& out)
{
    _readRecord(section, position, 2, out);
}

int VorzoPgIndex::getSectionStructuresNumber(int section)
{
    _jumpToSection(section);
    int n = _section->getStructuresNumber();
    if (_strategy == READING_STRATEGY && section == _meta.sections - 1 && _lastSectionStructures >= 0 &&
        n > _lastSectionStructures)
        n = _lastSectionStructures;
    return n;
}

const SectionInfo& VorzoPgIndex::getSectionInfo(int section)
{
    _jumpToSection(section);
    return _section->getSectionInfo();
}

void VorzoPgIndex::getSectionBitset(int section, VorzoPgExternalBitset& out)
{
    _jumpToSection(section);
    _section->getSectionStructures(out);
    // A reader sees the last section as it was when the meta record was
    // read: later positions are not there yet.
    if (_strategy == READING_STRATEGY && section == _meta.sections - 1 && _lastSectionStructures >= 0 &&
        _lastSectionStructures < out.bitsCount())
        for (int i = out.nextSetBit(_lastSectionStructures); i != -1; i = out.next(i))
            out.reset(i);
}

void VorzoPgIndex::getSectionBitsCount(int section, Array<int>& out)
{
    _jumpToSection(section);
    _section->readSectionBitsCount(out);
}

void VorzoPgIndex::removeStructure(int section, int position)
{
    _jumpToSection(section);
    // Under the writer lock the section's info is read again, so an insert
    // that ran meanwhile is not undone by writing back an old info.
    bool held = _lockMode == 2;
    _lock(true);
    try
    {
        _section->rereadInfo();
        _section->removeStructure(position);
        _section->writeInfo();
    }
    catch (...)
    {
        if (!held)
            _unlock();
        throw;
    }
    if (!held)
        _unlock();
    _removed++;
}

bool VorzoPgIndex::isStructureRemoved(int section, int position)
{
    _jumpToSection(section);
    return _section->isStructureRemoved(position);
}

bool VorzoPgIndex::isStructureRemoved(const void* structure_id)
{
    const ItemPointerData* id = (const ItemPointerData*)structure_id;
    return isStructureRemoved((int)ItemPointerGetBlockNumberNoCheck(id), (int)ItemPointerGetOffsetNumberNoCheck(id));
}

void VorzoPgIndex::close()
{
    if (_closed)
        return;
    _closed = true;
    if (_section.get() != nullptr)
        _section->close();
    if (_strategy != READING_STRATEGY && _writing && (_strategy != UPDATING_STRATEGY || _metaDirty))
        writeMetaInfo();
    else if (_removed > 0)
    {
        // Removals lower field 1 of the meta record as it is now, under the
        // writer lock, so that inserts made meanwhile stay counted.
        bool held = _lockMode == 2;
        _lock(true);
        MetaInfo now;
        _readMetaRecord(now);
        now.structures -= _removed;
        if (now.structures < 0)
            now.structures = 0;
        _meta = now;
        writeMetaInfo();
        _removed = 0;
        if (!held)
            _unlock();
    }
    _section.free();
    _offsetPages.clear();
    _metaPage.clear();
    if (_built)
    {
        VorzoPgBuffer::clearUnloggedBuild(_index);
        _built = false;
        Relation index = (Relation)_index;
        guarded<Error>(
            [&] {
                if (RelationNeedsWAL(index))
                    log_newpage_range(index, MAIN_FORKNUM, 0, RelationGetNumberOfBlocks(index), true);
            },
            "internal error: can not log the index: %s");
    }
    _unlock();
    _releaseMerges();
}

int VorzoPgIndex::dictionary_step_limit = -1;

namespace
{
struct DictionaryForm
{
    bool valid = false;
    int alphabet = 0;
    int width = 0;
    int entries = 0;
};

// The stored dictionary: four header integers (alphabet, next code, entry
// count, code width), five bytes per entry, then the entry counter.
DictionaryForm parseDictionary(const char* bytes, int size)
{
    DictionaryForm form;
    if (size < 20)
        return form;
    int header[4];
    memcpy(header, bytes, 16);
    int counter;
    memcpy(&counter, bytes + size - 4, 4);
    if (header[0] < 1 || header[2] < 0 || (long long)size != 20LL + 5LL * header[2] || counter != header[2] ||
        header[1] != header[0] + 1 + header[2])
        return form;
    form.valid = true;
    form.alphabet = header[0];
    form.width = header[3];
    form.entries = header[2];
    return form;
}

// The stored form of the first n entries of the dictionary in bytes.
void dictionaryPrefix(const char* bytes, const DictionaryForm& form, int n, Array<char>& out)
{
    out.clear_resize(20 + 5 * n);
    int header[4] = {form.alphabet, form.alphabet + 1 + n, n, form.width};
    memcpy(out.ptr(), header, 16);
    memcpy(out.ptr() + 16, bytes + 16, (size_t)5 * n);
    memcpy(out.ptr() + 16 + 5 * n, &n, 4);
}

int chunkCount(int size)
{
    return (size + DICT_CHUNK - 1) / DICT_CHUNK;
}

// The chunks of target that differ from stored.
void changedChunks(const Array<char>& stored, const Array<char>& target, Array<int>& chunks)
{
    chunks.clear();
    for (int k = 0; k < chunkCount(target.size()); k++)
    {
        int from = k * DICT_CHUNK;
        int n = target.size() - from < DICT_CHUNK ? target.size() - from : DICT_CHUNK;
        int old_n = stored.size() - from;
        if (old_n > DICT_CHUNK)
            old_n = DICT_CHUNK;
        if (old_n != n || memcmp(stored.ptr() + from, target.ptr() + from, n) != 0)
            chunks.push(k);
    }
}
} // namespace

void VorzoPgIndex::_writeDictionaryChunks(const char* bytes, int size)
{
    for (int k = 0; k < chunkCount(size); k++)
    {
        Array<char> chunk;
        int from = k * DICT_CHUNK;
        chunk.copy(bytes + from, size - from < DICT_CHUNK ? size - from : DICT_CHUNK);
        VorzoPgBufferCacheBin page(DICT_BLOCK + k, _index, false);
        page.writeBin(chunk);
        page.release();
        _meta.dict_pages++;
    }
}

// A dictionary's pages and meta field 4 change together: one record holds
// the chunks that differ and block 0 when the chunk count changes. A
// growth that needs more pages than one record holds goes in steps of whole
// entries; the stored form only appends, so every step leaves a complete
// smaller dictionary that loads and decodes every record coded before.
void VorzoPgIndex::writeDictionary(VorzoPgBuildEngine& engine)
{
    // As in readDictionary.
    UncountedLargeBlocks uncounted;
    if (_strategy == READING_STRATEGY)
        throw Error("can not write dictionary while there is no building stage");
    int size = 0;
    const char* bytes = engine.getDictionary(size);
    debug("vorzo: index: update dictionary with size = %d", size);
    if (size > DICT_PAGES * DICT_CHUNK)
        throw Error("can not insert a dictionary with size = %d", size);
    if (_strategy == BUILDING_STRATEGY)
    {
        _meta.dict_pages = 0;
        _writeDictionaryChunks(bytes, size);
        return;
    }

    Array<char> stored;
    readDictionary(stored);
    _writeDictionaryUpdate(stored, bytes, size);
}

void VorzoPgIndex::_writeDictionaryUpdate(Array<char>& stored, const char* bytes, int size)
{
    if (size > DICT_PAGES * DICT_CHUNK)
        throw Error("can not insert a dictionary with size = %d", size);
    DictionaryForm form = parseDictionary(bytes, size);
    DictionaryForm old = parseDictionary(stored.ptr(), stored.size());
    int done = 0;
    if (form.valid && old.valid && old.alphabet == form.alphabet && old.width == form.width &&
        old.entries <= form.entries && memcmp(stored.ptr() + 16, bytes + 16, (size_t)5 * old.entries) == 0)
        done = old.entries;

    Array<char> target;
    Array<int> chunks;
    for (;;)
    {
        int n = form.valid ? form.entries : 0;
        for (;;)
        {
            if (form.valid)
                dictionaryPrefix(bytes, form, n, target);
            else
                target.copy(bytes, size);
            changedChunks(stored, target, chunks);
            bool meta = chunkCount(target.size()) != _meta.dict_pages;
            if (!form.valid || chunks.size() + (meta ? 1 : 0) <= 4 || n <= done + 1)
                break;
            n = done + (n - done) / 2;
        }
        if (dictionary_step_limit == 0)
            throw Error("internal error: dictionary write stopped");
        if (dictionary_step_limit > 0)
            dictionary_step_limit--;
        _writeDictionaryStep(target, chunks);
        stored.copy(target);
        done = n;
        if (!form.valid || done >= form.entries)
            break;
    }
}

int VorzoPgIndex::_storedDictionaryEntries()
{
    if (_meta.dict_pages < 1)
        return -1;
    Array<char> chunk;
    VorzoPgBufferCacheBin page(DICT_BLOCK, _index, false);
    page.readBin(0, chunk);
    page.release();
    if (chunk.size() < 16)
        return -1;
    int header[4];
    memcpy(header, chunk.ptr(), 16);
    return header[2] >= 0 ? header[2] : -1;
}

void VorzoPgIndex::syncDictionary(VorzoPgBuildEngine& engine, DictionaryState& state)
{
    if (_strategy != UPDATING_STRATEGY)
        throw Error("can not read the dictionary for an insert while there is no update");
    int entries = _storedDictionaryEntries();
    if (state.entries != -2 && entries == state.entries)
        return;
    readDictionary(state.stored);
    DictionaryForm form = parseDictionary(state.stored.ptr(), state.stored.size());
    state.entries = form.valid ? form.entries : -1;
    if (state.stored.size() > 0)
        engine.loadDictionary(state.stored.ptr(), state.stored.size());
    else if (engine.getDictionaryEntries() > 0)
        // A session ahead of an index without dictionary: an insert that
        // failed between its coding and its dictionary write.
        throw Error("internal error: the session's dictionary is not the index's");
}

void VorzoPgIndex::storeDictionary(VorzoPgBuildEngine& engine, DictionaryState& state)
{
    // As in readDictionary.
    UncountedLargeBlocks uncounted;
    int now = engine.getDictionaryEntries();
    if (now < 0 || (state.entries >= 0 && now == state.entries))
        return;
    DictionaryForm form = parseDictionary(state.stored.ptr(), state.stored.size());
    Array<char> target;
    if (form.valid && now > form.entries)
    {
        // The stored form only appends: its header and counter change, the
        // new entries follow the old ones.
        // The workers of a parallel run may add entries meanwhile: the
        // entries read are those of the count read with them.
        Array<char> tail;
        now = engine.getDictionaryEntries(form.entries, tail);
        if (tail.size() != 5 * (now - form.entries))
            throw Error("internal error: %d dictionary bytes for %d entries", tail.size(), now - form.entries);
        if (_appendDictionary(state, form.alphabet, form.width, form.entries, now, tail))
            return;
        target.clear_resize(20 + 5 * now);
        int header[4] = {form.alphabet, form.alphabet + 1 + now, now, form.width};
        memcpy(target.ptr(), header, 16);
        memcpy(target.ptr() + 16, state.stored.ptr() + 16, (size_t)5 * form.entries);
        memcpy(target.ptr() + 16 + 5 * form.entries, tail.ptr(), tail.size());
        memcpy(target.ptr() + 16 + 5 * now, &now, 4);
    }
    else
    {
        int size = 0;
        const char* bytes = engine.getDictionary(size);
        target.copy(bytes, size);
    }
    debug("vorzo: index: update dictionary with size = %d", target.size());
    _writeDictionaryUpdate(state.stored, target.ptr(), target.size());
    state.stored.copy(target);
    DictionaryForm written = parseDictionary(target.ptr(), target.size());
    state.entries = written.valid ? written.entries : -1;
}

// The usual growth of an insert, a few entries: only the header chunk and
// the chunks from the old end on change, and they fit one record. The held
// stored form grows in place and those chunks are written straight from it,
// without copying and comparing the whole dictionary under the writer lock.
bool VorzoPgIndex::_appendDictionary(DictionaryState& state, int alphabet, int width, int old, int now,
                                     const Array<char>& tail)
{
    int size = 20 + 5 * now;
    int first = (16 + 5 * old) / DICT_CHUNK;
    int pages = chunkCount(size);
    bool meta = pages != _meta.dict_pages;
    int changed = (first > 0 ? 1 : 0) + pages - first;
    if (size > DICT_PAGES * DICT_CHUNK || changed + (meta ? 1 : 0) > 4 ||
        _meta.dict_pages != chunkCount(state.stored.size()))
        return false;
    // Until the write is done the held form is not the stored one: a failed
    // write has the next insert read the stored one again.
    state.entries = -2;
    Array<char>& stored = state.stored;
    stored.resize(size);
    int header[4] = {alphabet, alphabet + 1 + now, now, width};
    memcpy(stored.ptr(), header, 16);
    memcpy(stored.ptr() + 16 + 5 * old, tail.ptr(), tail.size());
    memcpy(stored.ptr() + 16 + 5 * now, &now, 4);
    Array<int> chunks;
    if (first > 0)
        chunks.push(0);
    for (int k = first; k < pages; k++)
        chunks.push(k);
    if (dictionary_step_limit == 0)
        throw Error("internal error: dictionary write stopped");
    if (dictionary_step_limit > 0)
        dictionary_step_limit--;
    _writeDictionaryStep(stored, chunks);
    state.entries = now;
    return true;
}

void VorzoPgIndex::_writeDictionaryStep(const Array<char>& target, const Array<int>& chunks)
{
    int pages = chunkCount(target.size());
    bool meta = pages != _meta.dict_pages;
    int i = 0;
    // Normally one record; only a step that cannot be cut smaller (a
    // dictionary stored in another form) takes several, block 0 last.
    do
    {
        VorzoPgWalRecord record(_index);
        PtrArray<VorzoPgBuffer> handles;
        int in_record = 0;
        for (; i < chunks.size() && in_record < 4 - (meta ? 1 : 0); i++, in_record++)
        {
            int k = chunks[i];
            VorzoPgBuffer* page = handles.add(new VorzoPgBuffer());
            page->joinRecord(record);
            page->readBuffer(_index, (unsigned int)(DICT_BLOCK + k), 2);
            int length = 0;
            char* data = page->getIndexData(length);
            VorzoPgBufferCacheBin::checkData(data, length, DICT_BLOCK + k);
            int from = k * DICT_CHUNK;
            int n = target.size() - from < DICT_CHUNK ? target.size() - from : DICT_CHUNK;
            int used = n + 4;
            memcpy(data, &used, 4);
            memcpy(data + 4, &n, 4);
            memcpy(data + 8, target.ptr() + from, n);
        }
        bool last = i >= chunks.size();
        if (last && meta)
        {
            _meta.dict_pages = pages;
            _metaPage.joinRecord(record);
            _metaPage.readBuffer(_index, 0, 2);
            char* page = _metaPage.getPage();
            memcpy(page + META_OFFSET + 16, &_meta.dict_pages, 4);
            if (((PageHeader)page)->pd_lower < META_END)
                ((PageHeader)page)->pd_lower = META_END;
        }
        record.finish();
        for (int h = 0; h < handles.size(); h++)
            handles[h]->changeAccess(0);
        if (last && meta)
            _metaPage.changeAccess(0);
    } while (i < chunks.size());
}

void VorzoPgIndex::readDictionary(Array<char>& out)
{
    // Every scan and insert reads the dictionary: its copies, bounded by
    // the stored form's size, are no sign of a large structure.
    UncountedLargeBlocks uncounted;
    if (_strategy == READING_STRATEGY && _dictionaryRead)
    {
        out.copy(_dictionary);
        return;
    }
    out.clear();
    Array<char> chunk;
    for (int k = 0; k < _meta.dict_pages; k++)
    {
        VorzoPgBufferCacheBin page(DICT_BLOCK + k, _index, false);
        page.readBin(0, chunk);
        out.concat(chunk);
    }
}
