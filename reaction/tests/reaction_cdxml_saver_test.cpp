// ReactionCdxmlSaver: object ids, plus signs, the arrow in every side
// arrangement, the scheme step with its atom map, catalysts left out and the
// title, each read back as XML.
#include "reaction/reaction_cdxml_saver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tinyxml.h>

#include "io/output.h"
#include "reaction/reaction.h"
#include "reaction_test_util.h"

using namespace tarvic;
using namespace tarvic::reaction_test;

namespace
{

// Returns the saved document as a string and lets an exception of the saver pass to the caller.
std::string save(BaseReaction& rxn)
{
    Array<char> buf;
    ArrayOutput out(buf);
    ReactionCdxmlSaver saver(out);
    saver.saveReaction(rxn);
    // The buffer pointer is checked because std::string must not be built from a null pointer.
    return std::string(buf.ptr() != nullptr ? buf.ptr() : "", buf.size());
}

// Saves a reaction and parses the result. The document owns its elements, so pointers from page,
// all() and step() are valid only while this object lives.
struct Page
{
    TiXmlDocument doc;
    // Stays null if the text does not parse or has no page element. all() and step() dereference
    // it, so tests assert it first.
    const TiXmlElement* page = nullptr;

    explicit Page(BaseReaction& rxn)
    {
        std::string text = save(rxn);
        doc.Parse(text.c_str());
        // A constructor cannot use the fatal ASSERT macros, which return from the function. The
        // failure is recorded here, and page is only looked up if parsing succeeded.
        EXPECT_FALSE(doc.Error()) << doc.ErrorDesc() << "\n" << text;
        if (!doc.Error())
            page = doc.RootElement()->FirstChildElement("page");
    }

    // Collects direct children in document order, so elements nested in a fragment or scheme are
    // not found. Without a name it returns every child element.
    std::vector<const TiXmlElement*> all(const char* name = nullptr) const
    {
        std::vector<const TiXmlElement*> out;
        for (const TiXmlElement* c = page->FirstChildElement(); c != nullptr; c = c->NextSiblingElement())
            if (name == nullptr || c->ValueStr() == name)
                out.push_back(c);
        return out;
    }

    // Returns null if the scheme or its step is missing; attr() accepts that and reports "(none)",
    // but attrNames() needs a real element.
    const TiXmlElement* step() const
    {
        const TiXmlElement* scheme = page->FirstChildElement("scheme");
        return scheme != nullptr ? scheme->FirstChildElement("step") : nullptr;
    }
};

// Gives "(none)" for a missing element or attribute, which keeps it distinct from an attribute
// that is present but empty.
std::string attr(const TiXmlElement* e, const char* name)
{
    const char* value = e != nullptr ? e->Attribute(name) : nullptr;
    return value != nullptr ? value : "(none)";
}

// Lists names in the order written, so comparing the whole list checks the order and also that no
// further attribute is present.
std::vector<std::string> attrNames(const TiXmlElement* e)
{
    std::vector<std::string> names;
    for (const TiXmlAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next())
        names.push_back(a->Name());
    return names;
}

// Places the molecule's atoms on a row from x0 at height y, one unit apart.
void placeRow(BaseMolecule& mol, float x0, float y)
{
    // k counts the atoms visited and not their indices, so the row has no holes even if vertex
    // indices do.
    int k = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v), k++)
        mol.getAtomXyz(v).set(x0 + k, y, 0);
    mol.has_xyz = true;
}

// Formats a position as the saver is expected to: 30 page units per coordinate unit, with y turned
// over. point(2, 1) is "60.000000 -30.000000". For y = 0 the product is a negative zero, printed
// as "-0.000000", so the sign of zero matters when strings are compared.
std::string point(float x, float y)
{
    char buf[64];
    snprintf(buf, sizeof(buf), "%f %f", 30 * x, -30 * y);
    return buf;
}

} // namespace

