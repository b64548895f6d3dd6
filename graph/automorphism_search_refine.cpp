// Automorphism search: the refinement of the ordered partitions and the
// bookkeeping of their cells from node to node (ends, starts, owed turns,
// the target cell and the active splitters).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "graph/automorphism_search.h"
#include "graph/graph.h"

namespace tarvic
{

// The initial cells' ends, starts and stamps, and the tournament for the
// target cell over them.
void AutomorphismSearch::_initCells()
{
    _cell_start.clear_resize(_n);
    _cell_end.clear_resize(_n);
    _rotation_stamp.clear_resize(_n);
    _tournament_size = 1;
    while (_tournament_size < _n)
        _tournament_size *= 2;
    _cell_value.clear_resize(_n);
    _cell_value.zerofill();
    _cell_winner.clear_resize(2 * _tournament_size);
    _cell_winner.fffill();

    for (int c1 = 0; c1 < _n;)
    {
        int c2 = _cellEnd(c1, 0);
        _cell_end[c1] = c2;
        _rotation_stamp[c1] = 0;
        for (int p = c1; p <= c2; p++)
            _cell_start[_order[p]] = c1;
        _cell_value[c1] = _targetValue(c1, c2);
        if (_cell_value[c1] > 0)
            _cell_winner[_tournament_size + c1] = c1;
        c1 = c2 + 1;
    }
    for (int node = _tournament_size - 1; node >= 1; node--)
        _playMatch(node);
}

// Makes p the end of a cell at the level, for _recover to take back.
void AutomorphismSearch::_setLevel(int p, int level)
{
    _levels[p] = level;
    _level_log.push(p);
}

// The cell at `start` ends at `end`, with its tournament value.
void AutomorphismSearch::_setCellEnd(int start, int end)
{
    _cell_end[start] = end;
    _setCellValue(start, _targetValue(start, end));
}

// The tournament value of the cell at start..end: a target cell candidate
// (above 0) when it holds more than one vertex and is not settled.
int AutomorphismSearch::_targetValue(int start, int end) const
{
    if (end <= start || _isSettled(start))
        return 0;
    return cb_vertex_cmp != nullptr ? end - start + 1 : 1;
}

// The tournament's leaf at p takes the value, and the nodes above it their
// winners again.
void AutomorphismSearch::_setCellValue(int p, int value)
{
    if (_cell_value[p] == value)
        return;
    _cell_value[p] = value;
    int node = _tournament_size + p;
    _cell_winner[node] = value > 0 ? p : -1;
    for (node /= 2; node >= 1; node /= 2)
        _playMatch(node);
}

// The node's winner from its two children's: the larger value, and of equal
// ones the smaller position.
void AutomorphismSearch::_playMatch(int node)
{
    int a = _cell_winner[2 * node];
    int b = _cell_winner[2 * node + 1];
    _cell_winner[node] = a == -1 || (b != -1 && _cell_value[b] > _cell_value[a]) ? b : a;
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

// The first largest cell in compare mode, the first cell in rank mode (its
// degrees are all 0, which the rule takes at once): the winner of the
// tournament over the cells' values. The trial order is the cell's, with
// the smallest internal vertex first.
//
// The lists of the levels on the path are kept until the walk comes back:
// their entries are bounded (see _LIST_ENTRIES_BASE), beyond which the
// search fails rather than grow without bound.
int AutomorphismSearch::_targetcell(int level, Array<int>& list)
{
    int best_start = _cell_winner[1];
    if (best_start == -1)
        throw Error("(intenal error) target cell cannot be found");
    int best_end = _cell_end[best_start];

    if (_list_entries.size() < level + 2)
        _list_entries.resize(level + 2);
    if (level == 1)
        _list_entries[1] = 0;
    long long entries = _list_entries[level] + (best_end - best_start + 1);
    long long bound = _LIST_ENTRIES_BASE + (long long)_LIST_ENTRIES_PER_VERTEX * _n;
    if (entries > bound)
        throw Error("the structure is too symmetric: its search would keep more than %lld cell entries", bound);
    _list_entries[level + 1] = entries;

    _bringUpToDate(best_start);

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

// The cells are kept from node to node (see _cell_start); the turns that
// the singleton splitters give the cells they do not split are owed and
// taken when a cell is next split, searched, broken out or restored.
void AutomorphismSearch::_refine(int level, int& cells)
{
    if (sorting_refinement)
        _refineBySortingNeighbourhood(level, cells);
    else
        _refineOriginal(level, cells);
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
// flags' words and, past the first word, from the flags of the words that
// hold one.
int AutomorphismSearch::_firstActiveIn(int from, int to) const
{
    if (from >= to)
        return -1;
    const uint64_t* words = _active_words.data();
    const uint64_t* summary = _active_summary.data();
    int w = from / 64;
    uint64_t bits = words[w] & (~uint64_t(0) << (from % 64));
    if (bits == 0)
    {
        // The next word with a flag: its flag in the summary.
        int next = w + 1;
        int last_word = (int)_active_words.size() - 1;
        if (next > last_word)
            return -1;
        int s = next / 64;
        uint64_t sbits = summary[s] & (~uint64_t(0) << (next % 64));
        int last_summary = last_word / 64;
        while (sbits == 0)
        {
            if (++s > last_summary)
                return -1;
            sbits = summary[s];
        }
        w = s * 64 + __builtin_ctzll(sbits);
        bits = words[w];
    }
    int p = w * 64 + __builtin_ctzll(bits);
    return p < to ? p : -1;
}

void AutomorphismSearch::_setActive(int p, int on)
{
    uint64_t bit = uint64_t(1) << (p % 64);
    int w = p / 64;
    if (on != 0)
    {
        if (_active[p] == 0)
            _active_list.push(p);
        _active_words[w] |= bit;
        _active_summary[w / 64] |= uint64_t(1) << (w % 64);
    }
    else
    {
        _active_words[w] &= ~bit;
        if (_active_words[w] == 0)
            _active_summary[w / 64] &= ~(uint64_t(1) << (w % 64));
    }
    _active[p] = on;
}

// Clears the flags set since the last clearing.
void AutomorphismSearch::_clearActive()
{
    for (int i = 0; i < _active_list.size(); i++)
        if (_active[_active_list[i]] != 0)
            _setActive(_active_list[i], 0);
    _active_list.clear();
}

void AutomorphismSearch::_refineBySortingNeighbourhood(int level, int& cells)
{
    int hint = 0;

    while (true)
    {
        _cell_ranges.clear();
        for (int i = _firstActiveIn(0, _n); i != -1; i = _firstActiveIn(i + 1, _n))
        {
            _CellRange& range = _cell_ranges.push();
            range.start = i;
            range.end = _cellEnd(i, level);
        }
        for (int i = 0; i < _cell_ranges.size(); i++)
            _setActive(_cell_ranges[i].start, 0);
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
void AutomorphismSearch::_catchUp(int start, int end, long long passes)
{
    int size = end - start + 1;
    int shift = (int)(passes % size);
    _rotation_stamp[start] = _rotation_clock;
    if (shift != 0)
        std::rotate(_order.ptr() + start, _order.ptr() + start + shift, _order.ptr() + end + 1);
}

// The cell at `start` with all the turns it owes.
void AutomorphismSearch::_bringUpToDate(int start)
{
    _catchUp(start, _cell_end[start], _rotation_clock - _rotation_stamp[start]);
}

// Records the cells a split of c1..c2 left: their ends, their vertices'
// cell starts, and their stamps.
void AutomorphismSearch::_noteFragments(int c1, int c2, int first_end, int level)
{
    // The first cell keeps the start, so its vertices keep theirs.
    _setCellEnd(c1, first_end);
    _rotation_stamp[c1] = _rotation_clock;
    for (int f1 = first_end + 1; f1 <= c2;)
    {
        int f2 = _cellEnd(f1, level);
        _setCellEnd(f1, f2);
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
    _setLevel(j, level);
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
            _setLevel(f + c - 1, level);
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


} // namespace tarvic
