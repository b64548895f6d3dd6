// Cycle enumeration over a spanning tree that takes in each non-tree edge
// after its cycles are listed; the path search runs on flat arrays with a
// resume slot per path position, so tried neighbours are not scanned again.
#include "graph/cycle_enumerator.h"

#include "base/cancellation_handler.h"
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
    // The path marks are zero between searches: each search clears what it
    // marked, so a graph of many rings is not swept once per ring.
    POOLED_LOCAL(Array<int>, flags);
    flags.clear_resize(_graph.vertexEnd());
    flags.zerofill();
    CancellationPoller poller("cycle enumerator", 4096);
    for (int i = 0; i < tree.getEdgesNum(); i++)
    {
        SpanningTree::ExtEdge ext = tree.getExtEdge(i);
        int a = ext.ext_beg;
        int b = ext.ext_end;
        bool skip = cb_check_vertex != nullptr && (!cb_check_vertex(_graph, a, context) || !cb_check_vertex(_graph, b, context));
        if (!skip && _pathFinder(tree, a, b, ext.ext_edge, flags, poller))
            return true;
        tree.addEdge(ext.beg, ext.end, ext.ext_edge);
    }
    return false;
}

// Every simple cycle through the edge a-b; true when the callback stopped.
bool CycleEnumerator::_pathFinder(const SpanningTree& tree, int a, int b, int edge, Array<int>& flags,
                                  CancellationPoller& poller)
{
    POOLED_LOCAL(Array<int>, vertices);
    POOLED_LOCAL(Array<int>, edges);
    POOLED_LOCAL(Array<int>, next_slots);

    // The marks of the path still standing go when the search ends.
    struct ClearMarks
    {
        Array<int>& flags;
        Array<int>& vertices;
        ~ClearMarks()
        {
            for (int i = 0; i < vertices.size(); i++)
                flags[vertices[i]] = 0;
        }
    } clear_marks{flags, vertices};

    vertices.push(a);
    vertices.push(b);
    flags[a] = 1;
    flags[b] = 1;
    edges.push(edge);

    // Per path position, the adjacency slot of the tree graph where the scan
    // resumes: the slots tried there so far are always a prefix of the list,
    // so this marks them as per-slot flags would, in memory linear in the
    // path length.
    next_slots.push(-1);
    next_slots.push(tree.getVertexFromExtIdx(b).neiBegin());

    while (vertices.size() >= 2)
    {
        poller.step();
        int t = vertices.top();
        const Vertex& x = tree.getVertexFromExtIdx(t);
        bool pushed = false;

        if (vertices.size() <= max_length)
        {
            while (next_slots.top() != x.neiEnd())
            {
                int j = next_slots.top();
                next_slots.top() = x.neiNext(j);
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
                next_slots.push(tree.getVertexFromExtIdx(w).neiBegin());
                pushed = true;
                break;
            }
        }

        if (!pushed)
        {
            if (edges.size() > 0)
                edges.pop();
            flags[vertices.pop()] = 0;
            next_slots.pop();
        }
    }
    return false;
}

} // namespace tarvic
