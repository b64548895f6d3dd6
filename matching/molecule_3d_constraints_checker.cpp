// The 3D condition check of a query embedding and the marking of the query
// atoms the conditions rest on.
#include "matching/molecule_3d_constraints_checker.h"

#include "base/reusable_variables_pool.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule_3d_constraints.h"

namespace tarvic
{

namespace
{

using M3C = Molecule3dConstraints;

// The cast is unchecked: the caller must already know from the type field that the feature with
// this id is a T.
template <typename T>
const T& feature(const M3C& constraints, int id)
{
    return static_cast<const T&>(constraints.at(id));
}

// Angles are in radians here; check subtracts from this value to get the supplement of an angle
// between lines or planes.
const double PI = 3.14159265358979323846;

// Both ends belong to the range, so a value equal to min_value or max_value passes. A NaN fails
// both comparisons and counts as out of range.
bool inRange(float value, float min_value, float max_value)
{
    return value >= min_value && value <= max_value;
}

} // namespace

LOCAL_POOL_DEFINE(Molecule3dConstraintsChecker)

Molecule3dConstraintsChecker::Molecule3dConstraintsChecker(const Molecule3dConstraints& constraints)
    : _constraints(constraints), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_points), LOCAL_POOL_BIND(_lines),
      LOCAL_POOL_BIND(_planes), LOCAL_POOL_BIND(_visited), _target(nullptr), _mapping(nullptr), _marks(nullptr),
      _markValue(0)
{
    // The containers are references bound to pooled objects, so they are emptied before first use:
    // an entry left in them would pass for a feature already computed. _visited must also be empty
    // here because markUsedAtoms can run without a check before it.
    _points.clear();
    _lines.clear();
    _planes.clear();
    _visited.clear();
}

Molecule3dConstraintsChecker::~Molecule3dConstraintsChecker()
{
}

// Both _cache and _mark walk the dependency graph through this switch, so a new feature type needs
// a case here as well as in the code that evaluates it. Ids are appended and refs is never
// cleared, which lets _mark pass its own work stack.
void Molecule3dConstraintsChecker::_references(int id, Array<int>& refs) const
{
    const M3C::Base& base = _constraints.at(id);
    switch (base.type)
    {
    // An atom point rests on no other feature, so every chain of references ends here.
    case M3C::POINT_ATOM:
        break;
    case M3C::POINT_DISTANCE: {
        const M3C::PointByDistance& f = static_cast<const M3C::PointByDistance&>(base);
        refs.push(f.begin_id);
        refs.push(f.end_id);
        break;
    }
    case M3C::POINT_PERCENTAGE: {
        const M3C::PointByPercentage& f = static_cast<const M3C::PointByPercentage&>(base);
        refs.push(f.begin_id);
        refs.push(f.end_id);
        break;
    }
    case M3C::POINT_NORMALE: {
        const M3C::PointByNormale& f = static_cast<const M3C::PointByNormale&>(base);
        refs.push(f.point_id);
        refs.push(f.normale_id);
        break;
    }
    case M3C::POINT_CENTROID:
        refs.concat(static_cast<const M3C::Centroid&>(base).point_ids);
        break;
    case M3C::LINE_NORMALE: {
        const M3C::Normale& f = static_cast<const M3C::Normale&>(base);
        refs.push(f.plane_id);
        refs.push(f.point_id);
        break;
    }
    case M3C::LINE_BEST_FIT:
        refs.concat(static_cast<const M3C::BestFitLine&>(base).point_ids);
        break;
    case M3C::PLANE_BEST_FIT:
        refs.concat(static_cast<const M3C::BestFitPlane&>(base).point_ids);
        break;
    case M3C::PLANE_POINT_LINE: {
        const M3C::PlaneByPoint& f = static_cast<const M3C::PlaneByPoint&>(base);
        refs.push(f.point_id);
        refs.push(f.line_id);
        break;
    }
    case M3C::ANGLE_3POINTS: {
        const M3C::AngleByPoints& f = static_cast<const M3C::AngleByPoints&>(base);
        refs.push(f.point1_id);
        refs.push(f.point2_id);
        refs.push(f.point3_id);
        break;
    }
    case M3C::ANGLE_2LINES: {
        const M3C::AngleByLines& f = static_cast<const M3C::AngleByLines&>(base);
        refs.push(f.line1_id);
        refs.push(f.line2_id);
        break;
    }
    case M3C::ANGLE_2PLANES: {
        const M3C::AngleByPlanes& f = static_cast<const M3C::AngleByPlanes&>(base);
        refs.push(f.plane1_id);
        refs.push(f.plane2_id);
        break;
    }
    case M3C::ANGLE_DIHEDRAL: {
        const M3C::AngleDihedral& f = static_cast<const M3C::AngleDihedral&>(base);
        refs.push(f.point1_id);
        refs.push(f.point2_id);
        refs.push(f.point3_id);
        refs.push(f.point4_id);
        break;
    }
    case M3C::DISTANCE_2POINTS: {
        const M3C::DistanceByPoints& f = static_cast<const M3C::DistanceByPoints&>(base);
        refs.push(f.point1_id);
        refs.push(f.point2_id);
        break;
    }
    case M3C::DISTANCE_POINT_LINE: {
        const M3C::DistanceByLine& f = static_cast<const M3C::DistanceByLine&>(base);
        refs.push(f.line_id);
        refs.push(f.point_id);
        break;
    }
    case M3C::DISTANCE_POINT_PLANE: {
        const M3C::DistanceByPlane& f = static_cast<const M3C::DistanceByPlane&>(base);
        refs.push(f.plane_id);
        refs.push(f.point_id);
        break;
    }
    case M3C::EXCLUSION_SPHERE:
        // The allowed atoms are exempt, not used.
        refs.push(static_cast<const M3C::ExclusionSphere&>(base).center_id);
        break;
    default:
        throw Error("unknown constraint type %d", base.type);
    }
}

