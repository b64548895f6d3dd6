// Maximum skew-symmetric flow by augmenting paths; the path search runs on
// an explicit stack so that long paths in large networks need no deep call
// chain.
#include "graph/skew_symmetric_flow_finder.h"

#include "base/reusable_variables_pool.h"
#include "graph/graph.h"
#include "graph/skew_symmetric_network.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(SkewSymmetricFlowFinder)

SkewSymmetricFlowFinder::SkewSymmetricFlowFinder(const SkewSymmetricNetwork& network)
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_arc_values), LOCAL_POOL_BIND(_symmetric_arcs), LOCAL_POOL_BIND(_path_marks),
      LOCAL_POOL_BIND(_visited), _sink(-1), _network(network), _cancellation_handler(getCancellationHandler()),
      _steps_since_poll(0)
{
    _init();
}

void SkewSymmetricFlowFinder::_init()
{
    const Graph& g = _network.g();
    _arc_values.clear_resize(g.edgeEnd());
    _arc_values.zerofill();
    _symmetric_arcs.clear_resize(g.edgeEnd());
    _symmetric_arcs.zerofill();
    _path_marks.clear_resize(g.edgeEnd());
    _path_marks.zerofill();
    for (int e = g.edgeBegin(); e != g.edgeEnd(); e = g.edgeNext(e))
        _symmetric_arcs[e] = _network.getSymmetricArc(e);
    _visited.clear_resize(g.vertexEnd());
    _visited.zerofill();
    _sink = _network.getSymmetricVertex(_network.getSource());
}

void SkewSymmetricFlowFinder::process()
{
    POOLED_LOCAL(Array<int>, path);
    while (_findAugmentatingPath(path))
        _increaseFlowByPath(path);
}

int SkewSymmetricFlowFinder::getArcValue(int arc) const
{
    return _arc_values[arc];
}

bool SkewSymmetricFlowFinder::_findAugmentatingPath(Array<int>& path)
{
    _visited.zerofill();
    _path_marks.zerofill();
    path.clear();
    path.push(_network.getSource());
    return _findAugmentatingPathRec(path);
}

// Depth-first search for a path from the last vertex of `path` to the sink
// over usable arcs. Each stack level stands for one vertex of the path and
// the adjacency slot it is testing; vertices and arcs are tested, marked,
// appended and dropped in the same order as a recursive search from vertex
// to vertex would, so the path found is the same.
bool SkewSymmetricFlowFinder::_findAugmentatingPathRec(Array<int>& path)
{
    const Graph& g = _network.g();
    int start = path.top();
    if (start == _sink)
        return true;

    POOLED_LOCAL(Array<PathStep>, stack);
    _visited[start] = 1;
    stack.push(PathStep{start, g.getVertex(start).neiBegin()});

    while (stack.size() > 0)
    {
        if (++_steps_since_poll >= PATH_STEPS_PER_POLL)
            _pollCancellation();
        PathStep& step = stack.top();
        const Vertex& vertex = g.getVertex(step.vertex);
        if (step.slot == vertex.neiEnd())
        {
            // No neighbour leads on: the vertex leaves the path and the level
            // below tries its next neighbour.
            _visited[step.vertex] = 0;
            stack.pop();
            if (stack.size() == 0)
                return false;
            PathStep& below = stack.top();
            const Vertex& below_vertex = g.getVertex(below.vertex);
            _path_marks[below_vertex.neiEdge(below.slot)] = 0;
            path.pop();
            below.slot = below_vertex.neiNext(below.slot);
            continue;
        }

        int v = step.vertex;
        int arc = vertex.neiEdge(step.slot);
        int nei = vertex.neiVertex(step.slot);
        if (_visited[nei] || !_isEdgeAugmentating(arc, v, _path_marks[_symmetric_arcs[arc]]))
        {
            step.slot = vertex.neiNext(step.slot);
            continue;
        }

        path.push(nei);
        _path_marks[arc] = _network.getArcType(arc, v) == 1 ? 1 : -1;
        if (nei == _sink)
            return true;
        _visited[nei] = 1;
        stack.push(PathStep{nei, g.getVertex(nei).neiBegin()});
    }
    return false;
}

