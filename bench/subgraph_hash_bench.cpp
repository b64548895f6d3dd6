// Fingerprint-like fragment work over seeded molecule-like graphs: subtrees
// of 1 to 7 vertices and chains of up to 7 edges, each hashed; then the time
// of one exact hash with (edges + 1) / 2 iterations, which grows with the
// square of the graph size.
#include <stdint.h>
#include <stdio.h>

#include <chrono>

#include "base/array.h"
#include "graph/graph.h"
#include "graph/graph_subchain_enumerator.h"
#include "graph/graph_subtree_enumerator.h"
#include "graph/subgraph_hash.h"

using namespace tarvic;

namespace
{

// Linear congruential step modulo 2^64 that relies on unsigned wraparound. A fixed seed gives the
// same sequence, and so the same graphs and checksum, on each run.
struct Lcg
{
    uint64_t state;
    int below(int n)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat with short periods, so only the top 31 bits are
        // used; they also fit an int. n must be positive, because it is the divisor.
        return (int)((state >> 33) % (uint64_t)n);
    }
};

// A random tree of degree at most 4 with about one ring closure per eight
// vertices, like the skeleton of an organic molecule.
void buildMoleculeLike(Graph& graph, int n, Lcg& rng)
{
    graph.clear();
    for (int i = 0; i < n; i++)
        graph.addVertex();
    for (int i = 1; i < n; i++)
    {
        // The parent is one of the up to three vertices just before i, and the smaller bound for i
        // < 3 keeps it from going negative: i = 2 gives 1 or 0, i = 5 gives 4, 3 or 2. Linking
        // each vertex to an earlier one keeps the graph connected.
        int parent = i - 1 - rng.below(i < 3 ? i : 3);
        if (graph.getVertex(parent).degree() >= 4)
            parent = i - 1;
        graph.addEdge(parent, i);
    }
    // n / 8 counts attempts, not rings: a rejected pair is skipped without a retry, so 20 vertices
    // get at most two closures.
    for (int k = 0; k < n / 8; k++)
    {
        int a = rng.below(n);
        int b = a + 4 + rng.below(3);
        // Tree edges span at most three indices and b lies at least four past a, so haveEdge can
        // only find an earlier closure here.
        if (b >= n || graph.haveEdge(a, b) || graph.getVertex(a).degree() >= 4 || graph.getVertex(b).degree() >= 4)
            continue;
        graph.addEdge(a, b);
    }
}

// State handed to both enumerator callbacks through their void context. hash is borrowed, and the
// two arrays are scratch space that hashChain refills for each chain.
struct Work
{
    SubgraphHash* hash;
    Array<int> vertices;
    Array<int> edges;
    long fragments;
    uint32_t checksum;
};

void hashSubtree(Graph& /*graph*/, const Array<int>& vertices, const Array<int>& edges, void* context)
{
    Work& work = *static_cast<Work*>(context);
    work.hash->iteration_count = vertices.size();
    // The sum wraps at 32 bits and does not depend on the order in which fragments arrive.
    work.checksum += work.hash->getHash(vertices, edges);
    work.fragments++;
}

void hashChain(Graph& /*graph*/, int size, const int* vertices, const int* edges, void* context)
{
    Work& work = *static_cast<Work*>(context);
    // size counts edges, so a chain has size + 1 vertices: 7 edges give 8 vertices and 8
    // iterations. Both callbacks thus use one iteration per vertex.
    work.vertices.copy(vertices, size + 1);
    work.edges.copy(edges, size);
    work.hash->iteration_count = size + 1;
    work.checksum += work.hash->getHash(work.vertices, work.edges);
    work.fragments++;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    try
    {
        const int graph_count = 10000;
        Lcg rng{12345};
        Graph graph;
        Work work;
        work.fragments = 0;
        work.checksum = 0;

        // Building the graphs and their hash objects falls inside this timing, so the rates cover
        // more than the hashing.
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < graph_count; i++)
        {
            buildMoleculeLike(graph, 20 + rng.below(61), rng);
            SubgraphHash hash(graph);
            // The hash object lives for one turn of the loop, so the pointer must be set again
            // before either enumerator runs.
            work.hash = &hash;

            GraphSubtreeEnumerator subtrees(graph);
            subtrees.min_vertices = 1;
            subtrees.max_vertices = 7;
            subtrees.callback = hashSubtree;
            subtrees.context = &work;
            subtrees.process();

            GraphSubchainEnumerator chains(graph, 1, 7, 0);
            chains.callback = hashChain;
            chains.context = &work;
            chains.processChains();
        }
        double seconds = secondsSince(start);
        printf("fragments: %d graphs, %ld fragments in %.2f s: %.0f graphs/s, %.0f fragments/s (checksum %u)\n",
               graph_count, work.fragments, seconds, graph_count / seconds, work.fragments / seconds, work.checksum);

        for (int n : {50, 500, 5000})
        {
            buildMoleculeLike(graph, n, rng);
            SubgraphHash hash(graph);
            // With 50 vertices there are 49 tree edges and at most 6 closures, which makes 25 to
            // 28 iterations.
            hash.iteration_count = (graph.edgeCount() + 1) / 2;
            auto exact_start = std::chrono::steady_clock::now();
            uint32_t value = hash.getHash();
            printf("exact hash: %d vertices, %d edges, %d iterations: %.3f ms (hash %u)\n", n, graph.edgeCount(),
                   hash.iteration_count, secondsSince(exact_start) * 1000.0, value);
        }
    }
    catch (Exception& e)
    {
        fprintf(stderr, "error: %s\n", e.message());
        return 1;
    }
    return 0;
}
