// Graph: the undirected simple graph under every molecule, query and working
// graph, with stable slot indices and neighbours in the order their edges were
// added; also its vertex, edge and adjacency-entry types and range objects.
#pragma once

#include "base/array.h"
#include "base/auto_iterator.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/list.h"
#include "base/non_copyable.h"
#include "base/obj_array.h"
#include "base/pool.h"

namespace tarvic
{

class CycleBasis;
class Filter;
class Graph;
class Vertex;

// An edge in the orientation it was added with (or swapped to later).
struct Edge
{
    int beg;
    int end;

    // The end that is not v; -1 when v is no end (beg is tested first).
    int findOtherEnd(int v) const
    {
        if (v == beg)
            return end;
        if (v == end)
            return beg;
        return -1;
    }
};

// One adjacency entry: the neighbour and the edge leading to it.
struct VertexEdge
{
    VertexEdge()
    {
    }
    VertexEdge(int vertex_idx, int edge_idx) : vertex(vertex_idx), edge(edge_idx)
    {
    }

    int vertex;
    int edge;
};

class VertexIter : public AutoIterator
{
public:
    VertexIter(const Graph& owner, int idx) : AutoIterator(idx), _owner(owner)
    {
    }
    VertexIter& operator++();

private:
    const Graph& _owner;
};

class VerticesAuto
{
public:
    explicit VerticesAuto(const Graph& owner) : _owner(owner)
    {
    }
    VertexIter begin();
    VertexIter end();

private:
    const Graph& _owner;
};

class EdgeIter : public AutoIterator
{
public:
    EdgeIter(const Graph& owner, int idx) : AutoIterator(idx), _owner(owner)
    {
    }
    EdgeIter& operator++();

private:
    const Graph& _owner;
};

class EdgesAuto
{
public:
    explicit EdgesAuto(const Graph& owner) : _owner(owner)
    {
    }
    EdgeIter begin();
    EdgeIter end();

private:
    const Graph& _owner;
};

// Walks adjacency slots of one vertex; the body reads neiVertex/neiEdge.
class NeighborIter : public AutoIterator
{
public:
    NeighborIter(const Vertex& owner, int idx) : AutoIterator(idx), _owner(owner)
    {
    }
    NeighborIter& operator++();

private:
    const Vertex& _owner;
};

class NeighborsAuto
{
public:
    explicit NeighborsAuto(const Vertex& owner) : _owner(owner)
    {
    }
    NeighborIter begin();
    NeighborIter end();

private:
    const Vertex& _owner;
};

// A vertex is its adjacency list, whose nodes live in the graph's shared
// node pool; the list's destructor gives the nodes back.
class Vertex
{
public:
    explicit Vertex(Pool<List<VertexEdge>::Elem>& nodes) : _adjacency(nodes)
    {
    }

    int neiBegin() const
    {
        return _adjacency.begin();
    }
    int neiNext(int i) const
    {
        return _adjacency.next(i);
    }
    int neiEnd() const
    {
        return _adjacency.end();
    }
    int neiVertex(int i) const
    {
        return _adjacency[i].vertex;
    }
    int neiEdge(int i) const
    {
        return _adjacency[i].edge;
    }
    int degree() const
    {
        return _adjacency.size();
    }

    int findNeiVertex(int idx) const;
    int findNeiEdge(int idx) const;

