// The reaction model: roles and walks over pool indexes with gaps, the
// reaction marks reached by pool index, cloning, and the model's errors.
#include <gtest/gtest.h>

#include <functional>

#include "reaction/tests/reaction_test_util.h"

using namespace tarvic;
using namespace tarvic::reaction_test;

namespace
{

// Reactant, catalyst, product, reactant, at pool indexes 0 to 3.
void fillMixed(Reaction& rxn)
{
    // The catalyst comes second and the second reactant last, so pool order differs from role
    // order and a walk that confused the two would fail.
    addMolecule(rxn, REACTANT, "C");
    addMolecule(rxn, CATALYST, "O");
    addMolecule(rxn, PRODUCT, "CO");
    addMolecule(rxn, REACTANT, "N");
}

// With a drawing, so that wedges can be marked.
const char* const ALANINE_2D = "N[C@@H](C)C(=O)O |(0,1,;0,0,;-1,-0.5,;1,-0.5,;1,-1.5,;2,0,)|";

// Uses the range-based for loop, so the begin, end and increment of SideAuto are exercised as well
// as the explicit next calls.
std::vector<int> sideRange(SideAuto range)
{
    std::vector<int> out;
    for (int i : range)
        out.push_back(i);
    return out;
}

} // namespace

TEST(BaseReactionTest, WalksVisitRolesInPoolOrder)
{
    Reaction rxn;
    fillMixed(rxn);

    EXPECT_EQ(std::vector<int>({0, 1, 2, 3}), walk(rxn, rxn.begin(), [&](int i) { return rxn.next(i); }));
    EXPECT_EQ(std::vector<int>({0, 3}), sideRange(rxn.reactants));
    EXPECT_EQ(std::vector<int>({2}), sideRange(rxn.products));
    EXPECT_EQ(std::vector<int>({1}), sideRange(rxn.catalysts));
    // Side 5 has to visit reactants 0 and 3 and catalyst 1 in one pass, in pool order, and pass
    // over product 2.
    EXPECT_EQ(std::vector<int>({0, 1, 3}), walk(rxn, rxn.sideBegin(5), [&](int i) { return rxn.sideNext(5, i); }));
    EXPECT_EQ(std::vector<int>({2}), walk(rxn, rxn.productBegin(), [&](int i) { return rxn.productNext(i); }));
    EXPECT_EQ(4, rxn.count());
    EXPECT_EQ(2, rxn.reactantsCount());
    EXPECT_EQ(1, rxn.productsCount());
    EXPECT_EQ(1, rxn.catalystCount());
    EXPECT_EQ(CATALYST, rxn.getSideType(1));
    EXPECT_EQ(3, rxn.findMolecule(&rxn.getBaseMolecule(3)));
    // A molecule is found by its address, and this one was never added to the reaction, so the
    // answer is -1.
    Molecule stranger;
    EXPECT_EQ(-1, rxn.findMolecule(&stranger));
}

TEST(BaseReactionTest, RemoveLeavesAGapThatEveryWalkSkips)
{
    Reaction rxn;
    fillMixed(rxn);
    rxn.remove(1);

    // end() is the bound for pool indexes and stays at 4, while count() drops to 3. A loop from 0
    // to count() would hit the gap at 1 and miss molecule 3, so callers have to step with next().
    EXPECT_EQ(4, rxn.end());
    EXPECT_EQ(3, rxn.count());
    EXPECT_EQ(0, rxn.catalystCount());
    EXPECT_EQ(std::vector<int>({0, 2, 3}), walk(rxn, rxn.begin(), [&](int i) { return rxn.next(i); }));
    EXPECT_EQ(std::vector<int>(), sideRange(rxn.catalysts));
    EXPECT_EQ(std::vector<int>({0, 3}), walk(rxn, rxn.sideBegin(5), [&](int i) { return rxn.sideNext(5, i); }));
    EXPECT_EQ("pool: access to unused element 1", errorOf([&] { rxn.getBaseMolecule(1); }));
}

