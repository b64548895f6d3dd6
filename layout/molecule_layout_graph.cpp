// Layout graph records, their copies between layout graphs, and the small
// virtual operations of the standard kind.
#include "layout/molecule_layout_graph.h"

#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "graph/morgan_code.h"

namespace tarvic
{

// A first vertex of -1 means none is chosen yet. Without a molecule link, _edgeBond answers -1 for
// every edge.
MoleculeLayoutGraph::MoleculeLayoutGraph()
    : max_iterations(0), orientation(0), cancellation(nullptr), _flipped(false), _n_fixed(0), _total_morgan_code(0),
      _first_vertex_idx(-1), _molecule(nullptr), _molecule_edge_mapping(nullptr)
{
}

MoleculeLayoutGraph::~MoleculeLayoutGraph()
{
}

void MoleculeLayoutGraph::clear()
{
    // The records are indexed by the graph's own vertex and edge indices, so they must be emptied
    // together with it. The fixed marks go too and need _clearFixedVertices before the next
    // _markFixedVertex.
    Graph::clear();
    _layout_vertices.clear();
    _layout_edges.clear();
    _fixed_vertices.clear();
    _total_morgan_code = 0;
    _first_vertex_idx = -1;
    _n_fixed = 0;
}

LayoutVertex& MoleculeLayoutGraph::registerLayoutVertex(int idx, const LayoutVertex& vertex)
{
    // The record sits at the index the graph gave the vertex. Registering index 5 in an array of 3
    // makes room for 6 records, and slots 3 and 4 hold nothing meaningful until they are
    // registered.
    _layout_vertices.expand(idx + 1);
    _layout_vertices[idx] = vertex;
    return _layout_vertices[idx];
}

LayoutEdge& MoleculeLayoutGraph::registerLayoutEdge(int idx, const LayoutEdge& edge)
{
    _layout_edges.expand(idx + 1);
    _layout_edges[idx] = edge;
    return _layout_edges[idx];
}

int MoleculeLayoutGraph::addLayoutVertex(int ext_idx, int type)
{
    // The graph picks the index, and the record must follow at that same index. The original atom
    // index keeps its default of 0 here.
    int idx = addVertex();
    LayoutVertex vertex;
    vertex.ext_idx = ext_idx;
    vertex.type = type;
    registerLayoutVertex(idx, vertex);
    return idx;
}

int MoleculeLayoutGraph::addLayoutEdge(int beg, int end, int ext_idx, int type)
{
    int idx = addEdge(beg, end);
    LayoutEdge edge;
    edge.ext_idx = ext_idx;
    edge.type = type;
    registerLayoutEdge(idx, edge);
    return idx;
}

bool MoleculeLayoutGraph::isSingleEdge() const
{
    return edgeCount() == 1 && vertexCount() == 2;
}

int MoleculeLayoutGraph::findVertexByExtIdx(int ext_idx) const
{
    for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
        if (getVertexExtIdx(v) == ext_idx)
            return v;
    return -1;
}

void MoleculeLayoutGraph::_clearFixedVertices()
{
    // Sized by the end of the index range, not by the vertex count, because vertex indices can
    // have holes.
    _fixed_vertices.clear_resize(vertexEnd());
    _fixed_vertices.zerofill();
    _n_fixed = 0;
}

void MoleculeLayoutGraph::_markFixedVertex(int v)
{
    // Marking a vertex twice must not count it twice, since _n_fixed has to equal the number of
    // marks set.
    if (_fixed_vertices[v] == 0)
    {
        _fixed_vertices[v] = 1;
        _n_fixed++;
    }
}

int MoleculeLayoutGraph::_edgeBond(int edge) const
{
    if (_molecule == nullptr)
        return -1;
    // Two steps: the edge's external index, then the bond found under it in the borrowed map. The
    // external index must therefore be valid in that map.
    return _molecule_edge_mapping[getEdgeExtIdx(edge)];
}

Array<Vec2f>& MoleculeLayoutGraph::outline()
{
    if (_outline.get() == nullptr)
        _outline.reset(new Array<Vec2f>());
    return *_outline.get();
}

void MoleculeLayoutGraph::makeOnGraph(Graph& graph)
{
    POOLED_LOCAL(Array<int>, mapping);

    clear();
    cloneGraph(graph, &mapping);

    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
    {
        LayoutVertex vertex;
        // At this top level the external and the original index agree. They part in later copies,
        // where only the external index is renamed.
        vertex.ext_idx = v;
        vertex.orig_idx = v;
        registerLayoutVertex(mapping[v], vertex);
    }

    for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
    {
        const Edge& source = graph.getEdge(e);
        LayoutEdge edge;
        edge.ext_idx = e;
        edge.orig_idx = e;
        // The clone reports a mapping for vertices only, so the new edge is looked up by its
        // mapped ends.
        registerLayoutEdge(findEdgeIndex(mapping[source.beg], mapping[source.end]), edge);
    }
}

void MoleculeLayoutGraph::cloneLayoutGraph(MoleculeLayoutGraph& other, Array<int>* mapping)
{
    POOLED_LOCAL(Array<int>, scratch);
    Array<int>& map = mapping != nullptr ? *mapping : scratch;

    // This empties the graph before the copy, so other must be a different graph.
    clear();
    cloneGraph(other, &map);

    for (int v = other.vertexBegin(); v != other.vertexEnd(); v = other.vertexNext(v))
    {
        LayoutVertex vertex = other.getLayoutVertex(v);
        vertex.ext_idx = v;
        registerLayoutVertex(map[v], vertex);
    }

    for (int e = other.edgeBegin(); e != other.edgeEnd(); e = other.edgeNext(e))
    {
        const Edge& source = other.getEdge(e);
        LayoutEdge edge = other.getLayoutEdge(e);
        edge.ext_idx = e;
        registerLayoutEdge(findEdgeIndex(map[source.beg], map[source.end]), edge);
    }
}

// The mapping filled by cloneLayoutGraph fits here unchanged: clone a graph, draw the clone, then
// copy back with the clone as source. Each target edge needs a counterpart in this graph; extra
// vertices and edges here are ignored.
void MoleculeLayoutGraph::copyLayoutTo(MoleculeLayoutGraph& target, const Array<int>& mapping) const
{
    for (int v = target.vertexBegin(); v != target.vertexEnd(); v = target.vertexNext(v))
    {
        target.setVertexType(v, getVertexType(mapping[v]));
        target.getPos(v) = getPos(mapping[v]);
    }

    for (int e = target.edgeBegin(); e != target.edgeEnd(); e = target.edgeNext(e))
    {
        const Edge& edge = target.getEdge(e);
        target.setEdgeType(e, getEdgeType(findEdgeIndex(mapping[edge.beg], mapping[edge.end])));
    }
}

// ---- the standard kind ----

MoleculeLayoutGraphSimple::MoleculeLayoutGraphSimple() : _pattern_lookup(true), _pattern_buried(0)
{
}

MoleculeLayoutGraphSimple::~MoleculeLayoutGraphSimple()
{
}

void MoleculeLayoutGraphSimple::clear()
{
    MoleculeLayoutGraph::clear();
}

MoleculeLayoutGraph* MoleculeLayoutGraphSimple::getInstance()
{
    MoleculeLayoutGraphSimple* instance = new MoleculeLayoutGraphSimple();
    // Component graphs follow the same pattern setting as their parent. Iteration limit,
    // orientation and cancellation handler start at their defaults, so the caller has to pass them
    // on.
    instance->_pattern_lookup = _pattern_lookup;
    return instance;
}

void MoleculeLayoutGraphSimple::flipped()
{
    _flipped = true;
}

void MoleculeLayoutGraphSimple::makeLayoutSubgraph(MoleculeLayoutGraph& graph, Filter& filter)
{
    POOLED_LOCAL(Array<int>, vertices);
    POOLED_LOCAL(Array<int>, mapping);

    clear();
    filter.collectGraphVertices(graph, vertices);
    makeSubgraph(graph, vertices, &mapping);

    for (int i = 0; i < vertices.size(); i++)
    {
        const LayoutVertex& source = graph.getLayoutVertex(vertices[i]);
        // Built afresh rather than copied: the position and the cyclic flag are not taken over
        // from the source.
        LayoutVertex vertex;
        vertex.ext_idx = vertices[i];
        vertex.type = source.type;
        vertex.morgan_code = source.morgan_code;
        // The atom goes down with the vertex, so that every level finds
        // its molecule atom also when the molecule's atom indices have holes.
        vertex.orig_idx = source.orig_idx;
        registerLayoutVertex(mapping[vertices[i]], vertex);
    }

    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
    {
        const Edge& own = getEdge(e);
        // Uses subgraph vertex i as position i in the collected list. With vertices 4, 7, 9, the
        // subgraph edge 0-2 is the edge 4-9 of the source graph.
        int source_edge = graph.findEdgeIndex(vertices[own.beg], vertices[own.end]);
        LayoutEdge edge;
        edge.ext_idx = source_edge;
        edge.type = graph.getEdgeType(source_edge);
        edge.orig_idx = graph.getLayoutEdge(source_edge).orig_idx;
        registerLayoutEdge(e, edge);
    }
}

void MoleculeLayoutGraphSimple::_calcMorganCodes()
{
    POOLED_LOCAL(Array<long>, codes);

    MorganCode morgan(*this);
    morgan.calculate(codes, 3, 7);
    // Codes are read by vertex index, so holes are skipped. The graph's total code is not updated
    // here.
    for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
        setVertexMorganCode(v, codes[v]);
}

} // namespace tarvic
