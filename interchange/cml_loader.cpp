// CmlLoader: the document, the atom records of both atom forms, plain atoms
// with their attributes, bonds and the hydrogen counts of plain atoms.
#include "interchange/cml_loader.h"

#include <climits>
#include <cmath>
#include <cstring>

#include <tinyxml.h>

#include "base/reusable_variables_pool.h"
#include "interchange/cml_loader_util.h"
#include "interchange/xml_nesting.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/query_molecule.h"
#include "molecule/structure_limits.h"

namespace tarvic
{

namespace cml
{

// Accepts a null text, so an absent attribute simply fails to match. Element names are tested this
// way too, so a name only has to begin with the word: "bond" also takes a longer name such as
// "bondX".
bool startsWith(const char* text, const char* prefix)
{
    return text != nullptr && strncmp(text, prefix, strlen(prefix)) == 0;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads blanks, one optional sign and digits, and ignores what follows: " -7x" gives -7. Without a
// digit it returns false and leaves value untouched.
bool parseInt(const char* text, int& value)
{
    const char* p = text;
    while (isSpace(*p))
        p++;
    bool minus = false;
    if (*p == '+' || *p == '-')
        minus = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    // Saturates where the C library's reading would overflow.
    long long v = 0;
    // Once v is out of range, further digits are passed over without being added, so v stays below
    // about 21.5 billion and cannot overflow: 99999999999 stops at 9999999999 and is cut to
    // INT_MAX. -2147483648 still comes out exactly.
    for (; *p >= '0' && *p <= '9'; p++)
        if (v <= INT_MAX)
            v = v * 10 + (*p - '0');
    if (minus)
        v = -v;
    value = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : (int)v);
    return true;
}

// The order matters: "divalent1" must be tested before the bare "divalent", which it also begins
// with and which gives 3. Unknown text gives 0, the value _addPlainAtom also sets when no radical
// is given.
int radicalCode(const char* text)
{
    if (startsWith(text, "divalent1"))
        return 1;
    if (startsWith(text, "monovalent"))
        return 2;
    if (startsWith(text, "divalent3") || startsWith(text, "divalent") || startsWith(text, "triplet"))
        return 3;
    return 0;
}

bool isGenericGroupLabel(const char* label)
{
    static const char* const labels[] = {"AH", "QH", "XH", "MH", "X", "M"};
    for (const char* generic : labels)
        if (startsWith(label, generic))
            return true;
    return false;
}

// Copies the next word with its zero and returns the place just after it, so calls can be chained:
// for "a1 a2" the first gives "a1", the second "a2", a third an empty word.
const char* nextWord(const char* p, Array<char>& word)
{
    while (isSpace(*p))
        p++;
    const char* start = p;
    while (*p != 0 && !isSpace(*p))
        p++;
    word.copy(start, (int)(p - start));
    word.push(0);
    return p;
}

} // namespace cml

using cml::given;
using cml::startsWith;

namespace
{

// Reads a number the way the reader reads every integer attribute, failing
// with the message when the text holds none.
int readInt(const Array<char>& text, const char* message)
{
    int value;
    if (!cml::parseInt(text.ptr(), value))
        throw CmlLoader::Error("%s", message);
    return value;
}

// 0 for an empty text; a value that is not a finite float fails.
float readFloat(const Array<char>& text)
{
    // A coordinate that was not given counts as 0, so a flat atom gets z = 0 without a test in the
    // caller.
    if (!given(text))
        return 0;
    BufferScanner scanner(text.ptr());
    float value = scanner.readFloat();
    if (!std::isfinite(value))
        throw CmlLoader::Error("coordinate %s is out of range", text.ptr());
    return value;
}

void setText(Array<char>& field, const char* text)
{
    field.readString(text, true);
}

// Token i of the text, split at white space, goes into field of record i;
// the list grows with empty records as needed.
void splitStringIntoProperties(const char* text, ReusableObjArray<CmlLoader::Atom>& atoms,
                               Array<char> CmlLoader::Atom::*field)
{
    if (text == nullptr)
        return;
    const char* p = text;
    int i = 0;
    while (true)
    {
        while (cml::isSpace(*p))
            p++;
        if (*p == 0)
            return;
        const char* start = p;
        while (*p != 0 && !cml::isSpace(*p))
            p++;
        // A list longer than the ones before adds records: three tokens over two records make a
        // third. The reference into the list is taken only afterwards, since growing may move the
        // records.
        while (atoms.size() <= i)
            atoms.push();
        Array<char>& value = atoms[i].*field;
        value.copy(start, (int)(p - start));
        value.push(0);
        i++;
    }
}

// The attributes of both atom forms and the fields they fill, in the order
// the array form reads them.
struct AtomAttribute
{
    const char* name;
    Array<char> CmlLoader::Atom::*field;
};

// Order decides where two names fill one field: isotopeNumber is read after isotope and x3 after
// x2, so the later one wins token by token. The element form prefers isotope and the 2D pair
// instead.
const AtomAttribute ARRAY_ATTRIBUTES[] = {
    {"elementType", &CmlLoader::Atom::element_type},
    {"mrvPseudo", &CmlLoader::Atom::label},
    {"hydrogenCount", &CmlLoader::Atom::hydrogen_count},
    {"isotope", &CmlLoader::Atom::isotope},
    {"isotopeNumber", &CmlLoader::Atom::isotope},
    {"formalCharge", &CmlLoader::Atom::formal_charge},
    {"spinMultiplicity", &CmlLoader::Atom::spin_multiplicity},
    {"radical", &CmlLoader::Atom::radical},
    {"mrvValence", &CmlLoader::Atom::valence},
    {"rgroupRef", &CmlLoader::Atom::rgroupref},
    {"attachmentPoint", &CmlLoader::Atom::attpoint},
    {"attachmentOrder", &CmlLoader::Atom::attorder},
    {"mrvQueryProps", &CmlLoader::Atom::query_props},
    {"mrvAlias", &CmlLoader::Atom::alias},
    {"mrvMap", &CmlLoader::Atom::atom_mapping},
    {"reactionStereo", &CmlLoader::Atom::reaction_stereo},
    {"exactChange", &CmlLoader::Atom::exact_change},
    {"x2", &CmlLoader::Atom::x},
    {"y2", &CmlLoader::Atom::y},
    {"x3", &CmlLoader::Atom::x},
    {"y3", &CmlLoader::Atom::y},
    {"z3", &CmlLoader::Atom::z},
};

// The element form's attributes besides id, elementType, the isotope pair,
// the coordinates and mrvQueryProps, which have rules of their own.
const AtomAttribute ELEMENT_ATTRIBUTES[] = {
    {"mrvPseudo", &CmlLoader::Atom::label},
    {"mrvAlias", &CmlLoader::Atom::alias},
    {"formalCharge", &CmlLoader::Atom::formal_charge},
    {"spinMultiplicity", &CmlLoader::Atom::spin_multiplicity},
    {"radical", &CmlLoader::Atom::radical},
    {"mrvValence", &CmlLoader::Atom::valence},
    {"hydrogenCount", &CmlLoader::Atom::hydrogen_count},
    {"mrvMap", &CmlLoader::Atom::atom_mapping},
    {"reactionStereo", &CmlLoader::Atom::reaction_stereo},
    {"exactChange", &CmlLoader::Atom::exact_change},
    {"rgroupRef", &CmlLoader::Atom::rgroupref},
    {"attachmentPoint", &CmlLoader::Atom::attpoint},
    {"attachmentOrder", &CmlLoader::Atom::attorder},
};

} // namespace

void CmlLoader::Atom::clear()
{
    // A text field added to Atom must be listed here too, or a cleared record would still carry
    // its old text.
    Array<char>* fields[] = {&id,       &element_type, &label,          &alias,        &isotope,      &formal_charge, &spin_multiplicity,
                             &radical,  &valence,      &rgroupref,      &attpoint,     &attorder,     &query_props,   &hydrogen_count,
                             &atom_mapping, &reaction_stereo, &exact_change, &x, &y, &z};
    for (Array<char>* field : fields)
        field->clear();
}

// Everything here belongs to the reading of one molecule element; a leftover entry would give ids
// or hydrogen counts of an earlier molecule to the next.
void CmlLoader::_State::clear()
{
    atoms.clear();
    record_index_by_id.clear();
    atom_index_by_id.clear();
    total_h_count.clear();
    query_h_count.clear();
    bond_of_element.clear();
    cis_trans_given = false;
}

// Each of the two constructors sets one of _scanner and _handle and leaves the other null;
// _loadMolecule chooses its source by that. The scanner is kept by address and must live until the
// load is over.
CmlLoader::CmlLoader(Scanner& scanner)
    : ignore_bad_valence(false), _scanner(&scanner), _handle(nullptr), _molecule_node(nullptr), _mol(nullptr), _qmol(nullptr),
      _bmol(nullptr)
{
}

CmlLoader::CmlLoader(TiXmlHandle& handle)
    : ignore_bad_valence(false), _scanner(nullptr), _handle(&handle), _molecule_node(nullptr), _mol(nullptr), _qmol(nullptr),
      _bmol(nullptr)
{
}

// Sets _mol and leaves _qmol null; the shared steps branch on these and use _bmol for what both
// kinds of molecule have. The valence flag is put on the molecule only after the load.
void CmlLoader::loadMolecule(Molecule& mol)
{
    mol.clear();
    _mol = &mol;
    _qmol = nullptr;
    _bmol = &mol;
    _loadMolecule();
    mol.setIgnoreBadValenceFlag(ignore_bad_valence);
}

// The mirror of loadMolecule, with _qmol set instead; this is what makes _readElementForm accept
// mrvQueryProps.
void CmlLoader::loadQueryMolecule(QueryMolecule& mol)
{
    mol.clear();
    _mol = nullptr;
    _qmol = &mol;
    _bmol = &mol;
    _loadMolecule();
}

void CmlLoader::_loadMolecule()
{
    // An element handed in by the caller is loaded alone: its Rgroup siblings are not looked at.
    if (_scanner == nullptr)
    {
        _loadMoleculeElement(*_handle);
        return;
    }

    POOLED_LOCAL(Array<char>, buf);
    _scanner->readAll(buf);
    POOLED_LOCAL(Array<char>, why);
    // The nesting test comes before parsing, on the raw bytes, so that refused text does not reach
    // TinyXML. The closing zero is added after it, because Parse takes zero-terminated text.
    if (XmlNesting::refuse(buf.ptr(), buf.size(), why))
        throw Error("%s", why.ptr());
    buf.push(0);

    TiXmlDocument xml;
    xml.Parse(buf.ptr(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (xml.Error())
        throw Error("XML parsing error: %s", xml.ErrorDesc());

    _molecule_node = nullptr;
    // A document with no molecule element is no error; the target stays empty, as the public load
    // method cleared it.
    if (!_findMolecule(&xml))
        return;
    TiXmlHandle molecule(_molecule_node);
    _loadMoleculeElement(molecule);

    for (TiXmlNode* node = _molecule_node->NextSibling(); node != nullptr; node = node->NextSibling())
        if (node->Type() == TiXmlNode::TINYXML_ELEMENT && startsWith(node->Value(), "Rgroup"))
        {
            TiXmlHandle rgroup(node);
            _loadRgroupElement(rgroup);
        }
}

// Pre-order walk in document order for the first element whose name begins
// with "molecule"; an explicit walk over the parent links, not recursion.
bool CmlLoader::_findMolecule(TiXmlNode* root)
{
    TiXmlNode* node = root->FirstChild();
    while (node != nullptr)
    {
        if (node->Type() == TiXmlNode::TINYXML_ELEMENT && startsWith(node->Value(), "molecule"))
        {
            _molecule_node = node;
            return true;
        }
        if (node->FirstChild() != nullptr)
        {
            node = node->FirstChild();
            continue;
        }
        // A leaf or finished branch: climb to the nearest ancestor with a next sibling. Reaching
        // the root means that the whole tree has been seen.
        while (node != root && node->NextSibling() == nullptr)
            node = node->Parent();
        if (node == root)
            return false;
        node = node->NextSibling();
    }
    return false;
}

// The steps depend on each other: atoms fill atom_index_by_id, which bonds look up and S-groups
// are given, and the hydrogen counts need the bonds in place to find explicit hydrogens.
void CmlLoader::_loadMoleculeElement(TiXmlHandle& handle)
{
    POOLED_LOCAL(_State, state);

    TiXmlElement* molecule = handle.ToElement();
    if (molecule == nullptr)
        return;
    const char* title = molecule->Attribute("title");
    if (title != nullptr)
        _bmol->name.readString(title, true);

    TiXmlElement* atom_array = molecule->FirstChildElement("atomArray");
    TiXmlElement* bond_array = molecule->FirstChildElement("bondArray");
    if (atom_array != nullptr)
    {
        _readArrayForm(atom_array, state);
        _readElementForm(atom_array, state);
    }
    checkStructureAtoms<Error>(state.atoms.size());

    for (int i = 0; i < state.atoms.size(); i++)
    {
        Atom& atom = state.atoms[i];
        int element = _resolveElement(atom);
        if (element == _OMITTED)
        {
            // An omitted atom keeps its id with index -1, so that bonds to it can be dropped
            // instead of failing as unknown.
            state.atom_index_by_id.insert(cml::text(atom.id), -1);
            continue;
        }
        if (_mol != nullptr)
            _addPlainAtom(atom, element, state);
        else
            _addQueryAtom(atom, element, state);
    }

    if (bond_array != nullptr)
        _readBonds(bond_array, state);

    if (_mol != nullptr)
        _setPlainHydrogens(state);
    else
        _setQueryHydrogens(state);

    _readStereo(atom_array, bond_array, state);

    // Nested molecule elements are loaded as S-groups of this molecule, not as further molecules.
    for (TiXmlElement* child = molecule->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
        if (startsWith(child->Value(), "molecule"))
            _loadSGroupElement(child, state.atom_index_by_id, 0);
}

void CmlLoader::_readArrayForm(TiXmlElement* atom_array, _State& state)
{
    splitStringIntoProperties(atom_array->Attribute("atomID"), state.atoms, &Atom::id);
    // Only the records made by atomID are indexed. Those added below by a longer list have no id,
    // and the element form cannot reach them.
    for (int i = 0; i < state.atoms.size(); i++)
    {
        const char* id = cml::text(state.atoms[i].id);
        state.record_index_by_id.insert(id, i);
    }
    for (const AtomAttribute& attribute : ARRAY_ATTRIBUTES)
        splitStringIntoProperties(atom_array->Attribute(attribute.name), state.atoms, attribute.field);
}

void CmlLoader::_readElementForm(TiXmlElement* atom_array, _State& state)
{
    // The attributes with rules of their own, after the plain copies.
    enum
    {
        // ID is the number of plain attributes, 13, so values[] holds these first and the special
        // ones after them. special_names must follow the enum's order: QUERY_PROPS is 22 and reads
        // special_names[9].
        ID = sizeof(ELEMENT_ATTRIBUTES) / sizeof(ELEMENT_ATTRIBUTES[0]),
        ELEMENT_TYPE,
        ISOTOPE,
        ISOTOPE_NUMBER,
        X2,
        Y2,
        X3,
        Y3,
        Z3,
        QUERY_PROPS,
        COUNT
    };
    static const char* const special_names[] = {"id", "elementType", "isotope", "isotopeNumber", "x2",
                                                "y2", "x3",          "y3",      "z3",            "mrvQueryProps"};

    for (TiXmlElement* elem = atom_array->FirstChildElement(); elem != nullptr; elem = elem->NextSiblingElement())
    {
        if (!startsWith(elem->Value(), "atom"))
            continue;

        // One pass over the element's attributes.
        const char* values[COUNT] = {};
        for (const TiXmlAttribute* attribute = elem->FirstAttribute(); attribute != nullptr; attribute = attribute->Next())
        {
            const char* name = attribute->Name();
            for (int k = 0; k < COUNT; k++)
            {
                const char* known = k < ID ? ELEMENT_ATTRIBUTES[k].name : special_names[k - ID];
                if (strcmp(name, known) == 0)
                {
                    if (values[k] == nullptr)
                        values[k] = attribute->Value();
                    break;
                }
            }
        }

        const char* id = values[ID];
        if (id == nullptr)
            throw Error("atom without an id");
        // An id known from the array form, or from an earlier atom element, updates that record; a
        // new id appends one.
        int* index = state.record_index_by_id.find(id);
        int position;
        if (index != nullptr)
            position = *index;
        else
        {
            position = state.atoms.size();
            state.atoms.push();
            state.record_index_by_id.insert(id, position);
        }
        Atom& atom = state.atoms[position];
        setText(atom.id, id);

        // Needed on each atom element, even when the array form has already given this atom a
        // type.
        if (values[ELEMENT_TYPE] == nullptr)
            throw Error("atom without an elementType");
        setText(atom.element_type, values[ELEMENT_TYPE]);

        // Attributes that are not present leave whatever the array form stored.
        for (int k = 0; k < ID; k++)
            if (values[k] != nullptr)
                setText(atom.*ELEMENT_ATTRIBUTES[k].field, values[k]);
        const char* isotope = values[ISOTOPE] != nullptr ? values[ISOTOPE] : values[ISOTOPE_NUMBER];
        if (isotope != nullptr)
            setText(atom.isotope, isotope);

        // The 2D pair comes first and leaves z alone; the 3D values are taken only as a complete
        // set. With x2 but no y2 and no full 3D set, the stored coordinates stay.
        if (values[X2] != nullptr && values[Y2] != nullptr)
        {
            setText(atom.x, values[X2]);
            setText(atom.y, values[Y2]);
        }
        else if (values[X3] != nullptr && values[Y3] != nullptr && values[Z3] != nullptr)
        {
            setText(atom.x, values[X3]);
            setText(atom.y, values[Y3]);
            setText(atom.z, values[Z3]);
        }

        if (values[QUERY_PROPS] != nullptr)
        {
            if (_qmol == nullptr)
                throw Error("'query features' are allowed only for queries");
            setText(atom.query_props, values[QUERY_PROPS]);
        }
    }
}

// Known elements win, so the R and * tests see only types that fromString2 gives -1 for. Of these,
// one beginning with "R" becomes an R-site, one beginning with "*" is omitted, and the rest, an
// empty type included, become pseudo atoms.
int CmlLoader::_resolveElement(Atom& atom)
{
    const char* type = cml::text(atom.element_type);
    int element = type[0] != 0 ? Element::fromString2(type) : -1;
    if (element == -1 && startsWith(type, "R"))
        return Molecule::ELEM_RSITE;
    if (element == -1 && startsWith(type, "*"))
        return _OMITTED;

    const char* label = given(atom.label) ? atom.label.ptr() : "";
    if (element == -1)
        return Molecule::ELEM_PSEUDO;
    // A carbon with a label can stand for a group: label "Foo" turns it into a pseudo atom, while
    // the generic "AH" leaves it carbon.
    if (label[0] != 0 && element == 6 && !cml::isGenericGroupLabel(label))
        return Molecule::ELEM_PSEUDO;
    return element;
}

void CmlLoader::_addPlainAtom(Atom& atom, int element, _State& state)
{
    int idx = _mol->addAtom(element);
    // The label names the pseudo atom; without one the type text does, so an unknown type "Foo"
    // gives a pseudo atom "Foo".
    if (element == Molecule::ELEM_PSEUDO)
        _mol->setPseudoAtom(idx, given(atom.label) ? atom.label.ptr() : (given(atom.element_type) ? atom.element_type.ptr() : ""));
    // -1 marks a count not given, which differs from a given 0; _setPlainHydrogens skips the
    // former.
    state.total_h_count.expandFill(idx + 1, -1);
    state.query_h_count.expandFill(idx + 1, -1);
    state.atom_index_by_id.insert(cml::text(atom.id), idx);

    if (given(atom.isotope))
        _mol->setAtomIsotope(idx, readInt(atom.isotope, "error parsing isotope"));
    if (given(atom.formal_charge))
        _mol->setAtomCharge(idx, readInt(atom.formal_charge, "error parsing charge"));
    if (given(atom.spin_multiplicity))
        _mol->setAtomRadical(idx, readInt(atom.spin_multiplicity, "error parsing spin multiplicity"));
    // Comes after spinMultiplicity, so radical wins when both are given.
    if (given(atom.radical))
        _mol->setAtomRadical(idx, cml::radicalCode(atom.radical.ptr()));
    if (!given(atom.spin_multiplicity) && !given(atom.radical))
        _mol->setAtomRadical(idx, 0);
    int valence;
    // A valence text without a number is passed over, while isotope, charge and hydrogenCount
    // raise.
    if (given(atom.valence) && cml::parseInt(atom.valence.ptr(), valence))
        _mol->setExplicitValence(idx, valence);
    if (given(atom.hydrogen_count))
    {
        int count = readInt(atom.hydrogen_count, "error parsing hydrogen count");
        // A negative count would later be taken for one not given.
        if (count < 0)
            throw Error("negative hydrogen count");
        state.total_h_count[idx] = count;
    }

    _setCommonAttributes(atom, idx);
}

void CmlLoader::_setCommonAttributes(Atom& atom, int idx)
{
    if (given(atom.rgroupref))
        _bmol->allowRGroupOnRSite(idx, readInt(atom.rgroupref, "error parsing R-group reference"));

    if (given(atom.attpoint))
    {
        // Bit k stands for attachment point k + 1: 2 gives point 2 alone, and 3 gives points 1 and
        // 2, which is what "both" is turned into.
        int points = startsWith(atom.attpoint.ptr(), "both") ? 3 : readInt(atom.attpoint, "error parsing Attachment point");
        for (int k = 0; k < 32; k++)
            if (points & (1u << k))
                _bmol->addAttachmentPoint(k + 1, idx);
    }

    float x = readFloat(atom.x);
    float y = readFloat(atom.y);
    float z = readFloat(atom.z);
    _bmol->setAtomXyz(idx, x, y, z);

    // An alias that begins with "0" counts as none. Any other becomes a data S-group on this one
    // atom, placed at the atom's x and y.
    if (given(atom.alias) && !startsWith(atom.alias.ptr(), "0"))
    {
        DataSGroup& sgroup = static_cast<DataSGroup&>(_bmol->sgroups.getSGroup(_bmol->sgroups.addSGroup(SGroup::SG_TYPE_DAT)));
        sgroup.atoms.push(idx);
        sgroup.data_name.readString("TARVIC_ALIAS", true);
        sgroup.data.readString(atom.alias.ptr(), true);
        sgroup.display_pos.x = x;
        sgroup.display_pos.y = y;
    }

    if (given(atom.atom_mapping))
        _bmol->aam_numbers[idx] = readInt(atom.atom_mapping, "error parsing atom-atom mapping");
    if (startsWith(cml::text(atom.reaction_stereo), "Inv"))
        _bmol->inversion[idx] = 1;
    else if (startsWith(cml::text(atom.reaction_stereo), "Ret"))
        _bmol->inversion[idx] = 2;
    if (given(atom.exact_change))
        _bmol->exact_change[idx] = readInt(atom.exact_change, "error parsing atom exact change flag");
}

// Returns -1 for an omitted atom, which the caller must test before using it as an index; an id
// never seen raises.
int CmlLoader::_atomIndexById(_State& state, const char* id)
{
    int* index = state.atom_index_by_id.find(id);
    if (index == nullptr)
        throw Error("atom id %s cannot be found", id);
    return *index;
}

void CmlLoader::_readBonds(TiXmlElement* bond_array, _State& state)
{
    POOLED_LOCAL(Array<char>, id);
    for (TiXmlElement* elem = bond_array->FirstChildElement(); elem != nullptr; elem = elem->NextSiblingElement())
    {
        if (!startsWith(elem->Value(), "bond"))
            continue;
        checkStructureBonds<Error>(state.bond_of_element.size() + 1LL);
        // One entry for each bond element, pushed before the bond can be skipped; a dropped bond
        // keeps -1, so entry i still belongs to the i-th bond element.
        state.bond_of_element.push(-1);

        const char* refs = elem->Attribute("atomRefs2");
        if (refs == nullptr)
            throw Error("bond without atomRefs2");
        const char* p = cml::nextWord(refs, id);
        int beg = _atomIndexById(state, id.ptr());
        cml::nextWord(p, id);
        int end = _atomIndexById(state, id.ptr());
        // With either end omitted the bond is dropped too, and its order is not even read. Both
        // ids have been looked up by then, so an unknown one still raises.
        if (beg == -1 || end == -1)
            continue;

        int order = _readBondOrder(elem);
        int bond = _mol != nullptr ? _addPlainBond(elem, beg, end, order) : _addQueryBond(elem, beg, end, order);
        state.bond_of_element.top() = bond;

        TiXmlElement* stereo = elem->FirstChildElement("bondStereo");
        // W and H set the direction at once. C, T or an element without text but with a convention
        // only set a flag, since _readStereo runs after all bonds are read.
        if (stereo != nullptr)
        {
            const char* text = stereo->GetText();
            if (text != nullptr && strcmp(text, "W") == 0)
                _bmol->setBondDirection(bond, BOND_UP);
            else if (text != nullptr && strcmp(text, "H") == 0)
                _bmol->setBondDirection(bond, BOND_DOWN);
            else if (text != nullptr && (strcmp(text, "C") == 0 || strcmp(text, "T") == 0))
                state.cis_trans_given = true;
            else if (text == nullptr && stereo->Attribute("convention") != nullptr)
                state.cis_trans_given = true;
        }

        const char* reacting = elem->Attribute("mrvReactingCenter");
        if (reacting != nullptr)
        {
            int value;
            if (!cml::parseInt(reacting, value))
                throw Error("error parsing reacting center flag");
            _bmol->reacting_center[bond] = value;
        }
    }
}

// Letters are matched whole and in upper case; other text is read as a number, so "2" and "D" both
// give 2. The range is not checked here; for plain molecules _addPlainBond does it.
int CmlLoader::_readBondOrder(TiXmlElement* bond)
{
    const char* text = bond->Attribute("order");
    if (text == nullptr)
        throw Error("bond without an order");
    if (strcmp(text, "A") == 0)
        return 4;
    if (strcmp(text, "S") == 0)
        return 1;
    if (strcmp(text, "D") == 0)
        return 2;
    if (strcmp(text, "T") == 0)
        return 3;
    int order;
    if (!cml::parseInt(text, order))
        throw Error("error parsing order");
    return order;
}

int CmlLoader::_addPlainBond(TiXmlElement* bond, int beg, int end, int order)
{
    if (bond->Attribute("queryType") != nullptr || bond->Attribute("topology") != nullptr)
        throw Error("'query type' bonds are allowed only for queries");
    // A plain molecule holds only single, double, triple and aromatic bonds.
    if (order < 1 || order > 4)
        throw Error("error parsing order");
    return _mol->addBond_Silent(beg, end, order);
}

void CmlLoader::_setPlainHydrogens(_State& state)
{
    for (int v = _mol->vertexBegin(); v != _mol->vertexEnd(); v = _mol->vertexNext(v))
    {
        if (v >= state.total_h_count.size() || state.total_h_count[v] < 0)
            continue;
        // hydrogenCount includes explicit hydrogens, so neighbours with atomic number 1 are taken
        // off: 3 given and one H bonded leave 2 implicit. With 0 given and one bonded the result
        // is -1, which is an error.
        int count = state.total_h_count[v];
        const Vertex& vertex = _mol->getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            if (_mol->getAtomNumber(vertex.neiVertex(i)) == 1)
                count--;
        if (count < 0)
            throw Error("hydrogenCount on atom %d is less than the number of explicit hydrogens", v);
        _mol->setImplicitH(v, count);
    }
}

} // namespace tarvic
