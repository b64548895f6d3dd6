// Automorphism search: orbits, canonical numbering, initial cells, edge-rank
// refinement, the automorphism store and the errors.
#include "graph/automorphism_search.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph/graph.h"
#include "graph/tests/test_graphs.h"

namespace tarvic
{
namespace
{

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace testing_graphs;

// Vertex and edge ranks and ignore flags per slot of one graph, handed to
// the callbacks as their context.
struct Labels
{
    // Slot-indexed, so each vector a test uses must reach the highest vertex or edge index the
    // callbacks are asked about. A vector that no installed callback reads may stay empty.
    std::vector<int> vertex_rank;
    std::vector<int> edge_rank;
    std::vector<int> ignored;
};

// The context must point at a Labels object. The search stores it as an untyped pointer, so
// passing another type compiles without a warning.
int vertexRank(Graph&, int v, const void* context)
{
    return static_cast<const Labels*>(context)->vertex_rank[v];
}

// The sign carries the order: ranks 0 and 2 give -2, so a goes first, and equal ranks give 0. The
// plain subtraction relies on ranks small enough for the difference to fit an int.
int vertexCmp(Graph&, int a, int b, const void* context)
{
    const Labels& labels = *static_cast<const Labels*>(context);
    return labels.vertex_rank[a] - labels.vertex_rank[b];
}

int edgeRank(Graph&, int e, const void* context)
{
    return static_cast<const Labels*>(context)->edge_rank[e];
}

// A mapping is accepted when it keeps vertex ranks and maps every edge onto
// an edge of the same rank.
bool keepsRanks(Graph& graph, const Array<int>& mapping, const void* context)
{
    // Vertices are checked before edges, since a wrong vertex rank rejects the mapping without an
    // edge lookup. Checking edges in one direction is enough for a one-to-one mapping of a finite
    // graph: if distinct edges land on distinct edges, none is left over for a non-edge to land
    // on.
    const Labels& labels = *static_cast<const Labels*>(context);
    for (int v : graph.vertices())
        if (mapping[v] >= 0 && labels.vertex_rank[v] != labels.vertex_rank[mapping[v]])
            return false;
    for (int e : graph.edges())
    {
        // A negative mapping entry means the vertex takes no part, so an edge with such an end
        // puts no condition on the mapping. This is how ignored vertices and their edges drop out.
        const Edge& edge = graph.getEdge(e);
        if (mapping[edge.beg] < 0 || mapping[edge.end] < 0)
            continue;
        int image = graph.findEdgeIndex(mapping[edge.beg], mapping[edge.end]);
        if (image < 0 || labels.edge_rank[image] != labels.edge_rank[e])
            return false;
    }
    return true;
}

// The labelled structure read off in label order: vertex ranks, then for
// every pair of labels 0 (no edge) or 1 + the edge rank. Two labellings give
// equal codes exactly when their labelled structures are identical.
std::vector<int> structureCode(const Graph& graph, const Labels& labels, const int* labelling, int n)
{
    // The code has n ranks followed by n(n-1)/2 pair entries. For the path 0-1-2 with vertex ranks
    // 0, edge ranks 0 and 1 and labelling 0,1,2 it is 0,0,0 and then 1,0,2 for the pairs (0,1),
    // (0,2), (1,2).
    std::vector<int> code;
    for (int i = 0; i < n; i++)
        code.push_back(labels.vertex_rank[labelling[i]]);
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
        {
            int e = graph.findEdgeIndex(labelling[i], labelling[j]);
            // The shift by one keeps an edge of rank 0 apart from a missing edge. Without it,
            // graphs that differ in such an edge would get the same code.
            code.push_back(e < 0 ? 0 : 1 + labels.edge_rank[e]);
        }
    return code;
}

// Orders two labellings by their structure codes, compared lexicographically. Both codes are
// rebuilt on each call, with one edge lookup per vertex pair, so the cost is quadratic and suits
// small test graphs.
int compareStructures(Graph& graph, const Array<int>& current, const Array<int>& best, const void* context)
{
    const Labels& labels = *static_cast<const Labels*>(context);
    std::vector<int> a = structureCode(graph, labels, current.ptr(), current.size());
    std::vector<int> b = structureCode(graph, labels, best.ptr(), best.size());
    if (a == b)
        return 0;
    return a > b ? 1 : -1;
}

void countAutomorphism(const int*, void* context)
{
    ++*static_cast<int*>(context);
}

// The vectors use different indices: numbering goes from canonical position to vertex and holds
// the searched vertices alone, while both orbit vectors go from vertex slot to orbit label, with
// -1 for a slot that was not searched.
struct Outcome
{
    std::vector<int> numbering;
    std::vector<int> orbits;
    std::vector<int> canonical_orbits;
};

Outcome results(const AutomorphismSearch& search)
{
    Outcome outcome;
    // One array serves the three getters in turn, so each result has to be copied out before the
    // next call overwrites it.
    Array<int> out;
    search.getCanonicalNumbering(out);
    outcome.numbering = toVector(out);
    search.getOrbits(out);
    outcome.orbits = toVector(out);
    search.getCanonicallyOrderedOrbits(out);
    outcome.canonical_orbits = toVector(out);
    return outcome;
}

// Rotations carry any ring vertex onto any other, so all six share one orbit. Its label is 0 in
// both vectors: vertex 0 is the smallest member, and the orbit also covers position 0.
TEST(AutomorphismSearchTest, SixRingIsOneOrbitWithoutComparisons)
{
    Graph ring;
    build(ring, 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}});
    int reported = 0;

