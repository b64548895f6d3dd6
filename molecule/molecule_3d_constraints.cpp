// The 3D features of a query and their rebuilding through atom mappings.
#include "molecule/molecule_3d_constraints.h"

#include "base/auto_ptr.h"
#include "base/reusable_variables_pool.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{

using M3C = Molecule3dConstraints;

// A copy of the feature with the same fields; the lists are copied too.
M3C::Base* cloneFeature(const M3C::Base& feature)
{
    // The type tag alone picks the cast, so it must match the concrete class of the feature. The
    // caller owns the returned object. Every index is copied in the numbering of the source;
    // _buildSub rewrites it afterwards. A new kind of feature needs a case here and, if it names
    // other features, one in featureRefs as well.
    switch (feature.type)
    {
    case M3C::POINT_ATOM: {
        M3C::PointByAtom* f = new M3C::PointByAtom();
        f->atom = static_cast<const M3C::PointByAtom&>(feature).atom;
        return f;
    }
    case M3C::POINT_DISTANCE: {
        const M3C::PointByDistance& s = static_cast<const M3C::PointByDistance&>(feature);
        M3C::PointByDistance* f = new M3C::PointByDistance();
        f->begin_id = s.begin_id, f->end_id = s.end_id, f->distance = s.distance;
        return f;
    }
    case M3C::POINT_PERCENTAGE: {
        const M3C::PointByPercentage& s = static_cast<const M3C::PointByPercentage&>(feature);
        M3C::PointByPercentage* f = new M3C::PointByPercentage();
        f->begin_id = s.begin_id, f->end_id = s.end_id, f->percentage = s.percentage;
        return f;
    }
    case M3C::POINT_NORMALE: {
        const M3C::PointByNormale& s = static_cast<const M3C::PointByNormale&>(feature);
        M3C::PointByNormale* f = new M3C::PointByNormale();
        f->point_id = s.point_id, f->normale_id = s.normale_id, f->distance = s.distance;
        return f;
    }
    case M3C::POINT_CENTROID: {
        M3C::Centroid* f = new M3C::Centroid();
        // The list is copied rather than shared because _buildSub overwrites the ids of the copy
        // in place, and the source feature must keep its own.
        f->point_ids.copy(static_cast<const M3C::Centroid&>(feature).point_ids);
        return f;
    }
    case M3C::LINE_NORMALE: {
        const M3C::Normale& s = static_cast<const M3C::Normale&>(feature);
        M3C::Normale* f = new M3C::Normale();
        f->point_id = s.point_id, f->plane_id = s.plane_id;
        return f;
    }
    case M3C::LINE_BEST_FIT: {
        const M3C::BestFitLine& s = static_cast<const M3C::BestFitLine&>(feature);
        M3C::BestFitLine* f = new M3C::BestFitLine();
        f->max_deviation = s.max_deviation;
        f->point_ids.copy(s.point_ids);
        return f;
    }
    case M3C::PLANE_BEST_FIT: {
        const M3C::BestFitPlane& s = static_cast<const M3C::BestFitPlane&>(feature);
        M3C::BestFitPlane* f = new M3C::BestFitPlane();
        f->max_deviation = s.max_deviation;
        f->point_ids.copy(s.point_ids);
        return f;
    }
    case M3C::PLANE_POINT_LINE: {
        const M3C::PlaneByPoint& s = static_cast<const M3C::PlaneByPoint&>(feature);
        M3C::PlaneByPoint* f = new M3C::PlaneByPoint();
        f->point_id = s.point_id, f->line_id = s.line_id;
        return f;
    }
    case M3C::ANGLE_3POINTS: {
        const M3C::AngleByPoints& s = static_cast<const M3C::AngleByPoints&>(feature);
        M3C::AngleByPoints* f = new M3C::AngleByPoints();
        f->min_value = s.min_value, f->max_value = s.max_value;
        f->point1_id = s.point1_id, f->point2_id = s.point2_id, f->point3_id = s.point3_id;
        return f;
    }
    case M3C::ANGLE_2LINES: {
        const M3C::AngleByLines& s = static_cast<const M3C::AngleByLines&>(feature);
        M3C::AngleByLines* f = new M3C::AngleByLines();
        f->min_value = s.min_value, f->max_value = s.max_value;
        f->line1_id = s.line1_id, f->line2_id = s.line2_id;
        return f;
    }
    case M3C::ANGLE_2PLANES: {
        const M3C::AngleByPlanes& s = static_cast<const M3C::AngleByPlanes&>(feature);
        M3C::AngleByPlanes* f = new M3C::AngleByPlanes();
        f->min_value = s.min_value, f->max_value = s.max_value;
        f->plane1_id = s.plane1_id, f->plane2_id = s.plane2_id;
        return f;
    }
    case M3C::ANGLE_DIHEDRAL: {
        const M3C::AngleDihedral& s = static_cast<const M3C::AngleDihedral&>(feature);
        M3C::AngleDihedral* f = new M3C::AngleDihedral();
        f->min_value = s.min_value, f->max_value = s.max_value;
        f->point1_id = s.point1_id, f->point2_id = s.point2_id, f->point3_id = s.point3_id, f->point4_id = s.point4_id;
        return f;
    }
    case M3C::DISTANCE_2POINTS: {
        const M3C::DistanceByPoints& s = static_cast<const M3C::DistanceByPoints&>(feature);
        M3C::DistanceByPoints* f = new M3C::DistanceByPoints();
        f->min_value = s.min_value, f->max_value = s.max_value;
        f->point1_id = s.point1_id, f->point2_id = s.point2_id;
        return f;
    }
    case M3C::DISTANCE_POINT_LINE: {
        const M3C::DistanceByLine& s = static_cast<const M3C::DistanceByLine&>(feature);
        M3C::DistanceByLine* f = new M3C::DistanceByLine();
        f->min_value = s.min_value, f->max_value = s.max_value;
        f->point_id = s.point_id, f->line_id = s.line_id;
        return f;
    }
    case M3C::DISTANCE_POINT_PLANE: {
        const M3C::DistanceByPlane& s = static_cast<const M3C::DistanceByPlane&>(feature);
        M3C::DistanceByPlane* f = new M3C::DistanceByPlane();
        f->min_value = s.min_value, f->max_value = s.max_value;
        f->point_id = s.point_id, f->plane_id = s.plane_id;
        return f;
    }
    case M3C::EXCLUSION_SPHERE: {
        const M3C::ExclusionSphere& s = static_cast<const M3C::ExclusionSphere&>(feature);
        M3C::ExclusionSphere* f = new M3C::ExclusionSphere();
        f->center_id = s.center_id, f->radius = s.radius, f->allow_unconnected = s.allow_unconnected;
        // These are atom numbers, unlike center_id, which is a feature index. The two are
        // therefore remapped by different steps of _buildSub.
        f->allowed_atoms.copy(s.allowed_atoms);
        return f;
    }
    default:
        // An unlisted type is refused instead of being skipped, so a rebuild cannot silently lose
        // such a feature.
        throw M3C::Error("build on submolecule: unknown feature %d", feature.type);
    }
}

