// CmlLoader: both atom forms, the lenient cases, the atom and bond
// attributes, errors, stereochemistry, query features and the nesting limit.
#include "interchange/cml_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

void loadCml(const std::string& text, Molecule& mol, bool ignore_errors = false)
{
    // The length goes in with the pointer, so a text with a zero byte inside reaches the loader
    // whole. The zero-byte cases in the Errors test depend on this.
    BufferScanner scanner(text.data(), (int)text.size());
    CmlLoader loader(scanner);
    // Options have to be set before the load starts. With false, a wedge bond that no centre uses
    // is an error; with true the same text loads, as the ethane drawing further down shows.
    loader.stereochemistry_options.ignore_errors = ignore_errors;
    loader.loadMolecule(mol);
}

void loadCmlQuery(const std::string& text, QueryMolecule& mol)
{
    // No length is passed here, so the end of the text is its terminating zero. A query text with
    // a zero byte in the middle can't be tested through this helper.
    BufferScanner scanner(text.c_str());
    CmlLoader loader(scanner);
    loader.loadQueryMolecule(mol);
}

// Runs the call and turns its outcome into a string that a test can compare. A call that doesn't
// throw gives "(no error)", which matches no expected message, so a missing error fails the test
// with a readable text. Exceptions of other types aren't caught here and end the test as a
// failure.
std::string errorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (Exception& e)
    {
        // The message is copied into the returned string, because the exception object is gone
        // once the handler ends.
        return e.message();
    }
    return "(no error)";
}

// The molecule lives inside the lambda, so a load that stops halfway leaves nothing behind for the
// next case.
std::string plainError(const std::string& text)
{
    return errorOf([&] {
        Molecule mol;
        loadCml(text, mol);
    });
}

// Same as plainError, but through loadQueryMolecule, which accepts query features and has error
// messages of its own.
std::string queryError(const std::string& text)
{
    return errorOf([&] {
        QueryMolecule mol;
        loadCmlQuery(text, mol);
    });
}

// A molecule element with the given atom and bond elements.
std::string molecule(const std::string& atoms, const std::string& bonds = "", const std::string& extra = "")
{
    // The pieces are joined as they are, without escaping, so a test can pass broken attributes on
    // purpose. The atoms get indices in the order they are written, and the tests rely on that
    // when they check atom 0, 1 and so on.
    std::string text = "<molecule><atomArray>" + atoms + "</atomArray>";
    // With no bonds the bondArray element is left out altogether instead of being written empty.
    if (!bonds.empty())
        text += "<bondArray>" + bonds + "</bondArray>";
    return text + extra + "</molecule>";
}

// Methanol with one element per atom. The text ends exactly at the closing molecule tag, so tests
// can add further text after it or wrap it in other elements.
const char* const METHANOL_ELEMENTS =
    "<molecule title=\"m\"><atomArray><atom id=\"a1\" elementType=\"C\" hydrogenCount=\"3\"/>"
    "<atom id=\"a2\" elementType=\"O\" hydrogenCount=\"1\"/></atomArray>"
    "<bondArray><bond atomRefs2=\"a1 a2\" order=\"1\"/></bondArray></molecule>";

// The same methanol with the atoms as space-separated lists: the first entry of each list belongs
// to a1, the second to a2. It must stay equal in content to the element form, since expectMethanol
// checks both.
const char* const METHANOL_ARRAYS =
    "<molecule title=\"m\"><atomArray atomID=\"a1 a2\" elementType=\"C O\" hydrogenCount=\"3 1\"/>"
    "<bondArray><bond atomRefs2=\"a1 a2\" order=\"1\"/></bondArray></molecule>";

// The counts are asserted first because the later checks index atoms 0 and 1 and bond 0. A failed
// ASSERT leaves only this helper; the calling test carries on after it.
void expectMethanol(Molecule& mol)
{
    ASSERT_EQ(2, mol.vertexCount());
    ASSERT_EQ(1, mol.edgeCount());
    EXPECT_EQ(6, mol.getAtomNumber(0));
    EXPECT_EQ(8, mol.getAtomNumber(1));
    EXPECT_EQ(3, mol.getImplicitH(0));
    EXPECT_EQ(1, mol.getImplicitH(1));
    EXPECT_EQ(1, mol.getBondOrder(0));
    EXPECT_STREQ("m", mol.name.ptr());
}

} // namespace

