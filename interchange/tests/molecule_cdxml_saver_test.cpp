// MoleculeCdxmlSaver: the document frame, page size and print information,
// tables, texts and graphics, and molecules written as fragments (nodes,
// labels, bonds, stereo, query atoms, node ids), each read back as XML.
#include "interchange/molecule_cdxml_saver.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <locale.h>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "base/properties_map.h"
#include "formats/molfile_loader.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

// Drives the CDXML writer through small callbacks and checks the XML it produces. A callback gets
// a fresh saver over a memory array; run returns what the array then holds, errorOf the exception
// text. Because the text is copied before the saver is destroyed, the callback itself must end the
// document to get output. Tests then parse that text into a TinyXML document and look up elements
// by position and name, with fragmentDoc and fragmentOf wrapping the frame needed around a single
// molecule. Some checks read the raw text instead, where exact spelling matters.
std::string run(const std::function<void(MoleculeCdxmlSaver&)>& body)
{
    Array<char> buf;
    ArrayOutput out(buf);
    MoleculeCdxmlSaver saver(out);
    body(saver);
    return std::string(buf.ptr() != nullptr ? buf.ptr() : "", buf.size());
}

// The message of the error the body raises, with what the output then holds.
std::string errorOf(const std::function<void(MoleculeCdxmlSaver&)>& body, std::string* output = nullptr)
{
    Array<char> buf;
    ArrayOutput out(buf);
    MoleculeCdxmlSaver saver(out);
    // A body that raises nothing returns this text, so a comparison with an expected message fails
    // visibly instead of matching an empty string.
    std::string message = "(no error)";
    try
    {
        body(saver);
    }
    catch (Exception& e)
    {
        message = e.message();
    }
    // Read after the catch, so the caller sees what had reached the output by the time the error
    // left the body. The null check keeps a null pointer out of the string constructor when the
    // array holds nothing.
    if (output != nullptr)
        *output = std::string(buf.ptr() != nullptr ? buf.ptr() : "", buf.size());
    return message;
}

// Parsing adds to what a document holds: start from an empty one.
void parse(const std::string& text, TiXmlDocument& doc)
{
    // Clearing deletes the old nodes, so element pointers taken from an earlier parse of the same
    // document are dead after this call. Tests that reuse a document fetch their elements again.
    doc.Clear();
    doc.Parse(text.c_str());
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc() << "\n" << text;
}

// A missing attribute gives "(none)", which keeps it apart from one written with an empty value. A
// null element gives the same text, so lookups that may find nothing can be passed straight in.
std::string attr(const TiXmlElement* e, const char* name)
{
    const char* value = e != nullptr ? e->Attribute(name) : nullptr;
    return value != nullptr ? value : "(none)";
}

// Names come in document order, so comparing the whole vector fixes the order in which attributes
// are written as well as which ones are there. The element must not be null.
std::vector<std::string> attrNames(const TiXmlElement* e)
{
    std::vector<std::string> names;
    for (const TiXmlAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next())
        names.push_back(a->Name());
    return names;
}

// Looks one level down only and skips text nodes. Without a name it takes every child element,
// which lets a test check the total count and the order of mixed elements.
std::vector<const TiXmlElement*> children(const TiXmlElement* e, const char* name = nullptr)
{
    std::vector<const TiXmlElement*> out;
    for (const TiXmlElement* c = e->FirstChildElement(); c != nullptr; c = c->NextSiblingElement())
        if (name == nullptr || c->ValueStr() == name)
            out.push_back(c);
    return out;
}

// The texts of a label's runs joined with "|".
std::string labelText(const TiXmlElement* node)
{
    const TiXmlElement* t = node->FirstChildElement("t");
    // A node without a t element is told apart from one whose label is empty: the first gives "(no
    // label)", the second "".
    if (t == nullptr)
        return "(no label)";
    std::string out;
    for (const TiXmlElement* s : children(t, "s"))
    {
        // The separator is added only once there is text, so N with two hydrogens, written as the
        // runs "NH" and "2", reads "NH|2".
        if (!out.empty())
            out += "|";
        out += s->GetText() != nullptr ? s->GetText() : "";
    }
    return out;
}

void loadSmiles(const char* smiles, Molecule& mol)
{
    BufferScanner scanner(smiles);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

void loadSmarts(const char* smarts, QueryMolecule& mol)
{
    BufferScanner scanner(smarts);
    SmilesLoader loader(scanner);
    loader.loadSMARTS(mol);
}

void loadMolfile(const char* name, Molecule& mol)
{
    // The path is built printf-style from the data directory macro, which the build has to define,
    // and the file name.
    FileScanner scanner("%s/%s", INTERCHANGE_TEST_DATA, name);
    MolfileLoader loader(scanner);
    loader.loadMolecule(mol);
}

// One molecule as a fragment under a begun page.
std::string fragmentDoc(BaseMolecule& mol, const Vec2f& offset = Vec2f(0, 0), float scale = 1.f,
                        const Array<int>* ids = nullptr)
{
    return run([&](MoleculeCdxmlSaver& saver) {
        Array<int> none;
        saver.beginDocument(nullptr);
        saver.beginPage(nullptr);
        saver.saveMoleculeFragment(mol, offset, scale, 7, ids != nullptr ? *ids : none);
        saver.endPage();
        saver.endDocument();
    });
}

// The returned element belongs to the document, so it is valid only until that document is parsed
// into again or destroyed. Both the page and the root must exist.
const TiXmlElement* fragmentOf(const TiXmlDocument& doc)
{
    return doc.RootElement()->FirstChildElement("page")->FirstChildElement("fragment");
}

} // namespace