    AutomorphismSearch search;
    search.cb_automorphism = countAutomorphism;
    search.automorphism_context = &reported;
    // No cb_compare_mapped: a comparison would raise an error.
    search.process(ring);

    Outcome outcome = results(search);
    EXPECT_THAT(outcome.orbits, Each(0));
    EXPECT_THAT(outcome.canonical_orbits, Each(0));
    // Each() also holds for an empty vector, so the size check is what shows that the six entries
    // exist.
    EXPECT_EQ(outcome.canonical_orbits.size(), 6u);
    // This is a lower bound on purpose of generality: a search may report a few generating
    // automorphisms instead of all 12 symmetries of the ring.
    EXPECT_GE(reported, 1);
    // Which vertex comes first is left open here. Sorting the numbering checks just that it is a
    // permutation of the six vertices.
    std::vector<int> sorted = outcome.numbering;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_THAT(sorted, ElementsAre(0, 1, 2, 3, 4, 5));
}

TEST(AutomorphismSearchTest, SingleVertexIsALeafAtTheRoot)
{
    Graph graph;
    build(graph, 1, {});

    AutomorphismSearch search;
    search.process(graph);

    Outcome outcome = results(search);
    EXPECT_THAT(outcome.numbering, ElementsAre(0));
    EXPECT_THAT(outcome.orbits, ElementsAre(0));
    EXPECT_THAT(outcome.canonical_orbits, ElementsAre(0));
}

TEST(AutomorphismSearchTest, NothingToSearch)
{
    Graph empty;
    Graph triangle;
    build(triangle, 3, {{0, 1}, {1, 2}, {2, 0}});
    // A non-zero entry takes the vertex out of the search, and the mask is indexed by vertex slot.
    const int all_ignored[] = {1, 1, 1};

    struct Case
    {
        const char* name;
        Graph* graph;
        const int* ignore_mask;
        // Expected length of the orbit vectors. The ignored triangle still has three slots, each
        // reported as -1, although its numbering is empty.
        size_t slots;
    } cases[] = {
        {"empty graph", &empty, nullptr, 0},
        {"every vertex ignored", &triangle, all_ignored, 3},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AutomorphismSearch search;
        search.ignore_mask = c.ignore_mask;
        search.process(*c.graph);

        Outcome outcome = results(search);
        EXPECT_THAT(outcome.numbering, IsEmpty());
        EXPECT_EQ(outcome.orbits, std::vector<int>(c.slots, -1));
        EXPECT_EQ(outcome.canonical_orbits, std::vector<int>(c.slots, -1));
    }
}

// The walk on a path of four vertices, traced by hand: the degree split puts
// the ends first (the inner vertices first with reverse_splits), the first
// leaf individualises the smallest vertex of the target cell, and the mirror
// image is the only other leaf.
TEST(AutomorphismSearchTest, PathOfFourFollowsTheWalk)
{
    // Positions are read off the numbering. In {0, 3, 1, 2} the ends 0 and 3 hold positions 0 and
    // 1 and the inner vertices hold 2 and 3, so the canonical orbits per vertex are {0, 2, 2, 0}.
    // With reversed splits the inner pair holds positions 0 and 1, which gives {2, 0, 0, 2}.
    Graph path;
    build(path, 4, {{0, 1}, {1, 2}, {2, 3}});
    Graph ring;
    build(ring, 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}});

    struct Case
    {
        const char* name;
        bool reverse_splits;
        std::vector<int> numbering;
        std::vector<int> canonical_orbits;
    } cases[] = {
        {"ends first", false, {0, 3, 1, 2}, {0, 2, 2, 0}},
        {"reverse splits", true, {1, 2, 0, 3}, {2, 0, 0, 2}},
    };

    // The ring has five vertices and the path four, so any state left from the ring would show up
    // as extra entries or wrong orbits in the results, which are read after the path.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AutomorphismSearch search;
        search.reverse_splits = c.reverse_splits;
        // A second search on the same object starts afresh.
        for (Graph* graph : {&ring, &path})
            search.process(*graph);

        Outcome outcome = results(search);
        EXPECT_EQ(outcome.numbering, c.numbering);
        EXPECT_EQ(outcome.canonical_orbits, c.canonical_orbits);
        // These labels are vertex numbers, not positions, so they are the same for both split
        // orders.
        EXPECT_THAT(outcome.orbits, ElementsAre(0, 1, 1, 0));
    }
}

