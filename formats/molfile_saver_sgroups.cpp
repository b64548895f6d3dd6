// MolfileSaver: the numbering of S-groups before they are written, their
// V2000 property lines and their V3000 SGROUP block.
#include <cstring>

#include "base/red_black_tree.h"
#include "base/reusable_variables_pool.h"
#include "formats/molfile_saver.h"
#include "io/output.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule_sgroups.h"

namespace tarvic
{

namespace
{

// Texts hold their terminating zero: present means one character at least.
bool present(const Array<char>& text)
{
    // Both tests are needed: a lone terminator has size 1, and a longer buffer may still start
    // with a zero. Callers use this to leave out a whole line or keyword when there is no text.
    return text.size() >= 2 && text[0] != 0;
}

// Counts up to the first zero or the end of the array, whichever comes first, so a buffer without
// a terminator is not read past its end.
int textLength(const Array<char>& text)
{
    int n = 0;
    while (n < text.size() && text[n] != 0)
        n++;
    return n;
}

void writeText(Output& out, const Array<char>& text)
{
    out.write(text.ptr(), textLength(text));
}

// Matches on the first 12 characters of the field name, so a longer name with the same beginning
// counts too. The size test comes first so that the comparison stays inside the array.
bool isAlias(SGroup& sgroup)
{
    if (sgroup.type != SGroup::SG_TYPE_DAT)
        return false;
    const Array<char>& name = static_cast<DataSGroup&>(sgroup).data_name;
    return name.size() >= 12 && strncmp(name.ptr(), "TARVIC_ALIAS", 12) == 0;
}

// Any subtype outside 1 to 3 gives null, and both writers take that as a signal to write no
// subtype at all.
const char* subtypeName(int subtype)
{
    switch (subtype)
    {
    case 1:
        return "ALT";
    case 2:
        return "RAN";
    case 3:
        return "BLO";
    default:
        return nullptr;
    }
}

// Every value other than 1 and 2 falls to EU, so the result is never null and can be printed
// directly.
const char* connectivityName(int connectivity)
{
    return connectivity == 1 ? "HH" : (connectivity == 2 ? "HT" : "EU");
}

} // namespace

// New ids go first to the groups without a parent, then to the others, each
// in pool order; parent links follow their parents' new ids (the first group
// in pool order that holds an id owns it), and links that name no group, or
// the group itself, are cleared. The order list then holds every parent
// before its children.
void MolfileSaver::_checkSGroupIndices(BaseMolecule& mol, Array<int>& order)
{
    MoleculeSGroups& sgroups = mol.sgroups;
    POOLED_LOCAL(Array<int>, new_ids);
    // Indexed by pool position, not by group id, so it needs end() slots even when the pool has
    // gaps. Slots without a group keep the -1 filled in here.
    new_ids.clear_resize(sgroups.end());
    new_ids.fffill();
    order.clear();

    // Ids start at 1 because 0 means "no parent" in parent_id. Example: with group A (id 5, parent
    // 7) before group B (id 7, no parent) in the pool, the first pass gives B the id 1 and the
    // second gives A the id 2.
    int next_id = 1;
    for (int pass = 0; pass < 2; pass++)
        for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
            if ((sgroups.getSGroup(i).parent_id == 0) == (pass == 0))
                new_ids[i] = next_id++;
    int count = next_id - 1;

    typedef RedBlackMap<int, int> IdMap;
    // Maps old ids to new ones. It has to be complete before the loop that follows overwrites any
    // id, since a child may come before its parent in the pool.
    POOLED_LOCAL(IdMap, by_old_id);
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        int id = sgroups.getSGroup(i).id;
        // Id 0 is never entered, as it stands for a group without an id. The lookup before the
        // insert makes the first holder of a duplicate id win.
        if (id != 0 && by_old_id.at2(id) == nullptr)
            by_old_id.insert(id, new_ids[i]);
    }
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        SGroup& group = sgroups.getSGroup(i);
        // A link to an id that no group holds is dropped, even when the
        // number happens to be one of the new ids.
        const int* parent = group.parent_id != 0 ? by_old_id.at2(group.parent_id) : nullptr;
        // In the example above, A's parent 7 is looked up and becomes 1, B's new id. From here on,
        // id and parent_id are both in the new numbering.
        group.parent_id = (parent != nullptr) ? *parent : 0;
        group.id = new_ids[i];
    }

    POOLED_LOCAL(Array<int>, placed); // per new id: 1 once in the order list
    // One slot more than there are groups, because it is indexed by new ids, which run from 1 to
    // count.
    placed.clear_resize(count + 1);
    placed.zerofill();
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        SGroup& group = sgroups.getSGroup(i);
        // The self-link test works on new ids, so it must come after the translation. Links
        // dropped there arrive here as 0 and get their parent_index reset as well.
        if (group.parent_id < 1 || group.parent_id > count || group.parent_id == group.id)
        {
            group.parent_id = 0;
            group.parent_index = -1;
        }
        // Parentless groups enter in pool order, which need not be id order. Example: A with an
        // unknown parent, then B with none, get the ids 2 and 1, yet A is listed first once its
        // link is cleared.
        if (group.parent_id == 0)
        {
            order.push(i);
            placed[group.id] = 1;
        }
    }

    // Each round places the groups whose parent is already placed. A child that precedes its
    // parent in the pool may have to wait for the next round, so nested groups can take several.
    while (order.size() < count)
    {
        int before = order.size();
        for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
        {
            SGroup& group = sgroups.getSGroup(i);
            if (!placed[group.id] && placed[group.parent_id])
            {
                order.push(i);
                placed[group.id] = 1;
            }
        }
        // A round that places nothing means that no later round could either; without this exit
        // the loop would never end on a cycle.
        if (order.size() == before)
            break;
    }

    // Parent links that form a cycle place nothing: those groups lose their
    // parents and follow in pool order.
    for (int i = sgroups.begin(); i != sgroups.end() && order.size() < count; i = sgroups.next(i))
    {
        // Groups that hang below a cycle are also still unplaced here. With 1 and 2 as each
        // other's parents and 3 under 1, all three become parentless.
        SGroup& group = sgroups.getSGroup(i);
        if (placed[group.id])
            continue;
        group.parent_id = 0;
        group.parent_index = -1;
        order.push(i);
        placed[group.id] = 1;
    }
}

