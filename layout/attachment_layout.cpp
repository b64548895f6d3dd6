// The fan of components around one drawn vertex: the slots with their
// angles, one arrangement's positions and energy, and the search over the
// orders of the new components.
#include "layout/attachment_layout.h"

#include <cmath>

#include "base/cancellation_handler.h"
#include "graph/biconnected_decomposer.h"
#include "layout/molecule_layout_graph.h"
#include "math/vec3f.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule_cis_trans.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(AttachmentLayout)

AttachmentLayout::AttachmentLayout(const BiconnectedDecomposer& decomposer, PtrArray<MoleculeLayoutGraph>& components,
                                   const Array<int>& bc_tree, MoleculeLayoutGraph& graph, int v)
    : _vertex(v), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_vertex_in_component), LOCAL_POOL_BIND(_component_of_slot),
      LOCAL_POOL_BIND(_slot_angle), LOCAL_POOL_BIND(_border_neighbour), _free_angle(0), LOCAL_POOL_BIND(_new_vertices),
      LOCAL_POOL_BIND(_new_positions), _energy(0), _components(components), _graph(graph)
{
    // These members refer to pooled arrays, so they are emptied before the first push.
    _vertex_in_component.clear();
    _component_of_slot.clear();
    _slot_angle.clear();
    _border_neighbour.clear();

    int incoming = decomposer.getIncomingCount(v);
    if (incoming > 0)
    {
        const Array<int>& list = decomposer.getIncomingComponents(v);
        for (int i = 0; i < list.size(); i++)
            _component_of_slot.push(list[i]);
    }
    if (bc_tree[v] != -1)
        _component_of_slot.push(bc_tree[v]);

    int slots = _component_of_slot.size();
    float angle_sum = 0;
    for (int i = 0; i < slots; i++)
    {
        MoleculeLayoutGraph& component = *_components[_component_of_slot[i]];
        int local = component.findVertexByExtIdx(v);
        int first, last;
        float angle = component.calculateAngle(local, first, last);
        _vertex_in_component.push(local);
        _slot_angle.push(angle);
        // _makeLayout lets the slot's angle run on from this neighbour in the direction of
        // positive rotation. In a flipped component that side is the one reported as last.
        _border_neighbour.push(component.isFlipped() ? last : first);
        angle_sum += angle;
    }
    // One equal gap follows each slot, the drawn one included. With angles of 120, 60 and 60
    // degrees the three gaps are (360 - 240) / 3 = 40 degrees. Angles that sum to more than a full
    // turn make the gap negative.
    _free_angle = (MATH_2PI - angle_sum) / (float)slots;

    // The component already drawn goes to the last slot.
    for (int i = 0; i < slots - 1; i++)
    {
        MoleculeLayoutGraph& component = *_components[_component_of_slot[i]];
        if (_graph.getVertexType(component.getVertexExtIdx(_border_neighbour[i])) != LAYOUT_NOT_DRAWN)
        {
            // The four arrays are parallel by slot, so they must be swapped together. The rest of
            // the class takes the last slot as the drawn one and the slots before it as new.
            _component_of_slot.swap(i, slots - 1);
            _vertex_in_component.swap(i, slots - 1);
            _slot_angle.swap(i, slots - 1);
            _border_neighbour.swap(i, slots - 1);
            break;
        }
    }

    // The new vertices start in slot order, all at (0, 0).
    _new_vertices.clear();
    _new_positions.clear();
    // The shared vertex is left out because it keeps its place in the graph. _makeLayout later
    // overwrites both arrays in the chosen order; the number of entries fixed here is the same for
    // any order.
    for (int i = 0; i < slots - 1; i++)
    {
        MoleculeLayoutGraph& component = *_components[_component_of_slot[i]];
        for (int u = component.vertexBegin(); u != component.vertexEnd(); u = component.vertexNext(u))
            if (u != _vertex_in_component[i])
            {
                _new_vertices.push(component.getVertexExtIdx(u));
                _new_positions.push(Vec2f(0, 0));
            }
    }
}

AttachmentLayout::~AttachmentLayout()
{
}

