// Reaction substructure and SMARTS search: queries from any notation and
// from SMARTS, text and stored targets, the query fingerprint and the
// highlighted target.
#include <gtest/gtest.h>

#include <string>

#include "io/output.h"
#include "io/scanner.h"
#include "reaction/crf_saver.h"
#include "molecule/molecule.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/rxnfile_loader.h"
#include "search_core/kolvo_substructure.h"
#include "search_core/match_aromatization.h"
#include "search_core/tests/core_session.h"
#include "search_core/tests/kolvo_fixture.h"
#include "search_core/vorzo_context.h"

using namespace tarvic;
using vorzo_core::KolvoSubstructure;
using vorzo_core::VorzoContext;

namespace
{
// Runs queries against targets given as text or as stored records, and reads the drawn result back
// to inspect it. A query comes in through loadQuery or loadSMARTS; a text target then goes through
// loadTarget and matchLoadedTarget, while recordOf and matchRecord encode a reaction and match its
// bytes. After a match, getHighlightedTarget writes an rxnfile that readRxnfile parses again, so
// the checks see what a reader of the output would see. Records and matchers share one context,
// because a record can only be decoded with the dictionary it was saved on.
class KolvoSubstructureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        configureReactionDefaults();
    }

    VorzoContext& context()
    {
        return *VorzoContext::get(0);
    }

    // The reaction coded as the index stores it: aromatized from its Kekule
    // form, on the context's dictionary.
    std::string recordOf(const char* rsmiles)
    {
        Reaction reaction;
        BufferScanner scanner(rsmiles);
        RSmilesLoader(scanner).loadReaction(reaction);
        // Has to come before saving: the record keeps the bonds as they are at that point, and a
        // Kekule ring would otherwise be stored with single and double bonds.
        vorzo_core::aromatizeForMatching(reaction);
        Array<char> record;
        ArrayOutput output(record);
        CrfSaver(context().cmf_dict, output).saveReaction(reaction);
        return std::string(record.ptr(), record.size());
    }

    // The scanner reads the string's own bytes, so the record must outlive the call; a temporary
    // from recordOf lasts until the end of the full expression.
    bool matchRecord(KolvoSubstructure& substructure, const std::string& record)
    {
        BufferScanner scanner(record.data(), (int)record.size());
        return substructure.matchBinary(scanner);
    }

    ScopedCoreSession session;
};

// Compared with getBondOrder: the benzene ring of a stored record has six such bonds, a ring shown
// in its Kekule form has none.
const int aromatic_order = 4;

void readRxnfile(const Array<char>& text, Reaction& reaction)
{
    BufferScanner scanner(text);
    RxnfileLoader(scanner).loadReaction(reaction);
}
} // namespace

TEST_F(KolvoSubstructureTest, OptionTextsAreIgnoredAndResetTheHighlightingMode)
{
    KolvoSubstructure substructure(context());
    // The null pointer is cast because a braced list needs one element type, and a bare nullptr
    // has a type of its own.
    for (const char* options : {"", "whatever", "TAU R1 ELE", static_cast<const char*>(nullptr)})
    {
        // Switched on again for each text, so that every pass shows the reset and not a value left
        // by the pass before.
        substructure.keep_bond_orders = true;
        EXPECT_TRUE(substructure.parse(options));
        EXPECT_FALSE(substructure.keep_bond_orders);
    }
}

