// SkewSymmetricFlowFinder: a maximum skew-symmetric flow from a network's
// source to its sink, found by augmenting along paths from an exhaustive
// depth-first search; every arc and its mirror always carry the same value.
#pragma once

#include "base/array.h"
#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"

namespace tarvic
{

class SkewSymmetricNetwork;

class SkewSymmetricFlowFinder
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "SkewSymmetricFlowFinder");
    // The path search is exhaustive, exponential at worst: it polls the
    // session's cancellation handler every PATH_STEPS_PER_POLL steps, over
    // all the searches of one object, and stops with this error, whose text
    // is the handler's message.
    TARVIC_DECLARE_ERROR(TimeoutException, CancellationError, "skew-symmetric flow timeout");
    static const int PATH_STEPS_PER_POLL = 4096;

    // Takes the network's arcs as they stand now and starts from the zero
    // flow.
    explicit SkewSymmetricFlowFinder(const SkewSymmetricNetwork& network);

    void process();
    int getArcValue(int arc) const;

private:
    // One level of the path search: the vertex and the adjacency slot under
    // test.
    struct PathStep
    {
        int vertex;
        int slot;
    };

    void _init();
    bool _findAugmentatingPath(Array<int>& path);
    bool _findAugmentatingPathRec(Array<int>& path);
    bool _isEdgeAugmentating(int arc, int from, int mirror_mark) const;
    int _getResidualCapacity(int arc, int from) const;
    void _increaseFlowByPath(const Array<int>& path);
    void _pollCancellation();
    void _dbgCheckConsistency() const;

    LOCAL_POOL_DECLARE();
    Array<int>& _arc_values;
    Array<int>& _symmetric_arcs;
    Array<int>& _path_marks;
    Array<int>& _visited;

    int _sink;
    const SkewSymmetricNetwork& _network;
    CancellationHandler* _cancellation_handler;
    int _steps_since_poll;
};

} // namespace tarvic
