// Gross formulas: counting, writing, reading and comparing.
#include "descriptors/molecule_gross_formula.h"

#include <limits.h>
#include <string.h>

#include "base/reusable_variables_pool.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/base_molecule.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_sgroups.h"

namespace tarvic
{

namespace
{

// Element slots are indexed by atomic number, so an array of 119 has slots 0 to 118; slot 0 is
// neither written out nor compared.
const int LAST_ELEMENT = 118;
const int READ_SIZE = 119;

// The counts of the listed atoms; implicit hydrogens only for a plain
// molecule.
void countAtoms(BaseMolecule& mol, const Array<int>& atoms, Array<int>& counts)
{
    // Implicit hydrogens go to slot 1 together with explicit hydrogen atoms. A negative hydrogen
    // count is skipped so that it cannot lower the sum.
    counts.clear_resize(MoleculeGrossFormula::COUNTS_SIZE);
    counts.zerofill();
    bool plain = !mol.isQueryMolecule();
    for (int i = 0; i < atoms.size(); i++)
    {
        int atom = atoms[i];
        if (mol.isPseudoAtom(atom) || mol.isTemplateAtom(atom))
            continue;
        int number = mol.getAtomNumber(atom);
        if (number > 0)
            counts[number]++;
        if (plain && !mol.isRSite(atom))
        {
            int h = mol.asMolecule().getImplicitH(atom);
            if (h >= 0)
                counts[1] += h;
        }
    }
}

// Both collect methods call this before countAtoms, which reads the implicit hydrogens of plain
// molecules. It works on the caller's own molecule, not on a copy. Queries are passed over because
// their implicit hydrogens are not counted.
void prepare(BaseMolecule& mol)
{
    if (!mol.isQueryMolecule())
        mol.asMolecule().restoreAromaticHydrogens(true);
}

// Unlike isdigit, this ignores the locale and is defined for any int, negative values included.
bool isAsciiDigit(int c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Entry 0 holds the atoms outside all repeating units and entry u + 1 holds repeating unit u, so
// two units give three entries. An atom shared by two units is counted in both, so the entries can
// add up to more than the molecule holds.
std::unique_ptr<ObjArray<GrossFormulaUnit>> MoleculeGrossFormula::collect(BaseMolecule& molecule)
{
    prepare(molecule);

    std::unique_ptr<ObjArray<GrossFormulaUnit>> units(new ObjArray<GrossFormulaUnit>());
    int repeating = molecule.sgroups.getSGroupCount(SGroup::SG_TYPE_SRU);
    units->resize(repeating + 1);

    POOLED_LOCAL(Array<int>, outside);
    for (int i = molecule.vertexBegin(); i != molecule.vertexEnd(); i = molecule.vertexNext(i))
        outside.push(i);

    POOLED_LOCAL(Array<int>, in_unit);
    // The flags are indexed by atom index, which may have gaps, hence vertexEnd() rather than the
    // number of atoms.
    in_unit.clear_resize(molecule.vertexEnd());
    in_unit.zerofill();
    for (int u = 0; u < repeating; u++)
    {
        RepeatingUnit& ru = static_cast<RepeatingUnit&>(molecule.sgroups.getSGroup(u, SGroup::SG_TYPE_SRU));
        GrossFormulaUnit& unit = units->at(u + 1);
        unit.subscript.clear();
        // The subscript is kept without its terminating zero, since toString_Hill writes it by
        // size.
        for (int k = 0; k < ru.subscript.size() && ru.subscript[k] != 0; k++)
            unit.subscript.push(ru.subscript[k]);
        countAtoms(molecule, ru.atoms, unit.counts);
        for (int k = 0; k < ru.atoms.size(); k++)
            if (ru.atoms[k] >= 0 && ru.atoms[k] < in_unit.size())
                in_unit[ru.atoms[k]] = 1;
    }

    POOLED_LOCAL(Array<int>, rest);
    for (int i = 0; i < outside.size(); i++)
        if (!in_unit[outside[i]])
            rest.push(outside[i]);
    units->at(0).subscript.clear();
    countAtoms(molecule, rest, units->at(0).counts);
    return units;
}

void MoleculeGrossFormula::collect(BaseMolecule& molecule, Array<int>& counts)
{
    // Every atom counts once, also one that lies in two repeating units:
    // what the drawing holds, which index records and formula search want.
    prepare(molecule);
    POOLED_LOCAL(Array<int>, atoms);
    for (int i = molecule.vertexBegin(); i != molecule.vertexEnd(); i = molecule.vertexNext(i))
        atoms.push(i);
    countAtoms(molecule, atoms, counts);
}

// Orders by atomic number with hydrogen last: counts of 2 carbons, 6 hydrogens and 1 oxygen are
// written as "C2 O H6".
int MoleculeGrossFormula::_cmp(_ElemCounter& ec1, _ElemCounter& ec2, void* /*context*/)
{
    if (ec1.counter == 0)
        return ec2.counter == 0 ? 0 : 1;
    if (ec2.counter == 0)
        return -1;
    if (ec1.elem == 1)
        return ec2.elem == 1 ? 0 : 1;
    if (ec2.elem == 1)
        return -1;
    return ec1.elem - ec2.elem;
}

// Orders by element symbol alone, with no special place for hydrogen: one hydrogen and one
// chlorine give "Cl H".
int MoleculeGrossFormula::_cmp_hill_no_carbon(_ElemCounter& ec1, _ElemCounter& ec2, void* /*context*/)
{
    if (ec1.counter == 0)
        return ec2.counter == 0 ? 0 : 1;
    if (ec2.counter == 0)
        return -1;
    return strncmp(Element::toString(ec1.elem), Element::toString(ec2.elem), 3);
}

// Carbon comes first, hydrogen second and the rest by symbol, as in "C2 H5 Br".
int MoleculeGrossFormula::_cmp_hill(_ElemCounter& ec1, _ElemCounter& ec2, void* context)
{
    if (ec1.counter == 0)
        return ec2.counter == 0 ? 0 : 1;
    if (ec2.counter == 0)
        return -1;
    // The order of this list is the order of precedence: hydrogen is tested only once neither
    // element is carbon.
    for (int first : {6, 1})
    {
        if (ec1.elem == first)
            return ec2.elem == first ? 0 : -1;
        if (ec2.elem == first)
            return 1;
    }
    return _cmp_hill_no_carbon(ec1, ec2, context);
}

void MoleculeGrossFormula::_toString(const Array<int>& counts, Output& output,
                                     int (*cmp)(_ElemCounter&, _ElemCounter&, void*), bool add_rsites)
{
    // Records of count 0 sort after all others and end the text, so only
    // the others are sorted; their order is total.
    POOLED_LOCAL(Array<_ElemCounter>, counters);
    for (int n = 1; n <= LAST_ELEMENT && n < counts.size(); n++)
        if (counts[n] > 0)
        {
            _ElemCounter& ec = counters.push();
            ec.elem = n;
            ec.counter = counts[n];
        }
    counters.qsort(cmp, nullptr);

    for (int i = 0; i < counters.size(); i++)
    {
        if (counters[i].counter < 1)
            break;
        if (i > 0)
            output.writeChar(' ');
        output.writeString(Element::toString(counters[i].elem));
        if (counters[i].counter > 1)
            output.printf("%d", counters[i].counter);
    }

    // R-sites follow the elements whichever comparison is used. The size test lets arrays too
    // short to hold this slot through.
    if (add_rsites && counts.size() > RSITE_SLOT && counts[RSITE_SLOT] > 0)
    {
        output.writeString(" R#");
        if (counts[RSITE_SLOT] > 1)
            output.printf("%d", counts[RSITE_SLOT]);
    }
}

void MoleculeGrossFormula::toString(const Array<int>& counts, Array<char>& gross, bool add_rsites)
{
    ArrayOutput output(gross);
    _toString(counts, output, _cmp, add_rsites);
    // The terminating zero belongs to the array, so its size is one more than the text length.
    output.writeChar(0);
}

void MoleculeGrossFormula::toString(const ObjArray<GrossFormulaUnit>& units, Array<char>& gross, bool add_rsites)
{
    ArrayOutput output(gross);
    for (int i = 0; i < units.size(); i++)
        _toString(units[i].counts, output, _cmp, add_rsites);
    output.writeChar(0);
}

void MoleculeGrossFormula::toString_Hill(const ObjArray<GrossFormulaUnit>& units, Array<char>& gross, bool add_rsites)
{
    ArrayOutput output(gross);
    if (units.size() == 0)
        return;
    for (int i = 0; i < units.size(); i++)
    {
        const Array<int>& counts = units[i].counts;
        // The order is chosen for each unit by its own carbon count, so one formula may mix both
        // orders.
        bool carbon = counts.size() > 6 && counts[6] != 0;
        // Only repeating units are bracketed: C2H6 outside and C2H4 repeated with subscript n give
        // "C2 H6(C2 H4)n".
        if (i > 0)
            output.writeChar('(');
        _toString(counts, output, carbon ? _cmp_hill : _cmp_hill_no_carbon, add_rsites);
        if (i > 0)
        {
            output.writeChar(')');
            if (units[i].subscript.size() > 0)
                output.write(units[i].subscript.ptr(), units[i].subscript.size());
        }
    }
    output.writeChar(0);
}

// Repeated elements add up, so "C2 H5 O H" gives 6 hydrogens. When an error is thrown, counts
// keeps what was read before it.
void MoleculeGrossFormula::fromString(Scanner& scanner, Array<int>& counts)
{
    counts.clear_resize(READ_SIZE);
    counts.zerofill();
    scanner.skipSpace();
    while (!scanner.isEOF())
    {
        int elem = Element::read(scanner);
        scanner.skipSpace();
        // An element without digits counts once.
        long long count = 1;
        if (isAsciiDigit(scanner.lookNext()))
        {
            // Read digit by digit: a count from SQL may be of any length.
            count = 0;
            while (isAsciiDigit(scanner.lookNext()))
            {
                // The check after each digit keeps count within INT_MAX, so the next
                // multiplication by 10 cannot overflow 64 bits.
                count = count * 10 + (scanner.readChar() - '0');
                if (count > INT_MAX)
                    throw Error("fromString(): count of %s is too large", Element::toString(elem));
            }
            scanner.skipSpace();
        }
        // The sum is checked in 64 bits before it is stored: "C2147483647 C" passes the digit
        // check twice but fails here.
        if ((long long)counts[elem] + count > INT_MAX)
            throw Error("fromString(): count of %s is too large", Element::toString(elem));
        counts[elem] += (int)count;
    }
}

void MoleculeGrossFormula::fromString(const char* text, Array<int>& counts)
{
    BufferScanner scanner(text);
    fromString(scanner, counts);
}

// Both arrays must reach slot 118, as no size is checked here or in the two comparisons below.
// R-sites have no part in the result unless their slot lies in this range.
bool MoleculeGrossFormula::leq(const Array<int>& a, const Array<int>& b)
{
    for (int n = 1; n <= LAST_ELEMENT; n++)
        if (a[n] > b[n])
            return false;
    return true;
}

// Elements absent from b put no condition on a, so C2H6O is geq to CH4. Two formulas can fail both
// leq and geq, as CH4 and H2O do: this is a partial order.
bool MoleculeGrossFormula::geq(const Array<int>& a, const Array<int>& b)
{
    for (int n = 1; n <= LAST_ELEMENT; n++)
        if (b[n] > 0 && a[n] < b[n])
            return false;
    return true;
}

bool MoleculeGrossFormula::equal(const Array<int>& a, const Array<int>& b)
{
    for (int n = 1; n <= LAST_ELEMENT; n++)
        if (a[n] != b[n])
            return false;
    return true;
}

} // namespace tarvic
