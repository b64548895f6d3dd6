// MoleculeCisTrans: eligibility and substituent order of stereo double bonds,
// parities from coordinates and SMILES directions, mapping and matching of
// parities, and the updates the molecule runs around its structural edits.
#include "molecule/molecule_cis_trans.h"

#include <cmath>
#include <utility>

#include "graph/filter.h"
#include "math/vec3f.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

MoleculeCisTrans::MoleculeCisTrans(BaseMolecule& owner) : _molecule(&owner)
{
}

void MoleculeCisTrans::clear()
{
    _bonds.clear();
}

// True as soon as entries are held, even when all their parities are 0; count() tells how many
// bonds really carry stereo.
bool MoleculeCisTrans::exists() const
{
    return _bonds.size() > 0;
}

int MoleculeCisTrans::count() const
{
    int res = 0;
    for (int i = 0; i < _bonds.size(); i++)
        if (_bonds[i].parity != 0)
            res++;
    return res;
}

// The entry at idx ends with parity 0 and no ignored flag, whether it is new or old, so a call on
// a stereo bond erases its stereo. An old entry keeps its substituents.
void MoleculeCisTrans::registerBond(int idx)
{
    // New entries carry no stereo; their substituent slots mean nothing
    // until an operation fills them, -1 just keeps them defined.
    while (_bonds.size() <= idx)
    {
        _Bond& entry = _bonds.push();
        entry.parity = 0;
        entry.ignored = 0;
        for (int& s : entry.substituents)
            s = -1;
    }
    _bonds[idx].parity = 0;
    _bonds[idx].ignored = 0;
}

// The array is sized by edgeEnd() and not by a number of edges, because entries are addressed by
// edge index and the indices can have gaps. Registering the last index creates the entries before
// it; a molecule without edges leaves the array empty.
void MoleculeCisTrans::_resetToEdgeRange()
{
    _bonds.clear();
    int range = _getMolecule().edgeEnd();
    if (range > 0)
        registerBond(range - 1);
}

// Writes the parity alone. It says something just in relation to the order of the substituent
// slots, so the caller must see that those are filled to match.
void MoleculeCisTrans::setParity(int bond_idx, int parity)
{
    if (bond_idx >= _bonds.size())
        registerBond(bond_idx);
    _bonds[bond_idx].parity = parity;
}

// An index outside the array, -1 included, reads as "no stereo". isAutomorphism and
// getMappingParitySign depend on this when they pass on the -1 of an edge that was not found.
int MoleculeCisTrans::getParity(int bond_idx) const
{
    if (bond_idx < 0 || bond_idx >= _bonds.size())
        return 0;
    return _bonds[bond_idx].parity;
}

// The flag makes restoreSubstituents pass over the bond. A later setParity does not lift it, while
// registerBond and add do.
void MoleculeCisTrans::ignore(int bond_idx)
{
    if (bond_idx >= _bonds.size())
        registerBond(bond_idx);
    _bonds[bond_idx].parity = 0;
    _bonds[bond_idx].ignored = 1;
}

bool MoleculeCisTrans::isIgnored(int bond_idx) const
{
    if (bond_idx < 0 || bond_idx >= _bonds.size())
        return false;
    return _bonds[bond_idx].ignored == 1;
}

// Slots 0 and 1 belong to the edge's begin atom, 2 and 3 to its end atom. The parity compares
// slots 0 and 2: CIS puts them on the same side of the axis, TRANS on opposite sides. After
// sorting, each pair has its lower atom index first and -1, an absent neighbour, last.
const int* MoleculeCisTrans::getSubstituents(int bond_idx) const
{
    return _bonds.at(bond_idx).substituents;
}

// The slots are stored in the order given, without sorting, so the parity must refer to that very
// order. registerBond has to come first, since it would wipe a parity already set.
void MoleculeCisTrans::add(int bond_idx, const int substituents[4], int parity)
{
    registerBond(bond_idx);
    setParity(bond_idx, parity);
    for (int i = 0; i < 4; i++)
        _bonds[bond_idx].substituents[i] = substituents[i];
}

// A hydrogen with an isotope label can be told from a plain one, so it counts as a substituent of
// its own.
bool MoleculeCisTrans::_pureH(BaseMolecule& mol, int idx)
{
    return mol.getAtomNumber(idx) == 1 && mol.getAtomIsotope(idx) == 0;
}