// A depth-first walk that leaves a feature on the stack until everything it refers to is in a map.
// For a centroid 5 of atom points 1 and 2, the stack goes from 5 to 5, 1, 2; then 2 and 1 are
// computed and popped, and 5 is computed on its second visit.
void Molecule3dConstraintsChecker::_cache(int id)
{
    POOLED_LOCAL(Array<int>, stack);
    POOLED_LOCAL(Array<int>, refs);

    stack.push(id);
    while (stack.size() > 0)
    {
        int top = stack.top();
        // An id can be on the stack twice when two features share it; the later visit finds it
        // computed and only drops it. This test also makes a repeated call for the same id cheap.
        if (_points.find(top) || _lines.find(top) || _planes.find(top))
        {
            stack.pop();
            continue;
        }
        int type = _constraints.at(top).type;
        // Only points, lines and planes have a value to store. The range test relies on the enum
        // keeping those types together, from POINT_ATOM to PLANE_POINT_LINE.
        if (type < M3C::POINT_ATOM || type > M3C::PLANE_POINT_LINE)
            throw Error("unknown constraint type %d", type);

        // Features refer only to features before them, so this ends.
        refs.clear();
        _references(top, refs);
        bool ready = true;
        for (int i = 0; i < refs.size(); i++)
            if (!_points.find(refs[i]) && !_lines.find(refs[i]) && !_planes.find(refs[i]))
            {
                stack.push(refs[i]);
                ready = false;
            }
        // When something was missing, top stays below the ids just pushed and is looked at again
        // once they are done.
        if (ready)
        {
            _computeOne(top);
            stack.pop();
        }
    }
}

// The id must name a point feature: _cache stores each value in the map of its own type, and only
// _points is read here. _line and _plane follow the same rule with their maps.
const Vec3f& Molecule3dConstraintsChecker::_point(int id)
{
    _cache(id);
    return _points.at(id);
}

