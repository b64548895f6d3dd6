// MoleculeStereocenters: storage, pyramids and their parity-keeping
// normalisation, the candidate test, the embedding and automorphism checks and
// the updates the molecule runs around its structural edits.
#include "molecule/molecule_stereocenters.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "molecule/haworth_projection_finder.h"
#include "molecule/molecule.h"
#include "molecule/molecule_automorphism_search.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

// The fields have no initialisers of their own here; reset holds the defaults for a new object and
// for one used again.
StereocentersOptions::StereocentersOptions()
{
    reset();
}

void StereocentersOptions::reset()
{
    ignore_errors = false;
    bidirectional_mode = false;
    detect_haworth_projection = false;
}

namespace
{

// One row of the allowed centres: element, charge, degree, double bonds and
// substituents (4 counts an implicit hydrogen on a 3-neighbour atom, 3 a
// lone pair).
struct AllowedStereocenter
{
    int elem;
    int charge;
    int degree;
    int n_double_bonds;
    int implicit_degree;
};

// Two rows as examples: {6, 0, 3, 0, 4} is a neutral carbon with three drawn neighbours and an
// implicit hydrogen, {16, 0, 3, 1, 3} a neutral sulfur with three neighbours, one double bond and
// a lone pair.
const AllowedStereocenter allowed_stereocenters[] = {
    {6, 0, 3, 0, 4},  {6, 0, 4, 0, 4},  {14, 0, 3, 0, 4}, {14, 0, 4, 0, 4}, {33, 0, 4, 0, 4}, {5, -1, 4, 0, 4},
    {7, 1, 3, 0, 4},  {7, 1, 4, 0, 4},  {7, 0, 4, 1, 4},  {7, 0, 3, 0, 3},  {16, 0, 4, 2, 4}, {16, 1, 3, 0, 3},
    {16, 1, 4, 1, 4}, {16, 0, 3, 1, 3}, {15, 0, 3, 0, 3}, {15, 1, 4, 0, 4}, {15, 0, 4, 1, 4},
};

// The compare-exchange network that sorts four values; returns the number
// of exchanges, whose parity is the parity of the permutation.
template <typename Greater> int sortFour(int values[4], Greater greater)
{
    // Each entry compares a slot with the next one. The first three steps carry the largest value
    // to slot 3, the other three sort slots 0 to 2. {1, 0, 2, 3} takes one exchange, an odd
    // permutation; {1, 0, 3, 2} takes two, an even one.
    static const int pairs[6] = {0, 1, 2, 1, 0, 1};
    int exchanges = 0;
    for (int left : pairs)
    {
        if (greater(values[left], values[left + 1]))
        {
            std::swap(values[left], values[left + 1]);
            exchanges++;
        }
    }
    return exchanges;
}

} // namespace

// The owner is kept as a pointer and asked for atoms, bonds and coordinates later, so it has to
// outlive this object.
MoleculeStereocenters::MoleculeStereocenters(BaseMolecule& owner) : _molecule(&owner)
{
}

void MoleculeStereocenters::clear()
{
    _stereocenters.clear();
}

int MoleculeStereocenters::size() const
{
    return _stereocenters.size();
}

bool MoleculeStereocenters::exists(int atom_idx) const
{
    return _stereocenters.find(atom_idx);
}

void MoleculeStereocenters::remove(int atom_idx)
{
    _stereocenters.remove(atom_idx);
}

// Slots 0 to 2 must name atoms; slot 3 may be -1 for an implicit hydrogen or a lone pair. The
// order of the four entries is the configuration: seen with the fourth entry pointing away, the
// first three run clockwise, and an odd permutation means the mirror image.
void MoleculeStereocenters::add(int atom_idx, int type, int group, const int pyramid[4])
{
    if (atom_idx < 0)
        throw Error("stereocenter index is invalid");
    if (pyramid[0] == -1 || pyramid[1] == -1 || pyramid[2] == -1)
        throw Error("stereocenter (%d) pyramid must have at least 3 atoms", atom_idx);

    _Atom center;
    center.type = type;
    center.group = group;
    for (int i = 0; i < 4; i++)
        center.pyramid[i] = pyramid[i];
    _stereocenters.insert(atom_idx, center);
}

// Derives the pyramid from the atom's present neighbours in ascending index order, so its bonds
// must already be in the molecule; inverse selects the mirror image of that order.
void MoleculeStereocenters::add(int atom_idx, int type, int group, bool inverse)
{
    int pyramid[4];
    _restorePyramid(atom_idx, pyramid, inverse);
    add(atom_idx, type, group, pyramid);
}

// begin, end and next walk positions in the map, which are not atom indices; getAtomIndex or the
// get that takes a position gives the atom.
int MoleculeStereocenters::begin() const
{
    return _stereocenters.begin();
}

int MoleculeStereocenters::end() const
{
    return _stereocenters.end();
}

int MoleculeStereocenters::next(int pos) const
{
    return _stereocenters.next(pos);
}

int MoleculeStereocenters::getAtomIndex(int pos) const
{
    return _stereocenters.key(pos);
}

// The first argument is a map position; the other get takes an atom index instead. A null pyramid
// skips the copy of the four entries.
void MoleculeStereocenters::get(int pos, int& atom_idx, int& type, int& group, int* pyramid) const
{
    const _Atom& center = _stereocenters.value(pos);
    atom_idx = _stereocenters.key(pos);
    type = center.type;
    group = center.group;
    if (pyramid != nullptr)
        for (int i = 0; i < 4; i++)
            pyramid[i] = center.pyramid[i];
}

void MoleculeStereocenters::get(int atom_idx, int& type, int& group, int* pyramid) const
{
    const _Atom& center = _stereocenters.at(atom_idx);
    type = center.type;
    group = center.group;
    if (pyramid != nullptr)
        for (int i = 0; i < 4; i++)
            pyramid[i] = center.pyramid[i];
}

// Gives 0 for an atom that is no centre. isAutomorphism depends on this: a centre mapped onto an
// ordinary atom then shows up as a difference in type.
int MoleculeStereocenters::getType(int atom_idx) const
{
    const _Atom* center = _stereocenters.at2(atom_idx);
    return center == nullptr ? 0 : center->type;
}

int MoleculeStereocenters::getGroup(int atom_idx) const
{
    return _stereocenters.at(atom_idx).group;
}

void MoleculeStereocenters::setGroup(int atom_idx, int group)
{
    _stereocenters.at(atom_idx).group = group;
}

void MoleculeStereocenters::setType(int atom_idx, int type, int group)
{
    _Atom& center = _stereocenters.at(atom_idx);
    center.type = type;
    center.group = group;
}

void MoleculeStereocenters::setType(int atom_idx, int type)
{
    _stereocenters.at(atom_idx).type = type;
}

const int* MoleculeStereocenters::getPyramid(int atom_idx) const
{
    return _stereocenters.at(atom_idx).pyramid;
}

// Points at the stored entries, so writing through it changes the centre. Unlike the const
// version, it answers null for an atom that is no centre.
int* MoleculeStereocenters::getPyramid(int atom_idx)
{
    _Atom* center = _stereocenters.at2(atom_idx);
    return center == nullptr ? nullptr : center->pyramid;
}

// One exchange is an odd permutation and gives the mirror image. Slots 0 and 1 hold atoms in every
// stored pyramid, so this works whether or not slot 3 is -1.
void MoleculeStereocenters::invertPyramid(int atom_idx)
{
    int* pyramid = _stereocenters.at(atom_idx).pyramid;
    std::swap(pyramid[0], pyramid[1]);
}

void MoleculeStereocenters::getAbsAtoms(Array<int>& indices) const
{
    indices.clear();
    for (int i = begin(); i != end(); i = next(i))
        if (_stereocenters.value(i).type == STEREO_ABS)
            indices.push(_stereocenters.key(i));
}

// Lists each group number once, in the order in which the walk first meets it.
void MoleculeStereocenters::_getGroups(int type, Array<int>& numbers) const
{
    numbers.clear();
    for (int i = begin(); i != end(); i = next(i))
    {
        const _Atom& center = _stereocenters.value(i);
        if (center.type == type && numbers.find(center.group) == -1)
            numbers.push(center.group);
    }
}

void MoleculeStereocenters::_getGroup(int type, int number, Array<int>& indices) const
{
    indices.clear();
    for (int i = begin(); i != end(); i = next(i))
    {
        const _Atom& center = _stereocenters.value(i);
        if (center.type == type && center.group == number)
            indices.push(_stereocenters.key(i));
    }
}

void MoleculeStereocenters::getOrGroups(Array<int>& numbers) const
{
    _getGroups(STEREO_OR, numbers);
}

void MoleculeStereocenters::getAndGroups(Array<int>& numbers) const
{
    _getGroups(STEREO_AND, numbers);
}

void MoleculeStereocenters::getOrGroup(int number, Array<int>& indices) const
{
    _getGroup(STEREO_OR, number, indices);
}

void MoleculeStereocenters::getAndGroup(int number, Array<int>& indices) const
{
    _getGroup(STEREO_AND, number, indices);
}

