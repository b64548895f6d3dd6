// ReactionExactMatcher: whether two reactions are the same reaction: every
// reactant and product of the query equals a distinct target molecule of
// the same side, atom for atom and bond for bond, under exactness flags. It
// is the reaction matching engine with hooks on the exact molecule
// comparisons; terminal hydrogens are left out and every molecule pair must
// have equal atom and bond counts, so each embedding is a correspondence.
#pragma once

#include "reaction_matching/base_reaction_substructure_matcher.h"

namespace tarvic
{

class ReactionExactMatcher : public BaseReactionSubstructureMatcher
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "reaction exact matcher");

    // Flag bits; 1, 2 and 4 are those of the exact molecule comparison.
    enum
    {
        CONDITION_ELE = 0x01,
        CONDITION_MASS = 0x02,
        CONDITION_STEREO = 0x04,
        CONDITION_AAM = 0x100,
        CONDITION_REACTING_CENTERS = 0x200
    };

    // Both reactions must outlive the search.
    ReactionExactMatcher(Reaction& query, Reaction& target);

    // Every bit set by default.
    int flags;

    static bool _match_atoms(BaseReaction& query, Reaction& target, int query_molecule, int query_atom,
                             int target_molecule, int target_atom, void* context);
    static bool _match_bonds(BaseReaction& query, Reaction& target, int query_molecule, int query_bond,
                             int target_molecule, int target_bond, AromaticityMatcher* am, void* context);
    static bool _prepare(BaseReaction& query, Reaction& target, void* context);
    static bool _prepare_ee(EmbeddingEnumerator& ee, BaseMolecule& query, Molecule& target, void* context);

protected:
    // A hydrogen whose only neighbour is not a hydrogen, unless it carries
    // an isotope that MAS compares.
    bool _isIgnorableHydrogen(BaseMolecule& mol, int atom) const;

    Reaction& _query_reaction;
    Reaction& _target_reaction;
};

} // namespace tarvic
