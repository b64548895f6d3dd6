// Time of the graph's ring/chain topology, smallest rings and components on
// large graphs: a long chain ending in a ring, a ladder of squares and a
// square grid, in milliseconds per computation.
#include <chrono>
#include <cstdio>
#include <functional>

#include "graph/graph.h"

using namespace tarvic;

namespace
{
    typedef std::chrono::steady_clock Clock;

    void chainWithRing(Graph& graph, int n)
    {
        for (int i = 0; i < n; i++)
            graph.addVertex();
        for (int i = 0; i + 1 < n; i++)
            graph.addEdge(i, i + 1);
        graph.addEdge(n - 1, n - 6);
    }

    // A chain of n vertices with a six-ring closed on every tenth stretch.
    void chainOfRings(Graph& graph, int n)
    {
        for (int i = 0; i < n; i++)
            graph.addVertex();
        for (int i = 0; i + 1 < n; i++)
            graph.addEdge(i, i + 1);
        for (int i = 0; i + 5 < n; i += 10)
            graph.addEdge(i, i + 5);
    }

    // Two rails of n vertices joined by a rung at every position.
    void ladder(Graph& graph, int n)
    {
        for (int i = 0; i < 2 * n; i++)
            graph.addVertex();
        for (int i = 0; i < n; i++)
        {
            if (i + 1 < n)
            {
                graph.addEdge(i, i + 1);
                graph.addEdge(n + i, n + i + 1);
            }
            graph.addEdge(i, n + i);
        }
    }

    void grid(Graph& graph, int w)
    {
        for (int i = 0; i < w * w; i++)
            graph.addVertex();
        for (int y = 0; y < w; y++)
            for (int x = 0; x < w; x++)
            {
                if (x + 1 < w)
                    graph.addEdge(y * w + x, y * w + x + 1);
                if (y + 1 < w)
                    graph.addEdge(y * w + x, (y + 1) * w + x);
            }
    }

    double millis(const std::function<void()>& body)
    {
        Clock::time_point start = Clock::now();
        body();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    void measure(const char* name, const std::function<void(Graph&)>& make)
    {
        Graph graph;
        make(graph);
        int rings = 0, components = 0, ring_edges = 0;
        double topology = millis([&] {
            for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
                ring_edges += graph.getEdgeTopology(e) == 1;
        });
        double sssr = millis([&] { rings = graph.sssrCount(); });
        double comps = millis([&] { components = graph.countComponents(); });
        std::printf("%-22s %7d vertices %7d rings %7d ring edges %3d parts: topology %9.1f ms, rings %9.1f ms, components %7.1f ms\n",
                    name, graph.vertexCount(), rings, ring_edges, components, topology, sssr, comps);
    }
} // namespace

int main()
{
    measure("chain 100000 + ring", [](Graph& g) { chainWithRing(g, 100000); });
    measure("chain 100000, rings", [](Graph& g) { chainOfRings(g, 100000); });
    measure("ladder 2 x 2000", [](Graph& g) { ladder(g, 2000); });
    measure("ladder 2 x 10000", [](Graph& g) { ladder(g, 10000); });
    measure("grid 60 x 60", [](Graph& g) { grid(g, 60); });
    return 0;
}
