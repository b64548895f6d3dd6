// Tests of CanonicalSmilesSaver: one text for every numbering, the stereo it
// drops, the mapping numbers it renumbers across saves, and its errors.
#include "formats/canonical_smiles_saver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "io/output.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "formats/smiles_loader.h"
#include "molecule/molecule_arom.h"
#include "molecule/tests/molecule_builder.h"

using namespace tarvic;
using tarvic::test::errorOf;

namespace
{

void load(const std::string& text, Molecule& mol)
{
    BufferScanner scanner(text.c_str());
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

std::string canonical(Molecule& mol)
{
    Array<char> buf;
    ArrayOutput out(buf);
    CanonicalSmilesSaver saver(out);
    saver.saveMolecule(mol);
    return std::string(buf.ptr(), buf.size());
}

std::string canonicalOf(const std::string& text)
{
    Molecule mol;
    load(text, mol);
    return canonical(mol);
}

// The molecule with its atoms in a shuffled order (stereo carried over).
void shuffled(Molecule& mol, Molecule& out, unsigned seed)
{
    Array<int> vertices;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        vertices.push(i);
    std::mt19937 rng(seed);
    std::shuffle(vertices.ptr(), vertices.ptr() + vertices.size(), rng);
    out.clear();
    out.makeSubmolecule(mol, vertices, nullptr, 0);
}

// The text of the molecule, of `seeds` shuffled numberings of it, and of
// the text read back are one.
void expectOneTextForEveryNumbering(const std::string& text, unsigned seeds)
{
    SCOPED_TRACE(text.substr(0, 60));
    Molecule mol;
    load(text, mol);
    std::string expected = canonical(mol);
    for (unsigned seed = 1; seed <= seeds; seed++)
    {
        Molecule other;
        shuffled(mol, other, seed);
        EXPECT_EQ(expected, canonical(other)) << "seed " << seed;
    }
    EXPECT_EQ(expected, canonicalOf(expected));
}

} // namespace

TEST(CanonicalSmilesSaver, OneTextForEveryNumbering)
{
    EXPECT_EQ(canonicalOf("CCO"), canonicalOf("OCC"));
    EXPECT_EQ(canonicalOf("CCO"), canonicalOf("C(O)C"));

    const char* fixtures[] = {
        "N[C@@H](C)C(=O)O",
        "C[C@H]1CC[C@@H](C)CC1",
        "F/C=C/C=C\\Cl",
        "C/C=C(/C)C=C",
        "c1ccc2ccccc2c1O",
        "O[C@H]1[C@H](O)[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O",
        "CC[C@H](O)CC[C@@H](C)O |&1:2,6|",
        "C[C@H](Cl)[C@@H](F)C |o1:1,3|",
        "C1CCCC/C=C/CC1",
        "c1cc[nH]c1.[Na+].[Cl-]",
        "F/C=C/C(/C=C/F)=C/F",
        "C[C@@]12CC[C@H]3[C@@H](CCc4cc(O)ccc34)[C@@H]1CC[C@@H]2O",
        // Symmetric shapes whose refinement leaves many equal cells that a
        // splitter mostly does not reach.
        "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC",
        "CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)C",
        "C1CCCCCCCCCCCCCCCCCCCCCCCCCCCCC1",
        "C(C(C(C)(C)C)(C(C)(C)C)C(C)(C)C)(C(C(C)(C)C)(C(C)(C)C)C(C)(C)C)C(C(C)(C)C)(C(C)(C)C)C(C)(C)C",
        "C1CCC2CC3CCC4CC5CCCCC5CC4C3CC2C1",
        "C1CC2CCC3CCC4CCC5CCC6CCC1C7C2C3C4C5C67",
        "C12C3C4C1C5C2C3C45",
    };
    for (const char* text : fixtures)
        expectOneTextForEveryNumbering(text, 6);
}

namespace
{

std::string repeated(const std::string& unit, int count)
{
    std::string text;
    for (int i = 0; i < count; i++)
        text += (i > 0 ? "." : "") + unit;
    return text;
}

// A tree of carbons in which every atom of the first `depth` levels carries
// three more.
std::string branchedTree(int depth)
{
    std::string tree = "C";
    for (int level = 0; level < depth; level++)
        tree = "C(" + tree + ")(" + tree + ")" + tree;
    return tree;
}

} // namespace

// Mended: 50,000 one-atom components failed with "automorphism search:
// (intenal error) target cell cannot be found" (the walk went one level per
// atom, past its level marker), and fewer took time cubic in their number.
// Components that repeat 64 times or more are searched in two copies; the
// others take their places with the same text, their stereo states
// included, and copies that differ (enantiomers, isotopes) stay apart.
TEST(CanonicalSmilesSaver, ManyComponentsAreWrittenWhole)
{
    struct Case
    {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {repeated("C", 50000), repeated("C", 50000)},
        {repeated("O", 1000), repeated("O", 1000)},
        {repeated("[Na+].[Cl-]", 500), repeated("[Na+]", 500) + "." + repeated("[Cl-]", 500)},
        {repeated("OCC", 100), repeated("CCO", 100)},
        {repeated("OCC", 100) + ".c1ccccc1", repeated("CCO", 100) + ".c1ccccc1"},
        {repeated("C[C@H](C)O", 70), repeated("CC(C)O", 70)},
        {repeated("C[C@H](N)O", 70) + "." + repeated("C[C@@H](N)O", 70),
         repeated("C[C@H](N)O", 70) + "." + repeated("C[C@@H](N)O", 70)},
        {repeated("[13CH3]CO", 64) + "." + repeated("CCO", 64), repeated("CCO", 64) + "." + repeated("[13CH3]CO", 64)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input.substr(0, 60));
        EXPECT_EQ(c.expected, canonicalOf(c.input));
    }
}

// The walks that the mapping of the first path and the copies shorten still
// give one text for every numbering.
TEST(CanonicalSmilesSaver, SymmetricAndRepeatedShapesKeepOneText)
{
    const std::string shapes[] = {
        branchedTree(5),
        repeated(branchedTree(2), 3),
        repeated("C[C@H](N)O", 70) + "." + repeated("C[C@@H](N)O", 66) + ".C[C@H](N)O",
        repeated("OCC", 80) + "." + repeated("c1ccccc1", 2) + "." + repeated("OCCC", 65),
        repeated("F/C=C/C", 64) + "." + repeated("F/C=C\\C", 64),
    };
    for (const std::string& text : shapes)
        expectOneTextForEveryNumbering(text, 4);
}

TEST(CanonicalSmilesSaver, StereoTheTextCannotCarryIsDropped)
{
    // A cis bond in a ring of six atoms.
    Molecule mol;
    load("C1CC/C=C\\C1", mol);
    EXPECT_EQ(canonicalOf("C1CCC=CC1"), canonical(mol));

    // A centre with two equal substituents.
    EXPECT_EQ(canonicalOf("CC(C)O"), canonicalOf("C[C@H](C)O"));
    // A double bond whose end carries two equal substituents.
    EXPECT_EQ(canonicalOf("CC(C)=CF"), canonicalOf("C/C(C)=C/F"));
}

TEST(CanonicalSmilesSaver, AlleneStereoIsNeverWritten)
{
    Molecule mol;
    load("CC=C=CC", mol);
    std::string plain = canonical(mol);
    int subst[4] = {0, -1, 4, -1};
    mol.allene_stereo.add(2, 1, 3, subst, 1);

    Array<char> buf;
    ArrayOutput out(buf);
    SmilesSaver saver(out);
    saver.saveMolecule(mol);
    EXPECT_EQ("CC=[C@]=CC", std::string(buf.ptr(), buf.size()));
    EXPECT_EQ(plain, canonical(mol));
    // The caller's molecule keeps its allene centre.
    EXPECT_EQ(1, mol.allene_stereo.size());
}

TEST(CanonicalSmilesSaver, FirstMemberOfAnAndGroupIsDoubleAt)
{
    for (const char* text : {"CC[C@H](O)CC[C@@H](C)O |&1:2,6|", "CC[C@@H](O)CC[C@H](C)O |&1:2,6|"})
    {
        SCOPED_TRACE(text);
        std::string result = canonicalOf(text);
        size_t at = result.find('@');
        ASSERT_NE(std::string::npos, at) << result;
        EXPECT_EQ("@@", result.substr(at, 2)) << result;
    }
    // Both senses of one AND group are the same structure.
    EXPECT_EQ(canonicalOf("CC[C@H](O)CC[C@@H](C)O |&1:2,6|"), canonicalOf("CC[C@@H](O)CC[C@H](C)O |&1:2,6|"));
}

TEST(CanonicalSmilesSaver, MappingNumbersRenumberAcrossSaves)
{
    Array<char> buf;
    ArrayOutput out(buf);
    CanonicalSmilesSaver saver(out);
    saver.write_atom_mapping = true;

    // Find which atom of C-O comes first, then give it 3 and the other 7.
    Molecule mol;
    load("CO", mol);
    saver.saveMolecule(mol);
    int first = saver.writtenAtoms()[0];
    mol.aam_numbers.expandFill(2, 0);
    mol.aam_numbers[first] = 3;
    mol.aam_numbers[1 - first] = 7;
    buf.clear();
    saver.saveMolecule(mol);
    std::string text(buf.ptr(), buf.size());
    EXPECT_NE(std::string::npos, text.find(":1]")) << text;
    EXPECT_NE(std::string::npos, text.find(":2]")) << text;
    EXPECT_EQ(first == 0 ? "[CH3:1][OH:2]" : "[OH:1][CH3:2]", text);

    // 7 keeps its new number, 9 takes the next one.
    mol.aam_numbers[first] = 7;
    mol.aam_numbers[1 - first] = 9;
    buf.clear();
    saver.saveMolecule(mol);
    EXPECT_EQ(first == 0 ? "[CH3:2][OH:3]" : "[OH:2][CH3:3]", std::string(buf.ptr(), buf.size()));

    // A text that is read back before it is trusted (a tellurophene drawn
    // Kekule and aromatized) carries the numbers this writer gave: 9 keeps
    // 3, 11 takes 4.
    Molecule ring;
    load("C1=CC=C[Te]1", ring);
    CanonicalSmilesSaver::refuseUnreadableAromaticBonds(ring);
    MoleculeAromatizer::aromatizeBondsFromKekule(ring, AromaticityOptions(AromaticityOptions::PLAIN));
    ring.aam_numbers.expandFill(ring.vertexEnd(), 0);
    ring.aam_numbers[4] = 9;
    ring.aam_numbers[0] = 11;
    buf.clear();
    saver.saveMolecule(ring);
    text.assign(buf.ptr(), buf.size());
    EXPECT_NE(std::string::npos, text.find("[Te:3]")) << text;
    EXPECT_NE(std::string::npos, text.find(":4]")) << text;
}

TEST(CanonicalSmilesSaver, EmptyAndPolymer)
{
    Molecule empty;
    Array<char> buf;
    ArrayOutput out(buf);
    CanonicalSmilesSaver saver(out);
    EXPECT_EQ("no error", errorOf([&] { saver.saveMolecule(empty); }));
    EXPECT_EQ(0, buf.size());

    Molecule polymer;
    load("CCCC", polymer);
    int unit = polymer.sgroups.addSGroup(SGroup::SG_TYPE_SRU);
    polymer.sgroups.getSGroup(unit).atoms.push(1);
    polymer.sgroups.getSGroup(unit).atoms.push(2);
    EXPECT_EQ("canonical SMILES saver: can not canonicalize a polymer", errorOf([&] { saver.saveMolecule(polymer); }));
}

TEST(CanonicalSmilesSaver, CallersMoleculeGetsAromaticHydrogens)
{
    // An aromatic nitrogen written without a hydrogen count.
    Molecule mol;
    test::buildMolecule(mol,
                        {test::atom("N"), test::atom("C"), test::atom("C"), test::atom("C"), test::atom("C")},
                        {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 0, 4}});
    std::string text = canonical(mol);
    EXPECT_NE(std::string::npos, text.find("[nH]")) << text;
    EXPECT_TRUE(mol.isImplicitHSet(0));
    EXPECT_EQ(1, mol.getImplicitH(0));
}

