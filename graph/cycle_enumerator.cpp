// Cycle enumeration over a spanning tree that takes in each non-tree edge
// after its cycles are listed; the path search runs on flat arrays with
// per-position flags over the tree's adjacency slots.
#include "graph/cycle_enumerator.h"

#include "base/reusable_variables_pool.h"
#include "graph/spanning_tree.h"

namespace tarvic
{

CycleEnumerator::CycleEnumerator(Graph& graph)
    : min_length(0), max_length(graph.vertexCount()), context(nullptr), vertex_filter(nullptr), cb_check_vertex(nullptr),
      cb_handle_cycle(nullptr), _graph(graph)
{
}

CycleEnumerator::~CycleEnumerator()
{
}

bool CycleEnumerator::process()
{
    SpanningTree tree(_graph, vertex_filter, nullptr);
    for (int i = 0; i < tree.getEdgesNum(); i++)
    {
        SpanningTree::ExtEdge ext = tree.getExtEdge(i);
        int a = ext.ext_beg;
        int b = ext.ext_end;
        bool skip = cb_check_vertex != nullptr && (!cb_check_vertex(_graph, a, context) || !cb_check_vertex(_graph, b, context));
        if (!skip && _pathFinder(tree, a, b, ext.ext_edge))
            return true;
        tree.addEdge(ext.beg, ext.end, ext.ext_edge);
    }
    return false;
}

// Every simple cycle through the edge a-b; true when the callback stopped.
bool CycleEnumerator::_pathFinder(const SpanningTree& tree, int a, int b, int edge)
{
    POOLED_LOCAL(Array<int>, vertices);
    POOLED_LOCAL(Array<int>, edges);
    POOLED_LOCAL(Array<int>, flags);
    POOLED_LOCAL(Array<int>, visited_vertices);

    flags.clear_resize(_graph.vertexEnd());
    flags.zerofill();
    vertices.push(a);
    vertices.push(b);
    flags[a] = 1;
    flags[b] = 1;
    edges.push(edge);

    // All adjacency lists of the tree share one slot range.
    const int slots = tree.getVertexFromExtIdx(a).neiEnd();
    visited_vertices.clear_resize(slots);
    visited_vertices.zerofill();
    int offset = 0;

    while (vertices.size() >= 2)
    {
        int t = vertices.top();
        const Vertex& x = tree.getVertexFromExtIdx(t);
        bool pushed = false;

        if (vertices.size() <= max_length)
        {
            for (int j = x.neiBegin(); j != x.neiEnd(); j = x.neiNext(j))
            {
                if (visited_vertices[offset + j] != 0)
                    continue;
                visited_vertices[offset + j] = 1;
                int w = tree.getExtVertexIndex(x.neiVertex(j));
                int e = tree.getExtEdgeIndex(x.neiEdge(j));

                if (vertices.size() > 2 && w == a)
                {
                    if (min_length != 0 && vertices.size() < min_length)
                        continue;
                    edges.push(e);
                    if (cb_handle_cycle != nullptr && !cb_handle_cycle(_graph, vertices, edges, context))
                        return true;
                    edges.pop();
                    continue;
                }
                if (flags[w] != 0)
                    continue;
                if (cb_check_vertex != nullptr && !cb_check_vertex(_graph, w, context))
                    continue;

                edges.push(e);
                vertices.push(w);
                flags[w] = 1;
                offset += slots;
                visited_vertices.resize(offset + slots);
                for (int k = 0; k < slots; k++)
                    visited_vertices[offset + k] = 0;
                pushed = true;
                break;
            }
        }

        if (!pushed)
        {
            if (edges.size() > 0)
                edges.pop();
            flags[vertices.pop()] = 0;
            offset -= slots;
        }
    }
    return false;
}

} // namespace tarvic
