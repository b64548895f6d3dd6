// SmilesSaver: writes one molecule or query as one line of SMILES (or SMARTS
// for a query), followed by the attachment-point trailer and the extended
// block. Atoms and bonds are written in the order of a depth-first walk; that
// order is kept and exposed, since the extended block, the reaction writers
// and re-readers refer to atoms and bonds by their written positions.
#pragma once

#include <functional>

#include "base/array.h"
#include "base/exception.h"
#include "base/list.h"
#include "base/local_variables_pool.h"
#include "base/obj_array.h"
#include "base/pool.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

class BaseMolecule;
class DfsWalk;
class Molecule;
class Output;

class SmilesSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "SMILES saver");

    explicit SmilesSaver(Output& output);
    ~SmilesSaver();

    SmilesSaver(const SmilesSaver&) = delete;
    SmilesSaver& operator=(const SmilesSaver&) = delete;

    void saveMolecule(Molecule& mol);
    void saveQueryMolecule(QueryMolecule& qmol);

    // Options; they keep their values between saves.
    // Per-atom ranks steering the walk (lower first); not owned.
    const int* vertex_ranks;
    bool ignore_hydrogens;
    bool normalize_group_chirality;
    bool write_extended_block;
    bool detach_rsites;
    bool rsite_as_map_number;
    bool write_atom_mapping;
    bool smarts_mode;
    bool tolerate_unsure_hcount;

    // Results of the last save.
    int writtenComponents() const;
    const Array<int>& writtenAtoms() const;
    const Array<int>& writtenBonds() const;
    // Per bond, the cis-trans parity the text expresses (0 none).
    const Array<int>& getSavedCisTransParities() const;
    // Per written bond (the positions of writtenBonds), the ring cis-trans
    // mark the extended block gives it: 0 none, 1 cis, 2 trans, relating the
    // first written neighbours of its two atoms. Filled whether or not the
    // block is written, so that a reaction writer can write the marks in
    // its own block; empty when no bond needs one.
    const Array<int>& writtenRingCisTrans() const;
    // The "c:" then "t:" entries of the bonds whose mark (by written
    // position, as writtenRingCisTrans) is CIS or TRANS; start is called
    // before each entry, to open the block or write the comma between
    // entries.
    static void writeRingCisTransEntries(Output& out, const Array<int>& marks, const std::function<void()>& start);

    static void writePseudoAtom(const char* label, Output& out);
    void writeSpecialAtom(int atom, Output& out);

protected:
    // Walk record of one atom.
    struct _Atom
    {
        explicit _Atom(Pool<List<int>::Elem>& neighbor_pool);
        ~_Atom();

        _Atom(const _Atom&) = delete;
        _Atom& operator=(const _Atom&) = delete;

        // In the order a reader meets them: parent, the atoms closing the
        // rings this atom opens, the atoms whose rings it closes, children.
        List<int> neighbors;
        int parent;
        bool aromatic;
        bool lowercase;
        int chirality; // 0 none, 1 "@", 2 "@@"
        int branch_cnt;
        bool paren_written;
        bool starts_polymer;
        bool ends_polymer;
    };

    // Slash bookkeeping of one bond: the expressed double bonds it touches
    // at its first and second atom, and its direction (0 not fixed, 1 "/"
    // written from its first atom to its second, 2 the reverse).
    struct _DBond
    {
        int double_bond_at_beg;
        int double_bond_at_end;
        int direction;
    };

    void _saveMolecule();

    void _checkRGroupsAndAttachmentPoints();
    void _checkSRU();
    void _markCisTrans();
    void _filterCisTransParity();
    void _banSlashes();
    int _calcBondDirection(int bond, int from);
    bool _updateSideBonds(int double_bond);
    void _propagateByPasses();
    void _propagateByQueue();
    void _queueDoubleBondsAt(int bond);
    bool _isSlashDoubleBond(int bond) const;

    void _calcHydrogenCounts();
    void _buildWalkRecords(DfsWalk& walk);
    void _calcStereocenterChirality();
    void _calcAlleneChirality();
    void _normalizeGroupChirality();
    void _writeText(DfsWalk& walk);
    void _walkWithinRingNumbers(DfsWalk& walk, Array<int>& ranks);
    int _maxOpenRings(DfsWalk& walk);
    void _ringClosingRanks(const DfsWalk& first, Array<int>& ranks);
    void _writeBondSymbol(int bond, int from, int to);
    void _markImplicitAromaticBonds();
    bool _shouldWriteAromaticBond(int bond);
    bool _canCarrySlash(int bond) const;
    int _countRBonds();
    void _writeAtom(int idx, bool aromatic, bool lowercase, int chirality);
    void _writeChirality(int chirality);
    void _writeCharge(int charge);
    void _writeCycleNumber(int n) const;

    template <typename Node, typename Whole, typename Leaf>
    void _writeSmartsLogic(Node* root, bool inside_or, Whole whole, Leaf leaf) const;
    void _writeSmartsAtom(int idx, QueryMolecule::Atom* atom, int chirality, int depth, bool inside_or) const;
    static int _smartsCount(const QueryMolecule::Atom& node);
    void _writeSmartsBond(int idx, QueryMolecule::Bond* bond, bool inside_or) const;

    void _writeExtendedBlock();
    void _startExtension();
    void _calcRingCisTransMarks();
    void _writeRingCisTrans();
    void _writeStereogroups();
    void _writeRadicals();
    void _writePseudoAtoms();
    void _writeHighlighting();

    BaseMolecule* _bmol;
    Molecule* _mol;
    QueryMolecule* _qmol;
    Output& _output;

    // Tests switch the slash propagation to the pass-over-all-bonds form to
    // compare it with the queue.
    bool _propagate_by_passes;

    LOCAL_POOL_DECLARE();

    Pool<List<int>::Elem>& _neighbor_pool;
    ObjArray<_Atom>& _atoms;
    Array<int>& _hcount;
    Array<int>& _hcount_ignored;
    Array<int>& _ignored_vertices;
    Array<_DBond>& _dbonds;
    Array<int>& _cistrans_parity;
    Array<int>& _banned_slashes;
    Array<int>& _extended_cistrans;
    Array<int>& _polymer_indices;
    Array<int>& _written_atoms;
    Array<int>& _written_bonds;
    Array<int>& _written_atom_position;
    Array<int>& _attachment_points;
    Array<int>& _attachment_cycle_numbers;
    // Double bonds whose side bonds changed since they were last updated.
    Array<int>& _propagation_queue;
    Array<int>& _in_propagation_queue;
    // Aromatic bonds written with no symbol: 1 for those on a ring of
    // aromatic bonds between lower-case atoms.
    Array<int>& _implicit_aromatic_bonds;
    // Per written bond, the mark of writtenRingCisTrans.
    Array<int>& _ring_cistrans_marks;

    bool _has_extended_cistrans;
    int _directed_double_bonds;
    int _written_components;
    int _attachment_point_count;
    bool _extension_started;
};

} // namespace tarvic
