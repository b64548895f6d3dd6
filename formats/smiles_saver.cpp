/*
 * Writes a molecule or query as SMILES or SMARTS text, optionally followed by attachment-point
 * atoms and an extended block between '|' characters. A save first decides which hydrogens,
 * aromatic bond symbols and slashes the text needs, then runs a depth-first walk and turns its
 * sequence into neighbour lists in written order. Chirality marks come from those lists and from
 * the written positions, so they are computed after the walk and before any text goes out. The
 * text pass follows the same sequence, opening and closing branches and ring numbers as it goes.
 * The extended block comes last and refers to atoms and bonds by their written positions, not by
 * their indices in the molecule.
 */
#include "formats/smiles_saver.h"

#include "base/reusable_variables_pool.h"
#include "graph/dfs_walk.h"
#include "io/output.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "formats/molecule_savers.h"

namespace tarvic
{

namespace
{

const int TOPOLOGY_RING = 1;

// Elements written in lower case when aromatic.
const int allowed_lowercase[] = {5, 6, 7, 8, 15, 16, 34, 33};

// Elements written without brackets when nothing else asks for them.
const int organic_subset[] = {5, 6, 7, 8, 15, 16, 9, 17, 35, 53};

// The count has to match the table: callers pass 8 for allowed_lowercase and 10 for organic_subset
// as literals, so a change to either table must be carried to both of its calls.
bool inTable(const int* table, int count, int value)
{
    for (int i = 0; i < count; i++)
        if (table[i] == value)
            return true;
    return false;
}

// Works on ASCII letters alone and ignores the locale; other characters pass through unchanged.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

// Ring-closure numbers of the high range start here, or lower when many
// numbers are needed there.
const int HIGH_RANGE_START = 91;

} // namespace

LOCAL_POOL_DEFINE(SmilesSaver)

SmilesSaver::_Atom::_Atom(Pool<List<int>::Elem>& neighbor_pool)
    : neighbors(neighbor_pool), parent(-1), aromatic(false), lowercase(false), chirality(0), branch_cnt(0),
      paren_written(false), starts_polymer(false), ends_polymer(false)
{
}

SmilesSaver::_Atom::~_Atom()
{
}

// The arrays bound here are borrowed and may still hold values of an earlier owner.
// _saveMolecule() resets them, so the accessors for written atoms, bonds and parities have a
// meaning only after a save.
SmilesSaver::SmilesSaver(Output& output)
    : vertex_ranks(nullptr), ignore_hydrogens(false), normalize_group_chirality(false), write_extended_block(true),
      detach_rsites(true), rsite_as_map_number(true), write_atom_mapping(false), smarts_mode(false),
      tolerate_unsure_hcount(true), _bmol(nullptr), _mol(nullptr), _qmol(nullptr), _output(output),
      _propagate_by_passes(false), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_neighbor_pool), LOCAL_POOL_BIND(_atoms),
      LOCAL_POOL_BIND(_hcount), LOCAL_POOL_BIND(_hcount_ignored), LOCAL_POOL_BIND(_ignored_vertices),
      LOCAL_POOL_BIND(_dbonds), LOCAL_POOL_BIND(_cistrans_parity), LOCAL_POOL_BIND(_banned_slashes),
      LOCAL_POOL_BIND(_extended_cistrans), LOCAL_POOL_BIND(_polymer_indices), LOCAL_POOL_BIND(_written_atoms),
      LOCAL_POOL_BIND(_written_bonds), LOCAL_POOL_BIND(_written_atom_position), LOCAL_POOL_BIND(_attachment_points),
      LOCAL_POOL_BIND(_attachment_cycle_numbers), LOCAL_POOL_BIND(_propagation_queue),
      LOCAL_POOL_BIND(_in_propagation_queue), LOCAL_POOL_BIND(_implicit_aromatic_bonds),
      LOCAL_POOL_BIND(_ring_cistrans_marks), _has_extended_cistrans(false), _directed_double_bonds(0),
      _written_components(0), _attachment_point_count(0), _extension_started(false)
{
    // A writer borrowed from the pool may find the records of an earlier one.
    _atoms.clear();
}

SmilesSaver::~SmilesSaver()
{
    // The records' lists live on the neighbour pool; they go first.
    _atoms.clear();
}

// Exactly one of _mol and _qmol is non-null during a save, and the later steps tell a plain
// molecule from a query by testing them. _bmol points to the same object for the shared
// operations. The pointers are not owned.
void SmilesSaver::saveMolecule(Molecule& mol)
{
    _bmol = &mol;
    _mol = &mol;
    _qmol = nullptr;
    _saveMolecule();
}

void SmilesSaver::saveQueryMolecule(QueryMolecule& qmol)
{
    _bmol = &qmol;
    _qmol = &qmol;
    _mol = nullptr;
    _saveMolecule();
}

// Counts the roots of the walk, that is, the pieces separated by '.' in the main text. The
// attachment-point atoms appended by _writeExtendedBlock() are not included.
int SmilesSaver::writtenComponents() const
{
    return _written_components;
}

// Entry i is the molecule's index of the atom written at position i; left-out hydrogens have no
// entry.
const Array<int>& SmilesSaver::writtenAtoms() const
{
    return _written_atoms;
}

// Entry i is the molecule's index of the bond at written position i. Tree bonds count where their
// second atom is written, ring bonds where the closing number is written.
const Array<int>& SmilesSaver::writtenBonds() const
{
    return _written_bonds;
}

// Indexed by the bond's index in the molecule, unlike the ring marks below. It holds the parities
// expressed by slashes as well as those moved to the extended block; 0 means that none is
// expressed.
const Array<int>& SmilesSaver::getSavedCisTransParities() const
{
    return _cistrans_parity;
}

// Indexed by written bond position: 0 for no mark, otherwise the parity restated for the first
// written neighbours. The array is empty when no bond had to move its parity to the extended
// block.
const Array<int>& SmilesSaver::writtenRingCisTrans() const
{
    return _ring_cistrans_marks;
}

void SmilesSaver::_saveMolecule()
{
    BaseMolecule& mol = *_bmol;

    // 1. Hydrogens left out of the text.
    _ignored_vertices.clear_resize(mol.vertexEnd());
    // Later steps read these flags whether or not ignore_hydrogens is set, so they must be zero by
    // default.
    _ignored_vertices.zerofill();
    if (ignore_hydrogens)
    {
        if (_qmol != nullptr)
            throw Error("ignore_hydrogens does not make sense for query molecules");
        for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
            if (_mol->convertableToImplicitHydrogen(i))
                _ignored_vertices[i] = 1;
    }

    // 2-4.
    _checkRGroupsAndAttachmentPoints();
    // Besides checking the units, this fills _polymer_indices, which the walk takes as vertex
    // classes and _buildWalkRecords() uses to place the unit marks.
    _checkSRU();

    // Has to run before _markCisTrans(): _canCarrySlash() reads the flags set here to decide
    // whether an aromatic bond may carry a direction mark.
    _markImplicitAromaticBonds();

    _directed_double_bonds = 0;
    _has_extended_cistrans = false;
    _extended_cistrans.clear_resize(mol.edgeEnd());
    _extended_cistrans.zerofill();
    _banned_slashes.clear_resize(mol.edgeEnd());
    _banned_slashes.zerofill();
    _cistrans_parity.clear_resize(mol.edgeEnd());
    _cistrans_parity.zerofill();
    _markCisTrans();

    // 5. Fresh walk records.
    _atoms.clear();
    // One record for each index below vertexEnd(), including unused indices, so that _atoms can be
    // indexed by vertex. The records must exist before _calcHydrogenCounts(), which stores the
    // aromatic and lower-case flags in them.
    for (int i = 0; i < mol.vertexEnd(); i++)
        _atoms.push(_neighbor_pool);
    _written_atoms.clear();
    _written_bonds.clear();
    _written_components = 0;

    // 6.
    _calcHydrogenCounts();

    // 7. The walk.
    DfsWalk walk(mol);
    walk.ignored_vertices = _ignored_vertices.ptr();
    walk.vertex_ranks = vertex_ranks;
    if (mol.sgroups.isPolimer())
        walk.vertex_classes = _polymer_indices.ptr();
    // A bond to a detached R-site is written as a pair of ring numbers instead of as a branch;
    // _writeText() takes those numbers from the high range.
    if (detach_rsites)
        for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
            if (mol.isRSite(i))
                walk.mustBeRootVertex(i);
    POOLED_LOCAL(Array<int>, fallback_ranks);
    _walkWithinRingNumbers(walk, fallback_ranks);

    // 8.
    _buildWalkRecords(walk);

    // 9. Written order; a ring bond counts at its closing number.
    const Array<DfsWalk::SeqElem>& seq = walk.getSequence();
    // Filled with -1, which later steps read as "not in the text", for instance for a left-out
    // hydrogen.
    _written_atom_position.clear_resize(mol.vertexEnd());
    _written_atom_position.fffill();
    for (int i = 0; i < seq.size(); i++)
    {
        // A closure element names an atom that is already written, so it adds only its bond. For
        // the ring C1CC1 with atoms a, b, c the sequence is a, b over ab, c over bc, then a again
        // over ca: the atoms are a, b, c and the bonds ab, bc, ca.
        int e = seq[i].parent_edge;
        if (e < 0 || !walk.isClosure(e))
        {
            _written_atom_position[seq[i].vertex] = _written_atoms.size();
            _written_atoms.push(seq[i].vertex);
        }
        if (e >= 0)
            _written_bonds.push(e);
    }

    _calcRingCisTransMarks();

    // 10. Chirality marks.
    _calcStereocenterChirality();
    _calcAlleneChirality();
    // Works on the finished marks, so it has to follow both chirality steps and precede the text.
    if (normalize_group_chirality)
        _normalizeGroupChirality();

    // 11.
    _writeText(walk);

    // 12.
    if (write_extended_block)
        _writeExtendedBlock();
}

