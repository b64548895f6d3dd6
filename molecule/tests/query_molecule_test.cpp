// Tests of QueryMolecule: getters answered from the trees, hydrogen limits,
// R-sites, stereo care, descriptions, the merge and removal hooks, and the
// base copy, removal and bond flip on a query.
#include <gtest/gtest.h>

#include <string>

#include "molecule/query_molecule.h"
#include "molecule/tests/query_builder.h"

using namespace tarvic;

using namespace tarvic::query_test;

namespace
{

// Exposes the merge hook, which the base merge normally runs.
class HookedQuery : public QueryMolecule
{
public:
    using QueryMolecule::_mergeWithSubmolecule;
    using QueryMolecule::_removeAtoms;
};

} // namespace

// A getter answers with a value only when the tree fixes it, and otherwise with a fallback; the
// possible...() methods tell what the tree still admits.
TEST(QueryMoleculeGetters, SureValuesOrFallbacks)
{
    QueryMolecule q;
    int a = q.addAtom(QAtom::und(num(6), charge(1)));
    int b = q.addAtom(QAtom::oder(num(6), num(7)));
    int c = q.addAtom(new QAtom());

    EXPECT_EQ(6, q.getAtomNumber(a));
    EXPECT_EQ(1, q.getAtomCharge(a));
    EXPECT_EQ(-1, q.getAtomIsotope(a));
    // Carbon or nitrogen is not one sure element, so the fallback is returned although both
    // numbers are possible.
    EXPECT_EQ(-1, q.getAtomNumber(b));
    EXPECT_TRUE(q.possibleAtomNumber(b, 6));
    EXPECT_TRUE(q.possibleAtomNumber(b, 7));
    EXPECT_FALSE(q.possibleAtomNumber(b, 8));
    // Charge has its own fallback, -100, because -1 is a real charge.
    EXPECT_EQ(-100, q.getAtomCharge(c));
    for (int ch = -5; ch <= 8; ch++)
        EXPECT_TRUE(q.possibleAtomCharge(c, ch));
    EXPECT_EQ(0, q.getAtomConnectivity(a));

    // These operations are refused for queries by an error, not by a fallback value that a caller
    // could take for an answer.
    EXPECT_EQ("molecule: not implemented", errorOf([&] { q.getAtomValence(a); }));
    EXPECT_EQ("molecule: not implemented", errorOf([&] { q.isSaturatedAtom(a); }));
    EXPECT_EQ("molecule: Dearomatization not implemented",
              errorOf([&] { q.dearomatize(AromaticityOptions(AromaticityOptions::PLAIN)); }));
    EXPECT_TRUE(q.isQueryMolecule());
    // The addresses are compared, as the cast must give the same object and not a copy.
    EXPECT_EQ(&q, &q.asQueryMolecule());
}

TEST(QueryMoleculeGetters, PseudoAndTemplateAtoms)
{
    QueryMolecule q;
    // The pseudo-atom term sits below an and, so the getter has to search the tree and not just
    // its root.
    int p = q.addAtom(QAtom::und(new QAtom(QM::ATOM_PSEUDO, "Pol"), charge(0)));
    int t = q.addAtom(new QAtom(QM::ATOM_TEMPLATE, "Ala"));
    EXPECT_TRUE(q.isPseudoAtom(p));
    EXPECT_STREQ("Pol", q.getPseudoAtom(p));
    EXPECT_TRUE(q.isTemplateAtom(t));
    EXPECT_STREQ("Ala", q.getTemplateAtom(t));
    EXPECT_EQ("molecule: getPseudoAtom() applied to something that is not a pseudo-atom", errorOf([&] { q.getPseudoAtom(t); }));
    EXPECT_EQ("molecule: getTemplateAtom() applied to something that is not a template atom",
              errorOf([&] { q.getTemplateAtom(p); }));
}

