// MultipleCmlLoader: records in turn and by number, the count, record ends
// of molecules with nested molecule elements, and the errors.
#include "interchange/multiple_cml_loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "interchange/cml_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"

using namespace tarvic;

namespace
{

const std::string M1 = "<molecule id=\"m1\"><atomArray><atom id=\"a\" elementType=\"C\"/></atomArray></molecule>";
// The molecule inside the reaction belongs to the reaction's record. It must not be counted as a
// record of its own, which is why the input below holds three records and not four.
const std::string R1 = "<reaction><reactantList>" + M1 + "</reactantList></reaction>";
const std::string M2 = "<molecule id=\"m2\"><atomArray><atom id=\"a\" elementType=\"N\"/></atomArray></molecule>";
const std::string THREE = "<?xml version=\"1.0\"?>\n<cml>\n" + M1 + "\n" + R1 + "\n" + M2 + "\n</cml>\n";

std::string text(MultipleCmlLoader& loader)
{
    return std::string(loader.data.ptr(), loader.data.size());
}

// Gives the message of a thrown Exception, or the marker text when nothing was thrown, so both
// outcomes can be compared as strings.
std::string errorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "(no error)";
}

} // namespace

TEST(MultipleCmlLoaderTest, ReadsRecordsInTurn)
{
    BufferScanner scanner(THREE.c_str());
    MultipleCmlLoader loader(scanner);
    const std::string records[] = {M1, R1, M2};
    const bool reactions[] = {false, true, false};
    for (int i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        ASSERT_FALSE(loader.isEOF());
        loader.readNext();
        EXPECT_EQ(records[i], text(loader));
        EXPECT_EQ(reactions[i], loader.isReaction());
        EXPECT_EQ(i + 1, loader.currentNumber());
    }
    // The closing cml tag is still to come, but it starts no record, so the loader reports the
    // end.
    EXPECT_TRUE(loader.isEOF());
    EXPECT_EQ("multiple CML loader: end of stream", errorOf([&] { loader.readNext(); }));
}

TEST(MultipleCmlLoaderTest, CountsAndReadsByNumber)
{
    BufferScanner scanner(THREE.c_str());
    MultipleCmlLoader loader(scanner);
    // Counting before the first read must not use up the records: the readNext after it still
    // gives the first one.
    EXPECT_EQ(3, loader.count());
    loader.readNext();
    EXPECT_EQ(M1, text(loader));

    BufferScanner scanner2(THREE.c_str());
    MultipleCmlLoader by_number(scanner2);
    by_number.readAt(1);
    EXPECT_EQ(R1, text(by_number));
    EXPECT_EQ(2, by_number.currentNumber());
    // Index 0 lies before the record just read, so the loader has to go back in the input.
    by_number.readAt(0);
    EXPECT_EQ(M1, text(by_number));
    by_number.readAt(2);
    EXPECT_EQ(M2, text(by_number));
    EXPECT_EQ(3, by_number.count());

    // Past the last record: text after it, or the end of the input.
    EXPECT_EQ("multiple CML loader: end of stream", errorOf([&] { by_number.readAt(5); }));
    // The same records without a wrapper or line breaks: nothing follows the last one, so index 5
    // gets the other message.
    std::string bare = M1 + R1 + M2;
    BufferScanner scanner3(bare.c_str());
    MultipleCmlLoader at_end(scanner3);
    EXPECT_EQ(3, at_end.count());
    at_end.readAt(2);
    EXPECT_EQ("multiple CML loader: No such record index: 5", errorOf([&] { at_end.readAt(5); }));
    EXPECT_EQ("multiple CML loader: No such record index: -1", errorOf([&] { at_end.readAt(-1); }));
}

TEST(MultipleCmlLoaderTest, MoleculeEndsAtItsOwnClosingTag)
{
    // The record's end is found by depth. The outer molecule is level 1 and the data group level
    // 2; the superatom group closes itself and leaves the depth alone. The first closing tag then
    // brings it to 1 and the second to 0, which ends the record. Stopping at the first closing tag
    // would cut the outer molecule short.
    const std::string with_groups =
        "<molecule><atomArray><atom id=\"a1\" elementType=\"C\"/><atom id=\"a2\" elementType=\"O\"/></atomArray>"
        "<molecule role=\"DataSgroup\" atomRefs=\"a1\" fieldData=\"x\"><molecule role=\"SuperatomSgroup\" atomRefs=\"a2\" /></molecule>"
        "</molecule>";
    std::string input = with_groups + M2 + "<molecule/>";
    BufferScanner scanner(input.c_str());
    MultipleCmlLoader loader(scanner);
    loader.readNext();
    EXPECT_EQ(with_groups, text(loader));

    // The record loads with its groups.
    Molecule mol;
    BufferScanner record(loader.data);
    CmlLoader cml(record);
    ASSERT_EQ("(no error)", errorOf([&] { cml.loadMolecule(mol); }));
    EXPECT_EQ(2, mol.vertexCount());
    EXPECT_EQ(2, mol.countSGroups());
    // A group cannot be its own parent, so this 1 is a number counted from one: it names the group
    // at index 0.
    EXPECT_EQ(1, mol.sgroups.getSGroup(1).parent_id);

    loader.readNext();
    EXPECT_EQ(M2, text(loader));
    // A molecule whose own tag closes itself is that tag.
    loader.readNext();
    EXPECT_EQ("<molecule/>", text(loader));
    EXPECT_TRUE(loader.isEOF());

    // Other elements whose names begin with "molecule" do not nest; an
    // opening moleculeList keeps the first closing tag as its end.
    const std::string list_inside = "<molecule><moleculeList><molecule></molecule></moleculeList></molecule>";
    // In the first text the moleculeList tags are ignored while counting: the depth goes 1, 2, 1,
    // 0 and the record ends at the last tag. In this one the record itself opens with
    // moleculeList, so it stops at the first closing molecule tag, and the list's own closing tag
    // is left outside the record.
    const std::string list = "<moleculeList><molecule></molecule>";
    std::string lists = list_inside + list + "</moleculeList>";
    BufferScanner scanner2(lists.c_str());
    MultipleCmlLoader splitter(scanner2);
    splitter.readNext();
    EXPECT_EQ(list_inside, text(splitter));
    splitter.readNext();
    EXPECT_EQ(list, text(splitter));
}

TEST(MultipleCmlLoaderTest, MissingEndTags)
{
    // In the second text a closing tag is present, but it belongs to the inner molecule and takes
    // the depth from 2 to 1, so the outer one is still reported as unclosed.
    const std::string texts[] = {"<cml><molecule><atomArray/>", "<cml><molecule><molecule role=\"x\"></molecule>",
                                 "<reaction><reactantList>"};
    const char* const messages[] = {"multiple CML loader: no </molecule> tag", "multiple CML loader: no </molecule> tag",
                                    "multiple CML loader: no </reaction> tag"};
    for (int i = 0; i < 3; i++)
    {
        SCOPED_TRACE(texts[i]);
        BufferScanner scanner(texts[i].c_str());
        MultipleCmlLoader loader(scanner);
        EXPECT_EQ(messages[i], errorOf([&] { loader.readNext(); }));
    }
}
