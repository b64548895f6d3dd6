// Tests of Molecule: the valence and hydrogen derivation with its inferences
// and errors, what each edit forgets, the special atoms, the texts and the
// atom comparator.
#include "molecule/molecule.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/dearomatizations_storage.h"
#include "molecule/dearomatizer.h"
#include "molecule/element.h"
#include "molecule/molecule_arom.h"
#include "molecule/tests/molecule_builder.h"

namespace tarvic
{
namespace
{

using test::atom;
using test::buildMolecule;
using test::errorOf;
using test::pseudoAtom;
using test::rsite;
using test::templateAtom;
using test::text;

// A centre atom (index 0) joined to one carbon per listed bond order.
void buildCentre(Molecule& mol, const char* symbol, int charge, const std::vector<int>& orders)
{
    // Clearing first makes the numbering predictable: the centre becomes atom 0, the neighbours 1,
    // 2, 3 and so on in the order listed, and bond i joins atom 0 to atom i + 1. The tests address
    // atoms and bonds by these numbers, also when they build into the same molecule twice.
    mol.clear();
    int centre = mol.addAtom(Element::fromString(symbol));
    mol.setAtomCharge(centre, charge);
    // Adding a bond drops a given hydrogen count, radical and explicit valence of its atoms, as
    // AddBondForgetsGivenValues shows. Callers must therefore set those only after this function
    // has returned.
    for (int order : orders)
        mol.addBond(centre, mol.addAtom(6), order);
}

// A six-ring of aromatic bonds; ring atom 0 takes the given element.
void buildAromaticRing(Molecule& mol, const char* first)
{
    // Bond i joins atom i to atom i + 1, and bond 5 closes the ring, so atom 0 lies on bonds 0 and
    // 5. No hydrogen count is given here, which matters for nitrogen, where it can't be derived.
    buildMolecule(mol, {atom(first), atom("C"), atom("C"), atom("C"), atom("C"), atom("C")},
                  {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 0, 4}});
}

// Removes atoms the way the molecule's structural edit does: the hook first,
// then the graph vertices.
class RemovingMolecule : public Molecule
{
public:
    void removeAtomsThroughHook(const Array<int>& indices)
    {
        // The mapping sends a kept atom to its own index and a removed one to -1. It is sized by
        // vertexEnd() rather than by the number of atoms, because indices may have gaps after
        // earlier removals.
        Array<int> mapping;
        mapping.clear_resize(vertexEnd());
        for (int i = 0; i < mapping.size(); i++)
            mapping[i] = i;
        for (int i = 0; i < indices.size(); i++)
            mapping[indices[i]] = -1;
        // While the hook runs, the atoms to be removed and their bonds are still in the graph, so
        // it can still see which neighbours lose a bond and of what order. Removing the vertices
        // first would take that information away.
        _removeAtoms(indices, mapping.ptr());
        for (int i = 0; i < indices.size(); i++)
            removeVertex(indices[i]);
    }
};

// Merges the way the molecule's structural edit does: the graph part first,
// then the hook.
class MergingMolecule : public Molecule
{
public:
    void mergeThroughHook(Molecule& source, const Array<int>& vertices)
    {
        // The graph part fills this mapping from source atoms to their new indices and the hook
        // then reads it, so the two calls can't change places.
        Array<int> mapping;
        _mergeWithSubgraph(source, vertices, nullptr, &mapping, nullptr);
        _mergeWithSubmolecule(source, vertices, nullptr, mapping, 0);
    }
};

// One row of the valence table. Zero is a meaningful value in the numeric fields (a given count of
// 0 turns a carbon into a radical), so -1 stands for "leave alone" or "don't check", and the loop
// tests for >= 0.
struct ValenceCase
{
    const char* name;
    const char* symbol;
    int charge;
    std::vector<int> orders;
    int given_h;        // -1: not given
    int given_valence;  // -1: not given
    int valence;        // expected; -1: not checked
    int hydrogens;      // expected; -1: not checked
    int radical;        // expected; -1: not checked
    int marked;         // expected valence-given flag; -1: not checked
};

TEST(MoleculeValence, DerivesValenceHydrogensAndRadical)
{
    // The rows follow the sum of bonds, hydrogens and radical electrons. Carbon with three single
    // bonds has 4 - 3 = 1 hydrogen; if 0 is given instead, the free place becomes one unpaired
    // electron, stored as radical 2. For N+ with three bonds and a given count of 2, the count is
    // trusted, giving valence 3 + 2 = 5, and the valence is marked as given although nobody set
    // it. Oxygen with one bond and two hydrogens gets 1 + 2 = 3 without that mark.
    const ValenceCase cases[] = {
        {"neutral carbon, three single", "C", 0, {1, 1, 1}, -1, -1, 4, 1, 0, 0},
        {"carbon, three single, given H 0: radical", "C", 0, {1, 1, 1}, 0, -1, 4, 0, 2, 0},
        {"nitrogen with five bond orders", "N", 0, {2, 2, 1}, -1, -1, 4, 0, -1, -1},
        {"oxygen, one bond, given H 2", "O", 0, {1}, 2, -1, 3, 2, 0, 0},
        {"N+, three bonds, given H 2", "N", 1, {1, 1, 1}, 2, -1, 5, 2, 0, 1},
        {"carbon, two single, explicit valence 3", "C", 0, {1, 1}, -1, 3, 3, 1, -1, 1},
        {"nitrogen, two single, explicit valence 3", "N", 0, {1, 1}, -1, 3, 3, 1, -1, 1},
        {"O-, two single, explicit valence 3", "O", -1, {1, 1}, -1, 3, 3, 1, -1, 1},
        {"carbon, four single", "C", 0, {1, 1, 1, 1}, -1, -1, 4, 0, 0, 0},
    };

    for (const ValenceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        buildCentre(mol, c.symbol, c.charge, c.orders);
        // The given values go in after the bonds, which would otherwise wipe them. No row gives
        // both a count and a valence, so their relative order is not tested.
        if (c.given_h >= 0)
            mol.setImplicitH(0, c.given_h);
        if (c.given_valence >= 0)
            mol.setExplicitValence(0, c.given_valence);

        if (c.valence >= 0)
        {
            EXPECT_EQ(c.valence, mol.getAtomValence(0));
        }
        if (c.hydrogens >= 0)
        {
            EXPECT_EQ(c.hydrogens, mol.getImplicitH(0));
        }
        if (c.radical >= 0)
        {
            EXPECT_EQ(c.radical, mol.getAtomRadical(0));
        }
        // The flag is read last, after the valence has been derived, because the derivation itself
        // may set it, as in the N+ row.
        if (c.marked >= 0)
        {
            EXPECT_EQ(c.marked == 1, mol.isExplicitValenceSet(0));
        }
    }
}

TEST(MoleculeValence, ExplicitValenceOnlyWhenGivenOrFixed)
{
    Molecule mol;
    buildCentre(mol, "C", 0, {1, 1, 1});
    // A derived valence of 4 is an ordinary inference and must not turn into an explicit one, so
    // the next getter still answers -1.
    EXPECT_EQ(4, mol.getAtomValence(0));
    EXPECT_EQ(-1, mol.getExplicitValence(0));

    // The setter takes 2 although three bonds are drawn. The conflict would surface only when
    // hydrogens are derived, which this test doesn't ask for.
    mol.setExplicitValence(0, 2);
    EXPECT_EQ(2, mol.getExplicitValence(0));

    // A valence fixed by trusting a given count reads as explicit.
    buildCentre(mol, "N", 1, {1, 1, 1});
    mol.setImplicitH(0, 2);
    // Three bonds plus two given hydrogens make 5, and the getter gives it without a preceding
    // call of getAtomValence().
    EXPECT_EQ(5, mol.getExplicitValence(0));
}

TEST(MoleculeValence, TotalHydrogensCountHydrogenNeighbours)
{
    Molecule mol;
    buildMolecule(mol, {atom("C"), atom("H"), atom("O")}, {{0, 1, 1}, {0, 2, 1}});
    // The drawn hydrogen uses up a bond like the oxygen does, so the implicit count is 4 - 2 = 2.
    // The total then adds the drawn one back: 2 + 1 = 3.
    EXPECT_EQ(2, mol.getImplicitH(0));
    EXPECT_EQ(3, mol.getAtomTotalH(0));
    EXPECT_EQ(3, mol.getAtomMaxH(0));
    // The terms are the implicit counts of carbon, hydrogen and oxygen (2, 0 and 1) and then the
    // drawn hydrogen atom itself.
    EXPECT_EQ(2 + 0 + 1 + 1, mol.totalHydrogensCount());
}

// Only a plain hydrogen atom on a single bond to an atom other than a
// hydrogen folds into its neighbour's count: a hydride or a doubly bonded
// hydrogen would lose its charge or its bond there.
TEST(MoleculeValence, OnlyPlainSinglyBondedHydrogensCanBeImplicit)
{
    struct Case
    {
        const char* name;
        int charge;
        int order;
        bool convertable;
    };
    const Case cases[] = {
        {"plain", 0, 1, true},
        {"hydride", -1, 1, false},
        {"proton", 1, 1, false},
        {"double bond", 0, 2, false},
        {"aromatic bond", 0, 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        buildMolecule(mol, {atom("C"), atom("H").charged(c.charge)}, {{0, 1, c.order}});
        // The question is put to atom 1, the hydrogen; the carbon is there only as the neighbour
        // it could fold into.
        EXPECT_EQ(c.convertable, mol.convertableToImplicitHydrogen(1));
    }

    // A hydrogen bonded to a deuterium stays an atom.
    Molecule hd;
    buildMolecule(hd, {atom("H"), atom("H"), atom("C")}, {{0, 1, 1}, {1, 2, 1}});
    // The isotope turns the middle atom into deuterium, which is still the element hydrogen. Atom
    // 0 has no other neighbour, so it has nothing to fold into.
    hd.setAtomIsotope(1, 2);
    EXPECT_FALSE(hd.convertableToImplicitHydrogen(0));
}

TEST(MoleculeValence, HydrogensAtAnotherConnectivityAreNotCached)
{
    Molecule mol;
    buildCentre(mol, "C", 0, {1, 1});
    // With an assumed connectivity of 3 the carbon would carry 4 - 3 = 1 hydrogen, and 5 has no
    // valid answer and yields -1 instead of an error. The actual connectivity is 2, so the 2 read
    // afterwards proves that the trial results were not stored.
    EXPECT_EQ(1, mol.calcImplicitHForConnectivity(0, 3));
    EXPECT_EQ(-1, mol.calcImplicitHForConnectivity(0, 5));
    EXPECT_EQ(2, mol.getImplicitH(0));
    EXPECT_EQ(0, mol.getAtomRadical(0));

    // A radical on nitrogen with four bond orders makes it the five-valent
    // form.
    buildCentre(mol, "N", 0, {2, 1, 1});
    // The bond orders add up to 2 + 1 + 1 = 4, and radical 2 stands for one unpaired electron. It
    // must be set after the bonds to survive.
    mol.setAtomRadical(0, 2);
    EXPECT_TRUE(mol.isNitrogenV5(0));
    EXPECT_EQ(4, mol.getAtomValence(0));
    EXPECT_EQ(0, mol.getImplicitH(0));
}

TEST(MoleculeValence, AttachmentPointsCountAsBonds)
{
    Molecule mol;
    buildCentre(mol, "C", 0, {1});
    // The second argument is the atom, so both points sit on the centre. One drawn bond and two
    // points make a connectivity of 3, which leaves 4 - 3 = 1 hydrogen and a full connectivity of
    // 4.
    mol.addAttachmentPoint(1, 0);
    mol.addAttachmentPoint(2, 0);
    EXPECT_EQ(3, mol.getAtomConnectivity_noImplH(0));
    EXPECT_EQ(1, mol.getImplicitH(0));
    EXPECT_EQ(4, mol.getAtomConnectivity(0));
}

TEST(MoleculeValenceErrors, ExplicitValenceBelowDrawnBonds)
{
    Molecule mol;
    buildCentre(mol, "C", 0, {1, 1, 1, 1});
    mol.setExplicitValence(0, 3);
    // The error appears when the hydrogens are derived, not when the valence is set. The variant
    // that doesn't throw returns the caller's fallback for the same state.
    EXPECT_EQ("element: explicit valence 3 specified on C, but 4 bonds are drawn", errorOf([&] { mol.getImplicitH(0); }));
    EXPECT_EQ(-1, mol.getImplicitH_NoThrow(0, -1));

    // Ignoring bad valences gives 0 hydrogens rather than the negative difference 3 - 4.
    mol.setIgnoreBadValenceFlag(true);
    EXPECT_EQ(0, mol.getImplicitH(0));
}

TEST(MoleculeValenceErrors, NoRadicalFitsEvenWhenIgnoring)
{
    Molecule mol;
    buildCentre(mol, "C", 0, {1, 1, 1, 1, 1});
    // The flag softens a contradiction between a given value and the bonds, as in the tests before
    // and after this one. It doesn't help here, because carbon has no valence that fits five
    // bonds.
    mol.setIgnoreBadValenceFlag(true);
    EXPECT_EQ("element: can not calculate valence on C, charge 0, connectivity 5", errorOf([&] { mol.getAtomValence(0); }));
    EXPECT_EQ("element: can not calculate valence on C, charge 0, connectivity 5", errorOf([&] { mol.getImplicitH(0); }));
    // Nothing was stored by the failing computation.
    EXPECT_EQ(-1, mol.getAtomValence_NoThrow(0, -1));
    // The failed attempts must also leave no explicit valence behind, or a later reader would take
    // it for a given one.
    EXPECT_EQ(-1, mol.getExplicitValence(0));
}

TEST(MoleculeValenceErrors, KnownRadicalThatDoesNotFit)
{
    Molecule mol;
    buildCentre(mol, "C", 0, {1, 1, 1, 1});
    // Radical 2 means one unpaired electron, the number the message reports. Four bonds and one
    // electron need 5 places and carbon has 4.
    mol.setAtomRadical(0, 2);
    EXPECT_EQ("element: bad valence on C having 4 drawn bonds, charge 0, and 1 radical electrons",
              errorOf([&] { mol.getAtomValence(0); }));

    // With the flag set, the same radical is tolerated: the valence is 4 and no room is left for
    // hydrogens.
    mol.setIgnoreBadValenceFlag(true);
    EXPECT_EQ(4, mol.getAtomValence(0));
    EXPECT_EQ(0, mol.getImplicitH(0));
}

TEST(MoleculeAromatic, HydrogensOnlyWhereTheRingLeavesNoDoubt)
{
    Molecule mol;
    buildAromaticRing(mol, "C");
    EXPECT_EQ(1, mol.getImplicitH(0));
    // Aromaticity 1 means the atom has an aromatic bond; other tests here expect 2 for an atom
    // without one. The connectivity is -1 because aromatic bonds have no fixed order to add up.
    EXPECT_EQ(1, mol.getAtomAromaticity(0));
    EXPECT_EQ(-1, mol.getAtomConnectivity(0));

    // A third neighbour takes the place of the hydrogen. The count of 1 read before must be
    // dropped by the edit, or this would still see it.
    mol.addBond(0, mol.addAtom(6), 1);
    EXPECT_EQ(0, mol.getImplicitH(0));

    buildAromaticRing(mol, "N");
    // A ring nitrogen with two neighbours may carry a hydrogen, as in pyrrole, or none, as in
    // pyridine. The bonds alone don't tell which, so the derivation refuses to choose unless bad
    // valences are ignored, in which case it gives 0.
    EXPECT_EQ("element: can not calculate implicit hydrogens on aromatic N, charge 0, degree 2, 0 radical electrons",
              errorOf([&] { mol.getImplicitH(0); }));
    // A fallback of 7 is no plausible count, so seeing it shows that the value passed in came
    // back.
    EXPECT_EQ(7, mol.getImplicitH_NoThrow(0, 7));
    mol.setIgnoreBadValenceFlag(true);
    EXPECT_EQ(0, mol.getImplicitH(0));

    // Two attachment-point listings make the ring carbon's degree 4.
    buildAromaticRing(mol, "C");
    // The points add to the degree used for the decision, but the message reports only the two
    // drawn bonds, hence "degree 2" in the expected text.
    mol.addAttachmentPoint(1, 0);
    mol.addAttachmentPoint(2, 0);
    EXPECT_EQ("element: can not calculate implicit hydrogens on aromatic C, charge 0, degree 2, 0 radical electrons",
              errorOf([&] { mol.getImplicitH(0); }));
}

TEST(MoleculeAromatic, GivenCountIsKept)
{
    Molecule mol;
    buildAromaticRing(mol, "N");
    // The given count settles the doubt that makes the derivation throw, so both the count and the
    // valence of 3 can be read without an error.
    mol.setImplicitH(0, 1);
    EXPECT_EQ(1, mol.getImplicitH(0));
    EXPECT_EQ(3, mol.getAtomValence(0));
}

// The total bond order of every atom, read from SMILES with the hydrogens
// of aromatic atoms restored, and optionally aromatized.
std::vector<int> totalBondOrders(const char* smiles, bool aromatize)
{
    Molecule mol;
    BufferScanner scanner(smiles);
    SmilesLoader(scanner).loadMolecule(mol);
    // Hydrogens of aromatic atoms are settled before the bond orders are added up, since they
    // count towards an atom's total. For input in Kekule form the aromatization comes afterwards.
    mol.restoreAromaticHydrogens(true);
    if (aromatize)
        mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    std::vector<int> orders;
    // The totals come out in the order of the atoms in the SMILES. The fallback -2 differs from
    // the -1 that means "no Kekule form", so a failure caught inside the call can't pass for that
    // answer.
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        orders.push_back(mol.getAtomTotalBondOrder_NoThrow(v, -2));
    return orders;
}

// An aromatic bond counts as in a Kekule form, whether the molecule was read
// aromatic (a form is found) or aromatized from its Kekule form (the form it
// was read with); -1 where no form covers the ring.
TEST(MoleculeAromatic, TotalBondOrderTakesAKekuleForm)
{
    struct Case
    {
        const char* smiles;
        bool aromatize;
        std::vector<int> expected;
    };
    // Totals include hydrogens. A benzene carbon has 1 + 2 in the ring plus 1 hydrogen, making 4;
    // the sulfur of thiophene has 1 + 1 = 2; the nitrogen of pyrrole has 1 + 1 + 1 = 3; the sulfur
    // with two oxygens has 2 + 2 + 1 + 1 = 6. In the last row five ring carbons can't be paired
    // off into double bonds, so each atom reports -1.
    const std::vector<Case> cases = {
        {"c1ccccc1", false, {4, 4, 4, 4, 4, 4}},
        {"C1=CC=CC=C1", true, {4, 4, 4, 4, 4, 4}},
        {"c1ccsc1", false, {4, 4, 4, 2, 4}},
        {"C1=CSC=C1", true, {4, 4, 2, 4, 4}},
        {"Cn1ccnc1", false, {4, 3, 4, 4, 3, 4}},
        {"CN1C=CN=C1", true, {4, 3, 4, 4, 3, 4}},
        {"c1cc[nH]c1", false, {4, 4, 4, 3, 4}},
        {"C[n+]1ccccc1", false, {4, 4, 4, 4, 4, 4, 4}},
        {"Oc1ccccc1", false, {2, 4, 4, 4, 4, 4, 4}},
        {"c1ccc2ccccc2c1", false, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {"O=s1(=O)cccc1", false, {2, 6, 2, 4, 4, 4, 4}},
        {"c1cccc1", false, {-1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        EXPECT_EQ(c.expected, totalBondOrders(c.smiles, c.aromatize));
    }
}

TEST(MoleculeAromatic, TotalBondOrderFollowsEdits)
{
    Molecule mol;
    BufferScanner scanner("c1ccccc1");
    SmilesLoader(scanner).loadMolecule(mol);
    // This first call finds a Kekule form and so sets up the state that the edit below must make
    // stale.
    EXPECT_EQ(4, mol.getAtomTotalBondOrder(0));
    // A methyl on the ring: the form is found again for the new revision.
    mol.addBond(0, mol.addAtom(6), 1);
    EXPECT_EQ(4, mol.getAtomTotalBondOrder(0));
    EXPECT_EQ(4, mol.getAtomTotalBondOrder(6));
    // The total of atom 0 stays at 4 but is made up differently: the methyl bond has replaced the
    // hydrogen, 1 + 2 + 1 instead of 1 + 2 + 1 hydrogen. Checking the count shows that this really
    // happened.
    EXPECT_EQ(0, mol.getImplicitH(0));
}

TEST(MoleculeEdits, AddBondForgetsGivenValues)
{
    Molecule mol;
    buildCentre(mol, "C", 0, {1, 1});
    // The three values agree with each other: two bonds, one unpaired electron and one hydrogen
    // add up to the valence of 4. They are lost because of the new bond, not because they
    // conflict.
    mol.setAtomRadical(0, 2);
    mol.setExplicitValence(0, 4);
    mol.setImplicitH(0, 1);
    mol.addBond(0, mol.addAtom(6), 1);

    EXPECT_FALSE(mol.isExplicitValenceSet(0));
    EXPECT_FALSE(mol.isImplicitHSet(0));
    EXPECT_EQ(0, mol.getAtomRadical(0));
    // With the radical gone, the count is derived afresh from three bonds: 4 - 3 = 1. It equals
    // the count given before, so only the flag checked above tells the two apart.
    EXPECT_EQ(1, mol.getImplicitH(0));

    // Set after the bonds, they stay.
    mol.setAtomRadical(0, 2);
    mol.setImplicitH(0, 0);
    EXPECT_EQ(2, mol.getAtomRadical(0));
    EXPECT_EQ(0, mol.getImplicitH(0));
}

TEST(MoleculeEdits, ChargeKeepsValenceButForgetsHydrogensAndRadical)
{
    Molecule mol;
    buildCentre(mol, "C", 0, {1, 1, 1});
    // These reads matter as much as their results: they store the valence, the count and the total
    // before the charge changes, so the checks below would catch a value that was not forgotten.
    EXPECT_EQ(4, mol.getAtomValence(0));
    EXPECT_EQ(1, mol.getImplicitH(0));
    EXPECT_EQ(1, mol.getAtomTotalH(0));

    mol.setAtomCharge(0, 1);
    // The valence of 4 is kept from before the edit. One place goes to the charge and three to the
    // bonds, which leaves no hydrogen and no radical.
    EXPECT_EQ(4, mol.getAtomValence(0));
    EXPECT_EQ(0, mol.getImplicitH(0));
    EXPECT_EQ(0, mol.getAtomTotalH(0));
    EXPECT_EQ(0, mol.getAtomRadical(0));
}

TEST(MoleculeEdits, RemovedBondsBecomeHydrogens)
{
    RemovingMolecule mol;
    buildMolecule(mol, {atom("C"), atom("C")}, {{0, 1, 1}});
    // Reading the count stores it: 4 - 1 = 3. Losing the single bond must then raise it to 4, not
    // leave it at 3.
    EXPECT_EQ(3, mol.getImplicitH(0));
    Array<int> removed;
    removed.push(1);
    mol.removeAtomsThroughHook(removed);
    EXPECT_EQ(4, mol.getImplicitH(0));
    EXPECT_EQ(0, mol.getAtomConnectivity_noImplH(0));

    // Across an aromatic bond the count becomes unknown and is derived again.
    buildAromaticRing(mol, "C");
    EXPECT_EQ(1, mol.getImplicitH(0));
    // The molecule was rebuilt, so the list still names atom 1, now a ring neighbour of atom 0.
    // Atom 0 keeps one aromatic bond, and with degree 1 the count can't be derived.
    mol.removeAtomsThroughHook(removed);
    EXPECT_FALSE(mol.hasVertex(1));
    EXPECT_EQ("element: can not calculate implicit hydrogens on aromatic C, charge 0, degree 1, 0 radical electrons",
              errorOf([&] { mol.getImplicitH(0); }));
}

TEST(MoleculeEdits, MergeCarriesCachesOnlyForAtomsThatKeepTheirBonds)
{
    Molecule source;
    buildMolecule(source, {atom("C"), atom("C"), templateAtom("Ala"), pseudoAtom("Ph")}, {{0, 1, 1}, {1, 2, 1}});
    // Zero is not what the bonds would give for these carbons, so a count carried over can be told
    // from one derived again in the target.
    source.setImplicitH(0, 0);
    source.setImplicitH(1, 0);
    source.setTemplateAtomDisplayOption(2, 3);
    source.setTemplateAtomSeqid(2, 5);
    source.setIgnoreBadValenceFlag(true);

    MergingMolecule target;
    // The oxygen already in the target takes index 0, so source atoms 0, 1 and 3 become 1, 2 and
    // 3. This keeps source and target numbering from coinciding by chance.
    target.addAtom(8);
    Array<int> vertices;
    for (int v : {0, 1, 3})
        vertices.push(v);
    target.mergeThroughHook(source, vertices);

    ASSERT_EQ(4, target.vertexCount());
    EXPECT_TRUE(target.getIgnoreBadValenceFlag());
    // Atom 0 keeps its one bond and its count; atom 1 lost its bond to the
    // template atom, so its count is derived again.
    EXPECT_EQ(0, target.getImplicitH(1));
    // In the copy this carbon has one bond left, which gives 4 - 1 = 3. The 0 set on the source
    // belonged to an atom with two bonds.
    EXPECT_EQ(3, target.getImplicitH(2));
    EXPECT_EQ(1, target.getBondOrder(target.findEdgeIndex(1, 2)));
    EXPECT_STREQ("Ph", target.getPseudoAtom(3));

    MergingMolecule copy;
    vertices.clear();
    vertices.push(2);
    copy.mergeThroughHook(source, vertices);
    EXPECT_STREQ("Ala", copy.getTemplateAtom(0));
    EXPECT_EQ(5, copy.getTemplateAtomSeqid(0));
    // The name and the sequence id travel with the template atom but the display option does not:
    // 3 in the source reads as -1 in the copy.
    EXPECT_EQ(-1, copy.getTemplateAtomDisplayOption(0));
}

// A copy that leaves out bonds of an atom derives the atom's values again,
// so it claims no given ones: an aromatic nitrogen claiming a count it
// does not hold failed the Kekule forms of the copy, and a claimed explicit
// valence read as -1.
TEST(MoleculeEdits, MergeClaimsNoGivenValuesItDropped)
{
    Molecule ring;
    buildAromaticRing(ring, "N");
    // A count of 0 makes this a pyridine-like nitrogen, the value that the copy either keeps or
    // has to give up.
    ring.setImplicitH(0, 0);
    struct Case
    {
        std::vector<int> atoms;
        bool keeps_count;
    };
    // The first row copies the whole ring. The second takes atoms 0 to 2, so the nitrogen loses
    // its bond to atom 5, and with it the right to claim the given count.
    const Case cases[] = {{{0, 1, 2, 3, 4, 5}, true}, {{0, 1, 2}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.atoms.size());
        Array<int> vertices;
        for (int v : c.atoms)
            vertices.push(v);
        // The copy starts empty, so the atoms keep their numbers and the nitrogen is atom 0 in
        // both rows.
        MergingMolecule copy;
        copy.mergeThroughHook(ring, vertices);
        EXPECT_EQ(c.keeps_count, copy.isImplicitHSet(0));
        if (c.keeps_count)
        {
            EXPECT_EQ(0, copy.getImplicitH(0));
        }

        // The part's Kekule forms with the bonds it left out counted outside.
        Array<int> external;
        external.clear_resize(copy.vertexEnd());
        external.zerofill();
        // Both ends of the cut piece lost one ring bond: atom 0 the one to atom 5 and atom 2 the
        // one to atom 3. Atom 1 kept both of its bonds and stays at 0.
        if (!c.keeps_count)
            external[0] = external[2] = 1;
        DearomatizationsStorage forms;
        AromaticityOptions options(AromaticityOptions::PLAIN);
        // Only the absence of an error is checked, not how many forms are found. The dearomatizer
        // works on the copy, the external bonds and the options declared above, which outlive it.
        EXPECT_EQ("no error", errorOf([&] {
            Dearomatizer dearomatizer(copy, external.ptr(), options);
            dearomatizer.enumerateDearomatizations(forms);
        }));
    }

    Molecule centre;
    buildCentre(centre, "C", 0, {1, 1, 1});
    centre.setExplicitValence(0, 4);
    Array<int> vertices;
    vertices.push(0);
    vertices.push(1);
    MergingMolecule copy;
    copy.mergeThroughHook(centre, vertices);
    // Two of the three bonds are left out, so the explicit valence is dropped. The count then
    // follows from the one bond that remains, 4 - 1 = 3.
    EXPECT_FALSE(copy.isExplicitValenceSet(0));
    EXPECT_EQ(3, copy.getImplicitH(0));
}

TEST(MoleculeEdits, UnfoldHydrogens)
{
    struct
    {
        // The limit is per atom: -1 means no limit, and 9 exceeds the four hydrogens present, so
        // both add four. What is added and what is left sum to 4 in each row.
        int max_per_atom;
        int added;
        int left;
    } cases[] = {{1, 1, 3}, {-1, 4, 0}, {2, 2, 2}, {9, 4, 0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.max_per_atom);
        Molecule mol;
        // The unbonded pseudo-atom shows that an atom which has no hydrogen count is passed over:
        // neither an error nor a new neighbour appears.
        buildMolecule(mol, {atom("C"), pseudoAtom("X")}, {});
        Array<int> markers;
        mol.unfoldHydrogens(&markers, c.max_per_atom, false);

        EXPECT_EQ(2 + c.added, mol.vertexCount());
        EXPECT_EQ(c.left, mol.getImplicitH(0));
        EXPECT_EQ(c.added, mol.getVertex(0).degree());
        EXPECT_EQ(0, mol.getVertex(1).degree());
        // This must stop the case on failure, since the entries are read by index next. The
        // markers are 0 for the carbon that was there and 1 for each new hydrogen, which follow
        // from index 2 on.
        ASSERT_EQ(2 + c.added, markers.size());
        EXPECT_EQ(0, markers[0]);
        for (int h = 2; h < markers.size(); h++)
            EXPECT_EQ(1, markers[h]);
    }
}

TEST(MoleculeEdits, SetBondOrderKeepConnectivity)
{
    Molecule mol;
    buildCentre(mol, "C", 0, {2});
    EXPECT_EQ("molecule: setBondOrder(): keep_connectivity must be used only with aromatic bonds",
              errorOf([&] { mol.setBondOrder(0, 1, true); }));
    // The refusal comes before the change, so the double bond is still there after the error.
    EXPECT_EQ(2, mol.getBondOrder(0));

    // A given count on an aromatic atom survives a kept change and is lost
    // by a plain one.
    buildAromaticRing(mol, "N");
    mol.setImplicitH(0, 1);
    // Bonds 0 and 5 are the two at the nitrogen. The first is changed with the count kept, the
    // second without, after which the count is no longer given and atom 0 has two single bonds:
    // aromaticity 2, connectivity 1 + 1 = 2.
    mol.setBondOrder(0, 1, true);
    EXPECT_EQ(1, mol.getImplicitH(0));
    mol.setBondOrder(5, 1, false);
    EXPECT_FALSE(mol.isImplicitHSet(0));
    EXPECT_EQ(2, mol.getAtomAromaticity(0));
    EXPECT_EQ(2 + 0, mol.getAtomConnectivity_noImplH(0));

    buildMolecule(mol, {pseudoAtom("X"), atom("C")}, {{0, 1, 4}});
    // The bond is aromatic, so the first check passes. Keeping the connectivity then needs the
    // hydrogen count of both ends, and the pseudo-atom refuses to give one.
    EXPECT_EQ("molecule: getImplicitH() does not work on pseudo-atoms", errorOf([&] { mol.setBondOrder(0, 1, true); }));
}

TEST(MoleculeEdits, BondOrderOtherThanDoubleClearsParity)
{
    Molecule mol;
    buildMolecule(mol, {atom("C"), atom("C")}, {{0, 1, 2}});
    mol.cis_trans.setParity(0, MoleculeCisTrans::CIS);
    // The test never sets stereo care itself: it follows from the parity, and goes away with it
    // below.
    EXPECT_TRUE(mol.bondStereoCare(0));
    // Writing the order the bond already has must not cost it its parity.
    mol.setBondOrder(0, 2);
    EXPECT_EQ(MoleculeCisTrans::CIS, mol.cis_trans.getParity(0));
    mol.setBondOrder(0, 1);
    EXPECT_EQ(0, mol.cis_trans.getParity(0));
    EXPECT_FALSE(mol.bondStereoCare(0));
}

TEST(MoleculeEdits, AromaticityCacheAndFlag)
{
    Molecule mol;
    buildMolecule(mol, {atom("C"), atom("C"), atom("C")}, {{0, 1, 1}});
    // This read stores the aromaticity of the still unbonded atom 2. The silent way of adding a
    // bond has to drop the stored value too, or the next check would get 2 again.
    EXPECT_EQ(2, mol.getAtomAromaticity(2));
    mol.addBond_Silent(1, 2, 4);
    EXPECT_EQ(1, mol.getAtomAromaticity(2));
    mol.setBondOrder(1, 1);
    EXPECT_EQ(2, mol.getAtomAromaticity(2));

    EXPECT_FALSE(mol.isAromatized());
    // The chain has no ring that could become aromatic, and still the flag is set: it records that
    // aromatization was done. The change of a bond order then resets it.
    mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    EXPECT_TRUE(mol.isAromatized());
    mol.setBondOrder(1, 2);
    EXPECT_FALSE(mol.isAromatized());
}

TEST(MoleculeEdits, BondOrdersSaveAndLoad)
{
    Molecule mol;
    buildMolecule(mol, {atom("C"), atom("C"), atom("O")}, {{0, 1, 1}, {1, 2, 2}});
    Array<int> orders;
    Molecule::saveBondOrders(mol, orders);
    mol.setBondOrder(1, 1);
    // The revision is taken after the edit above, so a greater number at the end can only come
    // from loading the orders.
    int revision = mol.getEditRevision();
    Molecule::loadBondOrders(mol, orders);
    EXPECT_EQ(2, mol.getBondOrder(1));
    EXPECT_GT(mol.getEditRevision(), revision);
}

TEST(MoleculeSpecialAtoms, Refusals)
{
    Molecule mol;
    buildMolecule(mol, {pseudoAtom("Ph"), rsite(1), templateAtom("Ala"), atom("C")}, {{0, 3, 1}, {1, 3, 1}, {2, 3, 1}});

    // The calls are stored and run later in the loop, and they capture the molecule by reference,
    // so they all act on the same one. Note the first row: the variant with a fallback still
    // throws for a pseudo-atom. The fallback covers counts that can't be derived, not atoms that
    // have none.
    const struct
    {
        const char* name;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"pseudo H", [&] { mol.getImplicitH_NoThrow(0, 5); }, "molecule: getImplicitH() does not work on pseudo-atoms"},
        {"r-site H", [&] { mol.getImplicitH(1); }, "molecule: getImplicitH() does not work on R-sites"},
        {"template H", [&] { mol.getImplicitH(2); }, "molecule: getImplicitH() does not work on template atoms"},
        {"pseudo valence", [&] { mol.getAtomValence(0); }, "molecule: getAtomValence() does not work on pseudo-atoms"},
        {"r-site valence", [&] { mol.getAtomValence(1); }, "molecule: getAtomValence() does not work on R-sites"},
        {"template radical", [&] { mol.getAtomRadical(2); }, "molecule: getAtomRadical() does not work on template atoms"},
        {"total H", [&] { mol.totalHydrogensCount(); }, "molecule: getImplicitH() does not work on pseudo-atoms"},
        {"rgroup 33", [&] { mol.allowRGroupOnRSite(1, 33); }, "molecule: allowRGroupOnRSite(): rgroup number 33 is invalid"},
        {"rgroup 0", [&] { mol.allowRGroupOnRSite(1, 0); }, "molecule: allowRGroupOnRSite(): rgroup number 0 is invalid"},
        {"not an r-site", [&] { mol.allowRGroupOnRSite(3, 1); }, "molecule: allowRGroupOnRSite(): atom #3 is not an r-site"},
        {"r-site bits", [&] { mol.getRSiteBits(0); }, "molecule: getRSiteBits(): atom #0 is not an r-site"},
        {"pseudo label", [&] { mol.getPseudoAtom(3); }, "molecule: getPseudoAtom(): atom #3 is not a pseudoatom"},
        {"template name", [&] { mol.getTemplateAtom(0); }, "molecule: getTemplateAtom(): atom #0 is not a template atom"},
        {"template seqid", [&] { mol.setTemplateAtomSeqid(3, 1); }, "molecule: setTemplateAtomSeqid(): atom #3 is not a template atom"},
        {"r-site description", [&] {
             Array<char> out;
             mol.getAtomDescription(1, out);
         },
         "element: bad element number: 121"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message, errorOf(c.call));
    }

    // The hydrogens of the carbon do not depend on what its neighbours are.
    EXPECT_EQ(1, mol.getImplicitH(3));
    // Not each getter refuses special atoms: this one answers -1 for a pseudo-atom, and the
    // substituent count works on it as usual.
    EXPECT_EQ(-1, mol.getExplicitValence(0));
    EXPECT_EQ(1, mol.getAtomSubstCount(0));
}

TEST(MoleculeSpecialAtoms, RSiteBitsAndTemplateOccurrence)
{
    Molecule mol;
    buildMolecule(mol, {rsite(0), templateAtom("Ala")}, {});
    // R-group n is bit n - 1: 32 sets 0x80000000 and 2 sets 0x2, which add up to the value below.
    // The second call adds to the first instead of replacing it. Numbers outside 1 to 32, such as
    // 0 and 33, are refused in the test above.
    mol.allowRGroupOnRSite(0, 32);
    mol.allowRGroupOnRSite(0, 2);
    EXPECT_EQ(0x80000002u, mol.getRSiteBits(0));

    EXPECT_STREQ("Ala", mol.getTemplateAtom(1));
    // A new template atom has no sequence id, display option or class, shown as -1, -1 and a null
    // pointer.
    EXPECT_EQ(-1, mol.getTemplateAtomSeqid(1));
    EXPECT_EQ(-1, mol.getTemplateAtomDisplayOption(1));
    EXPECT_EQ(nullptr, mol.getTemplateAtomClass(1));
    mol.setTemplateAtomClass(1, "AA");
    mol.setTemplateAtomSeqid(1, 7);
    // The name is changed last, so the checks below also show that renaming leaves the class and
    // the sequence id alone.
    mol.setTemplateAtomName(1, "Gly");
    EXPECT_STREQ("AA", mol.getTemplateAtomClass(1));
    EXPECT_EQ(7, mol.getTemplateAtomSeqid(1));
    EXPECT_STREQ("Gly", mol.getTemplateAtom(1));
}

TEST(MoleculeTexts, AtomAndBondDescriptions)
{
    Molecule mol;
    buildMolecule(mol, {atom("C"), atom("Na"), pseudoAtom("Ph"), atom("O"), templateAtom("Ala")},
                  {{0, 1, 1}, {1, 2, 2}, {2, 3, 3}, {3, 4, 4}, {4, 0, 5}});
    mol.setAtomIsotope(0, 13);
    mol.setAtomCharge(0, -2);
    mol.setAtomCharge(1, 1);
    mol.setAtomCharge(3, 3);

    // The expected lengths count the terminating zero, which belongs to the text: "13C-2" has five
    // characters and length 6. A charge of one is written as the bare sign, a greater one as the
    // sign and then the number.
    const struct
    {
        int atom;
        std::string text;
    } atoms[] = {{0, std::string("13C-2", 6)}, {1, std::string("Na+", 4)}, {2, std::string("Ph", 3)},
                 {3, std::string("O+3", 4)},   {4, std::string("Ala", 4)}};
    for (const auto& c : atoms)
    {
        SCOPED_TRACE(c.atom);
        Array<char> out;
        // The array starts out filled, so a description that appended instead of overwriting would
        // be noticed.
        out.readString("leftover", true);
        mol.getAtomDescription(c.atom, out);
        EXPECT_EQ(c.text, text(out));
    }

    const char* bonds[] = {"single", "double", "triple", "aromatic", ""};
    // Bond b was built with order b + 1. Order 5 has no name and gives an empty text, which still
    // holds its terminating zero and so has length 1.
    for (int b = 0; b < 5; b++)
    {
        SCOPED_TRACE(b);
        Array<char> out;
        mol.getBondDescription(b, out);
        EXPECT_EQ(std::string(bonds[b], strlen(bonds[b]) + 1), text(out));
    }
}

TEST(MoleculeCompare, MatchAtomsCmp)
{
    Molecule m1, m2;
    buildMolecule(m1, {pseudoAtom("X"), rsite(1), atom("C"), atom("N")}, {});
    buildMolecule(m2, {atom("C"), rsite(3), atom("C"), atom("C")}, {});

    const struct
    {
        int idx1, idx2, expected;
    } cases[] = {{0, 0, 1}, {2, 0, 0}, {1, 1, 2}, {3, 2, 1}, {2, 1, -1}, {1, 0, 1}};
    // The sign depends on the argument order: a carbon against an R-site gives -1, the reverse
    // gives 1. Two R-sites with different groups give 2, a value of its own that the test compares
    // exactly.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.idx1 << " vs " << c.idx2);
        EXPECT_EQ(c.expected, Molecule::matchAtomsCmp(m1, m2, c.idx1, c.idx2, nullptr));
    }

    // Carbon 2 against carbon 2 has not been compared so far, but both are plain; the isotope on
    // the second molecule's atom alone makes the result -1.
    m2.setAtomIsotope(2, 13);
    EXPECT_EQ(-1, Molecule::matchAtomsCmp(m1, m2, 2, 2, nullptr));
    m1.setAtomRadical(2, 2);
    EXPECT_EQ(1, Molecule::matchAtomsCmp(m1, m2, 2, 0, nullptr));
    // Highlighting decides before the elements do.
    m2.highlightAtom(3);
    // Without the highlight, nitrogen against carbon gives 1, as in the table; the highlighted
    // carbon turns the result round.
    EXPECT_EQ(-1, Molecule::matchAtomsCmp(m1, m2, 3, 3, nullptr));
    // So do the attachment-point orders.
    m2.addAttachmentPoint(2, 0);
    // The same pair gave 1 just above because of the radical in the first molecule. The attachment
    // point on the other side reverses that, so it is compared earlier.
    EXPECT_EQ(-1, Molecule::matchAtomsCmp(m1, m2, 2, 0, nullptr));
}

TEST(MoleculeHydrogenWriting, ShouldWriteHCount)
{
    Molecule mol;
    buildAromaticRing(mol, "N");
    // The nitrogen has no count that a reader could infer from the ring, so it needs writing; the
    // ring carbon at index 2 does not.
    EXPECT_TRUE(Molecule::shouldWriteHCount(mol, 0));
    EXPECT_FALSE(Molecule::shouldWriteHCount(mol, 2));

    // An aromatic carbon with the count its neighbours imply goes
    // unwritten; one without its hydrogen (a ring radical), or with one
    // beside three neighbours, is written. A drawn hydrogen atom that the
    // writer leaves out counts as a hydrogen, not as a neighbour.
    buildAromaticRing(mol, "C");
    EXPECT_FALSE(Molecule::shouldWriteHCount(mol, 0));
    mol.setImplicitH(0, 0);
    EXPECT_TRUE(Molecule::shouldWriteHCount(mol, 0));
    // The new bond also drops the count of 0 given above, so atom 0 now has three neighbours and
    // no implicit hydrogen, which is what its neighbours imply.
    mol.addBond(0, mol.addAtom(1), 1);
    EXPECT_FALSE(Molecule::shouldWriteHCount(mol, 0));
    // The last argument is the number of drawn hydrogens left out. Atom 0 is then judged with 3 -
    // 1 = 2 neighbours and 0 + 1 = 1 hydrogen, again the implied count.
    EXPECT_FALSE(Molecule::shouldWriteHCountEx(mol, 0, 1));
    mol.addBond(1, mol.addAtom(6), 1);
    mol.setImplicitH(1, 1);
    EXPECT_TRUE(Molecule::shouldWriteHCount(mol, 1));

    buildCentre(mol, "C", 0, {1, 1, 1});
    EXPECT_FALSE(Molecule::shouldWriteHCount(mol, 0));
    // Outside rings the same idea holds: three single bonds imply one hydrogen, so a given count
    // of 0 has to be written.
    mol.setImplicitH(0, 0);
    EXPECT_TRUE(Molecule::shouldWriteHCount(mol, 0));

    buildMolecule(mol, {pseudoAtom("X")}, {});
    EXPECT_FALSE(Molecule::shouldWriteHCount(mol, 0));
}

TEST(MoleculeConsistency, CheckForConsistency)
{
    Molecule mol;
    buildAromaticRing(mol, "N");
    mol.setImplicitH(0, 0);
    // The pseudo-atom becomes atom 6, after the ring's 0 to 5. It is bonded to atom 1 so that the
    // count given to the nitrogen, atom 0, stays. The check must accept an atom that has no
    // hydrogen count at all.
    mol.addBond(1, mol.addAtom(Molecule::ELEM_PSEUDO), 1);
    mol.setPseudoAtom(6, "X");
    EXPECT_EQ("no error", errorOf([&] { Molecule::checkForConsistency(mol); }));

    // The pyridine nitrogen's count is restored from the Kekule form first.
    buildAromaticRing(mol, "N");
    EXPECT_EQ("no error", errorOf([&] { Molecule::checkForConsistency(mol); }));
    // The check leaves its result in the molecule: the count that would have thrown before can now
    // be read. Callers should expect it to modify what it checks.
    EXPECT_EQ(0, mol.getImplicitH(0));

    // An azepine ring has no aromatic Kekule form, so its nitrogen stays
    // without a count.
    buildMolecule(mol, {atom("N"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C"), atom("C")},
                  {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 0, 4}});
    EXPECT_EQ("element: can not calculate implicit hydrogens on aromatic N, charge 0, degree 2, 0 radical electrons",
              errorOf([&] { Molecule::checkForConsistency(mol); }));

    buildCentre(mol, "C", 0, {1, 1, 1, 1, 1});
    EXPECT_EQ("element: can not calculate valence on C, charge 0, connectivity 5", errorOf([&] { Molecule::checkForConsistency(mol); }));
}

TEST(MoleculeGeometry, FischerProjection)
{
    // Each row alters one thing about the fourth neighbour or the first bond; "cross" is the only
    // arrangement that passes.
    struct
    {
        const char* name;
        float nx, ny; // position of the last neighbour
        int direction;
        bool expected;
    } cases[] = {
        {"cross", 0, -1, 0, true},
        {"bent neighbour", 0.5f, -1, 0, false},
        {"neighbour on the centre", 0, 0, 0, false},
        {"wedged bond", 0, -1, BOND_UP, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        // The first three neighbours lie to the right, above and to the left of a centre at the
        // origin, so the last one completes the cross only at (0, -1). The direction goes on the
        // bond to the oxygen.
        buildMolecule(mol, {atom("C").at(0, 0), atom("O").at(1, 0), atom("N").at(0, 1), atom("F").at(-1, 0), atom("Cl").at(c.nx, c.ny)},
                      {{0, 1, 1, c.direction}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}});
        EXPECT_EQ(c.expected, mol.isPossibleFischerProjection(""));
    }

    // A single bond between atoms that were given no positions can't form a cross.
    Molecule flat;
    buildMolecule(flat, {atom("C"), atom("O")}, {{0, 1, 1}});
    EXPECT_FALSE(flat.isPossibleFischerProjection(""));
}

TEST(MoleculeLifecycle, ClearAndNeu)
{
    Molecule mol;
    buildCentre(mol, "C", 0, {1});
    mol.setIgnoreBadValenceFlag(true);
    // The revision must grow across clear() rather than start over: a value remembered for an
    // earlier revision would otherwise seem current for the new contents.
    int revision = mol.getEditRevision();
    mol.clear();
    EXPECT_EQ(0, mol.vertexCount());
    EXPECT_FALSE(mol.getIgnoreBadValenceFlag());
    EXPECT_GT(mol.getEditRevision(), revision);

    // The caller owns the object that neu() returns, hence the delete. Comparing addresses shows
    // that it is itself a Molecule and not something that converts to another one.
    BaseMolecule* other = mol.neu();
    EXPECT_EQ(&other->asMolecule(), other);
    delete other;
}

} // namespace
} // namespace tarvic
