// The hydrogen count that writers state.
#include "formats/molecule_savers.h"

#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

int MoleculeSavers::getHCount(BaseMolecule& mol, int index, int atom_number, int atom_charge)
{
    if (mol.isRSite(index) || mol.isPseudoAtom(index) || mol.isTemplateAtom(index))
        return -1;

    if (mol.isQueryMolecule())
    {
        QueryMolecule::Atom& atom = mol.asQueryMolecule().getAtom(index);
        int hcount;
        if (atom.sureValue(QueryMolecule::ATOM_TOTAL_H, hcount))
            return hcount;
        // When no single value is certain, the lower end of the constraint is stated: a range of 1
        // to 3 hydrogens gives 1.
        QueryMolecule::Atom* leaf = atom.sureConstraint(QueryMolecule::ATOM_TOTAL_H);
        return leaf != nullptr ? leaf->value_low : -1;
    }

    // Aromatic nitrogen shows why the count is needed: it carries one hydrogen in pyrrole and none
    // in pyridine. A count that cannot be worked out gives -1.
    if (mol.getAtomAromaticity(index) == 1 && ((atom_number != 6 && atom_number != 8) || atom_charge != 0))
        return mol.asMolecule().getImplicitH_NoThrow(index, -1);
    return -1;
}

} // namespace tarvic
