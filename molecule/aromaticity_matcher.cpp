#include "molecule/aromaticity_matcher.h"

#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "graph/spanning_tree.h"
#include "molecule/base_molecule.h"
#include "molecule/dearomatization_matcher.h"
#include "molecule/dearomatizations_storage.h"
#include "molecule/dearomatizer.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{
    const int ORDER_SINGLE = 1;
    const int ORDER_DOUBLE = 2;
    const int ORDER_AROMATIC = 4;
    const int TOPOLOGY_RING = 1;

    // Marks of the copy's bonds in is_edge_in_aromatic_cycle.
    const int ON_AROMATIC_CYCLE = 1;
    const int OFF_AROMATIC_CYCLES = 2;
} // namespace

LOCAL_POOL_DEFINE(AromaticityMatcher)

AromaticityMatcher::AromaticityMatcher(QueryMolecule& query, BaseMolecule& target, const AromaticityOptions& options)
    : _query(query), _target(target), _options(options), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_bond_states)
{
    _bond_states.clear();
    _submolecule.reset(_target.neu());
    validateQuery();
}

bool AromaticityMatcher::isNecessary(QueryMolecule& query)
{
    if (_isNecessaryIn(query))
        return true;

    MoleculeRGroups& rgroups = query.rgroups;
    int count = rgroups.getRGroupCount();
    for (int n = 1; n <= count; n++)
    {
        PtrPool<BaseMolecule>& fragments = rgroups.getRGroup(n).fragments;
        for (int j = fragments.begin(); j != fragments.end(); j = fragments.next(j))
            if (_isNecessaryIn(fragments.at(j)->asQueryMolecule()))
                return true;
    }
    return false;
}

// A bond that can be aromatic and whose tree admits a single or a double
// bond may meet an aromatic target bond that some Kekule form must confirm.
bool AromaticityMatcher::_isNecessaryIn(QueryMolecule& query)
{
    for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
    {
        if (!query.aromaticity.canBeAromatic(e))
            continue;
        QueryMolecule::Bond& bond = query.getBond(e);
        if (bond.possibleValue(QueryMolecule::BOND_ORDER, ORDER_SINGLE) ||
            bond.possibleValue(QueryMolecule::BOND_ORDER, ORDER_DOUBLE))
            return true;
    }
    return false;
}

void AromaticityMatcher::validateQuery()
{
    int old_size = _bond_states.size();
    if (_query.edgeEnd() > old_size)
        _bond_states.expandFill(_query.edgeEnd(), QUERY_BOND_FREE);
}

bool AromaticityMatcher::canFixQueryBond(int query_bond_idx, bool aromatic)
{
    int state = _bond_states[query_bond_idx];
    if (state == QUERY_BOND_FREE)
    {
        if (!aromatic)
            return true;
        return _query.aromaticity.canBeAromatic(query_bond_idx);
    }
    return state == (aromatic ? QUERY_BOND_AROMATIC : QUERY_BOND_NOT_AROMATIC);
}

void AromaticityMatcher::fixQueryBond(int query_bond_idx, bool aromatic)
{
    int wanted = aromatic ? QUERY_BOND_AROMATIC : QUERY_BOND_NOT_AROMATIC;
    int& state = _bond_states[query_bond_idx];
    if (state != QUERY_BOND_FREE && state != wanted)
        throw Error("bond has already been fixed with another state");
    state = wanted;
}

void AromaticityMatcher::unfixQueryBond(int query_bond_idx)
{
    _bond_states[query_bond_idx] = QUERY_BOND_FREE;
}

void AromaticityMatcher::unfixNeighbourQueryBond(int query_atom_idx)
{
    const Vertex& vertex = _query.getVertex(query_atom_idx);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        _bond_states[vertex.neiEdge(i)] = QUERY_BOND_FREE;
}

// True when the Kekule check below passes without being built: no bond
// matched as aromatic asks for an order other than aromatic, or every such
// bond admits an aromatic ring bond (which the check lets through as it
// meets it).
bool AromaticityMatcher::_quickAnswer()
{
    bool only_aromatic_orders = true;
    bool all_admit_aromatic_ring = true;
    for (int e = _query.edgeBegin(); e != _query.edgeEnd(); e = _query.edgeNext(e))
    {
        if (e >= _bond_states.size() || _bond_states[e] != QUERY_BOND_AROMATIC)
            continue;
        QueryMolecule::Bond& bond = _query.getBond(e);
        if (only_aromatic_orders && bond.hasConstraint(QueryMolecule::BOND_ORDER) &&
            _query.getBondOrder(e) != ORDER_AROMATIC)
            only_aromatic_orders = false;
        if (all_admit_aromatic_ring && !bond.possibleValuePair(QueryMolecule::BOND_ORDER, ORDER_AROMATIC,
                                                               QueryMolecule::BOND_TOPOLOGY, TOPOLOGY_RING))
            all_admit_aromatic_ring = false;
        if (!only_aromatic_orders && !all_admit_aromatic_ring)
            return false;
    }
    return true;
}

