// SulvoExact: option words, query and target preparation, the match, and
// the component hashes of index records.
#include "search_core/sulvo_exact.h"

#include <cstring>

#include "base/reusable_variables_pool.h"
#include "formats/cmf_loader.h"
#include "graph/filter.h"
#include "graph/graph_decomposer.h"
#include "graph/subgraph_hash.h"
#include "interchange/molecule_auto_loader.h"
#include "io/scanner.h"
#include "matching/molecule_exact_matcher.h"
#include "molecule/molecule_cis_trans.h"
#include "search_core/match_aromatization.h"
#include "search_core/sulvo_index.h"
#include "search_core/vorzo_context.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
const int HYDROGEN = 1;

// Counting sort of the atoms, and of the bonds inside one component, by
// component: start[c] .. start[c + 1] - 1 are the positions of component c.
void groupByComponent(Molecule& molecule, const Array<int>& component_of, int components, Array<int>& vertex_start,
                      Array<int>& vertices, Array<int>& edge_start, Array<int>& edges)
{
    vertex_start.clear_resize(components + 1);
    vertex_start.zerofill();
    edge_start.clear_resize(components + 1);
    edge_start.zerofill();
    for (int v = molecule.vertexBegin(); v != molecule.vertexEnd(); v = molecule.vertexNext(v))
        if (component_of[v] >= 0)
            vertex_start[component_of[v] + 1]++;
    for (int e = molecule.edgeBegin(); e != molecule.edgeEnd(); e = molecule.edgeNext(e))
    {
        const Edge& edge = molecule.getEdge(e);
        if (component_of[edge.beg] >= 0 && component_of[edge.end] >= 0)
            edge_start[component_of[edge.beg] + 1]++;
    }
    for (int c = 0; c < components; c++)
    {
        vertex_start[c + 1] += vertex_start[c];
        edge_start[c + 1] += edge_start[c];
    }

    vertices.clear_resize(vertex_start[components]);
    edges.clear_resize(edge_start[components]);
    POOLED_LOCAL(Array<int>, fill);
    fill.copy(vertex_start);
    for (int v = molecule.vertexBegin(); v != molecule.vertexEnd(); v = molecule.vertexNext(v))
        if (component_of[v] >= 0)
            vertices[fill[component_of[v]]++] = v;
    fill.copy(edge_start);
    for (int e = molecule.edgeBegin(); e != molecule.edgeEnd(); e = molecule.edgeNext(e))
    {
        const Edge& edge = molecule.getEdge(e);
        if (component_of[edge.beg] >= 0 && component_of[edge.end] >= 0)
            edges[fill[component_of[edge.beg]]++] = e;
    }
}

bool containsTauWord(const char* text)
{
    for (const char* p = text; *p != 0; p++)
    {
        if ((p[0] == 'T' || p[0] == 't') && (p[1] == 'A' || p[1] == 'a') && (p[2] == 'U' || p[2] == 'u'))
            return true;
    }
    return false;
}
} // namespace

SulvoExact::SulvoExact(VorzoContext& context) : _context(&context), _flags(0), rms_limit(0)
{
}

bool SulvoExact::parse(const char* options)
{
    if (options == nullptr)
    {
        setParameters("");
        return true;
    }
    // Any letter case, anywhere: the tautomer search takes such options.
    if (containsTauWord(options))
        return false;
    setParameters(options);
    return true;
}

void SulvoExact::setParameters(const char* conditions)
{
    MoleculeExactMatcher::parseConditions(conditions, _flags, rms_limit);
}

void SulvoExact::_load(Scanner& scanner, Molecule& mol)
{
    MoleculeAutoLoader loader(scanner);
    _context->setLoaderSettings(loader);
    loader.loadMolecule(mol);
}

void SulvoExact::loadQuery(Scanner& scanner)
{
    _load(scanner, _query);
    Molecule::checkForConsistency(_query);
    if (needCoords() && !BaseMolecule::hasCoord(_query))
    {
        // The 3D condition does not fit a query drawn without coordinates:
        // refused here, before any target is read.
        Error error("cannot do 3D match without XYZ in the query");
        markErrorKind(error, VORZO_ERROR_OPTION);
        throw error;
    }
    aromatizeForMatching(_query);
    // A double bond in a small ring is fixed by the ring itself: its
    // cis-trans mark (which a drawing always gives) would only refuse
    // targets written without one. A larger ring keeps its configuration,
    // as the canonical SMILES does.
    if ((_flags & MoleculeExactMatcher::CONDITION_STEREO) != 0)
    {
        for (int e = _query.edgeBegin(); e != _query.edgeEnd(); e = _query.edgeNext(e))
            if (_query.cis_trans.getParity(e) != 0 && MoleculeCisTrans::isFixedByRing(_query, e))
                _query.cis_trans.setParity(e, 0);
    }
    calculateHash(_query, _query_hash);
}

