// The reaction gross formula: sides, separators, catalysts and repeating
// units.
#include <gtest/gtest.h>

#include "molecule/molecule_sgroups.h"
#include "reaction/reaction_gross_formula.h"
#include "reaction/tests/reaction_test_util.h"

using namespace tarvic;
using namespace tarvic::reaction_test;

namespace
{

// The array starts with old text so that a formula appended to it, instead of replacing it, would
// fail the comparison. The string is built from the array's size, so a counted closing zero would
// fail it too.
std::string hill(BaseReaction& rxn, bool add_rsites = false)
{
    std::unique_ptr<ReactionGrossFormula::Units> units = ReactionGrossFormula::collect(rxn);
    Array<char> text;
    text.readString("old text", true);
    ReactionGrossFormula::toString_Hill(*units, text, add_rsites);
    return std::string(text.ptr() != nullptr ? text.ptr() : "", text.size());
}

} // namespace

TEST(ReactionGrossFormulaTest, Sides)
{
    struct Case
    {
        std::vector<const char*> reactants, products, catalysts;
        const char* formula;
    };
    // An empty side still keeps the separator, as in "C H4 > ". Only separate molecules are joined
    // by a plus: the salt is one molecule with two fragments and gives the single term "Cl Na", in
    // alphabetical order as it has no carbon.
    const Case cases[] = {
        {{"C", "O"}, {"CO"}, {}, "C H4 + H2 O > C H4 O"},
        {{"C", "O"}, {"CO"}, {"[Pt]", "ClCCl"}, "C H4 + H2 O > C H4 O"},
        {{"CCO"}, {"CC=O"}, {}, "C2 H6 O > C2 H4 O"},
        {{"C"}, {}, {}, "C H4 > "},
        {{}, {"O"}, {}, " > H2 O"},
        {{}, {}, {"N"}, " > "},
        {{"ClCl"}, {"[Na+].[Cl-]"}, {}, "Cl2 > Cl Na"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.formula);
        Reaction rxn;
        // Molecules are added in the reverse of the formula's order, so the sides must come from
        // the roles and not from the storage order.
        for (const char* text : c.catalysts)
            addMolecule(rxn, CATALYST, text);
        for (const char* text : c.products)
            addMolecule(rxn, PRODUCT, text);
        for (const char* text : c.reactants)
            addMolecule(rxn, REACTANT, text);
        EXPECT_EQ(c.formula, hill(rxn));
    }
}

TEST(ReactionGrossFormulaTest, RepeatingUnit)
{
    Reaction rxn;
    int idx = addMolecule(rxn, REACTANT, "CCCC");
    BaseMolecule& butane = rxn.getBaseMolecule(idx);
    RepeatingUnit& unit = static_cast<RepeatingUnit&>(butane.sgroups.getSGroup(butane.sgroups.addSGroup(SGroup::SG_TYPE_SRU)));
    // Atoms 1 and 2 are the two inner CH2 groups of butane. Their C2 H4 moves into the brackets,
    // and of C4 H10 the two end groups remain as C2 H6.
    unit.atoms.push(1);
    unit.atoms.push(2);
    unit.subscript.readString("n", true);
    EXPECT_EQ("C2 H6(C2 H4)n > ", hill(rxn));
}

TEST(ReactionGrossFormulaTest, QueryReaction)
{
    QueryReaction rxn;
    addQuery(rxn, REACTANT, "CC");
    addQuery(rxn, PRODUCT, "CO");
    // No implicit hydrogens are counted for query atoms: CC gives C2, where a plain molecule would
    // give C2 H6.
    EXPECT_EQ("C2 > C O", hill(rxn));
}
