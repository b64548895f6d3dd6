// CmlIdMap: the CML reader's maps from atom ids to record positions and atom
// indexes; a hash table, so that a lookup costs the same in a molecule of
// ten atoms and of ten thousand.
#pragma once

#include "base/array.h"

namespace tarvic
{

class CmlIdMap
{
public:
    CmlIdMap() = default;
    CmlIdMap(const CmlIdMap&) = delete;
    CmlIdMap& operator=(const CmlIdMap&) = delete;

    // Empties the map and keeps its storage.
    void clear();
    // Adds the pair unless the id is present already: the first entry wins.
    void insert(const char* id, int value);
    // The value of the id, or null.
    int* find(const char* id);

private:
    static unsigned int _hash(const char* id);
    void _grow();
    int _slotOf(const char* id, unsigned int hash);

    // Ids one after the other, each with its zero.
    Array<char> _text;
    Array<int> _offsets;
    Array<int> _values;
    Array<unsigned int> _hashes;
    // Entry of each slot, -1 when free; the size is a power of two.
    Array<int> _slots;
};

} // namespace tarvic
