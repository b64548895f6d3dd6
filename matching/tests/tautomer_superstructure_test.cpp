#include "matching/tautomer_superstructure.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "formats/smiles_loader.h"
#include "io/scanner.h"

using namespace tarvic;

namespace
{

void load(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

// The added bonds as (lower end, higher end) in bond order.
std::vector<std::pair<int, int>> addedBonds(TautomerSuperStructure& tss)
{
    std::vector<std::pair<int, int>> result;
    for (int e = tss.edgeBegin(); e != tss.edgeEnd(); e = tss.edgeNext(e))
        if (tss.isZeroedBond(e))
        {
            const Edge& edge = tss.getEdge(e);
            result.emplace_back(std::min(edge.beg, edge.end), std::max(edge.beg, edge.end));
        }
    return result;
}

Array<int>& list(Array<int>& array, std::initializer_list<int> values)
{
    array.clear();
    for (int v : values)
        array.push(v);
    return array;
}

} // namespace

TEST(TautomerSuperStructureTest, AddsBondsBetweenCarbonAndHeteroatomFourOrFiveBondsAway)
{
    struct Case
    {
        const char* smiles;
        std::vector<std::pair<int, int>> added;
    };
    const Case cases[] = {
        // The carbonyl carbon (1) and the amino nitrogen, 4 chain bonds away.
        {"CC(=O)CCCN", {{1, 6}}},
        {"CC(=O)CCCCN", {{1, 7}}},
        // 3 and 6 bonds away.
        {"CC(=O)CCN", {}},
        {"CC(=O)CCCCCN", {}},
        // The carbonyl oxygen carries a double bond: no heteroatom.
        {"CC(=O)CCC=O", {}},
        // Through three ring bonds.
        {"O=C1CCC(N)CC1", {}},
        // Through a triple bond, or two double bonds outside rings; one
        // double bond is allowed.
        {"CC(=O)C#CCN", {}},
        {"CC(=O)C=CC=CN", {}},
        {"CC(=O)C=CCCN", {{1, 7}}},
        // A carbon between two heteroatoms is no candidate.
        {"NC(=O)CCCN", {}},
        // No heteroatom or no candidate carbon.
        {"CCCCCC", {}},
        {"OCCCCO", {}},
        // Two nitrogens 4 bonds from one carbonyl carbon, in atom order.
        {"NCCCC(=O)CCCN", {{0, 4}, {4, 9}}},
        // Carbons in list order, then heteroatoms in list order.
        {"CC(=O)CCCN.CC(=O)CCCO", {{1, 6}, {8, 13}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        load(c.smiles, mol);
        TautomerSuperStructure tss(mol);
        EXPECT_EQ(c.added, addedBonds(tss));
        EXPECT_EQ(mol.edgeCount() + (int)c.added.size(), tss.edgeCount());
        // The added bonds follow every copied one.
        for (int e = 0; e < mol.edgeEnd(); e++)
            EXPECT_FALSE(tss.isZeroedBond(e));
    }
}

TEST(TautomerSuperStructureTest, AddedBondHasNoOrderAndChangesNoAtomProperty)
{
    Molecule mol;
    load("CC(=O)CCCN", mol);
    TautomerSuperStructure tss(mol);
    ASSERT_EQ(7, tss.edgeCount());
    int added = 6;
    ASSERT_TRUE(tss.isZeroedBond(added));

    EXPECT_EQ(-1, tss.getBondOrder(added));
    EXPECT_EQ(-1, tss.getBondTopology(added));
    for (int order = -1; order <= 4; order++)
    {
        SCOPED_TRACE(order);
        EXPECT_EQ(order == 0 || order == 1, tss.possibleBondOrder(added, order));
    }
    // Copied bonds answer as in the molecule, and the added bond closes no
    // ring among them.
    for (int e = 0; e < 6; e++)
    {
        EXPECT_EQ(mol.getBondOrder(e), tss.getBondOrder(e));
        EXPECT_EQ(2, tss.getBondTopology(e));
        EXPECT_TRUE(tss.possibleBondOrder(e, mol.getBondOrder(e)));
    }

    // Both ends, and every other atom, with fresh caches too.
    Molecule fresh;
    load("CC(=O)CCCN", fresh);
    for (int pass = 0; pass < 2; pass++)
    {
        if (pass == 1)
            tss.invalidateHCounters();
        for (int a = 0; a < tss.vertexEnd(); a++)
        {
            SCOPED_TRACE(a);
            EXPECT_EQ(fresh.getAtomAromaticity(a), tss.getAtomAromaticity(a));
            EXPECT_EQ(fresh.getAtomConnectivity(a), tss.getAtomConnectivity(a));
            EXPECT_EQ(fresh.calcAtomConnectivity_noImplH(a), tss.calcAtomConnectivity_noImplH(a));
            EXPECT_EQ(fresh.getAtomValence(a), tss.getAtomValence(a));
            EXPECT_EQ(fresh.getImplicitH(a), tss.getImplicitH(a));
            EXPECT_EQ(fresh.getAtomTotalH(a), tss.getAtomTotalH(a));
            EXPECT_EQ(fresh.getAtomRadical(a), tss.getAtomRadical(a));
        }
    }
}

TEST(TautomerSuperStructureTest, TotalHydrogensOfSpecialAtomsAreZero)
{
    Molecule mol;
    load("[*]CC(=O)CCC[NH2]", mol);
    mol.setPseudoAtom(0, "Pol");
    TautomerSuperStructure tss(mol);
    EXPECT_EQ(0, tss.getAtomTotalH(0));
    EXPECT_EQ(2, tss.getAtomTotalH(7));
    EXPECT_EQ(1u, addedBonds(tss).size());
}

TEST(TautomerSuperStructureTest, SubgraphTypeCountsAddedBondsPerAtom)
{
    // Bonds 0-7 are copied; 8 is 4-0 and 9 is 4-9, both at atom 4.
    Molecule mol;
    load("NCCCC(=O)CCCN.CC(=O)CCCN", mol);
    TautomerSuperStructure tss(mol);
    ASSERT_EQ((std::vector<std::pair<int, int>>{{0, 4}, {4, 9}, {11, 16}}), addedBonds(tss));
    int a = tss.findEdgeIndex(0, 4), b = tss.findEdgeIndex(4, 9), c = tss.findEdgeIndex(11, 16);

    Array<int> vertices, edges;
    struct Case
    {
        std::vector<int> edges;
        int type;
    };
    const Case cases[] = {
        {{}, 2},
        {{0, 1, 2}, 2},
        {{a}, 1},
        {{0, 1, 2, 3, a}, 1},
        {{a, b}, 0},
        {{0, a, 1, b}, 0},
        {{a, c}, 1},
        {{b, c}, 1},
    };
    for (const Case& k : cases)
    {
        edges.clear();
        for (int e : k.edges)
            edges.push(e);
        SCOPED_TRACE(::testing::PrintToString(k.edges));
        EXPECT_EQ(k.type, tss.getSubgraphType(vertices, edges));
    }
    // The per-atom counts start from zero at every call.
    EXPECT_EQ(1, tss.getSubgraphType(vertices, list(edges, {a})));
    EXPECT_EQ(1, tss.getSubgraphType(vertices, list(edges, {b})));
}

TEST(TautomerSuperStructureTest, ClearIsRefused)
{
    Molecule mol;
    load("CC(=O)CCCN", mol);
    TautomerSuperStructure tss(mol);
    try
    {
        tss.clear();
        FAIL() << "clear() passed";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ("clear(): not supported", e.message());
    }
    EXPECT_EQ(7, tss.vertexCount());
}

TEST(TautomerSuperStructureTest, MappingsJoinMoleculeAndCopy)
{
    Molecule mol;
    load("CC(=O)CCCN", mol);
    {
        TautomerSuperStructure tss(mol);
        for (int a = 0; a < 7; a++)
        {
            EXPECT_EQ(a, tss.getMapping()[a]);
            EXPECT_EQ(a, tss.getInvMapping()[a]);
        }
    }

    // A removed atom leaves a gap in the molecule's numbering; the copy
    // numbers its atoms without gaps.
    Molecule gapped;
    load("SCC(=O)CCCN", gapped);
    gapped.removeAtom(0);
    TautomerSuperStructure tss(gapped);
    ASSERT_EQ(7, tss.vertexCount());
    for (int a = 1; a < 8; a++)
    {
        EXPECT_EQ(a - 1, tss.getMapping()[a]);
        EXPECT_EQ(a, tss.getInvMapping()[a - 1]);
        EXPECT_EQ(gapped.getAtomNumber(a), tss.getAtomNumber(a - 1));
    }
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 6}}), addedBonds(tss));
}

TEST(TautomerSuperStructureTest, AromaticHeteroatomAccepts)
{
    // The pyrrole nitrogen lies 4 bonds from the carbonyl carbon, the last
    // of them in the ring.
    Molecule mol;
    load("CC(=O)CCc1ccc[nH]1", mol);
    TautomerSuperStructure tss(mol);
    int n = 9;
    ASSERT_EQ(7, mol.getAtomNumber(n));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, n}}), addedBonds(tss));
}