// The new vertices are taken from _new_positions and not from the graph, so an arrangement can be
// rated before applyLayout writes it. Vertices that are neither drawn nor new have no part in the
// sum.
float AttachmentLayout::calculateEnergy()
{
    POOLED_LOCAL(Array<Vec2f>, points);
    POOLED_LOCAL(Array<float>, weights);

    for (int v = _graph.vertexBegin(); v != _graph.vertexEnd(); v = _graph.vertexNext(v))
        if (_graph.getVertexType(v) != LAYOUT_NOT_DRAWN)
        {
            points.push(_graph.getPos(v));
            weights.push((float)_graph.getLayoutVertex(v).morgan_code);
        }
    for (int k = 0; k < _new_vertices.size(); k++)
    {
        points.push(_new_positions[k]);
        weights.push((float)_graph.getLayoutVertex(_new_vertices[k]).morgan_code);
    }

    float squares = 0;
    for (int i = 0; i < weights.size(); i++)
        squares += weights[i] * weights[i];
    // The codes are scaled by their Euclidean norm and raised by 0.5, so that a vertex with a
    // small code still repels. Codes 3 and 4 have norm 5 and become 0.6 + 0.5 = 1.1 and 0.8 + 0.5
    // = 1.3.
    float norm = sqrtf(squares);
    for (int i = 0; i < weights.size(); i++)
        weights[i] = weights[i] / norm + 0.5f;

    // Quadratic in the drawing and called for every order tried: the rows
    // poll the session's handler about every million pairs.
    static thread_local int work = 0;
    float energy = 0;
    for (int i = 0; i < points.size(); i++)
    {
        pollCancellation(work, points.size(), 1 << 20, "molecule layout");
        for (int j = 0; j < points.size(); j++)
        {
            if (i == j)
                continue;
            float d2 = Vec2f::distSqr(points[i], points[j]);
            // The floor on the squared distance keeps coincident vertices at a large but finite
            // energy. Each pair is met in both orders and so counts twice, which does not change
            // the ranking of arrangements.
            energy += weights[i] * weights[j] / std::max(d2, 1e-6f);
        }
    }
    _energy = energy;
    return energy;
}

// The attachment vertex belongs to all the slots' components, so its type is written once per
// slot. The drawn component, in the last slot, writes last.
void AttachmentLayout::markDrawnVertices()
{
    for (int i = 0; i < _component_of_slot.size(); i++)
    {
        MoleculeLayoutGraph& component = *_components[_component_of_slot[i]];
        for (int v = component.vertexBegin(); v != component.vertexEnd(); v = component.vertexNext(v))
            _graph.setVertexType(component.getVertexExtIdx(v), component.getVertexType(v));
        for (int e = component.edgeBegin(); e != component.edgeEnd(); e = component.edgeNext(e))
            _graph.setEdgeType(component.getEdgeExtIdx(e), component.getEdgeType(e));
    }
}

AttachmentLayoutSimple::AttachmentLayoutSimple(const BiconnectedDecomposer& decomposer, PtrArray<MoleculeLayoutGraph>& components,
                                               const Array<int>& bc_tree, MoleculeLayoutGraph& graph, int v)
    : AttachmentLayout(decomposer, components, bc_tree, graph, v)
{
}

// Only the whole graph is changed; the components keep their own coordinates. The attachment
// vertex is not among the new ones and stays put.
void AttachmentLayoutSimple::applyLayout()
{
    for (int k = 0; k < _new_vertices.size(); k++)
        _graph.getPos(_new_vertices[k]) = _new_positions[k];
}

AttachmentLayoutSmart::AttachmentLayoutSmart(const BiconnectedDecomposer& decomposer, PtrArray<MoleculeLayoutGraph>& components,
                                             const Array<int>& bc_tree, MoleculeLayoutGraph& graph, int v)
    : AttachmentLayout(decomposer, components, bc_tree, graph, v)
{
}

void AttachmentLayoutSmart::applyLayout()
{
    for (int k = 0; k < _new_vertices.size(); k++)
        _graph.getPos(_new_vertices[k]) = _new_positions[k];
    // The components take over the graph's coordinates, the drawn one and the attachment vertex
    // included. This can happen between two orders of a search: _makeLayout works out shift and
    // rotation afresh from the component's current coordinates, so later orders still come out
    // right.
    for (int i = 0; i < _component_of_slot.size(); i++)
    {
        MoleculeLayoutGraph& component = *_components[_component_of_slot[i]];
        for (int v = component.vertexBegin(); v != component.vertexEnd(); v = component.vertexNext(v))
            component.getPos(v) = _graph.getPos(component.getVertexExtIdx(v));
    }
}

