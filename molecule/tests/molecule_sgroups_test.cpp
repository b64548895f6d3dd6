// Tests of the S-group container: creation by code and name, slot indices,
// typed access, parent chains, the hierarchy tree and the condition search.
#include "molecule/molecule_sgroups.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "molecule/tests/molecule_builder.h"

namespace tarvic
{
namespace
{

using test::errorOf;

void setText(Array<char>& field, const char* value)
{
    field.readString(value, true);
}

// Copies the values out so that a failed comparison prints the whole list. An empty array gives an
// empty vector.
std::vector<int> toVector(const Array<int>& arr)
{
    return std::vector<int>(arr.ptr(), arr.ptr() + arr.size());
}

TEST(MoleculeSGroups, CreatesTheClassOfEachCode)
{
    MoleculeSGroups sgroups;

    // addSGroup returns a slot index, which getSGroup turns into a reference. Code 20 has no name,
    // yet it is accepted as a number and stored in an object that is not a DataSGroup.
    SGroup& plain = sgroups.getSGroup(sgroups.addSGroup(20));
    EXPECT_EQ(20, plain.type);
    EXPECT_EQ(nullptr, dynamic_cast<DataSGroup*>(&plain));
    EXPECT_EQ(nullptr, SGroup::typeToString(20));

    // Type names are matched without regard to case: "sup", "Mul" and "any" all work.
    SGroup& sup = sgroups.getSGroup(sgroups.addSGroup("sup"));
    EXPECT_NE(nullptr, dynamic_cast<Superatom*>(&sup));
    EXPECT_EQ(SGroup::SG_TYPE_SUP, sup.type);

    EXPECT_NE(nullptr, dynamic_cast<DataSGroup*>(&sgroups.getSGroup(sgroups.addSGroup(1))));
    EXPECT_NE(nullptr, dynamic_cast<RepeatingUnit*>(&sgroups.getSGroup(sgroups.addSGroup("SRU"))));
    EXPECT_NE(nullptr, dynamic_cast<MultipleGroup*>(&sgroups.getSGroup(sgroups.addSGroup("Mul"))));
    EXPECT_EQ(SGroup::SG_TYPE_ANY, sgroups.getSGroup(sgroups.addSGroup("any")).type);

    // An unknown name raises, unlike the unknown number 20 above.
    EXPECT_EQ("molecule sgroups: Unknown SGroup type = XYZ", errorOf([&] { sgroups.addSGroup("XYZ"); }));
    EXPECT_STREQ("FOR", SGroup::typeToString(SGroup::SG_TYPE_FOR));
    // The whole name has to match: "GE" is only the start of GEN, and getType answers -1 without
    // raising.
    EXPECT_EQ(-1, SGroup::getType("GE"));
}

TEST(MoleculeSGroups, RemovalLeavesAHoleInTheSlots)
{
    MoleculeSGroups sgroups;
    for (int i = 0; i < 3; i++)
        sgroups.addSGroup(SGroup::SG_TYPE_GEN);
    sgroups.remove(1);

    EXPECT_EQ("molecule sgroups: Sgroup with index 1 is not found", errorOf([&] { sgroups.getSGroup(1); }));
    EXPECT_FALSE(sgroups.hasSGroup(1));
    // The count covers live groups only. With slots 0 and 2 in use it is 2, so a loop from 0 to
    // the count would hit the hole and miss slot 2; walk with begin, next and end.
    EXPECT_EQ(2, sgroups.getSGroupCount());
    std::vector<int> visited;
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
        visited.push_back(i);
    EXPECT_EQ((std::vector<int>{0, 2}), visited);
}

TEST(MoleculeSGroups, TypedAccessCountsAndClear)
{
    MoleculeSGroups sgroups;
    sgroups.addSGroup(SGroup::SG_TYPE_DAT);
    int sru = sgroups.addSGroup(SGroup::SG_TYPE_SRU);
    sgroups.addSGroup(SGroup::SG_TYPE_DAT);

    // With a type given, the first argument is the position among groups of that type, not the
    // slot: the only SRU is number 0 although it sits in slot 1.
    EXPECT_EQ(&sgroups.getSGroup(sru), &sgroups.getSGroup(0, SGroup::SG_TYPE_SRU));
    EXPECT_EQ("molecule sgroups: Sgroup index 1 or type 3 wrong", errorOf([&] { sgroups.getSGroup(1, SGroup::SG_TYPE_SRU); }));
    EXPECT_EQ(2, sgroups.getSGroupCount(SGroup::SG_TYPE_DAT));
    EXPECT_TRUE(sgroups.isPolimer());

    // Clearing by type takes out both DAT groups at once and leaves the SRU, which is what keeps
    // isPolimer true until the next clear.
    sgroups.clear(SGroup::SG_TYPE_DAT);
    EXPECT_EQ(1, sgroups.getSGroupCount());
    sgroups.clear(SGroup::SG_TYPE_SRU);
    EXPECT_FALSE(sgroups.isPolimer());
}

TEST(MoleculeSGroups, ParentAtomsListTheOutermostAncestorFirst)
{
    MoleculeSGroups sgroups;
    int outer = sgroups.addSGroup(SGroup::SG_TYPE_GEN);
    int middle = sgroups.addSGroup(SGroup::SG_TYPE_GEN);
    int inner = sgroups.addSGroup(SGroup::SG_TYPE_GEN);
    sgroups.getSGroup(outer).atoms.push(1);
    sgroups.getSGroup(middle).atoms.push(2);
    sgroups.getSGroup(middle).parent_index = outer;
    sgroups.getSGroup(inner).parent_index = middle;

    Array<int> atoms;
    // The value already in the array must survive, since getParentAtoms appends.
    atoms.push(99);
    // The climb from inner meets middle before outer, but the atoms come out as 1, then 2. The
    // result is true when there are ancestors to report and false for outer, which has no parent
    // set.
    EXPECT_TRUE(sgroups.getParentAtoms(inner, atoms));
    EXPECT_EQ((std::vector<int>{99, 1, 2}), toVector(atoms));
    EXPECT_FALSE(sgroups.getParentAtoms(outer, atoms));
}

TEST(MoleculeSGroups, CyclicParentChainRaises)
{
    MoleculeSGroups sgroups;
    int a = sgroups.addSGroup(SGroup::SG_TYPE_GEN);
    int b = sgroups.addSGroup(SGroup::SG_TYPE_GEN);
    // Each group is the other's parent, so a climb that did not notice the loop would run forever.
    sgroups.getSGroup(a).parent_index = b;
    sgroups.getSGroup(b).parent_index = a;

    Array<int> atoms;
    EXPECT_NE(std::string::npos, errorOf([&] { sgroups.getParentAtoms(a, atoms); }).find("molecule sgroups: "));

    // The shortest loop is a group that is its own parent.
    sgroups.getSGroup(b).parent_index = b;
    EXPECT_NE("no error", errorOf([&] { sgroups.getParentAtoms(b, atoms); }));
}

TEST(MoleculeSGroups, TreeHoldsTheHierarchy)
{
    MoleculeSGroups sgroups;
    int child = sgroups.addSGroup(SGroup::SG_TYPE_GEN);
    int parent = sgroups.addSGroup(SGroup::SG_TYPE_GEN);
    int root = sgroups.addSGroup(SGroup::SG_TYPE_GEN);
    sgroups.getSGroup(child).parent_index = parent;
    // A parent_index of -1 puts a group at the top level, directly under the tree's root, which
    // carries the label -1 too.
    sgroups.getSGroup(parent).parent_index = -1;
    sgroups.getSGroup(root).parent_index = -1;

    Tree tree(-1);
    sgroups.buildTree(tree);
    // The child came first, so its parent was made under the root first and
    // is then added once more.
    ASSERT_EQ(3, tree.children.size());
    EXPECT_EQ(parent, tree.children[0].label);
    // The child hangs under the first entry of its parent; the second entry with the same label is
    // checked by label only.
    ASSERT_EQ(1, tree.children[0].children.size());
    EXPECT_EQ(child, tree.children[0].children[0].label);
    EXPECT_EQ(parent, tree.children[1].label);
    EXPECT_EQ(root, tree.children[2].label);
}

TEST(MoleculeSGroups, DeepTreeIsSearchedAndDestroyedWithoutRecursion)
{
    // The chain has one child per level and ends at label 999999, which is the parent label passed
    // to insert. At a million levels, a recursive search or destructor would be likely to exhaust
    // the call stack, also when the tree goes out of scope.
    Tree tree(-1);
    Tree* node = &tree;
    for (int i = 0; i < 1000000; i++)
        node = &node->children.push(i);

    // The deepest node is found, and a new child goes under it.
    Tree& added = tree.insert(1000000, 999999);
    EXPECT_EQ(1000000, added.label);
    // insert returns a reference to the stored node, not to a copy.
    EXPECT_EQ(&added, &node->children[0]);
}

TEST(MoleculeSGroups, RegisterUnfoldedHydrogenExtendsTheHoldingGroups)
{
    MoleculeSGroups sgroups;
    int with = sgroups.addSGroup(SGroup::SG_TYPE_GEN);
    int without = sgroups.addSGroup(SGroup::SG_TYPE_GEN);
    sgroups.getSGroup(with).atoms.push(4);
    sgroups.getSGroup(without).atoms.push(5);

    // Atom 17 is appended to the group that holds atom 4. The group with only atom 5 stays as it
    // was.
    sgroups.registerUnfoldedHydrogen(4, 17);
    EXPECT_EQ((std::vector<int>{4, 17}), toVector(sgroups.getSGroup(with).atoms));
    EXPECT_EQ((std::vector<int>{5}), toVector(sgroups.getSGroup(without).atoms));
}

// 0 GEN, 1 DAT (name "MY_FIELD", tag 'x', detached), 2 SUP (class "AA",
// label "Boc"), 3 SRU (subscript "n"), 4 DAT (name "other", relative).
class ConditionFixture : public ::testing::Test
{
protected:
    // The order of creation fixes the slot numbers 0 to 4 that the expected lists below are
    // written in, so a new group belongs at the end.
    void SetUp() override
    {
        SGroup& gen = sgroups.getSGroup(sgroups.addSGroup(SGroup::SG_TYPE_GEN));
        gen.atoms.push(1);
        gen.atoms.push(2);
        gen.atoms.push(3);
        // Pairs with parent_id 7 of the data group below: the parent search compares these ids,
        // not slot numbers.
        gen.id = 7;

        // The static_cast relies on addSGroup creating the class that belongs to the code. The
        // type code and the cast have to be changed together.
        DataSGroup& data = static_cast<DataSGroup&>(sgroups.getSGroup(sgroups.addSGroup(SGroup::SG_TYPE_DAT)));
        setText(data.data_name, "MY_FIELD");
        setText(data.data, "42");
        data.tag = 'x';
        data.detached = true;
        data.atoms.push(2);
        data.parent_id = 7;
        data.bracket_style = 1;

        Superatom& sup = static_cast<Superatom&>(sgroups.getSGroup(sgroups.addSGroup(SGroup::SG_TYPE_SUP)));
        setText(sup.class_name, "AA");
        setText(sup.label, "Boc");
        sup.display_option = 0;
        sup.atoms.push(1);
        sup.bonds.push(5);

        RepeatingUnit& sru = static_cast<RepeatingUnit&>(sgroups.getSGroup(sgroups.addSGroup(SGroup::SG_TYPE_SRU)));
        setText(sru.subscript, "n");

        DataSGroup& other = static_cast<DataSGroup&>(sgroups.getSGroup(sgroups.addSGroup(SGroup::SG_TYPE_DAT)));
        setText(other.data_name, "other");
        other.relative = true;
    }

