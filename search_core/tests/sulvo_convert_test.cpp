// Molecule conversion and check calls of the core.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/molfile_loader.h"
#include "formats/zcm_loader.h"
#include "interchange/tests/rdkit_smiles.h"
#include "io/output.h"
#include "io/scanner.h"
#include "layout/tests/stereo_drawing_cases.h"
#include "molecule/molecule.h"
#include "search_core/sulvo_convert_c.h"
#include "search_core/tests/convert_fixture.h"

using namespace tarvic;

namespace
{

const std::string KEKULE_BENZENE = "\n  program\n\n  6  6  0  0  0  0  0  0  0  0999 V2000\n"
                                   "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                   "    0.0000    1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                   "   -1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                   "   -1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                   "    0.0000   -1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                   "    1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                   "  1  2  2  0\n  2  3  1  0\n  3  4  2  0\n  4  5  1  0\n  5  6  2  0\n  6  1  1  0\n"
                                   "M  END\n";

std::string smiles(const std::string& input, int canonical)
{
    return text(sulvoSMILES(input.data(), (int)input.size(), canonical));
}

// A chain of that many carbons with a methyl on its third atom: nothing in
// it is symmetric.
std::string branchedChain(int atoms)
{
    std::string chain = "CCC(C)";
    for (int i = 3; i < atoms; i++)
        chain += "C";
    return chain;
}

// The fourth line of a molfile.
std::string countsLine(const std::string& molfile)
{
    size_t start = 0;
    for (int i = 0; i < 3 && start != std::string::npos; i++)
        start = molfile.find('\n', start) + 1;
    return molfile.substr(start, molfile.find('\n', start) - start);
}

std::string inchiKey(const std::string& input)
{
    int length = 0;
    std::string inchi = text(sulvoInChI(input.data(), (int)input.size(), "", &length));
    return text(sulvoInChIKey(inchi.c_str()));
}

} // namespace

TEST(SulvoConvert, SmilesKeepsKekuleFormOrWritesCanonicalAromatic)
{
    ConfiguredSession session;
    EXPECT_EQ("C1C=CC=CC=1", smiles(KEKULE_BENZENE, 0));
    EXPECT_EQ("c1ccccc1", smiles(KEKULE_BENZENE, 1));
    EXPECT_EQ(smiles("OCC", 1), smiles("C(O)C", 1));
    unsigned long long timed = vorzoProfilingGetCount("smiles", 1);
    EXPECT_EQ("CCO", smiles("CCO", 0));
    EXPECT_EQ(timed + 1, vorzoProfilingGetCount("smiles", 1));
}

