// GraphEmbeddingsStorage: keeps the embeddings a search reports and
// recognises one that covers the same supergraph vertices (and, optionally,
// edges) as one kept before.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/non_copyable.h"
#include "base/red_black_tree.h"

namespace tarvic
{

class Graph;

class GraphEmbeddingsStorage : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "embeddings storage");

    GraphEmbeddingsStorage();
    ~GraphEmbeddingsStorage();

    // Equal only when the covered edge sets are equal too; the edges are
    // then collected and hashed.
    bool unique_by_edges;
    // When false every embedding is stored.
    bool check_uniqueness;
    // Collect the covered edges even when unique_by_edges is off.
    bool save_edges;
    // Keep a copy of each whole subgraph mapping.
    bool save_mapping;

    // mapping has one entry per subgraph vertex slot: the supergraph vertex,
    // or a negative code. True when stored, false for a repetition.
    bool addEmbedding(const Graph& supergraph, const Graph& subgraph, int* mapping);

    bool isEmpty() const;
    int count() const;

    // Runs in subgraph vertex (edge) order until the embedding has taken part
    // in a comparison, in increasing order afterwards.
    const int* getVertices(int index, int& count) const;
    const int* getEdges(int index, int& count) const;
    const int* getMappingSub(int index, int& count) const;

    void clear();

private:
    struct _EmbeddingData
    {
        bool sorted;
        int vertex_begin, vertex_count;
        int edge_begin, edge_count;
        int sub_mapping_begin, sub_mapping_count;
        // Next stored embedding with the same hash, -1 at the chain's end.
        int next;
    };

    static unsigned int _setHash(const int* values, int count);
    bool _compareEmbedding(int a, int b);
    void _prepareForCompare(int index);
    void _dropLast();

    Array<int> _vertices;
    Array<int> _edges;
    Array<int> _mappings;
    Array<_EmbeddingData> _embedding_data;
    RedBlackMap<unsigned int, int> _map_hash_to_id;
};

} // namespace tarvic