    MoleculeSGroups sgroups;
};

TEST_F(ConditionFixture, FindsByTextualCondition)
{
    struct Case
    {
        const char* property;
        const char* value;
        std::vector<int> expected;
    };
    // Text matches as a part and without case: "field" finds MY_FIELD, and "N" finds the subscript
    // "n". A list of atoms, split by commas or blanks, must be contained whole, and an empty list
    // fits every group. An unknown type name finds the GEN group. A tag is one character, so "xx"
    // finds nothing. SG_CHILD takes a slot: slot 1 has parent_id 7, the id of slot 0, hence {0}.
    // Slot 40 does not exist and gives an empty result, not an error.
    const Case cases[] = {
        {"sg_type", "dat", {1, 4}},
        {"SG_TYPE", "nothing", {0}},
        {"SG_ATOMS", "1,2", {0}},
        {"SG_ATOMS", "2", {0, 1}},
        {"SG_ATOMS", "", {0, 1, 2, 3, 4}},
        {"SG_ATOMS", " 1 3", {0}},
        {"SG_BONDS", "5", {2}},
        {"SG_DATA_NAME", "field", {1}},
        {"SG_DATA", "4", {1}},
        {"SG_CLASS", "aa", {2}},
        {"SG_LABEL", "N", {3}},
        {"SG_LABEL", "boc", {2}},
        {"SG_DATA_TAG", "x", {1}},
        {"SG_DATA_TAG", "xx", {}},
        {"SG_DATA_DISPLAY", "Detached", {1}},
        {"SG_DATA_DISPLAY", "attached", {4}},
        {"SG_DATA_LOCATION", "relative", {4}},
        {"SG_DATA_LOCATION", "absolute", {1}},
        {"SG_DISPLAY_OPTION", "0", {2}},
        {"SG_BRACKET_STYLE", "1", {1}},
        {"SG_PARENT", "7", {1}},
        {"SG_CHILD", "1", {0}},
        {"SG_CHILD", "0", {}},
        {"SG_CHILD", "40", {}},
    };
    Array<int> result;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.property) + " = " + c.value);
        // A stray value goes in before each search and must be gone afterwards: the textual search
        // replaces the contents of the result.
        result.push(-5);
        sgroups.findSGroups(c.property, c.value, result);
        EXPECT_EQ(c.expected, toVector(result));
    }
}