TEST(MoleculeCdxmlSaver, DocumentFrameWithDefaultTables)
{
    std::string text = run([](MoleculeCdxmlSaver& saver) {
        saver.beginDocument(nullptr);
        saver.addDefaultFontTable();
        saver.addDefaultColorTable();
        saver.beginPage(nullptr);
        saver.endPage();
        saver.endDocument();
    });
    // The declaration and document type are compared in the raw text, starting at position 0,
    // since nothing may come before an XML declaration.
    EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE CDXML SYSTEM \"http://"));
    EXPECT_NE(std::string::npos, text.find("/xml/cdxml.dtd\" >\n<CDXML "));

    TiXmlDocument doc;
    parse(text, doc);
    const TiXmlElement* root = doc.RootElement();
    EXPECT_EQ("CDXML", root->ValueStr());
    // LabelFont and CaptionFont name the ids 3 and 4 that the default font table defines below, so
    // a change to one side needs the other changed too.
    EXPECT_EQ((std::vector<std::string>{"BondLength", "LabelFont", "CaptionFont"}), attrNames(root));
    EXPECT_EQ("30.000000", attr(root, "BondLength"));
    EXPECT_EQ("3", attr(root, "LabelFont"));
    EXPECT_EQ("4", attr(root, "CaptionFont"));

    std::vector<const TiXmlElement*> top = children(root);
    ASSERT_EQ(3u, top.size());
    EXPECT_EQ("fonttable", top[0]->ValueStr());
    EXPECT_EQ("colortable", top[1]->ValueStr());
    EXPECT_EQ("page", top[2]->ValueStr());

    std::vector<const TiXmlElement*> fonts = children(top[0]);
    ASSERT_EQ(2u, fonts.size());
    EXPECT_EQ((std::vector<std::string>{"id", "charset", "name"}), attrNames(fonts[0]));
    EXPECT_EQ("3", attr(fonts[0], "id"));
    EXPECT_EQ("Arial", attr(fonts[0], "name"));
    EXPECT_EQ("4", attr(fonts[1], "id"));
    EXPECT_EQ("Times New Roman", attr(fonts[1], "name"));
    EXPECT_EQ("iso-8859-1", attr(fonts[1], "charset"));

    std::vector<const TiXmlElement*> colors = children(top[1], "color");
    ASSERT_EQ(9u, colors.size());
    const char* expected[9][3] = {{"1", "1", "1"}, {"0", "0", "0"}, {"1", "0", "0"},
                                  {"1", "1", "0"}, {"0", "1", "0"}, {"0", "1", "1"},
                                  {"0", "0", "1"}, {"1", "0", "1"}, {"0.5", "0.5", "0.5"}};
    for (int i = 0; i < 9; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i][0], attr(colors[i], "r"));
        EXPECT_EQ(expected[i][1], attr(colors[i], "g"));
        EXPECT_EQ(expected[i][2], attr(colors[i], "b"));
        // The default colours have no id attribute, unlike a colour added through addColorToTable
        // with a number.
        EXPECT_EQ("(none)", attr(colors[i], "id"));
    }
    EXPECT_NE(std::string::npos, text.find("<color r=\"0.5\" g=\"0.5\" b=\"0.5\"/>"));

    EXPECT_EQ("1", attr(top[2], "HeightPages"));
    EXPECT_EQ("1", attr(top[2], "WidthPages"));
    EXPECT_EQ("(none)", attr(root, "PrintMargins"));
    EXPECT_EQ("(none)", attr(root, "MacPrintInfo"));
}

// Bounds passed to beginDocument are what bring in the print attributes and set the page count.
// With a page height of 64 units, a height of 5 fits on one page, while 70 needs two.
TEST(MoleculeCdxmlSaver, PageSizeFromBounds)
{
    struct Case
    {
        float max_x, max_y;
        const char* heights;
        const char* info_head; // the first fifteen groups of the print information
    } cases[] = {
        {10, 5, "1", "000300000258025800000000073a0c1c00000000073a0c1c03670172026c"},
        // Taller than the page: two pages, the height cut to 16600 (40d8).
        {20, 70, "2", "000300000258025800000000" "40d815e0" "00000000" "40d815e0" "03670cf80460"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.max_y);
        std::string text = run([&](MoleculeCdxmlSaver& saver) {
            MoleculeCdxmlSaver::Bounds bounds;
            // Only the maximum corner is set here; the minimum stays as Bounds constructs it.
            bounds.max = Vec2f(c.max_x, c.max_y);
            saver.beginDocument(&bounds);
            saver.beginPage(nullptr);
            saver.endPage();
            saver.endDocument();
        });
        TiXmlDocument doc;
        parse(text, doc);
        const TiXmlElement* root = doc.RootElement();
        EXPECT_EQ("36 36 36 36", attr(root, "PrintMargins"));
        std::string info = attr(root, "MacPrintInfo");
        // The value is 60 groups of four characters. The checks cover the first 15 groups (60
        // characters), groups 24 and 25 at offsets 96 and 100, and the zero tail: 104 + 136 = 240.
        // The assertion must come first, as substr throws when its start lies beyond the end.
        ASSERT_EQ(240u, info.size());
        EXPECT_EQ(c.info_head, info.substr(0, 60));
        EXPECT_EQ("0064", info.substr(96, 4));
        EXPECT_EQ("0064", info.substr(100, 4));
        EXPECT_EQ(std::string(136, '0'), info.substr(104));
        EXPECT_EQ(c.heights, attr(root->FirstChildElement("page"), "HeightPages"));
    }
}

// The page count belongs to the saver and beginDocument(nullptr) does not reset it. A height of
// 200 over pages of 64 gives 3.125, rounded up to 4, and the second document still reports 4
// although it was given no bounds.
TEST(MoleculeCdxmlSaver, PageCountStaysRaisedForLaterDocuments)
{
    std::string text = run([](MoleculeCdxmlSaver& saver) {
        MoleculeCdxmlSaver::Bounds bounds;
        bounds.max = Vec2f(1, 200);
        saver.beginDocument(&bounds);
        saver.beginDocument(nullptr); // drops the first document unprinted
        saver.beginPage(nullptr);
        saver.endPage();
        saver.endDocument();
    });
    TiXmlDocument doc;
    parse(text, doc);
    EXPECT_EQ("(none)", attr(doc.RootElement(), "MacPrintInfo"));
    EXPECT_EQ("4", attr(doc.RootElement()->FirstChildElement("page"), "HeightPages"));
    // A single child, the page, shows that nothing of the dropped document was carried over into
    // the new tree.
    EXPECT_EQ(1u, children(doc.RootElement()).size());
}

