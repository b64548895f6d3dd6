// Relevant ring counts: rings of each size of the smallest set enumerated in
// the ring systems where that set is not plainly unique, and kept where no
// sum of shorter rings gives them.
#include "graph/relevant_rings.h"

#include "base/cancellation_handler.h"
#include "graph/graph.h"

namespace tarvic
{

RelevantRings::RelevantRings(Graph& graph) : _graph(graph), _next_to_basis(0), _steps(0)
{
}

void RelevantRings::countAloneRings(Array<int>& counts)
{
    counts.clear_resize(_graph.vertexEnd());
    counts.zerofill();
    if (_graph.sssrCount() == 0)
        return;
    _markSharedRings();
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        counts[v] = _searched_vertices[v] != 0 ? -1 : _graph.vertexCountSSSR(v);
}

bool RelevantRings::countRings(Array<int>& counts)
{
    counts.clear_resize(_graph.vertexEnd());
    counts.zerofill();
    if (_graph.sssrCount() == 0 || !_markSharedRings())
    {
        // Every ring of the set is alone in its ring system.
        for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
            counts[v] = _graph.vertexCountSSSR(v);
        return true;
    }

    // Rings alone in their system count at once; the systems searched add
    // their relevant rings, one size at a time.
    for (int r = 0; r < _graph.sssrCount(); r++)
    {
        const List<int>& edges = _graph.sssrEdges(r);
        if (_searched_edges[edges[edges.begin()]] != 0)
            continue;
        const List<int>& vertices = _graph.sssrVertices(r);
        for (int i = vertices.begin(); i != vertices.end(); i = vertices.next(i))
            counts[vertices[i]]++;
    }

    CancellationPoller poller("relevant rings", 4096);
    _distance.clear_resize(_graph.vertexEnd());
    _distance.fffill();
    _on_path.clear_resize(_graph.vertexEnd());
    _on_path.zerofill();
    _basis.clear();
    _next_to_basis = 0;
    _steps = 0;
    int last_size = 0;
    for (int i = 0; i < _shared_rings.size(); i++)
    {
        int size = _graph.sssrEdges(_shared_rings[i]).size();
        if (size == last_size)
            continue;
        last_size = size;
        if (!_countRingsOfSize(size, counts, poller))
        {
            for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
                counts[v] = _graph.vertexCountSSSR(v);
            return false;
        }
    }
    return true;
}

// Marks the bonds and vertices of the ring systems to search, false when
// there are none. A system needs no search when each of its bonds lies on
// two of its set rings at most, two rings share one bond at most and rings
// joined by shared bonds form a tree (ortho-fused rings): a ring that sums
// several of them is then longer than each, so only the set is relevant.
bool RelevantRings::_markSharedRings()
{
    int rings = _graph.sssrCount();
    _edge_first.clear_resize(_graph.edgeEnd());
    _edge_first.fffill();
    _edge_uses.clear_resize(_graph.edgeEnd());
    _edge_uses.zerofill();
    _ring_root.clear_resize(rings);
    _ring_searched.clear_resize(rings);
    for (int r = 0; r < rings; r++)
    {
        _ring_root[r] = r;
        _ring_searched[r] = 0;
    }
    for (int r = 0; r < rings; r++)
    {
        const List<int>& edges = _graph.sssrEdges(r);
        for (int i = edges.begin(); i != edges.end(); i = edges.next(i))
        {
            int e = edges[i];
            if (_edge_uses[e]++ == 0)
                _edge_first[e] = r;
            else
                _joinRings(_edge_first[e], r, _edge_uses[e] > 2);
        }
    }
    for (int r = 0; r < rings; r++)
        if (_ring_searched[r] != 0)
            _ring_searched[_findRoot(r)] = 1;

    _searched_edges.clear_resize(_graph.edgeEnd());
    _searched_edges.zerofill();
    _searched_vertices.clear_resize(_graph.vertexEnd());
    _searched_vertices.zerofill();
    _starts.clear();
    _shared_rings.clear();
    for (int r = 0; r < rings; r++)
    {
        if (_ring_searched[_findRoot(r)] == 0)
            continue;
        _shared_rings.push(r);
        const List<int>& edges = _graph.sssrEdges(r);
        for (int i = edges.begin(); i != edges.end(); i = edges.next(i))
            _searched_edges[edges[i]] = 1;
        const List<int>& vertices = _graph.sssrVertices(r);
        for (int i = vertices.begin(); i != vertices.end(); i = vertices.next(i))
            _searched_vertices[vertices[i]] = 1;
    }
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        if (_searched_vertices[v] != 0)
            _starts.push(v);
    Graph& graph = _graph;
    _shared_rings.qsort(0, _shared_rings.size() - 1,
                        [&graph](int a, int b) { return graph.sssrEdges(a).size() - graph.sssrEdges(b).size(); });
    return _shared_rings.size() > 0;
}

// Joins the systems of two rings that share a bond; a bond on a third ring,
// or rings already joined, make the system one to search.
void RelevantRings::_joinRings(int a, int b, bool third)
{
    int root_a = _findRoot(a);
    int root_b = _findRoot(b);
    if (third || root_a == root_b)
    {
        _ring_searched[a] = 1;
        _ring_searched[b] = 1;
    }
    if (root_a != root_b)
        _ring_root[root_a] = root_b;
}

int RelevantRings::_findRoot(int ring)
{
    while (_ring_root[ring] != ring)
    {
        _ring_root[ring] = _ring_root[_ring_root[ring]];
        ring = _ring_root[ring];
    }
    return ring;
}

// Adds a ring of the set to the reduced basis of the shorter rings: reduced
// by the rows before it, it has a lowest bit none of them has set.
void RelevantRings::_addToBasis(int ring)
{
    Dbitset& row = _basis.push(_graph.edgeEnd());
    const List<int>& edges = _graph.sssrEdges(ring);
    for (int i = edges.begin(); i != edges.end(); i = edges.next(i))
        row.set(edges[i]);
    for (int i = 0; i < _basis.size() - 1; i++)
        if (row.get(_basis[i].nextSetBit(0)))
            row.xorWith(_basis[i]);
}

// Reduces the cycle by the rows in their order: it is a sum of them when
// nothing is left. The cycle is spent.
bool RelevantRings::_inBasisSpan(Dbitset& cycle)
{
    for (int i = 0; i < _basis.size(); i++)
    {
        int pivot = _basis[i].nextSetBit(0);
        if (pivot >= 0 && cycle.get(pivot))
            cycle.xorWith(_basis[i]);
    }
    return cycle.nextSetBit(0) < 0;
}

// Every ring of the given size in the searched systems, each once from its
// lowest vertex; false when the step bound was hit.
bool RelevantRings::_countRingsOfSize(int size, Array<int>& counts, CancellationPoller& poller)
{
    while (_next_to_basis < _shared_rings.size() && _graph.sssrEdges(_shared_rings[_next_to_basis]).size() < size)
        _addToBasis(_shared_rings[_next_to_basis++]);

    for (int i = 0; i < _starts.size(); i++)
    {
        int s = _starts[i];
        _distancesFrom(s, size);
        bool finished = _walkFrom(s, size, counts, poller);
        _clearDistances();
        if (!finished)
            return false;
    }
    return true;
}

// Breadth-first distances from start over searched bonds among vertices not
// below it, as far as a ring of the size can reach back (half its size).
void RelevantRings::_distancesFrom(int start, int size)
{
    _reached.clear();
    _distance[start] = 0;
    _reached.push(start);
    for (int head = 0; head < _reached.size(); head++)
    {
        int v = _reached[head];
        if (_distance[v] * 2 >= size)
            continue;
        const Vertex& vertex = _graph.getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int w = vertex.neiVertex(i);
            if (w < start || _distance[w] >= 0 || _searched_edges[vertex.neiEdge(i)] == 0)
                continue;
            _distance[w] = _distance[v] + 1;
            _reached.push(w);
        }
    }
}

