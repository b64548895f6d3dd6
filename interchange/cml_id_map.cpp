// CmlIdMap: open addressing with linear probing, kept at most half full.
#include "interchange/cml_id_map.h"

#include <cstring>

namespace tarvic
{

void CmlIdMap::clear()
{
    _text.clear();
    _offsets.clear();
    _values.clear();
    _hashes.clear();
    _slots.clear();
}

unsigned int CmlIdMap::_hash(const char* id)
{
    // FNV-1a.
    unsigned int h = 2166136261u;
    for (const unsigned char* p = (const unsigned char*)id; *p != 0; p++)
        h = (h ^ *p) * 16777619u;
    return h;
}

// The slot that holds the id, or the free slot where it would go.
int CmlIdMap::_slotOf(const char* id, unsigned int hash)
{
    int mask = _slots.size() - 1;
    // The mask keeps the slot in range because the size is a power of two: in 16 slots, 15 is
    // followed by 0. The table must not be empty; being at most half full, it has a free slot that
    // ends the search for an absent id.
    for (int slot = (int)(hash & (unsigned int)mask);; slot = (slot + 1) & mask)
    {
        int entry = _slots[slot];
        if (entry == -1)
            return slot;
        if (_hashes[entry] == hash && strcmp(_text.ptr() + _offsets[entry], id) == 0)
            return slot;
    }
}

void CmlIdMap::_grow()
{
    int size = _slots.size() == 0 ? 16 : _slots.size() * 2;
    _slots.clear_resize(size);
    _slots.fffill();
    int mask = size - 1;
    // Entries keep their numbers and have distinct ids, so each is placed by its stored hash
    // without comparing texts.
    for (int entry = 0; entry < _values.size(); entry++)
    {
        int slot = (int)(_hashes[entry] & (unsigned int)mask);
        while (_slots[slot] != -1)
            slot = (slot + 1) & mask;
        _slots[slot] = entry;
    }
}

void CmlIdMap::insert(const char* id, int value)
{
    // 16 slots take eight entries; the ninth would need 18, so the table doubles. This comes
    // before the probe, since growing moves the slots.
    if (2 * (_values.size() + 1) > _slots.size())
        _grow();
    unsigned int hash = _hash(id);
    int slot = _slotOf(id, hash);
    if (_slots[slot] != -1)
        return;
    _slots[slot] = _values.size();
    _offsets.push(_text.size());
    _text.concat(id, (int)strlen(id) + 1);
    _values.push(value);
    _hashes.push(hash);
}

int* CmlIdMap::find(const char* id)
{
    if (_slots.size() == 0)
        return nullptr;
    int slot = _slotOf(id, _hash(id));
    int entry = _slots[slot];
    // Points into _values, so use it before the next insert, which may move that array.
    return entry == -1 ? nullptr : &_values[entry];
}

} // namespace tarvic
