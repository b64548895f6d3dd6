// The size limit of one structure through the format detector: every reader
// it hands a structure to refuses one atom beyond the limit with a message
// naming it, and gzip data may not inflate beyond what such a structure
// takes, over all its layers together.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/exception.h"
#include "formats/zcm_saver.h"
#include "interchange/molecule_auto_loader.h"
#include "interchange/molecule_cdx_loader.h"
#include "interchange/tests/cdx_stream.h"
#include "interchange/xml_nesting.h"
#include "io/gzip_output.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "molecule/structure_limits.h"

using namespace tarvic;

namespace
{

std::string gzipped(const std::string& text, int level)
{
    Array<char> out;
    {
        ArrayOutput target(out);
        GZipOutput gzip(target, level);
        gzip.write(text.data(), (int)text.size());
    }
    return std::string(out.ptr(), out.size());
}

// The loader's message, or "" when the text loads.
std::string loadError(const std::string& text, bool query)
{
    try
    {
        Array<char> data;
        data.copy(text.data(), (int)text.size());
        MoleculeAutoLoader loader(data);
        if (query)
        {
            QueryMolecule mol;
            loader.loadQueryMolecule(mol);
        }
        else
        {
            Molecule mol;
            loader.loadMolecule(mol);
        }
        return "";
    }
    catch (Exception& e)
    {
        return e.message();
    }
}

std::string cmlChain(int atoms)
{
    std::string text = "<cml><molecule><atomArray>";
    for (int i = 0; i < atoms; i++)
        text += "<atom id=\"a" + std::to_string(i) + "\" elementType=\"C\"/>";
    text += "</atomArray></molecule></cml>";
    return text;
}

std::string zcmChain(int atoms)
{
    Molecule mol;
    int previous = -1;
    for (int i = 0; i < atoms; i++)
    {
        int atom = mol.addAtom(6);
        if (previous >= 0)
            mol.addBond(previous, atom, 1);
        previous = atom;
    }
    Array<char> out;
    ArrayOutput output(out);
    ZcmSaver(output).saveMolecule(mol);
    return std::string(out.ptr(), out.size());
}

const char ATOMS_REFUSED[] = "the structure has more than 100000 atoms, the limit of one structure";

} // namespace

TEST(StructureLimitsTest, EveryReaderRefusesOneAtomBeyondTheLimit)
{
    const int over = MAX_STRUCTURE_ATOMS + 1;
    const std::string chain(over, 'C');
    const struct
    {
        const char* name;
        std::string text;
        bool query;
        const char* reader;
    } cases[] = {
        {"SMILES", chain, false, "SMILES loader: "},
        {"SMARTS", chain, true, "SMILES loader: "},
        {"CML", cmlChain(over), false, "CML loader: "},
        {"Zcm", zcmChain(over), false, "CMF loader: "},
        // 1,052 bytes that stand for a million atoms.
        {"gzip of SMILES", gzipped(std::string(1 << 20, 'C'), 9), false, "SMILES loader: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error = loadError(c.text, c.query);
        EXPECT_NE(std::string::npos, error.find(std::string(c.reader) + ATOMS_REFUSED)) << error;
    }
}

// The CDX reader is not one the format detector chooses: read directly.
TEST(StructureLimitsTest, TheCdxReaderRefusesOneAtomBeyondTheLimit)
{
    cdx_test::CdxStream stream;
    stream.header().object(0x8003, 1);
    for (int i = 0; i <= MAX_STRUCTURE_ATOMS; i++)
        stream.atom(i + 2, 6);
    stream.end();
    BufferScanner scanner(stream.bytes.data(), (int)stream.bytes.size());
    MoleculeCdxLoader loader(scanner);
    Molecule mol;
    try
    {
        loader.loadMolecule(mol);
        FAIL() << "loaded " << mol.vertexCount() << " atoms";
    }
    catch (Exception& e)
    {
        EXPECT_EQ(std::string("molecule CDX loader: ") + ATOMS_REFUSED, e.message());
    }
}

TEST(StructureLimitsTest, AStructureOfTheLimitLoads)
{
    Array<char> text;
    text.copy(std::string(MAX_STRUCTURE_ATOMS, 'C').c_str(), MAX_STRUCTURE_ATOMS);
    MoleculeAutoLoader loader(text);
    Molecule mol;
    loader.loadMolecule(mol);
    EXPECT_EQ(MAX_STRUCTURE_ATOMS, mol.vertexCount());
}

TEST(StructureLimitsTest, GzipInflatesToOneStructureAtMost)
{
    const std::string refused = "gzip data inflates beyond 25600000 bytes";
    // A megabyte of zeros per kilobyte of gzip, far beyond.
    EXPECT_NE(std::string::npos, loadError(gzipped(std::string(MAX_STRUCTURE_INFLATED_BYTES + 1, '\0'), 9), false)
                                     .find(refused));

    // Two layers of about 13 MB each pass one by one but not together: an
    // inner layer of random bytes barely shrinks.
    std::mt19937 random(7);
    std::string noise(13000000, '\0');
    for (char& c : noise)
        c = (char)(random() & 0xFF);
    std::string nested = gzipped(gzipped(noise, 1), 1);
    EXPECT_NE(std::string::npos, loadError(nested, false).find(refused));
}

TEST(StructureLimitsTest, CmlWithMoreMarkupThanAStructureNeedsIsRefused)
{
    // Attributes without any atom: the parsed document would take far more
    // memory than the text.
    std::string text = "<cml><molecule>";
    for (long long i = 0; i <= XmlNesting::MAX_MARKUP; i += 1000)
    {
        text += "<x";
        for (int k = 0; k < 1000; k++)
            text += " a=\"\"";
        text += "/>";
    }
    text += "</molecule></cml>";
    std::string error = loadError(text, false);
    EXPECT_NE(std::string::npos, error.find("CML loader: the XML text holds more than 1200000 elements and attributes"))
        << error;
}
