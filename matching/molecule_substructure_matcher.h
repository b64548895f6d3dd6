// MoleculeSubstructureMatcher: whether a query molecule occurs in a target
// molecule, and its occurrences one after another. It drives the embedding
// enumerator with callbacks that evaluate the query's constraint trees, and
// checks every full embedding for stereo, 3D conditions, Kekule consistency
// of aromatic bonds, pi-systems, 3D fit and R-group conditions; a query with
// R-groups is expanded site by site on a copy.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/obj.h"
#include "base/obj_array.h"
#include "base/red_black_string_map.h"
#include "graph/embedding_enumerator.h"
#include "graph/graph_embeddings_storage.h"
#include "matching/molecule_3d_constraints_checker.h"
#include "molecule/aromaticity_matcher.h"
#include "molecule/molecule_arom.h"
#include "molecule/molecule_pi_systems_matcher.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

class BaseMolecule;
class Graph;
class MoleculeAtomNeighbourhoodCounters;
struct Vec3f;

class MoleculeSubstructureMatcher
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule substructure matcher");

    // Per target atom: fragment SMARTS text -> 1 matched there, 0 not.
    typedef ObjArray<RedBlackStringMap<int>> FragmentMatchCache;

    // Match flags of the constraint evaluation.
    enum
    {
        MATCH_ATOM_CHARGE = 0x01,
        MATCH_ATOM_VALENCE = 0x02,
        MATCH_BOND_ORDER = 0x04,
        // A constraint whose evaluation is switched off counts as satisfied;
        // every NOT inverts it.
        MATCH_DISABLED_AS_TRUE = 0x1000
    };

    // How many R-sites one path of the expansion may fill, fragments inside
    // fragments included.
    static const int MAX_RGROUP_EXPANSION_DEPTH = 256;

    explicit MoleculeSubstructureMatcher(BaseMolecule& target);
    ~MoleculeSubstructureMatcher();

    MoleculeSubstructureMatcher(const MoleculeSubstructureMatcher&) = delete;
    MoleculeSubstructureMatcher& operator=(const MoleculeSubstructureMatcher&) = delete;

    // Switches, set between construction and find.
    bool keepFirstQueryAtom;
    bool aromaticityMatching;
    bool piSystemMatching;
    GraphVertexEquivalence* equivalenceHandler;
    AromaticityOptions aromaticityOptions;
    FragmentMatchCache* fragmentCache;
    bool highlightMatches;
    bool noTargetHydrogenUnfolding;
    bool noQueryHydrogenFolding;
    bool restoreUnfoldedHydrogens;
    // 0 none; 1 rigid fit of every partial mapping; 2 conformation fit of
    // every full embedding.
    int mode3d;
    float rmsThreshold;
    bool collectAllEmbeddings;
    bool uniqueEmbeddings;
    bool uniqueByBonds;
    bool keepEmbeddings;
    // Called for every accepted embedding; false stops the search.
    bool (*embeddingCallback)(Graph& query, Graph& target, int* query_mapping, int* target_mapping,
                              void* context);
    void* embeddingCallbackContext;

    // What setQuery works out from a query alone: the hydrogens the search
    // folds, the R-sites and whether target hydrogens must be unfolded. A
    // caller that matches one query against many targets prepares it once
    // and hands it to each target's matcher in turn; it holds while the
    // query is not edited and must outlive those matchers.
private:
    class MarkushContext;

public:
    struct QueryPreparation
    {
        QueryPreparation();
        ~QueryPreparation();
        QueryPreparation(const QueryPreparation&) = delete;
        QueryPreparation& operator=(const QueryPreparation&) = delete;
        void prepare(QueryMolecule& query, bool no_query_hydrogen_folding);

        const QueryMolecule* query;
        bool noQueryHydrogenFolding;
        bool unfoldTargetH;
        // Per query atom: 1 for a hydrogen the search folds, 0 else.
        Array<int> ignored;
        Array<int> rSites;
        // For a query with R-groups: the copy its expansions edit, which a
        // matcher borrows and gives back as it found it (every expansion
        // step is undone), so the next target's matcher need not copy the
        // query again. One matcher at a time uses a preparation.
        mutable AutoPtr<MarkushContext> spareCopy;
    };

    // The query must outlive the matcher's use of it; it is never edited.
    void setQuery(QueryMolecule& query);
    // As setQuery, using what prepared says of the query when it was
    // prepared for this very query under this matcher's folding setting.
    void setQuery(QueryMolecule& query, const QueryPreparation& prepared);
    QueryMolecule& getQuery();
    // Query counters first; the pruning runs only when both are set.
    void setNeiCounters(const MoleculeAtomNeighbourhoodCounters* query_counters,
                        const MoleculeAtomNeighbourhoodCounters* target_counters);

    bool find();
    bool findNext();

    // Valid after find or findNext answered true; for a query with R-groups
    // they cover the caller's query atoms, not the merged fragments.
    int* getQueryMapping();
    int* getTargetMapping();

    // After setQuery, before find.
    void ignoreQueryAtom(int idx);
    void ignoreTargetAtom(int idx);
    bool fix(int query_atom, int target_atom);

    const GraphEmbeddingsStorage& getEmbeddingsStorage() const;

    static bool needCoords(int mode3d, QueryMolecule& query);
    static bool shouldUnfoldTargetHydrogens(QueryMolecule& query, bool no_query_hydrogen_folding);
    static void markIgnoredHydrogens(BaseMolecule& mol, int* arr, int value_keep, int value_ignore);
    static void markIgnoredQueryHydrogens(QueryMolecule& mol, int* arr, int value_keep, int value_ignore);
    static void getAtomPos(Graph& graph, int atom, Vec3f& pos);
    // Orders the atoms of a query for the search: pseudo and template atoms,
    // then heteroatoms, ring atoms, rarer elements and higher degrees first.
    static void makeTransposition(BaseMolecule& mol, Array<int>& transposition);

    // Constraint evaluation of one query atom or bond against a target atom
    // or bond; callers outside this class pass every flag bit set.
    static bool matchQueryAtom(QueryMolecule::Atom* query, BaseMolecule& target, int super_idx,
                               FragmentMatchCache* fragment_cache, unsigned int flags);
    static bool matchQueryBond(QueryMolecule::Bond* query, BaseMolecule& target, int sub_idx, int super_idx,
                               AromaticityMatcher* am, unsigned int flags);
    // Keep the aromaticity matcher's bond states in step with the enumerator.
    static void removeAtom(Graph& subgraph, int sub_idx, AromaticityMatcher* am);
    static void addBond(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, AromaticityMatcher* am);

