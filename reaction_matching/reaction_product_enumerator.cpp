// ReactionProductEnumerator: monomer lists, the tube grid and one run of
// the enumerator state over them.
#include "reaction_matching/reaction_product_enumerator.h"

#include "base/reusable_variables_pool.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "reaction/query_reaction.h"

namespace tarvic
{

namespace
{

// The limit is tested after each factor, so the running total is at most 10000000 before it is
// multiplied by an int count, and the product cannot overflow a long long.
const long long MAX_TUBES = 10000000;

} // namespace

LOCAL_POOL_DEFINE(ReactionProductEnumerator)

ReactionProductEnumerator::ReactionProductEnumerator(QueryReaction& reaction)
    : products_as_monomers(false), self_reaction(false), one_tube(false), max_products(1000), max_depth(2),
      userdata(nullptr), aromaticity_options(AromaticityOptions::PLAIN), refine_proc(nullptr), product_proc(nullptr),
      known_proc(nullptr), keep_templates(false), _product_count(0), _templates_kept(false),
      _templates_options(AromaticityOptions::PLAIN), _reaction(reaction), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_product_aam_array),
      LOCAL_POOL_BIND(_smiles_array), LOCAL_POOL_BIND(_tubes_monomers)
{
    _product_aam_array.clear();
    _smiles_array.clear();
    _tubes_monomers.clear();
}

ReactionProductEnumerator::~ReactionProductEnumerator()
{
}

void ReactionProductEnumerator::addMonomer(int reactant, Molecule& monomer)
{
    _reaction_monomers.addMonomer(reactant, monomer, 0, -1);
}

void ReactionProductEnumerator::addBorrowedMonomer(int reactant, Molecule& monomer, Molecule& aromatized)
{
    _reaction_monomers.addBorrowedMonomer(reactant, monomer, aromatized);
}

void ReactionProductEnumerator::clearReactantMonomers(int reactant)
{
    // Going down from the end means that whichever entry takes the index freed by removeMonomer
    // has already been tested.
    for (int i = _reaction_monomers.size() - 1; i >= 0; i--)
        if (_reaction_monomers._reactant_indices[i] == reactant)
            _reaction_monomers.removeMonomer(i);
}

Molecule& ReactionProductEnumerator::getMonomer(int reactant, int k)
{
    return _reaction_monomers.getMonomer(reactant, k);
}

Molecule& ReactionProductEnumerator::getMonomer(int index)
{
    return _reaction_monomers.getMonomer(index);
}

int ReactionProductEnumerator::getMonomersCount(int reactant)
{
    return _reaction_monomers._reactant_indices.count(reactant);
}

QueryReaction& ReactionProductEnumerator::getReaction()
{
    return _reaction;
}

void ReactionProductEnumerator::buildProducts()
{
    // Input monomers have depth 0, so a depth above 0 marks a product fed back by an earlier run.
    // The index stays put after a removal because another entry now sits there: depths 0, 1, 1, 0
    // lose two entries at index 1 and leave two. This has to come before the grid, which counts
    // monomers per reactant.
    for (int i = 0; i < _reaction_monomers.size();)
        if (_reaction_monomers._depths[i] > 0)
            _reaction_monomers.removeMonomer(i);
        else
            i++;

    if (!one_tube)
        _buildTubesGrid();

    // The aromaticity options are compared field by field; a difference in one of the three makes
    // the templates again even with keep_templates set.
    bool same_options = _templates_options.method == aromaticity_options.method &&
                        _templates_options.rearomatize_check == aromaticity_options.rearomatize_check &&
                        _templates_options.require_unique == aromaticity_options.require_unique;
    if (!keep_templates || !_templates_kept || !same_options)
    {
        // The flag drops before the rebuild and is set again only at its end. If the merge throws,
        // the next run therefore starts over instead of taking half-made templates as kept.
        _templates_kept = false;
        _prepared_templates.clear();
        _mergeProductTemplates();
        _templates_options = aromaticity_options;
        _templates_kept = keep_templates;
    }

    // These three results are reset together. Deferred products left from the last run would
    // otherwise be resolved by the getters into the SMILES and count of this one.
    _smiles_array.clear();
    _product_count = 0;
    _deferred_products.clear();

    ReactionEnumeratorContext context;
    context.aromaticity_options = aromaticity_options;
    ReactionEnumeratorState state(context, _reaction, _all_products, _product_aam_array, _smiles_array,
                                  _reaction_monomers, _product_count, _tubes_monomers);
    state.refine_proc = refine_proc;
    state.product_proc = product_proc;
    state.userdata = userdata;
    state.products_as_monomers = products_as_monomers;
    state.self_reaction = self_reaction;
    state.max_depth = max_depth;
    state.max_products = max_products;
    state.one_tube = one_tube;
    state.known_proc = known_proc;
    // The deferred products belong to this object and not to the local state, so the getters can
    // still resolve them after the state is gone.
    state.deferred_products = &_deferred_products;
    state.prepared_templates = &_prepared_templates;
    state.buildProduct();
    if (!keep_templates)
        _prepared_templates.clear();
}

