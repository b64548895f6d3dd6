// Drawing one biconnected component in its own frame with unit bonds: a
// single edge, a fixed component by its enclosing ring, a compiled pattern,
// or ring by ring from the ranked smallest rings; then the crossing edges
// and the outline. Drawing a connected graph from its components, and its
// final coordinates.
#include <cmath>

#include "base/cancellation_handler.h"
#include "base/pool.h"
#include "base/reusable_variables_pool.h"
#include "graph/biconnected_decomposer.h"
#include "graph/cycle_enumerator.h"
#include "graph/filter.h"
#include "layout/attachment_layout.h"
#include "layout/molecule_layout_graph.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

using Cycle = MoleculeLayoutGraph::Cycle;

namespace
{

// Attaches the first ring of the list for which attach succeeds, removing
// it from the pool and the list; false when none does.
template <typename Attach>
bool attachFirst(ObjPool<Cycle>& cycles, Array<int>& sorted, Attach attach)
{
    // Returning after one success lets the caller scan again from the head of the list, so a
    // better ranked ring refused earlier gets another try once more of the drawing exists.
    for (int i = 0; i < sorted.size(); i++)
        if (attach(cycles[sorted[i]]))
        {
            // The pool slot is freed first because its index is read from the list entry that the
            // next line removes.
            cycles.remove(sorted[i]);
            sorted.remove(i, 1);
            return true;
        }
    return false;
}

// One pass over the list; an attached ring is removed and the next one takes
// its place in the scan.
template <typename Attach>
void attachPass(ObjPool<Cycle>& cycles, Array<int>& sorted, Attach attach)
{
    // A refused ring is stepped over and not tried again in this pass, even if a later ring is
    // drawn next to it.
    int i = 0;
    while (i < sorted.size())
    {
        if (attach(cycles[sorted[i]]))
        {
            cycles.remove(sorted[i]);
            sorted.remove(i, 1);
        }
        else
            i++;
    }
}

// Bonds at a ring vertex besides its two ring bonds.
int branchesBesidesRing(const MoleculeLayoutGraphSimple& graph, int v)
{
    // The outer degree counts bonds leaving the component and the vertex degree those within it. A
    // ring vertex with one substituent and no further ring bond gives 1 + 2 - 2 = 1. The outer
    // degrees have to be filled in before this is called.
    return graph._outerDegree(v) + graph.getVertex(v).degree() - 2;
}

// The edges of exactly one of the two rings as one closed walk, false when
// they do not form a single ring.
bool ringSum(const Graph& graph, const Cycle& a, const Cycle& b, const Array<char>& in_a, const Array<char>& in_b,
             Array<int>& vertices, Array<int>& edges)
{
    // Edges found in both rings drop out, which leaves the candidate outline of the two rings
    // together. Fewer than three edges cannot close a ring.
    POOLED_LOCAL(Array<int>, sum);
    for (int i = 0; i < a.vertexCount(); i++)
        if (!in_b[a.getEdge(i)])
            sum.push(a.getEdge(i));
    for (int i = 0; i < b.vertexCount(); i++)
        if (!in_a[b.getEdge(i)])
            sum.push(b.getEdge(i));
    if (sum.size() < 3)
        return false;

    vertices.clear();
    edges.clear();
    // The walk starts at one end of the first edge and keeps taking an unequal edge that touches
    // the current vertex. vertices[i] and edges[i] stay paired: edge i leads from vertex i to the
    // next one.
    int start = graph.getEdge(sum[0]).beg;
    int current = start, previous = -1;
    do
    {
        int next_edge = -1;
        for (int i = 0; i < sum.size() && next_edge < 0; i++)
        {
            const Edge& edge = graph.getEdge(sum[i]);
            if (sum[i] != previous && (edge.beg == current || edge.end == current))
                next_edge = sum[i];
        }
        // A dead end fails. So does a walk that has taken as many edges as the sum holds without
        // closing, which also keeps the loop finite.
        if (next_edge < 0 || edges.size() == sum.size())
            return false;
        vertices.push(current);
        edges.push(next_edge);
        previous = next_edge;
        current = graph.getEdge(next_edge).findOtherEnd(current);
    } while (current != start);
    // A walk that closes early leaves edges over, so the sum was more than one ring and is
    // refused.
    return edges.size() == sum.size();
}

// The first ring and another that shares two or more bonds with it (a
// bridge) make a third ring of the same size without the shared path. When
// the other ring's own path carries more branches than the shared path, the
// third ring is drawn first instead, so that the bare path is the one that
// ends up inside the drawing.
void preferFirstRingOverBridge(MoleculeLayoutGraphSimple& graph, ObjPool<Cycle>& cycles, Array<int>& sorted)
{
    POOLED_LOCAL(Array<char>, in_first);
    POOLED_LOCAL(Array<char>, in_other);
    POOLED_LOCAL(Array<int>, vertices);
    POOLED_LOCAL(Array<int>, edges);
    // Only the best ranked ring can be replaced here. The list must not be empty.
    const Cycle& first = cycles[sorted[0]];
    in_first.clear_resize(graph.edgeEnd());
    in_first.zerofill();
    for (int i = 0; i < first.vertexCount(); i++)
        in_first[first.getEdge(i)] = 1;

    for (int k = 1; k < sorted.size(); k++)
    {
        const Cycle& other = cycles[sorted[k]];
        int n = other.vertexCount();
        int shared = 0;
        for (int i = 0; i < n; i++)
            shared += in_first[other.getEdge(i)];
        // The left side is the size of the third ring, so the test holds only when n is twice the
        // shared count. Two six-membered rings sharing three bonds give 6 + 6 - 6 = 6 and pass;
        // two five-membered rings sharing two give 5 + 5 - 4 = 6 and are skipped.
        if (shared < 2 || first.vertexCount() + n - 2 * shared != first.vertexCount())
            continue;

        // Interior vertices of the shared path have both ring bonds shared,
        // those of the other ring's own path neither.
        int shared_branches = 0, own_branches = 0;
        for (int i = 0; i < n; i++)
        {
            // The bonds on both sides of vertex i decide where it lies. The two end vertices of
            // the shared path have one bond of each kind and count for neither sum.
            bool before = in_first[other.getEdgeC(i - 1)] != 0;
            bool after = in_first[other.getEdge(i)] != 0;
            if (before && after)
                shared_branches += branchesBesidesRing(graph, other.getVertex(i));
            else if (!before && !after)
                own_branches += branchesBesidesRing(graph, other.getVertex(i));
        }
        // On equal counts the ranked ring keeps its place.
        if (own_branches <= shared_branches)
            continue;

        in_other.clear_resize(graph.edgeEnd());
        in_other.zerofill();
        for (int i = 0; i < n; i++)
            in_other[other.getEdge(i)] = 1;
        if (!ringSum(graph, first, other, in_first, in_other, vertices, edges))
            continue;
        // The old first ring is removed only after the new one is added, and neither ring
        // reference is read from here on. The other ring stays in the list, so the old first
        // ring's bonds are still covered by the two that remain.
        int idx = cycles.add(vertices, edges);
        cycles[idx].canonize();
        cycles[idx].calcMorganCode(graph);
        cycles.remove(sorted[0]);
        // The new ring takes the head position without a new sort, so it is drawn first whatever
        // its own rank. Only the first bridge that qualifies is acted on.
        sorted[0] = idx;
        return;
    }
}

} // namespace