TEST(CmlLoaderTest, ReadsBothAtomForms)
{
    const char* const texts[] = {METHANOL_ELEMENTS, METHANOL_ARRAYS};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        Molecule mol;
        loadCml(text, mol);
        expectMethanol(mol);
    }

    // One id in both forms is one atom; the element's attributes win.
    Molecule mol;
    // The id a2 occurs in the list and as an element, so the count stays 2. Atom 1 changes from
    // carbon with charge 0 to nitrogen with charge 1.
    loadCml("<molecule><atomArray atomID=\"a1 a2\" elementType=\"C C\" formalCharge=\"0 0\">"
            "<atom id=\"a2\" elementType=\"N\" formalCharge=\"1\"/></atomArray></molecule>",
            mol);
    ASSERT_EQ(2, mol.vertexCount());
    EXPECT_EQ(7, mol.getAtomNumber(1));
    EXPECT_EQ(1, mol.getAtomCharge(1));

    // Array attributes of different lengths: the longest sets the count; an
    // atom without an element type is a pseudo atom with an empty label.
    loadCml("<molecule><atomArray atomID=\"a1\" elementType=\"C N\" mrvPseudo=\"x y z\"/></molecule>", mol);
    // The lists have one, two and three entries, so three atoms result although only the first has
    // an id. Atom 0 has type C and label x and becomes a pseudo atom; atom 2 has neither id nor
    // type and takes its label z from mrvPseudo. The count also shows that a load replaces the two
    // atoms mol held before.
    ASSERT_EQ(3, mol.vertexCount());
    EXPECT_TRUE(mol.isPseudoAtom(0));
    EXPECT_STREQ("x", mol.getPseudoAtom(0));
    EXPECT_TRUE(mol.isPseudoAtom(2));
    EXPECT_STREQ("z", mol.getPseudoAtom(2));

    // Coordinates: 2D wins in the element form, 3D in the array form.
    loadCml(molecule("<atom id=\"a\" elementType=\"C\" x2=\"1\" y2=\"2\" x3=\"5\" y3=\"6\" z3=\"7\"/>"), mol);
    // With x 1 and z 0 the 3D values are dropped as a whole; a mixture of both sets would give z
    // 7.
    EXPECT_FLOAT_EQ(1, mol.getAtomXyz(0).x);
    EXPECT_FLOAT_EQ(0, mol.getAtomXyz(0).z);
    loadCml("<molecule><atomArray atomID=\"a\" elementType=\"C\" x2=\"1\" y2=\"2\" x3=\"5\" y3=\"6\" z3=\"7\"/></molecule>", mol);
    // The same numbers in the array form give x 5 and z 7, so the two forms need separate checks.
    EXPECT_FLOAT_EQ(5, mol.getAtomXyz(0).x);
    EXPECT_FLOAT_EQ(7, mol.getAtomXyz(0).z);
}

TEST(CmlLoaderTest, LenientInputs)
{
    Molecule mol;
    // A document without any molecule element is no error and gives an empty molecule.
    loadCml("<cml><reaction/></cml>", mol);
    EXPECT_EQ(0, mol.vertexCount());

    // An omitted "*" atom and its bonds are skipped.
    loadCml(molecule("<atom id=\"a1\" elementType=\"C\"/><atom id=\"a2\" elementType=\"*\"/>",
                     "<bond atomRefs2=\"a1 a2\" order=\"1\"/>"),
            mol);
    // The skipped atom must still be known by its id: a bond that names it is dropped quietly,
    // while a bond to an id that was never declared is an error, as a9 shows in the Errors test.
    EXPECT_EQ(1, mol.vertexCount());
    EXPECT_EQ(0, mol.edgeCount());

    // The detector hands over the text from "<molecule" on.
    loadCml(std::string(METHANOL_ELEMENTS) + "</moleculeList></cml>", mol);
    expectMethanol(mol);

    // The first element whose name begins with "molecule", searched in
    // document order.
    loadCml(std::string("<cml><a><b/></a><moleculeX><atomArray><atom id=\"a\" elementType=\"N\"/></atomArray></moleculeX>") +
                METHANOL_ELEMENTS + "</cml>",
            mol);
    // One nitrogen means that moleculeX was read. A search for the exact name would have gone on
    // to methanol and given two atoms, and a search that stopped inside the first branch would
    // have found nothing.
    ASSERT_EQ(1, mol.vertexCount());
    EXPECT_EQ(7, mol.getAtomNumber(0));

    // A generic-group label keeps a carbon in a plain molecule; another
    // label makes a pseudo atom.
    loadCml(molecule("<atom id=\"a\" elementType=\"C\" mrvPseudo=\"M\"/><atom id=\"b\" elementType=\"C\" mrvPseudo=\"Lbl\"/>"
                     "<atom id=\"c\" elementType=\"N\" mrvPseudo=\"Lbl\"/><atom id=\"d\" elementType=\"Xy\"/>"
                     "<atom id=\"e\" elementType=\"R\"/>"),
            mol);
    EXPECT_EQ(6, mol.getAtomNumber(0));
    EXPECT_STREQ("Lbl", mol.getPseudoAtom(1));
    // The nitrogen has the same label as the carbon before it, yet it keeps its atomic number.
    EXPECT_EQ(7, mol.getAtomNumber(2));
    // Xy names no element, so the element type itself becomes the label of a pseudo atom.
    EXPECT_STREQ("Xy", mol.getPseudoAtom(3));
    EXPECT_TRUE(mol.isRSite(4));
}

