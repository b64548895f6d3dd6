// MoleculeCdxmlSaver: the document, page and table frame, texts, titles,
// graphics, custom elements and the one-molecule document.
#include "interchange/molecule_cdxml_saver.h"

#include <cmath>
#include <cstring>

#include <tinyxml.h>

#include "base/locale_guard.h"
#include "base/properties_map.h"
#include "base/reusable_variables_pool.h"
#include "io/output.h"
#include "math/vec3f.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

namespace
{

// The document type definition named in the DOCTYPE node; readers of the
// format do not fetch it.
const char* const kDtdUrl = "http://www.cdxml.invalid/xml/cdxml.dtd";

// Printer resolution: points and device units per inch.
const float kPointsPerInch = 72.f;
const float kUnitsPerInch = 600.f;

// Device units of a drawing extent given in molecule units.
int deviceUnits(float extent, float bond_length)
{
    // The added 1 is one extra inch: at 30 points per unit, 12 units are 360 points or 5 inches,
    // so the result is (5 + 1) * 600 = 3600. The cast drops any fraction.
    return (int)((extent * bond_length / kPointsPerInch + 1) * kUnitsPerInch);
}

// Writes a positive id first, then the map's pairs. SetAttribute replaces a value already present,
// so an "id" key in the map wins over the argument.
void setAttributes(TiXmlElement* element, int id, const PropertiesMap& attrs)
{
    if (id > 0)
        element->SetAttribute("id", id);
    for (int i : attrs.elements())
        element->SetAttribute(attrs.key(i), attrs.value(i));
}

// Appends the text without its first and last character as an unknown node,
// which the printer puts back between angle brackets.
void appendRawXml(TiXmlElement* parent, const char* text)
{
    // Read without a terminating zero, so that the last character is the closing bracket and not
    // the zero. Several elements in a row work as well as one, since only the outermost two
    // brackets are taken off and the printer does not escape an unknown node.
    POOLED_LOCAL(Array<char>, buf);
    buf.readString(text, false);
    buf.remove(0, 1);
    buf.remove(buf.size() - 1, 1);
    // SetValue takes a C string, so the zero is added only after the last bracket has gone.
    buf.push(0);
    TiXmlUnknown* node = new TiXmlUnknown();
    node->SetValue(buf.ptr());
    parent->LinkEndChild(node);
}

} // namespace

// bond_length is read anew for each point, so changing it after beginDocument would put the points
// at odds with the "BondLength" already written.
MoleculeCdxmlSaver::MoleculeCdxmlSaver(Output& output)
    : bond_length(30.f), pages_height(1), max_page_height(64.f), _output(output), _root(nullptr), _page(nullptr),
      _current(nullptr), _fonttable(nullptr), _colortable(nullptr), _doc(nullptr)
{
}

MoleculeCdxmlSaver::~MoleculeCdxmlSaver()
{
    // The document owns every node linked under it, so the element pointers are never deleted on
    // their own.
    delete _doc;
}

float MoleculeCdxmlSaver::pageHeight() const
{
    return max_page_height;
}

float MoleculeCdxmlSaver::textLineHeight() const
{
    // Turns 12.75 points into molecule units: at the default bond length, 12.75 / 30 = 0.425.
    return 12.75f / bond_length;
}