TEST(QueryMoleculeGetters, BondTopologyLooksAtRingsFirst)
{
    QueryMolecule q;
    for (int i = 0; i < 4; i++)
        q.addAtom(num(6));
    // The tree asks for a chain bond (2), but bonds 0-1, 1-2 and 2-0 form a triangle. The ring
    // found in the graph wins, so the topology is 1.
    int ring_bond = q.addBond(0, 1, QBond::und(new QBond(QM::BOND_ORDER, 1), new QBond(QM::BOND_TOPOLOGY, 2)));
    q.addBond(1, 2, new QBond(QM::BOND_ORDER, 1));
    q.addBond(2, 0, new QBond(QM::BOND_ORDER, 2));
    // This bond hangs outside the triangle, so its topology comes from the tree, which also says
    // nothing about the order.
    int chain_bond = q.addBond(2, 3, new QBond(QM::BOND_TOPOLOGY, 2));
    int open_bond = q.addBond(3, q.addAtom(num(8)), new QBond());

    EXPECT_EQ(1, q.getBondTopology(ring_bond));
    EXPECT_EQ(2, q.getBondTopology(chain_bond));
    EXPECT_EQ(-1, q.getBondTopology(open_bond));
    EXPECT_EQ(1, q.getBondOrder(ring_bond));
    EXPECT_EQ(-1, q.getBondOrder(chain_bond));
    // Without an order constraint no order is sure, yet each one asked for stays possible.
    EXPECT_TRUE(q.possibleBondOrder(chain_bond, 3));
}

TEST(QueryMoleculeHydrogens, MinMaxAndTotal)
{
    QueryMolecule q;
    // The lower end of the range is the minimum. As 1 to 100 is not a single count, the total is
    // -1.
    int ranged = q.addAtom(QAtom::und(num(6), new QAtom(QM::ATOM_TOTAL_H, 1, 100)));
    EXPECT_EQ(1, q.getAtomMinH(ranged));
    EXPECT_EQ(-1, q.getAtomTotalH(ranged));

    int n = q.addAtom(num(7));
    q.addBond(n, q.addAtom(num(1)), new QBond(QM::BOND_ORDER, 1));
    // Reading the minimum here stores it in the cache, which gives the next addBond() a value to
    // drop.
    EXPECT_EQ(1, q.getAtomMinH(n));
    q.addBond(n, q.addAtom(num(1)), new QBond(QM::BOND_ORDER, 1));
    // addBond dropped the cached count of n.
    EXPECT_EQ(2, q.getAtomMinH(n));
    // Neutral amine nitrogen with two single bonds: one implicit H, plus
    // two neighbours that are hydrogens; charge and radical open.
    EXPECT_GE(q.getAtomMaxH(n), 3);

    // A fixed total serves as minimum and maximum at once, so it is also the total.
    int fixed = q.addAtom(QAtom::und(num(6), new QAtom(QM::ATOM_TOTAL_H, 2)));
    EXPECT_EQ(2, q.getAtomMaxH(fixed));
    EXPECT_EQ(2, q.getAtomTotalH(fixed));

    // A neutral, non-radical carbon with no bonds: 0 to 4 hydrogens.
    int methane = q.addAtom(QAtom::und(QAtom::und(num(6), charge(0)), new QAtom(QM::ATOM_RADICAL, 0)));
    // Carbon has valence 4 and no bonds here, so 0 to 4 hydrogens fit. Minimum and maximum differ,
    // and the total is therefore unknown.
    EXPECT_EQ(0, q.getAtomMinH(methane));
    EXPECT_EQ(4, q.getAtomMaxH(methane));
    EXPECT_EQ(-1, q.getAtomTotalH(methane));
    EXPECT_EQ(4, q.getAtomMaxExteralConnectivity(methane));
    // An atom of any element has no known valence to limit its hydrogens, hence -1.
    EXPECT_EQ(-1, q.getAtomMaxH(q.addAtom(new QAtom())));
}

