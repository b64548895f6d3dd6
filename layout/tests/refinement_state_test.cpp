// Refinement: candidate drawings and their moves and measures, contact
// removal, the orientation turn and the repair of crossing terminal bonds.
#include "layout/refinement_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/tests/expect_error.h"
#include "graph/biconnected_decomposer.h"
#include "graph/filter.h"
#include "layout/tests/layout_fixtures.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

// A filter that accepts the listed vertices (they stay).
struct Staying
{
    // The array is a member beside the filter, because init is handed its memory by pointer; a
    // local array in the constructor would be gone before a move uses the filter.
    Array<int> marks;
    Filter filter;

    // Marks has one entry per vertex, 1 for the ones that stay and 0 for the rest, and the filter
    // passes entries equal to 1. Indices in `stay` must be below `count`; a repeated one changes
    // nothing.
    Staying(int count, std::vector<int> stay)
    {
        marks.clear_resize(count);
        marks.zerofill();
        for (int v : stay)
            marks[v] = 1;
        filter.init(marks.ptr(), Filter::EQ, 1);
    }
};

// Two vertices give one pair, so the energy is that pair's term. At 0.5 apart it is 1 / 0.25 = 4,
// but at 0.005 the same rule would give 40000, not the expected 5000000, so near-coincident pairs
// are costed by a separate rule.
TEST(RefinementState, EnergyOfCoincidentAndDistantPairs)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0}, {0.005f, 0}}, {{0, 1}});
    RefinementState state(graph);
    state.copyFromGraph();
    state.calcEnergy();
    EXPECT_DOUBLE_EQ(5000000.0, state.energy);

    // The state measures positions of its own, so every edit of the graph has to be followed by
    // copyFromGraph before the next measure.
    graph.getPos(1).set(0.5f, 0);
    state.copyFromGraph();
    state.calcEnergy();
    EXPECT_NEAR(4.0, state.energy, 1e-6);

    // The measure is the squared distance: 0.5 * 0.5 = 0.25.
    state.calcDistance(0, 1);
    EXPECT_FLOAT_EQ(0.25f, state.dist);
    graph.getPos(1).set(0.5f, 2);
    state.copyFromGraph();
    state.calcHeight();
    EXPECT_FLOAT_EQ(2.f, state.height);
}

TEST(RefinementState, BranchMoves)
{
    // A path 0-1-2-3 along the x axis with 3 lifted.
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}, {{0, 1}, {1, 2}, {2, 3}});
    RefinementState from(graph), to(graph);
    from.copyFromGraph();
    Staying stay(4, {0, 1});

    // Reflection across the line 1-2: 2 lies on it and keeps its place.
    to.flipBranch(stay.filter, from, 1, 2);
    EXPECT_FLOAT_EQ(2.f, to.positions()[2].x);
    EXPECT_FLOAT_EQ(0.f, to.positions()[2].y);
    EXPECT_FLOAT_EQ(3.f, to.positions()[3].x);
    EXPECT_FLOAT_EQ(-1.f, to.positions()[3].y);
    EXPECT_FLOAT_EQ(0.f, to.positions()[0].x);

    // Turns by 10 and -10 degrees both start from the source.
    RefinementState plus(graph), minus(graph);
    // The angle is in degrees and positive is counterclockwise: vertex 2 sits one unit right of
    // the pivot 1, so its y becomes sin 10, about 0.174, and -0.174 for the opposite turn.
    plus.rotateBranch(stay.filter, from, 1, 10);
    minus.rotateBranch(stay.filter, from, 1, -10);
    EXPECT_NEAR(sinf(10 * 3.1415927f / 180), plus.positions()[2].y, 1e-6);
    EXPECT_NEAR(-sinf(10 * 3.1415927f / 180), minus.positions()[2].y, 1e-6);

    // The pull shortens the edge between the staying and the moved side by
    // 0.6, whichever end stays.
    RefinementState pulled(graph);
    // The last argument counts tenths, so 6 pulls by 0.6. Vertex 1 stays at x = 1 and vertex 2
    // comes from 2 to 1.4, leaving an edge of 0.4.
    pulled.stretchBranch(stay.filter, from, 1, 2, 6);
    EXPECT_NEAR(0.4f, Vec2f::dist(pulled.positions()[1], pulled.positions()[2]), 1e-6);
    Staying other(4, {2, 3});
    // The same target is reused on purpose. The result is computed from `from`, not from the edge
    // already shortened to 0.4, so it is vertex 1 that now moves, from 1 to 1.6.
    pulled.stretchBranch(other.filter, from, 1, 2, 6);
    EXPECT_NEAR(0.4f, Vec2f::dist(pulled.positions()[1], pulled.positions()[2]), 1e-6);
    // After the first pull this vertex was at 1.4; being back at 2 shows that a move also rewrites
    // the staying vertices from the source.
    EXPECT_FLOAT_EQ(2.f, pulled.positions()[2].x);

    RefinementState whole(graph);
    // This move takes no filter: the whole drawing turns about vertex 0, which carries vertex 1
    // from (1, 0) to (0, 1).
    whole.rotateLayout(from, 0, 90);
    EXPECT_NEAR(1.f, whole.positions()[1].y, 1e-6);
    EXPECT_NEAR(0.f, whole.positions()[1].x, 1e-6);
}

