// SubgraphHash: one unsigned 32-bit number for a graph or a listed set of its
// vertices and edges, from integer vertex and edge codes propagated along the
// edges. The values are stored by the index and compared later, so every
// constant and width here is fixed.
#pragma once

#include "base/array.h"
#include "base/local_variables_pool.h"
#include "graph/graph.h"
#include "graph/graph_fast_access.h"

namespace tarvic
{

// The sizes and the edge table are taken when the object is built: the graph
// must not gain vertices or edges, nor change edge ends, while it lives.
class SubgraphHash
{
public:
    explicit SubgraphHash(Graph& graph);
    ~SubgraphHash();

    // Hash over every vertex and every edge in increasing index order.
    uint32_t getHash();
    // Hash over the listed vertices and edges only. Every listed index must
    // lie below the vertex or edge end of construction time, and both ends of
    // every listed edge must be listed; none of this is checked.
    uint32_t getHash(const Array<int>& vertices, const Array<int>& edges);

    // The distinct final codes of the last getHash with count_different_codes.
    int getDifferentCodesCount() const;

    // Several code sets over the same listed vertices and edges in one walk
    // of the edges: lane l hashes with vertex_lanes[l] and edge_lanes[l] and
    // gives in hashes[l] and different_codes[l] what getHash and
    // getDifferentCodesCount give with those codes and count_different_codes.
    // iteration_count and the conditions on the lists are those of getHash;
    // vertex_codes, edge_codes and getDifferentCodesCount stay as they were.
    static const int LANES = 4;
    void getLaneHashes(const Array<int>& vertices, const Array<int>& edges, const Array<int>* const vertex_lanes[LANES],
                       const Array<int>* const edge_lanes[LANES], uint32_t hashes[LANES], int different_codes[LANES]);

    int iteration_count;
    bool count_different_codes;
    // Per vertex and per edge index; read as unsigned 32-bit patterns.
    const Array<int>* vertex_codes;
    const Array<int>* edge_codes;

private:
    Graph& _graph;
    int _different_codes_count;

    LOCAL_POOL_DECLARE();
    Array<unsigned int>& _codes;
    Array<unsigned int>& _previous_codes;
    GraphFastAccess& _fast_access;
    Array<int>& _default_vertex_codes;
    Array<int>& _default_edge_codes;
    // Vertex index to its position in the lists of the last getLaneHashes.
    Array<int>& _list_position;
    // The codes of the last getHash sorted, when counting distinct codes.
    Array<unsigned int>& _sorted;
};

} // namespace tarvic
