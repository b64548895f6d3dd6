// MoleculeCdxmlSaver: one molecule, plain or query, as a CDXML "fragment":
// nodes with element, charge, isotope, radical, hydrogen and query-class
// attributes and their labels, bonds with order and stereo display, and the
// chiral mark.
#include "interchange/molecule_cdxml_saver.h"

#include <utility>

#include <tinyxml.h>

#include "base/locale_guard.h"
#include "base/properties_map.h"
#include "base/reusable_variables_pool.h"
#include "io/output.h"
#include "molecule/base_molecule.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{

// The charge a query atom has when it is not one definite value.
const int kUnknownCharge = -100;

// Carbon is singled out twice below: like hydrogen it gets no NumHydrogens attribute, and it gets
// no symbol label.
const int kCarbon = 6;
const int kHydrogen = 1;
const int kAromaticBond = 4;

// Returns null for a value outside 1 to 3. The caller asks for positive values only, so a null
// there means a radical the format code cannot name, and it raises.
const char* radicalName(int radical)
{
    switch (radical)
    {
    case 1:
        return "Singlet";
    case 2:
        return "Doublet";
    case 3:
        return "Triplet";
    }
    return nullptr;
}

// The node id of an atom: the table's entry where it has one, else index + 1.
int nodeId(const Array<int>& ids, int idx)
{
    return idx < ids.size() ? ids[idx] : idx + 1;
}

// The id a bond end or stereo neighbour refers to: index + 1 without a table,
// the table's entry otherwise. A missing neighbour (-1, an implicit hydrogen)
// is 0 either way, so a reaction's table never gets asked for entry -1.
int refId(const Array<int>& ids, int idx)
{
    if (idx < 0)
        return 0;
    // A table that is not empty must have an entry for every atom referred to: unlike nodeId,
    // there is no fall-back to index + 1 past its end.
    return ids.size() == 0 ? idx + 1 : ids[idx];
}

// The sum of bond orders at a query atom, an aromatic or unknown bond counted
// as 1.
int queryConnectivity(QueryMolecule& mol, int idx)
{
    const Vertex& vertex = mol.getVertex(idx);
    int sum = 0;
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        // A double bond and an aromatic bond at the same atom give 2 + 1 = 3.
        int order = mol.getBondOrder(vertex.neiEdge(i));
        sum += (order >= 1 && order <= 3) ? order : 1;
    }
    return sum;
}

// A label "t" holding one run of text in the label font.
TiXmlElement* addLabel(TiXmlElement* node, const char* pos, const char* justification_attr,
                       const char* justification, const char* text)
{
    // TinyXML parents own the children linked to them, so nothing here is deleted by hand. The
    // label is returned so that the caller can append a second run, as is done for a hydrogen
    // count.
    TiXmlElement* t = new TiXmlElement("t");
    node->LinkEndChild(t);
    t->SetAttribute("p", pos);
    t->SetAttribute(justification_attr, justification);
    TiXmlElement* s = new TiXmlElement("s");
    t->LinkEndChild(s);
    s->SetAttribute("font", 3);
    s->SetAttribute("size", 10);
    s->SetAttribute("face", 96);
    s->LinkEndChild(new TiXmlText(text));
    return t;
}

void setGeneric(TiXmlElement* node, const char* nickname)
{
    node->SetAttribute("NodeType", "GenericNickname");
    node->SetAttribute("GenericNickname", nickname);
}

// The element list of a query atom of class 8 or 9 as "6 7 8" (numbers) or
// "C,N,O" (symbols), after "NOT " for the excluded list.
void listText(int query_class, const Array<int>& list, bool symbols, Array<char>& out)
{
    out.clear();
    ArrayOutput text(out);
    if (query_class == QueryMolecule::QUERY_ATOM_NOTLIST)
        text.printf("NOT ");
    // The comma goes before each symbol but the first, the space after each number but the last.
    // An excluded list of 7 and 8 becomes "NOT N,O" or "NOT 7 8".
    for (int k = 0; k < list.size(); k++)
    {
        if (symbols)
            text.printf(k == 0 ? "%s" : ",%s", Element::toString(list[k]));
        else
            text.printf(k + 1 < list.size() ? "%d " : "%d", list[k]);
    }
    // The closing zero lets callers pass out.ptr() as a C string.
    text.writeByte(0);
}

} // namespace

