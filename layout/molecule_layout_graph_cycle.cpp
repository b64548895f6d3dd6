// Layout rings: construction from an edge path, canonical rotation, Morgan
// codes and the ranking of rings for drawing.
#include "layout/molecule_layout_graph.h"

#include "base/pool.h"
#include "base/reusable_variables_pool.h"

namespace tarvic
{

using Cycle = MoleculeLayoutGraph::Cycle;

LOCAL_POOL_DEFINE(MoleculeLayoutGraph::Cycle)

Cycle::Cycle()
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_vertices), LOCAL_POOL_BIND(_edges), _max_idx(0), _morgan_code(0),
      _morgan_code_calculated(false)
{
    _vertices.clear();
    _edges.clear();
}

Cycle::Cycle(const List<int>& edges, const MoleculeLayoutGraph& graph)
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_vertices), LOCAL_POOL_BIND(_edges), _max_idx(0), _morgan_code(0),
      _morgan_code_calculated(false)
{
    copy(edges, graph);
}

Cycle::Cycle(const Array<int>& vertices, const Array<int>& edges)
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_vertices), LOCAL_POOL_BIND(_edges), _max_idx(0), _morgan_code(0),
      _morgan_code_calculated(false)
{
    copy(vertices, edges);
}

Cycle::~Cycle()
{
}

// Needs at least two edges, listed in ring order and forming a closed path. For edges 1-2, 2-3,
// 3-1 the start is 1, the walk gives 1, 2, 3, 1 and the final pop leaves 1, 2, 3. The edge at
// position i then joins vertices i and i + 1.
void Cycle::copy(const List<int>& edges, const MoleculeLayoutGraph& graph)
{
    // The start is the end of the first edge that the second edge does not
    // touch, so that walking the list from it follows the edges in order.
    const Edge& first = graph.getEdge(edges[edges.begin()]);
    const Edge& second = graph.getEdge(edges[edges.next(edges.begin())]);
    int start = first.beg;
    // If the first edge is stored as 2-1 and the second is 2-3, beg is the shared vertex, so the
    // walk has to start at 1.
    if (start == second.beg || start == second.end)
        start = first.end;

    _vertices.clear();
    _edges.clear();
    _vertices.push(start);

    for (int i = edges.begin(); i != edges.end(); i = edges.next(i))
    {
        const Edge& edge = graph.getEdge(edges[i]);
        int last = _vertices.top();
        _vertices.push(last == edge.beg ? edge.end : edge.beg);
        _edges.push(edges[i]);
    }
    // The walk came back to the start.
    _vertices.pop();
    _updateMaxIndex();
}

// Takes the lists as given: they must have the same length and match by position, because canonize
// rotates both with the vertex count.
void Cycle::copy(const Array<int>& vertices, const Array<int>& edges)
{
    _vertices.copy(vertices);
    _edges.copy(edges);
    _updateMaxIndex();
}

void Cycle::_updateMaxIndex()
{
    // Starting from 0 leaves an empty ring with a maximum of 0, so contains still gets a valid
    // mark array of one element.
    _max_idx = 0;
    for (int i = 0; i < _vertices.size(); i++)
        if (_vertices[i] > _max_idx)
            _max_idx = _vertices[i];
}

void Cycle::calcMorganCode(const MoleculeLayoutGraph& graph)
{
    _morgan_code = 0;
    // A sum does not depend on order, so canonize leaves it valid. It covers the vertices held at
    // the time of this call.
    for (int i = 0; i < _vertices.size(); i++)
        _morgan_code += graph.getLayoutVertex(_vertices[i]).morgan_code;
    _morgan_code_calculated = true;
}

int64_t Cycle::morganCode() const
{
    // A separate flag is needed because 0 can be a real sum. Sorting with compare_cb reaches this
    // check when two rings tie on size.
    if (!_morgan_code_calculated)
        throw Error("Morgan code does not calculated yet.");
    return _morgan_code;
}

