// The outer border of a drawing and the inside/outside tests: an even-odd
// ray test whose ray directions come from a generator seeded the same way
// in every test, so that every decision repeats exactly.
#include <cmath>

#include "base/reusable_variables_pool.h"
#include "layout/molecule_layout_graph.h"
#include "math/random.h"

namespace tarvic
{

using Cycle = MoleculeLayoutGraph::Cycle;

namespace
{

// The three tests below share this value, so changing it changes the directions tried in all of
// them.
const int RAY_SEED = 931170242;

// One ray direction: two successive draws in single precision.
void drawDirection(Random& random, float& dx, float& dy)
{
    // The two draws are separate statements, so u1 comes first in the sequence; as arguments of
    // one call their order would be unspecified. A draw of 0.75 becomes a component of 0.5.
    float u1 = (float)random.nextDouble();
    float u2 = (float)random.nextDouble();
    dx = 2.f * (u1 - 0.5f);
    dy = 2.f * (u2 - 0.5f);
}

// 1 when the ray from p in direction (dx, dy) meets the segment a-b, 0 when
// not; with check, -1 when the ray passes through an end of the segment.
int _isRayIntersectWithCheck(float dx, float dy, const Vec2f& p, const Vec2f& a, const Vec2f& b, bool check)
{
    const float eps = 0.0001f;
    Vec2f w, u;
    // Solves p + t * d = a + s * (b - a) by Cramer's rule, with w = a - b and u = a - p. For p (0,
    // 0), d (1, 0), a (2, 1), b (2, -1): w = (0, 2), u = (2, 1), det = 2, so s = 0.5, t = 2 and
    // the result is 1.
    w.diff(a, b);
    u.diff(a, p);
    float det = dx * w.y - w.x * dy;

    if (fabsf(det) >= eps)
    {
        float s = (dx * u.y - dy * u.x) / det; // along the segment, 0 at a
        float t = (u.x * w.y - u.y * w.x) / det; // along the ray
        // Comes before the test on t, so an end that lies on the ray's line behind p also gives
        // -1. That costs the caller no more than another direction.
        if (check && (fabsf(s) < eps || fabsf(s - 1) < eps))
            return -1;
        // The slack makes a point lying on the segment count as a hit. It also lets two segments
        // that share an end both count a ray through that end, which is why callers that do not
        // use check first reject directions close to a vertex.
        if (t < -eps || s < -eps || s > 1.0001f)
            return 0;
        return 1;
    }

    // Parallel to the ray.
    if (fabsf(u.x * dy - u.y * dx) > eps)
        return 0;

    float ta, tb;
    // Measures both ends along the ray, dividing by dx unless it is too small to divide by.
    if (fabsf(dx) > eps)
    {
        ta = u.x / dx;
        tb = (b.x - p.x) / dx;
    }
    else
    {
        ta = u.y / dy;
        tb = (b.y - p.y) / dy;
    }
    float lo = ta < tb ? ta : tb;
    float hi = ta < tb ? tb : ta;
    if (check && fabsf(lo) < eps && fabsf(hi) <= eps)
        return -1;
    // As lo is not above hi, hi decides: a segment on the ray's line counts as one hit unless it
    // lies wholly behind p.
    if (lo > -eps || hi > -eps)
        return 1;
    return 0;
}

bool _isRayIntersect(float dx, float dy, const Vec2f& p, const Vec2f& a, const Vec2f& b)
{
    return _isRayIntersectWithCheck(dx, dy, p, a, b, false) == 1;
}

// True when the ray from p passes within the threshold of a reference point.
bool _grazes(float dx, float dy, const Vec2f& p, const Vec2f& q, float threshold)
{
    // The two quotients are equal when q is on the line through p, ahead of it or behind. For p
    // (0, 0), direction (0.5, 0.5) and q (1, 1.02) they are 2 and 2.04, so q is grazed at a
    // threshold of 0.1. Both components must be nonzero, which the callers ensure by redrawing
    // small ones.
    return fabsf((q.x - p.x) / dx - (q.y - p.y) / dy) < threshold;
}

} // namespace

// Tests against the outline polygon when there is one, otherwise against the edges typed
// LAYOUT_BORDER, so in that case the border types must be set before the call. With no border
// edges at all the count stays 0 and the point is outside.
bool MoleculeLayoutGraphSimple::_isPointOutside(const Vec2f& p) const
{
    Random random(RAY_SEED);
    const Array<Vec2f>* outline = getOutline();
    int bad = 0;

    while (true)
    {
        float dx, dy;
        // Directions close to an axis are drawn again, since _grazes divides by both components.
        // These redraws do not count towards the limit on bad directions.
        do
            drawDirection(random, dx, dy);
        while (fabsf(dx) < 0.01f || fabsf(dy) < 0.01f);

        bool grazing = false;
        if (outline != nullptr)
        {
            for (int i = 0; i < outline->size() && !grazing; i++)
                grazing = _grazes(dx, dy, p, outline->at(i), 0.1f);
        }
        else
        {
            for (int v = vertexBegin(); v != vertexEnd() && !grazing; v = vertexNext(v))
                grazing = getVertexType(v) == LAYOUT_BORDER && _grazes(dx, dy, p, getPos(v), 0.1f);
        }
        if (grazing)
        {
            // The 101st grazing direction ends the test, and the undecided point is reported as
            // not outside.
            if (++bad > 100)
                return false;
            continue;
        }

        int count = 0;
        if (outline != nullptr)
        {
            int n = outline->size();
            for (int i = 0; i < n; i++)
                if (_isRayIntersect(dx, dy, p, outline->at(i), outline->at((i + 1) % n)))
                    count++;
        }
        else
        {
            // The parity does not depend on the order of the edges, so the border need not be
            // walked as a ring here.
            for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
            {
                if (getEdgeType(e) != LAYOUT_BORDER)
                    continue;
                const Edge& edge = getEdge(e);
                if (_isRayIntersect(dx, dy, p, getPos(edge.beg), getPos(edge.end)))
                    count++;
            }
        }
        // A point inside a square has one crossing, which is odd. A point beside it has none or
        // two, which is even and means outside.
        return (count & 1) == 0;
    }
}

// The same parity test against one ring, whatever the vertex and edge types are, so _border_cb can
// use it before any border is marked. The threshold is far smaller than in _isPointOutside, and
// the 51st grazing direction gives false.
bool MoleculeLayoutGraphSimple::_isPointOutsideCycle(const Cycle& cycle, const Vec2f& p) const
{
    Random random(RAY_SEED);
    int n = cycle.vertexCount();
    int bad = 0;

    while (true)
    {
        float dx, dy;
        do
            drawDirection(random, dx, dy);
        while (fabsf(dx) < 0.01f || fabsf(dy) < 0.01f);

        bool grazing = false;
        for (int i = 0; i < n && !grazing; i++)
            grazing = _grazes(dx, dy, p, getPos(cycle.getVertex(i)), 1e-6f);
        if (grazing)
        {
            if (++bad > 50)
                return false;
            continue;
        }

        int count = 0;
        for (int i = 0; i < n; i++)
            if (_isRayIntersect(dx, dy, p, getPos(cycle.getVertex(i)), getPos(cycle.getVertexC(i + 1))))
                count++;
        return (count & 1) == 0;
    }
}

// Looks positions up through mapping, so the ring may use the indices of another graph. It has no
// filter on directions: a ray through an end of a ring edge is noticed during the count and the
// whole count is dropped.
bool MoleculeLayoutGraph::_isPointOutsideCycleEx(const Cycle& cycle, const Vec2f& p, const Array<int>& mapping) const
{
    Random random(RAY_SEED);
    int n = cycle.vertexCount();

    for (int attempt = 0; attempt < 50; attempt++)
    {
        float dx, dy;
        drawDirection(random, dx, dy);

        int count = 0;
        bool ambiguous = false;
        for (int i = 0; i < n && !ambiguous; i++)
        {
            const Vec2f& a = getPos(mapping[cycle.getVertex(i)]);
            const Vec2f& b = getPos(mapping[cycle.getVertexC(i + 1)]);
            int r = _isRayIntersectWithCheck(dx, dy, p, a, b, true);
            if (r == -1)
                ambiguous = true;
            else if (r == 1)
                count++;
        }
        // A count is used only if the loop met no ambiguous edge; otherwise the next direction
        // starts again from zero.
        if (!ambiguous)
            return (count & 1) == 0;
    }
    return false;
}

// Walks the border edges from the first one until the start vertex returns. The edge at position i
// joins the vertices at i and i + 1, and the last edge closes the ring. Without border edges the
// passed ring is left as it was.
void MoleculeLayoutGraphSimple::_getBorder(Cycle& border) const
{
    int n = 0;
    int first_edge = -1;
    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
    {
        if (getEdgeType(e) != LAYOUT_BORDER)
            continue;
        if (first_edge < 0)
            first_edge = e;
        // The number of border edges also limits the walk below, because a closed ring has as many
        // vertices as edges.
        n++;
    }
    if (n == 0)
        return;

    POOLED_LOCAL(Array<int>, vertices);
    POOLED_LOCAL(Array<int>, edges);

    int prev = getEdge(first_edge).beg;
    int cur = getEdge(first_edge).end;
    vertices.push(prev);
    edges.push(first_edge);

    while (cur != vertices[0])
    {
        const Vertex& vertex = getVertex(cur);
        int next = -1;
        int next_edge = -1;
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int nei = vertex.neiVertex(i);
            // Leaving out prev keeps the walk from turning back along the edge it came by.
            if (nei != prev && getEdgeType(vertex.neiEdge(i)) == LAYOUT_BORDER)
            {
                next = nei;
                next_edge = vertex.neiEdge(i);
                break;
            }
        }
        if (next < 0)
            throw Error("corrupted border");

        vertices.push(cur);
        edges.push(next_edge);
        // Stops a walk that runs into a loop not containing the start vertex, which would
        // otherwise never end.
        if (vertices.size() > n)
            throw Error("corrupted border");
        prev = cur;
        cur = next;
    }

