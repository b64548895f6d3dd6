// Electron placement on a conjugated skeleton. In the working graph a bond
// edge's multiplicity is the bond's extra order and an orbital edge's
// multiplicity is its atom's lone-pair count. Every unit counts against one
// set at each end: atom vertices split their units between what an
// uncharged atom would take (set 0), the excess (set 1) and what saturated
// or fixed atoms must take (set 3); orbital vertices split lone pairs into
// primary (set 4), secondary (set 5) and fixed ones (set 6).
#include "molecule/molecule_electrons_localizer.h"

#include "base/obj_array.h"
#include "base/reusable_variables_pool.h"
#include "graph/graph.h"
#include "graph/graph_constrained_b_matching_finder.h"
#include "molecule/element.h"
#include "molecule/molecule.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(MoleculeElectronsLocalizer)

MoleculeElectronsLocalizer::MoleculeElectronsLocalizer(Molecule& skeleton)
    : _skeleton(skeleton), _double_bonds(0), _primary_lonepairs(0), _secondary_lonepairs(0), _zc_conn_sum(0),
      _zc_lonepairs_sum(0), _fixed_bonds_in(0), _fixed_bonds_ex(0), _fixed_lp_in(0), _fixed_lp_ex(0), _fixed_atoms_in(0),
      _fixed_atoms_ex(0), _saturated_sum(0), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_work_graph), LOCAL_POOL_BIND(_edge_map),
      LOCAL_POOL_BIND(_atoms), LOCAL_POOL_BIND(_bond_state)
{
    _construct();
}

// The finder goes first: it refers to the working graph, which returns to
// the pool with this object's block.
MoleculeElectronsLocalizer::~MoleculeElectronsLocalizer()
{
    _finder.free();
}

// The steps depend on each other: the orbital vertices must be in the working graph before the
// finder is built on it, and the finder must exist before _setupAtomProperties hands it
// capacities.
void MoleculeElectronsLocalizer::_construct()
{
    POOLED_LOCAL(Array<int>, vertex_mapping);

    _work_graph.clear();
    _work_graph.cloneGraph(_skeleton, &vertex_mapping);
    _edge_map.clear_resize(_skeleton.edgeEnd());
    // Edge map entries start at -1, meaning no working edge, and bond states start at -1, meaning
    // not fixed. Both arrays are indexed by skeleton edge.
    _edge_map.fffill();
    _work_graph.buildEdgeMapping(_skeleton, vertex_mapping, &_edge_map);

    _atoms.clear_resize(_skeleton.vertexEnd());
    _atoms.zerofill();
    _bond_state.clear_resize(_skeleton.edgeEnd());
    _bond_state.fffill();

    _setupAtoms(vertex_mapping);
    _createFinder();
    _setupAtomProperties();
}

// Gives each skeleton atom a pendant vertex joined to it by one edge. The matching can then treat
// a lone pair as one more unit at the atom, beside its bond units.
void MoleculeElectronsLocalizer::_setupAtoms(const Array<int>& vertex_mapping)
{
    for (int i = _skeleton.vertexBegin(); i != _skeleton.vertexEnd(); i = _skeleton.vertexNext(i))
    {
        _AtomInfo& info = _atoms[i];
        info.atom_vertex = vertex_mapping[i];
        info.conn_lp_fixed = false;
        info.conn_fixed = false;
        info.is_saturated = false;
        info.fixed_connectivity = -1;
        info.fixed_lonepairs = -1;
        info.orbital_vertex = _work_graph.addVertex();
        info.orbital_link = _work_graph.addEdge(info.atom_vertex, info.orbital_vertex);
    }
}

void MoleculeElectronsLocalizer::_createFinder()
{
    POOLED_LOCAL(ObjArray<Array<int>>, sets);
    POOLED_LOCAL(Array<int>, parents);

    for (int i = 0; i < _SET_COUNT; i++)
        sets.push();
    // The _SET_ATOM and _SET_LP entries receive no vertices of their own. They are parents, so
    // their capacity caps what the in and excess sets below them take together, while the fixed
    // sets have no parent and are counted apart.
    const int parent_of[_SET_COUNT] = {_SET_ATOM, _SET_ATOM, -1, -1, _SET_LP, _SET_LP, -1, -1};
    for (int i = 0; i < _SET_COUNT; i++)
        parents.push(parent_of[i]);

    for (int i = _skeleton.vertexBegin(); i != _skeleton.vertexEnd(); i = _skeleton.vertexNext(i))
    {
        const _AtomInfo& info = _atoms[i];
        sets[_SET_ATOM_IN].push(info.atom_vertex);
        sets[_SET_ATOM_EX].push(info.atom_vertex);
        sets[_SET_ATOM_FIXED].push(info.atom_vertex);
        sets[_SET_LP_IN].push(info.orbital_vertex);
        sets[_SET_LP_EX].push(info.orbital_vertex);
        sets[_SET_LP_FIXED].push(info.orbital_vertex);
    }

    _finder.reset(new GraphConstrainedBMatchingFinder(_work_graph, sets, &parents));
}

