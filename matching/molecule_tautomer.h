// The tautomer search under MoleculeTautomerMatcher: the configured rules
// for chain ends, the search context shared by every level, the level
// matcher, and the chain finder (exact mode) and checker (substructure
// mode) that grow chains of alternating bonds along which a hydrogen moves.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/obj.h"
#include "base/ptr_array.h"
#include "graph/graph_decomposer.h"
#include "molecule/dearomatization_matcher.h"
#include "molecule/dearomatizations_storage.h"
#include "molecule/dearomatizer.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

class BaseMolecule;
class Graph;
class TautomerHydrogenBudget;
class EmbeddingEnumerator;
class AromaticityMatcher;

// 0 the chain search; 1 and 2 are accepted method words that run it too.
enum TautomerMethod
{
    BASIC = 0,
    INCHI = 1,
    RSMARTS = 2
};

// Which elements may stand at the two ends of a chain, and whether each end
// must be aromatic (1), must not be (0) or either (-1).
class TautomerRule
{
public:
    TautomerRule();

    // An end of -1 is a chain end outside the query; a hint of 1 says the
    // atom on the other molecule's side is aromatic.
    bool check(BaseMolecule& molecule, int first, int last, char other_arom_first, char other_arom_last) const;
    // True for a negative index, or an atom with an aromatic bond.
    static bool atomInAromaticRing(BaseMolecule& molecule, int atom);

    Array<int> firstEndElements;
    Array<int> secondEndElements;
    int firstEndAromaticity;
    int secondEndAromaticity;

private:
    static bool _accepts(BaseMolecule& molecule, int atom, const Array<int>& elements, int aromaticity, char hint);
};