const Line3f& Molecule3dConstraintsChecker::_line(int id)
{
    _cache(id);
    return _lines.at(id);
}

const Plane3f& Molecule3dConstraintsChecker::_plane(int id)
{
    _cache(id);
    return _planes.at(id);
}

// Every feature this one rests on is already computed.
void Molecule3dConstraintsChecker::_computeOne(int id)
{
    const M3C::Base& base = _constraints.at(id);
    switch (base.type)
    {
    case M3C::POINT_ATOM: {
        int atom = static_cast<const M3C::PointByAtom&>(base).atom;
        // The query atom needs an image in the target, since the mapped index goes straight to the
        // coordinate lookup.
        _points.insert(id, _target->getAtomXyz(_mapping[atom]));
        break;
    }
    // The point lies at an absolute distance from begin towards end: with begin (0,0,0), end
    // (4,0,0) and distance 1.5 it is (1.5,0,0). Only the direction of end matters, and coinciding
    // points give none, hence the throw.
    case M3C::POINT_DISTANCE: {
        const M3C::PointByDistance& f = static_cast<const M3C::PointByDistance&>(base);
        Vec3f begin = _points.at(f.begin_id);
        Vec3f dir;
        dir.diff(_points.at(f.end_id), begin);
        if (!dir.normalize())
            throw Error("point-by-distance: degenerate case");
        Vec3f result;
        result.lineCombin(begin, dir, f.distance);
        _points.insert(id, result);
        break;
    }
    case M3C::POINT_PERCENTAGE: {
        const M3C::PointByPercentage& f = static_cast<const M3C::PointByPercentage&>(base);
        Vec3f begin = _points.at(f.begin_id);
        Vec3f end = _points.at(f.end_id);
        Vec3f diff;
        diff.diff(end, begin);
        // The squared length is compared, so points closer than about 1e-6 count as coinciding.
        if (diff.lengthSqr() < 1e-12f)
            throw Error("point-by-percentage: degenerate case");
        Vec3f result;
        // The percentage is a fraction of one, not of a hundred: 0.25 between (0,0,0) and (4,0,0)
        // weighs the ends 0.75 and 0.25 and gives (1,0,0).
        result.lineCombin2(begin, 1.f - f.percentage, end, f.percentage);
        _points.insert(id, result);
        break;
    }
    case M3C::POINT_NORMALE: {
        const M3C::PointByNormale& f = static_cast<const M3C::PointByNormale&>(base);
        Vec3f result;
        // The offset runs along the stored direction of the line, so the sign of distance chooses
        // the side. That direction is not normalized here.
        result.lineCombin(_points.at(f.point_id), _lines.at(f.normale_id).dir, f.distance);
        _points.insert(id, result);
        break;
    }
    case M3C::POINT_CENTROID: {
        const M3C::Centroid& f = static_cast<const M3C::Centroid&>(base);
        // An empty list would divide by zero below. An id listed twice is added twice and weighs
        // double.
        if (f.point_ids.size() < 1)
            throw Error("centroid: have %d points", f.point_ids.size());
        Vec3f sum(0, 0, 0);
        for (int i = 0; i < f.point_ids.size(); i++)
            sum.add(_points.at(f.point_ids[i]));
        sum.scale(1.f / f.point_ids.size());
        _points.insert(id, sum);
        break;
    }
    case M3C::LINE_NORMALE: {
        const M3C::Normale& f = static_cast<const M3C::Normale&>(base);
        const Plane3f& plane = _planes.at(f.plane_id);
        Line3f line;
        // The normal starts at the foot of the point on the plane, not at the point itself, and
        // takes the plane's own normal as its direction.
        plane.projection(_points.at(f.point_id), line.orig);
        line.dir.copy(plane.getNorm());
        _lines.insert(id, line);
        break;
    }
    case M3C::LINE_BEST_FIT: {
        const M3C::BestFitLine& f = static_cast<const M3C::BestFitLine&>(base);
        if (f.point_ids.size() < 2)
            throw Error("best fit line: only %d points", f.point_ids.size());
        // The points are copied side by side because bestFit takes a pointer and a count. Only the
        // fit is made here; check compares the deviation with its limit.
        POOLED_LOCAL(Array<Vec3f>, points);
        for (int i = 0; i < f.point_ids.size(); i++)
            points.push(_points.at(f.point_ids[i]));
        Line3f line;
        line.bestFit(points.size(), points.ptr(), nullptr);
        _lines.insert(id, line);
        break;
    }
    case M3C::PLANE_BEST_FIT: {
        const M3C::BestFitPlane& f = static_cast<const M3C::BestFitPlane&>(base);
        if (f.point_ids.size() < 3)
            throw Error("best fit plane: only %d points", f.point_ids.size());
        POOLED_LOCAL(Array<Vec3f>, points);
        for (int i = 0; i < f.point_ids.size(); i++)
            points.push(_points.at(f.point_ids[i]));
        Plane3f plane;
        plane.bestFit(points.size(), points.ptr(), nullptr);
        _planes.insert(id, plane);
        break;
    }
    case M3C::PLANE_POINT_LINE: {
        const M3C::PlaneByPoint& f = static_cast<const M3C::PlaneByPoint&>(base);
        Plane3f plane;
        // A point on the line itself leaves the plane undetermined, which is reported as an error.
        if (!plane.byPointAndLine(_points.at(f.point_id), _lines.at(f.line_id)))
            throw Error("plane by point and line: degenerate case");
        _planes.insert(id, plane);
        break;
    }
    default:
        throw Error("unknown constraint type %d", base.type);
    }
}

