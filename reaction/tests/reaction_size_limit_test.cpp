// The size limit of one structure over the molecules of a reaction: two
// molecules that are each within the limit but not together are refused by
// every reaction reader, with the message that names the limit.
#include "reaction/reaction_size_limit.h"

#include <gtest/gtest.h>

#include <string>

#include "io/output.h"
#include "molecule/molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/reaction_auto_loader.h"
#include "reaction/tests/rxnfile_fixtures.h"
#include "reaction/zcr_saver.h"

using namespace tarvic;
using namespace tarvic::rxnfile_test;

namespace
{

// Two reactants of this many atoms and one product atom: each within the
// limit, together beyond it.
const int HALF = MAX_STRUCTURE_ATOMS / 2 + 1;

// Adds atoms only, no bonds, because the limit under test counts atoms.
MolParts chainParts(int atoms)
{
    MolParts mol;
    for (int i = 0; i < atoms; i++)
        mol.atoms.push_back({"C", 0, 0, 0});
    return mol;
}

// Each atom gets its own id, a0, a1 and so on, as the CML reader needs ids.
std::string cmlMolecule(int atoms)
{
    std::string text = "<molecule><atomArray>";
    for (int i = 0; i < atoms; i++)
        text += "<atom id=\"a" + std::to_string(i) + "\" elementType=\"C\"/>";
    return text + "</atomArray></molecule>";
}

// Fills the molecules directly, without a reader that would refuse them. The saver must accept a
// reaction beyond the limit: this runs while the case table is built, outside the try block of
// loadError, so an error here fails the test instead of counting as a refusal.
std::string zcrOfTwoChains()
{
    Reaction rxn;
    for (int side = 0; side < 2; side++)
    {
        Molecule& mol = rxn.getMolecule(rxn.addReactant());
        for (int i = 0; i < HALF; i++)
            mol.addAtom(6);
    }
    rxn.getMolecule(rxn.addProduct()).addAtom(6);
    Array<char> out;
    ArrayOutput output(out);
    ZcrSaver(output).saveReaction(rxn);
    return std::string(out.ptr(), out.size());
}

// An empty result means that the text loaded. No format is passed on, so the auto loader has to
// recognise it from the data. The copy takes an explicit length because Zcr data is binary and may
// hold zero bytes.
std::string loadError(const std::string& text, bool query)
{
    try
    {
        Array<char> data;
        data.copy(text.data(), (int)text.size());
        ReactionAutoLoader loader(data);
        if (query)
        {
            QueryReaction rxn;
            loader.loadQueryReaction(rxn);
        }
        else
        {
            Reaction rxn;
            loader.loadReaction(rxn);
        }
        return "";
    }
    catch (Exception& e)
    {
        return e.message();
    }
}

} // namespace

TEST(ReactionSizeLimitTest, MoleculesTogetherBeyondTheLimitAreRefused)
{
    // With the limit of 100000, HALF is 50001. One reactant fits, but two make 100002 atoms, so
    // only a count carried on from molecule to molecule finds the excess.
    const std::string half(HALF, 'C');
    RxnParts parts;
    parts.name = "two halves";
    parts.reactants = {chainParts(HALF), chainParts(HALF)};
    parts.products = {chainParts(1)};
    // The SMILES and SMARTS cases share one text; the query flag alone selects the other reading
    // path.
    const struct
    {
        const char* name;
        std::string text;
        bool query;
    } cases[] = {
        {"reaction SMILES", half + "." + half + ">>C", false},
        {"reaction SMARTS", half + "." + half + ">>C", true},
        {"rxnfile V3000", rxnfile3000(parts), false},
        {"reaction CML",
         "<cml><reaction><reactantList>" + cmlMolecule(HALF) + cmlMolecule(HALF) + "</reactantList><productList>" +
             cmlMolecule(1) + "</productList></reaction></cml>",
         false},
        {"Zcr", zcrOfTwoChains(), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error = loadError(c.text, c.query);
        // Searches for the message instead of comparing the whole text, so a reader may put its
        // own prefix before it.
        EXPECT_NE(std::string::npos, error.find("the structure has more than 100000 atoms, the limit of one structure"))
            << error;
    }
}

TEST(ReactionSizeLimitTest, MoleculesWithinTheLimitTogetherLoad)
{
    // Two parts of 49999 atoms and the product atom make 99999, just within the limit, so the
    // refusals above are not caused by size alone below it.
    const std::string part(MAX_STRUCTURE_ATOMS / 2 - 1, 'C');
    EXPECT_EQ("", loadError(part + "." + part + ">>C", false));
}
