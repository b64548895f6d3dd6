// ReactionTransformation: the merged rule, the passes of the enumerator
// state in transformation mode, and the layout or wedges of the result.
#include "reaction_matching/reaction_transformation.h"

#include "base/obj_array.h"
#include "base/red_black_string_map.h"
#include "base/reusable_variables_pool.h"
#include "layout/molecule_layout.h"
#include "molecule/molecule.h"
#include "molecule/molecule_stereocenters.h"
#include "molecule/query_molecule.h"
#include "reaction/query_reaction.h"
#include "reaction_matching/reaction_enumerator_state.h"

namespace tarvic
{

namespace
{

const int ELEM_H = 1;

} // namespace

LOCAL_POOL_DEFINE(ReactionTransformation)

ReactionTransformation::ReactionTransformation()
    : aromaticity_options(AromaticityOptions::PLAIN), layout_flag(true), smart_layout(false), layout_orientation(0),
      cancellation(nullptr), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_merged_reaction), LOCAL_POOL_BIND(_cur_molecule),
      LOCAL_POOL_BIND(_mapping)
{
    _merged_reaction.clear();
    _cur_molecule.clear();
    _mapping.clear();
}

ReactionTransformation::~ReactionTransformation()
{
}

// Applies the rule to the molecule in place, pass after pass, and returns whether at least one
// pass succeeded. The molecule is rewritten from the working copy even when none did.
bool ReactionTransformation::transform(Molecule& molecule, QueryReaction& reaction, Array<int>* mapping)
{
    _generateMergedReaction(reaction);
    // Read now because the molecule is overwritten before the layout step needs the answer.
    bool had_coordinates = BaseMolecule::hasCoord(molecule);

    int reactant = _merged_reaction.reactantBegin();
    int product = _merged_reaction.productBegin();
    POOLED_LOCAL(QueryMolecule, cur_full_product);
    // Keeping the indices lets product_aam, which has one number per atom slot of the merged
    // product, serve this copy too.
    cur_full_product.clone_KeepIndices(_merged_reaction.getQueryMolecule(product), 0);
    Array<int>& product_aam = _merged_reaction.getAAMArray(product);

    ReactionEnumeratorState::ReactionMonomers cur_reaction_monomers;
    cur_reaction_monomers.addMonomer(reactant, molecule, 0, -1);
    RedBlackStringMap<int, true> cur_smiles_array;
    // No tube grid is built for a transformation; the state gets an empty one.
    ObjArray<Array<int>> cur_tubes_monomers;
    int product_count = 0;

    ReactionEnumeratorContext context;
    context.aromaticity_options = aromaticity_options;
    ReactionEnumeratorState state(context, _merged_reaction, cur_full_product, product_aam, cur_smiles_array,
                                  cur_reaction_monomers, product_count, cur_tubes_monomers);
    state.keep_duplicates = true;
    state.transform_mode = true;
    // The callback stores each product in _cur_molecule and its atom mapping in _mapping, reaching
    // them through userdata. That is how the result of one pass becomes the input of the next.
    state.product_proc = _product_proc;
    state.userdata = this;

    _cur_molecule.clear();
    _cur_molecule.clone(molecule, nullptr, nullptr, 0);
    _mapping.clear();
    POOLED_LOCAL(Array<int>, forbidden_atoms);
    // Sized and filled after the clone, because the entries go by the atom indices of
    // _cur_molecule. All start at zero.
    forbidden_atoms.clear_resize(_cur_molecule.vertexEnd());
    forbidden_atoms.zerofill();
    POOLED_LOCAL(Array<int>, original_hydrogens);
    // The hydrogens present before the first pass are listed here, since later passes change the
    // working molecule.
    for (int v = _cur_molecule.vertexBegin(); v != _cur_molecule.vertexEnd(); v = _cur_molecule.vertexNext(v))
        if (_cur_molecule.getAtomNumber(v) == ELEM_H)
            original_hydrogens.push(v);

    // One flag is handed to all passes and read after the last, to choose between a new layout and
    // fresh wedges.
    bool need_layout = false;
    bool transformed = false;
    // Each pass replaces _cur_molecule by its product; use counts bound the
    // number of passes.
    while (state.performSingleTransformation(_cur_molecule, _mapping, forbidden_atoms, original_hydrogens,
                                             need_layout))
        transformed = true;

    // The final fold may leave gaps: the copy numbers the atoms afresh.
    POOLED_LOCAL(Array<int>, renumbering);
    molecule.clone(_cur_molecule, nullptr, &renumbering, 0);
    // The mapping still holds indices of _cur_molecule. If its atoms are 0, 1 and 3 and the copy
    // numbers them 0, 1 and 2, a value of 3 becomes 2. Negative entries name no atom and cannot
    // index renumbering, so they stay.
    for (int k = 0; k < _mapping.size(); k++)
        if (_mapping[k] >= 0)
            _mapping[k] = renumbering[_mapping[k]];

    // A molecule that came without coordinates gets neither layout nor wedges. Otherwise, when a
    // layout is needed but layout_flag is off, the coordinates are cleared rather than left out of
    // step with the structure; when none is needed they stay and only the bond marks are made from
    // the stereocentres.
    if (had_coordinates)
    {
        if (need_layout)
        {
            if (layout_flag)
            {
                MoleculeLayout layout(molecule, smart_layout);
                layout.orientation = layout_orientation;
                layout.setCancellationHandler(cancellation);
                layout.make();
            }
            else
                molecule.clearXyz();
        }
        else
            molecule.stereocenters.markBonds();
    }

    // Copied last, so the caller's indices refer to the renumbered molecule.
    if (mapping != nullptr)
        mapping->copy(_mapping);
    return transformed;
}

