// Automorphism search: the mapping of the first path's node onto the
// current one, which spares the walk the descent to a leaf below a node off
// the first path when an automorphism already relates the two.
#include <algorithm>
#include <climits>

#include "base/reusable_variables_pool.h"
#include "graph/automorphism_search.h"
#include "graph/graph.h"

namespace tarvic
{

// Whether an automorphism maps the first path's node at this level onto
// the current node, found and handled here as the walk would handle the
// automorphism of a leaf below: the current subtree is that image of the
// first path's subtree, whose leaves have all been seen, and the
// automorphism maps the first path's node where the current path left it
// onto the current path's node there (the vertices individualised above
// stay, the one individualised there goes to the current path's), so the
// walk goes back to that level.
//
// The two partitions refine the one at that level alike but in the cells
// that either path has split below it. The mapping takes every cell of the
// first path's partition onto the cell at the same positions of the current
// one: a single vertex onto a single vertex, the vertices a cell shares with
// its counterpart onto themselves, and the others onto the counterpart's
// others, matched along the edges from vertices already mapped elsewhere
// (_matchRemaining). It is then checked as an automorphism, so a poor match
// only costs the descent it would have spared.
bool AutomorphismSearch::_mapsFirstPath(int level)
{
    if (!_sameSplitsAsFirstPath(level))
        return false;
    _collectRegion();
    if (!_matchRemaining())
        return false;

    for (int i = 0; i < _region.size(); i++)
    {
        int v = _region[i];
        if (_image[v] != v)
        {
            _perm[v] = _image[v];
            _moved.push(v);
        }
    }
    bool mapped = _moved.size() > 0 && _isAutomorphism();
    if (mapped)
        _acceptAutomorphism();
    _clearCandidate();
    return mapped;
}

// Whether the current partition and the first path's at this level have
// their cells at the same positions. Above the level where the current path
// left the first path their cell ends agree; below it, the ends each path
// made must be the same positions. Leaves the common positions, ascending,
// in _queue.
bool AutomorphismSearch::_sameSplitsAsFirstPath(int level)
{
    int branch = _first_branch_level;
    _queue.clear();
    for (int i = _level_log.size() - 1; i >= 0 && _levels[_level_log[i]] > branch; i--)
        _queue.push(_level_log[i]);

    int from = std::min(branch + 1, _first_level_start.size() - 1);
    int to = std::min(level + 1, _first_level_start.size() - 1);
    int first_count = _first_level_start[to] - _first_level_start[from];
    if (first_count != _queue.size())
        return false;

    int stamp = _nextMark();
    // _mark is indexed by position here.
    for (int i = 0; i < _queue.size(); i++)
        _mark[_queue[i]] = stamp;
    for (int k = _first_level_start[from]; k < _first_level_start[to]; k++)
        if (_mark[_first_level_positions[k]] != stamp)
            return false;
    std::sort(_queue.ptr(), _queue.ptr() + _queue.size());
    return true;
}

// The cells of the partition at the branch level that either path has split
// (those holding the positions in _queue): their vertices, each with its
// cell on both paths at this level (the start of the cell at the same
// positions) and, where the two agree, itself as image; single cells map
// onto single cells.
void AutomorphismSearch::_collectRegion()
{
    int branch = _first_branch_level;
    if (_region_stamp == INT_MAX)
    {
        _region_mark.clear_resize(_n);
        _region_mark.zerofill();
        _first_cell_of.clear_resize(_n);
        _cell_of.clear_resize(_n);
        _image.clear_resize(_n);
        _preimage.clear_resize(_n);
        _region_stamp = 0;
    }
    _region_stamp++;
    _region.clear();
    _region_cells.clear();

    int covered = -1;
    for (int i = 0; i < _queue.size(); i++)
    {
        int p = _queue[i];
        if (p <= covered)
            continue;
        int start = p;
        while (start > 0 && _levels[start - 1] > branch)
            start--;
        int end = p;
        while (_levels[end] > branch)
            end++;
        _CellRange& range = _region_cells.push();
        range.start = start;
        range.end = end;
        covered = end;
        for (int q = start; q <= end; q++)
        {
            int cell = _cell_start[_order[q]];
            _region_mark[_order[q]] = _region_stamp;
            _region.push(_order[q]);
            _cell_of[_order[q]] = cell;
            _first_cell_of[_first_leaf[q]] = cell;
        }
    }

    for (int i = 0; i < _region.size(); i++)
    {
        int v = _region[i];
        bool shared = _first_cell_of[v] == _cell_of[v];
        _image[v] = _preimage[v] = shared ? v : -1;
    }
    for (int k = 0; k < _region_cells.size(); k++)
        for (int q = _region_cells[k].start; q <= _region_cells[k].end; q++)
        {
            int v = _first_leaf[q];
            int u = _order[q];
            if (_cell_end[_cell_start[u]] == _cell_start[u] && _image[v] == -1)
            {
                _image[v] = u;
                _preimage[u] = v;
            }
        }
}

bool AutomorphismSearch::_inRegion(int v) const
{
    return _region_mark[v] == _region_stamp;
}

// Maps the region's vertices left unmapped onto the unused vertices of the
// counterpart cells: first along edges, a neighbour of a mapped vertex onto
// an unused neighbour of its image in the right cell, then, where that
// leaves some, the first unmapped onto the first unused of its cell and
// along the edges again. False when a cell runs out.
bool AutomorphismSearch::_matchRemaining()
{
    _queue.clear();
    for (int i = 0; i < _region.size(); i++)
    {
        int v = _region[i];
        if (_image[v] != -1 && _image[v] != v)
            _queue.push(v);
    }
    _propagateImages(0);

    for (int k = 0; k < _region_cells.size(); k++)
    {
        for (int c1 = _region_cells[k].start; c1 <= _region_cells[k].end;)
        {
            int c2 = _cell_end[c1];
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
    }
    return true;
}

// Works off the queue of mapped vertices from `head` on. A neighbour outside
// the region maps onto itself.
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
            if (!_inRegion(x) || _image[x] != -1)
                continue;
            for (int j = image.neiBegin(); j != image.neiEnd(); j = image.neiNext(j))
            {
                int y = image.neiVertex(j);
                if (_inRegion(y) && _preimage[y] == -1 && _cell_of[y] == _first_cell_of[x])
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

} // namespace tarvic
