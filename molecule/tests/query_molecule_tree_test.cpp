// Tests of the query constraint trees: builders, evaluation, walks, copies
// and the handling of deep trees.
#include <gtest/gtest.h>

#include <string>

#include "molecule/query_molecule.h"
#include "molecule/tests/query_builder.h"

using namespace tarvic;

using namespace tarvic::query_test;

// An empty node is the neutral operand of und: the other operand comes back as the same node, with
// no AND built around it. Comparing pointers rather than contents proves that nothing was wrapped
// or copied.
TEST(QueryTreeBuilders, NoneOperandsVanish)
{
    QAtom* x = num(6);
    AutoPtr<QAtom> r1(QAtom::und(new QAtom(), x));
    EXPECT_EQ(x, r1.get());

    QAtom* y = num(7);
    AutoPtr<QAtom> r2(QAtom::und(y, new QAtom()));
    EXPECT_EQ(y, r2.get());

    // With two empty operands the second is returned, so the result is still a valid empty node
    // and not null.
    QAtom* second = new QAtom();
    AutoPtr<QAtom> r3(QAtom::und(new QAtom(), second));
    EXPECT_EQ(second, r3.get());
}

TEST(QueryTreeBuilders, ChildOrder)
{
    // und(r, s) builds AND(3, 4), which is then merged into the existing AND(1, 2). The second
    // node's children arrive in reverse, so the order is 1, 2, 4, 3. Code that addresses children
    // by index depends on this order.
    QAtom *p = num(1), *q = num(2), *r = num(3), *s = num(4);
    QAtom* first = QAtom::und(p, q);
    AutoPtr<QAtom> res(QAtom::und(first, QAtom::und(r, s)));
    ASSERT_EQ(first, res.get());
    ASSERT_EQ(4, res->children.size());
    EXPECT_EQ(p, res->child(0));
    EXPECT_EQ(q, res->child(1));
    EXPECT_EQ(s, res->child(2));
    EXPECT_EQ(r, res->child(3));

    // When only the second operand is an AND, that node is reused and the first operand is
    // appended at its end: 1 joined with AND(3, 4) gives 3, 4, 1.
    QAtom *p2 = num(1), *r2 = num(3), *s2 = num(4);
    QAtom* second = QAtom::und(r2, s2);
    AutoPtr<QAtom> res2(QAtom::und(p2, second));
    ASSERT_EQ(second, res2.get());
    ASSERT_EQ(3, res2->children.size());
    EXPECT_EQ(r2, res2->child(0));
    EXPECT_EQ(s2, res2->child(1));
    EXPECT_EQ(p2, res2->child(2));

    AutoPtr<QAtom> plain(QAtom::oder(num(1), num(2)));
    EXPECT_EQ(QM::OP_OR, plain->type);
    EXPECT_EQ(2, plain->children.size());
}

// Negating a NOT hands back the node inside it, so the original pointer is the root again and the
// AutoPtr owns it directly.
TEST(QueryTreeBuilders, DoubleNegationCancels)
{
    QAtom* x = num(6);
    AutoPtr<QAtom> res(QAtom::nicht(QAtom::nicht(x)));
    EXPECT_EQ(x, res.get());

    QBond* b = new QBond(QM::BOND_ORDER, 1);
    AutoPtr<QBond> bres(QBond::nicht(QBond::nicht(b)));
    EXPECT_EQ(b, bres.get());
}

