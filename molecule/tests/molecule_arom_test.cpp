#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/tests/cancel_at_poll.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"
#include "molecule/tests/molecule_builder.h"

namespace tarvic
{
namespace
{

    // A ring of the given atoms; bond k joins atom k and atom k + 1 (the
    // last one closes back to atom 0) with order orders[k].
    void buildRing(Molecule& mol, const std::vector<const char*>& symbols, const std::vector<int>& orders)
    {
        mol.clear();
        for (const char* symbol : symbols)
            mol.addAtom(Element::fromString(symbol));
        int n = (int)symbols.size();
        for (int k = 0; k < n; k++)
            mol.addBond(k, (k + 1) % n, orders[k]);
    }

    // A carbon ring of n atoms with alternating double and single bonds.
    void buildAnnulene(Molecule& mol, int n)
    {
        std::vector<const char*> symbols(n, "C");
        std::vector<int> orders;
        for (int k = 0; k < n; k++)
            orders.push_back(k % 2 == 0 ? 2 : 1);
        buildRing(mol, symbols, orders);
    }

    // Ten carbons joined by bonds {begin, end, order}.
    void buildTenCarbons(Molecule& mol, std::initializer_list<test::BondRow> bonds)
    {
        mol.clear();
        for (int i = 0; i < 10; i++)
            mol.addAtom(6);
        for (const test::BondRow& b : bonds)
            mol.addBond(b.beg, b.end, b.order);
    }

