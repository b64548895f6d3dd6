// ReactionEnumeratorState: one partial product of reaction product
// enumeration (the reactant templates placed so far, the monomers they lie
// on and the monomer fragments gathered from them), with the monomer store,
// the run options, the search drive, the template matching callbacks and
// the product building steps. The search branches by copying the state; the
// branches run one after another from an explicit stack, so the depth of
// the C++ call stack does not grow with the number of reactants.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/obj_array.h"
#include "base/ptr_array.h"
#include "base/obj.h"
#include "base/red_black_string_map.h"
#include "graph/embedding_enumerator.h"
#include "molecule/aromaticity_matcher.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

class CancellationHandler;
class Graph;
class QueryReaction;

// The options of one enumeration run.
class ReactionEnumeratorContext
{
public:
    ReactionEnumeratorContext();

    AromaticityOptions aromaticity_options;
};

class ReactionEnumeratorState
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Reaction product enumerator state");

    // The monomers of a run: input molecules per reactant and products fed
    // back, each with its reactant, depth and tube. Molecules are held
    // through pointers, since a molecule's stereo holders point to it and
    // must not move.
    class ReactionMonomers
    {
    public:
        TARVIC_DECLARE_ERROR(Error, Exception, "Reaction product enumerator");

        ReactionMonomers();

        int size() const;
        void clear();

        // Stores a copy of the molecule.
        void addMonomer(int reactant, Molecule& monomer, int depth, int tube);
        // Stores the molecule itself, of depth 0 and no tube, with its form
        // aromatized with the run's aromaticity options, which searches copy
        // instead of aromatizing a copy of their own. Both are borrowed: the
        // caller keeps them alive and unchanged while the store holds them.
        void addBorrowedMonomer(int reactant, Molecule& monomer, Molecule& aromatized);
        Molecule& getMonomer(int index);
        // The k-th monomer (from 0, in store order) of the reactant.
        Molecule& getMonomer(int reactant, int k);
        // Later monomers move down by one; tubes naming monomer indices are
        // not renumbered.
        void removeMonomer(int index);
        // The monomer's borrowed aromatized form, or null.
        Molecule* getAromatized(int index);

        // Owned copies; null where the monomer is borrowed.
        PtrArray<Molecule> _monomers;
        Array<int> _reactant_indices;
        Array<int> _depths;
        // The tube a fed-back product was made in; -1 for an input monomer.
        Array<int> _tube_indices;
        // Per monomer, the borrowed molecule and its aromatized form, or
        // null.
        Array<Molecule*> _borrowed;
        Array<Molecule*> _aromatized;

    private:
        void _add(int reactant, Molecule* copy, Molecule* borrowed, Molecule* aromatized, int depth, int tube);

        ReactionMonomers(const ReactionMonomers&) = delete;
        ReactionMonomers& operator=(const ReactionMonomers&) = delete;
    };

    // Tells whether the receiver of product_proc holds this product already,
    // so that handing it over would change nothing there.
    typedef bool (*KnownProc)(Molecule& product, Array<int>& monomers, Array<int>& mapping, void* userdata);

    // Products that known_proc recognised, kept back from the duplicate test
    // in the order they were built: their canonical SMILES is written only
    // when a later product or the product count needs it, as if each had
    // been registered when it was built. Owned by the driver, like the
    // SMILES map.
    class DeferredProducts
    {
    public:
        DeferredProducts();

        int size() const;
        // Forgets the kept products (a new run).
        void clear();
        // An empty molecule to build the next product in.
        Molecule& spare();
        // Keeps the molecule last handed out by spare().
        void keepSpare();
        // Registers the kept products' SMILES in build order, as
        // _productProcess would have, and forgets them.
        void resolve(RedBlackStringMap<int, true>& smiles_array, int& product_count);
        // The same for the kept products whose SMILES could equal that of
        // `product` (a product about to be written): the others stay kept,
        // in order. Equal canonical SMILES need equal heavy-atom graphs, so
        // only products with the product's graph key are written; a product
        // with an aromatic bond, whose text reads its bonds from its
        // atoms, has no key and lets every kept one be written.
        void resolveLike(Molecule& product, RedBlackStringMap<int, true>& smiles_array, int& product_count);

        // A key equal for products with equal canonical SMILES: rounds of
        // neighbour sums over the atoms other than hydrogen, from element,
        // charge and degree among them, through bond orders. 0 for a
        // product with an aromatic bond.
        static unsigned long long graphKey(Molecule& product);

    private:
        // The kept products first (those before _registered are in the
        // map already), then molecules to reuse; their keys beside them.
        PtrArray<Molecule> _molecules;
        Array<unsigned long long> _keys;
        int _count;
        int _registered;

        DeferredProducts(const DeferredProducts&) = delete;
        DeferredProducts& operator=(const DeferredProducts&) = delete;
    };

    // The reactant templates made ready for the search (copied, parities
    // from coordinates, aromatized, R-sites split), per reactant, as
    // _startEmbeddingEnumerator makes them. Owned by the driver, which keeps
    // them for one run or, for a reaction that does not change, longer;
    // searches only read them.
    class PreparedTemplates
    {
    public:
        PreparedTemplates();

        void clear();
        // The ready template of the reactant with this pool index, or null.
        QueryMolecule* find(int reactant);
        // An empty molecule to make that template in; it counts as ready
        // after setReady, so a failed preparation leaves nothing.
        QueryMolecule& slot(int reactant);
        void setReady(int reactant);

        // What product building reads of one atom of the merged product
        // templates (its element, kind and the charge, isotope and radical
        // it and its reactant atom fix), the same for every product.
        struct ProductAtom
        {
            int element;
            bool pseudo;
            bool rsite;
            int fixed[3];
            int reactant_fixed[3];
        };
        // The facts of product template atom i, or null when not read yet.
        const ProductAtom* findProductAtom(int i) const;
        void keepProductAtom(int i, const ProductAtom& facts);

    private:
        PtrArray<QueryMolecule> _templates;
        Array<char> _ready;
        Array<ProductAtom> _product_atoms;
        Array<char> _product_atoms_ready;

        PreparedTemplates(const PreparedTemplates&) = delete;
        PreparedTemplates& operator=(const PreparedTemplates&) = delete;
    };

    // Registers a product's canonical SMILES in the run's map: 1 when it is
    // new (the product count grows), 0 for a duplicate, -1 when the SMILES
    // cannot be written (the product is dropped).
    static int registerProductSmiles(Molecule& product, RedBlackStringMap<int, true>& smiles_array,
                                     int& product_count);

    // May inspect and change an assembled product; false rejects it. The
    // mapping gives per fragment atom its product atom, -1 for none.
    typedef bool (*RefineProc)(const Molecule& uncleaned_fragments, Molecule& product, Array<int>& mapping,
                               void* userdata);
    // Receives every accepted product with the monomers it was made of and,
    // per atom of those monomers, its product atom.
    typedef void (*ProductProc)(Molecule& product, Array<int>& monomers, Array<int>& mapping, void* userdata);

    // The shared objects belong to the driver and outlive the state and all
    // its copies; full_product is copied.
    ReactionEnumeratorState(ReactionEnumeratorContext& context, QueryReaction& reaction, QueryMolecule& full_product,
                            Array<int>& product_aam_array, RedBlackStringMap<int, true>& smiles_array,
                            ReactionMonomers& monomers, int& product_count, ObjArray<Array<int>>& tubes_monomers);
    // A branch: every field copied, except the recursive-SMARTS cache (empty)
    // and the fragment-search flag (false).
    ReactionEnumeratorState(ReactionEnumeratorState& other);
    ~ReactionEnumeratorState();

    // Places the current reactant template on every eligible monomer, or
    // completes the product when all templates are placed; returns 0.
    int buildProduct();

    // Transformation mode: applies the reaction once to the molecule; true
    // when a product was made (product_proc then received it).
    bool performSingleTransformation(Molecule& molecule, Array<int>& mapping, Array<int>& forbidden_atoms,
                                     Array<int>& kept_hydrogens, bool& need_layout);

    RefineProc refine_proc;
    ProductProc product_proc;
    void* userdata;
    bool products_as_monomers;
    bool self_reaction;
    bool one_tube;
    bool keep_duplicates;
    bool transform_mode;
    int max_depth;
    int max_products;
    int max_reuse_count;
    // With both set, a product known_proc recognises is kept in
    // deferred_products instead of being written at once (never in
    // transformation mode or with products fed back as monomers).
    KnownProc known_proc;
    DeferredProducts* deferred_products;
    // Optional: where searches find and keep their prepared templates.
    PreparedTemplates* prepared_templates;

