// BiconnectedDecomposer: biconnected components (a bridge with its two ends
// is a component of its own) by an iterative depth-first search, and the
// vertices at which components were closed.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/obj_array.h"
#include "base/ptr_array.h"
#include "graph/graph.h"

namespace tarvic
{

class Filter;

class BiconnectedDecomposer
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "biconnected_decomposer");

    explicit BiconnectedDecomposer(const Graph& graph);
    virtual ~BiconnectedDecomposer();

    // Components are numbered in the order they are closed, deepest first.
    int decompose();
    int componentsCount() const;

    // A filter passing exactly the component's vertices; it borrows a mask
    // that is built at the first request and lives as long as the decomposer.
    void getComponent(int idx, Filter& filter) const;

    // The component's vertices in increasing order.
    void getComponentVertices(int idx, Array<int>& vertices) const;
    int getComponentVertexCount(int idx) const;

    // Whether a component was closed at v: true for the start of every search
    // tree with an edge, and for every vertex separating a part below it.
    bool isArticulationPoint(int v) const;
    const Array<int>& getIncomingComponents(int v) const;
    int getIncomingCount(int v) const;

    // v's incoming list if it has one, else the lowest component holding v
    // (nothing for an isolated vertex).
    void getVertexComponents(int v, Array<int>& components) const;

private:
    bool _pushToStack(Array<int>& dfs_stack, int v);
    void _processIfNotPushed(Array<int>& dfs_stack, int w);
    void _addToComponent(int v, int component);

    const Graph& _graph;

    // Each component keeps its vertex list (a run of _component_vertices
    // from _component_starts) instead of a mask over every vertex slot: a long
    // chain has about as many components as vertices.
    LOCAL_POOL_DECLARE();
    Array<int>& _component_vertices;
    Array<int>& _component_starts;
    Array<int>& _first_component;
    Array<int>& _last_component;
    Array<int>& _discovery;
    Array<int>& _low;
    PtrArray<Array<int>>& _incoming_lists;
    Array<Array<int>*>& _incoming_of;
    Array<Edge>& _edge_stack;

    mutable ObjArray<Array<int>> _masks;
    int _counter;
};

} // namespace tarvic
