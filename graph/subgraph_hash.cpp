// Subgraph hash: code propagation along edges and the fold of the final codes.
#include "graph/subgraph_hash.h"

#include <algorithm>

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(SubgraphHash)

SubgraphHash::SubgraphHash(Graph& graph)
    : iteration_count(graph.vertexEnd()), count_different_codes(false), vertex_codes(nullptr), edge_codes(nullptr),
      _graph(graph), _different_codes_count(0), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_codes), LOCAL_POOL_BIND(_previous_codes),
      LOCAL_POOL_BIND(_fast_access), LOCAL_POOL_BIND(_default_vertex_codes), LOCAL_POOL_BIND(_default_edge_codes)
{
    _codes.clear_resize(graph.vertexEnd());
    _previous_codes.clear_resize(graph.vertexEnd());
    _fast_access.setGraph(graph);
    _fast_access.prepareEdges();
    _default_vertex_codes.clear_resize(graph.vertexEnd());
    _default_vertex_codes.fill(1);
    _default_edge_codes.clear_resize(graph.edgeEnd());
    _default_edge_codes.fill(1);
    vertex_codes = &_default_vertex_codes;
    edge_codes = &_default_edge_codes;
}

SubgraphHash::~SubgraphHash()
{
}

uint32_t SubgraphHash::getHash()
{
    POOLED_LOCAL(Array<int>, vertices);
    POOLED_LOCAL(Array<int>, edges);
    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        vertices.push(v);
    for (int e = _graph.edgeBegin(); e != _graph.edgeEnd(); e = _graph.edgeNext(e))
        edges.push(e);
    return getHash(vertices, edges);
}

uint32_t SubgraphHash::getHash(const Array<int>& vertices, const Array<int>& edges)
{
    if (vertex_codes == nullptr || edge_codes == nullptr)
        throw Exception("SubgraphHash: vertex_codes and edge_codes are not set");

    const int* vlist = vertices.ptr();
    const int* elist = edges.ptr();
    int nv = vertices.size();
    int ne = edges.size();
    unsigned int* codes = _codes.ptr();
    unsigned int* prev = _previous_codes.ptr();
    const int* vcodes = vertex_codes->ptr();
    const int* ecodes = edge_codes->ptr();
    const Edge* ends = _fast_access.getEdges();

    for (int i = 0; i < nv; i++)
        codes[vlist[i]] = (unsigned int)vcodes[vlist[i]];

    // A large graph takes as many rounds as it has vertices: the rounds
    // poll the session's handler about every million edge steps.
    CancellationPoller poller("subgraph hash", 1 << 20);
    for (int iter = 0; iter < iteration_count; iter++)
    {
        poller.step(ne + 1);
        for (int i = 0; i < nv; i++)
            prev[vlist[i]] = codes[vlist[i]];
        for (int i = 0; i < ne; i++)
        {
            const Edge& edge = ends[elist[i]];
            unsigned int pa = prev[edge.beg];
            unsigned int pb = prev[edge.end];
            unsigned int g = (unsigned int)ecodes[elist[i]] + 1721u;
            codes[edge.beg] += pb * pb + (pb + 23u) * g;
            codes[edge.end] += pa * pa + (pa + 23u) * g;
        }
    }

    uint32_t hash = 0;
    for (int i = 0; i < nv; i++)
    {
        unsigned int c = codes[vlist[i]];
        hash += c * (c + 6849u) + 29u;
    }

    if (count_different_codes)
    {
        // Sorted, equal codes stand together: n log n rather than a scan
        // of all codes per distinct one.
        POOLED_LOCAL(Array<unsigned int>, sorted);
        sorted.clear_resize(nv);
        for (int i = 0; i < nv; i++)
            sorted[i] = codes[vlist[i]];
        std::sort(sorted.ptr(), sorted.ptr() + nv);
        _different_codes_count = 0;
        for (int i = 0; i < nv; i++)
            if (i == 0 || sorted[i] != sorted[i - 1])
                _different_codes_count++;
    }
    return hash;
}

int SubgraphHash::getDifferentCodesCount() const
{
    return _different_codes_count;
}

} // namespace tarvic