TEST(CanonicalSmilesSaver, ExplicitHydrogensThatCanBeImplicitGoAway)
{
    EXPECT_EQ(canonicalOf("CC"), canonicalOf("[H]C([H])([H])C"));
    EXPECT_EQ(canonicalOf("[2H]C"), canonicalOf("[2H]C([H])([H])[H]"));
}

TEST(CanonicalSmilesSaver, WithoutSymmetryDetectionNoStereoIsDropped)
{
    Molecule mol;
    load("C[C@H](C)O", mol);
    Array<char> buf;
    ArrayOutput out(buf);
    CanonicalSmilesSaver saver(out);
    saver.find_invalid_stereo = false;
    saver.saveMolecule(mol);
    std::string text(buf.ptr(), buf.size());
    EXPECT_NE(std::string::npos, text.find('@')) << text;
    EXPECT_EQ(std::string::npos, canonical(mol).find('@'));
}

TEST(CanonicalSmilesSaver, StereoisomersStayApart)
{
    const char* pairs[][2] = {
        {"N[C@@H](C)C(=O)O", "N[C@H](C)C(=O)O"},
        {"F/C=C/Cl", "F/C=C\\Cl"},
        {"C[C@H]1CC[C@@H](C)CC1", "C[C@H]1CC[C@H](C)CC1"},
        {"C1CCCC/C=C/CC1", "C1CCCC/C=C\\CC1"},
    };
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(pair[0]);
        EXPECT_NE(canonicalOf(pair[0]), canonicalOf(pair[1]));
    }
}