TEST(RefinementState, MovesRefuseCollapsedEdges)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{1, 1}, {1, 1}, {2, 2}}, {{0, 1}, {1, 2}});
    RefinementState from(graph), to(graph);
    from.copyFromGraph();
    Staying stay(3, {0});
    // Vertices 0 and 1 coincide, so their edge has no direction to serve as a mirror line or as a
    // line of pull. Both moves must throw rather than divide by its length.
    EXPECT_TARVIC_ERROR(to.flipBranch(stay.filter, from, 0, 1), RefinementState::Error, "refinement: too small edge");
    EXPECT_TARVIC_ERROR(to.stretchBranch(stay.filter, from, 0, 1, 6), RefinementState::Error, "refinement: too small edge");
}

TEST(RefinementState, SmallCycles)
{
    // The rings of 9 and 10 atoms pin the limit from both sides. The six-membered ring with a tail
    // shows that the graph must be nothing but the ring, and the chain that it must be closed. No
    // positions are loaded, since the answer depends on the graph alone.
    struct Case
    {
        const char* smiles;
        bool small;
    } cases[] = {{"C1CCCCCCCC1", true}, {"C1CC1", true}, {"C1CCCCCCCCC1", false}, {"C1CCCCC1C", false}, {"CCC", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        loadSmiles(mol, c.smiles);
        MoleculeLayoutGraphSimple graph;
        graph.makeOnGraph(mol);
        RefinementState state(graph);
        EXPECT_EQ(c.small, state.is_small_cycle());
    }
}

TEST(RefinementState, BestAngle)
{
    // Two vertices: minus the direction from the lower one to the other.
    MoleculeLayoutGraphSimple pair;
    // The lower vertex is deliberately the second one, so the choice must go by y and not by
    // index. From (0, 1) to (1, 2) the direction is 45 degrees, and turning by -45 lays the bond
    // flat.
    drawGraph(pair, {{1, 2}, {0, 1}}, {{0, 1}});
    RefinementState state(pair);
    state.copyFromGraph();
    EXPECT_NEAR(-atan2f(1, 1), state.calc_best_angle(), 1e-6);

    // A long thin rectangle: its long side goes along the x axis.
    MoleculeLayoutGraphSimple box;
    // The sides are 1 and about 4.99 long.
    drawGraph(box, {{0, 0}, {0.6f, 0.8f}, {-3.6f, 3.5f}, {-4.2f, 2.7f}}, ringEdges(4));
    RefinementState boxed(box);
    boxed.copyFromGraph();
    float angle = boxed.calc_best_angle();
    Vec2f longside(-4.2f, 2.7f);
    longside.rotate(angle);
    // Only y is checked, so the long side may end up pointing left or right.
    EXPECT_NEAR(0.f, longside.y, 1e-4);

    // Coincident and collinear points end.
    MoleculeLayoutGraphSimple same;
    drawGraph(same, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, {});
    RefinementState coincident(same);
    coincident.copyFromGraph();
    // A single repeated point has no preferred direction, so any finite angle will do; a NaN here
    // would spread to every position turned by it.
    EXPECT_TRUE(std::isfinite(coincident.calc_best_angle()));

    MoleculeLayoutGraphSimple line;
    // The last point lies between the others, so the points do not come in order along the line.
    drawGraph(line, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {1.5f, 1.5f}}, {});
    RefinementState collinear(line);
    collinear.copyFromGraph();
    EXPECT_NEAR(-atan2f(1, 1), collinear.calc_best_angle(), 1e-5);
}

// A drawn chain graph with its components, refined as the growth ends it.
void refine(MoleculeLayoutGraphSimple& graph, int orientation = 0)
{
    graph._calcMorganCodes();
    graph._setFirstVertexIdx(graph.vertexBegin());
    graph.max_iterations = 20;
    graph.orientation = orientation;
    BiconnectedDecomposer decomposer(graph);
    // The decomposition has to run before getComponent, and its result is the number of components
    // to fetch.
    int n = decomposer.decompose();
    PtrArray<MoleculeLayoutGraph> components;
    for (int i = 0; i < n; i++)
    {
        Filter filter;
        decomposer.getComponent(i, filter);
        components.add(graph.getInstance());
        components.top()->makeLayoutSubgraph(graph, filter);
    }
    Array<int> tree;
    // Sized by vertexEnd, the bound of the vertex indices, rather than by the vertex count, so
    // that gaps in the numbering do no harm.
    tree.clear_resize(graph.vertexEnd());
    // The tree is built from the finished component list and then read by the refinement, so these
    // two calls keep this order.
    graph._makeComponentsTree(decomposer, components, tree);
    graph._refineCoordinates(decomposer, components, tree);
}