// The slots are filled in neighbour order, not sorted, so callers that store them go on to
// sortSubstituents. A refusal can come before the slots are touched or after they are filled; on
// false their contents must not be used.
bool MoleculeCisTrans::isGeomStereoBond(BaseMolecule& mol, int bond_idx, int* substituents, bool have_xyz)
{
    int local[4];
    int* subst = substituents != nullptr ? substituents : local;

    if (!mol.possibleBondOrder(bond_idx, 2))
        return false;

    const Edge& edge = mol.getEdge(bond_idx);
    // Carbon, nitrogen, silicon and germanium. For a query atom it is enough that one of them is
    // possible.
    static const int elements[4] = {6, 7, 14, 32};
    for (int end : {edge.beg, edge.end})
    {
        bool possible = false;
        for (int number : elements)
            if (mol.possibleAtomNumber(end, number))
            {
                possible = true;
                break;
            }
        if (!possible)
            return false;
    }

    if (mol.isRSite(edge.beg) || mol.isRSite(edge.end))
        return false;

    const Vertex& beg = mol.getVertex(edge.beg);
    const Vertex& end = mol.getVertex(edge.end);
    // The degree includes the double bond itself, so 2 or 3 means one or two substituents, which
    // is what the two slots of a side can hold. It also ensures that slots 0 and 2 get filled
    // below.
    if (beg.degree() < 2 || beg.degree() > 3 || end.degree() < 2 || end.degree() > 3)
        return false;

    for (int i = 0; i < 4; i++)
        subst[i] = -1;

    const Vertex* sides[2] = {&beg, &end};
    for (int side = 0; side < 2; side++)
    {
        const Vertex& vertex = *sides[side];
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int nei_edge = vertex.neiEdge(i);
            if (nei_edge == bond_idx)
                continue;
            // A second double bond at either end, as in the allene C=C=C, rules the bond out.
            if (!mol.possibleBondOrder(nei_edge, 1) && !mol.possibleBondOrder(nei_edge, 4))
                return false;
            int* slots = subst + 2 * side;
            if (slots[0] == -1)
                slots[0] = vertex.neiVertex(i);
            else
                slots[1] = vertex.neiVertex(i);
        }
    }

    // A neighbour shared by both ends: a three-membered ring.
    for (int i = 0; i < 2; i++)
        if (subst[i] != -1 && (subst[i] == subst[2] || subst[i] == subst[3]))
            return false;

    if (have_xyz)
    {
        // Two neighbours of one end must lie on opposite sides of the axis, so an undecided 0
        // refuses the bond just as 1 does. _sameside measures the second neighbour from the far
        // end, but that moves the vector along the axis only and keeps the sign of its
        // perpendicular part.
        if (subst[1] != -1 && _sameside(mol, edge.beg, edge.end, subst[0], subst[1]) != -1)
            return false;
        if (_sameline(mol, edge.beg, edge.end, subst[0]))
            return false;
        if (subst[3] != -1 && _sameside(mol, edge.beg, edge.end, subst[2], subst[3]) != -1)
            return false;
        if (_sameline(mol, edge.beg, edge.end, subst[2]))
            return false;
    }
    return true;
}

// In a molecule the absent slot of a side is an implicit hydrogen, unless
// the side's atom is an uncharged nitrogen, whose lone pair takes the slot.
bool MoleculeCisTrans::_sideCountsAsHydrogen(BaseMolecule& mol, const int* side, int slot, bool query)
{
    if (side[slot] != -1)
        return _pureH(mol, side[slot]);
    // A query leaves the absent neighbour open, so nothing may be assumed about it.
    if (query)
        return false;

    int present = side[1 - slot];
    const Vertex& vertex = mol.getVertex(present);
    if (vertex.degree() > 0)
    {
        // The first neighbour stands for the side's own atom. That holds where it matters: the
        // result counts in sortSubstituents only if the present substituent is itself a plain
        // hydrogen, whose neighbour is that atom. For other substituents the check of their own
        // slot already says no.
        int nei = vertex.neiVertex(vertex.neiBegin());
        if (mol.getAtomNumber(nei) == 7 && mol.getAtomCharge(nei) == 0)
            return false;
    }
    return true;
}

