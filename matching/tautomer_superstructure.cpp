// Tautomer superstructure: which atoms are candidate carbons and heteroatoms,
// the bounded breadth-first search between them and the bonds it adds.
#include "matching/tautomer_superstructure.h"

#include <algorithm>

#include "base/reusable_variables_pool.h"

namespace tarvic
{

namespace
{
    // Bonds are added for results 4 and 5; unreached atoms and refused paths
    // get results that no test accepts.
    const int UNREACHED = 100000;
    const int BAD_PATH = 200000;
    // Distance counts bonds from carbon to heteroatom, so results 4 and 5 close rings of five and
    // six atoms. Atoms at distance 6 are reached but add no bond.
    const int MAX_DEPTH = 6;
} // namespace

LOCAL_POOL_DEFINE(TautomerSuperStructure)

TautomerSuperStructure::TautomerSuperStructure(Molecule& mol)
    : _inside_ctor(true), _copied_bonds(0), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_carbons), LOCAL_POOL_BIND(_heteroatoms),
      LOCAL_POOL_BIND(_zeroed_bonds), LOCAL_POOL_BIND(_mapping), LOCAL_POOL_BIND(_inv_mapping), LOCAL_POOL_BIND(_total_h),
      LOCAL_POOL_BIND(_topology), LOCAL_POOL_BIND(_is_heteroatom), LOCAL_POOL_BIND(_added_at_atom)
{
    // Both lists grow by push in _collectAtomProperties, so they must start empty.
    _carbons.clear();
    _heteroatoms.clear();

    clone(mol, &_inv_mapping, &_mapping, 0);
    // Divides the bond indexes: copied bonds lie below it, added ones from it on. The overrides
    // tell the two apart by this number alone, so it must be taken before the first addEdge.
    _copied_bonds = edgeEnd();

    // The ring flags of the molecule, before added bonds close new cycles.
    _topology.clear_resize(_copied_bonds);
    for (int e = 0; e < _copied_bonds; e++)
        _topology[e] = getEdgeTopology(e);

    // The searches need the carbon list and heteroatom flags made here, and the hydrogen counts
    // are taken while only the molecule's own bonds exist.
    _collectAtomProperties();

    POOLED_LOCAL(Array<int>, distance);
    POOLED_LOCAL(Array<int>, parent_edge);
    POOLED_LOCAL(Array<int>, queue);
    POOLED_LOCAL(Array<int>, reached);
    POOLED_LOCAL(Array<int>, pairs);
    distance.clear_resize(vertexEnd());
    // Sets every byte to 0xff, which makes each int -1, the mark for an atom not reached.
    distance.fffill();
    // Needs no fill: an entry is read only for an atom the current search reached, and reaching it
    // sets the entry.
    parent_edge.clear_resize(vertexEnd());
    queue.clear_resize(vertexEnd());
    _Search search = {distance, parent_edge, queue, reached};

    // Every search runs on the copied bonds only, so bonds are added after
    // the last one.
    for (int i = 0; i < _carbons.size(); i++)
        _findMinDistance(_carbons[i], MAX_DEPTH, search, pairs);

    // Each carbon runs one search that meets an atom once, and no atom is in both lists, so no
    // pair comes twice.
    for (int i = 0; i < pairs.size(); i += 2)
        addEdge(pairs[i], pairs[i + 1]);

    // The inherited per-bond reads (aromaticity, connectivity, valence and
    // hydrogens) then see the added bonds as bonds of no order, which add
    // nothing, so they answer as on the molecule.
    _bondOrders.expandFill(edgeEnd(), 0);

    _zeroed_bonds.clear_resize(edgeEnd());
    for (int e = 0; e < edgeEnd(); e++)
        _zeroed_bonds[e] = (e >= _copied_bonds);

    _added_at_atom.clear_resize(vertexEnd());
    // getSubgraphType relies on all counts being zero on entry and leaves them so.
    _added_at_atom.zerofill();

    // From here the overrides answer from _total_h, _topology and _copied_bonds, so these must be
    // filled before this line.
    _inside_ctor = false;
}

TautomerSuperStructure::~TautomerSuperStructure()
{
}

void TautomerSuperStructure::clear()
{
    if (_inside_ctor)
    {
        Molecule::clear();
        return;
    }
    throw Exception("clear(): not supported");
}

