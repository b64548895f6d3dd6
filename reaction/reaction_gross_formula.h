// ReactionGrossFormula: the gross formula of a reaction, each reactant's and
// product's molecular formula in Hill order on one line, the sides on either
// side of " > ". Catalysts have no place in it.
#pragma once

#include <memory>
#include <utility>

#include "base/array.h"
#include "base/obj_array.h"
#include "base/ptr_array.h"
#include "descriptors/molecule_gross_formula.h"

namespace tarvic
{

class BaseReaction;

class ReactionGrossFormula
{
public:
    // Per side, per molecule in side order, its gross-formula units.
    typedef PtrArray<ObjArray<GrossFormulaUnit>> SideUnits;
    // Reactants first, products second.
    typedef std::pair<SideUnits, SideUnits> Units;

    static std::unique_ptr<Units> collect(BaseReaction& reaction);
    // Clears text and writes "A + B > C + D" with each formula in Hill
    // order; no terminating zero.
    static void toString_Hill(const Units& units, Array<char>& text, bool add_rsites);

private:
    static void _collectSide(BaseReaction& reaction, int side, SideUnits& out);
    static void _writeSide(const SideUnits& side, Array<char>& text, bool add_rsites);
};

} // namespace tarvic