TEST_F(ConditionFixture, ConditionErrors)
{
    Array<int> result;
    // The textual form reports an unknown property by its name, while the typed forms below report
    // the number of the property.
    EXPECT_EQ("molecule sgroups: unsupported condition property: FOO", errorOf([&] { sgroups.findSGroups("FOO", "1", result); }));
    EXPECT_EQ("molecule sgroups: Unknown or incomaptible value Sgroup property: 2",
              errorOf([&] { sgroups.findSGroups(2, 5, result); }));
    EXPECT_EQ("molecule sgroups: Unknown or incomaptible value Sgroup property: 17",
              errorOf([&] { sgroups.findSGroups(MoleculeSGroups::SG_ATOMS, "1", result); }));
    // SG_TYPE expects a number, so the overload that takes an array as value refuses it. Likewise
    // SG_ATOMS is refused above with a text when given by code, though the textual form reads
    // "SG_ATOMS" from text.
    EXPECT_EQ("molecule sgroups: Unknown or incomaptible value Sgroup property: 1",
              errorOf([&] { sgroups.findSGroups(MoleculeSGroups::SG_TYPE, result, result); }));
    EXPECT_NE("no error", errorOf([&] { sgroups.findSGroups("SG_BRACKET_STYLE", "abc", result); }));
}

TEST_F(ConditionFixture, TypedSearchesAppend)
{
    Array<int> result;
    // Unlike the textual search, the typed one keeps what is there, so a caller that reuses an
    // array has to clear it.
    result.push(-1);
    sgroups.findSGroups(MoleculeSGroups::SG_TYPE, SGroup::SG_TYPE_SUP, result);
    EXPECT_EQ((std::vector<int>{-1, 2}), toVector(result));
}

} // namespace
} // namespace tarvic