// Ids come from one running count: a fragment takes the next number and its atoms the ones after
// it, so the reactant uses 1 to 4, the product 5 to 8 and the arrow 9. Bonds use none.
TEST(ReactionCdxmlSaver, IdsOfOneReactantAndOneProduct)
{
    Reaction rxn;
    int r = addMolecule(rxn, REACTANT, "CCO");
    int p = addMolecule(rxn, PRODUCT, "CC=O");
    placeRow(rxn.getBaseMolecule(r), 0, 0);
    placeRow(rxn.getBaseMolecule(p), 5, 0);
    Page page(rxn);
    ASSERT_NE(nullptr, page.page);

    std::vector<const TiXmlElement*> items = page.all();
    std::vector<std::string> kinds;
    for (const TiXmlElement* e : items)
        kinds.push_back(e->ValueStr());
    EXPECT_EQ((std::vector<std::string>{"fragment", "fragment", "graphic", "scheme"}), kinds);

    std::vector<const TiXmlElement*> fragments = page.all("fragment");
    EXPECT_EQ("1", attr(fragments[0], "id"));
    EXPECT_EQ("5", attr(fragments[1], "id"));
    std::vector<std::string> node_ids;
    for (const TiXmlElement* f : fragments)
        for (const TiXmlElement* n = f->FirstChildElement("n"); n != nullptr; n = n->NextSiblingElement("n"))
            node_ids.push_back(attr(n, "id"));
    EXPECT_EQ((std::vector<std::string>{"2", "3", "4", "6", "7", "8"}), node_ids);
    // The second bond of the product, C=O. Its ends are named by node ids 7 and 8, not by the atom
    // indices 1 and 2.
    const TiXmlElement* bond = fragments[1]->FirstChildElement("b")->NextSiblingElement("b");
    EXPECT_EQ("7", attr(bond, "B"));
    EXPECT_EQ("8", attr(bond, "E"));

    // The reactant ends at x = 2 and the product starts at 5, so a quarter of the gap, 0.75, stays
    // free on both sides.
    const TiXmlElement* arrow = page.all("graphic")[0];
    EXPECT_EQ((std::vector<std::string>{"BoundingBox", "id", "GraphicType", "ArrowType", "HeadSize"}),
              attrNames(arrow));
    EXPECT_EQ("9", attr(arrow, "id"));
    EXPECT_EQ("Line", attr(arrow, "GraphicType"));
    EXPECT_EQ("FullHead", attr(arrow, "ArrowType"));
    EXPECT_EQ("1000", attr(arrow, "HeadSize"));
    // Gap from 2 to 5: the arrow spans its middle half, head first.
    EXPECT_EQ(point(4.25f, 0) + " " + point(2.75f, 0), attr(arrow, "BoundingBox"));

    const TiXmlElement* step = page.step();
    ASSERT_NE(nullptr, step);
    EXPECT_EQ((std::vector<std::string>{"ReactionStepReactants", "ReactionStepProducts", "ReactionStepArrows"}),
              attrNames(step));
    EXPECT_EQ("1", attr(step, "ReactionStepReactants"));
    EXPECT_EQ("5", attr(step, "ReactionStepProducts"));
    EXPECT_EQ("9", attr(step, "ReactionStepArrows"));
    // One molecule per side needs no plus sign, and the reaction has no name, so the page holds no
    // text element.
    EXPECT_EQ(nullptr, page.page->FirstChildElement("t"));
}

