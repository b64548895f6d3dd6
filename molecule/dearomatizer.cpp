/*
 * Replaces the aromatic bonds of a molecule by single and double bonds, one aromatic group at a
 * time. DearomatizationsGroups first splits the atoms into groups and decides for each atom
 * whether it can take a double bond and whether it can do without one. Dearomatizer then searches
 * each group for perfect matchings, in which a matched bond is a double bond and fixed atoms stay
 * out. It repeats the search for each choice of heteroatoms left out, and either stores the forms
 * as bit strings or only tells whether there is exactly one. _prepareGroup has to run before a
 * group is searched, since it fills the group data, fixed atoms and working copy that the later
 * steps share.
 */
#include "molecule/dearomatizer.h"

#include "base/bit_array.h"
#include "base/cancellation_handler.h"
#include "base/gray_codes_enumerator.h"
#include "base/obj_array.h"
#include "molecule/dearomatization_matcher.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{
    const int ATOM_ALIPHATIC = 2;
    const int BOND_AROMATIC = 4;
    const int TOPOLOGY_RING = 1;
    const int CHARGE_UNKNOWN = -100;
    const int ELEM_N = 7;
    const int ELEM_S = 16;
    const int ELEM_As = 33;
    const int ELEM_Se = 34;
} // namespace

// ---- DearomatizationsGroups ----

DearomatizationsGroups::DearomatizationsGroups(BaseMolecule& molecule) : _molecule(molecule), _groups_count(0)
{
}

// Numbers the groups from 0 in order of their lowest eligible starting atom and returns their
// count. external_conn may be null; otherwise it is indexed by atom and gives connectivity to add
// to the drawn bonds, and implicit hydrogens are then not consulted. An atom whose connectivity
// exceeds its limit makes the call throw.
int DearomatizationsGroups::detectAromaticGroups(const int* external_conn)
{
    int atoms = _molecule.vertexEnd();
    _group_of_atom.clear_resize(atoms);
    _group_of_atom.fffill();
    _accept_double_bond.clear_resize(atoms);
    _accept_double_bond.fill(false);
    _accept_single_bonds.clear_resize(atoms);
    _accept_single_bonds.fill(false);

    int groups = 0;
    for (int v = _molecule.vertexBegin(); v != _molecule.vertexEnd(); v = _molecule.vertexNext(v))
    {
        if (_group_of_atom[v] != -1)
            continue;
        if (_molecule.getAtomAromaticity(v) == ATOM_ALIPHATIC)
            continue;
        if (_molecule.isPseudoAtom(v) || _molecule.isTemplateAtom(v))
            continue;
        if (_molecule.getAtomNumber(v) == -1)
            continue;
        if (_molecule.isQueryMolecule())
        {
            // A query atom constrained on a charge or radical it does not
            // surely have cannot be given a connectivity.
            QueryMolecule::Atom& query_atom = _molecule.asQueryMolecule().getAtom(v);
            if (query_atom.hasConstraint(QueryMolecule::ATOM_CHARGE) && _molecule.getAtomCharge(v) == CHARGE_UNKNOWN)
                continue;
            if (query_atom.hasConstraint(QueryMolecule::ATOM_RADICAL) && _molecule.getAtomRadical(v) == -1)
                continue;
        }
        // The number is written before the walk starts because the walk hands it on from atom to
        // atom, beginning with this one.
        _group_of_atom[v] = groups;
        _detectAromaticGroups(v, external_conn);
        groups++;
    }

    // An atom double bonded to a group atom joins the group without ever
    // taking part in a matching. An atom of another group stays in its own:
    // taken out, it would leave its group a form without its double bond.
    for (int e = _molecule.edgeBegin(); e != _molecule.edgeEnd(); e = _molecule.edgeNext(e))
    {
        const Edge& edge = _molecule.getEdge(e);
        if (_molecule.getBondOrder(e) != 2 || _group_of_atom[edge.beg] == _group_of_atom[edge.end])
            continue;
        if (_group_of_atom[edge.beg] != -1 && _group_of_atom[edge.end] != -1)
            continue;
        // The taker is whichever end had no group. Without acceptance of a double bond it fails
        // the heteroatom test in getGroupData and is fixed by _prepareGroup, so its existing
        // double bond stays the only one.
        int taker = edge.end;
        if (_group_of_atom[edge.beg] != -1)
            _group_of_atom[edge.end] = _group_of_atom[edge.beg];
        else
        {
            _group_of_atom[edge.beg] = _group_of_atom[edge.end];
            taker = edge.beg;
        }
        _accept_double_bond[taker] = false;
        _accept_single_bonds[taker] = true;
    }

    _groups_count = groups;
    return groups;
}

