// Perfect matching by alternating paths, searched depth-first on an explicit
// stack so that long paths in large graphs need no deep call chain.
#include "graph/graph_perfect_matching.h"

#include "base/bit_array.h"
#include "base/reusable_variables_pool.h"
#include "graph/graph.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(GraphPerfectMatching)

GraphPerfectMatching::GraphPerfectMatching(const Graph& graph, int flags)
    : _graph(graph), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_own_edge_bits), LOCAL_POOL_BIND(_vertex_info),
      LOCAL_POOL_BIND(_path), LOCAL_POOL_BIND(_own_edge_mapping), LOCAL_POOL_BIND(_own_vertex_set),
      _edge_bits(nullptr), _edge_mapping(nullptr), _vertex_set(nullptr), _vertex_set_size(0), _targeted(0),
      _target_vertex(-1), _target_state(0), _unmatched_count(0), _current_stamp(1),
      _cancellation_handler(getCancellationHandler()), _steps_since_poll(0)
{
    if ((flags & EXTERNAL_EDGE_BITS) == 0)
    {
        // At least one byte, so that the own bit string never has a null
        // address and reset can tell it from the caller's.
        _own_edge_bits.clear_resize(bitGetSize(_graph.edgeEnd()) + 1);
        _own_edge_bits.zerofill();
        _edge_bits = _own_edge_bits.ptr();
    }
    if ((flags & EXTERNAL_EDGE_MAPPING) == 0)
    {
        _own_edge_mapping.clear_resize(_graph.edgeEnd());
        for (int i = 0; i < _own_edge_mapping.size(); i++)
            _own_edge_mapping[i] = i;
        _edge_mapping = _own_edge_mapping.ptr();
    }
    if ((flags & EXTERNAL_VERTEX_SET) == 0)
    {
        _own_vertex_set.clear();
        for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
            _own_vertex_set.push(v);
        _vertex_set = _own_vertex_set.ptr();
        _vertex_set_size = _own_vertex_set.size();
    }
    _vertex_info.clear_resize(_graph.vertexEnd());
    _vertex_info.zerofill();
    _path.clear();
}

GraphPerfectMatching::~GraphPerfectMatching()
{
}

bool GraphPerfectMatching::checkVertex(int /*vertex*/)
{
    return true;
}

bool GraphPerfectMatching::checkEdge(int /*edge*/)
{
    return true;
}

void GraphPerfectMatching::setMatchingEdgesPtr(unsigned char* edge_bits)
{
    _edge_bits = edge_bits;
}

void GraphPerfectMatching::setEdgesMappingPtr(const int* edge_mapping)
{
    _edge_mapping = edge_mapping;
}

void GraphPerfectMatching::setVerticesSetPtr(const int* vertex_set, int size)
{
    _vertex_set = vertex_set;
    _vertex_set_size = size;
}

bool GraphPerfectMatching::_ownsEdgeBits() const
{
    return _edge_bits != nullptr && _edge_bits == _own_edge_bits.ptr();
}

void GraphPerfectMatching::reset()
{
    _vertex_info.zerofill();
    if (!_ownsEdgeBits())
        throw Error("reset: internal error");
    _own_edge_bits.zerofill();
}

void GraphPerfectMatching::setEdgeMatching(int edge, bool matching)
{
    const Edge& e = _graph.getEdge(edge);
    // An edge outside the problem has no bit to carry its state.
    if (_edge_mapping[edge] == -1)
        throw Error("setEdgeMatching: internal error");
    VertexExtInfo& beg = _vertex_info[e.beg];
    VertexExtInfo& end = _vertex_info[e.end];
    int present = matching ? 0 : 1;
    if (beg.matched != present || end.matched != present)
        throw Error("setEdgeMatching: internal error");
    beg.matched = end.matched = 1 - present;
    bitSetBit(_edge_bits, _edge_mapping[edge], matching ? 1 : 0);
    _unmatched_count += matching ? -2 : 2;
}

void GraphPerfectMatching::setAllVerticesInMatching()
{
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        _vertex_info[v].matched = 1;
}

bool GraphPerfectMatching::isEdgeMatching(int edge) const
{
    if (_edge_mapping[edge] == -1)
        return false;
    return bitGetBit(_edge_bits, _edge_mapping[edge]) != 0;
}

const unsigned char* GraphPerfectMatching::getEdgesState() const
{
    return _edge_bits;
}

bool GraphPerfectMatching::isVertexInMatching(int vertex) const
{
    return _vertex_info[vertex].matched != 0;
}

void GraphPerfectMatching::removeVertexFromMatching(int vertex)
{
    const Vertex& v = _graph.getVertex(vertex);
    for (int i = v.neiBegin(); i != v.neiEnd(); i = v.neiNext(i))
    {
        int edge = v.neiEdge(i);
        if (_edge_mapping[edge] == -1 || !checkEdge(edge) || !bitGetBit(_edge_bits, _edge_mapping[edge]))
            continue;
        int nei = v.neiVertex(i);
        if (!checkVertex(nei))
            continue;
        _vertex_info[vertex].matched = 0;
        _vertex_info[nei].matched = 0;
        bitSetBit(_edge_bits, _edge_mapping[edge], 0);
        return;
    }
}

bool GraphPerfectMatching::findMatching()
{
    _unmatched_count = 0;
    for (int i = 0; i < _vertex_set_size; i++)
    {
        int v = _vertex_set[i];
        if (checkVertex(v) && !_vertex_info[v].matched)
            _unmatched_count++;
    }
    if (_unmatched_count % 2 != 0)
        return false;

    while (_unmatched_count >= 1 && findAlternatingPath())
        processPath();
    return _unmatched_count == 0;
}

