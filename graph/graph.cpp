// Graph storage, editing, lookups, breadth-first paths and index filters.
#include "graph/graph.h"

#include <algorithm>

#include "base/reusable_variables_pool.h"
#include "graph/cycle_basis.h"
#include "graph/filter.h"
#include "graph/graph_decomposer.h"
#include "graph/relevant_rings.h"
#include "graph/spanning_tree.h"

namespace tarvic
{

// Keeps a graph as a pool of vertices and a pool of edges, where each edge also has an entry in
// the adjacency lists of both its ends. Adding or removing vertices and edges keeps the two sides
// in step and drops the validity flags of the tables derived from them. Edge topology, rings and
// components are computed for the whole graph on the first question and answered from those tables
// until an edit makes them stale. Subgraph copies and merges translate source indices through a
// vertex mapping and add through addVertex and addEdge, while _cloneGraph_KeepIndices fills the
// slots itself to reproduce the source's numbering.
VertexIter& VertexIter::operator++()
{
    _idx = _owner.vertexNext(_idx);
    return *this;
}

VertexIter VerticesAuto::begin()
{
    return VertexIter(_owner, _owner.vertexBegin());
}
VertexIter VerticesAuto::end()
{
    return VertexIter(_owner, _owner.vertexEnd());
}

EdgeIter& EdgeIter::operator++()
{
    _idx = _owner.edgeNext(_idx);
    return *this;
}

EdgeIter EdgesAuto::begin()
{
    return EdgeIter(_owner, _owner.edgeBegin());
}
EdgeIter EdgesAuto::end()
{
    return EdgeIter(_owner, _owner.edgeEnd());
}

NeighborIter& NeighborIter::operator++()
{
    _idx = _owner.neiNext(_idx);
    return *this;
}

NeighborIter NeighborsAuto::begin()
{
    return NeighborIter(_owner, _owner.neiBegin());
}
NeighborIter NeighborsAuto::end()
{
    return NeighborIter(_owner, _owner.neiEnd());
}

// Returns a position in the adjacency list, to be used with neiVertex or neiEdge, and not an edge
// index; -1 when idx is no neighbour.
int Vertex::findNeiVertex(int idx) const
{
    for (int i = neiBegin(); i != neiEnd(); i = neiNext(i))
        if (_adjacency[i].vertex == idx)
            return i;
    return -1;
}

// removeEdge relies on this position to take the entry of a dying edge out of each end's list.
int Vertex::findNeiEdge(int idx) const
{
    for (int i = neiBegin(); i != neiEnd(); i = neiNext(i))
        if (_adjacency[i].edge == idx)
            return i;
    return -1;
}

Graph::Graph()
    : _adjacency_nodes(new Pool<List<VertexEdge>::Elem>()), _vertex_pool(new ObjPool<Vertex>()), _topology_valid(false),
      _rings_valid(false), _relevant_valid(false), _components_valid(false), _component_count(0)
{
}

Graph::~Graph()
{
    // Vertices give their adjacency nodes back, so they go before the node
    // pool; likewise the ring lists before their pool.
    _vertex_pool.free();
    _adjacency_nodes.free();
    // The ring node pool is made by the first ring computation, so a graph never asked about rings
    // has none to free.
    if (_ring_nodes.get() != nullptr)
    {
        _ring_vertices.clear();
        _ring_edges.clear();
        _ring_nodes.free();
    }
}

// Only flags drop here; the tables keep their old contents until a query recomputes them, so read
// them through the getters. _relevant_valid is left alone because the next ring computation clears
// it.
void Graph::_markCachesStale()
{
    _topology_valid = false;
    _rings_valid = false;
    _components_valid = false;
}

void Graph::clear()
{
    _vertex_pool->clear();
    _edge_pool.clear();
    _markCachesStale();
}

// The ring and component tables are indexed by vertex and would lack the
// new vertex; the edge topology does not change.
int Graph::addVertex()
{
    // All adjacency lists draw their nodes from this one shared pool, which therefore has to
    // outlive every vertex.
    int idx = _vertex_pool->add(_adjacency_nodes.ref());
    _rings_valid = false;
    _components_valid = false;
    return idx;
}

// Appends the entries of a new edge, to beg's list first; a failure takes
// back what was appended, so the lists stay as they were.
void Graph::_appendAdjacency(int beg, int end, int edge_idx)
{
    List<VertexEdge>& beg_list = _vertex_pool->at(beg)._adjacency;
    List<VertexEdge>& end_list = _vertex_pool->at(end)._adjacency;
    int beg_node = beg_list.add(VertexEdge(end, edge_idx));
    try
    {
        end_list.add(VertexEdge(beg, edge_idx));
    }
    catch (...)
    {
        beg_list.remove(beg_node);
        throw;
    }
}

// Returns the slot of the new edge. Loops and parallel edges are refused, which is what lets
// findEdgeIndex answer with a single edge for a pair of vertices.
int Graph::addEdge(int beg, int end)
{
    if (beg == end)
        throw Error("can't have loop-edge on vertex %d", beg);
    // Validate both ends before anything changes.
    getVertex(beg);
    getVertex(end);
    // Looking from beg alone is enough, because an edge is listed at both of its ends.
    if (findEdgeIndex(beg, end) != -1)
        throw Error("already have edge between vertices %d and %d", beg, end);

    int idx = _edge_pool.add();
    try
    {
        _appendAdjacency(beg, end, idx);
    }
    catch (...)
    {
        // Gives the slot back when the lists could not be extended; otherwise the pool would hold
        // an edge that no vertex knows of.
        _edge_pool.remove(idx);
        throw;
    }
    Edge& edge = _edge_pool[idx];
    edge.beg = beg;
    edge.end = end;
    _markCachesStale();
    return idx;
}

void Graph::removeEdge(int idx)
{
    // Taken as a copy, since the slot is released on the next line while both ends are still
    // needed to find the adjacency entries.
    const Edge edge = _edge_pool.at(idx);
    _edge_pool.remove(idx);

    Vertex& beg = _vertex_pool->at(edge.beg);
    beg._adjacency.remove(beg.findNeiEdge(idx));
    Vertex& end = _vertex_pool->at(edge.end);
    end._adjacency.remove(end.findNeiEdge(idx));
    _markCachesStale();
}

void Graph::removeVertex(int idx)
{
    const Vertex& vertex = getVertex(idx);

    // Freed edge slots are reused newest first, so the next addEdge gets the
    // last edge of this vertex's adjacency order.
    POOLED_LOCAL(Array<int>, edges);
    // The edges are gathered first because removeEdge deletes entries from the very list walked
    // here.
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        edges.push(vertex.neiEdge(i));
    for (int i = 0; i < edges.size(); i++)
        removeEdge(edges[i]);

    _vertex_pool->remove(idx);
    _markCachesStale();
}

// Empties whole lists instead of calling removeEdge, which would search two adjacency lists per
// edge. Vertices keep their indices.
void Graph::removeAllEdges()
{
    for (int i = vertexBegin(); i != vertexEnd(); i = vertexNext(i))
        _vertex_pool->at(i)._adjacency.clear();
    _edge_pool.clear();
    _markCachesStale();
}

// Adjacency entries name the neighbour and the edge but no direction, so swapping the two fields
// of the edge record is enough and the caches keep their state.
void Graph::swapEdgeEnds(int edge_idx)
{
    Edge& edge = _edge_pool.at(edge_idx);
    int tmp = edge.beg;
    edge.beg = edge.end;
    edge.end = tmp;
}

const Vertex& Graph::getVertex(int idx) const
{
    const ObjPool<Vertex>& pool = _vertex_pool.ref();
    return pool[idx];
}

const Edge& Graph::getEdge(int idx) const
{
    return _edge_pool[idx];
}

bool Graph::hasVertex(int idx) const
{
    return _vertex_pool->hasElement(idx);
}
bool Graph::hasEdge(int idx) const
{
    return _edge_pool.hasElement(idx);
}

// Indices are pool slots and may have gaps after removals. Walk them with vertexNext, and size a
// table indexed by vertex with vertexEnd, not vertexCount; the edge functions below follow the
// same rule.
int Graph::vertexBegin() const
{
    return _vertex_pool->begin();
}
int Graph::vertexNext(int idx) const
{
    return _vertex_pool->next(idx);
}
int Graph::vertexEnd() const
{
    return _vertex_pool->end();
}
int Graph::vertexCount() const
{
    return _vertex_pool->size();
}

int Graph::edgeBegin() const
{
    return _edge_pool.begin();
}
int Graph::edgeNext(int idx) const
{
    return _edge_pool.next(idx);
}
int Graph::edgeEnd() const
{
    return _edge_pool.end();
}
int Graph::edgeCount() const
{
    return _edge_pool.size();
}

// Scans the list of beg only, so the cost is the degree of beg; pass the vertex with fewer
// neighbours first where that matters. Returns -1 when the two are not joined.
int Graph::findEdgeIndex(int beg, int end) const
{
    const Vertex& vertex = getVertex(beg);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        if (vertex.neiVertex(i) == end)
            return vertex.neiEdge(i);
    return -1;
}

bool Graph::haveEdge(int beg, int end) const
{
    return findEdgeIndex(beg, end) != -1;
}

int Graph::getEdgeEnd(int beg, int edge) const
{
    return getEdge(edge).findOtherEnd(beg);
}

// Breadth-first search run backwards, from where towards from, so that parent links lead to where
// and the path reads out in travel order without a reversal. With edges e0 = 0-1 and e1 = 1-2,
// findPath(0, 2) reaches 1 through e1 and 0 through e0, then outputs e0, e1. The path has the
// fewest possible edges; it is empty with a true result when both ends are equal, and empty with
// false when they are not connected.
bool Graph::findPath(int from, int where, Array<int>& path_out) const
{
    path_out.clear();

    POOLED_LOCAL(Array<int>, queue);
    POOLED_LOCAL(Array<BfsState>, states);
    // A vertex is queued at most once, as its state leaves 0 at that moment, so this capacity
    // covers the whole search.
    queue.reserve(vertexCount() + 1);
    states.clear_resize(vertexEnd());
    states.zerofill();

    queue.push(where);
    // State 0 is unseen, 1 queued and 2 expanded; the search itself only asks whether a vertex is
    // still 0.
    states[where].state = 1;

    bool found = false;
    for (int head = 0; head < queue.size(); head++)
    {
        int current = queue[head];
        if (current == from)
        {
            found = true;
            break;
        }
        states[current].state = 2;
        const Vertex& vertex = getVertex(current);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int nei = vertex.neiVertex(i);
            if (states[nei].state != 0)
                continue;
            queue.push(nei);
            BfsState& state = states[nei];
            state.state = 1;
            state.parent_vertex = current;
            state.parent_edge = vertex.neiEdge(i);
        }
    }
    if (!found)
        return false;