// Returns radians. A degenerate geometry throws instead of counting as a failed condition, so the
// exception leaves check as well.
float Molecule3dConstraintsChecker::_getAngle(int id)
{
    const M3C::Base& base = _constraints.at(id);
    float angle = 0;

    switch (base.type)
    {
    case M3C::ANGLE_3POINTS: {
        const M3C::AngleByPoints& f = static_cast<const M3C::AngleByPoints&>(base);
        Vec3f p1 = _point(f.point1_id), p2 = _point(f.point2_id), p3 = _point(f.point3_id);
        Vec3f a, b;
        // Both vectors start at the middle point, so point2 is the vertex: (1,0,0), (0,0,0),
        // (0,1,0) gives half of PI.
        a.diff(p1, p2);
        b.diff(p3, p2);
        if (!Vec3f::angle(a, b, angle))
            throw Error("angle by points: degerenate");
        break;
    }
    case M3C::ANGLE_2LINES: {
        const M3C::AngleByLines& f = static_cast<const M3C::AngleByLines&>(base);
        Vec3f a = _line(f.line1_id).dir;
        Vec3f b = _line(f.line2_id).dir;
        if (!Vec3f::angle(a, b, angle))
            throw Error("angle by lines: degerenate");
        break;
    }
    case M3C::ANGLE_2PLANES: {
        const M3C::AngleByPlanes& f = static_cast<const M3C::AngleByPlanes&>(base);
        Vec3f a = _plane(f.plane1_id).getNorm();
        Vec3f b = _plane(f.plane2_id).getNorm();
        if (!Vec3f::angle(a, b, angle))
            throw Error("angle by planes: degerenate");
        break;
    }
    case M3C::ANGLE_DIHEDRAL: {
        const M3C::AngleDihedral& f = static_cast<const M3C::AngleDihedral&>(base);
        Vec3f p1 = _point(f.point1_id), p2 = _point(f.point2_id), p3 = _point(f.point3_id), p4 = _point(f.point4_id);
        Vec3f axis, a, b;
        // The axis must have unit length, because the dot products below are used as projection
        // lengths without dividing by it.
        axis.diff(p2, p3);
        if (!axis.normalize())
            throw Error("dihedral angle: degenerate axis");
        a.diff(p2, p1);
        b.diff(p3, p4);
        // Removing the part along the axis leaves the components perpendicular to the middle bond,
        // and the angle between those is the dihedral. It has no sign: end points on the same side
        // give 0, on opposite sides PI, and mirror images give the same value.
        a.addScaled(axis, -Vec3f::dot(a, axis));
        b.addScaled(axis, -Vec3f::dot(b, axis));
        if (!Vec3f::angle(a, b, angle))
            throw Error("dihedral angle: degenerate");
        break;
    }
    default:
        throw Error("unknown constraint type %d", base.type);
    }
    return angle;
}

