// Helpers shared by the graph tests: building small graphs and reading
// neighbour lists and error texts.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "graph/graph.h"

namespace tarvic
{
namespace testing_graphs
{

// Adds n vertices, then the edges in the given order.
inline void build(Graph& graph, int n, std::initializer_list<std::pair<int, int>> edges)
{
    for (int i = 0; i < n; i++)
        graph.addVertex();
    for (const auto& e : edges)
        graph.addEdge(e.first, e.second);
}

// Adds n vertices joined in a chain: edge i joins vertices i and i + 1.
inline void buildChain(Graph& graph, int n)
{
    for (int i = 0; i < n; i++)
        graph.addVertex();
    for (int i = 0; i + 1 < n; i++)
        graph.addEdge(i, i + 1);
}

inline std::vector<int> neighbours(const Graph& graph, int v)
{
    std::vector<int> result;
    const Vertex& vertex = graph.getVertex(v);
    for (int i : vertex.neighbors())
        result.push_back(vertex.neiVertex(i));
    return result;
}

inline std::vector<int> toVector(const Array<int>& array)
{
    return std::vector<int>(array.ptr(), array.ptr() + array.size());
}

inline void fill(Array<int>& array, std::initializer_list<int> values)
{
    array.clear();
    for (int v : values)
        array.push(v);
}

// The message of the Exception that `body` raises, or "" when none.
inline std::string errorOf(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "";
}

} // namespace testing_graphs
} // namespace tarvic
