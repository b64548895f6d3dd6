/*
 * Checks how a matcher built on a target molecule finds its charged or electron-poor pi systems
 * and decides whether a query embedding fits at least one placement of their electrons. The
 * targets are small molecules written as atom and bond rows or loaded from SMILES, the queries are
 * chains of constraint trees. A mapping is indexed by query atom and holds the target atom, or -1
 * where the query atom is not embedded. One matcher serves many checks, so several tests repeat or
 * interleave them to show that no check leaves constraints behind for the next.
 */
#include "molecule/molecule_pi_systems_matcher.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "base/tests/expect_error.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "formats/smiles_loader.h"

using namespace tarvic;

namespace
{

using QAtom = QueryMolecule::Atom;
using QBond = QueryMolecule::Bond;
using QM = QueryMolecule;

struct TargetAtom
{
    int number;
    int hydrogens;
    int charge;
    int radical;
};

struct TargetBond
{
    int beg;
    int end;
    int order;
};

// A target with every hydrogen count and radical stated.
void buildTarget(Molecule& mol, std::initializer_list<TargetAtom> atoms, std::initializer_list<TargetBond> bonds)
{
    mol.clear();
    for (const TargetAtom& atom : atoms)
    {
        int idx = mol.addAtom(atom.number);
        // Charges go in with the atoms, before the bonds; a zero is not written explicitly.
        if (atom.charge != 0)
            mol.setAtomCharge(idx, atom.charge);
    }
    for (const TargetBond& bond : bonds)
        mol.addBond(bond.beg, bond.end, bond.order);
    // Hydrogens and radicals are set in a second pass, after the last bond, so the stated numbers
    // are the final word and nothing added later can change the valence picture they describe. The
    // counter assumes that atoms are numbered from 0 in list order.
    int i = 0;
    for (const TargetAtom& atom : atoms)
    {
        mol.setImplicitH(i, atom.hydrogens);
        mol.setAtomRadical(i, atom.radical);
        i++;
    }
}

void loadSmiles(Molecule& mol, const char* text)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

// CH2=CH-CH2(+).
void buildAllylCation(Molecule& mol)
{
    // Atom 2 carries the charge, bond 0 is the double bond and bond 1 the single one. The other
    // resonance form has the charge on atom 0 and the double bond at bond 1.
    buildTarget(mol, {{6, 2, 0, 0}, {6, 1, 0, 0}, {6, 2, 1, 0}}, {{0, 1, 2}, {1, 2, 1}});
}

// A query chain of carbons: atom trees and bond trees in order.
void buildQuery(QueryMolecule& query, std::initializer_list<QAtom*> atoms, std::initializer_list<QBond*> bonds)
{
    // Bond i joins atoms i and i + 1, so a chain takes one bond fewer than atoms, and an empty
    // bond list suits a single atom. The trees are handed to the query as raw pointers and are not
    // deleted here, so each may be passed just once.
    query.clear();
    for (QAtom* atom : atoms)
        query.addAtom(atom);
    int i = 0;
    for (QBond* bond : bonds)
    {
        query.addBond(i, i + 1, bond);
        i++;
    }
}

QAtom* carbon()
{
    return new QAtom(QM::ATOM_NUMBER, 6);
}

QAtom* carbonWith(int what, int value)
{
    // Joins the element and one more constraint with a logical and. Both nodes are new on each
    // call, so no two queries share a tree.
    return QAtom::und(carbon(), new QAtom(what, value));
}

QBond* order(int value)
{
    return new QBond(QM::BOND_ORDER, value);
}

// The marks follow the iteration order of the vertices. They line up with atom indices as long as
// no atom has been removed from the target, which holds for the targets here.
std::vector<bool> atomsInPiSystems(MoleculePiSystemsMatcher& matcher, Molecule& target)
{
    std::vector<bool> marks;
    for (int i = target.vertexBegin(); i != target.vertexEnd(); i = target.vertexNext(i))
        marks.push_back(matcher.isAtomInPiSystem(i));
    return marks;
}

} // namespace

TEST(MoleculePiSystemsMatcherTest, TargetWithoutChargesOrVacantOrbitalsAcceptsAnyEmbedding)
{
    Molecule target;
    loadSmiles(target, "CC(=O)OC=CC#N");
    MoleculePiSystemsMatcher matcher(target);
    for (int i = target.vertexBegin(); i != target.vertexEnd(); i = target.vertexNext(i))
        EXPECT_FALSE(matcher.isAtomInPiSystem(i)) << i;

    // A query that contradicts the target everywhere: the check leaves it
    // to the ordinary comparison.
    QueryMolecule query;
    // Mapped onto the plain double bond between atoms 4 and 5, this asks for charges +2 and -2 and
    // a triple bond. The true result therefore does not mean that the query matches, just that no
    // pi system objects.
    buildQuery(query, {carbonWith(QM::ATOM_CHARGE, 2), carbonWith(QM::ATOM_CHARGE, -2)}, {order(3)});
    const int mapping[] = {4, 5};
    EXPECT_TRUE(matcher.checkEmbedding(query, mapping));
}