void SulvoExact::loadQuery(const Array<char>& buffer)
{
    BufferScanner scanner(buffer);
    loadQuery(scanner);
}

void SulvoExact::loadQuery(const char* text)
{
    BufferScanner scanner(text);
    loadQuery(scanner);
}

void SulvoExact::loadTarget(Scanner& scanner)
{
    _load(scanner, _target);
    SulvoIndex::checkStructure(*_context, _target);
    aromatizeForMatching(_target);
}

void SulvoExact::loadTarget(const Array<char>& buffer)
{
    BufferScanner scanner(buffer);
    loadTarget(scanner);
}

void SulvoExact::loadTarget(const char* text)
{
    BufferScanner scanner(text);
    loadTarget(scanner);
}

bool SulvoExact::matchLoadedTarget()
{
    MoleculeExactMatcher matcher(_query, _target);
    matcher.flags = _flags;
    matcher.rmsThreshold = rms_limit;
    return matcher.find();
}

bool SulvoExact::matchBinary(Scanner& cmf, Scanner* xyz)
{
    CmfLoader loader(_context->cmf_dict, cmf);
    loader.loadMolecule(_target);
    if (xyz != nullptr)
        loader.loadXyz(*xyz);
    // Stored records are aromatized from their Kekule form, as the query.
    return matchLoadedTarget();
}

bool SulvoExact::matchBinary(const Array<char>& cmf, const Array<char>* xyz)
{
    BufferScanner cmf_scanner(cmf);
    if (xyz == nullptr)
        return matchBinary(cmf_scanner, nullptr);
    BufferScanner xyz_scanner(*xyz);
    return matchBinary(cmf_scanner, &xyz_scanner);
}

bool SulvoExact::needCoords() const
{
    return (_flags & MoleculeExactMatcher::CONDITION_3D) != 0;
}

bool SulvoExact::needComponentMatching() const
{
    return (_flags & MoleculeExactMatcher::CONDITION_FRAGMENTS) == 0;
}

// The hash of a component is a sum over its atoms of codes grown along its
// bonds, so it is the same whether the component is copied out or read in
// place: it is read in place, on the lists of each component's atoms and
// bonds, which copies nothing and takes no molecule from a scratch pool.
void SulvoExact::calculateHash(Molecule& molecule, ReusableObjArray<HashElement>& hashes)
{
    hashes.clear();

    POOLED_LOCAL(Array<int>, numbers);
    POOLED_LOCAL(Array<int>, codes);
    numbers.clear_resize(molecule.vertexEnd());
    numbers.fill(HYDROGEN);
    codes.clear_resize(molecule.vertexEnd());
    codes.zerofill();
    for (int v = molecule.vertexBegin(); v != molecule.vertexEnd(); v = molecule.vertexNext(v))
    {
        numbers[v] = molecule.getAtomNumber(v);
        if (numbers[v] != HYDROGEN)
            codes[v] = molecule.atomCode(v);
    }
    Filter heavy(numbers.ptr(), Filter::NEQ, HYDROGEN);
    GraphDecomposer decomposer(molecule);
    int components = decomposer.decompose(&heavy);
    const Array<int>& component_of = decomposer.getDecomposition();

    // The atoms and bonds of every component, grouped by component in index
    // order.
    POOLED_LOCAL(Array<int>, vertex_start);
    POOLED_LOCAL(Array<int>, edge_start);
    POOLED_LOCAL(Array<int>, grouped_vertices);
    POOLED_LOCAL(Array<int>, grouped_edges);
    groupByComponent(molecule, component_of, components, vertex_start, grouped_vertices, edge_start, grouped_edges);

    SubgraphHash hasher(molecule);
    hasher.vertex_codes = &codes;
    POOLED_LOCAL(Array<int>, vertices);
    POOLED_LOCAL(Array<int>, edges);
    for (int c = 0; c < components; c++)
    {
        vertices.copy(grouped_vertices.ptr() + vertex_start[c], vertex_start[c + 1] - vertex_start[c]);
        edges.copy(grouped_edges.ptr() + edge_start[c], edge_start[c + 1] - edge_start[c]);
        // Every bond keeps the hash's one default code: orders, charges and
        // isotopes do not enter it.
        hasher.iteration_count = (edges.size() + 1) / 2;
        int hash = (int)hasher.getHash(vertices, edges);

        int i = 0;
        while (i < hashes.size() && hashes[i].hash != hash)
            i++;
        if (i < hashes.size())
            hashes[i].count++;
        else
        {
            HashElement& added = hashes.push();
            added.count = 1;
            added.hash = hash;
        }
    }
}

} // namespace vorzo_core
