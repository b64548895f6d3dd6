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