    // Naphthalene: ring A 0-1-2-3-4-9, ring B 4-5-6-7-8-9, fusion bond 4-9.
    // Form 1 puts a double bond on the fusion bond; form 2 leaves ring A with
    // two double bonds of its own and two leading into ring B.
    void buildNaphthalene(Molecule& mol, bool fusion_double)
    {
        if (fusion_double)
            buildTenCarbons(mol, {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 9, 2}, {9, 0, 1},
                                  {4, 5, 1}, {5, 6, 2}, {6, 7, 1}, {7, 8, 2}, {8, 9, 1}});
        else
            buildTenCarbons(mol, {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 9, 1}, {9, 0, 1},
                                  {4, 5, 2}, {5, 6, 1}, {6, 7, 2}, {7, 8, 1}, {8, 9, 2}});
    }

    // Azulene: seven-ring 0..6, five-ring 0-6-7-8-9, fusion bond 0-6. With a
    // single fusion bond the perimeter alternates. A double fusion bond
    // leaves no Kekule form of the neutral closed-shell molecule, so atoms 5
    // and 9 carry one unpaired electron each.
    void buildAzulene(Molecule& mol, bool fusion_double)
    {
        if (fusion_double)
        {
            buildTenCarbons(mol, {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 1},
                                  {6, 0, 2}, {6, 7, 1}, {7, 8, 2}, {8, 9, 1}, {9, 0, 1}});
            mol.setAtomRadical(5, 2);
            mol.setAtomRadical(9, 2);
        }
        else
            buildTenCarbons(mol, {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2},
                                  {6, 0, 1}, {6, 7, 1}, {7, 8, 2}, {8, 9, 1}, {9, 0, 2}});
    }

    // 2-pyridone: ring N0-C1-C2=C3-C4=C5-N0 with the exocyclic C1=O6.
    void buildPyridone(Molecule& mol)
    {
        buildRing(mol, {"N", "C", "C", "C", "C", "C"}, {1, 1, 2, 1, 2, 1});
        int o = mol.addAtom(8);
        mol.addBond(1, o, 2);
    }

    // Thiophene S-oxide: ring S0-C1=C2-C3=C4-S0 with the exocyclic S0=O5.
    void buildThiopheneOxide(Molecule& mol)
    {
        buildRing(mol, {"S", "C", "C", "C", "C"}, {1, 2, 1, 2, 1});
        int o = mol.addAtom(8);
        mol.addBond(0, o, 2);
    }

    int countAromaticBonds(Molecule& mol)
    {
        int count = 0;
        for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
            if (mol.getBondOrder(i) == 4)
                count++;
        return count;
    }

    // Exposes the labels of a molecule aromatizer.
    class LabelProbe : public MoleculeAromatizer
    {
    public:
        LabelProbe(Molecule& mol, const AromaticityOptions& options) : MoleculeAromatizer(mol, options)
        {
            precalculatePiLabels();
        }
        int label(int atom) const
        {
            return _pi_electrons[atom];
        }
    };

    struct AromatizeCase
    {
        const char* name;
        std::function<void(Molecule&)> build;
        AromaticityOptions::Method method;
        int aromatic_bonds;
    };

    TEST(MoleculeAromatizer, RingsByElectronCount)
    {
        const AromaticityOptions::Method P = AromaticityOptions::PLAIN;
        const AromaticityOptions::Method X = AromaticityOptions::EXTENDED;
        const AromatizeCase cases[] = {
            {"benzene", [](Molecule& m) { buildAnnulene(m, 6); }, P, 6},
            {"cyclopentadiene", [](Molecule& m) { buildRing(m, {"C", "C", "C", "C", "C"}, {2, 1, 2, 1, 1}); }, P, 0},
            {"cyclopentadienyl anion",
             [](Molecule& m) {
                 buildRing(m, {"C", "C", "C", "C", "C"}, {2, 1, 2, 1, 1});
                 m.setAtomCharge(4, -1);
             },
             P, 5},
            {"tropylium cation",
             [](Molecule& m) {
                 buildRing(m, {"C", "C", "C", "C", "C", "C", "C"}, {2, 1, 2, 1, 2, 1, 1});
                 m.setAtomCharge(6, 1);
             },
             P, 7},
            {"pyrrole", [](Molecule& m) { buildRing(m, {"N", "C", "C", "C", "C"}, {1, 2, 1, 2, 1}); }, P, 5},
            {"furan", [](Molecule& m) { buildRing(m, {"O", "C", "C", "C", "C"}, {1, 2, 1, 2, 1}); }, P, 5},
            {"pyridine", [](Molecule& m) { buildRing(m, {"N", "C", "C", "C", "C", "C"}, {2, 1, 2, 1, 2, 1}); }, P, 6},
            {"cyclooctatetraene", [](Molecule& m) { buildAnnulene(m, 8); }, P, 0},
            {"naphthalene, double fusion bond", [](Molecule& m) { buildNaphthalene(m, true); }, P, 11},
            {"naphthalene, single fusion bond", [](Molecule& m) { buildNaphthalene(m, false); }, P, 11},
            {"azulene, double fusion bond", [](Molecule& m) { buildAzulene(m, true); }, P, 0},
            {"azulene, single fusion bond (chord)", [](Molecule& m) { buildAzulene(m, false); }, P, 11},
            {"[18]annulene", [](Molecule& m) { buildAnnulene(m, 18); }, P, 18},
            {"[22]annulene", [](Molecule& m) { buildAnnulene(m, 22); }, P, 22},
            {"[26]annulene, longer than 22 atoms", [](Molecule& m) { buildAnnulene(m, 26); }, P, 0},
            {"2-pyridone, plain", buildPyridone, P, 0},
            {"2-pyridone, extended", buildPyridone, X, 6},
            {"thiophene S-oxide, plain", buildThiopheneOxide, P, 0},
            {"thiophene S-oxide, extended", buildThiopheneOxide, X, 5},
            {"triple bond in a ring", [](Molecule& m) { buildRing(m, {"C", "C", "C", "C", "C", "C"}, {3, 1, 2, 1, 2, 1}); }, P, 0},
            {"one bond already aromatic",
             [](Molecule& m) { buildRing(m, {"C", "C", "C", "C", "C", "C"}, {4, 2, 1, 2, 1, 2}); }, P, 6},
        };
        for (const AromatizeCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            Molecule mol;
            c.build(mol);
            Array<int> before;
            Molecule::saveBondOrders(mol, before);

            bool result = mol.aromatize(AromaticityOptions(c.method));

            EXPECT_EQ(c.aromatic_bonds > 0, result);
            EXPECT_EQ(c.aromatic_bonds, countAromaticBonds(mol));
            EXPECT_TRUE(mol.isAromatized());
            if (c.aromatic_bonds == 0)
            {
                Array<int> after;
                Molecule::saveBondOrders(mol, after);
                EXPECT_EQ(0, before.memcmp(after));
            }
        }
    }

    TEST(MoleculeAromatizer, MoleculeWithoutRingsIsLeftAlone)
    {
        Molecule mol;
        test::buildMolecule(mol, {test::atom("C"), test::atom("C"), test::atom("O")}, {{0, 1, 2}, {1, 2, 1}});
        int revision = mol.getEditRevision();

        EXPECT_FALSE(mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));
        EXPECT_EQ(2, mol.getBondOrder(0));
        EXPECT_EQ(1, mol.getBondOrder(1));
        EXPECT_TRUE(mol.isAromatized());
        EXPECT_GT(mol.getEditRevision(), revision);
    }

    TEST(MoleculeAromatizer, RingAtomsKeepTheirHydrogens)
    {
        Molecule mol;
        buildRing(mol, {"N", "C", "C", "C", "C"}, {1, 2, 1, 2, 1});
        int methyl = mol.addAtom(6);
        mol.addBond(2, methyl, 1);

        ASSERT_TRUE(mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));

        EXPECT_EQ(5, countAromaticBonds(mol));
        const int expected_h[] = {1, 1, 0, 1, 1, 3};
        for (int i = 0; i < 6; i++)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(expected_h[i], mol.getImplicitH(i));
        }
        EXPECT_TRUE(mol.isAromatized());
        mol.addBond(methyl, mol.addAtom(6), 1);
        EXPECT_FALSE(mol.isAromatized());
    }

    TEST(MoleculeAromatizer, ExtendedPyridoneKeepsItsCarbonyl)
    {
        Molecule mol;
        buildPyridone(mol);
        ASSERT_TRUE(mol.aromatize(AromaticityOptions(AromaticityOptions::EXTENDED)));
        EXPECT_EQ(2, mol.getBondOrder(mol.findEdgeIndex(1, 6)));
        EXPECT_EQ(1, mol.getImplicitH(0));
        EXPECT_EQ(0, mol.getImplicitH(1));
    }

    struct LabelCase
    {
        const char* name;
        std::function<void(Molecule&)> build;
        AromaticityOptions::Method method;
        std::vector<int> labels;
    };

    TEST(MoleculeAromatizer, PiElectronLabels)
    {
        const AromaticityOptions::Method P = AromaticityOptions::PLAIN;
        const AromaticityOptions::Method X = AromaticityOptions::EXTENDED;
        const LabelCase cases[] = {
            {"benzene", [](Molecule& m) { buildAnnulene(m, 6); }, P, {1, 1, 1, 1, 1, 1}},
            {"cyclopentadiene: CH2 has nothing to give",
             [](Molecule& m) { buildRing(m, {"C", "C", "C", "C", "C"}, {2, 1, 2, 1, 1}); }, P, {1, 1, 1, 1, -1}},
            {"pyrrole", [](Molecule& m) { buildRing(m, {"N", "C", "C", "C", "C"}, {1, 2, 1, 2, 1}); }, P, {2, 1, 1, 1, 1}},
            {"2-pyridone, plain", buildPyridone, P, {2, -1, 1, 1, 1, 1, -1}},
            {"2-pyridone, extended", buildPyridone, X, {2, 0, 1, 1, 1, 1, -1}},
            {"thiophene S-oxide, extended", buildThiopheneOxide, X, {2, 1, 1, 1, 1, -1}},
            {"two accepted exocyclic double bonds (sulfone)",
             [](Molecule& m) {
                 buildThiopheneOxide(m);
                 m.addBond(0, m.addAtom(8), 2);
             },
             X, {-1, 1, 1, 1, 1, -1, -1}},
            {"triple bond", [](Molecule& m) { buildRing(m, {"C", "C", "C", "C", "C", "C"}, {3, 1, 2, 1, 2, 1}); }, P,
             {-1, -1, 1, 1, 1, 1}},
            {"pseudo atom and R-site in a ring",
             [](Molecule& m) {
                 test::buildMolecule(m, {test::pseudoAtom("X"), test::rsite(1), test::atom("C"), test::atom("C")},
                                     {{0, 1, 1}, {1, 2, 1}, {2, 3, 2}, {3, 0, 1}});
             },
             P, {-1, -1, 1, 1}},
        };
        for (const LabelCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            Molecule mol;
            c.build(mol);
            LabelProbe probe(mol, AromaticityOptions(c.method));
            for (int i = 0; i < (int)c.labels.size(); i++)
            {
                SCOPED_TRACE(i);
                EXPECT_EQ(c.labels[i], probe.label(i));
            }
        }
    }

    // An atom with aromatic bonds: a known hydrogen count (kept from an
    // earlier aromatization, derived, or given) tells whether one of its
    // aromatic bonds is double; without one, the connectivities at which some
    // count fits decide, and a nitrogen that fits both ways is ambiguous.
    TEST(MoleculeAromatizer, PartlyAromaticAtoms)
    {
        Molecule benzene;
        buildAnnulene(benzene, 6);
        ASSERT_TRUE(benzene.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));
        {
            LabelProbe probe(benzene, AromaticityOptions(AromaticityOptions::PLAIN));
            for (int i = 0; i < 6; i++)
                EXPECT_EQ(1, probe.label(i));
        }
        EXPECT_TRUE(benzene.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));
        EXPECT_EQ(6, countAromaticBonds(benzene));
        EXPECT_EQ(1, benzene.getImplicitH(0));

        // The NH keeps its hydrogen, so it still gives its lone pair.
        Molecule pyrrole;
        buildRing(pyrrole, {"N", "C", "C", "C", "C"}, {1, 2, 1, 2, 1});
        ASSERT_TRUE(pyrrole.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));
        {
            LabelProbe probe(pyrrole, AromaticityOptions(AromaticityOptions::PLAIN));
            EXPECT_EQ(2, probe.label(0));
            EXPECT_EQ(1, probe.label(1));
        }

        // Drawn aromatic: the carbons' counts are derived, the nitrogen's
        // only when given.
        Molecule drawn;
        buildRing(drawn, {"N", "C", "C", "C", "C"}, {4, 4, 4, 4, 4});
        {
            LabelProbe probe(drawn, AromaticityOptions(AromaticityOptions::PLAIN));
            EXPECT_EQ(-1, probe.label(0));
            EXPECT_EQ(1, probe.label(1));
        }
        drawn.setImplicitH(0, 1);
        {
            LabelProbe probe(drawn, AromaticityOptions(AromaticityOptions::PLAIN));
            EXPECT_EQ(2, probe.label(0));
        }
        drawn.setImplicitH(0, 0);
        {
            LabelProbe probe(drawn, AromaticityOptions(AromaticityOptions::PLAIN));
            EXPECT_EQ(1, probe.label(0));
        }
    }

    TEST(MoleculeAromatizer, BaseBookkeeping)
    {
        Molecule mol;
        buildAnnulene(mol, 6);
        LabelProbe aromatizer(mol, AromaticityOptions(AromaticityOptions::PLAIN));
        const int ring[] = {0, 1, 2, 3, 4, 5};

        aromatizer.addAromaticCycle(7, ring, 6);
        for (int i = 0; i < 6; i++)
            EXPECT_TRUE(aromatizer.isBondAromatic(i));
        EXPECT_EQ(0x3F, aromatizer.isBondAromaticArray()[0]);

        aromatizer.setBondAromaticCount(2, 0);
        EXPECT_FALSE(aromatizer.isBondAromatic(2));
        EXPECT_EQ(0x3B, aromatizer.isBondAromaticArray()[0]);
        aromatizer.setBondAromaticCount(2, 2);

        // Cover counts: bond 2 now has 2, the others 1.
        aromatizer.removeAromaticCycle(7, ring, 6);
        EXPECT_EQ(0x04, aromatizer.isBondAromaticArray()[0]);
        EXPECT_TRUE(aromatizer.isBondAromatic(2));

        aromatizer.reset();
        EXPECT_EQ(0, aromatizer.isBondAromaticArray()[0]);

        const int too_long[23] = {};
        EXPECT_EQ("aromatizer: cycle of 23 atoms is outside the range 3 to 22",
                  test::errorOf([&] { aromatizer.addAromaticCycle(1, too_long, 23); }));
    }

    // A cycle waiting for its outgoing double bond is withdrawn by its id
    // before anything of it becomes aromatic.
    TEST(MoleculeAromatizer, PendingCycleIsWithdrawnById)
    {
        Molecule mol;
        buildNaphthalene(mol, false);
        LabelProbe aromatizer(mol, AromaticityOptions(AromaticityOptions::PLAIN));
        const int ring_a[] = {0, 1, 2, 3, 4, 9};
        const int ring_b[] = {4, 5, 6, 7, 8, 9};

        aromatizer.addAromaticCycle(1, ring_a, 6);
        EXPECT_FALSE(aromatizer.isBondAromatic(mol.findEdgeIndex(0, 1)));
        EXPECT_FALSE(aromatizer.handleUnsureCycles());

        aromatizer.removeAromaticCycle(1, ring_a, 6);
        aromatizer.addAromaticCycle(2, ring_b, 6);
        EXPECT_TRUE(aromatizer.handleUnsureCycles());
        EXPECT_FALSE(aromatizer.isBondAromatic(mol.findEdgeIndex(0, 1)));
        EXPECT_TRUE(aromatizer.isBondAromatic(mol.findEdgeIndex(4, 5)));
        EXPECT_TRUE(aromatizer.isBondAromatic(mol.findEdgeIndex(4, 9)));
    }

} // namespace
} // namespace tarvic

