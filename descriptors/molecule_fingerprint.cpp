// Fingerprint builder: the type names, the fragment enumeration and hashing
// of the ordinary, similarity, tautomer and any parts, and the bit generator.
// The extra and chemical parts are in molecule_fingerprint_extra.cpp.
#include "descriptors/molecule_fingerprint.h"

#include <algorithm>
#include <climits>

#include "base/cancellation_handler.h"
#include "base/crc32.h"
#include "base/red_black_string_map.h"
#include "graph/cycle_enumerator.h"
#include "graph/filter.h"
#include "graph/graph_subtree_enumerator.h"
#include "graph/subgraph_hash.h"
#include "matching/tautomer_superstructure.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

// ---- parameters ----

int MoleculeFingerprintParameters::fingerprintSize() const
{
    return fingerprintSizeExt() + 8 * (ordinaryWords + anyWords + tautomerWords + similarityWords);
}

int MoleculeFingerprintParameters::fingerprintSizeExt() const
{
    return extraPart ? 3 : 0;
}

int MoleculeFingerprintParameters::fingerprintSizeOrd() const
{
    return 8 * ordinaryWords;
}

int MoleculeFingerprintParameters::fingerprintSizeSim() const
{
    return 8 * similarityWords;
}

int MoleculeFingerprintParameters::fingerprintSizeTau() const
{
    return 8 * tautomerWords;
}

int MoleculeFingerprintParameters::fingerprintSizeAny() const
{
    return 8 * anyWords;
}

int MoleculeFingerprintParameters::fingerprintSizeExtOrd() const
{
    return fingerprintSizeExt() + fingerprintSizeOrd();
}

int MoleculeFingerprintParameters::fingerprintSizeExtOrdSim() const
{
    return fingerprintSizeExtOrd() + fingerprintSizeSim();
}

// ---- builder ----

LOCAL_POOL_DEFINE(MoleculeFingerprintBuilder)

MoleculeFingerprintBuilder::MoleculeFingerprintBuilder(BaseMolecule& mol, const MoleculeFingerprintParameters& parameters)
    : query(false), skipOrdinary(false), skipSimilarity(false), skipTautomer(false), skipExtra(false), skipExtraCharge(false),
      skipAnyAtoms(false), skipAnyBonds(false), skipAnyAtomsAndBonds(false), fragmentCallback(nullptr), cancellation(nullptr),
      _mol(mol), _parameters(parameters), _tau_super_structure(nullptr), _source(nullptr), LOCAL_POOL_INIT(),
      LOCAL_POOL_BIND(_total_fingerprint), LOCAL_POOL_BIND(_atom_filter), LOCAL_POOL_BIND(_atom_codes),
      LOCAL_POOL_BIND(_atom_codes_empty), LOCAL_POOL_BIND(_atom_charges), LOCAL_POOL_BIND(_vertex_connectivity),
      LOCAL_POOL_BIND(_fragment_vertex_degree), LOCAL_POOL_BIND(_atom_known), LOCAL_POOL_BIND(_bond_codes),
      LOCAL_POOL_BIND(_bond_codes_empty), LOCAL_POOL_BIND(_bond_orders), LOCAL_POOL_BIND(_bond_known),
      LOCAL_POOL_BIND(_ord_hashes)
{
    _total_fingerprint.clear_resize(_parameters.fingerprintSize());
    _total_fingerprint.zerofill();
    _ord_hashes.clear();
}

MoleculeFingerprintBuilder::~MoleculeFingerprintBuilder()
{
}

void MoleculeFingerprintBuilder::parseFingerprintType(const char* type, bool query_)
{
    query = query_;

    if (type == nullptr || *type == 0 || redBlackAsciiCaseCompare(type, "sim") == 0)
    {
        skipOrdinary = true;
        skipTautomer = true;
        skipExtra = true;
        skipAnyAtoms = true;
        skipAnyBonds = true;
        skipAnyAtomsAndBonds = true;
    }
    else if (redBlackAsciiCaseCompare(type, "sub") == 0)
    {
        skipSimilarity = true;
        skipTautomer = true;
    }
    else if (redBlackAsciiCaseCompare(type, "sub-res") == 0)
    {
        skipOrdinary = true;
        skipSimilarity = true;
        skipTautomer = true;
        skipExtraCharge = true;
        skipAnyAtoms = true;
    }
    else if (redBlackAsciiCaseCompare(type, "sub-tau") == 0)
    {
        skipOrdinary = true;
        skipSimilarity = true;
        skipAnyAtoms = true;
        skipAnyBonds = true;
        skipAnyAtomsAndBonds = true;
    }
    else if (redBlackAsciiCaseCompare(type, "full") == 0)
    {
        if (query)
            throw Error("there can not be 'full' fingerprint of a query molecule");
    }
    else
        throw Error("unknown molecule fingerprint type: %s", type);
}

