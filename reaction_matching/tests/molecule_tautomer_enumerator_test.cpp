// Tautomer enumeration by mobile-hydrogen paths: the layers it builds, the
// position numbers that hand them out, the product check of the rule table
// and the rule table itself.
#include "reaction_matching/molecule_tautomer_enumerator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/cancellation_handler.h"
#include "descriptors/molecule_gross_formula.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/rsmiles_loader.h"

using namespace tarvic;

namespace
{

void load(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

std::string canonical(Molecule& mol)
{
    Array<char> buf;
    ArrayOutput out(buf);
    CanonicalSmilesSaver saver(out);
    saver.saveMolecule(mol);
    return std::string(buf.ptr(), buf.size());
}

// The bond orders of a form in bond order: forms of one skeleton that differ
// only in which atoms carry the bonds stay apart.
std::string bondOrders(Molecule& form)
{
    std::string key;
    for (int e = form.edgeBegin(); e != form.edgeEnd(); e = form.edgeNext(e))
        key += (char)('0' + form.getBondOrder(e));
    return key;
}

// Canonical SMILES of every layer after a full enumeration.
std::set<std::string> allLayers(const char* smiles, bool aromatized)
{
    Molecule mol;
    load(smiles, mol);
    TautomerEnumerator tautomers(mol, INCHI);
    tautomers.enumerateAll(aromatized);
    std::set<std::string> result;
    for (int layer = 0; layer < tautomers.layerCount(); layer++)
    {
        Molecule form;
        tautomers.constructMolecule(form, layer, aromatized);
        result.insert(canonical(form));
    }
    return result;
}

} // namespace

TEST(TautomerEnumeratorTest, LayersOfMobileHydrogenPaths)
{
    struct Case
    {
        const char* smiles;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        // No mobile hydrogen: the molecule alone.
        {"CCO", {"CCO"}},
        {"c1ccccc1", {"C1C=CC=CC=1"}},
        // The hydrogen moves between the two ends of a three-atom path.
        {"NC=O", {"NC=O", "N=CO"}},
        // Each component is numbered on its own by the InChI.
        {"CCO.NC=O", {"CCO.NC=O", "CCO.N=CO"}},
        {"NC=O.CCO", {"CCO.NC=O", "CCO.N=CO"}},
        // Five-atom path from the ring nitrogen to the oxygen.
        {"O=C1C=CNC=C1", {"O=C1C=CNC=C1", "OC1C=CN=CC=1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        std::set<std::string> expected;
        for (const std::string& s : c.expected)
        {
            Molecule mol;
            load(s.c_str(), mol);
            expected.insert(canonical(mol));
        }
        EXPECT_EQ(expected, allLayers(c.smiles, false));
    }
}

TEST(TautomerEnumeratorTest, HydrogenSwapsBetweenEqualEnds)
{
    // The two forms have one SMILES but put the bonds on other atoms.
    struct Case
    {
        const char* smiles;
        int first_double_end, second_double_end;
    };
    const Case cases[] = {
        {"CC(=O)O", 2, 3},
        // Both nitrogens hold hydrogens; the amino one gives one away.
        {"NC=N", 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        load(c.smiles, mol);
        TautomerEnumerator tautomers(mol, INCHI);
        EXPECT_FALSE(tautomers.enumerateLazy());
        EXPECT_EQ(2, tautomers.layerCount());
        EXPECT_TRUE(tautomers.enumerateLazy());
        int centre = 1;
        Molecule first, second;
        tautomers.constructMolecule(first, 1);
        tautomers.constructMolecule(second, 2);
        EXPECT_EQ(2, first.getBondOrder(first.findEdgeIndex(centre, c.first_double_end)));
        EXPECT_EQ(2, second.getBondOrder(second.findEdgeIndex(centre, c.second_double_end)));
    }
}

TEST(TautomerEnumeratorTest, PositionsOfOneLayer)
{
    Molecule mol;
    load("CC", mol);
    TautomerEnumerator tautomers(mol, INCHI);
    EXPECT_FALSE(tautomers.isValid(0));
    EXPECT_TRUE(tautomers.isValid(1));
    EXPECT_EQ(1, tautomers.next(0));
    EXPECT_EQ(2, tautomers.next(1));
    // Position 2 needs a step, which finds nothing.
    EXPECT_FALSE(tautomers.isValid(2));
    EXPECT_EQ(1, tautomers.layerCount());

    EXPECT_EQ(-1, tautomers.beginAromatized());
    EXPECT_TRUE(tautomers.isValid(-1));
    EXPECT_EQ(-2, tautomers.next(-1));
    EXPECT_FALSE(tautomers.isValid(-1));
    EXPECT_FALSE(tautomers.isValid(-2));
    // Position 0 leaves the molecule alone.
    Molecule untouched;
    load("O", untouched);
    tautomers.constructMolecule(untouched, 0);
    EXPECT_EQ(1, untouched.vertexCount());
}

std::set<std::string> allForms(const char* smiles)
{
    Molecule mol;
    load(smiles, mol);
    TautomerEnumerator tautomers(mol, INCHI);
    tautomers.enumerateAll(true);
    std::set<std::string> result;
    for (int layer = 0; layer < tautomers.layerCount(); layer++)
    {
        Molecule form;
        tautomers.constructMolecule(form, layer, true);
        result.insert(bondOrders(form));
    }
    return result;
}

TEST(TautomerEnumeratorTest, AromatizedPositionsHandEachFormOutOnce)
{
    const char* inputs[] = {"Oc1ccccn1", "O=C1C=CNC=C1", "CC(=O)O", "Oc1ncccc1O"};
    for (const char* smiles : inputs)
    {
        SCOPED_TRACE(smiles);
        Molecule mol;
        load(smiles, mol);
        TautomerEnumerator tautomers(mol, INCHI);
        std::set<std::string> handed;
        int count = 0;
        for (int n = tautomers.beginAromatized(); tautomers.isValid(n); n = tautomers.next(n))
        {
            Molecule form;
            tautomers.constructMolecule(form, n);
            handed.insert(bondOrders(form));
            count++;
        }
        EXPECT_EQ((int)handed.size(), count);
        EXPECT_EQ(allForms(smiles), handed);

        // Positions as built reach every layer.
        int plain = 0;
        for (int n = tautomers.beginNotAromatized(); tautomers.isValid(n); n = tautomers.next(n))
            plain++;
        EXPECT_EQ(tautomers.layerCount(), plain);
    }
}

namespace tarvic
{

class TautomerEnumeratorTestPeer
{
public:
    static int ruleLayer(TautomerEnumerator& tautomers)
    {
        return tautomers._rule_layer;
    }
    static int ruleIndex(TautomerEnumerator& tautomers)
    {
        return tautomers._rule_index;
    }
    static int rulesParsed()
    {
        return TautomerEnumerator::_rulesParsed();
    }
};

} // namespace tarvic

namespace
{

// Canonical SMILES of every layer as built, in layer order.
// The tautomers the positions hand out, both as built and aromatized, by
// canonical SMILES; "order 0" is added when a form has a bond without order.
std::set<std::string> handedOut(const char* smiles, TautomerMethod method)
{
    Molecule mol;
    load(smiles, mol);
    TautomerEnumerator tautomers(mol, method);
    std::set<std::string> result;
    for (int start : {tautomers.beginNotAromatized(), tautomers.beginAromatized()})
        for (int n = start; tautomers.isValid(n); n = tautomers.next(n))
        {
            Molecule form;
            tautomers.constructMolecule(form, n);
            for (int e = form.edgeBegin(); e != form.edgeEnd(); e = form.edgeNext(e))
                if (form.getBondOrder(e) == 0)
                    result.insert("order 0");
            result.insert(canonical(form));
        }
    return result;
}

// An aromatic-written ring the model does not take as aromatic starts from
// its Kekule form: the same tautomers as the Kekule spelling, by both
// methods, and none with a bond of order 0.
TEST(TautomerEnumeratorTest, AromaticSpellingGivesTheKekuleForms)
{
    struct Case
    {
        const char* aromatic;
        const char* kekule;
    };
    const Case cases[] = {
        {"O=c1cc[nH]cc1", "O=C1C=CNC=C1"},
        {"O=c1cccc[nH]1", "O=C1C=CC=CN1"},
    };
    for (TautomerMethod method : {INCHI, RSMARTS})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.aromatic) + (method == INCHI ? " by InChI" : " by rules"));
            std::set<std::string> forms = handedOut(c.aromatic, method);
            EXPECT_EQ(handedOut(c.kekule, method), forms);
            EXPECT_GE(forms.size(), 2u);
            EXPECT_EQ(0u, forms.count("order 0"));
        }
}

TEST(TautomerEnumeratorTest, AromaticBondsWithoutKekuleFormAreRefused)
{
    // An azepine whose nitrogen has no hydrogen count and a five-ring of
    // carbons: no Kekule form without added hydrogens.
    for (const char* smiles : {"c1ccccnc1", "c1cccc1"})
        for (TautomerMethod method : {INCHI, RSMARTS})
        {
            SCOPED_TRACE(smiles);
            Molecule mol;
            load(smiles, mol);
            std::string error = "no error";
            try
            {
                TautomerEnumerator tautomers(mol, method);
            }
            catch (Exception& e)
            {
                error = e.message();
            }
            EXPECT_EQ("tautomer enumerator: the structure's aromatic bonds cannot be kekulized", error);
        }
}

std::vector<std::string> layerList(TautomerEnumerator& tautomers)
{
    std::vector<std::string> out;
    for (int layer = 0; layer < tautomers.layerCount(); layer++)
    {
        Molecule form;
        tautomers.constructMolecule(form, layer, false);
        out.push_back(canonical(form));
    }
    return out;
}

std::string canonicalOf(const char* smiles)
{
    Molecule mol;
    load(smiles, mol);
    return canonical(mol);
}

} // namespace

TEST(TautomerEnumeratorTest, RuleLayers)
{
    struct Case
    {
        const char* smiles;
        std::vector<const char*> among; // forms that must be layers
        int layers;                     // the layer count, 0 for "more than one"
    };
    const Case cases[] = {
        {"C", {"C"}, 1},
        {"CCO", {"CCO"}, 1},
        {"CC(C)=O", {"CC(C)=O", "C=C(C)O"}, 0},
        {"O=C1C=CC=CN1", {"O=C1C=CC=CN1", "OC1=NC=CC=C1"}, 0},
        {"Oc1ccccn1", {"OC1=NC=CC=C1", "O=C1C=CC=CN1"}, 0},
    };
    for (TautomerMethod method : {RSMARTS, BASIC})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.smiles) + " method " + std::to_string(method));
            Molecule mol;
            load(c.smiles, mol);
            TautomerEnumerator tautomers(mol, method);
            tautomers.enumerateAll(false);
            std::vector<std::string> layers = layerList(tautomers);
            std::set<std::string> distinct(layers.begin(), layers.end());
            EXPECT_EQ(layers.size(), distinct.size());
            for (const char* form : c.among)
                EXPECT_EQ(1u, distinct.count(canonicalOf(form))) << form;
            if (c.layers > 0)
                EXPECT_EQ(c.layers, tautomers.layerCount());
            else
                EXPECT_GT(tautomers.layerCount(), 1);
        }
}

