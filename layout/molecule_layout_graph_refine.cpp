// Refinement of a finished drawing: close contacts removed by reflecting,
// turning or pulling branches about chain bonds, the drawing turned to its
// orientation, and crossing terminal bonds repaired.
#include <cmath>

#include "base/cancellation_handler.h"
#include "base/red_black_tree.h"
#include "base/reusable_variables_pool.h"
#include "graph/biconnected_decomposer.h"
#include "graph/filter.h"
#include "graph/path_enumerator.h"
#include "layout/molecule_layout_graph.h"
#include "layout/refinement_state.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

namespace
{

// Passed as context through the path search, so that the static callbacks can reach the graph and
// add to one shared set.
struct EdgeCollector
{
    MoleculeLayoutGraph* graph;
    RedBlackSet<int>* edges;
};

// A chain bond may be a move axis: not a ring bond, not a double bond with
// cis-trans stereo.
bool keepsStereo(MoleculeLayoutGraph& graph, int edge)
{
    const int* mapping;
    BaseMolecule* molecule = graph.getMolecule(&mapping);
    return molecule != nullptr && molecule->cis_trans.getParity(mapping[graph.getEdgeExtIdx(edge)]) != 0;
}

// For every vertex the non-trivial biconnected components holding it.
void ringComponentsOfVertices(const MoleculeLayoutGraph& graph, const BiconnectedDecomposer& decomposer,
                              const PtrArray<MoleculeLayoutGraph>& components, ObjArray<Array<int>>& of_vertex)
{
    POOLED_LOCAL(Array<int>, vertices);
    of_vertex.clear();
    of_vertex.resize(graph.vertexEnd());
    for (int c = 0; c < components.size(); c++)
    {
        // Chain bonds are left out; otherwise two bonded chain atoms would count as sharing a
        // ring.
        if (components[c]->isSingleEdge())
            continue;
        decomposer.getComponentVertices(c, vertices);
        for (int i = 0; i < vertices.size(); i++)
            of_vertex[vertices[i]].push(c);
    }
}

bool shareRingComponent(const Array<int>& a, const Array<int>& b)
{
    for (int i = 0; i < a.size(); i++)
        if (b.find(a[i]) >= 0)
            return true;
    return false;
}

} // namespace

// Refuses ring bonds and, when some vertices are fixed, bonds with both ends fixed. Every other
// bond goes into the set of possible move axes, once however many contacts lead to it.
bool MoleculeLayoutGraph::_edge_check(Graph& graph, int edge, void* context)
{
    EdgeCollector& collector = *static_cast<EdgeCollector*>(context);
    MoleculeLayoutGraph& layout = *collector.graph;
    (void)graph;
    if (layout.getLayoutEdge(edge).is_cyclic)
        return false;
    if (layout._n_fixed > 0)
    {
        const Edge& e = layout.getEdge(edge);
        if (layout._fixed_vertices[e.beg] && layout._fixed_vertices[e.end])
            return false;
    }
    collector.edges->find_or_insert(edge);
    return true;
}

// Puts the bonds of a found path through the same test, which also stores them.
bool MoleculeLayoutGraph::_path_handle(Graph& graph, const Array<int>& /*vertices*/, const Array<int>& edges, void* context)
{
    for (int i = 0; i < edges.size(); i++)
        _edge_check(graph, edges[i], context);
    return false;
}

