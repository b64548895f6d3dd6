// RefinementState: one candidate drawing of a layout graph during the
// refinement, a private copy of all positions with three measures of it,
// and the moves that make new candidates from a given one.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "math/vec2f.h"

namespace tarvic
{

class Filter;
class MoleculeLayoutGraph;

class RefinementState
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "refinement");

    explicit RefinementState(MoleculeLayoutGraph& graph);
    ~RefinementState();
    RefinementState(const RefinementState&) = delete;
    RefinementState& operator=(const RefinementState&) = delete;

    void copy(const RefinementState& other);
    void copyFromGraph();
    void applyToGraph();

    // dist = squared distance of the two vertices.
    void calcDistance(int vertex1, int vertex2);
    void calcHeight();
    // Half the sum over ordered pairs of 1/q (5000000 below q = 0.0001), q
    // the squared distance.
    void calcEnergy();

    // The vertices the filter refuses are reflected across the line beg-end.
    void flipBranch(const Filter& filter, const RefinementState& from, int beg, int end);
    // The vertices the filter refuses turn about v by angle degrees.
    void rotateBranch(const Filter& filter, const RefinementState& from, int v, float angle);
    // The vertices the filter refuses move 0.1 * k along beg-end towards the
    // vertices that stay.
    void stretchBranch(const Filter& filter, const RefinementState& from, int beg, int end, int k);
    void rotateLayout(const RefinementState& from, int v, float angle);

    // A lone ring of at most 9 vertices.
    bool is_small_cycle() const;
    // The turn (radians) that lays the drawing's narrowest direction
    // vertically.
    float calc_best_angle() const;

    float dist;
    double energy;
    float height;

    const Array<Vec2f>& positions() const
    {
        return layout;
    }

private:
    void _rotate(const Filter* filter, const RefinementState& from, int v, float angle);

    LOCAL_POOL_DECLARE();
    Array<Vec2f>& layout;
    MoleculeLayoutGraph& _graph;
};

} // namespace tarvic
