#include "matching/layered_molecules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

void load(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

std::string errorOf(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "";
}

// The Kekule order index of each bond in a layer.
std::vector<int> orders(const LayeredMolecules& lm, int layer)
{
    std::vector<int> result;
    for (int e = lm.edgeBegin(); e != lm.edgeEnd(); e = lm.edgeNext(e))
    {
        int order = 0;
        for (int k = 1; k <= 3; k++)
            if (lm.getBondMask(e, k).get(layer))
                order = k;
        result.push_back(order);
    }
    return result;
}

Dbitset& layers(Dbitset& bits, int size, std::initializer_list<int> set)
{
    bits.resize(size);
    bits.zeroFill();
    for (int i : set)
        bits.set(i);
    return bits;
}

Array<int>& list(Array<int>& array, std::initializer_list<int> values)
{
    array.clear();
    for (int v : values)
        array.push(v);
    return array;
}

} // namespace

TEST(LayeredMoleculesTest, LayerZeroIsTheKekuleSkeleton)
{
    Molecule mol;
    load("c1ccccc1C", mol);
    LayeredMolecules lm(mol);
    EXPECT_EQ(1, lm.layerCount);
    EXPECT_EQ(mol.vertexCount(), lm.vertexCount());
    EXPECT_EQ(mol.edgeCount(), lm.edgeCount());
    // Alternating single and double bonds around the ring.
    std::vector<int> kekule = orders(lm, 0);
    int doubles = 0;
    for (int e = 0; e < 6; e++)
    {
        EXPECT_NE(kekule[e], kekule[(e + 1) % 6]);
        doubles += kekule[e] == 2;
    }
    EXPECT_EQ(3, doubles);
    EXPECT_EQ(1, kekule[6]);
    EXPECT_NE(0u, lm.getHash(0, false));

    // No bonds: the empty key ends at the root.
    Molecule atom;
    load("C", atom);
    LayeredMolecules single(atom);
    EXPECT_EQ(0u, single.getHash(0, false));
}

TEST(LayeredMoleculesTest, PathInversionAddsNewLayersOnly)
{
    // Pent-1-en-3-ol's skeleton: C0=C1, C1-C2, C2-O3, C2-C4, with a triple
    // bond C4#C5 off the path.
    Molecule mol;
    load("C=CC(O)C#C", mol);
    LayeredMolecules lm(mol);
    lm.setMobilePosition(3, true);
    lm.setMobilePosition(0, true);
    Dbitset mask;
    lm.setMobilePositionOccupiedMask(3, layers(mask, 1, {0}), true);

    Array<int> path;
    list(path, {0, 1});
    Dbitset empty;
    layers(empty, 1, {});
    EXPECT_TRUE(lm.addLayersWithInvertedPath(empty, path, 3, 0, true));
    EXPECT_EQ(1, lm.layerCount);

    EXPECT_TRUE(lm.addLayersWithInvertedPath(layers(mask, 1, {0}), path, 3, 0, true));
    ASSERT_EQ(2, lm.layerCount);
    EXPECT_EQ(std::vector<int>({1, 2, 1, 1, 3}), orders(lm, 1));
    // The hydrogen moved from atom 3 to atom 0 in the new layer only.
    EXPECT_TRUE(lm.getMobilePositionOccupiedMask(3).get(0));
    EXPECT_FALSE(lm.getMobilePositionOccupiedMask(3).get(1));
    EXPECT_TRUE(lm.getMobilePositionOccupiedMask(0).get(1));
    EXPECT_FALSE(lm.getMobilePositionOccupiedMask(0).get(0));

    // Inverting layer 1 back gives layer 0, which is known: nothing is
    // added and every bit set stays within the layer count.
    EXPECT_FALSE(lm.addLayersWithInvertedPath(layers(mask, 2, {1}), path, 3, 0, false));
    EXPECT_EQ(2, lm.layerCount);
    for (int e = lm.edgeBegin(); e != lm.edgeEnd(); e = lm.edgeNext(e))
        for (int k = 0; k < 5; k++)
            EXPECT_EQ(2, lm.getBondMask(e, k).size());

    // Two sources whose inversions are equal make one layer; a path bond of
    // order 0 becomes single.
    Array<int> other;
    list(other, {2});
    EXPECT_TRUE(lm.addLayersWithInvertedPath(layers(mask, 2, {0, 1}), other, 2, 3, true));
    EXPECT_EQ(4, lm.layerCount);
    EXPECT_EQ(std::vector<int>({2, 1, 2, 1, 3}), orders(lm, 2));
    EXPECT_EQ(std::vector<int>({1, 2, 2, 1, 3}), orders(lm, 3));
    EXPECT_NE(lm.getHash(2, false), lm.getHash(3, false));
}

