// GraphAffineMatcher: whether an embedding of a subgraph also holds in
// space, by the least-squares superposition of the mapped vertices.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "math/vec3f.h"

namespace tarvic
{

class Graph;

class GraphAffineMatcher
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "graph affine matcher");

    // mapping: for each subgraph vertex slot the supergraph vertex, or a
    // negative code when unmapped. The matcher keeps references only.
    GraphAffineMatcher(Graph& subgraph, Graph& supergraph, const int* mapping);

    // True when the summed squared distances left after superposing the
    // subgraph's mapped points onto their images is at most limit * limit,
    // or when no vertex is mapped.
    bool match(float limit);

    // Writes the position of a vertex of either graph; must be set.
    void (*cb_get_xyz)(Graph& graph, int vertex_idx, Vec3f& pos);
    // When set, only these subgraph vertices take part, in this order.
    const Array<int>* fixed_vertices;

private:
    Graph& _subgraph;
    Graph& _supergraph;
    const int* _mapping;
};

} // namespace tarvic