// Counts the attachment points over every order; a result of -1 ends the list of one order.
// _writeText() uses the total to reserve ring numbers.
void SmilesSaver::_checkRGroupsAndAttachmentPoints()
{
    _attachment_points.clear();
    _attachment_cycle_numbers.clear();
    _attachment_point_count = 0;

    for (int order = 1; order <= _bmol->attachmentPointCount(); order++)
        for (int j = 0; _bmol->getAttachmentPoint(order, j) != -1; j++)
            _attachment_point_count++;

    // The "[*:n]" atom that closes an attachment point's ring number is written by
    // _writeExtendedBlock(). Without that step the number would stay open in the text.
    if (_attachment_point_count > 0 && !write_extended_block)
        throw Error("can not write attachment points without permission to write the Extended SMILES block "
                    "(probably because you are saving reaction SMILES)");
}

// Two passes: the first gives every atom of a repeating unit the index of its group, the second
// counts the bonds that leave each unit. A bond inside a unit counts nothing; a bond between two
// adjoining units counts once for each of them.
void SmilesSaver::_checkSRU()
{
    BaseMolecule& mol = *_bmol;
    _polymer_indices.clear_resize(mol.vertexEnd());
    _polymer_indices.fffill();

    MoleculeSGroups& sgroups = mol.sgroups;
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        SGroup& group = sgroups.getSGroup(i);
        if (group.type != SGroup::SG_TYPE_SRU)
            continue;
        for (int j = 0; j < group.atoms.size(); j++)
        {
            int atom = group.atoms[j];
            // An atom may be claimed once. This refuses nested and overlapping units, and also a
            // group that lists the same atom twice.
            if (_polymer_indices[atom] >= 0)
                throw Error("overlapping (nested?) repeating units can not be saved");
            _polymer_indices[atom] = i;
            if (mol.vertexComponent(atom) != mol.vertexComponent(group.atoms[0]))
                throw Error("disconnected repeating units not supported");
        }
    }

    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        SGroup& group = sgroups.getSGroup(i);
        if (group.type != SGroup::SG_TYPE_SRU)
            continue;
        int outgoing = 0;
        for (int j = 0; j < group.atoms.size(); j++)
        {
            const Vertex& vertex = mol.getVertex(group.atoms[j]);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
                if (_polymer_indices[vertex.neiVertex(k)] != i)
                    outgoing++;
        }
        if (outgoing != 2)
            throw Error("repeating units must have exactly two outgoing bonds, has %d", outgoing);
    }
}

// Fills _hcount with the hydrogens to state for each atom, where -1 means that the count is
// unknown. For a plain molecule, pseudo atoms and R-sites stay at 0. Needs _ignored_vertices and
// fresh _atoms records.
void SmilesSaver::_calcHydrogenCounts()
{
    BaseMolecule& mol = *_bmol;
    _hcount.clear_resize(mol.vertexEnd());
    _hcount.fffill();
    _hcount_ignored.clear_resize(mol.vertexEnd());
    _hcount_ignored.zerofill();

    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        _hcount[i] = 0;
        if (_qmol != nullptr)
            _hcount[i] = MoleculeSavers::getHCount(mol, i, mol.getAtomNumber(i), mol.getAtomCharge(i));
        else if (!mol.isPseudoAtom(i) && !mol.isRSite(i))
            _hcount[i] = _mol->getImplicitH_NoThrow(i, -1);

        // Hydrogens dropped from the text must reappear in the count of their atom: with 2
        // implicit hydrogens and 1 dropped neighbour the count becomes 3. An unknown count stays
        // -1, since adding to it would produce a number that looks valid.
        if (ignore_hydrogens && _hcount[i] >= 0)
        {
            const Vertex& vertex = mol.getVertex(i);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            {
                int nei = vertex.neiVertex(k);
                if (_ignored_vertices[nei] && mol.getAtomNumber(nei) == 1 && mol.getAtomIsotope(nei) == 0)
                    _hcount_ignored[i]++;
            }
            _hcount[i] += _hcount_ignored[i];
        }

        // The two flags differ on purpose: aromatic covers any element and decides where a single
        // bond needs '-', while lowercase covers just the elements that may be written in lower
        // case.
        if (mol.getAtomAromaticity(i) == 1)
        {
            _atoms[i].aromatic = true;
            if (inTable(allowed_lowercase, 8, mol.getAtomNumber(i)))
                _atoms[i].lowercase = true;
        }
    }
}

// Builds for each atom the neighbour order that a reader will see: the parent, then one entry per
// ring number opened at the atom, then closures and branches as the walk meets them. Chirality is
// stated relative to this order. For C1CC1 with atoms a, b, c, atom a starts as [-1], becomes [-1,
// b], and the closure from c turns it into [c, b].
void SmilesSaver::_buildWalkRecords(DfsWalk& walk)
{
    const Array<DfsWalk::SeqElem>& seq = walk.getSequence();
    for (int i = 0; i < seq.size(); i++)
    {
        int v = seq[i].vertex;
        int p = seq[i].parent_vertex;
        int b = seq[i].parent_edge;
        _Atom& atom = _atoms[v];

        if (b >= 0)
        {
            if (!walk.isClosure(b))
            {
                atom.neighbors.add(p);
                atom.parent = p;
            }
            else
            {
                // v opened the ring and p closes it: p takes v's first
                // placeholder.
                int slot = atom.neighbors.begin();
                // Placeholders are filled from the front, so the first closure back to this atom
                // has to belong to the first ring number written on it. _writeText() must keep the
                // same order, or the chirality marks would change sense.
                for (; slot != atom.neighbors.end(); slot = atom.neighbors.next(slot))
                    if (atom.neighbors[slot] == -1)
                        break;
                if (slot == atom.neighbors.end())
                    throw Error("internal: can not put closing bond to its place");
                atom.neighbors[slot] = p;
            }
            _atoms[p].neighbors.add(v);
        }

        // Placeholders go in right after the parent, before any child is added, because ring
        // numbers stand directly behind the atom symbol. A closure element must not add them a
        // second time.
        if (b < 0 || !walk.isClosure(b))
            for (int j = walk.numOpenings(v); j > 0; j--)
                atom.neighbors.add(-1);

        // A unit starts at an atom whose walk parent lies outside it, or at a root, and ends at
        // the parent whose next atom lies outside. An atom that is a whole unit by itself can get
        // both marks, and at a bond between two units one ends while the other starts.
        int v_unit = _polymer_indices[v];
        int p_unit = p >= 0 ? _polymer_indices[p] : -1;
        if (v_unit >= 0 && (p < 0 || p_unit != v_unit))
            atom.starts_polymer = true;
        if (p_unit >= 0 && v_unit != p_unit)
            _atoms[p].ends_polymer = true;
    }
}

