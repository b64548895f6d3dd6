// The smart layout graph's coordinate passes: a connected graph drawn from
// its biconnected components, grown outwards from the start of the drawing;
// one component drawn as a bond, from its fixed drawing, from a template or
// ring by ring, a ring touched by a drawn part in several stretches being
// split along paths through that part.
#include <cmath>

#include "base/cancellation_handler.h"
#include "base/pool.h"
#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "graph/biconnected_decomposer.h"
#include "graph/cycle_enumerator.h"
#include "graph/filter.h"
#include "layout/attachment_layout.h"
#include "layout/molecule_layout_graph_smart.h"
#include "layout/pattern_layout_finder.h"

namespace tarvic
{

using Cycle = MoleculeLayoutGraph::Cycle;

namespace
{

int countDrawn(const MoleculeLayoutGraph& graph)
{
    // _assignAbsoluteCoordinates compares this count before and after a pass to learn whether the
    // pass made progress.
    int count = 0;
    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        if (graph.getVertexType(v) != LAYOUT_NOT_DRAWN)
            count++;
    return count;
}

} // namespace

int MoleculeLayoutGraphSmart::_vertex_cmp(int& a, int& b, void* context)
{
    const MoleculeLayoutGraph& graph = *static_cast<const MoleculeLayoutGraph*>(context);
    const LayoutVertex& va = graph.getLayoutVertex(a);
    const LayoutVertex& vb = graph.getLayoutVertex(b);
    // With one ring vertex and one non-ring vertex the Morgan codes are not looked at: a in a ring
    // and b outside gives 1, which sorts b first.
    if (va.is_cyclic != vb.is_cyclic)
        return va.is_cyclic ? 1 : -1;
    return (int)(int32_t)(uint32_t)(uint64_t)(va.morgan_code - vb.morgan_code);
}

void MoleculeLayoutGraphSmart::_assignAbsoluteCoordinates(float /*bond_length*/)
{
    BiconnectedDecomposer decomposer(*this);
    int n_comp = decomposer.decompose();

    POOLED_LOCAL(Array<int>, bc_tree);
    POOLED_LOCAL(Array<int>, fixed_components);
    POOLED_LOCAL(Array<int>, assigned_list);
    POOLED_LOCAL(Array<int>, adjacent_list);
    // The component graphs point back to this graph: they die with the call.
    PtrArray<MoleculeLayoutGraph> bc_components;

    fixed_components.clear_resize(n_comp);
    fixed_components.zerofill();
    // Component i of the decomposer becomes entry i of bc_components. The numbers must agree, as
    // the incoming lists and bc_tree are used below as indexes into bc_components.
    for (int i = 0; i < n_comp; i++)
    {
        Filter filter;
        decomposer.getComponent(i, filter);
        MoleculeLayoutGraph* component = getInstance();
        bc_components.add(component);
        component->makeLayoutSubgraph(*this, filter);
    }

    bc_tree.clear_resize(vertexEnd());
    _makeComponentsTree(decomposer, bc_components, bc_tree);

    _findFixedComponents(decomposer, fixed_components, bc_components);
    bool all_trivial = _assignComponentsRelativeCoordinates(bc_components, fixed_components, decomposer);
    _findFirstVertexIdx(n_comp, fixed_components, bc_components, all_trivial);

    // A pass that draws nothing would repeat for ever (a vertex that no
    // attachment drew): the next pass then hangs every undrawn neighbour as
    // a single bond, and when that draws nothing either the drawing is left
    // as it stands.
    bool hang_all = false;
    while (true)
    {
        if (cancellation != nullptr && cancellation->isCancelled())
            throw Error("Molecule layout has been cancelled: %s", cancellation->cancelledRequestMessage());

        if (!_prepareAssignedList(assigned_list, decomposer, bc_components, bc_tree))
            return;

        int drawn_before = countDrawn(*this);
        // Vertices are taken from the end of the list. The neighbours of v are filtered by their
        // present type, so those drawn earlier in this same pass are left out.
        while (assigned_list.size() > 0)
        {
            int v = assigned_list.pop();
            adjacent_list.clear();
            const Vertex& vertex = getVertex(v);
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
                if (getVertexType(vertex.neiVertex(i)) == LAYOUT_NOT_DRAWN)
                    adjacent_list.push(vertex.neiVertex(i));
            // A vertex with nothing left to draw around it ends the pass, not just its own turn.
            // The outer loop then asks _prepareAssignedList for a fresh list.
            if (adjacent_list.size() == 0)
                break;

            // A vertex is trivial when the components coming in at it, and the one bc_tree gives
            // for it, are single edges. One ring system among them is enough to need the
            // attachment layout. A bc_tree entry of -1 means there is no such component to test.
            bool trivial = true;
            if (decomposer.getIncomingCount(v) > 0)
            {
                const Array<int>& incoming = decomposer.getIncomingComponents(v);
                for (int i = 0; i < incoming.size() && trivial; i++)
                    trivial = bc_components[incoming[i]]->isSingleEdge();
            }
            if (trivial && bc_tree[v] != -1)
                trivial = bc_components[bc_tree[v]]->isSingleEdge();

            if (trivial || hang_all)
            {
                // The comparison reads the vertex records, so the graph itself is passed as the
                // context.
                adjacent_list.qsort(_vertex_cmp, this);
                _attachDandlingVertices(v, adjacent_list);
            }
            else
            {
                AttachmentLayoutSmart attachment(decomposer, bc_components, bc_tree, *this, v);
                LayoutChooser chooser(attachment);
                chooser.perform();
                attachment.markDrawnVertices();
            }
        }

        if (countDrawn(*this) != drawn_before)
            hang_all = false;
        else if (!hang_all)
            hang_all = true;
        else
            return;
    }
}

void MoleculeLayoutGraphSmart::_get_toches_to_component(const Cycle& cycle, int component_number,
                                                        Array<interval>& interval_list) const
{
    // A number out of range leaves interval_list as it was, whereas a component that gives no
    // starting place empties it. A caller that reuses the list must clear it itself.
    if (component_number < 0 || component_number >= _layout_component_count)
        return;
    int n = cycle.vertexCount();

    POOLED_LOCAL(Array<bool>, touch_to_current_component);
    touch_to_current_component.clear_resize(n);
    // A position touches the component through any drawn edge at its vertex, including one that is
    // not part of the cycle. A ring atom that merely has a bond into the component therefore
    // counts.
    for (int p = 0; p < n; p++)
    {
        touch_to_current_component[p] = false;
        const Vertex& vertex = getVertex(cycle.getVertex(p));
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int e = vertex.neiEdge(i);
            if (getEdgeType(e) != LAYOUT_NOT_DRAWN && _edge_layout_component[e] == component_number)
                touch_to_current_component[p] = true;
        }
    }

