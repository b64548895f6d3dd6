// BaseMolecule: construction and clearing, the edit revision, coordinates,
// wedges, highlighting, atom codes and labels, and the chemistry helpers
// shared by every molecule class.
#include "molecule/base_molecule.h"

#include <cmath>
#include <cstdio>

#include "base/crc32.h"
#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "molecule/element.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

// The holders take their owner here and keep it for life; they cannot be
// copied, so no copy can carry a wrong owner.
BaseMolecule::BaseMolecule()
    : stereocenters(*this), cis_trans(*this), allene_stereo(*this), has_xyz(false), scsr_first_pass_only(false),
      scsr_option2(false), scsr_option3(false), scsr_expand_templates_at_plain_atoms(false),
      scsr_skip_chem_and_small_templates(false), _edit_revision(0)
{
}

BaseMolecule::~BaseMolecule()
{
}

void BaseMolecule::clear()
{
    has_xyz = false;
    name.clear();
    stereocenters.clear();
    cis_trans.clear();
    allene_stereo.clear();
    rgroups.clear();
    _xyz.clear();
    _rsite_attachment_orders.clear();
    _attachment_points.clear();
    sgroups.clear();
    tgroups.clear();
    template_att_points.clear();
    Graph::clear();
    _highlighted_atoms.clear();
    _highlighted_bonds.clear();
    _bond_directions.clear();
    collection_lines.clear();
    aam_numbers.clear();
    inversion.clear();
    exact_change.clear();
    reacting_center.clear();
    scsr_first_pass_only = false;
    scsr_option2 = false;
    scsr_option3 = false;
    scsr_expand_templates_at_plain_atoms = false;
    scsr_skip_chem_and_small_templates = false;
    // The revision is advanced, not reset with the rest, so a number remembered before the
    // clearing does not match the one read right after it.
    updateEditRevision();
}

// The base versions of both casts throw, so a subclass that can serve as one of these types has to
// override the matching cast, and isQueryMolecule() along with the query one.
Molecule& BaseMolecule::asMolecule()
{
    throw Error("casting to molecule is invalid");
}

QueryMolecule& BaseMolecule::asQueryMolecule()
{
    throw Error("casting to query molecule is invalid");
}

bool BaseMolecule::isQueryMolecule()
{
    return false;
}

// Only takes stereo away, never adds any: it drops the centre at this atom and the parities of the
// bonds touching it when they no longer qualify. A mask of 2 returns at once, a mask of 3 does the
// work because its lowest bit is set.
void BaseMolecule::invalidateAtom(int index, int mask)
{
    if ((mask & 1) == 0)
        return;

    // The changed atom may no longer be a centre, and its double bonds may
    // have lost what made them stereo bonds.
    if (stereocenters.exists(index) && !stereocenters.isPossibleStereocenter(index))
        stereocenters.remove(index);

    const Vertex& vertex = getVertex(index);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int bond = vertex.neiEdge(i);
        // Parity 0 means the bond carries no cis-trans stereo, so the geometric test runs only for
        // bonds that have something to lose.
        if (cis_trans.getParity(bond) != 0 && !MoleculeCisTrans::isGeomStereoBond(*this, bond, nullptr, false))
            cis_trans.setParity(bond, 0);
    }
}

// This hook and the three below do nothing by default, so a subclass overrides them only if it
// keeps atom or bond data of its own that must follow the change. The main merge hook, in
// contrast, is pure virtual.
void BaseMolecule::_postMergeWithSubmolecule(BaseMolecule& /*mol*/, const Array<int>& /*vertices*/, const Array<int>* /*edges*/,
                                             const Array<int>& /*mapping*/, int /*skip_flags*/)
{
}

void BaseMolecule::_flipBond(int /*atom_parent*/, int /*atom_from*/, int /*atom_to*/)
{
}

void BaseMolecule::_removeAtoms(const Array<int>& /*indices*/, const int* /*mapping*/)
{
}

void BaseMolecule::_removeBonds(const Array<int>& /*indices*/)
{
}

int BaseMolecule::updateEditRevision()
{
    return ++_edit_revision;
}

int BaseMolecule::getEditRevision() const
{
    return _edit_revision;
}

int BaseMolecule::countSGroups() const
{
    return sgroups.getSGroupCount();
}

void BaseMolecule::clearSGroups()
{
    sgroups.clear();
}