namespace
{

// Element counts with the implicit hydrogens, and the radical electrons, as
// "6:11 1:10 r1".
std::string formulaOf(Molecule& mol)
{
    std::vector<int> counts(130, 0);
    int radical_electrons = 0;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        counts[mol.getAtomNumber(i)]++;
        if (mol.isPseudoAtom(i) || mol.isRSite(i))
            continue;
        counts[1] += mol.getImplicitH(i);
        radical_electrons += Element::radicalElectrons(mol.getAtomRadical(i));
    }
    std::string text;
    for (int n = 0; n < (int)counts.size(); n++)
        if (counts[n] > 0)
            text += std::to_string(n) + ":" + std::to_string(counts[n]) + " ";
    return text + "r" + std::to_string(radical_electrons);
}

} // namespace

// The canonical SMILES of an aromatized molecule reads back, aromatized
// again, to a molecule that passes the valence check, with the same formula,
// radicals and canonical SMILES: aromatic rings outside the reader's cycle
// basis, and aromatic bonds the reader would not make aromatic unwritten,
// which the writer marks ":"; rings with an atom that the reader would not
// take back aromatic (a boron, silicon or iodine without a substituent, a
// selenium of three aromatic bonds), which the writer keeps Kekule; and ring
// radicals, whichever spelling they came in.
TEST(CanonicalSmilesSaver, AromaticTextReadsBackToTheSameMolecule)
{
    const char* texts[] = {
        "C1C2=CC=CC=C1C=CC=C2",       // 1,6-methano[10]annulene, Kekule
        "c12ccccc(C1)cccc2",          // the same, aromatic
        "[Fe+]1234[C-]5C1=C2C3=C45",  // a metal bonded to every ring atom
        "c1cc=cc1",                   // an aromatic path beside a written double bond
        "C1=CC=C2C=CC=CC2=C1",
        "c1ccc2c(c1)C=CN2",
        // Aromatic atoms without the hydrogens their drawing implies.
        "c1cc[c]cc1",
        "[c]1ccc2ccccc2c1",
        "c1cc[n]c1",
        "c1ccc2[n]ccc2c1",
        "c1cc[c-]c1",
        "[c]1cc[n]c1",
        "C1=CC=[C]C=C1",
        "c1cc[n+]cc1",
        "N=c1n[n+][nH][nH]1",
        // Atoms the reader does not take back aromatic.
        "C1=CC=CC=B1",
        "C1=CB=CN=C1",
        "C1=CB=CS1",
        "C1=CC=CB=C1",
        "C1=CC=C[Se]2=NSN=C12",
        "C1=CC=CC=[Si]1",
        "C1=CC=IC=C1",
        "C1=INC=N1",
        "c1ccc2c(c1)[I+]c1ccccc1-2",
        "Cc1ccc2c(c1)B=c1ccccc1=2",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        Molecule mol;
        load(text, mol);
        mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        std::string first = canonical(mol);
        SCOPED_TRACE(first);
        Molecule back;
        load(first, back);
        EXPECT_NO_THROW(Molecule::checkForConsistency(back));
        back.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        EXPECT_EQ(formulaOf(mol), formulaOf(back));
        EXPECT_EQ(first, canonical(back));
    }
}

