// Minimum cycle basis per biconnected component: shortest cycles through
// uncovered edges, fundamental cycles of what is left, then minimisation
// through the doubled graph.
#include "graph/cycle_basis.h"

#include <algorithm>

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"
#include "graph/biconnected_decomposer.h"
#include "graph/shortest_path_finder.h"

namespace tarvic
{

CycleBasis::CycleBasis()
{
}

// The subgraph induced by `vertices` (increasing), as makeSubgraph builds it:
// vertex i is vertices[i], edges follow in increasing graph edge order with
// their orientation kept. `mapping` covers every vertex slot of the graph
// with -1 and is left so; the work is proportional to the component, not to
// the whole graph.
static void makeComponentSubgraph(const Graph& graph, const Array<int>& vertices, Array<int>& mapping, Graph& subgraph)
{
    POOLED_LOCAL(Array<int>, edges);
    subgraph.clear();
    for (int i = 0; i < vertices.size(); i++)
        mapping[vertices[i]] = subgraph.addVertex();

    for (int i = 0; i < vertices.size(); i++)
    {
        int v = vertices[i];
        const Vertex& vertex = graph.getVertex(v);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int u = vertex.neiVertex(j);
            if (u > v && mapping[u] != -1)
                edges.push(vertex.neiEdge(j));
        }
    }
    // Distinct edge indices: the library sort gives the same order in n log n.
    std::sort(edges.ptr(), edges.ptr() + edges.size());
    for (int i = 0; i < edges.size(); i++)
    {
        const Edge& edge = graph.getEdge(edges[i]);
        subgraph.addEdge(mapping[edge.beg], mapping[edge.end]);
    }

    for (int i = 0; i < vertices.size(); i++)
        mapping[vertices[i]] = -1;
}

void CycleBasis::create(const Graph& graph)
{
    BiconnectedDecomposer decomposer(graph);
    int count = decomposer.decompose();
    clear();

    POOLED_LOCAL(Graph, subgraph);
    POOLED_LOCAL(Array<int>, mapping_out);
    POOLED_LOCAL(Array<int>, mapping_in);
    mapping_in.clear_resize(graph.vertexEnd());
    mapping_in.fffill();

    CancellationPoller poller("cycle basis", 1 << 16);
    for (int i = 0; i < count; i++)
    {
        poller.step(decomposer.getComponentVertexCount(i));
        // A component of two vertices is a single bridge.
        if (decomposer.getComponentVertexCount(i) <= 2)
            continue;
        decomposer.getComponentVertices(i, mapping_out);
        makeComponentSubgraph(graph, mapping_out, mapping_in, subgraph);
        if (subgraph.edgeCount() <= 1)
            continue;

        SimpleCycleBasis basis(subgraph);
        basis.create();
        for (int j = 0; j < basis.getCyclesCount(); j++)
        {
            const Array<int>& cycle = basis.getCycle(j);
            Array<int>& result = _cycles.push();
            for (int k = 0; k < cycle.size(); k++)
            {
                const Edge& edge = subgraph.getEdge(cycle[k]);
                int beg = mapping_out[edge.beg];
                int end = mapping_out[edge.end];
                result.push(graph.findEdgeIndex(beg, end));
                _cycle_vertices.find_or_insert(beg);
                _cycle_vertices.find_or_insert(end);
            }
        }
    }
}

int CycleBasis::getCyclesCount() const
{
    return _cycles.size();
}

const Array<int>& CycleBasis::getCycle(int idx) const
{
    return _cycles.at(idx);
}

bool CycleBasis::containsVertex(int vertex) const
{
    return _cycle_vertices.find(vertex);
}

void CycleBasis::clear()
{
    _cycles.clear();
    _cycle_vertices.clear();
}

SimpleCycleBasis::SimpleCycleBasis(const Graph& graph) : _graph(graph), _minimized(false)
{
}

int SimpleCycleBasis::getCyclesCount() const
{
    return _cycles.size();
}

const Array<int>& SimpleCycleBasis::getCycle(int idx) const
{
    return _cycles.at(idx);
}

