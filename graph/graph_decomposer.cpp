// Connected components by breadth-first search.
#include "graph/graph_decomposer.h"

#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "graph/graph.h"

namespace tarvic
{

// Labels each vertex with a component number and counts the vertices and edges of each component.
// decompose does the work: it scans the vertices in graph order, grows one component breadth-first
// from each passing vertex that has no label yet, and leaves the results in pooled arrays. The
// getters only read those arrays, so decompose must run first, and a later run replaces what they
// return.
LOCAL_POOL_DEFINE(GraphDecomposer)

GraphDecomposer::GraphDecomposer(const Graph& graph)
    : _graph(graph), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_decomposition), LOCAL_POOL_BIND(_vertices_per_component),
      LOCAL_POOL_BIND(_edges_per_component), _count(0)
{
    _vertices_per_component.clear();
    _edges_per_component.clear();
}

int GraphDecomposer::decompose(const Filter* filter, const Filter* edge_filter)
{
    if (_graph.vertexCount() == 0)
    {
        // The pooled table may still hold an earlier decomposer's result.
        _decomposition.clear();
        _vertices_per_component.clear();
        _edges_per_component.clear();
        _count = 0;
        return 0;
    }

    POOLED_LOCAL(Array<int>, queue);
    // One slot per vertex is enough, because a vertex is queued only while its label is -1 and
    // that label changes before it could be queued again.
    queue.clear_resize(_graph.vertexEnd());
    _decomposition.clear_resize(_graph.vertexEnd());
    _decomposition.fffill();
    _vertices_per_component.clear();
    _edges_per_component.clear();

    int n = 0;
    for (int start = _graph.vertexBegin(); start != _graph.vertexEnd(); start = _graph.vertexNext(start))
    {
        if (_decomposition[start] != -1 || (filter != nullptr && !filter->valid(start)))
            continue;

        _vertices_per_component.push(0);
        _edges_per_component.push(0);
        int head = 0, tail = 0;
        queue[tail++] = start;
        while (head < tail)
        {
            int x = queue[head++];
            // The final label is set before the neighbours are scanned, so an edge back to an
            // expanded vertex is not counted twice. In a triangle 0-1-2, expanding 0 counts two
            // edges, expanding 1 counts the edge to the still queued 2, and expanding 2 adds none,
            // which gives 3.
            _decomposition[x] = n;
            _vertices_per_component[n]++;

            const Vertex& vertex = _graph.getVertex(x);
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            {
                int y = vertex.neiVertex(i);
                if (filter != nullptr && !filter->valid(y))
                    continue;
                if (edge_filter != nullptr && !edge_filter->valid(vertex.neiEdge(i)))
                    continue;
                // -2 marks a queued vertex: the edge is counted at the expansion of
                // whichever end comes first.
                if (_decomposition[y] == -1)
                {
                    queue[tail++] = y;
                    _decomposition[y] = -2;
                }
                if (_decomposition[y] == -2)
                    _edges_per_component[n]++;
            }
        }
        n++;
    }

    _count = n;
    return n;
}

const Array<int>& GraphDecomposer::getDecomposition() const
{
    return _decomposition;
}

int GraphDecomposer::getComponent(int vertex) const
{
    return _decomposition[vertex];
}

int GraphDecomposer::getComponentsCount() const
{
    return _count;
}

int GraphDecomposer::getComponentVerticesCount(int component) const
{
    return _vertices_per_component[component];
}

int GraphDecomposer::getComponentEdgesCount(int component) const
{
    return _edges_per_component[component];
}

} // namespace tarvic
