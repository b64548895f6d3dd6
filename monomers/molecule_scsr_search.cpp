// The resumable search of one template: the ignorable hydrogens kept in
// step with the edits, the resume point, and the check of an edit's
// surroundings that decides whether resuming is safe.
#include "monomers/molecule_scsr_search.h"

#include "matching/molecule_exact_substructure_matcher.h"
#include "molecule/molecule.h"
#include "monomers/molecule_scsr_util.h"

namespace tarvic
{

namespace
{

    // Charge, isotope, valence and radical are read and compared only for atoms that pass this
    // test; pseudo atoms, template atoms and R-sites get fixed values instead.
    bool isPlainAtom(Molecule& mol, int atom)
    {
        return !mol.isPseudoAtom(atom) && !mol.isTemplateAtom(atom) && !mol.isRSite(atom);
    }

} // namespace

// ---- surroundings of an edit ----

void ScsrHitSurroundings::clear()
{
    _hit = nullptr;
    _hit_atoms.clear();
    _atoms.clear();
    _records.clear();
    _neighbours.clear();
    _numbers.clear();
    _orders.clear();
}

bool ScsrHitSurroundings::_isHit(int atom) const
{
    return _hit_atoms.find(atom) != -1;
}

bool ScsrHitSurroundings::_isRecorded(int atom) const
{
    return _atoms.find(atom) != -1;
}

// Takes a snapshot of each atom bonded to the hit but not part of it. It has to run before the
// edit, while the hit atoms and their bonds still exist, and with the flags that the search state
// uses, since unchanged() compares the ignorable-hydrogen result.
void ScsrHitSurroundings::record(Molecule& mol, const Array<int>& hit, int flags)
{
    clear();
    _hit_atoms.copy(hit);
    for (int i = 0; i < _hit_atoms.size(); i++)
    {
        const Vertex& vertex = mol.getVertex(_hit_atoms[i]);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int n = vertex.neiVertex(k);
            // An outside atom bonded to two hit atoms is met twice but recorded once.
            if (_isHit(n) || _isRecorded(n))
                continue;
            // _atoms and _records grow together, so the same k addresses an atom and its record.
            _atoms.push(n);
            _Record& r = _records.push();
            const Vertex& around = mol.getVertex(n);
            r.number = mol.getAtomNumber(n);
            r.degree = around.degree();
            r.plain = isPlainAtom(mol, n);
            r.charge = r.plain ? mol.getAtomCharge(n) : 0;
            r.isotope = r.plain ? mol.getAtomIsotope(n) : 0;
            // What the exact matcher compares under the electron flag.
            r.implicit_h_set = r.plain && mol.isImplicitHSet(n);
            r.valence_set = r.plain && mol.isExplicitValenceSet(n);
            r.valence = r.plain ? mol.getAtomValence_NoThrow(n, -1) : -1;
            r.radical = r.plain ? mol.getAtomRadical_NoThrow(n, -1) : -1;
            r.stereo_type = mol.stereocenters.getType(n);
            for (int p = 0; p < 4; p++)
                r.pyramid[p] = r.stereo_type > 0 ? mol.stereocenters.getPyramid(n)[p] : -1;
            r.ignorable_h = MoleculeExactSubstructureMatcher::isIgnorableHydrogen(mol, n, flags);
            // Neighbours of all records lie end to end in three parallel lists. A record owns the
            // entries from nei_begin up to nei_begin + degree: with nei_begin 5 and degree 3,
            // entries 5 to 7.
            r.nei_begin = _neighbours.size();
            for (int j = around.neiBegin(); j != around.neiEnd(); j = around.neiNext(j))
            {
                _neighbours.push(around.neiVertex(j));
                _numbers.push(mol.getAtomNumber(around.neiVertex(j)));
                _orders.push(mol.getBondOrder(around.neiEdge(j)));
            }
        }
    }
}

