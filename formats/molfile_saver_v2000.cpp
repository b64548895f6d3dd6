// MolfileSaver: the V2000 connection table (atom block, bond block and the
// property lines up to "M  END") and the R-site and attachment-point lines
// that follow it.
#include <cmath>
#include <cstring>

#include "base/red_black_tree.h"
#include "base/reusable_variables_pool.h"
#include "formats/molecule_savers.h"
#include "formats/molfile_saver.h"
#include "io/output.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{

// Writes a molecule's atoms and bonds as fixed-column V2000 text, then puts what those columns
// cannot hold on property lines. The atom pass does double duty: while printing atom lines it
// collects the atoms that need charge, radical, isotope, list, query or alias lines, and the
// caller prints those lines once the bonds are out. The collections hold the molecule's own atom
// indices, while the printed numbers come from _atom_numbers. The R-site and attachment-point
// writers read the same numbering, so they must run after the table of the same molecule.
const int CHARGE_UNKNOWN = -100;

// A coordinate with no negative zero.
float cleanCoordinate(float value)
{
    // With four decimals, a value such as -0.000004 would otherwise print as -0.0000.
    return std::fabs(value) < 0.00001f ? 0.0f : value;
}

int valueAt(const Array<int>& values, int index)
{
    // The per-atom and per-bond arrays may be shorter than the index range. An index past the end
    // reads as 0, so an array that was never filled needs no special case; the index must not be
    // negative.
    return index < values.size() ? values[index] : 0;
}

// Lines of at most 8 (atom number, value) pairs under one head.
void writePairLines(Output& out, const char* head, const Array<int>& pairs)
{
    // Atom numbers and values alternate, so the size must be even. With 20 entries there are 10
    // pairs, written as one line of 8 and one of 2. An empty array writes no line at all, which is
    // why callers pass their arrays unchecked.
    int count = pairs.size() / 2;
    for (int start = 0; start < count; start += 8)
    {
        int n = (count - start < 8) ? count - start : 8;
        out.printf("%s%3d", head, n);
        for (int k = start; k < start + n; k++)
            out.printf(" %3d %3d", pairs[2 * k], pairs[2 * k + 1]);
        out.writeCR();
    }
}

const char* queryAtomSymbol(int kind)
{
    static const char* const SYMBOLS[] = {"A", "X", "Q", "M", "AH", "XH", "QH", "MH", "L", "L"};
    // The order of the symbols must follow the numbering of the kinds that _parseQueryAtom
    // returns. A kind outside 0 to 9 falls back to A, which also keeps the lookup inside the
    // table.
    return (kind >= 0 && kind <= 9) ? SYMBOLS[kind] : "A";
}

} // namespace