    for (int current = from; current != where; current = states[current].parent_vertex)
        path_out.push(states[current].parent_edge);
    return true;
}

// A null filter passes everything, and so does a type other than 0 (equal) or 1 (different). These
// codes are not those of the Filter class, where EQ is 1 and NEQ is 2, so the two must not be
// mixed.
static bool passesIndexFilter(const int* filter, int filter_type, int filter_value, int idx)
{
    if (filter == nullptr)
        return true;
    if (filter_type == 0)
        return filter[idx] == filter_value;
    if (filter_type == 1)
        return filter[idx] != filter_value;
    return true;
}

void Graph::filterVertices(const Graph& graph, const int* filter, int filter_type, int filter_value, Array<int>& result)
{
    result.clear();
    for (int i = graph.vertexBegin(); i != graph.vertexEnd(); i = graph.vertexNext(i))
        if (passesIndexFilter(filter, filter_type, filter_value, i))
            result.push(i);
}

void Graph::filterEdges(const Graph& graph, const int* filter, int filter_type, int filter_value, Array<int>& result)
{
    result.clear();
    for (int i = graph.edgeBegin(); i != graph.edgeEnd(); i = graph.edgeNext(i))
        if (passesIndexFilter(filter, filter_type, filter_value, i))
            result.push(i);
}