// Null and empty table text are accepted and add no element at all, not even an empty table. Other
// text goes into the table as markup, and single entries can be added afterwards.
TEST(MoleculeCdxmlSaver, CustomTables)
{
    std::string text = run([](MoleculeCdxmlSaver& saver) {
        saver.beginDocument(nullptr);
        saver.addFontTable(nullptr);
        saver.addFontTable("");
        saver.addColorTable(nullptr);
        saver.addColorTable("");
        saver.endDocument();
    });
    TiXmlDocument doc;
    parse(text, doc);
    EXPECT_EQ(0u, children(doc.RootElement()).size());

    text = run([](MoleculeCdxmlSaver& saver) {
        saver.beginDocument(nullptr);
        saver.beginPage(nullptr);
        saver.addFontTable("<font id=\"9\" name=\"Courier\"/><font id=\"10\" name=\"Symbol\"/>");
        saver.addFontToTable(11, "iso-8859-1", "Helvetica");
        // An id of -1 means no id: the entry is written with charset and name alone.
        saver.addFontToTable(-1, "utf-8", "Unnumbered");
        saver.addColorTable("<color r=\"0.25\" g=\"0\" b=\"0\"/>");
        saver.addColorToTable(12, 0, 1, 0);
        saver.endPage();
        saver.endDocument();
    });
    parse(text, doc);
    // Checked in the raw text because the caller's entries must appear as given, with their angle
    // brackets and quotes not escaped.
    EXPECT_NE(std::string::npos, text.find("<font id=\"9\" name=\"Courier\"/><font id=\"10\" name=\"Symbol\"/>"));
    const TiXmlElement* fonttable = doc.RootElement()->FirstChildElement("fonttable");
    ASSERT_NE(nullptr, fonttable);
    std::vector<const TiXmlElement*> fonts = children(fonttable);
    ASSERT_EQ(4u, fonts.size());
    EXPECT_EQ("11", attr(fonts[2], "id"));
    EXPECT_EQ("Helvetica", attr(fonts[2], "name"));
    EXPECT_EQ((std::vector<std::string>{"charset", "name"}), attrNames(fonts[3]));
    // Tables go under the root even while the page is current.
    const TiXmlElement* colortable = doc.RootElement()->FirstChildElement("colortable");
    ASSERT_NE(nullptr, colortable);
    std::vector<const TiXmlElement*> colors = children(colortable);
    // Eight entries come before the caller's own, so the 0.25 colour has index 8 and the one from
    // addColorToTable index 9, ten in all.
    ASSERT_EQ(10u, colors.size());
    EXPECT_EQ("0.25", attr(colors[8], "r"));
    EXPECT_EQ((std::vector<std::string>{"id", "r", "g", "b"}), attrNames(colors[9]));
    EXPECT_EQ("12", attr(colors[9], "id"));
    // The page was current during the calls, so an empty page confirms that no table entry landed
    // there.
    EXPECT_EQ(0u, children(doc.RootElement()->FirstChildElement("page")).size());
}

// The exception leaves the body before endDocument runs, and the tree is printed only there, so
// the output holds no half-written document. Both table kinds go through the same check.
TEST(MoleculeCdxmlSaver, OneCharacterTableTextFailsAndPrintsNothing)
{
    for (bool font : {true, false})
    {
        SCOPED_TRACE(font);
        std::string output;
        std::string message = errorOf(
            [&](MoleculeCdxmlSaver& saver) {
                saver.beginDocument(nullptr);
                if (font)
                    saver.addFontTable("x");
                else
                    saver.addColorTable("x");
                saver.endDocument();
            },
            &output);
        EXPECT_EQ("array: remove(): invalid index -1 with span 1 (size=0)", message);
        EXPECT_EQ("", output);
    }
}

