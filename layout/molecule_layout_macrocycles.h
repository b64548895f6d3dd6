// MoleculeLayoutMacrocycles: 2D positions for the atoms of one large ring,
// the better of a zig-zag bent into a circle and a cheapest walk (or wrapped
// band) on the triangular lattice, both smoothed by seeded polygon moves and
// judged by one score.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "math/vec2f.h"

namespace tarvic
{

class BaseMolecule;

// Ring atom i is followed by ring bond i, which joins atoms i and (i + 1)
// mod n. Positions are in bond-length units, atom 0 the caller's first atom.
class MoleculeLayoutMacrocycles
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule_layout_macrocycles");

    static const int max_size = 105;
    static const int init_x = 52;
    static const int init_y = 52;
    static const int init_rot = 48;
    static constexpr float CHANGE_FACTOR = 0.995f;

    // The grid depiction's cost table, cost[step][direction][side][x][y] in
    // 16-bit cells. Each step has a slab of its own: the states a walk can
    // reach in that many steps (directions, x and y within the step count of
    // the start, and within 1..103), with a frame of one cell that takes the
    // steps leaving them. Made by each depiction and freed when it ends: a
    // whole grid of max_size^4 cells would take 486 MB.
    class Data
    {
    public:
        // Inclusive bounds of one step's reachable states, frame excluded.
        struct Bounds
        {
            int r_lo, r_hi, x_lo, x_hi, y_lo, y_hi;
        };

        explicit Data(int length);
        ~Data();
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;

        const Bounds& bounds(int step) const
        {
            return _bounds[step];
        }
        bool contains(int step, int rotation, int side, int x, int y) const
        {
            if (step < 0 || step >= _bounds.size() || side < 0 || side > 1)
                return false;
            const Bounds& b = _bounds[step];
            return rotation >= b.r_lo - 1 && rotation <= b.r_hi + 1 && x >= b.x_lo - 1 && x <= b.x_hi + 1 &&
                   y >= b.y_lo - 1 && y <= b.y_hi + 1;
        }
        // Only for positions the table contains; the cells of one row of
        // increasing y follow each other.
        size_t index(int step, int rotation, int side, int x, int y) const
        {
            const Bounds& b = _bounds[step];
            size_t width = (size_t)(b.x_hi - b.x_lo + 3);
            size_t height = (size_t)(b.y_hi - b.y_lo + 3);
            return _base[step] + (((size_t)(rotation - b.r_lo + 1) * 2 + side) * width + (x - b.x_lo + 1)) * height +
                   (y - b.y_lo + 1);
        }
        // The index of the first cell of a step's slab; the slabs follow each
        // other, and that of step length + 1 is the table's size.
        size_t slabStart(int step) const
        {
            return _base[step];
        }
        unsigned short* cells;

    private:
        Array<Bounds> _bounds;
        // Per step the index of its first cell; one more for the end.
        Array<size_t> _base;
    };

    explicit MoleculeLayoutMacrocycles(int length);
    MoleculeLayoutMacrocycles(const MoleculeLayoutMacrocycles&) = delete;
    MoleculeLayoutMacrocycles& operator=(const MoleculeLayoutMacrocycles&) = delete;

    void addVertexOutsideWeight(int v, int w);
    void setVertexEdgeParallel(int v, bool parallel);
    int getVertexStereo(int v) const;
    void set_vertex_added_square(int v, float a);
    void setEdgeStereo(int e, int code);
    void setVertexDrawn(int v, bool drawn);
    void set_component_finish(int v, int w);
    void set_target_angle(int v, float a);
    void set_angle_importance(int v, float a);
    const Vec2f& getPos(int v) const;

    // A single simple ring: connected, every atom with two neighbours.
    static bool canApply(BaseMolecule& mol);

    // Call once, after every input is set.
    void doLayout();

    // Each returns the depiction's score (lower is better) and writes
    // positions when it draws.
    float depictionCircle();
    float depictionMacrocycleGreed(bool profi);
    int get_diff_grid(int x, int y, int rotation, int cost);
    int get_diff_circle(int a, int b, int rotation, int cost);

    // A polygon of k points standing for ring atoms num[j] (m atoms in
    // all), with turn signs s, edge lengths L in ring bonds and k + 1
    // points p, the last one standing for the first reached again.
    float badness(int k, int m, const int* s, const int* L, const int* num, const Vec2f* p, int diff);
    void smoothing2(int k, int m, const int* s, const int* L, const int* num, Vec2f* p);
    void improvement2(int i, int k, int m, const int* s, const int* L, const int* num, Vec2f* p, int v, bool angle,
                      bool forward, float multiplier);
    // The force-directed smoothing; no depiction uses it.
    void smoothing(int k, int m, const int* s, const int* L, const int* num, Vec2f* p, bool segments);

private:
    LOCAL_POOL_DECLARE();

public:
    int length;
    Array<int>& vertex_weight;
    Array<int>& vertex_stereo;
    Array<float>& vertex_added_square;
    Array<int>& edge_stereo;
    Array<bool>& vertex_drawn;
    Array<Vec2f>& positions;
    Array<int>& component_finish;
    Array<float>& target_angle;
    Array<float>& angle_importance;

private:
    // The per-atom inputs with atom `shift` as atom 0.
    void _renumber(int shift);
    void _checkCancelled();

    // The grid depiction in the renumbered ring: the programme over the
    // cost table, then the candidates' polygons; returns the best score.
    float _greedDepiction();
    void _greedField(Data& data);
    static unsigned short _cost(const Data& data, int step, int rotation, int side, int x, int y);
    // Back-tracks, smooths and scores one candidate end state; places the
    // atoms when it beats best.
    float _greedCandidate(const Data& data, int x, int y, int side, int rotation, int kind, float best);
};

} // namespace tarvic