TEST(BaseReactionTest, EmptyReaction)
{
    Reaction rxn;
    EXPECT_EQ(rxn.begin(), rxn.end());
    EXPECT_EQ(0, rxn.count());
    EXPECT_EQ(std::vector<int>(), sideRange(rxn.reactants));
    EXPECT_EQ(std::vector<int>(), sideRange(rxn.products));
    EXPECT_EQ(std::vector<int>(), sideRange(rxn.catalysts));
    // With no molecule to lack coordinates, the answer is true.
    EXPECT_TRUE(BaseReaction::haveCoord(rxn));
}

TEST(BaseReactionTest, ClearEmptiesMoleculesNameAndCounts)
{
    Reaction rxn;
    fillMixed(rxn);
    rxn.name.readString("r", true);
    rxn.clear();
    EXPECT_EQ(0, rxn.end());
    EXPECT_EQ(0, rxn.name.size());
    EXPECT_EQ(0, rxn.reactantsCount() + rxn.productsCount() + rxn.catalystCount());
    // Indexes start again from 0 after clear(); had the old slots only been marked unused, the new
    // molecule might have come later in the pool.
    EXPECT_EQ(0, addMolecule(rxn, PRODUCT, "C"));
    EXPECT_EQ(PRODUCT, rxn.getSideType(0));
}

TEST(BaseReactionTest, HaveCoordNeedsEveryMolecule)
{
    Reaction rxn;
    addMolecule(rxn, REACTANT, "C");
    addMolecule(rxn, PRODUCT, "C");
    // Only the flag is set, and no atom is given a position: haveCoord goes by has_xyz and does
    // not look at the coordinates.
    rxn.getBaseMolecule(0).has_xyz = true;
    EXPECT_FALSE(BaseReaction::haveCoord(rxn));
    rxn.getBaseMolecule(1).has_xyz = true;
    EXPECT_TRUE(BaseReaction::haveCoord(rxn));
}

TEST(BaseReactionTest, MarksByPoolIndex)
{
    Reaction rxn;
    // Atom by atom the mapping numbers are 1, 2 in molecule 0 and 2, 1, 0 in molecule 1. The
    // crossed numbers make a mix-up of atom index and mapping number visible.
    addMolecule(rxn, REACTANT, "[CH3:1][OH:2]");
    addMolecule(rxn, PRODUCT, "[CH2:2]=[O:1].C");
    rxn.getInversionArray(0)[1] = 2;
    rxn.getReactingCenterArray(1)[0] = 4;

    EXPECT_EQ(2, rxn.getAAM(0, 1));
    EXPECT_EQ(2, rxn.getInversion(0, 1));
    EXPECT_EQ(4, rxn.getReactingCenter(1, 0));
    EXPECT_EQ(1, rxn.findAtomByAAM(1, 1));
    EXPECT_EQ(-1, rxn.findAtomByAAM(1, 7));
    // Number 0 is searched for like any other and finds the unmapped carbon, atom 2; an absent
    // number such as 7 gives -1.
    EXPECT_EQ(2, rxn.findAtomByAAM(1, 0));
    EXPECT_EQ(1, rxn.findAamNumber(&rxn.getBaseMolecule(1), 1));
    EXPECT_EQ(4, rxn.findReactingCenter(&rxn.getBaseMolecule(1), 0));
    EXPECT_EQ("array: invalid index 9 (size=2)", errorOf([&] { rxn.getAAM(0, 9); }));

    // Clearing the mapping reaches every molecule but leaves the other marks alone, as the
    // inversion read below shows.
    rxn.clearAAM();
    EXPECT_EQ(std::vector<int>({0, 0}), values(rxn.getAAMArray(0)));
    EXPECT_EQ(std::vector<int>({0, 0, 0}), values(rxn.getAAMArray(1)));
    EXPECT_EQ(2, rxn.getInversion(0, 1));
}

