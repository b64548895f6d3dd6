// MoleculeExactMatcher: whether two molecules are the same structure under
// condition flags that say which properties must agree (charges and
// valences, isotopes, stereochemistry, the set of fragments, 3D shape); and
// the atom and bond equality that every exact comparison of the toolkit
// uses.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/obj.h"
#include "graph/embedding_enumerator.h"
#include "graph/graph_decomposer.h"

namespace tarvic
{

class BaseMolecule;
class Graph;

class MoleculeExactMatcher
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule exact matcher");

    // Condition flags; the words are those of parseConditions.
    enum
    {
        CONDITION_NONE = 0x00,
        CONDITION_ELECTRONS = 0x01, // "ELE": charges, valences, radicals, bond orders
        CONDITION_ISOTOPES = 0x02,  // "MAS"
        CONDITION_STEREO = 0x04,    // "STE"
        CONDITION_FRAGMENTS = 0x08, // "FRA": the whole molecules
        CONDITION_ALL = 0x0F,       // "ALL"
        CONDITION_3D = 0x10         // a number: superposition within rmsThreshold
    };

    // Both molecules are the caller's and must stay unchanged while the
    // matcher lives.
    MoleculeExactMatcher(BaseMolecule& query, BaseMolecule& target);

    MoleculeExactMatcher(const MoleculeExactMatcher&) = delete;
    MoleculeExactMatcher& operator=(const MoleculeExactMatcher&) = delete;

    int flags;
    float rmsThreshold;

    // Once per matcher.
    bool find();
    bool needCoords() const;

    void ignoreQueryAtom(int idx);
    void ignoreTargetAtom(int idx);
    const int* getQueryMapping();
    const int* getTargetMapping();

    // Reads option words (ELE, MAS, STE, FRA, ALL, NONE, each also with a
    // leading "-", in any letter case) and a trailing RMS threshold.
    static void parseConditions(const char* params, int& flags, float& rms_threshold);

    static bool matchAtoms(BaseMolecule& query, BaseMolecule& target, int sub_idx, int super_idx, int flags);
    // Whether two atoms of whole plain molecules carry as many hydrogens,
    // implicit and drawn as atoms: with ELE an exact match keeps the gross
    // formula, also where an aromatic atom's valence is unknown. Counts
    // that can not be derived are not compared. Not part of matchAtoms,
    // which substructure comparisons share (an atom of a fragment has more
    // hydrogens than in the whole).
    static bool matchHydrogens(BaseMolecule& query, BaseMolecule& target, int sub_idx, int super_idx, int flags);
    static bool matchBonds(BaseMolecule& query, BaseMolecule& target, int sub_idx, int super_idx, int flags);

private:
    static bool _matchAtoms(Graph& subgraph, Graph& supergraph, const int* core_sub, int sub_idx, int super_idx,
                            void* userdata);
    static bool _matchBonds(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static int _embedding(Graph& subgraph, Graph& supergraph, int* core_sub, int* core_super, void* userdata);

    void _collectConnectedComponentsInfo();
    // What matchHydrogens compares, for an atom that matchAtoms accepted.
    static int _hydrogens(BaseMolecule& mol, Array<int>& read, int idx);
    // A degree-1 hydrogen on a heavier atom, which the match leaves out.
    bool _isIgnorableHydrogen(BaseMolecule& mol, int atom) const;

    BaseMolecule& _query;
    BaseMolecule& _target;
    EmbeddingEnumerator _enumerator;
    Obj<GraphDecomposer> _queryDecomposer;
    Obj<GraphDecomposer> _targetDecomposer;
    bool _compareHydrogens;
    Array<int> _queryHydrogens;
    Array<int> _targetHydrogens;
};

} // namespace tarvic
