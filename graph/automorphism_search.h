// AutomorphismSearch: orbits of a graph's automorphism group and a canonical
// labelling, by partition refinement over a search tree that is walked with
// an explicit command stack.
#pragma once

#include <cstdint>
#include <vector>

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/reusable_obj_array.h"

namespace tarvic
{

class Graph;

// The search knows nothing of what vertices and edges mean: callers rank or
// compare them through the callbacks below. Callbacks always receive the
// caller's graph and the caller's vertex and edge indices.
class AutomorphismSearch
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "automorphism search");

    AutomorphismSearch();
    virtual ~AutomorphismSearch();

    // Runs the whole search on the graph; every call starts afresh. An
    // object that has raised an error is not used for another search.
    void process(Graph& graph);

    // out[i] is the caller's vertex that gets canonical number i; ignored
    // vertices do not appear.
    void getCanonicalNumbering(Array<int>& out) const;
    // Per vertex slot of the searched graph: the internal number of the
    // smallest member of its orbit, -1 outside the search.
    void getOrbits(Array<int>& out) const;
    // Per vertex slot: the smallest canonical position held by a member of
    // its orbit, -1 outside the search.
    void getCanonicallyOrderedOrbits(Array<int>& out) const;

    // Configuration, set after construction and before process.
    bool find_canonical;
    bool degree_first;
    bool reverse_splits;
    bool sorting_refinement;
    int automorphism_store_limit;

    // Passed to every callback except cb_automorphism.
    void* callback_context;

    // Indexed by the caller's vertex; nonzero leaves the vertex and its
    // edges out of the search.
    const int* ignore_mask;

    // Setting it puts the search in compare mode; negative, zero, positive.
    int (*cb_vertex_cmp)(Graph& graph, int v1, int v2, const void* context);
    // Non-negative vertex ranks.
    int (*cb_vertex_rank)(Graph& graph, int v, const void* context);
    // Non-negative edge ranks.
    int (*cb_edge_rank)(Graph& graph, int e, const void* context);
    // Vetoes a candidate automorphism (false: not one); the mapping has an
    // entry per vertex slot, -1 outside the search.
    bool (*cb_check_automorphism)(Graph& graph, const Array<int>& mapping, const void* context);
    // Compares the current leaf labelling with the best one, both listing the
    // caller's vertices in label order; positive when the current is better.
    // Must be independent of the input numbering and return 0 only for
    // identical labelled structures: a 0 is taken as an automorphism.
    int (*cb_compare_mapped)(Graph& graph, const Array<int>& current, const Array<int>& best, const void* context);

    void* automorphism_context;
    // Told of every automorphism found, as a mapping like the one above.
    void (*cb_automorphism)(const int* mapping, void* context);