// Every per-atom array extended here must reach idx before it is written, and addVertex() has to
// come first because it decides the index. Highlight marks are left to grow on demand.
int BaseMolecule::_addBaseAtom()
{
    int idx = addVertex();

    // A reused index starts afresh, like a new one.
    _xyz.expand(idx + 1);
    _xyz[idx].zero();
    // The fill value reaches only the entries that the growth adds. An index below the current
    // size keeps its old number, which is why the plain assignment follows.
    aam_numbers.expandFill(idx + 1, 0);
    aam_numbers[idx] = 0;
    inversion.expandFill(idx + 1, 0);
    inversion[idx] = 0;
    exact_change.expandFill(idx + 1, 0);
    exact_change[idx] = 0;

    updateEditRevision();
    return idx;
}

int BaseMolecule::_addBaseBond(int beg, int end)
{
    int idx = addEdge(beg, end);

    reacting_center.expandFill(idx + 1, 0);
    reacting_center[idx] = 0;
    cis_trans.registerBond(idx);

    updateEditRevision();
    return idx;
}

// ---- coordinates ----

Vec3f& BaseMolecule::getAtomXyz(int idx)
{
    return _xyz[idx];
}

// The atom must already exist, since the array is not grown here. Neither overload touches
// has_xyz, so a caller that fills in real coordinates sets that flag itself.
void BaseMolecule::setAtomXyz(int idx, float x, float y, float z)
{
    _xyz[idx].set(x, y, z);
    updateEditRevision();
}

void BaseMolecule::setAtomXyz(int idx, const Vec3f& v)
{
    _xyz[idx].copy(v);
    updateEditRevision();
}

void BaseMolecule::clearXyz()
{
    for (int i = vertexBegin(); i != vertexEnd(); i = vertexNext(i))
        setAtomXyz(i, 0, 0, 0);
    has_xyz = false;
}

namespace
{
    // Coordinates are floats; the threshold is compared in double.
    bool farFromZero(float value)
    {
        // The widening matters right at the limit: 0.001f is stored as roughly 0.00100000005, so a
        // coordinate of exactly that float counts as far from zero.
        return std::fabs(static_cast<double>(value)) > 0.001;
    }
}

// Judges by the stored numbers and does not look at has_xyz. An empty molecule, or a single atom
// placed at the origin, gives false.
bool BaseMolecule::hasCoord(BaseMolecule& mol)
{
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        const Vec3f& xyz = mol.getAtomXyz(i);
        if (farFromZero(xyz.x) || farFromZero(xyz.y) || farFromZero(xyz.z))
            return true;
    }
    return false;
}

bool BaseMolecule::hasZCoord(BaseMolecule& mol)
{
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (farFromZero(mol.getAtomXyz(i).z))
            return true;
    return false;
}

// Averages x and y and ignores z. Atoms at (0,0) and (2,4) sum to (2,4), which scaled by 0.5 gives
// (1,2). An empty list leaves (0,0), as the size test avoids a division by zero, and an atom
// listed twice weighs twice.
void BaseMolecule::getAtomsCenterPoint(const Array<int>& atoms, Vec2f& res)
{
    res.set(0, 0);
    for (int i = 0; i < atoms.size(); i++)
    {
        const Vec3f& xyz = getAtomXyz(atoms[i]);
        res.x += xyz.x;
        res.y += xyz.y;
    }
    if (atoms.size() > 0)
        res.scale(1.0f / atoms.size());
}

void BaseMolecule::getSGroupAtomsCenterPoint(SGroup& sgroup, Vec2f& res)
{
    getAtomsCenterPoint(sgroup.atoms, res);
}

// ---- bond directions ----

int BaseMolecule::getBondDirection(int idx) const
{
    // The array grows only as far as the highest bond given a direction, so an index beyond it
    // simply has no wedge.
    if (idx >= _bond_directions.size())
        return 0;
    return _bond_directions[idx];
}

void BaseMolecule::setBondDirection(int idx, int direction)
{
    _bond_directions.expandFill(idx + 1, 0);
    _bond_directions[idx] = direction;
}

int BaseMolecule::getBondDirection2(int from, int to) const
{
    int idx = findEdgeIndex(from, to);

    if (idx == -1)
        throw Error("getBondDirection2(): can not find bond");
    // For a bond stored as 3-5 with BOND_UP, asking from 3 to 5 returns 1 and asking from 5 to 3
    // returns 0. A zero therefore means either no wedge or the wrong end, while a missing bond
    // throws.
    if (getEdge(idx).beg != from)
        return 0;
    return getBondDirection(idx);
}

void BaseMolecule::clearBondDirections()
{
    _bond_directions.clear();
}