// fixed_component is read and written. It comes back as 0 when a fixed component's given drawing
// could not be used, and the caller compares it with its own flag to notice that.
void MoleculeLayoutGraphSimple::_assignRelativeCoordinates(int& fixed_component, const MoleculeLayoutGraph& supergraph)
{
    if (isSingleEdge())
    {
        _assignRelativeSingleEdge(fixed_component, supergraph);
        return;
    }

    // Outer degree is the vertex's degree in the whole graph less its degree in this component: a
    // ring atom with 3 bonds, 2 of them in the ring, gets 1. The ring choice and the buried count
    // both depend on it, so it is set before any drawing starts.
    _outer_degree.clear_resize(vertexEnd());
    for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
        _outer_degree[v] = supergraph.getVertex(getVertexExtIdx(v)).degree() - getVertex(v).degree();

    if (fixed_component)
    {
        for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
            getPos(v) = supergraph.getPos(getVertexExtIdx(v));

        // The enumerator offers rings to _border_cb, and a true result means that one was accepted
        // as the border, so the copied positions stand. Otherwise control falls through to the
        // ring by ring drawing; the pattern lookup is not tried, as it belongs to the other
        // branch.
        CycleEnumerator enumerator(*this);
        enumerator.context = this;
        enumerator.cb_handle_cycle = _border_cb;
        if (enumerator.process())
            return;
        // No ring encloses the given drawing: it is drawn afresh.
        fixed_component = 0;
    }
    else if (_pattern_lookup && _tryToFindPattern(fixed_component))
    {
        // The flag was 0 on entering this branch, so a non-zero value here was set by the lookup.
        // Such a drawing is kept however many substituents it buries.
        if (_pattern_buried == 0 || fixed_component)
            return;
        _drawRingByRingUnlessWorse();
        return;
    }

    _drawRingByRing();
}

// Saves the pattern's drawing, draws the component again in place, and then either keeps the new
// drawing or puts the saved one back.
void MoleculeLayoutGraphSimple::_drawRingByRingUnlessWorse()
{
    // The pattern's drawing puts substituents inside its outline; the ring
    // by ring drawing replaces it only when it buries fewer and draws every
    // edge without crossings.
    POOLED_LOCAL(MoleculeLayoutGraphSimple, pattern_drawing);
    POOLED_LOCAL(Array<int>, mapping);
    POOLED_LOCAL(Array<Vec2f>, pattern_outline);
    // The copy must be taken before the types are reset below. The outline and the first vertex
    // are saved beside it because they are restored separately at the end.
    pattern_drawing.cloneLayoutGraph(*this, &mapping);
    pattern_outline.copy(outline());
    int pattern_first = _first_vertex_idx;
    int pattern_buried = _pattern_buried;

    // Everything goes back to undrawn so that the second drawing starts blank. An edge left with
    // its old type would be passed over by _attachCrossingEdges and still be tested against as if
    // drawn.
    for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
        setVertexType(v, LAYOUT_NOT_DRAWN);
    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
        setEdgeType(e, LAYOUT_NOT_DRAWN);
    // The outline has to be empty at this point, because its presence after the drawing is what
    // tells that crossing edges were needed.
    _outline.reset(nullptr);
    bool clean = true;
    try
    {
        _drawRingByRing();
    }
    catch (MoleculeLayoutGraph::Error&)
    {
        // The ring by ring drawing failed; the pattern's stands.
        clean = false;
    }

    // Without crossings, buried are the atoms off the traced outer contour.
    clean = clean && getOutline() == nullptr;
    // A vertex with any other type, such as one that no ring attachment reached, rules the new
    // drawing out.
    for (int v = vertexBegin(); v != vertexEnd() && clean; v = vertexNext(v))
        clean = getVertexType(v) == LAYOUT_INSIDE || getVertexType(v) == LAYOUT_BORDER;
    // Each pair of edges is tested once, as f starts after e. A code whose last digit is not 1
    // rejects the drawing: 222 or 3 would, for example.
    for (int e = edgeBegin(); e != edgeEnd() && clean; e = edgeNext(e))
        for (int f = edgeNext(e); f != edgeEnd() && clean; f = edgeNext(f))
            clean = _calcIntersection(e, f) % 10 == 1;
    int buried = 0;
    if (clean)
    {
        _buildOutline();
        // The contour holds positions and not vertex numbers, so vertices are matched by distance.
        // The squared limit of 1e-8 means 1e-4 of a bond length.
        const Array<Vec2f>& contour = outline();
        for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
        {
            bool on_contour = false;
            for (int i = 0; i < contour.size() && !on_contour; i++)
                on_contour = Vec2f::distSqr(contour[i], getPos(v)) < 1e-8f;
            // The weight is the number of bonds leaving the component, so an inner atom with two
            // substituents adds 2 and one without adds nothing.
            if (!on_contour)
                buried += _outerDegree(v);
        }
        // This outline served only for counting. Dropping it leaves the component as
        // _drawRingByRing does when nothing crosses.
        _outline.reset(nullptr);
    }
    // On a tie the pattern's drawing wins, so 1 buried against 1 goes on to the restore below.
    if (clean && buried < pattern_buried)
        return;

    // Types and positions come back through the mapping made when the copy was taken, then the
    // outline and first vertex that were saved beside it.
    pattern_drawing.copyLayoutTo(*this, mapping);
    outline().copy(pattern_outline);
    _first_vertex_idx = pattern_first;
}

