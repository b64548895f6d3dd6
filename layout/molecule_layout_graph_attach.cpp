// Attaching a ring to the drawn part of a biconnected component: outside the
// drawing with a border update, inside it, or with crossings as the last
// resort. Tries are drawn on a scratch clone and copied back when accepted.
#include <cmath>

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"
#include "layout/molecule_layout_graph.h"
#include "math/vec3f.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule_cis_trans.h"

namespace tarvic
{

namespace
{
// Every try of a ring attachment may copy and check the whole drawing, and a
// large ring system takes a try per ring many times over: the tries poll the
// session's handler about every 65,000 vertices of work.
void attachPoll(int vertices)
{
    // The count carries over between calls, so small drawings add up until the threshold is
    // reached; being thread_local, it needs no lock.
    static thread_local int work = 0;
    pollCancellation(work, vertices, 1 << 16, "molecule layout");
}
} // namespace

using Cycle = MoleculeLayoutGraph::Cycle;

namespace
{

// types[i] belongs to ring vertex i, and ring edge i joins vertices i and i + 1. The tests rely on
// LAYOUT_NOT_DRAWN comparing lower than the drawn types. Both counters restart at zero, so the
// attach methods can choose their case from the counts alone.
void fillCycleTypes(const MoleculeLayoutGraph& graph, const Cycle& cycle, Array<int>& types, int& drawn_vertices,
                    int& drawn_edges)
{
    types.clear();
    drawn_vertices = 0;
    drawn_edges = 0;
    for (int i = 0; i < cycle.vertexCount(); i++)
    {
        types.push(graph.getVertexType(cycle.getVertex(i)));
        if (types.top() > LAYOUT_NOT_DRAWN)
            drawn_vertices++;
        if (graph.getEdgeType(cycle.getEdge(i)) > LAYOUT_NOT_DRAWN)
            drawn_edges++;
    }
}

// Lets _setChainType, which reaches vertices through a mapping, work on the graph itself instead
// of a clone. The table runs to vertexEnd(), so any vertex index can be looked up directly.
void identityMapping(const Graph& graph, Array<int>& mapping)
{
    mapping.clear_resize(graph.vertexEnd());
    for (int i = 0; i < mapping.size(); i++)
        mapping[i] = i;
}

bool shareVertex(const Edge& a, const Edge& b)
{
    return a.beg == b.beg || a.beg == b.end || a.end == b.beg || a.end == b.end;
}

// A code whose last digit is 1 (apart or touching at the ends) is no
// conflict, unless the edges touch without sharing a vertex.
bool conflicts(int code, const Edge& a, const Edge& b)
{
    // Code 11 gives no conflict. Code 21 also ends in 1, but for edges (1,2) and (3,4) shareVertex
    // is false, so it counts as a conflict; for (1,2) and (2,3) it does not.
    return code % 10 != 1 || (code == 21 && !shareVertex(a, b));
}

// True when a new chain edge of the try conflicts with an edge of next_bc
// whose source edge in graph passes the type test.
bool chainConflicts(const MoleculeLayoutGraph& graph, const MoleculeLayoutGraph& next_bc, const Array<int>& chain,
                    const Array<int>& mapping, bool border_only)
{
    // A chain of k vertices has k - 1 edges, and the last vertex only closes the last edge.
    for (int i = 0; i < chain.size() - 1; i++)
    {
        int chain_edge = next_bc.findEdgeIndex(mapping[chain[i]], mapping[chain[i + 1]]);
        const Edge& ce = next_bc.getEdge(chain_edge);
        for (int e = next_bc.edgeBegin(); e != next_bc.edgeEnd(); e = next_bc.edgeNext(e))
        {
            // Types are read from graph, not from the try, where the chain is already marked as
            // drawn. The chain's own edges are still undrawn in graph, so both modes skip them and
            // the chain is not tested against itself. A negative source marks an edge with no
            // counterpart in graph.
            int source = next_bc.getEdgeExtIdx(e);
            if (source < 0)
                continue;
            int type = graph.getEdgeType(source);
            if (border_only ? type != LAYOUT_BORDER : type == LAYOUT_NOT_DRAWN)
                continue;
            if (conflicts(next_bc._calcIntersection(chain_edge, e), ce, next_bc.getEdge(e)))
                return true;
        }
    }
    return false;
}

} // namespace

// Positions come from the try, but the outside test runs against this graph, whose border is still
// the one from before the try. The two chain ends are skipped because they are part of the drawing
// already.
bool MoleculeLayoutGraph::_checkBadTryChainOutside(const Array<int>& chain_ext, const MoleculeLayoutGraph& next_bc,
                                                   const Array<int>& mapping) const
{
    for (int i = 1; i < chain_ext.size() - 1; i++)
        if (!_isPointOutside(next_bc.getPos(mapping[chain_ext[i]])))
            return false;
    return true;
}

// Returns true when the try is acceptable, like _checkBadTryChainOutside. Only border edges are
// compared: a chain that stays outside has to get past the border before it can meet anything
// inside.
bool MoleculeLayoutGraph::_checkBadTryBorderIntersection(const Array<int>& chain_ext, const MoleculeLayoutGraph& next_bc,
                                                         const Array<int>& mapping) const
{
    return !chainConflicts(*this, next_bc, chain_ext, mapping, true);
}

// Changes every edge of the chain but only its interior vertices. The two ends are shared with the
// neighbouring chain or the other half of the border, so they must keep their own type. A chain of
// two vertices changes just one edge.
void MoleculeLayoutGraphSimple::_setChainType(const Array<int>& chain, const Array<int>& mapping, int type)
{
    for (int i = 0; i < chain.size() - 1; i++)
    {
        if (i > 0)
            setVertexType(mapping[chain[i]], type);
        setEdgeType(findEdgeIndex(mapping[chain[i]], mapping[chain[i + 1]]), type);
    }
}

// Splits the ring into one undrawn run, chain_ext, and one drawn run, chain_int. Both run from
// first_end to second_end and include these two ends. Returns false if the undrawn vertices form
// more than one run. The ring needs at least one drawn and one undrawn vertex, which the callers
// check through their counts.
bool MoleculeLayoutGraphSimple::_splitCycle(const Cycle& cycle, const Array<int>& types, bool check_boundary,
                                            Array<int>& chain_ext, Array<int>& chain_int, int& first_end,
                                            int& second_end) const
{
    int n = cycle.vertexCount();
    chain_ext.clear();
    chain_int.clear();

    if (types[0] > LAYOUT_NOT_DRAWN)
    {
        // Drawn, drawn, three undrawn, drawn (n = 6) gives g = 2 and h = 5: chain_ext is ring
        // positions 1 2 3 4 5 and chain_int is 1 0 5.
        int g = 1;
        while (g < n && types[g] > LAYOUT_NOT_DRAWN)
            g++;
        int h = g;
        while (h < n && types[h] == LAYOUT_NOT_DRAWN)
            h++;
        for (int i = h; i < n; i++)
            if (types[i] == LAYOUT_NOT_DRAWN)
                return false;

        first_end = cycle.getVertex(g - 1);
        // If the undrawn run reaches the end of the ring, h equals n, and the cyclic getter wraps
        // to position 0, which is drawn in this branch.
        second_end = cycle.getVertexC(h);
        // The outside attachment cuts the border at these two vertices with _splitBorder, so both
        // must lie on it. The inside attachment passes false and may start from inner vertices.
        if (check_boundary && (getVertexType(first_end) != LAYOUT_BORDER || getVertexType(second_end) != LAYOUT_BORDER))
            return false;

        for (int i = g - 1; i <= h; i++)
            chain_ext.push(cycle.getVertexC(i));
        for (int i = g - 1; i >= 0; i--)
            chain_int.push(cycle.getVertex(i));
        for (int i = n - 1; i >= h; i--)
            chain_int.push(cycle.getVertex(i));
    }
    else
    {
        // Here the undrawn run wraps through position 0, so the drawn run is found from both
        // sides. Two undrawn, three drawn, one undrawn gives g = 2 and h = 4: chain_int is 2 3 4
        // and chain_ext is 2 1 0 5 4.
        int g = 0;
        while (g < n && types[g] == LAYOUT_NOT_DRAWN)
            g++;
        int h = n - 1;
        while (h > g && types[h] == LAYOUT_NOT_DRAWN)
            h--;
        for (int i = g; i <= h; i++)
            if (types[i] == LAYOUT_NOT_DRAWN)
                return false;

        first_end = cycle.getVertex(g);
        second_end = cycle.getVertex(h);
        if (check_boundary && (getVertexType(first_end) != LAYOUT_BORDER || getVertexType(second_end) != LAYOUT_BORDER))
            return false;

        for (int i = g; i <= h; i++)
            chain_int.push(cycle.getVertex(i));
        for (int i = g; i >= 0; i--)
            chain_ext.push(cycle.getVertex(i));
        for (int i = n - 1; i >= h; i--)
            chain_ext.push(cycle.getVertex(i));
    }
    return true;
}

// Unlike _splitCycle, accepts several undrawn runs and returns one chain for each, with the drawn
// vertices on either side as its ends. With positions 1 and 4 drawn out of six, the chains are 1 2
// 3 4 and 4 5 0 1.
void MoleculeLayoutGraphSimple::_splitCycle2(const Cycle& cycle, const Array<int>& types, ObjArray<Array<int>>& chains_ext) const
{
    int n = cycle.vertexCount();
    chains_ext.clear();

    // Leading undrawn vertices belong to the run that wraps around the end of the ring, so they
    // are left for the last block.
    int i = 0;
    while (i < n && types[i] == LAYOUT_NOT_DRAWN)
        i++;

    while (i < n)
    {
        while (i < n && types[i] > LAYOUT_NOT_DRAWN)
            i++;
        if (i == n)
            break;
        Array<int>& chain = chains_ext.push();
        // i - 1 is valid and drawn: the scan has passed at least one drawn vertex before it stops
        // at an undrawn one.
        chain.push(cycle.getVertex(i - 1));
        while (i < n && types[i] == LAYOUT_NOT_DRAWN)
            chain.push(cycle.getVertex(i++));
        // A run that reaches the end closes on position 0 if that is drawn. Otherwise the chain
        // stays open here and the block below completes it.
        if (i < n || types[0] > LAYOUT_NOT_DRAWN)
            chain.push(cycle.getVertexC(i));
    }

    if (types[0] == LAYOUT_NOT_DRAWN)
    {
        // The run through position 0 goes on from the end of the ring.
        if (types[n - 1] > LAYOUT_NOT_DRAWN || chains_ext.size() == 0)
            chains_ext.push().push(cycle.getVertex(n - 1));
        // This is either the chain left open at the end of the ring or the one just started from
        // the drawn last vertex. It takes the leading undrawn vertices and then the first drawn
        // one as its closing end.
        Array<int>& chain = chains_ext.top();
        int k = 0;
        while (k < n && types[k] == LAYOUT_NOT_DRAWN)
            chain.push(cycle.getVertex(k++));
        if (k < n)
            chain.push(cycle.getVertex(k));
    }
}

// Handles a ring whose vertices are all drawn, so only edges are missing and no position changes.
// Each missing edge goes inside or becomes border. After the first blocked edge the rest are left
// undrawn and the result is false, while edges settled before it keep their new type.
bool MoleculeLayoutGraphSimple::_drawEdgesWithoutIntersection(const Cycle& cycle, const Array<int>& types)
{
    POOLED_LOCAL(Array<int>, border1v);
    POOLED_LOCAL(Array<int>, border1e);
    POOLED_LOCAL(Array<int>, border2v);
    POOLED_LOCAL(Array<int>, border2e);
    POOLED_LOCAL(Array<int>, identity);

    int n = cycle.vertexCount();
    bool ok = true;

    for (int i = 0; i < n; i++)
    {
        int e = cycle.getEdge(i);
        if (getEdgeType(e) != LAYOUT_NOT_DRAWN)
            continue;
        if (ok)
        {
            // Edges drawn earlier in this loop are compared too, since their type has already been
            // updated.
            for (int f = edgeBegin(); f != edgeEnd(); f = edgeNext(f))
                if (getEdgeType(f) > LAYOUT_NOT_DRAWN && _calcIntersection(e, f) % 10 != 1)
                {
                    ok = false;
                    break;
                }
        }
        if (!ok)
            continue;

        int v1 = cycle.getVertex(i);
        int v2 = cycle.getVertexC(i + 1);
        // An edge that crosses nothing and has an end inside the drawing cannot leave it, so the
        // outline needs no update.
        if (types[i] == LAYOUT_INSIDE || types[(i + 1) % n] == LAYOUT_INSIDE)
        {
            setEdgeType(e, LAYOUT_INSIDE);
            continue;
        }
        // The probe lies a tenth of the way along the edge: for ends (0, 0) and (10, 0) it is (1,
        // 0). As the edge crosses no drawn edge, one point off its end decides the side for the
        // whole edge.
        Vec2f probe;
        probe.lineCombin2(getPos(v1), 0.9f, getPos(v2), 0.1f);
        if (!_isPointOutside(probe))
        {
            setEdgeType(e, LAYOUT_INSIDE);
            continue;
        }

        // A new border edge: one side of the old border goes inside.
        _splitBorder(v1, v2, border1v, border1e, border2v, border2e);
        // The edge must be border before the next probe, because it closes the outline together
        // with one half of the old border. The first half is made temporary so that the probe on
        // it is judged against the new edge and the second half: outside means the first half
        // stays border, otherwise it is now enclosed.
        setEdgeType(e, LAYOUT_BORDER);
        identityMapping(*this, identity);
        _setChainType(border1v, identity, LAYOUT_TEMP_BORDER);
        probe.lineCombin2(getPos(border1v[1]), 0.9f, getPos(border1v[2]), 0.1f);
        if (!_isPointOutside(probe))
            _setChainType(border1v, identity, LAYOUT_INSIDE);
        else
        {
            _setChainType(border1v, identity, LAYOUT_BORDER);
            _setChainType(border2v, identity, LAYOUT_INSIDE);
        }
    }
    return ok;
}

// Draws the undrawn part of the ring as an arc beyond the border and then decides which half of
// the old border it covers. Up to two arcs are tried, one for each direction. A positive
// required_edges limits the call to rings with exactly that many drawn edges; zero or less accepts
// any number.
bool MoleculeLayoutGraphSimple::_attachCycleOutside(const Cycle& cycle, float length, int required_edges)
{
    attachPoll(vertexEnd());
    POOLED_LOCAL(Array<int>, types);
    int drawn_vertices, drawn_edges;
    fillCycleTypes(*this, cycle, types, drawn_vertices, drawn_edges);
    int n = cycle.vertexCount();

    if (required_edges > 0 && drawn_edges != required_edges)
        return false;
    if (drawn_edges == n)
        return true;
    if (drawn_vertices == n)
        return _drawEdgesWithoutIntersection(cycle, types);
    // An arc needs two drawn ends. A ring with one drawn vertex or none cannot be placed here.
    if (drawn_vertices < 2)
        return false;

    POOLED_LOCAL(Array<int>, chain_ext);
    POOLED_LOCAL(Array<int>, chain_int);
    int first_end, second_end;
    if (!_splitCycle(cycle, types, true, chain_ext, chain_int, first_end, second_end))
        return false;

    POOLED_LOCAL(Array<int>, border1v);
    POOLED_LOCAL(Array<int>, border1e);
    POOLED_LOCAL(Array<int>, border2v);
    POOLED_LOCAL(Array<int>, border2e);
    // The split is taken once from this graph. Each try reaches the same two border halves through
    // its own mapping.
    _splitBorder(first_end, second_end, border1v, border1e, border2v, border2e);

    POOLED_LOCAL(MoleculeLayoutGraphSimple, next_bc);
    POOLED_LOCAL(Array<int>, mapping);
    // A pooled graph may still hold an outline from earlier use, which would not belong to this
    // component.
    next_bc._outline.reset(nullptr);

    bool attached = false;
    for (int attempt = 0; attempt < 2 && !attached; attempt++)
    {
        // Every attempt starts from a fresh clone, since a rejected one leaves moved vertices,
        // changed types and perhaps an added chord behind.
        next_bc.cloneLayoutGraph(*this, &mapping);

        if (length > 1)
        {
            // The chain has interior + 1 edges, which together must span the gap between its ends.
            // With one interior vertex, length 1.2 and d = 3, the reach is 2.4, so length becomes
            // 3 / 2 + 0.2 = 1.7 and the reach 3.4. Lengths of 1 or less are not stretched.
            int interior = chain_ext.size() - 2;
            float d = Vec2f::dist(getPos(first_end), getPos(second_end));
            if ((float)(interior + 1) * length < d)
                length = d / (float)(interior + 1) + 0.2f;
        }

        // Only the clone has been touched, so returning here leaves this graph as it was.
        if (!next_bc._drawRegularCurveEx(chain_ext, first_end, second_end, length, attempt == 0, LAYOUT_BORDER, mapping))
            return false;
        // Both checks compare the try with the border still held by this graph. A failure moves on
        // to the arc in the other direction.
        if (!_checkBadTryChainOutside(chain_ext, next_bc, mapping) ||
            !_checkBadTryBorderIntersection(chain_ext, next_bc, mapping))
            continue;

        // The part of the old border that the new chain hides goes inside.
        next_bc._setChainType(border1v, mapping, LAYOUT_TEMP_BORDER);
        Vec2f probe;
        // With the first half temporary, the clone's outline is the new chain plus the second
        // half. A point on the first half that is still outside means the chain covers the second
        // half instead.
        probe.lineCombin2(next_bc.getPos(mapping[border1v[0]]), 0.9f, next_bc.getPos(mapping[border1v[1]]), 0.1f);
        if (next_bc._isPointOutside(probe))
        {
            next_bc._setChainType(border1v, mapping, LAYOUT_BORDER);
            next_bc._setChainType(border2v, mapping, LAYOUT_INSIDE);
        }
        else
            next_bc._setChainType(border1v, mapping, LAYOUT_INSIDE);

        if (attempt == 0 && chain_ext.size() > 2)
        {
            // The new chain closed by its chord must lie outside what stays
            // border.
            next_bc._setChainType(chain_ext, mapping, LAYOUT_TEMP_BORDER);
            // With the chain temporary, the chord between its ends closes the remaining half of
            // the old border into an outline for the test. If the graph has no such edge, one is
            // added with source index -1 and removed afterwards; an existing edge gets its type
            // back.
            int beg = mapping[first_end];
            int end = mapping[second_end];
            int chord = next_bc.findEdgeIndex(beg, end);
            bool added = chord < 0;
            int saved_type = 0;
            if (added)
                chord = next_bc.addLayoutEdge(beg, end, -1, LAYOUT_BORDER);
            else
            {
                saved_type = next_bc.getEdgeType(chord);
                next_bc.setEdgeType(chord, LAYOUT_BORDER);
            }
            // Leaving here skips the restoring steps below, which is harmless only because the
            // next attempt clones again.
            if (!next_bc._isPointOutside(next_bc.getPos(mapping[chain_ext[1]])))
                continue;
            next_bc._setChainType(chain_ext, mapping, LAYOUT_BORDER);
            if (added)
                next_bc.removeEdge(chord);
            else
                next_bc.setEdgeType(chord, saved_type);
        }

        // The second arc is accepted once it passes the checks above. Only the first must also
        // show that it does not enclose the old drawing, as the other arc is still available then.
        if (attempt == 1)
        {
            attached = true;
            break;
        }

        // An arc that encloses the old drawing leaves no old border vertex
        // outside the ring.
        for (int i = 1; i < border1v.size() - 1 && !attached; i++)
            attached = next_bc._isPointOutsideCycleEx(cycle, next_bc.getPos(mapping[border1v[i]]), mapping);
        // One vertex outside the ring, from either half, is enough. If both halves have none, the
        // loop goes on to the other arc.
        for (int i = 1; i < border2v.size() - 1 && !attached; i++)
            attached = next_bc._isPointOutsideCycleEx(cycle, next_bc.getPos(mapping[border2v[i]]), mapping);
    }

    // This graph takes the result only on success, so after a failed arc the caller can try
    // another length or method on the same drawing.
    if (attached)
        next_bc.copyLayoutTo(*this, mapping);
    return attached;
}

// Draws the missing part of the ring without changing the border, so the ends need not lie on it
// and no border halves are computed. Like the outside version it tries both arc directions on a
// clone, but it tests the chain against every drawn edge, not just the border.
bool MoleculeLayoutGraphSimple::_attachCycleInside(const Cycle& cycle, float length)
{
    attachPoll(vertexEnd());
    POOLED_LOCAL(Array<int>, types);
    int drawn_vertices, drawn_edges;
    fillCycleTypes(*this, cycle, types, drawn_vertices, drawn_edges);
    int n = cycle.vertexCount();

    if (drawn_edges == n)
        return true;

    // With all vertices in place only chords are missing. Each accepted chord counts as drawn when
    // the next one is tested, and the first blocked one ends the loop.
    if (drawn_vertices == n)
    {
        bool attached = true;
        for (int i = 0; i < n && attached; i++)
        {
            int e = cycle.getEdge(i);
            if (getEdgeType(e) != LAYOUT_NOT_DRAWN)
                continue;
            for (int f = edgeBegin(); f != edgeEnd(); f = edgeNext(f))
                if (getEdgeType(f) > LAYOUT_NOT_DRAWN && _calcIntersection(e, f) % 10 != 1)
                {
                    attached = false;
                    break;
                }
            if (attached)
                setEdgeType(e, LAYOUT_INSIDE);
        }
        return attached;
    }

    if (drawn_vertices <= 1)
        return false;

    POOLED_LOCAL(Array<int>, chain_ext);
    POOLED_LOCAL(Array<int>, chain_int);
    int first_end, second_end;
    if (!_splitCycle(cycle, types, false, chain_ext, chain_int, first_end, second_end))
        return false;

    POOLED_LOCAL(MoleculeLayoutGraphSimple, next_bc);
    POOLED_LOCAL(Array<int>, mapping);
    next_bc._outline.reset(nullptr);

    bool attached = false;
    for (int attempt = 0; attempt < 2 && !attached; attempt++)
    {
        next_bc.cloneLayoutGraph(*this, &mapping);
        if (!next_bc._drawRegularCurveEx(chain_ext, first_end, second_end, length, attempt == 0, LAYOUT_INSIDE, mapping))
            return false;
        // A try that meets a drawn edge is discarded, and the arc in the other direction is tried
        // next.
        attached = !chainConflicts(*this, next_bc, chain_ext, mapping, false);
    }

    if (attached)
        next_bc.copyLayoutTo(*this, mapping);
    return attached;
}

namespace
{

// Bonds at the interior vertices of a ring path that still need room:
// substituents, and bonds to atoms of the component not drawn yet.
int branchCount(const MoleculeLayoutGraphSimple& graph, const Array<int>& chain)
{
    // The chain ends are left out because both paths of the ring share them. An interior vertex
    // with outer degree 1 and one undrawn neighbour off the chain adds 2; its neighbours along the
    // chain are ring bonds and add nothing.
    int sum = 0;
    for (int i = 1; i < chain.size() - 1; i++)
    {
        sum += graph._outerDegree(chain[i]);
        const Vertex& vertex = graph.getVertex(chain[i]);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int w = vertex.neiVertex(j);
            if (w != chain[i - 1] && w != chain[i + 1] && graph.getVertexType(w) == LAYOUT_NOT_DRAWN)
                sum++;
        }
    }
    return sum;
}

// Whether the interior chain vertices of the try lie inside the drawing and
// at least min_gap from every drawn vertex.
bool chainFitsInside(const MoleculeLayoutGraph& graph, const MoleculeLayoutGraph& next_bc, const Array<int>& chain,
                     const Array<int>& mapping, float min_gap)
{
    // The outline and the other vertices come from graph, where the chain is still undrawn, so its
    // vertices are not measured against each other. The chain ends are drawn, so the gap applies
    // to them as well. Distances are compared squared: a gap of 0.5 rejects anything below 0.25.
    for (int i = 1; i < chain.size() - 1; i++)
    {
        const Vec2f& p = next_bc.getPos(mapping[chain[i]]);
        if (graph._isPointOutside(p))
            return false;
        for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
            if (graph.getVertexType(v) != LAYOUT_NOT_DRAWN && Vec2f::distSqr(p, graph.getPos(v)) < min_gap * min_gap)
                return false;
    }
    return true;
}

} // namespace