TEST(ReactionCdxmlSaver, PlusSignsBetweenNeighbours)
{
    Reaction rxn;
    int a = addMolecule(rxn, REACTANT, "CC");
    int b = addMolecule(rxn, REACTANT, "O");
    int c = addMolecule(rxn, REACTANT, "N");
    int p = addMolecule(rxn, PRODUCT, "CCO");
    placeRow(rxn.getBaseMolecule(a), 0, 1); // spans 0 .. 1 at height 1
    placeRow(rxn.getBaseMolecule(b), 3, 2);
    placeRow(rxn.getBaseMolecule(c), 6, -1);
    placeRow(rxn.getBaseMolecule(p), 10, 0);
    Page page(rxn);
    ASSERT_NE(nullptr, page.page);
    std::vector<const TiXmlElement*> texts = page.all("t");
    // Three reactants give two signs; none stands between the last reactant and the product.
    ASSERT_EQ(2u, texts.size());
    // The sign is centred in the gap from 1 to 3 and takes the height of the molecule on its left.
    EXPECT_EQ(point(2, 1), attr(texts[0], "p"));
    // Between x = 3 and 6. The height 2 is again that of the left neighbour; the average with the
    // right one at -1 would be 0.5.
    EXPECT_EQ(point(4.5f, 2), attr(texts[1], "p"));
    EXPECT_STREQ("+", texts[0]->FirstChildElement("s")->GetText());
    EXPECT_EQ("Center", attr(texts[0], "Justification"));
    // Fragments take 1 (atoms 2, 3), 4 (atom 5), 6 (atom 7) and 8 (atoms 9 to 11). The arrow
    // follows directly with 12, so the plus signs do not use up numbers in between.
    EXPECT_EQ("1 4 6", attr(page.step(), "ReactionStepReactants"));
    EXPECT_EQ("8", attr(page.step(), "ReactionStepProducts"));
    EXPECT_EQ("12", attr(page.step(), "ReactionStepArrows"));
}

