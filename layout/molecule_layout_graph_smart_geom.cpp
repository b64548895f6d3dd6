// Geometry of a smart layout graph's drawing: the face around a point, the
// outside tests, the border and its area, the free sector at a vertex and
// the crowding of a point.
#include <cmath>

#include "base/reusable_variables_pool.h"
#include "layout/molecule_layout_graph_smart.h"
#include "math/random.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule_cis_trans.h"

namespace tarvic
{

using Cycle = MoleculeLayoutGraph::Cycle;

namespace
{

// The counter-clockwise angle in [0, 2 pi) from direction a to direction b.
float ccwAngle(const Vec2f& a, const Vec2f& b)
{
    // atan2f gives an angle in (-pi, pi], so the lower half turn comes out negative and is shifted
    // up: cross = -1 with dot = 0 gives -pi/2, returned as 3 pi/2.
    float angle = atan2f(Vec2f::cross(a, b), Vec2f::dot(a, b));
    if (angle < 0)
        angle += (float)MATH_2PI;
    return angle;
}

} // namespace

// Casts a ray from p, takes the nearest drawn edge it meets and walks round the face on p's side
// of that edge. With nothing drawn or no closed walk, cycle becomes empty; when p lies on an edge,
// cycle keeps what the caller passed in.
void MoleculeLayoutGraphSmart::_getSurroundCycle(Cycle& cycle, Vec2f p) const
{
    POOLED_LOCAL(Array<int>, vertices);
    POOLED_LOCAL(Array<int>, edges);
    POOLED_LOCAL(Array<Vec2f>, pos);

    // A fresh generator on every call: the same point always gets the same
    // test ray.
    Random random(931170242);
    float a = 0, b = 0;
    // A zero vector has no direction and would make the norm below a divisor of zero, so it is
    // drawn again.
    while (a == 0 && b == 0)
    {
        a = (float)(2.0 * random.nextDouble() - 1.0);
        b = (float)(2.0 * random.nextDouble() - 1.0);
    }
    float norm = sqrtf(a * a + b * b);
    a /= norm;
    b /= norm;

    // Rotated about p so that the test ray is the positive x axis.
    pos.clear_resize(vertexEnd());
    int drawn = -1;
    for (int w = vertexBegin(); w != vertexEnd(); w = vertexNext(w))
    {
        Vec2f d = getPos(w) - p;
        // A pure rotation without mirroring, so left and right turns stay the same: the unit
        // direction (b, -a) lands on (1, 0).
        pos[w].set(b * d.x - a * d.y, a * d.x + b * d.y);
        if (isVertexDrawn(w) && (drawn < 0 || pos[w].y < pos[drawn].y))
            drawn = w;
    }
    if (drawn < 0)
    {
        cycle.copy(vertices, edges);
        return;
    }

    int start_edge = -1;
    float nearest = 0;
    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
    {
        if (!isEdgeDrawn(e))
            continue;
        const Vec2f& s = pos[getEdge(e).beg];
        const Vec2f& t = pos[getEdge(e).end];
        if (s.y * t.y > 0)
            continue;
        // The abscissa where the edge meets the ray's line: s = (2, -1) and t = (4, 1) give (2 +
        // 4) / 2 = 3. Negative values lie behind p.
        float x = (s.x * t.y - t.x * s.y) / (t.y - s.y);
        if (fabsf(x) < 1e-5f)
            return; // p lies on the drawing
        if (x > 0 && (start_edge < 0 || x < nearest))
        {
            start_edge = e;
            nearest = x;
        }
    }

    int start;
    if (start_edge >= 0)
    {
        const Edge& edge = getEdge(start_edge);
        // Starting at the lower end makes the walk cross the ray upwards, which puts p on its
        // left. The turning rule below keeps that left-hand face all the way round.
        start = pos[edge.beg].y < pos[edge.end].y ? edge.beg : edge.end;
    }
    else
    {
        // The ray leaves the drawing: start at its lowest vertex along its
        // most counter-clockwise drawn neighbour.
        start = drawn;
        const Vertex& vertex = getVertex(start);
        int best = -1;
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int w = vertex.neiVertex(i);
            if (!isVertexDrawn(w))
                continue;
            // The sign of one cross product can order the neighbours because none lies below the
            // lowest vertex, so their directions span at most a half turn. The outside is then on
            // the walk's left.
            if (best < 0 || Vec2f::cross(pos[vertex.neiVertex(best)] - pos[start], pos[w] - pos[start]) > 0)
                best = i;
        }
        if (best < 0)
        {
            cycle.copy(vertices, edges);
            return;
        }
        start_edge = vertex.neiEdge(best);
    }

