// BaseMolecule: the abstract molecule over Graph that Molecule, QueryMolecule
// and the layered molecule share: coordinates, wedges, highlighting, reaction
// values, attachment points, R-site orders, template attachment records, the
// stereo holders, the group containers and the virtual atom and bond
// interface the subclasses answer.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/obj_array.h"
#include "base/pool.h"
#include "base/red_black_tree.h"
#include "base/string_pool.h"
#include "graph/graph.h"
#include "math/vec2f.h"
#include "math/vec3f.h"
#include "molecule/molecule_allene_stereo.h"
#include "molecule/molecule_arom.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/molecule_stereocenters.h"
#include "molecule/molecule_tgroups.h"

namespace tarvic
{

class Filter;
class Molecule;
class QueryMolecule;

// Wedge codes stored per bond; the wedge is drawn at the bond's begin atom.
enum
{
    BOND_UP = 1,     // solid wedge
    BOND_DOWN = 2,   // hashed wedge
    BOND_EITHER = 3  // wavy
};

// Skip flags of the copy and merge operations: a set flag leaves that kind of
// data behind. The query molecule's own flags (query_molecule.h) reach the
// subclass hooks unchanged.
enum
{
    MERGE_NO_CIS_TRANS = 1,
    MERGE_NO_STEREOCENTERS = 2,
    MERGE_NO_XYZ = 4,
    MERGE_NO_ATTACHMENT_POINTS = 16,
    MERGE_NO_TGROUPS = 32,
    MERGE_NO_TEMPLATE_ATT_POINTS = 64,
    MERGE_NO_RGROUPS = 1024
};

class BaseMolecule : public Graph
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule");

    // One connection of a template (monomer) atom.
    struct TemplateAttPoint
    {
        int template_atom;
        int attached_atom;
        Array<char> name; // with its terminating zero, e.g. "Al"
    };

    BaseMolecule();
    ~BaseMolecule() override;

    // Subclasses call it first in their own clear.
    void clear() override;

    virtual Molecule& asMolecule();
    virtual QueryMolecule& asQueryMolecule();
    virtual bool isQueryMolecule();

    // A new, empty molecule of the same concrete class, owned by the caller.
    virtual BaseMolecule* neu() = 0;

    // -1 when a query atom has no single element.
    virtual int getAtomNumber(int idx) = 0;
    virtual int getAtomCharge(int idx) = 0;
    virtual int getAtomIsotope(int idx) = 0;
    virtual int getAtomRadical(int idx) = 0;
    // 1 aromatic, 2 aliphatic.
    virtual int getAtomAromaticity(int idx) = 0;
    virtual int getExplicitValence(int idx) = 0;
    virtual int getAtomValence(int idx) = 0;
    virtual int getAtomSubstCount(int idx) = 0;
    virtual int getAtomRingBondsCount(int idx) = 0;
    virtual int getAtomConnectivity(int idx) = 0;
    // -1 for no upper bound.
    virtual int getAtomMaxH(int idx) = 0;
    virtual int getAtomMinH(int idx) = 0;
    virtual int getAtomTotalH(int idx) = 0;

    virtual bool isPseudoAtom(int idx) = 0;
    virtual const char* getPseudoAtom(int idx) = 0;
    virtual bool isTemplateAtom(int idx) = 0;
    virtual const char* getTemplateAtom(int idx) = 0;
    virtual int getTemplateAtomSeqid(int idx) = 0;
    virtual const char* getTemplateAtomClass(int idx) = 0;
    virtual int getTemplateAtomDisplayOption(int idx) = 0;
    virtual bool isRSite(int idx) = 0;
    // Bit k-1 set allows R-group k.
    virtual unsigned int getRSiteBits(int idx) = 0;
    virtual void allowRGroupOnRSite(int atom_idx, int rg_idx) = 0;
    virtual bool isSaturatedAtom(int idx) = 0;

