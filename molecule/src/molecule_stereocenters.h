// MoleculeStereocenters: the tetrahedral stereocentres of one molecule, kept
// as a member of its BaseMolecule.
#pragma once

#include "base/array.h"
#include "base/non_copyable.h"
#include "base/red_black_tree.h"

namespace tarvic
{

class BaseMolecule;

class MoleculeStereocenters : public NonCopyable
{
public:
    enum
    {
        STEREO_ANY = 1,
        STEREO_AND = 2,
        STEREO_OR = 3,
        STEREO_ABS = 4
    };

    // The owner is the molecule this holder is a member of; it is fixed for
    // the holder's life.
    explicit MoleculeStereocenters(BaseMolecule& owner);

    void clear();

    // The centre's type, 0 when the atom is no stereocentre.
    int getType(int atom) const;

    // Updates the molecule runs around its structural edits; they keep the
    // records in step once the holder stores centres.
    void registerUnfoldedHydrogen(int atom_idx, int added_hydrogen);
    void flipBond(int atom_parent, int atom_from, int atom_to);
    void removeAtoms(const Array<int>& indices);
    void removeBonds(const Array<int>& indices);
    void buildOnSubmolecule(MoleculeStereocenters& super, const int* mapping);

    BaseMolecule& _getMolecule() const
    {
        return *_molecule;
    }

protected:
    struct _Atom
    {
        int type;       // STEREO_ANY .. STEREO_ABS
        int group;      // stereo group of and/or centres
        int pyramid[4]; // substituents; slot 3 may be -1 (implicit H or lone pair)
    };

    BaseMolecule* _molecule;
    RedBlackMap<int, _Atom> _stereocenters;
};

} // namespace tarvic
