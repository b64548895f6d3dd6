// The structures of the trivial names in the built-in tables: every name
// read by the parser against its Hill formula and ring count, the stereo and
// tautomer each name stands for, and the names of isomer classes refused.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "descriptors/molecule_gross_formula.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "names/molecule_name_parser.h"
#include "names/name_dictionary.h"

using namespace tarvic;

namespace
{

using Parser = MoleculeNameParser;

// The names of classes of isomers, which keep an empty value.
const std::set<std::string> isomer_classes = {"xylol",        "naphthyridine", "phenanthroline",
                                              "pyrroline",    "imidazoline",   "pyrazoline"};

// Brings the collected formula into the form used by formula_rows, so that "C2 H4 O2" compares as
// "C2H4O2".
std::string hillWithoutSpaces(Molecule& mol)
{
    std::unique_ptr<ObjArray<GrossFormulaUnit>> units = MoleculeGrossFormula::collect(mol);
    Array<char> text;
    MoleculeGrossFormula::toString_Hill(*units, text, false);
    std::string hill;
    // The loop stops at the terminating zero, so it depends on the text being zero-terminated.
    for (const char* c = text.ptr(); *c != 0; c++)
        if (*c != ' ')
            hill += *c;
    return hill;
}

// The canonical SMILES of the aromatized molecule, as the cartridge writes it.
std::string canonical(Molecule& mol)
{
    // This changes the caller's molecule. It has to come before saving: a ring written with
    // alternating double bonds and the same ring written with aromatic atoms would otherwise give
    // different strings.
    MoleculeAromatizer::aromatizeBonds(mol, AromaticityOptions(AromaticityOptions::PLAIN));
    Array<char> out;
    ArrayOutput output(out);
    CanonicalSmilesSaver saver(output);
    saver.saveMolecule(mol);
    // Built from pointer and size, so the output needs no terminating zero.
    return std::string(out.ptr(), out.size());
}

// The reference side of the structure comparisons. It ends in the same canonical() call as
// canonicalOfName, so differences in atom order or bond notation between the two sources disappear
// and only the structure counts.
std::string canonicalOfSmiles(const char* smiles)
{
    Molecule mol;
    BufferScanner scanner(smiles);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
    return canonical(mol);
}

// The side under test: the name goes through the whole parser, from lexemes to a molecule, before
// it is written as SMILES.
std::string canonicalOfName(const char* name)
{
    Molecule mol;
    Parser parser;
    parser.parseMolecule(name, mol);
    return canonical(mol);
}

// Gives the parser's error text, or "no error" when a molecule was built, so a name that should be
// refused but is accepted fails the comparison with a readable value.
std::string errorOf(const std::string& name)
{
    Molecule mol;
    try
    {
        Parser parser;
        parser.parseMolecule(name.c_str(), mol);
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "no error";
}

// One expected result for a trivial name. A new trivial name with a structure needs a row here, or
// EveryTrivialNameIsCovered fails.
struct FormulaRow
{
    // Spelled exactly as the dictionary's lexeme, as in "mezytylen" or "pyrrol", because the
    // coverage test looks it up by exact text.
    const char* name;
    // In Hill order, carbon and hydrogen first and the other elements alphabetically, with a count
    // of 1 left out and no spaces: phenarsazine is C12H8AsN.
    const char* hill;
    // The number of independent rings, which for a connected molecule is bonds minus atoms plus
    // one, hydrogens left out. Coronene has 24 carbons and 30 bonds between them, so 30 - 24 + 1 =
    // 7.
    int rings;
};

// Formulas as reference works give them (written by hand, not derived from
// the tables), in the order of the tables.
const FormulaRow formula_rows[] = {
        {"allene", "C3H4", 0},
        {"acetylene", "C2H2", 0},
        {"benzol", "C6H6", 1},
        {"benzene", "C6H6", 1},
        {"toluene", "C7H8", 1},
        {"toluol", "C7H8", 1},
        {"mezytylen", "C9H12", 1},
        {"styrol", "C8H8", 1},
        {"cumene", "C9H12", 1},
        {"p-cymene", "C10H14", 1},
        {"pentalene", "C8H6", 2},
        {"indene", "C9H8", 2},
        {"naphthalene", "C10H8", 2},
        {"azulene", "C10H8", 2},
        {"s-indacene", "C12H8", 3},
        {"as-indacene", "C12H8", 3},
        {"biphenylene", "C12H8", 3},
        {"acenaphthylene", "C12H8", 3},
        {"fluorene", "C13H10", 3},
        {"phenalene", "C13H10", 3},
        {"heptalene", "C12H10", 2},
        {"phenanthrene", "C14H10", 3},
        {"anthracene", "C14H10", 3},
        {"fluoranthene", "C16H10", 4},
        {"acephenanthrylene", "C16H10", 4},
        {"aceanthrylene", "C16H10", 4},
        {"triphenylene", "C18H12", 4},
        {"pyrene", "C16H10", 4},
        {"chrysene", "C18H12", 4},
        {"naphthacene", "C18H12", 4},
        {"tetracene", "C18H12", 4},
        {"picene", "C22H14", 5},
        {"perylene", "C20H12", 5},
        {"coronene", "C24H12", 7},
        {"ovalene", "C32H14", 10},
        {"pyranthrene", "C30H16", 8},
        {"rubicene", "C26H14", 7},
        {"pleiadene", "C18H12", 4},
        {"pyrrol", "C4H5N", 1},
        {"imidazol", "C3H4N2", 1},
        {"pyrazol", "C3H4N2", 1},
        {"pyrrolidine", "C4H9N", 1},
        {"thiophen", "C4H4S", 1},
        {"pyrazolidine", "C3H8N2", 1},
        {"pyridine", "C5H5N", 1},
        {"pyrazine", "C4H4N2", 1},
        {"pyrimidine", "C4H4N2", 1},
        {"pyridazine", "C4H4N2", 1},
        {"quinuclidine", "C7H13N", 2},
        {"piperidine", "C5H11N", 1},
        {"piperazine", "C4H10N2", 1},
        {"indolizine", "C8H7N", 2},
        {"indol", "C8H7N", 2},
        {"isoindol", "C8H7N", 2},
        {"phthalazine", "C8H6N2", 2},
        {"quinoline", "C9H7N", 2},
        {"isoquinoline", "C9H7N", 2},
        {"indazol", "C7H6N2", 2},
        {"purine", "C5H4N4", 2},
        {"indoline", "C8H9N", 2},
        {"isoindoline", "C8H9N", 2},
        {"quinolizine", "C9H9N", 2},
        {"cinnoline", "C8H6N2", 2},
        {"pteridine", "C6H4N4", 2},
        {"perimidine", "C11H8N2", 3},
        {"quinazoline", "C8H6N2", 2},
        {"phenanthridine", "C13H9N", 3},
        {"carbazol", "C12H9N", 3},
        {"beta-carboline", "C11H8N2", 3},
        {"furane", "C4H4O", 1},
        {"furazane", "C2H2N2O", 1},
        {"acridine", "C13H9N", 3},
        {"phenazine", "C12H8N2", 3},
        {"pyrane", "C5H6O", 1},
        {"thianthren", "C12H8S2", 3},
        {"chromen", "C9H8O", 2},
        {"xanthene", "C13H10O", 3},
        {"phenoxathiine", "C12H8OS", 3},
        {"phenarsazine", "C12H8AsN", 3},
        {"phenothiazine", "C12H9NS", 3},
        {"thiazol", "C3H3NS", 1},
        {"isothiazol", "C3H3NS", 1},
        {"oxazol", "C3H3NO", 1},
        {"isooxazol", "C3H3NO", 1},
        {"phenoxazin", "C12H9NO", 3},
        {"chroman", "C9H10O", 2},
        {"morpholine", "C4H9NO", 1},
        {"formic acid", "CH2O2", 0},
        {"acetic acid", "C2H4O2", 0},
        {"propionic acid", "C3H6O2", 0},
        {"butyric acid", "C4H8O2", 0},
        {"valeric acid", "C5H10O2", 0},
        {"caproic acid", "C6H12O2", 0},
        {"enanthic acid", "C7H14O2", 0},
        {"caprylic acid", "C8H16O2", 0},
        {"pelargonic acid", "C9H18O2", 0},
        {"capric acid", "C10H20O2", 0},
        {"undecylic acid", "C11H22O2", 0},
        {"lauric acid", "C12H24O2", 0},
        {"tridecylic acid", "C13H26O2", 0},
        {"myristic acid", "C14H28O2", 0},
        {"palmitic acid", "C16H32O2", 0},
        {"margaric acid", "C17H34O2", 0},
        {"stearic acid", "C18H36O2", 0},
        {"arachidic acid", "C20H40O2", 0},
        {"behenic acid", "C22H44O2", 0},
        {"lignoceric acid", "C24H48O2", 0},
        {"cerotic acid", "C26H52O2", 0},
        {"montanic acid", "C28H56O2", 0},
        {"melissic acid", "C30H60O2", 0},
        {"psyllic acid", "C33H66O2", 0},
        {"ceromelissic acid", "C33H66O2", 0},
        {"oxalic acid", "C2H2O4", 0},
        {"malonic acid", "C3H4O4", 0},
        {"succinic acid", "C4H6O4", 0},
        {"glutaric acid", "C5H8O4", 0},
        {"adipic acid", "C6H10O4", 0},
        {"pimelic acid", "C7H12O4", 0},
        {"suberic acid", "C8H14O4", 0},
        {"azelaic acid", "C9H16O4", 0},
        {"sebacic acid", "C10H18O4", 0},
        {"brassilic acid", "C13H24O4", 0},
        {"thapsic acid", "C16H30O4", 0},
        {"fumaric acid", "C4H4O4", 0},
        {"citric acid", "C6H8O7", 0},
        {"isocitric acid", "C6H8O7", 0},
        {"aconitic acid", "C6H6O6", 0},
        {"trimesic acid", "C9H6O6", 1},
        {"malic acid", "C4H6O5", 0},
        {"tartaric acid", "C4H6O6", 0},
        {"alanine", "C3H7NO2", 0},
        {"arginine", "C6H14N4O2", 0},
        {"asparagine", "C4H8N2O3", 0},
        {"aspartic acid", "C4H7NO4", 0},
        {"cysteine", "C3H7NO2S", 0},
        {"glutamine", "C5H10N2O3", 0},
        {"glutamic acid", "C5H9NO4", 0},
        {"glycine", "C2H5NO2", 0},
        {"histidine", "C6H9N3O2", 1},
        {"leucine", "C6H13NO2", 0},
        {"isoleucine", "C6H13NO2", 0},
        {"lysine", "C6H14N2O2", 0},
        {"methionine", "C5H11NO2S", 0},
        {"phenylalanine", "C9H11NO2", 1},
        {"proline", "C5H9NO2", 1},
        {"serine", "C3H7NO3", 0},
        {"threonine", "C4H9NO3", 0},
        {"tryptophan", "C11H12N2O2", 2},
        {"tyrosine", "C9H11NO3", 1},
        {"valine", "C5H11NO2", 0},

};

} // namespace

// A wrong atom, bond order or ring closure in a table's SMILES usually shifts the formula or the
// ring count. Isomers can share both, as naphthalene and azulene do with C10H8 and 2 rings, so
// StructuresAsWrittenElsewhere compares chosen names in full.
TEST(TrivialNamesTest, FormulaAndRingsOfEveryName)
{
    for (const FormulaRow& row : formula_rows)
    {
        SCOPED_TRACE(row.name);
        // The molecule and the parser are new for each row, so nothing left from one name can
        // affect the next.
        Molecule mol;
        Parser parser;
        parser.parseMolecule(row.name, mol);
        EXPECT_EQ(row.hill, hillWithoutSpaces(mol));
        EXPECT_EQ(row.rings, mol.sssrCount());
    }
}

// Every trivial name of the dictionary is in the formula table or is an
// isomer class, so none is left without its structure.
TEST(TrivialNamesTest, EveryTrivialNameIsCovered)
{
    // Holds strings rather than the table's pointers, so the lookups below compare text and not
    // addresses.
    std::set<std::string> listed;
    for (const FormulaRow& row : formula_rows)
        listed.insert(row.name);
    Parser::DictionaryManager dictionary;
    // The walk goes from the dictionary to the table and not back: it finds trivial names without
    // a row, while a row whose name the dictionary lacks is left to the formula test, which parses
    // it.
    for (const auto& entry : dictionary.tokens)
    {
        if (entry.second.type != Parser::TokenType::trivial)
            continue;
        SCOPED_TRACE(entry.first);
        bool isomers = isomer_classes.count(entry.first) > 0;
        // Works as an exclusive or: the name must be in exactly one of the two sets. "pyridine" is
        // only listed and "xylol" is only an isomer class; a name in both or in neither fails.
        EXPECT_NE(isomers, listed.count(entry.first) > 0);
        // Ties the set to the tables in both directions: a class given a structure fails, and so
        // does an ordinary name that lost its own.
        EXPECT_EQ(isomers, entry.second.value.empty());
    }
}

// Covers what formula and ring count cannot see. The [nH] of purine fixes which of its four
// nitrogens carries the hydrogen, chromen has its CH2 next to the oxygen, and the @ and / marks
// fix stereocentres and the double bond of fumaric acid.
TEST(TrivialNamesTest, StructuresAsWrittenElsewhere)
{
    // Reference SMILES in a writing of their own: aromatic atoms, other atom
    // orders, the stereo marks of the natural compounds.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"pyridine", "c1ccncc1"},
        {"naphthalene", "c1ccc2ccccc2c1"},
        {"indol", "c1ccc2[nH]ccc2c1"},
        {"isoindol", "c1ccc2c[nH]cc2c1"},
        {"indene", "C1C=Cc2ccccc21"},
        {"fluorene", "C1c2ccccc2-c2ccccc21"},
        {"purine", "c1ncc2[nH]cnc2n1"},
        {"quinolizine", "C1=CC2=CC=CCN2C=C1"},
        {"pyrane", "C1C=CC=CO1"},
        {"chromen", "C1C=Cc2ccccc2O1"},
        {"anthracene", "c1ccc2cc3ccccc3cc2c1"},
        {"phenanthrene", "c1ccc2c(c1)ccc1ccccc21"},
        {"chrysene", "c1ccc2c(c1)ccc1c3ccccc3ccc21"},
        {"tryptophan", "N[C@@H](Cc1c[nH]c2ccccc12)C(O)=O"},
        {"cysteine", "C([C@@H](C(=O)O)N)S"},
        {"isoleucine", "CC[C@H](C)[C@@H](C(=O)O)N"},
        {"threonine", "C[C@H]([C@@H](C(=O)O)N)O"},
        {"malic acid", "C([C@@H](C(=O)O)O)C(=O)O"},
        {"tartaric acid", "[C@@H]([C@H](C(=O)O)O)(C(=O)O)O"},
        {"isocitric acid", "C([C@@H]([C@H](C(=O)O)O)C(=O)O)C(=O)O"},
        {"fumaric acid", "OC(=O)/C=C/C(=O)O"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        // Equality alone would also hold if the stereo marks were lost on both sides; the
        // inequality after the loop, with one mark of tryptophan reversed, rules that out.
        EXPECT_EQ(canonicalOfSmiles(c.second), canonicalOfName(c.first));
    }
    // The enantiomer is told apart.
    EXPECT_NE(canonicalOfSmiles("N[C@H](Cc1c[nH]c2ccccc12)C(O)=O"), canonicalOfName("tryptophan"));
}

// These names are in the dictionary but have no single structure, so the refusal comes when the
// SMILES is built, not when the name is cut. The parser must raise an error rather than pick one
// isomer.
TEST(TrivialNamesTest, IsomerClassesAreRefused)
{
    for (const std::string& name : isomer_classes)
    {
        SCOPED_TRACE(name);
        // The whole message is compared, so the name has to appear in it exactly as it was passed
        // in.
        EXPECT_EQ("MoleculeNameParser::SmilesBuilder: trivial name " + name + " names several isomers", errorOf(name));
    }
}