void MoleculeFingerprintBuilder::process()
{
    _total_fingerprint.zerofill();
    _makeFingerprint();
}

void MoleculeFingerprintBuilder::_makeFingerprint()
{
    // The superstructure lives for this computation only; the hash object
    // built on it stays, unused, so that a second process is refused.
    Obj<TautomerSuperStructure> tau_super_structure;
    BaseMolecule* source = &_mol;

    if (!query && _parameters.tautomerWords > 0 && !skipTautomer)
    {
        _tau_super_structure = &tau_super_structure.create(_mol.asMolecule());
        source = _tau_super_structure;
    }

    try
    {
        if (!skipOrdinary || !skipSimilarity || !skipTautomer || !skipAnyAtoms || !skipAnyBonds || !skipAnyAtomsAndBonds)
            _makeFingerprint_calcOrdSim(*source);

        if (!skipExtra && _parameters.extraPart)
            _calcExtraBits();

        if (!skipSimilarity && _parameters.chemicalSimilarity && _parameters.similarityWords > 0)
            _makeFingerprint_calcChem();
    }
    catch (...)
    {
        _tau_super_structure = nullptr;
        _source = nullptr;
        throw;
    }
    _tau_super_structure = nullptr;
    _source = nullptr;
}

// ---- fragment parts ----

void MoleculeFingerprintBuilder::_initHashCalculations(BaseMolecule& source)
{
    int atom_end = source.vertexEnd();
    int bond_end = source.edgeEnd();
    bool is_query = source.isQueryMolecule();

    _atom_filter.clear_resize(atom_end);
    _atom_codes.clear_resize(atom_end);
    _atom_codes_empty.clear_resize(atom_end);
    _atom_charges.clear_resize(atom_end);
    _atom_known.clear_resize(atom_end);
    _vertex_connectivity.clear_resize(atom_end);
    _fragment_vertex_degree.clear_resize(atom_end);
    _atom_codes_empty.zerofill();
    _fragment_vertex_degree.zerofill();

    for (int i = source.vertexBegin(); i != source.vertexEnd(); i = source.vertexNext(i))
    {
        _atom_filter[i] = source.possibleAtomNumber(i, 1) ? 0 : 1;

        int number = source.getAtomNumber(i);
        if (source.isPseudoAtom(i))
            _atom_codes[i] = (int)CRC32::get(source.getPseudoAtom(i));
        else if (source.isTemplateAtom(i))
            _atom_codes[i] = (int)CRC32::get(source.getTemplateAtom(i));
        else if (source.isRSite(i))
            _atom_codes[i] = 0;
        else
            _atom_codes[i] = number;
        _atom_known[i] = (number != -1);

        int charge = source.getAtomCharge(i);
        _atom_charges[i] = (charge == -100) ? 0 : charge;
    }

    _bond_codes.clear_resize(bond_end);
    _bond_codes_empty.clear_resize(bond_end);
    _bond_orders.clear_resize(bond_end);
    _bond_known.clear_resize(bond_end);
    _bond_codes_empty.zerofill();

    for (int e = source.edgeBegin(); e != source.edgeEnd(); e = source.edgeNext(e))
    {
        int order = source.getBondOrder(e);
        _bond_codes[e] = order;
        _bond_orders[e] = (order >= 1 && order <= 3) ? order : 1;
        bool known = (order != -1);
        if (known && query && is_query && order != 4 && source.asQueryMolecule().aromaticity.canBeAromatic(e))
            known = false;
        _bond_known[e] = known;
    }

    for (int i = source.vertexBegin(); i != source.vertexEnd(); i = source.vertexNext(i))
    {
        const Vertex& vertex = source.getVertex(i);
        int bound = 0;
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int e = vertex.neiEdge(j);
            if (_atom_filter[vertex.neiVertex(j)] && (_tau_super_structure == nullptr || !_tau_super_structure->isZeroedBond(e)))
                bound++;
        }
        if (query && is_query)
        {
            int external = source.asQueryMolecule().getAtomMaxExteralConnectivity(i);
            bound = (external == -1) ? INT_MAX : bound + external;
        }
        _vertex_connectivity[i] = bound;
    }

    _source = &source;
    _subgraph_hash.create(source);
}