    // The walk has to begin where the cycle leaves the component: at a touching position whose
    // next edge is outside it. There is none when the cycle lies wholly inside the component or
    // does not meet it, and the list stays empty.
    int start = -1;
    for (int p = 0; p < n && start < 0; p++)
        if (touch_to_current_component[p] && _edge_layout_component[cycle.getEdge(p)] != component_number)
            start = p;
    interval_list.clear();
    if (start < 0)
        return;

    // Every step moves on by at least one position, and the walk ends on
    // the start: two rounds bound it.
    int cur = start;
    // For example, in a six-ring with edges 0 and 1 in the component, positions 0 to 2 touch it.
    // The walk starts at 2, finds the stretch 2 to 0, skips edges 0 and 1 and is back at 2. If
    // position 4 touches as well, the stretches are 2 to 4 and 4 to 0, and the ring counts as
    // separated.
    for (int steps = 0; steps <= 2 * n; steps++)
    {
        int next = (cur + 1) % n;
        while (!touch_to_current_component[next])
            next = (next + 1) % n;
        interval_list.push().init(cur, next);
        cur = next;
        // Edges inside the component are passed over, so the next stretch begins where the cycle
        // leaves it again. A position touched from outside the cycle has no such edge after it and
        // becomes the next left end at once.
        for (int k = 0; k < n && _edge_layout_component[cycle.getEdge(cur)] == component_number; k++)
            cur = (cur + 1) % n;
        if (cur == start)
            break;
    }
}

int MoleculeLayoutGraphSmart::_search_separated_component(const Cycle& cycle, Array<interval>& interval_list) const
{
    // On a result of -1 the list may still hold the single stretch of the last component tried, so
    // it has meaning only with a component number.
    for (int c = 0; c < _layout_component_count; c++)
    {
        _get_toches_to_component(cycle, c, interval_list);
        if (interval_list.size() > 1)
            return c;
    }
    return -1;
}

bool MoleculeLayoutGraphSmart::_search_path(int start, int finish, Array<int>& path, int component_number) const
{
    POOLED_LOCAL(Array<bool>, visited);
    POOLED_LOCAL(Array<int>, vertices_list);
    POOLED_LOCAL(Array<int>, previous_list);
    visited.clear_resize(vertexEnd());
    visited.zerofill();
    previous_list.clear_resize(vertexEnd());
    previous_list.fffill();

    visited[start] = true;
    vertices_list.push(start);
    // The list serves as the queue: head moves along it while new vertices are added at the end.
    // Vertices are reached in order of distance, which makes the first path found a shortest one.
    for (int head = 0; head < vertices_list.size(); head++)
    {
        int v = vertices_list[head];
        if (v == finish)
        {
            // The path is collected backwards until the -1 that marks start, then turned round.
            // The swap covers the entire array, so path must be empty on entry. When start equals
            // finish the path is that one vertex.
            for (int u = finish; u != -1; u = previous_list[u])
                path.push(u);
            for (int i = 0, j = path.size() - 1; i < j; i++, j--)
                std::swap(path[i], path[j]);
            return true;
        }
        const Vertex& vertex = getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int w = vertex.neiVertex(i);
            if (visited[w] || _edge_layout_component[vertex.neiEdge(i)] != component_number)
                continue;
            visited[w] = true;
            previous_list[w] = v;
            vertices_list.push(w);
        }
    }
    return false;
}

