// Query reactions: ignorable-mapping flags, cloning with every mark, and the
// atom order of the transposed copy that substructure search starts from.
#include <gtest/gtest.h>

#include "molecule/molecule_arom.h"
#include "reaction/tests/reaction_test_util.h"

using namespace tarvic;
using namespace tarvic::reaction_test;

namespace
{

// Reaches the per-molecule order the transposed copy is built from.
class OrderProbe : public QueryReaction
{
public:
    std::vector<int> order(int idx)
    {
        Array<int> transposition;
        _transposeMoleculeForSubstructure(idx, transposition);
        return values(transposition);
    }
};

struct Mark
{
    enum Kind
    {
        AAM,
        INVERSION,
        EXACT_CHANGE,
        REACTING_CENTER
    } kind;
    int index; // atom, or bond for a reacting centre
    int value;
};

void applyMarks(BaseMolecule& mol, const std::vector<Mark>& marks)
{
    for (const Mark& m : marks)
    {
        switch (m.kind)
        {
        case Mark::AAM:
            mol.aam_numbers[m.index] = m.value;
            break;
        case Mark::INVERSION:
            mol.inversion[m.index] = m.value;
            break;
        case Mark::EXACT_CHANGE:
            mol.exact_change[m.index] = m.value;
            break;
        case Mark::REACTING_CENTER:
            mol.reacting_center[m.index] = m.value;
            break;
        }
    }
}

} // namespace

TEST(QueryReactionTest, IgnorableFlagsFollowTheMoleculesAdded)
{
    QueryReaction rxn;
    int empty = rxn.addReactant();
    int copy = addQuery(rxn, PRODUCT, "CCO");
    EXPECT_EQ(0, rxn.getIgnorableAAMArray(empty).size());
    EXPECT_EQ(std::vector<int>({0, 0, 0}), values(rxn.getIgnorableAAMArray(copy)));
    rxn.getIgnorableAAMArray(copy)[2] = 1;
    EXPECT_EQ(1, rxn.getIgnorableAAM(copy, 2));
    EXPECT_TRUE(rxn.isQueryReaction());
    EXPECT_EQ(&rxn, &rxn.asQueryReaction());
    EXPECT_EQ("array: invalid index 3 (size=3)", errorOf([&] { rxn.getIgnorableAAM(copy, 3); }));
    rxn.clear();
    EXPECT_EQ(0, addQuery(rxn, REACTANT, "C"));
    EXPECT_EQ(std::vector<int>({0}), values(rxn.getIgnorableAAMArray(0)));
}

TEST(QueryReactionTest, CloneKeepsEveryMarkAndClearsIgnorableFlags)
{
    QueryReaction source;
    addQuery(source, REACTANT, "O");
    int r = addQuery(source, REACTANT, "CC(C)O");
    int p = addQuery(source, PRODUCT, "CC=O");
    source.remove(0);
    applyMarks(source.getBaseMolecule(r), {{Mark::AAM, 1, 5}, {Mark::INVERSION, 1, 2}, {Mark::EXACT_CHANGE, 3, 1},
                                           {Mark::REACTING_CENTER, 2, 4}});
    applyMarks(source.getBaseMolecule(p), {{Mark::AAM, 1, 5}, {Mark::EXACT_CHANGE, 2, 1},
                                           {Mark::REACTING_CENTER, 1, 12}});
    source.getIgnorableAAMArray(r)[1] = 1;

    QueryReaction copy;
    copy.clone(source, nullptr, nullptr, nullptr);
    ASSERT_EQ(2, copy.count());
    EXPECT_EQ(std::vector<int>({0, 5, 0, 0}), values(copy.getAAMArray(0)));
    EXPECT_EQ(std::vector<int>({0, 2, 0, 0}), values(copy.getInversionArray(0)));
    EXPECT_EQ(std::vector<int>({0, 0, 0, 1}), values(copy.getExactChangeArray(0)));
    EXPECT_EQ(std::vector<int>({0, 0, 4}), values(copy.getReactingCenterArray(0)));
    EXPECT_EQ(std::vector<int>({0, 5, 0}), values(copy.getAAMArray(1)));
    EXPECT_EQ(std::vector<int>({0, 0, 1}), values(copy.getExactChangeArray(1)));
    EXPECT_EQ(std::vector<int>({0, 12}), values(copy.getReactingCenterArray(1)));
    EXPECT_EQ(std::vector<int>({0, 0, 0, 0}), values(copy.getIgnorableAAMArray(0)));
    EXPECT_EQ(std::vector<int>({0, 0, 0}), values(copy.getIgnorableAAMArray(1)));
}

