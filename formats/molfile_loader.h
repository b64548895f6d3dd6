// MolfileLoader: reads one MDL molfile (a V2000 or V3000 connection table,
// or an RG-file around a V2000 one) from a scanner into a Molecule or a
// QueryMolecule.
//
// molfile_loader.cpp holds the frame, the header, the counts line, the V2000
// atom and bond blocks and the shared routines; molfile_loader_v2000_props.cpp
// the V2000 property lines, S-groups, 3D features and RG-file blocks;
// molfile_loader_v3000.cpp the V3000 connection table with its collection,
// S-group, R-group and template blocks; molfile_loader_post_load.cpp the step
// that completes stereo, hydrogens and R-sites after every connection table.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "molecule/molecule_stereocenters.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

class BaseMolecule;
class BufferScanner;
class DataSGroup;
class Molecule;
class QueryMolecule;
class Scanner;
class SGroup;

class MolfileLoader
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molfile loader");

    explicit MolfileLoader(Scanner& scanner);
    ~MolfileLoader();

    MolfileLoader(const MolfileLoader&) = delete;
    MolfileLoader& operator=(const MolfileLoader&) = delete;

    void loadMolecule(Molecule& mol);
    void loadQueryMolecule(QueryMolecule& mol);

    // One V3000 CTAB block (from "M  V30 BEGIN CTAB" through "M  V30 END
    // CTAB") and the post-load step, as the reaction file reader needs for
    // each of its molecules. The molecule is not cleared first.
    void loadCtab3000(Molecule& mol);
    void loadQueryCtab3000(QueryMolecule& mol);

    // Options, set by the caller before a load; all false by default.
    StereocentersOptions stereochemistry_options;
    bool treat_x_as_pseudoatom;
    bool skip_3d_stereo;
    bool force_chiral_flag;
    bool ignore_bad_valence;
    bool ignore_noncritical_query_features;

    // Atom kinds recorded per atom while a connection table is read.
    enum
    {
        _ATOM_R = 0,
        _ATOM_A = 1,
        _ATOM_X = 2,
        _ATOM_Q = 3,
        _ATOM_M = 4,
        _ATOM_AH = 5,
        _ATOM_XH = 6,
        _ATOM_QH = 7,
        _ATOM_MH = 8,
        _ATOM_LIST = 9,
        _ATOM_NOTLIST = 10,
        _ATOM_PSEUDO = 11,
        _ATOM_TEMPLATE = 12,
        _ATOM_ELEMENT = 13
    };

    // Shared helpers, public so that the readers of neighbouring formats and
    // the tests can use them.

    // The element number of a label of at most three characters, or -1.
    static int _getElement(const char* label);
    // Skips leading and cuts trailing spaces in place; returns the first
    // character that is not a space.
    static char* _strtrim(char* text);
    // Charge code of an atom line to charge and radical; codes outside 1..7
    // leave both alone.
    static void _convertCharge(int code, int& charge, int& radical);
    // ORs an element (or a pseudo-atom label) into an atom list.
    static void _appendQueryAtom(const char* label, AutoPtr<QueryMolecule::Atom>& list);
    // Removes enclosing single quotes; an empty label, or one holding a
    // zero byte, is an error.
    static void _preparePseudoAtomLabel(Array<char>& label);
    // Labels, symbols and names are kept as C strings, which a zero byte
    // would cut short: such text (what names it) is refused.
    static void _refuseZeroByte(const char* text, int length, const char* what);
    // Parses an occurrence text ("1", "1-3", ">2", "<4", "1,3-5") into
    // packed ranges (low << 16 | high), appended to ranges.
    static void _readRGroupOccurrenceRanges(const char* text, Array<int>& ranges);
    // Display fields of a data S-group, read from the scanner's position to
    // its end (a V2000 "M  SDD" line from column 12).
    static void _readSGroupDisplay(Scanner& scanner, DataSGroup& dsg);

    static int _asc_cmp_cb(int& v1, int& v2, void* context);

    // Whether no line break follows the scanner's position, which it leaves
    // as it was: a read that failed there ran into the end of a text cut off
    // in its last line. False for a scanner that cannot go back.
    static bool _cutOffAt(Scanner& scanner);

