// Layout graph records: registration, lookups, copies from plain graphs and
// between layout graphs, subgraphs, and the Morgan codes of the standard
// kind.
#include "layout/molecule_layout_graph.h"

#include <gtest/gtest.h>

#include "base/tests/expect_error.h"
#include "graph/filter.h"
#include "graph/morgan_code.h"
#include "layout/tests/layout_fixtures.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

// Vertices 1 and 2 both carry the outer index 3, and the lookup gives 1. An outer index that no
// vertex carries gives -1, so a caller has to check before using the result as a vertex.
TEST(MoleculeLayoutGraphRecords, FindVertexByExtIdxTakesTheLowestVertex)
{
    MoleculeLayoutGraphSimple graph;
    graph.addLayoutVertex(7, 0);
    graph.addLayoutVertex(3, 0);
    graph.addLayoutVertex(3, 0);

    EXPECT_EQ(-1, graph.findVertexByExtIdx(5));
    EXPECT_EQ(1, graph.findVertexByExtIdx(3));
    EXPECT_EQ(0, graph.findVertexByExtIdx(7));
}

// Each of the first two graphs breaks one half of the condition: two vertices with no edge, then
// one edge beside a third, isolated vertex. Counting edges alone would accept the second graph.
TEST(MoleculeLayoutGraphRecords, IsSingleEdgeNeedsExactlyTwoVerticesAndOneEdge)
{
    MoleculeLayoutGraphSimple unjoined;
    drawGraph(unjoined, {{0, 0}, {1, 0}}, {});
    EXPECT_FALSE(unjoined.isSingleEdge());

    MoleculeLayoutGraphSimple with_third;
    drawGraph(with_third, {{0, 0}, {1, 0}, {2, 0}}, {{0, 1}});
    EXPECT_FALSE(with_third.isSingleEdge());

    MoleculeLayoutGraphSimple single;
    drawGraph(single, {{0, 0}, {1, 0}}, {{0, 1}});
    EXPECT_TRUE(single.isSingleEdge());
}

// Registering index 3 in an empty graph grows the vertex records to four, and 0 to 2 become
// filler. A filler record has ext_idx 0, not -1, so by that field it cannot be told from a record
// that names source vertex 0.
TEST(MoleculeLayoutGraphRecords, RegisteringBeyondTheEndZeroesTheRecordsBetween)
{
    MoleculeLayoutGraphSimple graph;
    LayoutVertex vertex;
    vertex.ext_idx = 9;
    vertex.type = LAYOUT_BORDER;
    vertex.morgan_code = 12;
    vertex.pos.set(1, 2);
    graph.registerLayoutVertex(3, vertex);

    for (int i = 0; i < 3; i++)
    {
        const LayoutVertex& zero = graph.getLayoutVertex(i);
        EXPECT_EQ(0, zero.ext_idx);
        EXPECT_EQ(0, zero.type);
        EXPECT_EQ(0, zero.morgan_code);
        EXPECT_FALSE(zero.is_cyclic);
        EXPECT_EQ(0.f, zero.pos.x);
    }
    EXPECT_EQ(9, graph.getVertexExtIdx(3));
    EXPECT_EQ(2.f, graph.getPos(3).y);
    // Outside the records the container refuses the index.
    EXPECT_TARVIC_ERROR(graph.getVertexType(-1), ArrayError, "array: invalid index -1 (size=4)");
    // Vertex and edge records grow separately: registering a vertex added no edge record, so even
    // index 0 is refused with size=0.
    EXPECT_TARVIC_ERROR(graph.getEdgeType(0), ArrayError, "array: invalid index 0 (size=0)");
}

