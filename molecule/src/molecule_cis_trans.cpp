// MoleculeCisTrans: storage, bond registration and the update entry points of
// the molecule.
#include "molecule/src/molecule_cis_trans.h"

#include "molecule/src/base_molecule.h"

namespace tarvic
{

MoleculeCisTrans::MoleculeCisTrans(BaseMolecule& owner) : _molecule(&owner)
{
}

void MoleculeCisTrans::clear()
{
    _bonds.clear();
}

void MoleculeCisTrans::_grow(int idx)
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
}

void MoleculeCisTrans::registerBond(int idx)
{
    _grow(idx);
    _bonds[idx].parity = 0;
    _bonds[idx].ignored = 0;
}

bool MoleculeCisTrans::exists() const
{
    return _bonds.size() > 0;
}

void MoleculeCisTrans::setParity(int bond, int parity)
{
    _grow(bond);
    _bonds[bond].parity = parity;
}

int MoleculeCisTrans::getParity(int bond) const
{
    return bond < _bonds.size() ? _bonds[bond].parity : 0;
}

// A doubly bonded atom whose only substituent is the hydrogen needs it as an
// explicit atom to carry the parity.
bool MoleculeCisTrans::convertableToImplicitHydrogen(int h)
{
    BaseMolecule& mol = _getMolecule();
    const Vertex& hydrogen = mol.getVertex(h);
    int nei = hydrogen.neiVertex(hydrogen.neiBegin());
    const Vertex& vertex = mol.getVertex(nei);

    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int bond = vertex.neiEdge(i);
        if (mol.getBondOrder(bond) != 2)
            continue;
        if (getParity(bond) == 0)
            return true;
        return vertex.degree() != 2;
    }
    return true;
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