// Transforms the molecules in order and stops at the first one the rule does not change: those
// before it stay transformed, those after it are untouched. An empty list gives true.
bool ReactionTransformation::transform(PtrArray<Molecule>& molecules, QueryReaction& reaction,
                                       ReusableObjArray<Array<int>>* mappings)
{
    // Checked before the loop, so a short list of mappings throws before a molecule is altered.
    // Extra mappings are left alone.
    if (mappings != nullptr && mappings->size() < molecules.size())
        throw Error("%d mappings given for %d molecules", mappings->size(), molecules.size());
    for (int i = 0; i < molecules.size(); i++)
        if (!transform(*molecules[i], reaction, mappings != nullptr ? &mappings->at(i) : nullptr))
            return false;
    return true;
}

// Rebuilds _merged_reaction on each call as one reactant and one product, whatever number of
// molecules the rule has on either side. Index-keeping clones hold the atoms in line with the
// mapping numbers copied after them.
void ReactionTransformation::_generateMergedReaction(QueryReaction& reaction)
{
    POOLED_LOCAL(QueryMolecule, merged_reactant);
    POOLED_LOCAL(QueryMolecule, merged_cur_monomer);
    POOLED_LOCAL(Array<int>, reactant_aam);
    POOLED_LOCAL(Array<int>, product_aam);
    _mergeReactionComponents(reaction, 1, merged_reactant, reactant_aam);
    _mergeReactionComponents(reaction, 2, merged_cur_monomer, product_aam);

    _merged_reaction.clear();
    int reactant = _merged_reaction.addReactant();
    int product = _merged_reaction.addProduct();
    _merged_reaction.getQueryMolecule(reactant).clone_KeepIndices(merged_reactant, 0);
    _merged_reaction.getQueryMolecule(product).clone_KeepIndices(merged_cur_monomer, 0);
    _merged_reaction.getAAMArray(reactant).copy(reactant_aam);
    _merged_reaction.getAAMArray(product).copy(product_aam);
}

void ReactionTransformation::_mergeReactionComponents(QueryReaction& reaction, int side, QueryMolecule& merged,
                                                      Array<int>& aam)
{
    merged.clear();
    aam.clear();
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
    {
        if (reaction.getSideType(i) != side)
            continue;
        QueryMolecule& part = reaction.getQueryMolecule(i);
        // One number per atom slot, so that the numbers line up with the
        // merged atoms.
        Array<int>& numbers = reaction.getAAMArray(i);
        // Slots past the end of the numbers get 0. A part with three slots and numbers 1, 2 adds
        // 1, 2, 0, so the next part starts at entry 3.
        for (int v = 0; v < part.vertexEnd(); v++)
            aam.push(v < numbers.size() ? numbers[v] : 0);
        merged.mergeWithMolecule(part, nullptr, 0);
    }
}

void ReactionTransformation::_product_proc(Molecule& product, Array<int>& /*monomers*/, Array<int>& mapping,
                                           void* userdata)
{
    ReactionTransformation& self = *static_cast<ReactionTransformation*>(userdata);
    self._mapping.copy(mapping);
    // The product must be a different object from _cur_molecule, which is emptied before the copy.
    self._cur_molecule.clear();
    self._cur_molecule.clone(product, nullptr, nullptr, 0);
}

} // namespace tarvic