// Depth first through aromatic bonds on an explicit stack: an atom's
// neighbours are entered in adjacency order as met, and the atom itself is
// evaluated once all of its bonds were seen, as a recursive walk would.
void DearomatizationsGroups::_detectAromaticGroups(int start, const int* external_conn)
{
    // State of one atom whose bonds are still being read: slot is the next adjacency position to
    // visit, and connectivity grows from the external value by the order of each bond, with an
    // aromatic bond counted as 1.
    struct Frame
    {
        int atom;
        int slot;
        int connectivity;
        int aromatic_bonds;
    };
    Array<Frame> stack;
    stack.push(Frame{start, _molecule.getVertex(start).neiBegin(), external_conn != nullptr ? external_conn[start] : 0, 0});

    while (stack.size() > 0)
    {
        Frame& frame = stack.top();
        const Vertex& vertex = _molecule.getVertex(frame.atom);
        if (frame.slot == vertex.neiEnd())
        {
            // Copied because pop gives up the stack entry that frame refers to.
            Frame done = frame;
            stack.pop();
            _evaluateAtom(done.atom, done.connectivity, done.aromatic_bonds, external_conn);
            continue;
        }
        int slot = frame.slot;
        // The position is advanced before any push, since a push may move the stack's storage and
        // leave frame dangling. When this atom is on top again, it goes on with its next bond.
        frame.slot = vertex.neiNext(slot);
        int order = _molecule.getBondOrder(vertex.neiEdge(slot));
        // A bond of unknown order, as a query can have, adds nothing to the connectivity.
        if (order == -1)
            continue;
        if (order != BOND_AROMATIC)
        {
            frame.connectivity += order;
            continue;
        }
        frame.connectivity++;
        frame.aromatic_bonds++;
        int nei = vertex.neiVertex(slot);
        if (_group_of_atom[nei] == -1)
        {
            // The neighbour gets its group when it is pushed, not when it is evaluated, so a ring
            // closure that meets it again does not push it twice.
            _group_of_atom[nei] = _group_of_atom[frame.atom];
            stack.push(Frame{nei, _molecule.getVertex(nei).neiBegin(), external_conn != nullptr ? external_conn[nei] : 0, 0});
        }
    }
}