// ---- the search over orders ----

LOCAL_POOL_DEFINE(LayoutChooser)

LayoutChooser::LayoutChooser(AttachmentLayout& layout)
    : _n_components(layout.newComponentCount()), _best_energy(1e20f), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_chosen_order),
      LOCAL_POOL_BIND(_working_order), _layout(layout), _orders_tried(0)
{
    _chosen_order.clear_resize(_n_components);
    _working_order.clear_resize(_n_components);
    for (int i = 0; i < _n_components; i++)
    {
        _chosen_order[i] = i;
        _working_order[i] = i;
    }
}

LayoutChooser::~LayoutChooser()
{
}

void LayoutChooser::perform()
{
    _orders_tried = 0;
    _perform(_n_components);
}

// A frame at level l picks the entry for position l - 1 and leaves the positions below to its
// child; level 0 is a complete order. For two components the orders tried are (1, 0) and then (0,
// 1).
void LayoutChooser::_perform(int level)
{
    // Frame k stands for a call at level - k with its loop position.
    POOLED_LOCAL(Array<int>, levels);
    POOLED_LOCAL(Array<int>, positions);
    levels.push(level);
    positions.push(0);

    while (levels.size() > 0)
    {
        int top = levels.size() - 1;
        int l = levels[top];
        if (l == 0)
        {
            _makeLayout();
            float energy = _layout.calculateEnergy();
            // The margin makes the first of nearly equal orders win, so rounding noise does not
            // replace a layout already applied.
            if (energy < _best_energy - 1e-6f)
            {
                _layout.applyLayout();
                _best_energy = energy;
            }
            levels.pop();
            positions.pop();
            // 720 is 6!, so up to six new components are searched in full. With seven, the 720
            // orders tried are those under the first choice at the top level, which keeps
            // component 0 in the last position.
            if (++_orders_tried >= MAX_ORDERS)
                return;
            continue;
        }

        int i = positions[top];
        // The swap made for the previous child is undone before the next choice or the pop.
        // Without this the parent would read a changed _working_order and could repeat or miss
        // orders.
        if (i > 0)
            _working_order.swap(i - 1, l - 1); // back from the previous child
        if (i == l)
        {
            levels.pop();
            positions.pop();
            continue;
        }
        _chosen_order[l - 1] = _working_order[i];
        _working_order.swap(i, l - 1);
        positions[top] = i + 1;
        levels.push(l - 1);
        positions.push(0);
    }
}