TEST(QueryMoleculeRSites, AllowRGroups)
{
    QueryMolecule q;
    // Starts with an empty mask. Allowing R-group 3 sets bit 2, which gives 4.
    int plain = q.addAtom(new QAtom(QM::ATOM_RSITE, 0));
    // The R-site term is one part of an and-tree, so the new bit must be added to that part: 1 for
    // R-group 1 and 2 for R-group 2 make 3.
    int anded = q.addAtom(QAtom::und(new QAtom(QM::ATOM_RSITE, 1), new QAtom(QM::HIGHLIGHTING, 0)));
    int carbon = q.addAtom(num(6));

    q.allowRGroupOnRSite(plain, 3);
    EXPECT_TRUE(q.isRSite(plain));
    EXPECT_EQ(4u, q.getRSiteBits(plain));
    q.allowRGroupOnRSite(anded, 2);
    EXPECT_EQ(3u, q.getRSiteBits(anded));

    // R-groups are numbered from 1 and each has one bit in the mask, so 0 and 33 have no bit and
    // are refused.
    EXPECT_EQ("molecule: allowRGroupOnRSite(): rgroup number 33 is invalid", errorOf([&] { q.allowRGroupOnRSite(plain, 33); }));
    EXPECT_EQ("molecule: allowRGroupOnRSite(): rgroup number 0 is invalid", errorOf([&] { q.allowRGroupOnRSite(plain, 0); }));
    EXPECT_EQ("molecule: allowRGroupOnRSite(): atom #2 does not seem to be an r-site",
              errorOf([&] { q.allowRGroupOnRSite(carbon, 1); }));
    EXPECT_EQ("molecule: getRSiteBits(): atom #2 is not an r-site", errorOf([&] { q.getRSiteBits(carbon); }));
    EXPECT_FALSE(q.isRSite(carbon));
}

TEST(QueryMoleculeStereoCare, FlagNeedsCisTransBond)
{
    QueryMolecule q;
    q.addAtom(num(6));
    q.addAtom(num(6));
    int b = q.addBond(0, 1, new QBond(QM::BOND_ORDER, 2));
    EXPECT_FALSE(q.bondStereoCare(b));
    // The query has no bond 7; clearing and reading its flag must still work and give false.
    q.setBondStereoCare(7, false);
    EXPECT_FALSE(q.bondStereoCare(7));
    // Setting the flag succeeds, and the check comes only on reading: this bond was never made a
    // cis-trans bond, so bondStereoCare() throws.
    q.setBondStereoCare(b, true);
    EXPECT_EQ("molecule: bond #0 has stereo-care flag, but is not cis-trans bond", errorOf([&] { q.bondStereoCare(b); }));
}

