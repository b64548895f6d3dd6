// SubstructureMcs: ordering of the pair, the map indexed by the graph given
// first, conditions and the unset state.
#include "graph/substructure_mcs.h"

#include <algorithm>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/tests/expect_error.h"
#include "graph/max_common_subgraph.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using namespace testing_graphs;

// A triangle, and a hexagon 0..5 with a triangle fused on its edge 0-1
// through vertex 6.
class SubstructureMcsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        build(triangle, 3, {{0, 1}, {1, 2}, {2, 0}});
        build(fused, 7, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 6}, {6, 1}});
    }

    Graph triangle;
    Graph fused;
};

// The search finds fused's triangle, but which of its vertices pairs with 0, 1 or 6 is open, as a
// triangle can be turned or mirrored; sorting leaves only the set to compare.
TEST_F(SubstructureMcsTest, SmallerGivenFirstMapsOntoTheFusedTriangle)
{
    SubstructureMcs mcs(triangle, fused);
    EXPECT_FALSE(mcs.isInverted());
    Array<int> map;
    ASSERT_TRUE(mcs.searchSubstructure(&map));
    std::vector<int> images = toVector(map);
    ASSERT_EQ(3u, images.size());
    std::sort(images.begin(), images.end());
    EXPECT_THAT(images, ElementsAre(0, 1, 6));
}

TEST_F(SubstructureMcsTest, LargerGivenFirstIsInvertedAndIndexedByIt)
{
    SubstructureMcs mcs(fused, triangle);
    EXPECT_TRUE(mcs.isInverted());
    Array<int> map;
    ASSERT_TRUE(mcs.searchSubstructure(&map));
    // The map has one entry for each of the seven vertices of fused, though only three have a
    // partner.
    ASSERT_EQ(7, map.size());
    std::vector<int> images;
    for (int v = 0; v < 7; v++)
    {
        SCOPED_TRACE(v);
        // Vertices 0, 1 and 6 form the one triangle in fused; 2 to 5 have no partner and hold a
        // negative entry.
        if (v == 0 || v == 1 || v == 6)
            images.push_back(map[v]);
        else
            EXPECT_LT(map[v], 0);
    }
    std::sort(images.begin(), images.end());
    EXPECT_THAT(images, ElementsAre(0, 1, 2));
}

TEST_F(SubstructureMcsTest, EqualCountsMakeTheSecondTheSubgraph)
{
    Graph other;
    build(other, 3, {{0, 1}, {1, 2}, {2, 0}});
    SubstructureMcs mcs(triangle, other);
    // Three vertices on each side: the tie counts as inverted, as when the first graph is the
    // larger.
    EXPECT_TRUE(mcs.isInverted());
    // A null map asks only whether there is a match.
    EXPECT_TRUE(mcs.searchSubstructure(nullptr));
}

// Turns down each vertex pair it is asked about, so no mapping can be completed.
bool refuseAll(Graph&, Graph&, const int*, int, int, void*)
{
    return false;
}

TEST_F(SubstructureMcsTest, RefusingConditionLeavesTheMapAlone)
{
    SubstructureMcs mcs(triangle, fused);
    mcs.cb_vertex_condition = refuseAll;
    Array<int> map;
    // 7 and 8 are marker values: finding them unchanged shows that a failed search neither clears
    // nor resizes the map.
    fill(map, {7, 8});
    EXPECT_FALSE(mcs.searchSubstructure(&map));
    EXPECT_THAT(toVector(map), ElementsAre(7, 8));
}

TEST_F(SubstructureMcsTest, GraphsNeverSetRaise)
{
    SubstructureMcs mcs;
    EXPECT_TARVIC_ERROR(mcs.searchSubstructure(nullptr), MaxCommonSubgraph::Error,
                        "MCS: internal AAM error: not initialized sub-mcs graphs");
}

} // namespace
} // namespace tarvic
