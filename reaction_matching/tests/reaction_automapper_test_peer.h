// The unit tests' access to the automapper's private steps: the mapping
// check with each flag set, the reactant orders, the working numbers, the
// dissociation pass and the handler the searches consult.
#pragma once

#include "base/array.h"
#include "base/obj_array.h"
#include "reaction/base_reaction.h"
#include "reaction_matching/reaction_automapper.h"

namespace tarvic
{

class ReactionAutomapperTestPeer
{
public:
    static bool check(ReactionAutomapper& mapper, bool fix_centers, bool drop_numbers, bool with_unmapped)
    {
        return mapper._checkAtomMapping(fix_centers, drop_numbers, with_unmapped);
    }

    static void permutations(ReactionAutomapper& mapper, BaseReaction& reaction, ObjArray<Array<int>>& out)
    {
        mapper._createPermutations(reaction, out);
    }

    // The working numbers of the reaction's reactants in the given mode;
    // returns the top number.
    static int initMappings(ReactionAutomapper& mapper, BaseReaction& reaction, int mode)
    {
        mapper._mappingMode = mode;
        mapper._initMappings(reaction);
        return mapper._usedNumbers.top();
    }

    static void dissociation(ReactionAutomapper& mapper)
    {
        mapper._considerDissociation();
    }

    static void setCancellation(ReactionAutomapper& mapper, CancellationHandler* handler)
    {
        mapper._cancellation = handler;
    }
};

} // namespace tarvic