TEST(CmlLoaderTest, ReadsAtomAndBondAttributes)
{
    Molecule mol;
    // One molecule covers many attributes at once. Atom 0 is a1, atom 1 is a2 and atom 2 is a3;
    // bond 0 joins the first two and bond 1 the last two.
    loadCml(molecule("<atom id=\"a1\" elementType=\"C\" isotope=\"13\" formalCharge=\"-1\" mrvMap=\"4\" reactionStereo=\"Inv\""
                     " exactChange=\"1\" mrvAlias=\"Me\" x2=\"1.5\" y2=\"-2\"/>"
                     "<atom id=\"a2\" elementType=\"N\" isotopeNumber=\"15\" mrvValence=\"x\" attachmentPoint=\"both\""
                     " reactionStereo=\"Ret\"/>"
                     "<atom id=\"a3\" elementType=\"O\" mrvValence=\"2\" attachmentPoint=\"2\" mrvAlias=\"0\"/>",
                     "<bond atomRefs2=\"a1 a2\" order=\"S\" mrvReactingCenter=\"4\"/><bond atomRefs2=\"a2 a3\" order=\"D\"/>"),
            mol);
    EXPECT_EQ(13, mol.getAtomIsotope(0));
    EXPECT_EQ(-1, mol.getAtomCharge(0));
    EXPECT_EQ(4, mol.aam_numbers[0]);
    // The word Inv is stored as 1 and Ret as 2.
    EXPECT_EQ(1, mol.inversion[0]);
    EXPECT_EQ(2, mol.inversion[1]);
    EXPECT_EQ(1, mol.exact_change[0]);
    // The isotope can come from either of two attributes: isotope on the first atom, isotopeNumber
    // on this one.
    EXPECT_EQ(15, mol.getAtomIsotope(1));
    // A valence that is no number is ignored without an error, unlike an isotope or a charge that
    // can't be parsed.
    EXPECT_FALSE(mol.isExplicitValenceSet(1));
    EXPECT_TRUE(mol.isExplicitValenceSet(2));
    EXPECT_EQ(4, mol.reacting_center[0]);
    // Orders may be letters as well as digits: S and D stand for single and double, so this bond
    // has order 2.
    EXPECT_EQ(2, mol.getBondOrder(1));
    // Attachment points 1 and 2.
    EXPECT_EQ(1, mol.getAttachmentPoint(1, 0));
    // The value "both" enters atom 1 under point 1 and under point 2. Atom 2 has only point 2, so
    // that list holds atom 1 and then atom 2.
    EXPECT_EQ(1, mol.getAttachmentPoint(2, 0));
    EXPECT_EQ(2, mol.getAttachmentPoint(2, 1));
    // Only the first alias makes a group; "0" does not.
    ASSERT_EQ(1, mol.countSGroups());
    // The assertion on the group count has to come first, since with no group there would be
    // nothing at begin() to refer to.
    DataSGroup& alias = static_cast<DataSGroup&>(mol.sgroups.getSGroup(mol.sgroups.begin()));
    EXPECT_STREQ("TARVIC_ALIAS", alias.data_name.ptr());
    EXPECT_STREQ("Me", alias.data.ptr());
    // The alias is displayed at the coordinates of its own atom, here 1.5 and -2.
    EXPECT_FLOAT_EQ(1.5, alias.display_pos.x);
    EXPECT_FLOAT_EQ(-2, alias.display_pos.y);

    struct Radical
    {
        const char* attributes;
        int radical;
    };
    // Several words share one number: divalent2, divalent3 and triplet all give 3. A spin
    // multiplicity is taken as the number itself. The word none and a missing attribute both give
    // 0.
    const Radical radicals[] = {
        {"radical=\"divalent1\"", 1}, {"radical=\"monovalent\"", 2}, {"radical=\"divalent3\"", 3},
        {"radical=\"divalent2\"", 3}, {"radical=\"triplet\"", 3},    {"radical=\"none\"", 0},
        {"spinMultiplicity=\"2\"", 2}, {"", 0},
    };
    for (const Radical& r : radicals)
    {
        SCOPED_TRACE(r.attributes);
        loadCml(molecule(std::string("<atom id=\"a\" elementType=\"C\" ") + r.attributes + "/>"), mol);
        EXPECT_EQ(r.radical, mol.getAtomRadical(0));
    }

    // A load on the same thread reuses the atom records of the last one:
    // nothing of their old texts may show through.
    loadCml(molecule("<atom id=\"a1\" elementType=\"C\"/><atom id=\"a2\" elementType=\"C\"/>"), mol);
    // The first load of this test set 1 and 2 in these places through reactionStereo. A leftover
    // text would show up here as something other than 0.
    EXPECT_EQ(0, mol.inversion[0]);
    EXPECT_EQ(0, mol.inversion[1]);

    // An R-site takes the R-groups it refers to.
    loadCml(molecule("<atom id=\"a\" elementType=\"R\" rgroupRef=\"3\"/>"), mol);
    // R-groups are numbered from 1 and bits from 0, so a reference to group 3 sets bit 2, which is
    // the value 4.
    EXPECT_EQ(1u << 2, mol.getRSiteBits(0));

    // The ignore-bad-valence option reaches the molecule.
    BufferScanner scanner(METHANOL_ELEMENTS);
    // The loader is built by hand because loadCml has no parameter for this option. Like the other
    // options it is set before the load.
    CmlLoader loader(scanner);
    loader.ignore_bad_valence = true;
    loader.loadMolecule(mol);
    EXPECT_TRUE(mol.getIgnoreBadValenceFlag());
}

