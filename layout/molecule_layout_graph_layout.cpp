// Laying out a molecule graph, shared by both kinds of layout graph: drawn
// directly when it is connected, else component by component, the drawings
// then placed in a grid after the components that hold fixed atoms; and the
// standard kind's entry.
#include <cmath>

#include "base/reusable_variables_pool.h"
#include "graph/biconnected_decomposer.h"
#include "graph/filter.h"
#include "layout/layout_pattern.h"
#include "layout/molecule_layout_graph.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

// An empty molecule returns before the other checks, so it passes even with a zero bond length.
// The session's pattern table is filled here if it is still empty, ahead of any drawing. The
// component count then picks the path: one component is drawn in this graph itself, several are
// drawn in subgraphs and merged.
void MoleculeLayoutGraphSimple::layout(BaseMolecule& molecule, float bond_length, const Filter* filter, bool respect_existing)
{
    if (molecule.vertexCount() == 0)
        return;
    if (_sessionPatterns().size() == 0)
        _initPatterns();

    int n = countComponents();
    if (fabsf(bond_length) < 1e-6f)
        throw Error("zero bond length");

    if (n < 2)
        _layoutSingleComponent(molecule, bond_length, filter, respect_existing);
    else
        _layoutMultipleComponents(molecule, bond_length, filter, respect_existing);
}

// Works directly on this graph, whose vertex and edge numbers are used as the molecule's own. The
// old positions are saved first, because the coordinate steps overwrite them and the final step
// needs them for comparison.
void MoleculeLayoutGraph::_layoutSingleComponent(BaseMolecule& molecule, float bond_length, const Filter* filter,
                                                 bool respect_existing)
{
    // Identity mapping: edge e of this graph is bond e of the molecule. It is sized by the
    // molecule's edgeEnd, so gaps left in the numbering are covered too.
    _edge_mapping_storage.clear_resize(molecule.edgeEnd());
    for (int e = 0; e < _edge_mapping_storage.size(); e++)
        _edge_mapping_storage[e] = e;
    setMolecule(&molecule, _edge_mapping_storage.ptr());

    POOLED_LOCAL(Array<Vec2f>, src_layout);
    src_layout.clear_resize(vertexEnd());
    // Zeroes are kept when the existing drawing is not to be respected, so the array has a defined
    // value for every index either way.
    for (int v = 0; v < vertexEnd(); v++)
        src_layout[v].zero();
    if (respect_existing)
        for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
            src_layout[v] = getPos(v);

    if (filter != nullptr)
    {
        // Vertices the filter rejects are the ones that stay in place; those it accepts are free
        // to move. Old marks are cleared first so that they cannot add to the new ones.
        _clearFixedVertices();
        for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
            if (!filter->valid(v))
                _markFixedVertex(v);
    }

    // A lone vertex has no bonds to lay out, so only the final step runs for it.
    if (vertexCount() > 1)
    {
        _calcMorganCodes();
        _assignAbsoluteCoordinates(bond_length);
    }
    _assignFinalCoordinates(bond_length, src_layout);
}

