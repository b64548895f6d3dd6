// Fingerprint builder: the type names, the fragment enumeration and hashing
// of the ordinary, similarity, tautomer and any parts, and the bit generator.
// The extra and chemical parts are in molecule_fingerprint_extra.cpp.
#include "descriptors/molecule_fingerprint.h"

#include <algorithm>
#include <climits>
#include <vector>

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

namespace
{

// The bit generator is the sequence seed <- seed * 134775813 + 1 (mod 2^32).
// Its k-th step from s is A_k * s + C_k: with these a run of up to eight
// steps is computed from one seed, each independently of the others.
struct GeneratorSteps
{
    // Entry k stands for k + 1 steps, so entry 0 is a single step and entry 7 is eight.
    uint32_t multiplier[8];
    uint32_t increment[8];
};

// Composes the step with itself: one step after A * s + C is (m * A) * s + (m * C + 1). Starting
// from A = 1, C = 0, entry 0 is 134775813 and 1, and the increment of entry 1 is 134775814.
// Unsigned wraparound supplies the modulus.
constexpr GeneratorSteps generatorSteps()
{
    GeneratorSteps steps{};
    uint32_t a = 1;
    uint32_t c = 0;
    for (int k = 0; k < 8; k++)
    {
        a = a * 134775813u;
        c = c * 134775813u + 1u;
        steps.multiplier[k] = a;
        steps.increment[k] = c;
    }
    return steps;
}

constexpr GeneratorSteps GENERATOR_STEPS = generatorSteps();

// Sets `count` bits of the part from the seed: the body of _setBits, inlined
// into the fragment loop.
__attribute__((always_inline)) inline void setGeneratorBits(uint32_t seed, unsigned char* part, int size_bytes,
                                                            int count)
{
    // The product with a 32-bit state needs 64 bits: a part of 200 bytes has 1600 bits, and 1600
    // times a large state does not fit in 32.
    uint64_t bit_count = 8 * (uint64_t)size_bytes;
    while (count > 0)
    {
        // A count of 11 would go as a run of 8 and a run of 3; counts up to 8 take one run.
        int run = std::min(count, 8);
        for (int k = 0; k < run; k++)
        {
            // The seed itself picks no bit: the first bit comes from the state one step after it.
            uint32_t state = GENERATOR_STEPS.multiplier[k] * seed + GENERATOR_STEPS.increment[k];
            // The divisor is 2^32 - 1: the state 2^32 - 1 gives bit_count,
            // one past the part, and sets nothing.
            uint64_t bit = (bit_count * state) / 4294967295ull;
            // This test also covers a part of size zero: bit_count is 0, bit is 0, and nothing is
            // written.
            if (bit < bit_count)
                part[bit >> 3] |= (unsigned char)(1u << (bit & 7));
        }
        // Moves the seed past the whole run so that the next run continues the same sequence. The
        // bits for a smaller count are therefore a subset of those for a larger count from the
        // same seed, which the ordinary part relies on.
        seed = GENERATOR_STEPS.multiplier[run - 1] * seed + GENERATOR_STEPS.increment[run - 1];
        count -= run;
    }
}

} // namespace

// ---- parameters ----

int MoleculeFingerprintParameters::fingerprintSize() const
{
    // The parts lie in the order extra, ordinary, similarity, tautomer, any. With the extra part
    // and 25 ordinary, 8 similarity, 10 tautomer and 15 any words they start at bytes 0, 3, 203,
    // 267 and 347, and the total is 3 + 8 * 58 = 467.
    return fingerprintSizeExt() + 8 * (ordinaryWords + anyWords + tautomerWords + similarityWords);
}

int MoleculeFingerprintParameters::fingerprintSizeExt() const
{
    // The extra part is counted in bytes, not in words, so the parts behind it do not start on an
    // 8-byte boundary when it is present.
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
    // The bytes before the similarity part, hence also its offset.
    return fingerprintSizeExt() + fingerprintSizeOrd();
}

int MoleculeFingerprintParameters::fingerprintSizeExtOrdSim() const
{
    // The bytes before the tautomer part, hence also its offset; the any part follows after
    // fingerprintSizeTau more bytes.
    return fingerprintSizeExtOrd() + fingerprintSizeSim();
}

// ---- builder ----