// ---- V2000 ----

namespace
{

// A list of numbers under one head, at most 8 to a line, each line with its
// own count: "M  SAL %3d%3d" and the like.
void writeMemberLines(Output& out, const char* head, int id, const Array<int>& members, const Array<int>& numbers)
{
    // Members are atom or bond indices, and numbers turns them into the numbers used in the
    // written file. For 19 members this gives lines of 8, 8 and 3; an empty list writes nothing.
    for (int start = 0; start < members.size(); start += 8)
    {
        int n = (members.size() - start < 8) ? members.size() - start : 8;
        out.printf("%s %3d%3d", head, id, n);
        for (int k = start; k < start + n; k++)
            out.printf(" %3d", numbers[members[k]]);
        out.writeCR();
    }
}

} // namespace

// Writes the lines shared by all groups first, then the block of each group. Ids and parent links
// in the molecule itself are changed on the way, since the renumbering works in place.
void MolfileSaver::_writeSGroups2000(Output& out, BaseMolecule& mol)
{
    POOLED_LOCAL(Array<int>, order);
    // Must run before anything is printed, as the lines below use the new ids. The order list is
    // not used further here: V2000 lines follow pool order.
    _checkSGroupIndices(mol, order);

    MoleculeSGroups& sgroups = mol.sgroups;
    POOLED_LOCAL(Array<int>, considered);
    // Alias groups have already taken part in the numbering, so the ids written here can have
    // gaps.
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
        if (!isAlias(sgroups.getSGroup(i)))
            considered.push(i);
    if (considered.size() == 0)
        return;

    // The lines that list every group, at most 8 entries each.
    POOLED_LOCAL(Array<int>, entries);
    // The value of head selects the entry in HEADS, the filter and the entry format together, so
    // the three must stay in step: type, parent, label, connectivity.
    for (int head = 0; head < 4; head++)
    {
        entries.clear();
        for (int k = 0; k < considered.size(); k++)
        {
            SGroup& sgroup = sgroups.getSGroup(considered[k]);
            // Parent entries are for groups that have a parent, connectivity entries for repeating
            // units. The second test is also what makes the RepeatingUnit cast further down valid.
            if ((head == 1 && sgroup.parent_id == 0) || (head == 3 && sgroup.type != SGroup::SG_TYPE_SRU))
                continue;
            entries.push(considered[k]);
        }
        static const char* const HEADS[] = {"M  STY", "M  SPL", "M  SLB", "M  SCN"};
        for (int start = 0; start < entries.size(); start += 8)
        {
            int n = (entries.size() - start < 8) ? entries.size() - start : 8;
            out.printf("%s%3d", HEADS[head], n);
            for (int k = start; k < start + n; k++)
            {
                SGroup& sgroup = sgroups.getSGroup(entries[k]);
                if (head == 0)
                    out.printf(" %3d %s", sgroup.id, SGroup::typeToString(sgroup.type));
                else if (head == 1)
                    out.printf(" %3d %3d", sgroup.id, sgroup.parent_id);
                else if (head == 2)
                    out.printf(" %3d %3d", sgroup.id, sgroup.id);
                else
                    out.printf(" %3d %s ", sgroup.id,
                               connectivityName(static_cast<RepeatingUnit&>(sgroup).connectivity));
            }
            out.writeCR();
        }
    }

    for (int k = 0; k < considered.size(); k++)
        _writeSGroupLines2000(out, sgroups.getSGroup(considered[k]));
}

