// Reverse search over connected edge sets, on an explicit stack of levels.
#include "graph/edge_subgraph_enumerator.h"

#include <algorithm>

namespace tarvic
{

// Walks connected edge sets by adding and removing edges in one working subgraph that all levels
// share. process() seeds it with each graph edge in turn, _growFromRoot() drives the levels, and
// _fCIS() decides whether an enlarged set belongs to the branch that reached it. The mapping
// arrays tie graph indices to subgraph indices, and _candidate_edges marks what may be added next.
// Because this state is shared, a level must undo its own changes before it is popped; its
// destructor undoes none of them.
LOCAL_POOL_DEFINE(EdgeSubgraphEnumerator)

EdgeSubgraphEnumerator::EdgeSubgraphEnumerator(Graph& graph)
    : min_edges(1), max_edges(graph.edgeCount()), callback(nullptr), context(nullptr), _graph(graph), LOCAL_POOL_INIT(),
      LOCAL_POOL_BIND(_subgraph), LOCAL_POOL_BIND(_mapping), LOCAL_POOL_BIND(_inverse_mapping),
      LOCAL_POOL_BIND(_edge_mapping), LOCAL_POOL_BIND(_inverse_edge_mapping), LOCAL_POOL_BIND(_list_nodes),
      LOCAL_POOL_BIND(_candidate_edges)
{
}

EdgeSubgraphEnumerator::~EdgeSubgraphEnumerator()
{
}

void EdgeSubgraphEnumerator::_mapVertex(int vertex, int sub_vertex)
{
    _mapping[sub_vertex] = vertex;
    _inverse_mapping[vertex] = sub_vertex;
}

void EdgeSubgraphEnumerator::_unmapVertex(int sub_vertex)
{
    // The inverse entry is found through the forward one, so it has to be cleared first.
    _inverse_mapping[_mapping[sub_vertex]] = -1;
    _mapping[sub_vertex] = -1;
}

void EdgeSubgraphEnumerator::_mapEdge(int edge, int sub_edge)
{
    _edge_mapping[sub_edge] = edge;
    _inverse_edge_mapping[edge] = sub_edge;
}

void EdgeSubgraphEnumerator::_unmapEdge(int sub_edge)
{
    _inverse_edge_mapping[_edge_mapping[sub_edge]] = -1;
    _edge_mapping[sub_edge] = -1;
}

void EdgeSubgraphEnumerator::_report()
{
    // Sets below min_edges are only kept from the callback; the search still grows them, since
    // larger sets are reached through them.
    int k = _subgraph.edgeCount();
    if (callback != nullptr && min_edges <= k && k <= max_edges)
        callback(_graph, _inverse_mapping.ptr(), _inverse_edge_mapping.ptr(), context);
}

void EdgeSubgraphEnumerator::process()
{
    // Levels left behind by an error of an earlier run give back their nodes.
    _levels.clear();
    // The working subgraph, mappings and marks are rebuilt too, because dropping a level does not
    // undo what it added.
    _subgraph.clear();

    // The forward arrays are indexed by the working subgraph and sized by counts, so its indices
    // must stay below them. The inverse arrays are indexed by the graph's own slots and need the
    // full slot range.
    _mapping.clear_resize(_graph.vertexCount());
    _inverse_mapping.clear_resize(_graph.vertexEnd());
    _edge_mapping.clear_resize(_graph.edgeCount());
    _inverse_edge_mapping.clear_resize(_graph.edgeEnd());
    _candidate_edges.clear_resize(_graph.edgeEnd());
    _candidate_edges.zerofill();
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        _inverse_mapping[v] = -1;
    for (int e = _graph.edgeBegin(); e != _graph.edgeEnd(); e = _graph.edgeNext(e))
        _inverse_edge_mapping[e] = -1;

    for (int e = _graph.edgeBegin(); e != _graph.edgeEnd(); e = _graph.edgeNext(e))
    {
        const Edge& edge = _graph.getEdge(e);
        int a = _subgraph.addVertex();
        int b = _subgraph.addVertex();
        int f = _subgraph.addEdge(a, b);
        _mapVertex(edge.beg, a);
        _mapVertex(edge.end, b);
        _mapEdge(e, f);

        _report();
        if (max_edges > 1)
            _growFromRoot();

        _subgraph.removeEdge(f);
        _unmapEdge(f);
        _subgraph.removeVertex(a);
        _unmapVertex(a);
        _subgraph.removeVertex(b);
        _unmapVertex(b);
    }
}

// The stack holds one level per edge of the current subgraph beyond the
// root's; the top level walks its candidates. A candidate that is the
// enlarged subgraph's canonical last edge is reported and, below max_edges,
// its level is pushed to be walked in turn; every other candidate is undone
// at once.
void EdgeSubgraphEnumerator::_growFromRoot()
{
    // A push must not move the levels: the new level is copied from the top.
    _levels.reserve(std::min(max_edges, _graph.edgeCount()) + 1);
    _levels.push(*this);
    _levels.top().begin();

    while (_levels.size() > 0)
    {
        int x = _levels.top().nextCandidate();
        if (x < 0)
        {
            _Enumerator& done = _levels.top();
            // The marks this level made go first, then its edge, which becomes a candidate again
            // for the level below. That level then sees the same marks as before the push. The
            // root level has no added edge, so the second call changes nothing there; process()
            // removes the root edge.
            done._removeAdjacentEdges();
            done._removeAddedEdge();
            _levels.pop();
            continue;
        }

        if (_inverse_edge_mapping[x] >= 0)
            throw Error("internal error: edge mapped");

        _Enumerator& child = _levels.push(_levels.top());
        child._addEdgeToSubgraph(x);
        int k = _subgraph.edgeCount();

        // Take a chain of edges 0, 1, 2 in a row. From root 0, adding 1 gives {0, 1}, whose
        // canonical edge is 0, so the step is undone. From root 1, adding 0 gives the same set and
        // is accepted. The full chain is reached only as 2, then 1, then 0.
        if (x == _fCIS())
        {
            _report();
            if (k < max_edges)
            {
                child.begin();
                continue;
            }
        }
        // This level never called begin(), so it has no marks to clear, only its edge and possibly
        // a vertex.
        child._removeAddedEdge();
        _levels.pop();
    }
}

int EdgeSubgraphEnumerator::_fCIS()
{
    // One past the last edge index, so it exceeds every real edge and the first removable one
    // replaces it.
    int result = _graph.edgeEnd();

    for (int e = _subgraph.edgeBegin(); e != _subgraph.edgeEnd(); e = _subgraph.edgeNext(e))
    {
        int graph_edge = _edge_mapping[e];
        if (graph_edge >= result)
            continue;
        const Edge& edge = _subgraph.getEdge(e);
        // An edge with an end of degree 1 takes that end away with it, and a ring edge leaves its
        // ends joined by the rest of the ring. Testing the index first skips the topology query
        // for edges that cannot lower the result.
        bool removable = _subgraph.getVertex(edge.beg).degree() == 1 || _subgraph.getVertex(edge.end).degree() == 1 ||
                         _subgraph.getEdgeTopology(e) == 1;
        if (removable)
            result = graph_edge;
    }
    return result;
}

EdgeSubgraphEnumerator::_Enumerator::_Enumerator(EdgeSubgraphEnumerator& context)
    : _context(context), _graph(context._graph), _subgraph(context._subgraph), _added_vertex(-1), _added_edge(-1),
      _own_candidates(context._list_nodes), _cursor(-1)
{
}

// The added edge and vertex, the marks and the cursor are not copied: a child that inherited them
// would undo its parent's step as well as its own.
EdgeSubgraphEnumerator::_Enumerator::_Enumerator(const _Enumerator& other)
    : _context(other._context), _graph(other._graph), _subgraph(other._subgraph), _added_vertex(-1), _added_edge(-1),
      _own_candidates(other._context._list_nodes), _cursor(-1)
{
}

EdgeSubgraphEnumerator::_Enumerator::~_Enumerator()
{
}

void EdgeSubgraphEnumerator::_Enumerator::begin()
{
    if (_subgraph.edgeCount() >= _context.max_edges)
        throw Error("subgraph exceeds max_edges");

    // Candidates marked by the levels below stay marked, so after this
    // exactly the edges touching the subgraph and not in it are marked.
    for (int e = _subgraph.edgeBegin(); e != _subgraph.edgeEnd(); e = _subgraph.edgeNext(e))
    {
        const Edge& sub_edge = _subgraph.getEdge(e);
        int ends[2] = {_context._mapping[sub_edge.beg], _context._mapping[sub_edge.end]};
        for (int v : ends)
        {
            const Vertex& vertex = _graph.getVertex(v);
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            {
                int x = vertex.neiEdge(i);
                // An edge can be met from both its ends and from several subgraph edges; the mark
                // test keeps it from entering the list twice. Edges marked by a lower level stay
                // in that level's list, so clearing this level leaves them marked.
                if (_context._candidate_edges[x] == 0 && _context._inverse_edge_mapping[x] < 0)
                    _addAdjacentEdge(x);
            }
        }
    }
    _cursor = -1;
}

int EdgeSubgraphEnumerator::_Enumerator::nextCandidate()
{
    // The walk reads the shared marks, not just this level's list, and starts at the lowest edge.
    // A child therefore tries candidates its ancestors marked, including ones with a lower index
    // than the edge just added.
    int x = _cursor < 0 ? _graph.edgeBegin() : _graph.edgeNext(_cursor);
    for (; x != _graph.edgeEnd(); x = _graph.edgeNext(x))
        if (_context._candidate_edges[x] != 0)
        {
            _cursor = x;
            return x;
        }
    _cursor = _graph.edgeEnd();
    return -1;
}

void EdgeSubgraphEnumerator::_Enumerator::_addAdjacentEdge(int edge)
{
    _context._candidate_edges[edge] = 1;
    _own_candidates.add(edge);
}

void EdgeSubgraphEnumerator::_Enumerator::_addEdgeToSubgraph(int edge)
{
    const Edge& graph_edge = _graph.getEdge(edge);
    int beg = _context._inverse_mapping[graph_edge.beg];
    int end = _context._inverse_mapping[graph_edge.end];

    // Candidates touch the subgraph, so at least one end is mapped and at most one vertex is new.
    // For a ring closure _added_vertex stays -1, and the undo leaves both ends in place.
    if (beg == -1 && end == -1)
        throw Error("internal error: beg == -1 && end == -1");

    // When both ends are in the subgraph already, the edge closes a ring.
    if (beg == -1)
    {
        beg = _added_vertex = _subgraph.addVertex();
        _context._mapVertex(graph_edge.beg, beg);
    }
    else if (end == -1)
    {
        end = _added_vertex = _subgraph.addVertex();
        _context._mapVertex(graph_edge.end, end);
    }

    _added_edge = _subgraph.addEdge(beg, end);
    _context._mapEdge(edge, _added_edge);
    // An edge is either a candidate or in the subgraph, never both; _growFromRoot() throws if it
    // meets a candidate that is already mapped.
    _context._candidate_edges[edge] = 0;
}

void EdgeSubgraphEnumerator::_Enumerator::_removeAddedEdge()
{
    if (_added_edge >= 0)
    {
        // The graph edge is read before _unmapEdge() wipes the entry, as its mark must be set
        // again. The edge goes before the vertex it hangs on, and resetting both members to -1
        // makes a second call harmless.
        int edge = _context._edge_mapping[_added_edge];
        _subgraph.removeEdge(_added_edge);
        _context._unmapEdge(_added_edge);
        _context._candidate_edges[edge] = 1;
        _added_edge = -1;
    }
    if (_added_vertex >= 0)
    {
        _subgraph.removeVertex(_added_vertex);
        _context._unmapVertex(_added_vertex);
        _added_vertex = -1;
    }
}

void EdgeSubgraphEnumerator::_Enumerator::_removeAdjacentEdges()
{
    for (int i = _own_candidates.begin(); i != _own_candidates.end(); i = _own_candidates.next(i))
        _context._candidate_edges[_own_candidates[i]] = 0;
    _own_candidates.clear();
}

} // namespace tarvic
