// Neighbourhood counters of molecule atoms, their comparison and the search
// order they give.
#include "matching/molecule_neighbourhood_counters.h"

#include <algorithm>

#include "base/reusable_variables_pool.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{

int heteroCount(const MoleculeAtomNeighbourhoodCounters::CountersPerRadius& c)
{
    return c.otherElementCount + c.nitrogenCount + c.oxygenCount;
}

// The element class of an atom at radius 0 (-1: an R-site, counted nowhere).
void countElement(MoleculeAtomNeighbourhoodCounters::CountersPerRadius& c, int number)
{
    if (number == 7)
        c.nitrogenCount = 1;
    else if (number == 8)
        c.oxygenCount = 1;
    else if (number == 6)
        c.carbonCount = 1;
    else if (number != -1)
        c.otherElementCount = 1;
}

// A neighbour's counters of the radius below, added into an atom's; the
// ring bonds only when asked (a target's are counted apart, on demand).
void addNeighbourCounts(MoleculeAtomNeighbourhoodCounters::CountersPerRadius& c,
                        const MoleculeAtomNeighbourhoodCounters::CountersPerRadius& n, bool ring_bonds)
{
    c.carbonCount += n.carbonCount;
    c.otherElementCount += n.otherElementCount;
    c.nitrogenCount += n.nitrogenCount;
    c.oxygenCount += n.oxygenCount;
    if (ring_bonds)
        c.ringBondCount += n.ringBondCount;
    c.branchCount += n.branchCount;
    c.bondOrderSum += n.bondOrderSum;
}

// A min-heap of ints on an array, for the frontier of the search order.
void heapPush(Array<int>& heap, int value)
{
    int i = heap.size();
    heap.push(value);
    while (i > 0)
    {
        int parent = (i - 1) / 2;
        if (heap[parent] <= heap[i])
            break;
        int t = heap[parent];
        heap[parent] = heap[i];
        heap[i] = t;
        i = parent;
    }
}

int heapPop(Array<int>& heap)
{
    int top = heap[0];
    int last = heap.pop();
    int n = heap.size();
    if (n == 0)
        return top;
    heap[0] = last;
    int i = 0;
    while (true)
    {
        int l = 2 * i + 1, r = l + 1, m = i;
        if (l < n && heap[l] < heap[m])
            m = l;
        if (r < n && heap[r] < heap[m])
            m = r;
        if (m == i)
            break;
        int t = heap[m];
        heap[m] = heap[i];
        heap[i] = t;
        i = m;
    }
    return top;
}

} // namespace

bool MoleculeAtomNeighbourhoodCounters::CountersPerRadius::testSubstructure(const CountersPerRadius& target,
                                                                            bool use_bond_orders) const
{
    if (target.carbonCount < carbonCount || target.otherElementCount < otherElementCount ||
        target.nitrogenCount < nitrogenCount || target.oxygenCount < oxygenCount || target.branchCount < branchCount)
        return false;
    if (use_bond_orders && target.bondOrderSum < bondOrderSum)
        return false;
    return true;
}

bool MoleculeAtomNeighbourhoodCounters::Counters::testSubstructure(const Counters& target, bool use_bond_orders) const
{
    return byRadius[1].testSubstructure(target.byRadius[1], use_bond_orders) &&
           byRadius[0].testSubstructure(target.byRadius[0], use_bond_orders);
}

MoleculeAtomNeighbourhoodCounters::MoleculeAtomNeighbourhoodCounters() : _lazyMol(nullptr), _lazyEnd(0)
{
}

MoleculeAtomNeighbourhoodCounters::~MoleculeAtomNeighbourhoodCounters()
{
}

void MoleculeAtomNeighbourhoodCounters::calculate(Molecule& mol)
{
    // Nothing is computed yet: a search asks for the figures of the few
    // target atoms that pass the atom match, and only those are worked out.
    _lazyMol = &mol;
    _lazyEnd = mol.vertexEnd();
    _perAtom.clear_resize(_lazyEnd);
    _usedAtoms.clear_resize(_lazyEnd);
    _usedAtoms.zerofill();
}