// Expects the group's new id to be set and _atom_numbers and _bond_numbers to be filled, because
// every index is translated through them. Common member lines come first, then those of the type,
// then brackets and subtype.
void MolfileSaver::_writeSGroupLines2000(Output& out, SGroup& sgroup)
{
    int id = sgroup.id;
    writeMemberLines(out, "M  SAL", id, sgroup.atoms, _atom_numbers);
    writeMemberLines(out, "M  SBL", id, sgroup.bonds, _bond_numbers);

    if (sgroup.type == SGroup::SG_TYPE_SUP)
    {
        Superatom& sup = static_cast<Superatom&>(sgroup);
        if (present(sup.label))
        {
            out.printf("M  SMT %3d ", id);
            writeText(out, sup.label);
            out.writeCR();
        }
        if (present(sup.class_name))
        {
            out.printf("M  SCL %3d ", id);
            writeText(out, sup.class_name);
            out.writeCR();
        }
        for (int k = 0; k < sup.bond_connections.size(); k++)
        {
            Superatom::_BondConnection& connection = sup.bond_connections[k];
            out.printfCR("M  SBV %3d %3d %9.4f %9.4f", id, _bond_numbers[connection.bond], connection.bond_dir.x,
                         connection.bond_dir.y);
        }
        if (sup.display_option == 0)
            out.printfCR("M  SDS EXP  1 %3d", id);

        // Six points to a line; an id shorter than two characters is padded
        // with blanks.
        int left = sup.attachment_points.size();
        // Points live in a pool, so the position is walked with next() and carried over from line
        // to line, while left counts what remains. Eight points give a line of 6 and a line of 2.
        int point = sup.attachment_points.begin();
        while (left > 0)
        {
            int n = left < 6 ? left : 6;
            out.printf("M  SAP %3d%3d", id, n);
            for (int k = 0; k < n; k++, point = sup.attachment_points.next(point))
            {
                Superatom::_AttachmentPoint& ap = sup.attachment_points.at(point);
                int length = textLength(ap.point_id);
                char c1 = length > 0 ? ap.point_id[0] : ' ';
                char c2 = length > 1 ? ap.point_id[1] : ' ';
                // A negative leaving_atom means there is none; it is written as 0 and must not be
                // used as an index.
                out.printf(" %3d %3d %c%c", _atom_numbers[ap.atom], ap.leaving_atom >= 0 ? _atom_numbers[ap.leaving_atom] : 0,
                           c1, c2);
            }
            out.writeCR();
            left -= n;
        }
    }
    else if (sgroup.type == SGroup::SG_TYPE_SRU)
    {
        RepeatingUnit& unit = static_cast<RepeatingUnit&>(sgroup);
        if (present(unit.subscript))
        {
            out.printf("M  SMT %3d ", id);
            writeText(out, unit.subscript);
            out.writeCR();
        }
    }
    else if (sgroup.type == SGroup::SG_TYPE_DAT)
    {
        DataSGroup& data = static_cast<DataSGroup&>(sgroup);
        // SDT and SDD are read by column, so the order of the fields and their widths are part of
        // the format.
        out.printf("M  SDT %3d ", id);
        _writeFormattedString(out, data.data_name, 30);
        _writeFormattedString(out, data.data_type, 2);
        _writeFormattedString(out, data.description, 20);
        _writeFormattedString(out, data.query_code, 2);
        _writeFormattedString(out, data.query_oper, 15);
        out.writeCR();
        out.printf("M  SDD %3d ", id);
        _writeDataSGroupDisplay(data, out);
        out.writeCR();

        // Pieces end at a line feed (dropped), at the end or after 69
        // characters; a full piece with more to come continues on SCD.
        int length = textLength(data.data);
        int start = 0;
        while (start < length)
        {
            // Example without line feeds: 150 characters give SCD with 69, SCD with 69 and SED
            // with 12. Exactly 69 characters give a single SED, since nothing follows.
            int end = start;
            while (end < length && end - start < 69 && data.data[end] != '\n')
                end++;
            bool full = (end - start == 69) && end < length;
            out.printf("M  %s%3d ", full ? "SCD " : "SED ", id);
            out.write(data.data.ptr() + start, end - start);
            out.writeCR();
            // Skipping the line feed also guarantees progress: for an empty line end equals start,
            // and without the extra step the loop would stay there.
            start = (end < length && data.data[end] == '\n') ? end + 1 : end;
        }
    }
    else if (sgroup.type == SGroup::SG_TYPE_MUL)
    {
        MultipleGroup& multiple = static_cast<MultipleGroup&>(sgroup);
        writeMemberLines(out, "M  SPA", id, multiple.parent_atoms, _atom_numbers);
        // For a multiple group the SMT text is the repeat count, where superatoms and repeating
        // units put a label.
        out.printfCR("M  SMT %3d %d", id, multiple.multiplier);
    }

    for (int k = 0; k < sgroup.brackets.size(); k++)
    {
        // A bracket is a segment given by two points, hence the fixed count of 4 coordinates.
        const std::array<Vec2f, 2>& bracket = sgroup.brackets[k];
        out.printfCR("M  SDI %3d  4 %9.4f %9.4f %9.4f %9.4f", id, bracket[0].x, bracket[0].y, bracket[1].x,
                     bracket[1].y);
    }
    // The style line is tied to the brackets: without any, a positive style is not written.
    if (sgroup.brackets.size() > 0 && sgroup.bracket_style > 0)
        out.printfCR("M  SBT  1 %3d %3d", id, sgroup.bracket_style);
    const char* subtype = subtypeName(sgroup.subtype);
    if (subtype != nullptr)
        out.printfCR("M  SST  1 %3d %s", id, subtype);
}

