// Embeddings kept in three shared flat arrays, found again through an
// order-independent hash and compared, after a lazy sort, within one chain.
#include "graph/graph_embeddings_storage.h"

#include "graph/graph.h"

namespace tarvic
{

namespace
{

// Stores embeddings as runs in shared vertex, edge and mapping arrays, with one record per
// embedding holding the offsets and lengths. addEmbedding appends the new runs first, hashes them,
// and then walks the chain of records with the same hash, taking the runs off again if an equal
// embedding is found. The map leads from a hash to the first record of its chain, and the records
// link on from there by index. Runs are sorted with this ascending comparator only when a
// comparison needs them, which also changes the order the getters show.
struct IntCmpFunctor
{
    int operator()(int a, int b) const
    {
        return a - b;
    }
};

} // namespace

GraphEmbeddingsStorage::GraphEmbeddingsStorage()
    : unique_by_edges(false), check_uniqueness(true), save_edges(false), save_mapping(false)
{
}

GraphEmbeddingsStorage::~GraphEmbeddingsStorage()
{
}

// The candidate is written straight into the shared arrays, so it can be hashed and compared like
// a stored record. It joins a chain only after the comparisons, which lets a repetition be removed
// without repairing any link.
bool GraphEmbeddingsStorage::addEmbedding(const Graph& supergraph, const Graph& subgraph, int* mapping)
{
    int n = _embedding_data.size();
    _EmbeddingData& data = _embedding_data.push();
    data.sorted = false;
    data.vertex_begin = _vertices.size();
    data.edge_begin = _edges.size();
    data.sub_mapping_begin = _mappings.size();
    data.vertex_count = data.edge_count = data.sub_mapping_count = 0;
    data.next = -1;

    // The copy covers all vertex slots up to vertexEnd, negative codes included, so it can still
    // be indexed by subgraph vertex, unlike the vertex run below, which holds mapped vertices
    // only.
    if (save_mapping)
        _mappings.concat(mapping, subgraph.vertexEnd());

    for (int v = subgraph.vertexBegin(); v != subgraph.vertexEnd(); v = subgraph.vertexNext(v))
        if (mapping[v] >= 0)
            _vertices.push(mapping[v]);

    if (unique_by_edges || save_edges)
    {
        for (int e = subgraph.edgeBegin(); e != subgraph.edgeEnd(); e = subgraph.edgeNext(e))
        {
            const Edge& edge = subgraph.getEdge(e);
            // An edge with an unmapped end has no image and is left out. When both ends are
            // mapped, a supergraph edge must exist, or the call throws.
            if (mapping[edge.beg] < 0 || mapping[edge.end] < 0)
                continue;
            int super_edge = Graph::findMappedEdge(subgraph, supergraph, e, mapping);
            if (super_edge == -1)
                throw Error("Edge should be mapped");
            _edges.push(super_edge);
        }
    }

    // The push above may have moved the records: address this one anew.
    _EmbeddingData& record = _embedding_data[n];
    // Each length is the growth of its array since the record was opened: if _vertices had 7
    // entries then and has 10 now, the run is 7 to 9 and the count is 3.
    record.vertex_count = _vertices.size() - record.vertex_begin;
    record.edge_count = _edges.size() - record.edge_begin;
    record.sub_mapping_count = _mappings.size() - record.sub_mapping_begin;

    // Hashing needs no sorting, so an embedding whose hash is new is stored without its runs being
    // sorted.
    unsigned int hash = _setHash(_vertices.ptr() + record.vertex_begin, record.vertex_count);
    if (unique_by_edges)
        hash ^= _setHash(_edges.ptr() + record.edge_begin, record.edge_count);

    int* first = _map_hash_to_id.at2(hash);
    if (first == nullptr)
    {
        _map_hash_to_id.insert(hash, n);
        return true;
    }

    // Equal hashes do not prove equal embeddings, so each record of the chain is compared in full.
    // The walk also finds the tail: with a chain 0 -> 3 and a new record 5, last ends at 3 and the
    // link 3 -> 5 is added. With check_uniqueness off, only the tail search remains.
    int last = *first;
    for (int f = *first; f != -1; f = _embedding_data[f].next)
    {
        if (check_uniqueness && _compareEmbedding(f, n))
        {
            _dropLast();
            return false;
        }
        last = f;
    }
    _embedding_data[last].next = n;
    return true;
}

// Works only for the newest record, whose runs lie at the ends of the arrays, so cutting each
// array back to the run's start removes exactly that run.
void GraphEmbeddingsStorage::_dropLast()
{
    const _EmbeddingData& record = _embedding_data.top();
    _vertices.resize(record.vertex_begin);
    _edges.resize(record.edge_begin);
    _mappings.resize(record.sub_mapping_begin);
    _embedding_data.pop();
}

// XOR of (x * 134775813 + 1) in unsigned 32-bit arithmetic: independent of
// the order of the values, so unsorted runs hash alike.
unsigned int GraphEmbeddingsStorage::_setHash(const int* values, int count)
{
    unsigned int hash = 0;
    for (int i = 0; i < count; i++)
        hash ^= (unsigned int)values[i] * 134775813u + 1u;
    return hash;
}

bool GraphEmbeddingsStorage::_compareEmbedding(int a, int b)
{
    _prepareForCompare(a);
    _prepareForCompare(b);
    const _EmbeddingData& first = _embedding_data[a];
    const _EmbeddingData& second = _embedding_data[b];

    if (first.vertex_count != second.vertex_count)
        return false;
    for (int i = 0; i < first.vertex_count; i++)
        if (_vertices[first.vertex_begin + i] != _vertices[second.vertex_begin + i])
            return false;

    // Edges collected only because of save_edges do not take part in the comparison.
    if (unique_by_edges)
    {
        if (first.edge_count != second.edge_count)
            return false;
        for (int i = 0; i < first.edge_count; i++)
            if (_edges[first.edge_begin + i] != _edges[second.edge_begin + i])
                return false;
    }
    return true;
}

void GraphEmbeddingsStorage::_prepareForCompare(int index)
{
    _EmbeddingData& record = _embedding_data[index];
    if (record.sorted)
        return;
    // The upper bound passed to qsort is the index of the last element, so an empty run is
    // skipped; its bound would lie before its start.
    if (record.edge_count > 0)
        _edges.qsort(record.edge_begin, record.edge_begin + record.edge_count - 1, IntCmpFunctor());
    if (record.vertex_count > 0)
        _vertices.qsort(record.vertex_begin, record.vertex_begin + record.vertex_count - 1, IntCmpFunctor());
    record.sorted = true;
}

bool GraphEmbeddingsStorage::isEmpty() const
{
    return _vertices.size() == 0;
}

int GraphEmbeddingsStorage::count() const
{
    return _embedding_data.size();
}

// The pointer leads into the shared array, so a later addEmbedding may move the data or sort this
// run in place.
const int* GraphEmbeddingsStorage::getVertices(int index, int& count) const
{
    const _EmbeddingData& record = _embedding_data[index];
    count = record.vertex_count;
    return _vertices.ptr() + record.vertex_begin;
}

const int* GraphEmbeddingsStorage::getEdges(int index, int& count) const
{
    const _EmbeddingData& record = _embedding_data[index];
    count = record.edge_count;
    return _edges.ptr() + record.edge_begin;
}

const int* GraphEmbeddingsStorage::getMappingSub(int index, int& count) const
{
    const _EmbeddingData& record = _embedding_data[index];
    count = record.sub_mapping_count;
    return _mappings.ptr() + record.sub_mapping_begin;
}

// The map holds indices into the records, so both have to be emptied together. The option flags
// keep their values.
void GraphEmbeddingsStorage::clear()
{
    _vertices.clear();
    _edges.clear();
    _mappings.clear();
    _embedding_data.clear();
    _map_hash_to_id.clear();
}

} // namespace tarvic