// Attachment points are written as ring closures to ".[*:n]" atoms that
// the reader removes again: the text reads back with the same hydrogens on
// the atoms that carry them, a fixed point.
TEST(CanonicalSmilesSaver, AttachmentPointsReadBackWithTheirHydrogens)
{
    const char* texts[] = {
        "[*:1]SC |$_AP1;;\016$|",
        "*SC |$_AP1;;X$|",
        "*[NH]C |$_AP1;;$|",
        "C[N+]([*:1])(C)C |$;;_AP1;;$|",
        "*c1ccccc1 |$_AP1;;;;;;$|",
        "CC(*)* |$;;_AP1;_AP2$|",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        Molecule mol;
        load(text, mol);
        std::string first = canonical(mol);
        SCOPED_TRACE(first);
        Molecule back;
        load(first, back);
        EXPECT_NO_THROW(Molecule::checkForConsistency(back));
        EXPECT_EQ(formulaOf(mol), formulaOf(back));
        EXPECT_EQ(first, canonical(back));
    }
}

// The molecule as the search core prepares a structure for its canonical
// text: written aromatic bonds without a reading refused, the model deciding
// the rings.
void prepareAsTheCore(Molecule& mol)
{
    CanonicalSmilesSaver::refuseUnreadableAromaticBonds(mol);
    MoleculeAromatizer::aromatizeBondsFromKekule(mol, AromaticityOptions(AromaticityOptions::PLAIN));
}

