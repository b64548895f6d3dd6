// Morgan codes in signed 64-bit arithmetic, without a convergence test.
#include "graph/morgan_code.h"

#include "base/reusable_variables_pool.h"

namespace tarvic
{

MorganCode::MorganCode(const Graph& graph) : _graph(graph)
{
}

void MorganCode::calculate(Array<long>& codes, int coefficient, int iteration_count)
{
    POOLED_LOCAL(Array<long>, next_codes);
    int vertex_end = _graph.vertexEnd();
    next_codes.clear_resize(vertex_end);
    codes.clear_resize(vertex_end);

    for (int v = _graph.vertexBegin(); v < vertex_end; v = _graph.vertexNext(v))
        codes[v] = _graph.getVertex(v).degree();

    long factor = coefficient;
    for (int iter = 0; iter < iteration_count; iter++)
    {
        for (int v = _graph.vertexBegin(); v < vertex_end; v = _graph.vertexNext(v))
        {
            const Vertex& vertex = _graph.getVertex(v);
            // Unsigned steps wrap where signed overflow would be undefined;
            // the bit patterns are those of 64-bit two's complement.
            unsigned long sum = (unsigned long)factor * (unsigned long)codes[v];
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
                sum += (unsigned long)codes[vertex.neiVertex(i)];
            next_codes[v] = (long)sum;
        }
        if (vertex_end > 0)
            codes.copy(next_codes);
    }
}

} // namespace tarvic