bool MoleculeStereocenters::sameGroup(int idx1, int idx2) const
{
    const _Atom* center1 = _stereocenters.at2(idx1);
    const _Atom* center2 = _stereocenters.at2(idx2);

    // Two atoms that are both no centres count as the same group; a centre and an ordinary atom do
    // not.
    if (center1 == nullptr && center2 == nullptr)
        return true;
    if (center1 == nullptr || center2 == nullptr)
        return false;

    // Group numbers are ignored between absolute centres. A centre of type any falls to the
    // default and shares a group with nothing, not even with itself.
    switch (center1->type)
    {
    case STEREO_ABS:
        return center2->type == STEREO_ABS;
    case STEREO_OR:
    case STEREO_AND:
        return center2->type == center1->type && center2->group == center1->group;
    default:
        return false;
    }
}

// True for a molecule without centres, where haveAbs is false; a caller that needs at least one
// centre has to test size as well.
bool MoleculeStereocenters::haveAllAbs() const
{
    for (int i = begin(); i != end(); i = next(i))
        if (_stereocenters.value(i).type != STEREO_ABS)
            return false;
    return true;
}

bool MoleculeStereocenters::haveAbs() const
{
    for (int i = begin(); i != end(); i = next(i))
        if (_stereocenters.value(i).type == STEREO_ABS)
            return true;
    return false;
}

bool MoleculeStereocenters::haveAllAbsAny() const
{
    for (int i = begin(); i != end(); i = next(i))
    {
        int type = _stereocenters.value(i).type;
        if (type != STEREO_ABS && type != STEREO_ANY)
            return false;
    }
    return true;
}

// All and-centres must carry one and the same group number, while centres of type any are passed
// over. And 1, any, and 1 gives true; and 1, and 2 gives false. With no and-centre at all the
// answer is true.
bool MoleculeStereocenters::haveAllAndAny() const
{
    bool have_and = false;
    int and_group = 0;
    for (int i = begin(); i != end(); i = next(i))
    {
        const _Atom& center = _stereocenters.value(i);
        if (center.type == STEREO_ANY)
            continue;
        if (center.type != STEREO_AND)
            return false;
        if (have_and && center.group != and_group)
            return false;
        have_and = true;
        and_group = center.group;
    }
    return true;
}

bool MoleculeStereocenters::isPossibleStereocenter(int atom_idx, bool* possible_implicit_h, bool* possible_lone_pair)
{
    BaseMolecule& mol = _getMolecule();
    const Vertex& vertex = mol.getVertex(atom_idx);
    int degree = vertex.degree();
    if (degree < 3 || degree > 4)
        return false;

    int n_double = 0;
    // Bonds that are double and bonds that could be double in a query are counted apart, so that a
    // table row can be tested against a range.
    int n_possible_double = 0;
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int edge = vertex.neiEdge(i);
        int order = mol.getBondOrder(edge);
        if (order == 3 || order == 4)
            return false;
        if (order == 2)
            n_double++;
        else if (mol.possibleBondOrder(edge, 2))
            n_possible_double++;
    }

    // Reached only after the early exits, so a false answer given above leaves the caller's flags
    // untouched; callers initialise them.
    if (possible_implicit_h != nullptr)
        *possible_implicit_h = false;
    if (possible_lone_pair != nullptr)
        *possible_lone_pair = false;

    // Every row is tried: a query atom may fit several.
    bool possible = false;
    for (const AllowedStereocenter& row : allowed_stereocenters)
    {
        if (row.degree != degree)
            continue;
        // With one definite and one possible double bond, rows with 1 or 2 double bonds fit; a row
        // with none or three does not.
        if (row.n_double_bonds < n_double || row.n_double_bonds > n_double + n_possible_double)
            continue;
        if (!mol.possibleAtomNumberAndCharge(atom_idx, row.elem, row.charge))
            continue;
        possible = true;
        // Four substituents on an atom with three neighbours mean that the fourth is an implicit
        // hydrogen. A query atom that fits several rows can end up with both flags set.
        if (row.implicit_degree == 4 && degree == 3 && possible_implicit_h != nullptr)
            *possible_implicit_h = true;
        if (row.implicit_degree == 3 && possible_lone_pair != nullptr)
            *possible_lone_pair = true;
    }
    return possible;
}

void MoleculeStereocenters::_restorePyramid(int idx, int pyramid[4], bool invert)
{
    BaseMolecule& mol = _getMolecule();
    const Vertex& vertex = mol.getVertex(idx);

    for (int i = 0; i < 4; i++)
        pyramid[i] = -1;

    int placed = 0;
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int nei = vertex.neiVertex(i);
        // On an atom with other than three neighbours a plain hydrogen is set aside in slot 3.
        // With exactly three it is an ordinary substituent, because slot 3 then stands for the
        // missing fourth one.
        if (vertex.degree() != 3 && mol.getAtomNumber(nei) == 1 && mol.getAtomIsotope(nei) == 0)
        {
            if (pyramid[3] != -1)
                throw Error("restorePyramid(): extra hydrogen");
            pyramid[3] = nei;
            continue;
        }
        if (placed == 4)
            throw Error("restorePyramid(): stereocenter has more than 4 neighbors");
        pyramid[placed++] = nei;
    }

    // Ascending atom index; a hydrogen in slot 3 takes its place by index.
    int count = pyramid[3] == -1 ? 3 : 4;
    // With three neighbours the -1 in slot 3 stays outside the sort. Heavy neighbours 7, 2, 9 and
    // a hydrogen 4 start as 7, 2, 9, 4 and end as 2, 4, 7, 9.
    for (int i = 1; i < count; i++)
        for (int j = i; j > 0 && pyramid[j - 1] > pyramid[j]; j--)
            std::swap(pyramid[j - 1], pyramid[j]);

    // Slots 1 and 2 hold neighbours in both cases, so the exchange gives the mirror image with or
    // without a fourth one: 2, 4, 7, 9 becomes 2, 7, 4, 9.
    if (invert)
        std::swap(pyramid[1], pyramid[2]);
}

// Rotating three entries is an even permutation and keeps the configuration: 1, 2, 3, -1 becomes
// 2, 3, 1, -1. Rotating four is odd and inverts it: 1, 2, 3, 4 becomes 2, 3, 4, 1. Callers with
// four entries must make up for that.
void MoleculeStereocenters::rotatePyramid(int pyramid[4])
{
    int first = pyramid[0];
    pyramid[0] = pyramid[1];
    pyramid[1] = pyramid[2];
    if (pyramid[3] == -1)
    {
        pyramid[2] = first;
        return;
    }
    pyramid[2] = pyramid[3];
    pyramid[3] = first;
}

void MoleculeStereocenters::moveElementToEnd(int pyramid[4], int element)
{
    int rotations = 0;
    // For 5, 1, 2, 3 and element 5, one rotation gives 1, 2, 3, 5, and the exchange below then
    // gives 2, 1, 3, 5. An element that is not in the pyramid, or that would have to replace a -1
    // in slot 3, ends in the error after four rotations.
    while (pyramid[3] != element)
    {
        if (rotations == 4)
            throw Error("moveElementToEnd(): internal error");
        rotatePyramid(pyramid);
        rotations++;
    }
    // Rotations of four are odd; one exchange restores the configuration.
    if (rotations % 2 == 1)
        std::swap(pyramid[0], pyramid[1]);
}

// The -1 of an implicit hydrogen is below every atom index, so it moves last when there is one;
// otherwise the lowest atom index does. A pyramid with -1 in slot 3 stays as it is.
void MoleculeStereocenters::moveMinimalToEnd(int pyramid[4])
{
    int minimal = pyramid[0];
    for (int i = 1; i < 4; i++)
        if (pyramid[i] < minimal)
            minimal = pyramid[i];
    moveElementToEnd(pyramid, minimal);
}

void MoleculeStereocenters::moveImplicitHydrogenToEnd(int pyramid[4])
{
    moveMinimalToEnd(pyramid);
    if (pyramid[3] != -1)
        throw Error("moveImplicitHydrogenToEnd(): no implicit hydrogen");
}

// mapping[i] is the slot that entry i corresponds to in the other pyramid. True means an even
// permutation, the same configuration. The sort works on a copy, so the argument is unchanged.
bool MoleculeStereocenters::isPyramidMappingRigid(const int mapping[4])
{
    int values[4] = {mapping[0], mapping[1], mapping[2], mapping[3]};
    return sortFour(values, [](int a, int b) { return a > b; }) % 2 == 0;
}

bool MoleculeStereocenters::isPyramidMappingRigid(const int* pyramid, int size, const int* rank)
{
    if (size == 3)
    {
        int r[3] = {rank[pyramid[0]], rank[pyramid[1]], rank[pyramid[2]]};
        // Turning three entries is even, so the smallest rank may be brought to the front freely,
        // and the order of the other two decides. Ranks 5, 2, 9 become 2, 9, 5; as 9 is above 5,
        // the answer is false.
        while (r[0] > r[1] || r[0] > r[2])
        {
            int last = r[2];
            r[2] = r[1];
            r[1] = r[0];
            r[0] = last;
        }
        return r[1] < r[2];
    }
    if (size == 4)
    {
        int values[4] = {rank[pyramid[0]], rank[pyramid[1]], rank[pyramid[2]], rank[pyramid[3]]};
        return isPyramidMappingRigid(values);
    }
    throw Error("IsPyramidMappingRigid: size = %d", size);
}