TEST(MoleculePiSystemsMatcherTest, WhichAtomsJoinAPiSystem)
{
    struct Case
    {
        const char* name;
        // The backing array of each list lives as long as the cases array, because the rows are
        // initialized in place. A copied row would not keep it alive, so the loop takes the rows
        // by reference.
        std::initializer_list<TargetAtom> atoms;
        std::initializer_list<TargetBond> bonds;
        std::vector<bool> expected;
    } cases[] = {
        {"allyl cation", {{6, 2, 0, 0}, {6, 1, 0, 0}, {6, 2, 1, 0}}, {{0, 1, 2}, {1, 2, 1}}, {true, true, true}},
        {"saturated carbons stay outside",
         {{6, 3, 0, 0}, {6, 2, 0, 0}, {6, 1, 0, 0}, {6, 1, 0, 0}, {6, 2, 1, 0}},
         {{0, 1, 1}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}},
         {false, false, true, true, true}},
        {"charge on a ring",
         {{6, 1, 0, 0}, {6, 1, 0, 0}, {6, 1, 0, 0}, {6, 1, 0, 0}, {6, 1, 1, 0}},
         {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 0, 1}},
         {false, false, false, false, false}},
        {"charge left alone", {{6, 3, 0, 0}, {6, 1, 1, 0}, {6, 3, 0, 0}}, {{0, 1, 1}, {1, 2, 1}}, {false, false, false}},
        {"tin", {{50, 2, 1, 0}, {6, 1, 0, 0}, {6, 2, 0, 0}}, {{0, 1, 1}, {1, 2, 2}}, {true, true, true}},
        {"lead", {{82, 2, 1, 0}, {6, 1, 0, 0}, {6, 2, 0, 0}}, {{0, 1, 1}, {1, 2, 2}}, {false, false, false}},
        {"indium", {{49, 2, 0, 0}, {6, 1, 0, 0}, {6, 2, 0, 0}}, {{0, 1, 1}, {1, 2, 2}}, {true, true, true}},
        {"thallium", {{81, 2, 0, 0}, {6, 1, 0, 0}, {6, 2, 0, 0}}, {{0, 1, 1}, {1, 2, 2}}, {false, false, false}},
    };
    // A charge needs an unsaturated neighbour to form a system: the isolated cation stays outside,
    // and so do the saturated carbons next to an allyl cation. A charge in a ring stays outside
    // together with the whole ring. Neutral indium joins without any charge, by its vacant
    // orbital. The metal pairs show where the elements stop: tin and indium join, lead and
    // thallium do not.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule target;
        buildTarget(target, c.atoms, c.bonds);
        MoleculePiSystemsMatcher matcher(target);
        EXPECT_EQ(c.expected, atomsInPiSystems(matcher, target));
    }
}

TEST(MoleculePiSystemsMatcherTest, AromaticRingsStayOutside)
{
    // A benzyl cation: the ring is aromatic, the charged carbon alone.
    Molecule target;
    loadSmiles(target, "c1ccccc1[CH2+]");
    MoleculePiSystemsMatcher matcher(target);
    // The loop covers the charged carbon too. Its one neighbour is in the aromatic ring, so it has
    // no partner left to form a system with.
    for (int i = target.vertexBegin(); i != target.vertexEnd(); i = target.vertexNext(i))
        EXPECT_FALSE(matcher.isAtomInPiSystem(i)) << i;
}