void MoleculeAtomNeighbourhoodCounters::calculate(QueryMolecule& mol)
{
    _lazyMol = nullptr;
    _lazyEnd = 0;
    _calculate(mol, true);

    // An atom alone (a one-atom query, an atom among hydrogens) asks nothing
    // of a target atom's neighbours: its test reads the target atom's
    // element only, and no target figures are worked out for it.
    _elementOnly.clear_resize(_perAtom.size());
    _elementOnly.zerofill();
    for (int i = 0; i < _perAtom.size(); i++)
    {
        const CountersPerRadius& c0 = _perAtom[i].byRadius[0];
        const CountersPerRadius& c1 = _perAtom[i].byRadius[1];
        if (c0.bondOrderSum == 0 && c0.branchCount == 0 && c1.carbonCount == 0 && c1.otherElementCount == 0 &&
            c1.nitrogenCount == 0 && c1.oxygenCount == 0 && c1.branchCount == 0 && c1.bondOrderSum == 0)
            _elementOnly[i] = 1;
    }
}

bool MoleculeAtomNeighbourhoodCounters::_lazyElementCovers(int atom, const CountersPerRadius& c) const
{
    int number = _lazyMol->isRSite(atom) ? -1 : _lazyMol->getAtomNumber(atom);
    if (c.carbonCount > (number == 6 ? 1 : 0) || c.nitrogenCount > (number == 7 ? 1 : 0) ||
        c.oxygenCount > (number == 8 ? 1 : 0))
        return false;
    return c.otherElementCount <= ((number != 6 && number != 7 && number != 8 && number != -1) ? 1 : 0);
}

// Whether a target atom takes part: a heavy atom (an R-site too) present
// when the counters were set up.
bool MoleculeAtomNeighbourhoodCounters::_lazyUsed(int atom) const
{
    if (atom < 0 || atom >= _lazyEnd)
        return false;
    int& state = _usedAtoms[atom];
    if ((state & USED_KNOWN) == 0)
    {
        state |= USED_KNOWN;
        if (_lazyMol->hasVertex(atom) && !_lazyMol->possibleAtomNumber(atom, 1))
            state |= USED;
    }
    return (state & USED) != 0;
}

// Radius 0 of a target atom, as _calculateLevel0 computes it in target mode
// (an atom that takes no part keeps zeros), but for the ring bonds: the
// pruning test does not compare them, and counting them needs the target's
// rings (see _lazyRings).
void MoleculeAtomNeighbourhoodCounters::_lazyLevel0(int atom) const
{
    int& state = _usedAtoms[atom];
    if ((state & LEVEL0_DONE) != 0)
        return;
    CountersPerRadius& c = _perAtom[atom].byRadius[0];
    c = CountersPerRadius();
    if (_lazyUsed(atom))
    {
        BaseMolecule& mol = *_lazyMol;
        const Vertex& vertex = mol.getVertex(atom);
        int used_neighbours = 0;

        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int nei = vertex.neiVertex(j);
            if (!_lazyUsed(nei))
                continue;
            int bond = vertex.neiEdge(j);
            int order = mol.getBondOrder(bond);
            c.bondOrderSum += (order >= 1 && order <= 3) ? order : 3;
            used_neighbours++;
        }
        if (used_neighbours >= 3)
            c.branchCount = 1;

        countElement(c, mol.isRSite(atom) ? -1 : mol.getAtomNumber(atom));
    }
    state |= LEVEL0_DONE;
}

// Both radii of a target atom.
void MoleculeAtomNeighbourhoodCounters::_lazyComplete(int atom) const
{
    _lazyLevel0(atom);
    int& state = _usedAtoms[atom];
    if ((state & LEVEL1_DONE) != 0)
        return;
    CountersPerRadius& c = _perAtom[atom].byRadius[1];
    c = CountersPerRadius();
    if (_lazyUsed(atom))
    {
        const Vertex& vertex = _lazyMol->getVertex(atom);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int nei = vertex.neiVertex(j);
            if (!_lazyUsed(nei))
                continue;
            _lazyLevel0(nei);
            addNeighbourCounts(c, _perAtom[nei].byRadius[0], false);
        }
    }
    state |= LEVEL1_DONE;
}

// The ring bond count of a target atom at radius 0.
int MoleculeAtomNeighbourhoodCounters::_lazyRingBonds(int atom) const
{
    if (!_lazyUsed(atom))
        return 0;
    BaseMolecule& mol = *_lazyMol;
    const Vertex& vertex = mol.getVertex(atom);
    int count = 0;
    for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        if (_lazyUsed(vertex.neiVertex(j)) && mol.getBondTopology(vertex.neiEdge(j)) == 1)
            count++;
    return count;
}

