// MolfileSaver: writes a Molecule or a QueryMolecule as an MDL molfile, in
// the V2000 or the V3000 dialect (chosen automatically or forced), as an
// RG-file when a V2000 molecule has R-groups, or as the bare V3000 CTAB
// blocks of a reaction file.
//
// molfile_saver.cpp holds the frame, the version choice, the header and
// counts lines and the routines both dialects share;
// molfile_saver_v2000.cpp the V2000 connection table and R-site lines;
// molfile_saver_v3000.cpp the V3000 connection table with its collection,
// R-group and template blocks; molfile_saver_sgroups.cpp the S-group
// numbering and the S-groups of both dialects.
#pragma once

#include <array>

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"

namespace tarvic
{

class BaseMolecule;
class CipMancudeDuplicates;
class DataSGroup;
class Molecule;
class Output;
class QueryMolecule;
class RGroup;
class SGroup;

class MolfileSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molfile saver");

    enum
    {
        MODE_AUTO = 0,
        MODE_2000 = 1,
        MODE_3000 = 2
    };

    explicit MolfileSaver(Output& output);
    ~MolfileSaver();

    MolfileSaver(const MolfileSaver&) = delete;
    MolfileSaver& operator=(const MolfileSaver&) = delete;

    // Complete molfiles. Writing changes the molecule: old CIP descriptor
    // groups are dropped and its S-groups are renumbered.
    void saveMolecule(Molecule& mol);
    void saveQueryMolecule(QueryMolecule& mol);
    void saveBaseMolecule(BaseMolecule& mol);
    // One V3000 CTAB block through its R-group and template blocks, without
    // header, counts line or "M  END", as a reaction file holds them.
    void saveCtab3000(Molecule& mol);
    void saveQueryCtab3000(QueryMolecule& mol);

    // Whether the fixed-width V2000 lines can hold the molecule: at most 999
    // atoms and 999 bonds, mapping numbers of three columns, and no bond of
    // order zero (which V2000 has no type for).
    static bool fitsV2000(BaseMolecule& mol);
    // The first bond of order zero, or -1.
    static int firstZeroOrderBond(BaseMolecule& mol);

    // 0 chooses the dialect, 1 always V2000, 2 always V3000; any other value
    // acts as 0.
    int mode;
    // The V2000 counts line carries chiral flag 0.
    bool omit_chiral_flag;
    // Header lines carry a zeroed time stamp.
    bool omit_date;
    // Adds CIP descriptors as data S-groups before writing.
    bool write_cip_descriptors;
    // Plain molecules state the hydrogen counts a reader cannot derive as
    // "MRV_IMPLICIT_H" data S-groups, which exist only for the save.
    bool write_implicit_h_groups;

    // What the CIP priority comparator reads and writes: the molecule and
    // descriptor codes it ranks by, the two paths back to the common root
    // (each ending at the parent of its atom), the rules switched on and
    // the duplicates of the molecule's aromatic ring atoms (none when null:
    // aromatic bonds then add nothing).
    struct CIPContext
    {
        BaseMolecule* molecule;
        Array<int>* descriptors;
        Array<int>* used1;
        Array<int>* used2;
        bool explore_deeper;
        bool compare_mass;
        bool use_descriptors;
        bool like_rule;
        int reference1;
        int reference2;
        bool r_before_s;
        CipMancudeDuplicates* mancude_duplicates;

        // The pointers and references; the switches stay.
        void clear();
    };

    // -1 when a ranks higher, 1 when b does, 0 for a tie; atoms of the
    // context's molecule, -1 for an implicit hydrogen. A sort callback.
    static int _cip_rules_cmp(int& a, int& b, void* context);
    // Entries holding a stereo descriptor (s, r, S, R).
    static int _getNumberOfStereoDescritors(Array<int>& descriptors);

protected:
    Output& _output;
    bool _writing_v2000;

    LOCAL_POOL_DECLARE();
    Array<int>& _atom_numbers;
    Array<int>& _bond_numbers;
    // The implicit-hydrogen groups this save added, by molecule and S-group
    // index; they are removed when the save ends.
    Array<BaseMolecule*>& _h_group_owners;
    Array<int>& _h_group_indices;

