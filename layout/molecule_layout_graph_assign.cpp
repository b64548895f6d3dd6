// Drawing one biconnected component in its own frame with unit bonds: a
// single edge, a fixed component by its enclosing ring, a compiled pattern,
// or ring by ring from the ranked smallest rings; then the crossing edges
// and the outline.
#include <cmath>

#include "base/pool.h"
#include "base/reusable_variables_pool.h"
#include "graph/cycle_enumerator.h"
#include "layout/molecule_layout_graph.h"

namespace tarvic
{

using Cycle = MoleculeLayoutGraph::Cycle;

void MoleculeLayoutGraphSimple::layout(BaseMolecule& /*molecule*/, float /*bond_length*/, const Filter* /*filter*/,
                                       bool /*respect_existing*/)
{
    throw Error("molecule layout is not available yet");
}

void MoleculeLayoutGraphSimple::_assignAbsoluteCoordinates(float /*bond_length*/)
{
    throw Error("molecule layout is not available yet");
}

namespace
{

// Attaches the first ring of the list for which attach succeeds, removing
// it from the pool and the list; false when none does.
template <typename Attach>
bool attachFirst(ObjPool<Cycle>& cycles, Array<int>& sorted, Attach attach)
{
    for (int i = 0; i < sorted.size(); i++)
        if (attach(cycles[sorted[i]]))
        {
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

} // namespace

void MoleculeLayoutGraphSimple::_assignRelativeCoordinates(int& fixed_component, const MoleculeLayoutGraph& supergraph)
{
    if (isSingleEdge())
    {
        _assignRelativeSingleEdge(fixed_component, supergraph);
        return;
    }

    if (fixed_component)
    {
        for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
            getPos(v) = supergraph.getPos(getVertexExtIdx(v));

        CycleEnumerator enumerator(*this);
        enumerator.context = this;
        enumerator.cb_handle_cycle = _border_cb;
        if (enumerator.process())
            return;
        // No ring encloses the given drawing: it is drawn afresh.
        fixed_component = 0;
    }
    else if (_pattern_lookup && _tryToFindPattern(fixed_component))
        return;

    POOLED_LOCAL(ObjPool<Cycle>, cycles);
    POOLED_LOCAL(Array<int>, sorted);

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
    sorted.qsort(Cycle::compare_cb, &cycles);

    _assignFirstCycle(cycles[sorted[0]]);
    cycles.remove(sorted[0]);
    sorted.remove(0, 1);

    while (attachFirst(cycles, sorted, [this](const Cycle& c) { return _attachCycleOutside(c, 1.f, 1); }) ||
           attachFirst(cycles, sorted, [this](const Cycle& c) { return _attachCycleOutside(c, 1.f, 2); }) ||
           attachFirst(cycles, sorted, [this](const Cycle& c) { return _attachCycleOutside(c, 1.f, 0); }))
        ;
    attachPass(cycles, sorted, [this](const Cycle& c) { return _attachCycleInside(c, 1.f); });
    attachPass(cycles, sorted, [this](const Cycle& c) { return _attachCycleInside(c, 0.75f); });
    while (attachFirst(cycles, sorted, [this](const Cycle& c) { return _attachCycleOutside(c, 1.5f, 0); }))
        ;
    while (attachFirst(cycles, sorted, [this](const Cycle& c) { return _attachCycleWithIntersections(c, 1.f); }))
        ;

    cycles.clear();
    sorted.clear();

    _attachCrossingEdges();
    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
        if (getEdgeType(e) == LAYOUT_CROSSING)
        {
            _buildOutline();
            break;
        }
}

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
        getPos(first).set(0, 0);
        getPos(second).set(0, 1);
    }
}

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
    float angle = MATH_PI * (float)(n - 2) / (float)n;
    for (int i = 1; i < n - 1; i++)
        getPos(cycle.getVertex(i + 1)).rotateAroundSegmentEnd(getPos(cycle.getVertex(i - 1)), getPos(cycle.getVertex(i)), angle);
}

void MoleculeLayoutGraph::_attachCrossingEdges()
{
    // Shifting an edge moves vertices that other edges share, so edges can
    // push each other back and forth: each edge takes at most this many
    // shifts before it is drawn as it stands.
    const int max_shifts = 100;

    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
    {
        const Edge& edge = getEdge(e);
        if (getEdgeType(e) != LAYOUT_NOT_DRAWN || getVertexType(edge.beg) == LAYOUT_NOT_DRAWN ||
            getVertexType(edge.end) == LAYOUT_NOT_DRAWN)
            continue;

        for (int shifts = 0; shifts < max_shifts; shifts++)
        {
            bool shifted = false;
            for (int f = edgeBegin(); f != edgeEnd() && !shifted; f = edgeNext(f))
            {
                if (getEdgeType(f) == LAYOUT_NOT_DRAWN)
                    continue;
                int code = _calcIntersection(e, f);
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
        setEdgeType(e, LAYOUT_CROSSING);
    }
}

namespace
{

// Angle from reference to direction, counter-clockwise, in [0, 2*pi);
// values within 1e-6 of 0 count as 0.
float turnFrom(float reference, const Vec2f& direction)
{
    float angle = direction.tiltAngle2() - reference;
    if (angle < 0)
        angle += MATH_2PI;
    if (fabsf(angle) < 1e-6f)
        angle = 0;
    return angle;
}

} // namespace

void MoleculeLayoutGraph::_buildOutline()
{
    const int max_steps = 10000;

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
        if (current == start && points.size() > 0)
            break;

        float reference = 0;
        if (current != start)
        {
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
        if (next < 0)
            break;

        // Follow the edge, turning onto the edges that cross it.
        Vec2f from = getPos(current);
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
                if (g == followed || g == entered_from)
                    continue;
                const Edge& other = getEdge(g);
                Vec2f p;
                if (!Vec2f::intersection(from, getPos(target), getPos(other.beg), getPos(other.end), p))
                    continue;
                float d = Vec2f::dist(from, p);
                if (d > 1e-4f && (crossing_edge < 0 || d < nearest))
                {
                    crossing_edge = g;
                    nearest = d;
                    crossing = p;
                }
            }
            if (crossing_edge < 0)
                break;

            step++;
            if (Vec2f::dist(points.top(), crossing) > 1e-6f)
                points.push(crossing);

            const Edge& other = getEdge(crossing_edge);
            Vec2f back, to_beg, to_end;
            back.diff(from, crossing);
            to_beg.diff(getPos(other.beg), crossing);
            to_end.diff(getPos(other.end), crossing);
            float reference_here = back.tiltAngle2();
            target = turnFrom(reference_here, to_beg) > turnFrom(reference_here, to_end) ? other.beg : other.end;

            entered_from = followed;
            followed = crossing_edge;
            from = crossing;
        }

        arrival_edge = followed;
        current = target;
    }
}

} // namespace tarvic
