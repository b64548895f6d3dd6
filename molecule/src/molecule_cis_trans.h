// MoleculeCisTrans: the double-bond (cis/trans) parities of one molecule,
// kept as a member of its BaseMolecule.
#pragma once

#include "base/array.h"
#include "base/non_copyable.h"

namespace tarvic
{

class BaseMolecule;

class MoleculeCisTrans : public NonCopyable
{
public:
    enum
    {
        CIS = 1,
        TRANS = 2
    };

    // The owner is the molecule this holder is a member of; it is fixed for
    // the holder's life.
    explicit MoleculeCisTrans(BaseMolecule& owner);

    void clear();

    // Makes room for the bond's entry and resets its parity and ignored
    // flag; the molecule calls it for every bond it adds.
    void registerBond(int idx);

    // True once any bond is registered, whatever the parities.
    bool exists() const;
    // Grows the array as needed and sets the parity only.
    void setParity(int bond, int parity);
    // 0 for a bond beyond the array.
    int getParity(int bond) const;

    // Whether the explicit hydrogen h may be folded into its neighbour's
    // implicit count without losing the parity of a double bond there.
    bool convertableToImplicitHydrogen(int h);

    // Updates the molecule runs around its structural edits; they keep the
    // entries in step once the holder derives parities.
    void registerUnfoldedHydrogen(int atom_idx, int added_hydrogen);
    void flipBond(int atom_parent, int atom_from, int atom_to);
    void buildOnSubmolecule(BaseMolecule& super, const int* mapping);

    BaseMolecule& _getMolecule() const
    {
        return *_molecule;
    }

protected:
    struct _Bond
    {
        int parity;          // 0, CIS or TRANS
        int ignored;         // 1 when the input declared the configuration unknown
        int substituents[4]; // 0-1 at the begin atom, 2-3 at the end atom; -1 absent
    };

    // Appends empty entries until the bond has one.
    void _grow(int idx);

    BaseMolecule* _molecule;
    Array<_Bond> _bonds;
};

} // namespace tarvic