// The stages run from the tidiest attachment to the most forced, and each works on what the
// earlier ones left in the list. Changing their order changes which rings end up inside, stretched
// or crossing.
void MoleculeLayoutGraphSimple::_drawRingByRing()
{
    POOLED_LOCAL(ObjPool<Cycle>, cycles);
    POOLED_LOCAL(Array<int>, sorted);

    // The component must hold at least one ring, since the head of the list is read without a
    // check. Single edges, which have none, were dealt with in _assignRelativeCoordinates.
    for (int i = 0; i < sssrCount(); i++)
    {
        int idx = cycles.add(sssrEdges(i), *this);
        cycles[idx].canonize();
    }
    for (int i = cycles.begin(); i != cycles.end(); i = cycles.next(i))
    {
        cycles[i].calcMorganCode(*this);
        sorted.push(i);
    }
    // The list holds pool indices and not rings, which is why the pool is passed as the
    // comparison's context.
    sorted.qsort(Cycle::compare_cb, &cycles);
    preferFirstRingOverBridge(*this, cycles, sorted);

    // The ring is drawn before its pool slot is released, because the call works on a reference
    // into the pool.
    _assignFirstCycle(cycles[sorted[0]]);
    cycles.remove(sorted[0]);
    sorted.remove(0, 1);

    // A ring over a drawn bridge goes inside when the bridge carries the
    // substituents; otherwise outside, burying the bridge.
    auto outside = [this](int required_edges) {
        // required_edges is captured by value because the returned function outlives the call that
        // made it. The outside attachment is tried only when the bridge one refuses.
        return [this, required_edges](const Cycle& c) {
            return _attachBridgeInside(c, required_edges) || _attachCycleOutside(c, 1.f, required_edges);
        };
    };
    // After every success the chain starts again with 1. A ring is therefore tried with 2 only
    // when no ring in the list attaches with 1, and with 0 only when both have failed for all of
    // them.
    while (attachFirst(cycles, sorted, outside(1)) || attachFirst(cycles, sorted, outside(2)) ||
           attachFirst(cycles, sorted, outside(0)))
        ;
    // Inside attachments get a single pass at full size, and the rings refused there get one more
    // at 0.75. A ring that neither takes moves on to the stages below.
    attachPass(cycles, sorted, [this](const Cycle& c) { return _attachCycleInside(c, 1.f); });
    attachPass(cycles, sorted, [this](const Cycle& c) { return _attachCycleInside(c, 0.75f); });
    while (attachFirst(cycles, sorted, [this](const Cycle& c) { return _attachCycleOutside(c, 1.5f, 0); }))
        ;
    while (attachFirst(cycles, sorted, [this](const Cycle& c) { return _attachCycleWithIntersections(c, 1.f); }))
        ;

    // Rings that no stage could attach are dropped here. Their undrawn edges can still be drawn by
    // the next step, provided both ends have been placed.
    cycles.clear();
    sorted.clear();

    _attachCrossingEdges();
    // One crossing edge is enough to need the traced outline, so the search stops at the first.
    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
        if (getEdgeType(e) == LAYOUT_CROSSING)
        {
            _buildOutline();
            break;
        }
}

// Both vertices and the edge become border in either case, and fixed_component is left as it came.
// The graph must consist of just these two vertices and their edge.
void MoleculeLayoutGraph::_assignRelativeSingleEdge(int& fixed_component, const MoleculeLayoutGraph& supergraph)
{
    int first = vertexBegin();
    int second = vertexNext(first);
    setVertexType(first, LAYOUT_BORDER);
    setVertexType(second, LAYOUT_BORDER);
    setEdgeType(edgeBegin(), LAYOUT_BORDER);

    if (fixed_component)
    {
        getPos(first) = supergraph.getPos(getVertexExtIdx(first));
        getPos(second) = supergraph.getPos(getVertexExtIdx(second));
    }
    else
    {
        // A unit bond along the y axis; the direction is provisional, as the component has its own
        // frame.
        getPos(first).set(0, 0);
        getPos(second).set(0, 1);
    }
}

// Draws the ring as a regular polygon with unit sides, which the later rings are attached to.
void MoleculeLayoutGraphSimple::_assignFirstCycle(const Cycle& cycle)
{
    int n = cycle.vertexCount();
    for (int i = 0; i < n; i++)
    {
        setVertexType(cycle.getVertex(i), LAYOUT_BORDER);
        setEdgeType(cycle.getEdge(i), LAYOUT_BORDER);
    }
    _first_vertex_idx = cycle.getVertex(0);

    getPos(cycle.getVertex(0)).set(0, 0);
    getPos(cycle.getVertex(1)).set(1, 0);
    // The interior angle of a regular n-gon: for six vertices 4/6 of pi, or 120 degrees; for four,
    // 90 degrees.
    float angle = MATH_PI * (float)(n - 2) / (float)n;
    // Each vertex is the one two places back turned about the one before, so the positions must be
    // filled in ring order. The last round places vertex n - 1, and the closing bond comes out at
    // unit length because the polygon is regular.
    for (int i = 1; i < n - 1; i++)
        getPos(cycle.getVertex(i + 1)).rotateAroundSegmentEnd(getPos(cycle.getVertex(i - 1)), getPos(cycle.getVertex(i)), angle);
}

// Draws the edges that no ring attachment drew although both of their ends have positions, moving
// edges apart where they meet badly.
void MoleculeLayoutGraph::_attachCrossingEdges()
{
    // Shifting an edge moves vertices that other edges share, so edges can
    // push each other back and forth: each edge takes at most this many
    // shifts before it is drawn as it stands.
    const int max_shifts = 100;

    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
    {
        const Edge& edge = getEdge(e);
        // An edge with an undrawn end is left alone, as that end has no position to draw to.
        if (getEdgeType(e) != LAYOUT_NOT_DRAWN || getVertexType(edge.beg) == LAYOUT_NOT_DRAWN ||
            getVertexType(edge.end) == LAYOUT_NOT_DRAWN)
            continue;

        for (int shifts = 0; shifts < max_shifts; shifts++)
        {
            bool shifted = false;
            // The scan stops at the first shift and starts again from the first edge, since moving
            // vertices can spoil pairs that had already passed.
            for (int f = edgeBegin(); f != edgeEnd() && !shifted; f = edgeNext(f))
            {
                if (getEdgeType(f) == LAYOUT_NOT_DRAWN)
                    continue;
                int code = _calcIntersection(e, f);
                // The code decides which edge gives way: for 222 and 223 the one already drawn,
                // for 224, 225, 3 and 4 the new one. With any other code the pair stays as it is.
                if (code == 222 || code == 223)
                {
                    _shiftEdge(f, 0.2f);
                    shifted = true;
                }
                else if (code == 224 || code == 225 || code == 3 || code == 4)
                {
                    _shiftEdge(e, 0.2f);
                    shifted = true;
                }
            }
            if (!shifted)
                break;
        }
        // The type is set only after the loop. Until then the edge counts as undrawn, which keeps
        // the scan from testing it against itself; afterwards later edges are tested against it.
        setEdgeType(e, LAYOUT_CROSSING);
    }
}

