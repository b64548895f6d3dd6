// Automorphism search: preparation of the internal graph, the command loop
// over the search tree, leaves and the automorphisms they give, pruning,
// and the results. The refinement of the ordered partitions is in
// automorphism_search_refine.cpp, the mapping of the first path's nodes
// onto the current one in automorphism_search_mapping.cpp. The walk order,
// the pruning and the refinement decide the canonical labelling, so each
// step keeps its exact order.
#include "graph/automorphism_search.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/keyed_qsort.h"
#include "base/reusable_variables_pool.h"
#include "graph/graph.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(AutomorphismSearch)

AutomorphismSearch::AutomorphismSearch()
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_commands), LOCAL_POOL_BIND(_order), LOCAL_POOL_BIND(_levels), LOCAL_POOL_BIND(_graph),
      LOCAL_POOL_BIND(_vertices), LOCAL_POOL_BIND(_internal_index), LOCAL_POOL_BIND(_degrees), LOCAL_POOL_BIND(_target_cells),
      LOCAL_POOL_BIND(_fix_sets), LOCAL_POOL_BIND(_rep_sets), LOCAL_POOL_BIND(_active), LOCAL_POOL_BIND(_perm),
      LOCAL_POOL_BIND(_work), LOCAL_POOL_BIND(_split_counts), LOCAL_POOL_BIND(_vertex_counts), LOCAL_POOL_BIND(_first_leaf),
      LOCAL_POOL_BIND(_best_leaf), LOCAL_POOL_BIND(_orbits), LOCAL_POOL_BIND(_on_path), LOCAL_POOL_BIND(_cell_ranges),
      LOCAL_POOL_BIND(_edge_rank_counts), LOCAL_POOL_BIND(_edge_sources), LOCAL_POOL_BIND(_splitter_links),
      LOCAL_POOL_BIND(_touched), LOCAL_POOL_BIND(_rank_heads), LOCAL_POOL_BIND(_rank_next), LOCAL_POOL_BIND(_rank_values),
      LOCAL_POOL_BIND(_cell_start), LOCAL_POOL_BIND(_cell_end), LOCAL_POOL_BIND(_rotation_stamp),
      LOCAL_POOL_BIND(_touched_cells), LOCAL_POOL_BIND(_touched_mark), LOCAL_POOL_BIND(_linked_positions),
      LOCAL_POOL_BIND(_level_log), LOCAL_POOL_BIND(_active_list), LOCAL_POOL_BIND(_cell_value), LOCAL_POOL_BIND(_cell_winner),
      LOCAL_POOL_BIND(_moved), LOCAL_POOL_BIND(_moved_vertices), LOCAL_POOL_BIND(_mapping), LOCAL_POOL_BIND(_mark),
      LOCAL_POOL_BIND(_first_level_start), LOCAL_POOL_BIND(_first_level_positions),
      LOCAL_POOL_BIND(_first_cell_of), LOCAL_POOL_BIND(_cell_of), LOCAL_POOL_BIND(_image), LOCAL_POOL_BIND(_preimage),
      LOCAL_POOL_BIND(_region_mark), LOCAL_POOL_BIND(_region), LOCAL_POOL_BIND(_region_cells), LOCAL_POOL_BIND(_queue),
      LOCAL_POOL_BIND(_list_entries),
      _poll_countdown(_POLL_PERIOD), _n(0), _source_graph(nullptr), _first_branch_level(0), _best_level(0),
      _best_branch_level(0), _branch_vertex(-1), _prune_pending(false), _orbit_count(0), _rotation_clock(0),
      _settling(false), _settled_turns(0), _leaf_cells(0), _split_first_end(0), _tournament_size(1), _mark_stamp(0),
      _region_stamp(0), _moved_known(false)
{
    find_canonical = true;
    degree_first = true;
    reverse_splits = false;
    sorting_refinement = false;
    automorphism_store_limit = 100;
    callback_context = nullptr;
    ignore_mask = nullptr;
    cb_vertex_cmp = nullptr;
    cb_vertex_rank = nullptr;
    cb_edge_rank = nullptr;
    cb_check_automorphism = nullptr;
    cb_compare_mapped = nullptr;
    automorphism_context = nullptr;
    cb_automorphism = nullptr;

    _commands.clear();
}

AutomorphismSearch::~AutomorphismSearch()
{
}

void AutomorphismSearch::_poll()
{
}

