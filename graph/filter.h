// Filter: selects vertices or edges by comparing an int array indexed by
// vertex or edge with a value.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{

class Graph;

class Filter
{
public:
    enum
    {
        EQ = 1,
        NEQ = 2,
        LESS = 3,
        MORE = 4
    };

    TARVIC_DECLARE_ERROR(Error, Exception, "filter");

    Filter();
    // The array is borrowed: it must outlive the filter's use and cover every
    // index tested (it is read without bounds checks).
    Filter(const int* filter, int kind, int value);

    void init(const int* filter, int kind, int value);
    void initAll(int size);
    void initNone(int size);

    // Only on filters made by initAll or initNone.
    void hide(int idx);
    void unhide(int idx);

    bool valid(int idx) const;

    int count(const Graph& graph) const;
    void collectGraphVertices(const Graph& graph, Array<int>& indices) const;
    void collectGraphEdges(const Graph& graph, Array<int>& indices) const;

    void clear();

private:
    void _initOwn(int size, int kind);
    void _setOwn(int idx, bool pass);
    void _checkInitialized() const;

    const int* _array;
    Array<int> _own_array;
    int _value;
    int _kind;
};

} // namespace tarvic
