// MolfileSaver: the V3000 connection table (counts, atom and bond records,
// the SGROUP and COLLECTION blocks), the R-group blocks and the template
// block, written as "M  V30" records of at most 70 characters a line.
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "base/locale_guard.h"
#include "base/red_black_tree.h"
#include "base/reusable_variables_pool.h"
#include "formats/molecule_savers.h"
#include "formats/molfile_saver.h"
#include "io/output.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/molecule_tgroups.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{

// Writes a molecule as V3000 records. Atom, bond, collection and template records are first built
// as one string in memory, then handed to _writeMultiString, which adds the line prefix and splits
// long text. _writeCtab drives the work: it numbers atoms and bonds, writes the blocks of the
// table, closes it, and then goes on to R-groups and templates. Those call _writeCtab again for
// their fragments, and the nested call overwrites the shared _atom_numbers and _bond_numbers.
// Anything that refers to the parent's atoms must therefore be written before the first nested
// table.
const int CHARGE_UNKNOWN = -100;
// Counts the record's own text. With the 7 characters of "M  V30 " and a closing "-", a full line
// is 78 characters long.
const int PIECE_LENGTH = 70;

int valueAt(const Array<int>& values, int index)
{
    // An index past the end reads as 0, so arrays that were never filled, or only in part, need no
    // test at the call.
    return index < values.size() ? values[index] : 0;
}

bool present(const Array<char>& text)
{
    // Text counts as missing both when the array is empty and when it holds nothing but its
    // terminating zero.
    return text.size() > 0 && text[0] != 0;
}

// The number each template of the pool is written with: its own id when
// positive, else the smallest positive number no template holds. The reader
// refuses 0 (the id of a template made in memory), and template atoms name
// their templates, not these numbers.
void templateNumbers(MoleculeTGroups& tgroups, Array<int>& numbers)
{
    numbers.clear_resize(tgroups.end());
    // Sets every byte to 0xFF, which makes each entry -1, the mark for "no number yet". The array
    // is indexed by pool position, so positions that hold no template keep the mark.
    numbers.fffill();
    std::unordered_set<int> taken;
    // All positive ids must be known before any number is given out, hence two passes. Ids 0, 1,
    // 0, 3 become 2, 1, 4, 3; in a single pass the first template would take 1 and clash with the
    // second.
    for (int i = tgroups.begin(); i != tgroups.end(); i = tgroups.next(i))
    {
        int id = tgroups.getTGroup(i).template_id;
        if (id > 0)
        {
            numbers[i] = id;
            taken.insert(id);
        }
    }
    int next = 1;
    for (int i = tgroups.begin(); i != tgroups.end(); i = tgroups.next(i))
    {
        if (numbers[i] != -1)
            continue;
        // The search goes on from the last number given, since everything below it is already
        // taken.
        while (taken.count(next) > 0)
            next++;
        numbers[i] = next;
        taken.insert(next);
    }
}

void writeText(Output& out, const Array<char>& text)
{
    // The array may end in a zero or simply stop; the text written never includes the zero.
    int n = 0;
    while (n < text.size() && text[n] != 0)
        n++;
    out.write(text.ptr(), n);
}

// One coordinate: a whole number as "2.0", anything else in the default
// form of six significant digits. The caller holds the "C" numeric locale.
void writeCoordinate(Output& out, float value)
{
    double v = value;
    // The 1e15 bound keeps the cast to long long in range, and it sends infinities and NaN to the
    // other branch. A value of 2.00004 is written as "2.0" and -0.00001 as "0.0", without a minus
    // sign; 1.5 goes through "%g".
    if (std::fabs(v) < 1e15 && std::fabs(v - std::trunc(v)) < 0.0001)
        out.printf("%lld.0", (long long)std::trunc(v));
    else
        out.printf("%g", v);
}

const char* queryAtomLabel(int kind)
{
    static const char* const LABELS[] = {"A", "X", "Q", "M", "AH", "XH", "QH", "MH"};
    // Null tells the caller that the kind has no one-word label. Lists are spelled out in brackets
    // by _writeAtomLabel3000 before it asks here.
    return (kind >= 0 && kind <= 7) ? LABELS[kind] : nullptr;
}

} // namespace