// Marks with 1 all vertices reachable from the first vertex without crossing the given edge, and
// sets the filter to select them. In a chain 0-1-2-3 starting at 0, edge 1-2 gives 1, 1, 0, 0. The
// edge must not be in a ring, or the walk gets round it and marks both sides.
void MoleculeLayoutGraph::_makeBranches(Array<int>& branch, int edge, Filter& filter) const
{
    POOLED_LOCAL(Array<int>, stack);

    branch.clear_resize(vertexEnd());
    branch.zerofill();
    // A depth-first walk with its own stack, so long chains do not deepen the call stack. A vertex
    // leaves the stack only when it has no unmarked neighbour left.
    stack.push(_first_vertex_idx);
    while (stack.size() > 0)
    {
        int v = stack.top();
        branch[v] = 1;
        const Vertex& vertex = getVertex(v);
        int next = -1;
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            if (vertex.neiEdge(i) != edge && branch[vertex.neiVertex(i)] == 0)
            {
                next = vertex.neiVertex(i);
                break;
            }
        if (next < 0)
            stack.pop();
        else
            stack.push(next);
    }
    filter.init(branch.ptr(), Filter::EQ, 1);
}

// An atom with two neighbours and a triple bond, or two double bonds, is drawn straight, and a
// turn about it would bend it. Other degrees, or a graph without a molecule, allow the turn.
bool MoleculeLayoutGraph::_allowRotateAroundVertex(int v) const
{
    if (_molecule == nullptr || getVertex(v).degree() != 2)
        return true;
    const Vertex& vertex = getVertex(v);
    int first = _edgeBondOrder(vertex.neiEdge(vertex.neiBegin()));
    int second = _edgeBondOrder(vertex.neiEdge(vertex.neiNext(vertex.neiBegin())));
    if (first == 3 || second == 3)
        return false;
    return !(first == 2 && second == 2);
}

