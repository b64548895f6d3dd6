// The exact comparisons as the conditions of a common-subgraph search.
#include "matching/max_common_submolecule.h"

#include "matching/molecule_exact_matcher.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

namespace
{

// Plugs the atom and bond comparisons of MoleculeExactMatcher into a common-subgraph search as its
// callbacks, reading the condition flags anew from the user data at every comparison and falling
// back to CONDITION_ELECTRONS without them.
int conditionFlags(void* userdata)
{
    if (userdata == nullptr)
        return MoleculeExactMatcher::CONDITION_ELECTRONS;
    int flags = *static_cast<int*>(userdata);
    // The pointer must lead to an int; a value below 0 or above CONDITION_ALL throws.
    if (flags < 0 || flags > MoleculeExactMatcher::CONDITION_ALL)
        throw MaxCommonSubgraph::Error("Wrong userdata...need correct flag");
    return flags;
}

} // namespace

MaxCommonSubmolecule::MaxCommonSubmolecule(BaseMolecule& mol1, BaseMolecule& mol2) : MaxCommonSubgraph(mol1, mol2)
{
    cb_edge_condition = matchBonds;
    cb_vertex_condition = matchAtoms;
}

bool MaxCommonSubmolecule::matchBonds(Graph& g1, Graph& g2, int e1, int e2, void* userdata)
{
    int flags = conditionFlags(userdata);
    // The casts need both graphs to be BaseMolecule objects, which the constructor's parameter
    // types ensure.
    return MoleculeExactMatcher::matchBonds(static_cast<BaseMolecule&>(g1), static_cast<BaseMolecule&>(g2), e1, e2,
                                            flags);
}

bool MaxCommonSubmolecule::matchAtoms(Graph& g1, Graph& g2, const int* /*core*/, int v1, int v2, void* userdata)
{
    int flags = conditionFlags(userdata);
    return MoleculeExactMatcher::matchAtoms(static_cast<BaseMolecule&>(g1), static_cast<BaseMolecule&>(g2), v1, v2,
                                            flags);
}

} // namespace tarvic
