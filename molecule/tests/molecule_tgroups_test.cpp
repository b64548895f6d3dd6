// Tests of template groups: lookup by name, copying between molecules and
// the sort order of templates.
#include "molecule/molecule_tgroups.h"

#include <string>

#include <gtest/gtest.h>

#include "molecule/tests/molecule_builder.h"
#include "molecule/tests/test_base_molecule.h"

namespace tarvic
{
namespace
{

void setText(Array<char>& field, const char* value)
{
    // The flag stores the terminating zero as well, which the tests need because they read the
    // fields back as C strings through ptr().
    field.readString(value, true);
}

// A template whose fragment has `heavy` carbons and one hydrogen in a plain
// group, and `leaving` leaving groups.
void makeTemplate(TGroup& tgroup, int heavy, int leaving, const char* alias, const char* cls)
{
    // The template takes ownership in reset(); the plain pointer is kept only to fill the
    // fragment.
    TestMolecule* fragment = new TestMolecule();
    tgroup.fragment.reset(fragment);
    setText(tgroup.template_alias, alias);
    setText(tgroup.template_class, cls);

    SGroup& body = fragment->sgroups.getSGroup(fragment->sgroups.addSGroup(SGroup::SG_TYPE_SUP));
    for (int i = 0; i < heavy; i++)
        body.atoms.push(fragment->addAtom(6));
    // The hydrogen makes the atom count differ from the number of heavy atoms. With heavy 2 and
    // leaving 1 the fragment has 2 + 1 + 1 = 4 atoms in two groups.
    body.atoms.push(fragment->addAtom(1));
    for (int i = 0; i < leaving; i++)
    {
        // The cast relies on the group having just been created with the superatom type. The class
        // name set next is what tells a leaving group from the plain one above.
        Superatom& lgrp = static_cast<Superatom&>(fragment->sgroups.getSGroup(fragment->sgroups.addSGroup(SGroup::SG_TYPE_SUP)));
        setText(lgrp.class_name, "lgrp");
        lgrp.atoms.push(fragment->addAtom(8));
    }
}

TEST(MoleculeTGroups, FindTGroupByWholeName)
{
    MoleculeTGroups tgroups;
    EXPECT_EQ(-1, tgroups.findTGroup("Ala"));

    // The unnamed template comes first, so the search has to pass over a template without a name
    // before it reaches a match.
    int empty = tgroups.addTGroup();
    int first = tgroups.addTGroup();
    int second = tgroups.addTGroup();
    setText(tgroups.getTGroup(first).template_name, "Ala");
    setText(tgroups.getTGroup(second).template_name, "Ala");
    (void)empty;

    // Of two equal names the one added first wins. Neither a shorter nor a longer name matches,
    // and a null name finds nothing.
    EXPECT_EQ(first, tgroups.findTGroup("Ala"));
    EXPECT_EQ(-1, tgroups.findTGroup("Al"));
    EXPECT_EQ(-1, tgroups.findTGroup("Alan"));
    EXPECT_EQ(-1, tgroups.findTGroup(nullptr));
    tgroups.remove(first);
    // Removal doesn't shift the others: the second template is still found under its old index,
    // and two remain.
    EXPECT_EQ(second, tgroups.findTGroup("Ala"));
    EXPECT_EQ(2, tgroups.getTGroupCount());
}

TEST(MoleculeTGroups, CopyKeepsOrderTextsAndFragments)
{
    MoleculeTGroups source;
    for (const char* name : {"A", "C", "G"})
    {
        TGroup& tgroup = source.getTGroup(source.addTGroup());
        makeTemplate(tgroup, 2, 1, "x", "RNA");
        setText(tgroup.template_name, name);
        setText(tgroup.template_comment, "note");
        // The id is the character code of the name's letter, so each template has a different one.
        tgroup.template_id = name[0];
    }

    MoleculeTGroups target;
    target.copyTGroupsFromMolecule(source);
    // The loop indexes a three-letter text by k, so a wrong count has to end the test here.
    ASSERT_EQ(3, target.getTGroupCount());
    int k = 0;
    for (int i = target.begin(); i != target.end(); i = target.next(i), k++)
    {
        TGroup& copied = target.getTGroup(i);
        EXPECT_EQ(std::string(1, "ACG"[k]), std::string(copied.template_name.ptr()));
        EXPECT_EQ("ACG"[k], copied.template_id);
        EXPECT_STREQ("note", copied.template_comment.ptr());
        // The fragment is dereferenced next, so a missing one must stop the test. The expected 4
        // atoms are two carbons, the hydrogen and one leaving oxygen.
        ASSERT_NE(nullptr, copied.fragment.get());
        EXPECT_EQ(4, copied.fragment->vertexCount());
        EXPECT_EQ(2, copied.fragment->countSGroups());
    }

    TGroup without;
    TGroup into;
    // A template without a fragment can't be copied and throws.
    EXPECT_THROW(into.copy(without), Exception);
}

TEST(TGroup, CompareOrdersTemplates)
{
    // The filled templates, apart from aa_too, each differ from light in at most one respect, so a
    // row against light tests one rule. The last one is left without a fragment on purpose.
    TGroup heavy, light, more_leaving, short_alias, aa, aa_too, other, other_too, no_fragment;
    makeTemplate(heavy, 5, 1, "ab", "RNA");
    makeTemplate(light, 3, 1, "ab", "RNA");
    makeTemplate(more_leaving, 3, 2, "ab", "RNA");
    makeTemplate(short_alias, 3, 1, "a", "RNA");
    makeTemplate(aa, 3, 1, "ab", "AA");
    makeTemplate(aa_too, 3, 1, "ab", "AAX");
    makeTemplate(other, 3, 1, "ab", "A");
    makeTemplate(other_too, 3, 1, "ab", "RNA");

    const struct
    {
        const char* name;
        TGroup& t1;
        TGroup& t2;
        int sign;
    } cases[] = {
        {"no fragment first", no_fragment, heavy, -1},
        {"fragment after none", heavy, no_fragment, 1},
        {"heavier first", heavy, light, -1},
        {"lighter after", light, heavy, 1},
        {"more leaving groups first", more_leaving, light, -1},
        {"shorter alias first", short_alias, light, -1},
        {"amino acid first", aa, other, -1},
        {"non amino acid after", other, aa, 1},
        {"two amino acids tie", aa, aa_too, 0},
        {"two others tie", other, other_too, 0},
        {"itself", light, light, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int result = TGroup::cmp(c.t1, c.t2, nullptr);
        // Only the sign of the comparison counts, so its size is reduced to -1, 0 or 1: a result
        // of -5 gives 0 - 1 = -1.
        EXPECT_EQ(c.sign, (result > 0) - (result < 0));
    }
}

} // namespace
} // namespace tarvic
