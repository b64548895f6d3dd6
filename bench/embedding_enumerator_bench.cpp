// Rate of substructure-style searches with EmbeddingEnumerator over 10,000
// seeded molecule-like graphs (fused six-rings, chains and branches with
// integer labels), one enumerator per target as a database scan builds them.
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/ptr_array.h"
#include "graph/embedding_enumerator.h"
#include "graph/graph.h"
#include "bench/seeded_graph.h"

using namespace tarvic;

namespace
{

using bench::LabelledGraph;
using bench::Lcg;

// Mostly 6, sometimes 7 or 8.
int randomLabel(Lcg& rng)
{
    int r = rng.below(100);
    return r < 80 ? 6 : (r < 92 ? 7 : 8);
}

// Adds a chain of n new vertices from `from`, recording its edges as ring
// edges; returns the last vertex.
int addRingPath(LabelledGraph& target, int from, int n, std::vector<std::pair<int, int>>& ring_edges, Lcg& rng)
{
    int last = from;
    for (int i = 0; i < n; i++)
    {
        int v = target.addVertex(randomLabel(rng));
        target.graph.addEdge(last, v);
        ring_edges.push_back({last, v});
        last = v;
    }
    return last;
}

void closeRing(LabelledGraph& target, int a, int b, std::vector<std::pair<int, int>>& ring_edges)
{
    target.graph.addEdge(a, b);
    ring_edges.push_back({a, b});
}

// A six-ring, then rings fused onto ring edges whose ends have degree two,
// and chains of one to four vertices hung on vertices of degree below three,
// until the size is reached.
void buildTarget(LabelledGraph& target, Lcg& rng)
{
    int size = 20 + rng.below(61);
    std::vector<std::pair<int, int>> ring_edges;

    int first = target.addVertex(randomLabel(rng));
    closeRing(target, addRingPath(target, first, 5, ring_edges, rng), first, ring_edges);

    while (target.graph.vertexCount() < size)
    {
        int room = size - target.graph.vertexCount();
        if (room >= 4 && rng.below(3) == 0)
        {
            std::pair<int, int> e = ring_edges[rng.below((int)ring_edges.size())];
            if (target.graph.getVertex(e.first).degree() != 2 || target.graph.getVertex(e.second).degree() != 2)
                continue;
            closeRing(target, addRingPath(target, e.first, 4, ring_edges, rng), e.second, ring_edges);
            continue;
        }
        int at = rng.below(target.graph.vertexEnd());
        if (target.graph.getVertex(at).degree() >= 3)
            continue;
        int length = 1 + rng.below(4 < room ? 4 : room);
        for (int i = 0; i < length; i++)
        {
            int v = target.addVertex(randomLabel(rng));
            target.graph.addEdge(at, v);
            at = v;
        }
    }
}

// A query: n vertices with labels (0 matches any), then its edges.
void buildQuery(LabelledGraph& query, const std::vector<int>& labels, const std::vector<std::pair<int, int>>& edges)
{
    for (int label : labels)
        query.addVertex(label);
    for (const auto& e : edges)
        query.graph.addEdge(e.first, e.second);
}

struct SearchContext
{
    const LabelledGraph* query;
    const LabelledGraph* target;
    long long embeddings;
    long long pairs;
};

bool matchVertex(Graph&, Graph&, const int*, int sub_idx, int super_idx, void* userdata)
{
    SearchContext& c = *static_cast<SearchContext*>(userdata);
    int label = c.query->labels[sub_idx];
    return label == 0 || label == c.target->labels[super_idx];
}

void vertexAdded(Graph&, Graph&, int, int, void* userdata)
{
    static_cast<SearchContext*>(userdata)->pairs++;
}

int embeddingFound(Graph&, Graph&, int*, int*, void* userdata)
{
    static_cast<SearchContext*>(userdata)->embeddings++;
    return 1;
}

} // namespace

int main()
{
    typedef std::chrono::steady_clock Clock;
    const int target_count = 10000;

    Lcg rng(20261221);
    PtrArray<LabelledGraph> targets;
    for (int i = 0; i < target_count; i++)
    {
        LabelledGraph* target = new LabelledGraph();
        targets.add(target);
        buildTarget(*target, rng);
    }

    struct Query
    {
        const char* name;
        std::vector<int> labels;
        std::vector<std::pair<int, int>> edges;
    };
    const Query queries[] = {
        {"six-ring", {0, 0, 0, 0, 0, 0}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}},
        {"labelled four-chain", {6, 7, 6, 8}, {{0, 1}, {1, 2}, {2, 3}}},
        {"fused bicycle", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {4, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 5}}},
        {"four-ring (no hit)", {0, 0, 0, 0}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
    };

    for (const Query& q : queries)
    {
        LabelledGraph query;
        buildQuery(query, q.labels, q.edges);
        SearchContext context = {&query, nullptr, 0, 0};
        int hits = 0;

        Clock::time_point start = Clock::now();
        for (int i = 0; i < target_count; i++)
        {
            LabelledGraph& target = *targets[i];
            context.target = &target;
            long long before = context.embeddings;
            EmbeddingEnumerator enumerator(target.graph);
            enumerator.cb_match_vertex = matchVertex;
            enumerator.cb_vertex_add = vertexAdded;
            enumerator.cb_embedding = embeddingFound;
            enumerator.userdata = &context;
            enumerator.setSubgraph(query.graph);
            enumerator.process();
            if (context.embeddings > before)
                hits++;
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();

        // Every pair added is withdrawn by one back-up step.
        double steps = 2.0 * (double)context.pairs;
        printf("%-20s %9.0f targets/s  %6d hits  %9lld embeddings  %.3g steps/s\n", q.name, target_count / seconds, hits,
               context.embeddings, steps / seconds);
    }
    return 0;
}
