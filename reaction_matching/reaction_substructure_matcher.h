// ReactionSubstructureMatcher: whether a query reaction (of query molecules)
// is a substructure of a target reaction. The reaction matching engine runs
// with hooks that evaluate each query atom and bond through the molecule
// matcher's constraint tests and compare the reaction marks: stereocentre
// types, the exact-change flag of query atoms and the reacting-centre marks
// of bonds. With map classes, query mapping numbers name classes of target
// numbers instead of one-to-one links.
#pragma once

#include "base/local_variables_pool.h"
#include "base/obj_array.h"
#include "matching/molecule_substructure_matcher.h"
#include "reaction_matching/base_reaction_substructure_matcher.h"

namespace tarvic
{

class ReactionSubstructureMatcher : public BaseReactionSubstructureMatcher
{
public:
    TARVIC_DECLARE_ERROR(Error, BaseReactionSubstructureMatcher::Error, "reaction substructure matcher");

    // The query, given with setQuery, must be a QueryReaction.
    explicit ReactionSubstructureMatcher(Reaction& target);
    ~ReactionSubstructureMatcher() override;

    // The query's mapping numbers are classes (as reaction SMARTS use them).
    bool use_map_classes;

    static bool _match_atoms(BaseReaction& query, Reaction& target, int query_molecule, int query_atom,
                             int target_molecule, int target_atom, void* context);
    static bool _match_bonds(BaseReaction& query, Reaction& target, int query_molecule, int query_bond,
                             int target_molecule, int target_bond, AromaticityMatcher* am, void* context);
    static void _add_bond(BaseMolecule& query, Molecule& target, int query_bond, int target_bond,
                          AromaticityMatcher* am);
    static void _remove_atom(BaseMolecule& query, int query_atom, AromaticityMatcher* am);
    // Leaves out the query hydrogens the molecule matcher folds away.
    static bool _prepare_ee(EmbeddingEnumerator& ee, BaseMolecule& query, Molecule& target, void* context);
    // Empties the fragment cache; not installed, so the cache lives for the
    // matcher's one search.
    static bool _prepare(BaseReaction& query, Reaction& target, void* context);

protected:
    bool _checkAAM() override;

    LOCAL_POOL_DECLARE();
    // Per target molecule (pool index), per target atom: the results of
    // recursive SMARTS. A result depends only on the target molecule, its
    // atom and the fragment text, so every query molecule tried against the
    // target molecule shares the entry, and no two target molecules do.
    ObjArray<MoleculeSubstructureMatcher::FragmentMatchCache>& _fragment_cache;
};

} // namespace tarvic
