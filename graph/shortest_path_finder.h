// ShortestPathFinder: a path with the fewest edges between two vertices, by
// breadth-first search, with optional vertex and edge checks.
#pragma once

#include "base/array.h"
#include "base/queue.h"

namespace tarvic
{

class Graph;

// The queue and the predecessor table are sized once, to the graph's vertex
// end at construction: the graph may lose and regain edges between searches
// but must not gain vertex slots. Each search clears only the entries the
// one before it reached, so that many short searches over a large graph take
// time in proportion to what they reach.
class ShortestPathFinder
{
public:
    explicit ShortestPathFinder(const Graph& graph);

    // The search runs from `to` towards `from`; on success both arrays list
    // the path from `from` to `to`. The checks run before the reached test, so
    // they may be asked more than once about the same vertex or edge; `to` is
    // never offered to the vertex check.
    bool find(Array<int>& vertices, Array<int>& edges, int from, int to);

    // The number of vertices the last search reached: its work, for a
    // caller's cancellation poller.
    int reachedCount() const;

    void* check_vertex_context;
    bool (*cb_check_vertex)(const Graph& graph, int v_idx, void* context);

    void* check_edge_context;
    bool (*cb_check_edge)(const Graph& graph, int e_idx, void* context);

    // Lists the path of a search run from `to`: from `from`, following the
    // predecessors, to `to`. Shared with the auxiliary-graph search.
    static void tracePath(const Graph& graph, const Array<int>& prev, int from, int to, Array<int>& vertices, Array<int>& edges);

private:
    Queue<int> _queue;
    Array<int> _prev;
    Array<int> _reached;
    const Graph& _graph;
};

} // namespace tarvic
