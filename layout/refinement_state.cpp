// Candidate drawings of the refinement: measures, branch moves and the
// narrowest-direction turn over the convex hull.
#include "layout/refinement_state.h"

#include <cmath>

#include "base/cancellation_handler.h"
#include "graph/filter.h"
#include "layout/molecule_layout_graph.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(RefinementState)

RefinementState::RefinementState(MoleculeLayoutGraph& graph)
    : dist(0), energy(0), height(0), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(layout), _graph(graph)
{
    layout.clear();
}

RefinementState::~RefinementState()
{
}

// Copies the measures along with the positions, but not the graph: both states must belong to the
// same one, since the reference cannot be rebound.
void RefinementState::copy(const RefinementState& other)
{
    dist = other.dist;
    energy = other.energy;
    height = other.height;
    layout.copy(other.layout);
}

// Sized by vertexEnd, not vertexCount, because positions are stored under the graph's own vertex
// indices, which may have gaps. The measures keep their old values until the calc methods run
// again; the same holds after each branch move.
void RefinementState::copyFromGraph()
{
    layout.clear_resize(_graph.vertexEnd());
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        layout[v] = _graph.getPos(v);
}

void RefinementState::applyToGraph()
{
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        _graph.getPos(v) = layout[v];
}

// The squared distance, which spares the root: (0, 0) and (3, 4) give 25, so compare it only with
// other squares.
void RefinementState::calcDistance(int vertex1, int vertex2)
{
    dist = Vec2f::distSqr(layout[vertex1], layout[vertex2]);
}

void RefinementState::calcHeight()
{
    // The starting bounds suit drawings whose y values lie between -1000 and 1000. A graph without
    // vertices leaves them untouched and gives -2000.
    float max_y = -1000, min_y = 1000;
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
    {
        if (layout[v].y > max_y)
            max_y = layout[v].y;
        if (layout[v].y < min_y)
            min_y = layout[v].y;
    }
    height = max_y - min_y;
}

// Sums the inverse squared distance over all pairs, so crowded drawings score high. Two vertices
// at distance 2 add 1/4 in each direction, and halving the sum leaves 0.25.
void RefinementState::calcEnergy()
{
    // Quadratic in the drawing and called for every trial: the rows poll
    // the session's handler about every million pairs.
    static thread_local int work = 0;
    double sum = 0;
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
    {
        // The counter outlives the call, so many small trials add up to a poll too: with 100
        // vertices, roughly every 105 calls.
        pollCancellation(work, _graph.vertexEnd(), 1 << 20, "molecule layout");
        for (int w = _graph.vertexBegin(); w != _graph.vertexEnd(); w = _graph.vertexNext(w))
        {
            if (v == w)
                continue;
            float q = Vec2f::distSqr(layout[v], layout[w]);
            // Vertices closer than 0.01 get a fixed penalty, which avoids a division by zero and
            // far outweighs the 10000 that the closest other pair can add.
            sum += q < 0.0001f ? 5000000.0 : 1.0 / q;
        }
    }
    energy = sum / 2;
}

// Mirrors the vertices the filter rejects across the line through beg and end; those it accepts
// stay. The two ends lie on the axis and keep their places on either side.
void RefinementState::flipBranch(const Filter& filter, const RefinementState& from, int beg, int end)
{
    const Vec2f p1 = from.layout[beg];
    const Vec2f p2 = from.layout[end];
    Vec2f d;
    d.diff(p2, p1);
    float length2 = d.lengthSqr();
    // Without a direction there is no axis. The throw comes before the layout is resized, so this
    // state keeps its former drawing.
    if (length2 < 1e-9f)
        throw Error("too small edge");

    layout.clear_resize(from.layout.size());
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
    {
        const Vec2f& q = from.layout[v];
        if (filter.valid(v))
        {
            layout[v] = q;
            continue;
        }
        // t is the foot of the perpendicular as a fraction of the edge. With p1 (0, 0), p2 (2, 0)
        // and q (1, 1), t is 0.5, the foot (1, 0) and the image (1, -1).
        float t = Vec2f::dot(q - p1, d) / length2;
        layout[v].set(2 * (p1.x + t * d.x) - q.x, 2 * (p1.y + t * d.y) - q.y);
    }
}

// Takes degrees, counterclockwise with y upwards: 90 turns (1, 0) about the origin into (0, 1).
// Vertex v is the pivot and stays; a null filter turns everything else.
void RefinementState::_rotate(const Filter* filter, const RefinementState& from, int v, float angle)
{
    float radians = 3.1415927f * angle / 180;
    float co = cosf(radians), si = sinf(radians);
    const Vec2f centre = from.layout[v];

    layout.clear_resize(from.layout.size());
    for (int w = _graph.vertexBegin(); w != _graph.vertexEnd(); w = _graph.vertexNext(w))
    {
        const Vec2f& q = from.layout[w];
        if (filter != nullptr && filter->valid(w))
        {
            layout[w] = q;
            continue;
        }
        float dx = q.x - centre.x, dy = q.y - centre.y;
        layout[w].set(centre.x + (co * dx - si * dy), centre.y + (si * dx + co * dy));
    }
}

