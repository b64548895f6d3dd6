// The reaction layout: one line of reactants, plus and arrow spaces and
// products at one scale, every molecule centred on the line, catalysts left
// where their own layout put them, and kept drawings.
#include "layout/reaction_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/expect_error.h"
#include "layout/molecule_layout.h"
#include "layout/molecule_layout_graph_smart.h"
#include "layout/tests/layout_fixtures.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

void loadReaction(Reaction& reaction, const char* text)
{
    BufferScanner scanner(text);
    RSmilesLoader loader(scanner);
    loader.loadReaction(reaction);
}

struct Box
{
    float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
    explicit Box(BaseMolecule& mol)
    {
        for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
        {
            min_x = std::min(min_x, mol.getAtomXyz(a).x);
            max_x = std::max(max_x, mol.getAtomXyz(a).x);
            min_y = std::min(min_y, mol.getAtomXyz(a).y);
            max_y = std::max(max_y, mol.getAtomXyz(a).y);
        }
    }
    float middle_y() const
    {
        return (min_y + max_y) / 2;
    }
};

float averageBondLength(Reaction& reaction)
{
    float length = 0;
    int bonds = 0;
    for (int i = reaction.sideBegin(3); i != reaction.sideEnd(); i = reaction.sideNext(3, i))
    {
        length += Metalayout::getTotalMoleculeBondLength(reaction.getBaseMolecule(i));
        bonds += reaction.getBaseMolecule(i).edgeCount();
    }
    return length / (float)bonds;
}

TEST(ReactionLayout, OneLineOfReactantsArrowAndProducts)
{
    Reaction reaction;
    loadReaction(reaction, "CCO.O>>CC=O");
    ReactionLayout layout(reaction, false);
    layout.make();

    std::vector<int> order;
    for (int i = reaction.reactantBegin(); i != reaction.reactantEnd(); i = reaction.reactantNext(i))
        order.push_back(i);
    for (int i = reaction.productBegin(); i != reaction.productEnd(); i = reaction.productNext(i))
        order.push_back(i);
    ASSERT_EQ(3u, order.size());
    Box ethanol(reaction.getBaseMolecule(order[0]));
    Box water(reaction.getBaseMolecule(order[1]));
    Box acetaldehyde(reaction.getBaseMolecule(order[2]));

    // Water's box is one bond length square, its atom in the middle; the
    // boxes across a space stand 0.5 + 1 + 0.5 apart.
    float water_box_left = water.min_x - 0.5f, water_box_right = water.max_x + 0.5f;
    EXPECT_NEAR(2.f, water_box_left - ethanol.max_x, 1e-4);
    EXPECT_NEAR(2.f, acetaldehyde.min_x - water_box_right, 1e-4);
    EXPECT_NEAR(0.f, ethanol.min_x, 1e-4);

    EXPECT_NEAR(ethanol.middle_y(), water.middle_y(), 1e-4);
    EXPECT_NEAR(ethanol.middle_y(), acetaldehyde.middle_y(), 1e-4);
    EXPECT_NEAR(1.f, averageBondLength(reaction), 1e-4);
}

TEST(ReactionLayout, WithoutReactantsOrProductsTheLineStartsOrEndsAtTheArrow)
{
    Reaction no_reactants;
    loadReaction(no_reactants, ">>CC=O");
    ReactionLayout first(no_reactants, false);
    first.make();
    Box product(no_reactants.getBaseMolecule(no_reactants.productBegin()));
    // The arrow space and a gap come first.
    EXPECT_NEAR(1.f + 0.5f, product.min_x, 1e-4);

    Reaction no_products;
    loadReaction(no_products, "CCO>>");
    ReactionLayout second(no_products, false);
    second.make();
    Box reactant(no_products.getBaseMolecule(no_products.reactantBegin()));
    EXPECT_NEAR(0.f, reactant.min_x, 1e-4);
}

