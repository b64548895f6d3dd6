// Aromaticity options taken by every aromatizer, dearomatizer and
// aromaticity matcher; the can-be-aromatic flags of query bonds; the
// cycle-driven aromatizer and its variants for concrete molecules and
// queries.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/ptr_array.h"

namespace tarvic
{

class BaseMolecule;
class Graph;
class Molecule;
class QueryMolecule;
template <typename T> class ObjArray;

struct AromaticityOptions
{
    enum Method
    {
        PLAIN = 0,
        // Also lets a ring carbon keep an exocyclic double bond to N, O or S,
        // and a ring sulfur one to O.
        EXTENDED = 1
    };

    AromaticityOptions(Method method);

    Method method;
    // A Kekule form is accepted only when aromatizing it again makes every
    // ring bond aromatic.
    bool rearomatize_check;
    // More than one Kekule form of an aromatic group is an error.
    bool require_unique;
};

// The per-bond can-be-aromatic flags of a query: true when the bond may
// match an aromatic target bond. Bonds beyond the array count as false.
class QueryMoleculeAromaticity
{
public:
    void clear();
    void setCanBeAromatic(int bond, bool value);
    bool canBeAromatic(int bond) const;

    Array<bool> can_bond_be_aromatic;
};

// Enumerates the simple cycles of a molecule of up to MAX_CYCLE_LEN atoms,
// asks the subclass which are aromatic by their electron count, and keeps
// the aromatic bonds as a bitset with a cover count per bond. A cycle whose
// double bonds do not fit an aromatic ring waits in a pending list until
// other cycles have made those bonds aromatic.
//
// One aromatizer serves one aromatization of one molecule, whose atoms and
// bonds must not change while it exists. Its working arrays are borrowed
// from the concrete class's pool, base arrays first.
class AromatizerBase
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "aromatizer");

    enum
    {
        MAX_CYCLE_LEN = 22
    };

    struct CycleDef
    {
        int cycle_id; // caller's id; -1 for cycles found by aromatize()
        bool handled; // aromatized or withdrawn
        int size;
        int atoms[MAX_CYCLE_LEN];
    };

    typedef _LocalVariablesPool& (*PoolGetter)(_LocalVariablesPoolAutoRelease& guard);

    virtual ~AromatizerBase();

    // Back to the state after construction; the subclass's labels stay.
    void reset();
    // The cycle search and the pending-cycle pass.
    void aromatize();

    bool isBondAromatic(int bond) const;
    // Bit e%8 of byte e/8 is set when bond e is aromatic.
    const unsigned char* isBondAromaticArray() const;

    // For callers that keep aromaticity up to date cycle by cycle.
    void addAromaticCycle(int id, const int* cycle, int size);
    void removeAromaticCycle(int id, const int* cycle, int size);
    // Aromatizes pending cycles whose double-bond check now passes, pass
    // after pass, until a pass aromatizes nothing; false if any check failed.
    bool handleUnsureCycles();
    void setBondAromaticCount(int bond, int count);

protected:
    // get_pool is the concrete class's pool; the subclass binds its own
    // working arrays from _local_pool after these.
    AromatizerBase(BaseMolecule& molecule, PoolGetter get_pool);

    virtual bool _checkVertex(int atom);
    virtual bool _isCycleAromatic(const int* cycle, int size) = 0;
    virtual void _handleAromaticCycle(const int* cycle, int size);
    virtual bool _acceptOutgoingDoubleBond(int atom, int bond);

    BaseMolecule& _molecule;

    _LocalVariablesPoolAutoRelease _local_pool_guard;
    _LocalVariablesPool& _local_pool;

    Array<unsigned char>& _aromatic_bits;
    Array<int>& _aromatic_cover;
    Array<CycleDef>& _pending_cycles;
    Array<int>& _atom_stamp;

    int _current_stamp;
    int _pending_count;

private:
    AromatizerBase(const AromatizerBase&) = delete;
    AromatizerBase& operator=(const AromatizerBase&) = delete;

    bool _checkDoubleBonds(const int* cycle, int size);
    void _aromatizeCycle(const int* cycle, int size);
    void _markBond(int bond);
    void _handleCycle(const Array<int>& vertices);
    void _requireCycleSize(int size) const;

    static bool _cbCheckVertex(Graph& graph, int vertex, void* context);
    static bool _cbHandleCycle(Graph& graph, const Array<int>& vertices, const Array<int>& edges, void* context);
};

