/*
 * Builds pKa tables from small SD files written on the spot and checks the values then looked up.
 * Each fixture test turns its records into a file, passes the path to the builder and reads back
 * the level reached, the deviations and the values of single atoms. The tables are static state
 * shared by the whole process, so a build replaces what earlier code loaded, and the fixture
 * reloads the built-in ones after each test. The last test stands apart and checks the canonical
 * atom order, which needs no tables.
 */
#include "descriptors/molecule_pka_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/molfile_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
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

// One structure with its measurements. Site numbers in the text count atoms from 1 in SMILES
// order, while the lookups count from 0: site "2" of "CO" is atom 1, the oxygen.
struct Record
{
    const char* smiles;
    // Data items as they stand in the file; nullptr leaves an item out.
    const char* acid_sites;
    const char* acid_values;
    const char* basic_sites;
    const char* basic_values;
};

// Each test builds from its own SD file and leaves the built-in tables in
// place for the tests after it.
class MoleculePkaModelBuilderTest : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so a broken test does not pass its tables on to the next
    // one.
    void TearDown() override
    {
        MoleculePkaModel::_loadAdvancedPkaModel();
        if (!_path.empty())
            std::remove(_path.c_str());
    }

    // Writes the records as an SD file and returns its path. The pointer belongs to the fixture's
    // string and holds only until the next call or the end of the test.
    const char* writeSdf(const std::vector<Record>& records)
    {
        // Named after the running test, so a second call in one test overwrites the first file and
        // a single path is enough for the cleanup.
        _path = ::testing::TempDir() + "pka_builder_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sdf";
        std::string text;
        for (const Record& record : records)
        {
            Molecule mol;
            loadMolecule(record.smiles, mol);
            Array<char> molfile;
            {
                // The inner block ends the saver and its output before the text they wrote is
                // read.
                ArrayOutput output(molfile);
                MolfileSaver saver(output);
                saver.saveMolecule(mol);
            }
            text.append(molfile.ptr(), molfile.size());
            const char* items[4][2] = {{"ACID PKA SITES", record.acid_sites},
                                       {"ACID PKA VALUES", record.acid_values},
                                       {"BASIC PKA SITES", record.basic_sites},
                                       {"BASIC PKA VALUES", record.basic_values}};
            // A data item is a header line, its value and a blank line that ends it.
            for (auto& item : items)
                if (item[1] != nullptr)
                    text += std::string("> <") + item[0] + ">\n" + item[1] + "\n\n";
            text += "$$$$\n";
        }
        FILE* file = std::fopen(_path.c_str(), "wb");
        EXPECT_NE(nullptr, file);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        return _path.c_str();
    }

    // Passes the level as both the wanted and the lowest one, which rules out a fallback to
    // shorter fingerprints. A result of 100 means that this very level has no acid entry.
    static float acid(const char* smiles, int atom, int level)
    {
        Molecule mol;
        loadMolecule(smiles, mol);
        return MoleculePkaModel::getAcidPkaValue(mol, atom, level, level);
    }

    static float basic(const char* smiles, int atom, int level)
    {
        Molecule mol;
        loadMolecule(smiles, mol);
        return MoleculePkaModel::getBasicPkaValue(mol, atom, level, level);
    }

    static std::vector<float> deviations()
    {
        Array<float> values;
        MoleculePkaModel::getLevelDeviations(values);
        return std::vector<float>(values.ptr(), values.ptr() + values.size());
    }

    std::string _path;
};

} // namespace

TEST_F(MoleculePkaModelBuilderTest, AgreementAtLevelZero)
{
    // Methanol's and ethanol's hydroxyls share their key; 15.5 and 16.0
    // agree within 0.5 of their mean.
    const char* path = writeSdf({{"CO", "2", "15.5", nullptr, nullptr},
                                 {"CCO", "3", "16.0", "3", "-2.0"},
                                 {"CN", nullptr, nullptr, "2", "10.6"}});
    EXPECT_EQ(0, MoleculePkaModel::buildPkaModel(2, 0.5f, path));
    EXPECT_EQ(0, MoleculePkaModel::getBuiltLevel());
    EXPECT_TRUE(deviations().empty());
    EXPECT_FLOAT_EQ(15.75f, acid("CO", 1, 0));
    // The value was measured on ethanol only; methanol gets it through the shared level-0 key.
    EXPECT_FLOAT_EQ(-2.0f, basic("CO", 1, 0));
    EXPECT_FLOAT_EQ(10.6f, basic("CN", 1, 0));
    // The built tables replace the built-in ones: the hydroxyl's built-in
    // level-1 row is gone.
    EXPECT_FLOAT_EQ(100.0f, acid("CO", 1, 1));
    EXPECT_FLOAT_EQ(100.0f, acid("CO", 0, 0));

    // The advanced estimate uses the built tables without loading others.
    Molecule mol;
    loadMolecule("CO", mol);
    IonizeOptions options;
    options.pkaModel = 1;
    options.level = 0;
    options.minLevel = 0;
    Array<int> acid_sites, basic_sites;
    Array<float> acid_pkas, basic_pkas;
    MoleculePkaModel::estimate_pKa(mol, options, acid_sites, basic_sites, acid_pkas, basic_pkas);
    // Both atoms carry hydrogens and are acid sites; the carbon was never measured and keeps the
    // default of 100.
    ASSERT_EQ(2, acid_sites.size());
    EXPECT_FLOAT_EQ(100.0f, acid_pkas[0]);
    EXPECT_FLOAT_EQ(15.75f, acid_pkas[1]);
}