// Brings each side into the stored order, and reports whether the parity must flip because an odd
// number of sides was swapped. For {7, 3, -1, 5} both sides swap to {3, 7, 5, -1}, so the two
// flips cancel and the result is false. On refusal neither the slots nor parity_changed are
// written.
bool MoleculeCisTrans::sortSubstituents(BaseMolecule& mol, int* substituents, bool* parity_changed)
{
    // This check must precede the hydrogen test, which looks up the other slot's atom when one
    // slot is -1.
    if (substituents[0] == -1 && substituents[1] == -1)
        return false;
    if (substituents[2] == -1 && substituents[3] == -1)
        return false;

    bool query = mol.isQueryMolecule();
    for (int side = 0; side < 2; side++)
    {
        const int* slots = substituents + 2 * side;
        // Two hydrogens on one end, explicit or implied, are interchangeable, so the end has no
        // stereo. With an uncharged nitrogen, one hydrogen beside the lone pair still leaves two
        // different places.
        if (_sideCountsAsHydrogen(mol, slots, 0, query) && _sideCountsAsHydrogen(mol, slots, 1, query))
            return false;
    }

    bool swapped = false;
    for (int side = 0; side < 2; side++)
    {
        int* slots = substituents + 2 * side;
        if (slots[1] != -1 && (slots[0] == -1 || slots[1] < slots[0]))
        {
            std::swap(slots[0], slots[1]);
            swapped = !swapped;
        }
    }
    if (parity_changed != nullptr)
        *parity_changed = swapped;
    return true;
}

// Returns 1 for the same side of the beg-end axis, -1 for opposite sides and 0 when the points do
// not decide it.
int MoleculeCisTrans::sameside(const Vec3f& beg, const Vec3f& end, const Vec3f& nei_beg, const Vec3f& nei_end)
{
    Vec3f norm, norm_cross;
    Vec3f diff, norm_beg, norm_end;

    diff.diff(beg, end);
    norm_beg.diff(nei_beg, beg);

    // The part of nei_beg's bond perpendicular to the axis.
    norm_cross.cross(diff, norm_beg);
    // With axis d and bond n this is (d x n) x d = n|d|² - d(d·n). As d enters twice, the
    // direction in which the axis is taken does not matter.
    norm.cross(norm_cross, diff);
    if (!norm.normalize())
        return 0;

    norm_end.diff(nei_end, end);
    if (!norm_beg.normalize() || !norm_end.normalize())
        return 0;

    // The single-precision threshold, compared in double precision.
    const double min_projection = 0.1f;
    // Both vectors have unit length, so each product is the sine of an angle to the axis, and 0.1
    // cuts off bonds within about 5.7 degrees of it. prod_beg is positive by construction, so the
    // sign of prod_end gives the answer.
    double prod_beg = Vec3f::dot(norm_beg, norm);
    double prod_end = Vec3f::dot(norm_end, norm);
    if (std::fabs(prod_beg) < min_projection || std::fabs(prod_end) < min_projection)
        return 0;
    return prod_beg * prod_end > 0 ? 1 : -1;
}

// A pair of coinciding points counts as collinear, so callers treat it as unusable geometry.
bool MoleculeCisTrans::sameline(const Vec3f& beg, const Vec3f& end, const Vec3f& nei_beg)
{
    Vec3f norm_diff, norm_beg, cross;

    norm_diff.diff(beg, end);
    if (!norm_diff.normalize())
        return true;
    norm_beg.diff(nei_beg, beg);
    if (!norm_beg.normalize())
        return true;

    cross.cross(norm_diff, norm_beg);
    // The squared length is the squared sine of the angle, so 0.01 means a sine of 0.1, the same
    // limit of about 5.7 degrees as in sameside.
    return cross.lengthSqr() < 0.01f;
}

int MoleculeCisTrans::_sameside(BaseMolecule& mol, int i_beg, int i_end, int i_nei_beg, int i_nei_end)
{
    return sameside(mol.getAtomXyz(i_beg), mol.getAtomXyz(i_end), mol.getAtomXyz(i_nei_beg), mol.getAtomXyz(i_nei_end));
}

bool MoleculeCisTrans::_sameline(BaseMolecule& mol, int i_beg, int i_end, int i_nei_beg)
{
    return sameline(mol.getAtomXyz(i_beg), mol.getAtomXyz(i_end), mol.getAtomXyz(i_nei_beg));
}

