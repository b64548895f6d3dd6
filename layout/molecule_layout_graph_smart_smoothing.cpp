// Segment smoothing of a drawn cycle of the smart layout graph: the cycle cut
// into rigid segments between rotation points, their target angles from the
// lattice drawing, overlapping atoms pulled apart, and the rotation points
// relaxed by the cycle optimizer or, in the second driver, one at a time.
#include <cmath>

#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "layout/molecule_layout_graph_smart.h"
#include "layout/molecule_layout_macrocycles_lattice.h"
#include "layout/molecule_layout_smoothing_segment.h"
#include "layout/smoothing_cycle.h"
#include "math/random.h"

namespace tarvic
{

using Cycle = MoleculeLayoutGraph::Cycle;

namespace
{

const float PI_F = 3.1415927f;
const float TWO_PI_F = 6.2831855f;

// Passes of the unsticking: each pulls overlapping pairs apart; a pair whose
// pull is too short to separate it could otherwise be pulled for ever.
const int MAX_UNSTICK_PASSES = 100;

// A quarter turn counter-clockwise: (1, 0) becomes (0, 1).
Vec2f turnedLeft(const Vec2f& v)
{
    return Vec2f(-v.y, v.x);
}

// Some vertex of one segment lies closer than 0.7 to some vertex of the
// other.
bool segmentsClose(const MoleculeLayoutSmoothingSegment& a, const MoleculeLayoutSmoothingSegment& b)
{
    // Positions are asked from the segments, not from their graphs, so the test sees where the
    // segments have been moved to. The cost is the product of the two vertex counts, which is why
    // callers limit how often they ask.
    const MoleculeLayoutGraphSmart& ga = a.getGraph();
    const MoleculeLayoutGraphSmart& gb = b.getGraph();
    for (int v = ga.vertexBegin(); v != ga.vertexEnd(); v = ga.vertexNext(v))
        for (int w = gb.vertexBegin(); w != gb.vertexEnd(); w = gb.vertexNext(w))
            if (Vec2f::distSqr(a.getPosition(v), b.getPosition(w)) < 0.49f)
                return true;
    return false;
}

} // namespace

// Cuts the cycle at its rotation points. Each drawn component on the cycle gives one segment and
// the undrawn stretches between give the others. rotation_vertex receives positions in the cycle,
// not vertex indices. If the cycle yields no segment, segment is left empty and the rotation
// arrays are not touched.
void MoleculeLayoutGraphSmart::_segment_smoothing_prepearing(const Cycle& cycle, Array<int>& rotation_vertex,
                                                             Array<Vec2f>& rotation_point, MoleculeLayoutSmoothingSegments& segment,
                                                             MoleculeLayoutMacrocyclesLattice& layout)
{
    int n = cycle.vertexCount();
    POOLED_LOCAL(Array<bool>, layout_comp_touch);
    POOLED_LOCAL(Array<bool>, touch_to_current_component);
    POOLED_LOCAL(Array<int>, segment_start);
    POOLED_LOCAL(Array<int>, segment_end);
    POOLED_LOCAL(Array<int>, segment_component_number);
    POOLED_LOCAL(Array<int>, number_of_segment);
    POOLED_LOCAL(Array<int>, filter_marks);

    layout_comp_touch.clear_resize(_layout_component_count);
    layout_comp_touch.zerofill();
    for (int p = 0; p < n; p++)
    {
        // A negative component number marks an edge that belongs to no drawn component.
        int c = _edge_layout_component[cycle.getEdge(p)];
        if (c >= 0)
            layout_comp_touch[c] = true;
    }
    segment.clear();

    // The layout components the cycle passes through.
    for (int c = 0; c < _layout_component_count; c++)
    {
        if (!layout_comp_touch[c])
            continue;
        touch_to_current_component.clear_resize(n);
        for (int p = 0; p < n; p++)
        {
            touch_to_current_component[p] = false;
            const Vertex& vertex = getVertex(cycle.getVertex(p));
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            {
                int e = vertex.neiEdge(i);
                // Edges off the cycle count too, so an atom that meets the component only through
                // a side bond is also noticed and takes part in the entry and exit test.
                if (getEdgeType(e) != LAYOUT_NOT_DRAWN && _edge_layout_component[e] == c)
                    touch_to_current_component[p] = true;
            }
        }
        int entry = -1, exit = -1;
        for (int p = 0; p < n; p++)
        {
            if (!touch_to_current_component[p])
                continue;
            // The cycle enters the component where the edge before p is outside it and leaves
            // where the edge after p is. With edges 0, 1 and 2 of a six-ring in c, the entry is 0
            // and the exit 3. With edges 0 and 3 in c there would be two entries: a rigid piece
            // cannot fill two places in the cycle, hence the throw.
            if (_edge_layout_component[cycle.getEdgeC(p - 1)] != c)
            {
                if (entry >= 0)
                    throw Exception("Separating layout component in cycle\n");
                entry = p;
            }
            if (_edge_layout_component[cycle.getEdge(p)] != c)
            {
                if (exit >= 0)
                    throw Exception("Separating layout component in cycle\n");
                exit = p;
            }
        }
        // Both are still -1 when every cycle edge is in this component; there is then nothing to
        // turn and no segment.
        if (entry == exit)
            continue;
        segment_start.push(entry);
        // The exit is not stored because _markSegment collects a component by its edges. Nor is it
        // lost as a rotation point: the edge after it starts either a free run or another
        // component.
        segment_end.push(-1);
        segment_component_number.push(c);
    }

    // The free runs: unused cycle edges up to the next turning atom or drawn
    // part.
    for (int i = 0; i < n; i++)
    {
        if (_edge_layout_component[cycle.getEdge(i)] >= 0)
            continue;
        // A run starts right after a drawn part or at a turning atom; other positions belong to a
        // run already begun. The lattice is indexed by position in the cycle, not by vertex.
        if (_edge_layout_component[cycle.getEdgeC(i - 1)] < 0 && !layout.getVertexStereo(i))
            continue;
        int k = i;
        // With edges 3, 4 and 5 of a six-ring free and a turning atom at 5, the start at 3 stops
        // before 5 and gives the run 3 to 5; the start at 5 gives 5 to 0, across the wrap. The
        // step limit ends the search when nothing stops it.
        for (int steps = 0; steps < n; steps++)
        {
            int next = (k + 1) % n;
            if (_edge_layout_component[cycle.getEdge(next)] >= 0 || layout.getVertexStereo(next))
                break;
            k = next;
        }
        segment_start.push(i);
        segment_end.push((k + 1) % n);
        segment_component_number.push(-1);
    }

    int s = segment_start.size();
    if (s == 0)
        return;

    // Maps a start position to its segment, -1 for none. Scanning the positions in order then
    // sorts the segments along the cycle, though components were collected before runs. Two
    // segments cannot share a start, since the edge after it belongs to just one of them, so
    // rotation_vertex gets s entries.
    number_of_segment.clear_resize(n);
    number_of_segment.fffill();
    for (int f = 0; f < s; f++)
        number_of_segment[segment_start[f]] = f;
    rotation_vertex.clear();
    for (int p = 0; p < n; p++)
        if (number_of_segment[p] >= 0)
            rotation_vertex.push(p);
    // Sized once: the segments keep references to the entries.
    rotation_point.clear_resize(s);

    // No segments exist yet, so this call just fills the points, which the segments built below
    // need.
    _segment_update_rotation_points(cycle, rotation_vertex, rotation_point, segment);

    // One block of marks serves every segment in turn: a block per segment
    // would take atoms times segments, hundreds of megabytes for a ring of
    // thousands of atoms.
    filter_marks.clear_resize(vertexEnd());
    for (int f = 0; f < s; f++)
    {
        // The subgraph must be built before the next turn of the loop, which overwrites the marks.
        _markSegment(cycle, segment_component_number[f], segment_start[f], segment_end[f], filter_marks);
        Filter filter(filter_marks.ptr(), Filter::EQ, 1);
        MoleculeLayoutGraphSmart* graph = static_cast<MoleculeLayoutGraphSmart*>(getInstance());
        // Listed before makeLayoutSubgraph runs, so a throw there does not lose the pointer.
        segment.graphs.add(graph);
        graph->makeLayoutSubgraph(*this, filter);
    }

    for (int j = 0; j < s; j++)
    {
        // The graphs are in order of discovery, the segments in order along the cycle. From here
        // on segment[j] runs from rotation point j to point j + 1, the last one back to point 0,
        // and the code that follows relies on this.
        int f = number_of_segment[rotation_vertex[j]];
        MoleculeLayoutSmoothingSegment& piece = segment.push(*segment.graphs[f], rotation_point[j], rotation_point[(j + 1) % s]);
        piece.set_layout_component_number(segment_component_number[f]);
        piece.set_start_finish_number(cycle.getVertex(rotation_vertex[j]), cycle.getVertex(rotation_vertex[(j + 1) % s]));
    }
}

// Sets the marks of one segment's atoms to 1 and all others to 0. A component brings in every atom
// on its edges, also those off the cycle; start and end are then ignored. marks must already have
// room for all vertex indices.
void MoleculeLayoutGraphSmart::_markSegment(const Cycle& cycle, int component, int start, int end,
                                            Array<int>& marks) const
{
    marks.zerofill();
    if (component >= 0)
    {
        for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
            if (_edge_layout_component[e] == component)
            {
                marks[getEdge(e).beg] = 1;
                marks[getEdge(e).end] = 1;
            }
        return;
    }
    const int n = cycle.vertexCount();
    // The end atom is included because it is the joint shared with the next segment. The walk
    // wraps: start 5 and end 0 in a six-ring mark positions 5 and 0.
    for (int q = start;; q = (q + 1) % n)
    {
        marks[cycle.getVertex(q)] = 1;
        if (q == end)
            break;
    }
}

// Takes the rotation points afresh from this graph's positions and then has every segment follow.
// The points must come first, as updateStartFinish works from the new ends. rotation_point must
// already be sized.
void MoleculeLayoutGraphSmart::_segment_update_rotation_points(const Cycle& cycle, Array<int>& rotation_vertex,
                                                               Array<Vec2f>& rotation_point,
                                                               ObjArray<MoleculeLayoutSmoothingSegment>& segment)
{
    for (int k = 0; k < rotation_vertex.size(); k++)
        rotation_point[k] = getPos(cycle.getVertex(rotation_vertex[k]));
    for (int k = 0; k < segment.size(); k++)
        segment[k].updateStartFinish();
}

// The target at point k is the angle in the lattice drawing between the next and the previous
// rotation point. The lattice serves for angles alone; its coordinates are not copied into the
// drawing.
void MoleculeLayoutGraphSmart::_segment_calculate_target_angle(const MoleculeLayoutMacrocyclesLattice& layout,
                                                               Array<int>& rotation_vertex, Array<float>& target_angle,
                                                               ObjArray<MoleculeLayoutSmoothingSegment>& segment)
{
    int s = segment.size();
    target_angle.clear_resize(s);
    for (int k = 0; k < s; k++)
    {
        // rotation_vertex holds positions in the cycle, and the lattice is indexed the same way,
        // so no vertex lookup is needed.
        const Vec2f& here = layout.getPos(rotation_vertex[k]);
        float angle = here.calc_angle(layout.getPos(rotation_vertex[(k + 1) % s]), layout.getPos(rotation_vertex[(k + s - 1) % s]));
        while (angle < 0)
            angle += TWO_PI_F;
        target_angle[k] = angle;
    }

    // A junction inside a drawn piece is kept straight.
    for (int k = 0; k < s; k++)
    {
        const MoleculeLayoutGraphSmart& graph = segment[k].getGraph();
        for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        {
            if (graph.getVertex(v).degree() <= 2)
                continue;
            // This overrides the lattice angle and so must come after the loop above. Segment k
            // starts at point k and finishes at point k + 1: with five segments, a branched finish
            // of segment 4 sets target 0.
            if (segment[k].is_start(v))
                target_angle[k] = PI_F;
            if (segment[k].is_finish(v))
                target_angle[(k + 1) % s] = PI_F;
        }
    }
}

// Refreshes the points from the graph, sets the targets, separates coinciding atoms and then
// relaxes. The unsticking comes first so that the optimizer starts from a drawing with such atoms
// already pulled apart where possible.
void MoleculeLayoutGraphSmart::_segment_smoothing(const Cycle& cycle, const MoleculeLayoutMacrocyclesLattice& layout,
                                                  Array<int>& rotation_vertex, Array<Vec2f>& rotation_point,
                                                  ObjArray<MoleculeLayoutSmoothingSegment>& segment)
{
    POOLED_LOCAL(Array<float>, target_angle);
    _segment_update_rotation_points(cycle, rotation_vertex, rotation_point, segment);
    _segment_calculate_target_angle(layout, rotation_vertex, target_angle, segment);

    // With two segments, the previous and the next rotation point are the same, so there is no
    // angle to bring to its target.
    if (segment.size() <= 2)
        return;

    _segment_smoothing_unstick(segment);
    _do_segment_smoothing_gradient(rotation_point, target_angle, segment);
}

// Copies the segments' positions into this graph through the external indices. A joint belongs to
// two segments and is written twice; the later segment's value stays.
void MoleculeLayoutGraphSmart::_segment_write_back(ObjArray<MoleculeLayoutSmoothingSegment>& segment)
{
    for (int k = 0; k < segment.size(); k++)
    {
        const MoleculeLayoutGraphSmart& graph = segment[k].getGraph();
        for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
            getPos(graph.getVertexExtIdx(v)) = segment[k].getPosition(v);
    }
}

// Lists the pairs of atoms from different segments that lie near each other, then repeatedly
// shifts apart the segments of those that coincide. The list is made once, but the distances are
// measured again in each pass because every shift changes them.
void MoleculeLayoutGraphSmart::_segment_smoothing_unstick(ObjArray<MoleculeLayoutSmoothingSegment>& segment)
{
    int s = segment.size();
    POOLED_LOCAL(Array<float>, min_x);
    POOLED_LOCAL(Array<float>, max_x);
    POOLED_LOCAL(Array<float>, min_y);
    POOLED_LOCAL(Array<float>, max_y);
    POOLED_LOCAL(Array<int>, component1);
    POOLED_LOCAL(Array<int>, component2);
    POOLED_LOCAL(Array<int>, vertex1);
    POOLED_LOCAL(Array<int>, vertex2);

    for (int k = 0; k < s; k++)
    {
        min_x.push(segment[k].get_min_x());
        max_x.push(segment[k].get_max_x());
        min_y.push(segment[k].get_min_y());
        max_y.push(segment[k].get_max_y());
    }

    // Each pair of segments once: j runs over the s / 2 segments after i,
    // the opposite one (s even) only from the lower index.
    for (int i = 0; i < s; i++)
        for (int j = (i + s / 2) % s; j != i; j = (j + s - 1) % s)
        {
            // With s = 4, segment 0 meets 2 and 1, while segment 2 starts at 0 again and skips it
            // here.
            if (s % 2 == 0 && j + s / 2 == i)
                continue;
            // Atoms that coincide lie in both boxes, so separate boxes spare the comparison of all
            // vertices.
            if (min_x[i] > max_x[j] || min_x[j] > max_x[i] || min_y[i] > max_y[j] || min_y[j] > max_y[i])
                continue;
            const MoleculeLayoutGraphSmart& gi = segment[i].getGraph();
            const MoleculeLayoutGraphSmart& gj = segment[j].getGraph();
            for (int v = gi.vertexBegin(); v != gi.vertexEnd(); v = gi.vertexNext(v))
            {
                // The joint the two segments share.
                if (j == (i + 1) % s && segment[i].is_finish(v))
                    continue;
                for (int w = gj.vertexBegin(); w != gj.vertexEnd(); w = gj.vertexNext(w))
                    if (Vec2f::distSqr(segment[i].getPosition(v), segment[j].getPosition(w)) < 0.1f)
                    {
                        // The radius here, about 0.32, is much wider than the one that triggers a
                        // pull, so pairs brought together by a later shift are already on the
                        // list.
                        component1.push(i);
                        component2.push(j);
                        vertex1.push(v);
                        vertex2.push(w);
                    }
            }
        }

    bool changed = true;
    for (int pass = 0; changed && pass < MAX_UNSTICK_PASSES; pass++)
    {
        changed = false;
        for (int k = 0; k < component1.size(); k++)
        {
            int i = component1[k], j = component2[k], v = vertex1[k], w = vertex2[k];
            MoleculeLayoutSmoothingSegment& si = segment[i];
            MoleculeLayoutSmoothingSegment& sj = segment[j];
            Vec2f pv = si.getPosition(v), pw = sj.getPosition(w);
            // Only atoms within 0.001 of each other are pulled; pairs that are merely near stay as
            // they are.
            if (Vec2f::distSqr(pv, pw) >= 1e-6f)
                continue;

            const Vertex& vv = si.getGraph().getVertex(v);
            const Vertex& vw = sj.getGraph().getVertex(w);
            // The same atoms drawn twice: nothing to pull apart.
            bool same = true;
            // Counts as the same atom if each neighbour of v has a neighbour of w at its place.
            // Pulling these would tear one shared bond into two.
            for (int a = vv.neiBegin(); a != vv.neiEnd() && same; a = vv.neiNext(a))
            {
                bool matched = false;
                Vec2f pa = si.getPosition(vv.neiVertex(a));
                for (int b = vw.neiBegin(); b != vw.neiEnd() && !matched; b = vw.neiNext(b))
                    matched = Vec2f::distSqr(pa, sj.getPosition(vw.neiVertex(b))) < 1e-12f;
                same = matched;
            }
            if (same)
                continue;

            Vec2f d;
            // An atom with two neighbours moves towards the midpoint between them, into its own
            // corner; an end atom moves across its bond. With neighbours at (0.87, 0.5) and
            // (-0.87, 0.5) around the origin, d is (0, 0.5), and a third of it is about 0.17. If
            // neither atom has one or two neighbours, the pair is left alone.
            if (vv.degree() == 2)
                d = (si.getPosition(vv.neiVertex(vv.neiBegin())) + si.getPosition(vv.neiVertex(vv.neiNext(vv.neiBegin())))) / 2 - pv;
            else if (vw.degree() == 2)
                d = (sj.getPosition(vw.neiVertex(vw.neiBegin())) + sj.getPosition(vw.neiVertex(vw.neiNext(vw.neiBegin())))) / 2 - pv;
            else if (vv.degree() == 1)
                d = turnedLeft(si.getPosition(vv.neiVertex(vv.neiBegin())) - pv);
            else if (vw.degree() == 1)
                d = turnedLeft(sj.getPosition(vw.neiVertex(vw.neiBegin())) - pv);
            else
                continue;
            d /= 3;

            for (int sign : {1, -1})
            {
                // Tries v at the full distance with w at rest, which is the same relative move as
                // the two half shifts below. If bonds would then cross, the opposite direction is
                // tried; if both cross, the pair stays for this pass.
                Vec2f trial = pv + d * (float)sign;
                bool crossing = false;
                for (int a = vv.neiBegin(); a != vv.neiEnd() && !crossing; a = vv.neiNext(a))
                    for (int b = vw.neiBegin(); b != vw.neiEnd() && !crossing; b = vw.neiNext(b))
                        crossing = Vec2f::segmentsIntersectInternal(trial, si.getPosition(vv.neiVertex(a)), pw,
                                                                    sj.getPosition(vw.neiVertex(b)));
                if (crossing)
                    continue;
                // Both ends of a segment move by the same amount, so it is shifted without turning
                // or stretching. The two halves in opposite directions share the correction
                // between the segments.
                Vec2f half = d * ((float)sign / 2);
                si.shiftStartBy(half);
                si.shiftFinishBy(half);
                sj.shiftStartBy(half * -1.f);
                sj.shiftFinishBy(half * -1.f);
                changed = true;
                break;
            }
        }
    }

    _segment_write_back(segment);
}

// Runs the cycle optimizer over the rotation points, targets and segments. Its result reaches this
// graph's positions only through the write-back.
void MoleculeLayoutGraphSmart::_do_segment_smoothing_gradient(Array<Vec2f>& rotation_point, Array<float>& target_angle,
                                                              ObjArray<MoleculeLayoutSmoothingSegment>& segment)
{
    SmoothingCycle cycle(rotation_point, target_angle, segment);
    cycle._do_smoothing(100);
    _segment_write_back(segment);
}

// Relaxes one randomly chosen rotation point per round, 10000 rounds at most. The fixed seed makes
// the same input give the same drawing. The graph's own positions change only at the end.
void MoleculeLayoutGraphSmart::_do_segment_smoothing(Array<Vec2f>& rotation_point, Array<float>& target_angle,
                                                     ObjArray<MoleculeLayoutSmoothingSegment>& segment)
{
    int s = segment.size();
    if (s == 0)
        return;
    Random random(34577);
    POOLED_LOCAL(Array<local_pair_ii>, touching_segments);

    for (int r = 0; r < 10000; r++)
    {
        // True for r = 0, 1, 2, 4 and so on up to 8192, so the costly comparison of all segments
        // runs 15 times at most: often at first, while the shape changes fast, and rarely later.
        if ((r & (r - 1)) == 0)
            _update_touching_segments(touching_segments, segment);
        // The stop test is made every 100 rounds and needs an empty touching list as well as
        // angles within 0.001 of their targets. A cycle that meets both at r = 0 ends without a
        // single move.
        if (r % 100 == 0 && touching_segments.size() == 0)
        {
            bool relaxed = true;
            for (int k = 0; k < s && relaxed; k++)
            {
                float angle = rotation_point[k].calc_angle(rotation_point[(k + 1) % s], rotation_point[(k + s - 1) % s]);
                relaxed = fabsf(target_angle[k] - angle) < 0.001f;
            }
            if (relaxed)
                break;
        }
        _segment_improoving(rotation_point, target_angle, segment, (int)(random.next() % (unsigned)s), 0.1f, touching_segments);
    }

    _segment_write_back(segment);
}

// Rebuilds the list of free runs that come close to each other. Neighbours along the cycle are
// left out because they share a joint and would count as close every time.
void MoleculeLayoutGraphSmart::_update_touching_segments(Array<local_pair_ii>& pairs,
                                                         ObjArray<MoleculeLayoutSmoothingSegment>& segment)
{
    int s = segment.size();
    pairs.clear();
    for (int i = 0; i < s; i++)
        for (int j = i + 2; j < s; j++)
        {
            // The first and the last segment are neighbours across the wrap, which starting j at i
            // + 2 does not catch.
            if (i == 0 && j == s - 1)
                continue;
            if (segment[i].get_layout_component_number() >= 0 || segment[j].get_layout_component_number() >= 0)
                continue;
            if (segmentsClose(segment[i], segment[j]))
            {
                // Stored in both orders because _segment_improoving selects by the first member
                // and moves away from the second.
                pairs.push(local_pair_ii(i, j));
                pairs.push(local_pair_ii(j, i));
            }
        }
}

// Adds up the pushes on rotation point k from close segments, from its angle and from the lengths
// of its two segments, and moves it by coef times the sum. The three points are copied first, so
// every term is measured from the same state.
void MoleculeLayoutGraphSmart::_segment_improoving(Array<Vec2f>& rotation_point, Array<float>& target_angle,
                                                   ObjArray<MoleculeLayoutSmoothingSegment>& segment, int k, float coef,
                                                   Array<local_pair_ii>& touching_segments)
{
    int s = segment.size();
    int before = (k + s - 1) % s, after = (k + 1) % s;
    const Vec2f prev = rotation_point[before], cur = rotation_point[k], next = rotation_point[after];
    Vec2f move(0, 0);

    for (int i = 0; i < touching_segments.size(); i++)
    {
        const local_pair_ii& pair = touching_segments[i];
        if (pair.first != k && pair.first != after)
            continue;
        // The list may be many rounds old, so closeness is checked again before it causes a push.
        if (!segmentsClose(segment[k], segment[pair.second]))
            continue;
        Vec2f away = segment[k].getCenter() - segment[pair.second].getCenter();
        // Each close segment adds a push of length 1, whatever the distance. When the centres
        // coincide there is no direction to push in and the term is dropped.
        if (away.normalize())
            move += away;
    }

    float target = target_angle[k];
    // Near a straight angle the circle used below would have a centre running off to infinity, so
    // this case works on the chord from prev to next instead.
    if (fabsf(target - PI_F) <= 0.01f)
    {
        float l1 = segment[before].getLength(), l2 = segment[k].getLength();
        if (l1 + l2 > 1e-6f)
        {
            // The point divides the chord in the ratio of the two lengths: with prev = (0, 0),
            // next = (3, 0), l1 = 1, l2 = 2 and a target of exactly pi, q is (1, 0). The second
            // term bends it sideways for the small remaining angle.
            Vec2f q = (prev * l2 + next * l1) / (l1 + l2) + turnedLeft(next - prev) * ((target - PI_F) * l1 * l2 / (l1 + l2));
            move += q - cur;
        }
    }
    else
    {
        // The circle through prev and next on which the angle at cur is the
        // target: its centre off the midpoint of prev and next.
        float t = tanf(PI_F - target);
        if (fabsf(t) > 1e-6f)
        {
            // For prev = (0, 0), next = (2, 0) and a target of 120 degrees, t is tan 60 = 1.73,
            // the centre (1, 0.58) and the radius 1.15. From the arc below the chord, prev and
            // next are then seen under 120 degrees.
            Vec2f c = (prev + next) / 2 + turnedLeft(next - prev) / t / 2;
            float radius = Vec2f::dist(prev, c), d = Vec2f::dist(cur, c);
            // Moves along the radius: outwards from inside the circle, inwards from outside, and
            // not at all once cur is on it.
            if (radius > 1e-6f)
                move += (cur - c) * ((radius - d) / radius);
        }
    }

    // A positive coefficient pushes the point away from the segment's other end, a negative one
    // draws it closer.
    move += (cur - next) * segment[k].getLengthCoef();
    move += (cur - prev) * segment[before].getLengthCoef();

    // The one place where a point is changed. With the 0.1 passed by the driver, a tenth of the
    // correction is applied, so that pulls against each other settle over many rounds.
    rotation_point[k] += move * coef;
}

} // namespace tarvic