TEST(BaseReactionTest, Errors)
{
    Reaction rxn;
    addMolecule(rxn, REACTANT, "C");
    QueryReaction qrxn;
    Reaction other;
    addMolecule(other, REACTANT, "C");
    QueryMolecule query;
    loadSmarts("[C,N]", query);
    // A plain reaction accepts a query molecule by copy and keeps it a query molecule, so
    // getMolecule has to refuse this index while getBaseMolecule still serves it.
    int query_index = rxn.addReactantCopy(query, nullptr, nullptr);

    // The calls capture the reactions by reference and run only in the loop below, so everything
    // they use has to be declared before the table and live until the loop ends.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"side range of role 3", [&] { sideRange(SideAuto(rxn, 3)); },
         "iterator: Invalid BaseReaction side iterator type"},
        {"asQueryReaction of a Reaction", [&] { rxn.asQueryReaction(); },
         "reaction: asQueryReaction(): not a QueryReaction"},
        {"asReaction of a QueryReaction", [&] { qrxn.asReaction(); }, "reaction: asReaction(): not a Reaction"},
        {"dearomatize of an empty QueryReaction", [&] { qrxn.dearomatize(AromaticityOptions(AromaticityOptions::PLAIN)); },
         "reaction: Dearomatization not implemented"},
        {"getMolecule of a query copy", [&] { rxn.getMolecule(query_index); },
         "molecule: casting to molecule is invalid"},
        {"findAamNumber of another reaction's molecule", [&] { rxn.findAamNumber(&other.getBaseMolecule(0), 0); },
         "reaction: cannot find aam number"},
        {"findReactingCenter of another reaction's molecule",
         [&] { rxn.findReactingCenter(&other.getBaseMolecule(0), 0); }, "reaction: cannot find reacting center"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.message, errorOf(c.call));
    }
    EXPECT_TRUE(rxn.getBaseMolecule(query_index).isQueryMolecule());
}

TEST(BaseReactionTest, CloneRenumbersDenselyAndReportsMappings)
{
    Reaction source;
    addMolecule(source, REACTANT, "CCO");
    addMolecule(source, CATALYST, "O");
    addMolecule(source, PRODUCT, "[CH3:1][CH2:2][NH2:3]");
    // Leaves molecules at indexes 0 and 2, so the copy has to close the gap and move the product
    // from 2 to 1.
    source.remove(1);
    // A gap inside molecule 2 as well: its atom 1 goes.
    Molecule& product = source.getMolecule(2);
    product.removeAtom(0);
    source.name.readString("the reaction", true);

    Reaction copy;
    // Taken before the clone, to show at the end that cloning does not disturb the marks of the
    // source.
    std::vector<int> aam_before = values(source.getAAMArray(2));
    Array<int> mol_mapping;
    ObjArray<Array<int>> mappings, inv_mappings;
    copy.clone(source, &mol_mapping, &mappings, &inv_mappings);

    // Indexed by source molecule: 0 stays 0, the removed 1 maps to -1, and 2 becomes 1.
    EXPECT_EQ(std::vector<int>({0, -1, 1}), values(mol_mapping));
    EXPECT_EQ(std::vector<int>({0, 1}), walk(copy, copy.begin(), [&](int i) { return copy.next(i); }));
    EXPECT_EQ(REACTANT, copy.getSideType(0));
    EXPECT_EQ(PRODUCT, copy.getSideType(1));
    EXPECT_EQ(1, copy.reactantsCount());
    EXPECT_EQ(1, copy.productsCount());
    EXPECT_EQ(0, copy.catalystCount());
    // The two outputs are indexed differently. mappings goes by source molecule, so it has three
    // entries with an empty one for the gap; inv_mappings goes by molecule of the copy and has
    // two.
    ASSERT_EQ(3, mappings.size());
    EXPECT_EQ(std::vector<int>({0, 1, 2}), values(mappings[0]));
    EXPECT_EQ(std::vector<int>(), values(mappings[1]));
    // Copy atoms 0 and 1 come from source atoms 1 and 2. The inverse, tested below, gives -1 for
    // the removed atom 0, then 0 and 1.
    EXPECT_EQ(std::vector<int>({1, 2}), values(mappings[2]));
    ASSERT_EQ(2, inv_mappings.size());
    EXPECT_EQ(std::vector<int>({-1, 0, 1}), values(inv_mappings[1]));
    // The marks move with their atoms: mapping number 2 sat on source atom 1 and now sits on atom
    // 0.
    EXPECT_EQ(2, copy.getAAM(1, 0));
    EXPECT_EQ(3, copy.getAAM(1, 1));
    EXPECT_EQ(aam_before, values(source.getAAMArray(2)));
    EXPECT_STREQ("the reaction", copy.name.ptr());
}