// Both radii of a target atom with their ring bond counts, as the search
// order and callers read them.
void MoleculeAtomNeighbourhoodCounters::_lazyWithRings(int atom) const
{
    _lazyComplete(atom);
    int& state = _usedAtoms[atom];
    if ((state & RINGS_DONE) != 0)
        return;
    Counters& c = _perAtom[atom];
    c.byRadius[0].ringBondCount = _lazyRingBonds(atom);
    c.byRadius[1].ringBondCount = 0;
    if (_lazyUsed(atom))
    {
        const Vertex& vertex = _lazyMol->getVertex(atom);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            if (_lazyUsed(vertex.neiVertex(j)))
                c.byRadius[1].ringBondCount += _lazyRingBonds(vertex.neiVertex(j));
    }
    state |= RINGS_DONE;
}

void MoleculeAtomNeighbourhoodCounters::_calculate(BaseMolecule& mol, bool query_mode)
{
    int end = mol.vertexEnd();
    _perAtom.clear_resize(end);
    _perAtom.zerofill();
    _usedAtoms.clear_resize(end);
    _usedAtoms.zerofill();

    // A target's R-site takes part like an atom of no definite element: a
    // query's any-atom maps onto it, so its bonds must count for its
    // neighbours as the query's do. A query's R-sites are filled by R-group
    // fragments and stay out.
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (!mol.possibleAtomNumber(i, 1) && !(query_mode && mol.isRSite(i)))
            _usedAtoms[i] = 1;

    _calculateLevel0(mol, query_mode);
    _calculateNextLevel(mol, 1);
}

void MoleculeAtomNeighbourhoodCounters::_calculateLevel0(BaseMolecule& mol, bool query_mode)
{
    int other_order = query_mode ? 1 : 3;

    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        if (!_usedAtoms[i])
            continue;
        CountersPerRadius& c = _perAtom[i].byRadius[0];
        const Vertex& vertex = mol.getVertex(i);
        int used_neighbours = 0;

        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int nei = vertex.neiVertex(j);
            if (!_usedAtoms[nei])
                continue;
            int bond = vertex.neiEdge(j);
            int order = mol.getBondOrder(bond);
            c.bondOrderSum += (order >= 1 && order <= 3) ? order : other_order;
            if (mol.getBondTopology(bond) == 1)
                c.ringBondCount++;
            used_neighbours++;
        }
        if (used_neighbours >= 3)
            c.branchCount = 1;

        countElement(c, mol.isRSite(i) ? -1 : mol.getAtomNumber(i));
    }
}

void MoleculeAtomNeighbourhoodCounters::_calculateNextLevel(BaseMolecule& mol, int radius)
{
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        if (!_usedAtoms[i])
            continue;
        CountersPerRadius& c = _perAtom[i].byRadius[radius];
        const Vertex& vertex = mol.getVertex(i);

        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int nei = vertex.neiVertex(j);
            if (!_usedAtoms[nei])
                continue;
            addNeighbourCounts(c, _perAtom[nei].byRadius[radius - 1], true);
        }
    }
}

bool MoleculeAtomNeighbourhoodCounters::_isAtomInformationStored(int atom) const
{
    if (_lazyMol != nullptr)
        return _lazyUsed(atom);
    return atom >= 0 && atom < _usedAtoms.size() && _usedAtoms[atom] != 0;
}

bool MoleculeAtomNeighbourhoodCounters::takesPart(int atom) const
{
    return _isAtomInformationStored(atom);
}

const MoleculeAtomNeighbourhoodCounters::Counters& MoleculeAtomNeighbourhoodCounters::getCounters(int atom) const
{
    if (_lazyMol != nullptr)
        _lazyWithRings(atom);
    return _perAtom[atom];
}

