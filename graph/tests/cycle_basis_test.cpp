// Smallest set of smallest rings: which rings, in which order and walk.
#include "graph/cycle_basis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/cancellation_handler.h"
#include "base/tests/cancel_at_poll.h"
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

// A graph as a vertex count and an edge list, to renumber.
struct Structure
{
    int vertices;
    std::vector<std::pair<int, int>> edges;
};

void buildFrom(Graph& graph, const Structure& structure)
{
    for (int i = 0; i < structure.vertices; i++)
        graph.addVertex();
    for (const auto& e : structure.edges)
        graph.addEdge(e.first, e.second);
}

// The same graph with its vertices renumbered and its edges reordered and
// turned, the same for a seed.
Structure shuffled(const Structure& structure, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<int> number(structure.vertices);
    for (int i = 0; i < structure.vertices; i++)
        number[i] = i;
    for (int i = structure.vertices - 1; i > 0; i--)
        std::swap(number[i], number[random() % (i + 1)]);
    Structure result{structure.vertices, {}};
    for (const auto& e : structure.edges)
    {
        if (random() % 2 == 0)
            result.edges.push_back({number[e.first], number[e.second]});
        else
            result.edges.push_back({number[e.second], number[e.first]});
    }
    for (int i = (int)result.edges.size() - 1; i > 0; i--)
        std::swap(result.edges[i], result.edges[random() % (i + 1)]);
    return result;
}

// Two k-rings joined rung by rung: cubane for k = 4.
Structure prism(int k)
{
    Structure result{2 * k, {}};
    for (int i = 0; i < k; i++)
    {
        result.edges.push_back({i, (i + 1) % k});
        result.edges.push_back({k + i, k + (i + 1) % k});
        result.edges.push_back({i, k + i});
    }
    return result;
}

Structure grid(int a, int b, int c)
{
    auto at = [&](int x, int y, int z) { return (x * b + y) * c + z; };
    Structure result{a * b * c, {}};
    for (int x = 0; x < a; x++)
        for (int y = 0; y < b; y++)
            for (int z = 0; z < c; z++)
            {
                if (x + 1 < a)
                    result.edges.push_back({at(x, y, z), at(x + 1, y, z)});
                if (y + 1 < b)
                    result.edges.push_back({at(x, y, z), at(x, y + 1, z)});
                if (z + 1 < c)
                    result.edges.push_back({at(x, y, z), at(x, y, z + 1)});
            }
    return result;
}

// The brick-wall honeycomb of the shared sheet fixture: rows x cols vertices,
// a vertical edge at every other column; with the defect one vertical edge
// near the middle moves to the diagonal, making a five- and a seven-ring.
Structure honeycombSheet(int rows, int cols, bool defect)
{
    auto at = [&](int r, int c) { return r * cols + c; };
    std::set<std::pair<int, int>> edges;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c + 1 < cols; c++)
            edges.insert({at(r, c), at(r, c + 1)});
    for (int r = 0; r + 1 < rows; r++)
        for (int c = 0; c < cols; c++)
            if ((r + c) % 2 == 0)
                edges.insert({at(r, c), at(r + 1, c)});
    if (defect)
    {
        int r = rows / 2, c = cols / 2;
        if ((r + c) % 2 != 0)
            c++;
        edges.erase({at(r, c), at(r + 1, c)});
        edges.insert({at(r, c), at(r + 1, c + 1)});
    }
    return {rows * cols, std::vector<std::pair<int, int>>(edges.begin(), edges.end())};
}

// The polyhedron whose vertices are the cyclic permutations of the given
// points with every choice of signs, its edges the pairs of vertices the
// given length apart.
Structure polyhedron(const std::vector<std::array<double, 3>>& points, double length)
{
    std::vector<std::array<double, 3>> vertices;
    for (const auto& p : points)
        for (int shift = 0; shift < 3; shift++)
            for (int signs = 0; signs < 8; signs++)
            {
                std::array<double, 3> v;
                for (int k = 0; k < 3; k++)
                    v[k] = p[(k + shift) % 3] * ((signs >> k) & 1 ? -1 : 1);
                bool known = false;
                for (const auto& w : vertices)
                    known = known || (std::fabs(v[0] - w[0]) + std::fabs(v[1] - w[1]) + std::fabs(v[2] - w[2]) < 1e-9);
                if (!known)
                    vertices.push_back(v);
            }
    Structure result{(int)vertices.size(), {}};
    for (size_t i = 0; i < vertices.size(); i++)
        for (size_t j = i + 1; j < vertices.size(); j++)
        {
            double d = 0;
            for (int k = 0; k < 3; k++)
                d += (vertices[i][k] - vertices[j][k]) * (vertices[i][k] - vertices[j][k]);
            if (std::fabs(d - length * length) < 1e-6)
                result.edges.push_back({(int)i, (int)j});
        }
    return result;
}