LOCAL_POOL_DEFINE(MoleculeFingerprintBuilder)

MoleculeFingerprintBuilder::MoleculeFingerprintBuilder(BaseMolecule& mol, const MoleculeFingerprintParameters& parameters)
    : query(false), skipOrdinary(false), skipSimilarity(false), skipTautomer(false), skipExtra(false), skipExtraCharge(false),
      skipAnyAtoms(false), skipAnyBonds(false), skipAnyAtomsAndBonds(false), fragmentCallback(nullptr), cancellation(nullptr),
      _mol(mol), _parameters(parameters), _tau_super_structure(nullptr), _source(nullptr), _poll_countdown(1),
      _session_handler_resolved(false), _session_handler(nullptr), LOCAL_POOL_INIT(),
      LOCAL_POOL_BIND(_total_fingerprint), LOCAL_POOL_BIND(_atom_filter), LOCAL_POOL_BIND(_atom_codes),
      LOCAL_POOL_BIND(_atom_codes_empty), LOCAL_POOL_BIND(_atom_charges), LOCAL_POOL_BIND(_vertex_connectivity),
      LOCAL_POOL_BIND(_fragment_vertex_degree), LOCAL_POOL_BIND(_atom_known), LOCAL_POOL_BIND(_bond_codes),
      LOCAL_POOL_BIND(_bond_codes_empty), LOCAL_POOL_BIND(_bond_orders), LOCAL_POOL_BIND(_bond_known),
      LOCAL_POOL_BIND(_bond_zeroed), LOCAL_POOL_BIND(_ord_hashes), _ord_keys(0), _ord_offset(parameters.fingerprintSizeExt()),
      _sim_offset(parameters.fingerprintSizeExtOrd()), _tau_offset(parameters.fingerprintSizeExtOrdSim()),
      _any_offset(parameters.fingerprintSizeExtOrdSim() + parameters.fingerprintSizeTau()),
      _ord_size(parameters.fingerprintSizeOrd()), _sim_size(parameters.fingerprintSizeSim()),
      _tau_size(parameters.fingerprintSizeTau()), _any_size(parameters.fingerprintSizeAny()), _feeds_sim(false),
      _feeds_ord(false), _feeds_tau(false), _feeds_any{false, false, false, false}
{
    // The buffer is sized here once from the parameters, and the part offsets and sizes in the
    // initializer list were taken from the same values. Changing word counts afterwards would not
    // move the parts.
    _total_fingerprint.clear_resize(_parameters.fingerprintSize());
    _total_fingerprint.zerofill();
    // An empty table has no slots; the first key counted gives it 256.
    _ord_hashes.clear();
}

MoleculeFingerprintBuilder::~MoleculeFingerprintBuilder()
{
}

// Turns a type name, in either letter case, into skip flags. It only raises flags and does not
// lower them, so a second call on the same builder adds to the first. The query switch is stored
// before the name is checked and stays changed even if the name is refused.
void MoleculeFingerprintBuilder::parseFingerprintType(const char* type, bool query_)
{
    query = query_;

    if (type == nullptr || *type == 0 || redBlackAsciiCaseCompare(type, "sim") == 0)
    {
        // A null or empty name means "sim": the similarity part alone is left on.
        skipOrdinary = true;
        skipTautomer = true;
        skipExtra = true;
        skipAnyAtoms = true;
        skipAnyBonds = true;
        skipAnyAtomsAndBonds = true;
    }
    else if (redBlackAsciiCaseCompare(type, "sub") == 0)
    {
        // Leaves the extra, ordinary and any parts on.
        skipSimilarity = true;
        skipTautomer = true;
    }
    else if (redBlackAsciiCaseCompare(type, "sub-res") == 0)
    {
        // Leaves the extra part without its charge share, and of the any part the variants that
        // ignore bonds or both atoms and bonds.
        skipOrdinary = true;
        skipSimilarity = true;
        skipTautomer = true;
        skipExtraCharge = true;
        skipAnyAtoms = true;
    }
    else if (redBlackAsciiCaseCompare(type, "sub-tau") == 0)
    {
        // Leaves the tautomer and extra parts on.
        skipOrdinary = true;
        skipSimilarity = true;
        skipAnyAtoms = true;
        skipAnyBonds = true;
        skipAnyAtomsAndBonds = true;
    }
    else if (redBlackAsciiCaseCompare(type, "full") == 0)
    {
        // The full type raises no flag, so what is filled depends on the parameters and on flags
        // set earlier.
        if (query)
            throw Error("there can not be 'full' fingerprint of a query molecule");
    }
    else
        throw Error("unknown molecule fingerprint type: %s", type);
}

