// BaseReactionSubstructureMatcher: the engine of reaction matching. It finds
// one embedding of a query reaction in a target reaction: every query
// reactant in a distinct target reactant and every query product in a
// distinct target product, so that the mapping numbers of the two reactions
// agree across the sides. Atom and bond comparisons come from the hooks its
// subclasses install; catalysts never take part.
//
// The search is a depth-first walk over a stack of levels; each level embeds
// one query molecule in one target molecule through its own embedding
// enumerator and yields that pair's embeddings one at a time.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/obj.h"
#include "base/ptr_array.h"
#include "base/red_black_tree.h"
#include "graph/embedding_enumerator.h"
#include "molecule/molecule_arom.h"

namespace tarvic
{

class AromaticityMatcher;
class BaseMolecule;
class BaseReaction;
class Graph;
class Molecule;
class Reaction;
class ReactionAtomNeighbourhoodCounters;

class BaseReactionSubstructureMatcher
{
protected:
    class _Matcher;

public:
    TARVIC_DECLARE_ERROR(Error, Exception, "reaction substructure matcher");

    explicit BaseReactionSubstructureMatcher(Reaction& target);
    virtual ~BaseReactionSubstructureMatcher();

    BaseReactionSubstructureMatcher(const BaseReactionSubstructureMatcher&) = delete;
    BaseReactionSubstructureMatcher& operator=(const BaseReactionSubstructureMatcher&) = delete;

    // Hook types; molecule indexes are pool indexes of the two reactions.
    typedef bool (*MatchAtomsHook)(BaseReaction& query, Reaction& target, int query_molecule, int query_atom,
                                   int target_molecule, int target_atom, void* context);
    typedef bool (*MatchBondsHook)(BaseReaction& query, Reaction& target, int query_molecule, int query_bond,
                                   int target_molecule, int target_bond, AromaticityMatcher* am, void* context);
    typedef void (*RemoveAtomHook)(BaseMolecule& query, int query_atom, AromaticityMatcher* am);
    typedef void (*AddBondHook)(BaseMolecule& query, Molecule& target, int query_bond, int target_bond,
                                AromaticityMatcher* am);
    typedef bool (*PrepareHook)(BaseReaction& query, Reaction& target, void* context);
    typedef bool (*PrepareEnumeratorHook)(EmbeddingEnumerator& ee, BaseMolecule& query, Molecule& target,
                                          void* context);

    // Switches and hooks, set between construction and find().
    bool highlight_target;
    bool aromaticity_matching;
    AromaticityOptions aromaticity_options;

    // The first test of every atom pair.
    MatchAtomsHook match_atoms;
    // Unset: every bond pair matches.
    MatchBondsHook match_bonds;
    RemoveAtomHook remove_atom;
    AddBondHook add_bond;
    // False ends find() without a match.
    PrepareHook prepare;
    // False means the molecule pair cannot match and is not searched.
    PrepareEnumeratorHook prepare_ee;
    void* context;

    bool check_stereo;

    // The query must outlive the search.
    void setQuery(BaseReaction& query);
    // Query counters first; the atom pre-filter runs only when both are set.
    void setNeiCounters(const ReactionAtomNeighbourhoodCounters* query, const ReactionAtomNeighbourhoodCounters* target);

    // Every call starts a new search.
    bool find();

    // After a successful find(): the target molecule holding query molecule
    // query_molecule, and its atom mapping (query atom -> target atom,
    // negative for none).
    int getTargetMoleculeIndex(int query_molecule);
    int* getQueryMoleculeMapping(int query_molecule);

protected:
    // Level modes, also the results of nextPair that push a level.
    enum
    {
        MODE_FIRST_SIDE = 0,
        MODE_AAM_FIXED = 1,
        MODE_SECOND_SIDE = 2
    };

    // The other results of nextPair.
    enum
    {
        PAIR_RETRY = 3,
        PAIR_BACKTRACK = 4,
        PAIR_COMPLETE = 5
    };

    // One search level: one query molecule embedded in one target molecule.
    // Levels live in the owner's stack through pointers, since their
    // enumerator holds the level itself as user data.
    class _Matcher
    {
    public:
        // The root level.
        explicit _Matcher(BaseReactionSubstructureMatcher& owner);
        // A new level above other: its owner and stereo switch, nothing else.
        _Matcher(const _Matcher& other);
        ~_Matcher();

        _Matcher& operator=(const _Matcher&) = delete;

        int nextPair();
        // Commits the parent's pair; false when its mapping numbers
        // contradict pairs committed before.
        bool addPair(int query_molecule, int target_molecule, const Array<int>& query_core,
                     const Array<int>& target_core, bool add_aam);
        void restore();

        int getMode() const;
        void setMode(int mode);

        bool check_stereo;

        int _query_molecule;
        int _target_molecule;

    protected:
        int _nextPair();
        int _nextPairAamFixed();
        bool _initEnumerator(BaseMolecule& query_molecule, Molecule& target_molecule);
        void _dropEnumerator();
        // The mapping numbers of the first mapped atom of a pair, 0 and 0
        // when none is mapped.
        void _firstMappedNumbers(int query_molecule, int target_molecule, const Array<int>& query_core, int& aam_query,
                                 int& aam_target);

        static bool _matchAtoms(Graph& subgraph, Graph& supergraph, const int* core_sub, int sub_idx, int super_idx,
                                void* userdata);
        static bool _matchBonds(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
        static void _removeAtom(Graph& subgraph, int sub_idx, void* userdata);
        static void _addBond(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
        static int _embedding(Graph& subgraph, Graph& supergraph, int* core_sub, int* core_super, void* userdata);

        BaseReactionSubstructureMatcher& _context;

        LOCAL_POOL_DECLARE();

    public:
        // The level's current embedding: query atom -> target atom and back,
        // negative for none (the enumerator's codes).
        Array<int>& _query_core;
        Array<int>& _target_core;

    protected:
        AutoPtr<AromaticityMatcher> _aromaticity_matcher;
        Obj<EmbeddingEnumerator> _enumerator;
        int _mode;
        int _committed_query_molecule;
        int _committed_target_molecule;
        // Query mapping numbers this level entered into the correspondence.
        Array<int>& _added_aam;
    };

    // Final check of a complete match.
    virtual bool _checkAAM();
    void _highlight();
    // Mapping number -> the molecule of the side whose atom carries it, or
    // -(n-1) when n >= 2 atoms of the side carry it.
    static void _initMap(BaseReaction& reaction, int side, RedBlackMap<int, int>& map);

    // The level holding query_molecule among those below the top, or null.
    _Matcher* _findLevel(int query_molecule);

    Reaction& _target;

    LOCAL_POOL_DECLARE();
    PtrArray<_Matcher>& _levels;
    RedBlackMap<int, int>& _query_aam_molecule;
    RedBlackMap<int, int>& _target_aam_molecule;
    Array<int>& _query_molecule_pair;
    Array<int>& _target_molecule_pair;
    // Query mapping number -> target mapping number, from the first side.
    RedBlackMap<int, int>& _aam_correspondence;

    int _first_side;
    int _second_side;
    BaseReaction* _query;
    const ReactionAtomNeighbourhoodCounters* _query_nei_counters;
    const ReactionAtomNeighbourhoodCounters* _target_nei_counters;
};

} // namespace tarvic
