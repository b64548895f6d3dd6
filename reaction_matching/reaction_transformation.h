// ReactionTransformation: a query reaction used as a rewriting rule. All
// reactant templates are merged into one reactant and all product templates
// into one product; the rule is applied to a molecule again and again until
// it no longer matches, use counts per atom keeping it from running forever
// on the same atoms. A molecule that had coordinates is laid out again, or
// keeps them and gets new wedges when the rule keeps every atom, bond and
// stereo.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/ptr_array.h"
#include "base/reusable_obj_array.h"
#include "molecule/molecule_arom.h"

namespace tarvic
{

class CancellationHandler;
class Molecule;
class QueryMolecule;
class QueryReaction;

class ReactionTransformation
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Reaction transformation");

    ReactionTransformation();
    ~ReactionTransformation();

    // Rewrites the molecule in place; true when the rule applied at least
    // once. mapping, when given, receives per atom of the input molecule its
    // atom in the result (-1 for atoms that are gone).
    bool transform(Molecule& molecule, QueryReaction& reaction, Array<int>* mapping = nullptr);
    // Each molecule in list order, with entry i of mappings (which then holds
    // one entry per molecule); false at the first molecule the rule does not
    // transform, the later ones left untouched.
    bool transform(PtrArray<Molecule>& molecules, QueryReaction& reaction,
                   ReusableObjArray<Array<int>>* mappings = nullptr);

    AromaticityOptions aromaticity_options;
    // A transformed molecule that had coordinates and needs new ones is laid
    // out; when false its coordinates are cleared instead.
    bool layout_flag;
    bool smart_layout;
    // The layout's orientation option.
    int layout_orientation;
    // Handed to the layout (not owned, may be null).
    CancellationHandler* cancellation;

private:
    ReactionTransformation(const ReactionTransformation&) = delete;
    ReactionTransformation& operator=(const ReactionTransformation&) = delete;

    void _generateMergedReaction(QueryReaction& reaction);
    static void _mergeReactionComponents(QueryReaction& reaction, int side, QueryMolecule& merged, Array<int>& aam);
    static void _product_proc(Molecule& product, Array<int>& monomers, Array<int>& mapping, void* userdata);

    LOCAL_POOL_DECLARE();
    QueryReaction& _merged_reaction;
    Molecule& _cur_molecule;
    Array<int>& _mapping;
};

} // namespace tarvic