namespace tarvic
{
namespace
{
    TEST(MoleculeAromatizer, RGroupFragmentsAreAromatized)
    {
        Molecule mol;
        test::buildMolecule(mol, {test::atom("C"), test::rsite(1)}, {{0, 1, 1}});
        Molecule* fragment = new Molecule();
        mol.rgroups.getRGroup(1).fragments.add(fragment);
        buildAnnulene(*fragment, 6);

        EXPECT_TRUE(mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));
        EXPECT_EQ(6, countAromaticBonds(*fragment));
        EXPECT_EQ(1, mol.getBondOrder(0));
    }

    TEST(MoleculeAromatizer, FindAromaticAtomsLeavesTheMoleculeAlone)
    {
        Molecule mol;
        buildRing(mol, {"N", "C", "C", "C", "C"}, {1, 2, 1, 2, 1});
        int methyl = mol.addAtom(6);
        mol.addBond(2, methyl, 1);
        int hole = mol.addAtom(6);
        int ethyl = mol.addAtom(6);
        mol.addBond(methyl, ethyl, 1);
        mol.removeAtom(hole);

        Array<int> atoms, bonds;
        MoleculeAromatizer::findAromaticAtoms(mol, &atoms, &bonds, AromaticityOptions(AromaticityOptions::PLAIN));

        EXPECT_EQ(0, countAromaticBonds(mol));
        ASSERT_EQ(mol.vertexEnd(), atoms.size());
        ASSERT_EQ(mol.edgeEnd(), bonds.size());
        const int expected_atoms[] = {1, 1, 1, 1, 1, 0, 0, 0};
        for (int i = 0; i < atoms.size(); i++)
            EXPECT_EQ(expected_atoms[i], atoms[i]) << i;
        for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
            EXPECT_EQ(i < 5 ? 1 : 0, bonds[i]) << i;
    }

