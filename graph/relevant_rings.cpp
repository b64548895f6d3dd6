// Relevant ring counts: rings of each size of the smallest set enumerated in
// the ring systems where that set is not plainly unique, and kept where no
// sum of shorter rings of their system gives them.
#include "graph/relevant_rings.h"

#include <algorithm>
#include <memory>

#include "base/cancellation_handler.h"
#include "base/ptr_array.h"
#include "graph/automorphism_search.h"
#include "graph/cycle_basis.h"
#include "graph/graph.h"

namespace tarvic
{

namespace
{

// The canonical numbering of a ring system's graph, whose vertices bear no
// labels: two labellings compare by the sorted neighbour positions of each
// position in turn. Polls the session as the search goes.
class RingSystemSearch : public AutomorphismSearch
{
public:
    explicit RingSystemSearch(CancellationPoller& poller) : _poller(poller)
    {
        cb_compare_mapped = _compareLabellings;
        callback_context = this;
    }

protected:
    void _poll() override
    {
        _poller.step(_POLL_PERIOD);
    }

private:
    static int _compareLabellings(Graph& graph, const Array<int>& current, const Array<int>& best, const void* context);
    static void _neighbourPositions(Graph& graph, int v, const Array<int>& position, Array<int>& out);

    CancellationPoller& _poller;
    Array<int> _position_current;
    Array<int> _position_best;
    Array<int> _row_current;
    Array<int> _row_best;
};

void RingSystemSearch::_neighbourPositions(Graph& graph, int v, const Array<int>& position, Array<int>& out)
{
    out.clear();
    const Vertex& vertex = graph.getVertex(v);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        out.push(position[vertex.neiVertex(i)]);
    std::sort(out.ptr(), out.ptr() + out.size());
}

int RingSystemSearch::_compareLabellings(Graph& graph, const Array<int>& current, const Array<int>& best, const void* context)
{
    // The search hands its own object over as the context.
    RingSystemSearch& self = *const_cast<RingSystemSearch*>(static_cast<const RingSystemSearch*>(context));
    if (current.size() != best.size())
        return current.size() > best.size() ? 1 : -1;
    self._position_current.clear_resize(graph.vertexEnd());
    self._position_best.clear_resize(graph.vertexEnd());
    for (int i = 0; i < current.size(); i++)
    {
        self._position_current[current[i]] = i;
        self._position_best[best[i]] = i;
    }
    for (int i = 0; i < current.size(); i++)
    {
        _neighbourPositions(graph, current[i], self._position_current, self._row_current);
        _neighbourPositions(graph, best[i], self._position_best, self._row_best);
        self._poller.step(self._row_current.size() + 1);
        const Array<int>& a = self._row_current;
        const Array<int>& b = self._row_best;
        if (a.size() != b.size())
            return a.size() > b.size() ? 1 : -1;
        for (int k = 0; k < a.size(); k++)
            if (a[k] != b[k])
                return a[k] > b[k] ? 1 : -1;
    }
    return 0;
}

// Distinct sizes of simple paths from one vertex with at most size - 1
// bonds where no vertex has more than degree neighbours, held below a cap.
long long pathBound(int degree, int size)
{
    const long long cap = 1LL << 50;
    long long nodes = 1;
    long long layer = degree;
    for (int bonds = 1; bonds < size; bonds++)
    {
        nodes += layer;
        if (nodes >= cap)
            return cap;
        layer *= degree > 1 ? degree - 1 : 1;
        if (layer >= cap)
            layer = cap;
    }
    return nodes;
}

} // namespace

RelevantRings::RelevantRings(Graph& graph) : _graph(graph), _system_count(0), _words(0), _basis_rows(0), _next_to_basis(0)
{
}

void RelevantRings::countAloneRings(Array<int>& counts)
{
    counts.clear_resize(_graph.vertexEnd());
    counts.zerofill();
    if (_graph.sssrCount() == 0)
        return;
    _markSharedRings();
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        counts[v] = _searched_vertices[v] != 0 ? -1 : _graph.vertexCountSSSR(v);
}

bool RelevantRings::countRings(Array<int>& counts)
{
    counts.clear_resize(_graph.vertexEnd());
    counts.zerofill();
    if (_graph.sssrCount() == 0 || !_markSharedRings())
    {
        // Every ring of the set is alone in its ring system.
        for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
            counts[v] = _graph.vertexCountSSSR(v);
        return true;
    }
    _addAloneRings(counts);
    _collectSystems();

    // The systems to walk where they lie, unless their bounds together pass
    // SMALL_TOTAL: then every system is a larger one.
    Array<int> small, large;
    long long total = 0;
    for (int s = 0; s < _system_count; s++)
    {
        long long bound = _system_edges[s] <= SMALL_EDGES ? _walkBound(s) : SMALL_WALK + 1;
        if (bound <= SMALL_WALK)
        {
            small.push(s);
            total += bound;
        }
        else
            large.push(s);
    }
    if (total > SMALL_TOTAL)
    {
        large.clear();
        for (int s = 0; s < _system_count; s++)
            large.push(s);
        small.clear();
    }

    CancellationPoller poller("relevant rings", 4096);
    for (int i = 0; i < small.size(); i++)
        _countSystem(small[i], counts, poller, nullptr);
    if (large.size() == 0)
        return true;
    bool within = _countLargeSystems(large, counts, poller);
    releaseFreedMemory();
    return within;
}

// Makes the whole graph, a larger system's canonical graph, the one system
// to walk, with the given rings (bonds of this graph from ring_starts[i] to
// ring_starts[i + 1] in ring_edges, in ascending size).
void RelevantRings::_installSystem(const Array<int>& ring_edges, const Array<int>& ring_starts)
{
    _system_count = 1;
    _edge_system.clear_resize(_graph.edgeEnd());
    _edge_local.clear_resize(_graph.edgeEnd());
    int bonds = 0;
    for (int e = _graph.edgeBegin(); e != _graph.edgeEnd(); e = _graph.edgeNext(e))
    {
        _edge_system[e] = 0;
        _edge_local[e] = bonds++;
    }
    _system_edges.clear_resize(1);
    _system_edges[0] = bonds;
    _system_vertices.clear();
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        _system_vertices.push(v);
    _system_vertex_starts.clear_resize(2);
    _system_vertex_starts[0] = 0;
    _system_vertex_starts[1] = _system_vertices.size();
    _system_ring_starts.clear_resize(2);
    _system_ring_starts[0] = 0;
    _system_ring_starts[1] = ring_starts.size() - 1;
    _ring_edges.copy(ring_edges);
    _ring_edge_starts.copy(ring_starts);
    _distance.clear_resize(_graph.vertexEnd());
    _distance.fffill();
    _on_path.clear_resize(_graph.vertexEnd());
    _on_path.zerofill();
}

// Each larger system in a canonical numbering of its own graph: the counts
// of the walks when all of them stay within the budget, else per vertex the
// most smallest-set rings through any vertex of its orbit in that numbering
// (the canonical graphs' own sets, computed only then).
bool RelevantRings::_countLargeSystems(const Array<int>& systems, Array<int>& counts, CancellationPoller& poller)
{
    Budget budget{0, MAX_STEPS};
    bool within = true;
    Array<int> exact, local, order, number_of, orbits, inner_counts;
    exact.clear_resize(_graph.vertexEnd());
    exact.zerofill();
    local.clear_resize(_graph.vertexEnd());
    local.fffill();
    // Per system, kept for the fall-back: its canonical graph, and per
    // vertex (in the system's order) its canonical number and its orbit.
    PtrArray<Graph> canonicals;
    Array<int> numbers, orbit_ids;

    for (int i = 0; i < systems.size(); i++)
    {
        int s = systems[i];
        int first = _system_vertex_starts[s];
        int n = _system_vertex_starts[s + 1] - first;
        Graph system_graph;
        for (int k = 0; k < n; k++)
        {
            local[_system_vertices[first + k]] = k;
            system_graph.addVertex();
        }
        // Each bond of the system once, from its rings.
        int ring_begin = _ring_edge_starts[_system_ring_starts[s]];
        int ring_end = _ring_edge_starts[_system_ring_starts[s + 1]];
        for (int j = ring_begin; j < ring_end; j++)
        {
            const Edge& edge = _graph.getEdge(_ring_edges[j]);
            int a = local[edge.beg], b = local[edge.end];
            if (system_graph.findEdgeIndex(a, b) < 0)
                system_graph.addEdge(a, b);
        }

        RingSystemSearch search(poller);
        search.process(system_graph);
        search.getCanonicalNumbering(order);
        search.getOrbits(orbits);
        _renumberByBreadth(system_graph, order, number_of);
        numbers.concat(number_of.ptr(), n);
        orbit_ids.concat(orbits.ptr(), n);

        // The canonical graph: its bonds added in ascending pairs of
        // numbers, so that its adjacency order is canonical too.
        Array<long long> pairs;
        for (int e = system_graph.edgeBegin(); e != system_graph.edgeEnd(); e = system_graph.edgeNext(e))
        {
            const Edge& edge = system_graph.getEdge(e);
            long long a = number_of[edge.beg], b = number_of[edge.end];
            pairs.push(std::min(a, b) * n + std::max(a, b));
        }
        std::sort(pairs.ptr(), pairs.ptr() + pairs.size());
        std::unique_ptr<Graph> made(new Graph());
        canonicals.add(made.get());
        Graph& canonical = *made.release();
        for (int k = 0; k < n; k++)
            canonical.addVertex();
        for (int k = 0; k < pairs.size(); k++)
            canonical.addEdge((int)(pairs[k] / n), (int)(pairs[k] % n));

        // The walk of the canonical graph takes this system's set rings as
        // the basis of shorter rings: only their span matters for the counts,
        // and the charges of the basis work depend on their number alone.
        if (within)
        {
            Array<int> ring_edges, ring_starts;
            for (int r = _system_ring_starts[s]; r <= _system_ring_starts[s + 1]; r++)
                ring_starts.push(_ring_edge_starts[r] - ring_begin);
            for (int j = ring_begin; j < ring_end; j++)
            {
                const Edge& edge = _graph.getEdge(_ring_edges[j]);
                ring_edges.push(canonical.findEdgeIndex(number_of[local[edge.beg]], number_of[local[edge.end]]));
            }
            RelevantRings inner(canonical);
            inner._installSystem(ring_edges, ring_starts);
            inner_counts.clear_resize(n);
            inner_counts.zerofill();
            within = inner._countSystem(0, inner_counts, poller, &budget);
            if (within)
                for (int k = 0; k < n; k++)
                    exact[_system_vertices[first + k]] += inner_counts[number_of[k]];
        }
        for (int k = 0; k < n; k++)
            local[_system_vertices[first + k]] = -1;
    }

    if (within)
    {
        for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
            counts[v] += exact[v];
        return true;
    }
    Array<int> orbit_best;
    int offset = 0;
    for (int i = 0; i < systems.size(); i++)
    {
        int first = _system_vertex_starts[systems[i]];
        int n = _system_vertex_starts[systems[i] + 1] - first;
        Graph& canonical = *canonicals[i];
        orbit_best.clear_resize(n);
        orbit_best.zerofill();
        for (int k = 0; k < n; k++)
        {
            int o = orbit_ids[offset + k];
            orbit_best[o] = std::max(orbit_best[o], canonical.vertexCountSSSR(numbers[offset + k]));
        }
        for (int k = 0; k < n; k++)
            counts[_system_vertices[first + k]] += orbit_best[orbit_ids[offset + k]];
        offset += n;
    }
    return false;
}

// The canonical numbering (order: the vertex of each canonical number)
// turned into the breadth-first order from canonical vertex 0, neighbours
// taken in ascending canonical number: still a function of the canonical
// graph alone, and one in which near vertices have near numbers, as in the
// order of a written structure, which the smallest set's search works well
// in (a canonical order scatters a large sheet of rings). number_of gets
// the new number of each vertex.
void RelevantRings::_renumberByBreadth(Graph& graph, const Array<int>& order, Array<int>& number_of)
{
    int n = order.size();
    Array<int> canonical_of, neighbours, queue;
    canonical_of.clear_resize(graph.vertexEnd());
    for (int k = 0; k < n; k++)
        canonical_of[order[k]] = k;
    number_of.clear_resize(graph.vertexEnd());
    number_of.fffill();
    queue.push(order[0]);
    number_of[order[0]] = 0;
    for (int head = 0; head < queue.size(); head++)
    {
        const Vertex& vertex = graph.getVertex(queue[head]);
        neighbours.clear();
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            if (number_of[vertex.neiVertex(i)] < 0)
                neighbours.push(canonical_of[vertex.neiVertex(i)]);
        std::sort(neighbours.ptr(), neighbours.ptr() + neighbours.size());
        for (int i = 0; i < neighbours.size(); i++)
        {
            int w = order[neighbours[i]];
            number_of[w] = queue.size();
            queue.push(w);
        }
    }
    // A system is connected; should a vertex be left, it follows in
    // canonical order.
    for (int k = 0; k < n; k++)
        if (number_of[order[k]] < 0)
            number_of[order[k]] = queue.size(), queue.push(order[k]);
}

// Marks the bonds and vertices of the ring systems to search and numbers
// those systems, false when there are none. A system needs no search when
// each of its bonds lies on two of its set rings at most, two rings share
// one bond at most and rings joined by shared bonds form a tree (ortho-fused
// rings): a ring that sums several of them is then longer than each, so
// only the set is relevant.
bool RelevantRings::_markSharedRings()
{
    int rings = _graph.sssrCount();
    _edge_first.clear_resize(_graph.edgeEnd());
    _edge_first.fffill();
    _edge_uses.clear_resize(_graph.edgeEnd());
    _edge_uses.zerofill();
    _ring_root.clear_resize(rings);
    _ring_searched.clear_resize(rings);
    for (int r = 0; r < rings; r++)
    {
        _ring_root[r] = r;
        _ring_searched[r] = 0;
    }
    for (int r = 0; r < rings; r++)
    {
        const List<int>& edges = _graph.sssrEdges(r);
        for (int i = edges.begin(); i != edges.end(); i = edges.next(i))
        {
            int e = edges[i];
            if (_edge_uses[e]++ == 0)
                _edge_first[e] = r;
            else
                _joinRings(_edge_first[e], r, _edge_uses[e] > 2);
        }
    }
    for (int r = 0; r < rings; r++)
        if (_ring_searched[r] != 0)
            _ring_searched[_findRoot(r)] = 1;

    // System numbers are kept at the roots, shifted by one (0: none yet).
    _edge_system.clear_resize(_graph.edgeEnd());
    _edge_system.fffill();
    _searched_vertices.clear_resize(_graph.vertexEnd());
    _searched_vertices.zerofill();
    _ring_system.clear_resize(rings);
    _ring_system.fffill();
    _system_count = 0;
    for (int r = 0; r < rings; r++)
    {
        int root = _findRoot(r);
        if (_ring_searched[root] == 0)
            continue;
        if (_ring_searched[root] == 1)
            _ring_searched[root] = 2 + _system_count++;
        int s = _ring_searched[root] - 2;
        _ring_system[r] = s;
        const List<int>& edges = _graph.sssrEdges(r);
        for (int i = edges.begin(); i != edges.end(); i = edges.next(i))
            _edge_system[edges[i]] = s;
        const List<int>& vertices = _graph.sssrVertices(r);
        for (int i = vertices.begin(); i != vertices.end(); i = vertices.next(i))
            _searched_vertices[vertices[i]] = 1;
    }
    return _system_count > 0;
}

// Joins the systems of two rings that share a bond; a bond on a third ring,
// or rings already joined, make the system one to search.
void RelevantRings::_joinRings(int a, int b, bool third)
{
    int root_a = _findRoot(a);
    int root_b = _findRoot(b);
    if (third || root_a == root_b)
    {
        _ring_searched[a] = 1;
        _ring_searched[b] = 1;
    }
    if (root_a != root_b)
        _ring_root[root_a] = root_b;
}

int RelevantRings::_ringSize(int position) const
{
    return _ring_edge_starts[position + 1] - _ring_edge_starts[position];
}

int RelevantRings::_findRoot(int ring)
{
    while (_ring_root[ring] != ring)
    {
        _ring_root[ring] = _ring_root[_ring_root[ring]];
        ring = _ring_root[ring];
    }
    return ring;
}

// Per searched system: its rings in ascending size (ties in ring order),
// its vertices in ascending order, and its bonds numbered from 0 in
// ascending order.
void RelevantRings::_collectSystems()
{
    int rings = _graph.sssrCount();
    _system_ring_starts.clear_resize(_system_count + 1);
    _system_ring_starts.zerofill();
    for (int r = 0; r < rings; r++)
        if (_ring_system[r] >= 0)
            _system_ring_starts[_ring_system[r] + 1]++;
    for (int s = 0; s < _system_count; s++)
        _system_ring_starts[s + 1] += _system_ring_starts[s];
    _system_rings.clear_resize(_system_ring_starts[_system_count]);
    Array<int> fill;
    fill.copy(_system_ring_starts);
    for (int r = 0; r < rings; r++)
        if (_ring_system[r] >= 0)
            _system_rings[fill[_ring_system[r]]++] = r;
    Graph& graph = _graph;
    for (int s = 0; s < _system_count; s++)
        std::stable_sort(_system_rings.ptr() + _system_ring_starts[s], _system_rings.ptr() + _system_ring_starts[s + 1],
                         [&graph](int a, int b) { return graph.sssrEdges(a).size() < graph.sssrEdges(b).size(); });

    // The rings' bonds, in the order of _system_rings.
    _ring_edges.clear();
    _ring_edge_starts.clear();
    for (int i = 0; i < _system_rings.size(); i++)
    {
        _ring_edge_starts.push(_ring_edges.size());
        const List<int>& edges = _graph.sssrEdges(_system_rings[i]);
        for (int j = edges.begin(); j != edges.end(); j = edges.next(j))
            _ring_edges.push(edges[j]);
    }
    _ring_edge_starts.push(_ring_edges.size());

    // A vertex can lie on two systems that meet at it; each lists it once.
    Array<int> stamp;
    stamp.clear_resize(_graph.vertexEnd());
    stamp.fffill();
    _system_vertex_starts.clear_resize(_system_count + 1);
    _system_vertices.clear();
    for (int s = 0; s < _system_count; s++)
    {
        _system_vertex_starts[s] = _system_vertices.size();
        for (int i = _system_ring_starts[s]; i < _system_ring_starts[s + 1]; i++)
        {
            const List<int>& vertices = _graph.sssrVertices(_system_rings[i]);
            for (int j = vertices.begin(); j != vertices.end(); j = vertices.next(j))
                if (stamp[vertices[j]] != s)
                {
                    stamp[vertices[j]] = s;
                    _system_vertices.push(vertices[j]);
                }
        }
        std::sort(_system_vertices.ptr() + _system_vertex_starts[s], _system_vertices.ptr() + _system_vertices.size());
    }
    _system_vertex_starts[_system_count] = _system_vertices.size();

    _system_edges.clear_resize(_system_count);
    _system_edges.zerofill();
    _edge_local.clear_resize(_graph.edgeEnd());
    _edge_local.fffill();
    for (int e = _graph.edgeBegin(); e != _graph.edgeEnd(); e = _graph.edgeNext(e))
        if (_edge_system[e] >= 0)
            _edge_local[e] = _system_edges[_edge_system[e]]++;

    _distance.clear_resize(_graph.vertexEnd());
    _distance.fffill();
    _on_path.clear_resize(_graph.vertexEnd());
    _on_path.zerofill();
}

void RelevantRings::_addAloneRings(Array<int>& counts)
{
    for (int r = 0; r < _graph.sssrCount(); r++)
    {
        const List<int>& edges = _graph.sssrEdges(r);
        if (_edge_system[edges[edges.begin()]] >= 0)
            continue;
        const List<int>& vertices = _graph.sssrVertices(r);
        for (int i = vertices.begin(); i != vertices.end(); i = vertices.next(i))
            counts[vertices[i]]++;
    }
}

// The most steps the walks of the system can take in any vertex order: per
// start and ring size, two per simple path the walk can extend (a push and
// a pop), the paths counted as if every vertex had the system's highest
// degree.
long long RelevantRings::_walkBound(int system)
{
    const long long cap = 1LL << 50;
    int degree = 0;
    for (int i = _system_vertex_starts[system]; i < _system_vertex_starts[system + 1]; i++)
    {
        const Vertex& vertex = _graph.getVertex(_system_vertices[i]);
        int d = 0;
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            d += _edge_system[vertex.neiEdge(j)] == system ? 1 : 0;
        degree = std::max(degree, d);
    }
    long long starts = _system_vertex_starts[system + 1] - _system_vertex_starts[system];
    long long bound = 0;
    int last_size = 0;
    for (int i = _system_ring_starts[system]; i < _system_ring_starts[system + 1]; i++)
    {
        int size = _ringSize(i);
        if (size == last_size)
            continue;
        last_size = size;
        long long paths = pathBound(degree, size);
        if (paths >= cap / (2 * starts))
            return cap;
        bound += 2 * starts * paths;
        if (bound >= cap)
            return cap;
    }
    return bound;
}

// Every relevant ring of each size of the system's set, counted by its
// vertices; false when the budget ran out.
bool RelevantRings::_countSystem(int system, Array<int>& counts, CancellationPoller& poller, Budget* budget)
{
    int bonds = _system_edges[system];
    _words = (bonds + 63) / 64;
    _basis_rows = 0;
    _basis.clear();
    _pivot_row.clear_resize(bonds);
    _pivot_row.fffill();
    _next_to_basis = _system_ring_starts[system];
    int last_size = 0;
    for (int i = _system_ring_starts[system]; i < _system_ring_starts[system + 1]; i++)
    {
        int size = _ringSize(i);
        if (size == last_size)
            continue;
        last_size = size;
        if (!_countRingsOfSize(system, size, counts, poller, budget))
            return false;
    }
    return true;
}

// Units of work for the poller and, for a larger system, against the
// budget; false once the budget is spent.
bool RelevantRings::_charge(long long units, CancellationPoller& poller, Budget* budget)
{
    poller.step((int)std::min<long long>(units, 1 << 30));
    if (budget == nullptr)
        return true;
    budget->steps += units;
    return budget->steps <= budget->limit;
}

// Adds the ring at a position of the system's list to the basis of its
// shorter rings, reduced until its lowest set bit is no other row's. The
// charge is what the reduction can cost at most, the same for any choice
// of the set's rings, so that the budget does not hang on that choice.
bool RelevantRings::_addToBasis(int position, CancellationPoller& poller, Budget* budget)
{
    if (!_charge((long long)_words * (_basis_rows + 1), poller, budget))
        return false;
    _basis.expand((_basis_rows + 1) * _words);
    uint64_t* row = &_basis[_basis_rows * _words];
    for (int w = 0; w < _words; w++)
        row[w] = 0;
    for (int i = _ring_edge_starts[position]; i < _ring_edge_starts[position + 1]; i++)
    {
        int bit = _edge_local[_ring_edges[i]];
        row[bit >> 6] |= (uint64_t)1 << (bit & 63);
    }
    int pivot = _reduce(row, poller);
    // The set's rings are independent: a ring reduced to nothing would add
    // nothing to the span.
    if (pivot >= 0)
        _pivot_row[pivot] = _basis_rows++;
    return true;
}

// Clears the row's lowest set bit by the row of which it is the pivot,
// while there is one: every row's bits lie at or above its pivot, so the
// lowest set bit only rises. Returns the lowest set bit left, the first
// that is no pivot, or -1 when nothing is left (the row is a sum of the
// basis rows).
int RelevantRings::_reduce(uint64_t* row, CancellationPoller& poller)
{
    int w = 0;
    for (;;)
    {
        while (w < _words && row[w] == 0)
            w++;
        if (w == _words)
            return -1;
        int bit = w * 64 + __builtin_ctzll(row[w]);
        int r = _pivot_row[bit];
        if (r < 0)
            return bit;
        const uint64_t* other = &_basis[r * _words];
        for (int k = w; k < _words; k++)
            row[k] ^= other[k];
        poller.step(_words - w);
    }
}

// Every ring of the given size in the system, each once from its lowest
// vertex; false when the budget ran out.
bool RelevantRings::_countRingsOfSize(int system, int size, Array<int>& counts, CancellationPoller& poller, Budget* budget)
{
    int end = _system_ring_starts[system + 1];
    while (_next_to_basis < end && _ringSize(_next_to_basis) < size)
        if (!_addToBasis(_next_to_basis++, poller, budget))
            return false;

    for (int i = _system_vertex_starts[system]; i < _system_vertex_starts[system + 1]; i++)
    {
        int s = _system_vertices[i];
        _distancesFrom(s, size, system);
        bool finished = _walkFrom(s, size, system, counts, poller, budget);
        _clearDistances();
        if (!finished)
            return false;
    }
    return true;
}

// Breadth-first distances from start over the system's bonds among vertices
// not below it, as far as a ring of the size can reach back (half its size).
void RelevantRings::_distancesFrom(int start, int size, int system)
{
    _reached.clear();
    _distance[start] = 0;
    _reached.push(start);
    for (int head = 0; head < _reached.size(); head++)
    {
        int v = _reached[head];
        if (_distance[v] * 2 >= size)
            continue;
        const Vertex& vertex = _graph.getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int w = vertex.neiVertex(i);
            if (w < start || _distance[w] >= 0 || _edge_system[vertex.neiEdge(i)] != system)
                continue;
            _distance[w] = _distance[v] + 1;
            _reached.push(w);
        }
    }
}