bool AutomorphismSearch::_searched(int vertex) const
{
    return ignore_mask == nullptr || ignore_mask[vertex] == 0;
}

int AutomorphismSearch::_cmp_vertices(int a, int b, void* context)
{
    AutomorphismSearch& self = *static_cast<AutomorphismSearch*>(context);
    self._tick();
    int d = self._degrees[a] - self._degrees[b];

    if (self.degree_first && d != 0)
        return d;
    if (self.cb_vertex_cmp == nullptr)
        return d;
    int c = self.cb_vertex_cmp(*self._source_graph, a, b, self.callback_context);
    if (c != 0)
        return c;
    return self.degree_first ? 0 : d;
}

// Builds the internal graph of the searched vertices and the initial
// partition: cells in ascending rank, vertices of a cell in ascending
// internal number.
void AutomorphismSearch::_prepareGraph(Graph& graph)
{
    _graph.clear();
    _vertices.clear();
    _edge_sources.clear();
    _levels.clear();
    _internal_index.clear_resize(graph.vertexEnd());
    _internal_index.fffill();
    _degrees.clear_resize(graph.vertexEnd());
    _degrees.zerofill();

    POOLED_LOCAL(Array<int>, ranks);
    POOLED_LOCAL(Array<int>, buckets);

    if (cb_vertex_rank != nullptr && cb_vertex_cmp != nullptr)
        throw Error("both vertex rank and vertex compare callbacks specified");

    _source_graph = &graph;

    if (cb_vertex_cmp == nullptr)
    {
        for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        {
            if (!_searched(v))
                continue;
            ranks.push(cb_vertex_rank != nullptr ? cb_vertex_rank(graph, v, callback_context) : 0);
            _vertices.push(v);
        }
    }
    else
    {
        for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
            if (_searched(v))
                _vertices.push(v);

        for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
        {
            const Edge& edge = graph.getEdge(e);
            if (_searched(edge.beg) && _searched(edge.end))
            {
                _degrees[edge.beg]++;
                _degrees[edge.end]++;
            }
        }

        // The vertices take the order of _vertices.qsort(_cmp_vertices):
        // its tie order names the internal vertices, which the search's
        // choices follow. The ranks come from an n log n sort, and the keyed
        // replay of the quicksort then spares its quadratic comparisons on
        // runs of equal vertices, as a chain's are.
        POOLED_LOCAL(Array<int>, sorted);
        sorted.copy(_vertices);
        std::stable_sort(sorted.ptr(), sorted.ptr() + sorted.size(),
                         [this](int a, int b) { return _cmp_vertices(a, b, this) < 0; });
        POOLED_LOCAL(Array<int>, rank_of);
        rank_of.clear_resize(graph.vertexEnd());
        int rank = 0;
        for (int i = 0; i < sorted.size(); i++)
        {
            if (i > 0 && _cmp_vertices(sorted[i], sorted[i - 1], this) != 0)
                rank++;
            rank_of[sorted[i]] = rank;
        }
        for (int i = 0; i < _vertices.size(); i++)
            ranks.push(rank_of[_vertices[i]]);
        KeyedQsort replay;
        replay.sort(_vertices, ranks);
    }

    for (int i = 0; i < _vertices.size(); i++)
    {
        _graph.addVertex();
        _internal_index[_vertices[i]] = i;
        _levels.push(_NO_CELL_END);
        while (buckets.size() <= ranks[i])
            buckets.push(0);
        // A negative rank fails here, in the array's index check.
        buckets[ranks[i]]++;
    }

    for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
    {
        const Edge& edge = graph.getEdge(e);
        if (!_searched(edge.beg) || !_searched(edge.end))
            continue;
        int internal = _graph.addEdge(_internal_index[edge.beg], _internal_index[edge.end]);
        while (_edge_sources.size() <= internal)
            _edge_sources.push(-1);
        _edge_sources[internal] = e;
    }

    // Bucket counts become the start positions of their cells.
    int start = 0;
    for (int r = 0; r < buckets.size(); r++)
    {
        int count = buckets[r];
        if (count <= 0)
            continue;
        buckets[r] = start;
        _levels[start + count - 1] = 0;
        start += count;
    }

    _n = _graph.vertexCount();
    _order.clear_resize(_n);
    for (int i = 0; i < _n; i++)
        _order[buckets[ranks[i]]++] = i;
}