TEST_F(MoleculePkaModelBuilderTest, RaisesTheLevelUntilMeasurementsAgree)
{
    // The hydroxyls differ by 0.5 at level 0 and are told apart at level 1.
    const char* path = writeSdf({{"CO", "2", "15.5", nullptr, nullptr}, {"CCO", "3", "16.0", nullptr, nullptr}});
    // The mean is 15.75 and each value lies 0.25 from it, above the threshold of 0.1, so level 0
    // is not enough.
    EXPECT_EQ(1, MoleculePkaModel::buildPkaModel(3, 0.1f, path));
    // Exact comparison works because 15.5, 16.0, their mean and 0.25 are all exact in binary.
    EXPECT_EQ(std::vector<float>({0.25f}), deviations());
    EXPECT_FLOAT_EQ(15.75f, acid("CO", 1, 0));
    EXPECT_FLOAT_EQ(15.5f, acid("CO", 1, 1));
    EXPECT_FLOAT_EQ(16.0f, acid("CCO", 2, 1));
    // Building stops at the first level that agrees, so level 2 stays empty although 3 was
    // allowed.
    EXPECT_FLOAT_EQ(100.0f, acid("CO", 1, 2));
}

TEST_F(MoleculePkaModelBuilderTest, ThresholdNeverMet)
{
    // One structure measured twice, 4 apart: no level tells them apart.
    const char* path = writeSdf({{"CO", "2", "10", nullptr, nullptr}, {"CO", "2", "14", nullptr, nullptr}});
    // The mean is 12 and both values lie 2 away, above 1.0. The result is -1, yet the means remain
    // available at levels 0 to 2, as the loop below checks.
    EXPECT_EQ(-1, MoleculePkaModel::buildPkaModel(2, 1.0f, path));
    EXPECT_EQ(-1, MoleculePkaModel::getBuiltLevel());
    EXPECT_EQ(std::vector<float>({2.0f, 2.0f}), deviations());
    for (int level = 0; level <= 2; level++)
        EXPECT_FLOAT_EQ(12.0f, acid("CO", 1, level)) << level;
}

TEST_F(MoleculePkaModelBuilderTest, RecordWithTwoAcidSitesAddsNoAcidData)
{
    const char* path = writeSdf({{"OCCO", "1 4", "15 15", "1", "-3"}});
    EXPECT_EQ(0, MoleculePkaModel::buildPkaModel(0, 1.0f, path));
    // Two acid sites in one record drop its acid values only; the single basic site is still used.
    EXPECT_FLOAT_EQ(100.0f, acid("OCCO", 0, 0));
    EXPECT_FLOAT_EQ(-3.0f, basic("OCCO", 0, 0));
}

TEST_F(MoleculePkaModelBuilderTest, EmptyFileGivesLevelZero)
{
    const char* path = writeSdf({});
    // With no measurements nothing deviates, so even a threshold of 0 is met at once.
    EXPECT_EQ(0, MoleculePkaModel::buildPkaModel(2, 0.0f, path));
    EXPECT_FLOAT_EQ(100.0f, acid("CO", 1, 0));
}

TEST_F(MoleculePkaModelBuilderTest, BadInput)
{
    // "CO" has two atoms, so only site numbers 1 and 2 are valid; 7 and 0 miss the range on either
    // side.
    struct Case
    {
        Record record;
        const char* what;
    } cases[] = {
        {{"CO", "2", nullptr, nullptr, nullptr}, "sites without values"},
        {{"CO", "7", "15", nullptr, nullptr}, "site outside the molecule"},
        {{"CO", "0", "15", nullptr, nullptr}, "site number 0"},
        {{"CO", "2", "abc", nullptr, nullptr}, "value not a number"},
        {{"CO", "x", "15", nullptr, nullptr}, "site not a number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const char* path = writeSdf({c.record});
        EXPECT_THROW(MoleculePkaModel::buildPkaModel(2, 1.0f, path), Exception);
    }
    EXPECT_THROW(MoleculePkaModel::buildPkaModel(2, 1.0f, "/nonexistent/pka.sdf"), Exception);
}

TEST(MoleculePkaModelCanonicalOrderTest, FoldsHydrogensAndOrdersAtoms)
{
    // Ethanol with some hydrogens written out, which makes six atoms, and then from either end.
    const char* forms[] = {"[H]OC([H])([H])C", "CCO", "OCC"};
    std::vector<int> numbers;
    for (const char* smiles : forms)
    {
        SCOPED_TRACE(smiles);
        Molecule source, destination;
        loadMolecule(smiles, source);
        Array<int> order;
        MoleculePkaModel::_checkCanonicalOrder(source, destination, order);
        // The source itself is changed: its explicit hydrogens are folded into their atoms,
        // leaving three.
        ASSERT_EQ(3, source.vertexCount());
        ASSERT_EQ(3, order.size());
        ASSERT_EQ(3, destination.vertexCount());
        std::vector<int> here;
        for (int i = 0; i < order.size(); i++)
        {
            // Entry i of the order is the source index of the atom placed at i in the destination.
            EXPECT_EQ(source.getAtomNumber(order[i]), destination.getAtomNumber(i));
            here.push_back(destination.getAtomNumber(i));
        }
        // Every writing of ethanol comes out in one order.
        if (numbers.empty())
            numbers = here;
        EXPECT_EQ(numbers, here);
    }
}
