// QueryReaction: the reaction of query molecules, with ignorable-mapping
// flags per atom and the reordered copy that reaction substructure search
// starts from.
#pragma once

#include "reaction/base_reaction.h"

namespace tarvic
{

class QueryMolecule;

class QueryReaction : public BaseReaction
{
public:
    QueryReaction();
    ~QueryReaction() override;

    BaseReaction* neu() override;
    void clear() override;

    // True when some molecule changed; every molecule is processed.
    bool aromatize(const AromaticityOptions& options) override;
    // Always refused: queries have no Kekule form to restore.
    bool dearomatize(const AromaticityOptions& options) override;

    QueryReaction& asQueryReaction() override;
    bool isQueryReaction() override;

    QueryMolecule& getQueryMolecule(int idx);

    int getExactChange(int idx, int atom);
    Array<int>& getExactChangeArray(int idx);
    // A nonzero flag lets the matcher disregard the atom's mapping number.
    int getIgnorableAAM(int idx, int atom);
    Array<int>& getIgnorableAAMArray(int idx);

    void optimize();

    // Rebuilds this reaction as a copy of other whose atoms are reordered so
    // that the matcher starts from the most constraining ones; the marks
    // travel with their atoms and bonds, the name and the ignorable flags do
    // not.
    void makeTransposedForSubstructure(QueryReaction& other);

protected:
    int _addBaseMolecule(int side) override;
    void _addedBaseMolecule(int idx, int side, BaseMolecule& mol) override;
    void _clone(BaseReaction& other, int index, int i, ObjArray<Array<int>>* mol_mappings) override;

    // The atoms of molecule idx in search order.
    void _transposeMoleculeForSubstructure(int idx, Array<int>& transposition);

    struct _SortingContext
    {
        _SortingContext(QueryMolecule& mol_, Array<int>& weights_) : mol(mol_), weights(weights_)
        {
        }
        QueryMolecule& mol;
        Array<int>& weights;
    };

    static int _compare(int& a, int& b, void* context);

    ObjArray<Array<int>> _ignorableAAM;
};

} // namespace tarvic
