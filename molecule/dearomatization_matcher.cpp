/*
 * Decides whether a bond of an aromatic group can become single or double along with the bonds
 * already fixed, using Kekule forms kept in the storage as bit strings, one bit per bond of the
 * group. After a one-time setup, isAbleToFixBond either searches the stored forms or, outside the
 * mode that keeps them all, flips bonds inside a form along alternating paths. fixBond records the
 * answer in the fixed mask and values, which limit later questions until unfixBond clears the mask
 * bit. Each group owns a byte slice of these arrays and an active form from which its searches
 * start.
 */
#include "molecule/dearomatization_matcher.h"

#include "base/bit_array.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

// With external edge bits the search works directly on the bytes given to setMatchingEdgesPtr, so
// a flip changes the form held in the storage, not a copy.
DearomatizationMatcher::GraphMatchingEdgeFixed::GraphMatchingEdgeFixed(BaseMolecule& molecule)
    : GraphPerfectMatching(molecule, EXTERNAL_EDGE_BITS | EXTERNAL_EDGE_MAPPING | EXTERNAL_VERTEX_SET), _edges_ext(nullptr)
{
}

// The extra string is indexed by the bond's position within its group, not by its index in the
// molecule, so the edge mapping must be set before a search asks this.
bool DearomatizationMatcher::GraphMatchingEdgeFixed::checkEdge(int edge)
{
    return !bitGetBit(_edges_ext, _edge_mapping[edge]);
}

void DearomatizationMatcher::GraphMatchingEdgeFixed::setExtraInfo(const unsigned char* edges_ext)
{
    _edges_ext = edges_ext;
}

DearomatizationMatcher::GraphMatchingVerticesFixed::GraphMatchingVerticesFixed(BaseMolecule& molecule)
    : GraphPerfectMatching(molecule, EXTERNAL_EDGE_MAPPING | EXTERNAL_VERTEX_SET), _vertices_state(nullptr),
      _vertices_mapping(nullptr), _vertices_accept(nullptr)
{
}

// Says whether an atom takes part in the matching, that is, gets a double bond. For an atom listed
// as a heteroatom of the group, its bit in the current state decides; position -1 means it is not
// listed, and the general accept table applies. All three pointers must be set before
// findMatching.
bool DearomatizationMatcher::GraphMatchingVerticesFixed::checkVertex(int vertex)
{
    int position = _vertices_mapping[vertex];
    if (position == -1)
        return _vertices_accept[vertex];
    return bitGetBit(_vertices_state, position) != 0;
}

void DearomatizationMatcher::GraphMatchingVerticesFixed::setVerticesState(const unsigned char* vertices_state)
{
    _vertices_state = vertices_state;
}

void DearomatizationMatcher::GraphMatchingVerticesFixed::setVerticesMapping(const int* vertices_mapping)
{
    _vertices_mapping = vertices_mapping;
}

void DearomatizationMatcher::GraphMatchingVerticesFixed::setVerticesAccept(const bool* vertices_accept)
{
    _vertices_accept = vertices_accept;
}

// Only the aromatic groups are detected here. Mode and groups are read from the storage at the
// first question, so they must be in place by then.
DearomatizationMatcher::DearomatizationMatcher(DearomatizationsStorage& storage, BaseMolecule& molecule, const int* external_conn)
    : _molecule(molecule), _storage(storage), _matching(molecule), _groups(molecule), _need_prepare(true),
      _last_accepted_bond(-1), _last_accepted_order(-1)
{
    _groups.detectAromaticGroups(external_conn);
}

