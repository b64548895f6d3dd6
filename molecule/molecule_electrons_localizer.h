// MoleculeElectronsLocalizer: places pi bonds and lone pairs on the sigma
// skeleton of a small conjugated fragment, as a constrained b-matching on the
// skeleton graph with one extra orbital vertex per atom, refined by a
// branching check of octets and fixed connectivities.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"

namespace tarvic
{

class Graph;
class GraphConstrainedBMatchingFinder;
class Molecule;

class MoleculeElectronsLocalizer
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Electron localizer");

    // The skeleton is not owned and must outlive the localizer; its bonds are
    // read as sigma connections, its charges are not read.
    explicit MoleculeElectronsLocalizer(Molecule& skeleton);
    ~MoleculeElectronsLocalizer();

    MoleculeElectronsLocalizer(const MoleculeElectronsLocalizer&) = delete;
    MoleculeElectronsLocalizer& operator=(const MoleculeElectronsLocalizer&) = delete;

    // The question: this many pi bonds, lone pairs where an uncharged atom
    // keeps them (primary) and further lone pairs (secondary).
    void setParameters(int double_bonds, int primary_lonepairs, int secondary_lonepairs);

    // Relaxed: only the b-matching is asked and the lone pairs may be split
    // freely between the two kinds. Otherwise the split is exact and every
    // atom with lone pairs must have an octet and every atom with a fixed
    // connectivity must reach it.
    bool localize(bool relaxed);

    bool fixAtomCharge(int atom, int charge);
    bool fixAtomConnectivity(int atom, int connectivity);
    bool fixBond(int bond, int order);
    bool fixBondSingleDouble(int bond);
    void unfixBond(int bond);
    void unfixAtom(int atom);
    void unfixAll();

    int getZeroChargeLonepairs() const;
    int getLocalizationChargesCount() const;
    bool isAllAtomsHaveOctet() const;

    // Writes the current solution's charges and bond orders into the target;
    // mapping gives per skeleton atom its target atom.
    void copyBondsAndCharges(Molecule& target, const Array<int>& mapping) const;

private:
    struct _AtomInfo
    {
        int atom_vertex;
        int orbital_vertex;
        int orbital_link;
        bool conn_lp_fixed;
        bool conn_fixed;
        bool is_saturated;
        int free_orb;
        int free_orb_initial;
        int zc_connectivity;
        int zc_lonepairs;
        int fixed_connectivity;
        int fixed_lonepairs;
        int sigma_conn;
    };

    // Constraint sets of the finder.
    enum
    {
        _SET_ATOM_IN = 0,
        _SET_ATOM_EX = 1,
        _SET_ATOM = 2,
        _SET_ATOM_FIXED = 3,
        _SET_LP_IN = 4,
        _SET_LP_EX = 5,
        _SET_LP_FIXED = 6,
        _SET_LP = 7,
        _SET_COUNT = 8
    };

    // One pending branch of the valid-solution search.
    struct _Branch
    {
        int kind; // 1 on lone pairs, 2 on connectivity
        int atom;
        int stage;
        int saved; // the orbital edge's saved maximum, or which lone-pair count
    };

    void _construct();
    void _setupAtoms(const Array<int>& vertex_mapping);
    void _createFinder();
    void _setupAtomProperties();

    int _budget(const _AtomInfo& info) const;
    void _split(int count, int budget, int& in, int& ex) const;
    void _setAtomVertexCapacities(int atom);
    void _setOrbitalVertexCapacities(int atom);
    void _setBondMultiplicity(int bond);

    bool _calcConnectivityAndLoneparis(int atom, int charge, int& conn, int& lonepairs);
    bool _setConstraintSetForAtoms();
    bool _setConstraintSetForLonepairs(bool relaxed);

    bool _findValidSolution(int n);
    bool _findAndCheck(int n, Array<_Branch>& stack, bool& result);
    void _stepLonepairs(int n, Array<_Branch>& stack, bool& result);
    void _stepConnectivity(int n, Array<_Branch>& stack, bool& result);
    int _isLocalizationValid(int& atom_out) const;

    void _fixAtomSaturated(int atom);
    void _unfixAtomSaturated(int atom);
    bool _fixAtomConnectivityAndLonepairs(int atom, int conn, int lonepairs);
    void _unfixAtomConnectivityAndLonepairs(int atom);
    void _updateAtomBondFixed(int atom, int order, bool fix);

    void _getAtomConnAndLonepairs(int atom, int& conn, int& lonepairs) const;
    int _getAtomCharge(int atom) const;

    AutoPtr<GraphConstrainedBMatchingFinder> _finder;
    Molecule& _skeleton;

    int _double_bonds;
    int _primary_lonepairs;
    int _secondary_lonepairs;

    int _zc_conn_sum;
    int _zc_lonepairs_sum;
    int _fixed_bonds_in;
    int _fixed_bonds_ex;
    int _fixed_lp_in;
    int _fixed_lp_ex;
    int _fixed_atoms_in;
    int _fixed_atoms_ex;
    int _saturated_sum;

    LOCAL_POOL_DECLARE();
    Graph& _work_graph;
    Array<int>& _edge_map;
    Array<_AtomInfo>& _atoms;
    Array<int>& _bond_state;
};

} // namespace tarvic
