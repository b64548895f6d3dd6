// GraphAffineMatcher: the rigid 3D check.
#include "graph/graph_affine_matcher.h"

#include "base/reusable_variables_pool.h"
#include "graph/graph.h"
#include "math/transform3f.h"

namespace tarvic
{

GraphAffineMatcher::GraphAffineMatcher(Graph& subgraph, Graph& supergraph, const int* mapping)
    : cb_get_xyz(nullptr), fixed_vertices(nullptr), _subgraph(subgraph), _supergraph(supergraph), _mapping(mapping)
{
}

// Fits one transform to all pairs of mapped vertex and image positions, then judges the residual;
// cb_get_xyz must be set first.
bool GraphAffineMatcher::match(float limit)
{
    if (cb_get_xyz == nullptr)
        throw Error("cb_get_xyz not set");

    POOLED_LOCAL(Array<Vec3f>, points);
    POOLED_LOCAL(Array<Vec3f>, goals);

    // A negative mapping entry marks an unmapped vertex; skipping it before either push keeps
    // points[i] and goals[i] a pair.
    auto collect = [&](int v) {
        if (_mapping[v] < 0)
            return;
        cb_get_xyz(_subgraph, v, points.push());
        cb_get_xyz(_supergraph, _mapping[v], goals.push());
    };

    // A given list restricts the fit to its vertices, even when it is empty.
    if (fixed_vertices != nullptr)
    {
        for (int i = 0; i < fixed_vertices->size(); i++)
            collect(fixed_vertices->at(i));
    }
    else
    {
        for (int v = _subgraph.vertexBegin(); v < _subgraph.vertexEnd(); v = _subgraph.vertexNext(v))
            collect(v);
    }

    // With no pairs there is nothing to contradict, so the match passes.
    if (points.size() < 1)
        return true;

    Transform3f matr;
    float sqsum;
    if (!matr.bestFit(points.size(), points.ptr(), goals.ptr(), &sqsum))
        return false;

    // Both sides are squared: limit 0.5 accepts sqsum up to and including 0.25.
    return sqsum <= limit * limit;
}

} // namespace tarvic