// Builds the lookup tables from the storage once per matcher. Groups changed in the storage
// afterwards would not show up in these tables.
void DearomatizationMatcher::_prepare()
{
    if (!_need_prepare)
        return;
    int mode = _storage.getDearomatizationParams();
    // In this mode the forms are rebuilt from the heteroatom states, group by group on demand. Old
    // forms must go first, or addGroupDearomatization would append to an existing block or throw
    // because that block is no longer at the end.
    if (mode == DEAROMATIZATIONS_HETEROATOM_STATES)
        _storage.clearBondsState();
    _groups.constructGroups(_storage, mode == DEAROMATIZATIONS_HETEROATOM_STATES);

    int groups = _storage.getGroupsCount();
    _groups_ex.clear_resize(groups);
    _bond_group.clear_resize(_molecule.edgeEnd());
    // Filling with 0xFF bytes makes each int -1, the mark for a bond outside every group that
    // isAbleToFixBond, fixBond and unfixBond test for.
    _bond_group.fffill();
    _bond_position.clear_resize(_molecule.edgeEnd());
    _bond_position.fffill();
    _fixed_bonds_at_atom.clear_resize(_molecule.vertexEnd());
    _fixed_bonds_at_atom.zerofill();

    // Offsets count bytes, not bits, so each group starts on a byte of its own. With groups of 6
    // and 10 bonds the offsets are 0 and 1, and the arrays get 1 + 2 = 3 bytes.
    int offset = 0;
    for (int g = 0; g < groups; g++)
    {
        _groups_ex[g].offset = offset;
        _groups_ex[g].active_form = 0;
        _groups_ex[g].need_forms = (mode == DEAROMATIZATIONS_HETEROATOM_STATES);
        int count = _storage.getGroupBondsCount(g);
        const int* bonds = _storage.getGroupBonds(g);
        for (int j = 0; j < count; j++)
        {
            _bond_group[bonds[j]] = g;
            _bond_position[bonds[j]] = j;
        }
        offset += bitGetSize(count);
    }
    _fixed_mask.clear_resize(offset);
    _fixed_mask.zerofill();
    _fixed_values.clear_resize(offset);
    _fixed_values.zerofill();
    _scratch_mask.clear_resize(offset);
    _scratch_mask.zerofill();

    // Only the path searches need this, and the mode that keeps all forms returns from
    // isAbleToFixBond before reaching them.
    if (mode != DEAROMATIZATIONS_ALL)
        _matching.setAllVerticesInMatching();
    _last_accepted_bond = _last_accepted_order = -1;
    _need_prepare = false;
}

// Creates the forms of one group at its first question: one per heteroatom state, or a single one
// if the group has no heteroatoms. One form per state is enough because flips along alternating
// paths reach the others. Adding them all in one go keeps them adjacent, as the storage demands.
void DearomatizationMatcher::_prepareGroup(int group)
{
    GroupExData& ex = _groups_ex[group];
    if (!ex.need_forms)
        return;
    // Cleared before the early return below, so a group without usable states is not tried again.
    // It stays at zero forms, and isAbleToFixBond then answers false.
    ex.need_forms = false;
    int hetero = _storage.getGroupHeteroAtomsCount(group);
    int states = _storage.getGroupHeterAtomsStateCount(group);
    if (hetero != 0 && states == 0)
        return;

    _groups.getGroupDataFromStorage(_storage, group, _group_data);
    GraphMatchingVerticesFixed matching(_molecule);
    matching.setEdgesMappingPtr(_group_data.bond_position.ptr());
    matching.setVerticesSetPtr(_group_data.atoms.ptr(), _group_data.atoms.size());
    matching.setVerticesMapping(_group_data.hetero_position.ptr());
    matching.setVerticesAccept(_groups.getAcceptDoubleBonds());

    int rounds = hetero == 0 ? 1 : states;
    for (int i = 0; i < rounds; i++)
    {
        if (hetero != 0)
            matching.setVerticesState(_storage.getGroupHeterAtomsState(group, i));
        if (!matching.findMatching())
            throw Error("DearomatizationMatcher::_prepareGroup: internal error");
        _storage.addGroupDearomatization(group, matching.getEdgesState());
        // The matcher is reused, so the matching of this state has to be dropped before the next
        // one is searched; the storage already holds its bytes.
        matching.reset();
    }
}

