// Smallest set of smallest rings: which rings, in which order and walk.
#include "graph/cycle_basis.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph/graph.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAreArray;
using namespace testing_graphs;

std::vector<std::vector<int>> cyclesOf(const CycleBasis& basis)
{
    std::vector<std::vector<int>> result;
    for (int i = 0; i < basis.getCyclesCount(); i++)
        result.push_back(toVector(basis.getCycle(i)));
    return result;
}

struct BasisCase
{
    const char* name;
    int vertices;
    std::initializer_list<std::pair<int, int>> edges;
    std::vector<std::vector<int>> cycles;
};

TEST(CycleBasisTest, CyclesInWalkOrder)
{
    const BasisCase cases[] = {
        {"tree", 4, {{0, 1}, {1, 2}, {1, 3}}, {}},
        // Edge 0 closes the path 0-4-3-2-1 found from its first end.
        {"ring of five", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}, {{4, 3, 2, 1, 0}}},
        {"fused six-rings",
         10,
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {4, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 5}},
         {{5, 4, 3, 2, 1, 0}, {4, 10, 9, 8, 7, 6}}},
        // Two components: the later-numbered triangle is closed first.
        {"spiro triangles", 5, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 2}}, {{5, 4, 3}, {2, 1, 0}}},
        // Triangle 4-5-6 and square 0-1-2-3 joined by the bridge 0-6: the
        // search from 0 closes the triangle first.
        {"rings and a bridge",
         7,
         {{4, 5}, {5, 6}, {6, 4}, {0, 6}, {0, 1}, {1, 2}, {2, 3}, {3, 0}},
         {{2, 1, 0}, {7, 6, 5, 4}}},
        // Two cycles of the spanning tree, the later minimised against the
        // earlier's replacement (the rings of the minimisation tables, column
        // 0 as first found included).
        {"two cycles minimised",
         15,
         {{14, 6}, {9, 1}, {7, 14}, {2, 12}, {3, 12}, {13, 3}, {10, 12}, {1, 0}, {2, 6}, {10, 11}, {5, 11}, {5, 8},
          {2, 10}, {12, 11}, {10, 0}, {1, 4}, {7, 9}, {1, 11}, {10, 9}, {1, 3}, {8, 11}, {3, 2}, {13, 7}},
         {{11, 20, 10}, {2, 16, 18, 12, 8, 0}, {18, 14, 7, 1}, {21, 4, 3}, {22, 16, 1, 19, 5}, {9, 13, 6},
          {7, 14, 9, 17}, {19, 4, 13, 17}, {12, 3, 6}}},
    };
    for (const BasisCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph graph;
        build(graph, c.vertices, c.edges);
        CycleBasis basis;
        basis.create(graph);
        std::vector<std::vector<int>> cycles = cyclesOf(basis);
        ASSERT_EQ(cycles.size(), c.cycles.size());
        for (size_t i = 0; i < cycles.size(); i++)
            EXPECT_THAT(cycles[i], ElementsAreArray(c.cycles[i])) << "cycle " << i;
    }
}

TEST(CycleBasisTest, CycleVertices)
{
    // Triangle 0-1-2 with a pendant 3 and an isolated 4.
    Graph graph;
    build(graph, 5, {{0, 1}, {1, 2}, {2, 0}, {2, 3}});
    CycleBasis basis;
    basis.create(graph);
    for (int v = 0; v < 5; v++)
        EXPECT_EQ(basis.containsVertex(v), v < 3) << v;
}

TEST(CycleBasisTest, ComponentBehindFreeSlots)
{
    // Ring 1-2-3-4-5 (edges 1..5) fused on edge 5 = {5, 1} with the triangle
    // 1-5-6, whose edge 0 = {6, 1} reuses the slot of the removed edge {0, 1}
    // and comes last in vertex 1's list; vertex 0 is gone. The subgraph
    // lists edges by increasing graph index, so edge 0 is handled first.
    Graph graph;
    build(graph, 7, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}, {5, 6}});
    graph.removeEdge(0);
    EXPECT_EQ(graph.addEdge(6, 1), 0);
    graph.removeVertex(0);

    CycleBasis basis;
    basis.create(graph);
    std::vector<std::vector<int>> cycles = cyclesOf(basis);
    ASSERT_EQ(cycles.size(), 2u);
    EXPECT_THAT(cycles[0], ElementsAreArray({6, 5, 0}));
    EXPECT_THAT(cycles[1], ElementsAreArray({5, 4, 3, 2, 1}));
    EXPECT_FALSE(basis.containsVertex(0));
    EXPECT_TRUE(basis.containsVertex(6));
}

TEST(CycleBasisTest, CubeIsMinimisedToItsFaces)
{
    Graph graph;
    build(graph, 8, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}});
    // Faces 0-1-2-3, 4-5-6-7, 3-0-4-7, 1-2-6-5 from the first phase, then
    // 0-1-5-4 replacing the second phase's walk.
    const std::vector<std::vector<int>> faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {3, 7, 8, 11}, {1, 5, 9, 10}, {0, 4, 8, 9}};

    CycleBasis basis;
    std::vector<std::vector<int>> first;
    for (int round = 0; round < 2; round++)
    {
        SCOPED_TRACE(round);
        basis.create(graph);
        std::vector<std::vector<int>> cycles = cyclesOf(basis);
        ASSERT_EQ(cycles.size(), faces.size());
        for (size_t i = 0; i < cycles.size(); i++)
        {
            std::vector<int> sorted = cycles[i];
            std::sort(sorted.begin(), sorted.end());
            EXPECT_THAT(sorted, ElementsAreArray(faces[i])) << "cycle " << i;
        }
        if (round == 0)
            first = cycles;
        else
            EXPECT_EQ(cycles, first);
    }
}

// The minimisation's tables are bounded: past the bound the basis fails
// with an error that says so, and a basis within it is unchanged by it.
TEST(CycleBasisTest, TablesPastTheBoundRaiseAnError)
{
    Graph cube;
    build(cube, 8, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}});
    CycleBasis bounded;
    bounded.max_table_bytes = 8;
    try
    {
        bounded.create(cube);
        FAIL() << "no error";
    }
    catch (const CycleBasis::Error& e)
    {
        EXPECT_THAT(e.message(), ::testing::HasSubstr("smallest rings: the ring system of 8 atoms is too large"));
    }

    CycleBasis roomy;
    roomy.max_table_bytes = 1 << 10;
    roomy.create(cube);
    EXPECT_EQ(roomy.getCyclesCount(), 5);

    // A tree and fused rings need no tables.
    Graph fused;
    build(fused, 10, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {4, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 5}});
    bounded.create(fused);
    EXPECT_EQ(bounded.getCyclesCount(), 2);
}

} // namespace
} // namespace tarvic