// Every number of the document is written with a full stop as decimal
// separator, whatever the thread's locale: a comma would make the
// coordinates and sizes unreadable.
void MoleculeCdxmlSaver::beginDocument(const Bounds* bounds)
{
    LocaleGuard locale;
    delete _doc;
    _doc = nullptr;
    // These point into the tree just deleted and must not outlive it.
    _root = _page = _current = _fonttable = _colortable = nullptr;
    _doc = new TiXmlDocument();

    TiXmlElement* root = new TiXmlElement("CDXML");
    // Nodes are printed in the order they are linked, so the declaration and the DOCTYPE have to
    // go in before the root.
    _doc->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));

    POOLED_LOCAL(Array<char>, buf);
    bprintf(buf, "!DOCTYPE CDXML SYSTEM \"%s\" ", kDtdUrl);
    TiXmlUnknown* doctype = new TiXmlUnknown();
    doctype->SetValue(buf.ptr());
    _doc->LinkEndChild(doctype);

    bprintf(buf, "%f", bond_length);
    root->SetAttribute("BondLength", buf.ptr());
    // Fonts 3 and 4 are the ids that addDefaultFontTable defines and that addText and addTitle
    // use; change them together.
    root->SetAttribute("LabelFont", "3");
    root->SetAttribute("CaptionFont", "4");
    _root = root;
    _doc->LinkEndChild(root);

    if (bounds != nullptr)
    {
        // Only the maximum corner is read, so both extents are measured from the origin.
        int width = deviceUnits(bounds->max.x, bond_length);
        int height = deviceUnits(bounds->max.y, bond_length);
        int height_limit = deviceUnits(max_page_height, bond_length);
        // With the defaults the limit is about 16600 units. A drawing reaching y = 120 gives (120
        // * 30 / 72 + 1) * 600 = 30600, and 30600 / 16600 rounds up to 2 pages, while the height
        // written below stays at the limit.
        if (height > height_limit)
        {
            pages_height = (int)std::ceil((float)height / (float)height_limit);
            height = height_limit;
        }
        // Two margins of 36 points make 72, the same inch that deviceUnits adds to each extent.
        _root->SetAttribute("PrintMargins", "36 36 36 36");

        int info[60] = {0};
        info[0] = 3;
        info[2] = info[3] = 600;
        info[6] = info[10] = height;
        info[7] = info[11] = width;
        info[12] = 871;
        info[13] = height / 5;
        info[14] = width / 5;
        info[24] = info[25] = 100;
        ArrayOutput out(buf);
        // Each of the 60 entries becomes exactly four hexadecimal digits, 240 in all; 600, for
        // example, is written as 0258.
        for (int value : info)
            out.printf("%04hx", (unsigned short)value);
        out.writeByte(0);
        _root->SetAttribute("MacPrintInfo", buf.ptr());
    }
    // Until beginPage, new elements go directly under the root, which is where the font and colour
    // tables are added.
    _current = _root;
}

void MoleculeCdxmlSaver::beginPage(const Bounds* /*bounds*/)
{
    // Needs a begun document. pages_height is written here, so beginDocument must already have
    // raised it for a tall drawing.
    _page = new TiXmlElement("page");
    _root->LinkEndChild(_page);
    _page->SetAttribute("HeightPages", pages_height);
    _page->SetAttribute("WidthPages", 1);
    _current = _page;
}

void MoleculeCdxmlSaver::endPage()
{
    // Goes straight back to the root, however many elements are still open inside the page.
    _current = _root;
}

void MoleculeCdxmlSaver::endDocument()
{
    // The whole tree is printed to memory before the output sees any of it. A document must be
    // open, since _doc is null once one has ended.
    TiXmlPrinter printer;
    _doc->Accept(&printer);
    // An output error leaves the document held; the next beginDocument or
    // the destructor drops it.
    _output.printf("%s", printer.CStr());
    delete _doc;
    _doc = nullptr;
    _root = _page = _current = _fonttable = _colortable = nullptr;
}

void MoleculeCdxmlSaver::addFontTable(const char* font)
{
    // Empty text adds no table and leaves _fonttable as it was.
    if (font == nullptr || font[0] == 0)
        return;
    _fonttable = new TiXmlElement("fonttable");
    _root->LinkEndChild(_fonttable);
    appendRawXml(_fonttable, font);
}