// Answers without fixing, but may move the group's active form and flip bonds in stored forms. A
// bit holds order - 1, so 0 is single and 1 is double; order 3 has no such bit and is refused, as
// is a bond outside the groups.
bool DearomatizationMatcher::isAbleToFixBond(int bond, int order)
{
    int mode = _storage.getDearomatizationParams();
    if (mode == DEAROMATIZATIONS_NONE)
        return false;
    _prepare();
    int group = _bond_group[bond];
    if (group == -1 || order == 3)
        return false;
    if (mode == DEAROMATIZATIONS_HETEROATOM_STATES)
        _prepareGroup(group);
    int forms = _storage.getGroupDearomatizationsCount(group);
    if (forms == 0)
        return false;

    GroupExData& ex = _groups_ex[group];
    int j = _bond_position[bond];
    int nbits = _storage.getGroupBondsCount(group);
    unsigned char* mask = _fixed_mask.ptr() + ex.offset;
    unsigned char* values = _fixed_values.ptr() + ex.offset;

    // Here the stored forms are only compared, never altered. The search starts at the active form
    // and wraps round: with 4 forms and active form 2 it looks at 2, 3, 0, 1.
    if (mode == DEAROMATIZATIONS_ALL)
    {
        bitSetBit(mask, j, 1);
        bitSetBit(values, j, order - 1);
        bool found = false;
        for (int i = 0; i < forms && !found; i++)
        {
            int k = (ex.active_form + i) % forms;
            if (bitTestEqualityByMask(_storage.getGroupDearomatization(group, k), values, mask, nbits))
            {
                ex.active_form = k;
                found = true;
            }
        }
        // The mask bit is set only for the comparison. The value bit stays written, because
        // fixBond checks the order against it.
        bitSetBit(mask, j, 0);
        if (found)
        {
            _last_accepted_bond = bond;
            _last_accepted_order = order;
        }
        return found;
    }

    unsigned char* form = _storage.getGroupDearomatization(group, ex.active_form);
    // Cheapest cases first: the active form already has the wanted order, or one path within it
    // gives it while the bonds in the fixed mask stay locked.
    if (bitGetBit(form, j) == order - 1 || _fixBondInMatching(group, bond, order))
    {
        bitSetBit(values, j, order - 1);
        _last_accepted_bond = bond;
        _last_accepted_order = order;
        return true;
    }

    // The asked bond must count as fixed while other forms are adapted, or they would be accepted
    // without having the wanted order. The loop starts at 1 because the active form has just
    // failed.
    bitSetBit(mask, j, 1);
    bitSetBit(values, j, order - 1);
    for (int i = 1; i < forms; i++)
    {
        int k = (ex.active_form + i) % forms;
        if (_tryToChangeActiveIndex(k, group, mask, values))
        {
            bitSetBit(mask, j, 0);
            ex.active_form = k;
            _last_accepted_bond = bond;
            _last_accepted_order = order;
            return true;
        }
    }
    bitSetBit(mask, j, 0);
    return false;
}

// Flips the bond within the group's active form along one alternating path
// over the bonds that may change; the form stays a perfect matching.
bool DearomatizationMatcher::_fixBondInMatching(int group, int bond, int order)
{
    // One matcher serves all groups, and the array of forms can grow when another group gets its
    // own, so the pointers are set again for each search.
    GroupExData& ex = _groups_ex[group];
    _matching.setMatchingEdgesPtr(_storage.getGroupDearomatization(group, ex.active_form));
    _matching.setEdgesMappingPtr(_bond_position.ptr());
    _matching.setExtraInfo(_fixed_mask.ptr() + ex.offset);
    return _flipInMatching(bond, order);
}

// Changes one bond and repairs its two end atoms along a path between them. Take a six-ring with
// bonds 0, 2 and 4 double: making bond 1 double turns 0, 4 and 2 single and 5 and 3 double,
// leaving 1, 3 and 5. If no path exists, nothing has been changed.
bool DearomatizationMatcher::_flipInMatching(int bond, int order)
{
    const Edge& edge = _molecule.getEdge(bond);
    if (order == 1)
    {
        if (!_matching.findAlternatingPath(edge.beg, edge.end, false, false))
            return false;
        // Taking the bond out frees both atoms, which the path then covers with other double
        // bonds.
        _matching.setEdgeMatching(bond, false);
        _matching.processPath();
        return true;
    }
    if (!_matching.findAlternatingPath(edge.beg, edge.end, true, true))
        return false;
    // The reverse order here: the path first frees both atoms, then the bond pairs them. Neither
    // may have two double bonds.
    _matching.processPath();
    _matching.setEdgeMatching(bond, true);
    return true;
}

