// Chain fingerprints over the heavy atoms of a molecule.
#include "descriptors/molecule_chain_fingerprint.h"

#include "base/crc32.h"
#include "base/reusable_variables_pool.h"
#include "graph/graph_subchain_enumerator.h"
#include "molecule/molecule.h"

namespace tarvic
{

MoleculeChainFingerprintBuilder::MoleculeChainFingerprintBuilder(Molecule& mol,
                                                                 const MoleculeChainFingerprintParameters& parameters)
    : _mol(mol), _parameters(parameters)
{
}

// The bytes belong to the builder, and the next process call clears and refills them.
const unsigned char* MoleculeChainFingerprintBuilder::get()
{
    return _fingerprint.ptr();
}

// Strips hydrogens into a copy, then lets the enumerator call _handleChain for the chains of that
// copy; the callback ORs bits into _fingerprint.
void MoleculeChainFingerprintBuilder::process()
{
    // Without a bit there is nowhere to put a chain.
    if (_parameters.sizeWords < 1)
        throw Error("size must be at least one word (got %d)", _parameters.sizeWords);

    POOLED_LOCAL(Array<int>, heavy);
    for (int v = _mol.vertexBegin(); v != _mol.vertexEnd(); v = _mol.vertexNext(v))
        if (_mol.getAtomNumber(v) != 1)
            heavy.push(v);
    // The copy numbers its atoms and bonds by itself, so the indices handed to _handleChain fit
    // the copy and not _mol.
    Molecule copy;
    copy.makeSubmolecule(_mol, heavy, nullptr, 0);

    // The callback only turns bits on, so a repeated process has to start from zeros.
    _fingerprint.clear_resize(8 * _parameters.sizeWords);
    _fingerprint.zerofill();

    GraphSubchainEnumerator chains(copy, _parameters.minBonds, _parameters.maxBonds, _parameters.mode);
    chains.context = this;
    chains.callback = _handleChain;
    chains.processChains();
}

// The size counts bonds: a chain has size + 1 vertices and size edges.
void MoleculeChainFingerprintBuilder::_handleChain(Graph& graph, int size, const int* vertices, const int* edges,
                                                   void* context)
{
    MoleculeChainFingerprintBuilder& self = *static_cast<MoleculeChainFingerprintBuilder*>(context);
    Molecule& mol = static_cast<Molecule&>(graph);

    // Atoms and bonds alternate, one byte each: C-C=O gives 6 - 6 = 8, and read from the other end
    // 8 = 6 - 6. An order outside 1 to 3 is written as a colon.
    POOLED_LOCAL(Array<char>, text);
    for (int i = 0; i <= size; i++)
    {
        text.push((char)(mol.getAtomNumber(vertices[i]) & 0xFF));
        if (i < size)
        {
            int order = mol.getBondOrder(edges[i]);
            text.push(order == 1 ? '-' : order == 2 ? '=' : order == 3 ? '#' : ':');
        }
    }
    POOLED_LOCAL(Array<char>, reversed);
    for (int i = text.size() - 1; i >= 0; i--)
        reversed.push(text[i]);

    // Both directions of a chain give the same seed. The atom number of a
    // character may be 0 only for no element, so the length is passed.
    unsigned int forward = CRC32::get(text.ptr(), text.size());
    unsigned int backward = CRC32::get(reversed.ptr(), reversed.size());
    unsigned int seed = forward < backward ? forward : backward;

    // At least 64, as process refuses a size below one word, so the modulo below has no zero
    // divisor.
    unsigned int bits = 8u * (unsigned int)self._fingerprint.size();
    for (int k = 0; k < self._parameters.chainBits; k++)
    {
        seed = seed * 134775813u + 1u;
        // Bit 77, for example, is bit 5 of byte 9. Two steps may hit the same bit, so a chain can
        // set fewer than chainBits distinct bits.
        unsigned int bit = seed % bits;
        self._fingerprint[bit / 8] |= (unsigned char)(1u << (bit % 8));
    }
}

} // namespace tarvic