    // The two arrays stay paired: edges[i] is the edge by which the walk leaves vertices[i].
    vertices.push(start);
    edges.push(start_edge);
    bool closed = false;
    // The bound ends a walk that never comes back to its first edge; it then counts as not closed.
    while (vertices.size() <= vertexCount())
    {
        int c = vertices.top();
        int n = getEdgeEnd(c, edges.top());
        const Vertex& vertex = getVertex(n);
        Vec2f back = pos[c] - pos[n];
        int next_edge = -1;
        float widest = -1;
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int w = vertex.neiVertex(i);
            if (w == c || !isVertexDrawn(w))
                continue;
            // The widest angle is the sharpest left turn. Coming from the west, north measures 270
            // degrees, east 180 and south 90, so the walk goes north.
            float angle = ccwAngle(back, pos[w] - pos[n]);
            if (angle >= widest)
            {
                widest = angle;
                next_edge = vertex.neiEdge(i);
            }
        }
        // A dead end: no face is closed around p.
        if (next_edge < 0)
            break;
        // The edge is compared as well as the vertex, since a border can pass through one vertex
        // several times before it is complete.
        if (n == start && next_edge == start_edge)
        {
            closed = true;
            break;
        }
        vertices.push(n);
        edges.push(next_edge);
    }

    if (!closed)
    {
        vertices.clear();
        edges.clear();
    }
    cycle.copy(vertices, edges);
}

// Adds up the signed angles under which p sees the cycle's edges: about 2 pi in size if the cycle
// winds once round p, about 0 if it does not. An empty cycle sums to 0 and so counts as outside.
bool MoleculeLayoutGraphSmart::_isPointOutsideCycle(const Cycle& cycle, const Vec2f& p) const
{
    POOLED_LOCAL(Array<Vec2f>, point);

    int k = cycle.vertexCount();
    for (int i = 0; i < k; i++)
    {
        point.push(getPos(cycle.getVertex(i)) - p);
        // On a vertex of the cycle the winding angle has no value.
        if (point.top().lengthSqr() == 0)
            return false;
    }

    float sum = 0;
    for (int i = 0; i < k; i++)
    {
        const Vec2f& d1 = point[i];
        const Vec2f& d2 = point[(i + 1) % k];
        float cosine = Vec2f::dot(d1, d2) / (d1.length() * d2.length());
        // Rounding can push the cosine just past 1, where acosf returns NaN and would spoil the
        // sum.
        float angle = acosf(std::max(-1.f, std::min(1.f, cosine)));
        if (Vec2f::cross(d1, d2) < 0)
            angle = -angle;
        sum += angle;
    }
    return fabsf(sum) < 3.1415927f;
}

bool MoleculeLayoutGraphSmart::_isPointOutside(const Vec2f& p) const
{
    Cycle cycle;
    _getSurroundCycle(cycle, p);
    if (cycle.vertexCount() == 0)
        return false;
    return _isPointOutsideCycle(cycle, p);
}

void MoleculeLayoutGraphSmart::_getBorder(Cycle& border) const
{
    // Above and to the right of every drawn vertex, so the point taken below is off the drawing
    // even when all coordinates are negative.
    float max_x = 0, max_y = 0;
    for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
        if (isVertexDrawn(v))
        {
            max_x = std::max(max_x, getPos(v).x);
            max_y = std::max(max_y, getPos(v).y);
        }
    _getSurroundCycle(border, Vec2f(max_x + 1, max_y + 1));
}

float MoleculeLayoutGraphSmart::_get_square() const
{
    Cycle border;
    _getBorder(border);

    int k = border.vertexCount();
    float area = 0;
    if (k == 0)
        return area;
    // A fan of triangles from the first vertex. Each counts with the sign of its turn, so the
    // parts that overshoot a concave border cancel; one or two vertices give 0.
    const Vec2f& origin = getPos(border.getVertex(0));
    for (int i = 1; i < k - 1; i++)
        area += Vec2f::cross(getPos(border.getVertex(i)) - origin, getPos(border.getVertex(i + 1)) - origin);
    return area / 2;
}

// Sums 1/d over the drawn vertices within 1.5 of p. The cap of 2 joins on smoothly, as 1/0.5 = 2,
// and keeps d = 0 from dividing by zero. p must be in the whole drawing's coordinates.
float MoleculeLayoutGraphSmart::_energyOfPoint(Vec2f p) const
{
    const MoleculeLayoutGraph& whole = _wholeDrawing();
    float energy = 0;
    for (int w = whole.vertexBegin(); w != whole.vertexEnd(); w = whole.vertexNext(w))
    {
        if (whole.getVertexType(w) == LAYOUT_NOT_DRAWN)
            continue;
        float d = Vec2f::dist(p, whole.getPos(w));
        if (d > 1.5f)
            continue;
        energy += d < 0.5f ? 2.f : 1.f / d;
    }
    return energy;
}

// Compares the turns at p2 and p3. For (0,1), (0,0), (1,0), (1,1) both products are -1, hence
// true; with p4 = (1,-1) the second is +1, hence false. A straight turn counts with the negative
// ones.
bool MoleculeLayoutGraphSmart::_isCisConfiguratuin(Vec2f p1, Vec2f p2, Vec2f p3, Vec2f p4)
{
    float s1 = (p3.x - p2.x) * (p2.y - p1.y) - (p3.y - p2.y) * (p2.x - p1.x);
    float s2 = (p4.x - p3.x) * (p3.y - p2.y) - (p4.y - p3.y) * (p3.x - p2.x);
    return (s1 > 0) == (s2 > 0);
}