// Compares the snapshot with the molecule after the edit. new_atom is the atom put in place of the
// hit, or negative when there is none. One difference is enough to return false, which makes
// afterEdit start over.
bool ScsrHitSurroundings::unchanged(Molecule& mol, int new_atom, int flags)
{
    for (int k = 0; k < _atoms.size(); k++)
    {
        const _Record& r = _records[k];
        int end = r.nei_begin + r.degree;
        // An outside atom may have been removed together with the hit. It has no state left to
        // compare, so its former neighbours are examined instead: one that is neither in the hit
        // nor recorded has lost a bond that no record would show.
        if (isAtomIndex(mol, _atoms[k]))
        {
            if (!_survivorUnchanged(mol, k, new_atom, flags))
                return false;
            continue;
        }
        // A removed outside atom may only have touched atoms checked here.
        for (int j = r.nei_begin; j < end; j++)
            if (!_isHit(_neighbours[j]) && !_isRecorded(_neighbours[j]))
                return false;
    }
    return true;
}

bool ScsrHitSurroundings::_survivorUnchanged(Molecule& mol, int k, int new_atom, int flags)
{
    const _Record& r = _records[k];
    int n = _atoms[k];
    // A recorded index equal to new_atom now names a different atom. The degree test also catches
    // an outside atom that had two bonds into the hit and now has a single bond to the new atom.
    if (n == new_atom || mol.getVertex(n).degree() != r.degree || mol.getAtomNumber(n) != r.number ||
        isPlainAtom(mol, n) != r.plain)
        return false;
    if (r.plain && (mol.getAtomCharge(n) != r.charge || mol.getAtomIsotope(n) != r.isotope ||
                    mol.isImplicitHSet(n) != r.implicit_h_set || mol.isExplicitValenceSet(n) != r.valence_set ||
                    mol.getAtomValence_NoThrow(n, -1) != r.valence || mol.getAtomRadical_NoThrow(n, -1) != r.radical))
        return false;
    if (MoleculeExactSubstructureMatcher::isIgnorableHydrogen(mol, n, flags) != r.ignorable_h)
        return false;

    // Same neighbours and orders, a removed one replaced by the new atom.
    int end = r.nei_begin + r.degree;
    // Walks the old neighbours. As the degree is already known to be equal, finding each old bond
    // again, or its replacement, accounts for the present bonds.
    for (int j = r.nei_begin; j < end; j++)
    {
        int m = _neighbours[j];
        bool gone = !isAtomIndex(mol, m);
        if (gone && new_atom < 0)
            return false;
        // A neighbour that is gone must be replaced by a bond from n to the new atom, with the
        // order the old bond had.
        int edge = mol.findEdgeIndex(n, gone ? new_atom : m);
        if (edge == -1 || mol.getBondOrder(edge) != _orders[j])
            return false;
    }

    if (mol.stereocenters.getType(n) != r.stereo_type)
        return false;
    // Without a stereocenter no pyramid was recorded, so there is nothing further to compare.
    if (r.stereo_type <= 0)
        return true;
    const int* pyramid = mol.stereocenters.getPyramid(n);
    for (int p = 0; p < 4; p++)
    {
        if (pyramid[p] == r.pyramid[p])
            continue;
        // The pyramid names the new atom where it named a removed heavy atom.
        int was = r.pyramid[p];
        // A changed entry is accepted only if the old one named an atom that has been removed and
        // the new one names new_atom. An entry that was negative before must stay as it was.
        if (was < 0 || isAtomIndex(mol, was) || pyramid[p] != new_atom || new_atom < 0)
            return false;
        // The removed atom can no longer be asked for its element, so its atomic number comes from
        // the snapshot; number 1, a hydrogen, is refused.
        int j = r.nei_begin;
        while (j < end && _neighbours[j] != was)
            j++;
        if (j == end || _numbers[j] == 1)
            return false;
    }
    return true;
}

// ---- search state ----

void ScsrSearchState::clear()
{
    _flags = 0;
    _resume_from = 0;
    _query_hydrogens.clear();
    _target_hydrogens.clear();
    _hydrogen_marks.clear();
}

