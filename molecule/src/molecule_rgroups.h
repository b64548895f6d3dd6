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
    ~MoleculeRGroups();

    // Removes every R-group, the last first.
    void clear();

private:
    // R-group n at position n - 1.
    ObjArray<RGroup> _rgroups;
};

} // namespace tarvic
