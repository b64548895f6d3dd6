// Biconnected components by discovery numbers and low points, with an
// explicit vertex stack and edge stack.
#include "graph/biconnected_decomposer.h"

#include <algorithm>

#include "base/reusable_variables_pool.h"
#include "graph/filter.h"

namespace tarvic
{

// Splits a graph into biconnected components and answers queries about them. decompose() has to
// run before the queries: it searches from each undiscovered vertex, numbers vertices as it
// reaches them and stacks edges. When a vertex is finished, its low value is folded into its
// parent's; if nothing below reaches above the parent, the edges stacked since then come off as
// one component. The queries read the vertex runs and per-vertex lists left behind.
LOCAL_POOL_DEFINE(BiconnectedDecomposer)

BiconnectedDecomposer::BiconnectedDecomposer(const Graph& graph)
    : _graph(graph), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_component_vertices), LOCAL_POOL_BIND(_component_starts),
      LOCAL_POOL_BIND(_first_component), LOCAL_POOL_BIND(_last_component), LOCAL_POOL_BIND(_discovery), LOCAL_POOL_BIND(_low),
      LOCAL_POOL_BIND(_incoming_lists), LOCAL_POOL_BIND(_incoming_of), LOCAL_POOL_BIND(_edge_stack), _counter(0)
{
    int end = graph.vertexEnd();
    _component_vertices.clear();
    _component_starts.clear();
    // With this leading 0, component i is the run from entry i to entry i + 1, and the count is
    // the size less one.
    _component_starts.push(0);
    _first_component.clear_resize(end);
    _first_component.fffill();
    _last_component.clear_resize(end);
    _last_component.fffill();
    _discovery.clear_resize(end);
    _discovery.zerofill();
    // Not filled, because an entry of _low is written when its vertex is discovered, before any
    // read.
    _low.clear_resize(end);
    _incoming_lists.clear();
    _incoming_of.clear_resize(end);
    _incoming_of.zerofill();
    _edge_stack.clear();
}

BiconnectedDecomposer::~BiconnectedDecomposer()
{
    // The pooled lists would otherwise stay allocated until the next
    // decomposer takes the block.
    _incoming_lists.clear();
}

int BiconnectedDecomposer::decompose()
{
    POOLED_LOCAL(Array<int>, dfs_stack);

    for (int r = _graph.vertexBegin(); r != _graph.vertexEnd(); r = _graph.vertexNext(r))
    {
        if (_discovery[r] != 0)
            continue;
        dfs_stack.clear();
        dfs_stack.push(r);
        _counter++;
        _discovery[r] = _counter;
        _low[r] = _counter;

        while (dfs_stack.size() > 0)
        {
            int w = dfs_stack.top();
            if (_pushToStack(dfs_stack, w))
                continue;
            dfs_stack.pop();
            // A search root has no parent to fold into, so an isolated vertex closes no component.
            if (dfs_stack.size() > 0)
                _processIfNotPushed(dfs_stack, w);
        }
    }
    return componentsCount();
}

// Every call walks v's list from its first entry again, so back edges before
// the first unvisited neighbour are pushed once more; the copies land in the
// same component.
bool BiconnectedDecomposer::_pushToStack(Array<int>& dfs_stack, int v)
{
    int parent = dfs_stack.size() > 1 ? dfs_stack.top(1) : -1;
    const Vertex& vertex = _graph.getVertex(v);

    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int u = vertex.neiVertex(i);
        if (_discovery[u] == 0)
        {
            Edge& edge = _edge_stack.push();
            edge.beg = v;
            edge.end = u;
            dfs_stack.push(u);
            _counter++;
            _discovery[u] = _counter;
            _low[u] = _counter;
            return true;
        }
        // A non-tree edge is taken from its later end only; the tree edge to the parent is already
        // on the stack.
        if (_discovery[u] < _discovery[v] && u != parent)
        {
            Edge& edge = _edge_stack.push();
            edge.beg = v;
            edge.end = u;
            if (_discovery[u] < _low[v])
                _low[v] = _discovery[u];
        }
    }
    return false;
}

void BiconnectedDecomposer::_addToComponent(int v, int component)
{
    if (_last_component[v] == component)
        return;
    _last_component[v] = component;
    if (_first_component[v] == -1)
        _first_component[v] = component;
    _component_vertices.push(v);
}

