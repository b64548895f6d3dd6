// CmlSaver: the document, the molecule element, atoms with their attributes
// and parities, the attachment-point atoms, bonds with query types and
// stereo, and the query-property text.
#include "interchange/cml_saver.h"

#include <cstdio>
#include <cstring>

#include <tinyxml.h>

#include "base/auto_ptr.h"
#include "base/locale_guard.h"
#include "base/reusable_variables_pool.h"
#include "formats/molecule_savers.h"
#include "io/output.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{

// A data group that holds an atom's alias.
bool isAliasGroup(SGroup& sgroup)
{
    // The type test must come first, since it is what makes the cast to DataSGroup valid. The size
    // test keeps the comparison within the name, and a longer name that begins with the same 12
    // characters also matches.
    if (sgroup.type != SGroup::SG_TYPE_DAT)
        return false;
    DataSGroup& data = static_cast<DataSGroup&>(sgroup);
    return data.data_name.size() >= 12 && strncmp(data.data_name.ptr(), "TARVIC_ALIAS", 12) == 0;
}

// Null for a value outside 1 to 3; the caller then writes spinMultiplicity without the radical
// word.
const char* radicalWord(int radical)
{
    switch (radical)
    {
    case 1:
        return "divalent1";
    case 2:
        return "monovalent";
    case 3:
        return "divalent3";
    }
    return nullptr;
}

// Bit n-1 for each attachment order n the atom belongs to.
int attachmentMask(BaseMolecule& mol, int idx)
{
    // Membership of order 1 and order 2 gives 3, of order 3 alone gives 4. Orders above 31 are
    // left out so that the shift stays within a positive int.
    int mask = 0;
    for (int order = 1; order <= mol.attachmentPointCount() && order <= 31; order++)
        for (int k = 0; mol.getAttachmentPoint(order, k) != -1; k++)
            if (mol.getAttachmentPoint(order, k) == idx)
            {
                mask |= 1 << (order - 1);
                break;
            }
    return mask;
}

// The per-atom and per-bond arrays may be shorter than the index range. A missing entry reads as
// 0, which the callers treat as not set.
int arrayValue(const Array<int>& values, int idx)
{
    return idx < values.size() ? values[idx] : 0;
}

} // namespace

CmlSaver::CmlSaver(Output& output) : omit_cml_wrapper(false), _output(output), _doc(nullptr), _root(nullptr)
{
}

void CmlSaver::saveMolecule(Molecule& mol)
{
    _saveMolecule(mol, false);
}

void CmlSaver::saveQueryMolecule(QueryMolecule& mol)
{
    _saveMolecule(mol, true);
}

// Builds the whole document in memory and prints it last, so an exception while building leaves
// nothing written to the output. _doc and _root are shared with the methods that add elements and
// are valid only during this call.
void CmlSaver::_saveMolecule(BaseMolecule& mol, bool query)
{
    LocaleGuard locale;
    AutoPtr<TiXmlDocument> doc(new TiXmlDocument());
    _doc = doc.get();
    _root = nullptr;
    // The pointers name the document only while it lives.
    struct Reset
    {
        // Declared after doc and so destroyed before it, on a normal return as well as on an
        // exception. The members therefore never outlive the document they point into.
        CmlSaver& saver;
        ~Reset()
        {
            saver._doc = nullptr;
            saver._root = nullptr;
        }
    } reset{*this};

    // Without the wrapper _root stays null, and _addMoleculeElement then links the molecule
    // directly to the document. The XML declaration is left out too.
    if (!omit_cml_wrapper)
    {
        _doc->LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
        _root = new TiXmlElement("cml");
        _doc->LinkEndChild(_root);
    }
    _addMoleculeElement(_root, mol, query);
    _addRgroups(_root, mol, query);

    TiXmlPrinter printer;
    _doc->Accept(&printer);
    _output.printf("%s", printer.CStr());
}

