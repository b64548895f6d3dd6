// The subgraph-isomorphism engine: search order, fixes and ignores, the
// order of callbacks, many-to-one mode, the equivalence heuristic and
// cancellation.
#include "graph/embedding_enumerator.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/cancellation_handler.h"
#include "base/tests/cancel_at_poll.h"
#include "base/tests/expect_error.h"
#include "base/tlscont.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace testing_graphs;

typedef std::vector<int> Mapping;

// Everything the callbacks saw, as userdata of the enumerator.
struct Recorder
{
    std::vector<Mapping> embeddings;
    std::vector<std::string> log;
    int sub_vertex_end = 0;
    bool more = true;
    // Pairs and edges the tests refuse.
    int refuse_sub = -1, refuse_super = -1;
    int refuse_super_edge = -1;
};

int onEmbedding(Graph& sub, Graph&, int* core_sub, int*, void* data)
{
    Recorder& r = *static_cast<Recorder*>(data);
    r.embeddings.push_back(Mapping(core_sub, core_sub + sub.vertexEnd()));
    r.log.push_back("embedding");
    return r.more ? 1 : 0;
}

bool onMatchVertex(Graph&, Graph&, const int*, int sub, int super, void* data)
{
    Recorder& r = *static_cast<Recorder*>(data);
    bool ok = !(sub == r.refuse_sub && super == r.refuse_super);
    r.log.push_back((ok ? "match " : "refuse ") + std::to_string(sub) + " " + std::to_string(super));
    return ok;
}

bool onMatchEdge(Graph&, Graph&, int, int super, void* data)
{
    Recorder& r = *static_cast<Recorder*>(data);
    bool ok = super != r.refuse_super_edge;
    if (!ok)
        r.log.push_back("refuse edge");
    return ok;
}

void onEdgeAdd(Graph&, Graph&, int, int, void* data)
{
    static_cast<Recorder*>(data)->log.push_back("edge");
}

void onVertexAdd(Graph&, Graph&, int sub, int, void* data)
{
    static_cast<Recorder*>(data)->log.push_back("add " + std::to_string(sub));
}

void onVertexRemove(Graph&, int sub, void* data)
{
    static_cast<Recorder*>(data)->log.push_back("remove " + std::to_string(sub));
}

void recordAll(EmbeddingEnumerator& e, Recorder& r)
{
    e.userdata = &r;
    e.cb_embedding = onEmbedding;
    e.cb_match_vertex = onMatchVertex;
    e.cb_match_edge = onMatchEdge;
    e.cb_edge_add = onEdgeAdd;
    e.cb_vertex_add = onVertexAdd;
    e.cb_vertex_remove = onVertexRemove;
}

Mapping subMapping(EmbeddingEnumerator& e, const Graph& sub)
{
    return Mapping(e.getSubgraphMapping(), e.getSubgraphMapping() + sub.vertexEnd());
}

// Every test runs in a session of its own, without cancellation handler.
class EmbeddingEnumeratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _SIDManager& sid = _SIDManager::getInst();
        sid.setSessionId(sid.allocSessionId());
        build(ring, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
        build(path, 3, {{0, 1}, {1, 2}});
    }

    Graph ring;
    Graph path;
    Recorder recorder;
};

TEST_F(EmbeddingEnumeratorTest, PathIntoRingEnumeratesEveryEmbeddingInOrder)
{
    EmbeddingEnumerator e(ring);
    e.cb_embedding = onEmbedding;
    e.userdata = &recorder;
    e.setSubgraph(path);
    EXPECT_EQ(1, e.process());

    // Candidates follow the image's adjacency: 0's neighbours are 1, 3.
    std::vector<Mapping> expected = {{0, 1, 2}, {0, 3, 2}, {1, 0, 3}, {1, 2, 3},
                                     {2, 1, 0}, {2, 3, 0}, {3, 2, 1}, {3, 0, 1}};
    EXPECT_EQ(expected, recorder.embeddings);
    // Exhausted: nothing but free or terminal codes remain.
    EXPECT_EQ(3, e.countUnmappedSubgraphVertices());
    EXPECT_EQ(4, e.countUnmappedSupergraphVertices());
    EXPECT_FALSE(e.processNext());
}