void BiconnectedDecomposer::_processIfNotPushed(Array<int>& dfs_stack, int w)
{
    int p = dfs_stack.top();
    if (_low[w] < _low[p])
        _low[p] = _low[w];
    // Something below w reaches above p, so the edges stay stacked for a component closed higher
    // up. Equality still closes: in a triangle searched 0, 1, 2, vertex 2 sees 0 and _low becomes
    // 1 for both 2 and 1, which equals the discovery number of 0.
    if (_low[w] < _discovery[p])
        return;

    int c = componentsCount();
    Array<int>* incoming = _incoming_of[p];
    if (incoming == nullptr)
    {
        incoming = _incoming_lists.add(new Array<int>());
        _incoming_of[p] = incoming;
    }
    incoming->push(c);

    // Edges leaving w or its descendants lie above the tree edge p-w, whose beg was discovered
    // before w, so the loop stops there without testing for an empty stack.
    while (_discovery[_edge_stack.top().beg] >= _discovery[w])
    {
        const Edge& edge = _edge_stack.top();
        _addToComponent(edge.beg, c);
        _addToComponent(edge.end, c);
        _edge_stack.pop();
    }
    // For a bridge the loop pops nothing, and these two calls supply both vertices.
    _addToComponent(p, c);
    _addToComponent(w, c);
    _edge_stack.pop();

    int start = _component_starts.top();
    // Plain distinct integers: any correct sort leaves the same order, so the
    // library sort is used for its guaranteed n log n (a long chain or ring
    // arrives nearly sorted, the worst case of a first-element pivot).
    std::sort(_component_vertices.ptr() + start, _component_vertices.ptr() + _component_vertices.size());
    // Only this push raises componentsCount(), so c stays the number of the component being closed
    // until here.
    _component_starts.push(_component_vertices.size());
}

int BiconnectedDecomposer::componentsCount() const
{
    return _component_starts.size() - 1;
}

void BiconnectedDecomposer::getComponent(int idx, Filter& filter) const
{
    int start = _component_starts.at(idx);
    int end = _component_starts.at(idx + 1);

    if (_masks.size() < componentsCount())
        _masks.resize(componentsCount());
    Array<int>& mask = _masks[idx];
    // An empty mask means not built yet. It spans all vertex slots, so it can be indexed by vertex
    // number.
    if (mask.size() == 0 && _graph.vertexEnd() > 0)
    {
        mask.clear_resize(_graph.vertexEnd());
        mask.zerofill();
        for (int i = start; i < end; i++)
            mask[_component_vertices[i]] = 1;
    }
    filter.init(mask.ptr(), Filter::EQ, 1);
}

void BiconnectedDecomposer::getComponentVertices(int idx, Array<int>& vertices) const
{
    int start = _component_starts.at(idx);
    int end = _component_starts.at(idx + 1);
    vertices.clear();
    if (end > start)
        vertices.copy(_component_vertices.ptr() + start, end - start);
}

int BiconnectedDecomposer::getComponentVertexCount(int idx) const
{
    return _component_starts.at(idx + 1) - _component_starts.at(idx);
}

bool BiconnectedDecomposer::isArticulationPoint(int v) const
{
    return _incoming_of[v] != nullptr;
}

// The reference is to the decomposer's own list, so it must not outlive the decomposer.
// getIncomingCount() returns 0 where this throws.
const Array<int>& BiconnectedDecomposer::getIncomingComponents(int v) const
{
    const Array<int>* incoming = _incoming_of[v];
    if (incoming == nullptr)
        throw Error("vertex %d is not articulation point", v);
    return *incoming;
}

int BiconnectedDecomposer::getIncomingCount(int v) const
{
    const Array<int>* incoming = _incoming_of[v];
    return incoming == nullptr ? 0 : incoming->size();
}

void BiconnectedDecomposer::getVertexComponents(int v, Array<int>& components) const
{
    const Array<int>* incoming = _incoming_of[v];
    if (incoming != nullptr)
    {
        // The component joining v to its parent is not included: for the chain 0-1-2 searched from
        // 0, vertex 1 yields component 0 (vertices 1 and 2) but not component 1.
        components.copy(*incoming);
        return;
    }
    components.clear();
    if (_first_component[v] != -1)
        components.push(_first_component[v]);
}

} // namespace tarvic