void SimpleCycleBasis::create()
{
    POOLED_LOCAL(Array<int>, vert_mapping);
    POOLED_LOCAL(ObjArray<Array<int>>, subgraph_cycles);
    POOLED_LOCAL(Graph, working);
    working.cloneGraph(_graph, &vert_mapping);

    _prepareSubgraph(working);
    int start = _cycles.size();

    // Second phase: a spanning tree of what is left, grown last in, first
    // out; every edge meeting the tree again closes a cycle made of the two
    // whole tree paths up to the root and the edge.
    POOLED_LOCAL(Graph, tree);
    POOLED_LOCAL(RedBlackSet<int>, visited_edges);
    POOLED_LOCAL(Array<int>, vertex_queue);
    POOLED_LOCAL(Array<int>, tree_edges);
    _tree_vertices.clear();
    _working_vertices.clear();

    if (working.vertexCount() > 0)
    {
        int root = working.vertexBegin();
        int t = tree.addVertex();
        _tree_vertices.insert(root, t);
        _working_vertices.insert(t, root);
        vertex_queue.push(root);
    }

    CancellationPoller poller("cycle basis", 4096);
    while (vertex_queue.size() > 0)
    {
        poller.step();
        int v = vertex_queue.pop();
        const Vertex& vertex = working.getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int e = vertex.neiEdge(i);
            if (visited_edges.find_or_insert(e))
                continue;
            int w = vertex.neiVertex(i);
            if (_tree_vertices.find(w))
            {
                Array<int>& cycle = subgraph_cycles.push();
                for (int x = v, p; (p = _getParentVertex(tree, x)) != -1; x = p)
                    cycle.push(working.findEdgeIndex(x, p));
                for (int x = w, p; (p = _getParentVertex(tree, x)) != -1; x = p)
                    cycle.push(working.findEdgeIndex(x, p));
                cycle.push(e);
                _edge_list.push(e);
            }
            else
            {
                tree_edges.push(e);
                int t = tree.addVertex();
                _tree_vertices.insert(w, t);
                _working_vertices.insert(t, w);
                tree.addEdge(_tree_vertices.at(v), t);
                vertex_queue.push(w);
            }
        }
    }

    _edge_list.concat(tree_edges);
    for (int i = 0; i < subgraph_cycles.size(); i++)
    {
        const Array<int>& walk = subgraph_cycles[i];
        Array<int>& cycle = _cycles.push();
        for (int j = 0; j < walk.size(); j++)
        {
            const Edge& edge = working.getEdge(walk[j]);
            cycle.push(_graph.findEdgeIndex(edge.beg, edge.end));
        }
    }

    _createEdgeIndexMap();
    _minimize(start);
}

// First phase: for the smallest edge not yet on a cycle, the shortest path
// between its ends without it, closed by the edge. The cycles' own edges are
// removed at the end.
void SimpleCycleBasis::_prepareSubgraph(Graph& subgraph)
{
    POOLED_LOCAL(RedBlackSet<int>, selected_edges);
    POOLED_LOCAL(RedBlackSet<int>, remaining_edges);
    POOLED_LOCAL(Array<int>, path_vertices);
    for (int e = subgraph.edgeBegin(); e != subgraph.edgeEnd(); e = subgraph.edgeNext(e))
        remaining_edges.insert(e);

    ShortestPathFinder finder(subgraph);
    while (remaining_edges.size() > 0)
    {
        int e = remaining_edges.key(remaining_edges.begin());
        const Edge edge = subgraph.getEdge(e);
        subgraph.removeEdge(e);
        Array<int>& cycle = _cycles.push();
        finder.find(path_vertices, cycle, edge.beg, edge.end);
        cycle.push(e);
        // The freed slot comes back: the edge keeps its index.
        subgraph.addEdge(edge.beg, edge.end);
        selected_edges.insert(e);
        _edge_list.push(e);
        for (int i = 0; i < cycle.size(); i++)
            remaining_edges.remove_if_exists(cycle[i]);
    }

    for (int i = selected_edges.begin(); i != selected_edges.end(); i = selected_edges.next(i))
        subgraph.removeEdge(selected_edges.key(i));
}