// Works in passes because later values need earlier ones for the whole skeleton: bond limits read
// free_orb_initial at both ends, and the saturation of the last loop moves capacities that the
// second loop has set.
void MoleculeElectronsLocalizer::_setupAtomProperties()
{
    for (int i = _skeleton.vertexBegin(); i != _skeleton.vertexEnd(); i = _skeleton.vertexNext(i))
    {
        _AtomInfo& info = _atoms[i];
        int sigma = _skeleton.getVertex(i).degree() + _skeleton.getImplicitH(i);
        info.sigma_conn = sigma;
        // Of an atom's four valence orbitals, these are the ones left for extra bond orders and
        // lone pairs. A three-connected carbon without hydrogens has 4 - 3 = 1, and an oxygen with
        // one neighbour and no hydrogen has 3.
        info.free_orb = 4 - sigma - Element::radicalOrbitals(_skeleton.getAtomRadical(i));
        if (info.free_orb < 0)
            throw Error("Atoms with d-obitals used are not supported");

        int conn, lonepairs;
        if (!_calcConnectivityAndLoneparis(i, 0, conn, lonepairs))
            throw Error("Invalid atom");
        // From here on connectivity is counted beyond the sigma connections. It can be negative: a
        // nitrogen with four sigma connections gives 3 - 4 = -1, which is why the sum below and
        // _budget clamp it at zero.
        info.zc_connectivity = conn - sigma;
        info.zc_lonepairs = lonepairs;
    }

    _zc_conn_sum = 0;
    _zc_lonepairs_sum = 0;
    for (int i = _skeleton.vertexBegin(); i != _skeleton.vertexEnd(); i = _skeleton.vertexNext(i))
    {
        _AtomInfo& info = _atoms[i];
        _setAtomVertexCapacities(i);
        _setOrbitalVertexCapacities(i);
        _finder->setMaxEdgeMultiplicity(info.orbital_link, info.free_orb);
        // Kept apart from free_orb, which shrinks while bonds are fixed, so that unfixBond can
        // restore a bond's limit without depending on what else is fixed.
        info.free_orb_initial = info.free_orb;
        _zc_conn_sum += info.zc_connectivity > 0 ? info.zc_connectivity : 0;
        _zc_lonepairs_sum += info.zc_lonepairs;
    }
    for (int e = _skeleton.edgeBegin(); e != _skeleton.edgeEnd(); e = _skeleton.edgeNext(e))
        _setBondMultiplicity(e);

    // Atoms with six or more valence electrons (oxygen, sulfur, halogens)
    // give their free orbitals only as whole octets.
    for (int i = _skeleton.vertexBegin(); i != _skeleton.vertexEnd(); i = _skeleton.vertexNext(i))
        if (Element::electrons(_skeleton.getAtomNumber(i), 0) >= 6)
            _fixAtomSaturated(i);
}

// ---- capacities ----

int MoleculeElectronsLocalizer::_budget(const _AtomInfo& info) const
{
    return (info.zc_connectivity > 0 ? info.zc_connectivity : 0) + info.zc_lonepairs;
}

// Fills the budget first and calls the rest excess. A count of 3 against a budget of 2 gives in =
// 2 and ex = 1.
void MoleculeElectronsLocalizer::_split(int count, int budget, int& in, int& ex) const
{
    in = count < budget ? count : budget;
    ex = count - in;
}

