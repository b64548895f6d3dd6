// EdgeRotationMatcher: one placement of a start edge, then one torsion per
// rotatable edge in breadth-first order, then the RMS deviation.
#include "graph/edge_rotation_matcher.h"

#include <cmath>

#include "base/reusable_variables_pool.h"
#include "graph/graph.h"
#include "graph/graph_affine_matcher.h"
#include "graph/spanning_tree.h"
#include "math/transform3f.h"

namespace tarvic
{

namespace
{

const float MIN_TOTAL_LENGTH = 0.000001f;
// Keeps the arc cosine of the torsion away from its ends.
const float MAX_COSINE = 0.999999f;

} // namespace

EdgeRotationMatcher::EdgeRotationMatcher(Graph& subgraph, Graph& supergraph, const int* mapping)
    : cb_get_xyz(nullptr), cb_can_rotate(nullptr), equalize_edges(false), _subgraph(subgraph), _supergraph(supergraph),
      _mapping(mapping)
{
}

bool EdgeRotationMatcher::match(float rms, float eps)
{
    if (cb_get_xyz == nullptr)
        throw Error("cb_get_xyz not specified");

    if (_subgraph.vertexCount() < 2 || _subgraph.edgeCount() < 1)
        return true;

    POOLED_LOCAL(Array<int>, in_cycle);
    POOLED_LOCAL(Array<_DirEdge>, edge_queue);
    POOLED_LOCAL(Array<int>, vertex_queue);
    POOLED_LOCAL(Array<int>, states);
    POOLED_LOCAL(Array<Vec3f>, xyz_sub);
    POOLED_LOCAL(Array<Vec3f>, xyz_super);
    POOLED_LOCAL(Array<int>, xyzmap);

    {
        SpanningTree tree(_subgraph, nullptr, nullptr);
        in_cycle.clear_resize(_subgraph.edgeEnd());
        in_cycle.zerofill();
        tree.markAllEdgesInCycles(in_cycle.ptr(), 1);
    }

    int start = _findStartEdge(in_cycle.ptr());
    if (start < 0)
    {
        // Nothing to turn: the subgraph is rigid here.
        GraphAffineMatcher matcher(_subgraph, _supergraph, _mapping);
        matcher.cb_get_xyz = cb_get_xyz;
        return matcher.match(rms);
    }

    const Edge& start_edge = _subgraph.getEdge(start);
    edge_queue.push({start, start_edge.beg, start_edge.end});
    edge_queue.push({start, start_edge.end, start_edge.beg});

    _Points points{xyz_sub, xyz_super, xyzmap};
    _collectPairs(_scale(), points);

    states.clear_resize(std::max(_subgraph.edgeEnd(), _subgraph.vertexEnd()) + 1);
    _queueEdges(edge_queue, states);
    _placeStartEdge(edge_queue[0], points);

    for (int i = 0; i < edge_queue.size(); i++)
    {
        _DirEdge dir = edge_queue[i];
        if (!_rotatable(in_cycle.ptr(), dir.idx))
            continue;
        _collectFragment(dir.beg, dir.end, vertex_queue, states);
        _turnFragment(dir.beg, dir.end, vertex_queue, points);
    }

    float sum = 0;
    for (int i = 0; i < xyz_sub.size(); i++)
        sum += Vec3f::distSqr(xyz_sub[i], xyz_super[i]);
    float deviation = sqrtf(sum / xyz_sub.size());
    return deviation <= rms + eps;
}

bool EdgeRotationMatcher::_rotatable(const int* in_cycle, int edge) const
{
    if (in_cycle[edge] != 0)
        return false;
    return cb_can_rotate == nullptr || cb_can_rotate(_subgraph, edge);
}

// The first rotatable edge with both ends mapped, or -1.
int EdgeRotationMatcher::_findStartEdge(const int* in_cycle) const
{
    for (int e = _subgraph.edgeBegin(); e != _subgraph.edgeEnd(); e = _subgraph.edgeNext(e))
    {
        const Edge& edge = _subgraph.getEdge(e);
        if (_rotatable(in_cycle, e) && _mapping[edge.beg] >= 0 && _mapping[edge.end] >= 0)
            return e;
    }
    return -1;
}

// The ratio of the mean edge lengths, supergraph over subgraph; 1 unless
// equalize_edges is on and both graphs have edges of some length.
float EdgeRotationMatcher::_scale()
{
    if (!equalize_edges)
        return 1;

    auto totalLength = [this](Graph& graph) {
        float sum = 0;
        for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
        {
            const Edge& edge = graph.getEdge(e);
            Vec3f beg, end;
            cb_get_xyz(graph, edge.beg, beg);
            cb_get_xyz(graph, edge.end, end);
            sum += Vec3f::dist(beg, end);
        }
        return sum;
    };

    float sub_length = totalLength(_subgraph);
    float super_length = totalLength(_supergraph);
    if (sub_length <= MIN_TOTAL_LENGTH || super_length <= MIN_TOTAL_LENGTH)
        return 1;
    return (super_length / _supergraph.edgeCount()) / (sub_length / _subgraph.edgeCount());
}

void EdgeRotationMatcher::_collectPairs(float scale, _Points& points)
{
    points.map.clear_resize(_supergraph.vertexEnd());
    for (int v = _subgraph.vertexBegin(); v != _subgraph.vertexEnd(); v = _subgraph.vertexNext(v))
    {
        if (_mapping[v] < 0)
            continue;
        Vec3f& sub = points.sub.push();
        cb_get_xyz(_subgraph, v, sub);
        sub.scale(scale);
        cb_get_xyz(_supergraph, _mapping[v], points.super.push());
        points.map[_mapping[v]] = points.sub.size() - 1;
    }
}

// Breadth-first from the start edge over mapped vertices: every edge of the
// mapped part is queued once, directed away from the start edge, which the
// queue holds in both directions.
void EdgeRotationMatcher::_queueEdges(Array<_DirEdge>& edge_queue, Array<int>& states)
{
    states.zerofill();
    for (int i = 0; i < edge_queue.size(); i++)
    {
        _DirEdge dir = edge_queue[i];
        states[dir.idx] = 2;
        const Vertex& vertex = _subgraph.getVertex(dir.end);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int f = vertex.neiEdge(j);
            int w = vertex.neiVertex(j);
            if (states[f] != 0 || _mapping[w] < 0)
                continue;
            states[f] = 1;
            edge_queue.push({f, dir.end, w});
        }
    }
}