// The search from a first image on lists the embeddings of the whole search
// whose first vertex lands there or later, in the same order; a vertex slot
// left free on the way is skipped, later parts are not restricted.
TEST_F(EmbeddingEnumeratorTest, FirstImageFromResumesTheOrder)
{
    EmbeddingEnumerator all(ring);
    Recorder everything;
    all.cb_embedding = onEmbedding;
    all.userdata = &everything;
    all.setSubgraph(path);
    all.process();
    ASSERT_EQ(8u, everything.embeddings.size());

    for (int from : {0, 1, 2, 3, 4, 9})
    {
        SCOPED_TRACE(from);
        std::vector<Mapping> expected;
        for (const Mapping& m : everything.embeddings)
            if (m[0] >= from)
                expected.push_back(m);
        Recorder r;
        EmbeddingEnumerator e(ring);
        e.cb_embedding = onEmbedding;
        e.userdata = &r;
        e.setSubgraph(path);
        e.setFirstImageFrom(from);
        EXPECT_EQ(1, e.process());
        EXPECT_EQ(expected, r.embeddings);
    }

    // Ring 0-1-2-3 with a free slot 4 before the pendant 5 on 3.
    Graph holed;
    build(holed, 6, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 5}});
    holed.removeVertex(4);
    Graph edge;
    build(edge, 2, {{0, 1}});
    Recorder r;
    EmbeddingEnumerator e(holed);
    e.cb_embedding = onEmbedding;
    e.userdata = &r;
    e.setSubgraph(edge);
    e.setFirstImageFrom(4);
    EXPECT_EQ(1, e.process());
    EXPECT_EQ((std::vector<Mapping>{{5, 3}}), r.embeddings);

    Graph two_points;
    build(two_points, 2, {});
    Recorder parts;
    EmbeddingEnumerator split(edge);
    split.cb_embedding = onEmbedding;
    split.userdata = &parts;
    split.setSubgraph(two_points);
    split.setFirstImageFrom(1);
    EXPECT_EQ(1, split.process());
    EXPECT_EQ((std::vector<Mapping>{{1, 0}}), parts.embeddings);
}

TEST_F(EmbeddingEnumeratorTest, WithoutEmbeddingCallbackStopsAtTheFirst)
{
    EmbeddingEnumerator e(ring);
    e.setSubgraph(path);
    EXPECT_EQ(0, e.process());
    EXPECT_THAT(subMapping(e, path), ElementsAre(0, 1, 2));
    const int* core2 = e.getSupergraphMapping();
    EXPECT_THAT(Mapping(core2, core2 + 3), ElementsAre(0, 1, 2));
    EXPECT_EQ(0, e.countUnmappedSubgraphVertices());
    EXPECT_EQ(1, e.countUnmappedSupergraphVertices());
    EXPECT_EQ(0, e.countUnmappedSubgraphEdges());
    EXPECT_EQ(0, e.countUnmappedSupergraphEdges());

    // Resuming continues after the embedding.
    EXPECT_TRUE(e.processNext());
    EXPECT_THAT(subMapping(e, path), ElementsAre(0, 3, 2));
}

TEST_F(EmbeddingEnumeratorTest, FixRestrictsTheSearch)
{
    EmbeddingEnumerator e(ring);
    e.cb_embedding = onEmbedding;
    e.userdata = &recorder;
    e.setSubgraph(path);
    ASSERT_TRUE(e.fix(0, 2));
    EXPECT_EQ(1, e.process());
    EXPECT_EQ((std::vector<Mapping>{{2, 1, 0}, {2, 3, 0}}), recorder.embeddings);
}