TEST(MoleculePiSystemsMatcherTest, QueryMatchesEitherResonanceForm)
{
    Molecule target;
    buildAllylCation(target);
    MoleculePiSystemsMatcher matcher(target);
    EXPECT_TRUE(matcher.isBondInPiSystem(0));
    EXPECT_TRUE(matcher.isBondInPiSystem(1));

    // The double bond asked for lies between query atoms 1 and 2. In the first row it lands on the
    // drawn double bond, with the charge on target atom 2. In the second the mapping is turned
    // round, so the charge must move to atom 0 and the double bond to bond 1. An atom cannot have
    // both the charge and the double bond, the middle atom is neutral in both forms, and one pi
    // bond is not enough for a triple bond.
    struct Case
    {
        const char* name;
        int charge_atom; // query atom with charge +1, -1 for none
        int bond_order;  // of the query bond
        std::vector<int> mapping;
        bool expected;
    } cases[] = {
        {"drawn form", 0, 2, {2, 1, 0}, true},
        {"other form", 0, 2, {0, 1, 2}, true},
        {"charge on the end of the double bond", 2, 2, {0, 1, 2}, false},
        {"charge in the middle", 1, 1, {0, 1, 2}, false},
        {"triple bond", -1, 3, {0, 1, 2}, false},
        {"partial embedding", 0, 2, {2, 1, -1}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QueryMolecule query;
        query.addAtom(c.charge_atom == 0 ? carbonWith(QM::ATOM_CHARGE, 1) : carbon());
        query.addAtom(c.charge_atom == 1 ? carbonWith(QM::ATOM_CHARGE, 1) : carbon());
        query.addAtom(c.charge_atom == 2 ? carbonWith(QM::ATOM_CHARGE, 1) : carbon());
        // The query bond order sits on the bond between query atoms 1 and 2;
        // the other bond is any bond.
        query.addBond(0, 1, new QBond());
        query.addBond(1, 2, order(c.bond_order));
        EXPECT_EQ(c.expected, matcher.checkEmbedding(query, c.mapping.data()));
    }
}

TEST(MoleculePiSystemsMatcherTest, OddElectronCountRaisesOnFirstTouch)
{
    // CH2=CH-CH(+) with one unpaired electron.
    Molecule target;
    // The double bond brings two electrons and the radical one more, three in all, which cannot be
    // split into pairs.
    buildTarget(target, {{6, 2, 0, 0}, {6, 1, 0, 0}, {6, 1, 1, 2}}, {{0, 1, 2}, {1, 2, 1}});
    MoleculePiSystemsMatcher matcher(target);
    ASSERT_TRUE(matcher.isAtomInPiSystem(2));

    QueryMolecule query;
    buildQuery(query, {carbon()}, {});
    // With the query atom unmapped no pi system is touched, so the odd count goes unnoticed. The
    // error belongs to the first check that needs the electrons, not to the constructor.
    const int untouched[] = {-1};
    EXPECT_TRUE(matcher.checkEmbedding(query, untouched));
    const int touching[] = {1};
    // The second round guards against a failed first attempt leaving the system marked as
    // prepared; the same error has to come again.
    for (int round = 0; round < 2; round++)
        EXPECT_TARVIC_ERROR(matcher.checkEmbedding(query, touching), MoleculePiSystemsMatcher::Error,
                            "Pi-system matcher: Electrons number must be even");
}

TEST(MoleculePiSystemsMatcherTest, UnsupportedQueryConstraints)
{
    Molecule target;
    buildAllylCation(target);
    MoleculePiSystemsMatcher matcher(target);
    // Both atoms belong to the pi system, so the constraints reach the electron placement and are
    // not left to the ordinary comparison.
    const int mapping[] = {0, 1};

    // The trees are created together with the table, and each row is consumed by one query in the
    // loop. Running the loop twice over the same table would pass the same trees again.
    struct Case
    {
        const char* name;
        QAtom* atom;
        QBond* bond;
        const char* message;
    } cases[] = {
        {"single or triple", carbon(), QBond::oder(order(1), order(3)),
         "Pi-system matcher: Unsupported bond order specified (can be single or triple)"},
        {"double or triple", carbon(), QBond::oder(order(2), order(3)),
         "Pi-system matcher: Unsupported bond order specified (can be double or triple)"},
        {"charge list", QAtom::und(carbon(), QAtom::oder(new QAtom(QM::ATOM_CHARGE, 0), new QAtom(QM::ATOM_CHARGE, 1))),
         new QBond(), "Pi-system matcher: Unsupported atom charge specified"},
        {"valence list", QAtom::und(carbon(), QAtom::oder(new QAtom(QM::ATOM_VALENCE, 3), new QAtom(QM::ATOM_VALENCE, 4))),
         new QBond(), "Pi-system matcher: Unsupported atom charge specified"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QueryMolecule query;
        buildQuery(query, {c.atom, carbon()}, {c.bond});
        EXPECT_TARVIC_ERROR(matcher.checkEmbedding(query, mapping), MoleculePiSystemsMatcher::Error, c.message);
    }

    // Single or double is a constraint the localizer takes.
    QueryMolecule query;
    // Of the order lists, this one is accepted: the localizer can leave a bond open between single
    // and double. The same atoms and mapping raised errors with a triple bond in the list.
    buildQuery(query, {carbon(), carbon()}, {QBond::oder(order(1), order(2))});
    EXPECT_TRUE(matcher.checkEmbedding(query, mapping));
}

TEST(MoleculePiSystemsMatcherTest, RepeatedChecksAreIndependent)
{
    Molecule target;
    buildAllylCation(target);
    MoleculePiSystemsMatcher matcher(target);

    // Valence 4 on the drawn cation end needs the other resonance form;
    // valence 2 is below its three sigma connections.
    struct Case
    {
        // Target atom 2 has two hydrogens and one neighbour, three sigma connections. Valence 3 is
        // the drawn cation, 4 adds the pi bond of the other form, and 2 cannot be reached by any
        // placement.
        int valence;
        bool expected;
    } cases[] = {{4, true}, {3, true}, {2, false}};
    const int mapping[] = {2, 1};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.valence);
        QueryMolecule query;
        buildQuery(query, {carbonWith(QM::ATOM_VALENCE, c.valence), carbon()}, {new QBond()});
        EXPECT_EQ(c.expected, matcher.checkEmbedding(query, mapping));
        // Asked twice on purpose: a valence still fixed from the first call could turn the second
        // answer, also after a refused match.
        EXPECT_EQ(c.expected, matcher.checkEmbedding(query, mapping));
    }

    // A bond fixed by one check is free in the next.
    QueryMolecule single;
    buildQuery(single, {carbon(), carbon()}, {order(1)});
    QueryMolecule twofold;
    buildQuery(twofold, {carbon(), carbon()}, {order(2)});
    for (int round = 0; round < 2; round++)
    {
        // Both queries cover the same target bond, drawn single. If the single order stayed fixed
        // after the first check, the double order asked for next could not be placed. The second
        // round tests the opposite sequence as well.
        EXPECT_TRUE(matcher.checkEmbedding(single, mapping));
        EXPECT_TRUE(matcher.checkEmbedding(twofold, mapping));
    }
}