bool MoleculeStereocenters::isPyramidMappingRigid_Sort(int* pyramid, const int* mapping)
{
    // Changes the caller's pyramid: substituents that the mapping drops become -1, and the sort
    // below reorders the entries.
    for (int i = 0; i < 4; i++)
        if (pyramid[i] >= 0 && mapping[pyramid[i]] < 0)
            pyramid[i] = -1;

    // Sorted by mapped index, the -1 entries last.
    int exchanges = sortFour(pyramid, [mapping](int a, int b) {
        // A -1 counts as greater than any atom, which carries it to the end. With a mapping that
        // keeps the order, -1, 1, 2, 3 needs three exchanges to become 1, 2, 3, -1, so the answer
        // is false.
        if (a == -1)
            return true;
        return b >= 0 && mapping[a] > mapping[b];
    });
    return exchanges % 2 == 0;
}

// Fills mapping_out[i] with the target slot that query slot i corresponds to, for
// isPyramidMappingRigid to judge. If the query pyramid 1, 2, 3, -1 maps to atoms 11, 12, 13 and
// the target holds 12, 11, 13, -1, the result is 1, 0, 2, 3: one exchange, the mirror image.
void MoleculeStereocenters::getPyramidMapping(MoleculeStereocenters& query, MoleculeStereocenters& target, int query_atom,
                                              const int* mapping, int* mapping_out, bool /*reset_h_isotopes*/)
{
    BaseMolecule& qmol = query._getMolecule();
    BaseMolecule& tmol = target._getMolecule();
    const int* seq1 = query._stereocenters.at(query_atom).pyramid;
    const int* seq2 = target._stereocenters.at(mapping[query_atom]).pyramid;

    bool taken[4] = {false, false, false, false};
    for (int i = 0; i < 4; i++)
        mapping_out[i] = -1;

    for (int i = 0; i < 4; i++)
    {
        if (seq1[i] == -1)
            continue;
        int image = mapping[seq1[i]];
        // A hydrogen drawn in the query may have no atom of its own in the target, so its slot is
        // left for the second loop. Any other unmapped substituent makes the comparison
        // meaningless.
        if (image < 0)
        {
            int number = qmol.getAtomNumber(seq1[i]);
            if (number != 1)
                throw Error("unmapped non-hydrogen atom (atom number %d)", number);
            continue;
        }
        int j = 0;
        while (j < 4 && seq2[j] != image)
            j++;
        // The image is bonded elsewhere or missing from the target's pyramid, so the two centres
        // do not have corresponding substituents.
        if (j == 4)
            throw Error("cannot map pyramid");
        mapping_out[i] = j;
        taken[j] = true;
    }

    // The query's implicit hydrogen, lone pair or unmapped hydrogens take the
    // target's -1 slot or a free hydrogen slot.
    for (int i = 0; i < 4; i++)
    {
        if (mapping_out[i] != -1)
            continue;
        int j = 0;
        for (; j < 4; j++)
        {
            if (seq2[j] == -1)
                break;
            if (!taken[j] && (tmol.getAtomNumber(seq2[j]) == 1 || seq1[i] == -1))
                break;
        }
        if (j == 4)
            throw Error("cannot map pyramid");
        mapping_out[i] = j;
        taken[j] = true;
    }
}

// Tests whether the target centres satisfy the query's under the given embedding. Absolute centres
// are compared one by one, the others group by group through _checkSubGroup. Mapping is indexed by
// query atom and negative for an unmapped one.
bool MoleculeStereocenters::checkSub(MoleculeStereocenters& query, MoleculeStereocenters& target, const int* mapping,
                                     bool reset_h_isotopes, const Filter* stereocenters_vertex_filter)
{
    const RedBlackMap<int, _Atom>& centers = query._stereocenters;
    POOLED_LOCAL(Array<int>, handled);
    // Indexed by map position, not by atom. _checkSubGroup marks the members it has dealt with, so
    // that each group is examined once.
    handled.clear_resize(centers.end());
    handled.zerofill();

    for (int i = centers.begin(); i != centers.end(); i = centers.next(i))
    {
        if (handled[i])
            continue;
        handled[i] = 1;

        int atom = centers.key(i);
        const _Atom& center = centers.value(i);
        if (mapping[atom] < 0)
            continue;
        if (stereocenters_vertex_filter != nullptr && !stereocenters_vertex_filter->valid(atom))
            continue;
        // A query centre of type any puts no demand on the target, just as one that is unmapped or
        // filtered out.
        if (center.type <= STEREO_ANY)
            continue;

        if (center.type == STEREO_ABS)
        {
            int pyramid_mapping[4];
            try
            {
                getPyramidMapping(query, target, atom, mapping, pyramid_mapping, reset_h_isotopes);
            }
            catch (Exception&)
            {
                // Pyramids that cannot be matched slot by slot are a failed match here and not an
                // error for the caller.
                return false;
            }
            if (!isPyramidMappingRigid(pyramid_mapping))
                return false;
            continue;
        }

        if (!_checkSubGroup(query, target, mapping, reset_h_isotopes, i, handled))
            return false;
    }
    return true;
}

// Members of an or-group or and-group fix their configuration relative to each other. The target
// passes when all members agree with it or all are inverted: same, same and inverted, inverted
// both pass, while same, inverted fails.
bool MoleculeStereocenters::_checkSubGroup(MoleculeStereocenters& query, MoleculeStereocenters& target, const int* mapping,
                                           bool reset_h_isotopes, int first_pos, Array<int>& handled)
{
    const RedBlackMap<int, _Atom>& centers = query._stereocenters;
    const _Atom& first = centers.value(first_pos);

    bool have_inversion = false;
    bool inverted = false;
    int target_type = 0;
    int target_group = 0;

    // Starting at the first member is enough: had the group a member earlier in the map, that one
    // would have opened it.
    for (int j = first_pos; j != centers.end(); j = centers.next(j))
    {
        const _Atom& member = centers.value(j);
        if (member.type != first.type || member.group != first.group)
            continue;
        handled[j] = 1;

        // An unmapped member constrains nothing, like an unmapped centre.
        int atom = centers.key(j);
        int target_atom = mapping[atom];
        if (target_atom < 0)
            continue;

        const _Atom* image = target._stereocenters.at2(target_atom);
        // The STEREO_ codes are compared by size, so their numeric order matters: a target centre
        // may have the query's type or a higher code, but not a lower one.
        if (image == nullptr || image->type < first.type)
            return false;

        // The target centres of one group are all abs, or all of one and
        // (or one or) group.
        if (target_type == 0)
        {
            target_type = image->type;
            target_group = image->group;
        }
        else if (image->type != target_type || (target_type != STEREO_ABS && image->group != target_group))
            return false;

        int pyramid_mapping[4];
        getPyramidMapping(query, target, atom, mapping, pyramid_mapping, reset_h_isotopes);
        // The first mapped member sets whether the group is read as drawn or inverted; each later
        // one has to agree.
        bool member_inverted = !isPyramidMappingRigid(pyramid_mapping);
        if (!have_inversion)
        {
            have_inversion = true;
            inverted = member_inverted;
        }
        else if (member_inverted != inverted)
            return false;
    }
    return true;
}

// Checks that mapping the molecule onto itself keeps the stereo configuration. Both sides of the
// pyramid comparison come from the same set. Types are compared, group numbers are not.
bool MoleculeStereocenters::isAutomorphism(BaseMolecule& mol, const int* mapping, const Filter* filter)
{
    MoleculeStereocenters& stereocenters = mol.stereocenters;

    for (int i = stereocenters.begin(); i != stereocenters.end(); i = stereocenters.next(i))
    {
        int atom = stereocenters._stereocenters.key(i);
        const _Atom& center = stereocenters._stereocenters.value(i);
        if (filter != nullptr && !filter->valid(atom))
            continue;
        if (mapping[atom] < 0)
            continue;

        // With fewer than three mapped substituents no orientation can be compared, so such a
        // centre does not count against the mapping.
        int mapped = 0;
        for (int k = 0; k < 4; k++)
            if (center.pyramid[k] >= 0 && mapping[center.pyramid[k]] >= 0)
                mapped++;
        if (mapped < 3 || center.type == STEREO_ANY)
            continue;

        if (stereocenters.getType(mapping[atom]) != center.type)
            return false;

        int pyramid_mapping[4];
        getPyramidMapping(stereocenters, stereocenters, atom, mapping, pyramid_mapping, false);
        if (!isPyramidMappingRigid(pyramid_mapping))
            return false;
    }
    return true;
}

// The new hydrogen takes the slot that stood for the implicit one, so the order of the entries,
// and with it the configuration, stays the same. An atom that is no centre is passed over.
void MoleculeStereocenters::registerUnfoldedHydrogen(int atom_idx, int added_hydrogen)
{
    _Atom* center = _stereocenters.at2(atom_idx);
    if (center == nullptr)
        return;
    if (center->pyramid[3] != -1)
        throw Error("cannot unfold hydrogens for stereocenter without implicit hydrogens");
    center->pyramid[3] = added_hydrogen;
}

