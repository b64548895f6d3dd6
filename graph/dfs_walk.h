// DfsWalk: depth-first walk of a graph, component by component, recorded as
// a flat step sequence with its ring closures. The writers of line notations
// and compact records follow this order, so root choice, neighbour order,
// re-parenting and closure order are fixed.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "graph/graph.h"

namespace tarvic
{

class DfsWalk
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "DFS walk");

    // One step: the vertex reached, and the vertex and edge it came from
    // (-1 and -1 for the first step of a component). A step over a closure
    // edge returns to a vertex that had its own step earlier.
    struct SeqElem
    {
        int vertex;
        int parent_vertex;
        int parent_edge;
    };

    explicit DfsWalk(const Graph& graph);
    virtual ~DfsWalk();

    // The vertex is never entered from a neighbour while unvisited: it only
    // starts a walk of its own. The mark stays for later walks.
    void mustBeRootVertex(int vertex);

    void walk();

    const Array<SeqElem>& getSequence() const;
    bool isClosure(int edge) const;
    int numBranches(int vertex) const;
    int numOpenings(int vertex) const;

    // Each vertex's position in the order of first appearance; -1 when the
    // walk never reached it.
    void calcMapping(Array<int>& mapping) const;

    // The later vertices whose ring closures return to vertex, in the order
    // the closures were found.
    void getNeighborsClosing(int vertex, Array<int>& result);

    // Per vertex index, owned by the caller, covering the vertex end: non-zero
    // ignores the vertex; lower ranks are visited earlier; negative classes
    // mean no class. Ranks and classes exclude each other.
    const int* ignored_vertices;
    const int* vertex_ranks;
    const int* vertex_classes;

    // Off by default. When set, the neighbours of each vertex are also
    // ordered by how many visited vertices they touch: one that closes a
    // ring at once is walked before one that leads away, so rings close
    // before the walk leaves them (for the writers, fewer ring-closure
    // numbers in use at once). The order among equal ones stays the ranks'.
    bool close_rings_first;

private:
    // state: 0 unseen, 1 waiting on the stack, 2 visited.
    struct _VertexDesc
    {
        int state;
        int parent_vertex;
        int parent_edge;
        int branches;
        int openings;
    };

    struct _EdgeDesc
    {
        int closes_ring;
    };

    static int _cmp_ranks(const VertexEdge& ve1, const VertexEdge& ve2, void* context);
    static int _cmp_classes(const VertexEdge& ve1, const VertexEdge& ve2, void* context);

    void _orderRoots(Array<int>& order) const;
    int _chooseRoot(const Array<int>& order, int& cursor) const;
    void _collectNeighbors(const Vertex& vertex, Array<VertexEdge>& nei) const;
    int _visitedNeighbours(int vertex) const;
    void _takeNeighbor(int v, int p, const VertexEdge& entry, Array<int>& v_stack);

    int _current_class;
    const Graph& _graph;

    LOCAL_POOL_DECLARE();
    Array<_VertexDesc>& _vertices;
    Array<_EdgeDesc>& _edges;
    Array<SeqElem>& _sequence;
    Array<int>& _root_only;
    Array<Edge>& _closures;
};

} // namespace tarvic
