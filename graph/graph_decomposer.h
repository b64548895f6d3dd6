// GraphDecomposer: connected components of a graph, optionally restricted by
// a vertex filter and an edge filter, found breadth-first.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"

namespace tarvic
{

class Filter;
class Graph;

class GraphDecomposer
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Graph decomposer");

    explicit GraphDecomposer(const Graph& graph);

    // Components are numbered by their lowest passing vertex; returns their
    // number.
    int decompose(const Filter* filter = nullptr, const Filter* edge_filter = nullptr);

    // Per vertex slot: its component, -1 for a vertex that failed the filter
    // and for a free slot.
    const Array<int>& getDecomposition() const;
    int getComponent(int vertex) const;

    int getComponentsCount() const;
    int getComponentVerticesCount(int component) const;
    int getComponentEdgesCount(int component) const;

protected:
    const Graph& _graph;

    LOCAL_POOL_DECLARE();
    Array<int>& _decomposition;
    Array<int>& _vertices_per_component;
    Array<int>& _edges_per_component;

    int _count;
};

} // namespace tarvic