void MoleculeElectronsLocalizer::_setAtomVertexCapacities(int atom)
{
    const _AtomInfo& info = _atoms[atom];
    int in = 0, ex = 0, fixed = 0;

    // A full fix takes precedence over saturation. In either case the ordinary capacities drop to
    // zero, so the atom draws only on set 3 and its units can be demanded separately from those of
    // the free atoms.
    if (info.conn_lp_fixed)
    {
        int total = info.fixed_connectivity + info.fixed_lonepairs;
        fixed = total > 0 ? total : 0;
    }
    else if (info.is_saturated)
        fixed = info.free_orb;
    else
    {
        in = _budget(info);
        ex = info.free_orb - in > 0 ? info.free_orb - in : 0;
    }
    _finder->setNodeCapacity(info.atom_vertex, in, _SET_ATOM_IN);
    _finder->setNodeCapacity(info.atom_vertex, ex, _SET_ATOM_EX);
    _finder->setNodeCapacity(info.atom_vertex, fixed, _SET_ATOM_FIXED);
}

void MoleculeElectronsLocalizer::_setOrbitalVertexCapacities(int atom)
{
    const _AtomInfo& info = _atoms[atom];
    int in = 0, ex = 0, fixed = 0;

    if (info.conn_lp_fixed)
        fixed = info.fixed_lonepairs;
    else
    {
        in = info.zc_lonepairs;
        // The excess is the room for lone pairs beyond the neutral count. An oxygen with one
        // neighbour has zc_lonepairs = 2 and free_orb = 3, so its third pair, the one that makes
        // it negative, counts as secondary.
        ex = info.free_orb - in > 0 ? info.free_orb - in : 0;
    }
    _finder->setNodeCapacity(info.orbital_vertex, in, _SET_LP_IN);
    _finder->setNodeCapacity(info.orbital_vertex, ex, _SET_LP_EX);
    _finder->setNodeCapacity(info.orbital_vertex, fixed, _SET_LP_FIXED);
}

// A bond may take as many extra orders as the poorer of its ends had free
// orbitals at construction.
void MoleculeElectronsLocalizer::_setBondMultiplicity(int bond)
{
    const Edge& edge = _skeleton.getEdge(bond);
    int a = _atoms[edge.beg].free_orb_initial;
    int b = _atoms[edge.end].free_orb_initial;
    // For a two-connected carbon with 2 free orbitals and a one-connected nitrogen with 3, the
    // limit is 2 extra orders, which allows a triple bond.
    _finder->setMaxEdgeMultiplicity(_edge_map[bond], a < b ? a : b);
}

// Spreads the electrons left after radical and charge over the remaining orbitals: one per orbital
// while they last, then pairs. The connectivity returned still includes sigma connections, which
// callers subtract. Nitrogen has 5 electrons for 4 orbitals, so 1 lone pair and connectivity 3;
// with charge +1 it has 4 and 0.
bool MoleculeElectronsLocalizer::_calcConnectivityAndLoneparis(int atom, int charge, int& conn, int& lonepairs)
{
    int radical = _skeleton.getAtomRadical(atom);
    int electrons = Element::electrons(_skeleton.getAtomNumber(atom), 0) - Element::radicalElectrons(radical) - charge;
    int orbitals = 4 - Element::radicalOrbitals(radical);

    if (electrons < 0 || electrons > 2 * orbitals)
        return false;
    if (electrons > orbitals)
    {
        lonepairs = electrons - orbitals;
        conn = electrons - 2 * lonepairs;
    }
    else
    {
        conn = electrons;
        lonepairs = 0;
    }
    return true;
}

// Turns the requested totals into capacities of the atom sets. The uncharged budget of the
// skeleton is used up first and only the remainder may be excess, which keeps the charges down to
// what the electron count forces. It must run again after every change to a fix or a saturation,
// since it reads their running sums.
bool MoleculeElectronsLocalizer::_setConstraintSetForAtoms()
{
    // A bond unit is counted at two atoms and a lone pair at one. Three extra orders and two lone
    // pairs therefore need 2 * 3 + 2 = 8 units.
    int need = 2 * _double_bonds + _primary_lonepairs + _secondary_lonepairs;
    int have = _zc_conn_sum + _zc_lonepairs_sum;
    int in, ex;
    if (have < need)
    {
        in = have;
        ex = need - have;
    }
    else
    {
        in = need;
        ex = 0;
    }

    int a = in - _fixed_atoms_in - _fixed_bonds_in;
    int b = ex - _fixed_atoms_ex - _fixed_bonds_ex;
    // Saturated atoms draw on set 3, so their units leave the common total, while the in and
    // excess ceilings stay as they are. With a = 6, b = 2 and a saturated sum of 3, the free atoms
    // share 5 units and the saturated ones get the other 3.
    int c = a + b - _saturated_sum;
    if (a < 0 || b < 0 || c < 0)
        return false;

    // This equals the sum of the set 3 capacities of the single atoms. Filling the set to its
    // ceiling therefore leaves no saturated or fixed atom short.
    int fixed = _saturated_sum + _fixed_atoms_in + _fixed_atoms_ex;
    _finder->setNodeSetCapacity(_SET_ATOM_IN, a);
    _finder->setNodeSetCapacity(_SET_ATOM_EX, b);
    _finder->setNodeSetCapacity(_SET_ATOM, c);
    _finder->setNodeSetCapacity(_SET_ATOM_FIXED, fixed > 0 ? fixed : 0);
    return true;
}

