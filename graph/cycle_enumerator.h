// CycleEnumerator: every simple cycle of a graph within a length range, each
// listed once: the cycles through each non-tree edge of a spanning tree over
// the tree and the non-tree edges handled before it.
#pragma once

#include "base/array.h"
#include "graph/graph.h"

namespace tarvic
{

class CancellationPoller;
class Filter;
class SpanningTree;

// The enumeration is exponential in the worst case: max_length and the
// vertex callback bound it. Only the cycle callback's answer stops it early.
class CycleEnumerator
{
public:
    typedef bool (*CheckVertex)(Graph& graph, int vertex, void* context);
    // Vertices start at the deeper end of the non-tree edge; edges[k] joins
    // vertices[k] and vertices[k + 1], the last one closes back to the start.
    // Returning false stops the enumeration.
    typedef bool (*HandleCycle)(Graph& graph, const Array<int>& vertices, const Array<int>& edges, void* context);

    explicit CycleEnumerator(Graph& graph);
    ~CycleEnumerator();

    // True when cb_handle_cycle stopped it, false when every cycle was offered.
    bool process();

    // Bounds in vertices; min_length 0 means no bound beyond 3.
    int min_length;
    int max_length;
    void* context;
    const Filter* vertex_filter;
    CheckVertex cb_check_vertex;
    HandleCycle cb_handle_cycle;

private:
    bool _pathFinder(const SpanningTree& tree, int a, int b, int edge, Array<int>& flags, CancellationPoller& poller);

    Graph& _graph;
};

} // namespace tarvic