// Copies. The orders below fix the target's indices and neighbour orders,
// which canonical outputs read.

void Graph::makeSubgraph(const Graph& other, const Array<int>& vertices, Array<int>* vertex_mapping)
{
    clear();
    // The null edge list asks for every edge of the source that has both ends among the vertices.
    _mergeWithSubgraph(other, vertices, nullptr, vertex_mapping, nullptr);
}

// With an edge list, exactly those edges are copied, in list order, and each must have both ends
// among vertices. A null list behaves like the shorter overload but can still report the edge
// mapping.
void Graph::makeSubgraph(const Graph& other, const Array<int>& vertices, Array<int>* vertex_mapping, const Array<int>* edges,
                         Array<int>* edge_mapping)
{
    clear();
    _mergeWithSubgraph(other, vertices, edges, vertex_mapping, edge_mapping);
}

// The selected source indices go to vertices_out when the caller wants them, otherwise to a
// scratch list that lives only for this call.
void Graph::makeSubgraph(const Graph& other, const Filter& filter, Array<int>* vertices_out, Array<int>* vertex_mapping)
{
    POOLED_LOCAL(Array<int>, vertices);
    Array<int>& list = vertices_out != nullptr ? *vertices_out : vertices;
    filter.collectGraphVertices(other, list);
    makeSubgraph(other, list, vertex_mapping);
}

