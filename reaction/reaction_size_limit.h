// The size limit of one structure applied to a reaction: its molecules
// together may not hold more atoms or bonds than one structure may. The
// reaction readers check it after each molecule they read, so that a text of
// many molecules stops within one molecule of the limit.
#pragma once

#include "molecule/base_molecule.h"
#include "molecule/structure_limits.h"
#include "reaction/base_reaction.h"

namespace tarvic
{

template <typename Error> void checkReactionSize(BaseReaction& rxn)
{
    long long atoms = 0;
    long long bonds = 0;
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(i);
        atoms += mol.vertexCount();
        bonds += mol.edgeCount();
    }
    checkStructureSize<Error>(atoms, bonds);
}

} // namespace tarvic
