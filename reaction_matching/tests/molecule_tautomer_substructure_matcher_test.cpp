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
#include "reaction_matching/molecule_tautomer_enumerator.h"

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
        {"O=C1C=CNC=C1", "O[#6]1=[#6][#6]=[#7][#6]=[#6]1", true},
        // Written aliphatic: the ring of that tautomer is aromatic.
        {"O=C1C=CNC=C1", "OC1=CC=NC=C1", false},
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
    loadQuery("[#6]1=[#6][#7]=[#6][#6]=[#6]1", query);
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
}

namespace
{

// The union of the masks of every embedding over all passes.
std::string allMasks(const char* target_smiles, const char* query_smarts, TautomerMethod method)
{
    Molecule target;
    load(target_smiles, target);
    QueryMolecule query;
    loadQuery(query_smarts, query);
    MoleculeTautomerSubstructureMatcher matcher(target, method);
    matcher.store_embeddings = true;
    matcher.setQuery(query);
    Dbitset all;
    int count = 0;
    for (bool found = matcher.find(); found; found = matcher.findNext())
    {
        all.resize(matcher.getMask(count).size());
        all.orWith(matcher.getMask(count));
        count++;
    }
    return bits(all);
}

} // namespace

// Hydrogen counts, connectivity and aromaticity of query atoms are read per
// layer: a filled mobile position holds one hydrogen more, and an atom is
// aromatic where its layer's aromatized form says so.
TEST(MoleculeTautomerSubstructureMatcherTest, LayerDependentAtomConstraints)
{
    for (TautomerMethod method : {INCHI, RSMARTS})
    {
        SCOPED_TRACE(method);
        struct Case
        {
            const char* target;
            const char* query;
            int pass; // 0 in the target itself, 1 after a tautomer step, -1 nowhere
        } cases[] = {
            {"O=C1C=CC=CN1", "[OH]c1ccccn1", 1},
            {"CC(=O)O", "[OH]C(C)=O", 0},
            {"c1ccncc1", "[NH2]", -1},
            {"CC(C)=O", "[CX4]", 0},
            {"CC(C)=O", "[CX3]=O", 0},
            {"Oc1ccccn1", "O=C1C=CC=C[NH]1", 1},
            {"Oc1ccccn1", "[OX1]", 1},
            // The InChI names no mobile hydrogen in acetone: only the rules
            // make its enol.
            {"CC(C)=O", "[CH2]=C", method == INCHI ? -1 : 1},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.target) + " / " + c.query);
            Molecule target;
            load(c.target, target);
            QueryMolecule query;
            loadQuery(c.query, query);
            MoleculeTautomerSubstructureMatcher matcher(target, method);
            matcher.store_embeddings = true;
            matcher.setQuery(query);
            bool found = false;
            EXPECT_NO_THROW(found = matcher.find());
            EXPECT_EQ(c.pass >= 0, found);
            if (found)
            {
                const Dbitset& mask = matcher.getMask(0);
                EXPECT_EQ(c.pass == 0, mask.get(0)) << bits(mask);
                EXPECT_FALSE(mask.isEmpty());
            }
        }
        // Some methyl of acetone is four-connected in every tautomer.
        Molecule acetone;
        load("CC(C)=O", acetone);
        TautomerEnumerator tautomers(acetone, method);
        tautomers.enumerateAll(false);
        std::string every;
        for (int layer = 0; layer < tautomers.layerCount(); layer++)
            every += (layer == 0 ? "" : ",") + std::to_string(layer);
        EXPECT_EQ(every, allMasks("CC(C)=O", "[CX4]", method));
    }
}

// One tautomer step of guanidine makes two layers, each with the imine on
// another nitrogen: the mask of an embedding keeps only the layers where
// the nitrogen it lies on has the hydrogens and connections the query asks
// for, whether the atom comes with a bond or alone.
TEST(MoleculeTautomerSubstructureMatcherTest, MasksFollowTheAtomsHydrogens)
{
    struct Case
    {
        const char* query;
        int total_h; // of the mapped nitrogen, -1 any
        int connectivity;
    } cases[] = {
        {"[NX2]", -1, 2},
        {"[NH2]~C", 2, -1},
        {"C~[NH2]", 2, -1},
        {"[NH1]~C", 1, -1},
    };
    Molecule target;
    load("NC(=N)N", target);
    TautomerEnumerator forms(target, INCHI);
    forms.enumerateAll(false);
    ASSERT_GE(forms.layerCount(), 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query);
        QueryMolecule query;
        loadQuery(c.query, query);
        int nitrogen = query.getAtomNumber(0) == 7 ? 0 : 1;
        MoleculeTautomerSubstructureMatcher matcher(target, INCHI);
        matcher.store_embeddings = true;
        matcher.setQuery(query);
        int count = 0;
        for (bool found = matcher.find(); found; found = matcher.findNext())
        {
            int atom = matcher.getQueryMapping()[nitrogen];
            const Dbitset& mask = matcher.getMask(count++);
            for (int layer = mask.nextSetBit(0); layer != -1; layer = mask.nextSetBit(layer + 1))
            {
                Molecule form;
                forms.constructMolecule(form, layer, false);
                if (c.total_h >= 0)
                {
                    EXPECT_EQ(c.total_h, form.getAtomTotalH(atom)) << "layer " << layer;
                }
                if (c.connectivity >= 0)
                {
                    EXPECT_EQ(c.connectivity, form.getVertex(atom).degree() + form.getImplicitH(atom))
                        << "layer " << layer;
                }
            }
        }
        EXPECT_GT(count, 0);
    }
}

TEST(MoleculeTautomerSubstructureMatcherTest, AromaticQueryAtomOnlyWhereTheAtomIsAromatic)
{
    Molecule target;
    load("O=C1C=CC=CN1", target);
    QueryMolecule query;
    loadQuery("c", query);
    MoleculeTautomerSubstructureMatcher matcher(target, INCHI);
    matcher.store_embeddings = true;
    matcher.setQuery(query);
    // The same layers, for their aromatized forms.
    TautomerEnumerator forms(target, INCHI);
    forms.enumerateAll(true);
    int count = 0;
    for (bool found = matcher.find(); found; found = matcher.findNext())
    {
        int atom = matcher.getQueryMapping()[0];
        const Dbitset& mask = matcher.getMask(count);
        for (int layer = 0; layer < forms.layerCount(); layer++)
        {
            if (!mask.get(layer))
                continue;
            Molecule form;
            forms.constructMolecule(form, layer, true);
            EXPECT_EQ(1, form.getAtomAromaticity(atom)) << "layer " << layer << " atom " << atom;
        }
        count++;
    }
    EXPECT_GT(count, 0);
}