// Each individualisation fixes one edge, so the tree is as deep as there are
// edges; the command stack carries it.
TEST(AutomorphismSearchTest, DeepTreeOfSeparateEdges)
{
    // 100 edges give 200 vertices. The ends of an edge can be exchanged and so can whole edges,
    // which puts all the vertices into the orbit of vertex 0.
    const int edges = 100;
    Graph graph;
    for (int i = 0; i < 2 * edges; i++)
        graph.addVertex();
    for (int i = 0; i < edges; i++)
        graph.addEdge(2 * i, 2 * i + 1);

    AutomorphismSearch search;
    search.process(graph);

    Outcome outcome = results(search);
    EXPECT_THAT(outcome.orbits, Each(0));
    EXPECT_THAT(outcome.canonical_orbits, Each(0));
    std::vector<int> sorted = outcome.numbering;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 2 * edges; i++)
        ASSERT_EQ(sorted[i], i);
}

// Exposes the initial partition and the command loop of the base class.
class InspectedSearch : public AutomorphismSearch
{
public:
    // The initial cells as lists of the caller's vertices.
    std::vector<std::vector<int>> initialCells(Graph& graph)
    {
        // Has to run first, because it fills _n, _vertices, _order and _levels, which the loop
        // below reads.
        _prepareGraph(graph);
        std::vector<std::vector<int>> cells(1);
        for (int i = 0; i < _n; i++)
        {
            // _order holds the search's own vertex indices, and _vertices turns them back into the
            // caller's. A level of 0 marks the last entry of an initial cell. With ranks {2, 0, 2,
            // 0} the order reads 1, 3, 0, 2 with zeros after 3 and after 2, giving {1, 3} and {0,
            // 2}. The test on i + 1 avoids an empty cell after the last one.
            cells.back().push_back(_vertices[_order[i]]);
            if (_levels[i] == 0 && i + 1 < _n)
                cells.emplace_back();
        }
        return cells;
    }

    // Puts a single hand-made frame on the command stack and runs the loop on it, without a graph
    // or a prepared partition. The command number is the last field of the frame.
    void runCommand(int command)
    {
        _Call& call = _commands.push();
        call = _Call{1, 1, 0, 0, 0, command};
        _runCommands();
    }

    // Per stored automorphism, the caller's vertices it fixes.
    std::vector<std::vector<int>> storedFixedVertices() const
    {
        // Needs a finished search, since _fix_sets, _n and _vertices are read as process() left
        // them. The entries are complemented to get the fixed vertices.
        std::vector<std::vector<int>> stored;
        for (int a = 0; a < _fix_sets.size(); a++)
        {
            // An entry lists the vertices the automorphism moves.
            std::vector<bool> moved(_n, false);
            for (int i = 0; i < _fix_sets[a].size(); i++)
                moved[_fix_sets[a][i]] = true;
            stored.emplace_back();
            // Walking the indices upwards fixes the order inside each list. The caller compares
            // lists element by element with ones built in ascending vertex order, so the order
            // matters and not just the contents.
            for (int i = 0; i < _n; i++)
                if (!moved[i])
                    stored.back().push_back(_vertices[i]);
        }
        return stored;
    }
};

// Without edges all degrees are equal, so the ranks alone split the vertices. Both callback styles
// must lead to the same cells: the two vertices of rank 0 come first, although vertex 0 has rank
// 2.
TEST(AutomorphismSearchTest, InitialCellsByAscendingRank)
{
    Graph graph;
    build(graph, 4, {});
    Labels labels;
    labels.vertex_rank = {2, 0, 2, 0};

    struct Case
    {
        const char* name;
        bool compare_mode;
        std::vector<std::vector<int>> cells;
    } cases[] = {
        {"vertex ranks", false, {{1, 3}, {0, 2}}},
        {"vertex comparison", true, {{1, 3}, {0, 2}}},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InspectedSearch search;
        search.callback_context = &labels;
        if (c.compare_mode)
            search.cb_vertex_cmp = vertexCmp;
        else
            search.cb_vertex_rank = vertexRank;
        EXPECT_EQ(search.initialCells(graph), c.cells);
    }
}