void RelevantRings::_clearDistances()
{
    for (int i = 0; i < _reached.size(); i++)
        _distance[_reached[i]] = -1;
}

// Depth-first walk of the simple paths from start that can still close into
// a ring of the size (the path's bonds and the way back fit in it), on an
// explicit stack; a ring is taken in the direction whose second vertex is
// the lower of start's two ring neighbours. Each turn of the walk is a
// step.
bool RelevantRings::_walkFrom(int start, int size, int system, Array<int>& counts, CancellationPoller& poller,
                              Budget* budget)
{
    if (_reached.size() < 3)
        return true;
    Array<int>& vertices = _path_vertices;
    Array<int>& edges = _path_edges;
    Array<int>& slots = _path_slots;
    vertices.clear();
    edges.clear();
    slots.clear();
    vertices.push(start);
    slots.push(_graph.getVertex(start).neiBegin());
    _on_path[start] = 1;

    while (vertices.size() > 0)
    {
        bool within = _charge(1, poller, budget);
        const Vertex& vertex = _graph.getVertex(vertices.top());
        int k = vertices.size();
        bool pushed = false;
        while (within && slots.top() != vertex.neiEnd() && !pushed)
        {
            int i = slots.top();
            slots.top() = vertex.neiNext(i);
            int w = vertex.neiVertex(i);
            int e = vertex.neiEdge(i);
            if (_edge_system[e] != system || _distance[w] < 0)
                continue;
            if (k == size)
            {
                if (w == start && vertices[1] < vertices[k - 1])
                {
                    edges.push(e);
                    within = _countCycle(vertices, edges, counts, poller, budget);
                    edges.pop();
                }
                continue;
            }
            if (w == start || _on_path[w] != 0 || k + _distance[w] > size)
                continue;
            vertices.push(w);
            edges.push(e);
            slots.push(_graph.getVertex(w).neiBegin());
            _on_path[w] = 1;
            pushed = true;
        }
        if (!within)
        {
            for (int i = 0; i < vertices.size(); i++)
                _on_path[vertices[i]] = 0;
            return false;
        }
        if (!pushed)
        {
            _on_path[vertices.pop()] = 0;
            slots.pop();
            if (edges.size() > 0)
                edges.pop();
        }
    }
    return true;
}

// A ring that no sum of the system's shorter rings gives is relevant: its
// vertices count it. Charged as the most its test can cost; false when the
// budget ran out.
bool RelevantRings::_countCycle(const Array<int>& vertices, const Array<int>& edges, Array<int>& counts,
                                CancellationPoller& poller, Budget* budget)
{
    if (_basis_rows > 0)
    {
        if (!_charge((long long)_words * (_basis_rows + 1), poller, budget))
            return false;
        _cycle.clear_resize(_words);
        _cycle.zerofill();
        for (int i = 0; i < edges.size(); i++)
        {
            int bit = _edge_local[edges[i]];
            _cycle[bit >> 6] |= (uint64_t)1 << (bit & 63);
        }
        if (_reduce(_cycle.ptr(), poller) < 0)
            return true;
    }
    for (int i = 0; i < vertices.size(); i++)
        counts[vertices[i]]++;
    return true;
}

} // namespace tarvic
