// ScsrSearchState: what the search of one template under one set of
// condition flags keeps between its iterations, so that after an accepted
// hit the next search resumes at the hit's first atom instead of walking the
// molecule from its start again; and ScsrHitSurroundings, the check that an
// edit left the rest of the molecule as the search saw it.
//
// Embeddings come ordered by the image of the lowest-index query atom that
// is not ignored. Every embedding mapping that atom below the resume point
// was rejected, and stays rejected as long as each edit only removes atoms,
// adds ignored ones and leaves every surviving neighbour of the removed
// atoms as it was (same element, charge, isotope, valence, radical, given
// counts, stereocentre and bond orders, its bonds to removed atoms moved
// onto the new atom). A search from the resume point then finds the same
// first accepted hit as one from the start.
#pragma once

#include "base/array.h"

namespace tarvic
{

class Molecule;
class MoleculeExactSubstructureMatcher;

// The surviving side of the atoms an edit is about to remove.
class ScsrHitSurroundings
{
public:
    void clear();

    // The atoms bonded to the hit from outside, with what the search reads
    // of them; before the edit.
    void record(Molecule& mol, const Array<int>& hit, int flags);

    // After the edit that removed the hit (and possibly outside atoms whose
    // only other neighbours were hit or outside atoms) and added the ignored
    // atom new_atom (-1 for none): whether every surviving outside atom is
    // as recorded, its bonds to removed atoms now bonds to new_atom.
    bool unchanged(Molecule& mol, int new_atom, int flags);

    // Recorded atoms, the survivors among them to be read again.
    const Array<int>& atoms() const
    {
        return _atoms;
    }

private:
    struct _Record
    {
        int number, charge, isotope, degree;
        bool plain;
        bool implicit_h_set, valence_set;
        int valence, radical;
        int stereo_type;
        int pyramid[4];
        bool ignorable_h;
        int nei_begin;
    };

    bool _isHit(int atom) const;
    bool _isRecorded(int atom) const;
    bool _survivorUnchanged(Molecule& mol, int k, int new_atom, int flags);

    const Array<int>* _hit = nullptr;
    Array<int> _hit_atoms;
    Array<int> _atoms;
    Array<_Record> _records;
    // Per record, its neighbours before the edit, their elements and the
    // bond orders.
    Array<int> _neighbours;
    Array<int> _numbers;
    Array<int> _orders;
};

class ScsrSearchState
{
public:
    void clear();

    // A new search of the fragment under flags: from the molecule's start,
    // with the molecule's and the fragment's ignorable hydrogens listed.
    void start(Molecule& mol, Molecule& fragment, int flags);

    // Ignores the hydrogens find() would leave out and sets the resume
    // point (the molecule's start with from_start); the caller then runs
    // find_withHydrogens().
    void prepare(MoleculeExactSubstructureMatcher& matcher, bool from_start);

    // After an accepted hit whose first atom was first_atom has been
    // replaced (new_atom the ignored atom the edit added, or -1): resume
    // after it when resumable and the surroundings are unchanged, from the
    // start otherwise; the hydrogen list follows the edit.
    void afterEdit(Molecule& mol, ScsrHitSurroundings& around, int first_atom, int new_atom, bool resumable);

    int flags() const
    {
        return _flags;
    }

private:
    void _listTargetHydrogens(Molecule& mol);
    void _updateHydrogen(Molecule& mol, int atom);

    int _flags = 0;
    int _resume_from = 0;
    Array<int> _query_hydrogens;
    // Candidates; an entry counts while its mark is set.
    Array<int> _target_hydrogens;
    Array<char> _hydrogen_marks;
};

} // namespace tarvic
