// CmlSaver: S-group elements nested by their parent numbers, each written
// once and no deeper than MAX_SGROUP_DEPTH, and the Rgroup elements with
// their fragments and occurrence text.
#include <cstdio>
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "base/obj_array.h"
#include "base/red_black_tree.h"
#include "base/reusable_variables_pool.h"
#include "interchange/cml_saver.h"
#include "io/output.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/molecule_sgroups.h"

namespace tarvic
{

namespace
{

// Turns a molecule's S-groups and R-groups into elements of the TinyXML tree that the saver is
// building; nothing is printed here. For S-groups, one pass over the pool lists the groups under
// each parent number, then a walk from each top-level group creates an element and hands it down
// as the parent of the next level. The attributes common to all groups come first, then those
// chosen by the group's type. R-groups go in by number, each with its logic attributes followed by
// its fragments, which pass through _addMoleculeElement.
typedef RedBlackMap<int, int> NumberMap;

bool isAliasGroup(SGroup& sgroup)
{
    // The type decides the class, so it must be tested before the cast to DataSGroup.
    if (sgroup.type != SGroup::SG_TYPE_DAT)
        return false;
    DataSGroup& data = static_cast<DataSGroup&>(sgroup);
    // This is a prefix test: a longer name that begins with these 12 characters counts too. The
    // size test keeps the comparison inside the array.
    return data.data_name.size() >= 12 && strncmp(data.data_name.ptr(), "TARVIC_ALIAS", 12) == 0;
}

// A text that has a buffer and does not start with its zero.
bool filled(const Array<char>& text)
{
    return text.ptr() != nullptr && text.size() > 0 && text[0] != 0;
}

std::string textOf(const Array<char>& text)
{
    // The text ends at its first zero or at the array's size, so a buffer without a terminator is
    // not read past its end. The pointer must not be null; callers test filled() first.
    return std::string(text.ptr(), strnlen(text.ptr(), text.size()));
}

// "a%d" of each atom, separated by single blanks.
void atomRefs(const Array<int>& atoms, Array<char>& text)
{
    ArrayOutput out(text);
    // Atoms 0 and 4 give "a0 a4": the indexes go out as they are, counted from 0.
    for (int i = 0; i < atoms.size(); i++)
        out.printf(i == 0 ? "a%d" : " a%d", atoms[i]);
    out.writeChar(0);
}

void setDataAttributes(TiXmlElement* elem, DataSGroup& data)
{
    if (filled(data.data_name))
        elem->SetAttribute("fieldName", textOf(data.data_name).c_str());
    if (filled(data.description))
        elem->SetAttribute("fieldType", textOf(data.description).c_str());
    if (filled(data.query_code))
        elem->SetAttribute("queryType", textOf(data.query_code).c_str());
    if (filled(data.query_oper))
        elem->SetAttribute("queryOp", textOf(data.query_oper).c_str());
    elem->SetDoubleAttribute("x", data.display_pos.x);
    elem->SetDoubleAttribute("y", data.display_pos.y);
    // Written only when false, unlike the flags below, which are written only when set.
    if (!data.detached)
        elem->SetAttribute("dataDetached", "false");
    if (data.relative)
        elem->SetAttribute("placement", "Relative");
    if (data.display_units)
        elem->SetAttribute("unitsDisplayed", "Unit displayed");
    if (data.tag != 0 && data.tag != ' ')
    {
        // The attribute takes a zero-terminated string, so the single character gets a terminator.
        char tag[2] = {data.tag, 0};
        elem->SetAttribute("tag", tag);
    }
    if (data.num_chars > 0)
        elem->SetAttribute("displayedChars", data.num_chars);
    if (filled(data.data))
        elem->SetAttribute("fieldData", textOf(data.data).c_str());
}

} // namespace

// Each top-level group that is not an alias, with the groups whose parent
// number names it inside, depth first on an explicit stack. A molfile may
// give two groups one number or name any number as a parent, the group
// itself included: every group is written at most once.
void CmlSaver::_addSgroups(TiXmlElement* molecule, BaseMolecule& mol)
{
    MoleculeSGroups& sgroups = mol.sgroups;

    // The groups of each parent number, in pool order.
    POOLED_LOCAL(ObjArray<Array<int>>, children);
    POOLED_LOCAL(NumberMap, list_of_number);
    children.clear();
    list_of_number.clear();
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        int parent = sgroups.getSGroup(i).parent_id;
        if (parent == 0)
            continue;
        int* list = list_of_number.at2(parent);
        if (list == nullptr)
        {
            // The size before the push is the index of the list that the next line adds, so the
            // two lines must keep this order.
            list_of_number.insert(parent, children.size());
            children.push().push(i);
        }
        else
            children[*list].push(i);
    }

