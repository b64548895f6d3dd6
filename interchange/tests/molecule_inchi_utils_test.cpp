/*
 * Pins the results of the InChI helper functions: the element label order and its inverse rank
 * table, the hydrogen comparison, the small stable sort and the double bond parity. The label and
 * rank tables are shared between threads, so one test asks for them from eight threads at once.
 * The parity tests load a SMILES and find its double bond, then either place the atoms by hand or
 * leave them as loaded, since the parity can come from the positions or from the stored cis-trans
 * mark.
 */
#include "interchange/molecule_inchi_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"

using namespace tarvic;

namespace
{

std::string symbolAt(const Array<int>& labels, int i)
{
    return Element::toString(labels[i]);
}

TEST(MoleculeInChIUtilsTest, LabelOrderIsCarbonThenSymbolBytes)
{
    const Array<int>& labels = MoleculeInChIUtils::getLexSortedAtomLables();
    ASSERT_EQ(118, labels.size());
    EXPECT_EQ("C", symbolAt(labels, 0));
    EXPECT_EQ("Ac", symbolAt(labels, 1));
    EXPECT_EQ("Ag", symbolAt(labels, 2));
    EXPECT_EQ("Al", symbolAt(labels, 3));
    EXPECT_EQ("Yb", symbolAt(labels, 115));
    EXPECT_EQ("Zn", symbolAt(labels, 116));
    EXPECT_EQ("Zr", symbolAt(labels, 117));

    const Array<int>& ranks = MoleculeInChIUtils::getLexSortedAtomLablesRanks();
    // Ranks are indexed by atomic number, so 118 elements need 119 slots, and slot 0, which is no
    // element, holds -1. Hydrogen gets 41 because carbon takes 0 and the symbols from Ac to Ge
    // fill 1 to 40.
    ASSERT_EQ(119, ranks.size());
    EXPECT_EQ(-1, ranks[0]);
    EXPECT_EQ(0, ranks[6]);
    EXPECT_EQ(41, ranks[1]);
    EXPECT_EQ(63, ranks[7]);
    EXPECT_EQ(72, ranks[8]);
    // A symbol that is a prefix of another comes first.
    EXPECT_EQ(ranks[Element::fromString("B")] + 1, ranks[Element::fromString("Ba")]);
    EXPECT_EQ(ranks[Element::fromString("Ge")] + 1, ranks[1]);
    for (int i = 0; i < labels.size(); i++)
        EXPECT_EQ(i, ranks[labels[i]]);
}

TEST(MoleculeInChIUtilsTest, LabelTablesAreCompleteForConcurrentFirstUse)
{
    // Every thread must see full tables, whichever thread fills them.
    std::vector<std::thread> threads;
    // The threads write to different ints, so no lock is needed; packed bools would share bytes
    // and race. An entry ends as 1 when its thread saw full tables.
    std::vector<int> sizes(8, 0);
    for (int t = 0; t < 8; t++)
        threads.emplace_back([t, &sizes]() {
            const Array<int>& ranks = MoleculeInChIUtils::getLexSortedAtomLablesRanks();
            sizes[t] = ranks.size() == 119 && ranks[6] == 0 ? 1 : 0;
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int ok : sizes)
        EXPECT_EQ(1, ok);
}

TEST(MoleculeInChIUtilsTest, CompareHydrogensRanksZeroLast)
{
    // The expected values fit b - a with zero counted as 256: 0 against 3 gives 3 - 256 = -253,
    // and 2 against 1 gives 1 - 2 = -1. Larger counts therefore sort first and zero last.
    struct Case
    {
        int a, b, expected;
    } cases[] = {{0, 3, -253}, {2, 1, -1}, {1, 2, 1}, {0, 0, 0}, {3, 0, 253}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, MoleculeInChIUtils::compareHydrogens(c.a, c.b)) << c.a << " " << c.b;
}

TEST(MoleculeInChIUtilsTest, StableSmallSort)
{
    // The values are indexes into the keys: 2, 0, 1 have the keys 3, 3, 1. So 1 moves to the
    // front, and 2 stays ahead of 0 because equal keys keep their input order.
    Array<int> keys;
    keys.push(3);
    keys.push(1);
    keys.push(3);
    Array<int> values;
    values.push(2);
    values.push(0);
    values.push(1);
    MoleculeInChIUtils::stableSmallSort(values, &keys);
    ASSERT_EQ(3, values.size());
    EXPECT_EQ(1, values[0]);
    EXPECT_EQ(2, values[1]);
    EXPECT_EQ(0, values[2]);

    // Without a key array the values are compared themselves.
    Array<int> plain;
    for (int v : {5, 1, 4, 1, 0})
        plain.push(v);
    MoleculeInChIUtils::stableSmallSort(plain, nullptr);
    int expected[] = {0, 1, 1, 4, 5};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(expected[i], plain[i]);

    // A value beyond the key array is refused, not read past the end.
    Array<int> beyond;
    beyond.push(0);
    beyond.push(7);
    EXPECT_THROW(MoleculeInChIUtils::stableSmallSort(beyond, &keys), Exception);
}

void loadSmiles(Molecule& mol, const char* smiles)
{
    BufferScanner scanner(smiles);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

int findDoubleBond(Molecule& mol)
{
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.getBondOrder(e) == 2)
            return e;
    return -1;
}

TEST(MoleculeInChIUtilsTest, ParityFollowsCoordinates)
{
    Molecule mol;
    loadSmiles(mol, "C/C=C/C");
    int bond = findDoubleBond(mol);
    ASSERT_GE(bond, 0);
    ASSERT_NE(0, mol.cis_trans.getParity(bond));

    // Atoms 0-1=2-3: put the methyls on one side, then on opposite sides.
    mol.getAtomXyz(1).set(0, 0, 0);
    mol.getAtomXyz(2).set(1, 0, 0);
    mol.getAtomXyz(0).set(-0.5f, 1, 0);
    mol.getAtomXyz(3).set(1.5f, 1, 0);
    // The SMILES was loaded as trans, yet the result is that of a cis bond: atom positions win
    // over the stored parity.
    EXPECT_EQ(-1, MoleculeInChIUtils::getParityInChI(mol, bond));
    mol.getAtomXyz(3).set(1.5f, -1, 0);
    EXPECT_EQ(1, MoleculeInChIUtils::getParityInChI(mol, bond));
}

TEST(MoleculeInChIUtilsTest, ParityWithoutCoordinatesKeepsCisAndTransApart)
{
    Molecule trans;
    loadSmiles(trans, "C/C=C/C");
    Molecule cis;
    loadSmiles(cis, "C/C=C\\C");
    EXPECT_EQ(1, MoleculeInChIUtils::getParityInChI(trans, findDoubleBond(trans)));
    EXPECT_EQ(-1, MoleculeInChIUtils::getParityInChI(cis, findDoubleBond(cis)));
}

TEST(MoleculeInChIUtilsTest, ParityOfPlainBondIsAnError)
{
    Molecule mol;
    // No slashes in the SMILES, so the bond carries no stereo mark and the parity call has to
    // throw.
    loadSmiles(mol, "CC=CC");
    try
    {
        MoleculeInChIUtils::getParityInChI(mol, findDoubleBond(mol));
        FAIL() << "no error";
    }
    catch (const MoleculeInChIUtils::Error& e)
    {
        EXPECT_STREQ("InChI utility: Specified bond ins't stereogenic", e.message());
    }
}

} // namespace
