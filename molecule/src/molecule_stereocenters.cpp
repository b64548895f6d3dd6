// MoleculeStereocenters: storage and the update entry points of the molecule.
#include "molecule/src/molecule_stereocenters.h"

namespace tarvic
{

MoleculeStereocenters::MoleculeStereocenters(BaseMolecule& owner) : _molecule(&owner)
{
}

void MoleculeStereocenters::clear()
{
    _stereocenters.clear();
}

int MoleculeStereocenters::getType(int atom) const
{
    const _Atom* centre = _stereocenters.at2(atom);
    return centre == nullptr ? 0 : centre->type;
}

void MoleculeStereocenters::registerUnfoldedHydrogen(int /*atom_idx*/, int /*added_hydrogen*/)
{
}

void MoleculeStereocenters::flipBond(int /*atom_parent*/, int /*atom_from*/, int /*atom_to*/)
{
}

void MoleculeStereocenters::removeAtoms(const Array<int>& /*indices*/)
{
}

void MoleculeStereocenters::removeBonds(const Array<int>& /*indices*/)
{
}

void MoleculeStereocenters::buildOnSubmolecule(MoleculeStereocenters& /*super*/, const int* /*mapping*/)
{
}

} // namespace tarvic