// Compares the connectivity an atom has with the one it should reach. Equal values mean no double
// bond. A shortfall means a double bond is possible, and it is required if fixed is set, because
// then no unknown hydrogen could fill the gap. For example, a benzene carbon with two aromatic
// bonds and one known hydrogen arrives at 3; against a target of 4 it must take a double bond.
void DearomatizationsGroups::_evaluateAtom(int atom, int connectivity, int aromatic_bonds, const int* external_conn)
{
    bool plain = !_molecule.isQueryMolecule();
    bool fixed = false;
    if (plain && external_conn == nullptr)
    {
        // A result of -1 means the hydrogen count is not known. The atom then stays unfixed and
        // may end up accepting both kinds of bonding, which makes it a candidate for the
        // heteroatom list.
        int h = _molecule.asMolecule().getImplicitH_NoThrow(atom, -1);
        if (h != -1)
        {
            connectivity += h;
            fixed = true;
        }
    }

    int elem = _molecule.getAtomNumber(atom);
    // A query atom whose tree says nothing of its charge or radical reports
    // them unknown; it is taken as neutral and without radical, as the
    // heteroatom classification does. (Atoms that constrain them without
    // fixing them never reach this point.)
    int charge = _molecule.getAtomCharge(atom);
    if (charge == CHARGE_UNKNOWN)
        charge = 0;
    int radical = _molecule.getAtomRadical_NoThrow(atom, 0);
    if (radical == -1)
        radical = 0;

    int target = -1;
    if (plain)
    {
        Molecule& mol = _molecule.asMolecule();
        if (external_conn == nullptr)
        {
            if (mol.isNitrogenV5(atom))
                target = 5;
        }
        else
        {
            // The second test overrides the first, so when both hold the nitrogen is taken to be
            // one bond short. Neither sets fixed, so such a nitrogen accepts a double bond but is
            // not forced to have one.
            if (mol.isNitrogenV5ForConnectivity(atom, connectivity))
                target = connectivity;
            if (mol.isNitrogenV5ForConnectivity(atom, connectivity + 1))
                target = connectivity + 1;
        }
    }
    if (target == -1)
    {
        // Asked here only to learn whether the special table applies, because targetConnectivity
        // returns the number without saying where it came from. A hit settles the connectivity
        // even when the hydrogen count is unknown.
        if (_getFixedConnectivitySpecific(elem, charge, connectivity, aromatic_bonds) != -1)
            fixed = true;
        target = targetConnectivity(elem, charge, radical, connectivity, aromatic_bonds);
    }
    else if (target < connectivity)
        target = Element::getMaximumConnectivity(elem, charge, radical, true);
    if (target < connectivity)
        throw Error("atom_aromatic_connectivity < 0 on %s having %d drawn bonds, charge %d, and %d radical electrons",
                    Element::toString(elem), connectivity, charge, radical);

    // Three outcomes are possible: single bonds only when the target is met, double bond only when
    // there is a shortfall and fixed is set, and both when there is a shortfall without it. Only
    // atoms with both can enter hetero_atoms.
    _accept_single_bonds[atom] = true;
    if (target > connectivity)
    {
        _accept_double_bond[atom] = true;
        if (fixed)
            _accept_single_bonds[atom] = false;
    }
    else
        _accept_double_bond[atom] = false;
}

// Tries the special table first, then the usual maximum, and takes the maximum with the last
// argument true only if the result is still below the present connectivity. The value returned can
// still be too small, so the caller has to check it, as _evaluateAtom does before it throws.
int DearomatizationsGroups::targetConnectivity(int elem, int charge, int radical, int connectivity, int aromatic_bonds)
{
    int target = _getFixedConnectivitySpecific(elem, charge, connectivity, aromatic_bonds);
    if (target == -1)
        target = Element::getMaximumConnectivity(elem, charge, radical, false);
    if (target < connectivity)
        target = Element::getMaximumConnectivity(elem, charge, radical, true);
    return target;
}

// Target connectivity for selenium, arsenic, sulfur and nitrogen with exactly two aromatic bonds,
// or -1 when no rule applies. Neutral selenium at 2 returns 2, so it takes no double bond, while
// at 3 it returns 4 and has one bond to gain. Neutral sulfur at 2 matches no rule and falls back
// to the general maximum.
int DearomatizationsGroups::_getFixedConnectivitySpecific(int elem, int charge, int min_conn, int n_arom)
{
    if (n_arom != 2)
        return -1;
    if (elem == ELEM_Se && charge == 0)
    {
        if (min_conn == 2)
            return 2;
        if (min_conn == 3 || min_conn == 4)
            return 4;
    }
    if (elem == ELEM_Se && charge == 1 && (min_conn == 2 || min_conn == 3))
        return 3;
    if (elem == ELEM_As && charge == 0 && (min_conn == 2 || min_conn == 3))
        return 3;
    if (elem == ELEM_S && charge == 0 && (min_conn == 3 || min_conn == 4))
        return 4;
    if (elem == ELEM_N && charge == 0 && min_conn == 4)
        return 5;
    return -1;
}