// Starts at the drawn component's border neighbour w and goes round the vertex, adding a gap and
// then a component in turn. With angles of 120 (drawn), 60 and 60 and gaps of 40 degrees, the new
// components begin at 160 and 260 degrees from w, and the last ends at 320, one gap short of the
// full turn.
void LayoutChooser::_makeLayout()
{
    AttachmentLayout& a = _layout;
    MoleculeLayoutGraph& graph = a._graph;
    int slots = a._component_of_slot.size();
    int drawn_slot = slots - 1;
    MoleculeLayoutGraph& drawn = *a._components[a._component_of_slot[drawn_slot]];
    const Vec2f& v_pos = graph.getPos(a._vertex);
    int w = drawn.getVertexExtIdx(a._border_neighbour[drawn_slot]);

    float running = a._slot_angle[drawn_slot];
    int k = 0;
    for (int p = 0; p < _n_components; p++)
    {
        int j = _chosen_order[p];
        MoleculeLayoutGraph& component = *a._components[a._component_of_slot[j]];
        int c = a._vertex_in_component[j];
        int b = a._border_neighbour[j];

        running += a._free_angle;
        Vec2f to_w, to_b;
        to_w.diff(graph.getPos(w), v_pos);
        to_b.diff(component.getPos(b), component.getPos(c));
        // Turning by this amount brings the direction of b to running past the direction of w,
        // whatever orientation the component was drawn in.
        float rotation = running - (to_b.tiltAngle() - to_w.tiltAngle());

        Vec2f shift;
        shift.diff(v_pos, component.getPos(c));
        for (int u = component.vertexBegin(); u != component.vertexEnd(); u = component.vertexNext(u))
        {
            if (u == c)
                continue;
            Vec2f q;
            q.sum(component.getPos(u), shift);
            q.sub(v_pos);
            q.rotate(rotation);
            q.add(v_pos);
            a._new_vertices[k] = component.getVertexExtIdx(u);
            a._new_positions[k] = q;
            k++;
        }
        running += a._slot_angle[j];
    }

    // A drawn double bond with cis-trans stereo decides the side of the one
    // new component at its end.
    const int* edge_mapping;
    BaseMolecule* molecule = graph.getMolecule(&edge_mapping);
    // The stereo step applies where the drawn side is just the double bond itself and a single
    // component continues from its end.
    if (_n_components != 1 || molecule == nullptr || !drawn.isSingleEdge())
        return;
    int u = w;
    int edge = graph.findEdgeIndex(a._vertex, u);
    if (edge < 0)
        return;
    int bond = edge_mapping[graph.getEdgeExtIdx(edge)];
    int parity = molecule->cis_trans.getParity(bond);
    if (parity == 0)
        return;

    int j = _chosen_order[0];
    MoleculeLayoutGraph& component = *a._components[a._component_of_slot[j]];
    const Vertex& c_vertex = component.getVertex(a._vertex_in_component[j]);
    // s and t are one substituent at either end of the bond: s in the new component, t a neighbour
    // of u other than the attachment vertex.
    int s = component.getVertexExtIdx(c_vertex.neiVertex(c_vertex.neiBegin()));
    int t = -1;
    const Vertex& u_vertex = graph.getVertex(u);
    for (int i = u_vertex.neiBegin(); i != u_vertex.neiEnd(); i = u_vertex.neiNext(i))
        if (u_vertex.neiVertex(i) != a._vertex)
        {
            t = u_vertex.neiVertex(i);
            break;
        }
    if (t < 0)
        return;

    int substituents[4];
    molecule->cis_trans.getSubstituents_All(bond, substituents);
    int t_pos = -1, s_pos = -1;
    for (int i = 0; i < 4; i++)
    {
        if (t_pos < 0 && substituents[i] == graph._vertexAtom(t))
            t_pos = i;
        if (s_pos < 0 && substituents[i] == graph._vertexAtom(s))
            s_pos = i;
    }
    if (t_pos < 0 || s_pos < 0)
        return;
    // Positions that differ by 2 in the substituent list, such as 0 and 2, are on the same side of
    // a cis bond. For a trans bond, or for positions that differ by 1 or 3, the answer is
    // reversed; both together cancel out.
    bool same_side = (parity == MoleculeCisTrans::CIS) == (std::abs(t_pos - s_pos) == 2);

    int s_new = -1;
    for (int i = 0; i < a._new_vertices.size(); i++)
        if (a._new_vertices[i] == s)
            s_new = i;
    if (s_new < 0)
        return;
    const Vec2f& pu = graph.getPos(u);
    int side = MoleculeCisTrans::sameside(Vec3f(pu.x, pu.y, 0), Vec3f(v_pos.x, v_pos.y, 0),
                                          Vec3f(graph.getPos(t).x, graph.getPos(t).y, 0),
                                          Vec3f(a._new_positions[s_new].x, a._new_positions[s_new].y, 0));
    if ((same_side && side == -1) || (!same_side && side == 1))
    {
        Vec2f d;
        d.diff(v_pos, pu);
        float length2 = d.lengthSqr();
        for (int i = 0; i < a._new_positions.size(); i++)
        {
            Vec2f& p = a._new_positions[i];
            // Reflects p in the line of the double bond: along locates the foot of the
            // perpendicular, and the new point is twice the foot minus p. With pu = (0, 0), d =
            // (1, 0) and p = (2, 1), along is 2 and p becomes (2, -1).
            float along = Vec2f::dot(p - pu, d) / length2;
            p.set(2 * d.x * along + 2 * pu.x - p.x, 2 * d.y * along + 2 * pu.y - p.y);
        }
        // The component is told of the mirroring too, since the constructor picks a border
        // neighbour by isFlipped().
        component.flipped();
    }
}

} // namespace tarvic