private:
    // The R-group expansion state: the copy of the query that the
    // expansion edits, the depth at which each copy atom was merged in, and
    // the R-sites (chosen R-group numbers below depth).
    class MarkushContext
    {
    public:
        MarkushContext(QueryMolecule& query, BaseMolecule& target);
        ~MarkushContext();

        LOCAL_POOL_DECLARE();
        QueryMolecule& query;
        Array<int>& atomDepth;
        Array<int>& sites;
        int depth;
        // No fragment brings R-sites of its own, so the sites are the
        // query's, and neither the query nor a fragment has stereo: a full
        // expansion then meets no check that could fail or raise before the
        // R-group conditions.
        bool plainSites;
        // Set by find: at the last site the R-group conditions of each
        // choice are decided before its search (see _embedding_markush).
        bool conditionsFirst;
        // For a query of one site the conditions of a choice (index choice
        // + 1) are the same for every embedding and target: 1 hold, 0 not,
        // -1 not yet decided.
        Array<int> oneSiteConditions;
    };

    struct _RGroupStep;

    static bool _matchAtoms(Graph& subgraph, Graph& supergraph, const int* core_sub, int sub_idx, int super_idx,
                            void* userdata);
    static bool _matchBonds(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static void _removeAtom(Graph& subgraph, int sub_idx, void* userdata);
    static void _addBond(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static int _embedding(Graph& subgraph, Graph& supergraph, int* core_sub, int* core_super, void* userdata);

    int _embedding_common(int* core_sub, int* core_super);
    int _embedding_markush(int* core_sub, int* core_super);
    bool _attachRGroupAndContinue(int* core1, int* core2, QueryMolecule* fragment, bool two_attachment_points, int att_idx1,
                                  int att_idx2, int rgroup_idx, bool rest_h);
    bool _attachmentsCanMatch(const int* core1, const int* core2, QueryMolecule& fragment, int att_idx1, int att_idx2);
    bool _fragmentAtomCanSitNextTo(const int* core2, QueryMolecule& fragment, const Array<int>& foldable, int atom,
                                   int target_atom);
    bool _rgroupConditionsHoldWith(int choice);
    void _undoRGroupStep(_RGroupStep& step, const Array<int>& fragment_mapping);
    bool _checkRGroupConditions();
    static bool _isSingleBond(Graph& graph, int edge_idx);

    static bool _shouldUnfoldTargetHydrogens(QueryMolecule& query, bool is_fragment, bool no_query_hydrogen_folding);
    bool _canUseEquivalenceHeuristic(QueryMolecule& query);
    void _createEmbeddingsStorage();
    void _unfoldTargetHydrogens();
    void _removeUnfoldedHydrogens();
    void _initEnumerator(EmbeddingEnumerator& enumerator, Graph& subgraph);
    void _setQuery(QueryMolecule& query, const QueryPreparation* prepared);
    bool _runSearch(bool first);

    BaseMolecule& _target;
    QueryMolecule* _query;
    const MoleculeAtomNeighbourhoodCounters* _queryCounters;
    const MoleculeAtomNeighbourhoodCounters* _targetCounters;
    Obj<EmbeddingEnumerator> _enumerator;
    AutoPtr<MarkushContext> _markush;
    Obj<GraphEmbeddingsStorage> _embeddings;
    Obj<Molecule3dConstraintsChecker> _checker3d;
    Obj<AromaticityMatcher> _aromaticityMatcher;
    Obj<MoleculePiSystemsMatcher> _piSystemsMatcher;
    bool _unfoldTargetH;
    // Hydrogens unfolded by this matcher are in the target now.
    bool _hydrogensUnfolded;
    // find prepared a search that findNext may continue.
    bool _searchStarted;
    // The last search stopped at an embedding found inside an R-group
    // expansion, which findNext cannot continue.
    bool _stoppedInsideExpansion;
    // The preparation the R-group copy goes back to, null for none; an
    // exception out of a search spoils the copy for reuse.
    const QueryPreparation* _copyLender;
    bool _copySpoiled;
    void _giveBackCopy();

    LOCAL_POOL_DECLARE();
    Array<int>& _constrained3dAtoms;
    Array<int>& _unfoldedTargetH;
    Array<int>& _usedTargetH;
    // The unfolded hydrogens in the order they were added.
    Array<int>& _unfoldedOrder;
    // Per query atom its least hydrogen count once asked for (a query
    // without R-groups only: an expansion edits its copy's atoms).
    Array<int>& _queryMinH;
};

} // namespace tarvic
