// The reaction fingerprint: its layout over the molecule fingerprints of
// reactants and products, the fingerprint types, and the screening property
// that a query's substructure bits are set in a matching target's.
#include <gtest/gtest.h>

#include "base/bit_array.h"
#include "base/cancellation_handler.h"
#include "descriptors/molecule_fingerprint.h"
#include "reaction/reaction_fingerprint.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/tests/reaction_test_util.h"

using namespace tarvic;
using namespace tarvic::reaction_test;

namespace
{

typedef std::vector<unsigned char> Bytes;

// The layout test turns these sizes into bytes: 25 ordinary words of 8 bytes plus 3 bytes of the
// extra part make 203, and 8 similarity words make 64. The 15 and 10 words of the any and tautomer
// parts are not counted in the reaction fingerprint. Changing a size here changes the literal 534
// and 406 below.
MoleculeFingerprintParameters parameters()
{
    MoleculeFingerprintParameters p;
    p.extraPart = true;
    p.chemicalSimilarity = false;
    p.ordinaryWords = 25;
    p.anyWords = 15;
    p.tautomerWords = 10;
    p.similarityWords = 8;
    return p;
}

// The reaction object decides which loader runs, so one helper serves plain and query reactions.
void loadRxn(const char* text, BaseReaction& rxn)
{
    BufferScanner scanner(text);
    RSmilesLoader loader(scanner);
    if (rxn.isQueryReaction())
        loader.loadQueryReaction(rxn.asQueryReaction());
    else
        loader.loadReaction(rxn.asReaction());
}

// Copies the bytes out because the builder ends with this call. The length covers both sides: 2 *
// (203 + 64) = 534.
Bytes fingerprint(BaseReaction& rxn, const char* type, bool query = false)
{
    MoleculeFingerprintParameters p = parameters();
    ReactionFingerprintBuilder builder(rxn, p);
    builder.parseFingerprintType(type, query);
    builder.process();
    return Bytes(builder.get(), builder.get() + 2 * p.fingerprintSizeExtOrdSim());
}

// The range is not checked; from + size must stay within fp.
Bytes part(const Bytes& fp, int from, int size)
{
    return Bytes(fp.begin() + from, fp.begin() + from + size);
}

// Also true for an empty vector, which is why the test of the empty reaction checks the size
// separately.
bool allZero(const Bytes& bytes)
{
    for (unsigned char b : bytes)
        if (b != 0)
            return false;
    return true;
}

// Reports cancellation from the first query on, so the first builder that asks must raise an
// error. The message below ends up at the end of that error's text.
class Cancelled : public CancellationHandler
{
public:
    bool isCancelled() override
    {
        return true;
    }
    const char* cancelledRequestMessage() override
    {
        return "stop";
    }
};

} // namespace

// Rebuilds the expected fingerprint from single molecules. With eo = 203 and s = 64, the
// reactants' structure bits start at 0, the products' at 203, the reactants' similarity bits at
// 406 and the products' at 470.
TEST(ReactionFingerprintTest, Layout)
{
    MoleculeFingerprintParameters p = parameters();
    Reaction rxn;
    loadRxn("CCO.c1ccccc1N>>CC=O", rxn);
    ReactionFingerprintBuilder builder(rxn, p);
    builder.parseFingerprintType("full", false);
    builder.process();
    EXPECT_EQ(534, 2 * p.fingerprintSizeExtOrdSim());
    EXPECT_EQ(406, builder.getSim() - builder.get());
    Bytes fp(builder.get(), builder.get() + 534);

    // Each half is the OR of the molecule fingerprints of its side.
    const int eo = p.fingerprintSizeExtOrd(), s = p.fingerprintSizeSim();
    // The arrays must start at zero, since each molecule is only ORed into them.
    Bytes reactants(eo, 0), reactant_sim(s, 0), products(eo, 0), product_sim(s, 0);
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        MoleculeFingerprintBuilder mol_builder(rxn.getBaseMolecule(i), p);
        // The reaction fingerprint has no room for tautomer and any-atom or any-bond bits, so the
        // molecule builders skip them to be comparable.
        mol_builder.skipTautomer = true;
        mol_builder.skipAnyAtoms = mol_builder.skipAnyBonds = mol_builder.skipAnyAtomsAndBonds = true;
        mol_builder.process();
        bool reactant = rxn.getSideType(i) == REACTANT;
        bitOr((reactant ? reactants : products).data(), mol_builder.get(), eo);
        bitOr((reactant ? reactant_sim : product_sim).data(), mol_builder.getSim(), s);
    }
    EXPECT_EQ(reactants, part(fp, 0, eo));
    EXPECT_EQ(products, part(fp, eo, eo));
    EXPECT_EQ(reactant_sim, part(fp, 2 * eo, s));
    EXPECT_EQ(product_sim, part(fp, 2 * eo + s, s));
    // Without these two checks, equal but empty fingerprints would satisfy the comparisons above.
    EXPECT_FALSE(allZero(reactants));
    EXPECT_FALSE(allZero(product_sim));
}