// Updates the centres for a bond of atom_parent that moves from atom_from to atom_to. The three
// atoms are handled in turn, and each part applies only if that atom is a centre.
void MoleculeStereocenters::flipBond(int atom_parent, int atom_from, int atom_to)
{
    if (exists(atom_from))
    {
        int* pyramid = _stereocenters.at(atom_from).pyramid;
        // This atom had three drawn substituents and is losing one; two are left, which define no
        // configuration.
        if (pyramid[3] == -1)
            remove(atom_from);
        else
        {
            // The lost substituent becomes an implicit hydrogen or lone pair, moved last with the
            // parity kept. When 4 leaves the pyramid 4, 7, 9, 12, the entries become -1, 7, 9, 12
            // and then 9, 7, 12, -1.
            for (int i = 0; i < 4; i++)
                if (pyramid[i] == atom_parent)
                    pyramid[i] = -1;
            moveMinimalToEnd(pyramid);
        }
    }

    if (exists(atom_to))
    {
        int* pyramid = _stereocenters.at(atom_to).pyramid;
        // The incoming atom needs the free fourth slot; a centre with four drawn substituents has
        // none.
        if (pyramid[3] != -1)
            throw Error("Bad bond flipping. Stereocenter pyramid is already full");
        pyramid[3] = atom_parent;
    }

    if (exists(atom_parent))
    {
        int* pyramid = _stereocenters.at(atom_parent).pyramid;
        for (int i = 0; i < 4; i++)
        {
            // The new neighbour takes over the exact slot of the old one, so no parity correction
            // is needed.
            if (pyramid[i] == atom_from)
            {
                pyramid[i] = atom_to;
                break;
            }
        }
    }
}

void MoleculeStereocenters::removeAtoms(const Array<int>& indices)
{
    BaseMolecule& mol = _getMolecule();

    // The neighbours lose the atom first, whether or not it is a centre
    // itself: its index is handed out again, so a pyramid that kept it would
    // later name an unrelated atom.
    for (int i = 0; i < indices.size(); i++)
    {
        int idx = indices[i];
        // The neighbours are read from the graph, so this has to run while the atoms and their
        // bonds are still in the molecule.
        const Vertex& vertex = mol.getVertex(idx);
        // When two substituents of a centre go, the first turns into the implicit hydrogen and the
        // second finds slot 3 at -1, so the centre is dropped.
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            _removeBondDir(idx, vertex.neiVertex(k));
        if (exists(idx))
            remove(idx);
    }
}

void MoleculeStereocenters::removeBonds(const Array<int>& indices)
{
    BaseMolecule& mol = _getMolecule();
    for (int i = 0; i < indices.size(); i++)
    {
        // Either end of the bond may be a centre and each loses the other as a substituent, hence
        // a call in both directions. The bonds must still exist at this point.
        const Edge& edge = mol.getEdge(indices[i]);
        _removeBondDir(edge.beg, edge.end);
        _removeBondDir(edge.end, edge.beg);
    }
}

// Takes the substituent atom_from away from the centre atom_idx, which either keeps three
// substituents and an implicit one or stops being a centre.
void MoleculeStereocenters::_removeBondDir(int atom_from, int atom_idx)
{
    _Atom* center = _stereocenters.at2(atom_idx);
    if (center == nullptr)
        return;

    if (center->pyramid[3] == -1)
    {
        remove(atom_idx);
        return;
    }

    BaseMolecule& mol = _getMolecule();
    // In an ordinary molecule the lost substituent is taken as an implicit hydrogen. In a query
    // this applies if the atom may be a hydrogen or is an R-site.
    if (!mol.isQueryMolecule() || mol.possibleAtomNumber(atom_from, 1) || mol.isRSite(atom_from))
    {
        _convertAtomToImplicitHydrogen(center->pyramid, atom_from);
        return;
    }
    // A query substituent that cannot be a hydrogen is no implicit hydrogen
    // either: without it the centre's configuration is lost.
    remove(atom_idx);
}

void MoleculeStereocenters::_convertAtomToImplicitHydrogen(int pyramid[4], int atom_to_remove)
{
    if (pyramid[3] == -1)
        throw Error("Cannot remove atoms form sterecenter with implicit hydrogen. Stereocenter should be removed");

    int i = 0;
    while (i < 4 && pyramid[i] != atom_to_remove)
        i++;
    if (i == 4)
        throw Error("Specified atom %d wasn't found in the stereopyramid", atom_to_remove);

    // Writing -1 into the slot keeps the order of the others; the call then moves it to slot 3
    // with an exchange where the rotation was odd, so the configuration survives.
    pyramid[i] = -1;
    moveImplicitHydrogenToEnd(pyramid);
}

// Carries the centres of super over to this molecule. mapping is indexed by atoms of super and
// gives atoms of this molecule, negative for those left out; atoms and bonds must already be
// copied.
void MoleculeStereocenters::buildOnSubmolecule(MoleculeStereocenters& super, const int* mapping,
                                               const Array<int>* super_atoms)
{
    const RedBlackMap<int, _Atom>& centers = super._stereocenters;
    // Without a list every centre of super is visited. With one, the work depends on the length of
    // the list and not on the size of super.
    if (super_atoms == nullptr)
    {
        for (int i = centers.begin(); i != centers.end(); i = centers.next(i))
            _buildCenterOnSubmolecule(super, centers.key(i), centers.value(i), mapping);
        return;
    }
    // The same centres in the same (ascending) order, found by their atoms.
    for (int i = 0; i < super_atoms->size(); i++)
    {
        const _Atom* center = centers.at2(super_atoms->at(i));
        if (center != nullptr)
            _buildCenterOnSubmolecule(super, super_atoms->at(i), *center, mapping);
    }
}

void MoleculeStereocenters::_buildCenterOnSubmolecule(MoleculeStereocenters& super, int super_idx,
                                                      const _Atom& super_center, const int* mapping)
{
    BaseMolecule& mol = _getMolecule();
    BaseMolecule& supermol = super._getMolecule();
    int sub_idx = mapping[super_idx];
    if (sub_idx < 0)
        return;

    _Atom center;
    center.type = super_center.type;
    center.group = super_center.group;
    for (int k = 0; k < 4; k++)
    {
        int p = super_center.pyramid[k];
        int image = p == -1 ? -1 : mapping[p];
        // A substituent counts if its atom and its bond to the centre were both copied; an atom
        // kept without the bond is as good as lost.
        if (image != -1 && mol.findEdgeIndex(sub_idx, image) == -1)
            image = -1;
        center.pyramid[k] = image;
    }
    // A single lost substituent becomes the -1 in slot 3 with its parity kept. A second one stays
    // visible as -1 in one of the first three slots, which the next test looks for.
    moveMinimalToEnd(center.pyramid);

    // Two lost substituents leave no configuration.
    if (center.pyramid[0] == -1 || center.pyramid[1] == -1 || center.pyramid[2] == -1)
        return;
    _stereocenters.insert(sub_idx, center);

    // The wedges around the centre are copied along with it, so that the drawing keeps showing the
    // configuration.
    const Vertex& vertex = supermol.getVertex(super_idx);
    for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
    {
        int image = mapping[vertex.neiVertex(k)];
        if (image == -1)
            continue;
        int direction = supermol.getBondDirection(vertex.neiEdge(k));
        if (direction == 0)
            continue;
        // A mapping may keep both atoms but not their bond.
        int edge = mol.findEdgeIndex(sub_idx, image);
        if (edge != -1)
            mol.setBondDirection(edge, direction);
    }
}

// ---- perception from wedges ----

namespace
{

const int RANK_POSSIBLE_HYDROGEN = 10000;
const int TOPOLOGY_RING = 1;
const int TOPOLOGY_CHAIN = 2;
const int MARK_PASSES = 5; // the bond preferences of markBond

// Exchanges up and down; no direction and "either" come back as they are.
int otherWedge(int direction)
{
    if (direction == BOND_UP)
        return BOND_DOWN;
    if (direction == BOND_DOWN)
        return BOND_UP;
    return direction;
}

// Positive when b lies counterclockwise of a in the plane of the drawing: (1, 0) and (0, 1) give
// 1. The z coordinates play no part.
float crossZ(const Vec3f& a, const Vec3f& b)
{
    return a.x * b.y - a.y * b.x;
}

float dotXY(const Vec3f& a, const Vec3f& b)
{
    return a.x * b.x + a.y * b.y;
}

float lengthXY(const Vec3f& a)
{
    return sqrtf(a.x * a.x + a.y * a.y);
}

// An isotope of hydrogen is a substituent of its own and is not counted as plain.
bool isPlainHydrogen(BaseMolecule& mol, int idx)
{
    return mol.getAtomNumber(idx) == 1 && mol.getAtomIsotope(idx) == 0;
}

} // namespace

// The wedge is read as starting at atom_from. In bidirectional mode a wedge drawn from the other
// end is accepted too, with up and down exchanged: up from the neighbour reads as down from this
// atom.
int MoleculeStereocenters::_getDirection(BaseMolecule& mol, int atom_from, int atom_to, bool bidirectional_mode)
{
    int dir = mol.getBondDirection2(atom_from, atom_to);
    if (bidirectional_mode && dir == 0)
        dir = otherWedge(mol.getBondDirection2(atom_to, atom_from));
    return dir;
}