// Each component gets its own graph, is laid out on its own, and has its positions written back
// here through the external vertex numbers. Positions in this graph must stay untouched until all
// components are drawn, since the loop reads old and fixed coordinates from it.
void MoleculeLayoutGraph::_layoutMultipleComponents(BaseMolecule& molecule, float bond_length, const Filter* filter,
                                                    bool respect_existing)
{
    POOLED_LOCAL(Array<int>, decomposition);
    POOLED_LOCAL(Array<Vec2f>, src_layout);
    decomposition.copy(getDecomposition());
    int n = countComponents();

    _edge_mapping_storage.clear_resize(edgeEnd());
    // Unused edge numbers hold -1. A component's edge leads first to an edge of this graph and
    // then, through this table, to a bond of the molecule.
    _edge_mapping_storage.fffill();
    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
        _edge_mapping_storage[e] = getEdgeExtIdx(e);

    PtrArray<MoleculeLayoutGraph> components;
    for (int i = 0; i < n; i++)
    {
        Filter component_filter(decomposition.ptr(), Filter::EQ, i);
        MoleculeLayoutGraph* component = getInstance();
        // The array takes ownership at once, so the component is released even if a later step
        // throws.
        components.add(component);
        component->cancellation = cancellation;
        component->makeLayoutSubgraph(*this, component_filter);
        component->max_iterations = max_iterations;
        component->orientation = orientation;
        component->setMolecule(&molecule, _edge_mapping_storage.ptr());

        src_layout.clear_resize(component->vertexEnd());
        for (int v = component->vertexBegin(); v != component->vertexEnd(); v = component->vertexNext(v))
        {
            if (respect_existing)
                src_layout[v] = getPos(component->getVertexExtIdx(v));
            else
                src_layout[v].zero();
        }

        if (filter != nullptr)
        {
            component->_clearFixedVertices();
            for (int v = component->vertexBegin(); v != component->vertexEnd(); v = component->vertexNext(v))
            {
                int ext = component->getVertexExtIdx(v);
                if (!filter->valid(ext))
                {
                    component->_markFixedVertex(v);
                    // A fixed vertex needs its real position before the coordinates are assigned,
                    // as the rest of the component is built around it.
                    component->getPos(v) = getPos(ext);
                }
            }
        }

        if (component->vertexCount() > 1)
        {
            component->_calcMorganCodes();
            component->_assignAbsoluteCoordinates(bond_length);
        }
        component->_assignFinalCoordinates(bond_length, src_layout);
    }

    // The fixed components move together so that their smallest x and y
    // become 0; the free ones fill rows above them.
    float x_right = 0, y = 0, row_height = 0;
    int fixed_count = 0;
    if (filter != nullptr)
    {
        float min_x = 1e20f, min_y = 1e20f;
        for (int i = 0; i < n; i++)
        {
            MoleculeLayoutGraph& component = *components[i];
            if (component.getFixedVertexCount() <= 0)
                continue;
            fixed_count++;
            for (int v = component.vertexBegin(); v != component.vertexEnd(); v = component.vertexNext(v))
            {
                const Vec2f& p = component.getPos(v);
                min_x = std::min(min_x, p.x);
                min_y = std::min(min_y, p.y);
                // Here y is the highest fixed point before the shift; below it becomes the base
                // line of the first free row.
                if (p.y > y)
                    y = p.y;
            }
        }
        if (fixed_count > 0)
        {
            for (int i = 0; i < n; i++)
            {
                MoleculeLayoutGraph& component = *components[i];
                if (component.getFixedVertexCount() <= 0)
                    continue;
                for (int v = component.vertexBegin(); v != component.vertexEnd(); v = component.vertexNext(v))
                    getPos(component.getVertexExtIdx(v)).set(component.getPos(v).x - min_x, component.getPos(v).y - min_y);
            }
            // For fixed atoms between y = 3 and y = 8 and a bond length of 1.5, the result is -3 +
            // 3 + 8 = 8: the shifted atoms reach up to 5, and a gap of two bond lengths follows.
            y = -min_y + 2 * bond_length + y;
        }
    }

    // A nearly square grid: 5 free components give ceil(2.24) = 3 columns, so rows of 3 and 2.
    // When every component is fixed this is 0, but then the loop skips each one before it divides
    // by cols.
    int cols = (int)ceilf(sqrtf((float)(n - fixed_count)));
    int k = 0;
    for (int i = 0; i < n; i++)
    {
        MoleculeLayoutGraph& component = *components[i];
        if (component.getFixedVertexCount() >= 1)
            continue;
        int row = k / cols, col = k % cols;
        k++;

        float min_x = 1e20f, min_y = 1e20f, max_x = -1e20f, max_y = -1e20f;
        for (int v = component.vertexBegin(); v != component.vertexEnd(); v = component.vertexNext(v))
        {
            const Vec2f& p = component.getPos(v);
            min_x = std::min(min_x, p.x);
            min_y = std::min(min_y, p.y);
            max_x = std::max(max_x, p.x);
            max_y = std::max(max_y, p.y);
        }
        // A new row starts above the tallest component of the row just finished, so row_height
        // must be added before it is reset.
        if (col == 0 && row > 0)
        {
            y = y + row_height + 2 * bond_length;
            row_height = 0;
        }
        // The first column starts at x = 0, the others two bond lengths right of the previous
        // component. With x_right = 3, bond length 1 and min_x = -1, dx is 6 and the left edge
        // lands at 5.
        float dx = col == 0 ? -min_x : x_right - min_x + 2 * bond_length;
        float dy = y - min_y;
        for (int v = component.vertexBegin(); v != component.vertexEnd(); v = component.vertexNext(v))
            getPos(component.getVertexExtIdx(v)).set(component.getPos(v).x + dx, component.getPos(v).y + dy);
        x_right = max_x + dx;
        row_height = std::max(row_height, max_y - min_y);
    }
}

// For each articulation point, records a component that holds it but is not among its incoming
// components. Other vertices keep -1. The caller must size tree to cover this graph's vertex
// numbers, as it is only filled here.
void MoleculeLayoutGraph::_makeComponentsTree(BiconnectedDecomposer& decomposer, PtrArray<MoleculeLayoutGraph>& components,
                                              Array<int>& tree)
{
    tree.fffill();
    for (int i = 0; i < components.size(); i++)
    {
        MoleculeLayoutGraph& component = *components[i];
        for (int a = component.vertexBegin(); a != component.vertexEnd(); a = component.vertexNext(a))
        {
            int x = component.getVertexExtIdx(a);
            if (!decomposer.isArticulationPoint(x))
                continue;
            if (decomposer.getIncomingCount(x) > 0 && decomposer.getIncomingComponents(x).find(i) >= 0)
                continue;
            tree[x] = i;
        }
    }
}

} // namespace tarvic