static void listAllVertices(const Graph& graph, Array<int>& list)
{
    list.clear();
    for (int i = graph.vertexBegin(); i != graph.vertexEnd(); i = graph.vertexNext(i))
        list.push(i);
}

// Free slots of the source are not reproduced, so a vertex may get another index here; use
// vertex_mapping to follow it, or _cloneGraph_KeepIndices where indices must stay.
void Graph::cloneGraph(const Graph& other, Array<int>* vertex_mapping)
{
    POOLED_LOCAL(Array<int>, vertices);
    listAllVertices(other, vertices);
    makeSubgraph(other, vertices, vertex_mapping);
}

// Unlike cloneGraph this does not clear first: the copy lands beside what the graph already holds,
// and vertex_mapping gives the new indices.
void Graph::mergeWith(const Graph& other, Array<int>* vertex_mapping)
{
    POOLED_LOCAL(Array<int>, vertices);
    listAllVertices(other, vertices);
    _mergeWithSubgraph(other, vertices, nullptr, vertex_mapping, nullptr);
}

// Adds all vertices before any edge, since edge ends are translated through the finished mapping.
// If source vertices 4 and 7 land in slots 0 and 1, mapping[4] is 0, mapping[7] is 1, and a source
// edge 4-7 is added as 0-1. Both mappings are indexed by source index and hold -1 for whatever was
// not copied.
void Graph::_mergeWithSubgraph(const Graph& other, const Array<int>& vertices, const Array<int>* edges, Array<int>* vertex_mapping,
                               Array<int>* edge_mapping)
{
    POOLED_LOCAL(Array<int>, tmp_mapping);
    Array<int>& mapping = vertex_mapping != nullptr ? *vertex_mapping : tmp_mapping;
    mapping.clear_resize(other.vertexEnd());
    mapping.fffill();
    if (edge_mapping != nullptr)
    {
        edge_mapping->clear_resize(other.edgeEnd());
        edge_mapping->fffill();
    }

    for (int i = 0; i < vertices.size(); i++)
    {
        int v = vertices[i];
        // An entry other than -1 means this vertex was already copied, so the mapping doubles as
        // the test for repeats.
        if (mapping[v] != -1)
            throw Error("makeSubgraph(): repeated vertex #%d", v);
        mapping[v] = addVertex();
    }

    if (edges != nullptr)
    {
        for (int i = 0; i < edges->size(); i++)
        {
            int e = edges->at(i);
            const Edge& edge = other.getEdge(e);
            int beg = mapping[edge.beg];
            int end = mapping[edge.end];
            // Checked here so that the error names the source edge, which addEdge does not know.
            if (beg == -1 || end == -1)
                throw Error("_mergeWithSubgraph: edge %d maps to (%d, %d)", e, beg, end);
            int idx = addEdge(beg, end);
            if (edge_mapping != nullptr)
                edge_mapping->at(e) = idx;
        }
        return;
    }

    POOLED_LOCAL(Array<int>, inner);
    // The edges are listed completely before the first one is added, in ascending source index,
    // which fixes the order of the new edges and neighbours.
    collectEdgesAmong(other, vertices, mapping, inner);
    for (int i = 0; i < inner.size(); i++)
    {
        int e = inner[i];
        const Edge& edge = other.getEdge(e);
        int idx = addEdge(mapping[edge.beg], mapping[edge.end]);
        if (edge_mapping != nullptr)
            edge_mapping->at(e) = idx;
    }
}

