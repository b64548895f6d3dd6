/*
 * Checks the identifier writer at two levels. The layer tests build one layer directly on a loaded
 * molecule, so the numbers in the expected texts are input positions counted from one, while the
 * identifier tests run the whole writer, whose result must not depend on input order. Small
 * helpers carry a SMILES string through the loader into a molecule and then into text. The hook
 * test is the one place with shared state: it sets a global callback and a counter and has to
 * reset them itself.
 */
#include "interchange/molecule_inchi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "formats/smiles_loader.h"
#include "interchange/molecule_inchi_component.h"
#include "interchange/molecule_inchi_layers.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_stereocenters.h"

using namespace tarvic;
using namespace tarvic::MoleculeInChILayers;

namespace
{

void loadSmiles(Molecule& mol, const char* smiles)
{
    BufferScanner scanner(smiles);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

std::string identifierOf(Molecule& mol)
{
    // The writer fills buf through out, so buf is declared first and outlives both. The text
    // carries no terminating zero, so its length has to come from buf.size().
    Array<char> buf;
    ArrayOutput out(buf);
    MoleculeInChI writer(out);
    writer.outputInChI(mol);
    return std::string(buf.ptr(), buf.size());
}

std::string identifier(const char* smiles)
{
    Molecule mol;
    loadSmiles(mol, smiles);
    return identifierOf(mol);
}

// Taking the print method as a member pointer lets one helper serve every layer class. The layer
// sees the whole molecule in its input numbering, with no split into components and no canonical
// order.
template <typename Layer> std::string layerText(const char* smiles, void (Layer::*print)(Array<char>&))
{
    Molecule mol;
    loadSmiles(mol, smiles);
    Layer layer;
    layer.construct(mol);
    Array<char> text;
    (layer.*print)(text);
    // The returned string is read up to the zero, so the layer must have written one, even for an
    // empty text. EXPECT is used because ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(text.size() > 0 && text.top() == 0) << smiles;
    return text.ptr();
}

// ---- layers on a molecule in its input numbering ----

TEST(MoleculeInChILayersTest, Formula)
{
    // With carbon present the order is C, H, then the other symbols alphabetically; without
    // carbon, H is sorted among the rest, hence "ClH" but "H3N". Charges are not written, and
    // "[Na+].[Cl-]" gives one joint formula because the layer is not split by component.
    struct Case
    {
        const char* smiles;
        const char* formula;
    } cases[] = {
        {"C", "CH4"},       {"CCO", "C2H6O"},       {"O", "H2O"},       {"Cl", "ClH"},     {"[Cl-]", "Cl"},
        {"N", "H3N"},       {"ClC(Cl)(Cl)Cl", "CCl4"}, {"[H]O[H]", "H2O"}, {"[Na+].[Cl-]", "ClNa"},
        {"C[Si](C)(C)Br", "C3H9BrSi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.formula, layerText<MainLayerFormula>(c.smiles, &MainLayerFormula::printFormula)) << c.smiles;
}

TEST(MoleculeInChILayersTest, ConnectionTable)
{
    // In "CC(CC)C" atom 2 leads on to the chain 3-4 and to the single atom 5; the single atom is
    // the smaller branch, so the text is "1-2(5)3-4".
    struct Case
    {
        const char* smiles;
        const char* text;
    } cases[] = {
        {"C", ""},
        {"CC", "1-2"},
        {"CCC", "1-2-3"},
        {"C1CC1", "1-2-3-1"},
        {"C(C)(C)C", "2-1(3)4"},
        // The smaller subtree goes inside the parentheses.
        {"CC(C)CC", "1-2(3)4-5"},
        {"CC(CC)C", "1-2(5)3-4"},
        // The ring closure is written once, at the atom printed later.
        {"C1CC1C", "4-3-1-2-3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, layerText<MainLayerConnections>(c.smiles, &MainLayerConnections::printConnectionTable))
            << c.smiles;
}

TEST(MoleculeInChILayersTest, Hydrogens)
{
    // Groups go by rising hydrogen count, and atoms without hydrogens are left out. In "CCC#C"
    // atom 4 has one, atom 2 two and atom 1 three, while atom 3 is absent. Neighbouring numbers
    // join into a range such as "2-3H"; others are listed with commas.
    struct Case
    {
        const char* smiles;
        const char* text;
    } cases[] = {
        {"CCC#C", "4H,2H2,1H3"},
        {"CC(C)O", "2,4H,1,3H3"},
        {"C=CC=C", "2-3H,1,4H2"},
        {"ClC(Cl)(Cl)Cl", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, layerText<HydrogensLayer>(c.smiles, &HydrogensLayer::print)) << c.smiles;
}

TEST(MoleculeInChILayersTest, CisTransSign)
{
    // The higher atom number of the double bond comes first. A bond without direction marks, as in
    // the last case, yields no text.
    EXPECT_EQ("3-2+", layerText<CisTransStereochemistryLayer>("C/C=C/C", &CisTransStereochemistryLayer::print));
    EXPECT_EQ("3-2-", layerText<CisTransStereochemistryLayer>("C/C=C\\C", &CisTransStereochemistryLayer::print));
    EXPECT_EQ("", layerText<CisTransStereochemistryLayer>("CC=CC", &CisTransStereochemistryLayer::print));
}

TEST(MoleculeInChILayersTest, TetrahedralCentre)
{
    auto t = [](const char* smiles) {
        return layerText<TetrahedralStereochemistryLayer>(smiles, &TetrahedralStereochemistryLayer::print);
    };
    auto m = [](const char* smiles) {
        return layerText<TetrahedralStereochemistryLayer>(smiles, &TetrahedralStereochemistryLayer::printEnantiomers);
    };
    // A single centre is always written with "-"; the sense is in "/m".
    EXPECT_EQ("2-", t("C[C@H](N)O"));
    EXPECT_EQ("2-", t("C[C@@H](N)O"));
    std::string m1 = m("C[C@H](N)O");
    std::string m2 = m("C[C@@H](N)O");
    // Which form gets "0" is left open; the test only demands that mirror images get different
    // digits.
    EXPECT_TRUE((m1 == "0" && m2 == "1") || (m1 == "1" && m2 == "0")) << m1 << " " << m2;
    EXPECT_EQ("", t("CC(N)O"));
    EXPECT_EQ(".", m("CC(N)O"));
}

TEST(MoleculeInChILayersTest, LayerWithoutMoleculeIsAnError)
{
    MainLayerFormula formula;
    Array<char> text;
    // A try block is used instead of EXPECT_THROW so that the message can be compared too. The
    // layer was never given a molecule through construct.
    try
    {
        formula.printFormula(text);
        FAIL() << "no error";
    }
    catch (const AbstractLayer::Error& e)
    {
        EXPECT_STREQ("InChI layer: _mol == 0 (internal error)", e.message());
    }
}

// ---- the whole identifier ----

TEST(MoleculeInChITest, KnownLines)
{
    // Repeated formulas are counted in front ("2H2O"), while equal hydrogen texts are merged with
    // "2*". The two merges are independent: "O.S" keeps two formulas yet shares "1H2". Listing
    // "C.[Na+]" in both orders checks that components are sorted.
    struct Case
    {
        const char* smiles;
        const char* line;
    } cases[] = {
        {"C", "Tarvic=1.1/CH4/h1H4"},
        {"[H]C([H])([H])[H]", "Tarvic=1.1/CH4/h1H4"},
        {"O.O", "Tarvic=1.1/2H2O/h2*1H2"},
        {"CC", "Tarvic=1.1/C2H6/c1-2/h1-2H3"},
        // An empty hydrogen text after a non-empty one leaves a separator.
        {"C.[Na+]", "Tarvic=1.1/CH4.Na/h1H4;"},
        {"[Na+].C", "Tarvic=1.1/CH4.Na/h1H4;"},
        // Equal texts of different components merge too.
        {"O.S", "Tarvic=1.1/H2O.H2S/h2*1H2"},
        {"O.C", "Tarvic=1.1/CH4.H2O/h1H4;1H2"},
        // Both atoms of a hydrogen molecule are terminal hydrogens.
        {"[H][H]", "Tarvic=1.1"},
        {"[Cl-]", "Tarvic=1.1/Cl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, identifier(c.smiles)) << c.smiles;

    Molecule empty;
    EXPECT_EQ("Tarvic=1.1", identifierOf(empty));
}

// A copy of mol with its atoms in a shuffled order (stereo carried along).
void shuffled(Molecule& mol, Molecule& out, unsigned seed)
{
    Array<int> order;
    std::vector<int> atoms;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        atoms.push_back(v);
    // A fixed seed makes a failing order repeatable, and the seed is printed in the failure
    // message of the caller.
    std::mt19937 rng(seed);
    std::shuffle(atoms.begin(), atoms.end(), rng);
    for (int v : atoms)
        order.push(v);
    out.clear();
    out.makeSubmolecule(mol, order, nullptr, 0);
}

TEST(MoleculeInChITest, IndependentOfAtomOrder)
{
    const char* molecules[] = {
        "CCO",
        "CC(=O)O",
        "c1ccccc1O",
        "CC(C)(C)C",
        "C1CC2CCC1CC2",
        "OCC(O)CO",
        "C[C@H](N)O",
        "N[C@@H](Cc1ccccc1)C(=O)O",
        "C[C@@H]1CC[C@H](C)CC1",
        "C/C=C/C(=O)O",
        "C/C=C\\C=C\\C",
        "O.CC.O.[Na+].C1CC1",
        "[H]C([H])(Cl)Br",
        "C[C@H](O)[C@@H](C)O",
    };
    for (const char* smiles : molecules)
    {
        // The input order gives the reference text, and each of the twelve shuffles must reproduce
        // it.
        Molecule mol;
        loadSmiles(mol, smiles);
        std::string reference = identifierOf(mol);
        for (unsigned seed = 1; seed <= 12; seed++)
        {
            Molecule copy;
            shuffled(mol, copy, seed);
            EXPECT_EQ(reference, identifierOf(copy)) << smiles << " seed " << seed;
        }
    }
}

TEST(MoleculeInChITest, DistinguishesIsomers)
{
    // Both members of each pair share a formula, so the difference has to come from a later layer.
    struct Pair
    {
        const char* a;
        const char* b;
    } pairs[] = {
        {"CCO", "COC"},
        {"CCCC", "CC(C)C"},
        {"C[C@H](N)O", "C[C@@H](N)O"},
        {"C/C=C/C", "C/C=C\\C"},
        {"OCCO", "CC(O)O"},
    };
    for (const Pair& p : pairs)
        EXPECT_NE(identifier(p.a), identifier(p.b)) << p.a << " " << p.b;
}

TEST(MoleculeInChITest, StereoLayers)
{
    // Enantiomers differ only in the "/m" text.
    std::string r = identifier("C[C@H](N)O");
    std::string s = identifier("C[C@@H](N)O");
    ASSERT_NE(std::string::npos, r.find("/t"));
    // Everything before "/m" must match, including the "-" sign in "/t".
    EXPECT_EQ(r.substr(0, r.find("/m")), s.substr(0, s.find("/m")));
    EXPECT_EQ("/s1", r.substr(r.size() - 3));

    // Cis-trans bonds alone write no "/t", "/m" or "/s1".
    std::string trans = identifier("C/C=C/C");
    EXPECT_NE(std::string::npos, trans.find("/b"));
    EXPECT_EQ(std::string::npos, trans.find("/t"));
    EXPECT_EQ(std::string::npos, trans.find("/s1"));

    // A double bond in a ring is never written in "/b".
    EXPECT_EQ(std::string::npos, identifier("C1CCC/C=C\\CCC1").find("/b"));

    // A centre that the symmetry makes meaningless is dropped.
    EXPECT_EQ(identifier("CC(C)N"), identifier("C[C@H](C)N"));
    // Equality alone would also hold if both texts carried a centre, so its absence is checked
    // separately.
    EXPECT_EQ(std::string::npos, identifier("C[C@H](C)N").find("/t"));
}

TEST(MoleculeInChITest, CentreOfTypeAnySurvivesNormalization)
{
    Molecule mol;
    loadSmiles(mol, "C[C@H](C)N");
    int centre = -1;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.stereocenters.exists(v))
            centre = v;
    // Stops here if the loader registered no centre, since -1 must not reach setType.
    ASSERT_GE(centre, 0);
    // This is the same symmetric molecule whose centre is dropped when it has a definite sense;
    // with this type it must be kept.
    mol.stereocenters.setType(centre, MoleculeStereocenters::STEREO_ANY, 0);
    EXPECT_NE(std::string::npos, identifierOf(mol).find("/t"));
}

TEST(MoleculeInChITest, WriterReusesComponentsAcrossCalls)
{
    Array<char> buf;
    ArrayOutput out(buf);
    MoleculeInChI writer(out);
    Molecule big;
    loadSmiles(big, "CCO.CC.C.O");
    Molecule small;
    loadSmiles(small, "CC");
    // Four components are written first, so any left over from this call would show up as extra
    // parts in the second text.
    writer.outputInChI(big);
    out.clear();
    writer.outputInChI(small);
    EXPECT_EQ("Tarvic=1.1/C2H6/c1-2/h1-2H3", std::string(buf.ptr(), buf.size()));
}

TEST(MoleculeInChITest, PseudoAtomFailsAfterTheHeader)
{
    Molecule mol;
    loadSmiles(mol, "CC");
    int pseudo = mol.addAtom(Molecule::ELEM_PSEUDO);
    mol.setPseudoAtom(pseudo, "Pol");
    mol.addBond(0, pseudo, 1);

    Array<char> buf;
    ArrayOutput out(buf);
    MoleculeInChI writer(out);
    EXPECT_THROW(writer.outputInChI(mol), Exception);
    // The header is already in the output when the exception leaves the writer, so a caller that
    // catches it holds partial text.
    EXPECT_EQ("Tarvic=1.1", std::string(buf.ptr(), buf.size()));

    // The writer stays usable.
    out.clear();
    Molecule water;
    loadSmiles(water, "O");
    writer.outputInChI(water);
    EXPECT_EQ("Tarvic=1.1/H2O/h1H2", std::string(buf.ptr(), buf.size()));
}

TEST(MoleculeInChITest, HydrogenAtomsThatKeepTheirNumber)
{
    // A lone hydrogen ion is numbered like any atom.
    EXPECT_EQ("Tarvic=1.1/H", identifier("[H+]"));
    // A hydrogen atom with two neighbours stays in the connection layer.
    Molecule mol;
    // Two bridging hydrogens plus two on each boron make H6. The ring 1-3-2-4-1 alternates between
    // the pairs 1, 2 and 3, 4, so like atoms get adjacent numbers although the input alternates
    // them.
    loadSmiles(mol, "[BH2]1[H][BH2][H]1");
    std::string line = identifierOf(mol);
    EXPECT_EQ(0u, line.find("Tarvic=1.1/B2H6/c"));
    EXPECT_NE(std::string::npos, line.find("/c1-3-2-4-1")) << line;
}

Molecule* seen_component = nullptr;
// The callback receives only the component, so the count is kept outside it.
int seen_count = 0;
void countComponent(Molecule& mol)
{
    seen_component = &mol;
    seen_count++;
}

TEST(MoleculeInChITest, CanonicalComponentHook)
{
    seen_count = 0;
    dbg_handle_canonical_component_cb = countComponent;
    identifier("CC.O.N");
    // The hook is global, so leaving it set would make later tests call countComponent as well.
    dbg_handle_canonical_component_cb = nullptr;
    EXPECT_EQ(3, seen_count);
}

TEST(MoleculeInChITest, CmpVertexFollowsLabelOrder)
{
    // Indices follow the SMILES: 0 is C, 1 N, 2 Cl, 3 O and 4 H. A negative result puts the first
    // atom ahead of the second.
    Molecule mol;
    loadSmiles(mol, "C.N.Cl.O.[H+]");
    // Carbon first, then by symbol: Cl before N, H before N and O.
    EXPECT_LT(MoleculeInChICompoment::cmpVertex(mol, 0, 1, nullptr), 0);
    EXPECT_LT(MoleculeInChICompoment::cmpVertex(mol, 2, 1, nullptr), 0);
    EXPECT_LT(MoleculeInChICompoment::cmpVertex(mol, 4, 1, nullptr), 0);
    EXPECT_GT(MoleculeInChICompoment::cmpVertex(mol, 3, 1, nullptr), 0);
    // Equal elements go by degree.
    Molecule chain;
    // The end atom has one neighbour and the middle one two, so the end atom comes first.
    loadSmiles(chain, "CCC");
    EXPECT_LT(MoleculeInChICompoment::cmpVertex(chain, 0, 1, nullptr), 0);
}

} // namespace
