// The aromatization of matched structures: Kekule first, then the model.
#include "search_core/match_aromatization.h"

#include "molecule/dearomatizations_storage.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"
#include "reaction/base_reaction.h"

using namespace tarvic;

namespace vorzo_core
{

// Aromatizes structures in place, with the reaction overload passing each of its molecules to the
// overload for its kind. A plain molecule whose Kekule form is not unique falls back to
// aromatizing its bonds as they stand; other errors pass on to the caller.
void aromatizeForMatching(Molecule& molecule)
{
    AromaticityOptions options(AromaticityOptions::PLAIN);
    try
    {
        MoleculeAromatizer::aromatizeBondsFromKekule(molecule, options);
    }
    catch (NonUniqueDearomatizationException&)
    {
        // Raised while the hydrogens are restored, before any bond changes.
        MoleculeAromatizer::aromatizeBonds(molecule, options);
    }
}

void aromatizeForMatching(QueryMolecule& query)
{
    QueryMoleculeAromatizer::aromatizeBondsFromKekule(query, AromaticityOptions(AromaticityOptions::PLAIN));
}

void aromatizeForMatching(BaseReaction& reaction)
{
    // Indexes come from next() because they need not be consecutive.
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
    {
        // The kind is tested per molecule, since each cast below suits one kind only.
        BaseMolecule& molecule = reaction.getBaseMolecule(i);
        if (molecule.isQueryMolecule())
            aromatizeForMatching(molecule.asQueryMolecule());
        else
            aromatizeForMatching(molecule.asMolecule());
    }
}

} // namespace vorzo_core
