// The drawing made before a molfile or rxnfile is written from a structure
// without coordinates: when it is made, the wedges it gets and the double
// bonds it marks as of unknown configuration.
#include "layout/molfile_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "formats/canonical_smiles_saver.h"
#include "formats/molfile_loader.h"
#include "formats/molfile_saver.h"
#include "io/output.h"
#include "layout/molecule_layout.h"
#include "layout/tests/layout_fixtures.h"
#include "layout/tests/stereo_drawing_cases.h"
#include "molecule/molecule_arom.h"
#include "molecule/molecule_cis_trans.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

std::string canonical(Molecule& source)
{
    Molecule mol;
    mol.clone(source, nullptr, nullptr, 0);
    MoleculeAromatizer::aromatizeBondsFromKekule(mol, AromaticityOptions(AromaticityOptions::PLAIN));
    Array<char> out;
    ArrayOutput output(out);
    CanonicalSmilesSaver(output).saveMolecule(mol);
    return std::string(out.ptr(), out.size());
}

// The molfile of the drawing in the writer's mode, read back.
std::string readBack(Molecule& drawn, int mode)
{
    Array<char> out;
    ArrayOutput output(out);
    MolfileSaver saver(output);
    saver.mode = mode;
    saver.saveMolecule(drawn);
    BufferScanner scanner(out);
    Molecule back;
    MolfileLoader(scanner).loadMolecule(back);
    return canonical(back);
}

// Stereocentres and cis-trans bonds whose drawing does not state them.
int misstated(Molecule& mol)
{
    int count = 0;
    for (int pos = mol.stereocenters.begin(); pos != mol.stereocenters.end(); pos = mol.stereocenters.next(pos))
        count += mol.stereocenters.isDrawingReadable(mol.stereocenters.getAtomIndex(pos)) ? 0 : 1;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        count += mol.cis_trans.isDrawingReadable(e) ? 0 : 1;
    return count;
}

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

TEST(MolfileLayoutTest, DrawingStatesEveryConfiguration)
{
    for (const std::string& smiles : stereoDrawingCases())
    {
        SCOPED_TRACE(smiles);
        Molecule mol;
        loadSmiles(mol, smiles.c_str());
        std::string expected = canonical(mol);
        ASSERT_TRUE(MolfileLayout::drawStereo(mol));
        EXPECT_EQ(0, misstated(mol));
        EXPECT_EQ(expected, readBack(mol, MolfileSaver::MODE_2000));
        EXPECT_EQ(expected, readBack(mol, MolfileSaver::MODE_3000));
    }
}

// The regular polygon of the standard layout draws trans-cyclooctene cis:
// the drawing step counts it and draws the ring again.
TEST(MolfileLayoutTest, TransDoubleBondOfRegularPolygonIsRedrawn)
{
    Molecule mol;
    loadSmiles(mol, "C1CCC/C=C/CC1");
    {
        MoleculeLayout layout(mol, false);
        layout.make();
    }
    EXPECT_EQ(1, MolfileLayout::markDrawing(mol));
    EXPECT_EQ(1, misstated(mol));

    MolfileLayout::draw(mol);
    EXPECT_EQ(0, MolfileLayout::markDrawing(mol));
    EXPECT_EQ(0, misstated(mol));
}

// A molecule of a reaction drawn again is put back in the reaction's line.
TEST(MolfileLayoutTest, RedrawnMoleculeOfReactionIsArrangedAgain)
{
    Reaction rxn;
    {
        BufferScanner scanner("CO.CCO>>C1CCC/C=C/CC1");
        RSmilesLoader(scanner).loadReaction(rxn);
    }
    EXPECT_TRUE(MolfileLayout::drawStereo(rxn));
    std::vector<std::pair<float, float>> spans; // x range of each molecule, in line order
    auto span = [](BaseMolecule& mol) {
        float low = 1e9f, high = -1e9f;
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            low = std::min(low, mol.getAtomXyz(v).x);
            high = std::max(high, mol.getAtomXyz(v).x);
        }
        return std::make_pair(low, high);
    };
    for (int i = rxn.reactantBegin(); i != rxn.reactantEnd(); i = rxn.reactantNext(i))
        spans.push_back(span(rxn.getBaseMolecule(i)));
    for (int i = rxn.productBegin(); i != rxn.productEnd(); i = rxn.productNext(i))
        spans.push_back(span(rxn.getBaseMolecule(i)));
    ASSERT_EQ(3u, spans.size());
    for (size_t i = 1; i < spans.size(); i++)
        EXPECT_LT(spans[i - 1].second, spans[i].first);
    EXPECT_EQ(0, misstated(rxn.getMolecule(rxn.productBegin())));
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