// A six-ring beside two separate triangles: the leaves that put a triangle
// vertex where the first leaf has a ring vertex are not automorphic.
void buildRingAndTriangles(Graph& graph)
{
    // All twelve vertices have degree 2, so counting neighbours cannot tell the ring from the
    // triangles. The search has to individualise vertices to find the difference.
    build(graph, 12,
          {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {6, 7}, {7, 8}, {8, 6}, {9, 10}, {10, 11}, {11, 9}});
}

TEST(AutomorphismSearchTest, Errors)
{
    Graph path;
    build(path, 3, {{0, 1}, {1, 2}});
    Graph ring_and_triangles;
    buildRingAndTriangles(ring_and_triangles);
    Labels negative;
    // The first vertex and the first edge have rank 0 and the second ones are negative. The
    // expected messages show a rank being used as an array index while the array holds one entry,
    // the one for rank 0.
    negative.vertex_rank = {0, -1, 0};
    negative.edge_rank = {0, -2};

    struct Case
    {
        const char* name;
        // The body receives a new search for each case, so callbacks set by one case do not reach
        // the next. The lambdas hold references to the graphs and labels above, which outlive the
        // table.
        std::function<void(InspectedSearch&)> body;
        const char* message;
    } cases[] = {
        {"rank and compare callbacks",
         [&](InspectedSearch& s) {
             s.cb_vertex_rank = vertexRank;
             s.cb_vertex_cmp = vertexCmp;
             s.process(path);
         },
         "automorphism search: both vertex rank and vertex compare callbacks specified"},
        {"a comparison without cb_compare_mapped", [&](InspectedSearch& s) { s.process(ring_and_triangles); },
         "automorphism search: cb_compare_mapped = 0"},
        {"negative vertex rank",
         [&](InspectedSearch& s) {
             s.callback_context = &negative;
             s.cb_vertex_rank = vertexRank;
             s.process(path);
         },
         "array: invalid index -1 (size=1)"},
        {"negative edge rank",
         [&](InspectedSearch& s) {
             s.callback_context = &negative;
             s.cb_edge_rank = edgeRank;
             s.process(path);
         },
         "array: invalid index -2 (size=1)"},
        {"unknown command", [&](InspectedSearch& s) { s.runCommand(7); }, "automorphism search: internal: bad command 7"},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InspectedSearch search;
        // The full text is compared, so a case that fails for a different reason than the intended
        // one does not pass.
        EXPECT_EQ(errorOf([&] { c.body(search); }), c.message);
    }
}

// Both callbacks count their calls in the same counter. A count of zero shows that the conflict is
// detected before the search starts reading vertices, which the message alone would not prove.
TEST(AutomorphismSearchTest, BothVertexCallbacksFailBeforeAnyRankIsAsked)
{
    Graph path;
    build(path, 3, {{0, 1}, {1, 2}});
    struct Calls
    {
        int count = 0;
    } calls;

    AutomorphismSearch search;
    search.callback_context = &calls;
    // The lambdas capture nothing, as a plain function pointer requires, so the counter has to
    // travel through the context. That pointer is const, but calls itself is not a const object,
    // which makes writing through the cast well defined.
    search.cb_vertex_rank = [](Graph&, int, const void* context) {
        ++const_cast<Calls*>(static_cast<const Calls*>(context))->count;
        return 0;
    };
    search.cb_vertex_cmp = [](Graph&, int, int, const void* context) {
        ++const_cast<Calls*>(static_cast<const Calls*>(context))->count;
        return 0;
    };
    EXPECT_NE(errorOf([&] { search.process(path); }), "");
    EXPECT_EQ(calls.count, 0);
}