void MolfileSaver::_writeCtab2000(Output& out, BaseMolecule& mol, bool query)
{
    POOLED_LOCAL(Array<int>, charged);
    POOLED_LOCAL(Array<int>, radicals);
    POOLED_LOCAL(Array<int>, isotopes);
    POOLED_LOCAL(Array<int>, long_labels);
    POOLED_LOCAL(Array<int>, atom_lists);
    POOLED_LOCAL(Array<int>, unsaturated);
    POOLED_LOCAL(Array<int>, substitutions);
    POOLED_LOCAL(Array<int>, ring_bonds);

    // Must come first: the atom, bond and property lines below all print numbers from
    // _atom_numbers, not the molecule's indices.
    _numberAtomsAndBonds(mol);
    _addImplicitHGroups(mol, query);
    _writeAtoms2000(out, mol, query, charged, radicals, isotopes, long_labels, atom_lists, unsaturated, substitutions,
                    ring_bonds);
    _writeBonds2000(out, mol, query);

    POOLED_LOCAL(Array<int>, pairs);
    pairs.clear();
    // The array holds bare atom indices, so the charge is read again from the molecule. The
    // filtering by range and by query was already done in _writeAtoms2000.
    for (int i = 0; i < charged.size(); i++)
    {
        pairs.push(_atom_numbers[charged[i]]);
        pairs.push(mol.getAtomCharge(charged[i]));
    }
    writePairLines(out, "M  CHG", pairs);

    pairs.clear();
    // Unlike the charges, radicals are stored as (atom index, value) pairs, hence the step of 2.
    for (int i = 0; i < radicals.size(); i += 2)
    {
        pairs.push(_atom_numbers[radicals[i]]);
        pairs.push(radicals[i + 1]);
    }
    writePairLines(out, "M  RAD", pairs);

    pairs.clear();
    for (int i = 0; i < isotopes.size(); i++)
    {
        pairs.push(_atom_numbers[isotopes[i]]);
        pairs.push(mol.getAtomIsotope(isotopes[i]));
    }
    writePairLines(out, "M  ISO", pairs);

    pairs.clear();
    // The line marks presence, so the value is a constant 1 for the atoms listed.
    for (int i = 0; i < unsaturated.size(); i++)
    {
        pairs.push(_atom_numbers[unsaturated[i]]);
        pairs.push(1);
    }
    writePairLines(out, "M  UNS", pairs);

    // Substitution and ring-bond counts have the same pair layout and differ only in the head of
    // the line.
    for (int pass = 0; pass < 2; pass++)
    {
        const Array<int>& values = pass == 0 ? substitutions : ring_bonds;
        pairs.clear();
        for (int i = 0; i < values.size(); i += 2)
        {
            pairs.push(_atom_numbers[values[i]]);
            pairs.push(values[i + 1]);
        }
        writePairLines(out, pass == 0 ? "M  SUB" : "M  RBC", pairs);
    }

    _writeAtomLists2000(out, mol, atom_lists);

    // An alias takes two lines, the atom number and then the text. These are the labels too long
    // for the symbol column, whose atom lines show "A" instead.
    for (int i = 0; i < long_labels.size(); i++)
    {
        out.printfCR("A  %3d", _atom_numbers[long_labels[i]]);
        out.writeStringCR(mol.getPseudoAtom(long_labels[i]));
    }

    // Aliases of atoms that keep their element are data groups; here they
    // become alias lines and nothing else.
    MoleculeSGroups& sgroups = mol.sgroups;
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        SGroup& sgroup = sgroups.getSGroup(i);
        if (sgroup.type != SGroup::SG_TYPE_DAT)
            continue;
        DataSGroup& dsg = static_cast<DataSGroup&>(sgroup);
        // The size test comes first so that strncmp has 12 characters to compare. The match is on
        // the first 12 characters, so a longer name that starts with them counts too.
        if (dsg.data_name.size() < 12 || strncmp(dsg.data_name.ptr(), "TARVIC_ALIAS", 12) != 0)
            continue;
        // An alias line needs an atom to belong to and some text; a group that lacks either is
        // passed over. When a group has several atoms, the first one carries the alias.
        if (dsg.atoms.size() < 1 || dsg.data.size() < 1 || dsg.data[0] == 0)
            continue;
        out.printfCR("A  %3d", _atom_numbers[dsg.atoms[0]]);
        int length = 0;
        // The data may or may not end in a zero, so the length is found by whichever comes first,
        // the zero or the end of the array.
        while (length < dsg.data.size() && dsg.data[length] != 0)
            length++;
        out.write(dsg.data.ptr(), length);
        out.writeCR();
    }

    _writeSGroups2000(out, mol);
}

