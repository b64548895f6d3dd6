// Names to structures: the SMILES written for systematic names, trivial
// names, the front's errors, errors of the stages passing through, the
// limits on what a name can build, options and the session instance.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/tlscont.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "names/name_build_tree.h"
#include "names/name_lexer.h"
#include "names/name_smiles_builder.h"

using namespace tarvic;

namespace
{

using Parser = MoleculeNameParser;

// Catching the common base class lets one helper report errors from the front, the tree builder,
// the SMILES builder and the SMILES loader; the prefix of the message tells which stage failed.
std::string errorOf(const std::string& name)
{
    Molecule mol;
    try
    {
        // The parser is constructed inside the try block, so an error while it sets itself up is
        // returned as text as well.
        Parser parser;
        parser.parseMolecule(name.c_str(), mol);
    }
    catch (Exception& e)
    {
        return e.message();
    }
    // A name that unexpectedly parses returns this text, which matches no expected message, so the
    // comparison fails visibly.
    return "no error";
}

// The SMILES text the builder writes for a lower-cased name.
std::string writtenSmiles(const std::string& name)
{
    // This goes straight to the stages and skips parseMolecule, so nothing here lower-cases the
    // name. The parse must be scanned before the tree is built, and it must outlive the builder,
    // which keeps only a reference to it.
    Parser::Parse parse(name);
    parse.scan();
    // EXPECT is used because the fatal ASSERT macros return without a value and so cannot stand in
    // a function that returns a string.
    EXPECT_FALSE(parse.hasFailures) << name;
    Parser::SmilesBuilder builder(parse);
    EXPECT_TRUE(builder.buildTree()) << name;
    Molecule mol;
    // The text in builder.smiles is written by this call, so it may only be read afterwards.
    builder.buildResult(mol);
    return builder.smiles;
}

std::string canonical(Molecule& mol)
{
    Array<char> out;
    ArrayOutput output(out);
    CanonicalSmilesSaver saver(output);
    saver.saveMolecule(mol);
    // The length is passed explicitly, so the text does not depend on a terminating zero in the
    // buffer.
    return std::string(out.ptr(), out.size());
}

// Expected and parsed structures go through the same saver, so tests compare molecules and not one
// particular way of writing them.
std::string canonicalOfSmiles(const char* smiles)
{
    Molecule mol;
    BufferScanner scanner(smiles);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
    return canonical(mol);
}

std::string canonicalOfName(const char* name)
{
    Molecule mol;
    Parser parser;
    parser.parseMolecule(name, mol);
    return canonical(mol);
}

// Sets the option bits of the calling session's instance for one scope.
class StrictScope
{
public:
    // The option lives on the session's instance, yet it also governs writtenSmiles, which creates
    // no parser, and errorOf, which creates a fresh one.
    StrictScope()
    {
        getMoleculeNameParserInstance().setOptions("+IUPAC_STRICT");
    }
    // The destructor clears the bit even when a check leaves the scope early. It does not restore
    // an earlier state, so scopes must not be nested: the end of the inner one would switch strict
    // mode off for the outer one as well.
    ~StrictScope()
    {
        getMoleculeNameParserInstance().setOptions("-IUPAC_STRICT");
    }
};

} // namespace

TEST(MoleculeNameParserTest, SystematicNamesWriteSmiles)
{
    // Each pair holds a name and the exact text expected for it, so the order of branches and the
    // place of ring digits are fixed too. In 2,3-dimethylbutane the four chain atoms each get a
    // position, and atoms 2 and 3 carry a methyl branch: CC(C)C(C)C.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"methane", "C"},
        {"propene", "C=CC"},
        {"propyne", "C#CC"},
        {"2-methylpropane", "CC(C)C"},
        {"2,3-dimethylbutane", "CC(C)C(C)C"},
        {"cyclohexane", "C1CCCCC1"},
        {"cyclohexene", "C1=CCCCC1"},
        {"but-2-ene", "CC=CC"},
        {"2-butene", "CC=CC"},
        {"1,3-hexadiene", "C=CC=CCC"},
        {"hexa-1,3-diene", "C=CC=CCC"},
        {"2-methylbut-2-ene", "CC(C)=CC"},
        {"2-(methyl)butane", "CC(C)CC"},
        {"2,3-di(methyl)butane", "CC(C)C(C)C"},
        {"2-oxabutane", "COCC"},
        {"oxabutane", "OCCC"},
        {"1-selenapropane", "[SeH1]CC"},
        {"2-selenapropane", "C[Se]C"},
        {"3-selenapropane", "CC[SeH1]"},
        {"selenamethane", "[SeH2]"},
        {"sodium", "[Na]"},
        {"carbon", "[C]"},
        {"henicosane", std::string(21, 'C')},
        {"tetracontane", std::string(40, 'C')},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(c.second, writtenSmiles(c.first));
    }
}

