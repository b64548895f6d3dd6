// ReactionGrossFormula: molecule gross formulas of both sides joined.
#include "reaction/reaction_gross_formula.h"

#include "base/reusable_variables_pool.h"
#include "reaction/base_reaction.h"

namespace tarvic
{

std::unique_ptr<ReactionGrossFormula::Units> ReactionGrossFormula::collect(BaseReaction& reaction)
{
    std::unique_ptr<Units> units(new Units());
    _collectSide(reaction, REACTANT, units->first);
    _collectSide(reaction, PRODUCT, units->second);
    return units;
}

void ReactionGrossFormula::_collectSide(BaseReaction& reaction, int side, SideUnits& out)
{
    for (int i = reaction.sideBegin(side); i != reaction.sideEnd(); i = reaction.sideNext(side, i))
    {
        // The unique_ptr holds the units until add() has returned, so they are freed if it throws;
        // release() then leaves them to the side's array.
        std::unique_ptr<ObjArray<GrossFormulaUnit>> molecule = MoleculeGrossFormula::collect(reaction.getBaseMolecule(i));
        out.add(molecule.get());
        molecule.release();
    }
}

void ReactionGrossFormula::toString_Hill(const Units& units, Array<char>& text, bool add_rsites)
{
    text.clear();
    _writeSide(units.first, text, add_rsites);
    // Written even when a side has no molecules, so a reaction without products reads "C2H6O > ".
    text.appendString(" > ", false);
    _writeSide(units.second, text, add_rsites);
}

void ReactionGrossFormula::_writeSide(const SideUnits& side, Array<char>& text, bool add_rsites)
{
    POOLED_LOCAL(Array<char>, formula);
    for (int i = 0; i < side.size(); i++)
    {
        if (i > 0)
            text.appendString(" + ", false);
        MoleculeGrossFormula::toString_Hill(*side[i], formula, add_rsites);
        // The molecule formula ends with its terminating zero.
        int length = formula.size();
        // Trimmed so that no zero lands inside the joined text: "C2H6O" with its zero has size 6,
        // and 5 characters are appended.
        while (length > 0 && formula[length - 1] == 0)
            length--;
        // Takes an explicit length, because the zero is still in the buffer and only the count
        // leaves it out.
        text.concat(formula.ptr(), length);
    }
}

} // namespace tarvic
