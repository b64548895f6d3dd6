// Geometry of the layout graph: regular arcs between two drawn vertices,
// segment tests, edge shifts and the angle a drawn component occupies at a
// vertex. Everything is single precision.
#include <cmath>

#include "base/reusable_variables_pool.h"
#include "layout/molecule_layout_graph.h"

namespace tarvic
{

namespace
{

// Half the chord spanned by a symmetric chain of 2k interior vertices with
// unit edges and inner angle a, less half of x: zero when the chain spans x.
float f1(float a, int k, float x)
{
    // The middle edge lies along the chord and gives the half unit. The i-th edge out from it is
    // turned by i * (pi - a), whose cosine is cos(i * a) with alternating sign. For k = 1, a = 120
    // degrees and x = 2 the sum is -0.5 + 0.5 = 0, half a hexagon.
    float result = (1 - x) / 2;
    for (int i = 1; i <= k; i++)
        result += ((i & 1) ? -1.f : 1.f) * cosf((float)i * a);
    return result;
}

// The same for 2k + 1 interior vertices.
float f2(float a, int k, float x)
{
    // Here a vertex is in the middle, so the turns are odd multiples of (pi - a) / 2 and the
    // cosines become sines. For k = 0 and x = 1 the zero is at 60 degrees, an equilateral
    // triangle.
    float result = -x / 2;
    for (int i = 0; i <= k; i++)
        result += ((i & 1) ? -1.f : 1.f) * sinf((float)(2 * i + 1) * a / 2);
    return result;
}

float chainFunction(bool even, float a, int k, float x)
{
    return even ? f1(a, k, x) : f2(a, k, x);
}

int halfCount(int n)
{
    return (n % 2 == 0) ? n / 2 : (n - 1) / 2;
}

} // namespace

// Finds the inner angle of a regular chain with n interior vertices and unit edges whose ends are
// x apart, and the angle between its first edge and the chord. It throws when the scan finds no
// sign change.
void MoleculeLayoutGraph::_findAngles(int n, float x, float& angle, float& start)
{
    int k = halfCount(n);
    bool even = n % 2 == 0;

    // Scans down from pi in steps of pi/100 for the first interval with a
    // sign change. A chain of up to three interior vertices that can span
    // the chord changes sign at or above 0, so a scan that passes -2*pi
    // has nothing to find.
    const float step = 0.031415928f;
    // The loop steps down before it tests, so hi starts one step above pi and the first interval
    // ends at about pi.
    float hi = 3.1730077f;
    float lo = hi - step;
    while (true)
    {
        hi -= step;
        lo -= step;
        // Chains of more than three interior vertices are searched only down to about pi/2.
        if (lo < 1.5707973f && n > 3)
            throw Error("there are no roots");
        if (lo < -MATH_2PI)
            throw Error("there are no roots");
        // Zero is accepted too, so a root exactly on an interval end is not skipped. Scanning from
        // pi downwards meets the most stretched chain first.
        if (chainFunction(even, lo, k, x) * chainFunction(even, hi, k, x) <= 0)
            break;
    }

    float root = even ? _dichotomy1(lo, hi, k, x) : _dichotomy2(lo, hi, k, x);
    angle = root;
    // The chain is symmetric, so between the first edge and the chord's direction there are k
    // turns of pi - root, or k and a half when a vertex is in the middle. Four interior vertices
    // at 120 degrees give 2 * 60 = 120 degrees.
    if (even)
        start = (float)k * (MATH_PI - root);
    else
        start = (float)(2 * k + 1) * (MATH_PI - root) / 2;
}

namespace
{

// Needs a below b, because the stopping test uses m - a. The ends must not have values of the same
// sign.
float bisect(bool even, float a, float b, int k, float x)
{
    float fa = chainFunction(even, a, k, x);
    if (fa * chainFunction(even, b, k, x) > 0)
        throw MoleculeLayoutGraph::Error("there are no roots");

    // Ends when the interval is below 1e-6, at the latest when a and b are
    // neighbouring floats.
    while (true)
    {
        float m = (a + b) / 2;
        float fm = chainFunction(even, m, k, x);
        if (m - a < 1e-6f)
            return m;
        // Opposite signs at a and m put the root in the lower half. Otherwise a moves up and fa
        // goes with it, so the function is evaluated once per round.
        if (fm * fa < 0)
            b = m;
        else
        {
            a = m;
            fa = fm;
        }
    }
}

} // namespace

float MoleculeLayoutGraph::_dichotomy1(float a, float b, int k, float x)
{
    return bisect(true, a, b, k, x);
}

float MoleculeLayoutGraph::_dichotomy2(float a, float b, int k, float x)
{
    return bisect(false, a, b, k, x);
}

// Places the interior vertices of chain on a regular arc between its two ends. The chain includes
// both ends, with beg first and end last, and they must already have positions. Interior vertices
// and all chain edges get the type, while the end vertices keep theirs. Angles are found before
// any position is written, so a false result or an exception from the search leaves the layout
// unchanged.
bool MoleculeLayoutGraph::_drawRegularCurveEx(const Array<int>& chain, int beg, int end, float length, bool ccw, int type,
                                              const Array<int>& mapping)
{
    int size = chain.size();
    int n = size - 2;
    const Vec2f& start_pos = getPos(mapping[beg]);
    const Vec2f& end_pos = getPos(mapping[end]);
    float d = Vec2f::dist(start_pos, end_pos);

    // A chain of n interior vertices has n + 1 edges and cannot span more than their total length:
    // with n = 4 and length 1, a chord of 5 or more is refused.
    if (d > (float)(n + 1) * length - 1e-6f)
        return false;

    float angle, start;
    // The search works with unit edges, so the chord is scaled down here and the steps below are
    // scaled up again.
    _findAngles(n, d / length, angle, start);
    int k = halfCount(n);

    // Positions in a frame with the start at (0, 0), the end at (d, 0) and
    // the chain above the x axis.
    POOLED_LOCAL(Array<Vec2f>, local);
    local.clear_resize(size);

    float x = 0, y = 0, s = 1;
    for (int i = 0; i < k; i++)
    {
        // Each edge turns by pi - angle towards the chord. Adding angle and flipping s gives the
        // same direction. For chord 1, length 1 and n = 4, angle and start are both 120 degrees,
        // so the first two vertices are (-0.5, 0.866) and (0, 1.732), the left side of a hexagon.
        float phi = start + (float)i * angle;
        x += s * cosf(phi) * length;
        y += s * sinf(phi) * length;
        local[i + 1].set(x, y);
        s = -s;
    }
    // With an odd count one vertex is left at the top, and the line halving its inner angle is
    // vertical. For n = 1 and d = 1 it is at (0.5, 0.866).
    if (n % 2 == 1)
        local[k + 1].set(x + sinf(angle / 2) * length, y + cosf(angle / 2) * length);

    // The second half is built backwards from the end as a mirror image, so a small error in the
    // angle shows up in the middle of the chain and not at its end vertex.
    x = d;
    y = 0;
    s = 1;
    for (int i = 0; i < k; i++)
    {
        float phi = start + (float)i * angle;
        y += s * sinf(phi) * length;
        x -= s * cosf(phi) * length;
        local[size - 2 - i].set(x, y);
        s = -s;
    }

    float co = 1, si = 0;
    // Ends that coincide give no direction and would mean a division by zero, so the frame is then
    // left unrotated.
    if (d > 1e-6f)
    {
        co = (end_pos.x - start_pos.x) / d;
        si = (end_pos.y - start_pos.y) / d;
    }
    Vec2f origin = getPos(mapping[chain[0]]);

    for (int i = 1; i < size - 1; i++)
    {
        float lx = local[i].x;
        // With y pointing up, ccw puts the chain to the left of the direction from beg to end;
        // otherwise it is mirrored to the right.
        float ly = ccw ? local[i].y : -local[i].y;
        int v = mapping[chain[i]];
        getPos(v).set(lx * co - ly * si + origin.x, lx * si + ly * co + origin.y);
        setVertexType(v, type);
    }
    for (int i = 0; i < size - 1; i++)
        setEdgeType(findEdgeIndex(mapping[chain[i]], mapping[chain[i + 1]]), type);
    return true;
}

bool MoleculeLayoutGraph::_drawRegularCurve(const Array<int>& chain, int beg, int end, float length, bool ccw, int type)
{
    POOLED_LOCAL(Array<int>, identity);
    // Sized by vertexEnd, so that any vertex index can be looked up in it.
    identity.clear_resize(vertexEnd());
    for (int i = 0; i < identity.size(); i++)
        identity[i] = i;
    return _drawRegularCurveEx(chain, beg, end, length, ccw, type, identity);
}

// Finds the position t of the vertex along the edge, 0 at beg and 1 at end, and accepts it with a
// tolerance of 0.05. The ends themselves count as on the edge.
bool MoleculeLayoutGraph::_isVertexOnEdge(int vert, int beg, int end) const
{
    // The squared lengths are compared with eps itself.
    const float eps = 0.05f;
    Vec2f d, v;
    d.diff(getPos(end), getPos(beg));
    v.diff(getPos(vert), getPos(beg));

    // An edge this short is treated as a point, so the vertex only has to be close to beg. Past
    // this test at least one of d.x and d.y is well above eps, so the divisions below have a
    // usable divisor.
    if (d.x * d.x + d.y * d.y < eps)
        return v.x * v.x + v.y * v.y < eps;

    float t;
    if (fabsf(d.x) < eps)
    {
        if (fabsf(v.x) > eps)
            return false;
        t = v.y / d.y;
    }
    else if (fabsf(d.y) < eps)
    {
        if (fabsf(v.y) > eps)
            return false;
        t = v.x / d.x;
    }
    else
    {
        // On a slanted edge x and y must give nearly the same t. For an edge from (0, 0) to (1,
        // 1), the vertex (0.5, 0.52) gives 0.5 and 0.52, which is close enough.
        t = v.x / d.x;
        if (fabsf(t - v.y / d.y) >= eps)
            return false;
    }
    return t > -eps && t < 1 + eps;
}

bool MoleculeLayoutGraph::_isVertexOnSomeEdge(int vert) const
{
    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
    {
        int type = getEdgeType(e);
        if (type != LAYOUT_INSIDE && type != LAYOUT_BORDER)
            continue;
        const Edge& edge = getEdge(e);
        // An edge that ends at the vertex would report it as lying on the edge, so such edges are
        // left out.
        if (edge.beg == vert || edge.end == vert)
            continue;
        if (_isVertexOnEdge(vert, edge.beg, edge.end))
            return true;
    }
    return false;
}

namespace
{

bool near(float value, float target, float eps)
{
    return value > target - eps && value < target + eps;
}

} // namespace

// Classifies how two edges meet: 0 when an end is not drawn, 1 apart, 23 crossing inside both, 222
// or 223 when beg or end of edge1 lies inside edge2, 224 or 225 the same for edge2 inside edge1,
// 21 touching at ends, 3 overlapping on one line, 4 coinciding, 5 undecided.
int MoleculeLayoutGraph::_calcIntersection(int edge1, int edge2) const
{
    const float eps = 0.01f;
    const Edge& e1 = getEdge(edge1);
    const Edge& e2 = getEdge(edge2);

    if (getVertexType(e1.beg) == LAYOUT_NOT_DRAWN || getVertexType(e1.end) == LAYOUT_NOT_DRAWN ||
        getVertexType(e2.beg) == LAYOUT_NOT_DRAWN || getVertexType(e2.end) == LAYOUT_NOT_DRAWN)
        return 0;

    const Vec2f& p1 = getPos(e1.beg);
    const Vec2f& p2 = getPos(e1.end);
    const Vec2f& p3 = getPos(e2.beg);
    const Vec2f& p4 = getPos(e2.end);

    Vec2f a, b, c;
    a.diff(p2, p1);
    b.diff(p3, p4);
    c.diff(p3, p1);
    // Solves p1 + t * a = p3 - s * b; b runs from p4 to p3, so s is 0 at p3 and 1 at p4.
    float det = a.x * b.y - b.x * a.y;

    if (fabsf(det) >= eps)
    {
        float t = (c.x * b.y - b.x * c.y) / det; // along edge1
        float s = (a.x * c.y - c.x * a.y) / det; // along edge2

        if (t < -eps || t > 1 + eps || s < -eps || s > 1 + eps)
            return 1;
        bool t_inside = t > eps && t < 1 - eps;
        bool s_inside = s > eps && s < 1 - eps;
        if (t_inside && s_inside)
            return 23;
        if (t_inside)
        {
            if (near(s, 0, eps))
                return 224;
            if (near(s, 1, eps))
                return 225;
        }
        if (s_inside)
        {
            if (near(t, 0, eps))
                return 222;
            if (near(t, 1, eps))
                return 223;
        }
        bool t_end = near(t, 0, eps) || near(t, 1, eps);
        bool s_end = near(s, 0, eps) || near(s, 1, eps);
        if (t_end && s_end)
            return 21;
        // Reached when t or s falls exactly on a tolerance limit, because the tests above use
        // strict comparisons.
        return 5;
    }

    // Parallel: on different lines, or collinear.
    if (fabsf(c.x * a.y - c.y * a.x) > eps)
        return 1;

    float u3, u4;
    // Places the ends of edge2 on a scale where p1 is 0 and p2 is 1. With edge1 from (0, 0) to (2,
    // 0) and edge2 from (1, 0) to (4, 0) they are 0.5 and 2, which gives 3.
    if (fabsf(a.x) > eps)
    {
        u3 = c.x / a.x;
        u4 = (p4.x - p1.x) / a.x;
    }
    else
    {
        // A first edge of zero length has no direction to measure along.
        if (a.y == 0)
            return 5;
        u3 = c.y / a.y;
        u4 = (p4.y - p1.y) / a.y;
    }
    // Sorting the two makes the result independent of the direction of edge2.
    float lo = u3 < u4 ? u3 : u4;
    float hi = u3 < u4 ? u4 : u3;

    // Edge2 starts before p1, so its far end decides: still before p1 is apart, at p1 is touching,
    // beyond it is an overlap.
    if (lo <= -eps)
    {
        if (hi <= -eps)
            return 1;
        if (fabsf(hi) <= eps)
            return 21;
        return 3;
    }
    if (fabsf(lo) <= eps)
        return fabsf(1 - hi) <= eps ? 4 : 3;
    if (lo <= 1 - eps)
        return 3;
    if (fabsf(lo - 1) <= eps)
        return 21;
    return 1;
}

// Moves both ends at right angles to the edge, to the right of beg to end for a positive delta
// with y up. An edge from (0, 0) to (2, 0) with delta 0.5 moves by (0, -0.5). The ends must be
// apart, as the shift is divided by the length.
void MoleculeLayoutGraph::_shiftEdge(int edge, float delta)
{
    const Edge& e = getEdge(edge);
    Vec2f& beg = getPos(e.beg);
    Vec2f& end = getPos(e.end);
    Vec2f d;
    d.diff(end, beg);
    float length = d.length();
    Vec2f shift(d.y / length * delta, -d.x / length * delta);
    beg.add(shift);
    end.add(shift);
}

// The result lies one unit from origin, turned by phi from the direction to toward. With origin
// (0, 0), toward (1, 0) and phi = pi/2 it is (0, 1).
void MoleculeLayoutGraph::_calculatePos(float phi, const Vec2f& origin, const Vec2f& toward, Vec2f& result)
{
    Vec2f direction;
    direction.diff(toward, origin);
    float t = direction.tiltAngle() + phi;
    result.set(origin.x + cosf(t), origin.y + sinf(t));
}

// Returns the angle the drawn edges occupy at v, swept counterclockwise from the neighbour first
// to the neighbour last. The border or outline must be known beforehand, since _isPointOutside
// decides which gaps are free.
float MoleculeLayoutGraphSimple::calculateAngle(int v, int& first, int& last) const
{
    if (vertexCount() == 2)
    {
        int other = v == vertexBegin() ? vertexNext(v) : vertexBegin();
        first = last = other;
        return 0;
    }

    POOLED_LOCAL(Array<float>, angles);
    POOLED_LOCAL(Array<int>, neighbours);
    POOLED_LOCAL(Array<int>, on_left);

    const Vertex& vertex = getVertex(v);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        Vec2f direction;
        direction.diff(getPos(vertex.neiVertex(i)), getPos(v));
        angles.push(direction.tiltAngle2());
        neighbours.push(vertex.neiVertex(i));
    }