void CmlSaver::_addMoleculeElement(TiXmlElement* parent, BaseMolecule& mol, bool query)
{
    TiXmlElement* molecule = new TiXmlElement("molecule");
    // Each element is linked to its parent before it is filled. The tree owns it from then on, so
    // an exception further down frees it with the document.
    if (parent != nullptr)
        parent->LinkEndChild(molecule);
    else
        _doc->LinkEndChild(molecule);

    if (mol.name.ptr() != nullptr)
    {
        // strnlen bounds the text by the array size, so the title is read correctly with or
        // without a terminating zero.
        std::string title(mol.name.ptr(), strnlen(mol.name.ptr(), mol.name.size()));
        if (title.find('"') != std::string::npos)
            throw Error("can not save molecule with '\"' in title");
        molecule->SetAttribute("title", title.c_str());
    }

    bool have_xyz = BaseMolecule::hasCoord(mol);
    bool have_z = BaseMolecule::hasZCoord(mol);

    if (mol.vertexCount() > 0)
    {
        TiXmlElement* atom_array = new TiXmlElement("atomArray");
        molecule->LinkEndChild(atom_array);
        // Vertex indices may have gaps, so the walk uses vertexNext. Ids are made from the index
        // and not from a running count, which lets bonds and parities refer to atoms without a
        // lookup table.
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            _addAtomElement(atom_array, mol, v, query, have_xyz, have_z);
        if (mol.attachmentPointCount() > 0)
            _addAttachmentAtoms(atom_array, mol);
    }

    if (mol.edgeCount() > 0)
    {
        TiXmlElement* bond_array = new TiXmlElement("bondArray");
        molecule->LinkEndChild(bond_array);
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            _addBondElement(bond_array, mol, e, query);
    }

    if (mol.countSGroups() > 0)
        _addSgroups(molecule, mol);
}

// The elementType text, or null when the atom has none.
const char* CmlSaver::_elementSymbol(BaseMolecule& mol, int idx, bool query, int kind, const Array<int>& list)
{
    // R-sites and pseudo-atoms are settled before the atomic number is asked for; the number
    // decides only for the rest.
    if (mol.isRSite(idx))
        return "R";
    if (mol.isPseudoAtom(idx))
        return mol.getPseudoAtom(idx);
    int number = mol.getAtomNumber(idx);
    if (number > 0)
        return Element::toString(number);
    // A query atom without a definite number still needs some element text. Special atoms and kind
    // A get the symbol of element 6, and a list gets its first member: a list of N and O is
    // written as N here, with the full list in mrvQueryProps.
    if (query && kind != -1)
    {
        if (QueryMolecule::queryAtomIsSpecial(mol.asQueryMolecule(), idx) || kind == QueryMolecule::QUERY_ATOM_A)
            return Element::toString(6);
        if ((kind == QueryMolecule::QUERY_ATOM_LIST || kind == QueryMolecule::QUERY_ATOM_NOTLIST) && list.size() > 0)
            return Element::toString(list[0]);
    }
    return nullptr;
}

