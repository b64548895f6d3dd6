// MaxCommonSubgraph: large connected common edge-subgraphs of two graphs
// under the caller's vertex and edge conditions, found exactly (a clique
// search over the compatibility graph of edge pairs) or approximately (a
// greedy vertex assignment refined by random descent).
#pragma once

#include <stdint.h>

#include "base/array.h"
#include "base/d_bitset.h"
#include "base/exception.h"
#include "base/list.h"
#include "base/local_variables_pool.h"
#include "base/non_copyable.h"
#include "base/obj_array.h"
#include "base/pool.h"
#include "base/ptr_array.h"

namespace tarvic
{

class CancellationHandler;
class Graph;

class MaxCommonSubgraph : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "MCS");

    // RANMAR generator of the approximate search. With use_standard_random
    // set, next(n) draws instead from a linear congruential state that is
    // private to this object and seeded by seedStandard, so that no search
    // touches the process-wide C library generator.
    class RandomHandler
    {
    public:
        RandomHandler();

        void ranmarin(int seed);
        double next();
        int next(int n);
        void seedStandard(unsigned seed);

        bool use_standard_random;

    private:
        int _nextStandard();

        double _c;
        double _cd;
        double _cm;
        Array<double> _u;
        int _i97;
        int _j97;
        uint64_t _standard_state;
    };

    MaxCommonSubgraph(Graph& graph1, Graph& graph2);
    ~MaxCommonSubgraph();

    void setGraphs(Graph& graph1, Graph& graph2);

    void findExactMCS();
    void findApproximateMCS();

    // One array per stored solution, best first; a null target is skipped.
    void getSolutionMaps(ObjArray<Array<int>>* vertex_maps, ObjArray<Array<int>>* edge_maps) const;
    // The best solution's maps, or empty targets when none is stored.
    void getMaxSolutionMap(Array<int>* vertex_map, Array<int>* edge_map) const;

    // Default solution order: more edges than vertices (rings) first, then
    // more edges first. Records are [V, E, vertex map, edge map].
    static int ringsSolutionTerm(Array<int>& a, Array<int>& b, void* userdata);

    bool (*cb_edge_condition)(Graph& g1, Graph& g2, int e1, int e2, void* userdata);
    bool (*cb_vertex_condition)(Graph& g1, Graph& g2, const int* core, int vertex1, int vertex2, void* userdata);
    bool stopped;
    int max_iteration;
    int solution_count;
    bool strict_incoming_map;
    int approximate_error;
    int approximate_iteration_number;
    int approximate_solution_count;
    bool random_seed_by_time;
    bool use_standard_random;
    Array<int> incoming_map;
    int (*cb_solution_order)(Array<int>& a, Array<int>& b, void* userdata);
    void* userdata;
    int (*cb_solution_found)(const int* vertex_map, const int* edge_map, const void* reserved, void* userdata);
    void* solution_found_userdata;

    // One point of the compatibility graph: a graph1 edge paired with a
    // graph2 edge.
    class RePoint
    {
    public:
        RePoint(int e1, int e2);

        void setSizes(int points, int size1, int size2);
        int getid1() const
        {
            return _id1;
        }
        int getid2() const
        {
            return _id2;
        }

        Dbitset adjacent_points;
        Dbitset conflicting_points;
        Dbitset compatible_edges1;
        Dbitset compatible_edges2;

    private:
        int _id1;
        int _id2;
    };

    // One recorded clique.
    struct Solution
    {
        int size = 0;
        Dbitset points;
        Dbitset proj1;
        Dbitset proj2;
    };

    // The compatibility graph and the clique search over it.
    class ReGraph : public NonCopyable
    {
    public:
        ReGraph();
        explicit ReGraph(MaxCommonSubgraph& mcs);
        ~ReGraph();

        void setMaxIteration(int max_iteration);
        void clear();
        void addPoint(int e1, int e2);
        void setSizes(int size1, int size2);
        int size() const;
        RePoint* getPoint(int i);
        int getPointIndex(int e1, int e2) const;

        void parse(bool accept_any);
        bool stopped();
        // Descents made so far, for measurements.
        int getIterationCount() const
        {
            return _iteration_count;
        }
        void pollCancellation();

        void insertSolution(int position, bool after, const Dbitset& points, const Dbitset& proj1, const Dbitset& proj2, int size);

        int solBegin() const;
        bool solIsNotEnd(int i) const;
        int solNext(int i) const;
        const Dbitset& getSolBitset(int i) const;
        const Dbitset& getProj1Bitset(int i) const;
        const Dbitset& getProj2Bitset(int i) const;

        int (*cb_solution_found)(const int* vertex_map, const int* edge_map, const void* reserved, void* userdata);
        void* solution_found_userdata;

    private:
        void _solution(const Dbitset& points, Dbitset& proj1, Dbitset& proj2);
        bool _mustContinue(const Dbitset& reach1, const Dbitset& reach2) const;

        CancellationHandler* _cancellation_handler;
        PtrArray<RePoint> _points;
        int _node_count;
        int _iteration_count;
        int _max_iteration;
        int _size1;
        int _size2;
        bool _accept_any;
        bool _stopped;
        Pool<List<Solution>::Elem> _solution_pool;
        ObjList<Solution> _solutions;
    };

    // Builds a ReGraph from the owner's graphs, conditions and incoming map,
    // and turns its cliques back into vertex and edge maps.
    class ReCreation
    {
    public:
        ReCreation(ReGraph& regraph, MaxCommonSubgraph& mcs);

        void createRegraph();
        bool setMapping();
        bool insertSolution(const Array<int>& vertex_map);
        int createSolutionMaps();
        void setCorrespondence(const Dbitset& points, Array<int>& vertex_map) const;
        void getSolutionListsSub(ObjArray<Array<int>>& vertex_lists, ObjArray<Array<int>>& edge_lists) const;
        void getSolutionListsSuper(ObjArray<Array<int>>& vertex_lists, ObjArray<Array<int>>& edge_lists) const;

    private:
        void _nodeConstructor();
        void _edgesConstructor();
        bool _hasCommonSymbol(int b, int d, int c, int e) const;
        bool _commonSymbolOf(int p, int q) const;
        bool _hasCommonVertex(int x, int y, Graph& g) const;
        int _getCommonVertex(int x, int y, Graph& g) const;
        void _createList(const Dbitset& edges, Graph& g, Array<int>& vertices, Array<int>& edge_list) const;

        ReGraph& _regraph;
        MaxCommonSubgraph& _mcs;
    };

    // Dense tables of both graphs for the approximate search. The first role
    // goes to the graph with fewer matchable vertices; vertices in play get
    // compact indices 0..N-1 (first) and 0..M-1 (second).
    class AdjMatricesStore : public NonCopyable
    {
    public:
        AdjMatricesStore(MaxCommonSubgraph& mcs, int max_size);

        void create(Graph& graph1, Graph& graph2);
        int createSolutionMaps();
        void getSolutions(ObjArray<Array<int>>& vertex_maps);

        int getFirstSize() const
        {
            return _first_size;
        }
        int getSecondSize() const
        {
            return _second_size;
        }
        int* getX()
        {
            return _x.ptr();
        }
        int* getY()
        {
            return _y.ptr();
        }
        MaxCommonSubgraph& getMcs()
        {
            return *_mcs;
        }
        Dbitset* getFirstRow(int i);
        Dbitset* getSecondRow(int i);
        int getFirstIdxEdge(int i, int j);
        int getSecondIdxEdge(int i, int j);
        bool getSecondElement(int i, int j);
        int getFLSize(int i);
        int getFLV(int i, int k);
        int getFirstVDegree(int i);
        int getSecondVDegree(int i);
        bool getVerticesColorCondition(int i, int j);
        bool getVColorOneCondition(int i, int j);
        int countErrorAtEdges(int i, int j);
        bool getEdgeWeightCondition(int i, int j);

    private:
        void _checkSize(Graph& g1, Graph& g2);
        void _createMaps();
        void _createCorrespondence();
        void _createAdjacencyMatrices();
        void _createLabelMatrices();
        void _createErrorEdgesMatrix();
        void _createConnectedGraph(Graph& graph, Array<int>& map);
        void _setFirstElement(int i, int j, int edge);
        void _setSecondElement(int i, int j, int edge);
        int _getFirstC(int vertex);
        int _getSecondC(int vertex);
        void _makeInvertMap(Array<int>& map, Array<int>& inverse);
        static void _exchangeSort(Array<int>& vertices, Array<int>& counts, int n);
        void _shuffle(Array<int>& vertices, int n);

        MaxCommonSubgraph* _mcs;
        int _first_size;
        int _second_size;
        PtrArray<Array<bool>> _second_adjacency;
        PtrArray<Array<int>> _first_edge_index;
        PtrArray<Array<int>> _second_edge_index;
        PtrArray<Array<int>> _first_labels;
        PtrArray<Dbitset> _first_rows;
        PtrArray<Dbitset> _second_rows;
        Array<int> _x;
        Array<int> _y;
        Array<int> _first_vertices;
        Array<int> _second_vertices;
        Array<int> _first_degrees;
        Array<int> _second_degrees;
        PtrArray<Array<int>> _error_edges;
        Array<int> _fixed_map;
        Array<int> _fixed_inverse;
        int _max_size;
        bool _swapped;
        Graph* _first;
        Graph* _second;
    };

    // Greedy start: places every first vertex, most constrained first.
    class Greedy
    {
    public:
        explicit Greedy(AdjMatricesStore& store);
        void greedyMethod();

    private:
        void _createLgLh();
        int _matchedEdges();
        static int _compareFirstDegree(int& a, int& b, void* context);
        static int _compareSecondDegree(int& a, int& b, void* context);

        AdjMatricesStore* _store;
        Array<int> _lg;
        PtrArray<Array<int>> _lh;
        Array<int> _marks;
        int* _x;
        int* _y;
        int _first_size;
        int _second_size;
    };

    // Random discrete descent over moves and swaps of the assignment.
    class RandomDisDec
    {
    public:
        explicit RandomDisDec(AdjMatricesStore& store);

        void setIterationNumber(int number);
        void refinementStage();
        int getError() const
        {
            return _error;
        }

    private:
        int _goalFunction();
        bool _acceptanceMove(int t);
        bool _acceptanceSwap(int i, int j);
        int _localSum(int t);
        void _makeLe();
        void _saveState();
        void _loadState();

        CancellationHandler* _cancellation_handler;
        AdjMatricesStore* _store;
        int* _x;
        int* _y;
        LOCAL_POOL_DECLARE();
        Array<int>& _local_errors;
        Array<int>& _le;
        int _first_size;
        int _second_size;
        int _error;
        int _new_error;
        bool _stop;
        int _iteration_number;
        Array<int> _saved_state;
        int _best_error;
        int _stagnation;
    };

private:
    bool _findTrivialMcs();
    void _clearSolutionMaps();
    void _addSolutionMap(Array<int>& vertex_map, Array<int>& edge_map);
    void _getSolutionMaps(int count, ObjArray<Array<int>>& vertex_maps, ObjArray<Array<int>>& edge_maps) const;
    bool _getEdgeColorCondition(Graph& g1, Graph& g2, int e1, int e2) const;
    void _sortSolutionMaps();
    // The generator seed of a store build or a descent: the time or 0.
    unsigned _standardSeed() const;

    Graph* _graph1;
    Graph* _graph2;
    ObjArray<Array<int>> _solution_maps;
    RandomHandler _random;
};

} // namespace tarvic
