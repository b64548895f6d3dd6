// MoleculeStereocenters: the tetrahedral stereocentres of one molecule, kept
// as a member of its BaseMolecule; also StereocentersOptions, the switches of
// stereocentre perception.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/non_copyable.h"
#include "base/red_black_tree.h"
#include "math/vec3f.h"

namespace tarvic
{

class BaseMolecule;
class Filter;

// Switches that readers and the search core pass to stereocentre perception.
class StereocentersOptions
{
public:
    StereocentersOptions();
    void reset();

    // Perception errors cost only the atom concerned.
    bool ignore_errors;
    // A wedge may also be read from its narrow end at the neighbour.
    bool bidirectional_mode;
    bool detect_haworth_projection;
};

class MoleculeStereocenters : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "stereocenters");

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
    int size() const;
    bool exists(int atom_idx) const;
    void remove(int atom_idx);

    // The pyramid is copied; slots 0-2 must hold atoms.
    void add(int atom_idx, int type, int group, const int pyramid[4]);
    // The pyramid is built from the atom's neighbours.
    void add(int atom_idx, int type, int group, bool inverse);

    // Iteration in ascending atom index; positions are opaque.
    int begin() const;
    int end() const;
    int next(int pos) const;
    int getAtomIndex(int pos) const;
    void get(int pos, int& atom_idx, int& type, int& group, int* pyramid) const;
    void get(int atom_idx, int& type, int& group, int* pyramid) const;

    // 0 when the atom is no stereocentre.
    int getType(int atom_idx) const;
    int getGroup(int atom_idx) const;
    void setGroup(int atom_idx, int group);
    void setType(int atom_idx, int type, int group);
    void setType(int atom_idx, int type);

    // Raises the map's error when the atom is no stereocentre.
    const int* getPyramid(int atom_idx) const;
    // Null when the atom is no stereocentre.
    int* getPyramid(int atom_idx);
    void invertPyramid(int atom_idx);

    void getAbsAtoms(Array<int>& indices) const;
    void getOrGroups(Array<int>& numbers) const;
    void getAndGroups(Array<int>& numbers) const;
    void getOrGroup(int number, Array<int>& indices) const;
    void getAndGroup(int number, Array<int>& indices) const;
    bool sameGroup(int idx1, int idx2) const;

    bool haveAllAbs() const;
    bool haveAbs() const;
    bool haveAllAbsAny() const;
    bool haveAllAndAny() const;

    // Either out pointer may be null; they are left untouched when the atom's
    // degree or bonds rule it out at once.
    bool isPossibleStereocenter(int atom_idx, bool* possible_implicit_h = nullptr, bool* possible_lone_pair = nullptr);

    // Reads wedge, hash and wavy bonds of a 2D drawing and adds a record for
    // every atom whose drawing defines a configuration. sensible has one entry
    // per bond; entries of the bonds whose direction was used are set to 1.
    void buildFromBonds(const StereocentersOptions& options, int* sensible_bonds_out);
    // Replaces the records of a non-query molecule with z coordinates by the
    // centres its 3D geometry defines.
    void buildFrom3dCoordinates(const StereocentersOptions& options);

    // Sets the direction of one bond at the centre so that the drawing
    // expresses its configuration; the bond may have its ends swapped.
    void markBond(int atom_idx);
    // markBond for every centre in ascending atom index.
    void markBonds();

    // Whether the drawing states the centre's configuration to any reader:
    // this toolkit's perception reads it back, and lifting the drawing by
    // its wedges gives it clearly, whichever bonds of the centre a reader
    // takes the orientation from. Bonds of a centre drawn in one line, or a
    // wedge among bonds that leave the centre outside them, are read
    // differently by different programs. True for no centre or type any.
    bool isDrawingReadable(int atom_idx);
    // markBond, then, when the drawing is not readable, each other single
    // bond of the centre without a direction in turn, in markBond's order of
    // preference. False when none is readable; markBond's choice stays then.
    bool markBondReadably(int atom_idx);
    // markBondReadably for every centre in ascending atom index; the number
    // of centres left unreadable.
    int markBondsReadably();

    // Updates the molecule runs around its structural edits.
    void registerUnfoldedHydrogen(int atom_idx, int added_hydrogen);
    void flipBond(int atom_parent, int atom_from, int atom_to);
    void removeAtoms(const Array<int>& indices);
    void removeBonds(const Array<int>& indices);
    // mapping: super atom -> atom of this molecule, or -1. super_atoms,
    // when given, lists every mapped super atom in ascending order, so that
    // only their centres are looked at.
    void buildOnSubmolecule(MoleculeStereocenters& super, const int* mapping, const Array<int>* super_atoms = nullptr);

    static bool checkSub(MoleculeStereocenters& query, MoleculeStereocenters& target, const int* mapping,
                         bool reset_h_isotopes, const Filter* stereocenters_vertex_filter = nullptr);
    static void getPyramidMapping(MoleculeStereocenters& query, MoleculeStereocenters& target, int query_atom,
                                  const int* mapping, int* mapping_out, bool reset_h_isotopes);
    static bool isAutomorphism(BaseMolecule& mol, const int* mapping, const Filter* filter = nullptr);

    static bool isPyramidMappingRigid(const int mapping[4]);
    static bool isPyramidMappingRigid(const int* pyramid, int size, const int* rank);
    static bool isPyramidMappingRigid_Sort(int* pyramid, const int* mapping);

    static void moveImplicitHydrogenToEnd(int pyramid[4]);
    static void moveMinimalToEnd(int pyramid[4]);
    static void moveElementToEnd(int pyramid[4], int element);
    static void rotatePyramid(int pyramid[4]);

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

    void _buildCenterOnSubmolecule(MoleculeStereocenters& super, int super_idx, const _Atom& super_center,
                                   const int* mapping);

    // One neighbour of a centre during wedge perception.
    struct _EdgeIndVec
    {
        int edge;
        int neighbour;
        int rank;
        Vec3f vec;
    };

    bool _buildOneCenter(int atom_idx, int* sensible_bonds_out, bool bidirectional_mode, bool bidirectional_either_mode,
                         const Array<bool>& bond_ignore);
    // The wedge perception of one atom into center, storing nothing.
    bool _perceiveOneCenter(int atom_idx, bool bidirectional_mode, bool bidirectional_either_mode,
                            const Array<bool>& bond_ignore, _Atom& center);
    int _markList(int atom_idx, int subst[4]) const;
    bool _isMarkable(int pass, int edge, int y) const;
    void _markChosenBond(int atom_idx, int edge);
    bool _isDrawingReadable(int atom_idx, const Array<bool>& no_ignored);
    bool _isLiftedDrawingReadable(int atom_idx, const int pyramid[4]);
    bool _markBondReadably(int atom_idx, const Array<bool>& no_ignored);
    bool _isInvertibleNitrogen(int atom_idx);
    void _buildOneFrom3dCoordinates(int atom_idx);
    int _getDirection(BaseMolecule& mol, int atom_from, int atom_to, bool bidirectional_mode);
    // Where u lies relative to p and q: 1 inside their angle, 2 outside, 4 or
    // 8 when q lies on the line of p.
    static int _xyzzy(const Vec3f& p, const Vec3f& q, const Vec3f& u);
    // Orientation (+1 or -1) of the triangle p, q, r in the xy plane.
    static int _sign(const Vec3f& p, const Vec3f& q, const Vec3f& r);
    // 0 when u lies in the plane of p, q, r within their triangle, else the
    // side (+1 or -1).
    static int _onPlane(const Vec3f& p, const Vec3f& q, const Vec3f& r, const Vec3f& u);

    void _restorePyramid(int idx, int pyramid[4], bool invert);
    void _removeBondDir(int atom_from, int atom_idx);
    void _convertAtomToImplicitHydrogen(int pyramid[4], int atom_to_remove);
    // The and/or group of the query centre at first_pos: all members kept or
    // all inverted.
    static bool _checkSubGroup(MoleculeStereocenters& query, MoleculeStereocenters& target, const int* mapping,
                               bool reset_h_isotopes, int first_pos, Array<int>& handled);
    void _getGroups(int type, Array<int>& numbers) const;
    void _getGroup(int type, int number, Array<int>& indices) const;

    BaseMolecule* _molecule;
    RedBlackMap<int, _Atom> _stereocenters;
};

} // namespace tarvic
