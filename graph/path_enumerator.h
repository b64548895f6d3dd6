// PathEnumerator: a depth-first walk from a begin vertex towards an end
// vertex that reports, through its edge callback, the edges of the first
// path it finds, from the end backwards.
#pragma once

#include "base/array.h"
#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "graph/graph.h"

namespace tarvic
{

class PathEnumerator
{
public:
    // Declared for callers that stop a walk with their own time limit; the
    // walk itself never raises it.
    TARVIC_DECLARE_ERROR(TimeoutException, CancellationError, "path enumerator timeout");

    typedef bool (*CheckVertex)(Graph& graph, int vertex, void* context);
    typedef bool (*CheckEdge)(Graph& graph, int edge, void* context);
    typedef bool (*HandlePath)(Graph& graph, const Array<int>& vertices, const Array<int>& edges, void* context);

    PathEnumerator(Graph& graph, int begin, int end);
    ~PathEnumerator();

    // cb_check_edge must be set. Nothing is reported when begin equals end,
    // when end is not reached, or when the path is the single edge
    // begin-end.
    void process();

    // Not consulted by the walk.
    int max_length;
    void* context;
    CheckVertex cb_check_vertex;
    // Receives each edge of the path; its answer is ignored.
    CheckEdge cb_check_edge;
    // Not called by the walk.
    HandlePath cb_handle_path;

private:
    Graph& _graph;
    int _begin;
    int _end;
};

} // namespace tarvic
