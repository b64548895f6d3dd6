// MoleculeAlleneStereo: the candidate test, perception from 2D coordinates
// and wedges, the embedding check, wedge marking and the updates the molecule
// runs around its structural edits.
#include "molecule/molecule_allene_stereo.h"

#include <cmath>
#include <utility>

#include "base/reusable_variables_pool.h"
#include "math/vec3f.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

// Derives, keeps and redraws the axial stereo of allenes, with one record per centre atom in an
// ordered map. Perception runs from buildFromBonds through _isAlleneCenter and possibleCenter,
// which turn wedges and coordinates into a parity; markBonds goes the other way and turns a parity
// into wedges. The methods share one layout: slots 0 and 1 belong to the left end, 2 and 3 to the
// right, and exchanging the two substituents of one end turns the parity into 3 minus itself. The
// removal updates read the molecule, so they must run while the removed bonds and the remaining
// substituents can still be looked up.
MoleculeAlleneStereo::MoleculeAlleneStereo(BaseMolecule& owner) : _molecule(&owner)
{
}

void MoleculeAlleneStereo::clear()
{
    _centers.clear();
}

int MoleculeAlleneStereo::size() const
{
    return _centers.size();
}

bool MoleculeAlleneStereo::isCenter(int atom_idx) const
{
    return _centers.find(atom_idx);
}

// Parity is 1 or 2, so 3 - parity exchanges the two values. The atom must already be a recorded
// centre.
void MoleculeAlleneStereo::invert(int atom_idx)
{
    _Atom& atom = _centers.at(atom_idx);
    atom.parity = 3 - atom.parity;
}

void MoleculeAlleneStereo::reset(int atom_idx)
{
    _centers.remove(atom_idx);
}

// Nothing is checked here. The caller must put a substituent in slots 0 and 2, since checkSub and
// _markCenter use those without testing for -1, and must pass parity 1 or 2, since every flip is
// computed as 3 - parity.
void MoleculeAlleneStereo::add(int atom_idx, int left, int right, const int subst[4], int parity)
{
    _Atom atom;
    atom.left = left;
    atom.right = right;
    for (int i = 0; i < 4; i++)
        atom.subst[i] = subst[i];
    atom.parity = parity;
    _centers.insert(atom_idx, atom);
}

// The position comes from begin() or next(), not from an atom index; getByAtomIdx is the lookup by
// centre atom.
void MoleculeAlleneStereo::get(int pos, int& atom_idx, int& left, int& right, int subst[4], int& parity) const
{
    const _Atom& atom = _centers.value(pos);
    atom_idx = _centers.key(pos);
    left = atom.left;
    right = atom.right;
    for (int i = 0; i < 4; i++)
        subst[i] = atom.subst[i];
    parity = atom.parity;
}

void MoleculeAlleneStereo::getByAtomIdx(int atom_idx, int& left, int& right, int subst[4], int& parity) const
{
    const _Atom& atom = _centers.at(atom_idx);
    left = atom.left;
    right = atom.right;
    for (int i = 0; i < 4; i++)
        subst[i] = atom.subst[i];
    parity = atom.parity;
}

int MoleculeAlleneStereo::begin() const
{
    return _centers.begin();
}

int MoleculeAlleneStereo::end() const
{
    return _centers.end();
}

int MoleculeAlleneStereo::next(int pos) const
{
    return _centers.next(pos);
}

// A hydrogen with a set isotope does not count as pure: it differs from a plain hydrogen and so
// can make an end stereogenic.
bool MoleculeAlleneStereo::_pureH(int idx)
{
    BaseMolecule& mol = _getMolecule();
    return mol.getAtomNumber(idx) == 1 && mol.possibleAtomIsotope(idx, 0);
}