// Derives all parities anew from the coordinates; parities, flags and slots held before are lost.
// Bonds marked in exclude_bonds are flagged as ignored instead of being examined.
void MoleculeCisTrans::build(const int* exclude_bonds)
{
    BaseMolecule& mol = _getMolecule();
    _resetToEdgeRange();

    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
    {
        _Bond& entry = _bonds[i];
        entry.parity = 0;
        entry.ignored = 0;

        if (exclude_bonds != nullptr && exclude_bonds[i] != 0)
        {
            entry.ignored = 1;
            continue;
        }
        if (!isGeomStereoBond(mol, i, entry.substituents, true))
            continue;
        // Sorting must come before the geometry check below: it fixes which neighbours the parity
        // refers to and ensures that slots 0 and 2 hold atoms.
        if (!sortSubstituents(mol, entry.substituents, nullptr))
            continue;

        const Edge& edge = mol.getEdge(i);
        int side = _sameside(mol, edge.beg, edge.end, entry.substituents[0], entry.substituents[2]);
        // An undecided 0 leaves the parity at 0.
        if (side == 1)
            entry.parity = CIS;
        else if (side == -1)
            entry.parity = TRANS;
    }
}

// The direction of the bond atom-nei as seen from atom: the SMILES direction
// is written after the bond's begin atom.
int MoleculeCisTrans::_directionSeenFrom(int atom, int nei, const int* dirs)
{
    if (nei == -1)
        return 0;
    BaseMolecule& mol = _getMolecule();
    int bond = mol.findEdgeIndex(atom, nei);
    int dir = dirs[bond];
    if (dir != 1 && dir != 2)
        return 0;
    // Seen from the other end the mark reverses, and 3 - dir exchanges 1 and 2.
    return mol.getEdge(bond).beg == atom ? dir : 3 - dir;
}

// In F/C=C/F both bonds carry the same mark m. The first begins at F, so from its carbon it reads
// 3 - m, while the second begins at its carbon and reads m. They differ, which gives TRANS.
void MoleculeCisTrans::buildFromSmiles(const int* dirs)
{
    BaseMolecule& mol = _getMolecule();
    _resetToEdgeRange();

    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
    {
        if (!registerBondAndSubstituents(i))
            continue;

        int subst[4];
        getSubstituents_All(i, subst);
        const Edge& edge = mol.getEdge(i);

        int d0 = _directionSeenFrom(edge.beg, subst[0], dirs);
        int d1 = _directionSeenFrom(edge.beg, subst[1], dirs);
        int e0 = _directionSeenFrom(edge.end, subst[2], dirs);
        int e1 = _directionSeenFrom(edge.end, subst[3], dirs);

        // Contradictory marks on one side, or a side without marks.
        if ((d0 != 0 && d0 == d1) || (e0 != 0 && e0 == e1))
            continue;
        if ((d0 == 0 && d1 == 0) || (e0 == 0 && e1 == 0))
            continue;

        // The parity needs the direction of slot 0. The two neighbours of an end point opposite
        // ways, so a mark on slot 1 gives slot 0 the reverse; if both are marked, this repeats the
        // value d0 already has.
        if (d1 != 0)
            d0 = 3 - d1;
        if (e1 != 0)
            e0 = 3 - e1;
        _bonds[i].parity = d0 == e0 ? CIS : TRANS;
    }
}

// Tells whether the mapping keeps (1) or reverses (-1) the order of one side's two atoms; 0 means
// neither is mapped. For atoms 3 and 7 mapped to 9 and 4, 3 < 7 but 9 > 4, so the result is -1.
int MoleculeCisTrans::_getPairParity(int v1, int v2, const int* mapping, bool sort)
{
    bool mapped1 = v1 >= 0 && mapping[v1] >= 0;
    bool mapped2 = v2 >= 0 && mapping[v2] >= 0;
    if (!mapped1 && !mapped2)
        return 0;
    // With the first atom gone, re-sorting would move the second into its place, which is a
    // reversal. Without sorting, the slots stay where they are.
    if (!mapped1)
        return sort ? -1 : 1;
    if (!mapped2)
        return 1;
    return (mapping[v1] < mapping[v2]) == (v1 < v2) ? 1 : -1;
}

int MoleculeCisTrans::applyMapping(int parity, const int* substituents, const int* mapping, bool sort)
{
    if (parity == 0)
        return 0;
    int p1 = _getPairParity(substituents[0], substituents[1], mapping, sort);
    int p2 = _getPairParity(substituents[2], substituents[3], mapping, sort);
    if (p1 == 0 || p2 == 0)
        return 0;
    // One reversed side turns CIS into TRANS and back, while two reversals cancel.
    return p1 * p2 > 0 ? parity : 3 - parity;
}