// Tries to put a bridging chain inside the drawing before the outside attachment covers a branched
// drawn path. A false result leaves this graph unchanged, so the caller can still attach the ring
// in another way.
bool MoleculeLayoutGraphSimple::_attachBridgeInside(const Cycle& cycle, int required_edges)
{
    POOLED_LOCAL(Array<int>, types);
    int drawn_vertices, drawn_edges;
    fillCycleTypes(*this, cycle, types, drawn_vertices, drawn_edges);
    int n = cycle.vertexCount();
    // A ring with all vertices drawn has no chain to place, and _splitCycle needs at least one
    // undrawn vertex.
    if ((required_edges > 0 && drawn_edges != required_edges) || drawn_vertices < 2 || drawn_vertices == n)
        return false;

    POOLED_LOCAL(Array<int>, chain_ext);
    POOLED_LOCAL(Array<int>, chain_int);
    int first_end, second_end;
    if (!_splitCycle(cycle, types, true, chain_ext, chain_int, first_end, second_end))
        return false;
    // Only a ring that spans a drawn bridge, and only when drawing it
    // outside would bury more branches than drawing it inside.
    if (chain_int.size() < 3 || branchCount(*this, chain_int) <= branchCount(*this, chain_ext))
        return false;

    POOLED_LOCAL(MoleculeLayoutGraphSimple, next_bc);
    POOLED_LOCAL(Array<int>, mapping);
    next_bc._outline.reset(nullptr);

    // Full bond length is preferred. The shorter one gives a flatter arc that may fit where the
    // full one comes too close to other vertices, so there are at most four tries.
    const float lengths[] = {1.f, 0.75f};
    for (float length : lengths)
        for (int attempt = 0; attempt < 2; attempt++)
        {
            next_bc.cloneLayoutGraph(*this, &mapping);
            bool drawn;
            try
            {
                drawn = next_bc._drawRegularCurveEx(chain_ext, first_end, second_end, length, attempt == 0,
                                                    LAYOUT_INSIDE, mapping);
            }
            catch (MoleculeLayoutGraph::Error&)
            {
                // No arc of this length: the ring is left to the outside
                // attachment.
                drawn = false;
            }
            // Leaves only the loop over directions: the next length is still tried, and after the
            // last one the method returns false.
            if (!drawn)
                break;
            // Having no crossing is not enough here: the chain could pass outside the border, or
            // run too close to a drawn vertex. Either failure leads to the arc in the other
            // direction.
            if (chainConflicts(*this, next_bc, chain_ext, mapping, false) ||
                !chainFitsInside(*this, next_bc, chain_ext, mapping, 0.5f))
                continue;
            next_bc.copyLayoutTo(*this, mapping);
            return true;
        }
    return false;
}