// Lists the centre's neighbours in written order as indices into its stored pyramid; the order of
// those indices then decides between '@' and '@@'. Needs the neighbour lists of
// _buildWalkRecords().
void SmilesSaver::_calcStereocenterChirality()
{
    MoleculeStereocenters& centres = _bmol->stereocenters;
    for (int pos = centres.begin(); pos != centres.end(); pos = centres.next(pos))
    {
        int atom_idx, type, group;
        int pyramid[4];
        centres.get(pos, atom_idx, type, group, pyramid);
        // Centres of type STEREO_ANY get no mark in the text; _writeStereogroups() lists them
        // under "w:".
        if (type <= MoleculeStereocenters::STEREO_ANY)
            continue;

        _Atom& atom = _atoms[atom_idx];

        // One of the four places may belong to a hydrogen without an atom of its own in the text:
        // either the pyramid has -1 in its last place, or it names an atom that is left out. Only
        // one such place is taken, so two left-out neighbours end in the error on the count below.
        int implicit_h = -1;
        if (pyramid[3] == -1)
            implicit_h = 3;
        else
        {
            for (int j = 0; j < 4; j++)
                if (_ignored_vertices[pyramid[j]])
                {
                    implicit_h = j;
                    break;
                }
        }

        int mapping[4];
        int count = 0;
        auto push = [&](int value) {
            if (count == 4)
                throw Error("internal: pyramid overflow");
            mapping[count++] = value;
        };
        auto pyramidIndex = [&](int nei) {
            for (int j = 0; j < 4; j++)
                if (pyramid[j] == nei && nei >= 0)
                    return j;
            return -1;
        };

        if (atom.parent >= 0)
        {
            int j = pyramidIndex(atom.parent);
            if (j >= 0)
                push(j);
        }
        // A hydrogen inside the brackets is read right after the preceding atom and before
        // everything that follows. In N[C@H](C)O the order is N, H, C, O; without a preceding atom
        // the hydrogen comes first.
        if (implicit_h >= 0)
            push(implicit_h);
        for (int slot = atom.neighbors.begin(); slot != atom.neighbors.end(); slot = atom.neighbors.next(slot))
        {
            int nei = atom.neighbors[slot];
            // The parent was placed first above and must not be counted twice.
            if (nei == atom.parent)
                continue;
            int j = pyramidIndex(nei);
            if (j >= 0)
                push(j);
        }

        // Three entries leave the fourth undefined: only a full mapping
        // tells the sense.
        if (count != 4)
            throw Error("cannot calculate chirality");

        // SMILES looks from the first neighbour at the other three, while the pyramid test expects
        // the viewpoint last. So the first entry moves to the end: {0, 1, 2, 3} becomes {1, 2, 3,
        // 0}.
        int rotated[4] = {mapping[1], mapping[2], mapping[3], mapping[0]};
        atom.chirality = MoleculeStereocenters::isPyramidMappingRigid(rotated) ? 1 : 2;
    }
}

// Restates the parity of each allene centre by the written positions of its substituents, so it
// needs _written_atom_position to be filled.
void SmilesSaver::_calcAlleneChirality()
{
    MoleculeAlleneStereo& allenes = _bmol->allene_stereo;
    for (int pos = allenes.begin(); pos != allenes.end(); pos = allenes.next(pos))
    {
        int centre, left, right, parity;
        int subst[4];
        allenes.get(pos, centre, left, right, subst, parity);

        int p[4];
        for (int k = 0; k < 4; k++)
            p[k] = subst[k] >= 0 ? _written_atom_position[subst[k]] : -1;

        // A substituent that is absent or left out is a hydrogen written within the brackets of
        // the chain atom, so it takes that atom's position. One per side can be filled in this
        // way; a side lacking both fails below.
        if (p[0] < 0)
            p[0] = _written_atom_position[left];
        else if (p[1] < 0)
            p[1] = _written_atom_position[left];
        if (p[2] < 0)
            p[2] = _written_atom_position[right];
        else if (p[3] < 0)
            p[3] = _written_atom_position[right];

        for (int k = 0; k < 4; k++)
            if (p[k] < 0)
                throw Error("internal: allene subsituent not mapped");

        // The stored parity holds for the pairs in their stored order, so each side written the
        // other way round flips it. With parity 1 and positions 3, 1, 4, 6 the left side flips it
        // to 2, the right side leaves it, and the mark becomes 3 - 2 = 1, '@'.
        if (p[1] < p[0])
            parity = 3 - parity;
        if (p[3] < p[2])
            parity = 3 - parity;

        _atoms[centre].chirality = 3 - parity;
    }
}

// The centres of an AND or OR group are known only relative to one another, so inverting them all
// states the same thing. Each group is brought to one form in which its first written centre has
// '@@'. The marked array goes by written position, not by atom index.
void SmilesSaver::_normalizeGroupChirality()
{
    MoleculeStereocenters& centres = _bmol->stereocenters;
    POOLED_LOCAL(Array<int>, marked);
    POOLED_LOCAL(Array<int>, members);
    marked.clear_resize(_written_atoms.size());
    marked.zerofill();

    for (int i = 0; i < _written_atoms.size(); i++)
    {
        if (marked[i])
            continue;
        int atom = _written_atoms[i];
        if (_atoms[atom].chirality == 0 || !centres.exists(atom))
            continue;
        int type = centres.getType(atom);
        if (type != MoleculeStereocenters::STEREO_AND && type != MoleculeStereocenters::STEREO_OR)
            continue;
        int group = centres.getGroup(atom);

        members.clear();
        for (int j = i + 1; j < _written_atoms.size(); j++)
        {
            int other = _written_atoms[j];
            if (marked[j] || _atoms[other].chirality == 0 || !centres.exists(other))
                continue;
            if (centres.getType(other) != type || centres.getGroup(other) != group)
                continue;
            marked[j] = 1;
            members.push(other);
        }

        // All members flip together, which keeps their relations: marks 1, 2, 2 become 2, 1, 1. A
        // group whose first mark is already 2 stays as it is.
        if (_atoms[atom].chirality == 1)
        {
            _atoms[atom].chirality = 2;
            for (int j = 0; j < members.size(); j++)
                _atoms[members[j]].chirality = 3 - _atoms[members[j]].chirality;
        }
    }
}

// Gives an upper bound for the numbers to reserve: a bond between two R-sites is counted from both
// ends.
int SmilesSaver::_countRBonds()
{
    int count = 0;
    for (int i = _bmol->vertexBegin(); i != _bmol->vertexEnd(); i = _bmol->vertexNext(i))
        if (_bmol->isRSite(i))
            count += _bmol->getVertex(i).degree();
    return count;
}

// Writes the main text in one pass over the walk sequence. cycle_numbers[n] holds the atom that
// opened ring number n, or -1 when n is free. Fixing slash directions is part of this pass, so the
// elements have to be handled in written order.
void SmilesSaver::_writeText(DfsWalk& walk)
{
    BaseMolecule& mol = *_bmol;
    const Array<DfsWalk::SeqElem>& seq = walk.getSequence();

    POOLED_LOCAL(Array<int>, cycle_numbers);
    POOLED_LOCAL(Array<int>, closing);
    cycle_numbers.push(-1); // number 0 is never used

    int high_start = HIGH_RANGE_START;
    int high_count = _countRBonds() + _attachment_point_count;
    // The usual start leaves the nine numbers 91 to 99. When more are needed the range starts
    // lower: 12 numbers give a start of 87, which leaves 87 to 99.
    if (high_count > 9)
        high_start = 99 - high_count;

    bool first_component = true;

    for (int i = 0; i < seq.size(); i++)
    {
        int v = seq[i].vertex;
        int p = seq[i].parent_vertex;
        int b = seq[i].parent_edge;
        bool closure = b >= 0 && walk.isClosure(b);

        if (p < 0)
        {
            if (!first_component)
                _output.writeChar('.');
            first_component = false;
            _written_components++;
        }
        else
        {
            _Atom& parent = _atoms[p];
            int branches = walk.numBranches(p);

            // A branch is closed when the next one of the same parent begins. The last child gets
            // no parentheses: with three children the first writes "(", the second ")(" and the
            // third ")", as in C(F)(Cl)Br.
            if (branches > 1 && parent.branch_cnt > 0 && parent.paren_written)
                _output.writeChar(')');

            if (branches > 1 && parent.branch_cnt < branches - 1)
            {
                if (!closure)
                {
                    _output.writeChar('(');
                    parent.paren_written = true;
                }
                else
                    parent.paren_written = false;
            }

            // Ring closures advance this count too, so numBranches() has to include them, or the
            // check below would fail.
            parent.branch_cnt++;
            if (parent.branch_cnt > branches)
                throw Error("unexpected branch");

            _writeBondSymbol(b, p, v);

            if (closure)
            {
                // One atom may have several open numbers; the lowest is closed first. Plain rings
                // opened at one atom get ascending numbers, so this is the first one written, in
                // step with the placeholders filled by _buildWalkRecords().
                int j = 1;
                for (; j < cycle_numbers.size(); j++)
                    if (cycle_numbers[j] == v)
                        break;
                if (j == cycle_numbers.size())
                    throw Error("cycle number not found");
                _writeCycleNumber(j);
                // Releases the number, so that a later ring may use it again and the numbers stay
                // small.
                cycle_numbers[j] = -1;
                continue;
            }
        }

        // The atom itself.
        if (smarts_mode)
        {
            if (_qmol == nullptr)
                throw Error("SMARTS format availble for query only");
            // An R-site or pseudo-atom tree has no SMARTS primitive and would
            // come out as "[]", which no reader takes: they keep their
            // SMILES forms, and their labels go to the extended block.
            if (mol.isRSite(v) || mol.isPseudoAtom(v))
                _writeAtom(v, _atoms[v].aromatic, _atoms[v].lowercase, _atoms[v].chirality);
            else
                _writeSmartsAtom(v, &_qmol->getAtom(v), _atoms[v].chirality, 0, false);
        }
        else
            _writeAtom(v, _atoms[v].aromatic, _atoms[v].lowercase, _atoms[v].chirality);

        // Ring openings: plain rings, then the attachment points of the atom,
        // entered as minus their order (atom indices of a large molecule
        // reach any positive mark).
        walk.getNeighborsClosing(v, closing);
        for (int order = 1; order <= mol.attachmentPointCount(); order++)
            for (int j = 0; mol.getAttachmentPoint(order, j) != -1; j++)
                if (mol.getAttachmentPoint(order, j) == v)
                    closing.push(-order);

        for (int k = 0; k < closing.size(); k++)
        {
            int c = closing[k];
            bool attachment = c < 0;
            // Bonds to detached R-sites and attachment points take numbers from the high range,
            // which leaves the low, mostly one-digit numbers to ordinary rings.
            bool high = attachment || (detach_rsites && mol.isRSite(c));
            int j;
            if (!high)
            {
                for (j = 1; j < cycle_numbers.size(); j++)
                    if (cycle_numbers[j] == -1)
                        break;
                if (j == cycle_numbers.size())
                    cycle_numbers.push(-1);
            }
            else
            {
                // Entries up to the start of the high range must exist before the search; the
                // padding is marked free.
                while (cycle_numbers.size() < high_start + 1)
                    cycle_numbers.push(-1);
                for (j = high_start; j < cycle_numbers.size(); j++)
                    if (cycle_numbers[j] == -1)
                        break;
                if (j == cycle_numbers.size())
                    cycle_numbers.push(-1);
            }
            if (attachment)
            {
                // Remembers which number belongs to which attachment order. The number stays
                // taken, because its closing atom is written only after the walk.
                _attachment_points.push(-c);
                _attachment_cycle_numbers.push(j);
            }
            cycle_numbers[j] = v;
            _writeCycleNumber(j);
        }

        // The unit marks follow the ring numbers of the atom. A one-atom unit writes "{-}" and
        // then "{+n}".
        if (_atoms[v].starts_polymer)
            _output.writeString("{-}");
        if (_atoms[v].ends_polymer)
            _output.writeString("{+n}");
    }
}