// The feature-index fields of a feature, in the order the rules read them.
void featureRefs(M3C::Base& feature, Array<int*>& refs)
{
    // Callers pass one array again and again, so the pointers of the previous feature go first.
    // The pointers collected here lead into the feature itself: they hold only while it lives and
    // its id lists are not resized, and writing through them changes the feature.
    refs.clear();
    auto add_list = [&refs](Array<int>& list) {
        for (int i = 0; i < list.size(); i++)
            refs.push(&list[i]);
    };

    switch (feature.type)
    {
    case M3C::POINT_DISTANCE: {
        M3C::PointByDistance& f = static_cast<M3C::PointByDistance&>(feature);
        refs.push(&f.begin_id), refs.push(&f.end_id);
        break;
    }
    case M3C::POINT_PERCENTAGE: {
        M3C::PointByPercentage& f = static_cast<M3C::PointByPercentage&>(feature);
        refs.push(&f.begin_id), refs.push(&f.end_id);
        break;
    }
    case M3C::POINT_NORMALE: {
        M3C::PointByNormale& f = static_cast<M3C::PointByNormale&>(feature);
        refs.push(&f.point_id), refs.push(&f.normale_id);
        break;
    }
    case M3C::POINT_CENTROID:
        add_list(static_cast<M3C::Centroid&>(feature).point_ids);
        break;
    case M3C::LINE_NORMALE: {
        M3C::Normale& f = static_cast<M3C::Normale&>(feature);
        refs.push(&f.point_id), refs.push(&f.plane_id);
        break;
    }
    case M3C::LINE_BEST_FIT:
        add_list(static_cast<M3C::BestFitLine&>(feature).point_ids);
        break;
    case M3C::PLANE_BEST_FIT:
        add_list(static_cast<M3C::BestFitPlane&>(feature).point_ids);
        break;
    case M3C::PLANE_POINT_LINE: {
        M3C::PlaneByPoint& f = static_cast<M3C::PlaneByPoint&>(feature);
        refs.push(&f.point_id), refs.push(&f.line_id);
        break;
    }
    case M3C::ANGLE_3POINTS: {
        M3C::AngleByPoints& f = static_cast<M3C::AngleByPoints&>(feature);
        refs.push(&f.point1_id), refs.push(&f.point2_id), refs.push(&f.point3_id);
        break;
    }
    case M3C::ANGLE_2LINES: {
        M3C::AngleByLines& f = static_cast<M3C::AngleByLines&>(feature);
        refs.push(&f.line1_id), refs.push(&f.line2_id);
        break;
    }
    case M3C::ANGLE_2PLANES: {
        M3C::AngleByPlanes& f = static_cast<M3C::AngleByPlanes&>(feature);
        refs.push(&f.plane1_id), refs.push(&f.plane2_id);
        break;
    }
    case M3C::ANGLE_DIHEDRAL: {
        M3C::AngleDihedral& f = static_cast<M3C::AngleDihedral&>(feature);
        refs.push(&f.point1_id), refs.push(&f.point2_id), refs.push(&f.point3_id), refs.push(&f.point4_id);
        break;
    }
    case M3C::DISTANCE_2POINTS: {
        M3C::DistanceByPoints& f = static_cast<M3C::DistanceByPoints&>(feature);
        refs.push(&f.point1_id), refs.push(&f.point2_id);
        break;
    }
    case M3C::DISTANCE_POINT_LINE: {
        M3C::DistanceByLine& f = static_cast<M3C::DistanceByLine&>(feature);
        refs.push(&f.point_id), refs.push(&f.line_id);
        break;
    }
    case M3C::DISTANCE_POINT_PLANE: {
        M3C::DistanceByPlane& f = static_cast<M3C::DistanceByPlane&>(feature);
        refs.push(&f.point_id), refs.push(&f.plane_id);
        break;
    }
    // Only the center is a feature reference. The allowed atoms are left out, since checking or
    // remapping them as feature indices would mix up two numberings.
    case M3C::EXCLUSION_SPHERE:
        refs.push(&static_cast<M3C::ExclusionSphere&>(feature).center_id);
        break;
    // An atom point ends up here with no references, as its only index is an atom. A kind that
    // names features but has no case above would also come out empty, and its ids would then be
    // neither checked by add nor rewritten by _buildSub.
    default:
        break;
    }
}

