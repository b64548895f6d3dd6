// EdgeRotationMatcher: the flexible 3D check of an embedding, letting the
// subgraph turn its parts about rotatable chain edges before comparing.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "math/vec3f.h"

namespace tarvic
{

class Graph;

class EdgeRotationMatcher
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "edge rotation matcher");

    // mapping: for each subgraph vertex slot the supergraph vertex or -1;
    // one connected part of an embedding at a time. The matcher keeps
    // references only.
    EdgeRotationMatcher(Graph& subgraph, Graph& supergraph, const int* mapping);

    // Lays a rotatable start edge onto its image, turns the far side of
    // every rotatable edge so that one mapped neighbour lines up with its
    // image, then accepts when the RMS deviation is at most rms + eps.
    // Without a rotatable mapped edge it is the rigid check with limit rms.
    bool match(float rms, float eps);

    // Writes the position of a vertex of either graph; must be set.
    void (*cb_get_xyz)(Graph& graph, int vertex_idx, Vec3f& pos);
    // Whether a subgraph chain edge may be turned about; null: every one.
    bool (*cb_can_rotate)(Graph& subgraph, int edge_idx);
    // Scale the subgraph so that its mean edge length is the supergraph's.
    bool equalize_edges;

private:
    struct _DirEdge
    {
        int idx;
        int beg;
        int end;
    };

    // Point pairs of the mapped vertices: xyz_sub[i] and xyz_super[i], i
    // being xyzmap[mapping[v]] for a mapped subgraph vertex v.
    struct _Points
    {
        Array<Vec3f>& sub;
        Array<Vec3f>& super;
        Array<int>& map;
    };

    bool _rotatable(const int* in_cycle, int edge) const;
    int _findStartEdge(const int* in_cycle) const;
    float _scale();
    void _collectPairs(float scale, _Points& points);
    void _queueEdges(Array<_DirEdge>& edge_queue, Array<int>& states);
    void _placeStartEdge(const _DirEdge& first, _Points& points);
    void _collectFragment(int p, int q, Array<int>& vertex_queue, Array<int>& states);
    void _turnFragment(int p, int q, const Array<int>& fragment, _Points& points);

    Graph& _subgraph;
    Graph& _supergraph;
    const int* _mapping;
};

} // namespace tarvic
