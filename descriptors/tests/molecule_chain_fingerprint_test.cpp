// Chain fingerprints: the bits of each chain text, hydrogens left out, the
// bond symbols and the size check.
#include "descriptors/molecule_chain_fingerprint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/crc32.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"

using namespace tarvic;

namespace
{

void load(const std::string& smiles, Molecule& mol)
{
    BufferScanner scanner(smiles.c_str(), (int)smiles.size());
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

// The result is copied out because the builder that holds the bytes ends with this function. A
// size word is eight bytes, so sizeWords = 2 gives 16 bytes.
std::vector<unsigned char> fingerprint(const std::string& smiles, MoleculeChainFingerprintParameters& p)
{
    Molecule mol;
    load(smiles, mol);
    MoleculeChainFingerprintBuilder builder(mol, p);
    builder.process();
    return std::vector<unsigned char>(builder.get(), builder.get() + 8 * p.sizeWords);
}

// The bits one chain text sets, as the builder derives them.
void setChainBits(const std::string& text, int chain_bits, std::vector<unsigned char>& fp)
{
    std::string reversed(text.rbegin(), text.rend());
    unsigned int a = CRC32::get(text.c_str()), b = CRC32::get(reversed.c_str());
    // A chain can be walked from either end, so the smaller of the two checksums is the seed.
    // "\x06-\x08" and "\x08-\x06" therefore set the same bits.
    unsigned int seed = a < b ? a : b;
    for (int k = 0; k < chain_bits; k++)
    {
        // The unsigned state wraps at 32 bits. Its remainder by the bit count picks the bit, out
        // of 128 for a part of 16 bytes.
        seed = seed * 134775813u + 1u;
        unsigned int bit = seed % (8u * (unsigned int)fp.size());
        fp[bit / 8] |= (unsigned char)(1u << (bit % 8));
    }
}

} // namespace

TEST(ChainFingerprintTest, ChainTexts)
{
    MoleculeChainFingerprintParameters p = {2, 1, 2, 3, 0};
    std::vector<unsigned char> expected(16, 0);
    // CCO has these three texts: each atom is its atomic number as one byte, and "-" is a single
    // bond. The parameters ask for chains of one or two bonds with three bits each.
    for (const char* text : {"\x06-\x06", "\x06-\x08", "\x06-\x06-\x08"})
        setChainBits(text, 3, expected);
    EXPECT_EQ(expected, fingerprint("CCO", p));
    // Explicit hydrogens change nothing.
    EXPECT_EQ(expected, fingerprint("[H]OCC([H])([H])[H]", p));

    // One heavy atom has no chain of a bond or more.
    EXPECT_EQ(std::vector<unsigned char>(16, 0), fingerprint("C", p));

    // Aromatic and zero-order bonds spell ":" alike.
    MoleculeChainFingerprintParameters one = {1, 1, 1, 4, 0};
    Molecule zero;
    load("CC", zero);
    zero.setBondOrder(0, 0);
    MoleculeChainFingerprintBuilder builder(zero, one);
    builder.process();
    std::vector<unsigned char> colon(8, 0);
    setChainBits("\x06:\x06", 4, colon);
    EXPECT_EQ(colon, std::vector<unsigned char>(builder.get(), builder.get() + 8));
    Molecule benzene;
    load("c1ccccc1", benzene);
    // All six bonds of the ring spell the same text once aromatic. Setting the same bits again
    // changes nothing, so the single text gives the whole expected fingerprint.
    benzene.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    MoleculeChainFingerprintBuilder aromatic(benzene, one);
    aromatic.process();
    EXPECT_EQ(colon, std::vector<unsigned char>(aromatic.get(), aromatic.get() + 8));

    // No bits per chain sets nothing.
    MoleculeChainFingerprintParameters none = {1, 1, 2, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(8, 0), fingerprint("CCO", none));
}

TEST(ChainFingerprintTest, SizeMustBePositive)
{
    MoleculeChainFingerprintParameters p = {0, 1, 2, 3, 0};
    Molecule mol;
    load("CCO", mol);
    MoleculeChainFingerprintBuilder builder(mol, p);
    // Only process() stands inside the try block: the constructor has to accept the zero size, and
    // the check comes when the fingerprint is computed.
    try
    {
        builder.process();
        FAIL() << "no error";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ("chain fingerprint builder: size must be at least one word (got 0)", e.message());
    }
}
