// MoleculeAutomorphismSearch: the graph automorphism search with chemical
// callbacks. It yields the symmetry classes and the canonical numbering of a
// molecule with its stereo, and finds the stereocentres and cis/trans bonds
// that the molecule's symmetry makes meaningless.
#pragma once

#include "base/array.h"
#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "graph/automorphism_search.h"

namespace tarvic
{

class GraphDecomposer;
class Molecule;
class MoleculeStereocenters;

class MoleculeAutomorphismSearch : public AutomorphismSearch
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Molecule automorphism search");
    TARVIC_DECLARE_ERROR(TimeoutException, CancellationError, "Molecule automorphism search timeout");

    MoleculeAutomorphismSearch();
    ~MoleculeAutomorphismSearch() override;

    // Runs the whole search. The molecule's stereo is changed only while the
    // validity probes and the candidate test run, and is restored on every
    // exit. After an error the object holds no usable result.
    void process(Molecule& mol);

    // The atoms in canonical order, as the base's, with the copies that
    // _hideRepeatedCopies left out of the search in their places.
    void getCanonicalNumbering(Array<int>& out) const;

    // True when the item's configuration is meaningless (its state is 0);
    // false for a valid item and for an atom or bond without stereo.
    bool invalidStereocenter(int atom) const;
    bool invalidCisTransBond(int bond) const;

    bool find_invalid_stereocenters;
    // Either option alone runs the whole detection.
    bool find_invalid_cis_trans;
    // Runs the final stereo-aware search whose labelling is the canonical
    // numbering; identical components become exchangeable.
    bool canonical_final_search;
    // An aromatic atom whose hydrogen count cannot be found gets a value of
    // its own instead of an error.
    bool unique_unknown_aromatic_h;

    // Bonds to test for a possible cis/trans configuration; after process it
    // holds those that could carry a meaningful one.
    Array<int> cis_trans_candidates;

    // Callbacks installed on the base; a caller may replace any of them.
    static int _vertex_cmp(Graph& graph, int v1, int v2, const void* context);
    static int _edge_rank(Graph& graph, int edge_idx, const void* context);
    static bool _check_automorphism(Graph& graph, const Array<int>& mapping, const void* context);
    static int _compare_mapped(Graph& graph, const Array<int>& mapping1, const Array<int>& mapping2, const void* context);
    static void _automorphismCallback(const int* automorphism, void* context);

    // Any bond with a parity or any stereocentre.
    static bool _hasStereo(Molecule& mol);

    enum
    {
        UNDETERMINED = 2
    };

    // A component that occurs at least this many times (identical, atom for
    // atom) is searched in two copies only; see _hideRepeatedCopies.
    enum
    {
        COPIES_SEARCHED_FROM = 64
    };

protected:
    // Raises TimeoutException with the message of the session's
    // cancellation handler once it reports the cancellation.
    void _poll() override;
    void _throwIfCancelled() const;

    // One mapped neighbour in a labelling comparison.
    struct EdgeInfo
    {
        int nei_rank;
        int edge;
    };

    int _undecided_reads_as;

    // Taken from the base's per-object block, in this order.
    Array<int>& _first_orbits;
    Array<int>& _first_orbits_copy;
    Array<int>& _hydrogens;
    Array<int>& _centre_pair_parity;
    Array<int>& _neighbour_counts;
    Array<int>& _component_of;
    Array<int>& _centre_state;
    Array<int>& _bond_state;
    // Per atom, the cage of locked bridgehead centres it belongs to (-1 for
    // none); see _findCages.
    Array<int>& _cage_of;

    int _probe_centre;
    int _probe_bond;
    bool _probe_centre_inverted;
    bool _probe_bond_inverted;
    int _probe_atom;

    CancellationHandler* _cancellation;
    // Whether the current base search's identity passes the automorphism
    // check (see _runSearch).
    bool _identity_accepted;
    // Whether the molecule has a bond with a parity, for the same check.
    bool _any_cis_trans;

    void _initialize(Molecule& mol);
    void _calculateHydrogensAndDegree(Molecule& mol);
    void _getFirstApproximation(Molecule& mol);
    void _findCisTransStereoBondParirties(Molecule& mol);
    void _runSearch(Molecule& mol);

