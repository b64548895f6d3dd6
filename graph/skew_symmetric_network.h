// SkewSymmetricNetwork: a directed network on a Graph in which every vertex
// has a mirror vertex and every arc a -> b comes with its mirror arc b' -> a'
// of the same capacity; the sink is the source's mirror.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/non_copyable.h"
#include "graph/graph.h"

namespace tarvic
{

class SkewSymmetricNetwork : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "skew symmetric network");

    struct Arc
    {
        int from;
        int to;
        int capacity;
    };

    SkewSymmetricNetwork();

    // Vertices are the graph's vertices; every arc is one of its edges, the
    // edge index being the arc index, so one arc at most joins two vertices.
    const Graph& g() const;

    void clear();

    void setSource(int source);
    int getSource() const;

    // Adds a vertex and its mirror; returns the vertex and stores the mirror
    // through mirror_out when that is not null.
    int addVertex(int* mirror_out);
    void removeVertex(int v);
    int getSymmetricVertex(int v) const;

    // Adds from -> to and its mirror to' -> from'; returns the first arc.
    int addArc(int from, int to, int capacity);
    void removeArc(int from, int to);
    // The arc joining the mirrors of the arc's ends, or -1.
    int getSymmetricArc(int arc) const;
    // 1 when v is the arc's tail, 0 when it is its head.
    int getArcType(int arc, int v) const;
    int getArcCapacity(int arc) const;
    // Sets the capacity of the arc and of its mirror.
    void setArcCapacity(int arc, int capacity);

private:
    Graph _g;
    Array<int> _symmetry;
    Array<Arc> _arcs;
    int _source;
};

} // namespace tarvic
