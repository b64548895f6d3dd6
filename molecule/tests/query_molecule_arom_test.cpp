/*
 * Checks when a query ring counts as possibly aromatic and when as surely aromatic. Small builders
 * assemble rings and hand them to QueryMolecule::aromatize, whose flags, bond orders and return
 * value are read back, or to a probe subclass that exposes the pi electron range of an atom and
 * the test of one cycle. A probe needs precalculatePiLabels() before its cycle test, which works
 * from those ranges. The last tests place the structure in an R-group fragment and check that the
 * fragment keeps its atom and bond counts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"
#include "molecule/tests/query_builder.h"

namespace tarvic
{
namespace
{
    using namespace query_test;

    // Exposes the ranges and the cycle test of a query aromatizer.
    class RangeProbe : public QueryMoleculeAromatizer
    {
    public:
        // The mode has to be set before precalculatePiLabels(), because the same atom can get
        // another range in another mode: C1 of extended pyridone is (1, 1) in exact mode and (0,
        // 1) in fuzzy mode.
        RangeProbe(QueryMolecule& query, AromaticityOptions::Method method, int mode)
            : QueryMoleculeAromatizer(query, AromaticityOptions(method))
        {
            setMode(mode);
        }
        std::pair<int, int> range(int atom) const
        {
            // Copied into a plain pair so that EXPECT_EQ can compare it with the table; (-1, -1)
            // is the pair of an atom that has no range.
            return {_pi_ranges[atom].low, _pi_ranges[atom].high};
        }
        // Replaces a computed range, so a test calls it after precalculatePiLabels() and before
        // cycleAromatic().
        void setRange(int atom, int low, int high)
        {
            _pi_ranges[atom] = PiValue(low, high);
        }
        bool cycleAromatic(const std::vector<int>& cycle)
        {
            // The cycle lists each atom once, in ring order, without repeating the first atom at
            // the end.
            return _isCycleAromatic(cycle.data(), (int)cycle.size());
        }
    };

    // A ring of the given atom trees; bond k joins atom k and atom k + 1
    // (the last closes back to atom 0) with the tree bonds[k].
    void buildRing(QueryMolecule& q, std::vector<QAtom*> atoms, std::vector<QBond*> bonds)
    {
        // The query must be empty on entry: bonds name atoms by their position in the vector,
        // which equals the atom index only when numbering starts at 0. There must be one bond tree
        // for each atom. The trees are passed on to the query and not freed here, so no tree may
        // be used twice.
        int n = (int)atoms.size();
        for (QAtom* atom : atoms)
            q.addAtom(atom);
        for (int k = 0; k < n; k++)
            q.addBond(k, (k + 1) % n, bonds[k]);
    }

    // Makes a separate tree for each atom, so a caller can swap one without touching the rest. The
    // caller has to pass the trees on or delete them.
    std::vector<QAtom*> carbons(int n)
    {
        std::vector<QAtom*> atoms;
        for (int i = 0; i < n; i++)
            atoms.push_back(num(6));
        return atoms;
    }

    // Kekule benzene; bond 1 may be replaced by another tree.
    void buildBenzene(QueryMolecule& q, QBond* bond1 = nullptr)
    {
        // Double bonds sit at the even positions, so bond 1 is the single bond between atoms 1 and
        // 2. A replacement tree therefore affects the ranges of these two atoms.
        buildRing(q, carbons(6), {order(2), bond1 != nullptr ? bond1 : order(1), order(2), order(1), order(2), order(1)});
    }

    // Pyridone-like ring: N0(H)-C1(=O6)-C2=C3-C4=C5-N0.
    void buildPyridone(QueryMolecule& q)
    {
        buildRing(q, {num(7), num(6), num(6), num(6), num(6), num(6)}, {order(1), order(1), order(2), order(1), order(2), order(1)});
        // The ring takes indices 0 to 5, so the oxygen is atom 6 and its bond comes after the six
        // ring bonds. Code that walks the ring as atoms 0 to 5 depends on this order.
        int o = q.addAtom(num(8));
        q.addBond(1, o, order(2));
    }

    // R-site in place of the CH2 of cyclopentadiene: R0-C1=C2-C3=C4-R0.
    void buildRSiteRing(QueryMolecule& q)
    {
        std::vector<QAtom*> atoms = carbons(5);
        // The vector holds raw pointers, so the carbon tree must be freed before its slot is
        // reused.
        delete atoms[0];
        // The value is a bit mask of allowed R-groups, in which bit 0 stands for R-group 1.
        atoms[0] = new QAtom(QM::ATOM_RSITE, 1);
        buildRing(q, atoms, {order(1), order(2), order(1), order(2), order(1)});
    }

    // Both expectations hold for the whole ring at once: a case cannot describe a ring in which
    // only some of the bonds are flagged or rewritten.
    struct QueryCase
    {
        const char* name;
        std::function<void(QueryMolecule&)> build;
        AromaticityOptions::Method method;
        bool flagged;   // every ring bond can be aromatic
        bool rewritten; // every ring bond is now of order 4
    };

    // A ring that may be aromatic for some matches only gets flags, while a ring that is aromatic
    // for every match also has its orders replaced by 4. Pyridone shows the gap: in extended fuzzy
    // mode its ring sums to 2 + (0 to 1) + 4, that is 6 to 7, which holds 6, but in exact mode it
    // sums to 7. It is flagged and not rewritten.
    TEST(QueryMoleculeAromatizer, FuzzyFlagsAndExactRewriting)
    {
        const AromaticityOptions::Method P = AromaticityOptions::PLAIN;
        const AromaticityOptions::Method X = AromaticityOptions::EXTENDED;
        const QueryCase cases[] = {
            {"Kekule benzene of definite atoms", [](QueryMolecule& q) { buildBenzene(q); }, P, true, true},
            {"ring of any-order bonds", [](QueryMolecule& q) { buildRing(q, carbons(6), {new QBond(), new QBond(), new QBond(), new QBond(), new QBond(), new QBond()}); }, P,
             true, false},
            {"one bond single or double", [](QueryMolecule& q) { buildBenzene(q, QBond::oder(order(1), order(2))); }, P, true,
             false},
            {"ring atom of any element",
             [](QueryMolecule& q) {
                 std::vector<QAtom*> atoms = carbons(5);
                 // The replaced carbon never reaches the query, so it has to be freed here.
                 delete atoms[0];
                 atoms[0] = new QAtom();
                 buildRing(q, atoms, {order(1), order(2), order(1), order(2), order(1)});
             },
             P, true, false},
            {"R-site of degree 2 on a ring", buildRSiteRing, P, true, false},
            {"pyridone, plain", buildPyridone, P, false, false},
            {"pyridone, extended", buildPyridone, X, true, false},
            {"cyclopentadiene", [](QueryMolecule& q) { buildRing(q, carbons(5), {order(1), order(2), order(1), order(2), order(1)}); },
             P, false, false},
        };
        for (const QueryCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            QueryMolecule q;
            c.build(q);
            int ring_atoms = 0;
            // Ring atoms were added first, so counting stops at the first atom outside the ring,
            // such as atom 6 of pyridone, or at the end of the molecule.
            while (ring_atoms < q.vertexEnd() && q.vertexInRing(ring_atoms))
                ring_atoms++;
            int revision = q.getEditRevision();

            bool result = q.aromatize(AromaticityOptions(c.method));

            // The revision must grow in each case, including cyclopentadiene, where no bond is
            // flagged or rewritten.
            EXPECT_GT(q.getEditRevision(), revision);
            bool any_open = false;
            for (int k = 0; k < ring_atoms; k++)
            {
                SCOPED_TRACE(k);
                // The modulo gives the closing bond: in a six-ring k = 5 looks up the bond between
                // atoms 5 and 0.
                int bond = q.findEdgeIndex(k, (k + 1) % ring_atoms);
                EXPECT_EQ(c.flagged, q.aromaticity.canBeAromatic(bond));
                // getBondOrder() answers 4 only when the tree fixes that order. A bond of any
                // order is therefore not rewritten, although order 4 is possible for it.
                if (c.rewritten)
                    EXPECT_EQ(4, q.getBondOrder(bond));
                else
                    EXPECT_NE(4, q.getBondOrder(bond));
                if (q.possibleBondOrder(bond, 4))
                    any_open = true;
            }
            // The call reports true when a ring bond is flagged or when its tree admits order 4.
            // Plain pyridone and cyclopentadiene have neither, so they must return false.
            EXPECT_EQ(c.flagged || any_open, result);
        }
    }

    TEST(QueryMoleculeAromatizer, RewrittenBondKeepsItsOtherConstraints)
    {
        QueryMolecule q;
        // Bond 1 carries a ring constraint beside its order, so the rewriting has to replace one
        // term of an and-tree, not the whole tree.
        buildBenzene(q, QBond::und(order(1), new QBond(QM::BOND_TOPOLOGY, 1)));
        ASSERT_TRUE(q.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));
        EXPECT_EQ(4, q.getBondOrder(1));
        EXPECT_TRUE(q.getBond(1).hasConstraint(QM::BOND_TOPOLOGY));
        // The old order must be gone: a tree widened to accept 1 or 4 would fail here.
        EXPECT_FALSE(q.possibleBondOrder(1, 1));
    }

    // Entry i of ranges belongs to atom i, and atoms beyond the end of the list are not compared.
    struct RangeCase
    {
        const char* name;
        std::function<void(QueryMolecule&)> build;
        AromaticityOptions::Method method;
        int mode;
        std::vector<std::pair<int, int>> ranges;
    };

    TEST(QueryMoleculeAromatizer, PiRanges)
    {
        const AromaticityOptions::Method P = AromaticityOptions::PLAIN;
        const AromaticityOptions::Method X = AromaticityOptions::EXTENDED;
        const int F = QueryMoleculeAromatizer::MODE_FUZZY;
        const int E = QueryMoleculeAromatizer::MODE_EXACT;
        // An atom without a range cannot take part in an aromatic cycle; (1, 1) is an atom that
        // gives exactly one pi electron, like a carbon with one double bond in the ring.
        const std::pair<int, int> none(-1, -1), one(1, 1);
        // Several cases differ only in mode or method. With bond 1 single or double, its ends,
        // atoms 1 and 2, get no range in exact mode, (1, 1) in fuzzy plain mode and (0, 2) in
        // fuzzy extended mode, while the other four atoms stay at (1, 1).
        const RangeCase cases[] = {
            {"benzene", [](QueryMolecule& q) { buildBenzene(q); }, P, E, {one, one, one, one, one, one}},
            {"single-or-double bond, exact", [](QueryMolecule& q) { buildBenzene(q, QBond::oder(order(1), order(2))); }, P, E,
             {one, none, none, one, one, one}},
            {"single-or-double bond, fuzzy plain", [](QueryMolecule& q) { buildBenzene(q, QBond::oder(order(1), order(2))); }, P,
             F, {one, one, one, one, one, one}},
            {"single-or-double bond, fuzzy extended", [](QueryMolecule& q) { buildBenzene(q, QBond::oder(order(1), order(2))); },
             X, F, {one, {0, 2}, {0, 2}, one, one, one}},
            {"R-site of degree 2", buildRSiteRing, P, E, {{0, 4}, one, one, one, one}},
            {"pyridone, plain", buildPyridone, P, F, {{2, 2}, one, one, one, one, one, one}},
            {"pyridone, extended exact", buildPyridone, X, E, {{2, 2}, one, one, one, one, one, one}},
            {"pyridone, extended fuzzy", buildPyridone, X, F, {{2, 2}, {0, 1}, one, one, one, one, one}},
            {"charge list on a ring carbon, open charge elsewhere",
             [](QueryMolecule& q) {
                 std::vector<QAtom*> atoms = carbons(5);
                 // The or-ed charges set the two ends of the range: +1 leaves an empty orbital
                 // with 0 electrons and -1 a lone pair with 2, hence (0, 2). The new tree goes
                 // back into the slot because the old one is now its child.
                 atoms[0] = QAtom::und(atoms[0], QAtom::oder(charge(-1), charge(1)));
                 buildRing(q, atoms, {order(1), order(2), order(1), order(2), order(1)});
             },
             P, E, {{0, 2}, one, one, one, one}},
            {"CH2 of cyclopentadiene, charge 0 by default",
             [](QueryMolecule& q) { buildRing(q, carbons(5), {order(1), order(2), order(1), order(2), order(1)}); }, P, E,
             {none, one, one, one, one}},
            {"cyclopentadienyl anion", [](QueryMolecule& q) {
                 std::vector<QAtom*> atoms = carbons(5);
                 // With charge -1 fixed, the lone pair gives exactly 2 electrons, and with four
                 // carbons at 1 the ring reaches 6.
                 atoms[0] = QAtom::und(atoms[0], charge(-1));
                 buildRing(q, atoms, {order(1), order(2), order(1), order(2), order(1)});
             },
             P, E, {{2, 2}, one, one, one, one}},
            {"triple bond", [](QueryMolecule& q) { buildRing(q, carbons(6), {order(3), order(1), order(2), order(1), order(2), order(1)}); },
             P, F, {none, none, one, one, one, one}},
        };
        for (const RangeCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            QueryMolecule q;
            c.build(q);
            RangeProbe probe(q, c.method, c.mode);
            // The ranges are filled only by this call, so it must come before the first range().
            probe.precalculatePiLabels();
            for (int i = 0; i < (int)c.ranges.size(); i++)
            {
                SCOPED_TRACE(i);
                EXPECT_EQ(c.ranges[i], probe.range(i));
            }
        }
    }

    TEST(QueryMoleculeAromatizer, CycleTests)
    {
        QueryMolecule q;
        buildRSiteRing(q);
        {
            RangeProbe fuzzy(q, AromaticityOptions::PLAIN, QueryMoleculeAromatizer::MODE_FUZZY);
            // The R-site can give 0 to 4 electrons and the four carbons give 4, so the sum runs
            // from 4 to 8 and holds 6.
            fuzzy.precalculatePiLabels();
            EXPECT_TRUE(fuzzy.cycleAromatic({0, 1, 2, 3, 4}));
        }
        RangeProbe exact(q, AromaticityOptions::PLAIN, QueryMoleculeAromatizer::MODE_EXACT);
        exact.precalculatePiLabels();
        // Exact mode refuses the same ring: a sum that merely may be 6 is not enough.
        EXPECT_FALSE(exact.cycleAromatic({0, 1, 2, 3, 4}));

        // A cycle atom without a range is a broken invariant.
        RangeProbe unlabelled(q, AromaticityOptions::PLAIN, QueryMoleculeAromatizer::MODE_EXACT);
        EXPECT_EQ("aromatizer: interal error in _isCycleAromatic", errorOf([&] { unlabelled.cycleAromatic({0, 1, 2, 3, 4}); }));

        // Every bond may already be aromatic: the cycle is not taken.
        QueryMolecule any;
        buildRing(any, carbons(6), {new QBond(), new QBond(), new QBond(), new QBond(), new QBond(), new QBond()});
        // The cycle test alone refuses this ring, yet aromatize() must still return true and flag
        // its bonds, as the case table of the first test expects.
        RangeProbe open(any, AromaticityOptions::PLAIN, QueryMoleculeAromatizer::MODE_FUZZY);
        EXPECT_FALSE(open.cycleAromatic({0, 1, 2, 3, 4, 5}));
    }

    // The fuzzy range [low, high] qualifies when it holds some 4n + 2.
    TEST(QueryMoleculeAromatizer, FuzzyRangeHoldsFourNPlusTwo)
    {
        struct
        {
            int extra_low, extra_high; // range of the first atom
            // The other five atoms add 5. So (1, 1) gives 6 and passes, (0, 0) gives 5 and fails,
            // (0, 1) gives 5 to 6 and (0, 2) gives 5 to 7, which both hold 6, and (2, 2) gives 7
            // and fails.
            bool aromatic;
        } cases[] = {{1, 1, true}, {0, 0, false}, {0, 1, true}, {0, 2, true}, {2, 2, false}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.extra_low * 10 + c.extra_high);
            // Five ring carbons with (1, 1) and atom 0 with the given range.
            QueryMolecule q;
            buildBenzene(q);
            RangeProbe probe(q, AromaticityOptions::PLAIN, QueryMoleculeAromatizer::MODE_FUZZY);
            probe.precalculatePiLabels();
            // Set after the labels are calculated, so that it replaces the (1, 1) of the benzene
            // carbon.
            probe.setRange(0, c.extra_low, c.extra_high);
            EXPECT_EQ(c.aromatic, probe.cycleAromatic({0, 1, 2, 3, 4, 5}));
        }
    }

} // namespace
} // namespace tarvic

namespace tarvic
{
namespace
{
    using namespace query_test;

    // A Markush query: a carbon bonded by a single bond to an R-site of
    // R-group 1, whose one fragment is a Kekule benzene (atoms 1, 5..9) with
    // a stereocentre at its attachment atom 0.
    struct MarkushCase
    {
        const char* name;
        bool full_pyramid; // a fourth neighbour, else slot 3 is -1
    };

    TEST(QueryMoleculeAromatizer, RGroupFragmentKeepsItsStereo)
    {
        const MarkushCase cases[] = {{"implicit hydrogen in slot 3", false}, {"full pyramid", true}};
        for (const MarkushCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            QueryMolecule q;
            int carbon = q.addAtom(num(6));
            int site = q.addAtom(new QAtom(QM::ATOM_RSITE, 1));
            q.addBond(carbon, site, order(1));

            // The pointer is kept after the fragment is added, because the checks below read the
            // result from this same object.
            QueryMolecule* fragment = new QueryMolecule();
            q.rgroups.getRGroup(1).fragments.add(fragment);
            fragment->addAtom(num(6));
            fragment->addAtom(num(6));
            fragment->addAtom(num(8));
            fragment->addAtom(num(7));
            // Atom 4 is added in both cases so that the ring atoms keep indices 5 to 9. Without
            // the full pyramid it is a hydrogen that gets no bond, and the centre has only three
            // neighbours.
            fragment->addAtom(num(c.full_pyramid ? 17 : 1));
            for (int i = 0; i < 5; i++)
                fragment->addAtom(num(6));
            for (int i = 1; i <= 4; i++)
                if (i < 4 || c.full_pyramid)
                    fragment->addBond(0, i, order(1));
            const int ring[] = {1, 5, 6, 7, 8, 9};
            for (int k = 0; k < 6; k++)
                fragment->addBond(ring[k], ring[(k + 1) % 6], order(k % 2 == 0 ? 2 : 1));
            fragment->addAttachmentPoint(1, 0);
            // The slots name the neighbours of atom 0 in order; -1 marks the implicit hydrogen.
            const int pyramid[4] = {1, 2, 3, c.full_pyramid ? 4 : -1};
            fragment->stereocenters.add(0, 4, 0, pyramid);
            int atoms = fragment->vertexCount();
            int bonds = fragment->edgeCount();

            EXPECT_TRUE(q.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));

            // The counts match only if the temporary R-site joined to the attachment atom has been
            // removed again.
            EXPECT_EQ(atoms, fragment->vertexCount());
            EXPECT_EQ(bonds, fragment->edgeCount());
            for (int k = 0; k < 6; k++)
                EXPECT_EQ(4, fragment->getBondOrder(fragment->findEdgeIndex(ring[k], ring[(k + 1) % 6])));
            // Stops here if the centre was lost, since the output variables below are filled by
            // get().
            ASSERT_TRUE(fragment->stereocenters.exists(0));
            int type, group, after[4];
            fragment->stereocenters.get(0, type, group, after);
            EXPECT_EQ(4, type);
            // Compared slot by slot: an index of the temporary R-site left in slot 3 would differ
            // from the expected -1.
            for (int i = 0; i < 4; i++)
                EXPECT_EQ(pyramid[i], after[i]);
        }
    }

    // The temporary R-site closes a ring through two attachment atoms of a
    // chain; the ring it closes qualifies only in the fuzzy pass.
    TEST(QueryMoleculeAromatizer, TemporaryRSiteClosesARing)
    {
        QueryMolecule q;
        q.addAtom(new QAtom(QM::ATOM_RSITE, 1));
        QueryMolecule* fragment = new QueryMolecule();
        q.rgroups.getRGroup(1).fragments.add(fragment);
        for (int i = 0; i < 4; i++)
            fragment->addAtom(num(6));
        fragment->addBond(0, 1, order(2));
        fragment->addBond(1, 2, order(1));
        fragment->addBond(2, 3, order(2));
        // Two attachment points are needed: an R-site bonded to atoms 0 and 3 turns the chain of
        // four into a five-membered ring, with the same bond pattern as buildRSiteRing().
        fragment->addAttachmentPoint(1, 0);
        fragment->addAttachmentPoint(2, 3);

        EXPECT_TRUE(q.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));
        EXPECT_EQ(4, fragment->vertexCount());
        EXPECT_EQ(3, fragment->edgeCount());
        for (int i = 0; i < 3; i++)
        {
            EXPECT_TRUE(fragment->aromaticity.canBeAromatic(i));
            // The flags stay after the temporary atom is gone, but the orders remain 2, 1, 2,
            // since the R-site only may supply the missing electrons.
            EXPECT_NE(4, fragment->getBondOrder(i));
        }
    }

} // namespace
} // namespace tarvic
