// MoleculeCisTrans: storage, bond registration and the update entry points of
// the molecule.
#include "molecule/src/molecule_cis_trans.h"

namespace tarvic
{

MoleculeCisTrans::MoleculeCisTrans(BaseMolecule& owner) : _molecule(&owner)
{
}

void MoleculeCisTrans::clear()
{
    _bonds.clear();
}

void MoleculeCisTrans::registerBond(int idx)
{
    // New entries carry no stereo; their substituent slots mean nothing
    // until an operation fills them, -1 just keeps them defined.
    while (_bonds.size() <= idx)
    {
        _Bond& entry = _bonds.push();
        entry.parity = 0;
        entry.ignored = 0;
        for (int& s : entry.substituents)
            s = -1;
    }
    _bonds[idx].parity = 0;
    _bonds[idx].ignored = 0;
}

void MoleculeCisTrans::registerUnfoldedHydrogen(int /*atom_idx*/, int /*added_hydrogen*/)
{
}

void MoleculeCisTrans::flipBond(int /*atom_parent*/, int /*atom_from*/, int /*atom_to*/)
{
}

void MoleculeCisTrans::buildOnSubmolecule(BaseMolecule& /*super*/, const int* /*mapping*/)
{
}

} // namespace tarvic
