// RelevantRings: per vertex, the number of relevant rings through it (the
// rings of the smallest set of smallest rings together with every other ring
// of the same size that could replace one of them), a count that does not
// hang on the vertex order as the smallest set itself does.
#pragma once

#include "base/array.h"
#include "base/d_bitset.h"
#include "base/obj_array.h"

namespace tarvic
{

class CancellationPoller;
class Graph;

// A ring is relevant when it is no sum of shorter rings. Ring systems of
// rings alone or ortho-fused (a tree of rings sharing one bond each) have
// only the smallest set's rings relevant and are counted at once; the other
// ring systems have their rings of each size of the set enumerated. Their number can grow
// exponentially with the size of a ring system (a macrocycle through many
// rings with two equal sides): past a bound of search steps, every count is
// the smallest set's own.
class RelevantRings
{
public:
    explicit RelevantRings(Graph& graph);

    // Fills counts per vertex slot (0 for vertices on no ring); false when
    // the bound was hit and the counts are those of the smallest set.
    bool countRings(Array<int>& counts);
    // The cheap part: the counts of vertices on no ring of a system to
    // search (the smallest set's own), -1 for the others.
    void countAloneRings(Array<int>& counts);

    // Search steps over all ring sizes before the counts fall back.
    static const int MAX_STEPS = 2000000;

private:
    bool _markSharedRings();
    void _joinRings(int a, int b, bool third);
    int _findRoot(int ring);
    void _addToBasis(int ring);
    bool _inBasisSpan(Dbitset& cycle);
    bool _countRingsOfSize(int size, Array<int>& counts, CancellationPoller& poller);
    void _distancesFrom(int start, int size);
    void _clearDistances();
    bool _walkFrom(int start, int size, Array<int>& counts, CancellationPoller& poller);
    void _countCycle(const Array<int>& vertices, const Array<int>& edges, Array<int>& counts);

    Graph& _graph;
    // Per bond: the first set ring on it and the number of set rings on it.
    Array<int> _edge_first;
    Array<int> _edge_uses;
    // Union-find over the set's rings joined by shared bonds, and whether a
    // ring's system is to be searched (read at its root).
    Array<int> _ring_root;
    Array<int> _ring_searched;
    // Per edge and per vertex: 1 where it lies on a ring of a system
    // searched; the vertices so marked, in ascending order.
    Array<int> _searched_edges;
    Array<int> _searched_vertices;
    Array<int> _starts;
    // Rings of the smallest set in the systems searched, in ascending size.
    Array<int> _shared_rings;
    int _next_to_basis;
    ObjArray<Dbitset> _basis;
    Array<int> _distance;
    Array<int> _reached;
    Array<int> _on_path;
    // The walk's path and, per path vertex, the adjacency slot to go on at.
    Array<int> _path_vertices;
    Array<int> _path_edges;
    Array<int> _path_slots;
    Dbitset _cycle;
    long long _steps;
};

} // namespace tarvic
