// Neighbourhood counters: what atoms take part, the bond-order rule of
// queries and targets, the pruning test and the search order.
#include "matching/molecule_neighbourhood_counters.h"

#include <gtest/gtest.h>

#include "matching_fixture.h"

using namespace tarvic;
using namespace tarvic::matching_test;

namespace
{

using Counters = MoleculeAtomNeighbourhoodCounters;

struct Prepared
{
    Molecule target;
    QueryMolecule query;
    Counters target_counters;
    Counters query_counters;

    Prepared(const char* query_smarts, const char* target_smiles)
    {
        loadSmarts(query_smarts, query);
        loadMolecule(target_smiles, target);
        query_counters.calculate(query);
        target_counters.calculate(target);
    }

    bool test(int q, int t, bool bond_orders = true) const
    {
        return query_counters.testSubstructure(target_counters, q, t, bond_orders);
    }
};

} // namespace

TEST(NeighbourhoodCountersTest, HydrogensAndRSitesTakeNoPart)
{
    QueryMolecule query;
    loadQuery("[H]C([*:1])(N)O", query);
    Counters counters;
    counters.calculate(query);

    EXPECT_FALSE(counters.takesPart(0)); // [H]
    EXPECT_TRUE(counters.takesPart(1));
    EXPECT_FALSE(counters.takesPart(2)); // R-site

    // The carbon sees its nitrogen and oxygen only, and is no branch point.
    const Counters::CountersPerRadius& c0 = counters.getCounters(1).byRadius[0];
    const Counters::CountersPerRadius& c1 = counters.getCounters(1).byRadius[1];
    EXPECT_EQ(1, c0.carbonCount);
    EXPECT_EQ(0, c0.branchCount);
    EXPECT_EQ(2, c0.bondOrderSum);
    EXPECT_EQ(1, c1.nitrogenCount);
    EXPECT_EQ(1, c1.oxygenCount);

    // An atom that takes no part never fails, on either side.
    Molecule target;
    loadMolecule("C", target);
    Counters target_counters;
    target_counters.calculate(target);
    EXPECT_TRUE(counters.testSubstructure(target_counters, 0, 0, true));
    EXPECT_TRUE(counters.testSubstructure(target_counters, 2, 0, true));
    EXPECT_TRUE(counters.testSubstructure(target_counters, 1, 5, true));
}

TEST(NeighbourhoodCountersTest, NitrogenNeighbourIsRequired)
{
    // The query carbon of C-N needs a nitrogen neighbour.
    Prepared chain("CN", "CCC");
    EXPECT_FALSE(chain.test(0, 1));
    Prepared branched("CN", "NC(N)C");
    EXPECT_TRUE(branched.test(0, 1));
}

TEST(NeighbourhoodCountersTest, UncertainBondOrders)
{
    // Aromatic bonds add 3 to a target atom and 1 to a query atom.
    Molecule benzene;
    loadMolecule("c1ccccc1", benzene);
    Counters target_counters;
    target_counters.calculate(benzene);
    EXPECT_EQ(6, target_counters.getCounters(0).byRadius[0].bondOrderSum);
    EXPECT_EQ(2, target_counters.getCounters(0).byRadius[0].ringBondCount);

    QueryMolecule query;
    loadSmarts("c1ccccc1", query);
    Counters query_counters;
    query_counters.calculate(query);
    EXPECT_EQ(2, query_counters.getCounters(0).byRadius[0].bondOrderSum);

    // A zero-order target bond counts as uncertain too.
    Molecule zero;
    loadMolecule("CC", zero, false);
    zero.setBondOrder(0, 0);
    Counters zero_counters;
    zero_counters.calculate(zero);
    EXPECT_EQ(3, zero_counters.getCounters(0).byRadius[0].bondOrderSum);

    // A double bond of the query needs the bond-order flag to fail on a
    // target of single bonds.
    Prepared ethene("C=C", "CC");
    EXPECT_FALSE(ethene.test(0, 0, true));
    EXPECT_TRUE(ethene.test(0, 0, false));
}