// Hydrogens to write for an atom, or -1 when they cannot be told. A plain molecule answers from
// its own implicit count. For a query atom the count is worked out from element, charge, radical
// and the bond sum of queryConnectivity. The calls underneath may raise, which _addFragmentNode
// catches.
int MoleculeCdxmlSaver::getHydrogenCount(BaseMolecule& mol, int idx, int charge, int radical)
{
    if (!mol.isQueryMolecule())
        return mol.asMolecule().getImplicitH(idx);

    QueryMolecule& query = mol.asQueryMolecule();
    int number = query.getAtomNumber(idx);
    int conn = queryConnectivity(query, idx);
    if (number == -1 || conn == -1)
        return -1;
    // The marker -100 must not reach the valence calculation as a real charge, so an open charge
    // is counted as neutral.
    if (charge == kUnknownCharge)
        charge = 0;
    if (radical == -1)
        radical = 0;
    int explicit_valence = query.getExplicitValence(idx);
    // Without a valence set on the query atom, the hydrogens follow from the element's usual
    // valences; with one, they are what it leaves after the part not due to hydrogens.
    if (explicit_valence == -1)
    {
        int valence = 0, hyd = 0;
        if (!Element::calcValence(number, charge, radical, conn, valence, hyd, false))
            return -1;
        return hyd;
    }
    return explicit_valence - Element::calcValenceMinusHyd(number, charge, radical, conn);
}

// Appends the fragment under _current, which must be set, and makes it current while its content
// is written; the old parent is put back at the end, so the next object becomes a sibling. Nodes
// come first because they also gather max_corner, which the chiral mark needs complete.
void MoleculeCdxmlSaver::saveMoleculeFragment(BaseMolecule& mol, const Vec2f& offset, float scale, int frag_id,
                                              const Array<int>& nodes_ids)
{
    // Coordinates are printed with %f, whose decimal separator follows the locale, so the guard is
    // held for the whole fragment.
    LocaleGuard locale;
    TiXmlElement* saved_current = _current;

    TiXmlElement* fragment = new TiXmlElement("fragment");
    _current->LinkEndChild(fragment);
    _current = fragment;
    if (frag_id > 0)
        fragment->SetAttribute("id", frag_id);

    bool have_xyz = mol.has_xyz;
    Vec2f max_corner;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        _addFragmentNode(fragment, mol, i, offset, scale, have_xyz, nodes_ids, max_corner);
    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
        _addFragmentBond(fragment, mol, i, have_xyz, nodes_ids);
    if (mol.isChrial())
        _addChiralMark(fragment, max_corner, scale);

    _current = saved_current;
}