TEST_F(EmbeddingEnumeratorTest, SubgraphWithoutOrderReportsOneEmbeddingAtOnce)
{
    struct Case
    {
        const char* name;
        int fixed; // how many of the path's vertices are fixed onto 0, 1, 2
        bool empty_subgraph;
    };
    const Case cases[] = {{"all fixed", 3, false}, {"empty subgraph", 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph empty;
        Graph& sub = c.empty_subgraph ? empty : path;
        Recorder r;
        EmbeddingEnumerator e(ring);
        e.cb_embedding = onEmbedding;
        e.userdata = &r;
        e.setSubgraph(sub);
        for (int i = 0; i < c.fixed; i++)
            ASSERT_TRUE(e.fix(i, i));
        EXPECT_EQ(1, e.process());
        ASSERT_EQ(1u, r.embeddings.size());
        EXPECT_EQ(Mapping(r.embeddings[0].begin(), r.embeddings[0].end()), subMapping(e, sub));
    }
}

TEST_F(EmbeddingEnumeratorTest, DisconnectedPartsStartFromEveryFreeVertex)
{
    Graph two_points;
    build(two_points, 2, {});
    Graph edge;
    build(edge, 2, {{0, 1}});
    EmbeddingEnumerator e(edge);
    e.cb_embedding = onEmbedding;
    e.userdata = &recorder;
    e.setSubgraph(two_points);
    EXPECT_EQ(1, e.process());
    EXPECT_EQ((std::vector<Mapping>{{0, 1}, {1, 0}}), recorder.embeddings);
}

TEST_F(EmbeddingEnumeratorTest, IgnoredVerticesAreNeverUsed)
{
    EmbeddingEnumerator e(ring);
    e.cb_embedding = onEmbedding;
    e.userdata = &recorder;
    e.setSubgraph(path);
    e.ignoreSubgraphVertex(1);
    e.ignoreSupergraphVertex(0);
    EXPECT_EQ(1, e.process());
    // Subgraph vertices 0 and 2 are parts of their own, on 1, 2, 3 in turn.
    EXPECT_EQ(6u, recorder.embeddings.size());
    for (const Mapping& m : recorder.embeddings)
    {
        EXPECT_EQ(-3, m[1]);
        EXPECT_NE(0, m[0]);
        EXPECT_NE(0, m[2]);
        EXPECT_NE(m[0], m[2]);
    }
}

TEST_F(EmbeddingEnumeratorTest, SecondSubgraphLandsDisjointly)
{
    Graph two_triangles;
    build(two_triangles, 6, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}});
    Graph edge;
    build(edge, 2, {{0, 1}});
    Graph triangle;
    build(triangle, 3, {{0, 1}, {1, 2}, {2, 0}});

    EmbeddingEnumerator e(two_triangles);
    e.setSubgraph(edge);
    ASSERT_EQ(0, e.process());
    EXPECT_THAT(subMapping(e, edge), ElementsAre(0, 1));

    e.setSubgraph(triangle);
    const int* core2 = e.getSupergraphMapping();
    EXPECT_EQ(-3, core2[0]);
    EXPECT_EQ(-3, core2[1]);
    ASSERT_EQ(0, e.process());
    EXPECT_THAT(subMapping(e, triangle), ElementsAre(3, 4, 5));
}