int MoleculeCisTrans::applyMapping(int bond_idx, const int* mapping, bool sort) const
{
    int parity = getParity(bond_idx);
    // Returning here also keeps an index outside the array from reaching getSubstituents.
    if (parity == 0)
        return 0;
    return applyMapping(parity, getSubstituents(bond_idx), mapping, sort);
}

// Returns 1 if the mapped query bond has the target's configuration, -1 if the opposite one, -2 if
// the query has stereo and the target bond none, and 0 if there is nothing to compare.
int MoleculeCisTrans::getMappingParitySign(BaseMolecule& query, BaseMolecule& target, int bond_idx, const int* mapping)
{
    int query_parity = query.cis_trans.getParity(bond_idx);
    int target_edge = Graph::findMappedEdge(query, target, bond_idx, mapping);
    int target_parity = target.cis_trans.getParity(target_edge);

    if (target_parity == 0)
        return query_parity != 0 ? -2 : 0;

    const int* query_subst = query.cis_trans.getSubstituents(bond_idx);
    int mapped[4];
    for (int i = 0; i < 4; i++)
        mapped[i] = query_subst[i] < 0 ? -1 : mapping[query_subst[i]];
    for (int& m : mapped)
        if (m < 0)
            m = -1;

    // One substituent per side: the first slot, else the second, which
    // stands on the other side of the bond.
    int parity_count = 0;
    int sides[2];
    for (int side = 0; side < 2; side++)
    {
        sides[side] = mapped[2 * side];
        if (sides[side] == -1)
        {
            sides[side] = mapped[2 * side + 1];
            parity_count++;
        }
        if (sides[side] == -1)
            return 0;
    }

    const int* target_subst = target.cis_trans.getSubstituents(target_edge);
    for (int atom : sides)
    {
        // Only the place within a side counts, so it does not matter if the mapping exchanges the
        // ends of the bond.
        int k = 0;
        while (k < 4 && target_subst[k] != atom)
            k++;
        if (k == 4)
            throw Error("Internal error in MoleculeCisTrans::getMappingParitySign: mapping is invalid");
        if (k % 2 == 1)
            parity_count++;
    }

    if (query_parity == TRANS)
        parity_count++;
    if (target_parity == TRANS)
        parity_count++;
    // Each count is one change of side, so an even total means agreement. Take a CIS query with
    // slots mapped to {10, -1, 12, -1} and a TRANS target with {8, 10, 12, -1}: atom 10 in slot 1
    // counts one, TRANS counts one, and the total of 2 gives 1. Indeed 8 is opposite 12, so 10 is
    // beside it.
    return parity_count % 2 == 0 ? 1 : -1;
}

// Bonds without the stereo-care flag are not compared. A sign of 0, where a side has no mapped
// substituent, passes.
bool MoleculeCisTrans::checkSub(BaseMolecule& query, BaseMolecule& target, const int* mapping)
{
    for (int i = query.edgeBegin(); i != query.edgeEnd(); i = query.edgeNext(i))
    {
        if (!query.bondStereoCare(i))
            continue;
        if (query.cis_trans.getParity(i) == 0)
            throw Error("bond #%d has stereo-care flag, but is not cis-trans bond", i);
        if (getMappingParitySign(query, target, i, mapping) < 0)
            return false;
    }
    return true;
}

bool MoleculeCisTrans::isAutomorphism(BaseMolecule& mol, const Array<int>& mapping, const Filter* edge_filter)
{
    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
    {
        if (edge_filter != nullptr && !edge_filter->valid(i))
            continue;

        const Edge& edge = mol.getEdge(i);
        int parity = mol.cis_trans.getParity(i);
        // An expected 0 is compared too, so a bond without stereo may not land on a stereo bond.
        int expected = parity == 0 ? 0 : applyMapping(parity, mol.cis_trans.getSubstituents(i), mapping.ptr(), false);

        int beg = mapping[edge.beg];
        int end = mapping[edge.end];
        int image = (beg < 0 || end < 0) ? -1 : mol.findEdgeIndex(beg, end);
        if (expected != mol.cis_trans.getParity(image))
            return false;
    }
    return true;
}