TEST(QueryTreeConstructors, AcceptedCodes)
{
    // The loop runs past both ends of the accepted codes (4 to 28), so refusals below, between and
    // above them are covered. Code 5, for example, must pass the text constructor and fail the
    // value one with "query atom: bad type: 5".
    for (int code = 0; code <= 30; code++)
    {
        SCOPED_TRACE(code);
        bool value_ok = code == 4 || code == 6 || (code >= 7 && code <= 20) || code == 22 || code == 24 || code == 28;
        bool text_ok = code == 5 || code == 23 || code == 25;
        std::string expected = "query atom: bad type: " + std::to_string(code);

        EXPECT_EQ(value_ok ? "" : expected, errorOf([&] { QAtom a(code, 5); }));
        EXPECT_EQ(text_ok ? "" : expected, errorOf([&] { QAtom a(code, "X"); }));
        EXPECT_EQ(code == 21 ? "" : expected, errorOf([&] { QAtom a(code, new QueryMolecule()); }));
        // The two-value range constructor, unlike the other three, accepts each code of the loop.
        EXPECT_EQ("", errorOf([&] { QAtom a(code, 1, 2); }));
    }
    QAtom text(QM::ATOM_PSEUDO, "Xy");
    EXPECT_STREQ("Xy", text.text_value.ptr());
    // The size counts the terminating zero: two characters plus one.
    EXPECT_EQ(3, text.text_value.size());
}

// An AND is sure of a value when one child is sure and no other child contradicts it. An OR is
// sure only when its branches agree, so OR(+1, 6) says nothing certain about the charge. A range
// of several values and an empty node give no sure value either.
TEST(QueryTreeEvaluation, SureValues)
{
    struct Case
    {
        const char* name;
        // Raw pointer, because the table is a plain aggregate. The loop below moves each tree into
        // an AutoPtr, which frees it.
        QAtom* tree;
        int what;
        bool sure;
        int value;
    };
    Case cases[] = {
        {"AND(6,+1) charge", QAtom::und(num(6), charge(1)), QM::ATOM_CHARGE, true, 1},
        {"AND(6,+1) number", QAtom::und(num(6), charge(1)), QM::ATOM_NUMBER, true, 6},
        {"AND(+1,+2)", QAtom::und(charge(1), charge(2)), QM::ATOM_CHARGE, false, 0},
        {"OR(+1,+1)", QAtom::oder(charge(1), charge(1)), QM::ATOM_CHARGE, true, 1},
        {"OR(+1,6)", QAtom::oder(charge(1), num(6)), QM::ATOM_CHARGE, false, 0},
        {"range", new QAtom(QM::ATOM_CHARGE, 0, 2), QM::ATOM_CHARGE, false, 0},
        {"NOT(AND(+1,6))", QAtom::nicht(QAtom::und(charge(1), num(6))), QM::ATOM_CHARGE, false, 0},
        {"none", new QAtom(), QM::ATOM_CHARGE, false, 0},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AutoPtr<QAtom> tree(c.tree);
        // A value that no case expects, so a call that returns true without writing its result
        // fails the comparison.
        int value = -999;
        EXPECT_EQ(c.sure, tree->sureValue(c.what, value));
        if (c.sure)
        {
            EXPECT_EQ(c.value, value);
        }
    }
}

