// Depth-first walk on an explicit stack, with re-parenting of waiting
// vertices and ring closures recorded at their later end.
#include "graph/dfs_walk.h"

#include <algorithm>

#include "base/reusable_variables_pool.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(DfsWalk)

DfsWalk::DfsWalk(const Graph& graph)
    : ignored_vertices(nullptr), vertex_ranks(nullptr), vertex_classes(nullptr), close_rings_first(false),
      _current_class(-1), _graph(graph),
      LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_vertices), LOCAL_POOL_BIND(_edges), LOCAL_POOL_BIND(_sequence),
      LOCAL_POOL_BIND(_root_only), LOCAL_POOL_BIND(_closures)
{
    _root_only.clear_resize(graph.vertexEnd());
    _root_only.zerofill();
}

DfsWalk::~DfsWalk()
{
}

void DfsWalk::mustBeRootVertex(int vertex)
{
    _root_only[vertex] = 1;
}

// The root candidates in the order they are taken: lowest index without
// ranks; lowest rank, first met on ties, with them. A vertex once stepped to
// never waits again, so one cursor over this order finds every next root,
// and a molecule of many components is walked in n log n steps.
void DfsWalk::_orderRoots(Array<int>& order) const
{
    order.clear();
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
    {
        if (ignored_vertices != nullptr && ignored_vertices[v] != 0)
            continue;
        if (vertex_classes != nullptr && vertex_classes[v] >= 0)
            continue;
        order.push(v);
    }
    if (vertex_ranks != nullptr)
    {
        const int* ranks = vertex_ranks;
        std::stable_sort(order.ptr(), order.ptr() + order.size(), [ranks](int a, int b) { return ranks[a] < ranks[b]; });
    }
}

int DfsWalk::_chooseRoot(const Array<int>& order, int& cursor) const
{
    while (cursor < order.size() && _vertices[order[cursor]].state != 0)
        cursor++;
    return cursor < order.size() ? order[cursor] : -1;
}

int DfsWalk::_visitedNeighbours(int vertex) const
{
    const Vertex& v = _graph.getVertex(vertex);
    int count = 0;
    for (int i = v.neiBegin(); i != v.neiEnd(); i = v.neiNext(i))
        if (_vertices[v.neiVertex(i)].state == 2)
            count++;
    return count;
}

// Unvisited root-only vertices are left out; visited ones are listed.
void DfsWalk::_collectNeighbors(const Vertex& vertex, Array<VertexEdge>& nei) const
{
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int u = vertex.neiVertex(i);
        if (ignored_vertices != nullptr && ignored_vertices[u] != 0)
            continue;
        if (_root_only[u] != 0 && _vertices[u].state == 0)
            continue;
        nei.push(VertexEdge(u, vertex.neiEdge(i)));
    }
}

void DfsWalk::_takeNeighbor(int v, int p, const VertexEdge& entry, Array<int>& v_stack)
{
    int u = entry.vertex;
    int e = entry.edge;
    if (u == p)
        return;

    _VertexDesc& desc = _vertices[u];
    if (desc.state == 2)
    {
        _edges[e].closes_ring = 1;
        Edge& closure = _closures.push();
        closure.beg = v;
        closure.end = u;
        desc.openings++;
        _vertices[v].branches++;
        SeqElem& step = _sequence.push();
        step.vertex = u;
        step.parent_vertex = v;
        step.parent_edge = e;
        return;
    }

    // A waiting vertex moves to the top of the stack under its latest
    // discoverer, which keeps the walk truly depth-first.
    if (desc.state == 1)
    {
        // Searched from the top, where a waiting vertex usually is: each
        // vertex waits once, so the first match found is the only one.
        int pos = v_stack.size() - 1;
        while (pos >= 0 && v_stack[pos] != u)
            pos--;
        if (pos == -1)
            throw Error("internal: removing vertex from stack");
        v_stack.remove(pos, 1);
        if (desc.parent_vertex >= 0)
            _vertices[desc.parent_vertex].branches--;
    }
    _vertices[v].branches++;
    desc.parent_vertex = v;
    desc.parent_edge = e;
    desc.state = 1;
    v_stack.push(u);
}