    NeighborsAuto neighbors() const
    {
        return NeighborsAuto(*this);
    }

private:
    friend class Graph;
    List<VertexEdge> _adjacency;
};

class Graph : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "graph");

    Graph();
    virtual ~Graph();

    // Empties the graph; subclasses reset their own data and call this.
    virtual void clear();

    int addVertex();
    int addEdge(int beg, int end);
    void removeEdge(int idx);
    void removeVertex(int idx);
    void removeAllEdges();
    void swapEdgeEnds(int edge_idx);

    const Vertex& getVertex(int idx) const;
    const Edge& getEdge(int idx) const;
    bool hasVertex(int idx) const;
    bool hasEdge(int idx) const;

    int vertexBegin() const;
    int vertexNext(int idx) const;
    int vertexEnd() const;
    int vertexCount() const;

    int edgeBegin() const;
    int edgeNext(int idx) const;
    int edgeEnd() const;
    int edgeCount() const;

    VerticesAuto vertices() const
    {
        return VerticesAuto(*this);
    }
    EdgesAuto edges() const
    {
        return EdgesAuto(*this);
    }

    int findEdgeIndex(int beg, int end) const;
    bool haveEdge(int beg, int end) const;
    int getEdgeEnd(int beg, int edge) const;

    // Breadth-first from `where`; the path lists edges from the `from` end.
    bool findPath(int from, int where, Array<int>& path_out) const;

    // Filter codes here: 0 keeps value == filter_value, 1 keeps value !=
    // filter_value, anything else keeps all (not the kinds of Filter).
    static void filterVertices(const Graph& graph, const int* filter, int filter_type, int filter_value, Array<int>& result);
    static void filterEdges(const Graph& graph, const int* filter, int filter_type, int filter_value, Array<int>& result);

    // Copies (the target is this graph, the source `other`; null mapping
    // arguments are replaced by scratch arrays).
    void makeSubgraph(const Graph& other, const Array<int>& vertices, Array<int>* vertex_mapping);
    void makeSubgraph(const Graph& other, const Array<int>& vertices, Array<int>* vertex_mapping, const Array<int>* edges,
                      Array<int>* edge_mapping);
    void makeSubgraph(const Graph& other, const Filter& filter, Array<int>* vertices_out, Array<int>* vertex_mapping);
    void cloneGraph(const Graph& other, Array<int>* vertex_mapping);
    void mergeWith(const Graph& other, Array<int>* vertex_mapping);
    void makeEdgeSubgraph(const Graph& other, const Array<int>& vertices, const Array<int>& edges, Array<int>* vertex_mapping,
                          Array<int>* edge_mapping);
    void buildEdgeMapping(const Graph& other, const Array<int>& vertex_mapping, Array<int>* edge_mapping) const;
    static int findMappedEdge(const Graph& graph, const Graph& mapped_graph, int edge_idx, const int* mapping);
    // The edges whose two ends have a mapping entry of 0 or more, in
    // ascending index; vertices lists every such vertex (a repeat is
    // harmless). Walks the listed vertices' edges when they are few, so
    // that a small part of a large graph costs its own size.
    static void collectEdgesAmong(const Graph& graph, const Array<int>& vertices, const Array<int>& mapping,
                                  Array<int>& edges);

    void _mergeWithSubgraph(const Graph& other, const Array<int>& vertices, const Array<int>* edges, Array<int>* vertex_mapping,
                            Array<int>* edge_mapping);
    void _cloneGraph_KeepIndices(const Graph& other);

    // Cached topology, rings and components: each query computes its cache
    // when an edit has made it stale, so none of them is const.

    // 1 for an edge on a cycle (ring), 2 for any other edge (chain).
    int getEdgeTopology(int idx);
    bool vertexInRing(int idx);
    // For readers installing stored ring flags: grows the table (new entries
    // -1) without validating it; validateEdgeTopologies then makes the
    // installed values stand until the next edit.
    void setEdgeTopology(int idx, int topology);
    void validateEdgeTopologies();

    // Over the smallest set of smallest rings; 0 for what no ring touches.
    int vertexSmallestRingSize(int idx);
    int edgeSmallestRingSize(int idx);
    int vertexCountSSSR(int idx);
    // The number of relevant rings through the vertex (RelevantRings): the
    // rings of the smallest set and every ring of a size of theirs that could
    // replace one, a count free of the vertex order; computed on first use.
    int vertexCountRelevantRings(int idx);
    int sssrCount();
    List<int>& sssrVertices(int idx);
    List<int>& sssrEdges(int idx);

    // Components are numbered by their lowest vertex; free vertex slots hold
    // -1 in the decomposition.
    int countComponents();
    int vertexComponent(int v_idx);
    int countComponentVertices(int comp_idx);
    int countComponentEdges(int comp_idx);
    const Array<int>& getDecomposition();

    static bool isConnected(Graph& graph);
    static bool isTree(Graph& graph);
    // Vertices minus edges is 1 and no degree exceeds 2; connectivity is not
    // tested.
    static bool isChain_AssumingConnected(const Graph& graph);

protected:
    // Visit state of findPath: 0 unseen, 1 queued, 2 expanded.
    struct BfsState
    {
        int state;
        int parent_vertex;
        int parent_edge;
    };

    void _markCachesStale();
    void _appendAdjacency(int beg, int end, int edge_idx);

    void _calculateTopology();
    void _calculateSSSR();
    void _calculateSSSRInit();
    void _calculateSSSRByCycleBasis(CycleBasis& basis);
    void _calculateSSSRAddEdgesAndVertices(const Array<int>& cycle, List<int>& edges, List<int>& vertices);
    void _calculateComponents();

    AutoPtr<Pool<List<VertexEdge>::Elem>> _adjacency_nodes;
    AutoPtr<ObjPool<Vertex>> _vertex_pool;
    Pool<Edge> _edge_pool;

    // Lazily computed caches over the graph, stale after every edit.
    Array<int> _edge_topology;
    bool _topology_valid;

    Array<int> _vertex_min_ring;
    Array<int> _edge_min_ring;
    Array<int> _vertex_ring_count;
    AutoPtr<Pool<List<int>::Elem>> _ring_nodes;
    ObjArray<List<int>> _ring_vertices;
    ObjArray<List<int>> _ring_edges;
    bool _rings_valid;
    Array<int> _vertex_relevant_count;
    bool _relevant_valid;

    Array<int> _vertex_component;
    Array<int> _component_vertex_counts;
    Array<int> _component_edge_counts;
    bool _components_valid;
    int _component_count;
};

} // namespace tarvic
