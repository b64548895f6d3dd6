// Test fixtures of the layout: layout graphs drawn by hand, molecules read
// from SMILES, and comparisons of positions.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "layout/molecule_layout_graph.h"
#include "molecule/molecule.h"

namespace tarvic
{
namespace layout_test
{

struct Point
{
    float x, y;
};

// Adds the vertices at the given positions and the edges, everything with
// one layout type; external indices are the vertex and edge numbers.
inline void drawGraph(MoleculeLayoutGraph& graph, const std::vector<Point>& points,
                      const std::vector<std::pair<int, int>>& edges, int type = LAYOUT_BORDER)
{
    for (size_t i = 0; i < points.size(); i++)
    {
        int v = graph.addLayoutVertex((int)i, type);
        graph.getPos(v).set(points[i].x, points[i].y);
    }
    for (size_t i = 0; i < edges.size(); i++)
        graph.addLayoutEdge(edges[i].first, edges[i].second, (int)i, type);
}

// A regular polygon of unit sides with vertex 0 at (0, 0) and vertex 1 at
// (1, 0), counter-clockwise above the x axis.
inline std::vector<Point> regularPolygon(int n, float side = 1.f)
{
    std::vector<Point> points;
    float x = 0, y = 0;
    for (int i = 0; i < n; i++)
    {
        points.push_back({x, y});
        float a = 2 * 3.14159265358979f * (float)i / (float)n;
        x += side * cosf(a);
        y += side * sinf(a);
    }
    return points;
}

inline std::vector<std::pair<int, int>> ringEdges(int n, int offset = 0)
{
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i < n; i++)
        edges.push_back({offset + i, offset + (i + 1) % n});
    return edges;
}

inline void loadSmiles(Molecule& mol, const char* smiles)
{
    BufferScanner scanner(smiles);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

inline float distance(const Vec2f& a, const Vec2f& b)
{
    return Vec2f::dist(a, b);
}

} // namespace layout_test
} // namespace tarvic