    // -1 when a query bond has no single order.
    virtual int getBondOrder(int idx) = 0;
    virtual int getBondTopology(int idx) = 0;

    virtual bool atomNumberBelongs(int idx, const int* numbers, int count) = 0;
    virtual bool possibleAtomNumber(int idx, int number) = 0;
    virtual bool possibleAtomNumberAndCharge(int idx, int number, int charge) = 0;
    virtual bool possibleAtomNumberAndIsotope(int idx, int number, int isotope) = 0;
    virtual bool possibleAtomIsotope(int idx, int isotope) = 0;
    virtual bool possibleAtomCharge(int idx, int charge) = 0;
    virtual void getAtomDescription(int idx, Array<char>& description) = 0;
    virtual void getBondDescription(int idx, Array<char>& description) = 0;
    virtual bool possibleBondOrder(int idx, int order) = 0;
    virtual bool bondStereoCare(int idx) = 0;

    virtual bool aromatize(const AromaticityOptions& options) = 0;
    virtual bool dearomatize(const AromaticityOptions& options) = 0;

    // Called by a subclass after it changed an atom; bit 1 of the mask asks
    // for the stereo of the atom to be checked again.
    virtual void invalidateAtom(int index, int mask);

    // ---- bookkeeping ----

    int updateEditRevision();
    int getEditRevision() const;

    int countSGroups() const;
    void clearSGroups();

    // ---- coordinates ----

    Vec3f& getAtomXyz(int idx);
    void setAtomXyz(int idx, float x, float y, float z);
    void setAtomXyz(int idx, const Vec3f& v);
    void clearXyz();

    // Some coordinate (any, or z only) farther than 0.001 from zero.
    static bool hasCoord(BaseMolecule& mol);
    static bool hasZCoord(BaseMolecule& mol);

    void getAtomsCenterPoint(const Array<int>& atoms, Vec2f& res);
    void getSGroupAtomsCenterPoint(SGroup& sgroup, Vec2f& res);

    // ---- bond directions (0 past the end of the array) ----

    int getBondDirection(int idx) const;
    void setBondDirection(int idx, int direction);
    // The wedge of the bond from-to, reported only when asked from its begin
    // atom.
    int getBondDirection2(int from, int to) const;
    void clearBondDirections();

    // ---- highlighting (unhighlighted past the end of the arrays) ----

    void highlightAtom(int idx);
    void highlightBond(int idx);
    void highlightAtoms(const Filter& filter);
    void highlightBonds(const Filter& filter);
    void unhighlightAtom(int idx);
    void unhighlightBond(int idx);
    void unhighlightAll();
    bool isAtomHighlighted(int idx) const;
    bool isBondHighlighted(int idx) const;
    int countHighlightedAtoms() const;
    int countHighlightedBonds() const;
    bool hasHighlighting() const;
    // mapping: from the atoms of sub to atoms of this molecule, -1 for none.
    void highlightSubmolecule(BaseMolecule& sub, const int* mapping, bool entire);

    // ---- codes and labels ----

    int atomCode(int idx);
    int bondCode(int idx);
    // The display label, always followed by a terminating zero that is part
    // of the array.
    void getAtomSymbol(int idx, Array<char>& output);

    // ---- chemistry ----

    // Vacant pi orbitals of an atom of the given periodic group, or -1.
    static int getVacantPiOrbitals(int group, int charge, int radical, int conn, int* lonepairs_out);
    bool isChrial();
    int getAtomRadical_NoThrow(int idx, int fallback);
    int getAtomValence_NoThrow(int idx, int fallback);
    bool possibleAtomTotalH(int idx, int hcount);

    // ---- fragment attachment points (orders count from 1) ----

    int attachmentPointCount() const;
    void addAttachmentPoint(int order, int atom_index);
    // -1 once index passes the atoms of that order.
    int getAttachmentPoint(int order, int index) const;
    void getAttachmentIndicesForAtom(int atom_idx, Array<int>& res) const;
    void removeAttachmentPoints();
    void removeAttachmentPointsFromAtom(int atom_index);

