// EdgeSubgraphEnumerator: every connected edge set of a graph (with the
// vertices its edges touch) whose size lies within given bounds, each
// reported exactly once, by reverse search.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/list.h"
#include "base/local_variables_pool.h"
#include "base/obj_array.h"
#include "base/pool.h"
#include "graph/graph.h"

namespace tarvic
{

// A subgraph grows by one adjacent edge at a time, and a growth step counts
// only when the added edge is the enlarged subgraph's canonical last edge
// (its lowest-indexed edge whose removal keeps it connected), so no set is
// reached twice and none needs remembering. Reports come in pre-order: the
// single edges in index order, each subgraph before those grown from it,
// children by increasing index of the added edge.
//
// The number of connected edge sets grows exponentially with the edge
// count: the default max_edges (every edge of the graph) suits small graphs
// only; callers bound it. The search levels live on an explicit stack, one
// per edge of the current subgraph, so depth costs no call stack.
class EdgeSubgraphEnumerator
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "edge subgraph enumerator");

    // The vertex mapping has one entry per vertex slot of the graph, the
    // edge mapping one per edge slot: the index in the working subgraph, or
    // -1 for what the reported subgraph does not hold. Both arrays are the
    // enumerator's own and valid only during the call.
    typedef void (*Callback)(Graph& graph, const int* vertex_mapping, const int* edge_mapping, void* context);

    explicit EdgeSubgraphEnumerator(Graph& graph);
    ~EdgeSubgraphEnumerator();

    // The graph must not change during the run (the callback included).
    void process();

    int min_edges;
    int max_edges;
    Callback callback;
    void* context;

private:
    // One level of the search: the edge (and maybe vertex) it added to the
    // subgraph, and the candidate edges it marked.
    class _Enumerator
    {
    public:
        explicit _Enumerator(EdgeSubgraphEnumerator& context);
        // A fresh child level of the same run.
        _Enumerator(const _Enumerator& other);
        ~_Enumerator();

        _Enumerator& operator=(const _Enumerator&) = delete;

        // Marks this level's new candidates and starts its walk over them.
        void begin();
        // The next candidate edge after the last one taken, or -1 when
        // none is left.
        int nextCandidate();
        void _addAdjacentEdge(int edge);
        void _addEdgeToSubgraph(int edge);
        void _removeAddedEdge();
        void _removeAdjacentEdges();

    private:
        EdgeSubgraphEnumerator& _context;
        Graph& _graph;
        Graph& _subgraph;
        int _added_vertex;
        int _added_edge;
        List<int> _own_candidates;
        int _cursor;
    };

    // Grows every subgraph reachable from the single edge now in _subgraph.
    void _growFromRoot();
    void _report();
    int _fCIS();
    void _mapVertex(int vertex, int sub_vertex);
    void _unmapVertex(int sub_vertex);
    void _mapEdge(int edge, int sub_edge);
    void _unmapEdge(int sub_edge);

    Graph& _graph;

    LOCAL_POOL_DECLARE();
    Graph& _subgraph;
    Array<int>& _mapping;
    Array<int>& _inverse_mapping;
    Array<int>& _edge_mapping;
    Array<int>& _inverse_edge_mapping;
    Pool<List<int>::Elem>& _list_nodes;
    Array<int>& _candidate_edges;

    // Declared after the scratch members: the levels' lists give their nodes
    // back to _list_nodes when they die.
    ObjArray<_Enumerator> _levels;
};

} // namespace tarvic
