// Maximum common subgraph: the exact search (trivial cases, the compatibility
// graph of edge pairs, seeding from an incoming map, the connected-clique
// search with its bound), the approximate search (dense store, greedy start,
// random descent, RANMAR) and the solution records of both.
#include "graph/max_common_subgraph.h"

#include <math.h>
#include <time.h>

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"
#include "graph/graph.h"

namespace tarvic
{

namespace
{

// Empties a bitset, possibly borrowed with another length, and gives it
// nbits zero bits.
void resetBits(Dbitset& bits, int nbits)
{
    bits.clear();
    bits.resize(nbits);
}

// The end of edge {x, y} other than z (y when x = z, else x).
int otherEnd(const Edge& edge, int z)
{
    return edge.beg == z ? edge.end : edge.beg;
}

// The end of y that x shares (y's beginning tested first), or -1.
int commonVertex(const Edge& x, const Edge& y)
{
    // Example: {3, 7} and {7, 9} give 7. When both ends are shared the answer is y's beginning, so
    // it can depend on the order of the arguments.
    if (x.beg == y.beg || x.end == y.beg)
        return y.beg;
    if (x.beg == y.end || x.end == y.end)
        return y.end;
    return -1;
}

// Edge ends by slot; free slots hold -1 ends.
void copyEdgeEnds(const Graph& graph, Array<Edge>& ends)
{
    ends.clear_resize(graph.edgeEnd());
    ends.fffill();
    for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
        ends[e] = graph.getEdge(e);
}

void growLevels(ObjArray<Dbitset>& levels, int count, int nbits)
{
    // parse reads level 0 of the traversed and forbidden sets without writing them first, so it
    // relies on fresh levels holding zero bits.
    levels.clear();
    for (int i = 0; i < count; i++)
        levels.push().resize(nbits);
}

} // namespace

// ---- MaxCommonSubgraph ----

MaxCommonSubgraph::MaxCommonSubgraph(Graph& graph1, Graph& graph2)
    : cb_edge_condition(nullptr), cb_vertex_condition(nullptr), stopped(false), max_iteration(-1), solution_count(0),
      strict_incoming_map(false), approximate_error(0), approximate_iteration_number(1000), approximate_solution_count(0),
      random_seed_by_time(false), use_standard_random(false), cb_solution_order(nullptr), userdata(nullptr),
      cb_solution_found(nullptr), solution_found_userdata(nullptr), _graph1(&graph1), _graph2(&graph2)
{
}

MaxCommonSubgraph::~MaxCommonSubgraph()
{
}

// Keeps pointers, not copies: both graphs must outlive the next search. Records of an earlier
// search stay readable until that search clears them.
void MaxCommonSubgraph::setGraphs(Graph& graph1, Graph& graph2)
{
    _graph1 = &graph1;
    _graph2 = &graph2;
}

// Edge pairs that may map onto each other become the points of a compatibility graph, and a common
// subgraph is a connected clique of them. The steps must run in this order: points first, then the
// seeds, which are looked up among the points, then the clique search, and last the conversion of
// the kept cliques into maps. The trivial cases fill the records and the count themselves.
void MaxCommonSubgraph::findExactMCS()
{
    stopped = false;
    if (_findTrivialMcs())
        return;

    ReGraph regraph;
    regraph.setMaxIteration(max_iteration);
    ReCreation creation(regraph, *this);
    creation.createRegraph();
    // True when the incoming map led to no seed. parse then keeps any clique not covered by a kept
    // one; with seeds it keeps just those cliques that contain and replace a recorded one.
    bool accept_any = creation.setMapping();

    // Copied only now, so that the seed cliques are not reported.
    regraph.cb_solution_found = cb_solution_found;
    regraph.solution_found_userdata = solution_found_userdata;
    regraph.parse(accept_any);

    // Set by the iteration limit or by a callback that returned 0. The cliques found up to then
    // are still turned into solution maps.
    stopped = regraph.stopped();
    solution_count = creation.createSolutionMaps();
}

// Either pointer may be null; the unwanted half is then written to the scratch array.
void MaxCommonSubgraph::getSolutionMaps(ObjArray<Array<int>>* vertex_maps, ObjArray<Array<int>>* edge_maps) const
{
    POOLED_LOCAL(ObjArray<Array<int>>, scratch);
    _getSolutionMaps(_solution_maps.size(), vertex_maps != nullptr ? *vertex_maps : scratch,
                     edge_maps != nullptr ? *edge_maps : scratch);
}

// Relies on the records being sorted, so that record 0 is the best one under the order in use.
// Both outputs are emptied first, so a search without a solution leaves them empty.
void MaxCommonSubgraph::getMaxSolutionMap(Array<int>* vertex_map, Array<int>* edge_map) const
{
    if (vertex_map != nullptr)
        vertex_map->clear();
    if (edge_map != nullptr)
        edge_map->clear();
    if (_solution_maps.size() == 0)
        return;

    const Array<int>& record = _solution_maps[0];
    int v = record[0];
    int e = record[1];
    if (vertex_map != nullptr)
        vertex_map->copy(record.ptr() + 2, v);
    if (edge_map != nullptr)
        edge_map->copy(record.ptr() + 2 + v, e);
}

// Puts the solution with the larger surplus of mapped edges over mapped vertices first, then the
// one with more mapped edges. Example: a ring of 6 vertices and 6 edges has surplus 0, a chain of
// 8 vertices and 7 edges has -1, so the ring comes first although it has fewer edges. Unmapped
// entries (-1) are not counted.
int MaxCommonSubgraph::ringsSolutionTerm(Array<int>& a, Array<int>& b, void* /*userdata*/)
{
    int counts[2][2] = {{0, 0}, {0, 0}};
    Array<int>* records[2] = {&a, &b};
    for (int r = 0; r < 2; r++)
    {
        const Array<int>& record = *records[r];
        int v = record[0];
        int e = record[1];
        for (int i = 0; i < v; i++)
            if (record[2 + i] >= 0)
                counts[r][0]++;
        for (int i = 0; i < e; i++)
            if (record[2 + v + i] >= 0)
                counts[r][1]++;
    }
    // Second minus first: a negative result puts `a` before `b`. For the ring as `a` and the chain
    // as `b` above it is -1 - 0 = -1.
    int d = (counts[1][1] - counts[1][0]) - (counts[0][1] - counts[0][0]);
    if (d != 0)
        return d;
    return counts[1][1] - counts[0][1];
}

// Returns true when the search is already over: when at least one graph has fewer than two
// vertices. That includes an empty graph against a larger one, which yields no solution and a
// count of 0. With two or more vertices on both sides it returns false, with the old records
// already cleared.
bool MaxCommonSubgraph::_findTrivialMcs()
{
    _clearSolutionMaps();
    solution_count = 0;

    Graph& g1 = *_graph1;
    Graph& g2 = *_graph2;
    int n1 = g1.vertexCount();
    int n2 = g2.vertexCount();
    if (n1 == 0 && n2 == 0)
        return true;
    if (n1 >= 2 && n2 >= 2)
        return false;

    POOLED_LOCAL(Array<int>, vertex_map);
    POOLED_LOCAL(Array<int>, edge_map);
    vertex_map.clear_resize(g1.vertexEnd());
    vertex_map.fffill();

    // A single vertex maps onto the first partner the condition accepts, so there is at most one
    // solution. Two one-vertex graphs also take this branch.
    if (n1 == 1)
    {
        int v = g1.vertexBegin();
        for (int w = g2.vertexBegin(); w != g2.vertexEnd(); w = g2.vertexNext(w))
            if (cb_vertex_condition == nullptr || cb_vertex_condition(g1, g2, nullptr, v, w, userdata))
            {
                vertex_map[v] = w;
                _addSolutionMap(vertex_map, edge_map);
                solution_count = 1;
                break;
            }
    }
    else if (n2 == 1)
    {
        // The condition gets graph2 as its first graph here, while the recorded map still runs
        // from graph1 to graph2. Graph1 has no vertex or at least two at this point; with none the
        // loop does not run.
        int u = g2.vertexBegin();
        for (int w = g1.vertexBegin(); w != g1.vertexEnd(); w = g1.vertexNext(w))
            if (cb_vertex_condition == nullptr || cb_vertex_condition(g2, g1, nullptr, u, w, userdata))
            {
                vertex_map[w] = u;
                _addSolutionMap(vertex_map, edge_map);
                solution_count = 1;
                break;
            }
    }
    return true;
}

void MaxCommonSubgraph::_clearSolutionMaps()
{
    _solution_maps.clear();
}

// A record is one flat array: the two sizes, then the vertex map, then the edge map. With 3 vertex
// slots and 2 edge slots it has 7 entries: the sizes at 0 and 1, vertices at 2 to 4, edges at 5
// and 6. Readers must find the edge map at 2 + v, as the sizes differ between records of different
// searches.
void MaxCommonSubgraph::_addSolutionMap(Array<int>& vertex_map, Array<int>& edge_map)
{
    int v = vertex_map.size();
    int e = edge_map.size();
    Array<int>& record = _solution_maps.push();
    record.clear_resize(v + e + 2);
    record.fffill();
    record[0] = v;
    record[1] = e;
    for (int i = 0; i < v; i++)
        record[2 + i] = vertex_map[i];
    for (int i = 0; i < e; i++)
        record[2 + v + i] = edge_map[i];
}

void MaxCommonSubgraph::_getSolutionMaps(int count, ObjArray<Array<int>>& vertex_maps, ObjArray<Array<int>>& edge_maps) const
{
    vertex_maps.clear();
    edge_maps.clear();
    // A request for more solutions than there are records is cut to what exists.
    if (count > _solution_maps.size())
        count = _solution_maps.size();
    for (int i = 0; i < count; i++)
    {
        const Array<int>& record = _solution_maps[i];
        int v = record[0];
        int e = record[1];
        vertex_maps.push().copy(record.ptr() + 2, v);
        edge_maps.push().copy(record.ptr() + 2 + v, e);
    }
}

// An edge can lie on another in two directions, so one of the two ways to pair the ends must pass
// the vertex condition in full. For {1, 2} and {5, 6} that is 1-5 with 2-6, or 1-6 with 2-5. A mix
// such as 1-5 with 2-5 is not enough. A null condition counts as passed.
bool MaxCommonSubgraph::_getEdgeColorCondition(Graph& g1, Graph& g2, int e1, int e2) const
{
    const Edge& edge1 = g1.getEdge(e1);
    const Edge& edge2 = g2.getEdge(e2);

    bool vertices_hold = true;
    if (cb_vertex_condition != nullptr)
    {
        // All four are asked, in this order, whatever the first ones say.
        bool straight_beg = cb_vertex_condition(g1, g2, nullptr, edge1.beg, edge2.beg, userdata);
        bool straight_end = cb_vertex_condition(g1, g2, nullptr, edge1.end, edge2.end, userdata);
        bool crossed_beg = cb_vertex_condition(g1, g2, nullptr, edge1.beg, edge2.end, userdata);
        bool crossed_end = cb_vertex_condition(g1, g2, nullptr, edge1.end, edge2.beg, userdata);
        vertices_hold = (straight_beg && straight_end) || (crossed_beg && crossed_end);
    }

    bool edge_holds = true;
    // Asked even when the vertices have already failed, so the number of calls does not depend on
    // the vertex condition's answer.
    if (cb_edge_condition != nullptr)
        edge_holds = cb_edge_condition(g1, g2, e1, e2, userdata);
    return vertices_hold && edge_holds;
}

// Both searches end with this step; getMaxSolutionMap depends on it, since it takes the first
// record.
void MaxCommonSubgraph::_sortSolutionMaps()
{
    if (cb_solution_order != nullptr)
        _solution_maps.qsort(cb_solution_order, userdata);
    else
        _solution_maps.qsort(ringsSolutionTerm, userdata);
}

// ---- RePoint ----

MaxCommonSubgraph::RePoint::RePoint(int e1, int e2) : _id1(e1), _id2(e2)
{
}

// The first two sets have one bit per point of the compatibility graph, the last two one bit per
// edge slot of graph1 and graph2. The number of points must be final by then, as the bit positions
// are point indexes.
void MaxCommonSubgraph::RePoint::setSizes(int points, int size1, int size2)
{
    adjacent_points.resize(points);
    conflicting_points.resize(points);
    compatible_edges1.resize(size1);
    compatible_edges2.resize(size2);
}

// ---- ReGraph ----

MaxCommonSubgraph::ReGraph::ReGraph()
    : cb_solution_found(nullptr), solution_found_userdata(nullptr), _cancellation_handler(getCancellationHandler()),
      _node_count(0), _iteration_count(0), _max_iteration(-1), _size1(0), _size2(0), _accept_any(true), _stopped(false),
      _solutions(_solution_pool)
{
}

// Takes just the iteration limit from the search object; points, sizes and callback still have to
// be set.
MaxCommonSubgraph::ReGraph::ReGraph(MaxCommonSubgraph& mcs) : ReGraph()
{
    _max_iteration = mcs.max_iteration;
}

MaxCommonSubgraph::ReGraph::~ReGraph()
{
}

// A negative value means no limit.
void MaxCommonSubgraph::ReGraph::setMaxIteration(int max_iteration)
{
    _max_iteration = max_iteration;
}

// Drops points and solutions but leaves the iteration count and the stop flag as they are, so a
// second search should start from a new object, as findExactMCS does.
void MaxCommonSubgraph::ReGraph::clear()
{
    _points.clear();
    _solutions.clear();
}

// A point's index is its place in the order of insertion, and the same number is its bit in all
// sets of points. Points must therefore not be reordered once those sets are filled.
void MaxCommonSubgraph::ReGraph::addPoint(int e1, int e2)
{
    _points.add(new RePoint(e1, e2));
}

// Both numbers are edge slot counts (the end index, not the number of edges), because the
// projections are indexed by edge. The smaller one also limits the depth of parse.
void MaxCommonSubgraph::ReGraph::setSizes(int size1, int size2)
{
    _size1 = size1;
    _size2 = size2;
}

int MaxCommonSubgraph::ReGraph::size() const
{
    return _points.size();
}

MaxCommonSubgraph::RePoint* MaxCommonSubgraph::ReGraph::getPoint(int i)
{
    return _points[i];
}

// A linear scan, as the points have no index by pair. A pair occurs at most once when
// _nodeConstructor made the points, so the first hit is the one.
int MaxCommonSubgraph::ReGraph::getPointIndex(int e1, int e2) const
{
    for (int i = 0; i < _points.size(); i++)
        if (_points[i]->getid1() == e1 && _points[i]->getid2() == e2)
            return i;
    return -1;
}

bool MaxCommonSubgraph::ReGraph::stopped()
{
    return _stopped;
}

// Without a handler nothing is polled and the search cannot be cancelled. A null message must not
// reach the %s format, hence the test in the throw.
void MaxCommonSubgraph::ReGraph::pollCancellation()
{
    if (_cancellation_handler != nullptr && _cancellation_handler->isCancelled())
    {
        const char* message = _cancellation_handler->cancelledRequestMessage();
        throw Error("mcs search was cancelled: %s", message != nullptr ? message : "");
    }
}

// Depth-first enumeration of connected cliques. Level k holds the clique
// traversed[k] of k points; xk[k] is the point tried there, extension[k] the
// points that may join, forbidden[k] the points excluded below it.
void MaxCommonSubgraph::ReGraph::parse(bool accept_any)
{
    POOLED_LOCAL(ObjArray<Dbitset>, traversed);
    POOLED_LOCAL(ObjArray<Dbitset>, extension);
    POOLED_LOCAL(ObjArray<Dbitset>, forbidden);
    POOLED_LOCAL(ObjArray<Dbitset>, traversed_g1);
    POOLED_LOCAL(ObjArray<Dbitset>, allowed_g1);
    POOLED_LOCAL(ObjArray<Dbitset>, traversed_g2);
    POOLED_LOCAL(ObjArray<Dbitset>, allowed_g2);
    POOLED_LOCAL(Array<int>, xk);
    POOLED_LOCAL(Dbitset, reach1);
    POOLED_LOCAL(Dbitset, reach2);

    _node_count = _points.size();
    _accept_any = accept_any;
    // Points that share an edge on either side conflict, so a clique has at most as many points as
    // the smaller edge slot count. With 5 and 8 slots that is 5 points, hence 6 levels with the
    // empty one. At the last level no point can be left to join, so level k + 1 is not touched
    // there.
    int levels = (_size1 < _size2 ? _size1 : _size2) + 1;
    growLevels(traversed, levels, _node_count);
    growLevels(extension, levels, _node_count);
    growLevels(forbidden, levels, _node_count);
    growLevels(traversed_g1, levels, _size1);
    growLevels(allowed_g1, levels, _size1);
    growLevels(traversed_g2, levels, _size2);
    growLevels(allowed_g2, levels, _size2);
    xk.clear_resize(levels);
    xk.fffill();
    resetBits(reach1, _size1);
    resetBits(reach2, _size2);

    // At the empty clique any point may start and no edge is ruled out yet. Since xk holds -1, the
    // first search for a bit starts at 0.
    extension[0].set();
    allowed_g1[0].set();
    allowed_g2[0].set();

    int k = 0;
    while (k >= 0)
    {
        // Goes on after the point tried last at this level, so points are taken in ascending order
        // of index.
        xk[k] = extension[k].nextSetBit(xk[k] + 1);
        // Once stopped, no new point is taken: the loop steps up one level per pass until k is -1.
        if (xk[k] < 0 || _stopped)
        {
            // This level is exhausted: back up to the level above.
            xk[k] = -1;
            k--;
            continue;
        }

        const RePoint& x = *_points[xk[k]];
        // x conflicts with itself (see _edgesConstructor), so this union also keeps x from joining
        // its own clique a second time.
        forbidden[k + 1].bsOrBs(forbidden[k], x.conflicting_points);
        allowed_g1[k + 1].bsAndBs(allowed_g1[k], x.compatible_edges1);
        allowed_g2[k + 1].bsAndBs(allowed_g2[k], x.compatible_edges2);
        // Connectivity comes from here. The first point passes on just its own neighbours, since
        // extension[0] holds all points and a union with it would admit pieces that touch nothing.
        // Later points add their neighbours to the candidates already there, so whatever joins
        // shares a vertex with some member of the clique.
        if (traversed[k].isEmpty())
            extension[k + 1].bsAndNotBs(x.adjacent_points, forbidden[k + 1]);
        else
        {
            extension[k + 1].bsOrBs(extension[k], x.adjacent_points);
            extension[k + 1].andNotWith(forbidden[k + 1]);
        }
        traversed[k + 1].copy(traversed[k]);
        traversed[k + 1].set(xk[k]);
        traversed_g1[k + 1].copy(traversed_g1[k]);
        traversed_g1[k + 1].set(x.getid1());
        traversed_g2[k + 1].copy(traversed_g2[k]);
        traversed_g2[k + 1].set(x.getid2());
        // Cliques with this point have their turn in the branch below; the points tried later at
        // this level must not pick it up again. The mark lasts until the level is next entered
        // from above, when its forbidden set is written anew.
        forbidden[k].set(xk[k]);
        k++;

        // Nothing can join any more. That is also so when the remaining candidates were used up by
        // earlier branches, so the clique need not be maximal; _solution compares it with the kept
        // ones.
        if (extension[k].isEmpty())
        {
            _solution(traversed[k], traversed_g1[k], traversed_g2[k]);
            xk[k] = -1;
            k--;
            continue;
        }

        // An upper bound on the edges this branch can still cover on either side. The edges
        // already used must be added back, because a point's own edges are not among its
        // compatible edges.
        reach1.bsOrBs(allowed_g1[k], traversed_g1[k]);
        reach2.bsOrBs(allowed_g2[k], traversed_g2[k]);
        if (!_mustContinue(reach1, reach2))
        {
            xk[k] = -1;
            k--;
            continue;
        }

        // Counts the cliques that are extended further, not the finished or cut off ones. A limit
        // of 1 stops the search at the first of them, and the handler is polled at every tenth.
        _iteration_count++;
        if (_max_iteration >= 0 && _iteration_count >= _max_iteration)
            _stopped = true;
        if (_iteration_count % 10 == 0)
            pollCancellation();
        // Stay at the new level, whose xk[k] is -1.
    }
}

// Keeps the list ordered from large to small and free of solutions covered by others. Larger
// entries come first and can reject the new clique; entries of equal or smaller size can then be
// replaced by it. The size is the number of graph1 edges, which equals the number of points, as
// the points of a clique have distinct edges.
void MaxCommonSubgraph::ReGraph::_solution(const Dbitset& points, Dbitset& proj1, Dbitset& proj2)
{
    int n = proj1.bitsNumber();
    bool stop = false;
    bool removed = false;
    bool larger = false;
    bool position_set = false;
    int position = _solutions.begin();

    int i = _solutions.begin();
    while (i != _solutions.end() && !stop)
    {
        Solution& s = _solutions[i];
        if (s.size > n)
        {
            // Being covered on one side is enough to reject: a larger solution already uses those
            // edges of graph1, or those of graph2.
            if (proj1.isSubsetOf(s.proj1) || proj2.isSubsetOf(s.proj2))
                stop = true;
            // Remembers the last larger entry; the new one goes right behind it. With kept sizes
            // 5, 4, 2 and a new clique of size 4, it lands between the 5 and the old 4, if that
            // one stays.
            position = i;
            larger = true;
            i = _solutions.next(i);
            continue;
        }

        // Without seeds, one covered projection is enough to drop the old entry, so of two equally
        // large solutions on the same edges the later one stays. With seeds, the new clique must
        // contain the old one in both projections and in its points, which makes it a true
        // extension of the seed.
        bool superseded;
        if (_accept_any)
            superseded = s.proj1.isSubsetOf(proj1) || s.proj2.isSubsetOf(proj2);
        else
            superseded = s.proj1.isSubsetOf(proj1) && s.proj2.isSubsetOf(proj2) && s.points.isSubsetOf(points);

        // Read before the removal, since the node may not be used to step on afterwards.
        int following = _solutions.next(i);
        if (superseded)
        {
            // Only the head can be the position still unset here, and it is
            // never used then: every element after it is removed as well.
            _solutions.remove(i);
            removed = true;
        }
        else if (!larger && !position_set)
        {
            position = i;
            position_set = true;
        }
        i = following;
    }

    // With seeds, a clique that replaced nothing does not extend the incoming map and is dropped.
    if (!stop && (_accept_any || removed))
        insertSolution(position, larger, points, proj1, proj2, n);
}

// Decides whether a branch that can reach at most these edges may still add something. As the list
// runs from large to small, the first entry smaller than the bound shows that a better result is
// possible. Before that, a reach inside a kept projection means that whatever the branch finds
// would be rejected. Example: with bound 4 and sizes 6 and 3, the 6 is tested for covering, then
// the 3 ends the loop with true. An empty list gives true as well.
bool MaxCommonSubgraph::ReGraph::_mustContinue(const Dbitset& reach1, const Dbitset& reach2) const
{
    int bits1 = reach1.bitsNumber();
    int bits2 = reach2.bitsNumber();
    int m = bits1 < bits2 ? bits1 : bits2;
    for (int i = _solutions.begin(); i != _solutions.end(); i = _solutions.next(i))
    {
        const Solution& s = _solutions[i];
        if (s.size < m)
            return true;
        if (reach1.isSubsetOf(s.proj1) || reach2.isSubsetOf(s.proj2))
            return false;
    }
    return true;
}

// `position` is a list node and is ignored while the list is empty, which is what lets the first
// seed pass 0. The sets are copied, so the caller may reuse its own.
void MaxCommonSubgraph::ReGraph::insertSolution(int position, bool after, const Dbitset& points, const Dbitset& proj1,
                                                const Dbitset& proj2, int size)
{
    int node;
    if (_solutions.size() == 0)
        node = _solutions.add();
    else if (after)
        node = _solutions.insertAfter(position);
    else
        node = _solutions.insertBefore(position);

    Solution& s = _solutions[node];
    s.points.copy(points);
    s.proj1.copy(proj1);
    s.proj2.copy(proj2);
    s.size = size;

    // Seeds end here, because findExactMCS sets the callback after they are recorded.
    if (cb_solution_found == nullptr)
        return;
    // Graph1 edges outside the clique read -1, never a graph2 edge index.
    POOLED_LOCAL(Array<int>, edge_map);
    edge_map.clear_resize(_size1);
    edge_map.fffill();
    for (int p = points.nextSetBit(0); p >= 0; p = points.nextSetBit(p + 1))
        edge_map[_points[p]->getid1()] = _points[p]->getid2();
    // The callback gets the edge map alone, valid during the call, and null for the other
    // pointers. Returning 0 stops the search, but the solution just inserted stays.
    if (cb_solution_found(nullptr, edge_map.ptr(), nullptr, solution_found_userdata) == 0)
        _stopped = true;
}

int MaxCommonSubgraph::ReGraph::solBegin() const
{
    return _solutions.begin();
}

bool MaxCommonSubgraph::ReGraph::solIsNotEnd(int i) const
{
    return i != _solutions.end();
}

int MaxCommonSubgraph::ReGraph::solNext(int i) const
{
    return _solutions.next(i);
}

const Dbitset& MaxCommonSubgraph::ReGraph::getSolBitset(int i) const
{
    return _solutions[i].points;
}

const Dbitset& MaxCommonSubgraph::ReGraph::getProj1Bitset(int i) const
{
    return _solutions[i].proj1;
}

const Dbitset& MaxCommonSubgraph::ReGraph::getProj2Bitset(int i) const
{
    return _solutions[i].proj2;
}

// ---- ReCreation ----

MaxCommonSubgraph::ReCreation::ReCreation(ReGraph& regraph, MaxCommonSubgraph& mcs) : _regraph(regraph), _mcs(mcs)
{
}

// The points must be complete before their relations are computed, as each point's sets are sized
// by the total. Polling first lets a cancelled session end before the conditions are asked at all.
void MaxCommonSubgraph::ReCreation::createRegraph()
{
    _regraph.clear();
    _regraph.pollCancellation();
    _nodeConstructor();
    _edgesConstructor();
}

// Numbers the points with the graph1 edge as the outer key. If 2 edges of graph1 and 3 of graph2
// all fit together, the second graph1 edge with the first graph2 edge becomes point 3. The
// conditions are asked for all |E1|·|E2| pairs.
void MaxCommonSubgraph::ReCreation::_nodeConstructor()
{
    Graph& g1 = *_mcs._graph1;
    Graph& g2 = *_mcs._graph2;
    for (int e1 = g1.edgeBegin(); e1 != g1.edgeEnd(); e1 = g1.edgeNext(e1))
        for (int e2 = g2.edgeBegin(); e2 != g2.edgeEnd(); e2 = g2.edgeNext(e2))
            if (_mcs._getEdgeColorCondition(g1, g2, e1, e2))
                _regraph.addPoint(e1, e2);
}

// Runs over all point pairs, so it reads edge ends and point ids from flat
// copies instead of the graphs' pools.
void MaxCommonSubgraph::ReCreation::_edgesConstructor()
{
    Graph& g1 = *_mcs._graph1;
    Graph& g2 = *_mcs._graph2;
    int size1 = g1.edgeEnd();
    int size2 = g2.edgeEnd();
    _regraph.setSizes(size1, size2);

    POOLED_LOCAL(Array<Edge>, ends1);
    POOLED_LOCAL(Array<Edge>, ends2);
    copyEdgeEnds(g1, ends1);
    copyEdgeEnds(g2, ends2);

    int n = _regraph.size();
    POOLED_LOCAL(Array<int>, ids1);
    POOLED_LOCAL(Array<int>, ids2);
    ids1.clear_resize(n);
    ids2.clear_resize(n);
    for (int i = 0; i < n; i++)
    {
        RePoint& point = *_regraph.getPoint(i);
        point.setSizes(n, size1, size2);
        // Makes the point conflict with itself; parse needs that to keep a chosen point out of the
        // candidates below it.
        point.conflicting_points.set(i);
        ids1[i] = point.getid1();
        ids2[i] = point.getid2();
    }

    // The pair loop is quadratic in the points (up to |E1|·|E2| of them):
    // a cancelled session ends it within a row.
    for (int i = 0; i < n; i++)
    {
        _regraph.pollCancellation();
        RePoint& pi = *_regraph.getPoint(i);
        int b = ids1[i];
        int c = ids2[i];
        // A pair is visited once, so each relation found is written into both points.
        for (int j = i + 1; j < n; j++)
        {
            int d = ids1[j];
            int e = ids2[j];
            // Two points that share an edge on either side would map one edge onto two, so they
            // cannot stand in one clique.
            bool distinct = b != d && c != e;
            int common1 = distinct ? commonVertex(ends1[b], ends1[d]) : -1;
            int common2 = distinct ? commonVertex(ends2[c], ends2[e]) : -1;
            RePoint& pj = *_regraph.getPoint(j);
            // A pair ends up in conflict, adjacent, or neither. With {1, 2}, {2, 3} in graph1 and
            // {5, 6}, {6, 7} in graph2 the edges meet at 2 and 6: adjacent, if the condition pairs
            // 2 with 6. With {5, 6}, {7, 8} instead they meet on one side alone: conflict. Edges
            // that meet on neither side get no mark here; they can share a clique once other
            // points connect them.
            if (!distinct || !_commonSymbolOf(common1, common2))
            {
                pi.conflicting_points.set(j);
                pj.conflicting_points.set(i);
            }
            else if (common1 != -1)
            {
                pi.adjacent_points.set(j);
                pj.adjacent_points.set(i);
            }
            // Asked again, as callers may count the condition's calls.
            if (distinct && _commonSymbolOf(common1, common2))
            {
                // These sets feed the bound in parse: choosing one point leaves as usable the
                // edges of the points that agree with it, adjacent or not.
                pi.compatible_edges1.set(d);
                pi.compatible_edges2.set(e);
                pj.compatible_edges1.set(b);
                pj.compatible_edges2.set(c);
            }
        }
    }
}

// The same test starting from edge indexes: b and d are edges of graph1, c and e edges of graph2.
bool MaxCommonSubgraph::ReCreation::_hasCommonSymbol(int b, int d, int c, int e) const
{
    return _commonSymbolOf(_getCommonVertex(b, d, *_mcs._graph1), _getCommonVertex(c, e, *_mcs._graph2));
}

// Two points agree when their edges meet on neither side, or meet on both
// sides in vertices that the condition pairs.
bool MaxCommonSubgraph::ReCreation::_commonSymbolOf(int p, int q) const
{
    if (p == -1 && q == -1)
        return true;
    if (p == -1 || q == -1)
        return false;
    if (_mcs.cb_vertex_condition == nullptr)
        return true;
    return _mcs.cb_vertex_condition(*_mcs._graph1, *_mcs._graph2, nullptr, p, q, _mcs.userdata);
}

bool MaxCommonSubgraph::ReCreation::_hasCommonVertex(int x, int y, Graph& g) const
{
    return _getCommonVertex(x, y, g) != -1;
}

int MaxCommonSubgraph::ReCreation::_getCommonVertex(int x, int y, Graph& g) const
{
    return commonVertex(g.getEdge(x), g.getEdge(y));
}

// Turns the incoming map into seed solutions and returns true when none resulted. An incoming map
// must have an entry for each vertex slot of graph1, with a negative value for unmapped vertices.
// Without a mapped vertex there is nothing to seed; with two or more, the map itself is the seed.
bool MaxCommonSubgraph::ReCreation::setMapping()
{
    const Array<int>& incoming = _mcs.incoming_map;
    int mapped = 0;
    int v = -1;
    for (int i = 0; i < incoming.size(); i++)
        if (incoming[i] >= 0)
        {
            if (mapped == 0)
                v = i;
            mapped++;
        }
    if (mapped == 0)
        return true;
    if (mapped > 1)
        return insertSolution(incoming);

    // One mapped vertex implies no edge, so it is widened by one neighbour on each side. With 3
    // neighbours in graph1 and 2 in graph2 up to 6 seeds are tried, less those whose vertex or
    // edge condition fails.
    Graph& g1 = *_mcs._graph1;
    Graph& g2 = *_mcs._graph2;
    int w = incoming[v];
    const Vertex& vertex1 = g1.getVertex(v);
    const Vertex& vertex2 = g2.getVertex(w);
    POOLED_LOCAL(Array<int>, seed);
    bool none = true;
    for (int i = vertex1.neiBegin(); i != vertex1.neiEnd(); i = vertex1.neiNext(i))
    {
        int u = vertex1.neiVertex(i);
        for (int j = vertex2.neiBegin(); j != vertex2.neiEnd(); j = vertex2.neiNext(j))
        {
            int x = vertex2.neiVertex(j);
            if (_mcs.cb_vertex_condition != nullptr && !_mcs.cb_vertex_condition(g1, g2, nullptr, u, x, _mcs.userdata))
                continue;
            if (_mcs.cb_edge_condition != nullptr &&
                !_mcs.cb_edge_condition(g1, g2, vertex1.neiEdge(i), vertex2.neiEdge(j), _mcs.userdata))
                continue;
            // Starts from the incoming map each time, so that a seed does not carry the neighbour
            // of the one before.
            seed.copy(incoming);
            seed[u] = x;
            // Every seed is recorded, also after one that implied a point.
            bool seed_empty = insertSolution(seed);
            none = none && seed_empty;
        }
    }
    return none;
}

// Records the points implied by a vertex map: for two mapped vertices joined by an edge in graph1,
// whose images are joined in graph2, the point of that edge pair. The loops meet a pair in both
// orders, which sets the same bits twice and does no harm. Returns true when no point was implied,
// and then records nothing.
bool MaxCommonSubgraph::ReCreation::insertSolution(const Array<int>& vertex_map)
{
    Graph& g1 = *_mcs._graph1;
    Graph& g2 = *_mcs._graph2;
    POOLED_LOCAL(Dbitset, points);
    POOLED_LOCAL(Dbitset, proj1);
    POOLED_LOCAL(Dbitset, proj2);
    resetBits(points, _regraph.size());
    resetBits(proj1, g1.edgeEnd());
    resetBits(proj2, g2.edgeEnd());

    for (int i = g1.vertexBegin(); i != g1.vertexEnd(); i = g1.vertexNext(i))
    {
        if (vertex_map[i] < 0)
            continue;
        g2.getVertex(vertex_map[i]);
        for (int j = g1.vertexBegin(); j != g1.vertexEnd(); j = g1.vertexNext(j))
        {
            if (j == i || vertex_map[j] < 0)
                continue;
            g2.getVertex(vertex_map[j]);
            int e1 = g1.findEdgeIndex(i, j);
            int e2 = g2.findEdgeIndex(vertex_map[i], vertex_map[j]);
            // Mapped vertices without an edge on one of the sides are passed over, also with a
            // strict map. Strictness concerns edge pairs that exist but that the conditions
            // refused.
            if (e1 < 0 || e2 < 0)
                continue;
            int p = _regraph.getPointIndex(e1, e2);
            if (p == -1)
            {
                if (_mcs.strict_incoming_map)
                    throw Error("input mapping incorrect");
                continue;
            }
            points.set(p);
            proj1.set(e1);
            proj2.set(e2);
        }
    }

    if (points.isEmpty())
        return true;
    _regraph.insertSolution(0, true, points, proj1, proj2, proj1.bitsNumber());
    return false;
}

// Replaces the old records with one per kept clique. Both maps have an entry per slot of graph1,
// with -1 for what the clique does not cover. The list order of the search is replaced by the
// solution order at the end.
int MaxCommonSubgraph::ReCreation::createSolutionMaps()
{
    Graph& g1 = *_mcs._graph1;
    _mcs._clearSolutionMaps();
    POOLED_LOCAL(Array<int>, vertex_map);
    POOLED_LOCAL(Array<int>, edge_map);
    for (int i = _regraph.solBegin(); _regraph.solIsNotEnd(i); i = _regraph.solNext(i))
    {
        const Dbitset& points = _regraph.getSolBitset(i);
        setCorrespondence(points, vertex_map);
        vertex_map.resize(g1.vertexEnd());
        edge_map.clear_resize(g1.edgeEnd());
        edge_map.fffill();
        for (int p = points.nextSetBit(0); p >= 0; p = points.nextSetBit(p + 1))
        {
            const RePoint& point = *_regraph.getPoint(p);
            edge_map[point.getid1()] = point.getid2();
        }
        _mcs._addSolutionMap(vertex_map, edge_map);
    }
    _mcs._sortSolutionMaps();
    return _mcs._solution_maps.size();
}

// Points pair edges, not vertices, so the vertex map has to be worked out from how the edges meet.
void MaxCommonSubgraph::ReCreation::setCorrespondence(const Dbitset& points, Array<int>& vertex_map) const
{
    Graph& g1 = *_mcs._graph1;
    Graph& g2 = *_mcs._graph2;
    vertex_map.clear_resize(g1.vertexEnd());
    vertex_map.fffill();

    // A lone edge has no neighbour to fix its direction, so the condition decides: straight if
    // both ends pass that way, else crossed. _nodeConstructor admitted the pair, so one of the two
    // passes. Without a condition it is laid on straight.
    if (points.bitsNumber() == 1)
    {
        const RePoint& point = *_regraph.getPoint(points.nextSetBit(0));
        const Edge& edge1 = g1.getEdge(point.getid1());
        const Edge& edge2 = g2.getEdge(point.getid2());
        bool straight = true;
        if (_mcs.cb_vertex_condition != nullptr)
            straight = _mcs.cb_vertex_condition(g1, g2, nullptr, edge1.beg, edge2.beg, _mcs.userdata) &&
                       _mcs.cb_vertex_condition(g1, g2, nullptr, edge1.end, edge2.end, _mcs.userdata);
        vertex_map[edge1.beg] = straight ? edge2.beg : edge2.end;
        vertex_map[edge1.end] = straight ? edge2.end : edge2.beg;
        return;
    }

    // Where two points meet, the shared vertices map onto each other and the far ends follow.
    // Example: {1, 2}, {2, 3} onto {5, 6}, {6, 7} gives 2 to 6, then 1 to 5 and 3 to 7. In a
    // clique of several points grown by parse each one touches another, so the ends of all its
    // edges get a partner.
    for (int p = points.nextSetBit(0); p >= 0; p = points.nextSetBit(p + 1))
        for (int q = points.nextSetBit(0); q >= 0; q = points.nextSetBit(q + 1))
        {
            if (p == q)
                continue;
            const RePoint& pp = *_regraph.getPoint(p);
            const RePoint& pq = *_regraph.getPoint(q);
            int v = _getCommonVertex(pp.getid1(), pq.getid1(), g1);
            if (v == -1)
                continue;
            int t = _getCommonVertex(pp.getid2(), pq.getid2(), g2);
            if (t == -1)
                continue;
            vertex_map[v] = t;
            vertex_map[otherEnd(g1.getEdge(pp.getid1()), v)] = otherEnd(g2.getEdge(pp.getid2()), t);
            vertex_map[otherEnd(g1.getEdge(pq.getid1()), v)] = otherEnd(g2.getEdge(pq.getid2()), t);
        }
}

// Lists what the solutions cover in graph1, in the order of the clique list rather than in the
// sorted order of the records. Entry i of both outputs belongs to the same solution.
void MaxCommonSubgraph::ReCreation::getSolutionListsSub(ObjArray<Array<int>>& vertex_lists, ObjArray<Array<int>>& edge_lists) const
{
    vertex_lists.clear();
    edge_lists.clear();
    for (int i = _regraph.solBegin(); _regraph.solIsNotEnd(i); i = _regraph.solNext(i))
        _createList(_regraph.getProj1Bitset(i), *_mcs._graph1, vertex_lists.push(), edge_lists.push());
}

// The counterpart for graph2, taken from the second projection.
void MaxCommonSubgraph::ReCreation::getSolutionListsSuper(ObjArray<Array<int>>& vertex_lists,
                                                          ObjArray<Array<int>>& edge_lists) const
{
    vertex_lists.clear();
    edge_lists.clear();
    for (int i = _regraph.solBegin(); _regraph.solIsNotEnd(i); i = _regraph.solNext(i))
        _createList(_regraph.getProj2Bitset(i), *_mcs._graph2, vertex_lists.push(), edge_lists.push());
}

// Marks edge ends in a slot array, so a vertex shared by several edges is listed once. Edges and
// vertices both come out in ascending order.
void MaxCommonSubgraph::ReCreation::_createList(const Dbitset& edges, Graph& g, Array<int>& vertices, Array<int>& edge_list) const
{
    POOLED_LOCAL(Array<char>, seen);
    seen.clear_resize(g.vertexEnd());
    seen.zerofill();
    vertices.clear();
    edge_list.clear();
    for (int e = edges.nextSetBit(0); e >= 0; e = edges.nextSetBit(e + 1))
    {
        edge_list.push(e);
        const Edge& edge = g.getEdge(e);
        seen[edge.beg] = 1;
        seen[edge.end] = 1;
    }
    for (int v = 0; v < seen.size(); v++)
        if (seen[v])
            vertices.push(v);
}

// ---- approximate search ----

void MaxCommonSubgraph::findApproximateMCS()
{
    Graph& g1 = *_graph1;
    Graph& g2 = *_graph2;
    // One size serves all tables of the store. Edge counts matter too, since the error table is
    // indexed by edges: with 20 and 18 vertex slots and 25 and 22 edge slots the size is 25.
    int max_size = g1.vertexEnd();
    int sizes[3] = {g2.vertexEnd(), g1.edgeEnd(), g2.edgeEnd()};
    for (int size : sizes)
        if (size > max_size)
            max_size = size;

    // The three stages share the store's mapping arrays, so their order matters: create builds the
    // tables, Greedy writes a first mapping, the descent improves it in place, and
    // createSolutionMaps reads the result. Results go to approximate_error and
    // approximate_solution_count; the counters of the exact search are left alone.
    AdjMatricesStore store(*this, max_size);
    store.create(g1, g2);
    Greedy greedy(store);
    greedy.greedyMethod();
    RandomDisDec descent(store);
    descent.setIterationNumber(approximate_iteration_number);
    descent.refinementStage();
    approximate_error = descent.getError();
    approximate_solution_count = store.createSolutionMaps();
}

// A constant seed makes runs with the standard generator repeatable unless seeding by time was
// asked for.
unsigned MaxCommonSubgraph::_standardSeed() const
{
    return random_seed_by_time ? (unsigned)time(nullptr) : 0u;
}

// ---- RandomHandler ----

MaxCommonSubgraph::RandomHandler::RandomHandler()
    : use_standard_random(false), _c(0), _cd(0), _cm(0), _i97(0), _j97(0), _standard_state(0)
{
    // RANMAR is seeded here. The search stages reseed just the standard generator, so a further
    // approximate search on the same object continues the RANMAR sequence and may give another
    // result.
    ranmarin(54217137);
}

// Splits the seed into four small start values. For 54217137: ij is 1802 and kl is 9373, which
// gives i = 12, j = 34, k = 56 and l = 78.
void MaxCommonSubgraph::RandomHandler::ranmarin(int seed)
{
    int ij = seed / 30082;
    int kl = seed % 30082;
    int i = (ij / 177) % 177 + 2;
    int j = ij % 177 + 2;
    int k = (kl / 169) % 178 + 1;
    int l = kl % 169;

    _u.clear_resize(97);
    for (int ii = 0; ii < 97; ii++)
    {
        double s = 0.0;
        double t = 0.5;
        // Builds one table entry from 24 random bits, the highest first: t is the weight of the
        // current bit, from 0.5 down to 2^-24. Entries are therefore multiples of 2^-24, at least
        // 0 and below 1.
        for (int jj = 0; jj < 24; jj++)
        {
            int m = (((i * j) % 179) * k) % 179;
            i = j;
            j = k;
            k = m;
            l = (53 * l + 1) % 169;
            if ((l * m) % 64 >= 32)
                s += t;
            t *= 0.5;
        }
        _u[ii] = s;
    }
    _c = 362436.0 / 16777216.0;
    _cd = 7654321.0 / 16777216.0;
    _cm = 16777213.0 / 16777216.0;
    // Both indexes run down through the table of 97 and wrap from 0 to 96, so they keep their
    // distance.
    _i97 = 96;
    _j97 = 32;
}

// Combines a subtractive lagged sequence over the table with a simple decreasing one, both wrapped
// back when they fall below zero: 0.25 - 0.75 = -0.5 becomes 0.5. The result is at least 0 and
// below 1.
double MaxCommonSubgraph::RandomHandler::next()
{
    double uni = _u[_i97] - _u[_j97];
    if (uni < 0.0)
        uni += 1.0;
    // The wrapped difference replaces the entry before the indexes move; later draws depend on it.
    _u[_i97] = uni;
    if (--_i97 < 0)
        _i97 = 96;
    if (--_j97 < 0)
        _j97 = 96;
    _c -= _cd;
    if (_c < 0.0)
        _c += _cm;
    uni -= _c;
    if (uni < 0.0)
        uni += 1.0;
    return uni;
}

// A number from 0 to n - 1; n must be at least 1. Both branches rely on their source being
// non-negative, and the scaled one also on next() staying below 1.
int MaxCommonSubgraph::RandomHandler::next(int n)
{
    if (use_standard_random)
        return _nextStandard() % n;
    return (int)(n * next());
}

void MaxCommonSubgraph::RandomHandler::seedStandard(unsigned seed)
{
    _standard_state = seed;
}

// A 64-bit linear congruential step that wraps on overflow. Shifting by 33 keeps the upper 31
// bits, so the int cannot be negative and the remainder taken by next(n) stays in range.
int MaxCommonSubgraph::RandomHandler::_nextStandard()
{
    _standard_state = _standard_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (int)(_standard_state >> 33);
}

// ---- AdjMatricesStore ----

MaxCommonSubgraph::AdjMatricesStore::AdjMatricesStore(MaxCommonSubgraph& mcs, int max_size)
    : _mcs(&mcs), _first_size(0), _second_size(0), _max_size(max_size), _swapped(false), _first(nullptr), _second(nullptr)
{
    // Allocates square tables for the largest size, so memory grows with its square. Nothing is
    // resized later: create fills the leading part that the graphs in hand need.
    for (int i = 0; i < max_size; i++)
    {
        _second_adjacency.add(new Array<bool>())->resize(max_size);
        _first_edge_index.add(new Array<int>())->resize(max_size);
        _second_edge_index.add(new Array<int>())->resize(max_size);
        _error_edges.add(new Array<int>())->resize(max_size);
        _first_rows.add(new Dbitset(max_size));
        _second_rows.add(new Dbitset(max_size));
    }
    Array<int>* plain[] = {&_x, &_y, &_first_vertices, &_second_vertices, &_first_degrees, &_second_degrees, &_fixed_map,
                           &_fixed_inverse};
    for (Array<int>* array : plain)
    {
        array->resize(max_size);
        array->zerofill();
    }
}

// Each step needs the ones before it: the roles of the graphs decide the direction of the fixed
// maps, these decide which vertices are in play, and the matrices use the final positions of those
// vertices. Changing the vertex order after the matrices are built would invalidate them.
void MaxCommonSubgraph::AdjMatricesStore::create(Graph& graph1, Graph& graph2)
{
    _checkSize(graph1, graph2);
    _createMaps();
    _createCorrespondence();
    _createAdjacencyMatrices();
    _createLabelMatrices();
    _createErrorEdgesMatrix();
}

// Counts, per vertex, the partners the vertex condition allows outside the
// incoming map, and gives the first role to the graph with fewer matchable
// vertices (graph1 on a tie).
void MaxCommonSubgraph::AdjMatricesStore::_checkSize(Graph& g1, Graph& g2)
{
    MaxCommonSubgraph& mcs = *_mcs;
    const Array<int>& incoming = mcs.incoming_map;
    int n = g1.vertexCount();
    int m = g2.vertexCount();
    // _x and _y serve as counters here, indexed by vertex. They become counters by position in
    // _createCorrespondence, and the mapping itself once Greedy has run.
    _x.zerofill();
    _y.zerofill();

    POOLED_LOCAL(Array<int>, inverse);
    if (incoming.size() > 0)
    {
        inverse.clear_resize(g2.vertexEnd());
        inverse.fffill();
        for (int i = 0; i < incoming.size(); i++)
            if (incoming[i] >= 0)
                inverse[incoming[i]] = i;
    }

    for (int v = g1.vertexBegin(); v != g1.vertexEnd(); v = g1.vertexNext(v))
    {
        // Vertices of the incoming map are settled: they keep a count of zero, and so do not weigh
        // in the choice of roles.
        if (incoming.size() > 0 && incoming[v] >= 0)
            continue;
        for (int w = g2.vertexBegin(); w != g2.vertexEnd(); w = g2.vertexNext(w))
        {
            if (incoming.size() > 0 && inverse[w] >= 0)
                continue;
            if (mcs.cb_vertex_condition == nullptr || mcs.cb_vertex_condition(g1, g2, nullptr, v, w, mcs.userdata))
            {
                _x[v]++;
                _y[w]++;
            }
        }
    }
    for (int v = g1.vertexBegin(); v != g1.vertexEnd(); v = g1.vertexNext(v))
        if (_x[v] == 0)
            n--;
    for (int w = g2.vertexBegin(); w != g2.vertexEnd(); w = g2.vertexNext(w))
        if (_y[w] == 0)
            m--;

    // Example: graph1 with 5 matchable vertices and graph2 with 7 vertices, of which 3 have a
    // partner, gives 3 < 5, so graph2 becomes the first graph.
    _swapped = m < n;
    _first = _swapped ? &g2 : &g1;
    _second = _swapped ? &g1 : &g2;
}

// The incoming map runs from graph1 to graph2, the fixed map from the first to the second graph.
// When the roles are swapped, the incoming map therefore goes into the inverse, and the other
// direction is derived from it. An entry of -1 means free in both.
void MaxCommonSubgraph::AdjMatricesStore::_createMaps()
{
    _fixed_map.fffill();
    _fixed_inverse.fffill();
    const Array<int>& incoming = _mcs->incoming_map;
    if (incoming.size() == 0)
        return;

    Graph& g1 = _swapped ? *_second : *_first;
    Array<int>& direct = _swapped ? _fixed_inverse : _fixed_map;
    Array<int>& inverse = _swapped ? _fixed_map : _fixed_inverse;
    for (int v = g1.vertexBegin(); v != g1.vertexEnd(); v = g1.vertexNext(v))
        direct[v] = incoming[v];
    _makeInvertMap(direct, inverse);
}

// Expects the target to hold -1 already; entries nobody maps to stay so. Only -1 counts as
// unmapped here, any other value is used as an index.
void MaxCommonSubgraph::AdjMatricesStore::_makeInvertMap(Array<int>& map, Array<int>& inverse)
{
    for (int i = 0; i < map.size(); i++)
        if (map[i] != -1)
            inverse[map[i]] = i;
}

// Sorts by count, largest first, and moves vertices and counts together. Counts 0, 2, 1 become 2,
// 1, 0. What matters to the caller is that the zeros gather at the end.
void MaxCommonSubgraph::AdjMatricesStore::_exchangeSort(Array<int>& vertices, Array<int>& counts, int n)
{
    for (int i = 0; i < n - 1; i++)
        for (int j = i + 1; j < n; j++)
            if (counts[i] < counts[j])
            {
                vertices.swap(i, j);
                counts.swap(i, j);
            }
}

// Swaps each position with a random one among the first n. The counts are not moved along, so they
// no longer match the vertices afterwards.
void MaxCommonSubgraph::AdjMatricesStore::_shuffle(Array<int>& vertices, int n)
{
    for (int i = 0; i < n; i++)
        vertices.swap(_mcs->_random.next(n), i);
}

void MaxCommonSubgraph::AdjMatricesStore::_createCorrespondence()
{
    // From here on vertices are handled by position: entry i of _first_vertices or
    // _second_vertices names the vertex at position i. Vertices fixed by the incoming map get no
    // position.
    _x.zerofill();
    _y.zerofill();

    _first_size = 0;
    for (int v = _first->vertexBegin(); v != _first->vertexEnd(); v = _first->vertexNext(v))
        if (_fixed_map[v] == -1)
            _first_vertices[_first_size++] = v;
    _second_size = 0;
    for (int v = _second->vertexBegin(); v != _second->vertexEnd(); v = _second->vertexNext(v))
        if (_fixed_inverse[v] == -1)
            _second_vertices[_second_size++] = v;

    for (int i = 0; i < _first_size; i++)
        for (int j = 0; j < _second_size; j++)
            if (getVerticesColorCondition(i, j))
            {
                _x[i]++;
                _y[j]++;
            }

    _exchangeSort(_first_vertices, _x, _first_size);
    _exchangeSort(_second_vertices, _y, _second_size);

    // The vertices without any partner now stand at the end.
    int first_in_play = _first_size;
    for (int i = 0; i < _first_size; i++)
        if (_x[i] == 0)
            first_in_play--;
    int second_in_play = _second_size;
    for (int j = 0; j < _second_size; j++)
        if (_y[j] == 0)
            second_in_play--;
    // Shrinking the sizes cuts off the vertices without a partner, so each position left in the
    // first graph has at least one candidate. The descent relies on that when it draws one.
    _first_size = first_in_play;
    _second_size = second_in_play;

    RandomHandler& random = _mcs->_random;
    random.seedStandard(_mcs->_standardSeed());
    random.use_standard_random = _mcs->use_standard_random;
    _shuffle(_first_vertices, _first_size);
    _shuffle(_second_vertices, _second_size);
}

// Builds the tables by position for both graphs. Edges with an end that is fixed or has no partner
// are left out, so the degrees count just the edges among vertices in play.
void MaxCommonSubgraph::AdjMatricesStore::_createAdjacencyMatrices()
{
    for (int i = 0; i < _first_size; i++)
    {
        _first_rows[i]->clear();
        Array<int>& row = *_first_edge_index[i];
        for (int j = 0; j < _first_size; j++)
            row[j] = -1;
    }
    for (int e = _first->edgeBegin(); e != _first->edgeEnd(); e = _first->edgeNext(e))
    {
        const Edge& edge = _first->getEdge(e);
        int a = _getFirstC(edge.beg);
        int b = _getFirstC(edge.end);
        if (a >= 0 && b >= 0)
            _setFirstElement(a, b, e);
    }
    for (int i = 0; i < _first_size; i++)
        _first_degrees[i] = _first_rows[i]->bitsNumber();

    for (int i = 0; i < _second_size; i++)
    {
        // The second graph is kept in three forms: the flag matrix for quick edge tests, the edge
        // index for the conditions, and the bit rows for walking over neighbours.
        _second_rows[i]->clear();
        Array<int>& row = *_second_edge_index[i];
        Array<bool>& adjacency = *_second_adjacency[i];
        for (int j = 0; j < _second_size; j++)
        {
            row[j] = -1;
            adjacency[j] = false;
        }
    }
    for (int e = _second->edgeBegin(); e != _second->edgeEnd(); e = _second->edgeNext(e))
    {
        const Edge& edge = _second->getEdge(e);
        int a = _getSecondC(edge.beg);
        int b = _getSecondC(edge.end);
        if (a >= 0 && b >= 0)
            _setSecondElement(a, b, e);
    }
    for (int i = 0; i < _second_size; i++)
        _second_degrees[i] = _second_rows[i]->bitsNumber();
}

// Writes both directions, so rows can be read from either end and an edge appears once in each
// end's row.
void MaxCommonSubgraph::AdjMatricesStore::_setFirstElement(int i, int j, int edge)
{
    (*_first_edge_index[i])[j] = edge;
    (*_first_edge_index[j])[i] = edge;
    _first_rows[i]->set(j);
    _first_rows[j]->set(i);
}

void MaxCommonSubgraph::AdjMatricesStore::_setSecondElement(int i, int j, int edge)
{
    (*_second_edge_index[i])[j] = edge;
    (*_second_edge_index[j])[i] = edge;
    (*_second_adjacency[i])[j] = true;
    (*_second_adjacency[j])[i] = true;
    _second_rows[i]->set(j);
    _second_rows[j]->set(i);
}

// Position of a vertex, by linear scan; -1 for a vertex that is fixed or was cut off.
int MaxCommonSubgraph::AdjMatricesStore::_getFirstC(int vertex)
{
    for (int i = 0; i < _first_size; i++)
        if (_first_vertices[i] == vertex)
            return i;
    return -1;
}

int MaxCommonSubgraph::AdjMatricesStore::_getSecondC(int vertex)
{
    for (int i = 0; i < _second_size; i++)
        if (_second_vertices[i] == vertex)
            return i;
    return -1;
}

// For each first position, the second positions it may map to, in ascending order. It asks the
// same question as _createCorrespondence, so the condition must answer the same way again, or a
// list could come out empty.
void MaxCommonSubgraph::AdjMatricesStore::_createLabelMatrices()
{
    _first_labels.clear();
    for (int i = 0; i < _first_size; i++)
    {
        Array<int>& list = *_first_labels.add(new Array<int>());
        for (int j = 0; j < _second_size; j++)
            if (getVerticesColorCondition(i, j))
                list.push(j);
    }
}

// Marks the edge pairs that the conditions refuse, once, so that the descent need not ask them at
// each step. Rows and columns are edge indexes of the graphs, not positions.
void MaxCommonSubgraph::AdjMatricesStore::_createErrorEdgesMatrix()
{
    for (int i = 0; i < _max_size; i++)
        _error_edges[i]->zerofill();
    for (int e1 = _first->edgeBegin(); e1 != _first->edgeEnd(); e1 = _first->edgeNext(e1))
        for (int e2 = _second->edgeBegin(); e2 != _second->edgeEnd(); e2 = _second->edgeNext(e2))
            if (!_mcs->_getEdgeColorCondition(*_first, *_second, e1, e2))
                (*_error_edges[e1])[e2] = 1;
}

Dbitset* MaxCommonSubgraph::AdjMatricesStore::getFirstRow(int i)
{
    return _first_rows[i];
}

Dbitset* MaxCommonSubgraph::AdjMatricesStore::getSecondRow(int i)
{
    return _second_rows[i];
}

int MaxCommonSubgraph::AdjMatricesStore::getFirstIdxEdge(int i, int j)
{
    return (*_first_edge_index[i])[j];
}

int MaxCommonSubgraph::AdjMatricesStore::getSecondIdxEdge(int i, int j)
{
    return (*_second_edge_index[i])[j];
}

bool MaxCommonSubgraph::AdjMatricesStore::getSecondElement(int i, int j)
{
    return (*_second_adjacency[i])[j];
}

int MaxCommonSubgraph::AdjMatricesStore::getFLSize(int i)
{
    return _first_labels[i]->size();
}

int MaxCommonSubgraph::AdjMatricesStore::getFLV(int i, int k)
{
    return (*_first_labels[i])[k];
}

int MaxCommonSubgraph::AdjMatricesStore::getFirstVDegree(int i)
{
    return _first_degrees[i];
}

int MaxCommonSubgraph::AdjMatricesStore::getSecondVDegree(int i)
{
    return _second_degrees[i];
}

// The condition sees the graphs in their roles: after a swap its first vertex belongs to graph2.
bool MaxCommonSubgraph::AdjMatricesStore::getVerticesColorCondition(int i, int j)
{
    MaxCommonSubgraph& mcs = *_mcs;
    if (mcs.cb_vertex_condition == nullptr)
        return true;
    return mcs.cb_vertex_condition(*_first, *_second, nullptr, _first_vertices[i], _second_vertices[j], mcs.userdata);
}

// Asks the vertex condition about two vertices of the first graph, to find out whether they are
// alike. Without a condition all are.
bool MaxCommonSubgraph::AdjMatricesStore::getVColorOneCondition(int i, int j)
{
    MaxCommonSubgraph& mcs = *_mcs;
    if (mcs.cb_vertex_condition == nullptr)
        return true;
    return mcs.cb_vertex_condition(*_first, *_first, nullptr, _first_vertices[i], _first_vertices[j], mcs.userdata);
}

// The cost of one edge of the first graph under the current mapping: 1 if an end is unmapped, if
// the images are not joined, or if the conditions refuse the edge pair, else 0. Positions i and j
// must be neighbours, as otherwise the edge index would be -1.
int MaxCommonSubgraph::AdjMatricesStore::countErrorAtEdges(int i, int j)
{
    int xi = _x[i];
    int xj = _x[j];
    if (xi < 0 || xj < 0 || !getSecondElement(xi, xj))
        return 1;
    return (*_error_edges[getFirstIdxEdge(i, j)])[getSecondIdxEdge(xi, xj)];
}

// Asks the conditions directly instead of reading the error table. Both positions must be mapped
// and joined on both sides; _matchedEdges checks that first.
bool MaxCommonSubgraph::AdjMatricesStore::getEdgeWeightCondition(int i, int j)
{
    MaxCommonSubgraph& mcs = *_mcs;
    int xi = _x[i];
    int xj = _x[j];
    if (mcs.cb_edge_condition != nullptr &&
        !mcs.cb_edge_condition(*_first, *_second, getFirstIdxEdge(i, j), getSecondIdxEdge(xi, xj), mcs.userdata))
        return false;
    return getVerticesColorCondition(i, xi) && getVerticesColorCondition(j, xj);
}

void MaxCommonSubgraph::AdjMatricesStore::getSolutions(ObjArray<Array<int>>& vertex_maps)
{
    // Merges the found mapping into the fixed one, so that incoming and found pairs are treated
    // alike from here on. The fixed map is changed for good; calling again adds nothing to entries
    // already set.
    for (int i = 0; i < _first_size; i++)
        if (_x[i] >= 0 && _fixed_map[_first_vertices[i]] == -1)
            _fixed_map[_first_vertices[i]] = _second_vertices[_x[i]];

    // A mapping can fall into pieces. Each connected piece of well-mapped edges becomes a solution
    // of its own, and a mapped vertex without any such edge appears in none.
    POOLED_LOCAL(Graph, connected);
    POOLED_LOCAL(Array<int>, connected_to_first);
    _createConnectedGraph(connected, connected_to_first);

    vertex_maps.clear();
    int components = connected.countComponents();
    const Array<int>& decomposition = connected.getDecomposition();
    Graph& g1 = _swapped ? *_second : *_first;
    POOLED_LOCAL(Array<int>, first_map);
    for (int c = 0; c < components; c++)
    {
        first_map.clear_resize(_first->vertexEnd());
        first_map.fffill();
        for (int s = connected.vertexBegin(); s != connected.vertexEnd(); s = connected.vertexNext(s))
            if (decomposition[s] == c)
            {
                int u = connected_to_first[s];
                first_map[u] = _fixed_map[u];
            }

        Array<int>& map = vertex_maps.push();
        if (!_swapped)
        {
            map.copy(first_map);
            continue;
        }
        // After a swap the pairs run from graph2 to graph1 and are turned round, as callers expect
        // maps indexed by graph1.
        map.clear_resize(g1.vertexEnd());
        map.fffill();
        for (int u = 0; u < first_map.size(); u++)
            if (first_map[u] >= 0)
                map[first_map[u]] = u;
    }
}

// The well-mapped part: first-graph vertices joined by an edge that maps
// onto an edge under the conditions, as a graph of its own.
void MaxCommonSubgraph::AdjMatricesStore::_createConnectedGraph(Graph& graph, Array<int>& map)
{
    MaxCommonSubgraph& mcs = *_mcs;
    Graph& first = *_first;
    Graph& second = *_second;
    graph.clear();
    map.clear();

    // Links a vertex of the first graph to its new vertex; `map` holds the way back, in the order
    // the vertices were added.
    POOLED_LOCAL(Array<int>, index);
    index.clear_resize(first.vertexEnd());
    index.fffill();

    // Good pairs are those of neighbours u-v; visiting the neighbours of each
    // u in turn finds the same pairs as all ordered pairs would.
    for (int pass = 0; pass < 2; pass++)
        for (int u = first.vertexBegin(); u != first.vertexEnd(); u = first.vertexNext(u))
        {
            if (_fixed_map[u] < 0)
                continue;
            const Vertex& vertex = first.getVertex(u);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            {
                int v = vertex.neiVertex(k);
                if (_fixed_map[v] < 0)
                    continue;
                int e1 = vertex.neiEdge(k);
                int e2 = second.findEdgeIndex(_fixed_map[u], _fixed_map[v]);
                if (e2 < 0)
                    continue;
                if (mcs.cb_edge_condition != nullptr && !mcs.cb_edge_condition(first, second, e1, e2, mcs.userdata))
                    continue;
                if (mcs.cb_vertex_condition != nullptr &&
                    (!mcs.cb_vertex_condition(first, second, nullptr, u, _fixed_map[u], mcs.userdata) ||
                     !mcs.cb_vertex_condition(first, second, nullptr, v, _fixed_map[v], mcs.userdata)))
                    continue;
                // The first pass adds the vertices that have a good edge, the second the edges,
                // when both ends are known. A neighbour is met from both ends, so haveEdge keeps
                // the edge from being added twice.
                if (pass == 0)
                {
                    if (index[u] == -1)
                    {
                        index[u] = graph.addVertex();
                        map.push(u);
                    }
                }
                else if (index[v] >= 0 && !graph.haveEdge(index[u], index[v]))
                    graph.addEdge(index[u], index[v]);
            }
        }
}

// Derives the edge maps from the vertex maps: an edge of graph1 counts when both ends are mapped,
// the images are joined in graph2 and the pair passes the conditions. It works on graph1 and
// graph2 themselves, since the maps have already been turned back from the roles. Returns the
// number of pieces.
int MaxCommonSubgraph::AdjMatricesStore::createSolutionMaps()
{
    MaxCommonSubgraph& mcs = *_mcs;
    Graph& g1 = *mcs._graph1;
    Graph& g2 = *mcs._graph2;
    POOLED_LOCAL(ObjArray<Array<int>>, vertex_maps);
    POOLED_LOCAL(Array<int>, edge_map);
    getSolutions(vertex_maps);

    mcs._clearSolutionMaps();
    for (int i = 0; i < vertex_maps.size(); i++)
    {
        Array<int>& vertex_map = vertex_maps[i];
        edge_map.clear_resize(g1.edgeEnd());
        edge_map.fffill();
        for (int e = g1.edgeBegin(); e != g1.edgeEnd(); e = g1.edgeNext(e))
        {
            const Edge& edge = g1.getEdge(e);
            int a = vertex_map[edge.beg];
            int b = vertex_map[edge.end];
            if (a < 0 || b < 0)
                continue;
            int e2 = g2.findEdgeIndex(a, b);
            if (e2 >= 0 && mcs._getEdgeColorCondition(g1, g2, e, e2))
                edge_map[e] = e2;
        }
        mcs._addSolutionMap(vertex_map, edge_map);
    }
    mcs._sortSolutionMaps();
    return mcs._solution_maps.size();
}

// ---- Greedy ----

MaxCommonSubgraph::Greedy::Greedy(AdjMatricesStore& store)
    : _store(&store), _x(nullptr), _y(nullptr), _first_size(0), _second_size(0)
{
}

// Sorts by falling degree, so top(), which takes the last element, yields a position of the lowest
// degree.
int MaxCommonSubgraph::Greedy::_compareFirstDegree(int& a, int& b, void* context)
{
    AdjMatricesStore& store = *(AdjMatricesStore*)context;
    return store.getFirstVDegree(b) - store.getFirstVDegree(a);
}

int MaxCommonSubgraph::Greedy::_compareSecondDegree(int& a, int& b, void* context)
{
    AdjMatricesStore& store = *(AdjMatricesStore*)context;
    return store.getSecondVDegree(b) - store.getSecondVDegree(a);
}

// Classes group first vertices that the vertex condition calls alike; each
// class starts with the candidate list of its first member.
void MaxCommonSubgraph::Greedy::_createLgLh()
{
    // _lg holds the positions still to be placed. Entry 0 of _lh gives each position its class,
    // and the entries from 1 on hold the candidate lists of the classes. If positions 0 and 2 are
    // alike and 1 is not, the classes read 1, 2, 1.
    _lg.clear();
    for (int i = 0; i < _first_size; i++)
        _lg.push(i);
    _lh.clear();
    Array<int>& classes = *_lh.add(new Array<int>());
    classes.clear_resize(_first_size);

    for (int i = 0; i < _first_size; i++)
    {
        int same = -1;
        for (int j = 0; j < i; j++)
            if (_store->getVColorOneCondition(i, j))
            {
                same = j;
                break;
            }
        if (same >= 0)
        {
            classes[i] = classes[same];
            continue;
        }
        Array<int>& list = *_lh.add(new Array<int>());
        for (int k = 0; k < _store->getFLSize(i); k++)
            list.push(_store->getFLV(i, k));
        classes[i] = _lh.size() - 1;
    }

    // Sorting changes the order of choice alone: the classes are looked up by position, not by
    // place in _lg.
    _lg.qsort(_compareFirstDegree, _store);
    for (int c = 1; c < _lh.size(); c++)
        _lh[c]->qsort(_compareSecondDegree, _store);
}

// Counts the edges of the first graph that the current mapping carries onto an edge under the
// conditions. Each one is seen from both ends, hence the halving.
int MaxCommonSubgraph::Greedy::_matchedEdges()
{
    int count = 0;
    for (int i = 0; i < _first_size; i++)
    {
        if (_x[i] < 0)
            continue;
        Dbitset& row = *_store->getFirstRow(i);
        for (int b = row.nextSetBit(0); b >= 0; b = row.nextSetBit(b + 1))
            if (_x[b] >= 0 && _store->getSecondElement(_x[i], _x[b]) && _store->getEdgeWeightCondition(i, b))
                count++;
    }
    return count / 2;
}

// Builds the start mapping one pair at a time. Each round places the chosen pair, picks the open
// position with the most placed neighbours, and then tries its class's candidates for the one that
// matches the most edges.
void MaxCommonSubgraph::Greedy::greedyMethod()
{
    _first_size = _store->getFirstSize();
    _second_size = _store->getSecondSize();
    _x = _store->getX();
    _y = _store->getY();
    _marks.clear_resize(_second_size);

    _createLgLh();
    if (_lg.size() == 0)
        return;
    for (int i = 0; i < _first_size; i++)
        _x[i] = -1;
    for (int j = 0; j < _second_size; j++)
        _y[j] = -1;
    _marks.fffill();

    Array<int>& classes = *_lh[0];
    int t = _lg.top();
    Array<int>* candidates = _lh.at(classes[t]);
    int candidate = candidates->top();
    while (true)
    {
        _x[t] = candidate;
        _y[candidate] = t;
        // A placed position leaves the open list, and its partner leaves the list that its class
        // shares, so the next member of the class cannot take it again.
        _lg.remove(_lg.find(t), 1);
        candidates->remove(candidates->find(candidate), 1);
        if (_lg.size() == 0)
            break;

        Dbitset& second_row = *_store->getSecondRow(candidate);
        // Marks free neighbours of the partner just used; the marks break ties between candidates
        // further down.
        for (int n = second_row.nextSetBit(0); n >= 0; n = second_row.nextSetBit(n + 1))
            if (_y[n] == -1)
                _marks[n] = 1;

        int best_count = -1;
        for (int k = 0; k < _lg.size(); k++)
        {
            Dbitset& row = *_store->getFirstRow(_lg[k]);
            int placed = 0;
            for (int b = row.nextSetBit(0); b >= 0; b = row.nextSetBit(b + 1))
                if (_x[b] >= 0)
                    placed++;
            // Starting at -1 accepts a position without placed neighbours. On equal counts the
            // later one wins, which is the one of lower or equal degree.
            if (placed >= best_count)
            {
                best_count = placed;
                t = _lg[k];
            }
        }

        candidates = _lh.at(classes[t]);
        int choice;
        if (candidates->size() > 0)
        {
            // Example: candidates matching 1, 2 and 2 edges give the second, or the third if it is
            // marked. If none matches an edge or is marked, the last one is taken.
            int best = 0;
            choice = candidates->size() - 1;
            for (int k = 0; k < candidates->size(); k++)
            {
                // The mapping is set for the trial alone, as _matchedEdges reads it, and put back
                // to -1 before the next candidate.
                _x[t] = (*candidates)[k];
                int matched = _matchedEdges();
                if (matched > best || (matched == best && _marks[(*candidates)[k]] == 1))
                {
                    best = matched;
                    choice = k;
                }
                _x[t] = -1;
            }
        }
        else
        {
            // A class whose list ran dry borrows from the first class that
            // still has candidates; when none has, the access past the end
            // of the class table raises the array error.
            int c = 1;
            while (c < _lh.size() && _lh[c]->size() == 0)
                c++;
            candidates = _lh.at(c);
            int best = 65536;
            choice = 0;
            for (int k = 0; k < candidates->size(); k++)
            {
                _x[t] = (*candidates)[k];
                int matched = _matchedEdges();
                // Unlike the branch above, the smallest count wins here, and the first candidate
                // on a tie.
                if (matched < best)
                {
                    best = matched;
                    choice = k;
                }
                _x[t] = -1;
            }
        }
        candidate = (*candidates)[choice];
    }
}

// ---- RandomDisDec ----

LOCAL_POOL_DEFINE(MaxCommonSubgraph::RandomDisDec)

MaxCommonSubgraph::RandomDisDec::RandomDisDec(AdjMatricesStore& store)
    : _cancellation_handler(getCancellationHandler()), _store(&store), _x(store.getX()), _y(store.getY()), LOCAL_POOL_INIT(),
      LOCAL_POOL_BIND(_local_errors), LOCAL_POOL_BIND(_le), _first_size(0), _second_size(0), _error(0), _new_error(0),
      _stop(false), _iteration_number(1000), _best_error(0), _stagnation(0)
{
    _iteration_number = store.getMcs().approximate_iteration_number;
}

void MaxCommonSubgraph::RandomDisDec::setIterationNumber(int number)
{
    _iteration_number = number;
}

// Improves the mapping by random single changes. A step moves a position that has errors to
// another of its candidates, or swaps with the position holding that candidate, and keeps the
// change if the local errors do not exceed the recorded ones. The aim is an error of 0, where all
// edges of the first graph in play are matched.
void MaxCommonSubgraph::RandomDisDec::refinementStage()
{
    AdjMatricesStore& store = *_store;
    MaxCommonSubgraph& mcs = store.getMcs();
    _first_size = store.getFirstSize();
    _second_size = store.getSecondSize();
    _x = store.getX();
    _y = store.getY();
    _stop = false;
    _local_errors.clear_resize(_first_size);
    _local_errors.zerofill();
    // One entry more than there are positions, because entry 0 holds the length of the list.
    _le.clear_resize(_first_size + 1);
    _le.zerofill();
    _stagnation = 0;

    // The order counts: _goalFunction fills the local errors that _makeLe reads, and a first state
    // must be saved, since the loop compares with its error.
    _error = _goalFunction();
    _best_error = _error;
    _saveState();
    _makeLe();

    RandomHandler& random = mcs._random;
    random.seedStandard(mcs._standardSeed());
    random.use_standard_random = mcs.use_standard_random;

    // n times the natural log of n steps without progress are tolerated: about 23 for 10
    // positions, 0 for one. The iteration limit is computed in 64 bits, so that the product cannot
    // overflow an int.
    double stagnation_limit = _first_size > 0 ? log((double)_first_size) * _first_size : 0.0;
    long long iteration_limit = (long long)_iteration_number * _first_size;
    for (long long it = 1;; it++)
    {
        // Tested before anything is drawn: when _makeLe has found no position able to move,
        // drawing from its list would divide by zero or not end.
        if (it > iteration_limit || _error == 0)
            _stop = true;
        if (it % 100 == 0 && _cancellation_handler != nullptr && _cancellation_handler->isCancelled())
        {
            const char* message = _cancellation_handler->cancelledRequestMessage();
            throw Error("mcs search was cancelled: %s", message != nullptr ? message : "");
        }
        if (_stop)
            break;

        _stagnation++;
        if ((double)_stagnation > stagnation_limit)
        {
            // Saves the state also when it is merely as good as the saved one, and reports it to
            // the callback. A stop asked for there takes effect at the top of the next round.
            if (_error <= _saved_state[0])
                _saveState();
            _stagnation = 0;
            // Raises the recorded errors above the real ones, so that slightly worse changes pass
            // the test and the descent can leave a dead end. The next accepted change recomputes
            // the true values.
            for (int i = 0; i < _first_size; i++)
                _local_errors[i]++;
        }

        int t;
        // Skips positions whose one candidate is already in place. The list has another kind as
        // well, or _makeLe would have set the stop flag.
        do
            t = _le[1 + random.next(_le[0])];
        while (store.getFLSize(t) == 0 || (store.getFLSize(t) == 1 && store.getFLV(t, 0) == _x[t]));

        int old = _x[t];
        int chosen;
        // Ends because the list has a second candidate, or its single one differs from the
        // current.
        do
            chosen = store.getFLV(t, random.next(store.getFLSize(t)));
        while (chosen == old);

        int j = _y[chosen];
        if (j >= 0)
        {
            // The other position takes over the old partner, which may be -1 and leaves it
            // unmapped. The trial changes _x alone, since the error sums read nothing else; _y
            // follows on acceptance, and a rejected trial just restores _x.
            _x[j] = old;
            _x[t] = chosen;
            if (_acceptanceSwap(j, t))
            {
                _error = _new_error;
                if (old >= 0)
                    _y[old] = j;
                _y[chosen] = t;
                _makeLe();
            }
            else
            {
                _x[j] = chosen;
                _x[t] = old;
            }
        }
        else
        {
            _x[t] = chosen;
            if (_acceptanceMove(t))
            {
                _error = _new_error;
                // The old partner becomes free, so that a later step can move onto it without a
                // swap.
                if (old >= 0)
                    _y[old] = -1;
                _y[chosen] = t;
                _makeLe();
            }
            else
                _x[t] = old;
        }
    }

    // Steps after the last save may have ended in a worse mapping; the saved one then comes back.
    if (_saved_state[0] < _error)
        _loadState();
}

// The errors on the edges at one position. The row lists its neighbours, so the requirement of
// countErrorAtEdges is met.
int MaxCommonSubgraph::RandomDisDec::_localSum(int t)
{
    Dbitset& row = *_store->getFirstRow(t);
    int sum = 0;
    for (int b = row.nextSetBit(0); b >= 0; b = row.nextSetBit(b + 1))
        sum += _store->countErrorAtEdges(t, b);
    return sum;
}

// Recomputes the local errors of all positions and returns the number of failing edges. An edge is
// counted at both ends: a triangle with one failing edge gives 1, 1, 0, and 2 >> 1 is 1.
int MaxCommonSubgraph::RandomDisDec::_goalFunction()
{
    int total = 0;
    for (int i = 0; i < _first_size; i++)
    {
        _local_errors[i] = _localSum(i);
        total += _local_errors[i];
    }
    return total >> 1;
}

// Compares just the edges at the moved position, which is cheap, and runs the full count for
// accepted moves alone. Equal sums pass, so the mapping can drift sideways. _new_error is
// meaningful after a true result and no other.
bool MaxCommonSubgraph::RandomDisDec::_acceptanceMove(int t)
{
    if (_localSum(t) > _local_errors[t])
        return false;
    _new_error = _goalFunction();
    return true;
}

// Judges the two positions together, so one may get worse if the other gains at least as much. An
// edge between them counts twice on both sides of the comparison.
bool MaxCommonSubgraph::RandomDisDec::_acceptanceSwap(int i, int j)
{
    if (_localSum(i) + _localSum(j) > _local_errors[i] + _local_errors[j])
        return false;
    _new_error = _goalFunction();
    return true;
}

// Lists the positions with errors for the random choice. Local errors 0, 2, 1 give the list 2, 1,
// 2: a length of 2, then positions 1 and 2. An empty list also sets the stop flag.
void MaxCommonSubgraph::RandomDisDec::_makeLe()
{
    _le[0] = 0;
    int settled = 0;
    for (int i = 0; i < _first_size; i++)
    {
        if (_local_errors[i] <= 0)
            continue;
        _le[++_le[0]] = i;
        if (_store->getFLSize(i) == 1 && _store->getFLV(i, 0) == _x[i])
            settled++;
    }
    // No listed vertex could move: the descent is over.
    if (settled == _le[0])
        _stop = true;
    // A new best error restarts the stagnation count; a sideways step does not.
    if (_error < _best_error)
    {
        _best_error = _error;
        _stagnation = 0;
    }
}

// One array holds the error, the mapping and its inverse. With 3 and 4 positions it has 8 entries:
// the error at 0, _x at 1 to 3, _y at 4 to 7.
void MaxCommonSubgraph::RandomDisDec::_saveState()
{
    _saved_state.clear_resize(1 + _first_size + _second_size);
    _saved_state[0] = _error;
    for (int i = 0; i < _first_size; i++)
        _saved_state[1 + i] = _x[i];
    for (int j = 0; j < _second_size; j++)
        _saved_state[1 + _first_size + j] = _y[j];

    MaxCommonSubgraph& mcs = _store->getMcs();
    // The callback gets no maps here, just the signal that a state was saved; returning 0 ends the
    // descent.
    if (mcs.cb_solution_found != nullptr && mcs.cb_solution_found(nullptr, nullptr, nullptr, mcs.solution_found_userdata) == 0)
        _stop = true;
}

// Restores the error along with the mapping, so that getError matches the mapping left in the
// store. The local errors are not restored, so it belongs at the end of the descent.
void MaxCommonSubgraph::RandomDisDec::_loadState()
{
    _error = _saved_state[0];
    for (int i = 0; i < _first_size; i++)
        _x[i] = _saved_state[1 + i];
    for (int j = 0; j < _second_size; j++)
        _y[j] = _saved_state[1 + _first_size + j];
}

} // namespace tarvic