namespace
{

// Sum of the squared distances from p to the drawn vertices (inside or on
// the border).
double squaredDistanceSum(const MoleculeLayoutGraph& graph, const Vec2f& p)
{
    double sum = 0;
    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
    {
        // Vertices of type LAYOUT_CROSSING are not counted, so the chain being placed by
        // _attachCycleWithIntersections does not affect its own score.
        int type = graph.getVertexType(v);
        if (type == LAYOUT_INSIDE || type == LAYOUT_BORDER)
            sum += Vec2f::distSqr(p, graph.getPos(v));
    }
    return sum;
}

bool isDrawnInsideOrBorder(int type)
{
    return type == LAYOUT_INSIDE || type == LAYOUT_BORDER;
}

} // namespace

// The last resort works directly on this graph, without a clone, and may draw several chains for
// one ring. Crossing edges are accepted; what it tries to avoid is a vertex lying on an edge. A
// length raised for one chain carries over to the next.
bool MoleculeLayoutGraphSimple::_attachCycleWithIntersections(const Cycle& cycle, float length)
{
    attachPoll(vertexEnd());
    POOLED_LOCAL(Array<int>, types);
    int drawn_vertices, drawn_edges;
    fillCycleTypes(*this, cycle, types, drawn_vertices, drawn_edges);
    int n = cycle.vertexCount();

    if (drawn_vertices == n || drawn_vertices <= 1)
        return false;

    POOLED_LOCAL(ObjArray<Array<int>>, chains_ext);
    _splitCycle2(cycle, types, chains_ext);

    for (int c = 0; c < chains_ext.size(); c++)
    {
        const Array<int>& chain = chains_ext[c];
        int first_end = chain[0];
        int second_end = chain[chain.size() - 1];
        int interior = chain.size() - 2;

        // The limit bounds the retries below. With length 1 it is 4. If one interior vertex must
        // span d = 9, length becomes 0.2 + 4.5 = 4.7, above that limit, so the limit rises to
        // 7.05; otherwise the loop would not run and the chain would stay undrawn.
        float limit = 4 * length;
        float d = Vec2f::dist(getPos(first_end), getPos(second_end));
        if (d > (float)(interior + 1) * length)
        {
            length = 0.2f + d / (float)(interior + 1);
            limit = std::max(limit, 1.5f * length);
        }

        bool done = false;
        while (!done && length < limit)
        {
            done = true;
            // Grows the edges by a fifth until an arc can be drawn at all. The limit is tested
            // only by the outer loop.
            while (!_drawRegularCurve(chain, first_end, second_end, length, true, LAYOUT_CROSSING))
                length *= 1.2f;

            // The counter-clockwise arc is kept only when its first vertex
            // stands clearly farther from the drawn vertices.
            double sum1 = squaredDistanceSum(*this, getPos(chain[1]));
            _drawRegularCurve(chain, first_end, second_end, length, false, LAYOUT_CROSSING);
            double sum2 = squaredDistanceSum(*this, getPos(chain[1]));
            // The margin keeps near ties on the arc already drawn, so rounding does not decide:
            // sums of 10.0005 and 10 leave the second arc in place.
            if (sum1 - 0.001 > sum2)
                _drawRegularCurve(chain, first_end, second_end, length, true, LAYOUT_CROSSING);

            // Overlaps are checked both ways: a chain vertex on some edge, then a drawn vertex on
            // a chain edge. The ends of the tested edge are excluded because they lie on it by
            // definition.
            for (int i = 1; i < chain.size() - 1 && done; i++)
                if (_isVertexOnSomeEdge(chain[i]))
                    done = false;
            for (int i = 0; i < chain.size() - 1 && done; i++)
                for (int v = vertexBegin(); v != vertexEnd() && done; v = vertexNext(v))
                    if (v != chain[i] && v != chain[i + 1] && isDrawnInsideOrBorder(getVertexType(v)) &&
                        _isVertexOnEdge(v, chain[i], chain[i + 1]))
                        done = false;
            // Longer edges move the arc away from the overlap. Once the limit is reached the last
            // arc stays, and the method still reports true.
            if (!done)
                length *= 1.2f;
        }
    }
    return true;
}

} // namespace tarvic

