// Molecule3dConstraints: the ordered list of 3D features of a query (derived
// points, lines and planes, and the angle, distance, best-fit and exclusion
// conditions on them), kept in step when the query loses or copies atoms.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/ptr_array.h"

namespace tarvic
{

class QueryMolecule;

class Molecule3dConstraints
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule 3d constraints");

    enum
    {
        POINT_ATOM = 1,
        POINT_DISTANCE = 2,
        POINT_PERCENTAGE = 3,
        POINT_NORMALE = 4,
        POINT_CENTROID = 5,
        LINE_NORMALE = 6,
        LINE_BEST_FIT = 7,
        PLANE_BEST_FIT = 8,
        PLANE_POINT_LINE = 9,
        ANGLE_3POINTS = 10,
        ANGLE_2LINES = 11,
        ANGLE_2PLANES = 12,
        ANGLE_DIHEDRAL = 13,
        DISTANCE_2POINTS = 14,
        DISTANCE_POINT_LINE = 15,
        DISTANCE_POINT_PLANE = 16,
        EXCLUSION_SPHERE = 17
    };

    // Features name other features by list index and atoms by atom index.
    struct Base
    {
        explicit Base(int type_) : type(type_)
        {
        }
        virtual ~Base()
        {
        }
        int type;
    };

    struct AngleBase : public Base
    {
        explicit AngleBase(int type_) : Base(type_), min_value(0), max_value(0)
        {
        }
        float min_value; // radians
        float max_value;
    };

    struct DistanceBase : public Base
    {
        explicit DistanceBase(int type_) : Base(type_), min_value(0), max_value(0)
        {
        }
        float min_value;
        float max_value;
    };

    struct PointByAtom : public Base
    {
        PointByAtom() : Base(POINT_ATOM), atom(-1)
        {
        }
        int atom;
    };

    struct PointByDistance : public Base
    {
        PointByDistance() : Base(POINT_DISTANCE), begin_id(-1), end_id(-1), distance(0)
        {
        }
        int begin_id;
        int end_id;
        float distance;
    };

    struct PointByPercentage : public Base
    {
        PointByPercentage() : Base(POINT_PERCENTAGE), begin_id(-1), end_id(-1), percentage(0)
        {
        }
        int begin_id;
        int end_id;
        float percentage;
    };

    struct PointByNormale : public Base
    {
        PointByNormale() : Base(POINT_NORMALE), point_id(-1), normale_id(-1), distance(0)
        {
        }
        int point_id;
        int normale_id;
        float distance;
    };

    struct Centroid : public Base
    {
        Centroid() : Base(POINT_CENTROID)
        {
        }
        Array<int> point_ids;
    };

    struct Normale : public Base
    {
        Normale() : Base(LINE_NORMALE), point_id(-1), plane_id(-1)
        {
        }
        int point_id;
        int plane_id;
    };

    struct BestFitLine : public Base
    {
        BestFitLine() : Base(LINE_BEST_FIT), max_deviation(0)
        {
        }
        float max_deviation;
        Array<int> point_ids;
    };

    struct BestFitPlane : public Base
    {
        BestFitPlane() : Base(PLANE_BEST_FIT), max_deviation(0)
        {
        }
        float max_deviation;
        Array<int> point_ids;
    };

    struct PlaneByPoint : public Base
    {
        PlaneByPoint() : Base(PLANE_POINT_LINE), point_id(-1), line_id(-1)
        {
        }
        int point_id;
        int line_id;
    };

    struct AngleByPoints : public AngleBase
    {
        AngleByPoints() : AngleBase(ANGLE_3POINTS), point1_id(-1), point2_id(-1), point3_id(-1)
        {
        }
        int point1_id;
        int point2_id;
        int point3_id;
    };

    struct AngleByLines : public AngleBase
    {
        AngleByLines() : AngleBase(ANGLE_2LINES), line1_id(-1), line2_id(-1)
        {
        }
        int line1_id;
        int line2_id;
    };

    struct AngleByPlanes : public AngleBase
    {
        AngleByPlanes() : AngleBase(ANGLE_2PLANES), plane1_id(-1), plane2_id(-1)
        {
        }
        int plane1_id;
        int plane2_id;
    };

    struct AngleDihedral : public AngleBase
    {
        AngleDihedral() : AngleBase(ANGLE_DIHEDRAL), point1_id(-1), point2_id(-1), point3_id(-1), point4_id(-1)
        {
        }
        int point1_id;
        int point2_id;
        int point3_id;
        int point4_id;
    };

    struct DistanceByPoints : public DistanceBase
    {
        DistanceByPoints() : DistanceBase(DISTANCE_2POINTS), point1_id(-1), point2_id(-1)
        {
        }
        int point1_id;
        int point2_id;
    };

    struct DistanceByLine : public DistanceBase
    {
        DistanceByLine() : DistanceBase(DISTANCE_POINT_LINE), point_id(-1), line_id(-1)
        {
        }
        int point_id;
        int line_id;
    };

    struct DistanceByPlane : public DistanceBase
    {
        DistanceByPlane() : DistanceBase(DISTANCE_POINT_PLANE), point_id(-1), plane_id(-1)
        {
        }
        int point_id;
        int plane_id;
    };

    struct ExclusionSphere : public Base
    {
        ExclusionSphere() : Base(EXCLUSION_SPHERE), center_id(-1), radius(0), allow_unconnected(false)
        {
        }
        int center_id;
        float radius;
        bool allow_unconnected;
        Array<int> allowed_atoms;
    };

    explicit Molecule3dConstraints(QueryMolecule& owner);

    // One PointByAtom per atom of the owner, in atom index order.
    void init();
    // Takes ownership of a filled feature. A feature naming an atom the
    // owner lacks, or a feature index not yet in the list, is refused with
    // an error and deleted; the list stays as it was.
    void add(Base* feature);

    int begin() const;
    int end() const;
    int next(int i) const;
    const Base& at(int i) const;

    // Some feature restricts geometry (codes 7, 8, 10 to 17).
    bool haveConstraints() const;
    void clear();

    // mapping: new atom index (negative: not carried) for each of the
    // mapping_size atom indices of the source; atoms beyond it are not carried.
    void buildOnSubmolecule(const Molecule3dConstraints& other, const int* mapping, int mapping_size);
    void removeAtoms(const int* mapping, int mapping_size);

    static void _buildSub(PtrArray<Base>& dest, const PtrArray<Base>& source, const int* mapping, int mapping_size);

private:
    QueryMolecule& _owner;
    PtrArray<Base> _features;
};

} // namespace tarvic