TEST(AutomorphismSearchTest, WithoutCanonicalLabellingNoComparisonIsNeeded)
{
    Graph graph;
    buildRingAndTriangles(graph);

    AutomorphismSearch search;
    // This same graph raises the missing-comparison error in the Errors test. With the canonical
    // labelling switched off, leaves that are not automorphic need no ordering, so
    // cb_compare_mapped can stay unset.
    search.find_canonical = false;
    search.process(graph);

    Outcome outcome = results(search);
    // The two triangles can be exchanged, so they form one orbit labelled 6. The ring stays apart
    // even though its vertices have the same degree.
    EXPECT_EQ(outcome.orbits, std::vector<int>({0, 0, 0, 0, 0, 0, 6, 6, 6, 6, 6, 6}));
    std::vector<int> sorted = outcome.numbering;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// Swapping the ends 0 and 2 would map the edge of rank 0 onto the edge of rank 1, so the ends are
// equivalent only when edge ranks are disregarded.
TEST(AutomorphismSearchTest, EdgeRanksSeparateThePathEnds)
{
    Graph path;
    build(path, 3, {{0, 1}, {1, 2}});
    Labels labels;
    labels.vertex_rank = {0, 0, 0};
    labels.edge_rank = {0, 1};

    struct Case
    {
        const char* name;
        bool sorting_refinement;
        bool check_automorphism;
        // Expected outcome for the ends. Rank passes see the edge ranks while refining. The
        // sorting refinement does not, so the mirror image is taken for an automorphism unless
        // keepsRanks turns it down.
        bool ends_apart;
    } cases[] = {
        {"rank passes", false, false, true},
        {"sorting refinement ignores edge ranks", true, false, false},
        {"sorting refinement with the automorphism check", true, true, true},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AutomorphismSearch search;
        search.callback_context = &labels;
        search.cb_edge_rank = edgeRank;
        // Gives an order to leaves that are not automorphic. For the labellings 0,2,1 and 2,0,1
        // the pair entries are 0,1,2 and 0,2,1, so the second one is greater.
        search.cb_compare_mapped = compareStructures;
        search.sorting_refinement = c.sorting_refinement;
        if (c.check_automorphism)
            search.cb_check_automorphism = keepsRanks;
        search.process(path);

        Outcome outcome = results(search);
        EXPECT_EQ(outcome.orbits[0] != outcome.orbits[2], c.ends_apart);
        EXPECT_EQ(outcome.canonical_orbits[0] != outcome.canonical_orbits[2], c.ends_apart);
        // The middle vertex has degree 2 and the ends have degree 1, so it stays in its own orbit
        // in all three cases.
        EXPECT_NE(outcome.orbits[1], outcome.orbits[0]);
    }
}

// A star with six leaves: every leaf of the tree is an automorphic image of
// the first, and each is stored.
TEST(AutomorphismSearchTest, StoreKeepsTheFirstAndTheNewest)
{
    Graph star;
    build(star, 7, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}});

    struct Reported
    {
        // One list per reported automorphism, in the order of the reports: the vertices it leaves
        // in place.
        std::vector<std::vector<int>> fixed;
    } reported;

    for (int limit : {1, 3, 100})
    {
        SCOPED_TRACE("limit " + std::to_string(limit));
        // The record is shared by all limits, so it has to be emptied before each search.
        reported.fixed.clear();
        InspectedSearch search;
        search.automorphism_store_limit = limit;
        search.automorphism_context = &reported;
        search.cb_automorphism = [](const int* mapping, void* context) {
            std::vector<int> fixed;
            for (int v = 0; v < 7; v++)
                if (mapping[v] == v)
                    fixed.push_back(v);
            static_cast<Reported*>(context)->fixed.push_back(fixed);
        };
        search.process(star);

        // More than three reports make sure that the limits 1 and 3 really overflow the store.
        ASSERT_GT(reported.fixed.size(), 3u);
        std::vector<std::vector<int>> expected = reported.fixed;
        if (expected.size() > static_cast<size_t>(limit))
        {
            // Drops what lies between the first limit - 1 entries and the last one. With five
            // reports and limit 3, the entries at 2 and 3 go and 0, 1 and 4 remain. With limit 1
            // just the newest remains.
            expected.erase(expected.begin() + (limit - 1), expected.end() - 1);
        }
        EXPECT_EQ(search.storedFixedVertices(), expected);
    }
}

// One ranked test graph, given in its own numbering.
struct RankedGraph
{
    // edge_rank follows the order of edges, and vertex_rank and ignored follow the vertex numbers.
    // A list left empty in the table stands for all zeros.
    const char* name;
    int n;
    std::vector<std::pair<int, int>> edges;
    std::vector<int> vertex_rank;
    std::vector<int> edge_rank;
    std::vector<int> ignored;
};