// ---- hanging neighbours of a drawn vertex ----

namespace tarvic
{

int MoleculeLayoutGraph::_edgeBondOrder(int edge) const
{
    // Without a molecule the order is 0, which matches none of the tests for double or triple
    // bonds, so the placement depends on degrees alone.
    if (_molecule == nullptr)
        return 0;
    return _molecule->getBondOrder(_edgeBond(edge));
}

// Places the undrawn neighbours in adjacent_list around vert_idx: first candidate positions are
// computed, then ranked, then handed out. The usual path empties the list, while the path with two
// ears leaves it as it was.
void MoleculeLayoutGraph::_attachDandlingVertices(int vert_idx, Array<int>& adjacent_list)
{
    const Vertex& vertex = getVertex(vert_idx);
    int n_pos = 0, drawn_idx = -1, not_drawn_idx = 0;
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        // A neighbour that is drawn but whose bond to this vertex is not still counts as undrawn.
        if (getVertexType(vertex.neiVertex(i)) != LAYOUT_NOT_DRAWN && getEdgeType(vertex.neiEdge(i)) != LAYOUT_NOT_DRAWN)
        {
            n_pos++;
            drawn_idx = i;
        }
        else
            not_drawn_idx = i;
    }

    POOLED_LOCAL(Array<Vec2f>, positions);
    bool two_ears = false;
    int parity = 0;
    // With several drawn neighbours and one left, the candidates are the middles of the gaps
    // between bonds. Otherwise they fan out evenly from a drawn neighbour.
    if (n_pos > 1 && adjacent_list.size() == 1)
        _calculatePositionsOneNotDrawn(positions, n_pos, vert_idx, not_drawn_idx);
    else
        _calculatePositionsSingleDrawn(vert_idx, adjacent_list, n_pos, drawn_idx, two_ears, positions, parity);