    // "aromatic A double D" of a SMILES text after aromatizeBondsFromKekule,
    // or the error it raises.
    std::string bondsFromKekule(Molecule& mol)
    {
        std::string error = test::errorOf(
            [&] { MoleculeAromatizer::aromatizeBondsFromKekule(mol, AromaticityOptions(AromaticityOptions::PLAIN)); });
        if (error != "no error")
            return error;
        int doubles = 0;
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            if (mol.getBondOrder(e) == 2)
                doubles++;
        return "aromatic " + std::to_string(countAromaticBonds(mol)) + " double " + std::to_string(doubles);
    }

    std::string bondsFromKekule(const char* smiles)
    {
        Molecule mol;
        BufferScanner scanner(smiles);
        SmilesLoader(scanner).loadMolecule(mol);
        return bondsFromKekule(mol);
    }

    TEST(MoleculeAromatizer, TheModelAloneDecidesWrittenAromaticRings)
    {
        struct Case
        {
            const char* aromatic;
            const char* kekule;
            const char* bonds;
        };
        const Case cases[] = {
            // Rings the model does not take as aromatic lose the aromatic
            // bonds they were written with.
            {"O=c1cccc[nH]1", "O=C1C=CC=CN1", "aromatic 0 double 3"},
            {"N=c1[nH]ccs1", "N=C1NC=CS1", "aromatic 0 double 2"},
            {"O=s1(=O)ccc2ccccc21", "O=S1(=O)C=CC2=CC=CC=C21", "aromatic 6 double 3"},
            // Fused rings whose only Kekule form is quinoid: the model
            // takes no ring of that form as aromatic, whatever the written
            // bonds say of the benzene or imidazole ring.
            {"O=c1nc2ccccc2c[nH]1", "O=C1NC=C2C=CC=CC2=N1", "aromatic 0 double 5"},
            {"O=c1nc2ccccc2n[nH]1", "O=C1NN=C2C=CC=CC2=N1", "aromatic 0 double 5"},
            {"O=c1cc2ccccc2c[nH]1", "O=C1C=C2C=CC=CC2=CN1", "aromatic 0 double 5"},
            {"Cn1cnc2c(N)[nH]c(=O)nc21", "CN1C=NC2=C(N)NC(=O)N=C21", "aromatic 0 double 4"},
            // Ring systems with several Kekule forms, every one of which
            // the model takes alike: the benzene ring of the one outer
            // benzo ring or indole part stays aromatic, whichever form it
            // has, and the quinoid rest takes its bonds.
            {"O=c1nc2c(ccc3ccccc32)c[nH]1", "O=C1N=C2C(C=CC3=CC=CC=C32)=CN1", "aromatic 6 double 4"},
            {"O=c1cc2ccc3ccccc3c2c[nH]1", "O=C1C=C2C=CC3=CC=CC=C3C2=CN1", "aromatic 6 double 4"},
            {"O=c1nc2[nH]c3ccccc3c2n[nH]1", "O=C1N=C2NC3=C(C=CC=C3)C2=NN1", "aromatic 6 double 3"},
            {"O=c1nc2[nH]c3ccccc3c2c[nH]1", "O=C1N=C2NC3=CC=CC=C3C2=CN1", "aromatic 6 double 3"},
            // Each group and each ring system on its own: the phenyl ring,
            // with two forms, stays aromatic beside the quinoid one, and
            // the lactone ring of coumarin, which the model does not take
            // as aromatic, takes its bonds beside a system the written
            // bonds do not settle.
            {"O=c1nc2ccc(-c3ccccc3)cc2c[nH]1", "O=C1N=C2C=CC(C3=CC=CC=C3)=CC2=CN1", "aromatic 6 double 5"},
            {"O=c1nc2ccccc2c[nH]1.c1ccccc1", "O=C1N=C2C=CC=CC2=CN1.C1=CC=CC=C1", "aromatic 6 double 5"},
            {"O=c1nc2c(ccc3ccccc32)c[nH]1.O=c1ccc2ccccc2o1", "O=C1N=C2C(C=CC3=CC=CC=C32)=CN1.O=C1C=CC2=CC=CC=C2O1",
             "aromatic 12 double 6"},
            // Aromatic rings stay aromatic.
            {"c1ccc2[nH]ccc2c1", "C1=CC=C2NC=CC2=C1", "aromatic 10 double 0"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.aromatic);
            EXPECT_EQ(c.bonds, bondsFromKekule(c.aromatic));
            EXPECT_EQ(c.bonds, bondsFromKekule(c.kekule));
        }

        // What has no Kekule form, or no known hydrogens, keeps its bonds;
        // so does a ring system whose forms the model takes differently:
        // benzocyclobutadiene, alone and fused to the quinoid rings above,
        // has forms in which the six-ring is benzene and one in which it
        // is not (its Kekule spellings differ too), whatever form the atom
        // order picks first. Beside it, another ring system is settled on
        // its own. Ambiguous hydrogens are an error, as for restoring them.
        EXPECT_EQ("aromatic 5 double 0", bondsFromKekule("c1cccc1"));
        for (const char* order : {"c1ccc2ccc2c1", "c12c(cc1)cccc2", "c1cccc2c1cc2"})
        {
            SCOPED_TRACE(order);
            EXPECT_EQ("aromatic 9 double 0", bondsFromKekule(order));
            EXPECT_EQ("aromatic 15 double 2", bondsFromKekule((std::string(order) + ".O=c1ccc2ccccc2o1").c_str()));
        }
        EXPECT_EQ("aromatic 6 double 1", bondsFromKekule("C1=CC=C2C=CC2=C1"));
        EXPECT_EQ("aromatic 0 double 4", bondsFromKekule("C1=CC2=CC=C2C=C1"));
        EXPECT_EQ("aromatic 19 double 1", bondsFromKekule("O=c1cc2ccc3cc4ccc4cc3c2c[nH]1"));
        EXPECT_EQ("aromatic 15 double 4", bondsFromKekule("O=c1cc2ccc3ccccc3c2c[nH]1.c1ccc2ccc2c1"));
        EXPECT_EQ("aromatic 1 double 0", bondsFromKekule("c:c"));
        EXPECT_EQ("aromatic 7 double 0", bondsFromKekule("c1ccccnc1"));
        EXPECT_EQ("non-unique dearomatization: Dearomatization is not unique. Cannot restore hydrogens.",
                  bondsFromKekule("c1ncnc1"));

        // A double bond written beside aromatic bonds where no Kekule form
        // can hold it is no form the model may take a ring aromatic by: a
        // ring oxygen of two bonds, a pyridine nitrogen with a substituent.
        // Such a ring has no form at all. A written double bond that fits
        // (a carbon's) is weighed as before: benzene written with two is
        // benzene, a five-ring path beside one keeps it.
        for (const char* text : {"Cc1cccoo=oo1", "CC(=O)ON:1=C(Cl)C=C(Cl)C(=C1)Cl"})
        {
            SCOPED_TRACE(text);
            std::string bonds = bondsFromKekule(text);
            EXPECT_NE(std::string::npos, bonds.find("atom_aromatic_connectivity < 0")) << bonds;
        }
        EXPECT_EQ("aromatic 4 double 1", bondsFromKekule("c1cc=cc1"));
        EXPECT_EQ("aromatic 6 double 0", bondsFromKekule("c1cc=cc=c1"));
    }