TEST(QueryMoleculeDescriptions, AtomsAndBonds)
{
    struct AtomCase
    {
        QAtom* tree;
        const char* expected;
    };
    // Parts of an and are joined by ";" and parts of an or by ",", with brackets round a nested
    // group, while "!" negates. So and(C, or(+1, -1)) reads "[C;(+1,-1)]".
    AtomCase atoms[] = {
        {QAtom::und(num(6), QAtom::oder(charge(1), charge(-1))), "[C;(+1,-1)]"},
        {QAtom::nicht(num(7)), "[!N]"},
        {new QAtom(), "[*]"},
        {QAtom::und(new QAtom(QM::ATOM_TOTAL_H, 1), new QAtom(QM::ATOM_AROMATICITY, 1)), "[H1;a]"},
        {QAtom::oder(new QAtom(QM::ATOM_RING_BONDS, 2), new QAtom(QM::ATOM_ISOTOPE, 13)), "[rb2,i13]"},
    };
    for (AtomCase& c : atoms)
    {
        SCOPED_TRACE(c.expected);
        QueryMolecule q;
        int a = q.addAtom(c.tree);
        Array<char> text;
        q.getAtomDescription(a, text);
        EXPECT_STREQ(c.expected, text.ptr());
    }

    QueryMolecule q;
    int r = q.addAtom(new QAtom(QM::ATOM_RSITE, 1));
    Array<char> text;
    // The number in the text is the value of the constraint type, so renumbering the types changes
    // the expected message. The same goes for type 28 in the bond cases below.
    EXPECT_EQ("molecule: Unrecognized constraint type 6", errorOf([&] { q.getAtomDescription(r, text); }));

    QueryMolecule* sub = new QueryMolecule();
    sub->addAtom(num(8));
    // The SMARTS text is set by hand, as the fragment is built directly and not loaded from a
    // string.
    sub->fragment_smarts.readString("O", false);
    int f = q.addAtom(new QAtom(QM::ATOM_FRAGMENT, sub));
    q.getAtomDescription(f, text);
    EXPECT_STREQ("[$(O)]", text.ptr());

    struct BondCase
    {
        QBond* tree;
        const char* expected;
    };
    // Bond trees print differently from atom trees: " | " and " & " join the parts, and an empty
    // tree is "~".
    BondCase bonds[] = {
        {QBond::oder(new QBond(QM::BOND_ORDER, 1), new QBond(QM::BOND_ORDER, 2)), "(order = 1 | order = 2)"},
        {new QBond(), "~"},
        {QBond::und(QBond::nicht(new QBond(QM::BOND_TOPOLOGY, 1)), new QBond(QM::HIGHLIGHTING, 1)),
         "(!(ring) & <constraint of type 28>)"},
    };
    for (BondCase& c : bonds)
    {
        SCOPED_TRACE(c.expected);
        QueryMolecule bq;
        bq.addAtom(new QAtom());
        bq.addAtom(new QAtom());
        int b = bq.addBond(0, 1, c.tree);
        Array<char> btext;
        bq.getBondDescription(b, btext);
        EXPECT_STREQ(c.expected, btext.ptr());
    }
}

TEST(QueryMoleculeTrees, ReleaseResetAndOptimize)
{
    QueryMolecule q;
    int a = q.addAtom(num(6));
    int revision = q.getEditRevision();
    // Releasing takes the tree out of the query, so the smart pointer owns it until release()
    // hands it to the new and-tree. Atom a must get a tree again before its getters are used.
    AutoPtr<QAtom> tree(q.releaseAtom(a));
    EXPECT_GT(q.getEditRevision(), revision);
    q.resetAtom(a, QAtom::und(tree.release(), charge(-1)));
    EXPECT_EQ(-1, q.getAtomCharge(a));

    QueryMolecule* sub = new QueryMolecule();
    sub->addAtom(num(9));
    int f = q.addAtom(new QAtom(QM::ATOM_FRAGMENT, sub));
    // A fragment of one atom says no more than that atom, so optimize() puts the atom's own
    // constraint in place of the fragment.
    q.optimize();
    EXPECT_EQ(QM::ATOM_NUMBER, q.getAtom(f).type);
    EXPECT_EQ(9, q.getAtomNumber(f));
}