TEST(QueryTreeEvaluation, PossibleValues)
{
    // Both ends of a range belong to it: 0 and 2 are possible, while 3 and -1 are not.
    AutoPtr<QAtom> range(new QAtom(QM::ATOM_CHARGE, 0, 2));
    EXPECT_TRUE(range->possibleValue(QM::ATOM_CHARGE, 0));
    EXPECT_TRUE(range->possibleValue(QM::ATOM_CHARGE, 2));
    EXPECT_FALSE(range->possibleValue(QM::ATOM_CHARGE, 3));
    EXPECT_FALSE(range->possibleValue(QM::ATOM_CHARGE, -1));

    AutoPtr<QAtom> not_zero(QAtom::nicht(charge(0)));
    EXPECT_FALSE(not_zero->possibleValue(QM::ATOM_CHARGE, 0));
    EXPECT_TRUE(not_zero->possibleValue(QM::ATOM_CHARGE, 1));

    AutoPtr<QAtom> not_range(QAtom::nicht(new QAtom(QM::ATOM_CHARGE, 0, 2)));
    EXPECT_TRUE(not_range->possibleValue(QM::ATOM_CHARGE, 0));
    EXPECT_TRUE(not_range->possibleValue(QM::ATOM_CHARGE, 1));

    // NOT(OR(C, N)) is AND(NOT C, NOT N): neither element is possible.
    AutoPtr<QAtom> not_or(QAtom::nicht(QAtom::oder(num(6), num(7))));
    EXPECT_FALSE(not_or->possibleValue(QM::ATOM_NUMBER, 6));
    EXPECT_FALSE(not_or->possibleValue(QM::ATOM_NUMBER, 7));
    EXPECT_TRUE(not_or->possibleValue(QM::ATOM_NUMBER, 8));

    // NOT(AND(C, +1)): a carbon is possible as long as the charge is not 1.
    AutoPtr<QAtom> not_and(QAtom::nicht(QAtom::und(num(6), charge(1))));
    EXPECT_TRUE(not_and->possibleValue(QM::ATOM_NUMBER, 6));
    EXPECT_FALSE(not_and->possibleValuePair(QM::ATOM_NUMBER, 6, QM::ATOM_CHARGE, 1));
    EXPECT_TRUE(not_and->possibleValuePair(QM::ATOM_NUMBER, 6, QM::ATOM_CHARGE, 0));

    // The highlighting leaf concerns neither queried property and no leaf limits the topology, so
    // the pair is decided by the order alone: 1 passes, 2 fails.
    AutoPtr<QBond> bond(QBond::und(new QBond(QM::BOND_ORDER, 1), new QBond(QM::HIGHLIGHTING, 1)));
    EXPECT_TRUE(bond->possibleValuePair(QM::BOND_ORDER, 1, QM::BOND_TOPOLOGY, 2));
    EXPECT_FALSE(bond->possibleValuePair(QM::BOND_ORDER, 2, QM::BOND_TOPOLOGY, 2));
}

TEST(QueryTreeEvaluation, SureValueBelongs)
{
    AutoPtr<QAtom> range(new QAtom(QM::ATOM_NUMBER, 5, 9));
    int inside[] = {6, 7};
    int outside[] = {6, 10};
    EXPECT_TRUE(range->sureValueBelongs(QM::ATOM_NUMBER, inside, 2));
    EXPECT_FALSE(range->sureValueBelongs(QM::ATOM_NUMBER, outside, 2));

    // For bonds this query throws instead of answering, even for a plain order leaf.
    AutoPtr<QBond> bond(new QBond(QM::BOND_ORDER, 1));
    EXPECT_EQ("molecule: not implemented", errorOf([&] { bond->sureValueBelongs(QM::BOND_ORDER, inside, 1); }));
}

// nicht keeps an empty node under its NOT instead of dropping it. Evaluating it then throws, while
// the same queries on a bare empty node return an answer. Each message names the inverse routine
// that refused, which shows that each query has its own negated path.
TEST(QueryTreeEvaluation, InverseOfNoneIsRefused)
{
    AutoPtr<QAtom> tree(QAtom::nicht(new QAtom()));
    // Left unset because the call is expected to throw; only the message is compared.
    int value;
    int values[] = {1};
    EXPECT_EQ("molecule: sureValueInv(OP_NONE) not implemented", errorOf([&] { tree->sureValue(QM::ATOM_CHARGE, value); }));
    EXPECT_EQ("molecule: sureValueBelongsInv(OP_NONE) not implemented",
              errorOf([&] { tree->sureValueBelongs(QM::ATOM_CHARGE, values, 1); }));
    EXPECT_EQ("molecule: possibleValueInv(OP_NONE) not implemented", errorOf([&] { tree->possibleValue(QM::ATOM_CHARGE, 0); }));
    EXPECT_EQ("molecule: possibleValuePairInv(OP_NONE) not implemented",
              errorOf([&] { tree->possibleValuePair(QM::ATOM_CHARGE, 0, QM::ATOM_NUMBER, 6); }));
}

