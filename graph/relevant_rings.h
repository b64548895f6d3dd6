// RelevantRings: per vertex, the number of relevant rings through it (the
// rings of the smallest set of smallest rings together with every other ring
// of the same size that could replace one of them), a count that does not
// hang on the vertex order as the smallest set itself does.
#pragma once

#include <cstdint>

#include "base/array.h"

namespace tarvic
{

class CancellationPoller;
class Graph;

// A ring is relevant when it is no sum of shorter rings. Ring systems of
// rings alone or ortho-fused (a tree of rings sharing one bond each) have
// only the smallest set's rings relevant and are counted at once; the other
// ring systems have their rings of each size of the set enumerated, one
// system at a time, each ring tested against the system's own shorter rings
// (rings of other systems never sum to one of its rings).
//
// A system whose walk is short in any vertex order (SMALL_WALK, SMALL_EDGES,
// SMALL_TOTAL) is walked where it lies. The number of rings of a larger system can grow
// exponentially with its size (a macrocycle through many rings with two
// equal sides), and the steps of a walk hang on the vertex order: a larger
// system is walked in a canonical numbering of its own, so that its steps,
// and whether they pass the bound, are those of any order. Past MAX_STEPS of
// walk and basis work over all larger systems, each of them counts per
// vertex the smallest set's rings of that canonical numbering, the most that
// any vertex equivalent to it lies on: again the same for every order.
class RelevantRings
{
public:
    explicit RelevantRings(Graph& graph);

    // Fills counts per vertex slot (0 for vertices on no ring); false when
    // the bound was hit and the counts of the larger systems fell back.
    bool countRings(Array<int>& counts);
    // The cheap part: the counts of vertices on no ring of a system to
    // search (the smallest set's own), -1 for the others.
    void countAloneRings(Array<int>& counts);

    // Steps of walk and basis work over all larger systems before their
    // counts fall back.
    static const int MAX_STEPS = 2000000;
    // A system walked where it lies: its walk cannot take more steps than
    // SMALL_WALK whatever the order of its vertices, and it has at most
    // SMALL_EDGES bonds, so that its basis work is bounded too.
    // Past SMALL_TOTAL for the bounds of all such systems together, every
    // system is a larger one.
    static const long long SMALL_WALK = 1 << 20;
    static const int SMALL_EDGES = 1024;
    static const long long SMALL_TOTAL = 1 << 26;

private:
    // Steps taken by the larger systems against their common bound.
    struct Budget
    {
        long long steps;
        long long limit;
    };

    bool _markSharedRings();
    void _joinRings(int a, int b, bool third);
    int _findRoot(int ring);
    void _collectSystems();
    void _addAloneRings(Array<int>& counts);
    long long _walkBound(int system);
    void _installSystem(const Array<int>& ring_edges, const Array<int>& ring_starts);
    int _ringSize(int position) const;
    bool _countLargeSystems(const Array<int>& systems, Array<int>& counts, CancellationPoller& poller);
    static void _renumberByBreadth(Graph& graph, const Array<int>& order, Array<int>& number_of);
    bool _countSystem(int system, Array<int>& counts, CancellationPoller& poller, Budget* budget);
    bool _charge(long long units, CancellationPoller& poller, Budget* budget);
    bool _addToBasis(int position, CancellationPoller& poller, Budget* budget);
    int _reduce(uint64_t* row, CancellationPoller& poller);
    bool _countRingsOfSize(int system, int size, Array<int>& counts, CancellationPoller& poller, Budget* budget);
    void _distancesFrom(int start, int size, int system);
    void _clearDistances();
    bool _walkFrom(int start, int size, int system, Array<int>& counts, CancellationPoller& poller, Budget* budget);
    bool _countCycle(const Array<int>& vertices, const Array<int>& edges, Array<int>& counts, CancellationPoller& poller,
                     Budget* budget);

    Graph& _graph;
    // Per bond: the first set ring on it and the number of set rings on it.
    Array<int> _edge_first;
    Array<int> _edge_uses;
    // Union-find over the set's rings joined by shared bonds, and whether a
    // ring's system is to be searched (read at its root).
    Array<int> _ring_root;
    Array<int> _ring_searched;
    // Per vertex: 1 where it lies on a ring of a system searched.
    Array<int> _searched_vertices;
    // The systems searched, numbered from 0: per set ring and per bond its
    // system (-1 for none), per bond its number within the system; per system its set rings in
    // ascending size and its vertices in ascending order (from the
    // system's start in the lists to the next system's).
    Array<int> _ring_system;
    Array<int> _edge_system;
    Array<int> _edge_local;
    Array<int> _system_edges;
    Array<int> _system_ring_starts;
    Array<int> _system_rings;
    // The bonds of the rings listed in _system_rings, from
    // _ring_edge_starts[i] to _ring_edge_starts[i + 1].
    Array<int> _ring_edges;
    Array<int> _ring_edge_starts;
    Array<int> _system_vertex_starts;
    Array<int> _system_vertices;
    int _system_count;
    // The basis of the shorter rings of the system walked: rows of _words
    // words over its bonds, each with a lowest set bit of its own, the
    // pivot (_pivot_row: the row of each bond that is a pivot, else -1).
    int _words;
    int _basis_rows;
    int _next_to_basis;
    Array<uint64_t> _basis;
    Array<int> _pivot_row;
    Array<uint64_t> _cycle;
    Array<int> _distance;
    Array<int> _reached;
    Array<int> _on_path;
    // The walk's path and, per path vertex, the adjacency slot to go on at.
    Array<int> _path_vertices;
    Array<int> _path_edges;
    Array<int> _path_slots;
};

} // namespace tarvic