// Lists the edges with both ends mapped, either by scanning all edges or by walking the neighbours
// of the listed vertices. Both routes give ascending edge indices, so the choice never shows in
// the result. The lists must agree: the full scan looks at mapping alone, while the walk also
// depends on vertices.
void Graph::collectEdgesAmong(const Graph& graph, const Array<int>& vertices, const Array<int>& mapping, Array<int>& edges)
{
    // The mapping may be shorter than the graph's index range; a vertex beyond its end counts as
    // unmapped.
    auto mapped = [&](int v) { return v < mapping.size() && mapping[v] >= 0; };
    edges.clear();
    // The walk sorts what it finds: worth it only below a share of the graph.
    if (vertices.size() * 8 >= graph.vertexCount())
    {
        // With 40 vertices in the graph, 5 listed ones give 5 * 8 = 40 and take this scan, while 4
        // give 32 and take the walk below.
        for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
        {
            const Edge& edge = graph.getEdge(e);
            if (mapped(edge.beg) && mapped(edge.end))
                edges.push(e);
        }
        return;
    }
    for (int i = 0; i < vertices.size(); i++)
    {
        int v = vertices[i];
        if (!mapped(v))
            continue;
        const Vertex& vertex = graph.getVertex(v);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int e = vertex.neiEdge(k);
            // Each edge once, from its begin vertex.
            if (graph.getEdge(e).beg == v && mapped(vertex.neiVertex(k)))
                edges.push(e);
        }
    }
    // The walk finds edges in vertex order; sorting restores the order of the full scan, on which
    // the target's indices depend.
    std::sort(edges.ptr(), edges.ptr() + edges.size());
    // Compacts the sorted list in place, dropping repeats that arise when a vertex is listed
    // twice: 3, 3, 5 becomes 3, 5 with kept at 2.
    int kept = 0;
    for (int i = 0; i < edges.size(); i++)
        if (kept == 0 || edges[kept - 1] != edges[i])
            edges[kept++] = edges[i];
    edges.resize(kept);
}

// Copies the listed edges and no others, so two listed vertices can stay unjoined here although
// the source joins them.
void Graph::makeEdgeSubgraph(const Graph& other, const Array<int>& vertices, const Array<int>& edges, Array<int>* vertex_mapping,
                             Array<int>* edge_mapping)
{
    // Every entry of both mappings starts at -1, free source slots and unlisted
    // edges included, so a mapping never holds stale values.
    POOLED_LOCAL(Array<int>, tmp_mapping);
    Array<int>& mapping = vertex_mapping != nullptr ? *vertex_mapping : tmp_mapping;
    mapping.clear_resize(other.vertexEnd());
    mapping.fffill();
    if (edge_mapping != nullptr)
    {
        edge_mapping->clear_resize(other.edgeEnd());
        edge_mapping->fffill();
    }

    clear();

    for (int i = 0; i < vertices.size(); i++)
    {
        int v = vertices[i];
        if (mapping[v] != -1)
            throw Error("makeEdgeSubgraph(): repeated vertex #%d", v);
        mapping[v] = addVertex();
    }

    // An edge with an unlisted end fails inside addEdge.
    for (int i = 0; i < edges.size(); i++)
    {
        const Edge& edge = other.getEdge(edges[i]);
        int idx = addEdge(mapping[edge.beg], mapping[edge.end]);
        if (edge_mapping != nullptr)
            edge_mapping->at(edges[i]) = idx;
    }
}

// Writes only the entries of edges whose ends are both mapped, so the caller must size
// edge_mapping to other's edge range and fill it beforehand. An edge with mapped ends that this
// graph does not join gets -1.
void Graph::buildEdgeMapping(const Graph& other, const Array<int>& vertex_mapping, Array<int>* edge_mapping) const
{
    for (int e = other.edgeBegin(); e != other.edgeEnd(); e = other.edgeNext(e))
    {
        const Edge& edge = other.getEdge(e);
        int beg = vertex_mapping[edge.beg];
        int end = vertex_mapping[edge.end];
        if (beg == -1 || end == -1)
            continue;
        int idx = findEdgeIndex(beg, end);
        if (edge_mapping != nullptr)
            edge_mapping->at(e) = idx;
    }
}

// The result is -1 both when an end is unmapped and when the images are not joined. Only -1 counts
// as unmapped; any other value in mapping is used as a vertex index.
int Graph::findMappedEdge(const Graph& graph, const Graph& mapped_graph, int edge_idx, const int* mapping)
{
    const Edge& edge = graph.getEdge(edge_idx);
    int beg = mapping[edge.beg];
    int end = mapping[edge.end];
    if (beg == -1 || end == -1)
        return -1;
    return mapped_graph.findEdgeIndex(beg, end);
}

