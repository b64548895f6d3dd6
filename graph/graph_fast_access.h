// GraphFastAccess: flat neighbour and edge tables of one graph, filled
// lazily, for the hot loops of the subgraph search and the subgraph hash.
#pragma once

#include "base/array.h"
#include "graph/graph.h"

namespace tarvic
{

// Runs are appended in the order vertices are first asked for. Offsets stay
// valid until the next setGraph; pointers only until another vertex is
// prepared, since the tables move when they grow. Later edits of the graph
// are not followed: call setGraph again.
class GraphFastAccess
{
public:
    void setGraph(const Graph& graph);

    int* prepareVertices(int& count);
    int getVertex(int idx);
    int vertexCount();

    void prepareVertexNeiVerticesAndEdges(int v);

    int* getVertexNeiEdges(int v, int& count);
    // Returns the offset of v's neighbour run.
    int prepareVertexNeiVertices(int v, int& count);
    int* getVertexNeiVertices(int v, int& count);
    // No bounds test: the offset comes from prepareVertexNeiVertices.
    int getVertexNeiVertiex(int offset, int idx);

    int findEdgeIndex(int v1, int v2);

    void prepareEdges();
    const Edge& getEdge(int e);
    const Edge* getEdges();

private:
    struct VertexNeiBlock
    {
        int v_begin, v_count;
        int e_begin, e_count;
    };

    const Graph* _graph = nullptr;
    Array<int> _vertex_list;
    Array<VertexNeiBlock> _blocks;
    Array<int> _nei_vertices;
    Array<int> _nei_edges;
    Array<Edge> _edge_ends;
};

} // namespace tarvic