TEST_F(KolvoSubstructureTest, TextTargets)
{
    struct Case
    {
        const char* query;
        bool smarts;
        const char* target;
        bool match;
    };
    // An empty side in a query asks nothing of that side of the target. In the mapped pair, query
    // atoms 1 and 2 land on target atoms 7 and 8 among the reactants; when the product is written
    // [CH2:8]=[O:7], query carbon 1 would have to be atom 7, which is an oxygen there, so the
    // match fails. The same target is found by the unmapped CO>>C=O. In CCO the carbon next to the
    // oxygen has two hydrogens, hence the H3 pattern fails and the H2 one matches.
    const Case cases[] = {
        {"CO>>C=O", false, "CCO>>CC=O", true},
        {"CO>>C=O", false, "CC=O>>CCO", false},
        {"C1=CC=CC=C1>>", false, "Cc1ccccc1>>Cc1ccccc1", true},
        {"c1ccccc1>>", false, "CC1=CC=CC=C1>>C", true},
        // More query reactants or products than the target has.
        {"C.C>>C", false, "CC>>CC", false},
        {"C>>C.C", false, "CC>>CC", false},
        // A mapped query follows its numbers across the sides.
        {"[CH3:1][OH:2]>>[CH2:1]=[O:2]", false, "[CH3:7][OH:8]>>[CH2:7]=[O:8]", true},
        {"[CH3:1][OH:2]>>[CH2:1]=[O:2]", false, "[CH3:7][OH:8]>>[CH2:8]=[O:7]", false},
        {"CO>>C=O", false, "[CH3:7][OH:8]>>[CH2:8]=[O:7]", true},
        // Aromatic and Kekule spellings find each other, also where the
        // model does not take the ring written aromatic as aromatic.
        {"O=c1cccc[nH]1>>", false, "O=C1C=CC=CN1>>OC1=NC=CC=C1", true},
        {"O=C1C=CC=CN1>>", false, "O=c1cccc[nH]1>>Oc1ccccn1", true},
        {">>O=c1ccc2ccccc2o1", false, "C>>O=C1C=CC2=CC=CC=C2O1", true},
        // SMARTS is not aromatized: explicit double bonds never meet an
        // aromatic target bond.
        {"[#6]1=[#6]-[#6]=[#6]-[#6]=[#6]-1>>", true, "Cc1ccccc1>>Cc1ccccc1", false},
        {"[#6]1:[#6]:[#6]:[#6]:[#6]:[#6]:1>>", true, "CC1=CC=CC=C1>>C", true},
        {"[C;H3]-[O]>>", true, "CCO>>CC=O", false},
        {"[C;H2]-[O]>>", true, "CCO>>CC=O", true},
    };
    // One object serves all the cases, so a query or target left over from an earlier case would
    // show up as a wrong answer in a later one.
    KolvoSubstructure substructure(context());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " in " + c.target);
        substructure.parse("");
        if (c.smarts)
            substructure.loadSMARTS(c.query);
        else
            substructure.loadQuery(c.query);
        substructure.loadTarget(c.target);
        EXPECT_EQ(c.match, substructure.matchLoadedTarget());
    }
}

TEST_F(KolvoSubstructureTest, RxnfileQueryIsAromatizedWhileTheSameSmartsIsNot)
{
    const std::string rxnfile = rxnfileOf("C1=CC=CC=C1>>C");
    KolvoSubstructure substructure(context());
    substructure.loadQuery(rxnfile.c_str());
    substructure.loadTarget("Cc1ccccc1>>C");
    EXPECT_TRUE(substructure.matchLoadedTarget());
    // Only the query is replaced; the target loaded above stays and is matched again. Its ring
    // bonds are aromatic, which the explicit double bonds of the SMARTS do not accept.
    substructure.loadSMARTS("[#6]1=[#6]-[#6]=[#6]-[#6]=[#6]-1>>[#6]");
    EXPECT_FALSE(substructure.matchLoadedTarget());
}