// Prints one line per atom and fills the eight arrays for the property lines. Radicals,
// substitutions and ring_bonds receive (atom index, value) pairs, the others bare atom indices; a
// new array must keep to the form its loop in _writeCtab2000 expects.
void MolfileSaver::_writeAtoms2000(Output& out, BaseMolecule& mol, bool query, Array<int>& charged,
                                   Array<int>& radicals, Array<int>& isotopes, Array<int>& long_labels,
                                   Array<int>& atom_lists, Array<int>& unsaturated, Array<int>& substitutions,
                                   Array<int>& ring_bonds)
{
    POOLED_LOCAL(Array<int>, list);
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        // Three blanks with no terminating zero: the characters are printed one by one with %c, so
        // a short symbol still fills its three columns.
        char symbol[3] = {' ', ' ', ' '};
        int element = mol.getAtomNumber(i);
        int isotope = mol.getAtomIsotope(i);
        int charge = mol.getAtomCharge(i);
        bool special = mol.isRSite(i) || mol.isPseudoAtom(i);
        // R-sites and pseudo atoms are never asked for a radical; they count as having none.
        int radical = special ? 0 : mol.getAtomRadical_NoThrow(i, 0);

        auto setSymbol = [&symbol](const char* text) {
            for (int k = 0; k < 3 && text[k] != 0; k++)
                symbol[k] = text[k];
        };

        if (mol.isRSite(i))
            setSymbol("R#");
        else if (mol.isPseudoAtom(i))
        {
            const char* label = mol.getPseudoAtom(i);
            // Three characters are all that fit. "Pol" is written as it is, while "Poly" becomes
            // "A" here and gets an alias line with the full label later.
            if (strlen(label) >= 4)
            {
                setSymbol("A");
                long_labels.push(i);
            }
            else
                setSymbol(label);
        }
        else if (mol.isTemplateAtom(i))
            throw Error("internal: template atom is not supported in V2000 format");
        else if (element == -1)
        {
            if (!query)
                throw Error("internal: atom number = -1, but qmol == 0");
            // Here the kind alone matters. The list is overwritten by the next query atom, so
            // _writeAtomLists2000 parses the listed atoms again.
            int kind = _parseQueryAtom(mol.asQueryMolecule(), i, list);
            setSymbol(queryAtomSymbol(kind));
            if (kind == QueryMolecule::QUERY_ATOM_LIST || kind == QueryMolecule::QUERY_ATOM_NOTLIST)
                atom_lists.push(i);
            if (isotope > 0)
                isotopes.push(i);
        }
        else if (element == 1 && isotope == 2)
            setSymbol("D");
        else if (element == 1 && isotope == 3)
            setSymbol("T");
        else
        {
            setSymbol(Element::toString(element));
            if (isotope > 0)
                isotopes.push(i);
        }

        int valence = _getValenceToWrite(mol, i, query);
        // In this column 0 means that no valence is given, so a valence of zero needs a code of
        // its own: 0 is written as 15, 3 as 3, and -1 as 0.
        int valence_field = (valence >= 1 && valence <= 14) ? valence : (valence == 0 ? 15 : 0);

        // A query atom's sure charge 0 is a constraint ("M  CHG" reads it
        // as one); a plain atom's is the default.
        if (charge != CHARGE_UNKNOWN && charge >= -15 && charge <= 15 && (charge != 0 || query))
            charged.push(i);
        if (radical >= 1 && radical <= 3)
        {
            radicals.push(i);
            radicals.push(radical);
        }

        int hydrogen_field = 0;
        if (query)
        {
            int h = MoleculeSavers::getHCount(mol, i, element, charge);
            QueryMolecule& qmol = mol.asQueryMolecule();
            if (_hasUnsaturation(qmol, i))
                unsaturated.push(i);
            // Set by the two calls below when they return true, and read only then.
            int value;
            if (_getRingBondCountFlagValue(qmol, i, value))
            {
                ring_bonds.push(i);
                ring_bonds.push(value);
            }
            if (_getSubstitutionCountFlagValue(qmol, i, value))
            {
                substitutions.push(i);
                substitutions.push(value);
            }
            // The field is the hydrogen count plus one, because 0 means no constraint: an unknown
            // count of -1 gives 0, a count of 0 gives 1, and a count of 2 gives 3.
            hydrogen_field = (h == -1) ? 0 : h + 1;
        }

        const Vec3f& xyz = mol.getAtomXyz(i);
        // The two zeros after the symbol are the mass difference and the old charge column;
        // isotopes and charges go on the "M  ISO" and "M  CHG" lines instead. The widths are
        // fixed, so a changed format shifts every later field for a reader.
        out.printfCR("%10.4f%10.4f%10.4f %c%c%c%2d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d", cleanCoordinate(xyz.x),
                     cleanCoordinate(xyz.y), cleanCoordinate(xyz.z), symbol[0], symbol[1], symbol[2], 0, 0,
                     _getStereocenterParity(mol, i), hydrogen_field, 0, valence_field, 0, 0, 0,
                     valueAt(mol.aam_numbers, i), valueAt(mol.inversion, i), valueAt(mol.exact_change, i));
    }
}

void MolfileSaver::_writeBonds2000(Output& out, BaseMolecule& mol, bool query)
{
    POOLED_LOCAL(Array<char>, description);
    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
    {
        const Edge& edge = mol.getEdge(i);
        int type = mol.getBondOrder(i);
        // A negative order means the bond has no plain order. For a query molecule _queryBondType
        // may still find a code; if it does not, saving stops here, naming the bond's description,
        // rather than writing a wrong type.
        if (type < 0 && query)
            type = _queryBondType(mol.asQueryMolecule(), i);
        if (type < 0)
        {
            mol.getBondDescription(i, description);
            throw Error("unrepresentable query bond: %s", description.ptr());
        }

        int stereo = 0;
        switch (mol.getBondDirection(i))
        {
        case BOND_UP:
            stereo = 1;
            break;
        case BOND_DOWN:
            stereo = 6;
            break;
        case BOND_EITHER:
            // 4 is the wavy mark of a single bond; on a double bond it is
            // read back only where the drawing shows the geometry, while 3
            // says "cis or trans either" on any drawing.
            stereo = (type == 2) ? 3 : 4;
            break;
        default:
            // A double bond whose geometry is to be ignored is marked 3, unless a neighbouring
            // bond already carries the "either" mark.
            stereo = (mol.cis_trans.isIgnored(i) && !_hasNeighborEitherBond(mol, i)) ? 3 : 0;
            break;
        }

        int topology = 0;
        // The topology is written when the query fixes it to 1 or 2; anything else becomes 0,
        // which is no constraint.
        if (query && mol.asQueryMolecule().getBond(i).sureValue(QueryMolecule::BOND_TOPOLOGY, topology))
        {
            if (topology != 1 && topology != 2)
                topology = 0;
        }
        else
            topology = 0;

        out.printfCR("%3d%3d%3d%3d%3d%3d%3d", _atom_numbers[edge.beg], _atom_numbers[edge.end], type, stereo, 0,
                     topology, valueAt(mol.reacting_center, i));
    }
}

