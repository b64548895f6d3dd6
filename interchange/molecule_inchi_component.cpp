/*
 * Builds the layers of one component and finds the atom numbering they are written in. The layers
 * are built twice: first from the source, so that the search callbacks can compare candidate
 * numberings through them, then from a copy whose atoms stand in canonical order. The callbacks
 * are plain functions that reach the layers through the context pointer, so the layers must
 * describe the molecule being searched while the search runs.
 */
#include "interchange/molecule_inchi_component.h"

#include "base/reusable_variables_pool.h"
#include "graph/automorphism_search.h"
#include "interchange/molecule_inchi_utils.h"

namespace tarvic
{

// Null unless set; otherwise called with every canonical copy. In construct this happens before
// the final layers are built, so a change made by the callback would show up in them.
void (*dbg_handle_canonical_component_cb)(Molecule& mol) = nullptr;

MoleculeInChICompoment::MoleculeInChICompoment()
{
}

MoleculeInChICompoment::~MoleculeInChICompoment()
{
}

void MoleculeInChICompoment::_constructLayers(Molecule& source)
{
    main_layer_formula.construct(source);
    main_layer_connections.construct(source);
    hydrogens_layer.construct(source);
    cistrans_stereochemistry_layer.construct(source);
    tetra_stereochemistry_layer.construct(source);
}

void MoleculeInChICompoment::construct(Molecule& source)
{
    // The first layers serve only the comparisons of the search; the final
    // ones describe the canonical copy.
    _constructLayers(source);
    // Must stand between the two builds: it needs the layers of the source and fills the copy that
    // the second build reads.
    _getCanonicalMolecule(source, mol);
    _constructLayers(mol);
}

void MoleculeInChICompoment::_getCanonicalOrder(Molecule& source, Array<int>& order)
{
    // Terminal hydrogen atoms take no number.
    POOLED_LOCAL(Array<int>, ignored);
    ignored.clear_resize(source.vertexEnd());
    ignored.zerofill();
    // A hydrogen with no bond or with two bonds is not masked and is numbered like any other atom.
    for (int v = source.vertexBegin(); v != source.vertexEnd(); v = source.vertexNext(v))
        if (source.getAtomNumber(v) == 1 && source.getVertex(v).degree() == 1)
            ignored[v] = 1;

    AutomorphismSearch search;
    search.find_canonical = true;
    search.degree_first = false;
    search.reverse_splits = true;
    search.sorting_refinement = true;
    search.ignore_mask = ignored.ptr();
    search.cb_vertex_cmp = _cmpVertex;
    search.cb_compare_mapped = _cmpMappings;
    search.cb_check_automorphism = _checkAutomorphism;
    // The comparison callbacks cast this pointer back to reach the layers of this object.
    search.callback_context = this;
    search.process(source);
    search.getCanonicalNumbering(order);
}

void MoleculeInChICompoment::_getCanonicalMolecule(Molecule& source, Molecule& target)
{
    POOLED_LOCAL(Array<int>, order);
    _getCanonicalOrder(source, order);
    target.clear();
    // The order lists source vertices by canonical position, and the copy takes its atoms in that
    // sequence.
    target.makeSubmolecule(source, order, nullptr, 0);
    if (dbg_handle_canonical_component_cb != nullptr)
        dbg_handle_canonical_component_cb(target);
}

// Uses the layers as they stand and does not rebuild them, so they must already describe source.
void MoleculeInChICompoment::getCanonicalOrdering(Molecule& source, Array<int>& order)
{
    _getCanonicalOrder(source, order);
}

int MoleculeInChICompoment::cmpVertex(Graph& graph, int v1, int v2, const void* context)
{
    return _cmpVertex(graph, v1, v2, context);
}

// Sorts by the rank of the element, looked up by atomic number, and then by the number of bonds.
// The degree comes from the whole graph, so bonds to masked hydrogens count too.
int MoleculeInChICompoment::_cmpVertex(Graph& graph, int v1, int v2, const void* /*context*/)
{
    Molecule& mol = static_cast<Molecule&>(graph);
    const Array<int>& ranks = MoleculeInChIUtils::getLexSortedAtomLablesRanks();
    int diff = ranks[mol.getAtomNumber(v1)] - ranks[mol.getAtomNumber(v2)];
    if (diff != 0)
        return diff;
    return mol.getVertex(v1).degree() - mol.getVertex(v2).degree();
}

int MoleculeInChICompoment::_cmpVertexStereo(Molecule& mol, int v1, int v2, const void* /*context*/)
{
    return mol.stereocenters.getType(v1) - mol.stereocenters.getType(v2);
}

int MoleculeInChICompoment::_cmpMappings(Graph& graph, const Array<int>& m1, const Array<int>& m2, const void* context)
{
    MoleculeInChICompoment& self = *static_cast<MoleculeInChICompoment*>(const_cast<void*>(context));

    POOLED_LOCAL(Array<int>, inverse1);
    POOLED_LOCAL(Array<int>, inverse2);
    // Sized by the end of the vertex range, as the arrays are indexed by vertex and not by
    // position.
    inverse1.clear_resize(graph.vertexEnd());
    inverse2.clear_resize(graph.vertexEnd());
    inverse1.fill(-1);
    inverse2.fill(-1);
    // Turns position-to-vertex into vertex-to-position: for m1 = {4, 2}, inverse1[4] is 0,
    // inverse1[2] is 1 and the rest stay -1, meaning no position. Both mappings must have the same
    // length.
    for (int i = 0; i < m1.size(); i++)
    {
        inverse1[m1[i]] = i;
        inverse2[m2[i]] = i;
    }

    MoleculeInChIUtils::Mapping map1(m1, inverse1);
    MoleculeInChIUtils::Mapping map2(m2, inverse2);

    // The first layer that differs decides. The formula takes no part, since both mappings number
    // the same atoms.
    int diff = self.main_layer_connections.compareMappings(map1, map2);
    if (diff != 0)
        return diff;
    diff = self.hydrogens_layer.compareMappings(map1, map2);
    if (diff != 0)
        return diff;
    diff = self.cistrans_stereochemistry_layer.compareMappings(map1, map2);
    if (diff != 0)
        return diff;
    return self.tetra_stereochemistry_layer.compareMappings(map1, map2);
}

// Accepts a mapping only if it carries each bond onto a bond of the same order and all three
// layers below agree. If 0 goes to 2 and 1 to 3, a double bond 0-1 needs a double bond 2-3.
bool MoleculeInChICompoment::_checkAutomorphism(Graph& graph, const Array<int>& mapping, const void* context)
{
    MoleculeInChICompoment& self = *static_cast<MoleculeInChICompoment*>(const_cast<void*>(context));
    Molecule& mol = static_cast<Molecule&>(graph);

    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        int beg = mapping[edge.beg];
        int end = mapping[edge.end];
        // A bond with an end that has no image, marked by a negative value, cannot be checked and
        // does not reject the mapping.
        if (beg < 0 || end < 0)
            continue;
        int image = mol.findEdgeIndex(beg, end);
        if (image < 0 || mol.getBondOrder(image) != mol.getBondOrder(e))
            return false;
    }

    if (!self.hydrogens_layer.checkAutomorphism(mapping))
        return false;
    if (!self.cistrans_stereochemistry_layer.checkAutomorphism(mapping))
        return false;
    return self.tetra_stereochemistry_layer.checkAutomorphism(mapping);
}

} // namespace tarvic
