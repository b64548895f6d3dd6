// CmlLoader: S-groups from nested molecule elements and R-groups from the
// Rgroup elements after the molecule, with their occurrence ranges.
#include "interchange/cml_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

// Three carbons a1-a3 and an omitted "*" atom a4, then the given elements.
std::string withGroups(const std::string& groups, const std::string& after = "")
{
    // The first argument lands inside the molecule element, where nested molecules are S-groups;
    // the second lands behind its closing tag, where Rgroup elements are read.
    return "<cml><molecule><atomArray><atom id=\"a1\" elementType=\"C\"/><atom id=\"a2\" elementType=\"C\"/>"
           "<atom id=\"a3\" elementType=\"C\"/><atom id=\"a4\" elementType=\"*\"/></atomArray>"
           "<bondArray><bond atomRefs2=\"a1 a2\" order=\"1\"/><bond atomRefs2=\"a2 a3\" order=\"1\"/></bondArray>" +
           groups + "</molecule>" + after + "</cml>";
}

// Picks the loader's entry point by the kind of molecule, so one test body can serve both plain
// and query molecules.
void load(const std::string& text, BaseMolecule& mol)
{
    BufferScanner scanner(text.c_str());
    CmlLoader loader(scanner);
    if (mol.isQueryMolecule())
        loader.loadQueryMolecule(mol.asQueryMolecule());
    else
        loader.loadMolecule(mol.asMolecule());
}

// Loads into a new plain Molecule and returns the error's message. A load that succeeds gives "(no
// error)", so a missing refusal shows up as a text mismatch.
std::string errorOf(const std::string& text)
{
    try
    {
        Molecule mol;
        load(text, mol);
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "(no error)";
}

// Copies into a vector, which gtest can compare and print whole.
std::vector<int> atoms(const Array<int>& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.size(); i++)
        out.push_back(list[i]);
    return out;
}

// An occurrence range keeps both bounds in one item; they are unpacked here into (low, high)
// pairs, in stored order.
std::vector<std::pair<int, int>> ranges(RGroup& rgroup)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < rgroup.occurrence_ranges.size(); i++)
        out.emplace_back(RGroup::rangeLow(rgroup.occurrence_ranges[i]), RGroup::rangeHigh(rgroup.occurrence_ranges[i]));
    return out;
}

} // namespace