TEST(LayeredMoleculesTest, EqualInversionsOfTwoLayersAddOneLayer)
{
    // Layers (1, 1), (1, 2) and (1, 3) of propane's two bonds; inverting
    // both bonds of the last two gives (2, 1) twice.
    Molecule mol;
    load("CCC", mol);
    LayeredMolecules lm(mol);
    Array<int> mapping;
    list(mapping, {0, 1, 2});
    for (const char* smiles : {"CC=C", "CC#C"})
    {
        Molecule other;
        load(smiles, other);
        ASSERT_TRUE(lm.addLayerFromMolecule(other, mapping));
    }
    ASSERT_EQ(3, lm.layerCount);

    Array<int> path;
    Dbitset mask;
    EXPECT_FALSE(lm.addLayersWithInvertedPath(layers(mask, 3, {1, 2}), list(path, {0, 1}), 0, 2, true));
    ASSERT_EQ(4, lm.layerCount);
    EXPECT_EQ(std::vector<int>({2, 1}), orders(lm, 3));
    EXPECT_EQ(4, lm.getBondMask(0, 2).size());
}

TEST(LayeredMoleculesTest, LayerFromMolecule)
{
    Molecule mol;
    load("CC(C)O", mol);
    LayeredMolecules lm(mol);

    // The same atoms (the oxygen numbered 2 there) with a new bond 0-2 and
    // an aromatic bond.
    Molecule other;
    load("C1C(O)C1", other);
    other.setBondOrder(other.findEdgeIndex(1, 3), 4);
    Array<int> mapping;
    list(mapping, {0, 1, 3, 2});
    // Asking changes nothing: the bond 0-2 is not in the skeleton yet.
    EXPECT_FALSE(lm.hasLayerFromMolecule(other, mapping));
    EXPECT_EQ(1, lm.layerCount);
    EXPECT_EQ(3, lm.edgeCount());
    ASSERT_TRUE(lm.addLayerFromMolecule(other, mapping));
    ASSERT_EQ(2, lm.layerCount);
    EXPECT_TRUE(lm.hasLayerFromMolecule(other, mapping));
    ASSERT_EQ(4, lm.edgeCount());
    int added = lm.findEdgeIndex(0, 2);
    ASSERT_EQ(3, added);
    // Earlier layers hold no order for it.
    for (int k = 0; k < 5; k++)
        EXPECT_FALSE(lm.getBondMask(added, k).get(0));
    EXPECT_TRUE(lm.getBondMask(added, 1).get(1));
    int aromatic = lm.findEdgeIndex(1, 2);
    EXPECT_TRUE(lm.getBondMask(aromatic, 4).get(1));
    EXPECT_EQ(0, orders(lm, 1)[aromatic]);

    Molecule rebuilt;
    lm.constructMolecule(rebuilt, 0, false);
    EXPECT_EQ(0, rebuilt.getBondOrder(added));
    lm.constructMolecule(rebuilt, 1, false);
    EXPECT_EQ(1, rebuilt.getBondOrder(added));
    EXPECT_EQ(0, rebuilt.getBondOrder(aromatic));

    // The same layer again is refused and leaves no bit behind.
    EXPECT_FALSE(lm.addLayerFromMolecule(other, mapping));
    EXPECT_EQ(2, lm.layerCount);
    EXPECT_EQ(2, lm.getBondMask(added, 1).size());

    // Asking answers what adding would do, and changes nothing.
    Array<int> identity;
    list(identity, {0, 1, 2, 3});
    for (const char* smiles : {"CC(C)=O", "CC(C)=O", "C=C(C)O", "CC(C)O"})
    {
        SCOPED_TRACE(smiles);
        Molecule layer;
        load(smiles, layer);
        int before = lm.layerCount;
        bool present = lm.hasLayerFromMolecule(layer, identity);
        EXPECT_EQ(before, lm.layerCount);
        EXPECT_EQ(!present, lm.addLayerFromMolecule(layer, identity));
    }

    // A molecule atom beyond the mapping.
    Molecule big;
    load("CCCCC", big);
    EXPECT_NE("", errorOf([&] { lm.addLayerFromMolecule(big, mapping); }));
}