// Tells features that restrict a match from those that only construct geometry. The best-fit line
// and plane count because they carry a max_deviation of their own. The range test relies on the
// angle, distance and exclusion sphere types being declared consecutively, from ANGLE_3POINTS to
// EXCLUSION_SPHERE.
bool isRestriction(int type)
{
    return type == M3C::LINE_BEST_FIT || type == M3C::PLANE_BEST_FIT || (type >= M3C::ANGLE_3POINTS && type <= M3C::EXCLUSION_SPHERE);
}

} // namespace

// Only the reference to the owner is stored, so the query must outlive this object. The atom
// points are not created until init() is called.
Molecule3dConstraints::Molecule3dConstraints(QueryMolecule& owner) : _owner(owner)
{
}

// Appends one atom point per atom in vertex order, without clearing the list, so a second call
// would add a second set. On an empty list the feature index is the position in that order, not
// the atom number: with atoms 0, 2 and 3 the features 0, 1 and 2 stand for them.
void Molecule3dConstraints::init()
{
    for (int v = _owner.vertexBegin(); v != _owner.vertexEnd(); v = _owner.vertexNext(v))
    {
        PointByAtom* point = new PointByAtom();
        point->atom = v;
        _features.add(point);
    }
}

void Molecule3dConstraints::add(Base* feature)
{
    // Ownership is taken before the first check, so a refused feature is deleted when an error is
    // thrown. The caller must not use or delete it after a failed call.
    AutoPtr<Base> owned(feature);
    // The range is tested before hasVertex, which is thus asked only about indices from 0 up to
    // vertexEnd. An index within the range may still be a gap left by a removed atom.
    auto check_atom = [this](int atom) {
        if (atom < 0 || atom >= _owner.vertexEnd() || !_owner.hasVertex(atom))
            throw Error("add: atom %d is not an atom of the query", atom);
    };

    // This comes before the casts below, which trust the type. It relies on POINT_ATOM and
    // EXCLUSION_SPHERE being the lowest and highest of the feature types.
    if (feature->type < POINT_ATOM || feature->type > EXCLUSION_SPHERE)
        throw Error("add: unknown feature %d", feature->type);
    if (feature->type == POINT_ATOM)
        check_atom(static_cast<PointByAtom*>(feature)->atom);
    if (feature->type == EXCLUSION_SPHERE)
    {
        const Array<int>& allowed = static_cast<ExclusionSphere*>(feature)->allowed_atoms;
        for (int i = 0; i < allowed.size(); i++)
            check_atom(allowed[i]);
    }

    // References may only name features already in the list. With 4 features present, ids 0 to 3
    // pass and 4, the index the new feature itself would get, is refused. This keeps every added
    // feature behind the ones it names, which the single pass of _buildSub depends on.
    POOLED_LOCAL(Array<int*>, refs);
    featureRefs(*feature, refs);
    for (int i = 0; i < refs.size(); i++)
        if (*refs[i] < 0 || *refs[i] >= _features.size())
            throw Error("add: feature %d is not in the list", *refs[i]);

    _features.add(owned.release());
}