void AutomorphismSearch::process(Graph& graph)
{
    _prepareGraph(graph);

    _active.clear_resize(_n);
    _active.zerofill();
    _active_words.assign((_n + 63) / 64, 0);
    _active_summary.assign((_active_words.size() + 63) / 64 + 1, 0);
    _active_list.clear();
    _perm.clear_resize(_n);
    for (int i = 0; i < _n; i++)
        _perm[i] = i;
    _moved.clear();
    _moved_vertices.clear();
    _moved_known = false;
    _mapping.clear_resize(graph.vertexEnd());
    _mapping.fffill();
    for (int i = 0; i < _n; i++)
        _mapping[_vertices[i]] = _vertices[i];
    _work.clear_resize(_n);
    _first_leaf.clear_resize(_n);
    _best_leaf.clear_resize(_n);
    _on_path.clear_resize(_n);
    _vertex_counts.clear_resize(_n);
    _orbits.clear_resize(_n);
    _splitter_links.clear_resize(_n);
    _splitter_links.zerofill();
    _rank_heads.clear_resize(_n);
    _rank_heads.fffill();
    _touched_mark.clear_resize(_n);
    _touched_mark.zerofill();
    // The marks and the mapping's scratch are sized when first needed.
    _mark.clear();
    _mark_stamp = INT_MAX;
    _region_mark.clear();
    _region_stamp = INT_MAX;
    _touched_cells.clear();
    _touched.clear();
    _rank_next.clear();
    _rank_values.clear();
    _level_log.clear();
    _list_entries.clear();
    _fix_sets.clear();
    _rep_sets.clear();
    _commands.clear();
    _rotation_clock = 0;

    if (_n == 0)
        return;

    _on_path.zerofill();
    _prune_pending = false;
    _orbit_count = _n;

    _levels[_n - 1] = 0;
    int cells = 0;
    for (int i = 0; i < _n; i++)
    {
        if (_levels[i] != 0)
            _levels[i] = _NO_CELL_END;
        else
            cells++;
    }

    _findSettledCells();
    _initCells();

    _clearActive();
    for (int i = 0; i < _n; i++)
        if (i == 0 || _levels[i - 1] == 0)
            _setActive(i, 1);

    for (int i = 0; i < _n; i++)
        _orbits[i] = i;

    _pushCall(1, cells, _REFINE_ROOT);

    _runCommands();

    _joinSettledOrbits();
    if (_orbit_count < _n)
        _flattenOrbits();
}

// In compare mode the cells are of one degree, and a cell of vertices
// without searched neighbours (one-atom components, say) is never split:
// nothing links to it. The walk would take such cells first, as the target
// cell rule prefers vertices of degree 0, and go down one level per vertex
// of them, each a refinement that splits nothing and only turns every other
// cell by one place, before it reaches the rest of the graph; their leaves
// all list the rest alike, and its exploration below them repeats for every
// order of theirs, found equal only at the leaves: time cubic in their
// number. They are settled here instead: never a target cell, left in their
// initial order (ascending internal number, the order in which the walk
// would have taken them), and a node is a leaf once the other cells are
// single vertices. The root then turns the other cells by as many places as
// that descent would have, so that the rest of the walk is the same, and
// each settled cell ends as one orbit, as its exchanges would have made it.
void AutomorphismSearch::_findSettledCells()
{
    _settled_turns = 0;
    _settling = cb_vertex_cmp != nullptr;
    if (_settling)
    {
        for (int c1 = 0; c1 < _n;)
        {
            int c2 = _cellEnd(c1, 0);
            if (_isSettled(c1))
                _settled_turns += c2 - c1;
            c1 = c2 + 1;
        }
    }
    _settling = _settled_turns > 0;
    _leaf_cells = _n - _settled_turns;
}

// Whether the cell starting at `start` is settled (see _findSettledCells).
bool AutomorphismSearch::_isSettled(int start) const
{
    return _settling && _graph.getVertex(_order[start]).degree() == 0;
}

// The turns the root's other cells would have taken from the descent
// through the settled cells: one per refinement, each splitting nothing.
// They are owed to the cells, which take them when next looked at.
void AutomorphismSearch::_turnForSettledCells()
{
    for (int c1 = 0; c1 < _n; c1 = _cell_end[c1] + 1)
        if (_cell_value[c1] != 0)
            _rotation_stamp[c1] -= _settled_turns;
}

