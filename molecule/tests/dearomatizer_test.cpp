// Tests of the dearomatization family over molecules with aromatic bonds set
// directly: group detection, the enumeration of Kekule forms by heteroatom
// state, the molecule dearomatizer, the restoration of aromatic hydrogens
// and the dearomatization matcher.
#include "molecule/dearomatizer.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/bit_array.h"
#include "base/obj_array.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/dearomatization_matcher.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/molecule_dearomatizer.h"
#include "molecule/query_molecule.h"
#include "molecule/tests/molecule_builder.h"

namespace tarvic
{
namespace
{

using test::errorOf;

// A ring of the given symbols joined by aromatic bonds: bond i runs from
// atom i to atom i + 1 (the last one closes the ring).
void addRing(Molecule& mol, const std::vector<const char*>& symbols)
{
    int first = mol.vertexEnd();
    int n = static_cast<int>(symbols.size());
    for (const char* symbol : symbols)
        mol.addAtom(Element::fromString(symbol));
    for (int i = 0; i < n; i++)
        mol.addBond(first + i, first + (i + 1) % n, 4);
}

AromaticityOptions noCheck(bool require_unique = false)
{
    AromaticityOptions options(AromaticityOptions::PLAIN);
    options.rearomatize_check = false;
    options.require_unique = require_unique;
    return options;
}

std::vector<int> bondOrders(Molecule& mol)
{
    std::vector<int> orders;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        orders.push_back(mol.getBondOrder(e));
    return orders;
}

// The forms of a group as strings of bond orders in group order.
std::vector<std::string> forms(DearomatizationsStorage& storage, int group)
{
    std::vector<std::string> result;
    for (int k = 0; k < storage.getGroupDearomatizationsCount(group); k++)
    {
        std::string text;
        const unsigned char* bits = storage.getGroupDearomatization(group, k);
        for (int i = 0; i < storage.getGroupBondsCount(group); i++)
            text += bitGetBit(bits, i) ? '2' : '1';
        result.push_back(text);
    }
    return result;
}

std::vector<std::string> enumerate(Molecule& mol, int mode = DEAROMATIZATIONS_ONE_PER_STATE)
{
    AromaticityOptions options = noCheck();
    DearomatizationsStorage storage;
    Dearomatizer dearomatizer(mol, nullptr, options);
    dearomatizer.setDearomatizationParams(mode);
    dearomatizer.enumerateDearomatizations(storage);
    if (storage.getGroupsCount() == 0)
        return {};
    return forms(storage, 0);
}

TEST(DearomatizerTest, EnumeratesOneFormPerHeteroatomState)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> ring;
        std::vector<std::string> expected;
    } cases[] = {
        {"benzene", {"C", "C", "C", "C", "C", "C"}, {"212121"}},
        // Pyrrole: only the state without the N double bond matches.
        {"pyrrole", {"N", "C", "C", "C", "C"}, {"12121"}},
        // Pyridine: only the state with it.
        {"pyridine", {"N", "C", "C", "C", "C", "C"}, {"212121"}},
        // Imidazole: states none, N0, both, N2; the first form has N0 double.
        {"imidazole", {"N", "C", "N", "C", "C"}, {"21121", "12121"}},
        // Five carbons cannot all take a double bond.
        {"five carbons", {"C", "C", "C", "C", "C"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        addRing(mol, c.ring);
        EXPECT_EQ(enumerate(mol), c.expected);
    }
}

// A query atom that says nothing of its charge or radical is taken as
// neutral and without radical, as in a plain molecule; only an atom whose
// tree constrains them without fixing them stays out of every group.
TEST(DearomatizerTest, QueryAtomsWithoutChargeOrRadical)
{
    using QM = QueryMolecule;
    struct Case
    {
        const char* name;
        std::vector<int> ring;
        std::vector<std::string> expected;
    } cases[] = {
        {"benzene", {6, 6, 6, 6, 6, 6}, {"212121"}},
        {"pyridine", {7, 6, 6, 6, 6, 6}, {"212121"}},
        {"five carbons", {6, 6, 6, 6, 6}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QueryMolecule q;
        int n = static_cast<int>(c.ring.size());
        for (int number : c.ring)
            q.addAtom(new QM::Atom(QM::ATOM_NUMBER, number));
        for (int i = 0; i < n; i++)
            q.addBond(i, (i + 1) % n, new QM::Bond(QM::BOND_ORDER, 4));
        AromaticityOptions options = noCheck();
        DearomatizationsStorage storage;
        Dearomatizer dearomatizer(q, nullptr, options);
        dearomatizer.enumerateDearomatizations(storage);
        std::vector<std::string> result;
        if (storage.getGroupsCount() > 0)
            result = forms(storage, 0);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(DearomatizerTest, AllFormsMode)
{
    Molecule mol;
    addRing(mol, {"C", "C", "C", "C", "C", "C"});
    EXPECT_EQ(enumerate(mol, DEAROMATIZATIONS_ALL), (std::vector<std::string>{"212121", "121212"}));

    // Naphthalene has three Kekule forms.
    Molecule naphthalene;
    addRing(naphthalene, {"C", "C", "C", "C", "C", "C"});
    for (int i = 0; i < 4; i++)
        naphthalene.addAtom(6);
    naphthalene.addBond(0, 6, 4);
    naphthalene.addBond(6, 7, 4);
    naphthalene.addBond(7, 8, 4);
    naphthalene.addBond(8, 9, 4);
    naphthalene.addBond(9, 1, 4);
    EXPECT_EQ(enumerate(naphthalene, DEAROMATIZATIONS_ALL).size(), 3u);
}

// Regression: the mode was one value for the whole process, so a mode set
// for one enumeration changed every later one, and two threads enumerating
// at once could each run under the other's mode.
TEST(DearomatizerTest, ModeBelongsToOneDearomatizer)
{
    const std::vector<std::string> all = {"212121", "121212"};
    const std::vector<std::string> one = {"212121"};
    Molecule benzene;
    addRing(benzene, {"C", "C", "C", "C", "C", "C"});
    AromaticityOptions options = noCheck();
    Dearomatizer every(benzene, nullptr, options);
    every.setDearomatizationParams(DEAROMATIZATIONS_ALL);
    // Another dearomatizer keeps one form per heteroatom state.
    Dearomatizer other(benzene, nullptr, options);
    DearomatizationsStorage every_forms, other_forms;
    every.enumerateDearomatizations(every_forms);
    other.enumerateDearomatizations(other_forms);
    EXPECT_EQ(every_forms.getDearomatizationParams(), DEAROMATIZATIONS_ALL);
    EXPECT_EQ(forms(every_forms, 0), all);
    EXPECT_EQ(other_forms.getDearomatizationParams(), DEAROMATIZATIONS_ONE_PER_STATE);
    EXPECT_EQ(forms(other_forms, 0), one);

    // Threads with different modes, each with its own molecule.
    std::vector<std::string> failures[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; t++)
        threads.emplace_back([&, t] {
            Molecule mol;
            addRing(mol, {"C", "C", "C", "C", "C", "C"});
            int mode = t == 0 ? DEAROMATIZATIONS_ALL : DEAROMATIZATIONS_ONE_PER_STATE;
            for (int round = 0; round < 2000; round++)
                if (enumerate(mol, mode) != (t == 0 ? all : one))
                    failures[t].push_back(std::to_string(round));
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(failures[0].empty()) << failures[0].size();
    EXPECT_TRUE(failures[1].empty()) << failures[1].size();
}

TEST(DearomatizerTest, HeteroatomStatesMode)
{
    Molecule mol;
    addRing(mol, {"N", "C", "N", "C", "C"});
    AromaticityOptions options = noCheck();
    DearomatizationsStorage storage;
    Dearomatizer dearomatizer(mol, nullptr, options);
    dearomatizer.setDearomatizationParams(DEAROMATIZATIONS_HETEROATOM_STATES);
    dearomatizer.enumerateDearomatizations(storage);
    ASSERT_EQ(storage.getGroupHeteroAtomsCount(0), 2);
    EXPECT_EQ(storage.getGroupHeteroAtoms(0)[0], 0);
    EXPECT_EQ(storage.getGroupHeteroAtoms(0)[1], 2);
    ASSERT_EQ(storage.getGroupHeterAtomsStateCount(0), 2);
    EXPECT_EQ(storage.getGroupHeterAtomsState(0, 0)[0], 1);
    EXPECT_EQ(storage.getGroupHeterAtomsState(0, 1)[0], 2);
    EXPECT_EQ(storage.getGroupDearomatizationsCount(0), 0);
}

// The aromatic bonds of the groups that have exactly one Kekule form, over
// every heteroatom state; the molecule keeps its bonds.
TEST(DearomatizerTest, MarksGroupsWithOneForm)
{
    struct Case
    {
        const char* smiles;
        bool restore_hydrogens;
        int marked;
    } cases[] = {
        // Two forms, three, none.
        {"c1ccccc1", true, 0},
        {"c1ccc2ccccc2c1", true, 0},
        {"c1cccc1", false, 0},
        // One form: a pyridone, and fused rings whose only form is quinoid.
        {"O=c1cccc[nH]1", true, 6},
        {"O=c1nc2ccccc2c[nH]1", true, 11},
        {"O=c1nc2ccccc2n[nH]1", true, 11},
        // The quinoid part fixes all but the outer benzene ring, which has
        // two forms of its own.
        {"O=c1nc2c(ccc3ccccc32)c[nH]1", true, 0},
        // Groups apart: the quinoid group alone is marked.
        {"O=c1nc2ccccc2c[nH]1.c1ccccc1", true, 11},
        {"O=c1nc2ccc(-c3ccccc3)cc2c[nH]1", true, 11},
        // Imidazole without hydrogens: one form in each of two heteroatom
        // states.
        {"c1ncnc1", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        BufferScanner scanner(c.smiles);
        SmilesLoader(scanner).loadMolecule(mol);
        if (c.restore_hydrogens)
            mol.restoreAromaticHydrogens(true);
        std::vector<int> before = bondOrders(mol);
        AromaticityOptions options = noCheck();
        Array<char> unique;
        Dearomatizer(mol, nullptr, options).markGroupsWithOneForm(unique);
        ASSERT_EQ(mol.edgeEnd(), unique.size());
        int marked = 0;
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        {
            EXPECT_TRUE(unique[e] == 0 || mol.getBondOrder(e) == 4) << e;
            marked += unique[e];
        }
        EXPECT_EQ(c.marked, marked);
        EXPECT_EQ(before, bondOrders(mol));
    }
}

TEST(DearomatizerTest, NoAromaticBondsNoGroups)
{
    Molecule mol;
    test::buildMolecule(mol, {test::atom("C"), test::atom("C")}, {{0, 1, 2}});
    AromaticityOptions options = noCheck();
    DearomatizationsStorage storage;
    Dearomatizer dearomatizer(mol, nullptr, options);
    dearomatizer.enumerateDearomatizations(storage);
    EXPECT_EQ(storage.getGroupsCount(), 0);
    EXPECT_EQ(storage.getDearomatizationParams(), DEAROMATIZATIONS_NONE);
}

TEST(DearomatizerTest, ExocyclicDoubleBondJoinsTheGroupUnmatched)
{
    // 2-pyridone drawn aromatic: N0, C1(=O6), C2..C5.
    Molecule mol;
    addRing(mol, {"N", "C", "C", "C", "C", "C"});
    int oxygen = mol.addAtom(8);
    mol.addBond(1, oxygen, 2);

    DearomatizationsGroups groups(mol);
    ASSERT_EQ(groups.detectAromaticGroups(nullptr), 1);
    DearomatizationsGroups::GROUP_DATA data;
    groups.getGroupData(0, DearomatizationsGroups::GROUP_DATA_HETERO_ATOMS, data);
    EXPECT_EQ(std::vector<int>(data.atoms.ptr(), data.atoms.ptr() + data.atoms.size()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(groups.isAcceptDoubleBond(oxygen));
    EXPECT_FALSE(groups.isAcceptDoubleBond(1));

    AromaticityOptions options = noCheck();
    EXPECT_TRUE(MoleculeDearomatizer::dearomatizeMolecule(mol, options));
    EXPECT_EQ(bondOrders(mol), (std::vector<int>{1, 1, 2, 1, 2, 1, 2}));
}

// A double bond between atoms of two groups pulls neither into the other's
// group: the aromatic carbon C3 of NC1=N:C(NC(=N:1)N)SCCO needs its double
// bond from N2, which the double bond C1=N2 leaves none, so its group has no
// form, instead of a form that leaves C3 without its double bond.
TEST(DearomatizerTest, DoubleBondBetweenTwoGroupsMovesNeither)
{
    Molecule mol;
    BufferScanner scanner("NC1=N:C(NC(=N:1)N)SCCO");
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
    ASSERT_EQ(4, mol.getBondOrder(mol.findEdgeIndex(2, 3)));
    ASSERT_EQ(2, mol.getBondOrder(mol.findEdgeIndex(1, 2)));

    DearomatizationsGroups groups(mol);
    ASSERT_EQ(2, groups.detectAromaticGroups(nullptr));
    bool found = false;
    for (int g = 0; g < 2; g++)
    {
        DearomatizationsGroups::GROUP_DATA data;
        groups.getGroupData(g, 0, data);
        std::vector<int> atoms(data.atoms.ptr(), data.atoms.ptr() + data.atoms.size());
        if (std::find(atoms.begin(), atoms.end(), 3) != atoms.end())
        {
            EXPECT_NE(atoms.end(), std::find(atoms.begin(), atoms.end(), 2));
            found = true;
        }
    }
    EXPECT_TRUE(found);

    MoleculeDearomatizer::dearomatizeMolecule(mol, noCheck());
    EXPECT_EQ(4, mol.getBondOrder(mol.findEdgeIndex(2, 3)));
}

TEST(DearomatizerTest, SpecialConnectivities)
{
    // Thiophene with a sulfur at connectivity 3 (one methyl) must take a
    // double bond; so must a nitrogen at connectivity 4.
    for (const char* symbol : {"S", "N"})
    {
        SCOPED_TRACE(symbol);
        Molecule mol;
        addRing(mol, {symbol, "C", "C", "C", "C"});
        int methyl = mol.addAtom(6);
        mol.addBond(0, methyl, 1);
        if (std::string(symbol) == "N")
        {
            int second = mol.addAtom(6);
            mol.addBond(0, second, 1);
        }
        else
            mol.setImplicitH(0, 0);
        DearomatizationsGroups groups(mol);
        groups.detectAromaticGroups(nullptr);
        EXPECT_TRUE(groups.isAcceptDoubleBond(0));
    }
}

TEST(DearomatizerTest, ImpossibleConnectivityIsAnError)
{
    Molecule mol;
    addRing(mol, {"C", "C", "C", "C", "C", "C"});
    for (int i = 0; i < 3; i++)
        mol.addBond(0, mol.addAtom(6), 1);
    AromaticityOptions options = noCheck();
    EXPECT_EQ(errorOf([&] { Dearomatizer dearomatizer(mol, nullptr, options); }),
              "Dearomatization groups: atom_aromatic_connectivity < 0 on C having 5 drawn bonds, charge 0, and 0 radical electrons");
    std::vector<int> before = bondOrders(mol);
    EXPECT_NE(errorOf([&] { MoleculeDearomatizer::dearomatizeMolecule(mol, options); }), "no error");
    EXPECT_EQ(bondOrders(mol), before);
}

TEST(DearomatizerTest, LongChainsNeedNoDeepRecursion)
{
    // The group walk goes one level deeper per atom of a large ring.
    Molecule mol;
    std::vector<const char*> ring(3000, "C");
    addRing(mol, ring);
    AromaticityOptions options = noCheck();
    EXPECT_TRUE(MoleculeDearomatizer::dearomatizeMolecule(mol, options));
    for (int e = 0; e < 3000; e++)
        ASSERT_EQ(mol.getBondOrder(e) + mol.getBondOrder((e + 1) % 3000), 3) << e;
}

TEST(MoleculeDearomatizerTest, Dearomatizes)
{
    Molecule benzene;
    addRing(benzene, {"C", "C", "C", "C", "C", "C"});
    int revision = benzene.getEditRevision();
    EXPECT_TRUE(benzene.dearomatize(noCheck(true)));
    EXPECT_EQ(bondOrders(benzene), (std::vector<int>{2, 1, 2, 1, 2, 1}));
    EXPECT_NE(benzene.getEditRevision(), revision);

    Molecule imidazole;
    addRing(imidazole, {"N", "C", "N", "C", "C"});
    EXPECT_EQ(errorOf([&] { imidazole.dearomatize(noCheck(true)); }), "non-unique dearomatization: Dearomatization is not unique");
    EXPECT_TRUE(imidazole.dearomatize(noCheck(false)));
    EXPECT_EQ(bondOrders(imidazole), (std::vector<int>{2, 1, 1, 2, 1}));
}

TEST(MoleculeDearomatizerTest, RGroupFragmentsToo)
{
    Molecule mol;
    addRing(mol, {"C", "C", "C", "C", "C"});
    Molecule* fragment = new Molecule();
    addRing(*fragment, {"C", "C", "C", "C", "C", "C"});
    mol.rgroups.getRGroup(1).fragments.add(fragment);
    // The fragment's outcome leaves the result alone.
    EXPECT_FALSE(MoleculeDearomatizer::dearomatizeMolecule(mol, noCheck()));
    EXPECT_EQ(bondOrders(*fragment), (std::vector<int>{2, 1, 2, 1, 2, 1}));
}

TEST(MoleculeDearomatizerTest, GroupWithoutFormStaysAromatic)
{
    Molecule mol;
    addRing(mol, {"C", "C", "C", "C", "C"});
    addRing(mol, {"C", "C", "C", "C", "C", "C"});
    EXPECT_FALSE(MoleculeDearomatizer::dearomatizeMolecule(mol, noCheck()));
    EXPECT_EQ(bondOrders(mol), (std::vector<int>{4, 4, 4, 4, 4, 2, 1, 2, 1, 2, 1}));
}

std::string canonicalSmiles(Molecule& mol)
{
    Array<char> text;
    ArrayOutput output(text);
    CanonicalSmilesSaver saver(output);
    saver.saveMolecule(mol);
    return std::string(text.ptr(), text.size());
}

int countAromaticBonds(Molecule& mol)
{
    int count = 0;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        count += mol.getBondOrder(e) == 4 ? 1 : 0;
    return count;
}

// Rings written aromatic whose atoms carry an exocyclic double bond, which
// the plain model does not take as aromatic, so that every Kekule form
// fails the re-aromatization check: such an atom takes no ring double bond,
// and the molecule's entry point still gives the one Kekule form (the
// structure its Kekule spelling writes).
TEST(MoleculeDearomatizerTest, RingsWithExocyclicDoubleBondsKekulize)
{
    struct Case
    {
        const char* aromatic;
        const char* kekule;
    };
    const Case cases[] = {
        {"O=c1cc[nH]cc1", "O=C1C=CNC=C1"},             // 4-pyridone
        {"O=c1cccc[nH]1", "O=C1C=CC=CN1"},             // 2-pyridone
        {"O=c1ccc2ccccc2o1", "O=C1C=CC2=CC=CC=C2O1"},  // coumarin
        {"S=c1[nH]c2ccccc2s1", "S=C1NC2=CC=CC=C2S1"},  // 2(3H)-benzothiazolethione
        {"O=c1cccccc1O", "O=C1C=CC=CC=C1O"},           // tropolone
        {"N=c1[nH]ccs1", "N=C1NC=CS1"},                // C=N
        {"O=s1cccc1", "O=S1C=CC=C1"},                  // S=O
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.aromatic);
        Molecule mol;
        BufferScanner scanner(c.aromatic);
        SmilesLoader(scanner).loadMolecule(mol);
        EXPECT_TRUE(mol.dearomatize(AromaticityOptions(AromaticityOptions::PLAIN)));
        EXPECT_EQ(0, countAromaticBonds(mol));

        Molecule kekule;
        BufferScanner kekule_scanner(c.kekule);
        SmilesLoader(kekule_scanner).loadMolecule(kekule);
        EXPECT_EQ(canonicalSmiles(kekule), canonicalSmiles(mol));
    }

    // Without a form that adds no hydrogen (an azepine whose nitrogen has
    // no count) the group stays aromatic, as before.
    Molecule azepine;
    BufferScanner scanner("c1ccccnc1");
    SmilesLoader(scanner).loadMolecule(azepine);
    EXPECT_FALSE(azepine.dearomatize(AromaticityOptions(AromaticityOptions::PLAIN)));
    EXPECT_EQ(7, countAromaticBonds(azepine));
}

TEST(MoleculeDearomatizerTest, RestoresHydrogens)
{
    // Pyrrole and pyridine in one molecule, both nitrogens without counts.
    Molecule mol;
    addRing(mol, {"N", "C", "C", "C", "C"});
    addRing(mol, {"N", "C", "C", "C", "C", "C"});
    EXPECT_EQ(mol.getImplicitH_NoThrow(0, -1), -1);
    EXPECT_EQ(mol.getImplicitH_NoThrow(5, -1), -1);
    std::vector<int> before = bondOrders(mol);
    EXPECT_TRUE(MoleculeDearomatizer::restoreHydrogens(mol, noCheck()));
    EXPECT_EQ(mol.getImplicitH(0), 1);
    EXPECT_EQ(mol.getImplicitH(5), 0);
    EXPECT_EQ(bondOrders(mol), before);
    EXPECT_EQ(errorOf([&] { Molecule::checkForConsistency(mol); }), "no error");
}

TEST(MoleculeDearomatizerTest, NothingToRestore)
{
    Molecule mol;
    addRing(mol, {"C", "C", "C", "C", "C", "C"});
    EXPECT_FALSE(MoleculeDearomatizer::restoreHydrogens(mol, noCheck()));
    EXPECT_FALSE(mol.restoreAromaticHydrogens(true));
    EXPECT_EQ(bondOrders(mol), (std::vector<int>{4, 4, 4, 4, 4, 4}));
}

TEST(MoleculeDearomatizerTest, AmbiguousHydrogens)
{
    Molecule mol;
    addRing(mol, {"N", "C", "N", "C", "C"});
    EXPECT_EQ(errorOf([&] { MoleculeDearomatizer::restoreHydrogens(mol, noCheck(true)); }),
              "non-unique dearomatization: Dearomatization is not unique. Cannot restore hydrogens.");
    EXPECT_EQ(mol.getImplicitH_NoThrow(0, -1), -1);
    EXPECT_EQ(mol.getImplicitH_NoThrow(2, -1), -1);

    EXPECT_TRUE(MoleculeDearomatizer::restoreHydrogens(mol, noCheck(false)));
    EXPECT_EQ(mol.getImplicitH(0), 0);
    EXPECT_EQ(mol.getImplicitH(2), 1);
}

TEST(MoleculeDearomatizerTest, RestoresWithTheRearomatizationCheck)
{
    // The molecule's own entry point: extended method, re-aromatization check.
    Molecule pyrrole;
    addRing(pyrrole, {"N", "C", "C", "C", "C"});
    EXPECT_TRUE(pyrrole.restoreAromaticHydrogens(true));
    EXPECT_EQ(pyrrole.getImplicitH(0), 1);

    Molecule imidazole;
    addRing(imidazole, {"N", "C", "N", "C", "C"});
    EXPECT_EQ(errorOf([&] { imidazole.restoreAromaticHydrogens(true); }),
              "non-unique dearomatization: Dearomatization is not unique. Cannot restore hydrogens.");
    EXPECT_EQ(imidazole.getImplicitH_NoThrow(0, -1), -1);
    EXPECT_TRUE(imidazole.restoreAromaticHydrogens(false));
    EXPECT_EQ(imidazole.getImplicitH(0), 0);
    EXPECT_EQ(imidazole.getImplicitH(2), 1);
}

// The hydrogen counts of a SMILES text's aromatic atoms other than carbon after the
// restoration the search core runs ("N0 S1" and so on, "?" for an unknown
// count), or the error it raises.
std::string restoredHeteroatomHydrogens(const char* smiles, bool unique)
{
    Molecule mol;
    BufferScanner scanner(smiles);
    SmilesLoader(scanner).loadMolecule(mol);
    std::string error = errorOf([&] { mol.restoreAromaticHydrogens(unique); });
    if (error != "no error")
        return error;
    std::string counts;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        if (mol.getAtomNumber(v) == 6 || mol.getAtomAromaticity(v) != 1)
            continue;
        int h = mol.getImplicitH_NoThrow(v, -1);
        counts += std::string(counts.empty() ? "" : " ") + Element::toString(mol.getAtomNumber(v)) +
                  (h < 0 ? "?" : std::to_string(h));
    }
    return counts;
}

TEST(MoleculeDearomatizerTest, UnwrittenHydrogensAreTheFewestTheRingsNeed)
{
    const std::string non_unique = "non-unique dearomatization: Dearomatization is not unique. Cannot restore hydrogens.";
    struct Case
    {
        const char* smiles;
        bool unique;
        std::string counts;
    };
    const Case cases[] = {
        // Pyrrole needs its hydrogen; pyridine and pyrimidine have none.
        {"c1ccnc1", true, "N1"},
        {"c1ccncc1", true, "N0"},
        // Kekule forms with hydrogens on ring nitrogens exist, but one form
        // without any: that one is the reading.
        {"c1nncc2nccnc12", true, "N0 N0 N0 N0"},
        {"c1cc2nnnn2nc1", true, "N0 N0 N0 N0 N0"},
        {"n1nccc2c1ccc3nonc32", true, "N0 N0 N0 O0 N0"},
        // Imidazole: one hydrogen, on either nitrogen.
        {"c1ncnc1", true, non_unique},
        {"c1ncnc1", false, "N0 N1"},
        // Rings the model does not take as aromatic: a form without added
        // hydrogens still gives the counts ...
        {"O=c1c(=C)sc2ncnn12", true, "S0 N0 N0 N0"},
        // ... one that would add a hydrogen does not (an azepine).
        {"c1ccccnc1", true, "N?"},
        // A ring sulfur with two exocyclic double bonds has no hydrogen.
        {"O=s1(=O)ccc2ccccc21", true, "S0"},
        {"s1(nc(c2c1cccc2)N)(=O)=O", true, "S0 N0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        EXPECT_EQ(c.counts, restoredHeteroatomHydrogens(c.smiles, c.unique));
    }
}

TEST(MoleculeDearomatizerTest, AromatizedThenDearomatized)
{
    // Kekule naphthalene, aromatized by the aromatizer and back.
    Molecule mol;
    for (int i = 0; i < 10; i++)
        mol.addAtom(6);
    int bonds[11][3] = {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 0, 1},
                        {0, 6, 1}, {6, 7, 2}, {7, 8, 1}, {8, 9, 2}, {9, 1, 1}};
    for (auto& bond : bonds)
        mol.addBond(bond[0], bond[1], bond[2]);
    AromaticityOptions options(AromaticityOptions::PLAIN);
    ASSERT_TRUE(mol.aromatize(options));
    ASSERT_EQ(mol.getBondOrder(0), 4);
    EXPECT_TRUE(mol.dearomatize(options));
    for (int v = 0; v < 10; v++)
    {
        int doubles = 0;
        const Vertex& vertex = mol.getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            doubles += mol.getBondOrder(vertex.neiEdge(i)) == 2 ? 1 : 0;
        EXPECT_EQ(doubles, 1) << v;
    }
}

// Every Kekule form once, up to the limit: each is a form (the molecule
// written in it reads back consistent and aromatizes to the same rings),
// and no two are alike.
TEST(MoleculeDearomatizerTest, EnumeratesEveryForm)
{
    const struct
    {
        const char* smiles;
        int limit;
        int forms;
    } cases[] = {
        {"c1ccccc1", 16, 2},
        {"c1ccc2ccccc2c1", 16, 3},
        {"c1ccc2cc3ccccc3cc2c1", 16, 4},
        {"c1ccc(-c2ccccc2)cc1", 16, 4},
        {"c1cc[nH]c1", 16, 1},
        {"Oc1ncnc2[nH]cnc12", 16, 2},
        {"c1ccc2cc3ccccc3cc2c1", 3, 3},
        {"c1ccccc1", 0, 0},
        {"C1CCCCC1", 16, 0},
        {"c1cccc1", 16, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.smiles) + " limit " + std::to_string(c.limit));
        Molecule mol;
        BufferScanner scanner(c.smiles);
        SmilesLoader(scanner).loadMolecule(mol);
        std::string error = errorOf([&] { mol.restoreAromaticHydrogens(true); });
        int aromatic = 0;
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            aromatic += mol.getBondOrder(e) == 4 ? 1 : 0;
        std::vector<int> before = bondOrders(mol);

        Array<int> bonds;
        ObjArray<Array<char>> found;
        MoleculeDearomatizer::enumerateForms(mol, AromaticityOptions(AromaticityOptions::PLAIN), c.limit, bonds, found);
        ASSERT_EQ(c.forms, found.size()) << error;
        EXPECT_EQ(before, bondOrders(mol));
        std::vector<std::string> seen;
        for (int k = 0; k < found.size(); k++)
        {
            ASSERT_EQ(bonds.size(), found[k].size());
            std::string orders(found[k].ptr(), found[k].size());
            EXPECT_EQ(seen.end(), std::find(seen.begin(), seen.end(), orders)) << k;
            seen.push_back(orders);
            Molecule form;
            form.clone_KeepIndices(mol, 0);
            for (int i = 0; i < bonds.size(); i++)
                form.setBondOrder(bonds[i], found[k][i], true);
            EXPECT_EQ("no error", errorOf([&] { Molecule::checkForConsistency(form); })) << k;
            form.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
            EXPECT_EQ(before, bondOrders(form)) << k;
            EXPECT_EQ(aromatic, bonds.size());
        }
    }
}

// The forms of chosen bonds part by part, each part (here: each component
// of the molecule, or none where the part is -1) on its own: a part of two
// groups has the product of their forms; a part that holds a group without
// a form has neither bonds nor forms; a part cut at the limit leaves the
// parts after it whole. Each form written into the molecule reads back
// consistent.
TEST(MoleculeDearomatizerTest, EnumeratesFormsByPart)
{
    const struct
    {
        const char* smiles;
        int limit;
        std::vector<int> part_of_component;
        std::vector<int> forms;
    } cases[] = {
        {"c1ccc2ccccc2c1.c1ccccc1", 16, {0, 1}, {3, 2}},
        {"c1ccc2ccccc2c1.c1ccccc1", 16, {1, -1}, {0, 3}},
        // Biphenylene written with single bonds in the four-ring: two
        // groups, one part.
        {"c1ccc2c(c1)-c1ccccc1-2", 16, {0}, {4}},
        {"[cH]1[cH][cH][cH][cH]1.c1ccccc1", 16, {0, 1}, {0, 2}},
        {"c1ccc2cc3ccccc3cc2c1.c1ccc2ccccc2c1", 2, {0, 1}, {2, 2}},
        {"c1ccc2cc3ccccc3cc2c1.c1ccc2ccccc2c1", 0, {0, 1}, {0, 0}},
        {"C1CCCCC1", 16, {0}, {0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.smiles) + " limit " + std::to_string(c.limit));
        Molecule mol;
        BufferScanner scanner(c.smiles);
        SmilesLoader(scanner).loadMolecule(mol);
        errorOf([&] { mol.restoreAromaticHydrogens(true); });
        int parts = (int)c.forms.size();
        Array<int> part;
        part.clear_resize(mol.edgeEnd());
        part.fffill();
        std::vector<int> aromatic(parts, 0);
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        {
            if (mol.getBondOrder(e) != 4)
                continue;
            part[e] = c.part_of_component[mol.vertexComponent(mol.getEdge(e).beg)];
            if (part[e] >= 0)
                aromatic[part[e]]++;
        }
        std::vector<int> before = bondOrders(mol);

        ObjArray<Array<int>> bonds;
        ObjArray<ObjArray<Array<char>>> found;
        MoleculeDearomatizer::enumerateFormsByPart(mol, noCheck(), c.limit, part, parts, bonds, found);
        ASSERT_EQ(parts, found.size());
        ASSERT_EQ(parts, bonds.size());
        EXPECT_EQ(before, bondOrders(mol));
        for (int p = 0; p < parts; p++)
        {
            SCOPED_TRACE("part " + std::to_string(p));
            EXPECT_EQ(c.forms[p], found[p].size());
            if (found[p].size() > 0)
            {
                EXPECT_EQ(aromatic[p], bonds[p].size());
            }
            for (int i = 0; i < bonds[p].size(); i++)
                EXPECT_EQ(p, part[bonds[p][i]]);
            std::vector<std::string> seen;
            for (int k = 0; k < found[p].size(); k++)
            {
                ASSERT_EQ(bonds[p].size(), found[p][k].size());
                std::string orders(found[p][k].ptr(), found[p][k].size());
                EXPECT_EQ(seen.end(), std::find(seen.begin(), seen.end(), orders)) << k;
                seen.push_back(orders);
                Molecule form;
                form.clone_KeepIndices(mol, 0);
                for (int i = 0; i < bonds[p].size(); i++)
                    form.setBondOrder(bonds[p][i], found[p][k][i], true);
                EXPECT_EQ("no error", errorOf([&] { Molecule::checkForConsistency(form); })) << k;
            }
        }
    }
}

TEST(MoleculeDearomatizerTest, SameResultsOnManyThreads)
{
    auto run = [](std::vector<int>& out) {
        for (int round = 0; round < 20; round++)
        {
            Molecule mol;
            addRing(mol, {"N", "C", "N", "C", "C"});
            addRing(mol, {"N", "C", "C", "C", "C"});
            addRing(mol, {"C", "C", "C", "C", "C", "C"});
            MoleculeDearomatizer::restoreHydrogens(mol, noCheck());
            MoleculeDearomatizer::dearomatizeMolecule(mol, noCheck());
            out = bondOrders(mol);
            for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
                out.push_back(mol.getImplicitH(v));
        }
    };
    std::vector<int> expected;
    run(expected);
    std::vector<std::vector<int>> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back(run, std::ref(result));
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, expected);
}

class DearomatizationMatcherTest : public ::testing::Test
{
protected:
    // Benzene (bonds 0..5 around the ring) with a methyl on atom 0 (bond 6).
    void SetUp() override
    {
        addRing(mol, {"C", "C", "C", "C", "C", "C"});
        mol.addBond(0, mol.addAtom(6), 1);
        Dearomatizer dearomatizer(mol, nullptr, options);
        dearomatizer.enumerateDearomatizations(storage);
    }

    Molecule mol;
    AromaticityOptions options = noCheck();
    DearomatizationsStorage storage;
};

TEST_F(DearomatizationMatcherTest, FixedBondsExcludeNeighbours)
{
    for (int fixed = 0; fixed < 2; fixed++)
    {
        SCOPED_TRACE(fixed);
        DearomatizationMatcher matcher(storage, mol, nullptr);
        ASSERT_TRUE(matcher.isAbleToFixBond(fixed, 2));
        ASSERT_TRUE(matcher.fixBond(fixed, 2));
        struct Case
        {
            int step;
            bool expected;
        } cases[] = {{1, false}, {5, false}, {3, false}, {2, true}, {4, true}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.step);
            EXPECT_EQ(matcher.isAbleToFixBond((fixed + c.step) % 6, 2), c.expected);
            EXPECT_EQ(matcher.isAbleToFixBond((fixed + c.step) % 6, 1), !c.expected);
        }
        matcher.unfixBond(fixed);
        EXPECT_TRUE(matcher.isAbleToFixBond((fixed + 1) % 6, 2));
    }
}

TEST_F(DearomatizationMatcherTest, ReleasingAnUnfixedBondChangesNothing)
{
    // Bond 1 is released before it, and bond 0 after it, was fixed; the
    // release of the fixed bond by its atom must still free bond 0's
    // neighbour.
    DearomatizationMatcher matcher(storage, mol, nullptr);
    matcher.unfixBond(1);
    matcher.unfixBond(6);
    ASSERT_TRUE(matcher.fixBond(1, 2));
    EXPECT_FALSE(matcher.isAbleToFixBond(0, 2));
    matcher.unfixBond(0);
    EXPECT_FALSE(matcher.isAbleToFixBond(0, 2));
    matcher.unfixBondByAtom(1);
    EXPECT_TRUE(matcher.isAbleToFixBond(0, 2));
    EXPECT_TRUE(matcher.isAbleToFixBond(2, 2));

    // Released twice.
    ASSERT_TRUE(matcher.fixBond(3, 2));
    matcher.unfixBond(3);
    matcher.unfixBond(3);
    ASSERT_TRUE(matcher.fixBond(3, 2));
    matcher.unfixBondByAtom(4);
    EXPECT_TRUE(matcher.isAbleToFixBond(4, 2));
}

TEST_F(DearomatizationMatcherTest, ConflictingFixesAdaptOtherForms)
{
    DearomatizationMatcher matcher(storage, mol, nullptr);
    EXPECT_TRUE(matcher.fixBond(0, 1));
    EXPECT_TRUE(matcher.fixBond(2, 1));
    EXPECT_FALSE(matcher.fixBond(4, 2));
    EXPECT_TRUE(matcher.fixBond(1, 2));
    EXPECT_TRUE(matcher.isAbleToFixBond(3, 2));
}

TEST_F(DearomatizationMatcherTest, OutsideBondsAndTripleOrder)
{
    DearomatizationMatcher matcher(storage, mol, nullptr);
    EXPECT_FALSE(matcher.isAbleToFixBond(6, 1));
    EXPECT_FALSE(matcher.fixBond(6, 1));
    EXPECT_FALSE(matcher.isAbleToFixBond(0, 3));
}

TEST(DearomatizationMatcherModesTest, HeteroatomStatesAndAllForms)
{
    for (int mode : {DEAROMATIZATIONS_ALL, DEAROMATIZATIONS_HETEROATOM_STATES})
    {
        SCOPED_TRACE(mode);
        Molecule mol;
        addRing(mol, {"N", "C", "N", "C", "C"});
        AromaticityOptions options = noCheck();
        DearomatizationsStorage storage;
        Dearomatizer dearomatizer(mol, nullptr, options);
        dearomatizer.setDearomatizationParams(mode);
        dearomatizer.enumerateDearomatizations(storage);

        DearomatizationMatcher matcher(storage, mol, nullptr);
        // Bond 1 (C1-N2) is double only in the second form.
        EXPECT_TRUE(matcher.fixBond(1, 2));
        EXPECT_FALSE(matcher.isAbleToFixBond(0, 2));
        EXPECT_TRUE(matcher.isAbleToFixBond(3, 2));
        matcher.unfixBond(1);
        EXPECT_TRUE(matcher.isAbleToFixBond(0, 2));
    }
}

} // namespace
} // namespace tarvic
