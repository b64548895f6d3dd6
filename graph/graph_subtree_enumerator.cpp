// Subtree enumeration by reverse search over a front of candidate extensions,
// run on an explicit stack of search levels.
#include "graph/graph_subtree_enumerator.h"

#include "base/reusable_variables_pool.h"
#include "graph/filter.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(GraphSubtreeEnumerator)

GraphSubtreeEnumerator::GraphSubtreeEnumerator(Graph& graph)
    : vertex_filter(nullptr), callback(nullptr), criterion_callback(nullptr), handle_maximal(false), min_vertices(1),
      max_vertices(graph.vertexCount()), context(nullptr), _graph(graph), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_front),
      LOCAL_POOL_BIND(_subtree_vertices), LOCAL_POOL_BIND(_subtree_edges), LOCAL_POOL_BIND(_visited),
      LOCAL_POOL_BIND(_frames), LOCAL_POOL_BIND(_adjacency_start), LOCAL_POOL_BIND(_adjacency)
{
    _last_added = VertexEdge(-1, -1);
    _previous_added = VertexEdge(-1, -1);
}

GraphSubtreeEnumerator::~GraphSubtreeEnumerator()
{
}

void GraphSubtreeEnumerator::process()
{
    _subtree_edges.clear();
    _subtree_vertices.clear();
    _frames.clear();
    _visited.clear_resize(_graph.vertexEnd());
    _visited.zerofill();
    _front.clear_resize(1);
    _last_added = VertexEdge(-1, -1);
    _previous_added = VertexEdge(-1, -1);

    // The search reads neighbour lists over and over: a flat copy of them.
    int vertex_end = _graph.vertexEnd();
    _adjacency_start.clear_resize(vertex_end + 1);
    _adjacency.clear();
    for (int v = 0; v < vertex_end; v++)
    {
        _adjacency_start[v] = _adjacency.size();
        if (!_graph.hasVertex(v))
            continue;
        const Vertex& vertex = _graph.getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            _adjacency.push(VertexEdge(vertex.neiVertex(i), vertex.neiEdge(i)));
    }
    _adjacency_start[vertex_end] = _adjacency.size();

    // Rejected vertices keep their mark for the whole run.
    if (vertex_filter != nullptr)
        for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
            if (!vertex_filter->valid(v))
                _visited[v] = 1;

    for (int r = _graph.vertexBegin(); r != _graph.vertexEnd(); r = _graph.vertexNext(r))
    {
        if (_visited[r] == 1)
            continue;
        _subtree_vertices.push(r);
        _visited[r] = 1;
        int value = (handle_maximal && criterion_callback != nullptr) ? _criterion() : 0;
        _front[0].reset();
        _front[0].vertex = r;
        _reverseSearch(0, value);
        _visited[r] = 0;
        _subtree_vertices.pop();
    }
}

int GraphSubtreeEnumerator::_criterion()
{
    return criterion_callback(_graph, _subtree_vertices, _subtree_edges, context);
}

// Each level extends the subtree by the candidates of its front, then
// reports the subtree after everything grown from it.
void GraphSubtreeEnumerator::_reverseSearch(int slot, int value)
{
    int base = _frames.size();
    _enter(slot, value);
    while (_frames.size() > base)
    {
        _Frame& frame = _frames.ptr()[_frames.size() - 1];
        if (frame.expanding)
        {
            if (_tryCandidate(frame))
                continue;
            _front.resize(frame.front_length);
            _front.ptr()[frame.slot] = frame.saved;
            frame.expanding = false;
        }
        _finish(frame);
        _frames.pop();
        if (_frames.size() > base)
            _undoCandidate(_frames.top());
    }
}

// Opens a level for the subtree just grown through front slot `slot`: the
// vertex of that slot hands its slot to its last new neighbour, and its other
// new neighbours follow at the end of the front.
void GraphSubtreeEnumerator::_enter(int slot, int value)
{
    _Frame& frame = _frames.push();
    frame.slot = slot;
    frame.value = value;
    frame.all_differ = true;
    frame.extended = false;
    frame.expanding = false;
    if (_subtree_vertices.size() >= max_vertices)
        return;

    int length = _front.size();
    frame.expanding = true;
    frame.front_length = length;
    frame.saved = _front[slot];

    // Room for every neighbour first, then the unvisited ones written in.
    int u = frame.saved.vertex;
    const int* start = _adjacency_start.ptr();
    _front.resize(length + start[u + 1] - start[u]);
    VertexEdgeParent* front = _front.ptr();
    front[slot].reset();
    const int* visited = _visited.ptr();
    const VertexEdge* neighbours = _adjacency.ptr();
    int added = length;
    for (int i = start[u]; i < start[u + 1]; i++)
    {
        int w = neighbours[i].vertex;
        if (visited[w] == 1)
            continue;
        VertexEdgeParent& entry = front[added++];
        entry.vertex = w;
        entry.edge = neighbours[i].edge;
        entry.parent = u;
    }
    if (added > length)
    {
        front[slot] = front[added - 1];
        added--;
    }
    _front.resize(added);
    frame.candidates = added;
    frame.next = 0;
    frame.last_added = _last_added;
    frame.previous_added = _previous_added;
}

// Takes the next candidate that passes the rules and opens its level; false
// when none is left. The ordering rule lets each edge set be built once.
bool GraphSubtreeEnumerator::_tryCandidate(_Frame& frame)
{
    int u = frame.saved.vertex;
    int s = _subtree_vertices.size();
    const VertexEdgeParent* front = _front.ptr();
    const int* visited = _visited.ptr();
    while (frame.next < frame.candidates)
    {
        int k = frame.next++;
        VertexEdgeParent entry = front[k];
        int v = entry.vertex;
        int e = entry.edge;
        if (v == -1 || visited[v] == 1 || (s == 1 && v < u))
            continue;

        if (entry.parent == _last_added.vertex)
        {
            if (e < _previous_added.edge)
                continue;
            _last_added = VertexEdge(v, e);
        }
        else
        {
            if (e < _last_added.edge)
                continue;
            _previous_added = _last_added;
            _last_added = VertexEdge(v, e);
        }
        if (s == 1)
            _previous_added = VertexEdge(u, _last_added.edge);

        _subtree_vertices.push(v);
        _visited[v] = 1;
        _subtree_edges.push(e);

        int child_value = (handle_maximal && criterion_callback != nullptr) ? _criterion() : 0;
        if (child_value == frame.value)
            frame.all_differ = false;
        frame.extended = true;
        // The push may move the frames: `frame` is not used after it.
        _enter(k, child_value);
        return true;
    }
    return false;
}

void GraphSubtreeEnumerator::_undoCandidate(_Frame& frame)
{
    _last_added = frame.last_added;
    _previous_added = frame.previous_added;
    _subtree_edges.pop();
    _visited[_subtree_vertices.top()] = 0;
    _subtree_vertices.pop();
}

void GraphSubtreeEnumerator::_finish(_Frame& frame)
{
    int s = _subtree_vertices.size();
    if (s < min_vertices || s > max_vertices || callback == nullptr)
        return;
    if (handle_maximal && frame.extended && !frame.all_differ)
        return;
    callback(_graph, _subtree_vertices, _subtree_edges, context);
}

} // namespace tarvic
