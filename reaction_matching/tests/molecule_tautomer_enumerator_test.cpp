// Tautomer enumeration by mobile-hydrogen paths: the layers it builds, the
// position numbers that hand them out, the product check of the rule table
// and the rule table itself.
#include "reaction_matching/molecule_tautomer_enumerator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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

TEST(TautomerEnumeratorTest, RuleMethodIsRefused)
{
    Molecule mol;
    load("CC=O", mol);
    try
    {
        TautomerEnumerator tautomers(mol, RSMARTS);
        FAIL() << "no error";
    }
    catch (TautomerEnumerator::Error& e)
    {
        EXPECT_NE(std::string::npos, std::string(e.message()).find("reaction product enumerator"));
    }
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
        // Atoms without aromatic bonds pass when their valence holds.
        {"CC", "CC", true, "CC"},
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
