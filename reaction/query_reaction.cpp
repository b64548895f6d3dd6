// QueryReaction: query molecules in reaction roles, and the transposed copy
// for substructure search.
#include "reaction/query_reaction.h"

#include "base/auto_ptr.h"
#include "base/reusable_variables_pool.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

// Keeps query molecules in reaction roles and builds reordered copies of them for substructure
// search. A molecule is pooled first, and the resulting index then selects its slot of
// ignorable-mapping flags; exact-change marks live in the molecule itself. For a transposed copy,
// each source molecule's atoms are weighted by their reaction marks and sorted, a submolecule is
// made in that order, and the marks are carried across by atom and bond.
QueryReaction::QueryReaction()
{
}

QueryReaction::~QueryReaction()
{
}

BaseReaction* QueryReaction::neu()
{
    return new QueryReaction();
}

void QueryReaction::clear()
{
    BaseReaction::clear();
    _ignorableAAM.clear();
}

QueryReaction& QueryReaction::asQueryReaction()
{
    return *this;
}

bool QueryReaction::isQueryReaction()
{
    return true;
}

int QueryReaction::_addBaseMolecule(int side)
{
    QueryMolecule* mol = new QueryMolecule();
    int idx = _poolMolecule(mol);
    _addedBaseMolecule(idx, side, *mol);
    return idx;
}

void QueryReaction::_addedBaseMolecule(int idx, int side, BaseMolecule& mol)
{
    BaseReaction::_addedBaseMolecule(idx, side, mol);
    _ignorableAAM.expand(idx + 1);
    // The flags cover the atoms present at this moment, so a molecule should be filled before this
    // call if its flags are to match its atoms.
    _ignorableAAM[idx].clear_resize(mol.vertexEnd());
    _ignorableAAM[idx].zerofill();
}

// Carries the exact-change marks into a cloned molecule, where entry k of the mapping names the
// source atom behind copied atom k. Source marks 0, 0, 1 with mapping 2, 0 give 1, 0.
void QueryReaction::_clone(BaseReaction& other, int index, int i, ObjArray<Array<int>>* mol_mappings)
{
    Array<int>& source = other.getBaseMolecule(i).exact_change;
    BaseMolecule& copy = getBaseMolecule(index);
    Array<int>& marks = copy.exact_change;
    if (marks.size() > source.size())
        marks.resize(source.size());
    else
        marks.expandFill(source.size(), 0);
    // Entries past the source's length would leave copied atoms unmarked.
    marks.expandFill(copy.vertexEnd(), 0);
    // With no source marks the copy's marks are all zero by now. Past this point mol_mappings must
    // not be null.
    if (source.size() == 0)
        return;
    Array<int>& mapping = mol_mappings->at(i);
    for (int k = 0; k < mapping.size(); k++)
        marks[k] = source[mapping[k]];
}

QueryMolecule& QueryReaction::getQueryMolecule(int idx)
{
    return getBaseMolecule(idx).asQueryMolecule();
}

int QueryReaction::getExactChange(int idx, int atom)
{
    return getBaseMolecule(idx).exact_change[atom];
}

Array<int>& QueryReaction::getExactChangeArray(int idx)
{
    return getBaseMolecule(idx).exact_change;
}

int QueryReaction::getIgnorableAAM(int idx, int atom)
{
    return _ignorableAAM[idx][atom];
}

Array<int>& QueryReaction::getIgnorableAAMArray(int idx)
{
    return _ignorableAAM[idx];
}

bool QueryReaction::aromatize(const AromaticityOptions& options)
{
    bool changed = false;
    for (int i = begin(); i != end(); i = next(i))
        if (QueryMoleculeAromatizer::aromatizeBonds(getQueryMolecule(i), options))
            changed = true;
    return changed;
}

bool QueryReaction::dearomatize(const AromaticityOptions& /*options*/)
{
    throw BaseReaction::Error("Dearomatization not implemented");
}

void QueryReaction::optimize()
{
    for (int i = begin(); i != end(); i = next(i))
        getQueryMolecule(i).optimize();
}