TEST(QueryReactionTest, AromatizeVisitsEveryMoleculeAndOptimizeKeepsThem)
{
    QueryReaction rxn;
    addQuery(rxn, REACTANT, "C1=CC=CC=C1");
    addQuery(rxn, PRODUCT, "CC");
    EXPECT_TRUE(rxn.aromatize(AromaticityOptions(AromaticityOptions::PLAIN)));
    EXPECT_EQ(4, rxn.getQueryMolecule(0).getBondOrder(0));
    rxn.optimize();
    EXPECT_EQ(6, rxn.getQueryMolecule(0).vertexCount());
}

// The search order of one query molecule: pseudo atoms, then weight (4 for a
// mapping number, 1 for an inversion or exact-change mark, 2 per reacting
// centre bond), then rarer element, then more neighbours.
TEST(QueryReactionTest, TransposedAtomOrder)
{
    struct Case
    {
        const char* query;
        std::vector<Mark> marks;
        std::vector<int> order; // leading source atoms of the order
    };
    const Case cases[] = {
        // A pseudo atom before a mapped atom.
        {"CC* |$;;Zz$|", {{Mark::AAM, 0, 1}}, {2, 0, 1}},
        // Mapped nitrogen (4), then the carbons of the reacting-centre bond
        // (2 each, the one with more neighbours first), then the free carbon.
        {"CCCN", {{Mark::AAM, 3, 1}, {Mark::REACTING_CENTER, 0, 1}}, {3, 1, 0, 2}},
        // C1 sits in two reacting-centre bonds (4) and ties with the mapped
        // oxygen, which is the rarer element.
        {"CCCO", {{Mark::AAM, 3, 1}, {Mark::REACTING_CENTER, 0, 1}, {Mark::REACTING_CENTER, 1, 1}}, {3, 1, 2, 0}},
        // Inversion and exact-change marks weigh 1, less than a reacting centre.
        {"CCCC", {{Mark::INVERSION, 0, 1}, {Mark::EXACT_CHANGE, 3, 1}, {Mark::REACTING_CENTER, 1, 2}}, {1, 2, 0, 3}},
        // Unmarked: an element list, then I, then Br, then C.
        {"[#6](Br)(I)[C,N]", {}, {3, 2, 1, 0}},
        // An any-atom before iodine.
        {"CI*", {}, {2, 1, 0}},
        // Unmarked carbons: more neighbours first.
        {"CC(C)CC", {}, {1, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query);
        OrderProbe rxn;
        int idx = addQuery(rxn, REACTANT, c.query);
        applyMarks(rxn.getBaseMolecule(idx), c.marks);
        std::vector<int> order = rxn.order(idx);
        ASSERT_GE(order.size(), c.order.size());
        order.resize(c.order.size());
        EXPECT_EQ(c.order, order);
    }
}

TEST(QueryReactionTest, TransposedCopyCarriesTheMarks)
{
    QueryReaction source;
    addQuery(source, PRODUCT, "CC");
    int r = addQuery(source, REACTANT, "CCCN");
    addQuery(source, CATALYST, "O");
    source.remove(0);
    applyMarks(source.getBaseMolecule(r), {{Mark::AAM, 3, 7}, {Mark::INVERSION, 2, 1}, {Mark::EXACT_CHANGE, 2, 1},
                                           {Mark::REACTING_CENTER, 0, 4}, {Mark::REACTING_CENTER, 2, 8}});
    source.getIgnorableAAMArray(r)[3] = 1;
    source.name.readString("query", true);

    QueryReaction rxn;
    rxn.makeTransposedForSubstructure(source);
    ASSERT_EQ(2, rxn.count());
    EXPECT_EQ(0, rxn.begin());
    EXPECT_EQ(1, rxn.next(0));
    EXPECT_EQ(REACTANT, rxn.getSideType(0));
    EXPECT_EQ(CATALYST, rxn.getSideType(1));
    EXPECT_EQ(0, rxn.name.size());

    // Weights: N 4 + 2, C2 1 + 2, C0 2, C1 2 (two neighbours first).
    QueryMolecule& mol = rxn.getQueryMolecule(0);
    const int source_of[] = {3, 2, 1, 0};
    EXPECT_EQ(std::vector<int>({7, 0, 0, 0}), values(mol.aam_numbers));
    EXPECT_EQ(std::vector<int>({0, 1, 0, 0}), values(mol.inversion));
    EXPECT_EQ(std::vector<int>({0, 1, 0, 0}), values(mol.exact_change));
    EXPECT_EQ(std::vector<int>({0, 0, 0, 0}), values(rxn.getIgnorableAAMArray(0)));
    BaseMolecule& original = source.getBaseMolecule(r);
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        int source_bond = original.findEdgeIndex(source_of[edge.beg], source_of[edge.end]);
        ASSERT_GE(source_bond, 0);
        SCOPED_TRACE(source_bond);
        EXPECT_EQ(original.reacting_center[source_bond], mol.reacting_center[e]);
        EXPECT_EQ(original.getAtomNumber(source_of[edge.beg]), mol.getAtomNumber(edge.beg));
    }
    EXPECT_EQ(7, mol.getAtomNumber(0));
}
