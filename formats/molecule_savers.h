// MoleculeSavers: the rules that writers of every notation share.
#pragma once

namespace tarvic
{

class BaseMolecule;

class MoleculeSavers
{
public:
    // The hydrogen count a writer states for the atom, or -1 for none: the
    // hydrogen constraint of a query atom; for a concrete molecule, the
    // implicit hydrogens of aromatic atoms other than neutral C and O.
    static int getHCount(BaseMolecule& mol, int index, int atom_number, int atom_charge);
};

} // namespace tarvic