void MolfileSaver::_writeAtomLists2000(Output& out, BaseMolecule& mol, const Array<int>& atom_lists)
{
    POOLED_LOCAL(Array<int>, list);
    for (int i = 0; i < atom_lists.size(); i++)
    {
        int atom = atom_lists[i];
        int kind = _parseQueryAtom(mol.asQueryMolecule(), atom, list);
        if (kind != QueryMolecule::QUERY_ATOM_LIST && kind != QueryMolecule::QUERY_ATOM_NOTLIST)
            throw Error("internal: atom list not recognized");
        if (list.size() == 0)
            throw Error("internal: atom list size is zero");

        // T marks a list of excluded elements, F a list of allowed ones.
        out.printf("M  ALS %3d%3d %c ", _atom_numbers[atom], list.size(),
                   kind == QueryMolecule::QUERY_ATOM_NOTLIST ? 'T' : 'F');
        for (int k = 0; k < list.size(); k++)
        {
            const char* symbol = Element::toString(list[k]);
            // Each element takes four columns, the symbol padded to two and then two blanks: C and
            // Cl come out as "C   Cl  ".
            out.printf("%c%c  ", symbol[0], symbol[1] != 0 ? symbol[1] : ' ');
        }
        out.writeCR();
    }
}

void MolfileSaver::_writeRGroupIndices2000(Output& out, BaseMolecule& mol)
{
    POOLED_LOCAL(Array<int>, pairs);
    POOLED_LOCAL(Array<int>, allowed);
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        if (!mol.isRSite(i))
            continue;
        mol.getAllowedRGroups(i, allowed);
        // An R-site that allows several groups gives one pair for each: atom 5 with groups 1 and 2
        // adds the pairs 5 1 and 5 2.
        for (int k = 0; k < allowed.size(); k++)
        {
            pairs.push(_atom_numbers[i]);
            pairs.push(allowed[k]);
        }
    }
    if (pairs.size() > 0)
    {
        out.printf("M  RGP%3d", pairs.size() / 2);
        for (int k = 0; k < pairs.size(); k += 2)
            out.printf(" %3d %3d", pairs[k], pairs[k + 1]);
        out.writeCR();
    }

    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        // The order of the neighbours is spelled out only for R-sites where _checkAttPointOrder
        // reports that the order differs from the one a reader would assume.
        if (!mol.isRSite(i) || _checkAttPointOrder(mol, i))
            continue;
        int degree = mol.getVertex(i).degree();
        out.printf("M  AAL %3d%3d", _atom_numbers[i], degree);
        for (int k = 0; k < degree; k++)
            out.printf(" %3d %3d", _atom_numbers[mol.getRSiteAttachmentPointByOrder(i, k)], k + 1);
        out.writeCR();
    }
}

void MolfileSaver::_writeAttachmentValues2000(Output& out, BaseMolecule& mol)
{
    int orders = mol.attachmentPointCount();
    if (orders == 0)
        return;
    typedef RedBlackMap<int, int> Values;
    POOLED_LOCAL(Values, values);
    // Attachment point n becomes bit n - 1 of the atom's value, which is why the loop stops at 32.
    // An atom that serves as points 1 and 2 gets 1 | 2 = 3.
    for (int n = 1; n <= orders && n <= 32; n++)
    {
        for (int k = 0;; k++)
        {
            // One attachment point number may be held by several atoms; -1 ends the run.
            int atom = mol.getAttachmentPoint(n, k);
            if (atom == -1)
                break;
            int number = _atom_numbers[atom];
            int* value = values.at2(number);
            int bit = (int)(1u << (n - 1));
            if (value == nullptr)
                values.insert(number, bit);
            else
                *value |= bit;
        }
    }
    out.printf("M  APO%3d", values.size());
    // The map is keyed by printed atom number, so the pairs come out in rising order of that
    // number.
    for (int i = values.begin(); i != values.end(); i = values.next(i))
        out.printf(" %3d %3d", values.key(i), values.value(i));
    out.writeCR();
}

} // namespace tarvic