    POOLED_LOCAL(Array<char>, written);
    // Marks are looked up by pool index, so the array reaches up to end() rather than to the
    // number of groups.
    written.clear_resize(sgroups.end());
    written.zerofill();

    struct Pending
    {
        int sgroup;
        TiXmlElement* parent;
        int depth;
    };
    POOLED_LOCAL(Array<Pending>, stack);
    for (int top = sgroups.begin(); top != sgroups.end(); top = sgroups.next(top))
    {
        SGroup& sgroup = sgroups.getSGroup(top);
        if (sgroup.parent_id != 0 || isAliasGroup(sgroup))
            continue;
        stack.clear();
        stack.push(Pending{top, molecule, 1});
        while (stack.size() > 0)
        {
            Pending pending = stack.pop();
            // A group can be on the stack twice. If C and D both name parent 5 and C's own number
            // is 5, then C pushes D again while the first D still waits; D is written inside C and
            // the second entry is dropped here.
            if (written[pending.sgroup])
                continue;
            // Top-level groups have depth 1, so 256 levels pass and the 257th throws. The test
            // follows the written check, so a dropped entry cannot raise the error.
            if (pending.depth > MAX_SGROUP_DEPTH)
                throw Error("S-groups nested too deeply");
            written[pending.sgroup] = 1;
            SGroup& current = sgroups.getSGroup(pending.sgroup);
            TiXmlElement* element = _addSgroupElement(pending.parent, mol, current);

            // Types 5 and up write no children.
            if (current.type > SGroup::SG_TYPE_MUL || current.id == 0)
                continue;
            int* list = list_of_number.at2(current.id);
            if (list == nullptr)
                continue;
            // Last first, so that they come off the stack in pool order.
            const Array<int>& kids = children[*list];
            // With children 3 and 7, 7 is pushed before 3, so 3 and everything nested in it is
            // written before 7.
            for (int k = kids.size() - 1; k >= 0; k--)
                if (!written[kids[k]])
                    stack.push(Pending{kids[k], element, pending.depth + 1});
        }
    }
}

TiXmlElement* CmlSaver::_addSgroupElement(TiXmlElement* parent, BaseMolecule& mol, SGroup& sgroup)
{
    (void)mol;
    POOLED_LOCAL(Array<char>, buf);
    char id[32];
    TiXmlElement* elem = new TiXmlElement("molecule");
    // The tree owns the element from here on, so it is freed with the tree even if a later step
    // throws. The returned pointer is only borrowed.
    parent->LinkEndChild(elem);
    snprintf(id, sizeof(id), "sg%d", sgroup.id);
    elem->SetAttribute("id", id);
    if (sgroup.atoms.size() > 0)
    {
        atomRefs(sgroup.atoms, buf);
        elem->SetAttribute("atomRefs", buf.ptr());
    }

    if (sgroup.brackets.size() > 0)
    {
        TiXmlElement* bracket = new TiXmlElement("MBracket");
        elem->LinkEndChild(bracket);
        bracket->SetAttribute("type", sgroup.bracket_style == 0 ? "SQUARE" : "ROUND");
        // Each bracket adds its two end points to the one MBracket, so two brackets give four
        // MPoint elements in a row.
        for (int i = 0; i < sgroup.brackets.size(); i++)
            for (int k = 0; k < 2; k++)
            {
                TiXmlElement* point = new TiXmlElement("MPoint");
                bracket->LinkEndChild(point);
                point->SetDoubleAttribute("x", sgroup.brackets[i][k].x);
                point->SetDoubleAttribute("y", sgroup.brackets[i][k].y);
            }
    }

    switch (sgroup.type)
    {
    case SGroup::SG_TYPE_GEN:
        elem->SetAttribute("role", "GenericSgroup");
        break;
    case SGroup::SG_TYPE_DAT:
        elem->SetAttribute("role", "DataSgroup");
        setDataAttributes(elem, static_cast<DataSGroup&>(sgroup));
        break;
    case SGroup::SG_TYPE_SUP:
    {
        elem->SetAttribute("role", "SuperatomSgroup");
        Superatom& sup = static_cast<Superatom&>(sgroup);
        if (filled(sup.label))
            elem->SetAttribute("title", textOf(sup.label).c_str());
        break;
    }
    case SGroup::SG_TYPE_SRU:
    {
        elem->SetAttribute("role", "SruSgroup");
        RepeatingUnit& sru = static_cast<RepeatingUnit&>(sgroup);
        if (filled(sru.subscript))
            elem->SetAttribute("title", textOf(sru.subscript).c_str());
        // Any other value leaves the attribute out.
        if (sru.connectivity == 2)
            elem->SetAttribute("connect", "ht");
        else if (sru.connectivity == 1)
            elem->SetAttribute("connect", "hh");
        break;
    }
    case SGroup::SG_TYPE_MUL:
    {
        elem->SetAttribute("role", "MultipleSgroup");
        MultipleGroup& mul = static_cast<MultipleGroup&>(sgroup);
        if (mul.multiplier > 0)
            elem->SetAttribute("title", mul.multiplier);
        if (mul.parent_atoms.size() > 0)
        {
            // The buffer can be reused because TinyXML copied the atomRefs value when it was set.
            atomRefs(mul.parent_atoms, buf);
            elem->SetAttribute("patoms", buf.ptr());
        }
        break;
    }
    // Other types keep the id, atoms and brackets but get no role.
    default:
        break;
    }
    return elem;
}