void CmlSaver::_addAtomElement(TiXmlElement* atom_array, BaseMolecule& mol, int idx, bool query, bool have_xyz, bool have_z)
{
    POOLED_LOCAL(Array<int>, list);
    POOLED_LOCAL(Array<char>, buf);
    char id[32];

    // Fills list as well as kind. Both go on to _elementSymbol and _writeQueryProps, so the parse
    // must come before either. Outside queries the kind is -1, which matches no query class.
    int kind = query ? QueryMolecule::parseQueryAtom(mol.asQueryMolecule(), idx, list) : -1;
    const char* symbol = _elementSymbol(mol, idx, query, kind, list);
    if (symbol == nullptr)
        throw Error("internal error: atom element was not set");

    TiXmlElement* atom = new TiXmlElement("atom");
    atom_array->LinkEndChild(atom);
    snprintf(id, sizeof(id), "a%d", idx);
    atom->SetAttribute("id", id);
    atom->SetAttribute("elementType", symbol);

    if (query)
    {
        // Indexed by the query atom kind, so the slots must follow the numbering of the QUERY_ATOM
        // constants. A null slot means that the kind has no generic label.
        static const char* const generic[] = {nullptr, "X", nullptr, "M", "AH", "XH", "QH", "MH"};
        if (kind >= 0 && kind < 8 && generic[kind] != nullptr)
            atom->SetAttribute("mrvPseudo", generic[kind]);
    }

    int isotope = mol.getAtomIsotope(idx);
    if (isotope > 0)
    {
        atom->SetAttribute("isotope", isotope);
        atom->SetAttribute("isotopeNumber", isotope);
    }

    int charge = mol.getAtomCharge(idx);
    // In a query -100 stands for a charge that is not specified, so an explicit zero is written
    // out. In a plain molecule zero is the default and is omitted.
    if (query ? charge != -100 : charge != 0)
        atom->SetAttribute("formalCharge", charge);

    bool special = mol.isRSite(idx) || mol.isPseudoAtom(idx);
    // R-sites and pseudo-atoms get no radical, valence, hydrogen count or alias.
    if (!special)
    {
        int radical = mol.getAtomRadical_NoThrow(idx, 0);
        if (radical > 0)
        {
            atom->SetAttribute("spinMultiplicity", radical);
            if (radicalWord(radical) != nullptr)
                atom->SetAttribute("radical", radicalWord(radical));
        }
        int valence = mol.getExplicitValence(idx);
        if (valence > 0)
            atom->SetAttribute("mrvValence", valence);

        if (!query && Molecule::shouldWriteHCount(mol.asMolecule(), idx))
        {
            try
            {
                int total_h = mol.getAtomTotalH(idx);
                if (total_h >= 0)
                    atom->SetAttribute("hydrogenCount", total_h);
            }
            catch (Exception&)
            {
                // A count that cannot be computed is left out.
            }
        }

        // The last alias group of the atom gives the alias.
        for (int i = mol.sgroups.begin(); i != mol.sgroups.end(); i = mol.sgroups.next(i))
        {
            SGroup& sgroup = mol.sgroups.getSGroup(i);
            // Only the first atom of the group is compared, so a group over several atoms gives
            // its alias to that one alone.
            if (!isAliasGroup(sgroup) || sgroup.atoms.size() == 0 || sgroup.atoms[0] != idx)
                continue;
            DataSGroup& data = static_cast<DataSGroup&>(sgroup);
            if (data.data.size() > 0)
            {
                std::string alias(data.data.ptr(), strnlen(data.data.ptr(), data.data.size()));
                // Setting an attribute again replaces its value, which is why the last matching
                // group wins.
                atom->SetAttribute("mrvAlias", alias.c_str());
            }
        }
    }

    if (mol.isRSite(idx))
    {
        POOLED_LOCAL(Array<int>, rgroups);
        mol.getAllowedRGroups(idx, rgroups);
        // With no allowed R-group, or with several, the single reference cannot express the choice
        // and is omitted.
        if (rgroups.size() == 1)
            atom->SetAttribute("rgroupRef", rgroups[0]);
    }

    if (query)
    {
        _writeQueryProps(mol.asQueryMolecule(), idx, kind, list, buf);
        // The text always ends in a zero, so a size of 1 means that there are no properties to
        // write.
        if (buf.size() > 1)
            atom->SetAttribute("mrvQueryProps", buf.ptr());
    }

    int mask = attachmentMask(mol, idx);
    // Orders 1 and 2 together are the word "both"; other combinations are written as the mask
    // itself, so order 2 alone gives 2 and orders 1 and 3 give 5.
    if (mask == 3)
        atom->SetAttribute("attachmentPoint", "both");
    else if (mask > 0)
        atom->SetAttribute("attachmentPoint", mask);

    const Vec3f& xyz = mol.getAtomXyz(idx);
    // An atom gets either the three-dimensional set or the flat one, not both. The choice is made
    // once for the molecule, so its atoms agree.
    if (have_z)
    {
        atom->SetDoubleAttribute("x3", xyz.x);
        atom->SetDoubleAttribute("y3", xyz.y);
        atom->SetDoubleAttribute("z3", xyz.z);
    }
    else if (have_xyz)
    {
        atom->SetDoubleAttribute("x2", xyz.x);
        atom->SetDoubleAttribute("y2", xyz.y);
    }

    if (mol.stereocenters.getType(idx) > MoleculeStereocenters::STEREO_ANY)
    {
        const int* pyramid = mol.stereocenters.getPyramid(idx);
        char refs[64];
        // A pyramid with three neighbours holds -1 in its last entry, the only one tested. The
        // centre's own id is written there, and the loader turns it back into -1: {1, 2, 3, -1} on
        // atom 0 becomes "a1 a2 a3 a0".
        snprintf(refs, sizeof(refs), "a%d a%d a%d a%d", pyramid[0], pyramid[1], pyramid[2], pyramid[3] == -1 ? idx : pyramid[3]);
        TiXmlElement* parity = new TiXmlElement("atomParity");
        atom->LinkEndChild(parity);
        parity->SetAttribute("atomRefs4", refs);
        // The order of the references carries the handedness, so the parity is the constant 1. The
        // loader exchanges two neighbours only for a negative value.
        parity->LinkEndChild(new TiXmlText("1"));
    }

    int mapping = arrayValue(mol.aam_numbers, idx);
    if (mapping > 0)
        atom->SetAttribute("mrvMap", mapping);
    int inversion = arrayValue(mol.inversion, idx);
    if (inversion == 1)
        atom->SetAttribute("reactionStereo", "Inv");
    else if (inversion == 2)
        atom->SetAttribute("reactionStereo", "Ret");
    if (arrayValue(mol.exact_change, idx) > 0)
        atom->SetAttribute("exactChange", "1");
}