// Code that reuses a graph object after clear() inherits the flag, the outline and the settings of
// the earlier drawing and must reset them itself if it wants a fresh start.
TEST(MoleculeLayoutGraphRecords, ClearKeepsTheFlippedFlagOutlineAndSettings)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0}, {1, 0}}, {{0, 1}});
    graph.flipped();
    graph.outline().push(Vec2f(1, 1));
    graph.max_iterations = 20;
    graph.orientation = 2;

    graph.clear();

    EXPECT_EQ(0, graph.vertexCount());
    EXPECT_TRUE(graph.isFlipped());
    // A fatal check, because the next line dereferences the outline pointer.
    ASSERT_NE(nullptr, graph.getOutline());
    EXPECT_EQ(1, graph.getOutline()->size());
    EXPECT_EQ(20, graph.max_iterations);
    EXPECT_EQ(2, graph.orientation);
    EXPECT_EQ(-1, graph.getFirstVertexIdx());
    EXPECT_EQ(0, graph.getFixedVertexCount());
}

// Removing edge 1 and vertex 1 leaves holes in the source numbering. The copy closes them: source
// vertices 0, 2, 3, 4 become 0, 1, 2, 3, so the source edge 3-4 joins vertices 2 and 3 here. The
// way back to the source goes through the ext and orig indices, which agree when the source is a
// plain graph.
TEST(MoleculeLayoutGraphCopies, MakeOnGraphNumbersContiguouslyAndNamesTheSource)
{
    Graph source;
    for (int i = 0; i < 5; i++)
        source.addVertex();
    source.addEdge(0, 2);
    int e_gone = source.addEdge(2, 3);
    source.addEdge(3, 4);
    source.addEdge(4, 0);
    source.removeEdge(e_gone);
    source.removeVertex(1);

    MoleculeLayoutGraphSimple graph;
    graph.makeOnGraph(source);

    ASSERT_EQ(4, graph.vertexCount());
    // An end equal to the vertex count means there are no holes, so the plain loop over 0 to 3
    // below is valid.
    EXPECT_EQ(4, graph.vertexEnd());
    const int expected_ext[] = {0, 2, 3, 4};
    for (int v = 0; v < 4; v++)
    {
        EXPECT_EQ(expected_ext[v], graph.getVertexExtIdx(v));
        EXPECT_EQ(expected_ext[v], graph.getLayoutVertex(v).orig_idx);
        EXPECT_EQ(LAYOUT_NOT_DRAWN, graph.getVertexType(v));
    }
    // Ends are compared beg to beg and end to end, so a copy that swapped the direction of an edge
    // would fail too.
    for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
    {
        int ext = graph.getEdgeExtIdx(e);
        const Edge& mine = graph.getEdge(e);
        const Edge& theirs = source.getEdge(ext);
        EXPECT_EQ(theirs.beg, graph.getVertexExtIdx(mine.beg));
        EXPECT_EQ(theirs.end, graph.getVertexExtIdx(mine.end));
        EXPECT_EQ(ext, graph.getLayoutEdge(e).orig_idx);
    }
}

