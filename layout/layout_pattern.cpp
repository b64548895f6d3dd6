// Ring-system patterns: atoms with positions, bonds with conditions, the
// outline and the Morgan code by which the table is sorted and searched.
#include "layout/layout_pattern.h"

#include "base/reusable_variables_pool.h"
#include "graph/morgan_code.h"

namespace tarvic
{

PatternLayout::PatternLayout() : _morgan_code(0), _fixed(false)
{
}

PatternLayout::~PatternLayout()
{
}

int PatternLayout::addAtom(float x, float y)
{
    int idx = addVertex();
    // Atoms are stored under the graph's own vertex index, so the array must reach idx before the
    // write.
    _atoms.expand(idx + 1);
    _atoms[idx].pos.set(x, y);
    return idx;
}

int PatternLayout::addBond(int beg, int end, int type)
{
    int idx = addEdge(beg, end);
    _bonds.expand(idx + 1);
    _bonds[idx].type = type;
    _bonds[idx].parity = 0;
    return idx;
}

int PatternLayout::addOutlinePoint(float x, float y)
{
    _outline.push(Vec2f(x, y));
    return _outline.size() - 1;
}

bool PatternLayout::isOnOutline(int idx) const
{
    // The limit is on the squared distance, so a point counts as the atom's when it is less than
    // 1e-4 away.
    for (int i = 0; i < _outline.size(); i++)
        if (Vec2f::distSqr(_outline[i], _atoms[idx].pos) < 1e-8f)
            return true;
    return false;
}

void PatternLayout::setName(const char* name)
{
    _name.readString(name, true);
}

const char* PatternLayout::getName() const
{
    return _name.size() > 0 ? _name.ptr() : "";
}

void PatternLayout::calcMorganCode()
{
    POOLED_LOCAL(Array<long>, codes);
    MorganCode(*this).calculate(codes, 3, 7);
    // A sum does not depend on the order in which the atoms were added, which makes it usable as a
    // search key. Equal sums alone do not prove two graphs equal.
    _morgan_code = 0;
    for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
        _morgan_code += codes[v];
}

} // namespace tarvic
