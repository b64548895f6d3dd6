// Tests of DearomatizationsStorage: the contiguous-block rule, the lookups and
// the binary form.
#include "molecule/dearomatizations_storage.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/output.h"
#include "io/scanner.h"
#include "molecule/tests/molecule_builder.h"

namespace tarvic
{
namespace
{

using test::errorOf;

// Widens each byte through unsigned char, so 0xAA compares as 170 rather than a negative number.
// An error raised by saveBinary passes straight through, which the refusal tests rely on when they
// wrap this call in errorOf.
std::vector<int> saved(DearomatizationsStorage& storage)
{
    Array<char> bytes;
    ArrayOutput output(bytes);
    storage.saveBinary(output);
    std::vector<int> result;
    for (int i = 0; i < bytes.size(); i++)
        result.push_back(static_cast<unsigned char>(bytes[i]));
    return result;
}

// Groups of the given bond counts, with bonds numbered on from 0.
void setGroups(DearomatizationsStorage& storage, int mode, const std::vector<int>& bond_counts)
{
    // Clearing first lets a test refill the same storage in another mode with no blocks left over.
    storage.clear();
    storage.setDearomatizationParams(mode);
    storage.setGroupsCount(static_cast<int>(bond_counts.size()));
    // The counter runs on across groups: counts {9, 6, 3} give bonds 0..8, 9..14 and 15..17, so no
    // bond belongs to two groups.
    int next = 0;
    for (size_t g = 0; g < bond_counts.size(); g++)
    {
        std::vector<int> bonds;
        for (int i = 0; i < bond_counts[g]; i++)
            bonds.push_back(next++);
        // Two heteroatoms per group keep a heteroatom state within one byte.
        int hetero[2] = {100, 101};
        storage.setGroup(static_cast<int>(g), bond_counts[g], bonds.data(), 2, hetero);
    }
}

// The three bytes are the mode, the number of groups and the length of the form data.
TEST(DearomatizationsStorageTest, EmptyStorageSavesThreeZeroBytes)
{
    DearomatizationsStorage storage;
    EXPECT_EQ(saved(storage), (std::vector<int>{0, 0, 0}));
}

// The expected bytes read in order: mode 2, one group, one form in that group, one byte of form
// data, then the form. 21 is 16 + 4 + 1, so bits 0, 2 and 4 are set.
TEST(DearomatizationsStorageTest, OneFormSavesModeCountsAndBytes)
{
    DearomatizationsStorage storage;
    setGroups(storage, DEAROMATIZATIONS_ONE_PER_STATE, {6});
    const unsigned char form[1] = {21};
    storage.addGroupDearomatization(0, form);
    EXPECT_EQ(saved(storage), (std::vector<int>{2, 1, 1, 1, 21}));
    // Outside mode 3 the heteroatoms are not kept.
    EXPECT_EQ(storage.getGroupHeteroAtomsCount(0), 0);
}

TEST(DearomatizationsStorageTest, OnlyTheLastBlockGrows)
{
    DearomatizationsStorage storage;
    setGroups(storage, DEAROMATIZATIONS_ONE_PER_STATE, {6, 6});
    const unsigned char form[1] = {21};
    storage.addGroupDearomatization(0, form);
    storage.addGroupDearomatization(1, form);
    // Group 1 has started its block behind that of group 0, so another form for group 0 would no
    // longer lie next to its first.
    EXPECT_EQ(errorOf([&] { storage.addGroupDearomatization(0, form); }),
              "Dearomatization storage: Dearomatizations::addGroupDearomatization: unable to add dearomatization");
    // The bits repeat the form already stored, yet they count as a second one: adding does not
    // filter duplicates.
    EXPECT_EQ(errorOf([&] { storage.addGroupDearomatization(1, form); }), "no error");
    EXPECT_EQ(storage.getGroupDearomatizationsCount(0), 1);
    EXPECT_EQ(storage.getGroupDearomatizationsCount(1), 2);

    // Heteroatom states follow the same last-block rule as forms, with an error text of their own.
    setGroups(storage, DEAROMATIZATIONS_HETEROATOM_STATES, {6, 6});
    storage.addGroupHeteroAtomsState(0, form);
    storage.addGroupHeteroAtomsState(1, form);
    EXPECT_EQ(errorOf([&] { storage.addGroupHeteroAtomsState(0, form); }),
              "Dearomatization storage: Dearomatizations::addGroupHeteroAtomsState: unable to add heteroatoms state");
}

TEST(DearomatizationsStorageTest, NineBondsTakeTwoBytesPerForm)
{
    DearomatizationsStorage storage;
    // Nine bits round up to (9 + 7) / 8 = 2 bytes, so two forms give the data length 4 in the
    // saved bytes.
    setGroups(storage, DEAROMATIZATIONS_ONE_PER_STATE, {9});
    const unsigned char first[2] = {0x55, 0x01};
    const unsigned char second[2] = {0xAA, 0x00};
    storage.addGroupDearomatization(0, first);
    storage.addGroupDearomatization(0, second);
    EXPECT_EQ(saved(storage), (std::vector<int>{2, 1, 2, 4, 0x55, 0x01, 0xAA, 0x00}));
    EXPECT_EQ(storage.getGroupDearomatization(0, 1)[0], 0xAA);
    // An index equal to the number of forms yields a null pointer, not an error.
    EXPECT_EQ(storage.getGroupDearomatization(0, 2), nullptr);
}

TEST(DearomatizationsStorageTest, SavedAndLoadedAnswersAsBefore)
{
    for (int mode : {DEAROMATIZATIONS_ONE_PER_STATE, DEAROMATIZATIONS_HETEROATOM_STATES})
    {
        SCOPED_TRACE(mode);
        DearomatizationsStorage storage;
        setGroups(storage, mode, {9, 6, 3});
        const unsigned char a[2] = {0x12, 0x01};
        const unsigned char b[2] = {0x07, 0x00};
        for (const unsigned char* bits : {a, b})
            storage.addGroupDearomatization(0, bits);
        // Group 1 is left without entries, so the offsets have to come out right across an empty
        // group too.
        storage.addGroupDearomatization(2, b);
        storage.addGroupHeteroAtomsState(0, a);
        storage.addGroupHeteroAtomsState(2, b);
        storage.addGroupHeteroAtomsState(2, a);

        Array<char> bytes;
        ArrayOutput output(bytes);
        ASSERT_EQ(errorOf([&] { storage.saveBinary(output); }), "no error");
        DearomatizationsStorage loaded;
        BufferScanner scanner(bytes);
        loaded.loadBinary(scanner);
        // The group lists come back the way the group detection writes them.
        loaded.clearIndices();
        // This must repeat the numbering of setGroups, because the saved bytes hold counts and
        // bits but no bond or atom lists.
        int next = 0;
        int counts[3] = {9, 6, 3};
        for (int g = 0; g < 3; g++)
        {
            std::vector<int> bonds;
            for (int i = 0; i < counts[g]; i++)
                bonds.push_back(next++);
            int hetero[2] = {100, 101};
            loaded.setGroup(g, counts[g], bonds.data(), 2, hetero);
        }
        // Comes after the groups are set, since the length of a form follows from the bond count:
        // 2 bytes for the 9 bonds of group 0, 1 byte for the 6 and 3 bonds of the others.
        loaded.updateOffsets();

        EXPECT_EQ(loaded.getDearomatizationParams(), mode);
        ASSERT_EQ(loaded.getGroupsCount(), 3);
        for (int g = 0; g < 3; g++)
        {
            SCOPED_TRACE(g);
            if (mode == DEAROMATIZATIONS_HETEROATOM_STATES)
            {
                // A fatal check, because the loop below indexes both storages by this count.
                ASSERT_EQ(loaded.getGroupHeterAtomsStateCount(g), storage.getGroupHeterAtomsStateCount(g));
                // Comparing byte 0 covers the whole state, as each group has just two heteroatoms.
                for (int k = 0; k < loaded.getGroupHeterAtomsStateCount(g); k++)
                    EXPECT_EQ(loaded.getGroupHeterAtomsState(g, k)[0], storage.getGroupHeterAtomsState(g, k)[0]);
            }
            else
            {
                ASSERT_EQ(loaded.getGroupDearomatizationsCount(g), storage.getGroupDearomatizationsCount(g));
                for (int k = 0; k < loaded.getGroupDearomatizationsCount(g); k++)
                    for (int i = 0; i < (counts[g] + 7) / 8; i++)
                        EXPECT_EQ(loaded.getGroupDearomatization(g, k)[i], storage.getGroupDearomatization(g, k)[i]);
            }
        }
    }
}

TEST(DearomatizationsStorageTest, SaveRefusesBlocksOutOfGroupOrder)
{
    DearomatizationsStorage storage;
    setGroups(storage, DEAROMATIZATIONS_ONE_PER_STATE, {6, 6, 6});
    const unsigned char form[1] = {21};
    // A group without forms in between is no gap.
    storage.addGroupDearomatization(0, form);
    storage.addGroupDearomatization(2, form);
    // Three groups with form counts 1, 0 and 1, then data length 2 and the two forms.
    EXPECT_EQ(saved(storage), (std::vector<int>{2, 3, 1, 0, 1, 2, 21, 21}));

    setGroups(storage, DEAROMATIZATIONS_ONE_PER_STATE, {6, 6});
    // Both additions succeed, since each opens a new block at the end. It is saving that needs the
    // blocks in ascending group order, and here group 1 lies before group 0.
    storage.addGroupDearomatization(1, form);
    storage.addGroupDearomatization(0, form);
    EXPECT_EQ(errorOf([&] { saved(storage); }), "Dearomatization storage: DearomatizationsStorage::saveBinary: invalid data order #1");
}

TEST(DearomatizationsStorageTest, SaveRefusesCountsBeyondThePackedRange)
{
    DearomatizationsStorage storage;
    setGroups(storage, DEAROMATIZATIONS_ONE_PER_STATE, {3});
    const unsigned char form[1] = {1};
    // 32768 is one more than a signed 16-bit number can hold. With one byte per form, the form
    // count and the data length both reach it.
    for (int i = 0; i < 32768; i++)
        storage.addGroupDearomatization(0, form);
    std::string error = errorOf([&] { saved(storage); });
    // rfind with position 0 matches only at the start, so the test fixes the prefix of the message
    // and leaves its ending open.
    EXPECT_EQ(error.rfind("Dearomatization storage: DearomatizationsStorage::saveBinary:", 0), 0u) << error;
}

} // namespace
} // namespace tarvic
