// Subgraph hash values (stored by the index, so fixed bit for bit), their
// independence of list order, the distinct-code count, and Morgan codes.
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

struct HashCase
{
    const char* name;
    int vertices;
    std::initializer_list<std::pair<int, int>> edges;
    uint32_t hash;
};

TEST(SubgraphHashTest, DefaultCodesGiveTheStoredValues)
{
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
    int distinct = hash.getDifferentCodesCount();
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
    EXPECT_EQ(2u * single, hashOf(hash, {5, 5}, {}));

    hash.iteration_count = 1;
    // After one round code[5] = 6 + twice the increment from 6's code 1.
    uint32_t g = 3u + 1721u;
    uint32_t c5 = 6u + 2u * (1u * 1u + (1u + 23u) * g);
    uint32_t c6 = 1u + 2u * (6u * 6u + (6u + 23u) * g);
    EXPECT_EQ(c5 * (c5 + 6849u) + 29u + c6 * (c6 + 6849u) + 29u, hashOf(hash, {5, 6}, {6, 6}));
}

TEST_F(SubgraphHashListTest, SymmetricRingHasOneDistinctCode)
{
    Graph ring;
    build(ring, 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}});
    SubgraphHash hash(ring);
    hash.count_different_codes = true;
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
    SubgraphHash hash(graph);
    hash.edge_codes = nullptr;
    EXPECT_EQ("SubgraphHash: vertex_codes and edge_codes are not set", errorOf([&] { hash.getHash(); }));
    EXPECT_EQ("SubgraphHash: vertex_codes and edge_codes are not set", errorOf([&] { hashOf(hash, {0}, {}); }));
    hash.edge_codes = &edge_codes;
    hash.vertex_codes = nullptr;
    EXPECT_EQ("SubgraphHash: vertex_codes and edge_codes are not set", errorOf([&] { hash.getHash(); }));
}

// A second hash object reuses the first one's scratch members: its sizes and
// defaults must be its own graph's.
TEST(SubgraphHashTest, LaterObjectsResizeReusedScratch)
{
    Graph big, small;
    build(big, 3, {{0, 1}, {1, 2}, {2, 0}});
    build(small, 2, {{0, 1}});
    {
        SubgraphHash hash(big);
        EXPECT_EQ(3509770359u, hash.getHash());
    }
    SubgraphHash hash(small);
    EXPECT_EQ(646469562u, hash.getHash());
}

TEST(MorganCodeTest, CodesAfterGivenRounds)
{
    Graph graph;
    build(graph, 4, {{0, 1}, {1, 2}});
    MorganCode morgan(graph);
    Array<long> codes;

    morgan.calculate(codes, 3, 0);
    EXPECT_THAT(std::vector<long>(codes.ptr(), codes.ptr() + 4), ElementsAre(1, 2, 1, 0));
    morgan.calculate(codes, 3, 1);
    EXPECT_THAT(std::vector<long>(codes.ptr(), codes.ptr() + 4), ElementsAre(5, 8, 5, 0));
    morgan.calculate(codes, 3, 2);
    EXPECT_THAT(std::vector<long>(codes.ptr(), codes.ptr() + 4), ElementsAre(23, 34, 23, 0));
}

} // namespace
} // namespace tarvic
