// Skew-symmetric networks and their maximum flows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/tests/cancel_at_poll.h"
#include "graph/graph.h"
#include "graph/skew_symmetric_flow_finder.h"
#include "graph/skew_symmetric_network.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using namespace testing_graphs;

// Vertices s, a, b with their mirrors; s is the source.
class SkewSymmetricFlowTest : public ::testing::Test
{
protected:
    // Each addVertex call makes a pair: it returns the vertex and writes the mirror's index
    // through the pointer. Setting s as the source also fixes the sink, which is s_mirror.
    void SetUp() override
    {
        s = network.addVertex(&s_mirror);
        a = network.addVertex(&a_mirror);
        b = network.addVertex(&b_mirror);
        network.setSource(s);
    }

    // Flow leaving the source.
    int outflow(const SkewSymmetricFlowFinder& flow) const
    {
        int total = 0;
        const Vertex& vertex = network.g().getVertex(s);
        for (int i : vertex.neighbors())
        {
            int arc = vertex.neiEdge(i);
            // The underlying graph lists an arc at both of its ends. Type 1 means that the arc
            // leaves s, so its flow is added; the flow of an arc entering s is subtracted.
            total += network.getArcType(arc, s) == 1 ? flow.getArcValue(arc) : -flow.getArcValue(arc);
        }
        return total;
    }

    SkewSymmetricNetwork network;
    int s, s_mirror, a, a_mirror, b, b_mirror;
};

TEST_F(SkewSymmetricFlowTest, MirrorsOfVerticesAndArcs)
{
    EXPECT_EQ(network.getSymmetricVertex(a), a_mirror);
    EXPECT_EQ(network.getSymmetricVertex(a_mirror), a);

    // One addArc call creates two arcs, a -> b and b' -> a'. The mirror swaps the ends as well as
    // the sides, which is why b_mirror is its tail below.
    int arc = network.addArc(a, b, 2);
    int mirror = network.getSymmetricArc(arc);
    EXPECT_EQ(network.g().findEdgeIndex(b_mirror, a_mirror), mirror);
    EXPECT_EQ(network.getSymmetricArc(mirror), arc);
    EXPECT_EQ(network.getArcType(mirror, b_mirror), 1);
    EXPECT_EQ(network.getArcType(mirror, a_mirror), 0);
    EXPECT_EQ(network.getArcCapacity(mirror), 2);

    // Arc and mirror have to keep equal capacities, so setting one must show on both.
    network.setArcCapacity(arc, 3);
    EXPECT_EQ(network.getArcCapacity(arc), 3);
    EXPECT_EQ(network.getArcCapacity(mirror), 3);

    // Removal works on pairs too: the edge count drops from 2 to 0 in one call, and removing a
    // takes a_mirror with it.
    network.removeArc(a, b);
    EXPECT_EQ(network.g().edgeCount(), 0);
    network.removeVertex(a);
    EXPECT_FALSE(network.g().hasVertex(a));
    EXPECT_FALSE(network.g().hasVertex(a_mirror));
}

TEST_F(SkewSymmetricFlowTest, NetworkErrors)
{
    int arc = network.addArc(a, b, 1);
    struct Case
    {
        const char* name;
        std::function<void()> body;
        const char* message;
    };
    // The arc a -> b already brought b' -> a' with it. Adding b -> a therefore meets the first arc
    // of the pair, and adding b' -> a' meets the second, so both fail with the same message.
    const Case cases[] = {
        {"reverse arc", [&] { network.addArc(b, a, 1); }, "skew symmetric network: both directions arcs are not supported"},
        {"mirror of an arc", [&] { network.addArc(b_mirror, a_mirror, 1); },
         "skew symmetric network: both directions arcs are not supported"},
        {"negative capacity", [&] { network.setArcCapacity(arc, -1); }, "skew symmetric network: capacity can't be negative"},
        {"vertex off the arc", [&] { network.getArcType(arc, s); },
         "skew symmetric network: invalid edge passed in getArcType method"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.body), c.message);
    }
    // The refused calls must leave no trace: still the one pair of arcs, with its capacity of 1.
    EXPECT_EQ(network.g().edgeCount(), 2);
    EXPECT_EQ(network.getArcCapacity(arc), 1);
}

