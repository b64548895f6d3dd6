// MoleculeLayoutGraphSmart: the smart kind of layout graph, which draws ring
// systems from drawn templates or ring by ring on the macrocycle lattice and
// relaxes each placed ring by segment smoothing.
#pragma once

#include <cstdint>
#include <functional>

#include "base/array.h"
#include "base/exception.h"
#include "base/obj_array.h"
#include "base/ptr_array.h"
#include "layout/molecule_layout_graph.h"
#include "math/vec2f.h"

namespace tarvic
{

class BaseMolecule;
class BiconnectedDecomposer;
class Filter;
class MoleculeLayoutMacrocyclesLattice;
class MoleculeLayoutSmoothingSegment;
class MoleculeLayoutSmoothingSegments;
struct local_pair_ii;

class MoleculeLayoutGraphSmart : public MoleculeLayoutGraph
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "layout_graph_smart");

    MoleculeLayoutGraphSmart();
    ~MoleculeLayoutGraphSmart() override;

    // The base clear, then no layout components.
    void clear() override;
    // A new, empty smart graph, owned by the caller.
    MoleculeLayoutGraph* getInstance() override;

    // The free sector around v where a new bond goes: returns 2 pi minus its
    // width, with the neighbours at its counter-clockwise and clockwise
    // edges. Stereo bonds at v take the narrowest-valued sector; otherwise a
    // sector outside the drawing, or the least crowded one.
    float calculateAngle(int v, int& ccw_nei, int& cw_nei) const override;

    void makeLayoutSubgraph(MoleculeLayoutGraph& graph, Filter& filter) override;
    // The subgraph of graph on the vertices (and, with an edge filter, the
    // edges) that pass, with copies of their records; graph becomes the
    // parent graph.
    void makeLayoutSubgraph(MoleculeLayoutGraph& graph, Filter& vertex_filter, Filter* edge_filter);

    void layout(BaseMolecule& molecule, float bond_length, const Filter* filter, bool respect_existing) override;
    // A smart graph records no mirror image.
    void flipped() override
    {
    }

    // The outer border of the drawing: the surround cycle of a point beyond
    // its upper right corner.
    void _getBorder(Cycle& border) const override;
    // The surround cycle of p is found and p lies outside it; false when no
    // cycle surrounds p (p on a drawn edge).
    bool _isPointOutside(const Vec2f& p) const override;
    // The winding angle of the cycle around p is below pi.
    bool _isPointOutsideCycle(const Cycle& cycle, const Vec2f& p) const override;
    // Morgan codes with coefficient 3 and 7 rounds into the records, their
    // sum into the total.
    void _calcMorganCodes() override;
    void _assignAbsoluteCoordinates(float bond_length) override;
    void _assignRelativeCoordinates(int& fixed_component, const MoleculeLayoutGraph& supergraph) override;

    // ---- what the template finder uses ----

    using MoleculeLayoutGraph::getMolecule;
    BaseMolecule* getMolecule() const
    {
        return _molecule;
    }
    // Indexed by the external edge index of this graph's edges (null when
    // there is none).
    const int* getEdgeMapping() const
    {
        return _molecule_edge_mapping;
    }
    void calcMorganCode()
    {
        _calcMorganCodes();
    }
    int64_t getMorganCode() const
    {
        return _total_morgan_code;
    }
    void assignFirstVertex(int v)
    {
        _first_vertex_idx = v;
    }
    // The atom and the bond of the molecule behind a vertex or an edge of
    // this graph at any level (the records carry them down from the graph
    // made on the molecule).
    int vertexAtom(int v) const
    {
        return getLayoutVertex(v).orig_idx;
    }
    int edgeBond(int e) const
    {
        return getLayoutEdge(e).orig_idx;
    }

    // ---- geometry of the drawing ----

    bool isVertexDrawn(int v) const
    {
        return getVertexType(v) != LAYOUT_NOT_DRAWN;
    }
    bool isEdgeDrawn(int e) const
    {
        return getEdgeType(e) != LAYOUT_NOT_DRAWN;
    }
    // The boundary of the face of the drawing that holds p, walked with the
    // face on its left; cycle is left as it was when p lies on a drawn edge,
    // and emptied when the walk does not close.
    void _getSurroundCycle(Cycle& cycle, Vec2f p) const;
    // The signed area of the border polygon.
    float _get_square() const;
    // Crowding of a point by the whole drawing (the parent graph's).
    float _energyOfPoint(Vec2f p) const;
    // p1 and p4 lie on the same side of the line p2-p3.
    static bool _isCisConfiguratuin(Vec2f p1, Vec2f p2, Vec2f p3, Vec2f p4);

    // ---- the coordinate passes ----

    // The stretch of a cycle from position left forwards to position right,
    // both ends touching one layout component, the edge leaving left not
    // in it.
    struct interval
    {
        int left;
        int right;

        void init(int l, int r)
        {
            left = l;
            right = r;
        }
    };

    // Non-ring vertices first, then by Morgan code (the difference cut to
    // 32 bits); context is the layout graph.
    static int _vertex_cmp(int& a, int& b, void* context);
    // The stretches of the cycle between the places where layout component
    // c touches it; nothing for a component number out of range.
    void _get_toches_to_component(const Cycle& cycle, int component_number, Array<interval>& interval_list) const;
    // The first layout component touching the cycle in more than one
    // stretch, with those stretches; -1 when none does.
    int _search_separated_component(const Cycle& cycle, Array<interval>& interval_list) const;
    // A shortest path from start to finish along edges of layout component
    // c (breadth first); false, path unchanged, when there is none.
    bool _search_path(int start, int finish, Array<int>& path, int component_number) const;
    // Draws one ring on the macrocycle lattice and fits what is drawn of it
    // to the lattice drawing, then smooths the ring.
    void _assignEveryCycle(const Cycle& cycle);
    // Its steps: per ring position the straight atoms, the cis-trans codes
    // (from the molecule's stereo, else from the drawing) and the drawn
    // marks; the wanted angles; what hangs off each segment's sides; the
    // drawn parts moved onto the lattice drawing (mirrored, translated,
    // turned as rigid bodies).
    void _describeRingToLattice(const Cycle& cycle, MoleculeLayoutMacrocyclesLattice& layout);
    void _setRingTargetAngles(const Cycle& cycle, MoleculeLayoutMacrocyclesLattice& layout, const Array<int>& rotation_vertex,
                              ObjArray<MoleculeLayoutSmoothingSegment>& segment);
    void _weighRingOutside(const Cycle& cycle, MoleculeLayoutMacrocyclesLattice& layout, const Array<int>& rotation_vertex,
                           ObjArray<MoleculeLayoutSmoothingSegment>& segment, const Array<bool>& incoming);
    bool _segmentPointsUp(const MoleculeLayoutSmoothingSegment& piece, int r0, int r1, const std::function<int(int)>& at,
                          const Array<int>& index_in_cycle) const;
    void _fitDrawnParts(const Cycle& cycle, const MoleculeLayoutMacrocyclesLattice& layout,
                        ObjArray<MoleculeLayoutSmoothingSegment>& segment);

    // ---- segment smoothing of a drawn cycle ----

    // Cuts the cycle into segments: each layout component the cycle passes
    // through (from where it enters to where it leaves), and each run of
    // unused cycle edges up to the next turning atom (the lattice's flags)
    // or drawn part. rotation_vertex gets the cycle positions where the
    // segments start, rotation_point their current points (sized once: the
    // segments keep references into it). A layout component entering the
    // cycle twice raises "Separating layout component in cycle\n".
    void _segment_smoothing_prepearing(const Cycle& cycle, Array<int>& rotation_vertex, Array<Vec2f>& rotation_point,
                                       MoleculeLayoutSmoothingSegments& segment, MoleculeLayoutMacrocyclesLattice& layout);
    // Marks (1, else 0) the vertices of one segment: those of the layout
    // component's edges, or for component -1 the cycle's vertices from
    // position start to position end.
    void _markSegment(const Cycle& cycle, int component, int start, int end, Array<int>& marks) const;
    // After the lattice drawing: the target angles from the lattice, the
    // overlapping atoms of different segments pulled apart, the rotation
    // points relaxed, and the segments' drawings written back.
    void _segment_smoothing(const Cycle& cycle, const MoleculeLayoutMacrocyclesLattice& layout, Array<int>& rotation_vertex,
                            Array<Vec2f>& rotation_point, ObjArray<MoleculeLayoutSmoothingSegment>& segment);
    // The rotation points from the drawing; each segment measures its
    // length to keep.
    void _segment_update_rotation_points(const Cycle& cycle, Array<int>& rotation_vertex, Array<Vec2f>& rotation_point,
                                         ObjArray<MoleculeLayoutSmoothingSegment>& segment);
    void _segment_calculate_target_angle(const MoleculeLayoutMacrocyclesLattice& layout, Array<int>& rotation_vertex,
                                         Array<float>& target_angle, ObjArray<MoleculeLayoutSmoothingSegment>& segment);
    void _segment_smoothing_unstick(ObjArray<MoleculeLayoutSmoothingSegment>& segment);
    void _do_segment_smoothing_gradient(Array<Vec2f>& rotation_point, Array<float>& target_angle,
                                        ObjArray<MoleculeLayoutSmoothingSegment>& segment);
    // A second driver: one random rotation point improved at a time.
    void _do_segment_smoothing(Array<Vec2f>& rotation_point, Array<float>& target_angle,
                               ObjArray<MoleculeLayoutSmoothingSegment>& segment);
    void _update_touching_segments(Array<local_pair_ii>& pairs, ObjArray<MoleculeLayoutSmoothingSegment>& segment);
    void _segment_improoving(Array<Vec2f>& rotation_point, Array<float>& target_angle,
                             ObjArray<MoleculeLayoutSmoothingSegment>& segment, int move_vertex, float coef,
                             Array<local_pair_ii>& touching_segments);
    // Every vertex of every segment takes its segment's position.
    void _segment_write_back(ObjArray<MoleculeLayoutSmoothingSegment>& segment);

    // The whole drawing this graph was cut from; this graph itself when it
    // was not made by makeLayoutSubgraph.
    const MoleculeLayoutGraph& _wholeDrawing() const
    {
        if (_parent_graph != nullptr)
            return *_parent_graph;
        return *this;
    }

    // Per edge, the layout component it belongs to, -1 for none.
    Array<int> _edge_layout_component;
    // How many layout component numbers have been handed out.
    int _layout_component_count;
    // The graph this one was made from (not owned), null otherwise.
    MoleculeLayoutGraph* _parent_graph;
};

} // namespace tarvic