// Picks one gap between neighbouring bonds of v and returns the angle outside it. cw_nei and
// ccw_nei receive the neighbours at the gap's start and end, counter-clockwise.
float MoleculeLayoutGraphSmart::calculateAngle(int v, int& ccw_nei, int& cw_nei) const
{
    if (vertexCount() == 2)
    {
        ccw_nei = cw_nei = vertexBegin() == v ? vertexNext(v) : vertexBegin();
        return 0;
    }

    POOLED_LOCAL(Array<float>, angles);
    POOLED_LOCAL(Array<int>, edges);
    POOLED_LOCAL(Array<bool>, on_left);

    const Vertex& vertex = getVertex(v);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        // These are positions in v's neighbour list, not edge indices, and must be swapped
        // together with the angles because choose() looks the neighbours up through them.
        edges.push(i);
        angles.push((getPos(vertex.neiVertex(i)) - getPos(v)).tiltAngle2());
    }
    int n = angles.size();
    ccw_nei = cw_nei = -1;
    if (n == 0)
        return 0;

    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            if (angles[j] < angles[i])
            {
                std::swap(angles[i], angles[j]);
                std::swap(edges[i], edges[j]);
            }

    const float two_pi = (float)MATH_2PI;
    const float pi = (float)M_PI;
    // value(i) is a full turn less gap i, so a small value means a wide gap. The last index is the
    // gap that wraps from the highest angle back to the lowest; a lone neighbour gives value 0 and
    // a middle pointing away from it.
    auto value = [&](int i) { return i < n - 1 ? two_pi - (angles[i + 1] - angles[i]) : angles[n - 1] - angles[0]; };
    auto midAngle = [&](int i) { return i < n - 1 ? (angles[i] + angles[i + 1]) / 2 : (angles[n - 1] + angles[0]) / 2 + pi; };
    auto choose = [&](int i) {
        cw_nei = vertex.neiVertex(edges[i]);
        ccw_nei = vertex.neiVertex(edges[(i + 1) % n]);
        return value(i);
    };

    for (int i = 0; i < n; i++)
    {
        float m = midAngle(i);
        // Probes just off v along the middle of each gap; true means that the gap opens to the
        // outside.
        on_left.push(_isPointOutside(getPos(v) + Vec2f(cosf(m), sinf(m)) * 0.2f));
    }

    // A stereo double bond at v keeps its substituents in the narrowest gap.
    bool stereo = false;
    if (_molecule != nullptr)
    {
        int first = vertex.neiBegin();
        for (int k = 0; k < 2 && first != vertex.neiEnd(); k++, first = vertex.neiNext(first))
            if (_molecule->cis_trans.getParity(edgeBond(vertex.neiEdge(first))) != 0)
                stereo = true;
    }
    if (stereo)
    {
        int best = 0;
        // The smallest value wins: neighbours at 0 and 120 degrees give 240 and 120, so the
        // 240-degree gap is taken. The 0.1 margin leaves near ties with the earlier gap.
        for (int i = 1; i < n; i++)
            if (value(i) < value(best) - 0.1f)
                best = i;
        return choose(best);
    }

    const MoleculeLayoutGraph& whole = _wholeDrawing();
    int first_neighbour = vertex.neiVertex(vertex.neiBegin());
    int first_ext = _parent_graph != nullptr ? getVertexExtIdx(first_neighbour) : first_neighbour;
    // If the first neighbour has no place in the whole drawing yet, the first gap that opens
    // outside is taken; without one, the energies below decide.
    if (whole.getVertexType(first_ext) == LAYOUT_NOT_DRAWN)
        for (int i = 0; i < n; i++)
            if (on_left[i])
                return choose(i);

    const Vec2f& centre = whole.getPos(_parent_graph != nullptr ? getVertexExtIdx(v) : v);
    float best_energy = 0, best_value = two_pi, result = 0;
    for (int i = 0; i < n; i++)
    {
        float m = midAngle(i);
        if (m >= two_pi)
            m -= two_pi;
        float e = _energyOfPoint(centre + Vec2f(cosf(m), sinf(m)));
        float val = value(i);
        bool close_energy = fabsf(e - best_energy) < 0.1f;
        // Lower energy decides first, then the wider gap, then a gap that opens outside. Energies
        // 1.00 and 1.05 count as equal, so values 4.2 and 2.1 make the second win. The first gap
        // is accepted unconditionally and replaces the starting values.
        if (i == 0 || best_energy > e + 0.1f || (close_energy && val < best_value - 0.1f) ||
            (close_energy && fabsf(val - best_value) < 0.1f && on_left[i]))
        {
            best_energy = e;
            best_value = val;
            result = choose(i);
        }
    }
    return result;
}

} // namespace tarvic