// Begins the search of one template and must precede prepare and afterEdit. The fragment's
// hydrogens are listed here once, while those of the molecule are kept up to date by afterEdit.
void ScsrSearchState::start(Molecule& mol, Molecule& fragment, int flags)
{
    _flags = flags;
    _resume_from = 0;
    _query_hydrogens.clear();
    for (int v = fragment.vertexBegin(); v != fragment.vertexEnd(); v = fragment.vertexNext(v))
        if (MoleculeExactSubstructureMatcher::isIgnorableHydrogen(fragment, v, flags))
            _query_hydrogens.push(v);
    _listTargetHydrogens(mol);
}

void ScsrSearchState::_listTargetHydrogens(Molecule& mol)
{
    _target_hydrogens.clear();
    // Marks are indexed by atom number, so the array covers vertexEnd() and not just the number of
    // atoms.
    _hydrogen_marks.clear_resize(mol.vertexEnd());
    _hydrogen_marks.zerofill();
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (MoleculeExactSubstructureMatcher::isIgnorableHydrogen(mol, v, _flags))
        {
            _target_hydrogens.push(v);
            _hydrogen_marks[v] = 1;
        }
}

void ScsrSearchState::_updateHydrogen(Molecule& mol, int atom)
{
    if (atom < 0)
        return;
    // An atom added by an edit can lie past the end of the marks: with 10 marks, atom 12 extends
    // them to 13, the new ones zero.
    if (atom >= _hydrogen_marks.size())
        _hydrogen_marks.expandFill(atom + 1, 0);
    // The index test comes first because the atom may have been removed by the edit; a removed
    // atom simply loses its mark.
    bool now = isAtomIndex(mol, atom) && MoleculeExactSubstructureMatcher::isIgnorableHydrogen(mol, atom, _flags);
    // The list only grows here. An atom that stops being an ignorable hydrogen keeps its entry and
    // loses its mark, which saves searching the list.
    if (now && !_hydrogen_marks[atom])
        _target_hydrogens.push(atom);
    _hydrogen_marks[atom] = now ? 1 : 0;
}

void ScsrSearchState::prepare(MoleculeExactSubstructureMatcher& matcher, bool from_start)
{
    for (int i = 0; i < _query_hydrogens.size(); i++)
        matcher.ignoreQueryAtom(_query_hydrogens[i]);
    for (int i = 0; i < _target_hydrogens.size(); i++)
    {
        int v = _target_hydrogens[i];
        // The mark, not the list entry, says whether the atom still counts, so stale entries are
        // passed over.
        if (_hydrogen_marks[v])
            matcher.ignoreTargetAtom(v);
    }
    // from_start overrides the stored resume point for this run without erasing it.
    matcher.setFirstTargetAtom(from_start ? 0 : _resume_from);
}

// Call it after the edit, with surroundings recorded before it. It sets the next starting atom and
// brings the hydrogen marks into line with the edited molecule.
void ScsrSearchState::afterEdit(Molecule& mol, ScsrHitSurroundings& around, int first_atom, int new_atom,
                                bool resumable)
{
    if (!around.unchanged(mol, new_atom, _flags))
    {
        // Something beyond the expected replacement changed, so both the resume point and the
        // marks are rebuilt from the whole molecule.
        _resume_from = 0;
        _listTargetHydrogens(mol);
        return;
    }
    // With first_atom 14 the next search starts at atom 15. If the caller does not allow resuming,
    // the search returns to 0, but the marks are still updated locally.
    _resume_from = resumable ? first_atom + 1 : 0;
    const Array<int>& atoms = around.atoms();
    for (int i = 0; i < atoms.size(); i++)
        _updateHydrogen(mol, atoms[i]);
    if (new_atom < 0)
        return;
    // The new atom and its neighbours are not all among the recorded atoms, so they are checked
    // separately, after the early return for an edit that adds no atom.
    _updateHydrogen(mol, new_atom);
    const Vertex& vertex = mol.getVertex(new_atom);
    for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        _updateHydrogen(mol, vertex.neiVertex(k));
}

} // namespace tarvic