TEST(MoleculeLayoutGraphCopies, CloneKeepsRecordsAndCopyBackWritesThroughTheMapping)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0}, {1, 0}, {1, 1}}, {{0, 1}, {1, 2}});
    // The types set here differ from those of the other drawn elements, so that a clone which
    // filled in a default could not pass.
    graph.setVertexType(2, LAYOUT_NOT_DRAWN);
    graph.setEdgeType(1, LAYOUT_NOT_DRAWN);
    graph.setVertexMorganCode(1, 42);

    MoleculeLayoutGraphSimple clone;
    Array<int> mapping;
    // The mapping is indexed by the source vertex and holds the clone's vertex, whose ext index
    // leads back: the ext index of mapping[1] is 1.
    clone.cloneLayoutGraph(graph, &mapping);

    ASSERT_EQ(3, clone.vertexCount());
    EXPECT_EQ(1, clone.getVertexExtIdx(mapping[1]));
    EXPECT_EQ(42, clone.getLayoutVertex(mapping[1]).morgan_code);
    EXPECT_EQ(1.f, clone.getPos(mapping[2]).y);
    EXPECT_EQ(LAYOUT_NOT_DRAWN, clone.getVertexType(mapping[2]));

    // A try drawn on the clone goes back through the clone's own mapping.
    clone.getPos(mapping[2]).set(5, 6);
    clone.setVertexType(mapping[2], LAYOUT_INSIDE);
    clone.setEdgeType(clone.findEdgeIndex(mapping[1], mapping[2]), LAYOUT_INSIDE);
    clone.copyLayoutTo(graph, mapping);

    EXPECT_EQ(5.f, graph.getPos(2).x);
    EXPECT_EQ(6.f, graph.getPos(2).y);
    EXPECT_EQ(LAYOUT_INSIDE, graph.getVertexType(2));
    EXPECT_EQ(LAYOUT_INSIDE, graph.getEdgeType(1));
    // Edge 0 was not changed on the clone, so it comes back as it was drawn; the copy back carries
    // the clone's unchanged types as well.
    EXPECT_EQ(LAYOUT_BORDER, graph.getEdgeType(0));
    EXPECT_EQ(42, graph.getLayoutVertex(1).morgan_code);
}

// Marks 0, 1, 1, 0 keep vertices 1 and 2, which become 0 and 1. Of the four edges of the square
// just edge 1 has both ends kept, so it alone survives.
TEST(MoleculeLayoutGraphCopies, LayoutSubgraphCopiesTypesAndMorganCodes)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    graph.setVertexType(2, LAYOUT_INSIDE);
    graph.setEdgeType(1, LAYOUT_INSIDE);
    graph.setVertexMorganCode(2, 77);

    Array<int> marks;
    marks.push(0);
    marks.push(1);
    marks.push(1);
    marks.push(0);
    Filter filter(marks.ptr(), Filter::EQ, 1);
    MoleculeLayoutGraphSimple sub;
    sub.makeLayoutSubgraph(graph, filter);

    ASSERT_EQ(2, sub.vertexCount());
    ASSERT_EQ(1, sub.edgeCount());
    EXPECT_EQ(1, sub.getVertexExtIdx(0));
    EXPECT_EQ(2, sub.getVertexExtIdx(1));
    EXPECT_EQ(LAYOUT_INSIDE, sub.getVertexType(1));
    EXPECT_EQ(77, sub.getLayoutVertex(1).morgan_code);
    EXPECT_EQ(0.f, sub.getPos(1).x); // positions are not copied
    EXPECT_EQ(1, sub.getEdgeExtIdx(sub.edgeBegin()));
    EXPECT_EQ(LAYOUT_INSIDE, sub.getEdgeType(sub.edgeBegin()));
}

TEST(MoleculeLayoutGraphSimpleKind, MorganCodesAreThoseOfTheGraph)
{
    MoleculeLayoutGraphSimple graph;
    drawGraph(graph, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 1}, {1, 2}, {1, 3}});
    graph._calcMorganCodes();

    Array<long> codes;
    MorganCode(graph).calculate(codes, 3, 7);
    for (int v = 0; v < 4; v++)
        EXPECT_EQ(codes[v], graph.getLayoutVertex(v).morgan_code);
    // Vertex 1 is the centre of a star with three leaves, so its code must exceed that of leaf 0.
    EXPECT_GT(graph.getLayoutVertex(1).morgan_code, graph.getLayoutVertex(0).morgan_code);

    // getInstance() makes an empty graph of the same concrete kind, which lets code holding a base
    // pointer create matching subgraphs. The caller owns the result, hence the delete below.
    MoleculeLayoutGraph* instance = graph.getInstance();
    EXPECT_NE(nullptr, dynamic_cast<MoleculeLayoutGraphSimple*>(instance));
    EXPECT_EQ(0, instance->vertexCount());
    delete instance;
}

} // namespace
} // namespace tarvic
