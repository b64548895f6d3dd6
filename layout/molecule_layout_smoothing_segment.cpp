// A smoothing segment: its frame, its enclosing circle, and its place in the
// plane under the two shared end points.
#include "layout/molecule_layout_smoothing_segment.h"

#include <cmath>

#include "base/reusable_variables_pool.h"

namespace tarvic
{

namespace
{

// Complex product: r in the frame of d.
Vec2f frameProduct(const Vec2f& r, const Vec2f& d)
{
    // Turns and scales r so that (1,0) lands on d and (0,1) on d turned by a quarter. The
    // constructor uses it with the inverse factor to enter the frame, and _getPosition with finish
    // - start to leave it.
    return Vec2f(r.x * d.x - r.y * d.y, r.x * d.y + r.y * d.x);
}

// The ternary searches halve nothing in single precision once their interval
// is a few units of the last place; this many steps shrink any interval the
// frame can hold below the 1e-6 they aim at.
const int MAX_SEARCH_STEPS = 200;

} // namespace

// Stores each vertex in a frame where start is (0,0) and finish is (1,0). The end points are kept
// as pointers to the caller's vectors, so these must outlive the segment, and a change to them
// moves the whole segment without touching the frame positions.
MoleculeLayoutSmoothingSegment::MoleculeLayoutSmoothingSegment(MoleculeLayoutGraphSmart& graph, Vec2f& start, Vec2f& finish)
    : _length(0), _finish_number(-1), _start_number(-1), _start(&start), _finish(&finish), _layout_component_number(-1),
      _square(0), _radius(0), _segment_graph(&graph)
{
    Vec2f d = finish - start;
    _length = d.length();
    // The inverse frame factor conj(d) / |d|^2; end points on top of each
    // other give 0, so that every vertex follows the start point.
    float d2 = d.lengthSqr();
    // For start (1,1) and finish (3,1) the factor is (0.5, 0), so a vertex at (2,2) gets the frame
    // position (0.5, 0.5).
    Vec2f inverse_factor = d2 < 1e-12f ? Vec2f(0, 0) : Vec2f(d.x / d2, -d.y / d2);

    _relative_pos.clear_resize(graph.vertexEnd());
    for (int v = 0; v < _relative_pos.size(); v++)
        _relative_pos[v].zero();

    int end = -1;
    // A vertex of degree 1 marks the graph as a chain; without one it is taken for a ring piece.
    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        if (graph.getVertex(v).degree() == 1)
        {
            end = v;
            break;
        }

    if (end < 0)
    {
        // A ring piece keeps its drawing.
        for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
            _relative_pos[v] = frameProduct(graph.getPos(v) - start, inverse_factor);
    }
    else
    {
        // A chain lies evenly spaced on the axis, whatever its drawing.
        POOLED_LOCAL(Array<int>, vert);
        vert.push(end);
        vert.push(graph.getVertex(end).neiVertex(graph.getVertex(end).neiBegin()));
        while (vert.size() < graph.vertexCount())
        {
            const Vertex& last = graph.getVertex(vert.top());
            int before = vert[vert.size() - 2];
            int next = -1;
            // Goes on to the neighbour it did not come from; the other end of the chain has none
            // and stops the walk.
            for (int i = last.neiBegin(); i != last.neiEnd(); i = last.neiNext(i))
                if (last.neiVertex(i) != before)
                {
                    next = last.neiVertex(i);
                    break;
                }
            if (next < 0)
                break;
            vert.push(next);
        }
        int m = vert.size();
        // Two vertices were pushed before the walk, so m - 1 is at least 1. Four vertices get x =
        // 0, 1/3, 2/3 and 1.
        for (int i = 0; i < m; i++)
            _relative_pos[vert[i]].set((float)((double)i / (m - 1)), 0);
    }

    // Reads the frame positions, so it has to follow both branches above.
    _findEnclosingCircle();
    _square = 0;
}

namespace
{

// The largest distance from r to the points (calc_radius over a compact copy
// of the frame positions: the searches evaluate it some thousand times).
float radiusOver(const Array<Vec2f>& points, Vec2f r)
{
    const Vec2f* p = points.ptr();
    float largest = 0;
    // Compares squared distances and takes a single root at the end, as this is the innermost loop
    // of the nested searches.
    for (int i = 0, n = points.size(); i < n; i++)
        largest = std::max(largest, Vec2f::distSqr(r, p[i]));
    return sqrtf(largest);
}

// Finds the x with the smallest radius for a fixed y. Each step drops the outer third next to the
// worse probe, which is sound because the radius is convex, and leaves 2/3 of the interval: a
// width of 1 takes about 35 steps to reach 1e-6.
float searchX(const Array<Vec2f>& points, float low, float high, float y)
{
    for (int step = 0; step < MAX_SEARCH_STEPS && high - low > 1e-6f; step++)
    {
        float third = (high - low) / 3;
        float x1 = low + third, x2 = low + 2 * third;
        if (radiusOver(points, Vec2f(x1, y)) > radiusOver(points, Vec2f(x2, y)))
            low += third;
        else
            high -= third;
    }
    return high;
}

} // namespace

void MoleculeLayoutSmoothingSegment::_findEnclosingCircle()
{
    POOLED_LOCAL(Array<Vec2f>, points);
    // Starting from 0 puts the frame's origin, the start point, inside the search box even if no
    // vertex lies there.
    float min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    for (int v = _segment_graph->vertexBegin(); v != _segment_graph->vertexEnd(); v = _segment_graph->vertexNext(v))
    {
        const Vec2f& p = _relative_pos[v];
        points.push(p);
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }

    // Nested ternary searches for the centre of the smallest enclosing
    // circle (the radius is convex in the centre).
    float low = min_y, high = max_y;
    float last_x = 0;
    bool searched = false;
    for (int step = 0; step < MAX_SEARCH_STEPS && high - low > 1e-6f; step++)
    {
        float third = (high - low) / 3;
        float y1 = low + third, y2 = low + 2 * third;
        float r1 = radiusOver(points, Vec2f(searchX(points, min_x, max_x, y1), y1));
        // The x found for y2 is kept, since y2 ends up next to high, the y that is finally used.
        last_x = searchX(points, min_x, max_x, y2);
        float r2 = radiusOver(points, Vec2f(last_x, y2));
        searched = true;
        if (r1 > r2)
            low += third;
        else
            high -= third;
    }
    // A chain lies wholly on the axis, so its box has no height and the outer loop does not run;
    // one search along x is then enough.
    if (!searched)
        last_x = searchX(points, min_x, max_x, high);

    _center.set(last_x, high);
    _radius = calc_radius(_center);
}

void MoleculeLayoutSmoothingSegment::set_start_finish_number(int start_ext, int finish_ext)
{
    MoleculeLayoutGraphSmart& graph = *_segment_graph;
    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
    {
        if (graph.getVertexExtIdx(v) == start_ext)
            _start_number = v;
        if (graph.getVertexExtIdx(v) == finish_ext)
            _finish_number = v;
    }

    // Without a layout component the ends are pinned exactly onto the frame's unit axis, so
    // getPosition returns the shared end points for them.
    if (_layout_component_number == -1)
    {
        _relative_pos[_start_number].set(0, 0);
        _relative_pos[_finish_number].set(1, 0);
    }

    _center.zero();
    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        _center.add(_relative_pos[v]);
    if (graph.vertexCount() > 0)
        _center.scale(1.f / graph.vertexCount());

    _radius = 0;
    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
    {
        float r = Vec2f::dist(_center, _relative_pos[v]);
        if (r > _radius)
            _radius = r;
    }

    // Depends on _layout_component_number, which must have its final value before this call for
    // the area to be taken from the graph.
    calculate_square();
}

Vec2f MoleculeLayoutSmoothingSegment::_getPosition(Vec2f r) const
{
    // Uses the end points as they are now: as they move, the segment turns and stretches with
    // them, so its plane size is proportional to their distance.
    return *_start + frameProduct(r, *_finish - *_start);
}

Vec2f MoleculeLayoutSmoothingSegment::getPosition(int v) const
{
    return _getPosition(_relative_pos[v]);
}

const Vec2f& MoleculeLayoutSmoothingSegment::getIntPosition(int v) const
{
    return _relative_pos[v];
}

Vec2f MoleculeLayoutSmoothingSegment::getCenter() const
{
    return _getPosition(_center);
}

float MoleculeLayoutSmoothingSegment::calc_radius(Vec2f r) const
{
    float largest = 0;
    for (int v = _segment_graph->vertexBegin(); v != _segment_graph->vertexEnd(); v = _segment_graph->vertexNext(v))
        largest = std::max(largest, Vec2f::distSqr(r, _relative_pos[v]));
    return sqrtf(largest);
}

bool MoleculeLayoutSmoothingSegment::isVertexUp(int v) const
{
    // Up means the positive side of the line from start to finish, not up in the drawing. Vertices
    // on the line, such as those of an evenly spaced chain, are not up.
    return _relative_pos[v].y > 0;
}

void MoleculeLayoutSmoothingSegment::shiftStartBy(Vec2f d)
{
    // Writes through the pointer into the caller's vector, so whatever else uses that point moves
    // too. _length stays, and getLengthCoef then reports the stretch.
    _start->add(d);
}

void MoleculeLayoutSmoothingSegment::shiftFinishBy(Vec2f d)
{
    _finish->add(d);
}

void MoleculeLayoutSmoothingSegment::updateStartFinish()
{
    // Accepts the present distance as the wanted one, after which getLengthCoef gives 0 until an
    // end point moves again.
    _length = Vec2f::dist(*_start, *_finish);
}

float MoleculeLayoutSmoothingSegment::getLengthCoef() const
{
    float now = Vec2f::dist(*_start, *_finish);
    // End points on top of each other have no direction to move along.
    if (now < 1e-6f)
        return 0;
    float k = _segment_graph->vertexCount() > 2 ? 5.f : 1.f;
    // Positive when the end points are too close, negative when too far apart. A wanted length of
    // 3 at a distance of 2 gives 0.5 for a two-vertex segment and 2.5 for a larger one, which thus
    // resists stretching five times as strongly.
    return k * (_length - now) / now;
}

float MoleculeLayoutSmoothingSegment::get_min_x() const
{
    // The four bounds compute plane positions afresh on each call, so they follow moved end
    // points. The starting value is what comes back for a graph without vertices, and coordinates
    // are expected to stay within a million.
    float result = 1e6f;
    for (int v = _segment_graph->vertexBegin(); v != _segment_graph->vertexEnd(); v = _segment_graph->vertexNext(v))
        result = std::min(result, getPosition(v).x);
    return result;
}

float MoleculeLayoutSmoothingSegment::get_min_y() const
{
    float result = 1e6f;
    for (int v = _segment_graph->vertexBegin(); v != _segment_graph->vertexEnd(); v = _segment_graph->vertexNext(v))
        result = std::min(result, getPosition(v).y);
    return result;
}

float MoleculeLayoutSmoothingSegment::get_max_x() const
{
    float result = -1e6f;
    for (int v = _segment_graph->vertexBegin(); v != _segment_graph->vertexEnd(); v = _segment_graph->vertexNext(v))
        result = std::max(result, getPosition(v).x);
    return result;
}

float MoleculeLayoutSmoothingSegment::get_max_y() const
{
    float result = -1e6f;
    for (int v = _segment_graph->vertexBegin(); v != _segment_graph->vertexEnd(); v = _segment_graph->vertexNext(v))
        result = std::max(result, getPosition(v).y);
    return result;
}

// Mirrors the segment in the line through its end points. Vertices on that line, the ends among
// them, stay in place, so the neighbours sharing the ends are not disturbed.
void MoleculeLayoutSmoothingSegment::inverse()
{
    for (int v = 0; v < _relative_pos.size(); v++)
        _relative_pos[v].y = -_relative_pos[v].y;
}

void MoleculeLayoutSmoothingSegment::calculate_square()
{
    // A segment without a layout component encloses nothing, so its area is 0.
    _square = _layout_component_number < 0 ? 0.f : _segment_graph->_get_square();
}

bool MoleculeLayoutSmoothingSegment::can_touch_to(const MoleculeLayoutSmoothingSegment& other) const
{
    Vec2f mine = (*_start + *_finish) / 2;
    Vec2f theirs = (*other._start + *other._finish) / 2;
    // Circles that just meet count as touching.
    return Vec2f::dist(mine, theirs) <= get_radius() + other.get_radius();
}

} // namespace tarvic