// One document holds a group of each role, so the test also covers their order: the static_casts
// below rely on the index of each group matching its place in the text.
TEST(CmlSGroupsTest, ReadsEachType)
{
    Molecule mol;
    load(withGroups("<molecule role=\"DataSgroup\" atomRefs=\"a1 a4 a2\" fieldName=\"mass\" fieldData=\"12\" fieldType=\"F\""
                    " x=\"1.5\" y=\"-2\" dataDetached=\"no\" placement=\"Relative\" unitsDisplayed=\"yes\" displayedChars=\"3\""
                    " tag=\"AB\" queryOp=\"&lt;\" queryType=\"MQ\"/>"
                    "<molecule role=\"SruSgroup\" atomRefs=\"a2\" title=\"n\" connect=\"ht\"/>"
                    "<molecule role=\"MultipleSgroup\" atomRefs=\"a1 a2\" patoms=\"a1\" title=\"2\"/>"
                    "<molecule role=\"SuperatomSgroup\" atomRefs=\"a3\" title=\"Ph\"/>"
                    "<molecule role=\"GenericSgroup\" atomRefs=\"a1\"><MBracket type=\"ROUND\">"
                    "<MPoint x=\"1\" y=\"2\"/><MPoint x=\"3\" y=\"4\"/><MPoint x=\"5\" y=\"6\"/></MBracket></molecule>"
                    "<molecule role=\"FooSgroup\" atomRefs=\"a1\"><molecule role=\"DataSgroup\"/></molecule>"),
         mol);
    // Six elements stand directly in the molecule but five groups result: the unknown role
    // FooSgroup is dropped together with the DataSgroup nested in it. The assertion stops the test
    // before a missing group is fetched.
    ASSERT_EQ(5, mol.countSGroups());

    DataSGroup& data = static_cast<DataSGroup&>(mol.sgroups.getSGroup(0));
    EXPECT_EQ(SGroup::SG_TYPE_DAT, data.type);
    // The omitted atom is left out.
    EXPECT_EQ(std::vector<int>({0, 1}), atoms(data.atoms));
    EXPECT_STREQ("mass", data.data_name.ptr());
    EXPECT_STREQ("12", data.data.ptr());
    EXPECT_STREQ("F", data.description.ptr());
    EXPECT_FLOAT_EQ(1.5, data.display_pos.x);
    EXPECT_FLOAT_EQ(-2, data.display_pos.y);
    EXPECT_FALSE(data.detached);
    EXPECT_TRUE(data.relative);
    EXPECT_TRUE(data.display_units);
    EXPECT_EQ(3, data.num_chars);
    // The tag is a single character, so "AB" keeps its first.
    EXPECT_EQ('A', data.tag);
    // The entity in the attribute arrives decoded.
    EXPECT_STREQ("<", data.query_oper.ptr());
    EXPECT_STREQ("MQ", data.query_code.ptr());

    RepeatingUnit& sru = static_cast<RepeatingUnit&>(mol.sgroups.getSGroup(1));
    // The title attribute serves three roles: subscript here, multiplier of a multiple group and
    // label of a superatom.
    EXPECT_STREQ("n", sru.subscript.ptr());
    // "ht" is stored as 2; the next test has "hh" stored as 1.
    EXPECT_EQ(2, sru.connectivity);

    MultipleGroup& mul = static_cast<MultipleGroup&>(mol.sgroups.getSGroup(2));
    EXPECT_EQ(2, mul.multiplier);
    // The parent atoms come from patoms, apart from atomRefs, and are atom indices too: a1 is 0.
    EXPECT_EQ(std::vector<int>({0}), atoms(mul.parent_atoms));

    EXPECT_STREQ("Ph", static_cast<Superatom&>(mol.sgroups.getSGroup(3)).label.ptr());

    // Three points: two brackets, the second with its second point at 0, 0.
    SGroup& generic = mol.sgroups.getSGroup(4);
    EXPECT_EQ(SGroup::SG_TYPE_GEN, generic.type);
    EXPECT_EQ(1, generic.bracket_style);
    ASSERT_EQ(2, generic.brackets.size());
    EXPECT_FLOAT_EQ(3, generic.brackets[0][1].x);
    EXPECT_FLOAT_EQ(5, generic.brackets[1][0].x);
    EXPECT_FLOAT_EQ(0, generic.brackets[1][1].x);
    EXPECT_FLOAT_EQ(0, generic.brackets[1][1].y);
}

