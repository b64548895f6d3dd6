// GraphPerfectMatching: a matching that covers a set of vertices, grown along
// alternating paths found by an exhaustive depth-first search; subclasses
// narrow the problem through checkVertex and checkEdge and may drive the
// single steps (one edge, one path) themselves.
#pragma once

#include "base/array.h"
#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"

namespace tarvic
{

class Graph;

class GraphPerfectMatching
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "graph perfect matching");
    // The path search is exhaustive, exponential at worst: it polls the
    // session's cancellation handler every PATH_STEPS_PER_POLL steps back
    // (a vertex leaving the path), counted over all the searches of one
    // object, and stops with this error, whose text is the handler's
    // message.
    TARVIC_DECLARE_ERROR(TimeoutException, CancellationError, "graph perfect matching timeout");
    static const int PATH_STEPS_PER_POLL = 4096;

    // Constructor flags: the caller supplies the matching bits, the edge
    // mapping or the vertex set through the setters below.
    enum
    {
        EXTERNAL_EDGE_BITS = 1,
        EXTERNAL_EDGE_MAPPING = 2,
        EXTERNAL_VERTEX_SET = 4
    };

    GraphPerfectMatching(const Graph& graph, int flags);
    virtual ~GraphPerfectMatching();

    // A vertex or edge that fails its test takes no part in path searches.
    virtual bool checkVertex(int vertex);
    virtual bool checkEdge(int edge);

    // The caller's bit string (bit i is bit i % 8 of byte i / 8), its map
    // from edge index to bit index (-1: outside the problem) and the vertices
    // to cover; the object never owns them.
    void setMatchingEdgesPtr(unsigned char* edge_bits);
    void setEdgesMappingPtr(const int* edge_mapping);
    void setVerticesSetPtr(const int* vertex_set, int size);

    // Back to the empty matching; only allowed on the object's own bits.
    void reset();

    void setEdgeMatching(int edge, bool matching);
    void setAllVerticesInMatching();
    bool isEdgeMatching(int edge) const;
    const unsigned char* getEdgesState() const;
    bool isVertexInMatching(int vertex) const;
    // Frees the vertex's first usable matched edge; the unmatched count
    // stays as it was.
    void removeVertexFromMatching(int vertex);

    // True when every vertex of the set that passes checkVertex is matched.
    bool findMatching();

    // An augmenting path from an unmatched vertex of the set.
    bool findAlternatingPath();
    // An alternating path from `from`, whose first edge has the state
    // first_state (true = matched), to `to` through an edge of last_state.
    bool findAlternatingPath(int from, int to, bool first_state, bool last_state);
    // Flips the edges of the current path.
    void processPath();

    // The path: its start vertex, then per step the adjacency slot in the
    // previous vertex's list that leads to the next vertex.
    const int* getPath() const;
    int getPathSize() const;
    void setPath(const int* data, int count);

protected:
    struct VertexExtInfo
    {
        int path_mark; // the stamp of the search whose path holds the vertex, or -1
        int matched;   // 0 or 1
    };

    // One level of the path search: the vertex, the adjacency slot under
    // test and the state the edge from it must have.
    struct PathStep
    {
        int vertex;
        int slot;
        int state;
    };

    bool _pathFinder(int start, int state);
    void _pollCancellation();
    bool _isPathEnd(int vertex, int state) const;
    bool _ownsEdgeBits() const;

    const Graph& _graph;

    LOCAL_POOL_DECLARE();
    Array<unsigned char>& _own_edge_bits;
    Array<VertexExtInfo>& _vertex_info;
    Array<int>& _path;
    Array<int>& _own_edge_mapping;
    Array<int>& _own_vertex_set;

    unsigned char* _edge_bits;
    const int* _edge_mapping;
    const int* _vertex_set;
    int _vertex_set_size;

    int _targeted;
    int _target_vertex;
    int _target_state;

    int _unmatched_count;
    int _current_stamp;

    CancellationHandler* _cancellation_handler;
    int _steps_since_poll;
};

} // namespace tarvic