    // ---- frame ----
    void _saveMolecule(BaseMolecule& mol, bool query);
    void _saveCtab3000(BaseMolecule& mol, bool query);
    bool _chooseV2000(BaseMolecule& mol);
    void _writeRGroupFile(Output& out, BaseMolecule& mol, bool query);
    void _writeHeader(BaseMolecule& mol, Output& out, bool zcoord);
    void _writeCtabHeader2000(Output& out, BaseMolecule& mol);
    void _writeCtabHeader(Output& out);
    void _updateCIPStereoDescriptors(BaseMolecule& mol);
    void _addCIPStereoDescriptors(BaseMolecule& mol);
    void _addCIPSgroups(BaseMolecule& mol, Array<int>& atom_cip_desc, Array<int>& bond_cip_desc);
    static void _calcRSStereoDescriptor(BaseMolecule& mol, BaseMolecule& unfolded,
                                        CipMancudeDuplicates& duplicates, int pos, Array<int>& atom_cip_desc,
                                        Array<int>& stereo_passed, bool use_stereo,
                                        Array<std::array<int, 2>>& equiv_ligands, bool& digraph_cip_used);
    // Records the comparison of ligands i < j in results[4 * i + j] when
    // results is given.
    static bool _checkLigandsEquivalence(Array<int>& ligands, Array<std::array<int, 2>>& equiv_ligands,
                                         CIPContext& context, int* results = nullptr);
    static void _calcEZStereoDescriptor(BaseMolecule& mol, BaseMolecule& unfolded,
                                        CipMancudeDuplicates& duplicates, int bond, Array<int>& bond_cip_desc);
    static int _calcCIPDigraphDescriptor(BaseMolecule& unfolded, CipMancudeDuplicates& duplicates, int atom,
                                         Array<int>& ligands, Array<std::array<int, 2>>& equiv_ligands);
    static bool _addNextLevel(Molecule& source, Molecule& digraph, int source_atom, int digraph_atom, Array<int>& path,
                              Array<int>& mapping);
    static void _calcStereocenters(Molecule& source, Molecule& digraph, Array<int>& mapping);
    void _addImplicitHGroup(BaseMolecule& mol, int atom, int hydrogens);
    // The hydrogen-count groups of a plain molecule's atoms, added before its
    // connection table is written so that the V3000 COUNTS line counts them.
    void _addImplicitHGroups(BaseMolecule& mol, bool query);
    // The hydrogen counts of aromatic atoms that the file states, -1 for
    // the atoms whose count a reader derives as it is.
    static void _aromaticHydrogensToState(Molecule& mol, Array<int>& stated);
    void _removeImplicitHGroups();
    void _numberAtomsAndBonds(BaseMolecule& mol);

    // ---- shared rules ----
    int _getStereocenterParity(BaseMolecule& mol, int atom);
    // The valence an atom line states, or -1 for none: the explicit valence,
    // or for a plain atom whose hydrogen count the element's default
    // valence would not give a reader, its bonds and hydrogens.
    static int _getValenceToWrite(BaseMolecule& mol, int atom, bool query);
    // Whether a reader finds the stereocentre again from what is written:
    // from 3D coordinates (z_coordinates), or from a wedge that starts at it.
    static bool _isStereocenterDrawn(BaseMolecule& mol, int atom, bool z_coordinates);
    static bool _getRingBondCountFlagValue(QueryMolecule& query, int atom, int& value);
    static bool _getSubstitutionCountFlagValue(QueryMolecule& query, int atom, int& value);
    static bool _hasUnsaturation(QueryMolecule& query, int atom);
    static bool _hasNeighborEitherBond(BaseMolecule& mol, int bond);
    static bool _checkAttPointOrder(BaseMolecule& mol, int rsite);
    // QueryMolecule::parseQueryAtom, and in addition an element list under
    // single-valued attributes (hydrogen count, substitution count, charge
    // ...), which the atom lines and property lines state on their own.
    static int _parseQueryAtom(QueryMolecule& query, int atom, Array<int>& list);
    // The combined query bond type (5 to 8) of a bond without a single
    // order, or -1.
    static int _queryBondType(QueryMolecule& query, int bond);
    static void _writeFormattedString(Output& out, const Array<char>& text, int width);
    // Occurrence ranges (low << 16 | high) as "1", "2-5", ">0", "<5", joined
    // by ",".
    static void _writeOccurrenceRanges(Output& out, const Array<int>& ranges);
    // Renumbers the S-groups before they are written (parents before their
    // children) and lists their indices in that order.
    static void _checkSGroupIndices(BaseMolecule& mol, Array<int>& order);

    // ---- V2000 ----
    void _writeCtab2000(Output& out, BaseMolecule& mol, bool query);
    void _writeAtoms2000(Output& out, BaseMolecule& mol, bool query, Array<int>& charged, Array<int>& radicals,
                         Array<int>& isotopes, Array<int>& long_labels, Array<int>& atom_lists,
                         Array<int>& unsaturated, Array<int>& substitutions, Array<int>& ring_bonds);
    void _writeBonds2000(Output& out, BaseMolecule& mol, bool query);
    void _writeAtomLists2000(Output& out, BaseMolecule& mol, const Array<int>& atom_lists);
    void _writeRGroupIndices2000(Output& out, BaseMolecule& mol);
    void _writeAttachmentValues2000(Output& out, BaseMolecule& mol);
    void _writeSGroups2000(Output& out, BaseMolecule& mol);
    void _writeSGroupLines2000(Output& out, SGroup& sgroup);

    // ---- V3000 ----
    void _writeCtab(Output& out, BaseMolecule& mol, bool query);
    void _writeAtom3000(Output& out, BaseMolecule& mol, bool query, int atom, Array<char>& record);
    void _writeAtomLabel3000(Output& out, BaseMolecule& mol, bool query, int atom, int& isotope);
    void _writeBond3000(Output& out, BaseMolecule& mol, bool query, int bond, Array<char>& record);
    void _writeCollections3000(Output& out, BaseMolecule& mol);
    void _writeSGroups3000(Output& out, BaseMolecule& mol);
    void _writeRGroup(Output& out, BaseMolecule& mol, int number);
    // One template record, numbered `number`, and its connection table.
    void _writeTGroup(Output& out, BaseMolecule& mol, int index, int number);
    static void _writeMultiString(Output& out, const char* text, int length);
    static void _writeAtomLabel(Output& out, int element);
    void _writeGenericSGroup3000(SGroup& sgroup, int sequence, Output& out);
    static void _writeDataSGroupDisplay(DataSGroup& data, Output& out);
};

} // namespace tarvic
