// Aromaticity options and the can-be-aromatic flags of query bonds.
#include "molecule/src/molecule_arom.h"

namespace tarvic
{

AromaticityOptions::AromaticityOptions(Method method_) : method(method_), rearomatize_check(true), require_unique(false)
{
}

void QueryMoleculeAromaticity::clear()
{
    can_bond_be_aromatic.clear();
}

void QueryMoleculeAromaticity::setCanBeAromatic(int bond, bool value)
{
    if (!value && bond >= can_bond_be_aromatic.size())
        return;
    can_bond_be_aromatic.expandFill(bond + 1, false);
    can_bond_be_aromatic[bond] = value;
}

bool QueryMoleculeAromaticity::canBeAromatic(int bond) const
{
    if (bond < 0 || bond >= can_bond_be_aromatic.size())
        return false;
    return can_bond_be_aromatic[bond];
}

} // namespace tarvic