// Joins all product templates into one query molecule and fills _product_aam_array beside it,
// indexed by merged atom.
void ReactionProductEnumerator::_mergeProductTemplates()
{
    _all_products.clear();
    _product_aam_array.clear();
    POOLED_LOCAL(Array<int>, mapping);
    for (int i = _reaction.productBegin(); i != _reaction.productEnd(); i = _reaction.productNext(i))
    {
        QueryMolecule& product = _reaction.getQueryMolecule(i);
        _all_products.mergeWithMolecule(product, &mapping, 0);
        // The array grows to the merged molecule's atom range with zeros, then the new atoms'
        // numbers are written through mapping. If a second product's atom 0 becomes merged atom 3,
        // its number goes to entry 3.
        _product_aam_array.expandFill(_all_products.vertexEnd(), 0);
        for (int v = product.vertexBegin(); v != product.vertexEnd(); v = product.vertexNext(v))
            _product_aam_array[mapping[v]] = _reaction.getAAM(i, v);
    }
    // Parities from coordinates: templates read without coordinates keep the
    // ones they were read with.
    if (BaseMolecule::hasCoord(_all_products))
        _all_products.cis_trans.build(nullptr);
}

int ReactionProductEnumerator::getProductCount() const
{
    // Resolving comes before the return because it works on _product_count itself; a value read
    // earlier could be out of date.
    _deferred_products.resolve(_smiles_array, _product_count);
    return _product_count;
}

const RedBlackStringMap<int, true>& ReactionProductEnumerator::getProductSmiles() const
{
    _deferred_products.resolve(_smiles_array, _product_count);
    return _smiles_array;
}

// Tube t is the mixed-radix reading of t over the reactants' monomer counts,
// the first reactant the fastest-changing digit.
void ReactionProductEnumerator::_buildTubesGrid()
{
    // Entry k lists the store indices of the k-th reactant's monomers. They are computed from the
    // counts alone, hence the need for one run per reactant in reaction order: counts 2 and 3 give
    // {0, 1} and {2, 3, 4}.
    POOLED_LOCAL(ObjArray<Array<int>>, digits);
    int n = 0;
    long long total = 1;
    for (int r = _reaction.reactantBegin(); r != _reaction.reactantEnd(); r = _reaction.reactantNext(r))
    {
        int count = getMonomersCount(r);
        Array<int>& run = digits.push();
        for (int k = 0; k < count; k++)
            run.push(n + k);
        n += count;
        total *= count;
        // Each combination is a tube held in memory.
        if (total > MAX_TUBES)
            throw Error("%lld monomer combinations are too many for the tube grid", total);
    }

    // The old grid is dropped only after the size check, so a throw leaves it in place. A reactant
    // without monomers makes total 0: no tube is built and the modulo below never sees a zero
    // count.
    _tubes_monomers.clear();
    for (long long t = 0; t < total; t++)
    {
        Array<int>& tube = _tubes_monomers.push();
        long long x = t;
        for (int k = 0; k < digits.size(); k++)
        {
            // With counts 2 and 3, t = 3 takes 3 % 2 = 1, which is monomer 1, then x = 1 and 1 % 3
            // = 1, which is monomer 3, so the tube is {1, 3}.
            int count = digits[k].size();
            tube.push(digits[k][(int)(x % count)]);
            x /= count;
        }
    }
}

} // namespace tarvic