std::vector<RankedGraph> rankedGraphs()
{
    // The regular graphs (rings, cube, Petersen and rook graph) have equal degrees throughout, so
    // unless ranks help, the search must branch. In the ring with pendants, vertices 6 and 8 are
    // ignored but 7 is searched, which leaves seven vertices and marks ring vertex 2.
    std::vector<RankedGraph> graphs = {
        {"six-ring", 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}, {}, {}, {}},
        {"six-ring with one marked vertex", 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}, {0, 0, 1, 0, 0, 0}, {}, {}},
        {"fused rings, alternating edges",
         10,
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {4, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 5}},
         {},
         {1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0},
         {}},
        {"cube",
         8,
         {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}},
         {},
         {},
         {}},
        {"cube with ranked edges",
         8,
         {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}},
         {},
         {0, 1, 0, 1, 1, 0, 1, 0, 2, 2, 2, 2},
         {}},
        {"star with ranked leaves", 7, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}}, {0, 1, 2, 1, 2, 1, 3}, {}, {}},
        {"ring and two triangles",
         12,
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {6, 7}, {7, 8}, {8, 6}, {9, 10}, {10, 11}, {11, 9}},
         {},
         {},
         {}},
        {"ring with ignored pendants",
         9,
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 6}, {2, 7}, {3, 8}},
         {0, 0, 0, 0, 0, 0, 5, 6, 7},
         {},
         {0, 0, 0, 0, 0, 0, 1, 0, 1}},
        {"six separate edges", 12, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}}, {}, {0, 0, 1, 1, 0, 1}, {}},
        {"petersen graph",
         10,
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 9}, {5, 7}, {7, 9}, {9, 6}, {6, 8}, {8, 5}},
         {},
         {},
         {}},
        // Vertices without searched neighbours, which compare mode settles
        // without a walk through them, beside a part that needs one.
        {"edge and six isolated vertices", 8, {{0, 1}}, {0, 0, 0, 0, 1, 1, 1, 1}, {}, {}},
        {"ring and four isolated vertices",
         10,
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}},
         {0, 0, 0, 0, 0, 0, 1, 1, 2, 2},
         {},
         {}},
        // A tree of three-way branches: each subtree exchange maps the first
        // path's node onto a node off it.
        {"tree of three-way branches",
         40,
         {{0, 1},   {0, 2},   {0, 3},   {1, 4},   {1, 5},   {1, 6},   {2, 7},   {2, 8},   {2, 9},   {3, 10},
          {3, 11},  {3, 12},  {4, 13},  {4, 14},  {4, 15},  {5, 16},  {5, 17},  {5, 18},  {6, 19},  {6, 20},
          {6, 21},  {7, 22},  {7, 23},  {7, 24},  {8, 25},  {8, 26},  {8, 27},  {9, 28},  {9, 29},  {9, 30},
          {10, 31}, {10, 32}, {10, 33}, {11, 34}, {11, 35}, {11, 36}, {12, 37}, {12, 38}, {12, 39}},
         {},
         {},
         {}},
        {"three by three rook graph",
         9,
         {{0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 5}, {3, 5}, {6, 7}, {7, 8}, {6, 8}, {0, 3}, {3, 6}, {0, 6}, {1, 4}, {4, 7}, {1, 7},
          {2, 5}, {5, 8}, {2, 8}},
         {},
         {},
         {}},
    };
    // Pads the empty lists with zeros to full length, so that renumber() can index them without
    // checks. Lists that were given in full keep their values.
    for (RankedGraph& g : graphs)
    {
        g.vertex_rank.resize(g.n, 0);
        g.edge_rank.resize(g.edges.size(), 0);
        g.ignored.resize(g.n, 0);
    }
    return graphs;
}

// The test graph renumbered: vertex v goes to slot slot_of[v], with one free
// slot among them, and the edges come in a shuffled order and orientation.
struct Numbering
{
    // The graph and the labels are kept together because the labels are indexed by this graph's
    // slots, not by the source numbering.
    Graph graph;
    Labels labels;
    std::vector<int> slot_of;
};

// Expects a newly made Numbering: the slots and edge indices used below count from 0, so a graph
// that already had vertices would not match the labels.
void renumber(const RankedGraph& source, std::mt19937& random, Numbering& out)
{
    int slots = source.n + 1;
    std::vector<int> order(slots);
    std::iota(order.begin(), order.end(), 0);
    // A Fisher-Yates shuffle written out. The output of mt19937 is fixed by the standard while
    // that of std::shuffle is not, so a given seed yields the same numberings with any standard
    // library.
    for (int i = slots - 1; i > 0; i--)
        std::swap(order[i], order[random() % (i + 1)]);
    // The last entry of the shuffled order becomes the free slot and the others are handed to the
    // vertices. For n = 3 and order {2, 0, 3, 1}, vertices 0, 1, 2 go to slots 2, 0, 3 and slot 1
    // is removed.
    int hole = order[source.n];
    out.slot_of.assign(order.begin(), order.begin() + source.n);

    for (int i = 0; i < slots; i++)
        out.graph.addVertex();
    out.graph.removeVertex(hole);

    // Sized by slots, not by vertices, because the callbacks index with slot numbers. The entry of
    // the free slot stays 0 and belongs to no vertex.
    out.labels.vertex_rank.assign(slots, 0);
    out.labels.ignored.assign(slots, 0);
    for (int v = 0; v < source.n; v++)
    {
        out.labels.vertex_rank[out.slot_of[v]] = source.vertex_rank[v];
        out.labels.ignored[out.slot_of[v]] = source.ignored[v];
    }

    std::vector<int> edges(source.edges.size());
    std::iota(edges.begin(), edges.end(), 0);
    for (int i = static_cast<int>(edges.size()) - 1; i > 0; i--)
        std::swap(edges[i], edges[random() % (i + 1)]);
    out.labels.edge_rank.assign(edges.size(), 0);
    for (int e : edges)
    {
        int beg = out.slot_of[source.edges[e].first];
        int end = out.slot_of[source.edges[e].second];
        if (random() % 2 == 1)
            std::swap(beg, end);
        // The rank is stored under the index that addEdge returns. Edges are added in shuffled
        // order, so that index differs from the source index e in general.
        int idx = out.graph.addEdge(beg, end);
        out.labels.edge_rank[idx] = source.edge_rank[e];
    }
}