void AutomorphismSearch::_joinSettledOrbits()
{
    if (_settled_turns == 0)
        return;
    for (int c1 = 0; c1 < _n;)
    {
        int c2 = _cellEnd(c1, 0);
        if (c2 > c1 && _isSettled(c1))
        {
            for (int p = c1 + 1; p <= c2; p++)
                _orbits[_order[p]] = _order[c1];
            _orbit_count -= c2 - c1;
        }
        c1 = c2 + 1;
    }
}

// The tree walk. `ret` carries what a finished node returns to its parent,
// -1 right after a push: the walk unwinds to the returned level.
void AutomorphismSearch::_runCommands()
{
    int ret = -1;

    while (_commands.size() > 0)
    {
        _poll();
        _Call call = _commands.top();

        switch (call.command)
        {
        case _REFINE_ROOT:
        case _REFINE_FIRST_CHILD:
        case _REFINE_OTHER_CHILD_OF_FIRST:
        case _REFINE_CHILD_OF_OTHER:
        {
            bool first_path = call.command == _REFINE_ROOT || call.command == _REFINE_FIRST_CHILD;
            ret = first_path ? _firstNode(call.level, call.cell_count) : _otherNode(call.level, call.cell_count);
            if (ret >= 0)
                _commands.pop();
            break;
        }
        case _FIRST_NODE_CHILDREN:
        case _OTHER_NODE_CHILDREN:
            ret = _nextChild(call, ret);
            break;
        default:
            throw Error("internal: bad command %d", call.command);
        }
    }
}

// Goes on with the children of the node on top: takes back the child that
// returned `ret` (unless -1), then pushes the next child to try, or pops
// the node. Returns the new `ret`.
int AutomorphismSearch::_nextChild(const _Call& call, int ret)
{
    bool first_path = call.command == _FIRST_NODE_CHILDREN;
    int level = call.level;
    int k = call.next_index;
    Array<int>& list = _target_cells[level];

    if (ret != -1)
    {
        int v = list[k];
        if (first_path && v == call.first_vertex)
            _first_branch_level = level;
        _on_path[v] = 0;
        if (ret < level)
        {
            _commands.pop();
            return ret;
        }
        if (_prune_pending)
        {
            _prune_pending = false;
            k = _shortPrune(list, _rep_sets.top(), k);
        }
        if (!first_path && v == call.first_vertex)
            k = _longPrune(list, _on_path, k);
        _recover(level);
        k++;
    }

    // Below a first-path node only one vertex per orbit is tried.
    if (first_path)
        while (k < list.size() && _orbitOf(list[k]) != list[k])
            k++;

    if (k == list.size())
    {
        _commands.pop();
        return level - 1;
    }

    _commands.top().next_index = k;
    int v = list[k];
    _breakout(level + 1, call.cell_start, v);
    if (first_path)
        _branch_vertex = v;
    _on_path[v] = 1;

    int command;
    if (!first_path)
        command = _REFINE_CHILD_OF_OTHER;
    else if (v == call.first_vertex)
        command = _REFINE_FIRST_CHILD;
    else
        command = _REFINE_OTHER_CHILD_OF_FIRST;
    _pushCall(level + 1, call.cell_count + 1, command);
    return -1;
}

void AutomorphismSearch::_pushCall(int level, int cells, int command)
{
    _Call& call = _commands.push();
    call.level = level;
    call.cell_count = cells;
    call.next_index = 0;
    call.cell_start = 0;
    call.first_vertex = 0;
    call.command = command;
}

// Turns the node on top into the parent of its children.
void AutomorphismSearch::_setChildrenCall(int level, int cells, int start, int first_vertex, int command)
{
    _Call& call = _commands.top();
    call.level = level;
    call.cell_count = cells;
    call.next_index = 0;
    call.cell_start = start;
    call.first_vertex = first_vertex;
    call.command = command;
}

int AutomorphismSearch::_firstNode(int level, int cells)
{
    _refine(level, cells);
    _target_cells.resize(level + 1);
    if (level == 1 && _settled_turns > 0)
        _turnForSettledCells();

    if (cells == _leaf_cells)
    {
        _first_branch_level = level;
        _recordFirstLeaf();
        if (find_canonical)
            _best_branch_level = _best_level = level;
        return level - 1;
    }

    Array<int>& list = _target_cells[level];
    int start = _targetcell(level, list);
    _setChildrenCall(level, cells, start, list[0], _FIRST_NODE_CHILDREN);
    return -1;
}

