// Cost of the exact and the approximate maximum common subgraph searches on
// seeded pairs of molecule-like graphs of 20, 50, 100 and 200 edges: points
// of the compatibility graph, their bitset bytes, descents, records and time
// per pair. The exact search runs with the iteration limit of 50000 that the
// reaction mapper uses.
#include <chrono>
#include <cstdio>
#include <vector>

#include "graph/graph.h"
#include "graph/max_common_subgraph.h"
#include "bench/seeded_graph.h"

using namespace tarvic;

namespace
{

using bench::LabelledGraph;
using bench::Lcg;

// The conditions see both graphs through this pair.
struct Pair
{
    LabelledGraph first;
    LabelledGraph second;

    int label(Graph& graph, int v) const
    {
        return &graph == &first.graph ? first.labels[v] : second.labels[v];
    }
};

bool sameLabel(Graph& g1, Graph& g2, const int*, int v1, int v2, void* userdata)
{
    const Pair& pair = *(const Pair*)userdata;
    return pair.label(g1, v1) == pair.label(g2, v2);
}

int randomLabel(Lcg& rng)
{
    int r = rng.below(100);
    return r < 80 ? 6 : (r < 92 ? 7 : 8);
}

// Adds a six-ring of new vertices; returns its first vertex.
int addRing(LabelledGraph& target, Lcg& rng)
{
    Graph& g = target.graph;
    int first = target.addVertex(randomLabel(rng));
    int previous = first;
    for (int i = 1; i < 6; i++)
    {
        int v = target.addVertex(randomLabel(rng));
        g.addEdge(previous, v);
        previous = v;
    }
    g.addEdge(previous, first);
    return first;
}

// A six-ring, then six-rings hung on a new edge and single chain vertices,
// until exactly `edges` edges stand.
void buildMolecule(LabelledGraph& target, int edges, Lcg& rng)
{
    Graph& g = target.graph;
    addRing(target, rng);

    while (g.edgeCount() < edges)
    {
        int anchor = rng.below(g.vertexEnd());
        if (g.getVertex(anchor).degree() >= 3)
            continue;
        if (g.edgeCount() + 7 <= edges && rng.below(100) < 30)
            g.addEdge(anchor, addRing(target, rng));
        else
            g.addEdge(anchor, target.addVertex(randomLabel(rng)));
    }
}

// The second graph: the first with a tenth of its labels changed.
void mutate(const LabelledGraph& source, LabelledGraph& target, Lcg& rng)
{
    target.graph.cloneGraph(source.graph, nullptr);
    target.labels = source.labels;
    for (size_t v = 0; v < target.labels.size(); v++)
        if (rng.below(10) == 0)
            target.labels[v] = randomLabel(rng);
}

long long bitsetBytes(int points, int edges1, int edges2)
{
    long long words_points = (points + 63) / 64;
    long long per_point = 2 * words_points + (edges1 + 63) / 64 + (edges2 + 63) / 64;
    return per_point * 8 * points;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    const int sizes[] = {20, 50, 100, 200};
    const int pairs_per_size = 3;
    Lcg rng(20261221);

    printf("%6s %4s %8s %14s %9s %8s %9s %10s %9s %8s %10s\n", "edges", "pair", "points", "bitset_bytes", "descents",
           "stopped", "records", "exact_s", "approx_e", "records", "approx_s");
    for (int size : sizes)
        for (int p = 0; p < pairs_per_size; p++)
        {
            Pair pair;
            buildMolecule(pair.first, size, rng);
            mutate(pair.first, pair.second, rng);

            MaxCommonSubgraph mcs(pair.first.graph, pair.second.graph);
            mcs.cb_vertex_condition = sameLabel;
            mcs.userdata = &pair;
            mcs.max_iteration = 50000;

            // The steps of findExactMCS, so that the points and descents can
            // be read.
            auto start = std::chrono::steady_clock::now();
            MaxCommonSubgraph::ReGraph regraph(mcs);
            MaxCommonSubgraph::ReCreation creation(regraph, mcs);
            creation.createRegraph();
            regraph.parse(creation.setMapping());
            int records = creation.createSolutionMaps();
            double exact_seconds = secondsSince(start);
            int points = regraph.size();

            start = std::chrono::steady_clock::now();
            mcs.findApproximateMCS();
            double approximate_seconds = secondsSince(start);

            printf("%6d %4d %8d %14lld %9d %8s %9d %10.3f %9d %8d %10.3f\n", size, p, points,
                   bitsetBytes(points, pair.first.graph.edgeEnd(), pair.second.graph.edgeEnd()),
                   regraph.getIterationCount(), regraph.stopped() ? "yes" : "no", records, exact_seconds,
                   mcs.approximate_error, mcs.approximate_solution_count, approximate_seconds);
            fflush(stdout);
        }
    return 0;
}