bool MoleculeElectronsLocalizer::_setConstraintSetForLonepairs(bool relaxed)
{
    int p = _primary_lonepairs - _fixed_lp_in;
    int s = _secondary_lonepairs - _fixed_lp_ex;
    if (p < 0 || s < 0)
        return false;

    // When relaxed, the primary and secondary ceilings both rise to p + s, so the two kinds may
    // replace each other; the parent set still holds their total to p + s.
    _finder->setNodeSetCapacity(_SET_LP_IN, relaxed ? p + s : p);
    _finder->setNodeSetCapacity(_SET_LP_EX, relaxed ? p + s : s);
    _finder->setNodeSetCapacity(_SET_LP, p + s);
    _finder->setNodeSetCapacity(_SET_LP_FIXED, _fixed_lp_in + _fixed_lp_ex);
    return true;
}

// ---- the question ----

void MoleculeElectronsLocalizer::setParameters(int double_bonds, int primary_lonepairs, int secondary_lonepairs)
{
    _double_bonds = double_bonds;
    _primary_lonepairs = primary_lonepairs;
    _secondary_lonepairs = secondary_lonepairs;
}

bool MoleculeElectronsLocalizer::localize(bool relaxed)
{
    if (!_setConstraintSetForAtoms() || !_setConstraintSetForLonepairs(relaxed))
        return false;

    // Each fixed bond added its extra order once at either end, so the sum must be even, and half
    // of it is the number of units no longer to be matched.
    int fixed = _fixed_bonds_in + _fixed_bonds_ex;
    if (fixed % 2 != 0)
        throw Error("Internal error in localize");

    // The total alone settles how many units are bonds. The orbital sets admit at most the
    // requested lone pairs, and the atom sets have room for exactly twice the remaining bond units
    // plus those pairs. Fewer lone pairs would mean more bond units and overrun the atom side, so
    // a matching of n units fills the sets exactly.
    int n = _double_bonds + _primary_lonepairs + _secondary_lonepairs - fixed / 2;
    if (n < 0)
        return false;
    // A relaxed answer is taken as it comes: atoms with lone pairs but no octet, or off their
    // fixed connectivity, are not looked for.
    if (relaxed)
        return _finder->findMatching(n);
    return _findValidSolution(n);
}

// Depth-first over the branches, each pending branch a frame of an explicit
// stack: one frame per violating atom, however large the skeleton. A frame
// at stage 0 has just started; at a later stage it receives in `result` the
// answer of the search it started.
bool MoleculeElectronsLocalizer::_findValidSolution(int n)
{
    POOLED_LOCAL(Array<_Branch>, stack);

    bool result = false;
    // The return value can be ignored: if a branch was pushed the loop works it off, and if not
    // the stack is empty and result already holds the answer.
    _findAndCheck(n, stack, result);
    while (stack.size() > 0)
    {
        if (stack.top().kind == 1)
            _stepLonepairs(n, stack, result);
        else
            _stepConnectivity(n, stack, result);
    }
    return result;
}

// One search: true with the answer in `result`, or false with a new branch
// pushed for the first atom the matching violates.
bool MoleculeElectronsLocalizer::_findAndCheck(int n, Array<_Branch>& stack, bool& result)
{
    if (!_finder->findMatching(n))
    {
        result = false;
        return true;
    }

    int atom = -1;
    int code = _isLocalizationValid(atom);
    if (code == 0)
    {
        result = true;
        return true;
    }

    _Branch& branch = stack.push();
    branch.kind = code;
    branch.atom = atom;
    branch.stage = 0;
    branch.saved = 0;
    return false;
}