// The state of one tautomer match, shared by all levels of the search: the
// molecules and their components, the switches, the target's Kekule forms
// with the one matcher that every bond fix goes through, the growing maps
// and the chain numbers (consecutive along a chain, gaps between chains, 0
// outside chains).
class TautomerSearchContext
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "tautomer search context");

    typedef bool (*RuleCallback)(TautomerSearchContext& context, int first_query, int first_target, int last_query,
                                 int last_target);

    TautomerSearchContext(BaseMolecule& query, BaseMolecule& target, GraphDecomposer& query_components,
                          GraphDecomposer& target_components, const PtrArray<TautomerRule>& rules,
                          const AromaticityOptions& options);
    virtual ~TautomerSearchContext();

    // The hydrogen count of chain tests: total hydrogens plus replacements,
    // or total hydrogens alone under forceHydrogens.
    int queryHydrogens(int atom);
    int targetHydrogens(int atom);
    int queryReplacements(int atom) const;
    int targetReplacements(int atom) const;

    // possibleAtomTotalH and possibleAtomCharge of a query atom, from
    // per-atom caches: the chain tests ask them at every step; a count that
    // no tautomer gives the atom, by the hydrogen budget of the embedding,
    // is refused too. A query edit forgets the atoms whose bonds it changed.
    bool queryAllowsH(int atom, int hydrogens);
    bool queryAllowsCharge(int atom, int charge);
    void forgetQueryAtom(int atom);
    // A release edit changed (change 1) or gave back (change -1) a bond of
    // the atom. An atom of the given query that no standing edit touches
    // answers from caches no edit forgets: an undo gives back exactly the
    // bonds it had.
    void editQueryAtom(int atom, int change);

    // Both atoms lie in chains, at consecutive positions of one.
    bool consecutiveInChain(int target_a, int target_b) const;

    BaseMolecule& query;
    BaseMolecule& target;
    GraphDecomposer& queryComponents;
    GraphDecomposer& targetComponents;

    Array<int> queryHReplacements;
    Array<int> targetHReplacements;

    const PtrArray<TautomerRule>& rules;
    bool forceHydrogens;
    bool ringChain;
    int ruleMask;
    TautomerMethod method;
    bool substructure;
    RuleCallback ruleCallback;
    // Most chains the exact search opens; 0 for no limit.
    int chainLimit;
    // What the target's tautomers can hold, for substructure searches
    // without ring-chain steps (else null): an atom or an embedding that
    // needs more is refused before any chain is tried.
    const TautomerHydrogenBudget* hydrogenBudget;
    // Per query atom of the embedding the checker explains: the least and
    // most hydrogens (with replacements) the budget leaves it, -1 none.
    Array<int> hydrogenLeast;
    Array<int> hydrogenMost;
    AromaticityOptions aromaticityOptions;

    DearomatizationsStorage dearomatizations;
    Array<int> queryMapping;
    Array<int> targetMapping;
    int initialQuerySize;
    Array<int> targetChainNumbers;
    // Per chain number, for the chain checker: the step into that position
    // (query bond, target bond, bond type) and its query and target atoms.
    Array<int> chainQueryBonds;
    Array<int> chainTargetBonds;
    Array<int> chainBondTypes;
    Array<int> chainQueryAtoms;
    Array<int> chainTargetAtoms;
    // The substructure checker's bonds whose order differs under the
    // embedding, as pairs of target atoms.
    Array<int> unexplainedBonds;
    // Scratch of the checker's reachability walk: atoms marked with the
    // walk's number, its queue, and per atom (from walkFirst[atom] to
    // walkFirst[atom + 1]) the neighbours a step can take in walkSteps.
    Array<int> walkSeen;
    Array<int> walkQueue;
    Array<int> walkFirst;
    Array<int> walkSteps;
    int walkMark = 0;
    // Per atom, the steps to the nearest atom of the embedding being
    // checked, while walkDistancesValid.
    Array<int> walkDistances;
    bool walkDistancesValid = false;

    // Per query atom: minimum and maximum hydrogens (-2 not known yet, -1
    // for no maximum), and a bit per charge from -8 to 8 with one bit
    // saying the bits are filled.
    Array<int> queryMinH;
    Array<int> queryMaxH;
    Array<unsigned int> queryCharges;
    // Per atom of the given query: the standing release edits of its bonds.
    Array<int> queryEditDepth;

    // The one matcher every bond fix of the search goes to, so that fixes
    // made along a chain constrain the rest. It is built, with the target's
    // Kekule forms, on the first question: most searches never ask one.
    DearomatizationMatcher& dearomatizationMatcher();

    Obj<Dearomatizer> dearomatizer;
    Obj<DearomatizationMatcher> _dearomatizationMatcher;
    // Chain pairs since the last look at the cancellation handler.
    int pairsSincePoll;

    // The chain searches between two embedding searches can take long: each
    // pair polls the session's cancellation handler, as the enumerator does.
    void checkCancellation();

    // Grows the per-chain-number records to cover `number`.
    void ensureChainRecords(int number);
    // Per chain number, set by the release of its chain: how the step into
    // that position changes its bond's order in the tautomer (+1 or -1).
    Array<int> chainBondChanges;
    // The query as it stood before the first release edit, for the check
    // of the tautomer the chains make (made by the first release, where
    // the budget holds), and its atoms' numbers in the copy.
    Obj<QueryMolecule> pristineQuery;
    Array<int> pristineAtoms;
    bool pristineAromatized = false;
    // The tautomers that check built, by the bond changes of their chains
    // (bond * 2, plus 1 for a rise, in bond order): the aromatized
    // molecule and the target atom of each of its atoms, or none where the
    // chains make no tautomer drawn with hydrogens alone. Many embeddings
    // meet the same chains.
    struct TautomerForm
    {
        Array<int> changes;
        bool built = false;
        Molecule molecule;
        Array<int> atoms;
    };
    PtrArray<TautomerForm> tautomerForms;
    Obj<TautomerForm> scratchForm;
    // The Kekule forms the tautomers are built from, in a matcher of their
    // own: the fixes and flips a build makes must not move the forms the
    // chain search is working through.
    DearomatizationMatcher& formMatcher();
    DearomatizationsStorage formDearomatizations;
    Obj<Dearomatizer> formDearomatizer;
    Obj<DearomatizationMatcher> _formMatcher;

    // What a chain release changed in the query at one chain position: a
    // bond's tree replaced (the old one kept), or a bond or atom added.
    struct ReleaseEdit
    {
        int position;
        QueryMolecule::Bond* savedTree;
        int addedBond;
        int addedAtom;
        int addedAtomTarget;
        int targetMappingBefore;
    };
    Array<ReleaseEdit> releaseEdits;
    // Undoes the newest edits until `count` remain; the query is the
    // checker's query molecule.
    void undoReleaseEdits(int count);

private:
    bool _pristine(int atom) const;

    Array<int> _pristineMinH;
    Array<int> _pristineMaxH;
    Array<unsigned int> _pristineCharges;

    TautomerSearchContext(const TautomerSearchContext&) = delete;
    TautomerSearchContext& operator=(const TautomerSearchContext&) = delete;
};

