// ReactionCmlSaver: the frame lines, the lists present, the title with and
// without storage, its escaping, and the round trip through the reader.
#include "reaction/reaction_cml_saver.h"

#include <gtest/gtest.h>

#include <string>

#include "io/output.h"
#include "io/scanner.h"
#include "reaction/reaction.h"
#include "reaction/reaction_cml_loader.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/tests/reaction_test_util.h"

using namespace tarvic;

namespace
{

// Takes the text by pointer and length, so a byte written beyond the expected text, a zero byte
// included, makes a comparison fail. An array without storage gives an empty string.
std::string save(Reaction& rxn, bool omit_wrapper = false)
{
    Array<char> buf;
    ArrayOutput out(buf);
    ReactionCmlSaver saver(out);
    saver.omit_cml_wrapper = omit_wrapper;
    saver.saveReaction(rxn);
    return std::string(buf.ptr() != nullptr ? buf.ptr() : "", buf.size());
}

// The saver numbers atom ids itself, from a0 in each molecule, and writes no hydrogen counts here;
// both constants rely on that.
const char* const CARBON = "<molecule>\n    <atomArray>\n        <atom id=\"a0\" elementType=\"C\" />\n    </atomArray>\n</molecule>\n";
const char* const OXYGEN = "<molecule>\n    <atomArray>\n        <atom id=\"a0\" elementType=\"O\" />\n    </atomArray>\n</molecule>\n";

} // namespace

TEST(ReactionCmlSaverTest, WritesTheFrame)
{
    Reaction rxn;
    rxn.name.readString("r1", true);
    reaction_test::addMolecule(rxn, REACTANT, "C");
    reaction_test::addMolecule(rxn, PRODUCT, "O");
    reaction_test::addMolecule(rxn, CATALYST, "C");
    EXPECT_EQ(std::string("<?xml version=\"1.0\" ?>\n<cml>\n<reaction title=\"r1\">\n<reactantList>\n") + CARBON +
                  "</reactantList>\n<productList>\n" + OXYGEN + "</productList>\n<spectatorList>\n" + CARBON +
                  "</spectatorList>\n</reaction>\n</cml>\n",
              save(rxn));

    // Leaving out the wrapper drops the XML declaration as well as the cml element. The name was
    // not set, so there is no title attribute, and roles without molecules get no list.
    Reaction reactants;
    reaction_test::addMolecule(reactants, REACTANT, "C");
    reaction_test::addMolecule(reactants, REACTANT, "O");
    EXPECT_EQ(std::string("<reaction>\n<reactantList>\n") + CARBON + OXYGEN + "</reactantList>\n</reaction>\n",
              save(reactants, true));

    // Setting and then clearing the name leaves an array of size zero that still has storage. That
    // is written as an empty title, unlike the unset name above.
    Reaction empty;
    empty.name.readString("x", true);
    empty.name.clear();
    EXPECT_EQ("<?xml version=\"1.0\" ?>\n<cml>\n<reaction title=\"\">\n</reaction>\n</cml>\n", save(empty));
}

TEST(ReactionCmlSaverTest, Titles)
{
    Reaction rxn;
    rxn.name.readString("say \"hi\"", true);
    try
    {
        // The reaction has no molecules, so the title alone causes the error. Reaching the next
        // line means that nothing was thrown.
        save(rxn);
        ADD_FAILURE() << "no error";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ("reaction CML saver: can not save reaction with '\"' in title", e.message());
    }

    // '&' and '<' are escaped, so the reader takes the text back.
    rxn.name.readString("A & B <1>", true);
    // Gives the reader one reactant to count, so the check covers the content after the title too.
    reaction_test::addMolecule(rxn, REACTANT, "CC");
    std::string text = save(rxn);
    EXPECT_NE(std::string::npos, text.find("<reaction title=\"A &amp; B &lt;1&gt;\">"));
    BufferScanner scanner(text.c_str());
    ReactionCmlLoader loader(scanner);
    Reaction back;
    loader.loadReaction(back);
    EXPECT_STREQ("A & B <1>", back.name.ptr());
    EXPECT_EQ(1, back.reactantsCount());
}

TEST(ReactionCmlSaverTest, RoundTrip)
{
    // The input mixes map numbers, charges, a catalyst and a directed double bond. Equal counts
    // show that each molecule kept its role; saving the reread reaction must then give the same
    // text, which covers whatever the saver writes.
    Reaction rxn;
    BufferScanner smiles("[CH3:1][OH:2]>[Na+]>[CH3:1]/C=C/[O-:2]");
    RSmilesLoader rsmiles(smiles);
    rsmiles.loadReaction(rxn);
    std::string text = save(rxn);
    BufferScanner scanner(text.c_str());
    ReactionCmlLoader loader(scanner);
    Reaction back;
    loader.loadReaction(back);
    EXPECT_EQ(rxn.reactantsCount(), back.reactantsCount());
    EXPECT_EQ(rxn.productsCount(), back.productsCount());
    EXPECT_EQ(rxn.catalystCount(), back.catalystCount());
    EXPECT_EQ(text, save(back));
}