// ---- highlighting ----

namespace
{
    bool isMarked(const Array<int>& marks, int idx)
    {
        return idx < marks.size() && marks[idx] == 1;
    }

    // Sums the marks of the indices in walk order, up to the first index the
    // array does not reach.
    template <typename Walk> int countMarks(const Array<int>& marks, int begin, int end, Walk next)
    {
        int count = 0;
        for (int i = begin; i != end; i = next(i))
        {
            // Stopping here instead of skipping relies on the walk going through the indices in
            // ascending order: once one lies past the array, so do the rest. The marks are 0 or 1,
            // which makes their sum a count.
            if (i >= marks.size())
                break;
            count += marks[i];
        }
        return count;
    }
}

void BaseMolecule::highlightAtom(int idx)
{
    _highlighted_atoms.expandFill(idx + 1, 0);
    _highlighted_atoms[idx] = 1;
    updateEditRevision();
}

void BaseMolecule::highlightBond(int idx)
{
    _highlighted_bonds.expandFill(idx + 1, 0);
    _highlighted_bonds[idx] = 1;
    updateEditRevision();
}

void BaseMolecule::highlightAtoms(const Filter& filter)
{
    for (int i = vertexBegin(); i != vertexEnd(); i = vertexNext(i))
        if (filter.valid(i))
            highlightAtom(i);
    // Advances the revision even when the filter accepted nothing; highlightAtom() has already
    // advanced it once for each accepted atom.
    updateEditRevision();
}

void BaseMolecule::highlightBonds(const Filter& filter)
{
    for (int i = edgeBegin(); i != edgeEnd(); i = edgeNext(i))
        if (filter.valid(i))
            highlightBond(i);
    updateEditRevision();
}

void BaseMolecule::unhighlightAtom(int idx)
{
    // An index past the array was not highlighted to begin with, so there is nothing to clear and
    // the revision stays as it is.
    if (idx < _highlighted_atoms.size())
    {
        _highlighted_atoms[idx] = 0;
        updateEditRevision();
    }
}

void BaseMolecule::unhighlightBond(int idx)
{
    if (idx < _highlighted_bonds.size())
    {
        _highlighted_bonds[idx] = 0;
        updateEditRevision();
    }
}

void BaseMolecule::unhighlightAll()
{
    _highlighted_atoms.clear();
    _highlighted_bonds.clear();
    updateEditRevision();
}

bool BaseMolecule::isAtomHighlighted(int idx) const
{
    return isMarked(_highlighted_atoms, idx);
}

bool BaseMolecule::isBondHighlighted(int idx) const
{
    return isMarked(_highlighted_bonds, idx);
}

int BaseMolecule::countHighlightedAtoms() const
{
    return countMarks(_highlighted_atoms, vertexBegin(), vertexEnd(), [this](int i) { return vertexNext(i); });
}

int BaseMolecule::countHighlightedBonds() const
{
    return countMarks(_highlighted_bonds, edgeBegin(), edgeEnd(), [this](int i) { return edgeNext(i); });
}

bool BaseMolecule::hasHighlighting() const
{
    return countHighlightedAtoms() > 0 || countHighlightedBonds() > 0;
}

// Only adds marks; highlighting already present in this molecule stays. With entire set, every
// mapped atom and bond of sub is marked, otherwise just those highlighted in sub. The mapping must
// cover the whole index range of sub.
void BaseMolecule::highlightSubmolecule(BaseMolecule& sub, const int* mapping, bool entire)
{
    for (int i = sub.vertexBegin(); i != sub.vertexEnd(); i = sub.vertexNext(i))
        if (mapping[i] >= 0 && (entire || sub.isAtomHighlighted(i)))
            highlightAtom(mapping[i]);

    for (int i = sub.edgeBegin(); i != sub.edgeEnd(); i = sub.edgeNext(i))
    {
        if (!entire && !sub.isBondHighlighted(i))
            continue;

        const Edge& edge = sub.getEdge(i);
        int beg = mapping[edge.beg];
        int end = mapping[edge.end];
        if (beg < 0 || end < 0)
            continue;

        // Both ends may be mapped while this molecule has no bond between them; such a bond is
        // passed over without an error.
        int idx = findEdgeIndex(beg, end);
        if (idx >= 0)
            highlightBond(idx);
    }
}

// ---- codes and labels ----