TEST_F(EmbeddingEnumeratorTest, FixRefusals)
{
    struct Case
    {
        const char* name;
        int sub, super;
    };
    // Set up below: 0 is fixed onto 0, subgraph vertex 2 and supergraph
    // vertex 3 are ignored, and the pair check refuses (1, 2).
    const Case cases[] = {
        {"subgraph vertex already fixed", 0, 1},
        {"onto an assigned vertex", 1, 0},
        {"ignored subgraph vertex", 2, 1},
        {"onto an ignored vertex", 1, 3},
        {"pair check fails", 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recorder r;
        r.refuse_sub = 1;
        r.refuse_super = 2;
        EmbeddingEnumerator e(ring);
        recordAll(e, r);
        e.setSubgraph(path);
        e.ignoreSubgraphVertex(2);
        e.ignoreSupergraphVertex(3);
        ASSERT_TRUE(e.fix(0, 0));
        Mapping core1 = subMapping(e, path);
        Mapping core2(e.getSupergraphMapping(), e.getSupergraphMapping() + 4);
        EXPECT_FALSE(e.fix(c.sub, c.super));
        EXPECT_EQ(core1, subMapping(e, path));
        EXPECT_EQ(core2, Mapping(e.getSupergraphMapping(), e.getSupergraphMapping() + 4));
    }

    // unsafeFix skips the pair check, not the code check.
    EmbeddingEnumerator e(ring);
    e.setSubgraph(path);
    e.cb_match_vertex = [](Graph&, Graph&, const int*, int, int, void*) { return false; };
    EXPECT_FALSE(e.fix(0, 0));
    EXPECT_TRUE(e.unsafeFix(0, 0));
    EXPECT_FALSE(e.unsafeFix(1, 0));
}

TEST_F(EmbeddingEnumeratorTest, CallbacksComeInOrderAndBalance)
{
    // A triangle into the complete graph on four vertices: the third vertex
    // of the triangle has two placed neighbours, so a refused second edge
    // follows an edge reported added.
    Graph k4;
    build(k4, 4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}});
    Graph triangle;
    build(triangle, 3, {{0, 1}, {1, 2}, {2, 0}});
    recorder.refuse_sub = 1;
    recorder.refuse_super = 3;
    recorder.refuse_super_edge = k4.findEdgeIndex(2, 3);

    EmbeddingEnumerator e(k4);
    recordAll(e, recorder);
    e.setSubgraph(triangle);
    EXPECT_EQ(1, e.process());
    ASSERT_FALSE(recorder.embeddings.empty());

    // Replays the log: a pair check opens at "match", collects edges, and
    // ends at "add" (passed) or "remove" (failed after an edge); a refused
    // vertex, or a refused first edge, is followed by no callback of its own.
    std::vector<int> passed;
    int checking = -1;
    int edges_in_check = 0;
    bool failed_after_edge = false;
    for (const std::string& entry : recorder.log)
    {
        SCOPED_TRACE(entry);
        std::string kind = entry.substr(0, entry.find(' '));
        int v = entry.find(' ') == std::string::npos ? -1 : std::atoi(entry.c_str() + entry.find(' ') + 1);
        if (entry == "refuse edge")
        {
            ASSERT_NE(-1, checking);
            if (edges_in_check == 0)
                checking = -1;
        }
        else if (kind == "refuse" || kind == "match")
        {
            EXPECT_EQ(-1, checking);
            checking = kind == "match" ? v : -1;
            edges_in_check = 0;
        }
        else if (kind == "edge")
        {
            ASSERT_NE(-1, checking);
            edges_in_check++;
        }
        else if (kind == "add")
        {
            EXPECT_EQ(checking, v);
            passed.push_back(v);
            checking = -1;
        }
        else if (kind == "remove" && checking != -1)
        {
            EXPECT_EQ(checking, v);
            EXPECT_GT(edges_in_check, 0);
            failed_after_edge = true;
            checking = -1;
        }
        else if (kind == "remove")
        {
            ASSERT_FALSE(passed.empty());
            EXPECT_EQ(passed.back(), v);
            passed.pop_back();
        }
        else
            EXPECT_EQ("embedding", entry);
    }
    EXPECT_TRUE(passed.empty());
    EXPECT_EQ(-1, checking);
    EXPECT_TRUE(failed_after_edge);
    for (const Mapping& m : recorder.embeddings)
    {
        EXPECT_FALSE(m[1] == 3);
        for (int a = 0; a < 3; a++)
            for (int b = 0; b < 3; b++)
                EXPECT_NE(k4.findEdgeIndex(m[a], m[b]), recorder.refuse_super_edge);
    }
}

TEST_F(EmbeddingEnumeratorTest, ResumingFirstWithdrawsTheLastPair)
{
    EmbeddingEnumerator e(ring);
    recordAll(e, recorder);
    e.cb_embedding = nullptr;
    e.setSubgraph(path);
    ASSERT_EQ(0, e.process());
    recorder.log.clear();
    ASSERT_TRUE(e.processNext());
    ASSERT_FALSE(recorder.log.empty());
    EXPECT_EQ("remove 2", recorder.log[0]);
}

bool shareAll(Graph&, int, void*)
{
    return true;
}

bool shareOnlyZero(Graph&, int sub, void*)
{
    return sub == 0;
}

