// SubstructureMcs: orders the pair by size and runs one embedding search.
#include "graph/substructure_mcs.h"

#include "graph/embedding_enumerator.h"
#include "graph/graph.h"
#include "graph/max_common_subgraph.h"

namespace tarvic
{

// Decides which of two graphs is the smaller, searches for it whole inside the other, and
// translates the embedding found into a map indexed by the first graph given. setGraphs fixes the
// roles and _inverted, which searchSubstructure later uses to pick the mapping's direction.
SubstructureMcs::SubstructureMcs()
    : cb_edge_condition(nullptr), cb_vertex_condition(nullptr), userdata(nullptr), _sub(nullptr), _super(nullptr),
      _inverted(false)
{
}

SubstructureMcs::SubstructureMcs(Graph& graph1, Graph& graph2) : SubstructureMcs()
{
    setGraphs(graph1, graph2);
}

SubstructureMcs::~SubstructureMcs()
{
}

void SubstructureMcs::setGraphs(Graph& graph1, Graph& graph2)
{
    int v1 = graph1.vertexCount();
    int v2 = graph2.vertexCount();
    // Six vertices against four inverts; at six each, 5 edges against 7 does not, while 6 against
    // 6 does.
    _inverted = v1 > v2 || (v1 == v2 && graph1.edgeCount() >= graph2.edgeCount());
    _sub = _inverted ? &graph2 : &graph1;
    _super = _inverted ? &graph1 : &graph2;
}

bool SubstructureMcs::searchSubstructure(Array<int>* map)
{
    if (_sub == nullptr || _super == nullptr)
        throw MaxCommonSubgraph::Error("internal AAM error: not initialized sub-mcs graphs");

    EmbeddingEnumerator enumerator(*_super);
    enumerator.setSubgraph(*_sub);
    enumerator.cb_match_edge = cb_edge_condition;
    enumerator.cb_match_vertex = cb_vertex_condition;
    enumerator.cb_embedding = _embedding;
    enumerator.userdata = userdata;
    // _embedding returns 0 to stop at a match, so a result of 1 means none was found; the map is
    // then left untouched.
    if (enumerator.process() == 1)
        return false;

    if (map != nullptr)
    {
        Graph& indexed = _inverted ? *_super : *_sub;
        const int* mapping = _inverted ? enumerator.getSupergraphMapping() : enumerator.getSubgraphMapping();
        map->clear_resize(indexed.vertexEnd());
        // Indexes below vertexEnd that belong to no vertex keep this -1, since the loop visits
        // existing vertices only.
        map->fffill();
        for (int v = indexed.vertexBegin(); v != indexed.vertexEnd(); v = indexed.vertexNext(v))
            (*map)[v] = mapping[v];
    }
    return true;
}

int SubstructureMcs::_embedding(Graph& /*sub*/, Graph& /*super*/, int* /*core_sub*/, int* /*core_super*/, void* /*userdata*/)
{
    return 0;
}

} // namespace tarvic
