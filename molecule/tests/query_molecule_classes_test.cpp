// Tests of the query atom and bond classes, the query atom labels and the
// hydrogen count that writers state.
#include <gtest/gtest.h>

#include <vector>

#include "molecule/molecule.h"
#include "formats/molecule_savers.h"
#include "molecule/query_molecule.h"
#include "molecule/tests/query_builder.h"

using namespace tarvic;

using namespace tarvic::query_test;

namespace
{

// Folds from the left, so {7, 8, 9} becomes or(or(7, 8), 9) and the numbers keep their order,
// which the parser is sensitive to. The list must not be empty, as its first number is read before
// the loop.
QAtom* anyOf(std::vector<int> numbers)
{
    QAtom* tree = num(numbers[0]);
    for (size_t i = 1; i < numbers.size(); i++)
        tree = QAtom::oder(tree, num(numbers[i]));
    return tree;
}

// Joins one negated number per element by and, again from the left and for a non-empty list. This
// is a different tree from the negation of one or-list, which the "not or" case covers.
QAtom* noneOf(std::vector<int> numbers)
{
    QAtom* tree = QAtom::nicht(num(numbers[0]));
    for (size_t i = 1; i < numbers.size(); i++)
        tree = QAtom::und(tree, QAtom::nicht(num(numbers[i])));
    return tree;
}

} // namespace

TEST(QueryAtomClasses, ParseQueryAtom)
{
    struct Case
    {
        const char* name;
        // Created with the table and handed to a query in the loop, so each tree serves exactly
        // one case.
        QAtom* tree;
        int expected;
        std::vector<int> list;
        bool special;
        const char* symbol;
    };
    // These are the elements that the metal patterns exclude. With hydrogen added to the
    // exclusions the tree reads as M; without it hydrogen may match and the tree reads as MH.
    std::vector<int> metals = {6, 7, 8, 9, 15, 16, 17, 34, 35, 53, 85, 2, 10, 18, 36, 54, 86};
    std::vector<int> metals_h = metals;
    metals_h.push_back(1);
    // Order matters for the halogens: 9, 17, 35, 53, 85 is recognised as X, but the same set
    // starting with 17 is an ordinary list. Q is accepted in either order. An extra charge
    // constraint on a list makes it unrecognised, so the answer is -1 and the symbol falls back to
    // "*".
    Case cases[] = {
        {"none", new QAtom(), QM::QUERY_ATOM_AH, {}, true, "*"},
        {"A", QAtom::und(QAtom::nicht(num(1)), new QAtom(QM::ATOM_CHARGE, 0)), QM::QUERY_ATOM_A, {}, false, "A"},
        {"X", anyOf({9, 17, 35, 53, 85}), QM::QUERY_ATOM_X, {9, 17, 35, 53, 85}, true, "X"},
        {"XH", anyOf({9, 17, 35, 53, 85, 1}), QM::QUERY_ATOM_XH, {9, 17, 35, 53, 85, 1}, true, "*"},
        {"halogens reordered", anyOf({17, 9, 35, 53, 85}), QM::QUERY_ATOM_LIST, {17, 9, 35, 53, 85}, false, "[Cl,F,Br,I,At]"},
        {"Q", noneOf({6, 1}), QM::QUERY_ATOM_Q, {6, 1}, true, "Q"},
        {"Q reversed", noneOf({1, 6}), QM::QUERY_ATOM_Q, {1, 6}, true, "Q"},
        {"QH", QAtom::nicht(num(6)), QM::QUERY_ATOM_QH, {6}, true, "*"},
        {"MH", noneOf(metals), QM::QUERY_ATOM_MH, metals, true, "*"},
        {"M", noneOf(metals_h), QM::QUERY_ATOM_M, metals_h, true, "*"},
        {"list", anyOf({7, 8}), QM::QUERY_ATOM_LIST, {7, 8}, false, "[N,O]"},
        {"not or", QAtom::nicht(anyOf({6, 7})), QM::QUERY_ATOM_NOTLIST, {6, 7}, false, "NOT[C,N]"},
        {"list with charge", QAtom::und(anyOf({6, 7}), new QAtom(QM::ATOM_CHARGE, 1)), -1, {}, false, "*"},
        {"element", num(6), -1, {}, false, "C"},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QueryMolecule q;
        int a = q.addAtom(c.tree);
        Array<int> list;
        EXPECT_EQ(c.expected, QM::parseQueryAtom(q, a, list));
        // The collected numbers are compared, in order, for the two list kinds only.
        if (c.expected == QM::QUERY_ATOM_LIST || c.expected == QM::QUERY_ATOM_NOTLIST)
        {
            ASSERT_EQ(static_cast<int>(c.list.size()), list.size());
            for (int i = 0; i < list.size(); i++)
                EXPECT_EQ(c.list[i], list[i]);
        }
        EXPECT_EQ(c.special, QM::queryAtomIsSpecial(q, a));
        Array<char> symbol;
        q.getAtomSymbol(a, symbol);
        EXPECT_STREQ(c.symbol, symbol.ptr());
    }

    QueryMolecule q;
    // A range of numbers with an isotope still counts as regular, whereas the aromaticity term
    // below does not.
    int regular = q.addAtom(QAtom::und(new QAtom(QM::ATOM_NUMBER, 6, 7), new QAtom(QM::ATOM_ISOTOPE, 13)));
    EXPECT_TRUE(QM::queryAtomIsRegular(q, regular));
    int two_parts = q.addAtom(QAtom::und(num(6), new QAtom(QM::ATOM_AROMATICITY, 1)));
    EXPECT_FALSE(QM::queryAtomIsRegular(q, two_parts));
}