    int n = angles.size();
    if (n < 2)
    {
        // One neighbour occupies no angle.
        first = last = n == 1 ? neighbours[0] : -1;
        return 0;
    }

    // Sorts by angle and swaps the neighbours along with it, so that position i means the same
    // edge in both arrays and gap i lies between i and i + 1.
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            if (angles[i] > angles[j])
            {
                angles.swap(i, j);
                neighbours.swap(i, j);
            }

    // Which gaps between neighbours (the last one closing across 2*pi) open
    // to the outside of the drawing.
    for (int i = 0; i < n; i++)
    {
        // The closing gap runs past 2*pi, so its middle is the mean plus pi. For angles 0.5 and
        // 5.5 that is 3 + pi = 6.14, halfway between 5.5 and 6.78.
        float middle = i < n - 1 ? (angles[i] + angles[i + 1]) / 2 : (angles[n - 1] + angles[0]) / 2 + MATH_PI;
        Vec2f probe(getPos(v).x + 0.2f * cosf(middle), getPos(v).y + 0.2f * sinf(middle));
        on_left.push(_isPointOutside(probe) ? 1 : 0);
    }

    if (n == 2)
    {
        float inner = angles[1] - angles[0];
        // The occupied side is the one away from the outside gap. If neither gap is outside, the
        // smaller angle is taken: 240 degrees between the two gives 120.
        if (on_left[0] || (!on_left[1] && inner > MATH_PI))
        {
            first = neighbours[1];
            last = neighbours[0];
            return MATH_2PI - inner;
        }
        first = neighbours[0];
        last = neighbours[1];
        return inner;
    }

    // The first gap that opens outside wins, and everything except that gap is occupied.
    for (int i = 0; i < n - 1; i++)
        if (on_left[i])
        {
            first = neighbours[i + 1];
            last = neighbours[i];
            return MATH_2PI - (angles[i + 1] - angles[i]);
        }
    if (on_left[n - 1])
    {
        first = neighbours[0];
        last = neighbours[n - 1];
        return angles[n - 1] - angles[0];
    }

    // No gap opens outside: the largest occupied angle.
    float best = 0;
    // The largest occupied angle leaves out the smallest gap. With three or more neighbours that
    // gap is at most a third of a turn, so best ends above zero and first and last are set.
    for (int i = 0; i < n - 1; i++)
    {
        float value = MATH_2PI - (angles[i + 1] - angles[i]);
        if (value > best)
        {
            best = value;
            first = neighbours[i + 1];
            last = neighbours[i];
        }
    }
    float closing = angles[n - 1] - angles[0];
    if (closing > best)
    {
        best = closing;
        first = neighbours[0];
        last = neighbours[n - 1];
    }
    return best;
}

} // namespace tarvic
