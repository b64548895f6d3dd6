// The reaction transformation: a rule applied to one molecule until it no
// longer matches, with the atom mapping, coordinates, layout and the list
// form.
#include "reaction_matching/reaction_transformation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "molecule/molecule.h"
#include "reaction/query_reaction.h"
#include "reaction_matching/tests/reaction_enumeration_fixture.h"

using namespace tarvic;
using namespace tarvic::reaction_enumeration_test;

namespace
{

const char* NITRO = "[N+:1](=[O:2])[O-:3]>>[N:1](=[O:2])=[O:3]";

std::vector<int> asVector(const Array<int>& array)
{
    return std::vector<int>(array.ptr(), array.ptr() + array.size());
}

void placeOnALine(Molecule& mol)
{
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        mol.setAtomXyz(v, 1.5f * v + 0.5f, 0.25f * v, 0);
}

} // namespace

TEST(ReactionTransformationTest, SimpleRuleKeepsAtomsAndMapsThem)
{
    QueryReaction rule;
    loadRule(NITRO, rule);
    Molecule mol;
    load("C[N+](=O)[O-]", mol);
    ReactionTransformation transformation;
    Array<int> mapping;
    ASSERT_TRUE(transformation.transform(mol, rule, &mapping));
    EXPECT_EQ(canonical("CN(=O)=O"), canonical(mol));
    std::vector<int> elements;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        elements.push_back(mol.getAtomNumber(v));
    EXPECT_EQ((std::vector<int>{7, 8, 8, 6}), elements);
    EXPECT_EQ((std::vector<int>{3, 0, 1, 2}), asVector(mapping));
}

TEST(ReactionTransformationTest, SimpleRuleKeepsCoordinatesWithoutLayout)
{
    QueryReaction rule;
    loadRule(NITRO, rule);
    Molecule mol, before;
    load("C[N+](=O)[O-]", mol);
    placeOnALine(mol);
    before.clone(mol, nullptr, nullptr, 0);
    ReactionTransformation transformation;
    Array<int> mapping;
    ASSERT_TRUE(transformation.transform(mol, rule, &mapping));
    for (int v = before.vertexBegin(); v != before.vertexEnd(); v = before.vertexNext(v))
    {
        const Vec3f& was = before.getAtomXyz(v);
        const Vec3f& now = mol.getAtomXyz(mapping[v]);
        EXPECT_FLOAT_EQ(was.x, now.x);
        EXPECT_FLOAT_EQ(was.y, now.y);
    }
}

TEST(ReactionTransformationTest, RuleMatchingNowhereChangesNothing)
{
    QueryReaction rule;
    loadRule(NITRO, rule);
    Molecule mol;
    load("[H]OCC", mol);
    ReactionTransformation transformation;
    Array<int> mapping;
    mapping.push(7);
    EXPECT_FALSE(transformation.transform(mol, rule, &mapping));
    EXPECT_EQ(0, mapping.size());
    EXPECT_EQ(4, mol.vertexCount()); // the input's explicit hydrogen stays
}

// A rule that adds atoms lays a molecule with coordinates out again, or
// clears them.
TEST(ReactionTransformationTest, RuleAddingAtomsLaysOutOrClears)
{
    const char* methylation = "[N+:1](=[O:2])[O-:3]>>[N+:1](=[O:2])[O:3]C";
    for (bool layout : {true, false})
    {
        SCOPED_TRACE(layout);
        QueryReaction rule;
        loadRule(methylation, rule);
        Molecule mol;
        load("C[N+](=O)[O-]", mol);
        placeOnALine(mol);
        ReactionTransformation transformation;
        transformation.layout_flag = layout;
        ASSERT_TRUE(transformation.transform(mol, rule));
        EXPECT_EQ(canonical("C[N+](=O)OC"), canonical(mol));
        EXPECT_EQ(layout, BaseMolecule::hasCoord(mol));
        if (layout)
        {
            // Laid out afresh: no longer the line the atoms were put on.
            bool moved = false;
            for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
                moved = moved || mol.getAtomXyz(v).y != 0.25f * v;
            EXPECT_TRUE(moved);
        }
    }
}

// Atoms made by the template are never matched again; the rule goes on
// while unused sites remain.
TEST(ReactionTransformationTest, RepeatsUntilNoSiteIsLeft)
{
    QueryReaction rule;
    loadRule("[O;H1:1]>>[O:1]C", rule);
    Molecule mol;
    load("OCCO", mol);
    Molecule input;
    input.clone(mol, nullptr, nullptr, 0);
    ReactionTransformation transformation;
    Array<int> mapping;
    ASSERT_TRUE(transformation.transform(mol, rule, &mapping));
    EXPECT_EQ(canonical("COCCOC"), canonical(mol));
    // After both passes every input atom points at its atom in the result.
    ASSERT_EQ(4, mapping.size());
    std::set<int> images;
    for (int v = 0; v < 4; v++)
    {
        ASSERT_GE(mapping[v], 0);
        EXPECT_EQ(input.getAtomNumber(v), mol.getAtomNumber(mapping[v]));
        images.insert(mapping[v]);
    }
    EXPECT_EQ(4u, images.size());
    EXPECT_EQ(-1, mol.findEdgeIndex(mapping[0], mapping[3]));
    EXPECT_NE(-1, mol.findEdgeIndex(mapping[0], mapping[1]));
}

// The list form takes owned molecules, which do not move while the list
// grows, so their stereo holders stay valid.
TEST(ReactionTransformationTest, ListFormKeepsStereoAndStopsAtTheFirstMiss)
{
    QueryReaction rule;
    loadRule("[C:1][OH:2]>>[C:1][Cl:2]", rule);
    PtrArray<Molecule> molecules;
    for (const char* smiles : {"OC[C@H](F)Cl", "OC/C=C/C", "CC"})
    {
        molecules.add(new Molecule());
        load(smiles, *molecules.top());
    }
    ReusableObjArray<Array<int>> mappings;
    for (int i = 0; i < molecules.size(); i++)
        mappings.push();
    ReactionTransformation transformation;
    EXPECT_FALSE(transformation.transform(molecules, rule, &mappings));
    EXPECT_EQ(canonical("ClC[C@H](F)Cl"), canonical(*molecules[0]));
    EXPECT_EQ(canonical("ClC/C=C/C"), canonical(*molecules[1]));
    EXPECT_EQ(canonical("CC"), canonical(*molecules[2]));
    EXPECT_EQ(5, mappings[0].size());

    PtrArray<Molecule> alcohols;
    for (const char* smiles : {"OCC", "OC"})
    {
        alcohols.add(new Molecule());
        load(smiles, *alcohols.top());
    }
    EXPECT_TRUE(transformation.transform(alcohols, rule));
}
