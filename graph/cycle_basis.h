// CycleBasis: the smallest set of smallest rings of a graph as edge lists,
// one biconnected component at a time; SimpleCycleBasis does one component,
// minimising through AuxiliaryGraph, the doubled graph searched by
// AuxPathFinder.
#pragma once

#include <cstdint>
#include <memory>

#include "base/array.h"
#include "base/exception.h"
#include "base/obj_array.h"
#include "base/queue.h"
#include "base/red_black_tree.h"
#include "base/reusable_variables_pool.h"
#include "graph/graph.h"

// A scratch object `name` of type T for one call: the declaration's pooled
// one when `large` is false, so that small graphs reuse its tables; a fresh
// one, freed when the scope ends, for a large graph, whose tables the pool
// would otherwise keep after the call. Cleared either way.
#define RING_SCRATCH(T, name, large)                                                                                   \
    POOLED_LOCAL_RAW(T, _pooled_##name);                                                                               \
    std::unique_ptr<T> _own_##name((large) ? new T() : nullptr);                                                       \
    T& name = _own_##name != nullptr ? *_own_##name : _pooled_##name;                                                  \
    name.clear()

namespace tarvic
{

class CancellationPoller;

// Hands the free memory the allocator keeps back to the system: called once
// the scratch of a large graph's rings is freed, which the allocator would
// otherwise keep in the process after the call (tens of megabytes for a
// ring system of tens of thousands of atoms).
void releaseFreedMemory();

// Every order here (edges, adjacency entries, vertices, cycles) decides which
// of several equally small rings is reported.
class CycleBasis
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "smallest rings");

    CycleBasis();

    // Clears the basis and computes it for the graph; keeps no reference.
    // A ring system whose minimisation would need more than max_table_bytes
    // for its tables raises Error.
    void create(const Graph& graph);

    // Graphs of more vertex and edge slots than this take fresh scratch
    // objects instead of pooled ones (RING_SCRATCH).
    static const int LARGE_GRAPH = 16384;
    static const long long MAX_TABLE_BYTES = 256LL << 20;
    long long max_table_bytes;

    int getCyclesCount() const;
    // Edge indices of the graph, in walk order.
    const Array<int>& getCycle(int idx) const;
    bool containsVertex(int vertex) const;

    void clear();

private:
    ObjArray<Array<int>> _cycles;
    RedBlackSet<int> _cycle_vertices;
};

// One component, numbered densely from 0 without free slots (its working
// copy then carries the same numbers).
class SimpleCycleBasis
{
public:
    // max_table_bytes bounds the minimisation's tables: the cycles of the
    // spanning tree and the rows of the cycles it may replace.
    SimpleCycleBasis(const Graph& graph, long long max_table_bytes);

    void create();

    int getCyclesCount() const;
    const Array<int>& getCycle(int idx) const;

private:
    void _prepareSubgraph(Graph& subgraph);
    static void _closeTreeCycle(const Graph& working, const Array<int>& parent_edges, const Array<int>& depths, int v,
                                int w, int e, Array<int>& upper_path, Array<int>& cycle);
    void _createEdgeIndexMap();
    void _minimize(int start);
    void _checkTables(long long bytes, const char* what) const;
    void _fillRows(int start);
    void _setRow(uint64_t* row, const Array<int>& cycle, int from);
    void _constructKernelVector(Array<uint64_t>& u, int i);
    void _reduceRow(int i, const Array<int>& cycle);
    bool _isKernelOrthogonal(const Array<bool>& u) const;
    void _addRingColumns(const Array<int>& cycle);
    // The flags of a kernel vector and the searches' arrays, kept over the
    // cycles of one minimisation.
    struct SearchScratch
    {
        Array<bool> u;
        Array<int> best;
        Array<int> best_path;
        Array<int> candidate;
        Array<int> path_vertices;
        Array<char> searched;
        void clear();
    };
    void _findShortestOddCycle(SearchScratch& search, int length, bool bounded, CancellationPoller& poller);
    void _minimizeExactly(int from, const ObjArray<Array<int>>& first_rings, SearchScratch& search,
                          CancellationPoller& poller);
    void _constructExactKernelVector(Array<bool>& u, int i);
    int _reduceExactRow(int i, const Array<int>& cycle);

