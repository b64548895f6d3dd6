// GraphSubchainEnumerator: every chain (walk along edges) of a bounded number
// of edges from every vertex, reported in pre-order; each chain is found from
// both of its ends.
#pragma once

#include "base/array.h"
#include "base/local_variables_pool.h"
#include "graph/graph.h"

namespace tarvic
{

// The number of chains grows exponentially with max_edges, so callers keep
// it small. The walk runs on an explicit stack, not the call stack.
class GraphSubchainEnumerator
{
public:
    // Receives the edge count n, the n + 1 chain vertices and the n edges.
    typedef void (*Callback)(Graph& graph, int size, const int* vertices, const int* edges, void* context);

    // mode 0: no vertex twice in a chain; 1: a chain never takes again the
    // edge it has just taken; any other value: no restriction.
    GraphSubchainEnumerator(Graph& graph, int min_edges, int max_edges, int mode);
    virtual ~GraphSubchainEnumerator();

    void processChains();

    void* context;
    Callback callback;

private:
    struct _Frame
    {
        int vertex;
        int slot;
    };

    void _DFS(int vertex);
    void _removeLast();

    Graph& _graph;
    int _max_edges;
    int _min_edges;
    int _mode;

    LOCAL_POOL_DECLARE();
    Array<int>& _visited;
    Array<int>& _chain_vertices;
    Array<int>& _chain_edges;
    Array<_Frame>& _frames;
};

} // namespace tarvic