// Splits one record into lines that start with "M  V30 "; a "-" at the end of a line tells the
// reader to join the next one. A record of 150 characters gives pieces of 70, 70 and 10, the first
// two with a "-". Callers pass the whole record and must not add the prefix or a line end
// themselves.
void MolfileSaver::_writeMultiString(Output& out, const char* text, int length)
{
    // The record's text ends at its terminating zero, when it has one.
    for (int k = 0; k < length; k++)
        if (text[k] == 0)
        {
            length = k;
            break;
        }
    // A record that ends in "-" would read as continued: one blank ends it.
    bool pad = length > 0 && text[length - 1] == '-';
    int total = length + (pad ? 1 : 0);
    int start = 0;
    // The test is at the bottom so that an empty record still writes one line.
    do
    {
        int n = (total - start < PIECE_LENGTH) ? total - start : PIECE_LENGTH;
        out.writeString("M  V30 ");
        // The added blank is not part of the text, so it must not be read from there. A
        // 70-character record ending in "-" has a total of 71: the second piece has n = 1 and
        // from_text = 0, and consists of the blank alone.
        int from_text = (start + n <= length) ? n : length - start;
        out.write(text + start, from_text);
        if (from_text < n)
            out.writeChar(' ');
        start += n;
        if (start < total)
            out.writeChar('-');
        out.writeCR();
    } while (start < total);
}

void MolfileSaver::_writeAtomLabel(Output& out, int element)
{
    out.writeString(Element::toString(element));
}

void MolfileSaver::_writeCtab(Output& out, BaseMolecule& mol, bool query)
{
    // The bare CTAB saves have no guard of their own, and numbers must not
    // follow the process locale.
    LocaleGuard locale;
    _numberAtomsAndBonds(mol);
    // Runs before the COUNTS line, so that the S-group count is taken after any change this call
    // makes to the groups.
    _addImplicitHGroups(mol, query);
    out.printfCR("M  V30 BEGIN CTAB");
    out.printfCR("M  V30 COUNTS %d %d %d 0 0", mol.vertexCount(), mol.edgeCount(), mol.countSGroups());

    // One buffer serves all atom and bond records; _writeAtom3000 and _writeBond3000 clear it on
    // entry.
    POOLED_LOCAL(Array<char>, record);
    out.printfCR("M  V30 BEGIN ATOM");
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        _writeAtom3000(out, mol, query, i, record);
    out.printfCR("M  V30 END ATOM");

    out.printfCR("M  V30 BEGIN BOND");
    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
        _writeBond3000(out, mol, query, i, record);
    out.printfCR("M  V30 END BOND");

    // S-groups before collections: the order other readers require (the
    // reader here takes either).
    _writeSGroups3000(out, mol);
    if (mol.stereocenters.size() > 0 || mol.hasHighlighting())
        _writeCollections3000(out, mol);
    out.printfCR("M  V30 END CTAB");

    // Nested tables reuse the numbering arrays: the parent's are done with.
    for (int r = 1; r <= mol.rgroups.getRGroupCount(); r++)
        if (mol.rgroups.getRGroup(r).fragments.size() > 0)
            _writeRGroup(out, mol, r);

    if (mol.tgroups.getTGroupCount() > 0)
    {
        POOLED_LOCAL(Array<int>, numbers);
        templateNumbers(mol.tgroups, numbers);
        out.printfCR("M  V30 BEGIN TEMPLATE");
        for (int i = mol.tgroups.begin(); i != mol.tgroups.end(); i = mol.tgroups.next(i))
            _writeTGroup(out, mol, i, numbers[i]);
        out.printfCR("M  V30 END TEMPLATE");
    }
}

// Writes the type field of an atom record. The isotope is passed by reference because D and T
// already state it: it is set to 0 for them, so that the caller adds no MASS field.
void MolfileSaver::_writeAtomLabel3000(Output& out, BaseMolecule& mol, bool query, int atom, int& isotope)
{
    int element = mol.getAtomNumber(atom);
    if (element == 1 && (isotope == 2 || isotope == 3))
    {
        out.writeChar(isotope == 2 ? 'D' : 'T');
        isotope = 0;
    }
    else if (mol.isPseudoAtom(atom))
        out.writeString(mol.getPseudoAtom(atom));
    else if (mol.isTemplateAtom(atom))
        out.writeString(mol.getTemplateAtom(atom));
    else if (mol.isRSite(atom))
        out.writeString("R#");
    else if (element >= 1)
        _writeAtomLabel(out, element);
    else
    {
        int kind = -1;
        POOLED_LOCAL(Array<int>, list);
        // Outside a query the kind stays -1, which matches neither a list nor a label. An atom
        // with element -1 is then written as "A", and any other element below 1 stops the save.
        if (query)
            kind = _parseQueryAtom(mol.asQueryMolecule(), atom, list);
        if (kind == QueryMolecule::QUERY_ATOM_LIST || kind == QueryMolecule::QUERY_ATOM_NOTLIST)
        {
            // An excluded list of N and O is written as "NOT[N,O]", an allowed one as "[N,O]".
            if (kind == QueryMolecule::QUERY_ATOM_NOTLIST)
                out.writeString("NOT");
            out.writeChar('[');
            for (int k = 0; k < list.size(); k++)
            {
                if (k > 0)
                    out.writeChar(',');
                _writeAtomLabel(out, list[k]);
            }
            out.writeChar(']');
        }
        else if (queryAtomLabel(kind) != nullptr)
            out.writeString(queryAtomLabel(kind));
        else if (element == -1)
            out.writeString("A");
        else
            throw Error("molfile 3000: can not save atom %d because of unsupported query feature", atom);
    }
}