bool AromaticityMatcher::match(const int* query_to_target, const int* target_to_query)
{
    if (_quickAnswer())
        return true;

    POOLED_LOCAL(Array<int>, mapping);
    POOLED_LOCAL(Array<int>, edges);
    POOLED_LOCAL(Array<int>, base_edges_mask);
    POOLED_LOCAL(Array<int>, inv_mapping);
    POOLED_LOCAL(Array<int>, external_conn);
    POOLED_LOCAL(Array<int>, is_edge_in_aromatic_cycle);

    for (int v = _query.vertexBegin(); v != _query.vertexEnd(); v = _query.vertexNext(v))
        if (query_to_target[v] >= 0)
            mapping.push(query_to_target[v]);

    base_edges_mask.clear_resize(_target.edgeEnd());
    base_edges_mask.zerofill();
    for (int e = _query.edgeBegin(); e != _query.edgeEnd(); e = _query.edgeNext(e))
    {
        const Edge& edge = _query.getEdge(e);
        int beg = query_to_target[edge.beg];
        int end = query_to_target[edge.end];
        if (beg < 0 || end < 0)
            continue;
        int target_edge = _target.findEdgeIndex(beg, end);
        if (target_edge < 0)
            throw Error("(AromaticityMatcher::match) target edge wasn't found");
        edges.push(target_edge);
        base_edges_mask[target_edge] = 1;
    }

    // Atom k of the copy is the k-th entry of mapping.
    BaseMolecule& sub = _submolecule.ref();
    sub.makeEdgeSubmolecule(_target, mapping, edges, &inv_mapping, -1);

    _computeExternalConnectivity(mapping, base_edges_mask, external_conn);
    _markAromaticCycles(is_edge_in_aromatic_cycle);

    POOLED_LOCAL(DearomatizationsStorage, dearomatizations);
    // Built at the first bond that needs a Kekule check.
    AutoPtr<Dearomatizer> dearomatizer;
    AutoPtr<DearomatizationMatcher> dearomatization_matcher;

    for (int e = sub.edgeBegin(); e != sub.edgeEnd(); e = sub.edgeNext(e))
    {
        int query_bond = _findQueryBond(e, mapping, target_to_query);
        if (_bond_states[query_bond] != QUERY_BOND_AROMATIC)
            continue;

        QueryMolecule::Bond& qbond = _query.getBond(query_bond);
        if (qbond.possibleValuePair(QueryMolecule::BOND_ORDER, ORDER_AROMATIC, QueryMolecule::BOND_TOPOLOGY,
                                    TOPOLOGY_RING))
            continue;

        if (is_edge_in_aromatic_cycle[e] == OFF_AROMATIC_CYCLES)
            return false;
        if (!qbond.hasNoConstraintExcept(QueryMolecule::BOND_ORDER, QueryMolecule::BOND_TOPOLOGY))
            throw Error("Only bond with order and topology constraints are supported");

        bool single = qbond.possibleValuePair(QueryMolecule::BOND_ORDER, ORDER_SINGLE, QueryMolecule::BOND_TOPOLOGY,
                                              TOPOLOGY_RING);
        bool dbl = qbond.possibleValuePair(QueryMolecule::BOND_ORDER, ORDER_DOUBLE, QueryMolecule::BOND_TOPOLOGY,
                                           TOPOLOGY_RING);
        if (single == dbl)
            continue;

        if (dearomatization_matcher.get() == nullptr)
        {
            dearomatizer.reset(new Dearomatizer(sub, external_conn.ptr(), _options));
            dearomatizer->enumerateDearomatizations(dearomatizations);
            dearomatization_matcher.reset(new DearomatizationMatcher(dearomatizations, sub, external_conn.ptr()));
        }

        int order = single ? ORDER_SINGLE : ORDER_DOUBLE;
        if (!dearomatization_matcher->isAbleToFixBond(e, order))
            return false;
        if (!dearomatization_matcher->fixBond(e, order))
            return false;
    }
    return true;
}

