// Skew-symmetric network: mirrored vertex pairs and mirrored arcs on a graph.
#include "graph/skew_symmetric_network.h"

namespace tarvic
{

// Keeps a graph of mirrored vertex pairs and adds, removes and resizes each arc together with its
// mirror. _symmetry holds the partner of a vertex, _arcs holds direction and capacity under the
// graph's edge index, and a mirror arc is looked up through the partners of an arc's ends.
// Vertices must therefore come from addVertex before addArc can use them.
SkewSymmetricNetwork::SkewSymmetricNetwork() : _source(-1)
{
}

const Graph& SkewSymmetricNetwork::g() const
{
    return _g;
}

void SkewSymmetricNetwork::clear()
{
    _g.clear();
    _symmetry.clear();
    _arcs.clear();
    _source = -1;
}

void SkewSymmetricNetwork::setSource(int source)
{
    _source = source;
}

int SkewSymmetricNetwork::getSource() const
{
    return _source;
}

int SkewSymmetricNetwork::addVertex(int* mirror_out)
{
    int v = _g.addVertex();
    int mirror = _g.addVertex();
    // Sized after both vertices exist, so the two writes below are in range.
    _symmetry.expand(_g.vertexEnd());
    _symmetry[v] = mirror;
    _symmetry[mirror] = v;
    if (mirror_out != nullptr)
        *mirror_out = mirror;
    return v;
}

void SkewSymmetricNetwork::removeVertex(int v)
{
    int mirror = getSymmetricVertex(v);
    _g.removeVertex(v);
    _g.removeVertex(mirror);
}

int SkewSymmetricNetwork::getSymmetricVertex(int v) const
{
    return _symmetry[v];
}

int SkewSymmetricNetwork::addArc(int from, int to, int capacity)
{
    // Both tests run before the graph is touched, so a refused arc changes nothing.
    if (_g.findEdgeIndex(from, to) != -1)
        throw Error("both directions arcs are not supported");
    int from_mirror = getSymmetricVertex(from);
    int to_mirror = getSymmetricVertex(to);
    if (_g.findEdgeIndex(from_mirror, to_mirror) != -1)
        throw Error("inconsistent skew-symmetric network state");

    int arc = _g.addEdge(from, to);
    int mirror_arc;
    try
    {
        // Fails for an arc from a vertex to its own mirror, which would be
        // its own mirror arc; the network then stays as it was.
        mirror_arc = _g.addEdge(to_mirror, from_mirror);
    }
    catch (...)
    {
        _g.removeEdge(arc);
        throw;
    }
    // Reached only when both edges exist: edgeEnd then covers both indexes, and a failed addition
    // leaves no arc record.
    _arcs.expand(_g.edgeEnd());
    _arcs[arc] = Arc{from, to, capacity};
    _arcs[mirror_arc] = Arc{to_mirror, from_mirror, capacity};
    return arc;
}

void SkewSymmetricNetwork::removeArc(int from, int to)
{
    int arc = _g.findEdgeIndex(from, to);
    int mirror_arc = getSymmetricArc(arc);
    _g.removeEdge(arc);
    if (mirror_arc != -1)
        _g.removeEdge(mirror_arc);
}

// Swaps the ends as well as mirroring them: with pairs 0/1 and 2/3, arc 0 -> 2 has its mirror at 3
// -> 1.
int SkewSymmetricNetwork::getSymmetricArc(int arc) const
{
    const Arc& a = _arcs[arc];
    return _g.findEdgeIndex(getSymmetricVertex(a.to), getSymmetricVertex(a.from));
}

int SkewSymmetricNetwork::getArcType(int arc, int v) const
{
    const Arc& a = _arcs[arc];
    if (v == a.from)
        return 1;
    if (v == a.to)
        return 0;
    throw Error("invalid edge passed in getArcType method");
}

int SkewSymmetricNetwork::getArcCapacity(int arc) const
{
    return _arcs[arc].capacity;
}

void SkewSymmetricNetwork::setArcCapacity(int arc, int capacity)
{
    // Tested before either write, so a refused value leaves arc and mirror equal; zero is
    // accepted.
    if (capacity < 0)
        throw Error("capacity can't be negative");
    _arcs[arc].capacity = capacity;
    int mirror_arc = getSymmetricArc(arc);
    if (mirror_arc != -1)
        _arcs[mirror_arc].capacity = capacity;
}

} // namespace tarvic