TEST(CmlLoaderTest, Errors)
{
    struct Case
    {
        std::string text;
        const char* message;
    };
    // C and CC are ready-made atom lists. With CC both ids of a bond exist, so a faulty bond
    // attribute is reached and isn't hidden by an error about an unknown atom.
    const std::string C = "<atom id=\"a1\" elementType=\"C\"/>";
    const std::string CC = C + "<atom id=\"a2\" elementType=\"C\"/>";
    // The id %s%n checks that an id is printed literally and not used as a format string.
    // hydrogenCount includes explicit hydrogens: a count of 1 with two bonded H atoms would leave
    // 1 - 2 = -1 implicit ones. The coordinate 1e39 is above the largest float, about 3.4e38. The
    // zero byte is added as a char because inside a literal it would end the string.
    const Case cases[] = {
        {molecule("<atom elementType=\"C\"/>"), "CML loader: atom without an id"},
        {molecule("<atom id=\"a1\"/>"), "CML loader: atom without an elementType"},
        {molecule(C, "<bond atomRefs2=\"a1 a9\" order=\"1\"/>"), "CML loader: atom id a9 cannot be found"},
        {molecule(C, "<bond atomRefs2=\"a1 %s%n\" order=\"1\"/>"), "CML loader: atom id %s%n cannot be found"},
        {molecule(CC, "<bond order=\"1\"/>"), "CML loader: bond without atomRefs2"},
        {molecule(CC, "<bond atomRefs2=\"a1 a2\"/>"), "CML loader: bond without an order"},
        {molecule(CC, "<bond atomRefs2=\"a1 a2\" order=\"AR\"/>"), "CML loader: error parsing order"},
        // A plain molecule holds only orders 1 to 4.
        {molecule(CC, "<bond atomRefs2=\"a1 a2\" order=\"5\"/>"), "CML loader: error parsing order"},
        {molecule(CC, "<bond atomRefs2=\"a1 a2\" order=\"0\"/>"), "CML loader: error parsing order"},
        {molecule(CC, "<bond atomRefs2=\"a1 a2\" order=\"-3\"/>"), "CML loader: error parsing order"},
        {molecule(CC, "<bond atomRefs2=\"a1 a2\" order=\"1\" queryType=\"SD\"/>"),
         "CML loader: 'query type' bonds are allowed only for queries"},
        {molecule(CC, "<bond atomRefs2=\"a1 a2\" order=\"1\" mrvReactingCenter=\"x\"/>"),
         "CML loader: error parsing reacting center flag"},
        {molecule("<atom id=\"a1\" elementType=\"C\" mrvQueryProps=\"A:\"/>"),
         "CML loader: 'query features' are allowed only for queries"},
        {molecule("<atom id=\"a1\" elementType=\"C\" hydrogenCount=\"1\"/><atom id=\"a2\" elementType=\"H\"/>"
                  "<atom id=\"a3\" elementType=\"H\"/>",
                  "<bond atomRefs2=\"a1 a2\" order=\"1\"/><bond atomRefs2=\"a1 a3\" order=\"1\"/>"),
         "CML loader: hydrogenCount on atom 0 is less than the number of explicit hydrogens"},
        {molecule("<atom id=\"a1\" elementType=\"C\" hydrogenCount=\"-1\"/>"), "CML loader: negative hydrogen count"},
        {molecule("<atom id=\"a1\" elementType=\"C\" isotope=\"x\"/>"), "CML loader: error parsing isotope"},
        {molecule("<atom id=\"a1\" elementType=\"C\" formalCharge=\"+\"/>"), "CML loader: error parsing charge"},
        {molecule("<atom id=\"a1\" elementType=\"C\" spinMultiplicity=\"x\"/>"), "CML loader: error parsing spin multiplicity"},
        {molecule("<atom id=\"a1\" elementType=\"C\" hydrogenCount=\"x\"/>"), "CML loader: error parsing hydrogen count"},
        {molecule("<atom id=\"a1\" elementType=\"R\" rgroupRef=\"x\"/>"), "CML loader: error parsing R-group reference"},
        {molecule("<atom id=\"a1\" elementType=\"C\" attachmentPoint=\"x\"/>"), "CML loader: error parsing Attachment point"},
        {molecule("<atom id=\"a1\" elementType=\"C\" mrvMap=\"x\"/>"), "CML loader: error parsing atom-atom mapping"},
        {molecule("<atom id=\"a1\" elementType=\"C\" exactChange=\"x\"/>"), "CML loader: error parsing atom exact change flag"},
        // Coordinates that are no finite numbers.
        {molecule("<atom id=\"a1\" elementType=\"C\" x2=\"1e39\" y2=\"0\"/>"), "CML loader: coordinate 1e39 is out of range"},
        {molecule("<atom id=\"a1\" elementType=\"C\" x2=\"x\" y2=\"0\"/>"), "scanner: readFloat(): error parsing"},
        // XML holds no zero byte; the parser would stop at it, reading a
        // label or a document cut short there.
        {molecule(std::string("<atom id=\"a1\" elementType=\"Q") + '\0' + "e\"/>"),
         "CML loader: the XML text holds a zero byte"},
        {molecule(CC) + '\0' + molecule(C), "CML loader: the XML text holds a zero byte"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.message, plainError(c.text));
    }
    // Only the beginning is compared, by finding the prefix at position 0. What follows is the
    // parser's own wording, which the test should not depend on.
    EXPECT_EQ(0u, plainError("<molecule><atomArray></molecule>").find("CML loader: XML parsing error: "));
}