protected:
    Scanner& _scanner;

    bool _rgfile;
    bool _v2000;
    int _atom_count;
    int _bond_count;
    bool _chiral_flag;

    BaseMolecule* _target;
    Molecule* _target_plain;
    QueryMolecule* _target_query;

    LOCAL_POOL_DECLARE();
    Array<int>& _stereo_care_atom_flags;
    Array<int>& _stereo_care_bond_flags;
    Array<int>& _stereo_group_kinds;
    Array<int>& _stereo_group_numbers;
    Array<int>& _sensible_bond_directions;
    Array<int>& _either_cis_trans_bonds;
    Array<int>& _atom_kinds;
    Array<int>& _h_count_codes;
    Array<int>& _sgroup_types;
    Array<int>& _sgroup_mapping;

    // The part of the file being read ("header", "atom block", ...): what
    // the error about a text that ends too early names. Each part sets it
    // as it starts, and a part that goes on after an inner one sets it again.
    const char* _part;

    // Runs step (a whole load); a read past the end of the text becomes the
    // reader's error naming the part in which the text ends.
    void _loadToEnd(void (MolfileLoader::*step)());
    void _loadMolecule();
    // One CTAB of a reaction file and the post-load step.
    void _loadCtab3000();
    void _readHeader();
    void _readCtabHeader();
    void _readCtab2000();
    void _readCtab3000();
    // Sizes and zero-fills the per-atom and per-bond arrays (the loader's and
    // the target's reaction arrays) for the given numbers of atoms and bonds.
    void _init(int atoms, int bonds);
    void _readAtoms2000();
    void _readBonds2000();
    void _readAtomLineTail(int& stereo_care, int& valence, int& aam, int& inversion, int& exact_change);
    int _addQueryAtom2000(int kind, int element, const char* label, int charge, int isotope, int radical, int valence);
    int _addBond2000(int beg, int end, int type, int topology);

    // ---- property lines ----
    void _readPropertyLines2000();
    bool _readMLine2000(Array<char>& line, int& features_3d);
    void _readAlias2000();
    void _closeCtab2000();
    void _readAtomValues(BufferScanner& line, int kind);
    void _readSubstitutionCounts(BufferScanner& line);
    void _readRingBondCounts(BufferScanner& line);
    void _readUnsaturation(BufferScanner& line);
    void _readAtomList2000(BufferScanner& line);
    void _read3dFeatureLine(BufferScanner& line, int& features_3d);
    void _read3dFeature2000(BufferScanner& line);
    void _read3dFeatureData(Array<char>& line);
    void _readAttachmentOrders(BufferScanner& line);
    void _readRGroupAtoms(BufferScanner& line);
    void _readRGroupLogic(BufferScanner& line);
    void _readAttachmentPoints(BufferScanner& line);
    void _readSmartsAtom(BufferScanner& line);
    void _readSGroupTypes(BufferScanner& line);
    void _readSGroupFieldsPerEntry(BufferScanner& line, int code);
    void _readSGroupMembers(BufferScanner& line, bool bonds);
    void _readSGroupBracket(BufferScanner& line);
    void _readDataSGroupDescription(BufferScanner& line);
    void _readDataSGroupDisplay(BufferScanner& line);
    void _readDataSGroupText(BufferScanner& line, bool last);
    void _readSGroupText(BufferScanner& line, bool class_name);
    void _readSuperatomBondVector(BufferScanner& line);
    void _readSuperatomExpansion(BufferScanner& line);
    void _readMultipleGroupParents(BufferScanner& line);
    void _readSuperatomAttachments(BufferScanner& line);
    void _readRepeatingUnitConnectivity(BufferScanner& line);
    void _readRGroups2000();
    void _readRGroupFragment2000(RGroup& rgroup);

    // ---- V3000 ----
    void _readMultiString(Array<char>& buf);
    void _readCountsLine3000();
    void _readAtomBlock3000();
    void _readBondBlock3000();
    void _readAtom3000(const Array<char>& record, Array<int>& attachment_orders, Array<char>& attachment_ids);
    int _readAtomSymbol3000(BufferScanner& record, Array<char>& symbol, AutoPtr<QueryMolecule::Atom>& list);
    int _addAtom3000(int kind, int element, Array<char>& symbol, AutoPtr<QueryMolecule::Atom>& list);
    void _readAtomProperty3000(BufferScanner& record, const char* keyword, int atom, int& isotope, int& radical,
                               Array<int>& attachment_orders, Array<char>& attachment_ids);
    void _readAttachmentOrders3000(BufferScanner& record, int atom, Array<int>& attachment_orders,
                                   Array<char>& attachment_ids);
    void _applyAttachmentOrders3000(const Array<int>& attachment_orders, const Array<char>& attachment_ids);
    void _readBond3000(const Array<char>& record);
    int _addBond3000(int beg, int end, int type);
    void _readBondProperty3000(BufferScanner& record, const char* keyword, int bond);
    void _readCollectionBlock3000();
    void _readStereoCollection3000(BufferScanner& record, int kind, bool numbered);
    void _readHighlightCollection3000(BufferScanner& record);
    void _readSGroupsBlock3000();
    void _readSGroup3000(const char* record);
    void _readSGroupProperty3000(BufferScanner& record, const char* keyword, SGroup& sgroup);
    static void _readStringInQuotes(Scanner& scanner, Array<char>* text);
    void _readRGroups3000();
    void _readRGroupBlock3000(int number);
    void _readTGroups3000();
    void _readTGroup3000(const Array<char>& record);
    // Reads the CTAB that starts at the scanner's line into a new molecule of
    // the target's kind, with a loader in its default options.
    BaseMolecule* _readFragment3000();
    // Appends one zero entry to every per-atom (per-bond) array for the atom
    // (bond) just added; V3000 arrays grow with the records, never from the
    // counts.
    void _growAtomArrays(int atom);
    void _growBondArrays(int bond);

    // ---- post-load step ----
    void _postLoad();
    void _setRSiteAttachmentOrders();
    void _readImplicitHydrogenGroups();
    void _setQueryBondStereoCare();
    void _setQueryHydrogenCounts();
    void _markEitherDirectedBonds();
    void _applyStereoGroups();
    void _checkBondDirections();

    // ---- small shared steps ----
    // An atom (bond) number of the file as an index; numbers that name no
    // atom (bond) of the connection table are refused.
    int _atomIndex(int number);
    int _bondIndex(int number);
    // The S-group index of a V2000 S-group number, or -1 when the number was
    // not declared; type_out receives its type code (-1 likewise).
    int _sgroupIndex(int number, int& type_out);
    // ANDs a constraint into the tree of a query atom.
    void _andQueryAtom(int atom, QueryMolecule::Atom* constraint);
    // The rest of the current line without its end, empty at the end of the
    // input.
    void _readLineRest(Array<char>& out);
    void _fillSGroupsParentIndices();
};

} // namespace tarvic