// Repeats passes that find close pairs, collect the chain bonds between them and apply the single
// best move. state is the accepted drawing, trial one attempted move and best the lowest energy so
// far. Each move starts from state, so attempts in a pass do not add up. The graph needs at least
// two vertices, as the first two form the starting pair.
void MoleculeLayoutGraph::_refineCoordinates(const BiconnectedDecomposer& decomposer,
                                             const PtrArray<MoleculeLayoutGraph>& components, const Array<int>& /*bc_tree*/)
{
    RefinementState state(*this), best(*this), trial(*this);
    POOLED_LOCAL(RedBlackSet<int>, edges);
    POOLED_LOCAL(Array<int>, branch);
    POOLED_LOCAL(ObjArray<Array<int>>, ring_components);
    ringComponentsOfVertices(*this, decomposer, components, ring_components);

    int cv1 = vertexBegin();
    int cv2 = vertexNext(cv1);
    state.copyFromGraph();
    state.calcEnergy();
    state.calcDistance(cv1, cv2);
    best.copy(state);
    trial.copy(state);

    const int limit = max_iterations;
    // With max_iterations = 20 the work ends once the counter passes 400. A pass and a reflection
    // cost 1 each, a bond in the turning stage costs 3. Zero or less means no such limit.
    const int budget = limit > 0 ? limit * limit : 0;
    int counter = 0;
    auto exceeded = [&]() { return budget > 0 && counter > budget; };
    bool improved = true;
    bool contacts = true;

    EdgeCollector collector = {this, &edges};
    Filter filter;

    while (improved && !exceeded())
    {
        // A pass without budget can run long in a large drawing: the
        // layout's own handler and the session's time limit end it.
        for (CancellationHandler* handler : {cancellation, getCancellationHandler()})
            if (handler != nullptr && handler->isCancelled())
                throw Error("Molecule layout has been cancelled: %s", handler->cancelledRequestMessage());

        counter++;
        improved = false;
        // Bonds are collected anew in each pass, because the last move may have removed some
        // contacts and made others.
        edges.clear();
        trial.copy(state);

        int pairs = 0;
        bool scan_over = false;
        for (int i = vertexBegin(); i != vertexEnd() && !scan_over; i = vertexNext(i))
            for (int j = vertexNext(i); j != vertexEnd(); j = vertexNext(j))
            {
                trial.calcDistance(i, j);
                if (trial.dist > 0.36f)
                    continue;
                // Atoms of one ring system stay on the same side of any chain bond, so no move
                // here can part them.
                if (shareRingComponent(ring_components[i], ring_components[j]))
                    continue;
                if (limit > 0 && pairs > limit)
                {
                    // The break leaves only the inner loop; this flag ends the outer one too.
                    scan_over = true;
                    break;
                }
                pairs++;
                int before = edges.size();
                PathEnumerator paths(*this, i, j);
                paths.cb_check_edge = _edge_check;
                paths.cb_handle_path = _path_handle;
                paths.context = &collector;
                paths.process();
                // The closest pair that added a new bond to the set is remembered in cv1 and cv2;
                // the turning stage later measures its moves by it.
                if (edges.size() > before && trial.dist < state.dist - 0.00001f)
                {
                    state.dist = trial.dist;
                    cv1 = i;
                    cv2 = j;
                }
            }

        // Nothing is left to move: either there are no close pairs, or no bond near them may serve
        // as an axis.
        if (edges.size() == 0)
        {
            state.applyToGraph();
            contacts = false;
            break;
        }

        // Reflections of the branch behind a chain bond.
        for (int node = edges.begin(); node != edges.end() && !exceeded(); node = edges.next(node))
        {
            counter++;
            int e = edges.key(node);
            const Edge& edge = getEdge(e);
            // A reflection leaves the atoms of the bond itself in place, so with a terminal atom
            // on one side it would not change how the drawing's parts lie to each other.
            if (keepsStereo(*this, e) || getVertex(edge.beg).degree() == 1 || getVertex(edge.end).degree() == 1)
                continue;
            _makeBranches(branch, e, filter);
            trial.flipBranch(filter, state, edge.beg, edge.end);
            trial.calcEnergy();
            // The small margin keeps rounding noise from passing as progress, which could keep the
            // outer loop running without end.
            if (trial.energy < best.energy - 0.00001)
            {
                best.copy(trial);
                improved = true;
            }
        }
        if (improved)
        {
            state.copy(best);
            // Reflections keep bond lengths and angles, so the contacts are scanned again before
            // any move that distorts the drawing is tried.
            continue;
        }

        // Turns about either end, then a pull along the bond.
        for (int node = edges.begin(); node != edges.end() && !exceeded(); node = edges.next(node))
        {
            counter += 3;
            int e = edges.key(node);
            const Edge& edge = getEdge(e);
            if (keepsStereo(*this, e))
                continue;
            _makeBranches(branch, e, filter);

            // A move must widen the remembered pair and beat the best energy. A pull also changes
            // a bond length, so it has to gain more than 20: from an energy of 100 it must get
            // below 80.
            auto accept = [&](bool pull) {
                trial.calcDistance(cv1, cv2);
                trial.calcEnergy();
                bool ok = trial.dist > state.dist && trial.energy < best.energy - 0.00001;
                if (pull)
                    ok = ok && trial.energy + 20 < state.energy;
                if (ok)
                {
                    best.copy(trial);
                    improved = true;
                }
            };
            // Turning about one end or the other gives different drawings, so each is tried by 10
            // degrees both ways unless the atom must stay straight.
            for (int centre : {edge.beg, edge.end})
            {
                if (!_allowRotateAroundVertex(centre))
                    continue;
                for (float angle : {10.f, -10.f})
                {
                    trial.rotateBranch(filter, state, centre, angle);
                    accept(false);
                }
            }
            // The pull is skipped if either side is a single atom: of 8 atoms, counts of 1 and 7
            // are left alone, so terminal bonds are not stretched.
            int staying = branch.count(1);
            if (staying != 1 && staying != vertexCount() - 1)
            {
                trial.stretchBranch(filter, state, edge.beg, edge.end, 6);
                accept(true);
            }
        }
        if (improved)
            state.copy(best);
    }
    (void)contacts;

    // Orientation.
    if (_n_fixed == 0 && !state.is_small_cycle())
    {
        int anchor = -1;
        int64_t max_code = 0;
        // The turning centre is the first vertex with the highest Morgan code; if no code is above
        // 0, the first vertex serves.
        for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
            if (getLayoutVertex(v).morgan_code > max_code)
            {
                max_code = getLayoutVertex(v).morgan_code;
                anchor = v;
            }
        if (anchor < 0)
            anchor = vertexBegin();

        state.calcHeight();
        if (orientation == 0)
        {
            for (float angle : {-90.f, -60.f, -30.f, 0.f, 30.f, 60.f})
            {
                trial.rotateLayout(state, anchor, angle);
                trial.calcHeight();
                // Only a clearly lower drawing replaces the current one, so turns that make no
                // real difference in height are dropped.
                if (trial.height < state.height - 0.000001f)
                    state.copy(trial);
            }
        }
        else
        {
            // The angle comes in radians, while rotateLayout is given degrees. Orientation 2 adds
            // a quarter turn to the result.
            float angle = state.calc_best_angle() / 3.1415927f * 180;
            trial.rotateLayout(state, anchor, angle);
            state.copy(trial);
            if (orientation == 2)
            {
                trial.rotateLayout(state, anchor, 90);
                state.copy(trial);
            }
        }
    }

    // The positions must be in the graph before the next call, which reads and changes them there
    // and not in the states.
    state.applyToGraph();
    _excludeDandlingIntersections();
}