void MoleculeCisTrans::_fillAtomExplicitHydrogens(int atom_idx, int subst[2])
{
    BaseMolecule& mol = _getMolecule();
    const Vertex& vertex = mol.getVertex(atom_idx);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int nei = vertex.neiVertex(i);
        if (!_pureH(mol, nei))
            continue;
        if (subst[0] == nei && subst[1] == nei)
            throw Error("internal error in _fillAtomExplicitHydrogens");
        // A hydrogen already in slot 0 stays there; any other goes to slot 1, the place an absent
        // neighbour has after sorting.
        if (subst[0] != nei)
            subst[1] = nei;
    }
}

// Works on the caller's array, so the stored slots remain as they are.
void MoleculeCisTrans::getSubstituents_All(int bond_idx, int subst[4])
{
    const int* stored = getSubstituents(bond_idx);
    for (int i = 0; i < 4; i++)
        subst[i] = stored[i];

    const Edge& edge = _getMolecule().getEdge(bond_idx);
    _fillAtomExplicitHydrogens(edge.beg, subst);
    _fillAtomExplicitHydrogens(edge.end, subst + 2);
}

// Clears the bond's parity and flag before filling the slots. True means that the bond can carry
// stereo; the parity itself is left for the caller to set.
bool MoleculeCisTrans::registerBondAndSubstituents(int idx)
{
    BaseMolecule& mol = _getMolecule();
    registerBond(idx);
    // Taken after registerBond, which may grow the array and so move its entries.
    int* subst = _bonds[idx].substituents;
    if (!isGeomStereoBond(mol, idx, subst, false))
        return false;
    return sortSubstituents(mol, subst, nullptr);
}

// Recomputes the slots from the present neighbours. Keeping the parity is right as long as the
// same neighbour still comes first on each side.
void MoleculeCisTrans::restoreSubstituents(int bond_idx)
{
    BaseMolecule& mol = _getMolecule();
    _Bond& entry = _bonds.at(bond_idx);
    if (entry.ignored)
        return;
    // The parity refers to the sorted order and is kept.
    if (!isGeomStereoBond(mol, bond_idx, entry.substituents, false))
        throw Error("restoreSubstituents(): not a cis-trans bond");
    if (!sortSubstituents(mol, entry.substituents, nullptr))
        throw Error("can't sort restored substituents");
}

// The new hydrogen takes the empty second slot of its side. The parity refers to slots 0 and 2, so
// it stays valid without sorting.
void MoleculeCisTrans::registerUnfoldedHydrogen(int atom_idx, int added_hydrogen)
{
    BaseMolecule& mol = _getMolecule();
    const Vertex& vertex = mol.getVertex(atom_idx);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int bond = vertex.neiEdge(i);
        if (getParity(bond) == 0)
            continue;
        int* subst = _bonds[bond].substituents;
        const Edge& edge = mol.getEdge(bond);
        if (edge.beg == atom_idx && subst[1] == -1)
            subst[1] = added_hydrogen;
        else if (edge.end == atom_idx && subst[3] == -1)
            subst[3] = added_hydrogen;
    }
}

bool MoleculeCisTrans::convertableToImplicitHydrogen(int idx)
{
    BaseMolecule& mol = _getMolecule();
    const Vertex& hydrogen = mol.getVertex(idx);
    if (hydrogen.degree() == 0)
        return true;

    int nei = hydrogen.neiVertex(hydrogen.neiBegin());
    const Vertex& vertex = mol.getVertex(nei);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int bond = vertex.neiEdge(i);
        if (mol.getBondOrder(bond) != 2)
            continue;
        if (getParity(bond) == 0)
            return true;
        // The hydrogen is the only substituent of a stereo double bond end.
        return vertex.degree() != 2;
    }
    return true;
}

// Passing no slots and no coordinates makes this a check of the graph alone: the stored
// substituents are not overwritten, and a poor drawing does not cost a bond its parity.
void MoleculeCisTrans::validate()
{
    BaseMolecule& mol = _getMolecule();
    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
        if (getParity(i) != 0 && !isGeomStereoBond(mol, i, nullptr, false))
            setParity(i, 0);
}

