// The smart layout graph's ring placement and ring order: the ring described
// to the lattice (straight atoms, cis-trans codes, cleared parities of small
// rings), the stretches a drawn part touches a ring in, paths through a drawn
// part, and the order of vertices to grow the drawing from.
#include <gtest/gtest.h>

#include <vector>

#include "graph/filter.h"
#include "layout/molecule_layout_graph_smart.h"
#include "layout/molecule_layout_macrocycles_lattice.h"
#include "layout/tests/layout_fixtures.h"
#include "molecule/molecule_cis_trans.h"

namespace tarvic
{
namespace
{

using namespace layout_test;
using Cycle = MoleculeLayoutGraph::Cycle;

// A one-ring molecule's component graph cut from its whole graph, with the
// ring as the component's smallest ring.
struct RingMolecule
{
    Molecule mol;
    MoleculeLayoutGraphSmart whole;
    MoleculeLayoutGraphSmart ring_graph;
    Array<int> bonds;
    Cycle ring;

    explicit RingMolecule(const char* smiles)
    {
        loadSmiles(mol, smiles);
        whole.makeOnGraph(mol);
        for (int e = 0; e < mol.edgeEnd(); e++)
            bonds.push(e);
        whole.setMolecule(&mol, bonds.ptr());
        whole._calcMorganCodes();
        Filter all;
        all.initAll(whole.vertexEnd());
        ring_graph.makeLayoutSubgraph(whole, all);
        ring.copy(ring_graph.sssrEdges(0), ring_graph);
    }