namespace
{

// The gross formula of a form and its total charge, which every tautomer of
// one structure shares.
std::string formulaAndCharge(Molecule& form)
{
    Array<int> counts;
    MoleculeGrossFormula::collect(form, counts);
    Array<char> text;
    MoleculeGrossFormula::toString(counts, text, false);
    int charge = 0;
    for (int v = form.vertexBegin(); v != form.vertexEnd(); v = form.vertexNext(v))
        charge += form.getAtomCharge(v);
    return std::string(text.ptr()) + " charge " + std::to_string(charge);
}

// The aromatized forms the rule method hands out, by canonical SMILES; every
// layer is checked against the structure's formula and charge on the way.
std::set<std::string> ruleFormsKeepingFormula(const char* smiles)
{
    Molecule mol;
    load(smiles, mol);
    std::string expected = formulaAndCharge(mol);
    TautomerEnumerator tautomers(mol, RSMARTS);
    std::set<std::string> forms;
    for (int n = tautomers.beginAromatized(); tautomers.isValid(n); n = tautomers.next(n))
    {
        Molecule form;
        tautomers.constructMolecule(form, n);
        forms.insert(canonical(form));
    }
    for (int layer = 0; layer < tautomers.layerCount(); layer++)
    {
        Molecule form;
        tautomers.constructMolecule(form, layer, false);
        EXPECT_EQ(expected, formulaAndCharge(form)) << canonical(form);
    }
    return forms;
}

} // namespace

