// MoleculeCisTrans: the double-bond (cis/trans) parities of one molecule,
// kept as a member of its BaseMolecule.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/non_copyable.h"

namespace tarvic
{

class BaseMolecule;
class Filter;
struct Vec3f;

class MoleculeCisTrans : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "cis-trans");

    // Relative to substituent slots 0 and 2.
    enum
    {
        CIS = 1,
        TRANS = 2
    };

    // The owner is the molecule this holder is a member of; it is fixed for
    // the holder's life.
    explicit MoleculeCisTrans(BaseMolecule& owner);

    void clear();
    // Some bond is registered, whatever the parities.
    bool exists() const;
    // Bonds with a non-zero parity.
    int count() const;

    // Makes room for the bond's entry and resets its parity and ignored
    // flag; the molecule calls it for every bond it adds.
    void registerBond(int idx);
    void setParity(int bond_idx, int parity);
    // 0 for a bond beyond the array.
    int getParity(int bond_idx) const;
    void ignore(int bond_idx);
    bool isIgnored(int bond_idx) const;

    const int* getSubstituents(int bond_idx) const;
    // The stored substituents with explicit plain hydrogens filled in.
    void getSubstituents_All(int bond_idx, int subst[4]);
    void add(int bond_idx, const int substituents[4], int parity);
    bool registerBondAndSubstituents(int idx);
    void restoreSubstituents(int bond_idx);
    void registerUnfoldedHydrogen(int atom_idx, int added_hydrogen);
    bool convertableToImplicitHydrogen(int idx);
    void validate();

    static bool isGeomStereoBond(BaseMolecule& mol, int bond_idx, int* substituents, bool have_xyz);
    static bool sortSubstituents(BaseMolecule& mol, int* substituents, bool* parity_changed);

    // 1 when the neighbours nei_beg of beg and nei_end of end lie on the same
    // side of the axis beg-end, -1 on opposite sides, 0 when undecided.
    static int sameside(const Vec3f& beg, const Vec3f& end, const Vec3f& nei_beg, const Vec3f& nei_end);
    static bool sameline(const Vec3f& beg, const Vec3f& end, const Vec3f& nei_beg);
    static int _sameside(BaseMolecule& mol, int i_beg, int i_end, int i_nei_beg, int i_nei_end);
    static bool _sameline(BaseMolecule& mol, int i_beg, int i_end, int i_nei_beg);

    // exclude: per bond, non-zero marks the configuration unknown; may be null.
    void build(const int* exclude_bonds);
    // dirs: per bond 0, 1 (slash) or 2 (backslash) as written after the
    // bond's begin atom.
    void buildFromSmiles(const int* dirs);

    static int applyMapping(int parity, const int* substituents, const int* mapping, bool sort);
    int applyMapping(int bond_idx, const int* mapping, bool sort) const;

    // +1 same configuration, -1 inverted, 0 undecided, -2 for a query parity
    // against a target bond without one.
    static int getMappingParitySign(BaseMolecule& query, BaseMolecule& target, int bond_idx, const int* mapping);
    static bool checkSub(BaseMolecule& query, BaseMolecule& target, const int* mapping);
    static bool isAutomorphism(BaseMolecule& mol, const Array<int>& mapping, const Filter* edge_filter = nullptr);

    // mapping: source atom -> atom of this holder's molecule, or -1; the
    // source may be this molecule itself. super_bonds, when given, lists
    // every source bond whose two ends are mapped, in ascending order, so
    // that only those are looked at.
    void buildOnSubmolecule(BaseMolecule& super, const int* mapping, const Array<int>* super_bonds = nullptr);
    // buildOnSubmolecule from the owner itself through a mapping that keeps
    // each atom in place or drops it (-1), as atom removal does: the bonds
    // without parity, whose entries that leaves as they are, are skipped.
    void removeAtoms(const int* mapping);
    void flipBond(int atom_parent, int atom_from, int atom_to);

    bool sameside(int edge_idx, int v1, int v2) const;
    bool isRingTransBond(int bond_idx);

    // A bond on a ring of at most seven atoms: the ring allows a double bond
    // there only one configuration, so a parity stored for it says nothing
    // (a drawn cyclohexene reads as cis, its SMILES as no configuration).
    static bool isFixedByRing(BaseMolecule& mol, int bond_idx);

    // Whether a reader of the drawing finds the bond's configuration: the
    // drawing makes it a stereo bond (no substituent in line with it, the
    // two of one end on opposite sides of it) and puts the substituents on
    // the sides the parity gives. True for a bond without a parity.
    bool isDrawingReadable(int bond_idx);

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

    // One source bond of buildOnSubmolecule onto the bond image.
    void _buildBondOnSubmolecule(BaseMolecule& super, int bond, int image, const int* mapping);
    static bool _pureH(BaseMolecule& mol, int idx);
    static int _getPairParity(int v1, int v2, const int* mapping, bool sort);
    static bool _sideCountsAsHydrogen(BaseMolecule& mol, const int* side, int slot, bool query);
    void _fillAtomExplicitHydrogens(int atom_idx, int subst[2]);
    // Resizes the array to the molecule's edge range, all entries empty.
    void _resetToEdgeRange();
    int _directionSeenFrom(int atom, int nei, const int* dirs);

    BaseMolecule* _molecule;
    Array<_Bond> _bonds;
};

} // namespace tarvic