int TautomerSuperStructure::getAtomTotalH(int idx)
{
    if (_inside_ctor)
        return Molecule::getAtomTotalH(idx);
    return _total_h[idx];
}

int TautomerSuperStructure::getBondOrder(int idx)
{
    // This -1, together with a yes to order 1 from possibleBondOrder, is what isOpenBond and
    // TautomerChainFinder::isFeasiblePair look for in a bond a ring-chain step may close.
    if (!_inside_ctor && idx >= _copied_bonds)
        return -1;
    return Molecule::getBondOrder(idx);
}

int TautomerSuperStructure::getBondTopology(int idx)
{
    if (_inside_ctor)
        return Molecule::getBondTopology(idx);
    if (idx >= _copied_bonds)
        return -1;
    return _topology[idx];
}

bool TautomerSuperStructure::possibleBondOrder(int idx, int order)
{
    // The cast turns a negative order into a large number, so only 0 and 1 pass; -1 and 2 give
    // false.
    if (!_inside_ctor && idx >= _copied_bonds)
        return (unsigned int)order <= 1u;
    return Molecule::possibleBondOrder(idx, order);
}

bool TautomerSuperStructure::isZeroedBond(int idx) const
{
    return _zeroed_bonds[idx];
}

const int* TautomerSuperStructure::getMapping() const
{
    return _mapping.ptr();
}

const Array<int>& TautomerSuperStructure::getInvMapping() const
{
    return _inv_mapping;
}

int TautomerSuperStructure::getSubgraphType(const Array<int>& /*vertices*/, const Array<int>& edges)
{
    // The result is 2 with no added bond among the edges, 1 when the added bonds share no atom,
    // and 0 when two of them meet at one.
    int result = 2;
    int walked = 0;
    for (; walked < edges.size(); walked++)
    {
        int e = edges[walked];
        if (!_zeroed_bonds[e])
            continue;
        result = 1;
        const Edge& edge = getEdge(e);
        if (++_added_at_atom[edge.beg] >= 2 || ++_added_at_atom[edge.end] >= 2)
        {
            result = 0;
            // The break skips the loop's own increment. Without this step the bond just counted
            // would miss the reset below and its counts would spoil the next call.
            walked++;
            break;
        }
    }
    // Only the ends of the walked bonds were counted.
    for (int i = 0; i < walked; i++)
    {
        const Edge& edge = getEdge(edges[i]);
        _added_at_atom[edge.beg] = 0;
        _added_at_atom[edge.end] = 0;
    }
    return result;
}

// ---- construction steps ----

bool TautomerSuperStructure::_isAcceptingHeteroatom(int idx)
{
    // By atomic number: nitrogen, oxygen, phosphorus, sulfur, arsenic, selenium, antimony and
    // tellurium.
    switch (getAtomNumber(idx))
    {
    case 7:
    case 8:
    case 15:
    case 16:
    case 33:
    case 34:
    case 51:
    case 52: return true;
    default: return false;
    }
}

bool TautomerSuperStructure::_isEmittingHeteroatom(int idx)
{
    int number = getAtomNumber(idx);
    return number == 8 || number == 7;
}

void TautomerSuperStructure::_getDoubleBondsCount(int idx, int& double_count, int& arom_count)
{
    const Vertex& vertex = getVertex(idx);
    double_count = 0;
    arom_count = 0;
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int order = Molecule::getBondOrder(vertex.neiEdge(i));
        // A triple bond counts as one, so a nitrile carbon still passes the test for exactly one
        // multiple bond.
        if (order == 2 || order == 3)
            double_count++;
        else if (order == 4)
            arom_count++;
    }
}

int TautomerSuperStructure::_hetroatomsCount(int idx, bool& ok_emitting)
{
    const Vertex& vertex = getVertex(idx);
    int count = 0;
    ok_emitting = true;
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int nei = vertex.neiVertex(i);
        if (!_isAcceptingHeteroatom(nei))
            continue;
        count++;
        if (_isEmittingHeteroatom(nei))
        {
            int double_count, arom_count;
            _getDoubleBondsCount(nei, double_count, arom_count);
            // A nitrogen with two double bonds, as in a nitro group written N(=O)=O, rules out the
            // carbon next to it.
            if (double_count > 1)
                ok_emitting = false;
        }
    }
    return count;
}