// Code 1: the atom holds lone pairs without an octet. Either it holds none,
// or it takes a full octet.
void MoleculeElectronsLocalizer::_stepLonepairs(int n, Array<_Branch>& stack, bool& result)
{
    _Branch& branch = stack.top();
    int atom = branch.atom;
    const _AtomInfo& info = _atoms[atom];

    switch (branch.stage)
    {
    case 0:
        // Neither kind of atom can break the octet rule: a saturated one is filled completely, and
        // one with fixed lone pairs was accepted only with its free orbitals used up.
        if (info.conn_lp_fixed || info.is_saturated)
            throw Error("Internal algorithm error in _branchOnLonepairs");
        branch.saved = _finder->getMaxEdgeMultiplicity(info.orbital_link);
        _finder->setMaxEdgeMultiplicity(info.orbital_link, 0);
        // The stage is set before the search because the search may push a frame onto the array
        // that branch points into. If it ends without pushing, the loop returns here at the new
        // stage and reads result.
        branch.stage = 1;
        _findAndCheck(n, stack, result);
        return;
    case 1:
        _finder->setMaxEdgeMultiplicity(info.orbital_link, branch.saved);
        if (result)
        {
            stack.pop();
            return;
        }
        _fixAtomSaturated(atom);
        branch.stage = 2;
        if (_setConstraintSetForAtoms())
            _findAndCheck(n, stack, result);
        else
            result = false;
        return;
    default:
        _unfixAtomSaturated(atom);
        if (!_setConstraintSetForAtoms())
            throw Error("Internal algorithm error in _branchOnLonepairs #2");
        stack.pop();
        return;
    }
}

// Code 2: the atom misses its fixed connectivity. It is fixed to that
// connectivity with no lone pairs, then with the lone pairs of an octet.
void MoleculeElectronsLocalizer::_stepConnectivity(int n, Array<_Branch>& stack, bool& result)
{
    _Branch& branch = stack.top();
    int atom = branch.atom;
    const _AtomInfo& info = _atoms[atom];

    if (branch.stage == 1)
    {
        // Undone whether the try succeeded or not. The fixed connectivity survives because
        // conn_fixed is still set, so the next try can read it again.
        _unfixAtomConnectivityAndLonepairs(atom);
        if (!_setConstraintSetForAtoms() || !_setConstraintSetForLonepairs(false))
            throw Error("Internal algorithm error in _branchOnConnectivity");
        if (result)
        {
            stack.pop();
            return;
        }
        branch.stage = 0;
        branch.saved++;
    }

    for (; branch.saved < 2; branch.saved++)
    {
        // With 2 free orbitals and a fixed connectivity of 1, the second try gives the atom 1 lone
        // pair. A negative number means the connectivity does not fit, and the try is skipped.
        int lonepairs = branch.saved == 0 ? 0 : info.free_orb - info.fixed_connectivity;
        if (lonepairs < 0)
            continue;
        if (!_fixAtomConnectivityAndLonepairs(atom, info.fixed_connectivity, lonepairs))
            continue;
        branch.stage = 1;
        if (_setConstraintSetForAtoms() && _setConstraintSetForLonepairs(false))
            _findAndCheck(n, stack, result);
        else
            result = false;
        return;
    }

    result = false;
    stack.pop();
}

// Returns the kind of branch needed for the first violating atom, or 0 if there is none. An atom
// with 2 free orbitals, 1 lone pair and no extra order gets code 1, since 0 + 1 is not 2. The
// octet rule is tested before the connectivity.
int MoleculeElectronsLocalizer::_isLocalizationValid(int& atom_out) const
{
    for (int i = _skeleton.vertexBegin(); i != _skeleton.vertexEnd(); i = _skeleton.vertexNext(i))
    {
        const _AtomInfo& info = _atoms[i];
        int conn, lonepairs;
        _getAtomConnAndLonepairs(i, conn, lonepairs);

        int code = 0;
        if (lonepairs >= 1 && conn + lonepairs != info.free_orb)
            code = 1;
        else if (info.conn_fixed && conn != info.fixed_connectivity)
            code = 2;
        if (code != 0)
        {
            atom_out = i;
            return code;
        }
    }
    return 0;
}

// ---- saturation and atom fixes ----