// New elements go under the current element. beginPage and startCurrentElement move it down,
// endCurrentElement and endPage move it back up, so the calls must pair. The list of eight page
// children and the last child of the root follow from this order.
TEST(MoleculeCdxmlSaver, CurrentElementNestingTextsAndGraphics)
{
    std::string text = run([](MoleculeCdxmlSaver& saver) {
        saver.beginDocument(nullptr);
        saver.beginPage(nullptr);
        // Unlike addFontTable, which goes to the root, this call puts its table under whatever
        // element is current.
        saver.addDefaultFontTable(); // under the page, the current element
        PropertiesMap attrs;
        // Inserted as b, then a, so that the expected order "id, b, a" shows attributes keeping
        // insertion order and not being sorted by name.
        attrs.insert("b", "2");
        attrs.insert("a", "1");
        Array<char> name;
        name.readString("group", true);
        saver.startCurrentElement(5, name, attrs);
        name.readString("item", true);
        // Adds a child without making it current, so the text added next becomes its sibling
        // inside the group. The id of -1 is left out.
        saver.addCustomElement(-1, name, attrs);
        saver.addText(Vec2f(1, 2), "left", "Left");
        saver.endCurrentElement();
        saver.addText(Vec2f(0.5f, -1), "mid");
        saver.addTitle(Vec2f(-1, 0), "Title");
        saver.addCustomText(Vec2f(1, 1), "Right", 0.5f, "<s font=\"3\">raw</s>");
        saver.addCustomText(Vec2f(1, 1), "Right", 0.5f, "x");
        PropertiesMap graphic_attrs;
        graphic_attrs.insert("GraphicType", "Line");
        saver.addGraphic(8, Vec2f(1, 2), Vec2f(3, 4), graphic_attrs);
        saver.addGraphic(0, Vec2f(0, 0), Vec2f(0, 0), graphic_attrs);
        saver.endPage();
        saver.addText(Vec2f(0, 0), "on root");
        saver.endDocument();
    });
    TiXmlDocument doc;
    parse(text, doc);
    const TiXmlElement* root = doc.RootElement();
    const TiXmlElement* page = root->FirstChildElement("page");
    std::vector<const TiXmlElement*> items = children(page);
    ASSERT_EQ(8u, items.size());
    EXPECT_EQ("fonttable", items[0]->ValueStr());

    const TiXmlElement* group = items[1];
    EXPECT_EQ("group", group->ValueStr());
    EXPECT_EQ((std::vector<std::string>{"id", "b", "a"}), attrNames(group));
    std::vector<const TiXmlElement*> inner = children(group);
    ASSERT_EQ(2u, inner.size());
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), attrNames(inner[0]));
    // Positions are multiplied by the bond length of 30 and y changes sign, as the page's y axis
    // points down: (1, 2) becomes 30 and -60.
    EXPECT_EQ("30.000000 -60.000000", attr(inner[1], "p"));
    EXPECT_EQ("Left", attr(inner[1], "Justification"));

    const TiXmlElement* mid = items[2];
    EXPECT_EQ((std::vector<std::string>{"p", "Justification", "InterpretChemically"}), attrNames(mid));
    EXPECT_EQ("15.000000 30.000000", attr(mid, "p"));
    // Center is the alignment used when the caller gives none; the text inside the group passed
    // "Left".
    EXPECT_EQ("Center", attr(mid, "Justification"));
    EXPECT_EQ("no", attr(mid, "InterpretChemically"));
    const TiXmlElement* run_s = mid->FirstChildElement("s");
    EXPECT_EQ("3", attr(run_s, "font"));
    EXPECT_EQ("10", attr(run_s, "size"));
    EXPECT_EQ("96", attr(run_s, "face"));
    EXPECT_STREQ("mid", run_s->GetText());

    const TiXmlElement* title = items[3]->FirstChildElement("s");
    // The y of 0 is negated as a floating-point number, which gives a negative zero, so the
    // printed value has a minus sign.
    EXPECT_EQ("-30.000000 -0.000000", attr(items[3], "p"));
    EXPECT_EQ("4", attr(title, "font"));
    EXPECT_EQ("18", attr(title, "size"));
    EXPECT_EQ("1", attr(title, "face"));
    EXPECT_STREQ("Title", title->GetText());

    EXPECT_EQ((std::vector<std::string>{"p", "Justification", "LineHeight"}), attrNames(items[4]));
    EXPECT_EQ("0.500000", attr(items[4], "LineHeight"));
    // Custom text is inserted as markup: the s element stands in the output as passed, without
    // escaping and without an added run around it.
    EXPECT_NE(std::string::npos, text.find("<s font=\"3\">raw</s>"));
    EXPECT_EQ(nullptr, items[5]->FirstChild());

    EXPECT_EQ((std::vector<std::string>{"id", "BoundingBox", "GraphicType"}), attrNames(items[6]));
    EXPECT_EQ("8", attr(items[6], "id"));
    EXPECT_EQ("30.000000 -60.000000 90.000000 -120.000000", attr(items[6], "BoundingBox"));
    // A graphic with id 0 is written without an id, while 8 is kept. The caller's attributes
    // follow the bounding box.
    EXPECT_EQ((std::vector<std::string>{"BoundingBox", "GraphicType"}), attrNames(items[7]));

    // After endPage the root is current again.
    EXPECT_EQ("t", children(root).back()->ValueStr());
}

// Both heights are in the units of the coordinates passed in, before the factor of 30. The 64 is
// the page height that decides the page counts in the tests with bounds.
TEST(MoleculeCdxmlSaver, Heights)
{
    Array<char> buf;
    ArrayOutput out(buf);
    MoleculeCdxmlSaver saver(out);
    EXPECT_FLOAT_EQ(64.f, saver.pageHeight());
    EXPECT_FLOAT_EQ(0.425f, saver.textLineHeight());
}