    // The bond orders aromatizeBondsFromKekule gives the structure with its
    // atoms in the given order, listed by the bonds of the structure as
    // read, so that two orders compare bond by bond.
    std::string bondsInAtomOrder(Molecule& source, const Array<int>& order)
    {
        Molecule mol;
        Array<int> mapping;
        mol.makeSubmolecule(source, order, &mapping, 0);
        std::string error = test::errorOf(
            [&] { MoleculeAromatizer::aromatizeBondsFromKekule(mol, AromaticityOptions(AromaticityOptions::PLAIN)); });
        if (error != "no error")
            return error;
        std::string orders;
        for (int e = source.edgeBegin(); e != source.edgeEnd(); e = source.edgeNext(e))
        {
            const Edge& edge = source.getEdge(e);
            orders += (char)('0' + mol.getBondOrder(mol.findEdgeIndex(mapping[edge.beg], mapping[edge.end])));
        }
        return orders;
    }

    // Ring systems with an exocyclic double bond, written aromatic, get one
    // verdict whatever order their atoms come in (and so whatever Kekule
    // form is found first): with one form (the pyridone, the fused systems
    // of the pyrazolopyrimidine), with forms that differ in a benzo ring,
    // a quinoxaline or a naphthalene part alone, with an accepted N=O, with
    // forms that differ in where the model takes them as aromatic (the
    // benzocyclobutadiene part, and a sulfoxide ring in a system whose
    // forms differ by sums of cycles that share bonds: both keep their
    // written bonds), and with a group without a form.
    TEST(MoleculeAromatizer, WrittenAromaticSystemsHangOnNoAtomOrder)
    {
        struct Case
        {
            const char* smiles;
            const char* bonds;
        };
        const Case cases[] = {
            {"O=c1cccc[nH]1", "aromatic 0 double 3"},
            {"N=c1c2cnn(-c3nc4nc(Cl)cc(Cl)n4n3)c2ncn1NC(=S)Nc1ccc2nccnc2c1", "aromatic 26 double 3"},
            {"O=c1ccc2ccccc2[nH]1", "aromatic 6 double 2"},
            {"O=c1[nH]c(=O)c2nc3ccccc3nc2[nH]1", "aromatic 11 double 2"},
            {"O=c1ccc2ccc3ccccc3c2[nH]1", "aromatic 11 double 2"},
            {"O=c1cc2cc3ccc3cc2c[nH]1", "aromatic 0 double 6"},
            {"Cc1c(C)n(=O)c2ccccc2n1=O", "aromatic 11 double 2"},
            {"O=c1ccc2cc3ccc3cc2[nH]1", "aromatic 14 double 1"},
            {"O=c1cccc2ccc12", "aromatic 9 double 1"},
            {"c12c3c[sH](cc4cccc(c1cccc2)c43)=O", "aromatic 19 double 1"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.smiles);
            Molecule source;
            BufferScanner scanner(c.smiles);
            SmilesLoader(scanner).loadMolecule(source);
            Molecule mol;
            mol.clone(source, nullptr, nullptr, 0);
            EXPECT_EQ(c.bonds, bondsFromKekule(mol));

            Array<int> order;
            for (int v = source.vertexBegin(); v != source.vertexEnd(); v = source.vertexNext(v))
                order.push(v);
            const std::string first = bondsInAtomOrder(source, order);
            // Reversed, then rotated, then shuffled by a seeded generator.
            std::vector<std::vector<int>> orders;
            orders.emplace_back(order.ptr(), order.ptr() + order.size());
            std::reverse(orders.back().begin(), orders.back().end());
            for (int shift : {1, 5})
            {
                orders.emplace_back(order.ptr(), order.ptr() + order.size());
                std::rotate(orders.back().begin(), orders.back().begin() + shift, orders.back().end());
            }
            std::mt19937 random(7);
            for (int k = 0; k < 8; k++)
            {
                std::vector<int> shuffled(order.ptr(), order.ptr() + order.size());
                for (int i = (int)shuffled.size() - 1; i > 0; i--)
                    std::swap(shuffled[i], shuffled[random() % (unsigned)(i + 1)]);
                orders.push_back(shuffled);
            }
            for (const std::vector<int>& atoms : orders)
            {
                Array<int> other;
                for (int v : atoms)
                    other.push(v);
                EXPECT_EQ(first, bondsInAtomOrder(source, other));
            }
        }
    }

