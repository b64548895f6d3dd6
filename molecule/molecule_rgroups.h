// R-groups of a molecule: each R-group's alternative fragments, its logic and
// occurrence ranges, and the numbered list every BaseMolecule owns.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/non_copyable.h"
#include "base/obj_array.h"
#include "base/pool.h"

namespace tarvic
{

class BaseMolecule;

class RGroup : public NonCopyable
{
public:
    RGroup();
    ~RGroup();

    // Logic back to 0, no ranges, every fragment destroyed.
    void clear();

    // Takes the logic and ranges of other and a clone of each of its
    // fragments, each of the fragment's own kind.
    void copy(RGroup& other);

    // Some range holds the count; false with no ranges.
    bool occurrenceSatisfied(int count) const;

    // The packed form of low..high, for every producer of ranges; refuses a
    // negative low, a low above 32767, a high above 65535 and low > high.
    static int packOccurrenceRange(int low, int high);
    static int rangeLow(int packed);
    static int rangeHigh(int packed);

    PtrPool<BaseMolecule> fragments;
    int then_r; // R-group that must be present with this one; 0 for none
    int rest_h; // 1: unfilled R-sites of this group must be hydrogen
    // Packed ranges: low * 65536 + high.
    Array<int> occurrence_ranges;
};

class MoleculeRGroups : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule rgroups");

    MoleculeRGroups();
    // Virtual: derived sets built by their constructors are handed out and
    // deleted through this class.
    virtual ~MoleculeRGroups();

    // Removes every R-group, the last first.
    void clear();

    // The number of positions: the highest R-group number asked for or
    // copied since the last clear.
    int getRGroupCount() const;
    // R-group n (from 1); the list grows to n positions with empty groups.
    RGroup& getRGroup(int n);
    // Copies every R-group of other that has a fragment into the same number.
    void copyRGroupsFromMolecule(MoleculeRGroups& other);

private:
    // R-group n at position n - 1.
    ObjArray<RGroup> _rgroups;
};

} // namespace tarvic
