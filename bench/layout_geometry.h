// Drawing faults of a 2D layout, counted the same way as the reference script
// (bench/layout_reference.py) counts them on the other toolkit's drawings:
// bonds that cross, atoms closer than 0.3 bond lengths and bonds whose length
// is off by more than 30%, the bond length being the drawing's median.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/array.h"
#include "base/list.h"
#include "molecule/base_molecule.h"

namespace bench
{

struct DrawingFaults
{
    int crossings = 0;
    int overlaps = 0;
    int outliers = 0;
    bool bridged = false;
};

// Two bonds without a common atom whose segments cross strictly inside both.
inline bool segmentsCross(const tarvic::Vec3f& a, const tarvic::Vec3f& b, const tarvic::Vec3f& c, const tarvic::Vec3f& d)
{
    double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    double den = rx * sy - ry * sx;
    if (std::fabs(den) < 1e-9)
        return false;
    double qx = c.x - a.x, qy = c.y - a.y;
    double t = (qx * sy - qy * sx) / den;
    double u = (qx * ry - qy * rx) / den;
    const double eps = 1e-3;
    return t > eps && t < 1 - eps && u > eps && u < 1 - eps;
}

// A ring system is bridged when two of its smallest rings share more than
// two atoms.
inline bool isBridged(tarvic::BaseMolecule& mol)
{
    int rings = mol.sssrCount();
    std::vector<std::vector<int>> members(rings);
    for (int i = 0; i < rings; i++)
    {
        tarvic::List<int>& vertices = mol.sssrVertices(i);
        for (int j = vertices.begin(); j != vertices.end(); j = vertices.next(j))
            members[i].push_back(vertices[j]);
        std::sort(members[i].begin(), members[i].end());
    }
    for (int i = 0; i < rings; i++)
        for (int j = i + 1; j < rings; j++)
        {
            std::vector<int> common;
            std::set_intersection(members[i].begin(), members[i].end(), members[j].begin(), members[j].end(),
                                  std::back_inserter(common));
            if (common.size() > 2)
                return true;
        }
    return false;
}

// Bond lengths outside low..high times the median count as outliers.
inline DrawingFaults countDrawingFaults(tarvic::BaseMolecule& mol, double low = 0.7, double high = 1.3)
{
    DrawingFaults faults;
    faults.bridged = isBridged(mol);
    std::vector<int> bonds;
    std::vector<double> lengths;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const tarvic::Edge& edge = mol.getEdge(e);
        bonds.push_back(e);
        lengths.push_back(tarvic::Vec3f::dist(mol.getAtomXyz(edge.beg), mol.getAtomXyz(edge.end)));
    }
    if (bonds.empty())
        return faults;
    std::vector<double> sorted = lengths;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[sorted.size() / 2];
    if (median < 1e-6)
        median = 1;
    for (double length : lengths)
        if (length < low * median || length > high * median)
            faults.outliers++;

    std::vector<int> atoms;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        atoms.push_back(v);
    for (size_t i = 0; i < atoms.size(); i++)
        for (size_t j = i + 1; j < atoms.size(); j++)
            if (tarvic::Vec3f::dist(mol.getAtomXyz(atoms[i]), mol.getAtomXyz(atoms[j])) < 0.3 * median)
                faults.overlaps++;

    for (size_t i = 0; i < bonds.size(); i++)
        for (size_t j = i + 1; j < bonds.size(); j++)
        {
            const tarvic::Edge& e1 = mol.getEdge(bonds[i]);
            const tarvic::Edge& e2 = mol.getEdge(bonds[j]);
            if (e1.beg == e2.beg || e1.beg == e2.end || e1.end == e2.beg || e1.end == e2.end)
                continue;
            if (segmentsCross(mol.getAtomXyz(e1.beg), mol.getAtomXyz(e1.end), mol.getAtomXyz(e2.beg),
                              mol.getAtomXyz(e2.end)))
                faults.crossings++;
        }
    return faults;
}

} // namespace bench
