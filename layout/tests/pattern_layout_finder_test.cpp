// The smart layout's template library: loading once from several threads,
// every template found on its own skeleton, the named skeletons drawn from
// their templates, atom and bond tests against the molecule behind a
// component cut from a molecule of several components.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "graph/biconnected_decomposer.h"
#include "graph/filter.h"
#include "layout/pattern_layout_finder.h"
#include "layout/tests/layout_fixtures.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

const char* ADAMANTANE = "C1C2CC3CC1CC(C2)C3";

// A molecule's whole layout graph, pointed at the molecule.
struct WholeGraph
{
    Molecule mol;
    MoleculeLayoutGraphSmart graph;
    Array<int> identity;

    explicit WholeGraph(const char* smiles)
    {
        loadSmiles(mol, smiles);
        build();
    }

    void build()
    {
        graph.makeOnGraph(mol);
        identity.clear();
        for (int e = 0; e < mol.edgeEnd(); e++)
            identity.push(e);
        graph.setMolecule(&mol, identity.ptr());
    }
};

// The molecule on a template's skeleton: its elements, its single and
// double bonds, any bond as the given order.
void buildOnTemplate(Molecule& mol, const QueryMolecule& query, int any_order)
{
    QueryMolecule& q = const_cast<QueryMolecule&>(query);
    mol.clear();
    for (int a = q.vertexBegin(); a != q.vertexEnd(); a = q.vertexNext(a))
        mol.addAtom(q.getAtomNumber(a));
    for (int b = q.edgeBegin(); b != q.edgeEnd(); b = q.edgeNext(b))
    {
        int order = q.getBondOrder(b);
        const Edge& edge = q.getEdge(b);
        mol.addBond(edge.beg, edge.end, order > 0 ? order : any_order);
    }
}

std::vector<std::pair<float, float>> sortedPositions(const MoleculeLayoutGraph& graph)
{
    std::vector<std::pair<float, float>> points;
    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        points.push_back({graph.getPos(v).x, graph.getPos(v).y});
    std::sort(points.begin(), points.end());
    return points;
}

// The template's drawing moved so that its atom 0 lies at the origin.
std::vector<std::pair<float, float>> templateDrawing(const char* name)
{
    for (int i = 0; i < PatternLayoutFinder::_patternCount(); i++)
    {
        const PatternLayoutSmart& pattern = PatternLayoutFinder::_pattern(i);
        QueryMolecule& q = const_cast<QueryMolecule&>(pattern.template_molecule);
        if (std::string(q.name.ptr()) != name)
            continue;
        const MoleculeLayoutGraph& graph = pattern.template_graph;
        std::vector<std::pair<float, float>> points;
        Vec2f origin = graph.getPos(0);
        for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
            points.push_back({graph.getPos(v).x - origin.x, graph.getPos(v).y - origin.y});
        std::sort(points.begin(), points.end());
        return points;
    }
    ADD_FAILURE() << "no template " << name;
    return {};
}

void expectAllTypes(const MoleculeLayoutGraph& graph, int type)
{
    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        EXPECT_EQ(type, graph.getVertexType(v)) << "vertex " << v;
    for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
        EXPECT_EQ(type, graph.getEdgeType(e)) << "edge " << e;
}