// Writes the symbol for the step from one atom to the other, or nothing where the reader's default
// gives the bond. A direction mark comes first because it replaces the ordinary symbol, in SMARTS
// as well.
void SmilesSaver::_writeBondSymbol(int bond, int from, int to)
{
    BaseMolecule& mol = *_bmol;
    const Edge& edge = mol.getEdge(bond);
    int order = mol.getBondOrder(bond);

    if (_canCarrySlash(bond))
    {
        // This call may fix the direction of the bond and, through shared double bonds, that of
        // others. It therefore has to be made in written order, when the bond is really being
        // written.
        int dir = _calcBondDirection(bond, from);
        // Direction 1 means '/' when going from edge.beg to edge.end, and 2 means '\'. Written
        // from end to beg the same geometry needs the opposite character, so direction 1 comes out
        // as '\' there.
        if ((dir == 1 && to == edge.end) || (dir == 2 && to == edge.beg))
        {
            _output.writeChar('/');
            return;
        }
        if ((dir == 2 && to == edge.end) || (dir == 1 && to == edge.beg))
        {
            _output.writeChar('\\');
            return;
        }
    }

    if (smarts_mode && _qmol != nullptr)
    {
        _writeSmartsBond(bond, &_qmol->getBond(bond), false);
        return;
    }

    if (order == 2)
        _output.writeChar('=');
    else if (order == 3)
        _output.writeChar('#');
    else if (order == 4)
    {
        if (_shouldWriteAromaticBond(bond))
            _output.writeChar(':');
    }
    else if (order == 1 && _atoms[edge.beg].aromatic && _atoms[edge.end].aromatic)
        _output.writeChar('-');
}

// A reader makes an unwritten bond between lower-case atoms aromatic only
// where it closes a ring of such atoms joined by unwritten or aromatic
// bonds. An aromatic bond written with no symbol must therefore lie on a
// ring of aromatic bonds between lower-case atoms, or it would read back
// single (a ring through an upper-case aromatic atom, an aromatic path
// across a ring with a written double bond).
void SmilesSaver::_markImplicitAromaticBonds()
{
    BaseMolecule& mol = *_bmol;
    _implicit_aromatic_bonds.clear_resize(mol.edgeEnd());
    _implicit_aromatic_bonds.zerofill();
    // For a query the flags stay 0: its aromatic bonds get ':' outside SMARTS mode, and
    // _canCarrySlash() refuses them.
    if (_qmol != nullptr)
        return;

    // The atoms written in lower case (their records are not built yet).
    POOLED_LOCAL(Array<int>, lowercase);
    lowercase.clear_resize(mol.vertexEnd());
    lowercase.zerofill();
    POOLED_LOCAL(Array<int>, lower_case);
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (!_ignored_vertices[i] && mol.getAtomAromaticity(i) == 1 && inTable(allowed_lowercase, 8, mol.getAtomNumber(i)))
        {
            lowercase[i] = 1;
            lower_case.push(i);
        }
    POOLED_LOCAL(Array<int>, aromatic_bonds);
    POOLED_LOCAL(Array<int>, edge_mapping);
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        if (mol.getBondOrder(e) == 4 && lowercase[edge.beg] && lowercase[edge.end])
            aromatic_bonds.push(e);
    }
    // Rings are looked for in this subgraph instead of in the molecule, so a ring counts only if
    // all its atoms are lower case and all its bonds aromatic. In a six-membered aromatic ring
    // with one silicon atom, the four bonds between carbons form just a chain here, and all six
    // bonds get ':'.
    Graph subgraph;
    subgraph.makeSubgraph(mol, lower_case, nullptr, &aromatic_bonds, &edge_mapping);
    for (int i = 0; i < aromatic_bonds.size(); i++)
        if (subgraph.getEdgeTopology(edge_mapping[aromatic_bonds[i]]) == TOPOLOGY_RING)
            _implicit_aromatic_bonds[aromatic_bonds[i]] = 1;
}

bool SmilesSaver::_shouldWriteAromaticBond(int bond)
{
    return _implicit_aromatic_bonds[bond] == 0;
}

// A single bond, or an aromatic bond written with no symbol, may carry a
// direction mark: the reader takes a lone mark after an aromatic atom as a
// bond whose order the ring decides. So a double bond at an aromatic ring
// atom is expressed through the ring bonds there.
bool SmilesSaver::_canCarrySlash(int bond) const
{
    int order = _bmol->getBondOrder(bond);
    return order == 1 || (order == 4 && _implicit_aromatic_bonds[bond] != 0);
}

// Two-digit numbers need the '%' prefix, as "12" would be read as the two numbers 1 and 2; 12 is
// written "%12". More than 99 numbers open at once cannot be expressed and fail here.
void SmilesSaver::_writeCycleNumber(int n) const
{
    if (n > 0 && n < 10)
        _output.printf("%d", n);
    else if (n >= 10 && n < 100)
        _output.printf("%%%2d", n);
    else
        throw Error("bad cycle number: %d", n);
}

void SmilesSaver::_writeChirality(int chirality)
{
    if (chirality == 1)
        _output.writeChar('@');
    else if (chirality == 2)
        _output.writeString("@@");
}

// A zero charge writes nothing, which suits a bracket atom. The SMARTS writer has its own version,
// because there a zero charge is a condition and must appear as "+0".
void SmilesSaver::_writeCharge(int charge)
{
    if (charge > 1)
        _output.printf("+%d", charge);
    else if (charge == 1)
        _output.writeChar('+');
    else if (charge == -1)
        _output.writeChar('-');
    else if (charge < -1)
        _output.printf("-%d", -charge);
}

