// MoleculeAlleneStereo: the axial stereo of the allene centres of one
// molecule, kept as a member of its BaseMolecule.
#pragma once

#include "base/array.h"
#include "base/non_copyable.h"
#include "base/red_black_tree.h"

namespace tarvic
{

class BaseMolecule;

class MoleculeAlleneStereo : public NonCopyable
{
public:
    // The owner is the molecule this holder is a member of; it is fixed for
    // the holder's life.
    explicit MoleculeAlleneStereo(BaseMolecule& owner);

    void clear();

    // Updates the molecule runs around its structural edits; they keep the
    // records in step once the holder stores centres.
    void removeAtoms(const Array<int>& indices);
    void removeBonds(const Array<int>& indices);
    void registerUnfoldedHydrogen(int atom_idx, int added_hydrogen);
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

    BaseMolecule* _molecule;
    RedBlackMap<int, _Atom> _centers;
};

} // namespace tarvic
