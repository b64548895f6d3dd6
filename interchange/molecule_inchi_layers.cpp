/*
 * Implements the base shared by the layers, plus the formula and the connection table of one
 * component molecule. construct must come before any other call: it stores the molecule's address
 * and then lets the layer fill its own table, which the component comparisons read. The connection
 * text and table use atom indices as they stand, so they are canonical only when the molecule's
 * atoms already are in canonical order. Component comparisons return a negative value when the
 * first argument has the larger count or table. The mapping comparison ranks two candidate
 * numberings of one molecule.
 */
#include "interchange/molecule_inchi_layers.h"

#include "base/reusable_variables_pool.h"
#include "graph/dfs_walk.h"
#include "io/output.h"
#include "molecule/element.h"
#include "molecule/molecule.h"

namespace tarvic
{

namespace MoleculeInChILayers
{

namespace
{
const int hydrogen = 1;
const int carbon = 6;
// Slots are indexed by the element number itself, so 118 elements and slot 0 need 119.
const int element_slots = 119;
} // namespace

AbstractLayer::AbstractLayer() : _mol(nullptr)
{
}

AbstractLayer::~AbstractLayer()
{
}

void AbstractLayer::construct(Molecule& mol)
{
    // Only the address is kept, so the molecule must outlive the use of the layer. It is set
    // before the hook runs because the overrides fetch it through _getMolecule.
    _mol = &mol;
    _construct();
}

// A layer that caches nothing, such as the tetrahedral one, keeps this empty default.
void AbstractLayer::_construct()
{
}

Molecule& AbstractLayer::_getMolecule()
{
    // Catches use before construct. Several methods call this function and drop the result just
    // for the check.
    if (_mol == nullptr)
        throw Error("_mol == 0 (internal error)");
    return *_mol;
}

// ---- formula ----

void MainLayerFormula::_construct()
{
    _collectAtomsCount();
}

void MainLayerFormula::_collectAtomsCount()
{
    Molecule& mol = _getMolecule();
    _atoms_count.clear_resize(element_slots);
    _atoms_count.zerofill();
    int implicit_h = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        implicit_h += mol.getImplicitH(v);
        _atoms_count[mol.getAtomNumber(v)]++;
    }
    // Adds to the hydrogens present as atoms of their own instead of replacing them. Ethanol
    // stored as three heavy atoms has 3 + 2 + 1 = 6 implicit hydrogens, which gives C2H6O.
    _atoms_count[hydrogen] += implicit_h;
}

void MainLayerFormula::_printAtom(Output& out, int element) const
{
    int count = _atoms_count[element];
    if (count == 0)
        return;
    out.writeString(Element::toString(element));
    if (count != 1)
        out.printf("%d", count);
}

void MainLayerFormula::printFormula(Array<char>& text)
{
    _getMolecule();
    ArrayOutput out(text);
    const Array<int>& labels = MoleculeInChIUtils::getLexSortedAtomLables();
    if (_atoms_count[carbon] != 0)
    {
        _printAtom(out, carbon);
        _printAtom(out, hydrogen);
        for (int i = 0; i < labels.size(); i++)
            if (labels[i] != carbon && labels[i] != hydrogen)
                _printAtom(out, labels[i]);
    }
    else
    {
        // Hydrogen has no special place here: hydrogen chloride prints as ClH because Cl sorts
        // before H.
        for (int i = 0; i < labels.size(); i++)
            _printAtom(out, labels[i]);
    }
    out.writeChar(0);
}

int MainLayerFormula::compareComponentsAtomsCountNoH(MainLayerFormula& a, MainLayerFormula& b)
{
    a._getMolecule();
    b._getMolecule();
    const Array<int>& labels = MoleculeInChIUtils::getLexSortedAtomLables();
    for (int i = 0; i < labels.size(); i++)
    {
        int element = labels[i];
        if (element == hydrogen)
            continue;
        // Carbon leads the label order, so it decides first: three carbons in a against two in b
        // give 2 - 3 = -1.
        int diff = b._atoms_count[element] - a._atoms_count[element];
        if (diff != 0)
            return diff;
    }
    return 0;
}

int MainLayerFormula::compareComponentsTotalHydrogensCount(MainLayerFormula& a, MainLayerFormula& b)
{
    a._getMolecule();
    b._getMolecule();
    return b._atoms_count[hydrogen] - a._atoms_count[hydrogen];
}

// ---- connections ----

void MainLayerConnections::_construct()
{
    _linearizeConnectionTable();
}

void MainLayerConnections::_linearizeConnectionTable()
{
    Molecule& mol = _getMolecule();
    POOLED_LOCAL(Array<int>, lower);
    _connection_table.clear();
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        _connection_table.push(v);
        const Vertex& vertex = mol.getVertex(v);
        lower.clear();
        // Each bond is recorded once, at its higher-indexed end: the chain 0-1-2 gives the table
        // 0, 1, 0, 2, 1.
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            if (vertex.neiVertex(k) < v)
                lower.push(vertex.neiVertex(k));
        MoleculeInChIUtils::stableSmallSort(lower, nullptr);
        _connection_table.concat(lower);
    }
}