// Builds one atom record: number, type, three coordinates and the mapping number by position, then
// optional KEY=value fields. The order of the first part is fixed by the format, while a key
// appears only when it has something to say.
void MolfileSaver::_writeAtom3000(Output& out, BaseMolecule& mol, bool query, int atom, Array<char>& record)
{
    record.clear();
    ArrayOutput text(record);

    int element = mol.getAtomNumber(atom);
    int isotope = mol.getAtomIsotope(atom);
    int charge = mol.getAtomCharge(atom);
    bool rsite = mol.isRSite(atom);
    bool pseudo = mol.isPseudoAtom(atom);
    bool template_atom = mol.isTemplateAtom(atom);

    text.printf("%d ", _atom_numbers[atom]);
    // Must come before the MASS field below, because this call may reset the isotope.
    _writeAtomLabel3000(text, mol, query, atom, isotope);
    text.writeChar(' ');
    const Vec3f& xyz = mol.getAtomXyz(atom);
    writeCoordinate(text, xyz.x);
    text.writeChar(' ');
    writeCoordinate(text, xyz.y);
    text.writeChar(' ');
    writeCoordinate(text, xyz.z);
    text.printf(" %d", valueAt(mol.aam_numbers, atom));

    // For a query atom a known charge of 0 is a constraint and is written as CHG=0. For a plain
    // atom 0 is the default and is left out.
    if (query ? charge != CHARGE_UNKNOWN : charge != 0)
        text.printf(" CHG=%d", charge);

    if (query)
    {
        int h = MoleculeSavers::getHCount(mol, atom, element, charge);
        // Zero hydrogens are written as -1, since 0 means no constraint in this field. An unknown
        // count writes nothing.
        if (h > 0)
            text.printf(" HCOUNT=%d", h);
        else if (h == 0)
            text.printf(" HCOUNT=-1");
    }

    int radical = (rsite || pseudo || template_atom) ? 0 : mol.getAtomRadical_NoThrow(atom, 0);
    if (radical > 0)
        text.printf(" RAD=%d", radical);
    int parity = _getStereocenterParity(mol, atom);
    if (parity > 0)
        text.printf(" CFG=%d", parity);
    if (isotope > 0)
        text.printf(" MASS=%d", isotope);

    int valence = _getValenceToWrite(mol, atom, query);
    // As with HCOUNT, a valence of zero is written as -1. A negative result from
    // _getValenceToWrite means there is nothing to write.
    if (valence > 0)
        text.printf(" VAL=%d", valence);
    else if (valence == 0)
        text.printf(" VAL=-1");

    // Testing through valueAt first makes the direct index on the next line valid, because a
    // positive result proves that the array reaches this atom.
    if (valueAt(mol.inversion, atom) > 0)
        text.printf(" INVRET=%d", mol.inversion[atom]);
    if (valueAt(mol.exact_change, atom) > 0)
        text.printf(" EXACHG=%d", mol.exact_change[atom]);

    if (rsite)
    {
        POOLED_LOCAL(Array<int>, allowed);
        mol.getAllowedRGroups(atom, allowed);
        if (allowed.size() > 0)
        {
            text.printf(" RGROUPS=(%d", allowed.size());
            for (int k = 0; k < allowed.size(); k++)
                text.printf(" %d", allowed[k]);
            text.printf(")");
            if (!_checkAttPointOrder(mol, atom))
            {
                int degree = mol.getVertex(atom).degree();
                // The leading number counts the values that follow, not the neighbours, hence
                // twice the degree. An R-site with neighbours 7 and 3 in that order gives
                // ATTCHORD=(4 7 1 3 2).
                text.printf(" ATTCHORD=(%d", degree * 2);
                for (int k = 0; k < degree; k++)
                    text.printf(" %d %d", _atom_numbers[mol.getRSiteAttachmentPointByOrder(atom, k)], k + 1);
                text.printf(")");
            }
        }
    }

    if (template_atom)
    {
        const char* class_name = mol.getTemplateAtomClass(atom);
        if (class_name != nullptr && class_name[0] != 0)
            text.printf(" CLASS=%s", class_name);
        int seqid = mol.getTemplateAtomSeqid(atom);
        if (seqid != -1)
            text.printf(" SEQID=%d", seqid);
        int points = mol.getTemplateAtomAttachmentPointsCount(atom);
        if (points > 0)
        {
            text.printf(" ATTCHORD=(%d", points * 2);
            // The pool holds the attachment points of all template atoms in the molecule, so those
            // of other atoms are skipped. The number of entries left must agree with the count
            // already written in front.
            ObjPool<BaseMolecule::TemplateAttPoint>& pool = mol.template_att_points;
            for (int p = pool.begin(); p != pool.end(); p = pool.next(p))
            {
                BaseMolecule::TemplateAttPoint& point = pool.at(p);
                if (point.template_atom != atom)
                    continue;
                text.printf(" %d ", _atom_numbers[point.attached_atom]);
                writeText(text, point.name);
            }
            text.printf(")");
        }
    }

    if (mol.attachmentPointCount() > 0)
    {
        // Collects the attachment points this atom serves, point n as bit n - 1, in the same way
        // as the "M  APO" line of the V2000 format.
        unsigned int bits = 0;
        for (int n = 1; n <= mol.attachmentPointCount() && n <= 32; n++)
            for (int k = 0;; k++)
            {
                int point = mol.getAttachmentPoint(n, k);
                if (point == -1)
                    break;
                if (point == atom)
                    bits |= 1u << (n - 1);
            }
        if (bits != 0)
            text.printf(" ATTCHPT=%d", bits == 3 ? -1 : (int)bits);
    }

    if (query)
    {
        QueryMolecule& qmol = mol.asQueryMolecule();
        int value;
        if (_hasUnsaturation(qmol, atom))
            text.printf(" UNSAT=1");
        if (_getSubstitutionCountFlagValue(qmol, atom, value))
            text.printf(" SUBST=%d", value);
        if (_getRingBondCountFlagValue(qmol, atom, value))
            text.printf(" RBCNT=%d", value);
    }

    _writeMultiString(out, record.ptr(), record.size());
}