    int ringBond(int p)
    {
        return ring_graph.edgeBond(ring.getEdge(p));
    }
};

TEST(SmartRingPlacement, SmallRingsLoseTheirCisTransParities)
{
    struct Case
    {
        const char* smiles;
        bool kept;
    };
    for (Case c : {Case{"C1C/C=C\\CC1", false}, Case{"C1CC/C=C\\CC1", true}, Case{"C1CCC/C=C/CC1", true}})
    {
        SCOPED_TRACE(c.smiles);
        RingMolecule ring(c.smiles);
        int stereo = -1;
        for (int p = 0; p < ring.ring.vertexCount(); p++)
            if (ring.mol.getBondOrder(ring.ringBond(p)) == 2)
                stereo = ring.ringBond(p);
        ASSERT_GE(stereo, 0);
        if (ring.mol.cis_trans.getParity(stereo) == 0)
            ring.mol.cis_trans.setParity(stereo, MoleculeCisTrans::CIS);
        ring.ring_graph._assignEveryCycle(ring.ring);
        EXPECT_EQ(c.kept, ring.mol.cis_trans.getParity(stereo) != 0);
        // Drawn and recorded as one layout component.
        for (int p = 0; p < ring.ring.vertexCount(); p++)
        {
            EXPECT_EQ(LAYOUT_SMART, ring.ring_graph.getVertexType(ring.ring.getVertex(p)));
            EXPECT_EQ(0, ring.ring_graph._edge_layout_component[ring.ring.getEdge(p)]);
        }
        EXPECT_EQ(1, ring.ring_graph._layout_component_count);
    }
}

TEST(SmartRingPlacement, StraightAtomsAndCisTransCodes)
{
    struct Case
    {
        const char* smiles;
        int straight; // ring atoms with collinear ring bonds
    };
    // 2 + 2 (an allene atom) and 3 + 1 (both ends of a triple bond) make an
    // atom straight; 1 + 2 does not.
    const Case cases[] = {{"C1=C=CCCCCCCC1", 1}, {"C1#CCCCCCCCC1", 2}, {"C1=CCCCCCCCC1", 0}, {"C1CCCCCCCCC1", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        RingMolecule ring(c.smiles);
        int n = ring.ring.vertexCount();
        MoleculeLayoutMacrocyclesLattice lattice(n);
        ring.ring_graph._describeRingToLattice(ring.ring, lattice);
        int straight = 0;
        for (int p = 0; p < n; p++)
            straight += lattice.getVertexStereo(p) ? 0 : 1;
        EXPECT_EQ(c.straight, straight);
    }

    // A stereo bond of a 10-ring: the ring continuing on the same side of it
    // is code 1, on opposite sides 2; nothing drawn and no stereo: 0.
    for (const char* smiles : {"C1CCCC/C=C\\CCC1", "C1CCCC/C=C/CCC1"})
    {
        SCOPED_TRACE(smiles);
        RingMolecule ring(smiles);
        int n = ring.ring.vertexCount();
        MoleculeLayoutMacrocyclesLattice lattice(n);
        ring.ring_graph._describeRingToLattice(ring.ring, lattice);
        for (int p = 0; p < n; p++)
        {
            int bond = ring.ringBond(p);
            int parity = ring.mol.cis_trans.getParity(bond);
            int expected = parity == 0 ? 0 : (parity == MoleculeCisTrans::CIS ? 1 : 2);
            EXPECT_EQ(expected, lattice.edge_stereo[p]) << p;
        }
    }
}

TEST(SmartRingPlacement, TouchesPathsAndVertexOrder)
{
    // A hand-drawn 8-ring whose edges 0-1 and 4-5 belong to layout
    // component 0: two stretches, so the component separates the ring.
    MoleculeLayoutGraphSmart graph;
    drawGraph(graph, regularPolygon(8), ringEdges(8));
    graph._edge_layout_component.clear_resize(graph.edgeEnd());
    graph._edge_layout_component.fffill();
    graph._edge_layout_component[graph.findEdgeIndex(0, 1)] = 0;
    graph._edge_layout_component[graph.findEdgeIndex(4, 5)] = 0;
    graph._layout_component_count = 1;
    Array<int> vertices, edges;
    for (int i = 0; i < 8; i++)
    {
        vertices.push(i);
        edges.push(graph.findEdgeIndex(i, (i + 1) % 8));
    }
    Cycle ring(vertices, edges);

    Array<MoleculeLayoutGraphSmart::interval> intervals;
    EXPECT_EQ(0, graph._search_separated_component(ring, intervals));
    ASSERT_EQ(2, intervals.size());
    EXPECT_EQ(1, intervals[0].left);
    EXPECT_EQ(4, intervals[0].right);
    EXPECT_EQ(5, intervals[1].left);
    EXPECT_EQ(0, intervals[1].right);

    // Out of range: the list is left as it was.
    for (int c : {-1, 1})
    {
        graph._get_toches_to_component(ring, c, intervals);
        EXPECT_EQ(2, intervals.size());
    }
    // One stretch does not separate.
    graph._edge_layout_component[graph.findEdgeIndex(4, 5)] = -1;
    graph._edge_layout_component[graph.findEdgeIndex(1, 2)] = 0;
    EXPECT_EQ(-1, graph._search_separated_component(ring, intervals));
    EXPECT_EQ(1, intervals.size());

    Array<int> path;
    EXPECT_TRUE(graph._search_path(3, 3, path, 0));
    ASSERT_EQ(1, path.size());
    EXPECT_EQ(3, path[0]);
    path.clear();
    EXPECT_TRUE(graph._search_path(0, 2, path, 0));
    ASSERT_EQ(3, path.size());
    EXPECT_EQ(0, path[0]);
    EXPECT_EQ(1, path[1]);
    EXPECT_EQ(2, path[2]);
    path.clear();
    EXPECT_FALSE(graph._search_path(0, 5, path, 0));
    EXPECT_EQ(0, path.size());

    // Non-ring vertices first, then ascending Morgan code.
    for (int v = 0; v < 8; v++)
    {
        graph.setVertexMorganCode(v, 100 - 10 * v);
        graph.setVertexCyclic(v, v % 2 == 0);
    }
    Array<int> order;
    for (int v = 0; v < 8; v++)
        order.push(v);
    order.qsort(MoleculeLayoutGraphSmart::_vertex_cmp, &graph);
    const int expected[] = {7, 5, 3, 1, 6, 4, 2, 0};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(expected[i], order[i]) << i;
}

} // namespace
} // namespace tarvic
