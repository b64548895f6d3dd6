// The screening fingerprint of a molecule or query: its parameter set and
// byte layout, and the builder that hashes small rings and trees into it.
// Indexes store these bytes and compare them with ones computed later, so
// every constant, threshold and bit position here is fixed.
#pragma once

#include <stdint.h>

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/obj.h"
#include "graph/subgraph_hash.h"

namespace tarvic
{

class BaseMolecule;
class CancellationHandler;
class Graph;
class TautomerSuperStructure;

// Part sizes in units of 8 bytes. The parts follow each other in the buffer
// as extra (3 bytes when extraPart is on), ordinary, similarity, tautomer,
// any, which is not the order of the fields. A part of size 0 is absent.
struct MoleculeFingerprintParameters
{
    bool extraPart;
    bool chemicalSimilarity;
    int ordinaryWords;
    int anyWords;
    int tautomerWords;
    int similarityWords;

    // All in bytes.
    int fingerprintSize() const;
    int fingerprintSizeExt() const;
    int fingerprintSizeOrd() const;
    int fingerprintSizeSim() const;
    int fingerprintSizeTau() const;
    int fingerprintSizeAny() const;
    int fingerprintSizeExtOrd() const;
    int fingerprintSizeExtOrdSim() const;
};

// Computes one fingerprint: set the switches (directly or through
// parseFingerprintType), then call process once. With `query` the molecule
// must be a QueryMolecule; with the tautomer part computed and `query` off,
// a plain Molecule. The molecule is only read.
//
// The design rests on one property: with the query switches, every bit of
// a substructure query's fingerprint is also set in the fingerprint of
// every molecule that contains the query.
class MoleculeFingerprintBuilder
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "fingerprint builder");

    // Called for every hashed fragment variant: the molecule whose fragments
    // are hashed, its atoms and bonds, whether atoms and bonds were hashed
    // exactly, and the hash.
    typedef void (*FragmentCallback)(BaseMolecule& mol, const Array<int>& vertices, const Array<int>& edges, bool use_atoms,
                                     bool use_bonds, uint32_t hash);

    MoleculeFingerprintBuilder(BaseMolecule& mol, const MoleculeFingerprintParameters& parameters);
    ~MoleculeFingerprintBuilder();

    // Sets `query`, then the switches of the named type ("sim" for null or
    // empty, "sub", "sub-res", "sub-tau", "full"; letters compared without
    // case). Switches already set stay set; on an error none is changed.
    void parseFingerprintType(const char* type, bool query);

    // Computes the fingerprint. A builder computes one: a second call fails
    // once the fragment parts were computed.
    void process();

    // Pointers into the buffer of parameters.fingerprintSize() bytes.
    const unsigned char* get() const;
    const unsigned char* getOrd() const;
    const unsigned char* getSim() const;
    const unsigned char* getTau() const;
    const unsigned char* getAny() const;
    int countBits_Sim() const;

    // Sets `count` pseudo-random bits of the part of `size_bytes` bytes from
    // the seed; equal seeds give equal bits. Every fingerprint builder shares
    // it, the reaction fingerprint's included.
    static void _setBits(uint32_t seed, unsigned char* part, int size_bytes, int count);

    // Over the listed atoms: the atom's bond bound minus the bond weights of
    // the listed bonds at it. Not used by the fingerprint itself.
    int _calculateFragmentExternalConn(BaseMolecule& mol, const Array<int>& vertices, const Array<int>& edges);

    // 1 when a listed atom has no fixed number, plus 2 when a listed bond
    // has no fixed order (or, in query mode, may be aromatic but is not).
    static int _maximalSubgraphCriteriaValue(Graph& graph, const Array<int>& vertices, const Array<int>& edges,
                                             void* context);

    bool query;
    bool skipOrdinary;
    bool skipSimilarity;
    bool skipTautomer;
    bool skipExtra;
    bool skipExtraCharge;
    bool skipAnyAtoms;
    bool skipAnyBonds;
    bool skipAnyAtomsAndBonds;

    FragmentCallback fragmentCallback;
    // Polled once per fragment; not owned. When null, the session's handler
    // is polled instead, every FRAGMENTS_PER_POLL fragments.
    CancellationHandler* cancellation;

    // Fragments between two polls of the session's handler: a few
    // microseconds of hashing, so that a large molecule answers a cancel
    // or its time limit at once while the clock reads stay rare.
    static constexpr int FRAGMENTS_PER_POLL = 64;