bool MoleculeAtomNeighbourhoodCounters::testSubstructure(const MoleculeAtomNeighbourhoodCounters& target_counters,
                                                         int query_atom, int target_atom, bool use_bond_orders) const
{
    if (!_isAtomInformationStored(query_atom) || !target_counters._isAtomInformationStored(target_atom))
        return true;
    if (target_counters._lazyMol != nullptr && _lazyMol == nullptr && query_atom < _elementOnly.size() &&
        _elementOnly[query_atom] != 0)
        return target_counters._lazyElementCovers(target_atom, _perAtom[query_atom].byRadius[0]);
    // Ring bonds are not compared: a target's are not counted for the test.
    if (target_counters._lazyMol != nullptr)
        target_counters._lazyComplete(target_atom);
    else
        target_counters.getCounters(target_atom);
    return getCounters(query_atom).testSubstructure(target_counters._perAtom[target_atom], use_bond_orders);
}

int MoleculeAtomNeighbourhoodCounters::_countersCmp(int a, int b, void* context)
{
    const _SortContext& ctx = *static_cast<const _SortContext*>(context);

    bool a_definite = (*ctx.definite)[a] != 0;
    bool b_definite = (*ctx.definite)[b] != 0;
    if (a_definite != b_definite)
        return a_definite ? -1 : 1;

    const Counters& ca = ctx.counters->_perAtom[a];
    const Counters& cb = ctx.counters->_perAtom[b];

    int diff = heteroCount(cb.byRadius[0]) - heteroCount(ca.byRadius[0]);
    if (diff != 0)
        return diff;
    diff = cb.byRadius[0].ringBondCount - ca.byRadius[0].ringBondCount;
    if (diff != 0)
        return diff;
    diff = cb.byRadius[0].otherElementCount - ca.byRadius[0].otherElementCount;
    if (diff != 0)
        return diff;
    diff = heteroCount(cb.byRadius[1]) - heteroCount(ca.byRadius[1]);
    if (diff != 0)
        return diff;
    return (cb.byRadius[0].bondOrderSum + cb.byRadius[1].bondOrderSum) -
           (ca.byRadius[0].bondOrderSum + ca.byRadius[1].bondOrderSum);
}

void MoleculeAtomNeighbourhoodCounters::makeTranspositionForSubstructure(BaseMolecule& mol, Array<int>& output) const
{
    output.clear();
    if (mol.vertexCount() == 0)
        return;
    if (_lazyMol != nullptr)
        for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
            if (i < _lazyEnd)
                _lazyWithRings(i);

    // A stable sort on values computed once per atom: a query of many equal
    // atoms (a long chain) is sorted in n log n steps, equal atoms in pool
    // order.
    POOLED_LOCAL(Array<int>, sorted);
    POOLED_LOCAL(Array<int>, definite);
    definite.clear_resize(mol.vertexEnd());
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        sorted.push(i);
        definite[i] = mol.getAtomNumber(i) != -1 ? 1 : 0;
    }
    _SortContext context = {this, &definite};
    std::stable_sort(sorted.ptr(), sorted.ptr() + sorted.size(),
                     [&context](int a, int b) { return _countersCmp(a, b, &context) < 0; });

    // Sorted position of each atom; the frontier is a heap of positions, so
    // the first frontier atom in sorted order comes out first.
    POOLED_LOCAL(Array<int>, position);
    position.clear_resize(mol.vertexEnd());
    for (int i = 0; i < sorted.size(); i++)
        position[sorted[i]] = i;

    // 0 unseen, 1 frontier, 2 placed.
    POOLED_LOCAL(Array<int>, state);
    state.clear_resize(mol.vertexEnd());
    state.zerofill();
    POOLED_LOCAL(Array<int>, frontier);

    state[sorted[0]] = 1;
    heapPush(frontier, 0);
    int unseen_cursor = 0;

    while (true)
    {
        int atom = -1;
        while (frontier.size() > 0)
        {
            int candidate = sorted[heapPop(frontier)];
            if (state[candidate] == 1)
            {
                atom = candidate;
                break;
            }
        }
        if (atom == -1)
        {
            while (unseen_cursor < sorted.size() && state[sorted[unseen_cursor]] != 0)
                unseen_cursor++;
            if (unseen_cursor == sorted.size())
                break;
            atom = sorted[unseen_cursor];
        }

        output.push(atom);
        state[atom] = 2;
        const Vertex& vertex = mol.getVertex(atom);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int nei = vertex.neiVertex(j);
            if (state[nei] == 0)
            {
                state[nei] = 1;
                heapPush(frontier, position[nei]);
            }
        }
    }

    if (output.size() != mol.vertexCount())
        throw Exception("Internal error in makeTranspositionForSubstructure");
}

} // namespace tarvic