// Collects a group's atoms in vertex order and its aromatic bonds in edge order. bond_position is
// the inverse of bonds, with -1 for an edge outside the group, and it is filled whatever the
// flags. atom_filter and hetero_position are touched only when their flags are given, so otherwise
// they keep what an earlier call left.
void DearomatizationsGroups::getGroupData(int group, int flags, GROUP_DATA& data)
{
    data.bonds.clear();
    data.hetero_atoms.clear();
    data.atoms.clear();
    data.bond_position.clear_resize(_molecule.edgeEnd());
    if (flags & GROUP_DATA_ATOM_FILTER)
    {
        data.atom_filter.clear_resize(_molecule.vertexEnd());
        data.atom_filter.zerofill();
    }
    if (flags & GROUP_DATA_HETERO_ATOMS)
    {
        data.hetero_position.clear_resize(_molecule.vertexEnd());
        data.hetero_position.fffill();
    }

    for (int v = _molecule.vertexBegin(); v != _molecule.vertexEnd(); v = _molecule.vertexNext(v))
    {
        if (_group_of_atom[v] != group)
            continue;
        data.atoms.push(v);
        if (flags & GROUP_DATA_ATOM_FILTER)
            data.atom_filter[v] = 1;
        if (flags & GROUP_DATA_HETERO_ATOMS)
        {
            int elem = _molecule.getAtomNumber(v);
            int charge = _molecule.getAtomCharge(v);
            if (charge == CHARGE_UNKNOWN)
                charge = 0;
            int radical = _molecule.getAtomRadical_NoThrow(v, -1);
            if (radical == -1)
                radical = 0;
            if (elem == -1)
                throw DearomatizationMatcher::Error("internal error");
            int max_conn = Element::getMaximumConnectivity(elem, charge, radical, false);
            int lone_pairs = 0;
            int vacant = BaseMolecule::getVacantPiOrbitals(Element::group(elem), charge, radical, max_conn, &lone_pairs);
            // A heteroatom here is an atom that may have a double bond or go without one and has a
            // vacant orbital or a lone pair to allow for that. An atom that accepts both but has
            // neither stays off the list, so the matching has to cover it.
            if (_accept_double_bond[v] && _accept_single_bonds[v] && (vacant > 0 || lone_pairs > 0))
            {
                data.hetero_position[v] = data.hetero_atoms.size();
                data.hetero_atoms.push(v);
            }
        }
    }

    data.bond_position.fffill();
    for (int e = _molecule.edgeBegin(); e != _molecule.edgeEnd(); e = _molecule.edgeNext(e))
    {
        // Testing one end is enough, because the walk gives both ends of an aromatic bond it
        // crosses the same group.
        if (_molecule.getBondOrder(e) != BOND_AROMATIC || _group_of_atom[_molecule.getEdge(e).beg] != group)
            continue;
        data.bond_position[e] = data.bonds.size();
        data.bonds.push(e);
    }
}

// Writes the bond and heteroatom lists of each group into the storage. The group count is set only
// if the storage has no groups yet, so records already there, such as those read by loadBinary,
// are kept along with their forms.
void DearomatizationsGroups::constructGroups(DearomatizationsStorage& storage, bool with_hetero_atoms)
{
    if (storage.getGroupsCount() == 0 && _groups_count != 0)
        storage.setGroupsCount(_groups_count);
    storage.clearIndices();
    for (int g = 0; g < _groups_count; g++)
    {
        getGroupData(g, with_hetero_atoms ? GROUP_DATA_HETERO_ATOMS : 0, _group_data);
        // Without with_hetero_atoms the heteroatom list is still valid but empty, since
        // getGroupData clears it on each call.
        storage.setGroup(g, _group_data.bonds.size(), _group_data.bonds.ptr(), _group_data.hetero_atoms.size(),
                         _group_data.hetero_atoms.ptr());
    }
    // Has to come after the loop, because where a group's block starts depends on the counts of
    // the groups before it.
    storage.updateOffsets();
}

void DearomatizationsGroups::getGroupDataFromStorage(DearomatizationsStorage& storage, int group, GROUP_DATA& data)
{
    data.bond_position.clear_resize(_molecule.edgeEnd());
    data.bond_position.fffill();
    data.hetero_position.clear_resize(_molecule.vertexEnd());
    data.hetero_position.fffill();
    data.atoms.clear();
    _seen_atom.clear_resize(_molecule.vertexEnd());
    _seen_atom.zerofill();

    int bonds_count = storage.getGroupBondsCount(group);
    const int* bonds = storage.getGroupBonds(group);
    for (int i = 0; i < bonds_count; i++)
    {
        data.bond_position[bonds[i]] = i;
        const Edge& edge = _molecule.getEdge(bonds[i]);
        // An atom shared by several bonds is met more than once; the seen mark keeps it to a
        // single entry.
        for (int end : {edge.beg, edge.end})
            if (!_seen_atom[end])
            {
                _seen_atom[end] = 1;
                data.atoms.push(end);
            }
    }
    int hetero_count = storage.getGroupHeteroAtomsCount(group);
    const int* hetero = storage.getGroupHeteroAtoms(group);
    for (int i = 0; i < hetero_count; i++)
        data.hetero_position[hetero[i]] = i;
}