int MainLayerConnections::compareComponentsConnectionTables(MainLayerConnections& a, MainLayerConnections& b)
{
    a._getMolecule();
    b._getMolecule();
    const Array<int>& ta = a._connection_table;
    const Array<int>& tb = b._connection_table;
    // The size is the number of atoms plus the number of bonds.
    if (ta.size() != tb.size())
        return tb.size() - ta.size();
    for (int i = 0; i < ta.size(); i++)
        if (ta[i] != tb[i])
            return tb[i] - ta[i];
    return 0;
}

// Both numberings must cover the same number of positions. In the chain of atoms 0-1-2-3,
// numbering 0, 3, 1, 2 puts the neighbour of the first atom at position 2, and numbering 0, 3, 2,
// 1 puts it at 3, so the result is 3 - 2 = 1.
int MainLayerConnections::compareMappings(const MoleculeInChIUtils::Mapping& m1, const MoleculeInChIUtils::Mapping& m2)
{
    Molecule& mol = _getMolecule();
    POOLED_LOCAL(Array<int>, nei1);
    POOLED_LOCAL(Array<int>, nei2);

    for (int i = 0; i < m1.numbering.size(); i++)
    {
        const Vertex& v1 = mol.getVertex(m1.numbering[i]);
        const Vertex& v2 = mol.getVertex(m2.numbering[i]);
        nei1.clear();
        nei2.clear();
        for (int k = v1.neiBegin(); k != v1.neiEnd(); k = v1.neiNext(k))
        {
            int pos = m1.inverse[v1.neiVertex(k)];
            // Neighbours outside a partial numbering have no position and are left out.
            if (pos != -1)
                nei1.push(pos);
        }
        for (int k = v2.neiBegin(); k != v2.neiEnd(); k = v2.neiNext(k))
        {
            int pos = m2.inverse[v2.neiVertex(k)];
            if (pos != -1)
                nei2.push(pos);
        }
        nei1.qsort(0, nei1.size() - 1, [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); });
        nei2.qsort(0, nei2.size() - 1, [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); });
        if (nei1.size() != nei2.size())
            throw Error("Internal error: vertices degree must be the same");
        for (int j = 0; j < nei1.size(); j++)
            if (nei1[j] != nei2[j])
                return nei2[j] - nei1[j];
    }
    return 0;
}

namespace
{
// Marks on the printing stack besides atom indices.
const int close_branch = -1;
// Both marks are negative, so they cannot be mistaken for an atom index.
const int next_branch = -2;
} // namespace