int BaseMolecule::atomCode(int idx)
{
    if (isPseudoAtom(idx))
        return static_cast<int>(CRC32::get(getPseudoAtom(idx)));
    if (isTemplateAtom(idx))
        return static_cast<int>(CRC32::get(getTemplateAtom(idx)));
    if (isRSite(idx))
        return 0;
    return getAtomNumber(idx);
}

int BaseMolecule::bondCode(int idx)
{
    return getBondOrder(idx);
}

// Tries the kinds in a fixed order and returns at the first that fits: pseudo atom, template atom,
// R-site, plain element, query class, and at last "*" for whatever remains.
void BaseMolecule::getAtomSymbol(int idx, Array<char>& output)
{
    output.clear();

    if (isPseudoAtom(idx))
    {
        output.readString(getPseudoAtom(idx), true);
        return;
    }
    if (isTemplateAtom(idx))
    {
        output.readString(getTemplateAtom(idx), true);
        return;
    }
    if (isRSite(idx))
    {
        POOLED_LOCAL(Array<int>, rgroups_list);
        getAllowedRGroups(idx, rgroups_list);

        if (rgroups_list.size() == 0)
        {
            output.readString("R", true);
            return;
        }
        // Large enough for any 32-bit int: the letter, at most eleven characters for the number
        // and the terminating zero. An R-site allowing groups 1 and 3 comes out as "R1,R3".
        char label[24];
        for (int i = 0; i < rgroups_list.size(); i++)
        {
            if (i > 0)
                output.appendString(",", true);
            std::snprintf(label, sizeof(label), "R%d", rgroups_list[i]);
            output.appendString(label, true);
        }
        return;
    }

    int number = getAtomNumber(idx);
    if (number != -1)
    {
        output.readString(Element::toString(number), true);
        return;
    }
    // The order of the two tests matters, because the helper calls asQueryMolecule(), which throws
    // for a molecule that is not a query.
    if (isQueryMolecule() && _getQueryAtomSymbol(idx, output))
        return;
    output.readString("*", true);
}

// The label of a standard query class: A, X, Q, a list or a NOT-list.
bool BaseMolecule::_getQueryAtomSymbol(int idx, Array<char>& output)
{
    POOLED_LOCAL(Array<int>, list);
    int query_type = QueryMolecule::parseQueryAtom(asQueryMolecule(), idx, list);

    switch (query_type)
    {
    case QueryMolecule::QUERY_ATOM_A:
        output.readString("A", true);
        return true;
    case QueryMolecule::QUERY_ATOM_X:
        output.readString("X", true);
        return true;
    case QueryMolecule::QUERY_ATOM_Q:
        output.readString("Q", true);
        return true;
    case QueryMolecule::QUERY_ATOM_LIST:
    case QueryMolecule::QUERY_ATOM_NOTLIST:
        // Both list kinds share this code and differ only in the opening. Elements 6 and 7 give
        // "[C,N]" for a list and "NOT[C,N]" for its negation.
        output.readString(query_type == QueryMolecule::QUERY_ATOM_NOTLIST ? "NOT[" : "[", true);
        for (int i = 0; i < list.size(); i++)
        {
            if (i > 0)
                output.appendString(",", true);
            output.appendString(Element::toString(list[i]), true);
        }
        output.appendString("]", true);
        return true;
    default:
        // Nothing has been written at this point, so the caller is free to put its own fallback
        // label in.
        return false;
    }
}

// ---- chemistry ----

int BaseMolecule::getVacantPiOrbitals(int group, int charge, int radical, int conn, int* lonepairs_out)
{
    if (conn < 0)
        throw Error("invalid connectivity given: %d", conn);

    int orbitals;
    if (group == 1)
        orbitals = 1;
    else if (group == 2)
        orbitals = 2;
    else
        orbitals = 4;

    // A negative result means that the bonds, charge and radical electrons use more than the group
    // supplies, so no such state exists.
    int free_electrons = group - conn - charge - radical;
    if (free_electrons < 0)
        return -1;

    int lonepairs = free_electrons / 2;
    int implicit_radical = free_electrons % 2;

    // Each connection, lone pair and unpaired electron takes one orbital; an odd electron left
    // over counts as an implicit radical. Group 5 with five connections gives 4 - 5 = -1 and is
    // rejected below.
    int vacant = orbitals - conn - lonepairs - radical - implicit_radical;
    if (vacant < 0)
        return -1;

    if (lonepairs_out != nullptr)
        *lonepairs_out = lonepairs;
    return vacant;
}

bool BaseMolecule::isChrial()
{
    // At least one abs centre and nothing but abs and any centres.
    if (stereocenters.size() == 0)
        return false;
    return stereocenters.haveAllAbsAny() && stereocenters.haveAbs();
}