bool DearomatizationsGroups::isAcceptDoubleBond(int atom) const
{
    return _accept_double_bond[atom];
}

// Points into the group object's own array, indexed by atom, so it must not be kept across another
// detectAromaticGroups call, which resizes that array.
const bool* DearomatizationsGroups::getAcceptDoubleBonds() const
{
    return _accept_double_bond.ptr();
}

// ---- Dearomatizer ----

Dearomatizer::GraphMatchingFixed::GraphMatchingFixed(BaseMolecule& molecule)
    : GraphPerfectMatching(molecule, EXTERNAL_EDGE_MAPPING | EXTERNAL_VERTEX_SET), _fixed_bonds(nullptr),
      _fixed_atoms(nullptr)
{
}

// True means the vertex may be used. Fixed atoms are thus left out of the matching, which is how
// an atom is kept without a new double bond.
bool Dearomatizer::GraphMatchingFixed::checkVertex(int vertex)
{
    return !_fixed_atoms->get(vertex);
}

bool Dearomatizer::GraphMatchingFixed::checkEdge(int edge)
{
    return !_fixed_bonds->get(edge);
}

// Only the pointers are kept. Later changes to the bit sets therefore take effect without another
// call, but both sets must outlive the searches, and this must be called before the first one
// because the pointers start out null.
void Dearomatizer::GraphMatchingFixed::setFixedInfo(const Dbitset* fixed_bonds, const Dbitset* fixed_atoms)
{
    _fixed_bonds = fixed_bonds;
    _fixed_atoms = fixed_atoms;
}

Dearomatizer::Dearomatizer(BaseMolecule& molecule, const int* external_conn, const AromaticityOptions& options)
    : _matching(molecule), _molecule(molecule), _options(options), _groups_count(0), _active_group(0), _groups(molecule),
      _storage(nullptr), _cancellation_handler(getCancellationHandler()), _cancellation_check_number(0),
      _dearomatization_params(DEAROMATIZATIONS_ONE_PER_STATE)
{
    // The sets are indexed by the molecule's own edge and vertex numbers and sized once here, so
    // the molecule must not gain atoms or bonds while this object is in use.
    _fixed_bonds.resize(_molecule.edgeEnd());
    _fixed_bonds.zeroFill();
    _fixed_atoms.resize(_molecule.vertexEnd());
    _fixed_atoms.zeroFill();
    _groups_count = _groups.detectAromaticGroups(external_conn);
    for (int v = _molecule.vertexBegin(); v != _molecule.vertexEnd(); v = _molecule.vertexNext(v))
        if (_molecule.getAtomAromaticity(v) == ATOM_ALIPHATIC)
            _fixed_atoms.set(v);
    // Non-aromatic bonds stay fixed for the life of the object. _enumerateMatching sets and resets
    // bits only for aromatic bonds of the active group.
    for (int e = _molecule.edgeBegin(); e != _molecule.edgeEnd(); e = _molecule.edgeNext(e))
        if (_molecule.getBondOrder(e) != BOND_AROMATIC)
            _fixed_bonds.set(e);
    _matching.setFixedInfo(&_fixed_bonds, &_fixed_atoms);
}

Dearomatizer::~Dearomatizer()
{
}

void Dearomatizer::setDearomatizationParams(int params)
{
    _dearomatization_params = params;
}