protected:
    // One command-stack record.
    struct _Call
    {
        int level;
        int cell_count;
        int next_index;
        int cell_start;
        int first_vertex;
        int command;
    };

    struct _CellRange
    {
        int start;
        int end;
    };

    enum
    {
        // Above every level: the walk goes as deep as there are vertices.
        _NO_CELL_END = 0x7FFFFFFF
    };

    enum
    {
        _REFINE_ROOT = 1,
        _FIRST_NODE_CHILDREN = 2,
        _OTHER_NODE_CHILDREN = 3,
        _REFINE_FIRST_CHILD = 4,
        _REFINE_OTHER_CHILD_OF_FIRST = 5,
        _REFINE_CHILD_OF_OTHER = 6
    };

    // A derived search binds further scratch members on this block.
    LOCAL_POOL_DECLARE();

    Array<_Call>& _commands;
    // Position to internal vertex: the current ordered partition.
    Array<int>& _order;
    // Per position: the lowest tree level at which a cell ends there.
    Array<int>& _levels;
    Graph& _graph;
    // Internal vertex to the caller's vertex.
    Array<int>& _vertices;
    // The caller's vertex to internal vertex.
    Array<int>& _internal_index;
    // Per caller's vertex; filled in compare mode only.
    Array<int>& _degrees;
    // Per tree level: the target cell's vertices in trial order.
    ReusableObjArray<Array<int>>& _target_cells;
    // Per stored automorphism: the internal vertices it moves.
    ReusableObjArray<Array<int>>& _fix_sets;
    // Per stored automorphism: the vertices it moves that are not the
    // smallest of their cycle (the others represent their cycles).
    ReusableObjArray<Array<int>>& _rep_sets;
    // Per position: the cell starting there still splits others.
    Array<int>& _active;
    // The same flags, 64 positions a word, and a flag per word that is not
    // zero, for finding the next one.
    std::vector<uint64_t> _active_words;
    std::vector<uint64_t> _active_summary;
    // The candidate automorphism, internal vertex to internal vertex: the
    // identity but on the vertices listed in _moved.
    Array<int>& _perm;
    Array<int>& _work;
    Array<int>& _split_counts;
    Array<int>& _vertex_counts;
    Array<int>& _first_leaf;
    Array<int>& _best_leaf;
    // Per internal vertex: a vertex of its orbit nearer the orbit's smallest
    // vertex, which points to itself (a union-find forest, see _orbitOf).
    Array<int>& _orbits;
    Array<int>& _on_path;
    Array<_CellRange>& _cell_ranges;
    Array<int>& _edge_rank_counts;
    // Internal edge to the caller's edge.
    Array<int>& _edge_sources;
    // Per internal vertex: its edges (of the rank at hand) to the current
    // splitter; nonzero only for the vertices listed in _touched.
    Array<int>& _splitter_links;
    Array<int>& _touched;
    // Per internal vertex: the head of its list of edge ranks towards the
    // splitter (-1: none); the lists live in _rank_next/_rank_values.
    Array<int>& _rank_heads;
    Array<int>& _rank_next;
    Array<int>& _rank_values;
    // The current partition's cells, kept from node to node: per internal
    // vertex the start of its cell, per cell start the cell's end and the
    // value of _rotation_clock when the cell's order was last brought up to
    // date (see _catchUp).
    Array<int>& _cell_start;
    Array<int>& _cell_end;
    Array<long long>& _rotation_stamp;
    // The starts of the cells touched by the current splitter, and a mark
    // per position for those listed.
    Array<int>& _touched_cells;
    Array<int>& _touched_mark;
    // Scratch of _splitByCell: the positions of the cell's linked vertices.
    Array<int>& _linked_positions;
    // The positions whose _levels entry a node has set, in the order set:
    // _recover takes back those of the deeper levels.
    Array<int>& _level_log;
    // The positions set active since the flags were last cleared.
    Array<int>& _active_list;
    // A tournament over the positions for the target cell: _cell_value at a
    // cell start that may be a target (its size in compare mode, 1 in rank
    // mode; 0 elsewhere), and per node of the tree the winning position,
    // the largest value first, then the smallest position (-1: none).
    Array<int>& _cell_value;
    Array<int>& _cell_winner;
    // The vertices the candidate automorphism moves: internal, and the
    // caller's, for the callbacks of a derived search (see _movedVertices).
    Array<int>& _moved;
    Array<int>& _moved_vertices;
    // The candidate's mapping as the callbacks take it: per vertex slot of
    // the caller's graph, -1 outside the search, the identity elsewhere but
    // while a candidate is handed over.
    Array<int>& _mapping;
    // Scratch marks per internal vertex, set to _mark_stamp for "marked".
    Array<int>& _mark;
    // The positions that became the end of a cell on the first path,
    // grouped by the level at which they did (the ones of level l are
    // _first_level_positions[_first_level_start[l] up to
    // _first_level_start[l + 1]]).
    Array<int>& _first_level_start;
    Array<int>& _first_level_positions;
    // Scratch of _mapsFirstPath: per internal vertex of the cells compared,
    // its cell on the first path and on the current one, its image and
    // preimage, valid where _region_mark holds the attempt's stamp; the
    // vertices compared, the cells compared, and a queue of mapped vertices.
    Array<int>& _first_cell_of;
    Array<int>& _cell_of;
    Array<int>& _image;
    Array<int>& _preimage;
    Array<int>& _region_mark;
    Array<int>& _region;
    Array<_CellRange>& _region_cells;
    Array<int>& _queue;
    // Per level of the current path: the target cell entries of the levels
    // above it (see _targetcell).
    Array<long long>& _list_entries;

    // Called at every node of the search tree; a derived search that can be
    // cancelled raises here to stop. Does nothing by default.
    virtual void _poll();
    // Polls once every _POLL_PERIOD calls: between the nodes the initial sort
    // of the vertices and the refinement rounds can run long on large
    // graphs.
    void _tick()
    {
        if (--_poll_countdown <= 0)
        {
            _poll_countdown = _POLL_PERIOD;
            _poll();
        }
    }

    enum
    {
        _POLL_PERIOD = 64
    };

    // The target cell lists of the current path hold at most this many
    // entries and so many more per searched vertex: 32 MB and 1 KB per
    // vertex.
    enum
    {
        _LIST_ENTRIES_BASE = 8 << 20,
        _LIST_ENTRIES_PER_VERTEX = 256
    };

    // During cb_check_automorphism and cb_automorphism: the caller's
    // vertices that the mapping handed over moves (all others map to
    // themselves or lie outside the search); null at other times. A derived
    // search's own callbacks may look only at what touches them.
    const Array<int>* _movedVertices() const
    {
        return _moved_known ? &_moved_vertices : nullptr;
    }

    int _poll_countdown;
    int _n;
    Graph* _source_graph;
    int _first_branch_level;
    int _best_level;
    int _best_branch_level;
    int _branch_vertex;
    bool _prune_pending;
    int _orbit_count;
    // The singleton splitter passes since the search began: each turns every
    // cell it does not split by one place (see _refineByCell).
    long long _rotation_clock;
    // The settled cells (see _findSettledCells): whether there are any, the
    // levels the walk would have spent on them, and the cell count of a
    // leaf (n less those levels).
    bool _settling;
    int _settled_turns;
    int _leaf_cells;
    // Set by a split: the end of the first cell it leaves.
    int _split_first_end;
    // Leaves of the tournament in _cell_winner (a power of two).
    int _tournament_size;
    int _mark_stamp;
    int _region_stamp;
    bool _moved_known;

    void _prepareGraph(Graph& graph);
    void _initCells();
    void _findSettledCells();
    bool _isSettled(int start) const;
    void _turnForSettledCells();
    void _joinSettledOrbits();
    bool _searched(int vertex) const;
    void _runCommands();
    int _nextChild(const _Call& call, int ret);
    void _pushCall(int level, int cells, int command);
    void _setChildrenCall(int level, int cells, int start, int first_vertex, int command);
    int _firstNode(int level, int cells);
    int _otherNode(int level, int cells);
    int _processNode(int level, int cells);
    void _recordFirstLeaf();
    void _takeLeafMapping(const Array<int>& from);
    void _clearCandidate();
    bool _mapsFirstPath(int level);
    bool _sameSplitsAsFirstPath(int level);
    void _collectRegion();
    bool _matchRemaining();
    void _propagateImages(int head);
    bool _inRegion(int v) const;
    int _compareCanon();
    bool _isAutomorphism();
    void _handleAutomorphism();
    void _acceptAutomorphism();
    void _handOver(bool on);
    void _storeAutomorphism();
    void _joinOrbits();
    int _orbitOf(int v);
    void _flattenOrbits();
    int _nextMark();
    int _shortPrune(Array<int>& list, const Array<int>& non_reps, int k);
    int _longPrune(Array<int>& list, const Array<int>& on_path, int k);
    void _recover(int level);
    void _mergeCells(Array<int>& removed_ends, int level);
    void _breakout(int level, int start, int v);
    int _targetcell(int level, Array<int>& list);
    int _cellEnd(int start, int level) const;
    void _setLevel(int p, int level);
    void _setCellEnd(int start, int end);
    void _setCellValue(int p, int value);
    int _targetValue(int start, int end) const;
    void _playMatch(int node);
    int _nextActive(int s) const;
    int _firstActiveIn(int from, int to) const;
    void _setActive(int p, int on);
    void _clearActive();
    void _refine(int level, int& cells);
    void _refineOriginal(int level, int& cells);
    void _refineBySortingNeighbourhood(int level, int& cells);
    void _refineByCell(int s1, int s2, int level, int& cells, int& hint, int rank);
    void _splitBySingleton(int c1, int c2, int level, int& cells, int& hint, int rank);
    void _splitByCell(int c1, int c2, int level, int& cells, int& hint, int rank);
    void _catchUp(int start, int end, long long passes);
    void _bringUpToDate(int start);
    void _noteFragments(int c1, int c2, int first_end, int level);
    void _countSplitterLinks(int s1, int s2, int rank);
    void _clearSplitterLinks();
    void _countEdgeRanks(int v);
    void _fillPerVertexSlot(Array<int>& out) const;

    static int _cmp_vertices(int a, int b, void* context);
};

} // namespace tarvic