    int ears[2] = {-1, -1};
    if (two_ears)
        for (int i = 0; i < adjacent_list.size(); i++)
            if (getVertex(adjacent_list[i]).degree() == 1)
                ears[ears[0] == -1 ? 0 : 1] = adjacent_list[i];

    // A nonzero parity means the order of the two candidates may already encode the stereo side;
    // sorting by energy could undo it.
    if (parity == 0)
        _orderByEnergy(positions);

    if (two_ears)
    {
        // The one neighbour that is not terminal takes the best position, and the two ears are
        // then placed relative to it.
        for (int i = 0; i < adjacent_list.size(); i++)
        {
            int v = adjacent_list[i];
            if (getVertex(v).degree() == 1)
                continue;
            getPos(v) = positions[0];
            setVertexType(v, LAYOUT_BORDER);
            setEdgeType(findEdgeIndex(vert_idx, v), LAYOUT_BORDER);
            break;
        }
        _attachEars(vert_idx, drawn_idx >= 0 ? vertex.neiVertex(drawn_idx) : vert_idx, ears, positions[0]);
        return;
    }

    int k = 0;
    while (adjacent_list.size() > 0)
    {
        // pop() takes the last listed neighbour first, so that one gets positions[0]. The stereo
        // code in _calculatePositionsSingleDrawn depends on this pairing. Positions left over are
        // simply unused candidates.
        int v = adjacent_list.pop();
        getPos(v) = positions[k++];
        setVertexType(v, LAYOUT_BORDER);
        setEdgeType(findEdgeIndex(vert_idx, v), LAYOUT_BORDER);
    }
}