// Clears the storage even when there are no groups, so old results never remain. The group records
// are laid out before the loop because the forms are added to them by group number.
void Dearomatizer::enumerateDearomatizations(DearomatizationsStorage& storage)
{
    storage.clear();
    if (_groups_count == 0)
        return;
    _storage = &storage;
    Molecule copy;

    storage.setGroupsCount(_groups_count);
    storage.setDearomatizationParams(_dearomatization_params);
    _groups.constructGroups(storage, true);

    for (int g = 0; g < _groups_count; g++)
    {
        _active_group = g;
        _prepareGroup(g, copy);
        // _prepareGroup starts with all heteroatoms fixed, and each Gray code step changes one
        // bit, so one atom is toggled and the matching is adapted rather than rebuilt. Two
        // heteroatoms give four states and three toggles; none gives a single pass.
        GrayCodesEnumerator codes(_group_data.hetero_atoms.size(), true);
        // One step per assignment of hydrogens to the heteroatoms: 2^n.
        while (true)
        {
            _pollCancellation();
            // A state without a perfect matching stores nothing. In a five-membered ring of four
            // carbons that need a double bond and one listed nitrogen, fixing the nitrogen leaves
            // four atoms and two double bonds, while freeing it leaves five atoms, which cannot be
            // paired.
            if (_matching.findMatching())
                _processMatching(copy, g, codes.getCode());
            codes.next();
            if (codes.isDone())
                break;
            _fixHeteratom(_group_data.hetero_atoms[codes.getBitChangeIndex()]);
        }
    }
    _storage = nullptr;
}

// Sets unique, indexed by edge, to 1 for the aromatic bonds of each group with exactly one form
// and to 0 elsewhere. No storage is needed.
void Dearomatizer::markGroupsWithOneForm(Array<char>& unique)
{
    unique.clear_resize(_molecule.edgeEnd());
    unique.zerofill();
    Molecule copy;
    for (int g = 0; g < _groups_count; g++)
    {
        if (!_hasOneForm(g, copy))
            continue;
        // These are the bonds of group g because _hasOneForm has just loaded that group into
        // _group_data.
        for (int i = 0; i < _group_data.bonds.size(); i++)
            unique[_group_data.bonds[i]] = 1;
    }
}

// A second form is a second heteroatom state with a matching, or an
// alternating cycle in the first matching: forms are not enumerated, so a
// large system costs no more than finding one form and its cycles.
bool Dearomatizer::_hasOneForm(int group, Molecule& copy)
{
    _prepareGroup(group, copy);
    GrayCodesEnumerator codes(_group_data.hetero_atoms.size(), true);
    bool found = false;
    while (true)
    {
        _pollCancellation();
        if (_matching.findMatching())
        {
            // Two states that both have a matching differ in which heteroatoms carry a double
            // bond, so the second is a new form without any comparison of bonds.
            if (found || _hasAlternatingCycle())
                return false;
            found = true;
        }
        codes.next();
        if (codes.isDone())
            break;
        _fixHeteratom(_group_data.hetero_atoms[codes.getBitChangeIndex()]);
    }
    // A group with no matching in any state also gives false, so false does not mean that several
    // forms exist.
    return found;
}

// Whether some matched bond of the active group closes an alternating cycle
// of the current matching, which flipped gives another form.
bool Dearomatizer::_hasAlternatingCycle()
{
    // An alternating cycle contains matched bonds by definition, so trying the matched ones is
    // enough to find it.
    for (int i = 0; i < _group_data.bonds.size(); i++)
    {
        int e = _group_data.bonds[i];
        if (_fixed_bonds.get(e) || !_matching.isEdgeMatching(e))
            continue;
        _pollCancellation();
        if (_findAlternatingPathForBond(e))
            return true;
    }
    return false;
}