TEST_F(KolvoSubstructureTest, StoredRecordsMatchAsTheirTexts)
{
    KolvoSubstructure substructure(context());
    // Phenol is found in the cresol record, whose ring is aromatic, but not in cyclohexanol, which
    // has the hydroxyl group on a saturated ring.
    substructure.loadQuery("c1ccccc1O>>");
    EXPECT_TRUE(matchRecord(substructure, recordOf("Oc1ccccc1C>>O=C1CC=CC=C1")));
    EXPECT_FALSE(matchRecord(substructure, recordOf("OC1CCCCC1>>O=C1CCCCC1")));
    // Either spelling of a pyridone finds the record of the other.
    substructure.loadQuery("O=c1cccc[nH]1>>");
    EXPECT_TRUE(matchRecord(substructure, recordOf("O=C1C=CC=CN1>>C")));
    substructure.loadQuery("O=C1C=CC=CN1>>");
    EXPECT_TRUE(matchRecord(substructure, recordOf("O=c1cccc[nH]1>>C")));
}

TEST_F(KolvoSubstructureTest, QueryFingerprintHasScreeningPartsOnly)
{
    KolvoSubstructure substructure(context());
    substructure.loadQuery("c1ccccc1O>>CC=O");
    const unsigned char* fp = substructure.getQueryFingerprint();
    // Copied out at once, because the pointer belongs to the matcher and the fingerprint is asked
    // for again below, the last time for another query.
    std::string first(reinterpret_cast<const char*>(fp), kolvo_fingerprint_bytes);
    // The range is half-open: 0 to 203 covers bytes 0 through 202, and 203 to 406 covers bytes 203
    // through 405.
    auto anySet = [&](int from, int to) {
        for (int i = from; i < to; i++)
            if (first[i] != 0)
                return true;
        return false;
    };
    EXPECT_TRUE(anySet(0, 203));
    EXPECT_TRUE(anySet(203, 406));
    // A query sets nothing from byte 406 on, whatever the full length of the fingerprint.
    EXPECT_FALSE(anySet(406, kolvo_fingerprint_bytes));

    // Asked again the same bytes come back; a new query gets its own.
    EXPECT_EQ(first, std::string(reinterpret_cast<const char*>(substructure.getQueryFingerprint()),
                                 kolvo_fingerprint_bytes));
    substructure.loadQuery("CCCCCCN>>CCCCCCN");
    EXPECT_NE(first, std::string(reinterpret_cast<const char*>(substructure.getQueryFingerprint()),
                                 kolvo_fingerprint_bytes));
}

TEST_F(KolvoSubstructureTest, HighlightedTargetIsLaidOutAndKeepsBondOrdersOnRequest)
{
    KolvoSubstructure substructure(context());
    substructure.loadQuery("C=O>>");

    // A text target with the mode on shows its Kekule bonds.
    substructure.keep_bond_orders = true;
    substructure.loadTarget("O=CC1=CC=CC=C1>>C");
    ASSERT_TRUE(substructure.matchLoadedTarget());
    Array<char> out;
    substructure.getHighlightedTarget(out);
    Reaction shown;
    readRxnfile(out, shown);
    EXPECT_TRUE(BaseReaction::haveCoord(shown));
    Molecule& reactant = shown.getMolecule(shown.reactantBegin());
    int aromatic = 0;
    int highlighted_atoms = 0;
    for (int e = reactant.edgeBegin(); e != reactant.edgeEnd(); e = reactant.edgeNext(e))
        aromatic += reactant.getBondOrder(e) == aromatic_order;
    for (int v = reactant.vertexBegin(); v != reactant.vertexEnd(); v = reactant.vertexNext(v))
        highlighted_atoms += reactant.isAtomHighlighted(v);
    // The six ring bonds of benzaldehyde come back as single and double ones, and the two
    // highlighted atoms are the carbon and oxygen that C=O matched.
    EXPECT_EQ(0, aromatic);
    EXPECT_EQ(2, highlighted_atoms);

    // A stored record was stored aromatized: aromatic bonds either way.
    substructure.loadQuery("C=O>>");
    substructure.keep_bond_orders = true;
    ASSERT_TRUE(matchRecord(substructure, recordOf("O=CC1=CC=CC=C1>>C")));
    substructure.getHighlightedTarget(out);
    readRxnfile(out, shown);
    EXPECT_TRUE(BaseReaction::haveCoord(shown));
    // Looked up again because shown has been loaded anew since the earlier reference was taken.
    Molecule& stored = shown.getMolecule(shown.reactantBegin());
    aromatic = 0;
    for (int e = stored.edgeBegin(); e != stored.edgeEnd(); e = stored.edgeNext(e))
        aromatic += stored.getBondOrder(e) == aromatic_order;
    // Of the eight bonds of benzaldehyde only the six in the ring are aromatic; the mode cannot
    // bring back Kekule orders that the record does not hold.
    EXPECT_EQ(6, aromatic);
}