TEST(CmlLoaderTest, ElementNestingIsLimited)
{
    // 100,000 nested elements would overflow the stack inside the parser.
    std::string deep;
    for (int i = 0; i < 100000; i++)
        deep += "<a>";
    // The elements are never closed, so the text is malformed as well. The nesting message has to
    // come before any XML parsing error.
    EXPECT_EQ("CML loader: XML elements nested too deeply", plainError(deep));
    EXPECT_EQ("CML loader: XML elements nested too deeply", queryError(deep));

    // 256 levels in all still parse: the molecule at level 1 and 255 more
    // inside one of its elements.
    std::string open, close;
    // The molecule is level 1, the name element level 2, and these 254 elements fill levels 3 to
    // 256.
    for (int i = 0; i < 254; i++)
    {
        open += "<x>";
        close += "</x>";
    }
    Molecule mol;
    loadCml("<molecule><atomArray><atom id=\"a\" elementType=\"C\"/></atomArray><name>" + open + close +
                "</name></molecule>",
            mol);
    EXPECT_EQ(1, mol.vertexCount());
    // One more x element around the same chain makes 257 levels, the first depth that is refused.
    EXPECT_EQ("CML loader: XML elements nested too deeply",
              plainError("<molecule><name><x>" + open + close + "</x></name></molecule>"));
}

TEST(CmlLoaderTest, StereocentresFromAtomParities)
{
    // N, C, O and the centre itself as the implicit hydrogen.
    auto parity = [](const char* value) {
        // Naming the centre c itself in atomRefs4 marks the place of its implicit hydrogen, since
        // only three neighbours are bonded. The centre is written first and so has index 0.
        return molecule(std::string("<atom id=\"c\" elementType=\"C\"><atomParity atomRefs4=\"n m o c\">") + value +
                            "</atomParity></atom><atom id=\"n\" elementType=\"N\"/><atom id=\"m\" elementType=\"C\"/>"
                            "<atom id=\"o\" elementType=\"O\"/>",
                        "<bond atomRefs2=\"c n\" order=\"1\"/><bond atomRefs2=\"c m\" order=\"1\"/>"
                        "<bond atomRefs2=\"c o\" order=\"1\"/>");
    };
    Molecule plus, minus;
    loadCml(parity("1"), plus);
    loadCml(parity("-1"), minus);
    ASSERT_EQ(1, plus.stereocenters.size());
    ASSERT_EQ(1, minus.stereocenters.size());
    EXPECT_EQ(MoleculeStereocenters::STEREO_ABS, plus.stereocenters.getType(0));
    // A pyramid holds neighbour indices, with -1 for the implicit hydrogen, expected in the last
    // place. Swapping two of the other three reverses the handedness, while rotating all three
    // keeps it. So any of the three possible swaps is accepted between parity 1 and -1, but not an
    // equal or rotated order.
    const int* p = plus.stereocenters.getPyramid(0);
    const int* m = minus.stereocenters.getPyramid(0);
    EXPECT_EQ(-1, p[3]);
    EXPECT_EQ(-1, m[3]);
    // The two pyramids differ by one swap.
    EXPECT_TRUE((p[0] == m[1] && p[1] == m[0] && p[2] == m[2]) || (p[0] == m[0] && p[1] == m[2] && p[2] == m[1]) ||
                (p[0] == m[2] && p[1] == m[1] && p[2] == m[0]));

    // The parity is the text of the element and must be a number.
    EXPECT_EQ("CML loader: error parsing atomParity", plainError(parity("x")));
    // A pyramid must name the centre's own neighbours, each once.
    EXPECT_EQ("CML loader: atomParity of atom 0 names atom 1, which is not its neighbour",
              plainError(molecule("<atom id=\"c\" elementType=\"C\"><atomParity atomRefs4=\"n m o n\">1</atomParity></atom>"
                                  "<atom id=\"n\" elementType=\"N\"/><atom id=\"m\" elementType=\"C\"/>"
                                  "<atom id=\"o\" elementType=\"O\"/>",
                                  "<bond atomRefs2=\"m n\" order=\"1\"/><bond atomRefs2=\"c m\" order=\"1\"/>"
                                  "<bond atomRefs2=\"c o\" order=\"1\"/>")));
}

