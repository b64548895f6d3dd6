// Flat neighbour tables filled in the order vertices are asked for.
#include "graph/graph_fast_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using namespace testing_graphs;

class GraphFastAccessTest : public ::testing::Test
{
protected:
    // Vertex 3 is a free slot, vertex 4 has no neighbours.
    void SetUp() override
    {
        // Edges are numbered 0 to 4 in the order listed, and edge 3 goes when vertex 3 is removed.
        // Vertex 5 is left with edges 0, 1 and 4, which lead to vertices 2, 0 and 1.
        build(graph, 7, {{5, 2}, {0, 5}, {2, 6}, {3, 0}, {5, 1}});
        graph.removeVertex(3);
        access.setGraph(graph);
    }

    std::vector<int> neiVertices(int v)
    {
        int count = -1;
        const int* begin = access.getVertexNeiVertices(v, count);
        // The run is copied out at once, so the result stays the same whatever later requests do
        // to the table.
        return std::vector<int>(begin, begin + count);
    }
    std::vector<int> neiEdges(int v)
    {
        int count = -1;
        const int* begin = access.getVertexNeiEdges(v, count);
        return std::vector<int>(begin, begin + count);
    }

    Graph graph;
    GraphFastAccess access;
};

TEST_F(GraphFastAccessTest, RunsFollowRequestOrder)
{
    int count = -1;
    EXPECT_EQ(0, access.prepareVertexNeiVertices(5, count));
    EXPECT_EQ(3, count);
    // The return value is the run's offset in the shared table: vertex 5 took positions 0 to 2, so
    // the two neighbours of vertex 2 start at 3.
    EXPECT_EQ(3, access.prepareVertexNeiVertices(2, count));
    EXPECT_EQ(2, count);
    EXPECT_THAT(neiVertices(5), ElementsAre(2, 0, 1));
    EXPECT_THAT(neiEdges(5), ElementsAre(0, 1, 4));
    EXPECT_THAT(neiVertices(2), ElementsAre(5, 6));
    // The first argument is that offset, not a vertex: run start 3 plus index 1 is table position
    // 4, which holds 6.
    EXPECT_EQ(6, access.getVertexNeiVertiex(3, 1));

    // A vertex without neighbours gets an empty run at the table's end and is
    // not prepared again.
    EXPECT_EQ(5, access.prepareVertexNeiVertices(4, count));
    EXPECT_EQ(0, count);
    // Asking for vertex 0 adds its one neighbour at position 5, so a second preparation of vertex
    // 4 would return 6 instead of 5.
    access.getVertexNeiEdges(0, count);
    EXPECT_EQ(5, access.prepareVertexNeiVertices(4, count));

    // setGraph forgets everything prepared.
    access.setGraph(graph);
    EXPECT_EQ(0, access.prepareVertexNeiVertices(2, count));
}

TEST_F(GraphFastAccessTest, FindEdgeIndexAgreesWithGraph)
{
    // The inner loop also covers free slot 3, pairs without an edge and a vertex paired with
    // itself, so the answers for a missing edge must agree too.
    for (int a : graph.vertices())
        for (int b = 0; b < graph.vertexEnd(); b++)
        {
            SCOPED_TRACE(::testing::Message() << a << "-" << b);
            EXPECT_EQ(graph.findEdgeIndex(a, b), access.findEdgeIndex(a, b));
        }
}

TEST_F(GraphFastAccessTest, VertexListAndEdges)
{
    EXPECT_EQ(0, access.vertexCount());
    int count = 0;
    int* list = access.prepareVertices(count);
    EXPECT_THAT(std::vector<int>(list, list + count), ElementsAre(0, 1, 2, 4, 5, 6));
    EXPECT_EQ(list, access.prepareVertices(count));
    EXPECT_EQ(6, access.vertexCount());
    // Positions skip free slots, so position 3 holds vertex 4.
    EXPECT_EQ(4, access.getVertex(3));

    access.prepareEdges();
    for (int e : graph.edges())
    {
        EXPECT_EQ(graph.getEdge(e).beg, access.getEdge(e).beg);
        EXPECT_EQ(graph.getEdge(e).end, access.getEdge(e).end);
    }
    EXPECT_EQ(0, access.getEdges()[1].beg);
}

TEST_F(GraphFastAccessTest, BadVertices)
{
    int count;
    // Index 3 is within range but its slot is free, while 7 is past the last slot, hence the two
    // different errors.
    EXPECT_EQ("pool: access to unused element 3", errorOf([&] { access.getVertexNeiEdges(3, count); }));
    EXPECT_EQ("array: invalid index 7 (size=7)", errorOf([&] { access.prepareVertexNeiVertices(7, count); }));
}

} // namespace
} // namespace tarvic
