// Tautomer substructure search: passes over the layers, the masks of the
// stored embeddings, the stop at an unstored embedding and the one layer kept
// per aromatized form.
#include "reaction_matching/molecule_tautomer_substructure_matcher.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

void load(const char* text, Molecule& mol, bool aromatize = false)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
    if (aromatize)
        mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

void loadQuery(const char* text, QueryMolecule& query)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadSMARTS(query);
}

std::string bits(const Dbitset& mask)
{
    std::string out;
    for (int i = mask.nextSetBit(0); i != -1; i = mask.nextSetBit(i + 1))
        out += (out.empty() ? "" : ",") + std::to_string(i);
    return out;
}

} // namespace

TEST(MoleculeTautomerSubstructureMatcherTest, Found)
{
    struct Case
    {
        const char* target;
        const char* query;
        bool found;
    };
    const Case cases[] = {
        {"NC=O", "C=O", true},
        {"NC=O", "N=C", true},
        {"NC=O", "N=C=O", false},
        {"CCO", "C=C", false},
        {"O=C1C=CNC=C1", "OC1=CC=NC=C1", true},
        {"O=C1C=CNC=C1", "O=C1C=CN=CC1", false},
        {"CC(=O)O.NC=O", "N=CO", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.target) + " / " + c.query);
        Molecule target;
        load(c.target, target);
        QueryMolecule query;
        loadQuery(c.query, query);
        MoleculeTautomerSubstructureMatcher matcher(target, INCHI);
        matcher.setQuery(query);
        EXPECT_EQ(c.found, matcher.find());
    }
}

TEST(MoleculeTautomerSubstructureMatcherTest, MasksHoldTheLayersOfTheirPass)
{
    Molecule target;
    load("NC=O", target);
    QueryMolecule in_target, in_tautomer;
    loadQuery("NC=O", in_target);
    loadQuery("N=CO", in_tautomer);

    MoleculeTautomerSubstructureMatcher matcher(target, INCHI);
    matcher.store_embeddings = true;
    matcher.setQuery(in_target);
    ASSERT_TRUE(matcher.find());
    EXPECT_EQ("0", bits(matcher.getMask(0)));
    int* mapping = matcher.getQueryMapping();
    EXPECT_EQ(0, mapping[0]);

    matcher.setQuery(in_tautomer);
    ASSERT_TRUE(matcher.find());
    EXPECT_EQ("1", bits(matcher.getMask(0)));
    Molecule found;
    matcher.getTautomerFound(found, 0, 0);
    EXPECT_EQ(2, found.getBondOrder(found.findEdgeIndex(0, 1)));
    EXPECT_FALSE(matcher.findNext());
    EXPECT_EQ(1, matcher.getEmbeddingsStorage().count());
}

TEST(MoleculeTautomerSubstructureMatcherTest, UnstoredEmbeddingStopsWithoutMask)
{
    Molecule target;
    load("CC(=O)O", target);
    QueryMolecule query;
    loadQuery("C~O", query);
    MoleculeTautomerSubstructureMatcher matcher(target, INCHI);
    matcher.setQuery(query);
    ASSERT_TRUE(matcher.find());
    EXPECT_EQ(0, matcher.getEmbeddingsStorage().count());
    EXPECT_THROW(matcher.getMask(0), Exception);
    // Each further embedding stops the search again.
    EXPECT_TRUE(matcher.findNext());
}

TEST(MoleculeTautomerSubstructureMatcherTest, DistinctEmbeddingsOverAllPasses)
{
    // The acid's two oxygens trade their bonds: "C=O" lands once on each
    // oxygen, each in its own pass.
    Molecule target;
    load("CC(=O)O", target);
    QueryMolecule query;
    loadQuery("C=O", query);
    MoleculeTautomerSubstructureMatcher matcher(target, INCHI);
    matcher.keep_distinct_embeddings = true;
    matcher.setQuery(query);
    int count = 0;
    for (bool found = matcher.find(); found; found = matcher.findNext())
        count++;
    EXPECT_EQ(2, count);
    EXPECT_EQ("0", bits(matcher.getMask(0)));
    EXPECT_EQ("1", bits(matcher.getMask(1)));
}

TEST(MoleculeTautomerSubstructureMatcherTest, RingClosureRestoresTheLayers)
{
    // Every ring embedding of the pyridone's hydroxy form is found: a
    // withdrawn ring-closing atom must undo both of its bonds' narrowings.
    Molecule target;
    load("O=C1C=CNC=C1", target);
    QueryMolecule query;
    loadQuery("C1=CN=CC=C1", query);
    MoleculeTautomerSubstructureMatcher matcher(target, INCHI);
    matcher.store_embeddings = true;
    matcher.setQuery(query);
    int count = 0;
    for (bool found = matcher.find(); found; found = matcher.findNext())
    {
        EXPECT_FALSE(matcher.getMask(count).get(0));
        count++;
    }
    // Two directions around the ring.
    EXPECT_EQ(2, count);
}

TEST(MoleculeTautomerSubstructureMatcherTest, AromatizedTargetKeepsOneLayerPerForm)
{
    Molecule target;
    load("Oc1ccccn1", target, true);
    QueryMolecule query;
    loadQuery("O", query);
    MoleculeTautomerSubstructureMatcher matcher(target, INCHI);
    matcher.store_embeddings = true;
    matcher.setQuery(query);
    ASSERT_TRUE(matcher.find());
    const Dbitset& mask = matcher.getMask(0);
    EXPECT_TRUE(mask.get(0));
    Molecule found;
    matcher.getTautomerFound(found, 0, 0);
    EXPECT_TRUE(found.isAromatized());
}

TEST(MoleculeTautomerSubstructureMatcherTest, Errors)
{
    Molecule target;
    load("CC", target);
    MoleculeTautomerSubstructureMatcher matcher(target, INCHI);
    try
    {
        matcher.find();
        FAIL() << "no error";
    }
    catch (MoleculeTautomerSubstructureMatcher::Error& e)
    {
        EXPECT_EQ("molecule tautomer substructure matcher: no query", std::string(e.message()));
    }
    // A constraint the layered molecule cannot answer (hydrogens and
    // connectivity differ between layers) fails the search.
    QueryMolecule query;
    loadQuery("[CX4]", query);
    matcher.setQuery(query);
    EXPECT_THROW(matcher.find(), Exception);
}
