// Molecular masses: average weight with overrides, most abundant isotopic
// composition, monoisotopic and nominal masses, the composition text under
// any locale, special atoms and repeating units.
#include "descriptors/molecule_mass.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <string>

#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_sgroups.h"

using namespace tarvic;

namespace
{

// The length is passed explicitly, so the empty text of the composition cases is read as zero
// characters and gives an empty molecule.
void load(const std::string& smiles, Molecule& mol)
{
    BufferScanner scanner(smiles.c_str(), (int)smiles.size());
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

// Runs the callable and returns the message of the exception it throws. The fallback text makes a
// call that unexpectedly succeeds fail the comparison with a readable result.
template <typename Call>
std::string errorOf(Call call)
{
    try
    {
        call();
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "no error";
}

// Average weight of hydrogen, written out instead of read from the element table. The methane test
// requires the two to be exactly equal, since the other expectations multiply this number.
const double H = 1.0079400539398193;

} // namespace

TEST(MoleculeMassTest, Methane)
{
    Molecule methane;
    load("C", methane);
    MoleculeMass mass;
    EXPECT_DOUBLE_EQ(Element::getStandardAtomicWeight(6) + 4 * H, mass.molecularWeight(methane));
    EXPECT_EQ(H, Element::getStandardAtomicWeight(1));
    // Mass numbers are summed here: 12 + 4 * 1 = 16.
    EXPECT_EQ(16, mass.nominalMass(methane));
    EXPECT_DOUBLE_EQ(Element::getRelativeIsotopicMass(6, 12) + 4 * Element::getRelativeIsotopicMass(1, 1),
                     mass.monoisotopicMass(methane));

    // A carbon override changes the average weight only.
    RedBlackMap<int, double> overrides;
    overrides.insert(6, 13.5);
    overrides.insert(1, 5.0); // implicit hydrogens keep the standard weight
    // Only the address is handed over, so the map must outlive the calls below.
    mass.elementMassOverrides = &overrides;
    // 13.5 + 4 * 1.00794 is about 17.53; had the override for element 1 reached the implicit
    // hydrogens, the sum would be 33.5.
    EXPECT_DOUBLE_EQ(13.5 + 4 * H, mass.molecularWeight(methane));
    EXPECT_DOUBLE_EQ(Element::getRelativeIsotopicMass(6, 12) + 4 * Element::getRelativeIsotopicMass(1, 1),
                     mass.monoisotopicMass(methane));
    EXPECT_DOUBLE_EQ(Element::getRelativeIsotopicMass(6, 12) + 4 * Element::getRelativeIsotopicMass(1, 1),
                     mass.mostAbundantMass(methane));
}

TEST(MoleculeMassTest, Isotopes)
{
    Molecule deuterated;
    load("[2H]C", deuterated);
    MoleculeMass mass;
    double d = Element::getRelativeIsotopicMass(1, 2);
    // The labelled hydrogen counts with its own isotopic mass, while the carbon's three implicit
    // hydrogens keep the average weight.
    EXPECT_DOUBLE_EQ(d + Element::getStandardAtomicWeight(6) + 3 * H, mass.molecularWeight(deuterated));
    EXPECT_EQ(2 + 12 + 3, mass.nominalMass(deuterated));
    EXPECT_DOUBLE_EQ(d + Element::getRelativeIsotopicMass(6, 12) + 3 * Element::getRelativeIsotopicMass(1, 1),
                     mass.monoisotopicMass(deuterated));

    // The most abundant composition spreads the atoms over the isotopes.
    Molecule chloroform, bromine;
    load("ClC(Cl)Cl", chloroform);
    load("BrBr", bromine);
    EXPECT_DOUBLE_EQ(2 * Element::getRelativeIsotopicMass(17, 35) + Element::getRelativeIsotopicMass(17, 37) +
                         Element::getRelativeIsotopicMass(6, 12) + Element::getRelativeIsotopicMass(1, 1),
                     mass.mostAbundantMass(chloroform));
    // One atom of each isotope is expected, so this mass differs from one that gives both bromines
    // the same isotope.
    EXPECT_DOUBLE_EQ(Element::getRelativeIsotopicMass(35, 79) + Element::getRelativeIsotopicMass(35, 81),
                     mass.mostAbundantMass(bromine));
}

TEST(MoleculeMassTest, Composition)
{
    struct Case
    {
        const char* smiles;
        const char* text;
    };
    // Shares are percentages by weight with two decimals. Ethanol weighs about 46.07 and its two
    // carbons 24.02, hence 52.14. A lone star atom adds no mass, so its text is as empty as that
    // of an empty molecule.
    const Case cases[] = {
        {"CCO", "C 52.14 H 13.13 O 34.73"},
        {"Cl", "H 2.76 Cl 97.24"},
        {"", ""},
        {"*", ""},
    };
    // The comma-decimal locale of a database must not reach the text.
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the storage behind the
    // returned pointer.
    std::string saved = previous != nullptr ? previous : "C";
    // A failed setlocale returns null and leaves the locale unchanged, so the second name is tried
    // only when the first is not installed.
    bool comma = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr || setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        load(c.smiles, mol);
        MoleculeMass mass;
        Array<char> text;
        mass.massComposition(mol, text);
        // Even an empty composition holds its terminating zero; without an element, the two reads
        // below would have nothing to look at.
        ASSERT_GT(text.size(), 0);
        EXPECT_EQ(0, text.top());
        EXPECT_EQ(c.text, std::string(text.ptr()));
    }
    // The locale belongs to the whole process, so it is put back for the tests that run later.
    setlocale(LC_NUMERIC, saved.c_str());
    if (!comma)
        GTEST_LOG_(INFO) << "no comma-decimal locale installed; composition checked under the C locale only";
}

TEST(MoleculeMassTest, SpecialAtomsAndRepeatingUnits)
{
    Molecule mol;
    load("C*", mol);
    MoleculeMass mass;
    // With the default options the star is skipped, but it still takes up one of the carbon's
    // bonds, leaving three hydrogens.
    EXPECT_DOUBLE_EQ(Element::getStandardAtomicWeight(6) + 3 * H, mass.molecularWeight(mol));

    mass.options.skipSpecialAtoms = false;
    const char* special = "mass: Cannot calculate mass for structure with pseudoatoms, template atoms or RSites";
    EXPECT_EQ(special, errorOf([&]() { mass.molecularWeight(mol); }));
    EXPECT_EQ(special, errorOf([&]() { mass.mostAbundantMass(mol); }));
    EXPECT_EQ(special, errorOf([&]() { mass.monoisotopicMass(mol); }));
    // The nominal mass does not refuse special atoms even with the option off: 12 + 3 = 15.
    EXPECT_EQ(15, mass.nominalMass(mol));

    Molecule polymer;
    load("CCCC", polymer);
    int idx = polymer.sgroups.addSGroup(SGroup::SG_TYPE_SRU);
    polymer.sgroups.getSGroup(idx).atoms.push(1);
    const char* sru = "mass: Cannot calculate mass for structure with repeating units";
    // A fresh calculator with default options, so the errors below come from the repeating unit
    // and not from the special atom option changed above.
    MoleculeMass plain;
    EXPECT_EQ(sru, errorOf([&]() { plain.molecularWeight(polymer); }));
    EXPECT_EQ(sru, errorOf([&]() { plain.nominalMass(polymer); }));
    Array<char> text;
    // Filled beforehand to show that a refused composition leaves the caller's array untouched.
    text.readString("kept", true);
    EXPECT_EQ(sru, errorOf([&]() { plain.massComposition(polymer, text); }));
    EXPECT_STREQ("kept", text.ptr());

    Molecule empty;
    EXPECT_EQ(0, plain.molecularWeight(empty));
    EXPECT_EQ(0, plain.mostAbundantMass(empty));
    EXPECT_EQ(0, plain.monoisotopicMass(empty));
    EXPECT_EQ(0, plain.nominalMass(empty));
}