TEST(MoleculeNameParserTest, ParsedMoleculesMatchTheirSmiles)
{
    // The capital in Cyclohexane is deliberate: parseMolecule accepts any letter case, unlike the
    // direct path of writtenSmiles.
    EXPECT_EQ(canonicalOfSmiles("CC(C)C"), canonicalOfName("2-methylpropane"));
    EXPECT_EQ(canonicalOfSmiles("C1CCCCC1"), canonicalOfName("Cyclohexane"));
    EXPECT_EQ(canonicalOfName("methane"), canonicalOfName("METHANE"));
    EXPECT_EQ(canonicalOfName("methane"), canonicalOfName("Methane"));
}

TEST(MoleculeNameParserTest, StrictLocants)
{
    StrictScope strict;
    // A locant directly before its ending is accepted in strict mode. In 2-butene the locant comes
    // before the base, so strict mode applies it while the chain still has no atoms; without the
    // option the same name gives CC=CC.
    EXPECT_EQ("CC=CC", writtenSmiles("but-2-ene"));
    EXPECT_EQ("MoleculeNameParser::SmilesBuilder: locant 2 is out of range (chain of 0 atoms)", errorOf("2-butene"));
}

TEST(MoleculeNameParserTest, TrivialNames)
{
    // The second column repeats the table's values. The backslash of aconitic acid is doubled here
    // because this is an ordinary string literal, not a raw one.
    const std::vector<std::pair<const char*, const char*>> printed = {
        {"benzene", "C1C=CC=CC=1"},
        {"benzol", "C1C=CC=CC=1"},
        {"toluene", "C1(C)C=CC=CC=1"},
        {"toluol", "C1(C)C=CC=CC=1"},
        {"naphthacene", "C1C2C(=CC3C(C=2)=CC2C(=CC=CC=2)C=3)C=CC=1"},
        {"tetracene", "C1C2C(=CC3C(C=2)=CC2C(=CC=CC=2)C=3)C=CC=1"},
        {"allene", "C=C=C"},
        {"acetylene", "C#C"},
        {"formic acid", "C(O)=O"},
        {"acetic acid", "CC(O)(=O)"},
        {"fumaric acid", "C(O)(=O)/C=C/C(O)=O"},
        {"aconitic acid", "O=C(C/C(/C(O)=O)=C\\C(O)=O)O"},
        {"quinuclidine", "N12CCC(CC1)CC2"},
        {"phenarsazine", "C1C2C(=NC3C([As]=2)=CC=CC=3)C=CC=1"},
        {"glycine", "NCC(O)=O"},
        {"alanine", "N[C@H](C(O)=O)C"},
        {"threonine", "N[C@H](C(O)=O)[C@@H](C)O"},
        {"proline", "N1CCC[C@H]1C(O)=O"},
    };
    for (const auto& c : printed)
    {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(canonicalOfSmiles(c.second), canonicalOfName(c.first));
    }
    EXPECT_EQ(canonicalOfName("benzene"), canonicalOfName("BENZENE"));
    EXPECT_EQ(canonicalOfName("benzene"), canonicalOfName("Benzene"));
    EXPECT_EQ("MoleculeNameParser::SmilesBuilder: trivial name xylol names several isomers", errorOf("xylol"));
}

TEST(MoleculeNameParserTest, Errors)
{
    // The bracket number is opening minus closing: two opened and none closed gives 2, and a lone
    // closing bracket gives -1. Messages quote the name with its original capitals. For but-4-ene
    // the builder accepts locant 4 on a chain of four atoms, but the double bond after the last
    // atom leads nowhere, so only the SMILES loader notices.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"((methane", "tarvic::MoleculeNameParser: Opening and closing brackets don't match: 2"},
        {"methane)", "tarvic::MoleculeNameParser: Opening and closing brackets don't match: -1"},
        {"Propan-2-ol", "tarvic::MoleculeNameParser: Cannot parse input Propan-2-ol due to errors: ol "},
        {"jmethane xq", "tarvic::MoleculeNameParser: Cannot parse input jmethane xq due to errors: jmethane xq "},
        {"2,3", "tarvic::MoleculeNameParser: Cannot construct the build tree for name 2,3"},
        {"2, 3-dimethylbutane", "tarvic::MoleculeNameParser: Cannot construct the build tree for name 2, 3-dimethylbutane"},
        {"methane()", "tarvic::MoleculeNameParser: Cannot construct the build tree for name methane()"},
        {"0-methylbutane", "tarvic::MoleculeNameParser: Cannot construct the build tree for name 0-methylbutane"},
        {"cyclocyclohexane", "tarvic::MoleculeNameParser: Cannot construct the build tree for name cyclocyclohexane"},
        {"2,3-trimethylbutane", "MoleculeNameParser::TreeBuilder: Locants and fragment multiplier don't match"},
        {"but-4-ene", "SMILES loader: unexpected end of input"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(c.second, errorOf(c.first));
    }
    // Only the counts of the three kinds together are checked.
    EXPECT_EQ(std::string::npos, errorOf("(methane]").find("brackets"));
}

TEST(MoleculeNameParserTest, FailedBuildLeavesTheMoleculeEmpty)
{
    // The molecule is filled first, so a count of zero proves that the failed parse emptied it and
    // not that it was empty all along.
    Molecule mol;
    BufferScanner scanner("CCO");
    SmilesLoader(scanner).loadMolecule(mol);
    Parser parser;
    EXPECT_THROW(parser.parseMolecule("2,3", mol), Exception);
    EXPECT_EQ(0, mol.vertexCount());
}

