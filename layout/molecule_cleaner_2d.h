// MoleculeCleaner2d: improves an existing 2D drawing in place. A few base
// points carry every atom (each atom a fixed complex-linear combination of
// them), and a numeric-gradient descent on an energy of bond lengths,
// contacts and angles moves the base points.
#pragma once

#include "base/array.h"
#include "base/obj_array.h"
#include "math/vec2f.h"
#include "math/vec3f.h"

namespace tarvic
{

class BaseMolecule;

class MoleculeCleaner2d
{
public:
    // Chain mode (block_mode false): every bond is a piece; block mode:
    // every biconnected component moves as a rigid, scaled piece.
    MoleculeCleaner2d(BaseMolecule& mol, bool block_mode);
    // Only the selected vertices' base points move.
    MoleculeCleaner2d(BaseMolecule& mol, bool block_mode, const Array<int>& selected_vertices);
    ~MoleculeCleaner2d();
    MoleculeCleaner2d(const MoleculeCleaner2d&) = delete;
    MoleculeCleaner2d& operator=(const MoleculeCleaner2d&) = delete;

    // A chain-mode pass, then a block-mode pass built from its result.
    static void clean(BaseMolecule& mol);

    // Optimises and writes every atom's position as (x, y, 0).
    void do_clean(bool block_mode);

    // ---- model (read by the tests as well) ----

    bool nothingToClean() const
    {
        return _nothing_to_clean;
    }
    int componentCount() const
    {
        return _component_count;
    }
    const Array<int>& basePoints() const
    {
        return _base_points;
    }
    float targetLength() const
    {
        return _target_length;
    }
    const Array<int>& movable() const
    {
        return _movable;
    }
    const Array<Vec2f>& coefficients(int v) const
    {
        return _coefficients[v];
    }
    bool isLinearAtom(int v) const
    {
        return _is_linear_atom[v];
    }
    const Array<Vec2f>& positions() const
    {
        return _positions;
    }
    const Array<Vec2f>& vertexGradient() const
    {
        return _vertex_gradient;
    }

    bool _isZero();
    bool _isBasePoint(int v) const;
    static Vec2f plane(const Vec3f& p);
    static Vec2f mult(const Vec2f& a, const Vec2f& b);

    void _updatePosition(int v);
    void _updatePositions();
    float _energy();
    float _localEnergy(int v);
    Vec2f _energyDiff(int v);
    void _updateGradient2();
    // The analytic counterparts; the clean-up does not call them.
    void _updateGradient();
    float _edgeEnergy(int u, int w);
    float _angleEnergy(int c, int a, int b);

    // Sets block_mode for the energy without a descent.
    void setBlockMode(bool block_mode)
    {
        _block_mode = block_mode;
    }

private:
    void _build(bool block_mode);
    void _initComponents(bool block_mode);
    void _uniteBondsOnLine();
    void _initBasePointsChain();
    void _initBasePointsBlock();
    int _addBasePoint(int v);
    // v's list += c * a's list + (1 - c) * b's list (complex factors).
    void _calcCoef(int v, int a, int b, Vec2f c);
    void _calcCoef(int v, int a, int b, float s);
    void _calcCoef(int v, int a, int b);
    void _addCoef(int v, int k, Vec2f c);
    void _calcTargetLen();
    void _initCommonComp();
    void _initCommonBiconnectedComp();
    void _initAdjMatrix();
    bool _inPiece(int piece, int v) const;
    // The chain variant's t - target at c for neighbours a and b.
    float _chainAngleDeviation(int c, int a, int b);
    float _chainAngleTerm(int c, int a, int b);
    float _blockAngleTerm(int c);

    BaseMolecule& _molecule;
    Array<int> _movable;
    Array<int> _base_points;
    Array<int> _base_point_index;
    Array<Vec2f> _positions;
    bool _nothing_to_clean;
    int _vertex_range;
    int _component_count;
    ObjArray<Array<bool>> _component_vertices;
    ObjArray<Array<int>> _component_base;
    ObjArray<Array<Vec2f>> _coefficients;
    Array<Vec2f> _gradient;
    Array<Vec2f> _vertex_gradient;
    Array<int> _edge_component;
    Array<bool> _is_articulation;
    Array<bool> _can_be_base;
    // Matrices of vertex range x vertex range, row by row.
    Array<bool> _adjacent;
    Array<int> _common_component;
    Array<int> _common_block;
    float _target_length;
    bool _block_mode;
    Array<bool> _is_bond_component;
    Array<bool> _is_linear_atom;
    float _diff_step;
    Vec2f _zero;
    Vec2f _one;
    // The molecule's vertices and articulation vertices in vertex order.
    Array<int> _vertices;
    Array<int> _articulations;
};

} // namespace tarvic