void MolfileSaver::_writeBond3000(Output& out, BaseMolecule& mol, bool query, int bond, Array<char>& record)
{
    record.clear();
    ArrayOutput text(record);
    const Edge& edge = mol.getEdge(bond);

    int type = mol.getBondOrder(bond);
    if (type < 0 && query)
        type = _queryBondType(mol.asQueryMolecule(), bond);
    if (type < 0)
        throw Error("unrepresentable query bond");
    // Order 0 has two codes here: 10, a hydrogen bond, when either end is a hydrogen, and 9, a
    // coordination bond, otherwise. An O to H bond of order 0 is written as 10, an Fe to N one as
    // 9.
    if (type == 0)
        type = (mol.getAtomNumber(edge.beg) == 1 || mol.getAtomNumber(edge.end) == 1) ? 10 : 9;

    text.printf("%d %d %d %d", _bond_numbers[bond], type, _atom_numbers[edge.beg], _atom_numbers[edge.end]);

    // The codes differ from those of V2000: down is 3 rather than 6, and "either" is 2 for single
    // and double bonds alike.
    switch (mol.getBondDirection(bond))
    {
    case BOND_UP:
        text.printf(" CFG=1");
        break;
    case BOND_DOWN:
        text.printf(" CFG=3");
        break;
    case BOND_EITHER:
        text.printf(" CFG=2");
        break;
    default:
        // A double bond with ignored geometry gets the "either" mark itself, unless a neighbouring
        // bond already carries one.
        if (mol.cis_trans.isIgnored(bond) && !_hasNeighborEitherBond(mol, bond))
            text.printf(" CFG=2");
        break;
    }

    int reacting_center = valueAt(mol.reacting_center, bond);
    if (reacting_center != 0)
        text.printf(" RXCTR=%d", reacting_center);

    int topology;
    // The order of the tests matters: topology has no starting value, so it may be read only after
    // sureValue has returned true.
    if (query && mol.asQueryMolecule().getBond(bond).sureValue(QueryMolecule::BOND_TOPOLOGY, topology) &&
        (topology == 1 || topology == 2))
        text.printf(" TOPO=%d", topology);

    _writeMultiString(out, record.ptr(), record.size());
}