// Rotates the ring so that the lowest vertex index comes first and may reverse its direction.
// Vertices 5, 2, 7, 4 have their minimum at position 1 with neighbours 5 and 7; as 5 is lower, the
// ring is read backwards and becomes 2, 5, 4, 7.
void Cycle::canonize()
{
    int n = _vertices.size();
    if (n == 0)
        return;

    POOLED_LOCAL(Array<int>, old_vertices);
    POOLED_LOCAL(Array<int>, old_edges);
    old_vertices.copy(_vertices);
    old_edges.copy(_edges);

    int min_pos = 0;
    for (int i = 1; i < n; i++)
        if (old_vertices[i] < old_vertices[min_pos])
            min_pos = i;

    // The neighbour positions are clamped to the list, not wrapped.
    int prev = min_pos > 0 ? min_pos - 1 : 0;
    int next = min_pos < n - 1 ? min_pos + 1 : n - 1;
    // With the minimum at position 0, prev is the minimum itself and the order is reversed: 1, 2,
    // 3 becomes 1, 3, 2. With the minimum last, next is the minimum and the order is kept: 2, 3, 1
    // becomes 1, 2, 3.
    bool reverse = old_vertices[prev] < old_vertices[next];

    for (int i = 0; i < n; i++)
    {
        if (reverse)
        {
            // In C++ the remainder of a negative number is not positive, so n is added before the
            // second remainder to keep the index in range.
            _vertices[i] = old_vertices[((min_pos - i) % n + n) % n];
            // Read backwards, the edge after a vertex is the one that stood before it, hence the
            // further step of -1.
            _edges[i] = old_edges[((min_pos - i - 1) % n + n) % n];
        }
        else
        {
            _vertices[i] = old_vertices[(min_pos + i) % n];
            _edges[i] = old_edges[(min_pos + i) % n];
        }
    }
}

// Compares vertex sets only, not edges or order. An empty ring is contained in any ring.
bool Cycle::contains(const Cycle& other) const
{
    if (vertexCount() < other.vertexCount())
        return false;

    POOLED_LOCAL(Array<int>, marks);
    marks.clear_resize(_max_idx + 1);
    marks.zerofill();
    for (int i = 0; i < vertexCount(); i++)
        marks[_vertices[i]] = 1;

    for (int i = 0; i < other.vertexCount(); i++)
    {
        int v = other.getVertex(i);
        // The size test must come first, since the other ring may have indices above this ring's
        // maximum.
        if (v >= marks.size() || marks[v] == 0)
            return false;
    }
    return true;
}

namespace
{

// Position of a ring size in the order in which rings are preferred for
// drawing; the sizes not listed share the last rank.
int sizeRank(int size)
{
    // The position is the rank: size 6 gives 0, size 3 gives 5.
    static const int preferred[] = {6, 5, 7, 8, 4, 3};
    for (int i = 0; i < 6; i++)
        if (preferred[i] == size)
            return i;
    return 6;
}

} // namespace

// Orders pool indices, with a negative result putting a first. Size rank decides first, then the
// smaller size among unlisted sizes, then the larger Morgan code. Sizes 5 and 7 give 1 - 2 = -1,
// sizes 9 and 12 give -3.
int Cycle::compare_cb(int& a, int& b, void* context)
{
    ObjPool<Cycle>& cycles = *static_cast<ObjPool<Cycle>*>(context);
    const Cycle& first = cycles[a];
    const Cycle& second = cycles[b];

    int rank_first = sizeRank(first.vertexCount());
    int rank_second = sizeRank(second.vertexCount());
    if (rank_first != rank_second)
        return rank_first - rank_second;
    if (rank_first == 6 && first.vertexCount() != second.vertexCount())
        return first.vertexCount() - second.vertexCount();

    int64_t code_first = first.morganCode();
    int64_t code_second = second.morganCode();
    // Compared rather than subtracted, because a 64-bit difference may not fit in the int result.
    if (code_second > code_first)
        return 1;
    if (code_second < code_first)
        return -1;
    return 0;
}

} // namespace tarvic
