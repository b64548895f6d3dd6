// Subgraph hash values (stored by the index, so fixed bit for bit), their
// independence of list order, the distinct-code count, the several-lane
// hash against single hashes, and Morgan codes.
#include "graph/subgraph_hash.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph/morgan_code.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using namespace testing_graphs;

// A graph and its expected hash. The hash is a literal, not computed by a formula here, so that a
// change in the algorithm shows up.
struct HashCase
{
    const char* name;
    int vertices;
    std::initializer_list<std::pair<int, int>> edges;
    uint32_t hash;
};

TEST(SubgraphHashTest, DefaultCodesGiveTheStoredValues)
{
    // The first value can be checked by hand: a lone vertex keeps its default code 1, and 1 * (1 +
    // 6849) + 29 = 6879. An empty graph has nothing to sum and gives 0.
    const HashCase cases[] = {
        {"one vertex", 1, {}, 6879u},
        {"two joined vertices", 2, {{0, 1}}, 646469562u},
        {"path of three", 3, {{0, 1}, {1, 2}}, 2243110553u},
        {"triangle", 3, {{0, 1}, {1, 2}, {2, 0}}, 3509770359u},
        {"empty graph", 0, {}, 0u},
    };
    for (const HashCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph graph;
        build(graph, c.vertices, c.edges);
        SubgraphHash hash(graph);
        EXPECT_EQ(c.hash, hash.getHash());
    }
}

// Codes are unsigned 32-bit patterns: a negative code is its pattern, and the
// fold wraps modulo 2^32.
TEST(SubgraphHashTest, NoIterationsFoldsTheInputCodes)
{
    // The last two codes exercise the wrapping. For -1 the result is -6848 + 29 = -6819, which is
    // 4294960477 as an unsigned value.
    const int codes[] = {0, 1, 7, 123456, -1, (int)0x80000001u};
    for (int code : codes)
    {
        SCOPED_TRACE(code);
        Graph graph;
        graph.addVertex();
        Array<int> vertex_codes;
        vertex_codes.push(code);
        SubgraphHash hash(graph);
        hash.vertex_codes = &vertex_codes;
        hash.iteration_count = 0;
        // The conversion comes before the arithmetic because unsigned overflow wraps, while
        // overflow of a signed int would be undefined.
        uint32_t c = (uint32_t)code;
        EXPECT_EQ(c * (c + 6849u) + 29u, hash.getHash());
    }
}

class SubgraphHashListTest : public ::testing::Test
{
protected:
    // A ring of five with a tail of two and mixed codes.
    void SetUp() override
    {
        build(graph, 7, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {4, 5}, {5, 6}});
        fill(vertex_codes, {6, 6, 7, 6, 8, 6, 1});
        fill(edge_codes, {1, 2, 1, 1, 2, 1, 3});
    }

    // Hashes the listed vertices and edges with the settings already made on hash, so codes and
    // iteration count must be set first. The two lists are shared members: fill has to replace
    // their old contents, as leftover entries would count again.
    uint32_t hashOf(SubgraphHash& hash, std::initializer_list<int> vertices, std::initializer_list<int> edges)
    {
        fill(vertex_list, vertices);
        fill(edge_list, edges);
        return hash.getHash(vertex_list, edge_list);
    }

    Graph graph;
    Array<int> vertex_codes, edge_codes, vertex_list, edge_list;
};

TEST_F(SubgraphHashListTest, ListOrderChangesNeitherHashNorDistinctCount)
{
    SubgraphHash hash(graph);
    hash.vertex_codes = &vertex_codes;
    hash.edge_codes = &edge_codes;
    hash.iteration_count = 4;
    hash.count_different_codes = true;

    uint32_t expected = hashOf(hash, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6});
    // Read before the next hash call, since a counting call replaces the number.
    int distinct = hash.getDifferentCodesCount();
    // Without lists the whole graph is hashed, which must equal listing every vertex and edge.
    EXPECT_EQ(expected, hash.getHash());
    EXPECT_GT(distinct, 1);

    EXPECT_EQ(expected, hashOf(hash, {0, 1, 2, 3, 4, 5, 6}, {6, 3, 0, 5, 2, 4, 1}));
    EXPECT_EQ(distinct, hash.getDifferentCodesCount());
    EXPECT_EQ(expected, hashOf(hash, {6, 2, 4, 0, 5, 3, 1}, {2, 6, 1, 4, 0, 3, 5}));
    EXPECT_EQ(distinct, hash.getDifferentCodesCount());
}

