// Molecular masses and the mass composition text.
#include "descriptors/molecule_mass.h"

#include <string.h>

#include "base/locale_guard.h"
#include "base/reusable_variables_pool.h"
#include "io/output.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_sgroups.h"

namespace tarvic
{

namespace
{

// Tallies are indexed by the atom number itself, so 118 elements need 119 entries and the loops
// over them start at 1.
const int ELEMENTS = 119; // entry 0 unused
const int LAST_ELEMENT = 118;

} // namespace

MassOptions::MassOptions()
{
    reset();
}

void MassOptions::reset()
{
    skipSpecialAtoms = true;
}

MoleculeMass::MoleculeMass() : elementMassOverrides(nullptr)
{
}

// Repeating units are refused before the molecule is touched. The hydrogens must be restored
// before getImplicitH is read, so every mass method calls this first.
void MoleculeMass::_prepare(Molecule& mol)
{
    if (mol.sgroups.getSGroupCount(SGroup::SG_TYPE_SRU) > 0)
        throw Error("Cannot calculate mass for structure with repeating units");
    mol.restoreAromaticHydrogens(true);
}

// Must be asked before an atom's number is used as an index, which keeps special atoms out of the
// tallies. Callers skip such an atom as a whole, its implicit hydrogens included. nominalMass
// passes always_skip and so never gets the error at the end.
bool MoleculeMass::_takesPart(Molecule& mol, int atom, bool always_skip)
{
    if (!mol.isPseudoAtom(atom) && !mol.isTemplateAtom(atom) && !mol.isRSite(atom))
        return true;
    if (always_skip || options.skipSpecialAtoms)
        return false;
    throw Error("Cannot calculate mass for structure with pseudoatoms, template atoms or RSites");
}

// A labelled atom weighs as its isotope even when its element has an override; the override comes
// next, and the remaining atoms are tallied and weighed once per element. Ethanol has 2 carbons, 1
// oxygen and 6 implicit hydrogens: 2 * 12.011 + 15.999 + 6 * 1.008 = 46.069.
double MoleculeMass::molecularWeight(Molecule& mol)
{
    _prepare(mol);

    int count[ELEMENTS] = {0};
    double weight = 0;
    long long hydrogens = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        if (!_takesPart(mol, v, false))
            continue;
        int number = mol.getAtomNumber(v);
        int isotope = mol.getAtomIsotope(v);
        double* mapped = elementMassOverrides != nullptr ? elementMassOverrides->at2(number) : nullptr;
        if (isotope != 0)
            weight += Element::getRelativeIsotopicMass(number, isotope);
        else if (mapped != nullptr)
            weight += *mapped;
        else
            count[number]++;
        hydrogens += mol.getImplicitH(v);
    }

    for (int z = 1; z <= LAST_ELEMENT; z++)
        if (count[z] != 0)
            weight += Element::getStandardAtomicWeight(z) * count[z];
    // Implicit hydrogens weigh as natural hydrogen, whatever the overrides.
    weight += Element::getStandardAtomicWeight(1) * (double)hydrogens;
    return weight;
}

// Labelled atoms add their exact isotope mass and stay out of the tally; the others are counted
// per element and then spread over its natural isotopes. The overrides are not consulted.
double MoleculeMass::mostAbundantMass(Molecule& mol)
{
    _prepare(mol);

    int count[ELEMENTS] = {0};
    double mass = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        if (!_takesPart(mol, v, false))
            continue;
        int number = mol.getAtomNumber(v);
        int isotope = mol.getAtomIsotope(v);
        if (isotope != 0)
            mass += Element::getRelativeIsotopicMass(number, isotope);
        else
            count[number]++;
        // Implicit hydrogens join the explicit unlabelled ones, because the rounding below must
        // see all of them as one tally.
        count[1] += mol.getImplicitH(v);
    }

    struct Isotope
    {
        int mass_number;
        double abundance;
    };
    POOLED_LOCAL(Array<Isotope>, isotopes);
    for (int z = 1; z <= LAST_ELEMENT; z++)
    {
        int n = count[z];
        if (n == 0)
            continue;

        isotopes.clear();
        int lowest, highest;
        Element::getMinMaxIsotopeIndex(z, lowest, highest);
        for (int a = lowest; a <= highest; a++)
        {
            double abundance;
            // The lookup is tested first, so abundance is read only after it has succeeded.
            if (Element::getIsotopicComposition(z, a, abundance) && abundance > 0)
                isotopes.push(Isotope{a, abundance});
        }
        int (*by_abundance)(Isotope&, Isotope&, void*) = [](Isotope& i1, Isotope& i2, void*) {
            return i1.abundance > i2.abundance ? -1 : (i1.abundance < i2.abundance ? 1 : 0);
        };
        // The loop below stops once all atoms are placed, so the most abundant isotopes must come
        // first.
        isotopes.qsort(by_abundance, nullptr);

        // Each isotope gets its rounded share of the whole tally; what the
        // rounding leaves over (or takes too much) goes to the most
        // abundant isotope.
        int remaining = n;
        for (int i = 0; i < isotopes.size() && remaining != 0; i++)
        {
            // With shares of 98.9 and 1.1 percent, 100 atoms give 99.4 and 1.6 before truncation,
            // hence 99 and 1.
            int k = (int)(isotopes[i].abundance * n / 100 + 0.5);
            mass += Element::getRelativeIsotopicMass(z, isotopes[i].mass_number) * k;
            remaining -= k;
        }
        // When no isotope has a natural abundance the list is empty, and all n atoms are weighed
        // here. A negative remainder takes the surplus mass off again.
        if (remaining != 0)
            mass += Element::getRelativeIsotopicMass(z, Element::getMostAbundantIsotope(z)) * remaining;
    }
    return mass;
}