// Reproduces the numbering of the source, gaps included, by filling slots from 0 up and then
// freeing those the source does not use. For source vertices 0, 2 and 5 it adds 0 to 5, then
// removes 1 before reaching 2, and 3 and 4 before reaching 5. The target must be empty, and each
// slot handed out is checked, because a single shifted index would misplace everything after it.
void Graph::_cloneGraph_KeepIndices(const Graph& other)
{
    if (vertexCount() > 0 || edgeCount() > 0)
        throw Error("can not _clone_KeepIndices into a non-empty graph");

    int max_vertex = -1;
    // The walk goes upwards, so the last index seen is the highest; -1 remains for an empty source
    // and the filling loop then does nothing.
    for (int i = other.vertexBegin(); i != other.vertexEnd(); i = other.vertexNext(i))
        max_vertex = i;
    int max_edge = -1;
    for (int i = other.edgeBegin(); i != other.edgeEnd(); i = other.edgeNext(i))
        max_edge = i;

    // Take every vertex slot up to the highest one, then free the gaps.
    for (int i = 0; i <= max_vertex; i++)
        if (addVertex() != i)
            throw Error("_clone_KeepIndices: unexpected vertex index");
    int next_free = 0;
    for (int i = other.vertexBegin(); i != other.vertexEnd(); i = other.vertexNext(i))
    {
        for (; next_free < i; next_free++)
            removeVertex(next_free);
        next_free = i + 1;
    }
    if (vertexCount() != other.vertexCount())
        throw Error("_clone_KeepIndices: internal");

    // The same for edge slots, taken straight from the pool.
    for (int i = 0; i <= max_edge; i++)
        if (_edge_pool.add() != i)
            throw Error("_clone_KeepIndices: unexpected edge index");
    next_free = 0;
    for (int i = other.edgeBegin(); i != other.edgeEnd(); i = other.edgeNext(i))
    {
        for (; next_free < i; next_free++)
            _edge_pool.remove(next_free);
        next_free = i + 1;
        const Edge& source = other.getEdge(i);
        Edge& edge = _edge_pool[i];
        edge.beg = source.beg;
        edge.end = source.end;
        // Neighbour lists grow in ascending edge index here, which need not be the order the
        // source has after edits.
        _appendAdjacency(source.beg, source.end, i);
    }
    if (edgeCount() != other.edgeCount())
        throw Error("_clone_KeepIndices: internal");
    // The edges were put in place without addEdge, so the caches have to be marked by hand.
    _markCachesStale();
}

// Topology, ring and component caches.

void Graph::_calculateTopology()
{
    SpanningTree spanning_tree(*this, nullptr, nullptr);
    _edge_topology.clear_resize(edgeEnd());
    // Every edge starts as 2, outside any ring; the spanning tree then overwrites the edges lying
    // on a cycle with 1.
    for (int i = edgeBegin(); i != edgeEnd(); i = edgeNext(i))
        _edge_topology[i] = 2;
    spanning_tree.markAllEdgesInCycles(_edge_topology.ptr(), 1);
    _topology_valid = true;
}

int Graph::getEdgeTopology(int idx)
{
    if (!_topology_valid)
        _calculateTopology();
    return _edge_topology[idx];
}

// A vertex lies on a ring exactly when one of its edges does, so the edge topology is enough and
// no ring search is started. A vertex without edges gives false.
bool Graph::vertexInRing(int idx)
{
    const Vertex& vertex = getVertex(idx);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        if (getEdgeTopology(vertex.neiEdge(i)) == 1)
            return true;
    return false;
}

// Stores a value without making the table valid: unless validateEdgeTopologies is called
// afterwards, the next query recomputes all edges and overwrites it. Growing the table fills
// skipped entries with -1.
void Graph::setEdgeTopology(int idx, int topology)
{
    _edge_topology.expandFill(idx + 1, -1);
    _edge_topology[idx] = topology;
}

// Declares the values given to setEdgeTopology final, so set every edge first. They hold until an
// edge change or clear marks the topology stale; adding a vertex leaves them valid.
void Graph::validateEdgeTopologies()
{
    _topology_valid = true;
}

