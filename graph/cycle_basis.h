// CycleBasis: the smallest set of smallest rings of a graph as edge lists,
// one biconnected component at a time; SimpleCycleBasis does one component,
// minimising through AuxiliaryGraph, the doubled graph searched by
// AuxPathFinder.
#pragma once

#include "base/array.h"
#include "base/obj_array.h"
#include "base/queue.h"
#include "base/red_black_tree.h"
#include "graph/graph.h"

namespace tarvic
{

// Every order here (edges, adjacency entries, vertices, cycles) decides which
// of several equally small rings is reported.
class CycleBasis
{
public:
    CycleBasis();

    // Clears the basis and computes it for the graph; keeps no reference.
    void create(const Graph& graph);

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
    explicit SimpleCycleBasis(const Graph& graph);

    void create();

    int getCyclesCount() const;
    const Array<int>& getCycle(int idx) const;

private:
    void _prepareSubgraph(Graph& subgraph);
    int _getParentVertex(const Graph& tree, int vertex);
    void _createEdgeIndexMap();
    void _minimize(int start);
    void _getCycleEdgeIncidenceMatrix(ObjArray<Array<bool>>& matrix);
    void _refreshRow(Array<bool>& row, const Array<int>& cycle, int from);
    void constructKernelVector(Array<bool>& u, ObjArray<Array<bool>>& a, int i);
    int _getEdgeIndex(int edge) const;

    ObjArray<Array<int>> _cycles;
    RedBlackMap<int, int> _tree_vertices;
    RedBlackMap<int, int> _working_vertices;
    RedBlackMap<int, int> _edge_positions;
    const Graph& _graph;
    Array<int> _edge_list;
    bool _minimized;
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
    AuxPathFinder(AuxiliaryGraph& graph, int length);

    bool find(Array<int>& vertices, Array<int>& edges, int from, int to);

private:
    Queue<int> _queue;
    Array<int> _prev;
    AuxiliaryGraph& _graph;
};

} // namespace tarvic