    border.copy(vertices, edges);
    // Makes the ring start at its lowest vertex index; the positions in _splitBorder count from
    // there.
    border.canonize();
}

// Cuts the border into two paths that both contain the two given vertices, each with one vertex
// more than edges. With six border vertices and cuts at positions 1 and 4, the first path has
// vertices 1, 2, 3, 4 and edges 1, 2, 3, the second has vertices 4, 5, 0, 1 and edges 4, 5, 0.
void MoleculeLayoutGraphSimple::_splitBorder(int vert1, int vert2, Array<int>& border1v, Array<int>& border1e,
                                             Array<int>& border2v, Array<int>& border2e) const
{
    Cycle border;
    _getBorder(border);

    int i1 = border.findVertex(vert1);
    int i2 = border.findVertex(vert2);
    if (i1 == -1 || i2 == -1)
        throw Error("border division by non-boundary vertex");
    // After the swap the first path starts at whichever vertex comes earlier in the border, which
    // may be vert2.
    if (i1 > i2)
    {
        int t = i1;
        i1 = i2;
        i2 = t;
    }

    border1v.clear();
    border1e.clear();
    border2v.clear();
    border2e.clear();

    for (int i = i1; i <= i2; i++)
        border1v.push(border.getVertex(i));
    for (int i = i1; i < i2; i++)
        border1e.push(border.getEdge(i));

    int n = border.vertexCount();
    for (int i = i2; i < n; i++)
        border2v.push(border.getVertex(i));
    for (int i = 0; i <= i1; i++)
        border2v.push(border.getVertex(i));
    for (int i = i2; i < n; i++)
        border2e.push(border.getEdge(i));
    for (int i = 0; i < i1; i++)
        border2e.push(border.getEdge(i));
}

