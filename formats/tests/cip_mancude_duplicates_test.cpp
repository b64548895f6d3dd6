// Tests of CipMancudeDuplicates: the mean duplicates of mancude ring atoms,
// equal for the aromatic and the Kekule spelling of a ring.
#include "formats/cip_mancude_duplicates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"

using namespace tarvic;

namespace
{

void smiles(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

// The duplicates of all atoms as "n/d" or "-", and the ring-system bonds as
// 0 and 1.
std::string describe(const char* text)
{
    Molecule mol;
    smiles(text, mol);
    CipMancudeDuplicates duplicates;
    duplicates.prepare(mol);
    std::string out;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        long long numerator = 0, denominator = 0;
        out += duplicates.duplicate(v, numerator, denominator)
                   ? std::to_string(numerator) + "/" + std::to_string(denominator) + " "
                   : std::string("- ");
    }
    out += "|";
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        out += duplicates.isRingBond(e) ? "1" : "0";
    return out;
}

} // namespace

TEST(CipMancudeDuplicatesTest, MeansOverKekuleForms)
{
    struct Case
    {
        const char* smiles;
        const char* expected;
    };
    const Case cases[] = {
        {"c1ccccc1", "12/2 12/2 12/2 12/2 12/2 12/2 |111111"},
        // Pyridine: C2 is double-bonded to N or to C3.
        {"n1ccccc1", "12/2 13/2 12/2 12/2 12/2 13/2 |111111"},
        // Quinoline, three forms: C2 takes N in two of them, C8a in one.
        {"n1cccc2ccccc12", "18/3 20/3 18/3 18/3 18/3 18/3 18/3 18/3 18/3 19/3 |11111111111"},
        // One form: pyrrole's carbons, 2-pyridone's ring carbons, a lone
        // ring double bond.
        {"c1cc[nH]c1", "6/1 6/1 6/1 - 6/1 |11001"},
        {"O=c1cccc[nH]1", "- - 6/1 6/1 6/1 6/1 - |0011100"},
        {"C1=CCCCC1", "6/1 6/1 - - - - |100000"},
        // Cyclooctatetraene is mancude too: two forms.
        {"C1=CC=CC=CC=C1", "12/2 12/2 12/2 12/2 12/2 12/2 12/2 12/2 |11111111"},
        // No ring double bond of its own: an exocyclic one, a cumulated
        // pair, or none at all.
        {"C=C1CCCCC1", "- - - - - - - |0000000"},
        {"C1=C=CCCCCC1", "- - - - - - - - |00000000"},
        {"CC(C)O", "- - - - |000"},
        // An aromatic ring that has no Kekule form keeps its aromatic bonds.
        {"c1cccc1", "- - - - - |00000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        EXPECT_EQ(c.expected, describe(c.smiles));
    }
}

TEST(CipMancudeDuplicatesTest, SpellingsAgree)
{
    const char* const pairs[][2] = {
        {"n1cccc2ccccc12", "N1=CC=CC2=CC=CC=C12"},
        {"c1ccc2c(c1)[nH]c1ccccc12", "C1=CC=C2C(=C1)NC1=CC=CC=C12"},
        {"O=c1ccc2ccccc2o1", "O=C1C=CC2=CC=CC=C2O1"},
        {"Cc1nccs1", "CC1=NC=CS1"},
        {"c1ccc2c(c1)-c1ccccc1-2", "C1=CC=C2C(=C1)C1=CC=CC=C12"},
        {"C[n+]1ccc(cc1)-c1cc[n+](C)cc1", "C[N+]1=CC=C(C=C1)C1=CC=[N+](C)C=C1"},
    };
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(pair[0]);
        EXPECT_EQ(describe(pair[1]), describe(pair[0]));
    }
}

// A fused system with more forms than the search may count gives its atoms
// the system's mean instead: a parallelogram of 12 by 12 benzene rings
// (2,704,156 forms) with one ring carbon replaced by nitrogen.
TEST(CipMancudeDuplicatesTest, LargeSystemsTakeTheirMean)
{
    const int rows = 12, columns = 12;
    Molecule mol;
    // Honeycomb as a brick wall: ring (r, c) has its lower left corner at
    // lattice point (2c + r, r) and spans two points across, one up.
    std::vector<std::vector<int>> ids(2 * columns + rows + 3, std::vector<int>(rows + 2, -1));
    auto corner = [&](int x, int y) {
        if (ids[x][y] == -1)
            ids[x][y] = mol.addAtom(6);
        return ids[x][y];
    };
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++)
        {
            int x = 2 * c + r, y = r;
            int ring[6] = {corner(x, y),         corner(x + 1, y),     corner(x + 2, y),
                           corner(x + 2, y + 1), corner(x + 1, y + 1), corner(x, y + 1)};
            for (int k = 0; k < 6; k++)
                if (mol.findEdgeIndex(ring[k], ring[(k + 1) % 6]) == -1)
                    mol.addBond(ring[k], ring[(k + 1) % 6], 4);
        }
    int nitrogen = ids[0][0];
    mol.resetAtom(nitrogen, 7);
    int carbons = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        mol.setImplicitH(v, v == nitrogen ? 0 : 3 - mol.getVertex(v).degree());
        carbons += v != nitrogen;
    }
    CipMancudeDuplicates duplicates;
    duplicates.prepare(mol);
    long long numerator = 0, denominator = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        SCOPED_TRACE(v);
        ASSERT_TRUE(duplicates.duplicate(v, numerator, denominator));
        EXPECT_EQ(6LL * carbons + 7, numerator);
        EXPECT_EQ(carbons + 1LL, denominator);
    }
}
