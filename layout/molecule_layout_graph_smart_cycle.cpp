// Placement of one ring of the smart layout graph on the macrocycle lattice:
// the ring described to the lattice (straight atoms, cis-trans codes, wanted
// angles, what hangs outside, drawn parts), the drawn parts fitted to the
// lattice drawing as rigid bodies, the ring recorded as one layout
// component, and the segment smoothing.
#include <cmath>

#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "layout/molecule_layout_graph_smart.h"
#include "layout/molecule_layout_macrocycles_lattice.h"
#include "layout/molecule_layout_smoothing_segment.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule_cis_trans.h"

namespace tarvic
{

using Cycle = MoleculeLayoutGraph::Cycle;

namespace
{

const float PI_F = 3.1415927f;
const float TWO_PI_F = 6.2831855f;

// Adds or takes away whole turns until the angle lies in the range from 0 up to, but not
// including, 2 pi: -1 becomes about 5.283, and a full turn becomes 0.
float intoFullTurn(float angle)
{
    while (angle < 0)
        angle += TWO_PI_F;
    while (angle >= TWO_PI_F)
        angle -= TWO_PI_F;
    return angle;
}

// The last neighbour of v, other than `other`, reached over a drawn edge
// (adjacency order), or -1.
int lastDrawnNeighbour(const MoleculeLayoutGraphSmart& graph, int v, int other)
{
    int found = -1;
    const Vertex& vertex = graph.getVertex(v);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        if (vertex.neiVertex(i) != other && graph.isEdgeDrawn(vertex.neiEdge(i)))
            found = vertex.neiVertex(i);
    return found;
}

// Ends the segments and their layout graphs when the cycle is drawn, or
// fails: the pooled list would keep a graph per segment until the next
// cycle, megabytes for a ring of thousands of atoms.
class SegmentsRelease
{
public:
    explicit SegmentsRelease(MoleculeLayoutSmoothingSegments& segments) : _segments(segments)
    {
    }
    ~SegmentsRelease()
    {
        _segments.clear();
    }
    SegmentsRelease(const SegmentsRelease&) = delete;
    SegmentsRelease& operator=(const SegmentsRelease&) = delete;

private:
    MoleculeLayoutSmoothingSegments& _segments;
};

} // namespace

void MoleculeLayoutGraphSmart::_assignEveryCycle(const Cycle& cycle)
{
    profilingTimerStart(timer, "_assignFirstCycle");

    const int n = cycle.vertexCount();
    // The remainder of a negative number is negative in C++, so n is added before the second
    // remainder. In a ring of 6, position -1 becomes 5 and position 7 becomes 1.
    auto at = [n](int p) { return ((p % n) + n) % n; };
    auto vertexAt = [&](int p) { return cycle.getVertex(at(p)); };
    auto edgeAt = [&](int p) { return cycle.getEdge(at(p)); };
    auto componentAt = [&](int p) { return _edge_layout_component[edgeAt(p)]; };

    _first_vertex_idx = cycle.getVertex(0);
    MoleculeLayoutMacrocyclesLattice layout(n);

    // A ring of up to six atoms is cis about every bond.
    if (n <= 6 && _molecule != nullptr)
        for (int p = 0; p < n; p++)
        {
            int bond = edgeBond(edgeAt(p));
            // The parity is cleared in the molecule itself, and before the ring is described, so
            // that _describeRingToLattice takes these bonds from the drawing or leaves them
            // without a code.
            if (_molecule->cis_trans.getParity(bond) != 0)
                _molecule->cis_trans.setParity(bond, 0);
        }

    _describeRingToLattice(cycle, layout);

    POOLED_LOCAL(MoleculeLayoutSmoothingSegments, segment);
    // This is declared after the list it empties, so it is destroyed first, also when an error
    // leaves the function.
    SegmentsRelease release_segments(segment);
    POOLED_LOCAL(Array<Vec2f>, rotation_point);
    POOLED_LOCAL(Array<int>, rotation_vertex);
    rotation_point.clear();
    rotation_vertex.clear();
    // The ring must have been described first, as the cutting reads the lattice's flags for its
    // turning atoms.
    _segment_smoothing_prepearing(cycle, rotation_vertex, rotation_point, segment, layout);
    int s = segment.size();

    // A junction inside a drawn piece keeps no cis-trans requirement.
    for (int k = 0; k < s; k++)
    {
        const MoleculeLayoutGraphSmart& graph = segment[k].getGraph();
        for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        {
            // More than two bonds at the end of a piece make it a junction. The ring edge released
            // is the piece's first one at its start and its last one at its finish: with segments
            // starting at positions 2 and 5, the first segment releases edge 2 or edge 4.
            if (graph.getVertex(v).degree() <= 2)
                continue;
            if (segment[k].is_start(v))
                layout.setEdgeStereo(rotation_vertex[k], 0);
            if (segment[k].is_finish(v))
                layout.setEdgeStereo(at(rotation_vertex[(k + 1) % s] - 1), 0);
        }
    }

    // This has to run while the unused ring edges still carry -1, since that is how free edges are
    // told from drawn pieces.
    _setRingTargetAngles(cycle, layout, rotation_vertex, segment);

    // The ring's unused edges make a new layout component, which takes in
    // every older one the ring runs through.
    POOLED_LOCAL(Array<bool>, _is_layout_component_incoming);
    // The new component takes the next free number, which is the count before it is raised. From
    // here on every ring edge has a component, so the marks below can be indexed without a test
    // for -1.
    for (int p = 0; p < n; p++)
        if (componentAt(p) < 0)
            _edge_layout_component[edgeAt(p)] = _layout_component_count;
    _layout_component_count++;
    _is_layout_component_incoming.clear_resize(_layout_component_count);
    _is_layout_component_incoming.zerofill();
    for (int p = 0; p < n; p++)
        _is_layout_component_incoming[componentAt(p)] = true;

    _weighRingOutside(cycle, layout, rotation_vertex, segment, _is_layout_component_incoming);

    layout.doLayout();

    _fitDrawnParts(cycle, layout, segment);

    // Drawn atoms were already moved by _fitDrawnParts and keep those places. The undrawn ones are
    // filled in before the types change, because the types are what tells the two apart.
    for (int p = 0; p < n; p++)
        if (getVertexType(vertexAt(p)) == LAYOUT_NOT_DRAWN)
            getPos(vertexAt(p)) = layout.getPos(p);
    for (int p = 0; p < n; p++)
    {
        setVertexType(vertexAt(p), LAYOUT_SMART);
        setEdgeType(edgeAt(p), LAYOUT_SMART);
    }
    // The merge goes over the edges of the graph and not just of the ring, so the parts of an
    // older component off the ring come along. If the ring runs through components 0 and 2 and the
    // new number is 3, their edges all become 3. The old numbers are not handed out again.
    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
    {
        int c = _edge_layout_component[e];
        if (c >= 0 && _is_layout_component_incoming[c])
            _edge_layout_component[e] = _layout_component_count - 1;
    }

    // Smoothing comes last, as it starts from the positions of the complete ring.
    _segment_smoothing(cycle, layout, rotation_vertex, rotation_point, segment);
}

void MoleculeLayoutGraphSmart::_describeRingToLattice(const Cycle& cycle, MoleculeLayoutMacrocyclesLattice& layout)
{
    const int n = cycle.vertexCount();
    auto at = [n](int p) { return ((p % n) + n) % n; };
    auto vertexAt = [&](int p) { return cycle.getVertex(at(p)); };
    auto edgeAt = [&](int p) { return cycle.getEdge(at(p)); };
    auto order = [&](int p) {
        if (_molecule == nullptr)
            return 1;
        // An order outside 1 to 3 counts as single. The atom is straight when its two ring bonds
        // add up to more than 3: triple and single or double and double give 4, while double and
        // single give 3 and leave it bent.
        int o = _molecule->getBondOrder(edgeBond(edgeAt(p)));
        return o >= 1 && o <= 3 ? o : 1;
    };

    for (int p = 0; p < n; p++)
    {
        // Every position is set: the lattice's default counts as straight.
        layout.setVertexEdgeParallel(p, order(p) + order(p - 1) > 3);

        // Code 0 asks for nothing, 1 is cis and 2 is trans. The molecule's stereo is judged by the
        // ring neighbours at p - 1 and p + 2 and goes before anything the drawing shows.
        int code = 0;
        int bond = _molecule != nullptr ? edgeBond(edgeAt(p)) : -1;
        if (bond >= 0 && _molecule->cis_trans.getParity(bond) != 0)
            code = _molecule->cis_trans.sameside(bond, vertexAtom(vertexAt(p - 1)), vertexAtom(vertexAt(p + 2))) ? 1 : 2;
        else if (isEdgeDrawn(edgeAt(p)))
        {
            // Where the ring edge next to this bond is not drawn yet, another drawn neighbour of
            // the same atom takes the place of the ring neighbour in the comparison.
            bool drawn_before = isEdgeDrawn(edgeAt(p - 1));
            bool drawn_after = isEdgeDrawn(edgeAt(p + 1));
            Vec2f before(0, 0), after(0, 0);
            if (drawn_before)
                before = getPos(vertexAt(p - 1));
            else
            {
                int u = lastDrawnNeighbour(*this, vertexAt(p), vertexAt(p + 1));
                if (u >= 0)
                    before = getPos(u);
            }
            if (drawn_after)
                after = getPos(vertexAt(p + 2));
            else
            {
                int u = lastDrawnNeighbour(*this, vertexAt(p + 1), vertexAt(p));
                if (u >= 0)
                    after = getPos(u);
            }
            bool cis = _isCisConfiguratuin(before, getPos(vertexAt(p)), getPos(vertexAt(p + 1)), after);
            // A replacement neighbour is taken to lie on the other side from the ring atom still
            // to be drawn, so with one replacement the answer is turned round: cis in the drawing
            // gives code 2. With both ring edges undrawn the code is 1 whatever the comparison
            // said.
            if (drawn_before && drawn_after)
                code = cis ? 1 : 2;
            else if (!drawn_before && !drawn_after)
                code = 1;
            else
                code = cis ? 2 : 1;
        }
        layout.setEdgeStereo(p, code);
        layout.setVertexDrawn(p, isVertexDrawn(vertexAt(p)));
    }
}

void MoleculeLayoutGraphSmart::_setRingTargetAngles(const Cycle& cycle, MoleculeLayoutMacrocyclesLattice& layout,
                                                    const Array<int>& rotation_vertex,
                                                    ObjArray<MoleculeLayoutSmoothingSegment>& segment)
{
    const int n = cycle.vertexCount();
    const int s = segment.size();
    auto at = [n](int p) { return ((p % n) + n) % n; };
    auto vertexAt = [&](int p) { return cycle.getVertex(at(p)); };
    auto componentAt = [&](int p) { return _edge_layout_component[cycle.getEdge(at(p))]; };

    for (int k = 0; k < s; k++)
    {
        // One segment alone runs round the whole ring.
        int start = rotation_vertex[k];
        // The count wraps round the ring: in a ring of 12, a segment from position 10 to the next
        // start at 3 covers 5 positions, 10, 11, 0, 1 and 2. A single segment gives 0 here, which
        // stands for the whole ring.
        int count = at(rotation_vertex[(k + 1) % s] - start);
        if (count == 0)
            count = n;
        for (int j = 0; j < count; j++)
        {
            int p = at(start + j);
            // a is the component of the ring edge before p and b that of the edge after it. The
            // cases below are a free atom, the inside of one drawn component, the meeting of two
            // components, and the end of a drawn piece.
            int a = componentAt(p - 1), b = componentAt(p);
            if (a < 0 && b < 0)
            {
                // Between two free edges the wanted angle is 120 degrees, with a low importance so
                // that it can give way.
                layout.setTargetAngle(p, 2.0943952f);
                layout.setAngleImportance(p, 0.2f);
            }
            else if (a >= 0 && b >= 0 && a == b)
            {
                // Inside a drawn component the angle is fixed by the drawing and is measured
                // there. It is folded to at most pi, so 270 degrees is passed on as 90.
                const Vec2f& here = getPos(vertexAt(p));
                float angle = intoFullTurn((getPos(vertexAt(p - 1)) - here).tiltAngle2() - (getPos(vertexAt(p + 1)) - here).tiltAngle2());
                if (angle > PI_F)
                    angle = TWO_PI_F - angle;
                layout.setTargetAngle(p, angle);
            }
            else if (a >= 0 && b >= 0)
            {
                // Two different drawn components meeting at an atom are asked to run straight on,
                // again with low importance.
                layout.setTargetAngle(p, PI_F);
                layout.setAngleImportance(p, 0.2f);
            }
            else
            {
                // The angle a drawn piece leaves at its end for the ring.
                MoleculeLayoutSmoothingSegment& piece = segment[a < 0 ? k : (k + s - 1) % s];
                const MoleculeLayoutGraphSmart& graph = piece.getGraph();
                // A free edge before p means the piece starts at p. Otherwise the edge after p is
                // free, and p is the finish of the segment before this one.
                int v = a < 0 ? piece.get_start() : piece.get_finish();
                int left = -1, right = -1;
                // The two border neighbours of the end atom enclose what the piece occupies there.
                Cycle border;
                graph._getBorder(border);
                int place = border.vertexCount() > 0 ? border.findVertex(v) : -1;
                if (place >= 0)
                {
                    left = border.getVertexC(place - 1);
                    right = border.getVertexC(place + 1);
                }
                else
                {
                    // Without a border, or with the atom not on it, the highest and the lowest
                    // neighbour in the segment's own frame serve instead.
                    const Vertex& vertex = graph.getVertex(v);
                    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
                    {
                        int u = vertex.neiVertex(i);
                        if (left < 0 || piece.getIntPosition(u).y > piece.getIntPosition(left).y)
                            left = u;
                        if (right < 0 || piece.getIntPosition(u).y < piece.getIntPosition(right).y)
                            right = u;
                    }
                    // At the finish the piece is seen from its other end, so the two sides change
                    // places.
                    if (b < 0)
                        std::swap(left, right);
                }
                const Vec2f& centre = piece.getIntPosition(v);
                float angle = intoFullTurn((piece.getIntPosition(right) - centre).tiltAngle2() -
                                           (piece.getIntPosition(left) - centre).tiltAngle2());
                // What the piece leaves free is 2 pi minus its angle, and the target is half of
                // that. A piece taking 120 degrees gives 180 - 60 = 120, one taking 60 degrees
                // gives 150.
                layout.setTargetAngle(p, PI_F - angle / 2);
            }
        }
    }
}


void MoleculeLayoutGraphSmart::_weighRingOutside(const Cycle& cycle, MoleculeLayoutMacrocyclesLattice& layout,
                                                 const Array<int>& rotation_vertex,
                                                 ObjArray<MoleculeLayoutSmoothingSegment>& segment,
                                                 const Array<bool>& incoming)
{
    const int n = cycle.vertexCount();
    const int s = segment.size();
    const int newest = _layout_component_count - 1;
    auto at = [n](int p) { return ((p % n) + n) % n; };
    const MoleculeLayoutGraph& whole = _wholeDrawing();
    // Marks are kept by vertex number of the whole drawing, while the list holds this graph's own
    // numbers during the first flood. upper translates between the two, and is the identity for a
    // graph without a parent.
    auto upper = [&](int v) { return _parent_graph != nullptr ? getVertexExtIdx(v) : v; };

    POOLED_LOCAL(Array<int>, _segment_weight_outside);
    POOLED_LOCAL(Array<int>, _is_vertex_taken);
    POOLED_LOCAL(Array<int>, _list_of_vertex);
    POOLED_LOCAL(Array<int>, _index_in_cycle);
    _segment_weight_outside.clear_resize(s);
    _segment_weight_outside.zerofill();

    // What hangs off each side of each segment: flooded first through this
    // graph up to the drawn rings, then on through the whole drawing.
    for (int k = 0; k < s; k++)
        for (int t = 0; t < 2; t++)
        {
            const MoleculeLayoutSmoothingSegment& piece = segment[k];
            const MoleculeLayoutGraphSmart& graph = piece.getGraph();
            _is_vertex_taken.clear_resize(whole.vertexEnd());
            _is_vertex_taken.zerofill();
            _list_of_vertex.clear();
            // With this segment and the one before it both free, the start is an ordinary turning
            // atom. In the pass for t = 1 what hangs off that atom is counted too.
            bool free_pair = piece.get_layout_component_number() == -1 &&
                             segment[(k + s - 1) % s].get_layout_component_number() == -1 && t == 1;

            for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
            {
                // The end atoms are shared with the neighbouring segments, so they are normally
                // left out. The rest are sorted by whether they lie above or below in the
                // segment's own frame.
                bool seed = !piece.is_start(v) && !piece.is_finish(v) && piece.isVertexUp(v) == (t == 1);
                if (free_pair && !piece.is_finish(v))
                    seed = true;
                int own = graph.getVertexExtIdx(v);
                if (!seed || _is_vertex_taken[upper(own)] != 0)
                    continue;
                _is_vertex_taken[upper(own)] = 1;
                _list_of_vertex.push(own);
            }

            bool touches_other = false;
            for (int i = 0; i < _list_of_vertex.size(); i++)
            {
                const Vertex& vertex = getVertex(_list_of_vertex[i]);
                for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
                {
                    int w = vertex.neiVertex(j);
                    if (_is_vertex_taken[upper(w)] != 0)
                        continue;
                    // A vertex with an edge in a component the ring runs through stops the flood.
                    // It is marked 2, which counts as visited, but is not added to the list, so
                    // neither the weight nor the second flood goes through it.
                    bool blocked = false;
                    const Vertex& wv = getVertex(w);
                    for (int m = wv.neiBegin(); m != wv.neiEnd(); m = wv.neiNext(m))
                    {
                        int c = _edge_layout_component[wv.neiEdge(m)];
                        if (c < 0)
                            continue;
                        if (incoming[c])
                            blocked = true;
                        if (!free_pair && c != piece.get_layout_component_number() && c != newest)
                            touches_other = true;
                    }
                    _is_vertex_taken[upper(w)] = blocked ? 2 : 1;
                    if (!blocked)
                        _list_of_vertex.push(w);
                }
            }

            // The list is translated in place before the flood goes on through the whole drawing.
            // Without a parent graph the second flood adds nothing, since the first has already
            // marked the neighbours of the vertices listed.
            for (int i = 0; i < _list_of_vertex.size(); i++)
                _list_of_vertex[i] = upper(_list_of_vertex[i]);
            for (int i = 0; i < _list_of_vertex.size(); i++)
            {
                const Vertex& vertex = whole.getVertex(_list_of_vertex[i]);
                for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
                {
                    int w = vertex.neiVertex(j);
                    if (_is_vertex_taken[w] != 0)
                        continue;
                    _is_vertex_taken[w] = 1;
                    _list_of_vertex.push(w);
                }
            }

            // The lower side counts negative and the upper positive, and a side that meets another
            // drawn component counts threefold. Five vertices below with such a contact and four
            // above without one give -15 + 4 = -11.
            int weight = _list_of_vertex.size() * (touches_other ? 3 : 1);
            _segment_weight_outside[k] += t == 0 ? -weight : weight;
        }

    _index_in_cycle.clear_resize(vertexEnd());
    // Vertices off the ring keep -1, which matches no ring position in _segmentPointsUp.
    _index_in_cycle.fffill();
    for (int p = 0; p < n; p++)
        _index_in_cycle[cycle.getVertex(p)] = p;

    for (int k = 0; k < s; k++)
    {
        const MoleculeLayoutSmoothingSegment& piece = segment[k];
        int w = _segment_weight_outside[k];
        int r0 = rotation_vertex[k], r1 = rotation_vertex[(k + 1) % s];
        if (piece.get_layout_component_number() == -1 && segment[(k + s - 1) % s].get_layout_component_number() == -1)
        {
            // The start atom itself was counted.
            layout.addVertexOutsideWeight(r0, w - 1);
            continue;
        }
        layout.setComponentFinish(r0, r1);
        layout.setVertexAddedSquare(r0, piece.get_square());
        // The weight was counted with the segment's own upper side as positive. Its sign is
        // changed for a segment that points up, and both ends of the piece receive the same value.
        if (_segmentPointsUp(piece, r0, r1, at, _index_in_cycle))
        {
            layout.addVertexOutsideWeight(r0, -w);
            layout.addVertexOutsideWeight(r1, -w);
        }
        else
        {
            layout.addVertexOutsideWeight(r0, w);
            layout.addVertexOutsideWeight(r1, w);
        }
    }
}

bool MoleculeLayoutGraphSmart::_segmentPointsUp(const MoleculeLayoutSmoothingSegment& piece, int r0, int r1,
                                                const std::function<int(int)>& at, const Array<int>& index_in_cycle) const
{
    // The segment's graph was cut from this one, so its external index is the vertex number by
    // which index_in_cycle is read.
    const MoleculeLayoutGraphSmart& graph = piece.getGraph();
    auto ringPosition = [&](int v) { return index_in_cycle[graph.getVertexExtIdx(v)]; };
    int after_start = at(r0 + 1), before_finish = at(r1 - 1);

    // The two arcs of the border between start and finish vote. A ring atom next to either end
    // adds one on the arc from start to finish and takes one away on the arc back. If the ring has
    // one atom between the ends, that atom is both neighbours and counts twice.
    int d = 0;
    if (piece.get_layout_component_number() >= 0)
    {
        Cycle border;
        graph._getBorder(border);
        int k = border.vertexCount();
        int i = k > 0 ? border.findVertex(piece.get_start()) : -1;
        int j = k > 0 ? border.findVertex(piece.get_finish()) : -1;
        if (i >= 0 && j >= 0)
        {
            auto count = [&](int v) {
                int q = ringPosition(v);
                return (q == after_start ? 1 : 0) + (q == before_finish ? 1 : 0);
            };
            for (int m = (i + 1) % k; m != j; m = (m + 1) % k)
                d += count(border.getVertex(m));
            for (int m = (j + 1) % k; m != i; m = (m + 1) % k)
                d -= count(border.getVertex(m));
        }
    }
    if (d != 0)
        return d > 0;

    // With no border, an end off the border or a tied vote, the heights of the same two ring atoms
    // decide. Heights of 0.5 and -0.1 average 0.2, which is up. An average within 1e-6 of zero
    // tells nothing, and then the segment points up if its centre lies below that average.
    float y1 = 0, y2 = 0;
    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
    {
        if (ringPosition(v) == after_start)
            y1 = piece.getIntPosition(v).y;
        if (ringPosition(v) == before_finish)
            y2 = piece.getIntPosition(v).y;
    }
    float m = (y1 + y2) / 2;
    return m > 1e-6f || (fabsf(m) <= 1e-6f && piece.getIntCenter().y < m);
}

void MoleculeLayoutGraphSmart::_fitDrawnParts(const Cycle& cycle, const MoleculeLayoutMacrocyclesLattice& layout,
                                              ObjArray<MoleculeLayoutSmoothingSegment>& segment)
{
    const int n = cycle.vertexCount();
    auto at = [n](int p) { return ((p % n) + n) % n; };
    auto vertexAt = [&](int p) { return cycle.getVertex(at(p)); };
    auto edgeDrawn = [&](int p) { return isEdgeDrawn(cycle.getEdge(at(p))); };
    auto L = [&](int p) { return layout.getPos(at(p)); };
    auto P = [&](int p) { return getPos(vertexAt(p)); };

    POOLED_LOCAL(Array<bool>, need_to_insert);
    POOLED_LOCAL(Array<int>, insideVertex);
    POOLED_LOCAL(Array<bool>, takenVertex);
    POOLED_LOCAL(Array<bool>, _is_component_touch);
    // The marks are the ring atoms whose drawn part is still to be placed. They are taken before
    // anything is moved.
    need_to_insert.clear_resize(n);
    for (int p = 0; p < n; p++)
        need_to_insert[p] = isVertexDrawn(vertexAt(p));
    bool covered = false;

    for (int p = 0; p < n; p++)
    {
        if (!need_to_insert[p])
            continue;

        // The drawn part through the ring's atom p.
        insideVertex.clear();
        takenVertex.clear_resize(vertexEnd());
        takenVertex.zerofill();
        _is_component_touch.clear_resize(_layout_component_count);
        _is_component_touch.zerofill();
        insideVertex.push(vertexAt(p));
        takenVertex[vertexAt(p)] = true;
        // The part is collected over drawn edges and reaches beyond the ring, so whatever is
        // attached to it moves with it as one rigid body.
        for (int i = 0; i < insideVertex.size(); i++)
        {
            const Vertex& vertex = getVertex(insideVertex[i]);
            for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            {
                int w = vertex.neiVertex(j), e = vertex.neiEdge(j);
                if (!isEdgeDrawn(e) || takenVertex[w])
                    continue;
                takenVertex[w] = true;
                insideVertex.push(w);
                if (_edge_layout_component[e] >= 0)
                    _is_component_touch[_edge_layout_component[e]] = true;
            }
        }

        if (!covered)
        {
            covered = true;
            for (int q = 0; q < n && covered; q++)
                covered = takenVertex[vertexAt(q)];
        }
        // Clearing the marks of the entire part makes sure it is moved once, even if it holds
        // several atoms of the ring.
        for (int q = 0; q < n; q++)
            if (takenVertex[vertexAt(q)])
                need_to_insert[q] = false;
        // The ring lies wholly in one drawn part, which stays where it is.
        if (covered)
            break;

        // left goes back to the first atom of the stretch and right stops one past its last. With
        // n = 10 and the part on positions 8, 9, 0 and 1, starting from p = 0 gives left = 8,
        // right = 2 and a length m of 4.
        int left = p;
        for (int steps = 0; steps < n && takenVertex[vertexAt(left - 1)]; steps++)
            left = at(left - 1);
        int right = at(p + 1);
        for (int steps = 0; steps < n && takenVertex[vertexAt(right)]; steps++)
            right = at(right + 1);
        int m = at(right - left);
        if (m == 0)
            m = n;

        // Mirror the part when its drawing turns the other way round than
        // the lattice's at the stretch's start.
        float t1 = Vec2f::cross(L(left + 1) - L(left), L(left + 2) - L(left + 1));
        bool mirror = false;
        // Without a drawn edge after left + 1 the part has no turn of its own to compare. The
        // drawn neighbours beside the bond vote instead: one lying on the side where the lattice
        // continues the ring is in the way and speaks for mirroring. A tie leaves the part as it
        // is.
        if (!edgeDrawn(left + 1))
        {
            float t0 = Vec2f::cross(L(left) - L(left - 1), L(left + 1) - L(left));
            int same = 0, opposite = 0;
            const Vertex& first = getVertex(vertexAt(left));
            for (int j = first.neiBegin(); j != first.neiEnd(); j = first.neiNext(j))
            {
                int u = first.neiVertex(j);
                if (u == vertexAt(left + 1) || !isEdgeDrawn(first.neiEdge(j)))
                    continue;
                float c = Vec2f::cross(P(left) - getPos(u), P(left + 1) - P(left));
                (c * t0 > 0 ? same : opposite)++;
            }
            const Vertex& second = getVertex(vertexAt(left + 1));
            for (int j = second.neiBegin(); j != second.neiEnd(); j = second.neiNext(j))
            {
                int u = second.neiVertex(j);
                if (u == vertexAt(left) || !isEdgeDrawn(second.neiEdge(j)))
                    continue;
                float c = Vec2f::cross(P(left + 1) - P(left), getPos(u) - P(left + 1));
                (c * t1 > 0 ? same : opposite)++;
            }
            mirror = same > opposite;
        }
        else
            mirror = edgeDrawn(left) && t1 * Vec2f::cross(P(left + 1) - P(left), P(left + 2) - P(left + 1)) < 0;

        if (mirror)
        {
            // Changing the sign of x also displaces the part, which does no harm because the shift
            // below brings it back into place. The mirroring must therefore come before the
            // centres are computed.
            for (int i = 0; i < insideVertex.size(); i++)
                getPos(insideVertex[i]).x = -getPos(insideVertex[i]).x;
            // The segments hold their own drawings of these components, so they are turned over as
            // well to keep agreeing with the graph.
            for (int k = 0; k < segment.size(); k++)
            {
                int c = segment[k].get_layout_component_number();
                if (c >= 0 && _is_component_touch[c])
                    segment[k].inverse();
            }
        }

        // Move the part's stretch onto the lattice's: centre, then direction.
        Vec2f a(0, 0), b(0, 0);
        // a is the centre of the stretch as drawn and b its centre on the lattice. Just the m ring
        // atoms enter the two means, but the shift is applied to the whole part.
        for (int j = 0; j < m; j++)
        {
            a += P(left + j);
            b += L(left + j);
        }
        a /= (float)m;
        b /= (float)m;
        Vec2f shift = b - a;
        for (int i = 0; i < insideVertex.size(); i++)
            getPos(insideVertex[i]) += shift;

        if (m > 1)
        {
            // The direction is the sum of the first half of the stretch minus the sum of the
            // second half, which depends on more than the two end atoms. With m = 5, positions 0
            // and 1 are added, 3 and 4 subtracted and the middle one left out, so both halves have
            // equal numbers and the origin cancels.
            Vec2f u(0, 0), v(0, 0);
            for (int j = 0; j < m; j++)
            {
                if (2 * j < m - 1)
                {
                    u += P(left + j);
                    v += L(left + j);
                }
                else if (2 * j > m - 1)
                {
                    u -= P(left + j);
                    v -= L(left + j);
                }
            }
            // If either direction has no length there is nothing to align, and the angle stays
            // zero.
            float lengths = u.length() * v.length();
            float angle = 0;
            if (lengths > 0)
            {
                // Rounding can carry the quotient slightly past 1 or -1, where acosf gives no
                // number, hence the clamp. acosf yields no sign, so the cross product supplies the
                // sense of the turn from u to v.
                angle = acosf(std::max(-1.f, std::min(1.f, Vec2f::dot(u, v) / lengths)));
                if (Vec2f::cross(u, v) < 0)
                    angle = -angle;
            }
            for (int i = 0; i < insideVertex.size(); i++)
            {
                Vec2f& q = getPos(insideVertex[i]);
                // After the shift the centre of the stretch lies at b, so turning about b changes
                // the direction and leaves the centres matched.
                q.rotateAroundSegmentEnd(q, b, angle);
            }
        }
    }
}

} // namespace tarvic