void MoleculeFingerprintBuilder::_makeFingerprint_calcOrdSim(BaseMolecule& source)
{
    _initHashCalculations(source);

    bool similarity_only = skipOrdinary && skipTautomer && skipAnyAtoms && skipAnyBonds && skipAnyAtomsAndBonds;
    Filter filter(_atom_filter.ptr(), Filter::EQ, 1);

    CycleEnumerator cycles(source);
    cycles.vertex_filter = &filter;
    cycles.min_length = 0;
    cycles.max_length = similarity_only ? 6 : 8;
    cycles.context = this;
    cycles.cb_handle_cycle = _handleCycle;
    cycles.process();

    GraphSubtreeEnumerator trees(source);
    trees.vertex_filter = &filter;
    trees.min_vertices = 1;
    trees.max_vertices = similarity_only ? 5 : 7;
    trees.handle_maximal = false;
    trees.criterion_callback = _maximalSubgraphCriteriaValue;
    trees.callback = _handleTree;
    trees.context = this;
    trees.process();

    _writeOrdinaryPart();
}

bool MoleculeFingerprintBuilder::_handleCycle(Graph& /*graph*/, const Array<int>& vertices, const Array<int>& edges,
                                              void* context)
{
    static_cast<MoleculeFingerprintBuilder*>(context)->_handleSubgraph(vertices, edges);
    return true;
}

void MoleculeFingerprintBuilder::_handleTree(Graph& /*graph*/, const Array<int>& vertices, const Array<int>& edges,
                                             void* context)
{
    static_cast<MoleculeFingerprintBuilder*>(context)->_handleSubgraph(vertices, edges);
}

void MoleculeFingerprintBuilder::_handleSubgraph(const Array<int>& vertices, const Array<int>& edges)
{
    if (cancellation != nullptr && cancellation->isCancelled())
    {
        const char* message = cancellation->cancelledRequestMessage();
        throw Error("Fingerprint calculation has been cancelled: %s", message != nullptr ? message : "");
    }

    int subgraph_type = 2;
    if (_tau_super_structure != nullptr)
    {
        subgraph_type = _tau_super_structure->getSubgraphType(vertices, edges);
        if (subgraph_type == 0)
            return;
    }

    bool atoms_known = true;
    for (int i = 0; i < vertices.size() && atoms_known; i++)
        atoms_known = _atom_known[vertices[i]];
    bool bonds_known = true;
    for (int i = 0; i < edges.size() && bonds_known; i++)
        bonds_known = _bond_known[edges[i]];

    _FragmentHashes hashes;
    hashes.computed = false;

    unsigned int mask_exact = 0;
    if (atoms_known && bonds_known)
        _canonicalizeFragmentAndSetBits(vertices, edges, true, true, subgraph_type, mask_exact, hashes);

    unsigned int mask_any_bonds = mask_exact;
    unsigned int mask_any_atoms = mask_exact;
    if (!query || atoms_known)
        _canonicalizeFragmentAndSetBits(vertices, edges, true, false, subgraph_type, mask_any_bonds, hashes);
    if (!query || bonds_known)
        _canonicalizeFragmentAndSetBits(vertices, edges, false, true, subgraph_type, mask_any_atoms, hashes);

    unsigned int mask_any = mask_any_bonds | mask_any_atoms;
    _canonicalizeFragmentAndSetBits(vertices, edges, false, false, subgraph_type, mask_any, hashes);
}