private:
    // A key of the ordinary part's counting: the fragment hash and its bit
    // count, with the times it came; a slot of count 0 is free. Keys are
    // counted in an open-addressed table, written out when all are in.
    struct HashBits
    {
        uint32_t hash;
        int bits;
        int count;
    };

    MoleculeFingerprintBuilder(const MoleculeFingerprintBuilder&) = delete;
    MoleculeFingerprintBuilder& operator=(const MoleculeFingerprintBuilder&) = delete;

    enum
    {
        PART_SIM = 1,
        PART_ORD = 2,
        PART_ANY = 4,
        PART_TAU = 8
    };

    void _makeFingerprint();
    void _makeFingerprint_calcOrdSim(BaseMolecule& source);
    void _initHashCalculations(BaseMolecule& source);
    void _calcExtraBits();
    void _makeFingerprint_calcChem();
    void _countOrdinaryKey(uint32_t hash, int bits);
    void _writeOrdinaryPart();

    static bool _handleCycle(Graph& graph, const Array<int>& vertices, const Array<int>& edges, void* context);
    static void _handleTree(Graph& graph, const Array<int>& vertices, const Array<int>& edges, void* context);
    // The hashes of a fragment's four variants, lane 0 exact, 1 any bonds,
    // 2 any atoms, 3 both any; computed by the first variant that needs one.
    struct _FragmentHashes
    {
        bool computed;
        uint32_t hash[SubgraphHash::LANES];
        int different_codes[SubgraphHash::LANES];
    };

    void _handleSubgraph(const Array<int>& vertices, const Array<int>& edges);
    // Polls `cancellation`, or the session's handler, and raises the
    // builder's error when it reports a stop.
    void _pollCancellation();
    void _canonicalizeFragmentAndSetBits(const Array<int>& vertices, const Array<int>& edges, int lane, int subgraph_type,
                                         unsigned int& mask, _FragmentHashes& hashes);
    void _canonicalizeFragment(const Array<int>& vertices, const Array<int>& edges, _FragmentHashes& hashes);
    void _calculateFragmentVertexDegree(const Array<int>& vertices, const Array<int>& edges);

    BaseMolecule& _mol;
    const MoleculeFingerprintParameters& _parameters;
    // The superstructure of the current computation, null when none.
    TautomerSuperStructure* _tau_super_structure;
    // The molecule whose fragments are hashed.
    BaseMolecule* _source;
    Obj<SubgraphHash> _subgraph_hash;

    // Fragments left until the next poll; the session's handler, looked up
    // at its first poll (a small molecule never needs it).
    int _poll_countdown;
    bool _session_handler_resolved;
    CancellationHandler* _session_handler;

    LOCAL_POOL_DECLARE();
    Array<unsigned char>& _total_fingerprint;
    Array<int>& _atom_filter;
    Array<int>& _atom_codes;
    Array<int>& _atom_codes_empty;
    Array<int>& _atom_charges;
    Array<int>& _vertex_connectivity;
    Array<int>& _fragment_vertex_degree;
    Array<char>& _atom_known;
    Array<int>& _bond_codes;
    Array<int>& _bond_codes_empty;
    Array<int>& _bond_orders;
    Array<char>& _bond_known;
    // Per bond of the superstructure: whether it is one of its added bonds.
    Array<char>& _bond_zeroed;
    Array<HashBits>& _ord_hashes;
    int _ord_keys;

    // Byte offsets and sizes of the parts, fixed at construction.
    int _ord_offset;
    int _sim_offset;
    int _tau_offset;
    int _any_offset;
    int _ord_size;
    int _sim_size;
    int _tau_size;
    int _any_size;

    // Which parts the variants feed, from the switches and parameters of
    // the run: the similarity and ordinary parts take the exact variant of
    // a whole fragment, the tautomer part the variants with any bonds, the
    // any part a whole fragment's inexact variants (by lane).
    bool _feeds_sim;
    bool _feeds_ord;
    bool _feeds_tau;
    bool _feeds_any[SubgraphHash::LANES];
};

} // namespace tarvic