// Writes stereo groups, then highlighting, then the stored collection lines. It prints atom and
// bond numbers of the current table, so it has to run before _writeCtab moves on to nested tables.
void MolfileSaver::_writeCollections3000(Output& out, BaseMolecule& mol)
{
    out.printfCR("M  V30 BEGIN COLLECTION");
    POOLED_LOCAL(Array<char>, record);
    MoleculeStereocenters& stereo = mol.stereocenters;

    // Stereo groups in the order of their first atoms: all absolute centres
    // form one, "or" and "and" centres one per type and group number.
    typedef RedBlackMap<long long, int> GroupSlots;
    POOLED_LOCAL(GroupSlots, slots);
    POOLED_LOCAL(Array<int>, first_atoms); // per slot
    POOLED_LOCAL(Array<int>, slot_of);     // per centre, in iteration order
    POOLED_LOCAL(Array<int>, centres);
    // Worked out once for the whole molecule and passed to the test of each centre.
    bool z_coordinates = BaseMolecule::hasZCoord(mol);
    for (int pos = stereo.begin(); pos != stereo.end(); pos = stereo.next(pos))
    {
        int atom = stereo.getAtomIndex(pos);
        int type = stereo.getType(atom);
        if (type != MoleculeStereocenters::STEREO_ABS && type != MoleculeStereocenters::STEREO_OR &&
            type != MoleculeStereocenters::STEREO_AND)
            continue;
        // A reader refuses a stereo group member that the drawing does not
        // make a stereocentre; such a centre (a molecule written without
        // coordinates) is lost either way.
        if (!_isStereocenterDrawn(mol, atom, z_coordinates))
            continue;
        // The type sits in the upper 32 bits and the group number in the lower ones, so "or" group
        // 1 and "and" group 1 get different keys. Absolute centres leave the lower half at 0 and
        // all share one key.
        long long key = (long long)type << 32;
        if (type != MoleculeStereocenters::STEREO_ABS)
            key |= (unsigned int)stereo.getGroup(atom);
        int* slot = slots.at2(key);
        if (slot == nullptr)
        {
            // The slot number is the size of first_atoms before the push, so the insert has to
            // come first. The slot then indexes first_atoms, and later starts as well.
            slots.insert(key, first_atoms.size());
            slot = slots.at2(key);
            first_atoms.push(atom);
        }
        centres.push(atom);
        slot_of.push(*slot);
    }
    // Members grouped by slot, each group in atom order.
    POOLED_LOCAL(Array<int>, starts);
    POOLED_LOCAL(Array<int>, members);
    // A counting sort by slot. Counts go one place to the right, so that running sums turn them
    // into start positions: slots 0, 1, 0 count to 0, 2, 1 and sum to 0, 2, 3. Slot 0 then owns
    // members 0 and 1, and slot 1 owns member 2. The extra last entry gives the final group its
    // end.
    starts.clear_resize(first_atoms.size() + 1);
    starts.zerofill();
    for (int k = 0; k < slot_of.size(); k++)
        starts[slot_of[k] + 1]++;
    for (int g = 0; g < first_atoms.size(); g++)
        starts[g + 1] += starts[g];
    members.clear_resize(centres.size());
    POOLED_LOCAL(Array<int>, filled);
    // The copy serves as the write positions and moves forward as members are placed; starts must
    // stay unchanged, because the output loop reads the group bounds from it.
    filled.copy(starts);
    for (int k = 0; k < centres.size(); k++)
        members[filled[slot_of[k]]++] = centres[k];

    for (int g = 0; g < first_atoms.size(); g++)
    {
        // Any member could supply the type and group number, since all members of a slot share the
        // same key.
        int atom = first_atoms[g];
        int type = stereo.getType(atom);
        record.clear();
        ArrayOutput text(record);
        if (type == MoleculeStereocenters::STEREO_ABS)
            text.printf("MDLV30/STEABS ATOMS=(");
        else
            text.printf(type == MoleculeStereocenters::STEREO_OR ? "MDLV30/STEREL%d ATOMS=(" : "MDLV30/STERAC%d ATOMS=(",
                        stereo.getGroup(atom));
        text.printf("%d", starts[g + 1] - starts[g]);
        for (int k = starts[g]; k < starts[g + 1]; k++)
            text.printf(" %d", _atom_numbers[members[k]]);
        text.printf(")");
        _writeMultiString(out, record.ptr(), record.size());
    }

    if (mol.hasHighlighting())
    {
        for (int kind = 0; kind < 2; kind++)
        {
            bool bonds = (kind == 0);
            int count = bonds ? mol.countHighlightedBonds() : mol.countHighlightedAtoms();
            // The two kinds are separate records, and one with nothing highlighted is left out
            // rather than written with a count of 0.
            if (count == 0)
                continue;
            record.clear();
            ArrayOutput text(record);
            text.printf(bonds ? "MDLV30/HILITE BONDS=(%d" : "MDLV30/HILITE ATOMS=(%d", count);
            if (bonds)
            {
                for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
                    if (mol.isBondHighlighted(i))
                        text.printf(" %d", _bond_numbers[i]);
            }
            else
            {
                for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
                    if (mol.isAtomHighlighted(i))
                        text.printf(" %d", _atom_numbers[i]);
            }
            text.printf(")");
            _writeMultiString(out, record.ptr(), record.size());
        }
    }

    // Kept lines are written out unchanged apart from the splitting, so any numbers in them are
    // not translated through _atom_numbers or _bond_numbers.
    StringPool& lines = mol.collection_lines;
    for (int i = lines.begin(); i != lines.end(); i = lines.next(i))
        _writeMultiString(out, lines.at(i), (int)strlen(lines.at(i)));

    out.printfCR("M  V30 END COLLECTION");
}