// One level of the search: embeds what is left of the query under the
// chains fixed so far; in exact mode it opens new chains where that fails,
// in substructure mode it hands each embedding to the chain checker.
class TautomerMatcher
{
public:
    explicit TautomerMatcher(TautomerSearchContext& context);
    TautomerMatcher(TautomerSearchContext& context, int start_chain_number, int chain_count);
    virtual ~TautomerMatcher();

    // True when no match was found at this level and below (the
    // enumerator's continue convention), false on a match.
    bool findMatch();

    void addPair(int query_atom, int target_atom, int target_bond, int order);
    void restore();

    bool nextPair(int& query_atom, int& target_atom, int& h_difference, int previous_query, int previous_target);
    bool isFeasiblePair(int query_atom, int target_atom, int& h_difference);

    // Equal elements, no special atoms, and the query allows the target's
    // isotope; charges and hydrogens are the callers' business.
    static bool matchAtomsTau(BaseMolecule& query, BaseMolecule& target, int query_atom, int target_atom);
    static bool matchBondsTau(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static bool matchBondsTauSub(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static bool fixBondsNotInChains(TautomerSearchContext& context, const int* core_sub, const int* core_super);

    TautomerSearchContext& context;
    int startChainNumber;
    int lastQueryAtom;
    int lastTargetAtom;
    int fixedBond;
    int chainCount;

private:
    static bool _matchAtoms(Graph& subgraph, Graph& supergraph, const int* core_sub, int sub_idx, int super_idx,
                            void* userdata);
    static bool _matchBondsSub(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static bool _matchAtomsEx(Graph& subgraph, Graph& supergraph, const int* core_sub, int sub_idx, int super_idx,
                              void* userdata);
    static int _remainderEmbedding(Graph& subgraph, Graph& supergraph, int* core_sub, int* core_super, void* userdata);
    static int _preliminaryEmbedding(Graph& subgraph, Graph& supergraph, int* core_sub, int* core_super, void* userdata);
    bool _checkInterPathBonds();
    bool _openChains();
};

// Exact mode: grows one chain pair by pair from a starting pair whose
// hydrogen counts differ by one, and when the difference is made good hands
// the rest of the match to a new level.
class TautomerChainFinder
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "tautomer chain finder");

    TautomerChainFinder(TautomerSearchContext& context, int h_difference, int start_chain_number, int chain_count);
    // One level deeper.
    TautomerChainFinder(TautomerChainFinder& other);
    virtual ~TautomerChainFinder();

    // True when no match was found below this point, false on a match. The
    // chain grows over an explicit stack of levels, so a long conjugated
    // chain needs no deep call chain.
    bool enumeratePaths();

    void addPair(int query_atom, int target_atom, bool bonded_only, int target_bond, int order);
    void restore();
    bool nextPair(int& query_atom, int& target_atom, int& query_iter, int& target_iter);
    // 1 extend the chain, -1 the chain may end here, 0 neither.
    int isFeasiblePair(int query_atom, int target_atom, bool& bonded_only, int& target_bond, int& order);

    TautomerSearchContext& context;
    int lastQueryAtom;
    int lastTargetAtom;
    int fixedBond;
    int pathLength;
    int hDifference;
    bool bondedOnly;
    int pathNumber;
    int startQueryAtom;
    int startTargetAtom;
    int chainCount;

private:
    // One level of enumeratePaths: the copy that grows the chain by the
    // level's candidate pair, and the candidate iterators.
    struct _Level;

    TautomerChainFinder& operator=(const TautomerChainFinder&) = delete;
    // A copy without a level: only the context is set, and _copyLevel gives
    // it a level before any use.
    struct _Blank
    {
    };
    TautomerChainFinder(TautomerChainFinder& other, _Blank);
    // Makes this object the fresh one-level-deeper copy of other, as the
    // copy constructor does.
    void _copyLevel(const TautomerChainFinder& other);
    // Runs the level's candidates from where they stopped until one opens a
    // deeper level (returned, its pair added) or none is left (null). A
    // chain end runs the rest of the match at once; `matched` tells a match.
    TautomerChainFinder* _nextDeeper(_Level& level, bool& matched);

    bool _paired;
};

// Substructure mode: given a complete embedding made with relaxed bond
// tests, looks for chains along it that explain every bond whose order
// differs, extending the query where a chain leaves the covered part, and
// re-matches the aromatized query with every atom pinned.
class TautomerChainChecker
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "tautomer chain checker");

    TautomerChainChecker(TautomerSearchContext& context, const Array<int>& core1, const Array<int>& core2,
                         int start_chain_number);
    TautomerChainChecker(TautomerChainChecker& other);
    virtual ~TautomerChainChecker();

    // True when the embedding cannot be explained (reject), false when it
    // can (accept). The levels of the search (one per chain pair) live on an
    // explicit stack, so a long chain needs no deep call chain; they are
    // tried in the order a recursive search would try them.
    bool check();

    bool nextStartingPair(int& query_atom, int& target_atom);
    bool isFeasibleStartingPair(int query_atom, int target_atom, int& h_difference);
    bool nextPair(int& query_atom, int& target_atom);
    // Bit 1: the chain goes on through the pair (filled into `next`);
    // bit 2: the chain may end here (filled into `release`).
    int isFeasiblePair(int query_atom, int target_atom, TautomerChainChecker& next, TautomerChainChecker& release);
    void addPair(int query_atom, int target_atom);
    void restore();
    bool releaseChain();
    void restoreChain();

    TautomerSearchContext& context;
    int pathLength;
    int hDifference;
    int releasedLength;
    int releasedHDifference;
    bool bondedOnly;
    bool queryBondSeen;
    bool nonAromaticSeen;
    int pathNumber;
    const Array<int>& core1;
    const Array<int>& core2;
    int bondsToExplain;
    int lastQueryAtom;
    int lastTargetAtom;
    int stepQueryBond;
    int stepTargetBond;
    int stepBondType;
    int startQueryAtom;
    int startTargetAtom;