TEST(Refinement, ContactsUpToSixTenthsCount)
{
    // A U of four atoms whose ends are `gap` apart.
    for (float gap : {0.6f, 0.61f})
    {
        SCOPED_TRACE(gap);
        MoleculeLayoutGraphSimple graph;
        drawGraph(graph, {{0, 0}, {0, 1}, {gap, 1}, {gap, 0}}, {{0, 1}, {1, 2}, {2, 3}});
        refine(graph);
        float ends = distance(graph.getPos(0), graph.getPos(3));
        // Exact comparison works because the loop value comes from the same 0.6f literal.
        if (gap == 0.6f)
            EXPECT_GT(ends, 0.7f);
        else
            EXPECT_NEAR(gap, ends, 1e-5);
    }
}

TEST(Refinement, DrawingsWithoutContactsOnlyTurn)
{
    MoleculeDrawing drawing("CCC(C)CCC(C)C");
    drawing.draw(1.0f);
    // Distances between all pairs do not change when the drawing is turned, shifted or mirrored,
    // but do when a branch moves relative to the rest. Nine atoms give 36 of them.
    std::vector<float> before;
    MoleculeLayoutGraphSimple& graph = drawing.graph;
    for (int a = graph.vertexBegin(); a != graph.vertexEnd(); a = graph.vertexNext(a))
        for (int b = graph.vertexNext(a); b != graph.vertexEnd(); b = graph.vertexNext(b))
            before.push_back(distance(graph.getPos(a), graph.getPos(b)));
    refine(graph);
    // The second pass must visit the pairs in the same order as the first, as k is all that
    // matches a distance to its earlier value.
    size_t k = 0;
    for (int a = graph.vertexBegin(); a != graph.vertexEnd(); a = graph.vertexNext(a))
        for (int b = graph.vertexNext(a); b != graph.vertexEnd(); b = graph.vertexNext(b))
            EXPECT_NEAR(before[k++], distance(graph.getPos(a), graph.getPos(b)), 1e-4);
}

TEST(Refinement, ALoneRingIsNotTurned)
{
    MoleculeDrawing ring("C1CCCCCCCC1");
    ring.draw(1.0f);
    // Counts the sides whose ends have equal height, with the modulo closing the ring from atom 8
    // to 0. Nine atoms is the largest ring that is_small_cycle accepts.
    int horizontal = 0;
    for (int a = 0; a < 9; a++)
        if (fabsf(ring.at(a).y - ring.at((a + 1) % 9).y) < 1e-5f)
            horizontal++;
    EXPECT_GE(horizontal, 1);
}

TEST(Refinement, OrientationTurnsTheNarrowSideUpright)
{
    // A long chain: setting 0 keeps it flat among six turns, setting 1 lays
    // its narrowest direction vertically, setting 2 horizontally.
    for (int orientation : {0, 1, 2})
    {
        SCOPED_TRACE(orientation);
        MoleculeDrawing chain("CCCCCCCCCC");
        chain.draw(1.0f, nullptr, false, orientation);
        // The bounds start inverted, so the first atom replaces all four.
        float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
        for (int a = 0; a < 10; a++)
        {
            min_x = std::min(min_x, chain.at(a).x);
            max_x = std::max(max_x, chain.at(a).x);
            min_y = std::min(min_y, chain.at(a).y);
            max_y = std::max(max_y, chain.at(a).y);
        }
        // Comparing extents avoids fixing an exact angle. A zigzag of ten atoms with unit bonds is
        // about 7.8 long and 0.5 wide, so the two cases are far apart.
        if (orientation == 2)
            EXPECT_GT(max_y - min_y, max_x - min_x);
        else
            EXPECT_GT(max_x - min_x, max_y - min_y);
    }
}

TEST(Refinement, CrossingTerminalBondsSwapLeavesAndEndEquallyLong)
{
    // Centres 0 and 1 joined; leaf 2 of centre 0 and leaf 3 of centre 1
    // cross.
    MoleculeLayoutGraphSimple graph;
    // Edges are numbered in the order listed, so 1 is the bond 0-2 and 2 is the bond 1-3. They
    // meet near (0.91, 0.55).
    drawGraph(graph, {{0, 0}, {2, 0}, {2.5f, 1.5f}, {0, 1}}, {{0, 1}, {0, 2}, {1, 3}});
    // This is an ASSERT because the checks after the repair mean nothing unless the bonds cross to
    // begin with.
    ASSERT_EQ(23, graph._calcIntersection(1, 2));
    graph._excludeDandlingIntersections();
    // Leaf 2 takes the old place of leaf 3, (0, 1), at length 1. The place leaf 2 left is about
    // 1.58 from centre 1, so a bare swap would not pass: bond 1-3 has to end at length 1 as well.
    EXPECT_NEAR(distance(graph.getPos(0), graph.getPos(2)), distance(graph.getPos(1), graph.getPos(3)), 1e-5);
    EXPECT_NE(23, graph._calcIntersection(1, 2));
    EXPECT_FLOAT_EQ(0.f, graph.getPos(2).x);
    EXPECT_FLOAT_EQ(1.f, graph.getPos(2).y);
}

} // namespace
} // namespace tarvic