struct Config
{
    const char* name;
    bool compare_mode;
    bool degree_first;
    bool reverse_splits;
    bool sorting_refinement;
};

// Each row is run on each ranked graph. The order of degree and callback is varied in compare
// mode, and the sorting refinement is combined with it as well.
const Config kConfigs[] = {
    {"vertex ranks", false, true, false, false},
    {"vertex comparison, degree first", true, true, false, false},
    {"vertex comparison, callback first", true, false, false, false},
    {"reverse splits", false, true, true, false},
    {"sorting refinement", true, true, false, true},
};

// The search keeps pointers into labels, so labels must outlive the call to process() and its
// ignored vector must not be resized before then.
void configure(AutomorphismSearch& search, const Config& config, Labels& labels)
{
    search.callback_context = &labels;
    search.ignore_mask = labels.ignored.data();
    // Exactly one of the two vertex callbacks is set, since the search refuses to run with both.
    if (config.compare_mode)
        search.cb_vertex_cmp = vertexCmp;
    else
        search.cb_vertex_rank = vertexRank;
    search.cb_edge_rank = edgeRank;
    // Required for the sorting refinement, which does not look at edge ranks: without this check
    // it could merge vertices that the ranked edges separate.
    search.cb_check_automorphism = keepsRanks;
    search.cb_compare_mapped = compareStructures;
    search.degree_first = config.degree_first;
    search.reverse_splits = config.reverse_splits;
    search.sorting_refinement = config.sorting_refinement;
}

// The walk goes one level deeper per pair: 33,000 pairs of distinct ranks,
// each an edge, need as many levels, past the old level marker of 32,767 at
// which the cells of the deeper levels were lost ("target cell cannot be
// found").
TEST(AutomorphismSearchTest, WalkDeeperThanTheOldLevelMarker)
{
    const int pairs = 33000;
    Graph graph;
    for (int i = 0; i < 2 * pairs; i++)
        graph.addVertex();
    Labels labels;
    for (int i = 0; i < pairs; i++)
    {
        graph.addEdge(2 * i, 2 * i + 1);
        // Both ends of edge i get rank i. Each pair is then a cell of its own that refinement
        // cannot split, and that costs the walk one level per pair.
        labels.vertex_rank.push_back(i);
        labels.vertex_rank.push_back(i);
    }

    AutomorphismSearch search;
    search.callback_context = &labels;
    search.cb_vertex_rank = vertexRank;
    search.process(graph);

    Outcome outcome = results(search);
    ASSERT_EQ(2u * pairs, outcome.numbering.size());
    for (int i = 0; i < pairs; i++)
    {
        // Distinct ranks keep the pairs apart, so an orbit is just the two ends of one edge,
        // labelled by the even one.
        ASSERT_EQ(2 * i, outcome.orbits[2 * i]);
        ASSERT_EQ(2 * i, outcome.orbits[2 * i + 1]);
        // The ranks order the pairs.
        ASSERT_EQ(i, std::min(outcome.numbering[2 * i], outcome.numbering[2 * i + 1]) / 2);
    }
}

// The target cell lists of the path are bounded: 5,000 vertices without
// edges in rank mode (where nothing settles them) put a list of all the
// remaining ones on every level of the first path, and the search stops
// with an error before they hold more than the bound.
TEST(AutomorphismSearchTest, TargetListsAreBounded)
{
    // Lists of 5000, 4999, 4998 and so on down to 1 would add up to 12,502,500 entries, well above
    // the bound in the message, so the error comes before the first path is complete.
    Graph graph;
    for (int i = 0; i < 5000; i++)
        graph.addVertex();
    AutomorphismSearch search;
    // This text stays in place if nothing is thrown, so the comparison below then fails with a
    // readable value.
    std::string error = "no error";
    try
    {
        search.process(graph);
    }
    catch (Exception& e)
    {
        error = e.message();
    }
    EXPECT_EQ("automorphism search: the structure is too symmetric: its search would keep more than 9668608 cell entries",
              error);
}

