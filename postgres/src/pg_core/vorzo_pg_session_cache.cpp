// VorzoPgSessionCache: the entries, their keys and the server callbacks
// that invalidate them. The callbacks only mark entries; entries are
// deleted in ordinary code, at a use of the cache, where their destructors
// may still talk to the server.
#include "pg_core/vorzo_pg_session_cache.h"

#include <exception>

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"

extern "C" {
#include "utils/inval.h"
}

namespace
{
VorzoPgSessionCache::Entry* entries[VorzoPgSessionCache::MAX_ENTRIES];
unsigned long long use_clock = 0;
bool callbacks_registered = false;

void relcacheCallback(Datum, Oid relation)
{
    VorzoPgSessionCache::_mark(relation, false);
}

// An entry still in use when its (sub)transaction aborts lost its use to a
// jump past it: its state is not to be trusted.
void xactCallback(XactEvent event, void*)
{
    if (event == XACT_EVENT_ABORT || event == XACT_EVENT_PARALLEL_ABORT)
        VorzoPgSessionCache::_mark(0, true);
}

void subXactCallback(SubXactEvent event, SubTransactionId, SubTransactionId, void*)
{
    if (event == SUBXACT_EVENT_ABORT_SUB)
        VorzoPgSessionCache::_mark(0, true);
}

unsigned int fileOf(void* indexRelation)
{
    return ((Relation)indexRelation)->rd_node.relNode;
}

unsigned int oidOf(void* indexRelation)
{
    return RelationGetRelid((Relation)indexRelation);
}
} // namespace

VorzoPgSessionCache::Entry::Entry() : _relation(0), _file(0), _kind(0), _inUse(false), _stale(false), _lastUse(0)
{
}

VorzoPgSessionCache::Entry::~Entry()
{
}

void VorzoPgSessionCache::_mark(unsigned int relation, bool inUseOnly)
{
    for (Entry* e : entries)
    {
        if (e == nullptr || (relation != 0 && e->_relation != relation) || (inUseOnly && !e->_inUse))
            continue;
        e->_stale = true;
        if (inUseOnly)
            e->_inUse = false;
    }
}

void VorzoPgSessionCache::_delete(Entry* entry)
{
    for (Entry*& e : entries)
        if (e == entry)
            e = nullptr;
    // The destructors report their own failures.
    try
    {
        delete entry;
    }
    catch (...)
    {
    }
}

void VorzoPgSessionCache::_sweep()
{
    for (Entry* e : entries)
        if (e != nullptr && e->_stale && !e->_inUse)
            _delete(e);
}

void VorzoPgSessionCache::_registerCallbacks()
{
    if (callbacks_registered)
        return;
    vorzo_pg::guarded<VorzoPgError>(
        [&] {
            CacheRegisterRelcacheCallback(relcacheCallback, (Datum)0);
            RegisterXactCallback(xactCallback, NULL);
            RegisterSubXactCallback(subXactCallback, NULL);
        },
        "internal error: can not register the session cache: %s");
    callbacks_registered = true;
}

void VorzoPgSessionCache::invalidate(unsigned int relation)
{
    _mark(relation, false);
    _sweep();
}

VorzoPgSessionCache::Use::Use(void* indexRelation, int kind)
    : _relation(indexRelation), _kind(kind), _entry(nullptr), _uncaught(std::uncaught_exceptions())
{
    _registerCallbacks();
    _sweep();
}

VorzoPgSessionCache::Use::~Use()
{
    if (_entry == nullptr)
        return;
    Entry* entry = _entry;
    _entry = nullptr;
    entry->_inUse = false;
    if (entry->_stale || std::uncaught_exceptions() > _uncaught)
        _delete(entry);
}

VorzoPgSessionCache::Entry* VorzoPgSessionCache::Use::find()
{
    if (_entry != nullptr)
        return _entry;
    unsigned int relation = oidOf(_relation), file = fileOf(_relation);
    for (Entry* e : entries)
    {
        if (e == nullptr || e->_relation != relation || e->_kind != _kind)
            continue;
        if (e->_stale || e->_file != file)
        {
            // Another file of the relation: a rebuilt index.
            if (!e->_inUse)
                _delete(e);
            continue;
        }
        if (e->_inUse)
            continue;
        e->_inUse = true;
        e->_lastUse = ++use_clock;
        _entry = e;
        return e;
    }
    return nullptr;
}

VorzoPgSessionCache::Entry* VorzoPgSessionCache::Use::keep(Entry* entry)
{
    unsigned int relation = oidOf(_relation), file = fileOf(_relation);
    entry->_relation = relation;
    entry->_file = file;
    entry->_kind = _kind;
    entry->_inUse = true;
    entry->_stale = false;
    entry->_lastUse = ++use_clock;
    if (_entry != nullptr)
        drop();
    // Room: a free slot, else the least recently used entry not in use.
    int slot = -1;
    for (int i = 0; i < MAX_ENTRIES && slot < 0; i++)
        if (entries[i] == nullptr)
            slot = i;
    bool full = slot < 0;
    for (int i = 0; i < MAX_ENTRIES && full; i++)
        if (!entries[i]->_inUse && (slot < 0 || entries[i]->_lastUse < entries[slot]->_lastUse))
            slot = i;
    if (slot < 0)
    {
        // Every entry is in use (nested uses of many indexes): this one
        // lives for its use only.
        entry->_stale = true;
        _entry = entry;
        return entry;
    }
    if (entries[slot] != nullptr)
        _delete(entries[slot]);
    entries[slot] = entry;
    _entry = entry;
    return entry;
}

void VorzoPgSessionCache::Use::drop()
{
    if (_entry == nullptr)
        return;
    Entry* entry = _entry;
    _entry = nullptr;
    entry->_inUse = false;
    _delete(entry);
}