private:
    // One level of check(): the continuing and the releasing copies of the
    // level's candidate pair, the pair, and what the level tries next.
    struct _Level;
    // What a level's own tests decide before it tries candidates.
    enum _Verdict
    {
        _REJECT,
        _ACCEPT,
        _SEARCH
    };

    TautomerChainChecker& operator=(const TautomerChainChecker&) = delete;

    // A copy without a level: only the context and the maps are set, and
    // _copyLevel gives it a level before any use.
    struct _Blank
    {
    };
    TautomerChainChecker(TautomerChainChecker& other, _Blank);
    // Makes this object the fresh copy of other that the copy constructor
    // makes (both search the same embedding).
    void _copyLevel(const TautomerChainChecker& other);
    // The level's own tests, run when the level is entered.
    _Verdict _enter();
    // Moves the level on to its next child: returns it with its pair added
    // (and, for a release, the chain released), or null when none is left.
    TautomerChainChecker* _nextChild(_Level& level);
    // Undoes what _nextChild did for the child that just rejected.
    static void _undoChild(_Level& level);

    int _queryImage(int target_atom) const;
    bool _unexplainedBondsOpen() const;
    bool _hydrogensInBudget();
    bool _queryHydrogensHeld();
    bool _releasedChainHolds();
    bool _nextChainStart(_Level& level);
    int _neededChainEnd();
    bool _queryBondReachable();
    int _targetBondOrder(int bond) const;
    bool _checkInterPathBonds();
    bool _matchAromatizedQuery();
    bool _matchTautomer();
    TautomerSearchContext::TautomerForm& _tautomerForm(const Array<int>& bond_change);
    // Reverts the release's edits for the steps from `from` down to `to`.
    void _restoreChainSteps(int from, int to);

    static void _setUpReMatch(EmbeddingEnumerator& enumerator, Graph& query, AromaticityMatcher& aromaticity);
    static bool _matchAromBonds(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static void _removeAtom(Graph& subgraph, int sub_idx, void* userdata);
    static void _addBond(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static int _embedding(Graph& subgraph, Graph& supergraph, int* core_sub, int* core_super, void* userdata);

    // The resume slot of the neighbour walk in nextPair, -2 to restart.
    int _nextSlot;
    int _fixedBond;
    // The release edits that stood before this copy's release.
    int _editsBefore;
    bool _released;
    // Where the budget holds: a chain that starts at no atom the budget
    // makes end one starts past this target atom; whether the open chain
    // started at such an atom.
    int _freeStartAfter;
    bool _chainForced;
};

} // namespace tarvic
