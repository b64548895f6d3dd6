// Depth-first search over partial mappings with terminal sets on both sides,
// a size look-ahead and undo logs; the stack of search states is explicit.
#include "graph/embedding_enumerator.h"

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"
#include "graph/graph.h"

namespace tarvic
{

GraphVertexEquivalence::~GraphVertexEquivalence()
{
}

namespace
{

// Binary min-heap of vertex indices, used while the visiting order is built
// to find the lowest-index terminal subgraph vertex without a scan.
void heapPush(Array<int>& heap, int value)
{
    int i = heap.size();
    heap.push(value);
    int* h = heap.ptr();
    while (i > 0)
    {
        int parent = (i - 1) / 2;
        if (h[parent] <= value)
            break;
        h[i] = h[parent];
        i = parent;
    }
    h[i] = value;
}

int heapPop(Array<int>& heap)
{
    int* h = heap.ptr();
    int result = h[0];
    int last = heap.pop();
    int n = heap.size();
    if (n == 0)
        return result;
    int i = 0;
    while (true)
    {
        int child = 2 * i + 1;
        if (child >= n)
            break;
        if (child + 1 < n && h[child + 1] < h[child])
            child++;
        if (last <= h[child])
            break;
        h[i] = h[child];
        i = child;
    }
    h[i] = last;
    return result;
}

} // namespace

LOCAL_POOL_DEFINE(EmbeddingEnumerator)

EmbeddingEnumerator::EmbeddingEnumerator(Graph& supergraph)
    : allow_many_to_one(false), cb_embedding(nullptr), cb_match_vertex(nullptr), cb_match_edge(nullptr),
      cb_vertex_remove(nullptr), cb_edge_add(nullptr), cb_vertex_add(nullptr), cb_allow_many_to_one(nullptr),
      userdata(nullptr), _subgraph(nullptr), _supergraph(&supergraph), _equivalence_handler(nullptr), LOCAL_POOL_INIT(),
      LOCAL_POOL_BIND(_core_1), LOCAL_POOL_BIND(_core_2), LOCAL_POOL_BIND(_term2), LOCAL_POOL_BIND(_unterm2),
      LOCAL_POOL_BIND(_node_pool), LOCAL_POOL_BIND(_g1_fast), LOCAL_POOL_BIND(_g2_fast),
      LOCAL_POOL_BIND(_query_match_state), LOCAL_POOL_BIND(_enumerators), _t1_len_pre(0), _first_image_from(0),
      _supergraph_marked(false), _cancellation_check_number(0),
      _cancellation_handler(getCancellationHandler())
{
    // The containers come from an earlier enumerator as it left them; the
    // states go first, since their sets give nodes back to the pool.
    _enumerators.clear();
    _node_pool.clear();
    _core_1.clear();
    _term2.clear();
    _unterm2.clear();
    _query_match_state.clear();
    _core_2.clear();
    validate();
    _enumerators.push(*this);
}

EmbeddingEnumerator::~EmbeddingEnumerator()
{
    // The states hold nodes of the pooled node pool, which the block destroys
    // before the stack at process exit: drop them now, keeping the buffers.
    _enumerators.clear();
}

void EmbeddingEnumerator::setSubgraph(Graph& subgraph)
{
    _subgraph = &subgraph;
    _core_1.clear_resize(subgraph.vertexEnd());
    _core_1.fffill();
    _t1_len_pre = 0;
    _terminatePreviousMatch();
    _g1_fast.setGraph(subgraph);
}

void EmbeddingEnumerator::validate()
{
    _core_2.expandFill(_supergraph->vertexEnd(), -1);
    _g2_fast.setGraph(*_supergraph);
}

void EmbeddingEnumerator::ignoreSubgraphVertex(int idx)
{
    if (_subgraph == nullptr)
        throw Error("no subgraph");
    _core_1[idx] = -3;
}

void EmbeddingEnumerator::ignoreSupergraphVertex(int idx)
{
    _core_2[idx] = -3;
}

void EmbeddingEnumerator::setEquivalenceHandler(GraphVertexEquivalence* handler)
{
    _equivalence_handler = handler;
}

void EmbeddingEnumerator::setFirstImageFrom(int idx)
{
    _first_image_from = idx;
}

bool EmbeddingEnumerator::fix(int sub_idx, int super_idx)
{
    return _enumerators[0].fix(sub_idx, super_idx, true);
}

bool EmbeddingEnumerator::unsafeFix(int sub_idx, int super_idx)
{
    return _enumerators[0].fix(sub_idx, super_idx, false);
}

void EmbeddingEnumerator::processStart()
{
    if (_subgraph == nullptr)
        throw Error("subgraph not set");

    if (_equivalence_handler != nullptr)
    {
        _equivalence_handler->prepare();
        _enumerators[0].setUseEquivalence(_equivalence_handler->isHeuristicEnabled());
    }
    else
        _enumerators[0].setUseEquivalence(false);

    // A search stopped at an embedding is dropped without undoing it.
    while (_enumerators.size() > 1)
        _enumerators.pop();

    POOLED_LOCAL(Array<int>, core1_pre);
    core1_pre.copy(_core_1);
    int t1_len_pre = _t1_len_pre;

    // Marks the subgraph vertices of the order as placed while it is built.
    int placed = _supergraph->vertexEnd();

    POOLED_LOCAL(Array<int>, terminal_heap);
    for (int v = _subgraph->vertexBegin(); v != _subgraph->vertexEnd(); v = _subgraph->vertexNext(v))
        if (_core_1[v] == -2)
            heapPush(terminal_heap, v);
    int free_cursor = _subgraph->vertexBegin();

    _query_match_state.clear();
    while (true)
    {
        int v = _getNextNode1(terminal_heap, free_cursor);
        if (v == -1)
            break;

        int parent = -1;
        int count;
        const int* neighbours = _g1_fast.getVertexNeiVertices(v, count);
        for (int i = 0; i < count; i++)
            if (_core_1[neighbours[i]] >= 0)
            {
                parent = neighbours[i];
                break;
            }

        _QuertMatchState& entry = _query_match_state.push();
        entry.node = v;
        entry.parent = parent;
        entry.t1_len = _t1_len_pre;
        _fixNode1(v, placed, &terminal_heap);
    }
    _QuertMatchState& sentinel = _query_match_state.push();
    sentinel.node = sentinel.parent = sentinel.t1_len = -1;

    _core_1.copy(core1_pre);
    _t1_len_pre = t1_len_pre;
    _enumerators[0].initForFirstSearch(_t1_len_pre);

    // The stack never holds more than the base state and one state per
    // entry of the order: room for all of them now keeps the reserve before
    // each copy from growing the buffer one state at a time.
    _enumerators.reserve(_query_match_state.size() + 1);
}

bool EmbeddingEnumerator::processNext()
{
    // Undo the last pair of the embedding the previous call stopped at.
    if (_enumerators.size() > 1)
    {
        _enumerators.top().restore();
        _enumerators.pop();
    }

    while (true)
    {
        int r = _enumerators.top().nextPair();
        if (r == 0)
            return true;
        if (r == 1)
        {
            if (_enumerators.size() == 1)
                return false;
            _enumerators.top().restore();
            _enumerators.pop();
        }
        else
        {
            int node1 = _enumerators.top()._current_node1;
            int node2 = _enumerators.top()._current_node2;
            // The copy reads its source after the slot is added: make room first
            // so that the source does not move.
            _enumerators.reserve(_enumerators.size() + 1);
            _Enumerator& parent = _enumerators.top();
            _enumerators.push(parent);
            _enumerators.top().addPair(node1, node2);
        }
        _pollCancellation();
    }
}

int EmbeddingEnumerator::process()
{
    processStart();
    return processNext() ? 0 : 1;
}

int* EmbeddingEnumerator::getSubgraphMapping()
{
    return _core_1.ptr();
}

int* EmbeddingEnumerator::getSupergraphMapping()
{
    return _core_2.ptr();
}

int EmbeddingEnumerator::countUnmappedSubgraphVertices()
{
    if (_subgraph == nullptr)
        throw Error("subgraph not set");
    return _countUnmappedVertices(*_subgraph, _core_1);
}

int EmbeddingEnumerator::countUnmappedSupergraphVertices()
{
    return _countUnmappedVertices(*_supergraph, _core_2);
}

int EmbeddingEnumerator::countUnmappedSubgraphEdges()
{
    if (_subgraph == nullptr)
        throw Error("subgraph not set");
    return _countUnmappedEdges(*_subgraph, _core_1);
}

int EmbeddingEnumerator::countUnmappedSupergraphEdges()
{
    return _countUnmappedEdges(*_supergraph, _core_2);
}

static bool isUnmapped(int code)
{
    return code == -1 || code == -2;
}

int EmbeddingEnumerator::_countUnmappedVertices(const Graph& graph, const Array<int>& core)
{
    int count = 0;
    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        if (isUnmapped(core[v]))
            count++;
    return count;
}

int EmbeddingEnumerator::_countUnmappedEdges(const Graph& graph, const Array<int>& core)
{
    int count = 0;
    for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
    {
        const Edge& edge = graph.getEdge(e);
        if (isUnmapped(core[edge.beg]) && isUnmapped(core[edge.end]))
            count++;
    }
    return count;
}

// The lowest-index terminal subgraph vertex; while none is terminal, the
// lowest-index free one (the start of a new connected part). Codes only move
// from -1 to -2 to placed while the order is built, so the free cursor never
// has to step back.
int EmbeddingEnumerator::_getNextNode1(Array<int>& terminal_heap, int& free_cursor)
{
    if (terminal_heap.size() > 0)
        return heapPop(terminal_heap);
    if (_t1_len_pre != 0)
        return -1;
    for (; free_cursor != _subgraph->vertexEnd(); free_cursor = _subgraph->vertexNext(free_cursor))
        if (_core_1[free_cursor] == -1)
            return free_cursor;
    return -1;
}

void EmbeddingEnumerator::_fixNode1(int v, int value, Array<int>* terminal_heap)
{
    if (_core_1[v] == -2)
        _t1_len_pre--;
    _core_1[v] = value;

    int count;
    const int* neighbours = _g1_fast.getVertexNeiVertices(v, count);
    for (int i = 0; i < count; i++)
    {
        int u = neighbours[i];
        if (_core_1[u] == -1)
        {
            _core_1[u] = -2;
            _t1_len_pre++;
            if (terminal_heap != nullptr)
                heapPush(*terminal_heap, u);
        }
    }
}

void EmbeddingEnumerator::_terminatePreviousMatch()
{
    // Unmarked codes are all free or ignored, and stay so: a fresh
    // enumerator on a large graph skips the walk.
    if (_supergraph_marked)
        for (int v = _supergraph->vertexBegin(); v < _supergraph->vertexEnd(); v = _supergraph->vertexNext(v))
        {
            if (_core_2[v] >= 0)
                _core_2[v] = -3;
            else if (_core_2[v] == -2)
                _core_2[v] = -1;
        }
    _supergraph_marked = false;
    _term2.clear();
    _unterm2.clear();
    _enumerators[0].reset();
    _query_match_state.clear();
}

void EmbeddingEnumerator::_pollCancellation()
{
    if (_cancellation_handler == nullptr)
        return;
    if (_cancellation_check_number == 0 && _cancellation_handler->isCancelled())
    {
        const char* message = _cancellation_handler->cancelledRequestMessage();
        throw TimeoutException("%s", message != nullptr ? message : "");
    }
    // Only the step number modulo 100 matters; keeping the remainder lets the
    // count run for the enumerator's whole life without overflow.
    if (++_cancellation_check_number == 100)
        _cancellation_check_number = 0;
}

// ---- search states ----

EmbeddingEnumerator::_Enumerator::_Enumerator(EmbeddingEnumerator& context)
    : _current_node1(-1), _current_node2(-1), _context(context), _use_equivalence(false),
      _mapped_orbit_ids(context._node_pool), _t1_len(0), _t2_len(0), _selected_node1(-1), _selected_node2(-1),
      _node1_prev_value(-1), _node2_prev_value(-1), _current_node1_idx(0)
{
    _initState();
}

EmbeddingEnumerator::_Enumerator::_Enumerator(const _Enumerator& other)
    : _current_node1(other._current_node1), _current_node2(-1), _context(other._context), _use_equivalence(false),
      _mapped_orbit_ids(other._context._node_pool), _t1_len(other._t1_len), _t2_len(other._t2_len), _selected_node1(-1),
      _selected_node2(-1), _node1_prev_value(-1), _node2_prev_value(-1), _current_node1_idx(other._current_node1_idx)
{
    if (other._use_equivalence && _context._equivalence_handler != nullptr)
        _use_equivalence = _context._equivalence_handler->isHeuristicEnabled();
    _initState();
}

void EmbeddingEnumerator::_Enumerator::_initState()
{
    _current_node2 = -1;
    _current_node2_idx = -1;
    _current_node2_parent = -1;
    _current_node2_nei_index = -1;
    _term2_begin = _context._term2.size();
    _unterm2_begin = _context._unterm2.size();
}

void EmbeddingEnumerator::_Enumerator::reset()
{
    _mapped_orbit_ids.clear();
    _current_node1_idx = 0;
    _t2_len = 0;
    _initState();
}

void EmbeddingEnumerator::_Enumerator::setUseEquivalence(bool use)
{
    _use_equivalence = use;
}

bool EmbeddingEnumerator::_Enumerator::_isEquivalenceOn() const
{
    return _use_equivalence && _context._equivalence_handler != nullptr;
}

void EmbeddingEnumerator::_Enumerator::initForFirstSearch(int t1_len)
{
    _t1_len = t1_len;
    _current_node1_idx = 0;
    _current_node1 = _context._query_match_state[0].node;
}

bool EmbeddingEnumerator::_Enumerator::fix(int node1, int node2, bool safe)
{
    int code1 = _context._core_1[node1];
    int code2 = _context._core_2[node2];
    if (code1 != -1 && code1 != -2)
        return false;
    if (code2 != -1 && code2 != -2)
        return false;
    if (safe && !_checkPair(node1, node2))
        return false;
    _fixPair(node1, node2);
    return true;
}

void EmbeddingEnumerator::_Enumerator::_fixPair(int node1, int node2)
{
    _context._fixNode1(node1, node2, nullptr);
    _t1_len = _context._t1_len_pre;
    _addPairNode2(node1, node2);
}

int EmbeddingEnumerator::_Enumerator::nextPair()
{
    EmbeddingEnumerator& c = _context;

    if (_current_node1 == -1)
    {
        // Every vertex of the order is placed: report the embedding once.
        _current_node1 = -2;
        if (c.cb_embedding == nullptr)
            return 0;
        return c.cb_embedding(*c._subgraph, *c._supergraph, c._core_1.ptr(), c._core_2.ptr(), c.userdata) != 0 ? 1 : 0;
    }
    if (_current_node1 == -2)
        return 1;

    // More terminal vertices on the subgraph side than on the supergraph
    // side: no extension can succeed.
    if (_t1_len > _t2_len && !c.allow_many_to_one)
        return 1;

    return _tryCandidate();
}

int EmbeddingEnumerator::_Enumerator::_tryCandidate()
{
    GraphFastAccess& g2 = _context._g2_fast;

    if (_t2_len == 0)
    {
        if (_current_node1_idx == 0 && _context._first_image_from > 0)
            return _tryFirstCandidateFrom(_context._first_image_from);
        int count;
        g2.prepareVertices(count);
        for (_current_node2_idx++; _current_node2_idx < count; _current_node2_idx++)
        {
            _current_node2 = g2.getVertex(_current_node2_idx);
            if (_checkNode2(_current_node2, _current_node1) && _checkPair(_current_node1, _current_node2))
                return 2;
        }
        return 1;
    }

    if (_current_node2_parent == -1)
    {
        int parent = _context._query_match_state[_current_node1_idx].parent;
        if (parent == -1)
            throw Error("internal error: node1_parent == -1");
        _current_node2_parent = _context._core_1[parent];
        if (_current_node2_parent < 0)
            throw Error("_current_node2_parent < 0");
    }

    // Read by offset: the pair checks prepare further vertices of the same
    // flat table, which may move it.
    int count;
    int offset = g2.prepareVertexNeiVertices(_current_node2_parent, count);
    for (_current_node2_nei_index++; _current_node2_nei_index < count; _current_node2_nei_index++)
    {
        _current_node2 = g2.getVertexNeiVertiex(offset, _current_node2_nei_index);
        if (_checkNode2(_current_node2, _current_node1) && _checkPair(_current_node1, _current_node2))
            return 2;
    }
    return 1;
}

// The cursor _current_node2_idx holds the last vertex index tried here.
int EmbeddingEnumerator::_Enumerator::_tryFirstCandidateFrom(int from)
{
    const Graph& g = *_context._supergraph;
    int end = g.vertexEnd();
    int v;
    if (_current_node2_idx >= end)
        return 1;
    if (_current_node2_idx >= 0)
        v = g.vertexNext(_current_node2_idx);
    else if (from >= end)
        v = end;
    else
        v = g.hasVertex(from) ? from : g.vertexNext(from);
    for (; v != end; v = g.vertexNext(v))
    {
        _current_node2_idx = v;
        _current_node2 = v;
        if (_checkNode2(v, _current_node1) && _checkPair(_current_node1, v))
            return 2;
    }
    _current_node2_idx = end;
    return 1;
}

bool EmbeddingEnumerator::_Enumerator::_checkNode2(int node2, int node1)
{
    EmbeddingEnumerator& c = _context;
    int code = c._core_2[node2];

    if (code == -2)
        return true;
    if (_t2_len == 0 && code == -1)
        return true;
    if (!c.allow_many_to_one)
        return false;
    if (code == -3)
        return false;
    if (c.cb_allow_many_to_one != nullptr)
    {
        if (!c.cb_allow_many_to_one(*c._subgraph, node1, c.userdata))
            return false;
        if (code >= 0 && !c.cb_allow_many_to_one(*c._subgraph, code, c.userdata))
            return false;
    }
    return true;
}

bool EmbeddingEnumerator::_Enumerator::_checkPair(int node1, int node2)
{
    EmbeddingEnumerator& c = _context;
    Graph& sub = *c._subgraph;
    Graph& super = *c._supergraph;

    if (c.cb_match_vertex != nullptr && !c.cb_match_vertex(sub, super, c._core_1.ptr(), node1, node2, c.userdata))
        return false;

    // Only the supergraph table is prepared inside the loop, so the pointers
    // into the subgraph table stay valid.
    int count, edge_count;
    const int* neighbours = c._g1_fast.getVertexNeiVertices(node1, count);
    const int* edges = c._g1_fast.getVertexNeiEdges(node1, edge_count);
    const int* core1 = c._core_1.ptr();

    bool edge_added = false;
    bool failed = false;
    for (int i = 0; i < count; i++)
    {
        int image = core1[neighbours[i]];
        if (image < 0)
            continue;
        int edge1 = edges[i];
        int edge2 = c._g2_fast.findEdgeIndex(node2, image);
        if (edge2 == -1 || (c.cb_match_edge != nullptr && !c.cb_match_edge(sub, super, edge1, edge2, c.userdata)))
        {
            failed = true;
            break;
        }
        if (c.cb_edge_add != nullptr)
            c.cb_edge_add(sub, super, edge1, edge2, c.userdata);
        edge_added = true;
    }

    if (!failed && _isEquivalenceOn())
    {
        int k = c._equivalence_handler->getEquivalenceClass(node2);
        if (k != -1)
        {
            uint64_t key = ((uint64_t)(uint32_t)node1 << 32) | (uint32_t)k;
            // An equivalent candidate was tried for node1 at this level.
            if (_mapped_orbit_ids.find_or_insert(key))
                failed = true;
        }
    }

    if (failed)
    {
        if (edge_added && c.cb_vertex_remove != nullptr)
            c.cb_vertex_remove(sub, node1, c.userdata);
        return false;
    }

    if (c.cb_vertex_add != nullptr)
        c.cb_vertex_add(sub, super, node1, node2, c.userdata);
    return true;
}

void EmbeddingEnumerator::_Enumerator::addPair(int node1, int node2)
{
    const Array<_QuertMatchState>& order = _context._query_match_state;
    if (order[_current_node1_idx].node != node1)
        throw Error("internal error: query atom %d is unexpected in addPair", node1);
    _current_node1_idx++;
    _current_node1 = order[_current_node1_idx].node;
    _t1_len = order[_current_node1_idx].t1_len;
    _addPairNode2(node1, node2);
}

void EmbeddingEnumerator::_Enumerator::_addPairNode2(int node1, int node2)
{
    EmbeddingEnumerator& c = _context;
    Array<int>& core1 = c._core_1;
    Array<int>& core2 = c._core_2;

    if (core2[node2] == -2)
        _t2_len--;

    _selected_node1 = node1;
    _selected_node2 = node2;
    _node1_prev_value = core1[node1];
    _node2_prev_value = core2[node2];
    // In many-to-one mode this may overwrite another subgraph vertex on
    // node2; the old code comes back on undo.
    core1[node1] = node2;
    core2[node2] = node1;
    c._supergraph_marked = true;

    if (_t1_len >= 1)
    {
        // The next vertex of the order has a placed neighbour.
        int count;
        const int* neighbours = c._g2_fast.getVertexNeiVertices(node2, count);
        for (int i = 0; i < count; i++)
        {
            int v = neighbours[i];
            if (core2[v] == -1)
            {
                core2[v] = -2;
                _t2_len++;
                c._term2.push(v);
            }
        }
    }
    else
    {
        // A new connected part begins (or the order is complete): the
        // terminal set of the supergraph belongs to the part just placed.
        for (int i = 0; i < c._term2.size(); i++)
        {
            int v = c._term2[i];
            if (core2[v] == -2)
            {
                core2[v] = -1;
                c._unterm2.push(v);
            }
        }
        _t2_len = 0;
    }

    if (_isEquivalenceOn())
        c._equivalence_handler->markVertexMapped(node2);
}

void EmbeddingEnumerator::_Enumerator::restore()
{
    EmbeddingEnumerator& c = _context;
    Array<int>& core2 = c._core_2;

    for (int i = _term2_begin; i < c._term2.size(); i++)
        core2[c._term2[i]] = -1;
    c._term2.resize(_term2_begin);

    for (int i = _unterm2_begin; i < c._unterm2.size(); i++)
        core2[c._unterm2[i]] = -2;
    c._unterm2.resize(_unterm2_begin);

    if (_selected_node1 >= 0)
    {
        c._core_1[_selected_node1] = _node1_prev_value;
        core2[_selected_node2] = _node2_prev_value;
        if (c.cb_vertex_remove != nullptr)
            c.cb_vertex_remove(*c._subgraph, _selected_node1, c.userdata);
        if (_isEquivalenceOn())
            c._equivalence_handler->markVertexUnmapped(_selected_node2);
    }
}

} // namespace tarvic
