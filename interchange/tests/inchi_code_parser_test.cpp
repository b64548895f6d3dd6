// InChICodeParser: fixed and mobile hydrogen positions of the "/h" layer.
#include <gtest/gtest.h>

#include <vector>

#include "interchange/inchi_code_parser.h"

using namespace tarvic;

namespace
{

// Walks the parser's fixed positions and maps each through getHydrogen to a zero-based atom index,
// so "1,3H" gives 0 and 2. The order is that of the text: "3H,2H2,1H3" gives 2, 1, 0.
std::vector<int> fixedAtoms(InChICodeParser& parser)
{
    std::vector<int> atoms;
    for (int i = parser.staticHydrogenPositionBegin(); i != parser.staticHydrogenPositionEnd();
         i = parser.staticHydrogenPositionNext(i))
        atoms.push_back(parser.getHydrogen(i));
    return atoms;
}

// Same walk over the mobile positions. Both walks hand their positions to the same getHydrogen, so
// a position is an index into the parser's list and not an atom number.
std::vector<int> mobileAtoms(InChICodeParser& parser)
{
    std::vector<int> atoms;
    for (int i = parser.mobileHydrogenPositionBegin(); i != parser.mobileHydrogenPositionEnd();
         i = parser.mobileHydrogenPositionNext(i))
        atoms.push_back(parser.getHydrogen(i));
    return atoms;
}

} // namespace

TEST(InChICodeParserTest, ListsFixedAndMobilePositions)
{
    struct Case
    {
        const char* inchi;
        std::vector<int> fixed;
        std::vector<int> mobile;
        int mobile_count;
    };
    // A range is expanded, so "1-3,5H" gives 0, 1, 2 and 4. mobile_count counts hydrogens and not
    // atoms: "(H2,4,5)" has two hydrogens shared by two atoms, "(H,4,5)" one.
    const Case cases[] = {
        {"InChI=1S/X/h1,3H", {0, 2}, {}, 0},
        {"InChI=1S/X/h1-3,5H", {0, 1, 2, 4}, {}, 0},
        {"InChI=1S/X/h(H2,4,5)", {}, {3, 4}, 2},
        {"InChI=1S/X/h(H,4,5)", {}, {3, 4}, 1},
        // Hydrogen counts after 'H' are no atoms; entries after a group are
        // fixed again.
        {"InChI=1S/C2H4O2/c1-2(3)4/h1H3,(H,3,4)", {0}, {2, 3}, 1},
        {"InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3", {2, 1, 0}, {}, 0},
        {"InChI=1S/X/h(H,1,2)3H", {2}, {0, 1}, 1},
        // The layer ends at the next layer.
        {"InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)/t2-/m0/s1", {1, 3, 0}, {4, 5}, 1},
        // A charged group: its dash is the charge, not a range.
        {"InChI=1S/X/h(H-,1,2)", {}, {0, 1}, 1},
        {"InChI=1S/C6H6/c1-2-4-6-5-3-1", {}, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.inchi);
        InChICodeParser parser(c.inchi);
        EXPECT_EQ(c.fixed, fixedAtoms(parser));
        EXPECT_EQ(c.mobile, mobileAtoms(parser));
        EXPECT_EQ(c.mobile_count, parser.mobileHydrogenCount);
    }
}

TEST(InChICodeParserTest, RefusesBadLayers)
{
    struct Case
    {
        const char* inchi;
        const char* message;
    };
    // In "1-2-3" the first dash uses up 1 as its left end and 2 closes the range, so the second
    // dash has no left end.
    const Case cases[] = {
        {"InChI=1S/X/h(X,1,2)", "InchiParser: Invalid InChI format: \"InChI=1S/X/h(X,1,2)\""},
        {"InChI=1S/X/h1-2-3H", "InchiParser: Dash without left boundary defined"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.inchi);
        try
        {
            // The layer is parsed in the constructor, so a bad text throws before there is a
            // parser to query.
            InChICodeParser parser(c.inchi);
            ADD_FAILURE() << "no error";
        }
        catch (InchiParserError& e)
        {
            EXPECT_STREQ(c.message, e.message());
        }
    }
}

TEST(InChICodeParserTest, GetHydrogenChecksThePosition)
{
    // One fixed hydrogen fills position 0 only; position 1 is past the end and is reported as an
    // ArrayError, not a parser error.
    InChICodeParser parser("InChI=1S/X/h1H");
    EXPECT_EQ(0, parser.getHydrogen(0));
    EXPECT_THROW(parser.getHydrogen(1), ArrayError);
}
