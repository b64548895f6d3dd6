// ReactionProductEnumerator: the products of a query reaction over lists of
// monomers given per reactant. It owns the monomer store and the shared
// objects of a run, merges the product templates with their mapping
// numbers, builds the tube grid that says which monomers may combine, and
// runs a fresh enumerator state; every accepted product reaches product_proc.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/obj_array.h"
#include "base/red_black_string_map.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"
#include "reaction_matching/reaction_enumerator_state.h"

namespace tarvic
{

class Molecule;
class QueryReaction;

class ReactionProductEnumerator
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Reaction product enumerator");

    // The reaction is borrowed; it outlives the enumerator.
    explicit ReactionProductEnumerator(QueryReaction& reaction);
    ~ReactionProductEnumerator();

    // Reactants are named by their pool index in the reaction. Without
    // one_tube the tube grid needs each reactant's monomers added as one
    // run, the reactants in reaction order.
    void addMonomer(int reactant, Molecule& monomer);
    // As addMonomer, but the monomer is not copied: the store holds the
    // molecule itself and `aromatized`, its form aromatized with
    // aromaticity_options, which searches copy instead of aromatizing a copy
    // of their own. The caller keeps both alive and unchanged while the
    // store holds them.
    void addBorrowedMonomer(int reactant, Molecule& monomer, Molecule& aromatized);
    void clearReactantMonomers(int reactant);
    Molecule& getMonomer(int reactant, int k);
    Molecule& getMonomer(int index);
    int getMonomersCount(int reactant);
    QueryReaction& getReaction();

    // One run from the input monomers (products fed back by an earlier run
    // are dropped first).
    void buildProducts();

    // The last run: its distinct products, and the canonical SMILES of every
    // product it built with the number of times each was built. Products
    // that known_proc recognised have their SMILES written here, when first
    // asked for.
    int getProductCount() const;
    const RedBlackStringMap<int, true>& getProductSmiles() const;

    bool products_as_monomers;
    bool self_reaction;
    bool one_tube;
    int max_products;
    int max_depth;
    void* userdata;
    AromaticityOptions aromaticity_options;
    ReactionEnumeratorState::RefineProc refine_proc;
    ReactionEnumeratorState::ProductProc product_proc;
    // Optional: recognises products that product_proc's receiver holds
    // already. Such a product is not handed over, and its canonical SMILES
    // is written only when the duplicate test of a later product, the
    // product limit or the getters need it; what product_proc receives is
    // the same as without it. Not used with products_as_monomers.
    ReactionEnumeratorState::KnownProc known_proc;
    // The reaction does not change from one run to the next: the merged
    // product templates and the reactant templates made ready for the
    // search are made once and kept (made again when aromaticity_options
    // change).
    bool keep_templates;

private:
    friend class ReactionEnumeratorStateTestPeer;

    ReactionProductEnumerator(const ReactionProductEnumerator&) = delete;
    ReactionProductEnumerator& operator=(const ReactionProductEnumerator&) = delete;

    void _buildTubesGrid();
    void _mergeProductTemplates();

    // The getters write the SMILES of the deferred products.
    mutable int _product_count;
    mutable ReactionEnumeratorState::DeferredProducts _deferred_products;
    ReactionEnumeratorState::PreparedTemplates _prepared_templates;
    // The merged product templates, valid when _templates_kept.
    QueryMolecule _all_products;
    bool _templates_kept;
    AromaticityOptions _templates_options;
    QueryReaction& _reaction;
    ReactionEnumeratorState::ReactionMonomers _reaction_monomers;

    LOCAL_POOL_DECLARE();
    Array<int>& _product_aam_array;
    RedBlackStringMap<int, true>& _smiles_array;
    ObjArray<Array<int>>& _tubes_monomers;
};

} // namespace tarvic