// Tells where the unit vector u lies relative to p and q: 1 within the angle between them, 2
// outside it, and 4 or 8 on the left or right when p and q lie on one line. For p = (1, 0) and q =
// (0, 1), u = (0.7, 0.7) gives 1 and u = (-1, 0) gives 2.
int MoleculeStereocenters::_xyzzy(const Vec3f& p, const Vec3f& q, const Vec3f& u)
{
    const float eps = 0.001f;
    float t1 = crossZ(p, q);
    float d1 = dotXY(p, q);
    float t2 = crossZ(p, u);
    float d2 = dotXY(p, u);

    if (fabsf(t1) < eps)
    {
        if (fabsf(t2) < eps)
            throw Error("degenerate case -- bonds overlap");
        return t2 > 0 ? 4 : 8;
    }
    // u and q lie on different sides of the line through p, so u is outside the angle.
    if (t1 * t2 < -(eps * eps))
        return 2;
    // On the same side, the smaller cosine means the larger angle from p, so here u has gone past
    // q.
    if (d1 > d2)
        return 2;
    return 1;
}

// Gives 1 when the tips of p, q and r run counterclockwise and -1 when they run clockwise.
int MoleculeStereocenters::_sign(const Vec3f& p, const Vec3f& q, const Vec3f& r)
{
    const Vec3f* pairs[3][2] = {{&p, &q}, {&p, &r}, {&q, &r}};
    // A cosine above 0.997 means less than about 4.4 degrees between two bonds; their order round
    // the centre is then too uncertain to read.
    for (const auto& pair : pairs)
        if (dotXY(*pair[0], *pair[1]) > 0.997f * lengthXY(*pair[0]) * lengthXY(*pair[1]))
            throw Error("angle between bonds is too small");

    // This is twice the signed area of the triangle. The tips (1, 0), (0, 1), (-1, 0) give 2, so
    // the result is 1.
    float det = (p.x - r.x) * (q.y - r.y) - (p.y - r.y) * (q.x - r.x);
    if (det > 0.001f)
        return 1;
    if (det < -0.001f)
        return -1;
    throw Error("degenerate triangle");
}

// Adds a centre for each atom whose wedges describe one; centres already stored are not cleared
// first. sensible_bonds_out may be null. Otherwise it is indexed by bond, and used bonds are set
// to 1 while the rest stay as the caller left them.
void MoleculeStereocenters::buildFromBonds(const StereocentersOptions& options, int* sensible_bonds_out)
{
    BaseMolecule& mol = _getMolecule();

    // Rings drawn as Haworth projections carry their own configuration: their
    // atoms are left out and their directed bonds count as used.
    HaworthProjectionFinder haworth_finder(mol);
    if (options.detect_haworth_projection)
        haworth_finder.findAndAddStereocenters();
    const Array<bool>& bond_ignore = haworth_finder.getBondsMask();
    const Array<bool>& atom_ignore = haworth_finder.getAtomsMask();
    if (sensible_bonds_out != nullptr)
        for (int bond = 0; bond < bond_ignore.size(); bond++)
            if (bond_ignore[bond] && mol.getBondDirection(bond) != 0)
                sensible_bonds_out[bond] = 1;

    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
    {
        if (atom_ignore[atom])
            continue;
        bool stored = false;
        // With ignore_errors an atom with a contradictory drawing is left without a centre and the
        // walk goes on. Without it the error ends the call, and the centres found so far remain.
        try
        {
            stored = _buildOneCenter(atom, sensible_bonds_out, false, options.bidirectional_mode, bond_ignore);
        }
        catch (Error&)
        {
            if (!options.ignore_errors)
                throw;
        }

        // The ordinary reading has priority; wedges that start at a neighbour are considered when
        // it has stored nothing.
        if (options.bidirectional_mode && !stored)
        {
            try
            {
                _buildOneCenter(atom, sensible_bonds_out, true, options.bidirectional_mode, bond_ignore);
            }
            catch (Error&)
            {
                // The reversed reading is a guess: its failures cost nothing.
            }
        }
    }
}

// Perception fills a local centre first, so an atom that is rejected or raises an error leaves
// neither a centre nor marked bonds behind.
bool MoleculeStereocenters::_buildOneCenter(int atom_idx, int* sensible_bonds_out, bool bidirectional_mode,
                                            bool bidirectional_either_mode, const Array<bool>& bond_ignore)
{
    _Atom center;
    if (!_perceiveOneCenter(atom_idx, bidirectional_mode, bidirectional_either_mode, bond_ignore, center))
        return false;

    // Written only now that every check of the atom has passed.
    BaseMolecule& mol = _getMolecule();
    const Vertex& vertex = mol.getVertex(atom_idx);
    if (sensible_bonds_out != nullptr)
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int edge = vertex.neiEdge(i);
            if (!bond_ignore[edge] && _getDirection(mol, atom_idx, vertex.neiVertex(i), bidirectional_mode) != 0)
                sensible_bonds_out[edge] = 1;
        }

    _stereocenters.insert(atom_idx, center);
    return true;
}