// First in this file: the library may not have been loaded by this process.
TEST(PatternLayoutFinder, LoadsOnceFromTwoThreads)
{
    const PatternLayoutSmart* first[2] = {nullptr, nullptr};
    int counts[2] = {0, 0};
    auto run = [&](int k) {
        WholeGraph benzene("C1CCCCC1");
        PatternLayoutFinder::tryToFindPattern(benzene.graph);
        counts[k] = PatternLayoutFinder::_patternCount();
        first[k] = &PatternLayoutFinder::_pattern(0);
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    EXPECT_EQ(34, counts[0]);
    EXPECT_EQ(34, counts[1]);
    EXPECT_EQ(first[0], first[1]);
    EXPECT_EQ(first[0], &PatternLayoutFinder::_pattern(0));
}

TEST(PatternLayoutFinder, EveryTemplateFitsItsSkeleton)
{
    PatternLayoutFinder::_initPatterns();
    ASSERT_EQ(34, PatternLayoutFinder::_patternCount());
    for (int i = 0; i < PatternLayoutFinder::_patternCount(); i++)
    {
        const PatternLayoutSmart& pattern = PatternLayoutFinder::_pattern(i);
        SCOPED_TRACE(const_cast<QueryMolecule&>(pattern.template_molecule).name.ptr());
        WholeGraph skeleton("C");
        buildOnTemplate(skeleton.mol, pattern.template_molecule, 1);
        skeleton.build();
        EXPECT_TRUE(PatternLayoutFinder::tryToFindPattern(skeleton.graph));
        expectAllTypes(skeleton.graph, LAYOUT_SMART);
        EXPECT_EQ(skeleton.graph.vertexBegin(), skeleton.graph.getFirstVertexIdx());
    }
}

TEST(PatternLayoutFinder, NamedSkeletons)
{
    struct Case
    {
        const char* smiles;
        const char* template_name; // null: no template
    };
    const Case cases[] = {
        {ADAMANTANE, "adamantane.mol"},
        // One nitrogen passes the count and Morgan filters, not the atoms.
        {"C1C2CC3CC1NC(C2)C3", nullptr},
        {"C12C3C4C1C5C2C3C45", "cube.mol"},
        {"C1COCCOCCOCCOCCOCCO1", "18-Crown-6"},
        // The same ring with one oxygen moved along it.
        {"O1CCOCCOCCOCCOCOCCC1", nullptr},
        {"C1COCCOCCOCCO1", "12-Crown-4"},
        {"C1CCOCCOCCOCCO1", "13-Crown-4"},
        {"c1ccccc1", nullptr},
        {"C1CC2CCC1C2", "aw00196.mol"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        WholeGraph whole(c.smiles);
        for (int v = whole.graph.vertexBegin(); v != whole.graph.vertexEnd(); v = whole.graph.vertexNext(v))
        {
            whole.graph.getPos(v).set((float)v, 0.5f);
            whole.graph.setVertexType(v, LAYOUT_INSIDE);
        }
        std::vector<std::pair<float, float>> before = sortedPositions(whole.graph);
        bool found = PatternLayoutFinder::tryToFindPattern(whole.graph);
        EXPECT_NE(0, whole.graph.getMorganCode());
        if (c.template_name == nullptr)
        {
            EXPECT_FALSE(found);
            EXPECT_EQ(before, sortedPositions(whole.graph));
            for (int v = whole.graph.vertexBegin(); v != whole.graph.vertexEnd(); v = whole.graph.vertexNext(v))
                EXPECT_EQ(LAYOUT_INSIDE, whole.graph.getVertexType(v));
            continue;
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(templateDrawing(c.template_name), sortedPositions(whole.graph));
        expectAllTypes(whole.graph, LAYOUT_SMART);
    }
}

TEST(PatternLayoutFinder, AnyBondsMatchEveryOrder)
{
    PatternLayoutFinder::_initPatterns();
    for (int i = 0; i < PatternLayoutFinder::_patternCount(); i++)
    {
        const PatternLayoutSmart& pattern = PatternLayoutFinder::_pattern(i);
        QueryMolecule& q = const_cast<QueryMolecule&>(pattern.template_molecule);
        if (std::string(q.name.ptr()) != "cube.mol")
            continue;
        for (int order : {1, 2, 4})
        {
            SCOPED_TRACE(order);
            WholeGraph cube("C");
            buildOnTemplate(cube.mol, q, 1);
            // Every other bond of the cube gets the order.
            for (int b = cube.mol.edgeBegin(); b != cube.mol.edgeEnd(); b = cube.mol.edgeNext(b))
                if (b % 2 == 0)
                    cube.mol.setBondOrder(b, order, false);
            cube.build();
            EXPECT_TRUE(PatternLayoutFinder::tryToFindPattern(cube.graph));
            EXPECT_EQ(templateDrawing("cube.mol"), sortedPositions(cube.graph));
        }
    }
}

// A biconnected component cut, through the graph of its connected
// component, from a molecule of two components: its atoms and bonds are
// looked up in the molecule, not by the component graph's indices.
TEST(PatternLayoutFinder, ComponentOfASecondConnectedComponent)
{
    for (const char* smiles : {"CC.C1C2CC3CC1CC(C2)C3", "OO.C1C2CC3CC1CC(C2)C3", "C=C.C1C2CC3CC1CC(C2)C3"})
    {
        SCOPED_TRACE(smiles);
        WholeGraph whole(smiles);
        // The edge mapping of a layout of several components: the whole
        // graph's edges to the molecule's bonds.
        Array<int> mapping;
        for (int e = 0; e < whole.graph.edgeEnd(); e++)
            mapping.push(whole.graph.getEdgeExtIdx(e));

        const Array<int>& decomposition = whole.graph.getDecomposition();
        Filter second(decomposition.ptr(), Filter::EQ, decomposition[2]);
        MoleculeLayoutGraphSmart component;
        component.makeLayoutSubgraph(whole.graph, second);
        component.setMolecule(&whole.mol, mapping.ptr());

        BiconnectedDecomposer decomposer(component);
        ASSERT_EQ(1, decomposer.decompose());
        Filter all;
        decomposer.getComponent(0, all);
        MoleculeLayoutGraphSmart cage;
        cage.makeLayoutSubgraph(component, all);
        EXPECT_TRUE(PatternLayoutFinder::tryToFindPattern(cage));
        EXPECT_EQ(templateDrawing("adamantane.mol"), sortedPositions(cage));
    }
}

} // namespace
} // namespace tarvic