TEST(LayeredMoleculesTest, BatchAromatizationByHueckelRule)
{
    struct Case
    {
        const char* smiles;
        bool aromatic;
    };
    const Case cases[] = {
        {"C1=CC=CC=C1", true},    // six atoms of label 1
        {"C1=CNC=C1", true},      // four of label 1 and one of label 2
        {"C1CCCCC1", false},      // saturated
        {"C1=CC=CC=CC=C1", false}, // eight electrons
        {"C1=CC=CC1", false},     // a CH2 has no label
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        load(c.smiles, mol);
        LayeredMolecules lm(mol);
        EXPECT_FALSE(lm.aromatize(0, 0, AromaticityOptions(AromaticityOptions::PLAIN)));
        EXPECT_EQ(c.aromatic, lm.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));
        for (int e = lm.edgeBegin(); e != lm.edgeEnd(); e = lm.edgeNext(e))
            EXPECT_EQ(c.aromatic, lm.getBondMask(e, 4).get(0));
        EXPECT_EQ(c.aromatic, lm.getHash(0, true) != 0);
        // Nothing new to aromatize.
        EXPECT_FALSE(lm.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));
    }

    // The ring flags bonds to substituents too; the aromatic key tells the
    // aromatic forms apart from the Kekule ones.
    Molecule toluene;
    load("C1=CC=CC=C1C", toluene);
    LayeredMolecules lm(toluene);
    Array<int> path;
    Dbitset mask;
    // The other Kekule form of the ring.
    ASSERT_TRUE(lm.addLayersWithInvertedPath(layers(mask, 1, {0}), list(path, {0, 1, 2, 3, 4, 5}), 0, 0, true));
    ASSERT_TRUE(lm.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));
    int methyl = lm.findEdgeIndex(5, 6);
    EXPECT_TRUE(lm.getBondMask(methyl, 4).get(0));
    EXPECT_TRUE(lm.getBondMask(methyl, 4).get(1));
    EXPECT_NE(lm.getHash(0, false), lm.getHash(1, false));
    EXPECT_EQ(lm.getHash(0, true), lm.getHash(1, true));
}

TEST(LayeredMoleculesTest, MoleculeInterface)
{
    Molecule mol;
    load("C1CC1[NH3+]", mol);
    LayeredMolecules lm(mol);
    EXPECT_EQ(7, lm.getAtomNumber(3));
    EXPECT_EQ(1, lm.getAtomCharge(3));
    EXPECT_EQ(1, lm.getAtomAromaticity(0));
    EXPECT_EQ(0, lm.getAtomConnectivity(0));
    EXPECT_EQ(2, lm.getAtomRingBondsCount(2));
    EXPECT_TRUE(lm.possibleAtomNumberAndCharge(3, 7, 1));

    struct Case
    {
        std::function<void()> call;
        const char* error;
    };
    Array<char> text;
    const Case cases[] = {
        {[&] { lm.getBondOrder(0); }, "molecule: getBondOrder method has no sense for LayeredMolecules"},
        {[&] { lm.getAtomMinH(0); }, "molecule: getAtomTotalH method has no sense for LayeredMolecules"},
        {[&] { lm.getAtomMaxH(0); }, "molecule: getAtomTotalH method has no sense for LayeredMolecules"},
        {[&] { lm.possibleBondOrder(0, 1); }, "molecule: possibleBondOrder method has no sense for LayeredMolecules"},
        {[&] { lm.getBondTopology(0); }, "molecule: getBondTopology method is not implemented in LayeredMolecules class"},
        {[&] { lm.getBondDescription(0, text); },
         "molecule: getBondDescription method is not implemented in LayeredMolecules class"},
        {[&] { lm.neu(); }, "molecule: neu method is not implemented in LayeredMolecules class"},
        {[&] { lm.isSaturatedAtom(0); }, "molecule: isSaturatedAtom method is not implemented in LayeredMolecules class"},
        {[&] { lm.bondStereoCare(0); }, "molecule: bondStereoCare method is not implemented in LayeredMolecules class"},
        {[&] { lm.allowRGroupOnRSite(0, 1); },
         "molecule: allowRGroupOnRSite method is not implemented in LayeredMolecules class"},
        {[&] {
             QueryMolecule query;
             LayeredMolecules refused(query);
         },
         "molecule: casting to molecule is invalid"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(c.error, errorOf(c.call));
    }
}
