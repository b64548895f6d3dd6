// CmlLoader: S-groups from role'd molecule elements nested in the molecule,
// R-groups from the Rgroup elements that follow it, and their occurrence
// ranges.
#include <cstring>

#include <tinyxml.h>

#include "base/auto_ptr.h"
#include "base/reusable_variables_pool.h"
#include "interchange/cml_loader.h"
#include "interchange/cml_loader_util.h"
#include "io/scanner.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/molecule_sgroups.h"

namespace tarvic
{

using cml::startsWith;

namespace
{

// Turns nested molecule elements into S-groups and Rgroup elements into R-groups of the current
// target, _bmol. For an S-group, the start of its role picks the type, the group is added to the
// molecule, and the helpers then fill in its atoms, brackets and type-specific attributes. For an
// R-group, each nested molecule element is read by _loadMoleculeElement into a fragment of its
// own, with _mol, _qmol and _bmol redirected to it meanwhile. S-group atom ids are resolved
// through the caller's id map, so the atoms must be recorded there before their groups are loaded.
struct Role
{
    const char* prefix;
    int type;
};

// No prefix here begins another one, so the order of the entries does not affect which one
// matches. A new entry has to keep that, or stand before the shorter prefix it begins with.
const Role ROLES[] = {
    {"DataSgroup", SGroup::SG_TYPE_DAT}, {"GenericSgroup", SGroup::SG_TYPE_GEN}, {"SruSgroup", SGroup::SG_TYPE_SRU},
    {"MultipleSgroup", SGroup::SG_TYPE_MUL}, {"SuperatomSgroup", SGroup::SG_TYPE_SUP},
};

// The pointer carries no length, so the literal counts at the calls must change together with the
// word lists.
bool startsWithAny(const char* text, const char* const* prefixes, int count)
{
    for (int i = 0; i < count; i++)
        if (startsWith(text, prefixes[i]))
            return true;
    return false;
}

// An absent attribute reads as 0, which gives a bracket point without x or y a zero coordinate.
float readFloat(const char* text)
{
    if (text == nullptr)
        return 0;
    BufferScanner scanner(text);
    return scanner.readFloat();
}

int readInt1(const char* text)
{
    BufferScanner scanner(text);
    return scanner.readInt1();
}

// An absent attribute leaves the field as it was; one that is present overwrites it.
void copyText(Array<char>& field, const char* text)
{
    if (text != nullptr)
        field.readString(text, true);
}

void readDataAttributes(TiXmlElement* elem, DataSGroup& dsg)
{
    copyText(dsg.data_name, elem->Attribute("fieldName"));
    copyText(dsg.data, elem->Attribute("fieldData"));
    copyText(dsg.description, elem->Attribute("fieldType"));

    // readFloat would turn an absent coordinate into 0, so the null tests here are what keeps the
    // group's own position. Each coordinate is decided separately.
    const char* x = elem->Attribute("x");
    if (x != nullptr)
        dsg.display_pos.x = readFloat(x);
    const char* y = elem->Attribute("y");
    if (y != nullptr)
        dsg.display_pos.y = readFloat(y);

    // Detached unless the document says otherwise: an absent attribute or a word found in neither
    // list keeps true.
    dsg.detached = true;
    const char* detached = elem->Attribute("dataDetached");
    static const char* const yes[] = {"true", "on", "1", "yes"};
    static const char* const no[] = {"false", "off", "0", "no"};
    if (detached != nullptr && startsWithAny(detached, yes, 4))
        dsg.detached = true;
    else if (detached != nullptr && startsWithAny(detached, no, 4))
        dsg.detached = false;

    dsg.relative = false;
    const char* placement = elem->Attribute("placement");
    if (placement != nullptr && startsWith(placement, "Relative"))
        dsg.relative = true;

    // This flag is only switched on. Without a listed word it keeps the value the group came with,
    // unlike detached and relative, which are set beforehand.
    const char* units = elem->Attribute("unitsDisplayed");
    static const char* const shown[] = {"Unit displayed", "yes", "on", "1", "true"};
    if (units != nullptr && startsWithAny(units, shown, 5))
        dsg.display_units = true;

    dsg.num_chars = 0;
    const char* chars = elem->Attribute("displayedChars");
    if (chars != nullptr)
        dsg.num_chars = readInt1(chars);

    // Keeps the first character alone: "AB" gives 'A', and an empty attribute gives the zero
    // character.
    const char* tag = elem->Attribute("tag");
    if (tag != nullptr)
        dsg.tag = tag[0];

    copyText(dsg.query_oper, elem->Attribute("queryOp"));
    copyText(dsg.query_code, elem->Attribute("queryType"));
}

void readTypeAttributes(TiXmlElement* elem, SGroup& sgroup)
{
    // The casts rely on sgroup.type telling the object's real class, as it does for a group made
    // by addSGroup with that type. The title attribute changes meaning with the type: subscript of
    // a repeating unit, multiplier of a multiple group, label of a superatom. A generic group has
    // nothing to read here.
    if (sgroup.type == SGroup::SG_TYPE_DAT)
        readDataAttributes(elem, static_cast<DataSGroup&>(sgroup));
    else if (sgroup.type == SGroup::SG_TYPE_SRU)
    {
        RepeatingUnit& sru = static_cast<RepeatingUnit&>(sgroup);
        copyText(sru.subscript, elem->Attribute("title"));
        const char* connect = elem->Attribute("connect");
        if (startsWith(connect, "ht"))
            sru.connectivity = 2;
        else if (startsWith(connect, "hh"))
            sru.connectivity = 1;
    }
    else if (sgroup.type == SGroup::SG_TYPE_MUL)
    {
        const char* title = elem->Attribute("title");
        if (title != nullptr)
            static_cast<MultipleGroup&>(sgroup).multiplier = readInt1(title);
    }
    else if (sgroup.type == SGroup::SG_TYPE_SUP)
        copyText(static_cast<Superatom&>(sgroup).label, elem->Attribute("title"));
}

void readBrackets(TiXmlElement* elem, SGroup& sgroup)
{
    // Only the first MBracket child counts. A group without one keeps its brackets and style
    // untouched.
    TiXmlElement* bracket = elem->FirstChildElement("MBracket");
    if (bracket == nullptr)
        return;
    const char* type = bracket->Attribute("type");
    if (startsWith(type, "SQUARE"))
        sgroup.bracket_style = 0;
    else if (startsWith(type, "ROUND"))
        sgroup.bracket_style = 1;

    // Position of the next point within its bracket, 0 or 1. Points are taken in pairs, so four
    // MPoint children give two brackets; children with another name do not advance it.
    int point = 0;
    for (TiXmlElement* child = bracket->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    {
        if (!startsWith(child->Value(), "MPoint"))
            continue;
        if (point == 0)
        {
            // The first point of a pair opens the bracket. Both ends start at the origin, so the
            // second end has a defined value even if no further point follows.
            std::array<Vec2f, 2>& pair = sgroup.brackets.push();
            pair[0] = Vec2f(0, 0);
            pair[1] = Vec2f(0, 0);
        }
        Vec2f& v = sgroup.brackets.top()[point];
        v.x = readFloat(child->Attribute("x"));
        v.y = readFloat(child->Attribute("y"));
        point = 1 - point;
    }
}

} // namespace

// Each id of the list is an atom of the molecule; ids of omitted "*" atoms
// are left out, so the group never holds an invalid atom.
void CmlLoader::_readAtomList(const char* text, CmlIdMap& ids, Array<int>& atoms)
{
    if (text == nullptr)
        return;
    POOLED_LOCAL(Array<char>, id);
    const char* p = text;
    while (true)
    {
        p = cml::nextWord(p, id);
        // The size includes the terminating zero, so 1 or less means an empty word, the end of the
        // list.
        if (id.size() <= 1)
            return;
        // Two cases to keep apart: null is an id that was never recorded and raises an error,
        // while a negative index is a known atom that was omitted and is passed over.
        int* index = ids.find(id.ptr());
        if (index == nullptr)
            throw Error("atom id %s cannot be found", id.ptr());
        if (*index >= 0)
            atoms.push(*index);
    }
}

// The group and the groups nested in it, parents before children in
// document order, walked on an explicit stack.
void CmlLoader::_loadSGroupElement(TiXmlElement* element, CmlIdMap& ids, int parent)
{
    if (element == nullptr)
        return;
    struct Pending
    {
        TiXmlElement* element;
        int parent_index; // -1 for a group of the molecule itself
    };
    POOLED_LOCAL(Array<Pending>, stack);
    // The parent argument is a group number counted from 1, while the stack holds indices: 0
    // becomes -1, no parent, and 3 becomes index 2.
    stack.push(Pending{element, parent - 1});

    while (stack.size() > 0)
    {
        Pending pending = stack.pop();
        TiXmlElement* elem = pending.element;

        const char* role = elem->Attribute("role");
        if (role == nullptr)
            throw Error("Sgroup without type");
        int type = -1;
        for (const Role& r : ROLES)
            if (startsWith(role, r.prefix))
            {
                type = r.type;
                break;
            }
        // An unlisted role drops the element and, since children are pushed further down, the
        // groups nested in it too. An absent role is an error instead.
        if (type == -1)
            continue;

        int index = _bmol->sgroups.addSGroup(type);
        SGroup& sgroup = _bmol->sgroups.getSGroup(index);
        // A group's number is its index + 1, so the parent numbers of the
        // nested groups name an existing group.
        sgroup.id = index + 1;
        if (pending.parent_index >= 0)
        {
            sgroup.parent_id = pending.parent_index + 1;
            sgroup.parent_index = pending.parent_index;
        }

        _readAtomList(elem->Attribute("atomRefs"), ids, sgroup.atoms);
        if (type == SGroup::SG_TYPE_MUL)
            _readAtomList(elem->Attribute("patoms"), ids, static_cast<MultipleGroup&>(sgroup).parent_atoms);
        readBrackets(elem, sgroup);
        readTypeAttributes(elem, sgroup);

        // Children pushed last first, so they come off in document order.
        int first = stack.size();
        for (TiXmlNode* child = elem->FirstChild(); child != nullptr; child = child->NextSibling())
            if (child->Type() == TiXmlNode::TINYXML_ELEMENT && startsWith(child->Value(), "molecule"))
                stack.push(Pending{child->ToElement(), index});
        // Reverses just the entries pushed for this element; those below first belong to groups
        // still waiting. Children a, b, c go on in that order and become c, b, a, so a is popped
        // next, and its own children are finished before b.
        for (int i = first, j = stack.size() - 1; i < j; i++, j--)
        {
            Pending t = stack[i];
            stack[i] = stack[j];
            stack[j] = t;
        }
    }
}

// Several Rgroup elements with the same number add to one group: ranges and fragments accumulate,
// while rest_h is set anew by each element.
void CmlLoader::_loadRgroupElement(TiXmlHandle& handle)
{
    TiXmlElement* elem = handle.ToElement();
    if (elem == nullptr)
        return;
    const char* id = elem->Attribute("rgroupID");
    if (id == nullptr)
        throw Error("Rgroup without ID");
    int number = readInt1(id);
    // R-sites name R-groups 1 to 32.
    if (number < 1 || number > 32)
        throw Error("invalid R-group number: %d", number);
    RGroup& rgroup = _bmol->rgroups.getRGroup(number);

    const char* range = elem->Attribute("rlogicRange");
    if (range != nullptr)
        _parseRlogicRange(range, rgroup.occurrence_ranges);
    const char* then_r = elem->Attribute("thenR");
    if (then_r != nullptr)
        rgroup.then_r = readInt1(then_r);
    rgroup.rest_h = 0;
    const char* rest_h = elem->Attribute("restH");
    static const char* const on[] = {"true", "on", "1"};
    if (rest_h != nullptr && startsWithAny(rest_h, on, 3))
        rgroup.rest_h = 1;

    for (TiXmlNode* child = elem->FirstChild(); child != nullptr; child = child->NextSibling())
    {
        if (child->Type() != TiXmlNode::TINYXML_ELEMENT || !startsWith(child->Value(), "molecule"))
            continue;
        // Declared before the saved targets, so on an exception the loader's pointers are restored
        // first and the fragment is deleted afterwards; none of them is left pointing at a deleted
        // molecule.
        AutoPtr<BaseMolecule> fragment(_bmol->neu());

        // The reader's targets point at the fragment for its read and come
        // back on every exit.
        struct Targets
        {
            CmlLoader& loader;
            Molecule* mol;
            QueryMolecule* qmol;
            BaseMolecule* bmol;
            ~Targets()
            {
                loader._mol = mol;
                loader._qmol = qmol;
                loader._bmol = bmol;
            }
        } saved{*this, _mol, _qmol, _bmol};
        _bmol = fragment.get();
        // Exactly one of the two typed pointers is set, according to the fragment's kind; _bmol
        // serves both kinds.
        _mol = fragment->isQueryMolecule() ? nullptr : &fragment->asMolecule();
        _qmol = fragment->isQueryMolecule() ? &fragment->asQueryMolecule() : nullptr;

        TiXmlHandle fragment_handle(child);
        // _bmol is the fragment now, so the R-group that receives it has to be reached through
        // saved.bmol.
        _loadMoleculeElement(fragment_handle);

        // The pool owns the fragment once its slot is taken.
        saved.bmol->rgroups.getRGroup(number).fragments.add(fragment.get());
        fragment.release();
    }
}

// Ranges "n", "n-m", ">n", "<n", separated by ','; each is packed by the
// molecule model, which refuses what the packing cannot hold.
void CmlLoader::_parseRlogicRange(const char* text, Array<int>& ranges)
{
    // -1 marks a bound not read yet. The offsets turn strict bounds into inclusive ones on
    // closing: "5" gives 5 to 5, "1-3" gives 1 to 3, ">3" gives 4 to 65535 and "<3" gives 0 to 2.
    int low = -1, high = -1, low_offset = 0, high_offset = 0;
    auto close = [&]() {
        if (high == -1)
            high = low;
        ranges.push(RGroup::packOccurrenceRange(low + low_offset, high + high_offset));
        low = high = -1;
        low_offset = high_offset = 0;
    };
    for (const char* p = text; *p != 0;)
    {
        char c = *p;
        if (c == '>')
        {
            high = 65535;
            low_offset = 1;
        }
        else if (c == '<')
        {
            low = 0;
            high_offset = -1;
        }
        else if (c >= '0' && c <= '9')
        {
            // Saturates at 65536, which the packing refuses.
            int value = 0;
            for (; *p >= '0' && *p <= '9'; p++)
                if (value < 65536)
                    value = value * 10 + (*p - '0') > 65536 ? 65536 : value * 10 + (*p - '0');
            // After '<', low is already 0, so the number goes to high. The '-' of a range needs no
            // branch: it is stepped over, and the second number finds low taken.
            if (low == -1)
                low = value;
            else
                high = value;
            // The digit loop has already moved p past the number; the common p++ would swallow the
            // character after it, such as a ','.
            continue;
        }
        else if (c == ',' && (low != -1 || high != -1))
            close();
        p++;
    }
    // The last range has no ',' behind it and is closed here. Empty text or a trailing ',' leaves
    // both bounds unset and adds nothing.
    if (low != -1 || high != -1)
        close();
}

} // namespace tarvic