const double PHI = (1 + std::sqrt(5.0)) / 2;

Structure dodecahedrane()
{
    return polyhedron({{1, 1, 1}, {0, 1 / PHI, PHI}}, 2 / PHI);
}

// The truncated icosahedron of C60.
Structure fullerene()
{
    return polyhedron({{0, 1, 3 * PHI}, {1, 2 + PHI, 2 * PHI}, {PHI, 2, 2 * PHI + 1}}, 2);
}

// The GF(2) rank of the rings as sets of edges.
int rankOf(const CycleBasis& basis, int edges)
{
    int words = (edges + 63) / 64;
    std::vector<std::vector<uint64_t>> rows;
    for (int i = 0; i < basis.getCyclesCount(); i++)
    {
        std::vector<uint64_t> row(words, 0);
        const Array<int>& cycle = basis.getCycle(i);
        for (int k = 0; k < cycle.size(); k++)
            row[cycle[k] >> 6] ^= (uint64_t)1 << (cycle[k] & 63);
        rows.push_back(row);
    }
    int rank = 0;
    for (int column = 0; column < edges && rank < (int)rows.size(); column++)
    {
        auto has = [column](const std::vector<uint64_t>& row) {
            return ((row[column >> 6] >> (column & 63)) & 1) != 0;
        };
        size_t pivot = rank;
        while (pivot < rows.size() && !has(rows[pivot]))
            pivot++;
        if (pivot == rows.size())
            continue;
        std::swap(rows[rank], rows[pivot]);
        for (size_t r = rank + 1; r < rows.size(); r++)
            if (has(rows[r]))
                for (int w = 0; w < words; w++)
                    rows[r][w] ^= rows[rank][w];
        rank++;
    }
    return rank;
}

std::vector<int> sortedSizes(const CycleBasis& basis)
{
    std::vector<int> sizes;
    for (int i = 0; i < basis.getCyclesCount(); i++)
        sizes.push_back(basis.getCycle(i).size());
    std::sort(sizes.begin(), sizes.end());
    return sizes;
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
        // Five vertices all joined but 1-3: the first-phase ring of edge 4,
        // 0-1-4, goes through edge 1, selected before it, so the kernel
        // vector of the one cycle minimised is not orthogonal to it; the
        // ring found that way, 0-1-2, still makes an independent and least
        // set, which is kept.
        {"kernel vector astray, rings kept",
         5,
         {{3, 4}, {1, 4}, {0, 3}, {2, 4}, {4, 0}, {0, 1}, {2, 3}, {1, 2}, {0, 2}},
         {{6, 3, 0}, {7, 3, 1}, {8, 6, 2}, {1, 5, 4}, {8, 5, 7}}},
        // Five vertices all joined: the last cycle, minimised against such a
        // kernel vector, was the triangle 0-1-3 of the fourth ring again; the
        // exact pass finds the triangle 0-3-4 instead.
        {"kernel vector astray, ring repeated",
         5,
         {{4, 2}, {3, 2}, {4, 1}, {0, 3}, {0, 1}, {0, 2}, {3, 1}, {2, 1}, {0, 4}, {4, 3}},
         {{9, 1, 0}, {8, 4, 2}, {5, 1, 3}, {3, 4, 6}, {5, 4, 7}, {8, 9, 3}}},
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

// The cycles of the spanning tree leave out the part of their two tree
// paths to the root that the paths share: in these scattered orders of a
// grid those whole paths took 16 to 23 KB, the cycles take under 8 KB.
TEST(CycleBasisTest, TreeCyclesInAScatteredOrderStayWithinTheBound)
{
    for (unsigned order = 1; order <= 3; order++)
    {
        SCOPED_TRACE(order);
        Graph graph;
        buildFrom(graph, shuffled(grid(5, 5, 5), order));
        CycleBasis basis;
        basis.max_table_bytes = 12 << 10;
        basis.create(graph);
        EXPECT_EQ(basis.getCyclesCount(), 176);
        EXPECT_EQ(sortedSizes(basis), std::vector<int>(176, 4));
    }
}

// A smallest set of smallest rings in any atom order: as many rings as the
// cyclomatic number, independent, and of the one multiset of sizes of a
// minimum cycle basis. Among these 64 orders the minimisation used to find
// dependent rings for some of every structure here but adamantane and
// cuneane (cubane first in order 43, diamantane in order 63).
TEST(CycleBasisTest, SmallestSetInEveryAtomOrder)
{
    struct Case
    {
        const char* name;
        Structure structure;
        std::vector<std::pair<int, int>> sizes; // ring size, count
    };
    // The structures written out are whole Structure temporaries: built in
    // place inside the table, gcc -O3 takes them for possibly uninitialized
    // where the table ends.
    const Case cases[] = {
        {"cubane", prism(4), {{4, 5}}},
        {"pentaprismane", prism(5), {{4, 5}, {5, 1}}},
        {"heptaprismane", prism(7), {{4, 7}, {7, 1}}},
        {"cuneane",
         Structure{8, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {4, 0}, {6, 0}, {7, 1}, {7, 2}, {5, 3}}},
         {{3, 2}, {4, 2}, {5, 1}}},
        {"adamantane",
         Structure{10, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {7, 9}, {5, 0}, {8, 1}, {9, 3}}},
         {{6, 3}}},
        {"diamantane",
         Structure{14, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {8, 10}, {10, 11},
                        {11, 12}, {12, 13}, {5, 0}, {13, 1}, {11, 3}, {9, 4}, {12, 6}}},
         {{6, 5}}},
        {"dodecahedrane", dodecahedrane(), {{5, 11}}},
        {"C60", fullerene(), {{5, 12}, {6, 19}}},
        {"grid 3 x 3 x 3", grid(3, 3, 3), {{4, 28}}},
        {"grid 2 x 3 x 4", grid(2, 3, 4), {{4, 23}}},
        {"honeycomb sheet 8 x 12 with a moved edge", honeycombSheet(8, 12, true), {{5, 1}, {6, 33}, {7, 1}}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> expected;
        for (const auto& size : c.sizes)
            expected.insert(expected.end(), size.second, size.first);
        for (unsigned order = 0; order < 64; order++)
        {
            SCOPED_TRACE(std::string(c.name) + ", order " + std::to_string(order));
            Structure structure = order == 0 ? c.structure : shuffled(c.structure, order);
            Graph graph;
            buildFrom(graph, structure);
            CycleBasis basis;
            basis.create(graph);
            int edges = (int)structure.edges.size();
            ASSERT_EQ(basis.getCyclesCount(), edges - structure.vertices + 1);
            EXPECT_EQ(rankOf(basis, edges), basis.getCyclesCount());
            EXPECT_EQ(sortedSizes(basis), expected);
        }
    }
}