// Tests elements, degrees and bond orders only, not coordinates or wedges. The output arguments
// may be partly written when the result is false, so they are meaningful only after true.
bool MoleculeAlleneStereo::possibleCenter(BaseMolecule& mol, int idx, int& left, int& right, int subst[4], bool pure_h[4])
{
    const Vertex& vertex = mol.getVertex(idx);
    if (vertex.degree() != 2)
        return false;
    // Carbon or silicon; the same pair is accepted for the two end atoms below.
    int number = mol.getAtomNumber(idx);
    if (number != 6 && number != 14)
        return false;

    // The degree test above guarantees exactly two neighbours, so this loop needs no end check.
    int nei = vertex.neiBegin();
    int ends[2];
    for (int k = 0; k < 2; k++, nei = vertex.neiNext(nei))
    {
        ends[k] = vertex.neiVertex(nei);
        if (mol.getBondOrder(vertex.neiEdge(nei)) != 2)
            return false;
        int end_number = mol.getAtomNumber(ends[k]);
        if (end_number != 6 && end_number != 14)
            return false;
        // Besides the centre, an end carries one or two substituents. The upper bound also keeps
        // the slot index below within the two slots of that end.
        int end_degree = mol.getVertex(ends[k]).degree();
        if (end_degree < 2 || end_degree > 3)
            return false;
    }
    left = ends[0];
    right = ends[1];

    // The defaults describe an absent substituent: index -1, treated as a hydrogen. An end of
    // degree 2 fills only its first slot and keeps these values in the second.
    for (int i = 0; i < 4; i++)
    {
        subst[i] = -1;
        pure_h[i] = true;
    }

    for (int k = 0; k < 2; k++)
    {
        const Vertex& end = mol.getVertex(ends[k]);
        int slot = 2 * k;
        for (int i = end.neiBegin(); i != end.neiEnd(); i = end.neiNext(i))
        {
            int sub = end.neiVertex(i);
            if (sub == idx)
                continue;
            // Any other order, such as a further double bond of a longer cumulene or an aromatic
            // bond, rules the centre out.
            if (mol.getBondOrder(end.neiEdge(i)) != 1)
                return false;
            subst[slot] = sub;
            pure_h[slot] = mol.getAtomNumber(sub) == 1 && mol.possibleAtomIsotope(sub, 0);
            slot++;
        }
    }

    // An end with only hydrogens has no axial stereo; an absent substituent
    // counts as a hydrogen.
    if ((pure_h[0] && pure_h[1]) || (pure_h[2] && pure_h[3]))
        return false;
    return true;
}

// The double cross product is the part of dir1 perpendicular to sep, and the signs of both
// projections on it are compared. With sep (1,0,0), dir1 (0.5,0.87,0) and dir2 (0.5,-0.87,0), norm
// is (0,1,0), the projections are 0.87 and -0.87, and the result is -1. A dir1 with no
// perpendicular part at all gives a zero norm and ends in the error instead of 0.
int MoleculeAlleneStereo::sameside(const Vec3f& dir1, const Vec3f& dir2, const Vec3f& sep)
{
    Vec3f cross, norm;
    cross.cross(sep, dir1);
    norm.cross(cross, sep);
    if (!norm.normalize())
        throw Error("internal: zero vector length");

    float prod1 = Vec3f::dot(dir1, norm);
    float prod2 = Vec3f::dot(dir2, norm);
    if (std::fabs(prod1) < 0.001f || std::fabs(prod2) < 0.001f)
        return 0;
    return prod1 * prod2 > 0 ? 1 : -1;
}

namespace
{

// The unit vector from one atom to another; false for a zero length.
bool unitBond(BaseMolecule& mol, int from, int to, Vec3f& out)
{
    out.diff(mol.getAtomXyz(to), mol.getAtomXyz(from));
    return out.normalize();
}

} // namespace