void MoleculeCdxmlSaver::addFontToTable(int id, const char* charset, const char* name)
{
    // Needs an earlier addFontTable with text in the same document: it alone sets _fonttable,
    // which addDefaultFontTable does not.
    TiXmlElement* font = new TiXmlElement("font");
    _fonttable->LinkEndChild(font);
    if (id > 0)
        font->SetAttribute("id", id);
    font->SetAttribute("charset", charset);
    font->SetAttribute("name", name);
}

void MoleculeCdxmlSaver::addColorTable(const char* color)
{
    static const int kFixed[8][3] = {{1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0},
                                     {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
    if (color == nullptr || color[0] == 0)
        return;
    _colortable = new TiXmlElement("colortable");
    _root->LinkEndChild(_colortable);
    // The eight fixed colours come first and carry no id, as -1 is not positive; the first colour
    // of the caller's text is therefore the ninth entry.
    for (const int* rgb : kFixed)
        addColorToTable(-1, rgb[0], rgb[1], rgb[2]);
    appendRawXml(_colortable, color);
}

void MoleculeCdxmlSaver::addColorToTable(int id, int r, int g, int b)
{
    TiXmlElement* color = new TiXmlElement("color");
    _colortable->LinkEndChild(color);
    if (id > 0)
        color->SetAttribute("id", id);
    color->SetAttribute("r", r);
    color->SetAttribute("g", g);
    color->SetAttribute("b", b);
}

void MoleculeCdxmlSaver::addDefaultFontTable()
{
    PropertiesMap attrs;
    Array<char> name;
    // The terminating zero is kept because the name is later passed on as a C string.
    name.readString("fonttable", true);
    // Opens the table under the current element, so it must be called before beginPage for the
    // table to land under the root.
    startCurrentElement(-1, name, attrs);
    name.readString("font", true);
    attrs.insert("charset", "iso-8859-1");
    attrs.insert("name", "Arial");
    addCustomElement(3, name, attrs);
    attrs.insert("name", "Times New Roman");
    addCustomElement(4, name, attrs);
    endCurrentElement();
}

void MoleculeCdxmlSaver::addDefaultColorTable()
{
    // Passed as text because addColorToTable takes whole numbers and could not hold 0.5.
    addColorTable("<color r=\"0.5\" g=\"0.5\" b=\"0.5\"/>");
}

TiXmlElement* MoleculeCdxmlSaver::_addElement(int id, const char* name, const PropertiesMap& attrs)
{
    // The tree owns the new element; the returned pointer is good only until the document is
    // dropped.
    TiXmlElement* element = new TiXmlElement(name);
    _current->LinkEndChild(element);
    setAttributes(element, id, attrs);
    return element;
}

void MoleculeCdxmlSaver::startCurrentElement(int id, const Array<char>& name, const PropertiesMap& attrs)
{
    _current = _addElement(id, name.ptr(), attrs);
}

void MoleculeCdxmlSaver::addCustomElement(int id, const Array<char>& name, const PropertiesMap& attrs)
{
    _addElement(id, name.ptr(), attrs);
}

void MoleculeCdxmlSaver::endCurrentElement()
{
    // Each call must match a startCurrentElement. The root's parent is the document, which is not
    // an element, so one call too many there would leave _current null.
    _current = _current->Parent()->ToElement();
}

void MoleculeCdxmlSaver::addText(const Vec2f& pos, const char* text)
{
    addText(pos, text, "Center");
}

namespace
{

// A "t" element at the point with one styled run of text.
void addStyledText(TiXmlElement* parent, const Vec2f& pos, float bond_length, const char* alignment, int font,
                   int size, int face, const char* text)
{
    LocaleGuard locale;
    POOLED_LOCAL(Array<char>, buf);
    // The y axis is flipped, as page coordinates grow downwards: with 30 points per unit, (1, 2)
    // becomes "30.000000 -60.000000".
    bprintf(buf, "%f %f", bond_length * pos.x, -bond_length * pos.y);
    TiXmlElement* t = new TiXmlElement("t");
    parent->LinkEndChild(t);
    t->SetAttribute("p", buf.ptr());
    t->SetAttribute("Justification", alignment);
    t->SetAttribute("InterpretChemically", "no");
    TiXmlElement* s = new TiXmlElement("s");
    t->LinkEndChild(s);
    s->SetAttribute("font", font);
    s->SetAttribute("size", size);
    s->SetAttribute("face", face);
    // A text node is escaped when printed, so plain text may hold brackets and ampersands, unlike
    // the text given to addCustomText.
    s->LinkEndChild(new TiXmlText(text));
}

} // namespace

void MoleculeCdxmlSaver::addText(const Vec2f& pos, const char* text, const char* alignment)
{
    addStyledText(_current, pos, bond_length, alignment, 3, 10, 96, text);
}

void MoleculeCdxmlSaver::addTitle(const Vec2f& pos, const char* text)
{
    addStyledText(_current, pos, bond_length, "Center", 4, 18, 1, text);
}

void MoleculeCdxmlSaver::addCustomText(const Vec2f& pos, const char* alignment, float line_height, const char* text)
{
    LocaleGuard locale;
    POOLED_LOCAL(Array<char>, buf);
    bprintf(buf, "%f %f", bond_length * pos.x, -bond_length * pos.y);
    TiXmlElement* t = new TiXmlElement("t");
    _current->LinkEndChild(t);
    t->SetAttribute("p", buf.ptr());
    t->SetAttribute("Justification", alignment);
    // The line height goes out as given, without the bond length factor that the position gets.
    bprintf(buf, "%f", line_height);
    t->SetAttribute("LineHeight", buf.ptr());
    // The text is complete XML and not plain characters. appendRawXml strips two characters, so
    // anything shorter adds no content.
    if (text != nullptr && strlen(text) > 1)
        appendRawXml(t, text);
}

void MoleculeCdxmlSaver::addGraphic(int id, const Vec2f& p1, const Vec2f& p2, const PropertiesMap& attrs)
{
    LocaleGuard locale;
    POOLED_LOCAL(Array<char>, buf);
    TiXmlElement* graphic = new TiXmlElement("graphic");
    _current->LinkEndChild(graphic);
    if (id > 0)
        graphic->SetAttribute("id", id);
    bprintf(buf, "%f %f %f %f", bond_length * p1.x, -bond_length * p1.y, bond_length * p2.x, -bond_length * p2.y);
    graphic->SetAttribute("BoundingBox", buf.ptr());
    // The id is already written ahead of the box, hence -1 here. A "BoundingBox" key in the map
    // would replace the computed one.
    setAttributes(graphic, -1, attrs);
}

void MoleculeCdxmlSaver::saveMolecule(BaseMolecule& mol)
{
    Array<int> ids;
    Vec3f min_corner, max_corner;
    if (mol.has_xyz)
    {
        // The first atom sets both corners; starting from zero would pull the origin into the box.
        bool first = true;
        for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        {
            const Vec3f& p = mol.getAtomXyz(i);
            if (first)
            {
                min_corner = max_corner = p;
                first = false;
            }
            else
            {
                min_corner.min(p);
                max_corner.max(p);
            }
        }
        // One unit of room on each side. Atoms with x from 2 to 5 and y from 1 to 3 give corners
        // (1, 0) and (6, 4), so the offset below is (-1, -4): the leftmost atom moves to x = 1 and
        // the topmost to y = -1.
        max_corner.add(Vec3f(1, 1, 1));
        min_corner.sub(Vec3f(1, 1, 1));
    }
    beginDocument(nullptr);
    // Both tables must precede beginPage, while the root is still the current element.
    addDefaultFontTable();
    addDefaultColorTable();
    beginPage(nullptr);
    // The id table is empty, so nodes are numbered by atom index + 1.
    saveMoleculeFragment(mol, Vec2f(-min_corner.x, -max_corner.y), 1.0f, -1, ids);
    endPage();
    endDocument();
}

} // namespace tarvic
