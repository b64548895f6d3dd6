// InchiWrapper: saves against known texts and the library's own command-line
// program, loads, InChIKeys, errors, the limits and the text check in front
// of the library's reader, and concurrent use.
#include "interchange/inchi_wrapper.h"

#include <gtest/gtest.h>

#include <inchi_api.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "formats/molfile_loader.h"
#include "formats/smiles_loader.h"
#include "interchange/inchi_library.h"
#include "io/scanner.h"
#include "molecule/molecule.h"

using namespace tarvic;

// The InChI library itself leaks a small block when it reads some isotopic
// texts ("InChI=1S/CH4/i1D"); what it allocates is freed by its own free
// functions, which the wrapper always calls. The leak checker is told to
// pass over allocations made inside the library.
extern "C" const char* __lsan_default_suppressions()
{
    // The leak checker matches this pattern against the frames of an allocation's stack, so leaks
    // that do not pass through the library are still reported.
    return "leak:libinchi.so\n";
}

namespace
{

void loadSmiles(const char* smiles, Molecule& mol)
{
    BufferScanner scanner(smiles);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

// The wrapper belongs to the caller, so a test can set options before the save and read auxInfo or
// sentOptions from the same object afterwards.
std::string saveInchi(Molecule& mol, InchiWrapper& wrapper)
{
    Array<char> inchi;
    wrapper.saveMoleculeIntoInchi(mol, inchi);
    return inchi.ptr();
}

std::string smilesToInchi(const char* smiles)
{
    Molecule mol;
    loadSmiles(smiles, mol);
    InchiWrapper wrapper;
    return saveInchi(mol, wrapper);
}

// The array holds the 27 characters of the key (14, 10 and 1 with two dashes) and a terminating
// zero, hence 28. EXPECT is used because the fatal ASSERT macros cannot stand in a function that
// returns a value.
std::string inchiKey(const char* inchi)
{
    Array<char> key;
    InchiWrapper::InChIKey(inchi, key);
    EXPECT_EQ(28, key.size());
    EXPECT_EQ(0, key[27]);
    return key.ptr();
}

std::string dataPath(const char* name)
{
    return std::string(INTERCHANGE_TEST_DATA) + "/" + name;
}

// A file that cannot be opened gives an empty string and no error here; the failure then shows up
// in whatever uses the text.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void loadMolfile(const std::string& path, Molecule& mol)
{
    // Kept in a named variable because the scanner is given a pointer into it; a temporary would
    // be gone before the loader reads.
    std::string text = readFile(path);
    BufferScanner scanner(text.c_str());
    MolfileLoader loader(scanner);
    loader.loadMolecule(mol);
}

const char* const MOLFILE_FIXTURES[] = {
    "ethanol.mol",       "toluene.mol",        "alanine_wedge.mol",   "alanine_hash.mol",
    "dichloroethene_trans.mol", "dichloroethene_cis.mol", "sodium_acetate.mol", "methane_13c.mol",
    "methyl_radical.mol", "nitromethane_v5.mol", "pyridine_n_oxide.mol",
};

// The reference program's InChI and key of a molfile; false when it cannot
// be run.
bool referenceInchi(const std::string& path, std::string& inchi, std::string& key)
{
    // Messages of the program are dropped, so only its standard output is parsed; the quotes keep
    // a path with blanks in one argument.
    std::string command = "inchi_main '" + path + "' -STDIO -Key -AuxNone 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char line[4096];
    while (fgets(line, sizeof(line), pipe) != nullptr)
    {
        std::string text(line);
        // Strips both LF and CRLF endings; a leftover character would make each comparison with
        // the wrapper's text fail.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // The two prefixes cannot be mixed up, since they differ in the sixth character ('K' and
        // '='). The key is stored without its prefix and the InChI with it, the forms in which the
        // wrapper returns them.
        if (text.compare(0, 9, "InChIKey=") == 0)
            key = text.substr(9);
        else if (text.compare(0, 6, "InChI=") == 0)
            inchi = text;
    }
    // popen succeeds even when the program is missing, because it starts a shell; the shell then
    // exits with an error status, which is caught here. pclose stands first in the condition so
    // that the pipe is closed in each case.
    return pclose(pipe) == 0 && !inchi.empty();
}

// Only the project's Exception is turned into a message; anything else escapes and fails the test.
// A call that does not throw gives "(no error)", which matches no expected text.
std::string errorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "(no error)";
}

} // namespace