// Loads a group into _group_data, rebuilds the working copy, and sets the fixed atoms and the
// matching to the first heteroatom state. It resets the fixed bit of each atom of the group, so
// leftovers from an earlier pass over the same group, such as an early return in _hasOneForm, do
// no harm.
void Dearomatizer::_prepareGroup(int group, Molecule& copy)
{
    _groups.getGroupData(group, DearomatizationsGroups::GROUP_DATA_HETERO_ATOMS | DearomatizationsGroups::GROUP_DATA_ATOM_FILTER,
                         _group_data);

    // The working copy holds the group's atoms with the bonds among them that
    // are not single: the aromatic bonds and the double bonds.
    copy.clear();
    _submolecule_mapping.clear();
    Array<int> copy_of_atom;
    copy_of_atom.clear_resize(_molecule.vertexEnd());
    copy_of_atom.fffill();
    for (int i = 0; i < _group_data.atoms.size(); i++)
    {
        int v = _group_data.atoms[i];
        int idx = copy.addAtom(_molecule.getAtomNumber(v));
        copy.setAtomCharge(idx, _molecule.getAtomCharge(v));
        copy.setAtomIsotope(idx, _molecule.getAtomIsotope(v));
        int radical = _molecule.getAtomRadical_NoThrow(v, 0);
        if (radical > 0)
            copy.setAtomRadical(idx, radical);
        if (!_molecule.isQueryMolecule())
        {
            Molecule& mol = _molecule.asMolecule();
            if (mol.isImplicitHSet(v))
                copy.setImplicitH(idx, mol.getImplicitH(v));
        }
        copy_of_atom[v] = idx;
        // _processMatching uses the copy's atom index to look up this list. That works because the
        // copy was just cleared and atoms are added and pushed in the same order.
        _submolecule_mapping.push(v);
    }
    for (int e = _molecule.edgeBegin(); e != _molecule.edgeEnd(); e = _molecule.edgeNext(e))
    {
        const Edge& edge = _molecule.getEdge(e);
        if (copy_of_atom[edge.beg] == -1 || copy_of_atom[edge.end] == -1)
            continue;
        int order = _molecule.getBondOrder(e);
        if (order == 1 || order == -1)
            continue;
        copy.addBond(copy_of_atom[edge.beg], copy_of_atom[edge.end], order);
    }

    for (int i = 0; i < _group_data.atoms.size(); i++)
    {
        int v = _group_data.atoms[i];
        _fixed_atoms.set(v, !_groups.isAcceptDoubleBond(v));
    }
    // Must follow the loop above: heteroatoms accept a double bond, so that loop has just freed
    // them.
    for (int i = 0; i < _group_data.hetero_atoms.size(); i++)
        _fixed_atoms.set(_group_data.hetero_atoms[i]);

    _matching.reset();
    // The matching works on the arrays inside _group_data, so these pointers are set again
    // whenever getGroupData has refilled them. The mapping also decides the bit order of a form:
    // bit i belongs to _group_data.bonds[i].
    _matching.setEdgesMappingPtr(_group_data.bond_position.ptr());
    _matching.setVerticesSetPtr(_group_data.atoms.ptr(), _group_data.atoms.size());
}

void Dearomatizer::_fixHeteratom(int atom)
{
    if (_fixed_atoms.get(atom))
    {
        _fixed_atoms.reset(atom);
        return;
    }
    // The atom is taken out of the matching before it is fixed; otherwise it would keep its double
    // bond while being barred from the search, and its former partner would not be seen as
    // unpaired.
    if (_matching.isVertexInMatching(atom))
        _matching.removeVertexFromMatching(atom);
    _fixed_atoms.set(atom);
}

// Writes the current matching into the working copy, optionally tests it, and records it as the
// storage parameters ask.
void Dearomatizer::_processMatching(Molecule& copy, int group, const unsigned char* code)
{
    for (int e = copy.edgeBegin(); e != copy.edgeEnd(); e = copy.edgeNext(e))
    {
        if (copy.getBondTopology(e) != TOPOLOGY_RING)
            continue;
        const Edge& edge = copy.getEdge(e);
        int bond = _molecule.findEdgeIndex(_submolecule_mapping[edge.beg], _submolecule_mapping[edge.end]);
        if (bond == -1 || _group_data.bond_position[bond] == -1)
            continue;
        // Each ring bond of the group is rewritten on each call, which also replaces the aromatic
        // orders that aromatize left in the copy for the previous state. Bonds outside the group,
        // such as a double bond to a joined atom, keep their order.
        copy.setBondOrder(e, _matching.isEdgeMatching(bond) ? 2 : 1, false);
    }

    if (_options.rearomatize_check)
    {
        // If a ring bond does not turn aromatic again, the form does not lead back to the aromatic
        // structure, and this state is dropped without storing anything.
        copy.aromatize(_options);
        for (int e = copy.edgeBegin(); e != copy.edgeEnd(); e = copy.edgeNext(e))
            if (copy.getBondTopology(e) == TOPOLOGY_RING && copy.getBondOrder(e) != BOND_AROMATIC)
                return;
    }

    switch (_storage->getDearomatizationParams())
    {
    case DEAROMATIZATIONS_ALL:
        _enumerateMatching();
        break;
    case DEAROMATIZATIONS_ONE_PER_STATE:
        _storage->addGroupDearomatization(_active_group, _matching.getEdgesState());
        break;
    case DEAROMATIZATIONS_HETEROATOM_STATES:
        _storage->addGroupHeteroAtomsState(group, code);
        break;
    default:
        break;
    }
}