// Gives one candidate per gap between neighbouring drawn bonds, halfway across the gap. For bonds
// at 0, 90 and 180 degrees the turns are 45, 45 and, across the wrap, (0 + 360 - 180) / 2 = 90
// degrees. _orderByEnergy then chooses among them.
void MoleculeLayoutGraph::_calculatePositionsOneNotDrawn(Array<Vec2f>& positions, int n_pos, int vert_idx, int not_drawn_idx)
{
    POOLED_LOCAL(Array<float>, angles);
    POOLED_LOCAL(Array<int>, edges);

    positions.clear_resize(n_pos);
    const Vertex& vertex = getVertex(vert_idx);
    const Vec2f& centre = getPos(vert_idx);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        if (i == not_drawn_idx)
            continue;
        Vec2f& nei = getPos(vertex.neiVertex(i));
        // A neighbour on top of the centre has no direction. The reference means this small shift
        // changes its stored position.
        if (Vec2f::dist(nei, centre) < 1e-6f)
            nei.y += 0.001f;
        Vec2f direction;
        direction.diff(nei, centre);
        angles.push(direction.tiltAngle2());
        edges.push(i);
    }

    int n = n_pos;
    // The edge indices move together with the angles, because each candidate is turned from the
    // neighbour that starts its gap.
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            if (angles[i] > angles[j])
            {
                angles.swap(i, j);
                edges.swap(i, j);
            }

    for (int k = 0; k < n - 1; k++)
        _calculatePos((angles[k + 1] - angles[k]) / 2, centre, getPos(vertex.neiVertex(edges[k])), positions[k]);
    _calculatePos((angles[0] + MATH_2PI - angles[n - 1]) / 2, centre, getPos(vertex.neiVertex(edges[n - 1])), positions[n - 1]);
}

