// The drawing made before a molfile or rxnfile is written from a structure
// without coordinates: when it is made, the wedges it gets and the double
// bonds it marks as of unknown configuration.
#include "layout/molfile_layout.h"

#include <gtest/gtest.h>

#include "layout/tests/layout_fixtures.h"
#include "molecule/molecule_cis_trans.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

int wedges(BaseMolecule& mol)
{
    int count = 0;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.getBondDirection(e) != 0)
            count++;
    return count;
}

TEST(MolfileLayoutTest, OnlyStereoWithoutCoordinatesIsDrawn)
{
    struct Case
    {
        const char* smiles;
        bool drawn;
    };
    const Case cases[] = {
        {"CCO", false},
        {"CC=NO", false},
        {"C[C@@H](O)CC", true},
        {"C/C=C/C", true},
        {"CC=[C@]=CC", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        loadSmiles(mol, c.smiles);
        EXPECT_EQ(c.drawn, MolfileLayout::drawStereo(mol));
        EXPECT_EQ(c.drawn, BaseMolecule::hasCoord(mol));
    }

    // A drawing already made is kept.
    Molecule drawn;
    loadSmiles(drawn, "C[C@@H](O)CC");
    MolfileLayout::draw(drawn);
    Vec3f before = drawn.getAtomXyz(0);
    EXPECT_FALSE(MolfileLayout::drawStereo(drawn));
    EXPECT_EQ(before.x, drawn.getAtomXyz(0).x);
    EXPECT_EQ(1, wedges(drawn));
}

TEST(MolfileLayoutTest, UndefinedDoubleBondsAreMarked)
{
    struct Case
    {
        const char* smiles;
        int beg, end; // the double bond
        bool marked;
    };
    const Case cases[] = {
        {"CC=NO", 1, 2, true},
        {"C/C=C/C", 1, 2, false},
        {"CC=CC", 1, 2, true},
        // One end without a substituent to place.
        {"CC(C)=C", 1, 3, false},
        // A small ring fixes the configuration, a large one does not.
        {"C1CC=CCC1", 2, 3, false},
        {"C1CCCC=CCCC1", 4, 5, true},
        // A chelate ring is small only through its metal, which identifier
        // programs cut off.
        {"CC1=N[Cu]OC1", 1, 2, true},
        // Not only carbon, nitrogen, silicon and germanium.
        {"c1ccccc1[As]=[As]c1ccccc1", 6, 7, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        loadSmiles(mol, c.smiles);
        MolfileLayout::draw(mol);
        int bond = mol.findEdgeIndex(c.beg, c.end);
        ASSERT_NE(-1, bond);
        EXPECT_EQ(c.marked, mol.cis_trans.isIgnored(bond));
    }
}

TEST(MolfileLayoutTest, ReactionIsDrawnWholeForOneMoleculeWithStereo)
{
    Reaction plain;
    {
        BufferScanner scanner("CCO>>CC=O");
        RSmilesLoader(scanner).loadReaction(plain);
    }
    EXPECT_FALSE(MolfileLayout::drawStereo(plain));

    Reaction rxn;
    {
        BufferScanner scanner("CC=NO.C[C@@H](N)O>>CC=O");
        RSmilesLoader(scanner).loadReaction(rxn);
    }
    EXPECT_TRUE(MolfileLayout::drawStereo(rxn));
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
        EXPECT_TRUE(BaseMolecule::hasCoord(rxn.getMolecule(i)));
    EXPECT_TRUE(rxn.getMolecule(rxn.begin()).cis_trans.isIgnored(1));
}

} // namespace
} // namespace tarvic