TEST(InchiWrapperTest, SavesKnownTexts)
{
    struct Case
    {
        const char* smiles;
        const char* inchi;
    };
    // The two dichloroethenes differ only in one slash, which becomes "+" or "-" in '/b'. Sodium
    // acetate is written as the neutral acid with "/p-1" for the missing proton, while sodium
    // keeps its charge in "/q;+1". For carbon-13 the '/i' layer gives the shift from the usual
    // mass: "1+1" is atom 1, one unit heavier.
    const Case cases[] = {
        {"CCO", "InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3"},
        {"c1ccccc1", "InChI=1S/C6H6/c1-2-4-6-5-3-1/h1-6H"},
        {"Cl/C=C/Cl", "InChI=1S/C2H2Cl2/c3-1-2-4/h1-2H/b2-1+"},
        {"Cl/C=C\\Cl", "InChI=1S/C2H2Cl2/c3-1-2-4/h1-2H/b2-1-"},
        {"C[C@@H](C(=O)O)N", "InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)/t2-/m0/s1"},
        {"[Na+].CC(=O)[O-]", "InChI=1S/C2H4O2.Na/c1-2(3)4;/h1H3,(H,3,4);/q;+1/p-1"},
        {"[13CH4]", "InChI=1S/CH4/h1H4/i1+1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        EXPECT_EQ(c.inchi, smilesToInchi(c.smiles));
    }
    EXPECT_EQ("LFQSCWFLJHTTHZ-UHFFFAOYSA-N", inchiKey("InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3"));
}

TEST(InchiWrapperTest, MolfileFixturesMatchTheReferenceProgram)
{
    for (const char* name : MOLFILE_FIXTURES)
    {
        SCOPED_TRACE(name);
        std::string path = dataPath(name);
        std::string expected_inchi, expected_key;
        // The skip leaves the whole test, not just this fixture, so without the reference program
        // nothing is compared.
        if (!referenceInchi(path, expected_inchi, expected_key))
            GTEST_SKIP() << "inchi_main is not available";
        Molecule mol;
        loadMolfile(path, mol);
        InchiWrapper wrapper;
        std::string inchi = saveInchi(mol, wrapper);
        EXPECT_EQ(expected_inchi, inchi);
        // The key is made from the wrapper's own text, so this checks the key function and the
        // save together against the program.
        EXPECT_EQ(expected_key, inchiKey(inchi.c_str()));
        // Every text the save writes passes the check in front of the reader.
        Array<char> reason;
        EXPECT_TRUE(InchiLibrary::checkText(inchi.c_str(), reason)) << reason.ptr();
    }
}

TEST(InchiWrapperTest, OptionsTurnSlashesIntoDashes)
{
    InchiWrapper wrapper;
    EXPECT_STREQ("-WarnOnEmptyStructure", wrapper.options.ptr());
    // The new options replace the default instead of being added to it, and each slash becomes a
    // dash. clear brings the default back.
    wrapper.setOptions("/A /B");
    EXPECT_STREQ("-A -B", wrapper.options.ptr());
    wrapper.clear();
    EXPECT_STREQ("-WarnOnEmptyStructure", wrapper.options.ptr());
}

TEST(InchiWrapperTest, SaveErrors)
{
    Molecule pseudo;
    // The extension after the SMILES labels the first atom "Lbl", which makes it a pseudoatom; the
    // label has to reappear in the message.
    loadSmiles("*C |$Lbl;$|", pseudo);
    EXPECT_EQ("inchi-wrapper: Molecule with pseudoatom (Lbl) cannot be converted into InChI", errorOf([&] {
                  InchiWrapper wrapper;
                  saveInchi(pseudo, wrapper);
              }));

    Molecule rsite;
    loadSmiles("[*:1]C", rsite);
    // Makes sure that "*:1" was read as an R-site; otherwise the save could be refused for another
    // reason and the message below would mislead.
    ASSERT_TRUE(rsite.isRSite(0));
    EXPECT_EQ("inchi-wrapper: Molecule with RGroups cannot be converted into InChI", errorOf([&] {
                  InchiWrapper wrapper;
                  saveInchi(rsite, wrapper);
              }));

    // An aromatic ring that has no Kekule form reaches the library as it is;
    // the library's refusal carries its message and code.
    Molecule unkekulizable;
    loadSmiles("c1ccc[n]1", unkekulizable);
    EXPECT_EQ("inchi-wrapper: Tarvic-InChI: InChI generation failed: Cannot process aromatic bonds. Code: 2.", errorOf([&] {
                  InchiWrapper wrapper;
                  saveInchi(unkekulizable, wrapper);
              }));

    Molecule ethanol;
    loadSmiles("CCO", ethanol);
    EXPECT_EQ("inchi-wrapper: Tarvic-InChI: Unrecognized option: \"Foo\".", errorOf([&] {
                  InchiWrapper wrapper;
                  wrapper.setOptions("-Foo");
                  saveInchi(ethanol, wrapper);
              }));
    // The refusal of an option has its own class, which callers tell from
    // the refusal of a molecule; other failures are not of it.
    EXPECT_THROW(
        {
            InchiWrapper wrapper;
            wrapper.setOptions("-Foo");
            saveInchi(ethanol, wrapper);
        },
        InchiWrapper::UnknownOptionError);
    // The handler for the option error comes first, so such an exception is reported and does not
    // end in the empty Error handler, which stands for the expected outcome.
    try
    {
        InchiWrapper wrapper;
        saveInchi(unkekulizable, wrapper);
        ADD_FAILURE() << "c1ccc[n]1 was converted";
    }
    catch (InchiWrapper::UnknownOptionError&)
    {
        ADD_FAILURE() << "a refused molecule taken for a refused option";
    }
    catch (InchiWrapper::Error&)
    {
    }
}

TEST(InchiWrapperTest, LoadsHydrogensAndIsotopes)
{
    InchiWrapper wrapper;
    Molecule mol;
    // The molecule and the wrapper are reused for all loads of this test, so the atom counts also
    // show that each load replaces what the molecule held before.
    wrapper.loadMoleculeFromInchi("InChI=1S/CH4/h1H4", mol);
    ASSERT_EQ(1, mol.vertexCount());
    EXPECT_EQ(6, mol.getAtomNumber(0));
    EXPECT_EQ(4, mol.getImplicitH(0));
    EXPECT_TRUE(mol.isImplicitHSet(0));

    // The deuterium becomes an atom of its own, index 1 with isotope 2, joined by bond 0. The
    // carbon therefore has three implicit hydrogens left instead of four.
    wrapper.loadMoleculeFromInchi("InChI=1S/CH4/h1H4/i1D", mol);
    ASSERT_EQ(2, mol.vertexCount());
    EXPECT_EQ(3, mol.getImplicitH(0));
    EXPECT_EQ(1, mol.getAtomNumber(1));
    EXPECT_EQ(2, mol.getAtomIsotope(1));
    EXPECT_EQ(0, mol.findEdgeIndex(0, 1));

    // "1+1" is a shift on atom 1, so the loaded isotope is the mass number 12 + 1 = 13.
    wrapper.loadMoleculeFromInchi("InChI=1S/CH4/h1H4/i1+1", mol);
    EXPECT_EQ(13, mol.getAtomIsotope(0));

    // The acid has four heavy atoms, indexes 0 to 3, so sodium is atom 4. Saving gives the same
    // text back, which shows that the proton removed by "/p-1" was not lost in loading.
    wrapper.loadMoleculeFromInchi("InChI=1S/C2H4O2.Na/c1-2(3)4;/h1H3,(H,3,4);/q;+1/p-1", mol);
    ASSERT_EQ(5, mol.vertexCount());
    EXPECT_EQ(1, mol.getAtomCharge(4));
    EXPECT_EQ("InChI=1S/C2H4O2.Na/c1-2(3)4;/h1H3,(H,3,4);/q;+1/p-1", saveInchi(mol, wrapper));
}

TEST(InchiWrapperTest, LoadsAndSavesStereo)
{
    const char* alanine = "InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)/t2-/m0/s1";
    InchiWrapper wrapper;
    Molecule mol;
    wrapper.loadMoleculeFromInchi(alanine, mol);
    ASSERT_EQ(1, mol.stereocenters.size());
    // The argument is an atom index: InChI atom 2 of "/t2-" is index 1.
    EXPECT_EQ(MoleculeStereocenters::STEREO_ABS, mol.stereocenters.getType(1));
    EXPECT_EQ(alanine, saveInchi(mol, wrapper));

    const char* dichloroethene = "InChI=1S/C2H2Cl2/c3-1-2-4/h1-2H/b2-1-";
    wrapper.loadMoleculeFromInchi(dichloroethene, mol);
    // "b2-1" names InChI atoms 2 and 1, which are indexes 1 and 0. The bond index found here is
    // used again after the next load; that holds because both texts have the same connection
    // layer.
    int bond = mol.findEdgeIndex(0, 1);
    EXPECT_EQ(MoleculeCisTrans::CIS, mol.cis_trans.getParity(bond));
    EXPECT_EQ(dichloroethene, saveInchi(mol, wrapper));
    wrapper.loadMoleculeFromInchi("InChI=1S/C2H2Cl2/c3-1-2-4/h1-2H/b2-1+", mol);
    EXPECT_EQ(MoleculeCisTrans::TRANS, mol.cis_trans.getParity(bond));

    // The stereo flag of the text decides the type of every defined centre.
    struct Case
    {
        const char* inchi;
        int mode;
        int type;
    };
    // The number after "/s" is the mode: 1 is absolute, 2 relative (OR) and 3 racemic (AND). The
    // last row goes back to 1 on the same wrapper, so a mode left over from the row before would
    // be noticed.
    const Case cases[] = {
        {"InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)/t2-/m0/s2", 2, MoleculeStereocenters::STEREO_OR},
        {"InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)/t2-/m0/s3", 3, MoleculeStereocenters::STEREO_AND},
        {"InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)/t2-/m0/s1", 1, MoleculeStereocenters::STEREO_ABS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.inchi);
        wrapper.loadMoleculeFromInchi(c.inchi, mol);
        EXPECT_EQ(c.mode, wrapper.tetrahedralStereoMode);
        ASSERT_EQ(1, mol.stereocenters.size());
        EXPECT_EQ(c.type, mol.stereocenters.getType(1));
    }
}

TEST(InchiWrapperTest, LoadErrors)
{
    struct Case
    {
        const char* inchi;
        const char* prefix;
    };
    // The prefix tells which stage refused: "malformed InChI" comes from the text check, "InChI
    // loading failed" from the library's reader. A trailing newline belongs to the first kind; it
    // is not trimmed.
    const Case cases[] = {
        {"garbage", "inchi-wrapper: Tarvic-InChI: malformed InChI: "},
        {"", "inchi-wrapper: Tarvic-InChI: malformed InChI: "},
        {"InChI=1S/C6H6/c1-2-4-6-5-3-1/h1-6H\n", "inchi-wrapper: Tarvic-InChI: malformed InChI: "},
        // Well formed, but no structure the library can build.
        {"InChI=1S/CH4/h1H99", "inchi-wrapper: Tarvic-InChI: InChI loading failed: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.inchi);
        InchiWrapper wrapper;
        Molecule mol;
        std::string message = errorOf([&] { wrapper.loadMoleculeFromInchi(c.inchi, mol); });
        EXPECT_EQ(0u, message.find(c.prefix)) << message;
        // The wording after the prefix is left open, but there must be some: a bare prefix would
        // mean that the reason was lost.
        EXPECT_GT(message.size(), strlen(c.prefix)) << message;
    }
}

TEST(InchiWrapperTest, LoadsFromAuxInfo)
{
    Molecule mol;
    loadSmiles("C[C@@H](C(=O)O)N", mol);
    InchiWrapper wrapper;
    wrapper.setOptions("");
    std::string inchi = saveInchi(mol, wrapper);
    // A size of 1 is just the terminating zero, so more than that means real auxiliary text.
    ASSERT_GT(wrapper.auxInfo.size(), 1);
    // A copy, because the same wrapper is used below to load and save again and its auxInfo may
    // change.
    std::string aux = wrapper.auxInfo.ptr();

    Molecule loaded;
    wrapper.loadMoleculeFromAux(aux.c_str(), loaded);
    EXPECT_EQ(mol.vertexCount(), loaded.vertexCount());
    EXPECT_EQ(mol.edgeCount(), loaded.edgeCount());
    // Comparing InChI texts covers the stereocentre as well, which equal atom and bond counts
    // would not show.
    EXPECT_EQ(inchi, saveInchi(loaded, wrapper));

    EXPECT_EQ(0u, errorOf([&] { wrapper.loadMoleculeFromAux("nonsense", loaded); })
                      .find("inchi-wrapper: Tarvic-InChI: Aux InChI loading failed: "));
}

TEST(InchiWrapperTest, InChIKeyErrors)
{
    // The error is thrown inside InChIKey, so the size checks in the helper are not reached. An
    // empty text gets the same refusal as a wrong one.
    EXPECT_EQ("inchi-wrapper: INCHIKEY_INVALID_INCHI_PREFIX", errorOf([] { inchiKey("abc"); }));
    EXPECT_EQ("inchi-wrapper: INCHIKEY_INVALID_INCHI_PREFIX", errorOf([] { inchiKey(""); }));
}

TEST(InchiWrapperTest, AtomLimitsAreRefused)
{
    // 21 neighbours would write past the library's 20 slots.
    Molecule star;
    // The centre is atom 0 and the explicit hydrogens are 1 to 21, so removing atom 21 below
    // leaves exactly 20 neighbours.
    int centre = star.addAtom(6);
    for (int i = 0; i < 21; i++)
        star.addBond(centre, star.addAtom(1), 1);
    EXPECT_EQ("inchi-wrapper: atom #0 has 21 neighbours, InChI allows at most 20", errorOf([&] {
                  InchiWrapper wrapper;
                  saveInchi(star, wrapper);
              }));

    Molecule chain;
    // Builds an unbranched chain with indexes 0 to 1023. Removing the last one below leaves 1023
    // atoms still in one piece, right at the limit.
    for (int i = 0; i < 1024; i++)
    {
        int atom = chain.addAtom(6);
        if (i > 0)
            chain.addBond(atom - 1, atom, 1);
    }
    EXPECT_EQ("inchi-wrapper: Molecule with 1024 atoms cannot be converted into InChI (1023 is the limit)", errorOf([&] {
                  InchiWrapper wrapper;
                  saveInchi(chain, wrapper);
              }));

    // 20 neighbours and 1023 atoms still convert.
    star.removeAtom(21);
    EXPECT_NO_THROW({
        InchiWrapper wrapper;
        saveInchi(star, wrapper);
    });
    chain.removeAtom(1023);
    EXPECT_NO_THROW({
        InchiWrapper wrapper;
        saveInchi(chain, wrapper);
    });
}

TEST(InchiWrapperTest, AndOrCentresAddTheirOptionForOneCall)
{
    struct Case
    {
        const char* smiles;
        const char* options;
        const char* sent;
    };
    // In the extension "&1:1" puts atom 1 in an AND group, which adds -SRac, and "o1:1" in an OR
    // group, which adds -SRel. In the fourth row atom 1 is AND and atom 3 is OR; the later one
    // decides, and only one option is sent.
    const Case cases[] = {
        {"C[C@@H](C(=O)O)N |&1:1|", "/FixedH", "-FixedH -SRac"},
        {"C[C@@H](C(=O)O)N |o1:1|", "/FixedH", "-FixedH -SRel"},
        {"C[C@@H](C(=O)O)N |&1:1|", "", "-SRac"},
        // The last such centre in container order decides.
        {"C[C@@H](N)[C@H](C)O |&1:1,o1:3|", "", "-SRel"},
        {"C[C@@H](C(=O)O)N", "/FixedH", "-FixedH"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        loadSmiles(c.smiles, mol);
        InchiWrapper wrapper;
        wrapper.setOptions(c.options);
        std::string options = wrapper.options.ptr();
        std::string inchi = saveInchi(mol, wrapper);
        EXPECT_STREQ(c.sent, wrapper.sentOptions().ptr());
        // The added option is in the sent text only. If it were stored, the next molecule saved
        // with this wrapper would inherit it.
        EXPECT_EQ(options, wrapper.options.ptr());
        // The caller's FixedH option reaches the library: a non-standard text.
        if (c.options[0] != 0)
        {
            EXPECT_EQ(0u, inchi.find("InChI=1/")) << inchi;
        }
    }
}

TEST(InchiWrapperTest, ThreadsGiveTheSerialResults)
{
    const char* const smiles[] = {"CCO", "c1ccccc1", "Cl/C=C/Cl", "C[C@@H](C(=O)O)N", "CC(=O)Oc1ccccc1C(=O)O",
                                  "[Na+].CC(=O)[O-]", "C1CCCCC1N", "OC(=O)C=CC(=O)O"};
    const int count = sizeof(smiles) / sizeof(smiles[0]);
    const int per_thread = 200;

    // The expected texts are made on one thread before the others start; from then on the threads
    // only read them.
    std::vector<std::string> serial_inchi(count), serial_key(count);
    for (int i = 0; i < count; i++)
    {
        serial_inchi[i] = smilesToInchi(smiles[i]);
        serial_key[i] = inchiKey(serial_inchi[i].c_str());
    }

    // One slot per thread, so no lock is needed. The slots are read after the joins.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&, t] {
            try
            {
                for (int n = 0; n < per_thread; n++)
                {
                    // Thread t starts at molecule t, so the threads tend to work on different
                    // molecules at the same time. With 8 molecules and 200 rounds each thread
                    // handles every molecule 25 times.
                    int i = (n + t) % count;
                    Molecule mol;
                    loadSmiles(smiles[i], mol);
                    InchiWrapper wrapper;
                    Array<char> inchi, key;
                    wrapper.saveMoleculeIntoInchi(mol, inchi);
                    InchiWrapper::InChIKey(inchi.ptr(), key);
                    Molecule back;
                    // Puts the reader under concurrent use too. Its result is not compared; a
                    // throw is what would be noticed.
                    wrapper.loadMoleculeFromInchi(inchi.ptr(), back);
                    if (serial_inchi[i] != inchi.ptr() || serial_key[i] != key.ptr())
                        mismatches[t]++;
                }
            }
            catch (...)
            {
                // An exception that leaves a thread's function ends the whole program, so it is
                // caught and recorded. -1 differs from any count of mismatches.
                mismatches[t] = -1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; t++)
        EXPECT_EQ(0, mismatches[t]) << "thread " << t;
}
