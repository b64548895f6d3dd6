// MoleculeAlleneStereo: storage and the update entry points of the molecule.
#include "molecule/src/molecule_allene_stereo.h"

namespace tarvic
{

MoleculeAlleneStereo::MoleculeAlleneStereo(BaseMolecule& owner) : _molecule(&owner)
{
}

void MoleculeAlleneStereo::clear()
{
    _centers.clear();
}

void MoleculeAlleneStereo::removeAtoms(const Array<int>& /*indices*/)
{
}

void MoleculeAlleneStereo::removeBonds(const Array<int>& /*indices*/)
{
}

void MoleculeAlleneStereo::registerUnfoldedHydrogen(int /*atom_idx*/, int /*added_hydrogen*/)
{
}

void MoleculeAlleneStereo::buildOnSubmolecule(MoleculeAlleneStereo& /*super*/, const int* /*mapping*/)
{
}

} // namespace tarvic