// Adapts form k to every fixed bond, flipping the ones it disagrees on one
// by one; the form keeps the flips made, also on failure.
bool DearomatizationMatcher::_tryToChangeActiveIndex(int form, int group, unsigned char* fixed_mask, unsigned char* fixed_values)
{
    GroupExData& ex = _groups_ex[group];
    int nbits = _storage.getGroupBondsCount(group);
    int nbytes = bitGetSize(nbits);
    const int* bonds = _storage.getGroupBonds(group);
    unsigned char* bits = _storage.getGroupDearomatization(group, form);
    unsigned char* scratch = _scratch_mask.ptr() + ex.offset;

    // Locks the fixed bonds whose order in this form is already right; those still wrong stay free
    // to change.
    bitGetAandBxorNotC(fixed_mask, fixed_values, bits, scratch, nbits);
    _matching.setMatchingEdgesPtr(bits);
    _matching.setEdgesMappingPtr(_bond_position.ptr());
    _matching.setExtraInfo(scratch);

    for (int i = 0; i < nbytes; i++)
    {
        while (true)
        {
            // Picks out fixed bonds with the wrong order. With mask 0110, values 0010 and bits
            // 0110 the result is 0100: the bond at position 2 must become single, while the one at
            // position 1 is right and locked.
            unsigned char differ = static_cast<unsigned char>(fixed_mask[i] & (fixed_values[i] ^ bits[i]));
            if (differ == 0)
                break;
            int position = i * 8 + bitGetOneLOIndex(differ);
            if (!_flipInMatching(bonds[position], bitGetBit(fixed_values, position) + 1))
                return false;
            // Recomputed after each flip, so that a bond just corrected in this byte is locked
            // before the next path is searched.
            scratch[i] = static_cast<unsigned char>(fixed_mask[i] & ~(fixed_values[i] ^ bits[i]));
        }
    }
    return true;
}

// Fixes the bond if it can take the order. If this bond and order were the last ones accepted, the
// search is not repeated.
bool DearomatizationMatcher::fixBond(int bond, int order)
{
    if (_storage.getDearomatizationParams() == DEAROMATIZATIONS_NONE)
        return false;
    _prepare();
    int group = _bond_group[bond];
    if (group == -1)
        return false;
    if (_last_accepted_bond != bond || _last_accepted_order != order)
    {
        if (!isAbleToFixBond(bond, order))
            return false;
        if (_last_accepted_bond != bond || _last_accepted_order != order)
            throw Error("DearomatizationMatcher::fixBond: internal error");
    }
    GroupExData& ex = _groups_ex[group];
    int j = _bond_position[bond];
    bitSetBit(_fixed_mask.ptr() + ex.offset, j, 1);
    if (order != bitGetBit(_fixed_values.ptr() + ex.offset, j) + 1)
        throw Error("DearomatizationMatcher::fixBond: internal error #2");
    const Edge& edge = _molecule.getEdge(bond);
    _fixed_bonds_at_atom[edge.beg]++;
    _fixed_bonds_at_atom[edge.end]++;
    // The acceptance is used up, so another call has to ask again.
    _last_accepted_bond = -1;
    return true;
}

// The value bit and the active form stay as they are: with one bond fewer to respect, a form that
// fitted still fits.
void DearomatizationMatcher::unfixBond(int bond)
{
    if (_storage.getDearomatizationParams() == DEAROMATIZATIONS_NONE)
        return;
    _prepare();
    int group = _bond_group[bond];
    if (group == -1)
        return;
    // Only a fixed bond counts at its atoms: releasing one that was never
    // fixed, or twice, must leave the counts alone.
    unsigned char* mask = _fixed_mask.ptr() + _groups_ex[group].offset;
    if (!bitGetBit(mask, _bond_position[bond]))
        return;
    bitSetBit(mask, _bond_position[bond], 0);
    const Edge& edge = _molecule.getEdge(bond);
    _fixed_bonds_at_atom[edge.beg]--;
    _fixed_bonds_at_atom[edge.end]--;
}

void DearomatizationMatcher::unfixBondByAtom(int atom)
{
    if (_storage.getDearomatizationParams() == DEAROMATIZATIONS_NONE)
        return;
    _prepare();
    // The count only saves the walk over the neighbours; unfixBond itself passes over bonds that
    // are not fixed or lie in no group.
    if (_fixed_bonds_at_atom[atom] == 0)
        return;
    const Vertex& vertex = _molecule.getVertex(atom);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        unfixBond(vertex.neiEdge(i));
}

} // namespace tarvic