// Aromatizer of a concrete molecule: each atom gets a pi-electron label
// (-1 when it cannot lie on an aromatic ring, else 0, 1 or 2), and a cycle is
// aromatic when its labels sum to 4n + 2.
class MoleculeAromatizer : public AromatizerBase
{
public:
    MoleculeAromatizer(Molecule& molecule, const AromaticityOptions& options);

    // Must run before aromatize().
    void precalculatePiLabels();

    // Sets every aromatic bond of the molecule and of its R-group fragments
    // to order 4, keeping the hydrogen counts of the ring atoms; true when
    // some bond was set.
    static bool aromatizeBonds(Molecule& molecule, const AromaticityOptions& options);
    // aromatizeBonds after the aromatic bonds the molecule was given are
    // kekulized, so that the model alone decides which rings are aromatic:
    // an aromatic and a Kekule spelling of one structure end with the same
    // bonds. The aromatic atoms' hydrogens are restored first (an ambiguous
    // placement is an error). Where the model does not confirm every
    // written aromatic bond, each ring system is settled on its own,
    // whatever Kekule form the atom order picks: one whose Kekule forms the
    // model all takes alike takes that verdict (a fused ring whose forms are
    // all quinoid is not aromatic); one whose forms the model takes
    // differently, or that has too many to weigh, keeps its bonds as
    // written, but for a group with one Kekule form, which takes it. The bonds stay as written
    // (aromatizeBonds alone) where a count stays unknown, and for an
    // aromatic bond outside rings or a molecule with R-groups.
    static bool aromatizeBondsFromKekule(Molecule& molecule, const AromaticityOptions& options);
    // Copies of the molecule, each written Kekule in one Kekule form of its
    // aromatic bonds, with the hydrogen counts of the aromatic atoms; at
    // most limit of them, none where the molecule has no aromatic bond with
    // a form or its hydrogens are ambiguous. For a query whose hydrogens
    // must move through its rings (the tautomer search): a chain follows
    // the single and double bonds of one form, and which forms let the
    // chains explain a target differs from target to target, so the
    // search tries each.
    static void kekuleForms(Molecule& molecule, const AromaticityOptions& options, int limit,
                            PtrArray<Molecule>& forms);

    // Marks with 1 the atoms and bonds of molecule that an aromatized copy
    // of it has on aromatic bonds; the molecule itself is left unchanged.
    static void findAromaticAtoms(BaseMolecule& molecule, Array<int>* atoms, Array<int>* bonds, const AromaticityOptions& options);

protected:
    bool _checkVertex(int atom) override;
    bool _isCycleAromatic(const int* cycle, int size) override;
    bool _acceptOutgoingDoubleBond(int atom, int bond) override;

    int _getPiLabel(int atom);
    int _getPiLabelByConn(int atom, int conn);
    int _getPartlyAromaticPiLabel(int atom, int m, int aromatic);

    Molecule& _mol;
    AromaticityOptions _arom_options;
    Array<int>& _pi_electrons;

private:
    static _LocalVariablesPool& _getLocalPool(_LocalVariablesPoolAutoRelease& guard);
    static bool _setAromaticBonds(Molecule& molecule, const MoleculeAromatizer& aromatizer);
    static void _settleRingSystems(Molecule& molecule, const Array<int>& written, const Array<int>& confirmed,
                                   const Array<int>& kekulized, const AromaticityOptions& options,
                                   const AromaticityOptions& kekule);
    static bool _formsAgree(Molecule& molecule, const AromaticityOptions& options, const int* atoms, int atom_count,
                            const Array<int>& bonds, const ObjArray<Array<char>>& forms);
};

// Aromatizer of a query: each atom gets a range of pi electrons, since its
// element, charge, radical or bond orders may be open. The fuzzy pass flags
// every bond that could be aromatic in some target; the exact pass rewrites
// to aromatic order the bonds of cycles aromatic whatever the open
// constraints turn out to be. R-group fragments are aromatized recursively,
// each with a temporary R-site standing for the rest of the query.
class QueryMoleculeAromatizer : public AromatizerBase
{
public:
    enum
    {
        MODE_EXACT = 0,
        MODE_FUZZY = 1
    };