TEST(CmlLoaderTest, StereocentresAndCisTransFromDrawing)
{
    // A wedge at a centre with three neighbours drawn around it.
    const std::string atoms = "<atom id=\"c\" elementType=\"C\" x2=\"0\" y2=\"0\"/><atom id=\"n\" elementType=\"N\" x2=\"0\" y2=\"1\"/>"
                              "<atom id=\"m\" elementType=\"C\" x2=\"-0.87\" y2=\"-0.5\"/>"
                              "<atom id=\"o\" elementType=\"O\" x2=\"0.87\" y2=\"-0.5\"/>";
    // The wedge starts at c, the first atom of its bond, which is the centre. The three neighbours
    // lie about 120 degrees apart around it.
    const std::string bonds = "<bond atomRefs2=\"c n\" order=\"1\"><bondStereo>W</bondStereo></bond>"
                              "<bond atomRefs2=\"c m\" order=\"1\"/><bond atomRefs2=\"c o\" order=\"1\"/>";
    Molecule mol;
    loadCml(molecule(atoms, bonds), mol);
    EXPECT_EQ(1, mol.stereocenters.size());
    // The wedge letter W is also kept as the direction of the bond itself, apart from the centre
    // made from it.
    EXPECT_EQ(BOND_UP, mol.getBondDirection(0));

    // A wedge no centre uses.
    const std::string ethane = molecule("<atom id=\"a\" elementType=\"C\" x2=\"0\" y2=\"0\"/><atom id=\"b\" elementType=\"C\" x2=\"1\" y2=\"0\"/>",
                                        "<bond atomRefs2=\"a b\" order=\"1\"><bondStereo>H</bondStereo></bond>");
    // Neither carbon has more than one drawn neighbour, so no centre can account for the hashed
    // bond.
    EXPECT_EQ("CML loader: direction of bond #0 makes no sense", plainError(ethane));
    // The same text with ignore_errors set loads and simply has no stereocentre.
    loadCml(ethane, mol, true);
    EXPECT_EQ(0, mol.stereocenters.size());

    // Dichloroethene drawn trans; a second one drawn cis.
    auto ethene = [](const char* name, float y4) {
        // The name is a prefix for the four ids, so two copies can stand in one molecule. The
        // first chlorine is drawn above the double bond at y 1; y4 puts the other below it with
        // -1, which is trans, or above it with 1, which is cis.
        char text[600];
        snprintf(text, sizeof(text),
                 "<atom id=\"%s1\" elementType=\"Cl\" x2=\"-0.7\" y2=\"1\"/><atom id=\"%s2\" elementType=\"C\" x2=\"0\" y2=\"0\"/>"
                 "<atom id=\"%s3\" elementType=\"C\" x2=\"1.3\" y2=\"0\"/><atom id=\"%s4\" elementType=\"Cl\" x2=\"2\" y2=\"%g\"/>",
                 name, name, name, name, y4);
        return std::string(text);
    };
    // Gives three bonds along the chain with the double bond in the middle. The stereo text goes
    // inside that middle bond; an empty one leaves the configuration to the drawing.
    auto etheneBonds = [](const char* name, const char* stereo) {
        char text[600];
        snprintf(text, sizeof(text),
                 "<bond atomRefs2=\"%s1 %s2\" order=\"1\"/><bond atomRefs2=\"%s2 %s3\" order=\"2\">%s</bond>"
                 "<bond atomRefs2=\"%s3 %s4\" order=\"1\"/>",
                 name, name, name, name, stereo, name, name);
        return std::string(text);
    };
    loadCml(molecule(ethene("a", -1) + ethene("b", 1), etheneBonds("a", "") + etheneBonds("b", "")), mol);
    // The double bond is the second of three bonds in each copy, so the two have indices 1 and 3 +
    // 1 = 4.
    EXPECT_EQ(MoleculeCisTrans::TRANS, mol.cis_trans.getParity(1));
    EXPECT_EQ(MoleculeCisTrans::CIS, mol.cis_trans.getParity(4));

    // Notation on one bond switches coordinates off for all: the first bond
    // reads "C" against its drawing, the second gets nothing.
    loadCml(molecule(ethene("a", -1) + ethene("b", 1), etheneBonds("a", "<bondStereo>C</bondStereo>") + etheneBonds("b", "")),
            mol);
    EXPECT_EQ(MoleculeCisTrans::CIS, mol.cis_trans.getParity(1));
    // This bond is drawn cis and would have got a parity from its coordinates in the load before.
    EXPECT_EQ(0, mol.cis_trans.getParity(4));

    // atomRefs4 from the far side, and against the sorted substituents.
    loadCml(molecule(ethene("a", -1), etheneBonds("a", "<bondStereo atomRefs4=\"a4 a3 a2 a1\">T</bondStereo>")), mol);
    // Reading the chain from a4 to a1 names the same two substituents, so T still means trans.
    EXPECT_EQ(MoleculeCisTrans::TRANS, mol.cis_trans.getParity(1));
    // The two middle references must be the ends of the double bond, a2 and a3. Here they are a2
    // and a4.
    EXPECT_EQ("CML loader: atomRefs4 in bondStereo do not match the bond ends",
              plainError(molecule(ethene("a", -1), etheneBonds("a", "<bondStereo atomRefs4=\"a1 a2 a4 a3\">T</bondStereo>"))));
    // The middle pair is right this time, but the first reference is a3, the other end of the
    // double bond, and not a substituent of a2.
    EXPECT_EQ("CML loader: atomRefs4 in bondStereo do not match the substituents",
              plainError(molecule(ethene("a", -1), etheneBonds("a", "<bondStereo atomRefs4=\"a3 a2 a3 a4\">T</bondStereo>"))));

    // MDL convention value 3: either configuration.
    loadCml(molecule(ethene("a", -1),
                     etheneBonds("a", "<bondStereo convention=\"MDL\" conventionValue=\"3\"/>")),
            mol);
    // The bond is drawn trans, so the mark has to keep the coordinates from supplying a parity:
    // the bond is flagged as ignored and its parity stays 0.
    EXPECT_TRUE(mol.cis_trans.isIgnored(1));
    EXPECT_EQ(0, mol.cis_trans.getParity(1));

    EXPECT_EQ("CML loader: cis-trans notation on a non cis-trans bond #0",
              plainError(molecule("<atom id=\"a\" elementType=\"C\"/><atom id=\"b\" elementType=\"C\"/>",
                                  "<bond atomRefs2=\"a b\" order=\"1\"><bondStereo>C</bondStereo></bond>")));
}

