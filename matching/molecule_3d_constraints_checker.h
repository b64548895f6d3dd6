// Molecule3dConstraintsChecker: evaluates the 3D features of a query (derived
// points, lines and planes, and the angle, distance, best-fit and exclusion
// conditions on them) on a target's coordinates for one embedding, and tells
// which query atoms those conditions depend on.
#pragma once

#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/red_black_tree.h"
#include "math/line3f.h"
#include "math/plane3f.h"
#include "math/vec3f.h"

namespace tarvic
{

class BaseMolecule;
class Molecule3dConstraints;

class Molecule3dConstraintsChecker
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule 3d constraints checker");

    explicit Molecule3dConstraintsChecker(const Molecule3dConstraints& constraints);
    ~Molecule3dConstraintsChecker();

    Molecule3dConstraintsChecker(const Molecule3dConstraintsChecker&) = delete;
    Molecule3dConstraintsChecker& operator=(const Molecule3dConstraintsChecker&) = delete;

    // mapping: per query atom its target atom. True when every condition
    // holds on the target's coordinates.
    bool check(BaseMolecule& target, const int* mapping);

    // Writes value for every query atom that some condition depends on.
    void markUsedAtoms(int* arr, int value);

private:
    // Computes the point, line or plane of a feature and of every feature
    // it rests on, each once per check; the references run on an explicit
    // stack, since a feature list may chain arbitrarily far back.
    void _cache(int id);
    void _computeOne(int id);
    // Appends the ids a derived feature rests on.
    void _references(int id, Array<int>& refs) const;

    const Vec3f& _point(int id);
    const Line3f& _line(int id);
    const Plane3f& _plane(int id);

    float _getAngle(int id);
    float _getDistance(int id);
    bool _checkSphere(int id);

    void _mark(int id);

    const Molecule3dConstraints& _constraints;

    LOCAL_POOL_DECLARE();
    RedBlackMap<int, Vec3f>& _points;
    RedBlackMap<int, Line3f>& _lines;
    RedBlackMap<int, Plane3f>& _planes;
    RedBlackSet<int>& _visited;

    BaseMolecule* _target;
    const int* _mapping;
    int* _marks;
    int _markValue;
};

} // namespace tarvic