// The first leaf, and the levels at which its cells were made, grouped by
// level for _sameSplitsAsFirstPath. Without find_canonical this is no
// canonical labelling, but the result getters still read a defined one.
void AutomorphismSearch::_recordFirstLeaf()
{
    _first_leaf.copy(_order);
    _best_leaf.copy(_order);

    int top = 0;
    for (int p = 0; p < _n; p++)
        if (_levels[p] != _NO_CELL_END)
            top = std::max(top, _levels[p]);
    _first_level_start.clear_resize(top + 2);
    _first_level_start.zerofill();
    for (int p = 0; p < _n; p++)
        if (_levels[p] != _NO_CELL_END)
            _first_level_start[_levels[p] + 1]++;
    for (int l = 0; l <= top; l++)
        _first_level_start[l + 1] += _first_level_start[l];
    _first_level_positions.clear_resize(_n);
    _work.clear_resize(top + 1);
    for (int l = 0; l <= top; l++)
        _work[l] = _first_level_start[l];
    for (int p = 0; p < _n; p++)
        if (_levels[p] != _NO_CELL_END)
            _first_level_positions[_work[_levels[p]]++] = p;
    _work.clear_resize(_n);
}

int AutomorphismSearch::_otherNode(int level, int cells)
{
    _refine(level, cells);
    _target_cells.resize(level + 1);

    int r = _processNode(level, cells);
    if (r < level)
        return r;
    if (_mapsFirstPath(level))
        return _first_branch_level;

    Array<int>& list = _target_cells[level];
    int start = _targetcell(level, list);
    if (_prune_pending)
    {
        _prune_pending = false;
        _shortPrune(list, _rep_sets.top(), 0);
    }

    _setChildrenCall(level, cells, start, list[0], _OTHER_NODE_CHILDREN);
    return -1;
}

// A leaf is compared with the first leaf (automorphism?) and then with the
// best one; the returned level is where the walk resumes.
int AutomorphismSearch::_processNode(int level, int cells)
{
    if (cells != _leaf_cells)
        return level;

    _takeLeafMapping(_first_leaf);
    if (_isAutomorphism())
    {
        _acceptAutomorphism();
        _clearCandidate();
        return _first_branch_level;
    }
    _clearCandidate();

    if (!find_canonical)
        return level - 1;

    int c = _compareCanon();
    if (c > 0)
    {
        _best_leaf.copy(_order);
        _best_branch_level = _best_level = level;
        return level - 1;
    }
    if (c < 0)
        return level - 1;

    // Equal to the best leaf: the two labellings differ by an automorphism.
    _takeLeafMapping(_best_leaf);
    _storeAutomorphism();
    int orbit_count = _orbit_count;
    _joinOrbits();
    if (_orbit_count != orbit_count)
    {
        _handleAutomorphism();
        if (_orbitOf(_branch_vertex) < _branch_vertex)
        {
            _clearCandidate();
            return _first_branch_level;
        }
    }
    _clearCandidate();
    if (_best_branch_level != _first_branch_level)
        _prune_pending = true;
    return _best_branch_level;
}

// The candidate that maps the given leaf onto the current one, position by
// position.
void AutomorphismSearch::_takeLeafMapping(const Array<int>& from)
{
    for (int i = 0; i < _n; i++)
    {
        int v = from[i];
        if (v != _order[i])
        {
            _perm[v] = _order[i];
            _moved.push(v);
        }
    }
}

void AutomorphismSearch::_clearCandidate()
{
    for (int i = 0; i < _moved.size(); i++)
        _perm[_moved[i]] = _moved[i];
    _moved.clear();
}

int AutomorphismSearch::_compareCanon()
{
    POOLED_LOCAL(Array<int>, current);
    POOLED_LOCAL(Array<int>, best);

    current.clear_resize(_n);
    best.clear_resize(_n);
    for (int i = 0; i < _n; i++)
    {
        current[i] = _vertices[_order[i]];
        best[i] = _vertices[_best_leaf[i]];
    }

    if (cb_compare_mapped == nullptr)
        throw Error("cb_compare_mapped = 0");
    return cb_compare_mapped(*_source_graph, current, best, callback_context);
}

// The candidate in the caller's terms, for a callback (on), or taken back.
void AutomorphismSearch::_handOver(bool on)
{
    _moved_vertices.clear();
    for (int i = 0; i < _moved.size(); i++)
    {
        int v = _moved[i];
        _mapping[_vertices[v]] = on ? _vertices[_perm[v]] : _vertices[v];
        if (on)
            _moved_vertices.push(_vertices[v]);
    }
    _moved_known = on;
}