// An atom "*" for each atom with attachment points, numbered on from the end
// of the atom range.
void CmlSaver::_addAttachmentAtoms(TiXmlElement* atom_array, BaseMolecule& mol)
{
    // vertexEnd() lies above the index of each real atom, so these ids cannot clash with theirs.
    // If it is 7, the added atoms are a7, a8 and so on.
    int next_id = mol.vertexEnd();
    char id[32];
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        // The mask is tested only for being nonzero, so an atom with several attachment orders
        // still gets one "*" atom.
        if (attachmentMask(mol, v) == 0)
            continue;
        TiXmlElement* atom = new TiXmlElement("atom");
        atom_array->LinkEndChild(atom);
        snprintf(id, sizeof(id), "a%d", next_id++);
        atom->SetAttribute("id", id);
        atom->SetAttribute("elementType", "*");
    }
}

void CmlSaver::_addBondElement(TiXmlElement* bond_array, BaseMolecule& mol, int idx, bool query)
{
    const Edge& edge = mol.getEdge(idx);
    char refs[64];
    TiXmlElement* bond = new TiXmlElement("bond");
    bond_array->LinkEndChild(bond);
    // The beg atom comes first, the same direction in which atomRefs4 below names the bond.
    snprintf(refs, sizeof(refs), "a%d a%d", edge.beg, edge.end);
    bond->SetAttribute("atomRefs2", refs);

    int order = mol.getBondOrder(idx);
    static const char* const orders[] = {nullptr, "1", "2", "3", "A"};
    // Order 4 is written as "A". A query bond with a negative order has no single order, so it
    // gets "1" and leaves the real meaning to queryType. For other values the attribute is absent.
    if (order >= 1 && order <= 4)
        bond->SetAttribute("order", orders[order]);
    else if (query && order < 0)
        bond->SetAttribute("order", "1");

    if (query)
    {
        QueryMolecule::Bond& qbond = mol.asQueryMolecule().getBond(idx);
        static const char* const types[] = {"DA", "SA", "SD", "Any"};
        int type = QueryMolecule::getQueryBondType(qbond);
        if (type >= 0 && type <= 3)
            bond->SetAttribute("queryType", types[type]);
        int topology;
        // Topology is written only if the query settles it to one value; a bond that leaves it
        // open gets no attribute.
        if (qbond.sureValue(QueryMolecule::BOND_TOPOLOGY, topology))
        {
            if (topology == 1)
                bond->SetAttribute("topology", "ring");
            else if (topology == 2)
                bond->SetAttribute("topology", "chain");
        }
    }

    int reacting = arrayValue(mol.reacting_center, idx);
    if (reacting != 0)
        bond->SetAttribute("mrvReactingCenter", reacting);

    int direction = mol.getBondDirection(idx);
    int parity = mol.cis_trans.getParity(idx);
    // A bond gets at most one bondStereo element. A wedge takes precedence over a cis-trans
    // parity, and that over the ignored mark.
    if (direction == BOND_UP || direction == BOND_DOWN)
    {
        TiXmlElement* stereo = new TiXmlElement("bondStereo");
        bond->LinkEndChild(stereo);
        stereo->LinkEndChild(new TiXmlText(direction == BOND_UP ? "W" : "H"));
    }
    else if (parity != 0)
    {
        const int* subst = mol.cis_trans.getSubstituents(idx);
        // The parity relates substituents 0 and 2, so exactly these must be named around the bond.
        // Naming the other one at a single end would make the loader flip C and T.
        snprintf(refs, sizeof(refs), "a%d a%d a%d a%d", subst[0], edge.beg, edge.end, subst[2]);
        TiXmlElement* stereo = new TiXmlElement("bondStereo");
        bond->LinkEndChild(stereo);
        stereo->SetAttribute("atomRefs4", refs);
        stereo->LinkEndChild(new TiXmlText(parity == MoleculeCisTrans::CIS ? "C" : "T"));
    }
    else if (mol.cis_trans.isIgnored(idx))
    {
        TiXmlElement* stereo = new TiXmlElement("bondStereo");
        bond->LinkEndChild(stereo);
        // The loader reads this pair back as an ignored bond. The element has no text, so no
        // parity is set from it.
        stereo->SetAttribute("convention", "MDL");
        stereo->SetAttribute("conventionValue", "3");
    }
}

