// Template-group storage and clearing.
#include "molecule/src/molecule_tgroups.h"

#include "molecule/src/base_molecule.h"

namespace tarvic
{

// Readers always set the id; 0 only keeps it defined until then.
TGroup::TGroup() : template_id(0)
{
}

TGroup::~TGroup()
{
}

void TGroup::clear()
{
}

MoleculeTGroups::MoleculeTGroups()
{
}

MoleculeTGroups::~MoleculeTGroups()
{
}

void MoleculeTGroups::clear()
{
    _tgroups.clear();
}

} // namespace tarvic
