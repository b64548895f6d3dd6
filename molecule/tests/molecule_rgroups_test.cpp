// Tests of R-groups: the numbered list, the packed occurrence ranges and the
// copy of fragments between molecules.
#include "molecule/molecule_rgroups.h"

#include <string>

#include <gtest/gtest.h>

#include "molecule/tests/molecule_builder.h"
#include "molecule/tests/test_base_molecule.h"

namespace tarvic
{
namespace
{

using test::errorOf;

TEST(RGroup, OccurrenceRanges)
{
    // Without ranges both tried counts are refused, so an empty list does not mean "any number of
    // times".
    RGroup rgroup;
    EXPECT_FALSE(rgroup.occurrenceSatisfied(0));
    EXPECT_FALSE(rgroup.occurrenceSatisfied(1));

    // ">2" and "5" as the readers store them.
    rgroup.occurrence_ranges.push(RGroup::packOccurrenceRange(3, 65535));
    rgroup.occurrence_ranges.push(RGroup::packOccurrenceRange(5, 5));
    EXPECT_EQ(3, RGroup::rangeLow(rgroup.occurrence_ranges[0]));
    EXPECT_EQ(65535, RGroup::rangeHigh(rgroup.occurrence_ranges[0]));
    EXPECT_EQ(5, RGroup::rangeLow(rgroup.occurrence_ranges[1]));
    EXPECT_EQ(5, RGroup::rangeHigh(rgroup.occurrence_ranges[1]));

    // One matching range is enough: 4 fits only 3..65535, 5 fits both ranges, and 2 lies below
    // both. The count 100 shows 65535 serving as an open upper end.
    const struct
    {
        int count;
        bool expected;
    } cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {4, true}, {5, true}, {100, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(c.expected, rgroup.occurrenceSatisfied(c.count));
    }
}

TEST(RGroup, PackingRefusesWhatDoesNotFit)
{
    // Refused are a negative bound, a low above 32767, a high above 65535, and a low above the
    // high, as in 6..5.
    const struct
    {
        int low;
        int high;
    } refused[] = {{0, -1}, {-1, 65535}, {40000, 65535}, {32768, 40000}, {0, 65536}, {6, 5}};
    for (const auto& c : refused)
    {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
        EXPECT_NE(std::string::npos, errorOf([&] { RGroup::packOccurrenceRange(c.low, c.high); }).find("molecule rgroups: "));
    }
    // The largest accepted pair needs 15 bits for the low and 16 for the high, 31 in all, so it
    // fits an int of 32 bits beside the sign.
    int widest = RGroup::packOccurrenceRange(32767, 65535);
    EXPECT_EQ(32767, RGroup::rangeLow(widest));
    EXPECT_EQ(65535, RGroup::rangeHigh(widest));
}

TEST(MoleculeRGroups, GetRGroupGrowsTheList)
{
    MoleculeRGroups rgroups;
    // Numbers start at 1. Asking an empty list for group 3 creates groups 1 and 2 as well, with
    // default values.
    rgroups.getRGroup(3).then_r = 1;
    EXPECT_EQ(3, rgroups.getRGroupCount());
    EXPECT_EQ(0, rgroups.getRGroup(1).then_r);
    EXPECT_EQ(0, rgroups.getRGroup(2).fragments.size());
    rgroups.clear();
    EXPECT_EQ(0, rgroups.getRGroupCount());
}

TEST(MoleculeRGroups, CopySkipsGroupsWithoutFragments)
{
    TestMolecule source;
    for (int n : {1, 3})
    {
        RGroup& rgroup = source.rgroups.getRGroup(n);
        rgroup.then_r = n + 10;
        rgroup.rest_h = 1;
        rgroup.occurrence_ranges.push(RGroup::packOccurrenceRange(1, n));
        // The test has no delete for the fragment; once added, it is left to the group's own list.
        TestMolecule* fragment = new TestMolecule();
        rgroup.fragments.add(fragment);
        test::buildMolecule(*fragment, {test::atom("C"), test::atom("N")}, {{0, 1, 1}});
    }
    // Group 2 carries a value but no fragment, and group 4 is empty. The copy drops both, so the
    // target ends at 3 and its group 2 is only a default filler with then_r 0, not 99.
    source.rgroups.getRGroup(2).then_r = 99;
    source.rgroups.getRGroup(4);

    TestMolecule target;
    target.rgroups.copyRGroupsFromMolecule(source.rgroups);
    EXPECT_EQ(3, target.rgroups.getRGroupCount());
    EXPECT_EQ(0, target.rgroups.getRGroup(2).then_r);

    RGroup& copied = target.rgroups.getRGroup(3);
    EXPECT_EQ(13, copied.then_r);
    EXPECT_EQ(1, copied.rest_h);
    EXPECT_TRUE(copied.occurrenceSatisfied(3));
    ASSERT_EQ(1, copied.fragments.size());
    BaseMolecule& fragment = *copied.fragments[copied.fragments.begin()];
    // A different address with the same dynamic class shows that the fragment was cloned, not
    // shared.
    EXPECT_NE(source.rgroups.getRGroup(3).fragments[0], &fragment);
    EXPECT_NE(nullptr, dynamic_cast<TestMolecule*>(&fragment));
    EXPECT_EQ(2, fragment.vertexCount());
    EXPECT_EQ(7, fragment.getAtomNumber(1));
}

} // namespace
} // namespace tarvic