// An arc from a vertex to its own mirror would be its own mirror arc.
TEST_F(SkewSymmetricFlowTest, ArcToOwnMirrorLeavesNetworkUnchanged)
{
    // Just the presence of an error is checked here, not its text. The edge count then shows that
    // no half of a pair was left behind.
    EXPECT_NE(errorOf([&] { network.addArc(a, a_mirror, 1); }), "");
    EXPECT_EQ(network.g().edgeCount(), 0);
}

TEST_F(SkewSymmetricFlowTest, OneAugmentationFillsMirroredPath)
{
    // The mirrors of these arcs are a' -> s', b -> a' and b' -> s'. The path s -> a -> b' -> s'
    // thus has the mirror path s -> b -> a' -> s', and raising both by 1 fills all six arcs. The
    // outflow is 2, one unit through a and one through b.
    std::vector<int> arcs = {network.addArc(s, a, 1), network.addArc(a, b_mirror, 1), network.addArc(s, b, 1)};
    for (int i = 0; i < 3; i++)
        arcs.push_back(network.getSymmetricArc(arcs[i]));

    SkewSymmetricFlowFinder flow(network);
    flow.process();
    for (int arc : arcs)
        EXPECT_EQ(flow.getArcValue(arc), 1) << "arc " << arc;
    EXPECT_EQ(outflow(flow), 2);
}

TEST_F(SkewSymmetricFlowTest, NoPathToSink)
{
    // The arcs made are s -> a -> b and b' -> a' -> s'. Nothing leads from the first chain to the
    // second, so the sink is out of reach and the flow stays zero.
    network.addArc(s, a, 1);
    network.addArc(a, b, 1);
    SkewSymmetricFlowFinder flow(network);
    flow.process();
    for (int arc : network.g().edges())
        EXPECT_EQ(flow.getArcValue(arc), 0) << "arc " << arc;
}

// An augmenting path may run through an arc and its mirror in the same
// direction: s -> a -> b -> c' -> b' -> a' -> s' uses a -> b with b' -> a'
// and s -> a with a' -> s', which then carry twice the increase.
TEST_F(SkewSymmetricFlowTest, PathThroughArcAndItsMirror)
{
    struct Case
    {
        int capacity;
        int expected;
    };
    // Each unit of increase takes two units of an arc whose mirror is on the path too. Capacity 1
    // leaves no room for that, 2 allows an increase of 1 and a value of 2, and 5 allows 5 / 2 = 2
    // and a value of 4, with one unit left unused.
    const Case cases[] = {{1, 0}, {2, 2}, {5, 4}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.capacity);
        // The network is rebuilt for each capacity, so the indices from SetUp are replaced before
        // they are used again.
        network.clear();
        s = network.addVertex(&s_mirror);
        a = network.addVertex(&a_mirror);
        b = network.addVertex(&b_mirror);
        int c_mirror;
        network.addVertex(&c_mirror);
        network.setSource(s);
        int source_arc = network.addArc(s, a, k.capacity);
        int middle = network.addArc(a, b, k.capacity);
        network.addArc(b, c_mirror, k.capacity);
        network.addArc(c_mirror, b_mirror, k.capacity);

        SkewSymmetricFlowFinder flow(network);
        flow.process();
        EXPECT_EQ(flow.getArcValue(source_arc), k.expected);
        EXPECT_EQ(flow.getArcValue(middle), k.expected);
        EXPECT_EQ(flow.getArcValue(network.getSymmetricArc(middle)), k.expected);
    }
}