// Only the edges at moved vertices can go astray; the others map onto
// themselves.
bool AutomorphismSearch::_isAutomorphism()
{
    for (int i = 0; i < _moved.size(); i++)
    {
        int v = _moved[i];
        const Vertex& vertex = _graph.getVertex(v);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            if (!_graph.haveEdge(_perm[v], _perm[vertex.neiVertex(k)]))
                return false;
    }

    if (cb_check_automorphism == nullptr)
        return true;

    _handOver(true);
    bool result = cb_check_automorphism(*_source_graph, _mapping, callback_context);
    _handOver(false);
    return result;
}

void AutomorphismSearch::_handleAutomorphism()
{
    if (cb_automorphism == nullptr)
        return;

    _handOver(true);
    cb_automorphism(_mapping.ptr(), automorphism_context);
    _handOver(false);
}

// An automorphism that maps the first leaf (or the first path's node) onto
// the current one: stored, joined into the orbits and reported.
void AutomorphismSearch::_acceptAutomorphism()
{
    _storeAutomorphism();
    _joinOrbits();
    _handleAutomorphism();
}

// The first limit - 1 automorphisms stay for good; the last slot holds the
// newest one. A limit below 1 keeps that single slot. Each keeps the
// vertices it moves (its fixed points are the others) and those of them
// that are not the smallest of their cycle (the others represent their
// cycles, as the fixed points do).
void AutomorphismSearch::_storeAutomorphism()
{
    if (_fix_sets.size() > 0 && _fix_sets.size() >= automorphism_store_limit)
    {
        _fix_sets.pop();
        _rep_sets.pop();
    }
    Array<int>& moved = _fix_sets.push();
    Array<int>& non_reps = _rep_sets.push();
    moved.copy(_moved);
    non_reps.clear();

    int stamp = _nextMark();
    for (int i = 0; i < _moved.size(); i++)
    {
        int v = _moved[i];
        if (_mark[v] == stamp)
            continue;
        int smallest = v;
        for (int j = _perm[v]; j != v; j = _perm[j])
            smallest = std::min(smallest, j);
        int j = v;
        do
        {
            _mark[j] = stamp;
            if (j != smallest)
                non_reps.push(j);
            j = _perm[j];
        } while (j != v);
    }
}

// Joins each moved vertex's orbit with its image's, the larger root under
// the smaller.
void AutomorphismSearch::_joinOrbits()
{
    for (int i = 0; i < _moved.size(); i++)
    {
        int a = _orbitOf(_moved[i]);
        int b = _orbitOf(_perm[_moved[i]]);
        if (a == b)
            continue;
        if (a < b)
            _orbits[b] = a;
        else
            _orbits[a] = b;
        _orbit_count--;
    }
}

// The smallest vertex of v's orbit, halving the paths on the way.
int AutomorphismSearch::_orbitOf(int v)
{
    while (_orbits[v] != v)
    {
        _orbits[v] = _orbits[_orbits[v]];
        v = _orbits[v];
    }
    return v;
}

// Every vertex points straight at the smallest vertex of its orbit, as the
// result getters read it.
void AutomorphismSearch::_flattenOrbits()
{
    for (int v = 0; v < _n; v++)
        _orbits[v] = _orbitOf(v);
}

// A fresh stamp for _mark, which is sized and cleared at the first one of a
// search and whenever the stamps run out.
int AutomorphismSearch::_nextMark()
{
    if (_mark_stamp == INT_MAX)
    {
        _mark.clear_resize(_n);
        _mark.zerofill();
        _mark_stamp = 0;
    }
    return ++_mark_stamp;
}

int AutomorphismSearch::_shortPrune(Array<int>& list, const Array<int>& non_reps, int k)
{
    int stamp = _nextMark();
    for (int i = 0; i < non_reps.size(); i++)
        _mark[non_reps[i]] = stamp;

    int kept = 0;
    int removed_up_to_k = 0;
    for (int i = 0; i < list.size(); i++)
    {
        if (_mark[list[i]] != stamp)
            list[kept++] = list[i];
        else if (i <= k)
            removed_up_to_k++;
    }
    list.resize(kept);
    return k - removed_up_to_k;
}