TEST(SulvoConvert, OneCanonicalTextPerStructure)
{
    ConfiguredSession session;
    struct Case
    {
        const char* input;
        const char* other_spelling;
        const char* canonical;
    };
    const Case cases[] = {
        // Rings the aromaticity model does not take as aromatic.
        {"O=c1cccc[nH]1", "O=C1C=CC=CN1", "O=C1C=CC=CN1"},
        {"N=c1[nH]ccs1", "N=C1NC=CS1", "N=C1NC=CS1"},
        {"O=s1(=O)ccc2ccccc21", "O=S1(=O)C=CC2=CC=CC=C21", "O=S1(=O)C=Cc2ccccc12"},
        {"s1(nc(c2c1cccc2)N)(=O)=O", "NC1=NS(=O)(=O)C2=CC=CC=C12", "NC1=NS(=O)(=O)c2ccccc21"},
        {"O=c1c(=C)sc2ncnn12", "O=C1C(=C)SC2=NC=NN12", "C=C1Sc2[n]c[n][n]2C1=O"},
        // Aromatic rings stay aromatic, whatever their hydrogens' spelling.
        {"c1nncc2nccnc12", "C1=NN=CC2=NC=CN=C12", "c1[n][n]cc2[n]cc[n]c21"},
        {"c1ccc2[nH]ccc2c1", "C1=CC=C2NC=CC2=C1", "c1cccc2[nH]ccc21"},
        // Fused small rings whose two Kekule forms the model takes
        // differently keep the bonds as written, whatever form the atom
        // order would pick.
        {"CCNCCn1c2nnc12", "c12nnc1n2CCNCC", "CCNCC[n]1c2[n][n]c12"},
        // So does benzocyclobutadiene, whose six-ring is benzene in some
        // forms and not in the other: alone, beside another ring system
        // and fused into a larger one, each in the atom orders that picked
        // the form in which the model takes the six-ring alone as aromatic.
        {"c12c(cc1)cccc2", "c1cccc2c1cc2", "c1cc2ccccc21"},
        {"c12c(cc1)cccc2.O=c1ccc2ccccc2o1", "c1cccc2c1cc2.O=c1ccc2ccccc2o1", "O=C1C=Cc2ccccc2O1.c1cc2ccccc21"},
        {"c1c2c(c1)cc1c(cccc1)c2", "c12c(cc3ccccc3c1)cc2", "c1c2ccc2cc2ccccc21"},
        // The isotope of a star atom is no part of the text, nor of the
        // order: the text reads back to itself.
        {"[*1]C**", "**C* |$A;A;;A$|", "*C** |$A;;A;A$|"},
        // An aromatic carbon whose count cannot be computed gets the count
        // a reader gives a plain "c".
        {"C1C(O):2cc21", "Oc12Cc:1C2", "O[c]12Cc:1C2"},
        // Aromatic atoms without the hydrogens their drawing implies keep
        // their counts; a carbon or a nitrogen cation short of one is the
        // radical that its Kekule spelling is.
        {"c1cc[c]cc1", "C1=CC=[C]C=C1", "c1cccc[c]1 |^1:5|"},
        {"[c]1ccc2ccccc2c1", "c1ccc2c[c]ccc2c1", "c1[c]ccc2ccccc21 |^1:1|"},
        {"c1cc[n+]cc1", "C1=CC=[N+]C=C1", "c1cccc[n+]1 |^1:5|"},
        {"N=c1n[n+][nH][nH]1", "N=C1N=[N+]NN1", "N=C1NN[N+]=N1 |^1:4|"},
        {"c1cc[n]c1", "[n]1cccc1", "c1ccc[n]1"},
        {"c1cc[c-]c1", "[c-]1cccc1", "[c-]1cccc1"},
        // Rings the model takes as aromatic with an atom that a reader does
        // not take back aromatic (the element's rule gives an aromatic
        // boron, silicon or iodine without a substituent, or a selenium of
        // three aromatic bonds, no valence) keep a Kekule form.
        {"C1=CC=CC=B1", "C1=CC=CB=C1", "B1C=CC=CC=1"},
        {"C1=CB=CN=C1", "B1=CN=CC=C1", "B1C=NC=CC=1"},
        {"C1=CB=CS1", "B1=CSC=C1", "B1C=CSC=1"},
        {"C1=CC=C[Se]2=NSN=C12", "N1=[Se]2C=CC=CC2=NS1", "C1=CC=C[Se]2=NSN=C21"},
        {"C1=CC=CC=[Si]1", "[Si]1=CC=CC=C1", "C1=CC=CC=[Si]1 |^1:5|"},
        {"C1=CC=IC=C1", "I1=CC=CC=C1", "C1=CC=CC=I1"},
        {"C1=INC=N1", "N1C=NC=I1", "C1NI=CN=1"},
        // The aromatic group of such an atom is written Kekule as a whole.
        {"c1ccc2c(c1)[I+]c1ccccc1-2", "C1=CC=C2C(=C1)[I+]C1=CC=CC=C12", "C1=CC=CC2[I+]C3C=CC=CC=3C=21"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(c.canonical, smiles(c.input, 1));
        EXPECT_EQ(c.canonical, smiles(c.other_spelling, 1));
        EXPECT_EQ(c.canonical, smiles(c.canonical, 1));
    }
}

// Written aromatic bonds at an atom whose valence no rule gives have no
// reading: canonical SMILES refuses them with the structure check's own
// message, where its text would read back as another structure. The plain
// SMILES writes the bonds as given.
TEST(SulvoConvert, CanonicalTextRefusesAromaticBondsWithoutAReading)
{
    ConfiguredSession session;
    for (const char* input : {"s1=cc=c1", "[se]1=cc=c1"})
    {
        SCOPED_TRACE(input);
        std::string problem = text(sulvoCheckMolecule(input, (int)strlen(input)));
        EXPECT_NE(std::string::npos, problem.find("can not calculate valence of S")) << problem;
        EXPECT_EQ(nullptr, sulvoSMILES(input, (int)strlen(input), 1));
        EXPECT_EQ(problem, coreError());
        EXPECT_NE("", smiles(input, 0));
    }
    EXPECT_EQ("C1=CC=S1", smiles("C1=CC=S1", 1));
}

TEST(SulvoConvert, MolfileOfSmiles)
{
    ConfiguredSession session;
    std::string molfile = text(sulvoMolfile("CCO", 3));
    BufferScanner scanner(molfile.c_str());
    Molecule mol;
    MolfileLoader(scanner).loadMolecule(mol);
    EXPECT_EQ(3, mol.vertexCount());
    EXPECT_EQ(8, mol.getAtomNumber(2));
}

// Each structure read back from the molfile conversion is the structure
// written: stereo, hydrogen counts and bonds survive, and nothing is added.
TEST(SulvoConvert, MolfilesReadBackAsTheStructureWritten)
{
    ConfiguredSession session;
    // A zero-order bond: V3000 bond type 9.
    const std::string coordination = "\n  program\n\n  0  0  0  0  0  0  0  0  0  0999 V3000\n"
                                     "M  V30 BEGIN CTAB\nM  V30 COUNTS 2 1 0 0 0\nM  V30 BEGIN ATOM\n"
                                     "M  V30 1 Fe 0 0 0 0\nM  V30 2 C 1.5 0 0 0\nM  V30 END ATOM\n"
                                     "M  V30 BEGIN BOND\nM  V30 1 9 1 2\nM  V30 END BOND\n"
                                     "M  V30 END CTAB\nM  END\n";
    struct Case
    {
        std::string input;
        const char* dialect; // of the counts line
    };
    const Case cases[] = {
        // Stereocentres and double bonds without coordinates: laid out so
        // that wedges and the drawing carry them.
        {"C[C@@H](O)CC", "V2000"},
        {"C/C=C/C", "V2000"},
        // A stereocentre draws the molecule; the oxime's undefined double
        // bond stays undefined.
        {"C[C@@H](O)C=NO", "V2000"},
        // Stereo groups of two kinds need V3000, which the reader takes.
        {"C[C@@H](O)[C@@H](C)N |&1:1,o2:3|", "V3000"},
        {"C[C@@H](O)[C@@H](C)c1cc[nH]c1 |&1:1,o2:3|", "V3000"},
        // Hydrogen counts the element's default valence would not give.
        {"F[P](F)(F)(F)(F)F", "V2000"},
        {"F[Si](F)(F)(F)(F)F", "V2000"},
        {"c1cc[nH]c1", "V2000"},
        {"CC=NO", "V2000"},
        {coordination, "V3000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        std::string molfile = text(sulvoMolfile(c.input.data(), (int)c.input.size()));
        ASSERT_FALSE(molfile.empty()) << coreError();
        EXPECT_NE(std::string::npos, countsLine(molfile).find(c.dialect)) << molfile;
        EXPECT_EQ(smiles(c.input, 1), smiles(molfile, 1)) << molfile;
    }
}

// Trans double bonds of rings of 8 to 30 atoms, a polyene macrolide and a
// bridgehead with two ring bonds in one line: the molfile and the
// standardizer's molfile read back as the structure.
TEST(SulvoConvert, MolfilesKeepRingTransBondsAndBridgeheads)
{
    ConfiguredSession session;
    for (const std::string& input : layout_test::stereoDrawingCases())
    {
        SCOPED_TRACE(input);
        std::string expected = smiles(input, 1);
        std::string molfile = text(sulvoMolfile(input.data(), (int)input.size()));
        ASSERT_NE("<null>", molfile) << coreError();
        EXPECT_EQ(expected, smiles(molfile, 1));
        std::string standardized = text(sulvoStandardize(input.data(), (int)input.size(), ""));
        ASSERT_NE("<null>", standardized) << coreError();
        EXPECT_EQ(expected, smiles(standardized, 1));
    }
}

// Another toolkit reads the same molfiles as the same stereoisomers: the
// InChIKey of RDKit's reading is the input's.
TEST(SulvoConvert, RdkitReadsTheMolfilesAsTheSameIsomers)
{
    ConfiguredSession session;
    std::vector<std::string> inputs = layout_test::stereoDrawingCases();
    std::vector<std::string> molfiles;
    for (const std::string& input : inputs)
        molfiles.push_back(text(sulvoMolfile(input.data(), (int)input.size())));
    if (!rdkit_test::available())
        GTEST_SKIP() << "python3-rdkit is not installed";
    std::vector<std::string> read = rdkit_test::ofMolfiles(molfiles);
    ASSERT_EQ(molfiles.size(), read.size()) << "RDKit could not be run on the molfiles";
    for (size_t i = 0; i < inputs.size() && i < read.size(); i++)
    {
        SCOPED_TRACE(inputs[i]);
        ASSERT_NE("", read[i]) << molfiles[i];
        EXPECT_EQ(inchiKey(inputs[i]), inchiKey(read[i])) << read[i] << "\n" << molfiles[i];
    }
}

// The V3000 COUNTS line counts the S-groups written, the hydrogen-count
// groups of aromatic atoms among them; a structure without stereo is not
// drawn, one with stereo marks the double bonds it does not define.
TEST(SulvoConvert, MolfileCountsAndMarks)
{
    ConfiguredSession session;
    const std::string pyrrole = "C[C@@H](O)[C@@H](C)c1cc[nH]c1 |&1:1,o2:3|";
    std::string v3000 = text(sulvoMolfile(pyrrole.data(), (int)pyrrole.size()));
    EXPECT_NE(std::string::npos, v3000.find("M  V30 COUNTS 10 10 1 0 0")) << v3000;

    std::string plain = text(sulvoMolfile("CC=NO", 5));
    EXPECT_NE(std::string::npos, plain.find("    0.0000    0.0000    0.0000 N")) << plain;
    EXPECT_NE(std::string::npos, plain.find("  2  3  2  0")) << plain;

    std::string drawn = text(sulvoMolfile("C[C@@H](O)C=NO", 14));
    EXPECT_NE(std::string::npos, drawn.find("  4  5  2  3")) << drawn;
    EXPECT_EQ(std::string::npos, drawn.find("    0.0000    0.0000    0.0000 N")) << drawn;
}

TEST(SulvoConvert, CmlReadsBack)
{
    ConfiguredSession session;
    std::string cml = text(sulvoCML("c1ccccc1O", 9));
    EXPECT_NE(std::string::npos, cml.find("<molecule")) << cml;
    // The format-detecting loader takes the CML back.
    EXPECT_EQ(smiles("c1ccccc1O", 1), smiles(cml, 1));
}

TEST(SulvoConvert, ZcmWithAndWithoutCoordinates)
{
    ConfiguredSession session;
    int length = -1;
    EXPECT_EQ(nullptr, sulvoZCM("CCO", 3, 1, &length));
    EXPECT_EQ("core: molecule has no XYZ", coreError());

    for (int with_xyz : {0, 1})
    {
        SCOPED_TRACE(with_xyz);
        const std::string& input = with_xyz ? KEKULE_BENZENE : std::string("c1ccccc1");
        const char* zcm = sulvoZCM(input.data(), (int)input.size(), with_xyz, &length);
        ASSERT_NE(nullptr, zcm) << coreError();
        ASSERT_GT(length, 0);
        BufferScanner scanner(zcm, length);
        Molecule mol;
        ZcmLoader(scanner).loadMolecule(mol);
        EXPECT_EQ(6, mol.vertexCount());
        EXPECT_EQ(with_xyz != 0, mol.has_xyz);
    }
}

TEST(SulvoConvert, FingerprintTypes)
{
    {
        ScopedCoreSession unconfigured;
        vorzoSetConfigInt("treat-x-as-pseudoatom", 0);
        vorzoSetConfigInt("ignore-closing-bond-direction-mismatch", 0);
        int length = 0;
        EXPECT_EQ(nullptr, sulvoFingerprint("CCO", 3, "full", &length));
        EXPECT_EQ("core: Fingerprint settings not ready", coreError());
        // Refused before the structure is read.
        EXPECT_EQ(nullptr, sulvoFingerprint("C1CC", 4, "full", &length));
        EXPECT_EQ("core: Fingerprint settings not ready", coreError());
    }

    ConfiguredSession session;
    int full_length = 0;
    const char* full = sulvoFingerprint("c1ccccc1O", 9, "full", &full_length);
    ASSERT_NE(nullptr, full) << coreError();
    EXPECT_EQ(467, full_length);
    std::string full_bytes(full, full_length);

    const char* const types[] = {"sim", "", "SUB", "sub-res", "sub-tau", nullptr};
    for (const char* type : types)
    {
        SCOPED_TRACE(type == nullptr ? "null" : type);
        int length = 0;
        const char* fp = sulvoFingerprint("c1ccccc1O", 9, type, &length);
        ASSERT_NE(nullptr, fp) << coreError();
        EXPECT_EQ(467, length);
        // Each type computes a part of the full fingerprint.
        std::string part(fp, length);
        EXPECT_NE(std::string(467, '\0'), part);
        for (int i = 0; i < length; i++)
            EXPECT_EQ(0, part[i] & ~full_bytes[i]) << "byte " << i;
    }

    int length = 0;
    EXPECT_EQ(nullptr, sulvoFingerprint("CCO", 3, "foo", &length));
    EXPECT_EQ("fingerprint builder: unknown molecule fingerprint type: foo", coreError());
}

// The fingerprint is that of the structure as the searches prepare it: an
// aromatic and a Kekule spelling get one fingerprint of every type, and a
// structure that cannot be aromatized fails as an unreadable one does.
TEST(SulvoConvert, OneFingerprintWhateverTheSpelling)
{
    ConfiguredSession session;
    const char* const pairs[][2] = {
        {"c1ccccc1", "C1=CC=CC=C1"},
        {"O=c1ccc2ccccc2o1", "O=C1C=CC2=CC=CC=C2O1"},
        {"O=c1nc2ccccc2c[nH]1", "O=C1NC=C2C=CC=CC2=N1"},
    };
    for (const auto& pair : pairs)
        for (const char* type : {"sim", "sub", "sub-res", "sub-tau", "full"})
        {
            SCOPED_TRACE(std::string(pair[0]) + " " + type);
            int length = 0;
            const char* fp = sulvoFingerprint(pair[0], (int)strlen(pair[0]), type, &length);
            ASSERT_NE(nullptr, fp) << coreError();
            std::string aromatic(fp, length);
            fp = sulvoFingerprint(pair[1], (int)strlen(pair[1]), type, &length);
            ASSERT_NE(nullptr, fp) << coreError();
            EXPECT_EQ(aromatic, std::string(fp, length));
        }

    int length = 0;
    EXPECT_EQ(nullptr, sulvoFingerprint("c1cc[o](C)cc1", 13, "full", &length));
    EXPECT_EQ("Dearomatization groups: atom_aromatic_connectivity < 0 on O having 3 drawn bonds, charge 0, and 0 radical "
              "electrons",
              coreError());
}

TEST(SulvoConvert, InchiAndKey)
{
    ConfiguredSession session;
    int length = 0;
    const char* inchi = sulvoInChI("CCO", 3, "", &length);
    ASSERT_NE(nullptr, inchi) << coreError();
    std::string ethanol = "InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3";
    EXPECT_EQ(ethanol, inchi);
    EXPECT_EQ((int)ethanol.size() + 1, length);
    EXPECT_EQ("InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3", text(sulvoInChI("OCC", 3, nullptr, &length)));

    EXPECT_EQ("LFQSCWFLJHTTHZ-UHFFFAOYSA-N", text(sulvoInChIKey(ethanol.c_str())));
    // The key needs no context and no loader flags.
    ScopedCoreSession bare(false);
    EXPECT_EQ("LFQSCWFLJHTTHZ-UHFFFAOYSA-N", text(sulvoInChIKey(ethanol.c_str())));
    EXPECT_EQ(nullptr, sulvoInChIKey("not an inchi"));
    EXPECT_NE("", coreError());
}

TEST(SulvoConvert, StandardizeAppliesLoaderSettingsWithoutTheCheck)
{
    {
        ConfiguredSession session;
        std::string molfile = text(sulvoStandardize("CCO.O", 5, "keep-largest-fragment"));
        BufferScanner scanner(molfile.c_str());
        Molecule mol;
        MolfileLoader(scanner).loadMolecule(mol);
        EXPECT_EQ(3, mol.vertexCount());
    }
    {
        // Only the stereo flags unset: the settings check would pass, the
        // loader settings fail naming the flag.
        ScopedCoreSession session;
        vorzoSetConfigInt("treat-x-as-pseudoatom", 0);
        vorzoSetConfigInt("ignore-closing-bond-direction-mismatch", 0);
        EXPECT_EQ(nullptr, sulvoStandardize("CCO", 3, ""));
        EXPECT_EQ("Nullable: \"ignore-stereocenter-errors\" variable was not set", coreError());
    }
}

TEST(SulvoConvert, SettingsCheckComesFirst)
{
    struct Case
    {
        bool context;
        bool treat_x;
        const char* message;
    };
    const Case cases[] = {
        {false, false, "core: context not set"},
        {true, false, "core: treat_x_as_pseudoatom option not set"},
        {true, true, "core: ignore_closing_bond_direction_mismatch option not set"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        ScopedCoreSession session(c.context);
        if (c.treat_x)
            vorzoSetConfigInt("treat-x-as-pseudoatom", 1);
        int length = 0;
        EXPECT_EQ(nullptr, sulvoSMILES("CCO", 3, 0));
        EXPECT_EQ(c.message, coreError());
        EXPECT_EQ(nullptr, sulvoMolfile("CCO", 3));
        EXPECT_EQ(c.message, coreError());
        EXPECT_EQ(nullptr, sulvoCML("CCO", 3));
        EXPECT_EQ(c.message, coreError());
        EXPECT_EQ(nullptr, sulvoZCM("CCO", 3, 0, &length));
        EXPECT_EQ(c.message, coreError());
        EXPECT_EQ(nullptr, sulvoInChI("CCO", 3, "", &length));
        EXPECT_EQ(c.message, coreError());
        EXPECT_EQ(nullptr, sulvoCheckMolecule("CCO", 3));
        EXPECT_EQ(c.message, coreError());
    }
}

TEST(SulvoConvert, UnreadableStructureFailsThroughTheFrame)
{
    ConfiguredSession session;
    EXPECT_EQ(nullptr, sulvoSMILES("C1CC", 4, 0));
    EXPECT_NE(std::string::npos, coreError().find("SMILES loader"));
    // Only length bytes are read: the tail would not parse.
    EXPECT_EQ("CC", text(sulvoSMILES("CC(((", 2, 0)));
    EXPECT_EQ(nullptr, sulvoSMILES("CC(((", 5, 0));
    EXPECT_EQ("molecule auto loader: SMILES loader: branch not closed", coreError());
    EXPECT_EQ(nullptr, sulvoMolfile(nullptr, 5));
    EXPECT_EQ("core: structure data is null", coreError());
}

TEST(SulvoCheck, ProblemTexts)
{
    ConfiguredSession session;
    // A problem is the result, never a failure of the call.
    HandlerCalls handler;
    struct Case
    {
        const char* input;
        const char* result;
    };
    const Case cases[] = {
        {"CCO", "<null>"},
        {"C(C)(C)(C)(C)C", "element: bad valence on C having 5 drawn bonds, charge 0, and 0 radical electrons"},
        {"C1CC", "molecule auto loader: SMILES loader: cycle 1 not closed"},
        // Ambiguous aromatic hydrogens are the structure's fault.
        {"c1ncnc1", "non-unique dearomatization: Dearomatization is not unique. Cannot restore hydrogens."},
        // Unwritten hydrogens are the fewest the rings need: none here.
        {"c1nncc2nccnc12", "<null>"},
        {"c1cc2nnnn2nc1", "<null>"},
        {"n1nccc2c1ccc3nonc32", "<null>"},
        {"O=c1c(=C)sc2ncnn12", "<null>"},
        // A ring sulfone written aromatic.
        {"O=s1(=O)ccc2ccccc21", "<null>"},
        {"s1(nc(c2c1cccc2)N)(=O)=O", "<null>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(c.result, text(sulvoCheckMolecule(c.input, (int)strlen(c.input))));
        EXPECT_EQ("", coreError());
    }
    EXPECT_EQ(0, handler.calls);
}

TEST(SulvoCheck, OtherErrorsAreInternal)
{
    // A flag the loader reads but the settings check does not.
    ScopedCoreSession partial;
    vorzoSetConfigInt("treat-x-as-pseudoatom", 0);
    vorzoSetConfigInt("ignore-closing-bond-direction-mismatch", 0);
    HandlerCalls handler;
    EXPECT_EQ("Nullable: \"ignore-stereocenter-errors\" variable was not set INTERNAL ERROR",
              text(sulvoCheckMolecule("CCO", 3)));
    EXPECT_EQ("", coreError());
    EXPECT_EQ(0, handler.calls);
    // The settings check before the inner handler fails the call itself.
    vorzo_session_id bare = vorzoAllocateSessionID();
    vorzoSetSessionID(bare);
    HandlerCalls bare_handler;
    EXPECT_EQ(nullptr, sulvoCheckMolecule("CCO", 3));
    EXPECT_EQ("core: context not set", coreError());
    EXPECT_EQ(1, bare_handler.calls);
    vorzoSetSessionID(partial.id);
    vorzoReleaseSessionID(bare);
}

TEST(SulvoTimeLimit, ConversionsAndChecksStopAtTheLimit)
{
    ConfiguredSession session;
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 1));

    // Each call runs for minutes without the limit (the canonical numbering
    // of the rings, the hydrogens of the strip); every step of a call runs
    // under the one budget, reading included, so that whichever polls first
    // past it ends the call.
    std::string rings = ringsOfEverySize(12);
    EXPECT_EQ(nullptr, sulvoSMILES(rings.data(), (int)rings.size(), 1));
    EXPECT_NE(std::string::npos, coreError().find("The operation timed out: 1 ms")) << coreError();
    EXPECT_EQ(VORZO_ERROR_STOPPED, vorzoGetErrorKind());

    // A check the limit stops gives no verdict on the molecule: the call
    // fails, as a conversion does.
    std::string strip = fiveRingStrip(24);
    EXPECT_EQ(nullptr, sulvoCheckMolecule(strip.data(), (int)strip.size()));
    EXPECT_NE(std::string::npos, coreError().find("The operation timed out")) << coreError();
    EXPECT_EQ(VORZO_ERROR_STOPPED, vorzoGetErrorKind());

    // The limit ends with the call.
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 0));
    EXPECT_NE("<null>", smiles(rings, 0)) << coreError();
    EXPECT_NE("<null>", smiles(branchedChain(200), 1));
}
