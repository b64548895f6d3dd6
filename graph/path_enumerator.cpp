// Path walk: every vertex is entered at most once and the end vertex is never
// expanded, so the edges reported are those of the depth-first tree path.
#include "graph/path_enumerator.h"

#include "base/reusable_variables_pool.h"

namespace tarvic
{

PathEnumerator::PathEnumerator(Graph& graph, int begin, int end)
    : max_length(graph.vertexCount()), context(nullptr), cb_check_vertex(nullptr), cb_check_edge(nullptr),
      cb_handle_path(nullptr), _graph(graph), _begin(begin), _end(end)
{
}

PathEnumerator::~PathEnumerator()
{
}

// Runs the depth-first walk on an explicit stack: vertices holds the current path, and index[v]
// keeps the neighbour slot where v resumes.
void PathEnumerator::process()
{
    POOLED_LOCAL(Array<int>, vertices);
    POOLED_LOCAL(Array<int>, edges);
    POOLED_LOCAL(Array<int>, index);
    POOLED_LOCAL(Array<bool>, flags);
    POOLED_LOCAL(Array<bool>, can_achieve_to_end);

    // Sized by vertexEnd() rather than vertexCount(), because vertex ids index these arrays and
    // may have gaps.
    int vertex_end = _graph.vertexEnd();
    flags.clear_resize(vertex_end);
    flags.zerofill();
    index.clear_resize(vertex_end);
    index.zerofill();
    can_achieve_to_end.clear_resize(vertex_end);
    can_achieve_to_end.zerofill();

    vertices.push(_begin);
    // edges stays parallel to vertices, each entry being the edge its vertex was entered by; the
    // begin vertex has none, hence -1.
    edges.push(-1);
    flags[_begin] = true;
    can_achieve_to_end[_end] = true;
    index[_begin] = _graph.getVertex(_begin).neiBegin();

    while (vertices.size() > 0)
    {
        int v = vertices.top();
        const Vertex& vertex = _graph.getVertex(v);
        if (v == _end || index[v] == vertex.neiEnd())
        {
            // Edges are reported while unwinding, from the end backwards: on a chain 0-1-2 from 0
            // to 2, popping 2 reports edge 1-2 and marks 1, then popping 1 reports 0-1. Vertex 0
            // pops unreported, as does a begin equal to the end.
            if (can_achieve_to_end[v] && vertices.size() >= 2)
            {
                bool direct = vertices.size() == 2 && vertices[0] == _begin && vertices[1] == _end;
                if (!direct)
                    cb_check_edge(_graph, edges.top(), context);
                vertices.pop();
                can_achieve_to_end[vertices.top()] = true;
            }
            else
                vertices.pop();
            edges.pop();
            continue;
        }

        int slot = index[v];
        int w = vertex.neiVertex(slot);
        int e = vertex.neiEdge(slot);
        // A refused vertex stays unflagged, so the callback may be asked about it again from
        // another neighbour.
        if (!flags[w] && (cb_check_vertex == nullptr || cb_check_vertex(_graph, w, context)))
        {
            vertices.push(w);
            edges.push(e);
            flags[w] = true;
            index[w] = _graph.getVertex(w).neiBegin();
        }
        index[v] = vertex.neiNext(slot);
    }
}

} // namespace tarvic
