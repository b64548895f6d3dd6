// ReactionCmlLoader: where the reaction element may stand, its lists and
// members, and its errors.
#include "reaction/reaction_cml_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/scanner.h"
#include "molecule/molecule.h"
#include "reaction/reaction.h"

using namespace tarvic;

namespace
{

const std::string CARBON = "<molecule><atomArray><atom id=\"a\" elementType=\"C\"/></atomArray></molecule>";
const std::string OXYGEN = "<molecule><atomArray><atom id=\"a\" elementType=\"O\"/></atomArray></molecule>";

void loadReaction(const std::string& text, Reaction& rxn)
{
    BufferScanner scanner(text.data(), (int)text.size());
    ReactionCmlLoader loader(scanner);
    loader.loadReaction(rxn);
}

std::string errorOf(const std::string& text)
{
    try
    {
        Reaction rxn;
        loadReaction(text, rxn);
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "(no error)";
}

// The element numbers of the molecules of one role, in order.
std::vector<int> elements(Reaction& rxn, int role)
{
    std::vector<int> numbers;
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
        if (rxn.getSideType(i) == role)
            numbers.push_back(rxn.getBaseMolecule(i).getAtomNumber(0));
    return numbers;
}

} // namespace

TEST(ReactionCmlLoaderTest, ReadsTheLists)
{
    struct Case
    {
        std::string text;
        std::vector<int> reactants;
        std::vector<int> products;
        std::vector<int> catalysts;
        const char* name;
    };
    const Case cases[] = {
        {"<cml><reaction title=\"r\"><reactantList>" + CARBON + "</reactantList><productList>" + OXYGEN +
             "</productList></reaction></cml>",
         {6}, {8}, {}, "r"},
        // No cml wrapper; a capitalised member; comments and other elements
        // in a list; a spectator; only the first list of each name.
        {"<reaction><reactantList><!-- c --> text " + CARBON +
             "<Rgroup/><Molecule><atomArray><atom id=\"a\" elementType=\"O\"/></atomArray></Molecule></reactantList>"
             "<spectatorList>" + OXYGEN + "</spectatorList><reactantList>" + OXYGEN +
             "</reactantList></reaction>",
         {6, 8}, {}, {8}, ""},
        // Members wrapped in another element are not read.
        {"<cml><reaction><reactantList><reactant>" + CARBON + "</reactant></reactantList></reaction></cml>", {}, {}, {}, ""},
        // As the detector hands it over: from the start tag on, with the
        // closing tag of the wrapper left over.
        {"<reaction><productList>" + CARBON + "</productList></reaction></cml>", {}, {6}, {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Reaction rxn;
        loadReaction(c.text, rxn);
        EXPECT_EQ(c.reactants, elements(rxn, REACTANT));
        EXPECT_EQ(c.products, elements(rxn, PRODUCT));
        EXPECT_EQ(c.catalysts, elements(rxn, CATALYST));
        EXPECT_STREQ(c.name, rxn.name.size() > 0 ? rxn.name.ptr() : "");
    }
}

TEST(ReactionCmlLoaderTest, Errors)
{
    EXPECT_EQ("reaction CML loader: no <reaction>?", errorOf("<cml><x><reaction/></x></cml>"));
    EXPECT_EQ("reaction CML loader: no <reaction>?", errorOf("<molecule/>"));
    EXPECT_EQ(0u, errorOf("<reaction><productList></reaction>").find("reaction CML loader: XML parsing error: "));
    // The parser would stop at a zero byte, reading a reaction cut short.
    EXPECT_EQ("reaction CML loader: the XML text holds a zero byte",
              errorOf("<reaction><productList>" + CARBON + "</productList>" + '\0' + "<reactantList>" + OXYGEN +
                      "</reactantList></reaction>"));
    // The molecule reader's errors pass through.
    EXPECT_EQ("CML loader: atom without an id",
              errorOf("<reaction><reactantList><molecule><atomArray><atom elementType=\"C\"/></atomArray></molecule>"
                      "</reactantList></reaction>"));

    std::string deep;
    for (int i = 0; i < 100000; i++)
        deep += "<reaction>";
    EXPECT_EQ("reaction CML loader: XML elements nested too deeply", errorOf(deep));
}
