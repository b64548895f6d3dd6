// Automorphism search: preparation of the internal graph, the command loop
// over the search tree, leaf handling with pruning, and the refinement of
// ordered partitions. The walk order, the pruning and the refinement decide
// the canonical labelling, so each step keeps its exact order.
#include "graph/automorphism_search.h"

#include <algorithm>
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
      LOCAL_POOL_BIND(_open_cells), LOCAL_POOL_BIND(_cell_start), LOCAL_POOL_BIND(_cell_end), LOCAL_POOL_BIND(_rotation_stamp),
      LOCAL_POOL_BIND(_touched_cells), LOCAL_POOL_BIND(_touched_mark), LOCAL_POOL_BIND(_linked_positions),
      LOCAL_POOL_BIND(_first_levels), LOCAL_POOL_BIND(_first_cell_of), LOCAL_POOL_BIND(_cell_of), LOCAL_POOL_BIND(_image),
      LOCAL_POOL_BIND(_preimage), LOCAL_POOL_BIND(_queue), _poll_countdown(_POLL_PERIOD), _n(0),
      _source_graph(nullptr), _first_branch_level(0), _best_level(0), _best_branch_level(0), _branch_vertex(-1),
      _prune_pending(false), _orbit_count(0), _rotation_clock(0), _settling(false), _settled_turns(0), _leaf_cells(0), _split_first_end(0)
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
    _active_words.assign((_n + 63) / 64, 0);
    _perm.clear_resize(_n);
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
    _cell_start.clear_resize(_n);
    _cell_end.clear_resize(_n);
    _rotation_stamp.clear_resize(_n);
    _touched_mark.clear_resize(_n);
    _touched_mark.zerofill();
    _touched_cells.clear();
    _touched.clear();
    _rank_next.clear();
    _rank_values.clear();
    _fix_sets.clear();
    _rep_sets.clear();
    _commands.clear();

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

    _clearActive();
    for (int i = 0; i < _n; i++)
        if (i == 0 || _levels[i - 1] == 0)
            _setActive(i, 1);

    for (int i = 0; i < _n; i++)
        _orbits[i] = i;

    _findSettledCells();

    _pushCall(1, cells, _REFINE_ROOT);

    _runCommands();

    _joinSettledOrbits();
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
void AutomorphismSearch::_turnForSettledCells()
{
    for (int k = 0; k < _open_cells.size(); k++)
    {
        int start = _open_cells[k].start;
        int end = _open_cells[k].end;
        int shift = _settled_turns % (end - start + 1);
        if (shift != 0)
            std::rotate(_order.ptr() + start, _order.ptr() + start + shift, _order.ptr() + end + 1);
    }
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
        while (k < list.size() && _orbits[list[k]] != list[k])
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
        _first_leaf.copy(_order);
        _first_levels.copy(_levels);
        // Without find_canonical this is no canonical labelling, but the
        // result getters still read a defined one.
        _best_leaf.copy(_order);
        if (find_canonical)
            _best_branch_level = _best_level = level;
        return level - 1;
    }

    Array<int>& list = _target_cells[level];
    int start = _targetcell(list);
    _setChildrenCall(level, cells, start, list[0], _FIRST_NODE_CHILDREN);
    return -1;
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
    int start = _targetcell(list);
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

    for (int i = 0; i < _n; i++)
        _perm[_first_leaf[i]] = _order[i];
    if (_isAutomorphism(_perm))
    {
        _storeAutomorphism(_perm);
        _joinOrbits(_perm);
        _handleAutomorphism(_perm);
        return _first_branch_level;
    }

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
    for (int i = 0; i < _n; i++)
        _perm[_best_leaf[i]] = _order[i];
    _storeAutomorphism(_perm);
    int orbit_count = _orbit_count;
    _joinOrbits(_perm);
    if (_orbit_count != orbit_count)
    {
        _handleAutomorphism(_perm);
        if (_orbits[_branch_vertex] < _branch_vertex)
            return _first_branch_level;
    }
    if (_best_branch_level != _first_branch_level)
        _prune_pending = true;
    return _best_branch_level;
}

