// Breadth-first shortest paths.
#include "graph/shortest_path_finder.h"

#include "graph/graph.h"

namespace tarvic
{

ShortestPathFinder::ShortestPathFinder(const Graph& graph)
    : check_vertex_context(nullptr), cb_check_vertex(nullptr), check_edge_context(nullptr), cb_check_edge(nullptr), _graph(graph)
{
    // A vertex enters the queue at most once per search, so one slot per vertex index is enough.
    _queue.setLength(graph.vertexEnd());
    _prev.clear_resize(graph.vertexEnd());
    // Filling every byte with 0xFF makes each entry -1, the mark of an unreached vertex.
    _prev.fffill();
}

bool ShortestPathFinder::find(Array<int>& vertices, Array<int>& edges, int from, int to)
{
    _queue.clear();
    // This must run before `_reached` is cleared, as that list alone tells which entries are
    // stale.
    for (int i = 0; i < _reached.size(); i++)
        _prev[_reached[i]] = -1;
    _reached.clear();
    vertices.clear();
    edges.clear();

    // `to` counts as reached from the start.
    _queue.push(to);
    // Any value from 0 up blocks re-entry.
    _prev[to] = from;
    _reached.push(to);

    while (!_queue.isEmpty())
    {
        int y = _queue.pop();
        const Vertex& vertex = _graph.getVertex(y);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int e = vertex.neiEdge(i);
            int z = vertex.neiVertex(i);
            if (cb_check_edge != nullptr && !cb_check_edge(_graph, e, check_edge_context))
                continue;
            if (cb_check_vertex != nullptr && !cb_check_vertex(_graph, z, check_vertex_context))
                continue;
            // The first predecessor stays: breadth-first order makes it one on a shortest route.
            if (_prev[z] >= 0)
                continue;
            _prev[z] = y;
            _reached.push(z);
            if (z == from)
            {
                tracePath(_graph, _prev, from, to, vertices, edges);
                return true;
            }
            _queue.push(z);
        }
    }
    return false;
}

int ShortestPathFinder::reachedCount() const
{
    // Counts `to` as well.
    return _reached.size();
}

void ShortestPathFinder::tracePath(const Graph& graph, const Array<int>& prev, int from, int to, Array<int>& vertices,
                                   Array<int>& edges)
{
    // Predecessors lead towards `to`, so no reversal is needed: with prev[5] = 2 and prev[2] = 7,
    // tracing 5 to 7 appends vertices 5, 2, 7 and two edges.
    for (int c = from; c != to; c = prev[c])
    {
        vertices.push(c);
        edges.push(graph.findEdgeIndex(c, prev[c]));
    }
    vertices.push(to);
}

} // namespace tarvic