// n_pos comes in as the number of drawn neighbours and goes out as the number of candidates. The
// count sets the geometry: 1 continues straight, 2 gives 120 degree steps, 3 gives 90 and 5 gives
// 60. Sets two_ears when the caller must place two terminal neighbours through _attachEars.
void MoleculeLayoutGraph::_calculatePositionsSingleDrawn(int vert_idx, Array<int>& adjacent_list, int& n_pos, int drawn_idx,
                                                         bool& two_ears, Array<Vec2f>& positions, int& parity)
{
    const Vertex& vertex = getVertex(vert_idx);
    int drawn_count = n_pos;
    // Without a drawn neighbour (no caller passes one) the candidates start
    // from the x axis.
    Vec2f toward = getPos(vert_idx);
    toward.x += 1;
    int w = -1;
    if (drawn_idx >= 0)
    {
        w = vertex.neiVertex(drawn_idx);
        toward = getPos(w);
    }

    if (adjacent_list.size() <= 1)
    {
        // Two candidates for one neighbour leave a choice of side, made later by energy or by
        // parity.
        n_pos = 2;
        if (drawn_count == 1 && vertex.degree() >= 2)
        {
            // A triple bond or two double bonds continue straight.
            int first = vertex.neiBegin();
            int o1 = _edgeBondOrder(vertex.neiEdge(first));
            int o2 = _edgeBondOrder(vertex.neiEdge(vertex.neiNext(first)));
            if (o1 == 3 || o2 == 3 || (o1 == 2 && o2 == 2))
                n_pos = 1;
        }
    }
    else if (!(drawn_count == 1 && adjacent_list.size() == 3))
        n_pos = adjacent_list.size();
    else
    {
        // One drawn and three undrawn neighbours start with five candidates in 60 degree steps,
        // from which the energy order picks three. The counts below may change this.
        n_pos = 5;
        int nonterminal = 0, terminal = 0, branched = 0, doubles = 0;
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int nei = vertex.neiVertex(i);
            int degree = getVertex(nei).degree();
            bool drawn = getVertexType(nei) != LAYOUT_NOT_DRAWN && getEdgeType(vertex.neiEdge(i)) != LAYOUT_NOT_DRAWN;
            if (!drawn && degree != 1)
                nonterminal++;
            if (degree == 1)
                terminal++;
            if (degree > 2)
                branched++;
            if (_edgeBondOrder(vertex.neiEdge(i)) == 2)
                doubles++;
        }
        // With one longer branch, two terminal neighbours and at most one double bond, the branch
        // continues at 120 degrees and the others become ears. Two double bonds fail this test and
        // lead to the cross with 90 degree steps below.
        if (nonterminal == 1 && doubles <= 1)
        {
            two_ears = true;
            n_pos = 2;
        }
        else if (branched > 1 || doubles > 1 || terminal == 4)
            n_pos = 3;
    }

    positions.clear_resize(n_pos);
    // The direction to the drawn neighbour takes one of n_pos + 1 equal sectors, so no candidate
    // falls on it. Each candidate is turned from the one before.
    float step = MATH_2PI / (float)(n_pos + 1);
    _calculatePos(step, getPos(vert_idx), toward, positions[0]);
    for (int m = 1; m < n_pos; m++)
        _calculatePos(step, getPos(vert_idx), positions[m - 1], positions[m]);

    // Only two candidates offer a pair of sides to choose from, and the stereo test needs both the
    // molecule and a drawn neighbour at the far end of the bond.
    if (_molecule == nullptr || n_pos != 2 || w < 0)
        return;
    int bond = _edgeBond(vertex.neiEdge(drawn_idx));
    parity = _molecule->cis_trans.getParity(bond);
    if (parity == 0 || adjacent_list.size() == 0)
        return;

    // A stereo double bond v-w puts the last listed neighbour on the side
    // its parity demands.
    int substituents[4];
    _molecule->cis_trans.getSubstituents_All(bond, substituents);
    int last_atom = _vertexAtom(adjacent_list[adjacent_list.size() - 1]);
    int pa = -1;
    for (int i = 0; i < 4 && pa < 0; i++)
        if (substituents[i] == last_atom)
            pa = i;
    // Only the first neighbour of w other than vert_idx is looked at. If it is not among the
    // substituents, u stays -1, side stays 0 and the order is not changed.
    int u = -1, pb = -1;
    const Vertex& w_vertex = getVertex(w);
    for (int i = w_vertex.neiBegin(); i != w_vertex.neiEnd(); i = w_vertex.neiNext(i))
    {
        int nei = w_vertex.neiVertex(i);
        if (nei == vert_idx)
            continue;
        for (int k = 0; k < 4 && pb < 0; k++)
            if (substituents[k] == _vertexAtom(nei))
                pb = k;
        if (pb >= 0)
            u = nei;
        break;
    }
    // For parity 1, substituent slots 0 and 2 differ by 2 and want the same side, while 0 and 3
    // want opposite sides. Any other nonzero parity reverses both answers.
    bool want_same = (parity == 1) == (std::abs(pa - pb) == 2);
    int side = 0;
    if (u >= 0 && pb >= 0)
        side = MoleculeCisTrans::sameside(Vec3f(getPos(w)), Vec3f(getPos(vert_idx)), Vec3f(getPos(u)), Vec3f(positions[0]));
    // Swapping puts the required side into positions[0], which the caller gives to the last listed
    // neighbour. A side of 0 changes nothing.
    if ((want_same && side == -1) || (!want_same && side == 1))
        positions.swap(0, 1);
}