// Builds the display text for both formats: the V2000 SDD line and the quoted V3000 FIELDDISP
// value. The layout is by column, so a change to a width or blank here affects both.
void MolfileSaver::_writeDataSGroupDisplay(DataSGroup& data, Output& out)
{
    out.printf("%10.4f%10.4f    %c%c%c", data.display_pos.x, data.display_pos.y, data.detached ? 'D' : 'A',
               data.relative ? 'R' : 'A', data.display_units ? 'U' : ' ');
    // A num_chars of 0 stands for showing all characters; ALL fills the same three columns as the
    // number.
    if (data.num_chars == 0)
        out.printf("   ALL  1    %c  %1d  ", data.tag, data.display_code);
    else
        out.printf("   %3d  1    %c  %1d  ", data.num_chars, data.tag, data.display_code);
}

// ---- V3000 ----

void MolfileSaver::_writeSGroups3000(Output& out, BaseMolecule& mol)
{
    POOLED_LOCAL(Array<int>, order);
    // Runs before the record loop, which relies on the new ids and on the order list for putting
    // parents before children.
    _checkSGroupIndices(mol, order);
    if (mol.sgroups.getSGroupCount() == 0)
        return;

    out.printfCR("M  V30 BEGIN SGROUP");
    POOLED_LOCAL(Array<char>, record);
    for (int k = 0; k < order.size(); k++)
    {
        SGroup& sgroup = mol.sgroups.getSGroup(order[k]);
        // Each record is collected in memory and passed on whole, because its pieces come from
        // many separate writes. The buffer is reused, so it must be emptied for every group.
        record.clear();
        ArrayOutput text(record);
        // Comes first because a record opens with id, type and sequence number. The sequence is
        // the place in the order list and can differ from the id.
        _writeGenericSGroup3000(sgroup, k + 1, text);

        if (sgroup.type == SGroup::SG_TYPE_SUP)
        {
            Superatom& sup = static_cast<Superatom&>(sgroup);
            for (int c = 0; c < sup.bond_connections.size(); c++)
            {
                Superatom::_BondConnection& connection = sup.bond_connections[c];
                // The leading 4 counts the values that follow: the bond number and a three-part
                // direction whose z is always 0.
                text.printf(" CSTATE=(4 %d %f %f %f)", _bond_numbers[connection.bond], connection.bond_dir.x,
                            connection.bond_dir.y, 0.0);
            }
            if (present(sup.label))
            {
                text.printf(" LABEL=");
                writeText(text, sup.label);
            }
            if (present(sup.class_name))
            {
                text.printf(" CLASS=");
                writeText(text, sup.class_name);
            }
            // Same condition as the SDS EXP line in V2000, so both formats mark the same
            // superatoms as expanded.
            if (sup.display_option == 0)
                text.printf(" ESTATE=E");
            for (int p = sup.attachment_points.begin(); p != sup.attachment_points.end();
                 p = sup.attachment_points.next(p))
            {
                Superatom::_AttachmentPoint& ap = sup.attachment_points.at(p);
                text.printf(" SAP=(3 %d %d ", _atom_numbers[ap.atom],
                            ap.leaving_atom >= 0 ? _atom_numbers[ap.leaving_atom] : 0);
                writeText(text, ap.point_id);
                text.printf(")");
            }
            if (sup.seq_id > 0)
                text.printf(" SEQID=%d", sup.seq_id);
            if (present(sup.nat_replace))
            {
                text.printf(" NATREPLACE=");
                writeText(text, sup.nat_replace);
            }
        }
        else if (sgroup.type == SGroup::SG_TYPE_DAT)
        {
            DataSGroup& data = static_cast<DataSGroup&>(sgroup);
            struct Field
            {
                const char* keyword;
                const Array<char>* text;
            };
            const Field fields[] = {{" FIELDNAME=", &data.data_name},
                                    {" FIELDINFO=", &data.description},
                                    {" QUERYTYPE=", &data.query_code},
                                    {" QUERYOP=", &data.query_oper}};
            // Absent texts leave out their keyword altogether, and quotes are added just where the
            // text contains a blank, which would otherwise end the value.
            for (const Field& field : fields)
            {
                if (!present(*field.text))
                    continue;
                text.printf("%s", field.keyword);
                bool quoted = memchr(field.text->ptr(), ' ', textLength(*field.text)) != nullptr;
                if (quoted)
                    text.writeChar('"');
                writeText(text, *field.text);
                if (quoted)
                    text.writeChar('"');
            }
            text.printf(" FIELDDISP=\"");
            _writeDataSGroupDisplay(data, text);
            text.writeChar('"');

            int length = textLength(data.data);
            if (length > 0)
            {
                int start = 0;
                // Each line of the data becomes its own FIELDDATA, with no limit on length, unlike
                // the 69 characters in V2000. A text of "a", two line feeds and "b" gives three
                // entries, the middle one empty.
                while (true)
                {
                    int end = start;
                    while (end < length && data.data[end] != '\n')
                        end++;
                    text.printf(" FIELDDATA=\"");
                    text.write(data.data.ptr() + start, end - start);
                    text.writeChar('"');
                    if (end >= length)
                        break;
                    start = end + 1;
                }
            }
        }
        else if (sgroup.type == SGroup::SG_TYPE_SRU)
        {
            RepeatingUnit& unit = static_cast<RepeatingUnit&>(sgroup);
            text.printf(" CONNECT=%s", connectivityName(unit.connectivity));
            if (present(unit.subscript))
            {
                text.printf(" LABEL=");
                writeText(text, unit.subscript);
            }
        }
        else if (sgroup.type == SGroup::SG_TYPE_MUL)
        {
            MultipleGroup& multiple = static_cast<MultipleGroup&>(sgroup);
            if (multiple.parent_atoms.size() > 0)
            {
                text.printf(" PATOMS=(%d", multiple.parent_atoms.size());
                for (int a = 0; a < multiple.parent_atoms.size(); a++)
                    text.printf(" %d", _atom_numbers[multiple.parent_atoms[a]]);
                text.printf(")");
            }
            text.printf(" MULT=%d", multiple.multiplier);
        }
        // The length is passed explicitly, so the collected record needs no terminating zero.
        _writeMultiString(out, record.ptr(), record.size());
    }
    out.printfCR("M  V30 END SGROUP");
}

