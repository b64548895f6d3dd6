// ScaffoldDetection: the largest common part of a set of graphs, grown from
// a basket of candidate scaffolds that every further input graph meets.
#pragma once

#include <functional>

#include "base/array.h"
#include "base/d_bitset.h"
#include "base/exception.h"
#include "base/obj_array.h"
#include "graph/graph.h"

namespace tarvic
{

// The basket starts with the input graph of fewest edges; each further input
// graph (by increasing edge count) keeps every basket graph it contains and
// replaces every other by their maximum common subgraphs, exact or
// approximate. After each input graph the basket drops graphs contained in
// others. At the end the graph with the most rings, then the most edges,
// is the scaffold. The two searches drive the basket only through its
// virtual operations, graphBegin, graphNext and checkAddedGraphs, so that a
// derived basket (one keeping molecules, say) works with them unchanged.
class ScaffoldDetection
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Scaffold detection");

    typedef bool (*EdgeCondition)(Graph& g1, Graph& g2, int e1, int e2, void* userdata);
    typedef bool (*VertexCondition)(Graph& g1, Graph& g2, const int* core, int vertex1, int vertex2, void* userdata);
    // Called after each input graph with its position and the number of
    // input graphs (both may be changed); reserved is always null. A result
    // of 0 stops the search.
    typedef int (*ProgressCallback)(int* current, int* total, const void* reserved, void* userdata);

    // The candidate scaffolds, one per spot of the basket set. A spot is
    // occupied (its bit in _occupied), free (its bit in _free) or added
    // (neither: filled since the last checkAddedGraphs).
    class GraphBasket
    {
    public:
        TARVIC_DECLARE_ERROR(Error, Exception, "Graph basket");

        GraphBasket();
        // The virtual operations keep this declaration order.
        virtual ~GraphBasket();

        // Fills the basket set with `spots` empty graphs and puts a copy of
        // the input graph of fewest edges in spot 0.
        void initBasket(ObjArray<Graph>* graph_set, ObjArray<Graph>* basket_set, int spots);

        // The occupied spots in increasing order; -1 after the last.
        int graphBegin();
        int graphNext(int spot);

        // Turns every added spot into an occupied or a free one: an added
        // graph inside a basket graph is dropped; one containing a basket
        // graph replaces the first such graph met.
        void checkAddedGraphs();

        virtual void removeGraph(int spot);
        virtual Graph& getGraph(int spot) const;
        virtual Graph& pickOutNextGraph();
        // Sorts the basket set best first and drops its trailing empty
        // graphs; the spot bits no longer describe it afterwards.
        virtual int getMaxGraphIndex();
        virtual void addToNextEmptySpot(Graph& graph, Array<int>& vertices, Array<int>& edges);
        virtual Graph& getGraphFromSet(int i);
        virtual int getGraphSetSize() const;

        int (*cb_compare_graphs)(Graph& a, Graph& b, void* userdata);
        EdgeCondition cb_edge_condition;
        VertexCondition cb_vertex_condition;
        void* userdata;

    protected:
        virtual void _sortGraphsInSet();

        static int _compareEdgeCount(int& a, int& b, void* graph_set);
        // Graphs with more rings (edges minus vertices) first, then more
        // edges first. The name is kept as derived baskets know it.
        static int _copmpareRingsCount(Graph& a, Graph& b, void* context);

        Dbitset _occupied;
        Dbitset _free;
        ObjArray<Graph>* _graph_set;
        ObjArray<Graph>* _basket_set;
        // Input graphs with vertices, by increasing edge count.
        Array<int> _order;
        int _graph_set_size;
    };

    explicit ScaffoldDetection(ObjArray<Graph>* graph_set);

    // Runs the whole detection and copies the best scaffold into `scaffold`.
    void _searchScaffold(Graph& scaffold, bool approximate);
    void _searchExactScaffold(GraphBasket& basket);
    void _searchApproximateScaffold(GraphBasket& basket);

    EdgeCondition cb_edge_condition;
    VertexCondition cb_vertex_condition;
    void* userdata;
    ProgressCallback cb_progress;
    void* progress_userdata;

protected:
    ObjArray<Graph>* _graph_set;

public:
    // When set, receives every scaffold found, best first; when null the
    // detection works in a scratch set.
    ObjArray<Graph>* basket_set;
    // Above 0: the clique search's iteration limit (exact) or the iteration
    // factor of the descent (approximate).
    int max_iteration;

private:
    void _meetInputGraphs(GraphBasket& basket, const std::function<void(Graph& t, Graph& q)>& common_parts);
};

} // namespace tarvic