TEST(MoleculePiSystemsMatcherTest, EnolateChargeMovesBetweenOxygenAndCarbon)
{
    // CH2=CH-O(-): the query may ask for the carbanion form.
    Molecule target;
    loadSmiles(target, "C=C[O-]");
    MoleculePiSystemsMatcher matcher(target);
    ASSERT_EQ((std::vector<bool>{true, true, true}), atomsInPiSystems(matcher, target));

    // The system has one negative charge to place, on the oxygen or on the end carbon. With 0 and
    // 0 it would have to sit on the middle carbon, which has no room for it beside the pi bond.
    // Two negative charges are one too many, and +1 with -1 does not add up to the total.
    struct Case
    {
        int carbon_charge;
        int oxygen_charge;
        bool expected;
    } cases[] = {{0, -1, true}, {-1, 0, true}, {0, 0, false}, {-1, -1, false}, {1, -1, false}};
    const int mapping[] = {0, 1, 2};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.carbon_charge << " " << c.oxygen_charge);
        QueryMolecule query;
        buildQuery(query,
                   {carbonWith(QM::ATOM_CHARGE, c.carbon_charge), carbon(),
                    QAtom::und(new QAtom(QM::ATOM_NUMBER, 8), new QAtom(QM::ATOM_CHARGE, c.oxygen_charge))},
                   {new QBond(), new QBond()});
        EXPECT_EQ(c.expected, matcher.checkEmbedding(query, mapping));
    }

    // The placement of the last check can be written out.
    QueryMolecule query;
    buildQuery(query, {carbonWith(QM::ATOM_CHARGE, -1), carbon(), new QAtom(QM::ATOM_NUMBER, 8)}, {new QBond(), new QBond()});
    // Must succeed before copyLocalization is called, because that call writes out the placement
    // this check arrived at.
    ASSERT_TRUE(matcher.checkEmbedding(query, mapping));
    Molecule copy;
    // The clone keeps the atom and bond indices of the target, so the placement can be written to
    // it directly and the target itself stays as loaded.
    copy.clone(target, nullptr, nullptr, 0);
    matcher.copyLocalization(copy);
    // The carbanion form: the charge is on carbon 0, the oxygen is neutral, and the double bond
    // has moved from bond 0 to the carbon-oxygen bond 1.
    EXPECT_EQ(-1, copy.getAtomCharge(0));
    EXPECT_EQ(0, copy.getAtomCharge(2));
    EXPECT_EQ(1, copy.getBondOrder(0));
    EXPECT_EQ(2, copy.getBondOrder(1));
}
