// MoleculeExactSubstructureMatcher: a plain molecule inside another under
// the exact matcher's atom and bond comparisons, one embedding after
// another.
#pragma once

#include "base/exception.h"
#include "base/obj.h"
#include "graph/embedding_enumerator.h"
#include "graph/graph_decomposer.h"

namespace tarvic
{

class Graph;
class Molecule;

class MoleculeExactSubstructureMatcher
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule exact substructure matcher");

    // Both molecules are the caller's and must stay unchanged meanwhile.
    MoleculeExactSubstructureMatcher(Molecule& query, Molecule& target);

    MoleculeExactSubstructureMatcher(const MoleculeExactSubstructureMatcher&) = delete;
    MoleculeExactSubstructureMatcher& operator=(const MoleculeExactSubstructureMatcher&) = delete;

    // The exact matcher's condition flags; all set after construction. FRA
    // asks the target to keep at least the query's atoms and bonds;
    // without it the target needs at least the query's fragment count.
    int flags;

    // Leaves out degree-1 hydrogens of both molecules first.
    bool find();
    bool find_withHydrogens();
    bool findNext();

    const int* getQueryMapping();
    void ignoreQueryAtom(int idx);
    void ignoreTargetAtom(int idx);

    // The lowest-index query atom that is not ignored takes target atoms of
    // index idx and above only. Embeddings come ordered by that atom's
    // image first, so a caller that has seen every wanted embedding mapping
    // it below idx resumes the search there.
    void setFirstTargetAtom(int idx);

    // The hydrogens find() leaves out: degree 1 on a heavier atom, unless
    // isotopes count (in flags) and the hydrogen has one.
    static bool isIgnorableHydrogen(Molecule& mol, int atom, int flags);

private:
    static bool _matchAtoms(Graph& subgraph, Graph& supergraph, const int* core_sub, int sub_idx, int super_idx,
                            void* userdata);
    static bool _matchBonds(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static int _embedding(Graph& subgraph, Graph& supergraph, int* core_sub, int* core_super, void* userdata);

    void _collectConnectedComponentsInfo();
    bool _find();

    Molecule& _query;
    Molecule& _target;
    EmbeddingEnumerator _enumerator;
    Obj<GraphDecomposer> _queryDecomposer;
    Obj<GraphDecomposer> _targetDecomposer;
};

} // namespace tarvic
