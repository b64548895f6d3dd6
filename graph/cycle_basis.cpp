// Minimum cycle basis per biconnected component: shortest cycles through
// uncovered edges, fundamental cycles of what is left, then minimisation
// through the doubled graph.
#include "graph/cycle_basis.h"

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"
#include "graph/biconnected_decomposer.h"
#include "graph/shortest_path_finder.h"

namespace tarvic
{

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

CycleBasis::CycleBasis() : max_table_bytes(MAX_TABLE_BYTES)
{
}

// The subgraph induced by `vertices` (increasing), as makeSubgraph builds it:
// vertex i is vertices[i], edges follow in increasing graph edge order with
// their orientation kept. `mapping` covers every vertex slot of the graph
// with -1 and is left so; the work is proportional to the component, not to
// the whole graph.
static void makeComponentSubgraph(const Graph& graph, const Array<int>& vertices, Array<int>& mapping, Graph& subgraph)
{
    RING_SCRATCH(Array<int>, edges, vertices.size() > CycleBasis::LARGE_GRAPH);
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

    bool large = graph.vertexEnd() + graph.edgeEnd() > LARGE_GRAPH;
    RING_SCRATCH(Graph, subgraph, large);
    RING_SCRATCH(Array<int>, mapping_out, large);
    RING_SCRATCH(Array<int>, mapping_in, large);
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

        SimpleCycleBasis basis(subgraph, max_table_bytes);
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

SimpleCycleBasis::SimpleCycleBasis(const Graph& graph, long long max_table_bytes)
    : _graph(graph), _minimized(false), _max_table_bytes(max_table_bytes), _columns(0), _words(0), _start(0),
      _tail_words(0)
{
}

// Raises the error of a ring system whose tables would pass the bound.
void SimpleCycleBasis::_checkTables(long long bytes, const char* what) const
{
    if (bytes > _max_table_bytes)
        throw CycleBasis::Error("the ring system of %d atoms is too large: its %s would take more than %lld MB",
                                _graph.vertexCount(), what, _max_table_bytes >> 20);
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
    bool large = _graph.vertexEnd() + _graph.edgeEnd() > CycleBasis::LARGE_GRAPH;
    RING_SCRATCH(Array<int>, vert_mapping, large);
    RING_SCRATCH(ObjArray<Array<int>>, subgraph_cycles, large);
    RING_SCRATCH(Graph, working, large);
    working.cloneGraph(_graph, &vert_mapping);

    _prepareSubgraph(working);
    int start = _cycles.size();

    // Second phase: a spanning tree of what is left, grown last in, first
    // out; every edge meeting the tree again closes a cycle: the tree paths
    // from its ends up to where they meet, and the edge. In a scattered atom
    // order the tree paths can be as long as the component, the part the two
    // share above where they meet as well; that part is left out.
    RING_SCRATCH(RedBlackSet<int>, visited_edges, large);
    RING_SCRATCH(Array<int>, vertex_queue, large);
    RING_SCRATCH(Array<int>, tree_edges, large);
    RING_SCRATCH(Array<int>, parent_edges, large);
    RING_SCRATCH(Array<int>, depths, large);
    RING_SCRATCH(Array<int>, upper_path, large);
    parent_edges.clear_resize(working.vertexEnd());
    parent_edges.fffill();
    depths.clear_resize(working.vertexEnd());
    depths.fffill();
    // The cycles are held within the bound of the tables.
    long long cycle_entries = 0;
    _walk_lengths.clear();

    if (working.vertexCount() > 0)
    {
        int root = working.vertexBegin();
        depths[root] = 0;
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
            if (depths[w] >= 0)
            {
                Array<int>& cycle = subgraph_cycles.push();
                _closeTreeCycle(working, parent_edges, depths, v, w, e, upper_path, cycle);
                _edge_list.push(e);
                _walk_lengths.push(depths[v] + depths[w] + 1);
                poller.step(cycle.size());
                cycle_entries += cycle.size();
                // Held twice: as walked here and as copied to the cycles.
                _checkTables(cycle_entries * 2 * (long long)sizeof(int), "cycles of the spanning tree");
            }
            else
            {
                tree_edges.push(e);
                parent_edges[w] = e;
                depths[w] = depths[v] + 1;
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
    // The walks are freed before the minimisation, whose first pass may keep
    // a copy of its rings aside: the cycles stay held at most twice.
    subgraph_cycles.clear();

    _createEdgeIndexMap();
    _minimize(start);
}

// First phase: for the smallest edge not yet on a cycle, the shortest path
// between its ends without it, closed by the edge. The cycles' own edges are
// removed at the end. Each search's reached vertices are steps of the
// poller: a large ring system needs as many searches as it has rings.
void SimpleCycleBasis::_prepareSubgraph(Graph& subgraph)
{
    bool large = _graph.vertexEnd() + _graph.edgeEnd() > CycleBasis::LARGE_GRAPH;
    RING_SCRATCH(RedBlackSet<int>, selected_edges, large);
    RING_SCRATCH(RedBlackSet<int>, remaining_edges, large);
    RING_SCRATCH(Array<int>, path_vertices, large);
    for (int e = subgraph.edgeBegin(); e != subgraph.edgeEnd(); e = subgraph.edgeNext(e))
        remaining_edges.insert(e);

    ShortestPathFinder finder(subgraph);
    CancellationPoller poller("cycle basis", 4096);
    while (remaining_edges.size() > 0)
    {
        int e = remaining_edges.key(remaining_edges.begin());
        const Edge edge = subgraph.getEdge(e);
        subgraph.removeEdge(e);
        Array<int>& cycle = _cycles.push();
        finder.find(path_vertices, cycle, edge.beg, edge.end);
        poller.step(finder.reachedCount());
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

// The cycle the non-tree edge e from v to w closes, as a walk: from v up the
// tree to the lowest vertex the two tree paths share, down to w, then e.
void SimpleCycleBasis::_closeTreeCycle(const Graph& working, const Array<int>& parent_edges, const Array<int>& depths,
                                       int v, int w, int e, Array<int>& upper_path, Array<int>& cycle)
{
    upper_path.clear();
    int x = v;
    int y = w;
    while (x != y)
    {
        if (depths[x] >= depths[y])
        {
            int p = parent_edges[x];
            cycle.push(p);
            x = working.getEdge(p).findOtherEnd(x);
        }
        else
        {
            int p = parent_edges[y];
            upper_path.push(p);
            y = working.getEdge(p).findOtherEnd(y);
        }
    }
    for (int k = upper_path.size() - 1; k >= 0; k--)
        cycle.push(upper_path[k]);
    cycle.push(e);
}

void SimpleCycleBasis::_createEdgeIndexMap()
{
    _edge_positions.clear();
    for (int k = 0; k < _edge_list.size(); k++)
        _edge_positions.insert(_edge_list[k], k);
}

// The columns from `from` on (below _columns) of the cycle's edges, set in a
// bit row; the row is not cleared first.
void SimpleCycleBasis::_setRow(uint64_t* row, const Array<int>& cycle, int from)
{
    for (int i = 0; i < cycle.size(); i++)
    {
        const int* position = _edge_positions.at2(cycle[i]);
        if (position != nullptr && *position >= from && *position < _columns)
            row[*position >> 6] |= (uint64_t)1 << (*position & 63);
    }
}

// The rows of the cycles before start as column lists; the bit rows of the
// others are filled when their turn comes, but column 0 of each is taken
// from the cycle as first found.
void SimpleCycleBasis::_fillRows(int start)
{
    _start = start;
    _columns = _cycles.size();
    _words = (_columns + 63) / 64;
    _sparse_columns.clear();
    _sparse_starts.clear();
    _early_rows.clear();
    for (int i = 0; i < start; i++)
    {
        _sparse_starts.push(_sparse_columns.size());
        const Array<int>& cycle = _cycles[i];
        bool early = false;
        for (int k = 0; k < cycle.size(); k++)
        {
            const int* position = _edge_positions.at2(cycle[k]);
            if (position != nullptr && *position < _columns)
            {
                _sparse_columns.push(*position);
                early = early || *position < i;
            }
        }
        if (early)
            _early_rows.push(i);
    }
    _sparse_starts.push(_sparse_columns.size());
    _ring_columns.clear();
    _ring_starts.clear();
    _ring_starts.push(0);

    _first_column.clear_resize(_columns - start);
    int first_edge = _edge_list[0];
    for (int i = start; i < _columns; i++)
    {
        const Array<int>& cycle = _cycles[i];
        char found = 0;
        for (int k = 0; k < cycle.size() && found == 0; k++)
            found = cycle[k] == first_edge ? 1 : 0;
        _first_column[i - start] = found;
    }
    _dense_rows.clear_resize((_columns - start) * _words);
    _dense_rows.zerofill();
}

// The first pass's kernel vector: bit i set, then each earlier bit j the
// parity of row j over the bits already set (those after j, up to i). It is
// orthogonal to every row before i when each such row's first column is its
// own, as for the rows of ordinary ring systems.
void SimpleCycleBasis::_constructKernelVector(Array<uint64_t>& u, int i)
{
    u.clear_resize(_words);
    u.zerofill();
    u[i >> 6] |= (uint64_t)1 << (i & 63);
    for (int j = i - 1; j >= 0; j--)
    {
        int parity = 0;
        if (j < _start)
        {
            for (int k = _sparse_starts[j]; k < _sparse_starts[j + 1]; k++)
            {
                int c = _sparse_columns[k];
                parity ^= (int)((u[c >> 6] >> (c & 63)) & 1);
            }
        }
        else
        {
            const uint64_t* row = &_dense_rows[(j - _start) * _words];
            for (int w = (j + 1) >> 6; w <= (i >> 6); w++)
                parity ^= __builtin_popcountll(row[w] & u[w]) & 1;
        }
        if (parity != 0)
            u[j >> 6] |= (uint64_t)1 << (j & 63);
    }
}

// The first pass's row i from the cycle kept for it, column 0 as first
// found, then reduced by every earlier row whose column it holds, in order.
void SimpleCycleBasis::_reduceRow(int i, const Array<int>& cycle)
{
    uint64_t* row = &_dense_rows[(i - _start) * _words];
    for (int w = 0; w < _words; w++)
        row[w] = 0;
    if (_first_column[i - _start] != 0)
        row[0] = 1;
    _setRow(row, cycle, 1);
    for (int j = 0; j < i; j++)
    {
        if (((row[j >> 6] >> (j & 63)) & 1) == 0)
            continue;
        if (j < _start)
        {
            for (int k = _sparse_starts[j]; k < _sparse_starts[j + 1]; k++)
            {
                int c = _sparse_columns[k];
                row[c >> 6] ^= (uint64_t)1 << (c & 63);
            }
        }
        else
        {
            const uint64_t* other = &_dense_rows[(j - _start) * _words];
            for (int w = 0; w < _words; w++)
                row[w] ^= other[w];
        }
    }
}

// Whether the flags u have an even count on every first-phase row that
// holds a column before its own and on every ring the first pass has kept
// (the first pass's kernel vector is orthogonal to the other rows by its
// making).
bool SimpleCycleBasis::_isKernelOrthogonal(const Array<bool>& u) const
{
    for (int r = 0; r < _early_rows.size(); r++)
    {
        int j = _early_rows[r];
        bool parity = false;
        for (int k = _sparse_starts[j]; k < _sparse_starts[j + 1]; k++)
            parity = parity != u[_sparse_columns[k]];
        if (parity)
            return false;
    }
    for (int r = 0; r + 1 < _ring_starts.size(); r++)
    {
        bool parity = false;
        for (int k = _ring_starts[r]; k < _ring_starts[r + 1]; k++)
            parity = parity != u[_ring_columns[k]];
        if (parity)
            return false;
    }
    return true;
}

void SimpleCycleBasis::_addRingColumns(const Array<int>& cycle)
{
    for (int k = 0; k < cycle.size(); k++)
    {
        const int* position = _edge_positions.at2(cycle[k]);
        if (position != nullptr && *position < _columns)
            _ring_columns.push(*position);
    }
    _ring_starts.push(_ring_columns.size());
}

void SimpleCycleBasis::SearchScratch::clear()
{
    u.clear();
    best.clear();
    best_path.clear();
    candidate.clear();
    path_vertices.clear();
    searched.clear();
}

// The shortest cycle that crosses the edges flagged in search.u an odd
// number of times, as edges of the graph in walk order, in search.best when
// it is shorter than `length`; search.best is left empty otherwise. One
// candidate per vertex touching a flagged edge, in increasing order: the
// shortest walk between its two copies in the auxiliary graph. Ties keep
// the earliest candidate, the lowest vertex.
//
// A bounded search looks only for walks shorter than the best so far, and
// only from the first end of each flagged edge (every odd cycle holds a
// flagged edge, so the shortest is still found). The rings of the first
// pass depend on how far each search built the auxiliary graph, so only the
// exact pass, whose rings are new, bounds its searches; on a large ring
// system its kernel vectors flag long stretches of edges.
void SimpleCycleBasis::_findShortestOddCycle(SearchScratch& search, int length, bool bounded,
                                             CancellationPoller& poller)
{
    Array<bool>& u = search.u;
    Array<char>& searched = search.searched;
    searched.clear_resize(_graph.vertexEnd());
    searched.zerofill();
    for (int k = 0; k < _columns; k++)
    {
        if (!u[k])
            continue;
        const Edge& edge = _graph.getEdge(_edge_list[k]);
        searched[edge.beg] = 1;
        if (!bounded)
            searched[edge.end] = 1;
    }

    AuxiliaryGraph aux(_graph, u, _edge_positions);
    AuxPathFinder finder(aux, 2 * _graph.vertexEnd(), poller);
    int best_length = length;
    search.best_path.clear();
    // Bounded, the searches look for short walks first, doubling the bound
    // until one is found: a search far from every short odd cycle then
    // stops early instead of walking most of the ring system.
    int limit = bounded ? std::min(length, 8) : length;
    while (true)
    {
        for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        {
            if (searched[v] == 0)
                continue;
            int copy0 = aux.auxVertex0(v);
            int copy1 = aux.auxVertex1(v);
            finder.find(search.path_vertices, search.candidate, copy0, copy1,
                        bounded ? std::min(best_length, limit) : 0);
            if (search.candidate.size() > 0 && search.candidate.size() < best_length)
            {
                search.best_path.copy(search.candidate);
                best_length = search.candidate.size();
            }
        }
        if (best_length < length || limit >= length)
            break;
        limit = limit > length / 2 ? length : limit * 2;
    }
    search.best.clear();
    for (int j = 0; j < search.best_path.size(); j++)
        search.best.push(aux.edge(search.best_path[j]));
}

void SimpleCycleBasis::_minimize(int start)
{
    if (_minimized)
        return;
    // Without cycles from the second phase nothing is replaced.
    if (start >= _cycles.size())
    {
        _minimized = true;
        return;
    }

    // A bit row per cycle that may be replaced, over a column per cycle.
    int columns = _cycles.size();
    _checkTables((long long)(columns - start) * ((columns + 63) / 64) * (long long)sizeof(uint64_t),
                 "ring minimisation table");
    _fillRows(start);

    bool large = _graph.vertexEnd() + _graph.edgeEnd() > CycleBasis::LARGE_GRAPH;
    RING_SCRATCH(Array<uint64_t>, kernel, large);
    RING_SCRATCH(SearchScratch, search, large);
    RING_SCRATCH(ObjArray<Array<int>>, first_rings, large);
    Array<bool>& u = search.u;
    const Array<int>& best = search.best;
    CancellationPoller poller("smallest rings", 4096);

    // The first pass. From the first cycle whose kernel vector is not
    // orthogonal to every earlier ring (its rows were not all triangular),
    // its rings may be dependent or larger than need be: it goes on with the
    // cycles as first found and keeps its rings aside, and the exact pass
    // decides. Its rings are kept wherever they are right, so that the rings,
    // and the ring sizes and counts stored from them, stay as they were.
    int astray = -1;
    for (int i = start; i < _cycles.size(); i++)
    {
        _constructKernelVector(kernel, i);
        poller.step(i);
        u.clear_resize(_edge_list.size());
        for (int k = 0; k < u.size(); k++)
            u[k] = k < _columns && ((kernel[k >> 6] >> (k & 63)) & 1) != 0;
        if (astray < 0 && !_isKernelOrthogonal(u))
            astray = i;

        _findShortestOddCycle(search, _walk_lengths[i - start], false, poller);
        const Array<int>* ring = &_cycles[i];
        if (astray < 0)
        {
            if (best.size() > 0)
                _cycles[i].copy(best);
            _addRingColumns(_cycles[i]);
        }
        else
        {
            Array<int>& kept = first_rings.push();
            kept.copy(best.size() > 0 ? best : _cycles[i]);
            ring = &kept;
        }
        // The last row is never read.
        if (i + 1 < _cycles.size())
            _reduceRow(i, *ring);
    }
    if (astray >= 0)
        _minimizeExactly(astray, first_rings, search, poller);
    _minimized = true;
}

// The exact pass over the cycles from `from` on, the rings before it being
// those of the first pass: each kernel vector is the one orthogonal to
// every earlier ring with bit i and no later bit set, so that the rings are
// independent and least in total. The first pass's rings from `from` on are
// kept instead when they are independent of the earlier ones and no larger
// in total: they are then a smallest set as well.
void SimpleCycleBasis::_minimizeExactly(int from, const ObjArray<Array<int>>& first_rings, SearchScratch& search,
                                        CancellationPoller& poller)
{
    int replaced = _columns - _start;
    _tail_words = (replaced + 63) / 64;
    // Within the first pass's table, which is at least as large.
    _dense_rows.clear_resize(replaced * _tail_words);
    _pivots.clear_resize(replaced);
    _kernel_tail.clear_resize(_tail_words);
    _row_head.clear_resize(_start);
    for (int i = _start; i < from; i++)
    {
        poller.step(i);
        _reduceExactRow(i, _cycles[i]);
    }

    bool independent = true;
    long long first_total = 0;
    for (int i = from; i < _columns && independent; i++)
    {
        poller.step(i);
        independent = _reduceExactRow(i, first_rings[i - from]) >= 0;
        first_total += first_rings[i - from].size();
    }

    long long exact_total = 0;
    for (int i = from; i < _columns; i++)
    {
        _constructExactKernelVector(search.u, i);
        poller.step(i);
        _findShortestOddCycle(search, _walk_lengths[i - _start], true, poller);
        if (search.best.size() > 0)
            _cycles[i].copy(search.best);
        exact_total += _cycles[i].size();
        if (i + 1 < _columns)
            _reduceExactRow(i, _cycles[i]);
    }

    if (independent && first_total <= exact_total)
        for (int i = from; i < _columns; i++)
            _cycles[i].copy(first_rings[i - from]);
}

// The exact pass's kernel vector, flags over the edge-list positions (none
// from _columns on): its columns from _start on from the exact rows back to
// front, then each first-phase column j in increasing order, the parity of
// row j over its other columns, all earlier ones or from _start on.
void SimpleCycleBasis::_constructExactKernelVector(Array<bool>& u, int i)
{
    uint64_t* tail = _kernel_tail.ptr();
    for (int w = 0; w < _tail_words; w++)
        tail[w] = 0;
    int top = i - _start;
    tail[top >> 6] |= (uint64_t)1 << (top & 63);
    for (int b = top - 1; b >= 0; b--)
    {
        const uint64_t* row = &_dense_rows[b * _tail_words];
        int parity = 0;
        for (int w = (b + 1) >> 6; w <= (top >> 6); w++)
            parity ^= __builtin_popcountll(row[w] & tail[w]) & 1;
        if (parity != 0)
            tail[b >> 6] |= (uint64_t)1 << (b & 63);
    }

    u.clear_resize(_edge_list.size());
    for (int k = 0; k < u.size(); k++)
        u[k] = false;
    for (int b = 0; b <= top; b++)
        u[_start + b] = ((tail[b >> 6] >> (b & 63)) & 1) != 0;
    for (int j = 0; j < _start; j++)
    {
        bool parity = false;
        for (int k = _sparse_starts[j]; k < _sparse_starts[j + 1]; k++)
        {
            int c = _sparse_columns[k];
            if (c != j)
                parity = parity != u[c];
        }
        u[j] = parity;
    }
}

// The exact row i of the cycle: its columns, plus the first-phase rows from
// the last first-phase column down (row j holds no first-phase column after
// j), plus each earlier exact row whose pivot it holds, in order. Returns
// its pivot, -1 when nothing is left (the cycle depends on the earlier ones).
int SimpleCycleBasis::_reduceExactRow(int i, const Array<int>& cycle)
{
    uint64_t* row = &_dense_rows[(i - _start) * _tail_words];
    for (int w = 0; w < _tail_words; w++)
        row[w] = 0;
    char* head = _row_head.ptr();
    for (int j = 0; j < _start; j++)
        head[j] = 0;
    for (int k = 0; k < cycle.size(); k++)
    {
        const int* position = _edge_positions.at2(cycle[k]);
        if (position == nullptr || *position >= _columns)
            continue;
        int c = *position;
        if (c < _start)
            head[c] = 1;
        else
            row[(c - _start) >> 6] |= (uint64_t)1 << ((c - _start) & 63);
    }
    for (int j = _start - 1; j >= 0; j--)
    {
        if (head[j] == 0)
            continue;
        for (int k = _sparse_starts[j]; k < _sparse_starts[j + 1]; k++)
        {
            int c = _sparse_columns[k];
            if (c < _start)
                head[c] ^= 1;
            else
                row[(c - _start) >> 6] ^= (uint64_t)1 << ((c - _start) & 63);
        }
    }
    for (int r = 0; r < i - _start; r++)
    {
        int p = _pivots[r];
        if (p < 0 || ((row[p >> 6] >> (p & 63)) & 1) == 0)
            continue;
        const uint64_t* other = &_dense_rows[r * _tail_words];
        for (int w = p >> 6; w < _tail_words; w++)
            row[w] ^= other[w];
    }
    int pivot = -1;
    for (int w = 0; w < _tail_words && pivot < 0; w++)
        if (row[w] != 0)
            pivot = w * 64 + __builtin_ctzll(row[w]);
    _pivots[i - _start] = pivot;
    return pivot;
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

AuxPathFinder::AuxPathFinder(AuxiliaryGraph& graph, int length, CancellationPoller& poller)
    : _graph(graph), _poller(poller)
{
    _queue.setLength(length);
    _prev.clear_resize(length);
    _depth.clear_resize(length);
}

bool AuxPathFinder::find(Array<int>& vertices, Array<int>& edges, int from, int to, int shorter_than)
{
    _queue.clear();
    _prev.fffill();
    vertices.clear();
    edges.clear();

    _queue.push(to);
    _prev[to] = from;
    _depth[to] = 0;

    while (!_queue.isEmpty())
    {
        _poller.step();
        int y = _queue.pop();
        // Vertices leave the queue by increasing depth.
        if (shorter_than > 0 && _depth[y] + 1 >= shorter_than)
            return false;
        const Vertex& vertex = _graph.getVertexAndBuild(y);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int z = vertex.neiVertex(i);
            if (_prev[z] >= 0)
                continue;
            _prev[z] = y;
            _depth[z] = _depth[y] + 1;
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