TEST(NeighbourhoodCountersTest, TargetFiguresAskedInAnyOrder)
{
    // A target's figures are worked out when first asked for: asking in
    // another order, after the pruning test, or after hydrogens were added
    // to the target (as the search does when it unfolds them), gives the
    // same figures.
    const char* targets[] = {"OC(=O)c1ccc(N)cc1Cl", "C1CC2CCC1C2", "[Na+].[O-]C(=O)C"};
    for (const char* smiles : targets)
    {
        SCOPED_TRACE(smiles);
        Molecule forward, backward;
        loadMolecule(smiles, forward);
        loadMolecule(smiles, backward);
        Counters first, second;
        first.calculate(forward);
        second.calculate(backward);
        int end = backward.vertexEnd();
        for (int i = 0; i < end; i++)
            if (backward.getAtomNumber(i) == 6)
                backward.addBond(i, backward.addAtom(1), 1);

        for (int i = forward.vertexBegin(); i != forward.vertexEnd(); i = forward.vertexNext(i))
            first.getCounters(i);
        // The pruning test works out what it compares first (no ring bonds).
        QueryMolecule query;
        loadSmarts("*", query);
        Counters query_counters;
        query_counters.calculate(query);
        for (int i = 0; i < end; i += 2)
            query_counters.testSubstructure(second, 0, i, true);
        for (int i = end - 1; i >= 0; i--)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(first.takesPart(i), second.takesPart(i));
            for (int r = 1; r >= 0; r--)
            {
                const Counters::CountersPerRadius& a = first.getCounters(i).byRadius[r];
                const Counters::CountersPerRadius& b = second.getCounters(i).byRadius[r];
                EXPECT_EQ(a.carbonCount, b.carbonCount);
                EXPECT_EQ(a.otherElementCount, b.otherElementCount);
                EXPECT_EQ(a.nitrogenCount, b.nitrogenCount);
                EXPECT_EQ(a.oxygenCount, b.oxygenCount);
                EXPECT_EQ(a.ringBondCount, b.ringBondCount);
                EXPECT_EQ(a.branchCount, b.branchCount);
                EXPECT_EQ(a.bondOrderSum, b.bondOrderSum);
            }
        }
        // An added hydrogen takes no part.
        EXPECT_FALSE(second.takesPart(end));
    }
}

TEST(NeighbourhoodCountersTest, RingBondsAreNotCompared)
{
    Prepared ring("C1CCCCC1", "CCCCCC");
    EXPECT_TRUE(ring.test(0, 2));
}

TEST(NeighbourhoodCountersTest, SearchOrder)
{
    struct Case
    {
        const char* smarts;
        std::vector<int> order;
    };
    const Case cases[] = {
        // The heteroatom first, then along the chain.
        {"CCCO", {3, 2, 1, 0}},
        // An atom of no definite element comes last while others exist.
        {"[C,N]CC", {1, 2, 0}},
        // Each connected component is placed whole before the next starts:
        // the oxygen's, then the nitrogen, then the ethane (whose two
        // carbons compare equal).
        {"CO.N.CC", {1, 0, 2, -1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smarts);
        QueryMolecule query;
        loadSmarts(c.smarts, query);
        Counters counters;
        counters.calculate(query);
        Array<int> order;
        counters.makeTranspositionForSubstructure(query, order);
        ASSERT_EQ((int)c.order.size(), order.size());
        for (int i = 0; i < order.size(); i++)
        {
            if (c.order[i] >= 0)
            {
                EXPECT_EQ(c.order[i], order[i]) << "position " << i;
            }
        }
    }

    QueryMolecule empty;
    Counters counters;
    counters.calculate(empty);
    Array<int> order;
    order.push(7);
    counters.makeTranspositionForSubstructure(empty, order);
    EXPECT_EQ(0, order.size());
}
