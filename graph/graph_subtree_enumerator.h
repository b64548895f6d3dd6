// GraphSubtreeEnumerator: every subtree (connected edge set without a cycle,
// with its vertices) and every single vertex of a graph within a vertex-count
// range, each reported once, in post-order. Fingerprint bits depend on this
// set and order.
#pragma once

#include "base/array.h"
#include "base/local_variables_pool.h"
#include "graph/graph.h"

namespace tarvic
{

class Filter;

// The number of subtrees grows exponentially with max_vertices: the default
// (the whole graph) suits small graphs only; callers bound it. The search
// runs on an explicit stack, so its depth costs no call stack.
class GraphSubtreeEnumerator
{
public:
    // A candidate vertex, the edge leading to it and the subtree vertex at
    // the edge's other end; vertex -1 marks an empty slot.
    struct VertexEdgeParent
    {
        void reset()
        {
            vertex = -1;
            edge = -1;
            parent = -1;
        }

        int vertex;
        int edge;
        int parent;
    };

    typedef void (*Callback)(Graph& graph, const Array<int>& vertices, const Array<int>& edges, void* context);
    typedef int (*CriterionCallback)(Graph& graph, const Array<int>& vertices, const Array<int>& edges, void* context);

    explicit GraphSubtreeEnumerator(Graph& graph);
    ~GraphSubtreeEnumerator();

    void process();

    // Vertices the filter rejects never enter a subtree.
    const Filter* vertex_filter;
    Callback callback;
    // With handle_maximal, a subtree is left out when one of the extensions
    // the enumeration makes of it has the same criterion value.
    CriterionCallback criterion_callback;
    bool handle_maximal;
    int min_vertices;
    int max_vertices;
    void* context;

private:
    // One level of the search: the subtree grown through front slot `slot`.
    struct _Frame
    {
        int slot;
        int value;
        bool all_differ;
        bool extended;
        bool expanding;
        int front_length;
        VertexEdgeParent saved;
        int candidates;
        int next;
        VertexEdge last_added;
        VertexEdge previous_added;
    };

    void _reverseSearch(int slot, int value);
    void _enter(int slot, int value);
    bool _tryCandidate(_Frame& frame);
    void _undoCandidate(_Frame& frame);
    void _finish(_Frame& frame);
    int _criterion();

    Graph& _graph;

    LOCAL_POOL_DECLARE();
    Array<VertexEdgeParent>& _front;
    Array<int>& _subtree_vertices;
    Array<int>& _subtree_edges;
    Array<int>& _visited;
    Array<_Frame>& _frames;
    // The neighbours of vertex v, in the graph's order, are
    // _adjacency[_adjacency_start[v] .. _adjacency_start[v + 1]).
    Array<int>& _adjacency_start;
    Array<VertexEdge>& _adjacency;

    VertexEdge _last_added;
    VertexEdge _previous_added;
};

} // namespace tarvic