// Fills the record and returns true only for a centre with a definite parity. Geometry that cannot
// be read as an allene gives false, while coinciding atoms raise an error, though only once the
// centre is known to carry plausible wedges.
bool MoleculeAlleneStereo::_isAlleneCenter(BaseMolecule& mol, int idx, _Atom& atom, int* sensible_bonds_out)
{
    bool pure_h[4];
    if (!possibleCenter(mol, idx, atom.left, atom.right, atom.subst, pure_h))
        return false;

    int dirs[4] = {0, 0, 0, 0};
    Vec3f subst_vecs[4];
    bool zero_bond_length = false;
    for (int i = 0; i < 4; i++)
    {
        if (atom.subst[i] < 0)
            continue;
        int end = i < 2 ? atom.left : atom.right;
        dirs[i] = mol.getBondDirection2(end, atom.subst[i]);
        if (!unitBond(mol, end, atom.subst[i], subst_vecs[i]))
            zero_bond_length = true;
    }

    // Without any wedge there is nothing to perceive. Leaving here, before the length error is
    // raised, lets a molecule with no wedges and no coordinates pass quietly.
    if (dirs[0] == 0 && dirs[1] == 0 && dirs[2] == 0 && dirs[3] == 0)
        return false;
    // Both substituents of one end wedged the same way.
    if ((dirs[0] != 0 && dirs[0] != 3 && dirs[0] == dirs[1]) || (dirs[2] != 0 && dirs[2] != 3 && dirs[2] == dirs[3]))
        return false;

    if (zero_bond_length)
        throw Error("zero bond length");
    Vec3f vec_left, vec_right;
    if (!unitBond(mol, idx, atom.left, vec_left) || !unitBond(mol, idx, atom.right, vec_right))
        throw Error("zero bond length");

    // The three atoms must be drawn in line.
    if (std::fabs(Vec3f::dot(vec_left, vec_right) + 1) > 0.04f)
        return false;

    // Two substituents of one end must be drawn on opposite sides of the axis; with both on one
    // side, or one along the axis, the wedges cannot be interpreted.
    if (atom.subst[1] >= 0 && sameside(subst_vecs[0], subst_vecs[1], vec_left) != -1)
        return false;
    if (atom.subst[3] >= 0 && sameside(subst_vecs[2], subst_vecs[3], vec_right) != -1)
        return false;

    // Direction 3 at any substituent leaves the configuration undefined. The value 3 is only a
    // temporary mark, so that the bonds are still reported below before the centre is refused.
    if (dirs[0] == 3 || dirs[1] == 3 || dirs[2] == 3 || dirs[3] == 3)
        atom.parity = 3;
    else
    {
        // The unmarked substituent of an end takes the direction opposite to its marked partner,
        // so from here on slots 0 and 2 speak for their ends.
        if (dirs[0] == 0 && dirs[1] != 0)
            dirs[0] = 3 - dirs[1];
        if (dirs[2] == 0 && dirs[3] != 0)
            dirs[2] = 3 - dirs[3];

        int side = sameside(subst_vecs[0], subst_vecs[2], vec_right);
        if (side == 0)
            return false;

        // At least one end has a direction by now, and the other follows from it: opposite when
        // slots 0 and 2 are drawn on the same side, equal when on opposite sides. For directions
        // {0,1,0,0} and side 1, slot 0 has become 2, slot 2 becomes 1, and the parity below is 2.
        if (dirs[0] == 0)
            dirs[0] = side == 1 ? 3 - dirs[2] : dirs[2];
        else if (dirs[2] == 0)
            dirs[2] = side == 1 ? 3 - dirs[0] : dirs[0];

        // When both ends were wedged, they must obey the same relation; contradicting wedges give
        // no centre.
        if ((side == 1 && dirs[0] == dirs[2]) || (side == -1 && dirs[0] != dirs[2]))
            return false;

        atom.parity = ((side == 1 && dirs[0] == 1) || (side == -1 && dirs[0] == 2)) ? 1 : 2;
    }

    // Done before the parity 3 exit, so the directed bonds of an undefined allene are reported
    // too. Only bonds that begin at the end atom count, and entries are set but never cleared.
    if (sensible_bonds_out != nullptr)
    {
        for (int end : {atom.left, atom.right})
        {
            const Vertex& vertex = mol.getVertex(end);
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            {
                int bond = vertex.neiEdge(i);
                if (mol.getEdge(bond).beg == end && mol.getBondDirection(bond) != 0)
                    sensible_bonds_out[bond] = 1;
            }
        }
    }

    if (atom.parity == 3)
        return false;

    // Mirroring the drawing in its plane while keeping the wedges gives the other enantiomer, yet
    // leaves side and the directions unchanged. The sign of this z component is what tells the two
    // drawings apart.
    Vec3f prod;
    prod.cross(vec_left, subst_vecs[0]);
    if (prod.z > 0)
        atom.parity = 3 - atom.parity;

    // A hydrogen goes to the second slot of its end.
    for (int slot : {0, 2})
    {
        // The partner is never a plain or absent hydrogen here, because possibleCenter refuses an
        // end with only those. After the swap slots 0 and 2 hold real substituents, and each swap
        // costs one parity flip.
        if (pure_h[slot])
        {
            std::swap(atom.subst[slot], atom.subst[slot + 1]);
            atom.parity = 3 - atom.parity;
        }
    }
    return true;
}

// Existing records are not cleared first. With ignore_errors set, an error of this class skips
// just the atom concerned and the scan goes on; other exceptions pass through.
void MoleculeAlleneStereo::buildFromBonds(bool ignore_errors, int* sensible_bonds_out)
{
    BaseMolecule& mol = _getMolecule();
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        _Atom atom;
        try
        {
            if (!_isAlleneCenter(mol, i, atom, sensible_bonds_out))
                continue;
        }
        catch (Error&)
        {
            if (!ignore_errors)
                throw;
            continue;
        }
        _centers.insert(i, atom);
    }
}

