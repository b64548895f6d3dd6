// MoleculeAlleneStereo: the axial stereo of the allene centres of one
// molecule, kept as a member of its BaseMolecule.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/non_copyable.h"
#include "base/red_black_tree.h"

namespace tarvic
{

class BaseMolecule;
struct Vec3f;

class MoleculeAlleneStereo : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "allene stereo");

    // The owner is the molecule this holder is a member of; it is fixed for
    // the holder's life.
    explicit MoleculeAlleneStereo(BaseMolecule& owner);

    void clear();
    int size() const;
    bool isCenter(int atom_idx) const;
    void invert(int atom_idx);
    void reset(int atom_idx);

    void add(int atom_idx, int left, int right, const int subst[4], int parity);
    void get(int pos, int& atom_idx, int& left, int& right, int subst[4], int& parity) const;
    void getByAtomIdx(int atom_idx, int& left, int& right, int subst[4], int& parity) const;

    // Iteration in ascending centre atom index; positions are opaque.
    int begin() const;
    int end() const;
    int next(int pos) const;

    static bool possibleCenter(BaseMolecule& mol, int idx, int& left, int& right, int subst[4], bool pure_h[4]);
    // +1 / -1 when p and q lie on the same / opposite side of the axis, 0
    // when either lies too close to it.
    static int sameside(const Vec3f& dir1, const Vec3f& dir2, const Vec3f& sep);

    // sensible_bonds_out: per bond, set to 1 for the directed bonds at the
    // ends of every allene seen.
    void buildFromBonds(bool ignore_errors, int* sensible_bonds_out);

    static bool checkSub(BaseMolecule& query, BaseMolecule& target, const int* mapping);
    // Wedges that express the recorded parities.
    void markBonds();

    // Updates the molecule runs around its structural edits.
    void removeAtoms(const Array<int>& indices);
    void removeBonds(const Array<int>& indices);
    void registerUnfoldedHydrogen(int atom_idx, int added_hydrogen);
    // mapping: super atom -> atom of this molecule, or -1.
    void buildOnSubmolecule(MoleculeAlleneStereo& super, const int* mapping);

    BaseMolecule& _getMolecule() const
    {
        return *_molecule;
    }

protected:
    struct _Atom
    {
        int left;     // first end atom
        int right;    // second end atom
        int subst[4]; // 0-1 at left, 2-3 at right; -1 for an absent one
        int parity;   // 1 or 2
    };

    bool _isAlleneCenter(BaseMolecule& mol, int idx, _Atom& atom, int* sensible_bonds_out);
    bool _pureH(int idx);
    // Drops the substituent in `slot` (0 or 2) of a record; false when the
    // centre must go.
    bool _dropFirstOfEnd(_Atom& atom, int slot);
    // Applies the loss of substituent x at end e (an atom removed or its bond
    // to e removed); false when the centre must go.
    bool _loseSubstituent(_Atom& atom, int end, int x);
    void _markCenter(int centre, const _Atom& atom);

    BaseMolecule* _molecule;
    RedBlackMap<int, _Atom> _centers;
};

} // namespace tarvic
