// SubstructureMcs: the common subgraph of two graphs when the smaller one
// embeds whole into the larger, taken from the first embedding found.
#pragma once

#include "base/array.h"

namespace tarvic
{

class Graph;

class SubstructureMcs
{
public:
    SubstructureMcs();
    SubstructureMcs(Graph& graph1, Graph& graph2);
    virtual ~SubstructureMcs();

    // The graph with fewer vertices (then fewer edges) becomes the subgraph;
    // on equal counts the second one given does.
    void setGraphs(Graph& graph1, Graph& graph2);
    bool isInverted() const
    {
        return _inverted;
    }

    // True when the smaller graph embeds into the larger. The map, when
    // given, is indexed by the vertices of the graph given first and holds
    // the partner in the other graph (or the enumerator's negative codes).
    virtual bool searchSubstructure(Array<int>* map);

    bool (*cb_edge_condition)(Graph& sub, Graph& super, int edge_of_sub, int edge_of_super, void* userdata);
    bool (*cb_vertex_condition)(Graph& sub, Graph& super, const int* core_sub, int vertex_of_sub, int vertex_of_super,
                                void* userdata);
    void* userdata;

protected:
    // Stops the enumerator at the first embedding.
    static int _embedding(Graph& sub, Graph& super, int* core_sub, int* core_super, void* userdata);

    Graph* _sub;
    Graph* _super;
    bool _inverted;
};

} // namespace tarvic