// A fragment leaf answers from its sub-query's first atom.
TEST(QueryTreeEvaluation, FragmentLeaves)
{
    // Atom 0 is a nitrogen with charge +1 and atom 1 an oxygen bonded to it. The trees pass into
    // the sub-query and the sub-query into the leaf, so freeing the leaf frees them all.
    QueryMolecule* sub = new QueryMolecule();
    sub->addAtom(QAtom::und(num(7), charge(1)));
    sub->addAtom(num(8));
    sub->addBond(0, 1, new QBond(QM::BOND_ORDER, 1));
    AutoPtr<QAtom> frag(new QAtom(QM::ATOM_FRAGMENT, sub));
    int value = 0;
    EXPECT_TRUE(frag->sureValue(QM::ATOM_NUMBER, value));
    EXPECT_EQ(7, value);
    // Oxygen occurs in the sub-query, but on atom 1, so it is not possible for the anchor.
    EXPECT_FALSE(frag->possibleValue(QM::ATOM_NUMBER, 8));
    EXPECT_FALSE(frag->possibleValuePair(QM::ATOM_NUMBER, 7, QM::ATOM_CHARGE, 0));

    // Its negation rules out no value of the anchor: a charged nitrogen
    // without the oxygen neighbour fails the fragment, so it passes NOT.
    AutoPtr<QAtom> not_frag(QAtom::nicht(frag->clone()));
    EXPECT_TRUE(not_frag->possibleValue(QM::ATOM_NUMBER, 7));
    EXPECT_TRUE(not_frag->possibleValuePair(QM::ATOM_NUMBER, 7, QM::ATOM_CHARGE, 1));

    // A sub-query without atoms has no first atom to ask, so it constrains nothing: no value is
    // sure and any number stays possible.
    AutoPtr<QAtom> empty(new QAtom(QM::ATOM_FRAGMENT, new QueryMolecule()));
    EXPECT_FALSE(empty->sureValue(QM::ATOM_NUMBER, value));
    EXPECT_TRUE(empty->possibleValue(QM::ATOM_NUMBER, 8));

    // The cast selects the sub-query constructor, which accepts null. The error comes only when
    // the leaf is evaluated.
    AutoPtr<QAtom> missing(new QAtom(QM::ATOM_FRAGMENT, static_cast<QueryMolecule*>(nullptr)));
    EXPECT_NE(std::string::npos, errorOf([&] { missing->possibleValue(QM::ATOM_NUMBER, 8); }).find("no reference"));

    // Copies carry the sub-query; one-atom sub-queries are folded in.
    AutoPtr<QAtom> copied(frag->clone());
    ASSERT_NE(nullptr, copied->fragment.get());
    EXPECT_EQ(2, copied->fragment->vertexCount());
    EXPECT_EQ(1, copied->fragment->edgeCount());
    EXPECT_EQ(1, copied->fragment->getBondOrder(copied->fragment->edgeBegin()));

    QueryMolecule* one = new QueryMolecule();
    one->addAtom(QAtom::und(num(6), charge(-1)));
    AutoPtr<QAtom> wrapped(QAtom::und(new QAtom(QM::ATOM_FRAGMENT, one), new QAtom(QM::ATOM_ISOTOPE, 13)));
    // optimize replaces the fragment leaf by the tree of its only atom, AND(6, -1). That AND stays
    // nested as child 0 instead of being merged into the outer one, and the charge becomes
    // readable from the root.
    wrapped->optimize();
    ASSERT_EQ(QM::OP_AND, wrapped->child(0)->type);
    EXPECT_EQ(nullptr, wrapped->child(0)->fragment.get());
    EXPECT_TRUE(wrapped->sureValue(QM::ATOM_CHARGE, value));
    EXPECT_EQ(-1, value);
}