// The flow computed with a plain recursive path search, the order the
// stack-based search must keep, so that the same flow comes out.
std::vector<int> recursiveFlow(const SkewSymmetricNetwork& network)
{
    struct Search
    {
        const SkewSymmetricNetwork& network;
        // values holds the flow by arc. marks holds 1 or -1 for an arc that the current path takes
        // forwards or backwards, and 0 for one not on it. visited flags the vertices on the
        // current path, and mirrors caches each arc's mirror.
        std::vector<int> values, marks, visited, mirrors;
        int sink;

        // Flow that can still be pushed through the arc when leaving from. With capacity 3 and
        // value 1 this is 2 from the tail, and 1 from the head, where pushing means taking flow
        // back.
        int room(int arc, int from) const
        {
            int value = values[arc];
            return network.getArcType(arc, from) == 1 ? network.getArcCapacity(arc) - value : value;
        }
        int direction(int arc, int from) const
        {
            return network.getArcType(arc, from) == 1 ? 1 : -1;
        }
        // Extends the path depth first from its last vertex. On success path and marks are left
        // filled for the caller to augment; on failure both are restored to what they were before
        // the call.
        bool step(std::vector<int>& path)
        {
            int v = path.back();
            if (v == sink)
                return true;
            visited[v] = 1;
            const Vertex& vertex = network.g().getVertex(v);
            for (int i : vertex.neighbors())
            {
                int arc = vertex.neiEdge(i), w = vertex.neiVertex(i);
                int mirror_mark = marks[mirrors[arc]];
                // An arc is refused if it leads back onto the path, if its mirror is already used
                // in the opposite direction, or if it lacks room. With the mirror on the path the
                // room must exceed 1, since a room of 1 halves to an increase of 0.
                if (visited[w] || direction(arc, v) * mirror_mark == -1 || room(arc, v) <= (mirror_mark != 0 ? 1 : 0))
                    continue;
                path.push_back(w);
                marks[arc] = direction(arc, v);
                if (step(path))
                    return true;
                marks[arc] = 0;
                path.pop_back();
            }
            // The vertex is released on the way back, so another path may still pass through it.
            // What blocks it can be the mirror marks of the present path, not the vertex itself.
            // The price is that dead ends are walked again for each path leading to them.
            visited[v] = 0;
            return false;
        }
    };

    const Graph& g = network.g();
    // The initializers follow the order in which Search declares its members: values, marks,
    // visited, mirrors, sink. visited is sized by vertex slots and the other three by arc slots.
    Search search{network, std::vector<int>(g.edgeEnd(), 0), std::vector<int>(g.edgeEnd(), 0),
                  std::vector<int>(g.vertexEnd(), 0), std::vector<int>(g.edgeEnd(), 0),
                  network.getSymmetricVertex(network.getSource())};
    for (int e : g.edges())
        search.mirrors[e] = network.getSymmetricArc(e);
    while (true)
    {
        std::fill(search.visited.begin(), search.visited.end(), 0);
        std::fill(search.marks.begin(), search.marks.end(), 0);
        std::vector<int> path = {network.getSource()};
        if (!search.step(path))
            break;
        // -1 stands for no limit found yet; the first arc that counts replaces it.
        int delta = -1;
        std::vector<int> arcs;
        for (size_t i = 0; i + 1 < path.size(); i++)
        {
            int arc = g.findEdgeIndex(path[i], path[i + 1]);
            arcs.push_back(arc);
            // 0 means that the mirror is not on the path, and 1 that both arcs are used in the
            // same direction and share the increase.
            int product = search.marks[arc] * search.marks[search.mirrors[arc]];
            if (product == -1)
                continue;
            int r = search.room(arc, path[i]) / (product == 1 ? 2 : 1);
            if (delta == -1 || r < delta)
                delta = r;
        }
        for (int arc : arcs)
        {
            if (search.marks[arc] * search.marks[search.mirrors[arc]] == -1)
                continue;
            search.values[arc] += search.marks[arc] * delta;
            // Arc and mirror are raised together, which keeps their values equal. If both lie on
            // the path, this loop reaches the pair twice and each gains 2 * delta, hence the
            // halved room above.
            search.values[search.mirrors[arc]] += search.marks[arc] * delta;
        }
    }
    return search.values;
}

TEST(SkewSymmetricFlowOrderTest, SameFlowAsRecursiveSearch)
{
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same 500 networks
    // on each run.
    unsigned seed = 777;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    int augmented = 0;
    for (int round = 0; round < 500; round++)
    {
        SCOPED_TRACE(round);
        SkewSymmetricNetwork network;
        int pairs = 3 + next(8);
        for (int i = 0; i < pairs; i++)
            network.addVertex(nullptr);
        network.setSource(0);
        int vertices = network.g().vertexEnd();
        for (int k = 0; k < pairs * 4; k++)
        {
            int from = next(vertices), to = next(vertices);
            // Skips the pairs addArc would refuse or that would double an arc: a loop, a vertex
            // with its own mirror, and ends already joined in either direction, directly or
            // through the mirrored pair. A network may thus get fewer than pairs * 4 arcs.
            if (from == to || to == network.getSymmetricVertex(from) || network.g().haveEdge(from, to) ||
                network.g().haveEdge(network.getSymmetricVertex(from), network.getSymmetricVertex(to)))
                continue;
            network.addArc(from, to, 1 + next(3));
        }

        std::vector<int> expected = recursiveFlow(network);
        SkewSymmetricFlowFinder flow(network);
        flow.process();
        for (int e : network.g().edges())
            ASSERT_EQ(flow.getArcValue(e), expected[e]) << "arc " << e;
        // Some nonzero value means that at least one path was found in this network.
        if (std::count(expected.begin(), expected.end(), 0) != (int)expected.size())
            augmented++;
    }
    // The networks must exercise the search, not only end at once.
    EXPECT_GT(augmented, 50);
}

