// Test fixtures of the layout: layout graphs drawn by hand, molecules read
// from SMILES, and comparisons of positions.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/ptr_array.h"
#include "base/tlscont.h"
#include "graph/biconnected_decomposer.h"
#include "graph/filter.h"

#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "layout/molecule_layout_graph.h"
#include "math/vec3f.h"
#include "molecule/molecule.h"

namespace tarvic
{
namespace layout_test
{

// A structure and its expected drawing (see dumpDrawing).
struct GoldenDrawing
{
    const char* smiles;
    const char* drawing;
};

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

// A molecule's layout graph cut into its biconnected components, each drawn
// in its own frame as the absolute layout does it.
struct ComponentDrawing
{
    Molecule mol;
    MoleculeLayoutGraphSimple whole;
    PtrArray<MoleculeLayoutGraph> components;

    explicit ComponentDrawing(const char* smiles, bool patterns = false)
    {
        loadSmiles(mol, smiles);
        build(patterns);
    }

    explicit ComponentDrawing(Molecule& source, bool patterns = true)
    {
        mol.clone(source, nullptr, nullptr, 0);
        build(patterns);
    }

    void build(bool patterns)
    {
        whole.makeOnGraph(mol);
        whole.setPatternLookup(patterns);
        whole._calcMorganCodes();
        BiconnectedDecomposer decomposer(whole);
        int count = decomposer.decompose();
        for (int i = 0; i < count; i++)
        {
            Filter filter;
            decomposer.getComponent(i, filter);
            MoleculeLayoutGraph* component = whole.getInstance();
            components.add(component);
            component->makeLayoutSubgraph(whole, filter);
        }
        linkMolecule();
    }

    // The components find their bonds through the whole graph's edges.
    void linkMolecule()
    {
        bond_of_edge.clear();
        for (int e = 0; e < whole.edgeEnd(); e++)
            bond_of_edge.push(whole.hasEdge(e) ? whole.getEdgeExtIdx(e) : -1);
        for (int i = 0; i < components.size(); i++)
            components[i]->setMolecule(&mol, bond_of_edge.ptr());
    }

    Array<int> bond_of_edge;

    void drawAll()
    {
        for (int i = 0; i < components.size(); i++)
        {
            int fixed = 0;
            components[i]->_assignRelativeCoordinates(fixed, whole);
        }
    }

    MoleculeLayoutGraphSimple& component(int i)
    {
        return *static_cast<MoleculeLayoutGraphSimple*>(components[i]);
    }
};

// A molecule laid out by its layout graph, the way the molecule layout does
// it: positions from the atoms, the layout, positions back into the atoms.
struct MoleculeDrawing
{
    Molecule mol;
    MoleculeLayoutGraphSimple graph;

    explicit MoleculeDrawing(const char* smiles)
    {
        loadSmiles(mol, smiles);
    }

    void draw(float bond_length = 1.5f, const Filter* filter = nullptr, bool respect_existing = false, int orientation = 0,
              int max_iterations = 20)
    {
        graph.makeOnGraph(mol);
        for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        {
            const Vec3f& xyz = mol.getAtomXyz(graph.getVertexExtIdx(v));
            graph.getPos(v).set(xyz.x, xyz.y);
        }
        graph.max_iterations = max_iterations;
        graph.orientation = orientation;
        graph.layout(mol, bond_length, filter, respect_existing);
        for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
            mol.setAtomXyz(graph.getVertexExtIdx(v), graph.getPos(v).x, graph.getPos(v).y, 0);
    }

    Vec2f at(int atom)
    {
        const Vec3f& xyz = mol.getAtomXyz(atom);
        return Vec2f(xyz.x, xyz.y);
    }
};

// Every vertex of a drawing with its external index, type and exact
// position (hexadecimal floats), one vertex per line.
inline std::string dumpDrawing(const MoleculeLayoutGraph& graph)
{
    std::string text;
    char line[128];
    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
    {
        snprintf(line, sizeof(line), "%d:%d:%a,%a\n", graph.getVertexExtIdx(v), graph.getVertexType(v),
                 (double)graph.getPos(v).x, (double)graph.getPos(v).y);
        text += line;
    }
    return text;
}

// Prints a drawing as a C++ string literal for a golden table when
// VORZO_PRINT_GOLDEN is set, so that a deliberate change of the drawings can
// be committed.
inline void printGolden(const char* key, const std::string& drawing)
{
    if (getenv("VORZO_PRINT_GOLDEN") == nullptr)
        return;
    std::string escaped;
    for (const char* c = key; *c != 0; c++)
    {
        if (*c == '\\' || *c == '"')
            escaped += '\\';
        escaped += *c;
    }
    printf("    {\"%s\",\n", escaped.c_str());
    size_t start = 0;
    while (start < drawing.size())
    {
        size_t end = drawing.find('\n', start);
        if (end == std::string::npos)
            end = drawing.size() - 1;
        printf("     \"%s\\n\"\n", drawing.substr(start, end - start).c_str());
        start = end + 1;
    }
    printf("    },\n");
}

// Runs the body with the calling thread bound to a new session id, then
// gives the thread its old id back. The id is not released: a released id
// is handed out again, and with it that session's tables.
template <typename F> void inFreshSession(F body)
{
    _SIDManager& manager = _SIDManager::getInst();
    unsigned long long old_id = manager.getSessionId();
    manager.setSessionId(manager.allocSessionId());
    try
    {
        body();
    }
    catch (...)
    {
        manager.setSessionId(old_id);
        throw;
    }
    manager.setSessionId(old_id);
}

} // namespace layout_test
} // namespace tarvic