void CmlSaver::_addRgroups(TiXmlElement* root, BaseMolecule& mol, bool query)
{
    POOLED_LOCAL(Array<char>, buf);
    MoleculeRGroups& rgroups = mol.rgroups;
    // Numbers start at 1 and empty R-groups are skipped without renumbering: if only 1 and 3 have
    // fragments, the ids are 1 and 3.
    for (int n = 1; n <= rgroups.getRGroupCount(); n++)
    {
        RGroup& rgroup = rgroups.getRGroup(n);
        if (rgroup.fragments.size() == 0)
            continue;
        TiXmlElement* elem = new TiXmlElement("Rgroup");
        // Without a root element, the Rgroup elements stand directly under the document.
        if (root != nullptr)
            root->LinkEndChild(elem);
        else
            _doc->LinkEndChild(elem);
        elem->SetAttribute("rgroupID", n);
        if (rgroup.then_r > 0)
            elem->SetAttribute("thenR", rgroup.then_r);
        if (rgroup.rest_h > 0)
            elem->SetAttribute("restH", rgroup.rest_h);
        ArrayOutput out(buf);
        _writeOccurrenceRanges(out, rgroup.occurrence_ranges);
        // With no ranges only the terminating zero is written, giving size 1 and no attribute.
        if (buf.size() > 1)
            elem->SetAttribute("rlogicRange", buf.ptr());
        _addRgroupElement(elem, rgroup, query);
    }
}

void CmlSaver::_addRgroupElement(TiXmlElement* rgroup_element, RGroup& rgroup, bool query)
{
    PtrPool<BaseMolecule>& fragments = rgroup.fragments;
    for (int i = fragments.begin(); i != fragments.end(); i = fragments.next(i))
        _addMoleculeElement(rgroup_element, *fragments[i], query);
}

// "n", "n-m", ">n" and "<n" joined by ',', then a zero.
void CmlSaver::_writeOccurrenceRanges(Output& out, const Array<int>& ranges)
{
    for (int i = 0; i < ranges.size(); i++)
    {
        int low = RGroup::rangeLow(ranges[i]);
        int high = RGroup::rangeHigh(ranges[i]);
        if (i > 0)
            out.writeChar(',');
        // The order of the tests matters. A high end of 0xFFFF means no upper limit, so 3 to
        // 0xFFFF gives ">2". Equal ends come before the zero test, so 0 to 0 gives "0", not "<1".
        // Otherwise 0 to 4 gives "<5" and 2 to 4 gives "2-4".
        if (high == 0xFFFF)
            out.printf(">%d", low - 1);
        else if (low == high)
            out.printf("%d", low);
        else if (low == 0)
            out.printf("<%d", high + 1);
        else
            out.printf("%d-%d", low, high);
    }
    out.writeChar(0);
}

} // namespace tarvic