namespace
{

// Angle from reference to direction, counter-clockwise, in [0, 2*pi);
// values within 1e-6 of 0 count as 0.
float turnFrom(float reference, const Vec2f& direction)
{
    // With a reference of 270 degrees and a direction of 90 the difference is -180, and adding a
    // full turn gives 180.
    float angle = direction.tiltAngle2() - reference;
    if (angle < 0)
        angle += MATH_2PI;
    // The way back itself should come out as 0 and not as a tiny positive angle, so that the
    // strict comparison in _buildOutline never picks it.
    if (fabsf(angle) < 1e-6f)
        angle = 0;
    return angle;
}

} // namespace

// Walks clockwise round the drawing with the outside on its left and collects the corners passed:
// vertices, and the points where edges cross.
void MoleculeLayoutGraph::_buildOutline()
{
    const int max_steps = 10000;

    // The lowest vertex is sure to lie on the outer contour. No neighbour is below it, so measured
    // from the x axis their angles run from 0 to 180 degrees and the largest belongs to the
    // outermost edge; of 0 and 120 degrees the walk takes 120.
    int start = vertexBegin();
    for (int v = vertexNext(start); v != vertexEnd(); v = vertexNext(v))
        if (getPos(v).y < getPos(start).y)
            start = v;

    Array<Vec2f>& points = outline();
    points.clear();

    int current = start;
    int arrival_edge = -1; // the edge by which the walk reached current
    for (int step = 0; step < max_steps; step++)
    {
        // The size test lets the first round through, when the walk stands on the start without
        // having moved.
        if (current == start && points.size() > 0)
            break;

        float reference = 0;
        if (current != start)
        {
            // The way back is taken from the arrival edge's far end. The walk may have joined that
            // edge at a crossing, but the edge is straight, so the direction is the same.
            Vec2f back;
            back.diff(getPos(getEdge(arrival_edge).findOtherEnd(current)), getPos(current));
            reference = back.tiltAngle2();
        }
        points.push(getPos(current));

        // The neighbour turned farthest counter-clockwise from the way back.
        const Vertex& vertex = getVertex(current);
        int next = -1, next_edge = -1;
        float best = 0;
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            Vec2f direction;
            direction.diff(getPos(vertex.neiVertex(i)), getPos(current));
            float angle = turnFrom(reference, direction);
            if (angle > best)
            {
                best = angle;
                next = vertex.neiVertex(i);
                next_edge = vertex.neiEdge(i);
            }
        }
        // No neighbour lies at a positive angle from the way back, so the walk ends with the
        // corners it has.
        if (next < 0)
            break;

        // Follow the edge, turning onto the edges that cross it.
        Vec2f from = getPos(current);
        // These three change as the walk turns at crossings: the edge being followed, the edge it
        // was entered from, and the vertex it heads for.
        int followed = next_edge;
        int entered_from = arrival_edge;
        int target = next;
        while (step < max_steps)
        {
            int crossing_edge = -1;
            float nearest = 0;
            Vec2f crossing;
            for (int g = edgeBegin(); g != edgeEnd(); g = edgeNext(g))
            {
                // Both of these edges pass through the current point and would be reported as
                // crossing there.
                if (g == followed || g == entered_from)
                    continue;
                const Edge& other = getEdge(g);
                Vec2f p;
                if (!Vec2f::intersection(from, getPos(target), getPos(other.beg), getPos(other.end), p))
                    continue;
                float d = Vec2f::dist(from, p);
                // The nearest crossing is the one the walk meets first. Hits within 1e-4 of the
                // current point are the corner it already stands on.
                if (d > 1e-4f && (crossing_edge < 0 || d < nearest))
                {
                    crossing_edge = g;
                    nearest = d;
                    crossing = p;
                }
            }
            if (crossing_edge < 0)
                break;

            // Crossings count towards the same limit as vertices, so the two nested loops cannot
            // run on without end.
            step++;
            // Several edges crossing at one place would otherwise add the same corner repeatedly.
            if (Vec2f::dist(points.top(), crossing) > 1e-6f)
                points.push(crossing);

            const Edge& other = getEdge(crossing_edge);
            Vec2f back, to_beg, to_end;
            back.diff(from, crossing);
            to_beg.diff(getPos(other.beg), crossing);
            to_end.diff(getPos(other.end), crossing);
            float reference_here = back.tiltAngle2();
            // The crossed edge can be followed both ways. The end turned farther counter-clockwise
            // from the way back keeps the walk on the outside, by the same rule as at a vertex.
            target = turnFrom(reference_here, to_beg) > turnFrom(reference_here, to_end) ? other.beg : other.end;

            entered_from = followed;
            followed = crossing_edge;
            from = crossing;
        }

        // After a turn at a crossing this is not the edge chosen at the vertex but the last one
        // followed, which is the one that ends at target.
        arrival_edge = followed;
        current = target;
    }
}

} // namespace tarvic

// ---- drawing a connected graph from its biconnected components ----