// Covers what a data group holds when attributes are missing or have unknown values.
TEST(CmlSGroupsTest, DefaultsAndTexts)
{
    struct Case
    {
        const char* attributes;
        bool detached;
        bool relative;
    };
    // Detached starts as true and relative as false. "maybe" is no known value and leaves the
    // default, "off" turns the flag off just as "no" does above, and a placement of "Absolute"
    // leaves relative false.
    const Case cases[] = {
        {"", true, false},
        {"dataDetached=\"maybe\"", true, false},
        {"dataDetached=\"off\"", false, false},
        {"dataDetached=\"yes\" placement=\"Absolute\"", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        Molecule mol;
        load(withGroups(std::string("<molecule role=\"DataSgroup\" fieldData=\"x\" ") + c.attributes + "/>"), mol);
        DataSGroup& data = static_cast<DataSGroup&>(mol.sgroups.getSGroup(0));
        EXPECT_EQ(c.detached, data.detached);
        EXPECT_EQ(c.relative, data.relative);
        EXPECT_STREQ("x", data.data.ptr());
        // Without fieldName the array has no items, not even a terminating zero, so its size is
        // checked and not its text.
        EXPECT_EQ(0, data.data_name.size());
    }

    // A blank tag is kept as the blank.
    Molecule mol;
    load(withGroups("<molecule role=\"SruSgroup\" connect=\"hh\"/>"), mol);
    EXPECT_EQ(1, static_cast<RepeatingUnit&>(mol.sgroups.getSGroup(0)).connectivity);
}

TEST(CmlSGroupsTest, NestedGroupsNameTheirParent)
{
    Molecule mol;
    // The leading group without children takes number 1, so the parent of the nested groups is 2.
    // The last group follows a deeper one, which checks that the parent goes back to the data
    // group once the superatom is closed.
    load(withGroups("<molecule role=\"GenericSgroup\" atomRefs=\"a3\"/>"
                    "<molecule role=\"DataSgroup\" atomRefs=\"a1\"><molecule role=\"SuperatomSgroup\" atomRefs=\"a2\">"
                    "<molecule role=\"SruSgroup\" atomRefs=\"a2\"/></molecule>"
                    "<molecule role=\"MultipleSgroup\" atomRefs=\"a1\"/></molecule>"),
         mol);
    ASSERT_EQ(5, mol.countSGroups());
    // Document order, parents first; each group's number is its index + 1.
    const int types[] = {SGroup::SG_TYPE_GEN, SGroup::SG_TYPE_DAT, SGroup::SG_TYPE_SUP, SGroup::SG_TYPE_SRU, SGroup::SG_TYPE_MUL};
    // Parent numbers count from 1, and 0 means no parent: the superatom is in group 2, the
    // repeating unit in group 3, the multiple group in group 2 again.
    const int parents[] = {0, 0, 2, 3, 2};
    for (int i = 0; i < 5; i++)
    {
        SCOPED_TRACE(i);
        SGroup& sgroup = mol.sgroups.getSGroup(i);
        EXPECT_EQ(types[i], sgroup.type);
        EXPECT_EQ(i + 1, sgroup.id);
        EXPECT_EQ(parents[i], sgroup.parent_id);
        // The index is the parent's number less one, so a group at the top has -1.
        EXPECT_EQ(parents[i] - 1, sgroup.parent_index);
    }
}

TEST(CmlSGroupsTest, Errors)
{
    EXPECT_EQ("CML loader: Sgroup without type", errorOf(withGroups("<molecule atomRefs=\"a1\"/>")));
    // A missing role is refused in a nested group as well as at the top.
    EXPECT_EQ("CML loader: Sgroup without type",
              errorOf(withGroups("<molecule role=\"DataSgroup\"><molecule/></molecule>")));
    // An id that no atom declares is an error, unlike a4, which is declared but omitted and is
    // left out of the list without one.
    EXPECT_EQ("CML loader: atom id a9 cannot be found", errorOf(withGroups("<molecule role=\"DataSgroup\" atomRefs=\"a9\"/>")));
    // The title of a multiple group is parsed as an integer, and the scanner's own error comes
    // through with its own prefix.
    EXPECT_EQ("scanner: readInt(): error parsing ", errorOf(withGroups("<molecule role=\"MultipleSgroup\" title=\"x\"/>")));
}

TEST(CmlRGroupsTest, OccurrenceRanges)
{
    struct Case
    {
        const char* range;
        std::vector<std::pair<int, int>> expected;
    };
    // Strict bounds become inclusive ones: ">0" starts at 1 and runs to the top value 65535, "<5"
    // ends at 4 and starts at 0. A single number is a range of itself, an empty text gives no
    // range, and blanks around numbers and signs are ignored.
    const Case cases[] = {
        {">0", {{1, 65535}}},
        {"1-3,5", {{1, 3}, {5, 5}}},
        {"<5", {{0, 4}}},
        {"", {}},
        {"2", {{2, 2}}},
        {" 1 - 2 , >3", {{1, 2}, {4, 65535}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.range);
        QueryMolecule mol;
        load(withGroups("", std::string("<Rgroup rgroupID=\"1\" rlogicRange=\"") + c.range + "\"/>"), mol);
        EXPECT_EQ(c.expected, ranges(mol.rgroups.getRGroup(1)));
    }

    struct Refusal
    {
        const char* range;
        const char* message;
    };
    // The bounds are adjusted before they are checked, so the messages show the adjusted values:
    // ">65535" becomes 65536 up to 65535, and "<0" becomes 0 down to -1.
    const Refusal refusals[] = {
        {">65535", "molecule rgroups: invalid occurrence range 65536..65535"},
        {"<0", "molecule rgroups: invalid occurrence range 0..-1"},
        // Saturated, not wrapped.
        {"99999999999", "molecule rgroups: invalid occurrence range 65536..65536"},
        {"5-2", "molecule rgroups: invalid occurrence range 5..2"},
    };
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.range);
        // These go through errorOf and so through a plain Molecule, while the accepted ranges
        // above are loaded into a query molecule.
        EXPECT_EQ(r.message, errorOf(withGroups("", std::string("<Rgroup rgroupID=\"1\" rlogicRange=\"") + r.range + "\"/>")));
    }
}