void RelevantRings::_clearDistances()
{
    for (int i = 0; i < _reached.size(); i++)
        _distance[_reached[i]] = -1;
}

// Depth-first walk of the simple paths from start that can still close into
// a ring of the size (the path's bonds and the way back fit in it), on an
// explicit stack; a ring is taken in the direction whose second vertex is
// the lower of start's two ring neighbours.
bool RelevantRings::_walkFrom(int start, int size, Array<int>& counts, CancellationPoller& poller)
{
    if (_reached.size() < 3)
        return true;
    Array<int>& vertices = _path_vertices;
    Array<int>& edges = _path_edges;
    Array<int>& slots = _path_slots;
    vertices.clear();
    edges.clear();
    slots.clear();
    vertices.push(start);
    slots.push(_graph.getVertex(start).neiBegin());
    _on_path[start] = 1;

    while (vertices.size() > 0)
    {
        if (++_steps > MAX_STEPS)
        {
            for (int i = 0; i < vertices.size(); i++)
                _on_path[vertices[i]] = 0;
            return false;
        }
        poller.step();
        const Vertex& vertex = _graph.getVertex(vertices.top());
        int k = vertices.size();
        bool pushed = false;
        while (slots.top() != vertex.neiEnd() && !pushed)
        {
            int i = slots.top();
            slots.top() = vertex.neiNext(i);
            int w = vertex.neiVertex(i);
            int e = vertex.neiEdge(i);
            if (_searched_edges[e] == 0 || _distance[w] < 0)
                continue;
            if (k == size)
            {
                if (w == start && vertices[1] < vertices[k - 1])
                {
                    edges.push(e);
                    _countCycle(vertices, edges, counts);
                    edges.pop();
                }
                continue;
            }
            if (w == start || _on_path[w] != 0 || k + _distance[w] > size)
                continue;
            vertices.push(w);
            edges.push(e);
            slots.push(_graph.getVertex(w).neiBegin());
            _on_path[w] = 1;
            pushed = true;
        }
        if (!pushed)
        {
            _on_path[vertices.pop()] = 0;
            slots.pop();
            if (edges.size() > 0)
                edges.pop();
        }
    }
    return true;
}

// A ring that no sum of shorter rings gives is relevant: its vertices count
// it.
void RelevantRings::_countCycle(const Array<int>& vertices, const Array<int>& edges, Array<int>& counts)
{
    _cycle.resize(_graph.edgeEnd());
    _cycle.zeroFill();
    for (int i = 0; i < edges.size(); i++)
        _cycle.set(edges[i]);
    if (_inBasisSpan(_cycle))
        return;
    for (int i = 0; i < vertices.size(); i++)
        counts[vertices[i]]++;
}

} // namespace tarvic