void TautomerSuperStructure::_collectAtomProperties()
{
    _total_h.clear_resize(vertexEnd());
    _total_h.zerofill();
    _is_heteroatom.clear_resize(vertexEnd());
    _is_heteroatom.zerofill();

    for (int i = vertexBegin(); i != vertexEnd(); i = vertexNext(i))
    {
        if (!isPseudoAtom(i) && !isRSite(i) && !isTemplateAtom(i))
            _total_h[i] = Molecule::getAtomTotalH(i);

        int double_count, arom_count;
        _getDoubleBondsCount(i, double_count, arom_count);

        // A hydroxyl oxygen qualifies by its hydrogen. A carbonyl oxygen fails on its double bond,
        // and an ether oxygen with no aromatic bond has nothing to qualify it.
        if (double_count == 0 && _isAcceptingHeteroatom(i) && (_total_h[i] > 0 || arom_count > 0))
        {
            _heteroatoms.push(i);
            _is_heteroatom[i] = 1;
        }

        if ((double_count == 1 || arom_count > 0) && getAtomNumber(i) == 6)
        {
            bool ok_emitting;
            // Exactly one accepting neighbour is wanted: a ketone carbon is taken, an ester carbon
            // with its two oxygens is not.
            if (_hetroatomsCount(i, ok_emitting) == 1 && ok_emitting)
                _carbons.push(i);
        }
    }
}

void TautomerSuperStructure::_findMinDistance(int carbon, int max_depth, _Search& search, Array<int>& pairs)
{
    Array<int>& distance = search.distance;
    Array<int>& parent_edge = search.parent_edge;
    Array<int>& queue = search.queue;
    Array<int>& reached = search.reached;

    // Every atom enters the queue at most once, so a plain array serves.
    int head = 0, tail = 0;
    reached.clear();
    distance[carbon] = 0;
    parent_edge[carbon] = -1;
    reached.push(carbon);
    queue[tail++] = carbon;

    POOLED_LOCAL(Array<int>, found);
    while (head < tail)
    {
        int v = queue[head++];
        // The queue runs in order of distance, so once one atom is at the limit, all those behind
        // it are too.
        if (distance[v] == max_depth)
            break;
        const Vertex& vertex = getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int nei = vertex.neiVertex(i);
            // A reached atom keeps its first distance and parent, so _pathResult judges the first
            // shortest path found and no other.
            if (distance[nei] >= 0)
                continue;
            distance[nei] = distance[v] + 1;
            parent_edge[nei] = vertex.neiEdge(i);
            reached.push(nei);
            queue[tail++] = nei;
            if (_is_heteroatom[nei])
                found.push(nei);
        }
    }

    // The heteroatom list is in atom order.
    std::sort(found.ptr(), found.ptr() + found.size());
    for (int i = 0; i < found.size(); i++)
    {
        int atom = found[i];
        int result = _pathResult(carbon, atom, search);
        if ((result == 4 || result == 5) && findEdgeIndex(carbon, atom) < 0)
        {
            pairs.push(carbon);
            pairs.push(atom);
        }
    }

    // Resets only the entries this search touched, which gives the next carbon an array of -1
    // without a pass over the whole molecule.
    for (int i = 0; i < reached.size(); i++)
        distance[reached[i]] = -1;
}

// The distance of a reached atom, or BAD_PATH when the path back to the
// carbon runs through more than one ring bond, or through no ring bond but
// more than one double bond or a triple bond.
int TautomerSuperStructure::_pathResult(int carbon, int atom, const _Search& search)
{
    int result = search.distance[atom];
    if (result < 0)
        return UNREACHED;

    int ring_bonds = 0, double_bonds = 0, triple_bonds = 0;
    // Follows the parent bonds back from the heteroatom. It must stop at the carbon, whose parent
    // is -1 and no valid index.
    for (int v = atom; v != carbon;)
    {
        int e = search.parent_edge[v];
        if (_topology[e] == 1)
            ring_bonds++;
        int order = Molecule::getBondOrder(e);
        if (order == 2)
            double_bonds++;
        else if (order == 3)
            triple_bonds++;
        v = getEdgeEnd(v, e);
    }

    // A single ring bond in the path lifts the limit on double and triple bonds. A path of five
    // bonds with two ring bonds gives BAD_PATH instead of 5, so no bond is added.
    if (ring_bonds > 1 || (ring_bonds == 0 && (double_bonds > 1 || triple_bonds > 0)))
        return BAD_PATH;
    return result;
}

} // namespace tarvic