void MoleculeElectronsLocalizer::_fixAtomSaturated(int atom)
{
    _AtomInfo& info = _atoms[atom];
    if (info.conn_lp_fixed)
        throw Error("Such call sequence wasn't expected");
    if (info.is_saturated)
        return;
    info.is_saturated = true;
    _setAtomVertexCapacities(atom);
    // The sum follows the free orbitals of saturated atoms that are not fully fixed;
    // _fixAtomConnectivityAndLonepairs and _updateAtomBondFixed adjust it too. The set capacities
    // do not change until _setConstraintSetForAtoms runs.
    _saturated_sum += info.free_orb;
}

void MoleculeElectronsLocalizer::_unfixAtomSaturated(int atom)
{
    _AtomInfo& info = _atoms[atom];
    if (info.conn_lp_fixed)
        throw Error("Such call sequence wasn't expected");
    if (!info.is_saturated)
        return;
    _saturated_sum -= info.free_orb;
    info.is_saturated = false;
    _setAtomVertexCapacities(atom);
}

// Every refusal comes before the first change, so false leaves the atom and the sums untouched.
bool MoleculeElectronsLocalizer::_fixAtomConnectivityAndLonepairs(int atom, int conn, int lonepairs)
{
    _AtomInfo& info = _atoms[atom];
    int total = conn + lonepairs;

    if (total > info.free_orb || info.conn_lp_fixed)
        return false;
    if (info.conn_fixed && info.fixed_connectivity != conn)
        return false;
    // An atom may stay short of its octet only without lone pairs, as a carbocation does, and a
    // saturated atom not at all.
    if (total != info.free_orb && (lonepairs != 0 || info.is_saturated))
        return false;

    int in, ex;
    _split(total, _budget(info), in, ex);
    _fixed_atoms_in += in;
    _fixed_atoms_ex += ex;
    _split(lonepairs, info.zc_lonepairs, in, ex);
    _fixed_lp_in += in;
    _fixed_lp_ex += ex;

    info.conn_lp_fixed = true;
    info.fixed_connectivity = conn;
    info.fixed_lonepairs = lonepairs;
    _setAtomVertexCapacities(atom);
    _setOrbitalVertexCapacities(atom);
    if (info.is_saturated)
        _saturated_sum -= total;
    return true;
}

void MoleculeElectronsLocalizer::_unfixAtomConnectivityAndLonepairs(int atom)
{
    _AtomInfo& info = _atoms[atom];
    if (!info.conn_lp_fixed)
        throw Error("Can't unfix atom that wasn't fixed");

    int conn = info.fixed_connectivity;
    int lonepairs = info.fixed_lonepairs;
    int total = conn + lonepairs;
    int in, ex;
    // The budget and lone-pair count must be those in force when the atom was fixed, or other
    // amounts would be taken out than were put in. _updateAtomBondFixed therefore calls this
    // before it touches the atom's values.
    _split(total, _budget(info), in, ex);
    _fixed_atoms_in -= in;
    _fixed_atoms_ex -= ex;
    _split(lonepairs, info.zc_lonepairs, in, ex);
    _fixed_lp_in -= in;
    _fixed_lp_ex -= ex;
    if (info.is_saturated)
        _saturated_sum += total;

    info.conn_lp_fixed = false;
    if (!info.conn_fixed)
        info.fixed_connectivity = -1;
    info.fixed_lonepairs = -1;
    // A saturated atom could only be fixed with all its free orbitals in use, so its set 3
    // capacity already has the right value.
    if (!info.is_saturated)
        _setAtomVertexCapacities(atom);
    _setOrbitalVertexCapacities(atom);
    _finder->setMaxEdgeMultiplicity(info.orbital_link, info.free_orb);
}

// Translates the charge into extra connectivity and lone pairs and fixes both. For a
// three-connected nitrogen, +1 gives connectivity 4 and no lone pair, so 4 - 3 = 1 extra order.
// False if the charge is impossible or asks for less than the sigma connections.
bool MoleculeElectronsLocalizer::fixAtomCharge(int atom, int charge)
{
    int conn, lonepairs;
    if (!_calcConnectivityAndLoneparis(atom, charge, conn, lonepairs))
        return false;
    conn -= _atoms[atom].sigma_conn;
    if (conn < 0)
        return false;
    return _fixAtomConnectivityAndLonepairs(atom, conn, lonepairs);
}

