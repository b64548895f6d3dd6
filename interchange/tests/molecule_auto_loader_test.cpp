// MoleculeAutoLoader: each notation reaches its reader, queries skip gzip and
// Zcm, the single-line InChI, SMILES and name branches with their errors,
// SD properties, MDLCT decoding, options, nested gzip and the position rules.
#include "interchange/molecule_auto_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
#include "formats/smiles_saver.h"
#include "formats/zcm_saver.h"
#include "io/gzip_output.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

const char ETHANOL_MOLFILE[] = "ethanol\n"
                               "  test\n"
                               "\n"
                               "  3  2  0  0  0  0  0  0  0  0999 V2000\n"
                               "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                               "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                               "    2.5981    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
                               "  1  2  1  0  0  0  0\n"
                               "  2  3  1  0  0  0  0\n"
                               "M  END\n";

const char METHANE_MOLFILE[] = "methane\n"
                               "  test\n"
                               "\n"
                               "  1  0  0  0  0  0  0  0  0  0999 V2000\n"
                               "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                               "M  END\n";

// An X atom: a pseudo-atom only when the option says so.
const char X_MOLFILE[] = "x\n"
                         "  test\n"
                         "\n"
                         "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
                         "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                         "    1.2990    0.7500    0.0000 X   0  0  0  0  0  0  0  0  0  0  0  0\n"
                         "  1  2  1  0  0  0  0\n"
                         "M  END\n";

const char CML_ETHANOL[] = "<?xml version=\"1.0\"?>\n"
                           "<cml>\n"
                           " <molecule><atomArray><atom id=\"a1\" elementType=\"C\"/><atom id=\"a2\" elementType=\"C\"/>"
                           "<atom id=\"a3\" elementType=\"O\"/></atomArray>"
                           "<bondArray><bond atomRefs2=\"a1 a2\" order=\"1\"/><bond atomRefs2=\"a2 a3\" order=\"1\"/>"
                           "</bondArray></molecule>\n"
                           "</cml>\n";

std::string bytes(const Array<char>& a)
{
    return std::string(a.ptr(), a.size());
}

std::string gzip(const std::string& data, int level = 6)
{
    Array<char> packed;
    {
        ArrayOutput target(packed);
        GZipOutput out(target, level);
        out.write(data.data(), (int)data.size());
    }
    return bytes(packed);
}

// The same gzip stream with a header comment holding a line break (flag
// FCOMMENT, after the fixed 10-byte header), so that the bytes are never one
// line, whatever the compressed bytes happen to be.
std::string withLineBreak(const std::string& gz)
{
    std::string out = gz;
    out[3] = (char)(out[3] | 0x10);
    out.insert(10, std::string("x\n", 3));
    return out;
}

// Gzip bytes known to hold no line break; checked, not assumed (stored
// blocks of level 0 do not depend on the zlib version).
std::string withoutLineBreak(const std::string& gz)
{
    EXPECT_EQ(std::string::npos, gz.find_first_of("\r\n"));
    return gz;
}

std::string gzipTimes(std::string data, int times)
{
    for (int i = 0; i < times; i++)
        data = gzip(data);
    return data;
}

std::string canonical(Molecule& mol)
{
    Array<char> out;
    ArrayOutput output(out);
    CanonicalSmilesSaver saver(output);
    saver.saveMolecule(mol);
    return bytes(out);
}

std::string canonicalOf(const char* smiles)
{
    BufferScanner scanner(smiles);
    SmilesLoader loader(scanner);
    Molecule mol;
    loader.loadMolecule(mol);
    return canonical(mol);
}

// Loads the bytes as a plain molecule and returns its canonical SMILES.
std::string loadPlain(const std::string& data)
{
    BufferScanner scanner(data.data(), (int)data.size());
    MoleculeAutoLoader loader(scanner);
    Molecule mol;
    loader.loadMolecule(mol);
    return canonical(mol);
}