// Writes the group's logic record and then one complete table per fragment. Each table renumbers
// from its own fragment, so this must not be called while the parent's numbering is still needed.
void MolfileSaver::_writeRGroup(Output& out, BaseMolecule& mol, int number)
{
    RGroup& rgroup = mol.rgroups.getRGroup(number);
    out.printfCR("M  V30 BEGIN RGROUP %d", number);

    POOLED_LOCAL(Array<char>, record);
    ArrayOutput text(record);
    text.printf("RLOGIC %d %d ", rgroup.then_r, rgroup.rest_h);
    _writeOccurrenceRanges(text, rgroup.occurrence_ranges);
    _writeMultiString(out, record.ptr(), record.size());

    bool query = mol.isQueryMolecule();
    // Query handling follows the parent molecule, not the flag that was passed to the parent's
    // _writeCtab.
    for (int i = rgroup.fragments.begin(); i != rgroup.fragments.end(); i = rgroup.fragments.next(i))
        _writeCtab(out, *rgroup.fragments[i], query);
    out.printfCR("M  V30 END RGROUP");
}

// Writes the header record of one template and then its structure. The number comes from
// templateNumbers, not from the template's own id, which may be 0. With class AA, name Ala, alias
// A and number 2 the record starts "TEMPLATE 2 AA/Ala/A".
void MolfileSaver::_writeTGroup(Output& out, BaseMolecule& mol, int index, int number)
{
    TGroup& tgroup = mol.tgroups.getTGroup(index);
    POOLED_LOCAL(Array<char>, record);
    ArrayOutput text(record);
    text.printf("TEMPLATE %d ", number);
    // The slash belongs to the class, so a template without one starts directly with its name.
    if (present(tgroup.template_class))
    {
        writeText(text, tgroup.template_class);
        text.writeChar('/');
    }
    if (present(tgroup.template_name))
        writeText(text, tgroup.template_name);
    if (present(tgroup.template_alias))
    {
        text.writeChar('/');
        writeText(text, tgroup.template_alias);
    }
    if (present(tgroup.template_natreplace))
    {
        text.printf(" NATREPLACE=");
        writeText(text, tgroup.template_natreplace);
    }
    if (present(tgroup.template_comment))
    {
        text.printf(" COMMENT=");
        writeText(text, tgroup.template_comment);
    }
    _writeMultiString(out, record.ptr(), record.size());

    // A template may have no structure; its header record is then all that is written.
    if (tgroup.fragment.get() != nullptr)
        _writeCtab(out, *tgroup.fragment.get(), mol.isQueryMolecule());
}

} // namespace tarvic