// Moves the subgraph's points so that the start edge lies on its image.
void EdgeRotationMatcher::_placeStartEdge(const _DirEdge& first, _Points& points)
{
    const Vec3f& a = points.super[points.map[_mapping[first.beg]]];
    const Vec3f& b = points.super[points.map[_mapping[first.end]]];
    Vec3f c = points.sub[points.map[_mapping[first.beg]]];
    Vec3f d = points.sub[points.map[_mapping[first.end]]];
    Vec3f sub_dir, super_dir;
    sub_dir.diff(d, c);
    super_dir.diff(b, a);

    Transform3f matr;
    matr.identity();
    if (!matr.rotationVecVec(sub_dir, super_dir))
        throw Error("error calling RotationVecVec()");
    matr.translateLocalInv(c);
    matr.translate(a);
    for (int i = 0; i < points.sub.size(); i++)
        points.sub[i].transformPoint(matr);
}

// The subgraph vertices reachable from q without passing through p,
// unmapped ones included: the fragment on the q side of the edge p-q.
void EdgeRotationMatcher::_collectFragment(int p, int q, Array<int>& vertex_queue, Array<int>& states)
{
    states.zerofill();
    vertex_queue.clear();
    states[p] = 1;
    states[q] = 1;
    vertex_queue.push(q);
    for (int j = 0; j < vertex_queue.size(); j++)
    {
        const Vertex& vertex = _subgraph.getVertex(vertex_queue[j]);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int w = vertex.neiVertex(k);
            if (states[w] != 0)
                continue;
            states[w] = 1;
            vertex_queue.push(w);
        }
    }
}

// Turns the fragment about the line through p and q so that the mapped
// neighbour of q lying farthest from the axis on the supergraph side lines
// up with its image; a later neighbour wins a tie.
void EdgeRotationMatcher::_turnFragment(int p, int q, const Array<int>& fragment, _Points& points)
{
    Vec3f pp = points.sub[points.map[_mapping[p]]];
    Vec3f qq = points.sub[points.map[_mapping[q]]];
    Vec3f axis;
    axis.diff(qq, pp);
    if (!axis.normalize())
        return;

    float best = -1;
    bool rotated = false;
    Transform3f matr;
    const Vertex& vq = _subgraph.getVertex(q);
    for (int k = vq.neiBegin(); k != vq.neiEnd(); k = vq.neiNext(k))
    {
        int w = vq.neiVertex(k);
        if (w == p || _mapping[w] < 0)
            continue;

        // Both points projected onto the plane through q across the axis.
        Vec3f u, v;
        u.diff(points.super[points.map[_mapping[w]]], qq);
        v.diff(points.sub[points.map[_mapping[w]]], qq);
        u.addScaled(axis, -Vec3f::dot(u, axis));
        v.addScaled(axis, -Vec3f::dot(v, axis));

        if (best > 2 * u.length())
            continue;
        best = 2 * u.length();
        if (!u.normalize() || !v.normalize())
            continue;

        double co = Vec3f::dot(u, v);
        co = std::max((double)-MAX_COSINE, std::min((double)MAX_COSINE, co));
        double angle = acos(co);
        Vec3f cross;
        cross.cross(u, v);
        if (Vec3f::dot(cross, axis) < 0)
            angle = -angle;

        // rotation turns clockwise about its axis: v's direction onto u's.
        matr.rotation(axis.x, axis.y, axis.z, (float)angle);
        matr.translateLocalInv(qq);
        matr.translate(qq);
        rotated = true;
    }

    if (best <= 0 || !rotated)
        return;
    for (int j = 0; j < fragment.size(); j++)
    {
        int w = fragment[j];
        if (_mapping[w] >= 0)
            points.sub[points.map[_mapping[w]]].transformPoint(matr);
    }
}

} // namespace tarvic