// Atoms without a single element are settled first and return or fail. For the rest the code
// decides whether brackets are needed, then which hydrogen count to state, since a bracket atom
// has no implied hydrogens.
void SmilesSaver::_writeAtom(int idx, bool /*aromatic*/, bool lowercase, int chirality)
{
    BaseMolecule& mol = *_bmol;

    // 1. R-sites.
    if (mol.isRSite(idx))
    {
        // The map number has room for one group, so the first allowed one is used;
        // _writePseudoAtoms() lists all of them.
        if (rsite_as_map_number && mol.getRSiteBits(idx) != 0)
        {
            POOLED_LOCAL(Array<int>, rgroups);
            mol.getAllowedRGroups(idx, rgroups);
            _output.printf("[*:%d]", rgroups[0]);
        }
        else
            _output.writeString("[*]");
        return;
    }

    // 2.
    int element = mol.getAtomNumber(idx);
    int charge = mol.getAtomCharge(idx);
    if (charge == -100)
        charge = 0;
    int isotope = mol.getAtomIsotope(idx);

    // A bare '*' cannot hold a mark or a charge, so either of them brings brackets: a charge of 1
    // gives "[*+]".
    auto writeStar = [&]() {
        if (chirality == 0 && charge == 0)
        {
            _output.writeChar('*');
            return;
        }
        _output.writeString("[*");
        _writeChirality(chirality);
        _writeCharge(charge);
        _output.writeChar(']');
    };

    // 3. Pseudo atoms; the label goes to the extended block.
    if (mol.isPseudoAtom(idx))
    {
        writeStar();
        return;
    }

    // 4. Query atoms without a single element.
    if (element < 1)
    {
        if (_qmol != nullptr)
        {
            // The kind of special atom is lost in the '*' and comes back as a label written by
            // writeSpecialAtom() in the extended block.
            if (QueryMolecule::queryAtomIsSpecial(*_qmol, idx))
            {
                _output.writeChar('*');
                return;
            }
            int not_element;
            if (_qmol->getAtom(idx).sureValueInv(QueryMolecule::ATOM_NUMBER, not_element) && not_element == 1)
            {
                writeStar();
                return;
            }
            POOLED_LOCAL(Array<int>, list);
            if (QueryMolecule::parseQueryAtom(*_qmol, idx, list) != -1 && list.size() > 0)
                throw Error("atom list can be used only with smarts_mode");
        }
        throw Error("undefined atom number");
    }

    // 5.
    int mapping = 0;
    if (write_atom_mapping && idx < mol.aam_numbers.size())
        mapping = mol.aam_numbers[idx];

    // 6.
    bool brackets = !inTable(organic_subset, 10, element) || chirality > 0 || charge != 0 || isotope > 0 || mapping > 0;

    // 7. Hydrogens.
    int hydrogens = -1;
    // A value of -1 means that no count is stated. Zero is a real count: it forces brackets below,
    // because without them a reader would fill in hydrogens by valence.
    if (_mol != nullptr)
    {
        if (Molecule::shouldWriteHCountEx(*_mol, idx, _hcount_ignored[idx]))
        {
            hydrogens = _hcount[idx];
            if (hydrogens < 0 && !tolerate_unsure_hcount && brackets)
            {
                // The molecule's own error says why, when it has one.
                _mol->getImplicitH(idx);
                throw Error("unsure hydrogen count on atom #%d", idx);
            }
        }
    }
    else
    {
        hydrogens = _hcount[idx];
        int total;
        // A definite total in the query's own constraints takes precedence over the count computed
        // earlier.
        if (_qmol->getAtom(idx).sureValue(QueryMolecule::ATOM_TOTAL_H, total))
            hydrogens = total;
    }
    if (hydrogens >= 0)
        brackets = true;

    // 8.
    if (brackets && hydrogens == -1 && _mol != nullptr)
    {
        // The brackets came from a charge, isotope, mark, map number or element, and they switch
        // off implied hydrogens, so the count has to be stated: a nitrogen with charge 1 and 4
        // hydrogens becomes "[NH4+]". When unsure counts are tolerated, an unknown one is left
        // out.
        hydrogens = _hcount[idx];
        if (hydrogens < 0 && !tolerate_unsure_hcount)
            throw Error("unsure hydrogen count on atom #%d", idx);
    }

    // 9. Two hydrogens on a centre leave no sense to state.
    if (chirality > 0 && hydrogens > 1)
    {
        chirality = 0;
        if (inTable(organic_subset, 10, element) && charge == 0 && isotope == 0 && mapping == 0)
        {
            brackets = false;
            hydrogens = -1;
        }
    }

    // 10.
    if (brackets)
        _output.writeChar('[');
    if (isotope > 0)
        _output.printf("%d", isotope);
    const char* symbol = Element::toString(element);
    for (const char* s = symbol; *s != 0; s++)
        _output.writeChar(lowercase ? asciiLower(*s) : *s);

    if (!brackets)
        return;

    // The order inside brackets is fixed by the SMILES syntax: isotope, symbol, chirality,
    // hydrogens, charge, map number, as in "[13CH3+:2]".
    if (hydrogens < 2)
        _writeChirality(chirality);
    if (hydrogens > 1)
        _output.printf("H%d", hydrogens);
    else if (hydrogens == 1)
        _output.writeChar('H');
    _writeCharge(charge);
    if (mapping > 0)
        _output.printf(":%d", mapping);
    _output.writeChar(']');
}

// ---- cis-trans slashes ----

void SmilesSaver::_markCisTrans()
{
    // Decides for each double bond whether its parity is expressed by slashes, by the extended
    // block or not at all. Then it records at each neighbouring bond which slash-expressed double
    // bond lies at either end. Directions stay 0 here and are fixed during writing by
    // _calcBondDirection().
    BaseMolecule& mol = *_bmol;

    _dbonds.clear_resize(mol.edgeEnd());
    for (int i = 0; i < _dbonds.size(); i++)
    {
        _dbonds[i].double_bond_at_beg = -1;
        _dbonds[i].double_bond_at_end = -1;
        _dbonds[i].direction = 0;
    }
    // A save that ended in an error may have left entries in the queue.
    _propagation_queue.clear();
    _in_propagation_queue.clear_resize(mol.edgeEnd());
    _in_propagation_queue.zerofill();

    _filterCisTransParity();

    if (!mol.cis_trans.exists())
        return;

    _banSlashes();

    // Each side of an expressed bond needs a single bond that may carry a
    // slash; otherwise the parity goes to the extended block.
    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
    {
        if (_cistrans_parity[i] == 0)
            continue;
        const Edge& edge = mol.getEdge(i);
        bool sides_ok = true;
        for (int side = 0; side < 2 && sides_ok; side++)
        {
            int atom = side == 0 ? edge.beg : edge.end;
            bool found = false;
            const Vertex& vertex = mol.getVertex(atom);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            {
                int e = vertex.neiEdge(k);
                if (e == i || _ignored_vertices[vertex.neiVertex(k)] || !_canCarrySlash(e) || _banned_slashes[e])
                    continue;
                found = true;
                break;
            }
            sides_ok = found;
        }

        if (!sides_ok)
        {
            _extended_cistrans[i] = 1;
            _has_extended_cistrans = true;
            continue;
        }

        for (int side = 0; side < 2; side++)
        {
            int atom = side == 0 ? edge.beg : edge.end;
            const Vertex& vertex = mol.getVertex(atom);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            {
                int e = vertex.neiEdge(k);
                if (e == i || _ignored_vertices[vertex.neiVertex(k)])
                    continue;
                // The two ends are kept apart because one single bond can serve two double bonds,
                // like the middle bond of F/C=C/C=C/F.
                if (mol.getEdge(e).beg == atom)
                    _dbonds[e].double_bond_at_beg = i;
                else
                    _dbonds[e].double_bond_at_end = i;
            }
        }
    }
}

// Copies the parities that can be expressed into _cistrans_parity. A double bond fixed by its
// ring, or with a side that has no written bond able to carry a slash, stays 0 and appears neither
// as slashes nor in the extended block.
void SmilesSaver::_filterCisTransParity()
{
    BaseMolecule& mol = *_bmol;
    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
    {
        int parity = mol.cis_trans.getParity(i);
        if (parity == 0)
            continue;

        if (MoleculeCisTrans::isFixedByRing(mol, i))
            continue;

        const Edge& edge = mol.getEdge(i);
        bool ok = true;
        for (int side = 0; side < 2 && ok; side++)
        {
            const Vertex& vertex = mol.getVertex(side == 0 ? edge.beg : edge.end);
            bool found = false;
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            {
                int e = vertex.neiEdge(k);
                if (e != i && _canCarrySlash(e) && !_ignored_vertices[vertex.neiVertex(k)])
                {
                    found = true;
                    break;
                }
            }
            ok = found;
        }
        if (ok)
            _cistrans_parity[i] = parity;
    }
}

// Marks the bonds that must not carry a slash. It works in two steps, since the second needs to
// know every bond that might be slashed for an ordinary double bond.
void SmilesSaver::_banSlashes()
{
    BaseMolecule& mol = *_bmol;
    POOLED_LOCAL(Array<int>, slashed);
    slashed.clear_resize(mol.edgeEnd());
    slashed.zerofill();

    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
    {
        if (_cistrans_parity[i] == 0)
            continue;
        bool ring = mol.getEdgeTopology(i) == TOPOLOGY_RING;
        const Edge& edge = mol.getEdge(i);
        for (int side = 0; side < 2; side++)
        {
            const Vertex& vertex = mol.getVertex(side == 0 ? edge.beg : edge.end);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            {
                int e = vertex.neiEdge(k);
                if (!_canCarrySlash(e))
                    continue;
                // Banning all the side bonds of a ring double bond makes the later check of its
                // sides fail, which sends its parity to the extended block.
                if (ring)
                    _banned_slashes[e] = 1;
                else
                    slashed[e] = 1;
            }
        }
    }

    // A double bond that could carry a configuration of its own between
    // slashed bonds would take a parity from them when read back.
    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
    {
        if (!MoleculeCisTrans::isGeomStereoBond(mol, i, nullptr, false))
            continue;
        if (mol.getEdgeTopology(i) != TOPOLOGY_RING && _cistrans_parity[i] != 0)
            continue;
        const Edge& edge = mol.getEdge(i);
        bool both = true;
        for (int side = 0; side < 2 && both; side++)
        {
            const Vertex& vertex = mol.getVertex(side == 0 ? edge.beg : edge.end);
            bool found = false;
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
                if (slashed[vertex.neiEdge(k)])
                    found = true;
            both = found;
        }
        if (!both)
            continue;
        // Take F/C=C/C=C/C=C/F with no parity on the middle double bond. Slashes for the outer two
        // would also define the middle one, so the single bonds next to it are banned. The outer
        // bonds then lack a usable bond on that side and move to the extended block.
        for (int side = 0; side < 2; side++)
        {
            const Vertex& vertex = mol.getVertex(side == 0 ? edge.beg : edge.end);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
                if (slashed[vertex.neiEdge(k)])
                    _banned_slashes[vertex.neiEdge(k)] = 1;
        }
    }
}