// Every PATH_STEPS_PER_POLL steps of the path searches. An abandoned search
// leaves marks behind, but every search clears them before it starts.
void SkewSymmetricFlowFinder::_pollCancellation()
{
    _steps_since_poll = 0;
    if (_cancellation_handler == nullptr || !_cancellation_handler->isCancelled())
        return;
    const char* message = _cancellation_handler->cancelledRequestMessage();
    throw TimeoutException("%s", message != nullptr ? message : "");
}

// The arc's value when `from` is its tail, else its capacity minus its value:
// what the capacity exceeds the room for a step from `from` by.
int SkewSymmetricFlowFinder::_getResidualCapacity(int arc, int from) const
{
    if (_network.getArcType(arc, from) == 1)
        return _arc_values[arc];
    return _network.getArcCapacity(arc) - _arc_values[arc];
}

// Whether a step from `from` along the arc can carry more flow, given the
// mark of the arc's mirror on the current path: a mirror used the other way
// blocks the arc, a mirror used the same way doubles what the step needs.
bool SkewSymmetricFlowFinder::_isEdgeAugmentating(int arc, int from, int mirror_mark) const
{
    int direction = _network.getArcType(arc, from) == 1 ? 1 : -1;
    if (direction * mirror_mark == -1)
        return false;
    int residual = _network.getArcCapacity(arc) - _getResidualCapacity(arc, from);
    if (mirror_mark != 0)
        return residual > 1;
    return residual > 0;
}

void SkewSymmetricFlowFinder::_increaseFlowByPath(const Array<int>& path)
{
    const Graph& g = _network.g();

    int delta = -1;
    for (int i = 0; i + 1 < path.size(); i++)
    {
        int arc = g.findEdgeIndex(path[i], path[i + 1]);
        int mirror_arc = _symmetric_arcs[arc];
        int residual = _network.getArcCapacity(arc) - _getResidualCapacity(arc, path[i]);
        if (_path_marks[mirror_arc] != 0)
        {
            // An arc whose mirror runs the other way is left alone below;
            // one whose mirror runs the same way gets the increase twice.
            if (_path_marks[mirror_arc] * _path_marks[arc] != 1)
                continue;
            residual /= 2;
        }
        if (delta == -1 || residual < delta)
            delta = residual;
    }
    if (delta <= 0)
        throw Error("algorithm error: delta should be positive");

    for (int i = 0; i + 1 < path.size(); i++)
    {
        int arc = g.findEdgeIndex(path[i], path[i + 1]);
        int mirror_arc = _symmetric_arcs[arc];
        if (_path_marks[mirror_arc] != 0 && _path_marks[mirror_arc] * _path_marks[arc] == -1)
            continue;
        int change = _path_marks[arc] == 1 ? delta : -delta;
        _arc_values[arc] += change;
        _arc_values[mirror_arc] += change;
    }

    _dbgCheckConsistency();
}

void SkewSymmetricFlowFinder::_dbgCheckConsistency() const
{
    const Graph& g = _network.g();
    for (int e = g.edgeBegin(); e != g.edgeEnd(); e = g.edgeNext(e))
    {
        if (_arc_values[e] < 0 || _arc_values[e] > _network.getArcCapacity(e))
            throw Error("arc values are not in bounds");
        if (_arc_values[e] != _arc_values[_symmetric_arcs[e]])
            throw Error("symmetry arc values are not the same");
    }

    int source = _network.getSource();
    int source_divergence = -1;
    int sink_divergence = -1;
    for (int v = g.vertexBegin(); v != g.vertexEnd(); v = g.vertexNext(v))
    {
        const Vertex& vertex = g.getVertex(v);
        int divergence = 0;
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int arc = vertex.neiEdge(i);
            if (_network.getArcType(arc, v) == 1)
                divergence += _arc_values[arc];
            else
                divergence -= _arc_values[arc];
        }
        if (v == source)
            source_divergence = divergence;
        else if (v == _sink)
            sink_divergence = divergence;
        else if (divergence != 0)
            throw Error("internal vertex divergence must be zero");
    }
    if (source_divergence + sink_divergence != 0)
        throw Error("source and sink Divergence must be zero in sum");
}

} // namespace tarvic