TEST_F(SubgraphHashListTest, ListedTwiceCountsTwice)
{
    SubgraphHash hash(graph);
    hash.vertex_codes = &vertex_codes;
    hash.edge_codes = &edge_codes;
    hash.iteration_count = 0;
    uint32_t single = hashOf(hash, {5}, {});
    // With no rounds each entry adds its own term: vertex 5 has code 6, giving 6 * 6855 + 29 =
    // 41159, and 82318 when listed twice.
    EXPECT_EQ(2u * single, hashOf(hash, {5, 5}, {}));

    hash.iteration_count = 1;
    // After one round code[5] = 6 + twice the increment from 6's code 1.
    uint32_t g = 3u + 1721u;
    // g comes from the code 3 of edge 6. The increment is 1 + 24 * 1724 = 41377, and the edge is
    // listed twice, so c5 = 6 + 82754 = 82760.
    uint32_t c5 = 6u + 2u * (1u * 1u + (1u + 23u) * g);
    // Uses vertex 5's code 6 from before the round, not c5: all codes of a round are computed from
    // the previous ones. The result is 1 + 2 * 50032 = 100065.
    uint32_t c6 = 1u + 2u * (6u * 6u + (6u + 23u) * g);
    EXPECT_EQ(c5 * (c5 + 6849u) + 29u + c6 * (c6 + 6849u) + 29u, hashOf(hash, {5, 6}, {6, 6}));
}

TEST_F(SubgraphHashListTest, SymmetricRingHasOneDistinctCode)
{
    Graph ring;
    build(ring, 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}});
    SubgraphHash hash(ring);
    hash.count_different_codes = true;
    // Default codes are equal and each ring vertex has the same surroundings, so the codes stay
    // equal to one another after any number of rounds.
    hash.getHash();
    EXPECT_EQ(1, hash.getDifferentCodesCount());

    // A call that does not count keeps the last counted value.
    hash.count_different_codes = false;
    hashOf(hash, {}, {});
    EXPECT_EQ(1, hash.getDifferentCodesCount());
    hash.count_different_codes = true;
    EXPECT_EQ(0u, hashOf(hash, {}, {}));
    EXPECT_EQ(0, hash.getDifferentCodesCount());
}

TEST_F(SubgraphHashListTest, MissingCodesAreRejected)
{
    // The codes have defaults, so a null has to be set on purpose to reach the error. Each pointer
    // is tried alone, which shows that one missing array is enough.
    SubgraphHash hash(graph);
    hash.edge_codes = nullptr;
    EXPECT_EQ("SubgraphHash: vertex_codes and edge_codes are not set", errorOf([&] { hash.getHash(); }));
    EXPECT_EQ("SubgraphHash: vertex_codes and edge_codes are not set", errorOf([&] { hashOf(hash, {0}, {}); }));
    hash.edge_codes = &edge_codes;
    hash.vertex_codes = nullptr;
    EXPECT_EQ("SubgraphHash: vertex_codes and edge_codes are not set", errorOf([&] { hash.getHash(); }));
}

// Each lane of getLaneHashes is the getHash of its codes, with the distinct
// count: lists in any order, listed twice, with negative and wrapping codes,
// and lists past the stack-sized ones (a chain of 40), which take getHash.
TEST(SubgraphHashTest, LanesAgreeWithOneHashPerLane)
{
    Graph ring;
    build(ring, 7, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {4, 5}, {5, 6}});
    Graph chain;
    buildChain(chain, 40);

    struct LaneCase
    {
        const char* name;
        Graph& graph;
        std::vector<int> vertices;
        std::vector<int> edges;
        int iterations;
    };
    std::vector<int> chain_vertices, chain_edges;
    for (int i = 0; i < 40; i++)
        chain_vertices.push_back(i);
    for (int i = 0; i < 39; i++)
        chain_edges.push_back(i);
    const LaneCase cases[] = {
        {"whole ring with tail", ring, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}, 4},
        {"shuffled lists", ring, {6, 2, 4, 0, 5, 3, 1}, {2, 6, 1, 4, 0, 3, 5}, 4},
        {"one vertex", ring, {3}, {}, 0},
        {"tail only, many rounds", ring, {4, 5, 6}, {5, 6}, 9},
        {"listed twice", ring, {5, 6, 5}, {6, 6}, 2},
        {"nothing listed", ring, {}, {}, 3},
        {"chain of 40", chain, chain_vertices, chain_edges, 20},
    };
    for (const LaneCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        int nv = c.graph.vertexEnd();
        int ne = c.graph.edgeEnd();
        Array<int> vertex_codes[SubgraphHash::LANES], edge_codes[SubgraphHash::LANES];
        for (int l = 0; l < SubgraphHash::LANES; l++)
        {
            // Codes run from -2 to 2. Lane 1 adds 0x80000000 in unsigned arithmetic to reach the
            // ends of the range: for v = 0 it turns -1 into 0x7fffffff. Lane 3 is all zeros.
            for (int v = 0; v < nv; v++)
                vertex_codes[l].push(l == 3 ? 0 : (int)((unsigned int)((v * 7 + l) % 5 - 2) + (l == 1 ? 0x80000000u : 0u)));
            // Edge codes run from -1 to 2, and lane 2 is all zeros. The zero lanes for vertices
            // and edges differ, so no lane has both.
            for (int e = 0; e < ne; e++)
                edge_codes[l].push(l == 2 ? 0 : (e + l) % 4 - 1);
        }
        // The lanes are passed as pointers, so the arrays above must stay alive and unchanged
        // until both ways of hashing are done.
        const Array<int>* vertex_lanes[SubgraphHash::LANES];
        const Array<int>* edge_lanes[SubgraphHash::LANES];
        for (int l = 0; l < SubgraphHash::LANES; l++)
        {
            vertex_lanes[l] = &vertex_codes[l];
            edge_lanes[l] = &edge_codes[l];
        }
        Array<int> vertex_list, edge_list;
        for (int v : c.vertices)
            vertex_list.push(v);
        for (int e : c.edges)
            edge_list.push(e);

        SubgraphHash hash(c.graph);
        // One iteration count applies to all lanes, and the single hashes below use it as well.
        hash.iteration_count = c.iterations;
        uint32_t hashes[SubgraphHash::LANES];
        int different[SubgraphHash::LANES];
        hash.getLaneHashes(vertex_list, edge_list, vertex_lanes, edge_lanes, hashes, different);
        // The single-hash settings are left as they were.
        EXPECT_FALSE(hash.count_different_codes);
        // Checked before the loop below, which turns counting on and would change this number.
        EXPECT_EQ(0, hash.getDifferentCodesCount());

        for (int l = 0; l < SubgraphHash::LANES; l++)
        {
            SCOPED_TRACE(l);
            // The same object now hashes one lane at a time. The count is read after getHash, as
            // it belongs to the last counting call.
            hash.vertex_codes = vertex_lanes[l];
            hash.edge_codes = edge_lanes[l];
            hash.count_different_codes = true;
            EXPECT_EQ(hash.getHash(vertex_list, edge_list), hashes[l]);
            EXPECT_EQ(hash.getDifferentCodesCount(), different[l]);
        }
    }
}