void MoleculeFingerprintBuilder::_canonicalizeFragmentAndSetBits(const Array<int>& vertices, const Array<int>& edges,
                                                                 bool use_atoms, bool use_bonds, int subgraph_type,
                                                                 unsigned int& mask, _FragmentHashes& hashes)
{
    int nv = vertices.size();
    int ne = edges.size();
    bool exact = use_atoms && use_bonds;
    bool whole = (subgraph_type == 2);

    bool feed_sim = whole && exact && !skipSimilarity && _parameters.similarityWords > 0 && !_parameters.chemicalSimilarity &&
                    nv <= 6 && !(ne == nv - 1 && ne > 4);
    bool feed_ord = whole && exact && !skipOrdinary && _parameters.ordinaryWords > 0;
    bool skip_any_variant = use_atoms ? skipAnyBonds : (use_bonds ? skipAnyAtoms : skipAnyAtomsAndBonds);
    bool feed_any = whole && !exact && _parameters.anyWords > 0 && !skip_any_variant;
    bool feed_tau = !use_bonds && !skipTautomer && _parameters.tautomerWords > 0;

    if (!feed_sim && !feed_ord && !feed_any && !feed_tau)
        return;

    if (!hashes.computed)
        _canonicalizeFragment(vertices, edges, hashes);
    int lane = (use_atoms ? 0 : 2) + (use_bonds ? 0 : 1);
    uint32_t hash = hashes.hash[lane];
    int different_codes = hashes.different_codes[lane];

    int bits;
    if (3 * different_codes < 2 * nv)
        bits = 5;
    else if (nv >= 5 && nv != ne)
        bits = 1;
    else
        bits = 2;

    if (fragmentCallback != nullptr)
        fragmentCallback(*_source, vertices, edges, use_atoms, use_bonds, hash);

    unsigned int previous = query ? mask : 0;

    if (feed_sim)
    {
        if (!(previous & PART_SIM))
            _setBits(hash, _total_fingerprint.ptr() + _parameters.fingerprintSizeExtOrd(), _parameters.fingerprintSizeSim(), 1);
        mask |= PART_SIM;
    }
    if (feed_ord)
    {
        if (!(previous & PART_ORD))
        {
            _ord_hashes.push(HashBits{hash, bits});
            for (int i = 0; i < nv; i++)
                if (_atom_charges[vertices[i]] != 0)
                {
                    _ord_hashes.push(HashBits{hash ^ 0x526E7E24u, bits});
                    break;
                }
        }
        mask |= PART_ORD;
    }
    if (feed_any)
    {
        if (!(previous & PART_ANY) && !(previous & PART_ORD))
            _setBits(hash, (unsigned char*)getAny(), _parameters.fingerprintSizeAny(), bits);
        mask |= PART_ANY;
    }
    if (feed_tau)
    {
        if (!(previous & PART_TAU))
            _setBits(hash, (unsigned char*)getTau(), _parameters.fingerprintSizeTau(), 2);
        mask |= PART_TAU;
    }
}

// The variants differ in their codes only: one walk of the fragment hashes
// all four.
void MoleculeFingerprintBuilder::_canonicalizeFragment(const Array<int>& vertices, const Array<int>& edges,
                                                       _FragmentHashes& hashes)
{
    const Array<int>* const vertex_lanes[SubgraphHash::LANES] = {&_atom_codes, &_atom_codes, &_atom_codes_empty,
                                                                 &_atom_codes_empty};
    const Array<int>* const edge_lanes[SubgraphHash::LANES] = {&_bond_codes, &_bond_codes_empty, &_bond_codes,
                                                               &_bond_codes_empty};
    SubgraphHash& hash = _subgraph_hash.ref();
    hash.iteration_count = (edges.size() + 1) / 2;
    hash.getLaneHashes(vertices, edges, vertex_lanes, edge_lanes, hashes.hash, hashes.different_codes);
    hashes.computed = true;
}

void MoleculeFingerprintBuilder::_writeOrdinaryPart()
{
    if (_ord_hashes.size() == 0)
        return;

    HashBits* keys = _ord_hashes.ptr();
    int count = _ord_hashes.size();
    std::sort(keys, keys + count, [](const HashBits& a, const HashBits& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.bits < b.bits;
    });

    unsigned char* part = _total_fingerprint.ptr() + _parameters.fingerprintSizeExt();
    int size = _parameters.fingerprintSizeOrd();
    for (int i = 0; i < count;)
    {
        int j = i + 1;
        while (j < count && keys[j].hash == keys[i].hash && keys[j].bits == keys[i].bits)
            j++;
        int c = j - i;
        int bit_length = 0;
        while (c > 0)
        {
            bit_length++;
            c >>= 1;
        }
        _setBits(keys[i].hash, part, size, std::min(8, keys[i].bits + bit_length - 1));
        i = j;
    }
}

