#include "descriptors/molecule_ionizer.h"

#include <gtest/gtest.h>

#include <string>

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

IonizeOptions options(int model)
{
    IonizeOptions result;
    result.pkaModel = model;
    result.level = 2;
    result.minLevel = 0;
    return result;
}

} // namespace

TEST(MoleculeIonizerTest, ChargesAtPh)
{
    struct Case
    {
        const char* smiles;
        float ph;
        float tolerance;
        int atom;
        int charge;
        int hydrogens;
    } cases[] = {
        // Acetic acid: the hydroxyl (4.8) loses its proton at pH 7, not at
        // pH 3; the methyl carbon (50) never does.
        {"CC(=O)O", 7, 0, 3, -1, 0},
        {"CC(=O)O", 7, 0, 0, 0, 3},
        {"CC(=O)O", 3, 0, 3, 0, 1},
        // Methylamine takes up a proton (10.5) at pH 7.
        {"CN", 7, 0, 1, 1, 3},
        {"CN", 12, 0, 1, 0, 2},
        // Hydrogen cyanide (9.3): strictly below pH + tolerance.
        {"C#N", 7, 2.29f, 0, 0, 1},
        {"C#N", 7, 2.31f, 0, -1, 0},
        // Water is an acid site (15.7) and a basic site (-1.74); with both
        // conditions holding it ends where it began.
        {"O", 7, 10, 0, 0, 2},
        {"O", 7, 0, 0, 0, 2},
        {"O", 16, 0, 0, -1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.smiles) + " pH " + std::to_string(c.ph) + " tolerance " +
                     std::to_string(c.tolerance));
        Molecule mol;
        loadMolecule(c.smiles, mol);
        EXPECT_TRUE(MoleculeIonizer::ionize(mol, c.ph, c.tolerance, options(0)));
        EXPECT_EQ(c.charge, mol.getAtomCharge(c.atom));
        EXPECT_EQ(c.hydrogens, mol.getAtomTotalH(c.atom));
    }
}

TEST(MoleculeIonizerTest, NoSitesKeepsCharges)
{
    Molecule mol;
    loadMolecule("[Na+].[He]", mol);
    EXPECT_TRUE(MoleculeIonizer::ionize(mol, 7, 0, options(0)));
    EXPECT_EQ(1, mol.getAtomCharge(0));
    EXPECT_EQ(0, mol.getAtomCharge(1));
}

TEST(MoleculeIonizerTest, MoleculeEntryBumpsRevision)
{
    Molecule mol;
    loadMolecule("[He]", mol);
    int revision = mol.getEditRevision();
    EXPECT_TRUE(mol.ionize(7, 0, options(0)));
    EXPECT_NE(revision, mol.getEditRevision());

    Molecule acid;
    loadMolecule("CC(=O)O", acid);
    EXPECT_TRUE(acid.ionize(7, 0, options(0)));
    EXPECT_EQ(-1, acid.getAtomCharge(3));
}

TEST(MoleculeIonizerTest, FailedEstimateLeavesCharges)
{
    Molecule mol;
    loadMolecule("CC(=O)O", mol);
    try
    {
        MoleculeIonizer::ionize(mol, 7, 0, options(2));
        FAIL() << "model 2 accepted";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ("Molecule Pka Model: Unsupported pKa model: 2", e.message());
    }
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        EXPECT_EQ(0, mol.getAtomCharge(i));
}

TEST(MoleculeIonizerTest, AdvancedModel)
{
    MoleculePkaModel::_loadAdvancedPkaModel();
    // Methanol at pH 10.3: the carbon's key (10.21) lies below it, the
    // hydroxyl's level-1 entry (10.33) above; the oxygen's basic value
    // (-100) never protonates it.
    Molecule mol;
    loadMolecule("CO", mol);
    EXPECT_TRUE(MoleculeIonizer::ionize(mol, 10.3f, 0, options(1)));
    EXPECT_EQ(-1, mol.getAtomCharge(0));
    EXPECT_EQ(0, mol.getAtomCharge(1));
}
