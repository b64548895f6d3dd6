// MoleculeLayoutSmoothingSegment: a rigid piece of a drawn cycle (a drawn
// ring part or a free chain) held in its own frame and placed in the plane by
// two end points it shares with its neighbours.
#pragma once

#include "base/array.h"
#include "base/obj_array.h"
#include "base/ptr_array.h"
#include "layout/molecule_layout_graph_smart.h"
#include "math/vec2f.h"

namespace tarvic
{

class MoleculeLayoutSmoothingSegment
{
public:
    // The segment over the graph's vertices between the two end points
    // (which it keeps by reference): a ring piece keeps its drawing in the
    // frame of the end points, a chain (a graph with a vertex of degree 1)
    // lies evenly spaced on the line between them. The caller then sets the
    // layout component number and the end vertices, in this order.
    MoleculeLayoutSmoothingSegment(MoleculeLayoutGraphSmart& graph, Vec2f& start, Vec2f& finish);

    void set_layout_component_number(int number)
    {
        _layout_component_number = number;
    }
    int get_layout_component_number() const
    {
        return _layout_component_number;
    }

    // The segment graph's vertices whose external indices are the given
    // ones become the end vertices; a segment of no piece puts them at
    // (0, 0) and (1, 0) of its frame. The enclosing circle becomes the mean
    // of the frame positions with the largest distance from it.
    void set_start_finish_number(int start_ext, int finish_ext);

    int get_start() const
    {
        return _start_number;
    }
    int get_finish() const
    {
        return _finish_number;
    }
    bool is_start(int v) const
    {
        return v == _start_number;
    }
    bool is_finish(int v) const
    {
        return v == _finish_number;
    }

    // The plane position of vertex v under the current end points.
    Vec2f getPosition(int v) const;
    // The plane position of a frame point.
    Vec2f _getPosition(Vec2f r) const;
    const Vec2f& getIntPosition(int v) const;
    Vec2f getCenter() const;
    const Vec2f& getIntCenter() const
    {
        return _center;
    }
    // The largest distance from a frame point to a vertex's frame position.
    float calc_radius(Vec2f r) const;
    float get_radius() const
    {
        return _radius * _length;
    }
    // The vertex lies left of the start-finish direction.
    bool isVertexUp(int v) const;

    void shiftStartBy(Vec2f d);
    void shiftFinishBy(Vec2f d);
    // The end points' distance becomes the length to keep.
    void updateStartFinish();
    float getLength() const
    {
        return _length;
    }
    // How far the end points moved apart (negative) or together since the
    // length was measured, relative to their distance now; five times that
    // for a rigid piece of more than two vertices.
    float getLengthCoef() const;

    float get_min_x() const;
    float get_min_y() const;
    float get_max_x() const;
    float get_max_y() const;

    // Mirrors the segment across its start-finish axis.
    void inverse();
    // The signed area of the segment graph's border, 0 for a segment of no
    // piece.
    void calculate_square();
    float get_square() const
    {
        return _square;
    }
    // The enclosing circles of the two segments, around the midpoints of
    // their end points, meet.
    bool can_touch_to(const MoleculeLayoutSmoothingSegment& other) const;

    MoleculeLayoutGraphSmart& getGraph() const
    {
        return *_segment_graph;
    }

private:
    void _findEnclosingCircle();

    float _length;
    Array<Vec2f> _relative_pos;
    int _finish_number;
    int _start_number;
    Vec2f* _start;
    Vec2f* _finish;
    Vec2f _center;
    int _layout_component_number;
    float _square;
    float _radius;
    MoleculeLayoutGraphSmart* _segment_graph;
};

// The segments of one drawn cycle in ring order, with the layout graphs they
// point to: the graphs belong to the list, so they live exactly as long as
// the segments.
class MoleculeLayoutSmoothingSegments : public ObjArray<MoleculeLayoutSmoothingSegment>
{
public:
    void clear()
    {
        ObjArray<MoleculeLayoutSmoothingSegment>::clear();
        graphs.clear();
    }

    PtrArray<MoleculeLayoutGraphSmart> graphs;
};

} // namespace tarvic
