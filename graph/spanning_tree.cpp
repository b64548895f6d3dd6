// Depth-first spanning forest with an explicit stack, and ring-edge marking.
#include "graph/spanning_tree.h"

#include "base/reusable_variables_pool.h"
#include "graph/filter.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(SpanningTree)

SpanningTree::SpanningTree(const Graph& graph, const Filter* vertex_filter, const Filter* edge_filter)
    : _graph(graph), _vertex_filter(vertex_filter), _edge_filter(edge_filter), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_ext_edges),
      LOCAL_POOL_BIND(_discovery), LOCAL_POOL_BIND(_tree), LOCAL_POOL_BIND(_ext_vertex_of), LOCAL_POOL_BIND(_tree_vertex_of),
      LOCAL_POOL_BIND(_ext_edge_of), LOCAL_POOL_BIND(_stack), _counter(0)
{
    _ext_edges.clear();
    _tree.clear();
    _ext_vertex_of.clear_resize(graph.vertexCount());
    _ext_edge_of.clear_resize(graph.edgeCount());
    _tree_vertex_of.clear_resize(graph.vertexEnd());

    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
    {
        if (vertex_filter != nullptr && !vertex_filter->valid(v))
            continue;
        int t = _tree.addVertex();
        _ext_vertex_of[t] = v;
        _tree_vertex_of[v] = t;
    }

    _discovery.clear_resize(_tree.vertexEnd());
    _discovery.zerofill();
    _stack.clear();

    // One tree per connected part of the accepted subgraph, rooted at its
    // lowest vertex; discovery numbers run on across the roots.
    for (int t = _tree.vertexBegin(); t != _tree.vertexEnd(); t = _tree.vertexNext(t))
    {
        if (_discovery[t] != 0)
            continue;
        const Vertex& vertex = graph.getVertex(_ext_vertex_of[t]);
        StackElem& elem = _stack.push();
        elem.vertex = &vertex;
        elem.tree_vertex = t;
        elem.next_slot = vertex.neiBegin();
        elem.parent = -1;
        _discovery[t] = ++_counter;
        _build();
    }
}

SpanningTree::~SpanningTree()
{
}

bool SpanningTree::_accepts(int ext_vertex, int ext_edge) const
{
    if (_vertex_filter != nullptr && !_vertex_filter->valid(ext_vertex))
        return false;
    if (_edge_filter != nullptr && !_edge_filter->valid(ext_edge))
        return false;
    return true;
}

void SpanningTree::_build()
{
    while (_stack.size() > 0)
    {
        StackElem& top = _stack.top();
        const Vertex& vertex = *top.vertex;
        if (top.next_slot == vertex.neiEnd())
        {
            _stack.pop();
            continue;
        }

        int slot = top.next_slot;
        top.next_slot = vertex.neiNext(slot);
        int nei = vertex.neiVertex(slot);
        int edge = vertex.neiEdge(slot);
        if (!_accepts(nei, edge))
            continue;

        int w = _tree_vertex_of[nei];
        int tree_vertex = top.tree_vertex;
        if (_discovery[w] != 0)
        {
            // Seen from the ancestor's side the edge was recorded already.
            if (w != top.parent && _discovery[w] < _discovery[tree_vertex])
            {
                ExtEdge& ext = _ext_edges.push();
                ext.beg = tree_vertex;
                ext.end = w;
                ext.ext_beg = _ext_vertex_of[tree_vertex];
                ext.ext_end = nei;
                ext.ext_edge = edge;
            }
            continue;
        }

        int tree_edge = _tree.addEdge(tree_vertex, w);
        _ext_edge_of[tree_edge] = edge;
        // `top` is not used after the push, which may move the stack.
        StackElem& next = _stack.push();
        const Vertex& nei_vertex = _graph.getVertex(nei);
        next.vertex = &nei_vertex;
        next.tree_vertex = w;
        next.next_slot = nei_vertex.neiBegin();
        next.parent = tree_vertex;
        _discovery[w] = ++_counter;
    }
}

// Every non-tree edge closes the tree path from its deeper end up to its
// ancestor end. With +1 at each deeper end and -1 at each ancestor end, the
// sum over a subtree counts the paths through the tree edge above the
// subtree's root; the sums are gathered children first (in falling
// discovery order), so the marking takes linear time however many rings
// the graph has.
void SpanningTree::markAllEdgesInCycles(int* marks, int value)
{
    int n = _tree.vertexEnd();
    POOLED_LOCAL(Array<int>, balance);
    balance.clear_resize(n);
    balance.zerofill();
    POOLED_LOCAL(Array<int>, by_discovery);
    by_discovery.clear_resize(_counter + 1);
    by_discovery.fffill();
    for (int t = _tree.vertexBegin(); t != _tree.vertexEnd(); t = _tree.vertexNext(t))
        by_discovery[_discovery[t]] = t;

    for (int i = 0; i < _ext_edges.size(); i++)
    {
        const ExtEdge& ext = _ext_edges[i];
        balance[ext.beg]++;
        balance[ext.end]--;
        marks[ext.ext_edge] = value;
    }

    for (int d = _counter; d >= 1; d--)
    {
        int t = by_discovery[d];
        if (t < 0)
            continue;
        const Vertex& vertex = _tree.getVertex(t);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int parent = vertex.neiVertex(j);
            if (_discovery[parent] >= d)
                continue;
            if (balance[t] > 0)
                marks[_ext_edge_of[vertex.neiEdge(j)]] = value;
            balance[parent] += balance[t];
            break;
        }
    }
}

int SpanningTree::getEdgesNum() const
{
    return _ext_edges.size();
}

SpanningTree::ExtEdge& SpanningTree::getExtEdge(int i)
{
    return _ext_edges.at(i);
}

const Vertex& SpanningTree::getVertexFromExtIdx(int ext_vertex) const
{
    return _tree.getVertex(_tree_vertex_of[ext_vertex]);
}

int SpanningTree::getExtVertexIndex(int tree_vertex) const
{
    return _ext_vertex_of[tree_vertex];
}

int SpanningTree::getExtEdgeIndex(int tree_edge) const
{
    return _ext_edge_of[tree_edge];
}

void SpanningTree::addEdge(int beg, int end, int ext_edge)
{
    int tree_edge = _tree.addEdge(beg, end);
    _ext_edge_of.expand(tree_edge + 1);
    _ext_edge_of[tree_edge] = ext_edge;
}

} // namespace tarvic