// Prepares empty tables in which -1 means that no ring has been seen yet, the mark lowerRingSize
// looks for. The node pool is created once and reused by later computations.
void Graph::_calculateSSSRInit()
{
    _vertex_min_ring.clear_resize(vertexEnd());
    _vertex_min_ring.fffill();
    _vertex_ring_count.clear_resize(vertexEnd());
    _vertex_ring_count.zerofill();
    _edge_min_ring.clear_resize(edgeEnd());
    _edge_min_ring.fffill();

    if (_ring_nodes.get() == nullptr)
        _ring_nodes.reset(new Pool<List<int>::Elem>());
    _ring_vertices.clear();
    _ring_edges.clear();
}

// Lists every edge, and each end of every edge but the last unless it is an
// end of the edge before: for a cycle in ring order, every ring vertex once,
// starting with the first edge's beg and end.
void Graph::_calculateSSSRAddEdgesAndVertices(const Array<int>& cycle, List<int>& edges, List<int>& vertices)
{
    int prev_beg = -1, prev_end = -1;
    for (int i = 0; i < cycle.size(); i++)
    {
        const Edge& edge = getEdge(cycle[i]);
        edges.add(cycle[i]);
        // The last edge closes the ring, so both its ends are listed by now: for edges 0-1, 1-2,
        // 2-0 the first gives 0 and 1, the second gives 2.
        if (i == cycle.size() - 1)
            break;
        if (edge.beg != prev_beg && edge.beg != prev_end)
            vertices.add(edge.beg);
        if (edge.end != prev_beg && edge.end != prev_end)
            vertices.add(edge.end);
        prev_beg = edge.beg;
        prev_end = edge.end;
    }
}

static void lowerRingSize(int& entry, int size)
{
    if (entry == -1 || entry > size)
        entry = size;
}

// Turns each basis cycle into a vertex list and an edge list, then updates the tables for its
// members. Where rings of 5 and 6 share an edge, that edge and its two ends get smallest size 5,
// and both ends get a ring count of 2.
void Graph::_calculateSSSRByCycleBasis(CycleBasis& basis)
{
    _calculateSSSRInit();

    for (int i = 0; i < basis.getCyclesCount(); i++)
    {
        const Array<int>& cycle = basis.getCycle(i);
        List<int>& vertices = _ring_vertices.push(_ring_nodes.ref());
        List<int>& edges = _ring_edges.push(_ring_nodes.ref());
        _calculateSSSRAddEdgesAndVertices(cycle, edges, vertices);

        int size = cycle.size();
        for (int j = vertices.begin(); j != vertices.end(); j = vertices.next(j))
        {
            lowerRingSize(_vertex_min_ring[vertices[j]], size);
            _vertex_ring_count[vertices[j]]++;
        }
        for (int j = edges.begin(); j != edges.end(); j = edges.next(j))
            lowerRingSize(_edge_min_ring[edges[j]], size);
    }

    // Replaced only after the last cycle, so that queries report 0 for no ring; a 0 present
    // earlier would pass for the smallest ring and never be raised.
    for (int i = 0; i < _vertex_min_ring.size(); i++)
        if (_vertex_min_ring[i] == -1)
            _vertex_min_ring[i] = 0;
    for (int i = 0; i < _edge_min_ring.size(); i++)
        if (_edge_min_ring[i] == -1)
            _edge_min_ring[i] = 0;
}

void Graph::_calculateSSSR()
{
    // A large graph's basis is freed when the computation ends, not kept by
    // the pool, and the allocator gives what it freed back.
    bool large = vertexEnd() + edgeEnd() > CycleBasis::LARGE_GRAPH;
    {
        RING_SCRATCH(CycleBasis, basis, large);
        basis.create(*this);
        _calculateSSSRByCycleBasis(basis);
    }
    // Placed after the inner block, when the basis is already gone and its memory can be returned.
    if (large)
        releaseFreedMemory();
    _rings_valid = true;
    _relevant_valid = false;
}

// Returns 0 for a vertex in no ring. The first call after an edit computes the rings of the whole
// graph.
int Graph::vertexSmallestRingSize(int idx)
{
    if (!_rings_valid)
        _calculateSSSR();
    return _vertex_min_ring[idx];
}

int Graph::edgeSmallestRingSize(int idx)
{
    if (!_rings_valid)
        _calculateSSSR();
    return _edge_min_ring[idx];
}

int Graph::vertexCountSSSR(int idx)
{
    if (!_rings_valid)
        _calculateSSSR();
    return _vertex_ring_count[idx];
}

