// CipMancudeDuplicates: the duplicate atoms that CIP ranking gives the atoms
// of mancude ring systems (aromatic rings and other rings of alternating
// double bonds). Such an atom stands in no one Kekule form: its duplicate
// takes as atomic number the mean, over the Kekule forms of its ring system,
// of the atomic number of the atom it is double-bonded to, and the ring
// bonds of the system add no duplicates of their own. Aromatic and Kekule
// spellings of one structure so rank alike.
#pragma once

#include "base/array.h"

namespace tarvic
{

class BaseMolecule;

class CipMancudeDuplicates
{
public:
    // The search steps one ring system may spend counting its Kekule forms
    // (a cancelled request stops the count with CancellationError).
    // A system whose forms cannot be counted within them (a large fused
    // system) gives each of its atoms the mean atomic number of the
    // system's double-bonded atoms instead.
    enum
    {
        MAX_SEARCH_STEPS = 200000
    };

    CipMancudeDuplicates();

    // No molecule: no duplicates, every bond read by its order.
    void clear();

    // The molecule whose ring systems count; it must stay unchanged while
    // this object is used. Its Kekule forms are counted when first asked
    // about an atom or bond that may belong to a ring system.
    void prepare(BaseMolecule& mol);

    // The same duplicates for a copy of the source's molecule whose atom k
    // copies source atom mapping[k] (bonds found between the copied atoms).
    void prepareMapped(CipMancudeDuplicates& source, BaseMolecule& copy, const Array<int>& mapping);

    // Whether the bond belongs to a mancude ring system (adds no duplicate
    // for its order).
    bool isRingBond(int bond);

    // Whether the atom has a duplicate; its atomic number is
    // numerator / denominator.
    bool duplicate(int atom, long long& numerator, long long& denominator);

private:
    bool _mayBelong(int bond);
    void _build();
    static bool _findMembers(BaseMolecule& mol, Array<char>& member);
    void _countForms(BaseMolecule& mol, const Array<int>& atoms, Array<int>& local, Array<long long>& bond_forms);

    BaseMolecule* _mol;
    bool _built;
    Array<char> _ring_bond;
    Array<long long> _numerator;
    Array<long long> _denominator;
};

} // namespace tarvic