// Whatever a name says, it builds a bounded structure or fails with a
// toolkit error before anything large is made.
TEST(MoleculeNameParserTest, SizeLimits)
{
    // Benzene is a trivial name, and those are only loaded when the stream holds nothing else.
    // With a prefix the name takes the systematic path, where benzene adds no chain atoms and
    // locant 2 finds none.
    EXPECT_EQ("MoleculeNameParser::SmilesBuilder: locant 2 is out of range (chain of 0 atoms)", errorOf("2-methylbenzene"));
    // Kilia followed by four times lia is 1000 to the fifth power, far beyond 32 bits, so the
    // product has to be bounded while it is being formed.
    EXPECT_EQ("tarvic::MoleculeNameParser: Cannot construct the build tree for name kilialialialialiane",
              errorOf("kilialialialialiane"));
    // This locant does not fit in 32 bits either, while 10001 fits easily; both are refused before
    // the SMILES builder compares a locant with the chain.
    EXPECT_EQ("tarvic::MoleculeNameParser: Cannot construct the build tree for name 99999999999-methylbutane",
              errorOf("99999999999-methylbutane"));
    EXPECT_EQ("tarvic::MoleculeNameParser: Cannot construct the build tree for name 10001-methylbutane",
              errorOf("10001-methylbutane"));

    // The brackets balance, so the bracket count passes and the refusal comes from the nesting
    // itself.
    std::string nested = std::string(200, '(') + "methane" + std::string(200, ')');
    EXPECT_NE(std::string::npos, errorOf(nested).find("Cannot construct the build tree"));

    // Each level writes its group at two locants: 2^40 copies of methyl.
    EXPECT_EQ("CC(C(C)(C))(C(C)(C))CC", writtenSmiles("2,2-di(1,1-di(methyl)methyl)butane"));
    // Each level adds only 14 characters but doubles the atoms, so the length of the name says
    // nothing about the size of the structure. The limit must be checked by counting, before any
    // text is written.
    std::string group = "methyl";
    for (int level = 0; level < 40; level++)
        group = "1,1-di(" + group + ")methyl";
    EXPECT_EQ("MoleculeNameParser::SmilesBuilder: structure of more than 100000 atoms is not supported",
              errorOf("2,2-di(" + group + ")butane"));

    // "deca" "lia" is 10,000, the most one chain may hold.
    EXPECT_EQ(10000u, writtenSmiles("decaliane").size());
    // Hen 1 plus deca 10 is 11, and times 1000 that is 11,000, just over the chain limit.
    EXPECT_NE(std::string::npos, errorOf("hendecaliane").find("Cannot construct the build tree"));
}

TEST(MoleculeNameParserTest, Options)
{
    Parser parser;
    parser.setOptions("");
    EXPECT_EQ(0u, parser.getOptions());
    parser.setOptions("+IUPAC_STRICT");
    EXPECT_EQ(Parser::IUPAC_STRICT, parser.getOptions());
    // Options are applied from left to right, so the later minus undoes the plus before it.
    parser.setOptions("+IUPAC_STRICT -IUPAC_STRICT");
    EXPECT_EQ(0u, parser.getOptions());
    // Unknown names, a sign without a name and extra spaces are ignored; only a word without a
    // sign is an error.
    parser.setOptions("  +OTHER   + ");
    EXPECT_EQ(0u, parser.getOptions());
    try
    {
        parser.setOptions("IUPAC_STRICT");
        FAIL() << "no error";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ("tarvic::MoleculeNameParser: Invalid option notation: IUPAC_STRICT", e.message());
    }
}

TEST(MoleculeNameParserTest, OneInstancePerSession)
{
    EXPECT_EQ(&getMoleculeNameParserInstance(), &getMoleculeNameParserInstance());

    // The current session is saved because the test releases the one it allocates and must leave
    // the calling thread as it was.
    _SIDManager& sessions = _SIDManager::getInst();
    unsigned long long previous = sessions.getSessionId();
    unsigned long long id = sessions.allocSessionId();

    std::vector<std::thread> threads;
    // The vector gets its full size before the threads start, and each thread writes only its own
    // element, so no lock is needed.
    std::vector<MoleculeNameParser*> seen(8, nullptr);
    for (int i = 0; i < 8; i++)
        threads.emplace_back([&, i] {
            // The session must be set before the instance is requested, because the instance is
            // looked up by the calling thread's session.
            _SIDManager::getInst().setSessionId(id);
            seen[i] = &getMoleculeNameParserInstance();
        });
    for (auto& thread : threads)
        thread.join();
    // The joins above make all eight writes visible here. A set of size one means every thread
    // received the same instance, even when they raced to create it.
    EXPECT_EQ(1u, std::set<MoleculeNameParser*>(seen.begin(), seen.end()).size());
    EXPECT_NE(&getMoleculeNameParserInstance(), seen[0]);

    sessions.setSessionId(previous);
    sessions.releaseSessionId(id);
}