bool GraphPerfectMatching::findAlternatingPath()
{
    _targeted = 0;
    for (int i = 0; i < _vertex_set_size; i++)
    {
        int v = _vertex_set[i];
        if (_vertex_info[v].matched || !checkVertex(v))
            continue;
        _path.clear();
        _path.push(v);
        _vertex_info[v].path_mark = _current_stamp;
        if (_pathFinder(v, 0))
        {
            _current_stamp++;
            return true;
        }
        _vertex_info[v].path_mark = -1;
    }
    _current_stamp++;
    return false;
}

bool GraphPerfectMatching::findAlternatingPath(int from, int to, bool first_state, bool last_state)
{
    _targeted = 1;
    _target_vertex = to;
    _target_state = last_state ? 1 : 0;
    _path.clear();
    _path.push(from);
    _vertex_info[from].path_mark = _current_stamp;
    bool found = _pathFinder(from, first_state ? 1 : 0);
    _current_stamp++;
    return found;
}

// Whether the path may end at vertex, entered through an edge of the given
// state.
bool GraphPerfectMatching::_isPathEnd(int vertex, int state) const
{
    if (_targeted)
        return vertex == _target_vertex && state == _target_state;
    return state == 0 && !_vertex_info[vertex].matched;
}

// Depth-first search for the rest of the path from start, whose first edge
// must have the given state. Each stack level stands for one vertex of the
// path and the adjacency slot it is testing; the neighbours are tested,
// marked, appended and dropped in the same order as a recursive search from
// vertex to vertex would, so the path found is the same.
bool GraphPerfectMatching::_pathFinder(int start, int state)
{
    POOLED_LOCAL(Array<PathStep>, stack);
    PathStep& first = stack.push();
    first.vertex = start;
    first.slot = _graph.getVertex(start).neiBegin();
    first.state = state;

    // Steps back are counted: between two of them the search does at most
    // one pass over the graph. The count lives in a register during the
    // search and in the object between searches.
    int steps = _steps_since_poll;
    while (stack.size() > 0)
    {
        PathStep& step = stack.top();
        const Vertex& vertex = _graph.getVertex(step.vertex);
        if (step.slot == vertex.neiEnd())
        {
            if (++steps >= PATH_STEPS_PER_POLL)
            {
                steps = 0;
                _pollCancellation();
            }
            // No neighbour leads on: drop this vertex from the path and let
            // the level below try its next neighbour.
            stack.pop();
            if (stack.size() == 0)
            {
                _steps_since_poll = steps;
                return false;
            }
            PathStep& below = stack.top();
            const Vertex& below_vertex = _graph.getVertex(below.vertex);
            _vertex_info[below_vertex.neiVertex(below.slot)].path_mark = -1;
            _path.pop();
            below.slot = below_vertex.neiNext(below.slot);
            continue;
        }

        int slot = step.slot;
        int edge = vertex.neiEdge(slot);
        int nei = vertex.neiVertex(slot);
        int step_state = step.state;
        if (_edge_mapping[edge] == -1 || _vertex_info[nei].path_mark == _current_stamp || !checkVertex(nei) ||
            !checkEdge(edge) || bitGetBit(_edge_bits, _edge_mapping[edge]) != step_state)
        {
            step.slot = vertex.neiNext(slot);
            continue;
        }

        _path.push(slot);
        _vertex_info[nei].path_mark = _current_stamp;
        if (_isPathEnd(nei, step_state))
        {
            _steps_since_poll = steps;
            return true;
        }

        PathStep& next = stack.push();
        next.vertex = nei;
        next.slot = _graph.getVertex(nei).neiBegin();
        next.state = 1 - step_state;
    }
    _steps_since_poll = steps;
    return false;
}

// Every PATH_STEPS_PER_POLL steps back of the path searches.
void GraphPerfectMatching::_pollCancellation()
{
    if (_cancellation_handler == nullptr || !_cancellation_handler->isCancelled())
        return;
    // The marks of the abandoned search must not block a later one.
    _current_stamp++;
    const char* message = _cancellation_handler->cancelledRequestMessage();
    throw TimeoutException("%s", message != nullptr ? message : "");
}

void GraphPerfectMatching::processPath()
{
    if (_path.size() < 2)
        throw Error("processPath: invalid alternating path");

    int a = _path[0];
    const Vertex& start = _graph.getVertex(a);
    int first_bit = _edge_mapping[start.neiEdge(_path[1])];
    // The first edge's state tells which way the path runs; an edge outside
    // the problem has no state to read.
    if (first_bit == -1)
        throw Error("processPath: invalid alternating path");
    int d = bitGetBit(_edge_bits, first_bit);

    if (_vertex_info[a].matched != d)
        throw Error("processPath: invalid alternating path");
    _vertex_info[a].matched = 1 - d;
    _unmatched_count += d ? 1 : -1;

    for (int i = 1; i < _path.size(); i++)
    {
        const Vertex& vertex = _graph.getVertex(a);
        int edge = vertex.neiEdge(_path[i]);
        int bit = _edge_mapping[edge];
        if (bit == -1)
            continue;
        int new_state = 1 - d;
        if (bitGetBit(_edge_bits, bit) == new_state)
            throw Error("processPath: invalid alternating path");
        bitSetBit(_edge_bits, bit, new_state);
        d = new_state;
        a = vertex.neiVertex(_path[i]);
    }

    if (_vertex_info[a].matched == d)
        throw Error("processPath: invalid alternating path");
    _vertex_info[a].matched = d;
    _unmatched_count += d ? -1 : 1;
}

const int* GraphPerfectMatching::getPath() const
{
    return _path.ptr();
}

int GraphPerfectMatching::getPathSize() const
{
    return _path.size();
}

void GraphPerfectMatching::setPath(const int* data, int count)
{
    _path.copy(data, count);
}

} // namespace tarvic