// Sorts the candidates so that the least crowded comes first. Each drawn vertex repels with
// (morgan_code / norm + 0.5) / squared distance: a single drawn vertex has weight 1.5 and adds
// 0.375 at distance 2. Vertices marked LAYOUT_TEMP_BORDER, such as ears, do not repel.
void MoleculeLayoutGraph::_orderByEnergy(Array<Vec2f>& positions)
{
    POOLED_LOCAL(Array<float>, norm_a);
    POOLED_LOCAL(Array<float>, energies);

    norm_a.clear_resize(vertexEnd());
    float squares = 0;
    for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
    {
        int type = getVertexType(v);
        if (type == LAYOUT_NOT_DRAWN || type == LAYOUT_TEMP_BORDER)
            continue;
        norm_a[v] = (float)getLayoutVertex(v).morgan_code;
        squares += norm_a[v] * norm_a[v];
    }
    float norm = sqrtf(squares);

    energies.clear_resize(positions.size());
    energies.zerofill();
    for (int i = 0; i < positions.size(); i++)
        for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
        {
            // Must skip the same vertices as the loop above, since norm_a is filled only for those
            // that were counted.
            int type = getVertexType(v);
            if (type == LAYOUT_NOT_DRAWN || type == LAYOUT_TEMP_BORDER)
                continue;
            float d2 = Vec2f::distSqr(positions[i], getPos(v));
            // A candidate on top of a drawn vertex gets a value so large that later terms hardly
            // change it, which puts it behind the free ones and avoids dividing by nearly zero.
            if (d2 < 1e-6f)
                energies[i] = 1e20f;
            else
                energies[i] = (float)((double)energies[i] + ((double)norm_a[v] / norm + 0.5) / d2);
        }

    for (int j = 0; j < positions.size(); j++)
        for (int k = j + 1; k < positions.size(); k++)
            if (energies[k] < energies[j])
            {
                energies.swap(j, k);
                positions.swap(j, k);
            }
}

// Expects two valid ears and v_pos, the place of the third neighbour. The ears are marked
// temporary so that _orderByEnergy ignores them when it places other vertices.
void MoleculeLayoutGraph::_attachEars(int vert_idx, int drawn_idx, int* ears, const Vec2f& v_pos)
{
    setVertexType(ears[0], LAYOUT_TEMP_BORDER);
    setVertexType(ears[1], LAYOUT_TEMP_BORDER);
    setEdgeType(findEdgeIndex(vert_idx, ears[0]), LAYOUT_BORDER);
    setEdgeType(findEdgeIndex(vert_idx, ears[1]), LAYOUT_BORDER);

    Vec2f c1, c2;
    // The angles are 97.5 and 217.5 degrees from v_pos, and the one farther from the drawn
    // neighbour wins. With that neighbour at 240 degrees, 97.5 is chosen and the second ear lands
    // at 142.5, centred on 120 in the wide free sector. With it at 120, the ears land at 217.5 and
    // 262.5.
    _calculatePos(1.7016960f, getPos(vert_idx), v_pos, c1);
    _calculatePos(1.7016960f + 2.0943952f, getPos(vert_idx), v_pos, c2);
    const Vec2f& chosen = Vec2f::dist(c2, getPos(drawn_idx)) > Vec2f::dist(c1, getPos(drawn_idx)) ? c2 : c1;
    getPos(ears[0]) = chosen;
    _calculatePos(0.7853982f, getPos(vert_idx), chosen, getPos(ears[1]));
}

} // namespace tarvic