// Per atom of the copy: the order sum of its target bonds that the embedding
// does not cover, an aromatic bond counting 1. Bonds of unknown order (open
// query bonds of a query target) add nothing, as the group detection ignores
// them too.
void AromaticityMatcher::_computeExternalConnectivity(const Array<int>& mapping, const Array<int>& base_edges_mask,
                                                      Array<int>& external_conn)
{
    BaseMolecule& sub = _submolecule.ref();
    external_conn.clear_resize(sub.vertexEnd());
    external_conn.zerofill();
    for (int k = 0; k < mapping.size(); k++)
    {
        const Vertex& vertex = _target.getVertex(mapping[k]);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int edge = vertex.neiEdge(i);
            if (base_edges_mask[edge] != 0)
                continue;
            int order = _target.getBondOrder(edge);
            if (order == ORDER_AROMATIC)
                external_conn[k] += 1;
            else if (order > 0)
                external_conn[k] += order;
        }
    }
}

// Marks the copy's aromatic bonds that lie on a cycle of aromatic bonds of
// the copy with 1. Every other aromatic bond is aromatic in the target only
// through atoms outside the matched part: it leaves aromaticity in the copy
// and is marked 2.
void AromaticityMatcher::_markAromaticCycles(Array<int>& is_edge_in_aromatic_cycle)
{
    BaseMolecule& sub = _submolecule.ref();
    is_edge_in_aromatic_cycle.clear_resize(sub.edgeEnd());
    is_edge_in_aromatic_cycle.zerofill();
    for (int e = sub.edgeBegin(); e != sub.edgeEnd(); e = sub.edgeNext(e))
        if (sub.getBondOrder(e) == ORDER_AROMATIC)
            is_edge_in_aromatic_cycle[e] = ON_AROMATIC_CYCLE;

    {
        Filter aromatic_edges(is_edge_in_aromatic_cycle.ptr(), Filter::EQ, ON_AROMATIC_CYCLE);
        SpanningTree tree(sub, nullptr, &aromatic_edges);
        is_edge_in_aromatic_cycle.zerofill();
        tree.markAllEdgesInCycles(is_edge_in_aromatic_cycle.ptr(), ON_AROMATIC_CYCLE);
    }

    for (int e = sub.edgeBegin(); e != sub.edgeEnd(); e = sub.edgeNext(e))
    {
        if (is_edge_in_aromatic_cycle[e] != 0 || sub.getBondOrder(e) != ORDER_AROMATIC)
            continue;
        if (sub.isQueryMolecule())
        {
            // A query copy keeps the bond aromatic: its order constraints
            // give way to the aromatic order.
            QueryMolecule& qsub = sub.asQueryMolecule();
            AutoPtr<QueryMolecule::Bond> kept(qsub.releaseBond(e));
            kept->removeConstraints(QueryMolecule::BOND_ORDER);
            AutoPtr<QueryMolecule::Bond> aromatic(new QueryMolecule::Bond(QueryMolecule::BOND_ORDER, ORDER_AROMATIC));
            qsub.resetBond(e, QueryMolecule::Bond::und(kept.release(), aromatic.release()));
        }
        else
            sub.asMolecule().setBondOrder(e, ORDER_SINGLE, false);
        is_edge_in_aromatic_cycle[e] = OFF_AROMATIC_CYCLES;
    }
}

// The query bond matched onto the target bond that copy bond e stands for.
int AromaticityMatcher::_findQueryBond(int copy_bond, const Array<int>& mapping, const int* target_to_query)
{
    const Edge& copy_edge = _submolecule->getEdge(copy_bond);
    int target_edge = _target.findEdgeIndex(mapping[copy_edge.beg], mapping[copy_edge.end]);
    if (target_edge < 0)
        throw Error("(AromaticityMatcher::match) target edge wasn't found");
    const Edge& edge = _target.getEdge(target_edge);
    int query_beg = target_to_query[edge.beg];
    int query_end = target_to_query[edge.end];
    int query_bond = -1;
    if (query_beg >= 0 && query_end >= 0)
        query_bond = _query.findEdgeIndex(query_beg, query_end);
    if (query_bond < 0)
        throw Error("(AromaticityMatcher::match) query edge wasn't found");
    return query_bond;
}

} // namespace tarvic