// The list, the A or Q class, ring bonds, substituents, unsaturation and
// the hydrogen count, zero-terminated.
void CmlSaver::_writeQueryProps(QueryMolecule& mol, int idx, int kind, const Array<int>& list, Array<char>& text)
{
    ArrayOutput out(text);
    // The separator precedes each symbol and tells the two list kinds apart: N and O give "L,N,O:
    // " as a list and "L!N!O: " as an excluded list.
    if (kind == QueryMolecule::QUERY_ATOM_LIST || kind == QueryMolecule::QUERY_ATOM_NOTLIST)
    {
        out.writeChar('L');
        for (int i = 0; i < list.size(); i++)
        {
            out.writeChar(kind == QueryMolecule::QUERY_ATOM_LIST ? ',' : '!');
            out.writeString(Element::toString(list[i]));
        }
        out.writeString(": ");
    }
    else if (kind == QueryMolecule::QUERY_ATOM_A)
        out.writeChar('A');
    else if (kind == QueryMolecule::QUERY_ATOM_Q)
        out.writeChar('Q');

    int value;
    // Both count helpers share one code: a positive value is the count itself, -1 is a count of
    // zero and -2 means as drawn. Two ring bonds and a substituent count as drawn give "rb2;s*;".
    if (_getRingBondCountFlagValue(mol, idx, value))
    {
        if (value > 0)
            out.printf("rb%d;", value);
        else if (value == -2)
            out.writeString("rb*;");
        else if (value == -1)
            out.writeString("rb0;");
    }
    if (_getSubstitutionCountFlagValue(mol, idx, value))
    {
        if (value > 0)
            out.printf("s%d;", value);
        else if (value == -2)
            out.writeString("s*;");
        else if (value == -1)
            out.writeString("s0;");
    }
    if (mol.getAtom(idx).sureValue(QueryMolecule::ATOM_UNSATURATION, value))
        out.writeString("u1;");

    // A negative count means that there is none to write. The hydrogen part comes last and has no
    // semicolon, as in "rb2;s3;H1".
    int h = MoleculeSavers::getHCount(mol, idx, mol.getAtomNumber(idx), mol.getAtomCharge(idx));
    if (h >= 0)
        out.printf("H%d", h);
    // Written even when nothing else was, so the buffer is a valid C string and the caller can
    // detect an empty text by its size.
    out.writeChar(0);
}

// Returns false when there is nothing to write, and value must not be used then. An explicit
// constraint takes precedence: the as-drawn form is looked at only if there is none.
bool CmlSaver::_getRingBondCountFlagValue(QueryMolecule& mol, int idx, int& value)
{
    QueryMolecule::Atom& atom = mol.getAtom(idx);
    if (atom.hasConstraint(QueryMolecule::ATOM_RING_BONDS))
    {
        if (atom.sureValue(QueryMolecule::ATOM_RING_BONDS, value))
        {
            // Zero is recoded so that the caller can tell it from the other codes; it comes out as
            // "rb0;".
            if (value == 0)
                value = -1;
            return true;
        }
        static const int four[] = {4};
        // Without one sure value, a constraint that passes the test against the set {4} is
        // reported as 4 and written "rb4;".
        if (atom.sureValueBelongs(QueryMolecule::ATOM_RING_BONDS, four, 1))
        {
            value = 4;
            return true;
        }
        // A constraint that fits neither form is dropped from the text, without falling back to as
        // drawn.
        return false;
    }
    if (atom.sureValue(QueryMolecule::ATOM_RING_BONDS_AS_DRAWN, value))
    {
        value = -2;
        return true;
    }
    return false;
}

// Works as _getRingBondCountFlagValue does and returns the same codes, but on substituents and
// with 6 as the value of the set test.
bool CmlSaver::_getSubstitutionCountFlagValue(QueryMolecule& mol, int idx, int& value)
{
    QueryMolecule::Atom& atom = mol.getAtom(idx);
    if (atom.hasConstraint(QueryMolecule::ATOM_SUBSTITUENTS))
    {
        if (atom.sureValue(QueryMolecule::ATOM_SUBSTITUENTS, value))
        {
            if (value == 0)
                value = -1;
            return true;
        }
        static const int six[] = {6};
        if (atom.sureValueBelongs(QueryMolecule::ATOM_SUBSTITUENTS, six, 1))
        {
            value = 6;
            return true;
        }
        return false;
    }
    if (atom.sureValue(QueryMolecule::ATOM_SUBSTITUENTS_AS_DRAWN, value))
    {
        value = -2;
        return true;
    }
    return false;
}

} // namespace tarvic