bool SmilesSaver::_isSlashDoubleBond(int bond) const
{
    return _cistrans_parity[bond] != 0 && _extended_cistrans[bond] == 0;
}

// Returns 0 for a bond next to no double bond expressed by slashes. Otherwise it first carries
// over the consequences of directions already fixed, so that a choice is made only where one is
// really left.
int SmilesSaver::_calcBondDirection(int bond, int from)
{
    _DBond& dbond = _dbonds[bond];
    if (dbond.double_bond_at_beg == -1 && dbond.double_bond_at_end == -1)
        return 0;

    if (_propagate_by_passes)
        _propagateByPasses();
    else
        _propagateByQueue();

    // Nothing determines this bond yet, so it is free. The value is chosen so that
    // _writeBondSymbol() prints '/': 1 when writing starts at edge.beg, 2 when it starts at
    // edge.end. The neighbouring double bonds are queued to follow the choice.
    if (dbond.direction == 0)
    {
        dbond.direction = from == _bmol->getEdge(bond).beg ? 1 : 2;
        _queueDoubleBondsAt(bond);
    }
    return dbond.direction;
}

// Repeats passes over all bonds until the number of double bonds with known directions stops
// growing. The number is kept between calls, so a call with nothing new ends after one pass; it
// has to start at 0 for each save.
void SmilesSaver::_propagateByPasses()
{
    BaseMolecule& mol = *_bmol;
    while (true)
    {
        int count = 0;
        for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
            if (_isSlashDoubleBond(i) && _updateSideBonds(i))
                count++;
        if (count == _directed_double_bonds)
            break;
        _directed_double_bonds = count;
    }
}

void SmilesSaver::_queueDoubleBondsAt(int bond)
{
    // Every double bond that may hold this bond among its side bonds.
    const Edge& edge = _bmol->getEdge(bond);
    for (int side = 0; side < 2; side++)
    {
        const Vertex& vertex = _bmol->getVertex(side == 0 ? edge.beg : edge.end);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int e = vertex.neiEdge(k);
            // The flag keeps a double bond from standing in the queue twice.
            if (e != bond && _isSlashDoubleBond(e) && !_in_propagation_queue[e])
            {
                _in_propagation_queue[e] = 1;
                _propagation_queue.push(e);
            }
        }
    }
}

void SmilesSaver::_propagateByQueue()
{
    // Fixed directions never change (a contradiction is an error), so
    // updating each double bond after every change of its side bonds reaches
    // the same state as repeated passes over all bonds.
    while (_propagation_queue.size() > 0)
    {
        int d = _propagation_queue.pop();
        // Cleared before the update, because changing a side bond can queue this same double bond
        // again. That second visit finds its directions already set, so the queue runs empty.
        _in_propagation_queue[d] = 0;
        _updateSideBonds(d);
    }
}

// Spreads a known direction on one side bond to the other side bonds of the double bond. Returns
// false when none of them has a direction yet. Entries 0 and 1 of the substituents belong to
// edge.beg, 2 and 3 to edge.end, and -1 marks a missing one.
bool SmilesSaver::_updateSideBonds(int double_bond)
{
    BaseMolecule& mol = *_bmol;
    const Edge& edge = mol.getEdge(double_bond);
    int subst[4];
    mol.cis_trans.getSubstituents_All(double_bond, subst);
    int parity = _cistrans_parity[double_bond];

    int sides[4];
    int atoms[4] = {edge.beg, edge.beg, edge.end, edge.end};
    for (int k = 0; k < 4; k++)
        sides[k] = subst[k] >= 0 ? mol.findEdgeIndex(subst[k], atoms[k]) : -1;

    // Outward marks of configuration A ('/' is true); B swaps every mark.
    bool config_a[4] = {true, false, parity != 1 ? false : true, parity != 1 ? true : false};

    bool vote_a = false, vote_b = false;
    for (int k = 0; k < 4; k++)
    {
        if (sides[k] < 0)
            continue;
        int dir = _dbonds[sides[k]].direction;
        if (dir == 0)
            continue;
        const Edge& side = mol.getEdge(sides[k]);
        // Turns the stored direction, which runs from beg to end, into the mark seen when leaving
        // the double-bond atom.
        bool slash = (side.beg == atoms[k] && dir == 1) || (side.end == atoms[k] && dir == 2);
        if (slash == config_a[k])
            vote_a = true;
        else
            vote_b = true;
    }

    // Two side bonds asking for different patterns cannot both be right. Failing here also keeps
    // the rule that a direction, once fixed, does not change.
    if (vote_a && vote_b)
        throw Error("incompatible cis-trans configuration");
    if (!vote_a && !vote_b)
        return false;

    for (int k = 0; k < 4; k++)
    {
        if (sides[k] < 0)
            continue;
        bool slash = vote_a ? config_a[k] : !config_a[k];
        const Edge& side = mol.getEdge(sides[k]);
        // The reverse of the reading above: an outward '/' gives 1 when the side bond begins at
        // the double-bond atom and 2 when it ends there; an outward '\' gives the other value.
        int dir = (side.beg == atoms[k]) == slash ? 1 : 2;
        _DBond& dbond = _dbonds[sides[k]];
        // Only a real change queues further double bonds, which is what lets the propagation end.
        if (dbond.direction != dir)
        {
            dbond.direction = dir;
            _queueDoubleBondsAt(sides[k]);
        }
    }
    return true;
}

// ---- SMARTS ----

// Writes a constraint tree in SMARTS logic with an explicit stack: OR as
// ',', AND as '&' inside an OR and ';' elsewhere, NOT as '!'. `whole` may
// write a node in one piece when it is first met (it returns true then);
// `leaf` writes a node that is no operator.
template <typename Node, typename Whole, typename Leaf>
void SmilesSaver::_writeSmartsLogic(Node* root, bool inside_or, Whole whole, Leaf leaf) const
{
    struct Frame
    {
        Node* node;
        bool inside_or;
        int next_child;
    };

    POOLED_LOCAL(Array<Frame>, stack);
    stack.push(Frame{root, inside_or, 0});

    while (stack.size() > 0)
    {
        Frame& frame = stack.top();
        Node* node = frame.node;

        if (frame.next_child == 0 && whole(node))
        {
            stack.pop();
            continue;
        }
        if (node->type == QueryMolecule::OP_AND || node->type == QueryMolecule::OP_OR)
        {
            if (frame.next_child >= node->children.size())
            {
                stack.pop();
                continue;
            }
            if (frame.next_child > 0)
            {
                // In SMARTS '&' binds tighter than ',' and ',' tighter than ';'. So an element
                // with one of two charges gives "#6;+,-", while a choice between a charged carbon
                // and nitrogen gives "#6&+,#7".
                if (node->type == QueryMolecule::OP_OR)
                    _output.writeChar(',');
                else
                    _output.writeChar(frame.inside_or ? '&' : ';');
            }
            bool child_or = node->type == QueryMolecule::OP_OR ? true : frame.inside_or;
            // The frame refers into the stack, so its counter is advanced and its flag read before
            // the push, which may move the stack's storage.
            Node* child = node->child(frame.next_child++);
            stack.push(Frame{child, child_or, 0});
            continue;
        }
        if (node->type == QueryMolecule::OP_NOT)
        {
            // On the second visit the child has been written and the node is done. A NOT without a
            // child writes nothing, not even the '!'.
            if (frame.next_child > 0 || node->children.size() == 0)
            {
                stack.pop();
                continue;
            }
            _output.writeChar('!');
            frame.next_child = 1;
            bool child_or = frame.inside_or;
            stack.push(Frame{node->child(0), child_or, 0});
            continue;
        }

        stack.pop();
        leaf(node);
    }
}