double MoleculeMass::monoisotopicMass(Molecule& mol)
{
    _prepare(mol);

    double mass = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        if (!_takesPart(mol, v, false))
            continue;
        int number = mol.getAtomNumber(v);
        int isotope = mol.getAtomIsotope(v);
        if (isotope == 0)
            isotope = Element::getMostAbundantIsotope(number);
        // Implicit hydrogens count as the isotope of mass number 1. Water gives 15.9949 + 2 *
        // 1.00783 = 18.0106.
        mass = Element::getRelativeIsotopicMass(number, isotope) + mass +
               Element::getRelativeIsotopicMass(1, 1) * mol.getImplicitH(v);
    }
    return mass;
}

// Sums whole mass numbers, with 1 for each implicit hydrogen: ethanol gives 2 * 12 + 16 + 6 = 46.
int MoleculeMass::nominalMass(Molecule& mol)
{
    _prepare(mol);

    int mass = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        if (!_takesPart(mol, v, true))
            continue;
        int isotope = mol.getAtomIsotope(v);
        mass += isotope != 0 ? isotope : Element::getDefaultIsotope(mol.getAtomNumber(v));
        mass += mol.getImplicitH(v);
    }
    return mass;
}

// Entries of weight 0 go last, then carbon leads, hydrogen follows and the rest go by symbol.
// Hydrogen keeps its place without carbon too, so water reads "H 11.19 O 88.81".
int MoleculeMass::_cmp(_ElemCounter& ec1, _ElemCounter& ec2, void* /*context*/)
{
    if (ec1.weight == 0)
        return ec2.weight == 0 ? 0 : 1;
    if (ec2.weight == 0)
        return -1;
    for (int first : {6, 1})
    {
        if (ec1.elem == first)
            return ec2.elem == first ? 0 : -1;
        if (ec2.elem == first)
            return 1;
    }
    return strncmp(Element::toString(ec1.elem), Element::toString(ec2.elem), 3);
}

void MoleculeMass::massComposition(Molecule& mol, Array<char>& str)
{
    _prepare(mol);

    double share[ELEMENTS] = {0};
    long long hydrogens = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        if (!_takesPart(mol, v, false))
            continue;
        int number = mol.getAtomNumber(v);
        int isotope = mol.getAtomIsotope(v);
        hydrogens += mol.getImplicitH(v);
        double* mapped = elementMassOverrides != nullptr ? elementMassOverrides->at2(number) : nullptr;
        if (isotope != 0)
            share[number] += Element::getRelativeIsotopicMass(number, isotope);
        else if (mapped != nullptr)
            share[number] += *mapped;
        else
            share[number] += Element::getStandardAtomicWeight(number);
    }
    share[1] += Element::getStandardAtomicWeight(1) * (double)hydrogens;

    // The shares above choose between isotope, override and standard weight in the same order as
    // molecularWeight. The two must stay in step, or the percentages no longer add up to 100.
    double total = molecularWeight(mol);

    ArrayOutput output(str);
    // A molecule without weight, such as an empty one, would divide by zero; its text is just the
    // terminating zero.
    if (total != 0)
    {
        // Entries of share 0 sort last and end the text: only the others.
        POOLED_LOCAL(Array<_ElemCounter>, entries);
        for (int z = 1; z <= LAST_ELEMENT; z++)
        {
            double percent = share[z] / total * 100;
            if (percent == 0)
                continue;
            _ElemCounter& entry = entries.push();
            entry.elem = z;
            entry.weight = percent;
        }
        entries.qsort(_cmp, nullptr);

        // The decimal point must not follow the database's locale.
        LocaleGuard locale;
        for (int i = 0; i < entries.size(); i++)
        {
            if (entries[i].weight == 0)
                break;
            if (i > 0)
                output.writeChar(' ');
            output.writeString(Element::toString(entries[i].elem));
            output.printf(" %.2f", entries[i].weight);
        }
    }
    output.writeChar(0);
}

} // namespace tarvic
