// Lazily filled flat neighbour tables.
#include "graph/graph_fast_access.h"

namespace tarvic
{

// Copies a graph's adjacency into flat arrays so that repeated neighbour lookups avoid walking the
// graph. setGraph comes first: it empties the vertex and neighbour tables and marks every block
// with -1, meaning not yet filled. The neighbour getters then fill a vertex's block on first use
// and afterwards serve it from the arrays. The vertex list and the edge copies are filled by
// prepareVertices and prepareEdges, which must run before their plain getters. Only the graph's
// address is kept, so the graph must outlive its use here.
void GraphFastAccess::setGraph(const Graph& graph)
{
    _graph = &graph;
    _vertex_list.clear();
    _nei_vertices.clear();
    _nei_edges.clear();
    _blocks.clear_resize(graph.vertexEnd());
    _blocks.fffill();
}

int* GraphFastAccess::prepareVertices(int& count)
{
    if (_vertex_list.size() == 0)
        for (int v = _graph->vertexBegin(); v != _graph->vertexEnd(); v = _graph->vertexNext(v))
            _vertex_list.push(v);
    count = _vertex_list.size();
    return _vertex_list.ptr();
}

int GraphFastAccess::getVertex(int idx)
{
    return _vertex_list.ptr()[idx];
}

int GraphFastAccess::vertexCount()
{
    return _vertex_list.size();
}

void GraphFastAccess::prepareVertexNeiVerticesAndEdges(int v)
{
    VertexNeiBlock& block = _blocks[v];
    if (block.v_begin != -1 && block.e_begin != -1)
        return;

    const Vertex& vertex = _graph->getVertex(v);
    int v_begin = _nei_vertices.size();
    int e_begin = _nei_edges.size();
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        _nei_vertices.push(vertex.neiVertex(i));
        _nei_edges.push(vertex.neiEdge(i));
    }
    // A vertex without neighbours also gets a begin offset here, with count 0, so it no longer
    // reads as unfilled.
    block.v_begin = v_begin;
    block.v_count = _nei_vertices.size() - v_begin;
    block.e_begin = e_begin;
    block.e_count = _nei_edges.size() - e_begin;
}

int* GraphFastAccess::getVertexNeiEdges(int v, int& count)
{
    if (_blocks[v].e_begin == -1)
        prepareVertexNeiVerticesAndEdges(v);
    const VertexNeiBlock& block = _blocks[v];
    count = block.e_count;
    return _nei_edges.ptr() + block.e_begin;
}

int GraphFastAccess::prepareVertexNeiVertices(int v, int& count)
{
    if (_blocks[v].v_begin == -1)
        prepareVertexNeiVerticesAndEdges(v);
    const VertexNeiBlock& block = _blocks[v];
    count = block.v_count;
    return block.v_begin;
}

int* GraphFastAccess::getVertexNeiVertices(int v, int& count)
{
    // The offset is fetched before the base pointer is read, because filling the block can move
    // the table.
    int offset = prepareVertexNeiVertices(v, count);
    return _nei_vertices.ptr() + offset;
}

int GraphFastAccess::getVertexNeiVertiex(int offset, int idx)
{
    return _nei_vertices.ptr()[offset + idx];
}

int GraphFastAccess::findEdgeIndex(int v1, int v2)
{
    int count;
    int offset = prepareVertexNeiVertices(v1, count);
    const VertexNeiBlock& block = _blocks[v1];
    // Both runs were filled in the same pass, so position i names the same neighbour in each: if
    // v2 is third in the vertex run, its edge is third in the edge run.
    for (int i = 0; i < count; i++)
        if (_nei_vertices[offset + i] == v2)
            return _nei_edges[block.e_begin + i];
    return -1;
}

// Copies are indexed by edge number. setGraph does not touch them, so this has to be called again
// after a change of graph.
void GraphFastAccess::prepareEdges()
{
    _edge_ends.clear_resize(_graph->edgeEnd());
    for (int e = _graph->edgeBegin(); e != _graph->edgeEnd(); e = _graph->edgeNext(e))
        _edge_ends[e] = _graph->getEdge(e);
}

const Edge& GraphFastAccess::getEdge(int e)
{
    return _edge_ends[e];
}

const Edge* GraphFastAccess::getEdges()
{
    return _edge_ends.ptr();
}

} // namespace tarvic