// Prepared as the core prepares them, these structures give a text that,
// read back and prepared again, has the same formula and the same text:
// groups written Kekule beside other components (their form follows the
// canonical order of the whole molecule), rings with atoms whose text is
// read back before it is trusted, an aromatic bond outside the rings.
TEST(CanonicalSmilesSaver, PreparedTextReadsBackToTheSameText)
{
    const char* texts[] = {
        "OC(=O)C1=CC=CC=C1.OC2=C3N=CC=bC3=CC=C2",
        "OC(=O)C1=[Si]C=CC=C1.OC2=[Sn]3N=CC=CC3=CC=I2",
        "C1=CC=C[Te]1",
        "C1=CC=CN=[S]1",
        "CO:c1ccccc1",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        Molecule mol;
        load(text, mol);
        prepareAsTheCore(mol);
        std::string first = canonical(mol);
        SCOPED_TRACE(first);
        Molecule back;
        load(first, back);
        prepareAsTheCore(back);
        EXPECT_EQ(formulaOf(mol), formulaOf(back));
        EXPECT_EQ(first, canonical(back));
    }
}

// Structures whose every text reads back, prepared, as another structure or
// another text are refused: an aromatic atom with a valence its aromatic
// text does not carry, a group written Kekule whose form moves a double
// bond or turns an aromatic bond outside the rings, aromatic carbons of four
// bonds, a ring the model could not settle before the writer gave a carbon
// the count a reader gives it, and rings beside an aromatic bond outside
// them that the model settles otherwise in the text's spelling.
TEST(CanonicalSmilesSaver, StructuresWithoutATextThatReadsBackAreRefused)
{
    const char* texts[] = {
        "CC[CH](I)[n]1=CC=C(OC)C=[Se]1",
        "CCOC(=[Se])C1=CC=CC=[O]1",
        "OC1=C2C=C[o+](=CC2=NC=[SiH]1[N+](*)=O)Cl",
        "CO:C1=CC=C([P+]=C1)C(=O)C2=CC=CC=C2",
        "C1C(O):2cC(O)C1C(O):2cC(O):2cc2nnnnnnn:2cc2nnnnnnnn",
        "N:c1=NC(=C2N:CNC2=N1)N",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        Molecule mol;
        load(text, mol);
        prepareAsTheCore(mol);
        std::string problem = errorOf([&] { canonical(mol); });
        EXPECT_NE(std::string::npos, problem.find("no text of the structure reads back as itself")) << problem;
    }
}