namespace tarvic
{

namespace
{

// Vertices without the ring flag first, then by ascending Morgan code.
int _vertex_cmp(int& a, int& b, void* context)
{
    // _growDrawing takes vertices from the end of the list sorted this way, so there the order
    // works in reverse: ring vertices come first, those with the highest codes ahead.
    const MoleculeLayoutGraph& graph = *static_cast<const MoleculeLayoutGraph*>(context);
    const LayoutVertex& va = graph.getLayoutVertex(a);
    const LayoutVertex& vb = graph.getLayoutVertex(b);
    if (va.is_cyclic != vb.is_cyclic)
        return va.is_cyclic ? 1 : -1;
    if (va.morgan_code != vb.morgan_code)
        return va.morgan_code < vb.morgan_code ? -1 : 1;
    return 0;
}

int countDrawn(const MoleculeLayoutGraph& graph)
{
    // _growDrawing compares this count before and after a pass to tell whether the pass made
    // progress.
    int drawn = 0;
    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        if (graph.getVertexType(v) != LAYOUT_NOT_DRAWN)
            drawn++;
    return drawn;
}

bool hasDrawnEdge(const MoleculeLayoutGraph& graph, int v)
{
    // Both the neighbour and the bond to it must be drawn; two placed vertices with an undrawn
    // bond between them do not count.
    const Vertex& vertex = graph.getVertex(v);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        if (graph.getVertexType(vertex.neiVertex(i)) != LAYOUT_NOT_DRAWN && graph.getEdgeType(vertex.neiEdge(i)) != LAYOUT_NOT_DRAWN)
            return true;
    return false;
}

} // namespace

void MoleculeLayoutGraphSimple::_assignAbsoluteCoordinates(float /*bond_length*/)
{
    // The graph is split into components, each is drawn in its own frame, one or the fixed ones
    // are copied in as the seed, and the drawing grows from there. The calls at the end must keep
    // their order, because each uses what the one before it set.
    BiconnectedDecomposer decomposer(*this);
    int n_comp = decomposer.decompose();

    POOLED_LOCAL(Array<int>, fixed_components);
    POOLED_LOCAL(Array<int>, bc_tree);
    POOLED_LOCAL(Array<int>, component_bonds);
    fixed_components.clear_resize(n_comp);
    fixed_components.zerofill();

    // The components reach the molecule's bonds through this graph's edges.
    component_bonds.clear_resize(edgeEnd());
    // Edge numbers may have gaps, so the array runs to edgeEnd() and the unused slots keep the
    // fill value.
    component_bonds.fffill();
    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
        component_bonds[e] = _edgeBond(e);

    PtrArray<MoleculeLayoutGraph> components;
    // The counter is static and keeps its value between calls, so many small graphs on one thread
    // add up to a poll as well.
    static thread_local int work = 0;
    for (int i = 0; i < n_comp; i++)
    {
        // Each component is cut out over the whole graph, and a chain has
        // one per bond: the cuts poll about every 65,000 vertices.
        pollCancellation(work, vertexEnd(), 1 << 16, "molecule layout");
        Filter filter;
        decomposer.getComponent(i, filter);
        MoleculeLayoutGraph* component = getInstance();
        // The component joins the array before it is filled, so the array already holds it if a
        // later call throws.
        components.add(component);
        component->makeLayoutSubgraph(*this, filter);
        if (_molecule != nullptr)
            component->setMolecule(_molecule, component_bonds.ptr());
    }

    // Indexed by vertex: the entry is the number of a component, or -1 when the vertex has none,
    // which _growDrawing checks before using it.
    bc_tree.clear_resize(vertexEnd());
    _makeComponentsTree(decomposer, components, bc_tree);

    _findFixedComponents(decomposer, fixed_components, components);
    bool all_trivial = _assignComponentsRelativeCoordinates(components, fixed_components, decomposer);
    _findFirstVertexIdx(n_comp, fixed_components, components, all_trivial);
    _growDrawing(decomposer, components, bc_tree);
}

// Each pass lists the drawn vertices that still have undrawn neighbours and places those
// neighbours. The seed must have been copied in beforehand, since a vertex needs drawn
// surroundings to be listed.
void MoleculeLayoutGraphSimple::_growDrawing(BiconnectedDecomposer& decomposer, PtrArray<MoleculeLayoutGraph>& components,
                                             Array<int>& bc_tree)
{
    POOLED_LOCAL(Array<int>, assigned_list);
    POOLED_LOCAL(Array<int>, adjacent_list);

    // A pass that draws nothing would repeat for ever (a ring vertex that no
    // ring attachment drew); the next pass then places every undrawn
    // neighbour as a hanging one, and when that draws nothing either the
    // drawing is finished as it stands.
    bool hang_all = false;
    while (true)
    {
        // Each pass walks the whole drawing, and a long chain takes a pass
        // per bond: the layout's own handler and the session's end it.
        for (CancellationHandler* handler : {cancellation, getCancellationHandler()})
            if (handler != nullptr && handler->isCancelled())
                throw Error("Molecule layout has been cancelled: %s", handler->cancelledRequestMessage());

        // A false result means that no drawn vertex has an undrawn neighbour left. The coordinates
        // have then already been refined, so there is nothing more to do here.
        if (!_prepareAssignedList(assigned_list, decomposer, components, bc_tree))
            return;

        int drawn_before = countDrawn(*this);
        static thread_local int work = 0;
        while (assigned_list.size() > 0)
        {
            // A vertex's step may order and place its neighbours over the
            // whole drawing: the steps poll about every 65,000 vertices.
            pollCancellation(work, vertexEnd(), 1 << 16, "molecule layout");
            int v = assigned_list.pop();
            // The neighbours are collected afresh, because an earlier vertex of the same pass may
            // have drawn some of them.
            adjacent_list.clear();
            const Vertex& vertex = getVertex(v);
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
                if (getVertexType(vertex.neiVertex(i)) == LAYOUT_NOT_DRAWN)
                    adjacent_list.push(vertex.neiVertex(i));
            // The vertex had an undrawn neighbour when the list was made, so this pass has drawn
            // something and the list is out of date. The next pass builds a new one, and the
            // progress test below cannot mistake this for a standstill.
            if (adjacent_list.size() == 0)
                break;

            bool dangling = true;
            // The vertex counts as dangling only when its incoming components and its bc_tree
            // component are all single edges. One ring system among them sends it to the
            // attachment layout.
            if (decomposer.getIncomingCount(v) > 0)
            {
                const Array<int>& incoming = decomposer.getIncomingComponents(v);
                for (int i = 0; i < incoming.size() && dangling; i++)
                    dangling = components[incoming[i]]->isSingleEdge();
            }
            if (dangling && bc_tree[v] != -1)
                dangling = components[bc_tree[v]]->isSingleEdge();

            if (dangling || hang_all)
            {
                // With no drawn bond at the vertex its neighbours are not placed in this pass; it
                // is listed again in the next one if they are still undrawn.
                if (!hasDrawnEdge(*this, v))
                    continue;
                adjacent_list.qsort(_vertex_cmp, this);
                _attachDandlingVertices(v, adjacent_list);
            }
            else
            {
                AttachmentLayoutSimple attachment(decomposer, components, bc_tree, *this, v);
                LayoutChooser chooser(attachment);
                chooser.perform();
                attachment.markDrawnVertices();
            }
        }

        // Progress returns the loop to normal placing. The first pass without any switches
        // hang_all on, and a second one in a row ends the drawing.
        if (countDrawn(*this) != drawn_before)
            hang_all = false;
        else if (!hang_all)
            hang_all = true;
        else
        {
            // The same closing steps as in _prepareAssignedList, taken here because some vertices
            // remain undrawn and that exit would not be reached.
            for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
                if (getVertexType(v) == LAYOUT_TEMP_BORDER)
                    setVertexType(v, LAYOUT_BORDER);
            _refineCoordinates(decomposer, components, bc_tree);
            return;
        }
    }
}

// Narrows the fixed vertices to those of wholly fixed components, and then to one connected piece
// of them, keeping _fixed_vertices, _n_fixed and fixed_components in step.
void MoleculeLayoutGraph::_findFixedComponents(BiconnectedDecomposer& decomposer, Array<int>& fixed_components,
                                               PtrArray<MoleculeLayoutGraph>& components)
{
    if (_n_fixed == 0)
        return;

    for (int i = 0; i < components.size(); i++)
    {
        Filter filter;
        decomposer.getComponent(i, filter);
        int fixed = 0, total = 0;
        for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
            if (filter.valid(v))
            {
                total++;
                if (_fixed_vertices[v])
                    fixed++;
            }
        // A six-membered ring with five fixed vertices is not fixed, and is drawn like any free
        // component.
        if (fixed == total)
            fixed_components[i] = 1;
    }

    // The marks are rebuilt from the components. A fixed vertex in a partly fixed ring loses its
    // mark unless a wholly fixed component shares it.
    _fixed_vertices.zerofill();
    _n_fixed = 0;
    for (int i = 0; i < components.size(); i++)
        if (fixed_components[i])
        {
            MoleculeLayoutGraph& component = *components[i];
            for (int v = component.vertexBegin(); v != component.vertexEnd(); v = component.vertexNext(v))
                _fixed_vertices[component.getVertexExtIdx(v)] = 1;
        }

    Graph fixed_graph;
    POOLED_LOCAL(Array<int>, sub_to_graph);
    POOLED_LOCAL(Array<int>, graph_to_sub);
    Filter marked(_fixed_vertices.ptr(), Filter::EQ, 1);
    fixed_graph.makeSubgraph(*this, marked, &sub_to_graph, &graph_to_sub);

    // The count comes from the subgraph and not from the components, so a vertex shared by two of
    // them is counted once.
    if (Graph::isConnected(fixed_graph))
    {
        _n_fixed = fixed_graph.vertexCount();
        return;
    }

    // Only the largest connected piece stays fixed (the first on ties).
    int pieces = fixed_graph.countComponents();
    int largest = 0;
    for (int c = 1; c < pieces; c++)
        if (fixed_graph.countComponentVertices(c) > fixed_graph.countComponentVertices(largest))
            largest = c;
    const Array<int>& piece_of = fixed_graph.getDecomposition();

    _fixed_vertices.zerofill();
    _n_fixed = 0;
    // The pieces are numbered over the subgraph's vertices, so the marks have to be carried back
    // through sub_to_graph.
    for (int s = fixed_graph.vertexBegin(); s != fixed_graph.vertexEnd(); s = fixed_graph.vertexNext(s))
        if (piece_of[s] == largest)
        {
            _fixed_vertices[sub_to_graph[s]] = 1;
            _n_fixed++;
        }

    for (int i = 0; i < components.size(); i++)
    {
        if (!fixed_components[i])
            continue;
        MoleculeLayoutGraph& component = *components[i];
        // One vertex is enough to place the whole component: it is connected, so all of it lies in
        // the same piece.
        int first = graph_to_sub[component.getVertexExtIdx(component.vertexBegin())];
        if (first < 0 || piece_of[first] != largest)
            fixed_components[i] = 0;
    }
}

bool MoleculeLayoutGraph::_assignComponentsRelativeCoordinates(PtrArray<MoleculeLayoutGraph>& components,
                                                               Array<int>& fixed_components, BiconnectedDecomposer& /*decomposer*/)
{
    bool all_trivial = true;
    for (int i = 0; i < components.size(); i++)
    {
        MoleculeLayoutGraph& component = *components[i];
        component.max_iterations = max_iterations;
        component.orientation = orientation;

        // The sum uses this graph's codes, not the component's own. _findFirstVertexIdx ranks the
        // ring components by it.
        component._total_morgan_code = 0;
        for (int v = component.vertexBegin(); v != component.vertexEnd(); v = component.vertexNext(v))
            component._total_morgan_code += getLayoutVertex(component.getVertexExtIdx(v)).morgan_code;

        if (!component.isSingleEdge())
        {
            all_trivial = false;
            for (int v = component.vertexBegin(); v != component.vertexEnd(); v = component.vertexNext(v))
            {
                // The flags are set on both graphs. The ordering of vertices in this graph reads
                // them, so they must be set before the drawing grows.
                component.setVertexCyclic(v, true);
                setVertexCyclic(component.getVertexExtIdx(v), true);
            }
            for (int e = component.edgeBegin(); e != component.edgeEnd(); e = component.edgeNext(e))
            {
                component.setEdgeCyclic(e, true);
                setEdgeCyclic(component.getEdgeExtIdx(e), true);
            }
        }

        // The call may change its argument, so it gets a copy and the two values can be compared
        // afterwards. A flag that a pattern lookup turns on is not written back.
        int fixed = fixed_components[i];
        component._assignRelativeCoordinates(fixed, *this);
        if (fixed == 0 && fixed_components[i] != 0)
        {
            // Its given drawing has no usable border: it is free now.
            fixed_components[i] = 0;
            // All marks are cleared and set again from the components that are still fixed.
            // Clearing only this one's vertices would also unmark those it shares with a fixed
            // neighbour.
            _clearFixedVertices();
            for (int j = 0; j < components.size(); j++)
            {
                if (!fixed_components[j])
                    continue;
                MoleculeLayoutGraph& other = *components[j];
                for (int v = other.vertexBegin(); v != other.vertexEnd(); v = other.vertexNext(v))
                    _markFixedVertex(other.getVertexExtIdx(v));
            }
        }
    }
    return all_trivial;
}

// Puts the first piece on the page for _growDrawing to extend: one bond when there are no rings,
// else the ring component with the highest total code, else all the fixed components.
void MoleculeLayoutGraph::_findFirstVertexIdx(int n_comp, Array<int>& fixed_components, PtrArray<MoleculeLayoutGraph>& components,
                                              bool all_trivial)
{
    if (_n_fixed < 1 && all_trivial)
    {
        int s = vertexBegin();
        for (int v = vertexNext(s); v != vertexEnd(); v = vertexNext(v))
            if (getLayoutVertex(v).morgan_code > getLayoutVertex(s).morgan_code)
                s = v;
        // The seed bond runs to the neighbour with the highest code, the first one on ties. The
        // vertex must have at least one neighbour.
        const Vertex& vertex = getVertex(s);
        int t = -1, t_edge = -1;
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            if (t < 0 || getLayoutVertex(vertex.neiVertex(i)).morgan_code > getLayoutVertex(t).morgan_code)
            {
                t = vertex.neiVertex(i);
                t_edge = vertex.neiEdge(i);
            }
        _first_vertex_idx = s;
        setVertexType(s, LAYOUT_BORDER);
        getPos(s).set(0, 0);
        setVertexType(t, LAYOUT_BORDER);
        getPos(t).set(1, 0);
        setEdgeType(t_edge, LAYOUT_BORDER);
        return;
    }

    if (_n_fixed < 1)
    {
        int chosen = -1;
        for (int i = 0; i < n_comp; i++)
            if (!components[i]->isSingleEdge() &&
                (chosen < 0 || components[i]->getTotalMorganCode() > components[chosen]->getTotalMorganCode()))
                chosen = i;
        if (chosen < 0)
            throw Error("Internal error: cannot find nontrivial component");
        MoleculeLayoutGraph& component = *components[chosen];
        _copyLayout(component);
        // The component numbers its vertices on its own, so its first vertex is translated to this
        // graph's numbering.
        _first_vertex_idx = component.getVertexExtIdx(component.getFirstVertexIdx());
        return;
    }

    // Fixed components all took their positions from this graph, so they share one frame and can
    // be copied side by side. The last of them supplies the first vertex.
    int last_fixed = -1;
    for (int i = 0; i < n_comp; i++)
        if (fixed_components[i])
        {
            _copyLayout(*components[i]);
            last_fixed = i;
        }
    if (last_fixed < 0)
        throw Error("Internal error: cannot find a fixed component with fixed vertices");
    MoleculeLayoutGraph& component = *components[last_fixed];
    _first_vertex_idx = component.getVertexExtIdx(component.vertexBegin());
}

bool MoleculeLayoutGraph::_prepareAssignedList(Array<int>& assigned_list, BiconnectedDecomposer& decomposer,
                                               PtrArray<MoleculeLayoutGraph>& components, Array<int>& bc_tree)
{
    assigned_list.clear();
    for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
    {
        // Only the edge of the drawing is wanted: drawn vertices with at least one undrawn
        // neighbour, each listed once.
        if (getVertexType(v) == LAYOUT_NOT_DRAWN)
            continue;
        const Vertex& vertex = getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            if (getVertexType(vertex.neiVertex(i)) == LAYOUT_NOT_DRAWN)
            {
                assigned_list.push(v);
                break;
            }
    }

    if (assigned_list.size() > 0)
    {
        assigned_list.qsort(_vertex_cmp, this);
        return true;
    }

    // Nothing is left to extend, so the temporary border marks become final before the coordinates
    // are refined.
    for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
        if (getVertexType(v) == LAYOUT_TEMP_BORDER)
            setVertexType(v, LAYOUT_BORDER);
    _refineCoordinates(decomposer, components, bc_tree);
    return false;
}

void MoleculeLayoutGraph::_copyLayout(MoleculeLayoutGraph& component)
{
    for (int v = component.vertexBegin(); v != component.vertexEnd(); v = component.vertexNext(v))
    {
        int ext = component.getVertexExtIdx(v);
        // Positions are copied without turning or moving them. That suits the first component, or
        // fixed ones, but not a component that has to fit onto a drawing already there.
        getPos(ext) = component.getPos(v);
        setVertexType(ext, component.getVertexType(v));
    }
    for (int e = component.edgeBegin(); e != component.edgeEnd(); e = component.edgeNext(e))
        setEdgeType(component.getEdgeExtIdx(e), component.getEdgeType(e));
}

// ---- final coordinates ----

void MoleculeLayoutGraph::_getAnchor(int& v, int& w1, int& w2) const
{
    // Chooses the vertices by which the drawing is laid over the source layout: v with the highest
    // code, then its two best neighbours. w2 stays -1 when there is no second neighbour, and the
    // caller tests for that.
    w2 = -1;
    if (vertexCount() == 1)
    {
        // With a single vertex both names mean the same one, so there is no direction to take from
        // them.
        v = w1 = vertexBegin();
        return;
    }
    if (vertexCount() == 2)
    {
        int a = vertexBegin(), b = vertexNext(a);
        if (getLayoutVertex(b).morgan_code > getLayoutVertex(a).morgan_code)
        {
            v = b;
            w1 = a;
        }
        else
        {
            v = a;
            w1 = b;
        }
        return;
    }

    v = vertexBegin();
    for (int u = vertexNext(v); u != vertexEnd(); u = vertexNext(u))
        if (getLayoutVertex(u).morgan_code > getLayoutVertex(v).morgan_code)
            v = u;

    const Vertex& vertex = getVertex(v);
    w1 = -1;
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        if (w1 < 0 || getLayoutVertex(vertex.neiVertex(i)).morgan_code > getLayoutVertex(w1).morgan_code)
            w1 = vertex.neiVertex(i);
    if (vertex.degree() < 2)
        return;
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int u = vertex.neiVertex(i);
        if (u != w1 && (w2 < 0 || getLayoutVertex(u).morgan_code > getLayoutVertex(w2).morgan_code))
            w2 = u;
    }
}