void MoleculeFingerprintBuilder::process()
{
    _total_fingerprint.zerofill();
    // A handler of the caller's own is polled at every fragment, the first
    // one included.
    _poll_countdown = cancellation != nullptr ? 1 : FRAGMENTS_PER_POLL;
    _makeFingerprint();
}

void MoleculeFingerprintBuilder::_makeFingerprint()
{
    // The superstructure lives for this computation only; the hash object
    // built on it stays, unused, so that a second process is refused.
    Obj<TautomerSuperStructure> tau_super_structure;
    BaseMolecule* source = &_mol;

    // Only a record is expanded into its superstructure; a query keeps its own graph. All the
    // fragment parts of the record are then enumerated on the superstructure, and _handleSubgraph
    // keeps fragments that are not whole out of the parts other than the tautomer one.
    if (!query && _parameters.tautomerWords > 0 && !skipTautomer)
    {
        _tau_super_structure = &tau_super_structure.create(_mol.asMolecule());
        source = _tau_super_structure;
    }

    try
    {
        // The enumeration is the costly step and is left out when no part made of fragments is
        // wanted.
        if (!skipOrdinary || !skipSimilarity || !skipTautomer || !skipAnyAtoms || !skipAnyBonds || !skipAnyAtomsAndBonds)
            _makeFingerprint_calcOrdSim(*source);

        if (!skipExtra && _parameters.extraPart)
            _calcExtraBits();

        // The chemical variant takes the place of the fragment-based similarity:
        // _initHashCalculations turns _feeds_sim off under the same parameter, so the two do not
        // mix.
        if (!skipSimilarity && _parameters.chemicalSimilarity && _parameters.similarityWords > 0)
            _makeFingerprint_calcChem();
    }
    catch (...)
    {
        // Both pointers may refer to the local superstructure, which is destroyed on leaving this
        // method. They are cleared on the error path as well as on the normal one, or a later
        // helper call would follow a dangling pointer.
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
    // The arrays are addressed by vertex and edge index, and indices may have gaps, so they are
    // sized by the end index and not by the number of atoms or bonds.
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
        // A query atom that could match hydrogen is filtered out like hydrogen itself: the records
        // leave their hydrogens out, so its fragments might have no counterpart there.
        _atom_filter[i] = source.possibleAtomNumber(i, 1) ? 0 : 1;

        int number = source.getAtomNumber(i);
        // Named atoms are told apart by the checksum of their name. An R-site gets 0, the code
        // that the lanes ignoring atoms give to all atoms.
        if (source.isPseudoAtom(i))
            _atom_codes[i] = (int)CRC32::get(source.getPseudoAtom(i));
        else if (source.isTemplateAtom(i))
            _atom_codes[i] = (int)CRC32::get(source.getTemplateAtom(i));
        else if (source.isRSite(i))
            _atom_codes[i] = 0;
        else
            _atom_codes[i] = number;
        // An atom number of -1 means no single element is known, which keeps the atom's fragments
        // out of the exact lane.
        _atom_known[i] = (number != -1);

        int charge = source.getAtomCharge(i);
        // The value -100 is taken as no charge, so such an atom does not bring in the extra key
        // for charged fragments.
        _atom_charges[i] = (charge == -100) ? 0 : charge;
    }

    _bond_codes.clear_resize(bond_end);
    _bond_codes_empty.clear_resize(bond_end);
    _bond_orders.clear_resize(bond_end);
    _bond_known.clear_resize(bond_end);
    _bond_codes_empty.zerofill();
    _bond_zeroed.clear_resize(bond_end);
    _bond_zeroed.zerofill();

    for (int e = source.edgeBegin(); e != source.edgeEnd(); e = source.edgeNext(e))
    {
        // A flat copy of the superstructure's answer, so that the fragment loop can test a bond
        // without a call.
        if (_tau_super_structure != nullptr)
            _bond_zeroed[e] = _tau_super_structure->isZeroedBond(e);
        int order = source.getBondOrder(e);
        _bond_codes[e] = order;
        // Used for summing degrees only: orders 1 to 3 count as they are, others, such as 4 or -1,
        // count as 1. The hash uses _bond_codes, which keeps the order unchanged.
        _bond_orders[e] = (order >= 1 && order <= 3) ? order : 1;
        bool known = (order != -1);
        // A query bond written with another order that may also be aromatic can meet a bond of
        // order 4 in the target. Its code would then differ from the target's, so the bond counts
        // as unknown and the lanes that use bond codes are skipped.
        if (known && query && is_query && order != 4 && source.asQueryMolecule().aromaticity.canBeAromatic(e))
            known = false;
        _bond_known[e] = known;
    }

    for (int i = source.vertexBegin(); i != source.vertexEnd(); i = source.vertexNext(i))
    {
        const Vertex& vertex = source.getVertex(i);
        // Counts neighbours that pass the atom filter, leaving out bonds the superstructure has
        // zeroed. This needs the filter complete for all atoms, hence the separate loop.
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
            // When the query gives no limit (-1), INT_MAX stands for an unbounded connectivity.
            bound = (external == -1) ? INT_MAX : bound + external;
        }
        _vertex_connectivity[i] = bound;
    }

    _feeds_sim = !skipSimilarity && _parameters.similarityWords > 0 && !_parameters.chemicalSimilarity;
    _feeds_ord = !skipOrdinary && _parameters.ordinaryWords > 0;
    _feeds_tau = !skipTautomer && _parameters.tautomerWords > 0;
    bool any = _parameters.anyWords > 0;
    // The index is the lane. The exact lane does not feed the any part; lane 1 ignores bonds, lane
    // 2 atoms, lane 3 both.
    _feeds_any[0] = false;
    _feeds_any[1] = any && !skipAnyBonds;
    _feeds_any[2] = any && !skipAnyAtoms;
    _feeds_any[3] = any && !skipAnyAtomsAndBonds;

    _source = &source;
    _subgraph_hash.create(source);
}