// Reads one atom's configuration without changing the molecule or the stored centres. False means
// that there is nothing to store; an Error means that the drawing contradicts itself or cannot be
// read. center may be partly filled in both cases.
bool MoleculeStereocenters::_perceiveOneCenter(int atom_idx, bool bidirectional_mode, bool bidirectional_either_mode,
                                               const Array<bool>& bond_ignore, _Atom& center)
{
    BaseMolecule& mol = _getMolecule();
    const Vertex& vertex = mol.getVertex(atom_idx);
    int degree = vertex.degree();
    if (degree != 3 && degree != 4)
        return false;

    _EdgeIndVec edge_ids[4];
    int n_pure_hydrogens = 0;
    // Noted here and reported later, once a wedge has been found: coinciding atoms without a wedge
    // are no stereo error.
    bool zero_bond_length = false;
    bool is_either = false;
    int count = 0;

    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        _EdgeIndVec& rec = edge_ids[count++];
        int nei = vertex.neiVertex(i);
        rec.edge = vertex.neiEdge(i);
        rec.neighbour = nei;
        rec.rank = mol.possibleAtomNumberAndIsotope(nei, 1, 0) ? RANK_POSSIBLE_HYDROGEN : nei;
        rec.vec.diff(mol.getAtomXyz(nei), mol.getAtomXyz(atom_idx));
        if (!rec.vec.normalize())
            zero_bond_length = true;
        if (isPlainHydrogen(mol, nei))
            n_pure_hydrogens++;

        int order = mol.getBondOrder(rec.edge);
        if (order == 3 || order == 4)
            return false;
        // This test has a flag of its own, so an "either" bond that starts at the neighbour can
        // make the centre any during the first reading already.
        if (_getDirection(mol, atom_idx, nei, bidirectional_either_mode) == BOND_EITHER)
            is_either = true;
    }

    bool possible_implicit_h = false;
    bool possible_lone_pair = false;
    if (!isPossibleStereocenter(atom_idx, &possible_implicit_h, &possible_lone_pair))
        return false;

    // Bonds claimed by the Haworth finder read as having no direction, so they cannot be used for
    // a second interpretation.
    auto direction_of = [&](const _EdgeIndVec& rec) {
        if (bond_ignore[rec.edge])
            return 0;
        return _getDirection(mol, atom_idx, rec.neighbour, bidirectional_mode);
    };

    center.group = 1;
    for (int i = 0; i < 4; i++)
        center.pyramid[i] = -1;

    if (is_either)
    {
        // The configuration is declared unknown, so the order of the neighbours means nothing and
        // no geometry is checked.
        center.type = STEREO_ANY;
        for (int i = 0; i < count; i++)
            center.pyramid[i] = edge_ids[i].neighbour;
    }
    else
    {
        center.type = STEREO_ABS;

        // Heavy atoms first by index, possible hydrogens last in adjacency
        // order; the network exchanges only on a strictly greater rank.
        static const int pairs4[6] = {0, 1, 2, 1, 0, 1};
        static const int pairs3[3] = {0, 1, 0};
        const int* pairs = count == 4 ? pairs4 : pairs3;
        int n_pairs = count == 4 ? 6 : 3;
        // The exchanges need not be counted, because the directions and the signs below are taken
        // from the sorted records.
        for (int k = 0; k < n_pairs; k++)
        {
            int left = pairs[k];
            if (edge_ids[left].rank > edge_ids[left + 1].rank)
                std::swap(edge_ids[left], edge_ids[left + 1]);
        }

        int dirs[4] = {0, 0, 0, 0};
        for (int i = 0; i < count; i++)
            dirs[i] = direction_of(edge_ids[i]);
        const Vec3f& w0 = edge_ids[0].vec;
        const Vec3f& w1 = edge_ids[1].vec;
        const Vec3f& w2 = edge_ids[2].vec;

        if (count == 4)
        {
            // The first up or down bond in sorted order serves as the reference. Without one the
            // atom is no centre.
            int main_bond = -1;
            for (int i = 0; i < 4 && main_bond == -1; i++)
                if (dirs[i] == BOND_UP || dirs[i] == BOND_DOWN)
                    main_bond = i;
            if (main_bond == -1)
                return false;
            int main_dir = dirs[main_bond];

            if (zero_bond_length)
                throw Error("zero bond length near atom %d", atom_idx);
            if (n_pure_hydrogens > 1)
                throw Error("%d hydrogens near stereocenter %d", n_pure_hydrogens, atom_idx);

            int opposite = -1;
            int side[2] = {-1, -1};
            // Looks for the bond that lies across from the main one, with the other two on
            // different sides. With bonds at 0, 90, 180 and 270 degrees and the main one at 0,
            // trying 90 gives 2 + 2, and trying 180 gives 4 + 8 = 12, which is accepted.
            for (int shift = 1; shift <= 3 && opposite == -1; shift++)
            {
                int k = (main_bond + shift) % 4;
                int others[2];
                int n_others = 0;
                for (int i = 0; i < 4; i++)
                    if (i != main_bond && i != k)
                        others[n_others++] = i;
                const Vec3f& wm = edge_ids[main_bond].vec;
                int classes = _xyzzy(wm, edge_ids[k].vec, edge_ids[others[0]].vec) +
                              _xyzzy(wm, edge_ids[k].vec, edge_ids[others[1]].vec);
                // 3 is one bond inside and one outside the angle between the main bond and k; 12
                // is one on each side when those two form a straight line. No other pair of
                // classes adds up to either number.
                if (classes == 3 || classes == 12)
                {
                    opposite = k;
                    side[0] = others[0];
                    side[1] = others[1];
                }
            }
            if (opposite == -1)
                throw Error("internal error: can not find opposite bond near atom %d", atom_idx);

            // Around a centre with four bonds, opposite bonds tilt the same way and neighbouring
            // ones the other way; wedges that break this contradict each other.
            if (dirs[opposite] == otherWedge(main_dir))
                throw Error("stereo types of the opposite bonds mismatch near atom %d", atom_idx);
            if (dirs[side[0]] == main_dir || dirs[side[1]] == main_dir)
                throw Error("stereo types of non-opposite bonds match near atom %d", atom_idx);

            // Works out how the last bond tilts: like the main bond if it is that bond or its
            // opposite, otherwise the other way. With the main bond 0 up and its opposite 2, bond
            // 3 points down.
            int parity = (main_bond == 3 || opposite == 3) ? main_dir : otherWedge(main_dir);
            int sign = _sign(w0, w1, w2);
            // The order stands when the last bond points up and the first three run
            // counterclockwise, or both are reversed. In the example just given with sign 1, the
            // pyramid becomes bonds 0, 2, 1, 3.
            bool straight = (parity == BOND_UP && sign > 0) || (parity == BOND_DOWN && sign < 0);
            center.pyramid[0] = edge_ids[0].neighbour;
            center.pyramid[1] = edge_ids[straight ? 1 : 2].neighbour;
            center.pyramid[2] = edge_ids[straight ? 2 : 1].neighbour;
            center.pyramid[3] = edge_ids[3].neighbour;
        }
        else
        {
            int n_up = 0;
            int n_down = 0;
            for (int i = 0; i < 3; i++)
            {
                if (dirs[i] == BOND_UP)
                    n_up++;
                else if (dirs[i] == BOND_DOWN)
                    n_down++;
            }
            if (n_up == 0 && n_down == 0)
                return false;

            // The pivot is the bond that lies between the other two, which exists when all three
            // fall within a half-plane. Bonds at 0, 60 and 120 degrees have the one at 60 as
            // pivot; bonds at 0, 120 and 240 have none.
            int pivot = -1;
            bool degenerate = true;
            for (int i = 0; i < 3; i++)
            {
                int r = _xyzzy(edge_ids[(i + 1) % 3].vec, edge_ids[(i + 2) % 3].vec, edge_ids[i].vec);
                if (r == 1)
                    pivot = i;
                else if (r == 2)
                    degenerate = false;
            }

            int base_sign = 1;
            if (pivot != -1)
            {
                int d_pivot = dirs[pivot];
                int d_a = dirs[(pivot + 1) % 3];
                int d_b = dirs[(pivot + 2) % 3];
                if (d_pivot != 0)
                {
                    // The middle bond tilts against its neighbours, so the same wedge on both is a
                    // contradiction.
                    if (d_a == d_pivot || d_b == d_pivot)
                        throw Error("directions of neighbor stereo bonds match near atom %d", atom_idx);
                    // An up wedge on the middle bond says the same as down wedges on the outer
                    // ones, hence the reversed sign.
                    if (d_pivot == BOND_UP)
                        base_sign = -1;
                }
                else
                {
                    if (d_a != 0 && d_b != 0 && d_a != d_b)
                        throw Error("directions of opposite stereo bonds do not match near atom %d", atom_idx);
                    // At least one outer bond has a wedge here, since some bond is up or down and
                    // the pivot is not. If both have one, they agree.
                    int decisive = d_a != 0 ? d_a : d_b;
                    if (decisive == BOND_DOWN)
                        base_sign = -1;
                }
            }
            else
            {
                if (degenerate)
                    throw Error("degenerate case for 3 bonds near stereoatom %d", atom_idx);
                // With the bonds spread round the centre, one up and one down give no agreed side
                // for the fourth substituent.
                if (n_up > 0 && n_down > 0)
                    throw Error("one bond up, one bond down -- indefinite case near atom %d", atom_idx);
                if (!possible_lone_pair)
                {
                    if (n_up == 3)
                        throw Error("all 3 bonds up near stereoatom %d", atom_idx);
                    if (n_down == 3)
                        throw Error("all 3 bonds down near stereoatom %d", atom_idx);
                }
                if (n_down > 0)
                    base_sign = -1;
            }

            if (zero_bond_length)
                throw Error("zero bond length near atom %d", atom_idx);
            // A drawn plain hydrogen beside an implicit one would make two equal substituents. The
            // test does not apply when the fourth place can be a lone pair.
            if (n_pure_hydrogens > 0 && !possible_lone_pair)
                throw Error("have hydrogen(s) besides implicit hydrogen near stereocenter %d", atom_idx);

            int sign = _sign(w0, w1, w2);
            // Example: one bond up among three spread round the centre gives base_sign 1. If the
            // sorted bonds run counterclockwise, sign is 1 too, and the pyramid becomes neighbours
            // 0, 2, 1 with -1 in slot 3.
            bool swapped = sign == base_sign;
            center.pyramid[0] = edge_ids[0].neighbour;
            center.pyramid[1] = edge_ids[swapped ? 2 : 1].neighbour;
            center.pyramid[2] = edge_ids[swapped ? 1 : 2].neighbour;
        }
    }

    return true;
}

// ---- perception from 3D coordinates ----

int MoleculeStereocenters::_onPlane(const Vec3f& p, const Vec3f& q, const Vec3f& r, const Vec3f& u)
{
    // Tells on which side of the points p, q, r the point u lies, or 0 when u lies flat among
    // them. In the flat case the three angles at u add up to a full turn; 0.1 radian is the
    // tolerance. Three tetrahedral angles add up to about 5.7 and are clearly not flat.
    const float eps = 0.1f;
    const float full_turn = 6.2831855f;
    Vec3f a, b, c;
    a.diff(p, u);
    b.diff(q, u);
    c.diff(r, u);
    a.normalize();
    b.normalize();
    c.normalize();

    float ab = 0;
    float bc = 0;
    float ac = 0;
    Vec3f::angle(a, b, ab);
    Vec3f::angle(b, c, bc);
    Vec3f::angle(a, c, ac);
    if (fabsf(ab + bc + ac - full_turn) < eps)
        return 0;

    // The sign of the triple product of the directions from u gives the turning sense of p, q, r
    // as seen from u.
    Vec3f bxc;
    bxc.cross(b, c);
    return Vec3f::dot(a, bxc) > 0 ? 1 : -1;
}

void MoleculeStereocenters::buildFrom3dCoordinates(const StereocentersOptions& options)
{
    BaseMolecule& mol = _getMolecule();
    if (mol.isQueryMolecule())
        return;
    if (!BaseMolecule::hasZCoord(mol))
        return;

    // The centres are rebuilt from nothing, but after the early returns: a query or a flat
    // molecule keeps those it has.
    clear();
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
    {
        try
        {
            _buildOneFrom3dCoordinates(atom);
        }
        catch (Error&)
        {
            if (!options.ignore_errors)
                throw;
        }
    }

    // Centres that the molecule's symmetry makes meaningless go.
    MoleculeAutomorphismSearch search;
    search.find_invalid_stereocenters = true;
    search.unique_unknown_aromatic_h = true;
    search.process(mol.asMolecule());

    // Collected first and removed afterwards, so that the walk does not run over a map that is
    // changing under it.
    Array<int> invalid;
    for (int pos = begin(); pos != end(); pos = next(pos))
        if (search.invalidStereocenter(getAtomIndex(pos)))
            invalid.push(getAtomIndex(pos));
    for (int i = 0; i < invalid.size(); i++)
        remove(invalid[i]);
}

// A neutral nitrogen with three single bonds and a lone pair inverts at room
// temperature, so the pyramid a conformer happens to have means nothing;
// only a ring holds it: a three-membered ring, or all three bonds in rings
// (a bridgehead of a fused or bridged system).
bool MoleculeStereocenters::_isInvertibleNitrogen(int atom_idx)
{
    BaseMolecule& mol = _getMolecule();
    if (mol.getAtomNumber(atom_idx) != 7 || mol.getAtomCharge(atom_idx) != 0)
        return false;
    const Vertex& vertex = mol.getVertex(atom_idx);
    if (vertex.degree() != 3)
        return false;
    int ring_bonds = 0;
    for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
    {
        int bond = vertex.neiEdge(k);
        if (mol.getBondOrder(bond) != 1)
            return false;
        if (mol.getBondTopology(bond) == TOPOLOGY_RING)
            ring_bonds++;
    }
    // Three ring bonds mean a bridgehead, which cannot invert; its pyramid is kept.
    if (ring_bonds == 3)
        return false;
    // A ring nitrogen in a six-membered ring counts as invertible, one in a three-membered ring
    // does not. The ring size is asked for only when there is a ring bond.
    return ring_bonds == 0 || mol.vertexSmallestRingSize(atom_idx) != 3;
}

