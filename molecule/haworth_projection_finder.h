// HaworthProjectionFinder: recognises rings drawn as Haworth projections (a
// flat, wide ring with vertical substituents) in a 2D drawing, marks their
// atoms and bonds and can add their ring carbons as stereocentres.
#pragma once

#include "base/array.h"
#include "base/local_variables_pool.h"

namespace tarvic
{

class BaseMolecule;

class HaworthProjectionFinder
{
public:
    explicit HaworthProjectionFinder(BaseMolecule& molecule);

    HaworthProjectionFinder(const HaworthProjectionFinder&) = delete;
    HaworthProjectionFinder& operator=(const HaworthProjectionFinder&) = delete;

    void find();
    // As find(), and adds the stereocentres of every recognised ring.
    void findAndAddStereocenters();

    Array<bool>& getAtomsMask();
    Array<bool>& getBondsMask();
    bool isBoldBond(int bond);

private:
    void _find(bool add_stereocenters);
    bool _processRing(bool add_stereocenters, const Array<int>& vertices, const Array<int>& edges);
    void _markRingBonds(const Array<int>& vertices, const Array<int>& edges);
    void _addRingStereocenters(const Array<int>& vertices, const Array<int>& edges);

    float _getAngleCos(int atom, int bond1, int bond2);
    float _getAngleCos(int atom, int bond, float x, float y);
    float _getAngleSin(int atom, int bond1, int bond2);
    bool _isCornerVertex(int atom, int bond1, int bond2);
    bool _isVerticalEdge(int bond, float tolerance);
    bool _isHorizontalEdge(int bond, float tolerance);

    BaseMolecule& _molecule;

    LOCAL_POOL_DECLARE();
    Array<bool>& _atoms_mask;
    Array<bool>& _bonds_mask;
    Array<bool>& _bold_bonds_mask;
};

} // namespace tarvic