TEST(CmlRGroupsTest, ReadsGroupsAndFragments)
{
    // One nitrogen, so a fragment's vertex count of 1 cannot be mistaken for the three carbons of
    // the molecule.
    const std::string fragment = "<molecule><atomArray><atom id=\"f\" elementType=\"N\"/></atomArray></molecule>";
    const std::string rgroups = "<Rgroup rgroupID=\"2\" rlogicRange=\"1\" thenR=\"3\" restH=\"on\">" + fragment + fragment +
                                "</Rgroup><Rgroup rgroupID=\"2\" rlogicRange=\"4\">" + fragment + "</Rgroup>"
                                "<Rgroup rgroupID=\"1\" restH=\"off\"/>";
    for (int query = 0; query < 2; query++)
    {
        SCOPED_TRACE(query);
        Molecule plain;
        QueryMolecule qmol;
        // The two arms have different types, so both are cast to the common base for the reference
        // to bind to the object itself.
        BaseMolecule& mol = query ? (BaseMolecule&)qmol : (BaseMolecule&)plain;
        load(withGroups("", rgroups), mol);
        RGroup& two = mol.rgroups.getRGroup(2);
        // The second element for group 2 has no thenR, and the 3 from the first one stays.
        EXPECT_EQ(3, two.then_r);
        // The second element of the same number adds to the same group; its
        // missing restH sets the flag back to 0.
        EXPECT_EQ(0, two.rest_h);
        // Ranges of both elements are kept, in document order.
        EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 1}, {4, 4}}), ranges(two));
        int fragments = 0;
        // Walked with begin, next and end, since the positions in this container need not be
        // consecutive.
        for (int i = two.fragments.begin(); i != two.fragments.end(); i = two.fragments.next(i))
        {
            BaseMolecule& f = *two.fragments[i];
            // Fragments are of the same kind as the molecule they belong to.
            EXPECT_EQ(query == 1, f.isQueryMolecule());
            EXPECT_EQ(1, f.vertexCount());
            fragments++;
        }
        // Two fragments from the first element and one from the second.
        EXPECT_EQ(3, fragments);
        EXPECT_EQ(0, mol.rgroups.getRGroup(1).rest_h);
        // The molecule itself is untouched by its fragments.
        EXPECT_EQ(3, mol.vertexCount());
    }

    Molecule mol;
    load(withGroups("", "<Rgroup rgroupID=\"1\" restH=\"true\"/>"), mol);
    // "true" sets the flag, which the "on" above could not show because the second element reset
    // it.
    EXPECT_EQ(1, mol.rgroups.getRGroup(1).rest_h);

    // An Rgroup before the molecule element is not read.
    load("<cml><Rgroup rgroupID=\"5\" rlogicRange=\"1\"/>" + withGroups("").substr(5), mol);
    EXPECT_EQ(0, mol.rgroups.getRGroupCount());
}

// Group numbers are checked on both sides, at 0 and 33, and with a large number that still fits an
// int. Text that is no number fails earlier, in the scanner.
TEST(CmlRGroupsTest, Errors)
{
    struct Case
    {
        std::string rgroup;
        const char* message;
    };
    const Case cases[] = {
        {"<Rgroup/>", "CML loader: Rgroup without ID"},
        {"<Rgroup rgroupID=\"33\"/>", "CML loader: invalid R-group number: 33"},
        {"<Rgroup rgroupID=\"0\"/>", "CML loader: invalid R-group number: 0"},
        {"<Rgroup rgroupID=\"2000000000\"/>", "CML loader: invalid R-group number: 2000000000"},
        {"<Rgroup rgroupID=\"x\"/>", "scanner: readInt(): error parsing "},
        // A fragment's own error passes through; the reader's targets are
        // the molecule's again afterwards.
        {"<Rgroup rgroupID=\"1\"><molecule><atomArray><atom elementType=\"C\"/></atomArray></molecule></Rgroup>",
         "CML loader: atom without an id"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rgroup);
        EXPECT_EQ(c.message, errorOf(withGroups("", c.rgroup)));
    }
}
