// MoleculeLayoutMacrocyclesLattice: 2D positions for the atoms of one ring
// from per-atom and per-bond constraints, as a regular polygon or as a closed
// walk on the triangular lattice that is closed, smoothed and rated.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "layout/macrocycle_lattice_field.h"
#include "math/vec2f.h"

namespace tarvic
{

// Ring atom i is followed by ring bond i, which joins atoms i and (i + 1)
// mod n. Positions are in bond-length units.
class MoleculeLayoutMacrocyclesLattice
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule_layout_macrocycles_lattice");

    // The polygon the lattice layout works on: one vertex for ring atom 0
    // and one for every turning ring atom; a run of collinear atoms is one
    // long edge whose wanted length is the number of bonds it spans.
    class CycleLayout
    {
    public:
        CycleLayout();
        CycleLayout(const CycleLayout&) = delete;
        CycleLayout& operator=(const CycleLayout&) = delete;

        // From a restored walk of n + 1 states.
        void init(const Array<answer_point>& path);
        // From n + 1 zig-zag bits: two concentric circles one unit apart.
        void init(const Array<int>& up);

        float area() const;
        float perimeter() const;

        void soft_move_vertex(int v, Vec2f shift);
        void stright_rotate_chein(int v, float angle);
        void stright_move_chein(int v, Vec2f shift);

        // The spring shift of a smoothing step at v, without the contacts
        // and the distance guard, times 0.2.
        Vec2f getWantedVector(int v) const;

        int vertex_count;

    private:
        LOCAL_POOL_DECLARE();

    public:
        // point[vertex_count] is the end of the walk; the polygon is closed
        // when it equals point[0] exactly.
        Array<Vec2f>& point;
        // +1 for a left turn, -1 for a right one; rotate[c] = rotate[0].
        Array<int>& rotate;
        // Ring index of each vertex; the last entry is the ring length.
        Array<int>& external_vertex_number;
        Array<int>& edge_length;
    };

    explicit MoleculeLayoutMacrocyclesLattice(int size);
    MoleculeLayoutMacrocyclesLattice(const MoleculeLayoutMacrocyclesLattice&) = delete;
    MoleculeLayoutMacrocyclesLattice& operator=(const MoleculeLayoutMacrocyclesLattice&) = delete;

    void setEdgeStereo(int i, int code);
    void addVertexOutsideWeight(int i, int count);
    void setVertexEdgeParallel(int i, bool parallel);
    bool getVertexStereo(int i) const;
    void setVertexAddedSquare(int i, float area);
    void setVertexDrawn(int i, bool drawn);
    void setComponentFinish(int i, int j);
    void setTargetAngle(int i, float angle);
    void setAngleImportance(int i, float weight);
    const Vec2f& getPos(int i) const;

    // Call once, after every input is set.
    void doLayout();

    void calculate_rotate_length();
    // Ring atom (shift mod n) becomes atom 0 for every per-atom input.
    void rotate_cycle(int shift);
    void _rotate_ar_i(Array<int>& ar, Array<int>& temp, int shift);
    void _rotate_ar_d(Array<float>& ar, Array<float>& temp, int shift);
    void _rotate_ar_v(Array<Vec2f>& ar, Array<Vec2f>& temp, int shift);
    // The zig-zag layout; writes positions and returns its rating.
    float preliminary_layout(CycleLayout& layout);

    void initCycleLayout(CycleLayout& layout);
    void closing(CycleLayout& layout);
    void closingStep(CycleLayout& layout, int iteration, int k, bool rotate_move, bool forward, float coef);

    // A place on the polygon a vertex comes closer than 1 to: edge index
    // plus the fraction of that edge's length.
    struct local_pair_id
    {
        int vertex;
        float position;
    };

    void smoothing(CycleLayout& layout);
    void smoothingStep(CycleLayout& layout, int v, float coef, Array<local_pair_id>& touching);
    void updateTouchingPoints(Array<local_pair_id>& touching, CycleLayout& layout);
    // Lower is better.
    float rating(CycleLayout& layout);
    int internalValue(CycleLayout& layout);
    bool is_period(CycleLayout& layout, int k);
    int period(CycleLayout& layout);

    int length;
    int rotate_length;

private:
    LOCAL_POOL_DECLARE();

public:
    Array<int>& vertex_weight;
    Array<int>& vertex_stereo;
    Array<int>& edge_stereo;
    Array<Vec2f>& positions;
    Array<float>& vertex_added_square;
    Array<bool>& vertex_drawn;
    Array<int>& component_finish;
    Array<float>& target_angle;
    Array<float>& angle_importance;

private:
    void _placePositions(CycleLayout& layout);
    void _checkCancelled();
};

} // namespace tarvic