    int _getStereo(int state) const;
    int _compareStereo(Molecule& mol, int v1, int v2) const;
    int _getMappedBondOrderAndParity(Molecule& mol, int edge, const Array<int>& inv_mapping) const;
    void _getSortedNei(Graph& graph, int v, Array<EdgeInfo>& sorted, const Array<int>& inv_mapping) const;
    int _compareMappedStereocenters(Molecule& mol, const Array<int>& mapping1, const Array<int>& mapping2,
                                    const Array<int>& inv_mapping1, const Array<int>& inv_mapping2) const;
    bool _checkStereocentersAutomorphism(Molecule& mol, const Array<int>& mapping) const;
    bool _checkWholeMapping(Molecule& mol, const Array<int>& mapping) const;
    bool _checkMovedAtoms(Molecule& mol, const Array<int>& mapping, const Array<int>& moved) const;
    bool _keepsBondOrder(Molecule& mol, int e, const Array<int>& mapping) const;
    bool _keepsCisTrans(Molecule& mol, int e, const Array<int>& mapping) const;
    bool _isCisTransBondMappedRigid(Molecule& mol, int bond, const int* mapping) const;
    static bool _isStereocenterMappedRigid(MoleculeStereocenters& centres, int pos, const int* mapping);

    int _validStereocenterByAtom(int atom, const Array<int>& ranks, int* parity) const;
    int _validStereocenter(int pos, const Array<int>& ranks, int* parity) const;
    int _validCisTransBond(int bond, const Array<int>& ranks) const;

    // Items per connected component, each component's in the order given:
    // chains over shared arrays (first[c] heads component c's chain, next[k]
    // follows item k, -1 ends a chain), so that all of them take one pass
    // and linear room.
    struct ComponentChains
    {
        Array<int> first;
        Array<int> last;
        Array<int> next;
        Array<int> values;

        void reset(int count);
        void append(int component, int value);
    };

    // A molecule's atoms (ascending), stereocentres (iteration positions, in
    // iteration order) and bonds with a parity (ascending), per component.
    struct ComponentItems
    {
        ComponentChains atoms;
        ComponentChains centres;
        ComponentChains bonds;

        void collect(Molecule& mol, const GraphDecomposer& decomposer, int count);
    };

    void _markValidOrInvalidStereo(bool mark_valid, const Array<int>& ranks, bool* changed);
    void _findCages(Molecule& mol);
    void _findInvalidStereoByProbes(Molecule& mol);
    bool _anyUndetermined(Molecule& mol) const;
    bool _hasUndeterminedItem(Molecule& mol, const ComponentItems& items, int c, const int* callers_mask) const;
    bool _findInvalidStereo(Molecule& mol, const ComponentItems& items, int c);
    bool _findInvalidStereoCisTrans(Molecule& mol, const Array<int>& bonds);
    bool _checkCisTransInvalid(Molecule& mol, int bond);
    void _findAllPossibleCisTrans(Molecule& mol);
    void _findAllPossibleCisTransOneStep(Molecule& mol);

    // Repeated components (see _hideRepeatedCopies). Per group of
    // identical copies: the searched atoms of one copy, the copies left out
    // of the search, and where the group starts in _copy_atoms, which holds
    // the group's first copy and then the hidden ones, each in the canonical
    // order of the copy's own numbering. Per atom of the first copy: its
    // group and its place in that order (-1 elsewhere).
    struct CopyGroup
    {
        int atoms;
        int hidden;
        int offset;
    };
    Array<CopyGroup> _copy_groups;
    Array<int> _copy_atoms;
    Array<int> _copy_group_of;
    Array<int> _copy_index;
    // The caller's ignore mask with the hidden copies' atoms added.
    Array<int> _copies_mask;

    void _hideRepeatedCopies(Molecule& mol);
    bool _copyEligible(Molecule& mol, const ComponentChains& atoms, int c, const int* mask, unsigned long long& key);
    bool _ownNumbering(Molecule& mol, const ComponentChains& atoms, int c, const int* mask, Array<int>& numbering);
    bool _sameCopy(Molecule& mol, const int* first, const int* copy, int atoms, const int* mask);
    void _hideGroup(const Array<int>& members, const Array<int>& numberings, int size);
    void _spreadStereoToCopies(Molecule& mol);

    Molecule* _molecule;
};

} // namespace tarvic