// The working vertex of the first end of the tree edge that ends at x's tree
// vertex; -1 for the root.
int SimpleCycleBasis::_getParentVertex(const Graph& tree, int vertex)
{
    int t = _tree_vertices.at(vertex);
    const Vertex& tree_vertex = tree.getVertex(t);
    for (int i = tree_vertex.neiBegin(); i != tree_vertex.neiEnd(); i = tree_vertex.neiNext(i))
    {
        const Edge& edge = tree.getEdge(tree_vertex.neiEdge(i));
        if (edge.end == t)
            return _working_vertices.at(edge.beg);
    }
    return -1;
}

void SimpleCycleBasis::_createEdgeIndexMap()
{
    _edge_positions.clear();
    for (int k = 0; k < _edge_list.size(); k++)
        _edge_positions.insert(_edge_list[k], k);
}

int SimpleCycleBasis::_getEdgeIndex(int edge) const
{
    return _edge_positions.at(edge);
}

// Sets the columns from `from` on to whether the column's edge is in the
// cycle.
void SimpleCycleBasis::_refreshRow(Array<bool>& row, const Array<int>& cycle, int from)
{
    for (int k = from; k < row.size(); k++)
        row[k] = false;
    for (int i = 0; i < cycle.size(); i++)
    {
        const int* position = _edge_positions.at2(cycle[i]);
        if (position != nullptr && *position >= from)
            row[*position] = true;
    }
}

void SimpleCycleBasis::_getCycleEdgeIncidenceMatrix(ObjArray<Array<bool>>& matrix)
{
    matrix.clear();
    for (int i = 0; i < _cycles.size(); i++)
    {
        Array<bool>& row = matrix.push();
        row.clear_resize(_edge_list.size());
        _refreshRow(row, _cycles[i], 0);
    }
}

// u orthogonal to the rows before i: u[i] set, then each earlier flag from
// the flags after it.
void SimpleCycleBasis::constructKernelVector(Array<bool>& u, ObjArray<Array<bool>>& a, int i)
{
    u.clear_resize(_edge_list.size());
    for (int k = 0; k < u.size(); k++)
        u[k] = false;
    u[i] = true;
    for (int j = i - 1; j >= 0; j--)
    {
        bool flag = false;
        for (int k = i; k > j; k--)
            if (a[j][k] && u[k])
                flag = !flag;
        u[j] = flag;
    }
}

void SimpleCycleBasis::_minimize(int start)
{
    if (_minimized)
        return;
    // Without cycles from the second phase nothing is replaced, and the
    // matrix (cycles x edges) would only cost memory: a long fused ladder
    // has about as many rings as vertices.
    if (start >= _cycles.size())
    {
        _minimized = true;
        return;
    }

    POOLED_LOCAL(ObjArray<Array<bool>>, a);
    POOLED_LOCAL(Array<bool>, u);
    POOLED_LOCAL(ObjArray<Array<int>>, all_new_cycles);
    POOLED_LOCAL(Array<int>, path_vertices);
    _getCycleEdgeIncidenceMatrix(a);

    for (int i = start; i < _cycles.size(); i++)
    {
        constructKernelVector(u, a, i);
        AuxiliaryGraph aux(_graph, u, _edge_positions);
        AuxPathFinder finder(aux, 2 * _graph.vertexEnd());
        all_new_cycles.clear();

        // One candidate per vertex touching a flagged edge: the shortest walk
        // between its two copies crosses flagged edges an odd number of times.
        for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        {
            const Vertex& vertex = _graph.getVertex(v);
            bool flagged = false;
            for (int j = vertex.neiBegin(); j != vertex.neiEnd() && !flagged; j = vertex.neiNext(j))
                flagged = u[_getEdgeIndex(vertex.neiEdge(j))];
            if (!flagged)
                continue;
            int copy0 = aux.auxVertex0(v);
            int copy1 = aux.auxVertex1(v);
            Array<int>& candidate = all_new_cycles.push();
            finder.find(path_vertices, candidate, copy0, copy1);
        }

        // Ties keep the earliest candidate, the lowest vertex.
        int best = -1;
        int best_length = _cycles[i].size();
        for (int j = 0; j < all_new_cycles.size(); j++)
        {
            int length = all_new_cycles[j].size();
            if (length > 0 && length < best_length)
            {
                best = j;
                best_length = length;
            }
        }
        if (best != -1)
        {
            const Array<int>& path = all_new_cycles[best];
            Array<int>& cycle = _cycles[i];
            cycle.clear();
            for (int j = 0; j < path.size(); j++)
                cycle.push(aux.edge(path[j]));
        }

        // Column 0 keeps its value from the first fill of the matrix: the
        // refresh starts at column 1, and which ring is reported depends on it.
        Array<bool>& row = a[i];
        _refreshRow(row, _cycles[i], 1);
        for (int j = 0; j < i; j++)
        {
            if (!row[j])
                continue;
            const Array<bool>& other = a[j];
            for (int k = 0; k < row.size(); k++)
                row[k] = row[k] != other[k];
        }
    }
    _minimized = true;
}