TEST(BaseReactionTest, CloneWithoutOutputsAndOverAnOldReaction)
{
    Reaction source;
    addMolecule(source, PRODUCT, "CC");
    Reaction copy;
    // The old reaction holds more molecules than the source and has a name, so anything the clone
    // failed to clear would show up in the checks below.
    addMolecule(copy, REACTANT, "N");
    addMolecule(copy, REACTANT, "N");
    copy.name.readString("old", true);
    copy.clone(source, nullptr, nullptr, nullptr);
    EXPECT_EQ(1, copy.end());
    EXPECT_EQ(0, copy.reactantsCount());
    EXPECT_EQ(2, copy.getMolecule(0).vertexCount());
    EXPECT_EQ(0, copy.name.size());
}

// The pool grows several times while the copies are added; every copy's
// stereo holders must still belong to it afterwards.
TEST(BaseReactionTest, LargeCloneKeepsStereocentres)
{
    Reaction source;
    for (int i = 0; i < 20; i++)
        addMolecule(source, i % 3 == 0 ? PRODUCT : REACTANT, ALANINE_2D);
    Reaction copy;
    copy.clone(source, nullptr, nullptr, nullptr);
    ASSERT_EQ(20, copy.count());
    for (int i = copy.begin(); i != copy.end(); i = copy.next(i))
    {
        SCOPED_TRACE(i);
        Molecule& mol = copy.getMolecule(i);
        ASSERT_EQ(1, mol.stereocenters.size());
        // The source has no gaps, so a molecule has the same index in both reactions and can be
        // compared directly.
        EXPECT_EQ(source.getMolecule(i).stereocenters.getType(1), mol.stereocenters.getType(1));
        // Wedges copied along with the molecule are wiped first, so those counted below can only
        // come from markBonds() working on this copy.
        mol.clearBondDirections();
        mol.stereocenters.markBonds();
        int marked = 0;
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            marked += mol.getBondDirection(e) != 0;
        EXPECT_EQ(1, marked);
    }
}

TEST(BaseReactionTest, MarkStereocenterBondsReplacesWedges)
{
    Reaction rxn;
    addMolecule(rxn, REACTANT, ALANINE_2D);
    addMolecule(rxn, PRODUCT, "CC");
    Molecule& mol = rxn.getMolecule(0);
    // Every bond starts with a stale wavy mark. The method has to remove them all and then draw
    // the single wedge of the one stereocentre; adding the wedge alone would leave wavy bonds
    // behind.
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        mol.setBondDirection(e, BOND_EITHER);
    rxn.markStereocenterBonds();
    int wedges = 0, wavy = 0;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        wedges += mol.getBondDirection(e) == BOND_UP || mol.getBondDirection(e) == BOND_DOWN;
        wavy += mol.getBondDirection(e) == BOND_EITHER;
    }
    EXPECT_EQ(1, wedges);
    EXPECT_EQ(0, wavy);
}