// A rule moves one hydrogen: every layer keeps the structure's gross formula
// and charge, and the other NH tautomer or spelling of a structure gives the
// same set of forms. A product whose repaired bonds left an atom without its
// double bond used to pass the valence check with a hydrogen more, and the
// purines, pterins and benzimidazoles below then had forms with two
// hydrogens more (5-aminobenzimidazole six forms, five of them so).
TEST(TautomerEnumeratorTest, RuleFormsKeepFormulaAndCharge)
{
    struct Case
    {
        const char* smiles;
        const char* other; // another NH tautomer or spelling
        bool one_set;      // both give the same forms
    };
    const Case cases[] = {
        // No rule moves the hydrogen between the nitrogens of an aromatic
        // imidazole ring: each NH tautomer gives only itself.
        {"Nc1ccc2[nH]cnc2c1", "Nc1ccc2nc[nH]c2c1", false},
        {"Nc1nc(N)c2nc[nH]c2n1", "Nc1nc(N)c2[nH]cnc2n1", true},
        {"Nc1nc(N)c2nc[nH]c2n1", "NC1=NC(N)=C2N=CNC2=N1", true},
        {"Nc1ccc2[nH]c(=O)[nH]c2c1", "Nc1ccc2nc(O)[nH]c2c1", true},
        {"Nc1nc2nccnc2c(=O)[nH]1", "Nc1nc(=O)c2nccnc2[nH]1", true},
        {"Nc1nc2nccnc2c(=O)[nH]1", "NC1=NC2=NC=CN=C2C(=O)N1", true},
        {"Cc1cnc2nc(N)[nH]c(=O)c2n1", "Cc1cnc2[nH]c(N)nc(=O)c2n1", true},
        {"Nc1nc2[nH]cnc2c(=O)[nH]1", "Nc1nc2nc[nH]c2c(=O)[nH]1", true},
        {"Nc1ncnc2[nH]cnc12", "Nc1ncnc2nc[nH]c12", true},
        {"Cc1ccc2[nH]c(N)nc2c1", "Cc1ccc2nc(N)[nH]c2c1", true},
        // Charged: the charge stays where it is.
        {"Nc1nc2[nH]c[n+](C)c2c(=O)[nH]1", "C[N+]1=CNC2=C1C(=O)NC(N)=N2", true},
        {"[O-]C(=O)Cc1nc2ccccc2[nH]1", "[O-]C(=O)CC1=NC2=CC=CC=C2N1", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.smiles) + " / " + c.other);
        std::set<std::string> forms = ruleFormsKeepingFormula(c.smiles);
        std::set<std::string> other = ruleFormsKeepingFormula(c.other);
        if (c.one_set)
        {
            EXPECT_EQ(forms, other);
        }
    }
}

