// AttachmentLayout: the biconnected components that meet at one drawn
// vertex, fanned out around it in one order; LayoutChooser tries the orders
// and keeps the one of least energy.
#pragma once

#include "base/array.h"
#include "base/local_variables_pool.h"
#include "base/ptr_array.h"
#include "math/vec2f.h"

namespace tarvic
{

class BiconnectedDecomposer;
class MoleculeLayoutGraph;

class AttachmentLayout
{
public:
    // The slots of vertex v: the components that the decomposition closed
    // at v, then v's parent component; the already drawn one ends last.
    AttachmentLayout(const BiconnectedDecomposer& decomposer, PtrArray<MoleculeLayoutGraph>& components,
                     const Array<int>& bc_tree, MoleculeLayoutGraph& graph, int v);
    virtual ~AttachmentLayout();

    // Writes the current arrangement's positions into the whole graph.
    virtual void applyLayout() = 0;
    // Repulsion of every pair of present vertices under the current
    // arrangement; stored and returned.
    float calculateEnergy();
    // The slots' components are drawn now: their own types go to the graph.
    void markDrawnVertices();

    int newComponentCount() const
    {
        return _vertex_in_component.size() - 1;
    }

protected:
    friend class LayoutChooser;

    int _vertex; // the attachment vertex of the whole graph
    LOCAL_POOL_DECLARE();
    Array<int>& _vertex_in_component;
    Array<int>& _component_of_slot;
    Array<float>& _slot_angle;
    Array<int>& _border_neighbour;
    float _free_angle;
    Array<int>& _new_vertices;
    Array<Vec2f>& _new_positions;
    float _energy;
    PtrArray<MoleculeLayoutGraph>& _components;
    MoleculeLayoutGraph& _graph;
};

// The standard layout graph's kind.
class AttachmentLayoutSimple : public AttachmentLayout
{
public:
    AttachmentLayoutSimple(const BiconnectedDecomposer& decomposer, PtrArray<MoleculeLayoutGraph>& components,
                           const Array<int>& bc_tree, MoleculeLayoutGraph& graph, int v);
    void applyLayout() override;
};

// The smart layout graph's kind: the components follow the whole graph.
class AttachmentLayoutSmart : public AttachmentLayout
{
public:
    AttachmentLayoutSmart(const BiconnectedDecomposer& decomposer, PtrArray<MoleculeLayoutGraph>& components,
                          const Array<int>& bc_tree, MoleculeLayoutGraph& graph, int v);
    void applyLayout() override;
};

class LayoutChooser
{
public:
    explicit LayoutChooser(AttachmentLayout& layout);
    virtual ~LayoutChooser();

    // Tries the orders of the new components and leaves the graph with the
    // least-energy one. A centre with many components tries at most the
    // first MAX_ORDERS orders of the enumeration.
    void perform();

    static const int MAX_ORDERS = 720;

protected:
    // Enumerates the orders by swapping, as a recursion on level would, with
    // an explicit stack.
    void _perform(int level);
    // Places the new components in the chosen order.
    virtual void _makeLayout();

    int _n_components;
    float _best_energy;
    LOCAL_POOL_DECLARE();
    Array<int>& _chosen_order;
    Array<int>& _working_order;
    AttachmentLayout& _layout;
    int _orders_tried;
};

} // namespace tarvic