// Checked against each solution, not through capacities. A connectivity
// below the atom's sigma connections can never be reached.
bool MoleculeElectronsLocalizer::fixAtomConnectivity(int atom, int connectivity)
{
    _AtomInfo& info = _atoms[atom];
    int conn = connectivity - info.sigma_conn;

    if (info.conn_fixed)
        return false;
    if (info.conn_lp_fixed && info.fixed_connectivity != conn)
        return false;
    if (conn < 0)
        return false;
    info.fixed_connectivity = conn;
    info.conn_fixed = true;
    return true;
}

void MoleculeElectronsLocalizer::unfixAtom(int atom)
{
    _AtomInfo& info = _atoms[atom];
    if (!info.conn_fixed && !info.conn_lp_fixed)
        throw Error("Can't unfix atom that wasn't fixed");

    // Cleared first, so that the call below also resets fixed_connectivity to -1. Saturation is
    // left in place.
    info.conn_fixed = false;
    if (info.conn_lp_fixed)
        _unfixAtomConnectivityAndLonepairs(atom);
    else
        info.fixed_connectivity = -1;
}

// ---- bond fixes ----

// A fixed bond's extra order moves into the sigma connections of its end:
// it leaves the matching and counts as fixed, inside or beyond the end's
// budget.
void MoleculeElectronsLocalizer::_updateAtomBondFixed(int atom, int order, bool fix)
{
    _AtomInfo& info = _atoms[atom];
    int extra = order - 1;
    int d = fix ? extra : -extra;

    bool had_fix = info.conn_lp_fixed;
    int conn = info.fixed_connectivity;
    int lonepairs = info.fixed_lonepairs;
    if (had_fix)
        _unfixAtomConnectivityAndLonepairs(atom);

    int in = 0, ex = 0;
    // Split before the change when fixing and after it when unfixing, so both use the budget
    // without the bond and the same amounts go in and out. A three-connected carbon given a double
    // bond has budget 1, so in = 1 and ex = 0, and its free orbitals drop to 0.
    if (fix)
        _split(extra, _budget(info), in, ex);
    info.sigma_conn += d;
    info.free_orb -= d;
    info.zc_connectivity -= d;
    if (!fix)
        _split(extra, _budget(info), in, ex);
    if (info.is_saturated)
        _saturated_sum -= d;

    // A connectivity fixed alone moves with the sigma connections before the
    // connectivity and lone pairs are fixed again, which must agree with it.
    if (info.conn_fixed)
        info.fixed_connectivity -= d;

    if (had_fix)
    {
        if (!_fixAtomConnectivityAndLonepairs(atom, conn - d, lonepairs))
            throw Error("Internal error while fixing atom");
    }
    else
        _setAtomVertexCapacities(atom);

    int sign = fix ? 1 : -1;
    _fixed_bonds_in += in * sign;
    _fixed_bonds_ex += ex * sign;
}

bool MoleculeElectronsLocalizer::fixBond(int bond, int order)
{
    if (order < 1 || order > 3)
        throw Error("Only single, double and triple bonds are supported");
    if (_bond_state[bond] != -1)
        throw Error("Bond has already been fixed");

    const Edge& edge = _skeleton.getEdge(bond);
    int ends[2] = {edge.beg, edge.end};
    // Both ends are checked before either is changed, so a refusal leaves no half-fixed bond.
    for (int atom : ends)
    {
        const _AtomInfo& info = _atoms[atom];
        if (info.free_orb < order - 1)
            return false;
        if ((info.is_saturated || info.conn_lp_fixed) &&
            _finder->getNodeCapacity(info.atom_vertex, _SET_ATOM_FIXED) < order - 1)
            return false;
    }

    _updateAtomBondFixed(edge.beg, order, true);
    _updateAtomBondFixed(edge.end, order, true);
    // The order is now held by the atoms' sigma counts, so the bond must take no more units. For a
    // single bond, where the extra order is 0, this is the only constraint set.
    _finder->setMaxEdgeMultiplicity(_edge_map[bond], 0);
    _bond_state[bond] = order;
    return true;
}

bool MoleculeElectronsLocalizer::fixBondSingleDouble(int bond)
{
    if (_bond_state[bond] != -1)
        throw Error("Bond has already been fixed");
    _finder->setMaxEdgeMultiplicity(_edge_map[bond], 1);
    // A negative mark other than -1: the bond counts as fixed but has no settled order. unfixBond
    // then leaves its atoms alone, and copyBondsAndCharges reads the order from the matching.
    _bond_state[bond] = -100;
    return true;
}