// Whether an automorphism maps the first path's node at this level onto
// the current node, found and handled here as the walk would handle the
// automorphism of the leaf it reaches below: the current subtree is that
// image of the first path's subtree, whose leaves have all been seen, so the
// walk goes back to the level where it left the first path.
//
// The mapping takes every cell of the first path's partition onto the cell
// at the same positions of the current one: a single vertex onto a single
// vertex, the vertices a cell shares with its counterpart onto themselves,
// and the others onto the counterpart's others, matched along the edges
// from vertices already mapped elsewhere (_matchRemaining). Where the two
// partitions differ only in single vertices, this is the mapping of the
// leaf that the walk's first choices reach below the current node (they
// pick the same vertices in the same cells as on the first path), and the
// current order takes that leaf's order, as the walk would have left it.
bool AutomorphismSearch::_mapsFirstPath(int level)
{
    // The cells must end at the same positions.
    for (int p = 0; p < _n; p++)
        if ((_levels[p] <= level) != (_first_levels[p] <= level))
            return false;

    _first_cell_of.clear_resize(_n);
    _cell_of.clear_resize(_n);
    for (int c1 = 0; c1 < _n;)
    {
        int c2 = _cellEnd(c1, level);
        for (int p = c1; p <= c2; p++)
        {
            _first_cell_of[_first_leaf[p]] = c1;
            _cell_of[_order[p]] = c1;
        }
        c1 = c2 + 1;
    }

    _image.clear_resize(_n);
    _image.fffill();
    _preimage.clear_resize(_n);
    _preimage.fffill();
    for (int v = 0; v < _n; v++)
        if (_first_cell_of[v] == _cell_of[v])
            _image[v] = _preimage[v] = v;
    for (int c1 = 0; c1 < _n;)
    {
        int c2 = _cellEnd(c1, level);
        if (c1 == c2 && _image[_first_leaf[c1]] == -1)
        {
            _image[_first_leaf[c1]] = _order[c1];
            _preimage[_order[c1]] = _first_leaf[c1];
        }
        c1 = c2 + 1;
    }
    if (!_matchRemaining(level))
        return false;

    for (int v = 0; v < _n; v++)
        _perm[v] = _image[v];
    if (!_isAutomorphism(_perm))
        return false;

    _storeAutomorphism(_perm);
    _joinOrbits(_perm);
    _handleAutomorphism(_perm);
    for (int p = 0; p < _n; p++)
        _order[p] = _perm[_first_leaf[p]];
    return true;
}

// Maps the vertices of the first path's cells left unmapped onto the
// unused vertices of the counterpart cells: first along edges, a neighbour
// of a mapped vertex onto an unused neighbour of its image in the right
// cell, then, where that leaves some, the first unmapped onto the first
// unused of its cell and along the edges again. False when a cell runs out.
bool AutomorphismSearch::_matchRemaining(int level)
{
    _queue.clear();
    for (int v = 0; v < _n; v++)
        if (_image[v] != -1 && _image[v] != v)
            _queue.push(v);
    _propagateImages(0);

    for (int c1 = 0; c1 < _n;)
    {
        int c2 = _cellEnd(c1, level);
        int q = c1;
        for (int p = c1; p <= c2; p++)
        {
            int v = _first_leaf[p];
            if (_image[v] != -1)
                continue;
            while (q <= c2 && _preimage[_order[q]] != -1)
                q++;
            if (q > c2)
                return false;
            _image[v] = _order[q];
            _preimage[_order[q]] = v;
            int head = _queue.size();
            _queue.push(v);
            _propagateImages(head);
        }
        c1 = c2 + 1;
    }
    return true;
}

// Works off the queue of mapped vertices from `head` on.
void AutomorphismSearch::_propagateImages(int head)
{
    for (; head < _queue.size(); head++)
    {
        int v = _queue[head];
        int u = _image[v];
        const Vertex& vertex = _graph.getVertex(v);
        const Vertex& image = _graph.getVertex(u);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int x = vertex.neiVertex(i);
            if (_image[x] != -1)
                continue;
            for (int j = image.neiBegin(); j != image.neiEnd(); j = image.neiNext(j))
            {
                int y = image.neiVertex(j);
                if (_preimage[y] == -1 && _cell_of[y] == _first_cell_of[x])
                {
                    _image[x] = y;
                    _preimage[y] = x;
                    _queue.push(x);
                    break;
                }
            }
        }
    }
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

