// Chain enumeration depth-first from every vertex on an explicit stack.
#include "graph/graph_subchain_enumerator.h"

#include "base/reusable_variables_pool.h"

namespace tarvic
{

// Grows chains edge by edge from each start vertex and passes those whose edge count lies within
// the two bounds to the callback. processChains sets the start vertex; _DFS extends the chain and
// takes it back again. An open chain holds one vertex more than edges, and a chain that may still
// grow has one frame per vertex. In mode 0, _visited marks just the vertices of the open chain.
LOCAL_POOL_DEFINE(GraphSubchainEnumerator)

GraphSubchainEnumerator::GraphSubchainEnumerator(Graph& graph, int min_edges, int max_edges, int mode)
    : context(nullptr), callback(nullptr), _graph(graph), _max_edges(max_edges), _min_edges(min_edges), _mode(mode),
      LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_visited), LOCAL_POOL_BIND(_chain_vertices), LOCAL_POOL_BIND(_chain_edges),
      LOCAL_POOL_BIND(_frames)
{
    if (_mode == 0)
    {
        _visited.clear_resize(graph.vertexEnd());
        _visited.zerofill();
    }
    _chain_vertices.clear();
    _chain_edges.clear();
    _frames.clear();
}

GraphSubchainEnumerator::~GraphSubchainEnumerator()
{
}

void GraphSubchainEnumerator::processChains()
{
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
    {
        _chain_vertices.push(v);
        // _DFS marks the vertices it steps to, not its start; without this mark a chain could come
        // back to where it began.
        if (_mode == 0)
            _visited[v] = 1;
        _DFS(v);
        if (_mode == 0)
            _visited[v] = 0;
        _chain_vertices.pop();
    }
}

// Drops the chain's last edge and vertex.
void GraphSubchainEnumerator::_removeLast()
{
    int w = _chain_vertices.pop();
    _chain_edges.pop();
    if (_mode == 0)
        _visited[w] = 0;
}

// Each frame walks the adjacency list of one chain end; a chain is reported
// before the chains that extend it.
void GraphSubchainEnumerator::_DFS(int vertex)
{
    int base = _frames.size();
    _Frame& first = _frames.push();
    first.vertex = vertex;
    first.slot = _graph.getVertex(vertex).neiBegin();

    while (_frames.size() > base)
    {
        _Frame& frame = _frames.top();
        const Vertex& v = _graph.getVertex(frame.vertex);
        if (frame.slot == v.neiEnd())
        {
            _frames.pop();
            // The first frame's vertex was put on the chain by processChains, with no edge leading
            // to it, so nothing is taken off for it here.
            if (_frames.size() > base)
                _removeLast();
            continue;
        }
        int slot = frame.slot;
        // The slot moves on before the push below, which may move the frames and leave `frame`
        // dangling.
        frame.slot = v.neiNext(slot);
        int w = v.neiVertex(slot);
        int e = v.neiEdge(slot);

        if (_mode == 0)
        {
            if (_visited[w] == 1)
                continue;
            _visited[w] = 1;
        }
        else if (_mode == 1)
        {
            if (_chain_edges.size() > 0 && _chain_edges.top() == e)
                continue;
        }

        _chain_vertices.push(w);
        _chain_edges.push(e);
        int n = _chain_edges.size();
        if (n >= _min_edges && n <= _max_edges && callback != nullptr)
            callback(_graph, n, _chain_vertices.ptr(), _chain_edges.ptr(), context);

        if (n < _max_edges)
        {
            _Frame& next = _frames.push();
            next.vertex = w;
            next.slot = _graph.getVertex(w).neiBegin();
        }
        else
            _removeLast();
    }
}

} // namespace tarvic
