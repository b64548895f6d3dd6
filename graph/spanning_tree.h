// SpanningTree: depth-first spanning forest of a graph, optionally restricted
// by a vertex filter and an edge filter, with every non-tree edge recorded
// once; marks the edges that lie on cycles.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "graph/graph.h"

namespace tarvic
{

class Filter;

// Vertices and edges of the graph are "ext"; the tree is a Graph of its own
// with one vertex per accepted graph vertex, numbered in increasing order of
// the graph vertices.
class SpanningTree
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "spanning tree");

    // A non-tree edge, met from its deeper end `beg`; `end` is an ancestor.
    struct ExtEdge
    {
        int beg;
        int end;
        int ext_beg;
        int ext_end;
        int ext_edge;
    };

    // Either filter may be null: no restriction. The graph must not change
    // while the tree lives.
    SpanningTree(const Graph& graph, const Filter* vertex_filter, const Filter* edge_filter);
    ~SpanningTree();

    // marks[e] = value for every graph edge e on a cycle; the array covers
    // every edge index and is neither sized nor tested. Assumes addEdge was
    // not called.
    void markAllEdgesInCycles(int* marks, int value);

    int getEdgesNum() const;
    ExtEdge& getExtEdge(int i);

    const Vertex& getVertexFromExtIdx(int ext_vertex) const;
    int getExtVertexIndex(int tree_vertex) const;
    int getExtEdgeIndex(int tree_edge) const;

    // For the cycle enumerator: makes a handled non-tree edge part of the tree.
    void addEdge(int beg, int end, int ext_edge);

private:
    struct StackElem
    {
        const Vertex* vertex;
        int tree_vertex;
        int next_slot;
        int parent;
    };

    void _build();
    bool _accepts(int ext_vertex, int ext_edge) const;

    const Graph& _graph;
    const Filter* _vertex_filter;
    const Filter* _edge_filter;

    LOCAL_POOL_DECLARE();
    Array<ExtEdge>& _ext_edges;
    Array<int>& _discovery;
    Graph& _tree;
    Array<int>& _ext_vertex_of;
    Array<int>& _tree_vertex_of;
    Array<int>& _ext_edge_of;
    Array<StackElem>& _stack;

    int _counter;
};

} // namespace tarvic
