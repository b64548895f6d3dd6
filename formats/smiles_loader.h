// SmilesLoader: reads one SMILES or SMARTS text from a scanner into a
// Molecule or a QueryMolecule. The text runs from the scanner's position to
// the first ASCII white space or the end of the input; an extended block
// between '|' characters and a name may follow it on the same line.
//
// The parse keeps one record per atom and bond in written order: atom record
// i is atom i of the molecule and bond record i is bond i. Branches and ring
// closures are handled with explicit stacks, so no input nesting grows the
// call stack; only a recursive SMARTS "$(...)" runs an inner loader, and that
// nesting is limited to MAX_RECURSION_DEPTH levels.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/list.h"
#include "base/local_variables_pool.h"
#include "base/obj_array.h"
#include "base/pool.h"
#include "base/string_pool.h"
#include "molecule/molecule_stereocenters.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

class BaseMolecule;
class Molecule;
class Scanner;

class SmilesLoader
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "SMILES loader");

    explicit SmilesLoader(Scanner& scanner);
    ~SmilesLoader();

    SmilesLoader(const SmilesLoader&) = delete;
    SmilesLoader& operator=(const SmilesLoader&) = delete;

    void loadMolecule(Molecule& mol);
    void loadQueryMolecule(QueryMolecule& mol);
    // As loadQueryMolecule with smarts_mode turned on (it stays on).
    void loadSMARTS(QueryMolecule& mol);

    // A ring cis-trans mark of an extended block ("c" parity 1, "t" 2) on a
    // bond of mol: it relates the lower-numbered substituents of the bond's
    // two atoms. A bond that cannot carry the mark fails, or is passed over
    // when ignore_errors is set; one whose configuration is declared unknown
    // is passed over. The reaction SMILES reader marks the bonds of its
    // parts with it.
    static void markRingCisTrans(BaseMolecule& mol, int bond, int parity, bool ignore_errors);

    // How many recursive SMARTS "$(" may nest inside one another.
    static const int MAX_RECURSION_DEPTH = 64;

    // Options, set by the caller before a load.
    Array<int>* ignorable_aam;
    bool inside_reaction_smiles;
    bool smarts_mode;
    bool ignore_closing_bond_direction_mismatch;
    StereocentersOptions stereochemistry_options;
    bool ignore_cistrans_errors;
    bool ignore_bad_valence;

    // Parse record of one atom.
    struct _AtomDesc
    {
        explicit _AtomDesc(Pool<List<int>::Elem>& neighbor_pool);
        _AtomDesc(const _AtomDesc&) = delete;
        _AtomDesc& operator=(const _AtomDesc&) = delete;

        // Appends -n where an open ring-closure number was written.
        void pending(int n);
        // Replaces the entry -n by the atom that closed the ring.
        void closure(int n, int atom);

        // Neighbour atoms in written order; the nodes live in the loader's
        // shared list pool.
        List<int> neighbors;
        int parent;
        int label;
        int isotope;
        int charge;
        int hydrogens;
        int chirality;
        int aromatic;
        int aam;
        bool aam_ignorable;
        bool brackets;
        bool star_atom;
        bool starts_polymer;
        bool ends_polymer;
        int polymer_index;
        int rsite_num;
    };

    // Parse record of one bond: type 1-3, 4 aromatic, -1 not written, -2 any;
    // dir 0 none, 1 '/', 2 '\'.
    struct _BondDesc
    {
        int beg;
        int end;
        int type;
        int dir;
        int index;
    };

    // One ring-closure number: opened without a bond text at beg, or with
    // one by the bond record pending_bond whose text is pending_bond_str.
    struct _CycleDesc
    {
        void clear()
        {
            beg = -1;
            pending_bond = -1;
            pending_bond_str = -1;
        }
        int beg;
        int pending_bond;
        int pending_bond_str;
    };

    // The parse records of the last load (atom i is atom i of the molecule).
    const ObjArray<_AtomDesc>& atomRecords() const
    {
        return _atoms;
    }
    const Array<_BondDesc>& bondRecords() const
    {
        return _bonds;
    }

protected:
    Scanner& _scanner;

    LOCAL_POOL_DECLARE();
    Array<int>& _atom_stack;
    Array<_CycleDesc>& _cycles;
    StringPool& _pending_bond_texts;
    Pool<List<int>::Elem>& _neighbor_pool;
    ObjArray<_AtomDesc>& _atoms;
    Array<_BondDesc>& _bonds;
    Array<int>& _polymer_repetitions;

    int _paren_depth;
    int _component_count;
    bool _inside_component;

    BaseMolecule* _bmol;
    QueryMolecule* _qmol;
    Molecule* _mol;

    // Recursive SMARTS levels around this loader (0 for an outer one); set by
    // the loader that runs this one on a "$(" sub-text.
    int _recursion_depth;
    // Atoms added by the copies of multiple-group polymer units in this load.
    int _polymer_added_atoms;

    void _loadMolecule();
    void _parseMolecule();
    void _loadParsedMolecule();

    // The atom the next bond starts from (the top of the branch stack).
    int _currentAtom();
    // Refuses a text that ends inside a branch or a component group.
    void _checkParenthesesClosed();
    void _readRingNumber(int& number);
    void _closeWithoutText(int number);
    void _ringBondWithText(int number, const Array<char>& bond_text, AutoPtr<QueryMolecule::Bond>& qbond);
    void _handleCurlyBrace(_AtomDesc& atom, bool& inside_unit);
    int _parseCurly(const Array<char>& text, int& repetitions);
    void _setUnwrittenSmartsBonds();
    bool _canBeAromatic(int atom);

    void _readAtom(const Array<char>& text, bool element_position, _AtomDesc& record,
                   AutoPtr<QueryMolecule::Atom>& qatom);
    bool _readAtomLogic(const Array<char>& text, bool element_position, _AtomDesc& record,
                        AutoPtr<QueryMolecule::Atom>& qatom);
    QueryMolecule::Atom* _readRecursiveSmarts(const Array<char>& text, int& pos);
    void _readBond(const Array<char>& text, _BondDesc& record, AutoPtr<QueryMolecule::Bond>& qbond);
    void _readBondSub(const Array<char>& text, _BondDesc& record, AutoPtr<QueryMolecule::Bond>& qbond);

    void _markAromaticBonds();
    void _setBondOrder(_BondDesc& record, int order);
    void _setRadicalsAndHCounts();
    void _addExplicitHForStereo();
    void _forbidHydrogens();
    void _addLigandsForStereo();
    bool _isAlleneLike(int atom);
    int _addStereoNeighbor(int atom, QueryMolecule::Atom* qatom, int label, bool star);
    void _calcStereocenters();
    void _calcCisTrans();
    void _readName();
    void _handlePolymerRepetition(int unit);
    int _addPolymerBond(int beg, int end);

    // The extended block after the opening '|', through its closing '|'.
    void _readExtendedBlock();
    void _readOtherStuff();
    void _readAtomLabels(Array<int>& to_remove);
    void _removeAttachmentPlaceholders(const Array<int>& placeholders);
    void _markUnspecifiedStereo(int atom);
    void _markRingCisTrans(int bond, int parity);
    void _applyAtomLabel(int atom, Array<char>& label, Array<int>& to_remove);
    void _setQueryLabel(int atom, const char* label);
    void _readCoordinates();
    int _readBlockNumber(bool atom);
    bool _listGoesOn();
    void _skipListComma();
    void _expectColon(const char* message);
};

} // namespace tarvic