TEST_F(EmbeddingEnumeratorTest, ManyToOneNeverMergesNeighbours)
{
    // The path 0-1-2-3 into a single edge: in many-to-one mode only the
    // alternating placements exist; 0 and 2, and 1 and 3, share images.
    Graph edge;
    build(edge, 2, {{0, 1}});
    Graph long_path;
    build(long_path, 4, {{0, 1}, {1, 2}, {2, 3}});

    struct Case
    {
        const char* name;
        bool (*allow)(Graph&, int, void*);
        size_t expected;
    };
    const Case cases[] = {{"no callback", nullptr, 2}, {"callback allows all", shareAll, 2}, {"only 0 may share", shareOnlyZero, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recorder r;
        EmbeddingEnumerator e(edge);
        e.cb_embedding = onEmbedding;
        e.userdata = &r;
        e.allow_many_to_one = true;
        e.cb_allow_many_to_one = c.allow;
        e.setSubgraph(long_path);
        EXPECT_EQ(1, e.process());
        EXPECT_EQ(c.expected, r.embeddings.size());
        for (const Mapping& m : r.embeddings)
        {
            EXPECT_THAT(m, ::testing::AnyOf(ElementsAre(0, 1, 0, 1), ElementsAre(1, 0, 1, 0)));
            for (int v = 0; v + 1 < 4; v++)
                EXPECT_NE(m[v], m[v + 1]);
        }
    }

    // Without the mode the path does not fit at all.
    EmbeddingEnumerator e(edge);
    e.setSubgraph(long_path);
    EXPECT_EQ(1, e.process());
}

// Every supergraph vertex in the class given by the table (or its own).
class TableEquivalence : public GraphVertexEquivalence
{
public:
    void prepare() override
    {
        prepared++;
    }
    int getEquivalenceClass(int vertex) override
    {
        return classes.empty() ? vertex : classes[vertex];
    }
    void markVertexMapped(int) override
    {
        mapped++;
    }
    void markVertexUnmapped(int) override
    {
        mapped--;
    }
    bool isHeuristicEnabled() override
    {
        return true;
    }

    std::vector<int> classes;
    int prepared = 0;
    int mapped = 0;
};

TEST_F(EmbeddingEnumeratorTest, EquivalentCandidatesAreTriedOncePerLevel)
{
    Graph triangle;
    build(triangle, 3, {{0, 1}, {1, 2}, {2, 0}});
    Graph edge;
    build(edge, 2, {{0, 1}});
    TableEquivalence equivalence;
    equivalence.classes = {0, 0, 0};

    EmbeddingEnumerator e(triangle);
    e.cb_embedding = onEmbedding;
    e.userdata = &recorder;
    e.setEquivalenceHandler(&equivalence);
    e.setSubgraph(edge);
    EXPECT_EQ(1, e.process());
    EXPECT_EQ((std::vector<Mapping>{{0, 1}}), recorder.embeddings);
    EXPECT_EQ(1, equivalence.prepared);
    EXPECT_EQ(0, equivalence.mapped);
}

TEST_F(EmbeddingEnumeratorTest, EquivalenceKeysOfDifferentVerticesNeverMeet)
{
    // Classes 65536 and 0 on vertices 0 and 1 of the subgraph: a key of
    // vertex * 65536 + class would make the second fix look like a repeat.
    Graph two_points;
    build(two_points, 2, {});
    Graph target;
    build(target, 2, {});
    TableEquivalence equivalence;
    equivalence.classes = {65536, 0};

    EmbeddingEnumerator e(target);
    e.setEquivalenceHandler(&equivalence);
    e.setSubgraph(two_points);
    e.processStart(); // turns the heuristic on for the base level
    e.setSubgraph(two_points);
    EXPECT_TRUE(e.fix(0, 0));
    EXPECT_TRUE(e.fix(1, 1));
    EXPECT_EQ(0, e.process());
    EXPECT_THAT(subMapping(e, two_points), ElementsAre(0, 1));
}

TEST_F(EmbeddingEnumeratorTest, LongPathWithEquivalenceFindsItsOneEmbedding)
{
    const int n = 40000;
    Graph sub, super;
    for (Graph* g : {&sub, &super})
    {
        for (int i = 0; i < n; i++)
            g->addVertex();
        for (int i = 0; i + 1 < n; i++)
            g->addEdge(i, i + 1);
    }
    TableEquivalence equivalence;

    struct Count
    {
        static int embedding(Graph&, Graph&, int* core_sub, int*, void* data)
        {
            int& found = *static_cast<int*>(data);
            found++;
            for (int i = 0; i < 40000; i++)
                if (core_sub[i] != i)
                    found = -1000;
            return 1;
        }
    };
    int found = 0;
    EmbeddingEnumerator e(super);
    e.cb_embedding = Count::embedding;
    e.userdata = &found;
    e.setEquivalenceHandler(&equivalence);
    e.setSubgraph(sub);
    ASSERT_TRUE(e.fix(0, 0));
    EXPECT_EQ(1, e.process());
    EXPECT_EQ(1, found);
}

TEST_F(EmbeddingEnumeratorTest, MisuseErrors)
{
    EmbeddingEnumerator e(ring);
    EXPECT_TARVIC_ERROR(e.processStart(), EmbeddingEnumerator::Error, "embedding enumerator: subgraph not set");
    EXPECT_TARVIC_ERROR(e.process(), EmbeddingEnumerator::Error, "embedding enumerator: subgraph not set");
    EXPECT_TARVIC_ERROR(e.countUnmappedSubgraphVertices(), EmbeddingEnumerator::Error,
                        "embedding enumerator: subgraph not set");
    EXPECT_TARVIC_ERROR(e.ignoreSubgraphVertex(0), EmbeddingEnumerator::Error, "embedding enumerator: no subgraph");
    e.setSubgraph(path);
    EXPECT_TARVIC_ERROR(e.fix(3, 0), ArrayError, "array: invalid index 3 (size=3)");
}

TEST_F(EmbeddingEnumeratorTest, CancelledHandlerStopsTheFirstStep)
{
    int polls = 0;
    AutoCancellationHandler guard(new test::CancelAtPoll(&polls, 1));
    EmbeddingEnumerator e(ring);
    e.setSubgraph(path);
    e.processStart();
    EXPECT_TARVIC_ERROR(e.processNext(), EmbeddingEnumerator::TimeoutException,
                        "embedding enumerator timeout: stop now");
    EXPECT_EQ(1, polls);
}

TEST_F(EmbeddingEnumeratorTest, HandlerIsPolledEveryHundredSteps)
{
    // The path of three vertices into a ring of 100: 500 pairs are added,
    // and every one is undone by a back-up step, so 1000 steps in all.
    Graph big_ring;
    for (int i = 0; i < 100; i++)
        big_ring.addVertex();
    for (int i = 0; i < 100; i++)
        big_ring.addEdge(i, (i + 1) % 100);

    int polls = 0;
    AutoCancellationHandler guard(new test::CancelAtPoll(&polls, 1 << 30));
    struct Adds
    {
        static void add(Graph&, Graph&, int, int, void* data)
        {
            ++*static_cast<int*>(data);
        }
        static int more(Graph&, Graph&, int*, int*, void*)
        {
            return 1;
        }
    };
    int adds = 0;
    EmbeddingEnumerator e(big_ring);
    e.cb_embedding = Adds::more;
    e.cb_vertex_add = Adds::add;
    e.userdata = &adds;
    e.setSubgraph(path);
    EXPECT_EQ(1, e.process());
    EXPECT_EQ(500, adds);
    EXPECT_EQ(10, polls);

    // The counter runs over the enumerator's life. With vertex 0 of the path
    // fixed, a search takes 8 steps: the first such search starts at a
    // multiple of 100 and polls once, the next one starts at step 8 and
    // does not poll.
    for (int expected_polls : {1, 0})
    {
        polls = 0;
        e.setSubgraph(path);
        ASSERT_TRUE(e.fix(0, expected_polls == 1 ? 10 : 50));
        EXPECT_EQ(1, e.process());
        EXPECT_EQ(expected_polls, polls);
    }
}

TEST_F(EmbeddingEnumeratorTest, ContainersComeBackForTheNextEnumerator)
{
    // An enumerator left at an embedding gives its containers back as they
    // stand; the next one on another supergraph must start clean.
    {
        EmbeddingEnumerator first(ring);
        first.setSubgraph(path);
        ASSERT_EQ(0, first.process());
    }
    Graph small_path;
    build(small_path, 3, {{0, 1}, {1, 2}});
    EmbeddingEnumerator second(small_path);
    second.cb_embedding = onEmbedding;
    second.userdata = &recorder;
    second.setSubgraph(path);
    EXPECT_EQ(1, second.process());
    EXPECT_EQ((std::vector<Mapping>{{0, 1, 2}, {2, 1, 0}}), recorder.embeddings);
}

} // namespace
} // namespace tarvic
