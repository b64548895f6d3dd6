// Filter kinds, own-array filters and their errors.
#include "graph/filter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph/graph.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using namespace testing_graphs;

// Probes the indexes 0 to n - 1 through valid() and returns the accepted ones in ascending order.
// The caller picks n, which must stay within the array the filter reads.
std::vector<int> passing(const Filter& filter, int n)
{
    std::vector<int> result;
    for (int i = 0; i < n; i++)
        if (filter.valid(i))
            result.push_back(i);
    return result;
}

TEST(FilterTest, KindsCompareWithTheValue)
{
    struct Case
    {
        int kind;
        std::vector<int> passing;
    };
    // The array element stands on the left of the comparison: with the value 3, LESS accepts index
    // 0 because 1 < 3, and MORE accepts index 2 because 5 > 3.
    const Case cases[] = {
        {Filter::EQ, {1}},
        {Filter::NEQ, {0, 2}},
        {Filter::LESS, {0}},
        {Filter::MORE, {2}},
    };
    const int values[] = {1, 3, 5};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Filter filter(values, c.kind, 3);
        EXPECT_EQ(c.passing, passing(filter, 3));
    }
}

TEST(FilterTest, HideAndUnhideOwnArray)
{
    Filter filter;
    filter.initAll(5);
    filter.hide(2);
    EXPECT_THAT(passing(filter, 5), ElementsAre(0, 1, 3, 4));
    filter.unhide(2);
    EXPECT_THAT(passing(filter, 5), ElementsAre(0, 1, 2, 3, 4));

    // A second init on the same filter replaces the earlier state, so nothing passes until an
    // index is unhidden.
    filter.initNone(5);
    EXPECT_THAT(passing(filter, 5), ElementsAre());
    filter.unhide(4);
    EXPECT_THAT(passing(filter, 5), ElementsAre(4));
    filter.hide(4);
    EXPECT_THAT(passing(filter, 5), ElementsAre());
    EXPECT_EQ("array: invalid index 5 (size=5)", errorOf([&] { filter.hide(5); }));
}

TEST(FilterTest, Errors)
{
    const int values[] = {0, 0};
    // This filter reads the caller's array and has none of its own, so hide() and unhide() are
    // both refused, with one shared message.
    Filter borrowed(values, Filter::EQ, 0);
    EXPECT_EQ("filter: can not hide() without initAll() or initNone()", errorOf([&] { borrowed.hide(0); }));
    EXPECT_EQ("filter: can not hide() without initAll() or initNone()", errorOf([&] { borrowed.unhide(0); }));

    // The constructor takes an unknown kind without complaint; the error comes with the valid()
    // call.
    Filter unknown(values, 7, 0);
    EXPECT_EQ("filter: unknown filter type 7", errorOf([&] { unknown.valid(0); }));

    Graph graph;
    build(graph, 2, {});
    Array<int> out;
    // The graph has vertices but no edges, yet collectGraphEdges() raises too: the check for an
    // initialized filter does not wait for an element to test.
    Filter empty;
    EXPECT_EQ("filter: uninitialized", errorOf([&] { empty.valid(0); }));
    EXPECT_EQ("filter: uninitialized", errorOf([&] { empty.count(graph); }));
    EXPECT_EQ("filter: uninitialized", errorOf([&] { empty.collectGraphVertices(graph, out); }));
    EXPECT_EQ("filter: uninitialized", errorOf([&] { empty.collectGraphEdges(graph, out); }));

    Filter cleared;
    cleared.initAll(3);
    cleared.clear();
    EXPECT_EQ("filter: uninitialized", errorOf([&] { cleared.valid(0); }));
    EXPECT_EQ("filter: can not hide() without initAll() or initNone()", errorOf([&] { cleared.hide(0); }));

    // init drops the own array, so hide is refused again.
    Filter reinit;
    reinit.initAll(3);
    reinit.init(values, Filter::EQ, 0);
    EXPECT_EQ("filter: can not hide() without initAll() or initNone()", errorOf([&] { reinit.hide(0); }));
}

TEST(FilterTest, AllPassFilterOverEmptyGraph)
{
    Graph graph;
    Filter filter;
    // vertexEnd() is 0 here. An own array of length zero still counts as initialized, so count()
    // returns 0 instead of raising.
    filter.initAll(graph.vertexEnd());
    EXPECT_EQ(0, filter.count(graph));
}

TEST(FilterTest, CountsAndCollectsLiveElements)
{
    Graph graph;
    build(graph, 5, {{0, 1}, {1, 2}, {3, 4}});
    graph.removeVertex(2);
    // Vertex 2 and edge 1 are marked 1 but no longer exist, so they are skipped. The same marks
    // are read by vertex index first and by edge index later.
    const int marks[] = {1, 1, 1, 0, 1};
    Filter filter(marks, Filter::EQ, 1);
    EXPECT_EQ(3, filter.count(graph));
    Array<int> out;
    // The leftover value shows that collecting replaces the contents of the output array.
    out.push(9);
    filter.collectGraphVertices(graph, out);
    EXPECT_THAT(toVector(out), ElementsAre(0, 1, 4));
    // Edge 1 went with vertex 2.
    filter.collectGraphEdges(graph, out);
    EXPECT_THAT(toVector(out), ElementsAre(0, 2));
}

} // namespace
} // namespace tarvic