void DfsWalk::walk()
{
    POOLED_LOCAL(Array<int>, v_stack);

    if (vertex_ranks != nullptr && vertex_classes != nullptr)
        throw Error("you can not specify both vertex_ranks and vertex_classes");

    _vertices.clear_resize(_graph.vertexEnd());
    _vertices.zerofill();
    _edges.clear_resize(_graph.edgeEnd());
    _edges.zerofill();
    _closures.clear();
    _sequence.clear();

    POOLED_LOCAL(Array<int>, roots);
    _orderRoots(roots);
    int next_root = 0;

    while (true)
    {
        if (v_stack.size() == 0)
        {
            int root = _chooseRoot(roots, next_root);
            if (root == -1)
                break;
            _vertices[root].parent_vertex = -1;
            _vertices[root].parent_edge = -1;
            v_stack.push(root);
        }

        int v = v_stack.pop();
        int p = _vertices[v].parent_vertex;
        SeqElem& step = _sequence.push();
        step.vertex = v;
        step.parent_vertex = p;
        step.parent_edge = _vertices[v].parent_edge;
        _vertices[v].state = 2;

        POOLED_LOCAL(Array<VertexEdge>, nei);
        _collectNeighbors(_graph.getVertex(v), nei);

        if (vertex_ranks != nullptr)
            nei.qsort(_cmp_ranks, this);
        if (vertex_classes != nullptr && vertex_classes[v] >= 0)
        {
            _current_class = vertex_classes[v];
            nei.qsort(_cmp_classes, this);
        }
        // The neighbour touching the most visited vertices is pushed last,
        // so it is walked first.
        if (close_rings_first && nei.size() > 1)
            nei.insertionSort(0, nei.size() - 1, [this](const VertexEdge& a, const VertexEdge& b) {
                return _visitedNeighbours(a.vertex) - _visitedNeighbours(b.vertex);
            });

        for (int i = 0; i < nei.size(); i++)
            _takeNeighbor(v, p, nei[i], v_stack);
    }
}

// Decreasing rank, so the lowest rank is pushed last and popped first. The
// difference wraps as 32-bit arithmetic instead of overflowing.
int DfsWalk::_cmp_ranks(const VertexEdge& ve1, const VertexEdge& ve2, void* context)
{
    const DfsWalk* self = static_cast<const DfsWalk*>(context);
    return (int)((unsigned int)self->vertex_ranks[ve2.vertex] - (unsigned int)self->vertex_ranks[ve1.vertex]);
}

// Neighbours of the current vertex's own class go last, to be visited first.
int DfsWalk::_cmp_classes(const VertexEdge& ve1, const VertexEdge& ve2, void* context)
{
    const DfsWalk* self = static_cast<const DfsWalk*>(context);
    if (self->vertex_classes[ve1.vertex] == self->_current_class)
        return 1;
    if (self->vertex_classes[ve2.vertex] == self->_current_class)
        return -1;
    return 0;
}

const Array<DfsWalk::SeqElem>& DfsWalk::getSequence() const
{
    return _sequence;
}

bool DfsWalk::isClosure(int edge) const
{
    return _edges[edge].closes_ring != 0;
}

int DfsWalk::numBranches(int vertex) const
{
    return _vertices[vertex].branches;
}

int DfsWalk::numOpenings(int vertex) const
{
    return _vertices[vertex].openings;
}

void DfsWalk::calcMapping(Array<int>& mapping) const
{
    mapping.clear_resize(_graph.vertexEnd());
    mapping.fffill();
    int counter = 0;
    for (int i = 0; i < _sequence.size(); i++)
    {
        int v = _sequence[i].vertex;
        if (mapping[v] == -1)
            mapping[v] = counter++;
    }
}

void DfsWalk::getNeighborsClosing(int vertex, Array<int>& result)
{
    result.clear();
    for (int i = 0; i < _closures.size(); i++)
        if (_closures[i].end == vertex)
            result.push(_closures[i].beg);
}

} // namespace tarvic
