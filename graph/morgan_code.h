// MorganCode: extended-connectivity codes of the vertices of a graph.
#pragma once

#include "base/array.h"
#include "graph/graph.h"

namespace tarvic
{

class MorganCode
{
public:
    explicit MorganCode(const Graph& graph);

    // codes[v] starts as the degree of v; each of exactly iteration_count
    // rounds replaces it by coefficient * codes[v] plus the neighbours' codes.
    // Entries of free vertex slots carry no meaning.
    void calculate(Array<long>& codes, int coefficient, int iteration_count);

private:
    const Graph& _graph;
};

} // namespace tarvic