// The other reaction must be a different object, because this one is emptied before the source is
// read.
void QueryReaction::makeTransposedForSubstructure(QueryReaction& other)
{
    clear();

    POOLED_LOCAL(Array<int>, transposition);
    for (int i = other.begin(); i != other.end(); i = other.next(i))
    {
        other._transposeMoleculeForSubstructure(i, transposition);
        QueryMolecule& source = other.getQueryMolecule(i);

        // Filled before it enters the pool, so a failed copy leaves no
        // molecule without a role behind.
        AutoPtr<QueryMolecule> holder(new QueryMolecule());
        holder->makeSubmolecule(source, transposition, nullptr, 0);
        QueryMolecule* copy = holder.get();
        int index = _poolMolecule(holder.release());
        // Runs after the copy is filled, so the ignorable flags get one zero entry for each copied
        // atom.
        _addedBaseMolecule(index, other.getSideType(i), *copy);

        // Position k in the transposition is the copy's atom number and the value there is the
        // source's: with 4, 1 the copy's atom 0 takes the marks of source atom 4.
        for (int k = 0; k < transposition.size(); k++)
        {
            int atom = transposition[k];
            copy->aam_numbers[k] = source.aam_numbers[atom];
            copy->inversion[k] = source.inversion[atom];
            copy->exact_change[k] = source.exact_change[atom];
        }
        for (int e = copy->edgeBegin(); e != copy->edgeEnd(); e = copy->edgeNext(e))
        {
            const Edge& edge = copy->getEdge(e);
            // Bonds are matched through their end atoms rather than by number. With transposition
            // 3, 5 the copy's bond between 0 and 1 takes the mark of the source bond between 3 and
            // 5.
            int source_bond = source.findEdgeIndex(transposition[edge.beg], transposition[edge.end]);
            copy->reacting_center[e] = source.reacting_center[source_bond];
        }
    }
}

void QueryReaction::_transposeMoleculeForSubstructure(int idx, Array<int>& transposition)
{
    QueryMolecule& mol = getQueryMolecule(idx);
    POOLED_LOCAL(Array<int>, weights);
    weights.clear_resize(mol.vertexEnd());
    weights.zerofill();

    transposition.clear();
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        if (mol.aam_numbers[v] > 0)
            weights[v] += 4;
        // Inversion and exact change together still add only 1.
        if (mol.inversion[v] > 0 || mol.exact_change[v] > 0)
            weights[v] += 1;
        transposition.push(v);
    }
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        if (mol.reacting_center[e] > 0)
        {
            const Edge& edge = mol.getEdge(e);
            // Each marked bond adds to both ends, so weights build up: a mapped atom with an
            // inversion mark and two marked bonds gets 4 + 1 + 4 = 9, and an unmapped atom with
            // three marked bonds gets 6, ahead of one that is only mapped.
            weights[edge.beg] += 2;
            weights[edge.end] += 2;
        }
    }

    _SortingContext context(mol, weights);
    transposition.qsort(_compare, &context);
}

namespace
{

// Position of an element in the order from common to rare; 12 for any other
// number, -1 (a query atom without one element) included.
int elementRarity(int number)
{
    static const int common[] = {6, 1, 8, 7, 15, 9, 16, 14, 17, 35, 53, 85};
    const int n = (int)(sizeof(common) / sizeof(common[0]));
    for (int i = 0; i < n; i++)
        if (common[i] == number)
            return i;
    return n;
}

} // namespace

// A negative result places a before b. Pseudo atoms precede all others whatever their weights;
// after that the larger weight, the rarer element and the higher degree decide, in that order.
int QueryReaction::_compare(int& a, int& b, void* context)
{
    _SortingContext& ctx = *(_SortingContext*)context;
    QueryMolecule& mol = ctx.mol;

    bool a_pseudo = mol.isPseudoAtom(a);
    bool b_pseudo = mol.isPseudoAtom(b);
    if (a_pseudo && !b_pseudo)
        return -1;
    if (b_pseudo && !a_pseudo)
        return 1;

    int diff = ctx.weights[b] - ctx.weights[a];
    if (diff != 0)
        return diff;
    // Both atoms are pseudo or neither is by now, so testing one is enough; two pseudo atoms of
    // equal weight tie without an element comparison.
    if (a_pseudo)
        return 0;

    // Subtracting a from b puts the rarer element first: for nitrogen against carbon, 0 - 3 = -3
    // keeps nitrogen ahead.
    diff = elementRarity(mol.getAtomNumber(b)) - elementRarity(mol.getAtomNumber(a));
    if (diff != 0)
        return diff;

    return mol.getVertex(b).degree() - mol.getVertex(a).degree();
}

} // namespace tarvic