    // ---- R-sites (attachment orders count from 0) ----

    void setRSiteAttachmentOrder(int atom_idx, int att_atom_idx, int order);
    int getRSiteAttachmentPointByOrder(int idx, int order) const;
    void getAllowedRGroups(int atom_idx, Array<int>& rgroup_list);
    int getSingleAllowedRGroup(int atom_idx);
    int countRSites();

    // ---- template-atom attachment points, kept in pool-slot order ----

    void setTemplateAtomAttachmentOrder(int atom_idx, int att_atom_idx, const char* att_id);
    int getTemplateAtomAttachmentPointsCount(int atom_idx) const;
    int getTemplateAtomAttachmentPoint(int atom_idx, int order) const;
    void getTemplateAtomAttachmentPointId(int atom_idx, int order, Array<char>& id) const;
    // The name is compared with its terminating zero.
    int getTemplateAtomAttachmentPointById(int atom_idx, const Array<char>& att_id) const;
    void _flipTemplateAtomAttachmentPoint(int idx, int atom_from, const Array<char>& att_id, int atom_to);

    // ---- copying and merging ----
    // Mappings are indexed by source atom (or bond) index over the source's
    // index range and hold the target index or -1. Nothing is rolled back
    // when a step fails.

    // Appends the listed source atoms and either every source bond between
    // two of them (edges null) or exactly the listed bonds.
    void mergeWithSubmolecule(BaseMolecule& mol, const Array<int>& vertices, const Array<int>* edges, Array<int>* mapping_out,
                              int skip_flags);
    void makeSubmolecule(BaseMolecule& mol, const Array<int>& vertices, Array<int>* mapping_out, int skip_flags);
    void makeSubmolecule(BaseMolecule& mol, const Filter& filter, Array<int>* vertices_out, Array<int>* mapping_out,
                         int skip_flags);
    void makeEdgeSubmolecule(BaseMolecule& mol, const Array<int>& vertices, const Array<int>& edges, Array<int>* mapping_out,
                             int skip_flags);
    // Target atom i is source atom vertices_out[i]; atoms renumber without
    // holes.
    void clone(BaseMolecule& mol, Array<int>* vertices_out, Array<int>* mapping_out, int skip_flags);
    // Keeps every index, holes included; the target must be empty.
    void clone_KeepIndices(BaseMolecule& mol, int skip_flags);
    void mergeWithMolecule(BaseMolecule& mol, Array<int>* mapping_out, int skip_flags);

    // Carries every S-group of mol over through the atom mapping (and a bond
    // mapping built from it, or the one given).
    void mergeSGroupsWithSubmolecule(BaseMolecule& mol, Array<int>& mapping);
    void mergeSGroupsWithSubmolecule(BaseMolecule& mol, Array<int>& mapping, Array<int>& edge_mapping);

    // ---- removal ----

    void removeAtoms(const Array<int>& indices);
    void removeAtom(int idx);
    void removeAtoms(const Filter& filter);
    void removeBonds(const Array<int>& indices);
    void removeBond(int idx);
    // Hands the group's children to its parent, then removes it.
    void removeSGroup(int idx);
    // As removeSGroup, and removes the group's atoms too.
    void removeSGroupWithBasis(int idx);

    // ---- bond moves and atom fusion ----

    // Replaces the bond parent-from by parent-to carrying the same data.
    void flipBond(int atom_parent, int atom_from, int atom_to);
    // Fuses two unbonded atoms; the survivor, or -1 when its stereo leaves
    // no room for the other atom's bond.
    int mergeAtoms(int atom1, int atom2);

    // ---- multiple groups ----