int Molecule3dConstraints::begin() const
{
    return 0;
}

int Molecule3dConstraints::end() const
{
    return _features.size();
}

int Molecule3dConstraints::next(int i) const
{
    // Feature indices have no gaps, since a rebuild renumbers the survivors from 0.
    return i + 1;
}

const Molecule3dConstraints::Base& Molecule3dConstraints::at(int i) const
{
    return *_features.at(i);
}

// Points, normals and planes through a point and a line do not count, so a list holding just the
// atom points from init() gives false.
bool Molecule3dConstraints::haveConstraints() const
{
    for (int i = 0; i < _features.size(); i++)
        if (isRestriction(_features.at(i)->type))
            return true;
    return false;
}

// The atom points go too, so init() has to run again before features can refer to them.
void Molecule3dConstraints::clear()
{
    _features.clear();
}

// One pass in list order: a feature is carried when every feature it names
// was carried before it and its atom (for an atom point) maps inside the
// mapping; references are rewritten to the new indices.
void Molecule3dConstraints::_buildSub(PtrArray<Base>& dest, const PtrArray<Base>& source, const int* mapping, int mapping_size)
{
    POOLED_LOCAL(Array<int>, feature_mapping);
    POOLED_LOCAL(Array<int*>, refs);

    // Maps an old feature index to its new one, with -1 for dropped or not yet visited. For atom
    // points 0, 1, 2, a distance point 3 on features 0 and 2, and the atom mapping {0, -1, 1}, it
    // becomes {0, -1, 1, 2}, and the distance point now names 0 and 1. Had it named feature 1, it
    // would be dropped.
    feature_mapping.expandFill(source.size(), -1);
    // The destination is emptied before the source is read, so the two must be different lists.
    dest.clear();

    // Atoms beyond the end of the mapping count as unmapped, and any negative entry is reduced to
    // -1.
    auto mapped_atom = [mapping, mapping_size](int atom) {
        if (atom < 0 || atom >= mapping_size)
            return -1;
        return mapping[atom] < 0 ? -1 : mapping[atom];
    };

    for (int i = 0; i < source.size(); i++)
    {
        AutoPtr<Base> copy(cloneFeature(*source.at(i)));
        bool carried = true;

        featureRefs(*copy.get(), refs);
        // Stops at the first reference that was not carried. The copy may then be half rewritten,
        // which does no harm because it is discarded below. Dropping spreads down the list this
        // way: whatever names a dropped feature is dropped in its turn.
        for (int k = 0; k < refs.size() && carried; k++)
        {
            int ref = *refs[k];
            if (ref < 0 || ref >= feature_mapping.size() || feature_mapping[ref] < 0)
                carried = false;
            else
                *refs[k] = feature_mapping[ref];
        }

        if (carried && copy->type == POINT_ATOM)
        {
            PointByAtom* point = static_cast<PointByAtom*>(copy.get());
            point->atom = mapped_atom(point->atom);
            carried = point->atom >= 0;
        }
        if (carried && copy->type == EXCLUSION_SPHERE)
        {
            Array<int>& allowed = static_cast<ExclusionSphere*>(copy.get())->allowed_atoms;
            // Unlike a lost reference, a lost allowed atom does not drop the sphere; the list is
            // just compacted in place. The write position never passes the read position, so no
            // unread entry is overwritten. With the mapping {0, -1, 1}, the list {0, 1, 2} becomes
            // {0, 1}; it may also end up empty.
            int kept = 0;
            for (int k = 0; k < allowed.size(); k++)
            {
                int atom = mapped_atom(allowed[k]);
                if (atom >= 0)
                    allowed[kept++] = atom;
            }
            allowed.resize(kept);
        }

        // The copy is deleted here by its AutoPtr, and its entry in feature_mapping stays -1.
        if (!carried)
            continue;
        // The pointer is released only after the list has taken it, so the copy is still owned if
        // add throws.
        dest.add(copy.get());
        copy.release();
        feature_mapping[i] = dest.size() - 1;
    }
}

// Replaces the whole list, including atom points made by init(). The mapping is indexed by the
// atoms of the other query and gives atoms of this one. The other object must not be this one, as
// its list would be emptied before being read.
void Molecule3dConstraints::buildOnSubmolecule(const Molecule3dConstraints& other, const int* mapping, int mapping_size)
{
    _buildSub(_features, other._features, mapping, mapping_size);
}

// The mapping goes from old to new atom numbers, negative for a removed atom. Feature indices
// change as well when something is dropped, so indices held from before the call are stale.
void Molecule3dConstraints::removeAtoms(const int* mapping, int mapping_size)
{
    PtrArray<Base> rebuilt;

    // Building into a separate list keeps the source readable during the pass, and leaves the
    // current features as they were if a clone throws.
    _buildSub(rebuilt, _features, mapping, mapping_size);
    _features.clear();
    // The rebuilt features are handed over by pointer in the same order, so the references written
    // by _buildSub stay right.
    for (int i = 0; i < rebuilt.size(); i++)
        _features.add(rebuilt.release(i));
}

} // namespace tarvic