// Every query centre must land on a target centre of equal parity, while further centres of the
// target are ignored. The query record is rewritten into the target's slot order, flipping the
// parity once for each end whose substituents are exchanged.
bool MoleculeAlleneStereo::checkSub(BaseMolecule& query, BaseMolecule& target, const int* mapping)
{
    const RedBlackMap<int, _Atom>& centers = query.allene_stereo._centers;
    for (int i = centers.begin(); i != centers.end(); i = centers.next(i))
    {
        const _Atom& qa = centers.value(i);
        int target_atom = mapping[centers.key(i)];
        const _Atom* ta = target_atom < 0 ? nullptr : target.allene_stereo._centers.at2(target_atom);
        if (ta == nullptr)
            return false;

        auto image = [mapping](int atom) { return atom < 0 ? -1 : mapping[atom]; };
        int parity = qa.parity;
        int subst[4] = {qa.subst[0], qa.subst[1], qa.subst[2], qa.subst[3]};

        // The query's left end may lie on the target's right end.
        int first = image(subst[0]);
        if (first == ta->subst[2] || first == ta->subst[3])
        {
            std::swap(subst[0], subst[2]);
            std::swap(subst[1], subst[3]);
        }

        // Read again because the ends may have been swapped, which by itself leaves the parity
        // alone. If slot 0 then lands on target slot 1 and slot 2 on target slot 2, there is one
        // flip, so a query parity of 1 matches a target parity of 2.
        first = image(subst[0]);
        if (first == ta->subst[1])
            parity = 3 - parity;
        else if (first != ta->subst[0])
            throw Error("checkSub() subst[0] not mapped");

        int third = image(subst[2]);
        if (third == ta->subst[3])
            parity = 3 - parity;
        else if (third != ta->subst[2])
            throw Error("checkSub() subst[2] not mapped");

        if (parity != ta->parity)
            return false;
    }
    return true;
}

void MoleculeAlleneStereo::markBonds()
{
    for (int i = _centers.begin(); i != _centers.end(); i = _centers.next(i))
        _markCenter(_centers.key(i), _centers.value(i));
}

// The inverse of _isAlleneCenter: it picks bonds to wedge and computes directions from which
// perception reads the same parity. A drawing that is bent or has substituents on unusable sides
// is left unmarked without an error.
void MoleculeAlleneStereo::_markCenter(int centre, const _Atom& atom)
{
    BaseMolecule& mol = _getMolecule();

    Vec3f subst_vecs[4];
    for (int k = 0; k < 4; k++)
        if (atom.subst[k] >= 0 && !unitBond(mol, k < 2 ? atom.left : atom.right, atom.subst[k], subst_vecs[k]))
            throw Error("zero bond length");
    Vec3f vec_left, vec_right;
    if (!unitBond(mol, centre, atom.left, vec_left) || !unitBond(mol, centre, atom.right, vec_right))
        throw Error("zero bond length");

    // The dot product is -1 for a straight axis; this limit allows a bend of about 2.6 degrees.
    if (std::fabs(Vec3f::dot(vec_left, vec_right) + 1) > 0.001f)
        return;
    if (atom.subst[1] >= 0 && sameside(subst_vecs[0], subst_vecs[1], vec_left) != -1)
        return;
    if (atom.subst[3] >= 0 && sameside(subst_vecs[2], subst_vecs[3], vec_right) != -1)
        return;
    int side = sameside(subst_vecs[0], subst_vecs[2], vec_right);
    if (side == 0)
        return;

    // Candidate bonds without a direction: terminal, then chain, then any.
    int bonds[4] = {-1, -1, -1, -1};
    bool sets[3][4] = {};
    for (int k = 0; k < 4; k++)
    {
        if (atom.subst[k] < 0)
            continue;
        int end = k < 2 ? atom.left : atom.right;
        bonds[k] = mol.findEdgeIndex(end, atom.subst[k]);
        if (bonds[k] == -1)
            throw Error("markBonds(): internal: edge not found");
        // Directions already present are never overwritten. If every present substituent bond has
        // one, no set gets a member and the error below is raised.
        if (mol.getBondDirection(bonds[k]) != 0)
            continue;
        sets[0][k] = mol.getVertex(atom.subst[k]).degree() == 1;
        sets[1][k] = mol.getEdgeTopology(bonds[k]) != 1;
        sets[2][k] = true;
    }

    // The sets are in order of preference, and the first with a member is used alone.
    const bool* chosen = nullptr;
    for (const bool* set : sets)
        if (set[0] || set[1] || set[2] || set[3])
        {
            chosen = set;
            break;
        }
    if (chosen == nullptr)
        throw Error("no bond can be marked");

    bool marks[4] = {chosen[0], chosen[1], chosen[2], chosen[3]};
    // Two wedges at one end already fix the configuration, so the other end is left plain. With
    // all four marked the left pair stays; {true,false,true,true} keeps only the right pair.
    if (marks[0] && marks[1])
        marks[2] = marks[3] = false;
    if (marks[2] && marks[3])
        marks[0] = marks[1] = false;

    int dirs[4];
    // Mirrors the parity rule of perception. For parity 1, side 1 and no positive z, the
    // directions become 1, 2, 2, 1, and _isAlleneCenter reads slot 0 as 1 on side 1, which is
    // parity 1 again.
    dirs[0] = atom.parity == 2 ? 2 : 1;
    dirs[1] = 3 - dirs[0];
    if (side == -1)
    {
        dirs[0] = 3 - dirs[0];
        dirs[1] = 3 - dirs[1];
    }
    Vec3f prod;
    prod.cross(vec_left, subst_vecs[0]);
    if (prod.z > 0)
    {
        dirs[0] = 3 - dirs[0];
        dirs[1] = 3 - dirs[1];
    }
    dirs[2] = side == 1 ? 3 - dirs[0] : dirs[0];
    dirs[3] = side == 1 ? 3 - dirs[1] : dirs[1];

    for (int k = 0; k < 4; k++)
    {
        if (!marks[k])
            continue;
        int end = k < 2 ? atom.left : atom.right;
        // The direction is meant to start at the allene end, so the bond is turned round first;
        // perception likewise reports only bonds beginning there.
        if (mol.getEdge(bonds[k]).beg != end)
            mol.swapEdgeEnds(bonds[k]);
        mol.setBondDirection(bonds[k], dirs[k]);
    }
}