// The highlighted target is drawn as the rxnfile conversion draws: the
// trans double bond of the eight-membered ring stays trans.
TEST_F(KolvoSubstructureTest, HighlightedTargetKeepsRingTransBond)
{
    KolvoSubstructure substructure(context());
    substructure.loadQuery("C=C>>");
    substructure.loadTarget("C1CCC/C=C/CC1>>C1CCCCCCC1");
    ASSERT_TRUE(substructure.matchLoadedTarget());
    Array<char> out;
    substructure.getHighlightedTarget(out);
    Reaction shown;
    readRxnfile(out, shown);
    Molecule& reactant = shown.getMolecule(shown.reactantBegin());
    int trans = 0;
    // The bond is judged on the reaction read back from the rxnfile, so the count is 1 only if the
    // trans geometry survived both the drawing and the reading.
    for (int e = reactant.edgeBegin(); e != reactant.edgeEnd(); e = reactant.edgeNext(e))
        if (reactant.cis_trans.getParity(e) != 0 && reactant.cis_trans.isRingTransBond(e))
            trans++;
    EXPECT_EQ(1, trans);
}

TEST_F(KolvoSubstructureTest, TextTargetsAreCorrectedBeforeMatching)
{
    KolvoSubstructure substructure(context());
    substructure.loadQuery("C>>");
    substructure.loadTarget("[CH3:1][Cl:2].[OH2:3]>>[CH3:1][OH:3].[ClH:2]");
    ASSERT_TRUE(substructure.matchLoadedTarget());
    Array<char> out;
    substructure.getHighlightedTarget(out);
    Reaction shown;
    readRxnfile(out, shown);
    // The broken C-Cl and the made C-O bond.
    int made_or_broken = 0;
    // Both sides are walked, since the C-Cl bond between atoms 1 and 2 exists only in a reactant
    // and the C-O bond between atoms 1 and 3 only in a product. The SMILES carries no marks for
    // them, so the two counted here were worked out from the atom numbers after loading.
    for (int i = shown.begin(); i != shown.end(); i = shown.next(i))
    {
        Molecule& mol = shown.getMolecule(i);
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            made_or_broken += shown.getReactingCenter(i, e) == 4;
    }
    EXPECT_EQ(2, made_or_broken);
}

TEST_F(KolvoSubstructureTest, ModeTurnedOnAfterTheTargetRestoresNoStaleOrders)
{
    KolvoSubstructure substructure(context());
    substructure.loadQuery("C>>");
    substructure.keep_bond_orders = true;
    // Hexylbenzene has twelve bonds, and its orders are kept because the mode is on. The next
    // target, ethane, has one bond and is loaded with the mode off, so no orders of its own are
    // kept.
    substructure.loadTarget("C1=CC=CC=C1CCCCCC>>C");
    ASSERT_TRUE(substructure.matchLoadedTarget());
    substructure.keep_bond_orders = false;
    substructure.loadTarget("CC>>C");
    ASSERT_TRUE(substructure.matchLoadedTarget());
    substructure.keep_bond_orders = true;
    Array<char> out;
    substructure.getHighlightedTarget(out);
    Reaction shown;
    readRxnfile(out, shown);
    // Orders left from the first target would not fit this molecule: the output must still be
    // ethane with its single bond.
    EXPECT_EQ(1, shown.getMolecule(shown.reactantBegin()).edgeCount());
}
