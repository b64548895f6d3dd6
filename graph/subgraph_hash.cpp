// Subgraph hash: code propagation along edges and the fold of the final codes.
#include "graph/subgraph_hash.h"

#include <algorithm>
#include <cstring>

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(SubgraphHash)

SubgraphHash::SubgraphHash(Graph& graph)
    : iteration_count(graph.vertexEnd()), count_different_codes(false), vertex_codes(nullptr), edge_codes(nullptr),
      _graph(graph), _different_codes_count(0), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_codes), LOCAL_POOL_BIND(_previous_codes),
      LOCAL_POOL_BIND(_fast_access), LOCAL_POOL_BIND(_default_vertex_codes), LOCAL_POOL_BIND(_default_edge_codes),
      LOCAL_POOL_BIND(_list_position), LOCAL_POOL_BIND(_sorted)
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
    _list_position.clear_resize(graph.vertexEnd());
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
        // of all codes per distinct one. The array is the object's own: a
        // fingerprint asks this for every subgraph, and a shared pool's
        // lock there stops parallel record builds.
        Array<unsigned int>& sorted = _sorted;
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

namespace
{

// Lists up to these sizes are hashed on the stack, all lanes side by side.
const int SMALL_VERTICES = 32;
const int SMALL_EDGES = 32;

// The lanes of one vertex or edge side by side, one vector register wide
// where the compiler has one.
typedef unsigned int LaneCodes __attribute__((vector_size(4 * SubgraphHash::LANES)));
static_assert(SubgraphHash::LANES == 4, "the lane sums below are written for four lanes");

// The codes of index i in all lanes, put together in registers: a vector
// read back from four separate stores would wait for them.
inline LaneCodes laneCodes(const int* const lanes[SubgraphHash::LANES], int i)
{
    LaneCodes codes = {(unsigned int)lanes[0][i], (unsigned int)lanes[1][i], (unsigned int)lanes[2][i],
                       (unsigned int)lanes[3][i]};
    return codes;
}

// The small-list hash: setup, propagation rounds and fold over the stacked
// lanes.
struct SmallLists
{
    const int* vertices;
    int nv;
    const int* edges;
    int ne;
    const Edge* ends;
    int* position;
    const int* vertex_lanes[SubgraphHash::LANES];
    const int* edge_lanes[SubgraphHash::LANES];
    int iteration_count;
};

__attribute__((always_inline)) inline void smallLaneHashesBody(const SmallLists& in, uint32_t* hashes, int* different_codes)
{
    int nv = in.nv;
    int ne = in.ne;
    int* position = in.position;
    LaneCodes codes[SMALL_VERTICES];
    LaneCodes prev[SMALL_VERTICES];
    LaneCodes weights[SMALL_EDGES];
    LaneCodes offsets[SMALL_EDGES];
    int beg[SMALL_EDGES];
    int end[SMALL_EDGES];

    // Positions in the lists stand for the vertices, so every array here is
    // small and contiguous. A vertex listed twice has one code, counted
    // twice in the fold.
    int slot[SMALL_VERTICES];
    int slots = 0;
    for (int i = 0; i < nv; i++)
        position[in.vertices[i]] = -1;
    for (int i = 0; i < nv; i++)
    {
        int v = in.vertices[i];
        if (position[v] == -1)
        {
            position[v] = slots;
            codes[slots] = laneCodes(in.vertex_lanes, v);
            slots++;
        }
        slot[i] = position[v];
    }
    for (int i = 0; i < ne; i++)
    {
        int e = in.edges[i];
        beg[i] = position[in.ends[e].beg];
        end[i] = position[in.ends[e].end];
        weights[i] = laneCodes(in.edge_lanes, e) + 1721u;
        offsets[i] = weights[i] * 23u;
    }

    // getHash's p * p + (p + 23) * g is p * (p + g) + 23 * g modulo 2^32:
    // one product per edge end with the offsets 23 * g ready. Rounds beyond
    // a few come only from callers that set iteration_count high; the
    // poller sees those.
    // The copy of the codes before a round goes by blocks of eight, a size
    // the compiler copies inline; the slots past the last code are zeroed.
    const int BLOCK = 8;
    int blocks = (slots + BLOCK - 1) / BLOCK;
    for (int i = slots; i < blocks * BLOCK; i++)
        codes[i] = LaneCodes{0, 0, 0, 0};
    CancellationPoller poller("subgraph hash", 1 << 20);
    for (int r = 0; r < in.iteration_count; r++)
    {
        poller.step(ne + 1);
        for (int b = 0; b < blocks; b++)
            memcpy(prev + b * BLOCK, codes + b * BLOCK, BLOCK * sizeof(LaneCodes));
        for (int i = 0; i < ne; i++)
        {
            LaneCodes pa = prev[beg[i]];
            LaneCodes pb = prev[end[i]];
            LaneCodes g = weights[i];
            codes[beg[i]] += pb * (pb + g) + offsets[i];
            codes[end[i]] += pa * (pa + g) + offsets[i];
        }
    }

    LaneCodes hash = {0, 0, 0, 0};
    LaneCodes different = {0, 0, 0, 0};
    for (int i = 0; i < nv; i++)
    {
        LaneCodes c = codes[slot[i]];
        hash += c * (c + 6849u) + 29u;
        // A lane counts the vertex when no earlier one has its code there:
        // the comparisons give all ones where equal.
        LaneCodes seen = {0, 0, 0, 0};
        for (int j = 0; j < i; j++)
            seen |= (LaneCodes)(codes[slot[j]] == c);
        different += ~seen & 1u;
    }
    for (int l = 0; l < SubgraphHash::LANES; l++)
    {
        hashes[l] = hash[l];
        different_codes[l] = (int)different[l];
    }
}

typedef void (*SmallLaneHashes)(const SmallLists&, uint32_t*, int*);

void smallLaneHashesPlain(const SmallLists& in, uint32_t* hashes, int* different_codes)
{
    smallLaneHashesBody(in, hashes, different_codes);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same steps where the processor multiplies four 32-bit lanes in one
// instruction; integer sums modulo 2^32, so the hashes are those of the
// plain steps bit for bit.
__attribute__((target("avx2"))) void smallLaneHashesWide(const SmallLists& in, uint32_t* hashes, int* different_codes)
{
    smallLaneHashesBody(in, hashes, different_codes);
}

SmallLaneHashes smallLaneHashesFunction()
{
    static const SmallLaneHashes chosen = __builtin_cpu_supports("avx2") ? smallLaneHashesWide : smallLaneHashesPlain;
    return chosen;
}
#else
SmallLaneHashes smallLaneHashesFunction()
{
    return smallLaneHashesPlain;
}
#endif

} // namespace

void SubgraphHash::getLaneHashes(const Array<int>& vertices, const Array<int>& edges, const Array<int>* const vertex_lanes[LANES],
                                 const Array<int>* const edge_lanes[LANES], uint32_t hashes[LANES], int different_codes[LANES])
{
    for (int l = 0; l < LANES; l++)
        if (vertex_lanes[l] == nullptr || edge_lanes[l] == nullptr)
            throw Exception("SubgraphHash: lane codes are not set");

    int nv = vertices.size();
    int ne = edges.size();
    if (nv > SMALL_VERTICES || ne > SMALL_EDGES)
    {
        // Large lists: a getHash per lane, with its polling.
        const Array<int>* saved_vertex_codes = vertex_codes;
        const Array<int>* saved_edge_codes = edge_codes;
        bool saved_count = count_different_codes;
        int saved_different = _different_codes_count;
        for (int l = 0; l < LANES; l++)
        {
            vertex_codes = vertex_lanes[l];
            edge_codes = edge_lanes[l];
            count_different_codes = true;
            hashes[l] = getHash(vertices, edges);
            different_codes[l] = _different_codes_count;
        }
        vertex_codes = saved_vertex_codes;
        edge_codes = saved_edge_codes;
        count_different_codes = saved_count;
        _different_codes_count = saved_different;
        return;
    }

    SmallLists lists;
    lists.vertices = vertices.ptr();
    lists.nv = nv;
    lists.edges = edges.ptr();
    lists.ne = ne;
    lists.ends = _fast_access.getEdges();
    lists.position = _list_position.ptr();
    for (int l = 0; l < LANES; l++)
    {
        lists.vertex_lanes[l] = vertex_lanes[l]->ptr();
        lists.edge_lanes[l] = edge_lanes[l]->ptr();
    }
    lists.iteration_count = iteration_count;
    smallLaneHashesFunction()(lists, hashes, different_codes);
}

int SubgraphHash::getDifferentCodesCount() const
{
    return _different_codes_count;
}

} // namespace tarvic