// Regression: the path search used to recurse once per path vertex, so a long
// augmenting path overflowed the thread's stack.
TEST(SkewSymmetricFlowLongTest, LongAugmentingPathNeedsNoDeepStack)
{
    const int n = 200000;
    SkewSymmetricNetwork network;
    int s_mirror;
    int s = network.addVertex(&s_mirror);
    network.setSource(s);
    int previous = s;
    for (int i = 0; i < n; i++)
    {
        int v = network.addVertex(nullptr);
        network.addArc(previous, v, 1);
        previous = v;
    }
    // Closes the chain s -> v1 -> ... -> vn -> s'. Its mirror s -> vn' -> ... -> v1' -> s' gets
    // the same unit, so every arc ends with the value 1.
    network.addArc(previous, s_mirror, 1);

    SkewSymmetricFlowFinder flow(network);
    flow.process();
    for (int arc : network.g().edges())
        ASSERT_EQ(flow.getArcValue(arc), 1) << "arc " << arc;
}

// Stages of two parallel arcs each (hub to u and v, both on to the next
// hub) with no way from the last hub to the sink: the search walks all
// 2^stages paths to their dead end.
void addDoublingStages(SkewSymmetricNetwork& network, int hub, int stages)
{
    // Each stage doubles the paths to its last hub, through u or through v. The mirrored stages
    // lead towards the mirror of the starting hub, but no arc crosses over to them.
    for (int i = 0; i < stages; i++)
    {
        int u = network.addVertex(nullptr), v = network.addVertex(nullptr), next = network.addVertex(nullptr);
        network.addArc(hub, u, 1);
        network.addArc(hub, v, 1);
        network.addArc(u, next, 1);
        network.addArc(v, next, 1);
        hub = next;
    }
}

TEST(SkewSymmetricFlowLongTest, ExhaustivePathSearchStopsAtTheCancellationHandler)
{
    // 2^22 dead-end paths: seconds of search without the polls.
    int polls = 0;
    AutoCancellationHandler stopping(new test::CancelAtPoll(&polls, 3));
    SkewSymmetricNetwork network;
    int s_mirror;
    int s = network.addVertex(&s_mirror);
    network.setSource(s);
    addDoublingStages(network, s, 22);
    SkewSymmetricFlowFinder flow(network);
    EXPECT_EQ("skew-symmetric flow timeout: stop now", errorOf([&] { flow.process(); }));
    // The count stops at the poll that cancelled, so the search did not go on after it.
    EXPECT_EQ(3, polls);
}

TEST(SkewSymmetricFlowLongTest, PathSearchPollsRarely)
{
    // 2^10 dead-end paths searched whole before a path through x reaches
    // the sink: the polls leave the flow as it is without them and come
    // once per PATH_STEPS_PER_POLL steps (a path takes fewer than 60), not
    // once per path.
    SkewSymmetricNetwork network;
    int s_mirror;
    int s = network.addVertex(&s_mirror);
    network.setSource(s);
    addDoublingStages(network, s, 10);
    // The way through x is added after the stages, so the search meets it when their dead ends are
    // used up.
    int x = network.addVertex(nullptr);
    network.addArc(s, x, 1);
    network.addArc(x, s_mirror, 1);

    SkewSymmetricFlowFinder unpolled(network);
    unpolled.process();
    int polls = 0;
    // The handler is set up after the unpolled run, so polls counts the second search alone. The
    // limit of 1 << 30 is far too high to be reached here.
    AutoCancellationHandler counting(new test::CancelAtPoll(&polls, 1 << 30));
    SkewSymmetricFlowFinder polled(network);
    polled.process();
    for (int arc : network.g().edges())
        ASSERT_EQ(unpolled.getArcValue(arc), polled.getArcValue(arc)) << "arc " << arc;
    EXPECT_GT(polls, 0);
    // The stages are walked once before the path through x is found and once more to learn that no
    // other exists. The factor 3 leaves a margin over these two walks of 1024 paths.
    EXPECT_LT(polls, 3 * 1024 * 60 / SkewSymmetricFlowFinder::PATH_STEPS_PER_POLL + 1);
}

} // namespace
} // namespace tarvic