    struct PiValue
    {
        PiValue() : low(-1), high(-1)
        {
        }
        PiValue(int low_, int high_) : low(low_), high(high_)
        {
        }
        bool canBeAromatic() const
        {
            return low != -1;
        }

        int low;  // -1 when the atom cannot lie on an aromatic ring
        int high; // -1 together with low
    };

    QueryMoleculeAromatizer(QueryMolecule& query, const AromaticityOptions& options);

    // Call before precalculatePiLabels(): the ranges depend on the mode.
    void setMode(int mode);
    void precalculatePiLabels();

    static bool aromatizeBonds(QueryMolecule& query, const AromaticityOptions& options);
    // aromatizeBonds after the written aromatic bonds of a molecule-like
    // query are kekulized, so that the model alone decides which of its
    // rings are aromatic, as for a molecule (MoleculeAromatizer::
    // aromatizeBondsFromKekule): a bond the model does not take as aromatic
    // gets its Kekule order and an atom left without aromatic bonds loses
    // its aromatic constraint. The query is left as written where the model
    // confirms every written aromatic bond, and where the atoms of those
    // bonds are not as definite as a molecule's or the query has R-groups.
    // For queries read from structure texts; a SMARTS pattern says itself
    // which bonds are aromatic.
    static bool aromatizeBondsFromKekule(QueryMolecule& query, const AromaticityOptions& options);
    // The first step of it alone: the written aromatic bonds the model does
    // not take as aromatic get their Kekule orders, their atoms left without
    // aromatic bonds lose the aromatic constraint (as though written Kekule),
    // and nothing is aromatized. False when nothing changed.
    static bool kekulizeUnconfirmedBonds(QueryMolecule& query, const AromaticityOptions& options);
    // As for a molecule (MoleculeAromatizer::kekuleForms), for a query as
    // written: its molecule skeleton is aromatized as a molecule is
    // (aromatizeBondsFromKekule, whatever the spelling), and each copy of
    // the query takes the skeleton's bonds in one Kekule form of its
    // aromatic groups (one copy where no group has a form but the model
    // kekulized written aromatic bonds); atoms left without aromatic bonds
    // lose the aromatic constraint, as though written Kekule. None where
    // nothing changes, or the skeleton cannot be built or kekulized or its
    // aromatic rings reach a bond of open order.
    static void kekuleForms(QueryMolecule& query, const AromaticityOptions& options, int limit,
                            PtrArray<QueryMolecule>& forms);

    // Both passes and the R-group fragments; additional_atom is a fragment's
    // temporary R-site (-1 at the top level).
    static bool _aromatizeBonds(QueryMolecule& query, int additional_atom, const AromaticityOptions& options);
    static bool _aromatizeBondsFuzzy(QueryMolecule& query, const AromaticityOptions& options);
    static bool _aromatizeBondsExact(QueryMolecule& query, const AromaticityOptions& options);
    // With a temporary R-site bonded to the attachment atoms; the fragment's
    // atoms, bonds and stereocentres are as before afterwards, also on error.
    static bool _aromatizeRGroupFragment(QueryMolecule& fragment, bool add_single_bonds, const AromaticityOptions& options);

protected:
    bool _checkVertex(int atom) override;
    bool _isCycleAromatic(const int* cycle, int size) override;
    void _handleAromaticCycle(const int* cycle, int size) override;
    bool _acceptOutgoingDoubleBond(int atom, int bond) override;

    PiValue _getPiLabel(int atom);

    static bool _buildKekuleSkeleton(QueryMolecule& query, Molecule& skeleton, Array<int>& atom_of, bool any_query);
    static bool _aromaticPartIsDefinite(QueryMolecule& query, Molecule& skeleton, const Array<int>& atom_of);
    static bool _takeSkeletonForm(QueryMolecule& query, Molecule& skeleton, const Array<int>& atom_of);

    QueryMolecule& _query;
    Array<PiValue>& _pi_ranges;
    Array<CycleDef>& _found_cycles;
    int _pass_mode;
    bool _collect_found_cycles;
    AromaticityOptions _arom_options;

private:
    static _LocalVariablesPool& _getLocalPool(_LocalVariablesPoolAutoRelease& guard);
};

} // namespace tarvic
