// ReactionCdxmlSaver: a reaction as one CDXML page: the reactant and product
// fragments at their own coordinates, "+" signs between neighbours of a side,
// the arrow, a scheme step naming the molecules, the arrow and the atom map,
// and the name as a title. Catalysts are not drawn.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/obj_array.h"

namespace tarvic
{

class BaseMolecule;
class BaseReaction;
class MoleculeCdxmlSaver;
class Output;

class ReactionCdxmlSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "reaction CDXML saver");

    // The output must outlive the saver.
    explicit ReactionCdxmlSaver(Output& output);
    ~ReactionCdxmlSaver();

    ReactionCdxmlSaver(const ReactionCdxmlSaver&) = delete;
    ReactionCdxmlSaver& operator=(const ReactionCdxmlSaver&) = delete;

    // Writes the whole document; no terminating zero. On an error nothing
    // has been written.
    void saveReaction(BaseReaction& rxn);

private:
    // Numbers the reactants, the products and their atoms from 1 on; the
    // tables are indexed by molecule index and by atom index. Returns the
    // arrow id, the next free number.
    int _generateCdxmlObjIds(BaseReaction& rxn, Array<int>& reactant_ids, Array<int>& product_ids,
                             ObjArray<Array<int>>& atom_ids);
    void _addPlusses(BaseReaction& rxn, MoleculeCdxmlSaver& saver);
    void _addArrow(BaseReaction& rxn, MoleculeCdxmlSaver& saver, int arrow_id);
    void _addScheme(MoleculeCdxmlSaver& saver);
    void _addStep(BaseReaction& rxn, MoleculeCdxmlSaver& saver, const Array<int>& reactant_ids,
                  const Array<int>& product_ids, const ObjArray<Array<int>>& atom_ids, int arrow_id);
    void _closeScheme(MoleculeCdxmlSaver& saver);
    void _addTitle(BaseReaction& rxn, MoleculeCdxmlSaver& saver);

    Output& _output;
};

} // namespace tarvic