// Works in three stages: attributes by kind of atom, then position or stereo ordering, then the
// label. The hydrogen count, radical and query class found in the first stage are reused by the
// last. max_corner is widened by each call.
void MoleculeCdxmlSaver::_addFragmentNode(TiXmlElement* fragment, BaseMolecule& mol, int idx, const Vec2f& offset,
                                          float scale, bool have_xyz, const Array<int>& nodes_ids,
                                          Vec2f& max_corner)
{
    POOLED_LOCAL(Array<char>, buf);
    POOLED_LOCAL(Array<char>, pos_text);
    POOLED_LOCAL(Array<int>, list);

    bool query = mol.isQueryMolecule();
    int number = mol.getAtomNumber(idx);
    int charge = mol.getAtomCharge(idx);
    int radical = 0;
    int hydrogens = -1;
    int query_class = -1;
    bool charge_written = charge != 0 && charge != kUnknownCharge;

    TiXmlElement* node = new TiXmlElement("n");
    fragment->LinkEndChild(node);
    node->SetAttribute("id", nodeId(nodes_ids, idx));

    if (mol.isRSite(idx))
    {
        // Every R-site gets the same nickname; its own symbol appears in the label further down.
        setGeneric(node, "A");
        if (charge_written)
            node->SetAttribute("Charge", charge);
    }
    else if (mol.isPseudoAtom(idx))
    {
        setGeneric(node, mol.getPseudoAtom(idx));
        if (charge_written)
            node->SetAttribute("Charge", charge);
    }
    else if (number > 0)
    {
        node->SetAttribute("Element", number);
        if (charge_written)
            node->SetAttribute("Charge", charge);
        int isotope = mol.getAtomIsotope(idx);
        if (isotope > 0)
            node->SetAttribute("Isotope", isotope);
        radical = mol.getAtomRadical_NoThrow(idx, 0);
        if (radical > 0)
        {
            const char* name = radicalName(radical);
            // An unknown radical type stops the whole save, unlike a hydrogen count that cannot be
            // found, which is just left out.
            if (name == nullptr)
                throw Error("Radical type %d is not supported", radical);
            node->SetAttribute("Radical", name);
        }
        if (number != kCarbon && number != kHydrogen)
        {
            try
            {
                hydrogens = getHydrogenCount(mol, idx, charge, radical);
            }
            catch (Exception&)
            {
                hydrogens = -1;
            }
            // Zero is written too, as a definite statement of no hydrogens; -1 leaves the
            // attribute out.
            if (hydrogens >= 0)
                node->SetAttribute("NumHydrogens", hydrogens);
        }
    }
    else if (number < 0 && query)
    {
        query_class = QueryMolecule::parseQueryAtom(mol.asQueryMolecule(), idx, list);
        switch (query_class)
        {
        case QueryMolecule::QUERY_ATOM_A:
            setGeneric(node, "A");
            break;
        case QueryMolecule::QUERY_ATOM_X:
            setGeneric(node, "X");
            break;
        case QueryMolecule::QUERY_ATOM_Q:
            setGeneric(node, "Q");
            break;
        case QueryMolecule::QUERY_ATOM_LIST:
        case QueryMolecule::QUERY_ATOM_NOTLIST:
            node->SetAttribute("NodeType", "ElementList");
            listText(query_class, list, false, buf);
            node->SetAttribute("ElementList", buf.ptr());
            break;
        default:
            break;
        }
    }

    const Vec3f& xyz = mol.getAtomXyz(idx);
    Vec2f pos(xyz.x + offset.x, xyz.y + offset.y);
    // The first atom sets the corner instead of being compared with a starting value, so a drawing
    // wholly at negative coordinates is not stretched to the origin.
    if (idx == mol.vertexBegin())
        max_corner = pos;
    else
        max_corner.max(pos);
    float s = scale * bond_length;
    // The offset is added before scaling, and y changes sign because the page's y grows downwards.
    // With scale 1, bond length 30 and no offset, an atom at (1.5, 2) is placed at 45, -60.
    // max_corner stays unscaled and unflipped.
    bprintf(pos_text, "%f %f", s * pos.x, -s * pos.y);

    if (have_xyz)
        node->SetAttribute("p", pos_text.ptr());
    else if (mol.stereocenters.getType(idx) > MoleculeStereocenters::STEREO_ANY)
    {
        // Without coordinates no wedge can show the configuration, so the pyramid's neighbours are
        // listed in order. With no id table, neighbours 0, 2, 3 and -1 are written as "1 3 4 0".
        const int* pyramid = mol.stereocenters.getPyramid(idx);
        node->SetAttribute("Geometry", "Tetrahedral");
        bprintf(buf, "%d %d %d %d", refId(nodes_ids, pyramid[0]), refId(nodes_ids, pyramid[1]),
                refId(nodes_ids, pyramid[2]), refId(nodes_ids, pyramid[3]));
        node->SetAttribute("BondOrdering", buf.ptr());
    }

    // False just for a carbon with no bonds, charge or radical, which is drawn as CH4. True does
    // not promise a label: any other carbon matches none of the branches below and gets none.
    bool labelled = mol.getVertex(idx).degree() > 0 || number != kCarbon || charge != 0 || radical != 0;
    if (!labelled)
    {
        addLabel(node, pos_text.ptr(), "Justification", "Center", "CH4");
        return;
    }
    if (mol.isRSite(idx))
    {
        mol.getAtomSymbol(idx, buf);
        addLabel(node, pos_text.ptr(), "LabelJustification", "Left", buf.ptr());
    }
    else if (mol.isPseudoAtom(idx))
        addLabel(node, pos_text.ptr(), "LabelJustification", "Left", mol.getPseudoAtom(idx));
    else if (number > 0 && number != kCarbon)
    {
        mol.getAtomSymbol(idx, buf);
        if (hydrogens > 0)
        {
            // The terminating zero is dropped so that H joins the symbol, and appendString adds a
            // new one. Nitrogen with two hydrogens gives the run "NH" and a second run "2"; with
            // one hydrogen, "NH" alone.
            buf.pop();
            buf.appendString("H", true);
        }
        TiXmlElement* t = addLabel(node, pos_text.ptr(), "LabelJustification", "Left", buf.ptr());
        if (hydrogens > 1)
        {
            TiXmlElement* sub = new TiXmlElement("s");
            t->LinkEndChild(sub);
            sub->SetAttribute("font", 3);
            sub->SetAttribute("size", 10);
            sub->SetAttribute("face", 32);
            bprintf(buf, "%d", hydrogens);
            sub->LinkEndChild(new TiXmlText(buf.ptr()));
        }
    }
    else if (number < 0 && query)
    {
        // The label shows symbols, whereas the ElementList attribute above holds atomic numbers.
        if (query_class == QueryMolecule::QUERY_ATOM_LIST || query_class == QueryMolecule::QUERY_ATOM_NOTLIST)
            listText(query_class, list, true, buf);
        else if (query_class == -1)
            buf.readString("", true);
        else
            mol.getAtomSymbol(idx, buf);
        addLabel(node, pos_text.ptr(), "LabelJustification", "Left", buf.ptr());
    }
}