    // The number of Kekule forms grows exponentially with a ring system:
    // one with more than 64 is not weighed and keeps its written bonds,
    // although the model would take all of its 72 forms alike (its Kekule
    // spelling shows how). Its 21-form part on its own is weighed.
    TEST(MoleculeAromatizer, RingSystemsWithTooManyFormsKeepTheirBonds)
    {
        const char* over = "O=c1cc2c(c[nH]1)c1c3c4ccc5ccccc5c4ccc3c3cc4ccccc4cc3c1c1ccc3cc4ccccc4cc3c21";
        const char* over_kekule = "O=C1C=C2C(=CN1)C1=C3C4=CC=C5C=CC=CC5=C4C=CC3=C3C=C4C=CC=CC4=CC3=C1C1=CC=C3C=C4C=CC=CC4=CC3=C21";
        EXPECT_EQ("aromatic 56 double 1", bondsFromKekule(over));
        EXPECT_EQ("aromatic 47 double 3", bondsFromKekule(over_kekule));

        const char* within = "O=c1cc2c3ccc4ccccc4c3c3ccc4cc5ccc6ccccc6c5cc4c3c2c[nH]1";
        const char* within_kekule = "O=C1C=C2C3=CC=C4C=CC=CC4=C3C3=CC=C4C=C5C=CC6=CC=CC=C6C5=CC4=C3C2=CN1";
        EXPECT_EQ(bondsFromKekule(within_kekule), bondsFromKekule(within));
    }