void MoleculeFingerprintBuilder::_setBits(uint32_t seed, unsigned char* part, int size_bytes, int count)
{
    uint64_t bit_count = 8 * (uint64_t)size_bytes;
    for (int i = 0; i < count; i++)
    {
        seed = seed * 134775813u + 1u;
        // The divisor is 2^32 - 1: the state 2^32 - 1 gives bit_count, one
        // past the part, and sets nothing.
        uint64_t bit = (bit_count * seed) / 4294967295ull;
        if (bit < bit_count)
            part[bit >> 3] |= (unsigned char)(1u << (bit & 7));
    }
}

// ---- helpers offered to callers ----

void MoleculeFingerprintBuilder::_calculateFragmentVertexDegree(const Array<int>& vertices, const Array<int>& edges)
{
    for (int i = 0; i < vertices.size(); i++)
        _fragment_vertex_degree[vertices[i]] = 0;
    for (int i = 0; i < edges.size(); i++)
    {
        const Edge& edge = _source->getEdge(edges[i]);
        _fragment_vertex_degree[edge.beg] += _bond_orders[edges[i]];
        _fragment_vertex_degree[edge.end] += _bond_orders[edges[i]];
    }
}

int MoleculeFingerprintBuilder::_calculateFragmentExternalConn(BaseMolecule& mol, const Array<int>& vertices,
                                                               const Array<int>& edges)
{
    if (_source != &mol)
        throw Error("_calculateFragmentExternalConn(): the molecule is not being fingerprinted");
    _calculateFragmentVertexDegree(vertices, edges);
    int sum = 0;
    for (int i = 0; i < vertices.size(); i++)
        sum += _vertex_connectivity[vertices[i]] - _fragment_vertex_degree[vertices[i]];
    return sum;
}

int MoleculeFingerprintBuilder::_maximalSubgraphCriteriaValue(Graph& graph, const Array<int>& vertices, const Array<int>& edges,
                                                              void* context)
{
    MoleculeFingerprintBuilder& self = *static_cast<MoleculeFingerprintBuilder*>(context);
    BaseMolecule& mol = static_cast<BaseMolecule&>(graph);
    int result = 0;

    for (int i = 0; i < vertices.size(); i++)
        if (mol.getAtomNumber(vertices[i]) == -1)
        {
            result |= 1;
            break;
        }

    for (int i = 0; i < edges.size(); i++)
    {
        int order = mol.getBondOrder(edges[i]);
        bool unknown = (order == -1);
        if (!unknown && self.query && mol.isQueryMolecule() && order != 4 &&
            mol.asQueryMolecule().aromaticity.canBeAromatic(edges[i]))
            unknown = true;
        if (unknown)
        {
            result |= 2;
            break;
        }
    }
    return result;
}

// ---- read accessors ----

const unsigned char* MoleculeFingerprintBuilder::get() const
{
    return _total_fingerprint.ptr();
}

const unsigned char* MoleculeFingerprintBuilder::getOrd() const
{
    return _total_fingerprint.ptr() + _parameters.fingerprintSizeExt();
}

const unsigned char* MoleculeFingerprintBuilder::getSim() const
{
    return _total_fingerprint.ptr() + _parameters.fingerprintSizeExtOrd();
}

const unsigned char* MoleculeFingerprintBuilder::getTau() const
{
    return _total_fingerprint.ptr() + _parameters.fingerprintSizeExtOrdSim();
}

const unsigned char* MoleculeFingerprintBuilder::getAny() const
{
    return getTau() + _parameters.fingerprintSizeTau();
}

int MoleculeFingerprintBuilder::countBits_Sim() const
{
    const unsigned char* part = getSim();
    int count = 0;
    for (int i = 0; i < _parameters.fingerprintSizeSim(); i++)
        count += __builtin_popcount(part[i]);
    return count;
}

} // namespace tarvic