TEST(SubgraphHashTest, MissingLaneCodesAreRejected)
{
    Graph graph;
    build(graph, 2, {{0, 1}});
    Array<int> codes, vertex_list, edge_list;
    fill(codes, {1, 1});
    // Both arrays list four pointers. If LANES grew, the entries not listed would be null and
    // present would no longer be a complete set.
    const Array<int>* present[SubgraphHash::LANES] = {&codes, &codes, &codes, &codes};
    const Array<int>* missing[SubgraphHash::LANES] = {&codes, &codes, nullptr, &codes};
    uint32_t hashes[SubgraphHash::LANES];
    int different[SubgraphHash::LANES];
    SubgraphHash hash(graph);
    // The vertex and edge lists are empty here, so the check cannot depend on a listed item
    // needing the missing codes.
    EXPECT_EQ("SubgraphHash: lane codes are not set",
              errorOf([&] { hash.getLaneHashes(vertex_list, edge_list, missing, present, hashes, different); }));
    EXPECT_EQ("SubgraphHash: lane codes are not set",
              errorOf([&] { hash.getLaneHashes(vertex_list, edge_list, present, missing, hashes, different); }));
}

// A second hash object reuses the first one's scratch members: its sizes and
// defaults must be its own graph's.
TEST(SubgraphHashTest, LaterObjectsResizeReusedScratch)
{
    Graph big, small;
    build(big, 3, {{0, 1}, {1, 2}, {2, 0}});
    build(small, 2, {{0, 1}});
    {
        // The inner block ends this object's life before the next one is built, so its scratch is
        // free for reuse. Sizes or codes kept from three vertices would spoil the two-vertex
        // result.
        SubgraphHash hash(big);
        EXPECT_EQ(3509770359u, hash.getHash());
    }
    SubgraphHash hash(small);
    EXPECT_EQ(646469562u, hash.getHash());
}

TEST(MorganCodeTest, CodesAfterGivenRounds)
{
    Graph graph;
    // Vertex 3 has no edges, so its code starts at 0 and stays there.
    build(graph, 4, {{0, 1}, {1, 2}});
    MorganCode morgan(graph);
    Array<long> codes;

    // With no rounds the codes are the vertex degrees.
    morgan.calculate(codes, 3, 0);
    EXPECT_THAT(std::vector<long>(codes.ptr(), codes.ptr() + 4), ElementsAre(1, 2, 1, 0));
    // A round gives three times the old code plus the neighbours' old codes: 3 * 1 + 2 = 5 at the
    // ends and 3 * 2 + 1 + 1 = 8 in the middle.
    morgan.calculate(codes, 3, 1);
    EXPECT_THAT(std::vector<long>(codes.ptr(), codes.ptr() + 4), ElementsAre(5, 8, 5, 0));
    // Starts again from the degrees, not from the codes left by the last call. The second round
    // gives 3 * 5 + 8 = 23 and 3 * 8 + 5 + 5 = 34.
    morgan.calculate(codes, 3, 2);
    EXPECT_THAT(std::vector<long>(codes.ptr(), codes.ptr() + 4), ElementsAre(23, 34, 23, 0));
}

} // namespace
} // namespace tarvic