    // Contracts the repeated copies of every multiple group onto its first.
    static void collapse(BaseMolecule& bm);
    static void collapse(BaseMolecule& bm, int id);
    // atom_map: every group atom to its first-copy atom; bond_map_inv: each
    // new bond to the bond it replaces.
    static void collapse(BaseMolecule& bm, int id, RedBlackMap<int, int>& atom_map, RedBlackMap<int, int>& bond_map_inv);

    MoleculeStereocenters stereocenters;
    MoleculeCisTrans cis_trans;
    MoleculeAlleneStereo allene_stereo;

    // The coordinates in _xyz are meaningful.
    bool has_xyz;

    ObjPool<TemplateAttPoint> template_att_points;
    MoleculeSGroups sgroups;
    MoleculeTGroups tgroups;

    // Options of the conversion to monomer-template form (monomers/); the
    // second and third are read by nothing.
    bool scsr_first_pass_only;
    bool scsr_option2;
    bool scsr_option3;
    bool scsr_expand_templates_at_plain_atoms;
    bool scsr_skip_chem_and_small_templates;

    MoleculeRGroups rgroups;
    // Lines of V3000 collection blocks, written back unchanged.
    StringPool collection_lines;
    Array<char> name;

    // Reaction values, per atom (the first three) and per bond; 0 = none.
    Array<int> aam_numbers;
    Array<int> inversion;
    Array<int> exact_change;
    Array<int> reacting_center;

protected:
    // The subclass part of a merge: copies its atom and bond data.
    virtual void _mergeWithSubmolecule(BaseMolecule& mol, const Array<int>& vertices, const Array<int>* edges,
                                       const Array<int>& mapping, int skip_flags) = 0;
    virtual void _postMergeWithSubmolecule(BaseMolecule& mol, const Array<int>& vertices, const Array<int>* edges,
                                           const Array<int>& mapping, int skip_flags);
    virtual void _flipBond(int atom_parent, int atom_from, int atom_to);
    // mapping: every atom to itself, -1 for the removed ones.
    virtual void _removeAtoms(const Array<int>& indices, const int* mapping);
    virtual void _removeBonds(const Array<int>& indices);

    // The low-level adders under the subclasses' addAtom and addBond.
    int _addBaseAtom();
    int _addBaseBond(int beg, int end);

    bool _getQueryAtomSymbol(int idx, Array<char>& output);
    // The merge steps after the graph copy, shared with clone_KeepIndices.
    void _mergeWithSubmolecule_Sub(BaseMolecule& mol, const Array<int>& vertices, const Array<int>* edges, Array<int>& mapping,
                                   Array<int>& edge_mapping, int skip_flags);
    void _mergeSGroupFields(SGroup& source, SGroup& target, const Array<int>& mapping, const Array<int>& edge_mapping);
    // Prunes the S-groups of removed atoms, and the attachment points,
    // R-site orders and template records naming them.
    void _removeAtomsFromSGroups(const int* mapping);
    void _removeAtomsFromAttachments(const Array<int>& indices, const int* mapping);
    void _removeBondsFromSGroups(const int* mapping);
    // Parities of removed bonds go; a parity that named a removed bond's far
    // atom as substituent is re-sorted without it.
    void _updateCisTransOnBondRemoval(const Array<int>& indices);
    // The stereo an atom carries for mergeAtoms: a stereocentre, or a
    // geometric cis-trans bond at it (the first one in cis_trans_bond, else -1).
    bool _atomHasStereo(int atom, int& cis_trans_bond);
    void _dropAtomStereo(int atom, int cis_trans_bond);

    int _countTemplateRecords(int atom_idx) const;
    // The pool slot of the k-th record of a template atom, or -1.
    int _findTemplateRecord(int atom_idx, int k) const;

    Array<int> _highlighted_atoms;
    Array<int> _highlighted_bonds;
    Array<int> _bond_directions;

    Array<Vec3f> _xyz;
    ObjArray<Array<int>> _rsite_attachment_orders;
    ObjArray<Array<int>> _attachment_points;

    int _edit_revision;
};

} // namespace tarvic