TEST(QueryBondClasses, GetQueryBondType)
{
    struct Case
    {
        const char* name;
        QBond* tree;
        int expected;
    };
    // A ring constraint does not disturb the recognition. A leading "not aromatic" is accepted
    // too, but the same two parts in swapped order give -1.
    Case cases[] = {
        {"topology only", new QBond(QM::BOND_TOPOLOGY, 1), QM::QUERY_BOND_ANY},
        {"none", new QBond(), QM::QUERY_BOND_ANY},
        {"or 1 2 in ring", QBond::und(QBond::oder(order(1), order(2)), new QBond(QM::BOND_TOPOLOGY, 1)),
         QM::QUERY_BOND_SINGLE_OR_DOUBLE},
        {"not arom and or", QBond::und(QBond::nicht(order(4)), QBond::oder(order(1), order(2))),
         QM::QUERY_BOND_SINGLE_OR_DOUBLE},
        {"swapped", QBond::und(QBond::oder(order(1), order(2)), QBond::nicht(order(4))), -1},
        {"or 4 1", QBond::oder(order(4), order(1)), QM::QUERY_BOND_SINGLE_OR_AROMATIC},
        {"or 2 4", QBond::oder(order(2), order(4)), QM::QUERY_BOND_DOUBLE_OR_AROMATIC},
        {"single", order(1), -1},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No molecule takes this tree, so the smart pointer has to free it.
        AutoPtr<QBond> tree(c.tree);
        EXPECT_EQ(c.expected, QM::getQueryBondType(tree.ref()));
    }
}

TEST(QueryBondClasses, BondOrderTerm)
{
    AutoPtr<QBond> tree(QBond::und(new QBond(QM::BOND_TOPOLOGY, 1), order(2)));
    bool conflict = false;
    // The result points into the tree itself and is not a copy, so it must not outlive the tree.
    EXPECT_EQ(tree->child(1), QM::getBondOrderTerm(tree.ref(), conflict));
    EXPECT_FALSE(conflict);

    // Two order terms, one of them nested and negated, leave no single term to return: the result
    // is null and conflict is raised. The flag was false after the first call, so this call must
    // have set it.
    AutoPtr<QBond> two(QBond::und(order(1), QBond::und(new QBond(QM::BOND_TOPOLOGY, 1), QBond::nicht(order(4)))));
    EXPECT_EQ(nullptr, QM::getBondOrderTerm(two.ref(), conflict));
    EXPECT_TRUE(conflict);
}

TEST(MoleculeSavers, HCount)
{
    // Pyrrole-like ring of one NH and four CH atoms, all aromatic.
    Molecule mol;
    int n = mol.addAtom(7);
    for (int i = 0; i < 4; i++)
        mol.addAtom(6);
    for (int i = 0; i < 5; i++)
        mol.addBond(i, (i + 1) % 5, 4);
    // In the aromatic ring the hydrogen on nitrogen has to be stated, because the ring alone does
    // not tell NH from N. For the carbon -1 means that there is nothing to state.
    mol.setImplicitH(n, 1);
    for (int i = 1; i < 5; i++)
        mol.setImplicitH(i, 1);
    EXPECT_EQ(1, MoleculeSavers::getHCount(mol, n, 7, 0));
    EXPECT_EQ(-1, MoleculeSavers::getHCount(mol, 1, 6, 0));

    Molecule chain;
    chain.addAtom(7);
    // Outside an aromatic ring the nitrogen needs no stated count either.
    EXPECT_EQ(-1, MoleculeSavers::getHCount(chain, 0, 7, 0));

    QueryMolecule q;
    // A fixed count is stated as it is, and a range from 1 to 100 by its lower end, 1. An atom
    // without a hydrogen constraint, and an R-site, give -1.
    int two = q.addAtom(QAtom::und(num(6), new QAtom(QM::ATOM_TOTAL_H, 2)));
    int ranged = q.addAtom(QAtom::und(num(6), new QAtom(QM::ATOM_TOTAL_H, 1, 100)));
    int open = q.addAtom(num(6));
    int rsite = q.addAtom(new QAtom(QM::ATOM_RSITE, 1));
    EXPECT_EQ(2, MoleculeSavers::getHCount(q, two, 6, 0));
    EXPECT_EQ(1, MoleculeSavers::getHCount(q, ranged, 6, 0));
    EXPECT_EQ(-1, MoleculeSavers::getHCount(q, open, 6, 0));
    EXPECT_EQ(-1, MoleculeSavers::getHCount(q, rsite, -1, 0));
}