void RefinementState::rotateBranch(const Filter& filter, const RefinementState& from, int v, float angle)
{
    _rotate(&filter, from, v, angle);
}

void RefinementState::rotateLayout(const RefinementState& from, int v, float angle)
{
    _rotate(nullptr, from, v, angle);
}

void RefinementState::stretchBranch(const Filter& filter, const RefinementState& from, int beg, int end, int k)
{
    const Vec2f p1 = from.layout[beg];
    const Vec2f p2 = from.layout[end];
    Vec2f d;
    d.diff(p2, p1);
    float length = d.length();
    if (length < 1e-6f)
        throw Error("too small edge");

    d.scale(0.1f * (float)k / length);
    // The shift points from beg to end, which suits a moving beg; when beg is fixed, the other
    // side moves and the sign turns. A positive k thus brings the ends together: beg fixed at (0,
    // 0), end at (1, 0) and k = 3 put end at (0.7, 0).
    if (filter.valid(beg))
        d.negate();

    layout.clear_resize(from.layout.size());
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
    {
        layout[v] = from.layout[v];
        if (!filter.valid(v))
            layout[v].add(d);
    }
}

// Expects a connected graph: the degree test alone would also accept two separate triangles.
bool RefinementState::is_small_cycle() const
{
    if (_graph.vertexCount() > 9)
        return false;
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        if (_graph.getVertex(v).degree() != 2)
            return false;
    return true;
}

// Returns radians, while rotateLayout takes degrees, so a caller must convert. It reads only the
// layout, which has to be filled first.
float RefinementState::calc_best_angle() const
{
    POOLED_LOCAL(Array<int>, hull);
    POOLED_LOCAL(Array<int>, on_hull);

    int start = _graph.vertexBegin();
    for (int v = _graph.vertexNext(start); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        if (layout[v].y < layout[start].y || (layout[v].y == layout[start].y && layout[v].x < layout[start].x))
            start = v;

    // Gift wrapping. A vertex already on the hull is never offered again and
    // the walk takes at most one step per vertex, so coincident or collinear
    // positions cannot keep it going.
    on_hull.clear_resize(_graph.vertexEnd());
    // The start is left unmarked on purpose: the walk has to be able to choose it again, which is
    // how it sees that the hull is closed.
    on_hull.zerofill();
    hull.push(start);
    int last = start;
    for (int step = 0; step < _graph.vertexCount(); step++)
    {
        int candidate = -1;
        for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        {
            if (v == last || on_hull[v])
                continue;
            if (candidate < 0)
            {
                candidate = v;
                continue;
            }
            // A positive cross product means v lies clockwise of the candidate: from (0, 0), v (1,
            // 0) replaces (1, 1). The hull therefore runs counterclockwise. On a tie the farther
            // vertex wins, which skips points inside a straight side.
            float turn = Vec2f::cross(layout[v] - layout[last], layout[candidate] - layout[last]);
            if (turn > 0 ||
                (turn == 0 && Vec2f::distSqr(layout[v], layout[last]) > Vec2f::distSqr(layout[candidate], layout[last])))
                candidate = v;
        }
        if (candidate < 0 || candidate == start)
            break;
        hull.push(candidate);
        on_hull[candidate] = 1;
        last = candidate;
    }

    // Rotating calipers: the hull edge with the smallest width.
    int n = hull.size();
    auto point = [&](int i) -> const Vec2f& { return layout[hull[i % n]]; };
    int j = 1;
    int best = 0;
    float best_width = 0;
    for (int i = 0; i < n; i++)
    {
        const Vec2f& a = point(i);
        const Vec2f& b = point(i + 1);
        Vec2f d;
        d.diff(b, a);
        float l = d.length();
        // The distance of q from the line through a and b: for (0, 0), (2, 0) and q (1, 3) it is 6
        // / 2 = 3.
        auto distance = [&](const Vec2f& q) { return fabsf((d.y * q.x - d.x * q.y + b.x * a.y - b.y * a.x) / l); };
        // j is kept from edge to edge, since the farthest corner only moves forward as the edge
        // goes round the hull. The guard ends the loop after one full turn at the latest.
        for (int guard = 0; guard < n && distance(point(j + 1)) > distance(point(j)); guard++)
            j = (j + 1) % n;
        float width = distance(point(j));
        if (i == 0 || width < best_width)
        {
            best = i;
            best_width = width;
        }
    }
    Vec2f v;
    v.diff(point(best + 1), point(best));
    // Turning by the negated direction lays the chosen edge level, so the smallest width becomes
    // the height. An edge along (1, 1) gives about -0.785, or -45 degrees.
    return -atan2f(v.y, v.x);
}

} // namespace tarvic