// The second substituent moves into the first slot, which counts as an exchange and flips the
// parity: {5,8} with parity 1 becomes {8,-1} with parity 2. If only a hydrogen, explicit or
// implied, would remain, the end loses its stereo and the record is left unchanged.
bool MoleculeAlleneStereo::_dropFirstOfEnd(_Atom& atom, int slot)
{
    int other = atom.subst[slot + 1];
    if (other == -1 || _pureH(other))
        return false;
    atom.subst[slot] = other;
    atom.subst[slot + 1] = -1;
    atom.parity = 3 - atom.parity;
    return true;
}

// Losing the second substituent needs no flip, since the absent one still counts as a hydrogen in
// the same slot. An atom in neither slot changes nothing.
bool MoleculeAlleneStereo::_loseSubstituent(_Atom& atom, int end, int x)
{
    int first = end == atom.left ? 0 : 2;
    if (x == atom.subst[first + 1])
    {
        atom.subst[first + 1] = -1;
        return true;
    }
    if (x == atom.subst[first])
        return _dropFirstOfEnd(atom, first);
    return true;
}

// Records are updated one removed atom at a time, so losing both substituents works out in either
// order: the first loss leaves one in the first slot, and its loss then drops the centre.
void MoleculeAlleneStereo::removeAtoms(const Array<int>& indices)
{
    POOLED_LOCAL(Array<int>, to_remove);

    for (int i = 0; i < indices.size(); i++)
    {
        int x = indices[i];
        if (isCenter(x))
        {
            to_remove.push(x);
            continue;
        }
        for (int j = _centers.begin(); j != _centers.end(); j = _centers.next(j))
        {
            _Atom& atom = _centers.value(j);
            bool keep = true;
            if (x == atom.left || x == atom.right)
                keep = false;
            else if (x == atom.subst[1] || x == atom.subst[0])
                keep = _loseSubstituent(atom, atom.left, x);
            else if (x == atom.subst[3] || x == atom.subst[2])
                keep = _loseSubstituent(atom, atom.right, x);
            if (!keep)
                to_remove.push(_centers.key(j));
        }
    }

    // Deletion waits until the iteration over the map is over. The same centre can have been
    // listed several times, hence the test before each reset.
    for (int i = 0; i < to_remove.size(); i++)
        if (isCenter(to_remove[i]))
            reset(to_remove[i]);
}