// The tail takes the height of the reactants and the head that of the products. In the gap case, 2
// to 6, the arrow covers the middle half, 3 to 5. Without a gap it is 2 units long, centred
// between the reactants' right end and the products' left end: for 2 and 1 the centre is 1.5,
// giving 0.5 to 2.5. With one side missing it is 1 unit long and stays 1 unit away from the
// molecule.
TEST(ReactionCdxmlSaver, ArrowPlacement)
{
    struct Case
    {
        const char* name;
        float reactant_x; // < -100: no reactant
        float product_x;  // < -100: no product
        float head_x, head_y, tail_x, tail_y;
        // Two molecules of three atoms use ids 1 to 8, so the arrow gets 9; a single one uses 1 to
        // 4, so it gets 5.
        const char* arrow_id;
    } cases[] = {
        // A reactant spans x .. x + 2 at height 0, a product at height 3.
        {"gap", 0, 6, 5, 3, 3, 0, "9"},
        {"overlap", 0, 1, 2.5f, 3, 0.5f, 0, "9"},
        {"touching", 0, 2, 3, 3, 1, 0, "9"},
        {"products only", -1000, 4, 3, 3, 2, 3, "5"},
        {"reactants only", 1, -1000, 5, 0, 4, 0, "5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reaction rxn;
        if (c.reactant_x > -100)
            placeRow(rxn.getBaseMolecule(addMolecule(rxn, REACTANT, "CCC")), c.reactant_x, 0);
        if (c.product_x > -100)
            placeRow(rxn.getBaseMolecule(addMolecule(rxn, PRODUCT, "CCC")), c.product_x, 3);
        Page page(rxn);
        ASSERT_NE(nullptr, page.page);
        std::vector<const TiXmlElement*> graphics = page.all("graphic");
        ASSERT_EQ(1u, graphics.size());
        EXPECT_EQ(point(c.head_x, c.head_y) + " " + point(c.tail_x, c.tail_y), attr(graphics[0], "BoundingBox"));
        EXPECT_EQ(c.arrow_id, attr(graphics[0], "id"));
    }
}

TEST(ReactionCdxmlSaver, EmptyReaction)
{
    Reaction rxn;
    Page page(rxn);
    ASSERT_NE(nullptr, page.page);
    std::vector<const TiXmlElement*> items = page.all();
    // Only the scheme is expected: with both sides empty no arrow graphic is drawn.
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ("scheme", items[0]->ValueStr());
    // Empty sides leave their attributes out altogether instead of writing them empty. The arrow
    // attribute stays and holds the first id, 1.
    EXPECT_EQ((std::vector<std::string>{"ReactionStepArrows"}), attrNames(page.step()));
    EXPECT_EQ("1", attr(page.step(), "ReactionStepArrows"));
    // The document still has its tables.
    EXPECT_NE(nullptr, page.doc.RootElement()->FirstChildElement("fonttable"));
    EXPECT_NE(nullptr, page.doc.RootElement()->FirstChildElement("colortable"));
}

// The map is a flat list of node id pairs, reactant atom first. In "2 5 3 6", atoms 2 and 5 share
// mapping number 1, and atoms 3 and 6 share number 2.
TEST(ReactionCdxmlSaver, AtomMap)
{
    struct Case
    {
        const char* reactants;
        const char* products;
        const char* map; // "(none)" when not written
    } cases[] = {
        {"CO", "C=O", "(none)"},
        // Reactant 1 (atoms 2, 3), product 4 (atoms 5, 6).
        {"[CH3:1][OH:2]", "[CH2:1]=[O:2]", "2 5 3 6"},
        // Unmatched numbers and unmapped atoms give no pair.
        {"[CH3:1][OH:7]", "[CH2:1]=O", "2 5"},
        // A number found in two products gives a pair for each.
        {"[CH3:1]C", "[CH4:1].[CH4:1]", "2 5 2 7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reactants);
        Reaction rxn;
        addMolecule(rxn, REACTANT, c.reactants);
        std::string products = c.products;
        // A dot splits the products into two separate molecules, each with a fragment id of its
        // own: product 4 holds atom 5 and product 6 holds atom 7. Only the first dot is looked
        // for, so a case can have at most two products.
        size_t dot = products.find('.');
        if (dot == std::string::npos)
            addMolecule(rxn, PRODUCT, products.c_str());
        else
        {
            addMolecule(rxn, PRODUCT, products.substr(0, dot).c_str());
            addMolecule(rxn, PRODUCT, products.substr(dot + 1).c_str());
        }
        Page page(rxn);
        ASSERT_NE(nullptr, page.page);
        // The same text is expected in both attributes, and both are absent when no pair exists.
        EXPECT_EQ(c.map, attr(page.step(), "ReactionStepAtomMap"));
        EXPECT_EQ(c.map, attr(page.step(), "ReactionStepAtomMapManual"));
    }
}

// Catalysts are added before and between the other molecules, so the test also shows that they use
// up no ids: the reactant still starts at 1, the product at 4, and the arrow gets 7.
TEST(ReactionCdxmlSaver, CatalystsAreLeftOut)
{
    Reaction rxn;
    addMolecule(rxn, CATALYST, "[Pt]");
    addMolecule(rxn, REACTANT, "C=C");
    addMolecule(rxn, CATALYST, "[Pd]");
    addMolecule(rxn, PRODUCT, "CC");
    Page page(rxn);
    ASSERT_NE(nullptr, page.page);
    std::vector<const TiXmlElement*> fragments = page.all("fragment");
    ASSERT_EQ(2u, fragments.size());
    EXPECT_EQ("1", attr(fragments[0], "id"));
    EXPECT_EQ("4", attr(fragments[1], "id"));
    EXPECT_EQ("1", attr(page.step(), "ReactionStepReactants"));
    EXPECT_EQ("4", attr(page.step(), "ReactionStepProducts"));
    EXPECT_EQ("7", attr(page.step(), "ReactionStepArrows"));
}

TEST(ReactionCdxmlSaver, Title)
{
    struct Case
    {
        const char* name; // nullptr: no name array elements
        bool zero_only;
        const char* text;
    } cases[] = {
        {nullptr, false, nullptr},
        {"", true, ""},
        {"ester", false, "ester"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(no name)");
        Reaction rxn;
        placeRow(rxn.getBaseMolecule(addMolecule(rxn, REACTANT, "CO")), 0, 2);
        placeRow(rxn.getBaseMolecule(addMolecule(rxn, PRODUCT, "C=O")), 4, 1);
        // The closing zero is stored too, so even an empty name gives a non-empty array. That
        // separates the second case, which writes an empty title, from the first, which writes
        // none.
        if (c.name != nullptr)
            rxn.name.readString(c.name, true);
        Page page(rxn);
        ASSERT_NE(nullptr, page.page);
        std::vector<const TiXmlElement*> items = page.all();
        if (c.text == nullptr)
        {
            // Without a title the scheme is the last element on the page; with one, the title
            // comes after it.
            EXPECT_EQ("scheme", items.back()->ValueStr());
            continue;
        }
        const TiXmlElement* title = items.back();
        ASSERT_EQ("t", title->ValueStr());
        const TiXmlElement* s = title->FirstChildElement("s");
        EXPECT_EQ("4", attr(s, "font"));
        EXPECT_EQ("18", attr(s, "size"));
        // GetText returns null for an element without text, as with the empty name, and
        // std::string cannot be built from null.
        EXPECT_EQ(c.text, std::string(s->GetText() != nullptr ? s->GetText() : ""));
        // Middle of 0 .. 5, a tenth per stored character (with its zero) to
        // the left, one unit above the higher side.
        float x = (float)(2.5 - 0.1 * rxn.name.size());
        // "ester" stores 6 characters, so x = 2.5 - 0.6 = 1.9; the empty name stores 1, so x =
        // 2.4. The reactant at height 2 is the higher side, which puts the title at 3.
        EXPECT_EQ(point(x, 3), attr(title, "p"));
    }
}

TEST(ReactionCdxmlSaver, FragmentErrorWritesNothing)
{
    Reaction rxn;
    int r = addMolecule(rxn, REACTANT, "CC");
    addMolecule(rxn, PRODUCT, "CC");
    // Makes the first fragment fail with a radical value that the molecule saver refuses.
    rxn.getBaseMolecule(r).asMolecule().setAtomRadical(0, 5);
    Array<char> buf;
    ArrayOutput out(buf);
    ReactionCdxmlSaver saver(out);
    EXPECT_EQ("molecule CDXML saver: Radical type 5 is not supported", errorOf([&] { saver.saveReaction(rxn); }));
    // The error arises while a fragment is being written, so an empty buffer shows that no opening
    // part of the document reached the output before it.
    EXPECT_EQ(0, buf.size());
}

TEST(ReactionCdxmlSaver, ImplicitHydrogenOfAStereocentreIsNodeZero)
{
    // Without coordinates a stereocentre is written by its neighbours' ids;
    // its implicit hydrogen has no node and is written as 0, as it is for a
    // lone molecule, instead of failing the whole reaction.
    Reaction rxn;
    addMolecule(rxn, REACTANT, "C[C@H](N)O");
    addMolecule(rxn, PRODUCT, "C[C@H](N)O");
    Page page(rxn);
    ASSERT_NE(nullptr, page.page);
    int written = 0;
    for (const TiXmlElement* fragment : page.all("fragment"))
        for (const TiXmlElement* n = fragment->FirstChildElement("n"); n != nullptr; n = n->NextSiblingElement("n"))
            if (n->Attribute("BondOrdering") != nullptr)
            {
                std::string ordering = attr(n, "BondOrdering");
                // Spaces around both strings make the search match 0 as a whole number at any
                // position, including the ends, but not the zero inside an id such as 10.
                EXPECT_NE(std::string::npos, (" " + ordering + " ").find(" 0 ")) << ordering;
                written++;
            }
    // One stereocentre per molecule. Without this count the test would pass if no BondOrdering
    // were written, as the check in the loop would not run.
    EXPECT_EQ(2, written);
}