void MoleculeStereocenters::_buildOneFrom3dCoordinates(int atom_idx)
{
    BaseMolecule& mol = _getMolecule();
    if (!isPossibleStereocenter(atom_idx))
        return;
    if (_isInvertibleNitrogen(atom_idx))
        return;

    int pyramid[4];
    // An arrangement of neighbours that gives no pyramid means that there is no centre here; it is
    // not passed on as an error.
    try
    {
        _restorePyramid(atom_idx, pyramid, false);
    }
    catch (Exception&)
    {
        return;
    }

    const Vec3f& centre = mol.getAtomXyz(atom_idx);
    Vec3f x[4];
    for (int i = 0; i < 3; i++)
        x[i] = mol.getAtomXyz(pyramid[i]);

    if (pyramid[3] == -1)
    {
        // A centre in the plane of its three neighbours has no configuration to record.
        if (_onPlane(x[0], x[1], x[2], centre) == 0)
            return;
        // The implicit hydrogen or lone pair points away from the other three.
        Vec3f away;
        for (int i = 0; i < 3; i++)
        {
            Vec3f u;
            u.diff(x[i], centre);
            u.normalize();
            // Sums up the reversed unit vectors, so each bond counts equally whatever its length.
            // The result, one unit long, becomes the position of the missing substituent.
            away.sub(u);
        }
        away.normalize();
        x[3].sum(centre, away);
    }
    else
        x[3] = mol.getAtomXyz(pyramid[3]);

    // Seen from the fourth substituent, the ascending order of the first three already is the
    // stored configuration when side is negative; a positive side needs the mirror image.
    int side = _onPlane(x[0], x[1], x[2], x[3]);
    if (side == 0)
        return;
    // add restores the same ascending pyramid again and applies the inversion itself, so the local
    // copy served for the geometry alone.
    add(atom_idx, STEREO_ABS, 0, side > 0);
}

// ---- wedge marking ----

// The substituents markBond works over: the pyramid, or for a centre of
// type any its neighbours in adjacency order (at most four). Their count.
int MoleculeStereocenters::_markList(int atom_idx, int subst[4]) const
{
    const _Atom& center = _stereocenters.at(atom_idx);
    int n = 0;
    for (int i = 0; i < 4; i++)
        subst[i] = -1;
    if (center.type == STEREO_ANY)
    {
        const Vertex& vertex = _getMolecule().getVertex(atom_idx);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd() && n < 4; i = vertex.neiNext(i))
            subst[n++] = vertex.neiVertex(i);
        return n;
    }
    for (int i = 0; i < 4; i++)
        subst[i] = center.pyramid[i];
    // For a centre with a known configuration the list keeps the pyramid order, which
    // _markChosenBond needs to work out the direction.
    return subst[3] == -1 ? 3 : 4;
}

// Whether markBond's pass takes the bond to the substituent y: the passes
// prefer a terminal neighbour, then chain bonds to atoms that are no
// centres, so that a wedge reaches no other centre where it can help it.
bool MoleculeStereocenters::_isMarkable(int pass, int edge, int y) const
{
    BaseMolecule& mol = _getMolecule();
    // A bond that has a direction already may be the wedge of another centre, so it is not taken
    // in any pass.
    if (mol.getBondDirection(edge) != 0)
        return false;
    switch (pass)
    {
    case 0:
        return mol.getVertex(y).degree() == 1;
    case 1:
        return mol.getBondTopology(edge) == TOPOLOGY_CHAIN && !exists(y);
    case 2:
        return !exists(y);
    case 3:
        return mol.getBondTopology(edge) == TOPOLOGY_CHAIN;
    default:
        return true;
    }
}

// Chooses one bond of the centre and lets _markChosenBond set its wedge. Does nothing for an atom
// that is no centre; raises an error when each of its bonds already has a direction.
void MoleculeStereocenters::markBond(int atom_idx)
{
    if (!exists(atom_idx))
        return;

    BaseMolecule& mol = _getMolecule();
    const Vertex& vertex = mol.getVertex(atom_idx);
    int subst[4];
    int n = _markList(atom_idx, subst);
    if (n == 0)
        throw Error("no bond can be marked");

    // Clears the wedges that start at this centre, so that marking can be repeated. Wedges that
    // reach it from a neighbour belong to that neighbour and stay.
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        if (mol.getBondDirection2(atom_idx, vertex.neiVertex(i)) != 0)
            mol.setBondDirection(vertex.neiEdge(i), 0);

    // Each pass looks at the substituents from the last one of the list
    // round; a full turn leaves the list as it was.
    int edge = -1;
    // The pass is the outer loop, so any substituent that suits an earlier pass wins over one that
    // suits a later pass. For four substituents k runs from 3 to 6, which visits slots 3, 0, 1, 2.
    for (int pass = 0; pass < MARK_PASSES && edge == -1; pass++)
        for (int k = n - 1; k < 2 * n - 1; k++)
        {
            int candidate = mol.findEdgeIndex(atom_idx, subst[k % n]);
            if (_isMarkable(pass, candidate, subst[k % n]))
            {
                edge = candidate;
                break;
            }
        }
    if (edge == -1)
        throw Error("no bond can be marked");
    _markChosenBond(atom_idx, edge);
}

// Sets the direction of the bond from the centre to one of its
// substituents so that the drawing expresses the configuration; the bond
// is turned to begin at the centre.
void MoleculeStereocenters::_markChosenBond(int atom_idx, int edge)
{
    BaseMolecule& mol = _getMolecule();
    // A wedge is read from the atom at which the bond begins, so that has to be the centre.
    if (mol.getEdge(edge).beg != atom_idx)
        mol.swapEdgeEnds(edge);

    const _Atom& center = _stereocenters.at(atom_idx);
    if (center.type == STEREO_ANY)
    {
        mol.setBondDirection(edge, BOND_EITHER);
        return;
    }

    // The marked substituent goes last; rotating a four-substituent list is
    // an odd permutation, which the parity keeps track of.
    int subst[4];
    int n = _markList(atom_idx, subst);
    int marked = mol.getEdge(edge).end;
    int parity = 1;
    // For the list 4, 7, 9, 12 with 4 marked, one rotation gives 7, 9, 12, 4 and parity -1.
    // Rotating three entries is even, so parity stays 1 there.
    for (int k = 0; k < n && subst[n - 1] != marked; k++)
    {
        int first = subst[0];
        for (int i = 0; i + 1 < n; i++)
            subst[i] = subst[i + 1];
        subst[n - 1] = first;
        if (n == 4)
            parity = -parity;
    }

    Vec3f u[4];
    for (int i = 0; i < n; i++)
    {
        u[i].diff(mol.getAtomXyz(subst[i]), mol.getAtomXyz(atom_idx));
        if (!u[i].normalize())
            throw Error("zero bond length");
    }
    int sign = _sign(u[0], u[1], u[2]);

    int direction;
    // The marked bond is the fourth entry. It points up when the first three run counterclockwise
    // and the rotation was even, which is how _perceiveOneCenter reads such a drawing.
    if (n == 4)
        direction = sign * parity == 1 ? BOND_UP : BOND_DOWN;
    else
    {
        // Three bonds within a half-plane read the other way round.
        bool half_plane = false;
        // The marked bond lies between the other two, so its wedge has the reverse meaning, as for
        // the pivot in _perceiveOneCenter. With sign 1 a marked outer bond gets down and a marked
        // middle bond gets up.
        if (_xyzzy(u[1], u[0], u[2]) == 1)
        {
            half_plane = true;
            parity = -1;
        }
        else if (_xyzzy(u[2], u[1], u[0]) == 1 || _xyzzy(u[0], u[2], u[1]) == 1)
            half_plane = true;

        if (half_plane)
            direction = sign * parity == 1 ? BOND_DOWN : BOND_UP;
        else
            direction = sign == 1 ? BOND_DOWN : BOND_UP;
    }
    mol.setBondDirection(edge, direction);
}

void MoleculeStereocenters::markBonds()
{
    // Centres are marked in map order. A wedge set for one centre is not available to the next, so
    // the order can influence which bonds are chosen.
    for (int pos = begin(); pos != end(); pos = next(pos))
        markBond(getAtomIndex(pos));
}

// ---- wedges that every reader takes alike ----

namespace
{

// The lifted drawing states no orientation where the triple product of
// unit bond vectors lifted by one unit is below MIN_TRIPLE (some 9 degrees
// off a line) or the volume of the substituents' tetrahedron below
// MIN_VOLUME (a drawing at right angles gives 1 and 2); a triple of four
// substituents points the wrong way beyond MAX_CONTRADICTION (some 20
// degrees, more than a pair of nearly opposite bonds can give).
const float MIN_TRIPLE = 0.15f;
const float MAX_CONTRADICTION = 0.35f;
const float MIN_VOLUME = 0.3f;

float det3(const Vec3f& a, const Vec3f& b, const Vec3f& c)
{
    return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
}

} // namespace

