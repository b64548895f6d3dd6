// Scaffold detection over a basket of candidate scaffolds, by containment
// tests and exact or approximate maximum common subgraphs.
#include "graph/scaffold_detection.h"

#include "base/reusable_variables_pool.h"
#include "graph/max_common_subgraph.h"
#include "graph/substructure_mcs.h"

namespace tarvic
{

namespace
{
// The basket grows by this many spots when none is free.
const int BASKET_GROWTH = 100;

// The detection, its basket and the searches it drives all keep the two
// conditions and their userdata under the same names.
template <typename Source, typename Target> void copyConditions(const Source& from, Target& to)
{
    to.cb_edge_condition = from.cb_edge_condition;
    to.cb_vertex_condition = from.cb_vertex_condition;
    to.userdata = from.userdata;
}

// Whether basket graph t lies in input graph q; t counts only as the
// smaller graph of the two.
bool liesIn(SubstructureMcs& sub_mcs, Graph& t, Graph& q)
{
    sub_mcs.setGraphs(t, q);
    return !sub_mcs.isInverted() && sub_mcs.searchSubstructure(nullptr);
}
} // namespace

ScaffoldDetection::ScaffoldDetection(ObjArray<Graph>* graph_set)
    : cb_edge_condition(nullptr), cb_vertex_condition(nullptr), userdata(nullptr), cb_progress(nullptr),
      progress_userdata(nullptr), _graph_set(graph_set), basket_set(nullptr), max_iteration(0)
{
}

void ScaffoldDetection::_searchScaffold(Graph& scaffold, bool approximate)
{
    GraphBasket basket;
    POOLED_LOCAL(ObjArray<Graph>, temp_set);
    ObjArray<Graph>* result_set = basket_set != nullptr ? basket_set : &temp_set;

    basket.initBasket(_graph_set, result_set, BASKET_GROWTH);
    if (approximate)
        _searchApproximateScaffold(basket);
    else
        _searchExactScaffold(basket);

    int best = basket.getMaxGraphIndex();
    if (result_set->size() == 0)
        throw Error("no scaffolds found");
    scaffold.cloneGraph(result_set->at(best), nullptr);
}

// Meets every further input graph with every basket graph: one that lies
// in the input graph stays; any other gives way to the common parts that
// `common_parts` (t, q) puts into the basket. Filling spots may grow the
// basket set and move t, so the step must not read t after its first
// addToNextEmptySpot.
void ScaffoldDetection::_meetInputGraphs(GraphBasket& basket, const std::function<void(Graph& t, Graph& q)>& common_parts)
{
    int n = basket.getGraphSetSize();
    SubstructureMcs sub_mcs;
    copyConditions(*this, sub_mcs);
    copyConditions(*this, basket);

    for (int i = 1; i < n; i++)
    {
        Graph& q = basket.getGraphFromSet(i);

        for (int g = basket.graphBegin(); g >= 0; g = basket.graphNext(g))
        {
            Graph& t = basket.getGraph(g);
            if (liesIn(sub_mcs, t, q))
                continue;
            common_parts(t, q);
            basket.removeGraph(g);
        }

        basket.checkAddedGraphs();
        // The callback may change i and n.
        if (cb_progress != nullptr && cb_progress(&i, &n, nullptr, progress_userdata) == 0)
            break;
    }
}

void ScaffoldDetection::_searchExactScaffold(GraphBasket& basket)
{
    MaxCommonSubgraph mcs(basket.getGraph(0), basket.getGraph(0));
    copyConditions(*this, mcs);
    if (max_iteration > 0)
        mcs.max_iteration = max_iteration;

    ObjArray<Array<int>> vertex_lists;
    ObjArray<Array<int>> edge_lists;

    _meetInputGraphs(basket, [&](Graph& t, Graph& q) {
        mcs.setGraphs(t, q);
        MaxCommonSubgraph::ReGraph regraph(mcs);
        MaxCommonSubgraph::ReCreation creation(regraph, mcs);
        creation.createRegraph();
        regraph.parse(true);
        if (regraph.stopped())
            throw Error("scaffold detection exact searching max iteration limit reached");

        creation.getSolutionListsSuper(vertex_lists, edge_lists);
        for (int k = 0; k < vertex_lists.size(); k++)
            basket.addToNextEmptySpot(q, vertex_lists[k], edge_lists[k]);
    });
}

void ScaffoldDetection::_searchApproximateScaffold(GraphBasket& basket)
{
    int m = 0;
    for (int i = 0; i < basket.getGraphSetSize(); i++)
    {
        Graph& graph = basket.getGraphFromSet(i);
        if (graph.edgeCount() > m)
            m = graph.edgeCount();
        if (graph.vertexCount() > m)
            m = graph.vertexCount();
    }

    MaxCommonSubgraph mcs(basket.getGraph(0), basket.getGraph(0));
    copyConditions(*this, mcs);
    if (max_iteration > 0)
        mcs.approximate_iteration_number = max_iteration;

    // One store, sized for the largest input graph, and one stage of each
    // kind serve every pair.
    MaxCommonSubgraph::AdjMatricesStore store(mcs, 2 * m);
    MaxCommonSubgraph::Greedy greedy(store);
    MaxCommonSubgraph::RandomDisDec descent(store);

    ObjArray<Array<int>> vertex_maps;
    ObjArray<Array<int>> edge_maps;
    Array<int> vertices;
    Array<int> edges;

    _meetInputGraphs(basket, [&](Graph& t, Graph& q) {
        mcs.setGraphs(t, q);
        store.create(t, q);
        greedy.greedyMethod();
        descent.refinementStage();
        store.createSolutionMaps();
        mcs.getSolutionMaps(&vertex_maps, &edge_maps);

        // One solution per connected part of the mapping, as lists of q's
        // vertices and edges.
        for (int k = 0; k < vertex_maps.size(); k++)
        {
            vertices.clear();
            edges.clear();
            for (int j = 0; j < vertex_maps[k].size(); j++)
                if (vertex_maps[k][j] != -1)
                    vertices.push(vertex_maps[k][j]);
            for (int j = 0; j < edge_maps[k].size(); j++)
                if (edge_maps[k][j] != -1)
                    edges.push(edge_maps[k][j]);
            if (vertices.size() > 1)
                basket.addToNextEmptySpot(q, vertices, edges);
        }
    });
}

ScaffoldDetection::GraphBasket::GraphBasket()
    : cb_compare_graphs(nullptr), cb_edge_condition(nullptr), cb_vertex_condition(nullptr), userdata(nullptr),
      _graph_set(nullptr), _basket_set(nullptr), _graph_set_size(0)
{
}

ScaffoldDetection::GraphBasket::~GraphBasket()
{
}

void ScaffoldDetection::GraphBasket::initBasket(ObjArray<Graph>* graph_set, ObjArray<Graph>* basket_set, int spots)
{
    if (graph_set == nullptr)
        throw Error("graph set is null");
    if (basket_set == nullptr)
        throw Error("basket set is null");

    _graph_set = graph_set;
    _basket_set = basket_set;
    _sortGraphsInSet();

    _basket_set->clear();
    _basket_set->reserve(spots);
    for (int i = 0; i < spots; i++)
        _basket_set->push();
    _occupied.resize(spots);
    _occupied.zeroFill();
    _free.resize(spots);
    _free.zeroFill();
    _free.set();

    _basket_set->at(0).cloneGraph(_graph_set->at(_order[0]), nullptr);
    _free.reset(0);
    _occupied.set(0);
}

void ScaffoldDetection::GraphBasket::_sortGraphsInSet()
{
    if (_graph_set->size() == 0)
        throw Error("graph set size == 0");

    _order.clear();
    _graph_set_size = 0;
    for (int i = 0; i < _graph_set->size(); i++)
        if (_graph_set->at(i).vertexCount() > 0)
        {
            _order.push(i);
            _graph_set_size++;
        }
    _order.qsort(_compareEdgeCount, _graph_set);
}

int ScaffoldDetection::GraphBasket::_compareEdgeCount(int& a, int& b, void* graph_set)
{
    ObjArray<Graph>& set = *static_cast<ObjArray<Graph>*>(graph_set);
    return set[a].edgeCount() - set[b].edgeCount();
}

int ScaffoldDetection::GraphBasket::graphBegin()
{
    return _occupied.nextSetBit(0);
}

int ScaffoldDetection::GraphBasket::graphNext(int spot)
{
    return _occupied.nextSetBit(spot + 1);
}

void ScaffoldDetection::GraphBasket::checkAddedGraphs()
{
    // Added spots are set in neither bitset.
    Dbitset added;
    added.copy(_free);
    added.orWith(_occupied);
    added.flip();

    SubstructureMcs sub_mcs;
    copyConditions(*this, sub_mcs);

    for (int a = added.nextSetBit(0); a >= 0; a = added.nextSetBit(a + 1))
    {
        bool keep = true;
        for (int g = graphBegin(); g >= 0; g = graphNext(g))
        {
            sub_mcs.setGraphs(getGraph(a), getGraph(g));
            if (sub_mcs.searchSubstructure(nullptr))
            {
                // Inverted: the added graph is the larger one and holds g
                // (an isomorphic copy counts), so it takes g's place.
                keep = false;
                if (sub_mcs.isInverted())
                {
                    removeGraph(g);
                    keep = true;
                }
                break;
            }
        }
        if (keep)
            _occupied.set(a);
        else
            _free.set(a);
    }
}

void ScaffoldDetection::GraphBasket::removeGraph(int spot)
{
    _occupied.reset(spot);
    _free.set(spot);
}

Graph& ScaffoldDetection::GraphBasket::getGraph(int spot) const
{
    if (spot >= _basket_set->size())
        throw Error("basket size < index");
    return _basket_set->at(spot);
}

Graph& ScaffoldDetection::GraphBasket::pickOutNextGraph()
{
    int spot = _free.nextSetBit(0);
    if (spot < 0)
    {
        int old_size = _occupied.size();
        _occupied.resize(old_size + BASKET_GROWTH);
        _free.resize(old_size + BASKET_GROWTH);
        _free.set(old_size, old_size + BASKET_GROWTH);

        spot = _basket_set->size();
        _basket_set->reserve(spot + BASKET_GROWTH);
        for (int i = 0; i < BASKET_GROWTH; i++)
            _basket_set->push();
    }
    _free.reset(spot);
    return _basket_set->at(spot);
}

int ScaffoldDetection::GraphBasket::getMaxGraphIndex()
{
    for (int spot = _free.nextSetBit(0); spot >= 0; spot = _free.nextSetBit(spot + 1))
    {
        Graph& graph = _basket_set->at(spot);
        if (graph.vertexCount() > 0)
            graph.clear();
    }

    if (cb_compare_graphs != nullptr)
        _basket_set->qsort(cb_compare_graphs, userdata);
    else
        _basket_set->qsort(_copmpareRingsCount, nullptr);

    // A caller's comparator may sort emptied spots anywhere, not only to the
    // end, and the best graph must be one that holds something.
    for (int i = _basket_set->size() - 1; i >= 0; i--)
        if (_basket_set->at(i).vertexCount() == 0)
            _basket_set->remove(i);
    return 0;
}

void ScaffoldDetection::GraphBasket::addToNextEmptySpot(Graph& graph, Array<int>& vertices, Array<int>& edges)
{
    Graph& spot_graph = pickOutNextGraph();
    spot_graph.makeEdgeSubgraph(graph, vertices, edges, nullptr, nullptr);
}

Graph& ScaffoldDetection::GraphBasket::getGraphFromSet(int i)
{
    return _graph_set->at(_order[i]);
}

int ScaffoldDetection::GraphBasket::getGraphSetSize() const
{
    return _graph_set_size;
}

int ScaffoldDetection::GraphBasket::_copmpareRingsCount(Graph& a, Graph& b, void* /*context*/)
{
    int d = (b.edgeCount() - b.vertexCount()) - (a.edgeCount() - a.vertexCount());
    if (d != 0 && a.edgeCount() > 0 && b.edgeCount() > 0)
        return d;
    return b.edgeCount() - a.edgeCount();
}

} // namespace tarvic
