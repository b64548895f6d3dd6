// ReactionAtomNeighbourhoodCounters: the atom neighbourhood counters of every
// molecule of a reaction, by pool index, so that a reaction matcher can
// reject atom pairs whose surroundings cannot fit before it tries them.
#pragma once

#include "base/obj_array.h"
#include "matching/molecule_neighbourhood_counters.h"

namespace tarvic
{

class QueryReaction;
class Reaction;

class ReactionAtomNeighbourhoodCounters
{
public:
    ReactionAtomNeighbourhoodCounters();
    ~ReactionAtomNeighbourhoodCounters();

    ReactionAtomNeighbourhoodCounters(const ReactionAtomNeighbourhoodCounters&) = delete;
    ReactionAtomNeighbourhoodCounters& operator=(const ReactionAtomNeighbourhoodCounters&) = delete;

    // One entry per molecule, sized to the reaction's molecule count and
    // indexed by pool index: target counters for a plain reaction, query
    // counters for a query reaction.
    void calculate(Reaction& reaction);
    void calculate(QueryReaction& reaction);

    const MoleculeAtomNeighbourhoodCounters& getCounters(int molecule_index) const;

private:
    // The counters hold only arrays, so they stay valid when the array's
    // growth moves their bytes.
    ObjArray<MoleculeAtomNeighbourhoodCounters> _per_molecule;
};

} // namespace tarvic