    // Weighing the forms polls the session's cancellation handler: a
    // cancellation at any poll of the call ends it with the handler's
    // message, never with an answer; past the last poll the call gives the
    // settled answer. The weighing polls once per form, so the system's 21
    // forms are among the polls.
    TEST(MoleculeAromatizer, WeighingFormsStopsWhenCancelled)
    {
        const char* smiles = "O=c1cc2c3ccc4ccccc4c3c3ccc4cc5ccc6ccccc6c5cc4c3c2c[nH]1";
        const std::string settled = bondsFromKekule("O=C1C=C2C3=CC=C4C=CC=CC4=C3C3=CC=C4C=C5C=CC6=CC=CC=C6C5=CC4=C3C2=CN1");
        Molecule source;
        BufferScanner scanner(smiles);
        SmilesLoader(scanner).loadMolecule(source);
        int total = 0;
        {
            Molecule mol;
            mol.clone(source, nullptr, nullptr, 0);
            AutoCancellationHandler counting(new test::CancelAtPoll(&total, 1 << 30));
            EXPECT_EQ(settled, bondsFromKekule(mol));
        }
        EXPECT_GE(total, 21);
        for (int cancel_at = 1; cancel_at <= total + 1; cancel_at++)
        {
            SCOPED_TRACE("cancelled at poll " + std::to_string(cancel_at));
            Molecule mol;
            mol.clone(source, nullptr, nullptr, 0);
            int polls = 0;
            AutoCancellationHandler stopping(new test::CancelAtPoll(&polls, cancel_at));
            std::string result = bondsFromKekule(mol);
            if (cancel_at <= total)
                EXPECT_EQ("dearomatizer timeout: stop now", result);
            else
                EXPECT_EQ(settled, result);
        }
    }

    // "aromatic A double D atoms R" of a query text after the query
    // aromatizer's Kekule-first step (A bonds of definite aromatic order, D
    // double bonds, R atoms constrained aromatic); with aromatize, after the
    // two aromatization passes as well.
    std::string queryBondsFromKekule(const char* text, bool aromatize)
    {
        QueryMolecule query;
        BufferScanner scanner(text);
        SmilesLoader(scanner).loadQueryMolecule(query);
        AromaticityOptions options(AromaticityOptions::PLAIN);
        std::string error = test::errorOf([&] {
            if (aromatize)
                QueryMoleculeAromatizer::aromatizeBondsFromKekule(query, options);
            else
                QueryMoleculeAromatizer::kekulizeUnconfirmedBonds(query, options);
        });
        if (error != "no error")
            return error;
        int aromatic = 0, doubles = 0, atoms = 0;
        for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
        {
            aromatic += query.getBondOrder(e) == 4 ? 1 : 0;
            doubles += query.getBondOrder(e) == 2 ? 1 : 0;
        }
        for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
            atoms += query.getAtomAromaticity(v) == 1 ? 1 : 0;
        return "aromatic " + std::to_string(aromatic) + " double " + std::to_string(doubles) + " atoms " +
               std::to_string(atoms);
    }

    TEST(QueryMoleculeAromatizer, TheModelAloneDecidesWrittenAromaticRings)
    {
        struct Case
        {
            const char* aromatic;
            const char* kekule;
            const char* kekulized; // the aromatic spelling after the first step
            const char* aromatized; // either spelling after both passes
        };
        const Case cases[] = {
            // The lactone ring of coumarin is not aromatic under the model:
            // its bonds and its four own atoms are as the Kekule spelling
            // writes them; the benzene ring stays as written.
            {"O=c1ccc2ccccc2o1", "O=C1C=CC2=CC=CC=C2O1", "aromatic 6 double 2 atoms 6", "aromatic 6 double 2"},
            {"O=c1cccc[nH]1", "O=C1C=CC=CN1", "aromatic 0 double 3 atoms 0", "aromatic 0 double 3"},
            {"S=c1[nH]c2ccccc2s1", "S=C1NC2=CC=CC=C2S1", "aromatic 6 double 1 atoms 6", "aromatic 6 double 1"},
            // The only Kekule form is quinoid: no ring stays aromatic.
            {"O=c1nc2ccccc2c[nH]1", "O=C1NC=C2C=CC=CC2=N1", "aromatic 0 double 5 atoms 0", "aromatic 0 double 5"},
            // Every form leaves the outer benzene ring alone aromatic.
            {"O=c1cc2ccc3ccccc3c2c[nH]1", "O=C1C=C2C=CC3=CC=CC=C3C2=CN1", "aromatic 6 double 4 atoms 6",
             "aromatic 6 double 4"},
            // A substituent the query leaves open does not reach the ring.
            {"*c1ccc(=O)[nH]c1", "*C1=CNC(=O)C=C1", "aromatic 0 double 3 atoms 0", "aromatic 0 double 3"},
            // Aromatic rings stay as written.
            {"c1ccc2[nH]ccc2c1", "C1=CC=C2NC=CC2=C1", "aromatic 10 double 0 atoms 9", "aromatic 10 double 0"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.aromatic);
            EXPECT_EQ(c.kekulized, queryBondsFromKekule(c.aromatic, false));
            std::string aromatized = queryBondsFromKekule(c.aromatic, true);
            EXPECT_EQ(c.aromatized, aromatized.substr(0, aromatized.find(" atoms")));
            aromatized = queryBondsFromKekule(c.kekule, true);
            EXPECT_EQ(c.aromatized, aromatized.substr(0, aromatized.find(" atoms")));
        }

        // Queries kept as written: no Kekule form (a five-ring of carbons),
        // ambiguous hydrogens (imidazole), an aromatic chain bond, an atom
        // of open element on the written ring, and a SMARTS-like open bond
        // at a ring atom.
        for (const char* kept : {"c1cccc1", "c1ncnc1", "c:c", "O=c1cc[nH]*c1", "O=c1ccc(~C)c[nH]1"})
        {
            SCOPED_TRACE(kept);
            QueryMolecule query;
            BufferScanner scanner(kept);
            SmilesLoader(scanner).loadQueryMolecule(query);
            EXPECT_FALSE(QueryMoleculeAromatizer::kekulizeUnconfirmedBonds(query, AromaticityOptions(AromaticityOptions::PLAIN)));
        }
    }