// Turns a failure of the virtual getter into the fallback value. Only errors derived from
// Exception are caught; anything else still reaches the caller.
int BaseMolecule::getAtomRadical_NoThrow(int idx, int fallback)
{
    try
    {
        return getAtomRadical(idx);
    }
    catch (Exception&)
    {
        return fallback;
    }
}

int BaseMolecule::getAtomValence_NoThrow(int idx, int fallback)
{
    try
    {
        return getAtomValence(idx);
    }
    catch (Exception&)
    {
        return fallback;
    }
}

bool BaseMolecule::possibleAtomTotalH(int idx, int hcount)
{
    if (hcount < getAtomMinH(idx))
        return false;

    // The maximum is tested for -1 before the comparison, since a plain comparison would reject
    // every count for an atom without an upper bound.
    int max_h = getAtomMaxH(idx);
    return max_h == -1 || max_h >= hcount;
}

// ---- fragment attachment points ----

int BaseMolecule::attachmentPointCount() const
{
    // This is the number of order slots, not of atoms: adding just one atom at order 3 makes it 3,
    // with orders 1 and 2 empty.
    return _attachment_points.size();
}

void BaseMolecule::addAttachmentPoint(int order, int atom_index)
{
    if (order < 1)
        throw Error("attachment point order %d no allowed (should start from 1)", order);

    _attachment_points.expand(order);
    _attachment_points[order - 1].push(atom_index);
    updateEditRevision();
}

// Callers can raise index from 0 until -1 comes back. The order must not exceed
// attachmentPointCount(), as only its lower bound is tested.
int BaseMolecule::getAttachmentPoint(int order, int index) const
{
    if (order < 1)
        throw Error("attachment point order %d no allowed (should start from 1)", order);

    const Array<int>& atoms = _attachment_points[order - 1];
    return index < atoms.size() ? atoms[index] : -1;
}

// Orders come out ascending and counted from 1, so an atom listed under orders 1 and 3 yields 1,
// 3.
void BaseMolecule::getAttachmentIndicesForAtom(int atom_idx, Array<int>& res) const
{
    res.clear();
    for (int order = 1; order <= _attachment_points.size(); order++)
    {
        const Array<int>& atoms = _attachment_points[order - 1];
        for (int i = 0; i < atoms.size(); i++)
            if (atoms[i] == atom_idx)
                res.push(order);
    }
}

void BaseMolecule::removeAttachmentPoints()
{
    _attachment_points.clear();
    updateEditRevision();
}

void BaseMolecule::removeAttachmentPointsFromAtom(int atom_index)
{
    // The last atom of a list takes the place of the removed one.
    for (int order = 0; order < _attachment_points.size(); order++)
    {
        Array<int>& atoms = _attachment_points[order];
        int pos = atoms.find(atom_index);
        if (pos == -1)
            continue;
        if (pos != atoms.size() - 1)
            atoms[pos] = atoms.top();
        // The list itself stays even when this empties it, so the higher orders keep their
        // numbers.
        atoms.pop();
    }
    updateEditRevision();
}

// ---- R-sites ----

void BaseMolecule::setRSiteAttachmentOrder(int atom_idx, int att_atom_idx, int order)
{
    _rsite_attachment_orders.expand(atom_idx + 1);

    Array<int>& orders = _rsite_attachment_orders[atom_idx];
    // Orders may be set in any sequence; skipped ones hold -1. Setting order 2 first on a fresh
    // site gives -1, -1, atom, and a later call fills the gaps. Setting the same order again
    // replaces its atom.
    orders.expandFill(order + 1, -1);
    orders[order] = att_atom_idx;
    updateEditRevision();
}

// Unset orders read as -1 whether the site has no list, its list is too short, or the entry is a
// gap.
int BaseMolecule::getRSiteAttachmentPointByOrder(int idx, int order) const
{
    if (idx >= _rsite_attachment_orders.size())
        return -1;

    const Array<int>& orders = _rsite_attachment_orders[idx];
    if (order >= orders.size())
        return -1;
    return orders[order];
}

void BaseMolecule::getAllowedRGroups(int atom_idx, Array<int>& rgroup_list)
{
    rgroup_list.clear();

    unsigned int bits = getRSiteBits(atom_idx);
    // The shift brings bit k-1 to the lowest place, and the loop ends once no bits remain. Bits
    // 1010 in binary give groups 2 and 4, in ascending order.
    for (int k = 1; bits != 0; k++, bits >>= 1)
        if (bits & 1u)
            rgroup_list.push(k);
}