void MoleculeCisTrans::buildOnSubmolecule(BaseMolecule& super, const int* mapping, const Array<int>* super_bonds)
{
    if (!super.cis_trans.exists())
        return;

    BaseMolecule& mol = _getMolecule();
    int range = mol.edgeEnd();
    // Entries are added without a reset, because this molecule may already hold stereo for other
    // bonds.
    while (_bonds.size() < range)
    {
        _Bond& entry = _bonds.push();
        entry.parity = 0;
        entry.ignored = 0;
        for (int& s : entry.substituents)
            s = -1;
    }

    if (super_bonds != nullptr)
    {
        // Bonds with an unmapped end have no image: the walk below skips them.
        for (int i = 0; i < super_bonds->size(); i++)
        {
            int bond = super_bonds->at(i);
            int image = Graph::findMappedEdge(super, mol, bond, mapping);
            if (image != -1)
                _buildBondOnSubmolecule(super, bond, image, mapping);
        }
        return;
    }
    for (int i = super.edgeBegin(); i != super.edgeEnd(); i = super.edgeNext(i))
    {
        int image = Graph::findMappedEdge(super, mol, i, mapping);
        if (image != -1)
            _buildBondOnSubmolecule(super, i, image, mapping);
    }
}

// mapping gives -1 for atoms that go away. A stereo bond that keeps both ends has its slots
// rebuilt from the surviving neighbours.
void MoleculeCisTrans::removeAtoms(const int* mapping)
{
    BaseMolecule& mol = _getMolecule();
    if (!exists())
        return;
    int range = mol.edgeEnd();
    while (_bonds.size() < range)
    {
        _Bond& entry = _bonds.push();
        entry.parity = 0;
        entry.ignored = 0;
        for (int& s : entry.substituents)
            s = -1;
    }

    // A kept bond maps onto itself; one without parity would only get its
    // own ignored flag and parity 0 back.
    for (int i = 0; i < range; i++)
    {
        if (_bonds[i].parity == 0 || !mol.hasEdge(i))
            continue;
        const Edge& edge = mol.getEdge(i);
        if (mapping[edge.beg] != -1 && mapping[edge.end] != -1)
            _buildBondOnSubmolecule(mol, i, i, mapping);
    }
}

// Both callers extend _bonds over the edge range first, so image has an entry. With slots {3, 7,
// 5, -1}, CIS and atom 3 lost, the rest sorts from {-1, 7, 5, -1} to {7, -1, 5, -1}. That is one
// swap, so the parity becomes TRANS: 7 lay opposite 3 and therefore opposite 5.
void MoleculeCisTrans::_buildBondOnSubmolecule(BaseMolecule& super, int bond, int image, const int* mapping)
{
    BaseMolecule& mol = _getMolecule();

    // Read the source entry before writing: the source may be this
    // molecule itself.
    int parity = super.cis_trans.getParity(bond);
    int ignored = super.cis_trans.isIgnored(bond) ? 1 : 0;
    int subst[4] = {-1, -1, -1, -1};
    if (parity != 0)
    {
        const int* source = super.cis_trans.getSubstituents(bond);
        for (int k = 0; k < 4; k++)
            subst[k] = (source[k] < 0 || mapping[source[k]] < 0) ? -1 : mapping[source[k]];
    }

    _Bond& entry = _bonds[image];
    entry.ignored = ignored;
    entry.parity = 0;
    if (parity == 0)
        return;

    bool swapped = false;
    // The slots already hold this molecule's atom numbers, as sorting looks atoms up in it. A side
    // left empty or with two hydrogens ends the stereo, and the parity stays 0.
    if (!sortSubstituents(mol, subst, &swapped))
        return;
    for (int k = 0; k < 4; k++)
        entry.substituents[k] = subst[k];
    entry.parity = swapped ? 3 - parity : parity;
}

// Updates the slots for a bond that moves from atom_parent–atom_from to atom_parent–atom_to. It
// has to run while the old bond still exists. A replaced atom's slot passes to its successor
// without sorting, so parities stay as they are.
void MoleculeCisTrans::flipBond(int atom_parent, int atom_from, int atom_to)
{
    BaseMolecule& mol = _getMolecule();
    if (mol.findEdgeIndex(atom_parent, atom_from) == -1)
        throw Error("bond flipping attempt for nonexisting bond. ");

    // Replaces the first slot holding `from` by `to` in every stereo bond at
    // `atom`.
    auto replaceAt = [&](int atom, int from, int to) {
        const Vertex& vertex = mol.getVertex(atom);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int bond = vertex.neiEdge(i);
            if (getParity(bond) == 0)
                continue;
            int* subst = _bonds[bond].substituents;
            for (int k = 0; k < 4; k++)
                if (subst[k] == from)
                {
                    subst[k] = to;
                    break;
                }
        }
    };
    replaceAt(atom_parent, atom_from, atom_to);
    replaceAt(atom_from, atom_parent, atom_to);

    const Vertex& vertex = mol.getVertex(atom_to);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int bond = vertex.neiEdge(i);
        if (getParity(bond) == 0)
            continue;
        int* subst = _bonds[bond].substituents;
        // atom_to gains a neighbour, which needs the free second slot of its side.
        int slot = mol.getEdge(bond).beg == atom_to ? 1 : 3;
        if (subst[slot] != -1)
            throw Error("Cannot flip bond if all substituents are present");
        subst[slot] = atom_parent;
    }
}