TEST(QueryMoleculeMerge, HookCopiesTreesAndData)
{
    QueryMolecule source;
    source.addAtom(num(6));
    source.addAtom(num(7));
    source.addAtom(num(8));
    source.addBond(0, 1, new QBond(QM::BOND_ORDER, 1));
    int b12 = source.addBond(1, 2, new QBond(QM::BOND_ORDER, 2));
    // Marks the N=O bond, the only one whose two ends are both merged below.
    source.aromaticity.setCanBeAromatic(b12, true);
    source.atom_components.expandFill(3, 0);
    source.atom_components[1] = 5;
    // Of the two fixed atoms only atom 2 has an image, so exactly one entry, index 1, may reach
    // the target.
    source.fixed_atoms_3d.push(2);
    source.fixed_atoms_3d.push(0);

    HookedQuery target;
    // The images of source atoms 1 and 2, their trees still to come.
    target.addAtom(nullptr);
    target.addAtom(nullptr);
    target.addBond(0, 1, nullptr);

    Array<int> vertices;
    vertices.push(1);
    vertices.push(2);
    // Indexed by source atom: atom 0 is left out, and atoms 1 and 2 become 0 and 1.
    Array<int> mapping;
    mapping.push(-1);
    mapping.push(0);
    mapping.push(1);

    Array<int> bad_edges;
    // Bond 0 ends at atom 0, which maps to -1, so an explicit edge list that names it breaks a
    // precondition of the hook.
    bad_edges.push(0);
    EXPECT_EQ("molecule: _mergeWithSubmolecule: internal",
              errorOf([&] { target._mergeWithSubmolecule(source, vertices, &bad_edges, mapping, 0); }));

    // A new target, so that nothing from the failed call can affect the checks.
    HookedQuery target2;
    target2.addAtom(nullptr);
    target2.addAtom(nullptr);
    target2.addBond(0, 1, nullptr);
    // Without an edge list the hook takes the source bonds whose ends are both mapped. Bond 0 is
    // passed over without an error, and bond 1 lands on target bond 0.
    target2._mergeWithSubmolecule(source, vertices, nullptr, mapping, 0);
    EXPECT_EQ(7, target2.getAtomNumber(0));
    EXPECT_EQ(8, target2.getAtomNumber(1));
    EXPECT_EQ(2, target2.getBondOrder(0));
    EXPECT_TRUE(target2.aromaticity.canBeAromatic(0));
    ASSERT_EQ(1, target2.fixed_atoms_3d.size());
    EXPECT_EQ(1, target2.fixed_atoms_3d[0]);
    ASSERT_GE(target2.atom_components.size(), 1);
    // The component number moves with its atom, from source index 1 to target index 0.
    EXPECT_EQ(5, target2.atom_components[0]);

    HookedQuery target3;
    target3.addAtom(nullptr);
    target3.addAtom(nullptr);
    target3.addBond(0, 1, nullptr);
    // Each flag holds back one kind of data, so the aromatic flag, the components and the fixed
    // atoms must stay unset.
    target3._mergeWithSubmolecule(source, vertices, nullptr, mapping,
                                  MERGE_NO_COMPONENTS | MERGE_NO_AROMATICITY | MERGE_NO_FIXED_ATOMS);
    EXPECT_EQ(0, target3.atom_components.size());
    EXPECT_FALSE(target3.aromaticity.canBeAromatic(0));
    EXPECT_EQ(0, target3.fixed_atoms_3d.size());
}

TEST(QueryMoleculeRemoval, HookDropsTreesPointsAndFeatures)
{
    HookedQuery q;
    for (int i = 0; i < 5; i++)
        q.addAtom(num(6));
    for (int i = 0; i < 4; i++)
        q.addBond(i, i + 1, order(1));
    q.addAttachmentPoint(1, 2);
    // Creates one point feature for each of the five atoms, with ids equal to the atom indices.
    q.constraints_3d.init();

    Array<int> removed;
    removed.push(2);
    // Removed atoms map to -1 and the others to themselves, as removal does not renumber atoms.
    const int mapping[] = {0, 1, -1, 3, 4};
    q._removeAtoms(removed, mapping);

    // The only attachment point sat on atom 2.
    EXPECT_EQ(0, q.attachmentPointCount());
    EXPECT_EQ(4, q.constraints_3d.end());
    // The points close up while the atoms do not: ids 0, 1, 2, 3 now stand for atoms 0, 1, 3, 4,
    // so point 2 names atom 3.
    EXPECT_EQ(3, static_cast<const Molecule3dConstraints::PointByAtom&>(q.constraints_3d.at(2)).atom);
    EXPECT_EQ(6, q.getAtomNumber(3));
}