// Brackets are written at depth 0 alone, which is what _writeText() passes. Each leaf of the
// constraint tree becomes one primitive, and the operators between them come from
// _writeSmartsLogic().
void SmilesSaver::_writeSmartsAtom(int idx, QueryMolecule::Atom* atom, int chirality, int depth, bool inside_or) const
{
    if (depth == 0)
        _output.writeChar('[');

    _writeSmartsLogic(atom, inside_or, [](QueryMolecule::Atom*) { return false; }, [&](QueryMolecule::Atom* node) {
        switch (node->type)
        {
        case QueryMolecule::OP_NONE:
            _output.writeChar('*');
            break;
        case QueryMolecule::ATOM_NUMBER: {
            // Chirality, hydrogen count and map number belong to the atom and not to a node of the
            // tree, so they are written with the element number. In a list of elements each
            // alternative repeats them, as ',' separates complete alternatives.
            _output.printf("#%d", node->value_high);
            if (chirality == 1)
                _output.writeChar('@');
            else if (chirality == 2)
                _output.writeString("@@");
            if (chirality > 0 || _bmol->getAtomRadical_NoThrow(idx, 0) > 0)
            {
                int h = _bmol->getAtomTotalH(idx);
                if (h > 1)
                    _output.printf("H%d", h);
                else if (h == 1)
                    _output.writeChar('H');
            }
            int aam = idx < _bmol->aam_numbers.size() ? _bmol->aam_numbers[idx] : 0;
            if (aam > 0)
                _output.printf(":%d", aam);
            break;
        }
        case QueryMolecule::ATOM_CHARGE: {
            int c = node->value_high;
            if (c > 1)
                _output.printf("+%d", c);
            else if (c == 1)
                _output.writeChar('+');
            else if (c == -1)
                _output.writeChar('-');
            else if (c < -1)
                _output.printf("-%d", -c);
            else
                _output.writeString("+0");
            break;
        }
        case QueryMolecule::ATOM_ISOTOPE:
            _output.printf("%d", node->value_high);
            break;
        case QueryMolecule::ATOM_TOTAL_H: {
            // "H" alone already means one hydrogen, so zero needs the explicit "H0".
            int h = node->value_low;
            if (h > 1)
                _output.printf("H%d", h);
            else if (h == 1)
                _output.writeChar('H');
            else
                _output.writeString("H0");
            break;
        }
        // Counts the reader takes as single values; a ring bond count in
        // 1..100 is what "x" alone stands for.
        case QueryMolecule::ATOM_CONNECTIVITY:
            _output.printf("X%d", _smartsCount(*node));
            break;
        case QueryMolecule::ATOM_BOND_ORDER_SUM:
            _output.printf("v%d", _smartsCount(*node));
            break;
        case QueryMolecule::ATOM_SUBSTITUENTS:
            _output.printf("D%d", _smartsCount(*node));
            break;
        case QueryMolecule::ATOM_SSSR_RINGS:
            _output.printf("R%d", _smartsCount(*node));
            break;
        case QueryMolecule::ATOM_SMALLEST_RING_SIZE:
            _output.printf("r%d", _smartsCount(*node));
            break;
        case QueryMolecule::ATOM_RING_BONDS:
            if (node->value_low == 1 && node->value_high == 100)
                _output.writeChar('x');
            else
                _output.printf("x%d", _smartsCount(*node));
            break;
        case QueryMolecule::ATOM_FRAGMENT: {
            // The inner SMARTS is copied as it was stored, up to its terminating zero. An empty
            // one is refused, since "$()" would carry no condition.
            if (node->fragment.get() == nullptr || node->fragment->fragment_smarts.size() == 0 ||
                node->fragment->fragment_smarts[0] == 0)
                throw Error("fragment_smarts has unexpectedly gone");
            const Array<char>& text = node->fragment->fragment_smarts;
            _output.writeString("$(");
            for (int i = 0; i < text.size() && text[i] != 0; i++)
                _output.writeChar(text[i]);
            _output.writeChar(')');
            break;
        }
        case QueryMolecule::ATOM_AROMATICITY:
            _output.writeChar(node->value_low == 1 ? 'a' : 'A');
            break;
        default:
            // Leaving the constraint out would write a text that reads back
            // as another query, or not at all.
            throw Error("query atom constraint of type %d cannot be written as SMARTS", node->type);
        }
    });

    if (depth == 0)
        _output.writeChar(']');
}

void SmilesSaver::_writeSmartsBond(int /*idx*/, QueryMolecule::Bond* bond, bool inside_or) const
{
    // Single-or-double is written in its short form before its tree is
    // opened.
    auto whole = [&](QueryMolecule::Bond* node) {
        if (QueryMolecule::getQueryBondType(*node) != QueryMolecule::QUERY_BOND_SINGLE_OR_DOUBLE)
            return false;
        _output.writeString("-,=");
        return true;
    };
    _writeSmartsLogic(bond, inside_or, whole, [&](QueryMolecule::Bond* node) {
        // A node without a condition matches any bond, which SMARTS writes as '~'; leaving it out
        // would mean single or aromatic.
        if (node->type == QueryMolecule::OP_NONE)
            _output.writeChar('~');
        else if (node->type == QueryMolecule::BOND_ORDER)
        {
            switch (node->value)
            {
            case 1:
                _output.writeChar('-');
                break;
            case 2:
                _output.writeChar('=');
                break;
            case 3:
                _output.writeChar('#');
                break;
            case 4:
                _output.writeChar(':');
                break;
            default:
                throw Error("query bond order %d cannot be written as SMARTS", node->value);
            }
        }
        else if (node->type == QueryMolecule::BOND_TOPOLOGY)
            _output.writeString(node->value == 1 ? "@" : "!@");
        else
            throw Error("query bond constraint of type %d cannot be written as SMARTS", node->type);
    });
}

// The single value of a count constraint; the SMARTS primitives of counts
// hold no ranges.
int SmilesSaver::_smartsCount(const QueryMolecule::Atom& node)
{
    // A constraint of 2 to 2 on substituents can become "D2", but 2 to 4 has no such form, so it
    // fails instead of being narrowed.
    if (node.value_low != node.value_high)
        throw Error("query atom constraint of type %d with a range cannot be written as SMARTS", node.type);
    return node.value_low;
}

// ---- labels and the extended block ----

void SmilesSaver::writePseudoAtom(const char* label, Output& out)
{
    // Characters are checked while they are written, so on an error the part of the label before
    // the refused character is already in the output.
    if (label == nullptr || *label == 0)
        throw Error("empty pseudo-atom");
    for (const char* s = label; *s != 0; s++)
    {
        char c = *s;
        if (c == '\n' || c == '\r' || c == '\t')
            throw Error("character 0x%x is not allowed inside pseudo-atom", (unsigned int)(unsigned char)c);
        // Both characters have a role in the label list of the extended block: '$' ends the list
        // and ';' ends one label.
        if (c == '$' || c == ';')
            throw Error("'%c' not allowed inside pseudo-atom", c);
        out.writeChar(c);
    }
}

void SmilesSaver::writeSpecialAtom(int atom, Output& out)
{
    // Writes nothing for a plain molecule or for an atom outside the listed kinds, which leaves an
    // empty label in the list.
    if (_qmol == nullptr)
        return;
    POOLED_LOCAL(Array<int>, list);
    switch (QueryMolecule::parseQueryAtom(*_qmol, atom, list))
    {
    case QueryMolecule::QUERY_ATOM_X:
        out.writeString("X_p");
        break;
    case QueryMolecule::QUERY_ATOM_Q:
        out.writeString("Q_e");
        break;
    case QueryMolecule::QUERY_ATOM_M:
        out.writeString("M_p");
        break;
    case QueryMolecule::QUERY_ATOM_AH:
        out.writeString("AH_p");
        break;
    case QueryMolecule::QUERY_ATOM_XH:
        out.writeString("XH_p");
        break;
    case QueryMolecule::QUERY_ATOM_QH:
        out.writeString("QH_p");
        break;
    case QueryMolecule::QUERY_ATOM_MH:
        out.writeString("MH_p");
        break;
    default:
        break;
    }
}

// The attachment atoms come first because they are still part of the SMILES proper: attachment
// point 1 with number 91 gives "C%91.[*:1]%91". They follow all walked atoms, so their positions
// come last. The closing '|' is written only if some section has opened the block.
void SmilesSaver::_writeExtendedBlock()
{
    for (int i = 0; i < _attachment_points.size(); i++)
    {
        _output.printf(".[*:%d]", _attachment_points[i]);
        _writeCycleNumber(_attachment_cycle_numbers[i]);
    }

    _extension_started = false;
    _writeRingCisTrans();
    _writeStereogroups();
    _writeRadicals();
    _writePseudoAtoms();
    _writeHighlighting();
    if (_extension_started)
        _output.writeChar('|');
}

// Has to be called once before each section: the first call opens the block, later ones write the
// comma between sections.
void SmilesSaver::_startExtension()
{
    if (!_extension_started)
    {
        _output.writeString(" |");
        _extension_started = true;
    }
    else
        _output.writeChar(',');
}