// Writes the part of a record that does not depend on the type, into the caller's buffer. It ends
// without a line break, so the caller can append the type's own keywords, each starting with a
// blank.
void MolfileSaver::_writeGenericSGroup3000(SGroup& sgroup, int sequence, Output& out)
{
    out.printf("%d %s %d", sgroup.id, SGroup::typeToString(sgroup.type), sequence);
    if (sgroup.atoms.size() > 0)
    {
        out.printf(" ATOMS=(%d", sgroup.atoms.size());
        for (int k = 0; k < sgroup.atoms.size(); k++)
            out.printf(" %d", _atom_numbers[sgroup.atoms[k]]);
        out.printf(")");
    }
    if (sgroup.bonds.size() > 0)
    {
        // Data groups list bonds they contain (CBONDS), the other types bonds that cross their
        // boundary (XBONDS). The same bonds array serves both.
        out.printf(sgroup.type == SGroup::SG_TYPE_DAT ? " CBONDS=(%d" : " XBONDS=(%d", sgroup.bonds.size());
        for (int k = 0; k < sgroup.bonds.size(); k++)
            out.printf(" %d", _bond_numbers[sgroup.bonds[k]]);
        out.printf(")");
    }
    const char* subtype = subtypeName(sgroup.subtype);
    if (subtype != nullptr)
        out.printf(" SUBTYPE=%s", subtype);
    if (sgroup.parent_id > 0)
        out.printf(" PARENT=%d", sgroup.parent_id);
    for (int k = 0; k < sgroup.brackets.size(); k++)
    {
        const std::array<Vec2f, 2>& bracket = sgroup.brackets[k];
        // Nine values make three points of x, y and z. The two bracket ends get z = 0 and the
        // third point is all zeros.
        out.printf(" BRKXYZ=(9 %f %f %f %f %f %f %f %f %f)", bracket[0].x, bracket[0].y, 0.0, bracket[1].x,
                   bracket[1].y, 0.0, 0.0, 0.0, 0.0);
    }
    // Any positive style becomes PAREN here, whereas the V2000 SBT line writes the number itself.
    if (sgroup.brackets.size() > 0 && sgroup.bracket_style > 0)
        out.printf(" BRKTYP=PAREN");
}

} // namespace tarvic
