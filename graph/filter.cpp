// Filter over vertex- or edge-indexed int arrays.
#include "graph/filter.h"

#include "graph/graph.h"

namespace tarvic
{

// Decides whether a vertex or edge passes by comparing its int in an array with a fixed value.
// init points at an array borrowed from the caller, while initAll and initNone zero-fill one the
// filter owns and let the kind decide whether zeros pass. hide and unhide then rewrite single
// entries of the owned array, and valid, which the counting and collecting methods call per index,
// reads whichever array is current. A default-constructed or cleared filter has a null array, on
// which these tests throw.
Filter::Filter() : _array(nullptr), _value(0), _kind(0)
{
}

Filter::Filter(const int* filter, int kind, int value) : _array(filter), _value(value), _kind(kind)
{
}

void Filter::init(const int* filter, int kind, int value)
{
    _array = filter;
    _kind = kind;
    _value = value;
    // Emptying the owned array makes a later hide or unhide throw instead of writing entries that
    // valid no longer reads.
    _own_array.clear();
}

// Reserving one element more keeps the buffer non-null for size 0, so an
// all-pass filter over an empty graph still counts as initialised.
void Filter::_initOwn(int size, int kind)
{
    _own_array.reserve(size + 1);
    _own_array.clear_resize(size);
    _own_array.zerofill();
    _array = _own_array.ptr();
    _kind = kind;
    _value = 0;
}

void Filter::initAll(int size)
{
    _initOwn(size, EQ);
}

// The same zeros as in initAll, but NEQ 0 rejects them, so every index starts hidden.
void Filter::initNone(int size)
{
    _initOwn(size, NEQ);
}

void Filter::_setOwn(int idx, bool pass)
{
    if (_own_array.size() == 0)
        throw Error("can not hide() without initAll() or initNone()");
    if (_value != 0 || (_kind != EQ && _kind != NEQ))
        throw Error("not implemented");
    // EQ 0 passes zeros, NEQ 0 passes non-zeros.
    _own_array[idx] = (pass == (_kind == EQ)) ? 0 : 1;
}

void Filter::hide(int idx)
{
    _setOwn(idx, false);
}

void Filter::unhide(int idx)
{
    _setOwn(idx, true);
}

void Filter::_checkInitialized() const
{
    if (_array == nullptr)
        throw Error("uninitialized");
}

bool Filter::valid(int idx) const
{
    _checkInitialized();
    switch (_kind)
    {
    case EQ:
        return _array[idx] == _value;
    case NEQ:
        return _array[idx] != _value;
    case LESS:
        return _array[idx] < _value;
    case MORE:
        return _array[idx] > _value;
    default:
        throw Error("unknown filter type %d", _kind);
    }
}

int Filter::count(const Graph& graph) const
{
    _checkInitialized();
    int result = 0;
    for (int i = graph.vertexBegin(); i != graph.vertexEnd(); i = graph.vertexNext(i))
        if (valid(i))
            result++;
    return result;
}

void Filter::collectGraphVertices(const Graph& graph, Array<int>& indices) const
{
    _checkInitialized();
    indices.clear();
    for (int i = graph.vertexBegin(); i != graph.vertexEnd(); i = graph.vertexNext(i))
        if (valid(i))
            indices.push(i);
}

void Filter::collectGraphEdges(const Graph& graph, Array<int>& indices) const
{
    _checkInitialized();
    indices.clear();
    for (int i = graph.edgeBegin(); i != graph.edgeEnd(); i = graph.edgeNext(i))
        if (valid(i))
            indices.push(i);
}

void Filter::clear()
{
    _array = nullptr;
    _own_array.clear();
    _value = 0;
    _kind = 0;
}

} // namespace tarvic