void MoleculeLayoutGraphSmart::_assignRelativeCoordinates(int& fixed_component, const MoleculeLayoutGraph& supergraph)
{
    profilingTimerStart(timer, "_assignRelativeCoordinates");

    if (isSingleEdge())
    {
        _assignRelativeSingleEdge(fixed_component, supergraph);
        return;
    }

    if (fixed_component)
    {
        // Positions are read through the external index, so supergraph has to be the graph this
        // component was cut from. If the enumerator then succeeds, these positions are the result.
        for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
            getPos(v) = supergraph.getPos(getVertexExtIdx(v));
        CycleEnumerator enumerator(*this);
        enumerator.context = this;
        enumerator.cb_handle_cycle = _border_cb;
        if (enumerator.process())
            return;
        // No ring encloses the given drawing: it is drawn afresh.
        fixed_component = 0;
    }
    else if (PatternLayoutFinder::tryToFindPattern(*this))
        return;

    // Rings are drawn here for a component without a matching template, and for a fixed one whose
    // drawing was given up. In that second case no template is tried, and the caller sees
    // fixed_component set to zero.
    POOLED_LOCAL(ObjPool<Cycle>, cycles);
    POOLED_LOCAL(Array<int>, unused_count);
    POOLED_LOCAL(Array<interval>, interval_list);
    POOLED_LOCAL(Array<int>, verts);
    POOLED_LOCAL(Array<int>, edges);
    POOLED_LOCAL(Array<int>, ring_vertices);

    for (int i = 0; i < sssrCount(); i++)
    {
        int idx = cycles.add(sssrEdges(i), *this);
        cycles[idx].canonize();
    }

    // Splitting a ring replaces it by rings with fewer unused edges, which
    // ends; the bound only guards against a drawing it cannot close.
    int rounds_left = 1000 + 50 * edgeCount();
    while (cycles.size() > 0 && rounds_left-- > 0)
    {
        unused_count.clear_resize(cycles.end());
        for (int i = cycles.begin(); i != cycles.end(); i = cycles.next(i))
        {
            // The score is the number of unused edges times the ring size, and the lowest goes
            // first. A twelve-ring with 2 unused edges scores 24 and comes before an untouched
            // six-ring with 36. A score of zero means the ring is already drawn.
            const Cycle& cycle = cycles[i];
            int unused = 0;
            for (int p = 0; p < cycle.vertexCount(); p++)
                if (_edge_layout_component[cycle.getEdge(p)] == -1)
                    unused++;
            unused_count[i] = unused * cycle.vertexCount();
            cycles[i].calcMorganCode(*this);
        }

        int chosen = cycles.begin();
        // Equal scores are settled by the larger Morgan code, and if that is equal too the ring
        // met first stays chosen.
        for (int i = cycles.next(chosen); i != cycles.end(); i = cycles.next(i))
            if (unused_count[i] < unused_count[chosen] ||
                (unused_count[i] == unused_count[chosen] && cycles[i].morganCode() > cycles[chosen].morganCode()))
                chosen = i;

        if (unused_count[chosen] > 0)
        {
            interval_list.clear();
            int c = _search_separated_component(cycles[chosen], interval_list);
            if (c < 0)
                _assignEveryCycle(cycles[chosen]);
            else
            {
                // Each stretch closed by a path through the drawn part; the
                // ring is copied first, as adding to the pool may move it.
                ring_vertices.clear();
                for (int p = 0; p < cycles[chosen].vertexCount(); p++)
                    ring_vertices.push(cycles[chosen].getVertex(p));
                int n = ring_vertices.size();
                for (int k = 0; k < interval_list.size(); k++)
                {
                    const interval& stretch = interval_list[k];
                    verts.clear();
                    edges.clear();
                    // The path runs from the right end to the left end, and the ring atoms
                    // strictly between left and right follow, which closes the new ring. For the
                    // stretch 2 to 4 this gives the atoms from position 4 through the drawn part
                    // to position 2, then position 3. When left and right are neighbours nothing
                    // is added, and the edge between them closes the ring.
                    _search_path(ring_vertices[stretch.right], ring_vertices[stretch.left], verts, c);
                    for (int p = (stretch.left + 1) % n; p != stretch.right; p = (p + 1) % n)
                        verts.push(ring_vertices[p]);
                    for (int i = 0; i < verts.size(); i++)
                        edges.push(findEdgeIndex(verts[i], verts[(i + 1) % verts.size()]));
                    cycles.add(verts, edges);
                }
            }
        }
        // The chosen ring leaves the pool in every case: drawn just now, found already drawn, or
        // replaced by its parts.
        cycles.remove(chosen);
    }
}

} // namespace tarvic