int BaseMolecule::getSingleAllowedRGroup(int atom_idx)
{
    unsigned int bits = getRSiteBits(atom_idx);

    // This test must precede the search below, which would shift forever on a value without a set
    // bit.
    if (bits == 0)
        throw Error("getSingleAllowedRGroup(): no r-groups defined on atom #%d", atom_idx);

    int k = 1;
    for (; (bits & 1u) == 0; k++)
        bits >>= 1;
    // The lowest set bit now stands at the bottom, so anything other than 1 means a further group.
    // Bits 100 end as 1 with k = 3; bits 110 become 11 after one shift and throw.
    if (bits != 1u)
        throw Error("getSingleAllowedRGroup(): multiple r-groups defined on atom #%d", atom_idx);
    return k;
}

int BaseMolecule::countRSites()
{
    int count = 0;
    for (int i = vertexBegin(); i != vertexEnd(); i = vertexNext(i))
        if (isRSite(i))
            count++;
    return count;
}

// ---- template-atom attachment points ----

void BaseMolecule::setTemplateAtomAttachmentOrder(int atom_idx, int att_atom_idx, const char* att_id)
{
    // Each call adds a record and does not look for an existing one with the same atoms or name.
    // The name keeps its terminating zero, which the lookups by id count on.
    int slot = template_att_points.add();
    TemplateAttPoint& record = template_att_points.at(slot);

    record.template_atom = atom_idx;
    record.attached_atom = att_atom_idx;
    record.name.readString(att_id, true);
    updateEditRevision();
}

int BaseMolecule::_countTemplateRecords(int atom_idx) const
{
    int count = 0;
    for (int i = template_att_points.begin(); i != template_att_points.end(); i = template_att_points.next(i))
        if (template_att_points.at(i).template_atom == atom_idx)
            count++;
    return count;
}

// Here k counts only the records of this atom, from 0. If the slots hold template atoms 7, 9, 7,
// then k = 1 for atom 7 finds the third slot. The position is not a stable id, as it depends on
// which records exist.
int BaseMolecule::_findTemplateRecord(int atom_idx, int k) const
{
    for (int i = template_att_points.begin(); i != template_att_points.end(); i = template_att_points.next(i))
    {
        if (template_att_points.at(i).template_atom != atom_idx)
            continue;
        if (k == 0)
            return i;
        k--;
    }
    return -1;
}

int BaseMolecule::getTemplateAtomAttachmentPointsCount(int atom_idx) const
{
    return _countTemplateRecords(atom_idx);
}

// An order past the last record gives -1 here, while getTemplateAtomAttachmentPointId() throws for
// it.
int BaseMolecule::getTemplateAtomAttachmentPoint(int atom_idx, int order) const
{
    int slot = _findTemplateRecord(atom_idx, order);
    return slot == -1 ? -1 : template_att_points.at(slot).attached_atom;
}

void BaseMolecule::getTemplateAtomAttachmentPointId(int atom_idx, int order, Array<char>& id) const
{
    int slot = _findTemplateRecord(atom_idx, order);
    if (slot == -1)
        throw Error("attachment point order %d is out of range (%d)", order, _countTemplateRecords(atom_idx));
    id.copy(template_att_points.at(slot).name);
}

// Returns the attached atom of the first match in slot order, or -1 if the atom has no point of
// that name.
int BaseMolecule::getTemplateAtomAttachmentPointById(int atom_idx, const Array<char>& att_id) const
{
    for (int i = template_att_points.begin(); i != template_att_points.end(); i = template_att_points.next(i))
    {
        const TemplateAttPoint& record = template_att_points.at(i);
        if (record.template_atom == atom_idx && record.name.memcmp(att_id) == 0)
            return record.attached_atom;
    }
    return -1;
}

void BaseMolecule::_flipTemplateAtomAttachmentPoint(int idx, int atom_from, const Array<char>& att_id, int atom_to)
{
    for (int i = template_att_points.begin(); i != template_att_points.end(); i = template_att_points.next(i))
    {
        TemplateAttPoint& record = template_att_points.at(i);
        // All three fields must agree. The name is needed because the same neighbour can be
        // recorded under several names, and only the connection asked for may move to atom_to. No
        // match leaves the records unchanged.
        if (record.template_atom == idx && record.attached_atom == atom_from && record.name.memcmp(att_id) == 0)
            record.attached_atom = atom_to;
    }
}

} // namespace tarvic