// The same checks run through the base operations callers use, which wrap
// the hooks in the graph copy, the attachment cleanup and the vertex removal.
namespace
{

using M3C = Molecule3dConstraints;

// A chain of five carbons 0-1-2-3-4.
class QueryEditTest : public ::testing::Test
{
protected:
    // Bond i joins atoms i and i + 1, and the tests below address bonds by that index.
    void SetUp() override
    {
        for (int i = 0; i < 5; i++)
            q.addAtom(num(6));
        for (int i = 0; i < 4; i++)
            q.addBond(i, i + 1, order(1));
    }

    // The arguments are feature ids, not atom indices. The two agree only right after init() on a
    // molecule without gaps. The caller hands the new object over to the constraints.
    M3C::DistanceByPoints* distance(int p1, int p2)
    {
        M3C::DistanceByPoints* d = new M3C::DistanceByPoints();
        d->point1_id = p1;
        d->point2_id = p2;
        return d;
    }

    QueryMolecule q;
};

} // namespace

TEST_F(QueryEditTest, EdgeSubmoleculeCopiesOnlyListedBonds)
{
    // Bond 2 joins atoms 2 and 3. Its order and flag differ from those of the other bonds, so a
    // copy of the wrong bond would show.
    q.resetBond(2, order(2));
    q.aromaticity.setCanBeAromatic(2, true);
    q.constraints_3d.init();
    q.constraints_3d.add(distance(1, 3));

    Array<int> vertices, edges, mapping;
    for (int v : {1, 2, 3})
        vertices.push(v);
    // Bond 1 also has both ends among the listed atoms, but it is not named and so must not be
    // copied.
    edges.push(2);

    QueryMolecule target;
    target.makeEdgeSubmolecule(q, vertices, edges, &mapping, 0);
    ASSERT_EQ(3, target.vertexCount());
    ASSERT_EQ(1, target.edgeCount());
    // The mapping leads from source to target indices: atoms 1, 2, 3 become 0, 1, 2.
    int bond = target.findEdgeIndex(mapping[2], mapping[3]);
    ASSERT_NE(-1, bond);
    EXPECT_EQ(2, target.getBondOrder(bond));
    EXPECT_TRUE(target.aromaticity.canBeAromatic(bond));
    EXPECT_EQ(-1, target.findEdgeIndex(mapping[1], mapping[2]));

    // The points of atoms 1..3, then the distance between the first and last.
    ASSERT_EQ(4, target.constraints_3d.end());
    const M3C::DistanceByPoints& d = static_cast<const M3C::DistanceByPoints&>(target.constraints_3d.at(3));
    // The distance joined points 1 and 3 of the source, and both ids must be translated to the
    // copied points 0 and 2.
    EXPECT_EQ(0, d.point1_id);
    EXPECT_EQ(2, d.point2_id);

    // Bond 3 joins atoms 3 and 4, and atom 4 is not listed: the graph copy
    // refuses it before the query's own merge step sees it.
    edges.push(3);
    EXPECT_EQ("graph: _mergeWithSubgraph: edge 3 maps to (2, -1)",
              errorOf([&] { target.makeEdgeSubmolecule(q, vertices, edges, &mapping, 0); }));
}