std::string plainError(const std::string& data)
{
    try
    {
        loadPlain(data);
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "(no error)";
}

std::string queryError(const std::string& data)
{
    BufferScanner scanner(data.data(), (int)data.size());
    MoleculeAutoLoader loader(scanner);
    QueryMolecule mol;
    try
    {
        loader.loadQueryMolecule(mol);
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "(no error)";
}

// One MDLCT block: every line as its length byte and its characters.
std::string mdlct(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
    {
        out.push_back((char)line.size());
        out += line;
    }
    return out;
}

std::vector<std::string> linesOf(const char* text)
{
    std::vector<std::string> lines;
    std::string line;
    for (const char* p = text; *p != 0; p++)
    {
        if (*p == '\n')
        {
            lines.push_back(line);
            line.clear();
        }
        else
            line.push_back(*p);
    }
    return lines;
}

std::string zcmOf(const char* smiles)
{
    BufferScanner scanner(smiles);
    SmilesLoader loader(scanner);
    Molecule mol;
    loader.loadMolecule(mol);
    Array<char> out;
    ArrayOutput output(out);
    ZcmSaver saver(output);
    saver.saveMolecule(mol);
    return bytes(out);
}

} // namespace

TEST(MoleculeAutoLoader, PlainMoleculesReachTheirReaders)
{
    const struct
    {
        const char* name;
        std::string data;
        const char* expected_smiles;
    } cases[] = {
        {"SMILES", "CCO", "CCO"},
        {"SMILES with a line break", "CCO\n", "CCO"},
        {"molfile", ETHANOL_MOLFILE, "CCO"},
        {"gzip SMILES", gzip("CCO"), "CCO"},
        {"gzip molfile", gzip(ETHANOL_MOLFILE), "CCO"},
        {"gzip four times", gzipTimes("CCO", 4), "CCO"},
        {"InChI", "InChI=1S/CH4/h1H4", "C"},
        {"InChI and more words", "InChI=1S/CH4/h1H4 more words", "C"},
        {"InChI and LF", "InChI=1S/CH4/h1H4\n", "C"},
        {"InChI and CR LF", "InChI=1S/CH4/h1H4\r\n", "C"},
        {"Zcm", zcmOf("c1ccccc1O"), "Oc1ccccc1"},
        {"MDLCT", mdlct(linesOf(METHANE_MOLFILE)), "C"},
        {"CML after a declaration and a root", CML_ETHANOL, "CCO"},
        {"CML after blanks", std::string("  \n") + CML_ETHANOL, "CCO"},
        {"gzip CML", gzip(CML_ETHANOL), "CCO"},
        // The name parser builds the Kekule form.
        {"chemical name", "benzene", "C1=CC=CC=C1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string got;
        try
        {
            got = loadPlain(c.data);
        }
        catch (Exception& e)
        {
            got = std::string("error: ") + e.message();
        }
        EXPECT_EQ(canonicalOf(c.expected_smiles), got);
    }
}

TEST(MoleculeAutoLoader, Errors)
{
    std::string gz = gzip("CCO");
    const struct
    {
        const char* name;
        std::string data;
        bool query;
        const char* expected;
    } cases[] = {
        {"InChI query", "InChI=1S/CH4/h1H4", true, "molecule auto loader: InChI input doesn't support query molecules"},
        {"malformed InChI", "InChI=1S/CH7.h14/1D", false, "inchi-wrapper: Tarvic-InChI: malformed InChI: "},
        // No name step for a query.
        {"name as a query", "benzene", true, "molecule auto loader: SMILES loader: unrecognized lowercase symbol: e"},
        // The SMILES message is text, not a format.
        {"percent sign in the SMILES message", "C%%s", false,
         "molecule auto loader: SMILES loader: '%' must be followed by a ring number of two digits, not \"%s\""},
        {"neither SMILES nor a name", "notaname", false, "molecule auto loader: SMILES loader: "},
        // Once "<molecule" is seen, the CML reader's refusal is final.
        {"broken CML", "<cml>\n<molecule><atomArray>\n", false, "CML loader: XML parsing error: "},
        {"broken CML query", "<cml>\n<molecule><atomArray>\n", true, "CML loader: XML parsing error: "},
        {"query features in a plain CML molecule",
         "<molecule><atomArray><atom id=\"a\" elementType=\"C\" mrvQueryProps=\"A:\"/></atomArray></molecule>", false,
         "CML loader: 'query features' are allowed only for queries"},
        {"truncated gzip", gz.substr(0, gz.size() - 10), false, "GZip scanner: end of file in source stream"},
        // A zero byte would end a C string early: the text before it would
        // be read as the whole structure.
        {"InChI with a zero byte", std::string("InChI=1S/CH4/h1H4") + '\0' + "/i1D", false,
         "molecule auto loader: the InChI text holds a zero byte"},
        {"name with a zero byte", std::string("benzene") + '\0' + "x", false, "molecule auto loader: SMILES loader: "},
        {"SMILES label with a zero byte", std::string("C |$Q_e") + '\0' + "$|", false,
         "molecule auto loader: SMILES loader: the label of atom 0 holds a zero byte"},
        {"CML with a zero byte", std::string(CML_ETHANOL).replace(std::string(CML_ETHANOL).find("</cml>"), 1, 1, '\0'),
         false, "CML loader: the XML text holds a zero byte"},
        {"gzip five times", gzipTimes("CCO", 5), false, "molecule auto loader: gzip data nested too deeply"},
        // A molfile in MDLCT form is read as a molfile and nothing else: the
        // molfile reader's error comes out unchanged.
        {"broken MDLCT molfile", mdlct({"x", "", "", "  1  0  0", "M  END"}), false,
         "scanner: readFloatFix(): error parsing"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string got = c.query ? queryError(c.data) : plainError(c.data);
        EXPECT_EQ(0u, got.find(c.expected)) << got;
    }
}

TEST(MoleculeAutoLoader, QueriesSkipGzipAndZcm)
{
    // Gzip is not inflated for a query, but the SD reader inflates by itself.
    {
        std::string data = withLineBreak(gzip(ETHANOL_MOLFILE));
        BufferScanner scanner(data.data(), (int)data.size());
        MoleculeAutoLoader loader(scanner);
        QueryMolecule mol;
        loader.loadQueryMolecule(mol);
        EXPECT_EQ(3, mol.vertexCount());
    }
    // Gzip SMILES of one line as a query goes to the SMILES reader, and of
    // several lines to the SD reader, which inflates a record that is no
    // molfile.
    std::string one_line = withoutLineBreak(gzip("CCO", 0));
    EXPECT_EQ(0u, queryError(one_line).find("molecule auto loader: SMILES loader: ")) << queryError(one_line);
    std::string two_lines = withLineBreak(gzip("CCO"));
    EXPECT_EQ(std::string::npos, queryError(two_lines).find("SMILES")) << queryError(two_lines);
    EXPECT_NE("(no error)", queryError(two_lines));
    // Zcm bytes as a query go on to the later steps and fail there.
    EXPECT_EQ(std::string::npos, queryError(zcmOf("CCO")).find("ZCM")) << queryError(zcmOf("CCO"));
    EXPECT_NE("(no error)", queryError(zcmOf("CCO")));

    // A query in CML keeps its query features.
    {
        BufferScanner scanner(
            "<molecule><atomArray><atom id=\"a\" elementType=\"C\" mrvQueryProps=\"A:\"/></atomArray></molecule>");
        MoleculeAutoLoader loader(scanner);
        QueryMolecule mol;
        loader.loadQueryMolecule(mol);
        ASSERT_EQ(1, mol.vertexCount());
        // Any atom but hydrogen.
        EXPECT_TRUE(mol.possibleAtomNumber(0, 8));
        EXPECT_FALSE(mol.possibleAtomNumber(0, 1));
    }
    {
        BufferScanner scanner("[#6]~[#8]");
        MoleculeAutoLoader loader(scanner);
        QueryMolecule mol;
        loader.loadQueryMolecule(mol);
        EXPECT_EQ(2, mol.vertexCount());
    }
}

TEST(MoleculeAutoLoader, SdRecordProperties)
{
    std::string record1 = std::string(ETHANOL_MOLFILE) + "> <NAME>\nethanol\n\n> <ID>\n7\n\n$$$$\n";
    std::string record2 = std::string(METHANE_MOLFILE) + "> <NAME>\nmethane\n\n$$$$\n";
    std::string data = record1 + record2 + record2;

    BufferScanner scanner(data.data(), (int)data.size());
    MoleculeAutoLoader loader(scanner);
    Molecule mol;
    loader.loadMolecule(mol);
    EXPECT_EQ(canonicalOf("CCO"), canonical(mol));
    std::vector<std::string> names;
    for (auto i : loader.properties.elements())
        names.push_back(std::string(loader.properties.key(i)) + "=" + loader.properties.value(i));
    EXPECT_EQ((std::vector<std::string>{"NAME=ethanol", "ID=7"}), names);
    // The scanner stands after the first record.
    EXPECT_EQ((long long)record1.size(), scanner.tell());

    // The next load starts from an empty map.
    BufferScanner smiles("CC");
    MoleculeAutoLoader second(smiles);
    second.loadMolecule(mol);
    EXPECT_FALSE(second.properties.elements().begin() != second.properties.elements().end());

    // A molfile is a record without data items.
    BufferScanner molfile(ETHANOL_MOLFILE);
    MoleculeAutoLoader third(molfile);
    third.loadMolecule(mol);
    EXPECT_FALSE(third.properties.elements().begin() != third.properties.elements().end());
}

TEST(MoleculeAutoLoader, TryMdlctKeepsThePosition)
{
    const std::vector<std::string> methane = linesOf(METHANE_MOLFILE);
    std::vector<std::string> continued = methane;
    continued.push_back("$END CTAB");
    continued.push_back("$MOL");
    continued.insert(continued.end(), methane.begin(), methane.end());
    std::vector<std::string> trailing = methane;
    trailing.push_back("other line");

    std::string joined_methane;
    for (const std::string& line : methane)
        joined_methane += line + "\n";

    const struct
    {
        const char* name;
        std::string data;
        bool expected;
        std::string expected_text;
    } cases[] = {
        {"methane", mdlct(methane), true, joined_methane},
        {"continued after M  END", mdlct(continued), true,
         joined_methane + "$END CTAB\n$MOL\n" + joined_methane},
        {"another line ends the block", mdlct(trailing), true, joined_methane},
        {"$END MOL ends it too", mdlct({"a", "$END MOL"}), true, "a\n$END MOL\n"},
        {"no end line", mdlct({"a", "b"}), false, ""},
        {"length byte 91", std::string(1, (char)91) + "abc", false, ""},
        {"length past the end", std::string(1, (char)20) + "abc", false, ""},
        {"SMILES text", "CCO", false, ""},
        {"empty", "", false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Detection may start inside a larger buffer.
        std::string data = "xy" + c.data;
        BufferScanner scanner(data.data(), (int)data.size());
        scanner.seek(2, SEEK_SET);
        Array<char> out;
        EXPECT_EQ(c.expected, MoleculeAutoLoader::tryMDLCT(scanner, out));
        EXPECT_EQ(2, scanner.tell());
        if (c.expected)
        {
            EXPECT_EQ(c.expected_text, bytes(out));
        }
    }
}

TEST(MoleculeAutoLoader, OptionsReachTheReaders)
{
    // treat_x_as_pseudoatom reaches the molfile reader, also inside gzip.
    for (bool gz : {false, true})
    {
        SCOPED_TRACE(gz);
        std::string data = gz ? gzip(X_MOLFILE) : std::string(X_MOLFILE);
        for (bool pseudo : {false, true})
        {
            BufferScanner scanner(data.data(), (int)data.size());
            MoleculeAutoLoader loader(scanner);
            loader.treat_x_as_pseudoatom = pseudo;
            Molecule mol;
            try
            {
                loader.loadMolecule(mol);
                EXPECT_EQ(pseudo, mol.isPseudoAtom(1));
            }
            catch (Exception& e)
            {
                // Without the option the reader may refuse X in a molecule.
                EXPECT_FALSE(pseudo) << e.message();
            }
        }
    }

    // The SMILES switches: each text fails without its switch and loads
    // with it.
    const struct
    {
        const char* smiles;
        bool MoleculeAutoLoader::*option;
    } smiles_cases[] = {
        {"C=1CCCC-1", &MoleculeAutoLoader::ignore_closing_bond_direction_mismatch},
        {"C=C |c:0|", &MoleculeAutoLoader::ignore_cistrans_errors},
    };
    for (const auto& c : smiles_cases)
    {
        SCOPED_TRACE(c.smiles);
        for (bool on : {false, true})
        {
            BufferScanner scanner(c.smiles);
            MoleculeAutoLoader loader(scanner);
            loader.*c.option = on;
            Molecule mol;
            if (on)
            {
                EXPECT_NO_THROW(loader.loadMolecule(mol));
            }
            else
            {
                EXPECT_THROW(loader.loadMolecule(mol), MoleculeAutoLoader::Error);
            }
        }
    }
}

TEST(MoleculeAutoLoader, IgnoreBadValenceAfterEveryLoad)
{
    const struct
    {
        const char* name;
        std::string data;
    } cases[] = {{"SMILES", "C(C)(C)(C)(C)C"}, {"gzip", gzip("C(C)(C)(C)(C)C")}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (bool flag : {false, true})
        {
            BufferScanner scanner(c.data.data(), (int)c.data.size());
            MoleculeAutoLoader loader(scanner);
            loader.ignore_bad_valence = flag;
            Molecule mol;
            loader.loadMolecule(mol);
            EXPECT_EQ(flag, mol.getIgnoreBadValenceFlag());
        }
    }
}

TEST(MoleculeAutoLoader, SingleLinePositioning)
{
    // "<b>" with no "<molecule" goes on to the SMILES reader from where the
    // CML test began; a SMILES reader error shows it got the whole text.
    EXPECT_EQ(0u, plainError("<b>").find("molecule auto loader: SMILES loader: ")) << plainError("<b>");
    // The prefix without its equals sign is not InChI.
    EXPECT_EQ(0u, plainError("InChI").find("molecule auto loader: SMILES loader: ")) << plainError("InChI");
    // Options of the owned constructors are false as for the scanner one.
    Array<char> text;
    text.readString("CC", false);
    MoleculeAutoLoader from_array(text);
    MoleculeAutoLoader from_string("CC");
    for (MoleculeAutoLoader* loader : {&from_array, &from_string})
    {
        EXPECT_FALSE(loader->ignore_bad_valence || loader->treat_x_as_pseudoatom || loader->skip_3d_chirality ||
                     loader->force_chiral_flag || loader->ignore_cistrans_errors ||
                     loader->ignore_closing_bond_direction_mismatch || loader->ignore_noncritical_query_features);
        Molecule mol;
        loader->loadMolecule(mol);
        EXPECT_EQ(2, mol.vertexCount());
    }
}

TEST(MoleculeAutoLoader, ReadAllDataToString)
{
    const struct
    {
        std::string data;
        std::string expected;
    } cases[] = {{"CCO", "CCO"}, {gzip("CCO\nCC"), "CCO\nCC"}, {"", ""}, {"C", "C"}};
    for (const auto& c : cases)
    {
        BufferScanner scanner(c.data.data(), (int)c.data.size());
        Array<char> out;
        MoleculeAutoLoader::readAllDataToString(scanner, out);
        EXPECT_EQ(c.expected + std::string(1, '\0'), bytes(out));
    }
}