    ObjArray<Array<int>> _cycles;
    RedBlackMap<int, int> _edge_positions;
    const Graph& _graph;
    Array<int> _edge_list;
    // Per cycle of the spanning tree, the length of the two whole tree paths
    // to the root and its edge: the bound of its ring's search, kept from
    // when the cycles were those walks, so that the rings found stay the
    // same.
    Array<int> _walk_lengths;
    bool _minimized;
    long long _max_table_bytes;

    // The cycle-edge incidence of the minimisation, over the columns of the
    // first _columns edges of _edge_list (one per cycle; the later columns
    // are never read). Rows of the cycles before the minimised ones never
    // change: each is the list of its columns (_sparse_columns from
    // _sparse_starts[i] to _sparse_starts[i + 1]); it holds its own column,
    // no later one before _start, and may hold earlier ones (those rows are
    // listed in _early_rows). In the first pass the rows of the minimised
    // cycles are bit rows of _words words each in _dense_rows; column 0 of
    // such a row keeps the value of the cycle first found (_first_column).
    // The columns of the rings that pass has kept are listed as well
    // (_ring_columns, _ring_starts), to check its kernel vectors against.
    int _columns;
    int _words;
    int _start;
    Array<int> _sparse_columns;
    Array<int> _sparse_starts;
    Array<int> _early_rows;
    Array<uint64_t> _dense_rows;
    Array<char> _first_column;
    Array<int> _ring_columns;
    Array<int> _ring_starts;

    // The exact pass reuses _dense_rows for rows of _tail_words words over
    // the columns from _start on (bit b is column _start + b): each row is
    // its cycle's plus first-phase rows, so that it has no column before
    // _start, plus earlier such rows, so that it holds none of their pivots
    // (_pivots, its lowest bit; a row's own column for the exact rings).
    // _kernel_tail and _row_head are scratch for the kernel vector's columns
    // from _start on and for the first-phase columns of a row being reduced.
    int _tail_words;
    Array<int> _pivots;
    Array<uint64_t> _kernel_tail;
    Array<char> _row_head;
};

// Two copies of every requested base vertex; an edge whose kernel flag is
// set joins opposite copies, any other edge the same copies. Built only as
// far as it is searched.
class AuxiliaryGraph : public Graph
{
public:
    AuxiliaryGraph(const Graph& graph, Array<bool>& u, RedBlackMap<int, int>& edge_positions);
    ~AuxiliaryGraph() override;

    int auxVertex0(int vertex);
    int auxVertex1(int vertex);
    const Vertex& getVertexAndBuild(int vertex);
    int edge(int aux_edge) const;

private:
    int _auxVertex(RedBlackMap<int, int>& copies, int vertex);
    void _addAuxEdge(int beg, int end, int base_edge);

    RedBlackMap<int, int> _vertices0;
    RedBlackMap<int, int> _vertices1;
    RedBlackMap<int, int> _base_vertices;
    RedBlackMap<int, int> _base_edges;
    const Graph& _graph;
    Array<bool>& _u;
    RedBlackMap<int, int>& _edge_positions;
};

// Breadth-first search from `to` over the auxiliary graph, building it on
// the way; the length bounds the number of auxiliary vertices.
class AuxPathFinder
{
public:
    // Every vertex taken from the queue is a step of the poller.
    AuxPathFinder(AuxiliaryGraph& graph, int length, CancellationPoller& poller);

    // With shorter_than > 0 only a path of fewer edges is looked for: the
    // search stops (returning false) once none can be found. The part of
    // the auxiliary graph it builds then differs, and with it which of
    // several equally short paths later searches meet first.
    bool find(Array<int>& vertices, Array<int>& edges, int from, int to, int shorter_than = 0);

private:
    Queue<int> _queue;
    Array<int> _prev;
    Array<int> _depth;
    AuxiliaryGraph& _graph;
    CancellationPoller& _poller;
};

} // namespace tarvic