// The first unfixed matched bond of the group that closes an alternating
// cycle; the path is left in the matching.
bool Dearomatizer::_findAlternatingPathForBond(int bond)
{
    const Edge& edge = _molecule.getEdge(bond);
    return _matching.findAlternatingPath(edge.beg, edge.end, false, false);
}

// Every perfect matching reachable from the current one by flipping
// alternating cycles, each recorded once. Each stack frame stands for one
// level of the recursion "forms with bond e, then forms without it", with the
// path of e kept in a growable array.
// Every 100 steps, as the embedding enumerator does.
void Dearomatizer::_pollCancellation()
{
    // The counter is a member and runs on across groups and calls. The handler is asked when it is
    // 0, so on calls 1, 101, 201 and so on; without a handler this does nothing.
    if (_cancellation_handler == nullptr)
        return;
    if (_cancellation_check_number == 0 && _cancellation_handler->isCancelled())
    {
        const char* message = _cancellation_handler->cancelledRequestMessage();
        // The message goes through a format string so that a percent sign in it is not read as a
        // format.
        throw TimeoutException("%s", message != nullptr ? message : "");
    }
    if (++_cancellation_check_number == 100)
        _cancellation_check_number = 0;
}

// Splits the forms on one bond at a time. Since one branch keeps the bond and the other bars it,
// no form can turn up in both. For a lone six-membered ring, the first branch finds no further
// cycle and records one form, the second flips the ring and records the other, and the third stage
// restores the start.
void Dearomatizer::_enumerateMatching()
{
    struct Frame
    {
        int bond;
        int stage;
        // A copy is needed because searches at deeper levels overwrite the path held by the
        // matching, and this one is used twice more, to flip the cycle and to flip it back.
        Array<int> path;
    };
    ObjArray<Frame> stack;
    bool enter = true;

    while (true)
    {
        _pollCancellation();
        if (enter)
        {
            enter = false;
            int found = -1;
            for (int i = 0; i < _group_data.bonds.size(); i++)
            {
                int e = _group_data.bonds[i];
                if (_fixed_bonds.get(e) || !_matching.isEdgeMatching(e))
                    continue;
                if (_findAlternatingPathForBond(e))
                {
                    found = e;
                    break;
                }
            }
            if (found == -1)
            {
                _storage->addGroupDearomatization(_active_group, _matching.getEdgesState());
                if (stack.size() == 0)
                    return;
                // With enter now false, the next round moves the top frame on to its next stage.
                continue;
            }
            Frame& frame = stack.push();
            frame.bond = found;
            frame.stage = 0;
            frame.path.copy(_matching.getPath(), _matching.getPathSize());
        }

        if (stack.size() == 0)
            return;
        Frame& frame = stack.top();
        const Edge& edge = _molecule.getEdge(frame.bond);
        if (frame.stage == 0)
        {
            // The forms that contain the bond.
            frame.stage = 1;
            // With both ends fixed, no cycle found further down can pass through them, so the bond
            // stays double in all forms of this branch.
            _fixed_atoms.set(edge.beg);
            _fixed_atoms.set(edge.end);
            enter = true;
        }
        else if (frame.stage == 1)
        {
            // The forms without it.
            frame.stage = 2;
            _fixed_atoms.reset(edge.beg);
            _fixed_atoms.reset(edge.end);
            // This relies on the deeper level having put the matching back as it was when the path
            // was found. The bond is unmatched and the path flipped, which moves the double bonds
            // to the other half of the cycle.
            _matching.setPath(frame.path.ptr(), frame.path.size());
            _matching.setEdgeMatching(frame.bond, false);
            _matching.processPath();
            _fixed_bonds.set(frame.bond);
            enter = true;
        }
        else
        {
            // Undoes the previous stage, with the path flipped back before the bond is matched
            // again. A popped frame thus leaves the matching and both fixed sets as it found them,
            // which the frame below and the next Gray code step depend on.
            _fixed_bonds.reset(frame.bond);
            _matching.setPath(frame.path.ptr(), frame.path.size());
            _matching.processPath();
            _matching.setEdgeMatching(frame.bond, true);
            stack.pop();
            if (stack.size() == 0)
                return;
        }
    }
}

} // namespace tarvic