TEST(ReactionLayout, CatalystsAreLaidOutButStayOutOfTheLine)
{
    Reaction reaction;
    loadReaction(reaction, "CCO>CC(C)C>CC=O");
    ASSERT_EQ(1, reaction.catalystCount());
    ReactionLayout layout(reaction, false);
    layout.make();

    Molecule alone;
    loadSmiles(alone, "CC(C)C");
    MoleculeLayout own(alone, false);
    own.max_iterations = 0;
    own.make();
    BaseMolecule& catalyst = reaction.getBaseMolecule(reaction.catalystBegin());
    for (int a = catalyst.vertexBegin(); a != catalyst.vertexEnd(); a = catalyst.vertexNext(a))
    {
        EXPECT_EQ(alone.getAtomXyz(a).x, catalyst.getAtomXyz(a).x);
        EXPECT_EQ(alone.getAtomXyz(a).y, catalyst.getAtomXyz(a).y);
    }
}

TEST(ReactionLayout, KeptDrawingsAreOnlyScaledAndMoved)
{
    Reaction reaction;
    loadReaction(reaction, "CC(C)O>>CC(C)=O");
    // Drawings of their own, with bonds of 2.
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
    {
        MoleculeLayout own(reaction.getBaseMolecule(i), false);
        own.bond_length = 2.f;
        own.make();
    }
    BaseMolecule& reactant = reaction.getBaseMolecule(reaction.reactantBegin());
    std::vector<float> before;
    for (int a = 0; a < 4; a++)
        for (int b = a + 1; b < 4; b++)
        {
            const Vec3f& p = reactant.getAtomXyz(a);
            const Vec3f& q = reactant.getAtomXyz(b);
            before.push_back(Vec2f::dist(Vec2f(p.x, p.y), Vec2f(q.x, q.y)));
        }

    ReactionLayout layout(reaction, false);
    layout.keep_molecule_layouts = true;
    layout.make();
    size_t k = 0;
    for (int a = 0; a < 4; a++)
        for (int b = a + 1; b < 4; b++)
        {
            const Vec3f& p = reactant.getAtomXyz(a);
            const Vec3f& q = reactant.getAtomXyz(b);
            EXPECT_NEAR(before[k++] / 2, Vec2f::dist(Vec2f(p.x, p.y), Vec2f(q.x, q.y)), 1e-4);
        }
    EXPECT_NEAR(1.f, averageBondLength(reaction), 1e-4);
}

TEST(ReactionLayout, LayoutsRepeatAndErrorsPassThrough)
{
    std::string runs[2];
    for (std::string& run : runs)
    {
        Reaction reaction;
        loadReaction(reaction, "c1ccccc1C(=O)Cl.OCC>>c1ccccc1C(=O)OCC.Cl");
        ReactionLayout layout(reaction, false);
        layout.make();
        char text[64];
        for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
        {
            BaseMolecule& mol = reaction.getBaseMolecule(i);
            for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
            {
                snprintf(text, sizeof(text), "%a,%a;", (double)mol.getAtomXyz(a).x, (double)mol.getAtomXyz(a).y);
                run += text;
            }
        }
    }
    EXPECT_EQ(runs[0], runs[1]);

    Reaction reaction;
    loadReaction(reaction, "CCO>>CC=O");
    ReactionLayout zero(reaction, false);
    zero.bond_length = 0;
    EXPECT_TARVIC_ERROR(zero.make(), MoleculeLayoutGraphSimple::Error, "layout_graph: zero bond length");

    ReactionLayout smart(reaction, true);
    smart.bond_length = 0;
    EXPECT_TARVIC_ERROR(smart.make(), MoleculeLayoutGraphSmart::Error, "layout_graph_smart: zero bond length");
}

TEST(ReactionLayout, SmartModeDrawsAMacrocycleReaction)
{
    Reaction reaction;
    loadReaction(reaction, "C1CCCCCCCCCCCCCCC(=O)O1.OCC>>OCCCCCCCCCCCCCCCC(=O)OCC");
    ReactionLayout layout(reaction, true);
    layout.make();
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
    {
        BaseMolecule& mol = reaction.getBaseMolecule(i);
        for (int b = mol.edgeBegin(); b != mol.edgeEnd(); b = mol.edgeNext(b))
        {
            float length = Vec3f::dist(mol.getAtomXyz(mol.getEdge(b).beg), mol.getAtomXyz(mol.getEdge(b).end));
            EXPECT_GT(length, 0.75f) << i << " " << b;
            EXPECT_LT(length, 1.25f) << i << " " << b;
        }
    }
    EXPECT_NEAR(1.f, averageBondLength(reaction), 0.05);
}

} // namespace
} // namespace tarvic
