// Seeded inputs shared by the graph benchmarks: a small linear congruential
// generator, so every run builds the same graphs, and a graph with one
// integer label per vertex.
#pragma once

#include <vector>

#include "graph/graph.h"

namespace bench
{

class Lcg
{
public:
    explicit Lcg(unsigned int seed) : _state(seed)
    {
    }
    int below(int n)
    {
        _state = _state * 1103515245u + 12345u;
        return (int)((_state >> 8) % (unsigned int)n);
    }

private:
    unsigned int _state;
};

struct LabelledGraph
{
    tarvic::Graph graph;
    std::vector<int> labels;

    int addVertex(int label)
    {
        labels.push_back(label);
        return graph.addVertex();
    }
};

} // namespace bench