int AutomorphismSearch::_longPrune(Array<int>& list, const Array<int>& on_path, int k)
{
    for (int a = 0; a < _fix_sets.size(); a++)
    {
        const Array<int>& moved = _fix_sets[a];
        bool fixes_path = true;
        for (int i = 0; i < moved.size(); i++)
        {
            if (on_path[moved[i]] != 0)
            {
                fixes_path = false;
                break;
            }
        }
        if (fixes_path)
            k = _shortPrune(list, _rep_sets[a], k);
    }
    return k;
}

// Restores the cells of the given level; `_order` keeps what the deeper
// steps left in it.
void AutomorphismSearch::_recover(int level)
{
    POOLED_LOCAL(Array<int>, removed_ends);
    removed_ends.clear();
    while (_level_log.size() > 0 && _levels[_level_log.top()] > level)
    {
        int p = _level_log.pop();
        _levels[p] = _NO_CELL_END;
        removed_ends.push(p);
    }
    if (removed_ends.size() > 0)
        _mergeCells(removed_ends, level);

    if (find_canonical)
    {
        if (level < _best_branch_level)
            _best_branch_level = level;
        if (level < _first_branch_level)
            throw Error("internal error?");
    }
}

// Joins the cells whose ends _recover took back: each restored cell keeps
// its pieces in order, each brought up to date with its turns first.
void AutomorphismSearch::_mergeCells(Array<int>& removed_ends, int level)
{
    std::sort(removed_ends.ptr(), removed_ends.ptr() + removed_ends.size());
    int covered = -1;
    for (int i = 0; i < removed_ends.size(); i++)
    {
        int p = removed_ends[i];
        if (p <= covered)
            continue;
        // The piece ending at p starts the restored cell: a piece before it
        // would have ended at a smaller removed position.
        int start = _cell_start[_order[p]];
        int piece = start;
        int end;
        while (true)
        {
            int piece_end = _cell_end[piece];
            _bringUpToDate(piece);
            if (piece != start)
                _setCellValue(piece, 0);
            if (_levels[piece_end] <= level)
            {
                end = piece_end;
                break;
            }
            piece = piece_end + 1;
        }
        for (int q = start; q <= end; q++)
            _cell_start[_order[q]] = start;
        _rotation_stamp[start] = _rotation_clock;
        _setCellEnd(start, end);
        covered = end;
    }
}

// Makes v a cell of its own at the start of the cell at `start`.
void AutomorphismSearch::_breakout(int level, int start, int v)
{
    _clearActive();
    _setActive(start, 1);

    int end = _cell_end[start];
    _bringUpToDate(start);
    int pos = start;
    while (_order[pos] != v)
        pos++;
    for (int i = pos; i > start; i--)
        _order[i] = _order[i - 1];
    _order[start] = v;
    _setLevel(start, level);

    _cell_start[v] = start;
    _setCellEnd(start, start);
    if (end > start)
    {
        for (int p = start + 1; p <= end; p++)
            _cell_start[_order[p]] = start + 1;
        _rotation_stamp[start + 1] = _rotation_clock;
        _setCellEnd(start + 1, end);
    }
}

void AutomorphismSearch::getCanonicalNumbering(Array<int>& out) const
{
    out.clear();
    for (int i = 0; i < _n; i++)
        out.push(_vertices[_best_leaf[i]]);
}

// One -1 per vertex slot of the searched graph (none before a search).
void AutomorphismSearch::_fillPerVertexSlot(Array<int>& out) const
{
    out.clear();
    if (_source_graph == nullptr)
        return;
    out.clear_resize(_source_graph->vertexEnd());
    out.fffill();
}

void AutomorphismSearch::getOrbits(Array<int>& out) const
{
    _fillPerVertexSlot(out);
    for (int i = 0; i < _n; i++)
        out[_vertices[i]] = _orbits[i];
}

void AutomorphismSearch::getCanonicallyOrderedOrbits(Array<int>& out) const
{
    _fillPerVertexSlot(out);

    // Per orbit root: the smallest position of a member in the best leaf.
    POOLED_LOCAL(Array<int>, first_position);
    first_position.clear_resize(_n);
    first_position.fffill();
    for (int i = 0; i < _n; i++)
    {
        int root = _orbits[_best_leaf[i]];
        if (first_position[root] == -1)
            first_position[root] = i;
    }

    for (int v = 0; v < _n; v++)
        out[_vertices[v]] = first_position[_orbits[v]];
}

} // namespace tarvic