TEST(QueryTreeWalks, RemoveConstraints)
{
    // und returns the charge leaf itself here, so the leaf to remove is the root. The caller holds
    // the root and it cannot be deleted, so it turns into an empty node in place.
    AutoPtr<QAtom> lone(QAtom::und(charge(1), new QAtom()));
    lone->removeConstraints(QM::ATOM_CHARGE);
    EXPECT_EQ(QM::OP_NONE, lone->type);

    // An AND left with one child is not collapsed into that child.
    AutoPtr<QAtom> pair(QAtom::und(charge(1), num(6)));
    pair->removeConstraints(QM::ATOM_CHARGE);
    ASSERT_EQ(QM::OP_AND, pair->type);
    ASSERT_EQ(1, pair->children.size());
    EXPECT_EQ(QM::ATOM_NUMBER, pair->child(0)->type);

    // The only leaf under a NOT goes, and the NOT with it.
    AutoPtr<QAtom> negated(QAtom::und(num(6), QAtom::nicht(charge(0))));
    negated->removeConstraints(QM::ATOM_CHARGE);
    ASSERT_EQ(1, negated->children.size());
    EXPECT_EQ(QM::ATOM_NUMBER, negated->child(0)->type);
}

// sureConstraint returns the node inside the tree, not a copy, so the pointer is valid only as
// long as the tree is.
TEST(QueryTreeWalks, SureConstraint)
{
    AutoPtr<QAtom> tree(QAtom::und(num(6), new QAtom(QM::ATOM_TOTAL_H, 1, 100)));
    QAtom* h = tree->child(1);
    EXPECT_EQ(h, tree->sureConstraint(QM::ATOM_TOTAL_H));

    // Two leaves of the requested type make the answer ambiguous, so the result is null, even
    // though only one of them lies under the OR.
    AutoPtr<QAtom> twice(QAtom::und(QAtom::und(num(6), new QAtom(QM::ATOM_TOTAL_H, 1, 100)),
                                    QAtom::oder(num(7), new QAtom(QM::ATOM_TOTAL_H, 2))));
    EXPECT_EQ(nullptr, twice->sureConstraint(QM::ATOM_TOTAL_H));

    AutoPtr<QAtom> negated(QAtom::und(num(6), QAtom::nicht(new QAtom(QM::ATOM_TOTAL_H, 1))));
    EXPECT_EQ(nullptr, negated->sureConstraint(QM::ATOM_TOTAL_H));

    // A single leaf under an OR is still returned, although a carbon matches this tree whatever
    // its hydrogen count. A result therefore means one leaf that is not negated, not a condition
    // each match fulfils.
    AutoPtr<QAtom> under_or(QAtom::oder(num(6), new QAtom(QM::ATOM_TOTAL_H, 1)));
    EXPECT_EQ(under_or->child(1), under_or->sureConstraint(QM::ATOM_TOTAL_H));
}

// These queries look at the shape of the tree, not at its logic. A leaf under a NOT counts like
// any other, so NOT(+1) has a charge constraint with value 1. hasConstraint finds operators too,
// while hasNoConstraintExcept passes over them: the NOT is not listed, yet the first call returns
// true.
TEST(QueryTreeWalks, StructureQueries)
{
    AutoPtr<QAtom> tree(QAtom::und(num(6), QAtom::nicht(charge(1))));
    EXPECT_TRUE(tree->hasConstraint(QM::ATOM_CHARGE));
    EXPECT_TRUE(tree->hasConstraint(QM::OP_NOT));
    EXPECT_FALSE(tree->hasConstraint(QM::ATOM_ISOTOPE));
    EXPECT_TRUE(tree->hasNoConstraintExcept(QM::ATOM_NUMBER, QM::ATOM_CHARGE));
    EXPECT_FALSE(tree->hasNoConstraintExcept(QM::ATOM_NUMBER));
    EXPECT_TRUE(tree->hasConstraintWithValue(QM::ATOM_CHARGE, 1));
    EXPECT_FALSE(tree->hasConstraintWithValue(QM::ATOM_CHARGE, 2));
}