// The caller's view of an internal permutation: per vertex slot of the
// source graph, the image's index, -1 outside the search.
void AutomorphismSearch::_buildMapping(const Array<int>& perm, Array<int>& mapping) const
{
    mapping.clear_resize(_source_graph->vertexEnd());
    mapping.fffill();
    for (int i = 0; i < _n; i++)
        mapping[_vertices[i]] = _vertices[perm[i]];
}

bool AutomorphismSearch::_isAutomorphism(const Array<int>& perm)
{
    for (int e = _graph.edgeBegin(); e != _graph.edgeEnd(); e = _graph.edgeNext(e))
    {
        const Edge& edge = _graph.getEdge(e);
        if (!_graph.haveEdge(perm[edge.beg], perm[edge.end]))
            return false;
    }

    if (cb_check_automorphism == nullptr)
        return true;

    POOLED_LOCAL(Array<int>, mapping);
    _buildMapping(perm, mapping);
    return cb_check_automorphism(*_source_graph, mapping, callback_context);
}

void AutomorphismSearch::_handleAutomorphism(const Array<int>& perm)
{
    if (cb_automorphism == nullptr)
        return;

    POOLED_LOCAL(Array<int>, mapping);
    _buildMapping(perm, mapping);
    cb_automorphism(mapping.ptr(), automorphism_context);
}

// The first limit - 1 automorphisms stay for good; the last slot holds the
// newest one. A limit below 1 keeps that single slot.
void AutomorphismSearch::_storeAutomorphism(const Array<int>& perm)
{
    if (_fix_sets.size() > 0 && _fix_sets.size() >= automorphism_store_limit)
    {
        _fix_sets.pop();
        _rep_sets.pop();
    }
    Array<int>& fix = _fix_sets.push();
    Array<int>& rep = _rep_sets.push();
    _buildFixMcr(perm, fix, rep);
}

void AutomorphismSearch::_buildFixMcr(const Array<int>& perm, Array<int>& fix, Array<int>& rep)
{
    fix.clear_resize(_n);
    fix.zerofill();
    rep.clear_resize(_n);
    rep.zerofill();
    _work.zerofill();

    for (int i = 0; i < _n; i++)
    {
        if (perm[i] == i)
        {
            fix[i] = 1;
            rep[i] = 1;
        }
        else if (_work[i] == 0)
        {
            int j = i;
            do
            {
                _work[j] = 1;
                j = perm[j];
            } while (j != i);
            rep[i] = 1;
        }
    }
}

void AutomorphismSearch::_joinOrbits(const Array<int>& perm)
{
    for (int i = 0; i < _n; i++)
    {
        int a = i;
        while (_orbits[a] != a)
            a = _orbits[a];
        int b = perm[i];
        while (_orbits[b] != b)
            b = _orbits[b];
        if (a < b)
            _orbits[b] = a;
        else if (b < a)
            _orbits[a] = b;
    }

    // A non-root always points to a smaller vertex, so one ascending pass
    // points every vertex at its root.
    _orbit_count = 0;
    for (int i = 0; i < _n; i++)
    {
        _orbits[i] = _orbits[_orbits[i]];
        if (_orbits[i] == i)
            _orbit_count++;
    }
}

