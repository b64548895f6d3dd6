// MoleculeChainFingerprintBuilder: a path fingerprint in which every linear
// chain of heavy atoms within a length range sets a few pseudo-random bits
// seeded by a text of the chain's elements and bond orders.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{

class Graph;
class Molecule;

struct MoleculeChainFingerprintParameters
{
    int sizeWords; // fingerprint size in units of 8 bytes
    int minBonds;
    int maxBonds;
    int chainBits; // bits set per chain
    int mode;      // 0: no atom repeated; 1: no immediate step back
};

class MoleculeChainFingerprintBuilder
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "chain fingerprint builder");

    // Both are bound for the builder's life.
    MoleculeChainFingerprintBuilder(Molecule& mol, const MoleculeChainFingerprintParameters& parameters);

    MoleculeChainFingerprintBuilder(const MoleculeChainFingerprintBuilder&) = delete;
    MoleculeChainFingerprintBuilder& operator=(const MoleculeChainFingerprintBuilder&) = delete;

    void process();
    // 8 x sizeWords bytes after process.
    const unsigned char* get();

private:
    static void _handleChain(Graph& graph, int size, const int* vertices, const int* edges, void* context);

    Molecule& _mol;
    const MoleculeChainFingerprintParameters& _parameters;
    Array<unsigned char> _fingerprint;
};

} // namespace tarvic