void MoleculeElectronsLocalizer::unfixBond(int bond)
{
    int state = _bond_state[bond];
    if (state == -1)
        throw Error("Bond wasn't fixed");

    if (state > 0)
    {
        const Edge& edge = _skeleton.getEdge(bond);
        _updateAtomBondFixed(edge.beg, state, false);
        _updateAtomBondFixed(edge.end, state, false);
    }
    _setBondMultiplicity(bond);
    _bond_state[bond] = -1;
}

void MoleculeElectronsLocalizer::unfixAll()
{
    // Atoms still fixed at this point are released and fixed again with adjusted connectivity as
    // their bonds are freed, and the second loop then frees them. Saturated atoms remain
    // saturated.
    for (int e = _skeleton.edgeBegin(); e != _skeleton.edgeEnd(); e = _skeleton.edgeNext(e))
        if (_bond_state[e] != -1)
            unfixBond(e);
    for (int i = _skeleton.vertexBegin(); i != _skeleton.vertexEnd(); i = _skeleton.vertexNext(i))
        if (_atoms[i].conn_fixed || _atoms[i].conn_lp_fixed)
            unfixAtom(i);
}

// ---- the solution ----

void MoleculeElectronsLocalizer::_getAtomConnAndLonepairs(int atom, int& conn, int& lonepairs) const
{
    const _AtomInfo& info = _atoms[atom];
    if (info.conn_lp_fixed)
    {
        conn = info.fixed_connectivity;
        lonepairs = info.fixed_lonepairs;
        return;
    }
    lonepairs = _finder->getEdgeMultiplicity(info.orbital_link);
    // The count at the atom vertex includes the units of its orbital edge, so they are subtracted
    // to leave the extra bond orders. Sigma connections are not part of the result.
    conn = _finder->getNodeIncidentEdgesCount(info.atom_vertex) - lonepairs;
}

int MoleculeElectronsLocalizer::_getAtomCharge(int atom) const
{
    int conn, lonepairs;
    _getAtomConnAndLonepairs(atom, conn, lonepairs);
    // One electron for each connection, two for each lone pair, plus those of the radical. An
    // oxygen with one sigma connection and 3 lone pairs uses 7 of its 6 electrons, which makes the
    // charge -1.
    int used = conn + _atoms[atom].sigma_conn + 2 * lonepairs + Element::radicalElectrons(_skeleton.getAtomRadical(atom));
    return Element::electrons(_skeleton.getAtomNumber(atom), 0) - used;
}

int MoleculeElectronsLocalizer::getZeroChargeLonepairs() const
{
    return _zc_lonepairs_sum;
}

int MoleculeElectronsLocalizer::getLocalizationChargesCount() const
{
    int count = 0;
    for (int i = _skeleton.vertexBegin(); i != _skeleton.vertexEnd(); i = _skeleton.vertexNext(i))
    {
        int charge = _getAtomCharge(i);
        // Absolute values are summed, so a +1 and a -1 count as 2 and do not cancel.
        count += charge < 0 ? -charge : charge;
    }
    return count;
}

bool MoleculeElectronsLocalizer::isAllAtomsHaveOctet() const
{
    for (int i = _skeleton.vertexBegin(); i != _skeleton.vertexEnd(); i = _skeleton.vertexNext(i))
    {
        int conn, lonepairs;
        _getAtomConnAndLonepairs(i, conn, lonepairs);
        if (conn + lonepairs != _atoms[i].free_orb)
            return false;
    }
    return true;
}

// Reads the last matching, so it needs a localize that returned true and fixes unchanged since.
// The mapping is indexed by skeleton vertex, and the target must have a bond between the images of
// each skeleton bond's ends.
void MoleculeElectronsLocalizer::copyBondsAndCharges(Molecule& target, const Array<int>& mapping) const
{
    for (int i = _skeleton.vertexBegin(); i != _skeleton.vertexEnd(); i = _skeleton.vertexNext(i))
        target.setAtomCharge(mapping[i], _getAtomCharge(i));

    for (int e = _skeleton.edgeBegin(); e != _skeleton.edgeEnd(); e = _skeleton.edgeNext(e))
    {
        const Edge& edge = _skeleton.getEdge(e);
        int state = _bond_state[e];
        int order = state > 0 ? state : 1 + _finder->getEdgeMultiplicity(_edge_map[e]);
        int target_bond = target.findEdgeIndex(mapping[edge.beg], mapping[edge.end]);
        target.setBondOrder(target_bond, order, false);
    }
}

} // namespace tarvic