float Molecule3dConstraintsChecker::_getDistance(int id)
{
    const M3C::Base& base = _constraints.at(id);
    switch (base.type)
    {
    case M3C::DISTANCE_2POINTS: {
        const M3C::DistanceByPoints& f = static_cast<const M3C::DistanceByPoints&>(base);
        // Copied rather than held by reference, because the next _point call may insert into the
        // same map.
        Vec3f a = _point(f.point1_id);
        return Vec3f::dist(a, _point(f.point2_id));
    }
    case M3C::DISTANCE_POINT_LINE: {
        const M3C::DistanceByLine& f = static_cast<const M3C::DistanceByLine&>(base);
        Vec3f p = _point(f.point_id);
        return _line(f.line_id).distFromPoint(p);
    }
    case M3C::DISTANCE_POINT_PLANE: {
        const M3C::DistanceByPlane& f = static_cast<const M3C::DistanceByPlane&>(base);
        Vec3f p = _point(f.point_id);
        return _plane(f.plane_id).distFromPoint(p);
    }
    default:
        throw Error("unknown constraint type %d", base.type);
    }
}

// Tests every atom of the target, also those outside the embedding. An atom lying at the centre
// has distance 0 and fails the condition too, unless it is exempt.
bool Molecule3dConstraintsChecker::_checkSphere(int id)
{
    const M3C::ExclusionSphere& f = feature<M3C::ExclusionSphere>(_constraints, id);
    Vec3f center = _point(f.center_id);
    BaseMolecule& target = *_target;

    POOLED_LOCAL(Array<int>, allowed);
    // Sized by vertexEnd rather than by the number of atoms, because the array is indexed by
    // vertex index and indices may have gaps.
    allowed.clear_resize(target.vertexEnd());
    allowed.zerofill();
    for (int i = 0; i < f.allowed_atoms.size(); i++)
    {
        // An allowed query atom without an image (a folded hydrogen, an
        // ignored atom) exempts nothing.
        int image = _mapping[f.allowed_atoms[i]];
        if (image >= 0)
            allowed[image] = 1;
    }

    // The small slack lets an atom on the surface pass despite rounding: with radius 2 an atom at
    // 2.0 is accepted and one at 1.9 is not.
    float limit = f.radius - 1e-6f;
    for (int i = target.vertexBegin(); i != target.vertexEnd(); i = target.vertexNext(i))
    {
        if (allowed[i])
            continue;
        // With this option, atoms without any bond, such as single-atom ions, may lie inside the
        // sphere.
        if (f.allow_unconnected && target.getVertex(i).degree() == 0)
            continue;
        if (Vec3f::dist(center, target.getAtomXyz(i)) < limit)
            return false;
    }
    return true;
}