// Checks one candidate ring. It returns true, with the layout untouched, if some vertex or edge
// middle lies outside the ring, and false after marking the ring as the border. The context must
// be the layout itself.
bool MoleculeLayoutGraph::_border_cb(Graph& /*graph*/, const Array<int>& vertices, const Array<int>& edges, void* context)
{
    MoleculeLayoutGraph& layout = *static_cast<MoleculeLayoutGraph*>(context);
    Cycle cycle(vertices, edges);

    POOLED_LOCAL(Array<int>, types);

    types.clear_resize(layout.vertexEnd());
    types.fill(1);
    // Ring vertices are skipped, since a point on the ring itself has no clear side.
    for (int i = 0; i < cycle.vertexCount(); i++)
        types[cycle.getVertex(i)] = 2;
    for (int v = layout.vertexBegin(); v != layout.vertexEnd(); v = layout.vertexNext(v))
        if (types[v] == 1 && layout._isPointOutsideCycle(cycle, layout.getPos(v)))
            return true;

    types.clear_resize(layout.edgeEnd());
    types.fill(1);
    for (int i = 0; i < cycle.vertexCount(); i++)
        types[cycle.getEdge(i)] = 2;
    for (int e = layout.edgeBegin(); e != layout.edgeEnd(); e = layout.edgeNext(e))
    {
        if (types[e] != 1)
            continue;
        const Edge& edge = layout.getEdge(e);
        Vec2f middle;
        // An edge between two ring vertices can run outside the ring although both its ends are on
        // it, so the middle has to be tested as well.
        middle.lineCombin2(layout.getPos(edge.beg), 0.5f, layout.getPos(edge.end), 0.5f);
        if (layout._isPointOutsideCycle(cycle, middle))
            return true;
    }

    // This ring encloses the whole component: it is the outer border.
    for (int v = layout.vertexBegin(); v != layout.vertexEnd(); v = layout.vertexNext(v))
        layout.setVertexType(v, LAYOUT_INSIDE);
    for (int e = layout.edgeBegin(); e != layout.edgeEnd(); e = layout.edgeNext(e))
        layout.setEdgeType(e, LAYOUT_INSIDE);
    // Must follow the two loops above, which set the whole component to LAYOUT_INSIDE, the ring
    // included.
    for (int i = 0; i < cycle.vertexCount(); i++)
    {
        layout.setVertexType(cycle.getVertex(i), LAYOUT_BORDER);
        layout.setEdgeType(cycle.getEdge(i), LAYOUT_BORDER);
    }
    return false;
}

} // namespace tarvic
