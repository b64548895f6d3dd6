// Scaffold detection over molecules: the atom and bond comparisons, the
// candidate forms and the basket of candidate query molecules.
#include "descriptors/molecule_scaffold_detection.h"

#include "base/auto_ptr.h"
#include "base/reusable_variables_pool.h"
#include "matching/molecule_exact_matcher.h"
#include "matching/molecule_substructure_matcher.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{
// The basket's first size and its growth when no slot is free.
const int BASKET_SLOTS = 100;

// Query trees are evaluated under every match flag.
const unsigned int ALL_MATCH_FLAGS = 0xFFFFFFFFu;

// Appends `count` empty candidates to the basket array.
void appendEmptyCandidates(PtrArray<QueryMolecule>& basket, int count)
{
    for (int i = 0; i < count; i++)
    {
        // The AutoPtr holds the new candidate until the array has taken its pointer, so an
        // exception from add() cannot leak it; release() then leaves the array as the sole owner.
        AutoPtr<QueryMolecule> candidate(new QueryMolecule());
        basket.add(candidate.get());
        candidate.release();
    }
}
} // namespace

// The base class gets a null graph set because the molecules reach the search through a
// MoleculeBasket, which _searchScaffold() builds from inputSet for each call.
MoleculeScaffoldDetection::MoleculeScaffoldDetection(PtrArray<Molecule>* set)
    : ScaffoldDetection(nullptr), inputSet(set), scaffoldArray(nullptr)
{
    cb_edge_condition = matchBonds;
    cb_vertex_condition = matchAtoms;
}

void MoleculeScaffoldDetection::searchExactScaffold(QueryMolecule& scaffold)
{
    _searchScaffold(scaffold, false);
}

void MoleculeScaffoldDetection::searchApproximateScaffold(QueryMolecule& scaffold)
{
    _searchScaffold(scaffold, true);
}

void MoleculeScaffoldDetection::_searchScaffold(QueryMolecule& scaffold, bool approximate)
{
    // A local array rather than a pooled one: its candidates are freed when
    // the call ends instead of waiting in the pool for the next search.
    PtrArray<QueryMolecule> temp_set;
    // When scaffoldArray is set the search works directly in that array, so its earlier contents
    // are lost once initBasket() clears it, even if the search fails later on.
    PtrArray<QueryMolecule>& basket_array = scaffoldArray != nullptr ? *scaffoldArray : temp_set;

    MoleculeBasket basket;
    basket.initBasket(inputSet, &basket_array, BASKET_SLOTS);

    if (approximate)
        _searchApproximateScaffold(basket);
    else
        _searchExactScaffold(basket);

    // This call drops the empty candidates and returns 0 even when none is left, so the size test
    // must stand between it and the first use of best as an index.
    int best = basket.getMaxGraphIndex();
    if (basket_array.size() == 0)
        throw Error("There are no scaffolds found");

    // Every surviving candidate is stripped, not just the best one, so an array supplied through
    // scaffoldArray also comes back without stereocenters.
    for (int i = 0; i < basket_array.size(); i++)
        basket_array[i]->stereocenters.clear();

    scaffold.clone(*basket_array[best], nullptr, nullptr, 0);
}

// ---- comparisons ----

bool MoleculeScaffoldDetection::matchBonds(Graph& g1, Graph& g2, int i, int j, void* /*userdata*/)
{
    BaseMolecule& m1 = static_cast<BaseMolecule&>(g1);
    BaseMolecule& m2 = static_cast<BaseMolecule&>(g2);

    // When both graphs are queries, the constraint of g1 is evaluated and g2 is merely its target,
    // so the argument order decides whose constraint counts.
    if (m1.isQueryMolecule())
        return MoleculeSubstructureMatcher::matchQueryBond(&m1.asQueryMolecule().getBond(i), m2, i, j, nullptr,
                                                           ALL_MATCH_FLAGS);
    // The roles swap here: bond j of m2 is the pattern and bond i of m1 the target, hence the
    // reversed indices.
    if (m2.isQueryMolecule())
        return MoleculeSubstructureMatcher::matchQueryBond(&m2.asQueryMolecule().getBond(j), m1, j, i, nullptr,
                                                           ALL_MATCH_FLAGS);
    return MoleculeExactMatcher::matchBonds(m1, m2, i, j, MoleculeExactMatcher::CONDITION_ELECTRONS);
}

bool MoleculeScaffoldDetection::matchAtoms(Graph& g1, Graph& g2, const int* /*core*/, int i, int j, void* /*userdata*/)
{
    BaseMolecule& m1 = static_cast<BaseMolecule&>(g1);
    BaseMolecule& m2 = static_cast<BaseMolecule&>(g2);

    if (m1.isQueryMolecule())
        return MoleculeSubstructureMatcher::matchQueryAtom(&m1.asQueryMolecule().getAtom(i), m2, j, nullptr,
                                                           ALL_MATCH_FLAGS);
    // The matcher takes only the target's atom index, so i is passed for m1 while j selects the
    // constraint in the query.
    if (m2.isQueryMolecule())
        return MoleculeSubstructureMatcher::matchQueryAtom(&m2.asQueryMolecule().getAtom(j), m1, i, nullptr,
                                                           ALL_MATCH_FLAGS);
    return MoleculeExactMatcher::matchAtoms(m1, m2, i, j, MoleculeExactMatcher::CONDITION_NONE);
}

