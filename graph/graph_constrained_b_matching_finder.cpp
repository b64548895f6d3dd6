// Constrained b-matching encoded as a skew-symmetric network: source, root,
// one node per vertex and per set, arcs down the set forest to the vertices
// and one arc per edge to the mirror of its second end.
#include "graph/graph_constrained_b_matching_finder.h"

#include "base/reusable_variables_pool.h"
#include "graph/graph.h"
#include "graph/skew_symmetric_flow_finder.h"
#include "graph/skew_symmetric_network.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(GraphConstrainedBMatchingFinder)

// The order in which vertices and arcs are added fixes the network's
// numbering and so the order in which the flow search explores it.
GraphConstrainedBMatchingFinder::GraphConstrainedBMatchingFinder(const Graph& graph,
                                                                 const ObjArray<Array<int>>& node_sets,
                                                                 const Array<int>* parents)
    : _graph(graph), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_network), LOCAL_POOL_BIND(_edge_arcs),
      LOCAL_POOL_BIND(_vertex_nodes), LOCAL_POOL_BIND(_set_vertex_arcs), LOCAL_POOL_BIND(_sets),
      LOCAL_POOL_BIND(_edge_multiplicity), LOCAL_POOL_BIND(_incident_count), _source_arc(-1)
{
    _edge_arcs.clear_resize(_graph.edgeEnd());
    _edge_arcs.fffill();
    _edge_multiplicity.clear_resize(_graph.edgeEnd());
    _edge_multiplicity.zerofill();
    _vertex_nodes.clear_resize(_graph.vertexEnd());
    _vertex_nodes.fffill();
    _incident_count.clear_resize(_graph.vertexEnd());
    _incident_count.zerofill();

    _sets.clear_resize(node_sets.size());
    _sets.fffill();
    _set_vertex_arcs.clear();
    for (int i = 0; i < node_sets.size(); i++)
    {
        Array<int>& arcs = _set_vertex_arcs.push();
        arcs.clear_resize(_graph.vertexEnd());
        arcs.fffill();
    }

    _network.clear();
    int source = _network.addVertex(nullptr);
    _network.setSource(source);
    int root = _network.addVertex(nullptr);
    _source_arc = _network.addArc(source, root, 0);

    _createVertices();
    _createSets(root, parents);
    _connectVerticesWithSets(node_sets);
    _createEdges();
}

void GraphConstrainedBMatchingFinder::_createVertices()
{
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        _vertex_nodes[v] = _network.addVertex(nullptr);
}

void GraphConstrainedBMatchingFinder::_createSets(int root, const Array<int>* parents)
{
    for (int i = 0; i < _sets.size(); i++)
        _createSet(i, root, parents);
}

// Makes the node of a set and of its ancestors that have none yet: first
// their vertex pairs, from the set up, then their in-arcs, from the topmost
// down, each from its parent's node or from the root. This is the order of
// a recursion from set to parent, kept without one so that long parent
// chains need no deep call chain.
void GraphConstrainedBMatchingFinder::_createSet(int set, int root, const Array<int>* parents)
{
    if (_sets[set].node != -1)
        return;

    POOLED_LOCAL(Array<int>, chain);
    int current = set;
    while (true)
    {
        _sets[current].node = _network.addVertex(nullptr);
        chain.push(current);
        int parent = parents != nullptr ? parents->at(current) : -1;
        if (parent == -1 || _sets[parent].node != -1)
            break;
        current = parent;
    }

    for (int k = chain.size() - 1; k >= 0; k--)
    {
        ConstraintSet& constraint = _sets[chain[k]];
        int parent = parents != nullptr ? parents->at(chain[k]) : -1;
        int from = parent == -1 ? root : _sets[parent].node;
        constraint.in_arc = _network.addArc(from, constraint.node, 0);
    }
}

void GraphConstrainedBMatchingFinder::_connectVerticesWithSets(const ObjArray<Array<int>>& node_sets)
{
    for (int i = 0; i < node_sets.size(); i++)
    {
        const Array<int>& members = node_sets[i];
        for (int j = 0; j < members.size(); j++)
        {
            int v = members[j];
            _set_vertex_arcs[i][v] = _network.addArc(_sets[i].node, _vertex_nodes[v], 0);
        }
    }
}

void GraphConstrainedBMatchingFinder::_createEdges()
{
    for (int e = _graph.edgeBegin(); e != _graph.edgeEnd(); e = _graph.edgeNext(e))
    {
        const Edge& edge = _graph.getEdge(e);
        int to = _network.getSymmetricVertex(_vertex_nodes[edge.end]);
        _edge_arcs[e] = _network.addArc(_vertex_nodes[edge.beg], to, 1);
    }
}

int GraphConstrainedBMatchingFinder::_vertexSetArc(int vertex, int set) const
{
    // Checks the set index against the sets of this finder, not against the
    // pooled arrays left by an earlier one.
    _sets.at(set);
    int arc = _set_vertex_arcs[set][vertex];
    if (arc == -1)
        throw Error("node has no arc to the specified set");
    return arc;
}

void GraphConstrainedBMatchingFinder::setNodeCapacity(int vertex, int capacity, int set)
{
    _network.setArcCapacity(_vertexSetArc(vertex, set), capacity);
}

int GraphConstrainedBMatchingFinder::getNodeCapacity(int vertex, int set) const
{
    return _network.getArcCapacity(_vertexSetArc(vertex, set));
}

void GraphConstrainedBMatchingFinder::setNodeSetCapacity(int set, int capacity)
{
    _network.setArcCapacity(_sets[set].in_arc, capacity);
}

int GraphConstrainedBMatchingFinder::getNodeSetCapacity(int set) const
{
    return _network.getArcCapacity(_sets[set].in_arc);
}

void GraphConstrainedBMatchingFinder::setMaxEdgeMultiplicity(int edge, int multiplicity)
{
    _network.setArcCapacity(_edge_arcs[edge], multiplicity);
}

int GraphConstrainedBMatchingFinder::getMaxEdgeMultiplicity(int edge) const
{
    return _network.getArcCapacity(_edge_arcs[edge]);
}

bool GraphConstrainedBMatchingFinder::findMatching(int count)
{
    _network.setArcCapacity(_source_arc, 2 * count);

    SkewSymmetricFlowFinder flow(_network);
    flow.process();

    _incident_count.zerofill();
    for (int e = _graph.edgeBegin(); e != _graph.edgeEnd(); e = _graph.edgeNext(e))
    {
        int m = flow.getArcValue(_edge_arcs[e]);
        const Edge& edge = _graph.getEdge(e);
        _edge_multiplicity[e] = m;
        _incident_count[edge.beg] += m;
        _incident_count[edge.end] += m;
    }

    int total = flow.getArcValue(_source_arc);
    if (total % 2 != 0)
        throw Error("algorithmic error: flow should be even");
    return total / 2 == count;
}

int GraphConstrainedBMatchingFinder::getEdgeMultiplicity(int edge) const
{
    return _edge_multiplicity[edge];
}

int GraphConstrainedBMatchingFinder::getNodeIncidentEdgesCount(int vertex) const
{
    return _incident_count[vertex];
}

} // namespace tarvic