// Compares every pair of terminal bonds and moves only their leaf atoms. The positions are held by
// reference, so a repair is already seen by the pairs that follow.
void MoleculeLayoutGraph::_excludeDandlingIntersections()
{
    POOLED_LOCAL(Array<int>, terminal);
    POOLED_LOCAL(Array<int>, leaves);
    POOLED_LOCAL(Array<int>, centres);

    for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
    {
        const Vertex& vertex = getVertex(v);
        if (vertex.degree() != 1)
            continue;
        int e = vertex.neiEdge(vertex.neiBegin());
        const Edge& edge = getEdge(e);
        terminal.push(e);
        // When both ends have degree 1, beg is taken as the leaf and end as the centre.
        bool begin_is_leaf = getVertex(edge.beg).degree() == 1;
        leaves.push(begin_is_leaf ? edge.beg : edge.end);
        centres.push(begin_is_leaf ? edge.end : edge.beg);
    }

    for (int i = 0; i < terminal.size(); i++)
        for (int j = i + 1; j < terminal.size(); j++)
        {
            int code = _calcIntersection(terminal[i], terminal[j]);
            Vec2f& leaf_i = getPos(leaves[i]);
            // Taken as references on purpose: the swap below writes straight into the graph's
            // positions.
            Vec2f& leaf_j = getPos(leaves[j]);
            // The centres are only read, so the rest of the drawing keeps its shape.
            const Vec2f& centre_i = getPos(centres[i]);
            const Vec2f& centre_j = getPos(centres[j]);
            if (code == 23)
            {
                Vec2f swap = leaf_i;
                leaf_i = leaf_j;
                leaf_j = swap;
                float li = Vec2f::dist(leaf_i, centre_i);
                float lj = Vec2f::dist(leaf_j, centre_j);
                // Each leaf now hangs on the other's centre, so the bond lengths have changed. The
                // longer bond is cut to the shorter: with li = 1 and lj = 1.6, leaf j moves to
                // 0.625 of its distance. The check avoids a division by a length near zero.
                if (li >= 0.0001f && lj >= 0.0001f)
                {
                    if (lj > li)
                        leaf_j.lineCombin(centre_j, leaf_j - centre_j, li / lj);
                    else
                        leaf_i.lineCombin(centre_i, leaf_i - centre_i, lj / li);
                }
            }
            else if (code == 223)
                leaf_i.lineCombin2(centre_i, 0.3f, leaf_i, 0.7f);
            else if (code == 225)
                leaf_j.lineCombin2(centre_j, 0.3f, leaf_j, 0.7f);
        }
}

} // namespace tarvic