// Works in two passes: a depth-first walk splits the bonds into tree bonds and ring closures and
// sizes the subtrees, then an explicit stack prints the tree from the start atom. Only atoms
// reachable from that atom are printed, so the molecule must be connected.
void MainLayerConnections::printConnectionTable(Array<char>& text)
{
    Molecule& mol = _getMolecule();
    ArrayOutput out(text);
    if (mol.edgeCount() == 0)
    {
        out.writeChar(0);
        return;
    }

    // The start atom: the smallest degree, the first in index order among
    // equals.
    int start = -1;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (start == -1 || mol.getVertex(v).degree() < mol.getVertex(start).degree())
            start = v;

    POOLED_LOCAL(Array<int>, ranks);
    ranks.clear_resize(mol.vertexEnd());
    for (int v = 0; v < ranks.size(); v++)
        ranks[v] = v;
    // A rank below every index singles out the start atom, since the walk's tree must be rooted
    // where printing begins.
    ranks[start] = -1;

    DfsWalk walk(mol);
    walk.vertex_ranks = ranks.ptr();
    walk.walk();
    const Array<DfsWalk::SeqElem>& seq = walk.getSequence();

    POOLED_LOCAL(Array<int>, tree_bond);
    tree_bond.clear_resize(mol.edgeEnd());
    tree_bond.zerofill();
    POOLED_LOCAL(Array<int>, subtree_size);
    subtree_size.clear_resize(mol.vertexEnd());
    subtree_size.zerofill();
    for (int i = 0; i < seq.size(); i++)
        if (seq[i].parent_edge >= 0 && !walk.isClosure(seq[i].parent_edge))
            tree_bond[seq[i].parent_edge] = 1;
    // Going backwards completes each subtree before it is added to its parent. For a chain of
    // three the sizes become 1, 2 and 3 from the far end; a ring closure adds one more to the atom
    // it hangs on.
    for (int i = seq.size() - 1; i >= 0; i--)
    {
        const DfsWalk::SeqElem& step = seq[i];
        if (step.parent_vertex < 0)
            subtree_size[step.vertex]++;
        else if (walk.isClosure(step.parent_edge))
            subtree_size[step.parent_vertex]++;
        else
        {
            subtree_size[step.vertex]++;
            subtree_size[step.parent_vertex] += subtree_size[step.vertex];
        }
    }

    POOLED_LOCAL(Array<int>, visited);
    visited.clear_resize(mol.vertexEnd());
    visited.zerofill();
    POOLED_LOCAL(Array<int>, stack);
    POOLED_LOCAL(Array<int>, closures);
    POOLED_LOCAL(Array<int>, children);
    stack.push(start);
    bool dash = false;
    while (stack.size() > 0)
    {
        int entry = stack.pop();
        if (entry == close_branch)
        {
            out.writeChar(')');
            dash = false;
            continue;
        }
        if (entry == next_branch)
        {
            out.writeChar(',');
            dash = false;
            continue;
        }
        int v = entry;
        // dash is set after an atom number and cleared after a bracket or comma, so a hyphen joins
        // only direct chain steps.
        if (dash)
            out.writeChar('-');
        out.printf("%d", v + 1);
        dash = true;
        visited[v] = 1;

        closures.clear();
        children.clear();
        const Vertex& vertex = mol.getVertex(v);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int u = vertex.neiVertex(k);
            int e = vertex.neiEdge(k);
            // A closure is printed only at the end reached second, when the other is already
            // visited. A tree bond to a visited atom leads back to the parent and is skipped.
            if (!tree_bond[e] && visited[u])
                closures.push(u);
            else if (tree_bond[e] && !visited[u])
                children.push(u);
        }
        MoleculeInChIUtils::stableSmallSort(closures, nullptr);
        MoleculeInChIUtils::stableSmallSort(children, nullptr);
        // The sort is stable, so equal subtrees keep the index order set just above. The largest
        // subtree comes last and continues the chain outside the brackets.
        MoleculeInChIUtils::stableSmallSort(children, &subtree_size);

        int c = closures.size();
        int k = children.size();
        int n = c + k;
        int r = n;
        if (n > 1)
        {
            out.writeChar('(');
            dash = false;
        }
        for (int i = 0; i < c; i++)
        {
            // With closures only, the last one goes after the bracket, just as the last child does
            // otherwise.
            if (n > 1 && r == 1)
                out.writeChar(')');
            else if (i > 0)
                out.writeChar(',');
            else if (n == 1)
                out.writeChar('-');
            out.printf("%d", closures[i] + 1);
            r--;
        }
        // With a single child no comma is needed, because the closing bracket separates it from
        // the closures.
        if (n > 1 && k > 1 && c > 0)
            out.writeChar(',');
        // Pushed in reverse so that the smallest child is popped first. Here r equals k, so the
        // closing mark lands on top of the last child and commas on the others but the first.
        // Isobutane with its centre at index 3 prints as 1-4(2)3.
        for (int j = k - 1; j >= 0; j--)
        {
            stack.push(children[j]);
            if (n > 1 && r == j + 1)
                stack.push(close_branch);
            else if (j > 0)
                stack.push(next_branch);
        }
    }
    out.writeChar(0);
}

} // namespace MoleculeInChILayers

} // namespace tarvic
