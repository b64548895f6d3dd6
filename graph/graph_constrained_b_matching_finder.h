// GraphConstrainedBMatchingFinder: edge multiplicities that reach a requested
// number of edge units under per-vertex, per-set and nested set capacities,
// found as a maximum flow on a skew-symmetric network.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/obj_array.h"
#include "base/reusable_obj_array.h"

namespace tarvic
{

class Graph;
class SkewSymmetricNetwork;

class GraphConstrainedBMatchingFinder
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "b-matching finder");

    // node_sets[i] lists the vertices of set i; every unit of an edge counts
    // against one set of each end. parents, when not null, holds per set its
    // parent set or -1; the parent links must form a forest.
    GraphConstrainedBMatchingFinder(const Graph& graph, const ObjArray<Array<int>>& node_sets, const Array<int>* parents);

    // What a vertex may take within one set it belongs to.
    void setNodeCapacity(int vertex, int capacity, int set);
    int getNodeCapacity(int vertex, int set) const;

    // What the vertices of a set (with its child sets) may take together.
    void setNodeSetCapacity(int set, int capacity);
    int getNodeSetCapacity(int set) const;

    // How many times an edge may be taken; 1 unless changed.
    void setMaxEdgeMultiplicity(int edge, int multiplicity);
    int getMaxEdgeMultiplicity(int edge) const;

    // Places `count` edge units from scratch; true when all of them fit.
    bool findMatching(int count);

    int getEdgeMultiplicity(int edge) const;
    // The sum of the multiplicities of the vertex's edges.
    int getNodeIncidentEdgesCount(int vertex) const;

private:
    struct ConstraintSet
    {
        int node;   // the set's network vertex, -1 before it is made
        int in_arc; // the arc from the parent set's node, or from the root
    };

    void _createVertices();
    void _createSets(int root, const Array<int>* parents);
    void _createSet(int set, int root, const Array<int>* parents);
    void _connectVerticesWithSets(const ObjArray<Array<int>>& node_sets);
    void _createEdges();
    int _vertexSetArc(int vertex, int set) const;

    const Graph& _graph;

    LOCAL_POOL_DECLARE();
    SkewSymmetricNetwork& _network;
    Array<int>& _edge_arcs;
    Array<int>& _vertex_nodes;
    ReusableObjArray<Array<int>>& _set_vertex_arcs;
    Array<ConstraintSet>& _sets;
    Array<int>& _edge_multiplicity;
    Array<int>& _incident_count;

    int _source_arc;
};

} // namespace tarvic
