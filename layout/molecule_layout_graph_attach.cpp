// Attaching a ring to the drawn part of a biconnected component: outside the
// drawing with a border update, inside it, or with crossings as the last
// resort. Tries are drawn on a scratch clone and copied back when accepted.
#include <cmath>

#include "base/reusable_variables_pool.h"
#include "layout/molecule_layout_graph.h"

namespace tarvic
{

using Cycle = MoleculeLayoutGraph::Cycle;

namespace
{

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
    return code % 10 != 1 || (code == 21 && !shareVertex(a, b));
}

// True when a new chain edge of the try conflicts with an edge of next_bc
// whose source edge in graph passes the type test.
bool chainConflicts(const MoleculeLayoutGraph& graph, const MoleculeLayoutGraph& next_bc, const Array<int>& chain,
                    const Array<int>& mapping, bool border_only)
{
    for (int i = 0; i < chain.size() - 1; i++)
    {
        int chain_edge = next_bc.findEdgeIndex(mapping[chain[i]], mapping[chain[i + 1]]);
        const Edge& ce = next_bc.getEdge(chain_edge);
        for (int e = next_bc.edgeBegin(); e != next_bc.edgeEnd(); e = next_bc.edgeNext(e))
        {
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

bool MoleculeLayoutGraph::_checkBadTryChainOutside(const Array<int>& chain_ext, const MoleculeLayoutGraph& next_bc,
                                                   const Array<int>& mapping) const
{
    for (int i = 1; i < chain_ext.size() - 1; i++)
        if (!_isPointOutside(next_bc.getPos(mapping[chain_ext[i]])))
            return false;
    return true;
}

bool MoleculeLayoutGraph::_checkBadTryBorderIntersection(const Array<int>& chain_ext, const MoleculeLayoutGraph& next_bc,
                                                         const Array<int>& mapping) const
{
    return !chainConflicts(*this, next_bc, chain_ext, mapping, true);
}

void MoleculeLayoutGraphSimple::_setChainType(const Array<int>& chain, const Array<int>& mapping, int type)
{
    for (int i = 0; i < chain.size() - 1; i++)
    {
        if (i > 0)
            setVertexType(mapping[chain[i]], type);
        setEdgeType(findEdgeIndex(mapping[chain[i]], mapping[chain[i + 1]]), type);
    }
}

bool MoleculeLayoutGraphSimple::_splitCycle(const Cycle& cycle, const Array<int>& types, bool check_boundary,
                                            Array<int>& chain_ext, Array<int>& chain_int, int& first_end,
                                            int& second_end) const
{
    int n = cycle.vertexCount();
    chain_ext.clear();
    chain_int.clear();

    if (types[0] > LAYOUT_NOT_DRAWN)
    {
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
        second_end = cycle.getVertexC(h);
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

void MoleculeLayoutGraphSimple::_splitCycle2(const Cycle& cycle, const Array<int>& types, ObjArray<Array<int>>& chains_ext) const
{
    int n = cycle.vertexCount();
    chains_ext.clear();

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
        chain.push(cycle.getVertex(i - 1));
        while (i < n && types[i] == LAYOUT_NOT_DRAWN)
            chain.push(cycle.getVertex(i++));
        if (i < n || types[0] > LAYOUT_NOT_DRAWN)
            chain.push(cycle.getVertexC(i));
    }

    if (types[0] == LAYOUT_NOT_DRAWN)
    {
        // The run through position 0 goes on from the end of the ring.
        if (types[n - 1] > LAYOUT_NOT_DRAWN || chains_ext.size() == 0)
            chains_ext.push().push(cycle.getVertex(n - 1));
        Array<int>& chain = chains_ext.top();
        int k = 0;
        while (k < n && types[k] == LAYOUT_NOT_DRAWN)
            chain.push(cycle.getVertex(k++));
        if (k < n)
            chain.push(cycle.getVertex(k));
    }
}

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
        if (types[i] == LAYOUT_INSIDE || types[(i + 1) % n] == LAYOUT_INSIDE)
        {
            setEdgeType(e, LAYOUT_INSIDE);
            continue;
        }
        Vec2f probe;
        probe.lineCombin2(getPos(v1), 0.9f, getPos(v2), 0.1f);
        if (!_isPointOutside(probe))
        {
            setEdgeType(e, LAYOUT_INSIDE);
            continue;
        }

        // A new border edge: one side of the old border goes inside.
        _splitBorder(v1, v2, border1v, border1e, border2v, border2e);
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

bool MoleculeLayoutGraphSimple::_attachCycleOutside(const Cycle& cycle, float length, int required_edges)
{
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
    _splitBorder(first_end, second_end, border1v, border1e, border2v, border2e);

    POOLED_LOCAL(MoleculeLayoutGraphSimple, next_bc);
    POOLED_LOCAL(Array<int>, mapping);
    next_bc._outline.reset(nullptr);

    bool attached = false;
    for (int attempt = 0; attempt < 2 && !attached; attempt++)
    {
        next_bc.cloneLayoutGraph(*this, &mapping);

        if (length > 1)
        {
            int interior = chain_ext.size() - 2;
            float d = Vec2f::dist(getPos(first_end), getPos(second_end));
            if ((float)(interior + 1) * length < d)
                length = d / (float)(interior + 1) + 0.2f;
        }

        if (!next_bc._drawRegularCurveEx(chain_ext, first_end, second_end, length, attempt == 0, LAYOUT_BORDER, mapping))
            return false;
        if (!_checkBadTryChainOutside(chain_ext, next_bc, mapping) ||
            !_checkBadTryBorderIntersection(chain_ext, next_bc, mapping))
            continue;

        // The part of the old border that the new chain hides goes inside.
        next_bc._setChainType(border1v, mapping, LAYOUT_TEMP_BORDER);
        Vec2f probe;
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
            if (!next_bc._isPointOutside(next_bc.getPos(mapping[chain_ext[1]])))
                continue;
            next_bc._setChainType(chain_ext, mapping, LAYOUT_BORDER);
            if (added)
                next_bc.removeEdge(chord);
            else
                next_bc.setEdgeType(chord, saved_type);
        }

        if (attempt == 1)
        {
            attached = true;
            break;
        }

        // An arc that encloses the old drawing leaves no old border vertex
        // outside the ring.
        for (int i = 1; i < border1v.size() - 1 && !attached; i++)
            attached = next_bc._isPointOutsideCycleEx(cycle, next_bc.getPos(mapping[border1v[i]]), mapping);
        for (int i = 1; i < border2v.size() - 1 && !attached; i++)
            attached = next_bc._isPointOutsideCycleEx(cycle, next_bc.getPos(mapping[border2v[i]]), mapping);
    }

    if (attached)
        next_bc.copyLayoutTo(*this, mapping);
    return attached;
}

bool MoleculeLayoutGraphSimple::_attachCycleInside(const Cycle& cycle, float length)
{
    POOLED_LOCAL(Array<int>, types);
    int drawn_vertices, drawn_edges;
    fillCycleTypes(*this, cycle, types, drawn_vertices, drawn_edges);
    int n = cycle.vertexCount();

    if (drawn_edges == n)
        return true;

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
        attached = !chainConflicts(*this, next_bc, chain_ext, mapping, false);
    }

    if (attached)
        next_bc.copyLayoutTo(*this, mapping);
    return attached;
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

bool MoleculeLayoutGraphSimple::_attachCycleWithIntersections(const Cycle& cycle, float length)
{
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
            while (!_drawRegularCurve(chain, first_end, second_end, length, true, LAYOUT_CROSSING))
                length *= 1.2f;

            // The counter-clockwise arc is kept only when its first vertex
            // stands clearly farther from the drawn vertices.
            double sum1 = squaredDistanceSum(*this, getPos(chain[1]));
            _drawRegularCurve(chain, first_end, second_end, length, false, LAYOUT_CROSSING);
            double sum2 = squaredDistanceSum(*this, getPos(chain[1]));
            if (sum1 - 0.001 > sum2)
                _drawRegularCurve(chain, first_end, second_end, length, true, LAYOUT_CROSSING);

            for (int i = 1; i < chain.size() - 1 && done; i++)
                if (_isVertexOnSomeEdge(chain[i]))
                    done = false;
            for (int i = 0; i < chain.size() - 1 && done; i++)
                for (int v = vertexBegin(); v != vertexEnd() && done; v = vertexNext(v))
                    if (v != chain[i] && v != chain[i + 1] && isDrawnInsideOrBorder(getVertexType(v)) &&
                        _isVertexOnEdge(v, chain[i], chain[i + 1]))
                        done = false;
            if (!done)
                length *= 1.2f;
        }
    }
    return true;
}

} // namespace tarvic
