// EmbeddingEnumerator: the subgraph-isomorphism engine under every molecule
// and reaction matcher, with the vertex-equivalence interface that lets a
// caller skip interchangeable candidates.
#pragma once

#include <stdint.h>

#include "base/array.h"
#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/non_copyable.h"
#include "base/obj_array.h"
#include "base/pool.h"
#include "base/red_black_tree.h"
#include "graph/graph_fast_access.h"

namespace tarvic
{

class Graph;

// Declares supergraph vertices interchangeable: equivalent candidates are
// tried once per search level. The enumerator calls the first five slots.
class GraphVertexEquivalence
{
public:
    // Once per search start.
    virtual void prepare() = 0;
    // The class of a supergraph vertex, -1 for none.
    virtual int getEquivalenceClass(int vertex) = 0;
    virtual void markVertexMapped(int vertex) = 0;
    virtual void markVertexUnmapped(int vertex) = 0;
    // Whether a new search level applies the heuristic.
    virtual bool isHeuristicEnabled() = 0;
    virtual ~GraphVertexEquivalence();
};

// Mapping codes, one per vertex slot of either graph: 0 or more is the
// vertex of the other graph it is assigned to, -1 free, -2 terminal (free
// and next to an assigned vertex), -3 ignored.
//
// The search order and the order of callbacks are fixed, since matchers keep
// side state in step with them: for each candidate pair cb_match_vertex,
// then per assigned neighbour cb_match_edge and cb_edge_add, then
// cb_vertex_add; one cb_vertex_remove when a passed pair is withdrawn, or
// when a pair fails after an edge of it was reported added.
class EmbeddingEnumerator : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "embedding enumerator");
    TARVIC_DECLARE_ERROR(TimeoutException, CancellationError, "embedding enumerator timeout");

    explicit EmbeddingEnumerator(Graph& supergraph);
    ~EmbeddingEnumerator();

    // A supergraph vertex may receive several subgraph vertices.
    bool allow_many_to_one;

    // Per complete embedding; non-zero asks for more, zero stops the search
    // at this one. Unset: the search stops at the first embedding.
    int (*cb_embedding)(Graph& subgraph, Graph& supergraph, int* core_sub, int* core_super, void* userdata);
    bool (*cb_match_vertex)(Graph& subgraph, Graph& supergraph, const int* core_sub, int sub_idx, int super_idx, void* userdata);
    bool (*cb_match_edge)(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    void (*cb_vertex_remove)(Graph& subgraph, int sub_idx, void* userdata);
    void (*cb_edge_add)(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    void (*cb_vertex_add)(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    // In many-to-one mode: may sub_idx share its image with others.
    bool (*cb_allow_many_to_one)(Graph& subgraph, int sub_idx, void* userdata);
    void* userdata;

    // Starts a new search on subgraph. Supergraph vertices still assigned
    // (by a standing embedding or by fixes) become ignored, so subgraphs set
    // one after another land disjointly.
    void setSubgraph(Graph& subgraph);
    // Extends the supergraph codes after vertices were added to it.
    void validate();

    // Ignores come before fixes: a fix marks free neighbours terminal.
    void ignoreSubgraphVertex(int idx);
    void ignoreSupergraphVertex(int idx);
    void setEquivalenceHandler(GraphVertexEquivalence* handler);

    // The first vertex of the visiting order, when no fix makes it a
    // neighbour, takes images among the supergraph vertices of index idx
    // and above only (0, the default, leaves all). Embeddings come ordered
    // by that image first, so a caller that knows no wanted embedding below
    // idx resumes there without walking the graph's start again. Later
    // connected parts of the subgraph are not restricted.
    void setFirstImageFrom(int idx);

    // Pre-assign a pair until the next setSubgraph; false when either vertex
    // is not free (or terminal), or, for fix, when the pair check fails.
    bool fix(int sub_idx, int super_idx);
    bool unsafeFix(int sub_idx, int super_idx);

    void processStart();
    // True when stopped at an embedding, false when the search is over.
    bool processNext();
    // 1 when the search ran to its end, 0 when it stopped at an embedding.
    int process();

    int* getSubgraphMapping();
    int* getSupergraphMapping();

    int countUnmappedSubgraphVertices();
    int countUnmappedSupergraphVertices();
    int countUnmappedSubgraphEdges();
    int countUnmappedSupergraphEdges();

private:
    // One entry of the visiting order.
    struct _QuertMatchState
    {
        int node;
        int parent;
        int t1_len;
    };

    // The equivalence keys tried at one level: (subgraph vertex << 32) | class,
    // 64 bits so that keys of different vertices never meet.
    typedef RedBlackSet<uint64_t> OrbitSet;

    // One level of the depth-first search. States move as raw bytes when
    // the stack grows, which their members allow.
    class _Enumerator
    {
    public:
        explicit _Enumerator(EmbeddingEnumerator& context);
        _Enumerator(const _Enumerator& other);
        _Enumerator& operator=(const _Enumerator&) = delete;

        void reset();
        void setUseEquivalence(bool use);
        bool fix(int node1, int node2, bool safe);
        void initForFirstSearch(int t1_len);
        // 0: stop at the embedding just reported; 1: back up; 2: descend
        // with (_current_node1, _current_node2).
        int nextPair();
        void addPair(int node1, int node2);
        void restore();

        int _current_node1;
        int _current_node2;

    private:
        void _initState();
        void _fixPair(int node1, int node2);
        void _addPairNode2(int node1, int node2);
        bool _checkNode2(int node2, int node1);
        bool _checkPair(int node1, int node2);
        // Returns 1 when candidates ran out, 2 when a feasible one was found.
        int _tryCandidate();
        // The same over the supergraph's vertices from the first allowed
        // image on, walked in index order without the vertex table.
        int _tryFirstCandidateFrom(int from);
        bool _isEquivalenceOn() const;

        EmbeddingEnumerator& _context;
        bool _use_equivalence;
        OrbitSet _mapped_orbit_ids;
        int _term2_begin;
        int _unterm2_begin;
        int _t1_len;
        int _t2_len;
        int _selected_node1;
        int _selected_node2;
        int _node1_prev_value;
        int _node2_prev_value;
        int _current_node1_idx;
        int _current_node2_idx;
        int _current_node2_parent;
        int _current_node2_nei_index;
    };

    int _getNextNode1(Array<int>& terminal_heap, int& free_cursor);
    void _fixNode1(int v, int value, Array<int>* terminal_heap);
    void _terminatePreviousMatch();
    void _pollCancellation();
    static int _countUnmappedVertices(const Graph& graph, const Array<int>& core);
    static int _countUnmappedEdges(const Graph& graph, const Array<int>& core);

    Graph* _subgraph;
    Graph* _supergraph;
    GraphVertexEquivalence* _equivalence_handler;

    LOCAL_POOL_DECLARE();
    Array<int>& _core_1;
    Array<int>& _core_2;
    Array<int>& _term2;
    Array<int>& _unterm2;
    Pool<OrbitSet::Node>& _node_pool;
    GraphFastAccess& _g1_fast;
    GraphFastAccess& _g2_fast;
    Array<_QuertMatchState>& _query_match_state;
    ObjArray<_Enumerator>& _enumerators;

    int _t1_len_pre;
    int _first_image_from;
    // Some supergraph code may be assigned or terminal: only then has the
    // end of a match codes to clear.
    bool _supergraph_marked;
    int _cancellation_check_number;
    CancellationHandler* _cancellation_handler;
};

} // namespace tarvic
