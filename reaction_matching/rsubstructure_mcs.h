// RSubstructureMcs: the automapper's search object. It finds a
// correspondence between the atoms of two molecules of a reaction (normally
// a reactant and a product): an embedding of the smaller in the larger,
// under atom conditions that follow the mapper's ignore flags and bond
// conditions that read the reaction's reacting-centre marks, or else a
// maximum common substructure. The smaller molecule is searched as a copy
// reordered for the search; every map given or returned is indexed by the
// first molecule's atoms and holds the second molecule's atom, -1 for none.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/obj_array.h"
#include "graph/substructure_mcs.h"
#include "molecule/molecule_arom.h"

namespace tarvic
{

class BaseMolecule;
class BaseReaction;
class EmbeddingEnumerator;
class Graph;
class ReactionAutomapper;

class RSubstructureMcs : public SubstructureMcs
{
public:
    // Bits of the atom comparison.
    enum
    {
        CONDITION_CHARGE = 1,
        CONDITION_VALENCE = 2,
        CONDITION_RADICAL = 4,
        CONDITION_ISOTOPE = 8
    };

    // Only the comparison settings, no molecules.
    RSubstructureMcs(BaseReaction& reaction, const ReactionAutomapper& mapper);
    // The molecules at two pool indexes of the reaction; no callbacks.
    RSubstructureMcs(BaseReaction& reaction, int sub_num, int super_num, const ReactionAutomapper& mapper);
    // Two molecules outside the reaction's pool, with the atom condition and
    // the equal-order bond condition installed.
    RSubstructureMcs(BaseReaction& reaction, BaseMolecule& sub, BaseMolecule& super, const ReactionAutomapper& mapper);
    ~RSubstructureMcs() override;

    void setUpFlags(const ReactionAutomapper& mapper);

    // One embedding with the installed callbacks, all components reported.
    bool searchSubstructure(Array<int>* map) override;
    // The mapper's substructure step: strict and regular bond conditions on
    // the graphs as made at construction, then again after the reactant is
    // restored from init_rmol; the best count of at least 2 wins. The
    // reactant is left restored.
    bool searchSubstructureReact(BaseMolecule& init_rmol, const Array<int>* in_map, Array<int>* out_map);

    // The mapper's MCS step: the maximum common substructure of the two
    // molecules, ranked by ring closures and then by fewer mapped bonds
    // marked made or broken, then the best-scoring symmetric variant of the
    // second molecule's matched part. False when the session was cancelled.
    bool searchMaxCommonSubReact(const Array<int>* in_map, Array<int>* out_map);

    // Solution order of the MCS search, negative when a ranks first.
    static int cbMcsSolutionTerm(Array<int>& a, Array<int>& b, void* context);

    // How many symmetric variants of a matched part are compared at most.
    static constexpr int MAX_COLLECTED_AUTOMORPHISMS = 1000;
    // Above this product of the two bond counts the exact MCS search is not
    // tried: its compatibility graph would take too long to build.
    static constexpr long long MAX_EXACT_MCS_BOND_PAIRS = 10000;

    static bool atomConditionReact(Graph& g1, Graph& g2, const int* core, int i, int j, void* context);
    static bool bondConditionReact(Graph& g1, Graph& g2, int e1, int e2, void* context);
    static bool bondConditionReactStrict(Graph& g1, Graph& g2, int e1, int e2, void* context);
    static bool bondConditionReactSimple(Graph& g1, Graph& g2, int e1, int e2, void* context);
    static bool _matchAtoms(BaseMolecule& m1, BaseMolecule& m2, int a1, int a2, int flags);

    // The marks of a bond pair of the two searched molecules, in either
    // order: rc_react from the first molecule, rc_product from the second.
    void getReactingCenters(BaseMolecule& m1, BaseMolecule& m2, int e1, int e2, int& rc_react, int& rc_product);
    // The mark of a bond of either searched molecule, -2 for another one.
    int findReactionCenter(BaseMolecule& mol, int bond);

    BaseReaction& getReaction();
    int getReactNumber() const;
    int getProductNumber() const;

protected:
    // setGraphs and the reordered copy of the smaller molecule.
    void _setUpGraphs(BaseMolecule& first, BaseMolecule& second);
    // The reactant at _react_number rebuilt as an aromatized copy of
    // init_rmol.
    void _restoreReactant(BaseMolecule& init_rmol);
    void _createQueryTransposition();
    void _transposeInputMap(const Array<int>* in_map, Array<int>& out_map) const;
    void _detransposeOutputMap(Array<int>* map) const;
    int _getTransposedBondIndex(BaseMolecule& mol, int bond) const;
    // One embedding search on an enumerator over the supergraph with the
    // subgraph set; the count of atoms reported, -1 for none.
    int _searchSubstructure(EmbeddingEnumerator& ee, const Array<int>* in_map, Array<int>* out_map);
    // Whether a failure of a search may count as "nothing found": only when
    // the handler reports cancellation (the mapper's, else the session's).
    bool _isCancelled() const;

    // Replaces a first-side to second-side map by its best-scoring variant
    // under the symmetries of the matched second-side atoms.
    void _selectBestAutomorphism(Array<int>* map);
    int _scoreSolution(BaseMolecule* m1, BaseMolecule* m2, Array<int>& map);
    static bool _cbAutoCheckAutomorphismReact(Graph& graph, const Array<int>& permutation, const void* context);
    static bool _cbAutoVertexReact(Graph& graph, int i, int j, const void* context);
    // The first molecule's graph (the subgraph unless inverted) and the
    // second's.
    BaseMolecule& _firstSide() const;
    BaseMolecule& _secondSide() const;
    // Made-or-broken marks on the mapped bonds of an MCS solution record.
    int _countBrokenBonds(const Array<int>& record);
    void _checkGraphs() const;

    int _condition_flags;
    AromaticityOptions _aromaticity_options;
    const ReactionAutomapper& _mapper;
    BaseReaction& _reaction;
    int _react_number;
    int _product_number;
    ObjArray<Array<int>> _collected_automorphisms;
    AutoPtr<BaseMolecule> _reordered_sub;
    // Source atom -> copy atom (-1 when not copied), copy atom -> source
    // atom, copy bond -> source bond.
    Array<int> _sub_order;
    Array<int> _sub_order_inverse;
    Array<int> _sub_bond_origin;
    // The molecule the copy was made from.
    BaseMolecule* _sub_source;
};

} // namespace tarvic
