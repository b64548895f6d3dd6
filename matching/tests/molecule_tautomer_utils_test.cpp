#include "matching/molecule_tautomer_utils.h"

#include <gtest/gtest.h>

#include <vector>

#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

TEST(MoleculeTautomerUtilsTest, ReplacementCountsAddMetalBondOrdersAndCharge)
{
    // Atom 0 is the counted atom; its metal neighbours follow.
    struct Case
    {
        int charge;
        std::vector<std::pair<int, int>> metals; // element, bond order
        int count;
    };
    const Case cases[] = {
        {0, {{11, 1}, {12, 2}}, 3},
        {-1, {{11, 1}, {12, 2}}, 4},
        {0, {{11, 4}}, 0},
        {2, {{11, 4}}, 2},
        {0, {{87, 1}, {29, 1}, {6, 2}}, 0}, // francium, copper, carbon
        {0, {{3, 1}, {55, 1}, {4, 1}, {56, 1}}, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        Molecule mol;
        mol.addAtom(8);
        mol.setAtomCharge(0, c.charge);
        for (const auto& metal : c.metals)
            mol.addBond(0, mol.addAtom(metal.first), metal.second);
        Array<int> counts;
        counts.push(99);
        MoleculeTautomerUtils::countHReplacements(mol, counts);
        ASSERT_EQ(mol.vertexEnd(), counts.size());
        EXPECT_EQ(c.count, counts[0]);
    }

    // A query atom without a charge constraint adds nothing for it.
    QueryMolecule query;
    BufferScanner scanner("[O][Na]");
    SmilesLoader loader(scanner);
    loader.loadSMARTS(query);
    Array<int> counts;
    MoleculeTautomerUtils::countHReplacements(query, counts);
    EXPECT_EQ(1, counts[0]);
}

TEST(MoleculeTautomerUtilsTest, HighlightChainsMarksConsecutiveChainAtoms)
{
    // A chain of five carbons: bonds 0-1, 1-2, 2-3, 3-4.
    Molecule mol;
    for (int i = 0; i < 5; i++)
        mol.addAtom(6);
    for (int i = 0; i < 4; i++)
        mol.addBond(i, i + 1, 1);

    struct Case
    {
        std::vector<int> chains;
        std::vector<bool> atoms, bonds;
    };
    const Case cases[] = {
        {{2, 3, 0, 0, 0}, {true, true, false, false, false}, {true, false, false, false}},
        {{2, 4, 0, 0, 0}, {true, true, false, false, false}, {false, false, false, false}},
        {{0, 0, 5, 4, 3}, {false, false, true, true, true}, {false, false, true, true}},
        {{0, 0, 0, 0, 0}, {false, false, false, false, false}, {false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.chains));
        mol.unhighlightAll();
        Array<int> chains;
        for (int n : c.chains)
            chains.push(n);
        MoleculeTautomerUtils::highlightChains(mol, mol, chains, nullptr);
        for (int a = 0; a < 5; a++)
            EXPECT_EQ(c.atoms[a], mol.isAtomHighlighted(a)) << "atom " << a;
        for (int b = 0; b < 4; b++)
            EXPECT_EQ(c.bonds[b], mol.isBondHighlighted(b)) << "bond " << b;
    }

    // With a map, mapped atoms and the bonds whose images are bonded in the
    // first molecule: the images of 3 and 4 are not bonded there.
    Molecule first;
    for (int i = 0; i < 4; i++)
        first.addAtom(6);
    first.addBond(0, 1, 1);
    first.addBond(1, 2, 1);
    const int map[] = {-1, -1, 0, 1, 3};
    Array<int> chains;
    for (int n : {2, 3, 0, 0, 0})
        chains.push(n);
    mol.unhighlightAll();
    MoleculeTautomerUtils::highlightChains(first, mol, chains, map);
    EXPECT_EQ((std::vector<bool>{true, true, true, true, true}),
              (std::vector<bool>{mol.isAtomHighlighted(0), mol.isAtomHighlighted(1), mol.isAtomHighlighted(2),
                                 mol.isAtomHighlighted(3), mol.isAtomHighlighted(4)}));
    EXPECT_EQ((std::vector<bool>{true, false, true, false}),
              (std::vector<bool>{mol.isBondHighlighted(0), mol.isBondHighlighted(1), mol.isBondHighlighted(2),
                                 mol.isBondHighlighted(3)}));
}

TEST(MoleculeTautomerUtilsTest, QueryBondsThatMayBeSingleStayUnhighlighted)
{
    // "~" is any bond: no fixed order, may be single.
    QueryMolecule query;
    BufferScanner scanner("C~C=C");
    SmilesLoader loader(scanner);
    loader.loadSMARTS(query);
    Array<int> chains;
    for (int n : {1, 2, 3})
        chains.push(n);
    MoleculeTautomerUtils::highlightChains(query, query, chains, nullptr);
    EXPECT_FALSE(query.isBondHighlighted(0));
    EXPECT_TRUE(query.isBondHighlighted(1));
}