int AutomorphismSearch::_shortPrune(Array<int>& list, const Array<int>& rep, int k)
{
    int kept = 0;
    int removed_up_to_k = 0;

    for (int i = 0; i < list.size(); i++)
    {
        if (rep[list[i]] != 0)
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
        const Array<int>& fix = _fix_sets[a];
        bool fixes_path = true;
        for (int v = 0; v < _n; v++)
        {
            if (on_path[v] != 0 && fix[v] == 0)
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
    int* levels = _levels.ptr();
    for (int i = 0; i < _n; i++)
        if (levels[i] > level)
            levels[i] = _NO_CELL_END;

    if (find_canonical)
    {
        if (level < _best_branch_level)
            _best_branch_level = level;
        if (level < _first_branch_level)
            throw Error("internal error?");
    }
}

void AutomorphismSearch::_breakout(int level, int start, int v)
{
    _clearActive();
    _setActive(start, 1);

    int pos = start;
    while (_order[pos] != v)
        pos++;
    for (int i = pos; i > start; i--)
        _order[i] = _order[i - 1];
    _order[start] = v;
    _levels[start] = level;
}

// The last position of the cell of the given level that starts at `start`.
int AutomorphismSearch::_cellEnd(int start, int level) const
{
    // The last position always ends a cell, so the scan stays in the array.
    const int* levels = _levels.ptr();
    int end = start;
    while (levels[end] > level)
        end++;
    return end;
}

int AutomorphismSearch::_targetcell(Array<int>& list)
{
    int best_start = -1;
    int best_end = -1;

    // Called right after _refine, whose list of non-singleton cells still
    // holds.
    for (int k = 0; k < _open_cells.size(); k++)
    {
        int start = _open_cells[k].start;
        int end = _open_cells[k].end;
        if (best_start == -1)
        {
            best_start = start;
            best_end = end;
        }
        else if (_degrees[_vertices[_order[best_start]]] != 0 &&
                 (_degrees[_vertices[_order[start]]] == 0 || end - start > best_end - best_start))
        {
            best_start = start;
            best_end = end;
        }
    }

    if (best_start == -1)
        throw Error("(intenal error) target cell cannot be found");

    list.clear();
    int smallest = 0;
    for (int p = best_start; p <= best_end; p++)
    {
        if (_order[p] < _order[best_start + smallest])
            smallest = p - best_start;
        list.push(_order[p]);
    }
    if (smallest != 0)
        list.swap(0, smallest);
    return best_start;
}

void AutomorphismSearch::_refine(int level, int& cells)
{
    _rotation_clock = 0;
    for (int c1 = 0; c1 < _n;)
    {
        int c2 = _cellEnd(c1, level);
        _cell_end[c1] = c2;
        _rotation_stamp[c1] = 0;
        for (int p = c1; p <= c2; p++)
            _cell_start[_order[p]] = c1;
        c1 = c2 + 1;
    }

    if (sorting_refinement)
        _refineBySortingNeighbourhood(level, cells);
    else
        _refineOriginal(level, cells);

    // The cells the last splitters left alone catch up with them, and the
    // list of non-singleton cells is taken for _targetcell.
    _open_cells.clear();
    for (int c1 = 0; c1 < _n;)
    {
        int c2 = _cell_end[c1];
        if (c2 > c1 && !_isSettled(c1))
        {
            _catchUp(c1, c2, _rotation_clock - _rotation_stamp[c1]);
            _CellRange& range = _open_cells.push();
            range.start = c1;
            range.end = c2;
        }
        c1 = c2 + 1;
    }
}

// Splitters are taken at the hint when it is active, else cyclically after
// the last one; each splits by adjacency, then once per edge rank below the
// largest one counted.
void AutomorphismSearch::_refineOriginal(int level, int& cells)
{
    int hint = 0;
    int s = -1;

    while (cells < _leaf_cells)
    {
        _tick();
        if (_active[hint] != 0)
            s = hint;
        else
        {
            s = _nextActive(s);
            if (s == -1)
                break;
        }

        _setActive(s, 0);
        // An active position starts a cell, whose end is kept.
        int e = _cell_start[_order[s]] == s ? _cell_end[s] : _cellEnd(s, level);

        _edge_rank_counts.clear();
        _refineByCell(s, e, level, cells, hint, -1);
        for (int r = 0; r < _edge_rank_counts.size() - 1; r++)
            if (_edge_rank_counts[r] != 0)
                _refineByCell(s, e, level, cells, hint, r);
    }
}

// The first active position after s, cyclically, s itself last; -1 when
// none is active.
int AutomorphismSearch::_nextActive(int s) const
{
    int start = (s + 1) % _n;
    int found = _firstActiveIn(start, _n);
    return found != -1 ? found : _firstActiveIn(0, start);
}

// The first active position in from..to-1, -1 when none is, read from the
// flags' words.
int AutomorphismSearch::_firstActiveIn(int from, int to) const
{
    if (from >= to)
        return -1;
    const uint64_t* words = _active_words.data();
    int w = from / 64;
    uint64_t bits = words[w] & (~uint64_t(0) << (from % 64));
    int last = (to - 1) / 64;
    while (true)
    {
        if (bits != 0)
        {
            int p = w * 64 + __builtin_ctzll(bits);
            return p < to ? p : -1;
        }
        if (++w > last)
            return -1;
        bits = words[w];
    }
}

void AutomorphismSearch::_setActive(int p, int on)
{
    _active[p] = on;
    uint64_t bit = uint64_t(1) << (p % 64);
    if (on != 0)
        _active_words[p / 64] |= bit;
    else
        _active_words[p / 64] &= ~bit;
}

void AutomorphismSearch::_clearActive()
{
    _active.zerofill();
    std::fill(_active_words.begin(), _active_words.end(), 0);
}

void AutomorphismSearch::_refineBySortingNeighbourhood(int level, int& cells)
{
    int hint = 0;

    while (true)
    {
        _cell_ranges.clear();
        for (int i = 0; i < _n; i++)
        {
            if (_active[i] == 0)
                continue;
            _CellRange& range = _cell_ranges.push();
            range.start = i;
            range.end = _cellEnd(i, level);
            _setActive(i, 0);
        }
        if (_cell_ranges.size() == 0)
            return;

        for (int i = 0; i < _cell_ranges.size(); i++)
        {
            _tick();
            _refineByCell(_cell_ranges[i].start, _cell_ranges[i].end, level, cells, hint, -1);
            if (cells == _leaf_cells)
                return;
        }
    }
}

// Splits every non-singleton cell of the level by its links to the splitter
// at positions s1..s2.
//
// A cell without links to the splitter is left as it is by a splitter of
// several vertices, and turned one place to the left (its first vertex moved
// to its end) by a single splitter vertex. So only the cells holding a
// linked vertex are split here, in ascending order as the hint and the
// activity flags want it; the others owe the turns of the single splitter
// passes since their stamp and take them when a splitter reaches them or
// when the refinement ends.
void AutomorphismSearch::_refineByCell(int s1, int s2, int level, int& cells, int& hint, int rank)
{
    // The splitter keeps its set of vertices while the cells split (its own
    // cell included), so its links are counted once beforehand.
    _countSplitterLinks(s1, s2, rank);

    bool single = s1 == s2;
    if (single)
        _rotation_clock++;

    _touched_cells.clear();
    for (int i = 0; i < _touched.size(); i++)
    {
        int c1 = _cell_start[_touched[i]];
        if (_cell_end[c1] > c1 && _touched_mark[c1] == 0)
        {
            _touched_mark[c1] = 1;
            _touched_cells.push(c1);
        }
    }
    std::sort(_touched_cells.ptr(), _touched_cells.ptr() + _touched_cells.size());

    for (int k = 0; k < _touched_cells.size(); k++)
    {
        int c1 = _touched_cells[k];
        int c2 = _cell_end[c1];
        _touched_mark[c1] = 0;
        // This pass's own turn is the split itself.
        _catchUp(c1, c2, _rotation_clock - (single ? 1 : 0) - _rotation_stamp[c1]);
        int cells_before = cells;
        if (single)
            _splitBySingleton(c1, c2, level, cells, hint, rank);
        else
            _splitByCell(c1, c2, level, cells, hint, rank);
        if (cells != cells_before)
            _noteFragments(c1, c2, _split_first_end, level);
        else
            _rotation_stamp[c1] = _rotation_clock;
    }

    _clearSplitterLinks();
}

// Gives the cell at start..end the turns of `passes` single splitter passes
// that left it alone.
void AutomorphismSearch::_catchUp(int start, int end, int passes)
{
    int size = end - start + 1;
    int shift = passes % size;
    _rotation_stamp[start] = _rotation_clock;
    if (shift != 0)
        std::rotate(_order.ptr() + start, _order.ptr() + start + shift, _order.ptr() + end + 1);
}

// Records the cells a split of c1..c2 left: their ends, their vertices'
// cell starts, and their stamps.
void AutomorphismSearch::_noteFragments(int c1, int c2, int first_end, int level)
{
    // The first cell keeps the start, so its vertices keep theirs.
    _cell_end[c1] = first_end;
    _rotation_stamp[c1] = _rotation_clock;
    for (int f1 = first_end + 1; f1 <= c2;)
    {
        int f2 = _cellEnd(f1, level);
        _cell_end[f1] = f2;
        _rotation_stamp[f1] = _rotation_clock;
        for (int p = f1; p <= f2; p++)
            _cell_start[_order[p]] = f1;
        f1 = f2 + 1;
    }
}

// Per vertex: the number of its edges to the splitter at positions s1..s2,
// only edges of the given rank when ranks are given and rank is not -1. With
// rank -1 the ranks of those edges are kept per vertex for _countEdgeRanks.
void AutomorphismSearch::_countSplitterLinks(int s1, int s2, int rank)
{
    for (int q = s1; q <= s2; q++)
    {
        const Vertex& vertex = _graph.getVertex(_order[q]);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int x = vertex.neiVertex(i);
            if (cb_edge_rank != nullptr)
            {
                int r = cb_edge_rank(*_source_graph, _edge_sources[vertex.neiEdge(i)], callback_context);
                if (rank == -1)
                {
                    _rank_next.push(_rank_heads[x]);
                    _rank_values.push(r);
                    _rank_heads[x] = _rank_values.size() - 1;
                }
                else if (r != rank)
                    continue;
            }
            if (_splitter_links[x] == 0)
                _touched.push(x);
            _splitter_links[x]++;
        }
    }
}

void AutomorphismSearch::_clearSplitterLinks()
{
    for (int i = 0; i < _touched.size(); i++)
    {
        _splitter_links[_touched[i]] = 0;
        _rank_heads[_touched[i]] = -1;
    }
    _touched.clear();
    _rank_next.clear();
    _rank_values.clear();
}

// Adds the ranks of v's edges to the splitter to _edge_rank_counts: called
// once for every vertex of a cell that is being split, as the splits look at
// each of them once.
void AutomorphismSearch::_countEdgeRanks(int v)
{
    for (int i = _rank_heads[v]; i != -1; i = _rank_next[i])
    {
        int r = _rank_values[i];
        while (_edge_rank_counts.size() <= r)
            _edge_rank_counts.push(0);
        // A negative rank fails here, in the array's index check.
        _edge_rank_counts[r]++;
    }
}

// The neighbours of the splitter vertex move to the front of the cell, the
// others to the back.
void AutomorphismSearch::_splitBySingleton(int c1, int c2, int level, int& cells, int& hint, int rank)
{
    int* order = _order.ptr();
    const int* links = _splitter_links.ptr();
    const int* rank_heads = _rank_heads.ptr();
    int i = c1;
    int j = c2;

    // c1..c2 is a cell, so every index below stays in the arrays.
    while (i <= j)
    {
        int v = order[i];
        if (rank == -1 && rank_heads[v] != -1)
            _countEdgeRanks(v);
        if (links[v] != 0)
            i++;
        else
        {
            order[i] = order[j];
            order[j] = v;
            j--;
        }
    }

    if (j < c1 || i > c2)
        return;

    _split_first_end = j;
    _levels[j] = level;
    cells++;

    if (_active[c1] == 0 && (j - c1 < c2 - i || sorting_refinement))
    {
        _setActive(c1, 1);
        if (j == c1)
            hint = c1;
    }
    else
    {
        _setActive(i, 1);
        if (i == c2)
            hint = i;
    }
}

// Fragments by the number of splitter neighbours, ascending (descending with
// reverse_splits); the vertices keep their order within a fragment.
void AutomorphismSearch::_splitByCell(int c1, int c2, int level, int& cells, int& hint, int rank)
{
    _split_counts.clear();
    int m = -1;
    int* order = _order.ptr();
    const int* links = _splitter_links.ptr();

    // The linked vertices of the cell, in order. Where some are unlinked
    // (ascending splits only), the unlinked ones keep their order in the
    // first fragment, closed up towards the front in blocks, and only the
    // linked ones are sorted by count: the cost follows the linked ones.
    _linked_positions.clear();
    for (int p = c1; p <= c2; p++)
        if (links[order[p]] != 0)
            _linked_positions.push(p);
    int linked = _linked_positions.size();
    if (linked == 0)
        return;
    bool some_unlinked = !reverse_splits && linked < c2 - c1 + 1;

    if (some_unlinked)
    {
        _split_counts.push(c2 - c1 + 1 - linked);
        m = 0;
        for (int t = 0; t < linked; t++)
        {
            int v = order[_linked_positions[t]];
            if (rank == -1 && _rank_heads[v] != -1)
                _countEdgeRanks(v);
            int k = links[v];
            while (_split_counts.size() <= k)
                _split_counts.push(0);
            _split_counts[k]++;
        }
    }
    else
    {
        for (int p = c1; p <= c2; p++)
        {
            if (rank == -1 && _rank_heads[order[p]] != -1)
                _countEdgeRanks(order[p]);
            int k = links[order[p]];
            while (_split_counts.size() <= k)
                _split_counts.push(0);
            _split_counts[k]++;
            _vertex_counts[p] = k;
            if (m == -1 || k < m)
                m = k;
        }

        if (_split_counts[m] == c2 - c1 + 1)
        {
            _split_first_end = c2;
            return;
        }
    }

    if (reverse_splits)
    {
        int size = _split_counts.size();
        for (int p = c1; p <= c2; p++)
            _vertex_counts[p] = size - 1 - _vertex_counts[p];
        for (int a = 0, b = size - 1; a < b; a++, b--)
            _split_counts.swap(a, b);
        _split_counts.resize(size - m);
        m = 0;
    }

    int f = c1;
    int last_start = c1;
    int largest_start = c1;
    int largest_size = 0;
    _split_first_end = -1;

    for (int k = m; k < _split_counts.size(); k++)
    {
        int c = _split_counts[k];
        if (c == 0)
            continue;
        _split_counts[k] = f;
        last_start = f;
        if (_split_first_end == -1)
            _split_first_end = f + c - 1;
        if (c > largest_size)
        {
            largest_size = c;
            largest_start = f;
        }
        if (f != c1)
        {
            _setActive(f, 1);
            cells++;
            if (c == 1)
                hint = f;
        }
        if (f + c <= c2)
            _levels[f + c - 1] = level;
        f += c;
    }

    if (some_unlinked)
    {
        // The linked vertices are set aside, the unlinked stretches between
        // them close up towards the front, and the linked ones take their
        // fragments' places in order.
        _work.resize(_n);
        int* aside = _work.ptr();
        for (int t = 0; t < linked; t++)
            aside[t] = order[_linked_positions[t]];
        int to = _linked_positions[0];
        for (int t = 0; t < linked; t++)
        {
            int from = _linked_positions[t] + 1;
            int until = t + 1 < linked ? _linked_positions[t + 1] : c2 + 1;
            if (until > from)
            {
                std::memmove(order + to, order + from, sizeof(int) * (until - from));
                to += until - from;
            }
        }
        for (int t = 0; t < linked; t++)
            order[_split_counts[links[aside[t]]]++] = aside[t];
    }
    else
    {
        for (int p = c1; p <= c2; p++)
            _work[_split_counts[_vertex_counts[p]]++] = _order[p];
        for (int p = c1; p <= c2; p++)
            _order[p] = _work[p];
    }

    if (_active[c1] == 0)
    {
        _setActive(c1, 1);
        _setActive(sorting_refinement ? last_start : largest_start, 0);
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