private:
    friend class ReactionEnumeratorStateTestPeer;

    // One embedding search: the prepared template and monomer copies, the
    // aromaticity matcher and the enumerator over them.
    class _SearchRun
    {
    public:
        _SearchRun();
        ~_SearchRun();

        LOCAL_POOL_DECLARE();
        // The search's own template copy, unless it reads a prepared one.
        QueryMolecule& reactant;
        Molecule& monomer;
        // The template the search runs with.
        QueryMolecule* query;
        AutoPtr<AromaticityMatcher> am;
        Obj<EmbeddingEnumerator> ee;

    private:
        _SearchRun(const _SearchRun&) = delete;
        _SearchRun& operator=(const _SearchRun&) = delete;
    };

    // The explicit stack of branches. A monomer-loop frame places the
    // current template of its state on monomer after monomer; a search
    // frame runs one embedding search, and each embedding it accepts leaves
    // the continuations of that embedding (the next template searched in
    // the gathered fragments, then on the monomers) to be run before the
    // search goes on, in the order the branches would nest.
    class _Drive
    {
    public:
        _Drive();
        ~_Drive();

        // With own, the frame deletes the state when it is done.
        void pushLoop(ReactionEnumeratorState* state, bool own);
        // from_store: the monomer comes from the store, whose cis-trans
        // marks are rebuilt without exclusions.
        void pushSearch(ReactionEnumeratorState* state, bool own, Molecule& monomer, bool from_store,
                        const Molecule* aromatized = nullptr);
        // Runs the frames until the stack is empty; true when a search in
        // transformation mode stopped at an accepted embedding.
        bool run();

        // Set by the embedding callback for the embedding just accepted.
        AutoPtr<ReactionEnumeratorState> pending_loop;
        AutoPtr<ReactionEnumeratorState> pending_frag;

    private:
        struct _Frame
        {
            _Frame();
            ~_Frame();

            ReactionEnumeratorState* state;
            AutoPtr<ReactionEnumeratorState> owned;
            AutoPtr<_SearchRun> run;
            // The next store index of a monomer loop; -1 before its first
            // step.
            int next_monomer;
        };

        _Frame& _push(ReactionEnumeratorState* state, bool own);
        // False when the loop is done.
        bool _loopStep(_Frame& frame);
        void _pollCancellation();

        PtrArray<_Frame> _frames;
        CancellationHandler* _cancellation;

        _Drive(const _Drive&) = delete;
        _Drive& operator=(const _Drive&) = delete;
    };

    ReactionEnumeratorState& operator=(const ReactionEnumeratorState&) = delete;

    // ---- search drive ----
    bool _startEmbeddingEnumerator(Molecule& monomer);
    // Prepares the template and monomer copies and the enumerator of one
    // search (steps before the first processNext); aromatized, when given,
    // is the monomer aromatized already.
    void _prepareSearch(_SearchRun& run, Molecule& monomer, bool from_store, const Molecule* aromatized = nullptr);
    QueryMolecule& _prepareTemplate(_SearchRun& run);
    bool _nextMatchProcess(EmbeddingEnumerator& ee, const QueryMolecule& reactant, const Molecule& monomer);
    void _productProcess();
    // Whether max_products distinct products exist; writes the deferred
    // products' SMILES when the count could have reached the limit.
    bool _productLimitReached();
    bool _isMonomerFromCurTube(int monomer);
    int _findCurTube();
    int _calcMaxHCnt(QueryMolecule& reactant);
    void _changeQueryNode(QueryMolecule& reactant, int rsite);
    static void _foldHydrogens(BaseMolecule& molecule, Array<int>* forbidden, Array<int>* kept, Array<int>* mapping);
    bool _checkForSimplicity();

    // ---- template matching callbacks ----
    static bool _matchVertexCallback(Graph& subgraph, Graph& supergraph, const int* core_sub, int template_atom,
                                     int monomer_atom, void* context);
    static bool _matchEdgeCallback(Graph& subgraph, Graph& supergraph, int template_bond, int monomer_bond,
                                   void* context);
    static void _removeAtomCallback(Graph& subgraph, int template_atom, void* context);
    static void _addBondCallback(Graph& subgraph, Graph& supergraph, int template_bond, int monomer_bond,
                                 void* context);
    static bool _allowManyToOneCallback(Graph& subgraph, int template_atom, void* context);
    static int _embeddingCallback(Graph& subgraph, Graph& supergraph, int* core_sub, int* core_super, void* context);
    static bool _checkForNeverUsed(ReactionEnumeratorState* state, Molecule& monomer);
    void _findR2PMapping(QueryMolecule& reactant, Array<int>& mapping);

    // ---- monomer fragments ----
    // lasting: the fragment outlives this state and stays as it is (the
    // search's monomer copy), so it may be read in place.
    bool _addFragment(Molecule& fragment, QueryMolecule& reactant, Array<int>& rp_mapping, int* core_sub,
                      int* core_super, bool lasting);
    void _findFragAtoms(Array<unsigned char>& unfrag_mon_atoms, QueryMolecule& reactant, Molecule& fragment,
                        int* core_sub);
    bool _checkFragment(QueryMolecule& reactant, Molecule& fragment, Array<unsigned char>& unfrag_mon_atoms,
                        int* core_sub);
    void _orderAttachmentPair(Array<int>& points, QueryMolecule& reactant, int rsite, Array<int>& frag_mapping,
                              int* core_super, Array<int>& aam);
    void _checkFragmentNecessity(Array<int>& is_needless_att_point);
    void _cleanFragments();

    // ---- product building, stereo and assembly ----
    bool _attachFragments(Molecule& product, Array<int>& frag_mapping);
    void _buildMolProduct(QueryMolecule& product, Molecule& mol_product, Molecule& uncleaned_fragments,
                          Array<int>& all_forbidden_atoms, Array<int>& mapping);
    int _buildProductAtom(QueryMolecule& product, int atom, Molecule& mol_product, Molecule& fragments,
                          Array<int>& all_forbidden_atoms);
    int _productBondOrder(QueryMolecule& product, int bond, Molecule& fragments);
    int _fragmentAtomOf(int number);
    QueryMolecule::Atom* _getReactantAtom(int aam);
    void _findFragments2ProductMapping(Array<int>& mapping);
    static bool _checkValence(Molecule& mol, int atom);
    bool _replacePlaceholder(int atom, Molecule& mol_product, Array<int>& mapping, Array<int>& frags_mapping);
    void _mergeAttachmentPoints(int atom, Molecule& mol_product, Array<int>& mapping, Array<int>& frags_mapping);
    void _carryStereocentersAcross(int atom, Molecule& mol_product, Molecule& uncleaned_fragments, Array<int>& mapping,
                                   Array<int>& frags_mapping, Array<int>& frags2product_mapping);
    void _carryTransformationMarks(Molecule& mol_product, Array<int>& all_forbidden_atoms, Array<int>& frags_mapping,
                                   Array<int>& out_mapping);
    void _mapFragmentsToProduct(Molecule& uncleaned_fragments, Array<int>& frag_mapping, Array<int>& mapping,
                                Array<int>& frags_mapping, Array<int>& frags2product_mapping, Array<int>& out_mapping);
    void _cistransUpdate(QueryMolecule& reactant, Molecule& monomer, const Array<int>& rp_mapping, int* core_sub);
    void _invertStereocenters(Molecule& mol, int bond);
    void _stereocentersUpdate(QueryMolecule& reactant, Molecule& monomer, const Array<int>& rp_mapping,
                              int* core_sub, int* core_super);
    void _completeCisTrans(Molecule& product, Molecule& uncleaned_fragments, Array<int>& frags_mapping);

    ReactionEnumeratorContext& _enum_context;
    QueryReaction& _reaction;
    int _reactant_idx;
    int _is_simple_transform;
    int& _product_count;
    ObjArray<Array<int>>& _tubes_monomers;
    Array<int>& _product_aam_array;
    RedBlackStringMap<int, true>& _smiles_array;
    ReactionMonomers& _reaction_monomers;

    LOCAL_POOL_DECLARE();
    Array<int>& _fragments_aam_array;
    // The state's own copy of the merged product templates, made when the
    // state first changes them (its stereo); until then _full_product reads
    // the copy the state was made from, which outlives it: every copy runs
    // and ends while its source is still on the drive's stack.
    QueryMolecule& _own_full_product;
    Array<int>& _product_monomers;
    Array<int>& _monomer_mapping;
    Molecule& _fragments;
    Array<int>& _is_needless_atom;
    Array<int>& _is_needless_bond;
    Array<int>& _bonds_mapping_sub;
    Array<int>& _bonds_mapping_super;
    ObjArray<Array<int>>& _att_points;
    ObjArray<RedBlackStringMap<int>>& _fmcache;
    Array<int>& _monomer_forbidden_atoms;
    Array<int>& _product_forbidden_atoms;
    Array<int>& _kept_hydrogens;

    AromaticityMatcher* _am;
    EmbeddingEnumerator* _ee;
    int _tube_idx;
    int _depth;
    bool _is_frag_search;
    bool _is_rg_exist;

    // The drive whose stack runs this branch; copies share it.
    _Drive* _drive;

    // The merged product templates this state reads: its own copy or the
    // one it was made from.
    QueryMolecule* _full_product;
    // A copy reads _own_full_product, which may then no longer change.
    bool _full_product_lent;
    QueryMolecule& _editFullProduct();

    // The first fragment read in place: until the fragments change (the
    // next fragment merged in, or the clean-up of the product assembly)
    // they are this molecule, which outlives the state; _fragments is
    // empty meanwhile.
    Molecule* _borrowed_fragments;
    Molecule& _fragmentsRead();
    void _ownFragments();
};

} // namespace tarvic
