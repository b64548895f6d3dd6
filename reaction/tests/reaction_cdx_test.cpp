// ReactionCdxLoader and ReactionCdxSaver: reading and writing reactions as
// CDX are refused with an error, never an empty success.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "io/output.h"
#include "io/scanner.h"
#include "reaction/reaction.h"
#include "reaction/reaction_cdx_loader.h"
#include "reaction/reaction_cdx_saver.h"
#include "reaction/rsmiles_loader.h"

using namespace tarvic;

namespace
{

// Returns the message of a library exception. A call that returns normally gives "(no error)",
// which makes the comparison fail; exceptions of other types pass through to the test.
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

// Fills the reaction with two reactants and one product.
void loadEsterification(Reaction& rxn)
{
    BufferScanner scanner("CC(O)=O.OCC>>CC(=O)OCC");
    RSmilesLoader(scanner).loadReaction(rxn);
}

} // namespace

// Starts from a filled reaction, so the final count of 0 shows that the loader emptied it before
// refusing.
TEST(ReactionCdxTest, LoaderClearsTheReactionAndRefuses)
{
    Reaction rxn;
    loadEsterification(rxn);
    ASSERT_EQ(3, rxn.count());
    // 8 header characters and 20 zero bytes, 28 in total; explicit sizes keep the zeros.
    const std::string document = std::string("VjCD0100") + std::string(20, '\0');
    BufferScanner scanner(document.data(), (int)document.size());
    ReactionCdxLoader loader(scanner);
    EXPECT_EQ("reaction CDX loader: loadReaction is not implemented for CDX loader",
              errorOf([&] { loader.loadReaction(rxn); }));
    EXPECT_EQ(0, rxn.count());
}

TEST(ReactionCdxTest, SaverRefusesAndWritesNothing)
{
    Reaction rxn;
    loadEsterification(rxn);
    Array<char> out;
    ArrayOutput output(out);
    ReactionCdxSaver saver(output);
    EXPECT_EQ("reaction CDX saver: saveReaction is not implemented for CDX saver",
              errorOf([&] { saver.saveReaction(rxn); }));
    // The buffer starts empty, so size 0 proves that nothing was written before the refusal.
    EXPECT_EQ(0, out.size());
}