TEST_F(QueryEditTest, RemoveAtomsDropsPointsAndFeatures)
{
    q.addAttachmentPoint(1, 2);
    M3C& c = q.constraints_3d;
    c.init();
    c.add(distance(2, 4)); // 5: names the removed atom's point
    c.add(distance(1, 4)); // 6: survives as feature 5, between points 1 and 3
    M3C::ExclusionSphere* sphere = new M3C::ExclusionSphere();
    // The centre is a point id, here that of atom 0, while allowed_atoms holds atom indices.
    // Removal has to update the two in different ways.
    sphere->center_id = 0;
    for (int a : {1, 2, 4})
        sphere->allowed_atoms.push(a);
    c.add(sphere); // 7: survives as feature 6 without atom 2

    q.removeAtom(2);

    // The only attachment point sat on atom 2.
    EXPECT_EQ(0, q.attachmentPointCount());
    EXPECT_EQ(4, q.vertexCount());
    // Atom 2 took its bonds to atoms 1 and 3 with it, so two of the four are left.
    EXPECT_EQ(2, q.edgeCount());
    EXPECT_EQ(6, q.getAtomNumber(3));
    EXPECT_EQ(1, q.getBondOrder(q.findEdgeIndex(3, 4)));

    // Atoms keep their indices; the features renumber without the dropped ones.
    ASSERT_EQ(6, c.end());
    const int point_atoms[] = {0, 1, 3, 4};
    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        // The type is asserted before the cast, because a static_cast to the wrong feature class
        // would be undefined behaviour.
        ASSERT_EQ(M3C::POINT_ATOM, c.at(i).type);
        EXPECT_EQ(point_atoms[i], static_cast<const M3C::PointByAtom&>(c.at(i)).atom);
    }
    ASSERT_EQ(M3C::DISTANCE_2POINTS, c.at(4).type);
    const M3C::DistanceByPoints& d = static_cast<const M3C::DistanceByPoints&>(c.at(4));
    EXPECT_EQ(1, d.point1_id);
    // The point of atom 4 had id 4 and moved down to 3 when the point of atom 2 was dropped; the
    // distance must follow it.
    EXPECT_EQ(3, d.point2_id);
    ASSERT_EQ(M3C::EXCLUSION_SPHERE, c.at(5).type);
    const M3C::ExclusionSphere& s = static_cast<const M3C::ExclusionSphere&>(c.at(5));
    ASSERT_EQ(2, s.allowed_atoms.size());
    // These are atom indices, so 4 stays 4 even though the point ids have shifted.
    EXPECT_EQ(1, s.allowed_atoms[0]);
    EXPECT_EQ(4, s.allowed_atoms[1]);
}

TEST_F(QueryEditTest, RemoveAtomsKeepsPointsOnOtherAtoms)
{
    q.addAttachmentPoint(1, 2);
    q.addAttachmentPoint(1, 4);
    q.removeAtom(2);
    ASSERT_EQ(1, q.attachmentPointCount());
    // Both points belong to order 1. The one on atom 4 moves up from position 1 to position 0, and
    // asking past the last one gives -1.
    EXPECT_EQ(4, q.getAttachmentPoint(1, 0));
    EXPECT_EQ(-1, q.getAttachmentPoint(1, 1));
}

TEST_F(QueryEditTest, FlipBondCarriesTreeAndFlags)
{
    int h = q.addAtom(num(1));
    q.addBond(h, 0, order(1));
    q.resetBond(1, order(2));
    q.aromaticity.setCanBeAromatic(1, true);
    // This read puts the count of atom 0 in the cache before the flips, so a stale value would
    // show up at the end.
    EXPECT_EQ(1, q.getAtomMinH(0));

    // Bond 1-2 moves to 1-4: the same tree and flag, the old bond gone.
    q.flipBond(1, 2, 4);
    EXPECT_EQ(-1, q.findEdgeIndex(1, 2));
    // The bond is looked up again by its ends, because flipping may give it another index. The
    // tree and the flag must arrive under whatever index it now has.
    int flipped = q.findEdgeIndex(1, 4);
    ASSERT_NE(-1, flipped);
    EXPECT_EQ(2, q.getBondOrder(flipped));
    EXPECT_TRUE(q.aromaticity.canBeAromatic(flipped));

    // The hydrogen moves from atom 0 to atom 4: both atoms' counts follow.
    q.flipBond(h, 0, 4);
    EXPECT_EQ(-1, q.findEdgeIndex(h, 0));
    EXPECT_NE(-1, q.findEdgeIndex(h, 4));
    // Atom 0 has lost its only hydrogen neighbour, so the count read earlier as 1 must now be 0,
    // and atom 4 gains it.
    EXPECT_EQ(0, q.getAtomMinH(0));
    EXPECT_EQ(1, q.getAtomMinH(4));
}
