// MoleculeCdxmlSaver: CDXML documents built as a TinyXML tree and printed
// once when the document ends, so a failure leaves the output untouched: the
// document and page frame, font and colour tables, texts, titles, graphics,
// custom elements, and molecules written as fragments of nodes and bonds.
// molecule_cdxml_saver.cpp holds the document interface,
// molecule_cdxml_fragment.cpp the molecule fragment.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "math/vec2f.h"

class TiXmlDocument;
class TiXmlElement;

namespace tarvic
{

class BaseMolecule;
class Output;
class PropertiesMap;

class MoleculeCdxmlSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule CDXML saver");

    // The minimum and maximum corners of a drawing, in molecule units.
    struct Bounds
    {
        Vec2f min;
        Vec2f max;
    };

    // The output must outlive the saver.
    explicit MoleculeCdxmlSaver(Output& output);
    ~MoleculeCdxmlSaver();

    MoleculeCdxmlSaver(const MoleculeCdxmlSaver&) = delete;
    MoleculeCdxmlSaver& operator=(const MoleculeCdxmlSaver&) = delete;

    // One molecule as a whole one-page document.
    void saveMolecule(BaseMolecule& mol);

    // Starts a new document (an unprinted one still held is dropped); with
    // bounds, the root gets print margins and the page size, and a drawing
    // taller than the page height raises the page count.
    void beginDocument(const Bounds* bounds);
    // Adds the page under the root and makes it current; bounds are not read.
    void beginPage(const Bounds* bounds);
    void endPage();
    // Prints the document to the output (no terminating zero) and drops it.
    void endDocument();

    // Tables. The text forms take complete XML text, copied unchecked.
    void addFontTable(const char* font);
    void addFontToTable(int id, const char* charset, const char* name);
    void addColorTable(const char* color);
    void addColorToTable(int id, int r, int g, int b);
    void addDefaultFontTable();
    void addDefaultColorTable();

    // Elements under the current element; an id is written only when it is
    // positive, then the attributes in the map's order.
    void startCurrentElement(int id, const Array<char>& name, const PropertiesMap& attrs);
    void addCustomElement(int id, const Array<char>& name, const PropertiesMap& attrs);
    void endCurrentElement();

    // Texts and graphics under the current element, at points in molecule
    // units scaled by the bond length.
    void addText(const Vec2f& pos, const char* text);
    void addText(const Vec2f& pos, const char* text, const char* alignment);
    void addTitle(const Vec2f& pos, const char* text);
    void addCustomText(const Vec2f& pos, const char* alignment, float line_height, const char* text);
    void addGraphic(int id, const Vec2f& p1, const Vec2f& p2, const PropertiesMap& attrs);

    // Writes the molecule as one "fragment" under the current element, each
    // point (x, y) shifted by the offset and drawn at scale times the bond
    // length. Node ids come from the table where it holds the atom, else
    // index + 1; bond ends and stereo neighbours are looked up in the table
    // whenever it is not empty.
    void saveMoleculeFragment(BaseMolecule& mol, const Vec2f& offset, float scale, int frag_id,
                              const Array<int>& nodes_ids);

    // The hydrogen count shown on a label, or -1 when it cannot be told.
    int getHydrogenCount(BaseMolecule& mol, int idx, int charge, int radical);

    float pageHeight() const;
    float textLineHeight() const;

    // Document points per molecule coordinate unit.
    float bond_length;
    // The page's "HeightPages".
    int pages_height;
    // Page height limit in molecule units.
    float max_page_height;

private:
    TiXmlElement* _addElement(int id, const char* name, const PropertiesMap& attrs);
    void _addFragmentNode(TiXmlElement* fragment, BaseMolecule& mol, int idx, const Vec2f& offset, float scale,
                          bool have_xyz, const Array<int>& nodes_ids, Vec2f& max_corner);
    void _addFragmentBond(TiXmlElement* fragment, BaseMolecule& mol, int idx, bool have_xyz,
                          const Array<int>& nodes_ids);
    void _addChiralMark(TiXmlElement* fragment, const Vec2f& max_corner, float scale);

    Output& _output;
    TiXmlElement* _root;
    TiXmlElement* _page;
    TiXmlElement* _current;
    TiXmlElement* _fonttable;
    TiXmlElement* _colortable;
    TiXmlDocument* _doc;
};

} // namespace tarvic