TEST(CmlLoaderTest, QueryAtoms)
{
    struct Case
    {
        const char* attributes;
        std::vector<int> possible;
        std::vector<int> impossible;
    };
    // All rows have element type C, which gives way to the feature or label: Q excludes carbon,
    // for example. An exclamation mark turns the list into a list of excluded elements. A label
    // that ends in H also admits hydrogen, as X and XH show. M excludes carbon here, while in a
    // plain molecule the same label leaves the carbon as it is.
    const Case cases[] = {
        {"elementType=\"C\" mrvQueryProps=\"L,C,N:\"", {6, 7}, {8, 1}},
        {"elementType=\"C\" mrvQueryProps=\"L!C!N:\"", {8, 1}, {6, 7}},
        {"elementType=\"C\" mrvQueryProps=\"A:\"", {6, 8}, {1}},
        {"elementType=\"C\" mrvQueryProps=\"Q:\"", {8, 7}, {1, 6}},
        {"elementType=\"C\" mrvPseudo=\"AH\"", {1, 6, 26}, {}},
        {"elementType=\"C\" mrvPseudo=\"QH\"", {1, 8}, {6}},
        {"elementType=\"C\" mrvPseudo=\"XH\"", {1, 17}, {6}},
        {"elementType=\"C\" mrvPseudo=\"X\"", {9, 53}, {1, 6}},
        {"elementType=\"C\" mrvPseudo=\"MH\"", {1, 26, 11}, {6, 8, 2}},
        {"elementType=\"C\" mrvPseudo=\"M\"", {26, 11}, {1, 6, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        QueryMolecule mol;
        loadCmlQuery(molecule(std::string("<atom id=\"a\" ") + c.attributes + "/>"), mol);
        for (int number : c.possible)
            EXPECT_TRUE(mol.possibleAtomNumber(0, number)) << number;
        for (int number : c.impossible)
            EXPECT_FALSE(mol.possibleAtomNumber(0, number)) << number;
    }

    struct Range
    {
        const char* props;
        int code;
        std::vector<int> possible;
        std::vector<int> impossible;
    };
    // The highest values are open at the top: rb4 means four or more ring bonds, so even 100
    // matches, and s6 means six or more substituents. Smaller ones such as rb3, rb0 and s2 are
    // exact.
    const Range ranges[] = {
        {"rb4", QueryMolecule::ATOM_RING_BONDS, {4, 5, 100}, {3, 0}},
        {"rb3", QueryMolecule::ATOM_RING_BONDS, {3}, {2, 4}},
        {"rb0", QueryMolecule::ATOM_RING_BONDS, {0}, {1}},
        {"s6", QueryMolecule::ATOM_SUBSTITUENTS, {6, 7}, {5}},
        {"s2", QueryMolecule::ATOM_SUBSTITUENTS, {2}, {3}},
        {"u1", QueryMolecule::ATOM_UNSATURATION, {0}, {}},
    };
    for (const Range& r : ranges)
    {
        SCOPED_TRACE(r.props);
        QueryMolecule mol;
        loadCmlQuery(molecule(std::string("<atom id=\"a\" elementType=\"C\" mrvQueryProps=\"") + r.props + "\"/>"), mol);
        // The u1 row lists no impossible value, so this check is what shows that the feature
        // became a constraint at all.
        EXPECT_TRUE(mol.getAtom(0).hasConstraint(r.code));
        for (int value : r.possible)
            EXPECT_TRUE(mol.getAtom(0).possibleValue(r.code, value)) << value;
        for (int value : r.impossible)
            EXPECT_FALSE(mol.getAtom(0).possibleValue(r.code, value)) << value;
    }
    QueryMolecule mol;
    // Two features are given in one attribute, separated by a semicolon. The star sets the
    // as-drawn constraints instead of a number.
    loadCmlQuery(molecule("<atom id=\"a\" elementType=\"C\" mrvQueryProps=\"rb*;s*\"/>"), mol);
    EXPECT_TRUE(mol.getAtom(0).hasConstraint(QueryMolecule::ATOM_RING_BONDS_AS_DRAWN));
    EXPECT_TRUE(mol.getAtom(0).hasConstraint(QueryMolecule::ATOM_SUBSTITUENTS_AS_DRAWN));

    // Attributes become constraints; a radical word that names none still
    // adds radical 0.
    loadCmlQuery(molecule("<atom id=\"a\" elementType=\"N\" formalCharge=\"1\" isotope=\"15\" radical=\"none\" mrvValence=\"4\"/>"),
                 mol);
    int value;
    EXPECT_TRUE(mol.getAtom(0).sureValue(QueryMolecule::ATOM_CHARGE, value));
    EXPECT_EQ(1, value);
    EXPECT_TRUE(mol.getAtom(0).sureValue(QueryMolecule::ATOM_ISOTOPE, value));
    EXPECT_EQ(15, value);
    EXPECT_TRUE(mol.getAtom(0).sureValue(QueryMolecule::ATOM_RADICAL, value));
    EXPECT_EQ(0, value);
    EXPECT_TRUE(mol.getAtom(0).sureValue(QueryMolecule::ATOM_VALENCE, value));
    EXPECT_EQ(4, value);

    // The H feature counts the explicit hydrogens too.
    const std::string bonds = "<bond atomRefs2=\"a h\" order=\"1\"/>";
    loadCmlQuery(molecule("<atom id=\"a\" elementType=\"C\" mrvQueryProps=\"H0\"/><atom id=\"h\" elementType=\"H\"/>", bonds), mol);
    // H0 asks for no hydrogens besides those drawn. With one drawn, the total is 0 + 1 = 1
    // exactly.
    EXPECT_TRUE(mol.getAtom(0).sureValue(QueryMolecule::ATOM_TOTAL_H, value));
    EXPECT_EQ(1, value);
    loadCmlQuery(molecule("<atom id=\"a\" elementType=\"C\" mrvQueryProps=\"H2\"/><atom id=\"h\" elementType=\"H\"/>", bonds), mol);
    // H2 is a lower bound without an upper limit. With the drawn hydrogen the total starts at 2 +
    // 1 = 3, so 3 and 5 match and 2 does not.
    EXPECT_TRUE(mol.getAtom(0).possibleValue(QueryMolecule::ATOM_TOTAL_H, 3));
    EXPECT_TRUE(mol.getAtom(0).possibleValue(QueryMolecule::ATOM_TOTAL_H, 5));
    EXPECT_FALSE(mol.getAtom(0).possibleValue(QueryMolecule::ATOM_TOTAL_H, 2));

    // The bad number after rb is reported by the scanner, so the message starts with its prefix
    // and not with that of the loader.
    EXPECT_EQ(0u, queryError(molecule("<atom id=\"a\" elementType=\"C\" mrvQueryProps=\"rbx\"/>")).find("scanner: "));
}

TEST(CmlLoaderTest, QueryBonds)
{
    const std::string atoms = "<atom id=\"a\" elementType=\"C\"/><atom id=\"b\" elementType=\"C\"/>";
    struct Case
    {
        const char* attributes;
        std::vector<int> possible;
        std::vector<int> impossible;
    };
    // Order 4 is aromatic. The queryType decides over the order attribute: DA excludes 1 although
    // order="1" is given. A topology on the other hand leaves the order in force, so T in a ring
    // still admits 3 and not 1.
    const Case cases[] = {
        {"order=\"1\" queryType=\"SD\"", {1, 2}, {3, 4}},
        {"order=\"1\" queryType=\"SA\"", {1, 4}, {2, 3}},
        {"order=\"1\" queryType=\"DA\"", {2, 4}, {1, 3}},
        {"order=\"1\" queryType=\"Any\"", {1, 2, 3, 4}, {}},
        {"order=\"A\"", {4}, {1, 2}},
        {"order=\"T\" topology=\"ring\"", {3}, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        QueryMolecule mol;
        loadCmlQuery(molecule(atoms, std::string("<bond atomRefs2=\"a b\" ") + c.attributes + "/>"), mol);
        for (int order : c.possible)
            EXPECT_TRUE(mol.possibleBondOrder(0, order)) << order;
        for (int order : c.impossible)
            EXPECT_FALSE(mol.possibleBondOrder(0, order)) << order;
    }
    QueryMolecule mol;
    loadCmlQuery(molecule(atoms, "<bond atomRefs2=\"a b\" order=\"1\" topology=\"chain\"/>"), mol);
    int value;
    EXPECT_TRUE(mol.getBond(0).sureValue(QueryMolecule::BOND_TOPOLOGY, value));
    // A chain bond is stored as topology value 2.
    EXPECT_EQ(2, value);

    struct Error
    {
        const char* attributes;
        const char* message;
    };
    // Order 5 is refused with and without a topology, so both ways of building the bond are
    // covered. For an unknown queryType the message names the order, here 2, and not the type XY.
    const Error errors[] = {
        {"order=\"1\" topology=\"foo\"", "CML loader: unknown topology: foo"},
        {"order=\"5\"", "CML loader: unsupported bond order 5 in a query"},
        {"order=\"5\" topology=\"ring\"", "CML loader: unsupported bond order 5 in a query"},
        {"order=\"2\" queryType=\"XY\"", "CML loader: unknown bond type: 2"},
    };
    for (const Error& e : errors)
    {
        SCOPED_TRACE(e.attributes);
        EXPECT_EQ(e.message, queryError(molecule(atoms, std::string("<bond atomRefs2=\"a b\" ") + e.attributes + "/>")));
    }
}