// v1 and v2 must hang on different ends of the bond. With TRANS and slots {3, 7, 5, 8}, atoms 3
// and 8 have places 0 and 1 within their sides; these differ, and TRANS inverts that to true.
bool MoleculeCisTrans::sameside(int edge_idx, int v1, int v2) const
{
    int parity = getParity(edge_idx);
    if (parity == 0)
        throw Error("Bond %d is not a cis-trans bond", edge_idx);

    const int* subst = getSubstituents(edge_idx);
    int k1 = 0;
    while (k1 < 4 && subst[k1] != v1)
        k1++;
    if (k1 == 4)
        throw Error("Vertex %d has not been found near bond %d", v1, edge_idx);
    int k2 = 0;
    while (k2 < 4 && subst[k2] != v2)
        k2++;
    if (k2 == 4)
        throw Error("Vertex %d has not been found near bond %d", v2, edge_idx);

    bool same = k1 % 2 == k2 % 2;
    return parity == TRANS ? !same : same;
}

// Tells whether the ring neighbours of the two ends, not the atoms in slots 0 and 2 as such, lie
// opposite each other.
bool MoleculeCisTrans::isRingTransBond(int bond_idx)
{
    BaseMolecule& mol = _getMolecule();
    if (mol.getBondTopology(bond_idx) != 1)
        throw Error("is RingTransBond(): not a ring bond given");

    auto isRingBond = [&mol](int a, int b) {
        if (b < 0)
            return false;
        int bond = mol.findEdgeIndex(a, b);
        return bond != -1 && mol.getBondTopology(bond) == 1;
    };

    const Edge& edge = mol.getEdge(bond_idx);
    const int* subst = getSubstituents(bond_idx);
    int parity = getParity(bond_idx);

    if (!isRingBond(edge.beg, subst[0]))
    {
        if (!isRingBond(edge.beg, subst[1]))
            throw Error("unexpected: have not found ring substutient");
        // The ring neighbour is in the second slot, so the parity is restated for it. With TRANS
        // and ring atoms in slots 1 and 2 it becomes CIS, and the result is false.
        parity = 3 - parity;
    }
    if (isRingBond(edge.end, subst[2]))
        return parity == TRANS;
    if (isRingBond(edge.end, subst[3]))
        return parity == CIS;
    throw Error("unexpected: have not found ring substutient");
}

bool MoleculeCisTrans::isFixedByRing(BaseMolecule& mol, int bond_idx)
{
    // Rings of up to seven atoms hold the double bond in the cis form; from eight on, as in
    // cyclooctene, both forms exist. The ring size is asked for ring bonds only.
    return mol.getEdgeTopology(bond_idx) == 1 && mol.edgeSmallestRingSize(bond_idx) <= 7;
}

// Checks that the coordinates show the stored parity.
bool MoleculeCisTrans::isDrawingReadable(int bond_idx)
{
    int parity = getParity(bond_idx);
    if (parity == 0)
        return true;
    BaseMolecule& mol = _getMolecule();
    // A separate array takes the slots found here, so the stored order that the parity refers to
    // is not disturbed.
    int drawn[4];
    if (!isGeomStereoBond(mol, bond_idx, drawn, true))
        return false;
    const int* subst = _bonds[bond_idx].substituents;
    if (subst[0] == -1 || subst[2] == -1)
        return false;
    const Edge& edge = mol.getEdge(bond_idx);
    // An undecided 0 equals neither 1 nor -1, so such a drawing counts as unreadable.
    return _sameside(mol, edge.beg, edge.end, subst[0], subst[2]) == (parity == CIS ? 1 : -1);
}

} // namespace tarvic