TEST(TautomerEnumeratorTest, RulesLeaveMethaneAlone)
{
    Molecule mol;
    load("C", mol);
    TautomerEnumerator tautomers(mol, RSMARTS);
    EXPECT_TRUE(tautomers.isValid(1));
    EXPECT_FALSE(tautomers.isValid(2));
    EXPECT_EQ(1, tautomers.layerCount());
    EXPECT_EQ(1, TautomerEnumeratorTestPeer::ruleLayer(tautomers));
    EXPECT_EQ(0, TautomerEnumeratorTestPeer::ruleIndex(tautomers));
    EXPECT_FALSE(tautomers.isValid(-2));
}

// The procedure resumes after the rule that added the last layer: steps one
// by one add the layers in the order one full run does.
TEST(TautomerEnumeratorTest, RuleProcedureResumes)
{
    Molecule acetone;
    load("CC(C)=O", acetone);
    TautomerEnumerator first(acetone, RSMARTS);
    ASSERT_TRUE(first.isValid(2));
    EXPECT_EQ(0, TautomerEnumeratorTestPeer::ruleLayer(first));
    EXPECT_EQ(1, TautomerEnumeratorTestPeer::ruleIndex(first)); // rule 0 makes the enol

    Molecule dione;
    load("CC(=O)CC(C)=O", dione);
    TautomerEnumerator stepped(dione, RSMARTS);
    int steps = 0;
    while (!stepped.enumerateLazy())
        steps++;
    EXPECT_GE(steps, 2);
    TautomerEnumerator whole(dione, RSMARTS);
    whole.enumerateAll(false);
    EXPECT_EQ(layerList(whole), layerList(stepped));

    // Positions step the procedure as they need layers.
    TautomerEnumerator positions(dione, RSMARTS);
    int plain = 0;
    for (int n = positions.beginNotAromatized(); positions.isValid(n); n = positions.next(n))
        plain++;
    EXPECT_EQ(whole.layerCount(), plain);
    EXPECT_EQ(layerList(whole), layerList(positions));
}

