// Helpers of the 3D check tests: graphs that carry a position per vertex,
// read back through the matchers' coordinate callback.
#pragma once

#include <vector>

#include "graph/graph.h"
#include "math/transform3f.h"
#include "math/vec3f.h"

namespace tarvic
{
namespace testing_graphs
{

struct PlacedGraph : public Graph
{
    std::vector<Vec3f> xyz;

    // A chain through the points: edge i joins vertices i and i + 1.
    void chain(const std::vector<Vec3f>& points)
    {
        for (size_t i = 0; i < points.size(); i++)
        {
            addVertex();
            if (i > 0)
                addEdge((int)i - 1, (int)i);
        }
        xyz = points;
    }

    void transformAll(const Transform3f& t)
    {
        for (Vec3f& p : xyz)
            p.transformPoint(t);
    }

    // Turns the points of vertices from..end about the line through the
    // points of vertices a and b (a torsion about the edge a-b of a chain).
    void twist(int a, int b, int from, float angle)
    {
        Vec3f axis;
        axis.diff(xyz[b], xyz[a]);
        Transform3f t;
        t.rotation(axis.x, axis.y, axis.z, angle);
        t.translateLocalInv(xyz[a]);
        t.translate(xyz[a]);
        for (size_t i = from; i < xyz.size(); i++)
            xyz[i].transformPoint(t);
    }
};

inline void placedXyz(Graph& graph, int vertex, Vec3f& pos)
{
    pos = static_cast<PlacedGraph&>(graph).xyz.at(vertex);
}

// A rotation about a slanted axis followed by a move.
inline Transform3f someRigidMotion()
{
    Transform3f t;
    t.rotation(0.3f, -1, 0.8f, 2.1f);
    t.translate(Vec3f(4, -2, 7));
    return t;
}

} // namespace testing_graphs
} // namespace tarvic
