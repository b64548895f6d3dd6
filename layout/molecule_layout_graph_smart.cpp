// The smart layout graph: construction, subgraphs with their records, the
// layout driver and the Morgan codes the template finder compares.
#include "layout/molecule_layout_graph_smart.h"

#include <cmath>

#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "graph/morgan_code.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

MoleculeLayoutGraphSmart::MoleculeLayoutGraphSmart() : _layout_component_count(0), _parent_graph(nullptr)
{
}

MoleculeLayoutGraphSmart::~MoleculeLayoutGraphSmart()
{
}

void MoleculeLayoutGraphSmart::clear()
{
    // The parent graph is kept here, and makeLayoutSubgraph relies on that: it sets _parent_graph
    // before it calls clear, so a reset at this point would lose the new parent.
    MoleculeLayoutGraph::clear();
    _edge_layout_component.clear();
    _layout_component_count = 0;
}

MoleculeLayoutGraph* MoleculeLayoutGraphSmart::getInstance()
{
    return new MoleculeLayoutGraphSmart();
}

void MoleculeLayoutGraphSmart::makeLayoutSubgraph(MoleculeLayoutGraph& graph, Filter& filter)
{
    makeLayoutSubgraph(graph, filter, nullptr);
}

void MoleculeLayoutGraphSmart::makeLayoutSubgraph(MoleculeLayoutGraph& graph, Filter& vertex_filter, Filter* edge_filter)
{
    const int* edge_mapping;
    _molecule = graph.getMolecule(&edge_mapping);
    _molecule_edge_mapping = edge_mapping;
    _parent_graph = &graph;

    clear();

    POOLED_LOCAL(Array<int>, vertices);
    POOLED_LOCAL(Array<int>, vertex_mapping);
    POOLED_LOCAL(Array<int>, edges);
    POOLED_LOCAL(Array<int>, edge_mapping_out);

    vertex_filter.collectGraphVertices(graph, vertices);
    if (edge_filter == nullptr)
        makeSubgraph(graph, vertices, &vertex_mapping);
    else
    {
        // Only edges among the chosen vertices can be kept.
        edge_filter->collectGraphEdges(graph, edges);
        // The list is packed in place. The write index kept cannot pass i, so no entry is
        // overwritten before it has been read.
        int kept = 0;
        for (int i = 0; i < edges.size(); i++)
        {
            const Edge& edge = graph.getEdge(edges[i]);
            if (vertex_filter.valid(edge.beg) && vertex_filter.valid(edge.end))
                edges[kept++] = edges[i];
        }
        edges.resize(kept);
        makeSubgraph(graph, vertices, &vertex_mapping, &edges, &edge_mapping_out);
    }

    // Type and position are copied too, so what was drawn in the source starts out drawn here.
    // ext_idx leads one level up, to the source graph, while orig_idx is passed on unchanged and
    // still names the atom after several nested subgraphs.
    for (int i = 0; i < vertices.size(); i++)
    {
        const LayoutVertex& source = graph.getLayoutVertex(vertices[i]);
        LayoutVertex vertex;
        vertex.ext_idx = vertices[i];
        vertex.orig_idx = source.orig_idx;
        vertex.morgan_code = source.morgan_code;
        vertex.type = source.type;
        vertex.pos = source.pos;
        vertex.is_cyclic = false;
        registerLayoutVertex(vertex_mapping[vertices[i]], vertex);
    }

    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
    {
        const Edge& own = getEdge(e);
        // The source edge is looked up by its two ends, translated to the source's numbering, so
        // the same loop serves with and without an edge filter.
        int source_edge = graph.findEdgeIndex(getVertexExtIdx(own.beg), getVertexExtIdx(own.end));
        const LayoutEdge& source = graph.getLayoutEdge(source_edge);
        LayoutEdge edge;
        edge.ext_idx = source_edge;
        edge.orig_idx = source.orig_idx;
        edge.type = source.type;
        edge.is_cyclic = false;
        registerLayoutEdge(e, edge);
    }

    // The array is indexed by edge number, hence edgeEnd and not the edge count. Filling the bytes
    // with ones gives -1, so even edges copied as drawn belong to no layout component at first.
    _edge_layout_component.clear_resize(edgeEnd());
    _edge_layout_component.fffill();
    _layout_component_count = 0;
}

void MoleculeLayoutGraphSmart::layout(BaseMolecule& molecule, float bond_length, const Filter* filter, bool respect_existing)
{
    // An empty molecule returns before the bond length is checked, so a zero length raises no
    // error for it.
    if (molecule.vertexCount() == 0)
        return;

    int n = countComponents();
    if (fabsf(bond_length) < 1e-6f)
        throw Error("zero bond length");
    _molecule = &molecule;

    if (n < 2)
        _layoutSingleComponent(molecule, bond_length, filter, respect_existing);
    else
        _layoutMultipleComponents(molecule, bond_length, filter, respect_existing);
}

void MoleculeLayoutGraphSmart::_calcMorganCodes()
{
    POOLED_LOCAL(Array<long>, codes);

    MorganCode morgan(*this);
    morgan.calculate(codes, 3, 7);
    // The total starts again from zero, so calling this repeatedly does not add up old codes.
    _total_morgan_code = 0;
    for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
    {
        setVertexMorganCode(v, codes[v]);
        _total_morgan_code += codes[v];
    }
}

} // namespace tarvic