TEST(TautomerEnumeratorTest, RulesAreReadOnce)
{
    for (int i = 0; i < 100; i++)
    {
        Molecule mol;
        load(i % 2 == 0 ? "CC(C)=O" : "CCO", mol);
        TautomerEnumerator tautomers(mol, RSMARTS);
        tautomers.enumerateAll(false);
    }
    EXPECT_EQ((int)TautomerEnumerator::RULE_COUNT, TautomerEnumeratorTestPeer::rulesParsed());
}

TEST(TautomerEnumeratorTest, RuleProcedureStopsAtTheTimeLimit)
{
    std::string chain;
    for (int i = 0; i < 20; i++)
        chain += "CC(=O)";
    Molecule mol;
    load(chain.c_str(), mol);
    ASSERT_EQ(60, mol.vertexCount());
    TautomerEnumerator tautomers(mol, RSMARTS);
    std::string message;
    {
        AutoCancellationHandler limit(new TimeoutCancellationHandler(1));
        try
        {
            tautomers.enumerateAll(false);
        }
        catch (Exception& e)
        {
            message = e.message();
        }
    }
    const std::string expected = "The operation timed out: 1 ms";
    ASSERT_GE(message.size(), expected.size()) << message;
    EXPECT_EQ(expected, message.substr(message.size() - expected.size()));
    EXPECT_GE(tautomers.layerCount(), 1);
}

TEST(TautomerEnumeratorTest, RuleTableReadsAsReactions)
{
    for (int i = 0; i < TautomerEnumerator::RULE_COUNT; i++)
    {
        SCOPED_TRACE(TautomerEnumerator::RULES[i]);
        BufferScanner scanner(TautomerEnumerator::RULES[i]);
        RSmilesLoader loader(scanner);
        loader.smarts_mode = true;
        QueryReaction rule;
        loader.loadQueryReaction(rule);
        EXPECT_EQ(1, rule.reactantsCount());
        EXPECT_EQ(1, rule.productsCount());
    }
}

TEST(TautomerEnumeratorTest, ProductCheck)
{
    struct Case
    {
        const char* fragments;
        const char* product;
        bool kept;
        const char* result;
    };
    const Case cases[] = {
        // One aromatic bond takes the order the fragment atom has room for.
        {"C=C", "C:C", true, "C=C"},
        {"CC", "C:C", true, "CC"},
        // No room left: dropped.
        {"C.C", "C:C", false, nullptr},
        // Atoms without aromatic bonds pass when their valence holds with
        // the hydrogens their fragment atoms had.
        {"CC", "CC", true, "CC"},
        {"C=C", "CC", false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.fragments) + " -> " + c.product);
        Molecule fragments, product;
        load(c.fragments, fragments);
        load(c.product, product);
        Array<int> mapping;
        for (int v = 0; v < fragments.vertexEnd(); v++)
            mapping.push(v < product.vertexEnd() ? v : -1);
        bool kept = TautomerEnumerator::refine_proc(fragments, product, mapping, nullptr);
        EXPECT_EQ(c.kept, kept);
        if (c.kept && kept)
        {
            Molecule expected;
            load(c.result, expected);
            EXPECT_EQ(canonical(expected), canonical(product));
        }
    }
}

TEST(TautomerEnumeratorTest, ProductBecomesLayerOnce)
{
    Molecule mol;
    load("NC=O", mol);
    TautomerEnumerator tautomers(mol, INCHI);
    Molecule product;
    load("N=CO", product);
    Array<int> mapping, monomers;
    for (int v = 0; v < 3; v++)
        mapping.push(v);
    TautomerEnumerator::product_proc(product, monomers, mapping, &tautomers.layered());
    EXPECT_EQ(2, tautomers.layerCount());
    TautomerEnumerator::product_proc(product, monomers, mapping, &tautomers.layered());
    EXPECT_EQ(2, tautomers.layerCount());
}