// The rows show when a node gets a label and a hydrogen count. Carbon has no NumHydrogens and here
// is labelled only as lone, neutral methane; with a charge, an isotope or a radical it stays bare.
// Nitrogen, oxygen and chlorine carry both, with "0" written out when no hydrogen is left, as in
// "CN(C)C".
TEST(MoleculeCdxmlFragment, NodesAndLabels)
{
    struct Case
    {
        const char* smiles;
        int atom;
        const char* element;
        const char* charge;
        const char* hydrogens;
        const char* extra; // "name=value" of one more attribute, or ""
        const char* label; // the label's runs joined by "|"
    } cases[] = {
        {"C", 0, "6", "(none)", "(none)", "", "CH4"},
        {"[CH3+]", 0, "6", "1", "(none)", "", "(no label)"},
        {"CN", 1, "7", "(none)", "2", "", "NH|2"},
        {"CO", 1, "8", "(none)", "1", "", "OH"},
        {"CN(C)C", 1, "7", "(none)", "0", "", "N"},
        {"[H]C", 0, "1", "(none)", "(none)", "", "H"},
        {"C[13CH3]", 1, "6", "(none)", "(none)", "Isotope=13", "(no label)"},
        {"C[N+](C)(C)C", 1, "7", "1", "0", "", "N"},
        {"C[CH2]", 1, "6", "(none)", "(none)", "Radical=Doublet", "(no label)"},
        {"[Na+].[Cl-]", 1, "17", "-1", "0", "", "Cl"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        loadSmiles(c.smiles, mol);
        TiXmlDocument doc;
        parse(fragmentDoc(mol), doc);
        const TiXmlElement* fragment = fragmentOf(doc);
        EXPECT_EQ("7", attr(fragment, "id"));
        std::vector<const TiXmlElement*> nodes = children(fragment, "n");
        // The assertion guards the indexing below and relies on nodes being written one per atom,
        // in index order.
        ASSERT_EQ((size_t)mol.vertexCount(), nodes.size());
        const TiXmlElement* node = nodes[c.atom];
        EXPECT_EQ(std::to_string(c.atom + 1), attr(node, "id"));
        EXPECT_EQ(c.element, attr(node, "Element"));
        EXPECT_EQ(c.charge, attr(node, "Charge"));
        EXPECT_EQ(c.hydrogens, attr(node, "NumHydrogens"));
        std::string extra = c.extra;
        if (!extra.empty())
        {
            // Splits a row's extra at the equals sign: "Isotope=13" looks up the attribute Isotope
            // and expects 13.
            size_t eq = extra.find('=');
            EXPECT_EQ(extra.substr(eq + 1), attr(node, extra.substr(0, eq).c_str()));
        }
        EXPECT_EQ(c.label, labelText(node));
        // Without coordinates the node has no position but its label has.
        EXPECT_EQ("(none)", attr(node, "p"));
        if (node->FirstChildElement("t") != nullptr)
        {
            EXPECT_EQ("0.000000 -0.000000", attr(node->FirstChildElement("t"), "p"));
        }
    }
}

// The hydrogen count is a run of its own because its face differs: "NH" has face 96 and "2" has
// 32. The lone methane label also uses another attribute, Justification with Center, where a
// bonded atom has LabelJustification.
TEST(MoleculeCdxmlFragment, LabelRunStyles)
{
    Molecule mol;
    loadSmiles("CN", mol);
    TiXmlDocument doc;
    parse(fragmentDoc(mol), doc);
    const TiXmlElement* t = children(fragmentOf(doc), "n")[1]->FirstChildElement("t");
    EXPECT_EQ((std::vector<std::string>{"p", "LabelJustification"}), attrNames(t));
    EXPECT_EQ("Left", attr(t, "LabelJustification"));
    std::vector<const TiXmlElement*> runs = children(t, "s");
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ("96", attr(runs[0], "face"));
    EXPECT_EQ("32", attr(runs[1], "face"));
    EXPECT_EQ("3", attr(runs[1], "font"));

    Molecule methane;
    loadSmiles("C", methane);
    // This parse deletes the tree that t and runs point into, so t is looked up again before use.
    parse(fragmentDoc(methane), doc);
    t = children(fragmentOf(doc), "n")[0]->FirstChildElement("t");
    EXPECT_EQ((std::vector<std::string>{"p", "Justification"}), attrNames(t));
    EXPECT_EQ("Center", attr(t, "Justification"));
}

// Both kinds become nodes of type GenericNickname without an Element. A pseudo atom uses its own
// name as nickname and label; an R-site has the fixed nickname "A" and shows its real symbol only
// in the label.
TEST(MoleculeCdxmlFragment, PseudoAtomAndRSite)
{
    Molecule mol;
    int c = mol.addAtom(6);
    int pseudo = mol.addAtom(Molecule::ELEM_PSEUDO);
    mol.setPseudoAtom(pseudo, "Boc");
    int rsite = mol.addAtom(Molecule::ELEM_RSITE);
    mol.allowRGroupOnRSite(rsite, 1);
    mol.addBond(c, pseudo, 1);
    mol.addBond(c, rsite, 1);
    TiXmlDocument doc;
    parse(fragmentDoc(mol), doc);
    std::vector<const TiXmlElement*> nodes = children(fragmentOf(doc), "n");
    ASSERT_EQ(3u, nodes.size());
    EXPECT_EQ((std::vector<std::string>{"id", "NodeType", "GenericNickname"}), attrNames(nodes[1]));
    EXPECT_EQ("GenericNickname", attr(nodes[1], "NodeType"));
    EXPECT_EQ("Boc", attr(nodes[1], "GenericNickname"));
    EXPECT_EQ("Boc", labelText(nodes[1]));
    EXPECT_EQ("A", attr(nodes[2], "GenericNickname"));
    Array<char> symbol;
    mol.getAtomSymbol(rsite, symbol);
    // Compared with the molecule's own symbol for the site, so the test does not depend on how
    // R-sites are spelled.
    EXPECT_EQ(symbol.ptr(), labelText(nodes[2]));
    EXPECT_EQ("(no label)", labelText(nodes[0]));
}

TEST(MoleculeCdxmlFragment, UnsupportedRadicalFailsAndPrintsNothing)
{
    Molecule mol;
    loadSmiles("CC", mol);
    // The value is set by hand on the second atom, after loading. The error comes from the
    // fragment call, so endPage and endDocument are not reached and the output stays empty.
    mol.setAtomRadical(1, 4);
    std::string output;
    std::string message = errorOf(
        [&](MoleculeCdxmlSaver& saver) {
            saver.beginDocument(nullptr);
            saver.beginPage(nullptr);
            saver.saveMoleculeFragment(mol, Vec2f(0, 0), 1.f, -1, Array<int>());
            saver.endPage();
            saver.endDocument();
        },
        &output);
    EXPECT_EQ("molecule CDXML saver: Radical type 4 is not supported", message);
    EXPECT_EQ("", output);
}

// The molecule has six aromatic ring bonds, two single, one double and one triple, ten in all.
// Bonds are expected in edge index order, so the i-th b element is compared with edge i.
TEST(MoleculeCdxmlFragment, BondOrders)
{
    Molecule mol;
    loadSmiles("c1ccccc1C=CC#N", mol);
    TiXmlDocument doc;
    parse(fragmentDoc(mol), doc);
    std::vector<const TiXmlElement*> bonds = children(fragmentOf(doc), "b");
    ASSERT_EQ(10u, bonds.size());
    for (int i = 0; i < 10; i++)
    {
        SCOPED_TRACE(i);
        const Edge& edge = mol.getEdge(i);
        EXPECT_EQ(std::to_string(edge.beg + 1), attr(bonds[i], "B"));
        EXPECT_EQ(std::to_string(edge.end + 1), attr(bonds[i], "E"));
        switch (mol.getBondOrder(i))
        {
        // Aromatic bonds have order 4 in the molecule and are written as 1.5 with both lines
        // dashed. A single bond has no Order attribute at all, and double and triple bonds write
        // their number.
        case 4:
            EXPECT_EQ((std::vector<std::string>{"B", "E", "Order", "Display", "Display2"}), attrNames(bonds[i]));
            EXPECT_EQ("1.5", attr(bonds[i], "Order"));
            EXPECT_EQ("Dash", attr(bonds[i], "Display"));
            EXPECT_EQ("Dash", attr(bonds[i], "Display2"));
            break;
        case 1:
            EXPECT_EQ((std::vector<std::string>{"B", "E"}), attrNames(bonds[i]));
            break;
        default:
            EXPECT_EQ(std::to_string(mol.getBondOrder(i)), attr(bonds[i], "Order"));
        }
    }
}

// Without coordinates the drawing cannot show the geometry, so a double bond with a parity lists
// its substituents in BondCircularOrdering. With parity 0, as in "FC=CF", the attribute is left
// out.
TEST(MoleculeCdxmlFragment, CisTransWithoutCoordinates)
{
    for (const char* smiles : {"F/C=C/F", "F/C=C\\F", "FC=CF"})
    {
        SCOPED_TRACE(smiles);
        Molecule mol;
        loadSmiles(smiles, mol);
        TiXmlDocument doc;
        parse(fragmentDoc(mol), doc);
        const TiXmlElement* bond = children(fragmentOf(doc), "b")[1];
        int parity = mol.cis_trans.getParity(1);
        if (parity == 0)
        {
            EXPECT_EQ("(none)", attr(bond, "BondCircularOrdering"));
            continue;
        }
        const int* s = mol.cis_trans.getSubstituents(1);
        int n[4] = {s[0] + 1, s[1] + 1, s[2] + 1, s[3] + 1};
        // The substituents are stored by side, so for a trans bond the last two change places to
        // give the order around the bond.
        if (parity == MoleculeCisTrans::TRANS)
            std::swap(n[2], n[3]);
        std::string expected = std::to_string(n[0]) + " " + std::to_string(n[1]) + " " + std::to_string(n[2]) +
                               " " + std::to_string(n[3]);
        EXPECT_EQ(expected, attr(bond, "BondCircularOrdering"));
    }
    // The trans bond's missing substituents (-1) give 0; the far ones swap.
    Molecule mol;
    loadSmiles("F/C=C/F", mol);
    ASSERT_EQ(MoleculeCisTrans::TRANS, mol.cis_trans.getParity(1));
    TiXmlDocument doc;
    parse(fragmentDoc(mol), doc);
    // In "F/C=C/F" the fluorines are atoms 0 and 3, so the substituents 0, -1, 3, -1 become 1, 0,
    // 4, 0 after adding one. Swapping the last two for trans gives "1 0 0 4".
    EXPECT_EQ("1 0 0 4", attr(children(fragmentOf(doc), "b")[1], "BondCircularOrdering"));
}

// Without coordinates there are no wedges to carry the configuration, so the node gets Geometry
// and BondOrdering. The ordering is the stored pyramid in its own order, with one added to each
// entry as for node ids.
TEST(MoleculeCdxmlFragment, StereocentreWithoutCoordinates)
{
    Molecule mol;
    loadSmiles("N[C@@H](C)C(=O)O", mol);
    // Types are compared by enum order: the writer skips STEREO_ANY, so the test first makes sure
    // the parsed centre ranks above it.
    ASSERT_GT(mol.stereocenters.getType(1), MoleculeStereocenters::STEREO_ANY);
    TiXmlDocument doc;
    parse(fragmentDoc(mol), doc);
    const TiXmlElement* fragment = fragmentOf(doc);
    const TiXmlElement* centre = children(fragment, "n")[1];
    EXPECT_EQ("Tetrahedral", attr(centre, "Geometry"));
    const int* pyramid = mol.stereocenters.getPyramid(1);
    std::string expected;
    for (int k = 0; k < 4; k++)
        expected += (k > 0 ? " " : "") + std::to_string(pyramid[k] + 1);
    EXPECT_EQ(expected, attr(centre, "BondOrdering"));
    EXPECT_EQ("(none)", attr(children(fragment, "n")[0], "Geometry"));

    // An abs centre makes the molecule chiral: the mark follows the bonds.
    std::vector<const TiXmlElement*> all = children(fragment);
    const TiXmlElement* mark = all.back();
    EXPECT_EQ("graphic", mark->ValueStr());
    EXPECT_EQ((std::vector<std::string>{"BoundingBox", "GraphicType", "SymbolType", "FrameType"}), attrNames(mark));
    EXPECT_EQ("Symbol", attr(mark, "GraphicType"));
    EXPECT_EQ("Absolute", attr(mark, "SymbolType"));
    EXPECT_STREQ("Chiral", mark->FirstChildElement("t")->FirstChildElement("s")->GetText());

    // A centre of type any is not written.
    mol.stereocenters.setType(1, MoleculeStereocenters::STEREO_ANY, 0);
    parse(fragmentDoc(mol), doc);
    EXPECT_EQ("(none)", attr(children(fragmentOf(doc), "n")[1], "Geometry"));
    // With its only centre set to any, the molecule no longer counts as chiral, so the mark is
    // gone and the last child is a bond again.
    EXPECT_EQ("b", children(fragmentOf(doc)).back()->ValueStr());
}

// With coordinates the configuration is carried by wedge bonds, so nodes get positions but neither
// Geometry nor BondOrdering.
TEST(MoleculeCdxmlFragment, CoordinatesWedgesAndScale)
{
    Molecule mol;
    loadMolfile("alanine_wedge.mol", mol);
    TiXmlDocument doc;
    parse(fragmentDoc(mol, Vec2f(0, 0), 2.f), doc);
    const TiXmlElement* fragment = fragmentOf(doc);
    std::vector<const TiXmlElement*> nodes = children(fragment, "n");
    ASSERT_EQ(6u, nodes.size());
    // Atom 4 (N) lies at (0, 1.5): scale 2 and bond length 30 give 90.
    EXPECT_EQ("0.000000 -90.000000", attr(nodes[3], "p"));
    // Atom 0 lies at (-1.299, -0.75): times 2 and 30 that is -77.94 and, after the sign change of
    // y, 45. The extra digits come from float precision.
    EXPECT_EQ("-77.940002 45.000000", attr(nodes[0], "p"));
    for (const TiXmlElement* node : nodes)
    {
        EXPECT_EQ("(none)", attr(node, "Geometry"));
        EXPECT_EQ("(none)", attr(node, "BondOrdering"));
    }
    std::vector<const TiXmlElement*> bonds = children(fragment, "b");
    EXPECT_EQ("WedgeBegin", attr(bonds[2], "Display"));
    EXPECT_EQ("(none)", attr(bonds[0], "Display"));

    // The chiral mark's box uses the caller's scale, its text the bond
    // length alone; the maximum corner is (2.598, 1.5).
    const TiXmlElement* mark = children(fragment).back();
    // Both corners of the box are the same point: 2.598 * 2 * 30 = 155.88 and -1.5 * 2 * 30 = -90.
    // The text position leaves out the 2 and gives 77.94 and -45.
    EXPECT_EQ("155.880005 -90.000000 155.880005 -90.000000", attr(mark, "BoundingBox"));
    EXPECT_EQ("77.940002 -45.000000", attr(mark->FirstChildElement("t"), "p"));

    mol.setBondDirection(2, BOND_DOWN);
    parse(fragmentDoc(mol), doc);
    EXPECT_EQ("WedgedHashBegin", attr(children(fragmentOf(doc), "b")[2], "Display"));
    // A bond of either direction gets no Display, so in the output it looks like a plain bond.
    mol.setBondDirection(2, BOND_EITHER);
    parse(fragmentDoc(mol), doc);
    EXPECT_EQ("(none)", attr(children(fragmentOf(doc), "b")[2], "Display"));

    Molecule trans;
    loadMolfile("dichloroethene_trans.mol", trans);
    // The parity must be non-zero here; otherwise the missing attribute below would prove nothing
    // about the effect of coordinates.
    ASSERT_NE(0, trans.cis_trans.getParity(1));
    parse(fragmentDoc(trans), doc);
    EXPECT_EQ("(none)", attr(children(fragmentOf(doc), "b")[1], "BondCircularOrdering"));
}

// A query atom that is a plain list of elements becomes an ElementList node, with numbers in the
// attribute and symbols in the label. An excluded list has "NOT" in front of both. A single
// element such as [#7] is written like an ordinary atom, with its hydrogens in the label.
TEST(MoleculeCdxmlFragment, QueryAtoms)
{
    struct Case
    {
        const char* smarts;
        const char* node_type;
        const char* detail; // ElementList or GenericNickname
        const char* label;
    } cases[] = {
        {"[#6,#7,#8]", "ElementList", "6 7 8", "C,N,O"},
        // The excluded list as the query parser gives it (hydrogen joins it).
        {"[!#6;!#7;!#8]", "ElementList", "NOT 6 7 8 1", "NOT C,N,O,H"},
        // Aliphatic elements are no plain list: no attributes, an empty label.
        {"[C,N,O]", "(none)", "(none)", ""},
        {"[#7]", "(none)", "(none)", "NH|3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smarts);
        QueryMolecule mol;
        loadSmarts(c.smarts, mol);
        TiXmlDocument doc;
        parse(fragmentDoc(mol), doc);
        const TiXmlElement* node = children(fragmentOf(doc), "n")[0];
        EXPECT_EQ(c.node_type, attr(node, "NodeType"));
        std::string detail = attr(node, "ElementList");
        // At most one of the two attributes is expected per row, so the nickname is read only when
        // there is no element list. If both are missing, detail stays "(none)".
        if (detail == "(none)")
            detail = attr(node, "GenericNickname");
        EXPECT_EQ(c.detail, detail);
        EXPECT_EQ(c.label, labelText(node));
    }
}

// The count is the valence left after the bonds: 3 - 1 = 2 for a singly bonded nitrogen, 3 - 2 = 1
// with a double bond, and 4 - 1 = 3 for the charged one. The method needs no begun document.
TEST(MoleculeCdxmlFragment, QueryHydrogenCount)
{
    struct Case
    {
        const char* smarts;
        int atom;
        int hydrogens;
    } cases[] = {
        {"[#6][#7]", 1, 2},
        {"[#6][#8]", 1, 1},
        {"[#6]=[#7]", 1, 1},
        {"[#6][#7+]", 1, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smarts);
        QueryMolecule mol;
        loadSmarts(c.smarts, mol);
        Array<char> buf;
        ArrayOutput out(buf);
        MoleculeCdxmlSaver saver(out);
        EXPECT_EQ(c.hydrogens, saver.getHydrogenCount(mol, c.atom, mol.getAtomCharge(c.atom),
                                                      mol.getAtomRadical(c.atom)));
    }
    QueryMolecule list;
    loadSmarts("[C,N]", list);
    Array<char> buf;
    ArrayOutput out(buf);
    MoleculeCdxmlSaver saver(out);
    // An atom that may be carbon or nitrogen has no single element to take a valence from, and the
    // result is -1 instead of a count.
    EXPECT_EQ(-1, saver.getHydrogenCount(list, 0, -100, -1));
}

// The table maps atom index to node id, and bonds must use the same ids as the nodes they join.
// The second bond joins atoms 1 and 2 and so refers to 11 and 12.
TEST(MoleculeCdxmlFragment, NodeIdTable)
{
    Molecule mol;
    loadSmiles("CCO", mol);
    Array<int> ids;
    ids.push(10);
    ids.push(11);
    ids.push(12);
    TiXmlDocument doc;
    parse(fragmentDoc(mol, Vec2f(0, 0), 1.f, &ids), doc);
    std::vector<const TiXmlElement*> nodes = children(fragmentOf(doc), "n");
    EXPECT_EQ("10", attr(nodes[0], "id"));
    EXPECT_EQ("12", attr(nodes[2], "id"));
    std::vector<const TiXmlElement*> bonds = children(fragmentOf(doc), "b");
    EXPECT_EQ("11", attr(bonds[1], "B"));
    EXPECT_EQ("12", attr(bonds[1], "E"));

    // A table too short: the node falls back to index + 1, the bond fails.
    ids.pop();
    std::string output;
    std::string message = errorOf(
        [&](MoleculeCdxmlSaver& saver) {
            saver.beginDocument(nullptr);
            saver.beginPage(nullptr);
            saver.saveMoleculeFragment(mol, Vec2f(0, 0), 1.f, -1, ids);
            saver.endDocument();
        },
        &output);
    // Index 2 is the oxygen, whose entry was popped. Reading it for the end of the second bond
    // raises the array's own error, before endDocument could print anything.
    EXPECT_EQ("array: invalid index 2 (size=2)", message);
    EXPECT_EQ("", output);
}

// saveMolecule writes a whole document by itself, with two elements before the page, and gives the
// fragment no id. It shifts a molecule with coordinates so that the drawing starts one unit in
// from the left and top.
TEST(MoleculeCdxmlSaver, SaveMoleculeWithAndWithoutCoordinates)
{
    Molecule mol;
    loadMolfile("dichloroethene_trans.mol", mol);
    std::string text = run([&](MoleculeCdxmlSaver& saver) { saver.saveMolecule(mol); });
    TiXmlDocument doc;
    parse(text, doc);
    std::vector<const TiXmlElement*> top = children(doc.RootElement());
    ASSERT_EQ(3u, top.size());
    EXPECT_EQ("page", top[2]->ValueStr());
    const TiXmlElement* fragment = top[2]->FirstChildElement("fragment");
    EXPECT_EQ("(none)", attr(fragment, "id"));
    std::vector<const TiXmlElement*> nodes = children(fragment, "n");
    // The box grown by one unit has its left and top edges on the zero
    // lines: x from -1.65, y from 2.125.
    EXPECT_EQ("30.000000 30.000000", attr(nodes[0], "p"));
    // The last atom lies at (1.95, -1.125): (1.95 + 1.65) * 30 = 108 and (2.125 + 1.125) * 30 =
    // 97.5.
    EXPECT_EQ("108.000000 97.500000", attr(nodes[3], "p"));

    Molecule flat;
    loadSmiles("CCO", flat);
    parse(run([&](MoleculeCdxmlSaver& saver) { saver.saveMolecule(flat); }), doc);
    nodes = children(doc.RootElement()->FirstChildElement("page")->FirstChildElement("fragment"), "n");
    ASSERT_EQ(3u, nodes.size());
    for (const TiXmlElement* node : nodes)
        EXPECT_EQ("(none)", attr(node, "p"));
}

// Each saveMolecule call must leave the saver ready for the next one. Equal halves show that no
// elements, tables or ids pass from the first document into the second.
TEST(MoleculeCdxmlSaver, WriterServesSeveralDocuments)
{
    Molecule mol;
    loadSmiles("CO", mol);
    std::string text = run([&](MoleculeCdxmlSaver& saver) {
        saver.saveMolecule(mol);
        saver.saveMolecule(mol);
    });
    // Searching from position 1 skips the declaration at the very start, so this finds where the
    // second document begins.
    size_t second = text.find("<?xml", 1);
    ASSERT_NE(std::string::npos, second);
    EXPECT_EQ(text.substr(0, second), text.substr(second));
}

// A thread whose locale writes decimal commas still gets full stops in every
// number of the document, inside fragments and out.
TEST(MoleculeCdxmlSaver, NumbersIgnoreTheThreadLocale)
{
    locale_t comma = newlocale(LC_NUMERIC_MASK, "de_DE.utf8", (locale_t)0);
    if (comma == (locale_t)0)
        GTEST_SKIP() << "no de_DE.utf8 locale";
    Molecule mol;
    loadMolfile("dichloroethene_trans.mol", mol);
    // uselocale changes the calling thread only and returns the earlier setting, which is needed
    // to put it back below.
    locale_t previous = uselocale(comma);
    std::string text = run([&](MoleculeCdxmlSaver& saver) {
        saver.beginDocument(nullptr);
        saver.beginPage(nullptr);
        saver.saveMoleculeFragment(mol, Vec2f(0, 0), 1.f, -1, Array<int>());
        saver.addText(Vec2f(0.5f, 0.5f), "+");
        saver.addTitle(Vec2f(0.5f, 0.5f), "title");
        saver.addCustomText(Vec2f(0.5f, 0.5f), "Left", 0.5f, "");
        saver.addGraphic(-1, Vec2f(0.5f, 0.5f), Vec2f(1, 1), PropertiesMap());
        saver.endPage();
        saver.endDocument();
    });
    char probe[16];
    // Printed before the old locale returns, so "0,5" proves two things: the comma locale was
    // really in force, and the saver left the thread's locale as it found it.
    snprintf(probe, sizeof(probe), "%.1f", 0.5);
    // The order matters: a locale object must not be freed while a thread still uses it. Both
    // steps come before the checks, so a failed expectation cannot leave the locale changed for
    // later tests.
    uselocale(previous);
    freelocale(comma);
    EXPECT_STREQ("0,5", probe);
    // None of the texts passed in contains a comma, so a comma anywhere in the output could only
    // come from a number.
    EXPECT_EQ(std::string::npos, text.find(','));
    EXPECT_NE(std::string::npos, text.find("BondLength=\"30.000000\""));
    EXPECT_NE(std::string::npos, text.find("LineHeight=\"0.500000\""));
}