    // The tautomer search's forms of a molecule: one copy per Kekule form,
    // each without aromatic bonds and with the hydrogens of its aromatic
    // atoms, so that it reads back consistent.
    TEST(MoleculeAromatizer, KekuleFormsOfAMolecule)
    {
        const struct
        {
            const char* smiles;
            int forms;
        } cases[] = {
            {"Oc1ccccn1", 2},
            {"Oc1ccc2ccccc2c1", 3},
            {"Oc1ncnc2[nH]cnc12", 2},
            {"O=C1C=CC=CN1", 0}, // nothing aromatic
            {"c1ncnc1", 0},      // the hydrogen could sit on either nitrogen
            {"c:c", 0},          // no ring
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.smiles);
            Molecule mol;
            BufferScanner scanner(c.smiles);
            SmilesLoader(scanner).loadMolecule(mol);
            PtrArray<Molecule> forms;
            MoleculeAromatizer::kekuleForms(mol, AromaticityOptions(AromaticityOptions::PLAIN), 16, forms);
            ASSERT_EQ(c.forms, forms.size());
            for (int k = 0; k < forms.size(); k++)
            {
                EXPECT_EQ(0, countAromaticBonds(*forms[k])) << k;
                EXPECT_EQ("no error", test::errorOf([&] { Molecule::checkForConsistency(*forms[k]); })) << k;
            }
        }
    }

    // The forms of a query as written: the molecule model decides which
    // rings are aromatic, so that the aromatic and the Kekule spelling of a
    // structure give as many forms; each is written Kekule, its atoms free
    // of the aromatic constraint.
    TEST(QueryMoleculeAromatizer, KekuleFormsHangOnNoSpelling)
    {
        const struct
        {
            const char* aromatic;
            const char* kekule;
            int forms;
        } cases[] = {
            {"Oc1ccccn1", "OC1=NC=CC=C1", 2},
            {"Oc1ccc2ccccc2c1", "OC1=CC2=CC=CC=C2C=C1", 3},
            {"c1ccc2[nH]ncc2c1", "C1=CC2=C(NN=C2)C=C1", 2},
            // The model does not take the ring as aromatic: one copy, with
            // the Kekule bonds.
            {"O=c1cccc[nH]1", "O=C1C=CC=CN1", 1},
        };
        for (const auto& c : cases)
        {
            for (const char* text : {c.aromatic, c.kekule})
            {
                SCOPED_TRACE(text);
                QueryMolecule query;
                BufferScanner scanner(text);
                SmilesLoader(scanner).loadQueryMolecule(query);
                PtrArray<QueryMolecule> forms;
                QueryMoleculeAromatizer::kekuleForms(query, AromaticityOptions(AromaticityOptions::PLAIN), 16, forms);
                if (text == c.kekule && c.forms == 1)
                {
                    // The Kekule spelling is that form already.
                    EXPECT_EQ(0, forms.size());
                    continue;
                }
                ASSERT_EQ(c.forms, forms.size());
                for (int k = 0; k < forms.size(); k++)
                {
                    QueryMolecule& form = *forms[k];
                    for (int e = form.edgeBegin(); e != form.edgeEnd(); e = form.edgeNext(e))
                        EXPECT_NE(4, form.getBondOrder(e)) << k;
                    for (int v = form.vertexBegin(); v != form.vertexEnd(); v = form.vertexNext(v))
                        EXPECT_FALSE(form.getAtom(v).hasConstraint(QueryMolecule::ATOM_AROMATICITY)) << k;
                }
            }
        }

        // None: no ring, no Kekule form, ambiguous hydrogens, and a bond of
        // open order at an aromatic ring.
        for (const char* none : {"CCO", "c1cccc1", "c1ncnc1", "C~c1ccccc1"})
        {
            SCOPED_TRACE(none);
            QueryMolecule query;
            BufferScanner scanner(none);
            SmilesLoader(scanner).loadQueryMolecule(query);
            PtrArray<QueryMolecule> forms;
            QueryMoleculeAromatizer::kekuleForms(query, AromaticityOptions(AromaticityOptions::PLAIN), 16, forms);
            EXPECT_EQ(0, forms.size());
        }
    }

} // namespace
} // namespace tarvic
