// Stored embeddings: repetitions by vertex set or by vertex and edge set,
// the lazily sorted runs and the saved mappings.
#include "graph/graph_embeddings_storage.h"

#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/tests/expect_error.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using namespace testing_graphs;

// Lets one helper serve getVertices, getEdges and getMappingSub, which share the form of taking an
// index and handing back the length by reference.
typedef const int* (GraphEmbeddingsStorage::*Getter)(int, int&) const;

// Copies one stored run into a vector. The copy matters because a later addEmbedding() can reorder
// the run inside the storage.
std::vector<int> run(const GraphEmbeddingsStorage& storage, Getter getter, int index)
{
    int count = -1;
    const int* values = (storage.*getter)(index, count);
    return std::vector<int>(values, values + count);
}

class GraphEmbeddingsStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        build(triangle, 3, {{0, 1}, {1, 2}, {2, 0}});
        build(path, 3, {{0, 1}, {1, 2}});
    }

    // Entry i of the mapping is the triangle vertex under path vertex i, negative when unmapped.
    // Returns true if the embedding was stored and false if it was a repetition.
    bool add(std::vector<int> mapping)
    {
        return storage.addEmbedding(triangle, path, mapping.data());
    }

    Graph triangle;
    Graph path;
    GraphEmbeddingsStorage storage;
};

TEST_F(GraphEmbeddingsStorageTest, RepetitionsDependOnTheFlags)
{
    // The path laid with its middle on corner 1, reversed (the same edges),
    // and with its middle on corner 0 (the same vertices, other edges).
    struct Case
    {
        const char* name;
        bool unique_by_edges;
        bool check_uniqueness;
        std::vector<bool> stored;
    };
    // The mappings {0, 1, 2} and {2, 1, 0} both cover triangle edges 0 and 1, while {1, 0, 2}
    // covers edges 0 and 2. By vertices all three are the same set {0, 1, 2}.
    const Case cases[] = {
        {"by vertices", false, true, {true, false, false}},
        {"by vertices and edges", true, true, {true, false, true}},
        {"no check", false, false, {true, true, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Embeddings left from the previous case would count as repetitions in this one.
        storage.clear();
        storage.unique_by_edges = c.unique_by_edges;
        storage.check_uniqueness = c.check_uniqueness;
        std::vector<bool> stored = {add({0, 1, 2}), add({2, 1, 0}), add({1, 0, 2})};
        EXPECT_EQ(c.stored, stored);
        int count = 0;
        for (bool s : stored)
            count += s;
        EXPECT_EQ(count, storage.count());
    }
}

TEST_F(GraphEmbeddingsStorageTest, RunsAreSortedOnlyOnceCompared)
{
    storage.save_edges = true;
    ASSERT_TRUE(add({2, 0, 1}));
    EXPECT_THAT(run(storage, &GraphEmbeddingsStorage::getVertices, 0), ElementsAre(2, 0, 1));
    // Edge 0-1 of the path lies on 2-0 (edge 2), edge 1-2 on 0-1 (edge 0).
    EXPECT_THAT(run(storage, &GraphEmbeddingsStorage::getEdges, 0), ElementsAre(2, 0));

    // The mapping covers the same vertices and is refused, but the comparison sorts the stored
    // runs. Even a refused call can thus change the order a getter returns, so the order of a run
    // does not tell which path vertex lies where.
    EXPECT_FALSE(add({1, 0, 2}));
    EXPECT_THAT(run(storage, &GraphEmbeddingsStorage::getVertices, 0), ElementsAre(0, 1, 2));
    EXPECT_THAT(run(storage, &GraphEmbeddingsStorage::getEdges, 0), ElementsAre(0, 2));
    EXPECT_EQ(1, storage.count());
}

TEST_F(GraphEmbeddingsStorageTest, UnmappedVerticesAreLeftOutOfTheRuns)
{
    storage.save_mapping = true;
    storage.save_edges = true;
    // The middle of the path is unmapped, so both of its edges lack an end and the edge run is
    // empty. The saved mapping keeps the raw -3 at its place.
    ASSERT_TRUE(add({1, -3, 2}));
    EXPECT_THAT(run(storage, &GraphEmbeddingsStorage::getVertices, 0), ElementsAre(1, 2));
    EXPECT_TRUE(run(storage, &GraphEmbeddingsStorage::getEdges, 0).empty());
    EXPECT_THAT(run(storage, &GraphEmbeddingsStorage::getMappingSub, 0), ElementsAre(1, -3, 2));

    // Nothing mapped: stored, counted, yet no vertex is stored.
    storage.clear();
    EXPECT_TRUE(add({-3, -3, -3}));
    EXPECT_EQ(1, storage.count());
    // isEmpty() goes by the stored vertices and not by count(), so the two disagree after an
    // embedding that maps nothing.
    EXPECT_TRUE(storage.isEmpty());
    // Different negative values make no difference: this again maps nothing and repeats the stored
    // one.
    EXPECT_FALSE(add({-1, -3, -2}));
}

TEST_F(GraphEmbeddingsStorageTest, NonEmbeddingIsRefused)
{
    Graph three_points;
    build(three_points, 3, {});
    std::vector<int> mapping = {0, 1, 2};
    // Comparing by edges requires finding the graph edge under each path edge. Path edge (0, 1)
    // falls on points 0 and 1, which are not joined, so the call raises instead of returning
    // false.
    storage.unique_by_edges = true;
    EXPECT_TARVIC_ERROR(storage.addEmbedding(three_points, path, mapping.data()), GraphEmbeddingsStorage::Error,
                        "embeddings storage: Edge should be mapped");
    int count = 0;
    EXPECT_TARVIC_ERROR(storage.getVertices(5, count), ArrayError, "array: invalid index 5 (size=1)");
}

} // namespace
} // namespace tarvic