// Orbits of the rank-keeping automorphisms by trying every permutation of
// the searched vertices: per searched vertex the smallest of its images.
std::vector<int> bruteForceOrbits(Numbering& numbering, const std::vector<int>& searched)
{
    Graph& graph = numbering.graph;
    std::vector<int> orbit(graph.vertexEnd(), -1);
    for (int v : searched)
        orbit[v] = v;

    // next_permutation reaches all arrangements only when it starts from the ascending one, so
    // searched must be sorted. The caller has already compared it with a sorted vector.
    std::vector<int> image = searched;
    Array<int> mapping;
    do
    {
        // Slots outside searched must hold a negative value, which keepsRanks takes as not mapped.
        // Hence the mapping is refilled for each permutation before the images are entered.
        mapping.clear_resize(graph.vertexEnd());
        mapping.fffill();
        for (size_t i = 0; i < searched.size(); i++)
            mapping[searched[i]] = image[i];
        // Taking the minimum over direct images is enough. Automorphisms form a group, so any
        // member of the orbit of v is the image of v under a single one of them, and no merging of
        // sets is needed.
        if (keepsRanks(graph, mapping, &numbering.labels))
            for (size_t i = 0; i < searched.size(); i++)
                orbit[searched[i]] = std::min(orbit[searched[i]], image[i]);
    } while (std::next_permutation(image.begin(), image.end()));

    return orbit;
}

// Same partition: v and w share a label in one exactly when they do in the
// other, and -1 stands at the same places.
bool samePartition(const std::vector<int>& a, const std::vector<int>& b)
{
    // The labels themselves may differ: {0, 1, 1, 0} and {0, 2, 2, 0} describe the same partition.
    // This allows orbits named by vertices to be compared with orbits named by positions.
    if (a.size() != b.size())
        return false;
    for (size_t v = 0; v < a.size(); v++)
    {
        if ((a[v] == -1) != (b[v] == -1))
            return false;
        for (size_t w = 0; w < a.size(); w++)
            if (a[v] != -1 && a[w] != -1 && (a[v] == a[w]) != (b[v] == b[w]))
                return false;
    }
    return true;
}

TEST(AutomorphismSearchTest, CanonicalFormIgnoresTheNumbering)
{
    // A fixed seed makes runs repeatable. The generator is shared by all cases, so adding or
    // moving a graph changes the numberings of those after it.
    std::mt19937 random(20261221);

    for (const RankedGraph& source : rankedGraphs())
        for (const Config& config : kConfigs)
        {
            SCOPED_TRACE(std::string(source.name) + ", " + config.name);
            // Begins anew for each graph and configuration: the canonical form has to agree
            // between numberings, not between configurations, which may order the cells
            // differently.
            std::vector<int> first_code;
            for (int round = 0; round < 6; round++)
            {
                SCOPED_TRACE("numbering " + std::to_string(round));
                Numbering numbering;
                renumber(source, random, numbering);
                // Declared after numbering and so destroyed before it, which keeps the pointers
                // set by configure() valid for the whole life of the search.
                AutomorphismSearch search;
                configure(search, config, numbering.labels);
                search.process(numbering.graph);
                Outcome outcome = results(search);

                std::vector<int> searched;
                for (int v : numbering.graph.vertices())
                    if (numbering.labels.ignored[v] == 0)
                        searched.push_back(v);
                std::vector<int> sorted = outcome.numbering;
                std::sort(sorted.begin(), sorted.end());
                // An assertion that ends the test, because the checks below use the numbering as
                // indices and need it to be a permutation of the searched slots.
                ASSERT_EQ(sorted, searched);

                std::vector<int> code = structureCode(numbering.graph, numbering.labels, outcome.numbering.data(),
                                                      static_cast<int>(outcome.numbering.size()));
                // Round 0 supplies the reference and is then compared with itself. The five later
                // rounds do the real comparison.
                if (round == 0)
                    first_code = code;
                EXPECT_EQ(code, first_code);

                // The canonical orbit value is the smallest canonical position in
                // the orbit.
                EXPECT_TRUE(samePartition(outcome.orbits, outcome.canonical_orbits));
                // Two checks together establish the minimum: the value is not above any position
                // of the orbit, and the next loop shows that the vertex at that position belongs
                // to the orbit. On the path of four, vertex 2 has value 2, position 2 holds vertex
                // 1, and both have orbit 1.
                for (size_t pos = 0; pos < outcome.numbering.size(); pos++)
                    EXPECT_LE(outcome.canonical_orbits[outcome.numbering[pos]], static_cast<int>(pos));
                for (int v : searched)
                    EXPECT_EQ(outcome.orbits[outcome.numbering[outcome.canonical_orbits[v]]], outcome.orbits[v]);

                // Eight vertices mean at most 40,320 permutations per numbering, while ten would
                // already mean 3,628,800. Larger graphs rely on the checks above.
                if (searched.size() <= 8)
                {
                    EXPECT_TRUE(samePartition(outcome.orbits, bruteForceOrbits(numbering, searched)));
                }
            }
        }
}

} // namespace
} // namespace tarvic