AuxiliaryGraph::AuxiliaryGraph(const Graph& graph, Array<bool>& u, RedBlackMap<int, int>& edge_positions)
    : _graph(graph), _u(u), _edge_positions(edge_positions)
{
}

AuxiliaryGraph::~AuxiliaryGraph()
{
}

int AuxiliaryGraph::_auxVertex(RedBlackMap<int, int>& copies, int vertex)
{
    const int* found = copies.at2(vertex);
    if (found != nullptr)
        return *found;
    int idx = addVertex();
    copies.insert(vertex, idx);
    _base_vertices.insert(idx, vertex);
    return idx;
}

int AuxiliaryGraph::auxVertex0(int vertex)
{
    return _auxVertex(_vertices0, vertex);
}

int AuxiliaryGraph::auxVertex1(int vertex)
{
    return _auxVertex(_vertices1, vertex);
}

void AuxiliaryGraph::_addAuxEdge(int beg, int end, int base_edge)
{
    if (findEdgeIndex(beg, end) != -1)
        return;
    int idx = addEdge(beg, end);
    _base_edges.insert(idx, base_edge);
}

const Vertex& AuxiliaryGraph::getVertexAndBuild(int vertex)
{
    const Vertex& base = _graph.getVertex(_base_vertices.at(vertex));
    for (int i = base.neiBegin(); i != base.neiEnd(); i = base.neiNext(i))
    {
        int c = base.neiEdge(i);
        const Edge& edge = _graph.getEdge(c);
        // Copies are requested in a fixed order: it numbers the new vertices.
        if (_u[_edge_positions.at(c)])
        {
            int beg = auxVertex0(edge.beg);
            _addAuxEdge(beg, auxVertex1(edge.end), c);
            beg = auxVertex1(edge.beg);
            _addAuxEdge(beg, auxVertex0(edge.end), c);
        }
        else
        {
            int beg = auxVertex0(edge.beg);
            _addAuxEdge(beg, auxVertex0(edge.end), c);
            beg = auxVertex1(edge.beg);
            _addAuxEdge(beg, auxVertex1(edge.end), c);
        }
    }
    return getVertex(vertex);
}

int AuxiliaryGraph::edge(int aux_edge) const
{
    return _base_edges.at(aux_edge);
}

AuxPathFinder::AuxPathFinder(AuxiliaryGraph& graph, int length) : _graph(graph)
{
    _queue.setLength(length);
    _prev.clear_resize(length);
}

bool AuxPathFinder::find(Array<int>& vertices, Array<int>& edges, int from, int to)
{
    _queue.clear();
    _prev.fffill();
    vertices.clear();
    edges.clear();

    _queue.push(to);
    _prev[to] = from;

    while (!_queue.isEmpty())
    {
        int y = _queue.pop();
        const Vertex& vertex = _graph.getVertexAndBuild(y);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int z = vertex.neiVertex(i);
            if (_prev[z] >= 0)
                continue;
            _prev[z] = y;
            if (z == from)
            {
                ShortestPathFinder::tracePath(_graph, _prev, from, to, vertices, edges);
                return true;
            }
            _queue.push(z);
        }
    }
    return false;
}

} // namespace tarvic