// The marks relate the first written neighbour of each atom of the bond
// other than the bond's other atom, as a reader takes the lowest-numbered.
void SmilesSaver::_calcRingCisTransMarks()
{
    // Cleared even when there is nothing to mark, so that writtenRingCisTrans() does not return
    // the marks of an earlier save.
    _ring_cistrans_marks.clear();
    if (!_has_extended_cistrans)
        return;
    _ring_cistrans_marks.clear_resize(_written_bonds.size());
    _ring_cistrans_marks.zerofill();

    BaseMolecule& mol = *_bmol;
    auto firstWritten = [&](int atom, int other) {
        int best = -1;
        const Vertex& vertex = mol.getVertex(atom);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int nei = vertex.neiVertex(k);
            // Left-out neighbours have position -1; they must be skipped, or they would win as the
            // lowest position.
            if (nei == other || _written_atom_position[nei] < 0)
                continue;
            if (best == -1 || _written_atom_position[nei] < _written_atom_position[best])
                best = nei;
        }
        return best;
    };

    for (int i = 0; i < _written_bonds.size(); i++)
    {
        int bond = _written_bonds[i];
        if (!_extended_cistrans[bond])
            continue;
        const Edge& edge = mol.getEdge(bond);
        int left = firstWritten(edge.beg, edge.end);
        int right = firstWritten(edge.end, edge.beg);
        if (left < 0 || right < 0)
            throw Error("_writeRingCisTrans(): internal");

        // The stored parity relates substituents 0 and 2. Each side whose first written neighbour
        // is the other substituent flips it: parity 1 becomes 2 with one such side and is 1 again
        // with two.
        int parity = _cistrans_parity[bond];
        const int* subst = mol.cis_trans.getSubstituents(bond);
        if (left == subst[1])
            parity = 3 - parity;
        else if (left != subst[0])
            throw Error("_writeRingCisTrans(): internal (substituent not found)");
        if (right == subst[3])
            parity = 3 - parity;
        else if (right != subst[2])
            throw Error("_writeRingCisTrans(): internal (substituent not found)");
        _ring_cistrans_marks[i] = parity;
    }
}

// Writes one list for each parity that occurs, with positions taken from the index in marks. The
// callback runs once before each list and supplies the opening or the separator: marks 0, 1, 0, 1,
// 2 give "c:1,3" and, after the next call, "t:4".
void SmilesSaver::writeRingCisTransEntries(Output& out, const Array<int>& marks, const std::function<void()>& start)
{
    for (int mark = MoleculeCisTrans::CIS; mark <= MoleculeCisTrans::TRANS; mark++)
    {
        bool first = true;
        for (int i = 0; i < marks.size(); i++)
        {
            if (marks[i] != mark)
                continue;
            if (first)
            {
                start();
                out.printf("%c:%d", mark == MoleculeCisTrans::CIS ? 'c' : 't', i);
            }
            else
                out.printf(",%d", i);
            first = false;
        }
    }
}

// "c:" then "t:" with the written positions of the marked bonds.
void SmilesSaver::_writeRingCisTrans()
{
    if (_has_extended_cistrans)
        writeRingCisTransEntries(_output, _ring_cistrans_marks, [this]() { _startExtension(); });
}

// Lists the centres by written position, one section per type or group. The whole step is skipped
// when every centre is absolute, as the marks in the text then say it all.
void SmilesSaver::_writeStereogroups()
{
    MoleculeStereocenters& centres = _bmol->stereocenters;
    if (centres.size() == 0 || centres.haveAllAbs())
        return;

    POOLED_LOCAL(Array<int>, marked);
    marked.clear_resize(_written_atoms.size());
    marked.zerofill();

    // Groups are numbered afresh from 1 in written order, separately for AND and OR; the stored
    // group numbers do not appear. If AND group 5 is met before AND group 2, they become "&1" and
    // "&2".
    int and_counter = 1;
    int or_counter = 1;

    for (int i = 0; i < _written_atoms.size(); i++)
    {
        if (marked[i])
            continue;
        int atom = _written_atoms[i];
        if (!centres.exists(atom))
            continue;
        int type = centres.getType(atom);
        int group = centres.getGroup(atom);
        bool by_group = false;

        if (type == MoleculeStereocenters::STEREO_ANY)
        {
            _startExtension();
            _output.printf("w:%d", i);
        }
        else if (type == MoleculeStereocenters::STEREO_ABS)
        {
            _startExtension();
            _output.printf("a:%d", i);
        }
        else if (type == MoleculeStereocenters::STEREO_AND)
        {
            _startExtension();
            _output.printf("&%d:%d", and_counter++, i);
            by_group = true;
        }
        else if (type == MoleculeStereocenters::STEREO_OR)
        {
            _startExtension();
            _output.printf("o%d:%d", or_counter++, i);
            by_group = true;
        }
        else
            continue;

        // Gathers the rest of the section and marks it as done. Centres of unknown or absolute
        // type share one list, while AND and OR centres must also agree in their group.
        for (int j = i + 1; j < _written_atoms.size(); j++)
        {
            int other = _written_atoms[j];
            if (marked[j] || !centres.exists(other) || centres.getType(other) != type)
                continue;
            if (by_group && centres.getGroup(other) != group)
                continue;
            marked[j] = 1;
            _output.printf(",%d", j);
        }
    }

    // "r" turns every absolute centre into a member of AND group 1 when the
    // text is read back, so it is written only where no centre is absolute:
    // otherwise an absolute centre would come back relative and join the
    // first AND group.
    if (!_bmol->isChrial() && !centres.haveAbs())
    {
        _startExtension();
        _output.writeChar('r');
    }
}

// Collects atoms with the same radical value into one section, at the place where its first atom
// is met. Marked positions are passed over, so no atom is listed twice.
void SmilesSaver::_writeRadicals()
{
    BaseMolecule& mol = *_bmol;
    POOLED_LOCAL(Array<int>, marked);
    marked.clear_resize(_written_atoms.size());
    marked.zerofill();

    for (int i = 0; i < _written_atoms.size(); i++)
    {
        int atom = _written_atoms[i];
        if (marked[i] || mol.isRSite(atom) || mol.isPseudoAtom(atom))
            continue;
        int radical = mol.getAtomRadical_NoThrow(atom, 0);
        if (radical <= 0)
            continue;

        _startExtension();
        if (radical == 1)
            _output.writeString("^3:");
        else if (radical == 2)
            _output.writeString("^1:");
        else
            _output.writeString("^4:");
        _output.printf("%d", i);

        for (int j = i + 1; j < _written_atoms.size(); j++)
        {
            int other = _written_atoms[j];
            if (marked[j] || mol.isRSite(other) || mol.isPseudoAtom(other))
                continue;
            if (mol.getAtomRadical_NoThrow(other, 0) != radical)
                continue;
            marked[j] = 1;
            _output.printf(",%d", j);
        }
    }
}

// Writes the labels between '$' signs, with a field for every written atom, because a reader
// assigns them by position. A first scan avoids the list when all fields would be empty;
// attachment points always need it.
void SmilesSaver::_writePseudoAtoms()
{
    BaseMolecule& mol = *_bmol;

    bool needed = _attachment_point_count > 0;
    for (int i = 0; i < _written_atoms.size() && !needed; i++)
    {
        int atom = _written_atoms[i];
        if (mol.isPseudoAtom(atom) || (mol.isRSite(atom) && mol.getRSiteBits(atom) != 0) ||
            (_qmol != nullptr && QueryMolecule::queryAtomIsSpecial(*_qmol, atom)))
            needed = true;
    }
    if (!needed)
        return;

    _startExtension();
    _output.writeChar('$');

    POOLED_LOCAL(Array<int>, rgroups);
    for (int i = 0; i < _written_atoms.size(); i++)
    {
        // The separator is written before looking at the atom, so an atom without a label still
        // takes up its field: three atoms with "Pol" on the second give "$;Pol;$".
        if (i > 0)
            _output.writeChar(';');
        int atom = _written_atoms[i];
        if (mol.isPseudoAtom(atom))
            writePseudoAtom(mol.getPseudoAtom(atom), _output);
        else if (mol.isRSite(atom) && mol.getRSiteBits(atom) != 0)
        {
            mol.getAllowedRGroups(atom, rgroups);
            for (int k = 0; k < rgroups.size(); k++)
            {
                if (k > 0)
                    _output.writeChar(',');
                _output.printf("_R%d", rgroups[k]);
            }
        }
        else if (_qmol != nullptr && QueryMolecule::queryAtomIsSpecial(*_qmol, atom))
            writeSpecialAtom(atom, _output);
    }

    // These fields belong to the "[*:n]" atoms appended after the walk, so they follow the fields
    // of the walked atoms and keep the order in which _writeExtendedBlock() wrote those atoms.
    for (int i = 0; i < _attachment_points.size(); i++)
        _output.printf(";_AP%d", _attachment_points[i]);
    _output.writeChar('$');
}

// Writes one list of atom positions and one of bond positions, both in written order. A list is
// opened at its first highlighted member, so an empty one leaves no trace in the block.
void SmilesSaver::_writeHighlighting()
{
    BaseMolecule& mol = *_bmol;
    if (!mol.hasHighlighting())
        return;

    bool first = true;
    for (int i = 0; i < _written_atoms.size(); i++)
    {
        if (!mol.isAtomHighlighted(_written_atoms[i]))
            continue;
        if (first)
        {
            _startExtension();
            _output.writeString("ha:");
            first = false;
        }
        else
            _output.writeChar(',');
        _output.printf("%d", i);
    }

    first = true;
    for (int i = 0; i < _written_bonds.size(); i++)
    {
        if (!mol.isBondHighlighted(_written_bonds[i]))
            continue;
        if (first)
        {
            _startExtension();
            _output.writeString("hb:");
            first = false;
        }
        else
            _output.writeChar(',');
        _output.printf("%d", i);
    }
}

} // namespace tarvic