// A cis-trans bond at an aromatic atom takes its marks on that atom's ring
// bonds, where a mark stands in place of the bond's symbol and a reader takes
// it as an aromatic bond. Molecules as they were read (not prepared): the
// imino-thiazoline's marks stand on aromatic bonds and its text reads back as
// itself; where a mark could stand on a single bond between aromatic atoms
// (small rings of mixed bonds), a text that reads back otherwise is refused.
TEST(CanonicalSmilesSaver, CisTransMarksAtAromaticAtomsReadBack)
{
    struct Case
    {
        const char* text;
        const char* canonical; // nullptr: refused
    };
    const Case cases[] = {
        {"C/N=c1/sccn1C", "C/N=c1/[s]cc[n]/1C"},
        {"c1cc1-c/c=c1-/cc1c=c1c--ccc1", nullptr},
        {"F/C=c2ncc\\\\2****", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Molecule mol;
        load(c.text, mol);
        if (c.canonical == nullptr)
        {
            std::string problem = errorOf([&] { canonical(mol); });
            EXPECT_NE(std::string::npos, problem.find("no text of the structure reads back as itself")) << problem;
            continue;
        }
        EXPECT_EQ(c.canonical, canonical(mol));
        EXPECT_EQ(c.canonical, canonicalOf(c.canonical));
    }
}

// A hydrogen atom that is no plain hydrogen of its neighbour (a hydride, one
// on a double bond, one bonded to a deuterium) is written as an atom.
TEST(CanonicalSmilesSaver, HydrogenAtomsThatAreNoImplicitHydrogensStay)
{
    struct Case
    {
        const char* text;
        const char* canonical;
    };
    const Case cases[] = {
        {"NNC(=O)C(=[H-])N", "[H-]=C(N)C(=O)NN"},
        {"CC(C)C(C)(C)C(C)=[H]", "[H]=C(C)C(C)(C)C(C)C"},
        {"[H][2H](N)CO", "[H][2H](N)CO"},
        {"[H]C([H])O", "CO"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.canonical, canonicalOf(c.text));
        EXPECT_EQ(c.canonical, canonicalOf(c.canonical));
    }
}

// An aromatic atom whose valence the molecule itself does not find has no
// text that reads back as it: the writer refuses it with the error of the
// structure check, also where the search core's refusal before its
// aromatization is left out. The texts of the same structures written
// Kekule are written.
TEST(CanonicalSmilesSaver, AromaticAtomWithoutAValenceIsRefused)
{
    struct Case
    {
        const char* aromatic;
        const char* kekule;
    };
    const Case cases[] = {
        {"s1=cc=c1", "C1=CC=S1"},
        {"[se]1=cc=c1", "C1=CC=[Se]1 |^1:3|"},
        {"[b]1ccccc1", "B1C=CC=CC=1"},
        {"c1:c:c:c:c:[Si]:1", "C1=CC=CC=[Si]1 |^1:5|"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.aromatic);
        Molecule check;
        load(c.aromatic, check);
        std::string problem = errorOf([&] { Molecule::checkForConsistency(check); });
        EXPECT_NE(std::string::npos, problem.find("can not calculate valence of")) << problem;
        Molecule mol;
        load(c.aromatic, mol);
        EXPECT_EQ(problem, errorOf([&] { canonical(mol); }));
        Molecule aromatized;
        load(c.aromatic, aromatized);
        EXPECT_EQ(problem, errorOf([&] { CanonicalSmilesSaver::refuseUnreadableAromaticBonds(aromatized); }));
        EXPECT_EQ(c.kekule, canonicalOf(c.kekule));
    }
}