// Stops at the first condition that fails. The target and mapping are borrowed, not copied, and
// must stay valid during the call.
bool Molecule3dConstraintsChecker::check(BaseMolecule& target, const int* mapping)
{
    // Cached coordinates belong to one target and one mapping, so nothing may carry over from an
    // earlier embedding.
    _points.clear();
    _lines.clear();
    _planes.clear();
    _visited.clear();
    _target = &target;
    _mapping = mapping;

    for (int i = _constraints.begin(); i != _constraints.end(); i = _constraints.next(i))
    {
        const M3C::Base& base = _constraints.at(i);
        switch (base.type)
        {
        case M3C::LINE_BEST_FIT: {
            const M3C::BestFitLine& f = static_cast<const M3C::BestFitLine&>(base);
            Line3f line = _line(i);
            double sum = 0;
            for (int k = 0; k < f.point_ids.size(); k++)
            {
                double d = line.distFromPoint(_point(f.point_ids[k]));
                sum += d * d;
            }
            // The limit applies to the sum of squared distances, neither averaged nor rooted:
            // three points each 0.1 off the line give 0.03.
            if (sum > (double)f.max_deviation + 1e-6)
                return false;
            break;
        }
        case M3C::PLANE_BEST_FIT: {
            const M3C::BestFitPlane& f = static_cast<const M3C::BestFitPlane&>(base);
            Plane3f plane = _plane(i);
            double sum = 0;
            for (int k = 0; k < f.point_ids.size(); k++)
            {
                double d = plane.distFromPoint(_point(f.point_ids[k]));
                sum += d * d;
            }
            if (sum > (double)f.max_deviation + 1e-6)
                return false;
            break;
        }
        case M3C::ANGLE_3POINTS:
        case M3C::ANGLE_DIHEDRAL: {
            const M3C::AngleBase& f = static_cast<const M3C::AngleBase&>(base);
            if (!inRange(_getAngle(i), f.min_value, f.max_value))
                return false;
            break;
        }
        case M3C::ANGLE_2LINES:
        case M3C::ANGLE_2PLANES: {
            // Lines and planes have no direction: the supplement counts too.
            const M3C::AngleBase& f = static_cast<const M3C::AngleBase&>(base);
            float angle = _getAngle(i);
            // An angle of 2.8 with a range of 0.2 to 0.5 passes through its supplement, about
            // 0.34.
            double other = PI - (double)angle;
            if (!inRange(angle, f.min_value, f.max_value) && !(other >= f.min_value && other <= f.max_value))
                return false;
            break;
        }
        case M3C::DISTANCE_2POINTS:
        case M3C::DISTANCE_POINT_LINE:
        case M3C::DISTANCE_POINT_PLANE: {
            const M3C::DistanceBase& f = static_cast<const M3C::DistanceBase&>(base);
            if (!inRange(_getDistance(i), f.min_value, f.max_value))
                return false;
            break;
        }
        case M3C::EXCLUSION_SPHERE:
            if (!_checkSphere(i))
                return false;
            break;
        default:
            // Points, lines and planes are computed when referred to.
            break;
        }
    }
    return true;
}

// arr is indexed by query atom. Entries of atoms that are not reached keep their contents, so the
// caller sets them beforehand.
void Molecule3dConstraintsChecker::markUsedAtoms(int* arr, int value)
{
    _marks = arr;
    _markValue = value;
    for (int i = _constraints.begin(); i != _constraints.end(); i = _constraints.next(i))
    {
        int type = _constraints.at(i).type;
        // Derived features are not starting points; they are reached through the conditions that
        // refer to them. The test relies on the enum order from ANGLE_3POINTS to EXCLUSION_SPHERE.
        if (type >= M3C::ANGLE_3POINTS && type <= M3C::EXCLUSION_SPHERE)
            _mark(i);
    }
}

void Molecule3dConstraintsChecker::_mark(int id)
{
    POOLED_LOCAL(Array<int>, stack);
    stack.push(id);
    while (stack.size() > 0)
    {
        int top = stack.pop();
        // _visited is shared by the calls made from the loop in markUsedAtoms, so a feature used
        // by several conditions is expanded once.
        if (_visited.find(top))
            continue;
        _visited.insert(top);
        const M3C::Base& base = _constraints.at(top);
        if (base.type == M3C::POINT_ATOM)
            _marks[static_cast<const M3C::PointByAtom&>(base).atom] = _markValue;
        else
            _references(top, stack);
    }
}

} // namespace tarvic