// The mask has one false entry for every bond index, so no bond is left out of the reading. The
// private version takes it as an argument, and markBondsReadably makes it once for all centres.
bool MoleculeStereocenters::isDrawingReadable(int atom_idx)
{
    Array<bool> no_ignored;
    no_ignored.clear_resize(_getMolecule().edgeEnd());
    no_ignored.zerofill();
    return _isDrawingReadable(atom_idx, no_ignored);
}

bool MoleculeStereocenters::_isDrawingReadable(int atom_idx, const Array<bool>& no_ignored)
{
    // An atom that is no centre, or one of type any, states no configuration that a reader could
    // get wrong.
    if (!exists(atom_idx))
        return true;
    const _Atom& center = _stereocenters.at(atom_idx);
    if (center.type == STEREO_ANY)
        return true;

    // The perception of this toolkit's readers.
    _Atom read;
    try
    {
        if (!_perceiveOneCenter(atom_idx, false, false, no_ignored, read) || read.type == STEREO_ANY)
            return false;
    }
    catch (Error&)
    {
        return false;
    }
    // Finds for each stored slot the slot of the same neighbour in the pyramid just read; -1 finds
    // -1. An entry without a counterpart means different substituents, and an odd permutation
    // means that the mirror image was read.
    int mapping[4];
    for (int i = 0; i < 4; i++)
    {
        mapping[i] = -1;
        for (int j = 0; j < 4; j++)
            if (read.pyramid[j] == center.pyramid[i])
                mapping[i] = j;
        if (mapping[i] == -1)
            return false;
    }
    if (!isPyramidMappingRigid(mapping))
        return false;

    return _isLiftedDrawingReadable(atom_idx, center.pyramid);
}

namespace
{

// The readings of four lifted substituents in pyramid order: the
// tetrahedron of their positions is clearly positive, and no triple of
// bond vectors, of sign (-1)^m for the triple without slot m, points the
// wrong way (a triple of bonds in the drawing's plane says nothing).
bool readsAsPyramid(const Vec3f v[4])
{
    // The three edges from v[0] give six times the signed volume. A drawing at right angles with
    // its fourth bond up, such as (1, 0, 0), (0, 1, 0), (-1, 0, 0), (0, -1, 1), gives 2.
    Vec3f e1, e2, e3;
    e1.diff(v[1], v[0]);
    e2.diff(v[2], v[0]);
    e3.diff(v[3], v[0]);
    if (det3(e1, e2, e3) < MIN_VOLUME)
        return false;
    // Leaves out one substituent at a time. A triple that lies in the plane gives 0 and passes;
    // only a clear sign the wrong way rejects the drawing.
    for (int m = 0; m < 4; m++)
    {
        const Vec3f* triple[3];
        int k = 0;
        for (int i = 0; i < 4; i++)
            if (i != m)
                triple[k++] = &v[i];
        if (det3(*triple[0], *triple[1], *triple[2]) * (m % 2 == 0 ? 1.f : -1.f) < -MAX_CONTRADICTION)
            return false;
    }
    return true;
}

} // namespace

// The drawing lifted into space: each substituent at its unit bond vector,
// raised by one unit when a wedge from the centre points to it and lowered
// for a hash. The pyramid's orientation makes the tetrahedron of its four
// positions positive. Readers place an implicit hydrogen or lone pair
// differently: on the centre, where the one triple of the three bonds
// must give the orientation, or, where the three bonds lie within a
// half-plane, in the drawing's plane opposite them, where the readings of
// four substituents must agree. Three bonds round the centre leave it no
// room in the plane.
bool MoleculeStereocenters::_isLiftedDrawingReadable(int atom_idx, const int pyramid[4])
{
    BaseMolecule& mol = _getMolecule();
    const Vec3f& origin = mol.getAtomXyz(atom_idx);
    Vec3f v[4];
    int n = pyramid[3] == -1 ? 3 : 4;
    for (int i = 0; i < n; i++)
    {
        const Vec3f& xyz = mol.getAtomXyz(pyramid[i]);
        // The z coordinate of the atoms is dropped: the drawing is judged, and height comes from
        // the wedges alone.
        v[i].set(xyz.x - origin.x, xyz.y - origin.y, 0);
        if (!v[i].normalize())
            return false;
        int direction = mol.getBondDirection2(atom_idx, pyramid[i]);
        if (direction == BOND_EITHER)
            return false;
        v[i].z = direction == BOND_UP ? 1.f : direction == BOND_DOWN ? -1.f : 0.f;
    }
    if (n == 4)
        return readsAsPyramid(v);

    // With the missing substituent on the centre, the triple of the other three must be negative,
    // hence the minus sign. Bonds at 0, 120 and 240 degrees with the first one down give about
    // -0.87, which is clear enough.
    if (-det3(v[0], v[1], v[2]) < MIN_TRIPLE)
        return false;
    // Three turns of the same sign mean that the bonds go all the way round the centre; otherwise
    // they leave a gap in which the fourth substituent can lie.
    float turns[3] = {crossZ(v[0], v[1]), crossZ(v[1], v[2]), crossZ(v[2], v[0])};
    bool around = (turns[0] > 0 && turns[1] > 0 && turns[2] > 0) || (turns[0] < 0 && turns[1] < 0 && turns[2] < 0);
    if (around)
        return true;
    // The point opposite the sum of the three bonds lies in the middle of that gap, at the height
    // of the plane.
    v[3].set(-(v[0].x + v[1].x + v[2].x), -(v[0].y + v[1].y + v[2].y), 0);
    if (!v[3].normalize())
        return false;
    return readsAsPyramid(v);
}

bool MoleculeStereocenters::markBondReadably(int atom_idx)
{
    Array<bool> no_ignored;
    no_ignored.clear_resize(_getMolecule().edgeEnd());
    no_ignored.zerofill();
    return _markBondReadably(atom_idx, no_ignored);
}

// Returns how many centres could not be given a wedge that reads alike. An error raised while
// marking one centre ends the walk.
int MoleculeStereocenters::markBondsReadably()
{
    Array<bool> no_ignored;
    no_ignored.clear_resize(_getMolecule().edgeEnd());
    no_ignored.zerofill();
    int unreadable = 0;
    for (int pos = begin(); pos != end(); pos = next(pos))
        if (!_markBondReadably(getAtomIndex(pos), no_ignored))
            unreadable++;
    return unreadable;
}

// Tries markBond's bond first and then the others, checking each with _isDrawingReadable. True
// means that the drawing now states the stored configuration, or that there is nothing to state.
bool MoleculeStereocenters::_markBondReadably(int atom_idx, const Array<bool>& no_ignored)
{
    if (!exists(atom_idx))
        return true;
    BaseMolecule& mol = _getMolecule();
    const Vertex& vertex = mol.getVertex(atom_idx);
    // markBond's choice, or none when the drawing makes it fail (two bonds
    // too close): another bond may still be marked.
    int first = -1;
    try
    {
        markBond(atom_idx);
        if (_isDrawingReadable(atom_idx, no_ignored))
            return true;
        // markBond does not return the bond it chose, so it is found by the direction that now
        // starts at this centre.
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            if (mol.getBondDirection2(atom_idx, vertex.neiVertex(i)) != 0)
                first = vertex.neiEdge(i);
        if (first == -1)
            return false;
        // The wedge is taken off again, because two wedges at the centre would be read together
        // when the next bond is tried.
        mol.setBondDirection(first, 0);
    }
    catch (Error&)
    {
        // A failure can leave wedges from this centre behind; they go, so that the attempts below
        // start from a clean state.
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            if (mol.getBondDirection2(atom_idx, vertex.neiVertex(i)) != 0)
                mol.setBondDirection(vertex.neiEdge(i), 0);
    }

    // The other single bonds without a direction, in markBond's order of
    // preference; a wedge on a double bond is not read alike.
    int tried[4] = {first, -1, -1, -1};
    int n_tried = first == -1 ? 0 : 1;
    for (int pass = 0; pass < MARK_PASSES; pass++)
        for (int i = vertex.neiBegin(); i != vertex.neiEnd() && n_tried < 4; i = vertex.neiNext(i))
        {
            int edge = vertex.neiEdge(i);
            if (std::find(tried, tried + n_tried, edge) != tried + n_tried || mol.getBondOrder(edge) != 1 ||
                !_isMarkable(pass, edge, vertex.neiVertex(i)))
                continue;
            tried[n_tried++] = edge;
            // Noted before the call, since _markChosenBond may turn the bond round to begin at the
            // centre. A rejected bond gets its old direction of travel back and no wedge.
            bool swapped = mol.getEdge(edge).beg != atom_idx;
            try
            {
                _markChosenBond(atom_idx, edge);
                if (_isDrawingReadable(atom_idx, no_ignored))
                    return true;
            }
            catch (Error&)
            {
                // A bond too close to another one marks nothing: try the next.
            }
            mol.setBondDirection(edge, 0);
            if (swapped)
                mol.swapEdgeEnds(edge);
        }
    // None reads alike: markBond's choice stays, or its error is raised.
    if (first == -1)
        markBond(atom_idx);
    else
        _markChosenBond(atom_idx, first);
    return false;
}

} // namespace tarvic