// Diamantane in an atom order for which the minimisation found one of its
// six-rings twice.
TEST(CycleBasisTest, NoRingTwice)
{
    Graph graph;
    build(graph, 14,
          {{0, 7}, {5, 10}, {11, 7}, {4, 2}, {4, 13}, {2, 9}, {12, 3}, {3, 0}, {10, 7}, {9, 1}, {1, 6}, {12, 8},
           {13, 0}, {9, 3}, {4, 5}, {1, 10}, {8, 11}, {6, 8}});
    CycleBasis basis;
    basis.create(graph);
    ASSERT_EQ(basis.getCyclesCount(), 5);
    std::set<std::vector<int>> rings;
    for (int i = 0; i < basis.getCyclesCount(); i++)
    {
        std::vector<int> ring = toVector(basis.getCycle(i));
        std::sort(ring.begin(), ring.end());
        EXPECT_EQ(ring.size(), 6u) << "ring " << i;
        EXPECT_TRUE(rings.insert(ring).second) << "ring " << i;
    }
    EXPECT_EQ(rankOf(basis, 18), 5);
}

// Counts the polls of one whole run, then cancels at the first, the middle
// and the last of them: each cancel ends the run at the poll that reports it.
void expectCancelAtEachPoll(const Graph& graph, int cycles, int min_polls)
{
    int total = 0;
    {
        AutoCancellationHandler never(new test::CancelAtPoll(&total, 1 << 30));
        CycleBasis basis;
        basis.create(graph);
        EXPECT_EQ(basis.getCyclesCount(), cycles);
    }
    ASSERT_GT(total, min_polls);
    for (int cancel_at : {1, total / 2, total})
    {
        SCOPED_TRACE(cancel_at);
        int polls = 0;
        AutoCancellationHandler cancel(new test::CancelAtPoll(&polls, cancel_at));
        CycleBasis basis;
        EXPECT_THROW(basis.create(graph), CancellationError);
        EXPECT_EQ(cancel_at, polls);
    }
}

// The minimisation answers a cancel at the poll that reports it. This grid
// in this order leaves the first pass after about a third of its polls, so
// the later cancels fall in the exact pass.
TEST(CycleBasisTest, CancelIsSeenAtThePollThatReportsIt)
{
    Graph graph;
    buildFrom(graph, shuffled(grid(5, 5, 5), 1));
    expectCancelAtEachPoll(graph, 176, 4);
}

// The first phase answers a cancel: a ladder's rings all come from its
// searches, and a ladder this short leaves the other phases too little work
// to poll.
TEST(CycleBasisTest, CancelIsSeenInTheShortestCycleSearches)
{
    Graph graph;
    buildFrom(graph, grid(2000, 2, 1));
    expectCancelAtEachPoll(graph, 1999, 2);
}

} // namespace
} // namespace tarvic