// A negative entry means that the first, cheaper count could not settle this vertex. The full
// count then replaces the table for all vertices, so later questions about its neighbours are
// answered directly.
int Graph::vertexCountRelevantRings(int idx)
{
    // This has to come before the _relevant_valid test: after an edit only the ring computation
    // drops that flag, and testing it first could return counts of the graph as it was.
    if (!_rings_valid)
        _calculateSSSR();
    // Ring systems whose rings share bonds are searched only when one of
    // their vertices is asked about.
    if (!_relevant_valid)
    {
        RelevantRings(*this).countAloneRings(_vertex_relevant_count);
        _relevant_valid = true;
    }
    if (_vertex_relevant_count[idx] < 0)
    {
        // Counted aside and kept only when done: a search stopped by a
        // cancel leaves the -1 marks, so the next question counts again.
        Array<int> counts;
        RelevantRings(*this).countRings(counts);
        _vertex_relevant_count.copy(counts);
    }
    return _vertex_relevant_count[idx];
}

int Graph::sssrCount()
{
    if (!_rings_valid)
        _calculateSSSR();
    return _ring_vertices.size();
}

// The list belongs to the cache and is emptied by the next ring computation, so do not hold the
// reference across an edit. The same goes for sssrEdges.
List<int>& Graph::sssrVertices(int idx)
{
    if (!_rings_valid)
        _calculateSSSR();
    return _ring_vertices[idx];
}

List<int>& Graph::sssrEdges(int idx)
{
    if (!_rings_valid)
        _calculateSSSR();
    return _ring_edges[idx];
}

// Copies the results out of the decomposer, which lives only for this call. Free vertex slots keep
// -1 in the component table.
void Graph::_calculateComponents()
{
    GraphDecomposer decomposer(*this);
    int count = decomposer.decompose();

    _vertex_component.clear_resize(vertexEnd());
    _vertex_component.fffill();
    for (int i = vertexBegin(); i != vertexEnd(); i = vertexNext(i))
        _vertex_component[i] = decomposer.getComponent(i);

    _component_count = count;
    _component_vertex_counts.clear_resize(count);
    _component_edge_counts.clear_resize(count);
    for (int i = 0; i < count; i++)
    {
        _component_vertex_counts[i] = decomposer.getComponentVerticesCount(i);
        _component_edge_counts[i] = decomposer.getComponentEdgesCount(i);
    }
    _components_valid = true;
}

int Graph::countComponents()
{
    if (!_components_valid)
        _calculateComponents();
    return _component_count;
}

int Graph::vertexComponent(int v_idx)
{
    if (!_components_valid)
        _calculateComponents();
    return _vertex_component[v_idx];
}

int Graph::countComponentVertices(int comp_idx)
{
    if (!_components_valid)
        _calculateComponents();
    return _component_vertex_counts[comp_idx];
}

int Graph::countComponentEdges(int comp_idx)
{
    if (!_components_valid)
        _calculateComponents();
    return _component_edge_counts[comp_idx];
}

// Gives direct access to the cached table, indexed by vertex slot; it is rewritten when components
// are recomputed after an edit.
const Array<int>& Graph::getDecomposition()
{
    if (!_components_valid)
        _calculateComponents();
    return _vertex_component;
}

// The graph is taken as non-const because asking for the count may have to compute the components
// first.
bool Graph::isConnected(Graph& graph)
{
    return graph.countComponents() == 1;
}

// A connected graph of n vertices has at least n - 1 edges, and exactly n - 1 only without a
// cycle: 4 vertices with 3 edges form a tree, with 4 edges they contain a ring.
bool Graph::isTree(Graph& graph)
{
    return isConnected(graph) && graph.vertexCount() == graph.edgeCount() + 1;
}

// The caller must know the graph is connected, since that is not tested: a triangle plus a lone
// vertex has 4 vertices, 3 edges and no degree above 2, and would pass. For a connected graph the
// count rules out rings and the degree test rules out branches; a single vertex counts as a chain.
bool Graph::isChain_AssumingConnected(const Graph& graph)
{
    if (graph.vertexCount() - graph.edgeCount() != 1)
        return false;
    for (int i = graph.vertexBegin(); i != graph.vertexEnd(); i = graph.vertexNext(i))
        if (graph.getVertex(i).degree() > 2)
            return false;
    return true;
}

} // namespace tarvic