namespace
{

// Positive when the point lies on the same side of the anchor line in the
// source layout and in the drawing, negative on opposite sides.
float sideProduct(const Vec2f& a, const Vec2f& d, const Vec2f& source, const Vec2f& drawn)
{
    // For a nearly vertical line the side is simply left or right, and for a nearly horizontal one
    // above or below. With a line along x, a source point at y = 1 and a drawn one at y = -1 give
    // -1.
    if (fabsf(d.x) < 0.001f)
        return (source.x - a.x) * (drawn.x - a.x);
    if (fabsf(d.y) < 0.001f)
        return (source.y - a.y) * (drawn.y - a.y);
    // Each factor is a cross product whose sign tells the side. For a at the origin and d = (1,
    // 1), the source (1, 0) gives 1 and the drawn (0, 1) gives -1, so the product is -1.
    return (d.y * (source.x - a.x) - d.x * (source.y - a.y)) * (d.y * (drawn.x - a.x) - d.x * (drawn.y - a.y));
}

} // namespace

void MoleculeLayoutGraph::_assignFinalCoordinates(float bond_length, const Array<Vec2f>& src_layout)
{
    // Fixed vertices tie the drawing to the given frame, so it is only scaled from unit bonds;
    // turning, moving or mirroring would take them out of it.
    if (_n_fixed > 0)
    {
        for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
            getPos(v).scale(bond_length);
        return;
    }
    if (vertexCount() == 1)
    {
        getPos(vertexBegin()).set(0, 0);
        return;
    }

    if (_molecule != nullptr)
    {
        if (_molecule->countRSites() > 1)
        {
            // The R-site allowing only R-group 1 goes to the top left.
            POOLED_LOCAL(Array<int>, allowed);
            bool have_r1 = false;
            Vec2f r1;
            // A start value below ordinary unit-bond coordinates: if no other R-site is found, the
            // vertical flip is normally not called for.
            float highest_other = -1000;
            float sum_x = 0;
            for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
            {
                const Vec2f& p = getPos(v);
                sum_x += p.x;
                int atom = _vertexAtom(v);
                if (!_molecule->isRSite(atom))
                    continue;
                _molecule->getAllowedRGroups(atom, allowed);
                if (allowed.size() == 1 && allowed[0] == 1)
                {
                    r1 = p;
                    have_r1 = true;
                }
                else if (p.y > highest_other)
                    highest_other = p.y;
            }
            // The mean is taken over all vertices, not only the R-sites.
            float mean_x = sum_x / (float)vertexCount();
            if (have_r1)
            {
                // Both decisions use the copied position and are made before the loop changes
                // anything. With the site at y = 0 and another at y = 2, negating gives 0 and -2,
                // so the site is on top.
                bool negate_y = highest_other > r1.y;
                bool negate_x = r1.x > mean_x;
                for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
                {
                    if (negate_y)
                        getPos(v).y = -getPos(v).y;
                    if (negate_x)
                        getPos(v).x = -getPos(v).x;
                }
            }
        }
        else
        {
            int last = vertexBegin();
            for (int v = vertexNext(last); v != vertexEnd(); v = vertexNext(v))
                last = v;
            // The first vertex ends up no higher than the last: heights 2 and 0 become -2 and 0.
            // This lasts where the source layout gives no direction; otherwise the turn and
            // mirroring below can change it again.
            if (getPos(vertexBegin()).y - getPos(last).y > 1e-4f)
                for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
                    getPos(v).y = -getPos(v).y;
        }
    }

    int a, b, c;
    _getAnchor(a, b, c);
    Vec2f s_dir, n_dir;
    s_dir.diff(src_layout[b], src_layout[a]);
    n_dir.diff(getPos(b), getPos(a));
    // A drawn anchor bond of almost no length has no usable direction, and the scale below divides
    // by its length.
    if (n_dir.length() < 1e-4f)
        throw Error("too small edge");

    // A copy, because the loops overwrite the position of this vertex along with the others.
    const Vec2f origin = getPos(a);
    // The source places both anchor vertices at the same spot, so there is no direction to follow.
    // The drawing keeps its own turn and is only scaled and moved onto the anchor.
    if (s_dir.length() < 0.001f)
    {
        for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
        {
            Vec2f p;
            p.diff(getPos(v), origin);
            p.scale(bond_length);
            p.add(src_layout[a]);
            getPos(v) = p;
        }
        return;
    }

    float s_length = s_dir.length();
    // The source bond's length is kept if it is between half and twice the wanted one. With a bond
    // length of 1.6 and a drawn bond of 1, a source bond of 1.5 gives a scale of 1.5, while one of
    // 5 is over 3.2 and gives 1.6.
    float scale = (bond_length / 2 <= s_length && s_length <= 2 * bond_length) ? s_length / n_dir.length() : bond_length;
    float s_angle = s_dir.tiltAngle();
    float rotation = s_angle - n_dir.tiltAngle();
    for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
    {
        // The anchor vertex is moved to the origin first, so that turning and scaling leave it in
        // place and it lands exactly on its source position.
        Vec2f p;
        p.diff(getPos(v), origin);
        p.rotate(rotation);
        p.scale(scale);
        p.add(src_layout[a]);
        getPos(v) = p;
    }

    // Two vertices lie on the anchor line itself, so mirroring would change nothing.
    if (vertexCount() < 3)
        return;

    // Mirror the drawing when it lies the other way round across the anchor
    // line than the source layout.
    const Vec2f anchor = getPos(a);
    Vec2f d;
    d.diff(getPos(b), anchor);
    bool reflect = false;
    float t = 0;
    // The second neighbour is the preferred witness of the side. If there is none, or its product
    // is too near 0 to tell, the first vertex that gives a clear sign decides.
    if (c >= 0)
        t = sideProduct(anchor, d, src_layout[c], getPos(c));
    if (c >= 0 && fabsf(t) > 0.001f)
        reflect = t < -0.001f;
    else
    {
        for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
        {
            t = sideProduct(anchor, d, src_layout[v], getPos(v));
            if (fabsf(t) > 0.001f)
            {
                reflect = t < 0;
                break;
            }
        }
    }
    // If every vertex is too close to the line in either layout, no side can be told and the
    // drawing stays as it is.
    if (!reflect)
        return;
    for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
    {
        Vec2f p;
        p.diff(getPos(v), anchor);
        // Turning by -s_angle lays the anchor line along the x axis, where mirroring is a change
        // of sign in y, and the second turn brings it back. Both anchor vertices keep their
        // places. The angle fits because the drawing was turned to it above.
        p.rotate(-s_angle);
        p.y = -p.y;
        p.rotate(s_angle);
        p.add(anchor);
        getPos(v) = p;
    }
}

} // namespace tarvic
