// The per-molecule neighbourhood counters of a reaction.
#include "reaction_matching/reaction_neighborhood_counters.h"

#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"

namespace tarvic
{

// Delegates to the per-molecule calculation, the overload choosing plain or query molecules, and
// stores each result under the molecule's pool index; getCounters reads those entries, so
// calculate has to run before it.
ReactionAtomNeighbourhoodCounters::ReactionAtomNeighbourhoodCounters()
{
}

ReactionAtomNeighbourhoodCounters::~ReactionAtomNeighbourhoodCounters()
{
}

void ReactionAtomNeighbourhoodCounters::calculate(Reaction& reaction)
{
    _per_molecule.resize(reaction.count());
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
        _per_molecule[i].calculate(reaction.getMolecule(i));
}

void ReactionAtomNeighbourhoodCounters::calculate(QueryReaction& reaction)
{
    _per_molecule.resize(reaction.count());
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
        _per_molecule[i].calculate(reaction.getQueryMolecule(i));
}

const MoleculeAtomNeighbourhoodCounters& ReactionAtomNeighbourhoodCounters::getCounters(int molecule_index) const
{
    // Hands back a reference into the array, not a copy, so it should not be held across another
    // calculate, which resizes that array.
    return _per_molecule[molecule_index];
}

} // namespace tarvic