void MoleculeCdxmlSaver::_addFragmentBond(TiXmlElement* fragment, BaseMolecule& mol, int idx, bool have_xyz,
                                          const Array<int>& nodes_ids)
{
    POOLED_LOCAL(Array<char>, buf);
    const Edge& edge = mol.getEdge(idx);
    TiXmlElement* bond = new TiXmlElement("b");
    fragment->LinkEndChild(bond);
    bond->SetAttribute("B", refId(nodes_ids, edge.beg));
    bond->SetAttribute("E", refId(nodes_ids, edge.end));

    int order = mol.getBondOrder(idx);
    // Single bonds, and orders not handled here, are written without an Order attribute.
    if (order == 2 || order == 3)
        bond->SetAttribute("Order", order);
    else if (order == kAromaticBond)
    {
        bond->SetAttribute("Order", "1.5");
        bond->SetAttribute("Display", "Dash");
        bond->SetAttribute("Display2", "Dash");
    }

    int direction = mol.getBondDirection(idx);
    int parity = mol.cis_trans.getParity(idx);
    // Stereo is shown by wedges when there are coordinates and by substituent order when there are
    // none. A wedge replaces the "Dash" display an aromatic bond was given above, since setting an
    // attribute again overwrites it.
    if (have_xyz)
    {
        if (direction == BOND_UP)
            bond->SetAttribute("Display", "WedgeBegin");
        else if (direction == BOND_DOWN)
            bond->SetAttribute("Display", "WedgedHashBegin");
    }
    else if (parity != 0)
    {
        const int* subst = mol.cis_trans.getSubstituents(idx);
        int ids[4];
        for (int k = 0; k < 4; k++)
            ids[k] = refId(nodes_ids, subst[k]);
        // The substituents are stored in one fixed order, so trans is told from cis by exchanging
        // the last two: ids 1 2 3 4 stay so for cis and become 1 2 4 3 for trans. A missing
        // substituent is 0.
        if (parity == MoleculeCisTrans::TRANS)
            std::swap(ids[2], ids[3]);
        bprintf(buf, "%d %d %d %d", ids[0], ids[1], ids[2], ids[3]);
        bond->SetAttribute("BondCircularOrdering", buf.ptr());
    }
}

void MoleculeCdxmlSaver::_addChiralMark(TiXmlElement* fragment, const Vec2f& max_corner, float scale)
{
    POOLED_LOCAL(Array<char>, buf);
    float s = scale * bond_length;
    TiXmlElement* graphic = new TiXmlElement("graphic");
    fragment->LinkEndChild(graphic);
    // Both corners of the box are the same point, the upper right corner of the atoms, scaled and
    // flipped here as the node positions were.
    bprintf(buf, "%f %f %f %f", s * max_corner.x, -s * max_corner.y, s * max_corner.x, -s * max_corner.y);
    graphic->SetAttribute("BoundingBox", buf.ptr());
    graphic->SetAttribute("GraphicType", "Symbol");
    graphic->SetAttribute("SymbolType", "Absolute");
    graphic->SetAttribute("FrameType", "None");
    // addText is given no parent, so _current is pointed at the graphic for the call and then
    // returned to the fragment that saveMoleculeFragment made current.
    _current = graphic;
    // The text is placed by the bond length alone, as texts always are.
    addText(max_corner, "Chiral");
    _current = fragment;
}

} // namespace tarvic