TEST(QueryTreeCopy, CopyIntoOwnSubtree)
{
    AutoPtr<QAtom> tree(QAtom::und(num(6), QAtom::oder(charge(1), charge(-1))));
    // Taken before the tree is overwritten; the checks further down show that the clone shares no
    // nodes with it.
    AutoPtr<QAtom> clone(tree->clone());
    // Turning a tree into a copy of its own child must not read freed nodes.
    tree->copy(*tree->child(1));
    ASSERT_EQ(QM::OP_OR, tree->type);
    ASSERT_EQ(2, tree->children.size());
    // A single-value leaf keeps its value in value_low.
    EXPECT_EQ(-1, tree->child(1)->value_low);

    ASSERT_EQ(2, clone->children.size());
    EXPECT_EQ(QM::OP_OR, clone->child(1)->type);
    EXPECT_EQ(1, clone->child(1)->child(0)->value_low);

    AutoPtr<QBond> bond(QBond::oder(new QBond(QM::BOND_ORDER, 1), QBond::nicht(new QBond(QM::BOND_ORDER, 2))));
    AutoPtr<QBond> bond_copy(bond->clone());
    EXPECT_EQ(QM::OP_NOT, bond_copy->child(1)->type);
    EXPECT_EQ(2, bond_copy->child(1)->child(0)->value);
}

// Trees and fragment chains as deep as outside input can make them are
// walked, copied and freed without nesting calls.
TEST(QueryTreeDepth, DeepTreesAndFragments)
{
    // Deep enough that a walk with one nested call per level would be likely to exhaust the stack.
    const int depth = 200000;
    QAtom* tree = charge(1);
    // Alternating the operators nests one level per step: i = 0 gives AND(6, +1), i = 1 gives
    // OR(AND(6, +1), 6).
    for (int i = 0; i < depth; i++)
        tree = (i % 2 == 0) ? QAtom::und(num(6), tree) : QAtom::oder(tree, num(6));
    // und appends to an existing AND, so build a real chain with NOT pairs.
    QAtom* chain = charge(2);
    for (int i = 0; i < depth; i++)
    {
        // Each wrapper is an AND with one child, put together by hand because und would return the
        // other operand instead of nesting.
        QAtom* wrapper = new QAtom();
        wrapper->type = QM::OP_AND;
        wrapper->children.add(chain);
        chain = wrapper;
    }
    AutoPtr<QAtom> deep(chain);
    // This tree is only built and released; its part of the test is the destructor at the end of
    // the scope.
    AutoPtr<QAtom> wide(tree);
    int value = 0;
    EXPECT_TRUE(deep->sureValue(QM::ATOM_CHARGE, value));
    EXPECT_EQ(2, value);
    EXPECT_TRUE(deep->possibleValue(QM::ATOM_CHARGE, 2));
    EXPECT_TRUE(deep->hasConstraint(QM::ATOM_CHARGE));
    EXPECT_NE(nullptr, deep->sureConstraint(QM::ATOM_CHARGE));
    deep->optimize();
    AutoPtr<QAtom> copied(deep->clone());
    EXPECT_TRUE(copied->sureValue(QM::ATOM_CHARGE, value));
    // Removing the only leaf empties its parent, which empties the next one, up through all the
    // levels until the root is left as an empty node.
    copied->removeConstraints(QM::ATOM_CHARGE);
    EXPECT_EQ(QM::OP_NONE, copied->type);

    // Each round hides the previous leaf in a one-atom sub-query, so the oxygen is reached only
    // through 20000 fragments.
    QAtom* nested = num(8);
    for (int i = 0; i < 20000; i++)
    {
        QueryMolecule* sub = new QueryMolecule();
        sub->addAtom(nested);
        nested = new QAtom(QM::ATOM_FRAGMENT, sub);
    }
    AutoPtr<QAtom> fragments(nested);
    EXPECT_TRUE(fragments->sureValue(QM::ATOM_NUMBER, value));
    EXPECT_EQ(8, value);
    AutoPtr<QAtom> fragments_copy(fragments->clone());
    EXPECT_FALSE(fragments_copy->possibleValue(QM::ATOM_NUMBER, 6));
}