// The bonds must still exist in the molecule, as their end atoms are read from it. Losing a bond
// between centre and end drops the centre; losing a substituent bond is handled like the loss of
// that atom.
void MoleculeAlleneStereo::removeBonds(const Array<int>& indices)
{
    BaseMolecule& mol = _getMolecule();
    POOLED_LOCAL(Array<int>, to_remove);

    for (int i = 0; i < indices.size(); i++)
    {
        const Edge& edge = mol.getEdge(indices[i]);
        for (int j = _centers.begin(); j != _centers.end(); j = _centers.next(j))
        {
            int centre = _centers.key(j);
            _Atom& atom = _centers.value(j);
            bool keep = true;
            for (int end : {atom.left, atom.right})
            {
                int other = edge.findOtherEnd(end);
                if (other == -1)
                    continue;
                if (other == centre)
                    keep = false;
                else
                    keep = _loseSubstituent(atom, end, other);
                break;
            }
            if (!keep)
                to_remove.push(centre);
        }
    }

    for (int i = 0; i < to_remove.size(); i++)
        if (isCenter(to_remove[i]))
            reset(to_remove[i]);
}

// The hydrogen takes the slot where it was already implied, so the parity stays valid.
void MoleculeAlleneStereo::registerUnfoldedHydrogen(int atom_idx, int added_hydrogen)
{
    for (int i = _centers.begin(); i != _centers.end(); i = _centers.next(i))
    {
        _Atom& atom = _centers.value(i);
        if (atom.left == atom_idx && atom.subst[1] == -1)
            atom.subst[1] = added_hydrogen;
        else if (atom.right == atom_idx && atom.subst[3] == -1)
            atom.subst[3] = added_hydrogen;
    }
}

// A centre is carried over only if it, both its ends and at least one substituent of each end are
// mapped. Records already in this molecule are not cleared.
void MoleculeAlleneStereo::buildOnSubmolecule(MoleculeAlleneStereo& super, const int* mapping)
{
    BaseMolecule& mol = _getMolecule();
    BaseMolecule& supermol = super._getMolecule();
    const RedBlackMap<int, _Atom>& centers = super._centers;

    for (int i = centers.begin(); i != centers.end(); i = centers.next(i))
    {
        const _Atom& super_atom = centers.value(i);
        int sub_idx = mapping[centers.key(i)];
        if (sub_idx < 0)
            continue;

        _Atom atom;
        atom.left = mapping[super_atom.left];
        atom.right = mapping[super_atom.right];
        if (atom.left < 0 || atom.right < 0)
            continue;
        atom.parity = super_atom.parity;
        for (int k = 0; k < 4; k++)
        {
            int sub = super_atom.subst[k];
            atom.subst[k] = (sub < 0 || mapping[sub] < 0) ? -1 : mapping[sub];
        }
        if ((atom.subst[0] == -1 && atom.subst[1] == -1) || (atom.subst[2] == -1 && atom.subst[3] == -1))
            continue;

        for (int slot : {0, 2})
            if (atom.subst[slot] != -1 && _pureH(atom.subst[slot]))
            {
                std::swap(atom.subst[slot], atom.subst[slot + 1]);
                atom.parity = 3 - atom.parity;
            }
        // Slots 0 and 2 must be filled for the other methods. If the first substituent was not
        // carried, {-1,7} with parity 1 becomes {7,-1} with parity 2.
        for (int slot : {0, 2})
            if (atom.subst[slot] == -1)
            {
                atom.subst[slot] = atom.subst[slot + 1];
                atom.subst[slot + 1] = -1;
                atom.parity = 3 - atom.parity;
            }

        _centers.insert(sub_idx, atom);

        // The wedges around both ends are copied along with the record. Undirected source bonds
        // are skipped, so they do not erase a direction already set here.
        int ends[2][2] = {{super_atom.left, atom.left}, {super_atom.right, atom.right}};
        for (auto& end : ends)
        {
            const Vertex& vertex = supermol.getVertex(end[0]);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            {
                int image = mapping[vertex.neiVertex(k)];
                if (image < 0)
                    continue;
                int direction = supermol.getBondDirection(vertex.neiEdge(k));
                if (direction == 0)
                    continue;
                // A mapping may keep both atoms but not their bond.
                int edge = mol.findEdgeIndex(end[1], image);
                if (edge != -1)
                    mol.setBondDirection(edge, direction);
            }
        }
    }
}

} // namespace tarvic