// Rings and trees both end in _handleSubgraph, which sets the similarity, tautomer and any bits at
// once but only counts the ordinary keys. The tables of _initHashCalculations must be ready before
// the first callback.
void MoleculeFingerprintBuilder::_makeFingerprint_calcOrdSim(BaseMolecule& source)
{
    _initHashCalculations(source);

    // With similarity alone smaller limits lose nothing: that part takes fragments of at most 6
    // atoms and trees of at most 4 bonds, which means rings up to 6 and trees up to 5 atoms.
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
    // Single atoms are fragments too, with an empty edge list.
    trees.min_vertices = 1;
    trees.max_vertices = similarity_only ? 5 : 7;
    trees.handle_maximal = false;
    trees.criterion_callback = _maximalSubgraphCriteriaValue;
    trees.callback = _handleTree;
    trees.context = this;
    trees.process();

    // Must come after both enumerations, since the number of bits of an ordinary key depends on
    // its final count.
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

// Sets the countdown for the next poll and throws if the handler asks to stop. The error passes
// through _makeFingerprint, which clears its pointers and rethrows.
void MoleculeFingerprintBuilder::_pollCancellation()
{
    CancellationHandler* handler = cancellation;
    if (handler != nullptr)
        _poll_countdown = 1;
    else
    {
        _poll_countdown = FRAGMENTS_PER_POLL;
        // The session's handler is looked up at the first poll and reused afterwards, a null
        // result included.
        if (!_session_handler_resolved)
        {
            _session_handler = getCancellationHandler();
            _session_handler_resolved = true;
        }
        handler = _session_handler;
    }
    if (handler == nullptr || !handler->isCancelled())
        return;
    const char* message = handler->cancelledRequestMessage();
    throw Error("Fingerprint calculation has been cancelled: %s", message != nullptr ? message : "");
}

// Hashes one fragment in up to four lanes, from exact to ignoring atoms and bonds, and feeds the
// parts each lane serves. Records fill in the looser lanes as well, so a query needs a looser lane
// only where a stricter one could not be used.
void MoleculeFingerprintBuilder::_handleSubgraph(const Array<int>& vertices, const Array<int>& edges)
{
    // _pollCancellation resets the countdown; without that it would run below zero and the test
    // would stop firing.
    if (--_poll_countdown == 0)
        _pollCancellation();

    const int* vlist = vertices.ptr();
    const int* elist = edges.ptr();
    int nv = vertices.size();
    int ne = edges.size();

    // Most fragments hold none of the superstructure's added bonds: those
    // are whole without asking it.
    int subgraph_type = 2;
    if (_tau_super_structure != nullptr)
    {
        const char* zeroed = _bond_zeroed.ptr();
        int i = 0;
        while (i < ne && !zeroed[elist[i]])
            i++;
        if (i < ne)
        {
            // Type 0 drops the fragment, type 2 means whole, and any other value lets it feed the
            // tautomer part only.
            subgraph_type = _tau_super_structure->getSubgraphType(vertices, edges);
            if (subgraph_type == 0)
                return;
        }
    }

    const char* atom_known = _atom_known.ptr();
    const char* bond_known = _bond_known.ptr();
    bool atoms_known = true;
    for (int i = 0; i < nv && atoms_known; i++)
        atoms_known = atom_known[vlist[i]];
    bool bonds_known = true;
    for (int i = 0; i < ne && bonds_known; i++)
        bonds_known = bond_known[elist[i]];

    // Filled by the first lane that needs a hash and shared by the later ones; a fragment that
    // feeds no part is not hashed at all.
    _FragmentHashes hashes;
    hashes.computed = false;

    // Lanes: 0 exact, 1 any bonds, 2 any atoms, 3 both any.
    unsigned int mask_exact = 0;
    // Needs both conditions for records as well as queries, unlike the looser lanes below.
    if (atoms_known && bonds_known)
        _canonicalizeFragmentAndSetBits(vertices, edges, 0, subgraph_type, mask_exact, hashes);

    // Both start from what the exact lane has fed, but separately: a query does not let lane 1
    // hold back lane 2, as neither implies the other.
    unsigned int mask_any_bonds = mask_exact;
    unsigned int mask_any_atoms = mask_exact;
    // This lane still uses atom codes, so a query must know its atoms; the next one uses bond
    // codes and needs known bonds. A record takes both in any case.
    if (!query || atoms_known)
        _canonicalizeFragmentAndSetBits(vertices, edges, 1, subgraph_type, mask_any_bonds, hashes);
    if (!query || bonds_known)
        _canonicalizeFragmentAndSetBits(vertices, edges, 2, subgraph_type, mask_any_atoms, hashes);

    // The last lane is implied by either of the two before it, so what any of them has fed counts.
    // It needs no known atoms or bonds and is the one left for a fragment with unknowns of both
    // kinds.
    unsigned int mask_any = mask_any_bonds | mask_any_atoms;
    _canonicalizeFragmentAndSetBits(vertices, edges, 3, subgraph_type, mask_any, hashes);
}

// Inlined in _handleSubgraph, where each call has its lane fixed.
__attribute__((always_inline)) inline void MoleculeFingerprintBuilder::_canonicalizeFragmentAndSetBits(
    const Array<int>& vertices, const Array<int>& edges, int lane, int subgraph_type, unsigned int& mask,
    _FragmentHashes& hashes)
{
    int nv = vertices.size();
    int ne = edges.size();
    bool exact = (lane == 0);
    bool whole = (subgraph_type == 2);

    // The last condition refuses trees of more than 4 bonds, while a ring of 6 atoms has 6 bonds
    // and passes.
    bool feed_sim = whole && exact && _feeds_sim && nv <= 6 && !(ne == nv - 1 && ne > 4);
    bool feed_ord = whole && exact && _feeds_ord;
    bool feed_any = whole && _feeds_any[lane];
    // Lanes 1 and 3 are the ones that ignore bond orders, which differ between tautomers. This is
    // also the only part that takes fragments that are not whole.
    bool feed_tau = (lane & 1) != 0 && _feeds_tau;

    if (!feed_sim && !feed_ord && !feed_any && !feed_tau)
        return;

    if (!hashes.computed)
        _canonicalizeFragment(vertices, edges, hashes);
    uint32_t hash = hashes.hash[lane];
    int different_codes = hashes.different_codes[lane];

    int bits;
    // Fewer than two thirds different codes gives 5 bits: 6 atoms with 3 codes, 9 < 12. With 4
    // codes, 12 < 12 fails, and a tree of 6 atoms gets 1 bit but a ring of 6 gets 2. Fragments
    // under 5 atoms that fail the first test get 2.
    if (3 * different_codes < 2 * nv)
        bits = 5;
    else if (nv >= 5 && nv != ne)
        bits = 1;
    else
        bits = 2;

    // Called before the query's suppression below, so the callback also sees lanes whose bits are
    // then held back. The two flags tell whether the lane uses atom codes and bond codes.
    if (fragmentCallback != nullptr)
        fragmentCallback(*_source, vertices, edges, lane < 2, (lane & 1) == 0, hash);

    // For a record the mask is ignored and each lane sets its bits. For a query, a part already
    // fed by a stricter lane is left alone, as the looser bits would add little to the screening.
    unsigned int previous = query ? mask : 0;

    if (feed_sim)
    {
        if (!(previous & PART_SIM))
            setGeneratorBits(hash, _total_fingerprint.ptr() + _sim_offset, _sim_size, 1);
        mask |= PART_SIM;
    }
    if (feed_ord)
    {
        if (!(previous & PART_ORD))
        {
            // Only counted here; _writeOrdinaryPart sets the bits later.
            _countOrdinaryKey(hash, bits);
            const int* charges = _atom_charges.ptr();
            const int* vlist = vertices.ptr();
            for (int i = 0; i < nv; i++)
                if (charges[vlist[i]] != 0)
                {
                    // A fragment with a charge is counted under a second key besides the plain
                    // one. The plain key stays comparable with uncharged fragments, and the break
                    // keeps it to one extra count however many atoms are charged.
                    _countOrdinaryKey(hash ^ 0x526E7E24u, bits);
                    break;
                }
        }
        mask |= PART_ORD;
    }
    if (feed_any)
    {
        // For a query, the ordinary bits of the same fragment also make the any bits unnecessary.
        if (!(previous & PART_ANY) && !(previous & PART_ORD))
            setGeneratorBits(hash, _total_fingerprint.ptr() + _any_offset, _any_size, bits);
        mask |= PART_ANY;
    }
    if (feed_tau)
    {
        // The tautomer part takes 2 bits per hash, whatever was chosen above for the fragment.
        if (!(previous & PART_TAU))
            setGeneratorBits(hash, _total_fingerprint.ptr() + _tau_offset, _tau_size, 2);
        mask |= PART_TAU;
    }
}

// The variants differ in their codes only: one walk of the fragment hashes
// all four.
void MoleculeFingerprintBuilder::_canonicalizeFragment(const Array<int>& vertices, const Array<int>& edges,
                                                       _FragmentHashes& hashes)
{
    // The order of the entries must match the lane numbers used in _handleSubgraph. An array of
    // zeros gives all atoms or bonds the same code, which is how a lane ignores them.
    const Array<int>* const vertex_lanes[SubgraphHash::LANES] = {&_atom_codes, &_atom_codes, &_atom_codes_empty,
                                                                 &_atom_codes_empty};
    const Array<int>* const edge_lanes[SubgraphHash::LANES] = {&_bond_codes, &_bond_codes_empty, &_bond_codes,
                                                               &_bond_codes_empty};
    SubgraphHash& hash = _subgraph_hash.ref();
    // Half the number of bonds, rounded up: 0 for a single atom, 3 for a ring of 6, 4 for a ring
    // of 7.
    hash.iteration_count = (edges.size() + 1) / 2;
    hash.getLaneHashes(vertices, edges, vertex_lanes, edge_lanes, hashes.hash, hashes.different_codes);
    hashes.computed = true;
}

namespace
{

// The table's slot of a key; the capacity is a power of two.
inline int ordinarySlot(uint32_t hash, int bits, int capacity)
{
    return (int)(((hash ^ (uint32_t)bits) * 2654435761u) & (uint32_t)(capacity - 1));
}

} // namespace

// Counts one (hash, bits) key; the table stays at most half full, so a probe
// run is short.
void MoleculeFingerprintBuilder::_countOrdinaryKey(uint32_t hash, int bits)
{
    // Tested before the key is looked up, so at 128 keys in 256 slots the next call doubles the
    // table even for a key already there. On an empty table 2 > 0 holds and the first slots are
    // made.
    if (2 * (_ord_keys + 1) > _ord_hashes.size())
    {
        // The entries are copied out first because the resize clears the table, and their slots
        // change with the capacity.
        std::vector<HashBits> old_keys(_ord_hashes.ptr(), _ord_hashes.ptr() + _ord_hashes.size());
        _ord_hashes.clear_resize(std::max(256, 2 * _ord_hashes.size()));
        // A count of zero marks a free slot; the other two fields of such a slot are not read.
        for (int i = 0; i < _ord_hashes.size(); i++)
            _ord_hashes[i].count = 0;
        for (const HashBits& key : old_keys)
        {
            if (key.count == 0)
                continue;
            int slot = ordinarySlot(key.hash, key.bits, _ord_hashes.size());
            // The old keys are distinct, so looking for a free slot is enough here.
            while (_ord_hashes[slot].count != 0)
                slot = (slot + 1) & (_ord_hashes.size() - 1);
            _ord_hashes[slot] = key;
        }
    }

    HashBits* table = _ord_hashes.ptr();
    int mask = _ord_hashes.size() - 1;
    int slot = ordinarySlot(hash, bits, _ord_hashes.size());
    // Stops at the key or at a free slot; as half the slots or more are free, the probe ends. The
    // same hash with another number of bits is a separate key.
    while (table[slot].count != 0 && (table[slot].hash != hash || table[slot].bits != bits))
        slot = (slot + 1) & mask;
    if (table[slot].count == 0)
    {
        table[slot].hash = hash;
        table[slot].bits = bits;
        _ord_keys++;
    }
    table[slot].count++;
}

// Each distinct key sets its bits plus one per doubling of its count, at
// most 8; the order of the keys does not matter.
void MoleculeFingerprintBuilder::_writeOrdinaryPart()
{
    // If the ordinary part is not fed, the table has no slots and nothing is written.
    unsigned char* part = _total_fingerprint.ptr() + _ord_offset;
    for (int i = 0; i < _ord_hashes.size(); i++)
    {
        const HashBits& key = _ord_hashes[i];
        if (key.count == 0)
            continue;
        int c = key.count;
        // The number of binary digits of the count: 1 for 1, 2 for 2 and 3, 3 for 4 to 7.
        int bit_length = 0;
        while (c > 0)
        {
            bit_length++;
            c >>= 1;
        }
        // A key of 2 bits seen 5 times sets 2 + 3 - 1 = 4 bits; one of 5 bits seen 16 times would
        // set 9 and is held at 8. As a larger count only adds bits, a target holding a fragment
        // more often than the query still covers the query's bits.
        _setBits(key.hash, part, _ord_size, std::min(8, key.bits + bit_length - 1));
    }
}


void MoleculeFingerprintBuilder::_setBits(uint32_t seed, unsigned char* part, int size_bytes, int count)
{
    setGeneratorBits(seed, part, size_bytes, count);
}

// ---- helpers offered to callers ----

void MoleculeFingerprintBuilder::_calculateFragmentVertexDegree(const Array<int>& vertices, const Array<int>& edges)
{
    // Resets just the atoms of this fragment, not the whole array. Both ends of each given edge
    // must therefore be among the vertices, or their sums would carry over from earlier calls.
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
    // The index tables belong to the graph being enumerated, so the call works only during process
    // and with that same graph, which for a record with a tautomer part is the superstructure.
    // Outside process _source is null and the call throws.
    if (_source != &mol)
        throw Error("_calculateFragmentExternalConn(): the molecule is not being fingerprinted");
    _calculateFragmentVertexDegree(vertices, edges);
    int sum = 0;
    for (int i = 0; i < vertices.size(); i++)
        sum += _vertex_connectivity[vertices[i]] - _fragment_vertex_degree[vertices[i]];
    return sum;
}

// Returns 0 to 3: 1 for an unknown atom plus 2 for an unknown bond, so a fragment with both gives
// 3. The tests repeat those behind _atom_known and _bond_known and must be kept in step with them.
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
    // The other getters return pointers into this same buffer. It is zero until process has run,
    // and a part with no words has no bytes of its own to read.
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
    // With no similarity words the loop does not run and the count is 0.
    for (int i = 0; i < _parameters.fingerprintSizeSim(); i++)
        count += __builtin_popcount(part[i]);
    return count;
}

} // namespace tarvic