// ---- candidate forms ----

void MoleculeScaffoldDetection::clone(QueryMolecule& query, Molecule& molecule)
{
    // Indices are collected by iteration because they may have gaps: a molecule whose vertices are
    // 0, 2 and 5 yields exactly those three entries, not 0 to 5.
    POOLED_LOCAL(Array<int>, v_list);
    POOLED_LOCAL(Array<int>, e_list);

    for (int v = molecule.vertexBegin(); v != molecule.vertexEnd(); v = molecule.vertexNext(v))
        v_list.push(v);
    for (int e = molecule.edgeBegin(); e != molecule.edgeEnd(); e = molecule.edgeNext(e))
        e_list.push(e);
    makeEdgeSubmolecule(query, molecule, v_list, e_list);
}

void MoleculeScaffoldDetection::makeEdgeSubmolecule(QueryMolecule& query, Molecule& molecule, Array<int>& atoms,
                                                    Array<int>& bonds)
{
    // Clearing first lets a basket slot be filled again whatever it held before.
    query.clear();
    POOLED_LOCAL(Array<int>, tmp_mapping);
    // The map is indexed by the molecule's own vertex numbers, so it is sized by vertexEnd() and
    // not by the number of listed atoms.
    tmp_mapping.clear_resize(molecule.vertexEnd());
    // Filling every byte with 0xFF makes each int read as -1, the mark for a vertex that has not
    // been added yet.
    tmp_mapping.fffill();

    for (int i = 0; i < atoms.size(); i++)
    {
        int v = atoms[i];
        if (tmp_mapping[v] != -1)
            throw Error("makeEdgeSubmolecule(): repeated vertex #%d", v);
        // Only the element number goes into the constraint, so charge, isotope and other
        // properties of the source atom do not restrict later matches.
        tmp_mapping[v] = query.addAtom(new QueryMolecule::Atom(QueryMolecule::ATOM_NUMBER, molecule.getAtomNumber(v)));
    }

    for (int i = 0; i < bonds.size(); i++)
    {
        const Edge& edge = molecule.getEdge(bonds[i]);
        // Bond ends are translated from molecule to query numbering, which requires all atoms to
        // be added first. An end missing from the atom list would still map to -1.
        query.addBond(tmp_mapping[edge.beg], tmp_mapping[edge.end],
                      new QueryMolecule::Bond(QueryMolecule::BOND_ORDER, molecule.getBondOrder(bonds[i])));
    }
}

// ---- the basket ----

MoleculeScaffoldDetection::MoleculeBasket::MoleculeBasket()
    : cb_compare_molecules(nullptr), _inputSet(nullptr), _candidateArray(nullptr)
{
}

// The set and the candidate array are borrowed pointers, so nothing is freed here and the
// candidates outlive the basket.
MoleculeScaffoldDetection::MoleculeBasket::~MoleculeBasket()
{
}

void MoleculeScaffoldDetection::MoleculeBasket::initBasket(PtrArray<Molecule>* set, PtrArray<QueryMolecule>* basket,
                                                           int count)
{
    if (set == nullptr)
        throw Error("Graph set null pointer");
    if (basket == nullptr)
        throw Error("Basket set null pointer");

    _inputSet = set;
    _candidateArray = basket;
    // Sorting comes before the array is cleared: a null or zero-size set throws here and leaves
    // the array's contents untouched. It also fills _order, which the seeding of slot 0 reads.
    _sortGraphsInSet();

    _candidateArray->clear();
    appendEmptyCandidates(*_candidateArray, count);
    _occupied.resize(count);
    _occupied.zeroFill();
    _free.resize(count);
    _free.zeroFill();
    _free.set();

    MoleculeScaffoldDetection::clone(*_candidateArray->at(0), *_inputSet->at(_order[0]));
    // Slot 0 must leave the free set, or pickOutNextMolecule() would hand out the seed for
    // overwriting and getMaxGraphIndex() would clear it.
    _free.reset(0);
    _occupied.set(0);
}

void MoleculeScaffoldDetection::MoleculeBasket::_sortGraphsInSet()
{
    if (_inputSet == nullptr)
        throw Error("Graph set null pointer");
    if (_inputSet->size() == 0)
        throw Error("Graph set size == 0");

    // Empty molecules, and empty slots, take no part.
    _order.clear();
    // The count restarts with _order so that both describe the same molecules. With bond counts
    // 12, 5, an empty molecule and 8, _order ends as 1, 3, 0 and the count as 3; the set itself is
    // not rearranged.
    _graph_set_size = 0;
    for (int i = 0; i < _inputSet->size(); i++)
    {
        Molecule* molecule = _inputSet->at(i);
        if (molecule != nullptr && molecule->vertexCount() > 0)
        {
            _order.push(i);
            _graph_set_size++;
        }
    }
    _order.qsort(_compareEdgeCount, _inputSet);
}

