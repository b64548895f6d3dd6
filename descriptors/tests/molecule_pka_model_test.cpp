#include "descriptors/molecule_pka_model.h"

#include <gtest/gtest.h>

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