TEST(ReactionFingerprintTest, SidesAndCatalysts)
{
    MoleculeFingerprintParameters p = parameters();
    const int eo = p.fingerprintSizeExtOrd(), s = p.fingerprintSizeSim();
    // Exchanging the sides must exchange the halves, both in the structure part and in the
    // similarity part. Adding catalysts must change no byte.
    Reaction forward, backward, catalysed, empty;
    loadRxn("CCO.N>>CC(=O)N", forward);
    loadRxn("CC(=O)N>>CCO.N", backward);
    loadRxn("CCO.N>[Pt].ClCCl>CC(=O)N", catalysed);
    Bytes f = fingerprint(forward, "full");
    Bytes b = fingerprint(backward, "full");
    EXPECT_EQ(part(f, 0, eo), part(b, eo, eo));
    EXPECT_EQ(part(f, eo, eo), part(b, 0, eo));
    EXPECT_EQ(part(f, 2 * eo, s), part(b, 2 * eo + s, s));
    EXPECT_EQ(part(f, 2 * eo + s, s), part(b, 2 * eo, s));
    EXPECT_EQ(f, fingerprint(catalysed, "full"));
    EXPECT_TRUE(allZero(fingerprint(empty, "full")));
    EXPECT_EQ(534u, fingerprint(empty, "full").size());
}

TEST(ReactionFingerprintTest, Types)
{
    MoleculeFingerprintParameters p = parameters();
    const int eo = p.fingerprintSizeExtOrd(), s = p.fingerprintSizeSim();
    Reaction rxn;
    loadRxn("CCO>>CC=O", rxn);

    // "sim" leaves the first 406 bytes at zero but keeps them, so the offsets are the same for
    // each type. A null or empty type means "sim", and case is ignored.
    Bytes sim = fingerprint(rxn, "sim");
    EXPECT_TRUE(allZero(part(sim, 0, 2 * eo)));
    EXPECT_FALSE(allZero(part(sim, 2 * eo, 2 * s)));
    EXPECT_EQ(sim, fingerprint(rxn, nullptr));
    EXPECT_EQ(sim, fingerprint(rxn, ""));
    EXPECT_EQ(sim, fingerprint(rxn, "SiM"));

    Bytes sub = fingerprint(rxn, "sub");
    EXPECT_FALSE(allZero(part(sub, 0, 2 * eo)));
    EXPECT_TRUE(allZero(part(sub, 2 * eo, 2 * s)));
    EXPECT_EQ(sub, fingerprint(rxn, "SUB"));

    Bytes full = fingerprint(rxn, "full");
    // "full" is the structure part of "sub" joined with the similarity part of "sim".
    EXPECT_EQ(part(sub, 0, 2 * eo), part(full, 0, 2 * eo));
    EXPECT_EQ(part(sim, 2 * eo, 2 * s), part(full, 2 * eo, 2 * s));

    // Flags set by an earlier type stay.
    ReactionFingerprintBuilder builder(rxn, p);
    // "sim" switches off the structure part and "sub" the similarity part. As the second call does
    // not switch the first part on again, nothing is left to compute and all 534 bytes stay zero.
    builder.parseFingerprintType("sim", false);
    builder.parseFingerprintType("sub", false);
    builder.process();
    EXPECT_TRUE(allZero(Bytes(builder.get(), builder.get() + 2 * p.fingerprintSizeExtOrdSim())));

    struct Case
    {
        const char* type;
        bool query;
        const char* message;
    };
    // "subx" shows that the whole word must match, not just its start. "full" is refused only with
    // the query flag set, in either case of letters.
    const Case cases[] = {
        {"tau", false, "fingerprint builder: unknown molecule fingerprint type: tau"},
        {"subx", false, "fingerprint builder: unknown molecule fingerprint type: subx"},
        {"full", true, "fingerprint builder: there can not be 'full' fingerprint of a query reaction"},
        {"FULL", true, "fingerprint builder: there can not be 'full' fingerprint of a query reaction"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // A new builder for each case, because flags stay in a builder between calls.
        ReactionFingerprintBuilder b(rxn, p);
        EXPECT_EQ(c.message, errorOf([&] { b.parseFingerprintType(c.type, c.query); }));
    }
}

// A query reaction screens a target it matches: every bit of its "sub"
// fingerprint is set in the target's "full" one.
TEST(ReactionFingerprintTest, QueryBitsAreInTheTarget)
{
    // CC is part of CCC and CO is part of CCO, so each side of the query matches the same side of
    // the target.
    QueryReaction query;
    loadRxn("CC>>CO", query);
    Reaction target;
    loadRxn("CCC>>CCO", target);
    Bytes q = fingerprint(query, "sub", true);
    Bytes t = fingerprint(target, "full");
    // An all-zero query would pass the loop below without testing anything.
    EXPECT_FALSE(allZero(q));
    for (size_t i = 0; i < q.size(); i++)
        EXPECT_EQ(q[i], q[i] & t[i]) << "byte " << i;
}

TEST(ReactionFingerprintTest, CancellationReachesTheMoleculeBuilders)
{
    MoleculeFingerprintParameters p = parameters();
    Reaction rxn;
    loadRxn("CCO>>CC=O", rxn);
    Cancelled cancelled;
    // No type is parsed here, so the builder runs with its default flags. The expected text shows
    // that the handler's own message is added to the error.
    ReactionFingerprintBuilder builder(rxn, p);
    builder.cancellation = &cancelled;
    EXPECT_EQ("fingerprint builder: Fingerprint calculation has been cancelled: stop", errorOf([&] { builder.process(); }));

    // Catalysts are never fingerprinted.
    Reaction catalyst_only;
    loadRxn(">CCO>", catalyst_only);
    // The same handler raises nothing here, since no molecule builder runs to ask it.
    ReactionFingerprintBuilder quiet(catalyst_only, p);
    quiet.cancellation = &cancelled;
    EXPECT_EQ("no error", errorOf([&] { quiet.process(); }));
}