int MoleculeScaffoldDetection::MoleculeBasket::_compareEdgeCount(int& a, int& b, void* set)
{
    PtrArray<Molecule>& molecules = *static_cast<PtrArray<Molecule>*>(set);
    // Both counts are non-negative, so the subtraction cannot overflow; a negative result puts a
    // first.
    return molecules[a]->edgeCount() - molecules[b]->edgeCount();
}

Graph& MoleculeScaffoldDetection::MoleculeBasket::getGraphFromSet(int index)
{
    // The index is a rank in _order, not a position in the set: if _order is 1, 3, 0, index 0
    // gives the molecule at set position 1.
    return *_inputSet->at(_order[index]);
}

Graph& MoleculeScaffoldDetection::MoleculeBasket::getGraph(int index) const
{
    if (_candidateArray == nullptr)
        throw Error("Basket set null pointer");
    // The bound is the array size, not occupancy, so a free slot can be read too. Once
    // getMaxGraphIndex() has run, indices follow the sorted order instead of the slot numbers.
    if (index >= _candidateArray->size())
        throw Error("basket size < index");
    return *_candidateArray->at(index);
}

BaseMolecule& MoleculeScaffoldDetection::MoleculeBasket::pickOutNextMolecule()
{
    if (_candidateArray == nullptr)
        throw Error("Basket set null pointer");

    int slot = _free.nextSetBit(0);
    if (slot < 0)
    {
        int old_size = _occupied.size();
        _occupied.resize(old_size + BASKET_SLOTS);
        _free.resize(old_size + BASKET_SLOTS);
        _free.set(old_size, old_size + BASKET_SLOTS);
        // The new slot number is the array size before the append. Bit sets and array grow by the
        // same amount to stay aligned: from 100 slots, slot becomes 100 and slots 100 to 199 are
        // added.
        slot = _candidateArray->size();
        appendEmptyCandidates(*_candidateArray, BASKET_SLOTS);
    }
    // The slot counts as taken from here on, even if its molecule is never filled; such leftovers
    // are removed in getMaxGraphIndex().
    _free.reset(slot);
    return *_candidateArray->at(slot);
}

Graph& MoleculeScaffoldDetection::MoleculeBasket::pickOutNextGraph()
{
    return pickOutNextMolecule();
}

void MoleculeScaffoldDetection::MoleculeBasket::addToNextEmptySpot(Graph& graph, Array<int>& atoms, Array<int>& bonds)
{
    // The source must be a plain molecule, not a query; it is resolved before a slot is taken, so
    // an exception at this point uses up no slot.
    Molecule& molecule = static_cast<BaseMolecule&>(graph).asMolecule();
    QueryMolecule& slot = pickOutNextMolecule().asQueryMolecule();
    MoleculeScaffoldDetection::makeEdgeSubmolecule(slot, molecule, atoms, bonds);
}

int MoleculeScaffoldDetection::MoleculeBasket::getMaxGraphIndex()
{
    // A free slot may still hold atoms from earlier use, and these must not compete as results.
    // This has to precede the sort, which breaks the link between slot numbers and free bits; the
    // basket should therefore not hand out slots afterwards.
    for (int slot = _free.nextSetBit(0); slot >= 0; slot = _free.nextSetBit(slot + 1))
    {
        QueryMolecule& candidate = *_candidateArray->at(slot);
        if (candidate.vertexCount() > 0)
            candidate.clear();
    }

    if (cb_compare_molecules != nullptr)
        _candidateArray->qsort(cb_compare_molecules, userdata);
    else
        _candidateArray->qsort(_compareRingsCount, nullptr);

    // An empty candidate ties with any candidate without bonds, so the sort
    // may leave empty ones between such candidates, not only at the end.
    for (int i = _candidateArray->size() - 1; i >= 0; i--)
        if (_candidateArray->at(i)->vertexCount() == 0)
            _candidateArray->remove(i);
    return 0;
}

int MoleculeScaffoldDetection::MoleculeBasket::_compareRingsCount(BaseMolecule& a, BaseMolecule& b, void* /*userdata*/)
{
    // Bonds minus atoms ranks ring systems: naphthalene gives 11 - 10 = 1 and benzene 6 - 6 = 0,
    // so with benzene as a and naphthalene as b, d is 1 and naphthalene goes first.
    int d = (b.edgeCount() - b.vertexCount()) - (a.edgeCount() - a.vertexCount());
    // Without the bond tests an empty candidate, at 0 - 0 = 0, would outrank propane at 2 - 3 =
    // -1. Falling through to the bond counts, 2 against 0, puts propane first.
    if (d != 0 && a.edgeCount() > 0 && b.edgeCount() > 0)
        return d;
    return b.edgeCount() - a.edgeCount();
}

} // namespace tarvic
