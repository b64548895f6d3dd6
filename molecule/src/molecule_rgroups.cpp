// R-group storage and clearing.
#include "molecule/src/molecule_rgroups.h"

#include "molecule/src/base_molecule.h"

namespace tarvic
{

RGroup::RGroup() : then_r(0), rest_h(0)
{
}

RGroup::~RGroup()
{
}

void RGroup::clear()
{
    then_r = 0;
    rest_h = 0;
    occurrence_ranges.clear();
    // The pool owns its fragment molecules, so clearing it destroys them, and pointers taken from
    // it earlier must no longer be used.
    fragments.clear();
}

MoleculeRGroups::MoleculeRGroups()
{
}

MoleculeRGroups::~MoleculeRGroups()
{
}

void MoleculeRGroups::clear()
{
    _rgroups.clear();
}

} // namespace tarvic
