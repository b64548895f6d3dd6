#include "descriptors/molecule_pka_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"

using namespace tarvic;

namespace
{

void loadMolecule(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

std::string key(const Array<int>& features)
{
    std::string text;
    for (int i = 0; i < features.size(); i++)
        text += std::to_string(features[i]);
    return text;
}

} // namespace

TEST(MoleculePkaModelTest, AtomLocalFeatureSet)
{
    struct Case
    {
        const char* smiles;
        int atom;
        std::vector<int> features;
    };
    const Case cases[] = {
        // Hydroxyl oxygen and alkoxide oxygen: the model's keys
        // "8200022210000" and "82-10023110000".
        {"CCO", 2, {8, 2, 0, 0, 0, 2, 2, 2, 1, 0, 0, 0, 0}},
        {"CC[O-]", 2, {8, 2, -1, 0, 0, 2, 3, 1, 1, 0, 0, 0, 0}},
        // An ammonium nitrogen ("7410020410000") and a carbonyl carbon.
        {"C[NH3+]", 1, {7, 4, 1, 0, 0, 2, 0, 4, 1, 0, 0, 0, 0}},
        {"CC(C)=O", 1, {6, 4, 0, 0, 0, 2, 0, 4, 2, 1, 0, 0, 0}},
        {"CC#N", 2, {7, 3, 0, 0, 0, 2, 1, 3, 0, 0, 0, 1, 0}},
        {"[13CH4]", 0, {6, 4, 0, 0, 13, 2, 0, 4, 0, 0, 0, 0, 0}},
        // The aromatic connectivity is not defined, so neither are the lone
        // pairs.
        {"c1ccccc1", 0, {6, 4, 0, 0, 0, 1, -1, -1, 0, 0, 2, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        loadMolecule(c.smiles, mol);
        Array<int> features;
        features.push(99);
        ASSERT_TRUE(MoleculePkaModel::getAtomLocalFeatureSet(mol, c.atom, features));
        EXPECT_EQ(c.features, std::vector<int>(features.ptr(), features.ptr() + features.size()));
    }

    Molecule ethanol;
    loadMolecule("CCO", ethanol);
    Array<int> features;
    MoleculePkaModel::getAtomLocalFeatureSet(ethanol, 2, features);
    EXPECT_EQ("8200022210000", key(features));
}

TEST(MoleculePkaModelTest, ZeroOrderBondsAreCounted)
{
    Molecule mol;
    loadMolecule("CO.[Na]", mol);
    mol.addBond(1, 2, 0);
    Array<int> features;
    ASSERT_TRUE(MoleculePkaModel::getAtomLocalFeatureSet(mol, 1, features));
    EXPECT_EQ(1, features[MoleculePkaModel::FEATURE_SINGLE_BONDS]);
    EXPECT_EQ(1, features[MoleculePkaModel::FEATURE_ZERO_BONDS]);
}

TEST(MoleculePkaModelTest, HydrogenHasNoFeaturesAndSpecialAtomsAreRefused)
{
    Molecule mol;
    loadMolecule("[H]C*", mol);
    Array<int> features;
    features.push(7);
    EXPECT_FALSE(MoleculePkaModel::getAtomLocalFeatureSet(mol, 0, features));
    ASSERT_EQ(1, features.size());
    EXPECT_EQ(7, features[0]);

    mol.setPseudoAtom(2, "Pol");
    Array<char> description;
    mol.getAtomDescription(2, description);
    try
    {
        MoleculePkaModel::getAtomLocalFeatureSet(mol, 2, features);
        FAIL() << "pseudo atom accepted";
    }
    catch (MoleculePkaModel::Error& e)
    {
        EXPECT_EQ(std::string("Molecule Pka Model: pKa model can't used with atom : ") + description.ptr(), e.message());
    }

    // An R-site, which has no element symbol, is named by its label.
    Molecule rsite;
    loadMolecule("[*:1]C", rsite);
    ASSERT_TRUE(rsite.isRSite(0));
    try
    {
        MoleculePkaModel::getAtomLocalFeatureSet(rsite, 0, features);
        FAIL() << "R-site accepted";
    }
    catch (MoleculePkaModel::Error& e)
    {
        EXPECT_STREQ("Molecule Pka Model: pKa model can't used with atom : R1", e.message());
    }
}

namespace
{

struct Sites
{
    Array<int> acid_sites;
    Array<int> basic_sites;
    Array<float> acid_pkas;
    Array<float> basic_pkas;

    void estimate(Molecule& mol, int model, int level = 2, int min_level = 0)
    {
        IonizeOptions options;
        options.pkaModel = model;
        options.level = level;
        options.minLevel = min_level;
        MoleculePkaModel::estimate_pKa(mol, options, acid_sites, basic_sites, acid_pkas, basic_pkas);
        ASSERT_EQ(acid_sites.size(), acid_pkas.size());
        ASSERT_EQ(basic_sites.size(), basic_pkas.size());
    }

    // The pKa of the atom in one list, or NaN when it is no site there.
    static float of(const Array<int>& sites, const Array<float>& pkas, int atom)
    {
        for (int i = 0; i < sites.size(); i++)
            if (sites[i] == atom)
                return pkas[i];
        return std::numeric_limits<float>::quiet_NaN();
    }
    float acid(int atom) const
    {
        return of(acid_sites, acid_pkas, atom);
    }
    float basic(int atom) const
    {
        return of(basic_sites, basic_pkas, atom);
    }
};

std::string keyOf(Molecule& mol, int atom)
{
    Array<char> key;
    MoleculePkaModel::getAtomLocalKey(mol, atom, key);
    return key.ptr();
}

std::string fingerprintOf(Molecule& mol, int atom, int level)
{
    Array<char> fp;
    MoleculePkaModel::getAtomLocalFingerprint(mol, atom, fp, level);
    return fp.ptr();
}

} // namespace

TEST(MoleculePkaModelTest, EmptyMoleculeHasNoSites)
{
    for (int model = 0; model < 2; model++)
    {
        Molecule mol;
        Sites sites;
        sites.estimate(mol, model);
        EXPECT_EQ(0, sites.acid_sites.size());
        EXPECT_EQ(0, sites.basic_sites.size());
    }
}

TEST(MoleculePkaModelTest, SimpleModelFirstFittingRowDecides)
{
    const float none = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* smiles;
        int atom;
        float acid;
        float basic;
    } cases[] = {
        // Acetic acid: the carboxylic row comes before the general hydroxyl
        // rows; the carbonyl atoms carry no hydrogen.
        {"CC(=O)O", 3, 4.8f, -1.74f},
        {"CC(=O)O", 0, 50.0f, none},
        {"CC(=O)O", 1, none, none},
        {"CC(=O)O", 2, none, -1.74f},
        // Methylamine: the general base row "[N]" stands before the specific
        // ones, so it decides.
        {"CN", 1, 32.5f, 10.5f},
        {"c1ccccc1O", 6, 10.0f, -1.74f},
        {"c1ccccc1", 0, 43.0f, none},
        {"C#N", 0, 9.3f, none},
        {"O", 0, 15.7f, -1.74f},
        // "[N;!H0]" fits a charged nitrogen too and stands before the
        // ammonium rows, so it decides for methylammonium.
        {"C[NH3+]", 1, 32.5f, 10.5f},
        {"CC(=O)[O-]", 3, none, 4.8f},
        {"OS(=O)(=O)O", 0, -99.99f, -1.74f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.smiles) + " atom " + std::to_string(c.atom));
        Molecule mol;
        loadMolecule(c.smiles, mol);
        Sites sites;
        sites.estimate(mol, 0);
        if (std::isnan(c.acid))
        {
            EXPECT_TRUE(std::isnan(sites.acid(c.atom))) << sites.acid(c.atom);
        }
        else
        {
            EXPECT_FLOAT_EQ(c.acid, sites.acid(c.atom));
        }
        if (std::isnan(c.basic))
        {
            EXPECT_TRUE(std::isnan(sites.basic(c.atom))) << sites.basic(c.atom);
        }
        else
        {
            EXPECT_FLOAT_EQ(c.basic, sites.basic(c.atom));
        }
        EXPECT_TRUE(mol.isAromatized());
    }
}

// The phenolate row's pattern has a second atom for the ring; only the oxygen
// is the site, so the ring carbon never takes up a proton.
TEST(MoleculePkaModelTest, PhenolateSiteIsTheOxygenOnly)
{
    Molecule mol;
    loadMolecule("[O-]c1ccccc1", mol);
    Sites sites;
    sites.estimate(mol, 0);
    EXPECT_FLOAT_EQ(10.0f, sites.basic(0));
    for (int i = 0; i < sites.basic_sites.size(); i++)
    {
        if (sites.basic_sites[i] != 0)
        {
            EXPECT_NE(10.0f, sites.basic_pkas[i]) << "atom " << sites.basic_sites[i];
        }
    }
}

TEST(MoleculePkaModelTest, UnsupportedModel)
{
    Molecule mol;
    loadMolecule("CO", mol);
    Sites sites;
    try
    {
        sites.estimate(mol, 2);
        FAIL() << "model 2 accepted";
    }
    catch (MoleculePkaModel::Error& e)
    {
        EXPECT_STREQ("Molecule Pka Model: Unsupported pKa model: 2", e.message());
    }
}

TEST(MoleculePkaModelTest, AtomLocalKeyAndFingerprint)
{
    Molecule formic;
    loadMolecule("OC=O", formic);
    EXPECT_EQ("8200022210000", keyOf(formic, 0));
    EXPECT_EQ("8200022201000", keyOf(formic, 2));
    EXPECT_EQ("8200022210000", fingerprintOf(formic, 0, 0));
    EXPECT_EQ("8200022210000|6400020411000", fingerprintOf(formic, 0, 1));
    // The start atom is met again from its neighbour and stands in the
    // depth-2 section, after the carbonyl oxygen whose key sorts first.
    EXPECT_EQ("8200022210000|6400020411000|82000222010008200022210000", fingerprintOf(formic, 0, 2));

    // Keys append to what the array holds and keep it zero-terminated.
    Array<char> both;
    MoleculePkaModel::getAtomLocalKey(formic, 0, both);
    MoleculePkaModel::getAtomLocalKey(formic, 2, both);
    EXPECT_STREQ("82000222100008200022201000", both.ptr());

    // An isolated atom is its key at any level.
    Molecule water;
    loadMolecule("O", water);
    for (int level = 0; level < 4; level++)
        EXPECT_EQ(keyOf(water, 0), fingerprintOf(water, 0, level)) << level;

    // An explicit hydrogen adds no key but is walked: through it the start
    // oxygen is reached at depth 2.
    Molecule methanol;
    loadMolecule("[H]OC", methanol);
    ASSERT_EQ(1, methanol.getAtomNumber(0));
    EXPECT_EQ("", keyOf(methanol, 0));
    EXPECT_EQ(keyOf(methanol, 1) + "|" + keyOf(methanol, 2) + "|" + keyOf(methanol, 1),
              fingerprintOf(methanol, 1, 2));
}

TEST(MoleculePkaModelTest, NeighboursOrderedByKeyThenByTheirNeighbours)
{
    // The two carbons next to the nitrogen have equal keys; the one whose
    // neighbours' keys (the nitrogen, then a methyl or a hydroxyl) sort
    // first comes first, whatever the input order.
    const char* forms[] = {"N(CC)CO", "N(CO)CC"};
    std::string expected;
    for (const char* smiles : forms)
    {
        Molecule mol;
        loadMolecule(smiles, mol);
        int nitrogen = -1;
        for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
            if (mol.getAtomNumber(i) == 7)
                nitrogen = i;
        std::string fp = fingerprintOf(mol, nitrogen, 2);
        if (expected.empty())
        {
            // N0 C1 C2 C3 O4: the ethyl carbon C1 is expanded first; the
            // start nitrogen stands again among its neighbours.
            expected = keyOf(mol, 0) + "|" + keyOf(mol, 1) + keyOf(mol, 3) + "|" + keyOf(mol, 2) + keyOf(mol, 0) +
                       keyOf(mol, 4);
        }
        EXPECT_EQ(expected, fp) << smiles;
    }
}

TEST(MoleculePkaModelTest, AdvancedValuesFallBackToShorterFingerprints)
{
    MoleculePkaModel::_loadAdvancedPkaModel();
    Molecule mol;
    loadMolecule("CO", mol);
    const int carbon = 0, oxygen = 1;
    struct Case
    {
        int atom;
        int level;
        int min_level;
        float acid;
        float basic;
    } cases[] = {
        // The oxygen's level-2 fingerprint is unknown, its level-1 prefix is
        // in the acid table; no basic row fits it at any level.
        {oxygen, 2, 0, 10.33f, -100.0f},
        {oxygen, 1, 0, 10.33f, -100.0f},
        {oxygen, 0, 0, 5.31f, -100.0f},
        // A lowest level above the levels present disables the fallback.
        {oxygen, 2, 2, 100.0f, -100.0f},
        // The carbon's longer fingerprints are unknown, its key is known; a
        // negative lowest level stops at the key.
        {carbon, 1, 0, 10.21f, -100.0f},
        {carbon, 2, -3, 10.21f, -100.0f},
        {carbon, 1, 1, 100.0f, -100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("atom " + std::to_string(c.atom) + " level " + std::to_string(c.level) + " min " +
                     std::to_string(c.min_level));
        EXPECT_FLOAT_EQ(c.acid, MoleculePkaModel::getAcidPkaValue(mol, c.atom, c.level, c.min_level));
        EXPECT_FLOAT_EQ(c.basic, MoleculePkaModel::getBasicPkaValue(mol, c.atom, c.level, c.min_level));
    }

    // A hydrogen is never looked up.
    Molecule explicit_h;
    loadMolecule("[H]OC", explicit_h);
    EXPECT_FLOAT_EQ(100.0f, MoleculePkaModel::getAcidPkaValue(explicit_h, 0, 0, 0));
    EXPECT_FLOAT_EQ(-100.0f, MoleculePkaModel::getBasicPkaValue(explicit_h, 0, 0, 0));
}

TEST(MoleculePkaModelTest, AdvancedModelSitesByHydrogensAndLonePairs)
{
    MoleculePkaModel::_loadAdvancedPkaModel();
    Molecule mol;
    loadMolecule("CO", mol);
    Sites sites;
    sites.estimate(mol, 1, 1, 0);
    EXPECT_FLOAT_EQ(10.21f, sites.acid(0));
    EXPECT_FLOAT_EQ(10.33f, sites.acid(1));
    EXPECT_TRUE(std::isnan(sites.basic(0)));
    EXPECT_FLOAT_EQ(-100.0f, sites.basic(1));
    // The fingerprint model reads the bonds as they stand.
    Molecule benzene;
    loadMolecule("C1=CC=CC=C1", benzene);
    Sites ring;
    ring.estimate(benzene, 1);
    EXPECT_FALSE(benzene.isAromatized());
    EXPECT_EQ(6, ring.acid_sites.size());
}
